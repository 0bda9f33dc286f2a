// The animation project model, timing, directions and mirroring.
#include "animator/animdoc.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace anim;

// The arguments are the image id, the length in ticks and the x offset; the tests read x straight
// back, so its order matters.
Cel cel(int image, int ticks, int x = 0) { return make_cel(image, ticks, x); }

Animation named(std::string const& name, std::string const& category = "") {
    return make_animation(name, category);
}

TEST(AnimModel, ImageIdsAndLookup) {
    Project p;
    EXPECT_EQ(p.next_image_id(), 1);
    Image a, b;
    a.id = 3;
    b.id = 9;
    p.images = {a, b};
    // The next id is one above the highest in use, here 9 + 1; the gap between 3 and 9 is not
    // filled.
    EXPECT_EQ(p.next_image_id(), 10);
    Image c;
    c.id = 42;
    // The id 42 that the image carries is overwritten with the next free one.
    EXPECT_EQ(p.add_image(c), 10);
    EXPECT_EQ(p.images.back().id, 10);
    ASSERT_NE(p.image(9), nullptr);
    EXPECT_EQ(p.image(9)->id, 9);
    EXPECT_EQ(p.image(4), nullptr);

    Image zero;  // an image wrongly carrying id 0 is still never found by id 0 or below
    p.images.push_back(zero);
    Project const& cp = p;
    EXPECT_EQ(cp.image(0), nullptr);
    EXPECT_EQ(cp.image(-1), nullptr);
}

TEST(AnimModel, UniqueNames) {
    Project p;
    p.animations = {named("walk")};
    // The second argument is the index of the animation being renamed, which may keep its own
    // name; -1 checks against all of them.
    EXPECT_EQ(p.unique_anim_name("walk", -1), "walk 2");
    EXPECT_EQ(p.unique_anim_name("run", -1), "run");
    EXPECT_EQ(p.unique_anim_name("walk", 0), "walk");
    EXPECT_EQ(p.unique_anim_name("", -1), "animation");
    p.animations.push_back(named("walk 2"));
    EXPECT_EQ(p.unique_anim_name("walk", -1), "walk 3");
    // The number is added to the whole name asked for, not counted up from a number it already
    // ends in.
    EXPECT_EQ(p.unique_anim_name("walk 2", -1), "walk 2 2");
    p.animations.push_back(named("animation"));
    // An empty name first becomes "animation" and then goes through the same search for a free
    // name.
    EXPECT_EQ(p.unique_anim_name("", -1), "animation 2");

    Image im;
    im.name = "image";
    p.images = {im};
    EXPECT_EQ(p.unique_image_name(""), "image 2");
    EXPECT_EQ(p.unique_image_name("hero"), "hero");
}

TEST(AnimModel, FindUsesAndCategories) {
    Project p;
    p.animations = {named("a", "Hero"), named("b"), named("c", "Enemy"), named("d", "Hero")};
    EXPECT_EQ(p.find_anim("c"), 2);
    EXPECT_EQ(p.find_anim("C"), -1);
    // The names come back sorted and once each; the animation without a category contributes the
    // empty one.
    EXPECT_EQ(p.categories(), (std::vector<std::string>{"", "Enemy", "Hero"}));

    Animation& a = p.animations[0];
    set_direction_count(a, 2, false);
    a.tracks.push_back(Track{"second", false, false});
    // The new track has no cel lists yet. normalise adds one to both directions, and without it
    // cels[0][1] and cels[1][1] below would be out of range.
    normalise(a);
    a.cels[0][0] = {cel(5, 1), cel(5, 1), cel(2, 1)};
    a.cels[0][1] = {cel(5, 1)};
    a.cels[1][1] = {cel(5, 1)};
    p.animations[3].cels[0][0] = {cel(5, 2)};
    // Cels are counted, not ticks: two and one in direction 0, one in direction 1, and one in "d"
    // although it lasts 2 ticks.
    EXPECT_EQ(p.image_uses(5), 5);
    EXPECT_EQ(p.image_uses(2), 1);
    EXPECT_EQ(p.image_uses(7), 0);
}

TEST(AnimModel, MakeAndNormalise) {
    Animation a = make_animation("walk", "Hero");
    EXPECT_EQ(a.name, "walk");
    EXPECT_EQ(a.category, "Hero");
    ASSERT_EQ(a.tracks.size(), 1u);
    EXPECT_EQ(a.tracks[0].name, "body");
    ASSERT_EQ(a.cels.size(), 1u);
    ASSERT_EQ(a.cels[0].size(), 1u);
    EXPECT_TRUE(a.cels[0][0].empty());
    EXPECT_FLOAT_EQ(a.speed, 1.0f);
    EXPECT_TRUE(a.empty());

    Animation b;
    b.tracks = {Track{"x", false, false}, Track{"y", false, false}};
    // One direction with three cel lists for two tracks: normalise drops the third list along with
    // its cel.
    b.cels = {{{cel(1, 1)}, {}, {cel(2, 2)}}};
    // A negative speed is reset to 1, not clamped to the nearest valid value.
    b.speed = -2;
    b.loop_start = -5;
    normalise(b);
    ASSERT_EQ(b.cels.size(), 1u);
    ASSERT_EQ(b.cels[0].size(), 2u);
    EXPECT_EQ(b.cels[0][0].size(), 1u);
    EXPECT_FLOAT_EQ(b.speed, 1.0f);
    EXPECT_EQ(b.loop_start, 0);

    // With no directions at all, normalise creates one that holds an empty list for the track.
    Animation c;
    c.tracks = {Track{"only", false, false}};
    normalise(c);
    ASSERT_EQ(c.cels.size(), 1u);
    EXPECT_EQ(c.cels[0].size(), 1u);

    Animation d;  // no track at all gets "track 1"
    normalise(d);
    ASSERT_EQ(d.tracks.size(), 1u);
    EXPECT_EQ(d.tracks[0].name, "track 1");
}

TEST(AnimModel, EqualityToleratesSpeedRounding) {
    Animation a = named("walk"), b = named("walk");
    // A difference of 0.00005 counts as equal and one of 0.001 does not; the exact tolerance is
    // not pinned down here.
    b.speed = 1.00005f;
    EXPECT_TRUE(a == b);
    b.speed = 1.001f;
    EXPECT_FALSE(a == b);

    Image x, y;
    x.rect = Rect{1, 2, 3, 4};  // rectangles of images without one are never compared
    EXPECT_TRUE(x == y);
    x.has_rect = y.has_rect = true;
    EXPECT_FALSE(x == y);

    Cel c1 = cel(1, 6), c2 = cel(1, 6);
    c2.boxes.push_back(Box{"hit", 0, 0, 1, 1});
    EXPECT_FALSE(c1 == c2);
}

TEST(AnimModel, RectUnion) {
    // A rectangle with no width or height is ignored whatever its position; otherwise this union
    // would start at 0,0. The negative height below is treated alike.
    EXPECT_EQ(rect_union(Rect{0, 0, 0, 5}, Rect{2, 3, 4, 5}), (Rect{2, 3, 4, 5}));
    EXPECT_EQ(rect_union(Rect{2, 3, 4, 5}, Rect{9, 9, 3, -1}), (Rect{2, 3, 4, 5}));
    EXPECT_EQ(rect_union(Rect{0, 0, 4, 4}, Rect{2, 2, 4, 4}), (Rect{0, 0, 6, 6}));
}

TEST(AnimTiming, CelStartAndCelAt) {
    std::vector<Cel> list = {cel(1, 5), cel(2, 6), cel(3, 15)};
    int start = -99;
    // A cel covers its start tick but not its end: the three cover 0-4, 5-10 and 11-25, so tick 5
    // is already the second.
    EXPECT_EQ(cel_at(list, 5, &start), 1);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(cel_at(list, 4, &start), 0);
    EXPECT_EQ(start, 0);
    // The odd value shows that a tick outside the list leaves start untouched.
    start = -99;
    EXPECT_EQ(cel_at(list, 26, &start), -1);
    EXPECT_EQ(cel_at(list, -1, &start), -1);
    EXPECT_EQ(start, -99);
    EXPECT_EQ(cel_at(list, 25, nullptr), 2);
    EXPECT_EQ(cel_start(list, 0), 0);
    // An index below the list gives 0, and one past its end gives the total length, 5 + 6 + 15 =
    // 26.
    EXPECT_EQ(cel_start(list, -3), 0);
    EXPECT_EQ(cel_start(list, 2), 11);
    EXPECT_EQ(cel_start(list, 10), 26);

    std::vector<Cel> with_empty = {cel(1, 3), cel(2, 0), cel(3, 2)};
    EXPECT_EQ(cel_at(with_empty, 3, &start), 2);  // a cel of 0 ticks is never found
    EXPECT_EQ(start, 3);
}

TEST(AnimTiming, LengthsSaturateInsteadOfWrapping) {
    Animation a = named("walk");
    a.tracks.push_back(Track{"second", false, false});
    normalise(a);
    a.cels[0][0] = {cel(1, 5), cel(2, 6), cel(3, 15)};
    a.cels[0][1] = {cel(1, 20)};
    // A direction is as long as its longest track, 26 against 20; directions that do not exist
    // have length 0.
    EXPECT_EQ(a.length(0), 26);
    EXPECT_EQ(a.length(1), 0);
    EXPECT_EQ(a.length(-1), 0);
    EXPECT_EQ(a.max_length(), 26);
    EXPECT_FALSE(a.empty());

    // Thirty cels of 100,000,000 ticks make 3,000,000,000, more than an int holds, so sums stop at
    // INT_MAX.
    a.cels[0][0] = std::vector<Cel>(30, cel(1, 100000000));
    EXPECT_EQ(a.length(0), INT_MAX);
    EXPECT_EQ(cel_start(a.cels[0][0], 30), INT_MAX);
    int start = 0;
    // The first twenty cels end at exactly 2,000,000,000, so that tick opens cel 20 even though
    // the whole list overflows.
    EXPECT_EQ(cel_at(a.cels[0][0], 2000000000, &start), 20);
    EXPECT_EQ(start, 2000000000);
}

TEST(AnimDirections, MirrorDirection) {
    struct Case { int d, n, want; };
    // The wanted values follow (n / 2 - d) modulo n: for 5 of 8, 4 - 5 = -1 wraps to 7. Up and
    // down stay in place.
    for (Case c : {Case{0, 4, 2}, {1, 4, 1}, {2, 4, 0}, {3, 4, 3}, {4, 16, 4}, {0, 16, 8},
                   {2, 16, 6}, {5, 8, 7}, {3, 1, 0}, {0, 2, 1}, {1, 2, 0}})
        EXPECT_EQ(mirror_direction(c.d, c.n), c.want) << c.d << " of " << c.n;
}

TEST(AnimDirections, MirrorCelsTwiceRestores) {
    Cel a = cel(1, 6, 0);
    a.points.push_back(Point{"hand", 1, 3});
    // A mirrored box starts at -x - w, here 8 - 16 = -8, so this one, centred on the pivot, does
    // not move.
    a.boxes.push_back(Box{"hit", -8, -4, 16, 8});
    Cel b = cel(2, 6, 2);
    // Mirroring toggles flip_h, so a cel already flipped ends up unflipped; flip_v must not
    // change.
    b.flip_h = true;
    b.flip_v = true;
    std::vector<Cel> list = {a, b};
    EXPECT_TRUE(mirror_cels(list).empty());
    EXPECT_TRUE(list[0].flip_h);
    EXPECT_EQ(list[0].x, 0);
    EXPECT_EQ(list[0].points[0].x, -1);
    EXPECT_EQ(list[0].points[0].y, 3);
    EXPECT_EQ(list[0].boxes[0].x, -8);
    EXPECT_EQ(list[0].boxes[0].w, 16);
    EXPECT_FALSE(list[1].flip_h);
    EXPECT_TRUE(list[1].flip_v);
    EXPECT_EQ(list[1].x, -2);
    mirror_cels(list);
    EXPECT_TRUE(list[0] == a);
    EXPECT_TRUE(list[1] == b);

    // A box reaching past the limit once mirrored is cut there, and said to be.
    b.boxes = {Box{"body", 0, 0, 4, 4}, Box{"hit", NUMBER_LIMIT - 10, 0, 30, 4}};
    list = {a, b};
    // The box would start at -(NUMBER_LIMIT - 10) - 30, which is 20 past the limit. Those 20 are
    // cut from its width, leaving 10 of 30.
    std::vector<MirrorCut> const cuts = mirror_cels(list);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].cel, 1);
    EXPECT_EQ(cuts[0].box, 1);
    EXPECT_EQ(cuts[0].width_before, 30);
    EXPECT_EQ(cuts[0].width_after, 10);
    EXPECT_EQ(list[1].boxes[1].x, -NUMBER_LIMIT);
}

TEST(AnimDirections, Labels) {
    struct Case { int d, n; char const* want; };
    // Angles that are multiples of 45 degrees get a name, the others their degrees: 4 of 16 is 90
    // and "up", 3 of 16 is 67.5. A single direction is labelled 0 whatever index is passed.
    for (Case c : {Case{0, 8, "0 (right)"}, {2, 4, "2 (left)"}, {7, 8, "7 (down-right)"},
                   {5, 1, "0 (all)"}, {3, 16, "3 (67.5 deg)"}, {1, 16, "1 (22.5 deg)"},
                   {4, 16, "4 (up)"}, {3, 8, "3 (up-left)"}, {2, 0, "2 (right)"},
                   {1, 2, "1 (left)"}})
        EXPECT_EQ(direction_label(c.d, c.n), c.want) << c.d << " of " << c.n;
    EXPECT_FLOAT_EQ(direction_angle(3, 16), 67.5f);
    // A count of 0 gives angle 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(direction_angle(1, 0), 0.0f);
}

TEST(AnimDirections, ValidCounts) {
    for (int n = -1; n <= 17; ++n)
        EXPECT_EQ(valid_direction_count(n), n == 1 || n == 2 || n == 4 || n == 8 || n == 16);
}

// Four directions, each holding one cel whose image is the direction number + 1.
Animation four_way() {
    Animation a = named("turn");
    set_direction_count(a, 4, false);
    for (int d = 0; d < 4; ++d)
        a.cels[d][0] = {cel(d + 1, 6)};
    return a;
}

// Returns 0 for a direction without cels, which cannot be confused with the images used here,
// numbered from 1.
int first_image(Animation const& a, int d) {
    return a.cels[d][0].empty() ? 0 : a.cels[d][0][0].image;
}

TEST(AnimDirections, SetCountKeepsCelsOfMatchingAngles) {
    Animation a = four_way();
    set_direction_count(a, 8, true);
    ASSERT_EQ(a.cels.size(), 8u);
    // New direction 7 lies at 315 degrees, midway between old 3 at 270 and old 0 at 360, so it
    // takes image 1 from old 0.
    int const with_copy[8] = {1, 1, 2, 2, 3, 3, 4, 1};  // ties go to the lower old direction
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(first_image(a, d), with_copy[d]) << d;

    a = four_way();
    set_direction_count(a, 8, false);
    // Without copying, only directions whose angle existed before keep cels; those in between
    // start empty.
    int const without[8] = {1, 0, 2, 0, 3, 0, 4, 0};
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(first_image(a, d), without[d]) << d;

    // Halving the count keeps directions 0, 2, 4 and 6, whose angles match, so the original four
    // return in order.
    set_direction_count(a, 4, false);
    ASSERT_EQ(a.cels.size(), 4u);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(first_image(a, d), d + 1);

    Animation one = named("one");
    one.cels[0][0] = {cel(9, 3)};
    Animation copied = one;
    set_direction_count(copied, 4, true);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(first_image(copied, d), 9);
    set_direction_count(one, 4, false);
    EXPECT_EQ(first_image(one, 0), 9);
    for (int d = 1; d < 4; ++d)
        EXPECT_EQ(first_image(one, d), 0);
    // Empty directions still need one list per track, because cels are indexed by direction and
    // then track.
    for (auto const& dir : one.cels)
        EXPECT_EQ(dir.size(), one.tracks.size());
}

TEST(AnimDirections, SetCountIgnoresUselessCounts) {
    Animation a = four_way();
    Animation before = a;
    // Zero and negative counts are refused, and 4 is already the current count, so even with
    // copying on nothing may change.
    for (int n : {0, -8, 4}) {
        set_direction_count(a, n, true);
        EXPECT_TRUE(a == before) << n;
    }
}

TEST(AnimTokens, LoopsAndPalettes) {
    Loop l = Loop::once;
    // Tokens are case-sensitive, and a failed parse leaves the output as it was.
    EXPECT_FALSE(parse_loop("Loop", l));
    EXPECT_EQ(l, Loop::once);
    for (Loop m : {Loop::loop, Loop::once, Loop::pingpong}) {
        ASSERT_TRUE(parse_loop(loop_token(m), l));
        EXPECT_EQ(l, m);
    }
    // A value outside the enum is written as "loop".
    EXPECT_STREQ(loop_token(static_cast<Loop>(7)), "loop");

    RomPalette p;
    ASSERT_TRUE(parse_palette("screen3", p));
    EXPECT_EQ(p, (RomPalette{1, 3}));
    ASSERT_TRUE(parse_palette("player2", p));
    // The index left over from "screen3" is reset to 0.
    EXPECT_EQ(p, (RomPalette{2, 0}));
    for (char const* bad : {"Screen3", "play4", "play", "play 1", "player1", ""}) {
        // Starts from values that no default would give, so a failed parse that wrote anything
        // would show.
        RomPalette q{1, 2};
        EXPECT_FALSE(parse_palette(bad, q)) << bad;
        EXPECT_EQ(q, (RomPalette{1, 2}));
    }
    // Out-of-range values still give a readable token: index 6 becomes 2, an unknown kind counts
    // as play, and player ignores its index.
    EXPECT_EQ(palette_token(RomPalette{0, 6}), "play2");
    EXPECT_EQ(palette_token(RomPalette{7, 1}), "play1");
    EXPECT_EQ(palette_token(RomPalette{2, 3}), "player2");
    EXPECT_EQ(palette_label(RomPalette{0, 2}), "play 2");
    EXPECT_EQ(palette_label(RomPalette{1, 0}), "screen 0");
    EXPECT_EQ(palette_label(RomPalette{2, 0}), "player 2");
}

}  // namespace
