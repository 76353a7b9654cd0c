#include "controls/control_utils.h"

#include "platform/wait.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace controls {

void FitTitle(QWidget& window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int needed = metrics.horizontalAdvance(window.windowTitle()) + 5 * metrics.height() + 16;
    QLayout* layout = window.layout();
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
        // A layout that fixes the size would undo a wider minimum: the size is fixed here instead.
        const QSize hint = window.sizeHint();
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        window.setFixedSize(std::max(hint.width(), needed), hint.height());
        return;
    }
    window.setMinimumWidth(std::max(window.minimumWidth(), needed));
    if (window.width() < needed)
        window.resize(needed, window.height());
}

void FillGradient(QPainter& painter, const QRect& rect, const QColor& startColor, const QColor& endColor,
                  TFillDirection direction, int colors)
{
    if (rect.isEmpty())
        return;
    if (colors < 2) {
        painter.fillRect(rect, startColor);
        return;
    }
    const bool reversed = direction == TFillDirection::BottomToTop || direction == TFillDirection::RightToLeft;
    const bool vertical = direction == TFillDirection::TopToBottom || direction == TFillDirection::BottomToTop;
    const QColor first = reversed ? endColor : startColor;
    const QColor last = reversed ? startColor : endColor;
    const int extent = vertical ? rect.height() : rect.width();
    const int bands = std::max(std::min(colors, extent), 2);
    const int size = extent / bands;
    const auto channel = [&](int from, int to, int band) {
        // MulDiv rounds halves away from zero.
        const long long product = static_cast<long long>(band) * (to - from);
        const long long divisor = bands - 1;
        const long long rounded = (product >= 0 ? product + divisor / 2 : product - divisor / 2) / divisor;
        return from + static_cast<int>(rounded);
    };
    const auto bandRect = [&](int start, int length) {
        return vertical ? QRect(rect.left(), rect.top() + start, rect.width(), length)
                        : QRect(rect.left() + start, rect.top(), length, rect.height());
    };
    if (size > 0) {
        for (int band = 0; band < bands; ++band) {
            const QColor color(channel(first.red(), last.red(), band), channel(first.green(), last.green(), band),
                               channel(first.blue(), last.blue(), band));
            painter.fillRect(bandRect(band * size, size), color);
        }
    }
    if (const int rest = extent % bands; rest > 0)
        painter.fillRect(bandRect(extent - rest, rest), reversed ? startColor : endColor);
}

QString EllipsizeText(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    QString result = text;
    for (qsizetype drop = 1; drop <= text.size() && metrics.horizontalAdvance(result) > maxWidth; ++drop)
        result = text.left(std::max<qsizetype>(text.size() - drop - 1, 0)) + QStringLiteral("...");
    return result;
}

QImage MakeDisabledBitmap(const QImage& source, const QColor& outline, const QColor& background,
                          const QColor& highlight, const QColor& shadow)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QImage result(image.size(), QImage::Format_ARGB32);
    result.fill(background);
    const QRgb mark = outline.rgb();
    for (const auto& [color, offset] : {std::pair(highlight, 1), std::pair(shadow, 0)}) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool marked =
                    (image.pixel(x, y) | 0xFF000000) == (mark | 0xFF000000) && qAlpha(image.pixel(x, y));
                if (marked && x + offset < result.width() && y + offset < result.height())
                    result.setPixel(x + offset, y + offset, color.rgb());
            }
        }
    }
    return result;
}

QImage MakeDisabledBitmap(const QImage& source, const QColor& outline)
{
    const QPalette palette = QApplication::palette();
    return MakeDisabledBitmap(source, outline, palette.color(QPalette::Button), palette.color(QPalette::Light),
                              palette.color(QPalette::Dark));
}

void PaintParentBackground(const QWidget& widget, QPainter& painter)
{
    if (!widget.parentWidget() || widget.isWindow())
        return;
    // Composed apart: a widget being painted on the screen cannot lend its painter to another's painting.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPixmap behind(widget.size() * ratio);
    behind.setDevicePixelRatio(ratio);
    behind.fill(Qt::transparent);

    // A plain container paints nothing, so what lies behind it shows through too: from the window down to the
    // parent, each one's own painting, then those of its children that lie below the way to this widget.
    std::vector<QWidget*> ancestors;
    for (QWidget* above = widget.parentWidget(); above; above = above->isWindow() ? nullptr : above->parentWidget())
        ancestors.push_back(above);
    for (std::size_t level = ancestors.size(); level-- > 0;) {
        QWidget& ancestor = *ancestors[level];
        const QObject* towards = level > 0 ? ancestors[level - 1] : static_cast<const QObject*>(&widget);
        const QPoint at = widget.mapTo(&ancestor, QPoint(0, 0));
        const QRect area = QRect(at, widget.size()).intersected(ancestor.rect());
        if (area.isEmpty())
            continue;
        ancestor.render(&behind, area.topLeft() - at, QRegion(area),
                        ancestor.isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        for (QObject* child : ancestor.children()) {
            if (child == towards)
                break;
            auto* sibling = qobject_cast<QWidget*>(child);
            if (!sibling || sibling->isWindow() || !sibling->isVisible())
                continue;
            const QRect common = sibling->geometry().intersected(area);
            if (!common.isEmpty())
                sibling->render(&behind, common.topLeft() - at, QRegion(common.translated(-sibling->pos())));
        }
    }
    painter.drawPixmap(0, 0, behind);
}

void DrawImageDisabled(QPainter& painter, QPoint at, const QPixmap& image, const QColor& highlight, const QColor& gray,
                       bool drawHighlight)
{
    if (image.isNull())
        return;
    const auto shape = [&](const QColor& color) {
        QImage coloured(image.size(), QImage::Format_ARGB32_Premultiplied);
        coloured.setDevicePixelRatio(image.devicePixelRatio());
        coloured.fill(color);
        QPainter fill(&coloured);
        fill.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        fill.drawPixmap(0, 0, image);
        fill.end();
        return coloured;
    };
    if (drawHighlight)
        painter.drawImage(at + QPoint(1, 1), shape(highlight));
    painter.drawImage(at, shape(gray));
}

namespace {

/// A cursor of 32 by 32 units, in white with a black outline, at the primary screen's scale.
QCursor DrawnCursor(const QPainterPath& shape, const QPainterPath& extra, QPoint hotSpot)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    constexpr int Side = 32;
    QPixmap picture(QSize(Side, Side) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawPath(shape);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawPath(extra);
    painter.end();
    return QCursor(picture, hotSpot.x(), hotSpot.y());
}

QPainterPath Arrow()
{
    QPainterPath arrow;
    arrow.moveTo(1.5, 1.5);
    for (const QPointF point : {QPointF(1.5, 18), QPointF(5.5, 14), QPointF(8.5, 20.5), QPointF(11, 19.5),
                                QPointF(8.5, 13.5), QPointF(13.5, 13.5)})
        arrow.lineTo(point);
    arrow.closeSubpath();
    return arrow;
}

QPainterPath Hand()
{
    // A fist with the forefinger up; the finger's tip is the hot spot.
    QPainterPath hand;
    hand.moveTo(7.5, 2.5);
    hand.cubicTo(7.5, 1, 10.5, 1, 10.5, 2.5);
    hand.lineTo(10.5, 10);
    hand.cubicTo(10.5, 8.5, 13.5, 8.5, 13.5, 10.5);
    hand.cubicTo(13.5, 9, 16.5, 9, 16.5, 11);
    hand.cubicTo(16.5, 9.5, 19.5, 9.5, 19.5, 11.5);
    hand.lineTo(19.5, 17);
    hand.cubicTo(19.5, 20, 18, 22, 17.5, 23.5);
    hand.lineTo(9.5, 23.5);
    hand.cubicTo(8, 21, 5, 17, 3.5, 14.5);
    hand.cubicTo(2.5, 13, 4.5, 11, 6, 12.5);
    hand.lineTo(7.5, 14);
    hand.closeSubpath();
    for (const double x : {10.5, 13.5, 16.5}) {
        hand.moveTo(x, 11);
        hand.lineTo(x, 15);
    }
    return hand;
}

} // namespace

QCursor HandCursor()
{
    return DrawnCursor(Hand(), {}, {9, 1});
}

QCursor DragCursor()
{
    QPainterPath box;
    box.addRect(QRectF(12.5, 20.5, 11, 8));
    return DrawnCursor(Arrow(), box, {1, 1});
}

QColor MapToGray(const QColor& color, const QColor& keep, const QColor& face)
{
    if (color.rgb() == keep.rgb() || color.rgb() == face.rgb())
        return color;
    const int gray = (77 * color.red() + 150 * color.green() + 29 * color.blue()) >> 8;
    return QColor(gray, gray, gray, color.alpha());
}

void DelayProcessingMessages(int milliseconds)
{
    if (milliseconds <= 0)
        platform::ProcessMessages();
    else
        platform::Delay(platform::Milliseconds(milliseconds));
}

bool CompareMem(const void* first, const void* second, std::size_t length)
{
    return length == 0 || std::memcmp(first, second, length) == 0;
}

bool IsMinimized(const QWidget* window)
{
    return window && window->isMinimized();
}

void CloseOnEscape(QWidget& window)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, &window, [&window] { window.close(); });
}

bool ThreadOwnsActiveWindow()
{
    return QApplication::activeWindow() != nullptr;
}

std::size_t NextCommandToken(std::string_view text, std::size_t position, std::string& token)
{
    token.clear();
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) < '!'; };
    while (position < text.size()) {
        if (isBlank(text[position]))
            ++position;
        else if (text.substr(position, 2) == "\"\"")
            position += 2;
        else
            break;
    }
    while (position < text.size() && !isBlank(text[position])) {
        if (text[position] == '"') {
            const std::size_t close = text.find('"', position + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            token.append(text.substr(position + 1, end - position - 1));
            position = close == std::string_view::npos ? text.size() : close + 1;
        } else {
            token += text[position++];
        }
    }
    return position;
}

std::vector<std::string> CommandTokens(std::string_view text)
{
    std::vector<std::string> tokens;
    std::string token;
    for (std::size_t position = NextCommandToken(text, 0, token); !token.empty();
         position = NextCommandToken(text, position, token))
        tokens.push_back(token);
    return tokens;
}

TCommand SplitCommand(std::string_view commandLine)
{
    const std::vector<std::string> tokens = CommandTokens(commandLine);
    TCommand command;
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        if (index == 0) {
            command.program = tokens[0];
            continue;
        }
        if (index > 1)
            command.parameters += ' ';
        const bool blank = tokens[index].find(' ') != std::string::npos;
        command.parameters += blank ? "\"" + tokens[index] + "\"" : tokens[index];
    }
    return command;
}

int CountDelimitedWords(std::string_view text, std::string_view delimiters)
{
    int count = 0;
    for (std::size_t at = text.find_first_not_of(delimiters); at != std::string_view::npos;
         at = text.find_first_not_of(delimiters, text.find_first_of(delimiters, at)))
        ++count;
    return count;
}

std::size_t DelimitedWordStart(int number, std::string_view text, std::string_view delimiters)
{
    int count = 0;
    for (std::size_t at = text.find_first_not_of(delimiters); at != std::string_view::npos;
         at = text.find_first_not_of(delimiters, text.find_first_of(delimiters, at))) {
        if (++count == number)
            return at + 1;
    }
    return 0;
}

std::string DelimitedWord(int number, std::string_view text, std::string_view delimiters)
{
    const std::size_t start = DelimitedWordStart(number, text, delimiters);
    if (start == 0)
        return {};
    const std::size_t end = text.find_first_of(delimiters, start - 1);
    return std::string(
        text.substr(start - 1, end == std::string_view::npos ? std::string_view::npos : end - start + 1));
}

bool IsValidFileName(std::string_view name)
{
    return !name.empty() && name.find_first_of("<>\"|") == std::string_view::npos;
}

std::string HexXorEncode(std::string_view key, std::string_view text)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string result;
    for (std::size_t index = 0; index < text.size(); ++index) {
        auto byte = static_cast<unsigned char>(text[index]);
        if (!key.empty())
            byte ^= static_cast<unsigned char>(key[index % key.size()]);
        result += Digits[byte >> 4];
        result += Digits[byte & 15];
    }
    return result;
}

std::string HexXorDecode(std::string_view key, std::string_view text)
{
    const auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string result;
    for (std::size_t index = 0; index + 1 < text.size(); index += 2) {
        const int high = digit(text[index]);
        const int low = digit(text[index + 1]);
        auto byte = static_cast<unsigned char>(high < 0 || low < 0 ? ' ' : high * 16 + low);
        const std::size_t place = index / 2;
        if (!key.empty())
            byte ^= static_cast<unsigned char>(key[place % key.size()]);
        result += static_cast<char>(byte);
    }
    return result;
}

} // namespace controls
