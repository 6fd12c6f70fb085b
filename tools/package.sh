#!/usr/bin/env bash
# Makes the two packages of the viewer from a fresh clone, installing what the builds need:
#
#   tools/package.sh
#
# gives build-deb/vramview_VERSION_ARCH.deb (tools/build-deb.sh) and
# build-win/vramview-VERSION-windows-x86_64.zip (tools/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build-deb.sh build-deb
tools/build-windows.sh build-win
