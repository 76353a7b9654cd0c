// Small routines that the chart editors share: embedding an editor form in a page, questions, picture files, value
// formats and moving items between lists.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QListWidget;
class QWidget;

namespace chart::editors {

/// Turns `form` into a borderless page of `parent`, 4 pixels in from the left and at most 4 from the top.
void EmbedEditorForm(QWidget& form, QWidget& parent);
/// The top of an embedded form: half the difference of the heights, at most 4.
int EmbeddedTop(int parentHeight, int formHeight);

/// What stands where a series type or a tool would show its picture: a framed swatch of the colour, 16 by 12;
/// a blank one when `shown` is false.
QPixmap SwatchPixmap(const QColor& color, bool shown = true);

void ShowControls(bool visible, std::initializer_list<QWidget*> controls);

bool AskYesNo(const QString& text);
/// "Delete %s ?" with Yes and No.
bool ConfirmDelete(const QString& name);

/// The value formats offered for axis labels and marks, the default first.
void AddValueFormats(QStringList& formats);

/// The picture file that the user chooses; empty when cancelled.
QString AskPictureFileName(QWidget* owner);
/// Raises when the file is no picture that can be read.
QImage LoadPicture(const QString& fileName);
/// Clears a picture that is there; else asks for one and loads it.
void TogglePicture(QWidget* owner, QImage& picture);

/// Appends the selected items of `from` (texts and data, in order) to `to` and takes them out of `from`.
void MoveSelectedItems(QListWidget& from, QListWidget& to);
/// The same for all items.
void MoveAllItems(QListWidget& from, QListWidget& to);

} // namespace chart::editors
