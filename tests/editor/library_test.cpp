// The Library: when it is rebuilt, piece pictures with the floor variation, and the tile
// catalogue's greedy cover.
#include "editor_fixture.h"
#include "piece_fixture.h"

namespace {

using edtest::EdWorld;

TEST_F(EdWorld, LibraryIsRebuiltOnlyForAnotherLevel) {
    ed.build_library();
    EXPECT_EQ(ed.library_level, 0);
    int p1 = map_named("Park 1, layout 1"), p1b = map_named("Park 1, layout 3"), p2 = map_named("Park 2, layout 1");
    ed.choose_map(p1);
    ed.build_library();
    EXPECT_EQ(ed.library_level, 1);
    ed.brush_piece = 0;
    ed.pieces.push_back(Piece{});  // a marker that a rebuild would drop
    size_t n = ed.pieces.size();
    ed.choose_map(p1b);
    ed.build_library();
    EXPECT_EQ(ed.pieces.size(), n);
    EXPECT_EQ(ed.brush_piece, 0);
    ed.choose_map(p2);
    ed.build_library();
    EXPECT_EQ(ed.library_level, 2);
    EXPECT_EQ(ed.brush_piece, -1);
    // The Library describes the ROM's maps, whatever the working maps hold.
    ed.levels.maps[p2].blocks[0].top.tiles.fill(0x0155);
    ed.choose_map(p1);
    ed.build_library();
    ed.choose_map(p2);
    ed.build_library();
    std::vector<LevelMap const*> rom_maps;
    for (LevelMap const& m : ed.rom_levels.maps)
        if (m.level == 2) rom_maps.push_back(&m);
    std::vector<Piece> want = extract_pieces(ed.rom, rom_maps);
    ASSERT_GE(ed.pieces.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(ed.pieces[i].tiles, want[i].tiles);
}

TEST(EdPiecePicture, FloorVariationAndTransparency) {
    GfxSet gfx;
    gfx.tiles.assign(GfxSet::TILE_COUNT * 64, 0);
    for (int t = 0; t < GfxSet::TILE_COUNT; ++t) std::fill_n(&gfx.tiles[t * 64], 64, static_cast<u8>(t & 15));
    LevelMap m;
    m.tile_banks = {1, 2};
    for (int i = 0; i < 256; ++i) m.palette[i] = static_cast<u16>(i * 0x0111 + 0x1000);
    m.ground_tiles[0] = 0x0020;
    signed char var[32];
    for (int i = 0; i < 32; ++i) var[i] = static_cast<signed char>(i);
    Piece p;
    p.width = 3;
    p.height = 2;
    p.tiles = {0x0000, 0x0000, 0xFFFF, 0x0000, 0x0C05, 0x0000};
    p.banks = {0, 0, 0, 0, 3, 0};
    std::vector<u32> px;
    render_piece(gfx, m, var, p, px);
    ASSERT_EQ(px.size(), 24u * 16u);
    auto at = [&](int r, int c) { return px[static_cast<size_t>(8 * r) * 24 + 8 * c]; };
    auto floor_colour = [&](int r, int c) {
        int v = var[(13 * (16 * r + c) + 5) % 32];
        int q = (((1 << 10) | (0x20 + v)) & 0x1FFF) & 15;
        return level_palette_rgb(m.palette[128 + q]);
    };
    EXPECT_EQ(at(0, 0), floor_colour(0, 0));
    EXPECT_EQ(at(0, 1), floor_colour(0, 1));  // variation byte 13 further on
    EXPECT_EQ(at(1, 0), floor_colour(1, 0));  // and 16 further on in the row below
    EXPECT_NE(at(0, 0), at(0, 1));
    EXPECT_EQ(at(0, 2), 0u);                  // an empty cell stays transparent
    // Bank bit: the piece's own bank (3), palette 1: tile (3 << 10) | 5.
    EXPECT_EQ(at(1, 1), level_palette_rgb(m.palette[128 + 16 + 5]));
}

TEST(EdTileCover, GreedyCoverPerKind) {
    using namespace edtest;
    RomSet rom = terrain_rom();
    // Block 0: two ledge tiles; block 1: the same two plus a third; block 2: one ramp; block 3
    // (unused) holds a wall nobody shows.
    TileCanvas t(3, 1);
    t.set(1, 1, LEDGE);
    t.set(2, 1, 0x0800 | LEDGE);
    t.set(17, 1, LEDGE);
    t.set(18, 1, 0x0800 | LEDGE);
    t.set(19, 1, 0x1000 | LEDGE);
    t.set(33, 1, RAMP);
    LevelMap m = t.map();
    LevelBlock wall;
    wall.top.tiles.fill(WALL);
    m.blocks.push_back(wall);

    Editor ed;
    ed.rom = rom;
    ed.rom_levels.maps = {m};
    ed.levels.maps = {m};
    ed.build_library();
    auto kind_count = [&](PieceKind k) {
        return std::count_if(ed.lib_tiles.begin(), ed.lib_tiles.end(),
                             [&](Editor::LibTile const& e) { return e.kind == static_cast<u8>(k); });
    };
    EXPECT_EQ(kind_count(PieceKind::Ledge), 3);
    EXPECT_EQ(kind_count(PieceKind::Ramp), 1);
    EXPECT_EQ(kind_count(PieceKind::Wall), 0);
    EXPECT_EQ(kind_count(PieceKind::Floor), 1);  // the placeholder background
    ASSERT_EQ(ed.cover.size(), 6u);
    EXPECT_EQ(ed.cover[static_cast<int>(PieceKind::Ledge)], std::vector<int>{1});  // holds all three
    EXPECT_EQ(ed.cover[static_cast<int>(PieceKind::Ramp)], std::vector<int>{2});
    EXPECT_TRUE(ed.cover[static_cast<int>(PieceKind::Wall)].empty());
    EXPECT_EQ(ed.cover[static_cast<int>(PieceKind::Floor)], std::vector<int>{0});  // earliest on ties
    EXPECT_EQ(ed.cover_pieces.size(), 3u);  // the unused block is no candidate
    EXPECT_EQ(ed.cover_kinds[1][1 * 16 + 1], static_cast<u8>(PieceKind::Ledge));
    EXPECT_EQ(ed.cover_kinds[1][0], static_cast<u8>(PieceKind::Floor));

    // Every catalogue entry of a kind is in some cover block of that kind.
    for (Editor::LibTile const& e : ed.lib_tiles) {
        bool found = false;
        for (int j : ed.cover[e.kind]) {
            Piece const& p = ed.cover_pieces[j];
            for (int i = 0; i < 256; ++i) found = found || ((p.tiles[i] & 0x3FFF) == e.tile && p.banks[i] == e.bank);
        }
        EXPECT_TRUE(found) << e.tile;
    }
}

}  // namespace
