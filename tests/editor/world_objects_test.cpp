// The map objects of GameWorld's town edited through the editor's window: whole frames on SDL's
// software renderer with the mouse and keys injected, as the user clicks, drags and types.
// Objects are selected, dragged, retyped in the Object panel, removed with its button and with
// Delete, and added on the cell of the town's start view; an edit the stage lists could not hold
// is refused with their room, or made in every stage that shares the list when the user takes
// that; the mod saves and opens again as edited; and the game given the mod draws the objects
// where the editor placed them.
#include "editor_fixture.h"
#include "support/bounded_run.h"
#include "support/game_world.h"
#include "support/game_world_map.h"
#include "support/imgui_typing.h"
#include "support/sprite_on_screen.h"
#include "support/test_paths.h"

#include <imgui.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using testsupport::GameWorld;
using testsupport::TempDir;

using Entry = std::pair<u16, u16>;
using Entries = std::vector<Entry>;

// A cell word: place k of cell (column, row).
constexpr u16 cell_word(int column, int row, int k) { return static_cast<u16>(k << 9 | column << 4 | row); }

// The world's lists: the town's (list 0), then stages 1-7 (lists 1-7).
constexpr int TOWN = 0;
constexpr int stage_list(int s) { return s; }
// The town list's last entry, the sign on the ride's cell.
constexpr Entry RIDE{testsupport::RIDE_SIGN, cell_word(testsupport::RIDE_CELL_X, testsupport::RIDE_CELL_Y, 0)};

struct EdWorldObjects : ::testing::Test {
    static inline GameWorld* world = nullptr;
    Editor ed;
    std::unique_ptr<edtest::SoftwareEditor> screen;
    ImVec2 origin;  // the map canvas's top-left corner on the screen

    static void SetUpTestSuite() { world = new GameWorld; }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }

    void SetUp() override {
        edtest::video_without_display();
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        ed.rom = world->rom;
        std::string err;
        ASSERT_TRUE(ed.load_rom(err)) << err;
        ASSERT_TRUE(ed.sprites_ok);
        screen = std::make_unique<edtest::SoftwareEditor>(ed);
        ASSERT_NE(ed.renderer, nullptr) << SDL_GetError();
        frames(2);
        click(item("Map", "Objects"));
        ASSERT_EQ(ed.tool, 3);
        look_at(2900, 2000);
    }
    void TearDown() override {
        screen.reset();
        SDL_Quit();
    }

    void frames(int n) { screen->frames(n); }
    void move_to(ImVec2 p) {
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        frames(1);
    }
    void click(ImVec2 p) {
        move_to(p);
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        frames(1);
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        frames(1);
    }
    // The left button held from `from` to `to`, in four moves.
    void drag(ImVec2 from, ImVec2 to) {
        move_to(from);
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        frames(1);
        for (int i = 1; i <= 4; ++i)
            move_to(ImVec2(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4));
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        frames(1);
    }
    void key(ImGuiKey k) {
        ImGui::GetIO().AddKeyEvent(k, true);
        frames(1);
        ImGui::GetIO().AddKeyEvent(k, false);
        frames(1);
    }
    // The centre of item `label` of window `window` as the last frame drew it.
    ImVec2 item(char const* window, char const* label) {
        ImGuiWindow* w = testsupport::find_window(window);
        EXPECT_NE(w, nullptr) << window;
        ImRect r;
        if (!w || !testsupport::item_rect(w, testsupport::item_id(w, {label}), [&] { frames(1); }, r)) {
            ADD_FAILURE() << "no item " << label << " in " << window;
            return {};
        }
        return r.GetCenter();
    }
    // The Object panel is the block editor's window (ImGui keeps the title it first had).
    ImVec2 panel_item(char const* label) {
        return item(testsupport::find_window("Object###blockeditor") ? "Object###blockeditor" : "Block editor###blockeditor",
                    label);
    }

    // The map at zoom 1 with map point (x, y) in the canvas's middle.
    void look_at(float x, float y) {
        ed.centre_zoom = 1;
        ed.centre_point[0] = x;
        ed.centre_point[1] = y;
        frames(2);
        // The canvas clips its drawing to itself: the Map window's largest clip below its
        // title bar.
        ImGuiWindow* map = testsupport::find_window("Map");
        ASSERT_NE(map, nullptr);
        float area = 0;
        for (ImDrawCmd const& c : map->DrawList->CmdBuffer) {
            float a = (c.ClipRect.z - c.ClipRect.x) * (c.ClipRect.w - c.ClipRect.y);
            if (c.ClipRect.y > map->InnerRect.Min.y + 1 && a > area) {
                area = a;
                origin = ImVec2(c.ClipRect.x, c.ClipRect.y);
            }
        }
        ASSERT_GT(area, 0);
    }
    ImVec2 on_screen(double x, double y) const {
        return ImVec2(origin.x + ed.scroll[0] + static_cast<float>(x) * ed.zoom,
                      origin.y + ed.scroll[1] + static_cast<float>(y) * ed.zoom);
    }
    // The object shown for entry `entry` of list `list`; its frame stands 16 pixels tall on
    // its point.
    sprites::MapObject shown(int list, int entry) const {
        for (Editor::Shown const& s : ed.shown_objects())
            if (s.list == list && s.entry == entry) return s.object;
        ADD_FAILURE() << "no object for list " << list << " entry " << entry;
        return {};
    }
    ImVec2 on_object(int list, int entry) const {
        sprites::MapObject o = shown(list, entry);
        return on_screen(o.x, o.y - 8);
    }
    // A canvas point near its top-left corner, where no object stands in the views looked at.
    ImVec2 empty_canvas() const { return ImVec2(origin.x + 40, origin.y + 40); }

    // Chooses type `type` in the combo `combo` of the Object panel.
    void choose_type(char const* combo, int type) {
        click(panel_item(combo));
        ImGuiWindow* popup = ImGui::GetCurrentContext()->NavWindow;
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->Flags & ImGuiWindowFlags_Popup) << popup->Name;
        sprites::ObjectType const& t = ed.sprites.types[size_t(type)];
        std::string label = std::to_string(type) + " " + (t.name.empty() ? "?" : t.name) + " (" +
                            sprites::category_name(t.category) + ")";
        // Scrolled with the wheel until the entry shows, then clicked.
        frames(1);
        for (int i = 0; i < 60; ++i) {
            ImRect r;
            bool ok = testsupport::item_rect(popup, testsupport::item_id(popup, {label.c_str()}), [&] { frames(1); }, r);
            ASSERT_TRUE(ok);
            if (popup->InnerClipRect.Contains(r.GetCenter())) {
                click(r.GetCenter());
                return;
            }
            move_to(popup->InnerClipRect.GetCenter());
            ImGui::GetIO().AddMouseWheelEvent(0, r.GetCenter().y > popup->InnerClipRect.Max.y ? -1.0f : 1.0f);
            frames(1);
        }
        FAIL() << "the combo does not show " << label;
    }
    void select(int list, int entry) {
        click(on_object(list, entry));
        ASSERT_TRUE(ed.object_selected);
        ASSERT_EQ(ed.selected_list, list);
        ASSERT_EQ(ed.selected_entry, entry);
    }
    Entries entries(int list) const { return ed.object_lists[size_t(list)].entries; }
};

// The world as the editor opens it: the town list and the stages' lists with their objects
// where the world puts them, nothing differing.
TEST_F(EdWorldObjects, TheWorldsListsShowOnTheTown) {
    EXPECT_EQ(entries(TOWN), (Entries{{92, cell_word(10, 6, 0)}, {93, cell_word(12, 7, 1)}, {92, cell_word(12, 7, 0)}, RIDE}));
    EXPECT_EQ(entries(stage_list(1)), (Entries{{95, cell_word(11, 8, 0)}, {95, cell_word(11, 8, 1)}}));
    EXPECT_EQ(entries(stage_list(2)), entries(stage_list(3)));
    EXPECT_EQ(ed.object_lists[2].address, ed.object_lists[3].address);  // one copy
    EXPECT_FALSE(ed.objects_differ());
    sprites::MapObject o = shown(TOWN, 0);
    EXPECT_EQ(o.definition, 824);
    EXPECT_DOUBLE_EQ(o.x, 10 * 256 + testsupport::place_x_word(0) / 64.0);
    EXPECT_DOUBLE_EQ(o.y, 7 * 256 - testsupport::PLACE_Y_WORD / 64.0);
    ASSERT_GE(o.frame, 0);
    EXPECT_NE(ed.sprites.frame(static_cast<u16>(o.frame)), nullptr);
}

// Selected with a click, a town object is dragged by its place, another retyped in the Object
// panel, a stage object removed with its button and a town object with Delete; each is one undo
// step, and undoing them all leaves nothing differing from the ROM.
TEST_F(EdWorldObjects, SelectDragRetypeRemoveAndDelete) {
    select(TOWN, 0);
    sprites::MapObject const before = shown(TOWN, 0);
    ImVec2 a = on_object(TOWN, 0);
    drag(a, ImVec2(a.x + 40, a.y - 24));
    ASSERT_EQ(ed.moved_definitions.count(824), 1u);
    EXPECT_EQ(ed.moved_definitions[824],
              (std::pair<u16, u16>{testsupport::place_x_word(0) + 40 * 64, testsupport::PLACE_Y_WORD + 24 * 64}));
    sprites::MapObject const after = shown(TOWN, 0);
    EXPECT_DOUBLE_EQ(after.x, before.x + 40);
    EXPECT_DOUBLE_EQ(after.y, before.y - 24);
    EXPECT_EQ(ed.undo_stack.size(), 1u);

    select(TOWN, 1);
    choose_type("##seltype", 92);
    EXPECT_EQ(entries(TOWN)[1], (Entry{92, cell_word(12, 7, 1)}));
    EXPECT_EQ(shown(TOWN, 1).frame, shown(TOWN, 2).frame);  // now drawn as the other 92
    EXPECT_EQ(ed.undo_stack.size(), 2u);

    select(stage_list(1), 1);
    click(panel_item("Remove"));
    EXPECT_EQ(ed.status, "Removed the object");
    EXPECT_EQ(entries(stage_list(1)), (Entries{{95, cell_word(11, 8, 0)}}));
    EXPECT_FALSE(ed.object_selected);

    select(TOWN, 2);
    move_to(empty_canvas());
    key(ImGuiKey_Delete);
    EXPECT_EQ(entries(TOWN), (Entries{{92, cell_word(10, 6, 0)}, {92, cell_word(12, 7, 1)}, RIDE}));
    EXPECT_EQ(ed.undo_stack.size(), 4u);
    EXPECT_TRUE(ed.objects_differ());

    // Each undo names the edit it takes back, the last first.
    for (char const* edit : {"Remove object", "Remove object", "Object type", "Move object"}) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        key(ImGuiKey_Z);
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        frames(1);
        EXPECT_EQ(ed.status, std::string("Undo: ") + edit);
    }
    EXPECT_TRUE(ed.moved_definitions.empty());
    EXPECT_FALSE(ed.objects_differ());
}

// Stages 2 and 3 share one copy of their list, and the stage lists fill their area: a retype or
// a removal in one of them alone would need room the area does not have. The edit is refused at
// once with the lists' room, by the panel and by Delete alike, and nothing changes; the user is
// asked, once and naming both stages, whether to make it in both, and only a yes does (a box
// that cannot be shown, or Cancel, changes nothing). Every state left saves.
TEST_F(EdWorldObjects, StageEditsTheListsCannotHoldAreRefusedWithTheirRoom) {
    testsupport::type_into_field(item("Map", "Stage"), [&] { frames(1); }, "2");
    ASSERT_EQ(ed.town_stage, 2);
    look_at(13 * 256 + 64, 9 * 256 + 64);
    Entries const both = entries(stage_list(2));
    std::string const shared = "; stages 2 and 3 share these objects, and the edit fits only made in each of them";
    auto unchanged = [&] {
        EXPECT_EQ(entries(stage_list(2)), both);
        EXPECT_EQ(entries(stage_list(3)), both);
        EXPECT_TRUE(ed.undo_stack.empty());
    };
    select(stage_list(2), 0);
    choose_type("##seltype", 95);
    EXPECT_EQ(ed.status, "Not changed: the stage lists need 32 bytes, 22 are available" + shared);
    unchanged();
    select(stage_list(2), 1);
    click(panel_item("Remove"));
    EXPECT_EQ(ed.status, "Not removed: the stage lists need 28 bytes, 22 are available" + shared);
    unchanged();
    move_to(empty_canvas());
    ed.status.clear();
    key(ImGuiKey_Delete);
    EXPECT_EQ(ed.status, "Not removed: the stage lists need 28 bytes, 22 are available" + shared);
    unchanged();

    std::vector<std::string> asked;
    bool answer = false;
    ed.ask = [&](std::string const& message, std::string const& button) {
        asked.push_back(message + " [" + button + "]");
        return answer;
    };
    key(ImGuiKey_Delete);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(ed.status, "Not removed: the stage lists need 28 bytes, 22 are available" + shared);
    unchanged();
    answer = true;
    key(ImGuiKey_Delete);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1],
              "Stages 2 and 3 hold the same objects, which the mod keeps once, and the stage lists have no room to "
              "keep them apart (the stage lists need 28 bytes, 22 are available).\n\nRemove this object from stages "
              "2 and 3? [Remove from stages 2 and 3]");
    EXPECT_EQ(ed.status, "Removed the object from stages 2 and 3");
    EXPECT_EQ(entries(stage_list(2)), (Entries{both[0]}));
    EXPECT_EQ(entries(stage_list(3)), (Entries{both[0]}));
    EXPECT_EQ(ed.undo_stack.size(), 1u);
    TempDir dir;
    std::string err;
    EXPECT_TRUE(ed.save_mod(dir.file("both.kyxmod"), err)) << err;

    select(stage_list(2), 0);
    answer = false;
    choose_type("##seltype", 95);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(ed.status, "Not changed: the stage lists need 24 bytes, 22 are available" + shared);
    EXPECT_EQ(entries(stage_list(2)), (Entries{both[0]}));
    EXPECT_TRUE(ed.save_mod(dir.file("again.kyxmod"), err)) << err;
}

// Where the game drew the object in slot `slot` of the RAM dumps `ram` (that frame's), `before`
// (the frame before) of the screenshot `shot`: sprite_at.py finds the object's frame there, as
// the RAM places it; "ok ..." or what differs.
std::string judge(Editor const& ed, std::string const& shot, std::vector<u8> const& before, std::vector<u8> const& ram,
                  int slot) {
    std::string verdict = "no frame";
    for (std::vector<u8> const* r : {&before, &ram}) {
        testsupport::PlacedObject const p = testsupport::placed_object(ed.sprites, *r, slot);
        if (!p.frame) continue;
        verdict = testsupport::drawn_where_placed(ed.sprites, ed.gfx, p, shot, 3);
        if (verdict.rfind("ok ", 0) == 0) break;
    }
    return verdict;
}

// On the cell of the town's start view an object is added to the town list (once one has been
// removed from it: it holds as many as the ROM's) and one to stage 1's list (once one has been
// removed from the stage lists' full area), the first dragged, the second retyped; a third is
// refused with the lists' room. The mod saved opens again as edited, and the game given it
// draws both on the start view, each in its type's picture, where the editor shows them.
TEST_F(EdWorldObjects, AddedObjectsSaveReopenAndTheGameDrawsThemWhereTheyStand) {
    using testsupport::VIEW_CELL_X;
    using testsupport::VIEW_CELL_Y;
    select(TOWN, 2);
    move_to(empty_canvas());
    key(ImGuiKey_Delete);
    select(stage_list(1), 1);
    click(panel_item("Remove"));
    ASSERT_EQ(entries(TOWN).size(), 3u);
    ASSERT_EQ(entries(stage_list(1)).size(), 1u);

    look_at(VIEW_CELL_X * 256 + 128, VIEW_CELL_Y * 256 + 128);
    auto place = [&](int k) {
        return on_screen(VIEW_CELL_X * 256 + testsupport::place_x_word(k) / 64.0 + 2,
                         (VIEW_CELL_Y + 1) * 256 - testsupport::PLACE_Y_WORD / 64.0 - 6);
    };
    choose_type("##newtype", 93);
    click(panel_item("town list"));
    click(panel_item("Place on the map"));
    ASSERT_TRUE(ed.placing);
    click(place(0));
    EXPECT_EQ(ed.status, "Added ticket needed / park closed sign (cell 0,4, place 0); the town list is now full");
    ASSERT_EQ(entries(TOWN).size(), 4u);
    EXPECT_EQ(entries(TOWN)[3], (Entry{93, cell_word(VIEW_CELL_X, VIEW_CELL_Y, 0)}));
    ImVec2 a = on_object(TOWN, 3);
    drag(a, ImVec2(a.x + 10, a.y + 6));
    EXPECT_EQ(ed.moved_definitions.count(824 + 4), 1u);

    choose_type("##newtype", 95);
    click(panel_item("stage 1"));
    click(panel_item("Place on the map"));
    click(place(3));
    EXPECT_EQ(ed.status, "Added shop closed sign (cell 0,4, place 3); the stage lists are now full");
    ASSERT_EQ(entries(stage_list(1)).size(), 2u);
    ASSERT_EQ(ed.selected_entry, 1);
    choose_type("##seltype", 96);
    Entries const stage_one{{95, cell_word(11, 8, 0)}, {96, cell_word(VIEW_CELL_X, VIEW_CELL_Y, 3)}};
    EXPECT_EQ(entries(stage_list(1)), stage_one);
    click(panel_item("Place on the map"));
    click(place(1));
    EXPECT_EQ(ed.status,
              "Not added: the stage lists need 26 bytes, 22 are available; remove an object from a stage list first");
    EXPECT_EQ(entries(stage_list(1)), stage_one);

    TempDir dir;
    fs::create_directories(dir.file("bin/Game"));
    std::string mod = dir.file("objects.kyxmod"), err;
    ASSERT_TRUE(ed.save_mod(mod, err)) << err;
    sprites::MapObject const town_sign = shown(TOWN, 3), stage_sign = shown(stage_list(1), 1);

    Editor again;
    again.rom = world->rom;
    ASSERT_TRUE(again.load_rom(err)) << err;
    ASSERT_TRUE(again.open_levels(mod, err)) << err;
    for (size_t l = 0; l < ed.object_lists.size(); ++l)
        EXPECT_EQ(again.object_lists[l].entries, ed.object_lists[l].entries) << "list " << l;
    EXPECT_TRUE(again.objects_differ());
    for (Editor::Shown const& s : again.shown_objects()) {
        if (s.list == TOWN && s.entry == 3) {
            EXPECT_DOUBLE_EQ(s.object.x, town_sign.x);
            EXPECT_DOUBLE_EQ(s.object.y, town_sign.y);
        }
    }

    // The game: the rolling start's coins and start, the skater waiting in the town.
    fs::copy_file(testpaths::KYXRIDE, dir.file("bin/kyxride"));
    fs::permissions(dir.file("bin/kyxride"), fs::perms::owner_all);
    ASSERT_TRUE(world->write_folder(dir.file("bin/Game"), err)) << err;
    ASSERT_TRUE(testsupport::write_text(dir.file("script.txt"),
                                        "700 coin1 1\n712 coin1 0\n730 coin1 1\n742 coin1 0\n950 start1 1\n960 start1 0\n"
                                        "1949 ram before.bin\n1950 ram ram.bin\n1950 png shot.png\n1950 quit\n"));
    testsupport::BoundedRun r = testsupport::run_bounded(
        {"sh", "-c", "cd '" + dir.path() + "' && bin/kyxride --script script.txt --mod '" + mod + "'"},
        {"XDG_DATA_HOME=" + dir.file("data"), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"}, 120, u64(4) << 30);
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<u8> before = testsupport::read_bytes(dir.file("before.bin")), ram = testsupport::read_bytes(dir.file("ram.bin"));
    ASSERT_EQ(ram.size(), 0x1000u);
    ASSERT_EQ(before.size(), 0x1000u);
    // The object slots showing the two signs, found by type, and the map slots they show.
    auto slot_of = [&](int type) {
        for (int o = 0; o < 32; ++o)
            if (ram[size_t(0x0370 + o)] == type) return o;
        return -1;
    };
    auto word = [&](int a) { return ram[size_t(a)] | ram[size_t(a) + 1] << 8; };
    int const town_slot = slot_of(93), stage_slot = slot_of(96);
    ASSERT_GE(town_slot, 0) << "the town list's sign is not shown";
    ASSERT_GE(stage_slot, 0) << "stage 1's sign is not shown";
    EXPECT_EQ(word(0x0AF8 + 2 * ram[size_t(0x0390 + town_slot)]), 0x8000 | cell_word(VIEW_CELL_X, VIEW_CELL_Y, 0));
    EXPECT_EQ(word(0x0AF8 + 2 * ram[size_t(0x0390 + stage_slot)]), 0x8000 | cell_word(VIEW_CELL_X, VIEW_CELL_Y, 3));
    for (int slot : {town_slot, stage_slot}) {
        std::string verdict = judge(ed, dir.file("shot.png"), before, ram, slot);
        EXPECT_EQ(verdict.rfind("ok ", 0), 0u) << "slot " << slot << ": " << verdict;
    }
    // On the screen the two stand apart as they do on the editor's map, the drag included.
    int const dx = (word(0x0630 + 2 * town_slot) >> 6) - (word(0x0630 + 2 * stage_slot) >> 6);
    int const dy = (word(0x0670 + 2 * town_slot) >> 6) - (word(0x0670 + 2 * stage_slot) >> 6);
    EXPECT_DOUBLE_EQ(dx, town_sign.x - stage_sign.x);
    EXPECT_DOUBLE_EQ(-dy, town_sign.y - stage_sign.y);
}

}  // namespace
