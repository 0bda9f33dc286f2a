// On-screen controls for touch screens: a floating steering stick on the left half, JUMP and
// KICK at the lower right and small buttons for coins, starts, pause and the debug menu.
// Touches on an interface window go to the interface as mouse input. The mouse plays as one more
// finger, held by its left button. Positions are in the interface's display coordinates.
#pragma once

#include "board/types.h"
#include "game/input_config.h"

#include <SDL3/SDL.h>

struct ImDrawList;

class TouchControls {
public:
    enum Button { JUMP, KICK, COIN, P1, P2, PAUSE, MENU, BUTTON_COUNT };
    struct Rect { float x, y, w, h; };
    struct Shape {
        float cx = 0, cy = 0;
        float hw = 0, hh = 0;  // half size; a round button's radius in hw
        bool round = false;
        char const* label = "";
    };

    bool enabled = false;
    Shape buttons[BUTTON_COUNT];
    float display[2] = {1, 1};
    float scale = 1;
    float stick_radius = 60;
    float label_size = 13;
    float stick_home[2] = {0, 0};
    bool down[BUTTON_COUNT] = {};
    SDL_FingerID finger[BUTTON_COUNT] = {};
    u64 press_ms[BUTTON_COUNT] = {};
    bool tapped[BUTTON_COUNT] = {};
    bool stick_active = false;
    SDL_FingerID stick_finger = 0;
    float origin[2] = {0, 0}, position[2] = {0, 0};
    bool forwarding = false;
    SDL_FingerID forward_finger = 0;
    bool shown = true;
    bool mouse_down = false;  // the mouse's left button holds its finger
    // The finger ID the mouse's finger goes by.
    static constexpr SDL_FingerID MOUSE_FINGER = ~SDL_FingerID(0);

    TouchControls();
    void layout(float display_w, float display_h, Rect safe, Rect game, float display_scale);
    // The first button the point touches (with a margin of 6 x scale), -1 for none.
    int hit(float x, float y) const;
    // The rectangle in which a touch reaches button `a` or `b` (their boxes with hit's margin).
    SDL_FRect reach(Button a, Button b) const;
    // `box` moved down, as little as it takes, until it covers no button (nor hit's margin);
    // unchanged without touch controls.
    SDL_FRect keep_off(SDL_FRect box) const;
    // Finger events, and the mouse as a finger of its own; true when consumed.
    bool handle_event(SDL_Event const& e);
    // Down, or pressed at most 99 ms before `now_ms` (SDL_GetTicks by default).
    bool held(Button b) const;
    bool held_at(Button b, u64 now_ms) const;
    void apply(InputFrame& f, bool invert) const;
    bool take_tap(Button b);
    void draw(ImDrawList* dl) const;

private:
    // A finger down, moving or up at display point (x, y); `from_mouse`: the mouse's finger,
    // whose button and position the interface gets from the mouse itself.
    bool point(Uint32 type, float x, float y, SDL_FingerID id, bool from_mouse);
};
