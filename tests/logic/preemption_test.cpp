// Preemption sweeps: a routine run once without an interrupt and once with an interrupt taken
// at each of its sync points must end in the same state, apart from what the handler itself
// does, and charge exactly the interrupt's own cycles more.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::Ignore;
using testsupport::LogicHarness;
using testsupport::SweepOptions;
namespace ram = logic::ram;

constexpr int IRQ_COST = 114 + 24;  // entry and the RTI of a handler that charges nothing else
constexpr u16 HANDLER_CELL = 0x0700;  // RAM the sweep's handler counts in

// The handler counts its entries in a RAM word of its own, as a real handler changes RAM.
SweepOptions options(LogicHarness& h, std::function<void()> setup) {
    SweepOptions o;
    o.setup = std::move(setup);
    o.irq.body = [&h] { h.set_ram16(HANDLER_CELL, u16(h.ram16(HANDLER_CELL) + 1)); };
    return o;
}

Ignore handler_ignore() {
    Ignore ignore;
    ignore.ram = {{HANDLER_CELL, HANDLER_CELL + 1}};
    return ignore;
}

TEST(Preemption, Add32) {
    LogicHarness h;
    auto o = options(h, [&h] {
        h.set_ram16(0x0500, 0x0001);
        h.set_ram16(0x0502, 0xFFFF);
        T.r[1] = 0x0500;
        T.r[2] = 0x0502;
        T.r[3] = 0x1234;
        T.r[4] = 0x0001;
        T.r[6] = 0x0F00;
    });
    // What the handler sees of the value: the two words are written separately.
    std::vector<u32> seen;
    o.irq.body = [&h, &seen] { seen.push_back(u32(h.ram16(0x0500)) << 16 | h.ram16(0x0502)); };
    const auto sweep = h.sweep(0x80C8, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_EQ(sweep.plain.yields, 4);  // ADD, ADC, ADD, RTS
    EXPECT_EQ(h.ram16(0x0500), 0x1236);
    for (const auto& r : sweep.runs) {
        EXPECT_TRUE(r.run.finished) << r.k;
        EXPECT_EQ(r.handler_entries, 1) << r.k;
        EXPECT_EQ(r.run.cycles, sweep.plain.cycles + IRQ_COST) << r.k;
        EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state), std::vector<std::string>{})
            << r.k;
    }
    EXPECT_EQ(seen, (std::vector<u32>{0x00010000, 0x00020000, 0x12360000, 0x12360000}));
}

TEST(Preemption, Mul32) {
    LogicHarness h;
    for (auto [multiplicand, multiplier] : {std::pair<u16, u16>{0x8000, 0x8000}, {0x1234, 0x0FF1}}) {
        auto o = options(h, [&h, m = multiplicand, n = multiplier] {
            T.r[1] = 0x1111;
            T.r[2] = 0x2222;
            T.r[3] = 0x3333;
            T.r[4] = 0x4444;
            T.r[5] = 0x5555;
            T.r[6] = 0x0F00;
            h.push_args({m, n});
        });
        const auto sweep = h.sweep(0x80FA, o);
        ASSERT_TRUE(sweep.plain.finished);
        EXPECT_GT(sweep.plain.yields, 100);
        const u32 product = u32(s32(s16(multiplicand)) * s32(s16(multiplier)));
        EXPECT_EQ(sweep.plain_state.ram[0x0204] | sweep.plain_state.ram[0x0205] << 8 |
                      sweep.plain_state.ram[0x0206] << 16 | u32(sweep.plain_state.ram[0x0207]) << 24,
                  product);
        for (const auto& r : sweep.runs) {
            EXPECT_TRUE(r.run.finished) << r.k;
            EXPECT_EQ(r.handler_entries, 1) << r.k;
            EXPECT_EQ(r.run.cycles, sweep.plain.cycles + IRQ_COST) << r.k;
            EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state, handler_ignore()),
                      std::vector<std::string>{})
                << r.k;
        }
        EXPECT_EQ(logic::left_count("F", 0x80FA), 0u) << "never left early";
    }
}

// wait_vblank ends only through the interrupt: taken at sync point k it returns with R0
// counted once for each pass begun before the flag was set, and nothing else differs.
TEST(Preemption, WaitVblank) {
    LogicHarness h;
    auto o = options(h, [] {
        T.r[0] = 500;
        T.r[1] = 0x1111;
        T.r[6] = 0x0F00;
    });
    o.irq.body = [&h] { h.set_ram8(ram::vblank_flag, 1); };
    o.syncs = 41;
    o.max_yields = 200;
    const auto sweep = h.sweep(0x8D50, o);
    EXPECT_FALSE(sweep.plain.finished) << "no vertical blank, no return";
    ASSERT_EQ(sweep.runs.size(), 41u);
    const auto& first = sweep.runs[0];
    Ignore ignore;
    ignore.registers = 1;  // R0 counts the passes
    for (const auto& r : sweep.runs) {
        ASSERT_TRUE(r.run.finished) << r.k;
        EXPECT_EQ(r.state.r[7], 0xFFF0);
        EXPECT_EQ(r.state.r[0], 500 + (r.k + 2) / 4) << r.k;
        EXPECT_EQ(r.state.ram[ram::vblank_flag], 1) << r.k;
        EXPECT_EQ(testsupport::differences(first.state, r.state, ignore), std::vector<std::string>{})
            << r.k;
        // The clear, the passes and the final test, branch and return.
        const int passes = (r.k + 2) / 4;
        EXPECT_EQ(r.run.cycles, 27 + 60 * passes + 24 + 12 + 21 + IRQ_COST) << r.k;
    }
}

}  // namespace
