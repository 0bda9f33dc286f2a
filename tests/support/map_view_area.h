// The area the game's map view keeps drawn, as main RAM says it stands: six block columns and
// eight half-block rows of the playfield, the leftmost column at edge_column (0x0F44), the bottom
// row's half at edge_row_vram (0x0F40) and the map cell of both at map_cursor (0x0F46), the
// others on from it in the map's rows (map_stride, 0x0F5A).
//
//   testsupport::for_each_drawn_half(ram, [&](testsupport::DrawnHalf const& h) { ... });
#pragma once

#include "board/types.h"

namespace testsupport {

struct DrawnHalf {
    int across = 0;  // block column of the area, 0-5 from the left
    int up = 0;      // half-block row of the area, 0-7 from the bottom
    int column = 0;  // the playfield's block column it is drawn in (0-7, 128 pixels wide)
    int row = 0;     // the playfield's half-block row (0-7, 64 pixels high; odd: a bottom half)
    u16 cell = 0;    // map address of the cell word
};

template <class F>
void for_each_drawn_half(u8 const* ram, F&& f) {
    auto word = [&](u16 a) { return static_cast<u16>(ram[a] | ram[a + 1] << 8); };
    int const stride = ram[0x0F5A], left = ram[0x0F44] >> 5, bottom = word(0x0F40) >> 11 & 7;
    for (int across = 0; across < 6; ++across)
        for (int up = 0; up < 8; ++up) {
            // Half-block rows upward from the bottom one: a bottom half, then its block's top.
            int const blocks_up = bottom & 1 ? up / 2 : (up + 1) / 2;
            DrawnHalf h;
            h.across = across;
            h.up = up;
            h.column = (left + across) & 7;
            h.row = (bottom - up) & 7;
            h.cell = static_cast<u16>(word(0x0F46) + 2 * across - blocks_up * stride);
            f(h);
        }
}

}  // namespace testsupport
