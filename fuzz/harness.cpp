#include "harness.h"

#include "platform/gui/application.h"
#include "support/sandbox.h"

#include <QApplication>

#include <utility>

namespace fuzz {

namespace {

// Never left to the static destructors: an application may not outlive the libraries' own statics.
support::Sandbox* sandbox = nullptr;
gui::Application* application = nullptr;

} // namespace

void Setup()
{
    if (application)
        return;
    sandbox = new support::Sandbox;
    support::UseOffscreenPlatform();
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    application = new gui::Application(argc, argv, "Fuzz");
    QApplication::setQuitOnLastWindowClosed(false);
}

void TearDown()
{
    if (application)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete std::exchange(application, nullptr);
    delete std::exchange(sandbox, nullptr);
}

std::uint8_t Reader::Byte()
{
    if (bytes_.empty())
        return 0;
    const auto byte = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return byte;
}

std::uint16_t Reader::Word()
{
    const std::uint16_t high = Byte();
    return static_cast<std::uint16_t>(high << 8 | Byte());
}

std::string_view Reader::Chunk(std::size_t most)
{
    const std::size_t size = std::min<std::size_t>({Byte(), most, bytes_.size()});
    const std::string_view chunk = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return chunk;
}

std::string_view Reader::Rest()
{
    return std::exchange(bytes_, {});
}

} // namespace fuzz
