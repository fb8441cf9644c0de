# GNOME Shell as the Wayland compositor it is on Debian, headless, with its
# own Xwayland, where Vexlor goes by its X11 windows unless told otherwise.
# mutter offers no minimise where the Motif hints ask for none.
desktop_minimise=no

desktop_start() {
    need gnome-shell Xwayland
    export XDG_CURRENT_DESKTOP=GNOME XDG_RUNTIME_DIR=$work/runtime
    export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
    # Settings in a file of the journey's own, not in a dconf daemon.
    export GSETTINGS_BACKEND=keyfile
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    # The shell asks the system bus for logind, accounts and the like, and
    # gives up without one; it copes with their absence.
    private_system_bus
    background gnome-shell gnome-shell --headless --wayland --virtual-monitor 1280x1024 \
        --wayland-display=wayland-gnome
    until_ok 30 grep -q 'Using public X11 display' "$work/gnome-shell.log" || fail "gnome-shell did not start"
    export WAYLAND_DISPLAY=wayland-gnome
    export DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/gnome-shell.log")
    export XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* | head -1)
    until_ok 20 window_manager_ready || fail "mutter manages no X11 windows"
}

desktop_after() {
    wayland_when_asked
}
