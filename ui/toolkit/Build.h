#pragma once

// A window's design turned into Qt: the window's kind, title, size and
// place, and its controls, at the desktop's text size.

#include "Design.h"

#include <QFont>
#include <QList>

class QDialog;
class QPushButton;
class QWidget;

namespace Toolkit {

// The UI font every window uses. The designs' boxes are sized for a small
// 8-point sans serif; the desktop's font (often DejaVu Sans 9 pt) does not fit.
QFont uiFont(double scale = 1);

// The desktop's text size as a factor on the whole design. Desktops ship
// general fonts of 9 to 11 points, and there the design is as drawn; a user
// who asks for larger text (qt6ct's or KDE's font size, GNOME's Large Text
// through its GTK font) gets every window, control and font larger in
// proportion, as a higher DPI would make them, so that every text still
// fits. Read as each window loads.
double textScale();

// What the window's life needs of what was built.
struct Built {
    QList<QWidget *> tabOrder;  // the tab stops, in order
    QList<QWidget *> blackText; // black on a light window
    QPushButton *cancel = nullptr;
};

// Builds the window and its controls. `keyPreview` sees every control's
// events first, where the design asks for key preview.
Built build(QDialog *window, const Design &design, double scale, QObject *keyPreview);

} // namespace Toolkit
