// Patch building: edited levels become a level mod whose blocks are packed into new pages
// beyond the standard image and found by the game through rewritten pointers and bases.
//
// What the game reads of the result:
//   F:FEA2 + 2L   block bank word of level L (rewritten: L + 1, a space of its own)
//   F:FEB2 + 2L   map bank word of level L (read to find the grid; the grids stay in place)
//   2C00:7F16     the town's second-bank bitmap, 144 bytes, bit j for the cell word at 0x180 + 2j
//   town_alt_base bank word 9 (the town's second space), park_odd_base bank word 0x040A (the
//                 shared space of the parks' odd pointers, ModPatch::PARK_SHARED_BANK) when
//                 the parks use it, else the ROM's bank stays
//
// Where each block goes is one policy, written down at Key below.
//
// A space of bank word k holds up to nine pages, page a at bank word k + a x 0x400; the space
// bank words 1-9 and 0x040A have low bits set, so all their pages lie beyond the 0x90000-byte
// image, and so does the page below each space's first (bank word k - 0x400), which holds what
// a kept cell's stamp list reads below pointer 0. The parks' space starts a page above bank word
// 10 so that its page below (bank word 10) also lies within the largest image.
//
// The town's map view also reads the four rows above the grid (it draws the rows above its
// bottom row without wrapping): their cell words are rewritten too, so that they draw after
// the patch what they drew before (see AboveCell).
//
// The view draws one block column beyond each side of the screen and half a block row beyond
// its top and bottom, so wherever the screen shows a grid's edge cells whole it has drawn the
// cells next to them, outside the grid. Those cell words stay as they are; the new spaces hold,
// where their pointers lead, the bytes the game read there (see ViewMargin).
#include "data/leveldata.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace {

constexpr size_t SPACE_LIMIT = 0x12000;  // nine pages
constexpr int BITMAP_BYTES = 144;
constexpr int BITMAP_FIRST = 0x180;      // cell word address of bitmap bit 0
constexpr u32 BITMAP_OFFSET = 0x15F16;
constexpr int ABOVE_ROWS = 4;             // rows the town's view reads above row 0
constexpr int WRAP_UP = 2668 - 384;       // the view's cursor move when it wraps up past row 0
constexpr int WRAP_ROWS = 24;             // the town view's bottom row wraps from 23 to 0
constexpr size_t STANDARD_IMAGE = 0x90000;

struct PageSpace {
    u16 bank = 0;
    std::vector<u8> bytes;
    size_t used = 0;
    std::vector<bool> fixed;  // bytes kept for the cells next to the grids; no block may use them
    // The end of the page below the space's first (bank word bank - 0x400, beyond the image and
    // outside every space), where the game reads the stamp list of a kept block near pointer 0.
    std::vector<u8> below;

    u64 below_offset() const { return static_cast<u64>(LevelSet::rom_bank_offset(static_cast<u16>(bank - 0x400))); }

    // Puts `b` at offset `from` and keeps it there; bytes before the space's start go to the end
    // of the page below. The game reads a stamp list no further than a page below its block's
    // page, and a block within nine pages, so every byte it reads finds its place; a byte beyond
    // is left out (the build's check then finds the cell reading differently).
    void keep(long from, std::vector<u8> const& b) {
        for (size_t i = 0; i < b.size(); ++i) {
            long at = from + static_cast<long>(i);
            if (at < 0) {
                size_t back = static_cast<size_t>(-at);
                if (back > 0x2000) continue;
                if (below.size() < back) below.insert(below.begin(), back - below.size(), 0xFF);
                below[below.size() - back] = b[i];
                continue;
            }
            if (static_cast<size_t>(at) >= SPACE_LIMIT) continue;
            if (bytes.size() <= static_cast<size_t>(at)) bytes.resize(size_t(at) + 1, 0xFF);
            if (fixed.size() < bytes.size()) fixed.resize(bytes.size(), false);
            bytes[size_t(at)] = b[i];
            fixed[size_t(at)] = true;
        }
    }
    // One past the last kept byte in [from, to), or 0 when none is.
    size_t kept_end(size_t from, size_t to) const {
        for (size_t i = std::min(to, fixed.size()); i > from; --i)
            if (fixed[i - 1]) return i;
        return 0;
    }
};

struct Placed {
    u16 pointer = 0;
    u8 second_space = 0;
};

u32 banked_offset(u16 bank, u16 address) {
    return static_cast<u32>(LevelSet::rom_bank_offset(bank)) | (address & 0x1FFF);
}

struct Builder {
    ModPatch result;

    void add(u32 offset, std::vector<u8> bytes) {
        u64 end = static_cast<u64>(offset) + bytes.size();
        if (end > result.image_size) result.image_size = static_cast<u32>(end);
        result.chunks.push_back({offset, std::move(bytes)});
    }

    void emit(PageSpace const& space) {
        for (size_t a = 0; a * 0x2000 < space.bytes.size(); ++a) {
            size_t from = a * 0x2000;
            size_t n = std::min<size_t>(0x2000, space.bytes.size() - from);
            add(static_cast<u32>(LevelSet::rom_bank_offset(static_cast<u16>(space.bank + a * 0x400))),
                std::vector<u8>(space.bytes.begin() + from, space.bytes.begin() + from + n));
        }
        if (!space.below.empty())
            add(static_cast<u32>(space.below_offset() + 0x2000 - space.below.size()), space.below);
    }

    // Later bytes win; the result is one chunk per run of consecutive offsets, ascending.
    void merge() {
        struct Byte {
            u32 offset;
            u8 value;
        };
        std::vector<Byte> all;
        for (ModPatch::Chunk const& c : result.chunks)
            for (size_t i = 0; i < c.bytes.size(); ++i)
                all.push_back({static_cast<u32>(c.offset + i), c.bytes[i]});
        std::stable_sort(all.begin(), all.end(),
                         [](Byte const& a, Byte const& b) { return a.offset < b.offset; });
        std::vector<ModPatch::Chunk> merged;
        for (size_t i = 0; i < all.size(); ++i) {
            if (i + 1 < all.size() && all[i + 1].offset == all[i].offset) continue;  // overwritten
            if (merged.empty() ||
                static_cast<u64>(merged.back().offset) + merged.back().bytes.size() != all[i].offset)
                merged.push_back({all[i].offset, {}});
            merged.back().bytes.push_back(all[i].value);
        }
        result.chunks = std::move(merged);
    }
};

// Places stamp part `s` and body `b` in `space` at the first pointer of parity `parity` (-1:
// either) past the blocks placed and the bytes kept there; false (space unchanged) when it does
// not fit: the pointer must be below 0x10000 and the block within the space's nine pages.
bool place(PageSpace& space, std::vector<u8> const& s, std::vector<u8> const& b, int parity, bool second,
           Placed& out) {
    size_t used = space.used;
    size_t q = 0;
    for (;;) {
        q = used + s.size();
        if (parity >= 0 && (q & 1) != static_cast<size_t>(parity)) {
            ++used;
            ++q;
        }
        size_t past = space.kept_end(used, q + b.size());
        if (past == 0 || q > 0xFFFF) break;
        used = past;  // on past the kept bytes
    }
    if (q > 0xFFFF || q + b.size() > SPACE_LIMIT) return false;
    if (space.bytes.size() < q + b.size()) space.bytes.resize(q + b.size(), 0xFF);
    std::copy(s.begin(), s.end(), space.bytes.begin() + (q - s.size()));
    std::copy(b.begin(), b.end(), space.bytes.begin() + q);
    space.used = q + b.size();
    out = {static_cast<u16>(q), static_cast<u8>(second ? 1 : 0)};
    return true;
}

std::string format_line(char const* format, char const* a, size_t b, size_t c, char const* d) {
    char line[256];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    return line;
}

// A cell a rebuilt map cannot keep: an empty or dangling block index, or a town cell without
// a bit in the second-bank bitmap. Empty when all cells are sound.
std::string bad_cell(LevelMap const& m) {
    char line[256];
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            size_t i = static_cast<size_t>(y) * m.width + x;
            int index = i < m.cells.size() ? m.cells[i] : -1;
            if (index < 0 || static_cast<size_t>(index) >= m.blocks.size()) {
                std::snprintf(line, sizeof line, "ERROR: %s: cell %d,%d has no block\n",
                              m.name.c_str(), x, y);
                return line;
            }
            int a = static_cast<u16>(m.map_pointer + y * m.row_stride + 2 * x);
            if (m.level == 0 && (a < BITMAP_FIRST || a >= BITMAP_FIRST + 16 * BITMAP_BYTES)) {
                std::snprintf(line, sizeof line,
                              "ERROR: %s: cell %d,%d at %04X lies outside the second-bank "
                              "bitmap\n",
                              m.name.c_str(), x, y, a);
                return line;
            }
        }
    return {};
}

// The bank words of the spaces: each level's own (level + 1), the town's second, the parks'.
constexpr std::array<u16, 10> SPACE_BANKS = {1, 2, 3, 4, 5, 6, 7, 8, 9, ModPatch::PARK_SHARED_BANK};

constexpr u64 largest_space_end() {
    u64 end = 0;
    for (u16 k : SPACE_BANKS)
        for (int a = 0; a < 9; ++a)
            end = std::max<u64>(end, LevelSet::rom_bank_offset(static_cast<u16>(k + a * 0x400)) + 0x2000);
    return end;
}
static_assert(largest_space_end() == ModPatch::MAX_IMAGE_SIZE);

// Whether the page below every space's first lies beyond the standard image, within the
// largest, and outside every space.
constexpr bool pages_below_are_free() {
    for (u16 k : SPACE_BANKS) {
        u64 below = LevelSet::rom_bank_offset(static_cast<u16>(k - 0x400));
        if (below < STANDARD_IMAGE || below + 0x2000 > ModPatch::MAX_IMAGE_SIZE) return false;
        for (u16 j : SPACE_BANKS)
            for (int a = 0; a < 9; ++a)
                if (below == static_cast<u64>(LevelSet::rom_bank_offset(static_cast<u16>(j + a * 0x400)))) return false;
    }
    return true;
}
static_assert(pages_below_are_free());

// Index into m.cells of the cell word at `address`, or -1.
int cell_at(LevelMap const& m, u16 address) {
    int rel = static_cast<u16>(address - m.map_pointer);
    if (m.row_stride <= 0 || rel >= m.height * m.row_stride) return -1;
    int x2 = rel % m.row_stride;
    if ((x2 & 1) || x2 >= 2 * m.width) return -1;
    return rel / m.row_stride * m.width + x2 / 2;
}

// Whether a byte of the word at `address` lies in a cell word of m.
bool in_grid(LevelMap const& m, u16 address) {
    for (int b = 0; b < 2; ++b) {
        int rel = static_cast<u16>(address + b - m.map_pointer);
        if (m.row_stride > 0 && rel < m.height * m.row_stride && rel % m.row_stride < 2 * m.width) return true;
    }
    return false;
}

// A cell of the rows above the town's grid, which the map view reads whenever its bottom row is
// 0-3. After the patch it shows what it showed before: the block of the grid cell that the
// wrap shows in its place when the ROM repeats that cell there (the same cell word and
// second-bank bit), so an edit shows on both sides of the wrap; else a copy of the block it
// drew, read as the game draws it. Its second-bank bit lies before the bitmap and stays, so its
// block goes to the space that bit names.
struct AboveCell {
    u16 address = 0;
    bool alt = false;
    int follows = -1;  // index into the map's cells, or -1
    LevelBlock block;  // what it drew, when it follows no cell
};

// The cells above `town` that belong to no grid in its map bank, read from the unpatched ROM
// (`original`, with the game's default bases).
std::vector<AboveCell> cells_above(LevelSet const& levels, LevelSet const& original, LevelMap const& town,
                                   u16 map_bank) {
    std::vector<AboveCell> out;
    for (int i = 0; i < ABOVE_ROWS * town.width; ++i) {
        AboveCell c;
        c.address = static_cast<u16>(town.map_pointer + (i / town.width - ABOVE_ROWS) * town.row_stride +
                                     2 * (i % town.width));
        if (std::any_of(levels.maps.begin(), levels.maps.end(), [&](LevelMap const& m) {
                return levels.r16(0xFEB2 + 2 * m.level) == map_bank && in_grid(m, c.address);
            }))
            continue;
        u16 pointer = original.cell_pointer(map_bank, c.address);
        c.alt = original.town_cell_alt(c.address);
        u16 shown = static_cast<u16>(c.address + WRAP_UP);
        int g = cell_at(town, shown);
        if (g >= 0 && original.cell_pointer(map_bank, shown) == pointer && original.town_cell_alt(shown) == c.alt)
            c.follows = g;
        else
            original.decode_drawn_block(c.block, 0, pointer, c.alt);
        out.push_back(std::move(c));
    }
    return out;
}

// A cell word outside the grids that the patch writes, and the block it must then show.
struct WrittenCell {
    u16 address;
    LevelBlock const* block;
};

// Image offsets of the two bytes of the cell word at `address` in the map pages of `map_bank`
// (the high byte on the next page when the word straddles two).
std::array<u32, 2> cell_offsets(u16 map_bank, u16 address) {
    u16 bank = static_cast<u16>(map_bank + ((address >> 13) & 7) * 0x400);
    u32 high = (address & 0x1FFF) == 0x1FFF ? banked_offset(static_cast<u16>(bank + 0x400), 0)
                                            : banked_offset(bank, static_cast<u16>(address + 1));
    return {banked_offset(bank, address), high};
}

// A cell word next to a grid that the map view draws and the patch does not write. Its block
// is kept where its pointer leads after the patch: the bytes the game read there before, in the
// space that takes that pointer (the town's second space for a cell whose second-bank bit is
// set, the parks' shared space for an odd park pointer, else the level's own); a stamp list
// that runs below the space's start, in the page below it.
struct ViewMargin {
    u16 address = 0;
    u16 pointer = 0;
    bool alt = false;
    int before = 0;          // bytes kept below the pointer: the stamp list
    std::vector<u8> bytes;   // from pointer - before on
    LevelBlock drawn;        // as the game drew it
};

// Calls f with the address of every cell word the map view of `m` can draw while the screen
// shows only the map: the grid with one cell word more on each side (the view draws one block
// column beyond each side of the screen and half a block row beyond its top and bottom). In
// the town the rows run from the four above the grid to row 23, where the view's bottom row
// wraps to row 0. The picture screens are shown from fixed views: levels 5 and 6 from column 0
// over rows 0-3, stepped one row down (the picture screens); level 7 over columns 6-11 and rows
// 0-3, stepped one row up (the game start).
template <class F>
void view_cells(LevelMap const& m, F&& f) {
    struct Area {
        int row0, row1, col0, col1;  // inclusive
    };
    std::vector<Area> areas;
    if (m.level == 0)
        areas.push_back({-ABOVE_ROWS, std::min(m.height, WRAP_ROWS - 1), -1, m.width});
    else
        areas.push_back({-1, m.height, -1, m.width});
    if (m.level == 5 || m.level == 6) areas.push_back({0, 4, 0, 5});
    if (m.level == 7) areas.push_back({-1, 3, 6, 11});
    for (Area const& a : areas)
        for (int r = a.row0; r <= a.row1; ++r)
            for (int c = a.col0; c <= a.col1; ++c)
                f(static_cast<u16>(m.map_pointer + r * m.row_stride + 2 * c));
}

// The cells next to the grids of `level` (its maps `level_maps`, map bank `map_bank`) whose
// words the patch leaves (`written`: the image offsets it writes cell words at), read from the
// unpatched ROM. A cell of the level's own grids draws right as it is; one of another rebuilt
// level's grid takes that level's new pointer and is not kept.
std::vector<ViewMargin> view_margins(LevelSet const& original, std::vector<LevelMap const*> const& level_maps,
                                     int level, u16 map_bank, std::set<u32> const& written) {
    std::vector<ViewMargin> out;
    std::set<u16> seen;
    for (LevelMap const* m : level_maps)
        view_cells(*m, [&](u16 a) {
            std::array<u32, 2> at = cell_offsets(map_bank, a);
            if (!seen.insert(a).second || written.count(at[0]) || written.count(at[1])) return;
            ViewMargin v;
            v.address = a;
            v.pointer = original.cell_pointer(map_bank, a);
            v.alt = level == 0 && original.town_cell_alt(a);
            v.bytes = original.drawn_block_bytes(level, v.pointer, v.alt, v.before);
            original.decode_drawn_block(v.drawn, level, v.pointer, v.alt);
            out.push_back(std::move(v));
        });
    return out;
}

std::string map_line(char const* format, LevelMap const& m, int a, int b) {
    char line[256];
    std::snprintf(line, sizeof line, format, m.name.c_str(), a, b);
    return line;
}

// Decodes the levels again from a copy of the image with `patch` applied, as the game and the
// editor will see them. A cell of a rebuilt map must read back as the block built for it
// (two levels sharing one grid would not), and no map may appear, vanish or change its height
// (a row or layout that failed to decode before may read as blocks from the moved banks).
// Empty when all is as built, else the "ERROR: " line.
std::string check_patch(LevelSet const& levels, ModPatch const& patch,
                        std::array<bool, 8> const& rebuilt, std::vector<WrittenCell> const& above,
                        RomSet const& original_rom, std::array<std::vector<ViewMargin>, 8> const& margins) {
    // The cells next to the grids as the game draws them with this patch alone.
    RomSet played;
    LevelSet game;
    game.rom = &played;
    game.town_alt_bank = patch.town_alt_base;
    game.park_odd_bank = patch.park_odd_base;
    if (std::any_of(margins.begin(), margins.end(), [](auto const& m) { return !m.empty(); })) {
        played.main_rom = original_rom.main_rom;
        patch.apply(played);
    }
    for (int level = 0; level < 8; ++level)
        for (ViewMargin const& v : margins[size_t(level)]) {
            LevelBlock got;
            u16 pointer = game.cell_pointer(game.r16(static_cast<u32>(0xFEB2 + 2 * level)), v.address);
            game.decode_drawn_block(got, level, pointer, level == 0 && game.town_cell_alt(v.address));
            if (pointer != v.pointer || !(got == v.drawn)) {
                char line[128];
                std::snprintf(line, sizeof line,
                              "ERROR: %s: the cell at %04X next to the grid reads differently after the patch\n",
                              LEVEL_NAMES[level], v.address);
                return line;
            }
        }
    if (!levels.rom) return {};
    RomSet copy;
    copy.main_rom = levels.rom->main_rom;
    patch.apply(copy);
    LevelSet before, after;
    before.town_alt_bank = levels.town_alt_bank;
    before.park_odd_bank = levels.park_odd_bank;
    // A rebuilt level is found through the patch's bases alone, as the game applies it to the ROM.
    bool const parks = rebuilt[1] || rebuilt[2] || rebuilt[3] || rebuilt[4];
    after.town_alt_bank = rebuilt[0] ? patch.town_alt_base : levels.town_alt_bank;
    after.park_odd_bank = parks ? patch.park_odd_base : levels.park_odd_bank;
    std::string ignored;
    before.load(*levels.rom, ignored);
    after.load(copy, ignored);

    auto cell_differs = [](LevelMap const& m, int x, int y) {
        return map_line("ERROR: %s: cell %d,%d reads differently after the patch\n", m, x, y);
    };
    for (LevelMap const& m : levels.maps) {
        if (m.level < 0 || m.level > 7 || !rebuilt[m.level]) continue;
        u16 map_bank = after.r16(0xFEB2 + 2 * m.level);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                u16 a = static_cast<u16>(m.map_pointer + y * m.row_stride + 2 * x);
                LevelBlock got;
                bool alt = m.level == 0 && after.town_cell_alt(a);
                bool ok = after.decode_block(got, m.level, after.cell_pointer(map_bank, a), alt, ignored);
                if (!ok || !(got == m.blocks[m.cells[static_cast<size_t>(y) * m.width + x]]))
                    return cell_differs(m, x, y);
            }
    }
    for (WrittenCell const& c : above) {
        LevelBlock got;
        after.decode_drawn_block(got, 0, after.cell_pointer(after.r16(0xFEB2), c.address), after.town_cell_alt(c.address));
        if (!(got == *c.block)) {
            char line[128];
            std::snprintf(line, sizeof line,
                          "ERROR: %s: the cell at %04X above the grid reads differently after the patch\n",
                          LEVEL_NAMES[0], c.address);
            return line;
        }
    }
    auto same_place = [](LevelMap const& m) {
        return [&m](LevelMap const& o) {
            return o.level == m.level && o.map_pointer == m.map_pointer && o.row_stride == m.row_stride;
        };
    };
    for (LevelMap const& m : before.maps)
        if (std::none_of(after.maps.begin(), after.maps.end(), same_place(m)))
            return map_line("ERROR: %s: no longer decodes after the patch\n", m, 0, 0);
    for (LevelMap const& m : after.maps) {
        auto was = std::find_if(before.maps.begin(), before.maps.end(), same_place(m));
        if (was == before.maps.end())
            return map_line("ERROR: %s: did not decode before, but reads as a map after the "
                            "patch\n", m, 0, 0);
        if (was->height != m.height)
            return map_line("ERROR: %s: reads %d rows after the patch, %d before\n", m, m.height,
                            was->height);
        if (rebuilt[m.level]) continue;
        for (size_t c = 0; c < m.cells.size(); ++c)
            if (!(m.blocks[m.cells[c]] == was->blocks[was->cells[c]]))
                return cell_differs(m, static_cast<int>(c % m.width), static_cast<int>(c / m.width));
    }
    return {};
}

// Whether `block` of `level` still shows what the bytes it was read from (`raw`, at its pointer
// in the levels' image) decode to: not edited, or edited back, or a copy made unique and left
// as it was.
bool unchanged(LevelSet const& levels, int level, LevelBlock const& block) {
    if (block.raw.empty()) return false;
    if (!block.edited) return true;
    if (((block.raw[0] & 0x80) != 0) == block.stamps.empty()) return false;
    LevelBlock read;
    levels.decode_drawn_block(read, level, block.pointer, block.alt);
    read.stamps = block.stamps;
    return read.raw == block.raw && read == block;
}

// The stamp part and the body `block` of `level` is stored as: its bytes as read while it is
// unchanged (so that the game draws it in as many cycles as before), else both halves encoded
// anew. False with the report line when the top half is too long for the length byte.
bool stored_parts(LevelSet const& levels, int level, LevelBlock const& block, std::string const& map_name,
                  size_t index, std::vector<u8>& stamps, std::vector<u8>& body, std::string& error) {
    body.clear();
    if (unchanged(levels, level, block)) {
        body = block.raw;
    } else {
        std::vector<u8> top = LevelSet::encode_half(block.top);
        std::vector<u8> bottom = LevelSet::encode_half(block.bottom);
        if (top.size() > 255) {
            char line[256];
            std::snprintf(line, sizeof line,
                          "ERROR: %s: block %zu encodes its top half in %zu bytes, more than the 255 a "
                          "block can hold\n",
                          map_name.c_str(), index, top.size());
            error = line;
            return false;
        }
        body.push_back(static_cast<u8>((block.stamps.empty() ? 0 : 0x80) | (block.top.zone & 0x7F)));
        body.push_back(block.bottom.zone);
        body.push_back(static_cast<u8>(top.size()));
        body.insert(body.end(), top.begin(), top.end());
        body.insert(body.end(), bottom.begin(), bottom.end());
    }
    stamps.clear();
    if (!block.stamps.empty()) {
        stamps.push_back(0xFF);
        stamps.insert(stamps.end(), block.stamps.rbegin(), block.stamps.rend());
    }
    return true;
}

// ---- Placement ---------------------------------------------------------------------------------
//
// Every block a cell draws is placed from a Key, which says what the block is, by one policy
// (LevelPlacer::place).
//
// Key:
//   stamps, body  the bytes it is stored as: those it was read from while it shows what they
//                 decode to (the game then draws it in as many cycles as before), else both
//                 halves encoded anew
//   map, block    which block of which map it is; -1 for a cell above the town that follows no
//                 grid cell, which may take any place of its bytes
//   second        the space its cells name: for the town the cell's second-bank bit, for a park
//                 an odd pointer (the one it was read from); else the level's own space
//   fixed         that space only: a cell above the town keeps its bit, which the bitmap does
//                 not hold
//   from          the pointer it was read from. The pointer's parity the block needs follows:
//                 a park's is even in its own space and odd in the shared one (the game picks the
//                 bank by it), the town's second space takes either (its bitmap bit is tested
//                 first), elsewhere it is the parity of `from` (the decoder tests an odd
//                 pointer's level, 42 cycles more)
//
// Policy, for each space the cells of each used block of each map name, in order, then for
// each cell above the town:
//   1. the place this block already has in that space;
//   2. else a place of the same bytes and parity in that space that no other block of its map
//      holds: a park's layouts share their blocks, but two blocks of one map never share a
//      place, so a copy made unique stays a block of its own through save and reopen;
//   3. else, while the parks keep the ROM's odd-pointer bank, a park block's own odd pointer
//      where the ROM holds its bytes and the patch writes none of them, once per park (its
//      other layouts find that place by step 2);
//   4. else the first pointer of its parity in that space past the blocks placed and the bytes
//      kept for the cells next to the grids;
//   5. else, unless fixed, the same in the other space; a town cell's bit follows its place.
// So a block that cells of both banks draw has a place in each, and every cell drawn as before
// reads what it read, from the bank it read it from, in as many cycles.
//
// The parks share the odd-pointer space, and with it the bank of every odd park pointer, those
// of the cells next to their grids included, whose bytes it keeps at their pointers (a stamp
// list read below pointer 0 in the page below). They take it when a block goes there. Only when
// their blocks fit no other way do they keep the ROM's bank: step 3 then stands for the space,
// and a block it cannot serve goes behind an even pointer (the report counts them).
//
// Refusals: the report ends with one "ERROR: " line, the result has no chunks. What the user
// can do follows each; "none" where the ROM set lays its levels out so that no edit of the
// level can be saved.
//   before placing (bad_cell, stored_parts):
//     "<map>: cell X,Y has no block"        an empty or dangling cell: paint a block into it
//     "Vantown: cell X,Y at A lies outside the second-bank bitmap"
//                                           the town's grid runs past the bitmap: none
//     "<map>: block N encodes its top half in B bytes, more than the 255 a block can hold"
//                                           paint that half with fewer changes of the words'
//                                           high byte (tile page, bank, palette, priority)
//   placing (no_room):
//     "<level>: the block data does not fit in the space available (B bytes); use fewer
//      distinct blocks"                     the advice it gives
//   the patched image read back as the game reads it (check_patch):
//     "<level>: the cell at A next to the grid reads differently after the patch"
//                                           a kept cell whose bytes the patch writes: with
//                                           the parks on the ROM's odd-pointer bank, fewer
//                                           distinct park blocks let the shared space take them
//     "<map>: cell X,Y reads differently after the patch"
//                                           two levels write one grid: none
//     "Vantown: the cell at A above the grid reads differently after the patch"
//                                           another grid's words hold the bits of the rows
//                                           above the town: none
//     "<map>: no longer decodes after the patch", "<map>: did not decode before, but reads as
//     a map after the patch", "<map>: reads N rows after the patch, M before"
//                                           a map that reads a rebuilt grid's words or the
//                                           moved blocks where it read others: none

struct Key {
    std::vector<u8> stamps, body;
    int map = -1, block = -1;
    bool second = false;
    bool fixed = false;
    u16 from = 0;
    LevelBlock const* shows = nullptr;  // what it draws
};

struct Place {
    Placed at;
    std::set<int> maps;  // the maps whose blocks it holds
};

// Image offset of byte `rel` of the block at `pointer` under base bank word `base` (a block runs
// on into the page of the next bank word, its stamps back into the one before).
u64 block_byte_offset(u16 base, u16 pointer, int rel) {
    int t = (pointer & 0x1FFF) + rel;
    u16 bank = static_cast<u16>(base + (pointer >> 13) * 0x400 + (t >> 13) * 0x400);
    return static_cast<u64>(LevelSet::rom_bank_offset(bank)) + static_cast<u64>(t & 0x1FFF);
}

// The places of one rebuilt level's blocks.
class LevelPlacer {
public:
    // `second`: the level's second space, or null (the screens; the parks while they keep the
    // ROM's odd-pointer bank, whose places `rom_odd`, the unpatched levels, then names).
    LevelPlacer(int level, PageSpace& own, PageSpace* second, LevelSet const* rom_odd, std::set<u32> const& written)
        : level_(level), own_(own), second_(second), rom_odd_(rom_odd), written_(written) {}

    // The place of `k` by the policy above; none when it fits nowhere.
    std::optional<Placed> place(Key const& k) {
        std::optional<size_t> id = in(k.second, k);
        if (!id && !k.fixed) id = in(!k.second, k);
        if (!id) return std::nullopt;
        Place const& p = places_[*id];
        if (park() && k.second && k.map >= 0 && !(p.at.pointer & 1)) ++odd_moved;
        return p.at;
    }

    bool used_second = false;  // a block went to the second space
    size_t odd_moved = 0;      // park blocks read from an odd pointer now behind an even one

private:
    bool park() const { return level_ >= 1 && level_ <= 4; }
    int parity(bool second, Key const& k) const {
        if (park()) return second ? 1 : 0;
        if (level_ == 0 && second) return -1;
        return k.from & 1;
    }

    std::optional<size_t> in(bool second, Key const& k) {
        if (k.map >= 0)
            if (auto had = of_block_.find({k.map, k.block, second}); had != of_block_.end()) return had->second;
        int const par = parity(second, k);
        std::vector<size_t>& same = of_bytes_[{second, k.stamps, k.body}];
        std::optional<size_t> id;
        for (size_t i : same) {
            Place const& p = places_[i];
            if ((par < 0 || (p.at.pointer & 1) == par) && (k.map < 0 || !p.maps.count(k.map))) {
                id = i;
                break;
            }
        }
        if (!id) {
            Place p;
            bool ok = false;
            if (second && park() && rom_odd_) {
                ok = !rom_taken_.count(k.from) && rom_holds(k);
                if (ok) {
                    rom_taken_.insert(k.from);
                    p.at = {k.from, 1};
                }
            } else if (PageSpace* space = second ? second_ : &own_) {
                ok = !(second && level_ >= 5) && ::place(*space, k.stamps, k.body, par, second, p.at);
                used_second = used_second || (ok && second);
            }
            if (!ok) return std::nullopt;
            id = places_.size();
            places_.push_back(std::move(p));
            same.push_back(*id);
        }
        if (k.map >= 0) {
            of_block_[{k.map, k.block, second}] = *id;
            places_[*id].maps.insert(k.map);
        }
        return id;
    }

    // Whether the unpatched ROM holds what `k` draws at its odd pointer in the parks' odd-pointer
    // bank, and the patch writes none of the bytes the game reads there.
    bool rom_holds(Key const& k) const {
        if (!(k.from & 1) || !k.shows) return false;
        LevelBlock read;
        rom_odd_->decode_drawn_block(read, level_, k.from, false);
        if (read.raw != k.body || read.stamps != k.shows->stamps) return false;
        int before = 0;
        rom_odd_->drawn_block_bytes(level_, k.from, false, before);
        u16 const base = rom_odd_->block_base(level_, k.from, false);
        for (int rel = -before; rel < static_cast<int>(read.raw.size()); ++rel)
            if (written_.count(static_cast<u32>(block_byte_offset(base, k.from, rel)))) return false;
        return true;
    }

    int level_;
    PageSpace& own_;
    PageSpace* second_;
    LevelSet const* rom_odd_;
    std::set<u32> const& written_;
    std::vector<Place> places_;
    std::map<std::tuple<int, int, bool>, size_t> of_block_;
    std::map<std::tuple<bool, std::vector<u8>, std::vector<u8>>, std::vector<size_t>> of_bytes_;
    std::set<u16> rom_taken_;
};

// What a rebuilt level is built from.
struct Rebuild {
    LevelSet const& levels;
    std::array<std::vector<LevelMap const*>, 8> const& level_maps;
    std::vector<std::vector<AboveCell>> const& above;  // per town map
    std::array<std::vector<ViewMargin>, 8> const& margins;
    std::set<u32> const& written;
    LevelSet const& original;  // the unpatched levels
};

// One rebuilt level: its chunks (spaces, cell words, bank word, bitmap) and report line.
struct BuiltLevel {
    Builder out;
    std::string line;
    bool used_second = false;
    size_t odd_moved = 0;
    std::vector<WrittenCell> above;  // the town's cells above the grid and what they show
};

// Builds `level` with its own space, its second space (null: none; for the parks also when they
// keep the ROM's odd-pointer bank, `rom_odd`), `extra` bytes of another space counting in the
// message of a level that does not fit. Empty, or the "ERROR: " line.
std::string build_level(Rebuild const& r, int level, PageSpace& own, PageSpace* second, bool rom_odd,
                        size_t extra, BuiltLevel& built) {
    bool const park = level >= 1 && level <= 4;
    std::vector<LevelMap const*> const& these = r.level_maps[size_t(level)];
    for (LevelMap const* m : these) {
        std::string bad = bad_cell(*m);
        if (!bad.empty()) return bad;
    }
    LevelPlacer placer(level, own, second, rom_odd ? &r.original : nullptr, r.written);
    auto no_room = [&] {
        char line[256];
        std::snprintf(line, sizeof line,
                      "ERROR: %s: the block data does not fit in the space available (%zu bytes); use fewer "
                      "distinct blocks\n",
                      LEVEL_NAMES[level], own.used + (second ? second->used : extra));
        return std::string(line);
    };
    std::string error;
    std::vector<u8> stamps, body;

    // Per map and block, its place for cells of the own and of the second space.
    std::vector<std::vector<std::array<Placed, 2>>> placed(these.size());
    auto second_cell = [&](LevelMap const& m, size_t c) {
        if (level == 0) return c < m.cell_alt.size() && m.cell_alt[c] != 0;
        return park && (m.blocks[size_t(m.cells[c])].pointer & 1) != 0;
    };
    for (size_t mi = 0; mi < these.size(); ++mi) {
        LevelMap const& m = *these[mi];
        std::vector<u8> spaces(m.blocks.size(), 0);  // bit 0: own, bit 1: second
        for (size_t c = 0; c < m.cells.size(); ++c) spaces[size_t(m.cells[c])] |= second_cell(m, c) ? 2 : 1;
        placed[mi].resize(m.blocks.size());
        for (size_t i = 0; i < m.blocks.size(); ++i) {
            if (!spaces[i]) continue;  // no cell draws it
            LevelBlock const& block = m.blocks[i];
            if (!stored_parts(r.levels, level, block, m.name, i, stamps, body, error)) return error;
            for (int s = 0; s < 2; ++s) {
                if (!(spaces[i] & (1 << s))) continue;
                Key k{stamps, body, static_cast<int>(mi), static_cast<int>(i), s == 1, false, block.pointer, &block};
                std::optional<Placed> p = placer.place(k);
                if (!p) return no_room();
                placed[mi][i][size_t(s)] = *p;
            }
        }
    }

    // The town's cells above the grid, each in the space its bit names.
    std::vector<std::vector<Placed>> above_placed(these.size());
    if (level == 0)
        for (size_t mi = 0; mi < these.size(); ++mi) {
            LevelMap const& m = *these[mi];
            for (AboveCell const& c : r.above[mi]) {
                int block = c.follows >= 0 ? m.cells[size_t(c.follows)] : -1;
                LevelBlock const& shows = block >= 0 ? m.blocks[size_t(block)] : c.block;
                built.above.push_back({c.address, &shows});
                if (!stored_parts(r.levels, level, shows, m.name, size_t(std::max(block, 0)), stamps, body, error))
                    return error;
                Key k{stamps, body, block >= 0 ? static_cast<int>(mi) : -1, block, c.alt, true, shows.pointer, &shows};
                std::optional<Placed> p = placer.place(k);
                if (!p) return no_room();
                above_placed[mi].push_back(*p);
            }
        }

    built.out.emit(own);
    built.used_second = placer.used_second;
    built.odd_moved = placer.odd_moved;

    u16 const map_bank = r.levels.r16(static_cast<u32>(0xFEB2 + 2 * level));
    std::vector<u8> bitmap(BITMAP_BYTES, 0);
    auto mark = [&](u16 a, bool alt) {
        int j = (a - BITMAP_FIRST) / 2;
        if (level == 0 && alt && a >= BITMAP_FIRST && j < 8 * BITMAP_BYTES)
            bitmap[size_t(j / 8)] |= static_cast<u8>(1 << (j % 8));
    };
    auto put_cell = [&](u16 a, Placed const& p) {
        std::array<u32, 2> at = cell_offsets(map_bank, a);
        built.out.add(at[0], {static_cast<u8>(p.pointer)});
        built.out.add(at[1], {static_cast<u8>(p.pointer >> 8)});
        mark(a, p.second_space);
    };
    for (size_t mi = 0; mi < these.size(); ++mi) {
        LevelMap const& m = *these[mi];
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                size_t c = static_cast<size_t>(y) * m.width + x;
                put_cell(static_cast<u16>(m.map_pointer + y * m.row_stride + 2 * x),
                         placed[mi][size_t(m.cells[c])][second_cell(m, c) ? 1 : 0]);
            }
        if (level == 0)
            for (size_t k = 0; k < above_placed[mi].size(); ++k) put_cell(r.above[mi][k].address, above_placed[mi][k]);
    }
    // A kept cell next to the grid keeps its bit too, where the bitmap holds it.
    for (ViewMargin const& v : r.margins[size_t(level)]) mark(v.address, v.alt);
    built.out.add(static_cast<u32>(0xFEA2 + 2 * level), {static_cast<u8>(level + 1), 0});
    if (level == 0) built.out.add(BITMAP_OFFSET, bitmap);
    size_t bytes = own.used + (level == 0 && placer.used_second ? second->used : 0);
    built.line = format_line("%s: %zu map(s) relocated, %zu bytes of block data%s\n", LEVEL_NAMES[level],
                             these.size(), bytes, park && placer.used_second ? " (plus the shared park bank)" : "");
    return {};
}

}  // namespace

ModPatch LevelSet::build_patch(RomSet const& original_rom, std::string& report) const {
    Builder out;
    report.clear();
    auto fail = [&](std::string const& line) {
        report += line;
        out.result.chunks.clear();
        return out.result;
    };
    bool any_park = std::any_of(maps.begin(), maps.end(), [](LevelMap const& m) {
        return m.edited && m.level >= 1 && m.level <= 4;
    });
    std::array<std::vector<LevelMap const*>, 8> level_maps;
    std::array<bool, 8> rebuilt{};
    for (int level = 0; level < 8; ++level) {
        bool edited = false;
        for (LevelMap const& m : maps)
            if (m.level == level) {
                level_maps[size_t(level)].push_back(&m);
                edited = edited || m.edited;
            }
        bool park = level >= 1 && level <= 4;
        rebuilt[size_t(level)] = (edited || (park && any_park)) && !level_maps[size_t(level)].empty();
    }
    auto map_bank_of = [&](int level) { return r16(static_cast<u32>(0xFEB2 + 2 * level)); };

    // What the game shows without mods: the unpatched ROM with the default bases. A ROM set the
    // game would not run (a short image) has no cells outside the grids to keep.
    LevelSet original;
    original.rom = &original_rom;
    bool const keep_view = original_rom.main_rom.size() >= STANDARD_IMAGE;
    // The town's rows above the grid, then the cell words the patch writes, then the cells next
    // to the grids that it leaves.
    std::vector<std::vector<AboveCell>> above(level_maps[0].size());
    if (rebuilt[0] && keep_view)
        for (size_t mi = 0; mi < level_maps[0].size(); ++mi)
            above[mi] = cells_above(*this, original, *level_maps[0][mi], map_bank_of(0));
    std::set<u32> written;
    for (int level = 0; level < 8 && keep_view; ++level) {
        if (!rebuilt[size_t(level)]) continue;
        u16 map_bank = map_bank_of(level);
        auto add = [&](u16 a) {
            for (u32 at : cell_offsets(map_bank, a)) written.insert(at);
        };
        for (LevelMap const* m : level_maps[size_t(level)])
            for (int y = 0; y < m->height; ++y)
                for (int x = 0; x < m->width; ++x)
                    add(static_cast<u16>(m->map_pointer + y * m->row_stride + 2 * x));
        if (level == 0) {
            for (std::vector<AboveCell> const& cells : above)
                for (AboveCell const& c : cells) add(c.address);
            for (u32 i = 0; i < BITMAP_BYTES; ++i) written.insert(BITMAP_OFFSET + i);
        }
    }
    std::array<std::vector<ViewMargin>, 8> margins;
    for (int level = 0; level < 8 && keep_view; ++level)
        if (rebuilt[size_t(level)])
            margins[size_t(level)] =
                view_margins(original, level_maps[size_t(level)], level, map_bank_of(level), written);

    // The spaces, with the bytes the cells next to the grids lead to kept in place.
    std::array<PageSpace, 8> own;
    for (int level = 0; level < 8; ++level) own[size_t(level)].bank = SPACE_BANKS[size_t(level)];
    PageSpace town_second, parks;
    town_second.bank = SPACE_BANKS[8];
    parks.bank = SPACE_BANKS[9];
    for (int level = 0; level < 8; ++level)
        for (ViewMargin const& v : margins[size_t(level)]) {
            bool park = level >= 1 && level <= 4;
            PageSpace& space = v.alt ? town_second : park && (v.pointer & 1) ? parks : own[size_t(level)];
            space.keep(static_cast<long>(v.pointer) - v.before, v.bytes);
        }

    Rebuild const r{*this, level_maps, above, margins, written, original};
    std::vector<WrittenCell> written_above;
    auto take = [&](BuiltLevel& b) {
        for (ModPatch::Chunk& c : b.out.result.chunks) out.add(c.offset, std::move(c.bytes));
        report += b.line;
    };

    if (rebuilt[0]) {
        BuiltLevel b;
        std::string error = build_level(r, 0, own[0], &town_second, false, 0, b);
        if (!error.empty()) return fail(error);
        take(b);
        if (!town_second.bytes.empty()) out.emit(town_second);
        out.result.town_alt_base = town_second.bank;
        written_above = std::move(b.above);
    }

    // The parks, with the shared odd-pointer space first; when they do not fit, keeping the ROM's
    // odd-pointer bank, where the odd blocks the ROM holds take no room. Refused when both fail,
    // for the first reason.
    std::string parks_line;
    if (rebuilt[1] || rebuilt[2] || rebuilt[3] || rebuilt[4]) {
        auto attempt = [&](bool shared, std::array<BuiltLevel, 5>& built, PageSpace& space, bool& used) {
            used = false;
            for (int level = 1; level <= 4; ++level) {
                if (!rebuilt[size_t(level)]) continue;
                std::string error = build_level(r, level, own[size_t(level)], shared ? &space : nullptr, !shared,
                                                0, built[size_t(level)]);
                if (!error.empty()) return error;
                used = used || built[size_t(level)].used_second;
            }
            return std::string();
        };
        std::array<PageSpace, 8> const own_kept = own;
        std::array<BuiltLevel, 5> built;
        PageSpace shared = parks;
        bool used = false;
        std::string why = attempt(true, built, shared, used);
        if (!why.empty()) {
            own = own_kept;
            built = {};
            if (!attempt(false, built, shared, used).empty()) return fail(why);
        }
        size_t moved = 0;
        for (int level = 1; level <= 4; ++level) {
            take(built[size_t(level)]);
            moved += built[size_t(level)].odd_moved;
        }
        if (used) {
            parks = std::move(shared);
            out.emit(parks);
            out.result.park_odd_base = parks.bank;
            parks_line = "parks: " + std::to_string(parks.used) + " bytes in the shared odd-pointer bank\n";
        }
        if (moved) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "parks: %zu block(s) read from an odd pointer now lie behind an even one: the shared "
                          "odd-pointer bank is full\n",
                          moved);
            parks_line += line;
        }
    }

    for (int level = 5; level < 8; ++level) {
        if (!rebuilt[size_t(level)]) continue;
        BuiltLevel b;
        std::string error = build_level(r, level, own[size_t(level)], nullptr, false, parks.used, b);
        if (!error.empty()) return fail(error);
        take(b);
    }
    report += parks_line;
    out.merge();
    std::string wrong = check_patch(*this, out.result, rebuilt, written_above, original_rom, margins);
    if (!wrong.empty()) return fail(wrong);
    return out.result;
}
