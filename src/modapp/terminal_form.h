// The modal "Terminal" window: it shows what the module sends, upper-cased and with control characters spelt out,
// and hands every key but Esc to the controller that owns the line.
#pragma once

#include "modules/module_host.h"

#include <QDialog>

class QPlainTextEdit;

namespace modapp {

/// How received bytes look in the terminal: LF is dropped, CR starts a line, lower-case letters are capitals and
/// every code below 32 or above 96 is "(#code)". `text` holds the lines as they stand after the bytes.
void AppendTerminalText(QStringList& lines, std::string_view bytes);

class TerminalForm : public QDialog, public modules::TerminalWindow {
public:
    explicit TerminalForm(QWidget* parent = nullptr);

    void SetPort(modules::ComPort* port) override { port_ = port; }
    void AddText(std::string_view bytes) override;
    void ClearConsole() override;
    void ShowModal() override { exec(); }
    void CloseWindow() override { reject(); }
    void PostDataWaiting() override;

    /// Takes the bytes that wait in the port.
    void TakeWaitingData();
    QString ConsoleText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool HandleKey(QKeyEvent* event);

    modules::ComPort* port_ = nullptr;
    QPlainTextEdit* console_;
    QStringList lines_;
    bool dataPosted_ = false;
};

} // namespace modapp
