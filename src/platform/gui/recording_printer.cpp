#include "platform/gui/recording_printer.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>
#include <QTransform>

#include <climits>

namespace gui {

namespace {

/// Takes every drawing call as it comes, with the painter's transformation, so that places are in printer pixels.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    RecordedSheet* sheet = nullptr;

    bool begin(QPaintDevice* /*device*/) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        if ((state.state() & QPaintEngine::DirtyTransform) != 0)
            transform_ = state.transform();
    }

    void drawTextItem(const QPointF& position, const QTextItem& item) override
    {
        sheet->texts.push_back({item.text(), transform_.map(position)});
    }

    void drawPixmap(const QRectF& target, const QPixmap& /*pixmap*/, const QRectF& /*source*/) override
    {
        sheet->images.push_back(transform_.mapRect(target));
    }

    void drawImage(const QRectF& target, const QImage& /*image*/, const QRectF& /*source*/,
                   Qt::ImageConversionFlags /*flags*/) override
    {
        sheet->images.push_back(transform_.mapRect(target));
    }

    void drawLines(const QLineF* /*lines*/, int count) override { sheet->lines += count; }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int index = 0; index < count; ++index)
            sheet->shapes.push_back(transform_.mapRect(rects[index]));
    }

    void drawRects(const QRect* rects, int count) override
    {
        for (int index = 0; index < count; ++index)
            sheet->shapes.push_back(transform_.mapRect(QRectF(rects[index])));
    }
    void drawPath(const QPainterPath& path) override { sheet->shapes.push_back(transform_.map(path).boundingRect()); }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode /*mode*/) override
    {
        sheet->shapes.push_back(transform_.map(QPolygonF(QList<QPointF>(points, points + count))).boundingRect());
    }

private:
    QTransform transform_;
};

} // namespace

class RecordingPrinter::Device : public QPaintDevice {
public:
    explicit Device(const PrinterMetrics& metrics) : metrics_(metrics) {}

    RecordingEngine engine;

    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const int width = metrics_.physicalSize.width() - 2 * metrics_.offset.x();
        const int height = metrics_.physicalSize.height() - 2 * metrics_.offset.y();
        switch (metric) {
        case PdmWidth: return width;
        case PdmHeight: return height;
        case PdmWidthMM: return width * 254 / (metrics_.dotsPerInchX * 10);
        case PdmHeightMM: return height * 254 / (metrics_.dotsPerInchY * 10);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return metrics_.dotsPerInchX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return metrics_.dotsPerInchY;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    PrinterMetrics metrics_;
};

std::vector<QString> RecordedSheet::Texts() const
{
    std::vector<QString> result;
    result.reserve(texts.size());
    for (const RecordedText& text : texts)
        result.push_back(text.text);
    return result;
}

RecordingPrinter::RecordingPrinter() = default;

RecordingPrinter::~RecordingPrinter()
{
    if (painter_.isActive())
        painter_.end();
}

PrinterMetrics RecordingPrinter::Metrics() const
{
    PrinterMetrics metrics = portrait;
    if (settings_.orientation == PrinterOrientation::Landscape) {
        metrics.physicalSize.transpose();
        metrics.offset = {metrics.offset.y(), metrics.offset.x()};
        std::swap(metrics.dotsPerInchX, metrics.dotsPerInchY);
    }
    return metrics;
}

QPainter& RecordingPrinter::BeginDoc(const QString& title)
{
    if (!available)
        throw ENoPrinter();
    if (painter_.isActive())
        throw platform::Exception("The recording printer is already printing.");
    jobs.push_back({title, settings_, Metrics(), {}, false, false});
    jobs.back().sheets.emplace_back();
    device_ = std::make_unique<Device>(jobs.back().metrics);
    device_->engine.sheet = &jobs.back().sheets.back();
    painter_.begin(device_.get());
    return painter_;
}

void RecordingPrinter::NewSheet()
{
    RecordedJob& job = jobs.back();
    if (failAtSheet > 0 && static_cast<int>(job.sheets.size()) + 1 >= failAtSheet)
        throw platform::Exception("The recording printer jammed.");
    job.sheets.emplace_back();
    device_->engine.sheet = &job.sheets.back();
}

void RecordingPrinter::EndDoc()
{
    painter_.end();
    jobs.back().finished = true;
}

void RecordingPrinter::AbortDoc() noexcept
{
    if (painter_.isActive())
        painter_.end();
    if (!jobs.empty())
        jobs.back().aborted = true;
}

} // namespace gui
