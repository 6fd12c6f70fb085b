"""Where the viewer's pictures are on a screen read back whole (grim, or an X root window):
each picture's best place, and how many of its pixels the screen does not show there.

The screen is searched for each picture (decoded by tests/e2e/reference.py from a dump of seeded
noise): pieces of it are looked for, the places they point to are tried, and the place where
most of its pixels match wins. Where both windows lie over the same pixels and both pictures
would match there (the 15 BPP view repeats the overview), the pixels go to the window whose own
pixels (the overview's outline, the Mode viewer's lack of it) show in that overlap, and the two
places are chosen together, since either picture matches the other's window too.
"""

from collections import Counter


def rgb_rows(picture):
    out = bytearray(3 * picture.width * picture.height)
    out[0::3], out[1::3], out[2::3] = picture.r, picture.g, picture.b
    w3 = 3 * picture.width
    return [bytes(out[y * w3:(y + 1) * w3]) for y in range(picture.height)]


def origins(screen, rows, width):
    """Candidate screen places of the picture's top left corner, most votes first: where
    sixteen-pixel pieces of it are found on the screen."""
    sw, sh, data = screen
    votes = Counter()
    for y in range(3, len(rows), max(1, len(rows) // 24)):
        for x in range(5, width - 16, max(16, width // 8)):
            piece = rows[y][3 * x:3 * (x + 16)]
            at = data.find(piece)
            while at >= 0:
                if at % 3 == 0:
                    p = at // 3
                    votes[(p % sw - x, p // sw - y)] += 1
                at = data.find(piece, at + 1)
    return [place for place, _ in votes.most_common(4)]


def whole_at(screen, picture, place):
    """Whether the screen shows every pixel of the picture with its top left at place."""
    sw, sh, data = screen
    px, py = place
    if px < 0 or py < 0 or px + picture.width > sw or py + picture.height > sh:
        return False
    for y, row in enumerate(rgb_rows(picture)):
        start = ((py + y) * sw + px) * 3
        if data[start:start + len(row)] != row:
            return False
    return True


def matches(screen, rows, width, place):
    """Per picture row, a bytearray of 1 where the screen shows the picture's pixel at place."""
    sw, sh, data = screen
    px, py = place
    out = []
    for y, row in enumerate(rows):
        mask = bytearray(width)
        sy = py + y
        if 0 <= sy < sh:
            x0, x1 = max(0, -px), min(width, sw - px)
            if x1 > x0:
                start = (sy * sw + px) * 3
                shown = data[start + 3 * x0:start + 3 * x1]
                want = row[3 * x0:3 * x1]
                if shown == want:
                    mask[x0:x1] = b"\x01" * (x1 - x0)
                else:
                    for x in range(x0, x1, 32):
                        e = min(x1, x + 32)
                        if shown[3 * (x - x0):3 * (e - x0)] == want[3 * x:3 * e]:
                            mask[x:e] = b"\x01" * (e - x)
                            continue
                        for i in range(x, e):
                            if shown[3 * (i - x0):3 * (i - x0) + 3] == want[3 * i:3 * i + 3]:
                                mask[i] = 1
        out.append(mask)
    return out


def placings(screen, picture):
    """[(place, masks, shown)] for each candidate place of the picture."""
    rows = rgb_rows(picture)
    out = []
    for place in origins(screen, rows, picture.width):
        masks = matches(screen, rows, picture.width, place)
        out.append((place, masks, sum(sum(m) for m in masks)))
    return out or [(None, None, 0)]


def shown_pair(overview, mode, o, m):
    """Pixels of each picture shown with the overview placed at o and the Mode viewer at m.
    Screen pixels both pictures claim belong to one window only: the one on top, whose own
    pixels in the shared rectangle outnumber the other's."""
    (po, mo, so), (pm, mm, sm) = o, m
    shown = [so, sm]
    if po is None or pm is None:
        return shown
    x0, x1 = max(po[0], pm[0]), min(po[0] + overview.width, pm[0] + mode.width)
    y0, y1 = max(po[1], pm[1]), min(po[1] + overview.height, pm[1] + mode.height)
    both = only_overview = only_mode = 0
    for sy in range(y0, y1):
        a = mo[sy - po[1]][x0 - po[0]:x1 - po[0]]
        b = mm[sy - pm[1]][x0 - pm[0]:x1 - pm[0]]
        ca, cb = sum(a), sum(b)
        common = sum(x & y for x, y in zip(a, b)) if ca and cb else 0
        both += common
        only_overview += ca - common
        only_mode += cb - common
    if both:
        shown[1 if only_overview > only_mode else 0] -= both
    return shown


def find_pictures(screen, overview, mode):
    """((overview's place, its hidden pixels), (the Mode viewer's, its)), a place being the
    screen pixel of the picture's top left corner or None where nothing of it was found: the
    places of the two pictures that show the most of both."""
    totals = (overview.width * overview.height, mode.width * mode.height)
    best = None
    modes = placings(screen, mode)
    for o in placings(screen, overview):
        for m in modes:
            shown = shown_pair(overview, mode, o, m)
            if best is None or sum(shown) > sum(best[0]):
                best = (shown, o[0], m[0])
    shown, po, pm = best
    return (po, totals[0] - shown[0]), (pm, totals[1] - shown[1])


def hidden_pixels(screen, overview, mode):
    """Pixels of each picture that the screen does not show, as (overview, Mode viewer)."""
    (_, hidden_overview), (_, hidden_mode) = find_pictures(screen, overview, mode)
    return hidden_overview, hidden_mode
