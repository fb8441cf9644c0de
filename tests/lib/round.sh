# Sourced by the rounds (tests/rounds/) after journey.sh: what every desktop
# round shares. A desktop is one file in tests/lib/desktops/, NAME.sh, that
# gives what provides.sh lists (desktop_start, desktop_minimise, and for a
# Wayland one the route's functions). The round, read from the desktop's
# own view of the windows: the route, and on X11 at each window the
# manager's hints.
#   private_system_bus    a throwaway D-Bus standing in as the system bus, for
#                         desktops that will not start without one
#   window_manager_ready  whether a window manager runs on $DISPLAY
#   x11_hints_before NAME, x11_hints_after NAME  the X11 desktops' checks
#                         around each step of the route
#   wayland_when_asked    with QT_QPA_PLATFORM=wayland, a native Wayland
#                         window after all
#   x11_window_colour     the main window's colour as the X server has it;
#                         window_is RRGGBB, window_readable, by window_colour
#   about_forward_natively  Vexlor started natively (as it is, or with
#                         QT_QPA_PLATFORM=wayland where it is not), About
#                         open behind the main window after
#                         $desktop_other_window (the desktop's keys for
#                         another window), Hints/Tips brings it forward with
#                         the keyboard; through the desktop's
#                         compositor_keys KEY… and compositor_focused TITLE
#   portal_started        the desktop portal, as a desktop's start-up has
#                         it, answering
#   styles_followed "COMMAND|RRGGBB"…  each command, the desktop's own way
#                         of setting its style, turns the running window
#                         that colour (start: the one it started in)
# With $VEXLOR_SCREENSHOTS set to a folder, the round leaves each window's
# picture there, frame and title bar included, as DESKTOP-WINDOW.png.

private_system_bus() {
    cat >"$work/system-bus.conf" <<EOF
<busconfig>
  <type>system</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/> <allow own="*"/> <allow send_type="*"/> <allow receive_type="*"/>
  </policy>
</busconfig>
EOF
    background system-bus dbus-daemon --config-file="$work/system-bus.conf" --nofork --nopidfile \
        --print-address=3 3>"$work/system-bus"
    until_ok 10 test -s "$work/system-bus" || fail "the stand-in system bus did not start"
    export DBUS_SYSTEM_BUS_ADDRESS=$(head -1 "$work/system-bus")
}

window_manager_ready() {
    grep -q 'window id' <<<"$(xprop -root _NET_SUPPORTING_WM_CHECK)"
}

# What the window manager says of a window, one atom a line.
wm_atoms() { # wm_atoms WINDOW PROPERTY
    xprop -id "$1" "$2" | sed -n 's/.*= //p' | tr -d ' ' | tr , '\n'
}

has_atom() { # has_atom WINDOW PROPERTY ATOM
    grep -qx "$3" <<<"$(wm_atoms "$1" "$2")"
}

# Shown on screen: mapped, and neither iconic nor hidden by the manager.
shown() {
    grep -q IsViewable <<<"$(xwininfo -id "$1")" && ! has_atom "$1" _NET_WM_STATE _NET_WM_STATE_HIDDEN
}

window_id() {
    view_of "${route_title[$1]}" | cut -d'|' -f7
}

# The taskbar lists the windows without _NET_WM_STATE_SKIP_TASKBAR; the
# decoration offers the buttons of _NET_WM_ALLOWED_ACTIONS, which the window
# manager itself writes.
check_window() { # check_window main|about|splash TASKBAR(yes|no)
    local id taskbar=yes minimise=no name=${route_title[$1]}
    id=$(window_id "$1")
    has_atom "$id" _NET_WM_STATE _NET_WM_STATE_SKIP_TASKBAR && taskbar=no
    expect_equal "$taskbar" "$2" "\"$name\" has a taskbar entry"
    until_ok 5 sh -c "xprop -id $id _NET_WM_ALLOWED_ACTIONS | grep -q ACTION_CLOSE" ||
        fail "the window manager lists no actions for \"$name\""
    has_atom "$id" _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_MINIMIZE && minimise=yes
    expect_equal "$minimise" "$desktop_minimise" "\"$name\" offers to minimise"
    ! has_atom "$id" _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_MAXIMIZE_HORZ ||
        fail "\"$name\" offers to maximise"
    screenshot "$id" "$1"
}

screenshot() { # screenshot WINDOW NAME: the frame around it, as the desktop drew it
    [[ -n ${VEXLOR_SCREENSHOTS:-} ]] || return 0
    local frame=$1 parent
    # Drawn: a window not yet painted shows one flat colour.
    until_ok 5 painted "$1" || fail "\"$2\" was never drawn"
    # Up to the window manager's frame: the child of the root.
    while parent=$(xwininfo -children -id "$frame" | awk '/Parent window id/ {print $4}') &&
        [[ $parent != "$(xwininfo -root | awk '/Window id/ {print $4}')" ]]; do
        frame=$parent
    done
    import -window "$frame" "$VEXLOR_SCREENSHOTS/$journey_label-$2.png"
}

painted() {
    local w h
    read -r _ _ w h <<<"$(client_geometry "$1")"
    (($(colours_in "$1" 0 0 "$w" "$h" | wc -l) > 1))
}

expect_centred() {
    local sw sh w h
    read -r sw sh <<<"$(screen_size)"
    read -r w h <<<"${route_size[splash]}"
    expect_equal "$(view_of Vexlor | cut -d'|' -f2,3 | tr '|' ' ')" \
        "$(((sw - w) / 2)) $(((sh - h) / 2))" "the splash's place, centred"
}

# The X11 managers' hints at each window, and About minimised (where the
# manager allows it) and brought back by Hints/Tips; then the desktop's own
# desktop_check NAME.
x11_hints_before() {
    [[ $1 == message ]] || return 0
    check_window main yes
    local id
    id=$(window_id main)
    # The name and icon a taskbar shows when no desktop entry is installed.
    expect_equal "$(xprop -id "$id" WM_CLASS)" 'WM_CLASS(STRING) = "vexlor", "Vexlor"' "the class"
    grep -q 'Icon ([1-9][0-9]* x [1-9][0-9]*)' <<<"$(xprop -id "$id" _NET_WM_ICON)" ||
        fail "the main window has no icon for the taskbar"
}

x11_hints_after() {
    local about
    case $1 in
    about)
        check_window about no
        about=$(window_id about)
        xdotool windowminimize "$about"
        if [[ $desktop_minimise == yes ]]; then
            until_ok 5 sh -c "! xwininfo -id $about | grep -q IsViewable" ||
                fail "the window manager did not minimise About"
        fi
        bring "$main_title"
        keys alt+h
        until_ok 5 shown "$about" || fail "Hints/Tips left About minimised"
        until_ok 5 is_focused 'About Vexlor' || fail "Hints/Tips brought About back without the keyboard"
        # Open behind the main window, About comes forward with the keyboard.
        bring "$main_title"
        keys alt+h
        until_ok 5 is_focused 'About Vexlor' || fail "Hints/Tips left the open About behind the main window"
        ;;
    splash)
        check_window splash no
        expect_centred
        ;;
    esac
    desktop_check "$1"
}

# On a Wayland desktop where Vexlor picks Xwayland by itself: the user's own
# choice, QT_QPA_PLATFORM=wayland, still goes to the compositor directly.
# What went over the Wayland socket shows it; the X window list must not.
wayland_when_asked() {
    launch_vexlor QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client
    until_ok 10 grep -qF "set_title(\"$main_title\")" "$work/vexlor.log" ||
        fail "with QT_QPA_PLATFORM=wayland no Wayland window was made"
    ! view_of "$main_title" || fail "with QT_QPA_PLATFORM=wayland it went to Xwayland all the same"
    kill -TERM "$vexlor_pid"
    expect_exit 143
}

x11_window_colour() {
    colours_in "$(window_id main)" 330 70 40 40 | head -1 | cut -d' ' -f2
}

window_readable() {
    view_of "$main_title" >/dev/null && [[ -n $(window_colour) ]]
}

window_is() {
    [[ $(window_colour) == "$1" ]]
}

on_bus() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}

portal_started() {
    need dbus-update-activation-environment gdbus
    # The bus starts the portal and its backends (GNOME's, and GTK's, which
    # serves the settings on GNOME 43, sway and openbox) in the session's
    # environment, so they reach the desktop and its settings. Those the
    # bus started before that (for Vexlor's first look), with its bare
    # environment, are replaced.
    dbus-update-activation-environment --all
    local name pid
    for name in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.gtk \
        org.freedesktop.impl.portal.desktop.gnome; do
        pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" \
            2>/dev/null | sed -n 's/.*uint32 \([0-9]*\).*/\1/p') || true
        [[ -n $pid ]] || continue
        kill "$pid" 2>/dev/null || true
        until_ok 10 eval "! on_bus $name" || fail "the old $name did not end"
    done
    until_ok 20 gdbus call --session --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop \
        --method org.freedesktop.portal.Settings.Read org.freedesktop.appearance color-scheme \
        >/dev/null || fail "the desktop portal does not answer"
}

styles_followed() {
    launch_vexlor
    until_ok 10 window_readable || fail "no main window to read"
    local start step command colour
    start=$(window_colour)
    for step; do
        command=${step%|*} colour=${step#*|}
        [[ $colour == start ]] && colour=$start
        $command
        until_ok 10 window_is "$colour" || fail "after $command the window is $(window_colour), not $colour"
        echo "$command: the window is $colour"
    done
    kill -TERM "$vexlor_pid"
    expect_exit 143
}

about_forward_natively() {
    launch_vexlor "$@"
    until_ok 10 compositor_focused "$main_title" || fail "natively, the main window never got the keyboard"
    compositor_keys alt+h
    until_ok 10 compositor_focused 'About Vexlor' || fail "natively, Hints/Tips opened no About with the keyboard"
    compositor_keys "$desktop_other_window"
    until_ok 10 compositor_focused "$main_title" || fail "$desktop_other_window left the main window without the keyboard"
    compositor_keys alt+h
    until_ok 10 compositor_focused 'About Vexlor' ||
        fail "natively, Hints/Tips left the open About behind the main window"
    echo "natively, Hints/Tips brought the open About forward after $desktop_other_window"
    kill -TERM "$vexlor_pid"
    expect_exit 143
}
