#!/usr/bin/env bash
# Builds everything and runs every test suite: unit and in-process tests (g++, then clang with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, the event storm and the bad
# inputs among them), the end-to-end suite in Xvfb at depths 24 and 16, the viewer in headless
# sway (natively and through XWayland), a bounded run that starts and ends the viewer many times
# counting deaths by X error, a bounded fuzz run, the Debian package (lintian, installed, run and
# removed), and the Windows zip with its .exe under Wine.
# Exits non-zero when any suite fails.
#
# Two lanes run side by side: the builds, the unit tests and the fuzz run, which keep the CPUs
# busy, at a lower priority; and the suites that mostly wait on X servers, compositors and Wine,
# which start as soon as the binaries they drive are built. Each suite's lines are printed
# together when it ends.
set -uo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)
tools/install-deps.sh test || exit 1

# What a suite writes to standard error (the libraries', servers' and tools' own chatter, which
# reads as errors even when every case passes) goes to its log, shown only when the suite fails;
# its findings, on standard output, are kept beside it and printed when it ends.
logs=out/logs
mkdir -p "$logs"
# Each suite's outcome, for the summary and for the suites that wait on another suite's output.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT

slug_of() {
    echo "$1" | tr -cs 'a-zA-Z0-9+' '-' | sed 's/-$//'
}

suite() {
    local name=$1
    shift
    local start=$SECONDS slug status
    slug=$(slug_of "$name")
    local out=$logs/$slug.out log=$logs/$slug.log
    "$@" >"$out" 2>"$log"
    status=$?
    {
        flock 9
        echo "=== $name"
        cat "$out"
        if [ "$status" -eq 0 ]; then
            echo "=== $name: passed in $((SECONDS - start)) s"
            echo "passed $name" >>"$state/results"
        else
            if [ -s "$log" ]; then
                echo "--- standard error ($log):"
                cat "$log"
            fi
            echo "=== $name: FAILED after $((SECONDS - start)) s"
            echo "failed $name" >>"$state/results"
        fi
    } 9>>"$state/print.lock"
    touch "$state/$slug.done"
}

# Waits until the suite NAME has ended (whether it passed or not: a suite whose input is missing
# fails on its own), or until the mark NAME has been set.
after() {
    local slug
    slug=$(slug_of "$1")
    while [ ! -e "$state/$slug.done" ]; do
        sleep 1
    done
}

mark() {
    touch "$state/$(slug_of "$1").done"
}

configure() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror "$@" \
        >/dev/null
}

# The g++ build, optimised as the viewer ships but without debug information, which nothing
# here reads and which costs a quarter of the compile time. The binaries the waiting suites
# drive come first, so that those suites start while the tests build.
build_gcc() {
    local dir=out/gcc
    configure "$dir" -DCMAKE_CXX_COMPILER=g++ -DVRAMVIEW_BENCH=ON \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" || return 1
    local targets=(vramview make_demo_dump pixel_levels screen_layout_probe)
    cmake --build "$dir" --target help | grep -q '^pointer_tool:' && targets+=(pointer_tool)
    cmake --build "$dir" -j "$jobs" --target "${targets[@]}" || return 1
    mark "viewer built"
    cmake --build "$dir" -j "$jobs"
}

# The sanitizers check the code as it runs, at any optimisation: -O1 builds in two thirds of
# -O2's time and runs the tests as fast; line tables are all a report needs for its lines.
build_sanitized() {
    configure out/asan -DCMAKE_CXX_COMPILER=clang++ -DVRAMVIEW_SANITIZE=ON \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" &&
        cmake --build out/asan -j "$jobs"
}

run_ctest() {
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 600
}

# Any report, leaks included, fails the test that produced it.
run_sanitized_ctest() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest "$1"
}

# The lane that keeps the CPUs busy, niced so that the waiting suites beside it get the CPU
# when they need it.
cpu_lane() {
    renice -n 10 -p "$BASHPID" >/dev/null
    suite "build (g++)" build_gcc
    mark "viewer built"
    suite "tests (g++)" run_ctest out/gcc
    # One quick pass, so the benchmark keeps building and running; its figures come from a
    # Release build.
    suite "benchmark (one quick pass)" out/gcc/bench/vramview_bench --benchmark_repetitions=1 \
        --benchmark_min_time=0.01
    suite "windows build" tools/build-windows.sh out/win -DCMAKE_CXX_FLAGS=-Werror
    suite "build (clang, sanitizers)" build_sanitized
    suite "tests (clang, sanitizers)" run_sanitized_ctest out/asan
    # The fuzzer runs in one process: the package builds beside it, at the lowest priority, so
    # that the fuzzer keeps a CPU to itself.
    suite "debian package build" nice -n 19 env CXXFLAGS=-Werror tools/build-deb.sh out/deb &
    suite "fuzz (${fuzz_seconds} s)" tests/fuzz/run.sh out/fuzz "$fuzz_seconds"
    wait
}

# The suites that mostly wait on servers, each after what it drives is built.
waiting_lane() {
    after "viewer built"
    suite "end-to-end (Xvfb, depths 24 and 16)" tests/e2e/run.sh out/gcc
    suite "keyboard layouts (Xvfb, setxkbmap)" tests/e2e/layouts.sh out/gcc
    # Screen sizes, panels and managers, each on its own Xvfb; VRAMVIEW_SCREENS_FULL=1 runs them
    # all.
    suite "screens (sizes, panels, managers)" /usr/bin/python3 tests/e2e/screens.py \
        --build out/gcc --check --jobs 4
    # The viewer in headless sway: natively on SDL's Wayland driver and through XWayland.
    suite "wayland (sway headless, native and XWayland)" tests/wayland/run.sh out/gcc
    suite "start-and-end stress (Xvfb, with and without openbox)" tests/stress/run.sh out/gcc
    after "windows build"
    suite "windows zip" tests/package/windows_zip.sh out/win out/win/zip
    # The smoke test runs the .exe unpacked from the zip, the one users get.
    suite "windows smoke (Wine)" tests/wine/smoke.sh out/win/zip out/gcc out/win
    after "debian package build"
    # Installs the package (apt-get, as root) and removes it again.
    suite "debian package (lintian, installed, run, removed)" tests/package/deb.sh out/deb out/gcc
}

cpu_lane &
cpu_pid=$!
waiting_lane &
waiting_pid=$!
# What runs in the background ignores the terminal's interrupt: an interrupt or a termination of
# this script ends everything it started.
trap 'trap "" INT TERM; kill -TERM 0 2>/dev/null; wait; exit 130' INT TERM
wait "$cpu_pid" "$waiting_pid"

passed=$(grep -c '^passed ' "$state/results")
failed=$(grep -c '^failed ' "$state/results")
sed -n 's/^failed /failed: /p' "$state/results"
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
