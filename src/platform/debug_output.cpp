#include "platform/debug_output.h"

#include "platform/qt_text.h"

#include <QLoggingCategory>

namespace platform {

void OutputDebugString(std::string_view text)
{
    static const QLoggingCategory category("tarvex.debug", QtInfoMsg);
    qCDebug(category).noquote() << FromUtf8(text);
}

} // namespace platform
