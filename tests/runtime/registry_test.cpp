// The main-CPU registry and runner: lookup by address and page, the two routine forms, the
// runner's return, the interrupt handlers' RTI, and early exits.
#include "support/runtime_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::MainHarness;

class MainRegistry : public testing::Test {
protected:
    MainHarness h;
    void SetUp() override { T.r[6] = 0x0F00; }
};

TEST_F(MainRegistry, LookupByAddressAndWindowPage) {
    h.stand_in("A7", 0x4B00);
    h.stand_in("B3", 0x6B00);
    h.stand_in("F", 0xC000);
    auto found = [](u16 pc) {
        T.r[7] = pc;  // as the dispatcher enters it
        T.r[6] = 0x0F00;
        return logic::run_entry(pc);
    };
    EXPECT_FALSE(found(0x3FFE));
    h.board().banks[0] = 5;
    EXPECT_FALSE(found(0x4B00));
    h.board().banks[0] = 7;
    EXPECT_TRUE(found(0x4B00));
    h.board().banks[0] = 0x107;  // only the low byte counts
    EXPECT_TRUE(found(0x4B00));
    EXPECT_FALSE(found(0x6B00));  // window B shows page 0
    h.board().banks[1] = 3;
    EXPECT_TRUE(found(0x6B00));
    h.board().banks[1] = 7;
    EXPECT_FALSE(found(0x6B00));  // page 7 through window B holds nothing
    EXPECT_FALSE(found(0xC002));
    EXPECT_EQ(h.count(0x4B00), 2);
    EXPECT_EQ(h.count(0x6B00), 1);
}

TEST_F(MainRegistry, ArgumentFormStoresR0AndFlagsFromR1) {
    u16 seen_sp = 0, arg0 = 0;
    h.stand_in_args("F", 0x9000, [&](const logic::Args& a) {
        seen_sp = a.sp;
        arg0 = t11rt::rw(a.sp + 2u);
        T.r[1] = 0;
        T.psw = 0xE0 | 0x08 | 0x02 | 0x01;  // N, V, C from the routine's last arithmetic
        return u16(5);
    });
    t11rt::push(0x4321);  // stack argument 0
    auto run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(seen_sp, 0x0EFC);
    EXPECT_EQ(arg0, 0x4321);
    EXPECT_EQ(T.r[0], 5);
    EXPECT_EQ(T.psw, 0xE0 | 0x04 | 0x01);  // Z from R1, N and V clear, C kept

    h.stand_in_args("F", 0x9000, [](const logic::Args&) {
        T.r[1] = 0x8000;
        T.psw = 0;
        return u16(7);
    }, logic::KEEP_R0);
    T.r[0] = 0x1111;
    h.call(0x9000);
    EXPECT_EQ(T.r[0], 0x1111);  // bit 0: result not stored
    EXPECT_EQ(T.psw, 0x08);
}

TEST_F(MainRegistry, RegisterFormLeavesRegistersAndFlags) {
    h.stand_in("F", 0x9000, [] {
        T.r[0] = 0xABCD;
        T.r[1] = 0;
        T.psw = 0x0B;
    });
    h.call(0x9000);
    EXPECT_EQ(T.r[0], 0xABCD);
    EXPECT_EQ(T.psw, 0x0B);
}

TEST_F(MainRegistry, OwnReturnIsNotPoppedAgain) {
    h.stand_in("F", 0x9000, [] { logic::steps::rts(); });
    auto run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(T.r[6], 0x0F00);  // popped once
    EXPECT_EQ(run.cycles, 21);
    h.stand_in("F", 0x9000);  // the next one without its own return is popped by the runner
    run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(T.r[6], 0x0F00);
    EXPECT_EQ(run.cycles, 0);
}

TEST_F(MainRegistry, InterruptHandlerEndsWithRti) {
    h.stand_in("F", 0xB000, {}, logic::REGISTER | logic::INTERRUPT, 24);
    t11rt::push(0x1234 | 0xA5);  // the PSW word: only the low byte is used
    T.psw = 0xE0;
    auto run = h.call(0xB000);  // the stacked PC is the harness's return address
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(T.psw, 0xB5);
    EXPECT_EQ(T.r[6], 0x0F00);
    EXPECT_EQ(run.cycles, 24);
}

TEST_F(MainRegistry, RtiTakesWhatTheRestoredPriorityAdmits) {
    t11rt::ww(0x5C, 0xB100);
    t11rt::ww(0x5E, 0x00E0);
    h.stand_in("F", 0xB000, {}, logic::REGISTER | logic::INTERRUPT, 24);
    h.stand_in("F", 0xB100, [] { T.irq_lines = 0; }, logic::REGISTER | logic::INTERRUPT, 24);
    t11rt::push(0x0000);  // PSW 0 after the RTI
    T.psw = 0xE0;
    T.irq_lines = 0x4;  // 32V up while the first handler runs at priority 7
    h.call(0xB000);
    ASSERT_EQ(h.calls.size(), 2u);
    EXPECT_EQ(h.calls[1].pc, 0xB100);
}

// A routine at 0x9000 that calls 0x9100 and records whether its call came back.
class EarlyExit : public MainRegistry {
protected:
    bool came_back = false;
    void SetUp() override {
        MainRegistry::SetUp();
        h.stand_in("F", 0x9000, [this] {
            logic::steps::jsr(0x9004, 0x9100);
            came_back = true;
            logic::steps::rts();
        });
    }
};

TEST_F(EarlyExit, LeftToTheAwaitedReturnContinuesAfterTheCall) {
    h.stand_in("F", 0x9100, [] {
        logic::steps::jsr(0x9104, 0x9200);
        ADD_FAILURE() << "0x9100 goes on after being left";
    });
    h.stand_in("F", 0x9200, [] {
        t11rt::pop();
        t11rt::pop();  // drops both return addresses, as a jump out of a nested call does
        logic::leave_to(0x9004);
    });
    testing::internal::CaptureStderr();
    auto run = h.call(0x9000);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(came_back);
    EXPECT_EQ(h.count(0x9004), 0);  // nothing dispatched at the awaited address
    EXPECT_EQ(T.r[6], 0x0F00);
    EXPECT_NE(err.find("logic: F:9200 stand_in was left at 9004 by an interrupt\n"), std::string::npos);
    EXPECT_NE(err.find("logic: F:9100 stand_in was left at 9004 by an interrupt\n"), std::string::npos);
}

TEST_F(EarlyExit, LeftElsewhereContinuesThereAndReportsOnce) {
    h.stand_in("F", 0x9100, [] { logic::leave_to(0x9300); });
    h.stand_in("F", 0x9300);  // returns to 0x9004 through the stacked address
    testing::internal::CaptureStderr();
    h.call(0x9000);
    h.call(0x9000);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(came_back);
    EXPECT_EQ(h.count(0x9300), 2);
    EXPECT_EQ(err, "logic: F:9100 stand_in was left at 9300 by an interrupt\n");
    EXPECT_EQ(logic::left_count("F", 0x9100), 2u);
}

}  // namespace
