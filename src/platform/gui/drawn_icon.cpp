#include "platform/gui/drawn_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>

namespace gui {

namespace {

/// How much of its contrast to the button face a disabled icon keeps: enough that every stroke still reads, at any
/// size and in a dark palette as in a light one. The style is not asked to fade it again.
constexpr double DisabledContrast = 0.6;

/// Each pixel turns grey and moves towards the face colour by what it gives up; its coverage stays.
void Disable(QImage& picture, const QColor& face)
{
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const int ground = qGray(face.rgb());
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int grey = ground + static_cast<int>((qGray(line[x]) - ground) * DisabledContrast);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
}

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
        QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setWindow(0, 0, grid_, grid_);
            painter.setPen(QPen(QApplication::palette().buttonText(), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            draw_(painter);
        }
        if (mode == QIcon::Disabled)
            Disable(picture, QApplication::palette().button().color());
        return QPixmap::fromImage(picture);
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
