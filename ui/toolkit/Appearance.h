#pragma once

#include <QPalette>

#include <optional>

// The desktop's colour choices that Qt 6.4 does not pass on to its
// applications: a dark style and high contrast. Read from GTK_THEME (GTK's
// HighContrast, HighContrastInverse and dark themes) and from the desktop
// portal's settings (GNOME's High Contrast switch and its dark style, the
// GTK theme Xfce names), and
// followed while the program runs; and KDE Plasma's colour scheme, which
// Qt reads at start only, followed when the user picks another.

namespace Toolkit::Appearance {

enum class Scheme { Desktop, Dark, HighContrast, HighContrastInverse };

// Which scheme a GTK theme name (GTK_THEME, as "Name" or "Name:variant";
// the desktop's, through the portal) asks for: high contrast, or dark for
// a dark variant (":dark", "-dark"); Desktop for any other.
Scheme fromGtkTheme(const QString &theme);

// Which scheme the portal's answers ask for: GNOME's high-contrast key,
// the appearance contrast (1 = more) and color-scheme (1 = dark).
Scheme fromPortal(bool gnomeHighContrast, uint contrast, uint colorScheme);

// The colours of a scheme; none for Desktop, which keeps Qt's own.
std::optional<QPalette> palette(Scheme scheme);

// KDE's colour scheme as kdeglobals in these folders holds it (the first
// folder with a colour wins), given roles as Qt's own KDE support gives
// them at start; none where no folder has a scheme.
std::optional<QPalette> kdePalette(const QStringList &configFolders);

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(const QColor &a, const QColor &b);

// A scheme that pairs black and white, near enough, whoever chose it: its
// controls need edges of their own, as the style draws them in greys.
bool isHighContrast(const QPalette &palette);

// Applies the desktop's choice now and whenever it changes. Once, after
// the application object exists.
void follow();

} // namespace Toolkit::Appearance
