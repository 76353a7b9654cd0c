#include "chart/series_icons.h"

#include "chart/series/series.h"

#include <QPainter>
#include <QPainterPath>

#include <cstring>
#include <functional>

namespace chart {

namespace {

using Drawing = void (*)(QPainter&);

const QColor Ink(0, 0, 0);
const QColor Blue(30, 90, 200);
const QColor Red(200, 40, 40);
const QColor Green(40, 150, 60);
const QColor Yellow(230, 190, 30);

/// Axes along the left and the bottom, as on a chart.
void Frame(QPainter& p)
{
    p.setPen(QPen(Ink, 1));
    p.drawLine(QPointF(1.5, 1), QPointF(1.5, 14.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(15, 14.5));
}

void Line(QPainter& p)
{
    Frame(p);
    p.setPen(QPen(Blue, 1.5));
    p.drawPolyline(QPolygonF({{3, 12}, {6, 7}, {9, 10}, {12, 4}, {15, 6}}));
}

void HorizLine(QPainter& p)
{
    Frame(p);
    p.setPen(QPen(Blue, 1.5));
    p.drawPolyline(QPolygonF({{4, 13}, {9, 10.5}, {6, 8}, {12, 5.5}, {10, 2}}));
}

void FastLine(QPainter& p)
{
    Frame(p);
    p.setPen(QPen(Red, 1));
    p.drawPolyline(QPolygonF({{3, 11}, {5, 8}, {7, 12}, {9, 5}, {11, 9}, {13, 3}, {15, 7}}));
}

void Area(QPainter& p)
{
    Frame(p);
    p.setPen(QPen(Ink, 1));
    p.setBrush(Green);
    p.drawPolygon(QPolygonF({{2.5, 14}, {2.5, 10}, {6, 6}, {10, 9}, {14.5, 3}, {14.5, 14}}));
}

/// Three bars, red, blue and yellow, upright or lying.
void Bars(QPainter& p, const QRectF (&bars)[3])
{
    Frame(p);
    p.setPen(QPen(Ink, 1));
    const QColor colours[] = {Red, Blue, Yellow};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        p.drawRect(bars[i]);
    }
}

void Bar(QPainter& p)
{
    Bars(p, {QRectF(3.5, 7.5, 3, 6), QRectF(7.5, 3.5, 3, 10), QRectF(11.5, 9.5, 3, 4)});
}

void HorizBar(QPainter& p)
{
    Bars(p, {QRectF(2.5, 1.5, 7, 3), QRectF(2.5, 5.5, 12, 3), QRectF(2.5, 9.5, 4, 3)});
}

void Point(QPainter& p)
{
    Frame(p);
    p.setPen(QPen(Ink, 1));
    p.setBrush(Red);
    for (const QPointF at : {QPointF(4.5, 10.5), QPointF(8.5, 5.5), QPointF(11.5, 9.5), QPointF(13.5, 2.5)})
        p.drawRect(QRectF(at.x() - 1.5, at.y() - 1.5, 3, 3));
}

void Pie(QPainter& p)
{
    p.setPen(QPen(Ink, 1));
    const QRectF round(1.5, 1.5, 13, 13);
    p.setBrush(Blue);
    p.drawPie(round, 90 * 16, 250 * 16);
    p.setBrush(Red);
    p.drawPie(round, 340 * 16, 110 * 16);
    p.setBrush(Yellow);
    p.drawPie(round, 0, -20 * 16);
}

void Shape(QPainter& p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Yellow);
    p.drawRect(QRectF(1.5, 1.5, 9, 7));
    p.setBrush(Blue);
    p.drawEllipse(QRectF(6.5, 6.5, 8, 8));
}

void Gantt(QPainter& p)
{
    Frame(p);
    p.setPen(QPen(Ink, 1));
    p.setBrush(Green);
    p.drawRect(QRectF(3.5, 2.5, 5, 2));
    p.drawRect(QRectF(7.5, 6.5, 5, 2));
    p.drawRect(QRectF(10.5, 10.5, 4, 2));
}

void Arrow(QPainter& p)
{
    Frame(p);
    p.setPen(QPen(Red, 1.5));
    p.drawLine(QPointF(4, 12), QPointF(13, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawPolygon(QPolygonF({{14.5, 1.5}, {9, 3.5}, {12.5, 7}}));
}

void Bubble(QPainter& p)
{
    Frame(p);
    p.setPen(QPen(Ink, 1));
    p.setBrush(Blue);
    p.drawEllipse(QPointF(6, 9), 3, 3);
    p.setBrush(Red);
    p.drawEllipse(QPointF(11.5, 5), 3.5, 3.5);
    p.setBrush(Yellow);
    p.drawEllipse(QPointF(12.5, 11.5), 1.5, 1.5);
}

/// A plain chart: axes and a grid, for a type with no picture of its own.
void Plain(QPainter& p)
{
    p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
    for (const double y : {4.5, 9.5})
        p.drawLine(QPointF(2, y), QPointF(15, y));
    Frame(p);
}

struct Entry {
    const char* type;
    Drawing draw;
};

constexpr Entry Icons[] = {
    {"TLineSeries", Line},  {"THorizLineSeries", HorizLine}, {"TFastLineSeries", FastLine}, {"TAreaSeries", Area},
    {"TBarSeries", Bar},    {"THorizBarSeries", HorizBar},   {"TPointSeries", Point},       {"TPieSeries", Pie},
    {"TChartShape", Shape}, {"TGanttSeries", Gantt},         {"TArrowSeries", Arrow},       {"TBubbleSeries", Bubble},
};

Drawing DrawingOf(const SeriesDescriptor& type)
{
    for (const SeriesDescriptor* t = &type; t; t = t->parent)
        for (const Entry& e : Icons)
            if (std::strcmp(e.type, t->name) == 0)
                return e.draw;
    return Plain;
}

} // namespace

QPixmap SeriesIcon(const SeriesDescriptor& type, qreal scale)
{
    QPixmap picture(qRound(SeriesIconWidth * scale), qRound(SeriesIconHeight * scale));
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawingOf(type)(painter);
    return picture;
}

} // namespace chart
