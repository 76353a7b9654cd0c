#include "engine/label_file.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/text.h"

#include <vector>

namespace engine {

void AwkParser::Parse(std::string_view line)
{
    line_ = std::string(line);
    starts_.fill(0);
    lengths_.fill(0);
    int field = 0;
    bool open = false;
    bool started = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ') {
            if (open) {
                open = false;
                if (++field > 255)
                    throw platform::Exception("Range check error");
            }
            continue;
        }
        if (open) {
            ++lengths_[field];
        } else {
            open = true;
            started = true;
            starts_[field] = static_cast<int>(i) + 1;
            lengths_[field] = 1;
        }
    }
    if (!started)
        fieldCount_ = 0;
    else
        fieldCount_ = open ? field + 1 : field;
}

std::string AwkParser::GetField(int n) const
{
    if (n == 0)
        return line_;
    if (n < 1 || n > fieldCount_ || starts_[n - 1] == 0)
        return {};
    return line_.substr(starts_[n - 1] - 1, lengths_[n - 1]);
}

std::optional<TimePart> IsTimeFieldName(std::string_view name)
{
    static constexpr std::pair<std::string_view, TimePart> Names[] = {{"Year_RTM", TimePart::Year},
                                                                      {"Day_RTM", TimePart::Day},
                                                                      {"Hour/Minute_RTM", TimePart::HourMinute},
                                                                      {"Hour_Minute_RTM", TimePart::HourMinute},
                                                                      {"Seconds_RTM", TimePart::Seconds}};
    for (const auto& [text, part] : Names)
        if (platform::SameText(name, text))
            return part;
    return std::nullopt;
}

void LabelFile::SetFilename(const std::string& filename)
{
    if (OnReset)
        OnReset();
    filename_ = filename;
    Load();
}

void LabelFile::Load()
{
    if (filename_.empty())
        return;
    std::string bytes;
    try {
        if (!platform::FileExists(filename_)) {
            filename_.clear();
            return;
        }
        bytes = platform::ReadWholeFile(filename_);
    } catch (const platform::Exception&) {
        filename_.clear();
        return;
    }
    // Label files come with CR LF or LF line ends.
    const std::vector<std::string_view> lines = platform::SplitLines(bytes);
    std::size_t at = 0;
    const auto atEnd = [&] { return at >= lines.size(); };
    const auto isEmpty = [](std::string_view line) { return platform::Trim(line).empty(); };

    // The header runs to the first empty line.
    while (!atEnd() && !isEmpty(lines[at]))
        ++at;
    AwkParser parser;
    while (!atEnd()) {
        while (!atEnd() && isEmpty(lines[at]))
            ++at;
        if (atEnd())
            break;
        parser.Parse(lines[at++]);
        if (platform::SameText(parser.GetField(1) + parser.GetField(2) + parser.GetField(3), "EstimatedTotalFinal"))
            break;
        if (!platform::SameText(parser.GetField(2), "Output_Table")) {
            while (!atEnd() && !isEmpty(lines[at]))
                ++at;
            continue;
        }
        if (!OnNewArray)
            throw platform::Exception("Can't announce new array");
        const int handle = OnNewArray(parser.GetField(1));
        while (!atEnd() && !isEmpty(lines[at])) {
            parser.Parse(lines[at++]);
            if (!OnNewArrayItem)
                throw platform::Exception("Can't announce new array item");
            const std::string number = parser.GetField(1);
            const int item = platform::StrToInt(number);
            if (item < 1 || item > 9999)
                throw platform::EConvertError("'" + number + "' is not a valid item number");
            OnNewArrayItem(handle, item, parser.GetField(2));
        }
    }
}

} // namespace engine
