# Sourced by the end-to-end tests, the fresh-machine tests, the benchmarks and
# the screenshot script: a private X server, and a window manager when asked,
# both stopped again on the way out, also when a step fails.
#   xserver_start [--wm] [--cookie]  sets DISPLAY; needs $work, a scratch
#                           folder; --cookie: a server that admits only
#                           clients with its cookie, in $work/cookie
#   xserver_stop            the EXIT trap calls it; safe to call twice
#   weston_start [--headless]  a Wayland compositor inside it, or one with no
#                           screen and no input seat; sets WAYLAND_DISPLAY
#   session_bus_start       a private session bus, as every desktop has
#   a11y_bus_start          the accessibility bus on it (and it, if need be)
#   until_ok SECONDS CMD…   retries CMD (a command or a function) until it
#                           succeeds, at most SECONDS in all, a hung try too

xserver_pids=()

until_ok() {
    local deadline=$((SECONDS + $1))
    shift
    until within $((deadline - SECONDS)) "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# within SECONDS CMD…: runs CMD, and stops it with all it started when it
# takes longer (a clipboard read with no answer, say). A subshell, so CMD
# may be a function; what it changes in files stays.
within() {
    local limit=$(($1 > 1 ? $1 : 1)) pid watchdog status=0
    shift
    ("$@") &
    pid=$!
    (sleep "$limit" && kill_tree "$pid") >/dev/null 2>&1 &
    watchdog=$!
    wait "$pid" || status=$?
    kill_tree "$watchdog"
    wait "$watchdog" 2>/dev/null || true
    return "$status"
}

kill_tree() {
    local child
    for child in $(pgrep -P "$1"); do kill_tree "$child"; done
    kill -TERM "$1" 2>/dev/null || true
}

xserver_start() {
    local wm= auth=() option
    for option; do
        case $option in
        --wm) wm=1 ;;
        --cookie) auth=(-auth "$work/cookie") && xauth -q -f "$work/cookie" add :0 . "$(mcookie)" ;;
        esac
    done
    rm -f "$work/display"
    # Xvfb picks a free display itself and writes its number to the fd. It
    # must not reset when its last client leaves: the window manager would
    # lose its connection between two short-lived xdotool calls.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "${auth[@]}" \
        3>"$work/display" 2>"$work/xvfb.log" &
    xserver_pids+=($!)
    if ! until_ok 10 test -s "$work/display"; then
        echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
        return 1
    fi
    export DISPLAY=":$(head -1 "$work/display")"
    [[ -n $wm ]] || return 0
    # openbox claims the screen before it is ready to manage windows; a
    # window mapped in between is never shown. --startup runs once it is.
    openbox --sm-disable --startup "touch $work/wm-ready" </dev/null >"$work/openbox.log" 2>&1 &
    xserver_pids+=($!)
    if ! until_ok 10 test -e "$work/wm-ready"; then
        echo "openbox did not start: $(cat "$work/openbox.log")" >&2
        return 1
    fi
}

xserver_stop() {
    local pid
    for pid in "${xserver_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${xserver_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    xserver_pids=()
}

# weston_start: a Wayland compositor (weston) in a window of the X server
# that xserver_start made; its seat takes the X server's keyboard and mouse,
# so xdotool reaches Wayland clients through it. Sets WAYLAND_DISPLAY.
weston_start() {
    local backend=x11-backend.so
    [[ "${1:-}" == --headless ]] && backend=headless-backend.so # no input seat at all
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    # No panel: its launchers would take a stray click. --debug lets
    # weston-debug list the windows it shows, with their sizes.
    printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n' >"$work/weston.ini"
    weston --backend="$backend" --socket=wayland-vexlor --width=1024 --height=768 \
        --config="$work/weston.ini" --debug >"$work/weston.log" 2>&1 &
    xserver_pids+=($!)
    if ! until_ok 10 test -S "$XDG_RUNTIME_DIR/wayland-vexlor"; then
        echo "weston did not start: $(cat "$work/weston.log")" >&2
        return 1
    fi
    export WAYLAND_DISPLAY=wayland-vexlor
}

# session_bus_start: a private D-Bus session bus, as every desktop has; Qt
# looks for desktop services on it. Started once per journey.
session_bus_start() {
    [[ -s $work/bus ]] && return 0
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" \
        >"$work/dbus.log" 2>&1 &
    xserver_pids+=($!)
    until_ok 10 test -s "$work/bus" || { echo "dbus-daemon did not start" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
}

# a11y_bus_start: the accessibility (AT-SPI) bus on the session bus, as a
# desktop with a screen reader has; programs started afterwards expose their
# widgets there.
a11y_bus_start() {
    session_bus_start || return 1
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
    xserver_pids+=($!)
    until_ok 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress || { echo "the accessibility bus did not start" >&2; return 1; }
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
