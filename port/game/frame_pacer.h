// The pace of a program's passes (events, interface, present), for the four programs: the
// display's vertical sync where the renderer has it, else the passes hold themselves to the
// game's frame period, so that an idle window does not draw as fast as the processor allows.
#pragma once

#include "board/types.h"

struct SDL_Renderer;

class FramePacer {
public:
    static constexpr u64 FRAME_NS = 16640000;

    // Switches the renderer's vertical sync on; where it is refused the log says so and the
    // passes pace themselves.
    void use_vsync(SDL_Renderer* renderer);
    // The passes wait for their time here (no vertical sync).
    bool paced() const { return paced_; }
    // At the end of a pass, after it was presented: waits out the rest of its frame period
    // where the passes pace themselves; nothing where the display paces them.
    void end_pass();
    // The wait for a pass that ended at `now`: a pass that ran late is followed by shorter
    // waits until the passes are on time again; after a stall of more than 8 periods the count
    // starts afresh.
    u64 wait(u64 now);

private:
    bool paced_ = false;
    u64 due_ = 0;  // when the next pass is due, 0 before the first
};
