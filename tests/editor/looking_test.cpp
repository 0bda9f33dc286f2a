// Looking changes no document: a level mod with values at the ends of what its fields show,
// opened and drawn with every tool, map and Library tab for some frames without a key or a
// click, stays as it was opened, unmarked, with nothing to undo, and saves to the same bytes.
#include "editor_fixture.h"

#include <imgui.h>

#include <functional>
#include <memory>

namespace {

using namespace testsupport;

struct EdLooking : edtest::EdWorld {
    std::unique_ptr<edtest::SoftwareEditor> screen;

    void SetUp() override {
        edtest::video_without_display();
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        edtest::add_town_objects(world.image);
        EdWorld::SetUp();
        ASSERT_TRUE(ed.sprites_ok);
        screen = std::make_unique<edtest::SoftwareEditor>(ed);
        ASSERT_NE(ed.renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        screen.reset();
        SDL_Quit();
    }
};

// What a mod's document is: every map's cells and blocks, the object lists and moved places.
struct Document {
    std::vector<LevelMap> maps;
    std::vector<sprites::ObjectList> lists;
    std::map<int, std::pair<u16, u16>> moved;

    explicit Document(Editor const& ed) : maps(ed.levels.maps), lists(ed.object_lists), moved(ed.moved_definitions) {}
    // The first difference from `o`, or empty.
    std::string differs(Document const& o) const {
        if (maps.size() != o.maps.size()) return "the number of maps";
        for (size_t m = 0; m < maps.size(); ++m) {
            LevelMap const &a = maps[m], &b = o.maps[m];
            if (a.cells != b.cells || a.cell_alt != b.cell_alt) return a.name + ": its cells";
            if (a.edited != b.edited) return a.name + ": its edited mark";
            if (a.blocks.size() != b.blocks.size()) return a.name + ": the number of blocks";
            for (size_t k = 0; k < a.blocks.size(); ++k)
                if (!(a.blocks[k] == b.blocks[k])) return a.name + ": block " + std::to_string(k);
        }
        if (lists.size() != o.lists.size()) return "the number of object lists";
        for (size_t l = 0; l < lists.size(); ++l)
            if (lists[l].entries != o.lists[l].entries) return "object list " + std::to_string(l);
        if (moved != o.moved) return "the moved places";
        return "";
    }
};

TEST_F(EdLooking, DrawingEveryPanelChangesNoMod) {
    // The mod: town block 0 with both zone bytes at their tops, block 1 with both at 0 and a
    // stamp list longer than its field shows, listed objects of the last type and of one past
    // the types' list.
    LevelMap& t = town();
    ASSERT_GE(t.blocks.size(), 2u);
    ed.push_undo();
    t.blocks[0].top.zone = 0x7F;
    t.blocks[0].bottom.zone = 0xFF;
    t.blocks[1].top.zone = t.blocks[1].bottom.zone = 0;
    t.blocks[1].stamps.assign(90, 0x7F);
    t.blocks[0].edited = t.blocks[1].edited = t.edited = true;
    ASSERT_FALSE(ed.object_lists.empty());
    ASSERT_FALSE(ed.object_lists[0].entries.empty());
    ASSERT_GE(ed.object_lists[0].entries.size(), 2u);
    ed.object_lists[0].entries[0].first = u16(ed.sprites.types.size() - 1);
    ed.object_lists[0].entries[1].first = u16(ed.sprites.types.size() + 50);
    TempDir dir;
    ed.exe_dir = dir.path() + "/";
    std::string err;
    std::string const path = dir.file("edge.kyxmod");
    ASSERT_TRUE(ed.save_mod(path, err)) << err;
    std::string const bytes = read_text(path);

    struct View {
        char const* name;
        std::function<void(Editor&)> set;
    };
    int const last_map = int(ed.levels.maps.size()) - 1;
    View const views[] = {
        {"the block of top zones, Prefabs",
         [](Editor& e) {
             e.selected_block = 0;
             e.library_tab = 0;
         }},
        {"the block of many stamps, Parts",
         [](Editor& e) {
             e.selected_block = 1;
             e.library_tab = 4;
             e.show_zone_bytes = e.show_alt_cells = true;
         }},
        {"painting blocks, Tiles",
         [](Editor& e) {
             e.tool = 1;
             e.brush_block = 1;
             e.library_tab = 1;
         }},
        {"stamping, All tiles",
         [](Editor& e) {
             e.tool = 2;
             e.library_tab = 2;
         }},
        {"the object of the last type, Sprites",
         [](Editor& e) {
             e.tool = 3;
             e.library_tab = 3;
             auto shown = e.shown_objects();
             for (Editor::Shown const& s : shown)
                 if (s.list == 0 && s.entry == 0) {
                     e.object_selected = true;
                     e.selected_list = 0;
                     e.selected_entry = 0;
                     e.selected_object = s.object;
                 }
             e.sprite_view = 1;
             e.selected_type = int(e.sprites.types.size()) - 1;
         }},
        {"the object past the types, Sprites",
         [](Editor& e) {
             e.tool = 3;
             e.library_tab = 3;
             for (Editor::Shown const& s : e.shown_objects())
                 if (s.list == 0 && s.entry == 1) {
                     e.object_selected = true;
                     e.selected_list = 0;
                     e.selected_entry = 1;
                     e.selected_object = s.object;
                 }
         }},
        {"a park", [](Editor& e) { e.choose_map(1); }},
        {"the last map", [last_map](Editor& e) { e.choose_map(last_map); }},
    };
    for (View const& v : views) {
        SCOPED_TRACE(v.name);
        ASSERT_TRUE(ed.open_levels(path, err)) << err;
        Document const opened(ed);
        screen->frames(2);
        v.set(ed);
        screen->frames(6);
        EXPECT_EQ(Document(ed).differs(opened), "");
        EXPECT_FALSE(ed.dirty);
        EXPECT_TRUE(ed.undo_stack.empty());
        std::string const again = dir.file("again.kyxmod");
        ASSERT_TRUE(ed.save_mod(again, err)) << err;
        EXPECT_TRUE(read_text(again) == bytes) << "the save writes what was opened";
    }
}

}  // namespace
