// The far end of a simulated line, and what every simulated module does there: it queues what it has to send, and
// a rising DTR wakes it, dropping whatever was half typed or not yet sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
    /// Folds one byte that the module sends into the check that ends its status line.
    using CheckStep = std::uint16_t (*)(std::uint16_t check, std::uint8_t byte);

    /// The families differ in their prompt and in the check: where it starts and how it takes each byte.
    ModuleEnd(char prompt, CheckStep step, std::uint16_t start)
        : prompt_(prompt), step_(step), start_(start), check_(start)
    {}

    /// After the wake-up has dropped what was typed and unsent: back to reading commands.
    virtual void WokenUp() = 0;
    /// A command line ended by CR, without it.
    virtual void Run(const std::string& command) = 0;

    /// The line editing of every module: ^C drops the line and what waits to be sent, a backspace takes back one
    /// character, CR runs the command. False for any other byte, which the family takes itself.
    bool EditLine(char byte);
    /// A character of the command line, echoed.
    void Echo(char byte);

    /// Queues bytes to send, counted in the check.
    void Emit(std::string_view bytes);
    /// The prompt, after which the check starts afresh.
    void Prompt();
    std::uint16_t Check() const { return check_; }

    std::string typed_;
    std::string output_;

private:
    char prompt_;
    CheckStep step_;
    std::uint16_t start_;
    std::uint16_t check_;
    bool dtr_ = false;
};

} // namespace modulesim
