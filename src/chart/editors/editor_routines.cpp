#include "chart/editors/editor_routines.h"

#include "chart/chart_texts.h"
#include "platform/errors.h"
#include "platform/gui/dialogs.h"

#include <QApplication>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

namespace chart::editors {

int EmbeddedTop(int parentHeight, int formHeight)
{
    return std::min(4, std::abs(parentHeight - formHeight) / 2);
}

void EmbedEditorForm(QWidget& form, QWidget& parent)
{
    const bool wasHidden = parent.isHidden();
    parent.setVisible(true);
    form.setParent(&parent, Qt::Widget);
    form.move(4, EmbeddedTop(parent.height(), form.height()));
    form.show();
    if (wasHidden)
        parent.hide();
}

QPixmap SwatchPixmap(const QColor& color, bool shown)
{
    // Drawn at the screen's scale, so that it stays sharp at 200 %.
    const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture(qRound(16 * scale), qRound(12 * scale));
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    if (shown) {
        QPainter painter(&picture);
        painter.fillRect(1, 1, 14, 10, color);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, 15, 11);
    }
    return picture;
}

void ShowControls(bool visible, std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls)
        control->setVisible(visible);
}

bool AskYesNo(const QString& text)
{
    QApplication::restoreOverrideCursor();
    return gui::Confirm(text);
}

bool ConfirmDelete(const QString& name)
{
    return AskYesNo(QString::fromStdString(FormatText("Delete %s ?", {name.toStdString()})));
}

void AddValueFormats(QStringList& formats)
{
    formats << texts::DefaultValueFormat << "0" << "0.0" << "0.#" << "#.#" << "#,##0.00;(#,##0.00)" << "00e-0"
            << "#.0 \"x10\" E+0" << "#.# x10E-#";
}

QString AskPictureFileName(QWidget*)
{
    gui::FileRequest request;
    request.title = QObject::tr("Open picture");
    request.filter = "Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.gif)|*.bmp;*.png;*.jpg;*.jpeg;*.gif|All files (*.*)|*.*";
    const std::optional<gui::FileChoice> choice = gui::ChooseFile(request);
    return choice ? choice->fileName : QString();
}

QImage LoadPicture(const QString& fileName)
{
    QImageReader reader(fileName);
    QImage image = reader.read();
    if (image.isNull())
        throw platform::Exception("Cannot read the picture \"" + fileName.toStdString() +
                                  "\": " + reader.errorString().toStdString());
    return image;
}

void TogglePicture(QWidget* owner, QImage& picture)
{
    if (!picture.isNull()) {
        picture = QImage();
        return;
    }
    const QString fileName = AskPictureFileName(owner);
    if (!fileName.isEmpty())
        picture = LoadPicture(fileName);
}

void MoveSelectedItems(QListWidget& from, QListWidget& to)
{
    for (int row = 0; row < from.count();) {
        if (from.item(row)->isSelected()) {
            QListWidgetItem* item = from.takeItem(row);
            item->setSelected(false);
            to.addItem(item);
        } else {
            ++row;
        }
    }
}

void MoveAllItems(QListWidget& from, QListWidget& to)
{
    while (from.count() > 0)
        to.addItem(from.takeItem(0));
}

} // namespace chart::editors
