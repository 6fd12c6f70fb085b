#!/usr/bin/env bash
# Builds everything and runs every test suite: unit and in-process tests (g++, then clang with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, the event storm and the bad
# inputs among them), the end-to-end suite in Xvfb at depths 24 and 16, the viewer in headless
# sway (natively and through XWayland), a bounded run that starts and ends the viewer many times
# counting deaths by X error, a bounded fuzz run, the Debian package (lintian, installed, run and
# removed), and the Windows zip with its .exe under Wine.
# Exits non-zero when any suite fails.
set -uo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)
tools/install-deps.sh test || exit 1

passed=0
failed=0
failures=()
# What a suite writes to standard error (the libraries', servers' and tools' own chatter, which
# reads as errors even when every case passes) goes to its log, shown only when the suite fails;
# its findings, on standard output, stay on the console.
logs=out/logs
mkdir -p "$logs"
suite() {
    local name=$1
    shift
    echo "=== $name"
    local start=$SECONDS
    local log
    log=$logs/$(echo "$name" | tr -cs 'a-zA-Z0-9+' '-' | sed 's/-$//').log
    if "$@" 2>"$log"; then
        passed=$((passed + 1))
        echo "=== $name: passed in $((SECONDS - start)) s"
    else
        failed=$((failed + 1))
        failures+=("$name")
        if [ -s "$log" ]; then
            echo "--- standard error ($log):"
            cat "$log"
        fi
        echo "=== $name: FAILED after $((SECONDS - start)) s"
    fi
}

configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror "$@" \
        >/dev/null && cmake --build "$dir" -j "$jobs"
}

run_ctest() {
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 600
}

# Any report, leaks included, fails the test that produced it.
run_sanitized_ctest() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest "$1"
}

suite "build (g++)" configure_and_build out/gcc -DCMAKE_CXX_COMPILER=g++ -DVRAMVIEW_BENCH=ON
suite "tests (g++)" run_ctest out/gcc
# One quick pass, so the benchmark keeps building and running; its figures come from a Release build.
suite "benchmark (one quick pass)" out/gcc/bench/vramview_bench --benchmark_repetitions=1 \
    --benchmark_min_time=0.01
suite "build (clang, sanitizers)" configure_and_build out/asan -DCMAKE_CXX_COMPILER=clang++ \
    -DVRAMVIEW_SANITIZE=ON
suite "tests (clang, sanitizers)" run_sanitized_ctest out/asan
suite "end-to-end (Xvfb, depths 24 and 16)" tests/e2e/run.sh out/gcc
suite "keyboard layouts (Xvfb, setxkbmap)" tests/e2e/layouts.sh out/gcc
# Screen sizes, panels and managers, each on its own Xvfb; VRAMVIEW_SCREENS_FULL=1 runs them all.
suite "screens (sizes, panels, managers)" /usr/bin/python3 tests/e2e/screens.py --build out/gcc \
    --check --jobs 4
# The viewer in headless sway: natively on SDL's Wayland driver and through XWayland.
suite "wayland (sway headless, native and XWayland)" tests/wayland/run.sh out/gcc
suite "start-and-end stress (Xvfb, with and without openbox)" tests/stress/run.sh out/gcc
suite "fuzz (${fuzz_seconds} s)" tests/fuzz/run.sh out/fuzz "$fuzz_seconds"
suite "debian package build" env CXXFLAGS=-Werror tools/build-deb.sh out/deb
# Installs the package (apt-get, as root) and removes it again.
suite "debian package (lintian, installed, run, removed)" tests/package/deb.sh out/deb out/gcc
suite "windows build" tools/build-windows.sh out/win -DCMAKE_CXX_FLAGS=-Werror
suite "windows zip" tests/package/windows_zip.sh out/win out/win/zip
# The smoke test runs the .exe unpacked from the zip, the one users get.
suite "windows smoke (Wine)" tests/wine/smoke.sh out/win/zip out/gcc out/win

for name in "${failures[@]}"; do echo "failed: $name"; done
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
