// Player actions, their key and gamepad bindings and the controls file; polling the keyboard,
// the mouse and the gamepads into one InputFrame per display pass; the Controls window.
#pragma once

#include "board/types.h"

#include <SDL3/SDL.h>

#include <string>
#include <vector>

enum class Action : int {
    aim_up, aim_down, aim_left, aim_right, rotate_left, rotate_right, jump, kick,
    coin1, coin2, start1, start2, pause,
};
inline constexpr int ACTION_COUNT = 13;

// Keys of controls.cfg and names shown to the player, in Action order.
extern char const* const ACTION_KEYS[ACTION_COUNT];
extern char const* const ACTION_NAMES[ACTION_COUNT];

// One gamepad binding: a button or one half of an axis.
struct PadInput {
    enum : u8 { none = 0, button = 1, axis = 2 };
    u8 kind = none;
    int index = 0;  // SDL gamepad button or axis
    int dir = 1;    // +1 or -1: the half of the axis that counts
    bool operator==(PadInput const&) const = default;
};

struct Binding {
    int key[2] = {0, 0};  // SDL scancodes, 0 = unbound
    PadInput pad[2];
    bool operator==(Binding const&) const = default;
};

struct InputConfig {
    Binding bindings[ACTION_COUNT];
    int aim_stick = 0;     // -1 off, 0 left stick, 1 right stick (defaults: set_defaults)
    int rotate_stick = 1;  // the stick whose X axis rotates
    float deadzone = 0.35f;
    float rotate_speed = 3.0f;       // rotary steps per pass while a rotate action is held
    float mouse_sensitivity = 0.25f;  // steps per unit of captured mouse motion
    bool mouse = true;
    bool invert_rotation = false;
    // The ranges of the three numbers: what the file may hold, and the narrower part of it that
    // the Controls window's sliders offer (a value from the file outside it stays until moved).
    struct Range {
        float file_min, file_max, slider_min, slider_max;
    };
    static constexpr Range DEADZONE{0.05f, 0.95f, 0.1f, 0.9f};
    static constexpr Range ROTATE_SPEED{0.5f, 12.0f, 0.5f, 10.0f};
    static constexpr Range SENSITIVITY{0.02f, 2.0f, 0.05f, 1.5f};

    InputConfig() { set_defaults(); }
    void set_defaults();
    // Writes controls.cfg whole through the replace-file helper; false when that fails.
    bool save(std::string const& path) const;
    // False (nothing changed) when the file cannot be read; otherwise defaults, then the file.
    bool load(std::string const& path);
    // Reads the text of a controls file over the defaults.
    void load_text(std::string const& text);
    // The text save writes.
    std::string text() const;
    static char const* action_name(Action a);
};

// One display pass of player input.
struct InputFrame {
    bool aiming = false;
    double aim = 0;       // degrees: 0 up, 90 right, +-180 down, -90 left
    double rotation = 0;  // rotary steps (1/144 turn) to add, positive clockwise
    bool jump = false, kick = false, coin1 = false, coin2 = false, start1 = false, start2 = false;
};

class Input {
public:
    InputConfig config;
    std::string path;  // controls.cfg; empty = changes are not saved
    std::vector<SDL_Gamepad*> gamepads;
    int rebind_action = -1;  // action whose slot is being captured, -1 none
    int rebind_slot = -1;    // 0, 1 keys; 2, 3 gamepad inputs

    void open_gamepads();
    void close_gamepads();
    // 0 .. 1: the largest value of the input over all open gamepads.
    double pad_value(PadInput const& p) const;
    // A bound key down (when keys are allowed) or either gamepad input above 0.5.
    bool pressed(Action a, bool keys_allowed, bool const* keys) const;
    // The left (0) or right (other non-negative) stick of the most deflected gamepad, -1 .. 1.
    void stick(int which, double& x, double& y) const;
    // `keys` null reads SDL's keyboard state; `mouse_buttons` null reads SDL's mouse state.
    InputFrame poll(bool keys_allowed, bool mouse_captured, double mouse_dx,
                    bool const* keys = nullptr, SDL_MouseButtonFlags const* mouse_buttons = nullptr) const;
    bool key_bound(int scancode) const;
    bool is_action(SDL_Event const& e, Action a) const;
    static std::string key_name(int scancode);
    static std::string pad_name(PadInput const& p);
    // Gamepads coming and going and the capture of a new binding; true when consumed.
    bool handle_event(SDL_Event const& e);
    // The Controls window; it keeps off `keep_clear` (touch mode's MENU and PAUSE buttons).
    void draw_window(bool* open, SDL_FRect keep_clear = {0, 0, 0, 0});

private:
    void save() const;
    void end_capture(bool store);
};
