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
here=()
case ${1:-} in
--here) here=(-LE 'freshroot|package') ;;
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

passed=0 failed=0
# pass PRESET LOG [ARGS…]: the pass, its output kept in LOG; its tests'
# times, slowest first, and its counts added up.
pass() {
    local preset=$1 log=$2 code=0
    shift 2
    ctest --preset "$preset" "$@" 2>&1 | tee "$log" || code=$?
    echo "== Each test's time in the $preset pass, slowest first"
    sed -n 's/^ *[0-9]*\/[0-9]* *Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" |
        sort -rn | awk '{printf "%8.1f s  %s\n", $1, $2}'
    read -r total bad < <(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\2 \1/p' "$log")
    passed=$((passed + ${total:-0} - ${bad:-0})) failed=$((failed + ${bad:-0}))
    return "$code"
}

code=0
pass default build/first-pass.log "${here[@]}" || code=$?
if ! wait "$sanitize_build"; then
    tail -n 60 build-sanitize/build.log
    echo "the sanitizer build failed" >&2
    code=1
elif ((code == 0)); then
    pass sanitize build-sanitize/second-pass.log || code=$?
fi
echo "tests: $passed passed, $failed failed"
exit "$code"
