#!/usr/bin/env bash
# Cross-builds vramview.exe for 64-bit Windows with MinGW-w64, and the zip that ships it.
#
#   tools/build-windows.sh [BUILD_DIR [CMAKE_ARGS...]]     (default BUILD_DIR: build-win)
#
# SDL2 is built for the target from Debian's own source package of the SDL2 version installed
# here (libsdl2-dev), fetched with `apt-get source` from the archive apt already uses, and
# installed as static libraries into BUILD_DIR/sdl2-prefix. That prefix is the cache: while it
# holds the same SDL2 version, later runs skip everything about SDL. zlib is built the same way
# from the source of the installed zlib1g-dev, into BUILD_DIR/zlib-prefix, and zstd and xz
# (liblzma) by their own CMake builds from the sources of the installed libzstd-dev and
# liblzma-dev, into BUILD_DIR/zstd-prefix and BUILD_DIR/xz-prefix. The result is a single
# BUILD_DIR/vramview.exe with SDL, zlib, zstd, liblzma, the GCC runtime and the C++ library linked in, and
# BUILD_DIR/vramview-VERSION-windows-x86_64.zip with it, the README and the licence. CMAKE_ARGS go
# to the viewer's configure step (e.g. -DCMAKE_CXX_FLAGS=-Werror).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build_dir=${1:-build-win}
[ $# -gt 0 ] && shift
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
prefix=$build_dir/sdl2-prefix
stamp=$prefix/source-version
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

apt_update() {
    "${sudo[@]}" apt-get update -qq
}

install_missing() {
    local missing=() package
    for package in "$@"; do
        is_installed "$package" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_update
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Runs a command with its output in LOG; shows the end of the log when it fails.
logged() {
    local log=$1
    shift
    if ! "$@" >>"$log" 2>&1; then
        echo "build-windows: failed: $*" >&2
        tail -n 40 "$log" >&2
        return 1
    fi
}

# True when apt knows the source package at exactly this version.
source_known() {
    # grep reads all of it (no -q): apt-cache killed by a closed pipe would fail the pipeline.
    apt-cache showsrc "$1" 2>/dev/null | grep -x "Version: $2" >/dev/null
}

# Adds source entries for the same archives and suites as the binary ones, in a file of its own.
add_source_entries() {
    local binary_list=/etc/apt/sources.list.d/debian.sources
    local source_list=/etc/apt/sources.list.d/debian-src.sources
    if [ ! -f "$binary_list" ]; then
        echo "build-windows: $binary_list not found; add a deb-src entry for it by hand" >&2
        return 1
    fi
    if [ ! -f "$source_list" ]; then
        echo "Adding $source_list: deb-src for the archives in $binary_list"
        sed 's/^Types:.*/Types: deb-src/' "$binary_list" | "${sudo[@]}" tee "$source_list" >/dev/null
    fi
    apt_update
}

# Unpacks SDL2's Debian source (Debian's patches applied) under WORK; sets sdl_source.
fetch_sdl_source() {
    local work=$1 log=$2
    source_known "$sdl_package" "$sdl_version" || add_source_entries
    if ! source_known "$sdl_package" "$sdl_version"; then
        echo "build-windows: apt has no source for $sdl_package $sdl_version" >&2
        return 1
    fi
    mkdir -p "$work"
    (cd "$work" && logged "$log" apt-get source --only-source "$sdl_package=$sdl_version")
    sdl_source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$sdl_package-*" | head -n 1)
    if [ -z "$sdl_source" ] || [ ! -f "$sdl_source/CMakeLists.txt" ]; then
        echo "build-windows: no unpacked SDL2 source in $work" >&2
        return 1
    fi
}

# The viewer uses SDL's video subsystem (the Windows backend), events and software surfaces
# only, so the rest is left out to keep the build short.
build_sdl() {
    local work=$build_dir/sdl2-work
    local log=$work/build.log
    local start=$SECONDS
    rm -rf "$work" "$prefix" "$prefix.partial"
    mkdir -p "$work"
    fetch_sdl_source "$work/src" "$log"
    echo "Building SDL2 $sdl_version for Windows (log: $log)"
    logged "$log" cmake -S "$sdl_source" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_CCACHE=OFF \
        -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
        -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
        -DSDL_RENDER=OFF -DSDL_RENDER_D3D=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF \
        -DSDL_VULKAN=OFF -DSDL_DIRECTX=OFF -DSDL_WASAPI=OFF -DSDL_XINPUT=OFF \
        -DSDL_VIRTUAL_JOYSTICK=OFF -DSDL_OFFSCREEN=OFF -DSDL_DUMMYVIDEO=OFF
    logged "$log" cmake --build "$work/build" -j "$jobs"
    logged "$log" cmake --install "$work/build"
    echo "$sdl_package $sdl_version" >"$prefix.partial/source-version"
    # Renamed into place only when whole, so an interrupted run never leaves a prefix that
    # looks cached.
    mv "$prefix.partial" "$prefix"
    rm -rf "$work"
    echo "SDL2 for Windows built in $((SECONDS - start)) s"
}

# The zip, by CPack from the build's install rules: the .exe (stripped), README.md, LICENSE.txt.
package_zip() {
    rm -f "$build_dir"/vramview-*-windows-x86_64.zip
    (cd "$build_dir" && cpack -G ZIP >/dev/null)
    local zip
    for zip in "$build_dir"/vramview-*-windows-x86_64.zip; do
        echo "$zip ($(stat -c %s "$zip") bytes)"
    done
}

# Unpacks Debian's source of PACKAGE at VERSION under DIR (logging to LOG) and checks that it
# holds FILE; sets fetched_source to the unpacked folder.
fetch_source() {
    local package=$1 version=$2 dir=$3 log=$4 file=$5
    source_known "$package" "$version" || add_source_entries
    if ! source_known "$package" "$version"; then
        echo "build-windows: apt has no source for $package $version" >&2
        return 1
    fi
    (cd "$dir" && logged "$log" apt-get source --only-source "$package=$version")
    fetched_source=$(find "$dir" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
    if [ -z "$fetched_source" ] || [ ! -f "$fetched_source/$file" ]; then
        echo "build-windows: no unpacked $package source in $dir" >&2
        return 1
    fi
}

# zlib's library sources compiled straight into a static libz.a: Debian's source has no Windows
# makefile, and its CMake build would hand the viewer the DLL's import library.
build_zlib() {
    local work=$build_dir/zlib-work
    local log=$work/build.log
    local start=$SECONDS
    local source
    rm -rf "$work" "$zlib_prefix" "$zlib_prefix.partial"
    mkdir -p "$work/src" "$work/obj" "$zlib_prefix.partial/include" "$zlib_prefix.partial/lib"
    fetch_source "$zlib_package" "$zlib_version" "$work/src" "$log" zlib.h
    source=$fetched_source
    echo "Building zlib $zlib_version for Windows (log: $log)"
    local name
    for name in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
                inflate inftrees trees uncompr zutil; do
        logged "$log" x86_64-w64-mingw32-gcc -O2 -c "$source/$name.c" -o "$work/obj/$name.o"
    done
    logged "$log" x86_64-w64-mingw32-ar rcs "$zlib_prefix.partial/lib/libz.a" "$work"/obj/*.o
    cp "$source/zlib.h" "$source/zconf.h" "$zlib_prefix.partial/include/"
    echo "$zlib_package $zlib_version" >"$zlib_prefix.partial/source-version"
    mv "$zlib_prefix.partial" "$zlib_prefix"
    rm -rf "$work"
    echo "zlib for Windows built in $((SECONDS - start)) s"
}

# A library with a CMake build of its own (zstd, xz), built static from Debian's source of the
# installed version into PREFIX: NAME, PACKAGE, VERSION, the folder of its CMakeLists.txt in the
# source, the one target to build and the install component that holds it (or - for the whole
# build), then its CMake options.
build_cmake_library() {
    local name=$1 package=$2 version=$3 prefix_dir=$4 cmake_dir=$5 target=$6 component=$7
    shift 7
    local work=$build_dir/$name-work
    local log=$work/build.log
    local start=$SECONDS
    local source
    rm -rf "$work" "$prefix_dir" "$prefix_dir.partial"
    mkdir -p "$work/src"
    fetch_source "$package" "$version" "$work/src" "$log" "$cmake_dir/CMakeLists.txt"
    source=$fetched_source
    echo "Building $name $version for Windows (log: $log)"
    logged "$log" cmake -S "$source/$cmake_dir" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix_dir.partial" "$@"
    if [ "$target" = - ]; then
        logged "$log" cmake --build "$work/build" -j "$jobs"
        logged "$log" cmake --install "$work/build"
    else
        logged "$log" cmake --build "$work/build" -j "$jobs" --target "$target"
        logged "$log" cmake --install "$work/build" --component "$component"
    fi
    echo "$package $version" >"$prefix_dir.partial/source-version"
    mv "$prefix_dir.partial" "$prefix_dir"
    rm -rf "$work"
    echo "$name for Windows built in $((SECONDS - start)) s"
}

# Builds NAME from the source of the installed DEV_PACKAGE into PREFIX unless it is cached there;
# the rest as for build_cmake_library.
cached_or_built() {
    local name=$1 dev_package=$2 prefix_dir=$3
    shift 3
    local package version
    package=$(dpkg-query -W -f='${source:Package}' "$dev_package")
    version=$(dpkg-query -W -f='${source:Version}' "$dev_package")
    if [ -f "$prefix_dir/source-version" ] &&
        [ "$(cat "$prefix_dir/source-version")" = "$package $version" ]; then
        echo "$name $version for Windows: cached in $prefix_dir"
    else
        build_cmake_library "$name" "$package" "$version" "$prefix_dir" "$@"
    fi
}

# libsdl2-dev, zlib1g-dev, libzstd-dev and liblzma-dev name the versions to build; the compilers
# and apt-get source do the rest.
install_missing g++-mingw-w64-x86-64 dpkg-dev cmake ninja-build libsdl2-dev zlib1g-dev libzstd-dev \
    liblzma-dev
sdl_package=$(dpkg-query -W -f='${source:Package}' libsdl2-dev)
sdl_version=$(dpkg-query -W -f='${source:Version}' libsdl2-dev)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sdl_package $sdl_version" ]; then
    echo "SDL2 $sdl_version for Windows: cached in $prefix"
else
    build_sdl
fi
zlib_prefix=$build_dir/zlib-prefix
zlib_package=$(dpkg-query -W -f='${source:Package}' zlib1g-dev)
zlib_version=$(dpkg-query -W -f='${source:Version}' zlib1g-dev)
if [ -f "$zlib_prefix/source-version" ] &&
    [ "$(cat "$zlib_prefix/source-version")" = "$zlib_package $zlib_version" ]; then
    echo "zlib $zlib_version for Windows: cached in $zlib_prefix"
else
    build_zlib
fi

# zstd's decoder alone (the viewer never compresses), without its x86-64 assembly, which is
# written for ELF.
zstd_prefix=$build_dir/zstd-prefix
cached_or_built zstd libzstd-dev "$zstd_prefix" build/cmake - - \
    -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
    -DZSTD_BUILD_COMPRESSION=OFF -DZSTD_BUILD_DICTBUILDER=OFF -DZSTD_LEGACY_SUPPORT=OFF \
    -DZSTD_MULTITHREAD_SUPPORT=OFF -DCMAKE_C_FLAGS=-DZSTD_DISABLE_ASM
# liblzma alone, without the xz programs around it.
xz_prefix=$build_dir/xz-prefix
cached_or_built xz liblzma-dev "$xz_prefix" . liblzma liblzma_Development -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_NLS=OFF -DENABLE_THREADS=OFF

start=$SECONDS
cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix;$zlib_prefix;$zstd_prefix;$xz_prefix" \
    -DVRAMVIEW_TESTS=OFF "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs" --target vramview pixel_levels
echo "vramview.exe built in $((SECONDS - start)) s: $build_dir/vramview.exe" \
    "($(stat -c %s "$build_dir/vramview.exe") bytes)"
package_zip
