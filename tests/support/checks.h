// Small aids to writing assertions.
#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

/// Lets GoogleTest show a QString.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace support {

/// The notes that the program tells the debugger for as long as it lives, in turn.
class DebugNotes {
public:
    DebugNotes();
    ~DebugNotes();
    DebugNotes(const DebugNotes&) = delete;
    DebugNotes& operator=(const DebugNotes&) = delete;

    std::vector<std::string> notes;
};

/// Runs the event loop until the condition holds, looking again every few milliseconds of real time; a virtual clock
/// stands still meanwhile. The patience is long because it only counts when the test is going to fail.
[[nodiscard]] bool Eventually(const std::function<bool()>& condition,
                              std::chrono::seconds patience = std::chrono::seconds(60));

/// The text of the E that `work` throws, or "(nothing thrown)".
template <typename E = std::exception>
std::string ErrorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const E& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

/// "FC 65 20" as three bytes, and back.
std::string FromHex(std::string_view hex);
std::string ToHex(std::string_view bytes);

} // namespace support
