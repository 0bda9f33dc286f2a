// Edits at the edges of what the project reader takes: each edit is made as a user makes it
// (arrow keys, the inspector's buttons, typing and pasting into fields, an import), the project
// is saved, and the file must reopen into exactly the project the editor holds.
#include "support/anim_pictures.h"
#include "support/animator_harness.h"
#include "support/imgui_typing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace anim;
using animtest::AnimatorHarness;

// Coordinates, box widths and image ids here are held to L at most, 100000000 as the status texts
// of the second test spell it.
constexpr int L = NUMBER_LIMIT;

// The point's y and the box's x already sit at L, so one more step down or right would leave the
// range; x chooses where the cel itself stands.
Cel cel(int x, int ticks = 6) {
    Cel c = make_cel(1, ticks, x, 0);
    c.points = {Point{"hand", 0, L}};
    c.boxes = {Box{"hit", L, 0, 4, 4}};
    return c;
}

struct Limits {
    AnimatorHarness h{1400, 1600};
    // Bound to a member of h, so it must stay declared after h.
    App& a = h.app;

    // "walk": direction 0 holds two 6-tick cels at x = L and x = 0; direction 1 one cel whose
    // box reaches past the limit once it is mirrored.
    Project project() {
        Project p;
        p.add_image(animtest::png_image("dot", h.dir.file("dot.png")));
        Animation walk = make_animation("walk", "");
        set_direction_count(walk, 2, false);
        walk.cels[0][0] = {cel(L), cel(0)};
        walk.cels[1][0] = {cel(0)};
        // The box spans 60000000 to 160000000. Mirrored it would span -160000000 to -60000000, and
        // cutting at -L leaves x = -100000000 with a width of 40000000, which is L - 60000000.
        walk.cels[1][0][0].boxes = {Box{"hit", 60000000, 0, L, 4}};
        p.animations = {walk};
        return p;
    }
    Cel& cel0() { return a.project.animations[0].cels[0][0][0]; }
    // Six pixels inside the left edge lands on the first number of a field that holds several,
    // such as the x of an offset, pivot or box. The field must have been drawn already, since at()
    // throws on an unknown key.
    ImVec2 field(std::string const& key) {
        auto r = a.ui_items.at(key);
        return ImVec2(r[0] + 6, (r[1] + r[3]) / 2);
    }
    void key(ImGuiKey k) { h.press(k); }
    void type(std::string const& key, char const* text) {
        testsupport::type_into_field(field(key), [&] { h.frames(1); }, text);
    }
    // Ctrl+click into the field, select all, Ctrl+V, Enter.
    void paste(std::string const& key, char const* text) {
        ImGui::SetClipboardText(text);
        ImVec2 at = field(key);
        h.mouse_move(at.x, at.y);
        h.frames(1);
        // Ctrl has to be down in the frame that sees the press, because that is what turns an
        // ImGui number field into a text field.
        AnimatorHarness::mods(ImGuiMod_Ctrl, true);
        h.mouse_button(0, true);
        h.frames(1);
        h.mouse_button(0, false);
        AnimatorHarness::mods(ImGuiMod_Ctrl, false);
        // The text field must be open and focused before Ctrl+A and Ctrl+V reach it.
        h.frames(2);
        h.press(ImGuiKey_A, ImGuiMod_Ctrl);
        h.press(ImGuiKey_V, ImGuiMod_Ctrl);
        h.press(ImGuiKey_Enter);
    }
};

// Every case starts from a fresh document, makes one edit, then compares the saved and reloaded
// project with the one in memory. The separate `holds` check is needed because a wrong value could
// also survive the round trip.
TEST(AnimLimits, EditsAtTheLimitsReopenUnchanged) {
    Limits t;
    ASSERT_TRUE(t.h.ok);
    App& a = t.a;
    Rgba const dot = animtest::solid(8, 8, 0xFF3264C8u);
    std::string err;
    ASSERT_TRUE(save_png(t.h.dir.file("dot.png"), dot, err)) << err;
    ASSERT_TRUE(save_png(t.h.dir.file("new.png"), dot, err)) << err;

    struct Case {
        char const* name;
        std::function<void()> edit;
        std::function<bool(Project const&)> holds;  // what the edit must have left
    };
    auto c0 = [](Project const& p) { return p.animations[0].cels[0][0][0]; };
    Case const cases[] = {
        {"Right arrow on a cel at the limit", [&] { t.key(ImGuiKey_RightArrow); },
         [&](Project const& p) { return c0(p).x == L; }},
        {"Left arrow on two cels, one at the other limit",
         [&] {
             // Cel 1 at x = 0 has room to move, but it must stay there: a selection moves as a
             // whole or not at all, so the distances between its cels are kept.
             t.cel0().x = -L;
             a.select_cel(1, false, true);
             t.key(ImGuiKey_LeftArrow);
         },
         [&](Project const& p) { return c0(p).x == -L && p.animations[0].cels[0][0][1].x == 0; }},
        {"Down arrow on a point at the limit",
         [&] {
             a.tool = Tool::points;
             a.sel_point = 0;
             t.key(ImGuiKey_DownArrow);
         },
         [&](Project const& p) { return c0(p).points[0].y == L; }},
        {"Right arrow on a box at the limit",
         [&] {
             a.tool = Tool::boxes;
             a.sel_box = 0;
             t.key(ImGuiKey_RightArrow);
         },
         [&](Project const& p) { return c0(p).boxes[0].x == L; }},
        {"Mirror of a direction whose box reaches past the other limit",
         [&] {
             t.h.frames(2);
             // Direction 0 is selected, so the button fills it from direction 1, whose wide box
             // gets cut.
             t.h.click((a.ui_items.at("dirs/mirror")[0] + a.ui_items.at("dirs/mirror")[2]) / 2,
                       (a.ui_items.at("dirs/mirror")[1] + a.ui_items.at("dirs/mirror")[3]) / 2);
         },
         [&](Project const& p) { return c0(p).boxes[0].x == -L && c0(p).boxes[0].w == L - 60000000; }},
        {"offset typed past 32 bits", [&] { t.type("cel/off", "2147483648"); },
         [&](Project const& p) { return c0(p).x == L; }},
        {"duration typed past 32 bits", [&] { t.type("cel/ticks", "2147483648"); },
         [&](Project const& p) { return c0(p).ticks == MAX_TICKS; }},
        {"box typed past 64 bits", [&] { t.type("cel/box0/xywh", "-99999999999999999999"); },
         [&](Project const& p) { return c0(p).boxes[0].x == -L; }},
        {"pivot pasted past 32 bits", [&] { t.paste("image/pivot", "-4294967297"); },
         [&](Project const& p) { return p.images[0].pivot_x == -L; }},
        {"loop start past the end after a cut",
         [&] {
             // Two 6-tick cels cover ticks 0 to 11, so 11 is the last valid start. After the
             // second cel is deleted only ticks 0 to 5 remain, and the start must come down to 5.
             a.project.animations[0].loop_start = 11;
             a.select_cel(1, false, false);
             t.key(ImGuiKey_Delete);
         },
         [&](Project const& p) { return p.animations[0].loop_start == 5; }},
        {"import next to the highest image id",
         [&] {
             // With the highest id taken, counting on would give L + 1. Renumbering the only image
             // leaves id 1 unused, and the import is expected to take it.
             a.project.images[0].id = L;
             for (Cel& c : a.project.animations[0].cels[0][0]) c.image = L;
             a.import_pngs({t.h.dir.file("new.png")}, true);
         },
         [&](Project const& p) { return p.images.size() == 2 && p.images[1].id == 1; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        a.reset_document(t.project(), "");
        a.tool = Tool::move;
        a.select_anim(0);
        a.select_cel(0, false, false);
        // Lets the panels be drawn for the new document, since the edits look up field positions
        // in ui_items.
        t.h.frames(3);
        c.edit();
        t.h.frames(2);
        std::string const path = t.h.dir.file("limits.kyxanim");
        ASSERT_TRUE(a.save_project(path)) << a.status;
        Project back;
        std::string error, warnings;
        bool const read = load_project_file(path, back, error, &warnings);
        EXPECT_TRUE(read) << error;
        // A file that reads but draws a warning counts as a failure too.
        EXPECT_EQ(warnings, "");
        // Only a project that was read is compared; after a failed read `back` means nothing.
        EXPECT_TRUE(read && back == a.project) << "the reopened project differs from the one saved";
        EXPECT_TRUE(c.holds(a.project));
    }
}

// Mirroring that cuts a box at the limit says so, with the box and its width before and after.
TEST(AnimLimits, MirroringSaysWhatItCut) {
    // The single cut names its box, while several cuts give the count and describe the first one.
    struct Case {
        char const* name;
        char const* button;
        int wide;  // cels of direction 1 whose box mirroring cuts
        char const* status;
    };
    Case const cases[] = {
        {"Mirror of direction", "dirs/mirror", 1,
         "Direction 0 is now direction 1 flipped left to right; mirroring cut 1 box at x = -100000000 (box \"hit\" of cel 1 "
         "in \"body\", direction 0: 100000000 wide, now 0)"},
        {"Fill empty directions", "dirs/fill", 2,
         "Mirrored 1 direction(s); mirroring cut 2 boxes at x = -100000000 (the first: box \"hit\" of cel 1 in \"body\", "
         "direction 0: 100000000 wide, now 0)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Limits t;
        ASSERT_TRUE(t.h.ok);
        App& a = t.a;
        Project p = t.project();
        Animation& walk = p.animations[0];
        walk.cels[1][0] = {cel(0), cel(0)};
        walk.cels[1][0][1].boxes = {Box{"hit", 0, 0, 4, 4}};
        // A box from L to 2L mirrors to -2L to -L, and cutting at -L leaves a width of 0. With
        // wide = 1 the second cel keeps the small box set above, which mirrors uncut.
        for (int i = 0; i < c.wide; ++i) walk.cels[1][0][size_t(i)].boxes = {Box{"hit", L, 0, L, 4}};
        // Filling only writes to directions without cels, so direction 0 has to be emptied first.
        if (std::string(c.button) == "dirs/fill") walk.cels[0][0].clear();
        a.reset_document(p, "");
        a.select_anim(0);
        a.sel_dir = 0;
        a.clamp_selection();
        t.h.frames(3);
        auto const r = a.ui_items.at(c.button);
        t.h.click((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
        t.h.frames(2);
        EXPECT_EQ(a.status, c.status);
        // The mirroring goes through, yet the status is flagged as an error so the loss is
        // noticed.
        EXPECT_TRUE(a.status_error);
        // A box cut to nothing stays in the cel with width 0 instead of being removed.
        EXPECT_EQ(a.project.animations[0].cels[0][0].at(0).boxes[0].w, 0);
    }
}

}  // namespace
