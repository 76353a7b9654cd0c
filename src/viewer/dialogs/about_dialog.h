// "About": the program's name, version and web address, and the version block of its file.
#pragma once

#include <QDialog>

namespace viewer {

class AboutDialog : public QDialog {
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

} // namespace viewer
