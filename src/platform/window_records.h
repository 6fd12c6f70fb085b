// The window system's records that the layout rule reads: a window frame's borders and a dock's
// reserved edges. Plain numbers, so the pure layout needs nothing else.
#pragma once

// Rows and columns the window system's frame adds on each side of a window's client area.
struct FrameBorders {
    int top;
    int left;
    int bottom;
    int right;
};

// What a dock (a panel, a taskbar) reserves along each edge of the X screen, in rows or columns
// from that edge, and the span of the other axis each edge's reservation covers (inclusive), as
// _NET_WM_STRUT_PARTIAL gives them; _NET_WM_STRUT's reservations span the whole edge.
struct DockStrut {
    int left, right, top, bottom;
    int leftStartY, leftEndY, rightStartY, rightEndY;
    int topStartX, topEndX, bottomStartX, bottomEndX;
};
