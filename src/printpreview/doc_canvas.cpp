#include "printpreview/doc_canvas.h"

#include "platform/clock.h"

#include <QFontMetrics>

namespace printpreview {

namespace {

/// Guards the lock counts of all canvases, so that TryLock can look at a count and take the lock as one step.
std::mutex& PreviewLock()
{
    static std::mutex lock;
    return lock;
}

/// Measures on an image of the screen's resolution: a worker thread may not ask the screen.
QFontMetrics MetricsFor(const DocFont& font)
{
    const int pixelsPerInch = ScreenPixelsPerInch();
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMetre = RoundChecked(pixelsPerInch / 0.0254);
    device.setDotsPerMeterX(dotsPerMetre);
    device.setDotsPerMeterY(dotsPerMetre);
    return {ToQFont(font, pixelsPerInch), &device};
}

} // namespace

DocTextSize TextSizeFromPixels(int pixels, int pixelsPerInch)
{
    return {RoundChecked(pixels * 2540.0 / pixelsPerInch), pixels * 25.4 / pixelsPerInch, pixels * 2.54 / pixelsPerInch,
            static_cast<double>(pixels) / pixelsPerInch};
}

DocCanvas::DocCanvas(Document& document) : document_(&document) {}

void DocCanvas::TextOut(const QString& text, Units units, double x, double y, TextTokens tokens)
{
    auto object = std::make_unique<DocTextObject>();
    object->x.SetValue(UnitsToValue(units, x));
    object->y.SetValue(UnitsToValue(units, y));
    object->text = text;
    object->brush = brush;
    object->font = font;
    object->tokens = tokens;
    Add(std::move(object));
}

void DocCanvas::Draw(const QImage& image, Units units, double x1, double y1, double x2, double y2)
{
    auto object = std::make_unique<DocGraphicObject>();
    Place(*object, units, x1, y1, x2, y2);
    object->picture = image.copy();
    Add(std::move(object));
}

void DocCanvas::Draw(const QPicture& picture, Units units, double x1, double y1, double x2, double y2)
{
    auto object = std::make_unique<DocGraphicObject>();
    Place(*object, units, x1, y1, x2, y2);
    QPicture copy;
    copy.setData(picture.data(), picture.size());
    object->picture = std::move(copy);
    Add(std::move(object));
}

void DocCanvas::Place(DocGraphicObject& object, Units units, double x1, double y1, double x2, double y2) const
{
    object.x.SetValue(UnitsToValue(units, x1));
    object.y.SetValue(UnitsToValue(units, y1));
    object.x2.SetValue(UnitsToValue(units, x2));
    object.y2.SetValue(UnitsToValue(units, y2));
}

void DocCanvas::Add(std::unique_ptr<DocObject> object)
{
    lastObject_ = object.get();
    document_->CurrentPage().AddObject(std::move(object));
    if (OnChange)
        OnChange();
}

QString DocCanvas::Measured(const QString& text, TextTokens tokens) const
{
    if (tokens == TextTokens::Literal)
        return text;
    return ExpandHeaderTokens({document_->CurrentPageNumber(), document_->PageCount(), platform::Now()}, text);
}

DocTextSize DocCanvas::TextHeight(const QString& /*text*/, TextTokens /*tokens*/) const
{
    // A line of text is as high as its font, whatever it says.
    return TextSizeFromPixels(MetricsFor(font).height(), ScreenPixelsPerInch());
}

DocTextSize DocCanvas::TextWidth(const QString& text, TextTokens tokens) const
{
    return TextSizeFromPixels(MetricsFor(font).horizontalAdvance(Measured(text, tokens)), ScreenPixelsPerInch());
}

void DocCanvas::Lock()
{
    {
        const std::lock_guard guard(PreviewLock());
        ++lockCount_;
    }
    section_.lock();
}

void DocCanvas::Unlock()
{
    section_.unlock();
    const std::lock_guard guard(PreviewLock());
    --lockCount_;
}

bool DocCanvas::TryLock()
{
    const std::lock_guard guard(PreviewLock());
    // With a count of 0 nobody holds or waits for the section, so trying it succeeds; trying, rather than waiting,
    // also keeps the order of the two locks free of cycles.
    if (lockCount_ != 0 || !section_.try_lock())
        return false;
    ++lockCount_;
    return true;
}

int DocCanvas::LockCount() const
{
    const std::lock_guard guard(PreviewLock());
    return lockCount_;
}

} // namespace printpreview
