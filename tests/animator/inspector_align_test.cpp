// Alignment findings of the selected animation: the inspector's section with its jumps and the
// marks on the timeline's cels, on a helmet that jumps over a repeated body picture.
#include "support/anim_pictures.h"
#include "support/animator_harness.h"
#include "support/wide_projects.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstring>

namespace {

using namespace anim;
using animtest::solid;
using animtest::AnimatorHarness;


Cel cel_of(int image, int x, int y) { return make_cel(image, 12, x, y); }

struct AlignFixture {
    AnimatorHarness h;
    App& a = h.app;
    int body = 0, hat = 0;

    explicit AlignFixture(int w = 1280, int ht = 800) : h(w, ht) {
        body = image("body.png", solid(8, 8, 0xFF2040C0u));
        hat = image("hat.png", solid(4, 2, 0xFF10E010u));
    }
    int image(std::string const& name, Rgba const& img) {
        std::string err;
        EXPECT_TRUE(save_png(h.dir.file(name), img, err)) << err;
        int id = a.import_png(h.dir.file(name), false);
        EXPECT_GT(id, 0);
        return id;
    }
    // The body shows the same picture at the same place at ticks 0 and 24; the helmet over
    // it sits 1 px further right the second time unless `fixed`.
    Animation jump(bool fixed) const {
        Animation an = make_animation("jump", "");
        an.tracks.push_back(Track{"helmet", false, false});
        normalise(an);
        an.cels[0][0] = {cel_of(body, 0, 0), cel_of(body, 0, 2), cel_of(body, 0, 0)};
        an.cels[0][1] = {cel_of(hat, 2, -2), cel_of(hat, 2, 0), cel_of(hat, fixed ? 2 : 3, -2)};
        return an;
    }
    void select(int i) {
        a.sel_anim = -1;
        a.select_anim(i);
        h.frames(2);
    }
    bool has(std::string const& key) const { return a.ui_items.count(key) > 0; }
    float top(std::string const& key) const { return a.ui_items.at(key)[1]; }
    void click(std::string const& key) {
        h.frames(1);
        auto r = a.ui_items.at(key);
        h.click((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
    }
};

TEST(InspectorAlign, SectionListsJumpsAndFollowsTheDocument) {
    AlignFixture t(1400, 1600);
    ASSERT_TRUE(t.h.ok);
    Animation single = make_animation("single", "");
    single.cels[0][0] = {cel_of(t.body, 0, 0), cel_of(t.body, 0, 0)};
    t.a.project.animations = {t.jump(false), single};
    t.select(0);
    ASSERT_EQ(t.a.anim_issues.size(), 1u);
    EXPECT_EQ(t.a.anim_issues[0].tick_b, 24);
    ASSERT_TRUE(t.has("align/second0"));
    EXPECT_LT(t.top("align/header"), t.top("anim/name")) << "findings go to the top";

    t.a.playing = true;
    t.click("align/second0");
    EXPECT_EQ(t.a.sel_track, 1);
    EXPECT_EQ(t.a.sel_cel, 2);
    EXPECT_EQ(int(t.a.tick), 24);
    EXPECT_FALSE(t.a.playing);
    t.click("align/first0");
    EXPECT_EQ(t.a.sel_cel, 0);
    EXPECT_EQ(int(t.a.tick), 0);

    t.click("align/all");
    EXPECT_TRUE(t.a.show_check);
    EXPECT_EQ(t.a.check_issues.size(), 1u);

    // Fixed: the section stays, at the bottom, while the window keeps its findings.
    t.a.edit_anim("Move cel", 0, -1);
    t.a.cur_anim()->cels[0][1][2].x = 2;
    t.h.frames(2);
    EXPECT_TRUE(t.a.anim_issues.empty());
    ASSERT_TRUE(t.has("align/header"));
    EXPECT_FALSE(t.has("align/first0"));
    EXPECT_GT(t.top("align/header"), t.top("anim/name"));
    EXPECT_EQ(t.a.check_issues.size(), 1u);
    t.a.undo_redo(false);
    t.h.frames(1);
    EXPECT_EQ(t.a.anim_issues.size(), 1u) << "undo brings the finding back";

    t.select(1);
    EXPECT_TRUE(t.a.anim_issues.empty());
    EXPECT_FALSE(t.has("align/header")) << "one track: no section";
}

TEST(InspectorAlign, ListsFiftyOfSixtyFindings) {
    AlignFixture t(1400, 1600);
    ASSERT_TRUE(t.h.ok);
    Animation an = t.jump(false);
    an.cels[0][0].assign(61, cel_of(t.body, 0, 0));
    an.cels[0][1].clear();
    for (int i = 0; i < 61; ++i) an.cels[0][1].push_back(cel_of(t.hat, i, -2));
    t.a.project.animations = {an};
    t.select(0);
    EXPECT_EQ(t.a.anim_issue_count, 60u);
    EXPECT_TRUE(t.has("align/second49"));
    EXPECT_FALSE(t.has("align/first50"));
    EXPECT_TRUE(t.has("align/all"));
}

TEST(InspectorAlign, TimelineMarksBothCelsOfTheDifferingTrack) {
    for (bool fixed : {false, true}) {
        AlignFixture t;
        ASSERT_TRUE(t.h.ok);
        t.a.project.animations = {t.jump(fixed)};
        t.select(0);
        int w = 0, ht = 0;
        std::vector<u32> px = t.h.pixels(&w, &ht);
        ASSERT_EQ(px.size(), size_t(w) * size_t(ht));
        if (char const* d = std::getenv("KYX_SHOT_DIR"); d && !fixed) {
            Rgba shot;
            shot.w = w;
            shot.h = ht;
            shot.pixels = px;
            std::string err;
            save_png(std::string(d) + "/alignment.png", shot, err);
        }
        for (int track = 0; track < 2; ++track)
            for (int i = 0; i < 3; ++i) {
                float x1 = t.a.tl_origin.x + t.a.tl_header_w + float(12 * (i + 1)) * t.a.px_per_tick;
                float top = t.a.tl_origin.y + t.a.tl_ruler_h + float(track) * t.a.tl_row_h;
                u32 c = px[size_t(top + 5) * size_t(w) + size_t(x1 - 5)] & 0xFFFFFFu;
                bool want = !fixed && track == 1 && i != 1;
                EXPECT_EQ(c == 0x1478E6u, want) << "fixed " << fixed << " track " << track << " cel " << i;
            }
    }
}

// A frame on a project whose check finds a place for nearly every pair of tracks draws what one
// on a sixteenth of its findings draws: the canvas marks 50 of the places at the shown frame and
// says how many more there are, the check window lists 500 and says how many more. What is kept
// of the findings is what is shown: the first 50 of the selected animation, the first 500 of the
// project check, and the number of all of them.
TEST(InspectorAlign, ManyFindingsDrawNoMoreThanAFew) {
    struct Frame {
        u64 findings = 0;
        size_t kept = 0, check_kept = 0;
        std::string status;
        int left_out = 0;
        int vertices = 0;
        float listed_h = 0;  // the height of what the check window's list laid out
        bool notes = false;
    };
    auto frame_on = [](int tracks) {
        AnimatorHarness h(1400, 900);
        Frame f;
        std::string err;
        std::string const path = animtest::write_findings_project(h.dir.path(), tracks, 2, err);
        EXPECT_FALSE(path.empty()) << err;
        if (!h.ok || path.empty() || !h.app.open_project(path)) return f;
        h.app.select_anim(0);
        h.app.set_tick(1, true);
        h.app.run_full_check();
        h.app.show_check = true;
        for (int i = 0; i < 1000 && h.app.full_check_running(); ++i) h.frames(1);
        h.frames(3);
        f.findings = h.app.anim_issue_count;
        f.kept = h.app.anim_issues.size();
        f.check_kept = h.app.check_issues.size();
        f.status = h.app.status;
        f.left_out = h.app.marks_left_out;
        f.vertices = ImGui::GetDrawData()->TotalVtxCount;
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (std::strstr(w->Name, "###check/issues")) f.listed_h = w->ContentSize.y;
        f.notes = h.app.ui_items.count("canvas/marks_left_out") && h.app.ui_items.count("check/not_listed");
        return f;
    };
    Frame const few = frame_on(100), many = frame_on(400);
    EXPECT_EQ(few.findings, 1275u);
    EXPECT_EQ(many.findings, 20100u);
    EXPECT_EQ(few.kept, 50u);
    EXPECT_EQ(many.kept, 50u);
    EXPECT_EQ(few.check_kept, 500u);
    EXPECT_EQ(many.check_kept, 500u);
    EXPECT_EQ(many.status, "Alignment check: 20100 place(s) where tracks do not match");
    EXPECT_EQ(few.left_out, 1225);
    EXPECT_EQ(many.left_out, 20050);
    EXPECT_TRUE(few.notes && many.notes);
    EXPECT_GT(few.vertices, 0);
    EXPECT_LT(many.vertices, few.vertices * 11 / 10) << few.vertices << " vertices on the fewer findings";
    EXPECT_GT(few.listed_h, 0);
    EXPECT_LT(many.listed_h, few.listed_h * 1.1f) << few.listed_h << " pixels of list on the fewer findings";
}

// "Check alignment of all animations" on eight animations of 20,100 findings each goes on a step
// a frame, the check window saying how far it is, until it says what it found; the window lists
// the first 500 findings, animation 0's as its own check finds them.
TEST(InspectorAlign, TheProjectCheckGoesOnAFrameAtATime) {
    AnimatorHarness h(1280, 800);
    ASSERT_TRUE(h.ok);
    std::string err;
    std::string const path =
        animtest::write_findings_project(h.dir.path(), animtest::FindingsShape{"eight", 400, 2, 8, false, 0}, err);
    ASSERT_FALSE(path.empty()) << err;
    ASSERT_TRUE(h.app.open_project(path));
    h.app.select_anim(0);
    h.frames(2);
    h.app.show_check = true;
    h.app.run_full_check();
    EXPECT_EQ(h.app.status.find("Alignment check"), std::string::npos) << "done at once: " << h.app.status;
    h.frames(1);
    EXPECT_TRUE(h.app.ui_items.count("check/running"));
    int frames = 1;
    for (; h.app.full_check_running() && frames < 5000; ++frames) h.frames(1);
    EXPECT_GE(frames, 3);
    EXPECT_EQ(h.app.status, "Alignment check: 160800 place(s) where tracks do not match");
    h.frames(1);
    EXPECT_FALSE(h.app.ui_items.count("check/running"));
    EXPECT_TRUE(h.app.ui_items.count("check/not_listed"));
    std::vector<AlignIssue> const own = check_alignment(h.app.project, 0, [&](int id) { return h.app.image_info(id); });
    ASSERT_EQ(h.app.check_issues.size(), 500u);
    for (size_t i = 0; i < 500; ++i) EXPECT_EQ(h.app.check_issues[i].text, own[i].text) << i;
}

// An animation whose check would pass the limit (400 tracks of 51 cels that show pictures) says
// so in its section, and the project check says it left it out; the other animations are checked.
TEST(InspectorAlign, AnAnimationPastTheLimitSaysItIsLeftOut) {
    AlignFixture t;
    ASSERT_TRUE(t.h.ok);
    Animation wide = make_animation("wide", "");
    wide.tracks.assign(400, Track{"t", false, false});
    normalise(wide);
    for (auto& list : wide.cels[0])
        for (int i = 0; i < 51; ++i) list.push_back(make_cel(t.body, 2));
    t.a.project.animations = {wide, t.jump(false)};
    t.select(0);
    EXPECT_TRUE(t.a.anim_issues.empty());
    ASSERT_TRUE(t.has("align/left_out"));
    EXPECT_LT(t.top("align/header"), t.top("anim/name")) << "the notice goes to the top";
    t.click("align/all");
    EXPECT_EQ(t.a.status, "Alignment check: 1 place(s) where tracks do not match; 1 animation(s) left out (more than "
                          "8000000 cels of pairs of tracks to compare)");
    EXPECT_EQ(t.a.check_left_out, std::vector<int>{0});
    EXPECT_EQ(t.a.check_issues.size(), 1u);
    t.select(1);
    EXPECT_FALSE(t.has("align/left_out"));
    EXPECT_EQ(t.a.anim_issues.size(), 1u);
}

}  // namespace
