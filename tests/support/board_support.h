// Board test helpers: graphics placed in a synthetic ROM set in the arcade bit-plane layouts
// (the inverse of GfxSet::decode), a CpuLink that records what the board asks of the CPUs,
// and running a board through whole frames without CPUs.
#pragma once

#include "board/board.h"

#include <vector>

namespace testsupport {

// Writes pixel values (row-major) into the set's source images; the images must have their
// full sizes. Tiles and pictures take values 0-15, characters 0-3.
void put_tile(RomSet& set, int tile, u8 const (&pixels)[64]);
void put_object(RomSet& set, int picture, u8 const (&pixels)[256]);
void put_char(RomSet& set, int character, u8 const (&pixels)[64]);
// The same with every pixel of the item set to `value`.
void fill_tile(RomSet& set, int tile, u8 value);
void fill_object(RomSet& set, int picture, u8 value);
void fill_char(RomSet& set, int character, u8 value);

// Records every CpuLink call. `board`, when set, supplies the line of each irq-line change.
class RecordingLink : public CpuLink {
public:
    struct LineChange {
        int line;  // Board::current_line at the call, -1 without a board
        u8 lines;
    };
    Board const* board = nullptr;
    std::vector<LineChange> line_changes;
    u8 lines = 0;
    int end_timeslices = 0;
    bool nmi = false;
    int nmi_rises = 0;
    bool irq = false;
    bool reset_held = false;
    int reset_calls = 0;

    void main_set_irq_lines(u8 l) override;
    void main_end_timeslice() override { end_timeslices++; }
    void sound_set_nmi(bool level) override;
    void sound_set_irq(bool level) override { irq = level; }
    void sound_set_reset(bool held) override;
};

// Runs `frames` whole frames of begin_line calls (lines 0-415) on the board.
void run_frames(Board& board, int frames = 1);

}  // namespace testsupport
