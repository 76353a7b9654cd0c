#include "modapp/modrex_settings.h"

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform/trace.h"

#include <array>

namespace modapp {

void SplitIntoItems(std::string_view text, std::vector<std::string>& items)
{
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        items.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
}

std::string JoinItems(const std::vector<std::string>& items, std::string_view separator)
{
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += items[i];
    }
    return joined;
}

int ComPortNumber(std::string_view text)
{
    const std::string rest = platform::ReplaceAll(platform::UpperCase(text), "COM", "");
    return platform::ParseInt(platform::Trim(rest)).value_or(0);
}

const FamilySection& SectionOfPage(int page)
{
    static const std::array<FamilySection, 4> sections{{
        {"QC1/QR1", "19200", "DATA001.DAT"},
        {"QM2/QM1", "19200", "DATA000.DAT"},
        {"PCCard", "", "DATA001.DAT"},
        {"QMXX", "115200", "DATA000.DAT"},
    }};
    return sections.at(static_cast<std::size_t>(page));
}

int IndexSetting(int value, int count, int fallback)
{
    return value < 0 || value >= count ? fallback : value;
}

void StepLog::Write(const std::string& text)
{
    platform::Trace(text);
    const std::string line = std::to_string(platform::TickCount().count()) + ": " + text;
    switch (level_) {
    case 1:
        if (console_ != nullptr)
            console_->Write(line + "\r");
        break;
    case 2:
        try {
            platform::File file(fileName_, platform::File::Mode::Append);
            file.Write(line + "\r\n");
            file.Close();
            failureReported_ = false;
        } catch (const std::exception& error) {
            // One box, not one at every step of a transfer.
            if (!failureReported_ && OnFailure) {
                failureReported_ = true;
                OnFailure(error.what());
            }
        }
        break;
    // The debugger takes UTF-8; the file and the console have the bytes as they came.
    case 3: platform::OutputDebugString(platform::AnsiToUtf8(line)); break;
    default: break;
    }
}

} // namespace modapp
