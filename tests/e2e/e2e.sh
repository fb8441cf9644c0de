#!/usr/bin/env bash
# Drives the real vexlor binary on its own X server, with a real window
# manager, real input events and the real clipboard.
#   e2e.sh VEXLOR_BINARY JOURNEY
# Every wait is for a condition and has a bound; everything started here is
# stopped on the way out, also when a step fails.
set -euo pipefail

vexlor=$1
journey=$2
work=$(mktemp -d)
pids=()

cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($journey): $*" >&2
    # What was on the screen, and what the programs said, for the CI log.
    { ps -o pid,stat,cmd --ppid $$; xwininfo -root -tree | grep -v ' 1x1+'; tail -n 20 "$work"/*.log; } >&2 2>/dev/null || true
    exit 1
}

# until SECONDS COMMAND...: retries COMMAND until it succeeds, at most SECONDS.
until_ok() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

start_x() {
    # Xvfb picks a free display itself and writes its number to the fd. It
    # must not reset when its last client leaves: the window manager would
    # lose its connection between two short-lived xdotool calls.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    until_ok 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -1 "$work/display")"
    openbox --sm-disable </dev/null >"$work/openbox.log" 2>&1 &
    pids+=($!)
    until_ok 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' \
        || fail "openbox did not start"
}

start_vexlor() {
    "$vexlor" "$@" >"$work/vexlor.log" 2>&1 &
    vexlor_pid=$!
    pids+=("$vexlor_pid")
    main=$(find_window 'Vexlor - ACSII Extended Charector Set Translator')
}

# find_window TITLE: the id of the visible window with exactly that title.
find_window() {
    local id
    until_ok 10 sh -c "xdotool search --onlyvisible --name '^$1\$' >'$work/found'" \
        || fail "no window \"$1\""
    id=$(head -1 "$work/found")
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    until_ok 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $id ]" || fail "\"$1\" never got the focus"
    echo "$id"
}

window_gone() {
    ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# The program's exit code, waiting at most 10 s for it to end.
exit_code() {
    until_ok 10 sh -c "! kill -0 $vexlor_pid" || fail "vexlor did not end"
    local code=0
    wait "$vexlor_pid" || code=$?
    echo "$code"
}

clipboard() {
    xclip -selection clipboard -o
}

set_clipboard() {
    printf '%s' "$1" | xclip -selection clipboard -i
    until_ok 5 sh -c "[ \"\$(xclip -selection clipboard -o | od -An -c)\" = \"\$(printf '%s' \"\$1\" | od -An -c)\" ]" \
        || true
}

expect_equal() {
    [[ "$1" == "$2" ]] || fail "$3: expected $(printf '%q' "$2"), got $(printf '%q' "$1")"
}

# Copies the whole output box to the clipboard and prints it.
copy_output() {
    xdotool key ctrl+a ctrl+c
    sleep 0.2
    clipboard
}

journey_translate_and_copy() {
    start_x
    start_vexlor
    xdotool type --delay 20 'Hello, World?'
    xdotool key Return
    expect_equal "$(copy_output)" 'Hë||ø¸ Wør|d¿' "copied translation"
    xdotool key Escape
    expect_equal "$(exit_code)" 0 "exit code after Esc"
}

"journey_$journey"
echo "PASS ($journey)"
