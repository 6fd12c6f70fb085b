#!/usr/bin/env bash
# Builds the Debian package of the viewer: a Release build with Debian's own compiler and linker
# flags (dpkg-buildflags, every hardening feature on), packed by CPack's DEB generator.
#
#   tools/build-deb.sh [BUILD_DIR [CMAKE_ARGS...]]     (default BUILD_DIR: build-deb)
#
# Gives BUILD_DIR/vramview_VERSION_ARCH.deb. CXXFLAGS from the environment are added to
# Debian's (e.g. CXXFLAGS=-Werror); CMAKE_ARGS go to the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build-deb}
[ $# -gt 0 ] && shift
tools/install-deps.sh package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) ${CXXFLAGS:-}"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRAMVIEW_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
# Only this build's package is left, so BUILD_DIR/vramview_*.deb names exactly one file.
rm -f "$build_dir"/vramview_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
for deb in "$build_dir"/vramview_*.deb; do
    echo "$deb ($(stat -c %s "$deb") bytes)"
done
