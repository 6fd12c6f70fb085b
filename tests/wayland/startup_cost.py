"""Start-up time and peak memory of the viewer beside the least SDL program that shows the same
two windows (bench/minimal_two_windows), in one headless sway, on SDL's Wayland driver and
through XWayland.

    /usr/bin/python3 startup_cost.py --build BUILD_DIR --user NAME [--runs N]

BUILD_DIR is configured with -DVRAMVIEW_BENCH=ON (for minimal_two_windows); run as root, with
NAME an unprivileged user that may read BUILD_DIR (tests/wayland/run.sh makes one). Each run is
timed from just before the process starts until sway's tree holds both of its windows mapped
(a window enters the tree with its first frame); the peak resident memory (VmHWM) is read half
a second later, and the process is killed. Prints the medians and the ratios of each pair, run
in turn in the same compositor.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wayland_suite import Sway, noise, write  # noqa: E402
from xdriver import wait_until  # noqa: E402


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def one_run(sway, argv, env):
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
            return len(views) == 2, len(views)
        wait_until("both windows", both_mapped, timeout=20)
        elapsed = time.monotonic() - start
        time.sleep(0.5)
        return elapsed, peak_kib(proc.pid)
    finally:
        proc.kill()
        proc.wait()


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
            results = {}
            for name, argv in programs:
                one_run(sway, argv, env)  # warm-up: libraries in the page cache, XWayland up
            for _ in range(args.runs):
                for name, argv in programs:  # in turn, so both see the same machine
                    results.setdefault(name, []).append(one_run(sway, argv, env))
            print("%s, %d runs each:" % (label, args.runs))
            medians = {}
            for name, _ in programs:
                t = statistics.median(r[0] for r in results[name])
                m = statistics.median(r[1] for r in results[name])
                medians[name] = (t, m)
                print("  %-20s start-up %6.0f ms   peak memory %7.1f MiB" % (name, t * 1000,
                                                                           m / 1024))
            (vt, vm), (mt, mm) = medians["vramview"], medians["minimal_two_windows"]
            print("  ratio (viewer / minimal): start-up %.2f, memory %.2f" % (vt / mt, vm / mm))
    finally:
        sway.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
