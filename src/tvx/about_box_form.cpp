#include "tvx/about_box_form.h"

#include "tvx/app_info.h"

#include "platform/numbers.h"
#include "platform/qt_text.h"
#include "platform/version.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include <cstdlib>

namespace tvx {

namespace {

constexpr int IconSize = 32;
constexpr int IconGap = 8;
constexpr int ExtraWidth = 100;
constexpr int VersionsGap = 50;
constexpr int ListMargin = 15;
constexpr QColor LinkColor{0, 0, 255};
constexpr QColor HoverColor{255, 0, 0};

void SetTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* AddLabel(QBoxLayout* layout, const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

} // namespace

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent), color_(0xF26B31) {}

void GradientPanel::SetColor(gui::TColor color)
{
    color_ = color;
    gradient_ = QImage();
    update();
}

QImage GradientPanel::MakeGradient(QSize panelSize, gui::TColor color)
{
    const int width = panelSize.width() + 10;
    const int height = panelSize.height() + 70;
    const int far = std::abs(20 - width) + std::abs(20 - height);
    const gui::TColor rgb = gui::ColorToRgb(color);
    const int channels[] = {rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF};
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int w = std::abs(20 - x) + std::abs(20 - y);
            for (int c = 0; c < 3; ++c)
                line[3 * x + c] =
                    static_cast<uchar>(platform::Round(255.0 - (255.0 - channels[c]) * w / std::max(far, 1)));
        }
    }
    return image;
}

void GradientPanel::paintEvent(QPaintEvent* /*event*/)
{
    if (gradient_.isNull() || gradient_.width() != width() + 10 || gradient_.height() != height() + 70)
        gradient_ = MakeGradient(size(), color_);
    QPainter(this).drawImage(0, 0, gradient_);
}

TFormAboutBox::TFormAboutBox(const TTvxAppInfo& info, const QString& additionalText, QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setWindowTitle("About");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    panel_ = new GradientPanel(this);
    outer->addWidget(panel_);

    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(ListMargin, ListMargin, ListMargin, ListMargin);
    auto* header = new QHBoxLayout;
    column->addLayout(header);
    header->addStretch();
    icon_ = new QLabel;
    icon_->setFixedSize(IconSize, IconSize);
    icon_->setPixmap(QApplication::windowIcon().pixmap(IconSize, IconSize));
    header->addWidget(icon_, 0, Qt::AlignTop);
    header->addSpacing(IconGap);
    // A program without an icon keeps no room for one.
    icon_->setVisible(!QApplication::windowIcon().isNull());
    auto* labels = new QVBoxLayout;
    header->addLayout(labels);
    header->addStretch();

    LblProduct = AddLabel(labels, platform::FromUtf8(info.GetVersionString(ProductName)));
    QFont large = LblProduct->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    large.setBold(true);
    LblProduct->setFont(large);
    LblFileVersion = AddLabel(labels, "Version " + platform::FromUtf8(info.GetVersionString(FileVersion)));
    LblAdditional = AddLabel(labels, additionalText);
    LblAdditional->setVisible(!additionalText.isEmpty());
    LblCopyright = AddLabel(labels, platform::FromUtf8(info.GetVersionString(LegalCopyright)));
    LblServerVersion = AddLabel(labels, QString());
    LblServerVersion->hide();
    LblWebsite = AddLabel(labels, platform::WebAddress);
    SetTextColor(LblWebsite, LinkColor);
    LblWebsite->setCursor(Qt::PointingHandCursor);
    LblWebsite->installEventFilter(this);

    int widest = 0;
    for (const QLabel* label : {LblProduct, LblFileVersion, LblAdditional, LblCopyright, LblWebsite})
        widest = std::max(widest, label->sizeHint().width());
    setMinimumWidth(IconSize + IconGap + widest + ExtraWidth);

    auto* buttons = buttons_ = new QHBoxLayout;
    column->addSpacing(10);
    column->addLayout(buttons);
    BtnOK = new QPushButton("OK");
    BtnMore = new QPushButton("Versions");
    BtnLess = new QPushButton("Versions");
    BtnOK->setDefault(true);
    balance_ = new QWidget;
    balance_->setFixedWidth(VersionsGap + BtnMore->sizeHint().width());
    buttons->addStretch();
    buttons->addWidget(balance_);
    buttons->addWidget(BtnOK);
    gap_ = new QSpacerItem(VersionsGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    buttons->addSpacerItem(gap_);
    buttons->addWidget(BtnMore);
    buttons->addWidget(BtnLess);
    buttons->addStretch();
    buttons->setSpacing(0);

    ListVersions = new QTreeWidget;
    ListVersions->setHeaderLabels({"Module Name", "Version"});
    ListVersions->setRootIsDecorated(false);
    ListVersions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListVersions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListVersions->setMinimumHeight(200);
    ListVersions->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListVersions->setContextMenuPolicy(Qt::CustomContextMenu);
    ListVersions->installEventFilter(this);
    column->addSpacing(10);
    column->addWidget(ListVersions);

    popup_ = new QMenu(this);
    connect(popup_->addAction("&Copy to Clipboard..."), &QAction::triggered, this, [this] { CopyToClipboard(); });
    connect(ListVersions, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(ListVersions->viewport()->mapToGlobal(at)); });
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnMore, &QPushButton::clicked, this,
            [this] { ShowModules(ListModules ? ListModules() : std::vector<ModuleEntry>{}); });
    connect(BtnLess, &QPushButton::clicked, this, [this] { HideModules(); });
    UpdateView();
}

void TFormAboutBox::SetIncludeVerBtn(bool include)
{
    includeVerBtn_ = include;
    UpdateView();
}

void TFormAboutBox::ShowModules(const std::vector<ModuleEntry>& modules)
{
    ListVersions->clear();
    for (const ModuleEntry& module : modules) {
        auto* item = new QTreeWidgetItem(ListVersions);
        item->setText(0, "  " + platform::FromUtf8(module.name));
        item->setText(1, platform::FromUtf8(module.version));
        item->setToolTip(0, platform::FromUtf8(module.path));
    }
    expanded_ = true;
    UpdateView();
}

void TFormAboutBox::HideModules()
{
    expanded_ = false;
    UpdateView();
}

void TFormAboutBox::UpdateView()
{
    const bool expanded = expanded_ && includeVerBtn_;
    balance_->setVisible(includeVerBtn_);
    BtnMore->setVisible(includeVerBtn_ && !expanded);
    BtnLess->setVisible(expanded);
    ListVersions->setVisible(expanded);
    // The gap to the Versions button goes with it.
    gap_->changeSize(includeVerBtn_ ? VersionsGap : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    buttons_->invalidate();
    adjustSize();
}

QString TFormAboutBox::SelectedText() const
{
    QString text;
    for (int i = 0; i < ListVersions->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListVersions->topLevelItem(i);
        if (!item->isSelected())
            continue;
        const QString version = item->text(1).trimmed();
        text += item->text(0).trimmed() + (version.isEmpty() ? QString() : " " + version) + "\n";
    }
    return text;
}

void TFormAboutBox::CopyToClipboard() const
{
    QApplication::clipboard()->setText(SelectedText());
}

void TFormAboutBox::done(int result)
{
    HideModules();
    QDialog::done(result);
}

bool TFormAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LblWebsite) {
        switch (event->type()) {
        case QEvent::Enter: SetTextColor(LblWebsite, HoverColor); break;
        case QEvent::Leave: SetTextColor(LblWebsite, LinkColor); break;
        case QEvent::MouseButtonRelease: QDesktopServices::openUrl(QUrl(platform::WebAddress)); return true;
        default: break;
        }
    } else if (watched == ListVersions && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tvx
