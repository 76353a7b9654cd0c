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
/// The pictures of the array definitions' rows: a calendar for year and day, a clock for time and seconds, in
/// colour for the part being defined and grey for the others.
QIcon DatePart(bool selected);
QIcon TimePart(bool selected);

} // namespace viewer::icons
