// The call, return, register-frame and vector-loop steps.
#include "support/runtime_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::MainHarness;
using testsupport::MainOptions;

// The fixture fixes where the stack lies, so the tests below can state exact stack addresses;
// SetUp runs before each test, and h is built anew with it.
class MainSteps : public testing::Test {
protected:
    MainHarness h;
    // The harness's call pushes a two-byte return address, which is why the start value is two
    // above the SP the routines see.
    void SetUp() override { T.r[6] = 0x0F02; }  // SP = 0x0F00 inside the routine
};

// c_save(1, ...) stacks two registers, R1 and R2, and leaves on top the address that c_restore
// later returns through. The body then spoils both registers, so the values checked after the run
// can only have come from the stack.
TEST_F(MainSteps, FrameOfOneRegister) {
    u16 r1_in_body = 0, cont = 0, sp_in_body = 0;
    h.stand_in_args("F", 0x9000, [&](const logic::Args&) {
        logic::steps::c_save(1, 0x9004);
        r1_in_body = T.r[1];
        sp_in_body = T.r[6];
        cont = t11rt::rw(T.r[6]);
        T.r[1] = 0xDEAD;
        T.r[2] = 0xBEEF;
        // This also does the routine's own return: afterwards the PC is the harness's 0xFFF0 and
        // SP is back at 0x0F02.
        logic::steps::c_restore(1);
        return T.r[0];
    });
    T.r[1] = 0x1234;
    T.r[2] = 0x5678;
    auto run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(r1_in_body, 0x1234);
    EXPECT_EQ(cont, 0xF142);
    // Three words are stacked, so SP is 0x0EFA here.
    EXPECT_EQ(sp_in_body, 0x0F00 - 6);  // R1, R2 and the continuation
    EXPECT_EQ(T.r[1], 0x1234);
    EXPECT_EQ(T.r[2], 0x5678);
    EXPECT_EQ(T.r[6], 0x0F02);
    EXPECT_EQ(run.pc, 0xFFF0);
    // The first five terms are the save and the last five the restore. The 12 is the branch in the
    // restore, which the four-register frame below does not have.
    EXPECT_EQ(run.cycles, 30 + 24 + 24 + 27 + 30 + 21 + 12 + 18 + 18 + 21);
}

// The argument 4 covers R1 to R5, one register more than its value, as with the frame of one
// above.
TEST_F(MainSteps, FrameOfFourRegistersHasNoBranch) {
    u16 cont = 0;
    s32 after_save = 0;
    h.stand_in("F", 0x9000, [&] {
        const s32 before = T.cycles;
        logic::steps::c_save(4, 0x9004);
        // The budget counts down, so the cycles spent are the earlier value minus the later one.
        after_save = before - T.cycles;
        cont = t11rt::rw(T.r[6]);
        for (int i = 1; i <= 5; ++i) T.r[i] = 0;
        logic::steps::c_restore(4);
    });
    for (int i = 1; i <= 5; ++i) T.r[i] = static_cast<u16>(0x1111 * i);
    auto run = h.call(0x9000);
    EXPECT_EQ(cont, 0xF172);
    EXPECT_EQ(after_save, 30 + 4 * 24 + 24 + 27 + 30);
    // The restore adds 21 + 4 * 18 + 18 + 21 = 132 cycles to the save's 207, 339 in all.
    EXPECT_EQ(run.cycles, after_save + 21 + 4 * 18 + 18 + 21);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(T.r[i], 0x1111 * i);
    EXPECT_EQ(T.psw & 0x0F, 0);  // MOV flags of the restored R1 (0x1111), C kept clear
}

TEST_F(MainSteps, FrameSyncPointsAreTheHelpersAddresses) {
    // With a budget of 1 every instruction yields; the PCs seen at the yields are the helper's
    // and the chain's instruction addresses.
    std::vector<u16> pcs;
    h.stand_in("F", 0x9000, [] {
        logic::steps::c_save(2, 0x9004);
        logic::steps::c_restore(2);
    });
    MainOptions o;
    o.budget = 1;
    // The refill has to stay below the cost of the cheapest instruction, or some instructions
    // would run without a yield and their PCs would be missing from the list.
    o.refill = 1;
    o.on_yield = [&](int) { pcs.push_back(T.r[7]); };
    h.call(0x9000, o);
    // Each entry is the PC reached after one instruction, six for the save and six for the
    // restore. 0x9004 is the address given to c_save, where the routine goes on, and the step from
    // 0xF150 to 0xF176 is the restore's branch.
    const std::vector<u16> want = {0xF144, 0xF146, 0xF148, 0xF14A, 0xF14E, 0x9004,  // save
                                   0xF150, 0xF176, 0xF178, 0xF17A, 0xF17C, 0xFFF0};  // restore
    EXPECT_EQ(pcs, want);
}

TEST_F(MainSteps, CallThatReturnsLeavesTheShadowRingAsItWas) {
    h.stand_in("F", 0x9100, [] { logic::steps::rts(); });
    int depth_in_callee = -1;
    h.stand_in("F", 0x9200, [&] {
        depth_in_callee = t11rt::shadow_top;
        logic::steps::rts();
    });
    int depth_before = -1, depth_after = -1;
    h.stand_in("F", 0x9000, [&] {
        depth_before = t11rt::shadow_top;
        // The first argument is the address the call returns to, the second the routine called.
        logic::steps::jsr(0x9004, 0x9100);
        logic::steps::jsr(0x9008, 0x9200);
        depth_after = t11rt::shadow_top;
    });
    auto run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(depth_after, depth_before);
    // While the callee runs, the ring holds one entry more, the return address of the call in
    // progress.
    EXPECT_EQ(depth_in_callee, depth_before + 1);
    EXPECT_EQ(run.cycles, 2 * (30 + 21));
}

TEST_F(MainSteps, CallLeftElsewhereThrowsAfterPoppingTheRing) {
    h.stand_in("F", 0x9100, [] { logic::leave_to(0x9300); });
    h.stand_in("F", 0x9300, [] {
        t11rt::pop();  // the call's return address, dropped: the program jumped
    });
    int depth_before = -1, depth_at_throw = -1;
    bool threw = false;
    h.stand_in("F", 0x9000, [&] {
        depth_before = t11rt::shadow_top;
        try {
            // The callee never comes back to 0x9004, so the C++ code after this call must not run;
            // the exception is what keeps it from doing so.
            logic::steps::jsr(0x9004, 0x9100);
        } catch (const logic::Unwound&) {
            threw = true;
            depth_at_throw = t11rt::shadow_top;
        }
    });
    // Anything written to stderr during the run is kept out of the test output; its text is not
    // checked.
    testing::internal::CaptureStderr();
    h.call(0x9000);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(threw);
    // The call's entry is already gone when the exception arrives, so a catcher must not pop it
    // again.
    EXPECT_EQ(depth_at_throw, depth_before);
}

TEST_F(MainSteps, VectorLoops) {
    // The two address lists of the program image.
    const u16 vblank_list[8] = {0x40, 0x44, 0x48, 0x4C, 0x60, 0x64, 0x68, 0x6C};
    const u16 v32_list[4] = {0x50, 0x54, 0x58, 0x5C};
    for (int i = 0; i < 8; ++i) {
        // Each list entry is a word, low byte first. The first list fills 0xFC4E to 0xFC5D, and
        // the second follows directly at 0xFC5E.
        h.rom.main_rom[0xFC4E + 2 * i] = static_cast<u8>(vblank_list[i]);
        h.rom.main_rom[0xFC4F + 2 * i] = 0;
    }
    for (int i = 0; i < 4; ++i) {
        h.rom.main_rom[0xFC5E + 2 * i] = static_cast<u8>(v32_list[i]);
        h.rom.main_rom[0xFC5F + 2 * i] = 0;
    }
    std::vector<u8> stack_before(h.board().main_ram + 0x0E00, h.board().main_ram + 0x1000);
    h.stand_in("F", 0x81C0, [] { logic::steps::vector_loops(0x81C0, 0x899C, 0xB9D4); });
    auto run = h.call(0x81C0);
    for (u16 v : vblank_list) {
        // A vector is two words, the handler's address and then the PSW it starts with.
        EXPECT_EQ(t11rt::rw(v), 0x899C);
        EXPECT_EQ(t11rt::rw(v + 2u), 0x00E0);
    }
    for (u16 v : v32_list) {
        EXPECT_EQ(t11rt::rw(v), 0xB9D4);
        EXPECT_EQ(t11rt::rw(v + 2u), 0x00C0);
    }
    // R1 ends one word step below index 0, and N and C below are the flags that 0 - 2 leaves. R0
    // holds 0x50, the first entry of the second list, so the lists are walked from the end to the
    // start.
    EXPECT_EQ(T.r[1], 0xFFFE);
    EXPECT_EQ(T.r[0], 0x50);
    EXPECT_EQ(T.psw & 0x0F, 0x08 | 0x01);  // N, C
    // Both loops cost 18 to set up and 135 for each vector: 1098 + 558 = 1656.
    EXPECT_EQ(run.cycles, 18 + 8 * 135 + 18 + 4 * 135);
    // The stack area is untouched but for the harness's return address.
    std::vector<u8> stack_after(h.board().main_ram + 0x0E00, h.board().main_ram + 0x1000);
    // The copy starts at 0x0E00, so offset 0x100 is 0x0F00, where the harness pushed its return
    // address.
    stack_after[0x100] = stack_before[0x100];
    stack_after[0x101] = stack_before[0x101];
    EXPECT_EQ(stack_after, stack_before);
}

}  // namespace
