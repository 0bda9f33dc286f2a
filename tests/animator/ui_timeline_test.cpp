// Playback by loop mode, the direction dial, timeline drags and drops, and the track operations.
#include "support/animator_harness.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cmath>

namespace {

using namespace anim;
using animtest::AnimatorHarness;

// A selected animation of cels lasting `ticks` each on its one track.
void make_cels(App& app, std::vector<int> const& ticks) {
    app.project.images.clear();
    Image im;
    im.name = "pic";
    int id = app.project.add_image(im);
    app.add_animation();
    std::vector<int> ids(ticks.size(), id);
    app.add_images_to_track(ids, 0);
    auto& cels = *app.cur_cels();
    for (size_t i = 0; i < ticks.size(); ++i) cels[i].ticks = ticks[i];
    app.undo.clear();
}

TEST(AnimTimeline, PlaybackByLoopMode) {
    struct Case {
        char const* what;
        Loop loop;
        int loop_start;
        bool repeat;
        int play_dir;
        double tick;
        float seconds;
        float speed;
        double want;
        bool playing;
        int dir_after;
    };
    double end12 = 12 - 0.000001;
    Case const cases[] = {
        {"once stops on its last cel", Loop::once, 0, false, 1, 11.9, 1 / 60.0f, 1, end12, false, 1},
        {"once repeats from 0", Loop::once, 0, true, 1, 11.5, 1 / 60.0f, 1, 0.5, true, 1},
        {"loop start 8", Loop::loop, 8, true, 1, 20.5, 1 / 60.0f, 1, 9.5, true, 1},
        {"loop start past the end", Loop::loop, 30, true, 1, 20.5, 1 / 60.0f, 1, 19.5, true, 1},
        {"loop start negative", Loop::loop, -1, true, 1, 20.5, 1 / 60.0f, 1, 1.5, true, 1},
        {"loop without repeat", Loop::loop, 0, false, 1, 21.5, 1 / 60.0f, 1, 20 - 0.000001, false, 1},
        {"pingpong turns", Loop::pingpong, 0, true, 1, 8.5, 2 / 60.0f, 1, 7.5, true, -1},
        {"pingpong stops at 0", Loop::pingpong, 0, false, -1, 0.5, 1 / 60.0f, 1, 0, false, 1},
        {"pingpong bounces at 0", Loop::pingpong, 0, true, -1, 0.5, 1 / 60.0f, 1, 0.5, true, 1},
        {"a stall is 15 ticks", Loop::loop, 0, true, 1, 0, 1.0f, 2, 30, true, 1},
    };
    for (Case const& c : cases) {
        App app;
        // Length 12 for once and pingpong-of-10 tests use their own lengths below.
        int len = c.loop == Loop::once ? 12 : c.loop == Loop::pingpong ? 10 : (c.seconds >= 1 ? 60 : 20);
        make_cels(app, {len});
        Animation* a = app.cur_anim();
        a->loop = c.loop;
        a->loop_start = c.loop_start;
        app.repeat = c.repeat;
        app.play_dir = c.play_dir;
        app.speed = c.speed;
        app.tick = c.tick;
        app.playing = true;
        app.advance_playback(c.seconds);
        EXPECT_NEAR(app.tick, c.want, 1e-4) << c.what;
        EXPECT_EQ(app.playing, c.playing) << c.what;
        EXPECT_EQ(app.play_dir, c.dir_after) << c.what;
        EXPECT_TRUE(app.scroll_to_tick) << c.what;
    }
    // A ping-pong of one tick stays at 0; an empty animation stops playing.
    App one;
    make_cels(one, {1});
    one.cur_anim()->loop = Loop::pingpong;
    one.playing = true;
    one.advance_playback(0.5f);
    EXPECT_EQ(one.tick, 0);
    EXPECT_TRUE(one.playing);
    App empty;
    empty.add_animation();
    empty.playing = true;
    empty.advance_playback(0.1f);
    EXPECT_FALSE(empty.playing);
}

// The dial in a window of its own at (100, 100), 80 pixels.
TEST(AnimTimeline, DirectionDialPicksTheNearestDot) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    int dir = 0;
    int count = 16;
    auto dial = [&] {
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(120, 120));
        ImGui::Begin("dialtest", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorScreenPos(ImVec2(110, 110));
        h.app.ui_direction_picker("##d", dir, count, 80);
        ImGui::End();
    };
    auto click = [&](float x, float y) {
        h.mouse_move(x, y);
        h.frame_with(dial);
        h.mouse_button(0, true);
        h.frame_with(dial);
        h.mouse_button(0, false);
        h.frame_with(dial);
    };
    click(150, 114);  // straight up from the centre (150, 150)
    EXPECT_EQ(dir, 4);
    click(114, 150);  // left
    EXPECT_EQ(dir, 8);
    count = 1;
    dir = 0;
    click(150, 114);
    EXPECT_EQ(dir, 0);
}

struct TimelineFixture : ::testing::Test {
    AnimatorHarness h;
    App& a = h.app;
    void SetUp() override {
        ASSERT_TRUE(h.ok);
        make_cels(a, {6, 6, 6, 6, 6});
        h.frames(2);
    }
    float cel_x(int tick) const { return a.tl_origin.x + a.tl_header_w + tick * a.px_per_tick; }
    float row_y(int r) const { return a.tl_origin.y + a.tl_ruler_h + (r + 0.5f) * a.tl_row_h; }
    void drag(float x0, float y, float x1, int mods = 0) {
        AnimatorHarness::mods(mods, true);
        h.mouse_move(x0, y);
        h.frames(1);
        h.mouse_button(0, true);
        h.frames(1);
        for (int k = 1; k <= 4; ++k) {
            h.mouse_move(x0 + (x1 - x0) * k / 4, y);
            h.frames(1);
        }
        h.mouse_button(0, false);
        h.frames(2);
        AnimatorHarness::mods(mods, false);
        h.frames(1);
    }
};

TEST_F(TimelineFixture, MovingCelsIsOneStepOrNone) {
    a.select_cel(2, false, false);
    a.select_cel(3, false, true);
    // To gaps 2, 3 and 4 they stay where they are.
    for (int gap_tick : {12, 18, 24}) {
        drag(cel_x(15), row_y(0), cel_x(gap_tick) - 1);
        EXPECT_TRUE(a.undo.empty()) << gap_tick;
        EXPECT_EQ(a.sel_cels, (std::set<int>{2, 3})) << gap_tick;
    }
    a.cur_cels()->at(2).ticks = 7;  // marks the moved cel
    a.undo.clear();
    drag(cel_x(15), row_y(0), cel_x(0) + 1);
    ASSERT_EQ(a.undo.size(), 1u);
    EXPECT_EQ(a.undo.back().label, "Move cels");
    EXPECT_EQ(a.cur_cels()->at(0).ticks, 7);
    EXPECT_EQ(a.sel_cels, (std::set<int>{0, 1}));
    EXPECT_EQ(a.sel_cel, 0);
}

TEST_F(TimelineFixture, DurationDragFloorsAtOneAndIsOneStep) {
    float edge = cel_x(12) - 2;  // inside cel 1's grab zone
    drag(edge, row_y(0), cel_x(6) - 40);
    EXPECT_EQ(a.cur_cels()->at(1).ticks, 1);
    ASSERT_EQ(a.undo.size(), 1u);
    EXPECT_EQ(a.undo.back().label, "Change duration");
    a.undo.clear();
    drag(cel_x(7) - 2, row_y(0), cel_x(6) + 10 * a.px_per_tick);
    EXPECT_EQ(a.cur_cels()->at(1).ticks, 10);
    EXPECT_EQ(a.undo.size(), 1u);
    // A locked track keeps its durations.
    a.cur_anim()->tracks[0].locked = true;
    h.frames(1);
    drag(cel_x(16) - 2, row_y(0), cel_x(16) + 40);
    EXPECT_EQ(a.cur_cels()->at(1).ticks, 10);
}

TEST_F(TimelineFixture, ClickOnRowAndRulerMovesThePlayhead) {
    a.playing = true;
    h.mouse_move(cel_x(9) + 1, a.tl_origin.y + a.tl_ruler_h / 2);
    h.frames(1);
    h.mouse_button(0, true);
    h.frames(1);
    h.mouse_button(0, false);
    h.frames(1);
    EXPECT_FALSE(a.playing);
    EXPECT_EQ(a.tick, 9);
    EXPECT_EQ(a.sel_cel, 1);
    // Beyond the length: the track is selected with no cel, the playhead stays.
    h.mouse_move(cel_x(40), row_y(0));
    h.frames(1);
    h.mouse_button(0, true);
    h.frames(1);
    h.mouse_button(0, false);
    h.frames(1);
    EXPECT_EQ(a.tick, 9);
    EXPECT_TRUE(a.sel_cels.empty());
}

// A long animation scrolled to its middle: the timeline goes over only the cels in view, and a
// click reaches the cel shown. The panels read the kept timing only while no edit came since it
// was refreshed.
TEST_F(TimelineFixture, ALongAnimationScrolledFarStillHitsTheCelShown) {
    std::vector<int> ticks(3000);
    for (size_t i = 0; i < ticks.size(); ++i) ticks[i] = 3 + int(i % 3);
    make_cels(a, ticks);
    std::vector<int> starts{0};
    for (int t : ticks) starts.push_back(starts.back() + t);
    a.tick = starts[2000] + 1;
    a.scroll_to_tick = true;
    h.frames(3);
    ASSERT_NE(a.kept_timing(), nullptr);
    EXPECT_LT(a.tl_origin.x, a.tl_view_min.x - 10000) << "not scrolled";

    h.click(cel_x(starts[2003] + 1), row_y(0));
    EXPECT_EQ(a.sel_cel, 2003);
    EXPECT_EQ(a.tick, starts[2003]);

    // An edit makes the kept timing stale until the next refresh: what reads it meanwhile goes
    // over the cels.
    a.insert_cels(0, {make_cel(1, 7)}, "Add cel");
    EXPECT_EQ(a.kept_timing(), nullptr);
    EXPECT_EQ(a.cur_length(), starts.back() + 7);
    a.set_tick(8, true);
    EXPECT_EQ(a.sel_cel, 1);
    h.frames(1);
    ASSERT_NE(a.kept_timing(), nullptr);
    EXPECT_EQ(a.cur_length(), starts.back() + 7);
}

TEST(AnimTimeline, DropsReplaceInsertAndRespectTheLock) {
    App app;
    make_cels(app, {6, 6, 6});
    int second = app.project.add_image(Image{});
    // One image on the middle replaces in place.
    app.cur_cels()->at(1).x = 5;
    app.drop_images_at(2, 1, {second}, -1, {});
    EXPECT_EQ(app.cur_cels()->at(1).image, second);
    EXPECT_EQ(app.cur_cels()->at(1).x, 5);
    EXPECT_EQ(app.undo.back().label, "Replace image");
    // Two images insert.
    app.drop_images_at(2, -1, {second, second}, -1, {});
    EXPECT_EQ(app.cur_cels()->size(), 5u);

    // A locked track refuses a game frame before it becomes a project image.
    size_t images = app.project.images.size();
    app.cur_anim()->tracks[0].locked = true;
    app.drop_images_at(0, -1, {}, 0x123, RomPalette{});
    EXPECT_EQ(app.project.images.size(), images);
    EXPECT_EQ(app.status, "The track is locked");
    // Unlocked, the new image and its cel are one step.
    app.cur_anim()->tracks[0].locked = false;
    size_t steps = app.undo.size();
    app.drop_images_at(0, -1, {}, 0x123, RomPalette{});
    EXPECT_EQ(app.project.images.size(), images + 1);
    EXPECT_EQ(app.cur_cels()->size(), 6u);
    ASSERT_EQ(app.undo.size(), steps + 1);
    app.undo_redo(false);
    EXPECT_EQ(app.project.images.size(), images);
    EXPECT_EQ(app.cur_cels()->size(), 5u);
    // A frame already in the project is a plain cel step.
    app.undo_redo(true);
    app.drop_images_at(0, -1, {}, 0x123, RomPalette{});
    EXPECT_EQ(app.project.images.size(), images + 1);
    EXPECT_EQ(app.cur_cels()->size(), 7u);
}

TEST(AnimTimeline, TrackOperations) {
    App app;
    make_cels(app, {6, 6});
    Animation* a = app.cur_anim();
    a->tracks[0].name = "body";
    app.track_add(1);
    app.track_add(2);
    a = app.cur_anim();
    ASSERT_EQ(a->tracks.size(), 3u);
    EXPECT_EQ(a->tracks[1].name, "track 2");
    EXPECT_EQ(a->tracks[2].name, "track 3");
    EXPECT_EQ(a->cels[0].size(), 3u);
    EXPECT_EQ(app.sel_track, 2);

    // Duplicating a hidden, locked track keeps the flags and the selection index.
    a->tracks[0].hidden = a->tracks[0].locked = true;
    app.track_duplicate(0);
    a = app.cur_anim();
    EXPECT_EQ(a->tracks[1].name, "body copy");
    EXPECT_TRUE(a->tracks[1].hidden && a->tracks[1].locked);
    EXPECT_EQ(a->cels[0][1].size(), 2u);
    EXPECT_EQ(app.sel_track, 2);

    app.track_move(0, 1);
    EXPECT_EQ(app.cur_anim()->tracks[0].name, "body copy");
    EXPECT_EQ(app.sel_track, 1);

    app.sel_track = 3;
    app.track_delete(1);
    EXPECT_EQ(app.sel_track, 2);
    EXPECT_EQ(app.sel_cel, -1);
    app.track_delete(0);
    app.track_delete(0);
    app.track_delete(0);  // the last track stays
    EXPECT_EQ(app.cur_anim()->tracks.size(), 1u);

    app.cur_anim()->tracks[0].hidden = false;
    app.cur_anim()->tracks[0].locked = true;
    app.track_toggle(0, false);
    EXPECT_TRUE(app.cur_anim()->tracks[0].hidden);
    EXPECT_EQ(app.undo.back().label, "Hide track");
    app.track_toggle(0, true);
    EXPECT_EQ(app.undo.back().label, "Unlock track");
    EXPECT_FALSE(app.cur_anim()->tracks[0].locked);
}

TEST(AnimTimeline, RenameCutsOnACharacterBoundary) {
    App app;
    make_cels(app, {6});
    // 62 ASCII bytes, then a two-byte character across the 63-byte limit.
    std::string name(62, 'a');
    name += "\xC3\xA9tail";
    app.cur_anim()->tracks[0].name = name;
    app.track_rename_begin(0);
    EXPECT_EQ(std::string(app.track_name), std::string(62, 'a'));
    EXPECT_TRUE(app.track_rename_commit());
    EXPECT_EQ(app.cur_anim()->tracks[0].name, std::string(62, 'a'));
    EXPECT_EQ(app.undo.back().label, "Rename track");
    size_t steps = app.undo.size();
    EXPECT_FALSE(app.track_rename_commit());  // unchanged
    app.track_name[0] = 0;
    EXPECT_FALSE(app.track_rename_commit());  // empty
    EXPECT_EQ(app.undo.size(), steps);
}

TEST_F(TimelineFixture, TrackHeaderClicksHideAndLock) {
    float b = std::floor(20 * ImGui::GetFontSize() / 13.0f);
    float u = ImGui::GetFontSize() / 13.0f;
    float ex = a.tl_view_min.x + a.tl_header_w - 2 * b - 8 * u + b / 2;
    auto click = [&](float x, float y) {
        h.mouse_move(x, y);
        h.frames(1);
        h.mouse_button(0, true);
        h.frames(1);
        h.mouse_button(0, false);
        h.frames(1);
    };
    click(ex, row_y(0));
    EXPECT_TRUE(a.cur_anim()->tracks[0].hidden);
    click(ex + b + 4 * u, row_y(0));
    EXPECT_TRUE(a.cur_anim()->tracks[0].locked);
    EXPECT_EQ(a.undo.size(), 2u);
}

}  // namespace

namespace {

// Right-clicks cel `cel` and clicks the menu's line `line` (0 the header; separators counted
// in `separators` before it).
void cel_menu_pick(TimelineFixture& f, int cel_tick, int line, int separators) {
    AnimatorHarness& h = f.h;
    h.mouse_move(f.cel_x(cel_tick), f.row_y(0));
    h.frames(1);
    h.mouse_button(1, true);
    h.frames(1);
    h.mouse_button(1, false);
    h.frames(2);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ImGuiWindow* w = g.OpenPopupStack.back().Window;
    ASSERT_NE(w, nullptr);
    ImGuiStyle const& st = ImGui::GetStyle();
    float lh = ImGui::GetTextLineHeight(), sp = st.ItemSpacing.y;
    float y = w->Pos.y + st.WindowPadding.y + line * (lh + sp) + separators * (1 + sp) + lh / 2;
    h.mouse_move(w->Pos.x + st.WindowPadding.x + 10, y);
    h.frames(1);
    h.mouse_button(0, true);
    h.frames(1);
    h.mouse_button(0, false);
    h.frames(2);
}

}  // namespace

TEST_F(TimelineFixture, CelMenuInsertsAroundTheSelection) {
    // Cels 2 and 4 selected; the menu on cel 4 (9 ticks) inserts before 2 and after the last.
    a.cur_cels()->at(4).ticks = 9;
    a.select_cel(2, false, false);
    a.select_cel(4, true, false);
    h.frames(1);
    cel_menu_pick(*this, 26, 6, 2);
    ASSERT_EQ(a.cur_cels()->size(), 6u);
    EXPECT_EQ(a.cur_cels()->at(2).image, 0);
    EXPECT_EQ(a.cur_cels()->at(2).ticks, 9);
    EXPECT_EQ(a.undo.back().label, "Insert empty cel");
    // The menu on the unselected cel 5 (the 9-tick one, from 33) selects it alone.
    cel_menu_pick(*this, 35, 7, 2);
    EXPECT_EQ(a.cur_cels()->at(5).ticks, 9);
    ASSERT_EQ(a.cur_cels()->size(), 7u);
    EXPECT_EQ(a.cur_cels()->at(6).image, 0);
    EXPECT_EQ(a.cur_cels()->at(6).ticks, 9);
}

// Escape closes each of the timeline's menus, opened by a right click on a cel, on the row past
// its last cel and on the track's name, and changes nothing.
TEST_F(TimelineFixture, EscapeClosesTheMenus) {
    struct Where {
        char const* menu;
        float x;
    } const places[] = {{"cel", cel_x(8)}, {"row", cel_x(40)}, {"track", a.tl_origin.x + 10}};
    ImGuiContext const& g = *ImGui::GetCurrentContext();
    for (Where const& w : places) {
        h.mouse_move(w.x, row_y(0));
        h.frames(1);
        h.mouse_button(1, true);
        h.frames(1);
        h.mouse_button(1, false);
        h.frames(2);
        ASSERT_EQ(g.OpenPopupStack.Size, 1) << w.menu;
        h.press(ImGuiKey_Escape);
        EXPECT_EQ(g.OpenPopupStack.Size, 0) << w.menu;
        EXPECT_EQ(a.cur_cels()->size(), 5u) << w.menu;
        EXPECT_TRUE(a.undo.empty()) << w.menu;
    }
}

// A cel whose image cannot be drawn shows the crossed placeholder as its thumbnail.
TEST_F(TimelineFixture, UndrawableThumbnailIsThePlaceholder) {
    a.project.images[0].png = "/nowhere/pic.png";  // no such file
    h.frames(2);
    int w = 0, hh = 0;
    std::vector<u32> px = h.pixels(&w, &hh);
    int pink = 0;
    for (int y = int(a.tl_origin.y + a.tl_ruler_h); y < int(a.tl_origin.y + a.tl_ruler_h + a.tl_row_h); ++y)
        for (int x = int(cel_x(0)); x < int(cel_x(30)); ++x) {
            if (x < 0 || y < 0 || x >= w || y >= hh) continue;
            u32 const p = px[size_t(y) * size_t(w) + size_t(x)];
            int r = int(p & 0xFF), gr = int((p >> 8) & 0xFF), b = int((p >> 16) & 0xFF);
            pink += r > 150 && gr < 110 && b > 110;  // (220, 80, 160) at alpha 200 over the cel
        }
    EXPECT_GT(pink, 5 * 30);  // five crossed boxes of some 30 pixels at least
}

TEST_F(TimelineFixture, CtrlWheelZoomStaysInRange) {
    a.px_per_tick = 64;  // as a settings file may hold
    h.frames(2);
    EXPECT_EQ(a.px_per_tick, 64);
    ImGuiIO& io = ImGui::GetIO();
    h.mouse_move(cel_x(3), row_y(0));
    h.frames(1);
    AnimatorHarness::mods(ImGuiMod_Ctrl, true);
    io.AddMouseWheelEvent(0, 1);
    h.frames(1);
    EXPECT_EQ(a.px_per_tick, 48);
    for (int k = 0; k < 20; ++k) {
        io.AddMouseWheelEvent(0, -1);
        h.frames(1);
    }
    EXPECT_EQ(a.px_per_tick, 1);
    io.AddMouseWheelEvent(0, 1);
    h.frames(1);
    EXPECT_FLOAT_EQ(a.px_per_tick, 1.25f);
    AnimatorHarness::mods(ImGuiMod_Ctrl, false);
    h.frames(1);
}
