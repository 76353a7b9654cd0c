#include "chart/export/export_formats.h"

#include "chart/canvas/painter_canvas.h"
#include "chart/export/picture_export.h"
#include "chart/panel/routines.h"
#include "platform/files.h"
#include "platform/gui/colors.h"
#include "platform/gui/metafile_writer.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QVBoxLayout>

namespace chart {

namespace {

constexpr char NoPanel[] = "Panel property is not set in Export format";
constexpr char AsBitmap[] = "as &Bitmap";
constexpr char AsMetafile[] = "as &Metafile";
constexpr char BitmapFilter[] = "Bitmaps (*.bmp)|*.bmp";
constexpr char MetafileFilter[] = "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";

/// The colour choices of the bitmap options and the image format of each.
struct ColorChoice {
    const char* text;
    QImage::Format format;
};
constexpr ColorChoice ColorChoices[] = {
    {"Default", QImage::Format_RGB32},         {"2 (1 bit)", QImage::Format_Mono},
    {"16 (4 bit)", QImage::Format_Indexed8},   {"256 (8 bit)", QImage::Format_Indexed8},
    {"32768 (15 bit)", QImage::Format_RGB555}, {"65536 (16 bit)", QImage::Format_RGB16},
    {"16M (24 bit)", QImage::Format_RGB888},   {"16M (32 bit)", QImage::Format_RGB32},
};

std::string ToBytes(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

struct Registered {
    std::string name;
    ExportFormatFactory factory;
};

std::vector<Registered>& Registry()
{
    static std::vector<Registered> registry;
    return registry;
}

void CheckPanel(const PlotExportFormat& format)
{
    if (!format.panel)
        throw ChartException(NoPanel);
}

/// Draws with the chart at the given size for the call, and back to its own afterwards, also on failure.
template <typename Work>
auto AtSize(Chart& chart, const Rect& rect, Work work)
{
    const Rect own = chart.GetRectangle();
    struct Restore {
        Chart& chart;
        Rect own;
        ~Restore() { chart.SetSize(own.Width(), own.Height()); }
    } restore{chart, own};
    chart.SetSize(rect.Width(), rect.Height());
    return work();
}

} // namespace

PlotExportFormat::~PlotExportFormat() = default;

Rect PlotExportFormat::PictureRect() const
{
    const Rect own = panel->GetRectangle();
    return {0, 0, width > 0 ? width : own.Width(), height > 0 ? height : own.Height()};
}

// Bitmaps.

QString BmpExportFormat::Description() const
{
    return QString::fromLatin1(AsBitmap);
}

QString BmpExportFormat::FileFilter() const
{
    return QString::fromLatin1(BitmapFilter);
}

QWidget* BmpExportFormat::OptionsForm()
{
    if (!options_) {
        options_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(options_.get());
        mono_ = new QCheckBox(QStringLiteral("&Monochrome"));
        colors_ = new QComboBox;
        for (const ColorChoice& c : ColorChoices)
            colors_->addItem(QString::fromLatin1(c.text));
        auto* label = new QLabel(QStringLiteral("&Colors:"));
        label->setBuddy(colors_);
        layout->addWidget(mono_);
        layout->addWidget(label);
        layout->addWidget(colors_);
        layout->addStretch();
        QObject::connect(mono_, &QCheckBox::toggled, colors_, [this](bool on) { colors_->setEnabled(!on); });
    }
    return options_.get();
}

QImage BmpExportFormat::Picture()
{
    CheckPanel(*this);
    OptionsForm();
    const Rect r = PictureRect();
    QImage image = AtSize(*panel, r, [&] {
        QImage drawn(std::max(1, r.Width()), std::max(1, r.Height()), QImage::Format_RGB32);
        drawn.fill(gui::ToQColor(gui::ColorToRgb(panel->Color())));
        QPainter painter(&drawn);
        PainterCanvas canvas(painter);
        panel->Draw(canvas, r);
        return drawn;
    });
    if (mono_->isChecked())
        return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    const int choice = std::max(0, colors_->currentIndex());
    return image.convertToFormat(ColorChoices[choice].format);
}

std::string BmpExportFormat::Bytes()
{
    const QImage image = Picture();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw platform::Exception("The picture could not be made into a bitmap");
    return ToBytes(bytes);
}

void BmpExportFormat::CopyToClipboard()
{
    QApplication::clipboard()->setImage(Picture());
}

// Metafiles.

void EmfExportFormat::ClaimFilterIndex(int& counter)
{
    PlotExportFormat::ClaimFilterIndex(counter);
    ++counter;
}

QString EmfExportFormat::Description() const
{
    return QString::fromLatin1(AsMetafile);
}

QString EmfExportFormat::FileFilter() const
{
    return QString::fromLatin1(MetafileFilter);
}

QWidget* EmfExportFormat::OptionsForm()
{
    if (!options_) {
        options_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(options_.get());
        enhanced_ = new QCheckBox(QStringLiteral("&Enhanced"));
        enhanced_->setChecked(true);
        layout->addWidget(enhanced_);
        layout->addStretch();
    }
    return options_.get();
}

bool EmfExportFormat::Enhanced() const
{
    return !enhanced_ || enhanced_->isChecked();
}

void EmfExportFormat::SetEnhanced(bool value)
{
    OptionsForm();
    enhanced_->setChecked(value);
}

bool EmfExportFormat::ClaimsFilter(int filterIndex) const
{
    const int first = PlotExportFormat::FilterIndex();
    return filterIndex == first || filterIndex == first + 1;
}

void EmfExportFormat::ChooseFilter(int filterIndex)
{
    // The second of the two entries is the placeable metafile.
    if (filterIndex == PlotExportFormat::FilterIndex())
        SetEnhanced(true);
    else if (filterIndex == PlotExportFormat::FilterIndex() + 1)
        SetEnhanced(false);
}

std::string EmfExportFormat::Bytes()
{
    CheckPanel(*this);
    const QPicture picture = AtSize(*panel, PictureRect(), [&] { return CreateMetafile(*panel); });
    return gui::WriteMetafile(picture, Enhanced() ? gui::MetafileFormat::Emf : gui::MetafileFormat::PlaceableWmf);
}

void EmfExportFormat::CopyToClipboard()
{
    const std::string bytes = Bytes();
    auto* data = new QMimeData;
    data->setData(Enhanced() ? QStringLiteral("image/emf") : QStringLiteral("image/wmf"),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QApplication::clipboard()->setMimeData(data);
}

// The registry.

void RegisterExportFormat(const std::string& name, ExportFormatFactory factory)
{
    for (const Registered& r : Registry()) {
        if (r.name == name)
            return;
    }
    Registry().push_back({name, std::move(factory)});
}

void UnregisterExportFormat(const std::string& name)
{
    std::erase_if(Registry(), [&](const Registered& r) { return r.name == name; });
}

void RegisterStandardExportFormats()
{
    RegisterExportFormat("BMP", [] { return std::make_unique<BmpExportFormat>(); });
    RegisterExportFormat("EMF", [] { return std::make_unique<EmfExportFormat>(); });
}

ExportFormatList FillExportFormats(Chart* panel, const QString& filter)
{
    ExportFormatList result;
    result.filter = filter;
    int counter = filter.isEmpty() ? 0 : static_cast<int>(filter.count('|') + 1) / 2;
    for (const Registered& r : Registry()) {
        std::unique_ptr<PlotExportFormat> format = r.factory();
        format->panel = panel;
        format->ClaimFilterIndex(counter);
        if (!result.filter.isEmpty())
            result.filter += '|';
        result.filter += format->FileFilter();
        result.formats.push_back(std::move(format));
    }
    return result;
}

void CopyPicture(PlotExportFormat& format)
{
    CheckPanel(format);
    format.OptionsForm();
    format.CopyToClipboard();
}

void SavePictureToFile(PlotExportFormat& format, const std::string& fileName)
{
    CheckPanel(format);
    format.OptionsForm();
    platform::WriteFileAtomically(fileName, format.Bytes());
}

} // namespace chart
