#!/usr/bin/python3
"""Start-up to the first presented frame, and peak memory, of programs on an X display.

Each run starts the program and polls the X server until a window named "Mode viewer" is
viewable and shows the expected colour at a given point; the time from just before the
process is started to that moment is the start-up time. The process's peak resident memory
(VmHWM) is read a moment later, then the process is killed. Programs are run in turn, so
both see the same conditions, and the medians are printed as a markdown table.

usage: first_frame.py [--runs N] [--point X,Y] [--cwd DIR] NAME EXPECT COMMAND... [:: NAME ...]
EXPECT is R,G,B or dump:PATH (the colour the 15-bit VRAM image of PATH has at the point);
"::" separates the programs.
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

from Xlib import X, display as xdisplay

TIMEOUT_SECONDS = 15.0
POLL_SECONDS = 0.0005
SETTLE_SECONDS = 0.3  # after the first frame, before the peak memory is read


def widen5(v):
    """A 5-bit component as SDL widens it for a 24-bit screen: v * 255 / 31, rounded down."""
    return v * 255 // 31


def colour_in_dump(path, x, y):
    with open(path, "rb") as f:
        data = f.read()
    at = (y * 1024 + x) * 2
    word = data[at] | data[at + 1] << 8
    return (widen5(word & 31), widen5(word >> 5 & 31), widen5(word >> 10 & 31))


def find_window(root, name):
    for child in root.query_tree().children:
        try:
            if child.get_wm_name() == name:
                return child
        except Exception:  # the window went away while we looked
            continue
    return None


def pixel_at(window, x, y):
    """(r, g, b) of one pixel of a window on a 24-bit TrueColor screen (BGRX bytes)."""
    image = window.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    return (data[2], data[1], data[0])


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def measure(command, expected, point, env, cwd):
    """Seconds to the expected frame and the peak memory in KiB, or raises RuntimeError."""
    conn = xdisplay.Display(env["DISPLAY"])
    root = conn.screen().root
    devnull = subprocess.DEVNULL
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, cwd=cwd, stdout=devnull, stderr=devnull)
    try:
        while True:
            elapsed = time.monotonic() - start
            if elapsed > TIMEOUT_SECONDS:
                raise RuntimeError(f"no expected frame after {TIMEOUT_SECONDS} s: {command}")
            if process.poll() is not None:
                raise RuntimeError(f"exited with {process.returncode} before its first frame")
            window = find_window(root, "Mode viewer")
            if window is not None:
                try:
                    viewable = window.get_attributes().map_state == X.IsViewable
                    if viewable and pixel_at(window, point[0], point[1]) == expected:
                        break
                except Exception:  # not mapped yet, or being resized
                    pass
            time.sleep(POLL_SECONDS)
        seconds = time.monotonic() - start
        time.sleep(SETTLE_SECONDS)
        peak = peak_memory_kib(process.pid)
        return seconds, peak
    finally:
        process.send_signal(signal.SIGKILL)
        process.wait()
        conn.close()


def parse_programs(words):
    programs = []
    group = []
    for word in words + ["::"]:
        if word != "::":
            group.append(word)
            continue
        if len(group) < 3:
            raise SystemExit("each program is NAME EXPECT COMMAND...")
        programs.append((group[0], group[1], group[2:]))
        group = []
    return programs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--point", default="100,50")
    parser.add_argument("--cwd", default=".")
    parser.add_argument("programs", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    point = tuple(int(v) for v in args.point.split(","))
    programs = []
    for name, expect, command in parse_programs(args.programs):
        if expect.startswith("dump:"):
            colour = colour_in_dump(expect[5:], *point)
        else:
            colour = tuple(int(v, 0) for v in expect.split(","))
        programs.append((name, colour, command))

    env = dict(os.environ)
    env.pop("SDL_VIDEODRIVER", None)
    conn = xdisplay.Display(env["DISPLAY"])
    depth = conn.screen().root_depth
    conn.close()
    if depth != 24:
        raise SystemExit(f"the pixel check needs a 24-bit screen, {env['DISPLAY']} has {depth}")
    times = {name: [] for name, _, _ in programs}
    peaks = {name: [] for name, _, _ in programs}
    # One unrecorded run each first, so both start with their files in the page cache.
    for run in range(args.runs + 1):
        for name, colour, command in programs:
            seconds, peak = measure(command, colour, point, env, args.cwd)
            if run > 0:
                times[name].append(seconds)
                peaks[name].append(peak)
            print(f"run {run}: {name}: {seconds * 1000:.1f} ms, peak {peak / 1024:.1f} MiB"
                  + ("" if run > 0 else " (warm-up, not counted)"), flush=True)

    print(f"\nMedians of {args.runs} runs each, alternating, on display {env['DISPLAY']}.\n")
    print("| program | start-up to first frame (ms) | fastest - slowest (ms) | peak memory (MiB) |")
    print("|---|---|---|---|")
    for name, _, _ in programs:
        t = times[name]
        print(f"| {name} | {statistics.median(t) * 1000:.1f} | {min(t) * 1000:.1f} - "
              f"{max(t) * 1000:.1f} | {statistics.median(peaks[name]) / 1024:.1f} |")
    if len(programs) == 2:
        (a, _, _), (b, _, _) = programs
        ratio = statistics.median(times[a]) / statistics.median(times[b])
        memory = statistics.median(peaks[a]) / statistics.median(peaks[b])
        print(f"\n{a} / {b}: start-up {ratio:.2f}x (goal <= 0.5x), peak memory "
              f"{memory:.2f}x (goal <= 0.25x)")
        return 0 if ratio <= 0.5 and memory <= 0.25 else 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
