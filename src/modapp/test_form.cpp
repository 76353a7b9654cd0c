#include "modapp/test_form.h"

#include "modapp/main_window.h"
#include "modules/module_errors.h"
#include "modules/serial/generic_com_control.h"
#include "platform/connect.h"
#include "platform/gui/application.h"
#include "platform/scope.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace modapp {

TestForm::TestForm(MainWindow& window, QWidget* parent) : QDialog(parent), window_(window)
{
    setWindowTitle("Test");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("In the QMXX tab select the current data logger and then click GO to test all connected "
                             "modules at all support baud rates.",
                             this);
    label->setWordWrap(true);
    layout->addWidget(label);
    group_ = new QGroupBox("Modules", this);
    auto* grid = new QGridLayout(group_);
    for (int i = 0; i < 9; ++i) {
        boxes_[static_cast<std::size_t>(i)] = new QCheckBox(QString::number(i), group_);
        grid->addWidget(boxes_[static_cast<std::size_t>(i)], i % 3, i / 3);
    }
    group_->setEnabled(false);
    layout->addWidget(group_);
    go_ = new QPushButton("Go", this);
    layout->addWidget(go_, 0, Qt::AlignRight);
    platform::Connect(go_, &QPushButton::clicked, this, &TestForm::Go);
    resize(420, 220);
}

void TestForm::Go()
{
    if (running_) {
        window_.Beep();
        return;
    }
    running_ = true;
    go_->setEnabled(false);
    const gui::BusyCursor busy;
    const platform::ScopeExit done([&]() noexcept {
        running_ = false;
        go_->setEnabled(true);
    });
    RunTest();
}

void TestForm::Disconnect()
{
    if (window_.CurrentControl().Connected())
        window_.Connect(false, false);
}

void TestForm::RunTest()
{
    Disconnect();
    setWindowTitle("Checking available modules");
    FamilyPage& page = window_.Page(3);
    if (!window_.SelectModulePage(3))
        return;
    page.viaLogger->setChecked(true);
    window_.ViaLoggerClick(page);
    page.baud->setCurrentIndex(page.baud->findText("9600"));
    window_.BaudChange(page);
    page.viaAddress->setCurrentIndex(0);
    try {
        window_.Connect(false, false);
    } catch (const modules::EWrongModule&) { // NOLINT(bugprone-empty-catch): the other family is what is looked for
    }
    present_.fill(false);
    present_[0] = true;
    if (auto* serial = dynamic_cast<modules::GenericComControl*>(&window_.CurrentControl()))
        for (std::size_t i = 0; i < 8; ++i)
            present_[i + 1] = serial->ModulePresent()[i];
    QString caption = "Modules";
    for (int b = 0; b < page.baud->count(); ++b)
        caption += ":" + page.baud->itemText(b);
    group_->setTitle(caption);
    for (std::size_t i = 0; i < 9; ++i)
        boxes_[i]->setChecked(present_[i]);
    Disconnect();

    for (int b = 0; b < page.baud->count(); ++b) {
        window_.SelectModulePage(3);
        page.baud->setCurrentIndex(b);
        window_.BaudChange(page);
        const QString baud = page.baud->currentText();
        for (int i = 0; i < 9; ++i) {
            if (!present_[static_cast<std::size_t>(i)])
                continue;
            setWindowTitle(QString("Checking module %1 at %2").arg(i).arg(baud));
            window_.SelectModulePage(3);
            page.viaAddress->setCurrentIndex(std::min(i, page.viaAddress->count() - 1));
            QCheckBox* box = boxes_[static_cast<std::size_t>(i)];
            try {
                window_.Connect(true, false);
                box->setText(box->text() + ":" + baud);
            } catch (const std::exception&) {
                box->setText(box->text() + ":[" + baud + "]");
            }
            platform::Guarded([&] { Disconnect(); });
        }
    }
}

void TestForm::closeEvent(QCloseEvent* event)
{
    // The test drives the main window; it ends before this window goes.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TestForm::reject()
{
    if (!running_)
        QDialog::reject();
}

} // namespace modapp
