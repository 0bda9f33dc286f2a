// Double-clicks told by the mouse events' own times, for every program that draws an interface.
// The interface library counts a click as the second of a double-click by the frames that read
// the presses, and reads one change of a button a frame: at a few frames a second the second
// press of a double-click reaches it long after the time allowed. A program hands every mouse
// button event to `event` in the order it polls them, whenever it passes them on to the
// interface, and calls `new_frame` after the interface's NewFrame: the presses that frame read
// then count by their events' timestamps, within the interface's double-click time and distance.
#pragma once

#include <SDL3/SDL.h>
#include <imgui.h>

#include <deque>

class MouseClicks {
public:
    void event(SDL_Event const& e);
    void new_frame();

private:
    static constexpr int BUTTONS = ImGuiMouseButton_COUNT;
    struct Button {
        bool down = false;       // as the interface was last told
        int count = 0;           // clicks in a row of the last press
        Uint64 at = 0;           // the last press's timestamp (ns)
        float x = 0, y = 0;      // and where it was
        std::deque<int> unread;  // click counts of the presses the interface has not read yet
    };
    Button buttons_[BUTTONS];
};
