// A whole machine on the road from power-on into attract mode: the main program's ROM tables
// that road reads (the interrupt vector lists, the main loop's job table, the RAM-test tables)
// and returning stand-ins for the routines of later issues it calls, with the synthetic sound
// program of SoundScenario running beside it. Used by the attract-mode benchmark.
//
//   testsupport::AttractWorld w;   // reset: the main CPU starts at F:8000
//   w.run_frames(300);
#pragma once

#include "support/logic_harness.h"
#include "support/sound_scenario.h"

namespace testsupport {

// Vector lists F:FC4E and F:FC5E, the job offsets F:FC66, the RAM-test pages and masks F:FF2E,
// and the jump tables below.
void place_attract_tables(ProgramImage& image);

// The jump tables of window-B code that their routines read from the image: the entries of
// park_mode_step's turn states 0-8 (B3:6CD4), of shift_rounded's counts -16 .. 15 (B8:7EEC)
// and of animate_palette's jobs 0-5 (B1:7BD6).
void place_jump_tables(ProgramImage& image);

class AttractWorld {
public:
    SoundScenario sound;  // its machine and ROM set; its scripted main program is removed

    AttractWorld();
    ~AttractWorld();
    AttractWorld(AttractWorld const&) = delete;
    AttractWorld& operator=(AttractWorld const&) = delete;

    NativeMachine& machine() { return *sound.machine; }
    void run_frames(int n) { sound.run_frames(n); }
};

}  // namespace testsupport
