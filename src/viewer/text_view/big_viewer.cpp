#include "viewer/text_view/big_viewer.h"

#include "controls/hint_window.h"
#include "platform/errors.h"
#include "platform/qt_text.h"
#include "viewer/text_view/line_fetch.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace viewer {

namespace {

constexpr std::array<const char*, 20> Ones = {
    "zero", "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",
    "ten",  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<const char*, 8> Tens = {"twenty", "thirty",  "forty",  "fifty",
                                             "sixty",  "seventy", "eighty", "ninety"};

/// Characters [from, from + length) of the text, held to the text.
std::string Slice(const std::string& text, std::int64_t from, std::int64_t length)
{
    const auto size = static_cast<std::int64_t>(text.size());
    from = std::clamp<std::int64_t>(from, 0, size);
    length = std::clamp<std::int64_t>(length, 0, size - from);
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(length));
}

const QColor Navy(0, 0, 0x80);

/// The engine gives a line that ends in line-end bytes (or in a separator) a last field of those bytes alone, with
/// no value. It is no field of the file: nothing may select it, and so nothing may graph it.
void DropEmptyLastField(engine::LineText& line)
{
    auto& map = line.itemMap;
    if (map.size() < 3 || map.size() % 2 == 0)
        return;
    const std::int64_t valueStart = line.leftSize + map[map.size() - 2] + map[map.size() - 1];
    if (valueStart >= line.fullSize)
        map.resize(map.size() - 2);
}

} // namespace

QColor ToQColor(TColor color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

TextBlock NormalizeBlock(TextBlock block)
{
    if (block.endLine < block.startLine || (block.endLine == block.startLine && block.endCol < block.startCol)) {
        std::swap(block.startLine, block.endLine);
        std::swap(block.startCol, block.endCol);
    }
    return block;
}

std::string NumberToWords(std::int64_t n)
{
    std::vector<std::string> words;
    if (n > 999)
        n %= 1000;
    if (n > 99) {
        words.push_back(std::string(Ones[static_cast<std::size_t>(n / 100)]) + " hundred");
        n %= 100;
        if (n != 0)
            words.emplace_back("and");
    }
    if (n > 19) {
        words.emplace_back(Tens[static_cast<std::size_t>(n / 10 - 2)]);
        n %= 10;
    }
    if (n != 0 || words.empty())
        words.emplace_back(Ones[static_cast<std::size_t>(n)]);
    std::string result;
    for (const auto& word : words)
        result += (result.empty() ? "" : " ") + word;
    return result;
}

std::string DisplayedText(const engine::LineText& line)
{
    std::string text = line.text;
    // The line end is the run of CR and LF that ends the line. Any other stands inside a quoted field, where the
    // line goes on: deleting it would move every later field off the column that its offsets give.
    if (line.leftSize + static_cast<std::int64_t>(text.size()) >= line.fullSize)
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
            text.pop_back();
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, 'A');
    return text;
}

std::string FormatTabbedPiece(std::string piece, int width)
{
    // A printable-format value ("01+123.4") keeps only its number; a value such as 1E-05 is left whole.
    if (piece.size() >= 3 && (piece[2] == '+' || piece[2] == '-') &&
        std::isdigit(static_cast<unsigned char>(piece[0])) && std::isdigit(static_cast<unsigned char>(piece[1])))
        piece.erase(0, piece[2] == '+' ? 3 : 2);
    if (piece.empty())
        return std::string(static_cast<std::size_t>(width), ' ');
    if (static_cast<int>(piece.size()) >= width)
        return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - piece.size(), ' ') + piece;
}

BigViewer::BigViewer(QWidget* parent)
    : QWidget(parent), horz_(new QScrollBar(Qt::Horizontal, this)), vert_(new QScrollBar(Qt::Vertical, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    resize(400, 300);
    horz_->setFocusPolicy(Qt::NoFocus);
    vert_->setFocusPolicy(Qt::NoFocus);
    horz_->setRange(0, 0);
    vert_->setRange(0, 0);
    horz_->hide();
    vert_->hide();
    QObject::connect(horz_, &QScrollBar::valueChanged, this, [this] { Notify([this] { ScrollChanged(); }); });
    QObject::connect(vert_, &QScrollBar::valueChanged, this, [this] {
        Notify([this] {
            ScrollChanged();
            DoSelection();
        });
    });
    dragTimer_.setInterval(100);
    QObject::connect(&dragTimer_, &QTimer::timeout, this, [this] { Notify([this] { DragStep(); }); });
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    if (!QFontInfo(fixed).fixedPitch())
        fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(fixed);
    MeasureFont();
    Reset();
}

BigViewer::~BigViewer()
{
    destroying_ = true;
    ClearSelections();
    HideHint();
}

template <typename Call>
void BigViewer::Notify(const Call& call)
{
    platform::Guarded(call);
}

// ---- Properties

void BigViewer::SetTabbed(bool tabbed)
{
    if (tabbed == tabbed_)
        return;
    tabbed_ = tabbed;
    ScrollToCurrentSelection();
    update();
}

void BigViewer::SetTabWidth(int width)
{
    width = std::clamp(width, 9, 27);
    if (width == tabWidth_)
        return;
    tabWidth_ = width;
    ScrollToCurrentSelection();
    update();
}

void BigViewer::SetMaxSelections(int count)
{
    if (count == maxSelections_)
        return;
    maxSelections_ = count;
    if (EnforceMaxSelections())
        DoSelection();
}

void BigViewer::SetLineCount(std::int64_t count)
{
    lineCount_ = std::max<std::int64_t>(0, count);
    UpdateVisibleCounts();
    UpdateVertScroll();
    if (lineCount_ != 0 && vert_->pageStep() > linesPainted_)
        ScrollChanged();
    update();
}

void BigViewer::SetLineWidth(std::int64_t width)
{
    lineWidth_ = std::max<std::int64_t>(1, width);
    if (lineCount_ != 0)
        UpdateHorzScroll();
}

std::int64_t BigViewer::Topindex() const
{
    return vert_->value();
}

void BigViewer::SetTopindex(std::int64_t line)
{
    const auto clamped = static_cast<int>(std::clamp<std::int64_t>(line, 0, vert_->maximum()));
    if (clamped == vert_->value()) {
        // valueChanged does not fire: the selection handler still hears of the write.
        DoSelection();
        ScrollChanged();
        return;
    }
    vert_->setValue(clamped);
}

std::int64_t BigViewer::BottomIndex() const
{
    return height() / std::max(1, lineHeight_) + Topindex();
}

std::int64_t BigViewer::LeftIndex() const
{
    return horz_->value();
}

void BigViewer::SetLeftIndex(std::int64_t column)
{
    horz_->setValue(static_cast<int>(std::clamp<std::int64_t>(column, 0, horz_->maximum())));
}

// ---- Geometry

void BigViewer::MeasureFont()
{
    const QFontMetrics metrics(font());
    lineHeight_ = std::max(1, metrics.height());
    charWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('9')));
    ascent_ = metrics.ascent();
}

void BigViewer::UpdateVisibleCounts()
{
    columnsInView_ = width() / charWidth_ + (width() % charWidth_ ? 1 : 0);
    linesInView_ = height() / lineHeight_ + (height() % lineHeight_ ? 1 : 0);
}

void BigViewer::UpdateVertScroll()
{
    int page = (height() - 2) / lineHeight_;
    std::int64_t range = lineCount_;
    if (page <= 0) {
        page = 1;
        range = 1;
    }
    const QSignalBlocker block(vert_);
    const int value = vert_->value();
    vert_->setPageStep(page);
    vert_->setSingleStep(1);
    vert_->setRange(0, static_cast<int>(std::clamp<std::int64_t>(range - page + 1, 0, INT32_MAX)));
    if (vert_->value() != value)
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<BigViewer>(this)] {
                if (self)
                    self->Notify([&] { self->ScrollChanged(); });
            },
            Qt::QueuedConnection);
}

void BigViewer::UpdateHorzScroll()
{
    int page = (width() - 2) / charWidth_;
    std::int64_t range = 1;
    if (page <= 0)
        page = 1;
    else
        range = std::max<std::int64_t>(lineWidth_, page);
    horz_->setPageStep(page);
    horz_->setSingleStep(1);
    horz_->setRange(0, range <= page ? 0 : static_cast<int>(std::min<std::int64_t>(range - page + 1, INT32_MAX)));
}

std::int64_t BigViewer::ItemColumn(int item, bool quotedFirst) const
{
    if (item <= 0)
        return 0;
    return quotedFirst ? QuotedFirstWidth + std::int64_t(item - 1) * tabWidth_ : std::int64_t(item) * tabWidth_;
}

int BigViewer::TabbedItemAt(std::int64_t column, bool quotedFirst) const
{
    if (quotedFirst)
        return column < QuotedFirstWidth ? 0 : static_cast<int>(1 + (column - QuotedFirstWidth) / tabWidth_);
    return static_cast<int>(column / tabWidth_);
}

// ---- Fetching

engine::LineText BigViewer::Fetch(const engine::TextRequest& request)
{
    if (OnGetText) {
        engine::LineText line = OnGetText(request);
        DropEmptyLastField(line);
        return line;
    }
    // Without a provider every line tells its own number, which shows the control working on its own.
    engine::LineText line;
    line.arrayLineNo = 0;
    line.arrayId = request.arrayId;
    const std::string text = "Line " + std::to_string(request.lineNo) + " (" + NumberToWords(request.lineNo) + ")";
    line.fullSize = static_cast<std::int64_t>(text.size());
    if (request.startPos >= 0)
        line.text = Slice(text, request.startPos, request.size >= 0 ? request.size : line.fullSize);
    else
        line.text = text;
    return line;
}

engine::LineText BigViewer::FetchColumns(std::int64_t viewLine, std::int64_t startPos, std::int64_t size)
{
    return FetchRange([this](const engine::TextRequest& request) { return Fetch(request); },
                      {.autoIndex = false, .index = tag_, .lineNo = viewLine, .startPos = startPos}, size);
}

bool BigViewer::LineQuotedFirst(std::int64_t viewLine, const engine::LineText& fetched)
{
    if (fetched.leftSize == 0 || (fetched.itemMap.size() > 1 && fetched.itemMap[0] == 0))
        return !fetched.text.empty() && fetched.text[0] == '"';
    // Scrolled right: the first field decides all the same.
    const engine::LineText head = Fetch({.index = tag_, .lineNo = viewLine, .startPos = 0, .size = 1});
    return !head.text.empty() && head.text[0] == '"';
}

// ---- Painting

void BigViewer::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.fillRect(rect(), Ground());
    try {
        PaintLines(painter);
    } catch (const engine::EFileException& error) {
        painter.fillRect(rect(), Ground());
        painter.setPen(Ink());
        painter.drawText(10, 10 + ascent_, platform::FromUtf8(error.what()));
    } catch (const std::exception& error) {
        // No dialog inside a paint: the box and the close come after it.
        const QString text = "Exception raised while painting :" + platform::FromUtf8(error.what());
        QMetaObject::invokeMethod(
            qApp,
            [text] {
                platform::Guarded([&] { throw platform::Exception(platform::ToUtf8(text)); });
                if (auto* window = QApplication::activeWindow())
                    window->close();
                else
                    QApplication::closeAllWindows();
            },
            Qt::QueuedConnection);
    }
    if (selections_.empty() && linesPainted_ > 1 && style_ != ViewerStyle::Simple && enableSelection_ &&
        !autoSelectPosted_) {
        // With nothing selected, the first item is selected after a paint; never from inside it.
        autoSelectPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<BigViewer>(this)] {
                if (!self)
                    return;
                self->autoSelectPosted_ = false;
                if (self->selections_.empty())
                    try {
                        self->SelectFirstItem();
                    } catch (...) { // NOLINT(bugprone-empty-catch): a failed first selection is dropped
                    }
            },
            Qt::QueuedConnection);
    }
}

BigViewer::Fetched BigViewer::FetchLine(std::int64_t i)
{
    Fetched fetched;
    if (tabbed_ && style_ != ViewerStyle::Simple) {
        const engine::LineText head = Fetch({.index = tag_, .lineNo = i, .startPos = 0, .size = 1});
        fetched.quotedFirst = !head.text.empty() && head.text[0] == '"';
        const int firstItem = TabbedItemAt(LeftIndex(), fetched.quotedFirst);
        fetched.line =
            Fetch({.index = tag_, .lineNo = i, .startPos = -firstItem, .size = -(columnsInView_ / tabWidth_ + 2)});
        return fetched;
    }
    fetched.line = FetchColumns(i, LeftIndex(), columnsInView_);
    fetched.quotedFirst = !fetched.line.text.empty() && fetched.line.text[0] == '"';
    return fetched;
}

std::int64_t BigViewer::DrawLine(QPainter* painter, const Fetched& fetched, std::int64_t i, int y)
{
    if (tabbed_ && style_ != ViewerStyle::Simple) {
        PaintTabbedLine(painter, fetched.line, y, i, fetched.quotedFirst);
        return ItemColumn(static_cast<int>(fetched.line.status.estimatedFields), fetched.quotedFirst);
    }
    if (style_ == ViewerStyle::Simple)
        PaintSimpleLine(painter, fetched.line, y, i);
    else
        PaintItemLine(painter, fetched.line, y, i);
    return fetched.line.fullSize;
}

std::int64_t BigViewer::PaintLine(QPainter* painter, std::int64_t i, int y, bool& quoted)
{
    const Fetched fetched = FetchLine(i);
    quoted = fetched.quotedFirst;
    return DrawLine(painter, fetched, i, y);
}

void BigViewer::PaintLines(QPainter& painter)
{
    linesPainted_ = 0;
    std::int64_t widest = 0;
    const std::int64_t first = Topindex();
    // The texts of the screen first, all together, and then the drawing: the owner may hold its data still for
    // the reads alone.
    std::vector<Fetched> lines;
    const auto read = [&] {
        for (std::int64_t i = first; (i - first) * lineHeight_ < height() && i < lineCount_; ++i)
            lines.push_back(FetchLine(i));
    };
    if (OnReadLines)
        OnReadLines(read);
    else
        read();
    bool firstQuoted = quotedFirst_;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::int64_t i = first + static_cast<std::int64_t>(k);
        widest = std::max(widest, DrawLine(&painter, lines[k], i, static_cast<int>((i - first) * lineHeight_)));
        if (k == 0)
            firstQuoted = lines[k].quotedFirst;
        ++linesPainted_;
    }
    quotedFirst_ = firstQuoted;
    widestLine_ = widest;
    const std::int64_t page = (width() - 2) / charWidth_;
    if (lineWidth_ != std::max(widest, page))
        SetLineWidth(std::max(widest, page));
}

std::string BigViewer::ShownText(std::int64_t viewLine)
{
    std::string cells;
    record_ = &cells;
    bool quoted = false;
    platform::WithCleanUp([&] { PaintLine(nullptr, viewLine, 0, quoted); }, [this] { record_ = nullptr; });
    while (!cells.empty() && cells.back() == ' ')
        cells.pop_back();
    return cells;
}

void BigViewer::DrawCells(QPainter* painter, std::int64_t column, int y, const std::string& text, const QColor& fore,
                          const QColor& back)
{
    if (text.empty())
        return;
    if (!painter) {
        // Recording what the cells show, from the left edge of the window.
        const std::int64_t from = column - LeftIndex();
        for (std::size_t c = 0; c < text.size(); ++c) {
            const std::int64_t at = from + static_cast<std::int64_t>(c);
            if (at < 0 || at >= columnsInView_)
                continue;
            if (record_->size() <= static_cast<std::size_t>(at))
                record_->resize(static_cast<std::size_t>(at) + 1, ' ');
            (*record_)[static_cast<std::size_t>(at)] = text[c];
        }
        return;
    }
    const std::int64_t x = (column - LeftIndex()) * charWidth_;
    if (x > width() || x + static_cast<std::int64_t>(text.size()) * charWidth_ < 0)
        return;
    const QString shown = platform::FromAnsi(text);
    painter->fillRect(QRect(static_cast<int>(x), y, static_cast<int>(text.size()) * charWidth_, lineHeight_), back);
    painter->setPen(fore);
    // Each byte at its own cell, so that a font that is not quite fixed-pitch cannot push columns apart.
    cellText_.Draw(*painter, static_cast<int>(x), y + ascent_, charWidth_, shown, 0, width());
}

void BigViewer::PaintSimpleLine(QPainter* painter, const engine::LineText& fetched, int y, std::int64_t line)
{
    const std::string text = DisplayedText(fetched);
    const TextBlock block = NormalizeBlock(block_);
    const QColor highlight = palette().color(QPalette::HighlightedText);
    const std::int64_t left = LeftIndex();
    // Columns of this line inside the block, in line columns.
    std::int64_t from = 0;
    std::int64_t to = 0;
    if (line > block.startLine && line < block.endLine) {
        from = 0;
        to = INT64_MAX;
    } else if (line == block.startLine && line == block.endLine) {
        from = block.startCol;
        to = block.endCol;
    } else if (line == block.startLine) {
        from = block.startCol;
        to = INT64_MAX;
    } else if (line == block.endLine) {
        from = 0;
        to = block.endCol;
    }
    const auto size = static_cast<std::int64_t>(text.size());
    const std::int64_t a = std::clamp<std::int64_t>(from - left, 0, size);
    const std::int64_t b = std::clamp<std::int64_t>(to == INT64_MAX ? size : to - left, a, size);
    DrawCells(painter, left, y, Slice(text, 0, a), Ink(), Ground());
    DrawCells(painter, left + a, y, Slice(text, a, b - a), highlight, Navy);
    DrawCells(painter, left + b, y, Slice(text, b, size - b), Ink(), Ground());
    if (to == INT64_MAX && (line >= block.startLine && line < block.endLine) && size - left < columnsInView_) {
        // A line end inside the block shows as one highlighted cell.
        DrawCells(painter, left + size, y, " ", highlight, Navy);
    }
}

void BigViewer::PaintItemLine(QPainter* painter, const engine::LineText& line, int y, std::int64_t viewLine)
{
    const std::string text = DisplayedText(line);
    const auto& map = line.itemMap;
    const std::int64_t left = LeftIndex();
    if (map.size() <= 1) {
        DrawCells(painter, left, y, text, Ink(), Ground());
        return;
    }
    const QColor highlight = palette().color(QPalette::HighlightedText);
    const auto firstItem = static_cast<int>(map[0]);
    std::int64_t drawnTo = 0;
    DrawCells(painter, left, y, Slice(text, 0, map[1]), Ink(), Ground());
    for (std::size_t k = 1; k < map.size(); k += 2) {
        const int item = firstItem + static_cast<int>(k / 2);
        const std::int64_t start = std::max<std::int64_t>(map[k], 0);
        const std::int64_t end = k + 2 < map.size() ? map[k + 2] : static_cast<std::int64_t>(text.size());
        const std::string piece = Slice(text, start, end - start);
        QColor fore = Ink();
        QColor back = Ground();
        bool anchor = false;
        for (const Address& selection : selections_) {
            if (selection.arrayId == line.arrayId && selection.item == item) {
                fore = highlight;
                back = ToQColor(selection.color);
                anchor = selection.arrayLine == line.arrayLineNo;
            }
        }
        DrawCells(painter, left + start, y, piece, fore, back);
        if (anchor && !piece.empty() && painter) {
            painter->setPen(QPen(Qt::yellow, 1));
            painter->setBrush(Qt::NoBrush);
            const int x = static_cast<int>((start)*charWidth_);
            painter->drawRect(x, y, static_cast<int>(piece.size()) * charWidth_ - 1, lineHeight_ - 1);
        }
        drawnTo = end;
        if (!fullPaint_ || drawnTo * charWidth_ > width())
            break;
    }
    (void)viewLine;
}

void BigViewer::PaintTabbedLine(QPainter* painter, const engine::LineText& line, int y, std::int64_t /*viewLine*/,
                                bool quoted)
{
    const std::string text = DisplayedText(line);
    const auto& map = line.itemMap;
    const QColor highlight = palette().color(QPalette::HighlightedText);
    if (map.size() <= 1) {
        DrawCells(painter, LeftIndex(), y, Slice(text, 0, columnsInView_), Ink(), Ground());
        return;
    }
    const auto firstItem = static_cast<int>(map[0]);
    for (std::size_t k = 1; k < map.size(); k += 2) {
        const int item = firstItem + static_cast<int>(k / 2);
        const std::int64_t start = std::max<std::int64_t>(0, map[k] + (k + 1 < map.size() ? map[k + 1] : 0));
        const std::int64_t end = k + 2 < map.size() ? map[k + 2] : static_cast<std::int64_t>(text.size());
        const int width = quoted && item == 0 ? QuotedFirstWidth : tabWidth_;
        std::string piece = Slice(text, start, end - start);
        if (quoted && item == 0) {
            // The time stamp is right-aligned in its 27 columns and never cut.
            if (static_cast<int>(piece.size()) < width)
                piece.insert(0, static_cast<std::size_t>(width) - piece.size(), ' ');
        } else {
            piece = FormatTabbedPiece(piece, width);
        }
        QColor fore = Ink();
        QColor back = Ground();
        bool anchor = false;
        for (const Address& selection : selections_) {
            if (selection.arrayId == line.arrayId && selection.item == item) {
                fore = highlight;
                back = ToQColor(selection.color);
                anchor = selection.arrayLine == line.arrayLineNo;
            }
        }
        const std::int64_t column = ItemColumn(item, quoted);
        DrawCells(painter, column, y, piece, fore, back);
        if (anchor && painter) {
            painter->setPen(QPen(Qt::yellow, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(static_cast<int>((column - LeftIndex()) * charWidth_), y,
                              static_cast<int>(piece.size()) * charWidth_ - 1, lineHeight_ - 1);
        }
        if (!fullPaint_ || (column + width - LeftIndex()) * charWidth_ > this->width())
            break;
    }
}

void BigViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateVisibleCounts();
    if (destroying_ || lineCount_ == 0)
        return;
    UpdateVertScroll();
    UpdateHorzScroll();
}

void BigViewer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureFont();
        if (lineCount_ != 0) {
            UpdateVisibleCounts();
            update();
        }
    }
}

void BigViewer::ScrollChanged()
{
    update();
    if (OnInvalidate)
        OnInvalidate();
}

void BigViewer::Reset()
{
    ClearSelections();
    tag_ = 0;
    widestLine_ = 0;
    block_ = {};
    horz_->setRange(0, 0);
    horz_->setValue(0);
}

void BigViewer::ScrollBy(int delta)
{
    const int step = std::abs(delta) >= 65535 ? vert_->pageStep() : std::abs(delta);
    const int before = vert_->value();
    vert_->setValue(delta > 0 ? before - step : before + step);
}

// ---- Selections

void BigViewer::DoSelection()
{
    if (!destroying_ && OnSelection)
        Notify([this] { OnSelection(); });
}

TColor BigViewer::NextColor() const
{
    if (selections_.empty())
        return ClBlue;
    return selections_.back().color == ClBlue ? ClRed : ClBlue;
}

void BigViewer::ClearSelections()
{
    if (style_ == ViewerStyle::Simple) {
        InvalidateBlock(block_);
        block_ = {};
    }
    // Every style tells of each selection that goes, so that nothing that follows the selections outlives them.
    const bool any = !selections_.empty();
    while (!selections_.empty()) {
        const Address gone = selections_.front();
        selections_.erase(selections_.begin());
        if (OnRemoveSelection)
            Notify([&] { OnRemoveSelection(gone); });
    }
    if (any) {
        update();
        if (OnInvalidate && !destroying_)
            Notify([this] { OnInvalidate(); });
    }
    DoSelection();
}

bool BigViewer::EnforceMaxSelections()
{
    bool removed = false;
    while (maxSelections_ != 0 && static_cast<int>(selections_.size()) > maxSelections_) {
        const Address gone = selections_.front();
        selections_.erase(selections_.begin());
        if (OnRemoveSelection)
            Notify([&] { OnRemoveSelection(gone); });
        update();
        removed = true;
    }
    return removed;
}

void BigViewer::PutSelection(Address address, bool sameCheck)
{
    update();
    for (std::size_t i = 0; i < selections_.size(); ++i) {
        Address& existing = selections_[i];
        if (!existing.SameColumn(address))
            continue;
        if (sameCheck && existing.arrayLine == address.arrayLine && i + 1 == selections_.size())
            return;
        const Address old = existing;
        if (OnChangingSelection)
            Notify([&] { OnChangingSelection(old, address); });
        // The handler may have changed the list.
        for (Address& again : selections_)
            if (again.SameColumn(address))
                again = address;
        DoSelection();
        return;
    }
    address.color = NextColor();
    if (OnAddSelection)
        Notify([&] { OnAddSelection(address); });
    selections_.push_back(address);
    EnforceMaxSelections();
    DoSelection();
}

void BigViewer::SelectAddress(Address address)
{
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    bool exists = false;
    for (const Address& selection : selections_)
        if (selection.SameColumn(address)) {
            address.color = selection.color;
            exists = true;
        }
    if (!exists) {
        if (!ctrl)
            ClearSelections();
        address.color = NextColor();
    }
    if (address.item > 0)
        PutSelection(address, true);
}

void BigViewer::SelectFirstItem()
{
    if (lineCount_ == 0)
        return;
    Address address = PositionToAddress(tabbed_ ? ItemColumn(1, quotedFirst_) : 1, 0);
    if (address.arrayId >= 0) {
        address.item = 1;
        if (ValidateAddress(address, false))
            SelectAddress(address);
    }
}

Address BigViewer::GetCurrentSelection() const
{
    if (selections_.empty())
        return {.arrayId = 0, .item = 0, .arrayLine = -1, .color = 0};
    return selections_.back();
}

void BigViewer::GotoSelection(const Address& address, bool keepVisible, bool makeCurrent)
{
    for (std::size_t i = 0; i < selections_.size(); ++i) {
        if (!selections_[i].SameColumn(address))
            continue;
        update();
        selections_[i] = address;
        if (keepVisible)
            ScrollToLine(ViewLineOf(address));
        if (makeCurrent && i + 1 != selections_.size()) {
            selections_.erase(selections_.begin() + static_cast<std::ptrdiff_t>(i));
            selections_.push_back(address);
        }
        return;
    }
}

void BigViewer::SetBlock(std::int64_t startCol, std::int64_t startLine, std::int64_t endCol, std::int64_t endLine)
{
    ClearSelections();
    block_ = NormalizeBlock({startCol, startLine, endCol, endLine});
    update();
}

void BigViewer::ScrollToCurrentSelection()
{
    // Without a selection there is nothing to bring into view.
    if (selections_.empty())
        return;
    ScrollToSelection(selections_.back());
}

std::int64_t BigViewer::ViewLineOf(const Address& address)
{
    return tag_ != 0 ? address.arrayLine : AddressToPosition(address).line;
}

void BigViewer::ScrollToSelection(const Address& address)
{
    const Position p = AddressToPosition(address);
    const std::int64_t line = tag_ == 0 ? p.line : address.arrayLine;
    if (line < Topindex())
        SetTopindex(line);
    if (line > BottomIndex() - 1)
        SetTopindex(line - linesInView_ + 2);
    if (!tabbed_) {
        if (LeftIndex() > p.column)
            SetLeftIndex(p.column);
        else if (p.column + p.width + 1 - columnsInView_ > LeftIndex())
            SetLeftIndex(p.column + p.width + 1 - columnsInView_);
    } else {
        const std::int64_t c = ItemColumn(address.item, quotedFirst_);
        const int width = quotedFirst_ && address.item == 0 ? QuotedFirstWidth : tabWidth_;
        if (LeftIndex() > c)
            SetLeftIndex(c);
        else if (LeftIndex() + columnsInView_ < c + width)
            SetLeftIndex(c + width + 1 - columnsInView_);
    }
}

void BigViewer::ScrollToLine(std::int64_t line)
{
    if (line < Topindex())
        vert_->setValue(static_cast<int>(line));
    else if (line >= BottomIndex())
        vert_->setValue(static_cast<int>(std::max<std::int64_t>(0, line - linesInView_ + 2)));
}

int BigViewer::ItemAtPosition(std::int64_t line, std::int64_t column, int& arrayId, std::int64_t& arrayLine)
{
    const engine::LineText fetched = FetchColumns(line, LeftIndex(), columnsInView_);
    arrayId = fetched.arrayId;
    arrayLine = fetched.arrayLineNo;
    const auto& map = fetched.itemMap;
    const std::int64_t x = column - LeftIndex();
    std::size_t k = 1;
    while (k < map.size() && map[k] <= x)
        k += 2;
    int item = (static_cast<int>(k) - 3) / 2;
    if (!map.empty())
        item += static_cast<int>(map[0]);
    return item;
}

Address BigViewer::PositionToAddress(std::int64_t column, std::int64_t line)
{
    Address address;
    address.item = ItemAtPosition(line, column, address.arrayId, address.arrayLine);
    if (tabbed_ && line < lineCount_) {
        const engine::LineText head = Fetch({.index = tag_, .lineNo = line, .startPos = 0, .size = 1});
        address.item = TabbedItemAt(column, !head.text.empty() && head.text[0] == '"');
        // A column right of the line's last value means that value, as a click right of the line does untabbed.
        if (address.item > 0 && address.arrayLine >= 0 && address.arrayId >= 0)
            ValidateAddress(address, true);
    }
    return address;
}

bool BigViewer::ValidateAddress(Address& address, bool clamp)
{
    const auto exists = [&](int item) {
        return Fetch({.autoIndex = true,
                      .index = 0,
                      .lineNo = address.arrayLine,
                      .arrayId = address.arrayId,
                      .startPos = -item,
                      .size = columnsInView_});
    };
    engine::LineText fetched = exists(address.item);
    if (fetched.itemMap.size() > 1)
        return true;
    if (!clamp || fetched.itemMap.empty())
        return false;
    // Past the end the engine counts its fields, the empty one after the line end among them.
    address.item = static_cast<int>(fetched.itemMap[0]) - 1;
    if (address.item > 0 && exists(address.item).itemMap.size() <= 1)
        --address.item;
    return address.item > 0;
}

BigViewer::Position BigViewer::AddressToPosition(const Address& address)
{
    const engine::LineText fetched = Fetch({.autoIndex = true,
                                            .index = 0,
                                            .lineNo = address.arrayLine,
                                            .arrayId = address.arrayId,
                                            .startPos = -address.item,
                                            .size = columnsInView_});
    if (OnGetText && fetched.arrayId != address.arrayId)
        throw platform::Exception("Array ID mutated in AddressToPosition");
    Position p;
    p.column = fetched.leftSize;
    p.line = tag_ != 0 ? fetched.arrayLineNo : fetched.globalLineNo;
    const auto& map = fetched.itemMap;
    if (map.size() < 3)
        p.width = 0;
    else if (map.size() >= 5)
        p.width = map[3] - map[1];
    else
        p.width = static_cast<std::int64_t>(fetched.text.size()) - map[1];
    return p;
}

// ---- Keyboard

bool BigViewer::focusNextPrevChild(bool /*next*/)
{
    return false;
}

void BigViewer::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool simple = style_ == ViewerStyle::Simple;
    Address current = GetCurrentSelection();
    const bool hasCurrent = current.arrayLine >= 0;
    platform::Guarded([&] {
        switch (event->key()) {
        case Qt::Key_PageUp:
            if (!ctrl)
                vert_->setValue(vert_->value() - vert_->pageStep());
            break;
        case Qt::Key_PageDown:
            if (!ctrl)
                vert_->setValue(vert_->value() + vert_->pageStep());
            break;
        case Qt::Key_Left:
            if (simple || !hasCurrent)
                horz_->setValue(horz_->value() - 1);
            else if (current.item > 1) {
                --current.item;
                SelectAddress(current);
                ScrollToCurrentSelection();
            }
            break;
        case Qt::Key_Right:
            if (simple || !hasCurrent)
                horz_->setValue(horz_->value() + 1);
            else {
                ++current.item;
                if (ValidateAddress(current, false)) {
                    SelectAddress(current);
                    ScrollToCurrentSelection();
                }
            }
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const bool up = event->key() == Qt::Key_Up;
            if (simple || !hasCurrent) {
                vert_->setValue(vert_->value() + (up ? -1 : 1));
                break;
            }
            const Position p = AddressToPosition(current);
            const std::int64_t line = tag_ != 0 ? current.arrayLine : p.line;
            if (up ? line <= 0 : line >= lineCount_ - 1)
                break;
            Address next = PositionToAddress(LeftIndex(), line + (up ? -1 : 1));
            next.item = current.item;
            if (ValidateAddress(next, true)) {
                SelectAddress(next);
                if (!up)
                    ScrollChanged();
                ScrollToCurrentSelection();
            }
            break;
        }
        case Qt::Key_Home:
            if (ctrl) {
                if (selections_.size() == 1)
                    ClearSelections();
                if (lineCount_ > 0) {
                    Address first = PositionToAddress(0, 0);
                    first.item = current.item;
                    if (first.arrayId >= 0 && !simple && enableSelection_ && ValidateAddress(first, true))
                        SelectAddress(first);
                }
                vert_->setValue(0);
                ScrollChanged();
            } else if (simple || !hasCurrent) {
                horz_->setValue(0);
            } else {
                // Item 0 is never selected: the click-free way back to the first column drops the selection.
                current.item = 0;
                if (ValidateAddress(current, false))
                    SelectAddress(current);
                horz_->setValue(0);
            }
            break;
        case Qt::Key_End:
            if (ctrl) {
                if (selections_.size() == 1)
                    ClearSelections();
                // Only lines that exist: a short file ends at its own last line. A line of no array (the hex
                // dump's, a bad line) has no field to select, and the engine cannot look one up.
                if (lineCount_ > 0 && !simple && enableSelection_) {
                    Address last = PositionToAddress(0, lineCount_ - 1);
                    last.item = current.item;
                    if (last.arrayId >= 0 && ValidateAddress(last, true))
                        SelectAddress(last);
                }
                vert_->setValue(vert_->maximum());
                ScrollChanged();
            } else if (simple || !hasCurrent) {
                horz_->setValue(horz_->maximum());
            }
            break;
        default: QWidget::keyPressEvent(event); return;
        }
        event->accept();
    });
}

// ---- Mouse

void BigViewer::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || !enableSelection_ || lineCount_ == 0)
        return;
    dragTimer_.start();
    mouseDown_ = true;
    const QPoint p = event->position().toPoint();
    std::int64_t column = LeftIndex() + p.x() / charWidth_;
    std::int64_t line = Topindex() + p.y() / lineHeight_;
    platform::Guarded([&] {
        if (style_ == ViewerStyle::Simple) {
            ClearSelections();
            line = std::min(line, lineCount_ - 1);
            block_ = {column, line, column, line};
            update();
            return;
        }
        if (line >= lineCount_)
            return;
        Address address = PositionToAddress(column, line);
        if (ValidateAddress(address, false))
            SelectAddress(address);
        repaint();
        if (OnTimeHint) {
            const std::optional<QString> time = OnTimeHint(line);
            if (time && mouseDown_) {
                HideHint();
                hint_ = new QLabel(*time, nullptr, Qt::ToolTip);
                hint_->setTextFormat(Qt::PlainText);
                hint_->setMaximumWidth(200);
                // In the desktop's hint colours, as the program's other hints.
                hint_->setPalette(controls::TTVLHintWindow::HintPalette(QApplication::palette()));
                hint_->setBackgroundRole(QPalette::ToolTipBase);
                hint_->setForegroundRole(QPalette::ToolTipText);
                hint_->setAutoFillBackground(true);
                hint_->setFrameShape(QFrame::Box);
                hint_->setMargin(1);
                hint_->adjustSize();
                hint_->move(event->globalPosition().toPoint() + QPoint(10, 0));
                hint_->show();
            }
        }
    });
}

void BigViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouseDown_ || style_ != ViewerStyle::Simple)
        return;
    QPoint p = event->position().toPoint();
    int vstep = 0;
    if (p.y() < 0) {
        vstep = p.y() < -lineHeight_ ? -vert_->pageStep() : -1;
        p.setY(0);
    } else if (p.y() >= height()) {
        vstep = p.y() >= height() + lineHeight_ ? vert_->pageStep() : 1;
        p.setY(height() - 1);
    }
    int hstep = 0;
    if (p.x() < 0) {
        hstep = p.x() < -charWidth_ ? -horz_->pageStep() : -1;
        p.setX(0);
    } else if (p.x() >= width()) {
        hstep = p.x() >= width() + charWidth_ ? horz_->pageStep() : 1;
        p.setX(width() - 1);
    }
    if (vstep)
        vert_->setValue(vert_->value() + vstep);
    if (hstep)
        horz_->setValue(horz_->value() + hstep);
    const std::int64_t column = LeftIndex() + p.x() / charWidth_;
    const std::int64_t line = std::min(Topindex() + p.y() / lineHeight_, std::max<std::int64_t>(0, lineCount_ - 1));
    block_.endCol = column;
    block_.endLine = line;
    update();
}

void BigViewer::DragStep()
{
    if (!mouseDown_ || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        dragTimer_.stop();
        return;
    }
    QMouseEvent move(QEvent::MouseMove, mapFromGlobal(QCursor::pos()), QCursor::pos(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    mouseMoveEvent(&move);
}

void BigViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    HideHint();
    dragTimer_.stop();
    mouseDown_ = false;
}

void BigViewer::HideHint()
{
    delete hint_;
    hint_ = nullptr;
}

void BigViewer::wheelEvent(QWheelEvent* event)
{
    Wheel(event->angleDelta().y());
    event->accept();
}

void BigViewer::Wheel(int delta)
{
    // A touchpad turns the wheel in small steps: they add up to notches.
    const int steps = wheelSteps_.Add(delta);
    if (steps != 0)
        ScrollBy(steps * QApplication::wheelScrollLines());
}

void BigViewer::InvalidateBlock(const TextBlock& /*block*/)
{
    update();
}

} // namespace viewer
