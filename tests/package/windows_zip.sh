#!/usr/bin/env bash
# Checks the Windows zip that tools/build-windows.sh makes: exactly the .exe, the README, the
# pages under docs/ it links and the licence under one folder, and an .exe that carries the icon, the version and a manifest
# declaring per-monitor DPI awareness and long paths. Unpacks the files into EXTRACT_DIR, where
# tests/wine/smoke.sh runs the zip's own .exe.
#
#   tests/package/windows_zip.sh BUILD_DIR EXTRACT_DIR
#
# Needs icoutils (wrestool, icotool), unzip and python3. Exits non-zero when any check fails.
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR EXTRACT_DIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build_dir=$1
extract_dir=$2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt" 2>/dev/null)
[ -n "$version" ] || { echo "windows-zip: no configured build in $build_dir" >&2; exit 2; }
name=vramview-$version-windows-x86_64
zip=$build_dir/$name.zip
[ -f "$zip" ] || { echo "windows-zip: $zip not found; run tools/build-windows.sh" >&2; exit 2; }

# shellcheck source=../checks.sh
. "$here/../checks.sh"

want_files=$(printf '%s\n' "$name/LICENSE.txt" "$name/README.md" "$name/vramview.exe"
              for page in "$root"/docs/*.md "$root/docs/screenshot.png"; do
                  echo "$name/docs/$(basename "$page")"
              done)
check "the zip holds the .exe, the README, the pages it links and the licence in $name/" \
    "$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)" "$(LC_ALL=C sort <<<"$want_files")"

mkdir -p "$extract_dir"
# Only the zip's files are replaced: a Wine prefix kept beside them stays.
rm -rf "$extract_dir/vramview.exe" "$extract_dir/README.md" "$extract_dir/LICENSE.txt" \
    "$extract_dir/docs"
unzip -q -o "$zip" -d "$extract_dir/unpacked" || { echo "windows-zip: cannot unpack $zip" >&2; exit 1; }
mv "$extract_dir/unpacked/$name"/* "$extract_dir/" && rm -rf "$extract_dir/unpacked"
check "every relative link of the README and its pages names a file in the zip" \
    "$(dangling_links "$extract_dir")" ""
exe=$extract_dir/vramview.exe
check "README.md is the project's" "$(cmp "$root/README.md" "$extract_dir/README.md" && echo same)" same
check "LICENSE.txt is the project's licence" \
    "$(cmp "$root/LICENSE" "$extract_dir/LICENSE.txt" && echo same)" same

check "a GUI program" "$(x86_64-w64-mingw32-objdump -p "$exe" | awk '$1 == "Subsystem" {print $2, $3, $4}')" \
    "00000002 (Windows GUI)"

resources=$(mktemp -d)
trap 'rm -rf "$resources"' EXIT
# The icon group as an .ico again: every size drawn for it, 32 bits each.
wrestool -x -t 14 "$exe" >"$resources/icon.ico" 2>"$resources/wrestool.err"
check "the .exe's icon has every size" \
    "$(icotool -l "$resources/icon.ico" 2>&1 | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2x\3/p' | tr '\n' ' ')" \
    "16x16x32 20x20x32 24x24x32 32x32x32 40x40x32 48x48x32 64x64x32 256x256x32 "

# The holder and year as the licence names them.
copyright=$(sed -n 's/^Copyright (c) //p' "$root/LICENSE")
holder=${copyright#* }
quad=$version
while [ "$(tr -cd . <<<"$quad" | wc -c)" -lt 3 ]; do quad=$quad.0; done
wrestool -x --raw -t 16 "$exe" >"$resources/version.res" 2>>"$resources/wrestool.err"
check "the version resource gives the project's version" \
    "$("$here/pe_resources.py" version "$resources/version.res")" \
    "$(cat <<EOF
040904B0.CompanyName=$holder
040904B0.FileDescription=viewer for PlayStation GPU VRAM dumps
040904B0.FileVersion=$version
040904B0.InternalName=vramview
040904B0.LegalCopyright=Copyright (c) $copyright; MIT License
040904B0.OriginalFilename=vramview.exe
040904B0.ProductName=vramview
040904B0.ProductVersion=$version
fixed.FileOS=0x40004
fixed.FileType=0x1
fixed.FileVersion=$quad
fixed.ProductVersion=$quad
EOF
)"

# Resource 1 of type 24 is the manifest Windows applies when the process starts.
wrestool -x --raw -t 24 -n 1 "$exe" >"$resources/manifest.xml" 2>>"$resources/wrestool.err"
check "the manifest declares per-monitor DPI awareness and long paths" \
    "$("$here/pe_resources.py" manifest "$resources/manifest.xml")" \
    "$(cat <<EOF
assemblyIdentity.version=$quad
dpiAware=true/pm
dpiAwareness=PerMonitorV2, PerMonitor
longPathAware=true
requestedExecutionLevel=asInvoker
EOF
)"
[ -s "$resources/wrestool.err" ] && sed 's/^/wrestool: /' "$resources/wrestool.err"

echo "$zip: $(stat -c %s "$zip") bytes; vramview.exe $(stat -c %s "$exe") bytes"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
