#!/usr/bin/env bash
# Start-and-end stress run: the built viewer started and ended RUNS times (default 100), VIEWERS
# of them alive at once (default 8), in each of four set-ups: SDL's X11 framebuffer (the
# viewer's default) and OpenGL, each without a window manager and under openbox, on a private
# Xvfb, counting deaths by X error (see x_errors.py).
#
#   tests/stress/run.sh BUILD_DIR [RUNS [VIEWERS]]
#
# About a minute on 2 cores in CI; by hand, tests/stress/run.sh build 2000 for the long run. Needs Debian's
# xvfb, openbox, python3 and python3-xlib. Exits non-zero when any set-up has a failure.
set -uo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [RUNS [VIEWERS]]" >&2
    exit 2
fi
build=$1
runs=${2:-100}
viewers=${3:-8}
here=$(cd "$(dirname "$0")" && pwd)

failed=0
for framebuffer in x11 opengl; do
    for wm in none openbox; do
        timeout -k 5 600 /usr/bin/python3 "$here/x_errors.py" --build "$build" --runs "$runs" \
            --viewers "$viewers" --framebuffer "$framebuffer" --wm "$wm" || failed=$((failed + 1))
    done
done
[ "$failed" -eq 0 ]
