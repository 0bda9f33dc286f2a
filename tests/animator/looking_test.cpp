// Looking changes no document: a project with values at the ends of what its fields take, drawn
// with every panel, tool and window for some frames without a key or a click, stays as it was
// read, unmarked, with nothing to undo.
#include "support/anim_pictures.h"
#include "support/animator_harness.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <cstring>

#include <functional>
#include <string>

namespace {

using namespace anim;
using animtest::AnimatorHarness;
using animtest::solid;

// Two PNG images (one shown through a rectangle of its file), a game frame without the game's
// ROMs and a PNG file that is missing; an animation of 16 directions whose first cel sits at the
// far corner with the longest duration, a point and a box at the ends of the coordinates, a
// hidden locked track, a pause, a loop start and a speed at their ends and a follow-up animation
// that does not exist; and an empty animation at the slowest speed.
std::string edge_project() {
    std::string const far = std::to_string(NUMBER_LIMIT), near = std::to_string(-NUMBER_LIMIT);
    std::string t = "kyxANIM 1\n";
    t += "image id=1 name=\"body\" group=\"g\" png=\"body.png\" pivot=" + far + "," + near + "\n";
    t += "image id=2 name=\"part\" png=\"body.png\" rect=2,2,4,4 pivot=0,0\n";
    t += "image id=3 name=\"frame\" rom=16383 palette=player2\n";
    t += "image id=4 name=\"gone\" png=\"gone.png\"\n\n";
    t += "anim name=\"edge\" category=\"c\" loop=pingpong loop_start=99999999 speed=100 next=\"nowhere\" directions=16\n";
    t += "track name=\"body\"\ntrack name=\"hat\" hidden=1 locked=1\n";
    t += "dir index=0\ncels track=0\n";
    t += "cel image=1 ticks=" + std::to_string(MAX_TICKS) + " x=" + far + " y=" + near + " flip=hv event=\"step\"\n";
    t += "point name=\"p\" x=" + far + " y=" + near + "\n";
    t += "box name=\"hit\" x=" + near + " y=" + near + " w=" + far + " h=" + far + "\n";
    t += "cel image=0 ticks=1\ncel image=3 ticks=1\ncel image=4 ticks=1\n";
    t += "cels track=1\ncel image=2 ticks=1 x=" + near + " y=" + far + "\n";
    t += "dir index=15\ncels track=0\ncel image=2 ticks=1\n";
    t += "end\n\n";
    t += "anim name=\"still\" category=\"\" loop=once speed=0.01 directions=1\ntrack name=\"t\"\nend\n";
    return t;
}

TEST(AnimLooking, DrawingEveryPanelAndWindowChangesNoDocument) {
    struct View {
        char const* name;
        std::function<void(App&, std::string const& folder)> set;
    };
    View const views[] = {
        {"the far cel with its point, the animations tab",
         [](App& a, std::string const&) {
             a.tool = Tool::points;
             a.sel_point = 0;
             a.left_tab_request = 0;
         }},
        {"the far cel with its box, the images tab",
         [](App& a, std::string const&) {
             a.tool = Tool::boxes;
             a.sel_box = 0;
             a.left_tab_request = 1;
         }},
        {"painting, the game frames tab",
         [](App& a, std::string const&) {
             a.tool = Tool::pencil;
             a.left_tab_request = 2;
         }},
        {"the game frame, onion skins and dimmed tracks",
         [](App& a, std::string const&) {
             a.select_cel(2, false, false);
             a.onion = a.dim_others = true;
             a.onion_prev = a.onion_next = 3;
         }},
        {"the hidden locked track",
         [](App& a, std::string const&) {
             a.sel_track = 1;
             a.clamp_selection();
             a.select_cel(0, false, false);
         }},
        {"the last direction",
         [](App& a, std::string const&) {
             a.sel_dir = 15;
             a.clamp_selection();
         }},
        {"the empty animation", [](App& a, std::string const&) { a.select_anim(1); }},
        {"the check, export, help and game windows",
         [](App& a, std::string const&) {
             a.run_full_check();
             a.show_check = a.show_export = a.show_help = a.show_rom_browser = true;
         }},
        {"the atlas export and the guide", [](App& a, std::string const&) {
             a.show_export = a.show_help = true;
             a.export_request = 1;
             a.help_page = 2;
         }},
        {"the slicer and the dropped files", [](App& a, std::string const& folder) {
             a.open_slicer(folder + "/body.png");
             a.dropped = {folder + "/body.png"};
             a.handle_drop();
         }},
    };
    for (View const& v : views) {
        SCOPED_TRACE(v.name);
        AnimatorHarness h(1400, 1600);
        ASSERT_TRUE(h.ok);
        std::string err;
        ASSERT_TRUE(save_png(h.dir.file("body.png"), solid(8, 8, 0xFF2040C0u), err)) << err;
        std::string const path = h.dir.file("edge.kyxanim");
        ASSERT_TRUE(testsupport::write_text(path, edge_project()));
        App& a = h.app;
        ASSERT_TRUE(a.open_project(path)) << a.status;
        a.select_anim(0);
        a.select_cel(0, false, false);
        std::string const before = write_project(a.project, h.dir.path());
        u64 const changes = a.change_count;
        h.frames(2);
        // The inspector's Track section opened, as a click on its header does.
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (std::strstr(w->Name, "/inspector_")) w->StateStorage.SetInt(ImHashStr("Track", 0, w->ID), 1);
        v.set(a, h.dir.path());
        h.frames(6);
        EXPECT_TRUE(a.ui_items.count("track/name") || !a.cur_anim() || a.cur_anim()->tracks.size() < 2)
            << "the Track section shows";
        EXPECT_EQ(write_project(a.project, h.dir.path()), before);
        EXPECT_EQ(a.change_count, changes);
        EXPECT_FALSE(a.modified);
        EXPECT_TRUE(a.undo.empty());
        EXPECT_EQ(a.window_title(), std::string(APP_TITLE) + " - edge.kyxanim");
        EXPECT_STREQ(SDL_GetWindowTitle(a.window), a.window_title().c_str());
        if (char const* d = std::getenv("KYX_SHOT_DIR")) {
            int w = 0, ht = 0;
            Rgba shot;
            shot.pixels = h.pixels(&w, &ht);
            shot.w = w;
            shot.h = ht;
            save_png(std::string(d) + "/looking_" + std::to_string(&v - views) + ".png", shot, err);
        }
    }
}

}  // namespace
