// "Array Definitions": for the array of the viewer's top selection, where each of the four parts of its time (year,
// day of year, hour-minute, seconds) comes from, the time that results for the selected record, and the label file of
// the open data file. The definitions act at once on the array; closing the window stores them in the settings file.
#pragma once

#include "engine/data_file.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QGroupBox;
class QSplitter;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;

namespace controls {
class TExtGradientCaption;
class TExtSpinEdit;
class TFilenameEdit;
class TSpinEditNew;
} // namespace controls

namespace viewer {

class ManualDefinitionsStore;
class ViewerSettings;

/// "I2;I3;I4;N;": one item per part, "N" unused, "V" and a value, "I" and the 1-based field number.
std::string DefinitionText(const engine::ArrayInfo& info);

class TimesForm : public QWidget {
public:
    TimesForm(engine::DataFile& dataFile, ManualDefinitionsStore& store, ViewerSettings& settings,
              QWidget* parent = nullptr);
    ~TimesForm() override;

    /// The window went: the main window releases its button.
    std::function<void()> OnHidden;
    /// A label file was chosen here: the main window records the association.
    std::function<void(const std::string& fsl)> OnApplyFsl;
    /// The window was minimised, or restored or closed.
    std::function<void(bool minimised)> OnMinimisedChange;

    void ShowSelection(std::shared_ptr<engine::ArrayIndex> array, std::int64_t line, int item);
    void SetFiles(const std::string& fileName, const std::string& fslFileName);
    void SetGroupCaption(const QString& caption);
    /// Selects one of the four parts (0 year .. 3 seconds) as its button does.
    void SelectPart(int part);
    /// Stores the definitions of the array shown, as closing does.
    void StoreDefinitions();
    /// After the stored placement was read: collapses to the summary without full definitions, else defines the
    /// time.
    void PlacementRestored();
    /// Kept in the stored placement; hidden.
    QCheckBox* FullDetails() const { return fullDetails_; }
    QWidget* FieldPanel() const { return fieldPanel_; }
    QWidget* SummaryPanel() const { return summary_; }
    QColor StripColor(int part) const;
    QToolButton* PartButton(int part) const { return buttons_[static_cast<std::size_t>(part)]; }

    // The controls, for the keyboard and for tests.
    QLabel* TimeValue() const { return timeValue_; }
    QLabel* FileLabel() const { return fileLabel_; }
    QLabel* PartInfo(int part) const { return infos_[static_cast<std::size_t>(part)]; }
    QRadioButton* NoValue() const { return noValue_; }
    QRadioButton* FromFile() const { return fromFile_; }
    QRadioButton* FixedValue() const { return fixedValue_; }
    controls::TSpinEditNew* IndexValue() const { return indexValue_; }
    controls::TExtSpinEdit* FixValue() const { return fixValue_; }
    QLineEdit* FieldName() const { return fieldName_; }
    QListWidget* FieldNames() const { return fieldNames_; }
    controls::TFilenameEdit* FslEdit() const { return fslEdit_; }
    controls::TExtGradientCaption* Caption() const { return caption_.get(); }
    /// Typing into the field name, as the keyboard does; `erasing` for Backspace and Delete.
    void TypeFieldName(const QString& text, bool erasing);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<controls::TExtGradientCaption> caption_;
    engine::FieldInfo* CurrentField() const;
    /// "file;array", the key of the definitions shown.
    std::string DefinitionKey() const;
    /// Makes `change` to the part being defined, settles the array and holds the definition until it is stored.
    void Define(const std::function<void(engine::FieldInfo&)>& change);
    void ShowPart();
    void ShowSummary();
    void EnableValueControls();
    void ValueClick();
    void IndexValueChange();
    void FixValueChange();
    void FieldNameChange(bool erasing);
    void ResetIndex();
    void ApplyFsl(const std::string& name);
    void SetStripColor(int part, const QColor& color);
    /// The selected picture for `selected`, the other for the rest; -1 for none.
    void ShowRowImages(int selected = -1);
    void LayOutPanels();

    engine::DataFile& dataFile_;
    ManualDefinitionsStore& store_;
    ViewerSettings& settings_;
    std::shared_ptr<engine::ArrayIndex> array_;
    std::int64_t line_ = 0;
    int item_ = 0;
    int currentPart_ = 2;
    /// The part whose row is marked; -1 for none.
    int markedPart_ = -1;
    int updateLock_ = 0;
    bool updatingText_ = false;
    bool fslEdited_ = false;

    QGroupBox* group_;
    QLabel* timeValue_;
    std::array<QToolButton*, 4> buttons_{};
    std::array<QLabel*, 4> infos_{};
    std::array<QLabel*, 4> images_{};
    std::array<QWidget*, 4> strips_{};
    QCheckBox* fullDetails_;
    QWidget* summary_;
    QWidget* fieldPanel_;
    QSplitter* splitter_;
    QLabel* currentField_;
    QRadioButton* noValue_;
    QRadioButton* fromFile_;
    QRadioButton* fixedValue_;
    controls::TSpinEditNew* indexValue_;
    QLineEdit* fieldName_;
    QListWidget* fieldNames_;
    controls::TExtSpinEdit* fixValue_;
    controls::TFilenameEdit* fslEdit_;
    QLabel* fileLabel_;
    QLabel* fileLineLabel_;
    QLabel* arrayLabel_;
    QLabel* arrayLineLabel_;
    QLabel* fieldLabel_;
    QLabel* valueLabel_;
};

} // namespace viewer
