// Brings forward the pages of every tab control that holds a control, so that it shows.
#pragma once

#include <QTabWidget>
#include <QWidget>

namespace chart::editors {

inline void Reveal(QWidget& control)
{
    for (QWidget* page = &control; page && page->parentWidget(); page = page->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
            if (tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
}

} // namespace chart::editors
