#!/usr/bin/env bash
# Builds and runs every benchmark on this machine and prints each figure
# beside its baseline, measured in the same run, with their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
cmake --preset default >/dev/null
cmake --build --preset default >/dev/null
bin=build/bench

# The window benchmarks run on a real X server, as the program does.
source tests/lib/journey.sh
journey_begin benchmarks
xserver_start

# csv FILE NAME COLUMN: a column (3 real_time, 7 items_per_second) of a row.
csv() {
    awk -F, -v name="\"$2\"" -v col="$3" '$1 == name {print $col}' "$1"
}
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'
}

echo "== Translation core: characters per second, against memcpy of the same buffer"
"$bin/bench_translate" --benchmark_format=csv --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    2>/dev/null >"$work/translate.csv"
for size in 1024 65536 67108864; do
    memcpy=$(csv "$work/translate.csv" "memcpy/${size}_median" 7)
    fast=$(csv "$work/translate.csv" "TranslateText/${size}_median" 7)
    plain=$(csv "$work/translate.csv" "TranslateTextPlain/${size}_median" 7)
    printf '%9s chars: TranslateText %6.0f M/s, plain loop %6.0f M/s, memcpy %6.0f M/s; ' \
        "$size" "$(ratio "$fast" 1e6)" "$(ratio "$plain" 1e6)" "$(ratio "$memcpy" 1e6)"
    echo "TranslateText/memcpy $(ratio "$fast" "$memcpy"), plain/memcpy $(ratio "$plain" "$memcpy")"
done
echo "   goal: TranslateText/memcpy at least 0.50 at 67108864"

echo "== Main window, 1,000,000 characters, each step with its repaint (milliseconds)"
"$bin/bench_window" --benchmark_filter='^(Translate|InsertUntranslated|TypeIntoInput)' \
    --benchmark_format=csv --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    2>/dev/null >"$work/window.csv"
translate=$(csv "$work/window.csv" "Translate/real_time_median" 3)
insert=$(csv "$work/window.csv" "InsertUntranslated/real_time_median" 3)
echo "   Translate $translate ms, the output box taking the same text untranslated $insert ms:" \
    "ratio $(ratio "$translate" "$insert") (goal at most 1.10)"
empty=$(csv "$work/window.csv" "TypeIntoInput/0/1/real_time_median" 3)
lines=$(csv "$work/window.csv" "TypeIntoInput/1000000/1/real_time_median" 3)
oneline=$(csv "$work/window.csv" "TypeIntoInput/1000000/0/real_time_median" 3)
echo "   a key and Backspace in the input: empty $empty ms; 1 M characters in lines $lines ms" \
    "(ratio $(ratio "$lines" "$empty")); 1 M characters on one line $oneline ms" \
    "(ratio $(ratio "$oneline" "$empty"))"

echo "== Translate pressed 10,000 times into a growing output box (a few minutes)"
"$bin/bench_window" --benchmark_filter='^RepeatedTranslate' --benchmark_format=csv \
    2>/dev/null >"$work/repeated.csv"
awk -F, 'NR == 1 {for (i = 1; i <= NF; ++i) {name = $i; gsub(/"/, "", name); col[name] = i}}
         $1 ~ /RepeatedTranslate/ {
             lost = $col["error_occurred"] == "true"
             printf "   one press with its repaint: %.1f ms for the first 1,000, %.1f ms for the last 1,000" \
                    " (ratio %.1f); earlier results %s\n", $col["first_ms"], $col["last_ms"],
                    $col["last_ms"] / $col["first_ms"], lost ? "LOST" : "all kept"
         }' "$work/repeated.csv"

echo "== At rest, the focus in a box holding a long text, one line (10 s each)"
"$bin/bench_idle" 10 0 100000 1000000 2>/dev/null | sed 's/^/   /'
echo "   goal: at most 1 % of a core in either box, at any size"

echo "== Long use: the About window opened and closed 300 times"
"$bin/bench_memory" 300 2>/dev/null | sed 's/^/   /'
echo "   goal: at most +2.0 MiB"

echo "== Start-up, alternating with a bare Qt window (one line edit, one button)"
"$bin/bench_startup" "$bin/startup_child" 21 2>/dev/null | sed 's/^/   /'
