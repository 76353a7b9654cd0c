#include "viewer/dialogs/times_form.h"

#include "controls/control_utils.h"
#include "controls/file_name_edit.h"
#include "controls/gradient_caption.h"
#include "controls/speed_button.h"
#include "controls/spin_edits.h"
#include "platform/connect.h"
#include "platform/date_time.h"
#include "platform/errors.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "viewer/help_topics.h"
#include "viewer/main_window/icons.h"
#include "viewer/main_window/manual_definitions_store.h"
#include "viewer/main_window/viewer_settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace viewer {

namespace {

constexpr std::array<const char*, 4> PartCaptions = {"Year", "Day", "Time", "Seconds"};
/// The strip behind the part being defined.
constexpr QRgb HighlightColor = 0xDDDDDD;

QLabel* ValueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

/// Draws an entry of the field list: its 1-based item number at the left, its name under the field-name edit.
class FieldNamesDelegate : public QStyledItemDelegate {
public:
    FieldNamesDelegate(QListWidget& list, QWidget& nameEdit) : QStyledItemDelegate(&list), list_(list), edit_(nameEdit)
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString name = item.text;
        item.text.clear();
        QStyle* style = list_.style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, &list_);
        const bool enabled = list_.isEnabled();
        const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
        const QPalette::ColorRole role =
            enabled && (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        painter->save();
        painter->setPen(item.palette.color(group, role));
        const QRect rect = item.rect.adjusted(3, 0, -2, 0);
        const QString number = QString::number(index.row() + 1);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, number);
        const int left = std::max(NameLeft(), item.fontMetrics.horizontalAdvance(number) + 9);
        painter->drawText(QRect(rect.left() + left, rect.top(), std::max(0, rect.width() - left), rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          item.fontMetrics.elidedText(name, Qt::ElideRight, rect.width() - left));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(size.width() + NameLeft());
        return size;
    }

    /// Where the edit's text begins, from the left of an entry.
    int NameLeft() const
    {
        const QWidget* viewport = list_.viewport();
        const int editText = edit_.mapTo(edit_.window(), QPoint(0, 0)).x() + 4;
        return std::max(0, editText - viewport->mapTo(viewport->window(), QPoint(0, 0)).x() - 3);
    }

private:
    QListWidget& list_;
    QWidget& edit_;
};

} // namespace

std::string DefinitionText(const engine::ArrayInfo& info)
{
    std::string text;
    for (int part = 0; part < 4; ++part) {
        const engine::FieldInfo& field = info.GetTimeField(static_cast<engine::TimePart>(part));
        switch (field.Use()) {
        case engine::FieldUse::None: text += "N;"; break;
        case engine::FieldUse::Value: text += "V" + platform::FloatToStr(field.Value()) + ";"; break;
        case engine::FieldUse::Index: text += "I" + std::to_string(field.Index() + 1) + ";"; break;
        }
    }
    return text;
}

TimesForm::TimesForm(engine::DataFile& dataFile, ManualDefinitionsStore& store, ViewerSettings& settings,
                     QWidget* parent)
    : QWidget(parent, Qt::Window), dataFile_(dataFile), store_(store), settings_(settings)
{
    caption_ = std::make_unique<controls::TExtGradientCaption>(this);
    caption_->SetFormCaption("Tarvex - Lumo - Array Definitions");
    auto* outer = new QVBoxLayout(this);
    group_ = new QGroupBox("Array Setup", this);
    outer->addWidget(group_);
    auto* splitter = new QSplitter(Qt::Horizontal, group_);
    (new QVBoxLayout(group_))->addWidget(splitter);

    // The summary: the time of the selected record, one row per part, the label file and the selection.
    auto* summary = new QWidget(splitter);
    summary->setMinimumWidth(250);
    auto* left = new QVBoxLayout(summary);
    left->addWidget(new QLabel("Time value for top selection", summary));
    timeValue_ = ValueLabel(summary);
    QFont bold = timeValue_->font();
    bold.setBold(true);
    timeValue_->setFont(bold);
    left->addWidget(timeValue_);
    // One row per part: a strip that marks the part being defined, its picture, its button and its description.
    for (int part = 0; part < 4; ++part) {
        const auto at = static_cast<std::size_t>(part);
        auto* strip = new QWidget(summary);
        strip->setAutoFillBackground(true);
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(2, 1, 2, 1);
        auto* image = new QLabel(strip);
        image->setFixedSize(16, 16);
        // Flat speed buttons of one group, all of which may be up.
        auto* button = new controls::TExtSpeedButton(strip);
        button->setText(PartCaptions[at]);
        button->SetFlat(true);
        button->SetGroupIndex(1);
        button->SetAllowAllUp(true);
        button->setMinimumWidth(70);
        button->installEventFilter(this);
        buttons_[at] = button;
        images_[at] = image;
        strips_[at] = strip;
        infos_[at] = ValueLabel(strip);
        // A click on the description defines its part, as the button does.
        infos_[at]->setTextInteractionFlags(Qt::NoTextInteraction);
        infos_[at]->installEventFilter(this);
        row->addWidget(image);
        row->addWidget(button);
        row->addWidget(infos_[at], 1);
        left->addWidget(strip);
        platform::Connect(button, &QToolButton::clicked, this, [this, part] { SelectPart(part); });
    }
    fullDetails_ = new QCheckBox("Show full definitions", summary);
    fullDetails_->setObjectName("FullDetails");
    fullDetails_->setChecked(true);
    fullDetails_->setVisible(false);
    left->addWidget(new QLabel("FSL File", summary));
    fslEdit_ = new controls::TFilenameEdit(summary);
    fslEdit_->DefaultExt = "fsl";
    fslEdit_->Filter = "FSL Files (*.fsl)|*.fsl|All files (*.*)|*.*";
    fslEdit_->DialogTitle = "Browse FSL files";
    left->addWidget(fslEdit_);
    auto* selection = new QGroupBox("Current Selection", summary);
    auto* form = new QFormLayout(selection);
    fileLabel_ = ValueLabel(selection);
    fileLineLabel_ = ValueLabel(selection);
    arrayLabel_ = ValueLabel(selection);
    arrayLineLabel_ = ValueLabel(selection);
    fieldLabel_ = ValueLabel(selection);
    valueLabel_ = ValueLabel(selection);
    form->addRow("File:", fileLabel_);
    form->addRow("File Line:", fileLineLabel_);
    form->addRow("Array:", arrayLabel_);
    form->addRow("Array Line:", arrayLineLabel_);
    form->addRow("Field:", fieldLabel_);
    form->addRow("Value:", valueLabel_);
    left->addWidget(selection);
    left->addStretch();

    // The field panel: where the chosen part comes from.
    summary_ = summary;
    splitter_ = splitter;
    auto* fieldPanel = new QWidget(splitter);
    fieldPanel_ = fieldPanel;
    auto* right = new QVBoxLayout(fieldPanel);
    right->addWidget(new QLabel("Current Time Field", fieldPanel));
    currentField_ = ValueLabel(fieldPanel);
    currentField_->setFont(bold);
    right->addWidget(currentField_);
    noValue_ = new QRadioButton("No value", fieldPanel);
    fromFile_ = new QRadioButton("From data file", fieldPanel);
    fixedValue_ = new QRadioButton("Use fixed value", fieldPanel);
    noValue_->setChecked(true);
    right->addWidget(noValue_);
    right->addWidget(fromFile_);
    auto* indexRow = new QHBoxLayout;
    indexRow->addWidget(new QLabel("Index", fieldPanel));
    indexValue_ = new controls::TSpinEditNew(fieldPanel);
    indexValue_->SetMinValue(1);
    indexValue_->SetMaxValue(9999);
    indexValue_->setFixedWidth(80);
    indexRow->addWidget(indexValue_);
    indexRow->addWidget(new QLabel("Field", fieldPanel));
    fieldName_ = new QLineEdit(fieldPanel);
    fieldName_->installEventFilter(this);
    indexRow->addWidget(fieldName_, 1);
    right->addLayout(indexRow);
    fieldNames_ = new QListWidget(fieldPanel);
    fieldNames_->setItemDelegate(new FieldNamesDelegate(*fieldNames_, *fieldName_));
    right->addWidget(fieldNames_, 1);
    right->addWidget(fixedValue_);
    fixValue_ = new controls::TExtSpinEdit(fieldPanel);
    fixValue_->SetValueType(controls::TExtSpinEdit::vtFloat);
    right->addWidget(fixValue_);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new controls::TExtSpeedButton(this);
    close->setText("&Close");
    close->setObjectName("CloseButton");
    close->setMinimumWidth(75);
    auto* help = new controls::TExtSpeedButton(this);
    help->setText("Help");
    help->setObjectName("HelpButton");
    help->setMinimumWidth(75);
    buttons->addWidget(close);
    buttons->addWidget(help);
    outer->addLayout(buttons);
    // The window is at least as large as its contents need, whatever the font and the scale.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(500, 413)));
    resize(sizeHint().expandedTo(QSize(640, 460)));

    for (auto* radio : {noValue_, fromFile_, fixedValue_})
        platform::Connect(radio, &QRadioButton::clicked, this, [this] { ValueClick(); });
    QObject::connect(indexValue_, &QLineEdit::textChanged, this,
                     [this] { platform::Guarded([this] { IndexValueChange(); }); });
    QObject::connect(fixValue_, &QLineEdit::textChanged, this,
                     [this] { platform::Guarded([this] { FixValueChange(); }); });
    platform::Connect(fieldNames_, &QListWidget::itemClicked, this, [this] {
        if (updateLock_ == 0 && array_)
            indexValue_->SetValue(fieldNames_->currentRow() + 1);
    });
    QObject::connect(fieldName_, &QLineEdit::textEdited, this,
                     [this] { platform::Guarded([this] { FieldNameChange(false); }); });
    platform::Connect(close, &QToolButton::clicked, this, [this] { this->close(); });
    platform::Connect(help, &QToolButton::clicked, this, [] { gui::ShowHelp(HelpTopics::ArrayDefinitions); });
    gui::AddHelpKey(*this, HelpTopics::ArrayDefinitions);
    controls::CloseOnEscape(*this);
    fslEdit_->OnChange = [this] { fslEdited_ = true; };
    fslEdit_->OnExit = [this] {
        if (fslEdited_)
            ApplyFsl(fslEdit_->FileName());
    };
    fslEdit_->OnKeyPress = [this](QChar& key) {
        if (key == QChar('\r')) {
            key = QChar();
            if (fslEdited_)
                ApplyFsl(fslEdit_->FileName());
        }
    };
    fslEdit_->OnBeforeDialog = [this](std::string& /*name*/, bool& action) {
        action = false;
        std::string start = fslEdit_->FileName();
        if (start.empty())
            start = settings_.File().ReadString("Defaults", "FSLFile", "*.fsl");
        gui::FileRequest request{.title = "Select FSL File",
                                 .filter = "FSL Files (*.fsl)|*.fsl",
                                 .folder = platform::FromUtf8(platform::ExtractFilePath(start)),
                                 .fileName = platform::FromUtf8(platform::ExtractFileName(start)),
                                 .defaultExtension = "fsl"};
        if (const auto choice = gui::ChooseFile(request)) {
            // The chosen name is the one applied, not what the edit held before.
            const std::string chosen = platform::ToUtf8(choice->fileName);
            fslEdit_->setText(choice->fileName);
            ApplyFsl(chosen);
        }
    };

    buttons_[2]->setChecked(true);
    ShowRowImages();
    ShowSelection(nullptr, 0, 0);
}

QColor TimesForm::StripColor(int part) const
{
    return strips_[static_cast<std::size_t>(part)]->palette().color(QPalette::Window);
}

void TimesForm::SetStripColor(int part, const QColor& color)
{
    QWidget* strip = strips_[static_cast<std::size_t>(part)];
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, color);
    // The light grey of the marked part stays light in every palette; what is written on it is dark there.
    const QColor text = color.lightness() >= 128 ? QColor(Qt::black) : this->palette().color(QPalette::WindowText);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Active, role, text), palette.setColor(QPalette::Inactive, role, text);
    strip->setPalette(palette);
}

void TimesForm::ShowRowImages(int selected)
{
    for (int part = 0; part < 4; ++part) {
        const bool on = part == selected;
        const QIcon icon = part < 2 ? icons::DatePart(on) : icons::TimePart(on);
        images_[static_cast<std::size_t>(part)]->setPixmap(icon.pixmap(16, 16));
    }
}

void TimesForm::PlacementRestored()
{
    if (!fullDetails_->isChecked()) {
        LayOutPanels();
        resize(group_->size());
        return;
    }
    buttons_[2]->setChecked(true);
    SelectPart(2);
}

void TimesForm::LayOutPanels()
{
    if (fullDetails_->isChecked()) {
        fieldPanel_->show();
        const int groupWidth = group_->width();
        summary_->setMaximumWidth(std::max(250, static_cast<int>(std::lround(width() * 3.0 / 4.0))));
        const int summaryWidth = static_cast<int>(std::lround(groupWidth * 2.0 / 5.0));
        splitter_->setSizes({summaryWidth, std::max(0, groupWidth - summaryWidth)});
    } else {
        fieldPanel_->hide();
        summary_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void TimesForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && OnMinimisedChange)
        platform::Guarded([this] { OnMinimisedChange(isMinimized()); });
    // A strip in the face colour takes the new face, and the marked one's text is chosen again against it.
    if (event->type() == QEvent::PaletteChange) {
        for (int part = 0; part < 4; ++part) {
            if (!strips_[static_cast<std::size_t>(part)])
                continue;
            const bool marked = StripColor(part) == QColor(HighlightColor);
            SetStripColor(part, marked ? QColor(HighlightColor) : palette().color(QPalette::Button));
        }
    }
}

void TimesForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutPanels();
}

engine::FieldInfo* TimesForm::CurrentField() const
{
    if (!array_)
        return nullptr;
    return &array_->Info().GetTimeField(static_cast<engine::TimePart>(currentPart_));
}

void TimesForm::SetGroupCaption(const QString& caption)
{
    group_->setTitle(array_ ? caption : QString("Array Setup"));
}

void TimesForm::ShowSelection(std::shared_ptr<engine::ArrayIndex> array, std::int64_t line, int item)
{
    array_ = std::move(array);
    line_ = line;
    item_ = item;
    ++updateLock_;
    fieldNames_->clear();
    if (array_) {
        const std::vector<std::string> names = array_->Info().GetFieldNames();
        for (const auto& name : names)
            fieldNames_->addItem(platform::FromAnsi(name));
        const std::string name = array_->Info().GetFieldName(item);
        fieldLabel_->setText(name.empty() ? QString::number(item + 1)
                                          : platform::FromAnsi(name) + ": " + QString::number(item + 1));
        arrayLineLabel_->setText(QString::number(line + 1));
        arrayLabel_->setText(QString::number(array_->ArrayId()));
        engine::FileLine fileLine;
        {
            const engine::ReadLock guard(dataFile_.Lock());
            fileLine = line >= 0 && line < array_->Count() ? array_->FileLineOf(line) : engine::FileLine{};
        }
        fileLineLabel_->setText(fileLine.value >= 0 ? QString::number(fileLine.value + 1) : QString("Invalid Line"));
        try {
            valueLabel_->setText(platform::FromUtf8(platform::FloatToStr(dataFile_.GetValue(*array_, line, item))));
        } catch (...) {
            valueLabel_->setText("Invalid");
        }
        group_->setTitle(QString("Array %1").arg(array_->ArrayId()));
    } else {
        for (auto* label : {fieldLabel_, arrayLineLabel_, arrayLabel_, fileLineLabel_, valueLabel_})
            label->clear();
        group_->setTitle("Array Setup");
    }
    --updateLock_;
    ShowPart();
    ShowSummary();
}

void TimesForm::SetFiles(const std::string& fileName, const std::string& fslFileName)
{
    fileLabel_->setText(platform::FromUtf8(platform::ExtractFileName(fileName)));
    fslEdit_->setText(fslFileName.empty() ? QString() : platform::FromUtf8(platform::ExpandFileName(fslFileName)));
    fslEdited_ = false;
}

void TimesForm::SelectPart(int part)
{
    if (part != currentPart_) {
        buttons_[static_cast<std::size_t>(currentPart_)]->setChecked(false);
        currentField_->clear();
    }
    currentPart_ = part;
    buttons_[static_cast<std::size_t>(part)]->setChecked(true);
    currentField_->setText(PartCaptions[static_cast<std::size_t>(part)]);
    ShowPart();
    ShowRowImages(part);
    markedPart_ = part;
    for (int row = 0; row < 4; ++row)
        SetStripColor(row, row == part ? QColor(HighlightColor) : palette().color(QPalette::Button));
}

void TimesForm::ShowPart()
{
    ++updateLock_;
    engine::FieldInfo* field = CurrentField();
    currentField_->setText(PartCaptions[static_cast<std::size_t>(currentPart_)]);
    if (field) {
        const engine::FieldUse use = field->Use();
        noValue_->setChecked(use == engine::FieldUse::None);
        fromFile_->setChecked(use == engine::FieldUse::Index);
        fixedValue_->setChecked(use == engine::FieldUse::Value);
        fixValue_->SetValue(field->Value());
        const int index = field->Index();
        updatingText_ = true;
        if (use != engine::FieldUse::None && index >= 0 && index < fieldNames_->count()) {
            fieldNames_->setCurrentRow(index);
            fieldName_->setText(fieldNames_->item(index)->text());
        } else {
            fieldNames_->setCurrentRow(-1);
            fieldNames_->clearSelection();
            fieldName_->clear();
        }
        indexValue_->SetValue(index + 1);
        updatingText_ = false;
    } else {
        noValue_->setChecked(true);
        fieldNames_->setCurrentRow(-1);
        fieldNames_->clearSelection();
    }
    --updateLock_;
    EnableValueControls();
}

void TimesForm::EnableValueControls()
{
    const bool index = fromFile_->isChecked();
    indexValue_->SetEnabled(index);
    fieldName_->setEnabled(index);
    fieldNames_->setEnabled(index);
    fixValue_->setEnabled(fixedValue_->isChecked());
}

void TimesForm::ShowSummary()
{
    if (!array_) {
        timeValue_->setText("No array selected");
        for (auto* info : infos_)
            info->clear();
        return;
    }
    try {
        timeValue_->setText(platform::FromUtf8(platform::FormatDateTime("c", array_->Info().GetDateTime(line_))));
    } catch (...) {
        timeValue_->setText("Bad time encoding");
    }
    for (int part = 0; part < 4; ++part) {
        QLabel* info = infos_[static_cast<std::size_t>(part)];
        try {
            const engine::FieldInfo& field = array_->Info().GetTimeField(static_cast<engine::TimePart>(part));
            switch (field.Use()) {
            case engine::FieldUse::None: info->setText("(Not Used)"); break;
            case engine::FieldUse::Value:
                info->setText(platform::FromUtf8(platform::FloatToStr(field.Value())) + " (Value)");
                break;
            case engine::FieldUse::Index: {
                const std::string name = array_->Info().GetFieldName(field.Index());
                info->setText(QString::number(field.Index() + 1) +
                              (name.empty() ? QString(" (Field Index)") : " " + platform::FromAnsi(name)));
                break;
            }
            }
        } catch (...) {
            info->setText("Error");
        }
    }
}

std::string TimesForm::DefinitionKey() const
{
    return dataFile_.Filename() + ";" + (array_ ? std::to_string(array_->ArrayId()) : std::string());
}

void TimesForm::Define(const std::function<void(engine::FieldInfo&)>& change)
{
    engine::FieldInfo* field = CurrentField();
    if (!field)
        return;
    // What the user defines settles the array, as a stored definition does: the guess that goes on while the file
    // is followed, and the one at the end of the time check, leave it alone.
    array_->Info().Settle([&] { change(*field); });
    // The engine reads the definitions again after each index pass; until this window stores them, they are held.
    store_.Hold(DefinitionKey(), DefinitionText(array_->Info()));
}

void TimesForm::ValueClick()
{
    EnableValueControls();
    if (updateLock_ != 0 || !CurrentField())
        return;
    const engine::FieldUse use = noValue_->isChecked()    ? engine::FieldUse::None
                                 : fromFile_->isChecked() ? engine::FieldUse::Index
                                                          : engine::FieldUse::Value;
    const bool fixed = fixedValue_->isChecked();
    const double value = fixValue_->Value();
    Define([&](engine::FieldInfo& field) {
        field.SetUse(use);
        if (fixed)
            field.SetValue(value);
    });
    IndexValueChange();
    ShowSummary();
}

void TimesForm::IndexValueChange()
{
    engine::FieldInfo* field = CurrentField();
    if (updateLock_ != 0 || !field || updatingText_)
        return;
    const int n = indexValue_->Value() - 1;
    updatingText_ = true;
    if (n >= 0 && n < fieldNames_->count()) {
        fieldNames_->setCurrentRow(n);
        // The first entry is the array ID: its name is not shown as the field's.
        fieldName_->setText(n == 0 ? QString() : fieldNames_->item(n)->text());
    } else {
        fieldNames_->setCurrentRow(-1);
        fieldName_->clear();
    }
    updatingText_ = false;
    if (fromFile_->isChecked())
        Define([&](engine::FieldInfo& defined) { defined.SetIndex(std::max(0, n)); });
    ShowSummary();
}

void TimesForm::FixValueChange()
{
    if (updateLock_ != 0 || !CurrentField())
        return;
    const double value = fixValue_->Value();
    Define([&](engine::FieldInfo& field) { field.SetValue(value); });
    ShowSummary();
}

void TimesForm::ResetIndex()
{
    updatingText_ = true;
    Define([](engine::FieldInfo& field) { field.SetIndex(0); });
    indexValue_->clear();
    fieldNames_->setCurrentRow(-1);
    fieldNames_->clearSelection();
    updatingText_ = false;
}

void TimesForm::TypeFieldName(const QString& text, bool erasing)
{
    fieldName_->setText(text);
    fieldName_->setCursorPosition(static_cast<int>(text.size()));
    FieldNameChange(erasing);
}

void TimesForm::FieldNameChange(bool erasing)
{
    engine::FieldInfo* field = CurrentField();
    if (updateLock_ != 0 || !field || updatingText_)
        return;
    const QString typed = fieldName_->text();
    int found = -1;
    const int count = fieldNames_->count();
    // The list's own prefix search: from the second entry on, round to the first.
    for (int step = 1; step <= count && !typed.isEmpty(); ++step) {
        const int i = step % count;
        if (fieldNames_->item(i)->text().startsWith(typed, Qt::CaseInsensitive)) {
            found = i;
            break;
        }
    }
    if (found < 0 || (erasing && fieldNames_->item(found)->text().compare(typed, Qt::CaseInsensitive) != 0)) {
        ResetIndex();
    } else {
        const QString entry = fieldNames_->item(found)->text();
        if (!erasing) {
            updatingText_ = true;
            fieldName_->setText(typed + entry.mid(typed.size()));
            fieldName_->setSelection(static_cast<int>(typed.size()), static_cast<int>(entry.size() - typed.size()));
            updatingText_ = false;
        }
        updatingText_ = true;
        fieldNames_->setCurrentRow(found);
        indexValue_->SetValue(found + 1);
        updatingText_ = false;
        Define([&](engine::FieldInfo& defined) { defined.SetIndex(found); });
    }
    ShowSummary();
}

bool TimesForm::eventFilter(QObject* watched, QEvent* event)
{
    for (int part = 0; part < 4; ++part) {
        if (watched == infos_[static_cast<std::size_t>(part)] && event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            platform::Guarded([this, part] { SelectPart(part); });
            return true;
        }
        QToolButton* button = buttons_[static_cast<std::size_t>(part)];
        if (watched != button)
            continue;
        if (event->type() == QEvent::Enter)
            SetStripColor(part, palette().color(QPalette::Button));
        else if (event->type() == QEvent::Leave && button->isChecked())
            SetStripColor(part, QColor(HighlightColor));
    }
    if (watched == fieldName_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            // Erasing takes the text as it is: no completion puts back what was just removed.
            QMetaObject::invokeMethod(
                this, [this] { platform::Guarded([this] { FieldNameChange(true); }); }, Qt::QueuedConnection);
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            platform::Guarded([this] { FieldNameChange(false); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TimesForm::ApplyFsl(const std::string& name)
{
    fslEdited_ = false;
    try {
        dataFile_.SetFSLFilename(name);
    } catch (const std::exception& error) {
        gui::ShowError(platform::FromUtf8(error.what()));
    }
    if (OnApplyFsl)
        OnApplyFsl(dataFile_.FSLFilename());
    ShowSelection(array_ ? dataFile_.FindArrayInfo(array_->ArrayId(), line_) : nullptr, line_, item_);
}

void TimesForm::StoreDefinitions()
{
    store_.Store(DefinitionKey(), array_ ? DefinitionText(array_->Info()) : std::string());
}

TimesForm::~TimesForm() = default;

void TimesForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setWindowTitle(caption_->FormCaption());
    // The pictures start unselected, unless the placement has just marked the part being defined.
    ShowRowImages(markedPart_);
    platform::Guarded([this] { dataFile_.LoadManualDefinitions(); });
    ShowPart();
    ShowSummary();
}

void TimesForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (OnHidden)
        OnHidden();
}

void TimesForm::closeEvent(QCloseEvent* event)
{
    platform::Guarded([this] { StoreDefinitions(); });
    if (parentWidget())
        parentWidget()->update();
    event->accept();
    if (OnMinimisedChange)
        platform::Guarded([this] { OnMinimisedChange(false); });
}

} // namespace viewer
