#!/usr/bin/env bash
# Start-up of the viewer against the least SDL program that shows the same two windows.
#
# usage: bench/startup.sh BUILD_DIR [RUNS]
#
# Starts its own Xvfb (depth 24), writes the demonstration dump, and runs `vramview DUMP` and
# `minimal_two_windows` in turn, RUNS times each (default 9) after one warm-up run each. Each
# run is timed from just before the process starts until the X server shows the "Mode viewer"
# window mapped with its expected content at one pixel (the dump's colour there, or the
# minimal program's fill colour); the peak resident memory (VmHWM) is read just after, and
# the process is killed. The minimal program runs with SDL's defaults (on Linux, a window
# surface presented through OpenGL); the viewer as a user starts it. Prints the medians and
# the two ratios. Exit status: 0 when the viewer takes at most 0.5x the minimal program's time
# and 0.25x its peak memory, 1 when it does not, 2 when it could not be measured.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [RUNS]" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
runs=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
# start_xvfb
. "$here/../tools/xvfb.sh"
viewer=$build_dir/vramview
minimal=$build_dir/bench/minimal_two_windows
make_dump=$build_dir/make_demo_dump
for program in "$viewer" "$minimal" "$make_dump"; do
    if [ ! -x "$program" ]; then
        echo "startup: $program is missing; configure $build_dir with -DVRAMVIEW_BENCH=ON" >&2
        exit 2
    fi
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    stop_processes "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

"$make_dump" "$work/vram.bin"

start_xvfb "$work" 1920x1200x24 -noreset || exit 2
export DISPLAY=$xvfb_display
unset SDL_FRAMEBUFFER_ACCELERATION

# The pixel looked at lies in the dump's 320 x 240 picture at the top left, in the 15 BPP view
# the viewer starts in.
status=0
/usr/bin/python3 "$here/first_frame.py" --runs "$runs" --point 100,50 --cwd "$work" \
    vramview "dump:$work/vram.bin" "$viewer" "$work/vram.bin" :: \
    minimal_two_windows 0x20,0x80,0xC0 "$minimal" || status=$?
exit "$status"
