// Preemption sweeps on the skater's ground routines: the rescue trail filler's loop, the kick
// and push, a landing judgement, a wall bounce from the wall test, and an object contact. An
// interrupt at any sync point changes nothing but its own cell and costs its entry and return.
#include "support/ground_world.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using t11rt::T;
using testsupport::GroundWorld;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 HANDLER_CELL = 0x0F80;

struct SweepCase {
    const char* name;
    u16 pc;
    std::function<void(LogicHarness&)> setup;
};

class GroundSweeps : public testing::TestWithParam<SweepCase> {};

TEST_P(GroundSweeps, InterruptsChangeNothing) {
    const SweepCase& c = GetParam();
    LogicHarness h;
    GroundWorld w(h);
    w.record = false;
    h.stand_in("A7", 0x5684, [] { T.r[0] = 6; });  // find_collision: slot 6
    testsupport::SweepOptions o;
    o.setup = [&] {
        T.r[6] = 0x017E;
        h.select_banks(0x0800, 0x0C00);
        c.setup(h);
    };
    o.irq.body = [&h] { h.set_ram16(HANDLER_CELL, u16(h.ram16(HANDLER_CELL) + 1)); };
    const auto sweep = h.sweep(c.pc, o);
    ASSERT_TRUE(sweep.plain.finished);
    ASSERT_GT(sweep.runs.size(), 20u);
    testsupport::Ignore ignore;
    ignore.ram = {{HANDLER_CELL, HANDLER_CELL + 1}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
    for (const auto& r : sweep.runs) {
        EXPECT_EQ(r.handler_entries, 1) << r.k;
        EXPECT_EQ(r.run.cycles, sweep.plain.cycles + 114 + 24) << r.k;
    }
}

const SweepCase CASES[] = {
    {"fill_slots", 0xE1FA, [](LogicHarness& h) { h.push_args({0x1111, 0x2222, 0x3333, 0x78}); }},
    {"update_push", 0x9236, [](LogicHarness& h) {
         h.set_ram8(ram::input_bits, 0x80);
         h.set_ram16(ram::push, 900);
         h.set_ram16(ram::skater_speed, 500);
         h.set_ram16(ram::frame_count, 0x40);
     }},
    {"skater_touch_down", 0xA090, [](LogicHarness& h) {
         h.set_ram8(ram::skater_facing, 4);
         h.set_ram8(ram::skater_direction, 0);  // across: a wobbly landing
         h.set_ram16(ram::skater_speed, 600);
         h.push_args({0x02});
     }},
    {"check_wall", 0x979A, [](LogicHarness& h) {
         h.set_ram8(ram::skater_air, 0);
         h.set_ram16(ram::skater_speed, 800);
         h.set_ram16(0x0306, 0x0F);
         h.set_ram8(ram::terrain_codes, 0xFE);
         h.set_ram16(ram::obj_vz + 2, 0x40);
     }},
    {"object_contact", 0xA510, [](LogicHarness& h) {
         h.set_ram8(ram::skater_air, 1);
         h.set_ram8(ram::obj_type.at(6), 20);  // a wall-like object, kind 6 at offset 386
         h.image.window8(0x0400, 0x61DA + 20, 6);
         h.image.fixed16(0xFD1C + 12, 386);
         h.set_ram8(ram::terrain_codes, 0xFE);
         h.set_ram16(ram::skater_speed, 200);
     }},
};

INSTANTIATE_TEST_SUITE_P(Routines, GroundSweeps, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<SweepCase>& i) { return i.param.name; });

}  // namespace
