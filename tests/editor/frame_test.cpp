// Whole editor frames on SDL's software renderer with injected mouse and keys: stamping on the
// canvas, Paint blocks without a brush, shortcuts while a text field or a capture has the keys,
// numbers typed into the fields.
#include "editor_fixture.h"
#include "support/imgui_fit.h"
#include "support/imgui_typing.h"

#include <imgui.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

struct EdFrame : edtest::EdWorld {
    std::unique_ptr<edtest::SoftwareEditor> screen;

    void SetUp() override {
        edtest::video_without_display();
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
    EXPECT_EQ(ed.status, "Undo: Stamp on Vantown");
    chord(ImGuiKey_Y);
    EXPECT_EQ(town().blocks.size(), blocks + 1);
    EXPECT_EQ(ed.status, "Redo: Stamp on Vantown");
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

// The panels of a frame: the five fixed ones and the status line.
std::vector<testsupport::WindowFit> panels() {
    std::vector<testsupport::WindowFit> out;
    for (char const* name : {"Levels", "Blocks", "Map", "Block editor###blockeditor", "Library", "##status"}) {
        testsupport::WindowFit f = testsupport::window_fit(name);
        if (f.name.empty() && std::strcmp(name, "Block editor###blockeditor") == 0)
            f = testsupport::window_fit("Object###blockeditor");
        EXPECT_FALSE(f.name.empty()) << name;
        out.push_back(f);
    }
    return out;
}

bool overlap(testsupport::WindowFit const& a, testsupport::WindowFit const& b) {
    return a.x + a.w > b.x + 0.5f && b.x + b.w > a.x + 0.5f && a.y + a.h > b.y + 0.5f && b.y + b.h > a.y + 0.5f;
}

// In windows of any width no panel covers another and all stay inside the window; down to 760
// pixels every item of every panel also stays inside its panel (texts wrap, rows break, long
// labels are shortened): with a cell, a block and a prefab brush chosen, in the Tiles tab, with
// the Objects tool in the town and in a park. From 1000 pixels on the columns are 300, the map
// and 470 pixels wide.
TEST_F(EdFrame, NarrowWindowsKeepThePanelsApartAndWhole) {
    edtest::add_town_objects(world.image);
    ed.invalidate_all();
    start();
    ASSERT_TRUE(ed.sprites_ok);
    frames(2);
    Piece p;
    p.width = p.height = 16;
    p.tiles.assign(256, 0x0155);
    p.banks.assign(256, 0);
    p.kind = PieceKind::Marking;
    ed.pieces.push_back(p);
    int park = map_named("Park 1, layout 1");
    struct State {
        char const* what;
        int map, tool, library_tab;
        bool object;
    } const states[] = {
        {"a cell, a block and a brush", 0, 0, 0, false},
        {"the Tiles tab", 0, 1, 1, false},
        {"the Objects tool", 0, 3, 4, false},
        {"an object selected", 0, 3, 3, true},
        {"the Objects tool in a park", park, 3, 2, false},
    };
    for (State const& st : states) {
        for (float width : {1600.0f, 1000.0f, 900.0f, 860.0f, 800.0f, 760.0f, 700.0f, 560.0f}) {
            std::string what = std::string(st.what) + " at " + std::to_string(int(width));
            ed.map_index = st.map;
            ed.tool = st.tool;
            ed.library_tab = st.library_tab;
            ed.selected_cell[0] = ed.selected_cell[1] = 1;
            ed.selected_block = 0;
            ed.brush_piece = static_cast<int>(ed.pieces.size()) - 1;
            ed.object_selected = st.object;
            ed.selected_list = st.object ? 0 : -1;
            ed.selected_entry = st.object ? 0 : -1;
            ImGui::GetIO().DisplaySize = ImVec2(width, 700);
            frames(3);
            std::vector<testsupport::WindowFit> fits = panels();
            for (size_t i = 0; i < fits.size(); ++i) {
                EXPECT_TRUE(fits[i].inside(width, 700)) << what << ": " << fits[i].name;
                for (size_t j = i + 1; j < fits.size(); ++j)
                    EXPECT_FALSE(overlap(fits[i], fits[j])) << what << ": " << fits[i].name << " and " << fits[j].name;
            }
            if (width >= 1000) {
                EXPECT_EQ(fits[0].w, 300) << what;
                EXPECT_EQ(fits[2].w, width - 770) << what;
                EXPECT_EQ(fits[3].w, 470) << what;
            }
            if (width < 760) continue;
            for (testsupport::WindowFit const& f : testsupport::window_fits()) {
                if (f.name == "##MainMenuBar" || f.name.rfind("Library/picker", 0) == 0) continue;  // a scrolling picture
                EXPECT_TRUE(f.fits()) << what << ", " << f.name << ": the widest item ends at " << f.widest
                                      << ", the room at " << f.room;
            }
        }
    }
}

// Choosing a piece keeps the brush line one line high, whatever its text: the Library's tabs
// and pictures stay where they were under the mouse, in a wide window and a narrow one. A long
// report in the status line does not move any panel's top either.
TEST_F(EdFrame, ChoosingAPieceMovesNothingInTheLibrary) {
    Piece p;
    p.width = p.height = 16;
    p.tiles.assign(256, 0x0155);
    p.banks.assign(256, 0);
    p.kind = PieceKind::Marking;  // "Brush: Ground markings and decoration piece, 16 x 16"
    frames(2);
    ed.pieces.push_back(p);
    ed.library_tab = 4;
    auto tabs_top = [] {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (int i = 0; i < g.TabBars.GetMapSize(); ++i)
            if (ImGuiTabBar* bar = g.TabBars.TryGetMapData(i); bar && bar->CurrFrameVisible == g.FrameCount)
                return bar->BarRect.Min.y;
        return -1.0f;
    };
    for (float width : {1600.0f, 800.0f}) {
        ImGui::GetIO().DisplaySize = ImVec2(width, 700);
        ed.brush_piece = -1;
        ed.status = "Ready";
        frames(3);
        float top = tabs_top();
        std::vector<testsupport::WindowFit> before = panels();
        ASSERT_GT(top, 0);
        ed.brush_piece = static_cast<int>(ed.pieces.size()) - 1;
        ed.status = std::string(400, 'x').replace(100, 1, " ").replace(200, 1, " ").replace(300, 1, " ");
        frames(3);
        EXPECT_EQ(tabs_top(), top) << width;
        std::vector<testsupport::WindowFit> after = panels();
        for (size_t i = 0; i + 1 < after.size(); ++i) EXPECT_EQ(after[i].y, before[i].y) << width << ", " << after[i].name;
        testsupport::WindowFit lib = testsupport::window_fit("Library");
        EXPECT_TRUE(lib.fits()) << width << ": the widest item ends at " << lib.widest << ", the room at " << lib.room;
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

// The Save mod question takes every key, also once its name field has let go of the keyboard (a
// click on the question's text): Ctrl+Z undoes nothing behind it.
TEST_F(EdFrame, TheSaveQuestionTakesEveryKey) {
    ed.push_undo();
    town().cells[0] = 2;
    ed.save_requested = true;
    frames(3);
    ImGuiWindow* popup = testsupport::find_window("Save mod");
    ASSERT_TRUE(popup && popup->Active);
    ImVec2 text = popup->DC.CursorStartPos;
    click(text.x + 4, text.y + ImGui::GetTextLineHeight() / 2);
    ASSERT_FALSE(ImGui::GetIO().WantTextInput);
    ASSERT_TRUE(popup->Active);
    chord(ImGuiKey_Z);
    EXPECT_EQ(ed.undo_stack.size(), 1u);
    EXPECT_EQ(town().cells[0], 2);
    chord(ImGuiKey_Escape, false);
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

    // Asked and answered Replace, it is replaced; then it is the document's own file, replaced
    // without asking.
    std::vector<std::string> asked;
    ed.ask_save = [&](SaveCheck const& check) {
        asked.push_back(check.question);
        return SaveAnswer::replace;
    };
    save();
    EXPECT_EQ(asked, std::vector<std::string>{other + " already exists. Replace it?"});
    EXPECT_EQ(ed.status.rfind("Saved " + other, 0), 0u) << ed.status;
    ed.push_undo();
    ed.stamp_brush(3, 3);
    save();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(ed.status.rfind("Saved " + other, 0), 0u) << ed.status;
    EXPECT_FALSE(ed.dirty);
    ModPatch patch;
    std::string err;
    EXPECT_TRUE(patch.load(other, err)) << err;
}

// The opened mod, saved again after another program wrote it: the save says so and asks. Cancel
// keeps their file, another name opens the popup again, Replace writes ours; a change between the
// question and the write keeps the newest file.
TEST_F(EdFrame, SaveOverTheOpenedModAsksWhenAnotherProgramChangedIt) {
    testsupport::TempDir dir;
    ed.exe_dir = dir.path() + "/";
    std::string const mod = dir.file("mods/first.kyxmod");
    struct Case {
        SaveAnswer answer;
        bool later;  // the file changes again while the question is open
        char const* file_after;
        bool popup_again;
    } const cases[] = {
        {SaveAnswer::cancel, false, "theirs", false},
        {SaveAnswer::save_as, false, "theirs", true},
        {SaveAnswer::replace, false, nullptr, false},
        {SaveAnswer::replace, true, "theirs, later", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(save_answer_label(c.answer)) + (c.later ? " after a later change" : ""));
        std::string err;
        ed.push_undo();
        ed.brush_tile = 0x0155;
        ed.stamp_brush(2, 2);
        ASSERT_TRUE(ed.save_mod(mod, err)) << err;
        ASSERT_TRUE(ed.open_levels(mod, err)) << err;
        ed.push_undo();
        ed.brush_tile = 0x0156;
        ed.stamp_brush(3, 3);
        ASSERT_TRUE(testsupport::write_text(mod, "theirs"));
        std::vector<std::string> asked;
        ed.ask_save = [&](SaveCheck const& check) {
            asked.push_back(check.question);
            if (c.later) {
                EXPECT_TRUE(testsupport::write_text(mod, "theirs, later"));
            }
            return c.answer;
        };
        chord(ImGuiKey_S);
        frames(2);
        chord(ImGuiKey_Enter, false);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].rfind(mod + " has changed since it was opened or saved here", 0), 0u) << asked[0];
        if (c.file_after) {
            EXPECT_EQ(testsupport::read_text(mod), c.file_after);
            EXPECT_TRUE(ed.dirty);
        } else {
            ModPatch patch;
            EXPECT_TRUE(patch.load(mod, err)) << err;
            EXPECT_EQ(ed.status.rfind("Saved " + mod, 0), 0u) << ed.status;
            EXPECT_FALSE(ed.dirty);
        }
        if (c.later) {
            EXPECT_EQ(ed.status, "Not saved: write failed: " + mod +
                                     ": it changed after it was checked; it is kept as it is now");
        }
        frames(2);
        EXPECT_EQ(ed.save_popup_open, c.popup_again);
        if (ed.save_popup_open) chord(ImGuiKey_Escape, false);
        ed.ask_save = nullptr;
    }
    EXPECT_EQ(testsupport::folder_entries(dir.file("mods")), std::vector<std::string>{"first.kyxmod"});
}

// The opened mod saved under its own name is replaced without asking however it was named when
// opened (as --open takes a path): absolute, relative to the working folder, with "." and "..",
// or through a link to its folder.
TEST_F(EdFrame, SaveUnderItsOwnNameReplacesTheOpenedModHoweverItWasNamed) {
    testsupport::TempDir dir;
    ed.exe_dir = dir.path() + "/";
    std::filesystem::create_directory(dir.file("mods"));
    std::filesystem::create_directory_symlink(dir.file("mods"), dir.file("link"));
    std::string const mod = dir.file("mods/first.kyxmod");
    struct InFolder {
        std::filesystem::path was = std::filesystem::current_path();
        explicit InFolder(std::string const& f) { std::filesystem::current_path(f); }
        ~InFolder() { std::filesystem::current_path(was); }
    } in_dir(dir.path());
    for (std::string const& named :
         {mod, std::string("mods/first.kyxmod"), std::string("./mods/../mods/first.kyxmod"),
          std::string("link/first.kyxmod"), dir.file("link/first.kyxmod")}) {
        std::string err;
        ed.push_undo();
        ed.brush_tile = 0x0155;
        ed.stamp_brush(2, 2);
        ASSERT_TRUE(ed.save_mod(mod, err)) << err;
        ASSERT_TRUE(ed.open_levels(named, err)) << named << ": " << err;
        ed.push_undo();
        ed.brush_tile = 0x0156;
        ed.stamp_brush(3, 3);
        ed.save_requested = true;
        frames(3);
        chord(ImGuiKey_Enter, false);  // a box asking to replace cannot be shown here: Cancel
        EXPECT_EQ(ed.status.rfind("Saved " + mod, 0), 0u) << named << ": " << ed.status;
        EXPECT_FALSE(ed.dirty) << named;
    }
    EXPECT_EQ(testsupport::folder_entries(dir.file("mods")), std::vector<std::string>{"first.kyxmod"});
}

// The name field takes the keys with its name selected every time the popup opens, also after
// a save confirmed with Enter, so that typing replaces the name; a click in it still places the
// cursor.
TEST_F(EdFrame, TypingInTheSaveFieldReplacesTheName) {
    testsupport::TempDir dir;
    ed.exe_dir = dir.path() + "/";
    ed.brush_tile = 0x0155;
    ed.push_undo();
    ed.stamp_brush(2, 2);
    ImGuiIO& io = ImGui::GetIO();
    auto save_as = [&](char const* typed) {
        ed.save_requested = true;
        frames(3);
        io.AddInputCharactersUTF8(typed);
        frames(1);
        chord(ImGuiKey_Enter, false);
    };
    for (char const* name : {"abc", "def"}) {
        save_as(name);
        std::string path = dir.file(std::string("mods/") + name + ".kyxmod");
        EXPECT_EQ(ed.status.rfind("Saved " + path, 0), 0u) << ed.status;
        EXPECT_STREQ(ed.mod_name, name);
    }
    EXPECT_EQ(testsupport::folder_entries(dir.file("mods")), (std::vector<std::string>{"abc.kyxmod", "def.kyxmod"}));

    ed.save_requested = true;
    frames(3);
    ImGuiWindow* popup = testsupport::find_window("Save mod");
    ASSERT_NE(popup, nullptr);
    ImRect r;
    ASSERT_TRUE(testsupport::item_rect(popup, testsupport::item_id(popup, {"name"}), [&] { frames(1); }, r));
    click(r.Min.x + ImGui::GetStyle().FramePadding.x + ImGui::CalcTextSize("d").x, r.GetCenter().y);
    io.AddInputCharactersUTF8("X");
    frames(1);
    EXPECT_STREQ(ed.mod_name, "dXef");
    chord(ImGuiKey_Escape, false);
}

// The Save mod popup, open (Ctrl+S) while the editor's window shrinks to 700 x 400, is moved back
// inside the work area below the menu bar.
TEST_F(EdFrame, SavePopupStaysInsideAShrunkWindow) {
    chord(ImGuiKey_S);
    frames(2);
    ImGuiWindow* popup = testsupport::find_window("Save mod");
    ASSERT_TRUE(popup && popup->Active);
    ImGui::GetIO().DisplaySize = ImVec2(700, 400);
    frames(2);
    ImGuiViewport const* vp = ImGui::GetMainViewport();
    EXPECT_GE(popup->Pos.x, 0);
    EXPECT_GE(popup->Pos.y, vp->WorkPos.y);
    EXPECT_LE(popup->Pos.x + popup->Size.x, 700);
    EXPECT_LE(popup->Pos.y + popup->Size.y, 400);
    chord(ImGuiKey_Escape, false);
}

// A name that stands for a folder or a FIFO is refused at once, without asking to replace it and
// without opening it; the document stays unsaved.
TEST_F(EdFrame, SaveRefusesANameThatIsNoRegularFile) {
    testsupport::TempDir dir;
    ed.exe_dir = dir.path() + "/";
    std::filesystem::create_directories(dir.file("mods/folder.kyxmod"));
    ASSERT_EQ(mkfifo(dir.file("mods/fifo.kyxmod").c_str(), 0600), 0);
    ed.brush_tile = 0x0155;
    ed.push_undo();
    ed.stamp_brush(2, 2);
    for (char const* name : {"folder", "fifo"}) {
        std::snprintf(ed.mod_name, sizeof ed.mod_name, "%s", name);
        ed.save_requested = true;
        frames(3);
        chord(ImGuiKey_Enter, false);
        std::string path = dir.file(std::string("mods/") + name + ".kyxmod");
        EXPECT_EQ(ed.status, "Not saved: cannot write " + path + ": not a regular file") << name;
        EXPECT_TRUE(ed.dirty) << name;
        EXPECT_TRUE(ed.mod_path.empty()) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("mods/folder.kyxmod")));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("mods/fifo.kyxmod")));
    EXPECT_EQ(testsupport::folder_entries(dir.file("mods")).size(), 2u);
}

// File > Open mod offers the mod files of the program's mods folder and nothing else named
// like one: not a folder.
TEST_F(EdFrame, OpenModListsModFilesOnly) {
    testsupport::TempDir dir;
    ed.exe_dir = dir.path() + "/";
    std::filesystem::create_directories(dir.file("mods/folder.kyxmod"));
    ASSERT_TRUE(testsupport::write_text(dir.file("mods/level.kyxmod"), "a mod"));
    ASSERT_TRUE(testsupport::write_text(dir.file("mods/notes.txt"), "no mod"));
    ImGuiWindow* bar = testsupport::find_window("##MainMenuBar");
    ASSERT_NE(bar, nullptr);
    click(bar->Pos.x + ImGui::GetFontSize(), bar->Pos.y + bar->Size.y / 2);  // File
    ImGuiWindow* file = ImGui::FindWindowByName("###Menu_00");
    ASSERT_TRUE(file && file->Active);
    auto draw = [&] { frames(1); };
    ImRect r;
    ASSERT_TRUE(testsupport::item_rect(file, testsupport::item_id(file, {"Open mod"}), draw, r));
    ImGui::GetIO().AddMousePosEvent(r.GetCenter().x, r.GetCenter().y);
    frames(3);
    ImGuiWindow* mods = ImGui::FindWindowByName("###Menu_01");
    ASSERT_TRUE(mods && mods->Active);
    EXPECT_TRUE(testsupport::item_rect(mods, testsupport::item_id(mods, {"level.kyxmod"}), draw, r));
    for (char const* name : {"folder.kyxmod", "notes.txt"})
        EXPECT_FALSE(testsupport::item_rect(mods, testsupport::item_id(mods, {name}), draw, r)) << name;
    chord(ImGuiKey_Escape, false);
}

// Undo of an edit on another map shows that map fitted into the canvas, as choosing it does,
// with nothing selected; undo on the map in view keeps the view.
TEST_F(EdFrame, UndoOnAnotherMapShowsThatMapFitted) {
    frames(1);
    float town_zoom = ed.zoom;
    ed.brush_tile = 0x0155;
    ed.push_undo();
    ed.stamp_brush(2, 2);
    ed.push_undo();
    ed.stamp_brush(3, 3);

    ed.zoom = 1.5f;
    ed.scroll[0] = -300;
    ed.scroll[1] = -200;
    chord(ImGuiKey_Z);
    EXPECT_EQ(ed.zoom, 1.5f);
    EXPECT_EQ(ed.scroll[0], -300);

    ed.choose_map(map_named("Park 1, layout 1"));
    frames(2);
    ASSERT_NE(ed.zoom, 1.5f);
    ed.zoom = 1.5f;  // the user zooms into the park
    ed.scroll[0] = -300;
    ed.scroll[1] = -200;
    ed.selected_cell[0] = ed.selected_cell[1] = 1;
    ed.selected_block = ed.brush_block = 1;
    chord(ImGuiKey_Z);
    EXPECT_EQ(ed.map_index, 0);
    EXPECT_EQ(ed.zoom, town_zoom);
    EXPECT_EQ(ed.scroll[0], 0);
    EXPECT_EQ(ed.scroll[1], 0);
    EXPECT_EQ(ed.selected_cell[0], -1);
    EXPECT_EQ(ed.selected_block, -1);
    EXPECT_EQ(ed.brush_block, -1);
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
