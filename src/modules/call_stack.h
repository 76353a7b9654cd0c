// Where a controller asks for the calls that led to the current point, to log them beside a pointer change. The
// program's crash tracer answers; without one the log gets an empty text.
#pragma once

#include <string>

namespace modules {

class CallStackSource {
public:
    virtual ~CallStackSource() = default;
    virtual std::string GetCallStack() const = 0;
};

} // namespace modules
