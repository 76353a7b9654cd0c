#include "modapp/page_guard.h"

#include "modules/generic_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace modapp {

PageGuard::PageGuard(QWidget& window, QTabWidget& notebook, const Controls& controls,
                     std::function<modules::GenericControl&()> currentControl)
    : window_(window), notebook_(notebook), controls_(controls), currentControl_(std::move(currentControl))
{
    // The tab bar's clicks, wheel and keys, and the notebook's Ctrl+Tab, are asked about before Qt acts on them:
    // a refused change never shows the other page, not even for a moment.
    notebook_.tabBar()->installEventFilter(this);
    notebook_.installEventFilter(this);
}

bool PageGuard::PageChangeAllowed()
{
    // During a command the page stays too, and says why, so that its Abort button stays in reach.
    modules::GenericControl& current = currentControl_();
    if (current.CheckBusy() || !current.AskChange()) {
        if (OnRefused)
            OnRefused("You must disconnect first");
        return false;
    }
    return true;
}

bool PageGuard::AnyControlBusy() const
{
    return std::any_of(controls_.begin(), controls_.end(), [](const auto& control) { return control->CheckBusy(); });
}

bool PageGuard::CloseAllowed()
{
    // Every page counts, not only the one shown: the card page may keep its card while another page is current.
    if (!AnyControlBusy())
        return true;
    // The running operations end first; an erase or the restoring of programs is only waited for.
    closePending_ = true;
    if (!uninterruptible_)
        for (const auto& control : controls_)
            if (control->CheckBusy())
                control->SetAbort(true);
    return false;
}

void PageGuard::CommandEnded()
{
    // A close that came during the command goes on once the command has unwound.
    if (closePending_ && !AnyControlBusy())
        QTimer::singleShot(0, this, [this] { window_.close(); });
}

bool PageGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (const int tab = TabThatEventSelects(watched, event); tab >= 0) {
        if (tab != notebook_.currentIndex() && OnTabChosen)
            OnTabChosen(notebook_.widget(tab)->property("family").toInt());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

int PageGuard::TabThatEventSelects(QObject* watched, QEvent* event) const
{
    QTabBar* tabs = notebook_.tabBar();
    const int current = tabs->currentIndex();
    const int count = tabs->count();
    const auto step = [&](int offset, bool wrap) {
        int target = current + offset;
        if (wrap)
            target = (target + count) % count;
        return target >= 0 && target < count ? target : -1;
    };
    if (watched == tabs) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            return mouse->button() == Qt::LeftButton ? tabs->tabAt(mouse->position().toPoint()) : -1;
        }
        case QEvent::Wheel: {
            const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
            const int amount = delta.y() != 0 ? delta.y() : delta.x();
            return amount == 0 ? -1 : step(amount > 0 ? -1 : 1, false);
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool rightToLeft = tabs->isRightToLeft();
            if (key == Qt::Key_Left)
                return step(rightToLeft ? 1 : -1, false);
            if (key == Qt::Key_Right)
                return step(rightToLeft ? -1 : 1, false);
            break;
        }
        default: break;
        }
    }
    if (event->type() != QEvent::KeyPress || count < 2 || (watched != tabs && watched != &notebook_))
        return -1;
    // Ctrl+Tab and Ctrl+PgDn step through the pages from anywhere on the notebook, round to the first again.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::ControlModifier))
        return -1;
    const bool back = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Tab: return step(back ? -1 : 1, true);
    case Qt::Key_Backtab: return step(-1, true);
    case Qt::Key_PageDown: return step(1, true);
    case Qt::Key_PageUp: return step(-1, true);
    default: return -1;
    }
}

} // namespace modapp
