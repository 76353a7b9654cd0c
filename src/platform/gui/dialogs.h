// Message boxes and the standard dialogs. They stand behind an interface so that tests can answer them.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QFileDialog;
class QWidget;

namespace gui {

enum class MessageKind { Plain, Information, Confirmation, Warning, Error };
enum class Answer { Ok, Cancel, Yes, No, All, Abort, Retry, Ignore };

struct Question {
    MessageKind kind = MessageKind::Plain;
    QString text;                               ///< Plain text; CR, LF and CR LF each break the line.
    std::vector<Answer> answers = {Answer::Ok}; ///< The first is the default. Escape is Cancel, else No, else the last.
    QString title;                              ///< Empty: the kind's name, or for Plain the program's.
    QString helpTopic;                          ///< Not empty: a Help button shows it.
};

struct FileRequest {
    enum class Purpose { Open, Save };

    Purpose purpose = Purpose::Open;
    QString title;
    QString filter;      ///< "Data files (*.dat)|*.dat;*.csv|All files (*.*)|*.*"
    int filterIndex = 1; ///< Counted from 1.
    QString folder;
    QString fileName;
    QString defaultExtension; ///< Without its dot; added to a name that has none.
    bool confirmOverwrite = true;
};

struct FileChoice {
    QString fileName;
    int filterIndex = 1;
};

/// Every dialog is modal, over the active window. No result means that the user cancelled.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual Answer Ask(const Question& question) = 0;
    virtual std::optional<FileChoice> ChooseFile(const FileRequest& request) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    virtual std::optional<QFont> ChooseFont(const QFont& initial) = 0;
    /// The font dialog with the fixed-pitch fonts alone, for text laid out in columns.
    virtual std::optional<QFont> ChooseFixedPitchFont(const QFont& initial) { return ChooseFont(initial); }
    virtual std::optional<QString> InputText(const QString& title, const QString& prompt, const QString& initial) = 0;
};

Dialogs& CurrentDialogs();
/// Null stands for the real ones. Returns what was set before.
Dialogs* SetCurrentDialogs(Dialogs* dialogs);

Answer Ask(const Question& question);
void ShowMessage(const QString& text, MessageKind kind = MessageKind::Plain);
void ShowError(const QString& text);
/// Yes or No.
bool Confirm(const QString& text, MessageKind kind = MessageKind::Confirmation);
std::optional<FileChoice> ChooseFile(const FileRequest& request);

/// A FileRequest's filter as Qt's name filters; "*.*" becomes "*", which also matches names without a dot.
QStringList ToNameFilters(const QString& filter);

/// Sets up Qt's own file dialog, for a caller that adds controls to it.
void ConfigureFileDialog(QFileDialog& dialog, const FileRequest& request);
/// Makes the file dialog show the size, type and date of its files whole, and the names of its places: as each
/// folder is read, those columns take the room that their texts need, and the dialog grows by what the list then
/// lacks, as far as the screen allows.
void ShowFileColumnsWhole(QFileDialog& dialog);

} // namespace gui
