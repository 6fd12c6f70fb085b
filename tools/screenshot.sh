#!/usr/bin/env bash
# Makes docs/screenshot.png: both windows on the demonstration dump, in the 4 BPP view with a
# CLUT palette, captured from a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
build=${BUILD_DIR:-build}

tools/install-deps.sh screenshot
# A folder configured already keeps its generator and options, as in tools/demo.sh.
new_folder=()
[ -f "$build/CMakeCache.txt" ] || new_folder=(-G Ninja -DVRAMVIEW_TESTS=OFF)
cmake -S . -B "$build" "${new_folder[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target vramview make_demo_dump >/dev/null
work=$(mktemp -d)
trap 'kill $viewer $xvfb 2>/dev/null; rm -rf "$work"' EXIT
"$build/make_demo_dump" "$work/demo-vram.bin"

. tools/xvfb.sh
start_xvfb "$work" 1600x1100x24
xvfb=$xvfb_pid
export DISPLAY=$xvfb_display

"$build/vramview" "$work/demo-vram.bin" &
viewer=$!
overview=$(xdotool search --sync --name '^VRAM overview$' | head -n1)
mode=$(xdotool search --sync --name '^Mode viewer$' | head -n1)
xdotool windowfocus --sync "$overview"

# The 4 BPP view with the sprites' own CLUT, one Up from the first marker (the README's first
# keys). xdotool's shift+1 lets Shift go before the 1; a person releases the 1 first.
xdotool key Up
xdotool keydown shift key 1 keyup shift
for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$mode")" = "4 BPP mode CLUT " ] && break
    sleep 0.1
done
sleep 0.3
import -window "$overview" "$work/overview.png"
import -window "$mode" "$work/mode.png"
convert "$work/overview.png" "$work/mode.png" -background '#202020' -gravity west -splice 0x0 \
    -append -bordercolor '#202020' -border 8 "$out"
echo "wrote $out: overview title '$(xdotool getwindowname "$overview")', Mode viewer '$(xdotool getwindowname "$mode")'"
