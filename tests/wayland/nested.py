"""Compositors nested in an Xvfb of their own, whose screen is that Xvfb's root window: weston
on its X11 backend and mutter nested, each with its XWayland. Keys and the pointer go in through
the host's XTEST, as a user's would through the compositor's window; the compositor hands them
to the focused client. Both run as root (neither refuses it), each in a runtime directory of
its own.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from Xlib.protocol import display as protocol_display, event as protocol_event
from xdriver import Failure, Server, wait_until

SIZE = (1920, 1080)  # the host screen and the compositor's output, which fills it at (0, 0)


def end_group(proc):
    """Ends the process group proc leads (started with start_new_session): SIGTERM, and
    SIGKILL for what is left after 5 s."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            break
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and group_alive(proc.pid):
            time.sleep(0.05)
        if not group_alive(proc.pid):
            break
    proc.wait()


def group_alive(pgid):
    """Whether a process of the group still runs. An ended one is not counted: ended children
    of a leader that went first are reaped by init, which may take a second or two."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                # pid (comm) state ppid pgrp ...; comm may hold spaces and parentheses.
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == pgid and fields[0] != "Z":
            return True
    return False


class XvfbHost:
    """An Xvfb of size for a nested compositor, on display number (or the first free one), its
    root window read as the screen."""

    def __init__(self, number=None, size=SIZE):
        self.size = size
        size = "%dx%dx24" % size
        if number is None:
            read_end, write_end = os.pipe()
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as f:
                self.name = ":" + f.readline().strip()
        else:
            self.name = ":%d" % number
            self.proc = subprocess.Popen(["Xvfb", self.name, "-screen", "0", size, "-nolisten",
                                          "tcp"], stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        self.server = None
        # Long enough for a loaded machine.
        wait_until("Xvfb " + self.name, self._connect, timeout=30)

    def _connect(self):
        if self.proc.poll() is not None:
            raise Failure("Xvfb %s exited with %d" % (self.name, self.proc.returncode))
        # python-xlib keeps one table of extension events for all its displays, and one opened
        # before with its extensions at other event codes (an XWayland) makes the next fail:
        # this display starts from the core events alone, the others being closed by now.
        protocol_display.Display.event_classes = protocol_event.event_class.copy()
        try:
            self.server = Server(self.name)
            return True, None
        except Exception as e:  # noqa: BLE001 - not up yet
            return False, repr(e)

    def screen(self):
        """(width, height, RGB bytes) of the root window."""
        root = self.server.root
        w, h, data = self.server.screenshot(root, self.server.pixel_format(root))
        rgb = bytearray(3 * w * h)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return w, h, bytes(rgb)

    def park(self):
        """The pointer where no window is: the compositor draws its cursor into the screen."""
        self.server.move_pointer(self.size[0] - 20, self.size[1] - 20)

    def click(self, x, y, button=1):
        """A click of the button at (x, y), through XTEST; the pointer parked after it."""
        self.server.move_pointer(x, y)
        time.sleep(0.1)
        self.server.button(button, True)
        self.server.button(button, False)
        time.sleep(0.1)
        self.park()

    def stop(self):
        if self.server:
            try:
                self.server.close()
            except Exception:  # noqa: BLE001 - the server may be gone already
                pass
        self.proc.terminate()
        self.proc.wait()


class Nested:
    """weston on its X11 backend or mutter nested ("weston" or "mutter"), in an Xvfb of its
    own; env names its Wayland socket and its XWayland display."""

    def __init__(self, kind, root, number=None):
        self.kind = kind
        self.host = XvfbHost(number)
        self.runtime = tempfile.mkdtemp(prefix="rt-", dir="/tmp")
        self.log = open(os.path.join(root, kind + ".log"), "wb")
        env = dict(os.environ, DISPLAY=self.host.name, XDG_RUNTIME_DIR=self.runtime)
        socket = "vramview-" + kind
        if kind == "weston":
            argv = ["weston", "--backend=x11-backend.so", "--width=%d" % SIZE[0],
                    "--height=%d" % SIZE[1], "--socket=" + socket, "--xwayland",
                    "--idle-time=0"]
        else:
            env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = "%dx%d" % SIZE
            argv = ["dbus-run-session", "--", "mutter", "--nested", "--wayland",
                    "--wayland-display=" + socket]
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.env = {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": socket}
        self.as_user = []  # clients run as root, as the compositor does
        wait_until(kind + "'s displays", self._displays, timeout=20)
        self.park()

    def _displays(self):
        if self.proc.poll() is not None:
            raise Failure("%s exited with %d: %s" % (self.kind, self.proc.returncode,
                                                     self.log_text()[-1500:]))
        found = re.search(r"(?:xserver listening on display|Using public X11 display) (:\d+)",
                          self.log_text())
        if not found or self.env["WAYLAND_DISPLAY"] not in os.listdir(self.runtime):
            return False, None
        self.env["DISPLAY"] = found.group(1)
        auth = [n for n in os.listdir(self.runtime) if n.startswith(".mutter-Xwaylandauth.")]
        if auth:
            self.env["XAUTHORITY"] = os.path.join(self.runtime, auth[0])
        return True, None

    def log_text(self):
        with open(self.log.name, "rb") as f:
            return f.read().decode(errors="replace")

    def screen(self):
        return self.host.screen()

    def park(self):
        self.host.park()

    def type(self, chord):
        self.park()
        self.host.server.tap(chord)

    def click(self, x, y, button=1):
        self.host.click(x, y, button)

    def stop(self):
        end_group(self.proc)
        self.host.stop()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)
