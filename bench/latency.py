#!/usr/bin/python3
"""Latency of programs' windows on a real X server: keys go in through XTEST, and the server
reports through XDamage each time a window's pixels change.

A latency is the time from just before a key event is sent to the moment the server reports
the first repaint of the whole Mode viewer at the size it has once the windows have stayed
still for QUIET seconds: both programs draw before they present, and present the overview
first, so that repaint is the new frame on the screen. After a burst of keys, "behind" is the
time from the last key event sent to the last change of either window. Every program gets the
same keys in the same order:

- resize press: Shift+S and Shift+W in turn in the 4 BPP view (selection 256 x 128 and 136);
- plain press: D and A in turn in the 8 BPP view at 384 x 504;
- view switch: the release of 1, 2, 9 and 0 (from 8, 4, 8 and 15 BPP, then from 24 BPP);
- autorepeat: Shift held, S then W tapped 45 times each at 30 a second (3 s) in the 4 BPP view;
- drag: the left button held over the overview while the pointer moves across it at 120 Hz for
  3 s (360 motions, there and back; --drag-rate N for N a second), in the 4 BPP view at
  384 x 128;
- burst: 600 seeded random chords of the bound keys, one key event every 10 ms (100 events a
  second, about 3.4 to a chord); --chord-rate N sends one whole chord every 1/N s instead
  (100 gives about 340 events a second).

The pointer stays parked in a corner no window reaches, but for the drag. Programs are run in turn, REPEATS
times each; medians are printed as a markdown table, then each goal with its figures.

usage: latency.py --display :N [--repeats R] [--label TEXT] [--chord-rate N] [--drag-rate N]
                  NAME ENV COMMAND... [:: NAME ...]
ENV is "-" or VAR=VALUE[,VAR=VALUE]. The first program is the viewer; the goals compare it
with the programs named "minimal, shared memory" (plain press).
"""

import argparse
import os
import random
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, Xatom, display as xdisplay, error
from Xlib.ext import damage, xtest

QUIET = 0.3          # seconds without a change that end a single press's frame
BURST_QUIET = 1.0    # the same after a burst
LIMIT = 120.0        # longest wait for a program to catch up
PRESSES = 12         # samples of each single-press kind per run
SWITCH_ROUNDS = 3    # rounds of 1, 2, 9, 0 per run
PARKED_POINTER = (2047, 1535)

# The keys a burst chooses from: every binding but Escape and Enter, with every modifier.
BURST_CHORDS = ([m + k for k in "wasd" for m in ("", "shift+", "ctrl+", "ctrl+shift+")]
                + ["Up", "Down", "ctrl+Up", "ctrl+Down", "Left", "Right",
                   "1", "2", "shift+1", "shift+2", "9", "0", "grave"])
MODIFIERS = {"shift": "Shift_L", "ctrl": "Control_L"}
BURST_EVENT_RATE = 100.0  # key events a second in the burst, unless chords are paced
DRAG_RATE = 120.0    # pointer motions a second in the drag (--drag-rate), for 3 s


class Driver:
    """One connection: XTEST for keys, XDamage for the windows' changes."""

    def __init__(self, name):
        self.d = xdisplay.Display(name)
        for ext in ("XTEST", "DAMAGE"):
            if not self.d.has_extension(ext):
                raise SystemExit("the X server has no %s extension" % ext)
        self.d.damage_query_version()
        self.damage_event = self.d.query_extension("DAMAGE").first_event + damage.DamageNotifyCode
        self.root = self.d.screen().root
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        # Only the keys sent here: the server's own repeats would add presses.
        self.d.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
        self.damages = []
        self.mode = None
        self.last_change = None
        self.mode_repaints = []  # (time, rectangle, window size) of each Mode viewer change
        self.d.sync()

    def close(self):
        self.d.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeDefault)
        self.d.close()

    def keycode(self, name):
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise SystemExit("no key code for %r" % name)
        return code

    def key(self, name, down):
        xtest.fake_input(self.d, X.KeyPress if down else X.KeyRelease, self.keycode(name))

    @staticmethod
    def chord_events(chord):
        """Modifiers down, key down, key up, modifiers up, as (key name, down) pairs."""
        *mods, key = chord.split("+")
        mods = [MODIFIERS[m] for m in mods]
        return ([(m, True) for m in mods] + [(key, True), (key, False)]
                + [(m, False) for m in reversed(mods)])

    def chord(self, chord):
        """A chord's events all at once; sent, not waited for."""
        for name, down in self.chord_events(chord):
            self.key(name, down)
        self.d.flush()

    def pointer(self, x, y):
        """Moves the pointer to (x, y) on the root window; returns the time just before."""
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        sent = time.monotonic()
        self.d.flush()
        return sent

    def button(self, number, down):
        xtest.fake_input(self.d, X.ButtonPress if down else X.ButtonRelease, number)
        self.d.flush()

    def send(self, name, down):
        """One key event; returns the time just before it left."""
        self.key(name, down)
        sent = time.monotonic()
        self.d.flush()
        return sent

    # -- windows -----------------------------------------------------------------------------

    def find_windows(self, pid, names):
        """The viewable windows of the process with these titles, wherever a window manager
        put them; None until all are there."""
        found = {}
        stack = [self.root]
        while stack:
            w = stack.pop()
            try:
                stack.extend(w.query_tree().children)
                if w == self.root:
                    continue
                name = w.get_wm_name()
                if name not in names:
                    continue
                prop = w.get_full_property(self.pid_atom, Xatom.CARDINAL)
                if (prop and prop.value[0] == pid
                        and w.get_attributes().map_state == X.IsViewable):
                    found[name] = w
            except error.XError:
                continue  # gone while we looked
        return [found[n] for n in names] if len(found) == len(names) else None

    def watch(self, windows):
        self.damages = [w.damage_create(damage.DamageReportRawRectangles) for w in windows]
        self.mode = windows[1]
        self.d.sync()

    def unwatch(self):
        for dmg in self.damages:
            self.d.damage_destroy(dmg)
        self.damages = []
        try:
            self.d.sync()
        except error.XError:
            pass  # the window went first

    def pump(self, timeout):
        """Waits up to timeout for events and reads them all; notes when windows changed."""
        if not self.d.pending_events():
            ready, _, _ = select.select([self.d.fileno()], [], [], max(timeout, 0))
            if not ready:
                return
        now = time.monotonic()
        while self.d.pending_events():
            e = self.d.next_event()
            if e.type == self.damage_event:
                self.last_change = now
                if e.drawable == self.mode:
                    g, a = e.drawable_geometry, e.area
                    self.mode_repaints.append((now, (a.x, a.y, a.width, a.height),
                                               (g.width, g.height)))

    def settle(self, quiet=QUIET):
        """Reads changes until the windows stayed still for quiet seconds; returns the time
        of the last change (None if there was none)."""
        self.last_change = None
        self.mode_repaints = []
        start = time.monotonic()
        while True:
            now = time.monotonic()
            if now - start > LIMIT:
                raise RuntimeError("the windows still change after %.0f s" % LIMIT)
            since = now - (self.last_change or start)
            if since >= quiet:
                return self.last_change
            self.pump(quiet - since)

    def latency(self, sent):
        """Seconds from sent until the changes to the Mode viewer at its final size first
        cover the whole window (a present may come in several strips)."""
        self.settle()
        g = self.mode.get_geometry()
        size = (g.width, g.height)
        # Only what lies on the screen is drawn: a window manager may place the window so that
        # it sticks out.
        origin = self.root.translate_coords(self.mode, 0, 0)
        screen = self.root.get_geometry()
        visible = (max(0, -origin.x), max(0, -origin.y),
                   min(g.width, screen.width - origin.x), min(g.height, screen.height - origin.y))
        rects = []
        for when, rect, at_size in self.mode_repaints:
            if at_size == size:
                rects.append(rect)
                if covers(rects, visible):
                    return max(when - sent, 0.0)
        raise RuntimeError("the Mode viewer (%dx%d at %d, %d) was not repainted whole after "
                           "the key" % (g.width, g.height, origin.x, origin.y))

    def behind(self, sent):
        """Seconds from sent to the last change of either window."""
        last = self.settle(BURST_QUIET)
        if last is None:
            raise RuntimeError("no window changed after the burst")
        return max(last - sent, 0.0)


def covers(rects, region):
    """True when the rectangles (x, y, w, h) together cover the region (x0, y0, x1, y1)."""
    left, top, right, bottom = region
    xs = sorted({left, right} | {min(max(v, left), right) for x, _, w, _ in rects
                                 for v in (x, x + w)})
    ys = sorted({top, bottom} | {min(max(v, top), bottom) for _, y, _, h in rects
                                 for v in (y, y + h)})
    for x0, x1 in zip(xs, xs[1:]):
        for y0, y1 in zip(ys, ys[1:]):
            if not any(x <= x0 and x1 <= x + w and y <= y0 and y1 <= y + h
                       for x, y, w, h in rects):
                return False
    return True


def run_program(driver, command, env, seed, chord_rate):
    """One run of every measurement on a freshly started program; a dict of seconds."""
    xtest.fake_input(driver.d, X.MotionNotify, x=PARKED_POINTER[0], y=PARKED_POINTER[1])
    driver.d.sync()
    errors = tempfile.TemporaryFile()
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=errors)
    results = {"plain": [], "resize": [], "switch": {k: [] for k in "1290"}}
    try:
        measure(driver, process, command, results, seed, chord_rate)
    except RuntimeError as e:
        # A program that died mid-run is the likeliest cause: say how it ended.
        if process.poll() is not None:
            errors.seek(0)
            text = errors.read().decode("utf-8", "replace").strip().splitlines()
            raise RuntimeError("%s exited with %d: %s" % (command[0], process.returncode,
                                                          text[0] if text else "no message"))
        raise RuntimeError("%s: %s" % (command[0], e))
    finally:
        driver.unwatch()
        for name in MODIFIERS.values():  # never leave a modifier held for the next program
            driver.key(name, False)
        process.send_signal(signal.SIGKILL)
        process.wait()
        errors.close()
    return results


def measure(driver, process, command, results, seed, chord_rate):
    """Every measurement, in order, on the started program; fills results."""
    deadline = time.monotonic() + 15
    windows, stable_since = None, None
    # SDL may replace a window just after making it: the same ones must stay a while.
    while True:
        if process.poll() is not None:
            raise RuntimeError("%s exited with %d" % (command[0], process.returncode))
        if time.monotonic() > deadline:
            raise RuntimeError("%s showed no windows" % command[0])
        found = driver.find_windows(process.pid, ("VRAM overview", "Mode viewer"))
        if found != windows:
            windows, stable_since = found, time.monotonic()
        elif found and time.monotonic() - stable_since > 0.5:
            break
        time.sleep(0.02)
    overview, _ = windows
    driver.d.set_input_focus(overview, X.RevertToPointerRoot, X.CurrentTime)
    driver.d.sync()
    time.sleep(0.4)  # SDL takes a focus change 200 ms after it hears of it
    driver.watch(windows)
    driver.settle()

    def tap(chord, times=1):
        for _ in range(times):
            driver.chord(chord)
        driver.settle()

    # Resize presses, 4 BPP view, Shift held throughout.
    tap("1")
    driver.send("Shift_L", True)
    driver.settle()
    for i in range(PRESSES):
        key = "s" if i % 2 == 0 else "w"
        results["resize"].append(driver.latency(driver.send(key, True)))
        driver.send(key, False)
        driver.settle()
    driver.send("Shift_L", False)
    driver.settle()

    # Plain presses, 8 BPP view at 384 x 504.
    tap("2")
    tap("shift+d", 16)
    tap("shift+s", 47)
    for i in range(PRESSES):
        key = "d" if i % 2 == 0 else "a"
        results["plain"].append(driver.latency(driver.send(key, True)))
        driver.send(key, False)
        driver.settle()

    # View switches on release.
    for _ in range(SWITCH_ROUNDS):
        for key in "1290":
            driver.send(key, True)
            driver.settle()
            results["switch"][key].append(driver.latency(driver.send(key, False)))

    # 3 s of 30 Hz resize presses in the 4 BPP view, from 384 x 128.
    tap("1")
    tap("shift+w", 47)
    driver.send("Shift_L", True)
    driver.settle()
    start = time.monotonic()
    for i in range(90):
        key = "s" if i < 45 else "w"
        target = start + i / 30.0
        time.sleep(max(target - time.monotonic(), 0))
        driver.key(key, True)
        driver.key(key, False)
        last = time.monotonic()
        driver.d.flush()
        driver.pump(0)
    results["autorepeat"] = driver.behind(last)
    driver.send("Shift_L", False)
    driver.settle()

    # 3 s of 120 Hz motion with the left button held, across the overview and back.
    origin = driver.root.translate_coords(overview, 0, 0)
    driver.pointer(origin.x, origin.y)
    driver.settle()
    driver.button(1, True)
    driver.settle()
    start = time.monotonic()
    motions = int(3 * DRAG_RATE)
    for i in range(motions):
        there = 1 - abs(2 * i / (motions - 1) - 1)  # 0 to 1 and back
        twice = 1 - abs((4 * i / (motions - 1)) % 2 - 1)
        time.sleep(max(start + i / DRAG_RATE - time.monotonic(), 0))
        last = driver.pointer(origin.x + round(1023 * there), origin.y + round(383 * twice))
        driver.pump(0)
    results["drag"] = driver.behind(last)
    driver.button(1, False)
    driver.pointer(*PARKED_POINTER)
    driver.settle()

    # The burst: the same chords either way, paced by event or by chord.
    rng = random.Random(seed)
    chords = [rng.choice(BURST_CHORDS) for _ in range(600)]
    start = time.monotonic()
    if chord_rate:
        for i, chord in enumerate(chords):
            time.sleep(max(start + i / chord_rate - time.monotonic(), 0))
            last = time.monotonic()
            driver.chord(chord)
            driver.pump(0)
    else:
        events = [e for chord in chords for e in driver.chord_events(chord)]
        for i, (name, down) in enumerate(events):
            time.sleep(max(start + i / BURST_EVENT_RATE - time.monotonic(), 0))
            last = driver.send(name, down)
            driver.pump(0)
    results["burst"] = driver.behind(last)


def parse_programs(words):
    programs, group = [], []
    for word in words + ["::"]:
        if word != "::":
            group.append(word)
            continue
        if len(group) < 3:
            raise SystemExit("each program is NAME ENV COMMAND...")
        name, settings, command = group[0], group[1], group[2:]
        env = {}
        if settings != "-":
            for item in settings.split(","):
                key, _, value = item.partition("=")
                env[key] = value
        programs.append((name, env, command))
        group = []
    return programs


def ms(seconds):
    return "%.1f" % (seconds * 1000)


def main():
    global DRAG_RATE
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--display", required=True)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--label", default="")
    parser.add_argument("--samples", action="store_true", help="print every press's latency")
    parser.add_argument("--chord-rate", type=float, default=0,
                        help="send the burst as N whole chords a second, not 100 events a second")
    parser.add_argument("--drag-rate", type=float, default=DRAG_RATE,
                        help="pointer motions a second in the 3 s drag (default %(default)g)")
    parser.add_argument("programs", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    DRAG_RATE = args.drag_rate
    programs = parse_programs(args.programs)

    base = dict(os.environ, DISPLAY=args.display)
    base.pop("SDL_VIDEODRIVER", None)
    base.pop("SDL_FRAMEBUFFER_ACCELERATION", None)
    driver = Driver(args.display)
    runs = {name: [] for name, _, _ in programs}
    failures = {name: [] for name, _, _ in programs}
    try:
        for repeat in range(args.repeats):
            for name, env, command in programs:
                try:
                    result = run_program(driver, command, dict(base, **env), seed=repeat,
                                         chord_rate=args.chord_rate)
                except RuntimeError as e:
                    failures[name].append(str(e))
                    print("%s run %d: %s: FAILED: %s" % (args.label, repeat + 1, name, e),
                          flush=True)
                    continue
                runs[name].append(result)
                print("%s run %d: %s: plain %s ms, resize %s ms, autorepeat behind %s ms, "
                      "drag behind %s ms, burst behind %s ms"
                      % (args.label, repeat + 1, name, ms(statistics.median(result["plain"])),
                         ms(statistics.median(result["resize"])), ms(result["autorepeat"]),
                         ms(result["drag"]), ms(result["burst"])),
                      flush=True)
                if args.samples:
                    print("  plain: %s\n  resize: %s" % (
                        " ".join(ms(v) for v in result["plain"]),
                        " ".join(ms(v) for v in result["resize"])), flush=True)
    finally:
        driver.close()

    for name, _, _ in programs:
        if not runs[name]:
            print("%s: %s failed in every run" % (args.label, name))
            return 2

    def median_of(name, pick):
        return statistics.median(v for r in runs[name] for v in pick(r))

    figures = {}
    for name, _, _ in programs:
        figures[name] = {
            "plain": median_of(name, lambda r: r["plain"]),
            "resize": median_of(name, lambda r: r["resize"]),
            "switch": {k: median_of(name, lambda r, k=k: r["switch"][k]) for k in "1290"},
            "autorepeat": median_of(name, lambda r: [r["autorepeat"]]),
            "drag": median_of(name, lambda r: [r["drag"]]),
            "burst": median_of(name, lambda r: [r["burst"]]),
        }
    burst_pace = ("%g chords a second" % args.chord_rate if args.chord_rate
                  else "%g events a second" % BURST_EVENT_RATE)
    print("\n%s: medians of %s runs (%d presses of each kind per run), in ms\n"
          % (args.label, " / ".join(str(len(runs[n])) for n, _, _ in programs), PRESSES))
    print("| program | plain press | resize press | release 1 / 2 / 9 / 0 | behind after "
          "3 s of 30 Hz resizes | behind after 3 s of %g Hz drag | behind after 600 chords "
          "(%s) |" % (DRAG_RATE, burst_pace))
    print("|---|---|---|---|---|---|---|")
    for name, _, _ in programs:
        f = figures[name]
        print("| %s | %s | %s | %s | %s | %s | %s |" % (
            name, ms(f["plain"]), ms(f["resize"]),
            " / ".join(ms(f["switch"][k]) for k in "1290"), ms(f["autorepeat"]),
            ms(f["drag"]), ms(f["burst"])))

    viewer = programs[0][0]
    v = figures[viewer]
    goals = [("behind after 3 s of 30 Hz resizes <= 50 ms", v["autorepeat"] <= 0.050,
              ms(v["autorepeat"]) + " ms"),
             ("behind after 3 s of %g Hz drag <= 10 ms" % DRAG_RATE, v["drag"] <= 0.010,
              ms(v["drag"]) + " ms"),
             ("behind after the 600-chord burst <= 100 ms", v["burst"] <= 0.100,
              ms(v["burst"]) + " ms")]
    reference = "minimal, shared memory"
    if reference in figures:
        ratio = v["plain"] / figures[reference]["plain"]
        goals.append(("plain press <= 1.2x %s" % reference, ratio <= 1.2, "%.2fx" % ratio))
    goals.append(("no run failed", not failures[viewer],
                  "%d of %d failed" % (len(failures[viewer]), args.repeats)))
    print()
    for text, met, figure in goals:
        print("%s: %s: %s %s" % (args.label, viewer, text, "met" if met else "MISSED")
              + " (" + figure + ")")
    return 0 if all(met for _, met, _ in goals) else 1


if __name__ == "__main__":
    sys.exit(main())
