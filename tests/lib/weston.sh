# Sourced by a journey after journey.sh: weston, a Wayland compositor, in a
# window of the journey's X server. Its seat takes the X server's keyboard
# and mouse, so xdotool reaches Wayland clients through it. Windows are
# read from weston's own scene graph; which one has the keyboard only the
# client is told, and says so through AT-SPI.
#   weston_start [--headless [SCALE]]  sets WAYLAND_DISPLAY; --headless: no
#                         screen and no input seat at all, its one output at
#                         SCALE (1 unless given)
#   use_weston            the route's functions for it
#   wayland_launch_vexlor the program as a native Wayland client, once its
#                         main window is shown

weston_start() {
    local backend=x11-backend.so scale=1
    [[ "${1:-}" == --headless ]] && backend=headless-backend.so scale=${2:-1}
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    # No panel: its launchers would take a stray click. --debug lets
    # weston-debug list the windows it shows, with their sizes.
    printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n' >"$work/weston.ini"
    background weston weston --backend="$backend" --socket=wayland-vexlor --width=1024 --height=768 \
        --scale="$scale" --config="$work/weston.ini" --debug
    if ! until_ok 10 test -S "$XDG_RUNTIME_DIR/wayland-vexlor"; then
        echo "weston did not start: $(cat "$work/weston.log")" >&2
        return 1
    fi
    export WAYLAND_DISPLAY=wayland-vexlor
}

weston_views() {
    weston-debug scene-graph 2>/dev/null | awk '
        /role xdg_toplevel/ { match($0, /top-level window .* of /); title = substr($0, RSTART + 18, RLENGTH - 23); next }
        title != "" && /position:/ { gsub(/[(),]/, " "); print title "|" $2 "|" $3 "|" ($5 - $2) "|" ($6 - $3) "|?"; title = "" }'
}

# A click 60 pixels into the window. A warp alone may not reach weston's
# own pointer; a small move after it does.
click_in_weston() {
    local x y
    until_ok 5 view_of "$1" || fail "weston shows no \"$1\" to click into"
    read -r x y <<<"$(view_of "$1" | awk -F'|' '{print $2 + 59, $3 + 59}')"
    xdotool mousemove --sync "$x" "$y" mousemove_relative --sync 1 1 click 1
}

use_weston() {
    views() { weston_views; }
    is_focused() { "$atspi" active "$1" 0 >/dev/null 2>&1; }
    # Weston gives the keyboard back to no window when one closes.
    bring() {
        is_focused "$1" || click_in_weston "$1"
        until_ok 5 is_focused "$1" || fail "\"$1\" never got the keyboard"
    }
    # A surface holds the title bar Qt draws itself: only the splash, which
    # has none, shows its client area alone.
    expect_size() {
        [[ $1 == splash ]] || return 0
        expect_equal "$(view_of Vexlor | cut -d'|' -f4,5 | tr '|' ' ')" "${route_size[splash]}" \
            "the splash's surface"
    }
    expect_translation() { expect_read "$1"; }
}

wayland_launch_vexlor() {
    # Full stacks, so that the suppression of Mesa's EGL driver sees it.
    launch_vexlor "$(asan_full_stacks)" QT_QPA_PLATFORM=wayland "$@"
    until_ok 10 view_of "$main_title" || fail "no main window on Wayland"
}
