#!/usr/bin/env bash
# The viewer in real Wayland compositors: headless sway (pixman renderer) with XWayland, the
# viewer on SDL's Wayland driver and through XWayland, its windows read back with grim; and
# headless mutter, natively and through XWayland, its windows read back from XWayland; mutter
# nested and weston on its X11 backend, each in an Xvfb, the screen read from its root window;
# cage headless and, like phoc, on wlroots' X11 backend in an Xvfb, natively.
#
#   tests/wayland/run.sh BUILD_DIR [--full] [--only CASE]...
#
# BUILD_DIR holds vramview and tests/wayland/pointer_tool. sway refuses to run as root, so as
# root this makes an unprivileged user (vramview-wl, or VRAMVIEW_WAYLAND_USER) to run it; as
# another user it runs sway as that user. --full adds the cases kept out of CI. Needs Debian's
# sway, grim, wtype, xwayland, xdotool, mutter, weston, cage, phoc, dbus, xvfb, python3,
# python3-xlib. Ends with "N passed, N failed, N skipped".
set -uo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [--full] [--only CASE]..." >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # Debian's, which carries python3-xlib

for tool in sway grim wtype Xwayland xdotool setpriv mutter weston cage phoc dbus-run-session \
    Xvfb "$python"; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool (Debian packages: sway grim wtype xwayland xdotool util-linux mutter" \
            "weston cage phoc dbus xvfb python3-xlib)"
        echo "0 passed, 1 failed, 0 skipped"
        exit 1
    fi
done
if [ ! -x "$build/tests/wayland/pointer_tool" ]; then
    echo "missing $build/tests/wayland/pointer_tool (needs libwayland-dev when configured)"
    echo "0 passed, 1 failed, 0 skipped"
    exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
    user=${VRAMVIEW_WAYLAND_USER:-vramview-wl}
    if ! id "$user" >/dev/null 2>&1; then
        useradd --system --create-home --shell /usr/sbin/nologin "$user" || {
            echo "cannot create the user $user for sway"
            echo "0 passed, 1 failed, 0 skipped"
            exit 1
        }
    fi
else
    user=$(id -un)
fi
# The viewer runs as that user too (XWayland admits only sway's own user), so it runs from a
# copy the user can reach wherever the build is (a clone under root's home is closed to it).
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/tests/wayland"
cp "$build/vramview" "$stage/" && cp "$build/tests/wayland/pointer_tool" "$stage/tests/wayland/" &&
    chmod -R a+rX "$stage" || {
    echo "cannot copy the binaries to $stage"
    echo "0 passed, 1 failed, 0 skipped"
    exit 1
}

timeout -k 5 600 "$python" "$here/wayland_suite.py" --build "$stage" --user "$user" "$@"
