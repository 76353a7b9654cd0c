// The viewer's tool-bar and menu pictures, drawn rather than stored so that they are sharp at any scale.
#pragma once

#include <QIcon>

namespace viewer::icons {

QIcon Open();
QIcon OpenAsText();
QIcon Refresh();
QIcon PrintPreview();
QIcon Font();
QIcon Hex();
QIcon ExpandTabs();
QIcon Graph(int axes);
QIcon GraphOnTop();
QIcon DataOnTop();
QIcon ArrayDefinitions();
QIcon Program();
/// The marks of the arrays box: declared by the label file and present, or declared only.
QIcon ArrayFound();
QIcon ArrayMissing();

} // namespace viewer::icons
