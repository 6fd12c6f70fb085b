# How the end-to-end scripts begin: the build directory as the first argument (taken off the
# arguments, into `build`), start_xvfb, and Debian's interpreter in `python`, the one that
# carries the python3-xlib module. Sourced right after `set -uo pipefail`, never run; the caller
# sets `usage_rest` to what its usage line names after BUILD_DIR.
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR $usage_rest" >&2
    exit 2
fi
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
# start_xvfb
. "$here/../../tools/xvfb.sh"
python=/usr/bin/python3
