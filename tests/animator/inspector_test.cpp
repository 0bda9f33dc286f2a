// The inspector driven through its widgets in a real frame loop: the fields each gesture writes
// and the undo steps it records.
#include "support/animator_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace anim;
using animtest::AnimatorHarness;

// A tall window, so every section of the inspector fits without scrolling.
struct Insp {
    AnimatorHarness h{1400, 1600};
    App& a = h.app;

    std::array<float, 4> rect(std::string const& key) {
        auto it = a.ui_items.find(key);
        EXPECT_NE(it, a.ui_items.end()) << key;
        return it == a.ui_items.end() ? std::array<float, 4>{0, 0, 0, 0} : it->second;
    }
    // Clicks `key`, dx pixels from its left edge (centre when negative).
    void click(std::string const& key, float dx = -1) {
        h.frames(1);
        auto r = rect(key);
        float x = dx < 0 ? (r[0] + r[2]) / 2 : r[0] + dx;
        h.click(x, (r[1] + r[3]) / 2);
    }
    // Replaces the text of a field and presses Enter.
    void type(std::string const& key, std::string const& text, float dx = 8) {
        click(key, dx);
        h.press(ImGuiKey_A, ImGuiMod_Ctrl);
        h.press(ImGuiKey_Delete);
        if (!text.empty()) ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
        h.frames(1);
        h.press(ImGuiKey_Enter);
        h.frames(1);
    }
    void select(int anim) {
        a.sel_anim = -1;
        a.select_anim(anim);
        h.frames(2);
    }
};

Animation anim_with_cels(std::string const& name, int dirs, std::vector<int> drawn) {
    Animation an = make_animation(name, "");
    set_direction_count(an, dirs, false);
    for (int d : drawn) {
        Cel c;
        c.image = 0;
        c.x = 3;
        an.cels[size_t(d)][0] = {c, c};
    }
    return an;
}

TEST(Inspector, RenameAnimation) {
    struct Case {
        char const* text;
        char const* name;   // of animation 1 afterwards
        size_t steps;       // undo steps recorded
    };
    Case const cases[] = {
        {"walk", "walk 2", 1},  // taken: the first free number
        {"sprint", "sprint", 1},
        {"run", "run", 0},      // unchanged
        {"", "run", 0},         // empty is ignored
    };
    for (Case const& c : cases) {
        Insp t;
        ASSERT_TRUE(t.h.ok);
        t.a.project.animations = {make_animation("walk", ""), make_animation("run", ""), make_animation("idle", "")};
        t.a.project.animations[2].next = "run";
        t.select(1);
        size_t before = t.a.undo.size();
        t.type("anim/name", c.text);
        EXPECT_EQ(t.a.project.animations[1].name, c.name) << c.text;
        EXPECT_EQ(t.a.undo.size() - before, c.steps) << c.text;
        EXPECT_EQ(t.a.project.animations[2].next, c.name) << "next links follow: " << c.text;
        if (c.steps) {
            t.a.undo_redo(false);
            EXPECT_EQ(t.a.project.animations[1].name, "run");
            EXPECT_EQ(t.a.project.animations[2].next, "run");
        }
    }
}

TEST(Inspector, DurationOfSelectedCels) {
    for (auto [typed, want] : {std::pair{"0", 1}, {"20000", 9999}, {"12", 12}}) {
        Insp t;
        ASSERT_TRUE(t.h.ok);
        Animation an = make_animation("a", "");
        an.cels[0][0] = {Cel{}, Cel{}, Cel{}, Cel{}};
        t.a.project.animations = {an};
        t.select(0);
        t.a.select_cel(0, false, false);
        t.a.select_cel(2, false, true);
        t.h.frames(1);
        ASSERT_EQ(t.a.sel_cels.size(), 3u);
        size_t before = t.a.undo.size();
        t.type("cel/ticks", typed);
        auto const& cels = t.a.project.animations[0].cels[0][0];
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cels[size_t(i)].ticks, want) << typed << " cel " << i;
        EXPECT_EQ(cels[3].ticks, 6) << "unselected cel";
        EXPECT_EQ(t.a.undo.size() - before, 1u) << typed;
        t.a.undo_redo(false);
        for (Cel const& c : t.a.project.animations[0].cels[0][0]) EXPECT_EQ(c.ticks, 6);
    }
}

TEST(Inspector, FewerDirectionsAsksFirst) {
    Insp t;
    ASSERT_TRUE(t.h.ok);
    t.a.project.animations = {anim_with_cels("a", 8, {0, 1, 2, 3, 4, 5, 6, 7}), make_animation("b", "")};
    t.select(0);
    auto choose = [&](int n) {
        t.click("dirs/count");
        t.click("dirs/count" + std::to_string(n));
    };
    size_t base = t.a.undo.size();
    choose(4);
    EXPECT_EQ(t.a.dir_pending, 4);
    t.click("dirs/cancel");
    EXPECT_EQ(t.a.dir_pending, 0);
    EXPECT_EQ(t.a.project.animations[0].cels.size(), 8u);
    EXPECT_EQ(t.a.undo.size(), base);

    choose(4);
    t.click("dirs/change");
    EXPECT_EQ(t.a.project.animations[0].cels.size(), 4u);
    EXPECT_EQ(t.a.undo.size(), base + 1);
    t.a.undo_redo(false);
    EXPECT_EQ(t.a.project.animations[0].cels.size(), 8u);

    // A request left open is dropped when another animation is selected, so "Change" can never
    // act on it.
    t.h.frames(1);
    choose(2);
    EXPECT_EQ(t.a.dir_pending, 2);
    t.select(1);
    EXPECT_EQ(t.a.dir_pending, 0);
    t.select(0);
    EXPECT_EQ(t.a.ui_items.count("dirs/change"), 0u);
    EXPECT_EQ(t.a.project.animations[0].cels.size(), 8u);

    // More directions, or none drawn, need no question.
    choose(16);
    EXPECT_EQ(t.a.project.animations[0].cels.size(), 16u);
    EXPECT_EQ(t.a.status, "The animation has 16 directions; new ones copy the nearest existing one");
    t.select(1);
    t.click("dirs/count");  // b has one direction: the count row only
    t.click("dirs/count1");
    EXPECT_EQ(t.a.ui_items.count("dirs/fill"), 0u);
}

TEST(Inspector, FillEmptyDirectionsByMirroring) {
    Insp t;
    ASSERT_TRUE(t.h.ok);
    t.a.project.animations = {anim_with_cels("a", 8, {0, 1, 7})};
    t.select(0);
    size_t base = t.a.undo.size();
    t.click("dirs/fill");
    Animation const& an = t.a.project.animations[0];
    for (int d = 0; d < 8; ++d) EXPECT_EQ(an.length(d) > 0, d != 2 && d != 6) << d;
    EXPECT_EQ(t.a.status, "Mirrored 3 direction(s)");
    EXPECT_EQ(t.a.undo.size(), base + 1);
    EXPECT_TRUE(an.cels[4][0][0].flip_h);
    EXPECT_EQ(an.cels[4][0][0].x, -3);
    EXPECT_FALSE(an.cels[0][0][0].flip_h);
}

TEST(Inspector, PointsAndBoxes) {
    Insp t;
    ASSERT_TRUE(t.h.ok);
    // A 32 x 48 image with its pivot at the bottom centre.
    Rgba img;
    img.w = 32;
    img.h = 48;
    img.pixels.assign(32 * 48, 0xFF00FF00u);
    std::string path = t.h.dir.path() + "/guy.png", err;
    ASSERT_TRUE(save_png(path, img, err)) << err;
    int id = t.a.import_png(path, false);
    ASSERT_GT(id, 0);
    t.a.project.image(id)->pivot_x = 16;
    t.a.project.image(id)->pivot_y = 48;
    Animation an = make_animation("a", "");
    Cel c;
    c.image = id;
    Cel none;
    none.points = {{"point 1", 1, 1}, {"head", 2, 2}};
    an.cels[0][0] = {c, none};
    t.a.project.animations = {an};
    t.select(0);
    t.a.select_cel(0, false, false);
    t.h.frames(1);

    size_t base = t.a.undo.size();
    t.click("cel/addbox");
    t.click("cel/addbox");
    auto const& boxes = t.a.project.animations[0].cels[0][0][0].boxes;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].name, "hit");
    EXPECT_EQ((Rect{boxes[0].x, boxes[0].y, boxes[0].w, boxes[0].h}), (Rect{-16, -48, 32, 48}));
    EXPECT_EQ(boxes[1].name, "box 2");
    EXPECT_EQ(t.a.sel_box, 1);
    EXPECT_EQ(t.a.tool, Tool::boxes);
    EXPECT_EQ(t.a.undo.size(), base + 2);

    // The cel without an image: a 16 x 16 box at the origin; "+ Point" after two points.
    t.a.select_cel(1, false, false);
    t.h.frames(1);
    t.click("cel/addbox");
    t.click("cel/addpoint");
    Cel const& b = t.a.project.animations[0].cels[0][0][1];
    ASSERT_EQ(b.boxes.size(), 1u);
    EXPECT_EQ((Rect{b.boxes[0].x, b.boxes[0].y, b.boxes[0].w, b.boxes[0].h}), (Rect{0, 0, 16, 16}));
    ASSERT_EQ(b.points.size(), 3u);
    EXPECT_EQ(b.points[2].name, "point 3");
    EXPECT_EQ(t.a.sel_point, 2);
    EXPECT_EQ(t.a.tool, Tool::points);

    // Copy to all cels adds only the missing names.
    t.click("cel/copypoints");
    Cel const& first = t.a.project.animations[0].cels[0][0][0];
    EXPECT_EQ(first.points.size(), 3u);
    EXPECT_EQ(t.a.status, "Added the points to the track's other cels (3 new)");

    // Deleting a point clears the point selection.
    t.click("cel/point0/x");
    EXPECT_EQ(t.a.project.animations[0].cels[0][0][1].points.size(), 2u);
    EXPECT_EQ(t.a.sel_point, -1);
}

TEST(Inspector, ImagePreviewScale) {
    struct Case {
        int w, h;
        float pw, ph;  // preview size at a 13-pixel font
    };
    Case const cases[] = {{200, 100, 160, 80}, {10, 10, 160, 160}, {1, 1, 160, 160}, {33, 20, 132, 80}};
    Insp t;
    ASSERT_TRUE(t.h.ok);
    for (Case const& c : cases) {
        Rgba img;
        img.w = c.w;
        img.h = c.h;
        img.pixels.assign(size_t(c.w * c.h), 0xFF0000FFu);
        std::string path = t.h.dir.path() + "/i" + std::to_string(c.w) + ".png", err;
        ASSERT_TRUE(save_png(path, img, err)) << err;
        int id = t.a.import_png(path, false);
        ASSERT_GT(id, 0);
        t.a.sel_image = id;
        t.h.frames(2);
        float f = ImGui::GetFontSize() / 13.0f;
        auto r = t.rect("image/preview");
        EXPECT_NEAR(r[2] - r[0], c.pw * f, 0.5f) << c.w;
        EXPECT_NEAR(r[3] - r[1], c.ph * f, 0.5f) << c.w;
    }
    // "bottom centre" on the 33 x 20 image, one undo step.
    size_t base = t.a.undo.size();
    t.click("image/bottom centre");
    Image const* im = t.a.project.image(t.a.sel_image);
    EXPECT_EQ(im->pivot_x, 16);
    EXPECT_EQ(im->pivot_y, 20);
    EXPECT_EQ(t.a.undo.size(), base + 1);
}

TEST(Inspector, TextCutAtCharacterBoundary) {
    std::string e = "\xC3\xA9";  // two bytes
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    } const cases[] = {
        {"abc", 255, "abc"},
        {std::string(254, 'a') + e, 255, std::string(254, 'a')},
        {std::string(253, 'a') + e + "x", 255, std::string(253, 'a') + e},
        {std::string(300, 'b'), 255, std::string(255, 'b')},
    };
    for (Case const& c : cases) EXPECT_EQ(cut_utf8(c.in, c.max), c.out) << c.in.size();
}

}  // namespace

namespace {

// Every section at once: paint tool, an 8-direction animation with a cel showing a PNG image.
// The picture is written to KYX_SHOT_DIR when set, for looking at.
TEST(Inspector, ShotOfEverySection) {
    Insp t;
    ASSERT_TRUE(t.h.ok);
    Rgba img;
    img.w = 24;
    img.h = 32;
    img.pixels.assign(24 * 32, 0xFF30A030u);
    img.pixels[0] = 0xFFFF0000u;
    std::string path = t.h.dir.path() + "/guy.png", err;
    ASSERT_TRUE(save_png(path, img, err)) << err;
    int id = t.a.import_png(path, false);
    ASSERT_GT(id, 0);
    t.a.project.image(id)->pivot_x = 12;
    t.a.project.image(id)->pivot_y = 32;
    Animation an = anim_with_cels("walk", 8, {0, 1});
    an.source = "rom set 43C8";
    an.cels[0][0][0].image = id;
    an.cels[0][0][0].points = {{"head", 0, -30}};
    an.cels[0][0][0].boxes = {{"hit", -12, -32, 24, 32}};
    t.a.project.animations = {an};
    t.select(0);
    t.a.select_cel(0, false, false);
    t.a.tool = Tool::pencil;
    t.a.recent_colours = {0xFF0000FFu, 0xFF00FF00u};
    t.h.frames(3);
    int w = 0, h = 0;
    std::vector<u32> px = t.h.pixels(&w, &h);
    ASSERT_EQ(px.size(), size_t(w) * size_t(h));
    if (char const* d = std::getenv("KYX_SHOT_DIR")) {
        Rgba shot;
        shot.w = w;
        shot.h = h;
        shot.pixels = px;
        save_png(std::string(d) + "/inspector.png", shot, err);
    }
    for (char const* key : {"anim/name", "dirs/picker", "cel/ticks", "cel/point0/name", "cel/box0/xywh",
                            "image/preview", "img/0", "recent/1"})
        EXPECT_EQ(t.a.ui_items.count(key), 1u) << key;
    // The pivot cross: red at the pivot of the preview.
    auto r = t.rect("image/preview");
    float s = std::floor(std::min(160 * ImGui::GetFontSize() / 13.0f, 999.0f) / 32);
    int cx = int(r[0] + 12 * s), cy = int(r[1] + 32 * s);
    int red = 0;
    for (int y = cy - 3; y <= cy + 3; ++y)
        for (int x = cx - 5; x <= cx + 5; ++x)
            if ((px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu) == 0x3C3CFFu) ++red;
    EXPECT_GT(red, 10);
    // The image's own colours as swatches, the count line first.
    EXPECT_EQ(t.a.ui_items.count("img/1"), 1u);
    EXPECT_EQ(t.a.ui_items.count("img/2"), 0u);
}

}  // namespace

namespace {

TEST(Inspector, CelEditsAndSelection) {
    Insp t;
    ASSERT_TRUE(t.h.ok);
    Animation an = make_animation("a", "");
    Cel flipped;
    flipped.flip_h = true;
    flipped.x = 9;
    an.cels[0][0] = {Cel{}, flipped, Cel{}};
    an.cels[0][0][2].event = "step";
    t.a.project.animations = {an};
    Image im;
    im.name = "pic";
    im.kind = 1;
    im.rom = 0x1234;
    int id = t.a.project.add_image(im);
    t.select(0);
    t.a.select_cel(1, false, false);
    t.a.select_cel(0, true, false);  // current: cel 0, cels 0 and 1 selected
    t.h.frames(2);
    auto cels = [&] { return t.a.project.animations[0].cels[0][0]; };

    // "Use the library's image" waits for an image in the Images tab.
    size_t base = t.a.undo.size();
    t.click("cel/use");
    EXPECT_EQ(t.a.undo.size(), base);
    t.a.sel_image = id;
    t.click("cel/use");
    EXPECT_EQ(cels()[0].image, id);
    EXPECT_EQ(cels()[1].image, id);
    EXPECT_EQ(cels()[2].image, 0);

    // Ticking "horizontal" on the unflipped current cel flips both selected cels.
    t.click("cel/fliph", 6);
    EXPECT_TRUE(cels()[0].flip_h);
    EXPECT_TRUE(cels()[1].flip_h);
    EXPECT_FALSE(cels()[2].flip_h);

    // The offset goes to all selected cels only through its button.
    t.click("cel/alloff");
    EXPECT_EQ(cels()[1].x, 0);
    EXPECT_EQ(t.a.undo.size(), base + 3);

    // The event typed and the track renamed; an empty track name is ignored.
    t.type("cel/event", "jump");
    EXPECT_EQ(cels()[0].event, "jump");
    EXPECT_EQ(cels()[1].event, "");

    // The image section shows the game frame: choosing its own palette records nothing.
    ASSERT_EQ(t.a.ui_items.count("image/palette"), 1u);
    base = t.a.undo.size();
    t.click("image/palette");
    t.click("image/palette");  // and closed again
    t.type("image/name", "");
    EXPECT_EQ(t.a.project.image(id)->name, "pic");
    t.type("image/name", "hero");
    EXPECT_EQ(t.a.project.image(id)->name, "hero");
    EXPECT_EQ(t.a.undo.size(), base + 1);
}

}  // namespace
