// Final-storage words to the text of a data file: comma separated, or printable with element numbers. A record starts
// a new line at each array ID; printable records also break before every eighth value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace modules {

enum class DataOutputFormat : std::uint8_t { Printable = 0, Comma = 1, Raw = 2 };

class Converter {
public:
    DataOutputFormat Format() const { return format_; }
    /// Starts a file afresh: nothing of the last one carries over.
    void Reset(DataOutputFormat format);

    /// Appends to `text` what the word, as its two bytes were read, adds to the file.
    void ConvertWord(std::uint8_t first, std::uint8_t second, std::string& text);
    /// Appends the end of the last line, when it has text.
    void FlushLine(std::string& text);

private:
    /// What one word adds to the file, made here and appended at once. Every word of a module passes through, and
    /// a string, a few appends or a buffer on the stack for each would cost more than the rest of the collection.
    class Field {
    public:
        void Clear() { size_ = 0; }
        std::size_t Size() const { return size_; }
        std::string_view View() const { return {text_.data(), size_}; }
        void Add(char c) { text_[size_++] = c; }
        void Add(std::string_view text);
        void Repeat(char c, std::size_t count);
        /// The number in decimal, as many digits as it needs.
        void AddNumber(std::uint32_t number);
        /// Drops what follows the first `size` characters.
        void Truncate(std::size_t size) { size_ = size < size_ ? size : size_; }
        /// Puts `c` in before the last `count` characters.
        void InsertBeforeLast(std::size_t count, char c);

    private:
        std::array<char, 48> text_{};
        std::size_t size_ = 0;
    };

    void AppendNumber(std::uint32_t mantissa, unsigned decimals, bool negative, std::string_view zero);
    /// The value: the mantissa with `decimals` digits after the point, which always stands (5 and 3 give ".005", 5
    /// and 0 "5."), or `zero` for a mantissa of 0.
    void AddValue(std::uint32_t mantissa, unsigned decimals, std::string_view zero);

    DataOutputFormat format_ = DataOutputFormat::Comma;
    std::uint16_t previousWord_ = 0;
    bool previousIsFirstHalf_ = false;
    bool lineOpen_ = false;
    std::int32_t count_ = 0;
    Field field_;
};

} // namespace modules
