#!/usr/bin/env bash
# Latency on a real X server: the viewer against the minimal SDL program doing the same window
# operations, with SDL's defaults and with SDL's shared-memory framebuffer; with no window
# manager and under openbox, at depths 24 and 16. Then start-up and peak memory.
#
# usage: bench/latency.sh BUILD_DIR [REPEATS]
#
# BUILD_DIR is configured with -DVRAMVIEW_BENCH=ON (a Release build). Everything runs pinned to
# the CPUs in BENCH_CPUS (default 1-3) with taskset; BENCH_DEPTHS (default "24 16") chooses the
# depths, so two runs on separate CPUs can share the work. The burst sends 100 key events a
# second; BENCH_CHORD_RATE=N sends N whole chords a second instead (100: about 340 events). The
# drag moves the pointer 120 times a second, BENCH_DRAG_RATE=N times a second. Needs Debian's
# xvfb, openbox, python3 and python3-xlib. Prints each run, then a table of medians and the
# goals for each setting. Exit status: 0 when every goal is met, 1 when one is missed, 2 when it
# could not be measured.
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [REPEATS]" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
repeats=${2:-3}
cpus=${BENCH_CPUS:-1-3}
here=$(cd "$(dirname "$0")" && pwd)
# start_xvfb, stop_processes
. "$here/../tools/xvfb.sh"
viewer=$build_dir/vramview
minimal=$build_dir/bench/minimal_two_windows
for program in "$viewer" "$minimal" "$build_dir/make_demo_dump"; do
    if [ ! -x "$program" ]; then
        echo "latency: $program is missing; configure $build_dir with -DVRAMVIEW_BENCH=ON" >&2
        exit 2
    fi
done
for tool in Xvfb openbox taskset /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "latency: $tool is missing" >&2; exit 2; }
done
# Everything below, X server and window manager included, shares the pinned CPUs.
if [ -z "${LATENCY_PINNED:-}" ]; then
    LATENCY_PINNED=1 exec taskset -c "$cpus" "$0" "$@"
fi

work=$(mktemp -d)
pids=()
stop_all() {
    stop_processes "${pids[@]}"
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

"$build_dir/make_demo_dump" "$work/vram.bin"
status=0
for depth in ${BENCH_DEPTHS:-24 16}; do
    for wm in none openbox; do
        start_xvfb "$work" "2048x1536x$depth" || exit 2
        pids+=("$xvfb_pid")
        number=${xvfb_display#:}
        if [ "$wm" = openbox ]; then
            DISPLAY=:$number openbox --sm-disable >"$work/openbox.log" 2>&1 &
            pids+=($!)
            # openbox names itself on the root window once it manages the screen.
            for _ in $(seq 200); do
                DISPLAY=:$number xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
                    grep -q "window id" && break
                sleep 0.05
            done
        fi
        label="depth $depth, window manager: $wm"
        echo "=== $label"
        /usr/bin/python3 "$here/latency.py" --display ":$number" --repeats "$repeats" \
            --label "$label" ${BENCH_CHORD_RATE:+--chord-rate "$BENCH_CHORD_RATE"} \
            ${BENCH_DRAG_RATE:+--drag-rate "$BENCH_DRAG_RATE"} \
            vramview - "$viewer" "$work/vram.bin" :: \
            "minimal, SDL defaults" - "$minimal" :: \
            "minimal, shared memory" SDL_FRAMEBUFFER_ACCELERATION=0 "$minimal"
        result=$?
        [ "$result" -gt "$status" ] && status=$result
        stop_all
    done
done

echo "=== start-up and peak memory (depth 24, no window manager)"
"$here/startup.sh" "$build_dir" 9 || { result=$?; [ "$result" -gt "$status" ] && status=$result; }
echo "=== pinned to CPUs $cpus of $(nproc); load average at the end:" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
