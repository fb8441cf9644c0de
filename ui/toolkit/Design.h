#pragma once

// A window's stored design as data: what the toolkit layer builds a Form
// from. Every position and size is in twips.

#include <QFlags>
#include <QIcon>
#include <QPixmap>
#include <QRgb>
#include <QStringView>

#include <cmath>
#include <span>

namespace Toolkit {

// 1440 twips make an inch and Qt lays out in 96-dpi device-independent
// pixels, so 15 twips are one pixel; Qt scales the whole window on HiDPI.
// `scale` is the desktop's text size as a factor on the whole design.
inline int px(int twips, double scale = 1)
{
    return int(std::lround(twips * scale / 15.0));
}

// A point is 20 twips, so fonts scale exactly like the layout.
inline int fontPx(double points, double scale = 1)
{
    return int(std::lround(points * 20.0 / 15.0 * scale));
}

// The window length from `length` up, by a few pixels at most, that makes
// whole device pixels at a fractional scale (380 at 1.5, for 379). A
// Wayland compositor resamples a window whose pixels it must round, and
// the text goes soft.
inline int wholePixels(int length, double ratio)
{
    for (int n = length; n <= length + 4; ++n)
        if (std::abs(n * ratio - std::round(n * ratio)) < 1e-3)
            return n;
    return length;
}

enum class Kind { CommandButton, TextBox, Label, PictureBox, Image, Frame, Line };

enum class Setting : unsigned {
    Default = 1u << 0,       // Enter clicks it
    Cancel = 1u << 1,        // Esc clicks it
    Hidden = 1u << 2,        // not visible when the window loads
    MultiLine = 1u << 3,     // a text box that wraps long lines
    KeepSelection = 1u << 4, // a text box that shows its selection without focus
    AutoSize = 1u << 5,      // grows to its text or picture
    BlackText = 1u << 6,     // black on a light window; readable on a dark one
    TabStop = 1u << 7,       // a picture box that Tab stops at and Space presses
};
Q_DECLARE_FLAGS(Settings, Setting)
Q_DECLARE_OPERATORS_FOR_FLAGS(Settings)

struct Font {
    QStringView family;
    double points = 0; // 0: the window's font
    bool bold = false;
};

struct Control {
    Kind kind;
    const char *name;
    // The control's box; a line runs from left, top to x2, y2 instead.
    int left = 0, top = 0, width = 0, height = 0;
    int x2 = 0, y2 = 0;
    QStringView caption = {};
    QStringView tooltip = {};
    int tabIndex = -1; // -1: never takes the focus
    Settings settings = {};
    const char *container = nullptr; // the frame that holds it; listed before it
    int index = -1;                  // its index in a control array
    QRgb colour = qRgb(0, 0, 0);     // of a line
    int lineWidth = 1;
    Font font = {};
    QStringView accessibleName = {}; // for controls with no text of their own
    QPixmap (*picture)() = nullptr;  // a picture box's or image's picture
};

enum class StartUp { Default, Manual, CenterScreen };

// Both borders the designs use are fixed: no resizing, whatever the kind.
struct Design {
    const char *name;
    QStringView caption;
    QStringView accessibleName = {}; // for a screen reader, when there is no caption
    bool controlBox = true;
    QIcon (*icon)() = nullptr; // the window icon; nullptr for none
    bool taskbar = true;
    bool keyPreview = false;
    StartUp startUp = StartUp::Default;
    int left = 0, top = 0; // of the client area on the screen, with Manual
    int clientWidth, clientHeight;
    std::span<const Control> controls;
};

} // namespace Toolkit
