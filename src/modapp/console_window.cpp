#include "modapp/console_window.h"

#include "modapp/window_place.h"

#include "platform/paths.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace modapp {

void ConsoleScreen::Clear()
{
    rows_.fill(std::string(Columns, ' '));
    firstRow_ = 0;
    column_ = 0;
    row_ = 0;
}

void ConsoleScreen::Write(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 7) {
            if (OnBeep)
                OnBeep();
        } else if (byte == 8) {
            if (column_ > 0) {
                --column_;
                rows_[static_cast<std::size_t>((firstRow_ + row_) % Rows)][static_cast<std::size_t>(column_)] = ' ';
            }
        } else if (byte == 13) {
            NewLine();
        } else if (byte >= 32) {
            rows_[static_cast<std::size_t>((firstRow_ + row_) % Rows)][static_cast<std::size_t>(column_)] = c;
            if (++column_ == Columns)
                NewLine();
        }
    }
}

void ConsoleScreen::NewLine()
{
    column_ = 0;
    if (row_ + 1 < Rows) {
        ++row_;
        return;
    }
    // The old top row becomes the new bottom row.
    rows_[static_cast<std::size_t>(firstRow_)] = std::string(Columns, ' ');
    firstRow_ = (firstRow_ + 1) % Rows;
}

std::string ConsoleScreen::Row(int row) const
{
    return rows_[static_cast<std::size_t>((firstRow_ + row) % Rows)];
}

bool ConsoleScreen::QueueKey(char key)
{
    if (keys_.size() >= KeyBufferSize)
        return false;
    keys_.push_back(key);
    return true;
}

ConsoleWindow::ConsoleWindow(QWidget* parent) : QAbstractScrollArea(parent)
{
    setWindowFlag(Qt::Window);
    // Log lines come in the middle of commands; they must not take the keys away from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(platform::FromUtf8(platform::ProgramPath()).left(80));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    const QFontMetrics metrics(font);
    cellWidth_ = std::max(1, metrics.maxWidth());
    cellHeight_ = std::max(1, metrics.height() + metrics.leading());
    ascent_ = metrics.ascent();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    const int frame = 2 * frameWidth();
    // The whole screen of 80 by 25 cells, or as much of it as the screen's free area holds with the window's frame.
    setMaximumSize(QSize(ConsoleScreen::Columns * cellWidth_ + verticalScrollBar()->sizeHint().width() + frame,
                         ConsoleScreen::Rows * cellHeight_ + horizontalScrollBar()->sizeHint().height() + frame)
                       .boundedTo(LargestOnScreen(*this)));
    setMinimumSize(16 * cellWidth_ + verticalScrollBar()->sizeHint().width() + frame,
                   4 * cellHeight_ + horizontalScrollBar()->sizeHint().height() + frame);
    resize(maximumSize());
    screen_.OnBeep = [] { QApplication::beep(); };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void ConsoleWindow::Write(std::string_view text)
{
    if (!isVisible())
        show();
    screen_.Write(text);
    TrackCursor();
    viewport()->update();
}

void ConsoleWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const int left = horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    for (int row = top; row < ConsoleScreen::Rows; ++row) {
        const int y = (row - top) * cellHeight_;
        if (y > viewport()->height())
            break;
        const std::string text = screen_.Row(row).substr(static_cast<std::size_t>(left));
        painter.drawText(0, y + ascent_, platform::FromAnsi(text));
    }
}

void ConsoleWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateRange();
}

void ConsoleWindow::UpdateRange()
{
    const int columns = viewport()->width() / cellWidth_;
    const int rows = viewport()->height() / cellHeight_;
    horizontalScrollBar()->setRange(0, std::max(0, ConsoleScreen::Columns - columns));
    horizontalScrollBar()->setPageStep(std::max(1, columns / 2));
    verticalScrollBar()->setRange(0, std::max(0, ConsoleScreen::Rows - rows));
    verticalScrollBar()->setPageStep(std::max(1, rows));
}

void ConsoleWindow::TrackCursor()
{
    const int columns = std::max(1, viewport()->width() / cellWidth_);
    const int rows = std::max(1, viewport()->height() / cellHeight_);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    if (screen_.CursorColumn() < h->value())
        h->setValue(screen_.CursorColumn());
    else if (screen_.CursorColumn() >= h->value() + columns)
        h->setValue(screen_.CursorColumn() - columns + 1);
    if (screen_.CursorRow() < v->value())
        v->setValue(screen_.CursorRow());
    else if (screen_.CursorRow() >= v->value() + rows)
        v->setValue(screen_.CursorRow() - rows + 1);
}

void ConsoleWindow::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Left: h->setValue(h->value() - (ctrl ? h->pageStep() : 1)); return;
    case Qt::Key_Right: h->setValue(h->value() + (ctrl ? h->pageStep() : 1)); return;
    case Qt::Key_Home: (ctrl ? v : h)->setValue(0); return;
    case Qt::Key_End: (ctrl ? v : h)->setValue((ctrl ? v : h)->maximum()); return;
    case Qt::Key_Up: v->setValue(v->value() - 1); return;
    case Qt::Key_Down: v->setValue(v->value() + 1); return;
    case Qt::Key_PageUp: v->setValue(v->value() - v->pageStep()); return;
    case Qt::Key_PageDown: v->setValue(v->value() + v->pageStep()); return;
    default: break;
    }
    const QString text = event->text();
    if (!text.isEmpty())
        screen_.QueueKey(platform::ToAnsi(text).front());
}

void ConsoleWindow::closeEvent(QCloseEvent* event)
{
    // The next line opens a fresh, empty window.
    screen_.Clear();
    hide();
    event->ignore();
}

} // namespace modapp
