// The notebook's guard: which family page may be shown, and when the window may close. A command keeps its page in
// view, so that its Abort button stays in reach, and a close that comes during one waits until it has ended.
#pragma once

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QTabWidget;
class QWidget;

namespace modules {
class GenericControl;
}

namespace modapp {

class PageGuard : public QObject {
public:
    using Controls = std::array<std::unique_ptr<modules::GenericControl>, 4>;

    /// Watches the notebook and its tab bar. `controls` are the pages' controllers, by family; `window` is closed
    /// again once the commands that held up its close have ended.
    PageGuard(QWidget& window, QTabWidget& notebook, const Controls& controls,
              std::function<modules::GenericControl&()> currentControl);

    /// Whether the current page may give way to another; if not, OnRefused says why.
    bool PageChangeAllowed();
    /// Whether the window may close now. While a command runs it may not: the commands are asked to stop, unless
    /// nothing may abort them, and the close goes on once the last has ended (CommandEnded).
    bool CloseAllowed();
    /// After every command, when it has unwound.
    void CommandEnded();
    /// An erase or the restoring of programs runs: nothing may abort it, and a close only waits.
    void SetUninterruptible(bool on) { uninterruptible_ = on; }
    bool Uninterruptible() const { return uninterruptible_; }

    /// The family of the tab that a click, wheel turn or key chose; the change itself is the window's to make.
    std::function<void(int family)> OnTabChosen;
    /// A change of page was refused, for the reason given.
    std::function<void(const std::string& why)> OnRefused;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The tab that a click, wheel turn or key on the notebook would make current, before Qt acts on it; -1 when
    /// the event changes no page.
    int TabThatEventSelects(QObject* watched, QEvent* event) const;
    bool AnyControlBusy() const;

    QWidget& window_;
    QTabWidget& notebook_;
    const Controls& controls_;
    std::function<modules::GenericControl&()> currentControl_;
    bool uninterruptible_ = false;
    bool closePending_ = false;
};

} // namespace modapp
