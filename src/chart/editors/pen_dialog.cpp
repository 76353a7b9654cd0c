#include "chart/editors/pen_dialog.h"

#include "platform/connect.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>

namespace chart::editors {

namespace {

constexpr const char* StyleNames[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "Small Dots"};
constexpr int SmallDotsItem = 5;

Qt::PenStyle QtStyle(int item)
{
    constexpr Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    return item >= 0 && item < SmallDotsItem ? styles[item] : Qt::SolidLine;
}

/// Draws a style item as a sample line in the pen's colour, then its name.
class StyleDelegate : public QStyledItemDelegate {
public:
    StyleDelegate(QObject* parent, const ChartPen& pen) : QStyledItemDelegate(parent), pen_(pen) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QColor background = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        painter->fillRect(option.rect, background);
        const QColor color = SampleColor(gui::ToQColor(gui::ColorToRgb(pen_.Color())), background);
        const int item = index.row();
        const int y = option.rect.center().y();
        if (item == SmallDotsItem) {
            // Every other pixel, as the cosmetic pen of small dots draws.
            for (int x = option.rect.left() + 2; x < option.rect.left() + 30; x += 2)
                painter->fillRect(QRect(x, y, 1, 1), color);
        } else {
            painter->setPen(QPen(color, 1, QtStyle(item)));
            painter->drawLine(option.rect.left() + 2, y, option.rect.left() + 30, y);
        }
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(34, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        return {base.width() + 40, std::max(base.height(), 18)};
    }

private:
    const ChartPen& pen_;
};

/// The closed list shows its sample as an icon.
QIcon StyleIcon(int item, const QColor& color)
{
    QPixmap pixmap(QSize(32, 16) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (item == SmallDotsItem) {
        for (int x = 1; x < 31; x += 2)
            painter.fillRect(QRectF(x, 7.5, 1, 1), color);
    } else {
        painter.setPen(QPen(color, 1, QtStyle(item)));
        painter.drawLine(QPointF(1, 8), QPointF(31, 8));
    }
    return QIcon(pixmap);
}

} // namespace

QColor SampleColor(const QColor& pen, const QColor& background)
{
    if (pen.rgb() != background.rgb())
        return pen;
    return pen.rgb() == QColor(Qt::white).rgb() ? QColor(Qt::black) : QColor(Qt::white);
}

PenDialog::PenDialog(QWidget* parent, ChartPen& pen) : QDialog(parent), pen_(pen)
{
    setWindowTitle(tr("Border Editor"));
    visible_ = new QCheckBox(tr("&Visible"));
    style_ = new QComboBox;
    style_->setIconSize(QSize(32, 16));
    style_->view()->setItemDelegate(new StyleDelegate(style_, pen_));
    auto* styleLabel = new QLabel(tr("&Style:"));
    styleLabel->setBuddy(style_);
    width_ = new QSpinBox;
    width_->setRange(1, 100);
    auto* widthLabel = new QLabel(tr("&Width:"));
    widthLabel->setBuddy(width_);
    color_ = new ButtonColor(tr("&Color..."));
    endStyle_ = new QComboBox;
    endStyle_->addItems({tr("Round"), tr("Square"), tr("Flat")});
    endStyle_->setToolTip(tr("End style"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(styleLabel, 0, 0);
    layout->addWidget(style_, 0, 1, 1, 2);
    layout->addWidget(widthLabel, 1, 0);
    layout->addWidget(width_, 1, 1);
    layout->addWidget(color_, 1, 2);
    layout->addWidget(visible_, 2, 0, 1, 2);
    layout->addWidget(endStyle_, 2, 2);
    layout->addWidget(buttons, 3, 0, 1, 3);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    platform::Connect(visible_, &QCheckBox::clicked, this, [this](bool checked) {
        if (shown_)
            pen_.SetVisible(checked);
    });
    platform::Connect(width_, &QSpinBox::valueChanged, this, [this](int value) {
        if (shown_)
            pen_.SetWidth(value);
    });
    platform::Connect(style_, &QComboBox::activated, this, &PenDialog::StyleChosen);
    platform::Connect(endStyle_, &QComboBox::activated, this,
                      [this](int index) { pen_.SetEndStyle(static_cast<PenEndStyle>(index)); });
    color_->OnClick = [this] {
        const QColor color = gui::ToQColor(gui::ColorToRgb(pen_.Color()));
        for (int i = 0; i < style_->count(); ++i)
            style_->setItemIcon(i, StyleIcon(i, color));
        style_->update();
    };
    platform::Connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    platform::Connect(buttons, &QDialogButtonBox::rejected, this, &PenDialog::reject);
}

void PenDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    backup_.Assign(pen_);
    const QColor color = gui::ToQColor(gui::ColorToRgb(pen_.Color()));
    for (int i = 0; i <= SmallDotsItem; ++i)
        style_->addItem(StyleIcon(i, color), tr(StyleNames[i]));
    visible_->setChecked(pen_.Visible());
    if (pen_.SmallDots()) {
        style_->setCurrentIndex(SmallDotsItem);
        EnableWidth(false);
    } else {
        const int style = static_cast<int>(pen_.Style());
        style_->setCurrentIndex(style < SmallDotsItem ? style : -1);
    }
    endStyle_->setCurrentIndex(static_cast<int>(pen_.EndStyle()));
    width_->setValue(std::max(1, pen_.Width()));
    color_->LinkProperty(&pen_, "Color");
    shown_ = true;
}

void PenDialog::EnableWidth(bool enabled)
{
    width_->setEnabled(enabled);
}

void PenDialog::StyleChosen(int index)
{
    if (index == SmallDotsItem) {
        pen_.SetSmallDots(true);
        EnableWidth(false);
        return;
    }
    pen_.SetStyle(static_cast<PenStyle>(index));
    pen_.SetSmallDots(false);
    EnableWidth(true);
}

void PenDialog::reject()
{
    if (shown_)
        pen_.Assign(backup_);
    QDialog::reject();
}

bool EditChartPen(QWidget* owner, ChartPen& pen)
{
    PenDialog dialog(owner, pen);
    return dialog.exec() == QDialog::Accepted;
}

void ButtonPen::LinkPen(ChartPen* pen)
{
    pen_ = pen;
    SetLinked(pen != nullptr);
    update();
}

void ButtonPen::DrawSymbol(QPainter& painter)
{
    if (!pen_ || !isEnabled())
        return;
    QPen qpen(gui::ToQColor(gui::ColorToRgb(pen_->Color())), std::max(1, std::min(pen_->Width(), 4)));
    if (!pen_->Visible())
        qpen.setStyle(Qt::NoPen);
    else if (pen_->SmallDots())
        qpen.setStyle(Qt::DotLine);
    else
        qpen.setStyle(QtStyle(static_cast<int>(pen_->Style())));
    painter.setPen(qpen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(width() - 17, height() / 2, width() - 6, height() / 2);
}

void ButtonPen::Clicked()
{
    if (!pen_)
        return;
    EditChartPen(nullptr, *pen_);
    update();
}

} // namespace chart::editors
