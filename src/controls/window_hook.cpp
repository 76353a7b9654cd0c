#include "controls/window_hook.h"

#include "platform/errors.h"

#include <QCoreApplication>

#include <algorithm>

namespace controls {

namespace {

/// Calls the handlers of the hooks, the last added first, until one handles the event. A failing handler is
/// reported, and the next one still runs.
bool CallHandlers(const std::vector<TExtWindowHook*>& hooks, QEvent& event,
                  TExtWindowHook::MessageHandler TExtWindowHook::* handler)
{
    const std::vector<TExtWindowHook*> snapshot(hooks.begin(), hooks.end()); // a handler may remove its own hook
    for (auto hook = snapshot.rbegin(); hook != snapshot.rend(); ++hook) {
        if (std::ranges::find(hooks, *hook) == hooks.end())
            continue;
        bool handled = false;
        if (const auto& call = (*hook)->*handler)
            platform::Guarded([&] { handled = call(event); });
        if (handled)
            return true;
    }
    return false;
}

} // namespace

TExtWindowHook::~TExtWindowHook()
{
    Detach();
}

void TExtWindowHook::SetWinControl(QWidget* widget)
{
    if (widget == widget_)
        return;
    Detach();
    widget_ = widget;
    if (active_)
        Attach();
}

void TExtWindowHook::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (active)
        Attach();
    else
        Detach();
}

void TExtWindowHook::Attach()
{
    if (!widget_ || attached_)
        return;
    TControlHook::Of(widget_, true)->Add(this);
    attached_ = true;
}

void TExtWindowHook::Detach()
{
    if (!attached_)
        return;
    attached_ = false;
    if (!widget_)
        return;
    // An emptied filter stays with its widget, idle, for the next hook.
    if (TControlHook* control = TControlHook::Of(widget_, false))
        control->Remove(this);
}

TControlHook::TControlHook(QWidget* widget) : QObject(widget), widget_(widget)
{
    setObjectName(QStringLiteral("controls::TControlHook"));
    widget->installEventFilter(this);
}

TControlHook* TControlHook::Of(QWidget* widget, bool create)
{
    for (QObject* child : widget->children()) {
        if (auto* hook = dynamic_cast<TControlHook*>(child))
            return hook;
    }
    return create ? new TControlHook(widget) : nullptr;
}

void TControlHook::Add(TExtWindowHook* hook)
{
    if (std::ranges::find(hooks_, hook) == hooks_.end())
        hooks_.push_back(hook);
}

void TControlHook::Remove(TExtWindowHook* hook)
{
    std::erase(hooks_, hook);
}

bool TControlHook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget_ || inside_ || hooks_.empty())
        return false;
    if (CallHandlers(hooks_, *event, &TExtWindowHook::BeforeMessage))
        return true;
    const bool wantsAfter = std::ranges::any_of(hooks_, [&](TExtWindowHook* hook) {
        return hook->AfterMessage && (hook->AfterEvents.empty() || hook->AfterEvents.contains(event->type()));
    });
    if (!wantsAfter)
        return false;
    // The widget's own handling runs here, so that the after-handlers see its result.
    const QPointer<QObject> self(this);
    inside_ = true;
    QCoreApplication::sendEvent(widget_, event);
    if (!self)
        return true;
    inside_ = false;
    std::vector<TExtWindowHook*> after;
    std::ranges::copy_if(hooks_, std::back_inserter(after), [&](TExtWindowHook* hook) {
        return hook->AfterEvents.empty() || hook->AfterEvents.contains(event->type());
    });
    CallHandlers(after, *event, &TExtWindowHook::AfterMessage);
    return true;
}

} // namespace controls
