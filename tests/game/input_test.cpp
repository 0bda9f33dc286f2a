// Polling keys and virtual gamepads into InputFrames, gamepads coming and going, and
// rebinding through the capture of key and gamepad events.
#include "game/input_config.h"
#include "sdl_support.h"
#include "imgui_support.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>

namespace {

using gametest::SdlSession;
using gametest::VirtualPad;

struct Keys {
    bool state[SDL_SCANCODE_COUNT] = {};
    Keys(std::initializer_list<SDL_Scancode> down) {
        for (SDL_Scancode s : down) state[s] = true;
    }
};

SDL_Event key_down(SDL_Scancode s, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = s;
    e.key.repeat = repeat;
    return e;
}

// Hands every pending event to the input; returns how many it consumed.
int feed(Input& in) {
    int n = 0;
    for (SDL_Event const& e : SdlSession::drain()) n += in.handle_event(e);
    return n;
}

TEST(InputPoll, KeysAimRotateAndInvert) {
    Input in;
    struct Case {
        std::initializer_list<SDL_Scancode> keys;
        bool invert;
        bool aiming;
        double aim, rotation;
    } const cases[] = {
        {{SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}, false, true, 45, 0},
        {{SDL_SCANCODE_S}, false, true, 180, 0},
        {{SDL_SCANCODE_A, SDL_SCANCODE_S}, false, true, -135, 0},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, false, false, 0, 0},
        {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_E}, true, true, -90, -3},
        {{SDL_SCANCODE_Q}, false, false, 0, -3},
        {{SDL_SCANCODE_Q, SDL_SCANCODE_E}, false, false, 0, 0},
    };
    for (Case const& c : cases) {
        in.config.invert_rotation = c.invert;
        Keys k(c.keys);
        InputFrame f = in.poll(true, false, 0, k.state);
        EXPECT_EQ(f.aiming, c.aiming);
        EXPECT_DOUBLE_EQ(f.aim, c.aim);
        EXPECT_DOUBLE_EQ(f.rotation, c.rotation);
    }
    Keys buttons({SDL_SCANCODE_RCTRL, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_KP_1, SDL_SCANCODE_2});
    InputFrame f = in.poll(true, false, 0, buttons.state);
    EXPECT_TRUE(f.jump && f.kick && f.coin1 && f.coin2 && f.start1 && f.start2);
    f = in.poll(false, false, 0, buttons.state);
    EXPECT_FALSE(f.jump || f.kick || f.coin1 || f.coin2 || f.start1 || f.start2);

    // The captured mouse rotates and its buttons jump and kick, unless switched off.
    in.config.invert_rotation = false;
    Keys none({});
    SDL_MouseButtonFlags both = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
    f = in.poll(true, true, 8, none.state, &both);
    EXPECT_DOUBLE_EQ(f.rotation, 2);
    EXPECT_TRUE(f.jump && f.kick);
    f = in.poll(true, false, 8, none.state, &both);
    EXPECT_DOUBLE_EQ(f.rotation, 0);
    EXPECT_FALSE(f.jump || f.kick);
    in.config.mouse = false;
    f = in.poll(true, true, 8, none.state, &both);
    EXPECT_FALSE(f.jump || f.kick || f.rotation != 0);
}

TEST(InputPoll, GamepadsSticksAndButtons) {
    SdlSession sdl;
    ASSERT_TRUE(sdl.ok);
    VirtualPad p1("first"), p2("second");
    Input in;
    in.open_gamepads();
    ASSERT_EQ(in.gamepads.size(), 2u);
    Keys none({});

    // The more deflected stick aims; SDL's y grows downwards.
    p1.axis(SDL_GAMEPAD_AXIS_LEFTX, 20000);
    p2.axis(SDL_GAMEPAD_AXIS_LEFTY, -32767);
    InputFrame f = in.poll(true, false, 0, none.state);
    EXPECT_TRUE(f.aiming);
    EXPECT_NEAR(f.aim, 0, 1e-9);
    p2.axis(SDL_GAMEPAD_AXIS_LEFTY, 0);
    f = in.poll(true, false, 0, none.state);
    EXPECT_NEAR(f.aim, 90, 1e-9);
    p1.axis(SDL_GAMEPAD_AXIS_LEFTX, 10000);  // below the 0.35 dead zone
    EXPECT_FALSE(in.poll(true, false, 0, none.state).aiming);

    // The rotate stick: dead below 0.25, 0.625 is half speed times 1.5.
    struct Case { Sint16 x; double rotation; } const cases[] = {
        {static_cast<Sint16>(0.2 * 32767), 0},
        {static_cast<Sint16>(0.625 * 32767), 0.5 * 3 * 1.5},
        {-32767, -3 * 1.5},
    };
    for (Case const& c : cases) {
        p2.axis(SDL_GAMEPAD_AXIS_RIGHTX, c.x);
        EXPECT_NEAR(in.poll(true, false, 0, none.state).rotation, c.rotation, 1e-4) << c.x;
    }
    in.config.rotate_stick = 0;  // the same stick as the aim stick: no stick rotation
    EXPECT_DOUBLE_EQ(in.poll(true, false, 0, none.state).rotation, 0);
    in.config.rotate_stick = -1;
    EXPECT_DOUBLE_EQ(in.poll(true, false, 0, none.state).rotation, 0);

    // A button on either pad counts, as does the right trigger's positive half.
    p2.button(SDL_GAMEPAD_BUTTON_WEST, true);
    f = in.poll(true, false, 0, none.state);
    EXPECT_TRUE(f.kick);
    EXPECT_FALSE(f.jump);
    p1.axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 30000);
    EXPECT_TRUE(in.poll(true, false, 0, none.state).jump);
    in.close_gamepads();
    EXPECT_TRUE(in.gamepads.empty());
}

TEST(InputEvents, PadsComeAndGoAndActionsMatch) {
    SdlSession sdl;
    ASSERT_TRUE(sdl.ok);
    Input in;
    SdlSession::drain();
    SDL_JoystickID id;
    {
        VirtualPad pad("plugged in");
        id = pad.id;
        EXPECT_GE(feed(in), 1);
        ASSERT_EQ(in.gamepads.size(), 1u);
        EXPECT_STREQ(SDL_GetGamepadName(in.gamepads[0]), "plugged in");
        EXPECT_EQ(SDL_GetGamepadID(in.gamepads[0]), id);
        pad.button(SDL_GAMEPAD_BUTTON_SOUTH, true);
        Keys none({});
        EXPECT_TRUE(in.poll(true, false, 0, none.state).jump);  // usable at once
        bool pause_seen = false;
        pad.button(SDL_GAMEPAD_BUTTON_START, true);
        for (SDL_Event const& e : SdlSession::drain()) pause_seen |= in.is_action(e, Action::pause);
        EXPECT_TRUE(pause_seen);
    }
    feed(in);
    EXPECT_TRUE(in.gamepads.empty());

    EXPECT_TRUE(in.is_action(key_down(SDL_SCANCODE_P), Action::pause));
    EXPECT_FALSE(in.is_action(key_down(SDL_SCANCODE_P, true), Action::pause));
    EXPECT_FALSE(in.is_action(key_down(SDL_SCANCODE_P), Action::jump));
    EXPECT_TRUE(in.key_bound(SDL_SCANCODE_KP_2));
    EXPECT_FALSE(in.key_bound(SDL_SCANCODE_Z));
}

TEST(InputEvents, RebindingMovesBindingsAndSaves) {
    SdlSession sdl;
    ASSERT_TRUE(sdl.ok);
    testsupport::TempDir dir;
    Input in;
    in.path = dir.file("controls.cfg");
    VirtualPad pad;
    in.open_gamepads();
    SdlSession::drain();

    // Without a capture nothing but gamepad arrivals is consumed.
    EXPECT_FALSE(in.handle_event(key_down(SDL_SCANCODE_W)));

    // A key moves from aim_up to jump's first slot and the file is written.
    in.rebind_action = static_cast<int>(Action::jump);
    in.rebind_slot = 0;
    EXPECT_TRUE(in.handle_event(key_down(SDL_SCANCODE_W, true)));  // repeats ignored
    EXPECT_EQ(in.rebind_action, static_cast<int>(Action::jump));
    EXPECT_TRUE(in.handle_event(key_down(SDL_SCANCODE_W)));
    EXPECT_EQ(in.rebind_action, -1);
    EXPECT_EQ(in.config.bindings[6].key[0], SDL_SCANCODE_W);
    EXPECT_EQ(in.config.bindings[0].key[1], 0);
    InputConfig saved;
    ASSERT_TRUE(saved.load(in.path));
    EXPECT_EQ(saved.bindings[6], in.config.bindings[6]);
    EXPECT_EQ(saved.bindings[0], in.config.bindings[0]);

    // Escape only cancels; Backspace clears the slot.
    in.rebind_action = 8;
    in.rebind_slot = 0;
    EXPECT_TRUE(in.handle_event(key_down(SDL_SCANCODE_ESCAPE)));
    EXPECT_EQ(in.rebind_action, -1);
    EXPECT_EQ(in.config.bindings[8].key[0], SDL_SCANCODE_5);
    in.rebind_action = 8;
    EXPECT_TRUE(in.handle_event(key_down(SDL_SCANCODE_BACKSPACE)));
    EXPECT_EQ(in.config.bindings[8].key[0], 0);

    // A gamepad slot ignores keys, and a half-pushed stick; a full push binds that half.
    in.rebind_action = static_cast<int>(Action::coin2);
    in.rebind_slot = 2;
    EXPECT_TRUE(in.handle_event(key_down(SDL_SCANCODE_X)));
    EXPECT_EQ(in.rebind_action, static_cast<int>(Action::coin2));
    in.config.bindings[4].pad[1] = {PadInput::axis, SDL_GAMEPAD_AXIS_LEFTY, -1};
    pad.axis(SDL_GAMEPAD_AXIS_LEFTY, -16000);
    EXPECT_EQ(feed(in), 0);
    EXPECT_EQ(in.rebind_action, static_cast<int>(Action::coin2));
    pad.axis(SDL_GAMEPAD_AXIS_LEFTY, -32767);
    EXPECT_EQ(feed(in), 1);
    EXPECT_EQ(in.rebind_action, -1);
    EXPECT_EQ(in.config.bindings[9].pad[0], (PadInput{PadInput::axis, SDL_GAMEPAD_AXIS_LEFTY, -1}));
    EXPECT_EQ(in.config.bindings[4].pad[1], PadInput{});

    // A button moves from kick's second slot to coin2's second slot.
    in.rebind_action = static_cast<int>(Action::coin2);
    in.rebind_slot = 3;
    pad.button(SDL_GAMEPAD_BUTTON_EAST, true);
    EXPECT_EQ(feed(in), 1);
    EXPECT_EQ(in.config.bindings[9].pad[1], (PadInput{PadInput::button, SDL_GAMEPAD_BUTTON_EAST, 1}));
    EXPECT_EQ(in.config.bindings[7].pad[1], PadInput{});
    ASSERT_TRUE(saved.load(in.path));
    EXPECT_EQ(saved.bindings[9], in.config.bindings[9]);
    in.close_gamepads();
}

TEST(InputNames, KeysAndPadInputs) {
    EXPECT_EQ(Input::key_name(0), "-");
    EXPECT_EQ(Input::key_name(SDL_SCANCODE_LCTRL), "Left Ctrl");
    struct Case { PadInput p; char const* name; } const cases[] = {
        {{}, "-"}, {{PadInput::button, 0, 1}, "A"}, {{PadInput::button, 15, 1}, "Share"},
        {{PadInput::button, 20, 1}, "Button 20"}, {{PadInput::axis, 1, -1}, "Left stick up"},
        {{PadInput::axis, 2, 1}, "Right stick right"}, {{PadInput::axis, 5, 1}, "RT"},
        {{PadInput::axis, 9, 1}, "Axis 9"},
    };
    for (Case const& c : cases) EXPECT_EQ(Input::pad_name(c.p), c.name);
}

}  // namespace

namespace {

// The Controls window draws with a capture pending and writes nothing while nothing changes.
TEST(InputWindow, DrawsWithACapturePending) {
    gametest::HeadlessImGui ui;
    testsupport::TempDir dir;
    Input in;
    in.path = dir.file("controls.cfg");
    in.config.bindings[0].key[0] = 0;
    in.rebind_action = 6;
    in.rebind_slot = 2;
    bool open = true;
    for (int i = 0; i < 3; ++i) ui.frame([&] { in.draw_window(&open); });
    ImGuiWindow* w = ImGui::FindWindowByName("Controls");
    ASSERT_NE(w, nullptr);
    EXPECT_GE(w->Size.x, 620);  // or as wide as the longest capture prompt
    EXPECT_FALSE(std::filesystem::exists(in.path));  // nothing changed yet
}

}  // namespace
