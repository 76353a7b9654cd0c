#include "chart/export/export_formats.h"

#include "chart/canvas/painter_canvas.h"
#include "chart/export/bitmap_file.h"
#include "chart/export/picture_export.h"
#include "chart/panel/routines.h"
#include "platform/files.h"
#include "platform/gui/colors.h"
#include "platform/gui/metafile_writer.h"

#include <QApplication>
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

/// The colour choices of the bitmap options and the depth of each. The display's own depth is taken as 24 bits.
struct ColorChoice {
    const char* text;
    BitmapDepth depth;
};
constexpr ColorChoice ColorChoices[] = {
    {"Default", BitmapDepth::Bits24},        {"2 (1 bit)", BitmapDepth::Bits1},
    {"16 (4 bit)", BitmapDepth::Bits4},      {"256 (8 bit)", BitmapDepth::Bits8},
    {"32768 (15 bit)", BitmapDepth::Bits15}, {"65536 (16 bit)", BitmapDepth::Bits16},
    {"16M (24 bit)", BitmapDepth::Bits24},   {"16M (32 bit)", BitmapDepth::Bits32},
};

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
    return ToBitmapDepth(image, Depth());
}

BitmapDepth BmpExportFormat::Depth()
{
    OptionsForm();
    if (mono_->isChecked())
        return BitmapDepth::Bits1;
    return ColorChoices[std::max(0, colors_->currentIndex())].depth;
}

std::string BmpExportFormat::Bytes()
{
    return BitmapFileBytes(Picture(), Depth());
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
