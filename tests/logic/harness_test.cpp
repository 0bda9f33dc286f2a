// The logic test harness: image placement as the CPU reads it through the windows, state
// differences, and a sweep that catches a routine which loses an interrupt's change.
#include "logic/ram_map.h"
#include "logic/steps.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

TEST(LogicHarness, ImageBytesAreWhereTheCpuReadsThem) {
    LogicHarness h;
    h.image.fixed_words(0xFC4E, {0x1234, 0x5678});
    h.image.window16(0x2C00, 0x6048, 0xBEEF);   // data page 0x2C00 through window B
    h.image.window_bytes(0x1800, 0x4A0A, {0x11, 0x22});  // page A5 through window A
    EXPECT_EQ(t11rt::rw(0xFC50), 0x5678);
    t11rt::ww(0x1402, 0x2C00);  // the bank registers, as a routine writes them
    t11rt::ww(0x1400, 0x1800);
    EXPECT_EQ(t11rt::rw(0x6048), 0xBEEF);
    EXPECT_EQ(t11rt::rb(0x4A0B), 0x22);
    t11rt::ww(0x1402, 0x2800);  // another page at the same address
    EXPECT_NE(t11rt::rw(0x6048), 0xBEEF);
    EXPECT_NONFATAL_FAILURE(h.image.window8(0x0001, 0x4000, 1), "beyond the main program image");
}

TEST(LogicHarness, DifferencesNameWhatChanged) {
    LogicHarness h;
    T.r[6] = 0x0F00;
    const auto a = h.state();
    T.r[3] = 0x1234;
    h.set_ram8(ram::frame_count, 9);
    h.set_ram8(0x0EFE, 1);  // just below SP: dead stack
    h.board().banks[1] = 5;
    const auto d = testsupport::differences(a, h.state());
    EXPECT_EQ(d, (std::vector<std::string>{"R3 0000 1234", "RAM 01C4 00 09", "bank B 0 5"}));
    testsupport::Ignore ignore;
    ignore.registers = 1u << 3;
    ignore.ram = {{ram::frame_count, ram::frame_count + 1}};
    EXPECT_EQ(testsupport::differences(a, h.state(), ignore).size(), 1u);
}

// A routine that holds a RAM word in a native variable across a sync point loses what an
// interrupt wrote there; the sweep shows it at exactly that sync point.
TEST(LogicHarness, SweepCatchesAValueKeptAcrossASyncPoint) {
    using namespace logic::op;
    LogicHarness h;
    h.stand_in("F", 0x9000, [] {
        const u16 v = t11rt::rw(0x0600);  // the fault: read here ...
        logic::tick(0x9004, 24);
        logic::tick(0x9008, 24);
        t11rt::ww(0x0600, v + 1);         // ... written back two sync points later
        rts();
    });
    testsupport::SweepOptions o;
    o.setup = [] { T.r[6] = 0x0F00; };
    o.irq.body = [&h] { h.set_ram16(0x0600, u16(h.ram16(0x0600) + 0x100)); };
    const auto sweep = h.sweep(0x9000, o);
    ASSERT_EQ(sweep.runs.size(), 3u);
    // Interrupts at the first two sync points are lost; only the last one survives.
    for (const auto& r : sweep.runs)
        EXPECT_EQ(r.state.ram[0x0601], r.k == 3 ? 1 : 0) << r.k;
}

// fold_direction lives in page A5: with another page in window A there is no routine there.
TEST(LogicHarnessDeathTest, WindowRoutineOnlyInItsPage) {
    EXPECT_DEATH(
        {
            LogicHarness h;
            h.select_banks(0x3800, 0x0000);
            T.r[6] = 0x0F00;
            h.call(0x4A0A);
        },
        "FATAL: the main program reached code that is neither rewritten nor translated at "
        "PC=4A0A");
}

}  // namespace
