// Every number field of the editor typed into as a user does (Ctrl+click, then the text): what
// is typed past a field's range is stored as the range's end, what is not a finite number
// leaves the value as it was, and so what the field shows is what is used and saved.
#include "support/animator_harness.h"
#include "support/imgui_typing.h"
#include "support/sprite_world.h"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

using namespace anim;
using animtest::AnimatorHarness;

// Runs a table of number fields through one App: a row's callback puts its field on screen, then
// the loop finds the field's rectangle in ui_items, types the text there and reads the stored
// value back from the App. The rows run in table order and share the App, its harness and the
// files made at the start. The project is reset before a row, and popups, windows, the tool and
// the tab request are put back after it. A field has to be drawn before its rectangle is looked
// up, so frames run between a change of state and the lookup.
struct Field {
    char const* key;     // the widget's entry in App::ui_items
    char const* typed;
    float want;          // the value afterwards
    std::function<void(App&)> show;      // brings the field on screen (and sets the value before)
    std::function<float(App const&)> value;
    char const* opens = nullptr;  // a button or menu clicked first
    char const* opens2 = nullptr; // a submenu hovered after it
    int row = 0;         // of several rows of fields in one item, counted from the bottom
};

// Six ticks matter to the expected values: the two cels of the walk last 6 + 6 = 12 ticks, so the
// last tick a loop can start on is 11, which the anim/ls rows expect.
Cel cel_at(int x) {
    Cel c;
    c.image = 1;
    c.ticks = 6;
    c.x = x;
    return c;
}

TEST(AnimFields, TypedValuesStayInTheirRanges) {
    // The height is tied to the closing click at y = 1596 near the end of the loop, which has to
    // land on the status bar, 4 pixels above the bottom edge. Change both together.
    AnimatorHarness h(1400, 1600);
    App& a = h.app;
    testsupport::SpriteWorld world;
    world.add_sample();
    std::string err;
    std::filesystem::create_directory(h.dir.file("roms"));
    ASSERT_TRUE(world.write_folder(h.dir.file("roms"), err)) << err;
    Rgba dot;
    dot.w = dot.h = 8;
    dot.pixels.assign(64, 0xFF3264C8u);
    ASSERT_TRUE(save_png(h.dir.file("dot.png"), dot, err)) << err;

    Project p;
    Image im;
    im.name = "dot";
    im.png = normalise_path(h.dir.file("dot.png"));
    p.add_image(im);
    Animation walk = make_animation("walk", "");
    walk.cels[0][0] = {cel_at(0), cel_at(2)};
    // The rows for cel/point0/xy and cel/box0/xywh need a point and a box on the first cel, or
    // their fields would have nothing to edit.
    walk.cels[0][0][0].points = {Point{"hand", 1, 1}};
    walk.cels[0][0][0].boxes = {Box{"hit", 0, 0, 4, 4}};
    p.animations = {walk};

    auto inspector = [&](App& app) {
        app.tool = Tool::move;
        app.select_anim(0);
        app.select_cel(0, false, false);
    };
    // The setup runs after the inspector state, so it can override it, as the brush row does when
    // it swaps the move tool for the pencil. Both callables are captured by copy, because the
    // returned lambda outlives this call's parameter.
    auto with = [&](auto setup) {
        return [=](App& app) {
            inspector(app);
            setup(app);
        };
    };
    // Returns a copy of the animation. That is why cel0 must return by value as well: a reference
    // into this temporary would dangle once the call's statement ends.
    auto anim = [](App const& app) { return app.project.animations[0]; };
    auto cel0 = [=](App const& app) { return anim(app).cels[0][0][0]; };
    // Rows come in kinds: a number past an end expects that end, and "nan" expects the value from
    // before. 1e99 and -1e99 belong to the first kind: they are too large for a float, yet they
    // clamp. Where a "nan" row concerns an App setting and not the project, it sets that value
    // itself, so the result doesn't hang on the row before.
    Field const fields[] = {
        {"anim/speed", "100", 20, inspector, [=](App const& app) { return anim(app).speed; }},
        {"anim/speed", "0", 0.05f, inspector, [=](App const& app) { return anim(app).speed; }},
        {"anim/speed", "nan", 1, inspector, [=](App const& app) { return anim(app).speed; }},
        {"anim/ls", "1000", 11, inspector, [=](App const& app) { return float(anim(app).loop_start); }},
        {"cel/ticks", "20000", MAX_TICKS, inspector, [=](App const& app) { return float(cel0(app).ticks); }},
        {"cel/ticks", "0", 1, inspector, [=](App const& app) { return float(cel0(app).ticks); }},
        // Scientific notation is read whole: 1e3 ticks, not 1.
        {"cel/ticks", "1e3", 1000, inspector, [=](App const& app) { return float(cel0(app).ticks); }},
        {"cel/ticks", "-1e99", 1, inspector, [=](App const& app) { return float(cel0(app).ticks); }},
        {"anim/ls", "1e3", 11, inspector, [=](App const& app) { return float(anim(app).loop_start); }},
        {"cel/off", "1e99", NUMBER_LIMIT, inspector, [=](App const& app) { return float(cel0(app).x); }},
        {"cel/off", "999999999", NUMBER_LIMIT, inspector, [=](App const& app) { return float(cel0(app).x); }},
        {"cel/point0/xy", "-999999999", -NUMBER_LIMIT, inspector,
         [=](App const& app) { return float(cel0(app).points[0].x); }},
        {"cel/box0/xywh", "999999999", NUMBER_LIMIT, inspector,
         [=](App const& app) { return float(cel0(app).boxes[0].x); }},
        {"image/pivot", "999999999", NUMBER_LIMIT, inspector,
         [](App const& app) { return float(app.project.images[0].pivot_x); }},
        {"paint/brush", "99", 8, with([](App& app) { app.tool = Tool::pencil; }),
         [](App const& app) { return float(app.brush); }},
        {"onion/before", "9", 3, with([](App& app) { app.onion_prev = 1; }),
         [](App const& app) { return float(app.onion_prev); }, "onion/open"},
        {"onion/opacity", "nan", 0.4f, with([](App& app) { app.onion_alpha = 0.4f; }),
         [](App const& app) { return app.onion_alpha; }, "onion/open"},
        {"onion/opacity", "5", 1, with([](App& app) { app.onion_alpha = 0.4f; }),
         [](App const& app) { return app.onion_alpha; }, "onion/open"},
        {"images/thumb", "1000", 128, with([](App& app) { app.left_tab_request = 1; }),
         [](App const& app) { return app.thumb; }},
        {"images/thumb", "nan", 48, with([](App& app) {
             // 48 lies inside the range, so finding it again shows that the text was ignored and
             // not clamped to an end.
             app.thumb = 48;
             app.left_tab_request = 1;
         }),
         [](App const& app) { return app.thumb; }},
        {"timeline/zoom", "500", 48, inspector, [](App const& app) { return app.px_per_tick; }},
        {"timeline/zoom", "nan", 8, with([](App& app) { app.px_per_tick = 8; }),
         [](App const& app) { return app.px_per_tick; }},
        {"view/bg", "999", 1, inspector, [](App const& app) { return app.bg[0]; }, "menu/view", "view/background", 2},
        {"columns", "300", 256, with([](App& app) {
             app.show_export = true;
             app.export_request = 0;
             app.sheet_options.layout = 2;
         }),
         [](App const& app) { return float(app.sheet_options.columns); }},
        {"padding", "-5", 0, with([](App& app) { app.show_export = true; }),
         [](App const& app) { return float(app.sheet_options.padding); }},
        {"padding##ap", "20", 16, with([](App& app) {
             // ImGui hides what follows ## in a label but keeps it in the widget's identity, so
             // this padding field and the sheet's have separate keys.
             app.show_export = true;
             app.export_request = 1;
         }),
         [](App const& app) { return float(app.atlas_options.padding); }},
        {"##awidth, height", "0", 1, with([&](App& app) {
             app.show_export = false;
             // No other row opens a picture in the slicer. The two rows after this one just show
             // the window again, so they must stay behind it.
             app.open_slicer(h.dir.file("dot.png"));
         }),
         [](App const& app) { return float(app.slice.cell_w); }},
        {"##amargin x, y", "999999999", NUMBER_LIMIT, with([](App& app) { app.show_slicer = true; }),
         [](App const& app) { return float(app.slice.margin_x); }},
        {"ticks per cel", "1000", 600, with([](App& app) { app.show_slicer = true; }),
         [](App const& app) { return float(app.slice_ticks); }},
        {"zoom##rz", "20", 8, with([&](App& app) {
             app.show_slicer = false;
             // The ROM set is loaded in this row alone; the "ticks per step" row reopens the
             // browser on it and must come later.
             app.load_roms(h.dir.file("roms"), true);
             app.show_rom_browser = true;
             app.rom_sel = {0};
             app.rom_anchor = app.rom_anchor2 = 0;
         }),
         [](App const& app) { return float(app.rom_zoom); }},
        {"ticks per step", "500", 120, with([](App& app) { app.show_rom_browser = true; }),
         [](App const& app) { return float(app.rom_import.ticks_per_step); }},
    };

    auto click = [&](std::string const& key) {
        auto it = a.ui_items.find(key);
        // A failed ASSERT here leaves the lambda but not the test, so the row goes on and reports
        // its own failures too.
        ASSERT_NE(it, a.ui_items.end()) << key;
        auto r = it->second;
        h.click((r[0] + r[2]) / 2, (r[1] + r[3]) / 2, 2);
    };
    for (Field const& f : fields) {
        SCOPED_TRACE(std::string(f.key) + " typed " + f.typed);
        // Typing edits the project, so a row starts from p again; this is also why the "nan" row
        // for the speed can expect 1, the speed of the untouched animation.
        a.reset_document(p, "");
        h.frames(1);
        f.show(a);
        h.frames(3);
        if (f.opens) click(f.opens);
        if (f.opens2) {
            auto r = a.ui_items.at(f.opens2);
            // A submenu opens under a resting mouse, so the pointer is moved there without a click
            // and a few frames let it open.
            h.mouse_move((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
            h.frames(4);
        }
        // Looked up after the menus are open, because a field inside a popup has no place on
        // screen earlier.
        auto it = a.ui_items.find(f.key);
        ASSERT_NE(it, a.ui_items.end());
        auto r = it->second;
        // Near the left edge: in the first of several values side by side, and in the text of a
        // field with a label after it. `row` counts rows of a picker's fields from the bottom.
        float const rows_up = f.row * (ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y);
        // Aims at the middle of the bottom row, then climbs. With a bottom edge of 300, a frame
        // height of 20 and a spacing of 4, row 2 gives 300 - 10 - 2 x 24 = 242.
        ImVec2 at(r[0] + 6, r[3] - ImGui::GetFrameHeight() / 2 - rows_up);
        testsupport::type_into_field(at, [&] { h.frames(1); }, f.typed);
        float got = f.value(a);
        EXPECT_TRUE(std::isfinite(got));
        // Compares within a few units of float precision, as values such as 0.05 and 0.4 have no
        // exact binary form.
        EXPECT_FLOAT_EQ(got, f.want);
        // A click on the status bar closes what is open.
        h.click(4, 1596);
        // A popup left open would take the next row's clicks, so a leftover is reported in the row
        // that caused it.
        EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0);
        a.show_export = a.show_slicer = a.show_rom_browser = false;
        a.tool = Tool::move;
        a.left_tab_request = 0;
        // Lets the closed windows vanish from the screen before the next row begins.
        h.frames(2);
    }
}

}  // namespace
