"""A desktop panel as real ones are: a dock window along one edge of the screen that asks for
its place with position hints and reserves that edge with _NET_WM_STRUT_PARTIAL.

    panel = Panel(":5", "bottom", 48)   # mapped and filled until panel.close()
"""

from Xlib import X, Xatom, Xutil, display

EDGES = ("top", "bottom")
COLOUR = 0x303840  # what the screen shows where the panel is


class Panel:
    def __init__(self, display_name, edge, thickness):
        if edge not in EDGES:
            raise ValueError("no panel edge %r" % edge)
        self.d = display.Display(display_name)
        screen = self.d.screen()
        width, height = screen.width_in_pixels, screen.height_in_pixels
        y = 0 if edge == "top" else height - thickness
        self.rect = (0, y, width, thickness)
        self.window = screen.root.create_window(
            0, y, width, thickness, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
            background_pixel=COLOUR, event_mask=X.ExposureMask)
        atom = self.d.intern_atom
        self.window.set_wm_name("panel")
        self.window.set_wm_class("panel", "Panel")
        self.window.change_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                                    [atom("_NET_WM_WINDOW_TYPE_DOCK")])
        # left, right, top, bottom, then the start and end of each edge's span.
        strut = [0] * 12
        if edge == "top":
            strut[2] = thickness
            strut[8:10] = [0, width - 1]
        else:
            strut[3] = thickness
            strut[10:12] = [0, width - 1]
        self.strut = strut
        self.announce_strut()
        # Mutter draws a shadow around a plain window, here over the rows next to the panel; a
        # window announcing frame extents of its own gets none, as the shell's own panel has none.
        self.window.change_property(atom("_GTK_FRAME_EXTENTS"), Xatom.CARDINAL, 32, [0, 0, 0, 0])
        # The place (the window's own) and the size, asked for as a panel does; fixed.
        self.window.set_wm_normal_hints(
            flags=(Xutil.USPosition | Xutil.PPosition | Xutil.PSize | Xutil.PMinSize
                   | Xutil.PMaxSize),
            min_width=width, min_height=thickness, max_width=width, max_height=thickness)
        self.window.map()
        self.d.sync()

    def announce_strut(self):
        atom = self.d.intern_atom
        self.window.change_property(atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                                    self.strut)
        self.window.change_property(atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, self.strut[:4])
        self.d.sync()

    def map_again(self):
        """Unmaps and maps the panel, as a panel that restarts does."""
        self.window.unmap()
        self.d.sync()
        self.announce_strut()
        self.window.map()
        self.d.sync()

    def close(self):
        self.window.destroy()
        self.d.sync()
        self.d.close()
