"""The viewer in real Wayland compositors: sway, headless, its screen read with grim; mutter,
headless, the viewer's windows read from its XWayland; mutter, weston, phoc and cage nested in
an Xvfb, and cage headless, their screens read whole.

    /usr/bin/python3 wayland_suite.py --build BUILD_DIR --user NAME [--only CASE] [--full]

Run as root: sway refuses root, so it runs as the unprivileged NAME (made by run.sh), and the
viewer, grim, wtype and swaymsg reach it through its runtime directory. Each case starts its
own sway, checks titles from sway's tree and every pixel of both windows on the screen against
what tests/e2e/reference.py decodes, and ends with one line 'N passed, N failed, N skipped'.

Natively (SDL's Wayland driver) keys come through the virtual-keyboard protocol (wtype) and the
pointer through the virtual-pointer protocol (wl_pointer_tool); through XWayland through XTEST.
"""

import argparse
import json
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import reference as ref  # noqa: E402
from suite import State, expectations, noise, offset, overview_title, write  # noqa: E402
from nested import end_group  # noqa: E402
from wlroots import Wlroots, chord_args  # noqa: E402
from xdriver import Failure, end_process, wait_for_exit, wait_until  # noqa: E402

# The output: both windows side by side or stacked with their title bars, in logical pixels.
OUTPUT = (2200, 1200)
OVERVIEW_AT = (0, 0)    # where the compositor is told to put each frame, as a user drags it
MODE_AT = (1060, 0)


def check(condition, message):
    if not condition:
        raise Failure(message)


# -- the compositor -------------------------------------------------------------------------------

class Sway:
    """One headless sway of its own, as the unprivileged user, with XWayland."""

    def __init__(self, user, root, scale=1, config=""):
        self.user = pwd.getpwnam(user)
        self.scale = scale
        self.dir = tempfile.mkdtemp(prefix="sway-", dir=root)
        # Short: sway's socket paths must fit a sockaddr_un.
        self.runtime = tempfile.mkdtemp(prefix="wl-", dir="/tmp")
        os.chown(self.runtime, self.user.pw_uid, self.user.pw_gid)
        os.chmod(self.dir, 0o755)
        self.display_file = os.path.join(self.dir, "display")
        open(self.display_file, "w").close()
        os.chown(self.display_file, self.user.pw_uid, self.user.pw_gid)
        width, height = OUTPUT
        conf = os.path.join(self.dir, "config")
        with open(conf, "w") as f:
            f.write("output HEADLESS-1 resolution %dx%d position 0 0 scale %d\n"
                    % (width * scale, height * scale, scale))
            f.write("xwayland enable\n")
            # sway names its XWayland display to the programs it starts.
            f.write("exec echo \"$DISPLAY\" > %s\n" % self.display_file)
            f.write(config)
        os.chmod(conf, 0o644)
        self.log = open(os.path.join(self.dir, "sway.log"), "wb")
        env = {"HOME": self.user.pw_dir, "PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": self.runtime,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
               "WLR_LIBINPUT_NO_DEVICES": "1"}
        # XWayland admits only clients of sway's own user: the viewer runs as it too.
        self.as_user = ["setpriv", "--reuid=%d" % self.user.pw_uid,
                        "--regid=%d" % self.user.pw_gid, "--init-groups"]
        self.proc = subprocess.Popen(
            self.as_user + ["sway", "-c", conf],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.env = {"XDG_RUNTIME_DIR": self.runtime}
        self.pointer_tool = None
        # A session bus, as a session has one: without it libdbus, which SDL loads, autolaunches
        # one through the X display, and every client with DISPLAY set waited 3 s here.
        # The bus, and the services it starts (portals that fail without FUSE), say much even
        # when all is well: into the log, printed when a case fails, like the helpers' below.
        self.bus = subprocess.Popen(
            self.as_user + ["dbus-daemon", "--session", "--nofork", "--print-address=1",
                            "--address=unix:path=%s/bus" % self.runtime],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        wait_until("sway's sockets", self._sockets, timeout=15)
        # XWayland comes up with sway; its display is the one sway names to its clients.
        wait_until("XWayland", self._xwayland, timeout=15)
        # One virtual keyboard for the whole run: the seat keeps its keyboard, so a client's
        # wl_keyboard outlives each wtype's own (keys sent by a keyboard that has only just
        # appeared may come before the client has bound it).
        self.keyboard = subprocess.Popen(["wtype", "-s", "86400000"],
                                         env=dict(os.environ, **self.env), stderr=self.log)
        wait_until("the seat's keyboard", self._has_keyboard)

    def _has_keyboard(self):
        seats = json.loads(self.run("swaymsg", "--raw", "-t", "get_seats").stdout)
        return any(s["capabilities"] & 2 for s in seats), seats

    def _sockets(self):
        if self.proc.poll() is not None:
            raise Failure("sway exited with %d: %s" % (self.proc.returncode, self.log_text()))
        names = os.listdir(self.runtime)
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        wayland = [n for n in names if re.fullmatch(r"wayland-\d+", n)]
        if not ipc or not wayland:
            return False, names
        self.env.update(SWAYSOCK=os.path.join(self.runtime, ipc[0]), WAYLAND_DISPLAY=wayland[0])
        return True, None

    def _xwayland(self):
        with open(self.display_file) as f:
            name = f.read().strip()
        if re.fullmatch(r":\d+", name):
            self.env["DISPLAY"] = name
            return True, None
        return False, name

    def log_text(self):
        with open(self.log.name, "rb") as f:
            return f.read().decode(errors="replace")

    def run(self, *args, **kw):
        return subprocess.run(list(args), env=dict(os.environ, **self.env), check=True,
                              capture_output=True, timeout=30, **kw)

    def command(self, text):
        result = json.loads(self.run("swaymsg", "--raw", text).stdout)
        check(all(r.get("success") for r in result), "swaymsg %r: %r" % (text, result))

    def views(self, pid):
        """The process's windows, by sway's container id: title, shell, client rectangle."""
        tree = json.loads(self.run("swaymsg", "--raw", "-t", "get_tree").stdout)
        found = {}

        def walk(node):
            if node.get("pid") == pid:
                r, w = node["rect"], node["window_rect"]
                found[node["id"]] = {
                    "title": node.get("name"), "shell": node.get("shell"),
                    "floating": node.get("type") == "floating_con",
                    "rect": (r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])}
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(tree)
        return found

    def screen(self):
        """(width, height, RGB bytes) of the whole output in its own pixels."""
        data = self.run("grim", "-t", "ppm", "-").stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        check(header is not None, "grim gave no PPM image")
        return int(header.group(1)), int(header.group(2)), data[header.end():]

    def type_native(self, keys):
        """Space-separated chords as suite.type_keys takes them, through wtype."""
        self.run("wtype", *chord_args(keys, "-M", "-k", "-m"))

    def pointer(self, *steps, park=True):
        """Steps of the virtual pointer: "move X Y" (logical), "press N", "release N" (1 left,
        3 right), each handled by the compositor before the next is sent; then, unless park is
        false (steps of one drag in several calls), parked where no window is."""
        if self.pointer_tool is None:
            tool = os.path.join(HERE_BUILD[0], "tests", "wayland", "pointer_tool")
            self.pointer_tool = subprocess.Popen(
                [tool, str(OUTPUT[0]), str(OUTPUT[1])], env=dict(os.environ, **self.env),
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, text=True)
            check(self.pointer_tool.stdout.readline() == "ok\n", "no virtual pointer")
            # The seat has a pointer now; the viewer binds its wl_pointer on hearing of it.
            wait_until("the seat's pointer", lambda: (any(
                s["capabilities"] & 1 for s in json.loads(
                    self.run("swaymsg", "--raw", "-t", "get_seats").stdout)), None))
            time.sleep(0.2)
        # Parked where no window is: sway draws the cursor into the screen grim reads.
        parked = ("move %d %d" % (OUTPUT[0] - 5, OUTPUT[1] - 5),) if park else ()
        for step in steps + parked:
            self.pointer_tool.stdin.write(step + "\n")
            self.pointer_tool.stdin.flush()
            check(self.pointer_tool.stdout.readline() == "ok\n", "pointer step %r failed" % step)

    def stop(self):
        for tool in (getattr(self, "keyboard", None), getattr(self, "pointer_tool", None),
                     getattr(self, "bus", None)):
            if tool:
                end_process(tool)
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


HERE_BUILD = [None]


# -- the viewer in it -----------------------------------------------------------------------------

class Viewer:
    """The viewer, or with program another one that shows the same two windows."""

    def __init__(self, sway, build, args, cwd, env, program=None):
        self.sway = sway
        self.err_path = os.path.join(cwd, "viewer-%d.err" % time.monotonic_ns())
        full = dict(os.environ, **sway.env)
        for name in ("SDL_VIDEODRIVER", "SDL_FRAMEBUFFER_ACCELERATION"):
            full.pop(name, None)
        for name, value in env.items():
            if value is None:
                full.pop(name, None)
            else:
                full[name] = value
        with open(self.err_path, "wb") as err:
            argv = [program or os.path.join(build, "vramview")] + list(args)
            self.proc = subprocess.Popen(sway.as_user + argv, cwd=cwd,
                                         env=full, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=err)
        self.overview = self.mode = None
        self.joined = False

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode(errors="replace")

    def wait_windows(self, one=False):
        """Both windows, or the one that holds both pictures (on SDL's Wayland driver, and
        through XWayland once sway has refused a place); joined says which. With one, only the
        one window will do."""
        def probe():
            if self.proc.poll() is not None:
                raise Failure("viewer exited with %d; stderr: %r"
                              % (self.proc.returncode, self.stderr()))
            views = self.sway.views(self.proc.pid)
            titles = {v["title"]: cid for cid, v in views.items()}
            two = len(views) == 2 and "VRAM overview" in titles and "Mode viewer" in titles
            joined = len(views) == 1 and JOINED_FIRST_TITLE in titles
            return joined or (two and not one), views
        views = wait_until("the viewer's windows in sway's tree", probe, timeout=15)
        titles = {v["title"]: cid for cid, v in views.items()}
        self.joined = len(views) == 1
        if self.joined:
            self.overview = self.mode = titles[JOINED_FIRST_TITLE]
        else:
            self.overview, self.mode = titles["VRAM overview"], titles["Mode viewer"]
        return views

    def view(self, cid):
        return self.sway.views(self.proc.pid).get(cid)

    def separate(self):
        """Moves the two frames apart, as a user would drag them (sway centres both), until
        they stay there: through XWayland the viewer's own placement may still come after."""
        places = ((self.overview, OVERVIEW_AT),) if self.joined else (
            (self.overview, OVERVIEW_AT), (self.mode, MODE_AT))

        def probe():
            for cid, (x, y) in places:
                self.sway.command("[con_id=%d] move position %d %d" % (cid, x, y))
            before = {cid: v["rect"][:2] for cid, v in self.sway.views(self.proc.pid).items()}
            time.sleep(0.3)
            after = {cid: v["rect"][:2] for cid, v in self.sway.views(self.proc.pid).items()}
            apart = self.joined or after.get(self.mode, (0, 0))[0] >= MODE_AT[0]
            return before == after and apart, after
        wait_until("both windows apart", probe, timeout=10)

    def focus(self, cid):
        self.sway.command("[con_id=%d] focus" % cid)

    def wait_exit(self, timeout=10):
        return wait_for_exit(self.proc, timeout)

    def stop(self):
        end_process(self.proc)


def enlarged(picture, scale):
    """The picture with every pixel as a scale x scale block."""
    if scale == 1:
        return picture
    planes = []
    w, h = picture.width, picture.height
    for plane in (picture.r, picture.g, picture.b):
        wide = bytearray(w * scale * h)
        for i in range(scale):
            wide[i::scale] = plane
        rows = [bytes(wide[y * w * scale:(y + 1) * w * scale]) for y in range(h)]
        planes.append(b"".join(row * scale for row in rows))
    return ref.Picture(w * scale, h * scale, *planes)


def crop_as_xrgb(screen, rect, scale):
    """The screen's pixels under a client rectangle (logical), as reference.encode gives
    XRGB8888."""
    sw, sh, rgb = screen
    x, y, w, h = (v * scale for v in rect)
    if x < 0 or y < 0 or x + w > sw or y + h > sh:
        return None
    rows = b"".join(rgb[((y + r) * sw + x) * 3:((y + r) * sw + x + w) * 3] for r in range(h))
    out = bytearray(4 * w * h)
    out[0::4], out[1::4], out[2::4] = rows[2::3], rows[1::3], rows[0::3]
    return bytes(out)


def wait_shown(viewer, cid, picture, what, scale=1, rect_size=None):
    """Waits until the screen shows exactly the picture over the window's client area, from
    its top-left corner, each pixel as a scale x scale block; picture may be a list of the
    pictures that would each do. rect_size, when given, is the size the compositor gave the
    window (a tiling one): the picture is then cut to it, and where the window is larger,
    black around it."""
    pictures = picture if isinstance(picture, list) else [picture]
    wants = [rect_size or (p.width, p.height) for p in pictures]
    expected = [ref.encode(enlarged(fitted(p, *want), scale), ref.XRGB8888)
                for p, want in zip(pictures, wants)]
    last = ["nothing"]

    def probe():
        view = viewer.view(cid)
        if view is None:
            last[0] = "no such window"
            return False, None
        x, y, w, h = view["rect"]
        if (w, h) not in wants:
            last[0] = "client area %dx%d, expected %s" % (
                w, h, " or ".join("%dx%d" % want for want in wants))
            return False, None
        shown = crop_as_xrgb(viewer.sway.screen(), view["rect"], scale)
        if shown is None:
            last[0] = "window at %r is not wholly on the screen" % (view["rect"],)
            return False, None
        if shown in expected:
            return True, None
        first = wants.index((w, h))
        last[0] = "window at %r; %s" % (view["rect"], ref.describe_difference(
            shown, expected[first], w * scale, ref.XRGB8888))
        return False, None
    try:
        wait_until(what, probe)
    except Failure:
        raise Failure("%s: the screen never showed the expected pixels: %s" % (what, last[0]))


def joined_frames(overview, mode):
    """What the one window that holds both pictures may show: the overview at its top left,
    the Mode viewer's picture beside it (right) or below it (at its left edge), black
    elsewhere. Which of the two is the layout rule's choice for the display."""
    frames = []
    for ax, ay in ((overview.width, 0), (0, overview.height)):
        w = max(overview.width, ax + mode.width)
        h = max(overview.height, ay + mode.height)
        planes = []
        for po, pm in zip((overview.r, overview.g, overview.b), (mode.r, mode.g, mode.b)):
            canvas = bytearray(w * h)
            for y in range(overview.height):
                canvas[y * w:y * w + overview.width] = \
                    po[y * overview.width:(y + 1) * overview.width]
            for y in range(mode.height):
                at = (ay + y) * w + ax
                canvas[at:at + mode.width] = pm[y * mode.width:(y + 1) * mode.width]
            planes.append(bytes(canvas))
        frames.append(ref.Picture(w, h, *planes))
    return frames


def joined_title(overview, mode):
    """The one window's title: the overview's, then "| " and the Mode viewer's."""
    return "%s%s| %s" % (overview, "" if overview.endswith(" ") else " ", mode)


def fitted(picture, w, h):
    """The picture at the top left of a w x h black one, cut where that is smaller."""
    if (w, h) == (picture.width, picture.height):
        return picture
    pw, cw = picture.width, min(w, picture.width)
    planes = []
    for plane in (picture.r, picture.g, picture.b):
        rows = [plane[r * pw:r * pw + cw] + bytes(w - cw) for r in range(min(h, picture.height))]
        planes.append(b"".join(rows) + bytes(w * (h - len(rows))))
    return ref.Picture(w, h, *planes)


def wait_titles(viewer, titles):
    if viewer.joined:
        titles = (joined_title(*titles),)
    for cid, title in zip((viewer.overview, viewer.mode), titles):
        def probe(cid=cid, title=title):
            view = viewer.view(cid)
            got = view and view["title"]
            return got == title, repr(got)
        wait_until("title %r" % title, probe)


FIRST_TITLES = ("VRAM overview", "Mode viewer")  # until the first key is released
JOINED_FIRST_TITLE = joined_title(*FIRST_TITLES)


def check_state(viewer, vram, state, label, scale=1, titles=None):
    expected = expectations(vram, state, titles)
    try:
        wait_titles(viewer, expected["titles"])
        if viewer.joined:
            wait_shown(viewer, viewer.overview, joined_frames(expected["overview"],
                                                              expected["mode"]),
                       "the one window", scale)
            return
        wait_shown(viewer, viewer.overview, expected["overview"], "overview", scale)
        wait_shown(viewer, viewer.mode, expected["mode"], "Mode viewer", scale)
    except Failure as e:
        raise Failure("after %s: %s" % (label, e))


# -- cases ----------------------------------------------------------------------------------------

CASES = []


def case(*, ci):
    def mark(fn):
        fn.ci = ci
        CASES.append(fn)
        return fn
    return mark


class Context:
    def __init__(self, args, root, name):
        self.args, self.build = args, args.build
        self.dir = os.path.join(root, name)
        os.makedirs(self.dir)
        os.chmod(self.dir, 0o755)
        self.sways, self.viewers = [], []

    def sway(self, **kw):
        s = Sway(self.args.user, self.dir, **kw)
        self.sways.append(s)
        return s

    def start(self, sway, args, env):
        v = Viewer(sway, self.build, args, self.dir, env)
        self.viewers.append(v)
        return v

    def cleanup(self):
        for v in self.viewers:
            v.stop()
        for s in self.sways:
            s.stop()


NATIVE = {"SDL_VIDEODRIVER": "wayland"}
# As a session has it: both displays named, no driver chosen.
SESSION = {}

KEY_STEPS = [
    ("shift+1", dict(view="4", clut=True)),
    ("Right", dict(marker=(400, 192))),
    ("d", dict(selection=(392, 192, 256, 128))),
    ("ctrl+s", dict(selection=(392, 193, 256, 128))),
    ("shift+d", dict(selection=(392, 193, 264, 128))),
    ("2", dict(view="8", clut=False, marker=(256, 192))),
    ("grave", dict(reversed_ramp=True)),
    ("shift+2", dict(clut=True)),
    ("0", dict(view="24", clut=False)),
    ("9", dict(view="15")),
]


def run_keys(viewer, vram, state, steps, typer, scale=1, after_type=None):
    for keys, changes in steps:
        state = state.but(**changes)
        typer(keys)
        if after_type:
            after_type()
        check_state(viewer, vram, state, repr(keys), scale)
    return state


def start_separated(ctx, sway, vram, env, scale=1):
    path = write(os.path.join(ctx.dir, "dump.bin"), vram)
    os.chmod(path, 0o644)
    viewer = ctx.start(sway, [path], env)
    views = viewer.wait_windows(one=True)
    viewer.separate()
    check_state(viewer, vram, State(), "the start", scale, FIRST_TITLES)
    return viewer, views, path


@case(ci=True)
def native_windows_keys_and_reload(ctx):
    """SDL's Wayland driver: both pictures in one window, which floats at their frame's size,
    every pixel exact; the keys through the virtual keyboard, a reload, Escape."""
    sway = ctx.sway()
    vram = noise(21)
    viewer, views, path = start_separated(ctx, sway, vram, NATIVE)
    check(viewer.joined, "natively the viewer opened %d windows, not one" % len(views))
    for cid, view in views.items():
        check(view["shell"] == "xdg_shell", "window %r is not a native one: %r"
              % (view["title"], view["shell"]))
        check(view["floating"], "window %r is tiled, not floating" % view["title"])
    viewer.focus(viewer.overview)
    state = run_keys(viewer, vram, State(), KEY_STEPS, sway.type_native)
    other = noise(22)
    write(path, other)
    sway.type_native("Return")
    check_state(viewer, other, state, "a reload")
    sway.type_native("Escape")
    status = viewer.wait_exit()
    check(status == 0 and viewer.stderr() == "",
          "exit %d, stderr %r after Escape" % (status, viewer.stderr()))


@case(ci=True)
def native_pointer(ctx):
    """The left button places and drags the selection's corner, the right one the CLUT
    marker, through the virtual pointer."""
    pointer_on_the_one_window(ctx, NATIVE, noise(23), lambda sway, keys: sway.type_native(keys))


@case(ci=True)
def xwayland_pointer_and_readout(ctx):
    """Through XWayland, in the one window sway's refusal leaves: the left button drags the
    selection's corner on the overview's picture as natively, and Ctrl over the Mode viewer's
    picture shows the word under the pointer in the one title. (Here a press sent after the
    pointer had left the window and come back did not reach the viewer, with or without a
    pause, so the right button's click is tried natively only.)"""
    pointer_on_the_one_window(ctx, SESSION, noise(31), type_xtest, readout=True)


def pointer_on_the_one_window(ctx, env, vram, typer, readout=False):
    sway = ctx.sway()
    viewer, _, _ = start_separated(ctx, sway, vram, env)
    viewer.focus(viewer.overview)
    typer(sway, "shift+1")
    state = State(view="4", clut=True)
    check_state(viewer, vram, state, "shift+1")
    ox, oy, ow, _ = viewer.view(viewer.overview)["rect"]
    titles = expectations(vram, state)["titles"]
    # Mid-drag the windows follow at once, the titles only at the release; past the overview's
    # edge the selection stays inside VRAM.
    sway.pointer("move %d %d" % (ox + 100, oy + 200), "press 1",
                 "move %d %d" % (ox + 1100, oy + 700))
    state = state.but(selection=(768, 384, 256, 128))
    check_state(viewer, vram, state, "a drag past the corner", titles=titles)
    sway.pointer("move %d %d" % (ox + 301, oy + 150), "release 1")
    state = state.but(selection=(301, 150, 256, 128))
    check_state(viewer, vram, state, "the release of the left button")
    if readout:
        # The 4 BPP picture (1024 x 128) beside the overview where the frame is wider than it,
        # else below; its pixel (10, 3) is word (301 + 10 / 4, 150 + 3).
        mx, my = (ox + 1024, oy) if ow > 1024 else (ox, oy + 512)
        titles = expectations(vram, state)["titles"]
        sway.run(*(sway.as_user + ["xdotool", "keydown", "ctrl"]))
        sway.pointer("move %d %d" % (mx + 10, my + 3), park=False)
        word = "X:303, Y:153, Offset:0x%05X" % ((153 * 1024 + 303) * 2)
        try:
            wait_titles(viewer, (titles[0], word))
        finally:
            sway.run(*(sway.as_user + ["xdotool", "keyup", "ctrl"]))
    else:
        sway.pointer("move %d %d" % (ox + 537, oy + 45), "press 3", "release 3")
        state = state.but(marker=(528, 45))
        check_state(viewer, vram, state, "a click of the right button")
    typer(sway, "Escape")
    check(viewer.wait_exit() == 0, "exit status after Escape")


def type_xtest(sway, keys):
    """Chords through XTEST (xdotool, as sway's user), Shift and Ctrl held around each key."""
    sway.run(*(sway.as_user + ["xdotool"] + chord_args(keys, "keydown", "key", "keyup")))


@case(ci=True)
def session_picks_x11(ctx):
    """Both displays named and no driver chosen: the viewer runs through XWayland, where
    XTEST's keys reach it. sway refuses the places the viewer asks for, so from the start both
    pictures are in one window, left where sway puts it, whole and exact in every view; a
    reload, Escape."""
    sway = ctx.sway()
    vram = noise(24)
    path = write(os.path.join(ctx.dir, "dump.bin"), vram)
    os.chmod(path, 0o644)
    viewer = ctx.start(sway, [path], SESSION)
    views = viewer.wait_windows(one=True)
    for view in views.values():
        check(view["shell"] == "xwayland", "window %r runs on %r, not XWayland"
              % (view["title"], view["shell"]))
    check_state(viewer, vram, State(), "the start", titles=FIRST_TITLES)
    state = run_keys(viewer, vram, State(), KEY_STEPS, lambda keys: type_xtest(sway, keys))
    other = noise(33)
    write(path, other)
    type_xtest(sway, "Return")
    check_state(viewer, other, state, "a reload")
    type_xtest(sway, "Escape")
    status = viewer.wait_exit()
    check(status == 0 and viewer.stderr() == "",
          "exit %d, stderr %r after Escape" % (status, viewer.stderr()))


@case(ci=True)
def wayland_only_uses_wayland(ctx):
    """Only WAYLAND_DISPLAY named (no X display, no driver chosen): SDL's Wayland driver."""
    sway = ctx.sway()
    vram = noise(25)
    _, views, _ = start_separated(ctx, sway, vram, {"DISPLAY": None})
    shells = sorted(v["shell"] for v in views.values())
    check(shells == ["xdg_shell"], "windows on %r" % shells)


@case(ci=True)
def failure_lines_carry_a_reason(ctx):
    """Software framebuffer forced on SDL's Wayland driver, which has none: exit 1 and one
    line that says what failed and why, not one ending in ': '."""
    sway = ctx.sway()
    vram = noise(26)
    path = write(os.path.join(ctx.dir, "dump.bin"), vram)
    viewer = ctx.start(sway, [path], dict(NATIVE, SDL_FRAMEBUFFER_ACCELERATION="0"))
    status = viewer.wait_exit()
    err = viewer.stderr()
    check(status == 1, "exit %d, stderr %r" % (status, err))
    check(re.fullmatch(r"vramview: cannot get the overview's surface \(SDL's wayland video "
                       r"driver gave no reason\)\n", err) is not None,
          "stderr %r" % err)


@case(ci=True)
def tiled_windows_show_their_picture_unscaled(ctx):
    """A compositor that tiles the one window anyway (a rule of the user's): it shows both
    pictures 1:1 from its top-left corner, cut where the tile is smaller, black where it is
    larger, never scaled; a smaller view after a larger one leaves nothing of it behind."""
    sway = ctx.sway(config='for_window [app_id="vramview"] floating disable\n')
    vram = noise(27)
    path = write(os.path.join(ctx.dir, "dump.bin"), vram)
    viewer = ctx.start(sway, [path], NATIVE)
    views = viewer.wait_windows()
    for view in views.values():
        check(not view["floating"], "the rule did not tile %r" % view["title"])
    viewer.focus(viewer.overview)
    for keys, state in (("", State()), ("shift+1", State(view="4", clut=True)),
                        ("0", State(view="24"))):
        if keys:
            sway.type_native(keys)
        expected = expectations(vram, state)
        size = tuple(viewer.view(viewer.overview)["rect"][2:])
        wait_shown(viewer, viewer.overview, joined_frames(expected["overview"], expected["mode"]),
                   "the one window after %r" % keys, rect_size=size)


@case(ci=True)
def native_scale_2_whole_pixel_blocks(ctx):
    """An output at scale 2: on SDL's Wayland driver every VRAM pixel is an exact 2x2 block
    in both windows, after a view switch too."""
    sway = ctx.sway(scale=2)
    vram = noise(28)
    viewer, _, _ = start_separated(ctx, sway, vram, NATIVE, scale=2)
    viewer.focus(viewer.overview)
    run_keys(viewer, vram, State(), KEY_STEPS[:1], sway.type_native, scale=2)


@case(ci=False)
def xwayland_scale_2(ctx):
    """Through XWayland at scale 2, what sway does with X11 windows: each pixel a 2x2 block."""
    sway = ctx.sway(scale=2)
    start_separated(ctx, sway, noise(29), SESSION, scale=2)


@case(ci=True)
def compositor_gone_ends_the_viewer(ctx):
    """The compositor killed under a running viewer: natively the viewer ends with 1 and one
    line that says the connection ended, soon and not only when killed itself; through
    XWayland Xlib ends it with 1, as when any X server goes (in Xlib's words, which vary)."""
    native = (r"vramview: waiting for an event failed: the connection to the Wayland display "
              r"wayland-\d+ ended \([^)\n]+\)\n")
    xlib = r"(X connection to :\d+ broken|XIO: +fatal IO error .* on X server \":\d+\")"
    for env, line, whole in ((NATIVE, native, True), (SESSION, xlib, False)):
        sway = ctx.sway()
        path = write(os.path.join(ctx.dir, "dump.bin"), noise(32))
        os.chmod(path, 0o644)
        viewer = ctx.start(sway, [path], env)
        viewer.wait_windows()
        sway.proc.kill()
        sway.proc.wait()
        status = viewer.wait_exit(5)
        err = viewer.stderr()
        said = re.fullmatch(line, err) if whole else re.match(line, err)
        check(status == 1 and said is not None,
              "after the compositor's end: exit %d, stderr %r" % (status, err))


class Mutter:
    """One headless mutter (GNOME's compositor) of its own with XWayland, as root in a D-Bus
    session of its own. Its screen cannot be read here (only over PipeWire), so what is read is
    what the viewer's windows hold: natively its protocol log, through XWayland the windows."""

    def __init__(self, root):
        self.dir = tempfile.mkdtemp(prefix="mutter-", dir=root)
        self.runtime = tempfile.mkdtemp(prefix="mu-", dir="/tmp")
        self.log = open(os.path.join(self.dir, "mutter.log"), "wb")
        width, height = OUTPUT
        self.proc = subprocess.Popen(
            ["dbus-run-session", "--", "mutter", "--wayland", "--headless",
             "--virtual-monitor", "%dx%d" % (width, height)],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdin=subprocess.DEVNULL,
            stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.env = {"XDG_RUNTIME_DIR": self.runtime}
        wait_until("mutter's displays", self._displays, timeout=20)

    def _displays(self):
        if self.proc.poll() is not None:
            raise Failure("mutter exited with %d: %s" % (self.proc.returncode, self.log_text()))
        found = re.search(r"Using public X11 display (:\d+)", self.log_text())
        auth = [n for n in os.listdir(self.runtime) if n.startswith(".mutter-Xwaylandauth.")]
        if not found or "wayland-0" not in os.listdir(self.runtime) or not auth:
            return False, None
        self.env.update(WAYLAND_DISPLAY="wayland-0", DISPLAY=found.group(1),
                        XAUTHORITY=os.path.join(self.runtime, auth[0]))
        return True, None

    def log_text(self):
        with open(self.log.name, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        # dbus-run-session leaves mutter, its XWayland and the bus behind when it is ended
        # alone: the whole process group this one started goes.
        end_group(self.proc)
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


@case(ci=True)
def mutter_native_and_xwayland(ctx):
    """GNOME's mutter, headless: natively the one window that holds both pictures gets a
    configure and a frame and the viewer keeps running without a failure line; through XWayland (both displays set) both
    windows hold every pixel exactly, keys through XTEST switch the view, and the Mode viewer
    sits below the overview."""
    from xdriver import Server
    m = Mutter(ctx.dir)
    ctx.sways.append(m)
    vram = noise(30)
    path = write(os.path.join(ctx.dir, "dump.bin"), vram)
    env = dict(os.environ, **m.env)
    env.pop("SDL_FRAMEBUFFER_ACCELERATION", None)
    native = dict(env, SDL_VIDEODRIVER="wayland", WAYLAND_DEBUG="1")
    native.pop("DISPLAY")
    log_path = os.path.join(ctx.dir, "native.err")
    with open(log_path, "wb") as err:
        proc = subprocess.Popen([os.path.join(ctx.build, "vramview"), path], env=native,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
    try:
        def framed():
            if proc.poll() is not None:
                raise Failure("exited with %d natively" % proc.returncode)
            with open(log_path, "rb") as f:
                text = f.read().decode(errors="replace")
            toplevels = set(re.findall(r"(xdg_toplevel@\d+)\.configure", text))
            surfaces = set(re.findall(r"-> (wl_surface@\d+)\.attach\(wl_buffer", text))
            return len(toplevels) == 1 and len(surfaces) >= 1, (toplevels, surfaces)
        wait_until("the native window configured and drawn", framed, timeout=15)
        time.sleep(1)
        check(proc.poll() is None, "the viewer ended natively with %r" % proc.returncode)
        with open(log_path, "rb") as f:
            lines = [l for l in f.read().decode(errors="replace").splitlines()
                     if l.startswith("vramview:")]
        check(not lines, "failure lines natively: %r" % lines)
    finally:
        end_process(proc)

    session = dict(env)
    session.pop("SDL_VIDEODRIVER", None)
    proc = subprocess.Popen([os.path.join(ctx.build, "vramview"), path], env=session,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    own = os.environ.get("XAUTHORITY")
    os.environ["XAUTHORITY"] = m.env["XAUTHORITY"]  # mutter's XWayland asks for its cookie
    try:
        server = Server(m.env["DISPLAY"])
    finally:
        if own is None:
            del os.environ["XAUTHORITY"]
        else:
            os.environ["XAUTHORITY"] = own
    try:
        def windows():
            found = server.windows_of(proc.pid)
            return len(found) == 2, len(found)
        wait_until("both windows through XWayland", windows, timeout=15)
        overview, mode = server.windows_of(proc.pid)

        def shows(window, picture, what):
            fmt = server.pixel_format(window)
            expected = ref.encode(picture, fmt)

            def probe():
                w, h, data = server.screenshot(window, fmt)
                if (w, h) != (picture.width, picture.height):
                    return False, "%dx%d" % (w, h)
                return data == expected, ref.describe_difference(data, expected, w, fmt)
            wait_until(what, probe)

        def below():
            ox, oy, _, _ = server.geometry(overview)
            mx, my, _, _ = server.geometry(mode)
            return mx == ox and my >= oy + 512, ((ox, oy), (mx, my))
        for keys, state in (("", State()), ("shift+1", State(view="4", clut=True)),
                            ("0", State(view="24"))):
            if keys:
                server.focus(overview)
                server.tap(keys)
            expected = expectations(vram, state)
            shows(overview, expected["overview"], "the overview after %r" % keys)
            shows(mode, expected["mode"], "the Mode viewer after %r" % keys)
            wait_until("the Mode viewer below the overview after %r" % keys, below)
        server.tap("Escape")
        check(proc.wait(10) == 0, "exit status after Escape")
    finally:
        server.close()
        end_process(proc)


class NestedRun:
    """The viewer in a nested compositor, its pictures looked for on the compositor's screen."""

    def __init__(self, ctx, nested, path, vram, env, label):
        self.nested, self.vram, self.label = nested, vram, label
        self.viewer = ctx.start(nested, [path], env)
        self.places = [None, None]

    def shown(self, state, what, whole=(True, True)):
        """Waits until the pictures marked whole (overview, Mode viewer) are whole and exact on
        the screen; places then holds where each was found. The pictures are first looked for
        where they were last found, for a second, before the whole screen is searched (which
        takes most of a second each time)."""
        from screen_search import find_pictures, whole_at
        expected = expectations(self.vram, state)
        pictures = (expected["overview"], expected["mode"])
        search_from = time.monotonic() + 1

        def probe():
            if self.viewer.proc.poll() is not None:
                raise Failure("the viewer ended with %d: %r"
                              % (self.viewer.proc.returncode, self.viewer.stderr()))
            screen = self.nested.screen()
            wanted = [(p, at) for p, at, w in zip(pictures, self.places, whole) if w]
            if all(at is not None for _, at in wanted):
                if all(whole_at(screen, p, at) for p, at in wanted):
                    return True, "where they were"
                if time.monotonic() < search_from:
                    return False, "not where they were"
            found = find_pictures(screen, *pictures)
            self.places = [place for place, _ in found]
            return all(hidden == 0 for (_, hidden), w in zip(found, whole) if w), found
        wait_until("%s %s: the pictures whole and exact" % (self.label, what), probe)

    def settle(self, state):
        """Waits until the pictures stay where they are for a second: through XWayland weston
        may refuse a place at the start, and a key typed while the Mode viewer's window goes
        (half a second after the first) is lost with it."""
        from screen_search import find_pictures
        expected = expectations(self.vram, state)

        def places():
            found = find_pictures(self.nested.screen(), expected["overview"], expected["mode"])
            return [place for place, _ in found]

        def probe():
            before = places()
            time.sleep(1)
            after = places()
            return before == after, after
        wait_until("%s: the pictures where they stay" % self.label, probe, timeout=15)

    def escape(self):
        self.nested.type("Escape")
        status = self.viewer.wait_exit()
        # libdecor says it found no plugin: a library's line, not the viewer's.
        own = [line for line in self.viewer.stderr().splitlines() if line.startswith("vramview")]
        check(status == 0 and not own, "%s: exit %d, stderr %r after Escape"
              % (self.label, status, self.viewer.stderr()))


NESTED_NATIVE = dict(NATIVE, DISPLAY=None, XAUTHORITY=None)


@case(ci=True)
def nested_mutter_keys_mouse_pixels(ctx):
    """mutter nested in an Xvfb, natively and through its XWayland, its screen read from the
    Xvfb's root window: both pictures whole and exact on the screen at the start, after a view
    switch, a click of each button on the overview; keys and clicks through the host's XTEST,
    as a user's reach mutter through its window; Escape ends the viewer with 0."""
    from nested import Nested
    m = Nested("mutter", ctx.dir)
    ctx.sways.append(m)
    vram = noise(34)
    path = write(os.path.join(ctx.dir, "dump.bin"), vram)
    for env, label in ((NESTED_NATIVE, "natively"), (SESSION, "through XWayland")):
        run = NestedRun(ctx, m, path, vram, env, label)
        run.shown(State(), "at the start")
        m.type("shift+1")
        state = State(view="4", clut=True)
        run.shown(state, "after Shift+1")
        ox, oy = run.places[0]
        m.click(ox + 301, oy + 150)
        state = state.but(selection=(301, 150, 256, 128))
        run.shown(state, "after a left click")
        m.click(ox + 537, oy + 45, button=3)
        run.shown(state.but(marker=(528, 45)), "after a right click")
        run.escape()


@case(ci=True)
def nested_weston_keys_and_pixels(ctx):
    """weston on its X11 backend in an Xvfb, keys through the host's XTEST, in every view.
    Natively both pictures are in one window, which weston places whole on its output, and
    both must show whole; through XWayland weston refuses the places the viewer asks for, so
    both pictures go in one window at the start or at the first view that fits the screen, and
    the overview must show whole, the Mode viewer's picture too where it fits (4 and 8 BPP; in
    15 BPP at the start weston's frames, 59 rows above and 38 below, leave neither two windows
    stacked nor the one window's 1,024 rows wholly on the screen, nor in 24 BPP the one
    window's)."""
    from nested import Nested
    w = Nested("weston", ctx.dir)
    ctx.sways.append(w)
    vram = noise(35)
    path = write(os.path.join(ctx.dir, "dump.bin"), vram)
    steps = (("", State()), ("shift+1", State(view="4", clut=True)),
             ("shift+2", State(view="8", clut=True, marker=(256, 192))),
             ("0", State(view="24")))
    for env, label in ((NESTED_NATIVE, "natively"), (SESSION, "through XWayland")):
        run = NestedRun(ctx, w, path, vram, env, label)
        for keys, state in steps:
            if keys:
                w.type(keys)
            whole = (True, True)
            if env is SESSION:
                whole = (True, state.view in ("4", "8"))
            run.shown(state, "after %r" % keys, whole)
            if env is SESSION and not keys:
                run.settle(state)
        run.escape()


class KioskRun:
    """The viewer natively in cage or phoc, whose one window both put at the output's top left
    (cage fills its output with it, phoc maximises it), its titles read from its own protocol
    log (neither compositor shows or tells them)."""

    def __init__(self, ctx, host, path, vram, fill):
        self.host, self.vram, self.fill = host, vram, fill
        self.viewer = ctx.start(host, [path], dict(NESTED_NATIVE, WAYLAND_DEBUG="1"))

    def shown(self, state, what, titles=None):
        """Waits until the screen shows the one window's frame for the state exactly from the
        output's top left, and its title is both texts: with fill (cage), the whole screen is
        the frame, cut where the output is smaller and black elsewhere; without, the frame is
        wholly on the screen."""
        expected = expectations(self.vram, state, titles)
        frames = joined_frames(expected["overview"], expected["mode"])
        wants = {}  # each frame's pixels, made once for the screen's size
        last = []  # what the screen showed where each frame was wanted, the last time

        def probe():
            if self.viewer.proc.poll() is not None:
                raise Failure("the viewer ended with %d: %r"
                              % (self.viewer.proc.returncode, self.viewer.stderr()[-1500:]))
            screen = self.host.screen()
            last.clear()
            for i, frame in enumerate(frames):
                size = screen[:2] if self.fill else (frame.width, frame.height)
                shown = crop_as_xrgb(screen, (0, 0) + size, 1)
                if (i, size) not in wants:
                    wants[(i, size)] = ref.encode(fitted(frame, *size), ref.XRGB8888)
                if shown == wants[(i, size)]:
                    return True, None
                last.append((size, shown, wants[(i, size)]))
            return False, None
        try:
            wait_until("%s: the frame" % what, probe)
        except Failure:
            # Said only now: comparing pixel by pixel takes longer than a look.
            said = ["a frame of %dx%d larger than the screen" % size if shown is None else
                    ref.describe_difference(shown, want, size[0], ref.XRGB8888)
                    for size, shown, want in last]
            raise Failure("%s: the screen never showed the frame: %s" % (what, " or ".join(said)))
        self.title(joined_title(*expected["titles"]), what)

    def title(self, title, what):
        def probe():
            found = re.findall(r'xdg_toplevel@\d+\.set_title\("(.*)"\)\n', self.viewer.stderr())
            return bool(found) and found[-1] == title, found[-1:]
        wait_until("%s: the title %r" % (what, title), probe)


def kiosk_keys_and_mouse(run, host):
    """Every view through the host's keys, a click of each button on the overview's part and
    Ctrl's readout over the Mode viewer's part, titles with them; Escape ends it with 0."""
    run.shown(State(), "at the start", FIRST_TITLES)
    state = State(view="4", clut=True)
    host.type("shift+1")
    run.shown(state, "after Shift+1")
    host.click(301, 150)
    state = state.but(selection=(301, 150, 256, 128))
    run.shown(state, "after a left click")
    host.click(537, 45, button=3)
    state = state.but(marker=(528, 45))
    run.shown(state, "after a right click")
    # The 4 BPP picture is 1024 pixels wide: below the overview, at its left edge.
    server = host.host.server
    server.key_down("Control_L")
    server.move_pointer(40, 512 + 10)
    run.title(joined_title(overview_title(state), "X:%03d, Y:%03d, Offset:0x%05X"
                           % (311, 160, offset(311, 160))), "Ctrl over the Mode viewer's part")
    server.key_up("Control_L")
    host.park()
    for keys, changes in (("shift+2", dict(view="8", marker=(512, 45))),
                          ("0", dict(view="24", clut=False))):
        host.type(keys)
        state = state.but(**changes)
        run.shown(state, "after %r" % keys)
    host.type("Escape")
    status = run.viewer.wait_exit()
    own = [line for line in run.viewer.stderr().splitlines() if line.startswith("vramview")]
    check(status == 0 and not own, "exit %d, lines %r after Escape" % (status, own))


VIEW_KEYS = (("shift+1", State(view="4", clut=True)),
             ("shift+2", State(view="8", clut=True, marker=(256, 192))),
             ("0", State(view="24")))


@case(ci=True)
def cage_kiosk(ctx):
    """cage, the kiosk, natively. Headless (wlroots' 1280x720 output, smaller than the frame of
    1024x1024) the whole screen is the frame cut to it: the overview whole, the top 208 rows of
    the Mode viewer's picture, black at the right. On wlroots' X11 backend in an Xvfb, keys and
    clicks through the host's XTEST: at 1280x720 every view cut so (the 4 and 8 BPP frames,
    640 rows, whole); at 1920x1080 every view whole and exact, both buttons, the Ctrl
    readout."""
    vram = noise(36)
    path = write(os.path.join(ctx.dir, "dump.bin"), vram)
    os.chmod(path, 0o644)
    headless = Wlroots("cage", ctx.dir, ctx.args.user)
    ctx.sways.append(headless)
    KioskRun(ctx, headless, path, vram, fill=True).shown(State(), "headless", FIRST_TITLES)
    small = Wlroots("cage", ctx.dir, ctx.args.user, backend="x11", size=(1280, 720))
    ctx.sways.append(small)
    run = KioskRun(ctx, small, path, vram, fill=True)
    run.shown(State(), "at 1280x720", FIRST_TITLES)
    for keys, state in VIEW_KEYS:
        small.type(keys)
        run.shown(state, "at 1280x720 after %r" % keys)
    nested = Wlroots("cage", ctx.dir, ctx.args.user, backend="x11")
    ctx.sways.append(nested)
    kiosk_keys_and_mouse(KioskRun(ctx, nested, path, vram, fill=True), nested)


@case(ci=True)
def phoc_keys_mouse_pixels(ctx):
    """phoc, the phone compositor, natively on wlroots' X11 backend filling a 1920x1080 Xvfb:
    its maximised one window shows the frame whole and exact in every view, after a click of
    each button and with the Ctrl readout, keys and clicks through the host's XTEST."""
    vram = noise(37)
    path = write(os.path.join(ctx.dir, "dump.bin"), vram)
    os.chmod(path, 0o644)
    nested = Wlroots("phoc", ctx.dir, ctx.args.user, backend="x11")
    ctx.sways.append(nested)
    kiosk_keys_and_mouse(KioskRun(ctx, nested, path, vram, fill=False), nested)


# -- runner ---------------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--only", action="append")
    parser.add_argument("--full", action="store_true", help="also the cases kept out of CI")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    HERE_BUILD[0] = args.build
    root = tempfile.mkdtemp(prefix="vramview-wayland-")
    os.chmod(root, 0o755)
    passed = failed = skipped = 0
    try:
        for fn in CASES:
            if args.only and fn.__name__ not in args.only:
                continue
            if not (fn.ci or args.full or args.only):
                skipped += 1
                continue
            ctx = Context(args, root, fn.__name__)
            start = time.monotonic()
            try:
                fn(ctx)
                passed += 1
                print("PASS %s (%.1f s)" % (fn.__name__, time.monotonic() - start), flush=True)
            except Exception as e:  # noqa: BLE001 - a case's failure of any kind is reported
                failed += 1
                print("FAIL %s: %s" % (fn.__name__, e), flush=True)
                if not isinstance(e, Failure):
                    traceback.print_exc()
                for s in ctx.sways:
                    print("--- compositor's log, with its bus and tools (last lines):\n"
                          + s.log_text()[-1500:])
            finally:
                ctx.cleanup()
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
