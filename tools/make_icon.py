#!/usr/bin/python3
"""Draws the viewer's icon: PNGs for the desktop's icon theme and a Windows .ico.

  make_icon.py [--png-sizes 16,32,...] [--ico-sizes 16,32,...] OUT_DIR

writes OUT_DIR/hicolor/NxN/apps/vramview.png for each PNG size and, with --ico-sizes,
OUT_DIR/vramview.ico holding those sizes. The picture is the viewer itself in small: the VRAM
overview (texture pages in colour) with the cyan selection and the magenta CLUT line, and under
it the Mode viewer's magnified pixels. Only Python's standard library is used, so every build
draws the same bytes.
"""

import argparse
import os
import struct
import sys
import zlib

BACKGROUND = (32, 38, 48)
CYAN = (0, 255, 255)
MAGENTA = (255, 0, 255)
# Texture-page colours of the overview, and the blues of its framebuffer columns.
PAGE_COLOURS = [(220, 70, 60), (240, 180, 50), (90, 190, 90), (70, 150, 220), (180, 90, 200),
                (240, 120, 40)]

PANEL_X0, PANEL_X1 = 0.14, 0.86
OVERVIEW_Y0, OVERVIEW_Y1 = 0.16, 0.52  # 2:1, as the VRAM is
MODE_Y0, MODE_Y1 = 0.60, 0.84
CELL = (PANEL_X1 - PANEL_X0) / 8


def overview_cell(column, row):
    if column < 2:
        return (40 + 20 * row, 90 + 25 * column, 200)
    return PAGE_COLOURS[(column * 3 + row * 5) % len(PAGE_COLOURS)]


def mode_cell(column, row):
    level = (column * 5 + row * 3) % 8
    return (40 + 30 * level,) * 3


def inside_rounded(u, v, x0, y0, x1, y1, radius):
    if not (x0 <= u <= x1 and y0 <= v <= y1):
        return False
    cx = min(max(u, x0 + radius), x1 - radius)
    cy = min(max(v, y0 + radius), y1 - radius)
    return (u - cx) ** 2 + (v - cy) ** 2 <= radius * radius


def colour_at(u, v, line):
    """The icon's colour at (u, v) in the unit square, or None outside it. LINE is the width
    of the thin marks, never under one pixel so that they show at 16 pixels too."""
    if not inside_rounded(u, v, 0.04, 0.04, 0.96, 0.96, 0.18):
        return None
    # The CLUT line runs along the overview's last row, right of the selection.
    if 0.50 <= u <= PANEL_X1 and abs(v - (OVERVIEW_Y1 - 0.04)) <= line / 2:
        return MAGENTA
    sx0, sy0, sx1, sy1 = 0.41, 0.25, 0.68, 0.43
    half = line * 0.7
    if (sx0 - half <= u <= sx1 + half and sy0 - half <= v <= sy1 + half
            and not (sx0 + half < u < sx1 - half and sy0 + half < v < sy1 - half)):
        return CYAN
    if PANEL_X0 <= u < PANEL_X1:
        column = min(int((u - PANEL_X0) / CELL), 7)
        if OVERVIEW_Y0 <= v < OVERVIEW_Y1:
            return overview_cell(column, min(int((v - OVERVIEW_Y0) / CELL), 3))
        if MODE_Y0 <= v < MODE_Y1:
            return mode_cell(column, min(int((v - MODE_Y0) / CELL), 2))
    return BACKGROUND


def render(size):
    """RGBA rows of the icon at SIZE x SIZE, each pixel the mean of a grid of samples."""
    samples = 8 if size < 64 else 4
    line = max(0.035, 1.0 / size)
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = g = b = covered = 0
            for sy in range(samples):
                v = (y + (sy + 0.5) / samples) / size
                for sx in range(samples):
                    c = colour_at((x + (sx + 0.5) / samples) / size, v, line)
                    if c is not None:
                        r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
            if covered:
                row += bytes((r // covered, g // covered, b // covered,
                              covered * 255 // (samples * samples)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def dib(rows, size):
    """An .ico entry as a device-independent bitmap: BGRA bottom up, then the 1-bit mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    mask_stride = (size + 31) // 32 * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def ico(images):
    """IMAGES: (size, rows) pairs. 256 pixels go in as PNG, the smaller ones as bitmaps, the
    form every Windows version reads."""
    entries = []
    for size, rows in images:
        entries.append((size, png(rows, size) if size >= 256 else dib(rows, size)))
    offset = 6 + 16 * len(entries)
    directory = struct.pack("<HHH", 0, 1, len(entries))
    data = b""
    for size, blob in entries:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob),
                                 offset + len(data))
        data += blob
    return directory + data


def sizes(text):
    values = [int(s) for s in text.split(",") if s]
    if not values or any(not 1 <= s <= 256 for s in values):
        raise argparse.ArgumentTypeError("sizes from 1 to 256, separated by commas")
    return values


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--png-sizes", type=sizes, default=[])
    parser.add_argument("--ico-sizes", type=sizes, default=[])
    parser.add_argument("out_dir")
    args = parser.parse_args()
    drawn = {}
    for size in sorted(set(args.png_sizes) | set(args.ico_sizes)):
        drawn[size] = render(size)
    for size in args.png_sizes:
        write(os.path.join(args.out_dir, "hicolor", "%dx%d" % (size, size), "apps",
                           "vramview.png"), png(drawn[size], size))
    if args.ico_sizes:
        write(os.path.join(args.out_dir, "vramview.ico"),
              ico([(size, drawn[size]) for size in args.ico_sizes]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
