#!/usr/bin/env bash
# Every binding on real keyboard layouts (us, us dvorak, fr, be, de, es, se, ru, ua, gr) and on
# a us/ru keyboard switched while the viewer runs: each case on its own Xvfb, side by side.
#
#   tests/e2e/layouts.sh BUILD_DIR [CASE...]     (BUILD_DIR holds vramview; default all cases)
#   VRAMVIEW_LAYOUT_SURVEY=1 tests/e2e/layouts.sh BUILD_DIR   lists what every binding did
#
# Needs Debian's xvfb, x11-xkb-utils (setxkbmap), xkb-data, python3 and python3-xlib. Ends with
# "N passed, N failed, N skipped".
set -uo pipefail

usage_rest="[CASE...]"
# build, here, start_xvfb, stop_processes, python
. "$(dirname "$0")/script_start.sh"
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(us "us dvorak" fr be de es se ru ua gr switching)
survey=()
[ -n "${VRAMVIEW_LAYOUT_SURVEY:-}" ] && survey=(--survey)

for tool in Xvfb setxkbmap "$python"; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool (Debian packages: xvfb x11-xkb-utils xkb-data python3 python3-xlib)"
        echo "0 passed, 1 failed, 0 skipped"
        exit 1
    fi
done

work=$(mktemp -d)
servers=()
cleanup() {
    stop_processes "${servers[@]}"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# One case: its own X server, the suite on it, the server ended.
run_case() {
    local index=$1 name=$2 dir=$work/$1
    mkdir -p "$dir"
    if ! start_xvfb "$dir" 2048x1536x24 2>&1; then
        echo "(for $name)"
        return
    fi
    timeout -k 5 150 "$python" "$here/layouts.py" --build "$build" --display "$xvfb_display" \
        --case "$name" --counts "$dir/counts" "${survey[@]}"
    stop_processes "$xvfb_pid"
}

index=0
pids=()
for name in "${cases[@]}"; do
    run_case "$index" "$name" >"$work/out-$index" 2>&1 &
    pids+=($!)
    index=$((index + 1))
done

passed=0
failed=0
for i in "${!pids[@]}"; do
    wait "${pids[$i]}"
    cat "$work/out-$i"
    if [ -s "$work/$i/counts" ]; then
        read -r p f _ <"$work/$i/counts"
        passed=$((passed + p))
        failed=$((failed + f))
    else
        echo "the case ${cases[$i]} ended without results"
        failed=$((failed + 1))
    fi
done

echo "$passed passed, $failed failed, 0 skipped"
[ "$failed" -eq 0 ]
