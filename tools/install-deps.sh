#!/usr/bin/env bash
# Installs the Debian packages the viewer needs: `build` to build and run it, `package` to make
# its .deb, `test` for the test suites as well (sanitizers, fuzzer, X server, the window managers
# the end-to-end suite and the screens table run under, KDE's KWin with its Breeze frames among
# them, sway, weston, cage, phoc and their tools for the Wayland suite, the checks of the packages; the Windows build
# and Wine install their own), `screenshot` for tools/screenshot.sh.
set -euo pipefail

build_packages=(cmake ninja-build g++ libsdl2-dev zlib1g-dev libzstd-dev liblzma-dev libx11-dev python3)
# dpkg-buildflags and dpkg-shlibdeps (dpkg-dev), and file, which CPack's DEB generator runs.
package_packages=(dpkg-dev file)
# What the checks of the .deb and the Windows zip run.
package_check_packages=(lintian desktop-file-utils man-db icoutils unzip)
test_packages=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth x11-utils xdotool
               python3 python3-xlib procps openbox time i3 mutter wmctrl dbus-x11 libgl1-mesa-dri
               x11-xkb-utils xkb-data
               sway grim wtype xwayland libwayland-dev pkg-config weston cage phoc
               kwin-x11 kwin-style-breeze)

case "${1:-build}" in
    build) wanted=("${build_packages[@]}") ;;
    package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
    test) wanted=("${build_packages[@]}" "${test_packages[@]}" "${package_packages[@]}"
                  "${package_check_packages[@]}") ;;
    screenshot) wanted=("${build_packages[@]}" xvfb x11-utils xdotool imagemagick) ;;
    *) echo "usage: $0 [build|package|test|screenshot]" >&2; exit 2 ;;
esac

# One query for the whole list (one a package took most of a second).
declare -A installed=()
while read -r package status; do
    [ "$status" = "install ok installed" ] && installed[$package]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null)
missing=()
for package in "${wanted[@]}"; do
    [ -n "${installed[$package]:-}" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# apt and debconf talk on standard error even when all goes well ("delaying package
# configuration"): what they said is shown only when they fail.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { "${sudo[@]}" apt-get update -qq &&
       "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
