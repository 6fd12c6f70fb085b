#!/usr/bin/env bash
# Builds the load-path fuzz target with clang, writes its seed corpus and fuzzes for a bounded time.
# usage: tests/fuzz/run.sh BUILD_DIR SECONDS
# New inputs are kept in BUILD_DIR/fuzz/corpus, a failing input in BUILD_DIR/fuzz/artifacts; the
# inputs it once failed on (tests/fuzz/regressions) are run first, every time.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
seconds=$2

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVRAMVIEW_FUZZ=ON -DVRAMVIEW_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_load fuzz_seeds

work=$build/fuzz
rm -rf "$work/seeds"
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
"$build/tests/fuzz/fuzz_seeds" "$work/seeds"

# Inputs up to a little past the no$psx image offset (2,658,416), so that both save-state kinds can
# reach their image; libFuzzer starts with short inputs and lets them grow.
log=$work/last-run.log
status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "$build/tests/fuzz/fuzz_load" -max_total_time="$seconds" -max_len=2700000 -rss_limit_mb=2048 \
    -timeout=60 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$work/seeds" "$root/tests/fuzz/regressions" >"$log" 2>&1 || status=$?

grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log" || true
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
if [ "$status" -ne 0 ] || [ -z "$executions" ]; then
    tail -n 60 "$log" >&2
    echo "fuzz: FAILED (exit $status); log in $log, inputs in $work/artifacts" >&2
    exit 1
fi
echo "fuzz: $executions executions in $seconds s ($rate per second), no failure"
