// The service window that tries every module behind a datalogger on the QM3/QM4 page at every baud rate of that
// page, and marks the results per module.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace modapp {

class MainWindow;

class TestForm : public QDialog {
public:
    explicit TestForm(MainWindow& window, QWidget* parent = nullptr);

    /// Refused while a test runs.
    void Go();
    bool Running() const { return running_; }
    QCheckBox* ModuleBox(int index) const { return boxes_.at(static_cast<std::size_t>(index)); }
    QGroupBox* Group() const { return group_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void RunTest();
    void Disconnect();

    MainWindow& window_;
    QGroupBox* group_;
    std::array<QCheckBox*, 9> boxes_{};
    std::array<bool, 10> present_{};
    QPushButton* go_;
    bool running_ = false;
};

} // namespace modapp
