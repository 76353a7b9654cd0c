#include "viewer/printing/text_layout.h"

#include "platform/qt_text.h"
#include "printpreview/doc_canvas.h"
#include "viewer/text_view/big_viewer.h"
#include "viewer/text_view/line_fetch.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>

namespace viewer {

namespace {

using printpreview::Document;
using printpreview::TextTokens;
using printpreview::Units;

// The printed line as the screen shows it: a byte to a character, and a tab a blank in its one cell. Qt would take a
// tab to a tab stop that is a fixed distance of the device, and on a printer push the rest past the right edge.
QString Printed(std::string_view bytes)
{
    QString text = platform::FromAnsi(bytes);
    text.replace(QChar('\t'), QChar(' '));
    return text;
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool IsBreak(char c)
{
    return c == ' ' || c == ',';
}

bool IsDroppedRest(std::string_view rest)
{
    return rest.empty() || (rest.size() == 1 && IsBreak(rest[0]));
}

std::string Slice(const std::string& text, std::int64_t start, std::int64_t length)
{
    const std::int64_t size = static_cast<std::int64_t>(text.size());
    start = std::clamp<std::int64_t>(start, 0, size);
    length = std::clamp<std::int64_t>(length, 0, size - start);
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

/// Where a page begins in the lines: the next line to fetch, and the rest of the line before it that waits.
struct LayoutState {
    std::int64_t line = 0;
    std::int64_t restOffset = 0;
    bool pending = false;
    bool operator==(const LayoutState&) const = default;
};

/// The measures of a layout, the same for every page of it.
struct LayoutMeasures {
    int headerHeight = 0;
    int charW = 1;
    int lineH = 1;
    int n = 80;
    int bottomLimit = 0;
};

/// Lays lines out one segment at a time. Counting, it only moves on, as pages are found; drawing, it writes the
/// same segments of one page onto a canvas. Both take the same steps, so a page drawn again is the page counted.
class Layout {
public:
    Layout(const LayoutSettings& settings, const LineSource& source, Document& target, bool drawing)
        : settings_(settings), source_(source), canvas_(target), drawing_(drawing)
    {}

    LayoutMeasures Measure()
    {
        canvas_.font = settings_.headerFont;
        m_.headerHeight = canvas_.TextHeight("A").value;
        canvas_.font = settings_.textFont;
        m_.charW = std::max(1, canvas_.TextWidth("A").value);
        m_.lineH = std::max(1, canvas_.TextHeight("A").value);
        m_.n = std::max(2, (settings_.pageWidth - settings_.left - settings_.right) / m_.charW);
        m_.bottomLimit = settings_.pageHeight - settings_.bottom - m_.headerHeight - m_.lineH - 50;
        return m_;
    }

    void Use(const LayoutMeasures& measures)
    {
        m_ = measures;
        canvas_.font = settings_.textFont;
    }

    const LayoutState& State() const { return state_; }
    bool PageFull() const { return y_ > m_.bottomLimit; }

    /// Takes up the layout where a page begins.
    void Resume(const LayoutState& state)
    {
        state_ = state;
        rest_.clear();
        at_ = 0;
        if (state.pending && state.line > 0)
            rest_ = Slice(StripLineBreaks(source_.fetch(state.line - 1).text), state.restOffset,
                          std::numeric_limits<std::int64_t>::max());
    }

    void StartPage()
    {
        // Every page has the same title: counting, where it ends is measured on the first page alone.
        if (!drawing_ && titleEnd_) {
            y_ = *titleEnd_;
            return;
        }
        WriteTitle();
        titleEnd_ = y_;
    }

    /// One segment: a line, or a further piece of the line that waits. A line's text is fetched unless `given`
    /// holds it, as it prints (its line breaks taken out); it is taken from there.
    void Step(std::string* given = nullptr)
    {
        if (settings_.tabbed) {
            // An item line is never wrapped: counting, it need not be read.
            if (drawing_)
                Write(TabbedLine(source_.fetch(state_.line), settings_.tabWidth), settings_.left);
            ++state_.line;
        } else {
            if (!state_.pending) {
                rest_ = given ? std::move(*given) : StripLineBreaks(source_.fetch(state_.line).text);
                at_ = 0;
                ++state_.line;
                state_.restOffset = 0;
            }
            // The rest is the text from at_ on: a long line is not copied again for each of its segments.
            const std::string_view rest = std::string_view(rest_).substr(at_);
            const int limit = state_.pending ? m_.n - 1 : m_.n;
            const int x = state_.pending ? settings_.left + m_.charW : settings_.left;
            if (static_cast<int>(rest.size()) <= limit) {
                Write(rest, x);
                state_.pending = false;
            } else {
                const int k = WrapPos(rest, limit);
                Write(rest.substr(0, static_cast<std::size_t>(k)), x);
                at_ += static_cast<std::size_t>(k);
                state_.restOffset += k;
                state_.pending = !IsDroppedRest(rest.substr(static_cast<std::size_t>(k)));
            }
        }
        y_ += m_.lineH;
    }

    /// Counting, a line that is not wide: one segment, as Step would make of it.
    void StepNarrow()
    {
        ++state_.line;
        state_.restOffset = 0;
        state_.pending = false;
        y_ += m_.lineH;
    }

private:
    /// The icon and the title, from the top of a page.
    void WriteTitle()
    {
        const int left = settings_.left;
        const int top = settings_.top;
        if (drawing_ && !settings_.icon.isNull() && m_.headerHeight > 100)
            canvas_.Draw(settings_.icon, Units::Hundredths, left, top, left + 2 * m_.headerHeight - 200,
                         top + 2 * m_.headerHeight - 200);
        y_ = top + 2 * m_.headerHeight;
        std::string rest = settings_.pageTitle;
        if (settings_.tabbed) {
            // The heading of expanded columns is one line, as the item lines are, so that each label stands over its
            // column; it ends with the last label that is whole within the right margin.
            if (!rest.empty()) {
                Write(rest.substr(0, static_cast<std::size_t>(FitColumns(rest, left))), left);
                y_ += m_.lineH;
            }
            return;
        }
        // A title taller than the page (hundreds of columns) is cut to half of the page's lines.
        const int maxLines = std::max(1, (m_.bottomLimit - y_) / m_.lineH / 2);
        bool first = true;
        for (int lines = 0; lines < maxLines && !IsDroppedRest(rest); ++lines) {
            // Every segment of the title stays within the margins: one without a blank or a comma is cut.
            const int limit = first ? m_.n : m_.n - 1;
            const int x = first ? left : left + m_.charW;
            int k =
                first && static_cast<int>(rest.size()) <= m_.n ? static_cast<int>(rest.size()) : WrapPos(rest, limit);
            k = Fit(rest, std::min(k, limit), x);
            Write(rest.substr(0, static_cast<std::size_t>(k)), x);
            rest = rest.substr(static_cast<std::size_t>(k));
            first = false;
            y_ += m_.lineH;
        }
    }

    /// The first `k` characters, or fewer, so that they end within the right margin also in a font whose letters
    /// are wider than "A": broken after a blank or a comma where one is left, else cut.
    int Fit(const std::string& text, int k, int x)
    {
        const int room = settings_.pageWidth - settings_.right - x;
        const auto width = [&](int length) {
            return canvas_
                .TextWidth(Printed(std::string_view(text).substr(0, static_cast<std::size_t>(length))),
                           TextTokens::Literal)
                .value;
        };
        while (k > 1 && width(k) > room) {
            const int shorter = WrapPos(text, k - 1);
            k = shorter < k ? shorter : k - 1;
        }
        return k;
    }

    /// The length of the labels of an expanded heading that fit from `x` to the right margin: a label ends where a
    /// blank follows, since every label after the first is right-aligned or begins with a blank. A first label that
    /// alone is too wide is cut.
    int FitColumns(const std::string& text, int x)
    {
        const int k = Fit(text, static_cast<int>(text.size()), x);
        if (k == static_cast<int>(text.size()))
            return k;
        for (int end = k; end > 0; --end)
            if (text[static_cast<std::size_t>(end)] == ' ' && text[static_cast<std::size_t>(end - 1)] != ' ')
                return end;
        return k;
    }

    void Write(std::string_view text, int x)
    {
        if (drawing_)
            canvas_.TextOut(Printed(text), Units::Hundredths, x, y_, TextTokens::Literal);
    }

    const LayoutSettings& settings_;
    const LineSource& source_;
    printpreview::DocCanvas canvas_;
    bool drawing_;
    LayoutMeasures m_;
    LayoutState state_;
    std::string rest_;
    std::size_t at_ = 0;
    std::optional<int> titleEnd_;
    int y_ = 0;
};

/// The pages of one layout: where each begins, and what it needs to be drawn again.
class TextPages : public printpreview::PageSource {
public:
    TextPages(LayoutSettings settings, LineSource source) : settings_(std::move(settings)), source_(std::move(source))
    {}

    LayoutSettings settings_;
    LineSource source_;
    LayoutMeasures measures;
    std::vector<LayoutState> starts;
    LayoutState end;

    void ForEachObject(int index, const std::function<void(const printpreview::DocObject&)>& visit) const override
    {
        const auto at = static_cast<std::size_t>(index);
        if (at >= starts.size() || (source_.valid && !source_.valid()))
            return;
        // The page last made is kept: the preview paints it again and again while it is scrolled and zoomed.
        const std::lock_guard lock(madeLock_);
        if (madeIndex_ != index) {
            madeIndex_ = -1;
            made_.Clear();
            const LayoutState& until = at + 1 < starts.size() ? starts[at + 1] : end;
            Layout layout(settings_, source_, made_, true);
            layout.Use(measures);
            layout.Resume(starts[at]);
            layout.StartPage();
            // The page ends where the next one begins; lines that changed since cannot make it run past its foot.
            while (!(layout.State() == until) && !layout.PageFull())
                layout.Step();
            madeIndex_ = index;
        }
        for (const auto& object : made_.CurrentPage().Objects())
            visit(*object);
    }

private:
    mutable std::mutex madeLock_;
    mutable Document made_;
    mutable int madeIndex_ = -1;
};

/// The surveyed lines of a layout, a batch at a time, for as long as the source can tell their lengths.
class Survey {
public:
    /// Lines of more than `most` characters are wide.
    Survey(const LineSource& source, int most) : source_(source), most_(most) {}

    /// Line `line`, surveyed with those after it before `end`; null where the lengths do not tell.
    SurveyedLine* Line(std::int64_t line, std::int64_t end)
    {
        if (!source_.survey || !tells_ || line >= end)
            return nullptr;
        if (line < first_ || line >= first_ + static_cast<std::int64_t>(lines_.size())) {
            first_ = line;
            lines_ = source_.survey(line, std::min<std::int64_t>(Batch, end - line), most_);
            if (lines_.empty()) {
                tells_ = false;
                return nullptr;
            }
        }
        return &lines_[static_cast<std::size_t>(line - first_)];
    }

private:
    static constexpr std::int64_t Batch = 4096;
    const LineSource& source_;
    int most_;
    bool tells_ = true;
    std::int64_t first_ = 0;
    std::vector<SurveyedLine> lines_;
};

LayoutResult Run(const LayoutSettings& settings, const LineSource& source, const std::stop_token& stop,
                 const std::function<void(int)>& onPage)
{
    LayoutResult result;
    auto pages = std::make_shared<TextPages>(settings, source);
    Document counting;
    Layout layout(pages->settings_, pages->source_, counting, false);
    const auto newPage = [&] {
        pages->starts.push_back(layout.State());
        if (onPage)
            onPage(static_cast<int>(pages->starts.size()));
        layout.StartPage();
    };
    try {
        pages->measures = layout.Measure();
        newPage();
        Survey survey(source, pages->measures.n);
        // The count is asked again only near its end, where the layout may have to wait or stop: it only grows.
        std::int64_t count = 0;
        while (!stop.stop_requested()) {
            const LayoutState& state = layout.State();
            if (state.line >= count - 1) {
                count = source.count();
                if (source.indexing && source.indexing()) {
                    // The last known line may still grow: wait for the index to move on.
                    if (state.line >= count - 1) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(state.line > count ? 250 : 100));
                        continue;
                    }
                } else if (state.line > count || (state.line == count && !state.pending)) {
                    break;
                }
            }
            if (layout.PageFull())
                newPage();
            // An item line is one segment, unread. The last known line is fetched, as it may still have grown since
            // it was surveyed.
            SurveyedLine* line =
                state.pending || pages->settings_.tabbed ? nullptr : survey.Line(state.line, count - 1);
            if (line && !line->wide)
                layout.StepNarrow();
            else
                layout.Step(line && line->text ? &*line->text : nullptr);
        }
    } catch (const std::exception& error) {
        result.code = 2;
        result.error = error.what();
    }
    pages->end = layout.State();
    const int count = static_cast<int>(pages->starts.size());
    result.pages.Reserve(count);
    for (int index = 0; index < count; ++index) {
        printpreview::DocPage& page = index == 0 ? result.pages.CurrentPage() : result.pages.NewPage();
        page.SetSource(pages, index);
    }
    result.pages.SetCurrentPage(1);
    return result;
}

/// The survey of the lines of a text file: its lines' lengths from the index, and the wide ones read from the file
/// a block at a time, for a text line's text is its bytes. A record's text is made from them, and its length is not
/// known before; a line of the dump has a length of its own.
std::vector<SurveyedLine> SurveyLines(engine::DataFile& file, int listIndex, std::int64_t first, std::int64_t count,
                                      std::int64_t most)
{
    std::vector<SurveyedLine> lines;
    if (file.HexMode()) {
        // Every line of the dump is as long: they are narrow together, or all read.
        if (engine::HexLineSize <= most)
            lines.resize(
                static_cast<std::size_t>(std::clamp<std::int64_t>(file.GetLineCount(listIndex) - first, 0, count)));
        return lines;
    }
    if (!file.IsAscii())
        return lines;
    const std::shared_ptr<engine::Index> entry = file.GetEntry(listIndex);
    const std::shared_ptr<engine::FileIndex> index = file.GetFileIndex();
    if (!entry)
        return lines;
    struct Span {
        std::int64_t line, start, length;
    };
    std::vector<Span> spans;
    {
        const engine::ReadLock guard(file.Lock());
        count = std::clamp<std::int64_t>(entry->Count() - first, 0, count);
        const auto size = static_cast<std::size_t>(count);
        std::vector<std::int64_t> fileLines(size);
        std::vector<std::int64_t> starts(size + 1);
        if (entry->IsFileIndex()) {
            // One run of the index: each line ends where the next begins, the last where the index ends.
            std::iota(fileLines.begin(), fileLines.end(), first);
            const bool more = first + count < index->Count();
            index->GetLineStarts(engine::FileLine{first}, count + (more ? 1 : 0), starts.data());
            if (!more && count > 0)
                starts[size] = std::max(starts[size - 1], index->IndexedEnd());
        } else {
            static_cast<const engine::ArrayIndex&>(*entry).FileLinesOf(first, count, fileLines.data());
        }
        spans.reserve(size);
        for (std::size_t k = 0; k < size; ++k) {
            const engine::FileLine line{fileLines[k]};
            if (entry->IsFileIndex())
                spans.push_back({line.value, starts[k], starts[k + 1] - starts[k]});
            else
                spans.push_back(
                    {line.value, index->GetLineStart(line), std::max<std::int64_t>(0, index->GetLineLength(line))});
        }
    }
    lines.resize(spans.size());
    const auto wide = [&](const Span& span) { return span.length > most; };
    // Wide lines that lie near each other are read together, a block of the file at once; a longer line alone.
    constexpr std::int64_t Block = 1 << 20;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (!wide(spans[k]))
            continue;
        std::size_t last = k;
        for (std::size_t next = k + 1;
             next < spans.size() && spans[next].start + spans[next].length - spans[k].start <= Block; ++next)
            if (wide(spans[next]))
                last = next;
        const std::string bytes = file.CopyText(spans[k].line, 0, spans[last].line + 1, 0);
        for (std::size_t j = k; j <= last; ++j) {
            if (!wide(spans[j]))
                continue;
            lines[j].wide = true;
            const std::int64_t at = spans[j].start - spans[k].start;
            // What the file no longer holds is fetched, as drawing will.
            if (at + spans[j].length > static_cast<std::int64_t>(bytes.size()))
                continue;
            std::string_view text(bytes.data() + at, static_cast<std::size_t>(spans[j].length));
            while (!text.empty() && IsLineBreak(text.back()))
                text.remove_suffix(1);
            // A line break within a line (in a quoted field) is rare: only such a line is looked at byte by byte.
            if (text.find('\r') == std::string_view::npos && text.find('\n') == std::string_view::npos)
                lines[j].text.emplace(text);
            else
                lines[j].text = StripLineBreaks(std::string(text));
        }
        k = last;
    }
    return lines;
}

} // namespace

int WrapPos(std::string_view text, int limit)
{
    for (int p = std::min(static_cast<int>(text.size()), limit); p >= 1; --p)
        if (IsBreak(text[static_cast<std::size_t>(p - 1)]))
            return p;
    return static_cast<int>(text.size());
}

std::string StripLineBreaks(std::string text)
{
    std::erase_if(text, IsLineBreak);
    return text;
}

std::string TabbedLine(const engine::LineText& line, int tabWidth)
{
    // The CR of a quoted field stays in its column, as on the screen, for the items are cut by their offsets.
    std::string text = DisplayedText(line);
    const auto& map = line.itemMap;
    if (map.empty())
        return {};
    if (map.size() == 1)
        return text;
    // The time stamp of field 0 decides the width of the first column, wherever the line starts.
    const bool quoted = !text.empty() && text[0] == '"' && map[0] == 0;
    std::string result;
    for (std::size_t k = 1; k + 1 < map.size(); k += 2) {
        const std::int64_t start = map[k] + map[k + 1];
        const std::int64_t end = k + 2 < map.size() ? map[k + 2] : static_cast<std::int64_t>(text.size());
        std::string piece = Slice(text, start, end - start);
        if (quoted && k == 1) {
            if (static_cast<int>(piece.size()) < QuotedFirstWidth)
                piece.insert(0, static_cast<std::size_t>(QuotedFirstWidth) - piece.size(), ' ');
            result += piece;
        } else {
            result += FormatTabbedPiece(piece, tabWidth);
        }
    }
    return result;
}

LineSource FileLines(engine::DataFile& file, int listIndex)
{
    LineSource source;
    source.count = [&file, listIndex] { return file.GetLineCount(listIndex); };
    // The state and the follow switch are the two that the engine keeps safe to read from any thread.
    source.indexing = [&file] {
        const engine::DataState state = file.State();
        return state == engine::DataState::Analysing || state == engine::DataState::Indexing || file.Update();
    };
    source.valid = [&file, name = file.Filename()] { return file.Filename() == name; };
    source.survey = [&file, listIndex](std::int64_t first, std::int64_t count, std::int64_t most) {
        return SurveyLines(file, listIndex, first, count, most);
    };
    source.fetch = [&file, listIndex](std::int64_t i) {
        // A line longer than one fetch is asked for again, piece by piece, with its items mapped throughout.
        return FetchRange([&file](const engine::TextRequest& request) { return file.GetText(request); },
                          {.index = listIndex, .lineNo = i, .startPos = 0}, std::numeric_limits<std::int64_t>::max());
    };
    return source;
}

LayoutResult LayOutText(const LayoutSettings& settings, const LineSource& source, std::stop_token stop,
                        const std::function<void(int page)>& onPage)
{
    return Run(settings, source, stop, onPage);
}

} // namespace viewer
