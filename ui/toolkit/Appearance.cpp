#include "Appearance.h"

#include "Desktop.h"
#include "Platform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QStandardPaths>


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

void follow()
{
    static Follower *follower = nullptr;
    if (!follower)
        follower = new Follower(qApp);
}

} // namespace Toolkit::Appearance

#include "Appearance.moc"
