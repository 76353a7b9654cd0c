// Every control of the folder on one window, and a window with the gradient caption, for looking at them at any
// scale. With an argument, the window of that name alone.
#include "controls/control_utils.h"
#include "controls/file_name_edit.h"
#include "controls/gradient_caption.h"
#include "controls/speed_button.h"
#include "controls/spin_edits.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using namespace controls;

/// A form whose own painting shows through transparent buttons.
class Striped : public QWidget {
protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        for (int x = -height(); x < width(); x += 12)
            painter.fillRect(QRect(x, 0, 6, height()), QColor(200, 214, 245));
    }
};

QPixmap Glyph(qreal ratio)
{
    QPixmap glyph(QSize(16, 16) * ratio);
    glyph.setDevicePixelRatio(ratio);
    glyph.fill(QColor(255, 0, 255));
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 130, 60));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return glyph;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const qreal ratio = application.devicePixelRatio();

    Striped window;
    window.setWindowTitle("Controls");
    window.setFixedWidth(520);
    auto* form = new QFormLayout(&window);

    auto* tabWidth = new TSpinEditNew;
    tabWidth->SetMinValue(9);
    tabWidth->SetMaxValue(27);
    tabWidth->SetValue(12);
    tabWidth->SetEnabled(true);
    form->addRow("Tab width", tabWidth);
    auto* disabled = new TSpinEditNew;
    form->addRow("Disabled", disabled);

    auto* index = new TExtSpinEdit;
    index->SetMinValue(1);
    index->SetMaxValue(9999);
    index->SetValue(17);
    form->addRow("Diagonal", index);
    auto* hex = new TExtSpinEdit;
    hex->SetValueType(TExtSpinEdit::vtHex);
    hex->SetButtonKind(TExtSpinEdit::bkStandard);
    hex->SetValue(255);
    form->addRow("Hexadecimal", hex);

    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    const char* names[] = {"&Year", "&Day", "&Time"};
    for (int tag = 0; tag < 3; ++tag) {
        auto* button = new TExtSpeedButton;
        button->setText(names[tag]);
        button->SetGroupIndex(1);
        button->SetAllowAllUp(true);
        button->SetFlat(tag != 2);
        button->SetTransparent(true);
        button->SetLayout(TButtonLayout::blGlyphLeft);
        button->SetGlyph(Glyph(ratio));
        button->resize(90, 28);
        button->setMinimumSize(90, 28);
        row->addWidget(button);
    }
    form->addRow("Speed buttons", buttons);

    auto* more = new QWidget;
    auto* second = new QHBoxLayout(more);
    second->setContentsMargins(0, 0, 0, 0);
    auto* menuButton = new TExtSpeedButton;
    menuButton->setText("Menu");
    menuButton->setMinimumSize(80, 28);
    auto* menu = new QMenu(menuButton);
    menu->addAction("First");
    menu->addAction("Second");
    menuButton->SetDropDownMenu(menu);
    second->addWidget(menuButton);
    auto* action = new QAction(QIcon(Glyph(ratio)), "&Action", menuButton);
    auto* actionButton = new TExtSpeedButton;
    actionButton->SetLayout(TButtonLayout::blGlyphLeft);
    actionButton->SetAction(action);
    actionButton->setMinimumSize(90, 28);
    second->addWidget(actionButton);
    auto* greyed = new TExtSpeedButton;
    greyed->setText("Off");
    greyed->SetGlyph(Glyph(ratio));
    greyed->SetLayout(TButtonLayout::blGlyphLeft);
    greyed->setEnabled(false);
    greyed->setMinimumSize(80, 28);
    second->addWidget(greyed);
    form->addRow("More buttons", more);

    auto* file = new TFilenameEdit;
    file->SetFileName("/data/my logs/a.fsl");
    file->FileEditStyle = TFileEditStyle::fsComboBox;
    file->HistoryList = {"/tmp/one.fsl", "/var/two.fsl"};
    form->addRow("FSL file", file);

    auto* cursors = new QWidget;
    auto* cursorRow = new QHBoxLayout(cursors);
    cursorRow->setContentsMargins(0, 0, 0, 0);
    for (const QCursor& cursor : {HandCursor(), DragCursor()}) {
        auto* label = new QLabel;
        label->setPixmap(cursor.pixmap());
        label->setCursor(cursor);
        cursorRow->addWidget(label);
    }
    cursorRow->addStretch();
    form->addRow("Cursors", cursors);

    QWidget captioned;
    captioned.resize(360, 120);
    TExtGradientCaption caption(&captioned);
    caption.SetFormCaption("Tarvex - Lumo - Array Definitions");
    new QLabel("Gradient caption", &captioned);

    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == "controls") {
        window.move(20, 20);
        window.show();
    }
    if (only.isEmpty() || only == "caption") {
        captioned.move(20, only.isEmpty() ? 460 : 20);
        captioned.show();
    }
    return application.exec();
}
