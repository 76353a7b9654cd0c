// The picture formats that the export dialog offers: each knows its file filter and extension, its small options
// form, and how to make its bytes or put itself on the clipboard. Formats are registered in a list, in order.
#pragma once

#include "chart/export/bitmap_file.h"
#include "chart/panel/chart.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QWidget;

namespace chart {

class PlotExportFormat {
public:
    virtual ~PlotExportFormat();

    Chart* panel = nullptr;
    int width = 0; ///< 0: the chart's own.
    int height = 0;

    virtual int FilterIndex() const { return filterIndex_; }
    /// Takes the next filter entries of the save dialog, counting on from `counter`.
    virtual void ClaimFilterIndex(int& counter) { filterIndex_ = ++counter; }
    virtual QString Description() const = 0;
    virtual std::string FileExtension() const = 0;
    virtual QString FileFilter() const = 0;
    /// Whether the save dialog's filter entry is one of the format's.
    virtual bool ClaimsFilter(int filterIndex) const { return filterIndex == filterIndex_; }
    /// Follows the filter entry that the save dialog came back with.
    virtual void ChooseFilter(int) {}
    virtual std::string Bytes() = 0;
    virtual void CopyToClipboard() = 0;
    /// The small form of the format's options, made on first use and owned by the format; null for none.
    virtual QWidget* OptionsForm() { return nullptr; }

protected:
    /// The size to draw at: the format's own, or the chart's for a side of 0.
    Rect PictureRect() const;
    std::unique_ptr<QWidget> options_;

private:
    int filterIndex_ = 0;
};

class BmpExportFormat : public PlotExportFormat {
public:
    QString Description() const override;
    std::string FileExtension() const override { return "bmp"; }
    QString FileFilter() const override;
    std::string Bytes() override;
    void CopyToClipboard() override;
    QWidget* OptionsForm() override;
    /// The picture with the options' colours: monochrome, or the chosen bits per pixel.
    QImage Picture();
    /// The depth that the options choose.
    BitmapDepth Depth();

private:
    QCheckBox* mono_ = nullptr;
    QComboBox* colors_ = nullptr;
};

class EmfExportFormat : public PlotExportFormat {
public:
    int FilterIndex() const override { return PlotExportFormat::FilterIndex() + (Enhanced() ? 0 : 1); }
    void ClaimFilterIndex(int& counter) override;
    QString Description() const override;
    std::string FileExtension() const override { return Enhanced() ? "emf" : "wmf"; }
    QString FileFilter() const override;
    bool ClaimsFilter(int filterIndex) const override;
    void ChooseFilter(int filterIndex) override;
    std::string Bytes() override;
    void CopyToClipboard() override;
    QWidget* OptionsForm() override;
    /// Without an options form the metafile is enhanced.
    bool Enhanced() const;
    void SetEnhanced(bool value);

private:
    QCheckBox* enhanced_ = nullptr;
};

using ExportFormatFactory = std::function<std::unique_ptr<PlotExportFormat>()>;

/// The bitmap and the metafile format, once each.
void RegisterStandardExportFormats();
void RegisterExportFormat(const std::string& name, ExportFormatFactory factory);
void UnregisterExportFormat(const std::string& name);

struct ExportFormatList {
    std::vector<std::unique_ptr<PlotExportFormat>> formats;
    QString filter; ///< The save dialog's filter, one entry or more for each format.
};
/// One instance of every registered format for `panel`, with the filter indexes counted on from `filter`'s.
ExportFormatList FillExportFormats(Chart* panel, const QString& filter = {});

/// Both raise when the format has no panel.
void CopyPicture(PlotExportFormat& format);
void SavePictureToFile(PlotExportFormat& format, const std::string& fileName);

} // namespace chart
