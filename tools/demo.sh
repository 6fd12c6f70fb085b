#!/usr/bin/env bash
# Builds the viewer, makes the demonstration dump and opens it.
set -euo pipefail
cd "$(dirname "$0")/.."

# The viewer opens two windows: without a display there is nothing to build for.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
    echo "tools/demo.sh: no display for the viewer's windows; run it in a terminal of a" \
        "graphical session (or set DISPLAY or WAYLAND_DISPLAY)" >&2
    exit 1
fi

tools/install-deps.sh build
# A folder configured already (by the README's from-source build) keeps its generator and
# options; a new one gets Ninja and no tests.
new_folder=()
[ -f build/CMakeCache.txt ] || new_folder=(-G Ninja -DVRAMVIEW_TESTS=OFF)
cmake -S . -B build "${new_folder[@]}" >/dev/null
cmake --build build -j "$(nproc)" --target vramview make_demo_dump
build/make_demo_dump build/demo-vram.bin
exec build/vramview build/demo-vram.bin
