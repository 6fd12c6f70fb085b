"""Counts, in Wayland compositors, the pixels of each of the viewer's pictures that the screen
does not show: at the start and in the 4, 8 and 24 BPP views, natively (SDL's Wayland driver)
and through the compositor's XWayland.

    /usr/bin/python3 tests/wayland/hidden_pixels.py --build BUILD_DIR --user NAME
        [--only COMPOSITOR]... [--driver native|XWayland]

Run as root, with NAME an unprivileged user that may read BUILD_DIR (tests/wayland/run.sh
makes one): sway and cage refuse root and run as NAME. The compositors: sway and phoc headless
(1920x1080) and cage headless (wlroots' headless output, 1280x720), their screens read with
grim; weston on its X11 backend and mutter nested, each in a 1920x1080 Xvfb of its own
(displays :350 and :351), their screens read from that Xvfb's root window. Keys go in as a
user's would: through the virtual keyboard (wtype) to native windows of the wlroots
compositors, through XTEST to their XWayland, and through the host Xvfb's XTEST into weston's
and mutter's windows, which hand them to the focused client.

Needs, besides what tests/wayland/run.sh needs, Debian's weston, phoc and cage (which
tools/install-deps.sh does not install: the script is not part of tools/check.sh).

Each picture is looked for on the screen as screen_search.py does; the pixels of it that the
screen does not show where it was found are hidden. Prints a markdown table, one row a
compositor and driver.
"""

import argparse
import os
import pwd
import re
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
from nested import Nested, end_group  # noqa: E402
from screen_search import hidden_pixels  # noqa: E402
from suite import State, expectations, noise, write  # noqa: E402
from xdriver import Failure, wait_until  # noqa: E402

SETTLE = 1.5  # seconds for the windows to be placed and drawn after a step
VIEWS = (("start", "", State()), ("4 BPP", "shift+1", State(view="4", clut=True)),
         ("8 BPP", "shift+2", State(view="8", clut=True, marker=(256, 192))),
         ("24 BPP", "0", State(view="24")))
WLR_ENV = {"WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}


class Wlroots:
    """phoc or cage, headless, read with grim; cage (which refuses root) as the user."""

    def __init__(self, kind, root, user, command):
        self.kind = kind
        self.user = pwd.getpwnam(user)
        self.runtime = tempfile.mkdtemp(prefix="rt-", dir="/tmp")
        self.dir = tempfile.mkdtemp(prefix=kind + "-", dir=root)
        os.chmod(self.dir, 0o755)
        self.log = open(os.path.join(self.dir, kind + ".log"), "wb")
        self.display_file = os.path.join(self.dir, "display")
        env = dict(WLR_ENV, PATH="/usr/bin:/bin", XDG_RUNTIME_DIR=self.runtime,
                   HOME=self.user.pw_dir if kind == "cage" else os.environ.get("HOME", "/root"))
        self.prefix = []
        # The program the compositor starts writes the X display it names, then runs command.
        child = "echo \"$DISPLAY\" > %s; exec %s" % (self.display_file, command)
        if kind == "cage":
            os.chown(self.runtime, self.user.pw_uid, self.user.pw_gid)
            os.chown(self.dir, self.user.pw_uid, self.user.pw_gid)
            self.prefix = ["setpriv", "--reuid=%d" % self.user.pw_uid,
                           "--regid=%d" % self.user.pw_gid, "--init-groups"]
            argv = self.prefix + ["cage", "--", "sh", "-c", child]
        else:
            conf = os.path.join(self.dir, "phoc.ini")
            with open(conf, "w") as f:
                f.write("[output:HEADLESS-1]\nmode = 1920x1080\n[core]\nxwayland = true\n")
            argv = ["phoc", "-C", conf, "-E", "sh -c '%s'" % child]
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.env = {"XDG_RUNTIME_DIR": self.runtime}
        self.as_user = self.prefix
        wait_until(kind + "'s displays", self._displays, timeout=20)

    def _displays(self):
        if self.proc.poll() is not None:
            raise Failure("%s exited with %d" % (self.kind, self.proc.returncode))
        names = [n for n in os.listdir(self.runtime) if re.fullmatch(r"wayland-\d+", n)]
        if not names or not os.path.exists(self.display_file):
            return False, None
        with open(self.display_file) as f:
            name = f.read().strip()
        self.env["WAYLAND_DISPLAY"] = names[0]
        if name:
            self.env["DISPLAY"] = name
        return True, None

    def run(self, *args):
        return subprocess.run(self.prefix + list(args), env=dict(os.environ, **self.env),
                              check=True, capture_output=True, timeout=30)

    def screen(self):
        data = self.run("grim", "-t", "ppm", "-").stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        return int(header.group(1)), int(header.group(2)), data[header.end():]

    def type(self, chord, xwayland):
        if xwayland:
            self.run("xdotool", *ws.chord_args(chord, "keydown", "key", "keyup"))
        else:
            self.run("wtype", *ws.chord_args(chord, "-M", "-k", "-m"))

    def stop(self):
        end_group(self.proc)
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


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
            cells.append(hidden_pixels(host.screen(), expected["overview"], expected["mode"]))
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
                        choices=("sway", "weston", "mutter", "phoc", "cage"))
    parser.add_argument("--driver", choices=("native", "XWayland"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    root = tempfile.mkdtemp(prefix="vramview-hidden-wl-")
    os.chmod(root, 0o755)
    vram = noise(33)
    dump = write(os.path.join(root, "vram.bin"), vram)
    os.chmod(dump, 0o644)
    makers = {
        "sway": lambda: SwayHost(root, args.user),
        "weston": lambda: Nested("weston", root, 350),
        "mutter": lambda: Nested("mutter", root, 351),
        "phoc": lambda: Wlroots("phoc", root, args.user, "sleep 3600"),
        "cage": lambda: Wlroots("cage", root, args.user, "sleep 3600"),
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
