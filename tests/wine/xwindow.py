#!/usr/bin/python3
"""X11 helpers for the Wine smoke test, for what xdotool cannot do.

  xwindow.py digest WINDOW   prints "WIDTHxHEIGHT SHA256" of the window's RGB pixels
  xwindow.py screen WINDOW   the same of what the screen shows over the window's client area
                             (the root window read there, so a frame lying over it counts)
  xwindow.py close WINDOW    asks the window to close (WM_DELETE_WINDOW), as a window manager would
"""
import hashlib
import sys

from Xlib import X, display, protocol


def digest(dpy, window, on_screen=False):
    geometry = window.get_geometry()
    source, x, y = window, 0, 0
    if on_screen:
        source = dpy.screen().root
        origin = source.translate_coords(window, 0, 0)
        x, y = origin.x, origin.y
    image = source.get_image(x, y, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    if isinstance(data, str):
        data = data.encode("latin-1")
    # 32 bits per pixel on a depth-24 screen: only the three colour bytes count.
    rgb = bytearray()
    for offset in range(0, len(data), 4):
        rgb += data[offset:offset + 3]
    return "%dx%d %s" % (geometry.width, geometry.height, hashlib.sha256(rgb).hexdigest())


def close(dpy, window):
    protocols = dpy.intern_atom("WM_PROTOCOLS")
    delete = dpy.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    # A round trip, not a flush: with a flush alone, about one message in four never arrived.
    dpy.sync()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("digest", "screen", "close"):
        sys.stderr.write(__doc__)
        return 2
    dpy = display.Display()
    window = dpy.create_resource_object("window", int(sys.argv[2], 0))
    if sys.argv[1] in ("digest", "screen"):
        print(digest(dpy, window, sys.argv[1] == "screen"))
    else:
        close(dpy, window)
    dpy.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
