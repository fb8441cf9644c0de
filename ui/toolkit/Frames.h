#pragma once

// The focus ring and, in a high-contrast scheme, the edges of boxes and
// buttons: drawn by one style around the controls, outside their own
// pixels, in frames (QFocusFrame) that follow the control they surround.
// Styles mark the focus faintly or not at all (Fusion's buttons not at all),
// and draw edges in greys that a black or white window swallows.

class QWidget;

namespace Toolkit {

// The ring follows the keyboard focus in every window, from now on, while
// the window has the keyboard. Once per process.
void ringFocus();

// The control gets an edge in the text colour, shown in high-contrast
// schemes alone.
void giveEdge(QWidget *control);

} // namespace Toolkit
