// What the module controllers need of the program around them: the user (questions, messages, file dialogs), the
// log and status line, the options, the progress gauge, the console, the terminal and the directory window. The
// controllers declare these and the program implements them, so every protocol runs without a window.
//
// Every text handed to the program through these interfaces (questions, messages, the status line, the log, the
// gauge, directory entries) is bytes shown as Windows-1252, as the module's own words are, so a path, a system error
// or any other UTF-8 text goes into one through platform::Utf8ToAnsi, where a letter that Windows-1252 lacks becomes
// '?'; exceptions carry UTF-8, and the page captions that name a data file take it as it is.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modules {

class ComPort;
class DataFileName;

enum class Notice { Plain, Information, Warning, Error };
enum class Reply { Ok, Cancel, Yes, No, All };

/// The filters of the window's two file dialogs: the save dialog, which names data files first, and the open dialog,
/// which names the programs first.
inline constexpr char SaveDialogFilter[] = "Data Files|*.dat|Downloadable Program|*.dld|All Files|*.*";
inline constexpr char OpenDialogFilter[] = "Downloadable Program|*.DLD|Data Files|*.DAT|All Files|*.*";

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter; ///< "Data Files|*.dat|All Files|*.*"
    int filterIndex = 1;
    std::string folder;
    std::string fileName;
    std::string defaultExtension; ///< Without its dot.
};

/// Every question and dialog is modal; no file means that the user cancelled.
class ModuleUser {
public:
    virtual ~ModuleUser() = default;

    virtual Reply Ask(Notice kind, const std::string& text, const std::vector<Reply>& buttons) = 0;
    virtual void ShowMessage(const std::string& text, Notice kind = Notice::Plain) = 0;
    virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
    /// The exclamation sound.
    virtual void Beep() = 0;
    /// The hourglass on (true) or the default cursor back (false); the window may keep one level per true.
    virtual void SetBusyCursor(bool busy) = 0;
};

/// The progress bar of the main window. AddProgress steps past the end of the span by moving the span on, and swaps
/// the colours on every second pass.
class ProgressGauge {
public:
    virtual ~ProgressGauge() = default;

    /// From 0 to 7700, at 0, with digits, in the first colours.
    virtual void Restart(bool show) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetMinValue(int value) = 0;
    virtual void SetMaxValue(int value) = 0;
    /// Ignored outside the span.
    virtual void SetProgress(int value) = 0;
    virtual void SetDigits(bool on) = 0;
    virtual void AddProgress(int step) = 0;
    virtual int Progress() const = 0;
    virtual int MaxValue() const = 0;
};

/// The plain text console, where the log shows its lines when asked to.
class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;
    /// CR breaks the line; LF is ignored.
    virtual void Write(std::string_view text) = 0;
};

/// The modal terminal on a module's line. It reads the bytes from the port itself when told that some wait.
class TerminalWindow {
public:
    virtual ~TerminalWindow() = default;

    virtual void SetPort(ComPort* port) = 0;
    virtual void AddText(std::string_view bytes) = 0;
    virtual void ClearConsole() = 0;
    /// Returns when the user closes it.
    virtual void ShowModal() = 0;
    /// Ends the modal loop with Cancel.
    virtual void CloseWindow() = 0;
    /// Asks the window to take the waiting bytes, unless it has been asked already.
    virtual void PostDataWaiting() = 0;

    std::function<void(char)> OnKeyPressed; ///< Every key but Esc.
    std::function<void()> OnConnectClick;
    std::function<void()> OnDisconnectClick;
};

/// The outline of the module directory dialog.
class DirectoryWindow {
public:
    virtual ~DirectoryWindow() = default;

    virtual void Clear() = 0;
    /// A top-level entry, or one below the last top-level entry.
    virtual void AddEntry(const std::string& text, bool child) = 0;
    virtual int ItemCount() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

/// A move of the dump pointer past a section whose file is complete, still to be taken by the module, with what
/// identifies that module: a module erased or swapped since must not have its pointer moved.
struct DumpPointerMove {
    int from = 0; ///< The module's dump pointer before the move.
    int to = 0;
    int storagePointer = 0;
    int free = 0; ///< Locations the module had free.
    int memSize = 0;
    std::string family; ///< The controller's class name.
};

struct ModuleOptions {
    bool virtualPort = false; ///< The line is relayed by a program: it pauses at the start and before each drain.
    int virtualInterval = 0;  ///< Milliseconds.
    int e1 = 0;               ///< Pauses of a program store, in milliseconds, before and after its end.
    int e2 = 0;
    std::string workDir;
    bool keepAliveFormat = true; ///< A carriage return answers each byte of an erase's progress output.
};

/// The main window, as the controllers see it.
class ModuleHost : public ModuleUser {
public:
    virtual void LogMessage(const std::string& text) = 0;
    virtual void ShowStatusMessage(const std::string& text) = 0;
    virtual ModuleOptions Options() const = 0;
    virtual bool Minimized() const = 0;
    virtual ProgressGauge& Gauge() = 0;
    virtual std::unique_ptr<DirectoryWindow> CreateDirectoryWindow() = 0;
    virtual std::unique_ptr<TerminalWindow> CreateTerminalWindow() = 0;
    /// Shows a failure the way the program shows one that reached its event loop, and goes on.
    virtual void ShowException(const std::exception& error) = 0;
    /// A data file is complete and `name` stands at the name of the next one, which the settings keep at once together
    /// with the dump-pointer move still to be made (none when the pointer stays): a run that ends without saving them,
    /// or is killed before the module takes the move, must neither offer a name that already holds collected data nor
    /// collect that section a second time. `name` is the page's own data-file name.
    virtual void DataFileComplete(const DataFileName& name, const std::optional<DumpPointerMove>& pending) = 0;
    /// The module has taken the page's pending move, or it was dropped.
    virtual void ForgetDumpPointerMove(const DataFileName& name) = 0;
    /// The move kept for the page, from this run or one before it.
    virtual std::optional<DumpPointerMove> KeptDumpPointerMove(const DataFileName& name) = 0;
};

} // namespace modules
