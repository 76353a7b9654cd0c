#include "modapp/xgauge.h"

#include "platform/qt_text.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace modapp {

namespace {

int Clamp(std::int64_t value)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

XGauge::XGauge(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(100, 20);
    setToolTip("Shows the progress of communications functions");
}

void XGauge::Restart(bool show)
{
    digits_ = true;
    minValue_ = 0;
    maxValue_ = 7700;
    progress_ = 0;
    foreColor_ = QColor(255, 0, 0);
    backColor_ = QColor(255, 255, 255);
    setVisible(show);
    update();
}

void XGauge::SetText(const std::string& text)
{
    const QString value = platform::FromAnsi(text);
    if (value != text_) {
        text_ = value;
        update();
    }
}

void XGauge::SetMinValue(int value)
{
    if (value != minValue_) {
        minValue_ = value;
        update();
    }
}

void XGauge::SetMaxValue(int value)
{
    if (value != maxValue_) {
        maxValue_ = value;
        update();
    }
}

void XGauge::SetProgress(int value)
{
    if (value != progress_ && value >= minValue_ && value <= maxValue_) {
        progress_ = value;
        update();
    }
}

void XGauge::SetDigits(bool on)
{
    digits_ = on;
    update();
}

void XGauge::AddProgress(int step)
{
    // A span of nothing (a program file of two bytes) cannot wrap: the progress only grows.
    const std::int64_t span = maxValue_ - minValue_;
    if (span > 0) {
        const std::int64_t passes = (step + progress_ - minValue_) / span;
        if (passes % 2 != 0)
            std::swap(foreColor_, backColor_);
        minValue_ += span * passes;
        maxValue_ += span * passes;
    }
    progress_ += step;
    setVisible(true);
    update();
}

int XGauge::PercentDone() const
{
    if (maxValue_ == minValue_)
        return 0;
    return Clamp((progress_ - minValue_) * 100 / (maxValue_ - minValue_));
}

QString XGauge::Caption() const
{
    if (progress_ == 0)
        return {};
    return digits_ ? text_ + " " + QString::number(progress_) : text_;
}

void XGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.fillRect(inner, backColor_);
    const int percent = std::clamp(PercentDone(), 0, 100);
    const int fill = std::min(inner.width(), inner.width() * percent / 100);
    if (fill >= 1)
        painter.fillRect(QRect(inner.left(), inner.top(), fill, inner.height()), foreColor_);
    const QString caption = Caption();
    if (!caption.isEmpty()) {
        // White text combined by difference shows in the inverse of whatever lies beneath it.
        painter.setClipRect(inner);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(Qt::white);
        painter.drawText(inner, Qt::AlignCenter, caption);
    }
}

} // namespace modapp
