#include "support/checks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace support {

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
