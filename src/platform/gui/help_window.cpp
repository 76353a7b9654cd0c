#include "platform/gui/help_window.h"

#include "platform/connect.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextTable>

namespace gui {

namespace {

constexpr int BlockNumberRole = Qt::UserRole;

QString helpFile;
QPointer<HelpWindow> helpWindow;

/// Qt sets Markdown tight: headings get air above them, and table cells around their text.
void Loosen(QTextDocument& document)
{
    document.setDocumentMargin(16);
    for (QTextBlock block = document.begin().next(); block.isValid(); block = block.next()) {
        if (QTextBlockFormat format = block.blockFormat(); format.headingLevel() > 0) {
            format.setTopMargin(18);
            format.setBottomMargin(6);
            QTextCursor(block).setBlockFormat(format);
        }
    }
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setCellPadding(4);
            format.setBorderCollapse(true);
            format.setBorderBrush(QApplication::palette().mid());
            table->setFormat(format);
        }
    }
}

} // namespace

HelpWindow::HelpWindow(const QString& markdown, QWidget* parent)
    : QDialog(parent), contents_(new QListWidget), page_(new QTextBrowser)
{
    setWindowTitle(QApplication::applicationName() + " Help");
    page_->setOpenLinks(false);
    page_->setMarkdown(markdown);
    Loosen(*page_->document());

    for (QTextBlock block = page_->document()->begin(); block.isValid(); block = block.next()) {
        if (const int level = block.blockFormat().headingLevel(); level > 0) {
            auto* item =
                new QListWidgetItem(QString(qsizetype{4} * std::max(level - 2, 0), ' ') + block.text(), contents_);
            item->setData(BlockNumberRole, block.blockNumber());
        }
    }
    platform::Connect(contents_, &QListWidget::currentRowChanged, this, &HelpWindow::ScrollToRow);
    platform::Connect(page_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (link.hasFragment())
            ShowTopic(link.fragment().replace('-', ' '));
    });

    auto* splitter = new QSplitter;
    splitter->addWidget(contents_);
    splitter->addWidget(page_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 650});
    (new QHBoxLayout(this))->addWidget(splitter);
    resize(900, 620);
}

bool HelpWindow::ShowTopic(const QString& topic)
{
    int found = -1;
    for (int row = 0; row < contents_->count() && found < 0; ++row) {
        if (contents_->item(row)->text().trimmed().compare(topic, Qt::CaseInsensitive) == 0)
            found = row;
    }
    show(); // first, since where a heading lies depends on the page's width
    contents_->setCurrentRow(std::max(found, 0));
    ScrollToRow(contents_->currentRow());
    return found >= 0 || topic.isEmpty();
}

QString HelpWindow::CurrentTopic() const
{
    return contents_->currentItem() ? contents_->currentItem()->text().trimmed() : QString();
}

void HelpWindow::ScrollToRow(int row)
{
    if (row < 0)
        return;
    const QTextDocument* document = page_->document();
    const QTextBlock heading = document->findBlockByNumber(contents_->item(row)->data(BlockNumberRole).toInt());
    document->documentLayout()->blockBoundingRect(document->lastBlock()); // lays out all, so that the bar can reach it
    page_->verticalScrollBar()->setValue(qRound(document->documentLayout()->blockBoundingRect(heading).top()) - 16);
}

void SetHelpFile(const QString& path)
{
    helpFile = path;
}

bool ShowHelp(const QString& topic)
{
    // A modal dialog blocks every window but its own children.
    QWidget* owner = QApplication::activeModalWidget();
    if (helpWindow && helpWindow->parentWidget() != owner)
        CloseHelp();
    if (!helpWindow) {
        QFile file(helpFile);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::Exception("The user guide is missing.");
        helpWindow = new HelpWindow(QString::fromUtf8(file.readAll()), owner);
        helpWindow->setAttribute(Qt::WA_QuitOnClose, false);
    }
    const bool found = helpWindow->ShowTopic(topic);
    helpWindow->raise();
    helpWindow->activateWindow();
    return found;
}

void CloseHelp()
{
    delete helpWindow;
}

QString ShownHelpTopic()
{
    return helpWindow && helpWindow->isVisible() ? helpWindow->CurrentTopic() : QString();
}

void AddHelpKey(QWidget& window, const QString& topic)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    key->setContext(Qt::WindowShortcut);
    platform::Connect(key, &QShortcut::activated, &window, [topic] { ShowHelp(topic); });
}

} // namespace gui
