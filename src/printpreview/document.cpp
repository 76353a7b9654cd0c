#include "printpreview/document.h"

#include "printpreview/painter_state.h"

#include <QPainter>

#include <algorithm>

namespace printpreview {

void DocPage::AddObject(std::unique_ptr<DocObject> object)
{
    objects_.push_back(std::move(object));
}

void DocPage::FreeObjects()
{
    objects_.clear();
    source_.reset();
}

void DocPage::SetSource(std::shared_ptr<const PageSource> source, int index)
{
    objects_.clear();
    source_ = std::move(source);
    sourceIndex_ = index;
}

void DocPage::ForEachObject(const std::function<void(const DocObject&)>& visit) const
{
    for (const auto& object : objects_)
        visit(*object);
    if (source_)
        source_->ForEachObject(sourceIndex_, visit);
}

Document::Document()
{
    pages_.push_back(std::make_unique<DocPage>(1));
}

DocPage& Document::Page(int number)
{
    if (number < 1 || number > PageCount())
        throw platform::Exception("There is no page " + std::to_string(number) + " in a document of " +
                                  std::to_string(PageCount()) + " pages.");
    return *pages_[static_cast<std::size_t>(number - 1)];
}

const DocPage& Document::Page(int number) const
{
    return const_cast<Document*>(this)->Page(number);
}

void Document::SetCurrentPage(int number)
{
    Page(number);
    current_ = number;
}

DocPage& Document::NewPage()
{
    pages_.push_back(std::make_unique<DocPage>(PageCount() + 1));
    current_ = PageCount();
    return *pages_.back();
}

void Document::Clear()
{
    pages_.clear();
    pages_.push_back(std::make_unique<DocPage>(1));
    current_ = 1;
}

void Document::Append(Document&& other)
{
    for (auto& page : other.pages_) {
        page->SetNumber(PageCount() + 1);
        pages_.push_back(std::move(page));
    }
    other.Clear();
}

std::vector<std::unique_ptr<DocPage>> Document::TakePages()
{
    std::vector<std::unique_ptr<DocPage>> pages = std::move(pages_);
    pages_.clear();
    current_ = 0;
    return pages;
}

QSize PageSizeInPixels(const DocValue& width, const DocValue& height, int pixelsPerInch)
{
    return {RoundChecked(width.AsInch() * pixelsPerInch), RoundChecked(height.AsInch() * pixelsPerInch)};
}

QRectF FitPaper(const QRectF& slot, const DocValue& width, const DocValue& height)
{
    if (width.Value() <= 0 || height.Value() <= 0 || slot.isEmpty())
        return {};
    const double scale = std::min(slot.width() / width.Value(), slot.height() / height.Value());
    const QSizeF size(width.Value() * scale, height.Value() * scale);
    return {QPointF(slot.left() + (slot.width() - size.width()) / 2, slot.top() + (slot.height() - size.height()) / 2),
            size};
}

void PlayPage(const DocPage& page, QPainter& painter, const QRectF& target, const PageSetting& setting)
{
    const int pixelsPerInch = ScreenPixelsPerInch();
    const QSize size = PageSizeInPixels(setting.paperWidth, setting.paperHeight, pixelsPerInch);
    if (size.isEmpty() || target.isEmpty())
        return;

    const SavedPainterState saved(painter);
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width(), target.height() / size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    DrawContext context{
        painter, pixelsPerInch, pixelsPerInch, {0, 0}, PageTokens{page.Number(), setting.pageCount, setting.now}};
    page.ForEachObject([&](const DocObject& object) { object.Draw(context); });
    const PaperFrame paper{setting.paperWidth, setting.paperHeight, setting.margins};
    if (setting.header.Visible())
        setting.header.Draw(context, paper);
    if (setting.footer.Visible())
        setting.footer.Draw(context, paper);
}

} // namespace printpreview
