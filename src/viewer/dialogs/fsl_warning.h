// The small form that asks, when a data file is opened without a label (FSL) file, whether the user wants to choose
// one.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace viewer {

class FslWarning : public QDialog {
public:
    explicit FslWarning(const std::string& fileName, QWidget* parent = nullptr);

    /// True after OK with "I want to select an FSL file" chosen.
    bool WantsFsl() const { return result() == Accepted; }

    QRadioButton* WantFsl() const { return wantFsl_; }
    QRadioButton* NoFslFile() const { return noFslFile_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* HelpButton() const { return help_; }

private:
    void OkClick();

    QRadioButton* wantFsl_;
    QRadioButton* noFslFile_;
    QPushButton* ok_;
    QPushButton* help_;
    QCheckBox* neverAgain_;
};

} // namespace viewer
