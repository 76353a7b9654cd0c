#include "modapp/family_page.h"

#include "platform/gui/drawn_icon.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace modapp {

namespace {

QTabBar* MakeTabs(const QStringList& names, QStackedWidget* pages, QWidget* parent)
{
    auto* tabs = new QTabBar(parent);
    for (const QString& name : names)
        tabs->addTab(name);
    tabs->setExpanding(false);
    QObject::connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    return tabs;
}

QButtonGroup* RadioGroup(const QString& title, const QStringList& items, QVBoxLayout* into, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): the box owns its layout and buttons
    group->button(0)->setChecked(true);
    into->addWidget(box);
    return group;
}

/// The pages of a selector in a view that scrolls when the window is smaller than they are, so that a small screen
/// or a large font never pushes the buttons above them, Abort among them, or the status line out of the window.
QScrollArea* Scrolling(QStackedWidget* pages, QWidget* parent)
{
    auto* view = new QScrollArea(parent);
    view->setFrameShape(QFrame::NoFrame);
    view->setWidgetResizable(true);
    view->setWidget(pages);
    // The pages' own background, not the darker one of a view.
    view->viewport()->setAutoFillBackground(false);
    pages->setAutoFillBackground(false);
    return view;
}

QIcon ArrowIcon(bool up)
{
    return gui::DrawnIcon([up](QPainter& p) {
        QPolygonF triangle;
        if (up)
            triangle << QPointF(3, 11) << QPointF(8, 5) << QPointF(13, 11);
        else
            triangle << QPointF(3, 5) << QPointF(8, 11) << QPointF(13, 5);
        p.setBrush(p.pen().color());
        p.drawPolygon(triangle);
    });
}

} // namespace

FamilyPage::FamilyPage(int index, const PageFeatures& features, QWidget* parent)
    : QWidget(parent), index_(index), features_(features)
{
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    pages = new QStackedWidget(this);
    pageTabs = MakeTabs({"Setup", "Programs", "Data", "Erase"}, pages, this);
    pages->addWidget(MakeSetup());
    pages->addWidget(MakePrograms());
    pages->addWidget(MakeData());
    pages->addWidget(MakeErase());
    left->addWidget(pageTabs);
    left->addWidget(Scrolling(pages, this), 1);
    // The selector's pages take the width they ask for while there is room, and the status panel the rest.
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    if (features_.serial) {
        connectButton = new QPushButton("Connect", this);
        connectButton->setToolTip("Connect or disconnect the module");
        buttons->addWidget(connectButton);
    }
    updateStatus = new QPushButton("Update Status", this);
    buttons->addWidget(updateStatus);
    abortButton = new QToolButton(this);
    abortButton->setText("Abort");
    abortButton->setToolTip("Abort the running operation");
    abortButton->setEnabled(false);
    buttons->addWidget(abortButton);
    right->addLayout(buttons);
    statusPages = new QStackedWidget(this);
    statusTabs = MakeTabs({"Status", "Advanced..."}, statusPages, this);
    statusPages->addWidget(MakeStatus());
    statusPages->addWidget(MakeAdvanced());
    right->addWidget(statusTabs);
    right->addWidget(Scrolling(statusPages, this), 1);
    layout->addLayout(right, 1);

    // The long hints, which the status line shows for the control under the mouse.
    const std::pair<QWidget*, const char*> tips[] = {
        {connectButton, "Connect to the module, or disconnect from it"},
        {updateStatus, "Read the module's status again"},
        {abortButton, "Abort the running transfer"},
        {getAll, "Collect all the data that the module holds"},
        {getNew, "Collect the data stored since the last collection"},
        {getOne, "Collect the data set at the display pointer"},
        {nextFileMark, "Move the display pointer to the next file mark"},
        {showDirectory, "List what the module holds"},
        {clearPrograms, "Clear the selected program slots"},
        {storePrograms, "Store program files into the selected slots"},
        {readPrograms, "Save the programs of the selected slots to files"},
        {eraseData, "Erase the data and keep the programs"},
        {eraseAll, "Erase all data and programs"},
        {eraseAndTest, "Erase all data and programs and test the memory"},
        {chooseName, "Choose the name of the next data file"},
    };
    for (const auto& [widget, tip] : tips)
        if (widget != nullptr)
            widget->setStatusTip(tip);
}

QWidget* FamilyPage::MakeSetup()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    if (features_.serial) {
        comPort = new QComboBox(page);
        form->addRow("COM Port", comPort);
        baud = new QComboBox(page);
        form->addRow("Baud Rate", baud);
    }
    if (features_.viaLogger) {
        viaLogger = new QCheckBox("Via Datalogger", page);
        form->addRow(viaLogger);
        viaAddress = new QComboBox(page);
        for (int i = 1; i <= 8; ++i)
            viaAddress->addItem(QString::number(i));
        viaAddress->setEnabled(false);
        form->addRow("Module Address", viaAddress);
    }
    if (features_.loggers) {
        loggers = new QComboBox(page);
        form->addRow("Datalogger", loggers);
    }
    if (features_.card) {
        cardLocation = new QComboBox(page);
        for (int i = 0; i < 4; ++i)
            cardLocation->addItem("Socket " + QString::number(i));
        form->addRow("Card Location", cardLocation);
    }
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): the page owns its layout
    return page;
}

QWidget* FamilyPage::MakePrograms()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        programs[static_cast<std::size_t>(i)] = new QCheckBox("Prog " + QString::number(i + 1), page);
        programSlots[static_cast<std::size_t>(i)] = new QLabel("-", page);
        MakeDragSource(programSlots[static_cast<std::size_t>(i)]);
        grid->addWidget(programs[static_cast<std::size_t>(i)], i % 4, (i / 4) * 2);
        grid->addWidget(programSlots[static_cast<std::size_t>(i)], i % 4, (i / 4) * 2 + 1);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    clearPrograms = new QPushButton("Clear", page);
    storePrograms = new QPushButton("Store", page);
    readPrograms = new QPushButton("Read", page);
    buttons->addWidget(clearPrograms);
    buttons->addWidget(storePrograms);
    buttons->addWidget(readPrograms);
    layout->addLayout(buttons);
    layout->addStretch();
    return page;
}

QWidget* FamilyPage::MakeData()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* groups = new QHBoxLayout;
    auto* formatColumn = new QVBoxLayout;
    fileFormat =
        RadioGroup("File Format", {"&Comma separated", "ASCII with Array &ID's", "As &Stored"}, formatColumn, page);
    auto* namingColumn = new QVBoxLayout;
    naming =
        RadioGroup("Auto Name Control", {"Auto Increment Name", "Append to Current File", "New Name for Each File"},
                   namingColumn, page);
    groups->addLayout(formatColumn);
    groups->addLayout(namingColumn);
    layout->addLayout(groups);

    auto* name = new QHBoxLayout;
    dataFileName = new QLabel(page);
    dataFileName->setFrameShape(QFrame::StyledPanel);
    dataFileName->setMinimumWidth(120);
    prevName = new QToolButton(page);
    prevName->setIcon(ArrowIcon(false));
    prevName->setToolTip("Previous file name");
    nextName = new QToolButton(page);
    nextName->setIcon(ArrowIcon(true));
    nextName->setToolTip("Next file name");
    chooseName = new QPushButton("File Name...", page);
    name->addWidget(new QLabel("Data File", page));
    name->addWidget(dataFileName, 1);
    name->addWidget(prevName);
    name->addWidget(nextName);
    name->addWidget(chooseName);
    layout->addLayout(name);

    auto* buttons = new QGridLayout;
    getAll = new QPushButton("Get &All", page);
    getNew = new QPushButton("Get &New", page);
    getOne = new QPushButton("Get On&e", page);
    nextFileMark = new QPushButton("Next FileMark", page);
    buttons->addWidget(getAll, 0, 0);
    buttons->addWidget(getNew, 0, 1);
    buttons->addWidget(getOne, 0, 2);
    buttons->addWidget(nextFileMark, 1, 0);
    if (features_.card) {
        insertFileMark = new QPushButton("Insert FileMark", page);
        buttons->addWidget(insertFileMark, 1, 1);
    }
    showDirectory = new QPushButton(features_.card ? "Show Card Directory" : "Show Module Directory", page);
    buttons->addWidget(showDirectory, 1, 2);
    layout->addLayout(buttons);
    layout->addStretch();
    return page;
}

QWidget* FamilyPage::MakeErase()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    eraseData = new QPushButton("Erase Data", page);
    eraseData->setToolTip("Erases the data and keeps the programs");
    eraseAll = new QPushButton("Erase Data and Programs", page);
    eraseAndTest = new QPushButton("Erase and Test", page);
    layout->addWidget(eraseData);
    layout->addWidget(eraseAll);
    layout->addWidget(eraseAndTest);
    layout->addStretch();
    return page;
}

QWidget* FamilyPage::MakeStatus()
{
    auto* page = new QWidget;
    statusGrid_ = new QGridLayout(page);
    statusGrid_->setColumnStretch(1, 1);
    // The rows each family's status display fills, in the order of its labels.
    static const std::vector<const char*> qc1 = {"Version",  "Format",     "Pages", "Battery",         "Errors",
                                                 "Programs", "Free Space", "SRP",   "Display Pointer", "Dump Pointer"};
    static const std::vector<const char*> qm = {"Address",         "Version",      "Battery",      "Chips",
                                                "Errors",          "Programs",     "Free Space",   "SRP",
                                                "Display Pointer", "Dump Pointer", "Storage Mode", "Output Mode"};
    static const std::vector<const char*> card = {"Card Services", "Style",   "Format",          "Write Protect",
                                                  "Pages",         "Battery", "Errors",          "Programs",
                                                  "Free Space",    "SRP",     "Display Pointer", "Dump Pointer"};
    static const std::vector<const char*> qmxx = {"Address",
                                                  "Version",
                                                  "Chips",
                                                  "Errors",
                                                  "Programs",
                                                  "Free Space",
                                                  "SRP",
                                                  "Display Pointer",
                                                  "Dump Pointer",
                                                  "Storage Mode",
                                                  "Printer Enable Baud",
                                                  "Data Block Size",
                                                  "Data Memory Size",
                                                  "Max Prog Size",
                                                  "Prog Area Size"};
    static const std::array<const std::vector<const char*>*, 4> rows = {&qc1, &qm, &card, &qmxx};
    for (const char* caption : *rows.at(static_cast<std::size_t>(features_.statusRows)))
        SetStatusValue(caption, QString());
    if (features_.card) {
        auto* strip = new QFrame(page);
        strip->setFrameShape(QFrame::StyledPanel);
        strip->setMinimumHeight(fontMetrics().height() + 6);
        vendorLabel = new QLabel(strip);
        vendorLabel->move(3, 3);
        statusGrid_->addWidget(strip, statusGrid_->rowCount(), 0, 1, 2);
    }
    statusGrid_->setRowStretch(statusGrid_->rowCount(), 1);
    return page;
}

QWidget* FamilyPage::MakeAdvanced()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    if (features_.qmFamily) {
        auto* ring = new QHBoxLayout;
        ringMode = new QButtonGroup(page);
        auto* ringButton = new QRadioButton("Ring Mode", page);
        auto* fillButton = new QRadioButton("Fill and Stop", page);
        ringMode->addButton(ringButton, 0);
        ringMode->addButton(fillButton, 1);
        ring->addWidget(ringButton);
        ring->addWidget(fillButton);
        form->addRow("Storage", ring);
        moduleAddress = new QComboBox(page);
        form->addRow("Module Address", moduleAddress);
    }
    displayPointer = new QSpinBox(page);
    displayPointer->setRange(0, 99999999);
    displayPointer->setKeyboardTracking(false);
    form->addRow("Display Pointer", displayPointer);
    dumpPointer = new QLabel(page);
    form->addRow("Dump Pointer", dumpPointer);
    if (features_.advancedQm) {
        encoding = new QComboBox(page);
        encoding->addItems({"No encoding", "Encode ASCII"});
        form->addRow("Encoding", encoding);
        peBaud = new QComboBox(page);
        peBaud->addItems({"300", "1200", "9600", "76800", "76800/9600"});
        form->addRow("Printer Enable Baud", peBaud);
        auto* battery = new QHBoxLayout;
        loadedBattery = new QToolButton(page);
        loadedBattery->setText("Loaded");
        loadedBatteryValue = new QLabel("????", page);
        battery->addWidget(loadedBattery);
        battery->addWidget(loadedBatteryValue, 1);
        form->addRow("Battery Test", battery);
    }
    if (features_.serial) {
        // The cards carry no PROM of their own.
        auto* sig = new QHBoxLayout;
        promSig = new QToolButton(page);
        promSig->setText("Signature");
        promSigValue = new QLabel("?????", page);
        sig->addWidget(promSig);
        sig->addWidget(promSigValue, 1);
        form->addRow("PROM", sig);
    }
    return page;
}

void FamilyPage::SetStatusValue(const QString& caption, const QString& value)
{
    for (const StatusRow& row : statusValues_)
        if (row.name == caption) {
            row.value->setText(value);
            return;
        }
    const int row = static_cast<int>(statusValues_.size());
    auto* label = new QLabel(value);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long value, such as the card's Style, takes more lines rather than widening the window.
    label->setWordWrap(true);
    auto* captionLabel = new QLabel(caption + ":");
    // A caption stands beside the first line of a value that wraps.
    statusGrid_->addWidget(captionLabel, row, 0, Qt::AlignLeft | Qt::AlignTop);
    statusGrid_->addWidget(label, row, 1, Qt::AlignTop);
    statusValues_.push_back({caption, captionLabel, label});
    MakeDragSource(label);
    // A value dragged onto a pointer's label moves that pointer there.
    if (caption == "Display Pointer")
        MakeDropTarget(label, DroppedPointer::Display);
    if (caption == "Dump Pointer") {
        MakeDropTarget(captionLabel, DroppedPointer::Dump);
        MakeDropTarget(label, DroppedPointer::Dump);
    }
}

QLabel* FamilyPage::StatusLabel(const QString& caption) const
{
    for (const StatusRow& row : statusValues_)
        if (row.name == caption)
            return row.value;
    return nullptr;
}

QLabel* FamilyPage::StatusCaptionLabel(const QString& caption) const
{
    for (const StatusRow& row : statusValues_)
        if (row.name == caption)
            return row.caption;
    return nullptr;
}

QStringList FamilyPage::StatusCaptions() const
{
    QStringList captions;
    for (const StatusRow& row : statusValues_)
        captions << row.name;
    return captions;
}

QString FamilyPage::StatusValue(const QString& caption) const
{
    const QLabel* label = StatusLabel(caption);
    return label != nullptr ? label->text() : QString();
}

QMimeData* FamilyPage::LabelDragData(const QString& text)
{
    auto* data = new QMimeData;
    data->setData(kLabelMimeType, text.toUtf8());
    return data;
}

void FamilyPage::MakeDragSource(QLabel* label)
{
    label->installEventFilter(this);
}

void FamilyPage::MakeDropTarget(QLabel* label, DroppedPointer pointer)
{
    label->setAcceptDrops(true);
    label->setProperty("droppedPointer", static_cast<int>(pointer));
    label->installEventFilter(this);
}

bool FamilyPage::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (label == nullptr)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressedLabel_ = label;
            pressedAt_ = mouse->position().toPoint();
        }
        break;
    }
    case QEvent::MouseButtonRelease: pressedLabel_ = nullptr; break;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (pressedLabel_ != label || !(mouse->buttons() & Qt::LeftButton) || label->text().isEmpty() ||
            (mouse->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            break;
        pressedLabel_ = nullptr;
        auto* drag = new QDrag(label);
        drag->setMimeData(LabelDragData(label->text()));
        drag->exec(Qt::CopyAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Only a label of this program may be dropped here.
        if (label->acceptDrops() && drag->mimeData()->hasFormat(kLabelMimeType))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!label->acceptDrops() || !drop->mimeData()->hasFormat(kLabelMimeType)) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (pointerDropped)
            pointerDropped(static_cast<DroppedPointer>(label->property("droppedPointer").toInt()),
                           QString::fromUtf8(drop->mimeData()->data(kLabelMimeType)));
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void FamilyPage::ClearStatus()
{
    for (const StatusRow& row : statusValues_)
        row.value->clear();
}

void FamilyPage::BlankStatus()
{
    ClearStatus();
    for (QLabel* slot : programSlots)
        slot->setText("-");
    dumpPointer->clear();
    // Without a module the Advanced view shows none of the last module's pointer, mode, address or rates.
    displayPointer->setVisible(false);
    if (ringMode != nullptr) {
        ringMode->setExclusive(false);
        for (QAbstractButton* button : ringMode->buttons())
            button->setChecked(false);
        ringMode->setExclusive(true);
    }
    for (QComboBox* choice : {moduleAddress, encoding, peBaud})
        if (choice != nullptr) {
            const QSignalBlocker blocker(choice);
            choice->setCurrentIndex(-1);
        }
    if (connectButton != nullptr && connectButton->isEnabled() && connectButton->isVisible())
        connectButton->setFocus();
}

void FamilyPage::SetStatusRed(const QString& caption, bool red)
{
    if (QLabel* label = StatusLabel(caption)) {
        label->setProperty("red", red);
        label->setStyleSheet(red ? "color: " + Readable(Tone::Warning) + ";" : QString());
    }
}

bool FamilyPage::OnDark() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

QString FamilyPage::Readable(Tone tone) const
{
    // The deep shades read on a light face and are lost on a dark one, where the light shades read instead.
    static const char* const onLight[] = {"#a86400", "#008000", "#a00000", "#c00000"};
    static const char* const onDark[] = {"#ffb040", "#60d060", "#ff7070", "#ff6060"};
    return (OnDark() ? onDark : onLight)[static_cast<int>(tone)];
}

void FamilyPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    if (connectButton != nullptr && connectButton->property("look").isValid())
        SetConnectLook(connectButton->property("look").toInt());
    for (const StatusRow& row : statusValues_)
        if (row.value->property("red").toBool())
            SetStatusRed(row.name, true);
}

int FamilyPage::NamingOption() const
{
    return std::max(0, naming->checkedId());
}

void FamilyPage::SetNamingOption(int index)
{
    if (QAbstractButton* button = naming->button(index))
        button->setChecked(true);
}

int FamilyPage::FileFormatIndex() const
{
    return std::max(0, fileFormat->checkedId());
}

bool FamilyPage::ProgramChecked(int program) const
{
    return program >= 1 && program <= 8 && programs[static_cast<std::size_t>(program - 1)]->isChecked();
}

void FamilyPage::SetProgramChecked(int program, bool checked)
{
    if (program >= 1 && program <= 8)
        programs[static_cast<std::size_t>(program - 1)]->setChecked(checked);
}

void FamilyPage::SetAbortEnabled(bool enabled)
{
    abortButton->setEnabled(enabled && !abortLocked_);
    if (!abortButton->isEnabled())
        abortButton->setDown(false);
}

void FamilyPage::SetAbortLocked(bool locked)
{
    abortLocked_ = locked;
    if (locked)
        SetAbortEnabled(false);
}

void FamilyPage::SetDisplayPointerVisible(bool visible)
{
    displayPointer->setVisible(visible);
}

void FamilyPage::SetDataFileCaption(const std::string& text)
{
    dataFileName->setText(platform::FromUtf8(text));
}

void FamilyPage::SetNextFileNameVisible(bool visible)
{
    nextName->setVisible(visible);
    prevName->setVisible(visible);
}

void FamilyPage::SetNotebookEnabled(bool enabled) noexcept
{
    pages->setEnabled(enabled);
}

void FamilyPage::SetProgramSlots(const std::array<std::string, 8>& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        programSlots[i]->setText(platform::FromAnsi(texts[i]));
}

void FamilyPage::ShowDisplayPointer(int value, int maximum)
{
    const QSignalBlocker blocker(displayPointer);
    displayPointer->setMaximum(std::max(0, maximum));
    displayPointer->setValue(value);
}

std::string FamilyPage::BaudText() const
{
    return platform::ToAnsi(baud->currentText());
}

std::string FamilyPage::ComPortText() const
{
    return platform::ToAnsi(comPort->currentText());
}

void FamilyPage::SetConnectLook(int look)
{
    connectButton->setStyleSheet(QString("QPushButton { color: %1; }").arg(Readable(static_cast<Tone>(look))));
    connectButton->setProperty("look", look);
}

void FamilyPage::SetConnectCaption(const std::string& caption)
{
    connectButton->setText(platform::FromAnsi(caption));
}

void FamilyPage::SetConnectEnabled(bool enabled)
{
    connectButton->setEnabled(enabled);
}

void FamilyPage::SetPromSig(const std::string& text)
{
    promSigValue->setText(platform::FromAnsi(text));
}

} // namespace modapp
