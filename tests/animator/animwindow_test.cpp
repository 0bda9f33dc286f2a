// The editor in a window on the dummy driver: the layout and its clamps, the frame loop's quit
// and drops, the keyboard shortcuts, and the start-up options applied to the editor.
#include "game/key_routing.h"
#include "support/animator_harness.h"
#include "support/imgui_fit.h"
#include "support/imgui_typing.h"
#include "support/sprite_world.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

using namespace anim;
using animtest::AnimatorHarness;

// An animation of three cels, the middle one current, with one point.
void three_cels(App& app) {
    app.add_animation();
    app.rename_anim = -1;  // the new animation's name field would take the keys
    app.add_images_to_track({1, 1, 1}, 0);
    app.select_cel(1, false, false);
    app.cur_cel()->points.push_back(Point{"hand", 2, 3});
}

// The sample sprite world written to the harness's folder and loaded as the game's ROM set.
void load_sample_world(AnimatorHarness& h) {
    testsupport::SpriteWorld world;
    world.add_sample();
    std::string err;
    std::filesystem::create_directory(h.dir.file("roms"));
    ASSERT_TRUE(world.write_folder(h.dir.file("roms"), err)) << err;
    h.app.load_roms(h.dir.file("roms"), true);
}

// A plain 256 x 64 sheet saved as sheet.png in the harness's folder, for the slicer.
void save_sheet(AnimatorHarness& h) {
    std::string err;
    Rgba sheet;
    sheet.w = 256;
    sheet.h = 64;
    sheet.pixels.assign(size_t(256) * 64, 0xFF3264C8u);
    ASSERT_TRUE(save_png(h.dir.file("sheet.png"), sheet, err)) << err;
}

// A window size and menu size of the layout tests.
struct Screen {
    int w, h, menu;
    std::string settings() const { return "menu_size=" + std::to_string(menu) + "\n"; }
    std::string name() const {
        return std::to_string(w) + " x " + std::to_string(h) + " at " + std::to_string(menu) + " %";
    }
};

// The panel drawn in the last frame whose child region ImGui calls ".../<part>_ID".
ImGuiWindow* panel(std::string const& part) {
    for (ImGuiWindow* c : ImGui::GetCurrentContext()->Windows)
        if ((c->Flags & ImGuiWindowFlags_ChildWindow) && c->Active &&
            std::string(c->Name).find("/" + part + "_") != std::string::npos)
            return c;
    return nullptr;
}

TEST(AnimWindow, LayoutClampsTheStoredSizes) {
    AnimatorHarness h(960, 600, "left_w=900\nright_w=150\ntimeline_h=900\n");
    ASSERT_TRUE(h.ok);
    // Side panels at most (960 - 420) / 2 = 270; right at least 200; timeline within the height.
    EXPECT_EQ(h.app.left_w, 270);
    EXPECT_EQ(h.app.right_w, 200);
    EXPECT_EQ(h.app.layout_left, 270);
    EXPECT_LT(h.app.timeline_h, 600 - 160);
    int w = 0, ht = 0;
    auto px = h.pixels(&w, &ht);
    ASSERT_EQ(w, 960);
    ASSERT_EQ(ht, 600);
    // Mid-height, the left panel's border ends at 270 and the splitter's line lies in the 6
    // pixels after it; the empty panel before them shows nothing.
    u32 back = px[size_t(300) * 960 + 100];
    std::vector<int> marks;
    for (int x = 4; x < 300; ++x)
        if (px[size_t(300) * 960 + size_t(x)] != back) marks.push_back(x);
    ASSERT_FALSE(marks.empty());
    EXPECT_GE(marks.front(), 265);
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [](int x) { return x < 270; }));
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [](int x) { return x >= 270 && x < 276; }));

    // Narrower than 820 unscaled pixels the side maximum stays 200 and the centre keeps 100.
    SDL_SetWindowSize(h.app.window, 700, 600);
    h.frames(2);
    EXPECT_EQ(h.app.left_w, 200);
    EXPECT_EQ(h.app.right_w, 200);
}

TEST(AnimWindow, SplittersHoldTheirLimits) {
    AnimatorHarness h(1280, 800);
    ASSERT_TRUE(h.ok);
    App& a = h.app;
    auto drag = [&](float x, float y, float dx, float dy) {
        h.mouse_move(x, y);
        h.frames(1);
        h.mouse_button(0, true);
        h.frames(1);
        h.mouse_move(x + dx / 2, y + dy / 2);
        h.frames(1);
        h.mouse_move(x + dx, y + dy);
        h.frames(1);
        h.mouse_button(0, false);
        h.frames(1);
    };
    float mid = 400;
    // Left splitter far to the right: held at (1280 - 420) / 2.
    drag(a.layout_left + 3, mid, 600, 0);
    EXPECT_EQ(a.left_w, 430);
    // Right splitter dragged right makes the inspector narrower, down to 200.
    drag(1280 - a.layout_right - 3, mid, 400, 0);
    EXPECT_EQ(a.right_w, 200);
    // Timeline splitter dragged up by 50 makes the timeline 50 taller.
    ImGuiViewport const* vp = ImGui::GetMainViewport();
    float hb = ImGui::GetFrameHeight() + 4;
    float top = vp->WorkPos.y + (vp->WorkSize.y - hb) - a.layout_timeline - 6;
    float before = a.timeline_h;
    drag(a.layout_left + 6 + 100, top + 3, 0, -50);
    EXPECT_EQ(a.timeline_h, before + 50);
}

TEST(AnimWindow, MenuSizeAppliesBeforeTheNextFrame) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(ImGui::GetFontSize(), 13);
    h.app.set_menu_size(150);
    EXPECT_TRUE(h.app.scale_pending);
    EXPECT_FLOAT_EQ(h.app.scale_arg, 1.5f);
    h.frames(1);
    EXPECT_FALSE(h.app.scale_pending);
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 20);  // round(13 x 1.5)
    // The panels keep their unscaled sizes and grow in pixels.
    EXPECT_EQ(h.app.layout_left, std::floor(h.app.left_w * 20 / 13.0f));
}

// The Export window lies inside the work area whatever happened to the menu size and the window
// since it was last placed, with every step done by SDL's events through the editor's loop: used
// once at 100 % (Ctrl+E, its close box) and opened again after View > Menu size > 250 % in a
// 1280 x 800 window; open while the menu size goes to 250 %; open at 250 % in a 1920 x 1080
// window that the desktop shrinks to 1280 x 800.
TEST(AnimWindow, ExportStaysInsideTheWorkArea) {
    struct Case {
        char const* name;
        int w, h;
        bool close_first, shrink;
    } const cases[] = {
        {"used once at 100 %", 1280, 800, true, false},
        {"open while the size changes", 1280, 800, false, false},
        {"open in a shrinking window", 1920, 1080, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatorHarness h(c.w, c.h, c.shrink ? "menu_size=250\n" : "");
        ASSERT_TRUE(h.ok);
        auto ctrl_e = [&] { h.sdl_key(SDLK_E, SDL_SCANCODE_E, SDL_KMOD_LCTRL); };
        ctrl_e();
        h.frames(2);
        ImGuiWindow* w = ImGui::FindWindowByName("Export###export");
        ASSERT_TRUE(w && w->Active);
        if (c.close_first) {
            ImRect bar = w->TitleBarRect();
            h.sdl_click(bar.Max.x - ImGui::GetStyle().FramePadding.x - ImGui::GetFontSize() / 2, bar.GetCenter().y);
            ASSERT_FALSE(h.app.show_export);
        }
        if (c.shrink) {
            ASSERT_TRUE(SDL_SetWindowSize(h.app.window, 1280, 800)) << SDL_GetError();
        } else {
            h.sdl_click(h.centre("menu/view").x, h.centre("menu/view").y);
            ImVec2 sizes = h.centre("view/menu_size");
            h.sdl_click(sizes.x, sizes.y);
            ImVec2 choice = h.centre("menu_size/250%");
            ASSERT_GE(choice.x, 0) << "no 250% in the Menu size menu";
            h.sdl_click(choice.x, choice.y);
            ASSERT_FLOAT_EQ(h.app.menu_size, 2.5f);
        }
        if (c.close_first) ctrl_e();
        h.frames(3);
        ASSERT_TRUE(w->Active);
        ImGuiViewport const* vp = ImGui::GetMainViewport();
        EXPECT_EQ(vp->Size.x, 1280);
        EXPECT_GE(w->Pos.x, vp->WorkPos.x);
        EXPECT_GE(w->Pos.y, vp->WorkPos.y);
        EXPECT_LE(w->Pos.x + w->Size.x, vp->WorkPos.x + vp->WorkSize.x);
        EXPECT_LE(w->Pos.y + w->Size.y, vp->WorkPos.y + vp->WorkSize.y);
    }
}

TEST(AnimWindow, QuitAndDropsThroughTheLoop) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    // Dropped files handled together once the drop completes.
    SDL_Event e{};
    for (char const* p : {"/x/a.png", "/x/b.txt", "/x/c.PNG"}) {
        e = {};
        e.type = SDL_EVENT_DROP_FILE;
        e.drop.data = p;
        bool complete = false;
        h.app.handle_event(e, complete);
    }
    EXPECT_EQ(h.app.dropped.size(), 3u);
    h.frames(1);
    EXPECT_TRUE(h.app.dropped.empty());
    EXPECT_EQ(h.app.drop_files, (std::vector<std::string>{"/x/a.png", "/x/c.PNG"}));

    // A quit event ends the loop (a test run discards without asking).
    h.app.add_animation();
    e = {};
    e.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(h.frames(1));
    EXPECT_EQ(SDL_GetWindowTitle(h.app.window), std::string("Kyxride - Animation Editor - untitled *"));
}

TEST(AnimWindow, Shortcuts) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    App& a = h.app;
    constexpr int C = ImGuiMod_Ctrl, S = ImGuiMod_Shift;

    // Redo by Ctrl+Shift+Z; Ctrl+Shift+C matches no chord.
    three_cels(a);
    a.undo_redo(false);
    ASSERT_FALSE(a.redo.empty());
    h.press(ImGuiKey_Z, C | S);
    EXPECT_TRUE(a.redo.empty());
    a.select_cel(1, false, false);
    h.press(ImGuiKey_C, C | S);
    EXPECT_TRUE(a.clipboard.empty());
    h.press(ImGuiKey_C, C);
    EXPECT_EQ(a.clipboard.cels.size(), 1u);
    h.press(ImGuiKey_A, C);
    EXPECT_EQ(a.sel_cels, (std::set<int>{0, 1, 2}));

    // Tools: Shift+V leaves the tool, V chooses Move.
    a.tool = Tool::pencil;
    h.press(ImGuiKey_V, S);
    EXPECT_EQ(a.tool, Tool::pencil);
    h.press(ImGuiKey_V);
    EXPECT_EQ(a.tool, Tool::move);
    h.press(ImGuiKey_I);
    EXPECT_EQ(a.tool, Tool::eyedropper);

    // Nudges: 1 pixel, 8 with Shift.
    a.select_cel(1, false, false);
    h.press(ImGuiKey_LeftArrow);
    EXPECT_EQ(a.cur_cel()->x, -1);
    h.press(ImGuiKey_LeftArrow, S);
    EXPECT_EQ(a.cur_cel()->x, -9);
    h.press(ImGuiKey_DownArrow, S);
    EXPECT_EQ(a.cur_cel()->y, 8);

    // Zoom steps.
    struct Z {
        ImGuiKey key;
        int from, to;
    };
    for (Z z : {Z{ImGuiKey_Equal, 7, 8}, Z{ImGuiKey_Equal, 8, 10}, Z{ImGuiKey_KeypadAdd, 16, 16},
                Z{ImGuiKey_Minus, 10, 8}, Z{ImGuiKey_Minus, 8, 7}, Z{ImGuiKey_KeypadSubtract, 1, 1}}) {
        a.zoom = z.from;
        h.press(z.key);
        EXPECT_EQ(a.zoom, z.to) << z.from;
    }

    // Delete with the Points tool removes the selected point, not the cel.
    a.tool = Tool::points;
    a.sel_point = 0;
    h.press(ImGuiKey_Delete);
    EXPECT_TRUE(a.cur_cel()->points.empty());
    EXPECT_EQ(a.sel_point, -1);
    EXPECT_EQ(a.undo.back().label, "Delete point");
    EXPECT_EQ(a.cur_cels()->size(), 3u);
    a.tool = Tool::move;
    h.press(ImGuiKey_Backspace);
    EXPECT_EQ(a.cur_cels()->size(), 2u);

    // Directions wrap.
    set_direction_count(*a.cur_anim(), 4, true);
    h.press(ImGuiKey_LeftBracket);
    EXPECT_EQ(a.sel_dir, 3);
    h.press(ImGuiKey_RightBracket);
    EXPECT_EQ(a.sel_dir, 0);

    // Space tapped toggles playback; a hold used to pan does not.
    ImGuiIO& io = ImGui::GetIO();
    h.press(ImGuiKey_Space);
    EXPECT_TRUE(a.playing);
    io.AddKeyEvent(ImGuiKey_Space, true);
    h.frames(1);
    EXPECT_TRUE(a.space_down);
    a.space_used = true;  // as the canvas does when it pans
    io.AddKeyEvent(ImGuiKey_Space, false);
    h.frames(1);
    EXPECT_FALSE(a.space_down);
    EXPECT_TRUE(a.playing);

    // L toggles repeat with a status; Ctrl+Down and Ctrl+Up move through the animations.
    h.press(ImGuiKey_L);
    EXPECT_FALSE(a.repeat);
    EXPECT_EQ(a.status, "Playback stops at the end");
    a.add_animation();
    a.rename_anim = -1;
    a.select_anim(0);
    h.press(ImGuiKey_DownArrow, C);
    EXPECT_EQ(a.sel_anim, 1);
    h.press(ImGuiKey_DownArrow, C);
    EXPECT_EQ(a.sel_anim, 1);
    h.press(ImGuiKey_UpArrow, C);
    EXPECT_EQ(a.sel_anim, 0);
}

TEST(AnimWindow, TypingInAFieldTakesTheKeys) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    App& a = h.app;
    three_cels(a);
    a.tool = Tool::pencil;
    static char text[64] = "ab";
    bool focus = true;
    auto field = [&] {
        ImGui::Begin("field");
        if (focus) ImGui::SetKeyboardFocusHere();
        focus = false;
        ImGui::InputText("##search", text, sizeof text);
        ImGui::End();
    };
    for (int i = 0; i < 3; ++i) h.frame_with(field);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    ImGuiIO& io = ImGui::GetIO();
    auto key = [&](ImGuiKey k) {
        io.AddKeyEvent(k, true);
        h.frame_with(field);
        io.AddKeyEvent(k, false);
        h.frame_with(field);
    };
    key(ImGuiKey_V);
    key(ImGuiKey_Delete);
    key(ImGuiKey_Space);
    EXPECT_EQ(a.tool, Tool::pencil);
    EXPECT_EQ(a.cur_cels()->size(), 3u);
    EXPECT_FALSE(a.playing);
    key(ImGuiKey_F1);
    EXPECT_TRUE(a.show_help);
}



// The key rule of every program, through the window's events: Escape with the File menu open
// closes it; a question ("Fewer directions", "Import PNG files") takes every key, the tool
// letters, Delete, Ctrl+Z and F1 among them, and Escape cancels it as its Cancel does, so that
// it stays closed.
TEST(AnimWindow, EscapeClosesTheMenuAndAQuestionTakesEveryKey) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    App& a = h.app;
    ImGuiWindow* bar = testsupport::find_window("##MainMenuBar");
    ASSERT_NE(bar, nullptr);
    ImRect file;
    ImGuiID const file_id = testsupport::item_id(bar, {"##MenuBar", "File"});
    ASSERT_TRUE(testsupport::item_rect(bar, file_id, [&] { h.frames(1); }, file, ImGuiNavLayer_Menu));
    ImGui::ClearActiveID();
    h.sdl_click(file.GetCenter().x, file.GetCenter().y);
    h.frames(1);
    ASSERT_TRUE(KeyRouting::menu_open()) << "File did not open";
    h.sdl_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(KeyRouting::menu_open()) << "Escape left the File menu open";

    struct Question {
        char const* title;
        std::function<void()> ask;
        std::function<bool()> pending;  // what its Cancel clears
    } const questions[] = {
        {"Fewer directions", [&] { a.dir_pending = 1, a.dir_pending_anim = a.sel_anim; },
         [&] { return a.dir_pending != 0; }},
        {"Import PNG files", [&] { a.drop_files = {"/x/a.png"}, a.drop_popup = true; },
         [&] { return a.drop_popup_flag; }},
    };
    for (Question const& q : questions) {
        SCOPED_TRACE(q.title);
        three_cels(a);
        set_direction_count(*a.cur_anim(), 4, true);
        a.tool = Tool::pencil;
        h.frames(1);
        size_t const cels = a.cur_cels()->size();
        size_t const steps = a.undo.size();
        q.ask();
        h.frames(2);
        auto asking = [&] {
            ImGuiWindow* m = ImGui::GetTopMostPopupModal();
            return m && m->Active && std::string(m->Name) == q.title;
        };
        ASSERT_TRUE(asking()) << "no question";
        h.sdl_key(SDLK_V, SDL_SCANCODE_V);
        h.sdl_key(SDLK_DELETE, SDL_SCANCODE_DELETE);
        h.sdl_key(SDLK_Z, SDL_SCANCODE_Z, SDL_KMOD_LCTRL);
        h.sdl_key(SDLK_F1, SDL_SCANCODE_F1);
        EXPECT_EQ(a.tool, Tool::pencil);
        EXPECT_EQ(a.cur_cels()->size(), cels);
        EXPECT_EQ(a.undo.size(), steps);
        EXPECT_FALSE(a.show_help);
        EXPECT_TRUE(asking());

        h.sdl_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        h.frames(2);
        EXPECT_FALSE(ImGui::GetTopMostPopupModal()) << "Escape left the question open";
        EXPECT_FALSE(q.pending());
        EXPECT_EQ(a.cur_anim()->cels.size(), 4u);
        EXPECT_EQ(a.undo.size(), steps);
    }
}

TEST(AnimWindow, StatusBarRightText) {
    App a;
    EXPECT_EQ(a.status_right_text(), "    zoom 4x");
    a.cursor_valid = true;
    a.cursor_pos = ImVec2(3.7f, -2.2f);
    a.zoom = 12;
    EXPECT_EQ(a.status_right_text(), "x 3  y -2    zoom 12x");
    a.cursor_colour_valid = true;
    a.cursor_colour = 0x800C0B0Au;  // R in the low byte
    EXPECT_EQ(a.status_right_text(), "x 3  y -2   colour 0A0B0C a128    zoom 12x");
}

TEST(AnimStart, OptionTable) {
    testsupport::TempDir dir;
    Project p;
    Animation two = make_animation("walk", "");
    set_direction_count(two, 2, true);
    two.cels[0][0].push_back(Cel{});
    two.cels[0][0].push_back(Cel{});
    p.animations.push_back(two);
    p.animations.push_back(make_animation("idle", ""));
    std::string err, project = dir.file("p.kyxanim");
    ASSERT_TRUE(save_project_file(project, p, err)) << err;

    struct Row {
        std::vector<char const*> args;
        std::function<void(App&)> check;
    };
    std::vector<Row> rows = {
        {{"--zoom", "40"}, [](App& a) { EXPECT_EQ(a.zoom, 16); EXPECT_FALSE(a.fit_request); }},
        {{"--zoom", "0"}, [](App& a) { EXPECT_EQ(a.zoom, 4); EXPECT_TRUE(a.fit_request); }},
        {{"--onion", "0"}, [](App& a) { EXPECT_FALSE(a.onion); EXPECT_EQ(a.onion_prev, 1); EXPECT_EQ(a.onion_next, 1); }},
        {{"--onion", "9"}, [](App& a) { EXPECT_TRUE(a.onion); EXPECT_EQ(a.onion_prev, 3); EXPECT_EQ(a.onion_next, 3); }},
        {{"--tool", "EyeDropper"}, [](App& a) { EXPECT_EQ(a.tool, Tool::eyedropper); }},
        {{"--tool", "brush"}, [](App& a) { EXPECT_EQ(a.tool, Tool::move); }},
        {{"--dir", "3"}, [](App& a) { EXPECT_EQ(a.sel_dir, 0); }},  // no animation selected
        {{project.c_str(), "--dir", "3"}, [](App& a) { EXPECT_EQ(a.sel_anim, 0); EXPECT_EQ(a.sel_dir, 1); }},
        {{project.c_str(), "--select-anim", "idle"}, [](App& a) { EXPECT_EQ(a.sel_anim, 1); }},
        {{project.c_str(), "--select-anim", "run"},
         [](App& a) { EXPECT_TRUE(a.status_error); EXPECT_EQ(a.status, "--select-anim: no animation \"run\""); }},
        {{project.c_str(), "--cel", "1", "--tick", "3"}, [](App& a) { EXPECT_EQ(a.tick, 3); EXPECT_EQ(a.sel_cel, 0); }},
        {{project.c_str(), "--tick", "9", "--tick"}, [](App& a) { EXPECT_EQ(a.tick, 0); }},
        {{project.c_str(), "--tick", "inf"}, [](App& a) { EXPECT_EQ(a.tick, 0); }},
        {{"--show", "atlas"}, [](App& a) { EXPECT_TRUE(a.show_export); EXPECT_EQ(a.export_request, 1); }},
        {{"--show", "guide"}, [](App& a) { EXPECT_TRUE(a.show_help); EXPECT_EQ(a.help_page, 2); }},
        {{"--show", "nothing", "--left-tab", "2", "--frames", "9"},
         [](App& a) { EXPECT_FALSE(a.show_help); EXPECT_EQ(a.left_tab_request, 2); EXPECT_EQ(a.shot_frames, 9); }},
        {{"--import-rom", "set 1234"}, [](App& a) { EXPECT_EQ(a.status, "--import-rom: no entry \"set 1234\""); }},
    };
    for (auto const& r : rows) {
        std::vector<char const*> argv{"animatorkyx"};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        Options o;
        std::string bad;
        ASSERT_TRUE(parse_options(int(argv.size()), argv.data(), o, bad)) << bad;
        App a;
        a.test_run = true;
        a.start(o);
        SCOPED_TRACE(r.args.front());
        r.check(a);
    }
}

TEST(AnimStart, GameEntriesByKey) {
    testsupport::TempDir dir;
    testsupport::SpriteWorld world;
    world.add_sample();
    std::string err;
    ASSERT_TRUE(world.write_folder(dir.path(), err)) << err;
    App a;
    a.test_run = true;
    a.load_roms(dir.path(), true);
    ASSERT_TRUE(a.lib.loaded) << a.rom_error;
    Options o;
    o.import_rom = "anim 4448";
    o.rom_select = "set 43C8";
    o.dir = 0;
    a.start(o);
    ASSERT_EQ(a.project.animations.size(), 1u);
    EXPECT_EQ(a.sel_anim, 0);
    EXPECT_EQ(a.undo.back().label, "Import from the game");
    ASSERT_EQ(a.rom_sel.size(), 1u);
    EXPECT_EQ(a.lib.entries[size_t(*a.rom_sel.begin())].key, "set 43C8");
    EXPECT_EQ(a.rom_anchor, *a.rom_sel.begin());
    EXPECT_TRUE(a.rom_scroll);

    App b;  // a key that is not exact selects nothing
    b.test_run = true;
    b.load_roms(dir.path(), true);
    o.import_rom.clear();
    o.rom_select = "set 43c8";
    b.start(o);
    EXPECT_TRUE(b.rom_sel.empty());
    EXPECT_FALSE(b.rom_scroll);
}

TEST(AnimStart, ParseTable) {
    struct Row {
        std::vector<char const*> args;
        bool ok;
        char const* bad;
        int w, h, menu;
        char const* cut = "";
    };
    Row const rows[] = {
        {{"--size", "100000x100000"}, true, "", 4096, 4096, 0,
         "--size 100000x100000 is larger than the largest window (4096x4096): using 4096x4096"},
        {{"--size", "8000x600"}, true, "", 4096, 600, 0,
         "--size 8000x600 is larger than the largest window (4096x4096): using 4096x600"},
        {{"--size", "4096x4096"}, true, "", 4096, 4096, 0},
        {{"--size", "9000x9000", "--size", "800x600"}, true, "", 800, 600, 0},
        {{"a.kyxanim", "b.kyxanim"}, false, "b.kyxanim", 0, 0, 0},
        {{"--open", "a", "b"}, false, "b", 0, 0, 0},
        {{"a", "--open", "b"}, true, "", 1600, 960, 0},
        {{"-x"}, false, "-x", 0, 0, 0},
        {{""}, false, "", 0, 0, 0},
        {{"--size", "abc"}, true, "", 1600, 960, 0},
        {{"--size", "800"}, true, "", 1600, 960, 0},
        {{"--size", "960x600", "--menu-size", "80"}, true, "", 960, 600, 80},
        {{"--size"}, true, "", 1600, 960, 0},
    };
    for (auto const& r : rows) {
        std::vector<char const*> argv{"animatorkyx"};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        Options o;
        std::string bad;
        EXPECT_EQ(parse_options(int(argv.size()), argv.data(), o, bad), r.ok) << r.args.front();
        if (!r.ok) {
            EXPECT_EQ(bad, r.bad);
            continue;
        }
        EXPECT_EQ(o.width, r.w);
        EXPECT_EQ(o.height, r.h);
        EXPECT_EQ(o.menu_size, r.menu);
        EXPECT_EQ(o.size_cut, r.cut) << r.args.back();
    }
}

// 250 % in a 1280 x 800 window: the canvas keeps 40 % of the width and room below its toolbar,
// and every tool window lies inside the window with each item within its width.
TEST(AnimWindow, LayoutAndToolWindowsFitAt250Percent) {
    float const W = 1280, H = 800;
    AnimatorHarness h(int(W), int(H), "menu_size=250\n");
    ASSERT_TRUE(h.ok);
    App& a = h.app;
    three_cels(a);
    load_sample_world(h);
    save_sheet(h);
    h.frames(3);
    ASSERT_FLOAT_EQ(ImGui::GetFontSize(), 33);  // round(13 x 2.5)
    float const canvas = W - a.layout_left - a.layout_right;
    EXPECT_GE(canvas, 0.4f * W) << a.layout_left << " + " << a.layout_right;
    float const canvas_h = H - ImGui::GetFrameHeight() - a.layout_timeline;
    EXPECT_GE(canvas_h - a.canvas_bar_h, 100) << "toolbar " << a.canvas_bar_h << " of " << canvas_h;

    struct Window {
        char const* name;
        std::function<void()> open;
    } const windows[] = {
        {"Export###export", [&] { a.show_export = true, a.export_request = 0; }},
        {"Export###export", [&] { a.show_export = true, a.export_request = 1; }},
        {"Help###help", [&] { a.show_help = true, a.help_page = 0; }},
        {"Help###help", [&] { a.show_help = true, a.help_page = 2; }},
        {"Slice a sprite sheet###slicer", [&] { a.open_slicer(h.dir.file("sheet.png")); }},
        {"Alignment check###check", [&] { a.run_full_check(), a.show_check = true; }},
        {"Import from the game###rombrowser", [&] {
             a.show_rom_browser = true;
             a.rom_sel = {0};
             a.rom_anchor = a.rom_anchor2 = 0;
         }},
    };
    // The widest item of a window's child regions named `part` against their room.
    auto child_fits = [](std::string const& part, std::string const& what) {
        int found = 0;
        for (ImGuiWindow* c : ImGui::GetCurrentContext()->Windows)
            if ((c->Flags & ImGuiWindowFlags_ChildWindow) && c->Active && std::string(c->Name).find(part) != std::string::npos) {
                ++found;
                EXPECT_LE(c->DC.CursorMaxPos.x, c->InnerRect.Max.x - c->WindowPadding.x + 0.5f) << what << " " << c->Name;
            }
        EXPECT_GT(found, 0) << what << ": no " << part;
    };
    for (Window const& w : windows) {
        w.open();
        h.frames(4);
        testsupport::WindowFit f = testsupport::window_fit(w.name);
        ASSERT_FALSE(f.name.empty()) << w.name;
        EXPECT_TRUE(f.fits()) << w.name << ": the widest item ends at " << f.widest << ", the room at " << f.room;
        EXPECT_TRUE(f.inside(W, H)) << w.name << ": " << f.x << "," << f.y << " " << f.w << " x " << f.h;
        if (a.show_slicer) child_fits("slset", w.name);
        a.show_export = a.show_help = a.show_slicer = a.show_check = a.show_rom_browser = false;
        h.frames(1);
    }
}

// The inspector at 250 % in the window sizes of a laptop and two displays (and at 100 % as the
// editor starts): nothing runs past its right edge, and each value field is wide enough for its
// value (a two-track animation in two directions, its second cel selected).
TEST(AnimWindow, InspectorValuesStayWholeAt250Percent) {
    for (Screen const& z :
         {Screen{1280, 800, 100}, Screen{1280, 800, 250}, Screen{1600, 960, 250}, Screen{1920, 1080, 250}}) {
        AnimatorHarness h(z.w, z.h, z.settings());
        ASSERT_TRUE(h.ok);
        App& a = h.app;
        three_cels(a);
        a.track_add(1);
        set_direction_count(*a.cur_anim(), 2, true);
        a.cur_anim()->loop_start = 10;
        a.sel_track = 0;
        a.select_cel(1, false, false);
        h.frames(4);
        std::string what = z.name();
        ImGuiWindow* inspector = panel("inspector");
        ASSERT_NE(inspector, nullptr) << what;
        float room = inspector->InnerRect.Max.x - inspector->WindowPadding.x;
        EXPECT_LE(inspector->DC.CursorMaxPos.x, room + 0.5f) << what;
        float pad = 2 * ImGui::GetStyle().FramePadding.x;
        struct Field {
            char const* item;
            char const* value;
            float beside;  // what the field holds beside its value (step buttons)
        } const fields[] = {
            {"anim/ls", "tick 10", 0},
            {"anim/speed", "1.00x", 0},
            {"anim/loop", "ping-pong", ImGui::GetFrameHeight()},
            {"cel/ticks", "600", 2 * (ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x)},
        };
        for (Field const& f : fields) {
            ASSERT_TRUE(a.ui_items.count(f.item)) << what << " " << f.item;
            auto const& r = a.ui_items[f.item];
            EXPECT_GE(r[2] - r[0] - f.beside, ImGui::CalcTextSize(f.value).x + pad) << what << " " << f.item;
            EXPECT_LE(r[2], room + 0.5f) << what << " " << f.item;
        }
    }
}

// At 250 % the timeline keeps its tracks in view below its transport: two rows in a 1920 x 1080
// window, one in a 1600 x 960 one, where the canvas keeps 40 units below its toolbar.
TEST(AnimWindow, TimelineShowsTrackRowsAt250Percent) {
    struct Case {
        Screen z;
        int rows;
    } const cases[] = {{{1280, 800, 100}, 2}, {{1600, 960, 250}, 1}, {{1920, 1080, 250}, 2}};
    for (auto const& [z, rows] : cases) {
        AnimatorHarness h(z.w, z.h, z.settings());
        ASSERT_TRUE(h.ok);
        App& a = h.app;
        three_cels(a);
        a.track_add(1);
        h.frames(4);
        std::string what = z.name();
        float shown = a.tl_view_max.y - a.tl_view_min.y - a.tl_ruler_h;
        EXPECT_GE(shown, rows * a.tl_row_h) << what << ": " << shown / a.tl_row_h << " rows";
        float canvas = ImGui::GetMainViewport()->WorkSize.y - ImGui::GetFrameHeight() - a.layout_timeline;
        EXPECT_GE(canvas - a.canvas_bar_h, 40 * ImGui::GetFontSize() / 13) << what << ": toolbar " << a.canvas_bar_h;
    }
}

// Every named control of the panels can be reached at 100 % and 250 % in the windows of a laptop
// and a display, also with the panels dragged to their largest: in sight in its panel, or behind
// the "More" button of its row; the left panel's tabs show their whole names; the game frames'
// palette list shows all ten; the slicer's buttons are in sight. The canvas keeps a third of the
// window's height with its line of the animation, direction and tick whole, and the timeline a
// track row.
TEST(AnimWindow, EveryControlIsReachableAndTheCanvasKeepsAThird) {
    struct Tab {
        char const* label;
        std::vector<char const*> items;
    } const tabs[] = {
        {"Animations", {"anims/new", "anims/duplicate", "anims/delete", "anims/search"}},
        {"Images", {"images/import", "images/sheet", "images/search", "images/thumb"}},
        {"Game frames", {"frames/palette", "frames/unused", "frames/search"}},
    };
    struct Row {
        char const* more;
        std::vector<char const*> items;
    } const rows[] = {
        {"toolbar/more",
         {"tool/Move", "tool/Points", "tool/Boxes", "tool/Pencil", "tool/Eraser", "tool/Fill", "tool/Pick", "zoom/out",
          "zoom/in", "zoom/fit", "onion/switch", "onion/open", "view/Grid", "view/Ground", "view/Checker"}},
        {"transport/more",
         {"transport/start", "transport/previous", "transport/play", "transport/next", "transport/end",
          "transport/repeat", "transport/speed", "transport/dir_prev", "transport/dir_dial", "transport/dir_next",
          "timeline/zoom"}},
    };
    for (Screen const& z : {Screen{1280, 800, 100}, Screen{1600, 960, 100}, Screen{1280, 800, 250}, Screen{1600, 960, 250}})
        for (std::string const sizes : {"", "left_w=900\nright_w=900\ntimeline_h=900\n"}) {
            std::string const what = z.name() + (sizes.empty() ? "" : ", panels at their largest");
            SCOPED_TRACE(what);
            AnimatorHarness h(z.w, z.h, z.settings() + sizes);
            ASSERT_TRUE(h.ok);
            App& a = h.app;
            three_cels(a);
            a.track_add(1);
            set_direction_count(*a.cur_anim(), 2, true);
            load_sample_world(h);
            h.frames(6);

            auto seen = [&](std::string const& key) {  // drawn whole in the part of its window in sight
                if (!a.ui_items.count(key)) return false;
                auto r = a.ui_items[key];
                auto const& c = a.ui_clips[key];
                if (key == "transport/dir_dial") {  // taller than its row and centred on it: its middle counts
                    float const m = (r[1] + r[3]) / 2, fh = ImGui::GetFrameHeight();
                    r[1] = m - fh / 2, r[3] = m + fh / 2;
                }
                return r[0] >= c[0] - 0.5f && r[1] >= c[1] - 0.5f && r[2] <= c[2] + 0.5f && r[3] <= c[3] + 0.5f &&
                       r[0] >= 0 && r[1] >= 0 && r[2] <= float(z.w) + 0.5f && r[3] <= float(z.h) + 0.5f;
            };
            auto click = [&](std::string const& key) {
                auto const& r = a.ui_items[key];
                h.click((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
                h.frames(2);
            };
            auto close_popups = [&] {
                ImGui::ClosePopupToLevel(0, true);
                h.frames(2);
            };

            ASSERT_TRUE(a.ui_items.count("canvas/view"));
            float const canvas = a.ui_items["canvas/view"][3] - a.ui_items["canvas/view"][1];
            EXPECT_GE(canvas, std::floor(float(z.h) / 3)) << "toolbar " << a.canvas_bar_h;
            EXPECT_TRUE(seen("canvas/info")) << "the canvas's line of the animation, direction and tick is cut";
            float const rows_shown = a.tl_view_max.y - a.tl_view_min.y - a.tl_ruler_h;
            EXPECT_GE(rows_shown, a.tl_row_h) << rows_shown / a.tl_row_h << " rows";

            for (int t = 0; t < 3; ++t) {
                a.left_tab_request = t;
                h.frames(3);
                EXPECT_EQ(a.left_tab, t);
                for (int k = 0; k < 3; ++k) {
                    std::string const key = "left/tab" + std::to_string(k);
                    ASSERT_TRUE(a.ui_items.count(key)) << key;
                    auto const& r = a.ui_items[key];
                    EXPECT_TRUE(seen(key)) << tabs[k].label;
                    EXPECT_GE(r[2] - r[0], ImGui::CalcTextSize(tabs[k].label).x + 2 * ImGui::GetStyle().FramePadding.x)
                        << tabs[k].label << " is cut";
                }
                for (char const* item : tabs[t].items) EXPECT_TRUE(seen(item)) << tabs[t].label << ": " << item;
            }
            // The palette list, opened.
            click("frames/palette");
            for (int c = 0; c < 10; ++c) {  // a row of the list spans the popup's width, padding and all
                std::string const key = "frames/palette" + std::to_string(c);
                ASSERT_TRUE(a.ui_items.count(key)) << key;
                EXPECT_GE(a.ui_items[key][1], a.ui_clips[key][1] - 0.5f) << key;
                EXPECT_LE(a.ui_items[key][3], std::min(a.ui_clips[key][3], float(z.h)) + 0.5f) << key;
            }
            close_popups();

            for (Row const& row : rows) {
                std::vector<char const*> behind;
                for (char const* item : row.items)
                    if (!seen(item)) behind.push_back(item);
                if (behind.empty()) continue;
                ASSERT_TRUE(seen(row.more)) << row.more << " for " << behind.front();
                click(row.more);

                for (char const* item : behind) EXPECT_TRUE(seen(item)) << item << " behind " << row.more;
                close_popups();
            }

            save_sheet(h);
            a.open_slicer(h.dir.file("sheet.png"));
            h.frames(3);
            EXPECT_TRUE(seen("slicer/create"));
            EXPECT_TRUE(seen("slicer/cancel"));
            a.show_slicer = false;
            h.frames(1);
        }
}

// The painting tools on a cel that shows a game image: the refusal, in the canvas's toolbar and
// in the inspector's Paint section, wraps inside each panel, at 100 % and at 250 %.
TEST(AnimWindow, PaintRefusalStaysInsideItsPanels) {
    for (Screen const& z : {Screen{960, 600, 100}, Screen{1280, 800, 100}, Screen{1280, 800, 250}}) {
        AnimatorHarness h(z.w, z.h, z.settings());
        ASSERT_TRUE(h.ok);
        App& a = h.app;
        Image frame;
        frame.name = "frame";
        frame.kind = 1;  // a game frame: read-only
        int id = a.project.add_image(frame);
        a.add_animation();
        a.rename_anim = -1;
        a.add_images_to_track({id}, 0);
        a.select_cel(0, false, false);
        a.tool = Tool::pencil;
        h.frames(4);
        for (char const* part : {"canvas", "inspector"}) {
            ImGuiWindow* c = panel(part);
            ASSERT_NE(c, nullptr) << z.name() << " " << part;
            EXPECT_LE(c->DC.CursorMaxPos.x, c->InnerRect.Max.x - c->WindowPadding.x + 0.5f) << z.name() << " " << part;
        }
    }
}

}  // namespace
