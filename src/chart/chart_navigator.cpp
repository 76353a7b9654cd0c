#include "chart/chart_navigator.h"

#include "platform/connect.h"
#include "platform/gui/drawn_icon.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace chart {

namespace {

constexpr std::array<const char*, NavigatorButtonCount> DefaultHints = {"First",  "Prior", "Next", "Last",  "Insert",
                                                                        "Delete", "Edit",  "Post", "Cancel"};

void Triangle(QPainter& p, double tipX, double baseX)
{
    p.setBrush(p.pen().color());
    p.drawPolygon(QPolygonF({QPointF(baseX, 4), QPointF(tipX, 8), QPointF(baseX, 12)}));
}

void Bar(QPainter& p, double x)
{
    p.drawLine(QPointF(x, 4), QPointF(x, 12));
}

/// The glyphs, drawn on a grid of 16 so that they stay sharp at any scale.
QIcon Glyph(ChartNavigateBtn index)
{
    switch (index) {
    case ChartNavigateBtn::cnbFirst:
        return gui::DrawnIcon([](QPainter& p) {
            Bar(p, 4.5);
            Triangle(p, 6.5, 11.5);
        });
    case ChartNavigateBtn::cnbPrior: return gui::DrawnIcon([](QPainter& p) { Triangle(p, 5.5, 10.5); });
    case ChartNavigateBtn::cnbNext: return gui::DrawnIcon([](QPainter& p) { Triangle(p, 10.5, 5.5); });
    case ChartNavigateBtn::cnbLast:
        return gui::DrawnIcon([](QPainter& p) {
            Triangle(p, 9.5, 4.5);
            Bar(p, 11.5);
        });
    case ChartNavigateBtn::cnbInsert:
        return gui::DrawnIcon([](QPainter& p) {
            p.drawLine(QPointF(8, 3.5), QPointF(8, 12.5));
            p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
        });
    case ChartNavigateBtn::cnbDelete:
        return gui::DrawnIcon([](QPainter& p) { p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8)); });
    case ChartNavigateBtn::cnbEdit:
        return gui::DrawnIcon([](QPainter& p) {
            p.drawLine(QPointF(4, 12), QPointF(11, 5));
            p.drawLine(QPointF(4, 12), QPointF(6, 12));
        });
    case ChartNavigateBtn::cnbPost:
        return gui::DrawnIcon([](QPainter& p) { p.drawPolyline(QPolygonF({{3.5, 8.5}, {6.5, 11.5}, {12.5, 4.5}})); });
    case ChartNavigateBtn::cnbCancel:
        return gui::DrawnIcon([](QPainter& p) {
            p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
            p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        });
    }
    return {};
}

} // namespace

NavigatorLayout FitNavigatorButtons(int width, int height, int visibleCount, bool aligned, bool framed)
{
    const int count = std::max(1, visibleCount);
    NavigatorLayout layout;
    int w = std::max(width, count * NavigatorMinButtonWidth);
    const int h = std::max(height, NavigatorMinButtonHeight);
    layout.height = framed ? h - 4 : h;
    const int buttonWidth = w / count;
    if (!aligned)
        w = count * buttonWidth;
    layout.width = w;
    const int rest = w - count * buttonWidth;
    int running = count / 2;
    for (int i = 0; i < visibleCount; ++i) {
        int extra = 0;
        if (rest != 0) {
            running -= rest;
            if (running < 0) {
                running += count;
                extra = 1;
            }
        }
        layout.widths.push_back(buttonWidth + extra);
    }
    return layout;
}

ChartNavButton::ChartNavButton(CustomChartNavigator& navigator, ChartNavigateBtn index)
    : QToolButton(&navigator), navigator_(navigator), index_(index)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setAutoRepeat(true);
    setAutoRepeatDelay(400);
    setAutoRepeatInterval(100);
    setIcon(Glyph(index));
    setIconSize(QSize(16, 16));
    setEnabled(false);
}

void ChartNavButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!navigator_.hasFocus() || navigator_.FocusedButton() != static_cast<int>(index_))
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = QRect(QPoint(3, 3), QPoint(width() - 4, height() - 4));
    if (isDown())
        option.rect.translate(1, 1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

CustomChartNavigator::CustomChartNavigator(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    int x = 0;
    for (int i = 0; i < NavigatorButtonCount; ++i) {
        auto* button = new ChartNavButton(*this, static_cast<ChartNavigateBtn>(i));
        button->setGeometry(x, 0, NavigatorMinButtonWidth, NavigatorMinButtonHeight);
        button->installEventFilter(this);
        platform::Connect(button, &QToolButton::clicked, this,
                          [this, i] { BtnClick(static_cast<ChartNavigateBtn>(i)); });
        buttons_[static_cast<std::size_t>(i)] = button;
        x += NavigatorMinButtonWidth;
    }
    InitHints();
    resize(241, 25);
}

QSize CustomChartNavigator::sizeHint() const
{
    return {241, 25};
}

QSize CustomChartNavigator::minimumSizeHint() const
{
    const int visible = static_cast<int>(std::count_if(
        buttons_.begin(), buttons_.end(), [this](const ChartNavButton* b) { return b->isVisibleTo(this); }));
    return {std::max(1, visible) * NavigatorMinButtonWidth, NavigatorMinButtonHeight};
}

void CustomChartNavigator::SetCustomHints(const QStringList& hints)
{
    customHints_ = hints;
    InitHints();
}

void CustomChartNavigator::InitHints()
{
    for (int i = 0; i < NavigatorButtonCount; ++i)
        buttons_[static_cast<std::size_t>(i)]->setToolTip(
            QString::fromLatin1(DefaultHints[static_cast<std::size_t>(i)]));
    for (int i = 0; i < std::min<int>(NavigatorButtonCount, static_cast<int>(customHints_.size())); ++i) {
        if (!customHints_[i].isEmpty())
            buttons_[static_cast<std::size_t>(i)]->setToolTip(customHints_[i]);
    }
}

void CustomChartNavigator::SetAligned(bool aligned)
{
    aligned_ = aligned;
    FitButtons();
}

void CustomChartNavigator::SetFramed(bool framed)
{
    setFrameShape(framed ? QFrame::Box : QFrame::NoFrame);
    FitButtons();
}

void CustomChartNavigator::FitButtons()
{
    if (fitting_)
        return;
    fitting_ = true;
    const int visible = static_cast<int>(std::count_if(
        buttons_.begin(), buttons_.end(), [this](const ChartNavButton* b) { return b->isVisibleTo(this); }));
    const NavigatorLayout layout =
        FitNavigatorButtons(width(), height(), visible, aligned_, frameShape() != QFrame::NoFrame);
    const int top = frameShape() != QFrame::NoFrame ? 2 : 0;
    int x = frameShape() != QFrame::NoFrame ? 2 : 0;
    std::size_t next = 0;
    for (ChartNavButton* button : buttons_) {
        if (!button->isVisibleTo(this)) {
            button->setGeometry(width() + 1, 0, layout.widths.empty() ? 0 : layout.widths[0], height());
            continue;
        }
        const int w = layout.widths[next++];
        button->setGeometry(x, top, w, layout.height);
        x += w;
    }
    const int h = std::max(height(), NavigatorMinButtonHeight);
    if (layout.width != width() || h != height())
        resize(layout.width, h);
    fitting_ = false;
}

void CustomChartNavigator::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FitButtons();
}

void CustomChartNavigator::Click(ChartNavigateBtn index)
{
    BtnClick(index);
}

void CustomChartNavigator::BtnClick(ChartNavigateBtn index)
{
    EnableButtons();
    if (OnButtonClicked)
        OnButtonClicked(index);
}

void CustomChartNavigator::SetFocusedButton(int index)
{
    if (index == focused_)
        return;
    const int old = focused_;
    focused_ = index;
    buttons_[static_cast<std::size_t>(old)]->update();
    buttons_[static_cast<std::size_t>(index)]->update();
}

void CustomChartNavigator::MoveFocus(int step)
{
    for (int i = focused_ + step; i >= 0 && i < NavigatorButtonCount; i += step) {
        if (buttons_[static_cast<std::size_t>(i)]->isVisibleTo(this)) {
            SetFocusedButton(i);
            return;
        }
    }
}

void CustomChartNavigator::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space: {
        ChartNavButton* button = buttons_[static_cast<std::size_t>(focused_)];
        if (button->isEnabled())
            button->click();
        break;
    }
    case Qt::Key_Left: MoveFocus(-1); break;
    case Qt::Key_Right: MoveFocus(1); break;
    default: QFrame::keyPressEvent(event); return;
    }
    event->accept();
}

void CustomChartNavigator::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    buttons_[static_cast<std::size_t>(focused_)]->update();
}

void CustomChartNavigator::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    buttons_[static_cast<std::size_t>(focused_)]->update();
}

void CustomChartNavigator::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        EnableButtons();
}

bool CustomChartNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* button = qobject_cast<ChartNavButton*>(watched)) {
            const bool tabStop = focusPolicy() != Qt::NoFocus;
            SetFocusedButton(static_cast<int>(button->Index()));
            if (tabStop && !hasFocus())
                setFocus(Qt::MouseFocusReason);
        }
    }
    return QFrame::eventFilter(watched, event);
}

ChartPageNavigator::ChartPageNavigator(QWidget* parent) : CustomChartNavigator(parent)
{
    for (int i = static_cast<int>(ChartNavigateBtn::cnbInsert); i < NavigatorButtonCount; ++i)
        Button(static_cast<ChartNavigateBtn>(i)).hide();
    FitButtons();
}

ChartPageNavigator::~ChartPageNavigator()
{
    SetChart(nullptr);
}

void ChartPageNavigator::SetChart(chart::Chart* chart)
{
    if (chart == chart_)
        return;
    if (chart_)
        chart_->RemoveListener(*this);
    chart_ = chart;
    if (chart_)
        chart_->AddListener(*this);
    EnableButtons();
}

void ChartPageNavigator::PlotEvent(chart::Chart& /*sender*/, const chart::PlotEvent& event)
{
    if (event.kind == chart::PlotEvent::ChangePage ||
        (event.kind == chart::PlotEvent::Series && event.seriesKind == SeriesEventKind::Refreshed))
        EnableButtons();
}

void ChartPageNavigator::EnableButtons()
{
    const bool back = chart_ && isEnabled() && chart_->Page() > 1;
    const bool forward = chart_ && isEnabled() && chart_->Page() < chart_->NumPages();
    Button(ChartNavigateBtn::cnbFirst).setEnabled(back);
    Button(ChartNavigateBtn::cnbPrior).setEnabled(back);
    Button(ChartNavigateBtn::cnbNext).setEnabled(forward);
    Button(ChartNavigateBtn::cnbLast).setEnabled(forward);
}

void ChartPageNavigator::BtnClick(ChartNavigateBtn index)
{
    if (chart_) {
        const int page = chart_->Page(), pages = chart_->NumPages();
        switch (index) {
        case ChartNavigateBtn::cnbFirst:
            if (page > 1)
                chart_->SetPage(1);
            break;
        case ChartNavigateBtn::cnbPrior:
            if (page > 1)
                chart_->SetPage(page - 1);
            break;
        case ChartNavigateBtn::cnbNext:
            if (page < pages)
                chart_->SetPage(page + 1);
            break;
        case ChartNavigateBtn::cnbLast:
            if (page < pages)
                chart_->SetPage(pages);
            break;
        default: break;
        }
    }
    CustomChartNavigator::BtnClick(index);
}

} // namespace chart
