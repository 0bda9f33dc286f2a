// Self-test mode's interrupt set and input steps: the installer, the vertical blank's kick
// edge and restart, the 32V counter, the kick-press wait, the jump-button hold timer and the
// stick's steps and sectors.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Checks the self-test's interrupt handlers and input routines one call at a time, with registers
// and RAM set to known values beforehand. Button presses pass through shared bytes: the vertical
// blank turns input_bits into BUTTON_FLAG, the button wait clears that flag, and the hold timer
// counts in HOLD_TIMER, which also gates the stick's sector steps. Handlers are entered with a PSW
// already on the stack, so their return can be checked as well.
constexpr u16 INSTALL = 0xF3A8, IRQ_VBLANK = 0x8938, IRQ_32V = 0x8924;
constexpr u16 WAIT_BUTTON_PRESS = 0x8D60, BUTTON_HOLD_TIMER = 0xF8EA;
constexpr u16 ROTARY_STEP = 0x8E2E, ROTARY_ZONE_STEP = 0xF896;
constexpr u16 WAIT_VBLANK = 0x8D50, READ_CONTROLLER = 0x8D86;
constexpr u16 LOAD_SCROLL_REGISTERS = 0x8036, FEED_WATCHDOG = 0x917C, READ_INPUT_EDGES = 0x80A4;
constexpr u16 BUTTON_FLAG = 0x0FE6, HOLD_TIMER = 0x0FE7;

class SelftestInputs : public testing::Test {
protected:
    LogicHarness h;
    void SetUp() override { T.r[6] = 0x0F00; }

    // Calls a routine from a fresh stack and returns its R0. The caller owns the arguments, so R6
    // must end two bytes below 0x0F00 for each one pushed.
    u16 call_with(std::initializer_list<u16> args, u16 pc) {
        T.r[6] = 0x0F00;
        h.push_args(args);
        EXPECT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], 0x0F00 - 2 * args.size());
        return T.r[0];
    }
};

// The routine takes the vector addresses from two ROM lists, written here, and fills each vector
// with a handler address and a PSW. Bits 7-5 of the PSW are the priority: 0xE0 is 7 for the
// vertical blank, 0xC0 is 6 for the 32V interrupt. irq32_phase starts at 0x33 to show that
// installing leaves the counter alone.
TEST_F(SelftestInputs, InstallerFillsTheSelftestSet) {
    const std::vector<u16> vblank = {0x40, 0x44, 0x48, 0x4C, 0x60, 0x64, 0x68, 0x6C};
    const std::vector<u16> irq32 = {0x50, 0x54, 0x58, 0x5C};
    h.image.fixed_words(0xFC4E, vblank);
    h.image.fixed_words(0xFC5E, irq32);
    h.set_ram8(ram::irq32_phase, 0x33);
    T.r[1] = 0x4321;
    T.psw = 0xE0;
    EXPECT_TRUE(h.call(INSTALL).finished);
    for (u16 v : vblank) {
        EXPECT_EQ(h.ram16(v), 0x8938) << v;
        EXPECT_EQ(h.ram16(u16(v + 2)), 0x00E0) << v;
    }
    for (u16 v : irq32) {
        EXPECT_EQ(h.ram16(v), 0x8924) << v;
        EXPECT_EQ(h.ram16(u16(v + 2)), 0x00C0) << v;
    }
    EXPECT_EQ(h.ram16(0x38), 0x891E);
    EXPECT_EQ(h.ram16(0x3A), 0x00A0);
    EXPECT_EQ(h.ram16(ram::irq_enable_copy), 8);
    EXPECT_EQ(h.board().pending_irq_enable, 8);
    EXPECT_EQ(T.r[0], 0x50) << "the first entry of the 32V list";
    EXPECT_EQ(T.r[1], 0x4321);
    EXPECT_EQ(T.psw & 0xE0, 0xE0) << "priority unchanged";
    EXPECT_EQ(h.ram8(ram::irq32_phase), 0x33);
}

// The vertical blank entered as the interrupt entry does, with known registers and page.
class SelftestVblank : public SelftestInputs {
protected:
    u8 inputs = 0;

    void SetUp() override {
        SelftestInputs::SetUp();
        h.stand_in("F", LOAD_SCROLL_REGISTERS);
        h.stand_in("F", FEED_WATCHDOG);
        h.stand_in("F", READ_INPUT_EDGES, [this] { h.set_ram8(ram::input_bits, inputs); });
        // The switch must be on, or the handler restarts the program instead of returning.
        h.board().inputs.self_test = 1;
    }
    // Pushes the old PSW, and the call adds the return address, which makes the frame that a
    // return from interrupt pops. R6 then ends at 0x0F00 and the PSW at 0x04. Page 0 is selected
    // while video_page_copy says 2, so the change of page can be seen. The call list is cleared to
    // make the counts those of one frame.
    testsupport::MainRun enter() {
        h.calls.clear();
        h.set_ram16(ram::video_page_copy, 2);
        h.board().select_video_page(0);
        h.board().irq_vblank = 1;
        h.board().irq_32v = 1;
        for (int r = 0; r <= 5; ++r) T.r[r] = u16(0x1100 + r);
        T.r[6] = 0x0F00;
        h.push_args({0x0004});  // the interrupted PSW
        T.psw = 0xE0;
        return h.call(IRQ_VBLANK);
    }
};

// Only bit 7 counts as the kick, and button_armed remembers that it is down. Frame 1 sets the
// flag; frames 2 and 3 still hold the bit and set nothing. Frame 4 has bit 6 alone, which releases
// the kick, so frame 5 sets the flag again. Frame 6 shows that a flag nobody cleared stays set.
TEST_F(SelftestVblank, KickPressSetsTheFlagOncePerPress) {
    struct Frame {
        u8 inputs;
        bool consume;     // a screen clears the flag after this frame
        u8 flag, armed;   // after the frame
    };
    const Frame frames[] = {
        {0x00, false, 0, 0}, {0x80, true, 1, 1}, {0x80, false, 0, 1}, {0xC0, false, 0, 1},
        {0x40, false, 0, 0}, {0x80, false, 1, 1}, {0x80, false, 1, 1},
    };
    h.set_ram8(ram::vblank_flag, 5);
    int n = 0;
    for (const Frame& f : frames) {
        inputs = f.inputs;
        auto run = enter();
        ASSERT_TRUE(run.finished) << n;
        for (int r = 0; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1100 + r)) << n;
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(T.psw, 0x04);
        EXPECT_EQ(h.ram8(BUTTON_FLAG), f.flag) << n;
        EXPECT_EQ(h.ram8(ram::button_armed), f.armed) << n;
        EXPECT_EQ(h.board().video_page, 2) << "the page of video_page_copy";
        EXPECT_EQ(h.board().irq_vblank, 0);
        EXPECT_EQ(h.board().irq_32v, 0);
        EXPECT_EQ(h.count(FEED_WATCHDOG), 1);
        if (f.consume) h.set_ram8(BUTTON_FLAG, 0);
        ++n;
    }
    EXPECT_EQ(h.ram16(ram::frame_count), n);
    EXPECT_EQ(h.ram8(ram::vblank_flag), 5 + n) << "incremented, not set";
}

// The values left show how far the handler gets: the frame is counted and the scroll registers are
// loaded, but the watchdog, the inputs and the 32V acknowledge are not reached. Priority stays at
// 7.
TEST_F(SelftestVblank, SwitchOffRestartsAtPowerOn) {
    h.board().inputs.self_test = 0;
    inputs = 0x80;
    auto run = enter();
    EXPECT_TRUE(run.restarted);
    EXPECT_EQ(h.count(LOAD_SCROLL_REGISTERS), 1);
    EXPECT_EQ(h.count(FEED_WATCHDOG), 0);
    EXPECT_EQ(h.count(READ_INPUT_EDGES), 0);
    EXPECT_EQ(h.board().irq_32v, 1) << "no 32V acknowledge";
    EXPECT_EQ(h.ram16(ram::frame_count), 1);
    EXPECT_EQ(h.ram16(T.r[6]), 0x8960) << "the return address of the JSR to F:8000";
    EXPECT_EQ(T.psw & 0xE0, 0xE0);
}

// The counter is one byte, so 0xFF is followed by 0. R0 must survive, since the handler may
// interrupt any code.
TEST_F(SelftestInputs, ThirtyTwoVCounterWraps) {
    h.set_ram8(ram::irq32_phase, 0xFF);
    h.board().irq_32v = 1;
    T.r[0] = 0x7777;
    h.push_args({0x0000});
    T.psw = 0xC0;
    EXPECT_TRUE(h.call(IRQ_32V).finished);
    EXPECT_EQ(h.ram8(ram::irq32_phase), 0);
    EXPECT_EQ(h.board().irq_32v, 0);
    EXPECT_EQ(T.r[0], 0x7777);
    EXPECT_EQ(T.r[6], 0x0F00);
}

// The flag is already set at entry. Had the routine accepted it, no three frames would pass; it
// has to clear the flag first, wait for a new one and clear that too.
TEST_F(SelftestInputs, ButtonWaitIgnoresAnEarlierPress) {
    int frames = 0;
    h.stand_in("F", WAIT_VBLANK, [&] {
        if (++frames == 3) h.set_ram8(BUTTON_FLAG, 1);
    });
    h.set_ram8(BUTTON_FLAG, 1);
    EXPECT_TRUE(h.call(WAIT_BUTTON_PRESS).finished);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(h.ram8(BUTTON_FLAG), 0);
}

TEST_F(SelftestInputs, SweepOfTheButtonWait) {
    h.stand_in("F", WAIT_VBLANK, [this] {
        // The frame count is kept in the machine's RAM, not in a captured variable, so it belongs
        // to the state that the sweep compares.
        h.set_ram8(0x0701, u8(h.ram8(0x0701) + 1));
        if (h.ram8(0x0701) == 3) h.set_ram8(BUTTON_FLAG, 1);
    });
    testsupport::SweepOptions o;
    o.setup = [this] {
        T.r[6] = 0x0F00;
        h.set_ram8(BUTTON_FLAG, 1);
    };
    o.irq.body = [this] { h.set_ram8(0x0700, u8(h.ram8(0x0700) + 1)); };
    auto sweep = h.sweep(WAIT_BUTTON_PRESS, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    // The interrupt body increments 0x0700, so this byte differs by design from the run without
    // interrupts. Nothing else is exempted.
    ignore.ram = {{0x0700, 0x0700}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

// Bit 6 is the button held here. Without it the timer is reloaded with 60; with it each call takes
// off one, reaching 0 at the 60th call and staying there at the 61st. R0 passes through from the
// controller read.
TEST_F(SelftestInputs, HoldTimerCountsTheFramesTheJumpButtonIsHeld) {
    h.stand_in("F", READ_CONTROLLER, [] { T.r[0] = 0x1234; });
    for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x2200 + r);
    h.set_ram8(HOLD_TIMER, 7);
    h.set_ram8(ram::input_bits, 0x80);
    EXPECT_EQ(call_with({}, BUTTON_HOLD_TIMER), 0x1234);
    EXPECT_EQ(h.ram8(HOLD_TIMER), 60) << "up: 60";
    h.set_ram8(ram::input_bits, 0x40);
    for (int k = 1; k <= 61; ++k) {
        call_with({}, BUTTON_HOLD_TIMER);
        ASSERT_EQ(h.ram8(HOLD_TIMER), k <= 60 ? 60 - k : 0) << k;
    }
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x2200 + r));
    EXPECT_EQ(h.count(READ_CONTROLLER), 62);
}

// The angle runs round a circle of 144 counts, and a step needs at least 16. From 0 to 129 is only
// 15 the other way, so nothing happens and the reference stays, letting small turns add up. A step
// moves the reference to the angle itself, so a turn of 72 still gives a single step. At exactly
// half a circle the sign of the plain difference decides: 0 to 72 gives 1, 100 to 28 gives -1.
TEST_F(SelftestInputs, RotaryStepsOncePerSixteenCountsTheShorterWay) {
    struct Case {
        u16 reference, angle;
        u16 result, reference_after;
    };
    const Case cases[] = {
        {0, 15, 0, 0},        {0, 16, 1, 16},         {0, 128, 0xFFFF, 128}, {0, 129, 0, 0},
        {0, 72, 1, 72},       {100, 28, 0xFFFF, 28},  {100, 84, 0xFFFF, 84}, {100, 85, 0, 100},
        {140, 12, 1, 12},     {12, 140, 0xFFFF, 140}, {36, 36, 0, 36},
    };
    for (const Case& c : cases) {
        h.set_ram16(ram::dial_reference, c.reference);
        h.set_ram16(ram::dial_angle, c.angle);
        T.r[1] = 0x5151;
        EXPECT_EQ(call_with({}, ROTARY_STEP), c.result) << c.reference << " " << c.angle;
        EXPECT_EQ(h.ram16(ram::dial_reference), c.reference_after) << c.reference << " " << c.angle;
        EXPECT_EQ(T.r[1], 0x5151);
    }
}

// Eight sectors share the 144 counts: the four straight ones are 19 wide, the four diagonal ones
// 17. The sector around 0 wraps, from 135 through 143 to 9. M is -64 as a 16-bit word.
TEST_F(SelftestInputs, RotaryZoneStepBySector) {
    struct Case {
        u16 angle, axis0, axis1;
    };
    const u16 P = 64, M = 0xFFC0;
    const Case cases[] = {
        {0, 0, P},  {9, 0, P},  {10, P, P},   {26, P, P},   {27, P, 0},   {36, P, 0},
        {45, P, 0}, {46, P, M}, {62, P, M},   {63, 0, M},   {81, 0, M},   {82, M, M},
        {98, M, M}, {99, M, 0}, {117, M, 0},  {118, M, P},  {134, M, P},  {135, 0, P},
        {143, 0, P},
    };
    h.set_ram8(HOLD_TIMER, 0);
    for (const Case& c : cases) {
        h.set_ram16(ram::dial_angle, c.angle);
        T.r[1] = 0x6161;
        EXPECT_EQ(call_with({0}, ROTARY_ZONE_STEP), c.axis0) << c.angle;
        EXPECT_EQ(call_with({1}, ROTARY_ZONE_STEP), c.axis1) << c.angle;
        // Any nonzero argument selects the second axis. The low byte of 0x8000 is zero, so this
        // fails if only that byte is tested.
        EXPECT_EQ(call_with({0x8000}, ROTARY_ZONE_STEP), c.axis1) << c.angle;
        EXPECT_EQ(T.r[1], 0x6161);
    }
    // A timer that has not run out suppresses both axes; 1 is the smallest value that must do so.
    h.set_ram8(HOLD_TIMER, 1);
    for (u16 angle : {18, 36, 90}) {
        h.set_ram16(ram::dial_angle, angle);
        EXPECT_EQ(call_with({0}, ROTARY_ZONE_STEP), 0);
        EXPECT_EQ(call_with({1}, ROTARY_ZONE_STEP), 0);
    }
}

}  // namespace
