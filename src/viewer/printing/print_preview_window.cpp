#include "viewer/printing/print_preview_window.h"

#include "controls/control_utils.h"
#include "controls/speed_button.h"
#include "controls/spin_edits.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"
#include "platform/gui/qt_printer.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "viewer/help_topics.h"
#include "viewer/main_window/column_heading.h"
#include "viewer/main_window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace viewer {

namespace {

printpreview::DocFont ArialPixels(int height)
{
    printpreview::DocFont font;
    font.name = "Arial";
    font.height = height;
    return font;
}

} // namespace

// ---- Print range

PrintRangeDialog::PrintRangeDialog(int pageCount, QWidget* parent) : QDialog(parent), pageCount_(pageCount)
{
    setObjectName("PrntRange");
    setWindowTitle("Print...");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Print range", this);
    auto* grid = new QGridLayout(group);
    all_ = new QRadioButton("&All", group);
    all_->setChecked(true);
    pages_ = new QRadioButton("Pages", group);
    first_ = new controls::TExtSpinEdit(group);
    first_->setObjectName("first");
    last_ = new controls::TExtSpinEdit(group);
    last_->setObjectName("last");
    // Both ends stay within the pages there are. With a single page both bounds are 1, which the edit takes for no
    // range at all, so Range() keeps the ends within the pages as well.
    for (controls::TExtSpinEdit* edit : {first_, last_}) {
        edit->SetMinValue(1);
        edit->SetMaxValue(std::max(pageCount, 1));
        edit->SetValue(1);
        // Room for a page number of five digits beside the square spin button, as in a dialog of this size.
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(6, '0')) + edit->sizeHint().height());
    }
    grid->addWidget(all_, 0, 0);
    grid->addWidget(pages_, 1, 0);
    // A label shows its "&" as the underline of its accelerator only when it has a buddy to give the focus to.
    auto* from = new QLabel("&from", group);
    from->setBuddy(first_);
    auto* to = new QLabel("&to", group);
    to->setBuddy(last_);
    grid->addWidget(from, 1, 1);
    grid->addWidget(first_, 1, 2);
    grid->addWidget(to, 1, 3);
    grid->addWidget(last_, 1, 4);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Either end changed, typed or stepped, picks "Pages".
    for (controls::TExtSpinEdit* edit : {first_, last_})
        edit->OnChange = [this] { pages_->setChecked(true); };
}

std::pair<int, int> PrintRangeDialog::Range() const
{
    const auto page = [this](const controls::TExtSpinEdit& edit) {
        return std::clamp(edit.IntegerValue(), 1, std::max(pageCount_, 1));
    };
    const int first = page(*first_);
    const int last = page(*last_);
    return {std::min(first, last), std::max(first, last)};
}

// ---- The preview

PrintPreviewWindow::PrintPreviewWindow(MainWindow& main, QWidget* parent) : QWidget(parent, Qt::Window), main_(main)
{
    setObjectName("PreviewForm");
    setWindowTitle(PreviewCaption);
    resize(554, 393);
    gui::AddHelpKey(*this, HelpTopics::TextPreview);
    controls::CloseOnEscape(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    const auto separator = [&] { row->addSpacing(10); };
    row->addWidget(AddButton("SpeedButton1", "|<", "First Page"));
    row->addWidget(AddButton("SpeedButton2", "<", "Previous Page"));
    row->addWidget(AddButton("SpeedButton3", ">", "Next Page"));
    row->addWidget(AddButton("SpeedButton4", ">|", "Last Page"));
    separator();
    row->addWidget(AddButton("PrintAll", "Print", "Print"));
    // Printing the page on view alone is there but not offered.
    auto* printPage = AddButton("PrintThisOne", "Print Page", "Print Page");
    printPage->setVisible(false);
    row->addWidget(printPage);
    separator();
    row->addWidget(AddButton("ZoomWidth", "Width", "Page Width"));
    row->addWidget(AddButton("ZoomFull", "Page", "Full Page"));
    separator();
    row->addWidget(AddButton("PortraitBtn", "Portrait", "Portrait"));
    row->addWidget(AddButton("LandscapeBtn", "Landscape", "Landscape"));
    separator();
    row->addWidget(AddButton("SpeedButton5", "&Help", "Help Page"));
    separator();
    row->addWidget(AddButton("SpeedButton11", "&Close", "Close Print Preview"));
    row->addStretch(1);
    layout->addWidget(bar);

    preview_ = new printpreview::DocPreview(this);
    preview_->setObjectName("DocPreview1");
    layout->addWidget(preview_, 1);
    status_ = new QStatusBar(this);
    pageText_ = new QLabel(status_);
    pageText_->setMinimumWidth(100);
    status_->addWidget(pageText_);
    for (const char* text : {"Zoom In", "Left Click", "Zoom Out", "Shift+Left Click", "Panning", "Right  Click"})
        status_->addWidget(new QLabel(text, status_));
    layout->addWidget(status_);

    preview_->Header().SetAlignment(printpreview::Alignment::Center);
    preview_->Header().SetFont(ArialPixels(13));
    preview_->Header().SetShowLine(false);
    printpreview::DocPen headerPen = preview_->Header().Pen();
    headerPen.width = 2;
    preview_->Header().SetPen(headerPen);
    preview_->Footer().SetAlignment(printpreview::Alignment::Left);
    preview_->Footer().SetFont(ArialPixels(13));
    preview_->Footer().SetCaption(FooterCaption);
    preview_->SetMaxZoom(200);
    preview_->OnPageChange = [this](int) { PageChanged(); };

    const auto bind = [this](const char* name, const std::function<void()>& handler) {
        connect(Button(name), &QToolButton::clicked, this, [handler] { platform::Guarded(handler); });
    };
    bind("SpeedButton1", [this] { preview_->FirstPage(); });
    bind("SpeedButton2", [this] { preview_->PrevPage(); });
    bind("SpeedButton3", [this] { preview_->NextPage(); });
    bind("SpeedButton4", [this] { preview_->LastPage(); });
    bind("PrintAll", [this] { PrintAll(); });
    bind("PrintThisOne", [this] { PrintThisOne(); });
    bind("ZoomWidth", [this] { preview_->ZoomToWidth(); });
    bind("ZoomFull", [this] { preview_->ZoomToPage(); });
    bind("PortraitBtn", [this] { SetOrientation(printpreview::DocOrientation::Portrait); });
    bind("LandscapeBtn", [this] { SetOrientation(printpreview::DocOrientation::Landscape); });
    bind("SpeedButton5", [] { gui::ShowHelp(HelpTopics::TextPreview); });
    bind("SpeedButton11", [this] { close(); });

    ExecRange = [](PrintRangeDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    ChoosePrinter = [this] {
        auto* printer = dynamic_cast<gui::QtPrinter*>(&gui::CurrentPrinter());
        if (!printer)
            return true;
        QPrintDialog dialog(&printer->Device(), this);
        // The pages were chosen in "Print..." already: the dialog offers printer, paper and copies alone.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                          QAbstractPrintDialog::PrintShowPageSize);
        // Qt's dialog on this platform shows its range group all the same, with its own "Pages from ... to": it is
        // hidden once the dialog is up, so that the user meets one page range only.
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (auto* range = dialog.findChild<QWidget*>("gbPrintRange"))
                range->hide();
        });
        return dialog.exec() == QDialog::Accepted;
    };
}

PrintPreviewWindow::~PrintPreviewWindow()
{
    StopWork();
}

QToolButton* PrintPreviewWindow::AddButton(const QString& name, const QString& text, const QString& hint)
{
    // The tool bar's flat speed buttons.
    auto* button = new controls::TExtSpeedButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->SetFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* PrintPreviewWindow::Button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

void PrintPreviewWindow::PageChanged()
{
    pageText_->setText(QString("Page %1 of %2").arg(preview_->CurrentPage()).arg(preview_->GetPageCount()));
}

QString PrintPreviewWindow::Title() const
{
    const std::string name = main_.DataFile().Filename();
    QString title = name.empty() ? QString("No file") : platform::FromUtf8(platform::ExpandFileName(name));
    if (!main_.DataFile().Header().valid && main_.Viewer().Tag() != 0)
        title += " - Array " + main_.ArraysBox().currentText();
    return title;
}

LayoutSettings PrintPreviewWindow::Settings() const
{
    LayoutSettings settings;
    BigViewer& viewer = main_.Viewer();
    if (main_.DataFile().Header().valid || viewer.Tag() != 0) {
        // The labels as the view stands now, also when a change of it has not been painted yet.
        main_.Heading().Build();
        settings.pageTitle = main_.Heading().HeadingText();
    } else
        settings.pageTitle = "More than one array ID in file selected";
    settings.headerFont = preview_->Header().Font();
    const QFont font = viewer.font();
    settings.textFont.name = font.family();
    settings.textFont.size = font.pointSize() > 0 ? font.pointSize() : 10;
    settings.left = preview_->Margins().left.Value();
    settings.right = preview_->Margins().right.Value();
    settings.top = preview_->Margins().top.Value();
    settings.bottom = preview_->Margins().bottom.Value();
    settings.pageWidth = preview_->PageWidth().Value();
    settings.pageHeight = preview_->PageHeight().Value();
    settings.tabbed = viewer.Tabbed();
    settings.tabWidth = viewer.TabWidth();
    settings.icon = QApplication::windowIcon().pixmap(64, 64).toImage();
    return settings;
}

void PrintPreviewWindow::Open()
{
    show();
    raise();
    Paginate();
}

void PrintPreviewWindow::TakePrinterPaper()
{
    // To a tenth of a millimetre, as paper sizes are given, whatever the printer's pixels round them to.
    const QSizeF paper = preview_->Printer().PaperMillimetres();
    const auto tenths = [](double millimetres) { return std::round(millimetres * 10) / 10; };
    if (paper.width() > 0 && paper.height() > 0)
        preview_->SetPaperDimensions(printpreview::Units::Millimetres, tenths(paper.width()), tenths(paper.height()));
}

bool PrintPreviewWindow::ChooseSheet()
{
    gui::Printer& printer = preview_->Printer();
    const bool landscape = preview_->Orientation() == printpreview::DocOrientation::Landscape;
    printer.SetOrientation(landscape ? gui::PrinterOrientation::Landscape : gui::PrinterOrientation::Portrait);
    if (!ChoosePrinter())
        return false;
    // Another paper or the other orientation chosen for the printer: the pages are laid out again on the sheet that
    // will print, and the preview shows it.
    const auto orientation = printer.Orientation() == gui::PrinterOrientation::Landscape
                                 ? printpreview::DocOrientation::Landscape
                                 : printpreview::DocOrientation::Portrait;
    const std::int32_t width = preview_->PageWidth().Value();
    const std::int32_t height = preview_->PageHeight().Value();
    if (orientation != preview_->Orientation()) {
        preview_->Clear();
        preview_->SetOrientation(orientation);
    }
    TakePrinterPaper();
    if (orientation != laidOutOrientation_ || width != preview_->PageWidth().Value() ||
        height != preview_->PageHeight().Value() || laidOutFile_ != main_.DataFile().Filename())
        Paginate();
    return true;
}

int PrintPreviewWindow::Paginate()
{
    StopWork();
    TakePrinterPaper();
    laidOutOrientation_ = preview_->Orientation();
    laidOutFile_ = main_.DataFile().Filename();
    const LayoutSettings settings = Settings();
    preview_->Header().SetLiteralCaption(Title());
    engine::DataFile& file = main_.DataFile();
    const int listIndex = main_.Viewer().Tag();
    const LineSource source = FileLines(file, listIndex);

    QDialog dialog(this);
    dialog.setObjectName("Printing");
    dialog.setWindowTitle("Paginating");
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    QFont arial("Arial");
    arial.setPixelSize(13);
    dialog.setFont(arial);
    dialog.resize(192, 67);
    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel("Paginating page", &dialog), 0, 0);
    auto* pageNo = new QLabel("1", &dialog);
    pageNo->setObjectName("PageNo");
    grid->addWidget(pageNo, 0, 1);
    auto* abort = new QPushButton("&Abort", &dialog);
    abort->setObjectName("Abort");
    grid->addWidget(abort, 1, 0, 1, 2, Qt::AlignCenter);

    auto page = std::make_shared<std::atomic<int>>(1);
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<LayoutResult>();
    bool aborted = false;
    worker_ = std::jthread([settings, source, page, done, result](std::stop_token stop) {
        *result = LayOutText(settings, source, std::move(stop), [&](int number) { page->store(number); });
        done->store(true);
    });
    connect(abort, &QPushButton::clicked, &dialog, [&] {
        aborted = true;
        worker_.request_stop();
    });
    QTimer poll;
    poll.setInterval(30);
    connect(&poll, &QTimer::timeout, &dialog, [&] {
        pageNo->setText(QString::number(page->load()));
        if (done->load())
            dialog.done(aborted ? 3 : result->code);
    });
    poll.start();
    if (OnPaginating)
        OnPaginating(dialog);
    else
        dialog.exec();
    poll.stop();
    // The dialog ends only with the layout, also when it is closed: the worker is asked to stop first.
    worker_.request_stop();
    worker_.join();
    worker_ = {};
    {
        printpreview::CanvasLock lock(preview_->Canvas());
        preview_->Clear();
        preview_->AppendPages(std::move(result->pages));
    }
    preview_->UpdatePageView();
    preview_->FirstPage();
    preview_->ZoomToPage();
    PageChanged();
    raise();
    activateWindow();
    if (result->code == 2)
        gui::ShowError(platform::FromUtf8(result->error));
    return aborted ? 3 : result->code;
}

void PrintPreviewWindow::StopWork()
{
    if (worker_.joinable())
        worker_.request_stop();
}

void PrintPreviewWindow::SetOrientation(printpreview::DocOrientation orientation)
{
    if (preview_->Orientation() == orientation)
        return;
    preview_->Clear();
    preview_->SetOrientation(orientation);
    Paginate();
}

void PrintPreviewWindow::PrintAll()
{
    PrintRangeDialog dialog(preview_->GetPageCount(), this);
    if (!ExecRange(dialog) || !ChooseSheet())
        return;
    if (dialog.All().isChecked()) {
        preview_->Print();
    } else {
        // A layout on another paper may have fewer pages.
        const auto [first, last] = dialog.Range();
        const int count = preview_->GetPageCount();
        preview_->PrintRange(std::min(first, count), std::min(last, count));
    }
}

void PrintPreviewWindow::PrintThisOne()
{
    const int page = preview_->CurrentPage();
    if (!ChooseSheet())
        return;
    const int shown = std::min(page, preview_->GetPageCount());
    preview_->PrintRange(shown, shown);
}

void PrintPreviewWindow::closeEvent(QCloseEvent* event)
{
    StopWork();
    main_.Button("PrintButton")->setChecked(false);
    {
        printpreview::CanvasLock lock(preview_->Canvas());
        preview_->Clear();
    }
    QWidget::closeEvent(event);
}

} // namespace viewer
