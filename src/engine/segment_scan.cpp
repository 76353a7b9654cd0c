#include "engine/segment_scan.h"

#include "engine/time_summary.h"
#include "platform/files.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {

constexpr std::int64_t SegmentSize = std::int64_t{1} << 20;
constexpr std::size_t ReadSize = std::size_t{128} << 10;
/// Segments scanned ahead of the one being handed on, besides one for each thread: what they hold is all the memory
/// they take.
constexpr int AheadBeyondThreads = 2;
constexpr unsigned MostThreads = 6;

/// The lines of a segment as they wait to be handed on. They are written past the cache: the thread that hands them
/// on reads them from memory as a stream, and a segment that takes the memory again after it need not first win its
/// lines back from the cache of that thread, which made sixteen bytes a line the scan's time.
class StreamedLines {
public:
    void Clear() { size_ = 0; }

    void Append(const std::vector<ScannedLine>& lines)
    {
        static_assert(sizeof(ScannedLine) == 16 && std::is_trivially_copyable_v<ScannedLine>);
        if (size_ + lines.size() > capacity_) {
            const std::size_t capacity = std::max(size_ + lines.size(), 2 * capacity_);
            auto grown = std::make_unique_for_overwrite<Slot[]>(capacity);
            if (size_ > 0)
                std::memcpy(grown.get(), lines_.get(), size_ * sizeof(Slot));
            lines_ = std::move(grown);
            capacity_ = capacity;
        }
        Slot* to = lines_.get() + size_;
#ifdef __SSE2__
        for (const ScannedLine& line : lines) {
            __m128i bytes;
            std::memcpy(&bytes, &line, sizeof bytes);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to++), bytes);
        }
#else
        std::memcpy(to, lines.data(), lines.size() * sizeof(Slot));
#endif
        size_ += lines.size();
    }
    /// After the last Append, before another thread reads the lines.
    void Publish() const
    {
#ifdef __SSE2__
        _mm_sfence();
#endif
    }

    std::span<const ScannedLine> Lines() const { return {reinterpret_cast<const ScannedLine*>(lines_.get()), size_}; }

private:
    struct alignas(16) Slot {
        char bytes[16];
    };
    std::unique_ptr<Slot[]> lines_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// Where a line may begin in [nominal, to): just past an LF or a CR that no other line end follows, so that a file
/// of CR line ends alone is cut as well. Empty when there is none.
std::optional<std::int64_t> FindCut(const platform::File& file, std::int64_t nominal, std::int64_t to)
{
    // A cut usually lies a line on: the first look reads little, and each after it more.
    std::vector<char> window(16384);
    std::size_t look = 1024;
    for (std::int64_t at = nominal; at < to; look = std::min(window.size(), 4 * look)) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(to - at, static_cast<std::int64_t>(look)));
        const std::size_t got = file.ReadAt(at, window.data(), want);
        if (got == 0)
            return {};
        // The byte after each LF is looked at, so the last of the window is read again with the next.
        for (std::size_t i = 0; i + 1 < got; ++i) {
            if (window[i] != '\n' && window[i] != '\r')
                continue;
            if (window[i + 1] != '\r' && window[i + 1] != '\n')
                return at + static_cast<std::int64_t>(i) + 1;
        }
        at += static_cast<std::int64_t>(got > 1 ? got - 1 : got);
    }
    return {};
}

/// Hands [from, to) of the file to `take`, a read at a time.
template <typename Take>
void ReadPieces(const platform::File& file, std::int64_t from, std::int64_t to, std::vector<char>& buffer,
                const std::stop_token& stop, Take take)
{
    buffer.resize(ReadSize);
    for (std::int64_t at = from; at < to && !stop.stop_requested();) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(to - at, ReadSize));
        const std::size_t got = file.ReadAt(at, buffer.data(), want);
        if (got == 0)
            break; // cut short since it was measured: the scan after this one finds the end
        take(std::string_view(buffer.data(), got), at);
        at += static_cast<std::int64_t>(got);
    }
}

/// Feeds [from, to) of the file to the scanner, a read at a time.
void Feed(const platform::File& file, LineScanner& scanner, std::int64_t from, std::int64_t to,
          std::vector<char>& buffer, std::vector<ScannedLine>& lines, const std::stop_token& stop)
{
    ReadPieces(file, from, to, buffer, stop, [&](std::string_view piece, std::int64_t) { scanner.Feed(piece, lines); });
}

/// The same on a worker: the lines of each read go through `local`, which stays in the thread's cache, into `lines`,
/// and through `stretches`, if any, while their bytes are in the cache too.
void FeedStreamed(const platform::File& file, LineScanner& scanner, std::int64_t from, std::int64_t to,
                  std::vector<char>& buffer, std::vector<ScannedLine>& local, StreamedLines& lines,
                  StretchBuilder* stretches, const std::stop_token& stop)
{
    ReadPieces(file, from, to, buffer, stop, [&](std::string_view piece, std::int64_t at) {
        local.clear();
        scanner.Feed(piece, local);
        lines.Append(local);
        if (stretches)
            stretches->Add(piece, at, local);
    });
}

struct Segment {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::unique_ptr<LineScanner> scanner;
    StreamedLines lines;
    /// What the time check may pass over, when it is asked for.
    std::vector<TimeStretch> stretches;
    std::exception_ptr error;
    bool cut = false; ///< It begins just past a line end, so that a line may begin there.
    bool done = false;
};

class Segments {
public:
    Segments(const platform::File& file, std::int64_t from, std::int64_t to, IndexStyle style, bool headerValid,
             TimeSummaries* summaries, int year, const std::stop_token& stop)
        : file_(file),
          from_(from),
          to_(to),
          style_(style),
          headerValid_(headerValid),
          summaries_(summaries),
          year_(year),
          count_((to - from + SegmentSize - 1) / SegmentSize),
          stopping_(stop, [this] { Stop(); })
    {
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, MostThreads);
        ahead_ = static_cast<std::int64_t>(threads) + AheadBeyondThreads;
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] { Work(); });
    }
    ~Segments()
    {
        Stop();
        for (auto& thread : threads_)
            thread.join();
    }
    Segments(const Segments&) = delete;
    Segments& operator=(const Segments&) = delete;

    std::int64_t Count() const { return count_; }

    /// The lines of a segment handed on, for another segment to fill: memory that is touched already.
    void GiveBack(StreamedLines&& lines)
    {
        lines.Clear();
        const std::lock_guard lock(mutex_);
        spare_.push_back(std::move(lines));
    }

    /// Segment `k` once it is scanned, and its slot free for another; null after a stop request.
    std::unique_ptr<Segment> Take(std::int64_t k)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || (slots_.contains(k) && slots_[k]->done); });
        if (stop_)
            return nullptr;
        auto segment = std::move(slots_[k]);
        slots_.erase(k);
        handed_ = k + 1;
        changed_.notify_all();
        return segment;
    }

private:
    void Stop()
    {
        own_.request_stop();
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
    }

    std::int64_t Nominal(std::int64_t k) const { return std::min(to_, from_ + k * SegmentSize); }

    void Work()
    {
        std::vector<char> buffer;
        std::vector<ScannedLine> local;
        std::optional<StretchBuilder> stretches;
        if (summaries_)
            stretches.emplace(year_, summaries_);
        while (true) {
            std::int64_t k = 0;
            Segment* segment = nullptr;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < handed_ + ahead_; });
                if (stop_ || next_ >= count_)
                    return;
                k = next_++;
                auto made = std::make_unique<Segment>();
                if (!spare_.empty()) {
                    made->lines = std::move(spare_.back());
                    spare_.pop_back();
                }
                segment = made.get();
                slots_[k] = std::move(made);
            }
            try {
                // The cuts are found alike by the two segments that share them. A stretch without one begins
                // where the next starts; it can only be scanned on from the segment before.
                const auto cut =
                    k == 0 ? std::optional<std::int64_t>(from_) : FindCut(file_, Nominal(k), Nominal(k + 1));
                segment->cut = cut.has_value();
                segment->from = cut.value_or(Nominal(k + 1));
                segment->to =
                    k + 1 == count_ ? to_ : FindCut(file_, Nominal(k + 1), Nominal(k + 2)).value_or(Nominal(k + 2));
                segment->scanner = std::make_unique<LineScanner>(style_, true, headerValid_, segment->from);
                if (stretches)
                    stretches->Begin(k == 0);
                FeedStreamed(file_, *segment->scanner, segment->from, segment->to, buffer, local, segment->lines,
                             stretches ? &*stretches : nullptr, Token());
                segment->lines.Publish();
                if (stretches)
                    segment->stretches = stretches->Finish();
            } catch (...) {
                segment->error = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex_);
                segment->done = true;
            }
            changed_.notify_all();
        }
    }

    /// Stops the reads of a segment when everything stops.
    std::stop_token Token() const { return own_.get_token(); }

    const platform::File& file_;
    std::int64_t from_;
    std::int64_t to_;
    IndexStyle style_;
    bool headerValid_;
    TimeSummaries* summaries_;
    int year_;
    std::int64_t count_;
    std::int64_t ahead_ = 1;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::int64_t, std::unique_ptr<Segment>> slots_;
    std::vector<StreamedLines> spare_;
    std::int64_t next_ = 0;
    std::int64_t handed_ = 0;
    bool stop_ = false;
    std::stop_source own_;
    std::stop_callback<std::function<void()>> stopping_;
    std::vector<std::thread> threads_;
};

} // namespace

std::unique_ptr<LineScanner> ScanInSegments(const platform::File& file, std::unique_ptr<LineScanner> scanner,
                                            std::int64_t to, IndexStyle style, bool headerValid,
                                            const std::stop_token& stop, const SegmentLines& take,
                                            TimeSummaries* summaries, int year)
{
    const std::int64_t from = scanner->Position();
    if (to <= from)
        return scanner;
    Segments segments(file, from, to, style, headerValid, summaries, year, stop);
    std::vector<char> buffer;
    std::vector<ScannedLine> lines;
    for (std::int64_t k = 0; k < segments.Count() && !stop.stop_requested(); ++k) {
        std::unique_ptr<Segment> segment = segments.Take(k);
        if (!segment)
            break;
        if (segment->error)
            std::rethrow_exception(segment->error);
        if (segment->from == segment->to)
            continue;
        if (segment->cut && scanner->Position() == segment->from && scanner->AtCleanLineStart() &&
            segment->scanner->Position() == segment->to) {
            // The usual case: a line began at the cut, and the segment's lines are the file's. Their stretches come
            // first, so that the check finds them with the lines.
            if (summaries)
                summaries->Add(std::move(segment->stretches));
            take(segment->lines.Lines(), segment->scanner->IndexedEnd(), segment->to);
            scanner = std::move(segment->scanner);
            segments.GiveBack(std::move(segment->lines));
            continue;
        }
        // The scan before ran on past the cut inside a line: this segment is its to go on with.
        lines.clear();
        Feed(file, *scanner, scanner->Position(), segment->to, buffer, lines, stop);
        take(lines, scanner->IndexedEnd(), scanner->Position());
    }
    return scanner;
}

} // namespace engine
