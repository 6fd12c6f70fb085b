#!/usr/bin/env bash
# Mutation check: puts each deliberate fault below into a scratch copy of HEAD, one at a time,
# builds it (g++, with the benchmark), runs the suites that tools/check.sh runs on such a build
# (ctest: unit, in-process, storm, bad inputs; the benchmark's quick pass) and prints, for each
# fault, the tests that failed. A fault that no test catches, or that cannot be put in (its code
# has moved too far for the pattern), makes the run end with 1.
#
#   tests/mutation/run.sh [SCRATCH_DIR]      (default: a new directory under /tmp)
#
# The faults are found by pattern in the code, not by line, so small moves of the code do not
# stop them. Not part of tools/check.sh: it builds once and runs the suites eight times (a few
# minutes).
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=${1:-$(mktemp -d /tmp/vramview-mutation-XXXXXX)}
jobs=${MUTATION_JOBS:-6}
pristine=$scratch/pristine
tree=$scratch/tree
build=$scratch/build
mkdir -p "$pristine" "$tree"
git -C "$repo" archive HEAD | tar -x -C "$pristine" || exit 2
cp -a "$pristine/." "$tree/"

# Each fault: an id, what it is, and a Python edit of the tree that prints the files it changed
# (nothing when its pattern is not found).
faults=(
    nopsx_offset_off_by_two
    marker_clamped_to_1024_minus_step
    switch_aligns_with_the_old_palette_count
    portable_rgb24_row_stride_2046
    ssse3_rgb24_swaps_red_and_blue_of_every_fourth_pixel
    refused_gzip_header_reload_zero_fills
    one_malloc_per_key_press
)
declare -A describe=(
    [nopsx_offset_off_by_two]="the no\$psx image offset 2658418 instead of 2658416"
    [marker_clamped_to_1024_minus_step]="the CLUT marker kept at or below 1024 - CLUT width, not 1024 - palette size"
    [switch_aligns_with_the_old_palette_count]="a switch to 4 or 8 BPP clamps the marker with the old palette's size"
    [portable_rgb24_row_stride_2046]="the portable 24-bit conversion steps 2046 bytes a row, not 2048"
    [ssse3_rgb24_swaps_red_and_blue_of_every_fourth_pixel]="the SSSE3 24-bit shuffle swaps red and blue of every fourth pixel"
    [refused_gzip_header_reload_zero_fills]="a file with the gzip magic but a header zlib refuses zero-fills the rest of the image"
    [one_malloc_per_key_press]="every key press allocates once"
)

apply_fault() {
    /usr/bin/python3 - "$1" "$tree" <<'EOF'
import os, re, sys
fault, tree = sys.argv[1], sys.argv[2]

def sources(folder):
    for root, _, files in os.walk(os.path.join(tree, folder)):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(root, name)

def function_body(text, name_pattern):
    """(start, end) of the body of the first function definition matching the pattern."""
    m = re.search(name_pattern + r"[^;{]*\{", text)
    if not m:
        return None
    depth, i = 1, m.end()
    while depth and i < len(text):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return m.end(), i

def edit(folder, change):
    for path in sources(folder):
        with open(path) as f:
            text = f.read()
        new = change(text)
        if new is not None and new != text:
            with open(path, "w") as f:
                f.write(new)
            print(os.path.relpath(path, tree))
            return

def in_body(name_pattern, change):
    def apply(text):
        span = function_body(text, name_pattern)
        if not span:
            return None
        body = change(text[span[0]:span[1]])
        return None if body is None else text[:span[0]] + body + text[span[1]:]
    return apply

if fault == "nopsx_offset_off_by_two":
    edit("src", lambda t: re.sub(r"(kNoPsxVramOffset\s*=\s*)2658416\b", r"\g<1>2658418", t))
elif fault == "marker_clamped_to_1024_minus_step":
    def clamp(text):
        m = re.search(r"void\s+alignClutMarker\s*\(\s*ClutMarker\s*&\s*\w+\s*,\s*int\s+(\w+)\s*,"
                      r"\s*int\s+(\w+)\s*\)", text)
        if not m:
            return None
        step, entries = m.group(1), m.group(2)
        return in_body(r"void\s+alignClutMarker\s*\(",
                       lambda b: re.sub(r"-\s*%s\b" % entries, "- " + step, b))(text)
    edit("src", clamp)
elif fault == "switch_aligns_with_the_old_palette_count":
    edit("src", lambda t: re.sub(r"alignClutMarker\(\s*([\w.]+)\s*,\s*(\w+)\s*,\s*\2\s*\)",
                                 r"alignClutMarker(\1, \2, \1.count)", t))
elif fault == "portable_rgb24_row_stride_2046":
    edit("src", in_body(r"void\s+convertRgb24PixelsPortable\s*\(",
                        lambda b: re.sub(r"\bkVramRowBytes\b|\b2048\b", "2046", b, count=1)))
elif fault == "ssse3_rgb24_swaps_red_and_blue_of_every_fourth_pixel":
    edit("src", in_body(r"void\s+convertRgb24PixelsSsse3\s*\(",
                        lambda b: re.sub(r"\b9,\s*10,\s*11,\s*12\s*\)", "11, 10, 9, 12)", b)))
elif fault == "refused_gzip_header_reload_zero_fills":
    # In the reading of a file that starts with the gzip magic, the path that takes it raw (zlib
    # refused its header) ends by zero-filling what the file did not reach.
    def zero_fill(body):
        at = body.find("NotGzip")
        end = body.rfind("return result;")
        if at < 0 or end < at:
            return None
        return (body[:end] + "std::memset(vramBuffer + result.imageBytes, 0, "
                "kVramBytes - result.imageBytes);\n    " + body[end:])
    edit("src", in_body(r"static\s+VramReadResult\s+readGzipImage\s*\(", zero_fill))
elif fault == "one_malloc_per_key_press":
    def allocate(text):
        m = re.search(r"SettingsChange\s+applyPress\s*\([^)]*\)\s*\{", text)
        if not m:
            return None
        return ("#include <cstdlib>\n" + text[:m.end()] +
                "\n    { void* volatile extra = std::malloc(16); std::free(extra); }" +
                text[m.end():])
    edit("src", allocate)
EOF
}

# The suites, each failed test as one line "suite: name".
run_suites() {
    local log=$1
    : >"$log.failed"
    if ! cmake --build "$build" -j "$jobs" >"$log.build" 2>&1; then
        echo "build: the build failed" >>"$log.failed"
        return
    fi
    ctest --test-dir "$build" -j "$jobs" --timeout 600 >"$log.ctest" 2>&1
    sed -n '/The following tests FAILED:/,$p' "$log.ctest" |
        sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (\(Failed\|SEGFAULT\|Subprocess aborted\|Timeout\|Exception\|Child aborted\|[A-Za-z ]*\))$/ctest: \1/p' |
        sed 's/  *#.*$//' >>"$log.failed"
    if ! "$build/bench/vramview_bench" --benchmark_repetitions=1 --benchmark_min_time=0.01 \
        >"$log.bench" 2>&1; then
        echo "benchmark: $(grep -c '^FAILED:' "$log.bench") check(s) failed, e.g. $(grep -m1 '^FAILED:' "$log.bench" | cut -c9-)" \
            >>"$log.failed"
    fi
}

echo "scratch: $scratch"
# Without -Werror: a fault may leave a parameter unused, and a warning is not what is judged.
cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DVRAMVIEW_BENCH=ON >"$scratch/configure.log" 2>&1 ||
    { echo "configure failed: $scratch/configure.log"; exit 2; }

echo "--- without a fault"
run_suites "$scratch/none"
if [ -s "$scratch/none.failed" ]; then
    echo "the unchanged tree already fails; no fault can be judged:"
    cat "$scratch/none.failed"
    exit 2
fi
echo "all suites pass"

status=0
table="| fault | tests that failed |"$'\n'"|---|---|"
for fault in "${faults[@]}"; do
    echo "--- $fault: ${describe[$fault]}"
    changed=$(apply_fault "$fault")
    if [ -z "$changed" ]; then
        echo "NOT APPLIED: its pattern was not found"
        table+=$'\n'"| ${describe[$fault]} | not applied: pattern not found |"
        status=1
        continue
    fi
    echo "changed: $changed"
    (cd "$pristine" && diff -u "$changed" "$tree/$changed" | sed -n '3,$p' | grep '^[-+]' | head -6)
    run_suites "$scratch/$fault"
    count=$(wc -l <"$scratch/$fault.failed")
    if [ "$count" -eq 0 ]; then
        echo "NOT CAUGHT"
        table+=$'\n'"| ${describe[$fault]} | none: not caught |"
        status=1
    else
        sed 's/^/  failed: /' "$scratch/$fault.failed"
        names=$(head -n 6 "$scratch/$fault.failed" | paste -sd ';' | sed 's/;/; /g')
        [ "$count" -gt 6 ] && names+="; and $((count - 6)) more"
        table+=$'\n'"| ${describe[$fault]} | $count: $names |"
    fi
    cp "$pristine/$changed" "$tree/$changed"
done

echo
echo "$table"
exit "$status"
