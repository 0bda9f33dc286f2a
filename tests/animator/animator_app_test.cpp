// The editor's application object: selection, undo history with merging and revisions, and the
// document operations.
#include "animator/animator.h"

#include "support/anim_pictures.h"
#include "support/files.h"
#include "support/sanitized.h"
#include "support/sprite_world.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace anim;

// An app holding animation "walk" with one track of `n` cels (ticks 1..n, image 1..n).
struct AppFixture {
    App app;
    double clock = 0;
    bool busy = false;

    explicit AppFixture(int n = 5) {
        app.now = [this] { return clock; };
        app.input_busy = [this] { return busy; };
        Project p;
        for (int i = 1; i <= 9; ++i) {  // ids 1 to 9
            Image im;
            im.png = "/nowhere/" + std::to_string(i) + ".png";
            p.add_image(im);
        }
        Animation a = make_animation("walk", "hero");
        for (int i = 0; i < n; ++i) {
            Cel c;
            c.image = i + 1;
            c.ticks = i + 1;
            a.cels[0][0].push_back(c);
        }
        p.animations.push_back(a);
        app.reset_document(p, "");
    }
    std::vector<Cel>& cels() { return *app.cur_cels(); }
    std::vector<int> images() {
        std::vector<int> v;
        for (auto const& c : cels()) v.push_back(c.image);
        return v;
    }
    void select(std::vector<int> const& idx) {
        app.select_cel(idx.front(), false, false);
        for (size_t i = 1; i < idx.size(); ++i) app.select_cel(idx[i], true, false);
    }
};

TEST(AnimAppSelection, PlayheadAndClicks) {
    AppFixture f(4);  // ticks 1,2,3,4: length 10
    auto& app = f.app;
    app.set_tick(-5, false);
    EXPECT_EQ(app.tick, 0);
    app.set_tick(1000, true);
    EXPECT_NEAR(app.tick, 9.999999, 1e-9);
    EXPECT_EQ(app.sel_cel, 3);
    EXPECT_EQ(app.sel_cels, (std::set<int>{3}));

    // Shift from 3 to 1 adds the range, moves the playhead to cel 1's start.
    app.select_cel(1, false, true);
    EXPECT_EQ(app.sel_cels, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(app.sel_cel, 1);
    EXPECT_EQ(app.tick, 1);
    // Ctrl on the current one of several removes it; the smallest remaining becomes current.
    app.select_cel(1, true, false);
    EXPECT_EQ(app.sel_cels, (std::set<int>{2, 3}));
    EXPECT_EQ(app.sel_cel, 2);
    EXPECT_EQ(app.tick, 1);
    app.select_cel(2, false, false);
    app.select_cel(2, true, false);  // the only selected cel stays
    EXPECT_EQ(app.sel_cels, (std::set<int>{2}));
    app.select_cel(7, false, false);
    EXPECT_EQ(app.sel_cel, -1);
    EXPECT_TRUE(app.sel_cels.empty());
}

TEST(AnimAppSelection, StepCelWrapsUnlessOnce) {
    struct Case { Loop loop; int from; int delta; int want; };
    Case const cases[] = {
        {Loop::loop, 3, 1, 0}, {Loop::pingpong, 3, 1, 0}, {Loop::once, 3, 1, 3},
        {Loop::loop, 0, -1, 3}, {Loop::once, 0, -1, 0}, {Loop::loop, 1, 1, 2},
    };
    for (auto const& c : cases) {
        AppFixture f(4);
        f.app.cur_anim()->loop = c.loop;
        f.app.select_cel(c.from, false, false);
        f.app.playing = true;
        f.app.step_cel(c.delta);
        EXPECT_EQ(f.app.sel_cel, c.want) << int(c.loop) << " " << c.from << " " << c.delta;
        EXPECT_FALSE(f.app.playing);
        EXPECT_EQ(f.app.tick, cel_start(f.cels(), c.want));
    }
    AppFixture f(4);
    f.app.tick = 10;  // exactly at the end
    f.app.step_cel(1);
    EXPECT_EQ(f.app.sel_cel, 0);
    f.app.tick = 10;
    f.app.step_cel(-1);
    EXPECT_EQ(f.app.sel_cel, 3);
}

TEST(AnimAppSelection, SelectAnimKeepsDirectionWhereItFitsAndClampAfterShrink) {
    AppFixture f(4);
    auto& app = f.app;
    Animation eight = make_animation("eight", "");
    set_direction_count(eight, 8, true);
    Animation four = make_animation("four", "");
    set_direction_count(four, 4, true);
    app.project.animations = {eight, four};
    app.select_anim(0);
    app.sel_dir = 6;
    app.select_anim(1);
    EXPECT_EQ(app.sel_dir, 3);
    EXPECT_EQ(app.sel_track, 0);
    EXPECT_EQ(app.tick, 0);

    AppFixture g(5);  // length 15
    g.app.select_cel(4, false, false);
    g.app.tick = 14;
    g.cels().resize(3);  // length 6
    g.app.clamp_selection();
    EXPECT_EQ(g.app.sel_cel, 2);
    EXPECT_EQ(g.app.sel_cels, (std::set<int>{2}));
    EXPECT_EQ(g.app.tick, 5);
}

// Random edits: undoing all gives the start, redoing all the end; modified follows revisions.
TEST(AnimAppUndo, RandomSequencesRoundTrip) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        AppFixture f(5);
        auto& app = f.app;
        app.project.images.push_back(Image{});
        app.project.images.back().id = 1;
        Project start = app.project;
        std::mt19937 rng(seed);
        int steps = 0;
        for (int k = 0; k < 30; ++k) {
            size_t before = app.undo.size();
            int n = int(app.cur_cels() ? app.cur_cels()->size() : 0);
            if (n > 0) app.select_cel(int(rng() % unsigned(n)), false, false);
            switch (rng() % 9) {
            case 0: app.add_animation(); break;
            case 1: app.duplicate_animation(app.sel_anim); break;
            case 2: if (app.project.animations.size() > 1) app.delete_animation(app.sel_anim); break;
            case 3: app.duplicate_cels(); break;
            case 4: app.delete_selected_cels(); break;
            case 5: app.reverse_cels(); break;
            case 6: app.set_cel_ticks(int(rng() % 20)); break;
            case 7: app.flip_cels(true, rng() % 2); break;
            case 8: app.add_images_to_track({1}, -1); break;
            }
            steps += int(app.undo.size() - before);
        }
        Project end = app.project;
        ASSERT_EQ(int(app.undo.size()), steps);
        EXPECT_EQ(app.modified, steps > 0);
        while (!app.undo.empty()) app.undo_redo(false);
        EXPECT_TRUE(app.project == start) << seed;
        EXPECT_FALSE(app.modified);
        while (!app.redo.empty()) app.undo_redo(true);
        EXPECT_TRUE(app.project == end) << seed;
        EXPECT_EQ(app.modified, steps > 0);
    }
}

TEST(AnimAppUndo, StackLimitRedoClearingAndRevisions) {
    AppFixture f(2);
    auto& app = f.app;
    app.select_cel(0, false, false);
    for (int i = 0; i < 401; ++i) app.flip_cels(true, false);
    EXPECT_EQ(app.undo.size(), 400u);

    AppFixture g(3);
    auto& b = g.app;
    b.select_cel(0, false, false);
    b.flip_cels(false, true);
    b.mark_saved();
    b.flip_cels(true, false);
    EXPECT_TRUE(b.modified);
    b.undo_redo(false);
    EXPECT_FALSE(b.modified);
    EXPECT_EQ(b.status, "Undo: Flip horizontally");
    b.undo_redo(true);
    EXPECT_TRUE(b.modified);
    b.undo_redo(false);
    b.undo_redo(false);  // past the save: modified again
    EXPECT_TRUE(b.modified);
    b.flip_cels(true, false);
    EXPECT_TRUE(b.redo.empty());
    b.undo.clear();
    b.status.clear();
    b.undo_redo(false);  // empty stack: silent
    EXPECT_EQ(b.status, "");
}

TEST(AnimAppUndo, MemoryLimitDropsTheOldestSteps) {
    AppFixture f(2);
    auto& app = f.app;
    // 380 steps sharing one snapshot of about 1.5 MiB count 570 MiB, under the 400-step cap.
    Project big;
    big.animations.push_back(make_animation(std::string(size_t(3) << 19, 'n'), ""));
    auto shared = std::make_shared<Project const>(big);
    for (int i = 0; i < 380; ++i) {
        UndoStep s;
        s.label = "old " + std::to_string(i);
        s.snapshot = shared;
        app.undo.push_back(s);
    }
    u64 one = app.undo.front().bytes();
    app.edit_doc("Newest", 0);
    u64 total = 0;
    for (auto const& s : app.undo) total += s.bytes();
    EXPECT_LE(total, App::UNDO_MAX_BYTES);
    EXPECT_GT(total + one, App::UNDO_MAX_BYTES);  // no more dropped than needed
    EXPECT_EQ(app.undo.back().label, "Newest");
    EXPECT_EQ(app.undo.front().label, "old " + std::to_string(380 - (app.undo.size() - 1)));
    EXPECT_LT(app.undo.size(), 350u);
}

// One-animation steps count toward the limit too: the oldest go first, whatever their kind.
TEST(AnimAppUndo, EveryKindOfStepCountsTowardTheMemoryLimit) {
    AppFixture f(40000);  // about 4.3 MiB a one-animation step by the estimate
    App& app = f.app;
    app.select_cel(0, false, false);
    app.edit_doc("Oldest", 0);
    std::vector<u64> revisions;  // the revision each flip's step restores, oldest first
    for (int i = 0; i < 150; ++i) {
        revisions.push_back(app.revision);
        app.flip_cels(true, false);
    }
    u64 const one = app.undo.back().bytes();
    u64 total = 0;
    for (UndoStep const& s : app.undo) total += s.bytes();
    EXPECT_LE(total, App::UNDO_MAX_BYTES) << app.undo.size() << " steps";
    EXPECT_GT(total + one, App::UNDO_MAX_BYTES);  // no more dropped than needed
    ASSERT_GT(app.undo.size(), 1u);
    ASSERT_LT(app.undo.size(), 150u);
    EXPECT_NE(app.undo.front().label, "Oldest");
    // What is left are the newest flips, in order.
    size_t i = revisions.size() - app.undo.size();
    for (UndoStep const& s : app.undo) EXPECT_EQ(s.revision, revisions[i++]);
    EXPECT_EQ(app.undo.bytes(), total);

    // The total follows steps moving between the stacks and being dropped.
    for (int k = 0; k < 5; ++k) app.undo_redo(false);
    u64 undo_sum = 0, redo_sum = 0;
    for (UndoStep const& s : app.undo) undo_sum += s.bytes();
    for (UndoStep const& s : app.redo) redo_sum += s.bytes();
    EXPECT_EQ(app.undo.bytes(), undo_sum);
    EXPECT_EQ(app.redo.bytes(), redo_sum);
    app.undo_redo(true);
    app.flip_cels(false, true);  // empties the redo stack
    EXPECT_EQ(app.redo.bytes(), 0u);
    undo_sum = 0;
    for (UndoStep const& s : app.undo) undo_sum += s.bytes();
    EXPECT_EQ(app.undo.bytes(), undo_sum);

    // A step past the limit on its own stays, and is the only one.
    UndoStep huge;
    huge.label = "Huge";
    huge.pixels.resize(size_t(App::UNDO_MAX_BYTES / 4));
    app.undo.push_back(std::move(huge));
    app.flip_cels(true, false);
    ASSERT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.undo.bytes(), one);
}

// 400 duplicates of a cel in an animation of two tracks of 20,000 cels, in a child process set
// up as the program is (which leaves the allocator as it is): the history stays within its
// limit, and the editor's peak memory grows by that and what the allocator keeps of the steps
// dropped until the history gives it back, not by 400 copies of the animation (1.6 GB).
TEST(AnimAppUndo, FourHundredDuplicatesOfALongAnimationStayWithinTheLimit) {
    SKIP_WHEN_SANITIZED("keeps freed memory in quarantine, so the peak grows by more than the program's own");
    bool done = false;
    long const grown = testsupport::child_growth_kib(
        [] {
            set_up_process();
            AppFixture f(20000);
            Animation& a = *f.app.cur_anim();
            a.tracks.push_back({"helmet", false, false});
            a.cels[0].push_back(a.cels[0][0]);
            for (int i = 0; i < 400; ++i) {
                f.app.select_cel(10000, false, false);
                f.app.duplicate_cels();
            }
            return f.cels().size() == 20400u && f.app.undo.bytes() <= App::UNDO_MAX_BYTES;
        },
        done);
    EXPECT_TRUE(done);
    ASSERT_GE(grown, 0);
    EXPECT_LT(u64(grown) * 1024, App::UNDO_MAX_BYTES + (64 << 20)) << grown << " KiB";
}

void longer_third_cel(App& a) {
    a.select_cel(2, false, false);
    a.set_cel_ticks(9);
}

// What the panels keep from the document (the alignment check's timing, image use counts) is
// current after every kind of change, whether or not it changes the size of a cel list. Kept
// results follow the document's revision alone, so every change raises it: wherever the revision
// is the one a result was kept at, the document is the one it was kept from, also after the loop
// starts are settled at the end of the frame (the panels keep their results before that).
TEST(AnimAppKept, KeptResultsFollowEveryChange) {
    struct Case {
        char const* name;
        void (*before)(App&);  // made before the results are kept
        void (*change)(App&);
        int loop_start = 0;  // after the loop starts are settled
    };
    Case const cases[] = {
        {"duration", nullptr, longer_third_cel},
        {"undo", longer_third_cel, [](App& a) { a.undo_redo(false); }},
        {"redo",
         [](App& a) {
             longer_third_cel(a);
             a.undo_redo(false);
         },
         [](App& a) { a.undo_redo(true); }},
        {"image of a cel", nullptr, [](App& a) { a.drop_images_at(-1, 3, {1}, -1, {}); }},
        {"paste",
         [](App& a) {
             a.select_cel(0, false, false);
             a.copy_cels(false);
         },
         [](App& a) { a.paste_cels(); }},
        {"loop start brought back onto the last tick",
         [](App& a) { a.cur_anim()->loop_start = a.cur_anim()->loop_start_limit(); },
         [](App& a) {
             a.select_cel(5, false, false);
             a.set_cel_ticks(1);
         },
         15},  // the last tick of 1 + 2 + 3 + 4 + 5 + 1
    };
    for (Case const& c : cases) {
        AppFixture f(6);
        App& app = f.app;
        if (c.before) c.before(app);
        app.refresh_issues();
        ASSERT_NE(app.kept_timing(), nullptr) << c.name;
        for (int id = 1; id <= 9; ++id) app.image_use_count(id);
        u64 stamp = app.change_count;
        Project kept = app.project;
        auto same_revision_same_document = [&](char const* when) {
            if (app.change_count == stamp) {
                EXPECT_TRUE(app.project == kept) << c.name << ": the document changed at the same revision, by " << when;
            }
            stamp = app.change_count;
            kept = app.project;
        };
        c.change(app);
        same_revision_same_document("the change");
        app.refresh_issues();
        app.settle_edits();
        same_revision_same_document("the loop starts settled");
        EXPECT_EQ(app.cur_anim()->loop_start, c.loop_start) << c.name;
        std::vector<Cel> const& cels = f.cels();
        EXPECT_EQ(app.cur_length(), app.cur_anim()->length(0)) << c.name;
        for (int t = 0; t <= app.cur_anim()->length(0); ++t) {
            int kept = -1, now = -1;
            EXPECT_EQ(app.track_cel_at(0, t, &kept), cel_at(cels, t, &now)) << c.name << " tick " << t;
            EXPECT_EQ(kept, now) << c.name << " tick " << t;
        }
        for (int i = 0; i < int(cels.size()); ++i) EXPECT_EQ(app.track_cel_start(0, i), cel_start(cels, i)) << c.name;
        for (int id = 1; id <= 9; ++id) EXPECT_EQ(app.image_use_count(id), app.project.image_uses(id)) << c.name << " image " << id;
    }
}

// Game images show what the loaded ROM set holds: loading one changes how they look, so the
// alignment findings follow it.
TEST(AnimAppKept, FindingsFollowALoadedRomSet) {
    testsupport::TempDir dir;
    testsupport::SpriteWorld world;
    world.add_full_sample();
    std::string err;
    ASSERT_TRUE(world.write_folder(dir.path(), err)) << err;
    App with;
    with.test_run = true;
    with.load_roms(dir.path(), true);
    ASSERT_TRUE(with.lib.loaded) << with.rom_error;
    ASSERT_NE(with.lib.find("set 43C8"), nullptr);
    ASSERT_EQ(with.import_rom({with.lib.find("set 43C8")}, with.rom_import), 0);
    with.refresh_issues();
    ASSERT_FALSE(with.anim_issues.empty());

    App without;  // the same project, the ROM set chosen only once its findings are kept
    without.test_run = true;
    without.reset_document(with.project, "");
    without.refresh_issues();
    EXPECT_TRUE(without.anim_issues.empty());
    without.load_roms(dir.path(), true);
    without.refresh_issues();
    ASSERT_EQ(without.anim_issues.size(), with.anim_issues.size());
    for (size_t i = 0; i < with.anim_issues.size(); ++i) EXPECT_EQ(without.anim_issues[i].text, with.anim_issues[i].text);
}

TEST(AnimAppUndo, NudgesMergeWithinTheWindow) {
    AppFixture f(3);
    auto& app = f.app;
    app.select_cel(1, false, false);
    Animation before = *app.cur_anim();
    app.nudge(1, 0);
    f.clock = 0.3;
    app.close_merge_if_idle();
    app.nudge(0, -1);
    f.clock = 0.6;
    app.close_merge_if_idle();
    app.nudge(-1, 0);
    EXPECT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.status, "Offset 0, -1");
    f.busy = true;  // a held button keeps the window open however long
    f.clock = 5;
    app.close_merge_if_idle();
    EXPECT_TRUE(app.merge_open);
    f.busy = false;
    f.clock = 6;
    app.close_merge_if_idle();
    app.nudge(2, 2);
    EXPECT_EQ(app.undo.size(), 2u);
    app.undo_redo(false);
    app.undo_redo(false);
    EXPECT_TRUE(*app.cur_anim() == before);
    EXPECT_FALSE(app.modified);

    // Saving inside the window makes the next nudge a step of its own, so it counts as a change.
    app.nudge(1, 1);
    app.mark_saved();
    f.clock += 0.1;
    app.nudge(1, 1);
    EXPECT_TRUE(app.modified);
    EXPECT_EQ(app.undo.size(), 2u);
}

TEST(AnimAppUndo, PixelStepRestoresPixelsAndDirtyFlag) {
    testsupport::TempDir dir;
    Rgba img;
    img.w = 40;
    img.h = 40;
    img.pixels.assign(1600, 0xFF0000FFu);
    std::string err;
    ASSERT_TRUE(save_png(dir.file("a.png"), img, err)) << err;
    AppFixture f(1);
    auto& app = f.app;
    app.edit_pixels(dir.file("missing.png"), Rect{0, 0, 4, 4}, "Pencil", 0);
    EXPECT_TRUE(app.undo.empty());
    app.edit_pixels(dir.file("a.png"), Rect{30, 20, 24, 32}, "Pencil", 0);  // partly outside
    ASSERT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.undo.back().pixels.size(), 24u * 32u);
    PngFile* png = &app.png_file(dir.file("a.png"), false);
    ASSERT_TRUE(png->loaded);
    u64 version = png->version;
    png->pixels.pixels[size_t(25 * 40 + 35)] = 0xFF00FF00u;
    png->dirty = true;
    app.undo_redo(false);
    EXPECT_EQ(png->pixels.pixels, img.pixels);
    EXPECT_FALSE(png->dirty);
    EXPECT_GT(png->version, version);
    app.undo_redo(true);
    EXPECT_EQ(png->pixels.get(35, 25), 0xFF00FF00u);
    EXPECT_TRUE(png->dirty);
}

TEST(AnimAppOps, CelOperations) {
    struct Case {
        char const* name;
        std::vector<int> sel;
        void (*op)(App&);
        std::vector<int> images;
        int cur;
        std::set<int> selected;
    };
    Case const cases[] = {
        {"duplicate 1,3", {1, 3}, [](App& a) { a.duplicate_cels(); }, {1, 2, 3, 4, 2, 4, 5}, 4, {4, 5}},
        {"delete 1,3", {1, 3}, [](App& a) { a.delete_selected_cels(); }, {1, 3, 5}, 1, {1}},
        {"delete last two", {3, 4}, [](App& a) { a.delete_selected_cels(); }, {1, 2, 3}, 2, {2}},
        {"reverse 0,2,4", {0, 2, 4}, [](App& a) { a.reverse_cels(); }, {5, 2, 3, 4, 1}, 4, {0, 2, 4}},
        {"reverse all", {1}, [](App& a) { a.reverse_cels(); }, {5, 4, 3, 2, 1}, 1, {1}},
        {"paste after 4", {1, 4}, [](App& a) { a.clipboard = {{make_cel(9, 6)}, {*a.project.image(9)}}; a.paste_cels(); },
         {1, 2, 3, 4, 5, 9}, 5, {5}},
        {"cut and paste", {0}, [](App& a) { a.copy_cels(true); a.paste_cels(); }, {2, 1, 3, 4, 5}, 1, {1}},
        {"add two ids at 0", {2}, [](App& a) { a.add_images_to_track({7, 8}, 0); }, {7, 8, 1, 2, 3, 4, 5}, 0, {0, 1}},
    };
    for (auto const& c : cases) {
        AppFixture f(5);
        f.select(c.sel);
        c.op(f.app);
        EXPECT_EQ(f.images(), c.images) << c.name;
        EXPECT_EQ(f.app.sel_cel, c.cur) << c.name;
        EXPECT_EQ(f.app.sel_cels, c.selected) << c.name;
        EXPECT_TRUE(f.app.modified) << c.name;
    }
    AppFixture f(5);
    f.select({0, 2});
    f.app.set_cel_ticks(0);
    EXPECT_EQ(f.cels()[0].ticks, 1);
    EXPECT_EQ(f.cels()[2].ticks, 1);
    f.app.set_cel_ticks(20000);
    EXPECT_EQ(f.cels()[2].ticks, 9999);
    f.app.undo_redo(false);
    size_t undo = f.app.undo.size();
    f.app.set_cel_ticks(1);  // already 1: no step, redo survives
    EXPECT_EQ(f.app.undo.size(), undo);
    EXPECT_EQ(f.app.redo.size(), 1u);
    f.app.add_images_to_track({3}, -1);
    EXPECT_EQ(f.cels()[3].ticks, 1);  // takes the current cel's duration
    EXPECT_EQ(f.app.status, "Added 1 cel to \"body\"");
}

// Projects of PNG images on disk, each a picture of its own colour, for pastes between them.
struct PictureFiles {
    testsupport::TempDir dir;
    // The file `name`.png, a 4 x 4 picture of `colour`, written once.
    std::string file(std::string const& name, u32 colour) {
        std::string const path = normalise_path(dir.file(name + ".png"));
        std::string error;
        EXPECT_TRUE(save_png(path, animtest::solid(4, 4, colour), error)) << error;
        return path;
    }
    // A project of `images` (name, file) under ids 1, 2, ... and one animation "walk" of one
    // cel per id of `cels`.
    static Project project(std::vector<std::pair<std::string, std::string>> const& images, std::vector<int> const& cels) {
        Project p;
        for (auto const& [name, path] : images) p.add_image(animtest::png_image(name, path));
        Animation a = make_animation("walk", "");
        for (int id : cels) a.cels[0][0].push_back(make_cel(id, 6));
        p.animations.push_back(a);
        return p;
    }
};

// The files the cels of the current list show, in order ("" for a cel showing nothing, "?" for
// one whose image the project lacks).
std::vector<std::string> shown_files(App& app) {
    std::vector<std::string> out;
    for (Cel const& c : *app.cur_cels()) {
        Image const* im = app.project.image(c.image);
        out.push_back(c.image == 0 ? "" : im ? path_file(im->png) : "?");
    }
    return out;
}

// A paste shows the picture that was copied: the target's image of the same file whatever its
// id, or the copied image added when the target lacks it.
TEST(AnimAppOps, PastedCelsShowThePictureThatWasCopied) {
    PictureFiles f;
    std::string const red = f.file("red", 0xFF0000FFu), green = f.file("green", 0xFF00FF00u),
                      blue = f.file("blue", 0xFFFF0000u);
    App app;
    app.test_run = true;
    app.reset_document(PictureFiles::project({{"red", red}, {"green", green}}, {1, 2}), "");
    app.select_cel(0, false, false);
    app.select_cel(1, false, true);
    app.copy_cels(false);

    // Project B: image 1 is blue, red is image 2, green it lacks.
    app.reset_document(PictureFiles::project({{"blue", blue}, {"red", red}}, {1}), "");
    app.select_cel(0, false, false);
    app.paste_cels();
    EXPECT_EQ(shown_files(app), (std::vector<std::string>{"blue.png", "red.png", "green.png"})) << app.status;
    ASSERT_EQ(app.project.images.size(), 3u);
    EXPECT_EQ(app.project.images[2].name, "green");
    EXPECT_EQ(app.status, "Pasted 2 cels and added the image \"green\" they show, which the project lacked");
    // The image and the cels are one step.
    app.undo_redo(false);
    EXPECT_EQ(shown_files(app), (std::vector<std::string>{"blue.png"}));
    EXPECT_EQ(app.project.images.size(), 2u);

    // The image of the highest id deleted and another imported: the new one does not take the
    // id the clipboard names, and a paste still shows green.
    app.reset_document(PictureFiles::project({{"red", red}, {"green", green}}, {1, 2}), "");
    app.select_cel(1, false, false);
    app.copy_cels(false);
    app.delete_images(2);
    int const imported = app.import_png(blue, false);
    EXPECT_NE(imported, 2);
    app.select_cel(1, false, false);
    app.paste_cels();
    EXPECT_EQ(shown_files(app), (std::vector<std::string>{"red.png", "", "green.png"})) << app.status;

    // A picture the target lacks and whose file cannot be read is refused, with the reason.
    app.reset_document(PictureFiles::project({{"red", red}, {"ghost", f.dir.file("gone.png")}}, {1, 2}), "");
    app.select_cel(0, false, false);
    app.select_cel(1, false, true);
    app.copy_cels(false);
    app.reset_document(PictureFiles::project({{"blue", blue}}, {1}), "");
    app.select_cel(0, false, false);
    Project const before = app.project;
    app.paste_cels();
    EXPECT_TRUE(app.status_error);
    EXPECT_EQ(app.status.rfind("Nothing pasted: the copied cels show \"ghost\" of gone.png, which this project lacks "
                               "and which cannot be read: ",
                               0),
              0u)
        << app.status;
    EXPECT_TRUE(app.project == before);
    EXPECT_TRUE(app.undo.empty());
}

// A paste shows the copied cel where it was: the target's image of the same file and part is
// reused only when its pivot agrees too; otherwise the copied image comes with the cels (one
// step), under an id the clipboard does not name.
TEST(AnimAppOps, APasteReusesAnImageOnlyWhenFilePartAndPivotAgree) {
    PictureFiles f;
    std::string const red = f.file("red", 0xFF0000FFu), blue = f.file("blue", 0xFFFF0000u);
    Image copied = animtest::png_image("red", red);
    copied.pivot_x = 8;
    copied.pivot_y = 16;
    Image same = copied, moved = copied, part = copied;
    same.name = "red here";
    moved.pivot_x = moved.pivot_y = 0;
    part.has_rect = true;
    part.rect = Rect{0, 0, 2, 2};
    struct Case {
        char const* name;
        Image const& here;  // the target's image 1
        bool reused;
    };
    Case const cases[] = {{"same pivot", same, true}, {"other pivot", moved, false}, {"other part", part, false}};
    auto one_cel = [](std::vector<Image> const& images, int image) {
        Project p;
        for (Image const& im : images) p.add_image(im);
        Animation a = make_animation("walk", "");
        a.cels[0][0].push_back(make_cel(image, 6));
        p.animations.push_back(a);
        return p;
    };
    for (Case const& c : cases) {
        App app;
        app.test_run = true;
        app.reset_document(one_cel({animtest::png_image("blue", blue), copied}, 2), "");  // red is image 2
        app.select_cel(0, false, false);
        app.copy_cels(false);
        app.reset_document(one_cel({c.here}, 1), "");
        app.select_cel(0, false, false);
        app.paste_cels();
        ASSERT_EQ(app.cur_cels()->size(), 2u) << c.name << ": " << app.status;
        int const pasted = (*app.cur_cels())[1].image;
        Image const* im = app.project.image(pasted);
        ASSERT_NE(im, nullptr) << c.name;
        EXPECT_EQ(im->png, copied.png) << c.name;
        EXPECT_FALSE(im->has_rect) << c.name;
        EXPECT_EQ(im->pivot_x, 8) << c.name;
        EXPECT_EQ(im->pivot_y, 16) << c.name;
        EXPECT_EQ(pasted == 1, c.reused) << c.name;
        EXPECT_EQ(app.project.images.size(), c.reused ? 1u : 2u) << c.name;
        EXPECT_EQ(app.clipboard.ids().count(pasted), 0u) << c.name << ": a new image took the clipboard's id";
        EXPECT_FALSE(app.status_error) << c.name << ": " << app.status;
        ASSERT_EQ(app.undo.size(), 1u) << c.name;
        app.undo_redo(false);
        EXPECT_EQ(app.cur_cels()->size(), 1u) << c.name;
        EXPECT_EQ(app.project.images.size(), 1u) << c.name;
    }
}

TEST(AnimAppOps, LockedTrackRefusals) {
    struct Case { char const* name; void (*op)(App&); bool refused; };
    Case const cases[] = {
        {"insert", [](App& a) { a.insert_cels(0, {Cel{}}, "Insert"); }, true},
        {"paste", [](App& a) { a.clipboard.cels = {Cel{}}; a.paste_cels(); }, true},
        {"duplicate", [](App& a) { a.duplicate_cels(); }, true},
        {"add images", [](App& a) { a.add_images_to_track({1, 2}, -1); }, true},
        {"delete", [](App& a) { a.delete_selected_cels(); }, true},
        {"cut", [](App& a) { a.copy_cels(true); }, true},
        {"nudge", [](App& a) { a.nudge(1, 0); }, true},
        {"reverse", [](App& a) { a.reverse_cels(); }, false},
        {"ticks", [](App& a) { a.set_cel_ticks(40); }, false},
        {"flip", [](App& a) { a.flip_cels(true, false); }, false},
    };
    for (auto const& c : cases) {
        AppFixture f(3);
        f.app.cur_anim()->tracks[0].locked = true;
        f.app.select_cel(1, false, false);
        Project before = f.app.project;
        c.op(f.app);
        EXPECT_EQ(f.app.project == before, c.refused) << c.name;
        EXPECT_EQ(f.app.undo.empty(), c.refused) << c.name;
        EXPECT_EQ(f.app.status_error, c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(f.app.status, "The track is locked") << c.name;
        }
    }
}

TEST(AnimAppOps, AnimationListOperations) {
    App app;
    app.add_animation();
    app.add_animation();
    ASSERT_EQ(app.project.animations.size(), 2u);
    EXPECT_EQ(app.project.animations[1].name, "animation 2");
    EXPECT_EQ(std::string(app.rename_buf), "animation 2");
    EXPECT_EQ(app.rename_anim, 1);
    app.project.animations[0].category = "hero";
    app.select_anim(0);
    app.add_animation();
    EXPECT_EQ(app.sel_anim, 1);
    EXPECT_EQ(app.project.animations[1].category, "hero");
    app.duplicate_animation(0);
    app.duplicate_animation(0);
    EXPECT_EQ(app.project.animations[1].name, "animation copy 2");
    EXPECT_EQ(app.project.animations[2].name, "animation copy");
    app.delete_animation(4);
    EXPECT_EQ(app.sel_anim, 3);
    EXPECT_EQ(app.status, "Deleted \"animation 2\" (Ctrl+Z brings it back)");
    app.undo_redo(false);
    EXPECT_EQ(app.project.animations.size(), 5u);
    EXPECT_EQ(app.sel_anim, 1);  // the selection of the time of the step

    App lone;
    lone.project.images.resize(2);
    lone.project.images[0].id = 1;
    lone.project.images[0].group = "skater";
    lone.project.images[1].id = 2;
    lone.add_images_to_track({1, 2}, -1);
    ASSERT_EQ(lone.undo.size(), 2u);
    EXPECT_EQ(lone.undo[0].label, "New animation");
    EXPECT_EQ(lone.undo[1].label, "Add cels");
    EXPECT_EQ(lone.project.animations[0].name, "skater");
    EXPECT_EQ(lone.status, "Added 2 cels to \"body\"");
    lone.delete_animation(0);
    EXPECT_EQ(lone.sel_anim, -1);
}

}  // namespace
