#include "modapp/terminal_form.h"

#include "modapp/window_place.h"

#include "modapp/help_topics.h"

#include "modules/serial/com_port.h"
#include "platform/connect.h"
#include "platform/gui/help_window.h"
#include "platform/qt_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace modapp {

void AppendTerminalText(QStringList& lines, std::string_view bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 10)
            continue;
        if (byte == 13) {
            lines.append(QString());
            continue;
        }
        if (lines.isEmpty())
            lines.append(QString());
        const unsigned char upper = byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 32) : byte;
        if (upper < 32 || upper > 96)
            lines.last() += "(#" + QString::number(byte) + ")";
        else
            lines.last() += QChar(upper);
    }
}

TerminalForm::TerminalForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Terminal");
    resize(QSize(409, 369).boundedTo(LargestOnScreen(*this)));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* connectButton = button("Connect", "Connect");
    QPushButton* disconnectButton = button("Disconnect", "Disconnect");
    buttons->addStretch();
    QPushButton* help = button("Help", "Help");
    buttons->addStretch();
    QPushButton* close = button("Close", "Disconnect");
    layout->addLayout(buttons);
    console_ = new QPlainTextEdit(this);
    console_->setReadOnly(true);
    console_->setLineWrapMode(QPlainTextEdit::NoWrap);
    console_->setFont(QFont("Monospace", 10));
    console_->installEventFilter(this);
    layout->addWidget(console_);
    platform::Connect(connectButton, &QPushButton::clicked, this, [this] {
        if (OnConnectClick)
            OnConnectClick();
    });
    platform::Connect(disconnectButton, &QPushButton::clicked, this, [this] {
        if (OnDisconnectClick)
            OnDisconnectClick();
    });
    platform::Connect(help, &QPushButton::clicked, this, [] { gui::ShowHelp(HelpTopics::Terminal); });
    platform::Connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

void TerminalForm::AddText(std::string_view bytes)
{
    AppendTerminalText(lines_, bytes);
    console_->setPlainText(lines_.join('\n'));
    console_->verticalScrollBar()->setValue(console_->verticalScrollBar()->maximum());
}

void TerminalForm::ClearConsole()
{
    lines_.clear();
    console_->clear();
}

QString TerminalForm::ConsoleText() const
{
    return lines_.join('\n');
}

void TerminalForm::PostDataWaiting()
{
    if (dataPosted_)
        return;
    dataPosted_ = true;
    QTimer::singleShot(0, this, [this] { platform::Guarded([this] { TakeWaitingData(); }); });
}

void TerminalForm::TakeWaitingData()
{
    dataPosted_ = false;
    if (port_ == nullptr)
        return;
    const std::size_t count = port_->InCount();
    if (count == 0)
        return;
    std::vector<char> buffer(count);
    const std::size_t read = port_->ReadAvailable(buffer.data(), count);
    if (read == 0)
        return;
    // A NUL is shown like any other control character, so that nothing after it is lost.
    AddText(std::string_view(buffer.data(), read));
}

bool TerminalForm::HandleKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (event->key() == Qt::Key_F1) {
        platform::Guarded([] { gui::ShowHelp(HelpTopics::Terminal); });
        return true;
    }
    const std::string text = platform::ToAnsi(event->text());
    if (text.empty())
        return false;
    if (OnKeyPressed)
        platform::Guarded([&] { OnKeyPressed(text.front()); });
    return true;
}

void TerminalForm::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}

bool TerminalForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == console_ && event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void TerminalForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    console_->setFocus();
}

} // namespace modapp
