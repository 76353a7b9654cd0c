#include "viewer/dialogs/fsl_warning.h"

#include "platform/connect.h"
#include "platform/gui/help_window.h"
#include "platform/qt_text.h"
#include "viewer/help_topics.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace viewer {

FslWarning::FslWarning(const std::string& fileName, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString("No FSL file selected for %1").arg(platform::FromUtf8(fileName)));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* text = new QLabel("You did not specify a Final Storage Label (FSL) file.  Selecting an FSL file allows "
                            "column headers and time stamps to be displayed.",
                            this);
    text->setWordWrap(true);
    wantFsl_ = new QRadioButton("I want to select an FSL file", this);
    noFslFile_ = new QRadioButton("I do not want an FSL file for this data file", this);
    wantFsl_->setChecked(true);
    // Kept on the form but never shown; it has no effect.
    neverAgain_ = new QCheckBox("Never show this warning again", this);
    neverAgain_->setVisible(false);

    ok_ = new QPushButton("&OK", this);
    ok_->setDefault(true);
    help_ = new QPushButton("&Help", this);
    help_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(help_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addSpacing(4);
    layout->addWidget(wantFsl_);
    layout->addWidget(noFslFile_);
    layout->addStretch();
    layout->addLayout(buttons);

    platform::Connect(ok_, &QPushButton::clicked, this, [this] { OkClick(); });
    platform::Connect(help_, &QPushButton::clicked, this, [] { gui::ShowHelp(HelpTopics::LabelFile); });
    gui::AddHelpKey(*this, HelpTopics::LabelFile);

    // Qt shows a dialog in the middle of its owner, where the user looks, whichever screen that is on.
    setFixedSize(355, 179);
    wantFsl_->setFocus();
}

void FslWarning::OkClick()
{
    if (wantFsl_->isChecked())
        accept();
    else
        reject();
}

} // namespace viewer
