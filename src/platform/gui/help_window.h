// The program's user guide, from docs/, in a window with its table of contents.
#pragma once

#include <QDialog>

class QListWidget;
class QTextBrowser;

namespace gui {

class HelpWindow : public QDialog {
    Q_OBJECT

public:
    HelpWindow(const QString& markdown, QWidget* parent);

    /// A topic is the text of a heading, in any case. One that the guide lacks gives false and shows the start.
    bool ShowTopic(const QString& topic);
    QString CurrentTopic() const;

private:
    void ScrollToRow(int row);

    QListWidget* contents_;
    QTextBrowser* page_;
};

/// Names the Markdown file that a program has compiled in, such as ":/docs/lumo-guide.md".
void SetHelpFile(const QString& path);

/// Opens the help window, also over a modal dialog, at that topic. False when the guide lacks it.
bool ShowHelp(const QString& topic = {});
void CloseHelp();
/// The topic that the open help window shows; empty when none is open.
QString ShownHelpTopic();
/// F1 anywhere in `window` opens the guide at `topic`, whichever of its controls has the focus.
void AddHelpKey(QWidget& window, const QString& topic);

} // namespace gui
