# GNOME Shell as the Wayland compositor it is on Debian, headless, with its
# own Xwayland, where Vexlor goes by its X11 windows unless told otherwise
# (or, with a Qt that draws at fractions, at a fractional scale). mutter
# offers no minimise where the Motif hints ask for none. Native windows
# take keys, and are read, through the shell (compositor_keys,
# compositor_focused, screen_picture FILE). Along the route, the shell's
# magnifier follows the focus and the caret, as a low-vision user sets it
# up, and its view is read from the shell's picture of the screen.
#   desktop_scale         the display's scale (1 unless set), set through
#                         mutter's display configuration as GNOME's Settings
#                         sets it, with GNOME's X settings daemon running
#                         to tell X11 applications (Xft.dpi); a fraction
#                         such as 1.5 with the experimental features the
#                         guides for it turn on (framebuffer scaling, and
#                         on GNOME 48 Xwayland's own scaling)
desktop_minimise=no
# GNOME's Alt+Tab goes between applications; Alt+` between one's windows.
desktop_other_window=alt+grave
desktop_scale=${desktop_scale:-1}

desktop_start() {
    need gnome-shell Xwayland gdbus /usr/libexec/gsd-xsettings
    export XDG_CURRENT_DESKTOP=GNOME XDG_RUNTIME_DIR=$work/runtime
    export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
    # Settings in a file of the journey's own, not in a dconf daemon.
    export GSETTINGS_BACKEND=keyfile
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    # The shell asks the system bus for logind, accounts and the like, and
    # gives up without one; it copes with their absence.
    private_system_bus
    x11_sockets_folder
    # mutter 43 knows only the first of them.
    if [[ $desktop_scale == *.* ]]; then
        gsettings set org.gnome.mutter experimental-features "['scale-monitor-framebuffer', 'xwayland-native-scaling']" \
            2>/dev/null || gsettings set org.gnome.mutter experimental-features "['scale-monitor-framebuffer']"
    fi
    background gnome-shell gnome-shell --headless --wayland \
        --virtual-monitor "$(awk "BEGIN {print 1280 * $desktop_scale \"x\" 1024 * $desktop_scale}")" \
        --wayland-display=wayland-gnome
    until_ok 30 grep -q 'Using public X11 display' "$work/gnome-shell.log" || fail "gnome-shell did not start"
    export WAYLAND_DISPLAY=wayland-gnome
    export DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/gnome-shell.log")
    export XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* | head -1)
    until_ok 20 window_manager_ready || fail "mutter manages no X11 windows"
    # The shell opens on its overview, as after a login, once its start-up
    # is complete. The overview holds the input: no window is given the
    # keyboard, a new one not even on map, until it closes, as it does once
    # the user picks a program.
    until_ok 30 grep -q 'GNOME Shell started at' "$work/gnome-shell.log" || fail "gnome-shell never finished starting"
    until_ok 20 overview_closed || fail "the shell's overview did not close"
    [[ $desktop_scale == 1 ]] || display_scaled
    a11y_bus_start || fail "no accessibility bus"
}

# The shell's magnifier at twice the size, centred on the focus and the
# caret, as its Accessibility settings (Zoom) turn it on.
magnifier() { # magnifier on|off
    local key=org.gnome.desktop.a11y
    if [[ $1 == on ]]; then
        gsettings set $key.magnifier mag-factor "$magnifier_factor.0"
        gsettings set $key.magnifier focus-tracking centered
        gsettings set $key.magnifier caret-tracking centered
    fi
    gsettings set $key.applications screen-magnifier-enabled "$([[ $1 == on ]] && echo true || echo false)"
}

desktop_step_before() {
    x11_hints_before "$1"
    [[ $1 != message ]] || magnifier on
}

desktop_step_after() {
    x11_hints_after "$1"
    expect_in_magnifier "$1"
}

# X11 applications are told the scale of the X screen: the display's, or
# at a fraction, 1 where mutter enlarges X11 windows and the next whole
# scale where Xwayland scales itself (GNOME 48).
x_scale_told() {
    local width
    read -r width _ <<<"$(screen_size)"
    xft_dpi_is $((96 * width / 1280))
}

# Xft.dpi in the X server's resources: xprop shows the tab as \t.
xft_dpi_is() {
    [[ $(xprop -root RESOURCE_MANAGER | sed -n 's/.*Xft\.dpi:\\t\([0-9]*\).*/\1/p') == "$1" ]]
}

display_config() {
    gdbus call --session --dest org.gnome.Mutter.DisplayConfig --object-path /org/gnome/Mutter/DisplayConfig \
        --method "org.gnome.Mutter.DisplayConfig.$1" "${@:2}"
}

# The one monitor at $desktop_scale, for this session, as Settings applies
# it; then the X settings daemon, which tells X11 applications the scale.
display_scaled() {
    local state serial connector mode
    state=$(display_config GetCurrentState)
    serial=$(sed -n 's/^(uint32 \([0-9]*\),.*/\1/p' <<<"$state")
    connector=$(grep -o "(('[^']*'" <<<"$state" | head -1 | tr -d "('")
    mode=$(grep -o "\[('[^']*'" <<<"$state" | head -1 | tr -d "[('")
    display_config ApplyMonitorsConfig "$serial" 1 \
        "[(0, 0, $(awk "BEGIN {printf \"%.2f\", $desktop_scale}"), 0, true, [('$connector', '$mode', {})])]" "{}" \
        >/dev/null || fail "mutter refused the scale $desktop_scale"
    background gsd-xsettings /usr/libexec/gsd-xsettings
    until_ok 20 x_scale_told || fail "GNOME's X settings daemon did not tell X11 applications the scale"
    echo "mutter's monitor: $(display_config GetCurrentState | grep -o '\[(0, 0, [0-9.]*' | cut -d' ' -f3 | tr -d ,) scale"
}

shell_property() { # shell_property Get|Set NAME [VALUE]
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method "org.freedesktop.DBus.Properties.$1" org.gnome.Shell "${@:2}"
}

# Asked again until it holds: the shell may still be opening it.
overview_closed() {
    shell_property Set OverviewActive '<false>' >/dev/null 2>&1 &&
        [[ $(shell_property Get OverviewActive) == '(<false>,)' ]]
}

desktop_after() {
    magnifier off
    wayland_when_asked
    about_forward_natively QT_QPA_PLATFORM=wayland
    magnifier_natively
    appearance_followed
}

# The magnifier over the native window, put in the middle of the screen by
# mutter's setting, where a view that does not follow would miss it; with a
# keyboard held on the seat throughout, as a user's is: without one, the
# seat loses its keyboard after each run of keys, and Qt's window the focus.
magnifier_natively() {
    gsettings set org.gnome.mutter center-new-windows true
    background keyboard /usr/bin/python3 "$lib_dir/gnome_input.py" hold
    local held=$last_pid
    expect_magnified_natively
    kill -TERM "$held"
    gsettings reset org.gnome.mutter center-new-windows
}

# Native windows: keys through mutter's remote desktop, the focus from the
# shell's own list.
compositor_keys() { /usr/bin/python3 "$lib_dir/gnome_input.py" keys "$@"; }

compositor_focused() {
    [[ $(/usr/bin/python3 "$lib_dir/gnome_input.py" focused) == "$1" ]]
}

# screen_picture FILE: the shell's picture of the screen, in its pixels.
screen_picture() { /usr/bin/python3 "$lib_dir/gnome_input.py" picture "$1"; }

# GNOME's High Contrast switch and dark style, set as its Settings sets
# them, reach Vexlor through the desktop portal while it runs: black on
# white, white on black, Adwaita's dark grey, as it started.
appearance_followed() {
    need gsettings
    portal_started
    styles_followed "gsettings set org.gnome.desktop.a11y.interface high-contrast true|FFFFFF" \
        "gsettings set org.gnome.desktop.interface color-scheme prefer-dark|000000" \
        "gsettings set org.gnome.desktop.a11y.interface high-contrast false|303030" \
        "gsettings set org.gnome.desktop.interface color-scheme default|start"
}
