// Map grids, terrain classes and the two extractors of the Library.
//
// Terrain byte (one per global tile number, from the page of bank word 0x0800):
//   7 wall | 6 5 4 3 height level (3 = ground) | 2 1 0 slope type (0 = flat)
#include "editor/pieces.h"

#include "board/board.h"

#include <algorithm>
#include <climits>
#include <map>
#include <tuple>

namespace {

// Added to a global tile number, this gives the position of that tile's terrain byte in the main
// ROM image.
constexpr int TERRAIN_OFFSET = LevelSet::rom_bank_offset(0x0800);

// The mask covers bits 4 to 10, so priority and palette bits do not matter: 0x2805 is a
// placeholder for ground tile 5, 0x0010 is an ordinary tile. Bit 10 is clear in a placeholder, so
// a bank bit can come only from the ground tile put in its place.
bool is_placeholder(u16 word) { return (word & 0x07F0) == 0; }

// Puts the bank above the word's low ten bits and wraps at 8192 tiles. Bank 3 with word 0x2C05
// gives 0xC05; bank 9 wraps round to bank 1.
int global_tile(int bank, u16 word) { return ((bank << 10) | (word & 0x3FF)) & 0x1FFF; }

// Connected positions in visiting order with their inclusive bounding box.
struct Region {
    std::vector<int> tiles;
    // The limits start inverted so that the first position sets all four. Width and height mean
    // nothing until a position has been added.
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
};

// Stack flood fill over the 8 neighbours: rows above, same row (left, right), below. A
// position is marked when pushed; `joins(from, to)` says whether an unmarked neighbour of the
// position being expanded belongs.
template <class Joins>
Region flood(Grid const& g, int seed, std::vector<int>& mark, int stamp, Joins joins) {
    static constexpr int DX[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    static constexpr int DY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    Region r;
    std::vector<int> stack{seed};
    mark[seed] = stamp;
    while (!stack.empty()) {
        // The last neighbour pushed is expanded first, so the visiting order is depth first,
        // beginning towards the lower right. That order carries over into the tile lists and from
        // there into the seeds of later fills.
        int p = stack.back();
        stack.pop_back();
        r.tiles.push_back(p);
        int x = p % g.width, y = p / g.width;
        r.x0 = std::min(r.x0, x);
        r.x1 = std::max(r.x1, x);
        r.y0 = std::min(r.y0, y);
        r.y1 = std::max(r.y1, y);
        for (int k = 0; k < 8; ++k) {
            int nx = x + DX[k], ny = y + DY[k];
            // Coordinates are tested before the index is formed, because column -1 would otherwise
            // turn into the last column of the row above.
            if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) continue;
            int q = ny * g.width + nx;
            // Marking at the push keeps a position from being stacked twice by two neighbours. The
            // mark is tested first, so `joins` is not asked about positions this fill already
            // holds.
            if (mark[q] != stamp && joins(p, q)) {
                mark[q] = stamp;
                stack.push_back(q);
            }
        }
    }
    return r;
}

// Bounding box of a list of grid positions.
Region boxed(Grid const& g, std::vector<int> tiles) {
    Region r;
    for (int p : tiles) {
        int x = p % g.width, y = p / g.width;
        r.x0 = std::min(r.x0, x);
        r.x1 = std::max(r.x1, x);
        r.y0 = std::min(r.y0, y);
        r.y1 = std::max(r.y1, y);
    }
    // Moved last, since the loop above still reads the list.
    r.tiles = std::move(tiles);
    return r;
}

Piece piece_of(Grid const& g, Region const& r, int map) {
    return make_piece(g, r.tiles, r.x0, r.y0, r.x1, r.y1, map);
}

// Splits `tiles` (in order) into cells of `step` x `step` positions whose corners start at
// (sx, sy); the cells come row by row, each list keeping the given order.
std::vector<std::vector<int>> bucket(Grid const& g, std::vector<int> const& tiles, int sx, int sy,
                                     int x1, int y1, int step) {
    // Both ends are inclusive: from sx 0 to x1 35 in steps of 16 there are 35 / 16 + 1 = 3
    // columns, the last one partly used. No position may lie left of sx or above sy, or the cell
    // index below would be wrong.
    int cols = (x1 - sx) / step + 1, rows = (y1 - sy) / step + 1;
    std::vector<std::vector<int>> cells(static_cast<size_t>(cols) * rows);
    for (int p : tiles) {
        int x = p % g.width, y = p / g.width;
        cells[static_cast<size_t>((y - sy) / step) * cols + (x - sx) / step].push_back(p);
    }
    return cells;
}

// Per-map working state: the grid, the solid positions' regions and the mark arrays.
struct Scan {
    Grid grid;
    std::vector<int> region_of;  // region number per position, -1 for floor
    std::vector<int> mark;       // stamps of the flood fills
    int stamp = 0;
    std::vector<Region> regions;

    // Floods the whole map once, so that touching positions other than floor, diagonals included,
    // share one region. The grid is declared first and is therefore built before the arrays are
    // sized from it.
    Scan(RomSet const& rom, LevelMap const& map) : grid(build_grid(rom, map)) {
        size_t n = grid.tiles.size();
        region_of.assign(n, -1);
        mark.assign(n, 0);
        // Marks start at 0 and stamps at 1, so an untouched position matches no stamp.
        int region_stamp = ++stamp;
        for (size_t p = 0; p < n; ++p) {
            if (grid.kinds[p] == static_cast<u8>(PieceKind::Floor) || mark[p] == region_stamp)
                continue;
            Region r = flood(grid, static_cast<int>(p), mark, region_stamp, [&](int, int q) {
                return grid.kinds[q] != static_cast<u8>(PieceKind::Floor);
            });
            // The region's number is taken before it is appended, which makes it equal to its
            // index in `regions`.
            for (int t : r.tiles) region_of[t] = static_cast<int>(regions.size());
            regions.push_back(std::move(r));
        }
    }

    // Groups of one region: flood fills seeded in the region's order that join positions of
    // the region not yet taken for which `same(from, to)` holds.
    template <class Same>
    std::vector<Region> groups(int region, Same same) {
        // A fresh stamp makes all earlier marks stale at once, so the array needs no clearing
        // between fills. Any new pass over `mark` has to draw its own stamp this way.
        int s = ++stamp;
        std::vector<Region> out;
        for (int p : regions[region].tiles) {
            if (mark[p] == s) continue;
            out.push_back(flood(grid, p, mark, s, [&](int from, int q) {
                // Touching solid positions already share a region, so this test turns away floor
                // neighbours, whose region is -1. `same` compares with the position being
                // expanded, not with the seed.
                return region_of[q] == region && same(from, q);
            }));
        }
        return out;
    }
};

// Keeps the first piece of each (width, height, tile words) and counts the others into it.
std::vector<Piece> merge(std::vector<Piece>& found, bool prefab) {
    // Maps to an index in `out` rather than a pointer, because `out` may move its elements as it
    // grows.
    std::map<std::tuple<int, int, std::vector<u16>>, size_t> index;
    std::vector<Piece> out;
    for (Piece& p : found) {
        // Banks, kind and place are not part of the key; a merged piece keeps those of its first
        // occurrence. The words are copied here because the piece itself is moved into `out`
        // further down.
        auto key = std::make_tuple(p.width, p.height, p.tiles);
        auto it = index.find(key);
        if (it != index.end()) {
            ++out[it->second].uses;
            continue;
        }
        // The index is recorded before the append, while out.size() is still the slot the piece
        // will get.
        index.emplace(std::move(key), out.size());
        p.uses = 1;
        p.prefab = prefab;
        out.push_back(std::move(p));
    }
    return out;
}

int filled(Piece const& p) {
    return static_cast<int>(std::count_if(p.tiles.begin(), p.tiles.end(),
                                          [](u16 w) { return w != 0xFFFF; }));
}

}  // namespace

char const* piece_kind_name(PieceKind kind) {
    // Entries stand in the order of the PieceKind values, so a new class needs its name at the
    // matching place here and in prefab_kind_name.
    static char const* const NAMES[PIECE_KINDS] = {
        "Ramps and slopes", "Ledges, platforms and blocks", "Pits, water and dips",
        "Walls and obstacles", "Ground markings and decoration", "Floor"};
    int k = static_cast<int>(kind);
    return k >= 0 && k < PIECE_KINDS ? NAMES[k] : "?";
}

char const* prefab_kind_name(PieceKind kind) {
    static char const* const NAMES[PIECE_KINDS] = {
        "Ramp or slope", "Ledge, platform or block", "Pit, pool or water",
        "Wall or obstacle", "Marking or decoration", "Floor"};
    int k = static_cast<int>(kind);
    return k >= 0 && k < PIECE_KINDS ? NAMES[k] : "?";
}

int half_bank(LevelMap const& map, BlockHalf const& half) {
    // Zone byte 0x2B gives 0x2B >> 3 = 5, so a town half with it uses bank 5.
    int zone = (half.zone >> 3) & 15;
    return map.town && zone ? zone : map.tile_banks[1];
}

int tile_terrain(RomSet const& rom, LevelMap const& map, u16 word, int zone_bank) {
    if (is_placeholder(word)) {
        u16 f = map.ground_tiles[word & 15];
        // Priority and palette stay with the placeholder, while the bank bit and index come from
        // the ground tile. This must precede the bank choice below. A ground entry of 0 leaves the
        // word as it was.
        if (f) word = static_cast<u16>((word & 0xF800) | f);
    }
    int bank = word & 0x400 ? zone_bank : map.tile_banks[0];
    u64 offset = static_cast<u64>(TERRAIN_OFFSET) + global_tile(bank, word);
    // A position past the end of the image reads as 0, which terrain_kind classes as a pit.
    return offset < rom.main_rom.size() ? rom.main_rom[offset] : 0;
}

// The order of the tests matters: a wall bit wins over a slope, and a slope over any height. What
// is left is a flat multiple of 8, where levels 0 to 2 are below 24, level 3 is exactly 24 and
// becomes a marking, and levels from 4 up have bit 5 or 6 set. So 0x1A is a ramp, 0x10 a pit and
// 0x20 a ledge.
int terrain_kind(int b) {
    if (b & 0x80) return static_cast<int>(PieceKind::Wall);
    if (b & 7) return static_cast<int>(PieceKind::Ramp);
    if (b < 24) return static_cast<int>(PieceKind::Pit);
    if (b & 0x60) return static_cast<int>(PieceKind::Ledge);
    return static_cast<int>(PieceKind::Marking);
}

// A block covers 16 x 16 tiles, stored as two halves of 8 rows. Cells that name no block keep word
// 0 and the class Floor, so no region grows over them. A negative map size gives an empty grid.
Grid build_grid(RomSet const& rom, LevelMap const& map) {
    Grid g;
    g.width = 16 * std::max(map.width, 0);
    g.height = 16 * std::max(map.height, 0);
    size_t n = static_cast<size_t>(g.width) * g.height;
    g.tiles.assign(n, 0);
    g.banks.assign(n, 0);
    g.kinds.assign(n, static_cast<u8>(PieceKind::Floor));
    int blocks = static_cast<int>(map.blocks.size());
    for (int cy = 0; cy < map.height; ++cy) {
        for (int cx = 0; cx < map.width; ++cx) {
            size_t cell = static_cast<size_t>(cy) * map.width + cx;
            // A cell list shorter than the map yields -1 here, which the next test skips.
            int b = cell < map.cells.size() ? map.cells[cell] : -1;
            if (b < 0 || b >= blocks) continue;  // only indices that name a block
            LevelBlock const& block = map.blocks[b];
            for (int h = 0; h < 2; ++h) {
                BlockHalf const& half = h ? block.bottom : block.top;
                int bank = half_bank(map, half);
                for (int r = 0; r < 8; ++r) {
                    for (int i = 0; i < 16; ++i) {
                        u16 w = half.tiles[r * 16 + i];
                        // For cell (2, 1), bottom half, row 3, column 5, this is grid row 16 + 8 +
                        // 3 = 27 and column 32 + 5 = 37.
                        size_t p = static_cast<size_t>(16 * cy + 8 * h + r) * g.width + 16 * cx + i;
                        int kind = terrain_kind(tile_terrain(rom, map, w, bank));
                        // Flat ground at level 3 counts as floor when it comes from a placeholder
                        // and as a marking when a tile was placed by hand in the word. A
                        // placeholder whose ground tile slopes or lies at another height keeps
                        // that class.
                        if (kind == static_cast<int>(PieceKind::Marking) && is_placeholder(w))
                            kind = static_cast<int>(PieceKind::Floor);
                        g.tiles[p] = w;
                        g.banks[p] = static_cast<u8>(bank);
                        g.kinds[p] = static_cast<u8>(kind);
                    }
                }
            }
        }
    }
    return g;
}

Piece make_piece(Grid const& grid, std::vector<int> const& tiles, int x0, int y0, int x1, int y1,
                 int map) {
    Piece p;
    p.width = x1 - x0 + 1;
    p.height = y1 - y0 + 1;
    // Cells that no listed position fills keep 0xFFFF and so stay outside the piece.
    p.tiles.assign(static_cast<size_t>(p.width) * p.height, 0xFFFF);
    p.banks.assign(p.tiles.size(), 0);
    int tally[PIECE_KINDS] = {};
    for (int g : tiles) {
        int x = g % grid.width, y = g / grid.width;
        if (x < x0 || x > x1 || y < y0 || y > y1) continue;
        size_t c = static_cast<size_t>(y - y0) * p.width + (x - x0);
        p.tiles[c] = grid.tiles[g];
        p.banks[c] = grid.banks[g];
        int k = grid.kinds[g];
        if (k >= 0 && k < PIECE_KINDS) ++tally[k];
    }
    // The votes are measured against the whole list, including positions the rectangle left out.
    long n = static_cast<long>(tiles.size());
    // True when the class holds at least one part in `parts` of the list. With 40 positions, 4
    // ramp tiles already make a ramp, ahead of any larger share of ledges, while the other classes
    // need 10. The first class to reach its share wins, so the order below is a ranking.
    auto at_least = [&](PieceKind k, long parts) { return parts * tally[static_cast<int>(k)] >= n; };
    if (at_least(PieceKind::Ramp, 10)) p.kind = PieceKind::Ramp;
    else if (at_least(PieceKind::Ledge, 4)) p.kind = PieceKind::Ledge;
    else if (at_least(PieceKind::Pit, 4)) p.kind = PieceKind::Pit;
    else if (at_least(PieceKind::Wall, 4)) p.kind = PieceKind::Wall;
    else p.kind = PieceKind::Marking;
    p.map = map;
    p.x = x0;
    p.y = y0;
    return p;
}

// Cuts each region in up to three steps: whole if it fits in 20 x 20, else by terrain class, else
// in 16 x 16 windows. Parts under 4 tiles are dropped at each step.
std::vector<Piece> extract_pieces(RomSet const& rom, std::vector<LevelMap const*> const& maps) {
    constexpr int MAX_SIDE = 20, MIN_TILES = 4, WINDOW = 16;
    std::vector<Piece> found;
    for (size_t m = 0; m < maps.size(); ++m) {
        Scan s(rom, *maps[m]);
        Grid const& g = s.grid;
        int mi = static_cast<int>(m);
        for (size_t ri = 0; ri < s.regions.size(); ++ri) {
            Region const& r = s.regions[ri];
            if (static_cast<int>(r.tiles.size()) < MIN_TILES) continue;
            if (r.w() <= MAX_SIDE && r.h() <= MAX_SIDE) {
                found.push_back(piece_of(g, r, mi));
                continue;
            }
            auto groups = s.groups(static_cast<int>(ri),
                                   [&](int from, int q) { return g.kinds[q] == g.kinds[from]; });
            for (Region const& grp : groups) {
                if (static_cast<int>(grp.tiles.size()) < MIN_TILES) continue;
                if (grp.w() <= MAX_SIDE && grp.h() <= MAX_SIDE) {
                    found.push_back(piece_of(g, grp, mi));
                    continue;
                }
                // The windows start at the group's own corner, not at block borders. Each is boxed
                // again, so the piece shrinks to the tiles it really holds.
                for (auto& cell : bucket(g, grp.tiles, grp.x0, grp.y0, grp.x1, grp.y1, WINDOW))
                    if (static_cast<int>(cell.size()) >= MIN_TILES)
                        found.push_back(piece_of(g, boxed(g, std::move(cell)), mi));
            }
        }
    }
    std::vector<Piece> out = merge(found, false);
    // Classes follow the enum order, then come pieces with more filled cells, then those used more
    // often. The stable sort leaves ties in the order they were found.
    std::stable_sort(out.begin(), out.end(), [](Piece const& a, Piece const& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        int fa = filled(a), fb = filled(b);
        if (fa != fb) return fa > fb;
        return a.uses > b.uses;
    });
    return out;
}

// Unlike extract_pieces, this splits oversized regions by class and palette, then puts the small
// fragments back together so that an object of several colours stays whole. Groups that are still
// too long are cut into sections.
std::vector<Piece> extract_prefabs(RomSet const& rom, std::vector<LevelMap const*> const& maps) {
    constexpr int MAX_SIDE = 48, MIN_TILES = 6, SECTION = 32, SECTION_MIN = 18;
    std::vector<Piece> found;
    for (size_t m = 0; m < maps.size(); ++m) {
        Scan s(rom, *maps[m]);
        Grid const& g = s.grid;
        int mi = static_cast<int>(m);
        auto fits = [&](Region const& r) { return r.w() <= MAX_SIDE && r.h() <= MAX_SIDE; };
        for (size_t ri = 0; ri < s.regions.size(); ++ri) {
            Region const& r = s.regions[ri];
            if (static_cast<int>(r.tiles.size()) < MIN_TILES) continue;
            if (fits(r)) {
                found.push_back(piece_of(g, r, mi));
                continue;
            }
            auto groups = s.groups(static_cast<int>(ri), [&](int from, int q) {
                return g.kinds[q] == g.kinds[from] &&
                       ((g.tiles[q] >> 11) & 7) == ((g.tiles[from] >> 11) & 7);
            });
            std::vector<int> pool;
            for (Region const& grp : groups) {
                if (fits(grp)) {
                    pool.insert(pool.end(), grp.tiles.begin(), grp.tiles.end());
                    continue;
                }
                // Rounds the corner down to a block border: x0 37 becomes 32. Sections of 32 tiles
                // then cover two blocks each way and line up with the map's blocks.
                int sx = grp.x0 / 16 * 16, sy = grp.y0 / 16 * 16;
                for (auto& cell : bucket(g, grp.tiles, sx, sy, grp.x1, grp.y1, SECTION)) {
                    if (static_cast<int>(cell.size()) < SECTION_MIN) continue;
                    Piece p = piece_of(g, boxed(g, std::move(cell)), mi);
                    p.cut = true;
                    found.push_back(std::move(p));
                }
            }
            if (pool.empty()) continue;
            // Pooled positions touching each other join again, across class and palette.
            int member = ++s.stamp;
            for (int p : pool) s.mark[p] = member;
            int taken = ++s.stamp;
            for (int p : pool) {
                if (s.mark[p] == taken) continue;
                Region pr = flood(g, p, s.mark, taken,
                                  [&](int, int q) { return s.mark[q] == member; });
                // Rejoined fragments can outgrow the limit again; those yield no prefab.
                if (static_cast<int>(pr.tiles.size()) >= MIN_TILES && fits(pr))
                    found.push_back(piece_of(g, pr, mi));
            }
        }
    }
    std::vector<Piece> out = merge(found, true);
    // Whole objects come before cut sections, then the order is by class, by use count and by area
    // of the bounding box.
    std::stable_sort(out.begin(), out.end(), [](Piece const& a, Piece const& b) {
        if (a.cut != b.cut) return !a.cut;
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.uses != b.uses) return a.uses > b.uses;
        return a.width * a.height > b.width * b.height;
    });
    return out;
}

void render_piece(GfxSet const& gfx, LevelMap const& map, signed char const* variation,
                  Piece const& piece, std::vector<u32>& pixels) {
    int pw = 8 * piece.width;
    // Zero has an alpha of 0, so cells skipped below stay transparent.
    pixels.assign(static_cast<size_t>(pw) * 8 * piece.height, 0);
    for (int r = 0; r < piece.height; ++r) {
        for (int c = 0; c < piece.width; ++c) {
            size_t cell = static_cast<size_t>(r) * piece.width + c;
            u16 w = piece.tiles[cell];
            if (w == 0xFFFF) continue;
            if (is_placeholder(w)) {
                u16 f = map.ground_tiles[w & 15];
                if (f) {
                    // Picks the variation from the cell's place in the piece, and the mask keeps
                    // the index within 32 entries. Row 1, column 2 gives 13 * 18 + 5 = 239, and
                    // 239 & 31 = 15.
                    int v = variation ? variation[(13 * (16 * r + c) + 5) & 31] : 0;
                    w = static_cast<u16>(((w & 0xF800) | f) + v);
                }
            }
            // Read after the substitution, since the ground tile may have set the bank bit.
            int bank = w & 0x400 ? piece.banks[cell] : map.tile_banks[0];
            size_t t = static_cast<size_t>(global_tile(bank, w));
            // Tile palettes are 16 colours each and start at entry 128, so palette 3 starts at
            // 176.
            int pal = 128 + 16 * ((w >> 11) & 7);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    size_t src = t * 64 + y * 8 + x;
                    // Pixels past the end of the tile data take colour 0 of the palette, which is
                    // drawn like any other colour.
                    int q = src < gfx.tiles.size() ? gfx.tiles[src] & 15 : 0;
                    pixels[static_cast<size_t>(8 * r + y) * pw + 8 * c + x] =
                        level_palette_rgb(map.palette[pal + q]);
                }
            }
        }
    }
}
