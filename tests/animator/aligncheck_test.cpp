// The alignment check: the whole check against the check's steps taken plainly on random
// animations; the kept check against the whole one on random edits (cels moved, flipped,
// lengthened, inserted, deleted, images swapped and redrawn, tracks added and renamed,
// directions changed), the findings compared after every edit, all of them and as the editor
// keeps them (the first few, the marks at each frame start, the cels named, the counts); the
// project check a step at a time against each animation's; and animations whose check would
// pass its limit, left out.
#include "animator/animexport.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace {

using namespace anim;

// Six images: 2 and 5 of equal pixels, 4 that cannot be read, 6 fully transparent.
struct Images {
    std::map<int, ImageInfo> infos;
    Images() {
        for (int id = 1; id <= 6; ++id) {
            ImageInfo& i = infos[id];
            i.ok = id != 4;
            i.hash = id == 5 ? 2 : u64(id);
            i.w = 8 + id;
            i.h = 6 + id % 3;
            i.pivot_x = id % 4;
            i.pivot_y = i.h;
            i.bounds = id == 6 ? Rect{} : Rect{id % 2, 1, 4, 3};
        }
    }
    InfoFn fn() const {
        return [this](int id) {
            auto it = infos.find(id);
            return it == infos.end() ? ImageInfo{} : it->second;
        };
    }
};

Cel random_cel(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Cel c = make_cel(pick(0, 7), pick(1, 4), pick(-1, 1), pick(0, 1));
    c.flip_h = pick(0, 5) == 0;
    return c;
}

Animation random_animation(std::mt19937& rng, std::string const& name) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Animation a = make_animation(name, "");
    a.tracks = {{"body", false, false}, {"helmet", pick(0, 3) == 0, false}, {"board", false, false}};
    a.tracks.resize(size_t(pick(1, 3)));
    set_direction_count(a, 1 << pick(0, 2), false);
    normalise(a);
    for (auto& dir : a.cels)
        for (auto& list : dir)
            for (int n = pick(0, 30); n > 0; --n) list.push_back(random_cel(rng));
    return a;
}

// Every field of a finding, one line.
std::string fields(AlignIssue const& f) {
    std::string out;
    for (int v : {f.anim, f.dir, f.track, f.other_track, f.tick_a, f.tick_b, f.cel_a, f.cel_b, f.dx, f.dy, int(f.same_picture)})
        out += std::to_string(v) + " ";
    return out + f.text;
}

void expect_same(std::vector<AlignIssue> const& kept, std::vector<AlignIssue> const& whole, std::string const& what) {
    ASSERT_EQ(kept.size(), whole.size()) << what;
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(fields(kept[i]), fields(whole[i])) << what << ", finding " << i;
}

// What findings that keep `keep` whole and `per_frame` marks hold of the findings `whole` of
// animation `a`: the first ones, their number, at every frame start the first findings there
// (the other track and the other tick) with the number of them, and the cels the findings name.
void expect_shown(AlignFindings const& f, std::vector<AlignIssue> const& whole, Animation const& a, size_t keep,
                  size_t per_frame, std::string const& what) {
    ASSERT_EQ(f.count(), whole.size()) << what;
    expect_same(f.first(), std::vector<AlignIssue>(whole.begin(), whole.begin() + long(std::min(keep, whole.size()))),
                what + ", first");
    for (int d = 0; d < int(a.cels.size()); ++d) {
        for (int tick : frame_starts(a, d, true)) {
            std::vector<std::pair<int, int>> want, got;
            u64 n = 0, all = 12345;
            for (AlignIssue const& w : whole)
                if (w.dir == d && (w.tick_a == tick || w.tick_b == tick) && n++ < per_frame)
                    want.push_back({w.other_track, w.tick_a == tick ? w.tick_b : w.tick_a});
            for (AlignMark const& m : f.marks_at(d, tick, &all)) got.push_back({m.other_track, m.other_tick});
            EXPECT_EQ(all, n) << what << ", direction " << d << ", tick " << tick;
            EXPECT_EQ(got, want) << what << ", direction " << d << ", tick " << tick;
        }
        for (int t = 0; t < int(a.cels[size_t(d)].size()); ++t)
            for (int c = -1; c <= int(a.cels[size_t(d)][size_t(t)].size()); ++c) {
                bool const named = std::any_of(whole.begin(), whole.end(), [&](AlignIssue const& w) {
                    return w.dir == d && w.other_track == t && (w.cel_a == c || w.cel_b == c) && c >= 0;
                });
                EXPECT_EQ(f.names_cel(d, t, c), named) << what << ", direction " << d << ", track " << t << ", cel " << c;
            }
    }
}

// The timing the check keeps answers as the cel lists do: lengths, cels under every tick (and
// one past the end), their starts, and the frame start at or before every tick.
void expect_same_timing(AlignmentCheck const& check, Animation const& a, int anim, std::string const& what) {
    ASSERT_TRUE(check.holds(anim)) << what;
    EXPECT_FALSE(check.holds(anim + 1)) << what;
    for (int d = 0; d <= int(a.cels.size()); ++d) {
        int const len = a.length(d);
        ASSERT_EQ(check.length(d), len) << what << ", direction " << d;
        if (d == int(a.cels.size())) break;
        std::vector<int> const starts = frame_starts(a, d, true);
        for (int tick = -1; tick <= len; ++tick) {
            int f = -1;
            for (size_t j = 0; j + 1 < starts.size(); ++j)
                if (starts[j] <= tick) f = starts[j];
            ASSERT_EQ(check.frame_at(d, tick), f) << what << ", direction " << d << ", tick " << tick;
        }
        for (int t = 0; t <= int(a.tracks.size()); ++t) {
            std::vector<Cel> const none;
            std::vector<Cel> const& cels = t < int(a.cels[size_t(d)].size()) ? a.cels[size_t(d)][size_t(t)] : none;
            ASSERT_EQ(check.cel_count(d, t), int(cels.size())) << what;
            for (int tick = -1; tick <= len; ++tick) {
                int want_start = -7, got_start = -7;
                int const want = cel_at(cels, tick, &want_start);
                ASSERT_EQ(check.cel_at(d, t, tick, &got_start), want) << what << ", track " << t << ", tick " << tick;
                ASSERT_EQ(got_start, want_start) << what << ", track " << t << ", tick " << tick;
            }
            for (int i = 0; i <= int(cels.size()) + 1; ++i)
                ASSERT_EQ(check.cel_start(d, t, i), cel_start(cels, i)) << what << ", track " << t << ", cel " << i;
        }
    }
}

// The check's steps taken plainly, as the judge of the fast check: every track's look at every
// frame start (cel_at), places by look in the order first seen, and each later track's distinct
// looks over each place. Every field of the findings but their text.
std::vector<std::string> plain_check(Project const& p, int anim, InfoFn const& info) {
    struct Look {
        bool present = false;
        u64 hash = 0;
        Rect rect;
        int flips = 0;
        bool operator==(Look const& o) const {
            return present == o.present && (!present || (hash == o.hash && rect == o.rect && flips == o.flips));
        }
    };
    std::vector<std::string> out;
    Animation const& a = p.animations[size_t(anim)];
    for (int d = 0; d < int(a.cels.size()) && !a.tracks.empty(); ++d) {
        auto const& lists = a.cels[size_t(d)];
        std::vector<int> const starts = frame_starts(a, d, true);
        int const frames = int(starts.size()) - 1, tracks = int(std::min(a.tracks.size(), lists.size()));
        std::vector<std::vector<Look>> looks(size_t(tracks), std::vector<Look>(size_t(std::max(frames, 0))));
        std::vector<std::vector<int>> cels(size_t(tracks), std::vector<int>(size_t(std::max(frames, 0)), -1));
        for (int t = 0; t < tracks; ++t)
            for (int j = 0; j < frames; ++j) {
                int const c = cel_at(lists[size_t(t)], starts[size_t(j)], nullptr);
                cels[size_t(t)][size_t(j)] = c;
                if (c < 0) continue;
                Cel const& cel = lists[size_t(t)][size_t(c)];
                ImageInfo const im = cel.image ? info(cel.image) : ImageInfo{};
                if (!im.ok || im.bounds.w <= 0 || im.bounds.h <= 0) continue;
                looks[size_t(t)][size_t(j)] = {true, im.hash, placed_bounds(cel, im.w, im.h, im.pivot_x, im.pivot_y, im.bounds),
                                               (cel.flip_h ? 1 : 0) | (cel.flip_v ? 2 : 0)};
            }
        for (int t = 0; t < tracks; ++t) {
            std::vector<std::pair<Look, std::vector<int>>> places;
            for (int j = 0; j < frames; ++j) {
                Look const& l = looks[size_t(t)][size_t(j)];
                if (!l.present) continue;
                auto it = std::find_if(places.begin(), places.end(), [&](auto const& pl) { return pl.first == l; });
                if (it == places.end()) it = places.insert(places.end(), {l, {}});
                it->second.push_back(j);
            }
            for (auto const& place : places) {
                if (place.second.size() < 2) continue;
                for (int k = t + 1; k < tracks; ++k) {
                    std::vector<int> distinct;
                    for (int j : place.second)
                        if (std::none_of(distinct.begin(), distinct.end(),
                                         [&](int i) { return looks[size_t(k)][size_t(i)] == looks[size_t(k)][size_t(j)]; }))
                            distinct.push_back(j);
                    for (size_t i = 1; i < distinct.size(); ++i) {
                        size_t const ja = size_t(distinct[0]), jb = size_t(distinct[i]);
                        Look const &la = looks[size_t(k)][ja], &lb = looks[size_t(k)][jb];
                        bool const both = la.present && lb.present;
                        AlignIssue f;
                        f.anim = anim, f.dir = d, f.track = t, f.other_track = k;
                        f.tick_a = starts[ja], f.tick_b = starts[jb];
                        f.cel_a = cels[size_t(k)][ja], f.cel_b = cels[size_t(k)][jb];
                        f.dx = both ? lb.rect.x - la.rect.x : 0, f.dy = both ? lb.rect.y - la.rect.y : 0;
                        f.same_picture = both && la.hash == lb.hash;
                        out.push_back(fields(f));
                    }
                }
            }
        }
    }
    return out;
}

// Random animations of up to six tracks, some of shapes the editor never makes (a cel of no
// time, a direction without a list for its last track): the whole check finds what the plain
// steps find, in their order, and asks for each image once.
TEST(AlignmentCheck, WholeCheckFindsWhatThePlainStepsFind) {
    Images images;
    size_t findings = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        Project p;
        for (int id = 1; id <= 6; ++id) p.add_image(Image{});
        Animation a = make_animation("a", "");
        a.tracks.resize(size_t(pick(1, 6)), Track{"t", false, false});
        set_direction_count(a, 1 << pick(0, 2), false);
        normalise(a);
        for (auto& dir : a.cels)
            for (auto& list : dir) {
                int const n = pick(0, 3) == 0 ? pick(0, 2) : pick(3, 25);
                for (int i = 0; i < n; ++i) {
                    list.push_back(random_cel(rng));
                    if (pick(0, 2) == 0) list.back().image = list.size() > 1 ? list[list.size() - 2].image : 1;
                }
            }
        std::string shape = "regular";
        if (seed % 5 == 0 && !a.cels[0][0].empty()) {
            a.cels[0][0][0].ticks = 0;
            shape = "a cel of no time";
        } else if (seed % 7 == 0 && a.tracks.size() > 1) {
            a.cels[0].pop_back();
            shape = "a list missing";
        }
        p.animations = {a};
        std::unordered_map<int, int> asked;
        InfoFn const counted = [&](int id) {
            ++asked[id];
            return images.fn()(id);
        };
        std::vector<std::string> got;
        for (AlignIssue const& f : check_alignment(p, 0, counted)) {
            AlignIssue plain = f;
            plain.text.clear();
            got.push_back(fields(plain));
        }
        EXPECT_EQ(got, plain_check(p, 0, images.fn())) << "seed " << seed << ", " << shape;
        for (auto const& [id, n] : asked) EXPECT_EQ(n, 1) << "seed " << seed << ", image " << id;
        findings += got.size();
    }
    EXPECT_GT(findings, 3000u);
}

TEST(AlignmentCheck, KeptFindingsEqualTheWholeCheckAfterRandomEdits) {
    Images images;
    InfoFn const info = images.fn();
    size_t findings = 0, kept_too = 0, whole_too = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        Project p;
        for (int id = 1; id <= 6; ++id) {
            Image im;
            im.name = "picture " + std::to_string(id);
            p.add_image(im);
        }
        p.animations = {random_animation(rng, "walk"), random_animation(rng, "run")};
        AlignmentCheck check;
        // As the editor keeps them, and with so few places kept between edits that the check
        // goes from keeping them to comparing whole and back.
        AlignmentCheck shown(3, 2), tight(3, 2, 24);
        int anim = 0;
        for (int step = 0; step < 250; ++step) {
            Animation& a = p.animations[size_t(anim)];
            auto& lists = a.cels[size_t(pick(0, int(a.cels.size()) - 1))];
            auto& list = lists[size_t(pick(0, int(lists.size()) - 1))];
            int const at = list.empty() ? 0 : pick(0, int(list.size()) - 1);
            std::string what;
            switch (pick(0, 13)) {
            case 0: case 1:
                what = "move";
                if (!list.empty()) list[size_t(at)].x += pick(-1, 1);
                break;
            case 2:
                what = "flip";
                if (!list.empty()) list[size_t(at)].flip_v = !list[size_t(at)].flip_v;
                break;
            case 3: case 4:
                what = "image";
                if (!list.empty()) list[size_t(at)].image = pick(0, 7);
                break;
            case 5:
                what = "duration";
                if (!list.empty()) list[size_t(at)].ticks = pick(1, 5);
                break;
            case 6: case 7:
                what = "insert";
                list.insert(list.begin() + at, random_cel(rng));
                break;
            case 8:
                what = "delete";
                if (!list.empty()) list.erase(list.begin() + at);
                break;
            case 9:
                what = "append";
                list.push_back(random_cel(rng));
                break;
            case 10:
                what = "redraw an image";
                images.infos[pick(1, 6)].bounds.x = pick(0, 2);
                images.infos[pick(1, 6)].pivot_y = pick(5, 9);
                break;
            case 11:
                what = "track";
                if (pick(0, 1) && a.tracks.size() < 4) {
                    a.tracks.push_back({"new", false, false});
                    normalise(a);
                } else {
                    a.tracks[size_t(pick(0, int(a.tracks.size()) - 1))].name += "'";
                }
                break;
            case 12:
                what = "directions";
                set_direction_count(a, 1 << pick(0, 3), pick(0, 1) == 1);
                break;
            case 13:
                what = "other animation";
                anim = 1 - anim;
                break;
            }
            what = "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + what;
            std::vector<AlignIssue> const whole = check_alignment(p, anim, info);
            expect_same(check.update(p, anim, info), whole, what);
            shown.update(p, anim, info);
            expect_shown(shown.findings(), whole, p.animations[size_t(anim)], 3, 2, what + " (shown)");
            tight.update(p, anim, info);
            expect_shown(tight.findings(), whole, p.animations[size_t(anim)], 3, 2, what + " (tight)");
            kept_too += tight.keeps_places();
            whole_too += !tight.keeps_places();
            findings += whole.size();
            expect_same_timing(check, p.animations[size_t(anim)], anim, what);
            if (testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(findings, 1000u);  // the edits made findings to compare
    EXPECT_GT(kept_too, 100u);   // and the tight check both kept its places and compared whole
    EXPECT_GT(whole_too, 100u);
}

// The check of every animation a step at a time, down to steps of one pair of tracks, finds what
// each animation's check finds, in animation order: the first findings whole, the number of
// each animation's, and the one past the limit left out. It checks the project as it was at
// the start.
TEST(AlignmentCheck, TheProjectCheckInStepsFindsWhatEachAnimationFinds) {
    Images images;
    InfoFn const info = images.fn();
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        Project p;
        for (int id = 1; id <= 6; ++id) p.add_image(Image{});
        for (int i = 0; i < 4; ++i) p.animations.push_back(random_animation(rng, "a" + std::to_string(i)));
        if (seed % 4 == 0 && !p.animations[1].cels[0][0].empty()) p.animations[1].cels[0][0][0].ticks = 0;  // checked whole
        if (seed % 5 == 0) {
            Animation wide = make_animation("wide", "");
            wide.tracks.assign(400, Track{"t", false, false});
            normalise(wide);
            for (auto& list : wide.cels[0])
                for (int i = 0; i < 51; ++i) list.push_back(make_cel(1 + i % 2, 2));
            p.animations.insert(p.animations.begin() + 2, wide);
        }
        std::vector<AlignIssue> all;
        std::vector<u64> counts;
        std::vector<int> left_out;
        for (int a = 0; a < int(p.animations.size()); ++a) {
            bool out = false;
            std::vector<AlignIssue> const found = check_alignment(p, a, info, &out);
            all.insert(all.end(), found.begin(), found.end());
            counts.push_back(found.size());
            if (out) left_out.push_back(a);
        }
        std::string const what = "seed " + std::to_string(seed);
        for (u64 step : {u64(1), u64(40), UINT64_MAX}) {
            AlignmentRun run;
            run.start(p, 5);
            Project const before = p;
            p.animations[0].cels[0][0].clear();  // after the start: not seen
            int steps = 0;
            while (!run.step(info, 0, step)) {
                ASSERT_TRUE(run.running());
                ASSERT_LT(++steps, 100000) << what;
            }
            p = before;
            EXPECT_FALSE(run.running());
            EXPECT_EQ(run.counts(), counts) << what << ", steps of " << step;
            EXPECT_EQ(run.left_out(), left_out) << what << ", steps of " << step;
            ASSERT_EQ(run.findings().count(), all.size()) << what;
            expect_same(run.findings().first(), std::vector<AlignIssue>(all.begin(), all.begin() + long(std::min<size_t>(5, all.size()))),
                        what + ", steps of " + std::to_string(step));
            if (step == 1) {
                EXPECT_GT(steps, int(p.animations.size())) << what;
            } else if (step == UINT64_MAX) {
                EXPECT_EQ(steps, 0) << what;
            }
        }
    }
}

// 400 tracks showing pictures in 51 cels each: 400 x 399 x 51 cels of pairs of tracks pass the
// limit, so the check is left out and finds nothing, while the kept timing still answers. With
// the pictures of all but 40 tracks taken away it is checked again, as the whole check finds.
TEST(AlignmentCheck, AnAnimationPastTheLimitIsLeftOut) {
    Images images;
    Project p;
    for (int id = 1; id <= 6; ++id) p.add_image(Image{});
    Animation a = make_animation("wide", "");
    a.tracks.assign(400, Track{"t", false, false});
    normalise(a);
    for (size_t t = 0; t < a.tracks.size(); ++t)
        for (int i = 0; i < 51; ++i) a.cels[0][t].push_back(make_cel(1 + i % 2, 2, int(t % 3) * (i % 4 == 3), 0));
    p.animations = {a};
    EXPECT_EQ(alignment_work(p, 0, images.fn()), 400u * 399u * 51u);
    bool left_out = false;
    EXPECT_TRUE(check_alignment(p, 0, images.fn(), &left_out).empty());
    EXPECT_TRUE(left_out);
    AlignmentCheck check;
    EXPECT_TRUE(check.update(p, 0, images.fn()).empty());
    EXPECT_TRUE(check.left_out());
    ASSERT_TRUE(check.holds(0));
    EXPECT_EQ(check.length(0), 102);
    EXPECT_EQ(check.cel_count(0, 399), 51);

    for (size_t t = 40; t < a.tracks.size(); ++t)
        for (Cel& c : p.animations[0].cels[0][t]) c.image = 0;
    std::vector<AlignIssue> const whole = check_alignment(p, 0, images.fn(), &left_out);
    EXPECT_FALSE(left_out);
    EXPECT_FALSE(whole.empty());
    expect_same(check.update(p, 0, images.fn()), whole, "40 tracks");
    EXPECT_FALSE(check.left_out());
}

TEST(AlignmentCheck, ShapesTheEditorNeverMakesAreCheckedWhole) {
    Images images;
    Project p;
    Animation a = make_animation("odd", "");
    a.tracks.push_back({"helmet", false, false});
    a.cels[0] = {{make_cel(1, 4), make_cel(1, 4)}, {make_cel(2, 4, 0), make_cel(2, 4, 1)}};
    p.animations = {a};
    AlignmentCheck check;
    ASSERT_EQ(check.update(p, 0, images.fn()).size(), 1u);
    EXPECT_TRUE(check.holds(0));
    p.animations[0].cels[0][1][1].ticks = 0;  // a cel of no time
    expect_same(check.update(p, 0, images.fn()), check_alignment(p, 0, images.fn()), "no time");
    EXPECT_FALSE(check.holds(0));  // no timing kept of what was checked whole
    p.animations[0].cels[0].pop_back();       // a track without its list
    expect_same(check.update(p, 0, images.fn()), check_alignment(p, 0, images.fn()), "no list");
    EXPECT_TRUE(check.update(p, 5, images.fn()).empty());
}

}  // namespace
