// The entry and exit lines that controller operations write to the trace channel, made only when someone listens.
#pragma once

#include "platform/numbers.h"
#include "platform/trace.h"

#include <cstdint>
#include <exception>
#include <string_view>

namespace modules {

class OperationTrace {
public:
    /// `operation` reads "procedure tgenericcontrol.busy".
    OperationTrace(std::uint32_t identity, std::string_view operation)
        : identity_(identity), operation_(operation), exceptions_(std::uncaught_exceptions())
    {
        Write("Entering");
    }
    ~OperationTrace()
    {
        // The exit line is a diagnostic: a text that cannot be made is not worth the program.
        try {
            if (std::uncaught_exceptions() == exceptions_)
                Write("Leaving");
        } catch (...) { // NOLINT(bugprone-empty-catch): see above
        }
    }
    OperationTrace(const OperationTrace&) = delete;
    OperationTrace& operator=(const OperationTrace&) = delete;

private:
    void Write(std::string_view word) const
    {
        platform::Trace([&] {
            return "$" + platform::IntToHex(identity_, 8) + " " + std::string(operation_) + " " + std::string(word);
        });
    }

    std::uint32_t identity_;
    std::string_view operation_;
    int exceptions_;
};

} // namespace modules
