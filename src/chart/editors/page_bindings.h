// The link between an editor page's controls and the chart: each control is bound to a getter and a setter, so that
// a page reads like the table of its properties. Filling shows the chart's values and writes nothing; a change of a
// control writes at once. A value that the chart refuses is shown as the chart keeps it, and the refusal is reported.
#pragma once

#include <QSpinBox>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QWidget;

namespace chart::editors {

class PageBindings {
public:
    PageBindings();
    ~PageBindings();
    PageBindings(const PageBindings&) = delete;
    PageBindings& operator=(const PageBindings&) = delete;

    void Check(QAbstractButton& box, const std::function<bool()>& get, const std::function<void(bool)>& set);
    void Spin(QSpinBox& edit, const std::function<int()>& get, const std::function<void(int)>& set);
    void Slider(QSlider& bar, const std::function<int()>& get, const std::function<void(int)>& set);
    /// By item index.
    void Choice(QComboBox& list, const std::function<int()>& get, const std::function<void(int)>& set);
    /// By the ids of the group's buttons.
    void Radio(QButtonGroup& group, const std::function<int()>& get, const std::function<void(int)>& set);
    /// An edit's text, written when editing ends.
    void Text(QLineEdit& edit, const std::function<QString()>& get, const std::function<void(const QString&)>& set);
    /// A combo box's text, chosen or typed.
    void ComboText(QComboBox& list, const std::function<QString()>& get,
                   const std::function<void(const QString&)>& set);
    void Lines(QPlainTextEdit& memo, const std::function<QString()>& get,
               const std::function<void(const QString&)>& set);

    /// Shows every bound value, then runs the rules.
    void Fill();
    bool Filling() const { return filling_ > 0; }
    /// While false (a page not yet shown), changes are not written.
    bool active = true;
    /// The enabling rules of the page; run after every fill and every change.
    std::function<void()> Rules;
    /// After every value written by a control.
    std::function<void()> OnChanged;

private:
    struct Binding {
        std::function<void()> fill;
    };
    void Add(const std::function<void()>& fill);
    template <typename Value, typename Show>
    void Write(const std::function<void(Value)>& set, Value value, const Show& show);

    std::vector<Binding> bindings_;
    int filling_ = 0;
};

/// Draws `follower` (a control's label, the value shown beside it) enabled exactly while `control` is.
void FollowEnabled(QWidget& follower, QWidget& control);
/// Every label of the page that names a control, its buddy, follows that control's enabled state. Labels that
/// already follow are left as they are, so a page that grows is swept again.
void LabelsFollowTheirControls(QWidget& page);

/// An up-down edit of the given range.
QSpinBox* MakeSpin(int minimum, int maximum, int step = 1);
/// Radio buttons in a group, with ids 0, 1, ... in order, laid out in `columns` columns.
QButtonGroup* MakeRadios(QWidget& box, const std::vector<QString>& texts, int columns = 1);

} // namespace chart::editors
