"""Starts and ends the viewer many times on one private Xvfb and counts deaths by X error.

    /usr/bin/python3 x_errors.py --build BUILD_DIR [--runs N] [--viewers K] [--wm NAME]
                                 [--framebuffer default|x11|opengl] [--seed S]

K viewers live at once (K threads, each with its own X connection), so the server is busy with
the others' drawing while one of them ends. Each run starts a viewer on a dump (or, one run in
six, with no input, so it waits for a drop), sends it a burst of keys as events straight to one
of its windows (not through XTEST, so that viewers alive at once never share a focus), sometimes
drops a file on it, and ends it at a random moment relative to the burst: Escape (as the last
key, or in the middle of the burst with more keys queued behind it), a close of either window
(through the window manager when one runs), or SIGTERM. A run fails when the viewer ends any
other way than the one asked for; a death by Xlib's fatal error handler is counted apart.
Prints one line per failure and ends with "runs N, X-error deaths D (R per 1,000), other
failures F, other X errors on the run's own connections E"; exits 1 when D, F or E is not 0
(BadWindow on its own connection is expected: keys sent to a viewer that has just ended).
"""

import argparse
import os
import random
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from Xlib import X, Xatom, error  # noqa: E402
from Xlib.protocol import event  # noqa: E402

from xdriver import Failure, Server, Viewer  # noqa: E402

X_ERROR = "X Error of failed request"
# Bounds for a viewer to show its windows and to end: with many viewers drawing through OpenGL
# in software at once, a burst of redraws takes seconds, far more than in the end-to-end suite.
WINDOWS_SECONDS = 30.0
EXIT_SECONDS = 30.0
STABLE_SECONDS = 0.1
# Keys whose handling redraws something, so the viewer is busy while the burst arrives.
BURST_KEYS = ["d", "a", "s", "w", "Up", "Down", "Left", "Right", "1", "2", "9", "0", "grave",
              "Return"]


def start_xvfb(work):
    """A private Xvfb on a display it picks itself; returns (process, ":N")."""
    read_end, write_end = os.pipe()
    log = open(os.path.join(work, "xvfb.log"), "wb")
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             "2048x1536x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        proc.kill()
        raise Failure("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def start_wm(name, display, work):
    """The window manager, once it has taken the root window's substructure redirect."""
    log = open(os.path.join(work, "wm.log"), "wb")
    proc = subprocess.Popen(shlex.split(name), env=dict(os.environ, DISPLAY=display),
                            stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    probe = Server(display)
    deadline = time.monotonic() + 10
    try:
        while time.monotonic() < deadline:
            mask = probe.root.get_attributes().all_event_masks
            if mask & X.SubstructureRedirectMask:
                return proc
            if proc.poll() is not None:
                break
            time.sleep(0.05)
    finally:
        probe.d.close()
    proc.kill()
    raise Failure("%s did not start as the window manager" % name)


class Runner:
    """One thread's connection and the runs it makes."""

    def __init__(self, args, display, work, index, tally, drop_lock):
        self.args = args
        self.tally = tally
        self.server = Server(display)
        # Keys sent to a viewer that has just ended meet a window that is gone: not a fault.
        self.server.d.set_error_handler(self.ignore_bad_window)
        self.work = os.path.join(work, "t%d" % index)
        os.makedirs(os.path.join(self.work, "empty"))
        self.dump = os.path.join(self.work, "dump.bin")
        self.rng = random.Random("%s/%d" % (args.seed, index))
        with open(self.dump, "wb") as f:
            f.write(self.rng.randbytes(1024 * 512 * 2))
        # XdndSelection is one for the whole server: one drop at a time.
        self.drop_lock = drop_lock
        # default: as a user starts the viewer (SDL's X11 framebuffer); x11 and opengl name one.
        self.env = {"x11": {"SDL_FRAMEBUFFER_ACCELERATION": "0"},
                    "opengl": {"SDL_FRAMEBUFFER_ACCELERATION": "1"}}.get(args.framebuffer, {})
        for name in ("_NET_CLOSE_WINDOW", "_NET_CLIENT_LIST"):
            self.server.atom[name] = self.server.d.intern_atom(name)
        if args.wm != "none":
            self.server.windows_of = self.managed_windows_of

    def ignore_bad_window(self, err, request):
        # Any other error on this connection is a fault of the run itself, counted and failed.
        if not isinstance(err, error.BadWindow):
            self.tally.own_error("X error on the stress run's own connection: %s" % err)

    def managed_windows_of(self, pid):
        """As Server.windows_of, but a reparenting window manager keeps the viewer's windows
        off the root's children: its client list names them."""
        s = self.server
        try:
            listed = s.root.get_full_property(s.atom["_NET_CLIENT_LIST"], Xatom.WINDOW)
        except error.XError:
            return []
        found = []
        for wid in (listed.value if listed else []):
            w = s.d.create_resource_object("window", wid)
            try:
                prop = w.get_full_property(s.atom["_NET_WM_PID"], Xatom.CARDINAL)
                if (prop and prop.value and prop.value[0] == pid
                        and w.get_attributes().map_state == X.IsViewable):
                    found.append(w)
            except error.XError:
                continue  # destroyed while we looked
        return sorted(found, key=lambda w: w.id)

    def wait_windows(self, viewer, count):
        """As Viewer.wait_windows, within WINDOWS_SECONDS."""
        deadline = time.monotonic() + WINDOWS_SECONDS
        ids, since = None, time.monotonic()
        while True:
            if viewer.proc.poll() is not None:
                raise Failure("viewer exited with %d before showing %d window(s); stderr: %r"
                              % (viewer.proc.returncode, count, viewer.stderr()))
            found = self.server.windows_of(viewer.pid)
            now = time.monotonic()
            if [w.id for w in found] != ids:
                ids, since = [w.id for w in found], now
            if len(found) == count and now - since >= STABLE_SECONDS:
                viewer.overview = found[0]
                viewer.mode = found[1] if count > 1 else None
                return
            if now > deadline:
                raise Failure("%d window(s) after %.0f s, expected %d"
                              % (len(found), WINDOWS_SECONDS, count))
            time.sleep(0.01)

    def key(self, window, name, press):
        kind = event.KeyPress if press else event.KeyRelease
        e = kind(time=X.CurrentTime, root=self.server.root, window=window, same_screen=1,
                 child=X.NONE, root_x=0, root_y=0, event_x=0, event_y=0, state=0,
                 detail=self.server.keycode(name))
        window.send_event(e, event_mask=X.KeyPressMask | X.KeyReleaseMask)

    def burst(self, window, count, escape_at=None):
        """count key taps sent at once; Escape is pressed before tap escape_at when given."""
        self.steps.append("%d keys%s" % (count, "" if escape_at is None
                                         else ", Escape before key %d" % escape_at))
        for i in range(count):
            if i == escape_at:
                self.key(window, "Escape", True)
            name = self.rng.choice(BURST_KEYS)
            self.key(window, name, True)
            self.key(window, name, False)
        if escape_at is not None and escape_at >= count:
            self.key(window, "Escape", True)
        self.server.d.flush()

    def close(self, window):
        """A window close, through the window manager when one runs."""
        self.steps.append("close")
        if self.args.wm == "none":
            self.server.request_close(window)
            return
        message = event.ClientMessage(window=window, client_type=self.server.atom[
            "_NET_CLOSE_WINDOW"], data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        self.server.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                                    X.SubstructureNotifyMask)
        self.server.d.sync()

    def pause(self):
        """No pause, or a short random one: the end comes at any moment after the burst."""
        if self.rng.random() < 0.5:
            seconds = self.rng.random() * 0.03
            self.steps.append("%.0f ms" % (seconds * 1000))
            time.sleep(seconds)

    def one_run(self):
        rng = self.rng
        waiting = rng.random() < 1 / 6
        self.steps = ["drop wait" if waiting else "loaded"]
        if waiting:
            viewer = Viewer(self.server, os.path.join(self.args.build, "vramview"), [],
                            os.path.join(self.work, "empty"), self.work, self.env)
        else:
            viewer = Viewer(self.server, os.path.join(self.args.build, "vramview"),
                            [self.dump], self.work, self.work, self.env)
        try:
            if waiting:
                self.wait_windows(viewer, 1)
                if rng.random() < 0.5:
                    # Ends the wait: Escape (exit 255), a close (255) or SIGTERM.
                    return self.end(viewer, viewer.overview, [viewer.overview], 255)
                self.steps.append("drop")
                with self.drop_lock:
                    if not self.server.drop_file(viewer.overview, self.dump):
                        raise Failure("the drop was refused")
            self.wait_windows(viewer, 2)
            target = rng.choice([viewer.overview, viewer.mode])
            self.steps.append("to the %s" % ("overview" if target == viewer.overview
                                             else "Mode viewer"))
            if rng.random() < 0.3:
                # The end comes in the middle of the burst: more keys wait behind Escape.
                count = rng.randrange(1, 40)
                self.burst(target, count, escape_at=rng.randrange(count + 1))
                return self.finish(viewer, 0)
            self.burst(target, rng.randrange(0, 40))
            self.pause()
            return self.end(viewer, target, [viewer.overview, viewer.mode], 0)
        finally:
            viewer.stop()

    def end(self, viewer, target, windows, code):
        how = self.rng.choice(["escape", "close", "sigterm"])
        if how == "escape":
            self.burst(target, 0, escape_at=0)
        elif how == "close":
            self.close(self.rng.choice(windows))
        else:
            self.steps.append("SIGTERM")
            viewer.proc.send_signal(signal.SIGTERM)
            code = -signal.SIGTERM
        return self.finish(viewer, code)

    def finish(self, viewer, code):
        status = viewer.wait_exit(EXIT_SECONDS)
        err = viewer.stderr()
        steps = " / ".join(self.steps)
        if X_ERROR in err:
            return "x-error", "%s:\n%s" % (steps, err)
        if status != code:
            return "other", "%s: exit status %d, expected %d; stderr: %r" % (steps, status, code,
                                                                             err)
        return "ok", ""

    def run(self, count):
        for _ in range(count):
            try:
                kind, detail = self.one_run()
            except Failure as e:
                # A death before the windows showed, or during a drop, counts by its cause too.
                kind = "x-error" if X_ERROR in str(e) else "other"
                detail = "%s: %s" % (" / ".join(self.steps), e)
            self.tally.add(kind, detail)


class Tally:
    def __init__(self):
        self.lock = threading.Lock()
        self.counts = {"ok": 0, "x-error": 0, "other": 0}
        self.own_errors = 0  # X errors on the runners' connections other than BadWindow

    def own_error(self, detail):
        with self.lock:
            self.own_errors += 1
            print("own-x   %s" % detail)
            sys.stdout.flush()

    def add(self, kind, detail):
        with self.lock:
            self.counts[kind] += 1
            if kind != "ok":
                print("%-8s %s" % (kind, detail.strip().replace("\n", "\n         ")))
                sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--viewers", type=int, default=8, help="viewers alive at once")
    parser.add_argument("--wm", default="none",
                        help="window manager command to run: none, openbox, i3, 'mutter --x11'")
    parser.add_argument("--framebuffer", choices=("default", "x11", "opengl"), default="default")
    parser.add_argument("--seed", default="1")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    # A timeout's SIGTERM unwinds like an error, so the X server and every viewer are ended.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(124))

    work = tempfile.mkdtemp(prefix="vramview-stress-")
    xvfb = wm = None
    tally = Tally()
    try:
        xvfb, display = start_xvfb(work)
        if args.wm != "none":
            wm = start_wm(args.wm, display, work)
        drop_lock = threading.Lock()
        runners = [Runner(args, display, work, i, tally, drop_lock)
                   for i in range(args.viewers)]
        shares = [args.runs // args.viewers + (i < args.runs % args.viewers)
                  for i in range(args.viewers)]
        threads = [threading.Thread(target=r.run, args=(n,), daemon=True)
                   for r, n in zip(runners, shares)]
        start = time.monotonic()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        elapsed = time.monotonic() - start
    finally:
        for proc in (wm, xvfb):
            if proc is not None:
                proc.terminate()
                proc.wait(10)
        shutil.rmtree(work, ignore_errors=True)
    runs = sum(tally.counts.values())
    deaths = tally.counts["x-error"]
    print("%s, wm %s, %d viewers at once, %.0f s: runs %d, X-error deaths %d (%.1f per 1,000), "
          "other failures %d, other X errors on the run's own connections %d"
          % (args.framebuffer, args.wm, args.viewers, elapsed, runs, deaths,
             1000.0 * deaths / max(runs, 1), tally.counts["other"], tally.own_errors))
    return 1 if deaths or tally.counts["other"] or tally.own_errors or runs != args.runs else 0


if __name__ == "__main__":
    sys.exit(main())
