// Take-off, touch-down, crash, wobbly landing, wall bounce and glance, each against the
// physics page's tables with the callees outside them recorded.
#include "banka_support.h"
#include "runtime/t11rt.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace banka;

constexpr u16 TAKE_OFF = 0x9FB4, TOUCH_DOWN = 0xA090, LAND = 0xA2F0, PHASE10 = 0xA45A;
constexpr u16 BOUNCE = 0x9E96, DEFLECT = 0x9EEE;
constexpr u16 MOVE_ON_OBJECT = 0xD742, SLOPE_OF_OBJECT = 0xD6BE, PROJECT_SPEED = 0x410C;
constexpr u16 HINTS = 0x7E54, PARK_LEVEL = 0x90BA, NEXT_RANDOM = 0x9152;

class Landing : public BankA {
protected:
    std::vector<u16> hints;      // arguments of hint_countdowns
    s16 projected = 0;           // speed project_speed leaves
    bool project = false;

    void SetUp() override {
        BankA::SetUp();
        T.r[6] = 0x017E;
        for (u16 a : {MOVE_ON_OBJECT, SLOPE_OF_OBJECT}) h.stand_in("F", a);
        h.stand_in("B6", HINTS, [this] { hints.push_back(t11rt::rw(T.r[6] + 2u)); });
        h.stand_in("A7", PROJECT_SPEED, [this] {
            if (project) h.set_ram16(ram::skater_speed, u16(projected));
        });
        h.stand_in("F", PARK_LEVEL, [] { T.r[0] = 2; });
        // A fixed number in r0 keeps whatever is drawn from it the same on each run.
        h.stand_in("F", NEXT_RANDOM, [] { T.r[0] = 0x1E; });
        // Flat ground: vectors by direction, take-off bytes and climb factors by index.
        for (int i = 0; i < 672; ++i) {
            // The three word tables lie back to back: 672 words are 0x540 bytes, which leads from
            // 0x6048 to 0x6588 and on to 0x6AC8. The values repeat every sixteen entries, so only
            // the direction shows in a result; direction 3 gives 0x3400 here and 0x0C00 in the
            // second table.
            physics16(u16(0x6048 + 2 * i), u16(0x4000 - 0x400 * (i & 15)));
            physics16(u16(0x6588 + 2 * i), u16(0x0400 * (i & 15)));
            physics16(u16(0x6AC8 + 2 * i), 0);
            physics8(u16(0x7668 + i), u8(i & 7));
        }
        for (int i = 0; i < 544; ++i) {
            // The table holds the factor less one: 0xBF is 191, and take-off is expected to leave
            // 192 in air_speed_factor.
            physics8(u16(0x7008 + i), u8(0xBF));          // factor 192
            // Each climb factor carries its own index, so a lookup at the wrong entry changes the
            // expected climb.
            physics16(u16(0x7228 + 2 * i), u16(0x3000 + i));
        }
        for (int k = 0; k < 4; ++k) {
            // Neighbouring entries differ in each of these tables, so reading with the wrong
            // equipment number shows up as a wrong limit or time.
            physics16(u16(0x7C90 + 2 * k), u16(600 + 100 * k));  // impact limits
            physics16(u16(0x7C98 + 2 * k), u16(-200 - 10 * k));  // lowest landing vz
            physics8(u16(0x7CAC + k), u8(40 + k));
            // Entry 1 is 6, the value that the tumble in Crash expects at 0x0792 and 0x0772.
            h.image.fixed8(u16(0xFCD0 + k), u8(2 + 4 * k));
            h.image.fixed8(u16(0xFCF6 + k), u8(0x50 + k));
        }
        // Entry 0 is 1000, which the touch-down cases at 1001 and -1001 exceed by just one.
        for (int i = 0; i < 32; ++i) physics16(u16(0x7BE8 + 2 * i), u16(1000 + 10 * i));
        // The low digit is the direction, so a tumble towards 11 must end with 0x600B in the
        // animation word.
        for (int d = 0; d < 16; ++d) h.image.window16(0, u16(0x4488 + 2 * d), u16(0x6000 + d));
        for (int f = 0; f < 16; f += 2) {
            // Only even offsets are filled: facing 7 must be rounded down to offset 6. The two
            // tables differ in their high byte, which tells the two wobble signs apart.
            h.image.window16(0, u16(0x4EAC + f), u16(0x7100 + f));
            h.image.window16(0, u16(0x4EBC + f), u16(0x7200 + f));
        }
        // Byte i has just bit i set, the same mask that crossed() builds from n & 7.
        for (int i = 0; i < 8; ++i) h.image.fixed8(u16(0xFC74 + i), u8(1 << i));
        h.set_ram8(ram::skater_air, 1);
        h.set_ram8(ram::equipment + 1, 1);  // helmet 1: impact limit 700, vz limit -210
        h.set_ram8(ram::equipment + 2, 2);  // pads 2: 42 frames down
    }
    // The bitmap bit of (facing, direction) set.
    void crossed(int facing, int direction) {
        const int n = 16 * facing + direction;
        physics8(u16(0x7988 + (n >> 3)), u8(1 << (n & 7)));
    }
};

// The expected values are recomputed from the SetUp tables. For speed 800 in direction 3 the
// scaled speed is 800 * 192 >> 8 = 600, the climb is 600 * 0x3003 with 112 in the high word and
// 135 in the byte below it, and the x velocity is 800 * 0x3400 >> 16 = 162.
TEST_F(Landing, TakeOff) {
    struct Case {
        s16 speed;
        u8 direction, level, contact;
        u16 gravity;
    };
    const Case CASES[] = {
        {800, 3, 0, 0, 12},
        {-500, 3, 0, 0, 12},    // reversed first
        {1200, 14, 4, 1, 9},    // level 4: no snapshot; riding an object; patched gravity
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.speed);
        sounds.clear();
        h.calls.clear();
        // Take-off has to leave both windows as it found them; the bank checks at the end of the
        // case compare with these two values.
        h.select_banks(0x0800, 0x0C00);
        h.set_ram8(ram::skater_air, 1);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram8(ram::skater_direction, c.direction);
        h.set_ram8(ram::terrain_code, 0);
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::contact_object, c.contact);
        h.set_ram16(ram::dial_angle, 100);
        h.set_ram8(ram::skater_flags + 3, 5);
        // Marker values: 0x7777 must survive when no snapshot is taken, and 0x1111 must be cleared
        // to 0.
        h.set_ram16(0x0FAA, 0x7777);
        h.set_ram16(ram::takeoff_values, 0x1111);
        // The gravity is a global shared with other tests, so it is put back as soon as the
        // routine has run.
        const u16 saved_gravity = t11rt::g_patch_gravity;
        t11rt::g_patch_gravity = c.gravity;
        run(TAKE_OFF);
        t11rt::g_patch_gravity = saved_gravity;
        // Directions count sixteen to a full turn, so ^ 8 turns half way round: -500 in direction
        // 3 becomes 500 in direction 11.
        const int d = c.speed < 0 ? c.direction ^ 8 : c.direction;
        const s16 v = s16(std::abs(c.speed));
        const s16 scaled = s16(s32(v) * 192 >> 8);
        const s32 climb = s32(scaled) * s16(0x3000 + d);
        EXPECT_EQ(h.ram8(ram::skater_air), 0);
        EXPECT_EQ(h.ram8(ram::skater_direction), d);
        EXPECT_EQ(h.ram16(ram::parked_speed), u16(v));
        EXPECT_EQ(h.ram16(ram::air_speed_factor), 192);
        EXPECT_EQ(s16(h.ram16(ram::skater_speed)), scaled);
        EXPECT_EQ(h.ram16(ram::obj_vz), u16(climb >> 16));
        EXPECT_EQ(h.ram8(ram::obj_frac_vz), u8(climb >> 8));
        const s32 vx = s32(v) * s16(0x4000 - 0x400 * d);  // velocity at the speed before scaling
        EXPECT_EQ(h.ram16(ram::obj_vx), u16(vx >> 16));
        EXPECT_EQ(h.ram16(ram::vertical_accel), c.gravity);
        // Twice the 100 placed in dial_angle.
        EXPECT_EQ(h.ram16(ram::takeoff_values + 4), 200);
        EXPECT_EQ(h.ram16(ram::takeoff_values), 0);
        EXPECT_EQ(h.ram8(ram::skater_flags + 3), 0);
        EXPECT_EQ(h.ram16(0x0FAA), c.level == 4 ? 0x7777 : u16(c.speed));  // before the reversal
        EXPECT_EQ(sounds, std::vector<u8>{0x4A});
        EXPECT_EQ(h.count(MOVE_ON_OBJECT), c.contact ? 1 : 0);
        EXPECT_EQ(h.count(SLOPE_OF_OBJECT), c.contact ? 1 : 0);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x0800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0C00);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x0C00));
    }
    // A wall underfoot in the air: factor 0, no speed and no climb.
    h.set_ram8(ram::terrain_code, 0x0F);
    // The rest of RAM is as the last case left it, with level 4, contact object 1, direction 14
    // and the air byte already 0.
    h.set_ram16(ram::skater_speed, 700);
    run(TAKE_OFF);
    EXPECT_EQ(h.ram16(ram::skater_speed), 0);
    EXPECT_EQ(h.ram16(ram::obj_vz), 0);
}

// The judgement: clean, wobbly or crashed, with the callees that decide it recorded.
TEST_F(Landing, TouchDownJudgement) {
    std::vector<std::vector<u16>> phase10_args, deflect_args;
    int lands = 0;
    h.stand_in("F", LAND, [&] { ++lands; h.set_ram8(ram::skater_state, 1); });
    h.stand_in("F", PHASE10, [&] {
        // The word nearest the stack pointer is the sign and the next one is the facing.
        phase10_args.push_back({t11rt::rw(T.r[6] + 2u), t11rt::rw(T.r[6] + 4u)});
    });
    h.stand_in("F", DEFLECT, [&] { deflect_args.push_back({t11rt::rw(T.r[6] + 2u)}); });
    // CLEAN also has its speed and direction checked. NONE means that neither LAND nor PHASE10 is
    // called, which is expected when the skater is already in state 1 or 3.
    enum Outcome { CLEAN, WOBBLE, CRASH, NONE };
    struct Case {
        u8 code, facing, direction, spin, state, mode, level;
        bool across;
        s16 speed, vz1, parked;
        Outcome outcome;
        s16 speed_after;
        u8 direction_after;
        // The sign follows facing minus direction, taken round the circle of sixteen: 2 - 14 = -12
        // counts as +4 and gives +1, while 2 - 5 = -3 gives -1.
        u16 sign;
    };
    // At speed 800, above the helmet's limit of 700, the fall decides: a vz1 of -210 still wobbles
    // and -300 crashes, except on level 3. On flat ground, 1001 is replaced by the parked speed of
    // 300 with the sign of the old speed kept.
    const Case CASES[] = {
        {0x00, 4, 4, 0, 0, 0, 0, false, 500, -50, 300, CLEAN, 500, 4, 0},
        {0x00, 6, 4, 0, 0, 0, 0, false, 1001, -50, 300, CLEAN, 300, 6, 0},    // over flat's limit
        {0x00, 6, 4, 0, 0, 0, 0, false, -1001, -50, 300, CLEAN, -300, 6, 0},
        {0x02, 6, 4, 0, 0, 2, 0, false, 100, -50, 300, CLEAN, 300, 6, 0},     // slope, slower
        {0x02, 6, 4, 0, 0, 0, 3, false, 100, -50, 300, CLEAN, 100, 6, 0},     // level 3 keeps
        {0x00, 2, 14, 0, 0, 0, 0, true, 650, -50, 300, WOBBLE, 650, 14, 1},   // s = -12: +1
        {0x00, 2, 5, 0, 0, 0, 0, true, 650, -50, 300, WOBBLE, 650, 5, u16(-1)},
        {0x00, 9, 5, 0, 0, 0, 0, true, 800, -210, 300, WOBBLE, 800, 5, 1},   // vz at the limit
        {0x00, 9, 5, 0, 0, 0, 3, true, 800, -300, 300, WOBBLE, 800, 5, 1},   // level 3
        {0x00, 9, 5, 0, 0, 0, 0, true, 800, -300, 300, CRASH, 800, 5, 0},    // impact
        {0x00, 4, 4, 1, 0, 0, 0, false, 500, -50, 300, CRASH, 500, 4, 0},    // a spin under way
        {0x00, 9, 5, 0, 3, 0, 0, true, 800, -300, 300, NONE, 800, 5, 0},
        {0x00, 9, 5, 0, 1, 0, 0, true, 800, -300, 300, NONE, 800, 5, 0},
        {0x2E, 4, 4, 0, 0, 0, 0, false, 500, -50, 300, CLEAN, 500, 4, 0},    // steep: downhill 14
    };
    int k = 0;
    for (const Case& c : CASES) {
        SCOPED_TRACE(k++);
        // The bitmap has 16 x 16 bits, so 32 bytes. Without this, a pair marked by an earlier case
        // would still count as across.
        for (int i = 0; i < 32; ++i) physics8(u16(0x7988 + i), 0);
        if (c.across) crossed(c.facing, c.direction);
        lands = 0;
        hints.clear();
        phase10_args.clear();
        deflect_args.clear();
        h.calls.clear();
        h.select_banks(0x3800, 0x3C00);
        // The terrain is passed as an argument, so the stored code gets a marker that must be
        // unchanged afterwards.
        h.set_ram8(ram::terrain_code, 0x55);
        h.set_ram8(ram::skater_air, 0);
        h.set_ram8(ram::skater_facing, c.facing);
        h.set_ram8(ram::skater_direction, c.direction);
        h.set_ram8(ram::skater_flags + 3, c.spin);
        h.set_ram8(ram::skater_state, c.state);
        h.set_ram8(ram::skater_motion_mode, c.mode);
        h.set_ram8(ram::level, c.level);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram16(ram::obj_vz.at(1), u16(c.vz1));
        h.set_ram16(ram::parked_speed, u16(c.parked));
        h.set_ram8(ram::contact_object, 0);
        h.set_ram8(ram::skater_move_flags, 0);
        h.set_ram16(ram::obj_height, 0x0345);
        run_args(TOUCH_DOWN, {c.code});
        EXPECT_EQ(h.ram8(ram::terrain_code), 0x55);
        EXPECT_EQ(h.ram8(ram::skater_air), 1);
        // Entry 3 has to receive the height that was set to 0x0345 before the run.
        EXPECT_EQ(h.ram16(ram::obj_height.at(3)), 0x0345);
        EXPECT_EQ(lands, c.outcome == CRASH ? 1 : 0);
        EXPECT_EQ(phase10_args.size(), c.outcome == WOBBLE ? 1u : 0u);
        if (c.outcome == WOBBLE && !phase10_args.empty()) {
            EXPECT_EQ(phase10_args[0], (std::vector<u16>{c.sign, c.facing}));
        }
        if (c.outcome == CLEAN) {
            EXPECT_EQ(s16(h.ram16(ram::skater_speed)), c.speed_after);
            EXPECT_EQ(h.ram8(ram::skater_direction), c.code == 0x2E ? 4 : c.facing);
        }
        EXPECT_EQ(deflect_args.size(), c.mode ? 1u : 0u);
        // The argument is the direction from before the landing: 4 in the slope cases, not the
        // facing of 6 that the skater ends up with.
        if (c.mode && !deflect_args.empty()) {
            EXPECT_EQ(deflect_args[0][0], c.direction);
        }
        std::vector<u16> want_hints;
        // A crash gives hint 1 with a spin under way and 2 on impact. Otherwise hint 0 is expected
        // unless the skater was already down in state 1, so state 3 still gets it.
        if (c.outcome == CRASH) want_hints.push_back(c.spin ? 1 : 2);
        if (c.outcome != CRASH && c.state != 1) want_hints.push_back(0);
        EXPECT_EQ(hints, want_hints);
        if (c.code == 0x2E) { EXPECT_EQ(h.ram8(ram::skater_flags + 5), 127); }
    }
    // Move flags 64: the skater's state is reset on the way down.
    h.stand_in("F", 0xE238);
    h.calls.clear();
    h.set_ram8(ram::skater_move_flags, 64);
    run_args(TOUCH_DOWN, {0x00});
    EXPECT_EQ(h.count(0xE238), 1);
}

// Two effects are checked in one run: the trail is filled from position tables, and the velocity
// of the object ridden on is taken off the skater's own.
TEST_F(Landing, TouchDownRespawnTrailAndRide) {
    h.stand_in("F", LAND);
    h.image.window8(0x2400, 0x4579 + 2, 5);
    h.set_ram8(ram::landing_mode, 1);
    // The three words at offset 12 must appear in all eight trail entries, so each has its own
    // value.
    physics16(0x7E50 + 12, 0x1111);
    physics16(0x7E8A + 12, 0x2222);
    physics16(0x7EC4 + 12, 0x3333);
    h.set_ram8(ram::level, 4);
    h.set_ram8(ram::landing_flag, 0);
    h.set_ram8(ram::skater_air, 0);
    h.set_ram8(ram::contact_object, 0x83);  // -125 taken signed: 2 x s reaches below the table
    h.set_ram16(ram::obj_vx, 0x0100);
    // The signed offset is 2 * -125 = -250. The word found there is subtracted: 0x0100 - 0x0030 =
    // 0x00D0 for x, and 0x0100 - 0xFFF0, that is minus -16, = 0x0110 for y.
    h.set_ram16(u16(ram::obj_vx - 250), 0x0030);
    h.set_ram16(ram::obj_vy, 0x0100);
    h.set_ram16(u16(ram::obj_vy - 250), 0xFFF0);
    run_args(TOUCH_DOWN, {0x00});
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(h.ram16(ram::trail_x.at(i)), 0x1111);
        EXPECT_EQ(h.ram16(ram::trail_y.at(i)), 0x2222);
        EXPECT_EQ(h.ram16(ram::trail_height.at(i)), 0x3333);
        EXPECT_EQ(h.ram8(ram::trail_terrain.at(i)), 0x78);
    }
    EXPECT_EQ(h.ram16(ram::obj_vx), 0x00D0);
    EXPECT_EQ(h.ram16(ram::obj_vy), 0x0110);
}

// Separates a slide, which keeps the animation tied to the facing, from a tumble, which takes its
// animation from the table by direction.
TEST_F(Landing, Crash) {
    struct Case {
        u8 air, code, level;
        s16 speed, vz1;
        u8 direction;
        s16 speed_after;
        u8 direction_after, sound;
        bool tumble;
    };
    // A slide holds the speed between 384 and 640: 300 is raised, 700 is cut and 500 stays. In the
    // air 900 becomes 352 and is then raised to 384. On the level 3 cases, twice the fall of 250
    // gives a floor of 500, so 200 is raised and 600 stays.
    const Case CASES[] = {
        {1, 0x02, 0, 300, 0, 3, 384, 3, 0x54, false},   // slide on a slope
        {1, 0x02, 0, 700, 0, 3, 640, 3, 0x54, false},
        {1, 0x00, 0, 500, 0, 3, 500, 3, 0x54, false},   // slow on flat ground
        {1, 0x00, 0, -700, 0, 3, 700, 11, 0x52, true},  // tumble: the helmet's speed
        {0, 0x00, 0, 900, 40, 3, 384, 3, 0x54, false},  // in the air: 352 first
        {2, 0x0D, 3, 200, -250, 6, 500, 6, 0x54, false},  // level 3 steep: from the fall
        {2, 0x0D, 3, 600, -250, 6, 600, 6, 0x54, false},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.speed);
        sounds.clear();
        h.select_banks(0x1800, 0x0C00);
        h.set_ram8(ram::skater_air, c.air);
        h.set_ram8(ram::terrain_code, c.code);
        h.set_ram8(ram::level, c.level);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram16(ram::obj_vz.at(1), u16(c.vz1));
        h.set_ram8(ram::skater_direction, c.direction);
        h.set_ram8(ram::skater_facing, 9);
        // Nonzero on purpose, as are the next two, so that the checks for 0 prove a clearing.
        h.set_ram16(ram::push, 55);
        h.set_ram16(ram::push + 2, 66);
        h.set_ram16(ram::rolling_sound_level, 3);
        run(LAND);
        EXPECT_EQ(h.ram8(ram::skater_state), 1);
        EXPECT_EQ(h.ram16(ram::getup_timer), 42);
        // Both 1 and 2 end as 1, so a crash also ends a wobble; a skater in the air stays there.
        EXPECT_EQ(h.ram8(ram::skater_air), c.air == 0 ? 0 : 1);
        EXPECT_EQ(h.ram8(ram::skater_flags + 5), 0xFF);
        EXPECT_EQ(h.ram16(ram::push), 0);
        EXPECT_EQ(h.ram16(ram::push + 2), 0);
        EXPECT_EQ(h.ram16(ram::rolling_sound_level), 0);
        EXPECT_EQ(s16(h.ram16(ram::skater_speed)), c.tumble ? 700 : c.speed_after);
        EXPECT_EQ(h.ram8(ram::skater_direction), c.direction_after);
        EXPECT_EQ(h.ram8(ram::skater_facing), c.direction_after);
        // The slide's value uses the facing of 9 from before the crash, though the facing itself
        // must end equal to the direction. The animation therefore has to be chosen before the
        // facing is overwritten.
        EXPECT_EQ(h.ram16(ram::obj_anim.at(2)),
                  c.tumble ? 0x6000 + c.direction_after : 0x4428 + 2 * 9);
        if (c.tumble) {
            EXPECT_EQ(h.ram8(0x0792), 6);
            EXPECT_EQ(h.ram8(0x0772), 6);
        }
        EXPECT_EQ(h.ram16(ram::obj_anim), 0x50FA);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(1)), 0x50FA);
        if (c.air == 0) { EXPECT_EQ(h.ram16(ram::obj_vz.at(1)), 0); }
        EXPECT_EQ(sounds, std::vector<u8>{c.sound});
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0C00);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1800));
    }
}

// Runs the real routine that the judgement test only records, once for each sign.
TEST_F(Landing, WobblyLanding) {
    for (s16 sign : {s16(-1), s16(1)}) {
        sounds.clear();
        h.select_banks(0x1800, 0x0C00);
        h.set_ram16(ram::push, 99);
        h.set_ram16(ram::frame_count, 0x0ABC);
        run_args(PHASE10, {7, u16(sign)});
        EXPECT_EQ(h.ram16(ram::obj_anim.at(1)), sign < 0 ? 0x7206 : 0x7106);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(2)), sign < 0 ? 0x42B6 : 0x42C6);
        EXPECT_EQ(h.ram16(ram::push), 0);
        EXPECT_EQ(h.ram8(ram::skater_phase), 10);
        EXPECT_EQ(h.ram8(ram::skater_move_flags), 10);
        EXPECT_EQ(h.ram8(0x07B1), 0);
        EXPECT_EQ(h.ram8(0x0791), 3);
        EXPECT_EQ(h.ram8(0x0771), 3);
        EXPECT_EQ(h.ram8(0x0772), 0);
        // An air value of 2 marks the wobble; the glance cases below use it to provoke a crash.
        EXPECT_EQ(h.ram8(ram::skater_air), 2);
        EXPECT_EQ(h.ram16(ram::saved_frame), 0x0ABC);
        EXPECT_EQ(sounds, std::vector<u8>{0x57});
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0C00);
    }
}

TEST_F(Landing, BounceAndGlance) {
    h.set_ram8(ram::terrain_code, 0x13);  // a slope: index 48 + 1 + direction
    physics16(0x79E8 + 4, 1);
    // With 63 the skater turns back, 3 ^ 8 = 11; any other argument tried here, such as 5, is
    // itself the new direction.
    for (u16 a : {u16(63), u16(5)}) {
        h.set_ram8(ram::skater_direction, 3);
        h.set_ram16(ram::skater_speed, u16(-900));
        h.set_ram16(ram::obj_vz.at(1), 30);
        h.select_banks(0x3800, 0x0C00);
        run_args(BOUNCE, {a});
        const int d = a == 63 ? 11 : 5;
        EXPECT_EQ(h.ram8(ram::skater_direction), d);
        EXPECT_EQ(h.ram16(ram::skater_speed), 352);
        const s32 vx = 352 * s32(s16(0x4000 - 0x400 * d));
        EXPECT_EQ(h.ram16(ram::obj_vx), u16(vx >> 16));        // flat velocity
        EXPECT_EQ(h.ram8(ram::terrain_code), 0x13);
        // The slope lookup uses 49 + d where the velocity uses d alone. For d = 11 that is 60,
        // whose low four bits are 12, giving 0x1000.
        EXPECT_EQ(h.ram16(ram::slope_vector), u16(0x4000 - 0x400 * ((49 + d) & 15)));
        EXPECT_EQ(h.ram16(ram::obj_vz.at(1)), 0);
        // A bounce leaves mode 2 and 6 in the wall state's second byte, while a glance leaves 1
        // and 8.
        EXPECT_EQ(h.ram8(ram::skater_motion_mode), 2);
        EXPECT_EQ(h.ram8(ram::wall_state + 1), 6);
    }

    int lands = 0;
    // This one only counts, so the speed checked after a crash is the one DEFLECT itself left.
    h.stand_in("F", LAND, [&] { ++lands; });
    struct Case {
        u16 a;
        s16 speed;
        u8 air, state;
        u8 wall;
        s16 speed_after;
        bool crash;
    };
    // Speeds below 352 in size are raised to it: 100 gives 352 and 500 stays. Going backwards
    // turns the wall direction round, 6 ^ 8 = 14. With 63 the wall direction is the current 3 and
    // the speed changes sign, so -10 gives 352, and 0 counts as forward and gives -352.
    const Case CASES[] = {
        {6, 100, 1, 0, 6, 352, false},
        {6, -100, 1, 0, 14, -352, false},
        {6, -500, 1, 0, 14, -500, false},
        {6, 500, 1, 0, 6, 500, false},
        {63, 0, 1, 0, 3, -352, false},
        {63, -10, 1, 0, 3, 352, false},
        {6, -100, 2, 0, 6, -352, true},    // wobbling backwards: reversed, then the crash
        {6, -100, 1, 1, 6, 352, false},    // down: reversed and forward
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.speed);
        lands = 0;
        h.set_ram8(ram::skater_direction, 3);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram8(ram::skater_air, c.air);
        h.set_ram8(ram::skater_state, c.state);
        // DEFLECT must preserve r2, which is checked after the run.
        T.r[2] = 0x2222;
        run_args(DEFLECT, {c.a});
        EXPECT_EQ(h.ram8(ram::wall_state), c.wall);
        EXPECT_EQ(s16(h.ram16(ram::skater_speed)), c.speed_after);
        EXPECT_EQ(lands, c.crash ? 1 : 0);
        EXPECT_EQ(h.ram8(ram::skater_motion_mode), 1);
        EXPECT_EQ(h.ram8(ram::wall_state + 1), 8);
        EXPECT_EQ(T.r[2], 0x2222);
    }
}

}  // namespace
