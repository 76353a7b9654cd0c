// The program's hints: shown as plain text, wrapped at word boundaries, in the desktop's tooltip colours unless those
// are one and the same colour.
#pragma once

#include <QObject>
#include <QPalette>

namespace controls {

class TTVLHintWindow : public QObject {
public:
    /// The tooltip colours of `system`, or when its text and ground are equal, its window colours.
    static QPalette HintPalette(const QPalette& system);
    /// What the hint window shows for a hint: the text as it stands, never markup.
    static QString HintMarkup(const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Makes the program's hints those of TTVLHintWindow. Once is enough; later calls change nothing.
void InstallHintWindow();

} // namespace controls
