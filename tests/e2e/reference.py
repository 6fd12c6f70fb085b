"""What each window must show, decoded here from the fixture's bytes alone.

A picture is three planes of 8-bit components (red, green, blue), one byte per pixel, row after
row. `encode` turns it into the bytes the X server hands back for a window of a given pixel
format, so a screenshot is compared byte for byte.
"""

import functools

VRAM_WIDTH = 1024
VRAM_HEIGHT = 512
ROW_BYTES = 2048
VRAM_BYTES = ROW_BYTES * VRAM_HEIGHT
RGB24_WIDTH = 682  # whole 3-byte pixels in a 2048-byte row

CYAN = (0, 255, 255)
MAGENTA = (255, 0, 255)


class Picture:
    __slots__ = ("width", "height", "r", "g", "b")

    def __init__(self, width, height, r, g, b):
        assert len(r) == len(g) == len(b) == width * height
        self.width, self.height, self.r, self.g, self.b = width, height, r, g, b


def widen5(v):
    """A 5-bit component as SDL's blit shows it on an 8-bit channel: SDL widens through its own
    table, v * 255 / 31 rounded down (8 gives 65, 30 gives 246, 31 gives 255)."""
    return v * 255 // 31


def _table(fn):
    return bytes(fn(i) & 0xFF for i in range(256))


def _or(a, b):
    """Bytewise OR of two equally long planes, done on whole integers for speed."""
    n = len(a)
    return (int.from_bytes(a, "little") | int.from_bytes(b, "little")).to_bytes(n, "little")


# A word's low byte holds red (bits 0-4) and green bits 0-2; its high byte green bits 3-4 and
# blue (bits 10-14). Bit 15 is the mask bit and shows nowhere.
_RED_OF_LOW = _table(lambda b: widen5(b & 31))
_GREEN_OF_LOW = _table(lambda b: b >> 5)
_GREEN_OF_HIGH = _table(lambda b: (b & 3) << 3)
_WIDEN = _table(lambda v: widen5(v & 31))
_BLUE_OF_HIGH = _table(lambda b: widen5((b >> 2) & 31))


@functools.lru_cache(maxsize=16)
def colour15(vram):
    """The whole VRAM as 15-bit colour: 1024 x 512, one pixel per word."""
    assert len(vram) == VRAM_BYTES
    low, high = vram[0::2], vram[1::2]
    r = low.translate(_RED_OF_LOW)
    g = _or(low.translate(_GREEN_OF_LOW), high.translate(_GREEN_OF_HIGH)).translate(_WIDEN)
    b = high.translate(_BLUE_OF_HIGH)
    return Picture(VRAM_WIDTH, VRAM_HEIGHT, r, g, b)


def _paint_run(planes, width, x, y, length, colour):
    start = y * width + x
    for plane, c in zip(planes, colour):
        plane[start:start + length] = bytes((c,)) * length


def overview(vram, selection, clut_line=None):
    """The overview: 15-bit colour with the cyan frame over the selection's border pixels and,
    when given as (x, y, count), the magenta CLUT line drawn over it."""
    base = colour15(vram)
    planes = [bytearray(base.r), bytearray(base.g), bytearray(base.b)]
    x, y, w, h = selection
    _paint_run(planes, VRAM_WIDTH, x, y, w, CYAN)
    _paint_run(planes, VRAM_WIDTH, x, y + h - 1, w, CYAN)
    for row in range(y, y + h):
        _paint_run(planes, VRAM_WIDTH, x, row, 1, CYAN)
        _paint_run(planes, VRAM_WIDTH, x + w - 1, row, 1, CYAN)
    if clut_line is not None:
        mx, my, count = clut_line
        _paint_run(planes, VRAM_WIDTH, mx, my, count, MAGENTA)
    return Picture(VRAM_WIDTH, VRAM_HEIGHT, *planes)


def vram_word(vram, x, y):
    at = y * ROW_BYTES + 2 * x
    return vram[at] | vram[at + 1] << 8


def clut_palette(vram, x, y, count):
    """count colours read from the VRAM words at (x, y) onwards: each component v as v << 3."""
    colours = []
    for i in range(count):
        word = vram_word(vram, x + i, y)
        colours.append(((word & 31) << 3, ((word >> 5) & 31) << 3, ((word >> 10) & 31) << 3))
    return colours


def gray_palette(count, reversed_ramp):
    """16 entries 0, 16 .. 240 (reversed 255, 239 .. 15) or 256 entries 0 .. 255 (255 .. 0)."""
    step = 16 if count == 16 else 1
    if reversed_ramp:
        return [(255 - i * step,) * 3 for i in range(count)]
    return [(i * step,) * 3 for i in range(count)]


def _through_palette(indices, palette, width, height):
    tables = []
    for channel in range(3):
        table = bytearray(256)
        for i, colour in enumerate(palette):
            table[i] = colour[channel]
        tables.append(bytes(table))
    return Picture(width, height, *(indices.translate(t) for t in tables))


def _selected_bytes(vram, selection):
    x, y, w, h = selection
    return b"".join(vram[(y + r) * ROW_BYTES + 2 * x:(y + r) * ROW_BYTES + 2 * (x + w)]
                    for r in range(h))


_LOW_NIBBLE = _table(lambda b: b & 0x0F)
_HIGH_NIBBLE = _table(lambda b: b >> 4)


def indexed4(vram, selection, palette):
    """Four pixels per word, (4w) x h: each byte's low nibble, then its high nibble."""
    source = _selected_bytes(vram, selection)
    indices = bytearray(2 * len(source))
    indices[0::2] = source.translate(_LOW_NIBBLE)
    indices[1::2] = source.translate(_HIGH_NIBBLE)
    _, _, w, h = selection
    return _through_palette(bytes(indices), palette, 4 * w, h)


def indexed8(vram, selection, palette):
    """Two pixels per word, (2w) x h: the low byte, then the high byte."""
    _, _, w, h = selection
    return _through_palette(_selected_bytes(vram, selection), palette, 2 * w, h)


@functools.lru_cache(maxsize=8)
def rgb24(vram):
    """682 x 512: pixel i of a row is the row's bytes 3i, 3i+1, 3i+2 as red, green, blue."""
    rows = [vram[r * ROW_BYTES:r * ROW_BYTES + 3 * RGB24_WIDTH] for r in range(VRAM_HEIGHT)]
    return Picture(RGB24_WIDTH, VRAM_HEIGHT, b"".join(row[0::3] for row in rows),
                   b"".join(row[1::3] for row in rows), b"".join(row[2::3] for row in rows))


# Pixel formats of an X window as (bits per pixel, red, green, blue masks).
XRGB8888 = (32, 0xFF0000, 0x00FF00, 0x0000FF)
RGB565 = (16, 0xF800, 0x07E0, 0x001F)

# On RGB565 an 8-bit component c is kept as its top bits: c >> 3 for red and blue, c >> 2 for
# green, which is how SDL maps a colour into a 16-bit surface.
_565_HIGH_OF_RED = _table(lambda c: c & 0xF8)
_565_HIGH_OF_GREEN = _table(lambda c: c >> 5)
_565_LOW_OF_GREEN = _table(lambda c: ((c >> 2) & 7) << 5)
_565_LOW_OF_BLUE = _table(lambda c: c >> 3)


def encode(picture, fmt):
    """The picture as the X server returns it for a window of that format (LSB first, 32-bit
    pixels with their unused byte zeroed)."""
    n = picture.width * picture.height
    if fmt == XRGB8888:
        out = bytearray(4 * n)
        out[0::4] = picture.b
        out[1::4] = picture.g
        out[2::4] = picture.r
        return bytes(out)
    if fmt == RGB565:
        out = bytearray(2 * n)
        out[0::2] = _or(picture.g.translate(_565_LOW_OF_GREEN), picture.b.translate(_565_LOW_OF_BLUE))
        out[1::2] = _or(picture.r.translate(_565_HIGH_OF_RED), picture.g.translate(_565_HIGH_OF_GREEN))
        return bytes(out)
    raise ValueError("unsupported pixel format %r" % (fmt,))


def describe_difference(actual, expected, width, fmt, limit=4):
    """How two encoded images differ: the count of differing pixels and the first few."""
    size = fmt[0] // 8
    if len(actual) != len(expected):
        return "image is %d bytes, expected %d" % (len(actual), len(expected))
    wrong = []
    count = 0
    for i in range(0, len(expected), size):
        if actual[i:i + size] != expected[i:i + size]:
            count += 1
            if len(wrong) < limit:
                pixel = i // size
                wrong.append("(%d,%d) got 0x%s want 0x%s" % (
                    pixel % width, pixel // width,
                    actual[i:i + size][::-1].hex(), expected[i:i + size][::-1].hex()))
    return "%d pixels differ: %s" % (count, "; ".join(wrong))
