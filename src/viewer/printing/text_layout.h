// The layout of the viewed lines into pages, made on a worker thread and handed to the preview. A page keeps only
// where it begins in the lines and is laid out again from them whenever it is drawn, so that the preview of a file of
// gigabytes costs a few bytes a page. The pages are counted from the lengths of the lines where the source knows them:
// a line that fits on a printed line is one printed line whatever it holds, so only a line that may wrap is read.
// Data lines, the title line and the file name are written literally, so that {PAGE} in a file prints as it stands.
#pragma once

#include "engine/data_file.h"
#include "printpreview/doc_types.h"
#include "printpreview/document.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

/// Lengths in hundredths of a millimetre.
struct LayoutSettings {
    /// Bytes, as the heading shows them: one to a character, as the lines under it.
    std::string pageTitle;
    printpreview::DocFont headerFont;
    printpreview::DocFont textFont;
    int left = 1500, right = 1500, top = 2000, bottom = 2500;
    int pageWidth = 21000, pageHeight = 29700;
    bool tabbed = false;
    int tabWidth = 9;
    QImage icon;
};

/// A line as the count of the pages sees it before it reads its text.
struct SurveyedLine {
    /// Its text may hold more characters than the count asked about: it may wrap.
    bool wide = false;
    /// The text of a wide line as it prints: as `fetch` gives it, its line breaks taken out. Held when it was read
    /// with others; else the line is fetched.
    std::optional<std::string> text;
};

/// Where the lines come from; every call takes the engine's locks itself.
struct LineSource {
    std::function<std::int64_t()> count;
    /// Whether the file is still being indexed (or followed): the layout then waits for more lines.
    std::function<bool()> indexing;
    /// The whole text of line `i` of the view, with its item map.
    std::function<engine::LineText(std::int64_t i)> fetch;
    /// False once the lines are no longer there to be read again (another file is open): pages stay blank.
    std::function<bool()> valid;
    /// Optional: the lines from `first` on, at most `count` of them, each marked wide unless its text, line end
    /// included, holds at most `most` characters; so that the pages are counted from the lengths of the lines and
    /// only wide lines are read. Empty where the lengths do not tell: every line is fetched then.
    std::function<std::vector<SurveyedLine>(std::int64_t first, std::int64_t count, std::int64_t most)> survey;
};

/// The lines of list entry `listIndex` of the file, each read whole, with the engine's own locking. They stay valid
/// while the file that is open now stays open.
LineSource FileLines(engine::DataFile& file, int listIndex);

struct LayoutResult {
    printpreview::Document pages;
    /// 1 ended (also when stopped), 2 failed.
    int code = 1;
    std::string error;
};

/// The position to break `text` after: the last blank or comma within the first `limit` characters, else the
/// whole text.
int WrapPos(std::string_view text, int limit);
std::string StripLineBreaks(std::string text);
/// A line as Expand Tabs prints it: every item right-aligned in `tabWidth` characters, a quoted time stamp in 27.
std::string TabbedLine(const engine::LineText& line, int tabWidth);

/// Lays the lines out until they end or `stop` is asked; `onPage` hears the number of each page begun. The pages
/// read their lines again from `source` when they are drawn, on the main thread, for as long as they live.
LayoutResult LayOutText(const LayoutSettings& settings, const LineSource& source, std::stop_token stop,
                        const std::function<void(int page)>& onPage = {});

} // namespace viewer
