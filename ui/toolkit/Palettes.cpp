/*
 * Turns the desktop's colour choice into a palette for the windows. A GTK theme name or the
 * portal's settings each become a Scheme, and palette() gives each Scheme its fixed colours, or
 * none for the desktop's own. kdePalette reads KDE's colours from kdeglobals files and works out
 * the shades Qt needs. contrast and isHighContrast measure how far two colours stand apart.
 */
#include "Appearance.h"

#include <QColor>
#include <QFileInfo>
#include <QSettings>

#include <cmath>
#include <memory>

// The schemes and their colours: what the desktop's choice means for
// Vexlor's windows, whoever tells it.

namespace Toolkit::Appearance {

namespace {

// Builds a whole palette from seven colours. The button's lighter and darker shades make the bevel
// roles. Bright text follows the text's own lightness, and every disabled text role takes the one
// disabled colour.
QPalette made(const QColor &window, const QColor &text, const QColor &base, const QColor &button,
              const QColor &highlight, const QColor &highlightedText, const QColor &disabled)
{
    QPalette palette(text, button, button.lighter(130), button.darker(160), button.darker(130), text,
                     text.lightness() > 128 ? Qt::white : Qt::black, base, window);
    palette.setColor(QPalette::AlternateBase, base);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabled);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    palette.setColor(QPalette::Link, highlight);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

} // namespace

Scheme fromGtkTheme(const QString &theme)
{
    // "Adwaita:dark" splits into the name "Adwaita" and the variant "dark". A theme with no colon
    // leaves the variant empty.
    const QString name = theme.section(u':', 0, 0);
    const QString variant = theme.section(u':', 1);
    if (name == QLatin1StringView("HighContrastInverse"))
        return Scheme::HighContrastInverse;
    // A HighContrast theme asked for in its dark variant is the inverse scheme.
    if (name == QLatin1StringView("HighContrast"))
        return variant == QLatin1StringView("dark") ? Scheme::HighContrastInverse : Scheme::HighContrast;
    // GTK's dark variant, asked for by name (Adwaita:dark) or installed as a
    // theme of its own (Adwaita-dark, Greybird-dark, Arc-Dark).
    if (variant == QLatin1StringView("dark") || name.endsWith(QLatin1StringView("-dark"), Qt::CaseInsensitive))
        return Scheme::Dark;
    return Scheme::Desktop;
}

Scheme fromPortal(bool gnomeHighContrast, uint contrast, uint colorScheme)
{
    // In the portal's colour-scheme setting 1 asks for dark. In its contrast setting 1 asks for
    // high contrast.
    const bool dark = colorScheme == 1;
    if (gnomeHighContrast || contrast == 1)
        return dark ? Scheme::HighContrastInverse : Scheme::HighContrast;
    return dark ? Scheme::Dark : Scheme::Desktop;
}

std::optional<QPalette> palette(Scheme scheme)
{
    switch (scheme) {
    case Scheme::Desktop:
        // No palette, so the desktop's own palette stays in force.
        return std::nullopt;
    case Scheme::Dark:
        // Adwaita's dark colours.
        return made(QColor(0x30, 0x30, 0x30), QColor(0xEE, 0xEE, 0xEE), QColor(0x24, 0x24, 0x24),
                    QColor(0x3A, 0x3A, 0x3A), QColor(0x35, 0x84, 0xE4), Qt::white, QColor(0x91, 0x91, 0x91));
    case Scheme::HighContrast:
        return made(Qt::white, Qt::black, Qt::white, Qt::white, Qt::black, Qt::white, QColor(0x5E, 0x5E, 0x5E));
    case Scheme::HighContrastInverse:
        return made(Qt::black, Qt::white, Qt::black, Qt::black, QColor(0x1A, 0xEB, 0xFF), Qt::black,
                    QColor(0xA0, 0xA0, 0xA0));
    }
    // Reached only for a value outside the listed enumerators.
    return std::nullopt;
}

std::optional<QPalette> kdePalette(const QStringList &configFolders)
{
    // QSettings cannot be copied, so each file is held by a shared pointer. The files are searched
    // in the order of configFolders, and the first one that has a key wins.
    QList<std::shared_ptr<QSettings>> files;
    for (const QString &folder : configFolders) {
        const QString path = folder + QStringLiteral("/kdeglobals");
        if (QFileInfo(path).isReadable())
            files << std::make_shared<QSettings>(path, QSettings::IniFormat);
    }
    const auto colour = [&files](const char *key) -> std::optional<QColor> {
        for (const auto &file : std::as_const(files)) {
            // An INI group [Colors:Button] with its key BackgroundNormal reads as
            // "Colors:Button/BackgroundNormal". The value "r,g,b" comes back as three strings, and
            // any other count falls through to the next file.
            const QStringList rgb = file->value(QStringLiteral("Colors:") + QLatin1StringView(key)).toStringList();
            if (rgb.size() == 3)
                return QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
        }
        return std::nullopt;
    };
    const std::optional<QColor> button = colour("Button/BackgroundNormal");
    // Every shade and disabled colour below derives from the button, so without it there is no KDE
    // palette.
    if (!button)
        return std::nullopt;
    QPalette palette;
    palette.setBrush(QPalette::Button, *button);
    const std::pair<QPalette::ColorRole, const char *> roles[] = {
        {QPalette::Window, "Window/BackgroundNormal"},
        {QPalette::Text, "View/ForegroundNormal"},
        {QPalette::WindowText, "Window/ForegroundNormal"},
        {QPalette::Base, "View/BackgroundNormal"},
        {QPalette::Highlight, "Selection/BackgroundNormal"},
        {QPalette::HighlightedText, "Selection/ForegroundNormal"},
        {QPalette::AlternateBase, "View/BackgroundAlternate"},
        {QPalette::ButtonText, "Button/ForegroundNormal"},
        {QPalette::Link, "View/ForegroundLink"},
        {QPalette::LinkVisited, "View/ForegroundVisited"},
        {QPalette::ToolTipBase, "Tooltip/BackgroundNormal"},
        {QPalette::ToolTipText, "Tooltip/ForegroundNormal"},
    };
    // A role that no file names keeps the default palette's colour.
    for (const auto &[role, key] : roles)
        if (const std::optional<QColor> c = colour(key))
            palette.setBrush(role, *c);
    // The disabled colours and the shades, worked out from the button's
    // colour as Qt does for KDE.
    const bool light = button->value() > 128;
    // On a dark button, darker by a factor under 100 lightens, so the shades still stand out: with
    // a value of 200 the dark shade halves to 100, and with a value of 60 it doubles to 120.
    const QColor dark = button->darker(light ? 200 : 50);
    const QColor dark150 = button->darker(light ? 150 : 75);
    const QColor light150 = button->lighter(light ? 150 : 75);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setBrush(QPalette::Disabled, role, dark);
    for (auto role : {QPalette::Button, QPalette::Base, QPalette::Window})
        palette.setBrush(QPalette::Disabled, role, *button);
    palette.setBrush(QPalette::Disabled, QPalette::BrightText, Qt::white);
    palette.setBrush(QPalette::Disabled, QPalette::Highlight, dark150);
    palette.setBrush(QPalette::Disabled, QPalette::HighlightedText, light150);
    palette.setBrush(QPalette::Light, button->lighter(light ? 200 : 50));
    palette.setBrush(QPalette::Midlight, light150);
    palette.setBrush(QPalette::Mid, dark150);
    palette.setBrush(QPalette::Dark, dark);
    return palette;
}

// The WCAG ratio of relative luminances, from 1 for equal colours to 21. Each sRGB channel is
// linearised and then weighted by the eye's sensitivity, so white against black gives 1.05 / 0.05,
// which is 21.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
               + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isHighContrast(const QPalette &palette)
{
    // Black on white is 21:1; the desktops' ordinary light and dark schemes
    // stay below 19.
    return contrast(palette.color(QPalette::Active, QPalette::Window),
                    palette.color(QPalette::Active, QPalette::WindowText))
           >= 19;
}

} // namespace Toolkit::Appearance
