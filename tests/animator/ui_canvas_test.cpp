// The canvas: zoom steps and fitting, what it draws (read back from the window), and the Move,
// Points and Boxes tools driven by mouse events.
#include "support/anim_pictures.h"
#include "support/animator_harness.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

using namespace anim;
using animtest::solid;
using animtest::AnimatorHarness;

TEST(AnimCanvas, ZoomStepsAndFit) {
    struct Case {
        int zoom, down, up;
    };
    for (Case c : {Case{1, 1, 2}, Case{6, 5, 8}, Case{7, 6, 10}, Case{8, 6, 10}, Case{12, 10, 16}, Case{14, 12, 16},
                   Case{16, 12, 16}}) {
        EXPECT_EQ(zoom_step(c.zoom, -1), c.down) << c.zoom;
        EXPECT_EQ(zoom_step(c.zoom, 1), c.up) << c.zoom;
    }
    App app;
    // No animation: the rectangle -16, -32, 32, 40 at the largest zoom that fits 80 %.
    app.fit_view(1000, 700);
    EXPECT_EQ(app.zoom, 12);
    EXPECT_FLOAT_EQ(app.pan_x, 0);
    EXPECT_FLOAT_EQ(app.pan_y, 12 * 12);
    app.fit_view(20, 20);
    EXPECT_EQ(app.zoom, 1);
}

TEST(AnimCanvas, BoxColours) {
    EXPECT_EQ(box_colour("Hit", 255), IM_COL32(255, 80, 70, 255));
    EXPECT_EQ(box_colour("hitbody", 255), IM_COL32(255, 80, 70, 255));
    EXPECT_EQ(box_colour("my_hurtbox", 30), IM_COL32(80, 220, 110, 30));
    EXPECT_EQ(box_colour("solid", 255), IM_COL32(90, 160, 255, 255));
    // FNV-1a of "a" is 0xE40C292C.
    EXPECT_EQ(box_colour("a", 255), IM_COL32((0x2C & 0x7F) + 120, (0x29 & 0x7F) + 120, (0x0C & 0x7F) + 120, 255));
    EXPECT_EQ(box_colour("", 255), IM_COL32((0xC5 & 0x7F) + 120, (0x9D & 0x7F) + 120, (0x1C & 0x7F) + 120, 255));
}

TEST(AnimCanvas, RomFrameDropAddsImageAndCelUndoneTogether) {
    App app;
    app.add_animation();
    size_t const base = app.undo.size();
    app.drop_rom_frame(0x10123, 5);  // low 16 bits; palette code 5 is screen palette 1
    ASSERT_EQ(app.project.images.size(), 1u);
    Image const& im = app.project.images[0];
    EXPECT_EQ(im.rom, 0x0123);
    EXPECT_EQ(im.palette, (RomPalette{1, 1}));
    ASSERT_EQ(app.cur_cels()->size(), 1u);
    // The same frame again reuses its image and records only the cel.
    app.drop_rom_frame(0x0123, 5);
    EXPECT_EQ(app.project.images.size(), 1u);
    EXPECT_EQ(app.cur_cels()->size(), 2u);
    ASSERT_EQ(app.undo.size(), base + 2);
    app.undo_redo(false);
    EXPECT_EQ(app.cur_cels()->size(), 1u);
    // One undo takes the first drop's image and cel together.
    app.undo_redo(false);
    EXPECT_TRUE(app.cur_cels()->empty());
    EXPECT_TRUE(app.project.images.empty());

    // A locked track refuses before any image is made.
    app.project.animations[0].tracks[0].locked = true;
    app.drop_rom_frame(0x0200, 0);
    EXPECT_TRUE(app.project.images.empty());
    EXPECT_EQ(app.status, "The track is locked");
}

u8 ch(u32 v, int i) { return u8(v >> (8 * i)); }

// A harness with the view aids off over a flat background, zoom 4, fit off.
struct Canvas {
    AnimatorHarness h{1280, 800};
    int w = 0, ht = 0;
    std::vector<u32> px;

    Canvas() {
        App& a = h.app;
        a.checker = a.grid = a.origin = a.ground = a.points = a.boxes = a.issues = false;
        a.bg = {0.2f, 0.2f, 0.2f, 1.0f};
        a.fit_request = false;
        a.zoom = 4;
        a.pan_x = a.pan_y = 0;
    }
    // An image from pixels written to `name`, pivot (0, 0).
    int image(std::string const& name, Rgba const& img) {
        std::string err;
        EXPECT_TRUE(save_png(h.dir.file(name), img, err)) << err;
        int id = h.app.import_png(h.dir.file(name), false);
        EXPECT_GT(id, 0);
        if (Image* im = h.app.project.image(id)) im->pivot_x = im->pivot_y = 0;
        return id;
    }
    // Selecting an animation asks for a fit; the tests keep zoom 4 around the canvas centre.
    void shot() {
        if (h.app.fit_request) {
            h.app.fit_request = false;
            h.app.zoom = 4;
            h.app.pan_x = h.app.pan_y = 0;
        }
        h.frames(1);
        px = h.pixels(&w, &ht);
    }
    u32 at(float x, float y) const { return px[size_t(int(y)) * size_t(w) + size_t(int(x))]; }
    // The screen pixel in the middle of animation pixel (x, y).
    ImVec2 screen(int x, int y) const {
        float z = float(h.app.zoom);
        return ImVec2(h.app.canvas_org.x + (float(x) + 0.5f) * z, h.app.canvas_org.y + (float(y) + 0.5f) * z);
    }
    u32 anim_px(int x, int y) const {
        ImVec2 s = screen(x, y);
        return at(s.x, s.y);
    }
};


TEST(AnimCanvas, DrawsTheCelAtItsPlaceTheCrossAndTheGridFromZoom6) {
    Canvas c;
    ASSERT_TRUE(c.h.ok);
    Rgba img = solid(3, 3, 0xFF0000FFu);
    img.pixels[1] = 0xFF00FF00u;  // (1, 0) green
    img.pixels[4] = 0xFFFF0000u;  // (1, 1) blue
    int id = c.image("f.png", img);
    App& a = c.h.app;
    a.add_animation();
    a.add_images_to_track({id}, 0);
    a.cur_cels()->at(0).x = 5;
    a.cur_cels()->at(0).y = -3;
    a.set_tick(0, true);
    c.shot();
    EXPECT_EQ(c.anim_px(5, -3) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(c.anim_px(6, -3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(c.anim_px(6, -2) & 0xFFFFFF, 0xFF0000u);
    u32 const bg = c.anim_px(20, 20);
    EXPECT_EQ(c.anim_px(4, -3), bg);
    EXPECT_EQ(c.anim_px(8, -2), bg);

    // Origin cross: white core on the row of the origin, dark edge below it.
    a.origin = true;
    c.shot();
    ImVec2 o = a.canvas_org;
    // The 1-pixel white line lands on one of the two pixels around its coordinate.
    auto brightest = [&](float x, float y, bool across_x) {
        int best = 0;
        for (int d = -1; d <= 0; ++d) best = std::max<int>(best, ch(across_x ? c.at(x + float(d), y) : c.at(x, y + float(d)), 1));
        return best;
    };
    EXPECT_GT(brightest(o.x + 5, o.y, false), 200);
    EXPECT_GT(brightest(o.x, o.y - 6, true), 200);
    int darkest = 255;
    for (int d = -3; d <= 2; ++d) darkest = std::min<int>(darkest, ch(c.at(o.x + 5, o.y + float(d)), 0));
    EXPECT_LT(darkest, ch(bg, 0) - 20);  // the black outline
    EXPECT_EQ(c.at(o.x + 5, o.y + 3), bg);
    EXPECT_EQ(c.at(o.x + 20, o.y + 20), bg);
    a.origin = false;

    // The grid darkens lines at zoom 6 and is absent at zoom 5.
    a.grid = true;
    auto grid_marks = [&](int zoom) {
        a.zoom = zoom;
        c.shot();
        int n = 0;
        ImVec2 s = c.screen(10, 20);
        for (int x = 0; x < 60; ++x)
            if (c.at(s.x + float(x), s.y) != bg) ++n;
        return n;
    };
    EXPECT_EQ(grid_marks(5), 0);
    EXPECT_GT(grid_marks(6), 0);
}

TEST(AnimCanvas, OnionAlphasAndTheMissingImagePlaceholder) {
    Canvas c;
    ASSERT_TRUE(c.h.ok);
    int id = c.image("w.png", solid(2, 2, 0xFFFFFFFFu));
    App& a = c.h.app;
    a.add_animation();
    a.add_images_to_track({id, id, id, id}, 0);
    for (int i = 0; i < 4; ++i) a.cur_cels()->at(size_t(i)).x = i * 4;
    a.onion = true;
    a.onion_prev = 3;
    a.onion_next = 0;
    a.onion_alpha = 1.0f;
    a.onion_tint = false;
    a.set_tick(3 * 6, true);
    c.shot();
    int const bg = ch(c.anim_px(0, 10), 0);  // 51
    // White at alpha 85, 170, 255 over the background, then the current cel.
    for (int k = 0; k < 4; ++k) {
        int const alpha = k == 3 ? 255 : 85 * (k + 1);
        int const want = bg + (255 - bg) * alpha / 255;
        EXPECT_NEAR(ch(c.anim_px(k * 4, 0), 0), want, 2) << k;
    }

    // A missing PNG draws the magenta placeholder.
    Image im;
    im.name = "gone";
    im.png = c.h.dir.file("gone.png");
    int gone = a.project.add_image(im);
    a.cur_cels()->at(3).image = gone;
    a.onion = false;
    c.shot();
    ImageView v = a.image_view(gone);
    ASSERT_FALSE(v.drawable);
    ASSERT_GT(v.w, 2);
    u32 p = c.anim_px(12 + v.w / 2, v.h / 3);
    EXPECT_GT(ch(p, 0), bg + 15);
    EXPECT_GT(ch(p, 0), ch(p, 1) + 15);
    EXPECT_GT(ch(p, 2), ch(p, 1) + 8);
}

TEST(AnimCanvas, WheelZoomKeepsThePixelUnderTheMouse) {
    Canvas c;
    ASSERT_TRUE(c.h.ok);
    App& a = c.h.app;
    a.add_animation();
    c.shot();
    ImVec2 m = c.screen(7, -5);
    c.h.mouse_move(m.x, m.y);
    c.h.frames(1);
    ASSERT_TRUE(a.cursor_valid);
    for (float wheel : {1.0f, 1.0f, -1.0f}) {
        ImGui::GetIO().AddMouseWheelEvent(0, wheel);
        c.h.frames(2);
        EXPECT_EQ(a.cursor_pos.x, 7) << a.zoom;
        EXPECT_EQ(a.cursor_pos.y, -5) << a.zoom;
    }
    EXPECT_EQ(a.zoom, 5);
}

// Drags the left button from animation pixel `from` to `to` in `steps` moves.
void drag(Canvas& c, int fx, int fy, int tx, int ty, int steps = 3, int mods = 0) {
    ImVec2 s = c.screen(fx, fy), e = c.screen(tx, ty);
    c.h.mouse_move(s.x, s.y);
    c.h.frames(1);
    if (mods) AnimatorHarness::mods(mods, true);
    c.h.mouse_button(0, true);
    c.h.frames(1);
    for (int i = 1; i <= steps; ++i) {
        c.h.mouse_move(s.x + (e.x - s.x) * float(i) / float(steps), s.y + (e.y - s.y) * float(i) / float(steps));
        c.h.frames(1);
    }
    c.h.mouse_button(0, false);
    c.h.frames(1);
    if (mods) AnimatorHarness::mods(mods, false);
    c.h.frames(1);
}

TEST(AnimCanvas, MoveToolDragsTheSpriteAsOneStep) {
    Canvas c;
    ASSERT_TRUE(c.h.ok);
    int id = c.image("s.png", solid(4, 4, 0xFF2040FFu));
    App& a = c.h.app;
    a.add_animation();
    a.add_images_to_track({id}, 0);
    a.set_tick(0, true);
    c.shot();
    size_t const steps = a.undo.size();
    drag(c, 1, 1, 4, 2, 3, ImGuiMod_Shift);
    EXPECT_EQ(a.cur_cels()->at(0).x, 3);
    EXPECT_EQ(a.cur_cels()->at(0).y, 0);
    ASSERT_EQ(a.undo.size(), steps + 1);
    EXPECT_EQ(a.undo.back().label, "Move cel");
    a.close_merge_if_idle();
    a.merge_open = false;
    // There and back within one drag still leaves one step; a drag off the sprite with the
    // playhead on the cel drags the selection too.
    ImVec2 s = c.screen(4, 1), e = c.screen(6, 3);
    c.h.mouse_move(s.x, s.y);
    c.h.frames(1);
    c.h.mouse_button(0, true);
    c.h.frames(1);
    c.h.mouse_move(e.x, e.y);
    c.h.frames(1);
    c.h.mouse_move(s.x, s.y);
    c.h.frames(1);
    c.h.mouse_button(0, false);
    c.h.frames(2);
    EXPECT_EQ(a.cur_cels()->at(0).x, 3);
    EXPECT_EQ(a.undo.size(), steps + 2);

    a.project.animations[0].tracks[0].locked = true;
    drag(c, 4, 1, 8, 1);
    EXPECT_EQ(a.cur_cels()->at(0).x, 3);
    EXPECT_EQ(a.status, "The track is locked (unlock it in the timeline)");
}

TEST(AnimCanvas, PointsAndBoxesTools) {
    Canvas c;
    ASSERT_TRUE(c.h.ok);
    int id = c.image("s.png", solid(20, 20, 0xFF2040FFu));
    App& a = c.h.app;
    a.add_animation();
    a.add_images_to_track({id}, 0);
    a.set_tick(0, true);
    a.cur_cel()->points = {Point{"point 2", 0, 0}, Point{"point 3", 2, 0}};
    a.tool = Tool::points;
    c.shot();
    size_t steps = a.undo.size();
    drag(c, 10, 5, 12, 6);
    ASSERT_EQ(a.cur_cel()->points.size(), 3u);
    EXPECT_EQ(a.cur_cel()->points[2], (Point{"point 4", 12, 6}));
    EXPECT_EQ(a.sel_point, 2);
    EXPECT_EQ(a.undo.size(), steps + 2);  // "Add point", then one "Move point"
    // A press near a point grabs it.
    drag(c, 0, 0, 0, 3);
    EXPECT_EQ(a.cur_cel()->points.size(), 3u);
    EXPECT_EQ(a.cur_cel()->points[0], (Point{"point 2", 0, 3}));

    a.tool = Tool::boxes;
    steps = a.undo.size();
    drag(c, 10, 10, 13, 12);
    ASSERT_EQ(a.cur_cel()->boxes.size(), 1u);
    EXPECT_EQ(a.cur_cel()->boxes[0], (Box{"hit", 10, 10, 4, 3}));
    EXPECT_EQ(a.undo.size(), steps + 2);  // "Add box", then one "Resize box"
    EXPECT_EQ(a.undo.back().label, "Resize box");
    // Toward the upper left stays 1 x 1 at the start; the next box is "box 2".
    drag(c, 2, 3, 0, 1);
    ASSERT_EQ(a.cur_cel()->boxes.size(), 2u);
    EXPECT_EQ(a.cur_cel()->boxes[1], (Box{"box 2", 2, 3, 1, 1}));
    // Dragging inside a box moves it.
    drag(c, 11, 11, 14, 13);
    EXPECT_EQ(a.cur_cel()->boxes[0], (Box{"hit", 13, 12, 4, 3}));
    // A click on empty space without moving adds nothing.
    drag(c, 30, 30, 30, 30, 1);
    EXPECT_EQ(a.cur_cel()->boxes.size(), 2u);
    EXPECT_EQ(a.sel_box, -1);

    a.project.animations[0].tracks[0].locked = true;
    drag(c, 5, 15, 8, 18);
    EXPECT_EQ(a.cur_cel()->boxes.size(), 2u);
    EXPECT_EQ(a.status, "The track is locked");
}

}  // namespace

namespace {

using namespace anim;
using animtest::AnimatorHarness;

// The toolbar's widgets found by moving the mouse along its rows: each id hovered maps to the
// middle of the x range and the row it was hovered on.
struct Toolbar {
    Canvas& c;
    std::map<ImGuiID, ImVec2> at;
    ImGuiWindow* win = nullptr;

    static ImGuiWindow* window_named(char const* part) {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (w->Active && std::strstr(w->Name, part)) return w;
        return nullptr;
    }
    // Scans `rows` rows of window w from its content start, every 7 pixels over `width` (the
    // whole window when 0).
    void scan(ImGuiWindow* w, int rows, float width = 0) {
        at.clear();
        std::map<ImGuiID, std::pair<float, float>> span;
        float const fh = ImGui::GetFrameHeight(), step = fh + ImGui::GetStyle().ItemSpacing.y;
        for (int r = 0; r < rows; ++r) {
            float const y = w->DC.CursorStartPos.y + fh / 2 + float(r) * step;
            float const end = w->Pos.x + (width > 0 ? width : w->Size.x - 1);
            for (float x = w->Pos.x + 1; x < end; x += 7) {
                c.h.mouse_move(x, y);
                c.h.frames(1);
                ImGuiID const id = ImGui::GetCurrentContext()->HoveredId;
                if (!id) continue;
                auto [it, fresh] = span.try_emplace(id, x, x);
                if (!fresh && std::abs(at[id].y - y) < 1) it->second.second = x;
                if (fresh) at[id] = ImVec2(0, y);
            }
        }
        for (auto const& [id, s] : span) at[id].x = (s.first + s.second) / 2;
    }
    void click(ImGuiWindow* w, char const* label) {
        auto it = at.find(w->GetID(label));
        ASSERT_NE(it, at.end()) << label;
        c.h.mouse_move(it->second.x, it->second.y);
        c.h.frames(1);
        c.h.mouse_button(0, true);
        c.h.frames(1);
        c.h.mouse_button(0, false);
        c.h.frames(2);
    }
    void click(char const* label) { click(win, label); }
};

TEST(AnimCanvas, ToolbarButtonsClicked) {
    Canvas c;
    ASSERT_TRUE(c.h.ok);
    App& a = c.h.app;
    int id = c.image("s.png", solid(4, 4, 0xFF2040FFu));
    a.add_animation();
    a.add_images_to_track({id}, 0);
    c.shot();
    Toolbar t{c, {}};
    t.win = Toolbar::window_named("/canvas_");
    ASSERT_NE(t.win, nullptr);
    t.scan(t.win, 2);  // the groups wrap onto two lines at this width

    struct ToolCase {
        char const* label;
        Tool tool;
    };
    for (ToolCase k : {ToolCase{"Pick", Tool::eyedropper}, ToolCase{"Boxes", Tool::boxes}, ToolCase{"Fill", Tool::fill},
                       ToolCase{"Eraser", Tool::eraser}, ToolCase{"Pencil", Tool::pencil},
                       ToolCase{"Points", Tool::points}, ToolCase{"Move", Tool::move}}) {
        t.click(k.label);
        EXPECT_EQ(a.tool, k.tool) << k.label;
    }

    struct ZoomCase {
        int from;
        char const* label;
        int to;
    };
    for (ZoomCase k : {ZoomCase{7, "-", 6}, ZoomCase{7, "+", 10}, ZoomCase{14, "-", 12}, ZoomCase{14, "+", 16},
                       ZoomCase{1, "-", 1}, ZoomCase{16, "+", 16}}) {
        a.zoom = k.from;
        t.click(k.label);
        EXPECT_EQ(a.zoom, k.to) << k.from << k.label;
    }
    // Fit: the 4 x 4 sprite (with the 8 x 8 around the origin) fills the canvas at 16x.
    a.zoom = 1;
    a.pan_x = a.pan_y = 33;
    t.click("Fit");
    EXPECT_EQ(a.zoom, 16);
    EXPECT_FLOAT_EQ(a.pan_x, 0);
    EXPECT_FLOAT_EQ(a.pan_y, 0);
    EXPECT_FALSE(a.fit_request);

    struct SwitchCase {
        char const* label;
        bool* value;
    };
    for (SwitchCase k : {SwitchCase{"Onion", &a.onion}, SwitchCase{"Grid", &a.grid}, SwitchCase{"Ground", &a.ground},
                         SwitchCase{"Checker", &a.checker}}) {
        bool const before = *k.value;
        t.click(k.label);
        EXPECT_NE(*k.value, before) << k.label;
    }

    // The arrow opens the onion popup, whose switches work while it stays open.
    t.click("##onionopts");
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_EQ(g.OpenPopupStack.size(), 1u);
    EXPECT_EQ(g.OpenPopupStack[0].PopupId, t.win->GetID("onionpop"));
    ImGuiWindow* pop = g.OpenPopupStack[0].Window;
    ASSERT_NE(pop, nullptr);
    Toolbar in{c, {}};
    in.scan(pop, 7, 40);
    bool const tint = a.onion_tint, only = a.onion_track_only, dim = a.dim_others;
    in.click(pop, "tint (red before, blue after)");
    in.click(pop, "only the selected track");
    in.click(pop, "dim the other tracks");
    EXPECT_NE(a.onion_tint, tint);
    EXPECT_NE(a.onion_track_only, only);
    EXPECT_NE(a.dim_others, dim);
    EXPECT_EQ(g.OpenPopupStack.size(), 1u);
    // A click outside closes it.
    ImVec2 s = c.screen(40, 40);
    c.h.mouse_move(s.x, s.y);
    c.h.frames(1);
    c.h.mouse_button(0, true);
    c.h.frames(1);
    c.h.mouse_button(0, false);
    c.h.frames(2);
    EXPECT_TRUE(g.OpenPopupStack.empty());
}


// The checkerboard behind the canvas: cells of 10 pixels at 100 %, the two colours alternating
// along rows and columns, drawn as a few textured tiles rather than a rectangle a cell (which a
// GL driver bins into fresh memory every frame).
TEST(AnimCanvas, CheckerboardIsCellsOfTenDrawnAsAFewTiles) {
    Canvas c;
    ASSERT_TRUE(c.h.ok);
    App& a = c.h.app;
    c.shot();
    ImGuiWindow* win = Toolbar::window_named("/canvas_");
    ASSERT_NE(win, nullptr);
    int const plain = win->DrawList->VtxBuffer.Size;
    a.checker = true;
    c.shot();
    EXPECT_LT(win->DrawList->VtxBuffer.Size - plain, 400) << "vertices the board adds";
    // The first pixel of the board, and the colour runs from it along a row and down a column.
    int const x0 = int(win->Pos.x), y0 = int(win->Pos.y + a.canvas_bar_h) + 1;
    u32 const first = c.at(float(x0), float(y0));
    auto runs = [&](int dx, int dy, int n) {
        std::vector<int> out{1};
        u32 last = first;
        for (int k = 1; k < n; ++k) {
            u32 const p = c.at(float(x0 + k * dx), float(y0 + k * dy));
            if (p == last) {
                ++out.back();
            } else {
                out.push_back(1);
                last = p;
            }
        }
        return out;
    };
    std::vector<int> row = runs(1, 0, 300), column = runs(0, 1, 150);
    ASSERT_GE(row.size(), 10u);
    ASSERT_GE(column.size(), 5u);
    for (size_t k = 1; k + 1 < row.size(); ++k) EXPECT_EQ(row[k], 10) << "row run " << k;
    for (size_t k = 1; k + 1 < column.size(); ++k) EXPECT_EQ(column[k], 10) << "column run " << k;
    // Two colours in turn, and the next row of cells starts with the other one.
    u32 const second = c.at(float(x0 + row[0]), float(y0));
    EXPECT_NE(first, second);
    for (int k = 0; k < 20; ++k) {
        float const x = float(x0 + row[0] + 5 + 10 * k), y = float(y0 + column[0] + 5);
        EXPECT_EQ(c.at(x, float(y0 + column[0] - 1)), k % 2 ? first : second) << k;
        EXPECT_EQ(c.at(x, y), k % 2 ? second : first) << k;
    }
}

}  // namespace
