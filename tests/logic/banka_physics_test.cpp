// The skater routine as a trajectory: scripted stick, terrain and phase inputs frame by frame,
// the routine's RAM after each frame against skater_model.py, written from the movement's
// rules. And the preemption sweep on one looping routine of each group of bank A.
#include "banka_support.h"
#include "support/model_check.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace banka;
using testsupport::Ignore;
using testsupport::SweepOptions;

constexpr u16 SKATER_PHYSICS = 0x4A2A;

// The cells both sides report after each frame.
const std::pair<u16, int> CELLS[] = {
    {ram::skater_speed, 2},      {ram::skater_facing, 1},     {ram::skater_direction, 1},
    {ram::skater_air, 1},        {ram::skater_phase, 1},      {ram::steer_direction, 1},
    {ram::skater_flags + 1, 1},  {ram::skater_flags + 2, 1},  {ram::skater_flags + 3, 1},
    {ram::skater_flags + 5, 1},  {ram::slope_turn_count, 1},  {ram::slope_turn_ptr, 2},
    {ram::takeoff_values, 2},    {ram::takeoff_values + 2, 2}, {ram::takeoff_values + 4, 2},
    {ram::wall_state, 1},        {ram::wall_state + 1, 1},    {ram::skater_motion_mode, 1},
    {ram::wall_speed, 2},        {ram::obj_vx, 2},            {ram::obj_vy, 2},
    {ram::obj_vz, 2},            {ram::obj_vz + 2, 2},        {ram::obj_frac_vz, 1},
    {ram::obj_frac_vz + 1, 1},   {ram::obj_frac_vx, 1},       {ram::obj_mode, 1},
    {ram::obj_mode + 3, 1},      {ram::skater_move_flags + 1, 1}, {ram::rolling_sound_level, 2},
    {ram::terrain_codes, 1},     {ram::bank_b_copy, 2},       {ram::skater_flags, 1},
};

class Physics : public BankA {
protected:
    std::ostringstream world;  // the model's input
    std::vector<std::string> got;

    void SetUp() override {
        BankA::SetUp();
        h.stand_in("F", 0x9B82);
        h.stand_in("F", 0x91A6, [this] {
            const s16 v = s16(h.ram16(ram::skater_speed));
            h.set_ram16(ram::obj_vx, u16(v));
            h.set_ram16(ram::obj_vy, u16(v >> 1));
            h.set_ram8(ram::skater_move_flags + 1, u8(std::min(15, (u16(2 * std::abs(v)) >> 8))));
        });
        h.stand_in("F", 0x9FB4, [this] {
            h.set_ram8(ram::skater_air, 0);
            h.set_ram16(ram::vertical_accel, 12);
            h.set_ram16(ram::obj_vz, 0x40);
        });
        h.stand_in_args("F", 0xA2BE, [this](const logic::Args& a) {
            const int d = (t11rt::rw(a.sp + 2u) - h.ram8(ram::skater_direction)) & 15;
            return u16(d == 3 || d == 13 ? 1 : 0);
        });
        h.stand_in("F", 0xA45A, [this] {
            h.set_ram8(ram::skater_phase, 10);
            h.set_ram8(ram::skater_move_flags, 10);
            h.set_ram8(ram::skater_air, 2);
        });
        h.stand_in("F", 0xE238, [this] {
            h.set_ram8(ram::skater_phase, 0);
            for (u16 a : {u16(ram::skater_move_flags), u16(0x0771), u16(0x0791), u16(0x0772)})
                h.set_ram8(a, 0);
            h.set_ram8(ram::skater_flags, 1);
        });
        h.stand_in("B3", 0x7E44, [this] { bonus = true; });

        // The physics page.
        for (int i = 0; i < 72; ++i) b8(u16(0x6000 + i), u8((i * 16 + 36) / 72 % 16));
        const u8 spin[] = {40, 30, 24, 20};
        const u16 back_kick[] = {0x40, 0x60, 0x80, 0xA0};
        const u8 launch[] = {200, 220, 240, 255};
        const u8 friction[] = {3, 4, 5, 6};
        const u8 step[] = {32, 24, 16, 40, 8, 8, 8, 8};
        for (int k = 0; k < 4; ++k) {
            b8(u16(0x7CA0 + k), spin[k]);
            b16(u16(0x7C80 + 2 * k), back_kick[k]);
            b8(u16(0x7C70 + k), launch[k]);
            b8(u16(0x7C64 + k), friction[k]);
            b16(u16(0x7C68 + 2 * k), 0x0500);
        }
        for (int k = 0; k < 8; ++k) {
            b8(u16(0x7CD0 + k), step[k]);
            b16(u16(0x7C28 + 2 * k), u16(4 + k));
            b16(u16(0x7C38 + 2 * k), u16(2 + k));
            for (int b = 0; b < 4; ++b) b16(u16(0x7BE8 + 2 * (4 * k + b)), u16(0x300 + 0x40 * k));
        }
        for (int c = 0; c < 16; ++c) b8(u16(0x7CC0 + c), u8(20 + 6 * c));
        // Turn sequences of surface row 1 (codes 0x08-0x0F): directions 0-11 have one each.
        b16(0x7A08, 0x7A60);
        b16(0x7A0A, 0x7A40);
        for (int d = 0; d < 16; ++d) {
            b16(u16(0x7A60 + 2 * d), 0xFFFF);
            b16(u16(0x7A40 + 2 * d), d < 12 ? u16(0x7B00 + 8 * (d % 4)) : 0xFFFF);
        }
        const u8 seq[4][8] = {{2, 5, 3, 6, 1, 7, 0x80, 0}, {4, 9, 0, 10, 2, 11, 0xFF, 0},
                              {1, 1, 1, 2, 1, 3, 0x90, 0}, {3, 4, 3, 3, 0x81, 0, 0, 0}};
        for (int s = 0; s < 4; ++s)
            for (int i = 0; i < 8; ++i) b8(u16(0x7B00 + 8 * s + i), seq[s][i]);
        for (int i = 0; i < 32; ++i) f8(u16(0xFCD0 + i), u8((i * 3 + 1) & 15));
        for (int l = 0; l < 16; ++l) {
            f8(u16(0xFCB0 + 2 * l), 0);
            f8(u16(0xFCB1 + 2 * l), u8(l));
        }
        world << "C";
        for (const auto& c : CELLS) {
            char cell[16];
            std::snprintf(cell, sizeof cell, " %04X:%d", c.first, c.second);
            world << cell;
        }
        world << '\n';
    }

    bool bonus = false;
    u16 frame = 0x000C;

    void b8(u16 a, u8 v) {
        physics8(a, v);
        char line[32];
        std::snprintf(line, sizeof line, "B 2C00 %04X %02X\n", a, v);
        world << line;
    }
    void b16(u16 a, u16 v) {
        b8(a, u8(v));
        b8(u16(a + 1), u8(v >> 8));
    }
    void f8(u16 a, u8 v) {
        h.image.fixed8(a, v);
        char line[32];
        std::snprintf(line, sizeof line, "F %04X %02X\n", a, v);
        world << line;
    }
    void w8(u16 a, u8 v) {
        h.set_ram8(a, v);
        char line[32];
        std::snprintf(line, sizeof line, "W %04X 1 %02X\n", a, v);
        world << line;
    }
    void w16(u16 a, u16 v) {
        h.set_ram16(a, v);
        char line[32];
        std::snprintf(line, sizeof line, "W %04X 2 %04X\n", a, v);
        world << line;
    }
    // A stick turn of `turn` counts this frame.
    void stick(int turn) {
        const int angle = (h.ram16(ram::dial_angle) + turn + 144) % 144;
        w16(ram::dial_angle, u16(angle));
        w16(ram::dial_turn, u16(s16(turn)));
        w16(ram::dial_turn_abs, u16(std::abs(turn)));
    }
    void step() {
        w16(ram::frame_count, frame++);
        world << "FRAME\n";
        sounds.clear();
        bonus = false;
        run(SKATER_PHYSICS);
        std::string line;
        char v[8];
        for (const auto& c : CELLS) {
            std::snprintf(v, sizeof v, c.second == 1 ? "%02X " : "%04X ",
                          c.second == 1 ? h.ram8(c.first) : h.ram16(c.first));
            line += v;
        }
        line += "|";
        for (u8 s : sounds) {
            std::snprintf(v, sizeof v, " %02X", s);
            line += v;
            if (s == 0x58 && bonus) line += " B";
        }
        got.push_back(line);
    }
};

TEST_F(Physics, TrajectoryMatchesTheModel) {
    // Rolling up the screen on flat ground at speed 0x200.
    w8(ram::equipment, 1);
    w8(ram::equipment + 1, 2);
    w8(ram::equipment + 3, 1);
    w8(ram::skater_air, 1);
    w16(ram::skater_speed, 0x200);
    w8(ram::skater_direction, 4);
    w8(ram::skater_facing, 4);
    w16(ram::dial_angle, 36);
    w8(ram::wall_state, 0xFF);
    w8(ram::skater_flags + 5, 0xFF);
    w8(ram::terrain_codes, 0xFE);
    w16(ram::push, 0x0280);
    w16(ram::obj_height, 0x0100);
    w16(ram::bank_b_copy, PHYSICS);
    for (int s = 0; s < 4; ++s) w8(u16(ram::obj_mode + s), u8(0x15 + s));

    step();
    step();
    for (int i = 0; i < 4; ++i) {  // a slow turn: the turn counter steers the rolling direction
        stick(3);
        step();
    }
    stick(24);  // a fast turn neither skids nor steps the counter
    step();
    for (int i = 0; i < 6; ++i) {  // the board 3 notches off: a skid, braked until the board
        stick(i == 3 ? -24 : 0);     // points where he rolls again
        step();
    }
    stick(60);  // the board turned round: rolling backwards
    step();
    stick(0);
    step();
    step();
    w8(ram::skater_phase, 2);  // a kick while rolling backwards, then pushing
    step();
    for (int i = 0; i < 4; ++i) step();
    w8(ram::terrain_code, 0x02);  // a slope pulling him on, past its speed limit
    w16(ram::vertical_accel, 40);
    w16(ram::slope_vector + 4, 0x3000);
    for (int i = 0; i < 14; ++i) step();
    w8(ram::skater_phase, 5);  // a jump from the parked speed, gravity, a spin
    w16(ram::parked_speed, 100);
    step();
    w16(ram::vertical_accel, 100);  // heavy gravity: the fall speed is held at -0x200
    stick(20);
    step();
    stick(30);
    step();
    step();
    stick(0);
    for (int i = 0; i < 5; ++i) step();
    w8(ram::skater_direction, 2);
    w8(ram::skater_air, 1);  // down on a steep slope: its turn sequence
    w8(ram::skater_phase, 0);
    w8(ram::terrain_code, 0x0D);
    w16(ram::vertical_accel, 10);
    w16(ram::slope_vector + 4, 0x1000);
    stick(0);
    for (int i = 0; i < 6; ++i) step();
    w16(ram::skater_speed, u16(-300));  // backwards onto the steep slope: the shoes' kick
    w8(ram::skater_flags + 5, 0xFF);
    for (int i = 0; i < 3; ++i) step();
    w8(ram::terrain_code, 0x00);  // a bounce off a wall at low speed
    w8(ram::skater_motion_mode, 2);
    w8(ram::wall_state + 1, 2);
    w8(ram::terrain_codes + 1, 5);
    w16(ram::skater_speed, 100);
    w16(ram::wall_speed, u16(-5));
    step();
    step();
    w8(ram::skater_motion_mode, 1);  // a glancing hit turning him toward direction 3
    w8(ram::wall_state, 3);
    w8(ram::wall_state + 1, 2);
    w8(ram::terrain_codes, 1);
    w8(ram::skater_flags + 5, 9);
    for (int i = 0; i < 4; ++i) step();
    w8(ram::skater_state, 1);  // down: the speed is left alone
    w16(ram::skater_speed, 0x150);
    step();
    w8(ram::skater_state, 0);  // the downhill course: its top speed and no fall limit
    w8(ram::level, 3);
    w8(ram::terrain_code, 0x02);
    w16(ram::vertical_accel, 60);
    w16(ram::skater_speed, 0x04F0);
    w8(ram::wall_state, 0xFF);
    for (int i = 0; i < 4; ++i) step();
    w8(ram::skater_phase, 5);  // a take-off from a parked speed below -128: taken as it is
    w16(ram::parked_speed, u16(-300));
    step();
    w8(ram::skater_phase, 5);
    w16(ram::parked_speed, u16(-1));
    step();
    w16(ram::vertical_accel, 100);
    for (int i = 0; i < 8; ++i) step();

    // Back on the town's flat ground. A skid that ends below speed 128: the rolling direction
    // takes the facing.
    w8(ram::level, 0);
    w8(ram::terrain_code, 0x00);
    w8(ram::skater_air, 2);
    w8(ram::skater_phase, 10);
    w8(ram::skater_direction, 6);
    w16(ram::skater_speed, 100);
    w16(ram::vertical_accel, 0);
    stick(0);
    step();
    // Rolling backwards on a kick's frame (phase 1, frame byte 0x07B2 set): pushed by 16.
    w8(ram::skater_phase, 1);
    w8(ram::obj_frame3 + 2, 1);
    w16(ram::skater_speed, u16(-0x100));
    step();
    w8(ram::obj_frame3 + 2, 0);
    w8(ram::skater_phase, 0);
    // Speed 100 on flat ground: friction, the snap to standstill, no height velocity.
    w16(ram::skater_speed, 100);
    step();
    // A raised flat surface (height level 7) far above the ground point: the height step is
    // held to the level's step.
    w8(ram::terrain_code, 0x38);
    w16(ram::skater_speed, 0x200);
    step();
    // The downhill course below its top speed: the course's slope gain.
    w8(ram::level, 3);
    w8(ram::terrain_code, 0x02);
    w16(ram::vertical_accel, 60);
    w16(ram::skater_speed, 0x0400);
    step();
    w8(ram::level, 0);
    w16(ram::vertical_accel, 10);
    // A steep surface of row 0 (no turn sequences): a fresh start ends in 127 at once.
    w8(ram::terrain_code, 0x05);
    w8(ram::skater_flags + 5, 0xFF);
    step();
    // The straight-down request on a steep surface facing 1.
    w8(ram::terrain_code, 0x0D);
    w8(ram::skater_flags + 5, 126);
    step();
    w16(ram::skater_speed, u16(-0x200));  // rolling backwards: the reverse of straight down
    w8(ram::skater_flags + 5, 126);
    step();
    // A glancing hit with no wall direction pending ends the contact at once.
    w8(ram::terrain_code, 0x00);
    w8(ram::skater_motion_mode, 1);
    w8(ram::wall_state, 0xFF);
    w16(ram::skater_speed, 0x200);
    step();
    // A bounce whose timer runs out: motion mode 0 and the kept code 0xFE.
    w8(ram::skater_motion_mode, 2);
    w8(ram::wall_state + 1, 1);
    w8(ram::terrain_codes, 1);
    w8(ram::terrain_codes + 1, 5);
    step();
    // A spin turning clockwise past angle 0: the spin angle wraps to 288 less.
    w8(ram::skater_air, 0);
    w8(ram::skater_flags + 3, 1);
    w8(ram::skater_flags + 1, u8(-20));
    w16(ram::takeoff_values, u16(-200));
    w16(ram::takeoff_values + 2, 0);
    w16(ram::takeoff_values + 4, 10);
    step();
    // A spin turning counter-clockwise past angle 287, and a spin started by a clockwise stick.
    w8(ram::skater_flags + 1, 20);
    w16(ram::takeoff_values + 4, 280);
    step();
    w8(ram::skater_flags + 3, 0);
    stick(-30);
    step();
    stick(0);
    // On the ground again: a wall direction pending on the ground is kept (not turned into 63).
    w8(ram::skater_air, 1);
    w8(ram::skater_flags + 3, 0);
    w8(ram::skater_motion_mode, 0);
    w8(ram::wall_state, 5);
    step();
    // A bounce at a low backwards speed with a wall speed of 0 or more: speed +0x160.
    w8(ram::wall_state, 0xFF);
    w8(ram::skater_motion_mode, 2);
    w8(ram::wall_state + 1, 4);
    w16(ram::skater_speed, u16(-100));
    w16(ram::wall_speed, 5);
    step();
    // A glancing hit during a kick with the steep-slope state negative: the skater state reset,
    // the state left alone.
    w8(ram::skater_motion_mode, 1);
    w8(ram::wall_state, 3);
    w8(ram::skater_phase, 2);
    w8(ram::skater_flags + 5, 0xFF);
    step();
    // A skid that ends at a low backwards speed.
    w8(ram::skater_motion_mode, 0);
    w8(ram::wall_state, 0xFF);
    w8(ram::skater_air, 2);
    w8(ram::skater_phase, 10);
    w16(ram::skater_speed, u16(-100));
    step();
    // A fresh steep start at standstill: the quotient 0 gives the rate 1.
    w8(ram::terrain_code, 0x0D);
    w8(ram::skater_direction, 2);
    w8(ram::skater_flags + 5, 0xFF);
    w16(ram::skater_speed, 0);
    step();
    // Back on a slope backwards past its limit, pulled on by less than the gain of a 16th frame:
    // no friction beyond the limit.
    w8(ram::skater_air, 1);
    w8(ram::skater_phase, 0);
    w16(ram::vertical_accel, u16(-3));
    w8(ram::terrain_code, 0x02);
    w16(ram::skater_speed, u16(-0x500));
    frame = 0x0100;
    step();
    // Flat ground: a low backwards speed snaps to standstill; the ground far below the ground
    // point holds the height step; layer bit 0x40 by the edge mode byte.
    w8(ram::terrain_code, 0x00);
    w16(ram::vertical_accel, 0);
    w16(ram::skater_speed, u16(-100));
    step();
    w16(ram::obj_height, 0x0700);
    w16(ram::skater_speed, 0x200);
    w8(ram::edge_mode_state + 1, 1);
    step();
    // The ground 16 below the ground point, within the height step: taken as it is.
    w16(ram::obj_height, 0x0010);
    step();

    testsupport::expect_model_frames("logic/skater_model.py", world.str(), got, 8);
}

// ---------------------------------------------------------------------------------------------
// Preemption: an interrupt at any sync point changes nothing but its own cell and costs
// exactly its entry and return.

constexpr int IRQ_COST = 114 + 24;
constexpr u16 HANDLER_CELL = 0x0F80;

struct SweepCase {
    const char* name;
    u16 pc, bank_a, bank_b;
    std::function<void(testsupport::LogicHarness&)> setup;
};

void sweep_case(const SweepCase& c) {
    testsupport::LogicHarness h;
    h.stand_in("F", QUEUE_SOUND);
    h.stand_in("F", 0x9B82);
    h.stand_in("F", 0x91A6);
    h.stand_in("F", 0xE238);
    h.stand_in("F", 0x8EA2);
    h.stand_in("F", 0x8ED2, [] { T.r[0] = 0; });
    h.stand_in("F", 0x8F62);
    h.stand_in("F", 0x9152, [] { T.r[0] = 0x0D; });
    h.stand_in("F", 0xC98E);
    h.stand_in("F", 0xB602);
    h.stand_in("A5", 0x5166);
    SweepOptions o;
    o.setup = [&h, &c] {
        T.r[6] = STACK_TOP;
        h.select_banks(c.bank_a, c.bank_b);
        c.setup(h);
    };
    o.irq.body = [&h] { h.set_ram16(HANDLER_CELL, u16(h.ram16(HANDLER_CELL) + 1)); };
    const auto sweep = h.sweep(c.pc, o);
    ASSERT_TRUE(sweep.plain.finished) << c.name;
    ASSERT_GT(sweep.runs.size(), 20u) << c.name;
    Ignore ignore;
    ignore.ram = {{HANDLER_CELL, HANDLER_CELL + 1}};
    for (const auto& r : sweep.runs) {
        EXPECT_TRUE(r.run.finished) << c.name << " " << r.k;
        EXPECT_EQ(r.handler_entries, 1) << c.name << " " << r.k;
        EXPECT_EQ(r.run.cycles, sweep.plain.cycles + IRQ_COST) << c.name << " " << r.k;
        EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state, ignore),
                  std::vector<std::string>{})
            << c.name << " " << r.k;
    }
}

TEST(BankAPreemption, LoopingRoutinesKeepTheirStateAcrossInterrupts) {
    const SweepCase cases[] = {
        {"skater_physics on a steep sequence", SKATER_PHYSICS, PAGE_A5, PHYSICS,
         [](testsupport::LogicHarness& h) {
             h.image.window16(PHYSICS, 0x7A0A, 0x7A40);
             h.image.window16(PHYSICS, 0x7A40 + 8, 0x7B00);
             h.image.window_bytes(PHYSICS, 0x7B00, {0, 5, 0, 6, 1, 7, 0x80});
             h.set_ram8(ram::skater_air, 1);
             h.set_ram8(ram::terrain_code, 0x0D);
             h.set_ram8(ram::skater_direction, 4);
             h.set_ram8(ram::skater_flags + 5, 0xFF);
             h.set_ram16(ram::skater_speed, 700);
             h.set_ram8(ram::skater_phase, 3);
         }},
        {"town_music's tune search", 0x5BD2, PAGE_A5, 0x1C00,
         [](testsupport::LogicHarness& h) {
             for (int k = 0; k < 8; ++k) h.image.fixed16(u16(0xFC7C + 2 * k), u16(1 << k));
             h.set_ram8(ram::town_tune_mask, 0x01);
             h.set_ram8(ram::music_state, 0xFF);
         }},
        {"move_objects_0_3", 0x4098, PAGE_A7, PHYSICS,
         [](testsupport::LogicHarness& h) {
             for (int s = 0; s < 4; ++s) {
                 h.set_ram16(ram::obj_vx.at(s), u16(3 * s - 4));
                 h.set_ram8(ram::obj_frac_vy + s, 0xC0);
                 h.set_ram8(ram::obj_frac_y + s, 0x70);
             }
         }},
        {"fallen_skater", 0x50F8, PAGE_A7, 0x3C00,
         [](testsupport::LogicHarness& h) {
             h.set_ram8(ram::skater_state, 1);
             h.set_ram16(ram::getup_timer, 1);
             h.set_ram16(ram::skater_speed, 10);
         }},
        {"trick_moves through next_trick_frame", 0x54CE, PAGE_A5, PHYSICS,
         [](testsupport::LogicHarness& h) {
             h.image.window_bytes(PHYSICS, 0x7E00, {1, 2, 3, 4, 0x85});
             h.set_ram16(ram::trick_sequence, 0x7E00);
             h.set_ram8(ram::skater_phase, 66);
             h.set_ram8(ram::trick_next_phase, 73);
             h.set_ram8(ram::terrain_code, 7);
         }},
        {"start_trick", 0x5264, PAGE_A5, 0x0C00,
         [](testsupport::LogicHarness& h) {
             h.image.window16(PAGE_A5, 0x5262, 4800);
             h.set_ram16(ram::obj_vz + 2, 400);
             h.set_ram16(ram::obj_vy, 100);
         }},
        {"slope_height", 0x51EE, PAGE_A5, 0x1400,
         [](testsupport::LogicHarness& h) {
             h.push_args({0x0B});
             h.set_ram8(ram::skater_direction, 6);
         }},
        {"downhill_zone", 0x58D0, PAGE_A5, 0x0C00,
         [](testsupport::LogicHarness& h) {
             h.image.window16(PAGE_A5, 0x5A3E, 0);
             for (int m = 0; m < 8; ++m) h.image.window16(PHYSICS, u16(0x7D06 + 2 * m), 0x0FFF);
             h.set_ram16(ram::course_positions + 2, 0x5000);
             h.set_ram16(ram::obj_vx, 0x10);
         }},
        {"find_collision with a wide mask", 0x5684, PAGE_A7, 0x0400,
         [](testsupport::LogicHarness& h) {
             h.stand_in("B8", 0x7DB8, [] { T.r[0] = u16(T.r[1] < 16 ? T.r[0] << T.r[1] : 0); });
             h.image.window_words(0x0400, 0x6900, {0, 0, 0x1000, 0x0200});
             h.image.window_words(0x0400, 0x6800, {0, 0, 0x1800, 0x0200});
             h.image.window_words(0x0400, 0x67F8, {0x0001, 0x0001, 0x0000, 0x0000});
             h.set_ram16(ram::contact_box + 2, 0x6900);
             h.set_ram8(ram::object_chain, 6);
             h.set_ram16(ram::obj_shape.at(6), 0x6800);
             h.set_ram16(ram::obj_screen_x.at(6), 0x0100);
         }},
    };
    for (const SweepCase& c : cases) sweep_case(c);
}

}  // namespace
