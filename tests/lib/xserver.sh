# Sourced by journey.sh: the private servers a journey starts, one starter
# each; all of them end with the journey.
#   xserver_start [--wm] [--cookie]  an X server (Xvfb), 1280x1024 times
#                           $desktop_scale (1 unless set) at 96 dpi, and
#                           openbox as its window manager with --wm; sets
#                           DISPLAY. With
#                           --cookie it admits only clients with its cookie,
#                           in $work/cookie; with --resets it resets when its
#                           last client leaves, as one started by hand
#                           (`Xvfb :99 &`) does. $xserver_pid is the server's.
#   session_bus_start       a private session bus, as every desktop has
#   a11y_bus_start          the accessibility bus on it (and it, if need be)
#   x11_sockets_folder      /tmp/.X11-unix, open to all, for a compositor's
#                           own Xwayland

xserver_start() {
    local wm= auth=() noreset=-noreset option
    for option; do
        case $option in
        --wm) wm=1 ;;
        --resets) noreset= ;;
        --cookie) auth=(-auth "$work/cookie") && xauth -q -f "$work/cookie" add :0 . "$(mcookie)" 2>/dev/null ;;
        esac
    done
    rm -f "$work/display"
    # Xvfb picks a free display itself and writes its number to the fd. It
    # must not reset when its last client leaves, unless asked to: the window
    # manager would lose its connection between two short-lived xdotool
    # calls. 96 dpi, as
    # Xorg tells its clients: Xfce's settings daemon passes it on as Xft.dpi.
    local scale=${desktop_scale:-1}
    background xvfb Xvfb -displayfd 3 -screen 0 "$(awk "BEGIN {print 1280 * $scale \"x\" 1024 * $scale}")x24" -dpi 96 \
        -nolisten tcp $noreset "${auth[@]}" 3>"$work/display"
    xserver_pid=$last_pid
    if ! until_ok 10 test -s "$work/display"; then
        echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
        return 1
    fi
    export DISPLAY=":$(head -1 "$work/display")"
    [[ -n $wm ]] || return 0
    # openbox claims the screen before it is ready to manage windows; a
    # window mapped in between is never shown. --startup runs once it is.
    background openbox openbox --sm-disable --startup "touch $work/wm-ready"
    if ! until_ok 10 test -e "$work/wm-ready"; then
        echo "openbox did not start: $(cat "$work/openbox.log")" >&2
        return 1
    fi
}

# Qt looks for desktop services on the session bus. Started once per journey.
session_bus_start() {
    [[ -s $work/bus ]] && return 0
    background dbus dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus"
    until_ok 10 test -s "$work/bus" || { echo "dbus-daemon did not start" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
}

# The accessibility (AT-SPI) bus on the session bus, as a desktop with a
# screen reader has; programs started afterwards expose their widgets there.
a11y_bus_start() {
    session_bus_start || return 1
    background atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
    until_ok 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress || { echo "the accessibility bus did not start" >&2; return 1; }
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# A booted system makes it (systemd's tmpfiles); a fresh /tmp lacks it until
# an X server has run. mutter makes it then with the umask's mode and
# refuses it as not writable, and the shell gives up.
x11_sockets_folder() {
    [[ -d /tmp/.X11-unix ]] || install -d -m 1777 /tmp/.X11-unix
}
