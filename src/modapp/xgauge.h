// The progress bar of the main window: a span that moves on when the progress steps past its end, with the value
// drawn after the text in the inverse of the colours beneath it.
#pragma once

#include "modules/module_host.h"

#include <QColor>
#include <QWidget>

namespace modapp {

class XGauge : public QWidget, public modules::ProgressGauge {
public:
    explicit XGauge(QWidget* parent = nullptr);

    void Restart(bool show) override;
    void SetVisible(bool visible) override { setVisible(visible); }
    void SetText(const std::string& text) override;
    void SetMinValue(int value) override;
    void SetMaxValue(int value) override;
    void SetProgress(int value) override;
    void SetDigits(bool on) override;
    void AddProgress(int step) override;
    int Progress() const override { return static_cast<int>(progress_); }
    int MaxValue() const override { return static_cast<int>(maxValue_); }

    int MinValue() const { return static_cast<int>(minValue_); }
    int PercentDone() const;
    QColor ForeColor() const { return foreColor_; }
    QColor BackColor() const { return backColor_; }
    /// What the bar shows after its text, empty at 0.
    QString Caption() const;

    QSize sizeHint() const override { return {225, 25}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t minValue_ = 0;
    std::int64_t maxValue_ = 7700;
    std::int64_t progress_ = 0;
    bool digits_ = true;
    QString text_;
    QColor foreColor_{255, 0, 0};
    QColor backColor_{255, 255, 255};
};

} // namespace modapp
