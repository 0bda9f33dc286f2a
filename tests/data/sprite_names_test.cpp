// Frame and type names, categories and palettes, and the collection of animation lists.
#include "sprite_fixture.h"

using namespace testsupport;
using sprites::Category;

namespace {

// Frames, by the list word that first shows them.
constexpr u16 A = 0x0100;   // 0x4002: skater riding, direction 1
constexpr u16 B = 0x0110;   // 0x4074: skater riding on slopes, table 2, direction 2
constexpr u16 H = 0x0120;   // 0x4662: helmet of 0x4044
constexpr u16 P1 = 0x0130, P2 = 0x0140, P3 = 0x0150;  // skater pushing off, in order
constexpr u16 G = 0x0160;   // 0x4022: in no range
constexpr u16 H2 = 0x0170;  // 0x48EE: helmet of 0x42D0 (no directions)
constexpr u16 H3 = 0x0180;  // 0x463E: helmet of 0x4020 (no range)
constexpr u16 K = 0x0200;   // 0x528C: car, shown by type 10
constexpr u16 M = 0x0210;   // 0x5290: car, shown by type 2
constexpr u16 V = 0x0002;   // 0x5298: car, shown by type 25, too low for a velocity

u16 jump(u16 to) { return static_cast<u16>(0x8000 | to); }

struct Names : SpriteImage {
    Names() {
        for (u16 f : {A, B, H, P1, P2, P3, G, H2, H3, K, M, V}) put_frame(image, f, simple_frame(1));
        put_frame(image, 0x0105, simple_frame(2));  // right behind A, in no list
        put_frame_bytes(image, K - 3, {0x11, 0x22, 0x33});
        put_list(image, 0x4002, {A});
        put_list(image, 0x4074, {B});
        put_list(image, 0x4662, {H});
        put_list(image, 0x42D0, {P1, P2, 0, P3, P1});
        put_list(image, 0x4022, {G});
        put_list(image, 0x48EE, {H2});
        put_list(image, 0x463E, {H3});

        put_list(image, 0x528C, {K, jump(0x528C)});
        put_list(image, 0x5290, {M, jump(0x5290)});
        put_list(image, 0x5298, {V, jump(0x5298)});
        put_type(image, 10, {.anim_table = 0x528C, .flags = 0xB0, .move_flags = 1, .step_frames = 3});
        put_type(image, 2, {.anim_table = 0x5290, .flags = 0x90});
        put_type(image, 25, {.anim_table = 0x5298, .flags = 0x80, .move_flags = 1});
        put_type(image, 31, {.flags = 0x40});

        // Timing: a start list and a list-mode table without timing, in both orders.
        put_list(image, 0x5300, {K, jump(0x5300)});
        put_list(image, 0x5310, {K, jump(0x5310)});
        put_type(image, 22, {.anim_table = 0x5300, .flags = 0x80});
        put_type(image, 40, {.start_anim = 0x5300});
        put_type(image, 23, {.start_anim = 0x5310});
        put_type(image, 41, {.anim_table = 0x5310, .flags = 0x80});

        // Lists found through the references of 0x5400 (itself a start list of type 24).
        put_list(image, 0x5320, {M, jump(0x5330)});     // forward: next
        put_list(image, 0x5330, {M, jump(0x5330)});
        put_list(image, 0x5340, {M, V, jump(0x5341)});  // back to an odd distance: next
        std::vector<u16> long_list(64, M);
        long_list.push_back(jump(0x5500));
        put_list(image, 0x5500, long_list);             // 64 words without a closing jump
        put_list(image, 0x5BC8, {M, M});                // runs out of the area
        put_list(image, 0x5600, {jump(0x5600)});        // revisits before any frame
        put_list(image, 0x5610, {jump(0x5614), 0, M, jump(0x5614)});  // a leading jump
        put_list(image, 0x5700, {A, jump(0x5700)});
        put_list(image, 0x5400, {0x5320, 0x5340, 0x5500, 0x5BC8, 0x5600, 0x5610, 0x5700, jump(0x5400)});
        put_type(image, 24, {.start_anim = 0x5400});
        load();
    }
    sprites::Animation const* anim(u16 a) { return set.animation(a); }
};

}  // namespace

TEST_F(Names, FramesAreNamedByTheirFirstReference) {
    struct {
        u16 frame;
        char const* name;
        Category category;
    } const cases[] = {
        {A, "skater riding, dir 1", Category::Skater},
        {B, "skater riding on slopes, table 2 dir 2", Category::Skater},
        {H, "helmet: skater riding on slopes, table 0 dir 10", Category::Helmet},
        {P1, "skater pushing off #1", Category::Skater},
        {P2, "skater pushing off #2", Category::Skater},
        {P3, "skater pushing off #3", Category::Skater},
        {G, "frame 0160", Category::NotUsed},
        {H3, "helmet: ? #1", Category::Helmet},
        {H2, "helmet: skater pushing off #2", Category::Helmet},
        {K, "car #1", Category::Vehicle},
        {M, "car #2", Category::Vehicle},
        {V, "car #3", Category::Vehicle},
        {0x0105, "unused frame 0105", Category::NotUsed},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(frame(c.frame).name, c.name);
        EXPECT_EQ(frame(c.frame).category, c.category) << c.name;
    }
    EXPECT_TRUE(frame(0x0105).types.empty());
}

TEST_F(Names, PalettesTypesAndVelocities) {
    EXPECT_EQ(frame(K).types, (std::vector<int>{10, 22, 41}));
    EXPECT_EQ(frame(K).palette, 3);  // its first type (10) is above 3: the type's palette
    EXPECT_EQ(frame(M).palette, 2);  // type 2 keeps the range's palette
    EXPECT_EQ(frame(G).palette, 0);
    EXPECT_FALSE(frame(G).screen);
    EXPECT_TRUE(frame(K).has_velocity);
    EXPECT_EQ((std::vector<u8>(frame(K).velocity, frame(K).velocity + 3)), (std::vector<u8>{0x11, 0x22, 0x33}));
    EXPECT_TRUE(frame(V).has_velocity);
    EXPECT_EQ((std::vector<u8>(frame(V).velocity, frame(V).velocity + 3)), (std::vector<u8>{0, 0, 0}));
    EXPECT_FALSE(frame(M).has_velocity);

    EXPECT_EQ(set.types[10].name, "convertible");
    EXPECT_EQ(set.types[10].category, Category::Vehicle);
    EXPECT_EQ(set.types[25].name, "car");
    EXPECT_EQ(set.types[2].name, "skater");
    EXPECT_EQ(set.types[30].name, "unused");
    EXPECT_EQ(set.types[31].name, "unused (no sprite)");
    EXPECT_EQ(set.types[100].name, "skateboard wheel");
}

TEST_F(Names, AnimationsLoopTimeAndName) {
    ASSERT_NE(anim(0x528C), nullptr);
    EXPECT_EQ(anim(0x528C)->frames, std::vector<u16>{K});
    EXPECT_EQ(anim(0x528C)->loop, 0);
    EXPECT_EQ(anim(0x528C)->step_frames, 3);
    EXPECT_EQ(anim(0x528C)->name, "convertible");
    EXPECT_EQ(anim(0x5290)->name, "skater");
    EXPECT_EQ(anim(0x5300)->step_frames, 8);
    EXPECT_EQ(anim(0x5310)->step_frames, 8);
    EXPECT_EQ(anim(0x5320)->next, 0x5330);
    EXPECT_EQ(anim(0x5320)->loop, -1);
    EXPECT_EQ(anim(0x5320)->name, "car");  // "car #2" without its number
    EXPECT_EQ(anim(0x5340)->next, 0x5341);
    EXPECT_EQ(anim(0x5340)->frames, (std::vector<u16>{M, V}));
    EXPECT_EQ(anim(0x5610)->frames, std::vector<u16>{M});
    EXPECT_EQ(anim(0x5610)->loop, 0);
    EXPECT_EQ(anim(0x5700)->name, "skater riding, dir 1");
    EXPECT_EQ(anim(0x5700)->step_frames, 0);
    for (u16 dropped : {0x5400, 0x5500, 0x5BC8, 0x5600}) EXPECT_EQ(anim(dropped), nullptr) << dropped;
    for (size_t i = 1; i < set.animations.size(); ++i)
        ASSERT_LT(set.animations[i - 1].address, set.animations[i].address);
}

TEST(AnimRanges, OneTableForTheProgram) {
    std::vector<sprites::AnimRange> const& r = sprites::anim_ranges();
    EXPECT_EQ(&r, &sprites::anim_ranges());
    ASSERT_EQ(r.size(), 53u);
    EXPECT_EQ(r[0].start, 0x4000);
    EXPECT_EQ(r[0].directions, 16);
    EXPECT_STREQ(r[36].name, "kyx logo");
    EXPECT_EQ(r[36].start, 0x5720);
    EXPECT_TRUE(r[36].screen);
    EXPECT_EQ(r[52].end, 0x5B80);
    for (size_t i = 1; i < r.size(); ++i) EXPECT_LE(r[i - 1].end, r[i].start);
}
