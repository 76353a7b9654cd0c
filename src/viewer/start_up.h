// Lumo's start: the main window and the windows that work with it, made in turn, each step told to the system's
// debugger so that a start that fails can be followed there.
#pragma once

#include "viewer/main_window/command_line.h"

#include <memory>
#include <string>

namespace viewer {

class MainWindow;

/// The viewer's windows, ready to be shown; `workFolder` holds sys/inifiles/Lumo.ini.
std::unique_ptr<MainWindow> StartViewer(CommandLine commandLine, const std::string& workFolder);

} // namespace viewer
