// A document of numbered pages, each a list of page objects. It is plain data: a worker thread may lay a document out
// on its own and hand it to the preview, which alone shows it.
#pragma once

#include "printpreview/doc_objects.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace printpreview {

class Document;

/// Makes the objects of pages that keep only a short description of themselves, so that a document of a great many
/// pages costs little memory: each page is made again whenever it is drawn or printed. It must make the same objects
/// each time.
class PageSource {
public:
    virtual ~PageSource() = default;
    /// Each object of its page `index` (from 0), in drawing order.
    virtual void ForEachObject(int index, const std::function<void(const DocObject&)>& visit) const = 0;
};

class DocPage {
public:
    explicit DocPage(int number = 1) : number_(number) {}

    /// 1-based.
    int Number() const { return number_; }
    void SetNumber(int number) { number_ = number; }

    /// The page owns the object from now on.
    void AddObject(std::unique_ptr<DocObject> object);
    void FreeObjects();
    /// The objects that the page holds itself; none for a page that its source makes.
    const std::vector<std::unique_ptr<DocObject>>& Objects() const { return objects_; }
    bool IsEmpty() const { return objects_.empty() && !source_; }

    /// Makes the page the `index`th of `source`: its objects are made whenever it is drawn.
    void SetSource(std::shared_ptr<const PageSource> source, int index);
    bool IsMadeBySource() const { return source_ != nullptr; }
    /// Each object in drawing order, held or made for the call.
    void ForEachObject(const std::function<void(const DocObject&)>& visit) const;

private:
    int number_;
    int sourceIndex_ = 0;
    std::vector<std::unique_ptr<DocObject>> objects_;
    std::shared_ptr<const PageSource> source_;
};

/// Always holds at least one page; drawing goes to the current one.
class Document {
public:
    Document();
    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    /// `number` from 1 to PageCount.
    DocPage& Page(int number);
    const DocPage& Page(int number) const;

    int CurrentPageNumber() const { return current_; }
    DocPage& CurrentPage() { return Page(current_); }
    /// Raises for a number outside the document.
    void SetCurrentPage(int number);

    /// Appends an empty page and makes it current.
    DocPage& NewPage();
    /// Room for that many pages in all, for one who knows.
    void Reserve(int pages) { pages_.reserve(static_cast<std::size_t>(pages)); }
    /// Back to one empty page.
    void Clear();

    /// Moves the pages of `other` to the end, numbered on, and leaves it with one empty page.
    void Append(Document&& other);
    /// The pages, from the first, for one who frees them one at a time.
    std::vector<std::unique_ptr<DocPage>> TakePages();

    /// A single page with nothing on it, as after Clear.
    bool IsBlank() const { return pages_.size() == 1 && pages_.front()->IsEmpty(); }

private:
    std::vector<std::unique_ptr<DocPage>> pages_;
    int current_ = 1;
};

/// Everything that a page needs besides its objects when it is drawn.
struct PageSetting {
    const DocValue& paperWidth;
    const DocValue& paperHeight;
    const DocMargins& margins;
    const DocHeaderFooter& header;
    const DocHeaderFooter& footer;
    int pageCount;
    platform::DateTime now;
};

/// The size of a page in pixels at `pixelsPerInch`.
QSize PageSizeInPixels(const DocValue& width, const DocValue& height, int pixelsPerInch);

/// The largest rectangle of the paper's proportions that fits `slot`, centred in it: one scale for both directions,
/// so that a square stays square and margins keep their ratio on any sheet.
QRectF FitPaper(const QRectF& slot, const DocValue& width, const DocValue& height);

/// Replays the page, then the header and the footer when they are visible, stretched into `target` of the
/// painter's device, as a picture of the page at the screen's resolution would be. Nothing strays out of `target`.
void PlayPage(const DocPage& page, QPainter& painter, const QRectF& target, const PageSetting& setting);

} // namespace printpreview
