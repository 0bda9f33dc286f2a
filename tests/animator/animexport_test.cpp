// Frame timing and composition, the alignment check, and the sheet and atlas exports, whose
// files a python3 script reads back (its own record parser, zlib-decoded PNG pages).
#include "support/anim_pictures.h"
#include "animator/animexport.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace anim;
using animtest::solid;

// ---- Fixtures ----

Rgba blank(int w, int h) {
    Rgba im;
    im.w = w;
    im.h = h;
    im.pixels.assign(size_t(w) * size_t(h), 0);
    return im;
}


// A w x h picture whose every pixel differs, opaque inside `area`, transparent elsewhere.
Rgba pattern(int w, int h, u32 seed, Rect area) {
    Rgba im = blank(w, h);
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            im.pixels[size_t(y) * size_t(w) + size_t(x)] =
                0xFF000000u | ((seed * 0x9E3779B1u + u32(x) * 0x010203u + u32(y) * 0x203010u) & 0xFFFFFF);
    return im;
}

Rgba pattern(int w, int h, u32 seed) { return pattern(w, h, seed, Rect{0, 0, w, h}); }

struct Pic {
    Rgba pixels;
    int px = 0;
    int py = 0;
    bool readable = true;
};

// Images by id, with a fetch function and an information function that count their calls.
struct Library {
    std::map<int, Pic> pics;
    mutable std::map<int, int> fetches;
    mutable std::map<int, int> infos;

    void add(int id, Rgba pixels, int px = 0, int py = 0) { pics[id] = Pic{std::move(pixels), px, py}; }

    FetchFn fetcher() const {
        return [this](int id, Rgba& out, int& px, int& py) {
            ++fetches[id];
            auto it = pics.find(id);
            if (it == pics.end() || !it->second.readable)
                return false;
            out = it->second.pixels;
            px = it->second.px;
            py = it->second.py;
            return true;
        };
    }

    std::function<ImageInfo(int)> info() const {
        return [this](int id) {
            ++infos[id];
            ImageInfo i;
            auto it = pics.find(id);
            if (it == pics.end() || !it->second.readable)
                return i;
            Rgba const& p = it->second.pixels;
            i.ok = true;
            i.hash = pixel_hash(p, Rect{0, 0, p.w, p.h});
            i.w = p.w;
            i.h = p.h;
            i.pivot_x = it->second.px;
            i.pivot_y = it->second.py;
            i.bounds = opaque_bounds(p, Rect{0, 0, p.w, p.h});
            return i;
        };
    }
};

Cel cel(int image, int ticks, int x = 0, int y = 0, std::string event = "") {
    Cel c = make_cel(image, ticks, x, y);
    c.event = std::move(event);
    return c;
}

Cel flipped(Cel c, bool h, bool v) {
    c.flip_h = h;
    c.flip_v = v;
    return c;
}

// An animation with one direction holding the given track lists, tracks named t0, t1, ...
Animation animation(std::string const& name, std::vector<std::vector<Cel>> tracks) {
    Animation a = make_animation(name, "");
    a.tracks.clear();
    for (size_t t = 0; t < tracks.size(); ++t)
        a.tracks.push_back(Track{"t" + std::to_string(t), false, false});
    a.cels = {std::move(tracks)};
    return a;
}

// ---- Frame timing and composition ----

TEST(AnimFrames, FrameStarts) {
    struct Case {
        char const* what;
        std::vector<std::vector<int>> tracks;  // ticks of each track's cels
        std::vector<bool> hidden;
        bool hidden_too;
        int dir;
        std::vector<int> want;
    } const cases[] = {
        {"one cel", {{6}}, {false}, false, 0, {0, 6}},
        {"starts of both tracks", {{4, 4}, {6, 2}}, {false, false}, false, 0, {0, 4, 6, 8}},
        {"a cel's end starts nothing", {{4, 4}, {6}}, {false, false}, false, 0, {0, 4, 8}},
        {"hidden track left out", {{6}, {3, 7}}, {false, true}, false, 0, {0, 6}},
        {"hidden track taken", {{6}, {3, 7}}, {false, true}, true, 0, {0, 3, 10}},
        {"end of the longest shown track", {{2, 2}, {9}}, {false, false}, false, 0, {0, 2, 9}},
        {"no cels", {{}, {}}, {false, false}, true, 0, {0}},
        {"direction -1", {{6}}, {false}, true, -1, {0}},
        {"direction past the last", {{6}}, {false}, true, 1, {0}},
    };
    for (Case const& c : cases) {
        std::vector<std::vector<Cel>> lists;
        for (auto const& ticks : c.tracks) {
            lists.emplace_back();
            for (int t : ticks)
                lists.back().push_back(cel(1, t));
        }
        Animation a = animation("a", lists);
        for (size_t t = 0; t < c.hidden.size(); ++t)
            a.tracks[t].hidden = c.hidden[t];
        EXPECT_EQ(frame_starts(a, c.dir, c.hidden_too), c.want) << c.what;
    }
    Animation none = animation("a", {});
    EXPECT_EQ(frame_starts(none, 0, true), std::vector<int>{0});
}

TEST(AnimFrames, EventsAtStartTicksOnly) {
    Animation a = animation("a", {{cel(1, 4, 0, 0, "step"), cel(1, 4, 0, 0, "land")},
                                  {cel(1, 4, 0, 0, "hit"), cel(1, 2), cel(1, 2, 0, 0, "spark")},
                                  {cel(1, 6), cel(1, 4, 0, 0, "dust")}});
    a.tracks[2].hidden = true;
    struct Case {
        int tick;
        char const* want;
    } const cases[] = {{0, "step,hit"}, {2, ""}, {4, "land"}, {6, "spark,dust"}, {7, ""}, {20, ""}, {-1, ""}};
    for (Case const& c : cases)
        EXPECT_EQ(events_at(a, 0, c.tick), c.want) << "tick " << c.tick;
    EXPECT_EQ(events_at(a, 1, 0), "");
    EXPECT_EQ(events_at(a, -1, 0), "");
}

TEST(AnimFrames, BoundsPlaceTheOpaquePixelsAsTheCelShowsThem) {
    Rgba dot = blank(16, 16);
    dot.pixels[0] = 0xFF0000FF;
    struct Case {
        bool h, v;
        Rect want;
    } const cases[] = {
        {false, false, {2, 4, 1, 1}},
        {true, false, {17, 4, 1, 1}},
        {false, true, {2, 35, 1, 1}},
        {true, true, {17, 35, 1, 1}},
    };
    for (Case const& c : cases) {
        Library lib;
        lib.add(1, dot, 8, 16);
        Cel shown = flipped(cel(1, 4, 10, 20), c.h, c.v);
        Animation a = animation("a", {{shown, shown}});
        EXPECT_EQ(anim_bounds(a, 0, lib.fetcher(), false), c.want) << c.h << c.v;
        EXPECT_EQ(lib.fetches[1], 1);  // fetched once for both cels
    }

    Library lib;
    lib.add(1, blank(8, 8));
    lib.add(2, solid(4, 4, 0xFFFFFFFF));
    lib.pics[2].readable = false;
    Animation a = animation("a", {{cel(1, 4), cel(2, 4), cel(0, 4), cel(7, 4)}});
    EXPECT_EQ(anim_bounds(a, 0, lib.fetcher(), true), Rect{});
    EXPECT_EQ(lib.fetches.count(0), 0u);

    // A hidden track counts only when asked for.
    lib.add(3, solid(2, 2, 0xFF00FF00));
    a.cels[0].push_back({cel(3, 4, 5, 5)});
    a.tracks.push_back(Track{"hat", true, false});
    EXPECT_EQ(anim_bounds(a, 0, lib.fetcher(), false), Rect{});
    EXPECT_EQ(anim_bounds(a, 0, lib.fetcher(), true), (Rect{5, 5, 2, 2}));
    EXPECT_EQ(anim_bounds(a, 3, lib.fetcher(), true), Rect{});
}

TEST(AnimFrames, BoundsEqualTheOpaquePixelsOfEveryRenderedFrame) {
    std::mt19937 rng(7);
    auto roll = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        Library lib;
        for (int id = 1; id <= 4; ++id) {
            int w = roll(1, 12), h = roll(1, 12);
            Rgba im = blank(w, h);
            for (int n = roll(0, 4); n > 0; --n)
                im.pixels[size_t(roll(0, h - 1)) * size_t(w) + size_t(roll(0, w - 1))] =
                    u32(roll(1, 255)) << 24 | 0x336699;
            lib.add(id, im, roll(-3, w + 3), roll(-3, h + 3));
        }
        std::vector<std::vector<Cel>> tracks(size_t(roll(1, 3)));
        for (auto& list : tracks)
            for (int n = roll(0, 5); n > 0; --n)
                list.push_back(flipped(cel(roll(0, 5), roll(1, 5), roll(-20, 20), roll(-20, 20)),
                                       roll(0, 1) != 0, roll(0, 1) != 0));
        Animation a = animation("a", tracks);
        a.tracks[0].hidden = roll(0, 3) == 0;
        for (bool hidden_too : {false, true}) {
            Rect want;
            std::vector<int> starts = frame_starts(a, 0, hidden_too);
            for (size_t i = 0; i + 1 < starts.size(); ++i) {
                Rgba canvas = blank(100, 100);
                render_frame(canvas, 50, 50, a, 0, starts[i], lib.fetcher(), hidden_too);
                Rect r = opaque_bounds(canvas, Rect{0, 0, 100, 100});
                if (r.w > 0)
                    r.x -= 50, r.y -= 50;
                want = rect_union(want, r);
            }
            ASSERT_EQ(anim_bounds(a, 0, lib.fetcher(), hidden_too), want)
                << "round " << round << " hidden_too " << hidden_too;
        }
    }
}

TEST(AnimFrames, RenderComposesTracksInOrder) {
    Library lib;
    lib.add(1, solid(4, 4, 0xFF0000FF), 2, 2);  // red body, pivot in the middle
    lib.add(2, solid(2, 1, 0xFF00FF00), 0, 0);  // green hat
    lib.add(3, solid(1, 1, 0xFFFF0000), 0, 0);  // blue, on a hidden track
    Animation a = animation("a", {{cel(1, 4), cel(0, 4)}, {cel(2, 8, -1, -2)}, {cel(3, 8, 1, 1)}});
    a.tracks[2].hidden = true;

    Rgba canvas = solid(6, 6, 0x80FFFFFF);
    render_frame(canvas, 3, 3, a, 0, 2, lib.fetcher(), false);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            u32 want = 0x80FFFFFF;  // the target is neither cleared nor resized
            if (x >= 1 && x < 5 && y >= 1 && y < 5)
                want = 0xFF0000FF;
            if (y == 1 && (x == 2 || x == 3))
                want = 0xFF00FF00;  // the later track over the earlier one
            EXPECT_EQ(canvas.get(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(canvas.get(4, 4), 0xFF0000FFu);

    render_frame(canvas, 3, 3, a, 0, 2, lib.fetcher(), true);
    EXPECT_EQ(canvas.get(4, 4), 0xFFFF0000u);

    // A pause on the body leaves the hat; past the end nothing is drawn.
    canvas = blank(6, 6);
    render_frame(canvas, 3, 3, a, 0, 5, lib.fetcher(), false);
    EXPECT_EQ(opaque_bounds(canvas, Rect{0, 0, 6, 6}), (Rect{2, 1, 2, 1}));
    canvas = blank(6, 6);
    render_frame(canvas, 3, 3, a, 0, 8, lib.fetcher(), true);
    render_frame(canvas, 3, 3, a, 1, 0, lib.fetcher(), true);
    EXPECT_EQ(opaque_bounds(canvas, Rect{0, 0, 6, 6}), Rect{});
}

TEST(AnimFrames, FileSafe) {
    struct Case {
        char const* in;
        char const* want;
    } const cases[] = {
        {"walk left/2", "walk_left_2"}, {"jump-2.old", "jump-2.old"}, {"H\xC3\xABro", "H\xC3\xABro"},
        {"", "unnamed"},   {".", "unnamed"}, {"..", "unnamed"}, {"...", "..."},
        {"a\\b:c*\"d\t", "a_b_c__d_"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(file_safe(c.in), c.want) << c.in;
}

// ---- Alignment check ----

// A body track (8 x 8, image 1) and a hat track (4 x 2, image 2), 4 ticks a cel.
Project body_and_hat(std::vector<std::pair<int, int>> body, std::vector<std::pair<int, int>> hat) {
    Project p;
    p.images = {Image{}, Image{}};
    p.images[0].id = 1;
    p.images[0].name = "body";
    p.images[1].id = 2;
    p.images[1].name = "hat";
    std::vector<Cel> b, h;
    for (auto [x, y] : body)
        b.push_back(cel(1, 4, x, y));
    for (auto [x, y] : hat)
        h.push_back(cel(2, 4, x, y));
    p.animations = {animation("a", {b, h})};
    p.animations[0].tracks = {Track{"body", false, false}, Track{"hat", false, false}};
    return p;
}

Library body_and_hat_pictures() {
    Library lib;
    lib.add(1, solid(8, 8, 0xFF2040C0));
    lib.add(2, solid(4, 2, 0xFF10E010));
    return lib;
}

std::string head(int d, char const* track, int a, int b, char const* other) {
    return "direction " + std::to_string(d) + ": track \"" + track + "\" shows the same picture at ticks " +
           std::to_string(a) + " and " + std::to_string(b) + ", but \"" + other + "\" differs: ";
}

TEST(AnimAlign, AHatThatMovesOverARepeatedBodyIsFound) {
    Library lib = body_and_hat_pictures();
    Project p = body_and_hat({{0, 0}, {0, 2}, {0, 0}}, {{2, -2}, {2, 0}, {3, -2}});
    auto issues = check_alignment(p, 0, lib.info());
    ASSERT_EQ(issues.size(), 1u);
    AlignIssue const& i = issues[0];
    EXPECT_EQ(i.anim, 0);
    EXPECT_EQ(i.dir, 0);
    EXPECT_EQ(i.track, 0);
    EXPECT_EQ(i.other_track, 1);
    EXPECT_EQ(i.tick_a, 0);
    EXPECT_EQ(i.tick_b, 8);
    EXPECT_EQ(i.cel_a, 0);
    EXPECT_EQ(i.cel_b, 2);
    EXPECT_EQ(i.dx, 1);
    EXPECT_EQ(i.dy, 0);
    EXPECT_TRUE(i.same_picture);
    EXPECT_EQ(i.text, head(0, "body", 0, 8, "hat") + "at tick 8 its picture is 1 px right than at tick 0.");
    for (auto const& [id, calls] : lib.infos)
        EXPECT_EQ(calls, 1) << "image " << id;

    p.animations[0].cels[0][1][2].x = 2;
    EXPECT_TRUE(check_alignment(p, 0, lib.info()).empty());
    EXPECT_TRUE(check_alignment(p, -1, lib.info()).empty());
    EXPECT_TRUE(check_alignment(p, 1, lib.info()).empty());
}

TEST(AnimAlign, WhatCountsAsTheSamePicture) {
    struct Case {
        char const* what;
        std::vector<std::pair<int, int>> body, hat;
        size_t want;
    } const cases[] = {
        {"identical hat both times", {{0, 0}, {0, 2}, {0, 0}}, {{2, -2}, {2, 0}, {2, -2}}, 0},
        {"body never repeats", {{0, 0}, {0, 2}, {0, 4}}, {{2, -2}, {5, 0}, {9, -2}}, 0},
        {"three hat looks over one body", {{0, 0}, {0, 0}, {0, 0}}, {{2, -2}, {3, -2}, {4, -2}}, 2},
        {"body repeats twice over", {{0, 0}, {1, 1}, {0, 0}, {1, 1}}, {{0, 0}, {0, 0}, {1, 0}, {0, 1}}, 2},
    };
    Library lib = body_and_hat_pictures();
    for (Case const& c : cases) {
        Project p = body_and_hat(c.body, c.hat);
        auto issues = check_alignment(p, 0, lib.info());
        EXPECT_EQ(issues.size(), c.want) << c.what;
    }
    // Every further look is compared with the first.
    auto three = check_alignment(body_and_hat({{0, 0}, {0, 0}, {0, 0}}, {{2, -2}, {3, -2}, {4, -2}}), 0,
                                 lib.info());
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].cel_a, 0);
    EXPECT_EQ(three[0].dx, 1);
    EXPECT_EQ(three[1].cel_a, 0);
    EXPECT_EQ(three[1].cel_b, 2);
    EXPECT_EQ(three[1].dx, 2);

    // A difference on the track under the repeating one is not reported.
    Project below = body_and_hat({{0, 0}, {0, 2}, {0, 0}}, {{2, -2}, {2, 0}, {3, -2}});
    std::swap(below.animations[0].cels[0][0], below.animations[0].cels[0][1]);
    EXPECT_TRUE(check_alignment(below, 0, lib.info()).empty());

    // Two images with the same pixels are the same picture, on either track.
    lib.add(3, solid(8, 8, 0xFF2040C0));
    Project twin = body_and_hat({{0, 0}, {0, 2}, {0, 0}}, {{2, -2}, {2, 0}, {2, -2}});
    twin.animations[0].cels[0][0][2].image = 3;
    EXPECT_TRUE(check_alignment(twin, 0, lib.info()).empty());
    twin.animations[0].cels[0][1][2].x = 8;
    EXPECT_EQ(check_alignment(twin, 0, lib.info()).size(), 1u);
}

TEST(AnimAlign, WorkedHelmetExampleAndItsDetails) {
    // Body: A B C B (8 ticks each); B shows at ticks 8 and 24. Helmet cels of 8 ticks.
    Library lib;
    lib.add(1, solid(8, 8, 0xFF0000C0), 4, 8);
    lib.add(2, solid(8, 8, 0xFF00C000), 4, 8);
    lib.add(3, solid(8, 8, 0xFFC00000), 4, 8);
    Rgba helmet = blank(6, 4);  // symmetric left to right
    for (int x = 1; x < 5; ++x)
        for (int y = 0; y < 3; ++y)
            helmet.pixels[size_t(y) * 6 + size_t(x)] = 0xFF40A0A0;
    lib.add(4, helmet, 3, 4);
    lib.add(5, solid(3, 3, 0xFF808080), 1, 3);
    Project p;
    for (int id = 1; id <= 5; ++id) {
        Image im;
        im.id = id;
        im.name = id == 4 ? "helmet" : id == 5 ? "cap" : "body " + std::to_string(id);
        p.images.push_back(im);
    }
    auto body = [] {
        return std::vector<Cel>{cel(1, 8), cel(2, 8), cel(3, 8), cel(2, 8)};
    };
    auto make = [&](std::vector<Cel> top) {
        Project q = p;
        q.animations = {animation("a", {body(), top})};
        q.animations[0].tracks = {Track{"skater", false, false}, Track{"helmet", false, false}};
        return q;
    };
    struct Case {
        char const* what;
        std::vector<Cel> helmet;
        int cel_a, cel_b, dx, dy;
        bool same;
        std::string detail;
    } const cases[] = {
        {"moved", {cel(4, 8), cel(4, 8), cel(4, 8), cel(4, 8, 6, -3)}, 1, 3, 6, -3, true,
         "at tick 24 its picture is 6 px right and 3 px higher than at tick 8."},
        {"moved left and down", {cel(4, 8), cel(4, 8), cel(4, 8), cel(4, 8, -2, 5)}, 1, 3, -2, 5, true,
         "at tick 24 its picture is 2 px left and 5 px lower than at tick 8."},
        {"flipped in place", {cel(4, 8), cel(4, 8), cel(4, 8), flipped(cel(4, 8), true, false)}, 1, 3, 0, 0,
         true, "at tick 24 its picture is at the same place than at tick 8."},
        {"other picture", {cel(4, 8), cel(4, 8), cel(4, 8), cel(5, 8, -1, -3)}, 1, 3, 0, -2, false,
         "\"helmet\" at tick 8, \"cap\" at tick 24 (2 px higher)."},
        {"unknown image", {cel(4, 8), cel(4, 8), cel(4, 8), cel(6, 8)}, 1, 3, 0, 0, false,
         "at tick 24 it shows nothing."},
        {"pause", {cel(4, 8), cel(4, 8), cel(4, 8), cel(0, 8)}, 1, 3, 0, 0, false,
         "at tick 24 it shows nothing."},
        {"no cel", {cel(4, 8), cel(4, 8), cel(4, 8)}, 1, -1, 0, 0, false, "at tick 24 it shows nothing."},
        {"nothing first", {cel(4, 8), cel(0, 8), cel(4, 8), cel(4, 8)}, 1, 3, 0, 0, false,
         "at tick 8 it shows nothing."},
    };
    for (Case const& c : cases) {
        auto issues = check_alignment(make(c.helmet), 0, lib.info());
        ASSERT_EQ(issues.size(), 1u) << c.what;
        AlignIssue const& i = issues[0];
        EXPECT_EQ(i.track, 0) << c.what;
        EXPECT_EQ(i.other_track, 1) << c.what;
        EXPECT_EQ(i.tick_a, 8) << c.what;
        EXPECT_EQ(i.tick_b, 24) << c.what;
        EXPECT_EQ(i.cel_a, c.cel_a) << c.what;
        EXPECT_EQ(i.cel_b, c.cel_b) << c.what;
        EXPECT_EQ(i.dx, c.dx) << c.what;
        EXPECT_EQ(i.dy, c.dy) << c.what;
        EXPECT_EQ(i.same_picture, c.same) << c.what;
        EXPECT_EQ(i.text, head(0, "skater", 8, 24, "helmet") + c.detail) << c.what;
    }
}

TEST(AnimAlign, FramesNotCelsAndHiddenTracks) {
    Library lib = body_and_hat_pictures();
    // One long body cel over two frame starts made by the hat changing cel.
    Project p = body_and_hat({}, {{2, -2}, {4, -2}});
    p.animations[0].cels[0][0] = {cel(1, 8)};
    auto issues = check_alignment(p, 0, lib.info());
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].tick_b, 4);
    EXPECT_EQ(issues[0].dx, 2);

    // Hidden tracks take part on both sides; a second direction is reported under its index.
    p.animations[0].tracks[0].hidden = true;
    p.animations[0].tracks[1].hidden = true;
    EXPECT_EQ(check_alignment(p, 0, lib.info()).size(), 1u);
    set_direction_count(p.animations[0], 2, true);
    issues = check_alignment(p, 0, lib.info());
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[1].dir, 1);
    EXPECT_EQ(issues[1].text.rfind("direction 1: ", 0), 0u);

    // Only one track: nothing to compare.
    p.animations[0].tracks.pop_back();
    for (auto& lists : p.animations[0].cels)
        lists.pop_back();
    EXPECT_TRUE(check_alignment(p, 0, lib.info()).empty());
}

TEST(AnimAlign, LongTrackNamesAreCutInTheHeadOnly) {
    Library lib = body_and_hat_pictures();
    Project p = body_and_hat({{0, 0}, {0, 2}, {0, 0}}, {{2, -2}, {2, 0}, {3, -2}});
    p.animations[0].tracks[0].name = std::string(200, 'b');
    auto issues = check_alignment(p, 0, lib.info());
    ASSERT_EQ(issues.size(), 1u);
    std::string detail = "at tick 8 its picture is 1 px right than at tick 0.";
    std::string full = "direction 0: track \"" + std::string(200, 'b');
    ASSERT_EQ(issues[0].text.size(), 159 + detail.size());
    EXPECT_EQ(issues[0].text.substr(0, 159), full.substr(0, 159));
    EXPECT_EQ(issues[0].text.substr(159), detail);
}

// ---- Exports, read back by python3 ----

u32 crc_of(Rgba const& im) {
    std::vector<u8> bytes;
    for (u32 p : im.pixels)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(u8(p >> shift));
    return u32(crc32(0, bytes.data(), uInt(bytes.size())));
}

struct Record {
    std::string word;
    std::vector<std::pair<std::string, std::string>> keys;

    bool has(std::string const& key) const {
        for (auto const& kv : keys)
            if (kv.first == key)
                return true;
        return false;
    }
    std::string operator[](std::string const& key) const {
        for (auto const& kv : keys)
            if (kv.first == key)
                return kv.second;
        return "<none>";
    }
    int num(std::string const& key) const { return std::stoi((*this)[key]); }
};

// What read_export.py made of an index and its PNG files.
struct Dump {
    int status = -1;
    std::string raw;
    std::vector<Record> records;
    std::map<std::string, std::pair<int, int>> pngs;
    std::map<std::string, u32> cells;  // "file dir index"
    std::map<int, u32> sprites;

    std::vector<Record> all(std::string const& word) const {
        std::vector<Record> out;
        for (Record const& r : records)
            if (r.word == word)
                out.push_back(r);
        return out;
    }
};

// One python3 run over several indexes (it starts slowly), a dump per index.
std::vector<Dump> read_exports(std::string const& mode, std::vector<std::string> const& indexes) {
    std::vector<std::string> args{mode};
    args.insert(args.end(), indexes.begin(), indexes.end());
    std::string raw;
    int status = testsupport::run_python("animator/read_export.py", args, &raw);
    std::vector<Dump> dumps;
    std::istringstream lines(raw);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '\t');)
            f.push_back(part);
        if (f.empty())
            continue;
        if (f[0] == "INDEX") {
            dumps.emplace_back();
            dumps.back().status = status;
            continue;
        }
        if (dumps.empty())
            break;
        Dump& d = dumps.back();
        d.raw += line + "\n";
        if (f[0] == "ERROR") {
            d.status = 1;
        } else if (f[0] == "R") {
            Record r{f[1], {}};
            for (size_t i = 2; i < f.size(); ++i) {
                size_t eq = f[i].find('=');
                r.keys.push_back({f[i].substr(0, eq), f[i].substr(eq + 1)});
            }
            d.records.push_back(r);
        } else if (f[0] == "PNG") {
            d.pngs[f[1]] = {std::stoi(f[2]), std::stoi(f[3])};
        } else if (f[0] == "CELL") {
            d.cells[f[1] + " " + f[2] + " " + f[3]] = u32(std::stoul(f[4]));
        } else if (f[0] == "SPRITE") {
            d.sprites[std::stoi(f[1])] = u32(std::stoul(f[2]));
        }
    }
    dumps.resize(indexes.size());
    for (Dump& d : dumps)
        if (d.raw.empty())
            d.raw = raw;
    return dumps;
}

Dump read_export(std::string const& mode, std::string const& index) {
    return read_exports(mode, {index})[0];
}


// Every entry of a folder with what it holds: a file's size and CRC of its bytes, a link's
// target, "<folder>".
std::map<std::string, std::string> snapshot(std::string const& dir) {
    std::map<std::string, std::string> out;
    for (auto const& e : std::filesystem::directory_iterator(dir)) {
        std::string const name = e.path().filename().string();
        if (e.is_symlink()) {
            out[name] = "-> " + std::filesystem::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            out[name] = "<folder>";
        } else {
            std::vector<u8> const b = testsupport::read_bytes(e.path().string());
            out[name] = std::to_string(b.size()) + " bytes, crc " + std::to_string(crc32(0, b.data(), uInt(b.size())));
        }
    }
    return out;
}

// The record lines of an index: every line but its comments.
std::string records_of(std::string const& index) {
    std::istringstream in(testsupport::read_text(index));
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("#", 0) != 0)
            out += line + "\n";
    return out;
}

// The user's own PNG drawings, 40 x 30, of the given names.
void drawings(std::string const& folder, std::vector<std::string> const& files) {
    for (size_t i = 0; i < files.size(); ++i) {
        std::string err;
        ASSERT_TRUE(save_png(folder + files[i], pattern(40, 30, u32(100 + i)), err)) << err;
    }
}

// "walk": eight 32 x 32 body pictures of 3 ticks under a hat track that changes at tick 12;
// "spin": four directions, one of them empty, another mirrored.
struct SheetWorld {
    Library lib;
    Project project;

    SheetWorld() {
        for (int id = 1; id <= 8; ++id)
            lib.add(id, pattern(32, 32, u32(id)), 16, 31);
        lib.add(9, pattern(6, 4, 9, Rect{1, 1, 4, 2}), 3, 4);
        std::vector<Cel> body, hat{flipped(cel(9, 12, 2, -20, "wave"), true, false), cel(9, 12, -3, -20, "hit")};
        for (int id = 1; id <= 8; ++id)
            body.push_back(cel(id, 3, 0, 0, id == 1 || id == 5 ? "step" : ""));
        Animation walk = animation("walk", {body, hat});
        walk.loop = Loop::pingpong;
        walk.loop_start = 6;

        Animation spin = animation("spin", {{cel(1, 2), cel(2, 5, 3, 1)}, {cel(9, 4, -4, -30)}});
        set_direction_count(spin, 4, true);
        spin.cels[1][0] = {flipped(cel(3, 7, 0, 0, "turn"), true, true)};
        spin.cels[2] = {{}, {}};
        mirror_cels(spin.cels[3][0]);
        project.animations = {walk, spin};
    }
};

// The checks every written sheet must pass: sizes, frame records and each cell's pixels.
void verify_sheets(Dump const& dump, Project const& project, Library const& lib, SheetOptions const& o) {
    ASSERT_EQ(dump.status, 0) << dump.raw;
    std::vector<Record> const& recs = dump.records;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].word != "sheet")
            continue;
        Record const& s = recs[i];
        int ai = project.find_anim(s["anim"]);
        ASSERT_GE(ai, 0) << s["anim"];
        Animation const& a = project.animations[size_t(ai)];
        int cw = s.num("cell_w"), ch = s.num("cell_h");
        int ox = std::stoi(s["origin"]), oy = std::stoi(s["origin"].substr(s["origin"].find(',') + 1));
        EXPECT_EQ(s["loop"], loop_token(a.loop));
        EXPECT_EQ(s.num("loop_start"), a.loop_start);
        std::vector<int> dirs;
        for (int d = 0; d < int(a.cels.size()); ++d)
            if (a.length(d) > 0)
                dirs.push_back(d);
        EXPECT_EQ(s.num("directions"), int(dirs.size()));
        int total = 0, widest = 0;
        for (int d : dirs) {
            int n = int(frame_starts(a, d, o.hidden_too).size()) - 1;
            total += n;
            widest = std::max(widest, n);
        }
        EXPECT_EQ(s.num("frames"), total);
        int cols = o.layout == 0 ? total : o.layout == 1 ? widest : std::min(o.columns, total);
        int rows = o.layout == 1 ? int(dirs.size()) : (total + cols - 1) / cols;
        EXPECT_EQ(s.num("w"), cols * cw) << s["anim"] << " layout " << o.layout;
        EXPECT_EQ(s.num("h"), rows * ch) << s["anim"] << " layout " << o.layout;

        size_t f = i + 1;
        int counter = 0;
        for (size_t r = 0; r < dirs.size(); ++r) {
            std::vector<int> starts = frame_starts(a, dirs[r], o.hidden_too);
            for (size_t k = 0; k + 1 < starts.size(); ++k, ++f, ++counter) {
                ASSERT_LT(f, recs.size());
                Record const& fr = recs[f];
                ASSERT_EQ(fr.word, "frame");
                EXPECT_EQ(fr.num("dir"), dirs[r]);
                EXPECT_EQ(fr.num("index"), int(k));
                EXPECT_EQ(fr.num("ticks"), starts[k + 1] - starts[k]);
                int col = o.layout == 1 ? int(k) : counter % cols;
                int row = o.layout == 1 ? int(r) : counter / cols;
                EXPECT_EQ(fr.num("x"), col * cw);
                EXPECT_EQ(fr.num("y"), row * ch);
                std::string ev = events_at(a, dirs[r], starts[k]);
                EXPECT_EQ(fr.has("events"), !ev.empty());
                if (!ev.empty()) {
                    EXPECT_EQ(fr["events"], ev);
                }
                Rgba want = blank(cw, ch);
                render_frame(want, ox, oy, a, dirs[r], starts[k], lib.fetcher(), o.hidden_too);
                std::string key = s["file"] + " " + std::to_string(dirs[r]) + " " + std::to_string(k);
                ASSERT_TRUE(dump.cells.count(key)) << key;
                EXPECT_EQ(dump.cells.at(key), crc_of(want)) << key;
            }
        }
        EXPECT_TRUE(f == recs.size() || recs[f].word == "sheet") << "extra frame records";
    }
}

TEST(AnimSheets, EveryLayoutHoldsTheRenderedFrames) {
    SheetWorld w;
    int const layouts[] = {0, 1, 2, 7};
    auto options = [](int layout) {
        SheetOptions o;
        o.layout = layout;
        o.columns = layout == 2 ? 3 : 5;
        return o;
    };
    testsupport::TempDir dir;
    std::vector<std::string> indexes;
    std::vector<std::string> reports;
    for (int layout : layouts) {
        std::string folder = dir.file(std::to_string(layout));
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        std::string report = "earlier\n", error;
        ASSERT_TRUE(export_sheets(w.project, {0, 1}, w.lib.fetcher(), options(layout), folder + "/",
                                  "sheets.txt", report, error))
            << error;
        indexes.push_back(folder + "/sheets.txt");
        reports.push_back(report);
    }
    std::vector<Dump> dumps = read_exports("sheets", indexes);
    for (size_t n = 0; n < indexes.size(); ++n) {
        int layout = layouts[n];
        SCOPED_TRACE("layout " + std::to_string(layout));
        Dump const& dump = dumps[n];
        std::string const& report = reports[n];
        verify_sheets(dump, w.project, w.lib, options(layout));
        ASSERT_EQ(dump.all("sheet").size(), 2u);
        Record walk = dump.all("sheet")[0];
        EXPECT_EQ(walk["file"], "walk.png");
        EXPECT_EQ(walk["origin"], "17,32");
        EXPECT_EQ(walk["cell_w"], "34");
        EXPECT_EQ(walk["cell_h"], "34");
        EXPECT_EQ(walk["loop"], "pingpong");
        if (layout < 2) {
            EXPECT_EQ(walk["w"], "272");
            EXPECT_EQ(walk["h"], "34");
        }
        std::vector<Record> frames = dump.all("frame");
        EXPECT_EQ(frames[0]["events"], "step,wave");
        EXPECT_FALSE(frames[1].has("events"));
        EXPECT_EQ(frames[4]["events"], "step,hit");
        Record spin = dump.all("sheet")[1];
        EXPECT_EQ(spin["directions"], "3");
        EXPECT_EQ(report.substr(0, 42), "earlier\nwalk.png: 8 frames of 34 x 34\nspin");
        EXPECT_EQ(report.substr(report.size() - 23), "\nsheets.txt: the index\n");
        EXPECT_EQ(testsupport::folder_entries(dir.file(std::to_string(layout))),
                  (std::vector<std::string>{"sheets.txt", "spin.png", "walk.png"}));
    }
}

TEST(AnimSheets, NamesSkipsAndDirections) {
    SheetWorld w;
    Project& p = w.project;
    p.animations.push_back(p.animations[0]);
    p.animations.push_back(p.animations[0]);
    p.animations.push_back(p.animations[0]);
    p.animations.back().name = "walk left/2";
    p.animations.push_back(animation("still", {{}}));
    testsupport::TempDir dir;
    SheetOptions o;
    std::string report, error;
    ASSERT_TRUE(export_sheets(p, {0, 5, 2, 99, 3, -1, 4}, w.lib.fetcher(), o, dir.path() + "/", "all.txt",
                              report, error))
        << error;
    EXPECT_EQ(report,
              "walk.png: 8 frames of 34 x 34\nstill: no cels, skipped\nwalk_2.png: 8 frames of 34 x 34\n"
              "walk_3.png: 8 frames of 34 x 34\nwalk_left_2.png: 8 frames of 34 x 34\nall.txt: the index\n");
    Dump dump = read_export("sheets", dir.file("all.txt"));
    verify_sheets(dump, p, w.lib, o);
    std::vector<Record> sheets = dump.all("sheet");
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[3]["anim"], "walk left/2");
    EXPECT_EQ(sheets[3]["file"], "walk_left_2.png");

    // One direction asked for, clamped into the animation's directions.
    testsupport::TempDir one;
    o.all_dirs = false;
    o.dir = 5;
    ASSERT_TRUE(export_sheets(p, {1}, w.lib.fetcher(), o, one.path() + "/", "s.txt", report, error)) << error;
    dump = read_export("sheets", one.file("s.txt"));
    ASSERT_EQ(dump.status, 0) << dump.raw;
    EXPECT_EQ(dump.all("sheet")[0]["directions"], "1");
    for (Record const& f : dump.all("frame"))
        EXPECT_EQ(f["dir"], "3");
    o.dir = 2;  // spin's empty direction
    report.clear();
    EXPECT_FALSE(export_sheets(p, {1}, w.lib.fetcher(), o, one.path() + "/", "s.txt", report, error));
    EXPECT_EQ(report, "spin: no cels, skipped\n");

    // Nothing to export.
    testsupport::TempDir none;
    for (std::vector<int> list : {std::vector<int>{}, std::vector<int>{5, 5}, std::vector<int>{42}}) {
        error.clear();
        EXPECT_FALSE(export_sheets(p, list, w.lib.fetcher(), o, none.path() + "/", "s.txt", report, error));
        EXPECT_EQ(error, "nothing to export (the animations have no cels)");
    }
    EXPECT_TRUE(testsupport::folder_entries(none.path()).empty());
}

TEST(AnimSheets, HiddenTracksAndDirectionsWithoutFrames) {
    Library lib;
    lib.add(1, solid(4, 4, 0xFF0000FF), 0, 0);
    lib.add(2, solid(10, 2, 0xFF00FF00), 0, 0);
    Animation a = animation("ghost", {{cel(1, 4), cel(1, 4, 2, 0)}, {cel(2, 8, -3, 0)}});
    a.tracks[1].hidden = true;
    set_direction_count(a, 2, true);
    a.cels[1][0].clear();  // direction 1 has cels only on the hidden track
    Project p;
    p.animations = {a};

    testsupport::TempDir dir;
    SheetOptions o;
    o.padding = -3;  // counts as 0
    std::string report, error;
    ASSERT_TRUE(export_sheets(p, {0}, lib.fetcher(), o, dir.path() + "/", "i.txt", report, error)) << error;
    Dump dump = read_export("sheets", dir.file("i.txt"));
    ASSERT_EQ(dump.status, 0) << dump.raw;
    Record s = dump.all("sheet")[0];
    EXPECT_EQ(s["directions"], "2");
    EXPECT_EQ(s["frames"], "2");
    EXPECT_EQ(s["cell_w"], "6");  // the hidden hat adds nothing to the bounds
    EXPECT_EQ(s["w"], "12");
    EXPECT_EQ(s["h"], "8");       // direction 1 keeps its empty row
    EXPECT_EQ(s["origin"], "0,0");

    o.hidden_too = true;
    ASSERT_TRUE(export_sheets(p, {0}, lib.fetcher(), o, dir.path() + "/", "i.txt", report, error)) << error;
    dump = read_export("sheets", dir.file("i.txt"));
    verify_sheets(dump, p, lib, o);
    EXPECT_EQ(dump.all("sheet")[0]["frames"], "3");
    EXPECT_EQ(dump.all("sheet")[0]["origin"], "3,0");

    // Only hidden cels in the one direction asked for: no frame at all.
    o.hidden_too = false;
    o.all_dirs = false;
    o.dir = 1;
    report.clear();
    EXPECT_FALSE(export_sheets(p, {0}, lib.fetcher(), o, dir.path() + "/", "i.txt", report, error));
    EXPECT_EQ(report, "ghost: no cels, skipped\n");
}

TEST(AnimSheets, SheetSizeLimit) {
    Library lib;
    lib.add(1, solid(16382, 1, 0xFFFFFFFF));
    lib.add(2, solid(16383, 1, 0xFFFFFFFF));
    lib.add(3, solid(2498, 1, 0xFFFFFFFF));
    Project p;
    p.animations = {animation("fits", {{cel(1, 2)}}), animation("wider", {{cel(2, 2)}}),
                    animation("strip", {std::vector<Cel>(8, cel(3, 2))})};
    for (int i = 0; i < 8; ++i)
        p.animations[2].cels[0][0][size_t(i)].x = i;  // eight frames of one picture, each further right
    testsupport::TempDir dir;
    SheetOptions o;
    o.layout = 0;
    std::string report, error;
    ASSERT_TRUE(export_sheets(p, {0, 1, 2}, lib.fetcher(), o, dir.path() + "/", "i.txt", report, error))
        << error;
    std::string note = ": the sheet would be larger than 16384 pixels, skipped (use another layout)\n";
    EXPECT_EQ(report, "fits.png: 1 frames of 16384 x 3\nwider" + note + "strip" + note + "i.txt: the index\n");
    Rgba back;
    ASSERT_TRUE(load_png(dir.file("fits.png"), back, error)) << error;
    EXPECT_EQ(back.w, 16384);
    EXPECT_EQ(back.h, 3);

    o.layout = 2;
    o.columns = 4;
    report.clear();
    ASSERT_TRUE(export_sheets(p, {2}, lib.fetcher(), o, dir.path() + "/", "i.txt", report, error)) << error;
    EXPECT_EQ(report, "strip.png: 8 frames of 2507 x 3\ni.txt: the index\n");

    // A padding whose cell size does not fit in an int is too large, not a wrapped size.
    o.padding = INT_MAX;
    report.clear();
    EXPECT_FALSE(export_sheets(p, {0}, lib.fetcher(), o, dir.path() + "/", "j.txt", report, error));
    EXPECT_EQ(report, "fits" + note);
}

// Frame starts are ints: an animation longer than INT_MAX ticks is skipped whole, never cut
// to the frames that start before INT_MAX; exactly INT_MAX ticks exports every frame.
TEST(AnimSheets, LengthLimit) {
    Library lib;
    lib.add(1, solid(2, 2, 0xFF0000FF));
    Project p;
    p.animations = {animation("long", {std::vector<Cel>(40, cel(1, 100000000))}),
                    animation("edge", {{cel(1, INT_MAX - 7), cel(1, 7)}}),
                    animation("hidden", {{cel(1, 4)}, std::vector<Cel>(40, cel(1, 100000000))})};
    p.animations[2].tracks[1].hidden = true;
    testsupport::TempDir dir;
    SheetOptions o;
    std::string report, error;
    ExportNotes notes;
    ASSERT_TRUE(export_sheets(p, {0, 1, 2}, lib.fetcher(), o, dir.path() + "/", "i.txt", report, error, &notes))
        << error;
    EXPECT_EQ(report, "long: longer than 2147483647 ticks, skipped\nedge.png: 2 frames of 4 x 4\n"
                      "hidden.png: 1 frames of 4 x 4\ni.txt: the index\n");
    EXPECT_EQ(notes.left_out, std::vector<std::string>{"long: longer than 2147483647 ticks, skipped"});
    EXPECT_EQ(notes.written, 2);
    Dump dump = read_export("sheets", dir.file("i.txt"));
    ASSERT_EQ(dump.status, 0) << dump.raw;
    std::vector<Record> frames = dump.all("frame");
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1]["ticks"], "7");

    // With the hidden track drawn the third one is too long as well; alone, the refusal is the error.
    o.hidden_too = true;
    report.clear();
    notes = ExportNotes{};
    EXPECT_FALSE(export_sheets(p, {2, 0}, lib.fetcher(), o, dir.path() + "/", "j.txt", report, error, &notes));
    EXPECT_EQ(error, "hidden: longer than 2147483647 ticks, skipped");
    EXPECT_EQ(notes.left_out.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("j.txt")));
}

TEST(AnimSheets, WriteFailures) {
    Library lib;
    lib.add(1, solid(1, 1, 0xFF0000FF));
    Project p;
    p.animations = {animation("dot", {{cel(1, 2)}}), animation("dot2", {{cel(1, 2)}})};
    SheetOptions o;
    std::string report, error;

    testsupport::TempDir dir;
    std::string missing = dir.path() + "/nowhere/";
    EXPECT_FALSE(export_sheets(p, {0, 1}, lib.fetcher(), o, missing, "i.txt", report, error));
    EXPECT_EQ(error, "cannot write " + missing + "dot.png (No such file or directory)");
    EXPECT_TRUE(report.empty());

    // An index that cannot be written whole leaves the previous one as it was, and the sheets the
    // export created where nothing stood are removed again: a retry finds the folder as before.
    testsupport::TempDir full;
    std::string const folder = full.path() + "/";
    ASSERT_TRUE(export_sheets(p, {1}, lib.fetcher(), o, folder, "i.txt", report, error)) << error;
    std::map<std::string, std::string> const before = snapshot(full.path());
    report.clear();
    {
        testsupport::FileSizeLimit limit(300);
        EXPECT_FALSE(export_sheets(p, {0}, lib.fetcher(), o, folder, "i.txt", report, error));
    }
    EXPECT_EQ(error, "cannot write " + folder + "i.txt (File too large)");
    EXPECT_EQ(report, "dot.png: 1 frames of 3 x 3\nremoved 1 file(s) that the export had created: dot.png\n");
    EXPECT_EQ(snapshot(full.path()), before);
    report.clear();
    ASSERT_TRUE(export_sheets(p, {0}, lib.fetcher(), o, folder, "i.txt", report, error)) << error;
}

// Names the file system would refuse are cut when the sheets are named, so that every sheet and
// the index are written; a name that cannot be cut (the index's, a folder's path) fails the
// export before anything is written.
TEST(AnimSheets, LongNamesAreCutBeforeAnythingIsWritten) {
    Library lib;
    lib.add(1, solid(1, 1, 0xFF0000FF));
    std::string const ascii(300, 'a'), accents = [] {
        std::string e;
        for (int i = 0; i < 150; ++i) e += "\xC3\xA9";  // 300 bytes of two-byte characters
        return e;
    }();
    Project p;
    p.animations = {animation("dot", {{cel(1, 2)}}), animation(ascii, {{cel(1, 2)}}), animation(ascii + "b", {{cel(1, 2)}}),
                    animation(accents, {{cel(1, 2)}})};
    SheetOptions o;
    testsupport::TempDir dir;
    std::string report, error;
    ASSERT_TRUE(export_sheets(p, {0, 1, 2, 3}, lib.fetcher(), o, dir.path() + "/", "i.txt", report, error)) << error;
    std::vector<std::string> want{std::string(251, 'a') + ".png", std::string(249, 'a') + "_2.png",
                                  accents.substr(0, 250) + ".png", "dot.png", "i.txt"};
    std::sort(want.begin(), want.end());
    std::vector<std::string> const files = testsupport::folder_entries(dir.path());
    EXPECT_EQ(files, want);
    for (std::string const& f : files) EXPECT_LE(f.size(), 255u) << f;
    Dump dump = read_export("sheets", dir.file("i.txt"));
    ASSERT_EQ(dump.status, 0) << dump.raw;
    EXPECT_EQ(dump.all("sheet").size(), 4u);

    // The index's name and a folder's path are not cut: refused, and nothing written.
    testsupport::TempDir none;
    report.clear();
    EXPECT_FALSE(export_sheets(p, {0}, lib.fetcher(), o, none.path() + "/", ascii + ".txt", report, error));
    EXPECT_EQ(error, "the file name " + ascii.substr(0, 40) + "... is longer than 255 bytes");
    std::string const deep = none.path() + "/" + std::string(4000, 'f') + "/";
    EXPECT_FALSE(export_sheets(p, {0, 1}, lib.fetcher(), o, deep, "i.txt", report, error));
    EXPECT_EQ(error.rfind("the path of ", 0), 0u) << error;
    EXPECT_EQ(report, "");
    EXPECT_TRUE(testsupport::folder_entries(none.path()).empty());
}

// A drawing of `w` x `h` pixels of one colour (from `seed`) saved as a PNG of exactly `size` bytes,
// as a paint program pads a file with its own text chunk: only its CRC tells it from another file
// of that size.
std::vector<u8> drawing_of_size(int w, int h, u32 seed, u64 size) {
    std::vector<u8> png;
    std::string err;
    EXPECT_TRUE(encode_png(solid(w, h, 0xFF000000u | (seed * 0x9E3779B1u & 0xFFFFFF)), png, err)) << err;
    std::string const keyword = "Comment";
    EXPECT_GE(size, png.size() + 12 + keyword.size() + 1) << "no room for the text chunk";
    if (size < png.size() + 12 + keyword.size() + 1)
        return png;
    std::vector<u8> chunk{'t', 'E', 'X', 't'};
    chunk.insert(chunk.end(), keyword.begin(), keyword.end());
    chunk.push_back(0);
    chunk.resize(size - png.size() - 8, u8('.'));
    u32 const length = u32(chunk.size() - 4), crc = u32(crc32(0, chunk.data(), uInt(chunk.size())));
    std::vector<u8> out(png.begin(), png.end() - 12);  // before IEND
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(u8(length >> shift));
    out.insert(out.end(), chunk.begin(), chunk.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(u8(crc >> shift));
    out.insert(out.end(), png.end() - 12, png.end());
    return out;
}

// The user's own drawing in place of `file` of `folder`: a PNG of the same picture size and the
// same byte size, moved there with an older time than every file of the folder (as mv keeps a
// drawing's time).
void draw_over(std::string const& folder, std::string const& file, u32 seed) {
    Rgba was;
    std::string err;
    ASSERT_TRUE(load_png(folder + file, was, err)) << err;
    std::vector<u8> const mine_bytes = drawing_of_size(was.w, was.h, seed, std::filesystem::file_size(folder + file));
    ASSERT_EQ(mine_bytes.size(), std::filesystem::file_size(folder + file));
    ASSERT_NE(mine_bytes, testsupport::read_bytes(folder + file));
    std::string const mine = folder + "mine.tmp";
    ASSERT_TRUE(testsupport::write_bytes(mine, mine_bytes));
    Rgba back;
    ASSERT_TRUE(load_png(mine, back, err)) << err;
    std::filesystem::last_write_time(mine, std::filesystem::last_write_time(folder + file) - std::chrono::hours(24));
    std::filesystem::rename(mine, folder + file);
}

// The index as the build before wrote it: without the lines that say what its export wrote.
void strip_what_it_wrote(std::string const& index) {
    std::string const text = testsupport::read_text(index);
    ASSERT_NE(text.find("\n# What this export wrote"), std::string::npos) << text;
    ASSERT_TRUE(testsupport::write_text(index, text.substr(0, text.find("\n# What this export wrote") + 1)));
}

ExportRun run_of(std::string const& project, std::string const& session) {
    ExportRun r;
    r.project = project;
    r.session = session;
    return r;
}

// A case of the tests below: what stands in the folder before the export, and the question it
// asks or the refusal after "the export would replace FOLDER" (both "" when it is written).
struct ReplaceCase {
    char const* what;
    std::function<void(std::string const& folder)> setup;
    std::string asked;
    std::string refused;
};

using ExportCall = std::function<bool(std::string const& folder, std::string& report, std::string& error,
                                      ExportNotes* notes, ExportRun const& run)>;

// Runs `run` (an export into the folder given) on each case's folder. Written: every file is as
// before but those of a clean export into `clean`, `changed` unlike what the case put there.
// Refused or asked: nothing is written or reported, as when the user cancels; answered with the
// files it asked about, the export replaces those and writes the clean export's files, and every
// other file stays as it was. The index `index` holds the clean export's records, and lists what
// it wrote and what it left of an earlier export.
template <size_t N>
void expect_replaces_only_its_own(ReplaceCase const (&cases)[N], ExportCall const& run, std::string const& clean,
                                  std::string const& index, std::string const& changed) {
    std::map<std::string, std::string> const fresh = snapshot(clean);
    // The index by its records.
    auto by_records = [&](std::map<std::string, std::string> files, std::string const& folder) {
        files[index] = records_of(folder + "/" + index);
        return files;
    };
    std::vector<std::unique_ptr<testsupport::TempDir>> answered_dirs;  // read back together at the end
    std::vector<std::string> indexes;
    for (ReplaceCase const& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir& dir = *answered_dirs.emplace_back(std::make_unique<testsupport::TempDir>());
        std::string const folder = dir.path() + "/";
        c.setup(folder);
        std::map<std::string, std::string> const before = snapshot(dir.path());
        std::map<std::string, std::string> want = before;
        for (auto const& [name, bytes] : fresh)
            want[name] = bytes;
        std::string report, error;
        ExportNotes notes;
        want = by_records(want, clean);
        bool const written = run(folder, report, error, &notes, ExportRun{});
        if (c.asked.empty() && c.refused.empty()) {
            EXPECT_TRUE(written) << error;
            EXPECT_NE(before.at(changed), fresh.at(changed));
            EXPECT_EQ(by_records(snapshot(dir.path()), dir.path()), want);
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, c.refused.empty() ? c.asked : "the export would replace " + folder + c.refused);
        EXPECT_EQ(report, "");
        EXPECT_EQ(snapshot(dir.path()), before);
        if (c.asked.empty()) {
            EXPECT_TRUE(notes.ask.empty());
            continue;
        }
        // The question names the files asked about, in order.
        size_t at = 0;
        for (FileMark const& m : notes.ask) {
            at = c.asked.find(m.file, at);
            EXPECT_NE(at, std::string::npos) << m.file;
        }
        ExportRun answered;
        answered.replace = notes.ask;
        EXPECT_TRUE(run(folder, report, error, nullptr, answered)) << error;
        EXPECT_EQ(by_records(snapshot(dir.path()), dir.path()), want);
        indexes.push_back(folder + index);
    }
    for (Dump const& d : read_exports(index.find(".atlas") != std::string::npos ? "atlas" : "sheets", indexes))
        EXPECT_EQ(d.status, 0) << d.raw;
}

// An export replaces only what exports of its project wrote: a sheet index at the index's name of
// this project, and the sheets it lists with the size and CRC they have (a name another index of
// the project lists is no sheet's: TheSheetsTakeNoNameAnotherIndexOfTheProjectLists). Anything
// else that is a regular file is asked about, anything else refuses the export; either way
// nothing is written until the user agrees.
TEST(AnimSheets, AnExportReplacesOnlyWhatTheExportWithItsIndexWrote) {
    SheetWorld w;
    SheetOptions o;
    testsupport::TempDir clean;
    std::string report, error;
    ASSERT_TRUE(export_sheets(w.project, {0, 1}, w.lib.fetcher(), o, clean.path() + "/", "sheets.txt", report, error))
        << error;
    ASSERT_EQ(snapshot(clean.path()).size(), 3u);  // sheets.txt, spin.png, walk.png

    auto sheets = [&](std::string const& folder, std::string const& index, int layout, std::vector<int> anims = {0, 1},
                      ExportRun const& run = {}) {
        SheetOptions other = o;
        other.layout = layout;
        std::string r, e;
        ASSERT_TRUE(export_sheets(w.project, anims, w.lib.fetcher(), other, folder, index, r, e, nullptr, {}, {}, run))
            << e;
    };
    std::string const ask = "The export would replace ";
    ReplaceCase const cases[] = {
        {"the user's walk.png, no index", [&](std::string const& f) { drawings(f, {"walk.png"}); },
         ask + "1 file that no export here wrote: walk.png", ""},
        {"the user's text at the index's name",
         [&](std::string const& f) { ASSERT_TRUE(testsupport::write_text(f + "sheets.txt", "my notes\n")); },
         ask + "1 file that no export here wrote: sheets.txt", ""},
        {"a folder at the index's name",
         [&](std::string const& f) { ASSERT_TRUE(std::filesystem::create_directory(f + "sheets.txt")); }, "",
         "sheets.txt, which is a folder; choose another index name or folder"},
        {"a link at a sheet's name",
         [&](std::string const& f) {
             drawings(f, {"drawing.png"});
             std::filesystem::create_symlink("drawing.png", f + "walk.png");
         },
         "", "walk.png, which is a link; choose another folder"},
        {"its own index, which does not list walk.png",
         [&](std::string const& f) {
             sheets(f, "sheets.txt", 1, {1});
             drawings(f, {"walk.png"});
         },
         ask + "1 file that no export here wrote: walk.png", ""},
        {"its own export, walk.png drawn over since",
         [&](std::string const& f) {
             sheets(f, "sheets.txt", 1);
             draw_over(f, "walk.png", 5);
         },
         ask + "1 file that changed since an export here wrote it: walk.png", ""},
        {"its own index, edited by hand",
         [&](std::string const& f) {
             sheets(f, "sheets.txt", 1);
             std::string text = testsupport::read_text(f + "sheets.txt");
             ASSERT_NE(text.find(" ticks=3"), std::string::npos);
             ASSERT_TRUE(testsupport::write_text(f + "sheets.txt", text.replace(text.find(" ticks=3"), 8, " ticks=4")));
         },
         ask + "1 file that changed since an export here wrote it: sheets.txt", ""},
        {"an index of the build before, without sizes and CRCs",
         [&](std::string const& f) {
             sheets(f, "sheets.txt", 1);
             strip_what_it_wrote(f + "sheets.txt");
         },
         ask + "3 files that no export here wrote: sheets.txt, walk.png, spin.png", ""},
        {"the export of another project",
         [&](std::string const& f) { sheets(f, "sheets.txt", 1, {0, 1}, run_of("/p/other.kyxanim", "5e55")); },
         ask + "3 files that an export of the project /p/other.kyxanim wrote: sheets.txt, walk.png, spin.png", ""},
        {"its own earlier export, in another layout", [&](std::string const& f) { sheets(f, "sheets.txt", 0); }, "",
         ""},
    };
    expect_replaces_only_its_own(
        cases,
        [&](std::string const& folder, std::string& r, std::string& e, ExportNotes* notes, ExportRun const& run) {
            return export_sheets(w.project, {0, 1}, w.lib.fetcher(), o, folder, "sheets.txt", r, e, notes, {}, {}, run);
        },
        clean.path(), "sheets.txt", "spin.png");
}

// Images 1 (32 x 32, opaque x 7-24, y 2-31), 2 (unused), 3 (20 x 12), 4 (transparent);
// "walk" also shows a pause and an image the project lacks.
struct AtlasWorld {
    Library lib;
    Project project;

    void image(int id, char const* name, Rgba pixels, int px, int py) {
        lib.add(id, pixels, px, py);
        Image im;
        im.id = id;
        im.name = name;
        im.pivot_x = px;
        im.pivot_y = py;
        project.images.push_back(im);
    }

    AtlasWorld() {
        image(1, "skater", pattern(32, 32, 1, Rect{7, 2, 18, 30}), 16, 32);
        image(2, "unused", pattern(10, 10, 2), 5, 5);
        image(3, "board \"big\"", pattern(20, 12, 3), 10, 12);
        image(4, "air", blank(16, 16), 16, 32);
        Animation walk = animation("walk", {{cel(1, 4), cel(3, 4, 1, 0, "push"), cel(0, 2), cel(99, 2)},
                                            {flipped(cel(4, 6), true, false)}});
        walk.tracks[1].hidden = true;
        Animation idle = animation("idle", {{flipped(cel(1, 10, -2, 3), false, true)}});
        project.animations = {walk, idle};
    }
};

// The sprite records by id.
std::map<int, Record> sprites_of(Dump const& d) {
    std::map<int, Record> out;
    for (Record const& r : d.all("sprite"))
        out[r.num("id")] = r;
    return out;
}

TEST(AnimAtlas, PagesHoldEveryUsedImageTrimmed) {
    AtlasWorld w;
    testsupport::TempDir dir;
    AtlasOptions o;
    o.max_page = 256;
    std::string report, error;
    ASSERT_TRUE(export_atlas(w.project, w.lib.fetcher(), o, dir.path() + "/", "atlas", report, error)) << error;
    Dump d = read_export("atlas", dir.file("atlas.atlas"));
    ASSERT_EQ(d.status, 0) << d.raw;

    std::vector<Record> pages = d.all("page");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]["file"], "atlas_0.png");
    int pw = pages[0].num("w"), ph = pages[0].num("h");
    EXPECT_LE(pw, 256);
    EXPECT_LE(ph, 256);
    EXPECT_EQ(pw & (pw - 1), 0);
    EXPECT_EQ(ph & (ph - 1), 0);
    EXPECT_EQ(report, "atlas_0.png: " + std::to_string(pw) + " x " + std::to_string(ph) +
                          "\natlas.atlas: 3 sprites, 2 animations\n");

    std::map<int, Record> sprites = sprites_of(d);
    ASSERT_EQ(sprites.size(), 3u);  // the images cels show, in project order
    EXPECT_EQ(d.all("sprite")[0]["id"], "1");
    EXPECT_EQ(d.all("sprite")[1]["id"], "3");
    EXPECT_EQ(sprites[1]["w"] + "x" + sprites[1]["h"] + " " + sprites[1]["pivot"], "18x30 9,30");
    EXPECT_EQ(sprites[3]["name"], "board \"big\"");
    EXPECT_EQ(sprites[3]["pivot"], "10,12");
    EXPECT_EQ(sprites[4]["page"] + " " + sprites[4]["x"] + " " + sprites[4]["y"] + " " + sprites[4]["w"] +
                  " " + sprites[4]["h"] + " " + sprites[4]["pivot"],
              "-1 0 0 0 0 16,32");
    EXPECT_EQ(d.sprites.count(4), 0u);
    EXPECT_EQ(d.sprites[1], crc_of(w.lib.pics[1].pixels.crop(Rect{7, 2, 18, 30})));
    EXPECT_EQ(d.sprites[3], crc_of(w.lib.pics[3].pixels));
    // The padding keeps placed sprites apart.
    Rect a{sprites[1].num("x"), sprites[1].num("y"), 18 + 1, 30 + 1};
    Rect b{sprites[3].num("x"), sprites[3].num("y"), 20 + 1, 12 + 1};
    EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y);

    // Cels keep their ids: a sprite, a pause, or an id no project image has.
    for (Record const& c : d.all("cel")) {
        int id = c.num("image");
        EXPECT_TRUE(id == 0 || sprites.count(id) || !w.project.image(id)) << id;
    }
    EXPECT_EQ(d.all("anim").size(), 2u);
    std::string text = testsupport::read_text(dir.file("atlas.atlas"));
    size_t first = text.find("\nanim ");
    ASSERT_NE(first, std::string::npos);
    Project back;
    ASSERT_TRUE(parse_project("kyxANIM 1\n" + text.substr(first + 1), "", back, error, nullptr)) << error;
    ASSERT_EQ(back.animations.size(), 2u);
    EXPECT_EQ(back.animations[0].name, "walk");
    EXPECT_EQ(back.animations[0].cels[0][0][1].event, "push");
    EXPECT_EQ(testsupport::folder_entries(dir.path()), (std::vector<std::string>{"atlas.atlas", "atlas_0.png"}));
}

TEST(AnimAtlas, OptionsChooseAndTrimTheSprites) {
    AtlasWorld w;
    struct Case {
        char const* what;
        bool all_images, trim;
        std::map<int, std::string> want;  // id: "page w h pivot", page as placed (p) or -1
    } const cases[] = {
        {"used, trimmed", false, true, {{1, "p 18 30 9,30"}, {3, "p 20 12 10,12"}, {4, "-1 0 0 16,32"}}},
        {"all, trimmed", true, true,
         {{1, "p 18 30 9,30"}, {2, "p 10 10 5,5"}, {3, "p 20 12 10,12"}, {4, "-1 0 0 16,32"}}},
        {"used, untrimmed", false, false, {{1, "p 32 32 16,32"}, {3, "p 20 12 10,12"}, {4, "p 16 16 16,32"}}},
    };
    testsupport::TempDir dir;
    std::vector<std::string> indexes;
    for (Case const& c : cases) {
        AtlasOptions o;
        o.all_images = c.all_images;
        o.trim = c.trim;
        std::string name = "a" + std::to_string(indexes.size()), report, error;
        ASSERT_TRUE(export_atlas(w.project, w.lib.fetcher(), o, dir.path() + "/", name, report, error)) << error;
        indexes.push_back(dir.file(name + ".atlas"));
    }
    std::vector<Dump> dumps = read_exports("atlas", indexes);
    for (size_t n = 0; n < indexes.size(); ++n) {
        Case const& c = cases[n];
        ASSERT_EQ(dumps[n].status, 0) << dumps[n].raw;
        std::map<int, std::string> got;
        for (auto const& [id, r] : sprites_of(dumps[n])) {
            got[id] = (r.num("page") >= 0 ? "p" : r["page"]) + " " + r["w"] + " " + r["h"] + " " + r["pivot"];
            if (r.num("page") >= 0) {
                Rgba const& im = w.lib.pics[id].pixels;
                Rect area = c.trim ? opaque_bounds(im, Rect{0, 0, im.w, im.h}) : Rect{0, 0, im.w, im.h};
                EXPECT_EQ(dumps[n].sprites[id], crc_of(im.crop(area))) << c.what << " sprite " << id;
            }
        }
        EXPECT_EQ(got, c.want) << c.what;
    }
}

// Images 1 to n, 40 x 30 pictures of patterns of their own, and the animation `name` of one
// cel of each.
Project pictures_40x30(Library& lib, int n, std::string const& name) {
    Project p;
    std::vector<Cel> cels;
    for (int id = 1; id <= n; ++id) {
        lib.add(id, pattern(40, 30, u32(id)));
        Image im;
        im.id = id;
        p.images.push_back(im);
        cels.push_back(cel(id, 2));
    }
    p.animations = {animation(name, {cels})};
    return p;
}

TEST(AnimAtlas, PageSizes) {
    testsupport::TempDir dir;
    std::string report, error;
    // One 18 x 30 sprite with padding 1: a 32 x 32 page.
    AtlasWorld w;
    w.project.animations = {animation("one", {{cel(1, 4)}})};
    ASSERT_TRUE(export_atlas(w.project, w.lib.fetcher(), AtlasOptions{}, dir.path() + "/", "one", report, error))
        << error;
    EXPECT_EQ(report, "one_0.png: 32 x 32\none.atlas: 1 sprites, 1 animations\n");

    // Three 40 x 30 pictures on pages of at most 64: two pages, each as small as its contents allow.
    Library lib;
    Project p = pictures_40x30(lib, 3, "three");
    AtlasOptions o;
    o.max_page = 64;
    report.clear();
    ASSERT_TRUE(export_atlas(p, lib.fetcher(), o, dir.path() + "/", "three", report, error)) << error;
    Dump d = read_export("atlas", dir.file("three.atlas"));
    ASSERT_EQ(d.status, 0) << d.raw;
    std::vector<Record> pages = d.all("page");
    ASSERT_EQ(pages.size(), 2u);
    std::set<std::string> sizes;
    for (Record const& r : pages) {
        int pw = r.num("w"), ph = r.num("h");
        EXPECT_TRUE(pw == 64 && (ph == 64 || ph == 32)) << pw << " x " << ph;
        sizes.insert(r["w"] + "x" + r["h"]);
        EXPECT_EQ(d.pngs[r["file"]], std::make_pair(pw, ph));
    }
    EXPECT_EQ(sizes, (std::set<std::string>{"64x64", "64x32"}));
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(d.sprites[id], crc_of(lib.pics[id].pixels)) << id;
}

// An export of fewer pages removes the pages that the index an earlier export of that name left
// in the folder lists, and nothing else: not the next number after a gap, not other names, not a
// file the project reads.
TEST(AnimAtlas, PagesOfAnEarlierExportThatThisOneSupersedesGo) {
    Library lib;
    Project p = pictures_40x30(lib, 5, "five");
    testsupport::TempDir dir;
    std::string const folder = dir.path() + "/";
    std::string report, error;
    AtlasOptions o;  // five 40 x 30 pictures: three pages of 64, one of 128
    o.max_page = 64;
    ASSERT_TRUE(export_atlas(p, lib.fetcher(), o, folder, "atlas", report, error)) << error;
    ASSERT_EQ(testsupport::folder_entries(dir.path()),
              (std::vector<std::string>{"atlas.atlas", "atlas_0.png", "atlas_1.png", "atlas_2.png"}));
    for (char const* other : {"atlas_4.png", "atlas_x.png", "other_1.png"})
        ASSERT_TRUE(testsupport::write_text(dir.file(other), "not ours\n"));

    struct Case {
        char const* name;
        std::function<bool(std::string const&)> keep;
        std::vector<std::string> left;
        std::vector<std::string> lines;
    };
    Case const cases[] = {
        {"all pages past the first go", {},
         {"atlas.atlas", "atlas_0.png", "atlas_4.png", "atlas_x.png", "other_1.png"},
         {"removed 2 page(s) of an earlier export: atlas_1.png and atlas_2.png"}},
        {"a page the project reads stays", [&](std::string const& path) { return path == folder + "atlas_2.png"; },
         {"atlas.atlas", "atlas_0.png", "atlas_2.png", "atlas_4.png", "atlas_x.png", "other_1.png"},
         {"removed 1 page(s) of an earlier export: atlas_1.png",
          "left 1 page(s) of an earlier export that the project reads: atlas_2.png"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        o.max_page = 64;
        ASSERT_TRUE(export_atlas(p, lib.fetcher(), o, folder, "atlas", report, error)) << error;
        o.max_page = 128;
        report.clear();
        ExportNotes notes;
        ASSERT_TRUE(export_atlas(p, lib.fetcher(), o, folder, "atlas", report, error, &notes, c.keep)) << error;
        EXPECT_EQ(testsupport::folder_entries(dir.path()), c.left);
        std::vector<std::string> lines = notes.removed;
        lines.insert(lines.end(), notes.left.begin(), notes.left.end());
        EXPECT_EQ(lines, c.lines);
        for (std::string const& line : c.lines)
            EXPECT_NE(report.find(line + "\n"), std::string::npos) << report;
        Dump d = read_export("atlas", dir.file("atlas.atlas"));
        ASSERT_EQ(d.status, 0) << d.raw;
        EXPECT_EQ(d.all("page").size(), 1u);
    }
    // The page the project read stays proved: once the project no longer reads it, it goes.
    ExportNotes notes;
    ASSERT_TRUE(export_atlas(p, lib.fetcher(), o, folder, "atlas", report, error, &notes)) << error;
    EXPECT_EQ(notes.removed, std::vector<std::string>{"removed 1 page(s) of an earlier export: atlas_2.png"});
    EXPECT_TRUE(notes.left.empty());

    // A page drawn over after the export planned its removal, while it wrote its index, stays.
    o.max_page = 64;
    ASSERT_TRUE(export_atlas(p, lib.fetcher(), o, folder, "atlas", report, error)) << error;
    o.max_page = 128;
    ExportRun run;
    run.write = [&](std::string const& path, void const* data, size_t size, FileMark const* over, std::string& e) {
        if (path == folder + "atlas.atlas")
            draw_over(folder, "atlas_2.png", 3);
        return write_export_file(path, data, size, over, e);
    };
    notes = ExportNotes{};
    ASSERT_TRUE(export_atlas(p, lib.fetcher(), o, folder, "atlas", report, error, &notes, {}, {}, run)) << error;
    EXPECT_EQ(notes.removed, std::vector<std::string>{"removed 1 page(s) of an earlier export: atlas_1.png"});
    EXPECT_EQ(notes.left, std::vector<std::string>{"left 1 file(s) that the earlier atlas.atlas lists but that are no "
                                                   "longer the pages it wrote: atlas_2.png"});
    ASSERT_TRUE(std::filesystem::exists(dir.file("atlas_2.png")));
    std::string const drawn = snapshot(dir.path()).at("atlas_2.png");
    ASSERT_TRUE(export_atlas(p, lib.fetcher(), o, folder, "atlas", report, error)) << error;
    EXPECT_EQ(snapshot(dir.path()).at("atlas_2.png"), drawn);
}

// The user's own files of the pages' names stay, whatever an index in the folder says: with no
// index, with an index of the build before that lists them as pages (without the sizes and CRCs
// that would prove them), and with an index that names files outside the pages' naming. (Such an
// index at the index's name is asked about first: AnExportReplacesOnlyWhatAnEarlierExportOfItsNameWrote.)
TEST(AnimAtlas, TheUsersFilesOfThePagesNamesStay) {
    Library lib;
    Project p = pictures_40x30(lib, 1, "one");  // one page: walk_0.png
    struct Case {
        char const* name;
        char const* index;  // walk.atlas in the folder before the export; null for none
        std::vector<std::string> lines;
    };
    Case const cases[] = {
        {"no index", nullptr,
         {"left 8 file(s) named like its pages that no earlier walk.atlas lists: walk_1.png to walk_8.png (8 files)"}},
        {"an index of two pages",
         "kyxATLAS 1\npage index=0 file=\"walk_0.png\" w=64 h=32\npage index=1 file=\"walk_1.png\" w=64 h=32\n",
         {"left 1 file(s) that the earlier walk.atlas lists without the size and CRC that would show them as it wrote "
          "them: walk_1.png",
          "left 7 file(s) named like its pages that no earlier walk.atlas lists: walk_2.png to walk_8.png (7 files)"}},
        {"an index naming other files",
         "kyxATLAS 1\npage index=1 file=\"../walk_1.png\"\npage file=\"walk_01.png\"\npage file=walk_2.png.png\n"
         "page file=\"drawing.png\"\nsprite file=\"walk_3.png\"\n# page file=\"walk_4.png\"\n"
         "# wrote file=\"walk_5.png\" size=13 crc=00000000\n",
         {"left 8 file(s) named like its pages that no earlier walk.atlas lists: walk_1.png to walk_8.png (8 files)"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::vector<std::string> mine{"drawing.png", "walk_01.png", "walk_2.png.png"};
        for (int n = 1; n <= 8; ++n)
            mine.push_back("walk_" + std::to_string(n) + ".png");
        for (std::string const& f : mine)
            ASSERT_TRUE(testsupport::write_text(dir.file(f), "my drawing " + f + "\n"));
        if (c.index) {
            ASSERT_TRUE(testsupport::write_text(dir.file("walk.atlas"), c.index));
        }
        std::string report, error;
        ExportNotes notes;
        ExportRun answered;
        if (c.index) {  // the index is asked about, and only it
            EXPECT_FALSE(export_atlas(p, lib.fetcher(), AtlasOptions{}, dir.path() + "/", "walk", report, error, &notes));
            EXPECT_EQ(error, "The export would replace 1 file that no export here wrote: walk.atlas");
            answered.replace = notes.ask;
            notes = ExportNotes{};
        }
        ASSERT_TRUE(export_atlas(p, lib.fetcher(), AtlasOptions{}, dir.path() + "/", "walk", report, error, &notes, {},
                                 {}, answered))
            << error;
        std::vector<std::string> lines = notes.removed;
        lines.insert(lines.end(), notes.left.begin(), notes.left.end());
        EXPECT_EQ(lines, c.lines);
        for (std::string const& f : mine)
            EXPECT_EQ(testsupport::read_text(dir.file(f)), "my drawing " + f + "\n") << f;
    }

    // A page that the earlier index of this project lists goes while it has the size and CRC the
    // index gives, whatever its time; one drawn over since, even with an older time, or of another
    // size stays.
    struct Page {
        char const* what;
        std::function<void(std::string const& folder)> change;
        bool removed;
    } const listed[] = {
        {"as written, with a newer time",
         [](std::string const& f) {
             std::filesystem::last_write_time(f + "walk_1.png",
                                              std::filesystem::last_write_time(f + "walk.atlas") + std::chrono::hours(1));
         },
         true},
        {"drawn over, of its size and an older time", [](std::string const& f) { draw_over(f, "walk_1.png", 9); }, false},
        {"of another size",
         [](std::string const& f) {
             std::string err;
             ASSERT_TRUE(save_png(f + "walk_1.png", pattern(32, 32, 7), err)) << err;
         },
         false},
    };
    Library three_lib;
    Project three = pictures_40x30(three_lib, 3, "three");  // two pages of 64
    AtlasOptions small;
    small.max_page = 64;
    for (Page const& c : listed) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        std::string const folder = dir.path() + "/";
        std::string report, err;
        ASSERT_TRUE(export_atlas(three, three_lib.fetcher(), small, folder, "walk", report, err)) << err;
        c.change(folder);
        ExportNotes notes;
        ASSERT_TRUE(export_atlas(p, lib.fetcher(), AtlasOptions{}, folder, "walk", report, err, &notes)) << err;
        EXPECT_EQ(std::filesystem::exists(folder + "walk_1.png"), !c.removed);
        std::vector<std::string> lines = notes.removed;
        lines.insert(lines.end(), notes.left.begin(), notes.left.end());
        EXPECT_EQ(lines, std::vector<std::string>{c.removed ? "removed 1 page(s) of an earlier export: walk_1.png"
                                                            : "left 1 file(s) that the earlier walk.atlas lists but that "
                                                              "are no longer the pages it wrote: walk_1.png"});
    }

    // An atlas with no pages, the user's atlas_0.png beside it and no index: nothing goes.
    testsupport::TempDir dir;
    AtlasWorld w;
    w.project.animations = {animation("ghost", {{cel(4, 3)}})};
    ASSERT_TRUE(testsupport::write_text(dir.file("atlas_0.png"), "mine\n"));
    std::string report, error;
    ASSERT_TRUE(export_atlas(w.project, w.lib.fetcher(), AtlasOptions{}, dir.path() + "/", "atlas", report, error))
        << error;
    EXPECT_EQ(testsupport::read_text(dir.file("atlas_0.png")), "mine\n");
    EXPECT_NE(report.find("left 1 file(s) named like its pages that no earlier atlas.atlas lists: atlas_0.png\n"),
              std::string::npos)
        << report;
}

// An export replaces only what exports of its project wrote: an atlas index at NAME.atlas, and the
// pages it (or another index of this project whose check holds) lists with the size and CRC they
// have. Any other regular file at a name it would write (the user's walk_0.png beside an atlas
// called walk) is asked about, and anything else refuses the export; either way nothing is
// written until the user agrees, and agreeing replaces only those files: nothing else goes.
TEST(AnimAtlas, AnExportReplacesOnlyWhatAnEarlierExportOfItsNameWrote) {
    Library lib;
    Project p = pictures_40x30(lib, 3, "walk");  // pages of 64: walk_0.png and walk_1.png
    AtlasOptions o;
    o.max_page = 64;
    testsupport::TempDir clean;
    std::string report, error;
    ASSERT_TRUE(export_atlas(p, lib.fetcher(), o, clean.path() + "/", "walk", report, error)) << error;
    ASSERT_EQ(snapshot(clean.path()).size(), 3u);  // walk.atlas, walk_0.png, walk_1.png

    std::vector<std::string> mine;
    for (int n = 0; n <= 8; ++n)
        mine.push_back("walk_" + std::to_string(n) + ".png");
    auto index = [](std::string const& folder, std::string const& text) {
        ASSERT_TRUE(testsupport::write_text(folder + "walk.atlas", text));
    };
    auto atlas = [&](std::string const& folder, Project const& project, Library const& pictures, int page,
                     ExportRun const& run = {}) {
        AtlasOptions other = o;
        other.max_page = page;
        std::string r, e;
        ASSERT_TRUE(export_atlas(project, pictures.fetcher(), other, folder, "walk", r, e, nullptr, {}, {}, run)) << e;
    };
    // The sheet of an animation called walk_0, at the first page's name, with the index `name`.
    auto walk_0_sheet = [&](std::string const& folder, std::string const& name) {
        Project other = p;
        other.animations[0].name = "walk_0";
        std::string r, e;
        ASSERT_TRUE(export_sheets(other, {0}, lib.fetcher(), SheetOptions{}, folder, name, r, e)) << e;
    };
    // Its atlas with pages of `page`, the files it asks about agreed to.
    auto atlas_over = [&](std::string const& folder, int page) {
        AtlasOptions other = o;
        other.max_page = page;
        std::string r, e;
        ExportNotes notes;
        EXPECT_FALSE(export_atlas(p, lib.fetcher(), other, folder, "walk", r, e, &notes));
        ASSERT_FALSE(notes.ask.empty()) << e;
        ExportRun answered;
        answered.replace = notes.ask;
        ASSERT_TRUE(export_atlas(p, lib.fetcher(), other, folder, "walk", r, e, nullptr, {}, {}, answered)) << e;
    };
    Library seven_lib;
    Project const seven = pictures_40x30(seven_lib, 7, "seven");  // four pages of 64
    for (auto& [id, pic] : seven_lib.pics)
        pic.pixels = pattern(40, 30, u32(70 + id));
    std::string const ask = "The export would replace ";
    ReplaceCase const cases[] = {
        {"the user's drawings, no index", [&](std::string const& f) { drawings(f, mine); },
         ask + "2 files that no export here wrote: walk_0.png, walk_1.png", ""},
        {"an index of the build before that lists them",
         [&](std::string const& f) {
             atlas(f, p, lib, 64);
             strip_what_it_wrote(f + "walk.atlas");
         },
         ask + "3 files that no export here wrote: walk.atlas, walk_0.png, walk_1.png", ""},
        {"its own export, drawn over since",
         [&](std::string const& f) {
             atlas(f, p, lib, 64);
             draw_over(f, "walk_0.png", 11);
             draw_over(f, "walk_1.png", 12);
         },
         ask + "2 files that changed since an export here wrote them: walk_0.png, walk_1.png", ""},
        {"a link to a drawing at a listed page's name",
         [&](std::string const& f) {
             atlas(f, p, lib, 64);
             drawings(f, {"drawing.png"});
             std::filesystem::remove(f + "walk_0.png");
             std::filesystem::create_symlink("drawing.png", f + "walk_0.png");
         },
         "", "walk_0.png, which is a link; choose another name or folder"},
        {"the user's text at the index's name", [&](std::string const& f) { index(f, "my notes\n"); },
         ask + "1 file that no export here wrote: walk.atlas", ""},
        {"a sheet index and sheet of this project at the index's and a page's names",
         [&](std::string const& f) { walk_0_sheet(f, "walk.atlas"); },
         ask + "1 file that another export of this project wrote: walk.atlas; 1 file that another export of this "
               "project wrote and walk.atlas lists: walk_0.png",
         ""},
        {"a sheet of this project at a page's name whose index, under another name, was edited since",
         [&](std::string const& f) {
             walk_0_sheet(f, "sheets.txt");
             ASSERT_TRUE(testsupport::write_text(f + "sheets.txt", testsupport::read_text(f + "sheets.txt") + "# mine\n"));
         },
         ask + "1 file that another export of this project wrote and sheets.txt lists: walk_0.png", ""},
        {"a sheet of this project at a page's name, listed as it is by its index under another name",
         [&](std::string const& f) { walk_0_sheet(f, "sheets.txt"); },
         ask + "1 file that another export of this project wrote and sheets.txt lists: walk_0.png", ""},
        {"its own export of one page, agreed over such a sheet, which that index still names",
         [&](std::string const& f) {
             walk_0_sheet(f, "sheets.txt");
             atlas_over(f, 128);
         },
         "", ""},
        {"a folder at the index's name",
         [&](std::string const& f) { ASSERT_TRUE(std::filesystem::create_directory(f + "walk.atlas")); }, "",
         "walk.atlas, which is a folder; choose another name or folder"},
        {"the atlas of four pages of another project",
         [&](std::string const& f) { atlas(f, seven, seven_lib, 64, run_of("/p/other.kyxanim", "07e4")); },
         ask + "3 files that an export of the project /p/other.kyxanim wrote: walk.atlas, walk_0.png, walk_1.png", ""},
        {"its own earlier export of one page", [&](std::string const& f) { atlas(f, p, lib, 128); }, "", ""},
    };
    expect_replaces_only_its_own(
        cases,
        [&](std::string const& folder, std::string& r, std::string& e, ExportNotes* notes, ExportRun const& run) {
            return export_atlas(p, lib.fetcher(), o, folder, "walk", r, e, notes, {}, {}, run);
        },
        clean.path(), "walk.atlas", "walk_0.png");
}

TEST(AnimAtlas, FailuresAndEmptySprites) {
    AtlasWorld w;
    std::string report, error;
    AtlasOptions o;

    // Too large for a page: nothing is written.
    testsupport::TempDir big;
    w.image(5, "wall", solid(2000, 100, 0xFF808080), 0, 0);
    Project wall = w.project;
    wall.animations[1].cels[0][0].push_back(cel(5, 2));
    EXPECT_FALSE(export_atlas(wall, w.lib.fetcher(), o, big.path() + "/", "atlas", report, error));
    EXPECT_EQ(error.rfind("an image of ", 0), 0u) << error;
    EXPECT_TRUE(testsupport::folder_entries(big.path()).empty());

    // Nothing to pack.
    testsupport::TempDir dir;
    Project unused = w.project;
    unused.animations = {animation("empty", {{cel(0, 3)}})};
    for (Project const& p : {unused, Project{}}) {
        error.clear();
        EXPECT_FALSE(export_atlas(p, w.lib.fetcher(), o, dir.path() + "/", "atlas", report, error));
        EXPECT_EQ(error, "the project has no images to pack");
    }
    EXPECT_TRUE(testsupport::folder_entries(dir.path()).empty());

    // Only transparent and unreadable images: no page, the index still written.
    Project clear = w.project;
    clear.animations = {animation("ghost", {{cel(4, 3), cel(2, 3)}})};
    w.lib.pics[2].readable = false;
    report.clear();
    ASSERT_TRUE(export_atlas(clear, w.lib.fetcher(), o, dir.path() + "/", "clear", report, error)) << error;
    EXPECT_EQ(report, "clear.atlas: 2 sprites, 1 animations\n"
                      "1 image(s) could not be read and are empty in the atlas: \"unused\" (it cannot be read)\n");
    Dump d = read_export("atlas", dir.file("clear.atlas"));
    ASSERT_EQ(d.status, 0) << d.raw;
    EXPECT_TRUE(d.all("page").empty());
    EXPECT_EQ(sprites_of(d)[2]["page"] + " " + sprites_of(d)[2]["w"] + " " + sprites_of(d)[2]["pivot"], "-1 0 5,5");
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"clear.atlas"});

    // A page that cannot be written stops the export; when the index cannot be written, the pages
    // the export created are removed again.
    std::string missing = dir.path() + "/nowhere/";
    EXPECT_FALSE(export_atlas(w.project, w.lib.fetcher(), o, missing, "atlas", report, error));
    EXPECT_EQ(error, "cannot write " + missing + "atlas_0.png (No such file or directory)");
    Project dot;
    dot.images = {w.project.images[0]};
    dot.animations = {animation("dot", {{cel(1, 2)}})};
    w.lib.pics[1].pixels = solid(1, 1, 0xFF0000FF);  // a page far smaller than the index
    report.clear();
    {
        testsupport::FileSizeLimit limit(300);
        EXPECT_FALSE(export_atlas(dot, w.lib.fetcher(), o, dir.path() + "/", "atlas", report, error));
    }
    EXPECT_EQ(error, "cannot write " + dir.path() + "/atlas.atlas (File too large)");
    EXPECT_EQ(report.rfind("atlas_0.png: ", 0), 0u);
    EXPECT_NE(report.find("\nremoved 1 file(s) that the export had created: atlas_0.png\n"), std::string::npos) << report;
    EXPECT_FALSE(std::filesystem::exists(dir.file("atlas_0.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("atlas.atlas")));
}

// A file that appears at a name where nothing stood while the export draws or writes is not
// replaced: a sheet, an atlas page.
// The sheets' naming leaves every name that another index of the project lists to that index,
// whatever its kind: the atlas "walk"'s page walk_0.png before the sheet of an animation called
// walk_0, the sheet walk.png of an export with the index other.txt before the sheet of walk. The
// sheet takes the next free name, asking nothing; every index then reads back with its files as it
// lists them, and the export repeated writes the same files again.
TEST(AnimExports, TheSheetsTakeNoNameAnotherIndexOfTheProjectLists) {
    Library lib;
    Project const p = pictures_40x30(lib, 3, "walk");
    struct Case {
        char const* what;
        std::function<void(std::string const& folder)> earlier;
        std::string mode, index;  // the earlier export's index
        char const* anim;         // the animation whose sheet is exported
        std::string sheet;        // the name it is given
    } const cases[] = {
        {"an atlas page",
         [&](std::string const& f) {
             AtlasOptions o;
             o.max_page = 64;
             std::string r, e;
             ASSERT_TRUE(export_atlas(p, lib.fetcher(), o, f, "walk", r, e)) << e;
         },
         "atlas", "walk.atlas", "walk_0", "walk_0_2.png"},
        {"a sheet of another index",
         [&](std::string const& f) {
             SheetOptions o;
             o.padding = 3;
             std::string r, e;
             ASSERT_TRUE(export_sheets(p, {0}, lib.fetcher(), o, f, "other.txt", r, e)) << e;
         },
         "sheets", "other.txt", "walk", "walk_2.png"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        std::string const folder = dir.path() + "/";
        c.earlier(folder);
        std::map<std::string, std::string> const before = snapshot(dir.path());
        Project q = p;
        q.animations[0].name = c.anim;
        std::map<std::string, std::string> written;
        for (int round = 0; round < 2; ++round) {
            std::string report, error;
            ExportNotes notes;
            ASSERT_TRUE(export_sheets(q, {0}, lib.fetcher(), SheetOptions{}, folder, "sheets.txt", report, error, &notes))
                << error;
            EXPECT_TRUE(notes.ask.empty());
            EXPECT_EQ(report.substr(0, report.find(':')), c.sheet) << report;
            std::map<std::string, std::string> now = snapshot(dir.path());
            for (auto const& [file, bytes] : before)
                EXPECT_EQ(now[file], bytes) << file;
            EXPECT_EQ(now.size(), before.size() + 2) << "the sheet and sheets.txt";
            if (round == 1) {
                EXPECT_EQ(now, written);
            }
            written = now;
        }
        Dump const earlier = read_export(c.mode, folder + c.index);
        EXPECT_EQ(earlier.status, 0) << earlier.raw;
        Dump const sheets = read_export("sheets", folder + "sheets.txt");
        ASSERT_EQ(sheets.status, 0) << sheets.raw;
        ASSERT_EQ(sheets.all("sheet").size(), 1u);
        EXPECT_EQ(sheets.all("sheet")[0]["file"], c.sheet);
    }

    // The sheets' index named as the atlas's: the atlas index is asked about alone, and its page
    // stays the atlas's as the user agrees to replace the index.
    testsupport::TempDir dir;
    std::string const folder = dir.path() + "/";
    cases[0].earlier(folder);
    std::string const page = snapshot(dir.path()).at("walk_0.png");
    Project q = p;
    q.animations[0].name = "walk_0";
    std::string report, error;
    ExportNotes notes;
    EXPECT_FALSE(export_sheets(q, {0}, lib.fetcher(), SheetOptions{}, folder, "walk.atlas", report, error, &notes));
    EXPECT_EQ(error, "The export would replace 1 file that another export of this project wrote: walk.atlas");
    ExportRun answered;
    answered.replace = notes.ask;
    ASSERT_TRUE(export_sheets(q, {0}, lib.fetcher(), SheetOptions{}, folder, "walk.atlas", report, error, nullptr, {},
                              {}, answered))
        << error;
    EXPECT_EQ(report.substr(0, report.find(':')), "walk_0_2.png") << report;
    EXPECT_EQ(snapshot(dir.path()).at("walk_0.png"), page);
}

TEST(AnimExports, FilesWhereNothingStoodAreWrittenOnlyWhereNothingStands) {
    SheetWorld w;
    SheetOptions o;
    std::string report, error;
    {
        testsupport::TempDir dir;
        std::string const folder = dir.path() + "/";
        Project one;
        one.animations = {animation("dot", {{cel(1, 2)}})};
        int calls = 0;
        FetchFn const fetch = [&](int id, Rgba& out, int& px, int& py) {
            if (++calls == 3) {  // drawing, after the two calls of planning
                EXPECT_TRUE(testsupport::write_text(folder + "dot.png", "mine\n"));
            }
            return w.lib.fetcher()(id, out, px, py);
        };
        EXPECT_FALSE(export_sheets(one, {0}, fetch, o, folder, "sheets.txt", report, error));
        EXPECT_EQ(error, "cannot write " + folder + "dot.png (File exists)");
        EXPECT_EQ(testsupport::read_text(folder + "dot.png"), "mine\n");
        EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"dot.png"});
    }
    // The user's file appears at the second page's name just before it is written: the first
    // page stays listed by the index, the user's file as it was.
    Library lib;
    Project p = pictures_40x30(lib, 3, "walk");
    AtlasOptions ao;
    ao.max_page = 64;
    testsupport::TempDir dir;
    std::string const folder = dir.path() + "/";
    ExportRun run;
    run.write = [&](std::string const& path, void const* data, size_t size, FileMark const* over, std::string& e) {
        if (path == folder + "walk_1.png") {
            EXPECT_TRUE(testsupport::write_text(path, "mine\n"));
        }
        return write_export_file(path, data, size, over, e);
    };
    report.clear();
    EXPECT_FALSE(export_atlas(p, lib.fetcher(), ao, folder, "walk", report, error, nullptr, {}, {}, run));
    EXPECT_EQ(error, "cannot write " + folder + "walk_1.png (File exists)");
    EXPECT_EQ(testsupport::read_text(folder + "walk_1.png"), "mine\n");
    EXPECT_EQ(testsupport::folder_entries(dir.path()),
              (std::vector<std::string>{"walk.atlas", "walk_0.png", "walk_1.png"}));
    EXPECT_NE(report.find("walk.atlas: lists only what was written before the failure\n"), std::string::npos) << report;
}

// A file the export proved and then replaces is compared with what was proved when it is
// replaced, at its name: one the user saved while the export ran (between the check and its
// write), or moved away leaving a link to it, stays as the user left it, the export stops with
// the index listing what it wrote, and the next export asks about it. After a failed index the
// files the export created are removed only while they are as it wrote them.
TEST(AnimExports, AFileChangedWhileTheExportRunsIsLeftAsItIs) {
    SheetWorld w;
    SheetOptions o;
    std::string report, error;
    ExportNotes notes;
    // Saves the user's drawing over `file` just before the export writes it.
    auto drawn_before_write = [](std::string const& folder, std::string const& file) {
        return [=](std::string const& path, void const* data, size_t size, FileMark const* over, std::string& e) {
            if (path == folder + file)
                draw_over(folder, file, 7);
            return write_export_file(path, data, size, over, e);
        };
    };
    testsupport::TempDir clean_dir;
    {
        testsupport::TempDir dir;
        std::string const folder = dir.path() + "/";
        ASSERT_TRUE(export_sheets(w.project, {0, 1}, w.lib.fetcher(), o, folder, "sheets.txt", report, error)) << error;
        for (auto& [id, pic] : w.lib.pics)
            pic.pixels = pattern(pic.pixels.w, pic.pixels.h, u32(40 + id));
        ASSERT_TRUE(export_sheets(w.project, {0, 1}, w.lib.fetcher(), o, clean_dir.path() + "/", "sheets.txt", report,
                                  error))
            << error;
        std::map<std::string, std::string> const clean = snapshot(clean_dir.path());
        ExportRun run;
        run.write = drawn_before_write(folder, "spin.png");
        report.clear();
        EXPECT_FALSE(export_sheets(w.project, {0, 1}, w.lib.fetcher(), o, folder, "sheets.txt", report, error, &notes,
                                   {}, {}, run));
        EXPECT_EQ(error, "spin.png changed while the export ran and is left as it is (export again to be asked about it)");
        EXPECT_EQ(report, "walk.png: 8 frames of 34 x 34\nsheets.txt: lists only what was written before the failure\n");
        std::map<std::string, std::string> const stopped = snapshot(dir.path());
        EXPECT_EQ(stopped.at("walk.png"), clean.at("walk.png"));
        EXPECT_NE(stopped.at("spin.png"), clean.at("spin.png"));
        Dump d = read_export("sheets", folder + "sheets.txt");  // walk's sheet alone, proved
        ASSERT_EQ(d.status, 0) << d.raw;
        ASSERT_EQ(d.all("sheet").size(), 1u);
        EXPECT_EQ(d.all("sheet")[0]["anim"], "walk");
        // The next export asks about the drawing; answered, it writes what a clean export writes.
        EXPECT_FALSE(export_sheets(w.project, {0, 1}, w.lib.fetcher(), o, folder, "sheets.txt", report, error, &notes));
        EXPECT_EQ(error, "The export would replace 1 file that no export here wrote: spin.png");
        EXPECT_EQ(snapshot(dir.path()), stopped);
        ExportRun answered;
        answered.replace = notes.ask;
        ASSERT_TRUE(export_sheets(w.project, {0, 1}, w.lib.fetcher(), o, folder, "sheets.txt", report, error, &notes, {},
                                  {}, answered))
            << error;
        EXPECT_EQ(snapshot(dir.path()), clean);
    }
    {
        // The proved walk.png moved away, a link to it left at its name, between the check and
        // the write: the link is not followed, and neither it nor the moved file is replaced.
        SheetWorld v;
        testsupport::TempDir dir;
        std::string const folder = dir.path() + "/";
        ASSERT_TRUE(export_sheets(v.project, {0, 1}, v.lib.fetcher(), o, folder, "sheets.txt", report, error)) << error;
        std::map<std::string, std::string> const first = snapshot(dir.path());
        for (auto& [id, pic] : v.lib.pics)
            pic.pixels = pattern(pic.pixels.w, pic.pixels.h, u32(80 + id));
        ExportRun run;
        run.write = [&](std::string const& path, void const* data, size_t size, FileMark const* over, std::string& e) {
            if (path == folder + "walk.png") {
                std::filesystem::rename(path, folder + "moved.png");
                std::filesystem::create_symlink("moved.png", path);
            }
            return write_export_file(path, data, size, over, e);
        };
        EXPECT_FALSE(export_sheets(v.project, {0, 1}, v.lib.fetcher(), o, folder, "sheets.txt", report, error, &notes,
                                   {}, {}, run));
        EXPECT_EQ(error, "walk.png changed while the export ran and is left as it is (export again to be asked about it)");
        std::map<std::string, std::string> want = first;
        want["moved.png"] = first.at("walk.png");
        want["walk.png"] = "-> moved.png";
        EXPECT_EQ(snapshot(dir.path()), want);
    }
    {
        // The index itself, edited while the pages were written: it stays, and so do the pages
        // the export wrote over (the record for its next export), while the one it created goes.
        Library lib;
        Project p = pictures_40x30(lib, 2, "walk");  // one page of 64
        AtlasOptions ao;
        ao.max_page = 64;
        testsupport::TempDir dir;
        std::string const folder = dir.path() + "/";
        ASSERT_TRUE(export_atlas(p, lib.fetcher(), ao, folder, "walk", report, error)) << error;
        Project more = pictures_40x30(lib, 3, "walk");  // two pages now
        for (auto& [id, pic] : lib.pics)
            pic.pixels = pattern(40, 30, u32(60 + id));
        ExportRun run;
        run.write = [&](std::string const& path, void const* data, size_t size, FileMark const* over, std::string& e) {
            if (path == folder + "walk.atlas") {
                EXPECT_TRUE(testsupport::write_text(path, testsupport::read_text(path) + "# mine\n"));
            }
            return write_export_file(path, data, size, over, e);
        };
        report.clear();
        EXPECT_FALSE(export_atlas(more, lib.fetcher(), ao, folder, "walk", report, error, &notes, {}, {}, run));
        EXPECT_EQ(error, "walk.atlas changed while the export ran and is left as it is (export again to be asked about it)");
        EXPECT_NE(report.find("\nremoved 1 file(s) that the export had created: walk_1.png\nreplaced 1 file(s) that no "
                              "index here lists as they are now: walk_0.png\n"),
                  std::string::npos)
            << report;
        EXPECT_NE(testsupport::read_text(folder + "walk.atlas").find("\n# mine\n"), std::string::npos);
        EXPECT_EQ(testsupport::folder_entries(dir.path()), (std::vector<std::string>{"walk.atlas", "walk_0.png"}));
        ASSERT_EQ(notes.unlisted.size(), 1u);
        EXPECT_EQ(notes.unlisted[0].file, "walk_0.png");
        // Its next export asks about the edited index alone: walk_0.png is this export's own.
        ExportRun next;
        next.unlisted = notes.unlisted;
        EXPECT_FALSE(export_atlas(more, lib.fetcher(), ao, folder, "walk", report, error, &notes, {}, {}, next));
        EXPECT_EQ(error, "The export would replace 1 file that changed since an export here wrote it: walk.atlas");
    }
    {
        // Created files the user changed after the failure, before the clean-up, stay.
        testsupport::TempDir dir;
        std::string const folder = dir.path() + "/";
        ExportRun run;
        run.write = [&](std::string const& path, void const* data, size_t size, FileMark const* over, std::string& e) {
            if (path != folder + "sheets.txt")
                return write_export_file(path, data, size, over, e);
            draw_over(folder, "walk.png", 9);  // the user's drawing over the new walk.png
            e = "cannot write " + path + " (No space left on device)";
            return false;
        };
        report.clear();
        EXPECT_FALSE(export_sheets(w.project, {0, 1}, w.lib.fetcher(), o, folder, "sheets.txt", report, error, &notes,
                                   {}, {}, run));
        EXPECT_EQ(error, "cannot write " + folder + "sheets.txt (No space left on device)");
        ASSERT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"walk.png"});
        EXPECT_NE(snapshot(dir.path()).at("walk.png"), snapshot(clean_dir.path()).at("walk.png"));
        EXPECT_NE(report.find("\nremoved 1 file(s) that the export had created: spin.png\nleft 1 file(s) that changed "
                              "after the export created them: walk.png\n"),
                  std::string::npos)
            << report;
        EXPECT_TRUE(notes.unlisted.empty());
    }
}

// ---- Sequences of exports as users repeat them ----

// Copies the files of `from` into the new folder `to` one by one, the index first, each a little
// later than the one before; with `times` each copy keeps its file's time (cp -p).
void copy_folder(std::string const& from, std::string const& to, std::vector<std::string> const& files, bool times) {
    std::filesystem::create_directory(to);
    auto stamp = std::filesystem::file_time_type::clock::now();
    for (std::string const& f : files) {
        std::filesystem::copy_file(from + f, to + f);
        stamp += std::chrono::seconds(5);
        std::filesystem::last_write_time(to + f, times ? std::filesystem::last_write_time(from + f) : stamp);
    }
}

// Every sequence of exports a user repeats in an hour of work: where only the export's own files
// stand, each export is written with no question and no refusal, and the folder ends exactly as
// one clean export leaves it (byte for byte); where another project's or the user's files stand,
// the export asks, names them, and writes nothing until it is answered.
TEST(AnimExports, SequencesOfExportsAskOnlyAboutFilesNoExportOfTheProjectWrote) {
    SheetWorld w;
    SheetOptions o;
    std::string report, error;
    ExportNotes notes;
    // Exports that must be written without a question; `tries` ones that may fail or ask.
    auto try_sheets = [&](Project const& p, std::string const& f, std::vector<int> const& anims,
                          ExportRun const& run = {}) {
        report.clear();
        notes = ExportNotes{};
        return export_sheets(p, anims, w.lib.fetcher(), o, f, "sheets.txt", report, error, &notes, {}, {}, run);
    };
    auto sheets = [&](std::string const& f, std::vector<int> const& anims, ExportRun const& run = {}) {
        EXPECT_TRUE(try_sheets(w.project, f, anims, run)) << error;
        EXPECT_TRUE(notes.ask.empty());
    };
    auto clean_sheets = [&](Project const& p, std::vector<int> const& anims, ExportRun const& run = {}) {
        testsupport::TempDir d;
        EXPECT_TRUE(try_sheets(p, d.path() + "/", anims, run)) << error;
        return snapshot(d.path());
    };
    std::map<std::string, std::string> const all = clean_sheets(w.project, {0, 1});
    AtlasOptions ao;
    ao.max_page = 64;
    auto try_atlas = [&](Project const& p, Library const& lib, std::string const& f, ExportRun const& run = {}) {
        report.clear();
        notes = ExportNotes{};
        return export_atlas(p, lib.fetcher(), ao, f, "atlas", report, error, &notes, {}, {}, run);
    };
    auto clean_atlas = [&](Project const& p, Library const& lib, ExportRun const& run = {}) {
        testsupport::TempDir d;
        EXPECT_TRUE(try_atlas(p, lib, d.path() + "/", run)) << error;
        return snapshot(d.path());
    };

    struct Sequence {
        char const* name;
        std::function<void(std::string const& folder)> run;
        bool proved = true;  // every index it leaves lists its files as they are
    };
    Sequence const sequences[] = {
        {"walk, spin, walk",
         [&](std::string const& f) {
             sheets(f, {0});
             sheets(f, {1});
             sheets(f, {0});
             EXPECT_EQ(snapshot(f), all);
         }},
        {"all, one, all",
         [&](std::string const& f) {
             sheets(f, {0, 1});
             sheets(f, {0});
             EXPECT_EQ(snapshot(f), all);  // the one export left the other sheet listed
             sheets(f, {0, 1});
             EXPECT_EQ(snapshot(f), all);
         }},
        {"rename and back",
         [&](std::string const& f) {
             sheets(f, {0});
             w.project.animations[0].name = "stroll";
             sheets(f, {0});
             std::map<std::string, std::string> const stroll = clean_sheets(w.project, {0});
             w.project.animations[0].name = "walk";
             sheets(f, {0});
             std::map<std::string, std::string> now = snapshot(f), want = clean_sheets(w.project, {0});
             EXPECT_EQ(now.at("stroll.png"), stroll.at("stroll.png"));
             EXPECT_EQ(now.at("walk.png"), want.at("walk.png"));
             EXPECT_EQ(now.size(), 3u);
             testsupport::TempDir d;
             ASSERT_TRUE(try_sheets(w.project, d.path() + "/", {0})) << error;
             EXPECT_EQ(records_of(f + "sheets.txt"), records_of(d.file("sheets.txt")));  // no stroll any more
             w.project.animations[0].name = "stroll";  // and once more: stroll.png is still its own
             sheets(f, {0});
             w.project.animations[0].name = "walk";
         }},
        {"a failed export and its retry",
         [&](std::string const& f) {
             SheetWorld small;  // a tiny sheet "dot" before the large "spin"
             small.project.animations[0] = animation("dot", {{cel(9, 2)}});
             std::map<std::string, std::string> const want = clean_sheets(small.project, {0, 1});
             for (u64 limit : {u64(1500), u64(300)}) {  // the index fits; not even the index fits
                 SCOPED_TRACE(limit);
                 {
                     testsupport::FileSizeLimit full(limit);
                     EXPECT_FALSE(try_sheets(small.project, f, {0, 1}));
                 }
                 EXPECT_EQ(error, "cannot write " + f + "spin.png (File too large)");
                 EXPECT_EQ(testsupport::folder_entries(f),
                           (limit > 300 ? std::vector<std::string>{"dot.png", "sheets.txt"} : std::vector<std::string>{}));
                 EXPECT_TRUE(try_sheets(small.project, f, {0, 1})) << error;
                 EXPECT_TRUE(notes.ask.empty());
                 EXPECT_EQ(snapshot(f), want);
                 for (std::string const& file : testsupport::folder_entries(f))
                     std::filesystem::remove(f + file);
             }
             // An atlas whose second page fails over the pages of an earlier export.
             Library lib;
             Project p = pictures_40x30(lib, 3, "walk");
             ASSERT_TRUE(try_atlas(p, lib, f)) << error;
             for (auto& [id, pic] : lib.pics)
                 pic.pixels = pattern(40, 30, u32(30 + id));
             int writes = 0;
             ExportRun failing;
             failing.write = [&](std::string const& path, void const* data, size_t size, FileMark const* over,
                                 std::string& e) {
                 if (++writes == 2) {
                     e = "cannot write " + path + " (No space left on device)";
                     return false;
                 }
                 return write_export_file(path, data, size, over, e);
             };
             EXPECT_FALSE(try_atlas(p, lib, f, failing));
             EXPECT_EQ(error, "cannot write " + f + "atlas_1.png (No space left on device)");
             EXPECT_TRUE(try_atlas(p, lib, f)) << error;
             EXPECT_TRUE(notes.ask.empty());
             EXPECT_EQ(snapshot(f), clean_atlas(p, lib));
         }},
        {"a folder copied file by file, with and without its times",
         [&](std::string const& f) {
             std::filesystem::create_directory(f + "a");
             sheets(f + "a/", {0, 1});
             for (bool times : {true, false}) {
                 std::string const copy = f + (times ? "kept/" : "new/");
                 copy_folder(f + "a/", copy, {"sheets.txt", "walk.png", "spin.png"}, times);
                 sheets(copy, {0, 1});
                 EXPECT_EQ(snapshot(copy), all);
             }
         }},
        {"two projects, one folder",
         [&](std::string const& f) {
             ExportRun const a = run_of("/p/a.kyxanim", "0a"), b = run_of("/p/b.kyxanim", "0b");
             Library seven_lib, one_lib;
             Project const seven = pictures_40x30(seven_lib, 7, "walk"), one = pictures_40x30(one_lib, 1, "run");
             for (auto& [id, pic] : one_lib.pics)
                 pic.pixels = pattern(40, 30, 99);
             ASSERT_TRUE(try_atlas(seven, seven_lib, f, a)) << error;  // four pages
             std::map<std::string, std::string> const first = snapshot(f);
             EXPECT_FALSE(try_atlas(one, one_lib, f, b));
             EXPECT_EQ(error,
                       "The export would replace 2 files that an export of the project /p/a.kyxanim wrote: atlas.atlas, "
                       "atlas_0.png");
             EXPECT_EQ(snapshot(f), first);
             ExportRun answered = b;
             answered.replace = notes.ask;
             ASSERT_TRUE(try_atlas(one, one_lib, f, answered)) << error;
             EXPECT_EQ(notes.left, std::vector<std::string>{"left 3 page(s) that an export of another project wrote: "
                                                            "atlas_1.png, atlas_2.png and atlas_3.png"});
             std::map<std::string, std::string> const now = snapshot(f);
             testsupport::TempDir d;
             ASSERT_TRUE(try_atlas(one, one_lib, d.path() + "/", b)) << error;
             EXPECT_EQ(records_of(f + "atlas.atlas"), records_of(d.file("atlas.atlas")));
             EXPECT_EQ(now.at("atlas_0.png"), snapshot(d.path()).at("atlas_0.png"));
             for (char const* page : {"atlas_1.png", "atlas_2.png", "atlas_3.png"})
                 EXPECT_EQ(now.at(page), first.at(page)) << page;
             // The first project's export asks only about what the second one wrote: its own
             // pages are still its own.
             EXPECT_FALSE(try_atlas(seven, seven_lib, f, a));
             EXPECT_EQ(error,
                       "The export would replace 2 files that an export of the project /p/b.kyxanim wrote: atlas.atlas, "
                       "atlas_0.png");
             answered = a;
             answered.replace = notes.ask;
             ASSERT_TRUE(try_atlas(seven, seven_lib, f, answered)) << error;
             EXPECT_EQ(snapshot(f), clean_atlas(seven, seven_lib, a));
             // Its sheets the same way.
             ASSERT_TRUE(try_sheets(w.project, f, {0, 1}, a)) << error;
             EXPECT_FALSE(try_sheets(w.project, f, {0}, b));
             EXPECT_EQ(error,
                       "The export would replace 2 files that an export of the project /p/a.kyxanim wrote: sheets.txt, "
                       "walk.png");
             // Saved as another file in the same folder, in this run and in the next one: its own.
             ExportRun saved_as = run_of("/p/a2.kyxanim", "0a");
             saved_as.earlier = {"/p/a.kyxanim"};
             ASSERT_TRUE(try_atlas(seven, seven_lib, f, saved_as)) << error;
             EXPECT_TRUE(notes.ask.empty());
             ASSERT_TRUE(try_atlas(seven, seven_lib, f, run_of("/p/a2.kyxanim", "1a"))) << error;
             EXPECT_TRUE(notes.ask.empty());
             // The old file opened in another run is another project now.
             EXPECT_FALSE(try_atlas(seven, seven_lib, f, run_of("/p/a.kyxanim", "2a")));
             EXPECT_EQ(error, "The export would replace 5 files that an export of the project /p/a2.kyxanim wrote: "
                              "atlas.atlas, atlas_0.png, atlas_1.png, atlas_2.png, atlas_3.png");
         }},
        {"the user's drawing of the listed size and an older time at a listed name",
         [&](std::string const& f) {
             sheets(f, {0, 1});
             draw_over(f, "walk.png", 21);  // mv keeps the drawing's older time
             std::map<std::string, std::string> const drawn = snapshot(f);
             EXPECT_FALSE(try_sheets(w.project, f, {0, 1}));
             EXPECT_EQ(error, "The export would replace 1 file that changed since an export here wrote it: walk.png");
             EXPECT_EQ(snapshot(f), drawn);
             // cp -p of a drawing over a page, and the index saved again by hand: the pages drawn
             // over are asked about, or stay.
             Library lib;
             Project p = pictures_40x30(lib, 3, "walk");
             ASSERT_TRUE(try_atlas(p, lib, f)) << error;
             std::string err;
             Rgba page;
             ASSERT_TRUE(load_png(f + "atlas_0.png", page, err)) << err;
             ASSERT_TRUE(save_png(f + "drawing.png", pattern(page.w, page.h, 5), err)) << err;
             std::filesystem::last_write_time(f + "drawing.png", std::filesystem::last_write_time(f + "atlas.atlas") -
                                                                     std::chrono::hours(1));
             std::filesystem::copy_file(f + "drawing.png", f + "atlas_0.png",
                                        std::filesystem::copy_options::overwrite_existing);
             std::filesystem::last_write_time(f + "atlas_0.png", std::filesystem::last_write_time(f + "drawing.png"));
             draw_over(f, "atlas_1.png", 22);
             ASSERT_TRUE(testsupport::write_text(f + "atlas.atlas", testsupport::read_text(f + "atlas.atlas") + "# mine\n"));
             std::map<std::string, std::string> const before = snapshot(f);
             Project fewer = p;
             fewer.animations[0].cels[0][0].resize(1);  // one page now
             EXPECT_FALSE(try_atlas(fewer, lib, f));
             EXPECT_EQ(error, "The export would replace 2 files that changed since an export here wrote them: "
                              "atlas.atlas, atlas_0.png");
             EXPECT_EQ(snapshot(f), before);
             ExportRun answered;
             answered.replace = notes.ask;
             ASSERT_TRUE(try_atlas(fewer, lib, f, answered)) << error;
             EXPECT_EQ(notes.left, std::vector<std::string>{"left 1 file(s) that the earlier atlas.atlas lists but that "
                                                            "are no longer the pages it wrote: atlas_1.png"});
             EXPECT_EQ(snapshot(f).at("atlas_1.png"), before.at("atlas_1.png"));
         },
         false},
    };
    std::vector<std::unique_ptr<testsupport::TempDir>> dirs;
    std::map<std::string, std::vector<std::string>> left;  // the indexes left, by kind
    for (Sequence const& s : sequences) {
        SCOPED_TRACE(s.name);
        testsupport::TempDir& dir = *dirs.emplace_back(std::make_unique<testsupport::TempDir>());
        s.run(dir.path() + "/");
        for (auto const& [mode, file] : {std::pair{"sheets", "sheets.txt"}, std::pair{"atlas", "atlas.atlas"}})
            if (s.proved && std::filesystem::exists(dir.file(file)))
                left[mode].push_back(dir.file(file));
    }
    // Every index the sequences left reads back with what it lists as it is.
    for (auto const& [mode, files] : left)
        for (Dump const& d : read_exports(mode, files))
            EXPECT_EQ(d.status, 0) << d.raw;
}

}  // namespace
