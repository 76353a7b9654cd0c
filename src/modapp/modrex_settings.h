// The small rules of the settings file and the step log: comma lists, port numbers, the keys' defaults, and where
// a log line goes.
#pragma once

#include "modules/module_host.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace modapp {

/// The parts between commas, in order; a trailing comma gives no item and an empty text nothing.
void SplitIntoItems(std::string_view text, std::vector<std::string>& items);
std::string JoinItems(const std::vector<std::string>& items, std::string_view separator);
/// The number after "COM", in any case; 0 when the rest is no number.
int ComPortNumber(std::string_view text);

/// A family's settings section and its defaults, by page index.
struct FamilySection {
    const char* section;
    const char* baud;
    const char* dataFileName;
};
const FamilySection& SectionOfPage(int page);

/// An index read from the settings: negative or not below `count` gives the key's default.
int IndexSetting(int value, int count, int fallback);

/// The section of the program's own options.
inline constexpr const char* OptionsSection = "Options";
inline constexpr const char* DefaultLoggers = "DL1X,DL2X,DL1,DL5,DL51";
inline constexpr const char* DefaultLoggerBaud = "9600,1200,300";
inline constexpr const char* DefaultDl2xBaud = "38400,19200,9600,4800,1200,300";
inline constexpr const char* DefaultQmxxBaud = "115200,76800,57600,38400,19200,9600,4800,2400,1200";

/// Where LogMessage sends its lines: 1 the console, 2 the log file, 3 the debugger, else nowhere but the trace.
class StepLog {
public:
    void SetLevel(int level) { level_ = static_cast<std::int16_t>(level); }
    int Level() const { return level_; }
    void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
    const std::string& FileName() const { return fileName_; }
    void SetConsole(modules::ConsoleOutput* console) { console_ = console; }

    /// Never raises: a failing log file is reported once through OnFailure, and logging goes on.
    void Write(const std::string& text);

    std::function<void(const std::string& error)> OnFailure;

private:
    std::int16_t level_ = 0;
    std::string fileName_;
    modules::ConsoleOutput* console_ = nullptr;
    bool failureReported_ = false;
};

} // namespace modapp
