#include "platform/qt_text.h"

#include "platform/text.h"

#include <QList>

#include <algorithm>

namespace platform {

QString FromAnsi(std::string_view bytes)
{
    QString text(std::ssize(bytes), Qt::Uninitialized);
    std::ranges::transform(bytes, text.data(), [](char byte) { return QChar(AnsiToUnicode(byte)); });
    return text;
}

std::string ToAnsi(const QString& text)
{
    std::string bytes;
    for (const char32_t character : text.toUcs4())
        bytes += UnicodeToAnsi(character);
    return bytes;
}

} // namespace platform
