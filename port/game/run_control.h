// The frame loop's run state that the debug menu reads and writes (main thread only).
#pragma once

#include "board/types.h"
#include "game/clamp_finite.h"

struct RunControl {
    bool paused = false;
    u32 step_frames = 0;  // frames still to run while paused (tested as a signed count)
    float speed = 1.0f;   // game speed, used clamped to 0.05 .. 8 (1 when not a number)
    bool reset_request = false;
    bool controls_open = false;

    float speed_used() const { return clamp_finite(speed, 0.05f, 8.0f, 1.0f); }
    // While paused, takes one single frame when any is left; never while running.
    bool take_step() {
        if (!paused || static_cast<s32>(step_frames) <= 0) return false;
        --step_frames;
        return true;
    }
};
