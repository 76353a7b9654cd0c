#include "viewer/dialogs/about_dialog.h"

#include "platform/connect.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/version.h"
#include "viewer/main_window/icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace viewer {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("About Lumo");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(icons::Program().pixmap(48, 48));
    top->addWidget(picture, 0, Qt::AlignTop);
    auto* text = new QLabel(this);
    text->setTextFormat(Qt::PlainText);
    text->setText(
        QString("Lumo\nThe data-file viewer of Tarvex\n\nVersion %1\n%2").arg(TARVEX_VERSION, platform::WebAddress));
    QFont font = text->font();
    font.setPointSizeF(font.pointSizeF() * 1.1);
    text->setFont(font);
    top->addWidget(text, 1);
    layout->addLayout(top);
    auto* details = new QLabel(this);
    details->setTextFormat(Qt::PlainText);
    details->hide();
    layout->addWidget(details);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* version = buttons->addButton("&Version", QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    platform::Connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    platform::Connect(version, &QPushButton::clicked, this, [this, details] {
        QString lines;
        if (const auto block = platform::ReadVersionBlock(platform::ProgramPath()))
            for (const auto& [name, value] : block->values)
                lines += platform::FromUtf8(name) + ": " + platform::FromUtf8(value) + "\n";
        details->setText(lines.isEmpty() ? QString("No version block was found in the program file.")
                                         : lines.trimmed());
        details->show();
        adjustSize();
    });
}

} // namespace viewer
