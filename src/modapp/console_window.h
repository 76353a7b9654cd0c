// The plain text console where the log shows its lines: a screen of 80 x 25 characters whose rows turn like a ring,
// in a window that opens itself on the first write and that closing only hides until the next one.
#pragma once

#include "modules/module_host.h"

#include <QAbstractScrollArea>

#include <array>
#include <deque>
#include <memory>
#include <string>

namespace modapp {

/// The characters of the screen and the cursor, without a window.
class ConsoleScreen {
public:
    static constexpr int Columns = 80;
    static constexpr int Rows = 25;
    static constexpr std::size_t KeyBufferSize = 64;

    ConsoleScreen() { Clear(); }

    void Clear();
    /// BEL sounds, BS steps back over a cell, CR starts a new line; other characters below 32 (LF too) are ignored.
    void Write(std::string_view text);
    /// Row 0 is the top row of the screen.
    std::string Row(int row) const;
    int CursorColumn() const { return column_; }
    int CursorRow() const { return row_; }
    /// A key typed into the window; dropped while the buffer is full.
    bool QueueKey(char key);
    std::size_t QueuedKeys() const { return keys_.size(); }

    std::function<void()> OnBeep;

private:
    void NewLine();

    std::array<std::string, Rows> rows_;
    int firstRow_ = 0;
    int column_ = 0;
    int row_ = 0;
    std::deque<char> keys_;
};

class ConsoleWindow : public QAbstractScrollArea, public modules::ConsoleOutput {
public:
    explicit ConsoleWindow(QWidget* parent = nullptr);

    void Write(std::string_view text) override;
    const ConsoleScreen& Screen() const { return screen_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateRange();
    void TrackCursor();

    ConsoleScreen screen_;
    int cellWidth_ = 8;
    int cellHeight_ = 16;
    int ascent_ = 12;
};

} // namespace modapp
