#include "platform/errors.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

ExceptionHandler currentHandler;

void Report(const std::exception& error) noexcept
{
    try {
        if (currentHandler) {
            currentHandler(error);
            return;
        }
    } catch (...) { // NOLINT(bugprone-empty-catch): standard error is the last resort
    }
    std::fprintf(stderr, "%s\n", error.what());
}

} // namespace

EFileError::EFileError(const std::string& action, const std::string& path, int errorNumber)
    : Exception("Cannot " + action + " \"" + path + "\": " + SystemErrorText(errorNumber)), errorNumber_(errorNumber)
{}

std::string SystemErrorText(int errorNumber)
{
    // Unlike strerror, this is neither translated nor shared between threads.
    const char* text = strerrordesc_np(errorNumber);
    return text ? text : "Error " + std::to_string(errorNumber);
}

ExceptionHandler SetExceptionHandler(ExceptionHandler handler)
{
    return std::exchange(currentHandler, std::move(handler));
}

void ReportCurrentException() noexcept
{
    try {
        throw;
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& error) {
        Report(error);
    } catch (...) {
        Report(Exception("Unknown error"));
    }
}

} // namespace platform
