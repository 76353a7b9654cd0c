// What programs draw pages with: texts and pictures become objects on the current page of a document, and texts are
// measured in page units. Its lock keeps the preview from painting a document that another thread is building.
#pragma once

#include "printpreview/document.h"

#include <QImage>
#include <QPicture>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>

namespace printpreview {

/// A text measure, in hundredths of a millimetre and in three other units.
struct DocTextSize {
    std::int32_t value = 0;
    double millimetres = 0;
    double centimetres = 0;
    double inches = 0;
};

/// Text measures from pixels at the screen's resolution.
DocTextSize TextSizeFromPixels(int pixels, int pixelsPerInch);

class DocCanvas {
public:
    /// Draws on the current page of `document`, which outlives it.
    explicit DocCanvas(Document& document);
    DocCanvas(const DocCanvas&) = delete;
    DocCanvas& operator=(const DocCanvas&) = delete;

    Document& Target() { return *document_; }

    /// Copied into each text object as it is made.
    DocBrush brush;
    DocFont font = {"Arial", 14, 0, gui::clBlack, 0};
    /// Kept for those who draw lines; texts and pictures do not use it.
    DocPen pen;

    /// Coordinates in `units`: the text's top-left corner.
    void TextOut(const QString& text, Units units, double x, double y, TextTokens tokens = TextTokens::Expand);
    /// A copy of the picture, stretched from (x1, y1) to (x2, y2).
    void Draw(const QImage& image, Units units, double x1, double y1, double x2, double y2);
    void Draw(const QPicture& picture, Units units, double x1, double y1, double x2, double y2);

    /// Of the text as it would read on the current page, in the current font.
    DocTextSize TextHeight(const QString& text, TextTokens tokens = TextTokens::Expand) const;
    DocTextSize TextWidth(const QString& text, TextTokens tokens = TextTokens::Expand) const;

    /// The object added last, or null.
    const DocObject* LastObject() const { return lastObject_; }

    /// Told after each object that is added.
    std::function<void()> OnChange;

    /// Waits for the lock; one thread may take it twice.
    void Lock();
    void Unlock();
    /// Takes the lock only when nobody holds it or waits for it, also not the calling thread.
    bool TryLock();
    /// The holders and the waiters.
    int LockCount() const;

private:
    void Add(std::unique_ptr<DocObject> object);
    void Place(DocGraphicObject& object, Units units, double x1, double y1, double x2, double y2) const;
    QString Measured(const QString& text, TextTokens tokens) const;

    Document* document_;
    const DocObject* lastObject_ = nullptr;
    std::recursive_mutex section_;
    int lockCount_ = 0; ///< Guarded by the one lock of all canvases.
};

/// Holds a canvas's lock for the length of a scope.
class [[nodiscard]] CanvasLock {
public:
    explicit CanvasLock(DocCanvas& canvas) : canvas_(canvas) { canvas_.Lock(); }
    ~CanvasLock() { canvas_.Unlock(); }
    CanvasLock(const CanvasLock&) = delete;
    CanvasLock& operator=(const CanvasLock&) = delete;

private:
    DocCanvas& canvas_;
};

} // namespace printpreview
