"""Counts, in Wayland compositors, the pixels of each of the viewer's pictures that the screen
does not show: at the start and in the 4, 8 and 24 BPP views, natively (SDL's Wayland driver)
and through the compositor's XWayland.

    /usr/bin/python3 tests/wayland/hidden_pixels.py --build BUILD_DIR --user NAME
        [--only COMPOSITOR]... [--driver native|XWayland] [--displays N] [--x11-size WxH]

Run as root, with NAME an unprivileged user that may read BUILD_DIR (tests/wayland/run.sh
makes one): sway and cage refuse root and run as NAME. The compositors: sway and phoc headless
(1920x1080) and cage headless (wlroots' headless output, 1280x720), their screens read with
grim; weston on its X11 backend, mutter nested, and phoc and cage on wlroots' X11 backend
("phoc-x11", "cage-x11"), each filling an Xvfb of its own (displays N to N + 3, by default :350
to :353; 1920x1080, the last two of the size --x11-size gives), their screens read from that
Xvfb's root window. Keys go in as a user's would: through the virtual keyboard (wtype) to
native windows of headless sway and phoc (cage offers none: headless, only its start is
measured natively), through XTEST to their XWayland, and through the host Xvfb's XTEST into the
nested compositors' windows, which hand them to the focused client.

Needs what tests/wayland/run.sh needs.

Each picture is looked for on the screen as screen_search.py does; the pixels of it that the
screen does not show where it was found are hidden. Prints a markdown table, one row a
compositor and driver.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import wayland_suite as ws  # noqa: E402
from nested import Nested  # noqa: E402
from screen_search import hidden_pixels  # noqa: E402
from wlroots import Wlroots  # noqa: E402
from suite import State, expectations, noise, write  # noqa: E402
from xdriver import Failure  # noqa: E402

SETTLE = 1.5  # seconds for the windows to be placed and drawn after a step
VIEWS = (("start", "", State()), ("4 BPP", "shift+1", State(view="4", clut=True)),
         ("8 BPP", "shift+2", State(view="8", clut=True, marker=(256, 192))),
         ("24 BPP", "0", State(view="24")))


class SwayHost:
    """The Wayland suite's headless sway at 1920x1080."""

    def __init__(self, root, user):
        ws.OUTPUT = (1920, 1080)
        self.sway = ws.Sway(user, root)
        self.env = self.sway.env
        self.as_user = self.sway.as_user

    def screen(self):
        return self.sway.screen()

    def type(self, chord, xwayland):
        if xwayland:
            ws.type_xtest(self.sway, chord)
        else:
            self.sway.type_native(chord)

    def stop(self):
        self.sway.stop()


# -- the measurement ------------------------------------------------------------------------------

def steady_hidden_pixels(host, expected):
    """The hidden pixels once two readings half a second apart agree (the viewer may still be
    putting both pictures in one window after a refused place), or the last of 20 readings."""
    last = hidden_pixels(host.screen(), expected["overview"], expected["mode"])
    for _ in range(20):
        time.sleep(0.5)
        now = hidden_pixels(host.screen(), expected["overview"], expected["mode"])
        if now == last:
            break
        last = now
    return last


def measure(host, build, dump, vram, xwayland, work):
    env = dict(os.environ, **host.env)
    for name in ("SDL_VIDEODRIVER", "SDL_FRAMEBUFFER_ACCELERATION"):
        env.pop(name, None)
    if not xwayland:
        env["SDL_VIDEODRIVER"] = "wayland"
        env.pop("DISPLAY", None)
    err = open(os.path.join(work, "viewer.err"), "wb")
    proc = subprocess.Popen(host.as_user + [os.path.join(build, "vramview"), dump], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                            cwd=work)
    cells = []
    try:
        time.sleep(2 * SETTLE)
        for label, keys, state in VIEWS:
            if proc.poll() is not None:
                raise Failure("the viewer ended with %d" % proc.returncode)
            if keys:
                try:
                    if isinstance(host, Nested):
                        host.type(keys)
                    else:
                        host.type(keys, xwayland)
                except subprocess.CalledProcessError as e:
                    # cage offers no virtual keyboard: the views after the start are not reached.
                    print("  %s: no keys (%s)" % (label, e.stderr.decode(errors="replace").strip()),
                          file=sys.stderr)
                    cells += [None] * (len(VIEWS) - len(cells))
                    break
                time.sleep(SETTLE)
            expected = expectations(vram, state)
            cells.append(steady_hidden_pixels(host, expected))
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        err.close()
    return cells


def cell(counts, which):
    return "—" if counts is None else "{:,}".format(counts[which])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--only", action="append",
                        choices=("sway", "weston", "mutter", "phoc", "cage", "phoc-x11",
                                 "cage-x11"))
    parser.add_argument("--driver", choices=("native", "XWayland"))
    parser.add_argument("--displays", type=int, default=350,
                        help="the first of the four Xvfb display numbers used")
    parser.add_argument("--x11-size", default="1920x1080",
                        help="the Xvfb's size, and the output's, of phoc-x11 and cage-x11")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    size = tuple(int(v) for v in args.x11_size.split("x"))
    root = tempfile.mkdtemp(prefix="vramview-hidden-wl-")
    os.chmod(root, 0o755)
    vram = noise(33)
    dump = write(os.path.join(root, "vram.bin"), vram)
    os.chmod(dump, 0o644)
    makers = {
        "sway": lambda: SwayHost(root, args.user),
        "weston": lambda: Nested("weston", root, args.displays),
        "mutter": lambda: Nested("mutter", root, args.displays + 1),
        "phoc": lambda: Wlroots("phoc", root, args.user),
        "cage": lambda: Wlroots("cage", root, args.user),
        "phoc-x11": lambda: Wlroots("phoc", root, args.user, "x11", args.displays + 2, size),
        "cage-x11": lambda: Wlroots("cage", root, args.user, "x11", args.displays + 3, size),
    }
    print("| compositor | SDL's driver | hidden, overview (start · 4 · 8 · 24 BPP) | "
          "hidden, Mode viewer (start · 4 · 8 · 24 BPP) |")
    print("|---|---|---|---|")
    failed = 0
    try:
        for name, make in makers.items():
            if args.only and name not in args.only:
                continue
            for driver in ("native", "XWayland"):
                if args.driver not in (None, driver):
                    continue
                work = tempfile.mkdtemp(prefix="run-", dir=root)
                os.chmod(work, 0o777)
                host = None
                try:
                    host = make()
                    cells = measure(host, build, dump, vram, driver == "XWayland", work)
                    print("| %s | %s | %s | %s |" % (
                        name, driver, " · ".join(cell(c, 0) for c in cells),
                        " · ".join(cell(c, 1) for c in cells)), flush=True)
                except Exception as e:  # noqa: BLE001 - one compositor's failure is reported
                    failed += 1
                    print("| %s | %s | failed: %s |  |" % (name, driver, e), flush=True)
                finally:
                    if host:
                        host.stop()
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
