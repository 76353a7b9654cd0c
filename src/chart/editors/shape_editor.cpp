#include "chart/editors/shape_editor.h"

#include "chart/editors/brush_dialog.h"
#include "chart/editors/editor_routines.h"
#include "platform/connect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace chart::editors {

FormPlotShape::FormPlotShape(QWidget* parent) : QWidget(parent)
{
    pages_ = new QTabWidget;

    auto* format = new QWidget;
    color_ = new ButtonColor(tr("&Color..."));
    frame_ = new ButtonPen(tr("&Frame..."));
    pattern_ = new QPushButton(tr("&Pattern..."));
    round_ = new QCheckBox(tr("&Round Frame"));
    transparent_ = new QCheckBox(tr("&Transparent"));
    bevel_ = new QComboBox;
    bevel_->addItems({tr("None"), tr("Lowered"), tr("Raised")});
    bevelWidth_ = new QSpinBox;
    bevelWidth_->setRange(1, 100);
    auto* formatLayout = new QGridLayout(format);
    formatLayout->addWidget(color_, 0, 0);
    formatLayout->addWidget(frame_, 1, 0);
    formatLayout->addWidget(pattern_, 2, 0);
    formatLayout->addWidget(round_, 0, 1);
    formatLayout->addWidget(transparent_, 1, 1);
    auto* bevelForm = new QFormLayout;
    bevelForm->addRow(tr("&Bevel:"), bevel_);
    bevelForm->addRow(tr("Siz&e:"), bevelWidth_);
    formatLayout->addLayout(bevelForm, 2, 1, 2, 1);
    formatLayout->setRowStretch(4, 1);

    font_ = new PlotFontEditor;

    gradient_ = new PlotGradientEditor(nullptr, placeholder_);
    gradient_->setWindowFlags(Qt::Widget);
    gradient_->Buttons().hide();

    auto* shadow = new QWidget;
    shadowColor_ = new ButtonColor(tr("C&olor..."));
    shadowSize_ = new QSpinBox;
    shadowSize_->setRange(-100, 100);
    auto* shadowLayout = new QFormLayout(shadow);
    shadowLayout->addRow(shadowColor_);
    shadowLayout->addRow(tr("Siz&e:"), shadowSize_);

    pages_->addTab(format, tr("Format"));
    pages_->addTab(font_, tr("Text"));
    pages_->addTab(gradient_, tr("Gradient"));
    pages_->addTab(shadow, tr("Shadow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);

    const auto editing = [this] { return shape_ && !loading_; };
    platform::Connect(pattern_, &QPushButton::clicked, this, [this] {
        if (shape_)
            EditChartBrush(this, shape_->Brush());
    });
    platform::Connect(round_, &QCheckBox::clicked, this, [this, editing](bool checked) {
        if (editing())
            shape_->SetShapeStyle(checked ? ShapeStyle::fosRoundRectangle : ShapeStyle::fosRectangle);
    });
    platform::Connect(transparent_, &QCheckBox::clicked, this, [this, editing](bool checked) {
        if (editing())
            shape_->SetTransparent(checked);
    });
    platform::Connect(bevel_, &QComboBox::activated, this, [this, editing](int index) {
        if (!editing())
            return;
        shape_->SetBevel(static_cast<BevelCut>(index));
        bevelWidth_->setEnabled(index != 0);
    });
    platform::Connect(bevelWidth_, &QSpinBox::valueChanged, this, [this, editing](int value) {
        if (editing())
            shape_->SetBevelWidth(value);
    });
    platform::Connect(shadowSize_, &QSpinBox::valueChanged, this, [this, editing](int value) {
        if (editing())
            shape_->SetShadowSize(value);
    });
}

void FormPlotShape::RefreshControls(PlotCustomShape& shape)
{
    loading_ = true;
    shape_ = &shape;
    color_->LinkProperty(&shape, "Color");
    frame_->LinkPen(&shape.Frame());
    round_->setChecked(shape.ShapeStyle() == ShapeStyle::fosRoundRectangle);
    transparent_->setChecked(shape.Transparent());
    bevel_->setCurrentIndex(static_cast<int>(shape.Bevel()));
    bevelWidth_->setValue(shape.BevelWidth());
    bevelWidth_->setEnabled(shape.Bevel() != BevelCut::bvNone);
    font_->RefreshControls(&shape.Font());
    gradient_->RefreshControls(shape.Gradient());
    shadowColor_->LinkProperty(&shape, "ShadowColor");
    shadowSize_->setValue(shape.ShadowSize());
    loading_ = false;
}

void FormPlotShape::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    pages_->setCurrentIndex(0);
    if (shape_)
        RefreshControls(*shape_);
}

PlotFontEditor* EmbedFontEditor(QWidget& sheet)
{
    auto* editor = new PlotFontEditor;
    EmbedEditorForm(*editor, sheet);
    return editor;
}

FormPlotShape* EmbedShapeEditor(QTabWidget& pages, PlotCustomShape& shape)
{
    auto* editor = new FormPlotShape(&pages);
    editor->hide();
    editor->RefreshControls(shape);
    // The pages move to the host; the editor stays behind, hidden, to own their handlers.
    QTabWidget& own = editor->Pages();
    while (own.count() > 0) {
        const QString title = own.tabText(0);
        QWidget* page = own.widget(0);
        own.removeTab(0);
        pages.addTab(page, title);
    }
    return editor;
}

} // namespace chart::editors
