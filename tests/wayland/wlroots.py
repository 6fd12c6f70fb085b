"""cage (the kiosk) and phoc (the phone compositor), two wlroots compositors with XWayland,
either headless, their screen read with grim, or on wlroots' X11 backend, filling an Xvfb of
their own (nested.py's XvfbHost), their screen that Xvfb's root window and keys and the pointer
the host's XTEST, as nested.py's compositors take them.

cage refuses root and runs as the unprivileged user, and so do its clients (its XWayland admits
only its own user); phoc runs as root. Headless, phoc offers a virtual keyboard (wtype) and
cage none; cage puts its one window at its output's top left, filling the output (wlroots'
headless output is 1280x720).
"""

import os
import pwd
import re
import shutil
import subprocess
import tempfile
import time

from nested import SIZE, XvfbHost, end_group
from xdriver import Failure, wait_until

KINDS = ("cage", "phoc")


def chord_args(keys, hold, tap, release):
    """A key tool's arguments for space-separated chords ("shift+1", "d*3"): each modifier
    held (hold NAME), the key tapped (tap NAME), the modifiers released (release NAME)."""
    args = []
    for chord in keys.split():
        name, _, times = chord.partition("*")
        *mods, key = name.split("+")
        for _ in range(int(times or 1)):
            for m in mods:
                args += [hold, m]
            args += [tap, key]
            for m in reversed(mods):
                args += [release, m]
    return args


class Wlroots:
    """One cage or phoc of its own ("cage" or "phoc"), headless or nested (backend "x11", in an
    Xvfb of size on display number, or the first free one; phoc's output is that size headless
    too). env names its Wayland socket and its XWayland display; as_user is the prefix its
    clients run with."""

    def __init__(self, kind, root, user, backend="headless", number=None, size=SIZE):
        self.kind, self.backend, self.size = kind, backend, size
        self.user = pwd.getpwnam(user)
        self.host = XvfbHost(number, size) if backend == "x11" else None
        # Short: the socket paths must fit a sockaddr_un.
        self.runtime = tempfile.mkdtemp(prefix="rt-", dir="/tmp")
        self.dir = tempfile.mkdtemp(prefix=kind + "-", dir=root)
        os.chmod(self.dir, 0o755)
        self.log = open(os.path.join(self.dir, kind + ".log"), "wb")
        self.display_file = os.path.join(self.dir, "display")
        env = {"WLR_BACKENDS": backend, "WLR_RENDERER": "pixman", "PATH": "/usr/bin:/bin",
               "XDG_RUNTIME_DIR": self.runtime,
               "HOME": self.user.pw_dir if kind == "cage" else os.environ.get("HOME", "/root")}
        if kind == "phoc":
            # No session bus to reach: GLib would otherwise launch one (dbus-launch), which
            # outlives phoc by seconds.
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=%s/no-bus" % self.runtime
        if self.host:
            env["DISPLAY"] = self.host.name
        else:
            env["WLR_LIBINPUT_NO_DEVICES"] = "1"
        self.as_user = []
        # The program the compositor starts names its X display, then waits: cage ends with it.
        child = "echo \"$DISPLAY\" > %s; exec sleep 86400" % self.display_file
        if kind == "cage":
            os.chown(self.runtime, self.user.pw_uid, self.user.pw_gid)
            os.chown(self.dir, self.user.pw_uid, self.user.pw_gid)
            self.as_user = ["setpriv", "--reuid=%d" % self.user.pw_uid,
                            "--regid=%d" % self.user.pw_gid, "--init-groups"]
            argv = self.as_user + ["cage", "--", "sh", "-c", child]
        else:
            output = "X11-1" if self.host else "HEADLESS-1"
            conf = os.path.join(self.dir, "phoc.ini")
            with open(conf, "w") as f:
                f.write("[output:%s]\nmode = %dx%d\n[core]\nxwayland = true\n"
                        % ((output,) + size))
            argv = ["phoc", "-C", conf, "-E", "sh -c '%s'" % child]
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.env = {"XDG_RUNTIME_DIR": self.runtime}
        wait_until(kind + "'s displays", self._displays, timeout=20)
        self.keyboard = None
        if self.host:
            self._fill_host()
            self.park()
        elif kind == "phoc":
            # One virtual keyboard for the whole run, as the suite's sway has: with one wtype
            # a chord, the seat's keyboard came and went, the client's with it, and a press
            # sent as the new one appeared reached the client only as a key already down.
            self.keyboard = subprocess.Popen(self.as_user + ["wtype", "-s", "86400000"],
                                             env=dict(os.environ, **self.env), stderr=self.log)

    def _displays(self):
        if self.proc.poll() is not None:
            raise Failure("%s exited with %d: %s" % (self.kind, self.proc.returncode,
                                                     self.log_text()[-1500:]))
        names = [n for n in os.listdir(self.runtime) if re.fullmatch(r"wayland-\d+", n)]
        if not names or not os.path.exists(self.display_file):
            return False, None
        with open(self.display_file) as f:
            name = f.read().strip()
        if not name:
            return False, None
        self.env.update(WAYLAND_DISPLAY=names[0], DISPLAY=name)
        return True, None

    def _fill_host(self):
        """The output's window over the whole Xvfb: wlroots makes it 1024x768, and takes the
        size of its window as its output's (cage sets no mode of its own)."""
        server = self.host.server

        def output_window():
            children = server.root.query_tree().children
            return bool(children), children
        window = wait_until("%s's output window" % self.kind, output_window)[0]
        window.configure(x=0, y=0, width=self.size[0], height=self.size[1])
        server.d.sync()

        def filled():
            g = window.get_geometry()
            return (g.x, g.y, g.width, g.height) == (0, 0) + self.size, g
        wait_until("%s's output at %dx%d" % ((self.kind,) + self.size), filled)
        time.sleep(0.2)  # its first frame at the new size

    def log_text(self):
        with open(self.log.name, "rb") as f:
            return f.read().decode(errors="replace")

    def run(self, *args):
        return subprocess.run(self.as_user + list(args), env=dict(os.environ, **self.env),
                              check=True, capture_output=True, timeout=30)

    def screen(self):
        """(width, height, RGB bytes) of the whole output."""
        if self.host:
            return self.host.screen()
        data = self.run("grim", "-t", "ppm", "-").stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if header is None:
            raise Failure("grim gave no PPM image")
        return int(header.group(1)), int(header.group(2)), data[header.end():]

    def park(self):
        """Nested: the pointer where no window is."""
        self.host.park()

    def type(self, keys, xwayland=False):
        """Space-separated chords: nested through the host's XTEST (the compositor hands them
        to the focused client, native or not); headless through the virtual keyboard natively
        and XWayland's XTEST otherwise."""
        if self.host:
            self.park()
            for chord in keys.split():
                self.host.server.tap(chord)
        elif xwayland:
            self.run("xdotool", *chord_args(keys, "keydown", "key", "keyup"))
        else:
            self.run("wtype", *chord_args(keys, "-M", "-k", "-m"))

    def click(self, x, y, button=1):
        """Nested: a click of the button at (x, y) of the output, through the host's XTEST."""
        self.host.click(x, y, button)

    def stop(self):
        if self.keyboard:
            self.keyboard.kill()
            self.keyboard.wait()
        end_group(self.proc)
        if self.host:
            self.host.stop()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)
