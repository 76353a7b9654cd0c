#include "tvx/version_about_box.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace tvx {

namespace {

constexpr int IconSize = 32;

/// The names of the keys, in the order of their numbers; a label shows its key's name until a block fills it.
constexpr std::array<std::string_view, 8> KeyNames = {"CompanyName",  "FileDescription", "FileVersion",
                                                      "InternalName", "LegalCopyright",  "OriginalFilename",
                                                      "ProductName",  "ProductVersion"};

QLabel* PlainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TVersionInfo::TVersionInfo(const std::string& fileName)
{
    LoadVersionInfo(fileName);
}

void TVersionInfo::LoadVersionInfo(const std::string& fileName)
{
    const std::string path = fileName.empty() ? platform::ProgramPath() : fileName;
    block_.reset();
    try {
        const platform::File file(path, platform::File::Mode::Read);
    } catch (const platform::EFileError&) {
        throw platform::Exception("Cannot retrieve Version Information for " + path);
    }
    block_ = platform::ReadVersionBlock(path);
    FillLinks();
}

std::string TVersionInfo::GetValue(std::string_view key) const
{
    return block_ ? block_->Value(key) : std::string();
}

std::string TVersionInfo::GetValueByIndex(int index) const
{
    if (index < 1 || index > static_cast<int>(KeyNames.size()))
        return {};
    return GetValue(KeyNames[static_cast<std::size_t>(index - 1)]);
}

void TVersionInfo::SetLink(Key key, QLabel* label)
{
    links_[static_cast<std::size_t>(key) - 1] = label;
    FillLinks();
}

void TVersionInfo::FillLinks()
{
    // Without a block a label keeps what it showed: its key's name, as it was made.
    if (!block_)
        return;
    for (std::size_t index = 0; index < links_.size(); ++index)
        if (links_[index] != nullptr)
            links_[index]->setText(platform::FromUtf8(GetValueByIndex(static_cast<int>(index) + 1)));
}

TAboutBox::TAboutBox(const QString& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("About " + program);
    auto* column = new QVBoxLayout(this);
    // A dialog border: the box keeps the size that its contents ask for.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* top = new QHBoxLayout;
    column->addLayout(top);
    auto* icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(IconSize, IconSize));
    icon->setVisible(!QApplication::windowIcon().isNull());
    top->addWidget(icon, 0, Qt::AlignTop);

    auto* values = new QGridLayout;
    top->addLayout(values);
    // The word size of this build, which the name has always carried.
    Product = PlainLabel(program + " (" + QString::number(8 * sizeof(void*)) + " bit)");
    QFont bold = Product->font();
    bold.setBold(true);
    Product->setFont(bold);
    values->addWidget(Product, 0, 0, 1, 2);
    values->addWidget(PlainLabel("Version"), 1, 0);
    Version =
        PlainLabel(QString::fromLatin1(KeyNames[static_cast<std::size_t>(TVersionInfo::Key::ProductVersion) - 1]));
    values->addWidget(Version, 1, 1);
    values->addWidget(PlainLabel("Build"), 2, 0);
    Build = PlainLabel(QString::fromLatin1(KeyNames[static_cast<std::size_t>(TVersionInfo::Key::FileVersion) - 1]));
    values->addWidget(Build, 2, 1);

    Comments = PlainLabel(QString());
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignCenter);
    column->addWidget(Comments);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->setCenterButtons(true);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    VersionInfo.SetLink(TVersionInfo::Key::FileVersion, Build);
    VersionInfo.SetLink(TVersionInfo::Key::ProductVersion, Version);
}

void TAboutBox::SetComments(const QString& text)
{
    Comments->setText(text);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen, as the box has always opened.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace tvx
