# Sourced by a journey after journey.sh: the fcitx5 input method framework,
# with Korean (Hangul) beside the US keyboard, on the journey's X server and
# session bus, in a home of its own. Qt programs reach it through its Qt 6
# frontend (QT_IM_MODULE=fcitx).
#   fcitx5_start [wayland]  after session_bus_start; on the X server, or
#                         on the compositor's own Wayland socket
#   fcitx5_to ENGINE      hangul, or keyboard-us, for the focused program

fcitx5_start() {
    need fcitx5 fcitx5-remote
    export HOME=$work/fcitx5-home XDG_CONFIG_HOME=$work/fcitx5-home/.config
    export XDG_DATA_HOME=$work/fcitx5-home/.local/share
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=keyboard-us

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=hangul
Layout=

[GroupOrder]
0=Default
PROFILE
    # Only what a Qt program on X11 talks to; Debian's own Python, not a
    # developer's, for any add-on that wants one.
    PATH=/usr/bin:$PATH background fcitx5 fcitx5 --disable=all \
        --enable=hangul,keyboard,${1:-xcb},dbus,dbusfrontend,classicui
    # Asked of the bus itself: fcitx5-remote would have the bus start
    # another fcitx5, from Debian's service file, outside this home.
    fcitx5_on_bus() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 | grep -q 'boolean true'
    }
    until_ok 20 fcitx5_on_bus || { echo "fcitx5 did not start: $(tail -n 5 "$work/fcitx5.log")" >&2; return 1; }
}

# Asked again until it holds: the program's input context may still be on
# its way to fcitx5.
fcitx5_to() {
    fcitx5_on() { fcitx5-remote -s "$1" && [[ $(fcitx5-remote -n) == "$1" ]]; }
    until_ok 10 fcitx5_on "$1" || fail "fcitx5 did not switch to $1"
}
