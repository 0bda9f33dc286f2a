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
// the zone handlers' kind tables; the jump-table places below hold 0xFFFF.
void place_attract_tables(ProgramImage& image);

// The jump tables of park_mode_step's turn states 0-8 (B3:6CD4), shift_rounded's counts
// -16 .. 15 (B8:7EEC), animate_palette's jobs 0-5 (B1:7BD6) and the statistics screen's count
// lines 3-5 (B6:6A28), where this test image keeps them. Where they lie in the user's ROM set
// is not known, so the routines take their entries by index and never read these words: tests
// fill the places with the entries or with anything else and expect the same runs.
void place_jump_tables(ProgramImage& image);            // every table's entries at its place
void fill_jump_tables(ProgramImage& image, u16 word);   // `word` in every word of the places

// The town zone handlers' kind tables in page A5 (bank 0x1800): at A5:4436, 448A, 44E0 and
// 453E six words each, kind k's case less the address after the handler's dispatch, and after
// each table the first two instruction words of the routine that follows it there
// (zone_switch_b, _c, _d, scan_zone_switches), as a ROM set holds them.
void place_zone_tables(ProgramImage& image);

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
