// The print preview of the viewed lines: each showing lays the lines out on a worker thread while a small
// "Paginating" window counts the pages and offers Abort; the finished pages are handed to the preview, which alone
// the main thread shows and prints. Printing asks for a page range, then for the printer or a PDF file.
#pragma once

#include "printpreview/doc_preview.h"
#include "viewer/printing/text_layout.h"

#include <QDialog>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QRadioButton;
class QStatusBar;
class QToolButton;

namespace controls {
class TExtSpinEdit;
}

namespace viewer {

class MainWindow;

inline constexpr const char* PreviewCaption = "Print Preview";
inline constexpr const char* FooterCaption = "Page {PAGE}  {DATE}  {TIME}";

/// "Print...": all pages or a range, both ends kept within the pages there are.
class PrintRangeDialog : public QDialog {
public:
    PrintRangeDialog(int pageCount, QWidget* parent = nullptr);
    QRadioButton& All() { return *all_; }
    QRadioButton& Pages() { return *pages_; }
    controls::TExtSpinEdit& First() { return *first_; }
    controls::TExtSpinEdit& Last() { return *last_; }
    /// The pages to print, in order.
    std::pair<int, int> Range() const;

private:
    QRadioButton* all_;
    QRadioButton* pages_;
    controls::TExtSpinEdit* first_;
    controls::TExtSpinEdit* last_;
    int pageCount_;
};

class PrintPreviewWindow : public QWidget {
public:
    explicit PrintPreviewWindow(MainWindow& main, QWidget* parent = nullptr);
    ~PrintPreviewWindow() override;

    printpreview::DocPreview& Preview() { return *preview_; }
    QStatusBar& Status() { return *status_; }
    QToolButton* Button(const QString& name) const;

    /// Shows the preview and lays the lines out anew.
    void Open();
    /// Lays the lines out while the Paginating window runs; returns 1 done, 2 failed, 3 aborted.
    int Paginate();
    /// Asks a running layout to stop; never waits.
    void StopWork();
    bool Paginating() const { return worker_.joinable(); }
    void SetOrientation(printpreview::DocOrientation orientation);
    /// "Print": the range dialog, then the printer and its paper, then the job.
    void PrintAll();
    /// "Print Page" (hidden): the page on view, on the printer chosen.
    void PrintThisOne();

    /// What the layout is given; taken from the main window at each layout.
    LayoutSettings Settings() const;
    QString Title() const;

    // Tests answer the dialogs here.
    std::function<bool(PrintRangeDialog& dialog)> ExecRange;
    /// Chooses the printer or a PDF file; false cancels.
    std::function<bool()> ChoosePrinter;
    /// Runs the Paginating window; tests may step in while it runs.
    std::function<void(QDialog& dialog)> OnPaginating;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* AddButton(const QString& name, const QString& text, const QString& hint);
    void PageChanged();
    /// The paper of the pages is the printer's.
    void TakePrinterPaper();
    /// Qt's dialog; then the pages are laid out again when the sheet to print on is not theirs. False cancels.
    bool ChooseSheet();

    MainWindow& main_;
    printpreview::DocPreview* preview_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* pageText_ = nullptr;
    std::jthread worker_;
    printpreview::DocOrientation laidOutOrientation_ = printpreview::DocOrientation::Portrait;
    std::string laidOutFile_;
};

} // namespace viewer
