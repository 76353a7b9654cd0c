// Saves a painter's state for the length of a scope, so that a drawing step that raises leaves it as it was.
#pragma once

#include <QPainter>

namespace printpreview {

class [[nodiscard]] SavedPainterState {
public:
    explicit SavedPainterState(QPainter& painter) : painter_(painter) { painter_.save(); }
    ~SavedPainterState() { painter_.restore(); }
    SavedPainterState(const SavedPainterState&) = delete;
    SavedPainterState& operator=(const SavedPainterState&) = delete;

private:
    QPainter& painter_;
};

} // namespace printpreview
