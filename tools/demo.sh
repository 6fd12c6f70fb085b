#!/usr/bin/env bash
# Builds the viewer, makes the demonstration dump and opens it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh build
cmake -S . -B build -G Ninja -DVRAMVIEW_TESTS=OFF >/dev/null
cmake --build build --target vramview make_demo_dump
build/make_demo_dump build/demo-vram.bin
exec build/vramview build/demo-vram.bin
