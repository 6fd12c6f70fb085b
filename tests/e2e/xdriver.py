"""Drives the viewer as a person and a window manager would, through a real X server.

Keys and the pointer go through XTEST, window closes are WM_DELETE_WINDOW client messages, a
drop is a small XDND source of our own, and titles, sizes and pixels are read back from the
server.
"""

import os
import subprocess
import time
import urllib.parse

from Xlib import X, XK, Xatom, display, error
from Xlib.ext import xtest
from Xlib.protocol import event

import reference

WAIT_SECONDS = 5.0
POLL_SECONDS = 0.01
STABLE_SECONDS = 0.1


# Keys by their position, with XKB's names for them (the key US keyboards label W is <AD02>), as
# the evdev key codes of the keyboard Xvfb gives every client: such a key types whatever the
# active layout puts there.
KEY_POSITIONS = dict(TLDE=49, RTRN=36, ESC=9, UP=111, DOWN=116, LEFT=113, RGHT=114, LFSH=50,
                     LCTL=37, CAPS=66)
for _i in range(10):
    KEY_POSITIONS.update({"AE%02d" % (_i + 1): 10 + _i, "AD%02d" % (_i + 1): 24 + _i,
                          "AC%02d" % (_i + 1): 38 + _i, "AB%02d" % (_i + 1): 52 + _i})


class Failure(Exception):
    pass


# The system calls an idle viewer blocks in: poll (7) and ppoll (271) on its X connection
# (x86-64, the machine the viewer is built for).
WAITING_SYSCALLS = {7, 271}
# A window manager may wait in epoll_wait (232) or epoll_pwait (281) as well (i3 does).
MANAGER_WAITING_SYSCALLS = WAITING_SYSCALLS | {232, 281}


def blocked_in_wait(pid, waits=WAITING_SYSCALLS):
    """Whether the process sleeps in one of the waits: state S and that system call."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/syscall" % pid) as f:
            number = f.read().split()[0]
    except (OSError, IndexError):
        return False
    return state == "S" and number.isdigit() and int(number) in waits


def wait_idle(pid, timeout=4 * WAIT_SECONDS, waits=WAITING_SYSCALLS):
    """Waits until the process has handled what the server sent it before the call: it is seen
    asleep in its wait twice, 20 ms apart. Data on its connection would have woken it, and it
    sleeps there again only once it has handled all it read."""
    seen = [0]

    def probe():
        seen[0] = seen[0] + 1 if blocked_in_wait(pid, waits) else 0
        if seen[0] == 1:
            time.sleep(0.02)
        return seen[0] >= 2, "asleep in its wait" if seen[0] else "busy"
    wait_until("process %d to wait for events" % pid, probe, timeout)


def wait_until(what, probe, timeout=WAIT_SECONDS):
    """Polls probe() until it returns (True, value); fails with the last value it saw."""
    deadline = time.monotonic() + timeout
    while True:
        done, value = probe()
        if done:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.1f s waiting for %s; last seen: %s"
                          % (timeout, what, value))
        time.sleep(POLL_SECONDS)


def wait_for_exit(proc, timeout):
    """The exit status of a viewer that should end by itself within timeout seconds."""
    try:
        return proc.wait(timeout)
    except subprocess.TimeoutExpired:
        raise Failure("viewer still running %.0f s after it should have ended" % timeout)


def end_process(proc, timeout=None):
    """Kills a process a test left running, and reaps it."""
    if proc.poll() is None:
        proc.kill()
        proc.wait(timeout)


class Server:
    """One connection to the X server under test, with the atoms and formats the suite needs."""

    def __init__(self, name, on_screen=False, manager_pid=None):
        """on_screen: judge windows by what the screen shows over them (under a window
        manager, whose frames may lie over them), not by their own contents. manager_pid: the
        window manager's process, waited for with the viewer before keys are typed."""
        self.name = name
        self.on_screen = on_screen
        self.manager_pid = manager_pid
        self.d = display.Display(name)
        if not self.d.has_extension("XTEST"):
            raise Failure("the X server has no XTEST extension")
        self.root = self.d.screen().root
        # A tap is a press and a release; the server's own repeats would add presses.
        self.d.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
        self.d.sync()
        self.atom = {}
        for name in ("_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID", "WM_PROTOCOLS",
                     "WM_DELETE_WINDOW", "XdndAware", "XdndSelection", "XdndEnter",
                     "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
                     "XdndActionCopy", "text/uri-list", "_NET_FRAME_EXTENTS"):
            self.atom[name] = self.d.intern_atom(name)

    def close(self):
        self.d.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeDefault)
        self.d.close()

    def pixel_format(self, window):
        """The window's pixel format as the reference encodes it."""
        if self.d.display.info.image_byte_order != X.LSBFirst:
            raise Failure("the X server does not return images LSB first")
        depth = window.get_geometry().depth
        visual_id = window.get_attributes().visual
        masks = None
        for allowed in self.d.screen().allowed_depths:
            for visual in allowed.visuals:
                if visual.visual_id == visual_id:
                    masks = (visual.red_mask, visual.green_mask, visual.blue_mask)
        bits = [f.bits_per_pixel for f in self.d.display.info.pixmap_formats if f.depth == depth]
        fmt = (bits[0] if bits else 0,) + (masks or (0, 0, 0))
        if fmt not in (reference.XRGB8888, reference.RGB565):
            raise Failure("unsupported window format: depth %d, %r" % (depth, fmt))
        return fmt

    # -- windows ---------------------------------------------------------------------------

    def windows_of(self, pid):
        """The viewable client windows of a process, oldest first, wherever they lie in the
        tree: a window manager reparents each into a frame of its own."""
        found = []
        pending = [self.root]
        while pending:
            try:
                children = pending.pop().query_tree().children
            except error.XError:
                continue  # destroyed while we looked
            for w in children:
                try:
                    if w.get_attributes().map_state != X.IsViewable:
                        continue
                    prop = w.get_full_property(self.atom["_NET_WM_PID"], Xatom.CARDINAL)
                except error.XError:
                    continue
                if prop and prop.value and prop.value[0] == pid:
                    found.append(w)
                else:
                    pending.append(w)
        return sorted(found, key=lambda w: w.id)

    def frame_of(self, window):
        """The top-level window that holds the client: its manager's frame, or itself."""
        while True:
            parent = window.query_tree().parent
            if parent.id == self.root.id:
                return window
            window = parent

    def frame_borders(self, window):
        """(top, left, bottom, right) of the window's frame: what its manager announces in
        _NET_FRAME_EXTENTS, else what the frame holding it in the window tree adds around it
        (i3 announces nothing); zeros for a window that no manager framed."""
        extents = self.frame_extents(window)
        if extents:
            left, right, top, bottom = extents
            return top, left, bottom, right
        frame = self.frame_of(window)
        if frame.id == window.id:
            return 0, 0, 0, 0
        f, c = frame.get_geometry(), window.get_geometry()
        inside = frame.translate_coords(window, 0, 0)
        edge = f.border_width
        return (inside.y + edge, inside.x + edge, f.height + edge - inside.y - c.height,
                f.width + edge - inside.x - c.width)

    def frame_extents(self, window):
        """(left, right, top, bottom) from _NET_FRAME_EXTENTS, or None when not set."""
        prop = window.get_full_property(self.atom["_NET_FRAME_EXTENTS"], Xatom.CARDINAL)
        return tuple(prop.value) if prop and len(prop.value) == 4 else None

    def title(self, window):
        try:
            prop = window.get_full_property(self.atom["_NET_WM_NAME"], self.atom["UTF8_STRING"])
            if prop is not None:
                return bytes(prop.value).decode("utf-8")
            prop = window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
            if prop is not None:
                return bytes(prop.value).decode("latin-1")
        except error.XError as e:
            return "<%s>" % e.__class__.__name__
        return None

    def geometry(self, window):
        """(x, y, width, height) of the window's client area, x and y on the root window."""
        g = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return origin.x, origin.y, g.width, g.height

    def screenshot(self, window, fmt, on_screen=False):
        """(width, height, bytes) of the window's pixels, rows unpadded, unused bytes zeroed.
        on_screen: what the screen shows over the window's client area (the root window read
        there), so whatever lies over the window, a frame or another window, counts."""
        if on_screen:
            x, y, width, height = self.geometry(window)
            image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        else:
            g = window.get_geometry()
            width, height = g.width, g.height
            image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        row = width * fmt[0] // 8
        stride = len(data) // height if height else row
        if stride != row:
            data = b"".join(data[i * stride:i * stride + row] for i in range(height))
        if fmt[0] == 32:
            data = bytearray(data)
            data[3::4] = bytes(len(data) // 4)
        return width, height, bytes(data)

    # -- input -----------------------------------------------------------------------------

    def keycode(self, name):
        """The key typing the keysym name, or the key at a position written "<AD02>"."""
        if name.startswith("<") and name.endswith(">"):
            if name[1:-1] not in KEY_POSITIONS:
                raise Failure("no key position %s" % name)
            return KEY_POSITIONS[name[1:-1]]
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise Failure("no key code for %r" % name)
        return code

    def key_down(self, name):
        xtest.fake_input(self.d, X.KeyPress, self.keycode(name))

    def key_up(self, name):
        xtest.fake_input(self.d, X.KeyRelease, self.keycode(name))

    def tap(self, chord, times=1):
        """A chord such as "shift+2" or "ctrl+shift+d", held as a person holds it: modifiers
        down, key down, key up, modifiers up."""
        names = {"shift": "Shift_L", "ctrl": "Control_L"}
        *mods, key = chord.split("+")
        mods = [names[m] for m in mods]
        for _ in range(times):
            for m in mods:
                self.key_down(m)
            self.key_down(key)
            self.key_up(key)
            for m in reversed(mods):
                self.key_up(m)
        self.d.sync()

    def move_pointer(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()

    def button(self, number, down):
        """A pointer button (1 left, 2 middle, 3 right, 4 and 5 the wheel) pressed or released
        where the pointer is."""
        xtest.fake_input(self.d, X.ButtonPress if down else X.ButtonRelease, number)
        self.d.sync()

    def focus(self, window):
        self.d.set_input_focus(window, X.RevertToPointerRoot, X.CurrentTime)
        self.d.sync()
        wait_until("input focus", lambda: (self.d.get_input_focus().focus == window, None))
        # SDL reconciles its key state with the server's when it handles the focus change; keys
        # typed before that could be seen twice. So wait until the window's process has handled
        # what the server sent it.
        pid = window.get_full_property(self.atom["_NET_WM_PID"], Xatom.CARDINAL)
        if pid is None or not pid.value:
            raise Failure("window 0x%x has no _NET_WM_PID" % window.id)
        wait_idle(int(pid.value[0]))
        # A compositing manager still busy with the windows' first placement (a move, a raise)
        # can miss the damage of a frame drawn meanwhile and keep the old picture on the
        # screen (seen with mutter on Xvfb); what is typed waits until it has caught up too.
        if self.manager_pid is not None:
            wait_idle(self.manager_pid, waits=MANAGER_WAITING_SYSCALLS)

    def manager_close(self, window):
        """Asks the window manager to close the window, as its close button does."""
        subprocess.run(["wmctrl", "-i", "-c", hex(window.id)], check=True, timeout=10,
                       env=dict(os.environ, DISPLAY=self.name))

    def request_close(self, window):
        """What a window manager sends when the user closes the window."""
        message = event.ClientMessage(
            window=window, client_type=self.atom["WM_PROTOCOLS"],
            data=(32, [self.atom["WM_DELETE_WINDOW"], X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.d.sync()

    # -- drag and drop ---------------------------------------------------------------------

    def _client_message(self, target, kind, values):
        message = event.ClientMessage(window=target, client_type=self.atom[kind],
                                      data=(32, values))
        target.send_event(message, event_mask=X.NoEventMask)
        self.d.flush()

    def drop_file(self, target, path):
        """Drags a file's URI onto the window and drops it there, as a file manager does.
        Returns once the target has sent XdndFinished; True when it took the URI list."""
        a = self.atom
        aware = target.get_full_property(a["XdndAware"], X.AnyPropertyType)
        if aware is None or not aware.value:
            raise Failure("the target window does not accept drops (no XdndAware)")
        version = min(5, aware.value[0])
        uri = ("file://" + urllib.parse.quote(path)).encode("ascii") + b"\r\n"

        source = self.root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent, X.InputOnly,
                                         X.CopyFromParent)
        source.set_selection_owner(a["XdndSelection"], X.CurrentTime)
        self.d.sync()
        try:
            x, y, w, h = self.geometry(target)
            self._client_message(target, "XdndEnter", [source.id, version << 24,
                                                       a["text/uri-list"], 0, 0])
            self._client_message(target, "XdndPosition", [source.id, 0,
                                                          (x + w // 2) << 16 | (y + h // 2),
                                                          X.CurrentTime, a["XdndActionCopy"]])
            status = self._wait_message(source, "XdndStatus", target)
            if not status[1] & 1:
                raise Failure("the target refused the drag (XdndStatus without accept)")
            self._client_message(target, "XdndDrop", [source.id, 0, X.CurrentTime, 0, 0])
            served = [False]
            finished = self._wait_message(source, "XdndFinished", target,
                                          on_request=lambda e: self._serve(e, uri, served))
            return served[0] and bool(finished[1] & 1)
        finally:
            source.destroy()
            self.d.sync()

    def _serve(self, request, uri, served):
        prop = X.NONE
        if request.target == self.atom["text/uri-list"]:
            prop = request.property or request.target
            request.requestor.change_property(prop, self.atom["text/uri-list"], 8, uri)
            served[0] = True
        reply = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                      selection=request.selection, target=request.target,
                                      property=prop)
        request.requestor.send_event(reply, event_mask=X.NoEventMask)
        self.d.flush()

    def _wait_message(self, source, kind, target, on_request=None):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if not self.d.pending_events():
                time.sleep(POLL_SECONDS)
                continue
            e = self.d.next_event()
            if e.type == X.SelectionRequest and on_request is not None:
                on_request(e)
            elif (e.type == X.ClientMessage and e.window.id == source.id
                  and e.client_type == self.atom[kind] and e.data[1][0] == target.id):
                return e.data[1]
        raise Failure("no %s from the drop target within %.0f s" % (kind, WAIT_SECONDS))


class Viewer:
    """One run of the viewer binary as its own process, with its output kept in files."""

    def __init__(self, server, binary, args, cwd, log_dir, env=None):
        self.server = server
        self.out_path = os.path.join(log_dir, "viewer-%d.out" % time.monotonic_ns())
        self.err_path = self.out_path[:-4] + ".err"
        env = dict(os.environ, DISPLAY=server.name, **(env or {}))
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen([binary] + list(args), cwd=cwd, env=env,
                                         stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        self.overview = None
        self.mode = None

    @property
    def pid(self):
        return self.proc.pid

    def wait_windows(self, count):
        """Waits until the process shows exactly count windows; the first is the overview.

        SDL may replace a window just after creating it (to draw it through OpenGL), so the
        windows count only once the same ones have stayed for a while."""
        seen = {"ids": None, "since": 0.0}

        def probe():
            if self.proc.poll() is not None:
                raise Failure("viewer exited with %d before showing %d window(s); stderr: %r"
                              % (self.proc.returncode, count, self.stderr()))
            found = self.server.windows_of(self.pid)
            ids = [w.id for w in found]
            now = time.monotonic()
            if ids != seen["ids"]:
                seen["ids"], seen["since"] = ids, now
            stable = len(found) == count and now - seen["since"] >= STABLE_SECONDS
            return stable, found if stable else "%d window(s)" % len(found)
        # The first windows under a manager that has only just started are the slowest to come
        # on a busy machine: a generous limit, which costs nothing when they come.
        found = wait_until("%d viewer window(s)" % count, probe, timeout=3 * WAIT_SECONDS)
        self.overview = found[0]
        self.mode = found[1] if count > 1 else None
        return found

    def title(self, window):
        return self.server.title(window)

    def wait_title(self, window, expected):
        def probe():
            title = self.title(window)
            return title == expected, repr(title)
        wait_until("title %r" % expected, probe)

    def wait_titles(self, overview, mode):
        self.wait_title(self.overview, overview)
        self.wait_title(self.mode, mode)

    def wait_size(self, window, width, height):
        def probe():
            _, _, w, h = self.server.geometry(window)
            return (w, h) == (width, height), "%dx%d" % (w, h)
        wait_until("size %dx%d" % (width, height), probe)

    def wait_picture(self, window, picture, what):
        """Waits until the window (or the screen over it) shows exactly the picture."""
        on_screen = self.server.on_screen
        fmt = self.server.pixel_format(self.server.root if on_screen else window)
        expected = reference.encode(picture, fmt)
        last = ["nothing"]

        def probe():
            try:
                w, h, data = self.server.screenshot(window, fmt, on_screen)
            except error.XError as e:  # resized while we read it
                last[0] = e.__class__.__name__
                return False, None
            if (w, h) != (picture.width, picture.height):
                last[0] = "window is %dx%d, picture %dx%d" % (w, h, picture.width,
                                                              picture.height)
                return False, None
            if data == expected:
                return True, None
            last[0] = data
            return False, None
        try:
            wait_until(what, probe)
        except Failure:
            detail = last[0]
            if isinstance(detail, bytes):
                detail = reference.describe_difference(detail, expected, picture.width, fmt)
            raise Failure("%s: the window never showed the expected pixels: %s" % (what, detail))

    def wait_exit(self, timeout=WAIT_SECONDS):
        return wait_for_exit(self.proc, timeout)

    def stop(self):
        """Ends a run the test left behind."""
        end_process(self.proc, WAIT_SECONDS)

    def stdout(self):
        with open(self.out_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def cpu_seconds(self):
        """User plus system CPU time of the process so far."""
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        # fields[0] is the state (field 3), so utime (14) and stime (15) are 11 and 12.
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def mapped_files(self):
        """The paths of the files the process has mapped (its libraries among them)."""
        with open("/proc/%d/maps" % self.pid) as f:
            return {line.split(None, 5)[5].strip() for line in f if len(line.split()) > 5}

    def threads(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
        raise Failure("no thread count for process %d" % self.pid)
