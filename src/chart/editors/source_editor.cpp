#include "chart/editors/source_editor.h"

#include "platform/connect.h"
#include "platform/gui/dialogs.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace chart::editors {

BaseSourceEditor::BaseSourceEditor(QWidget* parent) : QDialog(parent)
{
    source_ = new QComboBox;
    auto* label = new QLabel(tr("&Source:"));
    label->setBuddy(source_);
    apply_ = new QPushButton(tr("&Apply"));
    apply_->setEnabled(false);
    apply_->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(source_, 1);
    top->addWidget(apply_);
    body_ = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body_, 1);
    platform::Connect(source_, &QComboBox::activated, this, [this] { apply_->setEnabled(true); });
    platform::Connect(apply_, &QPushButton::clicked, this, &BaseSourceEditor::Apply);
}

void BaseSourceEditor::Apply()
{
    apply_->setEnabled(false);
}

void BaseSourceEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    apply_->setEnabled(false);
}

bool BaseSourceEditor::AgreesToClose()
{
    if (!apply_->isEnabled())
        return true;
    gui::Question question;
    question.kind = gui::MessageKind::Confirmation;
    question.text = tr(ApplyChangesQuestion);
    question.answers = {gui::Answer::Yes, gui::Answer::No, gui::Answer::Cancel};
    switch (gui::Ask(question)) {
    case gui::Answer::Yes: platform::Guarded([this] { apply_->click(); }); return !apply_->isEnabled();
    case gui::Answer::No: apply_->setEnabled(false); return true;
    default: return false;
    }
}

void BaseSourceEditor::closeEvent(QCloseEvent* event)
{
    if (!AgreesToClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace chart::editors
