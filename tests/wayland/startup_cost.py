"""Start-up time and peak memory of the viewer beside the least SDL program that shows the same
two windows (bench/minimal_two_windows), in one headless sway, on SDL's Wayland driver and
through XWayland.

    /usr/bin/python3 startup_cost.py --build BUILD_DIR --user NAME [--runs N]

BUILD_DIR is configured with -DVRAMVIEW_BENCH=ON (for minimal_two_windows); run as root, with
NAME an unprivileged user that may read BUILD_DIR (tests/wayland/run.sh makes one). Each run is
timed from just before the process starts until sway's tree holds both of its windows mapped
(a window enters the tree with its first frame); the peak resident memory (VmHWM) is read half
a second later. Then, natively, the view switches 0 and 9 are typed in turn (through the
virtual keyboard, to the overview) and each is timed from just before the key is sent until
sway reports the Mode viewer's new title (both programs set it with the switch's resize and
redraw). The process is then killed. Prints the medians and the ratios of each pair, run in
turn in the same compositor.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wayland_suite import Sway, noise, write  # noqa: E402
from xdriver import end_process, wait_until  # noqa: E402


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def title_events(sway):
    """sway's window events, one JSON line each, read as they come."""
    return subprocess.Popen(["swaymsg", "--raw", "-t", "subscribe", "-m", '["window"]'],
                            env=dict(os.environ, **sway.env), stdout=subprocess.PIPE, text=True)


def next_title(events, cid, title, timeout=10):
    """When the container's title became title (the line's arrival)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        line = events.stdout.readline()
        if not line:
            break
        event = json.loads(line)
        container = event.get("container", {})
        if event.get("change") == "title" and container.get("id") == cid and \
                container.get("name") == title:
            return time.monotonic()
    raise RuntimeError("no title %r" % title)


def one_run(sway, argv, env, switches=0):
    full = dict(os.environ, **sway.env)
    full.pop("SDL_FRAMEBUFFER_ACCELERATION", None)
    full.update(env)
    for name, value in env.items():
        if value is None:
            full.pop(name)
    start = time.monotonic()
    proc = subprocess.Popen(sway.as_user + argv, env=full, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def both_mapped():
            views = sway.views(proc.pid)
            return len(views) == 2, views
        views = wait_until("both windows", both_mapped, timeout=20)
        elapsed = time.monotonic() - start
        time.sleep(0.5)
        peak = peak_kib(proc.pid)
        lags = []
        if switches:
            # SDL may have replaced a window to draw it through OpenGL: the ones there now.
            views = sway.views(proc.pid)
            modes = [cid for cid, v in views.items() if v["title"] == "Mode viewer"]
            if len(views) != 2 or len(modes) != 1:
                raise RuntimeError("windows before the switches: %r" % views)
            mode = modes[0]
            overview = [cid for cid in views if cid != mode][0]
            sway.command("[con_id=%d] focus" % overview)
            events = title_events(sway)
            try:
                time.sleep(0.3)  # subscribed before the first key
                for i in range(switches):
                    key, title = ("0", "24 BPP (MDEC) mode ") if i % 2 == 0 else \
                        ("9", "15 BPP mode ")
                    sent = time.monotonic()
                    sway.type_native(key)
                    lags.append(next_title(events, mode, title) - sent)
            finally:
                end_process(events)
        return elapsed, peak, lags
    finally:
        end_process(proc)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    root = tempfile.mkdtemp(prefix="vramview-cost-")
    os.chmod(root, 0o755)
    dump = write(os.path.join(root, "vram.bin"), noise(1))
    os.chmod(dump, 0o644)
    programs = (("vramview", [os.path.join(build, "vramview"), dump]),
                ("minimal_two_windows", [os.path.join(build, "bench", "minimal_two_windows")]))
    drivers = (("SDL's Wayland driver", {"SDL_VIDEODRIVER": "wayland", "DISPLAY": None}),
               ("XWayland (DISPLAY and WAYLAND_DISPLAY set)", {"SDL_VIDEODRIVER": None}))
    sway = Sway(args.user, root)
    try:
        for label, env in drivers:
            native = env.get("SDL_VIDEODRIVER") == "wayland"
            results = {}
            for name, argv in programs:
                one_run(sway, argv, env)  # warm-up: libraries in the page cache, XWayland up
            for _ in range(args.runs):
                for name, argv in programs:  # in turn, so both see the same machine
                    if not native:
                        results.setdefault(name, []).append(one_run(sway, argv, env))
                        continue
                    # Typed keys come from virtual keyboards that are gone afterwards; SDL 2.26
                    # may crash on the keymap a new client is then handed: a sway of its own.
                    own = Sway(args.user, root)
                    try:
                        results.setdefault(name, []).append(
                            one_run(own, argv, env, switches=10))
                    finally:
                        own.stop()
            print("%s, %d runs each:" % (label, args.runs))
            medians = {}
            for name, _ in programs:
                t = statistics.median(r[0] for r in results[name])
                m = statistics.median(r[1] for r in results[name])
                lags = [lag for r in results[name] for lag in r[2]]
                lag = statistics.median(lags) if lags else 0.0
                medians[name] = (t, m, lag)
                line = "  %-20s start-up %6.0f ms   peak memory %7.1f MiB" % (
                    name, t * 1000, m / 1024)
                if lags:
                    line += "   view switch %5.1f ms (median of %d)" % (lag * 1000, len(lags))
                print(line)
            (vt, vm, vl), (mt, mm, ml) = medians["vramview"], medians["minimal_two_windows"]
            line = "  ratio (viewer / minimal): start-up %.2f, memory %.2f" % (vt / mt, vm / mm)
            if ml:
                line += ", view switch %.2f" % (vl / ml)
            print(line)
    finally:
        sway.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
