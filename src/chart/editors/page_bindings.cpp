#include "chart/editors/page_bindings.h"

#include "platform/connect.h"
#include "platform/errors.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace chart::editors {

PageBindings::PageBindings() = default;
PageBindings::~PageBindings() = default;

void PageBindings::Add(const std::function<void()>& fill)
{
    bindings_.push_back({fill});
}

template <typename Value, typename Show>
void PageBindings::Write(const std::function<void(Value)>& set, Value value, const Show& show)
{
    if (filling_ > 0 || !active)
        return;
    try {
        set(value);
    } catch (...) {
        // The chart kept its value: show that one, then let the entry report why.
        ++filling_;
        show();
        --filling_;
        if (Rules)
            Rules();
        throw;
    }
    if (Rules)
        Rules();
    if (OnChanged)
        OnChanged();
}

void PageBindings::Check(QAbstractButton& box, const std::function<bool()>& get, const std::function<void(bool)>& set)
{
    auto show = [&box, get] {
        const QSignalBlocker blocker(box);
        box.setChecked(get());
    };
    Add(show);
    platform::Connect(&box, &QAbstractButton::clicked, &box,
                      [this, &box, set, show](bool) { Write<bool>(set, box.isChecked(), show); });
}

void PageBindings::Spin(QSpinBox& edit, const std::function<int()>& get, const std::function<void(int)>& set)
{
    auto show = [&edit, get] {
        const QSignalBlocker blocker(edit);
        edit.setValue(get());
    };
    Add(show);
    platform::Connect(&edit, &QSpinBox::valueChanged, &edit,
                      [this, set, show](int value) { Write<int>(set, value, show); });
}

void PageBindings::Slider(QSlider& bar, const std::function<int()>& get, const std::function<void(int)>& set)
{
    auto show = [&bar, get] {
        const QSignalBlocker blocker(bar);
        bar.setValue(get());
    };
    Add(show);
    platform::Connect(&bar, &QSlider::valueChanged, &bar,
                      [this, set, show](int value) { Write<int>(set, value, show); });
}

void PageBindings::Choice(QComboBox& list, const std::function<int()>& get, const std::function<void(int)>& set)
{
    auto show = [&list, get] {
        const QSignalBlocker blocker(list);
        list.setCurrentIndex(get());
    };
    Add(show);
    platform::Connect(&list, &QComboBox::activated, &list,
                      [this, set, show](int index) { Write<int>(set, index, show); });
}

void PageBindings::Radio(QButtonGroup& group, const std::function<int()>& get, const std::function<void(int)>& set)
{
    auto show = [&group, get] {
        const QSignalBlocker blocker(group);
        if (QAbstractButton* button = group.button(get()))
            button->setChecked(true);
    };
    Add(show);
    platform::Connect(&group, &QButtonGroup::idClicked, &group,
                      [this, set, show](int id) { Write<int>(set, id, show); });
}

void PageBindings::Text(QLineEdit& edit, const std::function<QString()>& get,
                        const std::function<void(const QString&)>& set)
{
    auto show = [&edit, get] {
        const QSignalBlocker blocker(edit);
        edit.setText(get());
    };
    Add(show);
    platform::Connect(&edit, &QLineEdit::editingFinished, &edit,
                      [this, &edit, set, show] { Write<const QString&>(set, edit.text(), show); });
}

void PageBindings::ComboText(QComboBox& list, const std::function<QString()>& get,
                             const std::function<void(const QString&)>& set)
{
    auto show = [&list, get] {
        const QSignalBlocker blocker(list);
        const QString text = get();
        if (list.findText(text) < 0)
            list.addItem(text);
        list.setCurrentIndex(list.findText(text));
        list.setEditText(text);
    };
    Add(show);
    platform::Connect(&list, &QComboBox::textActivated, &list,
                      [this, set, show](const QString& text) { Write<const QString&>(set, text, show); });
    if (QLineEdit* edit = list.lineEdit())
        platform::Connect(edit, &QLineEdit::editingFinished, &list,
                          [this, &list, set, show] { Write<const QString&>(set, list.currentText(), show); });
}

void PageBindings::Lines(QPlainTextEdit& memo, const std::function<QString()>& get,
                         const std::function<void(const QString&)>& set)
{
    auto show = [&memo, get] {
        const QSignalBlocker blocker(memo);
        if (memo.toPlainText() != get())
            memo.setPlainText(get());
    };
    Add(show);
    platform::Connect(&memo, &QPlainTextEdit::textChanged, &memo,
                      [this, &memo, set, show] { Write<const QString&>(set, memo.toPlainText(), show); });
}

namespace {

/// Lives with the control it watches; the follower may go first.
class EnabledFollower : public QObject {
public:
    EnabledFollower(QWidget& follower, QWidget& control) : QObject(&control), follower_(&follower) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && follower_)
            follower_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        return false;
    }

private:
    QPointer<QWidget> follower_;
};

constexpr char FollowsProperty[] = "followsItsControl";

} // namespace

void FollowEnabled(QWidget& follower, QWidget& control)
{
    if (follower.property(FollowsProperty).toBool())
        return;
    follower.setProperty(FollowsProperty, true);
    control.installEventFilter(new EnabledFollower(follower, control));
    follower.setEnabled(control.isEnabled());
}

void LabelsFollowTheirControls(QWidget& page)
{
    for (QLabel* label : page.findChildren<QLabel*>())
        if (QWidget* control = label->buddy())
            FollowEnabled(*label, *control);
}

QSpinBox* MakeSpin(int minimum, int maximum, int step)
{
    auto* edit = new QSpinBox;
    edit->setRange(minimum, maximum);
    edit->setSingleStep(step);
    // Bad text is never taken: the edit keeps its last value.
    edit->setKeyboardTracking(false);
    return edit;
}

QButtonGroup* MakeRadios(QWidget& box, const std::vector<QString>& texts, int columns)
{
    auto* group = new QButtonGroup(&box);
    auto* grid = new QGridLayout(&box);
    const int rows = (static_cast<int>(texts.size()) + columns - 1) / columns;
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        auto* button = new QRadioButton(texts[static_cast<std::size_t>(i)], &box);
        group->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    return group; // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): the box owns its layout
}

void PageBindings::Fill()
{
    ++filling_;
    for (const Binding& binding : bindings_)
        binding.fill();
    --filling_;
    if (Rules)
        Rules();
}

} // namespace chart::editors
