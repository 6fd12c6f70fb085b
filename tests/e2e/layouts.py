"""Every binding on real keyboard layouts: the viewer as its own process on an X server whose
keyboard setxkbmap has set, each key pressed at the position a user of that layout presses it.

    /usr/bin/python3 layouts.py --build BUILD_DIR --display :N --case NAME [--counts FILE]
        [--survey]

A case is one layout of LAYOUTS, or "switching": us/ru with the group toggled while the viewer
runs, then other layouts loaded by setxkbmap while it runs. Every binding is pressed in turn
and both windows are checked against the reference, as in suite.py.

--survey goes on after a binding that fails (taking it to have done nothing) and prints one line
per binding: how a layout fares, for a table.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xdriver  # noqa: E402
from suite import (Context, State, check, check_clean_exit, check_windows,  # noqa: E402
                   expectations, noise, observable, type_keys, write)
from xdriver import Failure, Server  # noqa: E402

# The names of the keysyms below: python-xlib knows only Latin-1 ones until asked.
for _group in ("xkb", "cyrillic", "greek"):
    xdriver.XK.load_keysym_group(_group)

# The keys a user of each layout presses for the bindings whose character the layout may lack,
# by position, with what the layout's key there types without Shift (XKB keysym names): where
# the layout types w, a, s, d or `, the key that types it; where it does not, the key at the
# US position of the binding. "idle" is a key that must do nothing: on AZERTY the key at the
# US position of W, which types z. Digits, arrows, Enter and Escape are at the same place on
# every layout here.
LAYOUTS = {
    "us": dict(setxkbmap=["us"], keys=dict(
        w=("AD02", "w"), a=("AC01", "a"), s=("AC02", "s"), d=("AC03", "d"),
        grave=("TLDE", "grave"))),
    "us dvorak": dict(setxkbmap=["us", "dvorak"], keys=dict(
        w=("AB08", "w"), a=("AC01", "a"), s=("AC10", "s"), d=("AC06", "d"),
        grave=("TLDE", "grave"))),
    "fr": dict(setxkbmap=["fr"], keys=dict(
        w=("AB01", "w"), a=("AD01", "a"), s=("AC02", "s"), d=("AC03", "d"),
        grave=("TLDE", "twosuperior"), idle=("AD02", "z"))),
    "be": dict(setxkbmap=["be"], keys=dict(
        w=("AB01", "w"), a=("AD01", "a"), s=("AC02", "s"), d=("AC03", "d"),
        grave=("TLDE", "twosuperior"), idle=("AD02", "z"))),
    "de": dict(setxkbmap=["de"], keys=dict(
        w=("AD02", "w"), a=("AC01", "a"), s=("AC02", "s"), d=("AC03", "d"),
        grave=("TLDE", "dead_circumflex"))),
    "es": dict(setxkbmap=["es"], keys=dict(
        w=("AD02", "w"), a=("AC01", "a"), s=("AC02", "s"), d=("AC03", "d"),
        grave=("TLDE", "masculine"))),
    "se": dict(setxkbmap=["se"], keys=dict(
        w=("AD02", "w"), a=("AC01", "a"), s=("AC02", "s"), d=("AC03", "d"),
        grave=("TLDE", "section"))),
    "ru": dict(setxkbmap=["ru"], keys=dict(
        w=("AD02", "Cyrillic_tse"), a=("AC01", "Cyrillic_ef"), s=("AC02", "Cyrillic_yeru"),
        d=("AC03", "Cyrillic_ve"), grave=("TLDE", "Cyrillic_io"))),
    "ua": dict(setxkbmap=["ua"], keys=dict(
        w=("AD02", "Cyrillic_tse"), a=("AC01", "Cyrillic_ef"), s=("AC02", "Ukrainian_i"),
        d=("AC03", "Cyrillic_ve"), grave=("TLDE", "apostrophe"))),
    "gr": dict(setxkbmap=["gr"], keys=dict(
        w=("AD02", "Greek_finalsmallsigma"), a=("AC01", "Greek_alpha"),
        s=("AC02", "Greek_sigma"), d=("AC03", "Greek_delta"), grave=("TLDE", "grave"))),
}
# The same layouts as groups of one keymap: us is group 1, ru group 2.
US_RU = ["-layout", "us,ru"]

# Away from every edge, so no move below is clamped.
START = State()


def moved(dx=0, dy=0, dw=0, dh=0):
    def change(s):
        x, y, w, h = s.selection
        return s.but(selection=(x + dx, y + dy, w + dw, h + dh))
    return change


def marker_moved(dx=0, dy=0):
    return lambda s: s.but(marker=(s.marker[0] + dx, s.marker[1] + dy))


def indexed(view, clut):
    """A release of 1 or 2: the marker is aligned to the view's CLUT width first."""
    width = 256 if view == "8" else 16
    return lambda s: s.but(view=view, clut=clut, marker=(s.marker[0] & -width, s.marker[1]))


def binding_steps(keys):
    """(binding, chord, change of state) for every binding, from and back to a 15 BPP view."""
    k = {name: "<%s>" % position for name, (position, _) in keys.items()}
    steps = [
        ("Shift+1", "shift+<AE01>", indexed("4", True)),
        ("D", k["d"], moved(dx=8)),
        ("Ctrl+D", "ctrl+" + k["d"], moved(dx=1)),
        ("A", k["a"], moved(dx=-8)),
        ("Ctrl+A", "ctrl+" + k["a"], moved(dx=-1)),
        ("W", k["w"], moved(dy=-8)),
        ("Ctrl+W", "ctrl+" + k["w"], moved(dy=-1)),
        ("S", k["s"], moved(dy=8)),
        ("Shift+D", "shift+" + k["d"], moved(dw=8)),
        ("Shift+S", "shift+" + k["s"], moved(dh=8)),
        ("Shift+A", "shift+" + k["a"], moved(dw=-8)),
        ("Shift+W", "shift+" + k["w"], moved(dh=-8)),
        ("Down", "<DOWN>", marker_moved(dy=8)),
        ("Ctrl+Up", "ctrl+<UP>", marker_moved(dy=-1)),
        ("Right", "<RGHT>", marker_moved(dx=16)),
        ("Left", "<LEFT>", marker_moved(dx=-16)),
        ("2", "<AE02>", indexed("8", False)),
        ("Backquote", k["grave"], lambda s: s.but(reversed_ramp=not s.reversed_ramp)),
        ("1", "<AE01>", indexed("4", False)),
        ("Shift+2", "shift+<AE02>", indexed("8", True)),
        ("0", "<AE10>", lambda s: s.but(view="24", clut=False)),
        ("9", "<AE09>", lambda s: s.but(view="15", clut=False)),
    ]
    if "idle" in keys:
        # Whatever the idle key did would show beside the move after it.
        steps.insert(2, ("idle key does nothing", "<%s> %s" % (keys["idle"][0], k["d"]),
                         moved(dx=8)))
    return steps


class Survey:
    """What each binding did: in a survey a failed binding is noted and taken to have done
    nothing; otherwise the first failure ends the case."""

    def __init__(self, enabled):
        self.enabled = enabled
        self.results = []

    def failed(self, label, error):
        self.results.append((label, str(error)))
        if not self.enabled:
            raise error

    def passed(self, label):
        self.results.append((label, None))


def press_bindings(viewer, vram, state, keys, survey, label):
    for binding, chord, change in binding_steps(keys):
        target = change(state)
        # A binding whose outcome looks like the state before could pass unpressed.
        check(observable(expectations(vram, target)) != observable(expectations(vram, state)),
              "%s: %s leaves nothing to observe" % (label, binding))
        try:
            type_keys(viewer.server, chord)
            check_windows(viewer, expectations(vram, target), "%s (%s)" % (binding, chord))
            state = target
            survey.passed("%s %s" % (label, binding))
        except Failure as e:
            survey.failed("%s %s" % (label, binding), Failure("%s: %s" % (label, e)))
            # Whatever it did, the next binding is checked from a known state.
            if not is_state(viewer, vram, state):
                raise Failure("%s: %s left the viewer in an unknown state" % (label, binding))
    return state


def is_state(viewer, vram, state):
    try:
        check_windows(viewer, expectations(vram, state), "a failed binding")
        return True
    except Failure:
        return False


def setxkbmap(server, args):
    subprocess.run(["setxkbmap"] + args, check=True, timeout=30,
                   env=dict(os.environ, DISPLAY=server.name))


def lock_group(server, group):
    """Locks the keyboard's group (0 the first layout, 1 the second), as a layout switcher
    does, through XkbLockGroup of the X library."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(server.name.encode())
    check(connection, "cannot open %s through the X library" % server.name)
    try:
        check(x11.XkbLockGroup(connection, 0x100, group), "XkbLockGroup failed")  # core kbd
        x11.XSync(connection, 0)
    finally:
        x11.XCloseDisplay(connection)


def check_layout_keys(server, keys, group=0):
    """The layout really is loaded: each key types what the case says it does."""
    for name, (position, keysym) in keys.items():
        code = xdriver.KEY_POSITIONS[position]
        syms = server.d.get_keyboard_mapping(code, 1)[0]
        got = syms[2 * group] if len(syms) > 2 * group else 0
        want = xdriver.XK.string_to_keysym(keysym)
        check(got == want, "the key at <%s> types %s, not %s (%s): the layout is not loaded"
              % (position, xdriver.XK.keysym_to_string(got) or hex(got), keysym, name))


def start(ctx, vram):
    path = write(ctx.path("dump.bin"), vram)
    viewer = ctx.start([path])
    viewer.wait_windows(2)
    ctx.server.focus(viewer.overview)
    check_windows(viewer, expectations(vram, START, titles=("VRAM overview", "Mode viewer")),
                  "start-up")
    return viewer, path


def finish(ctx, viewer, path, vram, state):
    """Enter reloads the rewritten file; Escape ends the run with 0."""
    rewritten = noise(41)
    write(path, rewritten)
    titles = (viewer.title(viewer.overview), viewer.title(viewer.mode))
    type_keys(ctx.server, "<RTRN>")
    check_windows(viewer, expectations(rewritten, state, titles), "Enter")
    type_keys(ctx.server, "<ESC>")
    check_clean_exit(viewer)


def one_layout(ctx, name, survey):
    layout = LAYOUTS[name]
    setxkbmap(ctx.server, layout["setxkbmap"])
    check_layout_keys(ctx.server, layout["keys"])
    vram = noise(40)
    viewer, path = start(ctx, vram)
    state = press_bindings(viewer, vram, START, layout["keys"], survey, name)
    finish(ctx, viewer, path, vram, state)


def switching(ctx, survey):
    """us/ru with the viewer started in ru and the group switched to us while it runs; then fr
    and ru loaded while it runs. Each time every binding at the keys that layout's user
    presses."""
    setxkbmap(ctx.server, US_RU)
    lock_group(ctx.server, 1)
    check_layout_keys(ctx.server, LAYOUTS["ru"]["keys"], group=1)
    vram = noise(40)
    viewer, path = start(ctx, vram)
    state = press_bindings(viewer, vram, START, LAYOUTS["ru"]["keys"], survey, "us,ru in ru")
    lock_group(ctx.server, 0)
    state = press_bindings(viewer, vram, state, LAYOUTS["us"]["keys"], survey, "us,ru in us")
    for name in ("fr", "ru", "us"):
        setxkbmap(ctx.server, LAYOUTS[name]["setxkbmap"])
        check_layout_keys(ctx.server, LAYOUTS[name]["keys"])
        state = press_bindings(viewer, vram, state, LAYOUTS[name]["keys"], survey,
                               "then %s" % name)
    finish(ctx, viewer, path, vram, state)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--display", required=True)
    parser.add_argument("--case", required=True, choices=sorted(LAYOUTS) + ["switching"])
    parser.add_argument("--counts", help="write 'passed failed skipped' to this file")
    parser.add_argument("--survey", action="store_true")
    args = parser.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(124))
    build = os.path.abspath(args.build)
    root = tempfile.mkdtemp(prefix="vramview-layouts-")
    # The connection stays open for the whole case: an X server that loses its last client
    # resets, and the keyboard with it.
    server = Server(args.display)
    survey = Survey(args.survey)
    ctx = Context(server, build, root, "case")
    label = "layout %s on %s" % (args.case, args.display)
    started = time.monotonic()
    ok = False
    try:
        if args.case == "switching":
            switching(ctx, survey)
        else:
            one_layout(ctx, args.case, survey)
        ok = not any(error for _, error in survey.results)
        print("%s  %-40s %5.1f s" % ("ok   " if ok else "FAIL ", label,
                                    time.monotonic() - started))
    except Failure as e:
        print("FAIL  %-40s %5.1f s\n      %s" % (label, time.monotonic() - started, e))
    except Exception:
        print("ERROR %s\n%s" % (label, traceback.format_exc()))
    finally:
        ctx.cleanup()
        server.close()
        shutil.rmtree(root, ignore_errors=True)
    if args.survey:
        for binding, error in survey.results:
            print("  %-28s %s" % (binding, "ok" if error is None else "FAILED"))
    if args.counts:
        with open(args.counts, "w") as f:
            f.write("%d %d 0\n" % (1 if ok else 0, 0 if ok else 1))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
