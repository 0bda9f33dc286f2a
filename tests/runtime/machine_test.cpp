// The machine's frame loop: budgets and overruns, the end of a time slice, the sound CPU's
// share and periodic interrupt, the chips' clock, resets and restarts.
#include "support/runtime_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

namespace {

using t11rt::T;

// A machine that records the sound CPU's interrupt line as the board drives it.
class ProbeMachine : public NativeMachine {
public:
    using NativeMachine::NativeMachine;
    std::vector<u64> irq_raised_at;  // sound_done at each periodic interrupt
    void sound_set_irq(bool level) override {
        if (level) irq_raised_at.push_back(sound_done);
        NativeMachine::sound_set_irq(level);
    }
};

ProbeMachine* g_m = nullptr;
std::vector<std::pair<int, s32>> g_resumes;  // (slices completed, budget) at each resume
int g_loops = 0;

// Slices whose sound part has run; a look from the main program at the sound side, so the
// sound CPU catches up first as it does for every access to what the two share.
int slices_done() {
    g_m->sound_catch_up();
    return static_cast<int>(std::lround(g_m->sound_target / NativeMachine::SOUND_CYCLES_PER_SLICE));
}

// Main program: a BR to itself, 12 cycles a pass.
void idle_main() {
    for (;;) {
        ++g_loops;
        logic::tick(0x8000, 12);
    }
}

// Main program that overruns its first slice by 113 cycles, then records every budget.
void overrun_main() {
    logic::tick(0x8002, 163);
    for (;;) {
        g_resumes.emplace_back(slices_done(), T.cycles);
        logic::tick(0x8002, 50);
    }
}

// Sound program: a JMP to itself.
void idle_sound() {
    for (;;) {
        s65rt::S.cycles += 3;
        sound::step(0x4000);
    }
}

void set_main(void (*fn)()) {
    logic::set_stand_in(logic::Routine{"F", 0x8000, "main", nullptr, fn, logic::REGISTER, 0});
}

class Machine : public testing::Test {
protected:
    RomSet rom = testsupport::make_rom_set(testsupport::Fill::zero);
    std::unique_ptr<ProbeMachine> m;

    void SetUp() override {
        rom.sound_rom[0xFFFC] = 0x00;  // reset vector 0x4000
        rom.sound_rom[0xFFFD] = 0x40;
        m = std::make_unique<ProbeMachine>(rom);
        g_m = m.get();
        g_resumes.clear();
        g_loops = 0;
        sound::set_stand_in(sound::Routine{0x4000, "idle", idle_sound, 2});
    }
    void TearDown() override {
        m.reset();
        logic::clear_stand_ins();
        sound::clear_stand_ins();
    }
};

TEST_F(Machine, FrameGivesTheMainCpu166400Cycles) {
    set_main(idle_main);
    m->reset();
    m->run_frame();
    s64 carry = m->slice_carry;
    EXPECT_EQ(g_loops * 12, 416 * 8 * 50 + carry);
    g_loops = 0;
    m->run_frame();
    EXPECT_EQ(g_loops * 12, 166400 + m->slice_carry - carry);
}

TEST_F(Machine, OverrunIsPaidBackByTheFollowingSlices) {
    set_main(overrun_main);
    m->reset();
    m->run_frame();
    ASSERT_GE(g_resumes.size(), 2u);
    // 163 for 50: carry 113; budgets -63 and -13 run nothing; the fourth slice gets 37.
    EXPECT_EQ(g_resumes[0], std::make_pair(3, 37));
    // 50 for 37: carry 13; the next slice gets 37 again.
    EXPECT_EQ(g_resumes[1], std::make_pair(4, 37));
}

TEST_F(Machine, EndOfTimeSliceAppliesTheEnableAndResumesInTheSameSlice) {
    static std::vector<std::tuple<int, s32, int>> seen;  // slices done, budget, irq_enable
    seen.clear();
    set_main([] {
        logic::tick(0x8002, 10);
        t11rt::ww(0x1600, 0x0C);  // interrupt enable: the board ends the slice
        seen.emplace_back(slices_done(), T.cycles, g_m->board.irq_enable);
        logic::tick(0x8006, 27);
        seen.emplace_back(slices_done(), T.cycles, g_m->board.irq_enable);
        idle_main();
    });
    m->reset();
    m->run_frame();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_tuple(0, 0, 0));   // budget given back, value pending
    EXPECT_EQ(seen[1], std::make_tuple(0, 13, 12));  // same slice: 50 - 10 - 27 left, applied
}

TEST_F(Machine, LinkOperations) {
    m->reset();
    T.cycles = 0;
    T.given_back = 5;
    m->main_end_timeslice();
    EXPECT_EQ(T.given_back, 5);
    T.cycles = -3;
    m->main_end_timeslice();
    EXPECT_EQ(T.cycles, -3);
    EXPECT_EQ(T.given_back, 5);
    T.cycles = 20;
    m->main_end_timeslice();
    EXPECT_EQ(T.cycles, 0);
    EXPECT_EQ(T.given_back, 25);

    T.irq_check = 0;
    m->main_set_irq_lines(0);
    EXPECT_EQ(T.irq_check, 0);
    m->main_set_irq_lines(4);
    EXPECT_EQ(T.irq_lines, 4);
    EXPECT_EQ(T.irq_check, 1);
    T.irq_check = 0;
    m->main_set_irq_lines(4);
    EXPECT_EQ(T.irq_check, 0);
}

TEST_F(Machine, SoundShareAndPeriodicInterruptWhileHeldInReset) {
    set_main(idle_main);
    m->reset();
    m->run_frame();
    EXPECT_NEAR(m->sound_target, 29781.81648, 1e-6);
    EXPECT_EQ(m->sound_done, 29782u);  // a held CPU returns what it is given: floor + 1
    // Raised in the first slice, then every 7330.908672 cycles.
    const std::vector<u64> want = {9, 7339, 14668, 21997, 29326};
    EXPECT_EQ(m->irq_raised_at, want);
    m->run_frame();
    EXPECT_NEAR(m->sound_target, 2 * 29781.81648, 1e-6);
    EXPECT_EQ(m->sound_done, 59564u);
    EXPECT_EQ(m->board.chips->cycle, m->sound_done);
}

TEST_F(Machine, ReleasingTheSoundCpuRestartsTheInterruptPhase) {
    static u64 done_at_release;
    set_main([] {
        for (int i = 0; i < 1000; ++i) logic::tick(0x8000, 50);
        g_m->sound_catch_up();
        done_at_release = g_m->sound_done;
        t11rt::ww(0x15A0, 0);  // sound CPU out of reset
        idle_main();
    });
    m->reset();
    m->run_frame();
    m->run_frame();
    ASSERT_EQ(s65rt::S.pc, 0x4000);  // the idle loop runs
    auto& at = m->irq_raised_at;
    auto first_after = std::find_if(at.begin(), at.end(), [](u64 d) { return d > done_at_release; });
    ASSERT_NE(first_after, at.end());
    const double due = static_cast<double>(done_at_release) + NativeMachine::SOUND_IRQ_PERIOD;
    EXPECT_GE(static_cast<double>(*first_after), due);
    EXPECT_LT(static_cast<double>(*first_after), due + NativeMachine::SOUND_CYCLES_PER_SLICE + 3);
    ASSERT_NE(first_after + 1, at.end());
    EXPECT_NEAR(static_cast<double>(first_after[1] - first_after[0]), NativeMachine::SOUND_IRQ_PERIOD, 12);
}

TEST_F(Machine, ResetRebasesTheChipsClock) {
    set_main([] {
        t11rt::ww(0x15A0, 0);
        idle_main();
    });
    m->reset();
    m->run_frame();
    m->run_frame();
    std::vector<s16> drain(4096);
    while (m->board.chips->take_samples(drain.data(), drain.size() / 2)) {}
    m->reset();
    EXPECT_EQ(m->board.chips->cycle, 0u);
    m->run_frame();
    EXPECT_EQ(m->board.chips->cycle, m->sound_done);
    EXPECT_GE(m->board.chips->queued_frames(), m->sound_done / 32 - 1);
}

TEST_F(Machine, FrameBeforeResetRunsNoMainCode) {
    set_main(idle_main);
    m->run_frame();
    EXPECT_EQ(g_loops, 0);
    EXPECT_EQ(m->slice_carry, 0);
    EXPECT_NEAR(m->sound_target, 29781.81648, 1e-6);
    m->reset();
    m->run_frame();
    EXPECT_GT(g_loops, 0);
}

TEST_F(Machine, ResetDiscardsADeepMainProgram) {
    static std::vector<int> shadow_at_start;
    static int depth;
    shadow_at_start.clear();
    depth = 0;
    set_main([] {
        shadow_at_start.push_back(t11rt::shadow_top);
        logic::steps::jsr(0x8004, 0x9000);
    });
    logic::set_stand_in(logic::Routine{"F", 0x9000, "nest", nullptr, [] {
        if (++depth < 200) logic::steps::jsr(0x9004, 0x9000);
        idle_main();
    }, logic::REGISTER, 0});
    m->reset();
    m->run_frame();
    EXPECT_EQ(depth, 200);
    EXPECT_EQ(t11rt::shadow_top, 200);
    depth = 0;
    m->reset();
    EXPECT_EQ(t11rt::shadow_top, 0);
    EXPECT_EQ(T.r[7], 0x8000);
    EXPECT_EQ(T.r[6], 0x00FE);
    EXPECT_EQ(T.psw, 0xE0);
    m->run_frame();
    EXPECT_EQ(shadow_at_start, (std::vector<int>{0, 0}));
}

// The power-on entry, called again from deep inside the program, abandons every native frame.
TEST_F(Machine, RestartsUseNoMoreStack) {
    static std::vector<std::uintptr_t> stack_at_entry;
    static int restarts;
    stack_at_entry.clear();
    restarts = 0;
    set_main([] {
        volatile char probe = 0;
        stack_at_entry.push_back(reinterpret_cast<std::uintptr_t>(&probe));
        T.r[6] = 0x017E;
        if (restarts++ >= 1000) idle_main();
        logic::steps::jsr(0x8004, 0x9000);
    });
    logic::set_stand_in(logic::Routine{"F", 0x9000, "restarting", nullptr, [] {
        logic::steps::jsr(0x9004, 0x9100);
    }, logic::REGISTER, 0});
    logic::set_stand_in(logic::Routine{"F", 0x9100, "restarting_too", nullptr, [] {
        if (restarts % 2)
            logic::steps::jsr(0x9104, 0x8000);  // a call of the power-on entry
        else
            logic::leave_to(0x8000);  // a jump to it
    }, logic::REGISTER, 0});
    testing::internal::CaptureStderr();
    m->reset();
    m->run_frame();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(stack_at_entry.size(), 1001u);
    for (std::uintptr_t s : stack_at_entry) ASSERT_EQ(s, stack_at_entry[0]);
}

// Two fibers that each catch an Unwound and then yield from the code they continue with: no
// fiber may switch while it is inside a catch handler, so the host sees no caught exception.
TEST_F(Machine, FibersSwitchOnlyOutsideCatchHandlers) {
    static int main_continuations, sound_continuations;
    static bool exception_seen_in_continuation;
    main_continuations = sound_continuations = 0;
    exception_seen_in_continuation = false;

    // Main: 0x8000 calls 0x9000, whose interrupt handler sends the program to 0xA000.
    set_main([] {
        t11rt::ww(0x15A0, 0);  // release the sound CPU
        logic::steps::jsr(0x8004, 0x9000);
    });
    logic::set_stand_in(logic::Routine{"F", 0x9000, "interrupted", nullptr, [] {
        t11rt::ww(0x004C, 0xB000);
        t11rt::ww(0x004E, 0x00E0);
        T.psw = 0;
        T.irq_lines = 0x8;
        T.irq_check = 1;
        for (;;) logic::tick(0x9002, 12);
    }, logic::REGISTER, 0});
    logic::set_stand_in(logic::Routine{"F", 0xB000, "handler", nullptr, [] {
        T.irq_lines = 0;
        t11rt::ww(T.r[6], 0xA000);
    }, logic::REGISTER | logic::INTERRUPT, 24});
    logic::set_stand_in(logic::Routine{"F", 0xA000, "continuation", nullptr, [] {
        ++main_continuations;
        for (;;) {
            if (std::current_exception()) exception_seen_in_continuation = true;
            logic::tick(0xA000, 12);
        }
    }, logic::REGISTER, 0});

    // Sound: 0x4000 calls 0x4100, whose IRQ handler sends the program to 0x4300.
    rom.sound_rom[0xFFFE] = 0x00;
    rom.sound_rom[0xFFFF] = 0x42;
    sound::set_stand_in(sound::Routine{0x4000, "reset", [] { sound::jsr(0x4000, 0x4100); }, 2});
    sound::set_stand_in(sound::Routine{0x4100, "interrupted", [] {
        s65rt::S.p &= static_cast<u8>(~s65rt::P_I);
        s65rt::S.irq = 1;
        for (;;) {
            s65rt::S.cycles += 3;
            sound::step(0x4100);
        }
    }, 0});
    sound::set_stand_in(sound::Routine{0x4200, "irq", [] {
        s65rt::S.irq = 0;
        s65rt::SR[0x100 + s65rt::S.sp + 2] = 0x00;  // the stacked return address: 0x4300
        s65rt::SR[0x100 + s65rt::S.sp + 3] = 0x43;
        sound::rti();
    }, 1});
    sound::set_stand_in(sound::Routine{0x4300, "continuation", [] {
        ++sound_continuations;
        for (;;) {
            if (std::current_exception()) exception_seen_in_continuation = true;
            s65rt::S.cycles += 3;
            sound::step(0x4300);
        }
    }, 4});

    testing::internal::CaptureStderr();
    m->reset();
    for (int i = 0; i < 3; ++i) {
        m->run_frame();
        EXPECT_FALSE(std::current_exception());
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(main_continuations, 1);
    EXPECT_EQ(sound_continuations, 1);
    EXPECT_FALSE(exception_seen_in_continuation);
    EXPECT_NE(err.find("logic: F:9000 interrupted was left at A000 by an interrupt"), std::string::npos);
    EXPECT_NE(err.find("sound: 4100 interrupted was left at 4300 by an interrupt"), std::string::npos);
    // Exceptions still work on the host afterwards.
    bool caught = false;
    try {
        throw logic::Unwound{};
    } catch (const logic::Unwound&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_FALSE(std::current_exception());
}

// Main program reading the fixed program's last word on every pass.
void image_reading_main() {
    for (;;) {
        ++g_loops;
        (void)t11rt::rw(0xFFFE);
        logic::tick(0x8000, 12);
    }
}

// The CPUs read the program images unchecked, so a set with a short one is refused: the main
// program does not start, and the sound CPU stays in reset even when the board releases it.
TEST_F(Machine, ShortProgramImagesAreRefused) {
    struct Case {
        size_t main_size, sound_size;
        char const* message;
    };
    Case const cases[] = {
        {0, 0x10000, "main program image shorter than 0x90000 bytes"},
        {0x8FFFF, 0x10000, "main program image shorter than 0x90000 bytes"},
        {0x90000, 0, "sound program image shorter than 0x10000 bytes"},
        {0x90000, 0xFFFF, "sound program image shorter than 0x10000 bytes"},
    };
    set_main(image_reading_main);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.message + std::string(" ") + std::to_string(c.main_size));
        RomSet set = rom;
        set.main_rom.resize(c.main_size);
        set.sound_rom.resize(c.sound_size);
        set.main_rom.shrink_to_fit();  // no spare capacity behind the images
        set.sound_rom.shrink_to_fit();
        m = std::make_unique<ProbeMachine>(set);
        g_m = m.get();
        g_loops = 0;
        std::string err;
        EXPECT_FALSE(m->reset(err));
        EXPECT_EQ(err, c.message);
        m->board.main_write16(0x15A0, 0, 0x00FF);  // releases the sound CPU
        m->run_frame();
        EXPECT_EQ(g_loops, 0);
        if (c.sound_size < 0x10000) {
            EXPECT_EQ(m->sound->pc(), 0) << "still in reset";
        }
        m.reset();
    }
}

TEST_F(Machine, MainImageMayGrowButNotShrinkWhileTheMachineRuns) {
    set_main(image_reading_main);
    rom.main_rom.resize(0xA0000);  // as a level mod may grow it
    std::string err;
    ASSERT_TRUE(m->reset(err));
    m->run_frame();
    EXPECT_GT(g_loops, 0);

    rom.main_rom.resize(0x8000);
    g_loops = 0;
    testing::internal::CaptureStderr();
    m->run_frame();
    m->run_frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "runtime: main program image shorter than 0x90000 bytes; the main program stops\n");
    EXPECT_EQ(g_loops, 0);

    rom.main_rom.resize(0x90000);
    EXPECT_TRUE(m->reset(err));
    m->run_frame();
    EXPECT_GT(g_loops, 0);
}

TEST_F(Machine, JumpToCodeWithoutARoutineIsFatal) {
    set_main([] { logic::leave_to(0x3000); });
    EXPECT_DEATH(
        {
            m->reset();
            m->run_frame();
        },
        "FATAL: the main program reached code that is neither rewritten nor translated at "
        "PC=3000 \\(bank A=0 B=0, SP=00FE\\)");
}

}  // namespace
