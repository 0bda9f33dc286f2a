// Level loading and the map-block codec.
//
// ROM tables the loader reads (image offsets; B3:7F8C is CPU 0x7F8C with page B3 in window B):
//
//   0x17F8C  B3:7F8C  8 x u16  town and screens: map pointer; parks: address T of the layout table
//   0x17F9C  B3:7F9C  8 x u8   town and screens: row stride in bytes
//   T+0x10000         6 x u16  park layout table: map pointer of each layout
//   T+0x1000C         6 x u8   park layout table: row stride of each layout
//   0xFEA2   F:FEA2   8 x u16  base bank word of the level's block data
//   0xFEB2   F:FEB2   8 x u16  base bank word of the level's map data
//   0xFEC2   F:FEC2   8 x u8   first playfield tile bank
//   0xFECA   F:FECA   8 x u8   second playfield tile bank
//   0xFF54   F:FF54   8 x u16  address G of the level's 16 ground tile words
//   0x15F16  2C00:7F16         the town's second-bank bitmap, one bit per cell from 0x180
#include "data/leveldata.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>

char const* const LEVEL_NAMES[8] = {"Vantown", "Park 1", "Park 2", "Park 3",
                                    "Park 4", "Screen 5", "Screen 6", "Screen 7"};

namespace {

u8 image_byte(std::vector<u8> const& image, u64 offset) {
    return offset < image.size() ? image[offset] : 0;
}

// A byte stream in the banked pages, starting at byte `start` of the page of bank word `bank`;
// byte `rel` runs on into the pages of the following (or, before the start, preceding) bank
// words.
struct BankedStream {
    std::vector<u8> const& image;
    u16 bank;
    int start;

    u64 offset(int rel) const {
        int t = start + rel;
        u16 b = static_cast<u16>(bank + (t >> 13) * 0x400);
        return static_cast<u64>(LevelSet::rom_bank_offset(b)) + (t & 0x1FFF);
    }
    u8 byte(int rel) const { return image_byte(image, offset(rel)); }
    // Little-endian; 0 as a whole when the second byte lies past the end of the image.
    u16 word(int rel) const {
        if (offset(rel + 1) >= image.size()) return 0;
        return static_cast<u16>(byte(rel) | byte(rel + 1) << 8);
    }
};

BankedStream banked(std::vector<u8> const& image, u16 base, u16 pointer) {
    return {image, static_cast<u16>(base + (pointer >> 13) * 0x400), pointer & 0x1FFF};
}

// Decodes one half from byte `pos` of `s`; returns the number of bytes it used.
//
//   control byte  7 6 | 5 ... 0
//                 mode| n: words in the run (0: to the end of the half)
//   mode 0: n low bytes       mode 1: one low byte, n times
//   mode 2: n full words      mode 3: one low byte, then +1 per word
int decode_half(BankedStream const& s, int pos, BlockHalf& half) {
    int p = pos;
    u16 current = 0;
    int mode = 0;
    int remaining = 0;
    for (int i = 0; i < 128; ++i) {
        if (remaining == 0) {
            u8 c = s.byte(p++);
            mode = c >> 6;
            remaining = (c & 0x3F) == 0 ? 65535 : (c & 0x3F) - 1;
            if (mode == 2) {
                current = static_cast<u16>(s.byte(p) | s.byte(p + 1) << 8);
                p += 2;
            } else {
                current = static_cast<u16>((current & 0xFF00) | s.byte(p++));
            }
        } else {
            --remaining;
            switch (mode) {
            case 0: current = static_cast<u16>((current & 0xFF00) | s.byte(p++)); break;
            case 2:
                current = static_cast<u16>(s.byte(p) | s.byte(p + 1) << 8);
                p += 2;
                break;
            case 3: current = static_cast<u16>(current + 1); break;
            default: break;
            }
        }
        half.tiles[i] = current;
    }
    return p - pos;
}

bool level_debug() { return std::getenv("Dkyx_LEVEL_DEBUG") != nullptr; }

struct Def {
    int level;
    int layout;
    u16 map_pointer;
    int row_stride;
    u16 map_bank;
};

}  // namespace

bool LevelBlock::operator==(LevelBlock const& other) const {
    return top.zone == other.top.zone && top.tiles == other.top.tiles &&
           bottom.zone == other.bottom.zone && bottom.tiles == other.bottom.tiles &&
           stamps == other.stamps;
}

u32 level_palette_rgb(u16 word) {
    static constexpr int it[16] = {0,   124, 132, 141, 152, 161, 169, 178,
                                   193, 202, 210, 219, 230, 239, 247, 256};
    static constexpr int ct[16] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 15, 15};
    int i = it[word & 15];
    u32 r = static_cast<u32>(i * ct[(word >> 12) & 15] >> 4);
    u32 g = static_cast<u32>(i * ct[(word >> 8) & 15] >> 4);
    u32 b = static_cast<u32>(i * ct[(word >> 4) & 15] >> 4);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

u16 LevelSet::r16(u32 offset) const {
    if (!rom || static_cast<u64>(offset) + 1 >= rom->main_rom.size()) return 0;
    return static_cast<u16>(rom->main_rom[offset] | rom->main_rom[offset + 1] << 8);
}

u16 LevelSet::block_base(int level, u16 pointer, bool alt) const {
    return alt                                          ? town_alt_bank
           : (level >= 1 && level <= 4 && (pointer & 1)) ? park_odd_bank
                                                         : r16(static_cast<u32>(0xFEA2 + 2 * level));
}

u16 LevelSet::cell_pointer(u16 map_bank, u16 address) const {
    static std::vector<u8> const none;
    return banked(rom ? rom->main_rom : none, map_bank, address).word(0);
}

bool LevelSet::town_cell_alt(u16 address) const {
    if (!rom) return false;
    // As the game takes it: a 16-bit difference, shifted arithmetically (so 0xFFFE lies before
    // the bitmap, as the rows above the grid do).
    int rel = static_cast<s16>(static_cast<u16>(address - 0x180));
    int offset = rel >> 4;
    u64 at = 0x7F16 + offset < 0x8000 ? 0x15F16 + offset : 0x2DF16 + offset;
    return (image_byte(rom->main_rom, at) >> ((rel >> 1) & 7)) & 1;
}

void LevelSet::set_palette(int level, u16 const* words) {
    for (LevelMap& m : maps)
        if (m.level == level) std::copy(words, words + 256, m.palette.begin());
}

namespace {

// The stamp list of the block whose header `s` starts at, as the game reads it: none without
// bit 7 in the header; else the byte below the header whatever it holds, then each lower byte
// while its bit 7 is clear. The game reads the list through its two windows, the block's page
// in window B and the one below it in window A, so it reads the image no further down than
// (pointer & 0x1FFF) + 0x2000 bytes below the header. `before` receives how many bytes below
// the header it read: the stamps and the byte that ended them (0 without stamps).
std::vector<u8> stamp_list(BankedStream const& s, int& before) {
    std::vector<u8> stamps;
    before = 0;
    if (!(s.byte(0) & 0x80)) return stamps;
    int const reach = s.start + 0x2000;
    stamps.push_back(s.byte(-1));
    for (before = 2; before <= reach; ++before) {
        u8 b = s.byte(-before);
        if (b & 0x80) break;
        stamps.push_back(b);
    }
    before = std::min(before, reach);
    return stamps;
}

// Reads the block at `pointer`; with `as_drawn`, a top half that does not end at the length
// byte is no failure: the bottom half is read from the length byte on, as the game draws it.
bool read_block(LevelSet const& set, LevelBlock& block, int level, u16 pointer, bool alt,
                bool as_drawn, std::string& err) {
    static std::vector<u8> const none;
    std::vector<u8> const& image = set.rom ? set.rom->main_rom : none;
    BankedStream s = banked(image, set.block_base(level, pointer, alt), pointer);
    block.pointer = pointer;
    block.alt = alt;
    u8 head = s.byte(0);
    block.top.zone = head & 0x7F;
    block.bottom.zone = s.byte(1);
    int top_length = s.byte(2);
    int before = 0;
    block.stamps = stamp_list(s, before);
    block.raw.clear();
    int top_end = 3 + decode_half(s, 3, block.top);
    if (top_end != 3 + top_length && !as_drawn) {
        err = "top half size mismatch";
        return false;
    }
    int end = std::max(top_end, 3 + top_length + decode_half(s, 3 + top_length, block.bottom));
    block.raw.reserve(end);
    for (int rel = 0; rel < end; ++rel) block.raw.push_back(s.byte(rel));
    return true;
}

}  // namespace

bool LevelSet::decode_block(LevelBlock& block, int level, u16 pointer, bool alt,
                            std::string& err) const {
    return read_block(*this, block, level, pointer, alt, false, err);
}

void LevelSet::decode_drawn_block(LevelBlock& block, int level, u16 pointer, bool alt) const {
    std::string unused;
    read_block(*this, block, level, pointer, alt, true, unused);
}

std::vector<u8> LevelSet::drawn_block_bytes(int level, u16 pointer, bool alt, int& before) const {
    LevelBlock block;
    decode_drawn_block(block, level, pointer, alt);
    static std::vector<u8> const none;
    BankedStream s = banked(rom ? rom->main_rom : none, block_base(level, pointer, alt), pointer);
    stamp_list(s, before);
    std::vector<u8> bytes;
    for (int rel = -before; rel < static_cast<int>(block.raw.size()); ++rel) bytes.push_back(s.byte(rel));
    return bytes;
}

std::vector<u8> LevelSet::encode_half(BlockHalf const& half) {
    // Shortest path over states (words encoded i, high byte h of the current word). Words i
    // are relaxed in order, and within i the high bytes in ascending order, each by full words,
    // then (when tiles[i] keeps h) low bytes, repeats and increments; a state keeps the first
    // run that reached it at its least cost. Full-word runs cost the same from every h, so
    // only the cheapest state of i (the lowest h among equals) can win with them, and only the
    // state whose h is the high byte of tiles[i] has runs of the other modes: two states per i.
    struct State {
        u16 cost = 0xFFFF;
        u8 length = 0;
        u8 mode = 0;
        u8 prev_high = 0;
    };
    // Only the high bytes of the half's words (and the starting 0) can occur; they are
    // numbered in ascending order, so "lowest h" keeps its meaning.
    auto const& t = half.tiles;
    std::array<int, 256> slot;
    slot.fill(-1);
    slot[0] = 0;
    for (u16 w : t) slot[w >> 8] = 0;
    int k = 0;
    for (int& v : slot)
        if (v == 0) v = k++;
    std::vector<State> st(129 * k);
    std::array<int, 129> best{};  // slot of the cheapest state of each i, lowest among equals
    best.fill(-1);
    auto at = [&](int i, int h) -> State& { return st[i * k + h]; };
    auto high = [&](int i) { return slot[t[i] >> 8]; };
    auto relax = [&](int i, int h, int n, int mode, int target_h, int cost) {
        State& s = at(i + n, target_h);
        if (cost >= s.cost) return;
        s = {static_cast<u16>(cost), static_cast<u8>(n), static_cast<u8>(mode), static_cast<u8>(h)};
        int& b = best[i + n];
        if (b < 0 || cost < at(i + n, b).cost || (cost == at(i + n, b).cost && target_h < b))
            b = target_h;
    };
    at(0, 0).cost = 0;
    best[0] = 0;
    for (int i = 0; i < 128; ++i) {
        int max = 128 - i >= 64 ? 63 : 128 - i;
        int hb = best[i], hi = high(i);
        bool own = at(i, hi).cost != 0xFFFF;
        for (int h : {std::min(hb, hi), std::max(hb, hi)}) {
            if (h == hb) {
                int c = at(i, h).cost;
                for (int n = 1; n <= max; ++n) relax(i, h, n, 2, high(i + n - 1), c + 1 + 2 * n);
            }
            if (h == hi && own) {
                int c = at(i, h).cost;
                for (int n = 1; n <= max && high(i + n - 1) == h; ++n) relax(i, h, n, 0, h, c + 1 + n);
                for (int n = 1; n <= max && t[i + n - 1] == t[i]; ++n) relax(i, h, n, 1, h, c + 2);
                if (i < 127)
                    for (int n = 2; n <= max && t[i + n - 1] == static_cast<u16>(t[i] + n - 1); ++n)
                        relax(i, h, n, 3, high(i + n - 1), c + 2);
            }
            if (hb == hi) break;
        }
    }
    std::vector<State const*> runs;
    for (int i = 128, h = best[128]; i > 0;) {
        State const& s = at(i, h);
        runs.push_back(&s);
        i -= s.length;
        h = s.prev_high;
    }
    std::vector<u8> out;
    int g = 0;
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
        int n = (*r)->length, mode = (*r)->mode;
        out.push_back(static_cast<u8>(n | mode << 6));
        out.push_back(static_cast<u8>(t[g]));
        if (mode == 2) {
            out.push_back(static_cast<u8>(t[g] >> 8));
            for (int j = 1; j < n; ++j) {
                out.push_back(static_cast<u8>(t[g + j]));
                out.push_back(static_cast<u8>(t[g + j] >> 8));
            }
        } else if (mode == 0) {
            for (int j = 1; j < n; ++j) out.push_back(static_cast<u8>(t[g + j]));
        }
        g += n;
    }
    return out;
}

bool LevelSet::load(RomSet const& set, std::string& err) {
    rom = &set;
    maps.clear();
    std::vector<u8> const& image = set.main_rom;

    std::vector<Def> defs;
    for (int level = 0; level < 8; ++level) {
        u16 map_bank = r16(0xFEB2 + 2 * level);
        if (level >= 1 && level <= 4) {
            u32 table = r16(0x17F8C + 2 * level);
            for (int k = 0; k < 6; ++k)
                defs.push_back({level, k, r16(table + 0x10000 + 2 * k),
                                image_byte(image, table + 0x1000C + k), map_bank});
        } else {
            defs.push_back({level, 0, r16(0x17F8C + 2 * level),
                            image_byte(image, 0x17F9C + level), map_bank});
        }
    }

    bool debug = level_debug();
    for (Def const& d : defs) {
        LevelMap m;
        m.level = d.level;
        m.layout = d.layout;
        if (d.level >= 1 && d.level <= 4) {
            char name[64];
            std::snprintf(name, sizeof name, "%s, layout %d", LEVEL_NAMES[d.level], d.layout + 1);
            m.name = name;
        } else {
            m.name = LEVEL_NAMES[d.level];
        }
        m.map_pointer = d.map_pointer;
        m.row_stride = d.row_stride;
        m.width = d.row_stride / 2;
        if (m.width == 0) continue;

        int limit = d.level == 0 ? 24 : 128;
        for (Def const& other : defs)
            if (other.map_bank == d.map_bank && other.map_pointer > d.map_pointer)
                limit = std::min(limit, (other.map_pointer - d.map_pointer) / d.row_stride);

        std::map<u32, int> index;  // block pointer | alternate flag << 16 -> block index
        for (int r = 0; r < limit; ++r) {
            std::vector<int> row;
            std::vector<u8> row_alt;
            bool failed = false;
            for (int c = 0; c < m.width && !failed; ++c) {
                u16 a = static_cast<u16>(d.map_pointer + r * d.row_stride + 2 * c);
                u16 p = cell_pointer(d.map_bank, a);
                u8 alt = d.level == 0 && town_cell_alt(a) ? 1 : 0;
                u32 key = p | static_cast<u32>(alt) << 16;
                auto found = index.find(key);
                if (found == index.end()) {
                    LevelBlock block;
                    std::string why;
                    if (!decode_block(block, d.level, p, alt != 0, why)) {
                        if (debug)
                            std::fprintf(stderr, "level %d layout %d cell %d,%d P=%04X alt=%d: %s\n",
                                         d.level, d.layout, c, r, p, alt, why.c_str());
                        failed = true;
                        break;
                    }
                    m.blocks.push_back(std::move(block));
                    found = index.emplace(key, static_cast<int>(m.blocks.size()) - 1).first;
                }
                row.push_back(found->second);
                row_alt.push_back(alt);
            }
            if (failed) break;
            m.cells.insert(m.cells.end(), row.begin(), row.end());
            m.cell_alt.insert(m.cell_alt.end(), row_alt.begin(), row_alt.end());
            ++m.height;
        }
        if (m.height == 0) continue;

        u16 ground = r16(0xFF54 + 2 * d.level);
        for (int i = 0; i < 16; ++i) m.ground_tiles[i] = r16(ground + 2u * i);
        m.tile_banks = {image_byte(image, 0xFEC2 + d.level) & 15,
                        image_byte(image, 0xFECA + d.level) & 15};
        m.town = d.level == 0;
        for (int i = 0; i < 256; ++i) m.palette[i] = static_cast<u16>(0x1110 * (i & 15) + 0x000F);

        auto same = std::find_if(maps.begin(), maps.end(), [&](LevelMap const& o) {
            return o.level == m.level && o.map_pointer == m.map_pointer &&
                   o.row_stride == m.row_stride;
        });
        if (same != maps.end())
            same->shared_layouts.push_back(d.layout);
        else
            maps.push_back(std::move(m));
    }
    if (maps.empty()) {
        err = "no levels decoded";
        return false;
    }
    return true;
}
