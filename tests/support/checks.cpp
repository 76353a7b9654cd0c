#include "support/checks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QTimer>

namespace support {

namespace {

DebugNotes* listening = nullptr;
QtMessageHandler formerHandler = nullptr;

} // namespace

DebugNotes::DebugNotes()
{
    listening = this;
    QLoggingCategory::setFilterRules("tarvex.debug.debug=true");
    formerHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (listening && std::string_view(context.category) == "tarvex.debug")
            listening->notes.push_back(text.toStdString());
    });
}

DebugNotes::~DebugNotes()
{
    qInstallMessageHandler(formerHandler);
    QLoggingCategory::setFilterRules("tarvex.debug.debug=false");
    listening = nullptr;
}

bool Eventually(const std::function<bool()>& condition, std::chrono::seconds patience)
{
    const QDeadlineTimer deadline(patience);
    QTimer lookAgain;
    lookAgain.start(2);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

std::string FromHex(std::string_view hex)
{
    return QByteArray::fromHex(QByteArrayView(hex).toByteArray()).toStdString();
}

std::string ToHex(std::string_view bytes)
{
    return QByteArrayView(bytes).toByteArray().toHex(' ').toUpper().toStdString();
}

} // namespace support
