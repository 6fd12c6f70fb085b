"""Counts the pixels of each viewer window that the screen does not show, under a window manager.

    /usr/bin/python3 tests/e2e/hidden_pixels.py --build BUILD_DIR --wm openbox [--drop]

Starts its own Xvfb (depth 24) and the manager, opens the viewer on a dump of seeded noise (or,
with --drop, drops it on the waiting overview), lets the windows settle, and then compares what the root window shows over each client area with what the window must show.
Prints one line per window: the pixels hidden and the rows they lie in.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import reference as ref  # noqa: E402
from managers import NAMES, WindowManager  # noqa: E402
from xdriver import Server, Viewer  # noqa: E402

SETTLE_SECONDS = 1.5  # long enough for every manager here to have placed and drawn its frames


def start_xvfb():
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             "2048x1536x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    return proc, ":" + number


def hidden(server, window, picture):
    """(count, first row, last row) of the client-area pixels that differ on the screen."""
    fmt = server.pixel_format(server.root)
    _, _, shown = server.screenshot(window, fmt, on_screen=True)
    wanted = ref.encode(picture, fmt)
    size = fmt[0] // 8
    rows = []
    count = 0
    for i in range(0, len(wanted), size):
        if shown[i:i + size] != wanted[i:i + size]:
            count += 1
            rows.append(i // size // picture.width)
    return count, (min(rows), max(rows)) if rows else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--wm", choices=NAMES, required=True)
    parser.add_argument("--drop", action="store_true")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vramview-hidden-")
    xvfb, name = start_xvfb()
    try:
        with WindowManager(args.wm, name, work):
            server = Server(name)
            vram = random.Random(1).randbytes(ref.VRAM_BYTES)
            dump = os.path.join(work, "dump.bin")
            with open(dump, "wb") as f:
                f.write(vram)
            cwd = os.path.join(work, "cwd")
            os.makedirs(cwd)
            binary = os.path.join(os.path.abspath(args.build), "vramview")
            viewer = Viewer(server, binary, [] if args.drop else [dump], cwd, work)
            try:
                if args.drop:
                    viewer.wait_windows(1)
                    time.sleep(SETTLE_SECONDS)
                    server.drop_file(viewer.overview, dump)
                viewer.wait_windows(2)
                time.sleep(SETTLE_SECONDS)
                pictures = [("overview", viewer.overview, ref.overview(vram, (384, 192, 256, 128))),
                            ("Mode viewer", viewer.mode, ref.colour15(vram))]
                for label, window, picture in pictures:
                    x, y, w, h = server.geometry(window)
                    count, rows = hidden(server, window, picture)
                    where = "rows %d to %d" % rows if rows else "none"
                    print("%s: %s at (%d, %d) %dx%d, frame %r: %d pixels hidden (%s)"
                          % (args.wm, label, x, y, w, h, server.frame_extents(window), count,
                             where))
            finally:
                viewer.stop()
                server.close()
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
