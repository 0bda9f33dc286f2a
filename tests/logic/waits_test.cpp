// The waits: vertical blank, fade, frames, the fixed delay, and the watchdog feed.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
using testsupport::MainOptions;
namespace ram = logic::ram;

constexpr u16 WAIT_VBLANK = 0x8D50, WAIT_FADE = 0xDC24, WAIT_FRAMES = 0x8D74;
constexpr u16 SHORT_DELAY = 0x8134, FEED_WATCHDOG = 0x917C;
constexpr u16 HANDLER = testsupport::SWEEP_HANDLER;

// A vertical-blank handler stand-in (vector 0x4C, lines 8) whose body the test chooses; it
// lowers the line when done.
class Waits : public testing::Test {
protected:
    LogicHarness h;
    std::function<void()> on_vblank;

    void SetUp() override {
        h.set_ram16(0x4C, HANDLER);
        h.set_ram16(0x4E, 0xE0);
        h.stand_in("F", HANDLER, [this] {
            if (on_vblank) on_vblank();
            h.machine->main_set_irq_lines(0);
        }, logic::REGISTER | logic::INTERRUPT, 24);
        T.r[6] = 0x0F00;
        T.psw = 0;
    }
    void bump_flag() { h.set_ram8(ram::vblank_flag, u8(h.ram8(ram::vblank_flag) + 1)); }
};

TEST_F(Waits, VblankWaitsForTheNextVerticalBlankAtSixtyCyclesAPass) {
    on_vblank = [this] { bump_flag(); };
    h.set_ram8(ram::vblank_flag, 1);  // already set: cleared first, so it still waits
    T.r[0] = 100;
    T.r[3] = 0x3333;
    // The budget runs out after the clear and ten passes, at the test of pass eleven; the
    // vertical blank enters there.
    MainOptions o;
    o.budget = 27 + 10 * 60;
    o.irq_at_yield = 1;
    o.irq_lines = 0x8;
    auto run = h.call(WAIT_VBLANK, o);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.yields, 1);
    EXPECT_EQ(T.r[0], 110);
    EXPECT_EQ(T.r[3], 0x3333);
    EXPECT_EQ(run.cycles, 27 + 10 * 60 + 114 + 24 + 24 + 12 + 21);
    EXPECT_EQ(T.psw & 0x0F, 0);  // TSTB of a flag 1: N, Z, V, C clear

    // Without the interrupt it does not return.
    h.set_ram8(ram::vblank_flag, 1);
    MainOptions never;
    never.budget = never.refill = 500;
    never.max_yields = 20;
    EXPECT_FALSE(h.call(WAIT_VBLANK, never).finished);
}

TEST_F(Waits, FadeReturnsAtOnceAtTheLevelOrWaitsForTheTarget) {
    auto call = [&](u16 wanted, const MainOptions& o = {}) {
        T.r[6] = 0x0F00;
        h.push_args({wanted});
        auto run = h.call(WAIT_FADE, o);
        EXPECT_EQ(T.r[6], 0x0F00 - 2) << "the caller removes the argument";
        return run;
    };
    // Level reached: Z set, the target untouched, R0 the sign-extended level.
    h.set_ram8(ram::fade_level, 0xFC);
    h.set_ram8(ram::fade_target, 0x33);
    auto run = call(0xFFFC);
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(T.psw & t11rt::PSW_Z);
    EXPECT_EQ(h.ram8(ram::fade_target), 0x33);
    EXPECT_EQ(T.r[0], 0xFFFC);
    EXPECT_EQ(run.cycles, 24 + 27 + 12 + 21);

    // 0x0080 never equals a level byte 0x80 (0xFF80): a fade starts; its target byte is
    // negative at once, so it ends after one poll.
    h.set_ram8(ram::fade_level, 0x80);
    run = call(0x0080);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(h.ram8(ram::fade_target), 0x80);
    EXPECT_EQ(T.r[0], 0xFF80);

    // Level 5 to 3: polls 36 cycles a pass until the fade job marks the target reached.
    h.set_ram8(ram::fade_level, 5);
    on_vblank = [this] { h.set_ram8(ram::fade_target, 0xFF); };
    MainOptions o;
    o.budget = 24 + 27 + 12 + 42 + 7 * 36;  // runs out after the seventh poll
    o.irq_at_yield = 1;
    o.irq_lines = 0x8;
    run = call(3, o);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(T.r[0], 0xFFFF);
    EXPECT_TRUE(T.psw & t11rt::PSW_N);
    EXPECT_EQ(run.cycles, 24 + 27 + 12 + 42 + 8 * 36 + 114 + 24 + 21);
}

TEST_F(Waits, FramesWaitsThatManyVerticalBlanks) {
    int blanks = 0;
    on_vblank = [&] {
        ++blanks;
        bump_flag();
    };
    // A vertical blank at every yield, every 400 cycles.
    MainOptions o;
    o.budget = o.refill = 400;
    o.max_yields = 100;
    o.on_yield = [&](int) { h.machine->main_set_irq_lines(0x8); };
    for (s16 frames : {-1, 0, 1, 3}) {
        blanks = 0;
        T.r[1] = 0x1111;
        T.r[6] = 0x0F00;
        h.push_args({u16(frames)});
        auto run = h.call(WAIT_FRAMES, o);
        EXPECT_TRUE(run.finished) << frames;
        EXPECT_EQ(blanks, frames > 0 ? frames : 0) << frames;
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.psw & (t11rt::PSW_N | t11rt::PSW_Z), 0);  // those of R1 = 0x1111
    }
}

TEST_F(Waits, ShortDelayAndWatchdog) {
    auto run = h.call(SHORT_DELAY);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(T.r[0], 0);
    EXPECT_EQ(run.cycles, 378 + 21);

    const auto before = h.state();
    T.psw = 0x0B;
    run = h.call(FEED_WATCHDOG);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.cycles, 27 + 21);
    EXPECT_EQ(T.psw & 0x0F, t11rt::PSW_Z);
    testsupport::Ignore ignore;
    ignore.registers = 0x100;
    EXPECT_EQ(testsupport::differences(before, h.state(), ignore), std::vector<std::string>{});
}

}  // namespace
