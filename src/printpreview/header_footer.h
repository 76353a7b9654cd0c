// The header and footer that the preview draws on every page, and the tokens that their captions may hold.
#pragma once

#include "platform/date_time.h"
#include "printpreview/doc_types.h"

#include <QFont>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace printpreview {

/// What the tokens of a page stand for: its own number, the document's final page count, and the moment it is drawn.
struct PageTokens {
    int page = 1;
    int pageCount = 1;
    platform::DateTime now = 0;
};

/// Replaces "{DATE}" (dd-mmm-yyyy), "{TIME}" (hh:nn, 24-hour), "{PAGE}" and "{NUMPAGES}", in that order, wherever
/// they stand. Tokens are case-sensitive; anything else in braces stays.
QString ExpandHeaderTokens(const PageTokens& tokens, const QString& text);

/// The font that a page drew with last, so that a run of texts in one font sets it up once.
struct FontInUse {
    DocFont font;
    int pixelsPerInch = 0;
    QFont qtFont;
    int ascent = 0;
    int height = 0;
};

/// How a drawing call lands on a device: its resolution, an offset in its pixels, and the tokens of the page.
struct DrawContext {
    QPainter& painter;
    int pixelsPerInchX = 0;
    int pixelsPerInchY = 0;
    QPoint origin;
    PageTokens tokens;
    std::optional<FontInUse> fontInUse = {};

    /// Sets the painter's font, and tells its measures.
    const FontInUse& UseFont(const DocFont& font);
};

/// The paper and margins that headers and footers are placed by.
struct PaperFrame {
    const DocValue& width;
    const DocValue& height;
    const DocMargins& margins;
};

enum class Alignment { Left, Right, Center };

/// Setters store a value that differs and then tell OnChange; SetFont and SetPen always tell it.
class DocHeaderFooter {
public:
    enum class Kind { Header, Footer };

    /// A header reads "Page {PAGE} of {NUMPAGES}" and stands below the top margin; a footer reads
    /// "Page {PAGE} of {NUMPAGES} - {DATE}  {TIME}" and stands above the bottom margin.
    explicit DocHeaderFooter(Kind kind);
    /// A copy has the settings, not the listener.
    DocHeaderFooter(const DocHeaderFooter& other);
    DocHeaderFooter& operator=(const DocHeaderFooter& other);

    Kind GetKind() const { return kind_; }

    Alignment GetAlignment() const { return alignment_; }
    void SetAlignment(Alignment alignment);
    QString Caption() const { return caption_; }
    /// A caption whose tokens are expanded on each page.
    void SetCaption(const QString& caption);
    /// A caption drawn as it stands, such as a file name, which may well hold braces.
    void SetLiteralCaption(const QString& caption);
    bool IsLiteral() const { return literal_; }
    const DocFont& Font() const { return font_; }
    void SetFont(const DocFont& font);
    const DocPen& Pen() const { return pen_; }
    void SetPen(const DocPen& pen);
    bool ShowLine() const { return showLine_; }
    void SetShowLine(bool showLine);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    /// The caption as it reads on a page.
    QString TextFor(const PageTokens& tokens) const;
    void Draw(DrawContext& context, const PaperFrame& paper) const;

    std::function<void()> OnChange;

private:
    void Changed();

    Kind kind_;
    Alignment alignment_ = Alignment::Left;
    QString caption_;
    bool literal_ = false;
    DocFont font_;
    DocPen pen_;
    bool showLine_ = true;
    bool visible_ = true;
};

} // namespace printpreview
