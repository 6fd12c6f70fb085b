#!/usr/bin/env bash
# Smoke test of the Windows build: vramview.exe runs under Wine on a private X server and is
# driven like a user would, and what it shows is compared with the Linux build on the same server;
# once more under openbox, where what the screen shows over each window must be all of it.
#
#   tests/wine/smoke.sh BUILD_DIR LINUX_BUILD_DIR [LEVELS_DIR]
#
# BUILD_DIR holds vramview.exe (tools/build-windows.sh); LINUX_BUILD_DIR holds the Linux
# vramview, make_demo_dump and pixel_levels; LEVELS_DIR (default BUILD_DIR) holds
# pixel_levels.exe, which the Windows build makes beside vramview.exe. The Wine prefix is kept in BUILD_DIR/wine-prefix, so only the
# first run pays for creating it. Exits non-zero when any check fails.
set -uo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD_DIR LINUX_BUILD_DIR [LEVELS_DIR]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
# start_xvfb
. "$here/../../tools/xvfb.sh"
build_dir=$(cd "$1" && pwd) || exit 2
linux_dir=$(cd "$2" && pwd) || exit 2
exe=$build_dir/vramview.exe
linux_viewer=$linux_dir/vramview
make_dump=$linux_dir/make_demo_dump
levels_exe=$(cd "${3:-$1}" && pwd)/pixel_levels.exe || exit 2
xwindow=$here/xwindow.py
for file in "$exe" "$linux_viewer" "$make_dump" "$linux_dir/pixel_levels" "$levels_exe"; do
    [ -x "$file" ] || { echo "smoke: $file not found; build it first" >&2; exit 2; }
done
started=$SECONDS

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
# Debian's 64-bit Wine (wine64) and its launcher (wine); no 32-bit part is needed. zstd and xz
# compress the fixtures for the Windows build's own zstd and liblzma.
for package in wine64 wine xvfb xdotool x11-utils python3 python3-xlib openbox wmctrl zstd xz-utils; do
    is_installed "$package" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if ! "${sudo[@]}" apt-get update -qq ||
        ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
        echo "smoke: cannot install ${missing[*]}" >&2
        exit 1
    fi
fi

work=$build_dir/wine-smoke
rm -rf "$work"
mkdir -p "$work"

# --- The X server and Wine ---------------------------------------------------------------------

viewer_pid=
xvfb_pid=
wm_pid=
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

# No window manager: windows keep the places and sizes that the program gives them.
start_xvfb "$work" 2048x1536x24 || { echo "smoke: no X server" >&2; exit 1; }
export DISPLAY=$xvfb_display

# Mono and Gecko are switched off so that creating the prefix never offers to download them.
export WINEPREFIX=$build_dir/wine-prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine turns the Unix arguments into the Windows command line through the locale's charset.
export LC_ALL=C.UTF-8
# Wine hands the environment on: a driver chosen for the Linux tests must not reach the .exe.
unset SDL_VIDEODRIVER
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    boot_start=$SECONDS
    rm -rf "$WINEPREFIX" "$WINEPREFIX.partial"
    # Made under another name and renamed when whole, so an interrupted run is never cached.
    if ! WINEPREFIX=$WINEPREFIX.partial wine wineboot -i >"$work/wineboot.log" 2>&1 ||
        ! WINEPREFIX=$WINEPREFIX.partial wineserver -w; then
        echo "smoke: wineboot failed" >&2
        cat "$work/wineboot.log" >&2
        exit 1
    fi
    mv "$WINEPREFIX.partial" "$WINEPREFIX"
    echo "Wine prefix created in $((SECONDS - boot_start)) s"
fi
# One server for the whole run, so that each start of the viewer does not wait for a new one.
wineserver -p

# --- Checks ------------------------------------------------------------------------------------

# shellcheck source=../checks.sh
. "$here/../checks.sh"

# Prints the id of the visible top-level window with exactly this title, waiting up to 20 s.
find_window() {
    local title=$1 window
    for _ in $(seq 100); do
        for window in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            if [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$title" ]; then
                echo "$window"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}

# Waits up to SECONDS (default 10) for the window's title to become WANT, looking every 0.05 s,
# and prints the last title seen.
wait_title() {
    local window=$1 want=$2 seconds=${3:-10} title=
    for _ in $(seq 0.05 0.05 "$seconds"); do
        title=$(xdotool getwindowname "$window" 2>/dev/null)
        [ "$title" = "$want" ] && break
        sleep 0.05
    done
    echo "$title"
}

# Moves the pointer over WINDOW between (X1, Y) and (X2, Y) until its title is WANT, up to
# 10 s; prints the last title seen.
pointer_readout() {
    local window=$1 want=$2 x1=$3 x2=$4 y=$5 title=
    for _ in $(seq 25); do
        for x in "$x1" "$x2"; do
            xdotool mousemove --window "$window" "$x" "$y"
            title=$(wait_title "$window" "$want" 0.2)
            [ "$title" = "$want" ] && break 2
        done
    done
    echo "$title"
}

# Waits up to 10 s for the window's pixels to match the digest WANT and prints the last seen;
# with a third argument "screen", the pixels the screen shows over it.
wait_digest() {
    local window=$1 want=$2 source=${3:-digest} digest=
    for _ in $(seq 50); do
        digest=$("$xwindow" "$source" "$window" 2>/dev/null)
        [ "$digest" = "$want" ] && break
        sleep 0.2
    done
    echo "$digest"
}

# Prints the window's digest once two grabs 0.3 s apart agree (the frame is fully presented).
settled_digest() {
    local window=$1 last='' digest
    for _ in $(seq 30); do
        digest=$("$xwindow" digest "$window" 2>/dev/null)
        [ -n "$digest" ] && [ "$digest" = "$last" ] && break
        last=$digest
        sleep 0.3
    done
    echo "$digest"
}

# The lines of a log cut to what precedes the first ": ", joined by "|".
line_heads() {
    sed 's/: .*//' "$1" | tr '\n' '|'
}

# Presses and releases KEY with the keyboard focus on WINDOW.
press() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --delay 60 "$2"
}

# Starts a program in DIR with its output in LOG; sets viewer_pid.
start_in() {
    local dir=$1 log=$2
    shift 2
    (cd "$dir" && exec "$@") >"$log" 2>&1 &
    viewer_pid=$!
}

# Waits up to 20 s for the started program to end; sets exit_status ("timeout" if it did not).
# Not for $(...): the program is a child of this shell only.
exit_status=
wait_exit() {
    for _ in $(seq 100); do
        kill -0 "$viewer_pid" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$viewer_pid" 2>/dev/null; then
        kill "$viewer_pid" 2>/dev/null
        wait "$viewer_pid" 2>/dev/null
        exit_status=timeout
    else
        wait "$viewer_pid"
        exit_status=$?
    fi
    viewer_pid=
}

# Windows path of a Unix path, through Wine's drive Z: (the Unix root).
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# --- Fixtures ----------------------------------------------------------------------------------

for dir in raw state packed default unicode empty empty-close; do mkdir -p "$work/$dir"; done
if ! "$make_dump" "$work/raw/demo.bin" || ! "$make_dump" "$work/state/demo.000" --epsxe ||
    ! zstd -q -c "$work/state/demo.000" >"$work/packed/demo.000.zst" ||
    ! xz -c "$work/raw/demo.bin" >"$work/packed/demo.bin.xz" ||
    ! cp "$work/raw/demo.bin" "$work/default/vram.bin" ||
    ! cp "$work/raw/demo.bin" "$work/unicode/Ünïcødé.bin"; then
    echo "smoke: cannot make the fixtures" >&2
    exit 1
fi

overview_title="(X:384, Y:192, Offset:0x60300) [W:256, H:128] "

# --- Reference: the Linux build on the same server ---------------------------------------------

echo "--- reference: the Linux viewer"
start_in "$work/raw" "$work/linux.log" env SDL_VIDEODRIVER=x11 "$linux_viewer" demo.bin
ref_overview='' ref_mode15='' ref_mode8='' ref_mode24=
if overview=$(find_window "VRAM overview") && mode=$(find_window "Mode viewer"); then
    ref_overview=$(settled_digest "$overview")
    ref_mode15=$(settled_digest "$mode")
    press "$overview" 2
    wait_title "$mode" "8 BPP mode grayscale " >/dev/null
    ref_mode8=$(settled_digest "$mode")
    press "$overview" 0
    wait_title "$mode" "24 BPP (MDEC) mode " >/dev/null
    ref_mode24=$(settled_digest "$mode")
    press "$overview" Escape
fi
wait_exit
check "Linux viewer exits with 0 (reference run)" "$exit_status" 0
# The drop wait's hint, as the Linux build draws it; it must not be a black window.
start_in "$work/empty" "$work/linux-hint.log" env SDL_VIDEODRIVER=x11 "$linux_viewer"
ref_hint=
if overview=$(find_window "Drag and drop input file"); then
    ref_hint=$(settled_digest "$overview")
    press "$overview" Escape
fi
wait_exit
black=$(python3 -c 'import hashlib; print("1024x512", hashlib.sha256(bytes(3 << 19)).hexdigest())')
check "the Linux drop wait shows its hint, not a black window" \
    "$([ -n "$ref_hint" ] && [ "$ref_hint" != "$black" ] && echo hint)" hint
for ref in ref_overview ref_mode15 ref_mode8 ref_mode24 ref_hint; do
    [ -n "${!ref}" ] || { echo "smoke: the Linux reference run showed no $ref" >&2; exit 1; }
done

# --- Pixel loops ---------------------------------------------------------------------------------

# Every loop at every level this CPU runs, on the same image: the Windows build must give the
# Linux build's digests line for line (the Linux ones are checked by the unit tests).
echo "--- pixel loops at every level"
"$linux_dir/pixel_levels" >"$work/levels-linux.txt"
check "Linux pixel_levels: every level as the portable loops" "$?" 0
wine "$levels_exe" 2>"$work/levels-wine.err" | tr -d '\r' >"$work/levels-windows.txt"
check "Windows pixel_levels: every level as the portable loops" "${PIPESTATUS[0]}" 0
check "Windows pixel loops give the Linux digests at every level" \
    "$(diff "$work/levels-linux.txt" "$work/levels-windows.txt" >/dev/null && echo same)" same
check "Windows runs the AVX2 and AVX-512 levels wherever Linux does" \
    "$(cut -d' ' -f1 "$work/levels-windows.txt" | sort -u | tr '\n' ' ')" \
    "$(cut -d' ' -f1 "$work/levels-linux.txt" | sort -u | tr '\n' ' ')"

# --- Windows ------------------------------------------------------------------------------------

echo "--- raw dump as the argument"
start_in "$work/raw" "$work/raw.log" wine "$exe" demo.bin
if overview=$(find_window "VRAM overview") && mode=$(find_window "Mode viewer"); then
    check "overview shows the dump as on Linux" "$(wait_digest "$overview" "$ref_overview")" \
        "$ref_overview"
    check "15 BPP view as on Linux" "$(wait_digest "$mode" "$ref_mode15")" "$ref_mode15"
    press "$overview" 2
    check "release of 2 titles the Mode viewer" "$(wait_title "$mode" "8 BPP mode grayscale ")" \
        "8 BPP mode grayscale "
    check "release of 2 titles the overview" "$(wait_title "$overview" "$overview_title")" \
        "$overview_title"
    check "8 BPP view resizes the Mode viewer and shows as on Linux" \
        "$(wait_digest "$mode" "$ref_mode8")" "$ref_mode8"
    # 8 BPP: a pixel is half a word, so (100, 50) is word (384 + 50, 192 + 50).
    # Ctrl counts as held when the motion is handled, so it is released only after the readout.
    # Wine hands the key to the program in its own time: the pointer moves between (100, 50) and
    # (101, 50), the same word, until a motion comes after it (up to 10 s).
    xdotool keydown ctrl
    want="X:434, Y:242, Offset:0x79364"
    check "Ctrl and the pointer over the Mode viewer show its VRAM position" \
        "$(pointer_readout "$mode" "$want" 100 101 50)" "$want"
    xdotool keyup ctrl
    press "$overview" d
    want="(X:392, Y:192, Offset:0x60310) [W:256, H:128] "
    check "D moves the selection 8 words right" "$(wait_title "$overview" "$want")" "$want"
    press "$overview" Escape
else
    check "both windows open on a raw dump" no yes
fi
wait_exit
check "Escape exits with 0" "$exit_status" 0
check "nothing printed on the normal path" "$(cat "$work/raw.log")" ""

echo "--- ePSXe save state as the argument"
start_in "$work/state" "$work/state.log" wine "$exe" demo.000
if overview=$(find_window "VRAM overview") && mode=$(find_window "Mode viewer"); then
    check "save state shows the same VRAM as the raw dump" \
        "$(wait_digest "$overview" "$ref_overview")" "$ref_overview"
    press "$overview" 0
    check "release of 0 titles the Mode viewer" "$(wait_title "$mode" "24 BPP (MDEC) mode ")" \
        "24 BPP (MDEC) mode "
    check "24 BPP view resizes the Mode viewer (682 x 512) and shows as on Linux" \
        "$(wait_digest "$mode" "$ref_mode24")" "$ref_mode24"
    press "$overview" Escape
else
    check "both windows open on an ePSXe save state" no yes
fi
wait_exit
check "Escape exits with 0" "$exit_status" 0

# zstd and xz as the Windows build links them (built from Debian's sources for it).
for packed in demo.000.zst demo.bin.xz; do
    echo "--- $packed as the argument"
    start_in "$work/packed" "$work/packed.log" wine "$exe" "$packed"
    if overview=$(find_window "VRAM overview"); then
        check "$packed shows the same VRAM as the raw dump" \
            "$(wait_digest "$overview" "$ref_overview")" "$ref_overview"
        press "$overview" Escape
    else
        check "the overview opens on $packed" no yes
    fi
    wait_exit
    check "Escape exits with 0" "$exit_status" 0
    check "nothing printed on opening $packed" "$(cat "$work/packed.log")" ""
done

echo "--- no argument, vram.bin in the working directory"
start_in "$work/default" "$work/default.log" wine "$exe"
if overview=$(find_window "VRAM overview") && mode=$(find_window "Mode viewer"); then
    check "vram.bin is shown" "$(wait_digest "$overview" "$ref_overview")" "$ref_overview"
    press "$overview" 9
    check "release of 9 titles the Mode viewer" "$(wait_title "$mode" "15 BPP mode ")" \
        "15 BPP mode "
    "$xwindow" close "$overview"
else
    check "both windows open on vram.bin" no yes
fi
wait_exit
check "closing the overview exits with 0" "$exit_status" 0

echo "--- non-ASCII path as the argument"
start_in "$work/unicode" "$work/unicode.log" wine "$exe" "Ünïcødé.bin"
if overview=$(find_window "VRAM overview") && mode=$(find_window "Mode viewer"); then
    check "Ünïcødé.bin is shown" "$(wait_digest "$overview" "$ref_overview")" "$ref_overview"
    press "$overview" 2
    check "release of 2 titles the Mode viewer" "$(wait_title "$mode" "8 BPP mode grayscale ")" \
        "8 BPP mode grayscale "
    press "$overview" Escape
else
    check "both windows open on Ünïcødé.bin" no yes
fi
wait_exit
check "Escape exits with 0" "$exit_status" 0

echo "--- a directory as the argument"
start_in "$work/empty" "$work/directory.log" wine "$exe" ..
wait_exit
check "a path that exists but cannot be read as a dump exits with 1" "$exit_status" 1
check "one 'vramview: <reason>' line on stderr" "$(line_heads "$work/directory.log")" "vramview|"

echo "--- missing file, no vram.bin: the drop wait"
start_in "$work/empty" "$work/empty.log" wine "$exe" missing.bin
if overview=$(find_window "Drag and drop input file"); then
    check "no Mode viewer while waiting for a drop" \
        "$(xdotool search --onlyvisible --name '^Mode viewer$' 2>/dev/null)" ""
    check "the waiting overview shows the hint as on Linux" \
        "$(wait_digest "$overview" "$ref_hint")" "$ref_hint"
    press "$overview" Escape
else
    check "the overview waits titled 'Drag and drop input file'" no yes
fi
# Windows' exit code -1 (0xFFFFFFFF) reaches the Unix side as its low byte.
wait_exit
check "Escape cancels the wait: exit code -1 (255 under Wine)" "$exit_status" 255
# The unused argument's line comes first, then the one that says why the run ended.
check "the line for the unused argument" "$(head -n 1 "$work/empty.log" | tr -d '\r')" \
    "vramview: 'missing.bin' does not exist; waiting for a file to be dropped"
check "then one 'vramview: <reason>' line on stderr" "$(line_heads "$work/empty.log")" \
    "vramview|vramview|"

# The same wait closed by its window, run by cmd to read the exit code as Windows reports it.
printf '@echo off\r\n"%s" missing.bin\r\necho exit code %%ERRORLEVEL%%\r\n' \
    "$(windows_path "$exe")" >"$work/empty-close/run.cmd"
start_in "$work/empty-close" "$work/empty-close.log" wine cmd /c run.cmd
if overview=$(find_window "Drag and drop input file"); then
    "$xwindow" close "$overview"
else
    check "the overview waits titled 'Drag and drop input file' (run by cmd)" no yes
fi
wait_exit
check "closing the window cancels the wait: Windows exit code -1" \
    "$(grep -a -o 'exit code .*' "$work/empty-close.log" | tr -d '\r')" "exit code -1"

echo "--- a 1920x1080 virtual desktop: both windows inside it"
# The frames Wine draws are part of each window here; xdotool misreads children's places.
inside_desktop() {
    local geometry
    geometry=$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF}
        /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
        END {print (x >= 0 && y >= 0 && x + w <= 1920 && y + h <= 1080) ? "inside" : x "," y " " w "x" h}')
    echo "$geometry"
}
# Waits up to 4 s for the window to lie inside the desktop and prints the last finding.
wait_inside() {
    local found=
    for _ in $(seq 20); do
        found=$(inside_desktop "$1")
        [ "$found" = inside ] && break
        sleep 0.2
    done
    echo "$found"
}
start_in "$work/raw" "$work/desktop.log" wine explorer /desktop=vramview,1920x1080 "$exe" demo.bin
if overview=$(find_window "VRAM overview") && mode=$(find_window "Mode viewer"); then
    for view in "9 15 BPP mode " "0 24 BPP (MDEC) mode " "1 4 BPP mode grayscale "; do
        key=${view%% *}
        press "$overview" "$key"
        wait_title "$mode" "${view#* }" >/dev/null
        check "after $key: the overview lies inside the desktop" "$(wait_inside "$overview")" inside
        check "after $key: the Mode viewer lies inside the desktop" "$(wait_inside "$mode")" inside
    done
    press "$overview" Escape
else
    check "both windows open in a virtual desktop" no yes
fi
wait_exit
check "the desktop closes with the viewer" "$([ "$exit_status" = timeout ] && echo open || echo closed)" closed

echo "--- under a window manager (openbox): no frame lies over either window"
# Windows places client areas, and its frames are the manager's here: real frames, real sizes.
mkdir -p "$work/openbox-config"
XDG_CONFIG_HOME=$work/openbox-config openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
done
if wmctrl -m >/dev/null 2>&1; then
    start_in "$work/raw" "$work/openbox-run.log" wine "$exe" demo.bin
    if overview=$(find_window "VRAM overview") && mode=$(find_window "Mode viewer"); then
        check "the screen shows every pixel of the overview" \
            "$(wait_digest "$overview" "$ref_overview" screen)" "$ref_overview"
        check "the screen shows every pixel of the 15 BPP view" \
            "$(wait_digest "$mode" "$ref_mode15" screen)" "$ref_mode15"
        press "$overview" 2
        check "the screen shows every pixel of the resized 8 BPP view" \
            "$(wait_digest "$mode" "$ref_mode8" screen)" "$ref_mode8"
        check "and of the overview after the resize" \
            "$(wait_digest "$overview" "$ref_overview" screen)" "$ref_overview"
        press "$overview" Escape
    else
        check "both windows open under openbox" no yes
    fi
    wait_exit
    check "Escape exits with 0 under openbox" "$exit_status" 0
else
    check "openbox takes the screen" no yes
    cat "$work/openbox.log"
fi

echo "Wine smoke test took $((SECONDS - started)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
