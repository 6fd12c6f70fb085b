"""How far behind held keys and a drag the viewer's windows fall on the screen of a headless
sway, beside the least SDL program doing the same window work (bench/minimal_two_windows), on
SDL's Wayland driver and through XWayland.

    /usr/bin/python3 input_lag.py --build BUILD_DIR --user NAME [--runs N] [--driver D]

BUILD_DIR is configured with -DVRAMVIEW_BENCH=ON and holds tests/wayland/pointer_tool and
tests/wayland/screen_watch; run as root, with NAME an unprivileged user that may read BUILD_DIR
(tests/wayland/run.sh makes one). Each program runs in a sway of its own (a client started after
wtype has typed may crash in SDL 2.26), in turn, N times; the minimal program is made to float
by a rule, as the viewer's windows float by themselves, so that its resizes reach the screen.

screen_watch copies the output each time it changes and notes the compositor's time of that
frame. "Behind" is, as in bench/latency.py, the time from the last input of a burst to the
frame that first showed the final screen (the one still there after a second without change):

- resizes: in the 4 BPP view, Shift held and D tapped 40 times then A 40 times at 30 a second,
  the selection 64 to 384 words wide and back, so every tap resizes the Mode viewer;
- moves: in the 8 BPP view at 256 x 128, D tapped 40 times then A 40 times at 30 a second;
- drag: the left button held over the overview while the pointer moves across it and back at
  120 motions a second for 3 s (bench/latency.py's path), in the 4 BPP view at 256 x 128.

Natively keys come from one wtype process a burst (one virtual keyboard, so one keymap, as a
held key has), at wtype's own pace (it sleeps 1/30 s between taps and waits for sway after
each key event, so it reaches fewer than 30 a second); the last press is timed from
wtype's own request log (WAYLAND_DEBUG), not from its exit, which comes a release and a
modifier change later. Through XWayland keys go in through XTEST, from a small agent running
as sway's user, paced and timed here as in bench/latency.py (there SDL hears of Shift only from
its key, which wtype's modifier change is not). The pointer comes from the
suite's virtual pointer, each motion handled by sway before the next is sent. After each burst
the viewer's windows are checked pixel by pixel against tests/e2e/reference.py, the minimal
program's Mode viewer by its size.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import wayland_suite as ws  # noqa: E402
from wayland_suite import NATIVE, SESSION, Sway, Viewer, check, check_state  # noqa: E402
from suite import State, noise, write  # noqa: E402
from xdriver import Failure, end_process, wait_until  # noqa: E402

QUIET = 1.0          # seconds without a change of the screen that end a burst
LIMIT = 120.0        # longest wait for the screen to settle
TAP_RATE = 30.0      # taps a second in the key bursts
TAPS = 40            # each way: 64 to 384 words wide in steps of 8, or 40 moves of 8
DRAG_RATE = 120.0    # pointer motions a second in the 3 s drag


class ScreenWatch:
    """The output's frames as screen_watch reports them: (compositor time, digest) each."""

    def __init__(self, sway, build):
        self.proc = subprocess.Popen([os.path.join(build, "tests", "wayland", "screen_watch")],
                                     env=dict(os.environ, **sway.env), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, text=True)
        self.frames = []
        self.lock = threading.Lock()
        self.last_change = time.monotonic()  # when a frame unlike the one before arrived
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        wait_until("the first copy of the screen", lambda: (bool(self.frames), None))

    def _read(self):
        for line in self.proc.stdout:
            shown, digest, _ = line.split()
            with self.lock:
                if not self.frames or self.frames[-1][1] != digest:
                    self.last_change = time.monotonic()
                self.frames.append((float(shown), digest))

    def settle(self):
        """Waits until the screen stayed the same for QUIET seconds."""
        start = time.monotonic()
        while True:
            if self.proc.poll() is not None:
                raise Failure("screen_watch exited with %d" % self.proc.returncode)
            with self.lock:
                since = time.monotonic() - self.last_change
            if since >= QUIET:
                return
            if time.monotonic() - start > LIMIT:
                raise Failure("the screen still changes after %.0f s" % LIMIT)
            time.sleep(QUIET - since)

    def behind(self, sent):
        """Seconds from sent to the first frame of the screen as it stays, once settled."""
        self.settle()
        with self.lock:
            frames = list(self.frames)
        final = frames[-1][1]
        first = len(frames) - 1
        while first > 0 and frames[first - 1][1] == final:
            first -= 1
        changes = sum(1 for (t, d), (_, e) in zip(frames[1:], frames) if t > sent and d != e)
        return frames[first][0] - sent, changes

    def stop(self):
        end_process(self.proc)


# XTEST from sway's user (XWayland admits no other), one key event a line, each answered once
# the server has it, so that a burst is paced and timed here as in bench/latency.py.
XTEST_AGENT = r"""
import sys
from Xlib import X, XK, display
from Xlib.ext import xtest
d = display.Display()
d.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)  # only the keys sent here
for line in sys.stdin:
    name, down = line.split()
    code = d.keysym_to_keycode(XK.string_to_keysym(name))
    xtest.fake_input(d, X.KeyPress if down == "1" else X.KeyRelease, code)
    d.sync()
    print("ok", flush=True)
"""

# libwayland's request log: "[MS.US]  -> interface@id.request(args)", its clock the wall
# clock's microseconds modulo 2^32 (about 71 minutes).
LOGGED_PRESS = re.compile(
    r"\[\s*(\d+)\.(\d{3})\]\s+-> zwp_virtual_keyboard_v1@\d+\.key\(\d+, \d+, 1\)")


def tap_burst(sway, key, taps, shift, xtest):
    """taps of key, then as many of its opposite, 1/TAP_RATE s apart: through the XTEST agent
    (XWayland) or one wtype (its pace its own: it waits for sway after each event). Returns
    the time the last press was sent, the taps a second reached and how long after that press
    the sender ended."""
    names = [key] * taps + [{"d": "a", "a": "d"}[key]] * taps
    if xtest:
        agent = subprocess.Popen(sway.as_user + [sys.executable, "-c", XTEST_AGENT],
                                 env=dict(os.environ, **sway.env), stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True)

        def send(name, down):
            sent = time.monotonic()
            agent.stdin.write("%s %d\n" % (name, down))
            agent.stdin.flush()
            check(agent.stdout.readline() == "ok\n", "the XTEST agent failed")
            return sent
        try:
            if shift:
                send("Shift_L", 1)
            start = time.monotonic()
            for i, name in enumerate(names):
                time.sleep(max(start + i / TAP_RATE - time.monotonic(), 0))
                last = send(name, 1)
                send(name, 0)
            if shift:
                send("Shift_L", 0)
            end = time.monotonic()
        finally:
            agent.stdin.close()
            agent.wait()
        return last, (len(names) - 1) / (last - start), end - last
    gap = round(1000 / TAP_RATE)
    argv = ["wtype"] + (["-M", "shift"] if shift else [])
    for name in names:
        argv += ["-k", name, "-s", str(gap)]
    argv = argv[:-2] + (["-m", "shift"] if shift else [])  # no wait after the last tap
    start = time.monotonic()
    log = subprocess.run(argv, env=dict(os.environ, **sway.env, WAYLAND_DEBUG="1"), check=True,
                         capture_output=True, timeout=60).stderr
    end, wall = time.monotonic(), time.time()
    presses = LOGGED_PRESS.findall(log.decode(errors="replace"))
    check(len(presses) == len(names), "wtype logged %d presses, not %d"
          % (len(presses), len(names)))
    now = int(wall * 1e6) % 2 ** 32

    def before_end(ms, us):
        return ((now - (int(ms) * 1000 + int(us))) % 2 ** 32) / 1e6
    tail, first = before_end(*presses[-1]), end - before_end(*presses[0])
    return end - tail, (len(names) - 1) / (end - tail - first), tail


def settle_typed(sway, watch, keys, xtest):
    if xtest:
        ws.type_xtest(sway, keys)
    else:
        sway.type_native(keys)
    watch.settle()


def one_run(args, root, program, env, vram, dump):
    """The three bursts on a freshly started program; a dict of (behind, changes) and rates."""
    viewer_run = program is None
    xtest = env.get("SDL_VIDEODRIVER") != "wayland"
    sway = Sway(args.user, root,
                config='for_window [app_id="minimal_two_windows"] floating enable\n')
    viewer = watch = None
    try:
        viewer = Viewer(sway, args.build, [dump] if viewer_run else [], root, env,
                        program=program)
        # Under sway the viewer shows one window, natively and through XWayland alike (sway
        # refuses its places there); the minimal program two.
        viewer.wait_windows(one=viewer_run)
        viewer.separate()
        watch = ScreenWatch(sway, args.build)
        viewer.focus(viewer.overview)
        results = {}

        def check_final(state, label):
            if viewer_run:
                viewer.separate()  # through XWayland the viewer lays its windows out itself
                check_state(viewer, vram, state, label)
            else:
                size = tuple(viewer.view(viewer.mode)["rect"][2:])
                want = (4 * state.selection[2] if state.view == "4" else 2 * state.selection[2],
                        state.selection[3])
                check(size == want, "%s: the Mode viewer is %dx%d, expected %dx%d"
                      % (label, size[0], size[1], want[0], want[1]))

        # Resizes, 4 BPP, 64 words wide to 384 and back.
        settle_typed(sway, watch, "1 shift+a*24", xtest)
        state = State(view="4").but(selection=(384, 192, 64, 128))
        last, rate, tail = tap_burst(sway, "d", TAPS, True, xtest)
        results["resize"] = watch.behind(last) + (rate, tail)
        check_final(state, "the resizes")

        # Moves, 8 BPP at 256 x 128, 320 words right and back.
        viewer.focus(viewer.overview)
        settle_typed(sway, watch, "2 shift+d*24", xtest)
        state = state.but(view="8", selection=(384, 192, 256, 128))
        last, rate, tail = tap_burst(sway, "d", TAPS, False, xtest)
        results["move"] = watch.behind(last) + (rate, tail)
        check_final(state, "the moves")

        # The drag, 4 BPP at 256 x 128, from the overview's corner across it and back.
        viewer.focus(viewer.overview)
        settle_typed(sway, watch, "1", xtest)
        ox, oy, _, _ = viewer.view(viewer.overview)["rect"]
        sway.pointer("move %d %d" % (ox, oy), "press 1", park=False)
        watch.settle()
        motions = int(3 * DRAG_RATE)
        start = time.monotonic()
        for i in range(motions):
            there = 1 - abs(2 * i / (motions - 1) - 1)  # 0 to 1 and back
            twice = 1 - abs((4 * i / (motions - 1)) % 2 - 1)
            time.sleep(max(start + i / DRAG_RATE - time.monotonic(), 0))
            last = time.monotonic()
            sway.pointer("move %d %d" % (ox + round(1023 * there), oy + round(383 * twice)),
                         park=False)
        rate = (motions - 1) / (last - start)
        results["drag"] = watch.behind(last) + (rate, 0.0)
        sway.pointer("release 1")
        check_final(state.but(view="4", selection=(0, 0, 256, 128)), "the drag")
        return results
    finally:
        if watch:
            watch.stop()
        if viewer:
            viewer.stop()
        sway.stop()


def measure_all(args, root, programs, runs, failures, loads, vram, dump):
    """Every program in turn, args.runs times; fills runs, failures and loads."""
    for repeat in range(args.runs):
        for driver, name, program, env in programs:  # in turn, so all see the same machine
            loads.append(os.getloadavg()[0])
            try:
                result = one_run(args, root, program, env, vram, dump)
            except Exception as e:  # noqa: BLE001 - a run's failure of any kind is reported
                failures[(driver, name)].append(str(e))
                print("run %d: %s, %s: FAILED: %s" % (repeat + 1, driver, name, e), flush=True)
                continue
            runs[(driver, name)].append(result)
            print("run %d: %s, %s: %s (load %.1f)" % (repeat + 1, driver, name, ", ".join(
                "%s behind %.1f ms after %d changes, %.1f a second, sender ended %.1f ms after"
                % (k, v[0] * 1000, v[1], v[2], v[3] * 1000) for k, v in result.items()),
                loads[-1]),
                flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--driver", choices=("native", "XWayland"), help="only this one")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    ws.HERE_BUILD[0] = args.build
    root = tempfile.mkdtemp(prefix="vramview-lag-")
    os.chmod(root, 0o755)
    vram = noise(31)
    dump = write(os.path.join(root, "vram.bin"), vram)
    os.chmod(dump, 0o644)
    minimal = os.path.join(args.build, "bench", "minimal_two_windows")
    native = dict(NATIVE, DISPLAY=None)
    # What each runs on: natively SDL 2.26 has only its accelerated framebuffer (OpenGL, here
    # Mesa's llvmpipe); through XWayland the viewer keeps SDL's software one (MIT-SHM).
    programs = (
        ("native", "vramview", None, native),
        ("native", "minimal", minimal, native),
        ("XWayland", "vramview", None, SESSION),
        ("XWayland", "minimal, shared memory", minimal, {"SDL_FRAMEBUFFER_ACCELERATION": "0"}),
        ("XWayland", "minimal, SDL's defaults", minimal, SESSION),
    )
    programs = [p for p in programs if args.driver in (None, p[0])]
    runs = {p[:2]: [] for p in programs}
    failures = {p[:2]: [] for p in programs}
    loads = []
    try:
        measure_all(args, root, programs, runs, failures, loads, vram, dump)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    print("\nmedians (min to max) of the runs, ms behind the last input; load average %.1f to "
          "%.1f\n" % (min(loads), max(loads)))
    print("| driver | program | runs | resizes (Shift+D/A, 30 Hz) | moves (D/A, 30 Hz) | "
          "drag (120 Hz) |")
    print("|---|---|---|---|---|---|")
    medians = {}
    for driver, name, _, _ in programs:
        rs = runs[(driver, name)]
        cells = []
        for kind in ("resize", "move", "drag"):
            values = [r[kind][0] * 1000 for r in rs]
            if not values:
                cells.append("—")
                continue
            medians[(driver, name, kind)] = statistics.median(values)
            cells.append("%.1f (%.1f to %.1f)" % (statistics.median(values), min(values),
                                                  max(values)))
        print("| %s | %s | %d of %d | %s |" % (driver, name, len(rs), args.runs,
                                               " | ".join(cells)))
    print()
    for driver, against in (("native", "minimal"), ("XWayland", "minimal, shared memory"),
                            ("XWayland", "minimal, SDL's defaults")):
        if args.driver not in (None, driver):
            continue
        ratios = []
        for kind in ("resize", "move", "drag"):
            v, m = medians.get((driver, "vramview", kind)), medians.get((driver, against, kind))
            ratios.append("%s %s" % (kind, "%.2f" % (v / m) if v is not None and m else "—"))
        print("ratio %s, vramview / %s: %s" % (driver, against, ", ".join(ratios)))
    for key, texts in failures.items():
        for text in texts:
            print("failed: %s, %s: %s" % (key[0], key[1], text))
    return 1 if any(failures.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
