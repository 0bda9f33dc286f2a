// The sound-CPU runtime: the SoundCpu operations, memory access, NMI and IRQ at sync points,
// the interrupt entry, the control-flow steps and the runner.
#include "support/runtime_harness.h"

#include <gtest/gtest.h>

namespace {

using s65rt::S;
using testsupport::SoundHarness;
using testsupport::SoundOptions;

constexpr u16 NMI_HANDLER = 0x5000;
constexpr u16 IRQ_HANDLER = 0x5100;
constexpr u16 LOOP = 0x4100;

class Sound : public testing::Test {
protected:
    SoundHarness h;
    std::vector<std::string> events;
    // Read when the loop runs, so a test can change it after SetUp.
    int loop_passes = 10;

    void SetUp() override {
        // Vectors are stored low byte first: NMI at 0xFFFA and IRQ at 0xFFFE.
        h.rom.sound_rom[0xFFFA] = NMI_HANDLER & 0xFF;
        h.rom.sound_rom[0xFFFB] = NMI_HANDLER >> 8;
        h.rom.sound_rom[0xFFFE] = IRQ_HANDLER & 0xFF;
        h.rom.sound_rom[0xFFFF] = IRQ_HANDLER >> 8;
        h.stand_in(NMI_HANDLER, [this] {
            events.push_back("nmi");
            sound::rti();
        }, sound::KIND_INTERRUPT);
        h.stand_in(IRQ_HANDLER, [this] {
            events.push_back("irq");
            sound::rti();
        }, sound::KIND_INTERRUPT);
        // A loop of 3-cycle instructions that records its passes, then RTS.
        h.stand_in(LOOP, [this] {
            for (int i = 0; i < loop_passes; ++i) {
                events.push_back("pass");
                // The cycles are charged before the sync point, and step gets the address of the
                // next instruction, which is the PC an interrupt there will stack.
                S.cycles += 3;
                sound::step(LOOP + 3);
            }
            sound::rts();
        });
    }
};

TEST_F(Sound, NmiIsMadeByTheRisingEdgeOnly) {
    h.machine->sound->set_nmi(true);
    // The line is already high, so this makes no second edge.
    h.machine->sound->set_nmi(true);
    h.call(LOOP);
    EXPECT_EQ(std::count(events.begin(), events.end(), "nmi"), 1);

    events.clear();
    h.machine->sound->set_nmi(false);
    h.machine->sound->set_nmi(true);
    h.machine->sound->set_nmi(false);  // dropped before the CPU ran: still delivered
    h.call(LOOP);
    EXPECT_EQ(std::count(events.begin(), events.end(), "nmi"), 1);
    bool line, pending;
    h.machine->sound->nmi_state(line, pending);
    EXPECT_FALSE(line);
    EXPECT_FALSE(pending);
    h.machine->sound->restore_nmi(true, true);
    h.machine->sound->nmi_state(line, pending);
    EXPECT_TRUE(line);
    EXPECT_TRUE(pending);
}

TEST_F(Sound, NmiPendingWhileSpentIsTakenFirstInTheNextRun) {
    SoundOptions o;
    o.budget = 6;  // two passes, then the run is spent
    o.refill = 1000;
    o.nmi_at_yield = 1;
    auto run = h.call(LOOP, o);
    EXPECT_TRUE(run.finished);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "pass");
    EXPECT_EQ(events[1], "pass");
    // The NMI comes before the third pass, so the step that ran out of time must look at
    // interrupts again once it has been refilled.
    EXPECT_EQ(events[2], "nmi");
    EXPECT_EQ(events[3], "pass");
}

TEST_F(Sound, IrqWaitsForTheIFlagAndIsLevelSensitive) {
    int entries = 0;
    h.stand_in(IRQ_HANDLER, [&] {
        if (++entries == 3) h.machine->sound->set_irq(false);  // acknowledged on the third
        sound::rti();
    }, sound::KIND_INTERRUPT);
    S.p = 0x24;  // I set
    h.machine->sound->set_irq(true);
    h.call(LOOP);
    EXPECT_EQ(entries, 0);
    // One pass is enough for three entries, because only the handler lowers the line.
    loop_passes = 1;
    S.p &= static_cast<u8>(~s65rt::P_I);
    h.call(LOOP);
    EXPECT_EQ(entries, 3);  // each RTI restores I clear and the line is still up
}

TEST_F(Sound, InterruptEntryPushesTheStatusWithBClearAndBitFiveSet) {
    u8 stacked = 0;
    u16 stacked_pc = 0;
    h.stand_in(NMI_HANDLER, [&] {
        // Entry pushes PC high, PC low and then the status, so they lie at SP+3, SP+2 and SP+1.
        stacked = s65rt::SR[0x100 + S.sp + 1];
        stacked_pc = static_cast<u16>(s65rt::SR[0x100 + S.sp + 2] | s65rt::SR[0x100 + S.sp + 3] << 8);
        EXPECT_TRUE(S.p & s65rt::P_I);
        sound::rti();
    }, sound::KIND_INTERRUPT);
    S.p = 0x10 | 0x01;  // B set, bit 5 clear, I clear
    // Lowering the line first ensures that the next call makes a rising edge.
    h.machine->sound->set_nmi(false);
    h.machine->sound->set_nmi(true);
    loop_passes = 1;
    auto run = h.call(LOOP);
    EXPECT_EQ(stacked, 0x21);
    EXPECT_EQ(stacked_pc, LOOP + 3);
    EXPECT_EQ(S.p, 0x21);
    EXPECT_EQ(run.cycles, 3 + 7 + 6 + 6);  // pass, entry, RTI, RTS
}

TEST_F(Sound, ResetHoldAndRelease) {
    SoundCpu& cpu = *h.machine->sound;
    EXPECT_EQ(cpu.run(10), 10);  // held: time passes, nothing runs
    EXPECT_EQ(cpu.progress(), 0);
    EXPECT_EQ(cpu.pc(), 0);
    // Values that a full clear of S would wipe, set to show that the release keeps them.
    S.irq = 1;
    S.cycles = 5;
    h.rom.sound_rom[0xFFFC] = 0x00;
    h.rom.sound_rom[0xFFFD] = 0x40;
    // The release itself loads PC from 0xFFFC, so the new state can be checked without running the
    // CPU.
    cpu.set_reset(false);
    EXPECT_EQ(cpu.pc(), 0x4000);
    EXPECT_EQ(S.sp, 0xFD);
    EXPECT_EQ(S.p, 0x24);
    EXPECT_EQ(S.irq, 1);      // lines and counts survive a release
    EXPECT_EQ(S.cycles, 5);
}

TEST_F(Sound, MemoryMap) {
    // RAM answers at 0x2000 as well: 0x2005 is the same byte as 0x0005, and 0x2FFF is the last
    // one, 0xFFF.
    s65rt::swr(0x0005, 0x42);
    EXPECT_EQ(s65rt::srd(0x2005), 0x42);
    s65rt::swr(0x2FFF, 0x17);
    EXPECT_EQ(h.board().sound_ram[0xFFF], 0x17);
    h.rom.sound_rom[0x5000] = 0x99;
    s65rt::swr(0x5000, 0x11);
    EXPECT_EQ(h.rom.sound_rom[0x5000], 0x99);
    EXPECT_EQ(s65rt::srd(0x5000), 0x99);
    h.board().inputs.coin1 = 1;
    // Compared with the board's own answer, so the test does not depend on how the input bits are
    // laid out.
    EXPECT_EQ(s65rt::srd(0x1840), h.board().sound_read(0x1840));
    s65rt::swr(0x1005, 0x5A);  // EEPROM through the board
    EXPECT_EQ(h.board().eeprom[5], 0x5A);
}

TEST_F(Sound, JsrAndRts) {
    u8 hi = 0, lo = 0, sp_in_callee = 0;
    h.stand_in(0x415F, [&] {
        sp_in_callee = S.sp;
        hi = s65rt::SR[0x100 + S.sp + 2];
        lo = s65rt::SR[0x100 + S.sp + 1];
        sound::rts();
    });
    u16 pc_after = 0;
    h.stand_in(0x4000, [&] {
        // JSR stacks the address of its last byte, 0x4094 + 2 = 0x4096, and RTS adds one to
        // continue at 0x4097.
        sound::jsr(0x4094, 0x415F);
        pc_after = S.pc;
        sound::rts();
    });
    const u8 sp0 = S.sp;
    auto run = h.call(0x4000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(hi, 0x40);
    EXPECT_EQ(lo, 0x96);
    // Two bytes are the return address stacked by the harness and two are from the JSR.
    EXPECT_EQ(sp_in_callee, static_cast<u8>(sp0 - 4));
    EXPECT_EQ(pc_after, 0x4097);
    EXPECT_EQ(S.sp, sp0);
    EXPECT_EQ(run.cycles, 6 + 6 + 6);
}

TEST(SoundSteps, RtsRtiAndBranchCosts) {
    SoundHarness h;
    S.target = 1 << 30;
    S.cycles = 0;
    S.sp = 0xFD;
    // The stacked 0xFFFF plus one must wrap to 0x0000 in 16 bits.
    s65rt::SR[0x1FE] = 0xFF;
    s65rt::SR[0x1FF] = 0xFF;
    sound::rts();
    EXPECT_EQ(S.pc, 0x0000);
    EXPECT_EQ(S.cycles, 6);

    S.sp = 0xFC;
    // The stacked status has only B set. RTI drops it and sets bit 5, giving 0x20, and takes the
    // PC as stacked, without adding one.
    s65rt::SR[0x1FD] = 0x10;
    s65rt::SR[0x1FE] = 0x34;
    s65rt::SR[0x1FF] = 0x12;
    sound::rti();
    EXPECT_EQ(S.p, 0x20);
    EXPECT_EQ(S.pc, 0x1234);

    struct Case {
        u16 site;
        bool taken;
        u16 target;
        int cycles;
    };
    // A page crossing is judged from the instruction after the branch. For 0x40FE that is 0x4100,
    // so 0x4102 costs 3 and 0x40F0 costs 4, although the latter shares a page with the branch
    // itself.
    for (const Case& c : {Case{0x40FE, true, 0x4102, 3}, Case{0x40FE, true, 0x40F0, 4},
                          Case{0x40FE, false, 0x40F0, 2}, Case{0x4010, true, 0x4012, 3}}) {
        S.cycles = 0;
        EXPECT_EQ(sound::branch(c.site, c.taken, c.target), c.taken);
        EXPECT_EQ(S.cycles, c.cycles) << std::hex << c.site << " " << c.target;
    }
}

TEST_F(Sound, BranchSyncsAtWhereItGoes) {
    std::vector<u16> pcs;
    h.stand_in(0x4000, [] {
        sound::branch(0x40FE, false, 0x40F0);
        sound::branch(0x4100, true, 0x4200);
        sound::rts();
    });
    SoundOptions o;
    // Each instruction costs more than one cycle, so every sync point yields and records its PC.
    o.budget = 1;
    o.refill = 1;
    o.on_yield = [&](int) { pcs.push_back(S.pc); };
    h.call(0x4000, o);
    // An untaken branch syncs at the next instruction, 0x4100, and a taken one at its target.
    // 0xFFF3 is where the final RTS leads, through the address the harness stacked.
    EXPECT_EQ(pcs, (std::vector<u16>{0x4100, 0x4200, 0xFFF3}));
}

TEST_F(Sound, LeftByAnInterruptContinuesAtTheNewAddressAndReportsOnce) {
    // The IRQ handler sends the interrupted program to 0x4300.
    h.stand_in(IRQ_HANDLER, [this] {
        h.machine->sound->set_irq(false);
        // Overwrites the stacked PC, low byte and then high byte, so RTI resumes at 0x4300 instead
        // of LOOP + 1.
        s65rt::SR[0x100 + S.sp + 2] = 0x00;
        s65rt::SR[0x100 + S.sp + 3] = 0x43;
        sound::rti();
    }, sound::KIND_INTERRUPT);
    h.stand_in(0x4300, [] { sound::rts(); });  // returns where the JSR expects
    h.stand_in(LOOP, [this] {
        S.p = 0x20;
        h.machine->sound->set_irq(true);
        S.cycles += 2;  // CLI
        sound::step(LOOP + 1);
        ADD_FAILURE() << "the loop goes on after being left";
    });
    int after_call = 0;
    h.stand_in(0x4000, [&] {
        sound::jsr(0x4000, LOOP);
        ++after_call;
        sound::rts();
    });
    testing::internal::CaptureStderr();
    // The second round shows that the message is printed once per routine while the count goes on
    // rising.
    for (int i = 0; i < 2; ++i) {
        auto run = h.call(0x4000);
        EXPECT_TRUE(run.finished);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(after_call, 2);
    EXPECT_EQ(h.count(0x4300), 2);
    EXPECT_EQ(err, "sound: 4100 stand_in was left at 4300 by an interrupt\n");
    EXPECT_EQ(sound::left_count(LOOP), 2u);
}

TEST_F(Sound, LeftToTheAwaitedReturnContinuesAfterTheCall) {
    h.stand_in(0x4200, [] {
        // Four bytes are two return addresses. The inner JSR waits for 0x4103, so the unwind must
        // pass it and stop at the outer one, which waits for 0x4003.
        for (int i = 0; i < 4; ++i) s65rt::pull();  // its own and its caller's return address
        S.pc = 0x4003;  // where the outer JSR waits
        sound::unwind();
    });
    h.stand_in(LOOP, [] {
        sound::jsr(0x4100, 0x4200);
        ADD_FAILURE() << "0x4100 goes on after being left";
    });
    bool came_back = false;
    h.stand_in(0x4000, [&] {
        sound::jsr(0x4000, LOOP);
        came_back = true;
        sound::rts();
    });
    testing::internal::CaptureStderr();
    h.call(0x4000);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(came_back);
    // The awaited address is resumed inside the outer JSR and not looked up as a routine.
    EXPECT_EQ(h.count(0x4003), 0);
}

TEST_F(Sound, RtsJumpAndJmpBypassTheRunner) {
    h.stand_in(0x44E3, [] {
        S.pc = 0x4300;
        sound::unwind();  // caught by the runner of the routine that jumped
    });
    h.stand_in(0x4300, [] { sound::rts(); });
    h.stand_in(0x4000, [] {
        // RTS adds one to the pushed 0x44E2, so the jump lands on 0x44E3.
        s65rt::push(0x44);
        s65rt::push(0xE2);
        sound::rts_jump();
    });
    testing::internal::CaptureStderr();
    auto run = h.call(0x4000);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(h.count(0x44E3), 1);
    // The jump stays in the runner that started 0x4000, so the leaving is counted there and not at
    // 0x44E3.
    EXPECT_EQ(sound::left_count(0x4000), 1u);
    EXPECT_EQ(sound::left_count(0x44E3), 0u);

    h.stand_in(0x4000, [] { sound::jmp(0x4300); });
    run = h.call(0x4000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.cycles, 3 + 6);
}

TEST(SoundDeathTest, JumpWithoutARoutineIsFatal) {
    // The statement runs in a child process, so the harness is built inside it and the fatal exit
    // does not end the test program.
    EXPECT_DEATH(
        {
            SoundHarness h;
            h.stand_in(0x4000, [] { sound::jmp(0x4567); });
            h.call(0x4000);
        },
        "FATAL: the sound program reached 4567, which is not the start of a rewritten routine");
}

TEST_F(Sound, ReleaseDiscardsADeepProgram) {
    // Through the machine: the main program releases, holds and releases the sound CPU.
    static std::vector<std::pair<int, u8>> starts;  // (sshadow_top, S.sp) at each start
    static int depth;
    starts.clear();
    depth = 0;
    h.rom.sound_rom[0xFFFC] = 0x00;
    h.rom.sound_rom[0xFFFD] = 0x40;
    h.stand_in(0x4000, [] {
        starts.emplace_back(s65rt::sshadow_top, S.sp);
        // Starting again from zero makes the final 100 prove that the second program nested by
        // itself.
        depth = 0;
        sound::jsr(0x4000, 0x4400);
    }, sound::KIND_RESET);
    h.stand_in(0x4400, [] {
        // The hundredth call stays in the endless loop, so no JSR returns and 200 bytes of return
        // addresses remain on the stack.
        if (++depth < 100) sound::jsr(0x4400, 0x4400);
        for (;;) {
            S.cycles += 3;
            sound::step(0x4403);
        }
    });
    static int frame;
    frame = 0;
    // Writing 0 to 0x15A0 releases the sound CPU and 1 holds it. The loop variable below selects
    // the write, and the tick lets each frame's time pass.
    logic::set_stand_in(logic::Routine{"F", 0x8000, "main", nullptr, [] {
        for (;;) {
            if (frame == 0) t11rt::ww(0x15A0, 0);
            if (frame == 1) t11rt::ww(0x15A0, 1);
            if (frame == 2) t11rt::ww(0x15A0, 0);
            logic::tick(0x8000, 50);
        }
    }, logic::REGISTER, 0});
    for (frame = 0; frame < 3; ++frame) {
        h.machine->run_frame();
        if (frame == 0) {
            // The full depth must be reached before the hold, or there would be no deep program to
            // discard.
            EXPECT_EQ(depth, 100);
        }
    }
    // frame is now 3, so the main routine writes nothing and the restarted program can run on.
    h.machine->run_frame();
    // Both starts must look the same: an empty shadow stack and SP at 0xFD, with nothing left of
    // the hundred calls.
    EXPECT_EQ(starts, (std::vector<std::pair<int, u8>>{{0, 0xFD}, {0, 0xFD}}));
    EXPECT_EQ(depth, 100);
    // The main routine was set through logic and not through h, so the test removes it itself.
    logic::clear_stand_ins();
}

}  // namespace
