#!/usr/bin/env bash
# A day of use in an hour: random user actions on the real program, on its
# own X server with openbox, or natively under weston, each checked against
# a model of what the user should see (tests/lib/soak.sh). Run under the
# sanitizers by the test command's second pass.
#   soak.sh VEXLOR x11|wayland SECONDS [SEED]   SEED fresh unless given
#   soak.sh VEXLOR x11|wayland replay FILE      FILE's actions, one a line
# A failure prints its seed, the shortest list of actions that still fails
# and the command that replays it. With VEXLOR_SOAK_ONE_RUN=1 the user
# never closes the program: one process for the whole soak. Memory samples
# and each action's time are copied to the files VEXLOR_SOAK_MEMORY and
# VEXLOR_SOAK_LATENCY name.
set -euo pipefail
vexlor=$1 platform=$2
lib=$(cd "$(dirname "$0")/../lib" && pwd)
source "$lib/journey.sh"
source "$lib/weston.sh"
source "$lib/soak.sh"
journey_begin "soak-$platform"
# Run by hand, the sanitizer build reports as under the test command.
export ASAN_OPTIONS=${ASAN_OPTIONS-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS-suppressions=$lib/../lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS-print_stacktrace=1:halt_on_error=1}

xserver_start --wm || fail "no X server"
a11y_bus_start || fail "no accessibility bus"
case $platform in
x11) soak_x11=1 ;;
wayland)
    weston_start || fail "no Wayland compositor"
    use_weston
    soak_launch=wayland_launch_vexlor
    ;;
*) fail "no platform \"$platform\"" ;;
esac

if [[ $3 == replay ]]; then
    soak_replay "$4" || fail "the replay failed"
    echo "PASS (soak-$platform): $(wc -l <"$4") actions replayed"
    exit 0
fi

seconds=$3 seed=${4:-$((RANDOM * 32768 + RANDOM))}
echo "seed $seed, $seconds s on $platform"
if ! soak_run "$seconds" "$seed"; then
    echo "FAIL (soak-$platform): seed $seed, after $(wc -l <"$work/actions") actions; shrinking" >&2
    cp "$work/vexlor.log" "$work/failed-run.log"
    # Within what is left of the journey's own time, where it has one.
    [[ -z ${VEXLOR_JOURNEY_SECONDS:-} ]] ||
        soak_shrink_seconds=$((VEXLOR_JOURNEY_SECONDS - SECONDS - 30 > 0 ? VEXLOR_JOURNEY_SECONDS - SECONDS - 30 : 0))
    soak_shrink "$work/actions" >"$work/shortest"
    journey_keep "$work/actions" "$work/shortest" "$work/failed-run.log"
    echo "The shortest list that still fails, $(wc -l <"$work/shortest") actions:" >&2
    cat "$work/shortest" >&2
    echo "Replay: tests/soak/soak.sh $vexlor $platform replay $journey_kept/shortest" >&2
    exit 1
fi
echo "$soak_actions actions in $soak_runs runs; every 20, resident memory (kB) / characters in the boxes:"
awk '{printf "%s/%s ", $2, $3} END {print ""}' "$work/memory"
[[ -z ${VEXLOR_SOAK_MEMORY:-} ]] || cp "$work/memory" "$VEXLOR_SOAK_MEMORY"
sort -n "$work/latency" | awk '{t[NR] = $1} END {printf "each action to what it shows: median %d ms, 95th %d ms, longest %d ms\n", t[int(NR / 2) + 1], t[int(NR * 0.95) + 1], t[NR]}'
sort -rn "$work/latency" | awk 'NR == 1 {print "the longest: " $0}'
[[ -z ${VEXLOR_SOAK_LATENCY:-} ]] || cp "$work/latency" "$VEXLOR_SOAK_LATENCY"
echo "PASS (soak-$platform)"
