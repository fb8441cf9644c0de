# Sourced by the desktop journeys (tests/desktops/), after journey.sh: the
# round every desktop gets, read from the desktop's own view of the windows.
#   need COMMAND…         skip (exit 77) when a desktop's program is missing
#   window_manager_ready  whether a window manager runs on $DISPLAY
#   private_system_bus    a throwaway D-Bus standing in as the system bus, for
#                         desktops that will not start without one
#   x11_desktop_round MINIMISE  the round on $DISPLAY, whose window manager
#                         is the desktop's (on Xvfb, or its own Xwayland);
#                         MINIMISE (yes or no): whether the window manager
#                         offers to minimise the windows, as it says in
#                         _NET_WM_ALLOWED_ACTIONS
#   wayland_when_asked    with QT_QPA_PLATFORM=wayland, a native Wayland
#                         window after all
# With $VEXLOR_SCREENSHOTS set to a folder, the round leaves each window's
# picture there, frame and title bar included, as DESKTOP-WINDOW.png.

# The designed client areas, in pixels at scale 1.
main_size='379 165' about_size='382 244' splash_size='492 283'

need() {
    local program
    for program; do
        command -v "$program" >/dev/null || skip "$program is not installed (scripts/setup.sh --tests --desktops installs it)"
    done
}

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
    dbus-daemon --config-file="$work/system-bus.conf" --nofork --nopidfile --print-address=3 \
        3>"$work/system-bus" >"$work/system-bus.log" 2>&1 &
    pids+=($!)
    until_ok 10 test -s "$work/system-bus" || fail "the stand-in system bus did not start"
    export DBUS_SYSTEM_BUS_ADDRESS=$(head -1 "$work/system-bus")
}

# A window manager has taken the X display, as it says on the root window.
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

# The windows the manager manages, as it lists them on the root window.
managed_ids() {
    xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ' ' | tr , '\n' |
        while read -r id; do echo $((id)); done
}

managed() { # managed TITLE: in $work/found, the managed windows of that title
    named "$1" && grep -Fxf <(managed_ids) "$work/found" >"$work/managed" &&
        mv "$work/managed" "$work/found"
}

desktop_window() { # desktop_window TITLE: its id, once the manager lists it
    until_ok 10 managed "$1" || fail "the window manager lists no window \"$1\""
    head -1 "$work/found"
}

desktop_window_gone() {
    ! managed "$1"
}

# Keys go to WINDOW from here on. Where the manager keeps _NET_ACTIVE_WINDOW,
# it must say so; mutter under Wayland without a keyboard seat keeps none and
# lets the X focus follow the pointer, so the pointer goes there.
focus_on() {
    xdotool windowactivate "$1" >/dev/null 2>&1 || true
    if grep -q 'window id' <<<"$(xprop -root _NET_ACTIVE_WINDOW)"; then
        until_ok 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $1 ]" ||
            fail "window $1 ($(xdotool getwindowname "$1")) never became active"
    else
        xdotool mousemove --window "$1" 2 2
    fi
}

# The taskbar lists the windows without _NET_WM_STATE_SKIP_TASKBAR; the
# decoration offers the buttons of _NET_WM_ALLOWED_ACTIONS, which the window
# manager itself writes.
check_window() { # check_window WINDOW NAME SIZE TASKBAR(yes|no) MINIMISE(yes|no)
    local taskbar=yes minimise=no
    read -r _ _ w h <<<"$(client_geometry "$1")"
    expect_equal "$w $h" "$3" "$2's client area"
    has_atom "$1" _NET_WM_STATE _NET_WM_STATE_SKIP_TASKBAR && taskbar=no
    expect_equal "$taskbar" "$4" "$2 has a taskbar entry"
    until_ok 5 sh -c "xprop -id $1 _NET_WM_ALLOWED_ACTIONS | grep -q ACTION_CLOSE" ||
        fail "the window manager lists no actions for $2"
    has_atom "$1" _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_MINIMIZE && minimise=yes
    expect_equal "$minimise" "$5" "$2 offers to minimise"
    ! has_atom "$1" _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_MAXIMIZE_HORZ ||
        fail "$2 offers to maximise"
}

screenshot() { # screenshot WINDOW NAME: the frame around it, as the desktop drew it
    [[ -n ${VEXLOR_SCREENSHOTS:-} ]] || return 0
    local frame=$1 parent
    # Up to the window manager's frame: the child of the root.
    while parent=$(xwininfo -children -id "$frame" | awk '/Parent window id/ {print $4}') &&
        [[ $parent != "$(xwininfo -root | awk '/Window id/ {print $4}')" ]]; do
        frame=$parent
    done
    import -window "$frame" "$VEXLOR_SCREENSHOTS/$journey_label-$2.png"
}

x11_desktop_round() {
    local minimise=$1 sw sh
    "$vexlor" >"$work/vexlor.log" 2>&1 &
    vexlor_pid=$!
    pids+=("$vexlor_pid")
    main=$(desktop_window "$main_title")
    check_window "$main" "the main window" "$main_size" yes "$minimise"
    # The name and icon a taskbar shows when no desktop entry is installed.
    expect_equal "$(xprop -id "$main" WM_CLASS)" 'WM_CLASS(STRING) = "vexlor", "Vexlor"' "the class"
    grep -q 'Icon ([1-9][0-9]* x [1-9][0-9]*)' <<<"$(xprop -id "$main" _NET_WM_ICON)" ||
        fail "the main window has no icon for the taskbar"
    focus_on "$main"
    xdotool type --delay 20 'Hello, World?'
    xdotool key Return ctrl+a ctrl+c
    expect_clipboard 'Hë||ø¸ Wør|d¿' "copied translation"
    screenshot "$main" main

    xdotool key alt+h
    about=$(desktop_window 'About Vexlor')
    check_window "$about" About "$about_size" no "$minimise"
    screenshot "$about" about
    # Minimised (where the manager allows it), About comes back with Hints/Tips.
    xdotool windowminimize "$about"
    [[ $minimise == yes ]] && { until_ok 5 sh -c "! xwininfo -id $about | grep -q IsViewable" ||
        fail "the window manager did not minimise About"; }
    focus_on "$main"
    xdotool key alt+h
    until_ok 5 shown "$about" || fail "Hints/Tips left About minimised"
    focus_on "$about"

    # By keyboard: OK has the focus; Tab to the icon, Space finds the egg,
    # Tab to Unlock, Space.
    xdotool key Tab space Tab space
    splash=$(desktop_window 'Vexlor')
    check_window "$splash" "the splash" "$splash_size" no "$minimise"
    read -r sw sh <<<"$(screen_size)"
    read -r x y _ _ <<<"$(client_geometry "$splash")"
    expect_equal "$x $y" "$(((sw - 492) / 2)) $(((sh - 283) / 2))" "the splash's place, centred"
    screenshot "$splash" splash
    focus_on "$splash"
    xdotool key x
    until_ok 5 desktop_window_gone 'Vexlor' || fail "a key left the splash open"
    focus_on "$about"
    xdotool key Escape
    until_ok 5 desktop_window_gone 'About Vexlor' || fail "Esc left About open"
    focus_on "$main"
    xdotool key Escape
    expect_exit 0
}

# On a Wayland desktop where Vexlor picks Xwayland by itself: the user's own
# choice, QT_QPA_PLATFORM=wayland, still goes to the compositor directly.
# What went over the Wayland socket shows it; the X window list must not.
wayland_when_asked() {
    QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$vexlor" >"$work/vexlor-wayland.log" 2>&1 &
    vexlor_pid=$!
    pids+=("$vexlor_pid")
    until_ok 10 grep -qF "set_title(\"$main_title\")" "$work/vexlor-wayland.log" ||
        fail "with QT_QPA_PLATFORM=wayland no Wayland window was made"
    ! managed "$main_title" || fail "with QT_QPA_PLATFORM=wayland it went to Xwayland all the same"
    kill -TERM "$vexlor_pid"
    expect_exit 143
}
