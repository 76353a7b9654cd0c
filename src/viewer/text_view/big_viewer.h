// The control in the middle of the viewer's window. It keeps no text: for every line that it paints it asks its
// provider for just the visible part, and learns from the provider where the items (fields) of the line begin. On
// that it offers plain text with a character block (text mode), item-aware display with column selections (data
// mode), and a tab-expanded display that right-aligns every item in a fixed width.
#pragma once

#include "controls/wheel_steps.h"
#include "engine/data_file.h"
#include "viewer/text_view/cell_text.h"

#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace viewer {

enum class ViewerStyle { LinesOnly, Simple, Column };

/// Colours as the settings and the graph know them: 0x00BBGGRR.
using TColor = std::uint32_t;
inline constexpr TColor ClBlue = 0xFF0000;
inline constexpr TColor ClRed = 0x0000FF;
QColor ToQColor(TColor color);

/// A cell of one array: two addresses are the same column selection when ArrayID and Item are equal.
struct Address {
    int arrayId = 0;
    int item = 0;
    std::int64_t arrayLine = 0;
    TColor color = 0;
    bool operator==(const Address&) const = default;
    bool SameColumn(const Address& other) const { return arrayId == other.arrayId && item == other.item; }
};

/// Columns and view lines; the end column is exclusive.
struct TextBlock {
    std::int64_t startCol = 0;
    std::int64_t startLine = 0;
    std::int64_t endCol = 0;
    std::int64_t endLine = 0;
    bool operator==(const TextBlock&) const = default;
};
TextBlock NormalizeBlock(TextBlock block);

/// The provider of every line's text.
using TextProvider = std::function<engine::LineText(const engine::TextRequest&)>;

/// "one hundred and eighteen"; only the last three digits count.
std::string NumberToWords(std::int64_t n);

/// A line's text as the view shows it: without its line end, and with every CR or LF inside it, which stands in a
/// quoted field, shown as "A", so that each byte keeps its column.
std::string DisplayedText(const engine::LineText& line);

/// How Expand Tabs shows one value in `width` columns: right-aligned, or asterisks when it does not fit. A value of the
/// printable form "01+123.4" keeps only its number.
std::string FormatTabbedPiece(std::string piece, int width);

inline constexpr int QuotedFirstWidth = 27;

class BigViewer : public QWidget {
public:
    explicit BigViewer(QWidget* parent = nullptr);
    ~BigViewer() override;

    // ---- What the owner sets

    TextProvider OnGetText;
    /// Runs the reads of one paint, a screen of OnGetText calls, in one go: the owner holds its data still around
    /// them, so that a paint waits for a writer of the data once and not at every line.
    std::function<void(const std::function<void()>& reads)> OnReadLines;
    /// The time-stamp hint of a view line, shown while the left button is held; empty for none.
    std::function<std::optional<QString>(std::int64_t viewLine)> OnTimeHint;
    std::function<void()> OnSelection;
    std::function<void(const Address&)> OnAddSelection;
    std::function<void(const Address&)> OnRemoveSelection;
    std::function<void(const Address& oldSelection, const Address& selection)> OnChangingSelection;
    std::function<void()> OnInvalidate;
    /// Whether the view moved across (x) or down (y). Kept for an owner that sets it; the control raises it nowhere.
    std::function<void(bool xChange, bool yChange)> OnChange;

    QScrollBar* HorzScrollBar() const { return horz_; }
    QScrollBar* VertScrollBar() const { return vert_; }

    /// The arrays-list entry shown (0: all arrays).
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    ViewerStyle Style() const { return style_; }
    void SetStyle(ViewerStyle style) { style_ = style; }
    bool EnableSelection() const { return enableSelection_; }
    void SetEnableSelection(bool enable) { enableSelection_ = enable; }
    bool FullPaint() const { return fullPaint_; }
    void SetFullPaint(bool full) { fullPaint_ = full; }
    bool Tabbed() const { return tabbed_; }
    void SetTabbed(bool tabbed);
    int TabWidth() const { return tabWidth_; }
    /// Held to 9..27.
    void SetTabWidth(int width);
    int MaxSelections() const { return maxSelections_; }
    void SetMaxSelections(int count);

    std::int64_t LineCount() const { return lineCount_; }
    void SetLineCount(std::int64_t count);
    std::int64_t LineWidth() const { return lineWidth_; }
    void SetLineWidth(std::int64_t width);
    std::int64_t Topindex() const;
    void SetTopindex(std::int64_t line);
    std::int64_t BottomIndex() const;
    std::int64_t LeftIndex() const;
    void SetLeftIndex(std::int64_t column);
    std::int64_t LinesInview() const { return linesInView_; }
    std::int64_t ColumnsInView() const { return columnsInView_; }
    void SetColumnsInView(std::int64_t columns) { columnsInView_ = columns; }
    int LineHeight() const { return lineHeight_; }
    int CharWidth() const { return charWidth_; }
    /// What a view line shows in the window, from its left edge, as painting lays it out.
    std::string ShownText(std::int64_t viewLine);
    /// Whether line 0's first field began with a quote at the last paint.
    bool QuotedFirst() const { return quotedFirst_; }

    // ---- Operations

    void Reset();
    /// Positive towards the start; 65535 or more is a page.
    void ScrollBy(int delta);
    /// A turn of the wheel, in eighths of a degree: each whole notch that the turns add up to scrolls the system's
    /// wheel-scroll line count.
    void Wheel(int angleDelta);

    bool HasSelection() const { return !selections_.empty(); }
    const std::vector<Address>& Selections() const { return selections_; }
    void ClearSelections();
    void SelectAddress(Address address);
    void SelectFirstItem();
    /// The last selection, or zeros with ArrayLine -1.
    Address GetCurrentSelection() const;
    void GotoSelection(const Address& address, bool keepVisible, bool makeCurrent);
    TextBlock GetBlock() const { return NormalizeBlock(block_); }
    void SetBlock(std::int64_t startCol, std::int64_t startLine, std::int64_t endCol, std::int64_t endLine);
    void ScrollToCurrentSelection();

    /// The column geometry shared by paint, heading and clicks: where item `item` starts, in columns.
    std::int64_t ItemColumn(int item, bool quotedFirst) const;
    /// The item at a column in Expand Tabs.
    int TabbedItemAt(std::int64_t column, bool quotedFirst) const;

    /// The address under a cell (column, view line); Color is left 0.
    Address PositionToAddress(std::int64_t column, std::int64_t line);
    /// Does the address name an existing field? With `clamp` an item past the end becomes the last field.
    bool ValidateAddress(Address& address, bool clamp);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Fetched {
        engine::LineText line;
        bool quotedFirst = false;
    };
    engine::LineText Fetch(const engine::TextRequest& request);
    /// A view line from `startPos` for `size` characters, asked for in pieces when the provider gives less.
    engine::LineText FetchColumns(std::int64_t viewLine, std::int64_t startPos, std::int64_t size);
    bool LineQuotedFirst(std::int64_t viewLine, const engine::LineText& fetched);
    void PaintLines(QPainter& painter);
    /// What a paint shows of a view line.
    Fetched FetchLine(std::int64_t line);
    /// Paints one line, or with no painter records its cells; returns the line's width in columns.
    std::int64_t DrawLine(QPainter* painter, const Fetched& fetched, std::int64_t line, int y);
    std::int64_t PaintLine(QPainter* painter, std::int64_t line, int y, bool& quoted);
    void PaintSimpleLine(QPainter* painter, const engine::LineText& fetched, int y, std::int64_t line);
    void PaintItemLine(QPainter* painter, const engine::LineText& line, int y, std::int64_t viewLine);
    void PaintTabbedLine(QPainter* painter, const engine::LineText& line, int y, std::int64_t viewLine, bool quoted);
    /// The normal colours of the lines: those of the desktop's text fields, so that a dark theme shows them light
    /// on dark.
    QColor Ink() const { return palette().color(QPalette::Text); }
    QColor Ground() const { return palette().color(QPalette::Base); }
    void DrawCells(QPainter* painter, std::int64_t column, int y, const std::string& text, const QColor& fore,
                   const QColor& back);
    void MeasureFont();
    void UpdateVisibleCounts();
    void UpdateVertScroll();
    void UpdateHorzScroll();
    void ScrollChanged();
    void DoSelection();
    bool EnforceMaxSelections();
    void PutSelection(Address address, bool sameCheck);
    TColor NextColor() const;
    void InvalidateBlock(const TextBlock& block);
    void ScrollToSelection(const Address& address);
    void ScrollToLine(std::int64_t line);
    int ItemAtPosition(std::int64_t line, std::int64_t column, int& arrayId, std::int64_t& arrayLine);
    struct Position {
        std::int64_t column = 0;
        std::int64_t line = 0;
        std::int64_t width = 0;
    };
    Position AddressToPosition(const Address& address);
    std::int64_t ViewLineOf(const Address& address);
    void DragStep();
    void HideHint();
    template <typename Call>
    void Notify(const Call& call);

    QScrollBar* horz_;
    QScrollBar* vert_;
    QTimer dragTimer_;
    QLabel* hint_ = nullptr;
    int tag_ = 0;
    ViewerStyle style_ = ViewerStyle::LinesOnly;
    bool enableSelection_ = true;
    bool fullPaint_ = false;
    bool tabbed_ = false;
    int tabWidth_ = 9;
    int maxSelections_ = 0;
    std::int64_t lineCount_ = 0;
    std::int64_t lineWidth_ = 0;
    std::int64_t widestLine_ = 0;
    std::int64_t linesInView_ = 0;
    std::int64_t columnsInView_ = 0;
    std::int64_t linesPainted_ = 0;
    int lineHeight_ = 15;
    int charWidth_ = 15;
    int ascent_ = 12;
    bool quotedFirst_ = false;
    bool mouseDown_ = false;
    controls::TWheelSteps wheelSteps_;
    bool destroying_ = false;
    bool autoSelectPosted_ = false;
    std::string* record_ = nullptr;
    CellText cellText_;
    TextBlock block_;
    std::vector<Address> selections_;
};

} // namespace viewer
