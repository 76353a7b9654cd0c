// A combo box's items and the settings file's lists: the file holds bytes, the box shows them as Windows-1252.
#pragma once

#include "platform/qt_text.h"

#include <QComboBox>
#include <QStringList>

#include <string>
#include <vector>

namespace modapp {

inline QStringList ToQt(const std::vector<std::string>& items)
{
    QStringList list;
    for (const std::string& item : items)
        list << platform::FromAnsi(item);
    return list;
}

inline std::vector<std::string> ItemsOf(const QComboBox* combo)
{
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(combo->count()));
    for (int i = 0; i < combo->count(); ++i)
        items.push_back(platform::ToAnsi(combo->itemText(i)));
    return items;
}

} // namespace modapp
