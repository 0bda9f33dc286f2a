#include "game/mouse_clicks.h"

namespace {

// The interface's number of an SDL mouse button, -1 for none (as its SDL backend numbers them).
int button_index(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return ImGuiMouseButton_Left;
    case SDL_BUTTON_RIGHT: return ImGuiMouseButton_Right;
    case SDL_BUTTON_MIDDLE: return ImGuiMouseButton_Middle;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

// Presses waiting for the interface to read them, at most: one it never reads (an event it
// dropped) cannot shift the counts of later ones for long.
constexpr size_t MOST_UNREAD = 16;

}  // namespace

void MouseClicks::event(SDL_Event const& e) {
    if (e.type != SDL_EVENT_MOUSE_BUTTON_DOWN && e.type != SDL_EVENT_MOUSE_BUTTON_UP) return;
    int const i = button_index(e.button.button);
    if (i < 0 || !ImGui::GetCurrentContext()) return;
    Button& b = buttons_[i];
    // The interface drops a change to the state it already has.
    if (e.button.down == b.down) return;
    b.down = e.button.down;
    if (!b.down) return;
    ImGuiIO const& io = ImGui::GetIO();
    float const dx = e.button.x - b.x, dy = e.button.y - b.y;
    bool const again = b.count > 0 && e.button.timestamp >= b.at &&
                       double(e.button.timestamp - b.at) < double(io.MouseDoubleClickTime) * 1e9 &&
                       dx * dx + dy * dy < io.MouseDoubleClickMaxDist * io.MouseDoubleClickMaxDist;
    b.count = again ? b.count + 1 : 1;
    b.at = e.button.timestamp;
    b.x = e.button.x;
    b.y = e.button.y;
    b.unread.push_back(b.count);
    if (b.unread.size() > MOST_UNREAD) b.unread.pop_front();
}

void MouseClicks::new_frame() {
    if (!ImGui::GetCurrentContext()) return;
    ImGuiIO& io = ImGui::GetIO();
    for (int i = 0; i < BUTTONS; ++i) {
        Button& b = buttons_[i];
        if (!io.MouseClicked[i] || b.unread.empty()) continue;
        int const count = b.unread.front();
        b.unread.pop_front();
        io.MouseClickedCount[i] = static_cast<ImU16>(count);
        io.MouseClickedLastCount[i] = static_cast<ImU16>(count);
        io.MouseDoubleClicked[i] = count == 2;
    }
}
