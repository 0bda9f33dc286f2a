// The skater's ground physics as a trajectory: a roll down a slope, launches, flights and
// landings (clean, wobbly, a crash), a wall bounce in the air and glances on the ground, the
// routines' RAM after each frame against ground_model.py, written from the physics' rules. And
// the preemption sweep on the deepest per-frame chain: a launch from the terrain test.
#include "support/model_check.h"
#include "support/files.h"
#include "support/ground_world.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using t11rt::T;
using testsupport::GroundWorld;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 UNDER = 0x0304, AHEAD = 0x0306, BEHIND = 0x0302;

const std::pair<u16, int> CELLS[] = {
    {ram::skater_speed, 2}, {ram::skater_direction, 1}, {ram::skater_facing, 1},
    {ram::skater_air, 1}, {ram::skater_phase, 1}, {ram::skater_state, 1},
    {ram::skater_motion_mode, 1}, {ram::wall_state, 1}, {ram::wall_state + 1, 1},
    {ram::terrain_code, 1}, {ram::terrain_codes, 1}, {ram::terrain_codes + 1, 1},
    {ram::obj_vx, 2}, {ram::obj_vy, 2}, {ram::obj_frac_vx, 1}, {ram::obj_frac_vy, 1},
    {ram::obj_vz, 2}, {ram::obj_frac_vz, 1}, {ram::obj_vz + 2, 2}, {ram::obj_height, 2},
    {ram::obj_height + 2, 2}, {ram::obj_x, 2}, {ram::obj_y, 2}, {ram::obj_x + 2, 2},
    {ram::slope_vector, 2}, {ram::slope_vector + 2, 2}, {ram::slope_vector + 4, 2},
    {ram::vertical_accel, 2}, {ram::air_speed_factor, 2}, {ram::air_climb_factor, 2},
    {ram::parked_speed, 2}, {ram::skater_move_flags + 1, 1}, {ram::getup_timer, 2},
    {ram::skater_flags + 5, 1}, {0x0FAA, 2}, {ram::saved_frame, 2},
    {ram::terrain_flip_count, 1}, {ram::previous_terrain, 1}, {0x021C, 2},
};

TEST(GroundTrajectory, RoutinesFollowTheModel) {
    LogicHarness h;
    GroundWorld w(h);
    for (const auto& c : CELLS) w.report(c.first, c.second);
    std::vector<std::string> got;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            w.frame();
            got.push_back(w.line());
        }
    };
    auto ground = [&](u16 under, u16 ahead, u16 behind) {
        w.write(UNDER, 2, under);
        w.write(AHEAD, 2, ahead);
        w.write(BEHIND, 2, behind);
    };
    // Rolling on flat ground, surface 0 in direction 0.
    w.write(ram::equipment, 1, 1);
    w.write(ram::equipment + 1, 1, 1);
    w.write(ram::equipment + 2, 1, 2);
    w.write(ram::obj_x, 2, 0x1000);
    w.write(ram::obj_y, 2, 0x2000);
    w.write(ram::obj_height, 2, 0x0400);
    w.write(ram::obj_height + 2, 2, 0x0400);
    w.write(ram::skater_speed, 2, 700);
    w.write(ram::skater_air, 1, 1);
    w.write(ram::slope_vector, 2, 0x4000);
    w.write(ram::terrain_codes, 1, 0xFE);
    w.write(ram::frame_count, 2, 0x0123);
    ground(0x00, 0x00, 0x00);
    frames(4);
    // Down a slope of type 1: the pull speeds him up, no launch yet at the change of slope.
    ground(0x01, 0x01, 0x01);
    frames(25);
    // A sharper bend at his speed: launched; the jump's impulse lifts the body.
    ground(0x02, 0x02, 0x02);
    frames(1);
    w.write(ram::obj_vz + 2, 2, 0x0060);
    frames(45);  // the flight and a clean landing: the slower speed back to the parked one
    frames(3);
    // Launched again off a gentler bend, the board turned across: a wobbly landing.
    w.write(ram::skater_speed, 2, 1200);
    ground(0x01, 0x01, 0x01);
    frames(1);
    w.write(ram::obj_vz + 2, 2, 0x0060);
    w.write(ram::skater_facing, 1, 4);
    frames(45);
    frames(3);
    // Fast, across, falling hard onto flat ground: the crash tumbles him.
    w.write(ram::skater_air, 1, 1);
    w.write(ram::skater_phase, 1, 0);
    w.write(ram::skater_state, 1, 0);
    w.write(ram::skater_facing, 1, 0);
    w.write(ram::skater_direction, 1, 0);
    w.write(ram::terrain_code, 1, 0x02);
    w.write(ram::skater_speed, 2, 1900);
    frames(1);
    ground(0x00, 0x00, 0x00);
    w.write(ram::skater_facing, 1, 4);
    frames(1);
    w.write(ram::obj_vz + 2, 2, u16(-400));
    frames(6);
    // In the air at a wall ahead as tall as he flies: thrown back at 352.
    w.write(ram::skater_state, 1, 0);
    w.write(ram::skater_air, 1, 0);
    w.write(ram::skater_direction, 1, 0);
    w.write(ram::skater_speed, 2, 800);
    w.write(ram::obj_height + 2, 2, u16(h.ram16(ram::obj_height) + 0x0400));
    w.write(ram::obj_vz + 2, 2, 0x0040);
    w.write(ram::skater_motion_mode, 1, 0);
    ground(0x00, 0x0F, 0x00);
    frames(4);
    // On the ground: glancing off a wall ahead, then off one behind while rolling backwards.
    w.write(ram::skater_air, 1, 1);
    w.write(ram::obj_height + 2, 2, h.ram16(ram::obj_height));
    w.write(ram::obj_vz + 2, 2, 0);
    w.write(ram::obj_vz, 2, 0);
    w.write(ram::skater_direction, 1, 3);
    w.write(ram::skater_speed, 2, 500);
    ground(0x00, 0x17, 0x00);
    frames(3);
    w.write(ram::skater_speed, 2, u16(-200));
    w.write(ram::terrain_codes, 1, 0xFE);
    ground(0x00, 0x00, 0x1F);
    frames(3);

    testsupport::expect_model_frames("logic/ground_model.py", w.script.str(), got, 6);
}

// A launch from the terrain test runs the jump, the take-off, the surface lookup, the velocity
// and both products: an interrupt at any of its sync points changes nothing but its own cell.
TEST(GroundTrajectory, LaunchPreemptionSweep) {
    LogicHarness h;
    GroundWorld w(h);
    constexpr u16 HANDLER_CELL = 0x0F80;
    testsupport::SweepOptions o;
    o.setup = [&] {
        T.r[6] = 0x017E;
        h.select_banks(0x0800, 0x0C00);
        h.set_ram8(ram::skater_air, 1);
        h.set_ram16(ram::skater_speed, 1300);
        h.set_ram8(ram::terrain_code, 0x01);
        h.set_ram16(UNDER, 0x02);
        h.set_ram16(ram::obj_height, 0x0400);
        h.set_ram16(ram::obj_height + 2, 0x0400);
        h.set_ram16(ram::dial_angle, 40);
    };
    o.irq.body = [&h] { h.set_ram16(HANDLER_CELL, u16(h.ram16(HANDLER_CELL) + 1)); };
    const auto sweep = h.sweep(GroundWorld::CHECK_TERRAIN, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_EQ(h.ram8(ram::skater_air), 0);  // the plain run launched him
    ASSERT_GT(sweep.runs.size(), 100u);
    testsupport::Ignore ignore;
    ignore.ram = {{HANDLER_CELL, HANDLER_CELL + 1}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
    for (const auto& r : sweep.runs) {
        EXPECT_EQ(r.handler_entries, 1) << r.k;
        EXPECT_EQ(r.run.cycles, sweep.plain.cycles + 114 + 24) << r.k;
    }
}

}  // namespace
