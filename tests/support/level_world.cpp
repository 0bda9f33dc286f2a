/*
 * Fills a LevelWorld with block specs and writes the same blocks, with the tables and grids that
 * reach them, through the level_builder functions, so the specs say what the image should decode
 * to. The constructor lays out all levels; hold_parks_as_a_rom_does then works on a constructed
 * world, replacing two park grids while reusing its tables, block D and the even park blocks.
 */
#include "support/level_world.h"

namespace testsupport {

namespace {

BlockSpec make_block(u8 top_zone, u8 bottom_zone, HalfTiles const& top, HalfTiles const& bottom,
                     std::vector<u8> stamps = {}) {
    BlockSpec b;
    b.top_zone = top_zone;
    b.bottom_zone = bottom_zone;
    b.top = top;
    b.bottom = bottom;
    b.stamps = std::move(stamps);
    return b;
}

// The 0x200 spacing leaves room for each park block, which encodes to 269 bytes: 3 of header and
// 133 per half.
u16 park_pointer(int k) { return static_cast<u16>(0x0010 + 0x200 * k); }

// A cell whose block reads as zeros, before and after a patch: it ends its map.
constexpr u16 END = 0x1F00;

}  // namespace

LevelWorld::LevelWorld() {
    a = make_block(0x01, 0x02, flat_half(0x0005), ramp_half(0x0100));
    // The top ramp changes its high byte inside the half: word 74 is 0x08FE and word 75 is 0x0901,
    // so the encoding needs a second full-word run there.
    b = make_block(0x19, 0x04, ramp_half(0x0820, 3), flat_half(0x4807), {5, 6});
    c = make_block(0x03, 0x00, flat_half(0x2011), flat_half(0x2012));
    d = make_block(0x05, 0x06, ramp_half(0x0400), flat_half(0x0033));
    e = make_block(0x00, 0x00, flat_half(0x0009), flat_half(0x000A), {1});
    for (int k = 0; k < 8; ++k)
        park_blocks.push_back(make_block(static_cast<u8>(k), static_cast<u8>(0x10 + k),
                                         flat_half(static_cast<u16>(0x0200 + k)),
                                         ramp_half(static_cast<u16>(0x0300 + 16 * k))));

    // Town.
    put_level_banks(image, 0, 0x1400, 0x2400, 3, 7);
    put_ground_tiles(image, 0, 0x9000, {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107,
                                        0x108, 0x109, 0x10A, 0x10B, 0x10C, 0x10D, 0x10E, 0x10F});
    put_level_map(image, 0, 0x0180, 8);
    put_block(image, 0x1400, 0x0010, a);
    put_block(image, 0x1400, 0x0200, b);
    put_block(image, 0x6000, 0x0040, c);
    put_grid(image, 0x2400, 0x0180, 8,
             {{0x0010, 0x0200, 0x0010, 0x0200},
              {0x0200, 0x0010, 0x0040, 0x0010},
              {0x0010, 0x0010, 0x0010, 0x0010},
             {END, END, END, END}});
    // This is row 1, column 2, the cell holding 0x0040. The mark sends it to block C in bank
    // 0x6000; in bank 0x1400 that pointer falls inside block A.
    set_town_alt_bit(image, 0x018C);

    // Parks.
    for (int k = 0; k < 8; ++k) put_block(image, 0x2000, park_pointer(k), park_blocks[k]);
    put_block(image, 0xA000, 0x0031, d);
    auto P = [](int k) { return park_pointer(k); };
    // The parks share block bank and map bank, so their grids and layout tables need addresses of
    // their own. Layout tables take 18 bytes and are placed 0x20 apart.
    for (int level = 1; level <= 4; ++level) put_level_banks(image, level, 0x2000, 0x0000, 1, 2);
    put_park_layouts(image, 1, 0x7000, {0x0100, 0x0100, 0x0200, 0x0300, 0x0400, 0x0500},
                     {4, 4, 4, 4, 4, 4});
    put_grid(image, 0, 0x0100, 4, {{P(0), P(1)}, {P(1), P(0)}, {END, END}});
    put_grid(image, 0, 0x0200, 4, {{P(2), 0x0031}, {P(0), P(2)}, {END, END}});
    put_grid(image, 0, 0x0300, 4, {{P(3), P(3)}, {P(3), P(3)}, {END, END}});
    put_grid(image, 0, 0x0400, 4, {{P(0), P(0)}, {P(0), P(0)}, {END, END}});
    put_grid(image, 0, 0x0500, 4, {{P(4), P(5)}, {P(4), P(5)}, {END, END}});
    put_park_layouts(image, 2, 0x7020, {0x0800, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0});
    put_grid(image, 0, 0x0800, 4, {{P(6), P(0)}, {P(0), P(6)}, {END, END}});
    put_park_layouts(image, 3, 0x7040, {0x0900, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0});
    put_grid(image, 0, 0x0900, 4, {{P(7), P(7)}, {P(7), P(7)}, {END, END}});
    put_park_layouts(image, 4, 0x7060, {0x0A00, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0});
    put_grid(image, 0, 0x0A00, 4, {{P(1), P(2)}, {P(3), P(4)}, {END, END}});

    // Screen 5.
    put_level_banks(image, 5, 0x1000, 0x1000);
    put_level_map(image, 5, 0x1000, 2);
    put_block(image, 0x1000, 0x0010, e);
    put_grid(image, 0x1000, 0x1000, 2, {{0x0010}, {END}});
}

void hold_parks_as_a_rom_does(LevelWorld& w) {
    // Clearing first lets a second call rebuild the four blocks instead of appending to them.
    w.odd_blocks.clear();
    for (int k = 0; k < 4; ++k) {
        w.odd_blocks.push_back(make_block(static_cast<u8>(0x20 + k), static_cast<u8>(0x30 + k),
                                          ramp_half(static_cast<u16>(0x0500 + 32 * k)),
                                          flat_half(static_cast<u16>(0x0600 + k)),
                                          k == 1 ? std::vector<u8>{2, 3} : std::vector<u8>{}));
        // The blocks take 269 bytes and the pointers are 0x222 apart, so they overlap neither each
        // other, O1's stamps nor D, which ends before 0x0211.
        put_block(w.image, 0xA000, ODD_PARK_POINTERS[k], w.odd_blocks.back());
    }
    auto O = [](int k) { return ODD_PARK_POINTERS[k]; };
    // Only the two rows of cells are rewritten: the constructor's END row below them still closes
    // the map, and the stride of 4 still holds.
    put_grid(w.image, 0, 0x0900, 4, {{O(0), O(1)}, {O(2), O(1)}});
    put_grid(w.image, 0, 0x0A00, 4, {{O(3), 0x0031}, {O(0), park_pointer(4)}});
    put_cell_reading_below_the_odd_bank(w.image, 0, 0x00FE);
}

void put_cell_reading_below_the_odd_bank(MainImage& image, u16 map_bank, u16 address) {
    image.banked16(map_bank, address, 0x0001);
    // The second list ends just below the pointer, so 5 lands at 0x0000 and 0xFF one byte lower,
    // in the page below. D starts at 0x0031 and leaves the bytes after the header zero.
    image.banked(0xA000, 0x0001, {0x80}, {0xFF, 5});
}

}  // namespace testsupport
