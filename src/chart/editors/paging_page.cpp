#include "chart/editors/paging_page.h"

#include "chart/chart_texts.h"
#include "platform/numbers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace chart::editors {

namespace {

/// The points per page, where an empty edit is a choice too: no paging.
class PointsValidator : public QIntValidator {
public:
    using QIntValidator::QIntValidator;
    State validate(QString& input, int& pos) const override
    {
        return input.trimmed().isEmpty() ? Acceptable : QIntValidator::validate(input, pos);
    }
};

} // namespace

FormPlotPage::FormPlotPage(QWidget* parent, Chart& chart) : QWidget(parent), chart_(chart)
{
    bindings_.active = false;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    points_ = new QLineEdit;
    points_->setValidator(new PointsValidator(0, 32000, points_));
    points_->setMaximumWidth(80);
    bindings_.Text(
        *points_, [this] { return QString::number(chart_.MaxPointsPerPage()); },
        [this](const QString& text) {
            // An empty edit means no paging.
            chart_.SetMaxPointsPerPage(text.trimmed().isEmpty() ? 0 : platform::StrToInt(text.toStdString()));
            ShowPage();
        });
    form->addRow("P&oints per Page:", points_);
    auto* scaleLast = new QCheckBox("&Scale Last Page");
    bindings_.Check(
        *scaleLast, [this] { return chart_.ScaleLastPage(); }, [this](bool on) { chart_.SetScaleLastPage(on); });
    auto* currentLegend = new QCheckBox("&Current page Legend");
    bindings_.Check(
        *currentLegend, [this] { return chart_.Legend().CurrentPage(); },
        [this](bool on) { chart_.Legend().SetCurrentPage(on); });
    form->addRow(scaleLast);
    form->addRow(currentLegend);
    layout->addLayout(form);
    navigator_ = new ChartPageNavigator;
    navigator_->SetChart(&chart_);
    navigator_->OnButtonClicked = [this](ChartNavigateBtn) { ShowPage(); };
    layout->addWidget(navigator_, 0, Qt::AlignLeft);
    pageLabel_ = new QLabel;
    layout->addWidget(pageLabel_);
    layout->addStretch();
}

void FormPlotPage::ShowPage()
{
    pageLabel_->setText(QString::fromStdString(
        FormatText("Page %d of %d", {std::to_string(chart_.Page()), std::to_string(chart_.NumPages())})));
}

void FormPlotPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bindings_.Fill();
    ShowPage();
    bindings_.active = true;
}

} // namespace chart::editors
