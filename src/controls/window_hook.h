// Lets an object watch, and change, the events of any widget, usually its window, without deriving from the widget's
// class. All hooks of one widget share one event filter, which calls them in a fixed order.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <set>
#include <vector>

namespace controls {

class TControlHook;

class TExtWindowHook {
public:
    /// Before the widget's own handling: true means handled, and neither earlier hooks nor the widget see the event.
    using MessageHandler = std::function<bool(QEvent& event)>;

    TExtWindowHook() = default;
    explicit TExtWindowHook(QWidget* widget) { SetWinControl(widget); }
    ~TExtWindowHook();
    TExtWindowHook(const TExtWindowHook&) = delete;
    TExtWindowHook& operator=(const TExtWindowHook&) = delete;

    QWidget* WinControl() const { return widget_; }
    void SetWinControl(QWidget* widget);
    bool Active() const { return active_; }
    void SetActive(bool active);

    /// Hooks are called from the one added last to the one added first, until one answers true.
    MessageHandler BeforeMessage;
    /// After the widget's own handling, in the same order and with the same stop; not when a hook handled the event.
    MessageHandler AfterMessage;
    /// The kinds of event that AfterMessage is for; none means all. Each costs a second pass through the filters.
    std::set<QEvent::Type> AfterEvents;

private:
    friend class TControlHook;

    void Attach();
    void Detach();

    QPointer<QWidget> widget_;
    bool active_ = true;
    bool attached_ = false;
};

/// The event filter of one widget, shared by its hooks; it lives as the widget's child.
class TControlHook : public QObject {
public:
    static TControlHook* Of(QWidget* widget, bool create);

    void Add(TExtWindowHook* hook);
    void Remove(TExtWindowHook* hook);
    bool IsEmpty() const { return hooks_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TControlHook(QWidget* widget);

    QWidget* widget_;
    std::vector<TExtWindowHook*> hooks_;
    bool inside_ = false;
};

} // namespace controls
