#include "viewer/quit_signals.h"

#include "platform/errors.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace viewer {

namespace {

constexpr std::array<int, 2> QuitSignalNumbers = {SIGTERM, SIGHUP};

/// The pipe's write end while a QuitSignals exists, else -1.
std::atomic<int> writeEnd{-1};
std::array<struct sigaction, QuitSignalNumbers.size()> previous{};

extern "C" void OnQuitSignal(int number)
{
    const int saved = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        // A full pipe already holds a request to quit; nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit) : onQuit_(std::move(onQuit))
{
    if (writeEnd.load() >= 0)
        throw platform::Exception("The quit signals are taken already");
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        throw platform::Exception(std::string("Cannot make a pipe for the quit signals: ") + std::strerror(errno));
    readEnd_ = ends[0];
    writeEnd.store(ends[1]);
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Readable(); });
    struct sigaction action{};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        ::sigaction(QuitSignalNumbers[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals()
{
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        ::sigaction(QuitSignalNumbers[i], &previous[i], nullptr);
    notifier_.reset();
    ::close(writeEnd.exchange(-1));
    ::close(readEnd_);
}

void QuitSignals::Readable()
{
    std::array<unsigned char, 64> bytes{};
    bool asked = false;
    while (::read(readEnd_, bytes.data(), bytes.size()) > 0)
        asked = true;
    // A second signal while the first one's quit is under way asks for nothing new.
    if (asked && !quitting_ && onQuit_) {
        quitting_ = true;
        platform::Guarded(onQuit_);
    }
}

} // namespace viewer
