#include "platform/gui/drawn_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace gui {

namespace {

class DrawingEngine : public QIconEngine {
public:
    DrawingEngine(std::function<void(QPainter&)> draw, int grid) : draw_(std::move(draw)), grid_(grid) {}

    QIconEngine* clone() const override { return new DrawingEngine(draw_, grid_); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatioF(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override
    {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return {};
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setWindow(0, 0, grid_, grid_);
            painter.setPen(QPen(QApplication::palette().buttonText(), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            draw_(painter);
            if (mode == QIcon::Disabled) {
                painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                painter.fillRect(0, 0, grid_, grid_, QColor(0, 0, 0, 140));
            }
        }
        QStyleOption option;
        option.palette = QApplication::palette();
        return mode == QIcon::Disabled ? QApplication::style()->generatedIconPixmap(mode, picture, &option) : picture;
    }

    // A window manager is given an icon in the sizes that it lists.
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        return {{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    }

private:
    std::function<void(QPainter&)> draw_;
    int grid_;
};

} // namespace

QIcon DrawnIcon(std::function<void(QPainter&)> draw, int grid)
{
    return QIcon(new DrawingEngine(std::move(draw), grid));
}

} // namespace gui
