#!/usr/bin/env bash
# Checks the Debian package as a user gets it. Before installing: its fields, its files, its
# dependencies against the libraries the binary loads, lintian (no error), the desktop entry
# (desktop-file-validate) and the manual page (man --warnings). Then it is installed with
# apt-get, the installed viewer is started from the desktop entry's command under a private
# Xvfb (tests/package/installed_viewer.py), `man vramview` must render, and the package is
# removed again.
#
#   tests/package/deb.sh DEB_BUILD_DIR LINUX_BUILD_DIR
#
# DEB_BUILD_DIR holds one vramview_*.deb (tools/build-deb.sh); LINUX_BUILD_DIR holds
# make_demo_dump. Installs and removes through apt-get as root or through sudo; refuses to run
# when vramview is installed already, so that it never removes a package it did not install.
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 DEB_BUILD_DIR LINUX_BUILD_DIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build_dir=$(cd "$1" && pwd) || exit 2
make_dump=$(cd "$2" && pwd)/make_demo_dump
debs=("$build_dir"/vramview_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "deb: want exactly one vramview_*.deb in $build_dir, found: ${debs[*]}" >&2
    exit 2
fi
deb=${debs[0]}
[ -x "$make_dump" ] || { echo "deb: $make_dump not found; build it first" >&2; exit 2; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300)
is_installed() {
    dpkg-query -W -f='${Status}' vramview 2>/dev/null | grep -q "install ok installed"
}
if is_installed || [ -e /usr/bin/vramview ]; then
    echo "deb: vramview is installed already; remove it first (apt-get purge vramview)" >&2
    exit 2
fi

work=$(mktemp -d)
installed=
cleanup() {
    if [ -n "$installed" ] && is_installed; then
        "${apt[@]}" purge vramview >/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# shellcheck source=../checks.sh
. "$here/../checks.sh"

# --- The package as a file ---------------------------------------------------------------------

field() {
    dpkg-deb -f "$deb" "$1"
}
check "name, version, architecture, section" \
    "$(field Package) $(field Version) $(field Architecture) $(field Section)" \
    "vramview $version $(dpkg --print-architecture) graphics"
check "maintainer is a name and an address" \
    "$(field Maintainer | grep -cE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+\.[^<>@ ]+>$')" 1
check "description: a synopsis and an extended text" \
    "$(field Description | awk 'NR == 1 {s = length($0) > 0} NR > 1 {n++} END {print s, (n > 2)}')" \
    "1 1"

# Each library the binary asks for, with the package that holds it: every one of those packages
# must be a dependency with a minimum version, as dpkg-shlibdeps gives them.
dpkg-deb -x "$deb" "$work/root"
depends=$(field Depends)
needed=$(readelf -d "$work/root/usr/bin/vramview" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
missing=
for library in $needed; do
    package=$(dpkg -S "*/$multiarch/$library" 2>/dev/null | awk -F': ' -v lib="/$multiarch/$library" \
        'substr($2, length($2) - length(lib) + 1) == lib {sub(/:.*/, "", $1); print $1; exit}')
    pattern=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$package")
    if [ -z "$package" ] || ! grep -qE "(^|, )$pattern \(>= [^)]+\)(,|$)" <<<"$depends"; then
        missing+="$library (${package:-no package}) "
    fi
done
check "Depends names the package of every library the binary loads ($(tr '\n' ' ' <<<"$needed"))" \
    "$missing" ""
check "SDL2 among the dependencies" "$(grep -o 'libsdl2-2.0-0 (>= [^)]*)' <<<"$depends" | wc -l)" 1

contents=$(dpkg-deb -c "$deb" | awk '{print $6, $1, $2}' | LC_ALL=C sort)
want_files="./usr/bin/vramview -rwxr-xr-x root/root
./usr/share/applications/vramview.desktop -rw-r--r-- root/root
./usr/share/doc/vramview/LICENSE -rw-r--r-- root/root
./usr/share/doc/vramview/README.md -rw-r--r-- root/root
./usr/share/doc/vramview/changelog.gz -rw-r--r-- root/root
./usr/share/doc/vramview/copyright -rw-r--r-- root/root"
# The pages the README links, and its screenshot.
for page in "$root"/docs/*.md "$root/docs/screenshot.png"; do
    want_files+=$'\n'"./usr/share/doc/vramview/docs/$(basename "$page") -rw-r--r-- root/root"
done
for size in 128 16 22 24 256 32 48 64; do
    want_files+=$'\n'"./usr/share/icons/hicolor/${size}x$size/apps/vramview.png -rw-r--r-- root/root"
done
want_files+=$'\n'"./usr/share/man/man1/vramview.1.gz -rw-r--r-- root/root"
check "the files, their modes and owners" "$(grep -v ' d' <<<"$contents")" \
    "$(LC_ALL=C sort <<<"$want_files")"
check "every relative link of the installed README and its pages names an installed file" \
    "$(dangling_links "$work/root/usr/share/doc/vramview")" ""
check "every directory is 0755 root/root" \
    "$(grep ' d' <<<"$contents" | awk '$2 != "drwxr-xr-x" || $3 != "root/root"')" ""

sizes=
for png in "$work"/root/usr/share/icons/hicolor/*/apps/vramview.png; do
    dir=$(basename "$(dirname "$(dirname "$png")")")
    sizes+="$dir:$(file -b "$png" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\), 8-bit\/color RGBA.*/\1x\2/p') "
done
check "each icon is an RGBA PNG of its directory's size" "$sizes" \
    "128x128:128x128 16x16:16x16 22x22:22x22 24x24:24x24 256x256:256x256 32x32:32x32 48x48:48x48 64x64:64x64 "
check "the licence and the copyright file carry the project's licence" \
    "$(cmp "$root/LICENSE" "$work/root/usr/share/doc/vramview/LICENSE" && echo same) $(grep -c '^License: Expat$' "$work/root/usr/share/doc/vramview/copyright")" \
    "same 1"
check "the changelog's entry is this version" \
    "$(zcat "$work/root/usr/share/doc/vramview/changelog.gz" | head -n 1 | cut -d ' ' -f 1-2)" \
    "vramview ($version)"

# --- lintian, the desktop entry, the manual page ----------------------------------------------

echo "--- lintian (errors fail; warnings and notes are listed)"
lintian --fail-on error --display-info --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' |
    tee "$work/lintian.log"
lintian_status=${PIPESTATUS[0]}
check "lintian reports no error" "$lintian_status $(grep -c '^E: ' "$work/lintian.log")" "0 0"

desktop=$work/root/usr/share/applications/vramview.desktop
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1
desktop_status=$?
sed 's/^/desktop-file-validate: /' "$work/desktop.log"
check "desktop-file-validate passes the desktop entry (hints allowed)" \
    "$desktop_status $(grep -c -E ': (error|warning): ' "$work/desktop.log")" "0 0"

zcat "$work/root/usr/share/man/man1/vramview.1.gz" >"$work/vramview.1"
MANWIDTH=80 man --warnings -E UTF-8 -l "$work/vramview.1" >/dev/null 2>"$work/man-warnings.log"
check "man --warnings has nothing to say on the manual page" "$(cat "$work/man-warnings.log")" ""

# --- Installed -------------------------------------------------------------------------------

echo "--- apt-get install $deb"
installed=yes
if ! "${apt[@]}" install --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log"
fi
check "apt-get installs the package" "$(is_installed && echo installed)" installed
if is_installed; then
    "$make_dump" "$work/demo.bin" >/dev/null
    /usr/bin/python3 "$here/installed_viewer.py" /usr/share/applications/vramview.desktop \
        "$work/demo.bin"
    check "the installed viewer, started by the desktop entry's command" "$?" 0

    check "man finds the installed page" "$(man -w vramview 2>&1)" /usr/share/man/man1/vramview.1.gz
    page=$(MANWIDTH=80 man -P cat vramview 2>"$work/man.log")
    check "man vramview renders, without messages" \
        "$(grep -c -E '^(NAME|SYNOPSIS|KEYS|EXIT STATUS|ENVIRONMENT)$' <<<"$page") $(cat "$work/man.log")" \
        "5 "
    check "the desktop entry's icon is in the theme" \
        "$(ls /usr/share/icons/hicolor/*/apps/"$(sed -n 's/^Icon=//p' /usr/share/applications/vramview.desktop)".png | wc -l)" 8

    echo "--- apt-get purge vramview"
    "${apt[@]}" purge vramview >"$work/apt.log" 2>&1 || cat "$work/apt.log"
    check "removing it leaves no file of it" \
        "$(is_installed && echo installed) $(ls /usr/bin/vramview /usr/share/man/man1/vramview.1.gz /usr/share/applications/vramview.desktop /usr/share/doc/vramview 2>/dev/null)" " "
fi

echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, installed size $(field Installed-Size) KiB"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
