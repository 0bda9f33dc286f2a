// Builders for the level and sprite data of a synthetic main-CPU image, in the layouts the
// game's tables use. They write through MainImage and encode on their own (a plain greedy
// block encoder), so tests of the tools' codec do not lean on the codec itself.
#pragma once

#include "support/main_image.h"

#include <array>
#include <utility>
#include <vector>

namespace testsupport {

// ---- Levels -------------------------------------------------------------------------------

using HalfTiles = std::array<u16, 128>;

// A map block as the game stores it.
struct BlockSpec {
    u8 top_zone = 0;
    u8 bottom_zone = 0;
    HalfTiles top{};
    HalfTiles bottom{};
    std::vector<u8> stamps;  // drawing order; the first goes at pointer - 1
};

// A half as low-byte runs while the high byte stays and one-word full runs where it changes.
std::vector<u8> greedy_half(HalfTiles const& tiles);
// The block from its header byte to the end of its bottom half (greedy halves).
std::vector<u8> block_body(BlockSpec const& block);
// What lies below the block: 0xFF, then the stamps from the last to the first; empty without.
std::vector<u8> block_stamps(BlockSpec const& block);
// Writes the block at banked pointer `pointer` under base bank word `base`.
void put_block(MainImage& image, u16 base, u16 pointer, BlockSpec const& block);
// A half whose every word is `word`, and a half counting up from `first`.
HalfTiles flat_half(u16 word);
HalfTiles ramp_half(u16 first, u16 step = 1);

// Fixed-program tables of level L: block bank (F:FEA2), map bank (F:FEB2), tile banks
// (F:FEC2, F:FECA).
void put_level_banks(MainImage& image, int level, u16 block_bank, u16 map_bank,
                     u8 tile_bank0 = 0, u8 tile_bank1 = 0);
// The level's ground tile words at fixed address `table`, pointed at from F:FF54 + 2L.
void put_ground_tiles(MainImage& image, int level, u16 table, std::array<u16, 16> const& words);
// Town and screens: map pointer (B3:7F8C + 2L) and row stride (B3:7F9C + L).
void put_level_map(MainImage& image, int level, u16 map_pointer, u8 row_stride);
// Parks: the layout table at B3 address `table` (pointed at from B3:7F8C + 2L).
void put_park_layouts(MainImage& image, int level, u16 table, std::array<u16, 6> const& pointers,
                      std::array<u8, 6> const& strides);
// Map grid: row r's cell words from banked pointer map_pointer + r x row_stride.
void put_grid(MainImage& image, u16 map_bank, u16 map_pointer, int row_stride,
              std::vector<std::vector<u16>> const& rows);
// Marks the town cell whose cell word lies at `cell_address` in the second-bank bitmap.
void set_town_alt_bit(MainImage& image, u16 cell_address);

// ---- Sprites ------------------------------------------------------------------------------

// Bank words of the sprite data's views.
inline constexpr u16 LIST_BANK_A = 0x0000, LIST_BANK_B = 0x0400;    // lists, types, objects
inline constexpr u16 FRAME_BANK_A = 0x3000, FRAME_BANK_B = 0x3400;  // frame records
inline constexpr u16 SCREEN_BANK_A = 0x1800, SCREEN_BANK_B = 0x1C00;
inline constexpr u16 DEF_BANK_A = 0x1000, DEF_BANK_B = 0x1400;      // cell definitions

struct ColumnSpec {
    s8 y = 0;       // this column's y byte (ignored with a shared y)
    u16 word = 0;   // bits 0-10 picture, 11-13 rows - 1, 14 flip, 15 last column
};

// A frame record: x, mode, the shared y when mode bit 7 is set, then the columns.
struct FrameSpec {
    s8 x = 0;
    u8 mode = 0;
    s8 shared_y = 0;
    std::vector<ColumnSpec> columns;
};

std::vector<u8> frame_record(FrameSpec const& frame);
// Writes a record at frame address `address` (CPU 0x4000 + address of the frame view).
void put_frame_bytes(MainImage& image, u16 address, std::vector<u8> const& bytes);
void put_frame(MainImage& image, u16 address, FrameSpec const& frame);
// A one-column frame of picture `picture` (rows 1, last column), shared y 0.
FrameSpec simple_frame(u16 picture, s8 x = -8);
// Words of the animation-list area (list view) from `address` on.
void put_list(MainImage& image, u16 address, std::vector<u16> const& words);

// One entry of the object-type tables.
struct TypeSpec {
    u8 piece_count = 0;
    u16 anim_table = 0;
    u16 start_anim = 0;
    u16 word_6110 = 0;
    u8 byte_623f = 0;
    s16 x_offset = 0;
    s16 y_offset = 0;
    u8 flags = 0;
    u8 move_flags = 0;
    u8 step_frames = 0;
    u8 effect_sound = 0;
};
void put_type(MainImage& image, int number, TypeSpec const& type);
// The 16 direction offset bytes at F:FDBA.
void put_direction_offsets(MainImage& image, std::array<u8, 16> const& offsets);
// The 16 words of a palette, colour 0 first, stored (as the game stores them) from colour 15
// down, in the list view from `address`.
void put_palette(MainImage& image, u16 bank_a, u16 bank_b, u16 address,
                 std::array<u16, 16> const& colours);

// Map-object tables.
using ObjectEntry = std::pair<u16, u16>;  // {type, cell word}
// A list of entries closed by the type word 0xFFFF, at `address` of the list view.
void put_object_list(MainImage& image, u16 address, std::vector<ObjectEntry> const& entries,
                     bool terminate = true);
void put_town_list(MainImage& image, std::vector<ObjectEntry> const& entries);
// Stage s's list at `address`, with its pointer at 0x6B9E + 2s.
void put_stage_list(MainImage& image, int stage, u16 address,
                    std::vector<ObjectEntry> const& entries);
// Every cell of the town (0x7D00) or stage (0x7A00) start table: `start` for all cells.
void fill_cell_starts(MainImage& image, bool town, u16 start);
void put_cell_start(MainImage& image, bool town, int cell, u16 start);
void put_definition(MainImage& image, int index, u16 x, u16 y, u8 place_byte = 0);
// Route record of stage definition `index` (0-823): two {cell, direction, argument} entries.
void put_route(MainImage& image, int index, u16 cell0, u8 dir0, u8 arg0, u16 cell1 = 0,
               u8 dir1 = 0, u8 arg1 = 0);

}  // namespace testsupport
