#include "chart/chart_preview.h"

#include "platform/connect.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/qt_printer.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace chart {

namespace {

constexpr int Opposite[4] = {2, 3, 0, 1};

int& Margin(Rect& r, int side)
{
    switch (side) {
    case 0: return r.left;
    case 1: return r.top;
    case 2: return r.right;
    default: return r.bottom;
    }
}

gui::QtPrinter* QtCurrentPrinter()
{
    return dynamic_cast<gui::QtPrinter*>(&gui::CurrentPrinter());
}

std::optional<std::pair<int, int>> AskPageRange(QWidget* parent, int pages)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Print"));
    auto* form = new QFormLayout;
    auto* from = new QSpinBox;
    auto* to = new QSpinBox;
    for (QSpinBox* edit : {from, to})
        edit->setRange(1, pages);
    from->setValue(1);
    to->setValue(pages);
    form->addRow(QObject::tr("&From page:"), from);
    form->addRow(QObject::tr("&To page:"), to);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair(std::min(from->value(), to->value()), std::max(from->value(), to->value()));
}

} // namespace

PreviewPrinters DefaultPreviewPrinters()
{
    PreviewPrinters p;
    p.installed = [] {
        if (QtCurrentPrinter())
            return gui::QtPrinter::InstalledPrinters();
        const gui::Printer& printer = gui::CurrentPrinter();
        return printer.IsAvailable() ? QStringList{printer.Name()} : QStringList{};
    };
    p.current = [] {
        if (gui::QtPrinter* qt = QtCurrentPrinter()) {
            if (qt->Device().outputFormat() != QPrinter::NativeFormat)
                return -1;
            return static_cast<int>(gui::QtPrinter::InstalledPrinters().indexOf(qt->Name()));
        }
        return gui::CurrentPrinter().IsAvailable() ? 0 : -1;
    };
    p.select = [](int index) {
        if (gui::QtPrinter* qt = QtCurrentPrinter()) {
            const QStringList names = gui::QtPrinter::InstalledPrinters();
            if (index >= 0 && index < names.size())
                qt->SelectPrinter(names[index]);
        }
    };
    p.printToPdf = [](const QString& fileName) {
        if (gui::QtPrinter* qt = QtCurrentPrinter())
            qt->PrintToPdf(fileName);
    };
    p.setup = [](QWidget* parent) {
        gui::QtPrinter* qt = QtCurrentPrinter();
        if (!qt)
            return false;
        QPageSetupDialog dialog(&qt->Device(), parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return p;
}

ChartPreview::ChartPreview(QWidget* parent, PreviewPrinters printers)
    : QDialog(parent), AskPages(AskPageRange), printerChoice_(std::move(printers))
{
    setWindowTitle(tr("Chart Print Preview"));
    setSizeGripEnabled(true);

    printers_ = new QComboBox;
    printers_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    printers_->setMinimumContentsLength(16);
    printers_->setPlaceholderText(tr("No printer"));
    auto* printerLabel = new QLabel(tr("P&rinter:"));
    printerLabel->setBuddy(printers_);
    setup_ = new QPushButton(tr("&Setup..."));
    print_ = new QPushButton(tr("&Print"));
    close_ = new QPushButton(tr("Close"));
    close_->setDefault(true);
    for (QPushButton* b : {setup_, print_, close_})
        b->setAutoDefault(false);
    close_->setDefault(true);
    auto* top = new QHBoxLayout;
    top->addWidget(printerLabel);
    top->addWidget(printers_, 1);
    top->addWidget(setup_);
    top->addSpacing(12);
    top->addWidget(print_);
    top->addWidget(close_);

    orientation_ = new QGroupBox(tr("Orien&tation:"));
    portrait_ = new QRadioButton(tr("P&ortrait"));
    landscape_ = new QRadioButton(tr("&Landscape"));
    auto* orientationLayout = new QVBoxLayout(orientation_);
    orientationLayout->addWidget(portrait_);
    orientationLayout->addWidget(landscape_);

    margins_ = new QGroupBox(tr("Margins (%)"));
    auto* grid = new QGridLayout(margins_);
    const char* tips[4] = {"Left", "Top", "Right", "Bottom"};
    for (int side = 0; side < 4; ++side) {
        auto* edit = new QSpinBox;
        edit->setRange(0, 100);
        edit->setSingleStep(5);
        edit->setToolTip(tr(tips[side]));
        marginEdits_[side] = edit;
        platform::Connect(edit, &QSpinBox::valueChanged, this, [this, side](int value) { MarginChanged(side, value); });
    }
    for (QSpinBox* edit : marginEdits_)
        edit->setFixedWidth(edit->sizeHint().width());
    grid->addWidget(marginEdits_[1], 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(marginEdits_[0], 1, 0);
    grid->addWidget(marginEdits_[2], 1, 1);
    grid->addWidget(marginEdits_[3], 2, 0, 1, 2, Qt::AlignHCenter);

    detail_ = new QGroupBox(tr("Detail:"));
    resolution_ = new QSlider(Qt::Horizontal);
    resolution_->setRange(0, 100);
    resolution_->setSingleStep(2);
    resolution_->setTickInterval(10);
    resolution_->setTickPosition(QSlider::TicksBelow);
    auto* detailLayout = new QGridLayout(detail_);
    detailLayout->addWidget(new QLabel(tr("More")), 0, 0, Qt::AlignLeft);
    detailLayout->addWidget(new QLabel(tr("Normal")), 0, 1, Qt::AlignRight);
    detailLayout->addWidget(resolution_, 1, 0, 1, 2);

    reset_ = new QPushButton(tr("Reset &Margins"));
    reset_->setAutoDefault(false);
    reset_->setEnabled(false);
    viewMargins_ = new QCheckBox(tr("&View Margins"));
    viewMargins_->setChecked(true);
    proportional_ = new QCheckBox(tr("Proport&ional"));
    proportional_->setChecked(true);
    navigator_ = new ChartPageNavigator;
    navigator_->SetAligned(true);
    navigator_->setWhatsThis(tr("Moves through the pages of the chart."));

    auto* left = new QVBoxLayout;
    left->addWidget(orientation_);
    left->addWidget(margins_);
    left->addWidget(detail_);
    left->addWidget(reset_);
    left->addWidget(viewMargins_);
    left->addWidget(proportional_);
    left->addStretch(1);
    left->addWidget(navigator_);

    panel_ = new PlotPreviewPanel;
    panel_->setMinimumSize(300, 220);
    panel_->HasPrinter = [this] { return HasPrinter(); };
    auto* body = new QHBoxLayout;
    body->addLayout(left, 0);
    body->addWidget(panel_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    resize(720, 480);

    platform::Connect(printers_, &QComboBox::activated, this, &ChartPreview::ChoosePrinter);
    platform::Connect(setup_, &QPushButton::clicked, this, &ChartPreview::SetupPrinter);
    platform::Connect(print_, &QPushButton::clicked, this, &ChartPreview::PrintChart);
    platform::Connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    platform::Connect(portrait_, &QRadioButton::clicked, this, &ChartPreview::OrientationClicked);
    platform::Connect(landscape_, &QRadioButton::clicked, this, &ChartPreview::OrientationClicked);
    platform::Connect(reset_, &QPushButton::clicked, this, &ChartPreview::ResetMargins);
    platform::Connect(viewMargins_, &QCheckBox::toggled, this, [this](bool on) {
        panel_->showMargins = on;
        panel_->update();
    });
    platform::Connect(proportional_, &QCheckBox::toggled, this, &ChartPreview::ProportionalClicked);
    platform::Connect(resolution_, &QSlider::valueChanged, this, &ChartPreview::ResolutionChanged);
    navigator_->OnButtonClicked = [this](ChartNavigateBtn) { panel_->update(); };
    panel_->OnChangeMargins = [this](bool disableProportional, const Rect& margins) {
        FillMarginEdits(margins);
        if (disableProportional && chart_) {
            chart_->printProportional = false;
            filling_ = true;
            proportional_->setChecked(false);
            filling_ = false;
        }
        reset_->setEnabled(allowMargins && chart_ && chart_->printMargins != remembered_);
    };
}

ChartPreview::~ChartPreview()
{
    navigator_->SetChart(nullptr);
}

bool ChartPreview::PdfChosen() const
{
    return printers_->count() > 0 && printers_->currentIndex() == printers_->count() - 1;
}

bool ChartPreview::HasPrinter() const
{
    return PdfChosen() || printers_->currentIndex() >= 0;
}

void ChartPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window is shown again after its stay-on-top flag changes; only the first showing sets it up.
    if (shown_)
        return;
    FirstShow();
    shown_ = true;
}

void ChartPreview::FirstShow()
{
    unsetCursor();
    panel_->SetPanel(chart_);
    LoadPrinters();
    if (HasPrinter()) {
        panel_->Printer().SetOrientation(gui::PrinterOrientation::Landscape);
        ShowOrientation();
    }
    EnablePrinting();
    if (chart_) {
        filling_ = true;
        proportional_->setChecked(chart_->printProportional);
        resolution_->setValue(chart_->printResolution + 100);
        filling_ = false;
        remembered_ = chart_->printMargins;
        ApplyProportional();
        navigator_->SetChart(chart_);
    } else {
        navigator_->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{proportional_, resolution_, margins_, print_})
            w->setEnabled(false);
    }
    changing_ = false;
}

void ChartPreview::LoadPrinters()
{
    printers_->clear();
    printers_->addItems(printerChoice_.installed());
    printers_->addItem(tr(PdfFilePrinter));
    // The preview opens on a printer that can print: the current one, else the first installed, else a PDF file.
    int current = printerChoice_.current();
    if (current < 0 || current >= printers_->count())
        current = printers_->count() > 1 ? 0 : printers_->count() - 1;
    printers_->setCurrentIndex(current);
}

void ChartPreview::EnablePrinting()
{
    const bool has = HasPrinter();
    print_->setEnabled(has && chart_);
    orientation_->setEnabled(has && allowOrientation);
    setup_->setEnabled(has && !PdfChosen() && allowSetup);
}

void ChartPreview::ShowOrientation()
{
    const bool landscape = panel_->Printer().Orientation() == gui::PrinterOrientation::Landscape;
    (landscape ? landscape_ : portrait_)->setChecked(true);
}

void ChartPreview::FillMarginEdits(const Rect& margins)
{
    const bool former = filling_;
    filling_ = true;
    Rect m = margins;
    for (int side = 0; side < 4; ++side)
        marginEdits_[side]->setValue(Margin(m, side));
    filling_ = former;
}

void ChartPreview::ApplyProportional()
{
    if (!chart_)
        return;
    if (chart_->printProportional && HasPrinter()) {
        panel_->RecalcProportional(*chart_);
        remembered_ = chart_->printMargins;
    }
    FillMarginEdits(chart_->printMargins);
    panel_->update();
}

void ChartPreview::MarginChanged(int side, int value)
{
    if (!shown_ || !chart_)
        return;
    Rect& margins = chart_->printMargins;
    if (value + Margin(margins, Opposite[side]) >= 100) {
        // The opposite margins would leave no paper between them.
        const QSignalBlocker block(marginEdits_[side]);
        marginEdits_[side]->setValue(Margin(margins, side));
        return;
    }
    Margin(margins, side) = value;
    if (filling_)
        return;
    panel_->update();
    reset_->setEnabled(allowMargins && margins != remembered_);
    proportional_->setChecked(false);
}

void ChartPreview::ChoosePrinter(int index)
{
    if (index >= 0 && index < printers_->count() - 1)
        printerChoice_.select(index);
    EnablePrinting();
    if (!HasPrinter())
        return;
    ShowOrientation();
    OrientationClicked();
}

void ChartPreview::SetupPrinter()
{
    printerChoice_.setup(this);
    LoadPrinters();
    ShowOrientation();
    EnablePrinting();
    panel_->update();
}

void ChartPreview::OrientationClicked()
{
    if (!HasPrinter())
        return;
    panel_->Printer().SetOrientation(landscape_->isChecked() ? gui::PrinterOrientation::Landscape
                                                             : gui::PrinterOrientation::Portrait);
    ApplyProportional();
    panel_->update();
}

void ChartPreview::ResetMargins()
{
    if (!chart_)
        return;
    chart_->printMargins = remembered_;
    FillMarginEdits(remembered_);
    panel_->update();
    reset_->setEnabled(false);
}

void ChartPreview::ProportionalClicked(bool checked)
{
    if (filling_ || !chart_)
        return;
    chart_->printProportional = checked;
    ApplyProportional();
}

void ChartPreview::ResolutionChanged(int position)
{
    if (filling_ || !chart_)
        return;
    chart_->printResolution = position - 100;
    panel_->update();
}

void ChartPreview::PrintChart()
{
    if (!chart_)
        return;
    if (!HasPrinter())
        throw gui::ENoPrinter();
    std::optional<std::pair<int, int>> pages;
    if (chart_->NumPages() > 1) {
        pages = AskPages(this, chart_->NumPages());
        if (!pages)
            return;
    }
    if (PdfChosen()) {
        gui::FileRequest request;
        request.purpose = gui::FileRequest::Purpose::Save;
        request.title = tr("Print to PDF file");
        request.filter = "PDF files (*.pdf)|*.pdf";
        request.defaultExtension = "pdf";
        const std::optional<gui::FileChoice> choice = gui::ChooseFile(request);
        if (!choice)
            return;
        printerChoice_.printToPdf(choice->fileName);
    }
    if (pages)
        panel_->PrintPages(pages->first, pages->second);
    else
        panel_->Print();
}

void ShowChartPreview(QWidget* owner, chart::Chart& chart)
{
    platform::WithCleanUp(
        [&] {
            ChartPreview preview(owner);
            preview.SetChart(&chart);
            preview.exec();
        },
        [&] { chart.Invalidate(); });
}

} // namespace chart
