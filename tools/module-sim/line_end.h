// The far end of a simulated line, and what every simulated module does there: it queues what it has to send, and
// a rising DTR wakes it, dropping whatever was half typed or not yet sent.
#pragma once

#include <string>

namespace modulesim {

/// Whatever sits at the far end of a line: it takes bytes and has bytes to send.
class LineEnd {
public:
    virtual ~LineEnd() = default;
    virtual void Receive(char byte) = 0;
    virtual void SetLines(bool dtr, bool rts) = 0;
    virtual std::string TakeOutput(std::size_t most = std::string::npos) = 0;
    virtual bool HasOutput() const = 0;
};

class ModuleEnd : public LineEnd {
public:
    void SetLines(bool dtr, bool rts) override;
    std::string TakeOutput(std::size_t most = std::string::npos) override;
    bool HasOutput() const override { return !output_.empty(); }

protected:
    /// After the wake-up has dropped what was typed and unsent: back to reading commands.
    virtual void WokenUp() = 0;

    std::string typed_;
    std::string output_;

private:
    bool dtr_ = false;
};

} // namespace modulesim
