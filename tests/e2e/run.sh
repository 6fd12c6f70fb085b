#!/usr/bin/env bash
# End-to-end suite: the built viewer as its own process under a private Xvfb, once at depth 24
# and once at depth 16, driven through XTEST, XDND and window-manager messages and read back
# from the X server; at depth 24 the cases that frames concern again under openbox, i3 and
# mutter.
#
#   tests/e2e/run.sh BUILD_DIR        (BUILD_DIR holds vramview and make_demo_dump)
#
# Needs Debian's xvfb, python3, python3-xlib, wmctrl, dbus-x11, openbox, i3 and mutter. Extra
# arguments go to suite.py (e.g. --only views_and_palettes). Ends with "N passed, N failed, N skipped" over all the runs.
set -uo pipefail

usage_rest="[suite options]"
# build, here, start_xvfb, python
. "$(dirname "$0")/script_start.sh"

passed=0
failed=0
skipped=0
work=$(mktemp -d)
xvfb=
cleanup() {
    stop_processes "$xvfb"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# VRAMVIEW_E2E_MANAGERS picks the window managers (default all three; "" for none).
managers=${VRAMVIEW_E2E_MANAGERS-openbox i3 mutter}
for tool in Xvfb "$python" wmctrl dbus-run-session $managers; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool (Debian packages: xvfb python3 python3-xlib wmctrl dbus-x11" \
            "openbox i3 mutter)"
        echo "0 passed, 1 failed, 0 skipped"
        exit 1
    fi
done
if ! "$python" -c 'import Xlib.ext.xtest' 2>/dev/null; then
    echo "missing python3-xlib for $python"
    echo "0 passed, 1 failed, 0 skipped"
    exit 1
fi

# One run of suite.py on the current display; its counts are added to the totals.
run_suite() {
    local what=$1
    shift
    rm -f "$work/counts"
    timeout -k 5 150 "$python" "$here/suite.py" --build "$build" --display ":$number" \
        --counts "$work/counts" "$@"
    local status=$?
    local p=0 f=0 s=0
    if [ -s "$work/counts" ]; then
        read -r p f s <"$work/counts"
        passed=$((passed + p))
        failed=$((failed + f))
        skipped=$((skipped + s))
    else
        echo "the suite ($what) ended without results (status $status)"
        failed=$((failed + 1))
    fi
    if [ "$status" -ne 0 ] && [ -s "$work/counts" ] && [ "$f" -eq 0 ]; then
        failed=$((failed + 1))  # it ended badly after counting: never report a clean run
    fi
}

for depth in 24 16; do
    echo "=== depth $depth"
    if ! start_xvfb "$work" "2048x1536x$depth" 2>&1; then
        failed=$((failed + 1))
        continue
    fi
    xvfb=$xvfb_pid
    number=${xvfb_display#:}

    # The viewer's window surfaces take the display's format (RGB565 at depth 16), so its own
    # drawing in that format is what the depth-16 run sees.
    run_suite "depth $depth" "$@"
    # The cases that frames concern, under each window manager with its Debian defaults, through
    # SDL's X11 framebuffer, the viewer's default (under mutter on this software GL, the screen
    # sometimes keeps an OpenGL window's last frame but one, whatever the window itself holds).
    if [ "$depth" -eq 24 ]; then
        for wm in $managers; do
            run_suite "depth $depth, $wm" --wm "$wm" "$@"
        done
    fi

    stop_processes "$xvfb"
    xvfb=
done

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
