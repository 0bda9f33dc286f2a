// The editor's undo history, its map and block edits, the canvas view sums and the block
// picture.
#include "editor_fixture.h"

#include <cstring>
#include <functional>
#include <iterator>

namespace {

using edtest::EdWorld;

TEST_F(EdWorld, UndoKeepsSixtyStepsAndClearsRedo) {
    ed.brush_block = 1;
    for (int i = 0; i < 61; ++i) {
        ed.push_undo();
        ed.paint_cell(i % 4, 0);
        town().cells[11] = (i + 1) % 3;  // a change per step, so every step can be told apart
    }
    EXPECT_EQ(ed.undo_stack.size(), 60u);
    // The oldest step left is the second edit's: 60 undos reach the state after the first.
    for (int i = 0; i < 60; ++i) ed.undo();
    EXPECT_EQ(town().cells[11], 1);
    EXPECT_EQ(ed.redo_stack.size(), 60u);
    ed.undo();  // nothing left
    EXPECT_EQ(ed.redo_stack.size(), 60u);

    ed.push_undo();
    EXPECT_TRUE(ed.redo_stack.empty());
}

TEST_F(EdWorld, UndoAcrossAMapSwitchAndRedoIdentity) {
    std::vector<int> before = town().cells;
    sprites::ObjectList list;
    list.entries = {{3, 0x0011}};
    ed.object_lists = {list};
    ed.brush_block = 2;
    ed.push_undo();
    ed.paint_cell(0, 0);
    town().edited = true;
    ed.object_lists[0].entries.push_back({4, 0x0022});
    ed.moved_definitions[7] = {1, 2};
    std::vector<int> after = town().cells;
    std::vector<int> park_before = ed.levels.maps[1].cells;

    ed.choose_map(1);
    ed.levels.maps[1].cells[0] = 1;  // an edit without a step: undo restores only the town
    ed.selected_block = 99;
    ed.undo();
    EXPECT_EQ(ed.map_index, 0);
    EXPECT_EQ(town().cells, before);
    EXPECT_FALSE(town().edited);
    EXPECT_EQ(ed.object_lists[0].entries.size(), 1u);
    EXPECT_TRUE(ed.moved_definitions.empty());
    EXPECT_EQ(ed.levels.maps[1].cells[0], 1);
    EXPECT_EQ(ed.selected_block, -1);
    EXPECT_TRUE(ed.dirty);

    ed.redo();
    EXPECT_EQ(town().cells, after);
    EXPECT_TRUE(town().edited);
    EXPECT_EQ(ed.object_lists[0].entries.size(), 2u);
    EXPECT_EQ(ed.moved_definitions.at(7), (std::pair<u16, u16>{1, 2}));
    (void)park_before;
}

TEST_F(EdWorld, UndoWithEmptyStacksLeavesDirty) {
    ed.dirty = false;
    ed.status = "Ready";
    ed.undo();
    ed.redo();
    EXPECT_FALSE(ed.dirty);
    EXPECT_EQ(ed.status, "Ready");
}

// The status line says which edit an undo or a redo took back or made again, also for an edit
// of a map other than the one in view and after the steps in between were undone and redone
// (the object edits are named in the world objects' tests).
TEST_F(EdWorld, UndoAndRedoNameTheEdit) {
    int park = map_named("Park 1, layout 1");
    ASSERT_GE(park, 0);
    struct Case {
        std::function<void()> edit;
        std::string label;
    } const cases[] = {
        {[&] { ed.selected_cell[0] = 1, ed.selected_cell[1] = 0, ed.make_unique(); }, "Make unique: cell 1,0 of Vantown"},
        {[&] { ed.selected_block = 1, ed.set_zone(true, 0x21); }, "Top zone byte of block 1 of Vantown"},
        {[&] { ed.selected_block = 1, ed.set_zone(false, 0x22); }, "Bottom zone byte of block 1 of Vantown"},
        {[&] { ed.selected_block = 1, ed.apply_stamp_text("9"); }, "Object stamps of block 1 of Vantown"},
        {[&] { ed.push_undo(), town().cells[0] = 2; }, "Edit of Vantown"},
        {[&] { ed.choose_map(park), ed.revert_level(), ed.choose_map(0); }, "Revert Park 1, layout 1 to the original"},
    };
    for (Case const& c : cases) {
        size_t steps = ed.undo_stack.size();
        c.edit();
        ASSERT_EQ(ed.undo_stack.size(), steps + 1) << c.label;
        ed.status = "Ready";
        ed.undo();
        EXPECT_EQ(ed.status, "Undo: " + c.label);
        ed.redo();
        EXPECT_EQ(ed.status, "Redo: " + c.label);
    }
    for (size_t i = std::size(cases); i-- > 0;) {
        ed.undo();
        EXPECT_EQ(ed.status, "Undo: " + cases[i].label);
    }
    for (Case const& c : cases) {
        ed.redo();
        EXPECT_EQ(ed.status, "Redo: " + c.label);
    }
}

TEST_F(EdWorld, StampCopiesSharedBlocksOnce) {
    // Block 0 (A) is used by eight town cells.
    ASSERT_EQ(ed.cells_using(0), 8);
    size_t blocks = town().blocks.size();
    ed.brush_tile = 0x0123;
    EXPECT_TRUE(ed.stamp_brush(16 + 3, 16 + 2));  // cell (1, 1), tile (3, 2)
    EXPECT_EQ(town().blocks.size(), blocks + 1);
    EXPECT_EQ(town().cells[5], static_cast<int>(blocks));
    EXPECT_EQ(ed.cells_using(0), 7);
    EXPECT_EQ(town().blocks.back().top.tiles[2 * 16 + 3], 0x0123);
    EXPECT_TRUE(town().blocks.back().edited);
    EXPECT_TRUE(town().edited);

    ed.brush_tile = 0x0124;
    EXPECT_TRUE(ed.stamp_brush(16 + 4, 16 + 9));  // the same cell, bottom half
    EXPECT_EQ(town().blocks.size(), blocks + 1);
    EXPECT_EQ(town().blocks.back().bottom.tiles[1 * 16 + 4], 0x0124);

    // An equal word changes nothing and leaves the edited flag as it was.
    LevelMap& park = ed.levels.maps[1];
    ed.choose_map(1);
    u16 word = park.blocks[park.cells[0]].top.tiles[0];
    ed.brush_tile = word;
    EXPECT_FALSE(ed.stamp_brush(0, 0));
    EXPECT_FALSE(park.edited);

    // Brush cells outside the map are skipped.
    ed.brush_tile = 0x0777;
    EXPECT_FALSE(ed.stamp_brush(-1, 0));
    EXPECT_FALSE(ed.stamp_brush(0, park.height * 16));
}

TEST_F(EdWorld, StampWarnsAboutBankOneTilesInAnotherZone) {
    // Town: the brush's bank comes from the selected block; here none is selected, so bank1.
    town().blocks[0].top.zone = 0x28;  // page 5 for bank-1 words in block A's top half
    ed.brush_tile = 0x0400 | 0x55;
    ed.status.clear();
    ed.stamp_brush(0, 0);
    EXPECT_EQ(ed.status.rfind("1 tile(s) use tile bank 1", 0), 0u) << ed.status;
    EXPECT_EQ(ed.brush_as_piece().banks[0], town().tile_banks[1]);
    ed.selected_block = 0;
    EXPECT_EQ(ed.brush_as_piece().banks[0], 5);
}

TEST_F(EdWorld, MakeUniqueOnlyForABlockIndex) {
    ed.selected_cell[0] = 1;
    ed.selected_cell[1] = 0;
    size_t blocks = town().blocks.size();
    ed.make_unique();
    EXPECT_EQ(town().blocks.size(), blocks + 1);
    EXPECT_EQ(town().cells[1], static_cast<int>(blocks));
    EXPECT_EQ(ed.selected_block, static_cast<int>(blocks));
    EXPECT_EQ(ed.undo_stack.size(), 1u);
    EXPECT_EQ(ed.status, "Cell 1,0 now has its own copy, block " + std::to_string(blocks));

    // A cell holding no block has nothing to copy (a negative index would read blocks[-1]).
    town().cells[2] = -1;
    ed.selected_cell[0] = 2;
    ed.make_unique();
    EXPECT_EQ(town().blocks.size(), blocks + 1);
    EXPECT_EQ(ed.undo_stack.size(), 1u);
}

TEST_F(EdWorld, BlocksInMapOrder) {
    // Town cells: A B A B / B A C A / A A A A, with an unused block appended.
    town().blocks.push_back(town().blocks[0]);
    town().cells = {1, 2, 1, 2, 2, 1, 0, 1, 1, 1, 1, 1};
    EXPECT_EQ(ed.blocks_in_order(), (std::vector<int>{1, 2, 0, 3}));
    ed.blocks_in_map_order = false;
    EXPECT_EQ(ed.blocks_in_order(), (std::vector<int>{0, 1, 2, 3}));
}

// The squares between two samples of a drag: every square the segment passes, each beside the
// one before, in order; across a corner the square on the x side comes first.
TEST(EdStroke, SquaresOnASegment) {
    using Squares = std::vector<std::pair<int, int>>;
    struct Case {
        double x0, y0, x1, y1;
        Squares squares;
    } const cases[] = {
        {0.5, 0.5, 0.9, 0.1, {{0, 0}}},
        {0.5, 0.5, 3.5, 0.5, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {3.5, 0.5, 0.5, 0.5, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {0.5, 2.5, 0.5, -0.5, {{0, 2}, {0, 1}, {0, 0}, {0, -1}}},
        {0.5, 0.5, 2.5, 2.5, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}},
        {0.2, 0.9, 2.9, 1.1, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
        {-1.5, 0.5, 1.5, 1.5, {{-2, 0}, {-1, 0}, {0, 0}, {0, 1}, {1, 1}}},
        {1.0, 1.0, 1.0, 3.0, {{1, 1}, {1, 2}, {1, 3}}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(squares_on_segment(c.x0, c.y0, c.x1, c.y1), c.squares)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
}

TEST_F(EdWorld, ViewFitAndWheelZoom) {
    town().width = 64;
    town().height = 32;
    ed.fit_view(1000, 600);
    EXPECT_FLOAT_EQ(ed.zoom, 0.1220703125f);
    EXPECT_FALSE(ed.fit_request);

    // At the limits the zoom stays and the map point under the mouse stays put.
    ed.zoom = Editor::MIN_ZOOM;
    ed.scroll[0] = 30;
    ed.scroll[1] = -40;
    ed.wheel_zoom(200, 100, false);
    EXPECT_FLOAT_EQ(ed.zoom, Editor::MIN_ZOOM);
    EXPECT_FLOAT_EQ(ed.scroll[0], 30);
    EXPECT_FLOAT_EQ(ed.scroll[1], -40);
    ed.zoom = Editor::MAX_ZOOM;
    ed.wheel_zoom(200, 100, true);
    EXPECT_FLOAT_EQ(ed.zoom, Editor::MAX_ZOOM);

    ed.zoom = 0.5f;
    float map_x = (200 - ed.scroll[0]) / ed.zoom;
    ed.wheel_zoom(200, 100, true);
    EXPECT_FLOAT_EQ(ed.zoom, 0.575f);
    EXPECT_NEAR((200 - ed.scroll[0]) / ed.zoom, map_x, 1e-3);
}

TEST_F(EdWorld, BlockEditorStampsZonesAndStampText) {
    ed.selected_block = 1;
    // Top zone bytes keep 7 bits; the bottom keeps all 8.
    ed.set_zone(true, 0xC8);
    ed.set_zone(false, 0xC8);
    EXPECT_EQ(town().blocks[1].top.zone, 0x48);
    EXPECT_EQ(town().blocks[1].bottom.zone, 0xC8);
    EXPECT_EQ(ed.undo_stack.size(), 2u);

    struct Case {
        char const* text;
        std::vector<u8> stamps;
    } const cases[] = {
        {"3, 300,-2,x, ,7", {3, 254, 0, 0, 7}},
        {"", {}},
        {" 12 ,  4", {12, 4}},
        {"99999999999999999999", {254}},  // saturates, no overflow
    };
    for (Case const& c : cases) EXPECT_EQ(Editor::parse_stamps(c.text), c.stamps) << c.text;

    // Block B holds stamps {5, 6}: the same list with blanks records nothing.
    ASSERT_EQ(town().blocks[1].stamps, (std::vector<u8>{5, 6}));
    size_t steps = ed.undo_stack.size();
    ed.apply_stamp_text(" 5 , 6 ");
    EXPECT_EQ(ed.undo_stack.size(), steps);
    ed.apply_stamp_text("5,6,7");
    EXPECT_EQ(ed.undo_stack.size(), steps + 1);
    EXPECT_EQ(town().blocks[1].stamps, (std::vector<u8>{5, 6, 7}));
    EXPECT_TRUE(town().blocks[1].edited);

    // A piece brush whose words all match leaves no undo step.
    Piece p;
    p.width = 2;
    p.height = 1;
    p.tiles = {town().blocks[1].top.tiles[0], town().blocks[1].top.tiles[1]};
    p.banks = {0, 0};
    ed.pieces = {p};
    ed.brush_piece = 0;
    steps = ed.undo_stack.size();
    EXPECT_FALSE(ed.block_stamp_piece(0, 0));
    EXPECT_EQ(ed.undo_stack.size(), steps);
    ed.pieces[0].tiles = {0x0201, 0x0202};
    EXPECT_TRUE(ed.block_stamp_piece(15, 15));  // cut at the block's right edge
    EXPECT_EQ(town().blocks[1].bottom.tiles[7 * 16 + 15], 0x0201);

    // Right click picks the word's parts.
    town().blocks[1].top.tiles[0] = 0xDC05;
    ed.block_pick_tile(0, 0);
    EXPECT_EQ(ed.brush_tile, 0xDC05);
    EXPECT_EQ(ed.brush_bank, 1);
    EXPECT_EQ(ed.brush_palette, 3);
    EXPECT_EQ(ed.brush_priority, 3);
    EXPECT_EQ(ed.brush_piece, -1);
}

TEST(EdBlockPicture, VariationZonePageAndColours) {
    GfxSet gfx;
    gfx.tiles.assign(GfxSet::TILE_COUNT * 64, 0);
    // Every tile's pixels hold the tile number's low 4 bits, so a pixel names its tile.
    for (int t = 0; t < GfxSet::TILE_COUNT; ++t)
        std::fill_n(&gfx.tiles[t * 64], 64, static_cast<u8>(t & 15));
    LevelMap m;
    m.town = true;
    m.tile_banks = {2, 3};
    for (int i = 0; i < 256; ++i) m.palette[i] = static_cast<u16>(i * 0x0101);
    m.ground_tiles[1] = 0x0040;  // floor tile 0x40 of bank 0's page
    signed char variation[32];
    for (int i = 0; i < 32; ++i) variation[i] = static_cast<signed char>(i - 3);
    LevelBlock b;
    b.top.tiles.fill(0x0001);             // placeholders
    b.bottom.zone = 0x28;                 // page 5 for bank-1 words
    b.bottom.tiles.fill(0x0400 | 0x0807); // bank bit, palette 1, tile 7
    b.top.tiles[5] = 0x0002;              // a placeholder without a floor tile

    std::vector<u32> px = render_block(gfx, m, variation, b);
    ASSERT_EQ(px.size(), 128u * 128u);
    auto pixel_of_tile = [&](int k) { return px[static_cast<size_t>(k / 16) * 8 * 128 + (k % 16) * 8]; };
    for (int k : {0, 1, 2, 17, 100}) {
        int v = variation[(13 * k + 5) & 31];
        u16 w = static_cast<u16>(0x40 + v);  // palette 0, page 2
        int q = (((2 << 10) | (w & 0x3FF)) & 0x1FFF) & 15;
        EXPECT_EQ(pixel_of_tile(k), level_palette_rgb(m.palette[128 + q])) << k;
    }
    EXPECT_EQ(pixel_of_tile(5), level_palette_rgb(m.palette[128 + 2]));  // drawn as stored
    EXPECT_EQ(pixel_of_tile(128), level_palette_rgb(m.palette[128 + 16 + 7]));
    // Outside the town the zone byte is ignored: bank1 (3) is used.
    m.town = false;
    for (int t = 0; t < GfxSet::TILE_COUNT; ++t)
        std::fill_n(&gfx.tiles[t * 64], 64, static_cast<u8>((t >> 10) + 1));
    px = render_block(gfx, m, variation, b);
    EXPECT_EQ(pixel_of_tile(128), level_palette_rgb(m.palette[128 + 16 + 4]));
    m.town = true;
    px = render_block(gfx, m, variation, b);
    EXPECT_EQ(pixel_of_tile(128), level_palette_rgb(m.palette[128 + 16 + 6]));
}

}  // namespace
