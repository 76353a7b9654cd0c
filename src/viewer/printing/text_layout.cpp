#include "viewer/printing/text_layout.h"

#include "platform/qt_text.h"
#include "printpreview/doc_canvas.h"
#include "viewer/text_view/big_viewer.h"
#include "viewer/text_view/line_fetch.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace viewer {

namespace {

using printpreview::TextTokens;
using printpreview::Units;

bool IsBreak(char c)
{
    return c == ' ' || c == ',';
}

bool IsDroppedRest(const std::string& rest)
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

class Layout {
public:
    Layout(const LayoutSettings& settings, const LineSource& source, std::stop_token stop,
           const std::function<void(int)>& onPage)
        : settings_(settings), source_(source), stop_(std::move(stop)), onPage_(onPage), canvas_(result_.pages)
    {}

    LayoutResult Run()
    {
        try {
            Measure();
            StartPage(false);
            Lines();
        } catch (const std::exception& error) {
            result_.code = 2;
            result_.error = error.what();
        }
        if (result_.pages.PageCount() > 0)
            result_.pages.SetCurrentPage(1);
        return std::move(result_);
    }

private:
    void Measure()
    {
        canvas_.font = settings_.headerFont;
        headerHeight_ = canvas_.TextHeight("A").value;
        canvas_.font = settings_.textFont;
        charW_ = std::max(1, canvas_.TextWidth("A").value);
        lineH_ = std::max(1, canvas_.TextHeight("A").value);
        n_ = std::max(2, (settings_.pageWidth - settings_.left - settings_.right) / charW_);
        bottomLimit_ = settings_.pageHeight - settings_.bottom - headerHeight_ - lineH_ - 50;
    }

    void Write(const std::string& text, int x)
    {
        canvas_.TextOut(platform::FromUtf8(text), Units::Hundredths, x, y_, TextTokens::Literal);
    }

    void StartPage(bool newPage)
    {
        if (newPage)
            result_.pages.NewPage();
        if (onPage_)
            onPage_(result_.pages.CurrentPageNumber());
        const int left = settings_.left;
        const int top = settings_.top;
        if (!settings_.icon.isNull() && headerHeight_ > 100)
            canvas_.Draw(settings_.icon, Units::Hundredths, left, top, left + 2 * headerHeight_ - 200,
                         top + 2 * headerHeight_ - 200);
        y_ = top + 2 * headerHeight_;
        const std::string title = platform::ToUtf8(settings_.pageTitle);
        if (title.empty())
            return;
        // A title taller than the page (hundreds of columns) is cut to half of the page's lines.
        const int maxLines = std::max(1, (bottomLimit_ - y_) / lineH_ / 2);
        if (settings_.tabbed) {
            Write(title, left);
            y_ += lineH_;
            return;
        }
        std::string rest = title;
        bool first = true;
        for (int lines = 0; lines < maxLines && !IsDroppedRest(rest); ++lines) {
            const int limit = first ? n_ : n_ - 1;
            const int k =
                first && static_cast<int>(rest.size()) <= n_ ? static_cast<int>(rest.size()) : WrapPos(rest, limit);
            Write(rest.substr(0, static_cast<std::size_t>(k)), first ? left : left + charW_);
            rest = rest.substr(static_cast<std::size_t>(k));
            first = false;
            y_ += lineH_;
        }
    }

    void Lines()
    {
        std::int64_t i = 0;
        std::string rest;
        bool pending = false;
        while (!stop_.stop_requested()) {
            const std::int64_t count = source_.count();
            if (source_.indexing && source_.indexing()) {
                // The last known line may still grow: wait for the index to move on.
                if (i >= count - 1) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(i > count ? 250 : 100));
                    continue;
                }
            } else if (i > count || (i == count && !pending)) {
                break;
            }
            if (y_ > bottomLimit_)
                StartPage(true);
            if (settings_.tabbed) {
                const engine::LineText line = source_.fetch(i++);
                Write(TabbedLine(line, settings_.tabWidth), settings_.left);
            } else {
                if (!pending)
                    rest = StripLineBreaks(source_.fetch(i++).text);
                const int limit = pending ? n_ - 1 : n_;
                const int x = pending ? settings_.left + charW_ : settings_.left;
                if (static_cast<int>(rest.size()) <= limit) {
                    Write(rest, x);
                    pending = false;
                } else {
                    const int k = WrapPos(rest, limit);
                    Write(rest.substr(0, static_cast<std::size_t>(k)), x);
                    rest = rest.substr(static_cast<std::size_t>(k));
                    pending = !IsDroppedRest(rest);
                }
            }
            y_ += lineH_;
        }
    }

    const LayoutSettings& settings_;
    const LineSource& source_;
    std::stop_token stop_;
    const std::function<void(int)>& onPage_;
    LayoutResult result_;
    printpreview::DocCanvas canvas_;
    int headerHeight_ = 0;
    int charW_ = 1;
    int lineH_ = 1;
    int n_ = 80;
    int bottomLimit_ = 0;
    int y_ = 0;
};

} // namespace

int WrapPos(const std::string& text, int limit)
{
    for (int p = std::min(static_cast<int>(text.size()), limit); p >= 1; --p)
        if (IsBreak(text[static_cast<std::size_t>(p - 1)]))
            return p;
    return static_cast<int>(text.size());
}

std::string StripLineBreaks(std::string text)
{
    std::erase(text, '\n');
    std::erase(text, '\r');
    return text;
}

std::string TabbedLine(const engine::LineText& line, int tabWidth)
{
    std::string text = StripLineBreaks(line.text);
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
    return Layout(settings, source, std::move(stop), onPage).Run();
}

} // namespace viewer
