#!/usr/bin/python3
"""X11 helpers for the Wine smoke test, for what xdotool cannot do.

  xwindow.py digest WINDOW   prints "WIDTHxHEIGHT SHA256" of the window's RGB pixels
  xwindow.py close WINDOW    asks the window to close (WM_DELETE_WINDOW), as a window manager would
"""
import hashlib
import sys

from Xlib import X, display, protocol


def digest(dpy, window):
    geometry = window.get_geometry()
    image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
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
    if len(sys.argv) != 3 or sys.argv[1] not in ("digest", "close"):
        sys.stderr.write(__doc__)
        return 2
    dpy = display.Display()
    window = dpy.create_resource_object("window", int(sys.argv[2], 0))
    if sys.argv[1] == "digest":
        print(digest(dpy, window))
    else:
        close(dpy, window)
    dpy.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
