// The usable area where the window system announces none: what the docks reserve of a display.
#pragma once

#include "platform/window_records.h"

#include <SDL_rect.h>

#include <vector>

// The part of display (in the X screen's coordinates) that the docks' struts leave free. A strut
// counts from the X screen's edge (screen is its size) and takes rows or columns from the display
// only where its span crosses the display's; the whole display where the struts would leave none.
SDL_Rect areaLeftByDocks(const SDL_Rect& display, SDL_Point screen,
                         const std::vector<DockStrut>& struts);
