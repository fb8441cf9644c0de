# Sourced by the end-to-end tests, the fresh-machine tests, the benchmarks and
# the screenshot script: a private X server, and a window manager when asked,
# both stopped again on the way out, also when a step fails.
#   xserver_start [--wm]    sets DISPLAY; needs $work, a scratch folder
#   xserver_stop            the EXIT trap calls it; safe to call twice
#   until_ok SECONDS CMD…   retries CMD until it succeeds, at most SECONDS

xserver_pids=()

until_ok() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

xserver_start() {
    # Xvfb picks a free display itself and writes its number to the fd. It
    # must not reset when its last client leaves: the window manager would
    # lose its connection between two short-lived xdotool calls.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$work/display" 2>"$work/xvfb.log" &
    xserver_pids+=($!)
    if ! until_ok 10 test -s "$work/display"; then
        echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
        return 1
    fi
    export DISPLAY=":$(head -1 "$work/display")"
    [[ "${1:-}" == --wm ]] || return 0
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
