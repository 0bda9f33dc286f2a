// Object starts, the points sign, the wandering objects and the chaser of the high fixed
// program, against recording stand-ins of the map-object and sound routines.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 START_OBJECT = 0xD47C, START_OBJECT4 = 0xF064, SPAWN_COUNTED = 0xD35E;
constexpr u16 COUNTDOWN = 0xE036, SET_MOTION = 0xE13A;
constexpr u16 QUEUE_SOUND = 0x8E78, RELEASE_DEFINITION = 0xBF18, SHOW_OBJECT = 0xB4B6;
constexpr u16 NEXT_RANDOM = 0x9152, ADD_MAP_OBJECT = 0xCE24, CREATE_MAP_OBJECT = 0xC4E4;
constexpr u16 CHASER_STEP = 0x5018;  // A7
constexpr u16 TYPES_A = 0x0000, TYPES_B = 0x0400;

// Arguments of one add_map_object call.
struct Added {
    // Kept in the order of the argument words on the stack. In the cases below, kinds 1 to 10 are
    // added with persistent 1, while higher kinds and the chaser use 0.
    u16 persistent, descriptor, type;
    // Needed so that whole vectors of calls can be compared by EXPECT_EQ.
    bool operator==(const Added&) const = default;
};

class ObjectStarts : public testing::Test {
protected:
    LogicHarness h;
    std::vector<u16> sounds, released;
    std::vector<Added> added;
    u16 add_result = 0;
    void SetUp() override {
        h.stand_in_args("F", QUEUE_SOUND, [this](const logic::Args& a) {
            sounds.push_back(t11rt::rw(static_cast<u16>(a.sp + 2)));
            return T.r[0];
        });
        h.stand_in_args("F", RELEASE_DEFINITION, [this](const logic::Args&) {
            // The slot to release is taken from the current_map_slot word in RAM, not from an
            // argument, so this records what the caller stored there before calling.
            released.push_back(t11rt::rw(ram::current_map_slot));
            return T.r[0];
        });
        h.stand_in_args("F", ADD_MAP_OBJECT, [this](const logic::Args& a) {
            auto w = [&](int k) { return t11rt::rw(static_cast<u16>(a.sp + 2 + 2 * k)); };
            added.push_back({w(0), w(1), w(2)});
            return add_result;
        });
        T.r[6] = 0x0F00;
        h.select_banks(0x3800, 0x3C00);
    }
};

// Type 0x90 has its high bit set, so a signed index would read below the tables. Its start-sound
// byte 3 selects the entry at 0xFDED + 3, which is 0x5A; type 0x12 has the byte 0 and must stay
// silent.
TEST_F(ObjectStarts, StartObjectRestartsFromItsType) {
    h.image.window16(TYPES_B, u16(0x6046 + 2 * 0x90), 0x6ABC);  // type 0x90 (taken unsigned)
    h.image.window16(TYPES_B, u16(0x6046 + 2 * 0x12), 0x6DEF);
    h.image.window8(TYPES_B, u16(0x6567 + 0x90), 3);
    h.image.fixed8(0xFDED + 3, 0x5A);
    for (u8 type : {u8(0x90), u8(0x12)}) {
        sounds.clear();
        released.clear();
        h.set_ram8(ram::obj_type.at(9), type);
        h.set_ram8(ram::obj_map_slot.at(9), 0xC8);
        h.set_ram8(ram::obj_flags.at(9), 0x81);
        // All bits are set beforehand, so the expected 0x00C8 proves that the whole word is
        // written and that the byte 0xC8 is not sign-extended.
        h.set_ram16(ram::current_map_slot, 0xFFFF);
        T.r[1] = 0x1111, T.r[2] = 0x2222, T.r[3] = 0x3333;
        h.push_args({9});
        ASSERT_TRUE(h.call(START_OBJECT).finished);
        EXPECT_EQ(h.ram8(ram::obj_frame.at(9)), 8);
        EXPECT_EQ(h.ram8(ram::obj_frame2.at(9)), 8);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(9)), type == 0x90 ? 0x6ABC : 0x6DEF);
        // 0x81 with bits 0x18 added; the old bits are kept.
        EXPECT_EQ(h.ram8(ram::obj_flags.at(9)), 0x99);
        if (type == 0x90) {
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_EQ(sounds[0] & 0xFF, 0x5A);
        } else {
            EXPECT_TRUE(sounds.empty()) << "start-sound byte 0";
        }
        EXPECT_EQ(released, std::vector<u16>{0x00C8});
        EXPECT_EQ(h.ram16(ram::bank_a_copy), TYPES_A) << "the type banks stay";
        EXPECT_EQ(h.ram16(ram::bank_b_copy), TYPES_B);
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[2], 0x2222);
        EXPECT_EQ(T.r[3], 0x3333);
        h.set_ram16(0x0F00 - 2, 0);
        // push_args leaves the argument on the stack, so the pointer is put back before the next
        // type is pushed.
        T.r[6] = 0x0F00;
    }
}

// The result is limited to 9 (12 becomes 9), a negative one starts nothing, and at level 7 a
// result of 4 turns into -1 and starts nothing either. If slot 4 is already in use the sign's data
// are still rewritten, but the old type stays and show_object is not called again.
TEST_F(ObjectStarts, PointsSignBesideTheSkater) {
    h.stand_in_args("F", SHOW_OBJECT, [](const logic::Args& a) {
        EXPECT_EQ(t11rt::rw(static_cast<u16>(a.sp + 2)), 4);
        // Spoils the bank setting on purpose: only if the routine under test selects 0x3800 again
        // after the call do the copy and the board's bank pass the checks at the end of the case.
        t11rt::ww(ram::bank_a_copy, 0x0000);  // show_object borrows the windows
        t11rt::ww(0x1400, 0x0000);
        return T.r[0];
    });
    struct Case { u8 level; s16 result; u8 terrain; u8 slot4_type; s16 r0; bool started, shown; };
    for (const Case& c : {Case{3, 5, 0, 0, 5, true, true},
                          Case{3, 12, 4, 0, 9, true, true},
                          Case{3, 9, 5, 0, 9, true, true},
                          Case{3, 0, 0xFF, 0, 0, true, true},     // terrain type 7 (bits 0-2)
                          Case{3, -3, 0, 0, -3, false, false},
                          Case{7, 4, 0, 0, -1, false, false},
                          Case{3, 2, 0, 0x22, 2, true, false}}) { // slot 4 in use: no second show
        h.calls.clear();
        h.select_banks(0x3800, 0x3C00);
        // Clears what the previous case left from the object types up to 0x0808, or its started
        // sign would make slot 4 look occupied.
        for (u16 a = ram::obj_type; a < 0x0808; ++a) h.set_ram8(a, 0);
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::terrain_code, c.terrain);
        h.set_ram8(ram::obj_type.at(4), c.slot4_type);
        h.set_ram16(ram::obj_x.at(0), 0x1000);
        h.set_ram16(ram::obj_y.at(0), 0x2000);
        h.set_ram16(ram::obj_height.at(0), 0x0123);
        h.set_ram8(ram::obj_mode.at(0), 0xFF);
        // This 9 and the shape 0x5555 below are markers: a started sign must clear both, and a
        // refused one must leave the shape as it is.
        h.set_ram8(ram::obj_frame3.at(4), 9);
        h.set_ram16(ram::obj_shape.at(4), 0x5555);
        T.r[6] = 0x0F00;
        h.push_args({u16(c.result)});
        ASSERT_TRUE(h.call(START_OBJECT4).finished);
        EXPECT_EQ(s16(T.r[0]), c.r0) << c.result;
        // The limit is applied to the argument word on the stack itself, so a caller that looks
        // there afterwards finds 9 and not 12.
        EXPECT_EQ(s16(h.ram16(0x0F00 - 2)), c.r0) << "the argument as adjusted";
        EXPECT_EQ(h.count(SHOW_OBJECT), c.shown ? 1 : 0) << c.result;
        if (!c.started) {
            EXPECT_EQ(h.ram16(ram::obj_info.at(4)), 0) << c.result;
            EXPECT_EQ(h.ram16(ram::obj_shape.at(4)), 0x5555);
            continue;
        }
        // Only the low three bits count, so 0xFF is terrain 7. From 5 up the sign sits 0xB00
        // beyond the skater's y instead of 0x300: 0x2000 becomes 0x2B00.
        const bool high_terrain = (c.terrain & 7) >= 5;
        EXPECT_EQ(h.ram16(ram::obj_info.at(4)), 30);
        EXPECT_EQ(h.ram16(ram::obj_screen_x.at(4)), 0x8040);
        EXPECT_EQ(h.ram16(ram::obj_x.at(4)), 0x1400);
        EXPECT_EQ(h.ram16(ram::obj_y.at(4)), high_terrain ? 0x2B00 : 0x2300) << int(c.terrain);
        EXPECT_EQ(h.ram16(ram::obj_height.at(4)), 0x0123);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(4)), 0x576A);
        EXPECT_EQ(h.ram8(ram::obj_map_slot.at(4)), u8(c.r0));
        EXPECT_EQ(h.ram8(ram::obj_frame.at(4)), 3);
        EXPECT_EQ(h.ram8(ram::obj_frame2.at(4)), 3);
        EXPECT_EQ(h.ram8(ram::obj_frame3.at(4)), 0);
        EXPECT_EQ(h.ram16(ram::obj_shape.at(4)), 0);
        EXPECT_EQ(h.ram8(ram::obj_mode.at(4)), 0xE0);
        EXPECT_EQ(h.ram8(ram::obj_flags.at(4)), 0x18);
        EXPECT_EQ(h.ram8(ram::obj_type.at(4)), c.shown ? 0x53 : c.slot4_type);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
    }
}

// The wandering objects: kind lists, masks and types in ROM; the random byte from a stand-in.
class WanderingObjects : public ObjectStarts {
protected:
    u8 random = 0;
    void SetUp() override {
        // The base setup has to run too, since it installs the recording add routine and sets the
        // stack pointer and banks.
        ObjectStarts::SetUp();
        h.stand_in("F", NEXT_RANDOM, [this] { T.r[0] = random; });
        for (int k = 1; k <= 19; ++k) {
            h.image.fixed8(u16(0xFD95 + k), 0x0F);
            // Lists lie 0x40 bytes apart and hold 32 words, 16 before the address and 16 from it
            // on, so neighbours meet without overlapping and a negative index still reads a word
            // of its own kind.
            const u16 list = u16(0x7000 + 0x40 * k);
            h.image.window16(TYPES_B, u16(0x6948 + 2 * k), list);
            for (int i = -16; i < 16; ++i)
                h.image.window16(TYPES_B, u16(list + 2 * i), u16(k << 9 | (i & 0x1FF)));
            // Kinds from 11 up have one type each, whatever the stage. Kinds 1 to 10 take theirs
            // from a list chosen by the stage, filled in below for stage 3.
            if (k >= 11) h.image.window8(TYPES_B, u16(0x6935 + k), u8(0x60 + k));
        }
        h.image.window16(TYPES_B, u16(0x6862 + 2 * 3), 0x6F00);  // stage 3's types of kinds 1-10
        for (int k = 1; k <= 10; ++k) h.image.window8(TYPES_B, u16(0x6F00 + k - 1), u8(0x40 + k));
        h.set_ram8(ram::stage, 3);
        h.set_ram16(ram::tile_bank_b, 2);  // zone 1
        // The view: bits 4-8 from 0x040 below 0x080, bits 0-3 from 4 to 8.
        h.set_ram16(ram::view_window.at(0), 0x040);
        h.set_ram16(ram::view_window.at(1), 0x080);
        h.set_ram16(ram::view_window.at(2), 4);
        h.set_ram16(ram::view_window.at(3), 8);
        for (int k = 1; k <= 22; ++k) h.set_ram8(u16(ram::event_counts + k), 0);
    }
    // Keeps event_total equal to the sum of the counters it sets. It does not clear other kinds,
    // so counters from an earlier case have to be reset by SetUp first.
    void counts(const std::vector<std::pair<int, u8>>& ks) {
        u8 total = 0;
        for (auto [k, n] : ks) {
            h.set_ram8(u16(ram::event_counts + k), n);
            total = u8(total + n);
        }
        h.set_ram8(ram::event_total, total);
    }
    // Empties the recorded calls as well as the adds, because the tests count how many random
    // bytes this one run drew.
    void run() {
        added.clear();
        h.calls.clear();
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(SPAWN_COUNTED).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
};

// Kinds are tried from the highest down, with one random byte drawn for each kind that has
// something waiting, until one is placed. Only a successful add lowers that kind's counter and the
// total, each by one.
TEST_F(WanderingObjects, HighestKindWithAnAcceptedCellIsServed) {
    // Nothing to place: no random byte is drawn.
    counts({});
    h.set_ram8(ram::event_total, 0);
    run();
    EXPECT_EQ(h.count(NEXT_RANDOM), 0);
    EXPECT_TRUE(added.empty());

    struct Case {
        std::vector<std::pair<int, u8>> kinds;
        u8 work, random, mask_kind, mask;
        u16 add_result;
        std::vector<Added> want;
        int placed_kind;  // 0: none
        int tries;        // random bytes drawn
    };
    // Descriptor of kind k at index i: k << 9 | i (bits 0-3 the cell column, 4-8 its row).
    const Case cases[] = {
        // Kind 12, index 5: column 5 is inside 4-8 but row bits 0 are below 0x040: accepted.
        {{{12, 2}, {3, 1}}, 0, 5, 0, 0, 0, {{0, 12 << 9 | 5, 0x6C}}, 12, 1},
        // Kind 15's cell 0x0044 is in the view: refused; kind 2 (index 4, zone 0, not the
        // player's zone 1) is persistent with the stage's type.
        {{{15, 1}, {2, 1}}, 0, 0x0A, 0, 0, 0, {{1, 2 << 9 | 4, 0x42}}, 2, 2},
        // Kind 1 in the player's zone (index 0x15): refused, nothing placed.
        {{{1, 1}}, 0, 0x15, 1, 0x3F, 0, {}, 0, 1},
        // A refused add leaves its counter and passes to the next kind.
        {{{11, 1}, {10, 1}}, 0, 2, 0, 0, 1, {{0, 11 << 9 | 2, 0x6B}, {1, 10 << 9 | 4, 0x4A}}, 0, 2},
        // A mask with bit 7 lets the index go negative: -14 reads below the list.
        {{{5, 1}}, 0, 0xF2, 5, 0xFF, 0, {{1, 5 << 9 | (-14 & 0x1FF), 0x45}}, 5, 1},
        // The random byte adds to the running byte 0x0E92 (8 bits).
        {{{19, 1}}, 0xFE, 0x03, 0, 0, 0, {{0, 19 << 9 | 1, 0x73}}, 19, 1},
    };
    for (const Case& c : cases) {
        // Run again for each case because cases change a mask and the counters; without it the
        // mask 0x3F or 0xFF would carry over into later cases.
        SetUp();
        if (c.mask_kind) h.image.fixed8(u16(0xFD95 + c.mask_kind), c.mask);
        // Row bits 0x040 and column 4 both fall inside the view, which makes this the one cell of
        // kind 15 that is sure to be refused in the second case.
        h.image.window16(TYPES_B, u16(0x7000 + 0x40 * 15 + 2 * 0x0A), 0x0044);
        counts(c.kinds);
        h.set_ram8(ram::spawn_counted_work, c.work);
        random = c.random;
        add_result = c.add_result;
        const u8 total = h.ram8(ram::event_total);
        run();
        EXPECT_EQ(added, c.want) << int(c.random);
        EXPECT_EQ(h.count(NEXT_RANDOM), c.tries);
        // Each draw adds to the byte, even if the cell is then refused. It wraps at 8 bits: 0xFE +
        // 3 gives 1, the index kind 19 is served from.
        EXPECT_EQ(h.ram8(ram::spawn_counted_work), u8(c.work + c.tries * c.random));
        for (auto [k, n] : c.kinds)
            EXPECT_EQ(h.ram8(u16(ram::event_counts + k)), k == c.placed_kind ? n - 1 : n) << k;
        EXPECT_EQ(h.ram8(ram::event_total), c.placed_kind ? total - 1 : total);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), TYPES_B);
    }
}

// The count stands still in game state 2, with skater state 1, or while slot 7 is occupied.
// Otherwise it drops by one and the chaser is released on reaching 0; as the decrement comes
// before the test, a count of 0 becomes 0xFFFF and releases nothing.
TEST_F(ObjectStarts, ChaserReleasedWhenTheCountRunsOut) {
    std::vector<u16> step_banks;
    h.stand_in_args("F", CREATE_MAP_OBJECT, [](const logic::Args&) {
        t11rt::RAM[ram::obj_type.at(7)] = 4;
        // Bit 7 is set here so that the later check for 0x05 shows it being cleared after the
        // object is created.
        t11rt::RAM[ram::obj_frame.at(7)] = 0x85;
        return T.r[0];
    });
    h.stand_in_args("A7", CHASER_STEP, [&](const logic::Args&) {
        step_banks.push_back(t11rt::rw(ram::bank_a_copy));
        step_banks.push_back(t11rt::rw(ram::bank_b_copy));
        return T.r[0];
    });
    h.image.window16(0x3800, CHASER_STEP, 0);
    struct Hold { u8 state, skater, slot7; };
    for (Hold c : {Hold{2, 0, 0}, Hold{1, 1, 0}, Hold{1, 0, 9}}) {
        h.set_ram8(ram::game_state, c.state);
        h.set_ram8(ram::skater_state, c.skater);
        h.set_ram8(ram::obj_type.at(7), c.slot7);
        h.set_ram16(ram::chaser_countdown, 1);
        ASSERT_TRUE(h.call(COUNTDOWN).finished);
        EXPECT_EQ(h.ram16(ram::chaser_countdown), 1) << int(c.state) << int(c.skater) << int(c.slot7);
    }
    h.set_ram8(ram::game_state, 1);
    h.set_ram8(ram::skater_state, 0);
    h.set_ram8(ram::obj_type.at(7), 0);
    h.set_ram16(ram::chaser_countdown, 0);
    h.call(COUNTDOWN);
    EXPECT_EQ(h.ram16(ram::chaser_countdown), 0xFFFF) << "0 counts from 0xFFFF";
    EXPECT_TRUE(added.empty());

    std::vector<int> shapes;
    // Each release moves to the next of six shapes, with 5 followed by 0, so five releases from 3
    // give 4, 5, 0, 1, 2.
    h.set_ram8(ram::chaser_shape, 3);
    for (int release = 0; release < 5; ++release) {
        added.clear();
        h.set_ram8(ram::obj_type.at(7), 0);
        h.set_ram16(ram::chaser_countdown, 2);
        h.call(COUNTDOWN);
        EXPECT_TRUE(added.empty());
        EXPECT_EQ(h.ram16(ram::chaser_countdown), 1);
        h.set_ram8(ram::obj_mode.at(7), 0x05);
        h.set_ram8(ram::chaser_tier, 6);
        h.set_ram16(ram::state_timer, 0);
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(COUNTDOWN).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(added, (std::vector<Added>{{0, 0, 4}}));
        EXPECT_EQ(h.ram8(ram::obj_mode.at(7)), 0xC5);
        EXPECT_EQ(h.ram8(ram::obj_frame.at(7)), 0x05);
        // 0xFF matches none of the 16 directions, so the next motion call sees a change of
        // direction and loads an animation.
        EXPECT_EQ(h.ram8(ram::obj_frame4.at(7)), 0xFF);
        EXPECT_EQ(h.ram8(ram::chaser_tier), 1);
        EXPECT_EQ(h.ram16(ram::chaser_countdown), 0);
        EXPECT_EQ(h.ram16(ram::state_timer), 250);
        shapes.push_back(h.ram8(ram::chaser_shape));
    }
    EXPECT_EQ(shapes, (std::vector<int>{4, 5, 0, 1, 2}));
    // Two bank words are recorded for each step, so ten entries mean exactly one step per release.
    EXPECT_EQ(step_banks.size(), 10u);
    for (size_t i = 0; i < step_banks.size(); i += 2) {
        EXPECT_EQ(step_banks[i], 0x3800);
        EXPECT_EQ(step_banks[i + 1], 0x3C00);
    }
}

// Velocity is twice the table speed plus the given offset: direction 5, tier 2 reads 0x502 (1282),
// so dx 3 gives 2567, and y, with -1282 and dy -4, gives -2568. The animation is reloaded only if
// the direction differs from the one remembered in obj_frame4.
TEST_F(ObjectStarts, ChaserMotionFromTheSpeedTablesAndFormations) {
    for (int d = 0; d < 16; ++d)
        for (int t = 0; t < 8; ++t) {
            // Each word spells out its own direction and tier, so a wrong index shows up in the
            // result. The 16 rows of 8 words fill 0x100 bytes, which puts the y table right behind
            // the x table.
            h.image.window16(0x2400, u16(0x4138 + 2 * (8 * d + t)), u16(0x100 * d + t));
            h.image.window16(0x2400, u16(0x4238 + 2 * (8 * d + t)), u16(-(0x100 * d + t)));
        }
    for (int f = 0; f < 5; ++f)
        for (int k = 0; k < 8; ++k) h.image.window16(TYPES_A, u16(0x5238 + 2 * (8 * f + k)), u16(0xA000 + 0x10 * f + k));
    // Formations 5 to 7 have a single word each and follow directly on the five full rows: 0x5238
    // + 5 * 16 = 0x5288, which is 0x527E + 2 * 5.
    for (int f = 5; f < 8; ++f) h.image.window16(TYPES_A, u16(0x527E + 2 * f), u16(0xB000 + f));
    // Formation by chaser shape, used from tier 4 up. Within a full row the word is picked by half
    // the direction: shape 0 with direction 7 takes formation 1, word 3, which is 0xA013.
    h.image.fixed_bytes(0xFE18, {1, 4, 5, 7, 2, 3});
    struct Case { u16 direction, tier; s16 dx, dy; u8 previous, shape; u16 anim; };
    for (const Case& c : {Case{5, 2, 3, -4, 0xFF, 2, 0xA002},   // tier 3 or less: formation 0
                          Case{9, 3, 0, 0, 0xFF, 1, 0xA004},
                          Case{9, 4, 0, 0, 0xFF, 1, 0xA044},   // shape 1: formation 4
                          Case{7, 7, 1, 1, 0xFF, 0, 0xA013},   // formation 1
                          Case{3, 5, 0, 0, 0xFF, 2, 0xB005},   // formation 5: one animation
                          Case{3, 5, 0, 0, 0xFF, 3, 0xB007},
                          Case{3, 5, 10, 10, 3, 3, 0x7777}}) { // same direction: velocity only
        h.set_ram16(ram::obj_anim.at(7), 0x7777);
        h.set_ram8(ram::obj_frame.at(7), 9);
        h.set_ram8(ram::obj_frame2.at(7), 9);
        h.set_ram8(ram::obj_frame4.at(7), c.previous);
        h.set_ram8(ram::chaser_shape, c.shape);
        // Other banks are selected first, so the checks below prove that the routine itself leaves
        // 0x3800 and 0x3C00 behind.
        h.select_banks(0x1000, 0x1400);
        T.r[2] = 0x2222;
        T.r[6] = 0x0F00;
        h.push_args({c.direction, c.tier, u16(c.dx), u16(c.dy)});
        ASSERT_TRUE(h.call(SET_MOTION).finished);
        const s16 sx = s16(0x100 * c.direction + c.tier);
        EXPECT_EQ(s16(h.ram16(ram::obj_vx.at(7))), s16(2 * sx + c.dx)) << c.direction;
        EXPECT_EQ(s16(h.ram16(ram::obj_vy.at(7))), s16(-2 * sx + c.dy)) << c.direction;
        EXPECT_EQ(h.ram16(ram::obj_anim.at(7)), c.anim) << c.direction << " tier " << c.tier;
        const bool changed = c.previous != c.direction;
        EXPECT_EQ(h.ram8(ram::obj_frame.at(7)), changed ? 4 : 9);
        EXPECT_EQ(h.ram8(ram::obj_frame2.at(7)), changed ? 4 : 9);
        EXPECT_EQ(h.ram8(ram::obj_frame4.at(7)), c.direction);
        EXPECT_EQ(T.r[0], 0x3C00);
        EXPECT_EQ(T.r[2], 0x2222);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
    }
}

}  // namespace
