#include "chart/editors/series_gallery.h"

#include "chart/axes/axis.h"
#include "chart/chart_texts.h"
#include "chart/editors/series_list_box.h"
#include "chart/series/line_series.h"
#include "chart/series/registry.h"
#include "platform/connect.h"
#include "platform/gui/colors.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace chart::editors {
namespace {

constexpr TColor Navy = 8388608;
constexpr TColor Grey = 8421504;
constexpr TColor Silver = 12632256;

/// The pop-up of a type's sub-styles: a strip that closes it, over a panel of one sample per sub-style.
class SubGallery : public QDialog {
public:
    SubGallery(QWidget* parent, GalleryChart& outer, bool view3D) : QDialog(parent, Qt::Popup)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* strip = new QPushButton(QString(QChar(0x25B2)));
        strip->setFlat(true);
        strip->setFixedHeight(12);
        layout->addWidget(strip);
        panel_ = new ChartGalleryPanel;
        panel_->SetView3D(view3D);
        panel_->displaySub = false;
        layout->addWidget(panel_, 1);
        platform::Connect(strip, &QPushButton::clicked, this, [this] { accept(); });
        // A sample of the outer chart's type for each sub-style, in the order that the type names them.
        std::unique_ptr<ChartSeries> probe =
            outer.Type().seriesClass ? outer.Type().seriesClass->create() : std::make_unique<LineSeries>();
        const std::vector<const char*> names = GallerySubStyles(*probe);
        std::vector<SeriesType> types;
        for (const char* name : names) {
            SeriesType entry = outer.Type();
            entry.description = name;
            types.push_back(entry);
        }
        panel_->FillTypes(types);
        for (std::size_t i = 0; i < panel_->Charts().size(); ++i)
            for (ChartSeries* s : panel_->Charts()[i]->Chart().SeriesList())
                ApplyGallerySubStyle(*s, static_cast<int>(i));
        const int columns = panel_->NumCols();
        panel_->SetNumRows(std::max(1, (static_cast<int>(types.size()) + columns - 1) / columns));
        const QSize cell = outer.size();
        resize(cell.width() * columns + 8, panel_->NumRows() * cell.height() + 8 + 12);
        panel_->OnSelectedChart = [this] { accept(); };
    }
    int Chosen() const
    {
        const auto& charts = panel_->Charts();
        const auto found = std::find(charts.begin(), charts.end(), panel_->Selected());
        return found == charts.end() ? -1 : static_cast<int>(found - charts.begin());
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            reject();
        } else if (!forwarding_) {
            // A key that the panel leaves comes back up to this form: it goes no further.
            forwarding_ = true;
            QApplication::sendEvent(panel_, event);
            forwarding_ = false;
        }
    }

private:
    ChartGalleryPanel* panel_;
    bool forwarding_ = false;
};

} // namespace

GalleryChart::GalleryChart(QWidget* parent, const SeriesType& type, bool view3D)
    : ChartWidget(parent), type_(type), view3D_(view3D)
{
    chart::Chart& c = Chart();
    c.Legend().SetVisible(false);
    c.Title().SetText({type.description});
    c.Title().Font().SetColor(Navy);
    c.Zoom().animated = true;
    c.View3DOptions().SetOrthogonal(false);
    c.View3DOptions().SetZoom(90);
    c.View3DOptions().SetPerspective(55);
    c.View3DOptions().SetRotation(335);
    c.View3DOptions().SetElevation(350);
    c.SetChart3DPercent(100);
    c.clipPoints = false;
    c.BackWall().Pen().SetVisible(false);
    c.SetBevelWidth(2);
    c.SetBevelOuter(BevelCut::bvNone);
    c.Gradient().SetDirection(GradientDirection::gdFromTopLeft);
    c.Gradient().SetStartColor(Silver);
    c.Gradient().SetEndColor(clWhite);
    SetAxisLabels(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    RebuildSeries();
}

ChartSeries* GalleryChart::FirstSeries() const
{
    auto& c = const_cast<GalleryChart*>(this)->Chart();
    return c.SeriesCount() > 0 ? &c.GetSeries(0) : nullptr;
}

void GalleryChart::SetChoosable(bool on)
{
    choosable_ = on;
    chart::Chart& c = Chart();
    setCursor(on ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    if (!on) {
        c.Title().Font().SetColor(Grey);
        for (ChartWall* wall : {&c.LeftWall(), &c.BottomWall(), &c.BackWall()})
            wall->Pen().SetColor(Grey);
        for (const auto& axis : c.Axes()) {
            axis->Axis().SetColor(clWhite);
            axis->Axis().SetWidth(1);
        }
    }
    RebuildSeries();
}

void GalleryChart::SetView3D(bool on)
{
    view3D_ = on;
    Chart().SetView3D(on);
    if (ChartSeries* first = FirstSeries())
        GalleryChanged3D(*first, on);
    for (int side = 0; side < 4; ++side)
        Chart().SetMargin(side, on ? 4 : 5);
}

void GalleryChart::SetAxisLabels(bool on)
{
    Chart().LeftAxis().SetLabels(on);
    Chart().BottomAxis().SetLabels(on);
}

void GalleryChart::RebuildSeries()
{
    chart::Chart& c = Chart();
    while (c.SeriesCount() > 0)
        FreeSeries(c.GetSeries(0));
    const SeriesDescriptor& cls = type_.seriesClass ? *type_.seriesClass : LineSeries::Descriptor();
    const auto* function = static_cast<const FunctionType*>(type_.functionClass);
    for (int i = 0; i < std::max(1, type_.numGallerySeries); ++i)
        CreateNewSeries(c, cls, function);
    SetView3D(view3D_);
    for (ChartSeries* s : c.SeriesList())
        s->PrepareForGallery(choosable_);
}

void GalleryChart::SetHighlighted(bool on)
{
    highlighted_ = on;
    chart::Chart& c = Chart();
    c.Title().Font().SetStyle(on ? fsBold : 0);
    c.Title().Font().SetSize(on ? 9 : DefaultFontSize());
    c.Title().Font().SetColor(on ? clBlack : (choosable_ ? Navy : Grey));
    c.View3DOptions().SetRotation(on ? 345 : 335);
    c.Gradient().SetVisible(on);
    c.SetBevelOuter(on ? BevelCut::bvRaised : BevelCut::bvNone);
    if (on) {
        if (ChartSeries* first = FirstSeries())
            GalleryChanged3D(*first, view3D_);
        setFocus();
    }
    update();
}

void GalleryChart::mousePressEvent(QMouseEvent* event)
{
    if (!choosable_)
        return;
    if (OnClicked)
        OnClicked(*this);
    // The small square at the bottom left opens the sub-styles.
    const QPoint p = event->position().toPoint();
    if (p.x() < 12 && p.y() >= height() - 12 && OnSubGallery)
        OnSubGallery(*this);
}

void GalleryChart::mouseDoubleClickEvent(QMouseEvent*)
{
    if (choosable_ && OnChosen)
        OnChosen(*this);
}

void GalleryChart::enterEvent(QEnterEvent* event)
{
    ChartWidget::enterEvent(event);
    if (choosable_) {
        hover_ = Hover::Entered;
        update();
    }
}

void GalleryChart::leaveEvent(QEvent* event)
{
    ChartWidget::leaveEvent(event);
    if (choosable_) {
        hover_ = Hover::Left;
        update();
    }
}

void GalleryChart::focusInEvent(QFocusEvent* event)
{
    ChartWidget::focusInEvent(event);
    if (choosable_ && !highlighted_ && OnClicked)
        OnClicked(*this);
}

void GalleryChart::paintEvent(QPaintEvent* event)
{
    ChartWidget::paintEvent(event);
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    if (hover_ == Hover::Entered) {
        painter.setPen(gui::ToQColor(clBtnFace));
        painter.drawRect(frame);
    } else if (hover_ == Hover::Left) {
        painter.setPen(Qt::white);
        painter.drawPolyline(QPolygon({frame.bottomLeft(), frame.topLeft(), frame.topRight()}));
        painter.setPen(Qt::gray);
        painter.drawPolyline(QPolygon({frame.topRight(), frame.bottomRight(), frame.bottomLeft()}));
    }
    if (highlighted_ && showsSubMarker) {
        // The corner that opens the sub-styles, in the inverse of what lies under it.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygon({QPoint(3, height() - 10), QPoint(10, height() - 3), QPoint(3, height() - 3)}));
    }
}

ChartGalleryPanel::ChartGalleryPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(400, 260);
}

void ChartGalleryPanel::Clear()
{
    for (GalleryChart* chart : charts_)
        delete chart;
    charts_.clear();
    selected_ = nullptr;
}

void ChartGalleryPanel::Add(const SeriesType& type)
{
    auto* chart = new GalleryChart(this, type, view3D_);
    chart->setObjectName(QString("PlotGalleryChart%1").arg(charts_.size() + 1));
    chart->showsSubMarker = displaySub;
    if (checkMode && currentSeries && chart->FirstSeries() && !chart->FirstSeries()->IsValidSourceOf(*currentSeries))
        chart->SetChoosable(false);
    chart->SetAxisLabels(axisLabels_);
    chart->OnClicked = [this](GalleryChart& c) { Highlight(&c); };
    chart->OnChosen = [this](GalleryChart& c) {
        Highlight(&c);
        if (OnSelectedChart)
            OnSelectedChart();
    };
    chart->OnSubGallery = [this](GalleryChart&) {
        if (displaySub)
            ShowSubGallery();
    };
    charts_.push_back(chart);
    chart->show();
}

void ChartGalleryPanel::SetNumCols(int value)
{
    numCols_ = value;
    Layout();
}

void ChartGalleryPanel::SetNumRows(int value)
{
    numRows_ = value;
    Layout();
}

void ChartGalleryPanel::SetView3D(bool on)
{
    view3D_ = on;
    for (GalleryChart* chart : charts_)
        chart->SetView3D(on);
}

void ChartGalleryPanel::SetAxisLabels(bool on)
{
    axisLabels_ = on;
    for (GalleryChart* chart : charts_)
        chart->SetAxisLabels(on);
}

void ChartGalleryPanel::FillTypes(const std::vector<SeriesType>& types)
{
    Clear();
    for (const SeriesType& type : types)
        Add(type);
    Layout();
    GalleryChart* first = nullptr;
    for (GalleryChart* chart : charts_) {
        ChartSeries* s = chart->FirstSeries();
        if (currentSeries && s && &s->Type() == &currentSeries->Type() && !chart->Type().functionClass && !first)
            first = chart;
    }
    Highlight(first ? first : (charts_.empty() ? nullptr : charts_.front()));
}

void ChartGalleryPanel::FillPage(const QString& page, bool functions)
{
    std::vector<SeriesType> types;
    for (const SeriesType& type : SeriesTypes::Instance().Items())
        if (page == type.galleryPage && (type.functionClass != nullptr) == functions)
            types.push_back(type);
    FillTypes(types);
}

void ChartGalleryPanel::Highlight(GalleryChart* chart)
{
    if (chart && !chart->Choosable())
        return;
    for (GalleryChart* c : charts_)
        if (c != chart && c->Highlighted())
            c->SetHighlighted(false);
    const bool changed = chart != selected_;
    selected_ = chart;
    if (chart && !chart->Highlighted())
        chart->SetHighlighted(true);
    if (changed && OnChangeChart)
        OnChangeChart();
}

void ChartGalleryPanel::ChooseSubStyle(int index)
{
    if (!selected_ || index < 0)
        return;
    selected_->subIndex = index;
    if (index == 0)
        selected_->RebuildSeries();
    else
        for (ChartSeries* s : selected_->Chart().SeriesList())
            ApplyGallerySubStyle(*s, index);
    if (OnSubSelected)
        OnSubSelected();
}

void ChartGalleryPanel::ShowSubGallery()
{
    GalleryChart* outer = selected_;
    if (!outer)
        return;
    outer->SetHighlighted(false);
    SubGallery popup(this, *outer, view3D_);
    QPoint at = outer->mapToGlobal(QPoint(0, outer->height()));
    if (const QScreen* screen = outer->screen())
        at.setX(std::min(at.x(), screen->availableGeometry().right() - popup.width()));
    popup.move(at);
    if (popup.exec() == QDialog::Accepted)
        ChooseSubStyle(popup.Chosen());
    Highlight(outer);
}

void ChartGalleryPanel::Layout()
{
    const int border = frameWidth();
    const int cellWidth = numCols_ > 0 && numRows_ > 0 ? (width() - 2 * border) / numCols_ : 0;
    const int cellHeight = numCols_ > 0 && numRows_ > 0 ? (height() - 2 * border) / numRows_ : 0;
    for (std::size_t i = 0; i < charts_.size(); ++i) {
        const int column = static_cast<int>(i) % std::max(1, numCols_);
        const int row = static_cast<int>(i) / std::max(1, numCols_);
        charts_[i]->setGeometry(border + column * cellWidth, border + row * cellHeight, cellWidth - 1, cellHeight - 1);
    }
}

void ChartGalleryPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Layout();
}

void ChartGalleryPanel::keyPressEvent(QKeyEvent* event)
{
    const auto found = std::find(charts_.begin(), charts_.end(), selected_);
    int index = found == charts_.end() ? 0 : static_cast<int>(found - charts_.begin());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected_ && OnSelectedChart)
            OnSelectedChart();
        return;
    case Qt::Key_Left: index = std::max(0, index - 1); break;
    case Qt::Key_Right: ++index; break;
    case Qt::Key_Up: index = std::max(0, index - numCols_); break;
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier) {
            if (displaySub)
                ShowSubGallery();
            return;
        }
        index += numCols_;
        break;
    default: QFrame::keyPressEvent(event); return;
    }
    if (index < static_cast<int>(charts_.size()) && charts_[static_cast<std::size_t>(index)]->Choosable())
        Highlight(charts_[static_cast<std::size_t>(index)]);
}

PlotGallery::PlotGallery(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Series Gallery");
    auto* layout = new QVBoxLayout(this);
    types_ = new QTabBar;
    types_->addTab("Series");
    types_->addTab("Functions");
    pages_ = new QTabBar;
    panel_ = new ChartGalleryPanel;
    layout->addWidget(types_);
    layout->addWidget(pages_);
    layout->addWidget(panel_, 1);
    auto* bottom = new QHBoxLayout;
    view3D_ = new QCheckBox("&3D");
    view3D_->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    bottom->addWidget(view3D_);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    platform::Connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    platform::Connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    platform::Connect(types_, &QTabBar::currentChanged, this, [this] { FillPages(); });
    platform::Connect(pages_, &QTabBar::currentChanged, this, [this] { PageChosen(); });
    platform::Connect(view3D_, &QCheckBox::clicked, this, [this](bool on) { panel_->SetView3D(on); });
    panel_->OnSelectedChart = [this] { accept(); };
    resize(520, 400);
}

void PlotGallery::FillPages()
{
    const bool functions = types_->currentIndex() == 1;
    pageNames_.clear();
    for (const SeriesType& type : SeriesTypes::Instance().Items())
        if ((type.functionClass != nullptr) == functions && type.numGallerySeries > 0 &&
            !pageNames_.contains(type.galleryPage))
            pageNames_ << type.galleryPage;
    if (const qsizetype standard = pageNames_.indexOf(texts::GalleryStandard); standard > 0)
        pageNames_.swapItemsAt(0, standard);
    {
        const QSignalBlocker blocker(pages_);
        while (pages_->count() > 0)
            pages_->removeTab(0);
        for (const QString& name : pageNames_)
            pages_->addTab(name);
        pages_->setCurrentIndex(0);
    }
    PageChosen();
}

void PlotGallery::PageChosen()
{
    panel_->SetView3D(view3D_->isChecked());
    const int page = pages_->currentIndex();
    panel_->FillPage(page >= 0 ? pageNames_.value(page) : QString(), types_->currentIndex() == 1);
}

void PlotGallery::keyPressEvent(QKeyEvent* event)
{
    // Every key goes to the panel first; one that it leaves comes back here and is the dialog's.
    if (event->key() == Qt::Key_Escape || forwarding_) {
        QDialog::keyPressEvent(event);
        return;
    }
    forwarding_ = true;
    QApplication::sendEvent(panel_, event);
    forwarding_ = false;
}

void PlotGallery::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Small charts have no room for labels; a gallery that fills the screen has.
    if (event->type() == QEvent::WindowStateChange)
        panel_->SetAxisLabels(isMaximized());
}

std::optional<GalleryChoice> ShowSeriesGallery(QWidget* owner, ChartSeries* series, bool allowFunctions, bool checkMode,
                                               bool view3D)
{
    PlotGallery gallery(owner);
    gallery.View3DBox().setChecked(view3D);
    gallery.Panel().currentSeries = series;
    gallery.Panel().checkMode = checkMode;
    if (!allowFunctions)
        gallery.TypeTabs().removeTab(1);
    gallery.FillPages();
    const bool confirmed = AnswerGallery ? AnswerGallery(gallery) : gallery.exec() == QDialog::Accepted;
    GalleryChart* chosen = gallery.Panel().Selected();
    if (!confirmed || !chosen)
        return std::nullopt;
    GalleryChoice choice;
    choice.seriesClass = chosen->Type().seriesClass ? chosen->Type().seriesClass : &LineSeries::Descriptor();
    choice.function = static_cast<const FunctionType*>(chosen->Type().functionClass);
    choice.subIndex = chosen->subIndex;
    choice.view3D = chosen->Chart().View3D();
    return choice;
}

GallerySeries CreateSeriesFromGallery(QWidget* owner, ChartSeries* series, Chart& chart, bool allowFunctions,
                                      bool checkMode)
{
    const std::optional<GalleryChoice> choice =
        ShowSeriesGallery(owner, series, allowFunctions, checkMode, chart.View3D());
    if (!choice)
        return {};
    chart.SetView3D(choice->view3D);
    return {&CreateNewSeries(chart, *choice->seriesClass, choice->function), choice->subIndex};
}

void InstallGalleryHooks()
{
    RegisterGalleryTypes();
    ChartListBox::AddSeriesHook = [](Chart& chart, ChartSeries* series) -> ChartSeries* {
        const GallerySeries created = CreateSeriesFromGallery(QApplication::activeWindow(), series, chart, true, false);
        if (created.series)
            ApplySubStyleProperties(*created.series, created.subIndex);
        return created.series;
    };
    ChartListBox::ChangeTypeHook = [](ChartSeries*& series) -> const SeriesDescriptor* {
        Chart* chart = series ? series->ParentChart() : nullptr;
        if (!chart)
            return nullptr;
        const GallerySeries created =
            CreateSeriesFromGallery(QApplication::activeWindow(), series, *chart, false, true);
        if (!created.series)
            return nullptr;
        ReplaceSeries(*series, *created.series);
        // After the replacement, which took the old series' properties: so the sub-style shows.
        ApplySubStyleProperties(*created.series, created.subIndex);
        series = created.series;
        return &series->Type();
    };
}

} // namespace chart::editors
