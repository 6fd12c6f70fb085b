# An X server of a script's own, on a display Xvfb picks itself (so that runs side by side never
# take the same one). Sourced by the scripts that need one, never run:
#
#   start_xvfb DIR WxHxDEPTH [XVFB_OPTION...]
#
# sets xvfb_pid and xvfb_display (":N") once the server accepts clients, and keeps its log in
# DIR/xvfb.log. When it does not start, the log goes to standard error, nothing is left running
# and the status is 1. The caller stops the server (stop_processes "$xvfb_pid").
#
#   stop_processes [PID...]
#
# ends each of the script's own background processes and waits for it, so none outlives the
# script; an empty or finished PID is passed over.

start_xvfb() {
    local dir=$1 screen=$2
    shift 2
    : >"$dir/xvfb-display"
    # The display number is written to descriptor 3 when the server is ready.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$dir/xvfb-display" \
        >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local number= _
    for _ in $(seq 200); do
        [ -s "$dir/xvfb-display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    number=$(tr -dc 0-9 <"$dir/xvfb-display")
    if [ -z "$number" ]; then
        echo "Xvfb did not start ($screen):" >&2
        cat "$dir/xvfb.log" >&2
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
        return 1
    fi
    xvfb_display=:$number
}

stop_processes() {
    local pid
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        # Safe under set -e: a process that already ended is no failure here.
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
