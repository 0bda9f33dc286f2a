// Where the four programs' secondary windows lie: inside the main window's work area, whatever
// the menu size and the main window's size, and off the touch controls' buttons.
#pragma once

#include <imgui.h>

// How far secondary windows keep from the edges of the main window's work area, in pixels.
inline constexpr float WINDOW_MARGIN = 10;

// Inside Begin/End of a secondary window: moves the window into its room, the main viewport's
// work area below `top` where that lies lower (a menu bar drawn inside a main window) less
// WINDOW_MARGIN on each side, and shrinks it to fit there, when it opens or unfolds, in its
// first frame at another font size (the menu size changed), in its first frame after the room
// changed its size (the main window did), and with `now`. In between the user places it: a
// window that lies inside keeps its place and size. A collapsed window moves and keeps its size
// for when it unfolds; a window still measuring its contents waits for its size; one that sizes
// itself to its contents only moves.
void keep_inside(float top = 0, bool now = false);

// Inside Begin/End: when the current window overlaps the display rectangle `min`..`max`, moves
// it below or right of the rectangle, WINDOW_MARGIN away, whichever leaves it more of its area,
// and shrinks it to stay inside the display, WINDOW_MARGIN from its edges; a collapsed window
// only moves below. An empty rectangle does nothing.
void keep_window_off(ImVec2 min, ImVec2 max);
