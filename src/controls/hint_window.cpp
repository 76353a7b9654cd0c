#include "controls/hint_window.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace controls {

QPalette TTVLHintWindow::HintPalette(const QPalette& system)
{
    QPalette palette = system;
    if (system.color(QPalette::Inactive, QPalette::ToolTipText) ==
        system.color(QPalette::Inactive, QPalette::ToolTipBase)) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::ToolTipBase, system.color(group, QPalette::Window));
            palette.setColor(group, QPalette::ToolTipText, system.color(group, QPalette::WindowText));
        }
    }
    return palette;
}

QString TTVLHintWindow::HintMarkup(const QString& hint)
{
    // As rich text the tip label wraps long lines; escaped, the hint's own characters stay what they are.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + hint.toHtmlEscaped() + QStringLiteral("</p>");
}

bool TTVLHintWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QString hint = widget->toolTip();
    if (hint.isEmpty())
        return false;
    QToolTip::setPalette(HintPalette(QApplication::palette()));
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), HintMarkup(hint), widget, {}, widget->toolTipDuration());
    return true;
}

void InstallHintWindow()
{
    static TTVLHintWindow* window = nullptr;
    if (window || !qApp)
        return;
    window = new TTVLHintWindow;
    window->setParent(qApp);
    qApp->installEventFilter(window);
}

} // namespace controls
