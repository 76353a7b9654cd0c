// A printer that keeps what is printed on it instead, for tests of print jobs: each sheet's texts with their places
// in printer pixels, its pictures, and the settings that the job was printed with.
#pragma once

#include "platform/gui/printer.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace gui {

struct RecordedText {
    QString text;
    QPointF position; ///< Where its base line begins, from the corner of the printable area.
};

struct RecordedSheet {
    std::vector<RecordedText> texts;
    std::vector<QRectF> images; ///< Where each picture went.
    std::vector<QRectF> shapes; ///< The bounds of each rectangle, polygon and path.
    int lines = 0;

    /// The texts in the order they were drawn, for a quick look.
    std::vector<QString> Texts() const;
};

struct RecordedJob {
    QString title;
    PrinterSettings settings;
    PrinterMetrics metrics;
    std::vector<RecordedSheet> sheets;
    bool finished = false;
    bool aborted = false;
};

class RecordingPrinter : public Printer {
public:
    /// A 300 dpi printer with A4 paper in portrait and a printable area 50 pixels in from the edges.
    RecordingPrinter();
    ~RecordingPrinter() override;

    bool available = true;
    QString name = "Recording printer";
    /// The sheet size and offsets in portrait; landscape swaps them.
    PrinterMetrics portrait = {300, 300, {50, 50}, {2480, 3508}};
    /// When positive, asking for this sheet (counted from 1) raises, as a printer that jams.
    int failAtSheet = 0;

    /// As a device that makes no copies of its own asks of each job.
    int copies = 1;
    bool collate = true;
    bool lastPageFirst = false;

    std::vector<RecordedJob> jobs;

    bool IsAvailable() const override { return available; }
    QString Name() const override { return name; }
    PrinterOrientation Orientation() const override { return settings_.orientation; }
    void SetOrientation(PrinterOrientation orientation) override { settings_.orientation = orientation; }
    void Apply(const PrinterSettings& settings) override { settings_ = settings; }
    PrinterSettings Settings() const override { return settings_; }
    PrinterMetrics Metrics() const override;
    int JobCopies() const override { return copies; }
    bool CollateCopies() const override { return collate; }
    bool LastPageFirst() const override { return lastPageFirst; }
    QPainter& BeginDoc(const QString& title) override;
    void NewSheet() override;
    void EndDoc() override;
    void AbortDoc() noexcept override;

    class Device;

private:
    PrinterSettings settings_;
    std::unique_ptr<Device> device_;
    QPainter painter_;
};

} // namespace gui
