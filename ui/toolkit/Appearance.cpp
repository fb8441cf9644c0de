#include "Appearance.h"

#include "Desktop.h"
#include "Platform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QObject>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <memory>

namespace Toolkit::Appearance {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString gnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
// What KDE's portal says when kdeglobals changes, and what Plasma's
// settings send to every KDE program (PaletteChanged is change 0).
const QString kdeGeneral = QStringLiteral("org.kde.kdeglobals.General");
const QString kdeGlobalSettings = QStringLiteral("org.kde.KGlobalSettings");

// Where Qt itself takes its colours from kdeglobals: a Plasma session.
bool kdeSession()
{
    return Desktop::running("KDE") && qEnvironmentVariableIntValue("KDE_SESSION_VERSION") >= 5;
}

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

// The portal's own answers, as they last came.
struct PortalState
{
    bool gnomeHighContrast = false;
    QString gtkTheme;
    uint contrast = 0;
    uint colorScheme = 0;
};

class Follower : public QObject
{
    Q_OBJECT

public:
    explicit Follower(QObject *parent)
        : QObject(parent)
        , gtk_(fromGtkTheme(qEnvironmentVariable("GTK_THEME")))
    {
        xTheme_ = Platform::followGtkTheme(this, [this](const QString &theme) {
            xTheme_ = theme;
            apply();
        });
        apply();
        // Off the start-up path: the portal may still be starting, and the
        // window shows in the desktop's colours until it answers.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QDBusMessage)));
        if (kdeSession())
            bus.connect({}, QStringLiteral("/KGlobalSettings"), kdeGlobalSettings, QStringLiteral("notifyChange"),
                        this, SLOT(kdeChanged(int,int)));
        read(gnomeA11y, QStringLiteral("high-contrast"));
        read(gnomeInterface, QStringLiteral("gtk-theme"));
        read(appearance, QStringLiteral("contrast"));
        read(appearance, QStringLiteral("color-scheme"));
    }

public Q_SLOTS: // QtDBus calls only public slots
    void settingChanged(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() == 3)
            take(arguments[0].toString(), arguments[1].toString(),
                 arguments[2].value<QDBusVariant>().variant());
    }

    void kdeChanged(int change, int)
    {
        if (change == 0)
            kdeSchemeChanged();
    }

private:
    void read(const QString &group, const QString &key)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                           QStringLiteral("Read"));
        call << group << key;
        // A desktop that uses the portal runs it from the login on; one
        // without it does not get one started for this.
        call.setAutoStartService(false);
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher *w) {
            const QDBusPendingReply<QVariant> reply = *w;
            w->deleteLater();
            if (reply.isError())
                return;
            // Read wraps the value in one variant more than it declares.
            QVariant value = reply.value();
            while (value.userType() == qMetaTypeId<QDBusVariant>())
                value = value.value<QDBusVariant>().variant();
            take(group, key, value);
        });
    }

    // Plasma's new colours, read as Qt reads them at start.
    void kdeSchemeChanged()
    {
        const std::optional<QPalette> kde =
            kdePalette(QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation));
        if (!kde)
            return;
        desktop_ = *kde;
        if (applied_ == Scheme::Desktop)
            QApplication::setPalette(desktop_);
        apply();
    }

    void take(const QString &group, const QString &key, const QVariant &value)
    {
        if (group == kdeGeneral && key == QLatin1StringView("ColorScheme")) {
            if (kdeSession())
                kdeSchemeChanged();
            return;
        }
        if (group == gnomeA11y && key == QLatin1StringView("high-contrast"))
            portal_.gnomeHighContrast = value.toBool();
        else if (group == gnomeInterface && key == QLatin1StringView("gtk-theme"))
            portal_.gtkTheme = value.toString();
        else if (group == appearance && key == QLatin1StringView("contrast"))
            portal_.contrast = value.toUInt();
        else if (group == appearance && key == QLatin1StringView("color-scheme"))
            portal_.colorScheme = value.toUInt();
        else
            return;
        apply();
    }

    // The theme the user named for this program's session wins over the
    // desktop's choices.
    void apply()
    {
        Scheme scheme = gtk_;
        if (scheme == Scheme::Desktop) {
            // GNOME's switch names the HighContrast theme too; with the dark
            // style on, it is white on black, as GNOME's own programs show it.
            // A dark GTK theme is the dark style where the desktop names a
            // theme rather than flip a switch (Xfce's Appearance). The X
            // settings daemon's name comes first: Xfce 4.18 gives it to X
            // programs alone.
            const Scheme theme = fromGtkTheme(xTheme_.isEmpty() ? portal_.gtkTheme : xTheme_);
            scheme = theme == Scheme::HighContrastInverse
                         ? theme
                         : fromPortal(portal_.gnomeHighContrast || theme == Scheme::HighContrast,
                                      portal_.contrast, theme == Scheme::Dark ? 1 : portal_.colorScheme);
        }
        if (applied_ == Scheme::Desktop)
            desktop_ = QApplication::palette();
        // Where Qt already has the desktop's own dark colours (KDE's, or a
        // dark GTK theme), those stay.
        if (scheme == Scheme::Dark && desktop_.color(QPalette::Window).lightness() < 128)
            scheme = Scheme::Desktop;
        if (scheme == applied_)
            return;
        applied_ = scheme;
        QApplication::setPalette(palette(scheme).value_or(desktop_));
    }

    Scheme gtk_;
    QString xTheme_; // the X desktop's settings daemon's
    PortalState portal_;
    Scheme applied_ = Scheme::Desktop;
    QPalette desktop_;
};

} // namespace

Scheme fromGtkTheme(const QString &theme)
{
    const QString name = theme.section(u':', 0, 0);
    const QString variant = theme.section(u':', 1);
    if (name == QLatin1StringView("HighContrastInverse"))
        return Scheme::HighContrastInverse;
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
    const bool dark = colorScheme == 1;
    if (gnomeHighContrast || contrast == 1)
        return dark ? Scheme::HighContrastInverse : Scheme::HighContrast;
    return dark ? Scheme::Dark : Scheme::Desktop;
}

std::optional<QPalette> palette(Scheme scheme)
{
    switch (scheme) {
    case Scheme::Desktop:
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
    return std::nullopt;
}

std::optional<QPalette> kdePalette(const QStringList &configFolders)
{
    QList<std::shared_ptr<QSettings>> files;
    for (const QString &folder : configFolders) {
        const QString path = folder + QStringLiteral("/kdeglobals");
        if (QFileInfo(path).isReadable())
            files << std::make_shared<QSettings>(path, QSettings::IniFormat);
    }
    const auto colour = [&files](const char *key) -> std::optional<QColor> {
        for (const auto &file : std::as_const(files)) {
            const QStringList rgb = file->value(QStringLiteral("Colors:") + QLatin1StringView(key)).toStringList();
            if (rgb.size() == 3)
                return QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
        }
        return std::nullopt;
    };
    const std::optional<QColor> button = colour("Button/BackgroundNormal");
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
    for (const auto &[role, key] : roles)
        if (const std::optional<QColor> c = colour(key))
            palette.setBrush(role, *c);
    // The disabled colours and the shades, worked out from the button's
    // colour as Qt does for KDE.
    const bool light = button->value() > 128;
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

void follow()
{
    static Follower *follower = nullptr;
    if (!follower)
        follower = new Follower(qApp);
}

} // namespace Toolkit::Appearance

#include "Appearance.moc"
