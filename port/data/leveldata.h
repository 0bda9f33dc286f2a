// The game's levels as the tools see them: bank addressing of the main-CPU image, level maps
// and their blocks, the map-block codec, patch building, and the level-mod file with its
// application to the ROM image.
#pragma once

#include "board/replacefile.h"
#include "board/romzip.h"
#include "board/types.h"

#include <array>
#include <string>
#include <vector>

// One half of a map block: 16 x 8 playfield tile words and the half's zone byte.
//
//   tile word  15 14 | 13 12 11 | 10 | 9 ............ 0
//              prio  | colour   | bk | tile number
//   bits 4-10 all zero: ground tile (word & 15), replaced through the level's ground tiles
struct BlockHalf {
    u8 zone = 0;                   // top half: 7 bits; town: bits 3-6 pick the bit-10 tile bank
    std::array<u16, 128> tiles{};  // row x 16 + column
};

// A map block: 16 x 16 tiles in two halves, with the stamps drawn over it.
struct LevelBlock {
    BlockHalf top;              // tile rows 0-7
    BlockHalf bottom;           // tile rows 8-15
    std::vector<u8> stamps;     // stamp numbers in drawing order
    u16 pointer = 0;            // block pointer the block was read from
    bool alt = false;           // read through the town's alternate bank
    bool edited = false;        // changed by the user; the patch builder re-encodes it
    std::vector<u8> raw;        // encoded bytes as read, header to the end of the bottom half

    // Same zones, tiles and stamps; pointer, alt, edited and raw are not compared.
    bool operator==(LevelBlock const& other) const;
};

// One decoded map: a grid of cells, each an index into the map's distinct blocks.
struct LevelMap {
    int level = 0;                     // 0 town, 1-4 parks, 5-7 attract screens
    int layout = 0;                    // parks: first layout (0-5) that uses this map
    std::string name;
    bool edited = false;
    std::vector<int> shared_layouts;   // other layouts of the same park using this map
    u16 map_pointer = 0;               // banked pointer of the first cell word
    int row_stride = 0;                // bytes per map row
    int width = 0;                     // cells per row
    int height = 0;                    // rows decoded
    std::vector<int> cells;            // width x height block indices (negative: empty cell)
    std::vector<u8> cell_alt;          // 1: the cell's block comes from the town's alternate bank
    std::vector<LevelBlock> blocks;    // distinct blocks in order of first use
    std::array<int, 2> tile_banks{};   // playfield tile banks for bit 10 clear / set
    bool town = false;
    std::array<u16, 256> palette{};    // palette words, see level_palette_rgb
    std::array<u16, 16> ground_tiles{};
};

// A change to the main-CPU image: byte chunks and the two map bank bases. Stored as a
// level-mod file (".kyxmod"):
//
//   offset  size  content (little-endian)
//   0       8     "kyxMOD01"
//   8       4     image_size
//   12      2     town_alt_base
//   14      2     park_odd_base (0 reads as 0xA000)
//   16      4     chunk count N
//   20      ...   N x { u32 offset, u32 length L, L bytes }
struct ModPatch {
    struct Chunk {
        u32 offset = 0;
        std::vector<u8> bytes;
    };

    // The largest end patch building writes: the page of bank word 0x200A, the highest of the
    // parks' shared space. No mod may grow the image beyond it.
    static constexpr u64 MAX_IMAGE_SIZE = 0x52E000;
    // The bank word of the parks' shared odd-pointer space, which patch building gives as
    // `park_odd_base` when a park block goes there: a page above bank word 10, which then holds
    // the stamps a cell reads below that space's pointer 0, as every space's page below does.
    static constexpr u16 PARK_SHARED_BANK = 0x040A;

    u32 image_size = 0x90000;   // least image length after applying
    std::vector<Chunk> chunks;  // written in order; later chunks win
    u16 town_alt_base = 0x6000;
    u16 park_odd_base = 0xA000;

    // Replaces the contents with the file's. False with a message in `err` on failure; a
    // folder gives "is a folder", a FIFO or device "not a regular file", a file over 64 MiB
    // "larger than 64 MiB", each at once.
    // `seen`, when given, gets the file as read.
    bool load(std::string const& path, std::string& err, FileSeen* seen = nullptr);
    // Writes the file through a ReplacingFile (a failed save keeps the previous file). True on
    // success; false with the helper's message ("cannot write PATH: reason", "write failed:
    // PATH: reason") in `err`. With `over`, only over the file as it was seen; `wrote` gets the
    // file as written.
    bool save(std::string const& path, std::string& err, FileSeen const* over = nullptr,
              FileSeen* wrote = nullptr) const;
    bool save(std::string const& path) const;
    // Lengthens `rom`'s main image with zeros as needed and writes the chunks into it.
    void apply(RomSet& rom) const;
};

// The decoded levels, layouts, maps and blocks of a main-CPU image.
//
// Bank word to image offset (the board's bank registers map the same way):
//
//   bank word  15 14 13 12 11 10 | 9 .............. 0
//              d xor 3 (6 bits)  | k: adds 64 pages each
//   page   = P(d) + 64 k, where P keeps bits 4-5 of d and swaps bits 0<->2 and 1<->3
//   offset = (page + 8) * 0x2000; a window byte at CPU address a is at offset + (a & 0x1FFF)
//
// Banked pointers: a 16-bit pointer A with base bank word K lies on the page of bank word
// K + (A >> 13) x 0x400, at byte A & 0x1FFF; items run on into the page of bank word + 0x400.
struct LevelSet {
    std::vector<LevelMap> maps;
    u16 town_alt_bank = 0x6000;      // base bank word of the town's alternate blocks
    u16 park_odd_bank = 0xA000;      // bank word of the parks' odd-pointer blocks
    RomSet const* rom = nullptr;     // set by load; not owned

    // Image offset of the first byte of the page that a window shows for `bank`.
    static constexpr int rom_bank_offset(u16 bank) {
        int d = ((bank >> 10) ^ 3) & 0x3F;
        int page = (d & 0x30) | ((d & 1) << 2) | ((d >> 2) & 1) | ((d << 2) & 8) | ((d >> 2) & 2);
        return (page + (bank & 0x3FF) * 64 + 8) << 13;
    }

    // Decodes every level of `rom`'s main image into `maps`. False with "no levels decoded"
    // when no map was decoded.
    bool load(RomSet const& rom, std::string& err);
    // Reads the block at `pointer` of `level` into `block` (all fields but `edited`). False
    // with a message in `err` when the block is malformed.
    bool decode_block(LevelBlock& block, int level, u16 pointer, bool alt, std::string& err) const;
    // As decode_block, but never failing: a block whose top half does not end at its length
    // byte is read as the game draws it (the bottom half from the length byte on), `raw`
    // holding every byte from the header to the last one either half uses.
    void decode_drawn_block(LevelBlock& block, int level, u16 pointer, bool alt) const;
    // The bytes the game reads to draw the block at `pointer`: from the stamp list's end marker
    // (`before` bytes below the header; 0 without stamps) to the last byte either half uses.
    std::vector<u8> drawn_block_bytes(int level, u16 pointer, bool alt, int& before) const;
    // Base bank word of the block at `pointer`: the town's alternate bank with `alt`, the parks'
    // odd-pointer bank for an odd pointer of a park, else the level's block bank.
    u16 block_base(int level, u16 pointer, bool alt) const;
    // The shortest encoding of a half (at most 259 bytes).
    static std::vector<u8> encode_half(BlockHalf const& half);
    // The block pointer in the cell word at banked pointer `address` of map bank `map_bank`.
    u16 cell_pointer(u16 map_bank, u16 address) const;
    // Whether the town's second-bank bitmap marks the cell word at `address`.
    bool town_cell_alt(u16 address) const;
    // Copies 256 palette words into every map of `level`.
    void set_palette(int level, u16 const* words);
    // Little-endian word at an image offset of `rom`; 0 when its second byte is past the end.
    u16 r16(u32 offset) const;
    // Builds the level mod of the edited levels for `original`, the unpatched ROM set the game
    // applies it to. `report` receives the report lines; a line beginning "ERROR: " means the
    // build failed and the patch has no chunks. The rows the town's map view reads above the
    // grid are rewritten to draw what they drew on `original` (a short image has none). The
    // levels are decoded again from the patched image (when `rom` is set): a cell that reads
    // back other than built, or a map that appears, vanishes or changes its height, fails the
    // build. Every block a cell draws is placed by one policy (levelpatch.cpp): the blocks of
    // one map never share a place, unchanged cells keep their bank and pointer parity, and only
    // a block that fits nowhere the policy allows refuses the build.
    ModPatch build_patch(RomSet const& original, std::string& report) const;
};

// Palette word (red 12-15, green 8-11, blue 4-7, intensity 0-3) to 0xFFRRGGBB.
u32 level_palette_rgb(u16 word);

// Display names of levels 0-7.
extern char const* const LEVEL_NAMES[8];

// Whether two maps have the same size and show blocks of the same content in every cell.
bool same_map(LevelMap const& a, LevelMap const& b);

// The level mods a start applied, in order, and the levels of an applied mod that a later one
// changed again: the later bytes win, so the earlier mod's edits of those levels no longer show.
struct AppliedMods {
    struct Replaced {
        std::string earlier, later;        // the two mods' names
        std::vector<std::string> levels;   // the earlier mod's levels the later one replaced
    };
    std::vector<std::string> folder;       // file names from the mods folder
    std::vector<std::string> options;      // `--mod` paths as given
    std::vector<Replaced> replaced;        // in the order the later mods were applied

    bool empty() const { return folder.empty() && options.empty(); }
    // Applies a loaded mod: its bytes, then each bank base that differs from its default into
    // the runtime's globals; files `name` under the folder's mods or the command line's. The
    // levels are decoded before the first mod and after each, so that a level changed by an
    // earlier mod and changed again by this one is noted in `replaced`.
    void apply(RomSet& rom, ModPatch const& patch, std::string const& name, bool from_folder);
    // "<later> replaces <levels> of <earlier>", one line per entry of `replaced`.
    std::vector<std::string> replaced_lines() const;
    // The names of the maps that show other blocks than the ROM's after all the mods (a park's
    // layouts one by one); empty when the levels do not decode.
    std::vector<std::string> changed_maps() const;

private:
    bool decoded_ = false;
    LevelSet original_, shown_;            // before the first mod, after the last one
    std::array<std::string, 8> owner_;     // per level: the mod whose edit of it shows
};

// The names of the regular files (or links to one) of `folder` whose extension is exactly
// ".kyxmod", in byte order; a folder, FIFO or device of such a name is no mod. Empty when
// `folder` is no folder or cannot be listed.
std::vector<std::string> mod_file_names(std::string const& folder);
// Applies every mod of `folder` (mod_file_names) in name order through `applied`; returns the
// names of the mods applied and appends "<name>: <message>\n" to `errors` for each that failed
// to load.
std::vector<std::string> apply_mod_folder(RomSet& rom, std::string const& folder,
                                          std::string& errors, AppliedMods& applied);
// The same without keeping what was applied.
std::vector<std::string> apply_mod_folder(RomSet& rom, std::string const& folder,
                                          std::string& errors);
