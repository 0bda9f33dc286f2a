// Main-CPU sync points, interrupt entry, the shadow ring and the machine's stop.
#include "support/runtime_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using t11rt::T;
using testsupport::MainHarness;
using testsupport::MainOptions;
using testsupport::SoundHarness;

// One address serves all vectors, so counting the calls to it counts the interrupts taken.
constexpr u16 HANDLER = 0xB000;

class MainSync : public testing::Test {
protected:
    MainHarness h;

    void SetUp() override {
        T.r[6] = 0x0F00;
        // Every vector points at one handler that records its entry and returns by RTI.
        for (u16 v = 0x30; v <= 0x6C; v += 4) {
            t11rt::ww(v, HANDLER);
            // PSW 0xE0 is priority 7, at which no combination of the lines is taken, so the
            // handler is not interrupted itself.
            t11rt::ww(v + 2u, 0x00E0);
        }
        h.stand_in("F", HANDLER, acknowledge, logic::REGISTER | logic::INTERRUPT, 24);
    }

    // Without this the line would still be up when the RTI brings back the lower priority that let
    // it in.
    static void acknowledge() { T.irq_lines = 0; }

    // A routine at 0x9000 that requests an interrupt check with the given lines and PSW, then
    // executes one 10-cycle instruction.
    void routine_raising(u8 lines, u8 psw) {
        lines_ = lines;
        psw_ = psw;
        // The body runs later, inside h.call, when the parameters are gone; it therefore reads the
        // values from the fixture's members.
        h.stand_in("F", 0x9000, [this] {
            T.irq_lines = lines_;
            // This flag makes the next tick look at the lines even though plenty of budget is
            // left.
            T.irq_check = 1;
            T.psw = psw_;
            logic::tick(0x9002, 10);
        });
    }

    u8 lines_ = 0, psw_ = 0;
};

TEST_F(MainSync, PriorityDecidesWhetherALineIsTaken) {
    struct Case {
        u8 lines, psw;
        bool taken;
        u16 vector;
    };
    const Case cases[] = {
        {0x0, 0x00, false, 0},    {0x8, 0xC0, false, 0},    {0x8, 0xA0, true, 0x4C},
        {0xC, 0xC0, true, 0x6C},  {0x4, 0xA0, false, 0},    {0x4, 0x80, true, 0x5C},
        {0x1, 0x00, true, 0x38},  {0x3, 0x60, true, 0x30},  {0xF, 0xE0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lines " << int(c.lines) << " psw " << int(c.psw));
        // A distinct PSW at the vector shows which vector was used.
        if (c.taken) t11rt::ww(c.vector + 2u, 0x00E5);
        // The log has to start empty for each case: entry 0 is then the routine at 0x9000 and
        // entry 1 the handler.
        h.calls.clear();
        routine_raising(c.lines, c.psw);
        auto run = h.call(0x9000);
        EXPECT_TRUE(run.finished);
        ASSERT_EQ(h.count(HANDLER), c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(h.calls[1].regs.psw, 0xE5);
            // The common PSW goes back, so that a later case using this vector by mistake would
            // show 0xE0 and fail.
            t11rt::ww(c.vector + 2u, 0x00E0);
        }
    }
}

TEST_F(MainSync, InterruptEntryStacksPswAndPc) {
    T.r[6] = 0x0182;  // call() pushes the return address: SP = 0x0180 in the routine
    routine_raising(0x8, 0xA3);
    u16 sp_in_handler = 0, stacked_pc = 0, stacked_psw = 0;
    h.stand_in("F", HANDLER, [&] {
        acknowledge();
        sp_in_handler = T.r[6];
        stacked_pc = t11rt::rw(0x017C);
        stacked_psw = t11rt::rw(0x017E);
    }, logic::REGISTER | logic::INTERRUPT, 24);
    auto run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(sp_in_handler, 0x017C);
    EXPECT_EQ(stacked_pc, 0x9002);
    EXPECT_EQ(stacked_psw, 0x00A3);  // high byte 0
    EXPECT_EQ(T.r[6], 0x0182);
    EXPECT_EQ(T.psw, 0xA3);  // restored by the RTI
    // 10 for the instruction, 114 for the entry, 24 for the RTI
    EXPECT_EQ(run.cycles, 148);
}

TEST_F(MainSync, EntryWithTooFewCyclesYieldsBeforeTheHandler) {
    routine_raising(0x8, 0x00);
    int handler_calls_at_yield = -1;
    MainOptions o;
    // After the instruction and the entry the budget stands at -24, so the host gets control
    // between the entry and the handler's first instruction.
    o.budget = 100;  // 100 - 10 - 114 < 0
    o.on_yield = [&](int n) {
        if (n == 1) handler_calls_at_yield = h.count(HANDLER);
    };
    auto run = h.call(0x9000, o);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.yields, 1);
    EXPECT_EQ(handler_calls_at_yield, 0);
    EXPECT_EQ(h.count(HANDLER), 1);
}

TEST_F(MainSync, InterruptRaisedAtAChosenYield) {
    T.psw = 0x00;
    h.stand_in("F", 0x9000, [] {
        // The first argument of tick is the address of the next instruction, which is the one an
        // interrupt stacks.
        for (u16 pc = 0x9000; pc < 0x9010; pc += 2) logic::tick(pc + 2, 12);
    });
    MainOptions o;
    // 30 - 3 * 12 = -6, the first negative balance; the large refill then lasts for the rest of
    // the routine.
    o.budget = 30;  // the third instruction yields
    o.refill = 1000;
    o.irq_at_yield = 1;
    o.irq_lines = 0x4;
    auto run = h.call(0x9000, o);
    EXPECT_TRUE(run.finished);
    ASSERT_EQ(h.count(HANDLER), 1);
    // The handler's entry SP points at the stacked PC, and that word is still in RAM after the
    // RTI.
    EXPECT_EQ(t11rt::rw(h.calls[1].regs.r[6]), 0x9006);  // interrupted after the third
}

TEST_F(MainSync, SyncWithBudgetLeftReturnsAtOnce) {
    T.cycles = 10;
    // With no check requested, the lines are not looked at, although all four are up and the
    // priority is 0. The PC is still brought up to date, which a plain tick with budget left does
    // not do.
    T.irq_check = 0;
    T.irq_lines = 0xF;
    T.psw = 0;
    EXPECT_TRUE(t11rt::sync_slow(0x8124));
    EXPECT_EQ(T.r[7], 0x8124);
    EXPECT_EQ(T.cycles, 10);
}

TEST_F(MainSync, HandlerThatRewritesTheReturnMakesTheSyncFail) {
    h.stand_in("F", HANDLER, [] {
        acknowledge();
        // The top word of the stack is the stacked PC 0x9002; the RTI now goes to 0x9100 instead.
        t11rt::ww(T.r[6], 0x9100);
    },
               logic::REGISTER | logic::INTERRUPT, 24);
    bool answer = true;
    h.stand_in("F", 0x9000, [&] {
        T.irq_lines = 0x8;
        T.irq_check = 1;
        T.psw = 0;
        answer = t11rt::sync_slow(0x9002);
        // False means the program is no longer at the address passed in, so the routine must leave
        // for the PC the RTI loaded.
        logic::leave_to(T.r[7]);
    });
    h.stand_in("F", 0x9100);
    h.call(0x9000);
    EXPECT_FALSE(answer);
    EXPECT_EQ(h.count(0x9100), 1);
}

// The ring keeps 256 entries. After pushing 0 to 299, the oldest one left is 300 - 256 = 44, and
// 43 has been overwritten.
TEST(MainShadow, NewestEntriesOnly) {
    t11rt::shadow_top = 0;
    // An empty ring must not report address 0 as present just because its slots may hold zeros.
    EXPECT_FALSE(t11rt::in_shadow(0));
    for (int i = 0; i < 300; ++i) t11rt::shadow_push(static_cast<u16>(i));
    EXPECT_TRUE(t11rt::in_shadow(299));
    EXPECT_TRUE(t11rt::in_shadow(44));
    EXPECT_FALSE(t11rt::in_shadow(43));
    EXPECT_FALSE(t11rt::in_shadow(300));
    // The ring is global, so it is left empty for the tests that follow.
    t11rt::shadow_top = 0;
}

TEST(MainFatalDeathTest, PcWithoutARoutine) {
    // The SP in the message is 0x0EFE because the harness has already pushed its return address
    // below 0x0F00.
    EXPECT_DEATH(
        {
            MainHarness h;
            T.r[6] = 0x0F00;
            h.call(0x8001);
        },
        "FATAL: the main program reached code that is neither rewritten nor translated at "
        "PC=8001 \\(bank A=0 B=0, SP=0EFE\\)");
    EXPECT_DEATH(
        {
            MainHarness h;
            T.r[6] = 0x0F00;
            h.board().banks[0] = 7;
            h.board().banks[1] = 12;
            h.call(0x2000);
        },
        "FATAL: the main program reached code that is neither rewritten nor translated at "
        "PC=2000 \\(bank A=7 B=12, SP=0EFE\\)");
    // With this pointer null, both banks are printed as -1. The statement runs in the death test's
    // child process, so the null does not reach other tests.
    EXPECT_DEATH(
        {
            t11rt::B = nullptr;
            t11rt::fatal_unknown_pc(0x4000);
        },
        "PC=4000 \\(bank A=-1 B=-1");
}

// A host's stop hook takes the stops of both programs, with the program that stopped and the
// fatal line's text, in place of the fatal line and the abort; the hook ends the process.
TEST(MachineStopDeathTest, BothProgramsStopThroughTheHostsHook) {
    auto hook = [](t11rt::StoppedProgram program, char const* reason) {
        std::fprintf(stderr, "host, %s program: %s\n", program == t11rt::StoppedProgram::sound ? "sound" : "main",
                     reason);
        // Exit code 3 sets the hook's ending apart from an abort, and _Exit leaves without running
        // exit handlers or static destructors.
        std::_Exit(3);
    };
    // The hook is set only in the child process. The anchors in the pattern demand that the hook's
    // line is all there is on stderr, so the usual fatal line must not appear as well.
    EXPECT_EXIT(
        {
            t11rt::g_stop_hook = hook;
            MainHarness h;
            T.r[6] = 0x0F00;
            h.call(0x8001);
        },
        testing::ExitedWithCode(3),
        "^host, main program: the main program reached code that is neither rewritten nor translated at PC=8001 "
        "\\(bank A=0 B=0, SP=0EFE\\)\n$");
    EXPECT_EXIT(
        {
            t11rt::g_stop_hook = hook;
            SoundHarness h;
            h.stand_in(0x4000, [] { sound::jmp(0x4567); });
            h.call(0x4000);
        },
        testing::ExitedWithCode(3),
        "^host, sound program: the sound program reached 4567, which is not the start of a rewritten routine\n$");
}

}  // namespace
