// Terrain classes, the kind vote, and the piece and prefab extractors on small drawn maps and
// on random ones.
#include "piece_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

namespace {

using namespace edtest;

constexpr u8 FLOOR = static_cast<u8>(PieceKind::Floor);

TEST(EdPieceTerrain, ClassOfTerrainBytes) {
    struct Case {
        int byte;
        PieceKind kind;
    } const cases[] = {
        {0x80, PieceKind::Wall},    {0x9B, PieceKind::Wall},  {0x19, PieceKind::Ramp},
        {0x01, PieceKind::Ramp},    {0x00, PieceKind::Pit},   {0x10, PieceKind::Pit},
        {0x18, PieceKind::Marking}, {0x20, PieceKind::Ledge}, {0x40, PieceKind::Ledge},
        {0x78, PieceKind::Ledge},
    };
    for (Case const& c : cases)
        EXPECT_EQ(terrain_kind(c.byte), static_cast<int>(c.kind)) << std::hex << c.byte;
}

TEST(EdPieceTerrain, GridLooksUpFloorTilesAndZoneBanks) {
    RomSet rom = terrain_rom();
    int base = LevelSet::rom_bank_offset(0x0800);
    rom.main_rom[base + (1 << 10) + LEDGE] = 0x20;  // the same index: a ledge in bank 1,
    rom.main_rom[base + (2 << 10) + LEDGE] = 0x80;  // a wall in bank 2

    TileCanvas t(1, 1);
    t.set(0, 0, 0x0003);          // placeholder, no floor tile: Floor
    t.set(1, 0, 0x0005);          // placeholder whose floor tile is a slope: Ramp
    t.set(2, 0, MARK);            // ground level, not a placeholder: Marking
    t.set(3, 0, 0x400 | LEDGE);   // bank bit: top half's bank
    t.set(3, 8, 0x400 | LEDGE);   // the same in the bottom half
    LevelMap m = t.map(0);
    m.tile_banks = {0, 1};
    m.ground_tiles[5] = RAMP;
    m.blocks[0].top.zone = 0x10;     // bits 3-6 = 2
    m.blocks[0].bottom.zone = 0x07;  // bits 3-6 = 0: bank1

    struct Case {
        bool town;
        int x, y;
        u8 kind, bank;
    } const cases[] = {
        {true, 0, 0, FLOOR, 2},
        {true, 1, 0, static_cast<u8>(PieceKind::Ramp), 2},
        {true, 2, 0, static_cast<u8>(PieceKind::Marking), 2},
        {true, 3, 0, static_cast<u8>(PieceKind::Wall), 2},
        {true, 3, 8, static_cast<u8>(PieceKind::Ledge), 1},
        {false, 3, 0, static_cast<u8>(PieceKind::Ledge), 1},  // zone bits count in the town only
    };
    for (Case const& c : cases) {
        m.town = c.town;
        Grid g = build_grid(rom, m);
        ASSERT_EQ(g.width, 16);
        size_t p = static_cast<size_t>(c.y) * 16 + c.x;
        EXPECT_EQ(g.kinds[p], c.kind) << c.town << " " << c.x << "," << c.y;
        EXPECT_EQ(g.banks[p], c.bank) << c.town << " " << c.x << "," << c.y;
    }
    EXPECT_EQ(tile_terrain(rom, m, 0x400 | LEDGE, 2), 0x80);
    EXPECT_EQ(tile_terrain(rom, m, 0x0005, 1), 0x19);
}

TEST(EdPieceTerrain, GridEdges) {
    RomSet rom = terrain_rom();
    EXPECT_TRUE(build_grid(rom, LevelMap{}).tiles.empty());

    // A cell index past the block list is an empty cell, not a read beyond it.
    TileCanvas t(2, 1);
    t.rect(0, 0, 32, 16, LEDGE);
    LevelMap m = t.map();
    m.cells[1] = 7;
    Grid g = build_grid(rom, m);
    EXPECT_EQ(g.kinds[0], static_cast<u8>(PieceKind::Ledge));
    EXPECT_EQ(g.kinds[16], FLOOR);
    EXPECT_EQ(g.tiles[16], 0);

    // A terrain byte beyond the image reads 0: below ground.
    rom.main_rom.resize(LevelSet::rom_bank_offset(0x0800) + LEDGE);
    EXPECT_EQ(build_grid(rom, m).kinds[0], static_cast<u8>(PieceKind::Pit));
}

TEST(EdPieceTerrain, KindVote) {
    // One row of n tiles: `ramps` slopes, `ledges` ledges, the rest markings.
    struct Case {
        int n, ramps, ledges, pits;
        PieceKind kind;
    } const cases[] = {
        {10, 1, 0, 0, PieceKind::Ramp},   {11, 1, 3, 0, PieceKind::Ledge},
        {11, 1, 2, 0, PieceKind::Marking}, {8, 0, 1, 2, PieceKind::Pit},
        {0, 0, 0, 0, PieceKind::Ramp},
    };
    RomSet rom = terrain_rom();
    for (Case const& c : cases) {
        TileCanvas t(1, 1);
        std::vector<int> list;
        for (int i = 0; i < c.n; ++i) {
            u16 w = i < c.ramps ? RAMP : i < c.ramps + c.ledges ? LEDGE
                                : i < c.ramps + c.ledges + c.pits ? PIT : MARK;
            t.set(i, 0, w);
            list.push_back(i);
        }
        Grid g = build_grid(rom, t.map());
        Piece p = make_piece(g, list, 0, 0, std::max(c.n - 1, 0), 0, 3);
        EXPECT_EQ(p.kind, c.kind) << c.n << " " << c.ramps << " " << c.ledges;
        EXPECT_EQ(p.map, 3);
    }

    // Positions outside the rectangle are not copied but count in n; uncovered cells stay empty.
    TileCanvas t(1, 1);
    t.set(0, 0, LEDGE);
    t.set(5, 5, MARK);
    t.set(6, 5, MARK);
    t.set(7, 5, MARK);
    Grid g = build_grid(rom, t.map());
    Piece p = make_piece(g, {0, 5 * 16 + 5, 5 * 16 + 6, 5 * 16 + 7}, 0, 0, 1, 1, 0);
    EXPECT_EQ(p.kind, PieceKind::Ledge);  // 4 x 1 >= 4
    EXPECT_EQ(p.tiles, (std::vector<u16>{LEDGE, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(p.banks, (std::vector<u8>{0, 0, 0, 0}));
}

std::vector<Piece> pieces_of(std::vector<TileCanvas> const& canvases, bool prefabs) {
    static RomSet rom = terrain_rom();
    std::vector<LevelMap> maps;
    for (auto const& c : canvases) maps.push_back(c.map());
    std::vector<LevelMap const*> ptrs;
    for (auto const& m : maps) ptrs.push_back(&m);
    return prefabs ? extract_prefabs(rom, ptrs) : extract_pieces(rom, ptrs);
}

std::vector<std::pair<int, int>> sizes(std::vector<Piece> const& v) {
    std::vector<std::pair<int, int>> out;
    for (Piece const& p : v) out.emplace_back(p.width, p.height);
    return out;
}

TEST(EdPieceExtract, SizeLimitsAndSplits) {
    using Sizes = std::vector<std::pair<int, int>>;
    struct Case {
        char const* what;
        int x, y, w, h;
        Sizes expected;
    } const cases[] = {
        {"3 tiles", 2, 2, 3, 1, {}},
        {"4 tiles", 2, 2, 4, 1, {{4, 1}}},
        {"20 wide", 1, 1, 20, 2, {{20, 2}}},
        // One class group, cut into 16-tile windows from its own left edge.
        {"21 wide", 1, 1, 21, 1, {{16, 1}, {5, 1}}},
        // The third window holds 3 tiles: nothing.
        {"35 wide", 0, 0, 35, 1, {{16, 1}}},
    };
    for (Case const& c : cases) {
        TileCanvas t(3, 1);
        t.rect(c.x, c.y, c.w, c.h, LEDGE);
        std::vector<Piece> got = pieces_of({t}, false);
        EXPECT_EQ(sizes(got), c.expected) << c.what;
    }
    TileCanvas floor_only(2, 2);
    EXPECT_TRUE(pieces_of({floor_only}, false).empty());
    EXPECT_TRUE(pieces_of({}, false).empty());

    // The 35-wide row gives two equal 16-tile windows: one piece used twice.
    TileCanvas t(3, 1);
    t.rect(0, 0, 35, 1, LEDGE);
    EXPECT_EQ(pieces_of({t}, false)[0].uses, 2);
}

TEST(EdPieceExtract, DiagonalChainIsOneRegion) {
    TileCanvas t(1, 1);
    for (int i = 0; i < 4; ++i) t.set(3 + i, 2 + i, RAMP);
    auto got = pieces_of({t}, false);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].width, 4);
    EXPECT_EQ(got[0].height, 4);
    EXPECT_EQ(got[0].tiles[0], RAMP);
    EXPECT_EQ(got[0].tiles[1], 0xFFFF);
    EXPECT_EQ(got[0].x, 3);
    EXPECT_EQ(got[0].y, 2);
}

TEST(EdPieceExtract, MergesAcrossLayoutsAndSorts) {
    TileCanvas a(2, 1), b(2, 1);
    a.rect(20, 4, 3, 2, LEDGE);  // 6 ledge tiles, in both layouts
    b.rect(2, 9, 3, 2, LEDGE);
    a.rect(2, 2, 2, 2, MARK);    // 4 markings, once
    b.rect(10, 1, 5, 1, RAMP);   // 5 ramps, once
    b.rect(25, 12, 2, 2, LEDGE); // 4 ledges, once
    auto got = pieces_of({a, b}, false);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, PieceKind::Ramp);
    EXPECT_EQ(got[1].kind, PieceKind::Ledge);
    EXPECT_EQ(got[1].uses, 2);
    EXPECT_EQ(got[1].map, 0);  // first occurrence: layout a
    EXPECT_EQ(got[1].x, 20);
    EXPECT_EQ(got[1].y, 4);
    EXPECT_EQ(got[2].kind, PieceKind::Ledge);  // fewer tiles after more
    EXPECT_EQ(got[2].uses, 1);
    EXPECT_EQ(got[3].kind, PieceKind::Marking);
    for (Piece const& p : got) EXPECT_FALSE(p.prefab || p.cut);
}

TEST(EdPieceExtract, EqualWordsWithOtherBanksMergeIntoTheFirst) {
    RomSet rom = terrain_rom();
    TileCanvas t(1, 1);
    t.rect(1, 1, 4, 1, MARK);
    LevelMap a = t.map(), b = t.map();
    a.tile_banks = {0, 3};
    b.tile_banks = {0, 4};
    auto got = extract_pieces(rom, {&a, &b});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].uses, 2);
    EXPECT_EQ(got[0].banks[0], 3);
}

TEST(EdPrefabExtract, SizeLimitsSectionsAndOrder) {
    using Sizes = std::vector<std::pair<int, int>>;
    struct Case {
        char const* what;
        int x, y, w, h;
        Sizes expected;
    } const cases[] = {
        {"5 tiles", 2, 2, 5, 1, {}},
        {"6 in a row", 2, 2, 6, 1, {{6, 1}}},
        {"48 long", 0, 3, 48, 1, {{48, 1}}},
        // Sections of 32 from the block edge; the 17 tiles left over are dropped.
        {"49 long", 0, 3, 49, 1, {{32, 1}}},
        // Course from x 5: sections 5-31, 32-63, 64-95; 96-104 has 9 tiles.
        {"100 long", 5, 3, 100, 1, {{32, 1}, {27, 1}}},
    };
    for (Case const& c : cases) {
        TileCanvas t(7, 1);
        t.rect(c.x, c.y, c.w, c.h, LEDGE);
        auto got = pieces_of({t}, true);
        EXPECT_EQ(sizes(got), c.expected) << c.what;
        for (Piece const& p : got) {
            EXPECT_TRUE(p.prefab);
            EXPECT_EQ(p.cut, c.w > 48) << c.what;
        }
    }
    // The two equal 32-tile sections of the course merge.
    TileCanvas t(7, 1);
    t.rect(5, 3, 100, 1, LEDGE);
    auto course = pieces_of({t}, true);
    ASSERT_EQ(course.size(), 2u);
    EXPECT_EQ(course[0].uses, 2);  // used more often first
    EXPECT_EQ(course[0].x, 32);
    EXPECT_EQ(course[1].x, 5);
}

TEST(EdPrefabExtract, PoolRegroupsSmallGroupsOfASplitRegion) {
    TileCanvas t(4, 1);
    t.rect(0, 5, 60, 1, LEDGE);  // the long part: cut into sections
    // Below it, touching: three ramp tiles and three wall tiles (groups of 3, which fit);
    // pooled, they touch each other and join into one 6-tile prefab.
    t.rect(10, 6, 3, 1, RAMP);
    t.rect(13, 6, 3, 1, WALL);
    // Also below, far off: a 2-tile pit group, pooled but too small when regrouped.
    t.rect(40, 6, 2, 1, PIT);
    auto got = pieces_of({t}, true);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FALSE(got[0].cut);  // whole objects first
    EXPECT_EQ(got[0].kind, PieceKind::Ramp);
    EXPECT_EQ(got[0].width, 6);
    EXPECT_EQ(got[0].x, 10);
    EXPECT_TRUE(got[1].cut);
    EXPECT_TRUE(got[2].cut);

    // A pool region larger than 48 x 48 is dropped: two ledge rows of different palettes,
    // each a group under 48, joined by a short wall to an over-long course.
    TileCanvas big(5, 1);
    big.rect(0, 0, 70, 1, LEDGE);                   // over-long group: sections
    big.rect(0, 1, 40, 1, 0x0800 | LEDGE);          // palette 1: fits, pooled
    big.rect(39, 2, 40, 1, 0x1000 | LEDGE);         // palette 2: fits, pooled, touches it
    auto more = pieces_of({big}, true);
    for (Piece const& p : more) EXPECT_TRUE(p.cut) << p.width << "x" << p.height;
}

TEST(EdPrefabExtract, LargerAreaFirstAmongEquals) {
    TileCanvas t(3, 1);
    t.rect(1, 1, 3, 2, LEDGE);  // 3 x 2
    t.rect(10, 1, 4, 3, LEDGE); // 4 x 3
    auto got = pieces_of({t}, true);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].width * got[0].height, 12);
}

// Every result sits on its map where it says, keys are distinct, each use is a distinct
// occurrence, and the order rules hold.
TEST(EdPieceExtract, PropertiesOnRandomMaps) {
    RomSet rom = terrain_rom();
    u16 const words[] = {0, 0, 0, 0, LEDGE, RAMP, WALL, PIT, MARK, 0x0800 | LEDGE};
    std::mt19937 rng(7);
    for (int round = 0; round < 6; ++round) {
        std::vector<LevelMap> maps;
        for (int k = 0; k < 3; ++k) {
            TileCanvas t(4, 3);
            // Blobs of one word, so regions of every size and shape appear.
            for (int b = 0; b < 40; ++b) {
                u16 w = words[rng() % std::size(words)];
                t.rect(rng() % 60, rng() % 44, 1 + rng() % 8, 1 + rng() % 5, w);
            }
            maps.push_back(t.map());
        }
        std::vector<LevelMap const*> ptrs;
        for (auto const& m : maps) ptrs.push_back(&m);
        std::vector<Grid> grids;
        for (auto const& m : maps) grids.push_back(build_grid(rom, m));

        for (bool prefab : {false, true}) {
            auto got = prefab ? extract_prefabs(rom, ptrs) : extract_pieces(rom, ptrs);
            std::set<std::tuple<int, int, std::vector<u16>>> keys;
            auto matches_at = [&](Piece const& p, Grid const& g, int x0, int y0) {
                for (int r = 0; r < p.height; ++r)
                    for (int c = 0; c < p.width; ++c) {
                        u16 w = p.tiles[static_cast<size_t>(r) * p.width + c];
                        if (w != 0xFFFF && g.tiles[static_cast<size_t>(y0 + r) * g.width + x0 + c] != w)
                            return false;
                    }
                return true;
            };
            for (size_t i = 0; i < got.size(); ++i) {
                Piece const& p = got[i];
                EXPECT_EQ(p.prefab, prefab);
                ASSERT_GE(p.uses, 1);
                ASSERT_LT(p.map, 3);
                Grid const& g = grids[p.map];
                ASSERT_LE(p.x + p.width, g.width);
                ASSERT_LE(p.y + p.height, g.height);
                EXPECT_TRUE(matches_at(p, g, p.x, p.y)) << i;
                EXPECT_TRUE(keys.emplace(p.width, p.height, p.tiles).second) << i;
                int occurrences = 0;
                for (Grid const& gg : grids)
                    for (int y = 0; y + p.height <= gg.height; ++y)
                        for (int x = 0; x + p.width <= gg.width; ++x)
                            occurrences += matches_at(p, gg, x, y);
                EXPECT_GE(occurrences, p.uses) << i;
                if (i > 0) {
                    Piece const& q = got[i - 1];
                    if (!prefab || q.cut == p.cut) {
                        EXPECT_LE(q.kind, p.kind);
                    }
                    if (prefab) {
                        EXPECT_LE(q.cut, p.cut);
                    }
                }
            }
            EXPECT_FALSE(got.empty());
        }
    }
}

}  // namespace
