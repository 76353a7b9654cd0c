#include "printpreview/header_footer.h"

#include "platform/qt_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace printpreview {

QString ExpandHeaderTokens(const PageTokens& tokens, const QString& text)
{
    if (!text.contains(u'{'))
        return text;
    QString result = text;
    result.replace("{DATE}", platform::FromUtf8(platform::FormatDateTime("dd-mmm-yyyy", tokens.now)));
    result.replace("{TIME}", platform::FromUtf8(platform::FormatDateTime("hh:nn", tokens.now)));
    result.replace("{PAGE}", QString::number(tokens.page));
    result.replace("{NUMPAGES}", QString::number(tokens.pageCount));
    return result;
}

const FontInUse& DrawContext::UseFont(const DocFont& font)
{
    if (!fontInUse || fontInUse->font != font || fontInUse->pixelsPerInch != pixelsPerInchY) {
        const QFont qtFont = ToQFont(font, pixelsPerInchY);
        const QFontMetrics metrics(qtFont, painter.device());
        fontInUse = FontInUse{font, pixelsPerInchY, qtFont, metrics.ascent(), metrics.height()};
    }
    painter.setFont(fontInUse->qtFont);
    return *fontInUse;
}

DocHeaderFooter::DocHeaderFooter(Kind kind)
    : kind_(kind),
      caption_(kind == Kind::Header ? "Page {PAGE} of {NUMPAGES}" : "Page {PAGE} of {NUMPAGES} - {DATE}  {TIME}")
{}

DocHeaderFooter::DocHeaderFooter(const DocHeaderFooter& other)
    : kind_(other.kind_),
      alignment_(other.alignment_),
      caption_(other.caption_),
      literal_(other.literal_),
      font_(other.font_),
      pen_(other.pen_),
      showLine_(other.showLine_),
      visible_(other.visible_)
{}

DocHeaderFooter& DocHeaderFooter::operator=(const DocHeaderFooter& other)
{
    if (this != &other) {
        kind_ = other.kind_;
        alignment_ = other.alignment_;
        caption_ = other.caption_;
        literal_ = other.literal_;
        font_ = other.font_;
        pen_ = other.pen_;
        showLine_ = other.showLine_;
        visible_ = other.visible_;
    }
    return *this;
}

void DocHeaderFooter::SetAlignment(Alignment alignment)
{
    if (alignment_ == alignment)
        return;
    alignment_ = alignment;
    Changed();
}

void DocHeaderFooter::SetCaption(const QString& caption)
{
    if (caption_ == caption && !literal_)
        return;
    caption_ = caption;
    literal_ = false;
    Changed();
}

void DocHeaderFooter::SetLiteralCaption(const QString& caption)
{
    if (caption_ == caption && literal_)
        return;
    caption_ = caption;
    literal_ = true;
    Changed();
}

void DocHeaderFooter::SetFont(const DocFont& font)
{
    font_ = font;
    Changed();
}

void DocHeaderFooter::SetPen(const DocPen& pen)
{
    pen_ = pen;
    Changed();
}

void DocHeaderFooter::SetShowLine(bool showLine)
{
    if (showLine_ == showLine)
        return;
    showLine_ = showLine;
    Changed();
}

void DocHeaderFooter::SetVisible(bool visible)
{
    if (visible_ == visible)
        return;
    visible_ = visible;
    Changed();
}

QString DocHeaderFooter::TextFor(const PageTokens& tokens) const
{
    return literal_ ? caption_ : ExpandHeaderTokens(tokens, caption_);
}

void DocHeaderFooter::Draw(DrawContext& context, const PaperFrame& paper) const
{
    QPainter& painter = context.painter;
    const FontInUse& font = context.UseFont(font_);
    painter.setBackgroundMode(Qt::TransparentMode);

    const int ppiX = context.pixelsPerInchX;
    const int ppiY = context.pixelsPerInchY;
    const int left = context.origin.x() + RoundChecked(paper.margins.left.AsInch() * ppiX);
    const int right = RoundChecked(ppiX * (paper.width.AsInch() - paper.margins.right.AsInch()) + context.origin.x());

    // A caption wider than the room between the margins (a long path) loses its middle rather than running
    // past them.
    QString text = TextFor(context.tokens);
    const QFontMetrics metrics = painter.fontMetrics();
    if (metrics.horizontalAdvance(text) > right - left)
        text = metrics.elidedText(text, Qt::ElideMiddle, std::max(0, right - left));
    const int h = font.height;
    const int w = metrics.horizontalAdvance(text);

    int top = 0;
    int lineY = 0;
    if (kind_ == Kind::Header) {
        top = context.origin.y() + RoundChecked(paper.margins.top.AsInch() * ppiY);
        lineY = top + h;
    } else {
        top = RoundChecked((paper.height.AsInch() - paper.margins.bottom.AsInch()) * ppiY + context.origin.y()) - h;
        lineY = top;
    }

    int textLeft = left;
    switch (alignment_) {
    case Alignment::Left: break;
    case Alignment::Right: textLeft = right - w; break;
    case Alignment::Center: textLeft = left + ((right - left) - w) / 2; break;
    }

    painter.setPen(FontColor(font_));
    painter.drawText(QPoint(textLeft, top + font.ascent), text);
    if (showLine_) {
        painter.setPen(ToQPen(pen_));
        painter.drawLine(left, lineY, right, lineY);
    }
}

void DocHeaderFooter::Changed()
{
    if (OnChange)
        OnChange();
}

} // namespace printpreview
