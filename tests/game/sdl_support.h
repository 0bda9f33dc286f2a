// SDL for the shell's tests: the subsystems started on the dummy drivers, and virtual
// gamepads whose buttons and axes the test sets.
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace gametest {

// Starts SDL video, events and gamepads (dummy drivers unless the caller chose others).
struct SdlSession {
    SdlSession(SDL_InitFlags flags = SDL_INIT_VIDEO | SDL_INIT_GAMEPAD) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ok = SDL_Init(flags);
        EXPECT_TRUE(ok) << SDL_GetError();
    }
    ~SdlSession() { SDL_Quit(); }
    // Every pending event, oldest first.
    static std::vector<SDL_Event> drain() {
        std::vector<SDL_Event> out;
        SDL_Event e;
        SDL_UpdateJoysticks();
        while (SDL_PollEvent(&e)) out.push_back(e);
        return out;
    }
    bool ok = false;
};

// A virtual joystick with the standard gamepad buttons and six axes.
class VirtualPad {
public:
    explicit VirtualPad(char const* name = "virtual pad") {
        SDL_VirtualJoystickDesc d;
        SDL_INIT_INTERFACE(&d);
        d.type = SDL_JOYSTICK_TYPE_GAMEPAD;
        d.naxes = SDL_GAMEPAD_AXIS_COUNT;
        d.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
        d.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
        d.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
        d.name = name;
        id = SDL_AttachVirtualJoystick(&d);
        EXPECT_NE(id, 0u) << SDL_GetError();
        joy = SDL_OpenJoystick(id);
        EXPECT_NE(joy, nullptr) << SDL_GetError();
    }
    ~VirtualPad() {
        if (joy) SDL_CloseJoystick(joy);
        SDL_DetachVirtualJoystick(id);
    }
    void button(SDL_GamepadButton b, bool down) {
        SDL_SetJoystickVirtualButton(joy, b, down);
        SDL_UpdateJoysticks();
    }
    void axis(SDL_GamepadAxis a, Sint16 value) {
        SDL_SetJoystickVirtualAxis(joy, a, value);
        SDL_UpdateJoysticks();
    }
    SDL_JoystickID id = 0;
    SDL_Joystick* joy = nullptr;
};

}  // namespace gametest
