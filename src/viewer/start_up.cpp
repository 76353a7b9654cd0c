#include "viewer/start_up.h"

#include "platform/debug_output.h"
#include "viewer/graph/graph_controller.h"
#include "viewer/main_window/icons.h"
#include "viewer/main_window/main_window.h"

#include <QApplication>

namespace viewer {

std::unique_ptr<MainWindow> StartViewer(CommandLine commandLine, const std::string& workFolder)
{
    platform::OutputDebugString("Application.Initialize");
    QApplication::setWindowIcon(icons::Program());
    platform::OutputDebugString("Attempting to create ...MainForm");
    // The array definitions and the file properties belong to the main window and come with it.
    auto window = std::make_unique<MainWindow>(std::move(commandLine), workFolder);
    // Paginating, the label-file panel, the graph and the print preview come with the graph's controller.
    for (const char* form : {"...Printing", "...FSLExtensionDlg", "...ChartFormDlg", "...PreviewForm"})
        platform::OutputDebugString(form);
    window->SetGraph(std::make_unique<GraphController>(*window));
    for (const char* form : {"...TimesForm", "...FileInfoDlg", "...Application.Run"})
        platform::OutputDebugString(form);
    return window;
}

} // namespace viewer
