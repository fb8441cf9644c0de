# KDE Plasma's window manager, KWin: on a private X server (x11), or as a
# Wayland compositor with its own Xwayland (wayland), where Vexlor goes by
# its X11 windows unless told otherwise. KWin ignores the Motif hints that
# ask for no minimise button.
#   desktop_scale         the display's scale on Wayland (1 unless set)
#   desktop_legacy        what Plasma's display settings call "legacy
#                         applications (X11)": system (scaled by the
#                         system, Plasma 5's default) or self (apply
#                         scaling themselves, with the Xft.dpi Plasma then
#                         sets for them)
#   compositor_views      KWin's own list: TITLE|X|Y|WIDTH|HEIGHT|ACTIVE a
#                         line, client areas in logical pixels (on KWin
#                         5.27 only for native windows)
#   compositor_screenshot FILE  KWin's picture of the whole screen, in the
#                         screen's own pixels
#   compositor_keys KEY…  keys for native windows, from KWin's fake-input
#                         device (on Wayland); compositor_focused TITLE,
#                         from KWin's list
# On Wayland, along the route, KWin 5.27's zoom follows the focus and the
# caret, as a low-vision user sets it up: it holds the point it follows
# where it is on the screen, and magnifies around it. It reads that point's place on
# the screen through AT-SPI, which a native Wayland window cannot know
# (Qt puts it at 0,0), so it follows Vexlor's X11 windows alone.
desktop_minimise=yes
desktop_other_window=alt+Tab
magnifier_follows=held
desktop_scale=${desktop_scale:-1}
desktop_legacy=${desktop_legacy:-system}

desktop_start() {
    need dpkg-query dbus-send
    [[ -r /usr/share/color-schemes/BreezeDark.colors ]] ||
        fail "Plasma's colour schemes are missing: scripts/setup.sh --tests --desktops installs them"
    # As a Plasma session starts its programs: Qt then takes its colours
    # from kdeglobals, where Plasma keeps its Breeze scheme.
    export XDG_CURRENT_DESKTOP=KDE XDG_CONFIG_HOME=$work/config
    KDE_SESSION_VERSION=$(dpkg-query -W -f '${Version}' "kwin-$1" | sed 's/^[0-9]*://; s/\..*//')
    [[ -n $KDE_SESSION_VERSION ]] || fail "kwin-$1 is not installed"
    export KDE_SESSION_VERSION
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
    kde_globals=
    scheme_picked BreezeLight
    # KWin 6 on Wayland follows the focus through AT-SPI only when told to
    # by KWIN_WAYLAND_ZOOM_FORCE_LEGACY_FOCUS_TRACKING, as those calls may
    # block the compositor; KWin 5.27 follows it as its settings say.
    kde_zoom_follows=
    [[ $1 != wayland || $KDE_SESSION_VERSION != 5 ]] || kde_zoom_follows=1
    if [[ $1 == x11 ]]; then
        need kwin_x11
        xserver_start || fail "no X server"
        # Without compositing KWin draws its title bars into the windows'
        # frames, where a screenshot of the frame finds them.
        KWIN_COMPOSE=N background kwin kwin_x11
    else
        need kwin_wayland Xwayland
        x11_sockets_folder
        # The installed binary carries a file capability that a process
        # here may not gain; a plain copy runs without it.
        mkdir -p "$work/bin"
        cp /usr/bin/kwin_wayland "$work/bin/kwin_wayland"
        # The legacy-applications choice, as Plasma's settings write it:
        # KWin 5.27 keeps it as Xwayland's scale, off by default; KWin 6 as
        # a switch in kdeglobals, on by default.
        local clients_scale=false
        if [[ $desktop_legacy == self ]]; then
            printf '[Xwayland]\nScale=%s\n' "$desktop_scale" >"$XDG_CONFIG_HOME/kwinrc"
            clients_scale=true
        fi
        kde_globals="[KScreen]\nXwaylandClientsScale=$clients_scale\n"
        scheme_picked BreezeLight
        # The display's scale, where Plasma 6's settings keep it; KWin 5.27
        # takes it from --scale.
        cat >"$XDG_CONFIG_HOME/kwinoutputconfig.json" <<EOF
[{"name": "outputs", "data": [{"connectorName": "Virtual-0", "scale": $desktop_scale,
  "mode": {"width": $(awk "BEGIN {print 1280 * $desktop_scale}"), "height": $(awk "BEGIN {print 1024 * $desktop_scale}"), "refreshRate": 60000}}]},
 {"name": "setups", "data": [{"lidClosed": false,
  "outputs": [{"enabled": true, "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}]
EOF
        # Its session child reports the X display of KWin's Xwayland, and
        # then waits; KWin does not end it, the journey does. KWin 5.27
        # aborts now and then as it starts, and once took every process of
        # the journey's process group with it: it runs in a session of its
        # own, and after such an abort it is started once more, with what
        # it said the first time.
        local try
        for try in 1 2; do
            KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
                background kwin setsid "$work/bin/kwin_wayland" --virtual --xwayland \
                --width 1280 --height 1024 --scale "$desktop_scale" --socket wayland-kde \
                --no-lockscreen \
                "sh -c 'echo \$DISPLAY >$work/kwin-display; echo \$\$ >$work/kwin-child; exec sleep 100000'"
            kwin_up() { test -s "$work/kwin-child" || ! alive "$last_pid"; }
            until_ok 30 kwin_up
            [[ -s $work/kwin-child ]] && break
            echo "kwin_wayland ended as it started; it said:" >&2
            tail -n 30 "$work/kwin.log" >&2
        done
        [[ -s $work/kwin-child ]] || fail "kwin_wayland started no Xwayland"
        started "$(cat "$work/kwin-child")"
        export DISPLAY=$(cat "$work/kwin-display") WAYLAND_DISPLAY=wayland-kde
        # What Plasma's start-up loads with xrdb when X11 applications
        # scale themselves.
        if [[ $desktop_legacy == self ]]; then
            xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$(awk "BEGIN {print 96 * $desktop_scale}")"
        fi
    fi
    until_ok 20 window_manager_ready || fail "KWin did not start"
    a11y_bus_start || fail "no accessibility bus"
}

desktop_step_before() {
    x11_hints_before "$1"
    [[ -z $kde_zoom_follows || $1 != message ]] || magnifier on
}

desktop_step_after() {
    x11_hints_after "$1"
    [[ -z $kde_zoom_follows ]] || expect_in_magnifier "$1"
}

desktop_after() {
    if [[ $1 == wayland ]]; then
        [[ -z $kde_zoom_follows ]] || magnifier off
        wayland_when_asked
        about_forward_natively QT_QPA_PLATFORM=wayland
    fi
    scheme_followed
}

# KWin's zoom, as its Desktop Effects settings turn it on, following the
# focus and the text caret rather than the pointer, at twice the size: the
# level a user zoomed to last, which KWin keeps (InitialZoom).
magnifier() { # magnifier on|off
    if [[ $1 == on ]]; then
        printf '[Plugins]\nzoomEnabled=true\n[Effect-zoom]\nInitialZoom=%s\nMouseTracking=3\n' "$magnifier_factor" \
            >>"$XDG_CONFIG_HOME/kwinrc"
        printf 'EnableFocusTracking=true\nEnableTextCaretTracking=true\n' >>"$XDG_CONFIG_HOME/kwinrc"
        kwin_call /KWin org.kde.KWin.reconfigure
        until_ok 10 zoom_loaded || fail "KWin did not load its zoom"
        # It subscribes once it has reached the accessibility bus; the
        # program's events before that go unheard.
        until_ok 10 focus_listened || fail "KWin's zoom never listened for the focus"
    else
        kwin_call /Effects org.kde.kwin.Effects.unloadEffect string:zoom
    fi
}

kwin_call() { dbus-send --session --print-reply --dest=org.kde.KWin "$@" >/dev/null; }
zoom_loaded() {
    dbus-send --session --print-reply --dest=org.kde.KWin /Effects \
        org.kde.kwin.Effects.isEffectLoaded string:zoom | grep -q 'boolean true'
}

# The accessibility registry's list of who listens for what.
focus_listened() {
    /usr/bin/python3 - <<'EOF' | grep -q -i "'focus:"
from gi.repository import Gio
session = Gio.bus_get_sync(Gio.BusType.SESSION)
address = session.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress',
                            None, None, 0, 5000, None).unpack()[0]
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
print(bus.call_sync('org.a11y.atspi.Registry', '/org/a11y/atspi/registry', 'org.a11y.atspi.Registry',
                    'GetRegisteredEvents', None, None, 0, 5000, None).unpack())
EOF
}

screen_picture() { compositor_screenshot "$1"; }

# scheme_picked NAME: kdeglobals as Plasma's settings leave it with that
# colour scheme, keeping the rest Plasma keeps there ($kde_globals).
scheme_picked() {
    {
        cat "/usr/share/color-schemes/$1.colors"
        printf %b "$kde_globals"
    } >"$XDG_CONFIG_HOME/kdeglobals"
}

# A scheme's window colour, as its file has it: RRGGBB.
scheme_window() {
    awk -F'[=,]' '/^\[Colors:Window\]/ {w = 1; next} /^\[/ {w = 0}
                  w && $1 == "BackgroundNormal" {printf "%02X%02X%02X\n", $2, $3, $4}' \
        "/usr/share/color-schemes/$1.colors"
}

# Another colour scheme picked in Plasma's settings while Vexlor runs:
# they write it into kdeglobals and tell every KDE program.
scheme_followed() {
    launch_vexlor
    until_ok 10 window_readable || fail "no main window to read"
    local scheme colour
    for scheme in BreezeLight BreezeDark BreezeLight; do
        scheme_picked "$scheme"
        dbus-send --session --type=signal /KGlobalSettings org.kde.KGlobalSettings.notifyChange int32:0 int32:0
        colour=$(scheme_window "$scheme")
        until_ok 10 window_is "$colour" || fail "with $scheme the window is $(window_colour), not $colour"
        echo "$scheme: the window is $colour"
    done
    kill -TERM "$vexlor_pid"
    expect_exit 143
}

compositor_views() {
    local script=$work/views.js id before
    cat >"$script" <<'EOF'
const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (const w of windows) {
    // KWin 5.27 has no client geometry; a native window's buffer is its
    // client area there (an X11 window's buffer is its frame).
    const g = w.clientGeometry || w.bufferGeometry;
    if (g)
        print(`VIEW ${w.caption}|${g.x}|${g.y}|${g.width}|${g.height}|${w.active ? "yes" : "no"}`);
}
print("VIEWS END");
EOF
    # Each run prints the list into KWin's log: what it adds is the answer.
    # The script's object is /Scripting/ScriptN on KWin 6, /N before.
    before=$(wc -l <"$work/kwin.log")
    id=$(gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.loadScript "$script" "views$RANDOM" | tr -dc 0-9) || return 1
    gdbus call --session --dest org.kde.KWin --object-path "/Scripting/Script$id" \
        --method org.kde.kwin.Script.run >/dev/null 2>&1 ||
        gdbus call --session --dest org.kde.KWin --object-path "/$id" --method org.kde.kwin.Script.run >/dev/null ||
        return 1
    until_ok 5 views_printed "$before" || return 1
    tail -n +$((before + 1)) "$work/kwin.log" | sed -n 's/^js: VIEW //p'
}

views_printed() {
    tail -n +$(($1 + 1)) "$work/kwin.log" | grep -q '^js: VIEWS END'
}

compositor_keys() { python3 "$lib_dir/kwin_input.py" "$@"; }

compositor_focused() {
    compositor_views | awk -F'|' -v t="$1" '$1 == t && $6 == "yes" {found = 1} END {exit !found}'
}

compositor_screenshot() {
    /usr/bin/python3 - "$1.raw" >"$1.size" <<'EOF'
import os, sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
r, w = os.pipe()
fds = Gio.UnixFDList.new()
fds.append(w)
os.close(w)
reply, _ = bus.call_with_unix_fd_list_sync(
    'org.kde.KWin', '/org/kde/KWin/ScreenShot2', 'org.kde.KWin.ScreenShot2', 'CaptureWorkspace',
    GLib.Variant('(a{sv}h)', ({'native-resolution': GLib.Variant('b', True)}, 0)),
    None, Gio.DBusCallFlags.NONE, 20000, fds, None)
fds = None
with open(sys.argv[1], 'wb') as out, os.fdopen(r, 'rb') as pipe:
    out.write(pipe.read())
meta = reply.unpack()[0]
print(meta['stride'] // 4, meta['height'])
EOF
    local w h
    read -r w h <"$1.size"
    convert -size "${w}x$h" -depth 8 "bgra:$1.raw" "$1"
}
