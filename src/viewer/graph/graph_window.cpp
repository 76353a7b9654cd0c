#include "viewer/graph/graph_window.h"

#include "chart/export/picture_export.h"
#include "controls/speed_button.h"
#include "controls/wheel_steps.h"
#include "platform/date_time.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gui/colors.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"
#include "platform/qt_text.h"
#include "viewer/help_topics.h"
#include "viewer/main_window/icons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>

namespace viewer {

namespace {

void SetGlyph(controls::TExtSpeedButton* button, const QIcon& icon)
{
    button->SetGlyphIcon(icon, QSize(20, 20));
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

std::string PictureFileName(const std::string& chosen, int filterIndex)
{
    static const char* const wanted[] = {".BMP", ".WMF", ".EMF"};
    if (filterIndex < 1 || filterIndex > 3 || chosen.empty())
        return {};
    const std::string extension = wanted[filterIndex - 1];
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t dot = chosen.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (!hasExtension)
        return chosen + extension;
    if (Upper(chosen.substr(dot)) == extension)
        return chosen;
    return chosen.substr(0, dot) + extension;
}

GraphWindow::GraphWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("ChartFormDlg");
    setWindowTitle(GraphCaption);
    resize(640, 420);
    gui::AddHelpKey(*this, HelpTopics::Graph);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName("GraphToolBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    row->addWidget(AddButton("SpeedButton1", "Save", "Save Graph As Graphic", false));
    row->addWidget(AddButton("Customise", "Axes", "Customise Graph", false));
    auto* print = AddButton("PrintGraph", "", "Print Preview Graph", false);
    SetGlyph(print, icons::PrintPreview());
    row->addWidget(print);
    auto* undo = AddButton("UndoZoom", "Full View", "Restore Full Graph View", false);
    undo->setEnabled(false);
    row->addWidget(undo);
    row->addSpacing(8);
    // A speed button that serves as the label of the points to show: it takes no click and never looks raised.
    auto* label = AddButton("Progress", "Max Points To Display", "", false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label);
    maxSize_ = new QComboBox(bar);
    maxSize_->setObjectName("SeriesMaxSize");
    maxSize_->addItems({"100", "250", "500", "750", "1000", "1500", "2000", "2500", "5000"});
    maxSize_->setCurrentIndex(0);
    // A touchpad would otherwise step through the sizes, each a new fill, with each of its small wheel steps.
    controls::WheelInNotches(maxSize_);
    row->addWidget(maxSize_);
    row->addSpacing(8);
    auto* one = AddButton("FormGraph1YButton", "", "Show Graph\n(1 Y Axis)", true);
    SetGlyph(one, icons::Graph(1));
    auto* two = AddButton("FormGraph2YButton", "", "Show Graph\n(2 Y Axes)", true);
    SetGlyph(two, icons::Graph(2));
    auto* chartTop = AddButton("FormChartOnTop", "", "Keep Graph On Top", true);
    SetGlyph(chartTop, icons::GraphOnTop());
    auto* viewTop = AddButton("FormViewOnTop", "", "Keep Data On Top", true);
    SetGlyph(viewTop, icons::DataOnTop());
    // One or two Y axes, and which window stays on top: a group each, in which both may be up.
    for (auto [button, group] : {std::pair{one, 3}, {two, 3}, {chartTop, 5}, {viewTop, 5}}) {
        button->SetGroupIndex(group);
        button->SetAllowAllUp(true);
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addWidget(bar);

    chart_ = new chart::ChartWidget(this);
    chart_->setObjectName("ChartView");
    layout->addWidget(chart_, 1);
    scroller_ = new QScrollBar(Qt::Horizontal, this);
    scroller_->setObjectName("GraphScroller");
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setRange(1, 1);
    scroller_->setValue(1);
    layout->addWidget(scroller_);

    chart::Chart& chart = Chart();
    chart.SetView3D(false);
    chart.BackWall().SetColor(gui::clWhite);
    chart.Gradient().SetVisible(true);
    chart.Gradient().SetEndColor(gui::clSilver);
    chart.Legend().SetAlignment(chart::LegendAlignment::laTop);
    chart.Legend().SetStyle(chart::LegendStyle::lsSeries);
    chart.Legend().SetTextStyle(chart::LegendTextStyle::ltsPlain);
    chart.SetMargin(0, 4);
    chart.SetMargin(1, 0);
    chart.SetMargin(2, 4);
    chart.SetMargin(3, 5);
    chart.BottomAxis().SetIncrement(1.0 / platform::SecondsPerDay);
    for (chart::ChartAxis* axis : {&chart.LeftAxis(), &chart.RightAxis()}) {
        axis->SetExactDateTime(false);
        axis->Grid().SetVisible(false);
    }
    chart.BottomAxis().Grid().SetVisible(false);
    chart.RightAxis().Grid().SetWidth(2);
    chart.RightAxis().SetTickLength(2);
    chart.TopAxis().SetAutomatic(false);
    chart.SetColor(gui::clSilver);
    // No panning at first; restoring the full view after a zoom allows it from then on.
    chart.allowPanning = chart::PanningMode::pmNone;
    chart.OnZoom = [this] { Button("UndoZoom")->setEnabled(true); };
    chart.OnUndoZoom = [this] { Button("UndoZoom")->setEnabled(false); };

    QObject::connect(Button("SpeedButton1"), &QToolButton::clicked, this,
                     [this] { platform::Guarded([this] { SaveAsPicture(); }); });
    QObject::connect(Button("Customise"), &QToolButton::clicked, this, [this] {
        if (OnCustomise)
            platform::Guarded(OnCustomise);
    });
    QObject::connect(print, &QToolButton::clicked, this, [this] {
        if (OnPrintPreview)
            platform::Guarded(OnPrintPreview);
    });
    QObject::connect(undo, &QToolButton::clicked, this, [this] { UndoZoomClick(); });
    QObject::connect(maxSize_, &QComboBox::currentIndexChanged, this, [this] {
        if (OnMaxSizeChange)
            platform::Guarded(OnMaxSizeChange);
    });
    const auto bind = [this](QToolButton* button, std::function<void(bool)>* handler) {
        QObject::connect(button, &QToolButton::clicked, this, [button, handler] {
            if (*handler)
                platform::Guarded([&] { (*handler)(button->isChecked()); });
        });
    };
    bind(one, &OnGraph1Y);
    bind(two, &OnGraph2Y);
    bind(chartTop, &OnChartOnTop);
    bind(viewTop, &OnViewOnTop);
    QObject::connect(scroller_, &QScrollBar::actionTriggered, this, [this](int action) { ScrollerMoved(action); });
    QObject::connect(scroller_, &QScrollBar::sliderReleased, this, [this] { ScrollerMoved(-1); });
}

controls::TExtSpeedButton* GraphWindow::AddButton(const QString& name, const QString& text, const QString& hint,
                                                  bool checkable)
{
    // The tool bar's flat speed buttons; those that stay down are put in their groups by the caller.
    auto* button = new controls::TExtSpeedButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setCheckable(checkable);
    button->SetFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* GraphWindow::Button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

int GraphWindow::PointCount() const
{
    bool ok = false;
    const int count = maxSize_->currentText().toInt(&ok);
    return ok && count > 0 ? count : 100;
}

void GraphWindow::ScrollerMoved(int action)
{
    // Dragging moves the viewer only when the slider is let go; the arrows and the page clicks at once.
    if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction)
        return;
    platform::Guarded([&] {
        int position = action == -1 ? scroller_->value() : scroller_->sliderPosition();
        const int top = scroller_->maximum();
        if (position > top + scroller_->minimum() - scroller_->pageStep() + 1) {
            if (position > top - 1) {
                position = top - 1;
                const QSignalBlocker block(scroller_);
                scroller_->setValue(position);
            } else {
                scroller_->setPageStep(std::min(top + scroller_->minimum() - position, PointCount()));
            }
        }
        if (position != lastScrollPosition) {
            lastScrollPosition = position;
            if (OnScrolled)
                OnScrolled(position);
        }
    });
}

void GraphWindow::SavePicture(chart::Chart& chart, const std::string& fileName)
{
    const std::size_t dot = fileName.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : Upper(fileName.substr(dot));
    if (extension == ".BMP")
        chart::SaveToBitmapFile(chart, fileName);
    else if (extension == ".WMF")
        chart::SaveToWindowsMetafile(chart, fileName);
    else if (extension == ".EMF")
        chart::SaveToEnhancedMetafile(chart, fileName);
}

void GraphWindow::SaveAsPicture()
{
    gui::FileRequest request;
    request.purpose = gui::FileRequest::Purpose::Save;
    request.filter = PictureFilter;
    // The dialog gives a bare name "bmp"; PictureFileName then puts the chosen type's extension in its place when
    // that is another. The name is settled below; replacing a file is confirmed for that name.
    request.defaultExtension = "bmp";
    request.confirmOverwrite = false;
    const auto choice = gui::ChooseFile(request);
    if (!choice)
        return;
    const std::string name = PictureFileName(platform::ToUtf8(choice->fileName), choice->filterIndex);
    if (name.empty())
        return;
    if (platform::FileExists(name) &&
        !gui::Confirm(QString("%1 already exists.\nDo you want to replace it?").arg(platform::FromUtf8(name))))
        return;
    SavePicture(Chart(), name);
}

void GraphWindow::UndoZoomClick()
{
    Chart().SetMaxPointsPerPage(0);
    Chart().allowPanning = chart::PanningMode::pmBoth;
    Chart().UndoZoom();
    Button("UndoZoom")->setEnabled(false);
}

void GraphWindow::ResetGraph()
{
    for (int i = 0; i < Chart().SeriesCount(); ++i)
        Chart().GetSeries(i).Clear();
    scroller_->setRange(0, 100);
    scroller_->setPageStep(100);
    scroller_->setValue(0);
    const QSignalBlocker block(maxSize_);
    maxSize_->setCurrentIndex(0);
}

void GraphWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (OnClosed && !reshowing)
        platform::Guarded(OnClosed);
}

void GraphWindow::wheelEvent(QWheelEvent* event)
{
    // Turning the wheel towards the user does nothing over the graph.
    if (event->angleDelta().y() < 0) {
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

} // namespace viewer
