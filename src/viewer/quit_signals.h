// The signals that ask a program to end (SIGTERM from a session manager or `kill`, SIGHUP when the terminal or
// session goes) end Lumo as the link's Quit does, on the main thread. The handler itself only writes the signal's
// number to a pipe, the one thing that is safe there; the event loop reads it and runs OnQuit.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace viewer {

class QuitSignals {
public:
    /// Takes over SIGTERM and SIGHUP until destroyed. One at a time; a second one raises platform::Exception.
    explicit QuitSignals(std::function<void()> onQuit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void Readable();

    std::function<void()> onQuit_;
    int readEnd_ = -1;
    bool quitting_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace viewer
