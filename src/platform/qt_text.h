// Between QString and the two kinds of std::string: data bytes (Windows-1252) and paths or error texts (UTF-8).
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform {

QString FromAnsi(std::string_view bytes);
std::string ToAnsi(const QString& text);

inline QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

} // namespace platform
