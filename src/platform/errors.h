// The failures that every folder knows, and the wrapper that stops them at an entry from the event loop.
// Error texts are UTF-8 and are shown to the user as they stand.
#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The silent abort: it unwinds an operation, and nothing is shown for it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

/// A text is not the number or date that it should be.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

/// Reads `Cannot write "/data/a.dat": No space left on device`.
class EFileError : public Exception {
public:
    EFileError(const std::string& action, const std::string& path, int errorNumber);
    int ErrorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

/// The system's words for an errno value.
std::string SystemErrorText(int errorNumber);

using ExceptionHandler = std::function<void(const std::exception&)>;

/// Sets where reported exceptions go, and returns the former handler. Without one they go to standard error.
ExceptionHandler SetExceptionHandler(ExceptionHandler handler);

/// Hands the exception being handled to the handler, unless it is the silent abort. Main thread only.
void ReportCurrentException() noexcept;

/// Runs `work` and reports what it throws. True when it ran to its end.
template <typename Work>
bool Guarded(Work&& work) noexcept
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

/// Runs `work` and then, whatever happens, `cleanUp`, which may throw too: the first failure wins.
template <typename Work, typename CleanUp>
void WithCleanUp(Work&& work, CleanUp&& cleanUp)
{
    try {
        std::forward<Work>(work)();
    } catch (...) {
        try {
            cleanUp();
        } catch (...) { // NOLINT(bugprone-empty-catch): it would hide the cause
        }
        throw;
    }
    cleanUp();
}

} // namespace platform
