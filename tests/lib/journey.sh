# Sourced by every journey that drives the real program: the end-to-end
# tests, the fresh-root tests and the screenshot script. Brings in
# xserver.sh and windows.sh, so a journey needs only this file.
#   journey_begin LABEL   a scratch folder in $work, a private session bus
#                         (a desktop always has one, and Qt looks for its
#                         services there), and the EXIT trap that stops all
#                         that was started and removes it; LABEL names the
#                         journey in failures. A journey that must tidy
#                         more sets journey_tidy to a function first.
#   fail MESSAGE          says why, with what was on the screen and the last
#                         lines of every log in $work; exit 1
#   skip REASON           exit 77, which CTest counts as skipped
#   start_vexlor          the program ($vexlor) on the X server; sets
#                         $vexlor_pid and $main, its window, once focused
#   expect_exit CODE [SECONDS]  the program ends with that code
#   expect_equal ACTUAL EXPECTED WHAT
#   expect_clipboard TEXT WHAT, expect_clipboard_file FILE WHAT
#   source_copy SOURCE_DIR DEST  the tracked files as a user's copy holds
#                         them, uncommitted edits included, no build output

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$lib_dir/xserver.sh"
source "$lib_dir/windows.sh"
atspi=$(cd "$lib_dir/../a11y" && pwd)/atspi.py

pids=()
journey_label=journey

# started PID…: processes the journey stops on its way out.
started() {
    pids+=("$@")
}
journey_tidy=

journey_begin() {
    journey_label=$1
    work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/vexlor-journey.XXXXXX")
    trap journey_end EXIT
    session_bus_start || fail "no session bus"
}

journey_end() {
    local code=$? pid
    [[ -n $journey_tidy ]] && "$journey_tidy"
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    xserver_stop
    [[ -d ${work:-} ]] && rm -rf --one-file-system "$work"
    exit "$code"
}

fail() {
    echo "FAIL ($journey_label): $*" >&2
    # What was on the screen, and what the programs said, for the CI log.
    {
        ps -o pid,stat,cmd --ppid $$
        [[ -n ${DISPLAY:-} ]] && xwininfo -root -tree | grep -v ' 1x1+'
        tail -n 20 "$work"/*.log
    } >&2 2>/dev/null || true
    exit 1
}

skip() {
    echo "SKIP ($journey_label): $*"
    exit 77
}

start_vexlor() {
    "$vexlor" "$@" >"$work/vexlor.log" 2>&1 &
    vexlor_pid=$!
    pids+=("$vexlor_pid")
    main=$(find_window "$main_title")
}

# (wait only works in the shell that started the program, not in $(...).)
expect_exit() {
    until_ok "${2:-10}" sh -c "! kill -0 $vexlor_pid" || fail "vexlor did not end"
    local code=0
    wait "$vexlor_pid" || code=$?
    expect_equal "$code" "$1" "exit code"
}

expect_equal() {
    [[ "$1" == "$2" ]] || fail "$3: expected $(printf '%q' "$2"), got $(printf '%q' "$1")"
}

clipboard() {
    xclip -selection clipboard -o
}

# The clipboard must come to hold exactly the file's bytes.
expect_clipboard_file() {
    until_ok 20 sh -c "xclip -selection clipboard -o | cmp -s - '$1'" \
        || fail "$2: the clipboard holds $(within 5 clipboard | head -c 200 | od -c | head -5)"
}

expect_clipboard() {
    printf '%s' "$1" >"$work/expected"
    expect_clipboard_file "$work/expected" "$2"
}

source_copy() {
    local tree
    mkdir -p "$2"
    tree=$(git -C "$1" stash create 2>/dev/null || true)
    git -C "$1" archive "${tree:-HEAD}" | tar -x -C "$2"
}
