// Slope physics: the surface-direction index and the physics page's vectors, pulls and take-off
// factors; the velocity from the speed and the ridden object; the kick power and push speed.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 PHYSICS = 0x2C00;
constexpr u16 MOTION_PARAMS = 0x9B82, VELOCITY = 0x91A6, UPDATE_PUSH = 0x9236;

// Table values that name their index.
u16 vector_x(int i) { return u16(0x1000 + i); }
u16 vector_y(int i) { return u16(0x2000 + 3 * i); }
u16 vector_z(int i) { return u16(0xC000 + 5 * i); }
u8 air_byte(int i) { return u8(i * 7); }
u16 climb(int i) { return u16(0x8000 - 11 * i); }
u8 pull(int i) { return u8(0x80 + i); }

class SlopePhysics : public testing::Test {
protected:
    LogicHarness h;

    void SetUp() override {
        T.r[6] = 0x017E;
        for (int i = 0; i < 672; ++i) {
            h.image.window16(PHYSICS, u16(0x6048 + 2 * i), vector_x(i));
            h.image.window16(PHYSICS, u16(0x6588 + 2 * i), vector_y(i));
            h.image.window16(PHYSICS, u16(0x6AC8 + 2 * i), vector_z(i));
            h.image.window8(PHYSICS, u16(0x7668 + i), pull(i));
        }
        for (int i = 0; i < 544; ++i) {
            h.image.window8(PHYSICS, u16(0x7008 + i), air_byte(i));
            h.image.window16(PHYSICS, u16(0x7228 + 2 * i), climb(i));
        }
        // Offset words for the code's bits 3-7 taken as a signed field (-16 .. 15).
        for (int k = -16; k < 16; ++k) h.image.window16(PHYSICS, u16(0x79E8 + 2 * k), u16(k & 15) * 32);
        h.image.window_words(PHYSICS, 0x7C68, {300, 400, 500, 600});
        h.select_banks(0x0800, 0x0C00);
    }
    void call(u16 pc) {
        const u16 sp = T.r[6];
        T.r[1] = 0x1111, T.r[2] = 0x2222, T.r[3] = 0x3333, T.r[4] = 0x4444;
        ASSERT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], sp);
    }
};

TEST_F(SlopePhysics, IndexVectorsAndFactors) {
    struct Case {
        u8 code, direction, air, level, board;
        s16 speed;
        int index;
        s16 accel;  // the ground pull (on the ground)
    };
    const Case CASES[] = {
        {0x00, 5, 1, 0, 0, 0, 5, s8(pull(5))},                     // flat: the direction
        {0x38, 15, 1, 0, 0, 0, 15, s8(pull(15))},                  // flat of level 7
        {0x13, 2, 1, 0, 0, 0, 48 + 64 + 2, s8(pull(114))},         // slope 3, field 2
        {0x9E, 4, 0, 0, 0, 0, 96 + 32 * 3 + 4, 0},                 // bit 7: field -13 (13 & 15 = 3)
        {0x2F, 7, 0, 0, 0, 0, 544 + 16 * 5 + 7, 0},                // wall facing 5 in the air
        {0x17, 9, 1, 0, 0, 0, 544 + 32 + 9, s8(pull(585))},        // wall facing 2 on the ground
        {0x01, 0, 1, 3, 1, 399, 16, s16(s8(pull(16)) >> 1)},            // level 3 uphill pull halved
        {0x01, 0, 1, 3, 1, 400, 16, s8(pull(16))},                 // at the board's limit
        {0x01, 0, 1, 3, 1, 0, 16, s8(pull(16))},                   // standing
        {0x01, 0, 1, 2, 1, 100, 16, s8(pull(16))},                 // other levels
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.code) << " " << int(c.direction));
        h.set_ram8(ram::terrain_code, c.code);
        h.set_ram8(ram::skater_direction, c.direction);
        h.set_ram8(ram::skater_air, c.air);
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::equipment, c.board);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram16(ram::vertical_accel, 0x5555);
        h.set_ram16(ram::air_speed_factor, 0x5555);
        h.set_ram16(ram::air_climb_factor, 0x5555);
        call(MOTION_PARAMS);
        EXPECT_EQ(T.r[0], c.index);
        EXPECT_EQ(h.ram16(ram::slope_vector), vector_x(c.index));
        EXPECT_EQ(h.ram16(ram::slope_vector + 2), vector_y(c.index));
        EXPECT_EQ(h.ram16(ram::slope_vector + 4), vector_z(c.index));
        if (c.air) {
            EXPECT_EQ(h.ram16(ram::vertical_accel), u16(c.accel));
            EXPECT_EQ(h.ram16(ram::air_speed_factor), 0x5555);
        } else if ((c.code & 7) == 7) {
            EXPECT_EQ(h.ram16(ram::air_speed_factor), 0);
            EXPECT_EQ(h.ram16(ram::air_climb_factor), 0);
        } else {
            const u8 b = air_byte(c.index);
            EXPECT_EQ(h.ram16(ram::air_speed_factor), b ? b + 1 : 0);
            EXPECT_EQ(h.ram16(ram::air_climb_factor), climb(c.index));
            EXPECT_EQ(h.ram16(ram::vertical_accel), 0x5555);
        }
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[4], 0x4444);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0C00);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x0C00));
    }
    // Take-off bytes 0 and 255: factors 0 and 256.
    h.image.window8(PHYSICS, 0x7008 + 3, 0);
    h.image.window8(PHYSICS, 0x7008 + 4, 255);
    h.set_ram8(ram::skater_air, 0);
    h.set_ram8(ram::terrain_code, 0);
    for (u8 d : {u8(3), u8(4)}) {
        h.set_ram8(ram::skater_direction, d);
        call(MOTION_PARAMS);
        EXPECT_EQ(h.ram16(ram::air_speed_factor), d == 3 ? 0 : 256);
    }
}

TEST_F(SlopePhysics, VelocityAndSpeedClass) {
    struct Case {
        s16 speed, dx, dy;
        u8 contact;
        u8 speed_class;
    };
    const Case CASES[] = {
        {0, 0x4000, -0x4000, 0, 0},
        {0x0080, 0x7FFF, 0x1234, 0, 1},
        {-0x0780, 0x4000, -0x7000, 0, 15},
        {0x0800, -0x0100, 0x0001, 0, 15},        // capped
        {0x4000, 0x1000, 0x1000, 0, 0x80},       // high byte negative: not capped
        {-300, 0x2D41, 0x2D41, 0xC5, 2},         // riding slot 5 (bits 6 and 7 masked off)
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.speed);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram16(ram::slope_vector, u16(c.dx));
        h.set_ram16(ram::slope_vector + 2, u16(c.dy));
        h.set_ram8(ram::contact_object, c.contact);
        h.set_ram16(ram::obj_vx.at(5), 0x0101);
        h.set_ram16(ram::obj_vy.at(5), 0xFFF0);
        h.select_banks(0x1800, 0x3C00);
        call(VELOCITY);
        const s32 px = s32(c.speed) * c.dx, py = s32(c.speed) * c.dy;
        const u16 ride_x = c.contact ? 0x0101 : 0, ride_y = c.contact ? 0xFFF0 : 0;
        EXPECT_EQ(h.ram16(ram::obj_vx), u16(u16(px >> 16) + ride_x));
        EXPECT_EQ(h.ram16(ram::obj_vy), u16(u16(py >> 16) + ride_y));
        EXPECT_EQ(h.ram8(ram::obj_frac_vx), u8(px >> 8));
        EXPECT_EQ(h.ram8(ram::obj_frac_vy), u8(py >> 8));
        EXPECT_EQ(h.ram8(ram::skater_move_flags + 1), c.speed_class);
        EXPECT_EQ(T.r[0], u16(2 * std::abs(c.speed)));
        EXPECT_EQ(T.r[3], 0x3333);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
    }
}

// The kick button's power and the push speed, with shoes 2 (power 100, top speed 1000) and a
// slow-speed bonus of 10 x class + 1.
TEST_F(SlopePhysics, KickAndPush) {
    h.image.window_words(PHYSICS, 0x7C80, {50, 70, 100, 130});
    h.image.window_words(PHYSICS, 0x7C88, {800, 900, 1000, 1100});
    for (int i = 0; i < 16; ++i) h.image.window8(PHYSICS, u16(0x7CB0 + i), u8(10 * i + 1));
    struct Case {
        u8 input, state, speed_class;
        u16 frame;
        s16 speed, push, power;
        u8 level, step, mode, code;
        u16 course;
        s16 push_after, power_after;
        u8 latch;  // kick latch after (it starts at 7)
    };
    const Case CASES[] = {
        // A press: power + 100 + bonus of class 3; no kick due yet (push not ahead).
        {0x80, 0x00, 3, 1, 500, 500, 400, 0, 0, 0, 0, 0, 500, 531, 7},
        // Held, push ahead by more than 64: a kick is due.
        {0x80, 0x80, 3, 1, 500, 565, 400, 0, 0, 0, 0, 0, 565, 400, 0},
        {0x80, 0x80, 3, 1, 500, 564, 400, 0, 0, 0, 0, 0, 564, 400, 7},
        // Over the top speed the margin is 0.
        {0x80, 0x80, 3, 1, 1000, 1001, 400, 0, 0, 0, 0, 0, 1001, 400, 0},
        // A release adds power too; a jump, a wall event or steep ground keep the latch at 1.
        {0x00, 0x80, 0, 1, 0, 900, 400, 0, 0, 0, 0, 0, 900, 501, 7},
        {0x80, 0x80, 3, 1, 500, 700, 400, 0, 4, 0, 0, 0, 700, 400, 1},
        {0x80, 0x80, 3, 1, 500, 700, 400, 0, 0, 1, 0, 0, 700, 400, 1},
        {0x80, 0x80, 3, 1, 500, 700, 400, 0, 0, 0, 0x0C, 0, 700, 400, 1},
        {0x80, 0x80, 3, 1, 500, 700, 400, 0, 0, 0, 0x0B, 0, 700, 400, 0},
        // The downhill course: backwards below -384 in modes up to 2 no kick.
        {0x80, 0x80, 3, 1, -385, 700, 400, 3, 0, 0, 0, 2, 700, 400, 7},
        {0x80, 0x80, 3, 1, -384, 700, 400, 3, 0, 0, 0, 2, 700, 400, 0},
        {0x80, 0x80, 3, 1, -385, 700, 400, 3, 0, 0, 0, 3, 700, 400, 0},
        // Every 16th frame: power halves to at least 384; push eases half way up to the target.
        {0x00, 0x00, 0, 32, 600, 200, 1000, 0, 0, 0, 0, 0, 200 + (600 - 200) / 2, 500, 7},
        {0x00, 0x00, 0, 32, 100, 200, 500, 0, 0, 0, 0, 0, 200 + (384 - 200) / 2, 384, 7},
        {0x00, 0x00, 0, 32, 5000, 0, 4000, 0, 0, 0, 0, 0, 564, 2000, 7},
        {0x00, 0x00, 0, 32, -100, 203, 300, 0, 0, 0, 0, 0, 203 + ((384 - 203) >> 1), 384, 7},
        // At or above the target: held and not over top speed +6, else friction -24.
        {0x80, 0x80, 0, 32, 100, 600, 400, 0, 0, 0, 0, 0, 606, 384, 0},
        {0x00, 0x00, 0, 32, 100, 600, 400, 0, 0, 0, 0, 0, 576, 384, 7},
        {0x80, 0x80, 0, 32, 2000, 1200, 400, 0, 0, 0, 0, 0, 1176, 384, 7},
        {0x80, 0x80, 0, 32, 2000, 1128, 400, 0, 0, 0, 0, 0, 1104, 384, 7},
    };
    int k = 0;
    for (const Case& c : CASES) {
        SCOPED_TRACE(k++);
        h.select_banks(0x0800, 0x0C00);
        h.set_ram8(ram::input_bits, u8(c.input | 0x41));
        h.set_ram8(ram::skater_move_flags + 3, c.state);
        h.set_ram8(ram::skater_move_flags + 1, c.speed_class);
        h.set_ram8(ram::equipment + 3, 2);
        h.set_ram16(ram::frame_count, c.frame);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram16(ram::push, u16(c.push));
        h.set_ram16(ram::push + 2, u16(c.power));
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::skater_move_flags, c.step);
        h.set_ram8(ram::skater_motion_mode, c.mode);
        h.set_ram8(ram::terrain_code, c.code);
        h.set_ram16(ram::course_state, c.course);
        h.set_ram8(ram::skater_flags, 7);
        call(UPDATE_PUSH);
        EXPECT_EQ(h.ram8(ram::skater_move_flags + 3), c.input);
        EXPECT_EQ(s16(h.ram16(ram::push)), c.push_after);
        EXPECT_EQ(s16(h.ram16(ram::push + 2)), c.power_after);
        EXPECT_EQ(h.ram8(ram::skater_flags), c.latch);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), PHYSICS);
    }
}

}  // namespace
