// Whole editor frames on SDL's software renderer with injected mouse and keys: stamping on the
// canvas, Paint blocks without a brush, shortcuts while a text field or a capture has the keys,
// numbers typed into the fields.
#include "editor_fixture.h"
#include "support/imgui_fit.h"
#include "support/imgui_typing.h"

#include <imgui.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

struct EdFrame : edtest::EdWorld {
    std::unique_ptr<edtest::SoftwareEditor> screen;

    void SetUp() override {
        // SDL reads its own copy of the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER"), true);
        // No display for message boxes: a confirmation then fails at once, as on CI.
        for (char const* v : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            unsetenv(v);
            SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), v);
        }
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        EdWorld::SetUp();
        screen = std::make_unique<edtest::SoftwareEditor>(ed);
        ASSERT_NE(ed.renderer, nullptr) << SDL_GetError();
        frames(2);
    }
    void TearDown() override {
        screen.reset();
        SDL_Quit();
    }
    void frames(int n) { screen->frames(n); }
    void click(float x, float y) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(x, y);
        frames(1);
        io.AddMouseButtonEvent(0, true);
        frames(1);
        io.AddMouseButtonEvent(0, false);
        frames(1);
    }
    void chord(ImGuiKey key, bool ctrl = true) {
        ImGuiIO& io = ImGui::GetIO();
        if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, true);
        io.AddKeyEvent(key, true);
        frames(1);
        io.AddKeyEvent(key, false);
        if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, false);
        frames(1);
    }
};

// Near the map's top-left corner, where the town's cell 0,0 (block A, shared) is drawn.
constexpr float MAP_X = 360, MAP_Y = 160;

TEST_F(EdFrame, StampOnTheCanvasCopiesTheSharedBlock) {
    ed.tool = 2;
    ed.brush_tile = 0x0321;
    size_t blocks = town().blocks.size();
    click(MAP_X, MAP_Y);
    EXPECT_EQ(ed.selected_cell[0], 0);
    EXPECT_EQ(ed.selected_cell[1], 0);
    ASSERT_EQ(town().blocks.size(), blocks + 1);
    EXPECT_EQ(town().cells[0], static_cast<int>(blocks));
    EXPECT_EQ(ed.undo_stack.size(), 1u);
    LevelBlock const& a = town().blocks[0];
    LevelBlock const& copy = town().blocks.back();
    int changed = 0;
    for (int i = 0; i < 128; ++i) {
        changed += copy.top.tiles[i] != a.top.tiles[i];
        changed += copy.bottom.tiles[i] != a.bottom.tiles[i];
    }
    EXPECT_EQ(changed, 1);
    chord(ImGuiKey_Z);
    EXPECT_EQ(town().blocks.size(), blocks);
    EXPECT_EQ(ed.redo_stack.size(), 1u);
    chord(ImGuiKey_Y);
    EXPECT_EQ(town().blocks.size(), blocks + 1);
}

// The town's header row, with Show objects and Stage, wraps where the Map window is too narrow for
// it: in the default 1600 x 960 window and in a 1280-wide one every item ends within the window.
TEST_F(EdFrame, TownHeaderRowStaysInsideTheMapWindow) {
    edtest::add_town_objects(world.image);
    ed.invalidate_all();
    start();
    ASSERT_TRUE(ed.sprites_ok);
    ASSERT_EQ(ed.current_map().level, 0);
    for (float width : {1600.0f, 1280.0f}) {
        ImGui::GetIO().DisplaySize = ImVec2(width, 960);
        frames(2);
        testsupport::WindowFit f = testsupport::window_fit("Map");
        ASSERT_EQ(f.name, "Map");
        EXPECT_TRUE(f.fits()) << width << ": the widest item ends at " << f.widest << ", the room at " << f.room;
    }
}

TEST_F(EdFrame, PaintBlocksWithoutABrushRecordsNothing) {
    ed.tool = 1;
    ed.brush_block = -1;
    std::vector<int> cells = town().cells;
    click(MAP_X, MAP_Y);
    EXPECT_TRUE(ed.undo_stack.empty());
    EXPECT_EQ(town().cells, cells);

    ed.brush_block = 1;
    click(MAP_X, MAP_Y);
    EXPECT_EQ(ed.undo_stack.size(), 1u);
    EXPECT_EQ(town().cells[0], 1);
    EXPECT_TRUE(town().edited);
}

TEST_F(EdFrame, CtrlZTypesIntoTheSaveFieldAndWaitsDuringACapture) {
    ed.push_undo();
    town().cells[0] = 2;
    ed.save_requested = true;
    frames(3);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    chord(ImGuiKey_Z);
    EXPECT_EQ(ed.undo_stack.size(), 1u);
    EXPECT_EQ(town().cells[0], 2);
    chord(ImGuiKey_Escape, false);
    frames(1);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput);

    ed.capturing = true;  // no machine: the Preparing window waits
    chord(ImGuiKey_Z);
    EXPECT_EQ(town().cells[0], 2);
    ed.capturing = false;
    chord(ImGuiKey_Z);
    EXPECT_EQ(town().cells[0], 0);
}

TEST_F(EdFrame, SaveAsksBeforeReplacingAnotherMod) {
    testsupport::TempDir dir;
    ed.exe_dir = dir.path() + "/";
    std::filesystem::create_directory(dir.file("mods"));
    std::string other = dir.file("mods/my_level.kyxmod");
    ASSERT_TRUE(testsupport::write_text(other, "someone else's"));
    ed.push_undo();
    ed.brush_tile = 0x0155;
    ed.stamp_brush(2, 2);
    auto save = [&] {
        ed.save_requested = true;
        frames(3);
        chord(ImGuiKey_Enter, false);
    };
    save();  // the box cannot be shown here, which counts as Cancel
    EXPECT_EQ(testsupport::read_text(other), "someone else's");
    EXPECT_EQ(ed.status, "Not saved: " + other + " kept");
    EXPECT_TRUE(ed.dirty);

    // The open document's own file is replaced without asking.
    ed.mod_path = other;
    save();
    EXPECT_EQ(ed.status.rfind("Saved " + other, 0), 0u) << ed.status;
    EXPECT_FALSE(ed.dirty);
    ModPatch patch;
    std::string err;
    EXPECT_TRUE(patch.load(other, err)) << err;
}

// Every number field typed into as a user does, past its range and with "nan": the field then
// shows a value inside its range, and that is the value the editor uses.
TEST_F(EdFrame, NumberFieldsKeepTypedValuesInTheirRange) {
    edtest::add_town_objects(world.image);
    ed.invalidate_all();
    start();
    ASSERT_TRUE(ed.sprites_ok);
    ASSERT_FALSE(ed.sprites.types.empty());
    ed.sprites.types[0].directional = true;
    auto hex = [](int v) {
        char t[8];
        std::snprintf(t, sizeof t, "%04X", v);
        return std::string(t);
    };
    auto text = [](auto const& v) { return [&v] { return std::to_string(+v); }; };
    auto zoom = [&] { return std::to_string(ed.zoom).substr(0, 4); };
    auto brush = [&] { return hex(ed.brush_tile); };
    struct Case {
        char const* window;  // or a child region of it
        int library_tab;
        char const* tab;
        char const* label;
        char const* typed;
        char const* shown;
        std::function<std::string()> used;
        std::string want;
    };
    Case const cases[] = {
        {"Map", -1, nullptr, "Stage", "99", "7", text(ed.town_stage), "7"},
        {"Map", -1, nullptr, "Stage", "-4", "1", text(ed.town_stage), "1"},
        {"Map", -1, nullptr, "Stage", "2147483648", "7", text(ed.town_stage), "7"},  // past 32 bits
        {"Map", -1, nullptr, "Zoom", "nan", "0.50", zoom, "0.50"},
        {"Map", -1, nullptr, "Zoom", "100", "2.00", zoom, "2.00"},
        {"Block editor###blockeditor", -1, nullptr, "top", "1FF", "7F", [&] { return hex(town().blocks[0].top.zone); }, "007F"},
        {"Block editor###blockeditor", -1, nullptr, "top", "FFFFFFFFFFFFFFFFFFFF", "7F",
         [&] { return hex(town().blocks[0].top.zone); }, "007F"},
        {"Block editor###blockeditor", -1, nullptr, "bottom", "1FF", "FF", [&] { return hex(town().blocks[0].bottom.zone); },
         "00FF"},
        {"Library", 2, "All tiles", "bank", "5", "1", brush, "0400"},
        {"Library", 2, "All tiles", "palette", "99", "7", brush, "3800"},
        {"Library", 2, "All tiles", "priority", "9", "3", brush, "C000"},
        {"Library/sprpreview", 3, nullptr, "direction", "99", "15", text(ed.type_direction), "15"},
        {"Library/sprpreview", 3, nullptr, "direction", "-1", "0", text(ed.type_direction), "0"},
    };
    ImGui::GetIO().ConfigInputTrickleEventQueue = false;
    auto draw = [&] { frames(1); };
    for (Case const& c : cases) {
        ed.tool = 0;
        ed.selected_block = 0;
        ed.library_tab = c.library_tab;
        ed.sprite_view = 1;
        ed.selected_type = 0;
        ed.brush_piece = -1;
        ed.brush_tile = 0;
        ed.brush_bank = ed.brush_palette = ed.brush_priority = 0;
        ed.town_stage = 1;
        ed.type_direction = 0;
        frames(2);
        ed.zoom = 0.5f;
        frames(1);
        std::string what = std::string(c.label) + " typed " + c.typed;
        ImGuiWindow* w = testsupport::find_window(c.window);
        ASSERT_NE(w, nullptr) << what;
        ImGuiID id = c.tab ? testsupport::item_id(w, {"libtabs", c.tab, c.label}) : testsupport::item_id(w, {c.label});
        ImRect r;
        ASSERT_TRUE(testsupport::item_rect(w, id, draw, r)) << what;
        testsupport::type_into_field(r.GetCenter(), draw, c.typed);
        EXPECT_EQ(testsupport::field_text(r.GetCenter(), draw), c.shown) << what;
        EXPECT_EQ(c.used(), c.want) << what;
    }
}

// Long lines of the status line and the Library stay inside their windows, in the default
// window and a 1280-wide one: the report of a save that touches the town and three parks
// (wrapped, every line shown), the brush line of a prefab with its "Back to single tile"
// button, and the header of the long structures' sections among the prefabs.
TEST_F(EdFrame, LongLinesStayInsideTheirWindows) {
    testsupport::TempDir dir;
    ed.exe_dir = dir.path() + "/";
    for (char const* name : {"Vantown", "Park 1, layout 1", "Park 2, layout 1", "Park 3, layout 1"}) {
        ed.choose_map(map_named(name));
        ed.push_undo();
        ed.brush_tile = 0x0155;
        ASSERT_TRUE(ed.stamp_brush(2, 2)) << name;
    }
    ed.choose_map(0);
    ed.save_requested = true;
    frames(3);
    chord(ImGuiKey_Enter, false);
    ASSERT_EQ(ed.status.rfind("Saved ", 0), 0u) << ed.status;
    Piece p;
    p.width = p.height = 32;
    p.tiles.assign(32 * 32, 0x0155);
    p.banks.assign(32 * 32, 0);
    p.kind = PieceKind::Ledge;
    p.prefab = p.cut = true;
    ed.pieces.push_back(p);  // the Library is built: it stays until another level is shown
    ed.brush_piece = static_cast<int>(ed.pieces.size()) - 1;
    ed.library_tab = 0;
    for (float width : {1600.0f, 1280.0f}) {
        ImGui::GetIO().DisplaySize = ImVec2(width, 960);
        frames(2);
        for (char const* name : {"##status", "Library", "Library/prefabs"}) {
            testsupport::WindowFit f = testsupport::window_fit(name);
            ASSERT_FALSE(f.name.empty()) << name;
            EXPECT_TRUE(f.fits()) << width << ", " << name << ": the widest item ends at " << f.widest << ", the room at "
                                  << f.room;
            EXPECT_EQ(f.hidden, 0) << width << ", " << name;
            EXPECT_TRUE(f.inside(width, 960)) << width << ", " << name;
        }
    }
}

}  // namespace
