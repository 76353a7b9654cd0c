// Small routines of the controls: gradient fills, texts shortened with "...", greyed glyphs, waits that keep events
// flowing, command-line tokens and file-name tests.
#pragma once

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QFontMetrics;
class QPainter;
class QWidget;

namespace controls {

enum class TFillDirection { TopToBottom, BottomToTop, LeftToRight, RightToLeft };

/// `colors` bands from one colour to the other; the pixels that the bands leave over take the end colour.
void FillGradient(QPainter& painter, const QRect& rect, const QColor& startColor, const QColor& endColor,
                  TFillDirection direction, int colors);

/// Makes a window at least as wide as its title needs beside the window manager's icon and buttons, which take
/// some five title heights; a small dialog would otherwise show its title cut.
void FitTitle(QWidget& window);

/// The text when it fits in `maxWidth`; else as much of its start as fits with "...", at the least "..." alone.
QString EllipsizeText(const QString& text, const QFontMetrics& metrics, int maxWidth);

/// An embossed, greyed copy for a disabled glyph: the pixels of `outline` colour drawn in the highlight colour one
/// pixel down and right, then in the shadow colour in place, on the background colour.
QImage MakeDisabledBitmap(const QImage& source, const QColor& outline, const QColor& background,
                          const QColor& highlight, const QColor& shadow);
/// The same in the palette's button colours.
QImage MakeDisabledBitmap(const QImage& source, const QColor& outline = Qt::black);

/// Paints, at the widget's own coordinates, what lies behind it: its parent's own painting, then every visible sibling
/// below it that overlaps it; a parent that paints nothing of its own lets its own parent show through in the same
/// way, up to the window. Nothing without a parent.
void PaintParentBackground(const QWidget& widget, QPainter& painter);

/// The shape of an image, the pixels that are not transparent, in `highlight` one pixel down and right (when
/// `drawHighlight`) and then in `gray` in place: the disabled look of a picture that has no disabled image of its own.
void DrawImageDisabled(QPainter& painter, QPoint at, const QPixmap& image, const QColor& highlight, const QColor& gray,
                       bool drawHighlight = true);

/// The hand that points at something to click, and the arrow that drags something; drawn for the screen's scale.
QCursor HandCursor();
QCursor DragCursor();

/// A colour as grey, (77 R + 150 G + 29 B) / 256 in each channel; `keep` and `face` stay as they are.
QColor MapToGray(const QColor& color, const QColor& keep, const QColor& face);

/// Handles events until that much time has passed; 0 handles those pending once.
void DelayProcessingMessages(int milliseconds);
/// True when the first `length` bytes are equal.
bool CompareMem(const void* first, const void* second, std::size_t length);

/// True when the window is shown minimised.
bool IsMinimized(const QWidget* window);
/// Esc anywhere in `window` closes it, as it closes a dialog.
void CloseOnEscape(QWidget& window);
/// True when the active window is one of this program's.
bool ThreadOwnsActiveWindow();

/// A command line's tokens are separated by blanks and control characters; a part in double quotes keeps its blanks
/// and loses the quotes, and an unclosed one runs to the end. Returns the position after the token; at the end the
/// token is empty.
std::size_t NextCommandToken(std::string_view text, std::size_t position, std::string& token);
std::vector<std::string> CommandTokens(std::string_view text);
struct TCommand {
    std::string program;
    std::string parameters; ///< The other tokens, one blank between; a token with a blank is quoted again.
};
TCommand SplitCommand(std::string_view commandLine);

/// Words are runs of characters that are not in `delimiters`. Counted from 1; a word that is not there is empty, and
/// its start 0.
int CountDelimitedWords(std::string_view text, std::string_view delimiters);
std::size_t DelimitedWordStart(int number, std::string_view text, std::string_view delimiters);
std::string DelimitedWord(int number, std::string_view text, std::string_view delimiters);

/// Not empty, and none of < > " |. Square brackets are as good as any other character in a path.
bool IsValidFileName(std::string_view name);

/// Each byte XORed with the key's byte at the same place (the key repeats), as two lower-case hexadecimal digits.
std::string HexXorEncode(std::string_view key, std::string_view text);
/// The way back; a pair that is no hexadecimal number gives a blank.
std::string HexXorDecode(std::string_view key, std::string_view text);

} // namespace controls
