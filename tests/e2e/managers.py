"""Window managers for the end-to-end runs: each started on the test's own X display with its
Debian defaults, and ready once it has claimed the screen.

    with WindowManager("openbox", ":5", workdir):
        ...
"""

import os
import signal
import subprocess
import time

from Xlib import X, Xatom, display, error

NAMES = ("none", "openbox", "i3", "mutter", "kwin")
START_SECONDS = 20.0  # mutter on a software renderer and a busy machine is slow to come up

# With no config file of its own i3 starts a first-run wizard that grabs the keyboard; this
# is its shipped default less the wizard, the bar and the key bindings (the tests type keys).
I3_CONFIG = """\
# i3 config file (v4)
font pango:monospace 8
floating_modifier Mod4
"""


class ManagerFailure(Exception):
    pass


def _command(name, workdir):
    if name == "openbox":
        return ["openbox", "--sm-disable"]
    if name == "i3":
        config = os.path.join(workdir, "i3.config")
        with open(config, "w") as f:
            f.write(I3_CONFIG)
        return ["i3", "-c", config]
    if name == "mutter":
        return ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"]
    if name == "kwin":  # KDE Plasma's manager, as its X11 session starts it
        return ["dbus-run-session", "--", "kwin_x11", "--replace"]
    raise ManagerFailure("unknown window manager %r" % name)


def _claimed(d):
    """True once a manager has taken the root's substructure redirect and announced itself."""
    root = d.screen().root
    check = root.get_full_property(d.intern_atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW)
    if not check or not check.value:
        return False
    try:
        # Only one client may select SubstructureRedirect on the root: if we can, nobody has.
        probe = display.Display(d.get_display_name())
        try:
            refused = error.CatchError(error.BadAccess)
            probe.screen().root.change_attributes(onerror=refused,
                                                  event_mask=X.SubstructureRedirectMask)
            probe.sync()
            return refused.get_error() is not None
        finally:
            probe.close()
    except error.DisplayError:
        return False


def _maps_windows(d, deadline):
    """Waits until the manager maps a window it was asked to map. A manager that has only just
    taken the screen may miss a map request (openbox does now and then), and SDL then waits for
    the map without end; a probe window is mapped again each second until it shows."""
    screen = d.screen()
    probe = screen.root.create_window(0, 0, 16, 16, 0, screen.root_depth, X.InputOutput,
                                      X.CopyFromParent)
    probe.set_wm_name("manager probe")
    try:
        asked = 0.0
        while probe.get_attributes().map_state != X.IsViewable:
            now = time.monotonic()
            if now > deadline:
                raise ManagerFailure("the manager never mapped a window")
            if now - asked > 1.0:
                probe.unmap()
                probe.map()
                asked = now
            d.sync()
            time.sleep(0.02)
    finally:
        probe.destroy()
        d.sync()


class WindowManager:
    """Runs one manager (or none) on a display for the length of a with-block."""

    def __init__(self, name, display_name, workdir):
        self.name = name
        self.display_name = display_name
        self.workdir = workdir
        self.proc = None
        self.log_path = os.path.join(workdir, "wm-%s.log" % name)

    def __enter__(self):
        if self.name == "none":
            return self
        env = dict(os.environ, DISPLAY=self.display_name)
        if self.name == "kwin":
            env["QT_QPA_PLATFORM"] = "xcb"  # not Wayland, whatever the session around says
        # A private runtime and config directory: nothing of the user's own desktop is read.
        for var, sub in (("XDG_RUNTIME_DIR", "runtime"), ("XDG_CONFIG_HOME", "config"),
                         ("HOME", "home")):
            path = os.path.join(self.workdir, "wm-" + sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[var] = path
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen(_command(self.name, self.workdir), env=env,
                                         stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                         start_new_session=True)
        d = display.Display(self.display_name)
        try:
            deadline = time.monotonic() + START_SECONDS
            while not _claimed(d):
                if self.proc.poll() is not None:
                    raise ManagerFailure("%s exited with %d: %s"
                                         % (self.name, self.proc.returncode, self.log()))
                if time.monotonic() > deadline:
                    raise ManagerFailure("%s did not take the screen within %.0f s: %s"
                                         % (self.name, START_SECONDS, self.log()))
                time.sleep(0.05)
            _maps_windows(d, deadline)
        except BaseException:
            self.stop()
            raise
        finally:
            d.close()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def log(self):
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-8", "replace")[-2000:]
        except OSError:
            return ""

    def running(self):
        return self.proc is None or self.proc.poll() is None

    def manager_pid(self):
        """The manager's own process (under mutter not dbus-run-session, which started it), or
        None with no manager. It runs in the session the manager was started in."""
        if self.proc is None:
            return None
        binary = {"openbox": "openbox", "i3": "i3", "mutter": "mutter",
                  "kwin": "kwin_x11"}[self.name]
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
            except OSError:
                continue
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            session = int(stat.rsplit(")", 1)[1].split()[3])
            if name == binary and session == self.proc.pid:
                return int(entry)
        return None

    def stop(self):
        if self.proc is None or self.proc.poll() is not None:
            return
        # The whole session: dbus-run-session's bus and mutter or KWin with it.
        os.killpg(self.proc.pid, signal.SIGTERM)
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait(5)
