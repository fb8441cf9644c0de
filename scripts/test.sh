#!/usr/bin/env bash
# Installs what is missing, builds Vexlor and runs every test, in two
# passes: as built, then built with clang under AddressSanitizer (leaks
# too) and UndefinedBehaviorSanitizer, with a minute of coverage-guided
# fuzzing of the translation. Ends with each test's time, slowest first.
#   test.sh          everything
#   test.sh --here   all but the fresh roots and packages, which make roots
#                    of their own: what a fresh Debian 13 root runs inside
set -euo pipefail
cd "$(dirname "$0")/.."
here=
case ${1:-} in
--here) here=1 ;;
'') ;;
*) echo "usage: $0 [--here]" >&2 && exit 2 ;;
esac

scripts/setup.sh --tests --desktops
cmake --preset default
cmake --build --preset default
# The sanitizer build is made while the first pass runs, below its
# priority: the fresh roots spend most of their time waiting on downloads.
cmake --preset sanitize >/dev/null
nice -n 10 cmake --build --preset sanitize >build-sanitize/build.log 2>&1 &
sanitize_build=$!
# The fresh roots and packages, the longest checks, each in roots of its
# own, run beside both passes of everything else, below their priority:
# the journeys' waits are set for a user's pace.
if [[ -z $here ]]; then
    nice -n 10 ctest --preset default -L 'freshroot|package' -j2 >build/roots.log 2>&1 &
    roots=$!
fi

# One test at a time on this machine's own servers: a journey's waits are
# set for a user's pace, and a unit suite beside it makes them a machine's.
# The soak runs in the second pass alone, under the sanitizers.
code=0
logs=(build/first-pass.log)
ctest --preset default -LE 'freshroot|package|soak' -j1 2>&1 | tee build/first-pass.log || code=$?
if ! wait "$sanitize_build"; then
    tail -n 60 build-sanitize/build.log
    echo "the sanitizer build failed" >&2
    code=1
elif ((code == 0)); then
    logs+=(build-sanitize/second-pass.log)
    ctest --preset sanitize -j1 2>&1 | tee build-sanitize/second-pass.log || code=$?
fi
if [[ -z $here ]]; then
    wait "$roots" || code=1
    logs+=(build/roots.log)
    cat build/roots.log
fi

# A log's own tests: the fresh root's log also quotes the lines of the
# test command it ran inside.
echo "== Each test's time, slowest first"
for log in "${logs[@]}"; do
    sed -n "s|^ *[0-9]*/[0-9]* *Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec\$|\2 \1 ($(basename "$log" .log))|p" "$log" |
        if [[ $log == */roots.log ]]; then grep -E ' (freshroot|package)_' || true; else cat; fi
done | sort -rn | awk '{printf "%8.1f s  %s %s\n", $1, $2, $3}'
for log in "${logs[@]}"; do
    grep -E ' tests passed, [0-9]+ tests failed out of ' "$log" | tail -n 1 || true
done | awk '{failed += $4; all += $NF} END {printf "tests: %d passed, %d failed\n", all - failed, failed}'
exit "$code"
