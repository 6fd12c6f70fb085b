#!/usr/bin/env bash
# Makes, from scratch, the save states that real emulators write of the project's own console
# program (tools/psx: it fills all of VRAM with the pattern of tools/psx/vram_pattern.h), and
# puts them into OUT_DIR (by default tests/fixtures/states) under the names the tests use:
#
#   mednafen-slot.mc0              Mednafen's slot save (F5), gzip'd, with its 320x240 preview
#   mednafen-autosave.mca          Mednafen's autosave, written when it quits
#   retroarch-beetle-rzip.state    RetroArch + Beetle PSX, state compression on (RZIP, RASTATE)
#   retroarch-beetle.state.gz      the same with compression off (a bare RASTATE)
#   web-pcsx-rearmed.state.gz      the web build of RetroArch with PCSX-ReARMed (RASTATE)
#   web-beetle.state.gz            the web build of RetroArch with Beetle PSX HW (RASTATE)
#
# A .gz name is the project's own packing of a large uncompressed state (gzip -9n): gunzip gives
# the emulator's bytes exactly. Every other file is the emulator's bytes as it wrote them. Each
# state is checked to hold the whole pattern before it is kept.
#
# Needs Debian's mednafen, retroarch, libretro-beetle-psx, chromium, the MIPS cross tools and a
# few others (installed with apt-get, through sudo when not root), and the npm packages of the
# two web cores (fetched with `npm pack`). No console BIOS is used: Mednafen and Beetle start
# the project's own boot ROM (tools/psx/boot_rom.S), PCSX-ReARMed its built-in HLE BIOS.
# Mednafen runs under an Xvfb of the script's own (XVFB_DISPLAY=:N picks its display; by default
# Xvfb picks a free one); RetroArch and the web builds need no display.
#
#   tools/make_emulator_states.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-tests/fixtures/states}
mkdir -p "$out"
out=$(cd "$out" && pwd)

pcsx_package=@emulatorjs/core-pcsx_rearmed@4.2.3
beetle_web_package=@emulatorjs/core-mednafen_psx_hw@4.2.3

packages=(mednafen retroarch libretro-beetle-psx chromium gcc-mipsel-linux-gnu
          binutils-mipsel-linux-gnu gcc libc6-dev genisoimage p7zip-full xvfb xdotool python3)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
# npm comes with Debian's npm package, or with a Node.js installed some other way.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/emulator-states.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

say() { echo "make_emulator_states: $*"; }
fail() { echo "make_emulator_states: $*" >&2; exit 1; }

# Waits up to $2 seconds for a file matching the pattern $1 to exist and stop growing.
wait_for_file() {
    local pattern=$1 seconds=$2 size=-1 file _
    for _ in $(seq $((seconds * 10))); do
        file=$(compgen -G "$pattern" | head -1) || true
        if [ -n "$file" ] && [ -s "$file" ]; then
            local now
            now=$(stat -c %s "$file")
            [ "$now" = "$size" ] && return 0
            size=$now
        fi
        sleep 0.1
    done
    return 1
}

# Ends a process the script started and waits for it.
stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# --- The console program, its boot ROM, a disc that carries it, the pattern as a raw dump.
say "building the console program and the boot ROM"
tools/psx/build.sh "$work/psx" >/dev/null
exe=$work/psx/pattern.exe
rom=$work/psx/boot_rom.bin
gcc -O2 -Wall -Wextra -Werror -o "$work/pattern_dump" tools/psx/pattern_dump.c
"$work/pattern_dump" "$work/pattern.vram"

# A disc for Beetle PSX, so that it starts from its BIOS file (the boot ROM) as for any game;
# given the program itself, Debian's build reads no BIOS file. Beetle checks every sector's
# error-correction codes: a Mode 2 image of an ISO 9660 volume that holds the program as a
# console disc would (the boot ROM never reads it).
mkdir -p "$work/disc/files"
cp "$exe" "$work/disc/files/PATTERN.EXE"
printf 'BOOT = cdrom:\\PATTERN.EXE;1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFF00\r\n' \
    >"$work/disc/files/SYSTEM.CNF"
genisoimage -quiet -o "$work/disc/disc.iso" -V PATTERN -sysid PLAYSTATION "$work/disc/files"
python3 tools/psx/cd_image.py "$work/disc/disc.iso" "$work/disc/pattern.bin"
printf 'FILE "pattern.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n' \
    >"$work/disc/pattern.cue"

check() { python3 tools/psx/state_holds_pattern.py "$work/pattern.vram" "$@"; }

# --- Mednafen: the slot save (F5) a few seconds in, then Escape, which writes the autosave.
say "Mednafen $(dpkg-query -W -f='${Version}' mednafen)"
# shellcheck source=tools/xvfb.sh
. tools/xvfb.sh
mkdir -p "$work/mednafen/home"
start_xvfb "$work/mednafen" 1024x768x24 ${XVFB_DISPLAY:+"$XVFB_DISPLAY"} || exit 1
pids+=("$xvfb_pid")
HOME=$work/mednafen/home DISPLAY=$xvfb_display /usr/games/mednafen -sound 0 \
    -video.driver softfb -autosave 1 -psx.bios_jp "$rom" -psx.bios_na "$rom" \
    -psx.bios_eu "$rom" "$exe" >"$work/mednafen/log" 2>&1 &
mednafen_pid=$!
pids+=("$mednafen_pid")
window=
for _ in $(seq 100); do
    window=$(DISPLAY=$xvfb_display xdotool search --class mednafen 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { cat "$work/mednafen/log" >&2; fail "Mednafen opened no window"; }
# The program fills VRAM in well under a second of the console's time.
sleep 4
states=$work/mednafen/home/.mednafen/mcs
DISPLAY=$xvfb_display xdotool key --window "$window" F5
wait_for_file "$states/*.mc0" 20 ||
    { cat "$work/mednafen/log" >&2; fail "Mednafen wrote no slot save"; }
DISPLAY=$xvfb_display xdotool key --window "$window" Escape
for _ in $(seq 100); do kill -0 "$mednafen_pid" 2>/dev/null || break; sleep 0.1; done
stop "$mednafen_pid"
wait_for_file "$states/*.mca" 5 || { cat "$work/mednafen/log" >&2; fail "Mednafen wrote no autosave"; }
stop "$xvfb_pid"
grep -q 'Unrecognized BIOS' "$work/mednafen/log" || fail "Mednafen did not say it runs an unknown BIOS"
cp "$states"/pattern.*.mc0 "$work/mednafen-slot.mc0"
cp "$states"/pattern.*.mca "$work/mednafen-autosave.mca"
check "$work/mednafen-slot.mc0" "$work/mednafen-autosave.mca"

# --- RetroArch with Beetle PSX: one state with compression on, one with it off, each asked for
# over RetroArch's network command interface.
retroarch_state() {
    local name=$1 compression=$2
    local dir=$work/retroarch-$name port
    mkdir -p "$dir/system" "$dir/states" "$dir/saves"
    for bios in scph5500 scph5501 scph5502; do cp "$rom" "$dir/system/$bios.bin"; done
    port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat >"$dir/retroarch.cfg" <<EOF
system_directory = "$dir/system"
savestate_directory = "$dir/states"
savefile_directory = "$dir/saves"
libretro_directory = "/usr/lib/x86_64-linux-gnu/libretro"
libretro_info_path = "/usr/share/libretro/info"
savestate_file_compression = "$compression"
savestate_thumbnail_enable = "false"
savestate_auto_save = "false"
sort_savestates_enable = "false"
sort_savefiles_enable = "false"
network_cmd_enable = "true"
network_cmd_port = "$port"
video_driver = "null"
audio_driver = "null"
input_driver = "null"
joypad_driver = "null"
menu_driver = "null"
config_save_on_exit = "false"
pause_nonactive = "false"
EOF
    HOME=$dir retroarch --config "$dir/retroarch.cfg" -v \
        -L /usr/lib/x86_64-linux-gnu/libretro/mednafen_psx_libretro.so \
        "$work/disc/pattern.cue" >"$dir/log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    sleep 5
    python3 -c 'import socket, sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(b"SAVE_STATE", ("127.0.0.1", int(sys.argv[1])))' "$port"
    wait_for_file "$dir/states/pattern.state" 20 ||
        { cat "$dir/log" >&2; fail "RetroArch wrote no state ($name)"; }
    stop "$pid"
    cp "$dir/states/pattern.state" "$work/$3"
}
say "RetroArch $(dpkg-query -W -f='${Version}' retroarch), Beetle PSX $(dpkg-query -W -f='${Version}' libretro-beetle-psx)"
retroarch_state rzip true retroarch-beetle-rzip.state
retroarch_state bare false retroarch-beetle.state
check "$work/retroarch-beetle-rzip.state" "$work/retroarch-beetle.state"

# --- The web builds: the npm package's 7-Zip archive holds the core's .js and .wasm; the page
# runs them in headless Chromium and posts the state to the script's server.
site=$work/site
mkdir -p "$site"
cp tools/psx/web/state_page.html "$site/"
unpack_core() {
    local package=$1 name=$2 dir=$work/npm-$2 archive
    mkdir -p "$dir"
    (cd "$dir" && npm pack --silent "$package" >/dev/null && tar xzf ./*.tgz)
    # The plain build (not the threaded one, not the legacy-WebGL one).
    archive=
    for candidate in "$dir"/package/*-wasm.data; do
        case $candidate in *-thread-* | *-legacy-*) ;; *) archive=$candidate ;; esac
    done
    [ -n "$archive" ] || fail "no core archive in $package"
    7z x -y -o"$dir/core" "$archive" >/dev/null
    cp "$dir"/core/*_libretro.js "$site/$name.js"
    cp "$dir"/core/*_libretro.wasm "$site/$name.wasm"
}
unpack_core "$pcsx_package" pcsx_rearmed
unpack_core "$beetle_web_package" beetle
cp "$exe" "$site/pattern.exe"
cp "$work/disc/pattern.bin" "$work/disc/pattern.cue" "$site/"
for bios in scph5500 scph5501 scph5502; do cp "$rom" "$site/$bios.bin"; done
cat >"$site/retroarch.cfg" <<'EOF'
video_driver = "null"
audio_driver = "null"
input_driver = "null"
joypad_driver = "null"
savestate_thumbnail_enable = "false"
core_options_path = "/core.opt"
EOF
# Beetle PSX HW draws in software, as it does without a GPU to draw on.
printf 'beetle_psx_hw_renderer = "software"\n' >"$site/core.opt"

web_state() {
    local name=$1 query=$2 port
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 tools/psx/web/serve.py "$site" "$port" "$work/$name" 180 >"$work/$name.log" 2>&1 &
    local server=$!
    pids+=("$server")
    local sandbox=()
    [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
    mkdir -p "$work/chromium-$name"
    chromium --headless --disable-gpu --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync "${sandbox[@]}" \
        --user-data-dir="$work/chromium-$name" \
        "http://127.0.0.1:$port/state_page.html?$query&frames=300" >"$work/chromium-$name.log" 2>&1 &
    local browser=$!
    pids+=("$browser")
    wait "$server" || { cat "$work/$name.log" >&2; fail "the web build posted no state ($name)"; }
    stop "$browser"
    [ -s "$work/$name" ] || { cat "$work/$name.log" >&2; fail "the web build gave no state ($name)"; }
}
say "web builds: $pcsx_package, $beetle_web_package"
web_state web-pcsx-rearmed.state "core=pcsx_rearmed&content=pattern.exe&file=pattern.exe"
web_state web-beetle.state "core=beetle&content=pattern.cue&file=pattern.cue&file=pattern.bin&file=scph5500.bin&file=scph5501.bin&file=scph5502.bin&file=core.opt"
check "$work/web-pcsx-rearmed.state" "$work/web-beetle.state"

# --- Kept: the emulators' own files, the uncompressed large ones gzip'd.
cp "$work/mednafen-slot.mc0" "$work/mednafen-autosave.mca" "$work/retroarch-beetle-rzip.state" "$out/"
for name in retroarch-beetle.state web-pcsx-rearmed.state web-beetle.state; do
    gzip -9n <"$work/$name" >"$out/$name.gz"
done
say "states in $out:"
ls -l "$out"
