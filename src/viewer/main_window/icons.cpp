#include "viewer/main_window/icons.h"

#include "platform/gui/drawn_icon.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace viewer::icons {

namespace {

const QColor Folder(0xE8, 0xB0, 0x3C);
const QColor Paper(0xFF, 0xFF, 0xFF);
const QColor Blue(0x1E, 0x5A, 0xC8);
const QColor Red(0xC8, 0x28, 0x28);
const QColor Green(0x20, 0x90, 0x30);
/// A colour drawn straight on the button: lighter under a dark palette, where the plain one hardly shows.
QColor OnButton(const QColor& colour)
{
    return QApplication::palette().button().color().lightness() < 128 ? colour.lighter(170) : colour;
}

/// What is written on paper: the theme's text colour is light under a dark palette, and would vanish on it.
const QColor Ink(0x20, 0x20, 0x20);

/// Sets the pen's colour to Ink for what follows, and back when it goes.
class InkOnPaper {
public:
    explicit InkOnPaper(QPainter& p) : p_(p), pen_(p.pen())
    {
        QPen ink = pen_;
        ink.setColor(Ink);
        p_.setPen(ink);
    }
    ~InkOnPaper() { p_.setPen(pen_); }
    InkOnPaper(const InkOnPaper&) = delete;
    InkOnPaper& operator=(const InkOnPaper&) = delete;

private:
    QPainter& p_;
    QPen pen_;
};

void Page(QPainter& p)
{
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(12.5, 4);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setBrush(Paper);
    p.drawPath(page);
    p.setBrush(Qt::NoBrush);
}

void Lines(QPainter& p, double left, double right, double top, int count)
{
    QPen pen = p.pen();
    QPen thin = pen;
    thin.setColor(Ink);
    thin.setWidthF(0.8);
    p.setPen(thin);
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + 2 * i), QPointF(right, top + 2 * i));
    p.setPen(pen);
}

} // namespace

QIcon Open()
{
    return gui::DrawnIcon([](QPainter& p) {
        p.setBrush(Folder.darker(115));
        p.drawRect(QRectF(1.5, 3.5, 12, 10));
        p.setBrush(Folder);
        QPainterPath lid;
        lid.moveTo(1.5, 13.5);
        lid.lineTo(4, 7.5);
        lid.lineTo(15, 7.5);
        lid.lineTo(13.5, 13.5);
        lid.closeSubpath();
        p.drawPath(lid);
    });
}

QIcon OpenAsText()
{
    return gui::DrawnIcon([](QPainter& p) {
        Page(p);
        Lines(p, 5, 11, 5.5, 5);
    });
}

QIcon Refresh()
{
    return gui::DrawnIcon([](QPainter& p) {
        QPen pen = p.pen();
        pen.setColor(OnButton(Green));
        pen.setWidthF(1.6);
        p.setPen(pen);
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 280 * 16);
        p.setBrush(OnButton(Green));
        p.setPen(Qt::NoPen);
        QPainterPath head;
        head.moveTo(14.5, 1.5);
        head.lineTo(14.5, 7);
        head.lineTo(9, 7);
        head.closeSubpath();
        p.drawPath(head);
    });
}

QIcon PrintPreview()
{
    return gui::DrawnIcon([](QPainter& p) {
        Page(p);
        Lines(p, 5, 9, 5.5, 3);
        p.setBrush(QColor(0xCC, 0xE4, 0xFF));
        {
            const InkOnPaper ink(p);
            p.drawEllipse(QRectF(6.5, 7.5, 5, 5));
        }
        QPen pen = p.pen();
        pen.setWidthF(1.8);
        p.setPen(pen);
        p.drawLine(QPointF(11.2, 12.2), QPointF(14.5, 15));
    });
}

QIcon Font()
{
    return gui::DrawnIcon([](QPainter& p) {
        QPen pen = p.pen();
        pen.setWidthF(1.6);
        p.setPen(pen);
        p.drawLine(QPointF(2, 14), QPointF(6.5, 2));
        p.drawLine(QPointF(6.5, 2), QPointF(11, 14));
        p.drawLine(QPointF(3.8, 9.5), QPointF(9.2, 9.5));
        pen.setColor(OnButton(Blue));
        p.setPen(pen);
        p.drawLine(QPointF(12, 6), QPointF(15, 6));
        p.drawLine(QPointF(13.5, 4.5), QPointF(13.5, 7.5));
    });
}

QIcon Hex()
{
    return gui::DrawnIcon([](QPainter& p) {
        p.setBrush(Paper);
        p.drawRect(QRectF(0.5, 2.5, 15, 11));
        QFont font("DejaVu Sans Mono");
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        const InkOnPaper ink(p);
        p.drawText(QRectF(0.5, 2.5, 15, 11), Qt::AlignCenter, "0F");
    });
}

QIcon ExpandTabs()
{
    return gui::DrawnIcon([](QPainter& p) {
        p.drawLine(QPointF(1.5, 3), QPointF(1.5, 13));
        p.drawLine(QPointF(14.5, 3), QPointF(14.5, 13));
        p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
        p.drawLine(QPointF(12.5, 8), QPointF(9.5, 5));
        p.drawLine(QPointF(12.5, 8), QPointF(9.5, 11));
    });
}

QIcon Graph(int axes)
{
    return gui::DrawnIcon([axes](QPainter& p) {
        p.drawLine(QPointF(2.5, 1.5), QPointF(2.5, 13.5));
        p.drawLine(QPointF(2.5, 13.5), QPointF(14.5, 13.5));
        if (axes == 2)
            p.drawLine(QPointF(14.5, 1.5), QPointF(14.5, 13.5));
        QPen pen = p.pen();
        pen.setWidthF(1.4);
        pen.setColor(OnButton(Blue));
        p.setPen(pen);
        p.drawPolyline(QPolygonF({{3.5, 11}, {6, 6}, {8.5, 9}, {12.5, 3}}));
        if (axes == 2) {
            pen.setColor(OnButton(Red));
            p.setPen(pen);
            p.drawPolyline(QPolygonF({{3.5, 5}, {6.5, 8}, {9.5, 5.5}, {13, 10}}));
        }
    });
}

QIcon GraphOnTop()
{
    return gui::DrawnIcon([](QPainter& p) {
        p.setBrush(Paper);
        p.drawRect(QRectF(5.5, 5.5, 9, 9));
        p.setBrush(QColor(0xE4, 0xEE, 0xFF));
        p.drawRect(QRectF(1.5, 1.5, 9, 9));
        QPen pen = p.pen();
        pen.setColor(Blue);
        pen.setWidthF(1.2);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({{3, 8.5}, {5, 5}, {7, 7}, {9, 3}}));
    });
}

QIcon DataOnTop()
{
    return gui::DrawnIcon([](QPainter& p) {
        p.setBrush(QColor(0xE4, 0xEE, 0xFF));
        p.drawRect(QRectF(5.5, 5.5, 9, 9));
        p.setBrush(Paper);
        p.drawRect(QRectF(1.5, 1.5, 9, 9));
        Lines(p, 3, 9, 4, 3);
    });
}

QIcon ArrayDefinitions()
{
    return gui::DrawnIcon([](QPainter& p) {
        p.setBrush(Paper);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        const InkOnPaper ink(p);
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    });
}

QIcon Program()
{
    return gui::DrawnIcon([](QPainter& p) {
        Page(p);
        QPen pen = p.pen();
        pen.setColor(Blue);
        pen.setWidthF(1.2);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({{5, 12}, {7, 8}, {9, 10}, {11, 5}}));
    });
}

QIcon DatePart(bool selected)
{
    return gui::DrawnIcon([selected](QPainter& p) {
        const QColor ink = selected ? Red : QColor(0xA0, 0xA0, 0xA0);
        p.setBrush(Paper);
        p.drawRect(QRectF(2.5, 3.5, 11, 10));
        p.fillRect(QRectF(3, 4, 10, 3), ink);
        QPen pen = p.pen();
        pen.setWidthF(0.8);
        pen.setColor(Ink);
        p.setPen(pen);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                p.drawRect(QRectF(4.5 + 2.5 * column, 8.5 + 2.5 * row, 1.2, 1.2));
    });
}

QIcon TimePart(bool selected)
{
    return gui::DrawnIcon([selected](QPainter& p) {
        const QColor ink = selected ? Blue : QColor(0xA0, 0xA0, 0xA0);
        p.setBrush(Paper);
        QPen pen = p.pen();
        pen.setColor(ink);
        p.setPen(pen);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(11.5, 9.5));
    });
}

QIcon ArrayFound()
{
    return gui::DrawnIcon([](QPainter& p) {
        QPen pen = p.pen();
        pen.setColor(OnButton(Green));
        pen.setWidthF(2);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({{3, 8.5}, {6.5, 12}, {13, 4}}));
    });
}

QIcon ArrayMissing()
{
    return gui::DrawnIcon([](QPainter& p) {
        QPen pen = p.pen();
        pen.setColor(OnButton(Red));
        pen.setWidthF(2);
        p.setPen(pen);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

} // namespace viewer::icons
