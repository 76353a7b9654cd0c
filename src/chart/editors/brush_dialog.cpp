#include "chart/editors/brush_dialog.h"

#include "chart/editors/editor_routines.h"
#include "platform/connect.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace chart::editors {

namespace {

constexpr std::array<const char*, 20> ItemNames = {
    "Solid",          "None",         "Horizontal",  "Vertical",         "Diagonal",    "Back Diagonal",    "Cross",
    "Diagonal Cross", "Fill 80%",     "Fill 60%",    "Fill 40%",         "Fill 20%",    "Fill 10%",         "Zig zag",
    "Vertical small", "Horiz. small", "Diag. small", "Back Diag. small", "Cross small", "Diag. Cross small"};
constexpr int FirstPattern = 8;

// Eight rows of eight bits each, the leftmost pixel in the top bit; a set bit is a black dot.
constexpr std::array<std::array<std::uint8_t, 8>, BrushPatternCount> Patterns = {{
    {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB}, // 80 %: all but one dot in four and a bit
    {0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF}, // 60 %
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, // 40 %: a checker board, a little lighter on paper
    {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}, // 20 %
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}, // 10 %
    {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18}, // zig zag
    {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}, // vertical lines, 4 pixels apart
    {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, // horizontal lines
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, // diagonal, rising to the right
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}, // back diagonal
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}, // cross
    {0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99}, // diagonal cross
}};

Qt::BrushStyle QtBrushStyle(int item)
{
    constexpr Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                         Qt::BDiagPattern, Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return styles[item];
}

QIcon ItemIcon(int item)
{
    QPixmap pixmap(QSize(16, 16) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    if (item == 1)
        return QIcon(pixmap);
    QPainter painter(&pixmap);
    const QRectF swatch(1, 2, 14, 12);
    painter.fillRect(swatch, Qt::white);
    if (item < FirstPattern) {
        painter.fillRect(swatch, QBrush(Qt::black, QtBrushStyle(item)));
    } else {
        QBrush brush(QPixmap::fromImage(BrushPattern(item - FirstPattern + 1)));
        painter.fillRect(swatch, brush);
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(swatch);
    return QIcon(pixmap);
}

} // namespace

QImage BrushPattern(int number)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    if (number < 1 || number > BrushPatternCount)
        return {};
    const auto& rows = Patterns[static_cast<std::size_t>(number - 1)];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool dot = rows[static_cast<std::size_t>(y)] & (0x80 >> x);
            image.setPixel(x, y, dot ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
        }
    }
    return image;
}

BrushDialog::BrushDialog(QWidget* parent, ChartBrush& brush) : QDialog(parent), brush_(brush)
{
    setWindowTitle(tr("Pattern Color Editor"));
    list_ = new QListWidget;
    list_->setIconSize(QSize(16, 16));
    for (int i = 0; i < static_cast<int>(ItemNames.size()); ++i)
        list_->addItem(new QListWidgetItem(ItemIcon(i), tr(ItemNames[static_cast<std::size_t>(i)])));
    list_->setMinimumHeight(list_->sizeHintForRow(0) * 12);
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 30);
    color_ = new ButtonColor(tr("&Color..."));
    imageGroup_ = new QGroupBox(tr("Image:"));
    preview_ = new QLabel;
    preview_->setFixedSize(96, 72);
    preview_->setFrameShape(QFrame::StyledPanel);
    preview_->setScaledContents(true);
    imageButton_ = new QPushButton(tr("B&rowse..."));
    auto* imageLayout = new QVBoxLayout(imageGroup_);
    imageLayout->addWidget(preview_, 0, Qt::AlignHCenter);
    imageLayout->addWidget(imageButton_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto* side = new QVBoxLayout;
    side->addWidget(color_);
    side->addWidget(imageGroup_);
    side->addStretch(1);
    side->addWidget(buttons);
    auto* layout = new QGridLayout(this);
    layout->addWidget(list_, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    platform::Connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (shown_)
            ItemChosen(row);
    });
    platform::Connect(imageButton_, &QPushButton::clicked, this, &BrushDialog::ImageClicked);
    platform::Connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    platform::Connect(buttons, &QDialogButtonBox::rejected, this, &BrushDialog::reject);
}

void BrushDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    backup_.Assign(brush_);
    list_->setCurrentRow(static_cast<int>(brush_.Style()));
    color_->LinkProperty(&brush_, "Color");
    RefreshImage();
    shown_ = true;
}

void BrushDialog::ItemChosen(int row)
{
    if (row < 0)
        return;
    if (row < FirstPattern) {
        brush_.SetStyle(static_cast<BrushStyle>(row));
    } else {
        brush_.SetImage(BrushPattern(row - FirstPattern + 1));
    }
    RefreshImage();
}

void BrushDialog::RefreshImage()
{
    const bool hasImage = !brush_.Image().isNull();
    imageButton_->setText(hasImage ? tr("Clea&r") : tr("B&rowse..."));
    imageButton_->setProperty("clears", hasImage);
    if (hasImage)
        preview_->setPixmap(QPixmap::fromImage(brush_.Image()));
    else
        preview_->clear();
    color_->setEnabled(brush_.Style() != BrushStyle::bsClear);
    color_->update();
}

void BrushDialog::ImageClicked()
{
    if (list_->currentRow() >= FirstPattern) {
        const QSignalBlocker block(list_);
        list_->setCurrentRow(static_cast<int>(brush_.Style()));
    }
    if (imageButton_->property("clears").toBool()) {
        brush_.SetImage({});
    } else {
        const QString fileName = AskPictureFileName(this);
        if (!fileName.isEmpty())
            brush_.SetImage(LoadPicture(fileName));
    }
    RefreshImage();
}

void BrushDialog::reject()
{
    if (shown_)
        brush_.Assign(backup_);
    QDialog::reject();
}

bool EditChartBrush(QWidget* owner, ChartBrush& brush)
{
    BrushDialog dialog(owner, brush);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace chart::editors
