// Splits the bytes of a data file into lines (text files) or records (final-storage files) and works out the array
// ID of each, block by block as the file is read. It keeps no line: each goes to the caller as it ends.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class IndexStyle {
    Simple,   ///< Plain text: no array IDs.
    Data,     ///< Array IDs, no time check.
    DataTime, ///< Array IDs and the time check.
};

struct ScannedLine {
    std::int64_t start = 0;
    int arrayId = -1;
    bool readable = false; ///< The ID was read from the line, not given for want of one.
};

class BlockMasks;

class LineScanner {
public:
    /// `start` is the file offset of the first byte to come.
    LineScanner(IndexStyle style, bool ascii, bool headerValid, std::int64_t start);
    ~LineScanner();

    /// Scans the next bytes of the file and appends the lines that end in them.
    void Feed(std::string_view block, std::vector<ScannedLine>& lines);
    /// The same with the block's masks already built (they are not needed for records).
    void Feed(std::string_view block, const BlockMasks* masks, std::vector<ScannedLine>& lines);
    /// At the end of the file: the last line, when it holds a data byte but no line end.
    void Finish(std::vector<ScannedLine>& lines);
    /// Gives back the masks it builds of each block, which a scanner that only waits to go on does not need: the next
    /// Feed builds them again.
    void ReleaseMasks();

    /// The file offset after the last byte fed.
    std::int64_t Position() const { return position_; }
    /// Just past the end of the last line given out.
    std::int64_t IndexedEnd() const { return indexedEnd_; }
    /// Whether a new scanner started at the next byte, which is no line end, would go on as this one: a line begins
    /// there, no quoted field is open, and no line ends were taken the other way round.
    bool AtCleanLineStart() const
    {
        return newLine_ && !skippingEnds_ && indexedEnd_ == position_ && primary_ == '\r' && secondary_ == '\n';
    }

private:
    void FeedText(std::string_view block, std::vector<ScannedLine>& lines);
    void FeedRecords(std::string_view block, std::vector<ScannedLine>& lines);
    /// Returns where it stopped.
    std::size_t CollectFirstField(std::string_view block, std::size_t from);
    void NoteQuote(std::string_view block, std::size_t at);
    /// The line end that closes the line at `pos`, counting its quotes on the way, or the block's size.
    std::size_t FindLineEnd(std::string_view block, std::size_t pos, const BlockMasks& masks);
    void EndLine(std::vector<ScannedLine>& lines);
    /// The array ID of a line from its first field, or NotIndexed for a line that is left out.
    int Identify(std::string_view field);
    /// The same for a field that is not cached, which it caches.
    [[gnu::noinline]] int IdentifyNew(std::string_view field);
    /// Ends the lines from `pos` on that need nothing but the masks, and returns the start of the next.
    std::size_t FastLines(std::string_view block, std::size_t pos, std::vector<ScannedLine>& lines);
    /// The same where the block holds no quote and the first fields are array IDs of a file without a header: every
    /// line of an array file but the last of a block goes this way.
    std::size_t PlainLines(std::string_view block, std::size_t pos, std::vector<ScannedLine>& lines);
    /// The same for the records of a final-storage file.
    std::size_t FastRecords(std::string_view block, std::size_t pos, std::vector<ScannedLine>& lines);

    // Wide members first, so that little is lost to padding.
    std::int64_t position_;
    std::int64_t indexedEnd_;
    std::int64_t lineStart_ = -1;
    std::int64_t lastQuoteAt_ = -1; ///< Of the current line, from its start.
    std::unique_ptr<BlockMasks> ownMasks_;
    const BlockMasks* masks_ = nullptr; ///< Of the block being fed.
    std::string_view fieldView_;        ///< The first field where it stands in the block, while `viewed_`.
    std::string firstField_;
    /// The last two first fields and their IDs, the latest first.
    struct Cached {
        std::string field;
        std::uint64_t key = 0; ///< A field of up to 8 bytes as one word, compared without a call.
        int id = -1;
        bool valid = false;
    };
    std::array<Cached, 2> cache_;
    IndexStyle style_;
    int quotes_ = 0; ///< The double quotes of the current line so far.
    int headSize_ = 0;

    bool ascii_;
    bool headerValid_;
    char primary_ = '\r';
    char secondary_ = '\n';
    bool newLine_ = true;
    bool collecting_ = false;
    bool blanksSkipped_ = false;
    bool viewed_ = false;
    char lastEnd_ = 0; ///< The line end that was the last byte of the former block, or 0.
    bool lastQuoteAfterComma_ = false;
    char lastByte_ = 0;         ///< Of the former block.
    bool skippingEnds_ = false; ///< The former block ended in line ends that an open quoted field holds.
    char head_[2] = {};         ///< The first two bytes of the current record.
};

} // namespace engine
