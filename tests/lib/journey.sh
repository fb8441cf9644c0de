# Sourced by every journey that drives the real program: the end-to-end
# tests, the desktops, the fresh-root and package tests, the screenshot
# script and the benchmarks. Brings in the rest of tests/lib, so a journey
# needs only this file.
#
#   journey_begin LABEL [BASE]  a scratch folder $work (under BASE), a
#                         private session bus, and the EXIT trap that stops
#                         everything the journey started. Every process
#                         started from here on carries the journey's mark in
#                         its environment; on the way out, whatever still
#                         carries it is stopped too, and what will not stop
#                         fails the journey. With VEXLOR_JOURNEY_SECONDS set
#                         (CTest sets it below its own limit), a journey
#                         that runs longer fails by itself, tidily. A journey
#                         that must tidy more sets journey_tidy to a function.
#   background NAME CMD…  starts CMD, output to $work/NAME.log; its pid in
#                         $last_pid, stopped on the way out, last first
#   started PID…          stops those too on the way out
#   fail MESSAGE          says why, with the screen and the logs; exit 1
#   skip REASON           exit 77, for a machine that cannot run it at all
#   need COMMAND…         fails when a program the test command installs is
#                         missing: a broken install must not pass as a skip
#   until_ok SECONDS CMD… retries CMD (a command or a function) until it
#                         succeeds, at most SECONDS in all, a hung try too
#   within SECONDS CMD…   runs CMD, stopping it and all it started in time
#   launch_vexlor [VAR=VALUE…]  the program ($vexlor) in the background:
#                         $vexlor_pid, output in $work/vexlor.log
#   asan_full_stacks      ASAN_OPTIONS=… for launch_vexlor: under the leak
#                         checker, full stacks, for a program that loads
#                         system libraries built without frame pointers, so
#                         that a suppression naming one of them sees it
#   expect_exit CODE [SECONDS]  the program ends with that code
#   expect_equal ACTUAL EXPECTED WHAT
#   translate_file FILE   its text translated, by an oracle of our own
#   expect_clipboard TEXT WHAT, expect_clipboard_file FILE WHAT
#   expect_read TEXT      the output box holds TEXT, as AT-SPI reads it
#   source_copy SOURCE_DIR DEST  the tracked files as a user's copy holds
#                         them, uncommitted edits included, no build output
#   journey_keep PATH…    keeps those files or folders for the reader of a
#                         failure; a failed journey keeps its own logs (a
#                         sanitizer's whole report among them) by itself, in
#                         $TMPDIR/vexlor-failed-LABEL.*, and says where

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
atspi=$(cd "$lib_dir/../a11y" && pwd)/atspi.py

pids=()
journey_label=journey
journey_tidy=
journey_watchdog=

journey_begin() {
    journey_label=$1
    work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/vexlor-journey.XXXXXX")
    export VEXLOR_JOURNEY="$journey_label:$$:$RANDOM$RANDOM"
    trap journey_end EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    trap 'exit 129' HUP
    if [[ -n ${VEXLOR_JOURNEY_SECONDS:-} ]]; then
        # Below CTest's own limit: a hung step ends here, with everything tidied.
        (
            sleep "$VEXLOR_JOURNEY_SECONDS"
            echo "FAIL ($journey_label): not done within $VEXLOR_JOURNEY_SECONDS s" >&2
            kill -TERM $$
        ) &
        journey_watchdog=$!
    fi
    session_bus_start || fail "no session bus"
}

journey_end() {
    local code=$? left
    # Now and then a step's subshell (until_ok's) ends through the journey's
    # own exit trap, which bash has not yet dropped there: it would stop
    # every server and delete the work folder under the running journey.
    # Only the journey's shell tidies up.
    [[ $BASHPID == "$$" ]] || exit "$code"
    # Tidying goes on past any step that fails: one that stopped it early
    # would leave the servers running and CTest waiting on their output.
    set +e
    trap - TERM INT HUP
    [[ -n $journey_watchdog ]] && kill "$journey_watchdog" 2>/dev/null
    [[ -n $journey_tidy ]] && "$journey_tidy"
    stop_pids "${pids[@]}"
    if ((code != 0)) && [[ -d ${work:-} ]]; then
        journey_keep $(find "$work" -maxdepth 1 -type f)
        [[ -n $journey_kept ]] && echo "The journey's logs are kept in $journey_kept" >&2
    fi
    left=$(stop_marked)
    if [[ -n $left ]]; then
        echo "FAIL ($journey_label): still running after the journey: $left" >&2
        ((code == 0)) && code=1
    fi
    [[ -d ${work:-} ]] && rm -rf --one-file-system "$work"
    exit "$code"
}

# Gone, or only a zombie waiting for its parent.
alive() {
    local state
    state=$(awk '/^State:/ {print $2}' "/proc/$1/status" 2>/dev/null) && [[ -n $state && $state != Z ]]
}

# stop_pids PID…: asks each to end, last started first; a stopped one is
# woken to hear it; what has not ended after a few seconds is killed.
stop_pids() {
    local i pid deadline=$((SECONDS + 5))
    for ((i = $# ; i > 0; i--)); do
        pid=${!i}
        kill -TERM "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null
    done
    for pid; do
        while alive "$pid" && ((SECONDS < deadline)); do sleep 0.05; done
        alive "$pid" && kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    return 0
}

# The journey's processes that are still there: every one that carries its
# mark, wherever it went (a daemon that left its parent, a session child a
# compositor never ended, a watchdog of an aborted step). Builtins only,
# so that nothing started here carries the mark while it looks.
marked_pids=()
find_marked() {
    local proc var
    marked_pids=()
    for proc in /proc/[0-9]*; do
        proc=${proc#/proc/}
        [[ $proc == "$$" || $proc == "$BASHPID" ]] && continue
        {
            while IFS= read -r -d '' var; do
                if [[ $var == "VEXLOR_JOURNEY=$VEXLOR_JOURNEY" ]]; then
                    marked_pids+=("$proc")
                    break
                fi
            done <"/proc/$proc/environ"
        } 2>/dev/null
    done
}

# Stops what is left and prints what would not stop, as "PID COMMAND; …".
stop_marked() {
    [[ -n ${VEXLOR_JOURNEY:-} ]] || return 0
    local pid deadline
    find_marked
    ((${#marked_pids[@]})) || return 0
    for pid in "${marked_pids[@]}"; do kill -TERM "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null; done
    deadline=$((SECONDS + 3))
    while find_marked && ((${#marked_pids[@]})) && ((SECONDS < deadline)); do sleep 0.1; done
    for pid in "${marked_pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    sleep 0.5
    find_marked
    for pid in "${marked_pids[@]}"; do
        alive "$pid" && printf '%s %s; ' "$pid" "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
}

background() {
    local name=$1
    shift
    "$@" </dev/null >"$work/$name.log" 2>&1 &
    last_pid=$!
    pids+=("$last_pid")
}

started() {
    pids+=("$@")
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

need() {
    local program
    for program; do
        command -v "$program" >/dev/null ||
            fail "$program is missing: scripts/setup.sh --tests --desktops installs it"
    done
}

# until_ok SECONDS CMD...: asks again until CMD holds. VEXLOR_PATIENCE
# stretches every such wait where the machine is known to be loaded (a
# fresh root's test command beside the package builds), not the checks.
until_ok() {
    local deadline=$((SECONDS + $1 * ${VEXLOR_PATIENCE:-1}))
    shift
    until within $((deadline - SECONDS)) "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# A subshell, so CMD may be a function; what it changes in files stays.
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

asan_full_stacks() {
    echo "ASAN_OPTIONS=${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:fast_unwind_on_malloc=0}"
}

launch_vexlor() {
    env "$@" "$vexlor" </dev/null >"$work/vexlor.log" 2>&1 &
    vexlor_pid=$!
    pids+=("$vexlor_pid")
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

# The look-alike table as an oracle independent of the program's own code.
translate_file() {
    perl -CSD -Mutf8 -0777 -pe 'tr/aceilnopquxyABCDEILNOUY?,/â¢ëì|ñøþ¶µ×ýÅßÇÐÊÏ£ÑÕÜ¥¿¸/' <"$1"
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

journey_kept=
journey_keep() {
    (($#)) || return 0
    [[ -n $journey_kept ]] ||
        journey_kept=$(mktemp -d "${TMPDIR:-/tmp}/vexlor-failed-${journey_label//[^A-Za-z0-9_.-]/_}.XXXXXX")
    cp -r "$@" "$journey_kept/"
}

expect_read() {
    until_ok 5 sh -c '[ "$("$0" text Translation)" = "$1" ]' "$atspi" "$1" ||
        fail "Translate gave $("$atspi" text Translation)"
}

source_copy() {
    local tree
    mkdir -p "$2"
    tree=$(git -C "$1" stash create 2>/dev/null || true)
    git -C "$1" archive "${tree:-HEAD}" | tar -x -C "$2"
}

source "$lib_dir/xserver.sh"
source "$lib_dir/windows.sh"
source "$lib_dir/provides.sh"
source "$lib_dir/route.sh"
source "$lib_dir/magnifier.sh"
source "$lib_dir/freshroot.sh"
