#include "support/game_world_levels.h"

#include "support/level_builder.h"

#include <algorithm>

namespace testsupport {
namespace {

constexpr u16 TOWN_MAP = 0x0180, TOWN_BLOCKS = TOWN_BLOCK_BANK;
constexpr u16 Z_POINTER = 0x0600;    // block Z in the town's block bank
constexpr int ABOVE_ROWS = 4;
constexpr int WRAP_STEP = 2284;      // the view's cursor move when it wraps up past row 0
constexpr int OTHER_ROW = -1, OTHER_FIRST = 40, OTHER_COUNT = 4;  // above, not as wrapped; the
                                                                  // last holds C
constexpr u16 CLOSING = 0x1F00;      // a cell whose block reads as zeros: it ends a map
constexpr u32 BITMAP = 0x15F16;
constexpr int BITMAP_BYTES = 144;

// Block pointers of LevelWorld's twelve town cells, A B A B / B A C A / A A A A.
constexpr u16 OLD_TOWN[12] = {TOWN_A, TOWN_B, TOWN_A, TOWN_B, TOWN_B, TOWN_A,
                              TOWN_C, TOWN_A, TOWN_A, TOWN_A, TOWN_A, TOWN_A};

// The map decoder's run continuations by mode (F:FF02): low byte, repeat, full word, increment.
constexpr u16 MAP_RUNS[4] = {0, 22, 6, 18};

// Rows of the start views: the town's by park number 0-4 (A7:565A), the parks' by 6 x park
// number + layout (window A page 0x2000, 0x5FCE), the attract demo's town view by scene 0-3
// (A7:5666; the rows of scenes 2 and 3 are also the tile banks of scenes 0 and 1, A7:5668).
constexpr u16 TOWN_START_ROWS = 0x565A, PARK_START_ROWS = 0x5FCE, DEMO_START_ROWS = 0x5666;

// The town's grid cell at (row, column).
u16 town_cell(int row, int column) {
    if (row >= 19) {
        if (row == 21 && column == 20) return TOWN_C;
        u16 const kinds[6] = {Z_POINTER, TOWN_A, TOWN_B, Z_POINTER, TOWN_A, Z_POINTER};
        return kinds[(row * 7 + column * 3) % 6];
    }
    int n = column + 4 * (row - START_ROW);
    return n >= 0 && n < 12 ? OLD_TOWN[n] : Z_POINTER;
}

// Map pointer of park layout k (the same in every park's map bank).
u16 park_map(int layout) {
    int p = 0x0100;
    for (int k = 0; k < layout; ++k) p += PARK_LAYOUTS[k].height * 2 * PARK_LAYOUTS[k].width;
    return static_cast<u16>(p);
}

// Block pointer of cell (row, column) of layout k of park p: P1-P7 (LevelWorld's park blocks
// at 0x0010 + 0x200 n), or D behind the odd pointer 0x0031. Layout 0 keeps the cells of the
// one map all layouts showed before.
u16 park_cell(int park, int layout, int row, int column) {
    return (row + 2 * column + park + 3 * layout) % 7 == 0
               ? u16(0x0031)
               : static_cast<u16>(0x0010 + 0x200 * (1 + (row + (layout + 1) * column + park) % 7));
}

}  // namespace

// The bit as the game finds it: bit (n & 7) of the byte 0x7F16 + (n >> 3), n = (address - 0x180)
// / 2, a 16-bit difference and arithmetic shifts (so the rows above the grid, and the word
// before them at 0xFFFE, take the bytes before the bitmap).
void put_town_cell(MainImage& image, u16 address, u16 pointer, bool alt) {
    image.banked16(TOWN_MAP_BANK, address, pointer);
    if (!alt) return;
    int n = static_cast<s16>(static_cast<u16>(address - 0x180)) >> 1;
    u32 at = static_cast<u32>(static_cast<int>(BITMAP) + (n >> 3));
    image.put8(at, static_cast<u8>(image.get8(at) | 1 << (n & 7)));
}

void place_world_levels(LevelWorld& w) {
    MainImage& image = w.image;
    for (int m = 0; m < 4; ++m) image.fixed16(static_cast<u16>(0xFF02 + 2 * m), MAP_RUNS[m]);

    // Town: the grid, then the rows above it as the wrap shows them, but for the other cells.
    BlockSpec z;
    z.top = flat_half(0);
    z.bottom = flat_half(0);
    put_block(image, TOWN_BLOCKS, Z_POINTER, z);
    for (int i = 0; i < BITMAP_BYTES; ++i) image.put8(BITMAP + static_cast<u32>(i), 0);
    int const first = TOWN_MAP - ABOVE_ROWS * TOWN_STRIDE, end = TOWN_MAP + TOWN_HEIGHT * TOWN_STRIDE;
    std::vector<u16> cells(static_cast<size_t>(end - first) / 2);
    auto cell = [&](int address) -> u16& { return cells[static_cast<size_t>(address - first) / 2]; };
    for (int k = 0; k < TOWN_HEIGHT; ++k)
        for (int c = 0; c < TOWN_WIDTH; ++c) cell(TOWN_MAP + k * TOWN_STRIDE + 2 * c) = town_cell(k, c);
    for (int a = first; a < TOWN_MAP; a += 2) cell(a) = cell(a + WRAP_STEP);
    for (int i = 0; i < OTHER_COUNT; ++i) {
        u16& p = cell(TOWN_MAP + OTHER_ROW * TOWN_STRIDE + 2 * (OTHER_FIRST + i));
        p = i == OTHER_COUNT - 1 ? TOWN_C : p == TOWN_A ? Z_POINTER : TOWN_A;
    }
    for (int a = first; a < end; a += 2) put_town_cell(image, static_cast<u16>(a), cell(a), cell(a) == TOWN_C);
    put_town_cell(image, static_cast<u16>(first - 2), TOWN_C, true);
    image.fixed16(0xFEB2, TOWN_MAP_BANK);
    put_level_map(image, 0, TOWN_MAP, TOWN_STRIDE);

    // Parks: six layouts each in the park's own map page; the closing row after the last.
    for (int p = 1; p <= 4; ++p) {
        std::array<u16, 6> pointers{};
        std::array<u8, 6> strides{};
        for (int k = 0; k < 6; ++k) {
            ParkLayout const& l = PARK_LAYOUTS[k];
            std::vector<std::vector<u16>> grid(size_t(l.height), std::vector<u16>(size_t(l.width)));
            for (int r = 0; r < l.height; ++r)
                for (int c = 0; c < l.width; ++c) grid[size_t(r)][size_t(c)] = park_cell(p, k, r, c);
            if (k == 5) grid.emplace_back(size_t(l.width), CLOSING);
            pointers[size_t(k)] = park_map(k);
            strides[size_t(k)] = static_cast<u8>(2 * l.width);
            put_grid(image, PARK_MAP_BANKS[p], park_map(k), 2 * l.width, grid);
        }
        image.fixed16(static_cast<u16>(0xFEB2 + 2 * p), PARK_MAP_BANKS[p]);
        put_park_layouts(image, p, static_cast<u16>(0x7000 + 0x20 * (p - 1)), pointers, strides);
    }

    for (int i = 0; i < 5; ++i) image.window8(0x3800, static_cast<u16>(TOWN_START_ROWS + i), START_ROW);
    for (int i = 0; i < 4; ++i) image.window8(0x3800, static_cast<u16>(DEMO_START_ROWS + i), START_ROW);
    for (int i = 0; i < 24; ++i) image.window8(0x2000, static_cast<u16>(PARK_START_ROWS + i), START_ROW);
}

void place_picture_levels(MainImage& image, std::initializer_list<int> levels) {
    BlockSpec s1, s2;
    s1.top = ramp_half(0x0A00);
    s1.bottom = flat_half(0x0B01);
    s2.top = flat_half(0x0C02);
    s2.bottom = ramp_half(0x0D00, 2);
    s2.bottom_zone = 0x10;
    put_block(image, PICTURE_BLOCK_BANK, PICTURE_S1, s1);
    put_block(image, PICTURE_BLOCK_BANK, PICTURE_S2, s2);
    struct Picture {
        int level;
        u16 map;
        int width;
    };
    for (Picture const& p : {Picture{5, 0x0100, 6}, Picture{6, 0x0400, 6}, Picture{7, 0x0800, 12}}) {
        if (std::find(levels.begin(), levels.end(), p.level) == levels.end()) continue;
        std::vector<std::vector<u16>> grid(4, std::vector<u16>(size_t(p.width)));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < p.width; ++c)
                grid[size_t(r)][size_t(c)] = (r + c + p.level) % 3 ? PICTURE_S1 : PICTURE_S2;
        put_level_banks(image, p.level, PICTURE_BLOCK_BANK, PICTURE_MAP_BANK);
        put_level_map(image, p.level, p.map, static_cast<u8>(2 * p.width));
        put_grid(image, PICTURE_MAP_BANK, p.map, 2 * p.width, grid);
    }
}

void place_stamp_tables(MainImage& image) {
    constexpr u16 TABLES = 0x8000, DATA = 0x4000;  // window-A pages, GameWorld leaves both empty
    image.fixed16(static_cast<u16>(0xFF12 + 2 * STAMP_KIND), 30);  // the kind of the equipment level
    image.fixed8(static_cast<u16>(0xFC70 + STAMP_KIND), 0);
    for (int n = 0; n < 26; ++n)
        image.window(TABLES, static_cast<u16>(0x4B58 + 4 * n), {STAMP_KIND, 0, static_cast<u8>(n % 16), static_cast<u8>(n / 16)});
    image.window8(TABLES, 0x4BC0, 1);      // shape 0: one row
    image.window8(TABLES, 0x4BCB, 1);      // of one cell
    image.window8(TABLES, 0x4BD6, 0);      // from page DATA
    image.window16(TABLES, 0x4BE2, 0x0100);
    image.window_words(TABLES, 0x4100, {0x0000, 0x0000, 0x0000});
    image.window16(DATA, 0x4000, STAMP_WORD);
}

}  // namespace testsupport
