#!/usr/bin/env bash
# The harness leaves nothing running: a journey that starts what journeys
# start (an X server and its window manager, a session bus, a daemon that
# leaves its parent, a server stopped by a signal, a bounded step's
# watchdog) and then fails, is stopped from outside, or runs past its time,
# ends within seconds, and not one process with its mark is left.
#   harness.sh fail|stopped|overtime
set -euo pipefail
how=$1
here=$(cd "$(dirname "$0")" && pwd)

if [[ -n ${HARNESS_INSIDE:-} ]]; then
    source "$here/../lib/journey.sh"
    journey_begin "harness $how"
    # A tidy step that fails, as one whose inside run failed did: the rest
    # of the tidying must go on.
    tidy_that_fails() { false; }
    journey_tidy=tidy_that_fails
    echo "$VEXLOR_JOURNEY" >"$HARNESS_INSIDE"
    xserver_start --wm || fail "no X server"
    setsid sleep 600 </dev/null >/dev/null 2>&1 &     # a daemon: not a child for long
    background stopped sleep 600
    kill -STOP "$last_pid"
    (within 600 sleep 600) &                          # a step with its watchdog
    sleep 1
    case $how in
    fail) fail "on purpose" ;;
    stopped | overtime) sleep 600 & wait $! ;;
    esac
fi

mark_file=$(mktemp)
trap 'rm -f "$mark_file"' EXIT
limit=
[[ $how == overtime ]] && limit=5
started=$SECONDS
HARNESS_INSIDE=$mark_file VEXLOR_JOURNEY_SECONDS=$limit "$0" "$how" >/dev/null 2>&1 &
inside=$!
if [[ $how == stopped ]]; then
    until [[ -s $mark_file ]] && pgrep -f 'sleep 600' >/dev/null; do sleep 0.2; done
    sleep 2
    kill -TERM "$inside"
fi
code=0
wait "$inside" || code=$?
took=$((SECONDS - started))
mark=$(cat "$mark_file")
[[ -n $mark ]] || { echo "FAIL: the journey never began"; exit 1; }
left=()
for environ in /proc/[0-9]*/environ; do
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "VEXLOR_JOURNEY=$mark"; then
        pid=${environ#/proc/}
        left+=("${pid%/environ} $(tr '\0' ' ' <"/proc/${pid%/environ}/cmdline" 2>/dev/null)")
    fi
done
echo "$how: the journey ended with $code after $took s; left running: ${#left[@]}"
((code != 0)) || { echo "FAIL: a failed journey ended with 0"; exit 1; }
((took < 30)) || { echo "FAIL: it took $took s to end"; exit 1; }
((${#left[@]} == 0)) || { printf 'FAIL: left running: %s\n' "${left[@]}"; exit 1; }
echo "PASS (harness, $how)"
