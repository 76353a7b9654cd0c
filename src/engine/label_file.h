// Final-storage label (FSL) files, which the logger's programming tools write beside a program. They name the arrays
// of an array-based data file and the items of each, and a label ending in "_RTM" marks a part of the time.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Splits a line at runs of blanks, as awk does. A TAB belongs to a field.
class AwkParser {
public:
    /// Raises platform::Exception for a line of more than 255 fields.
    void Parse(std::string_view line);
    int FieldCount() const { return fieldCount_; }
    /// 0 is the whole line, 1 to FieldCount() a field, anything else an empty text.
    std::string GetField(int n) const;

private:
    std::string line_;
    int fieldCount_ = 0;
    std::array<int, 256> starts_{};
    std::array<int, 256> lengths_{};
};

/// The time parts in their fixed order.
enum class TimePart { Year = 0, Day = 1, HourMinute = 2, Seconds = 3 };

/// "Year_RTM", "Day_RTM", "Hour/Minute_RTM" or "Hour_Minute_RTM", "Seconds_RTM", in any case.
std::optional<TimePart> IsTimeFieldName(std::string_view name);

/// Reads a label file and announces what it declares.
class LabelFile {
public:
    /// A new file is about to be read.
    std::function<void()> OnReset;
    /// An array is declared; returns the handle that its items are announced with.
    std::function<int(const std::string& arrayName)> OnNewArray;
    /// Item `itemId` (1 is the array ID itself) of that array is called `name`.
    std::function<void(int handle, int itemId, const std::string& name)> OnNewArrayItem;

    const std::string& Filename() const { return filename_; }
    /// Fires OnReset, stores the name and loads the file.
    void SetFilename(const std::string& filename);
    /// Reads the whole file. A file that is missing or cannot be read clears the name; a block or item whose number
    /// is no whole number (items: 1 to 9999) raises platform::EConvertError.
    void Load();

private:
    std::string filename_;
};

} // namespace engine
