// Map objects over LevelWorld's town: the shown list, adding to full lists and empty cells,
// dragging a shared place, fixed objects, and what that means for saving.
#include "editor_fixture.h"


namespace {

using namespace testsupport;

using edtest::TOWN_CELL;

bool ends_with(std::string const& s, std::string const& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

struct EdObjects : edtest::EdWorld {
    void SetUp() override {
        edtest::add_town_objects(world.image);
        start();
        ASSERT_TRUE(ed.sprites_ok);
    }
    std::vector<Editor::Shown> listed() {
        std::vector<Editor::Shown> out;
        for (auto const& s : ed.shown_objects())
            if (s.list >= 0) out.push_back(s);
        return out;
    }
};

TEST_F(EdObjects, TownShowsItsListAndTheStagesList) {
    auto shown = listed();
    ASSERT_EQ(shown.size(), 3u);  // two town objects and stage 1's
    EXPECT_EQ(shown[0].object.definition, 830);
    EXPECT_DOUBLE_EQ(shown[0].object.x, 256 + (0x1400 + 64) / 64.0);
    ed.town_stage = 2;
    EXPECT_EQ(listed().size(), 2u);
    EXPECT_FALSE(ed.objects_differ());
}

TEST_F(EdObjects, AddingToAFullTownListOrAnEmptyCell) {
    ed.place_type = 20;
    ed.place_list = 0;
    ed.placing = true;
    ed.place_object(256 + 10, 3 * 256 + 10);
    EXPECT_EQ(ed.status, "The town list is full (2 objects); remove one first");
    EXPECT_EQ(ed.object_lists[0].entries.size(), 2u);
    EXPECT_FALSE(ed.placing);
    EXPECT_TRUE(ed.undo_stack.empty());

    ed.place_list = 1;
    ed.place_object(5, 5);  // cell 0,0 has no places
    EXPECT_EQ(ed.status, "This cell has no places for objects (the game's cells define where objects can stand)");

    // Into stage 1's list, on the nearest of the cell's four places: place 2 lies at x 384 + 0x2400/64 + 1.
    ed.place_object(256 + 0x2400 / 64.0 + 2, 4 * 256 - 0x0800 / 64.0 + 2);
    ASSERT_EQ(ed.object_lists[1].entries.size(), 2u);
    EXPECT_EQ(ed.object_lists[1].entries[1], (std::pair<u16, u16>{20, TOWN_CELL | 2 << 9}));
    // 98 bytes for the stage lists: stage 1's two objects and its end take 10, the six empty
    // lists share one end of 2, which leaves 86, room for 21 more.
    EXPECT_TRUE(ends_with(ed.status, "); the stage lists have room for 21 more")) << ed.status;
    EXPECT_EQ(ed.selected_list, 1);
    EXPECT_EQ(ed.selected_entry, 1);
    EXPECT_TRUE(ed.objects_differ());
    ed.undo();
    EXPECT_FALSE(ed.objects_differ());
}

// Objects are added only while the mod can hold them: the stage lists given 12 bytes (stage 1's
// object and its end, stages 2-7 sharing one end 4 bytes on) take one more object, saved, and
// refuse the next, which would not save; the town list, once it has room, fills up.
TEST(EdObjectRoom, AnObjectTheModCannotHoldIsRefused) {
    LevelWorld world;
    edtest::add_town_objects(world.image);
    for (int s = 2; s <= 7; ++s) put_stage_list(world.image, s, 0x6C0A, {});
    Editor ed;
    ed.rom = world.rom;
    std::string err;
    ASSERT_TRUE(ed.load_rom(err)) << err;
    ASSERT_TRUE(ed.sprites_ok);
    double const x = 256 + 0x2400 / 64.0 + 2, y = 4 * 256 - 0x0800 / 64.0 + 2;  // place 2 of the town cell
    ed.place_type = 20;
    ed.place_list = 1;
    ed.place_object(x, y);
    ASSERT_EQ(ed.object_lists[1].entries.size(), 2u) << ed.status;
    EXPECT_TRUE(ends_with(ed.status, "); the stage lists are now full")) << ed.status;
    TempDir dir;
    EXPECT_TRUE(ed.save_mod(dir.file("one.kyxmod"), err)) << err;

    ed.place_object(x, y);
    EXPECT_EQ(ed.status,
              "Not added: the stage lists need 16 bytes, 12 are available; remove an object from a stage list first");
    EXPECT_EQ(ed.object_lists[1].entries.size(), 2u);
    EXPECT_EQ(ed.undo_stack.size(), 1u);
    EXPECT_EQ(ed.selected_entry, 1);
    EXPECT_TRUE(ed.save_mod(dir.file("two.kyxmod"), err)) << err;

    // The town list holds as many as it had: with one removed, one goes in and fills it.
    ed.selected_list = 0;
    ed.selected_entry = 1;
    ed.remove_selected_object();
    ed.place_list = 0;
    ed.place_object(x, y);
    ASSERT_EQ(ed.object_lists[0].entries.size(), 2u) << ed.status;
    EXPECT_TRUE(ends_with(ed.status, "); the town list is now full")) << ed.status;
    EXPECT_TRUE(ed.save_mod(dir.file("three.kyxmod"), err)) << err;
}

TEST_F(EdObjects, DraggingASharedPlaceMovesEveryObjectOnIt) {
    auto shown = listed();
    ed.object_selected = true;
    ed.selected_list = shown[0].list;
    ed.selected_entry = shown[0].entry;
    ed.selected_object = shown[0].object;
    ed.grab_offset[0] = ed.grab_offset[1] = 0;
    ed.drag_selected(shown[0].object.x + 10, shown[0].object.y - 4);
    ed.drag_selected(shown[0].object.x + 20, shown[0].object.y - 8);
    EXPECT_EQ(ed.undo_stack.size(), 1u);  // one step a drag
    ASSERT_EQ(ed.moved_definitions.count(830), 1u);
    EXPECT_EQ(ed.moved_definitions[830], (std::pair<u16, u16>{0x1400 + 20 * 64, 0x0800 + 8 * 64}));
    shown = listed();
    EXPECT_DOUBLE_EQ(shown[0].object.x, shown[1].object.x);
    EXPECT_DOUBLE_EQ(shown[0].object.y, shown[1].object.y);
    EXPECT_TRUE(ed.objects_differ());

    TempDir dir;
    std::string err;
    ASSERT_TRUE(ed.save_mod(dir.file("m.kyxmod"), err)) << err;

    // Moved back onto its ROM words: nothing differs any more.
    ed.moved_definitions[830] = {0x1400, 0x0800};
    EXPECT_FALSE(ed.objects_differ());
    EXPECT_FALSE(ed.save_mod(dir.file("n.kyxmod"), err));
    EXPECT_EQ(err, "no level or object differs from the original");

    // The words are clamped to 14 bits.
    ed.drag_undo_done = false;
    ed.drag_selected(-5000, 99999);
    EXPECT_EQ(ed.moved_definitions[830], (std::pair<u16, u16>{0, 0}));
}

TEST_F(EdObjects, FixedObjectsStayPut) {
    auto shown = listed();
    ed.object_selected = true;
    ed.selected_list = -1;
    ed.selected_entry = -1;
    ed.selected_object = shown[0].object;
    ed.drag_selected(0, 0);
    ed.remove_selected_object();
    EXPECT_TRUE(ed.moved_definitions.empty());
    EXPECT_EQ(ed.object_lists[0].entries.size(), 2u);
    EXPECT_TRUE(ed.undo_stack.empty());

    ed.selected_list = 0;
    ed.selected_entry = 1;
    ed.remove_selected_object();
    EXPECT_EQ(ed.object_lists[0].entries.size(), 1u);
    EXPECT_EQ(ed.status, "Removed the object");
    EXPECT_EQ(ed.selected_list, -1);
}

}  // namespace
