#include "support/game_world_levels.h"

#include "support/level_builder.h"

namespace testsupport {
namespace {

constexpr u16 TOWN_MAP = 0x0180, TOWN_BLOCKS = 0x1400;
constexpr u16 ODD_POINTER = 0x0031;  // block D, in the parks' odd-pointer bank
constexpr u16 CLOSING = 0x1F00;      // a cell whose block reads as zeros: it ends a map
constexpr u32 BITMAP = 0x15F16;
constexpr int BITMAP_BYTES = 144;

// Block pointers of LevelWorld's twelve town cells, A B A B / B A C A / A A A A (C, cell 6, in
// the alternate bank).
constexpr u16 OLD_TOWN[12] = {0x0010, 0x0200, 0x0010, 0x0200, 0x0200, 0x0010,
                              0x0040, 0x0010, 0x0010, 0x0010, 0x0010, 0x0010};
constexpr int OLD_ALT_CELL = 6;

// The map decoder's run continuations by mode (F:FF02): low byte, repeat, full word, increment.
constexpr u16 MAP_RUNS[4] = {0, 22, 6, 18};

// Rows of the start views: the town's by park number 0-4 (A7:565A), the parks' by 6 x park
// number + layout (window A page 0x2000, 0x5FCE), the attract demo's town view by scene 0-3
// (A7:5666; the rows of scenes 2 and 3 are also the tile banks of scenes 0 and 1, A7:5668).
constexpr u16 TOWN_START_ROWS = 0x565A, PARK_START_ROWS = 0x5FCE, DEMO_START_ROWS = 0x5666;

}  // namespace

void place_world_levels(LevelWorld& w) {
    MainImage& image = w.image;
    for (int m = 0; m < 4; ++m) image.fixed16(static_cast<u16>(0xFF02 + 2 * m), MAP_RUNS[m]);

    // Town.
    BlockSpec z;
    z.top = flat_half(0);
    z.bottom = flat_half(0);
    put_block(image, TOWN_BLOCKS, Z_POINTER, z);
    for (int i = 0; i < BITMAP_BYTES; ++i) image.put8(BITMAP + static_cast<u32>(i), 0);
    std::vector<std::vector<u16>> rows(TOWN_HEIGHT, std::vector<u16>(TOWN_WIDTH, Z_POINTER));
    for (int k = 0; k < TOWN_HEIGHT; ++k)
        for (int c = 0; c < TOWN_WIDTH; ++c) {
            int n = town_cell_of(k, c);
            if (n < 0) continue;
            rows[size_t(k)][size_t(c)] = OLD_TOWN[n];
            if (n == OLD_ALT_CELL) set_town_alt_bit(image, static_cast<u16>(TOWN_MAP + k * TOWN_STRIDE + 2 * c));
        }
    put_grid(image, TOWN_MAP_BANK, TOWN_MAP, TOWN_STRIDE, rows);
    image.fixed16(0xFEB2, TOWN_MAP_BANK);
    put_level_map(image, 0, TOWN_MAP, TOWN_STRIDE);

    // Parks: one map each, which all six layouts show; the closing row after the last.
    for (int p = 1; p <= 4; ++p) {
        std::vector<std::vector<u16>> grid(PARK_HEIGHT, std::vector<u16>(PARK_WIDTH));
        for (int k = 0; k < PARK_HEIGHT; ++k)
            for (int c = 0; c < PARK_WIDTH; ++c)
                grid[size_t(k)][size_t(c)] = park_cell(p, k, c);
        if (p == 4) grid.emplace_back(PARK_WIDTH, CLOSING);
        put_grid(image, PARK_MAP_BANK, park_map(p), PARK_STRIDE, grid);
        image.fixed16(static_cast<u16>(0xFEB2 + 2 * p), PARK_MAP_BANK);
        u16 const m = park_map(p);
        u8 const s = PARK_STRIDE;
        put_park_layouts(image, p, static_cast<u16>(0x7000 + 0x20 * (p - 1)), {m, m, m, m, m, m}, {s, s, s, s, s, s});
    }

    for (int i = 0; i < 5; ++i) image.window8(0x3800, static_cast<u16>(TOWN_START_ROWS + i), START_ROW);
    for (int i = 0; i < 4; ++i) image.window8(0x3800, static_cast<u16>(DEMO_START_ROWS + i), START_ROW);
    for (int i = 0; i < 24; ++i) image.window8(0x2000, static_cast<u16>(PARK_START_ROWS + i), START_ROW);
}

}  // namespace testsupport
