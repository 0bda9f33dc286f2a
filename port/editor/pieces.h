// Pieces and prefabs: structures cut out of the game's own maps, tile by tile, classed by the
// terrain table, merged by their tile words and counted.
//
// Tile word of a map block:
//   15 14 | 13 12 11 | 10 | 9 ............ 0
//   prio  | palette  | bk | tile index in the bank
//   bits 4-10 clear: a floor placeholder, replaced by the level's ground tile (word & 15)
#pragma once

#include "board/romzip.h"
#include "board/types.h"
#include "data/leveldata.h"

#include <vector>

struct GfxSet;

// Terrain class of a tile, a piece or a prefab.
enum class PieceKind : u8 { Ramp = 0, Ledge = 1, Pit = 2, Wall = 3, Marking = 4, Floor = 5 };
inline constexpr int PIECE_KINDS = 6;

// Section header names (plural) and prefab names (singular); "?" for other values.
char const* piece_kind_name(PieceKind kind);
char const* prefab_kind_name(PieceKind kind);

// A rectangle of tile words with a bank per cell; 0xFFFF marks a cell outside the structure.
struct Piece {
    int width = 0, height = 0;
    std::vector<u16> tiles;   // width x height, row-major
    std::vector<u8> banks;    // bank of the cell's tile when its bank bit is set; 0 when empty
    PieceKind kind = PieceKind::Ramp;
    int uses = 0;             // occurrences found by the extractor
    int map = 0;              // index, in the extractor's map list, of the first occurrence
    int x = 0, y = 0;         // its top-left tile there
    bool prefab = false;
    bool cut = false;         // a section of a structure too long to keep whole
};

// One map tile by tile: the stored words, the bank that bank-bit-1 words use in each tile's
// block half, and each tile's terrain class (Floor in empty cells).
struct Grid {
    int width = 0, height = 0;
    std::vector<u16> tiles;
    std::vector<u8> banks;
    std::vector<u8> kinds;
};

// Bank of a block half's bank-bit-1 words: the zone byte's bits 3-6 in the town when not zero,
// else the map's second tile bank.
int half_bank(LevelMap const& map, BlockHalf const& half);

Grid build_grid(RomSet const& rom, LevelMap const& map);
// Terrain byte of a tile word placed where bank-bit-1 words use `zone_bank`.
int tile_terrain(RomSet const& rom, LevelMap const& map, u16 word, int zone_bank);
// Class of a terrain byte (never Floor).
int terrain_kind(int terrain_byte);
// The listed grid positions inside the inclusive rectangle, with the kind the list votes for.
Piece make_piece(Grid const& grid, std::vector<int> const& tiles, int x0, int y0, int x1, int y1,
                 int map);

// Distinct structures of the maps with their use counts (the Library's parts).
std::vector<Piece> extract_pieces(RomSet const& rom, std::vector<LevelMap const*> const& maps);
// Whole objects and block-aligned sections of long ones (the Library's prefabs).
std::vector<Piece> extract_prefabs(RomSet const& rom, std::vector<LevelMap const*> const& maps);

// Draws the piece (8 x 8 pixels a tile, 0xAARRGGBB) in the map's colours; empty cells stay
// transparent. `variation` points at the 32 floor-variation bytes.
void render_piece(GfxSet const& gfx, LevelMap const& map, signed char const* variation,
                  Piece const& piece, std::vector<u32>& pixels);
