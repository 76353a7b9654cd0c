#include "chart/editors/font_editor.h"

#include "platform/connect.h"
#include "platform/gui/dialogs.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>

namespace chart::editors {

QFont ToQFont(const PlotFont& font)
{
    QFont qfont(QString::fromStdString(font.Name()));
    qfont.setPointSize(std::max(1, font.Size()));
    qfont.setBold(font.Style() & fsBold);
    qfont.setItalic(font.Style() & fsItalic);
    qfont.setUnderline(font.Style() & fsUnderline);
    qfont.setStrikeOut(font.Style() & fsStrikeOut);
    return qfont;
}

void AssignQFont(PlotFont& font, const QFont& qfont)
{
    font.SetName(qfont.family().toStdString());
    if (qfont.pointSize() > 0)
        font.SetSize(qfont.pointSize());
    font.SetStyle((qfont.bold() ? fsBold : 0) | (qfont.italic() ? fsItalic : 0) |
                  (qfont.underline() ? fsUnderline : 0) | (qfont.strikeOut() ? fsStrikeOut : 0));
}

bool EditFont(QWidget*, PlotFont& font)
{
    const std::optional<QFont> chosen = gui::CurrentDialogs().ChooseFont(ToQFont(font));
    if (!chosen)
        return false;
    AssignQFont(font, *chosen);
    return true;
}

PlotFontEditor::PlotFontEditor(QWidget* parent) : QWidget(parent)
{
    color_ = new ButtonColor(tr("Colo&r..."));
    fontButton_ = new QPushButton(tr("&Font..."));
    interChar_ = new QSpinBox;
    interChar_->setRange(-100, 100);
    auto* shadow = new QGroupBox(tr("Shadow:"));
    shadowHoriz_ = new QSpinBox;
    shadowVert_ = new QSpinBox;
    for (QSpinBox* edit : {shadowHoriz_, shadowVert_})
        edit->setRange(-100, 100);
    shadowColor_ = new ButtonColor(tr("&Color..."));
    outline_ = new ButtonPen(tr("&Outline..."));
    auto* shadowLayout = new QFormLayout(shadow);
    shadowLayout->addRow(tr("&Horiz. Size:"), shadowHoriz_);
    shadowLayout->addRow(tr("&Vert. Size:"), shadowVert_);
    shadowLayout->addRow(shadowColor_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(fontButton_, 0, 0);
    layout->addWidget(color_, 0, 1);
    auto* spacing = new QFormLayout;
    spacing->addRow(tr("&Inter-char spacing:"), interChar_);
    layout->addLayout(spacing, 1, 0, 1, 2);
    layout->addWidget(shadow, 2, 0);
    layout->addWidget(outline_, 2, 1, Qt::AlignTop);

    platform::Connect(fontButton_, &QPushButton::clicked, this, [this] {
        if (font_)
            EditFont(this, *font_);
    });
    platform::Connect(interChar_, &QSpinBox::valueChanged, this, [this](int value) {
        if (font_ && !loading_ && isVisible())
            font_->SetInterCharSize(value);
    });
    platform::Connect(shadowHoriz_, &QSpinBox::valueChanged, this, [this](int value) {
        if (font_ && !loading_ && isVisible())
            font_->Shadow().SetHorizSize(value);
    });
    platform::Connect(shadowVert_, &QSpinBox::valueChanged, this, [this](int value) {
        if (font_ && !loading_ && isVisible())
            font_->Shadow().SetVertSize(value);
    });
}

void PlotFontEditor::RefreshControls(PlotFont* font)
{
    loading_ = true;
    font_ = font;
    color_->LinkProperty(font, "Color");
    shadowColor_->LinkProperty(font ? &font->Shadow() : nullptr, "Color");
    outline_->LinkPen(font ? &font->OutLine() : nullptr);
    interChar_->setValue(font ? font->InterCharSize() : 0);
    shadowHoriz_->setValue(font ? font->Shadow().HorizSize() : 0);
    shadowVert_->setValue(font ? font->Shadow().VertSize() : 0);
    loading_ = false;
}

} // namespace chart::editors
