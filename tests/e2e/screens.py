"""Where the windows land on the screens people have: a table of screen sizes, panels and window
managers, each on its own Xvfb, with the viewer taken through start-up and a series of views.

    /usr/bin/python3 tests/e2e/screens.py --build BUILD_DIR [--check] [--full] [--jobs N]
        [--markdown FILE] [--json FILE]

For each combination: a private Xvfb of that size (-displayfd), the window manager with its
Debian defaults, a dock panel that reserves its edge (panel.py), and the viewer on a dump of
seeded noise. After start-up and after each step it counts, for each window, the client pixels
that the screen does not show as the window must show them (off the screen, under a panel,
under the other window or a frame), by reading the root window against reference.py.

Without --check it only measures and prints the table. With --check it also fails a
combination when the overview hides a pixel, when the Mode viewer hides a pixel although the
usable area holds both frames stacked or side by side, or elsewhere when it hides more than
the layout promised (BUILD_DIR/tests/screen_layout_probe is asked). By default a subset that
covers each screen, each panel and each manager runs; --full runs all of them. Two monitors
side by side (Xinerama) always run as well: there both windows must stay on the first one.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import reference as ref  # noqa: E402
from managers import NAMES as MANAGERS, WindowManager  # noqa: E402
from panel import Panel  # noqa: E402
from suite import State, mode_picture, overview_picture, type_keys  # noqa: E402
from xdriver import Failure, Server, Viewer, wait_until  # noqa: E402

SCREENS = ((1920, 1080), (1366, 768), (1280, 800), (1536, 864), (2560, 1440))
# Screens that cannot hold the overview, or only just: netbooks and virtual machines, a portrait
# monitor, the smallest; with no manager and with openbox.
SMALL_SCREENS = ((1024, 600), (800, 600), (768, 1024), (640, 480))
SMALL_MANAGERS = ("none", "openbox")
PANELS = {"no panel": None, "top 32": ("top", 32), "bottom 48": ("bottom", 48)}

# Each screen and panel, and every manager but mutter, at least once; --full runs the whole
# product. Under mutter on Xvfb's software renderer the screen sometimes goes on showing what it
# showed before a window was drawn, resized or moved (the window's own pixels are right, and its
# next present puts them on the screen). On two loaded cores it happens even where nothing is
# constrained, so mutter's cases run only in the full table; the end-to-end suite still checks
# the placement under mutter.
SUBSET = (
    ((1920, 1080), "no panel", "none"),
    ((1920, 1080), "bottom 48", "openbox"),
    ((1920, 1080), "top 32", "i3"),
    ((1920, 1080), "no panel", "i3"),
    ((1366, 768), "top 32", "openbox"),
    ((1366, 768), "bottom 48", "i3"),
    ((1280, 800), "bottom 48", "i3"),
    ((1280, 800), "no panel", "none"),
    ((1536, 864), "no panel", "openbox"),
    ((1536, 864), "top 32", "i3"),
    ((2560, 1440), "bottom 48", "none"),
    # KDE Plasma's KWin, bare and with the bottom panel Plasma always has.
    ((1920, 1080), "no panel", "kwin"),
    ((1920, 1080), "bottom 48", "kwin"),
) + tuple((s, "no panel", m) for s in SMALL_SCREENS for m in SMALL_MANAGERS)
# Two monitors side by side (Xinerama): both windows stay on the first, the overview's. The
# mutter case only in the full table, as above.
TWO_MONITORS = (
    ((1920, 1080), "bottom 48", "openbox"),
    ((1366, 768), "no panel", "i3"),
)
TWO_MONITORS_FULL = TWO_MONITORS + (((2560, 1440), "bottom 48", "mutter"),)

INITIAL = State()
SMALL = (384, 192, 64, 64)    # 8 BPP: 128 x 64
LARGE = (384, 8, 384, 504)    # 4 BPP: 1536 x 504, the widest and tallest a selection gets
# (label, keys, the state they lead to); the first is start-up, with no key typed.
STEPS = (
    ("start-up", "", INITIAL),
    ("4 BPP", "1", INITIAL.but(view="4")),
    ("8 BPP", "2", INITIAL.but(view="8")),
    ("24 BPP", "0", INITIAL.but(view="24")),
    ("15 BPP", "9", INITIAL.but(view="15")),
    ("small 8 BPP", "2 shift+a*24 shift+w*8", INITIAL.but(view="8", selection=SMALL)),
    ("large 4 BPP", "1 shift+d*40 shift+s*60", INITIAL.but(view="4", selection=LARGE)),
)

SETTLE_SECONDS = 0.4   # the counts must stay the same this long
SETTLE_LIMIT = 6.0     # a manager still moving windows after this is measured as it is then
WORKAREA_SECONDS = 20.0  # a manager on a loaded machine may take its time to read the strut
# The managers that announce the usable area (_NET_WORKAREA); i3 announces none.
ANNOUNCE_WORKAREA = ("openbox", "mutter", "kwin")
# The managers that keep a window that fits on the screen wholly on it, wherever it was asked
# to go: where both frames do not fit they move the Mode viewer, partly under the overview.
KEEP_ON_SCREEN = ("mutter", "kwin")
# How far the shadow mutter draws around the overview reaches past its frame: over a Mode viewer
# pulled under the overview it darkens the rows below (Debian 12's mutter: 19 rows measured with
# the overview unfocused, 27 focused). KWin's Breeze shadow on Xvfb darkens nothing.
SHADOW_REACH = {"mutter": 32}


def start_xvfb(width, height, screens=1):
    """A private Xvfb of screens side by side (Xinerama when more than one); (proc, name)."""
    read_end, write_end = os.pipe()
    args = ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp"]
    for i in range(screens):
        args += ["-screen", str(i), "%dx%dx24" % (width, height)]
    if screens > 1:
        args.append("+xinerama")
    proc = subprocess.Popen(args, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        proc.wait()
        raise Failure("Xvfb did not start")
    return proc, ":" + number


def diff_count(a, b, size):
    """Pixels of size bytes that differ between two equally long images."""
    x = int.from_bytes(a, "little") ^ int.from_bytes(b, "little")
    if not x:
        return 0
    # Fold each pixel's bits onto its lowest bit (what leaks in from the next pixel lands in
    # higher bits), then count those bits.
    for shift in (16, 8, 4, 2, 1) if size == 4 else (8, 4, 2, 1):
        x |= x >> shift
    mask = int.from_bytes((b"\x01" + bytes(size - 1)) * (len(a) // size), "little")
    return (x & mask).bit_count()


def hidden_pixels(server, window, picture):
    """Client pixels of the window that the screen does not show as picture says: those off
    the root window count, and those on it are read from the root window."""
    fmt = server.pixel_format(server.root)
    size = fmt[0] // 8
    x, y, w, h = server.geometry(window)
    if (w, h) != (picture.width, picture.height):
        raise Failure("window is %dx%d, picture %dx%d" % (w, h, picture.width, picture.height))
    geometry = server.root.get_geometry()
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, geometry.width), min(y + h, geometry.height)
    if x1 <= x0 or y1 <= y0:
        return w * h
    image = server.root.get_image(x0, y0, x1 - x0, y1 - y0, 2, 0xFFFFFFFF).data  # ZPixmap
    row = (x1 - x0) * size
    stride = len(image) // (y1 - y0)
    wanted = ref.encode(picture, fmt)
    shown = bytearray()
    expected = bytearray()
    for r in range(y1 - y0):
        shown += image[r * stride:r * stride + row]
        start = ((y0 - y + r) * w + (x0 - x)) * size
        expected += wanted[start:start + row]
    if size == 4:
        shown[3::4] = bytes(len(shown) // 4)
    outside = w * h - (x1 - x0) * (y1 - y0)
    return outside + diff_count(bytes(shown), bytes(expected), size)


def workarea(server):
    """The usable area as the manager announces it (_NET_WORKAREA of the first desktop) within
    the screen, else the whole screen."""
    g = server.root.get_geometry()
    screen = (0, 0, g.width, g.height)
    prop = server.root.get_full_property(server.d.intern_atom("_NET_WORKAREA"), 6)  # CARDINAL
    if not prop or len(prop.value) < 4:
        return screen
    x, y, w, h = prop.value[:4]
    left, top = max(x, 0), max(y, 0)
    right, bottom = min(x + w, g.width), min(y + h, g.height)
    return (left, top, max(right - left, 0), max(bottom - top, 0))


def left_by_panel(area, panel):
    """The area less the panel's edge: what the viewer takes from the docks' struts where the
    manager announces no usable area."""
    x, y, w, h = area
    _, py, _, ph = panel.rect
    if py == 0:
        return (x, max(y, ph), w, y + h - max(y, ph))
    return (x, y, w, min(y + h, py) - y)


def wait_workarea(server, panel, manager):
    """Waits until the manager's usable area leaves the panel out, for the managers that
    announce one; returns the area (where none is announced, the screen less the panel)."""
    deadline = time.monotonic() + WORKAREA_SECONDS
    next_reminder = time.monotonic() + 1.0
    while True:
        area = workarea(server)
        if panel is None:
            return area
        if manager not in ANNOUNCE_WORKAREA:
            return left_by_panel(area, panel)
        _, py, _, ph = panel.rect
        x, y, w, h = area
        if y >= py + ph or y + h <= py:
            return area
        if time.monotonic() > deadline:
            raise Failure("%s never left the panel out of its work area: %r" % (manager, area))
        # A manager that was still starting may have missed the panel (openbox does, now and
        # then): it is mapped again, as a panel that restarts is.
        if time.monotonic() > next_reminder:
            panel.map_again()
            next_reminder = time.monotonic() + 1.0
        time.sleep(0.05)


def frames_fit(area, ov_frame, mode_frame, gap):
    """Whether the area holds both frames (width, height) stacked, or side by side gap apart
    (the Mode viewer's title bar: a compositor's shadow around the overview falls there)."""
    _, _, aw, ah = area
    (ow, oh), (mw, mh) = ov_frame, mode_frame
    stacked = max(ow, mw) <= aw and oh + mh <= ah
    beside = ow + gap + mw <= aw and max(oh, mh) <= ah
    return stacked or beside


def framed(size, borders):
    top, left, bottom, right = borders
    return size[0] + left + right, size[1] + top + bottom


def promised_hidden(probe, area, ov_borders, mode_borders, mode_size, places=None):
    """What the layout promises the Mode viewer hides, asked of the layout itself; with places
    (both clients' positions), what it hides with the windows there."""
    args = [probe, "--usable", ",".join(map(str, area)),
            "--overview-borders", ",".join(map(str, ov_borders)),
            "--mode-borders", ",".join(map(str, mode_borders)),
            "--mode-size", "%d,%d" % mode_size]
    if places:
        args += ["--overview-at", "%d,%d" % places[0], "--mode-at", "%d,%d" % places[1]]
    out = subprocess.run(args, check=True, capture_output=True, text=True, timeout=10).stdout
    fields = dict(f.split("=", 1) for f in out.split())
    return int(fields["hidden"])


def free_corner(server, viewer):
    """A corner of the screen that neither window's frame covers, for the pointer in bursts."""
    g = server.root.get_geometry()
    corners = [(g.width - 1, g.height - 1), (0, g.height - 1), (g.width - 1, 0), (0, 0)]
    frames = []
    for window in (viewer.overview, viewer.mode):
        x, y, w, h = server.geometry(window)
        t, l, b, r = server.frame_borders(window)
        frames.append((x - l, y - t, w + l + r, h + t + b))
    for cx, cy in corners:
        if not any(fx <= cx < fx + fw and fy <= cy < fy + fh for fx, fy, fw, fh in frames):
            return cx, cy
    return corners[0]


def shadowed(area, places, ov_borders, mode_size, reach):
    """Client pixels of the Mode viewer inside the area that lie within reach of the overview's
    frame (left, right and below it) but not under it: where a shadow around that frame falls."""
    (ox, oy), (mx, my) = places
    top, left, bottom, right = ov_borders
    fx, fy = ox - left, oy - top
    fw, fh = framed((1024, 512), ov_borders)

    def shown_part(x, y, w, h):
        ax, ay, aw, ah = area
        x0, y0 = max(x, mx, ax), max(y, my, ay)
        x1 = min(x + w, mx + mode_size[0], ax + aw)
        y1 = min(y + h, my + mode_size[1], ay + ah)
        return max(x1 - x0, 0) * max(y1 - y0, 0)
    return (shown_part(fx - reach, fy, fw + 2 * reach, fh + reach) -
            shown_part(fx, fy, fw, fh))


def overview_showable(area, borders):
    """Client pixels of the overview the area can show: all of them where its frame fits, else
    what lies inside from the area's top left corner."""
    _, _, aw, ah = area
    top, left, _, _ = borders
    return max(min(1024, aw - left), 0) * max(min(512, ah - top), 0)


def settle(server, viewer, pictures):
    """Both hidden counts once they have stopped changing (or at once when both are 0)."""
    start = time.monotonic()
    last, since = None, start
    while True:
        try:
            counts = tuple(hidden_pixels(server, w, p) for w, p in
                           zip((viewer.overview, viewer.mode), pictures))
        except Exception as e:  # noqa: BLE001 (a window resized or moved while being read)
            counts = repr(e)
        now = time.monotonic()
        if counts != last:
            last, since = counts, now
        if counts == (0, 0) or (now - since >= SETTLE_SECONDS and isinstance(counts, tuple)):
            return counts
        if now - start > SETTLE_LIMIT:
            if isinstance(counts, tuple):
                return counts
            raise Failure("the windows could not be read: %s" % counts)
        time.sleep(0.05)


def run_combination(build, screen, panel_name, manager, check, probe, monitors=1):
    """One screen (monitors of that size side by side), panel and manager: a row per step,
    each with the problems found."""
    work = tempfile.mkdtemp(prefix="vramview-screens-")
    xvfb, name = start_xvfb(screen[0], screen[1], monitors)
    rows = []
    panel = None
    try:
        with WindowManager(manager, name, work):
            server = Server(name, on_screen=True)
            try:
                if PANELS[panel_name]:
                    panel = Panel(name, *PANELS[panel_name])
                area = wait_workarea(server, panel, manager)
                vram = random_vram()
                dump = os.path.join(work, "dump.bin")
                with open(dump, "wb") as f:
                    f.write(vram)
                cwd = os.path.join(work, "cwd")
                os.makedirs(cwd)
                server.move_pointer(0, 0)
                viewer = Viewer(server, os.path.join(build, "vramview"), [dump], cwd, work)
                try:
                    viewer.wait_windows(2)
                    for label, keys, state in STEPS:
                        if keys:
                            server.move_pointer(*free_corner(server, viewer))
                            server.focus(viewer.overview)
                            type_keys(server, keys)
                        row = measure_step(server, viewer, vram, state, label, area, check,
                                           probe, keys, manager)
                        if check and monitors > 1:
                            row["problems"] += off_the_first_monitor(server, viewer, screen)
                        rows.append(row)
                    rows.append(escape_ends(server, viewer))
                finally:
                    viewer.stop()
            finally:
                if panel:
                    panel.close()
                server.close()
    except Exception as e:  # noqa: BLE001 (one combination's failure is reported, not fatal)
        detail = str(e) if isinstance(e, Failure) else traceback.format_exc()
        rows.append({"step": "error", "problems": [detail]})
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    label = "%dx%d" % screen + (" x%d" % monitors if monitors > 1 else "")
    return {"screen": label, "panel": panel_name, "manager": manager, "rows": rows}


def escape_ends(server, viewer):
    """Escape after the last step: the viewer must end, with 0."""
    server.move_pointer(*free_corner(server, viewer))
    server.focus(viewer.overview)
    server.tap("Escape")
    code = viewer.wait_exit()
    problems = [] if code == 0 else ["Escape ended the viewer with %d: %r"
                                     % (code, viewer.stderr())]
    return {"step": "Escape", "exit code": code, "problems": problems}


def off_the_first_monitor(server, viewer, screen):
    """The windows whose frame's middle, which decides a window's display, is not over the
    first monitor (the overview's) but right of it, over the second."""
    problems = []
    for label, window in (("overview", viewer.overview), ("Mode viewer", viewer.mode)):
        x, y, w, h = server.geometry(window)
        t, l, b, r = server.frame_borders(window)
        middle = x - l + (w + l + r) // 2
        if not 0 <= middle < screen[0]:
            problems.append("the %s is on the second monitor (its frame's middle at x %d)"
                            % (label, middle))
    return problems


def random_vram():
    import random
    return random.Random(1).randbytes(ref.VRAM_BYTES)


def keys_in(keys):
    """How many chords a string of type_keys runs."""
    return sum(int(c.partition("*")[2] or 1) for c in keys.split())


def measure_step(server, viewer, vram, state, label, area, check, probe, keys="",
                 manager="none"):
    mode = mode_picture(vram, state)
    if label != "start-up":
        # A release rewrites the titles; the Mode viewer then has the view's size.
        x, y, w, h = state.selection
        want = "[W:%03d, H:%03d]" % (w, h)
        # Under a compositing manager each resize can take a tenth of a second: a long burst
        # of them gets the time it needs.
        wait_until("the overview's title after %s" % label,
                   lambda: (want in (viewer.title(viewer.overview) or ""),
                            viewer.title(viewer.overview)),
                   timeout=5.0 + 0.2 * keys_in(keys))
    viewer.wait_size(viewer.mode, mode.width, mode.height)
    counts = settle(server, viewer, (overview_picture(vram, state), mode))
    ov_borders = server.frame_borders(viewer.overview)
    mode_borders = server.frame_borders(viewer.mode)
    row = {
        "step": label,
        "mode size": [mode.width, mode.height],
        "overview hidden": counts[0],
        "mode hidden": counts[1],
        "overview at": list(server.geometry(viewer.overview)[:2]),
        "mode at": list(server.geometry(viewer.mode)[:2]),
        "usable": list(area),
        "fits": frames_fit(area, framed((1024, 512), ov_borders),
                           framed((mode.width, mode.height), mode_borders), mode_borders[0]),
        "problems": [],
    }
    row["overview hides at most"] = 1024 * 512 - overview_showable(area, ov_borders)
    if check:
        problems = row["problems"]
        # Where the area holds the overview's frame, the frame stays in it: off the panels.
        ax, ay, aw, ah = area
        ox, oy = row["overview at"]
        top, left, bottom, right = ov_borders
        fx, fy = ox - left, oy - top
        fw, fh = framed((1024, 512), ov_borders)
        if fw <= aw and fh <= ah and not (ax <= fx and ay <= fy and fx + fw <= ax + aw
                                          and fy + fh <= ay + ah):
            problems.append("the overview's frame (%d,%d %dx%d) leaves the usable area %r"
                            % (fx, fy, fw, fh, area))
        if counts[0] > row["overview hides at most"]:
            problems.append("the overview hides %d pixels, the area holds all but %d"
                            % (counts[0], row["overview hides at most"]))
        if row["fits"] and counts[1]:
            problems.append("the Mode viewer hides %d pixels though both frames fit"
                            % counts[1])
        if not row["fits"]:
            promised = promised_hidden(probe, area, ov_borders, mode_borders,
                                       (mode.width, mode.height))
            row["promised"] = promised
            whole = mode.width * mode.height
            if manager in KEEP_ON_SCREEN:
                # The manager chose the places; the screen must show what the layout counts
                # for them, and never hide a whole view.
                places = (tuple(row["overview at"]), tuple(row["mode at"]))
                at_places = promised_hidden(probe, area, ov_borders, mode_borders,
                                            (mode.width, mode.height), places)
                row["hidden at the places"] = at_places
                # A noise pixel under the overview matches the overview's pixel there about
                # once in 32,768: those few show as if uncovered. Where the manager draws a
                # shadow, what it darkens of the Mode viewer is hidden too.
                shadow = shadowed(area, places, ov_borders, (mode.width, mode.height),
                                  SHADOW_REACH.get(manager, 0))
                row["shadowed"] = shadow
                if not at_places - max(4, at_places // 2048) <= counts[1] <= at_places + shadow:
                    problems.append("the Mode viewer hides %d pixels where the manager put it, "
                                    "the layout counts %d there" % (counts[1], at_places))
            elif counts[1] > promised:
                problems.append("the Mode viewer hides %d pixels, the layout promised %d"
                                % (counts[1], promised))
            if counts[1] >= whole and (promised < whole or manager in KEEP_ON_SCREEN):
                problems.append("no pixel of the Mode viewer shows")
    return row


def combinations(full):
    """(screen, panel, manager, monitors) to run."""
    single = SUBSET if not full else (
        [(s, p, m) for s in SCREENS for p in PANELS for m in MANAGERS] +
        [(s, p, m) for s in SMALL_SCREENS for p in PANELS for m in SMALL_MANAGERS])
    two = TWO_MONITORS_FULL if full else TWO_MONITORS
    return [c + (1,) for c in single] + [c + (2,) for c in two]


def cell(row):
    """A step's hidden pixels: the Mode viewer's, then the overview's when it hides any."""
    text = format(row["mode hidden"], ",")
    if row["overview hidden"]:
        text += " (overview %s)" % format(row["overview hidden"], ",")
    return text


def markdown(results, before=None):
    """The table of hidden Mode viewer pixels per step; with before (an earlier --json of the
    same table), each cell reads "before → now"."""
    steps = [label for label, _, _ in STEPS]
    sizes = {}
    for label, _, state in STEPS:
        picture_size = {"15": (1024, 512), "24": (682, 512)}.get(state.view)
        if picture_size is None:
            w, h = state.selection[2:]
            picture_size = (w * (4 if state.view == "4" else 2), h)
        sizes[label] = "%s (%dx%d)" % (label, picture_size[0], picture_size[1])
    earlier = {}
    for r in before or []:
        earlier[(r["screen"], r["panel"], r["manager"])] = {row["step"]: row for row in r["rows"]}
    lines = ["| screen | panel | manager | " + " | ".join(sizes[s] for s in steps) + " |",
             "|---|---|---|" + "---|" * len(steps)]
    for r in results:
        cells = {row["step"]: row for row in r["rows"]}
        then = earlier.get((r["screen"], r["panel"], r["manager"]))
        out = []
        for label in steps:
            row = cells.get(label)
            text = cell(row) if row else ("error" if "error" in cells else "")
            if before is not None:
                old = then.get(label) if then else None
                text = "%s → %s" % (cell(old) if old else "–", text)
            if row and row.get("fits"):
                text = "**%s**" % text  # the area holds both frames: the Mode viewer must be whole
            out.append(text)
        lines.append("| %s | %s | %s | %s |" % (r["screen"], r["panel"], r["manager"],
                                                " | ".join(out)))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--full", action="store_true",
                        default=os.environ.get("VRAMVIEW_SCREENS_FULL") == "1",
                        help="every combination (also VRAMVIEW_SCREENS_FULL=1), not the subset")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("SCREENS_JOBS", "4")))
    parser.add_argument("--only", action="append", default=[],
                        help="SCREEN,PANEL,MANAGER e.g. '1366x768,top 32,mutter' "
                             "('1920x1080 x2,...' for two monitors)")
    parser.add_argument("--markdown")
    parser.add_argument("--compare", metavar="JSON",
                        help="an earlier --json of the table: cells read 'then → now'")
    parser.add_argument("--json")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    probe = os.path.join(build, "tests", "screen_layout_probe")
    if args.check and not os.access(probe, os.X_OK):
        print("no %s: build the tests first" % probe)
        return 2

    todo = combinations(args.full or bool(args.only))
    if args.only:
        wanted = {tuple(o.split(",")) for o in args.only}
        todo = [c for c in todo if ("%dx%d" % c[0] + (" x2" if c[3] > 1 else ""), c[1], c[2])
                in wanted]
    started = time.monotonic()
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(run_combination, build, s, p, m, args.check, probe, n)
                   for s, p, m, n in todo]
        results = [f.result() for f in futures]
    failed = 0
    for r in results:
        problems = ["%s: %s" % (row["step"], p) for row in r["rows"] for p in row["problems"]]
        status = "FAIL" if problems else "ok"
        failed += bool(problems)
        print("%-4s %s, %s, %s" % (status, r["screen"], r["panel"], r["manager"]))
        for p in problems:
            print("      " + p)
    before = None
    if args.compare:
        with open(args.compare) as f:
            before = json.load(f)
    table = markdown(results, before)
    print(table)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(table)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    print("%d combinations in %.0f s: %d passed, %d failed" % (
        len(results), time.monotonic() - started, len(results) - failed, failed))
    return 1 if args.check and failed else 0


if __name__ == "__main__":
    sys.exit(main())
