// The pace of a program's passes (events, interface, present), for the four programs. A pass
// comes at most once a period: a present that the display held for its refresh leaves nothing to
// wait, one that returned at once (no vertical sync, or a display that grants it and does not
// hold: a virtual X server, many software displays) is followed by a wait for the rest of the
// period. The pacer measures the time between passes and never relies on the renderer's flag.
//
// A program may let its passes idle: while nothing goes on (no input for a while, nothing
// playing or moving, no question waiting) a pass waits for the next event, and draws only when
// its picture differs from the one last presented.
#pragma once

#include "board/types.h"

struct SDL_Renderer;
struct ImDrawData;

class FramePacer {
public:
    static constexpr u64 FRAME_NS = 16640000;
    // After an input or a busy pass the passes keep the full rate this long, for the interface
    // to settle (hover, popups closing, tooltips that show after a delay).
    static constexpr u64 SETTLE_NS = 750000000;
    // An idle program still makes a pass this often, for what changes without input (a status
    // that fades, a file changed on disk, a dialog's answer from another thread).
    static constexpr u64 IDLE_NS = 250000000;

    // The period for a display of `refresh_hz` (0: not known): the game's frame period, or the
    // display's refresh where that is quicker, so that a fast display that holds its presents
    // is not slowed down.
    static u64 period_for(float refresh_hz);

    // Switches the renderer's vertical sync on (a display that has it then holds the presents)
    // and takes the period from the window's display.
    void use_vsync(SDL_Renderer* renderer);
    u64 period() const { return period_; }

    // At the start of a pass, before its events are taken. Returns at once while `busy`, for
    // SETTLE_NS after a busy pass or an input, and when events wait; otherwise waits for an
    // event, IDLE_NS at the most. The first pass counts as busy. Tells the termination-signal
    // watcher that the loop still takes its events (game/term_signal.h).
    void await(bool busy);
    // This pass came from await without an event or anything going on: the interface does not
    // need redrawing unless it changed.
    bool idle() const { return idle_; }
    // After the interface was rendered: whether the pass draws and presents. Always but in an
    // idle pass; there only when the interface's draw data differ from what was presented last
    // (or textures wait for the renderer).
    bool draw_needed(ImDrawData const* draw);
    // At the end of a pass, after it was presented: waits out the rest of its period.
    void end_pass();
    // The wait for a pass that ended at `now`: a pass that ran late is followed by shorter
    // waits until the passes are on time again; after a stall of more than 8 periods the count
    // starts afresh.
    u64 wait(u64 now);

private:
    u64 period_ = FRAME_NS;
    u64 due_ = 0;           // when the next pass is due, 0 before the first
    u64 settle_until_ = 0;  // the passes keep the full rate until then, 0 before the first
    bool idle_ = false;
    bool drawn_known_ = false;  // drawn_ is the hash of the draw data presented last
    u64 drawn_ = 0;
};

// The frame being built shows something that moves by itself (an animation preview): the next
// pass counts as busy.
void note_motion();

// The interface's own reasons for full-rate passes: a mouse button is held (a drag, a button
// that repeats) or a modal popup (a question) is open.
bool interface_busy();
