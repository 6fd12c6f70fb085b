"""End-to-end suite: the built viewer as its own process on a real X server.

    /usr/bin/python3 suite.py --build BUILD_DIR --display :N [--only NAME] [--counts FILE]
        [--wm none|openbox|i3|mutter]

Every check waits, within a bound, for the state it expects and then compares it exactly:
titles character for character, window sizes, and every pixel of a window against what
reference.py decodes from the fixture.
"""

import argparse
import array
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import managers  # noqa: E402
import reference as ref  # noqa: E402
from xdriver import Failure, Server, Viewer, wait_idle, wait_until  # noqa: E402

INITIAL_SELECTION = (384, 192, 256, 128)
INITIAL_MARKER = (384, 192)
EPSXE_OFFSET = 2569183
NOPSX_OFFSET = 2658416
PARKED_POINTER = (2047, 1535)  # a corner no window reaches

TESTS = []


def test(fn):
    TESTS.append(fn)
    return fn


def under_managers(fn):
    """Also run under each window manager: a case where frames can hide or move a window."""
    fn.under_managers = True
    return fn


def not_under(*names):
    """Not under these window managers: what they do on their own would show in the case."""
    def mark(fn):
        fn.skip_managers = names
        return fn
    return mark


def only_under_managers(fn):
    """Run under each window manager and nowhere else: it needs one."""
    fn.needs_manager = True
    return under_managers(fn)


def check(condition, message):
    if not condition:
        raise Failure(message)


class Context:
    """What one test runs with: the X server, the binaries, its own directory and viewers."""

    def __init__(self, server, build, root, name):
        self.server = server
        self.build = build
        self.dir = os.path.join(root, name)
        os.makedirs(self.dir)
        self.viewers = []

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def subdir(self, name):
        path = self.path(name)
        os.makedirs(path, exist_ok=True)
        return path

    def start(self, args=(), cwd=None, env=None):
        self.server.move_pointer(*PARKED_POINTER)
        viewer = Viewer(self.server, os.path.join(self.build, "vramview"), args,
                        cwd or self.subdir("cwd"), self.dir, env)
        self.viewers.append(viewer)
        return viewer

    def cleanup(self):
        for viewer in self.viewers:
            viewer.stop()
        for name in ("Shift_L", "Control_L"):  # never leave a modifier held for the next test
            self.server.key_up(name)
        for number in (1, 2, 3):  # nor a button
            self.server.button(number, False)
        self.server.d.sync()


# -- fixtures ---------------------------------------------------------------------------------

_noise_cache = {}


def noise(seed):
    """A VRAM image of seeded random bytes: every decoding slip shows somewhere."""
    if seed not in _noise_cache:
        _noise_cache[seed] = random.Random(seed).randbytes(ref.VRAM_BYTES)
    return _noise_cache[seed]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


_demo = {}


def demo_dumps(build, root):
    """The demonstration image from the project's own tool: raw, as a save state, a snapshot."""
    if not _demo:
        for kind in ("raw", "epsxe", "nopsx"):
            path = os.path.join(root, "demo-%s.bin" % kind)
            args = [os.path.join(build, "make_demo_dump"), path]
            if kind != "raw":
                args.append("--" + kind)
            subprocess.run(args, check=True, timeout=30)
            _demo[kind] = path
        with open(_demo["raw"], "rb") as f:
            _demo["image"] = f.read()
        # The wrappers carry the image at their kinds' offsets; the viewer must find it there.
        for kind, offset in (("epsxe", EPSXE_OFFSET), ("nopsx", NOPSX_OFFSET)):
            with open(_demo[kind], "rb") as f:
                f.seek(offset)
                if f.read(ref.VRAM_BYTES) != _demo["image"]:
                    raise Failure("make_demo_dump --%s does not hold the image at %d"
                                  % (kind, offset))
    return _demo


# -- the viewer's state as the windows must show it -------------------------------------------

class State:
    """View ("4", "8", "15", "24"), palette flags, selection (x, y, w, h) and marker (x, y)."""

    def __init__(self, view="15", clut=False, reversed_ramp=False,
                 selection=INITIAL_SELECTION, marker=INITIAL_MARKER):
        self.view, self.clut, self.reversed_ramp = view, clut, reversed_ramp
        self.selection, self.marker = selection, marker

    def but(self, **changes):
        values = dict(view=self.view, clut=self.clut, reversed_ramp=self.reversed_ramp,
                      selection=self.selection, marker=self.marker)
        values.update(changes)
        return State(**values)

    @property
    def indexed(self):
        return self.view in ("4", "8")

    @property
    def entries(self):
        return 256 if self.view == "8" else 16


def offset(x, y):
    return (y * 1024 + x) * 2


def overview_title(state):
    x, y, w, h = state.selection
    text = "(X:%03d, Y:%03d, Offset:0x%05X) [W:%03d, H:%03d] " % (x, y, offset(x, y), w, h)
    if state.indexed and state.clut:
        mx, my = state.marker
        text += "CLUT(X:%03d, Y:%03d, Offset:0x%05X)" % (mx, my, offset(mx, my))
    return text


def mode_title(state):
    name = {"4": "4 BPP mode ", "8": "8 BPP mode ", "15": "15 BPP mode ",
            "24": "24 BPP (MDEC) mode "}[state.view]
    if not state.indexed:
        return name
    if state.clut:
        return name + "CLUT "
    return name + "grayscale " + ("reversed " if state.reversed_ramp else "")


def overview_picture(vram, state):
    line = None
    if state.indexed and state.clut:
        line = state.marker + (state.entries,)
    return ref.overview(vram, state.selection, line)


def mode_picture(vram, state):
    if state.view == "15":
        return ref.colour15(vram)
    if state.view == "24":
        return ref.rgb24(vram)
    if state.clut:
        palette = ref.clut_palette(vram, state.marker[0], state.marker[1], state.entries)
    else:
        palette = ref.gray_palette(state.entries, state.reversed_ramp)
    decode = ref.indexed4 if state.view == "4" else ref.indexed8
    return decode(vram, state.selection, palette)


def expectations(vram, state, titles=None):
    """Both titles, the Mode viewer's size and both windows' pictures in that state."""
    mode = mode_picture(vram, state)
    return {
        "titles": titles or (overview_title(state), mode_title(state)),
        "size": (mode.width, mode.height),
        "overview": overview_picture(vram, state),
        "mode": mode,
    }


def observable(expected):
    ov, mode = expected["overview"], expected["mode"]
    return expected["titles"], expected["size"], ov.r, ov.g, ov.b, mode.r, mode.g, mode.b


def check_windows(viewer, expected, label):
    try:
        viewer.wait_titles(*expected["titles"])
        viewer.wait_size(viewer.mode, *expected["size"])
        viewer.wait_picture(viewer.overview, expected["overview"], "overview")
        viewer.wait_picture(viewer.mode, expected["mode"], "Mode viewer")
    except Failure as e:
        raise Failure("after %s: %s" % (label, e))


def type_keys(server, keys):
    """Space-separated chords, each optionally repeated: "shift+d*20 Left"."""
    for chord in keys.split():
        name, _, times = chord.partition("*")
        server.tap(name, int(times or 1))


def run_steps(viewer, vram, state, steps, after_each=None):
    """Types each step's keys and checks both windows against the state the step leads to,
    and then after_each(), if given."""
    previous = observable(expectations(vram, state))
    for keys, changes in steps:
        state = state.but(**changes)
        expected = expectations(vram, state)
        # A step whose outcome looks like the one before could pass before it has been seen.
        check(observable(expected) != previous, "step %r leaves nothing to observe" % keys)
        type_keys(viewer.server, keys)
        check_windows(viewer, expected, repr(keys))
        if after_each:
            try:
                after_each()
            except Failure as e:
                raise Failure("after %r: %s" % (keys, e))
        previous = observable(expected)
    return state


def check_clean_exit(viewer, code=0, notice=None):
    """notice: the line the viewer writes before it goes on (an unused argument, a short
    image)."""
    got = viewer.wait_exit()
    check(got == code, "exit status %d, expected %d; stderr: %r" % (got, code, viewer.stderr()))
    check(viewer.stdout() == "", "stdout not empty: %r" % viewer.stdout())
    if code == 0:
        expected = "" if notice is None else "vramview: %s\n" % notice
        check(viewer.stderr() == expected,
              "stderr on exit 0: %r, expected %r" % (viewer.stderr(), expected))
    else:
        err = viewer.stderr()
        check(re.fullmatch(r"vramview: [^\n]+\n", err) is not None,
              "expected one line 'vramview: <reason>' on stderr, got %r" % err)


def check_placement(server, viewer):
    """The Mode viewer directly below the overview's frame, at the overview's x: with no
    window manager exactly 512 rows below."""
    def probe():
        ox, oy, _, _ = server.geometry(viewer.overview)
        mx, my, _, _ = server.geometry(viewer.mode)
        below = oy + 512 + server.frame_borders(viewer.overview)[2] + \
            server.frame_borders(viewer.mode)[0]
        return (mx, my) == (ox, below), "Mode viewer at (%d, %d), overview at (%d, %d), " \
            "expected (%d, %d)" % (mx, my, ox, oy, ox, below)
    wait_until("the Mode viewer below the overview's frame", probe)


def start_loaded(ctx, vram):
    """A viewer started on a file holding vram, its first drawing checked."""
    path = write(ctx.path("dump.bin"), vram)
    viewer = ctx.start([path])
    viewer.wait_windows(2)
    viewer.wait_picture(viewer.overview, ref.overview(vram, INITIAL_SELECTION), "overview")
    return viewer, path


# -- tests --------------------------------------------------------------------------------------

@under_managers
@test
def start_up_with_an_argument(ctx):
    """The argument wins over vram.bin; the windows' first state; Escape ends with 0."""
    a, b = noise(1), noise(2)
    cwd = ctx.subdir("cwd")
    write(os.path.join(cwd, "vram.bin"), b)
    viewer = ctx.start([write(ctx.path("a.bin"), a)], cwd)
    viewer.wait_windows(2)
    # No key has been released yet, so the titles are still those of start-up.
    expected = expectations(a, State(), titles=("VRAM overview", "Mode viewer"))
    check_windows(viewer, expected, "start-up")
    _, _, ow, oh = ctx.server.geometry(viewer.overview)
    check((ow, oh) == (1024, 512), "overview is %dx%d" % (ow, oh))
    check_placement(ctx.server, viewer)
    ctx.server.focus(viewer.overview)
    # A press redraws at once, but only a release rewrites the titles.
    moved = State(selection=(392, 192, 256, 128))
    ctx.server.key_down("d")
    ctx.server.d.sync()
    check_windows(viewer, expectations(a, moved, titles=("VRAM overview", "Mode viewer")),
                  "pressing D")
    ctx.server.key_up("d")
    ctx.server.d.sync()
    viewer.wait_titles("(X:392, Y:192, Offset:0x60310) [W:256, H:128] ", "15 BPP mode ")
    ctx.server.tap("Escape")
    check_clean_exit(viewer)


@test
def input_choice_without_a_usable_argument(ctx):
    """vram.bin is used when the argument is missing, names nothing or comes with another;
    save states and snapshots are read at their own offsets."""
    a, b = noise(1), noise(2)
    demo = demo_dumps(ctx.build, os.path.dirname(ctx.dir))
    a_path = write(ctx.path("a.bin"), a)
    cases = [
        ("no argument", [], b, None),
        ("an argument naming nothing", [ctx.path("missing.bin")], b,
         "'%s' does not exist; opening vram.bin" % ctx.path("missing.bin")),
        ("two arguments, the first a dump", [a_path, a_path], b,
         "2 arguments given, but only a single path is taken; opening vram.bin"),
        ("an ePSXe save state", [demo["epsxe"]], demo["image"], None),
        ("a no$psx snapshot", [demo["nopsx"]], demo["image"], None),
    ]
    for label, args, shown, notice in cases:
        cwd = ctx.subdir("cwd-" + str(len(ctx.viewers)))
        write(os.path.join(cwd, "vram.bin"), b)
        viewer = ctx.start(args, cwd)
        try:
            viewer.wait_windows(2)
            viewer.wait_picture(viewer.overview, ref.overview(shown, INITIAL_SELECTION),
                                "overview")
            viewer.wait_picture(viewer.mode, ref.colour15(shown), "Mode viewer")
            ctx.server.focus(viewer.overview)
            ctx.server.tap("Escape")
            check_clean_exit(viewer, notice=notice)
        except Failure as e:
            raise Failure("%s: %s" % (label, e))


def check_drop_hint(server, viewer):
    """The waiting overview shows its hint on black: ink in the middle band only, a few
    thousand pixels of it (the viewer's own drawing is checked pixel for pixel in-process)."""
    on_screen = server.on_screen
    fmt = server.pixel_format(server.root if on_screen else viewer.overview)
    size = fmt[0] // 8  # 4 or 2
    last = ["nothing"]

    def probe():
        w, h, data = server.screenshot(viewer.overview, fmt, on_screen)
        inked = [i for i, v in enumerate(array.array("I" if size == 4 else "H", data)) if v]
        if not inked:
            last[0] = "all black"
            return False, None
        rows = sorted({i // w for i in inked})
        columns = sorted({i % w for i in inked})
        last[0] = "%d pixels of ink, rows %s, columns %s" % (
            len(inked), rows[:1] + rows[-1:], columns[:1] + columns[-1:])
        return (2000 < len(inked) < 60000 and rows[0] > 150 and rows[-1] < h - 150 and
                columns[0] > 100 and columns[-1] < w - 100), None
    try:
        wait_until("the drop wait's hint", probe)
    except Failure:
        raise Failure("the waiting overview shows no hint: %s" % last[0])


def start_by_a_drop(ctx, vram):
    """A viewer started with no input, and the file holding vram dropped on its overview; the
    Mode viewer's placement and both windows then checked. Returns the viewer and the path."""
    path = write(os.path.join(ctx.subdir("drop dir"), "vrám dump #1.bin"), vram)
    viewer = ctx.start([], ctx.subdir("empty"))
    viewer.wait_windows(1)
    viewer.wait_title(viewer.overview, "Drag and drop input file")
    check_drop_hint(ctx.server, viewer)
    ctx.server.focus(viewer.overview)
    ctx.server.tap("a")  # any key but Escape leaves it waiting
    check(ctx.server.drop_file(viewer.overview, path), "the viewer did not take the URI list")

    viewer.wait_windows(2)
    viewer.wait_titles(path, "Mode viewer")
    _, _, mw, mh = ctx.server.geometry(viewer.mode)
    check_placement(ctx.server, viewer)
    check((mw, mh) == (1024, 512), "Mode viewer is %dx%d" % (mw, mh))
    check_windows(viewer, expectations(vram, State(), titles=(path, "Mode viewer")), "the drop")
    return viewer, path


@under_managers
@test
def drop_wait_then_a_dropped_file(ctx):
    """With no input the overview alone waits; an XDND drop of a file URI opens the Mode
    viewer below it, titles the overview with the path and loads the file."""
    viewer, _ = start_by_a_drop(ctx, noise(5))
    ctx.server.tap("Escape")
    check_clean_exit(viewer)


@test
def drop_during_the_loop(ctx):
    """After the drop that started the viewer, a later drop changes nothing: the view and a
    reload still read the first file."""
    vram, other = noise(5), noise(6)
    other_path = write(ctx.path("other.bin"), other)
    viewer, path = start_by_a_drop(ctx, vram)
    # The drop must arrive (SDL takes the URI list) for "changes nothing" to mean anything.
    check(ctx.server.drop_file(viewer.mode, other_path),
          "the second drop did not arrive: the viewer did not take its URI list")
    ctx.server.focus(viewer.overview)
    # The 4 BPP view decodes what is loaded: still the first file.
    type_keys(ctx.server, "1")
    check_windows(viewer, expectations(vram, State(view="4")), "a drop during the loop, then 1")
    # And a reload reopens the first path, not the dropped one.
    rewritten = noise(13)
    write(path, rewritten)
    ctx.server.tap("Return")
    check_windows(viewer, expectations(rewritten, State(view="4")), "a reload after that drop")
    ctx.server.tap("Escape")
    check_clean_exit(viewer)


@test
def exit_codes(ctx):
    """0 by Escape or either window closed; 1 when the input exists but cannot be read or is
    gone at a reload; 255 when the drop wait is cancelled; SIGTERM kills at once."""
    vram = noise(7)

    def loaded(c):
        viewer, path = start_loaded(c, vram)
        c.server.focus(viewer.overview)
        return viewer, path

    def waiting(c):
        viewer = c.start([], c.subdir("empty"))
        viewer.wait_windows(1)
        viewer.wait_title(viewer.overview, "Drag and drop input file")
        c.server.focus(viewer.overview)
        return viewer, None

    def escape(c, viewer, path):
        c.server.tap("Escape")

    def close_overview(c, viewer, path):
        c.server.request_close(viewer.overview)

    def close_mode(c, viewer, path):
        c.server.request_close(viewer.mode)

    def delete_then_enter(c, viewer, path):
        os.unlink(path)
        c.server.tap("Return")

    def drop_missing(c, viewer, path):
        c.server.drop_file(viewer.overview, c.path("never-written.bin"))

    def directory_argument(c):
        return c.start([c.subdir("a directory")]), None

    def directory_default(c):
        cwd = c.subdir("cwd-dir")
        os.makedirs(os.path.join(cwd, "vram.bin"), exist_ok=True)
        return c.start([], cwd), None

    def nothing(c, viewer, path):
        pass

    cases = [
        ("Escape", loaded, escape, 0),
        ("overview closed", loaded, close_overview, 0),
        ("Mode viewer closed", loaded, close_mode, 0),
        ("argument is a directory", directory_argument, nothing, 1),
        ("vram.bin is a directory", directory_default, nothing, 1),
        ("file deleted before Enter", loaded, delete_then_enter, 1),
        ("dropped path cannot be opened", waiting, drop_missing, 1),
        ("drop wait ended by Escape", waiting, escape, 255),
        ("drop wait window closed", waiting, close_overview, 255),
    ]
    for label, setup, action, code in cases:
        try:
            viewer, path = setup(ctx)
            action(ctx, viewer, path)
            check_clean_exit(viewer, code)
        except Failure as e:
            raise Failure("%s: %s" % (label, e))

    viewer, _ = loaded(ctx)
    sent = time.monotonic()
    viewer.proc.send_signal(signal.SIGTERM)
    status = viewer.wait_exit(2.0)
    check(status == -signal.SIGTERM, "SIGTERM: exit status %d, expected death by the signal"
          % status)
    check(time.monotonic() - sent < 1.0, "SIGTERM took %.2f s" % (time.monotonic() - sent))
    check(viewer.stderr() == "", "SIGTERM: stderr %r" % viewer.stderr())


@only_under_managers
@test
def closed_by_the_window_manager(ctx):
    """The manager's own close (wmctrl asks the manager, which asks the client) ends the run
    as any window close: 0 from either window, 255 from the drop wait."""
    vram = noise(14)

    def loaded(c):
        viewer, _ = start_loaded(c, vram)
        check_placement(c.server, viewer)
        return viewer

    def waiting(c):
        viewer = c.start([], c.subdir("empty"))
        viewer.wait_windows(1)
        viewer.wait_title(viewer.overview, "Drag and drop input file")
        return viewer

    cases = [
        ("overview closed", loaded, lambda v: v.overview, 0),
        ("Mode viewer closed", loaded, lambda v: v.mode, 0),
        ("drop wait window closed", waiting, lambda v: v.overview, 255),
    ]
    for label, setup, window, code in cases:
        try:
            viewer = setup(ctx)
            ctx.server.manager_close(window(viewer))
            check_clean_exit(viewer, code)
        except Failure as e:
            raise Failure("%s: %s" % (label, e))


@under_managers
@test
def views_and_palettes(ctx):
    """The four views with grayscale, reversed grayscale and CLUT palettes: titles, Mode
    viewer size and every pixel of both windows."""
    vram = noise(3)
    viewer, _ = start_loaded(ctx, vram)
    ctx.server.focus(viewer.overview)
    steps = [
        # Straight from the 15 BPP view: the marker goes to a 256-word boundary, 384 to 256,
        # before the palette is read there.
        ("shift+2", dict(view="8", clut=True, marker=(256, 192))),
        ("1", dict(view="4", clut=False)),
        ("grave", dict(reversed_ramp=True)),
        ("2", dict(view="8")),
        ("grave", dict(reversed_ramp=False)),
        ("shift+2", dict(clut=True)),
        # Backquote flips the ramp while the CLUT is shown; the ramp shows on going back.
        ("grave 2", dict(reversed_ramp=True, clut=False)),
        ("shift+1", dict(view="4", clut=True)),
        ("0", dict(view="24", clut=False)),
        ("9", dict(view="15")),
        ("0", dict(view="24")),
        # Backquote in a whole-image view leaves the ramp as it was.
        ("grave 1", dict(view="4")),
        ("9", dict(view="15")),
    ]
    # Each switch resizes the Mode viewer; its top-left corner stays where it was placed.
    run_steps(viewer, vram, State(), steps, lambda: check_placement(ctx.server, viewer))
    ctx.server.tap("Escape")
    check_clean_exit(viewer)


@test
def selection_and_marker_moves(ctx):
    """W/A/S/D with and without Shift and Ctrl, the arrow keys, and every clamp on the way,
    in the 4 BPP and 8 BPP views with a CLUT so both marks and the decoded region show."""
    vram = noise(4)
    viewer, _ = start_loaded(ctx, vram)
    ctx.server.focus(viewer.overview)
    steps = [
        ("shift+1", dict(view="4", clut=True)),
        ("d", dict(selection=(392, 192, 256, 128))),
        ("ctrl+d", dict(selection=(393, 192, 256, 128))),
        ("a", dict(selection=(385, 192, 256, 128))),
        ("ctrl+w", dict(selection=(385, 191, 256, 128))),
        ("s", dict(selection=(385, 199, 256, 128))),
        ("shift+d", dict(selection=(385, 199, 264, 128))),
        # With Shift held the step is 8 even when Ctrl is held too.
        ("ctrl+shift+d", dict(selection=(385, 199, 272, 128))),
        ("shift+s", dict(selection=(385, 199, 272, 136))),
        ("shift+w shift+a", dict(selection=(385, 199, 264, 128))),
        ("d*50", dict(selection=(760, 199, 264, 128))),
        # Widening against the right edge pushes the selection left; 384 is the widest.
        ("shift+d*20", dict(selection=(640, 199, 384, 128))),
        # Growing against the bottom pushes it up; 504 rows is the tallest at step 8.
        ("shift+s*50", dict(selection=(640, 8, 384, 504))),
        ("w*2", dict(selection=(640, 0, 384, 504))),
        ("shift+a*50", dict(selection=(640, 0, 64, 504))),
        # Ctrl with Shift still steps by 8, so 64 stays the narrowest; the Ctrl+D after it
        # keeps the width as the last step left it.
        ("ctrl+shift+a ctrl+d", dict(selection=(641, 0, 64, 504))),
        ("shift+w*60", dict(selection=(641, 0, 64, 64))),
        ("a*90", dict(selection=(0, 0, 64, 64))),
        ("Down", dict(marker=(384, 200))),
        ("ctrl+Up", dict(marker=(384, 199))),
        ("Right", dict(marker=(400, 199))),
        ("Left*2", dict(marker=(368, 199))),
        ("Up*30", dict(marker=(368, 0))),
        ("Left*30", dict(marker=(0, 0))),
        ("Right*70", dict(marker=(1008, 0))),
        # A 256-entry CLUT at 1008 would leave the row: it is read from 768.
        ("shift+2", dict(view="8", marker=(768, 0))),
        ("Left", dict(marker=(512, 0))),
        ("Right*3", dict(marker=(768, 0))),
        ("9", dict(view="15", clut=False)),
        # Leaving the 8 BPP view gives the marker the 16-word step of the view shown.
        ("Left shift+1", dict(view="4", clut=True, marker=(752, 0))),
        ("Down*70", dict(marker=(752, 511))),
    ]
    run_steps(viewer, vram, State(), steps)
    ctx.server.tap("Escape")
    check_clean_exit(viewer)


@test
def pointer_readout(ctx):
    """Ctrl with the pointer over the Mode viewer names the VRAM word under it, in each view;
    without Ctrl, or over the overview, the title stays."""
    demo = demo_dumps(ctx.build, os.path.dirname(ctx.dir))
    viewer = ctx.start([demo["raw"]])
    viewer.wait_windows(2)
    server = ctx.server
    server.focus(viewer.mode)  # keys act the same in either window

    def over(window, px, py):
        x, y, _, _ = server.geometry(window)
        server.move_pointer(x + px, y + py)

    readouts = [
        ("1", "4 BPP mode grayscale ", [((40, 10), "X:394, Y:202, Offset:0x65314"),
                                        ((7, 3), "X:385, Y:195, Offset:0x61B02")]),
        ("2", "8 BPP mode grayscale ", [((7, 3), "X:387, Y:195, Offset:0x61B06")]),
        ("9", "15 BPP mode ", [((5, 7), "X:005, Y:007, Offset:0x0380A"),
                               ((1023, 511), "X:1023, Y:511, Offset:0xFFFFE"),
                               ((0, 0), "X:000, Y:000, Offset:0x00000")]),
        ("0", "24 BPP (MDEC) mode ", [((681, 0), "X:1021, Y:000, Offset:0x007FA")]),
    ]
    for key, title, points in readouts:
        server.tap(key)
        viewer.wait_title(viewer.mode, title)
        server.key_down("Control_L")
        for (px, py), readout in points:
            over(viewer.mode, px, py)
            try:
                viewer.wait_title(viewer.mode, readout)
            except Failure as e:
                raise Failure("view %s, pointer at (%d, %d): %s" % (key, px, py, e))
        server.key_up("Control_L")
        server.move_pointer(*PARKED_POINTER)  # so the next view's first point is a move
        viewer.wait_title(viewer.mode, title)  # the release rewrites the titles

    # A press redraws the overview before anything after it is handled, so once the moved
    # outline shows, the motion before the press has been handled too.
    vram = demo["image"]
    server.tap("9")
    viewer.wait_title(viewer.mode, "15 BPP mode ")

    def barrier(key, x):
        server.key_down(key)
        server.d.sync()
        viewer.wait_picture(viewer.overview, ref.overview(vram, (x, 192, 256, 128)), "overview")

    over(viewer.mode, 9, 9)
    barrier("d", 392)
    check(viewer.title(viewer.mode) == "15 BPP mode ",
          "motion without Ctrl set the title to %r" % viewer.title(viewer.mode))
    server.key_up("d")
    # Leaving the Mode viewer makes SDL report a last motion there, clamped to its edge; SDL
    # reads Ctrl when the event is handled, so that motion is handled before Ctrl goes down.
    over(viewer.overview, 100, 100)
    barrier("a", 384)
    server.key_up("a")
    server.key_down("Control_L")
    over(viewer.overview, 200, 150)
    barrier("d", 385)
    check(viewer.title(viewer.mode) == "15 BPP mode ",
          "motion over the overview set the title to %r" % viewer.title(viewer.mode))
    server.key_up("d")
    server.key_up("Control_L")
    server.tap("Escape")
    check_clean_exit(viewer)


# mutter raises the Mode viewer that is clicked, and its shadow then falls on the overview.
@not_under("mutter")
@under_managers
@test
def mouse_places_the_selection_and_the_marker(ctx):
    """Real button events over the overview: the left button drags the selection's top-left
    corner, past every edge too, Shift with it the bottom-right corner, the right button the CLUT
    marker; the titles change on the release. Buttons over the Mode viewer, the middle button and
    the wheel change nothing."""
    vram = noise(15)
    viewer, _ = start_loaded(ctx, vram)
    server = ctx.server
    server.focus(viewer.overview)
    type_keys(server, "shift+1")
    state = State(view="4", clut=True)
    check_windows(viewer, expectations(vram, state), "shift+1")

    def over(window, px, py):
        x, y, _, _ = server.geometry(window)
        server.move_pointer(x + px, y + py)

    def drag(button, points, changes, shift=False):
        """Presses the button at the first point, moves through the others, checking each
        step's state with the titles of before, then releases and checks the new titles."""
        nonlocal state
        titles = (overview_title(state), mode_title(state))
        if shift:
            server.key_down("Shift_L")
        for i, ((px, py), change) in enumerate(zip(points, changes)):
            over(viewer.overview, px, py)
            if i == 0:
                server.button(button, True)
            state = state.but(**change)
            check_windows(viewer, expectations(vram, state, titles),
                          "button %d at (%d, %d)" % (button, px, py))
        server.button(button, False)
        if shift:
            server.key_up("Shift_L")
        check_windows(viewer, expectations(vram, state), "the release of button %d" % button)

    drag(1, [(100, 200), (1100, 700), (-60, -20), (301, 150)],
         [dict(selection=(100, 200, 256, 128)), dict(selection=(768, 384, 256, 128)),
          dict(selection=(0, 0, 256, 128)), dict(selection=(301, 150, 256, 128))])
    # The corner, in the size keys' steps of 8: 300 x 249 words under the pointer give 304 x 248,
    # and a corner below the overview is on its last row. (The Mode viewer, 4 pixels a word,
    # stays on the screen wherever a window manager puts it.)
    drag(1, [(600, 398), (652, 900)],
         [dict(selection=(301, 150, 304, 248)), dict(selection=(301, 150, 352, 360))], shift=True)
    drag(3, [(537, 45), (1023, 600), (40, -30)],
         [dict(marker=(528, 45)), dict(marker=(1008, 511)), dict(marker=(32, 0))])
    # Out, back in and out again, released out there: the pointer that comes back without the
    # button moves nothing, and the titles tell where the drag ended.
    drag(1, [(200, 100), (-50, 50), (100, 60), (-80, 300)],
         [dict(selection=(200, 100, 352, 360)), dict(selection=(0, 50, 352, 360)),
          dict(selection=(100, 60, 352, 360)), dict(selection=(0, 152, 352, 360))])
    over(viewer.overview, 500, 200)
    x, y, w, h = state.selection
    state = state.but(selection=(x + 8, y, w, h))
    server.tap("d")
    check_windows(viewer, expectations(vram, state), "the pointer back without the button, then d")

    # What changes nothing: once D's move shows, the events before it have been handled.
    for label, press in (("the left button over the Mode viewer", lambda: (
                              over(viewer.mode, 50, 60), server.button(1, True),
                              over(viewer.mode, 300, 90), server.button(1, False))),
                         ("the right button over the Mode viewer", lambda: (
                              over(viewer.mode, 20, 30), server.button(3, True),
                              server.button(3, False))),
                         ("the middle button and the wheel over the overview", lambda: (
                              over(viewer.overview, 700, 400), server.button(2, True),
                              over(viewer.overview, 100, 100), server.button(2, False),
                              server.button(4, True), server.button(4, False),
                              server.button(5, True), server.button(5, False)))):
        press()
        wait_idle(viewer.pid)  # a click may have moved the focus: SDL must have heard of it
        x, y, w, h = state.selection
        state = state.but(selection=(x + 8, y, w, h))
        server.tap("d")
        check_windows(viewer, expectations(vram, state), label)
    server.move_pointer(*PARKED_POINTER)
    server.tap("Escape")
    check_clean_exit(viewer)


@test
def reload_after_rewrite(ctx):
    """Enter reloads the rewritten file in place: same view, selection and marker, titles
    untouched; a short file replaces only the start of the image."""
    a, b, c = noise(8), noise(9), noise(10)
    viewer, path = start_loaded(ctx, a)
    ctx.server.focus(viewer.overview)
    state = run_steps(viewer, a, State(), [
        ("shift+2 d Down", dict(view="8", clut=True, selection=(392, 192, 256, 128),
                                marker=(256, 200))),
    ])

    def reload_with(data, shown):
        titles = (viewer.title(viewer.overview), viewer.title(viewer.mode))
        write(path, data)
        ctx.server.tap("Return")
        check_windows(viewer, expectations(shown, state, titles), "a reload")
        check((viewer.title(viewer.overview), viewer.title(viewer.mode)) == titles,
              "the reload changed the titles")

    reload_with(b, b)
    state = run_steps(viewer, b, state, [("0", dict(view="24", clut=False))])
    reload_with(c, c)
    row0 = noise(11)[:ref.ROW_BYTES]
    reload_with(row0, row0 + c[ref.ROW_BYTES:])
    ctx.server.tap("Escape")
    # The short file's reload is the one that says something.
    check_clean_exit(viewer, notice="'%s' holds 2,048 of the 1,048,576 image bytes; "
                     "the rest is left as it was" % path)


@test
def idle_costs_no_cpu(ctx):
    """Waiting for events, in the event loop and in the drop wait, uses next to no CPU."""
    vram = noise(12)
    looping, _ = start_loaded(ctx, vram)
    looping.wait_picture(looping.mode, ref.colour15(vram), "Mode viewer")
    waiting = ctx.start([], ctx.subdir("empty"))
    waiting.wait_windows(1)
    waiting.wait_title(waiting.overview, "Drag and drop input file")
    # Start-up's own work done: both asleep in their waits before the count starts.
    for v in (looping, waiting):
        wait_idle(v.pid)
    before = {v: v.cpu_seconds() for v in (looping, waiting)}
    time.sleep(5.0)
    for label, v in (("event loop", looping), ("drop wait", waiting)):
        used = v.cpu_seconds() - before[v]
        check(used < 0.05, "%s: %.3f s of CPU in 5 s of idle" % (label, used))
        check(v.proc.poll() is None, "%s: the viewer ended while idle" % label)


FRAMEBUFFER_VARIABLE = "SDL_FRAMEBUFFER_ACCELERATION"


def gl_libraries(viewer):
    return sorted(p for p in viewer.mapped_files()
                  if re.search(r"/lib(GL|GLX|EGL)[._]|_dri\.so", p))


@test
def framebuffer_follows_the_environment(ctx):
    """Unless the user's environment asks for OpenGL, SDL presents through the X server's own
    images: no GL library loaded, no thread beside the viewer's one. The user's
    SDL_FRAMEBUFFER_ACCELERATION still chooses OpenGL. Both windows show the dump either way."""
    vram = noise(14)
    path = write(ctx.path("dump.bin"), vram)
    cases = [
        ("variable unset", {}, False),
        ("variable 0", {FRAMEBUFFER_VARIABLE: "0"}, False),
        ("variable 1", {FRAMEBUFFER_VARIABLE: "1"}, True),
    ]
    for label, env, through_gl in cases:
        try:
            viewer = ctx.start([path], env=env)
            viewer.wait_windows(2)
            ctx.server.focus(viewer.overview)
            type_keys(ctx.server, "2")
            check_windows(viewer, expectations(vram, State(view="8")), "2")
            libraries = gl_libraries(viewer)
            check(bool(libraries) == through_gl,
                  "GL libraries mapped: %s" % (", ".join(libraries) or "none"))
            if not through_gl:
                threads = viewer.threads()
                check(threads == 1, "%d threads, expected the viewer's one" % threads)
            ctx.server.tap("Escape")
            check_clean_exit(viewer)
        except Failure as e:
            raise Failure("%s: %s" % (label, e))


# -- runner -------------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--display", required=True)
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--counts", help="write 'passed failed skipped' to this file")
    parser.add_argument("--wm", choices=managers.NAMES, default="none",
                        help="the window manager to run the cases that concern frames under; "
                             "windows are then judged by what the screen shows")
    args = parser.parse_args()

    # A timeout's SIGTERM unwinds like an error, so every viewer started is still ended.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(124))
    build = os.path.abspath(args.build)
    for binary in ("vramview", "make_demo_dump"):
        if not os.access(os.path.join(build, binary), os.X_OK):
            print("no %s in %s" % (binary, build))
            return 2
    root = tempfile.mkdtemp(prefix="vramview-e2e-")
    try:
        with managers.WindowManager(args.wm, args.display, root) as manager:
            return run_tests(args, build, root, manager)
    except managers.ManagerFailure as e:
        print("the window manager did not start: %s" % e)
        if args.counts:
            with open(args.counts, "w") as f:
                f.write("0 1 0\n")
        return 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


def selected(fn, args):
    """Whether the test runs in this run: --only, and the cases each manager run takes."""
    if args.only and fn.__name__ not in args.only:
        return False
    if args.wm == "none":
        return not getattr(fn, "needs_manager", False)
    return getattr(fn, "under_managers", False) and args.wm not in getattr(fn, "skip_managers", ())


def run_tests(args, build, root, manager):
    manager_pid = manager.manager_pid()
    if args.wm != "none" and manager_pid is None:
        print("the window manager's own process was not found")
        return 1
    server = Server(args.display, on_screen=args.wm != "none", manager_pid=manager_pid)
    fmt = server.pixel_format(server.root)
    # The viewer runs as a user starts it; the tests that need SDL's variables set them.
    os.environ.pop(FRAMEBUFFER_VARIABLE, None)
    label = "%s, %d bits per pixel, window manager %s" % (args.display, fmt[0], args.wm)
    print(label)
    passed = failed = skipped = 0
    try:
        for fn in TESTS:
            if not selected(fn, args):
                skipped += 1
                continue
            ctx = Context(server, build, root, fn.__name__)
            start = time.monotonic()
            try:
                fn(ctx)
                passed += 1
                print("ok    %-40s %5.1f s" % (fn.__name__, time.monotonic() - start))
            except Failure as e:
                failed += 1
                print("FAIL  %-40s %5.1f s\n      %s" % (fn.__name__, time.monotonic() - start, e))
            except Exception:
                failed += 1
                print("ERROR %s\n%s" % (fn.__name__, traceback.format_exc()))
            finally:
                ctx.cleanup()
            sys.stdout.flush()
            if not manager.running():
                failed += 1
                print("FAIL  the window manager ended during %s: %s" % (fn.__name__,
                                                                      manager.log()))
                break
    finally:
        server.close()
    print("%s: %d passed, %d failed, %d skipped" % (label, passed, failed, skipped))
    if args.counts:
        with open(args.counts, "w") as f:
            f.write("%d %d %d\n" % (passed, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
