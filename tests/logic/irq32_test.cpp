// The two 32V handlers of the middle fixed program: the work of each phase by game state, the
// developer freeze and frame step, the busy path, and nesting with the vertical blank.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Runs the two 32V handlers with their callees replaced by hooks and compares the addresses
// called, in order, with the list expected for the phase and game state. The fixture's enter()
// builds the interrupt frame, runs one handler and checks the state it must restore, so most tests
// only set RAM and compare the returned list. The handler counts irq32_phase up before it picks
// its work, so a test that wants phase 4 starts from 3. The nesting and sweep tests build the
// frame themselves, since interrupts arrive during their work.
constexpr u16 IRQ_32V_GAME = 0xB66E, IRQ_32V_SPRITES = 0xB8FC;

// Every routine the handlers call, by segment.
struct Callee {
    const char* segment;
    u16 address;
};
const Callee CALLEES[] = {
    {"F", 0xB1C8}, {"F", 0xB03C}, {"F", 0xAFF0}, {"F", 0xB1EA}, {"F", 0xB092}, {"F", 0xB120},
    {"F", 0xAF32}, {"F", 0xB378}, {"F", 0xE254}, {"F", 0xD566}, {"F", 0xD632}, {"F", 0x934C},
    {"F", 0x94DC}, {"F", 0x944C}, {"F", 0x979A}, {"F", 0x9A32}, {"B6", 0x7942}, {"A7", 0x4098},
    {"A5", 0x58D0}, {"A5", 0x5A50}, {"A5", 0x4A2A}, {"A5", 0x5166}, {"B1", 0x7854}, {"B1", 0x792A},
};

// The hooks capture this, so downhill_result and contact_after_test are read when a hook runs. A
// test can change them between calls without hooking again.
struct Irq32 : testing::Test {
    LogicHarness h;
    u16 downhill_result = 0;
    u8 contact_after_test = 0;

    void SetUp() override {
        for (const Callee& c : CALLEES) {
            // Each callee scrambles the registers and the flags, as real ones do.
            h.stand_in(c.segment, c.address, [] {
                // A handler that kept a value in R0-R5 across a call without saving it would find
                // 0xDEAD to 0xDEB2 there.
                for (int r = 0; r <= 5; ++r) T.r[r] = u16(0xDEAD + r);
                // Only the four flag bits are forced on; the upper half keeps the priority the
                // handler is running at.
                T.psw = u8((T.psw & 0xF0) | 0x0F);
            });
        }
        // These two replace the scrambling hooks from the loop, so they must come after it. 0x58D0
        // answers in R0, 0xD566 through RAM.
        h.stand_in("A5", 0x58D0, [this] { T.r[0] = downhill_result; });
        h.stand_in("F", 0xD566, [this] { h.set_ram8(ram::contact_object, contact_after_test); });
    }

    // Enters the handler as the interrupt entry does (PSW and PC pushed, PSW from the vector)
    // from a state with known registers, banks and video page; checks that it all comes back.
    std::vector<u16> enter(u16 handler, u8 phase_before) {
        h.calls.clear();
        h.set_ram8(ram::irq32_phase, phase_before);
        h.select_banks(0x1000, 0x1400);
        h.set_ram16(ram::video_page_copy, 3);
        h.board().select_video_page(3);
        h.board().irq_32v = 1;
        for (int r = 0; r <= 5; ++r) T.r[r] = u16(0x1100 + r);
        T.r[6] = 0x0F00;
        // The push takes R6 to 0x0EFE. The return from interrupt must pop this word too, which is
        // why R6 ends at 0x0F00 and the PSW at 0x05.
        h.push_args({0x0005});  // the interrupted PSW: priority 0, Z and C
        T.psw = 0xC0;
        // Read before the run because the busy test enters with 1: the handler must leave the
        // depth as it found it, not at zero.
        const u8 depth = h.ram8(ram::irq32_depth);
        auto run = h.call(handler);
        EXPECT_TRUE(run.finished);
        for (int r = 0; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1100 + r)) << "R" << r;
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(T.psw, 0x05);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1000);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x1400);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1000));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x1400));
        EXPECT_EQ(h.board().video_page, 3);
        EXPECT_EQ(h.ram8(ram::irq32_depth), depth);
        // The busy path counts the phase as well. The cast lets a byte of 255 wrap to 0.
        EXPECT_EQ(h.ram8(ram::irq32_phase), u8(phase_before + 1));
        EXPECT_EQ(h.board().irq_32v, 0);
        std::vector<u16> called;
        for (const auto& c : h.calls) called.push_back(c.pc);
        return called;
    }
};

TEST_F(Irq32, GameplayWorkOfEachPhase) {
    // phase is the value after the handler has counted. contact is in RAM on entry; contact_after
    // is what the 0xD566 hook writes there, so it matters only in rows that call 0xD566.
    struct Case {
        const char* what;
        u8 phase, game_state, level, skater_state, contact, contact_after;
        u16 frame_count, downhill;
        std::vector<u16> calls;
    };
    // The contact rows turn on bit 7: 0x85 runs 0xD566 first, and what that leaves picks the
    // branch, 0x05 going on to 0xD632 and 0x00 to the calls from 0x934C. 0x05 on entry goes
    // straight to 0xD632.
    const Case cases[] = {
        {"phase 1, odd frame: list 1 chains", 1, 1, 0, 0, 0, 0, 1, 0,
         {0xB1C8, 0xB03C, 0xB1EA, 0xB120, 0x7942, 0xE254, 0x4098, 0xB378}},
        {"phase 1, frame 4: list 1 sorted", 1, 1, 0, 0, 0, 0, 4, 0,
         {0xB1C8, 0xB03C, 0xB1EA, 0xAF32, 0x7942, 0xE254, 0x4098, 0xB378}},
        {"phase 1, frame 2: neither", 1, 1, 0, 0, 0, 0, 2, 0,
         {0xB1C8, 0xB03C, 0xB1EA, 0x7942, 0xE254, 0x4098, 0xB378}},
        {"phase 1, attract", 1, 4, 0, 0, 0, 0, 1, 0, {0xB1C8, 0xB03C, 0xB1EA, 0xB120, 0xB378}},
        {"phase 1, level 7: no camera", 1, 1, 7, 0, 0, 0, 2, 0, {0xB1C8, 0xB03C, 0xB1EA, 0xE254, 0x4098, 0xB378}},
        {"phase 4, even frame: list 0 chains", 4, 1, 0, 0, 0, 0, 0, 0,
         {0xB1C8, 0xAFF0, 0xB1EA, 0xB092, 0x934C, 0x94DC, 0x944C, 0x979A, 0x9A32, 0x7854, 0x4A2A, 0x5166}},
        {"phase 4, frame 3: list 0 sorted", 4, 1, 0, 0, 0, 0, 3, 0,
         {0xB1C8, 0xAFF0, 0xB1EA, 0xAF32, 0x934C, 0x94DC, 0x944C, 0x979A, 0x9A32, 0x7854, 0x4A2A, 0x5166}},
        {"phase 4, rescue flight", 4, 1, 0, 5, 0, 0, 1, 0, {0xB1C8, 0xAFF0, 0xB1EA, 0x792A, 0x5166}},
        {"phase 4, armed contact that stays", 4, 1, 0, 0, 0x85, 0x05, 1, 0,
         {0xB1C8, 0xAFF0, 0xB1EA, 0xD566, 0xD632, 0x9A32, 0x7854, 0x4A2A, 0x5166}},
        {"phase 4, armed contact that clears", 4, 1, 0, 0, 0x85, 0x00, 1, 0,
         {0xB1C8, 0xAFF0, 0xB1EA, 0xD566, 0x934C, 0x94DC, 0x944C, 0x979A, 0x9A32, 0x7854, 0x4A2A, 0x5166}},
        {"phase 4, contact without bit 7", 4, 1, 0, 0, 0x05, 0x00, 1, 0,
         {0xB1C8, 0xAFF0, 0xB1EA, 0xD632, 0x9A32, 0x7854, 0x4A2A, 0x5166}},
        {"phase 4, downhill height", 4, 1, 3, 0, 0, 0, 1, 0,
         {0xB1C8, 0xAFF0, 0xB1EA, 0x934C, 0x58D0, 0x944C, 0x5A50, 0x979A, 0x9A32, 0x7854, 0x4A2A, 0x5166}},
        {"phase 4, downhill zone event", 4, 1, 3, 0, 0, 0, 1, 1,
         {0xB1C8, 0xAFF0, 0xB1EA, 0x934C, 0x58D0, 0x94DC, 0x944C, 0x979A, 0x9A32, 0x7854, 0x4A2A, 0x5166}},
        {"phase 4, attract", 4, 4, 0, 0, 0, 0, 0, 0, {0xB1C8, 0xAFF0, 0xB1EA, 0xB092}},
        {"phase 2", 2, 1, 0, 0, 0, 0, 0, 0, {}},
        {"after an installer", 78, 1, 0, 0, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.machine->reset();
        h.set_ram8(ram::game_state, c.game_state);
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::skater_state, c.skater_state);
        h.set_ram8(ram::contact_object, c.contact);
        contact_after_test = c.contact_after;
        h.set_ram16(ram::frame_count, c.frame_count);
        downhill_result = c.downhill;
        EXPECT_EQ(enter(IRQ_32V_GAME, u8(c.phase - 1)), c.calls);
        if (c.phase == 1 || c.phase == 4) {
            EXPECT_EQ(h.ram8(ram::sprite_half), c.phase == 1 ? 1 : 0);
        }
    }
}

TEST_F(Irq32, StaticScreensHandlerChainsBothListsEveryFrame) {
    // The gameplay handler does different work on these frames; here the frame must make no
    // difference. Phase 5 has no work.
    for (u16 frame : {u16(0), u16(1), u16(2), u16(3)}) {
        h.set_ram16(ram::frame_count, frame);
        EXPECT_EQ(enter(IRQ_32V_SPRITES, 0), (std::vector<u16>{0xB1C8, 0xB1EA, 0xB378, 0xB120}));
        EXPECT_EQ(enter(IRQ_32V_SPRITES, 3), (std::vector<u16>{0xB1C8, 0xB1EA, 0xB092}));
        EXPECT_EQ(enter(IRQ_32V_SPRITES, 4), std::vector<u16>{});
    }
}

TEST_F(Irq32, BusyHandlerOnlyCountsThePhase) {
    for (u16 handler : {IRQ_32V_GAME, IRQ_32V_SPRITES}) {
        h.set_ram8(ram::irq32_depth, 1);
        EXPECT_EQ(enter(handler, 0), std::vector<u16>{});
        EXPECT_EQ(h.ram8(ram::irq32_depth), 1);
        h.set_ram8(ram::irq32_depth, 0);
    }
}

TEST_F(Irq32, FreezeAndFrameStep) {
    h.set_ram8(ram::game_state, 1);
    // One phase-1 entry with the given input bits; returns the frozen flag. 0x01 asks for the
    // freeze, 0x05 adds the step input.
    auto phase1 = [&](u8 input) {
        h.set_ram8(ram::input_bits, input);
        enter(IRQ_32V_GAME, 0);
        return h.ram8(ram::frozen);
    };
    EXPECT_EQ(phase1(0x00), 0);
    EXPECT_EQ(h.ram16(ram::no_time_limit), 0);
    // Without the step input the timer is held at 60 and the latch at 0, so a later press starts
    // afresh however long the freeze has lasted.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(phase1(0x01), 1);
        EXPECT_EQ(h.ram8(ram::step_timer), 60);
        EXPECT_EQ(h.ram8(ram::step_latch), 0);
    }
    // A frozen frame runs only the list switch and the chain work.
    h.set_ram16(ram::frame_count, 1);
    EXPECT_EQ(enter(IRQ_32V_GAME, 0), (std::vector<u16>{0xB1C8, 0xB120}));
    // Holding the step input: the 1st, 60th, 62nd, 64th ... frames of the press run.
    std::string runs;
    // One mark per frame, x for a frame that ran: 1 + 58 + 7 = 66 marks.
    for (int k = 1; k <= 66; ++k) runs += phase1(0x05) ? '.' : 'x';
    EXPECT_EQ(runs, "x" + std::string(58, '.') + "x.x.x.x");
    // Dropping the freeze input unfreezes at once, but no_time_limit stays set.
    EXPECT_EQ(phase1(0x00), 0);
    EXPECT_EQ(h.ram16(ram::no_time_limit), 1);
}

TEST_F(Irq32, NestedInterruptsDuringTheWork) {
    // A 32V interrupt raised while the sprite rebuild runs enters the handler again, which
    // finds the body busy; a vertical blank taken there clears the count as its handler does.
    h.set_ram8(ram::game_state, 1);
    // Each vector is a new PC and a new PSW. The 32V one loads priority 6 and the vertical blank
    // 7.
    h.set_ram16(0x005C, IRQ_32V_GAME);
    h.set_ram16(0x005E, 0x00C0);
    h.set_ram16(0x004C, 0x9F00);
    h.set_ram16(0x004E, 0x00E0);
    int vblanks = 0;
    h.stand_in("F", 0x9F00, [&] {
        ++vblanks;
        h.set_ram8(ram::irq32_phase, 0);
        // The request must be dropped here, or it would still be pending when the hook returns.
        h.machine->main_set_irq_lines(0);
    }, logic::REGISTER | logic::INTERRUPT, 24);
    auto run = [&](u8 lines) {
        // Phase 1 calls 0xB1EA once, so the lines go up once, in the middle of the body.
        h.stand_in("F", 0xB1EA, [&h = h, lines] { h.machine->main_set_irq_lines(lines); });
        h.set_ram8(ram::irq32_phase, 0);
        h.calls.clear();
        for (int r = 0; r <= 5; ++r) T.r[r] = u16(0x1100 + r);
        T.r[6] = 0x0F00;
        h.push_args({0x0005});
        T.psw = 0xC0;
        ASSERT_TRUE(h.call(IRQ_32V_GAME).finished);
        for (int r = 0; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1100 + r)) << "R" << r;
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(h.ram8(ram::irq32_depth), 0);
        // A nested 32V entry adds no calls to the eight of phase 1; the vertical blank adds its
        // own hook as the ninth.
        EXPECT_EQ(h.calls.size(), lines == 0x8 ? 9u : 8u);  // the phase-1 work once (and the vblank)
    };
    run(0x4);
    EXPECT_EQ(h.ram8(ram::irq32_phase), 2);  // the nested entry counted its phase
    EXPECT_EQ(vblanks, 0);
    run(0x8);
    EXPECT_EQ(vblanks, 1);
    // The outer entry counted to 1 and the vertical blank cleared it; the rest of the work must
    // not write the old phase back.
    EXPECT_EQ(h.ram8(ram::irq32_phase), 0);
}

TEST_F(Irq32, SweepOfTheGameplayHandler) {
    testsupport::SweepOptions o;
    o.setup = [this] {
        h.set_ram8(ram::game_state, 1);
        // The handler counts this to 4, and frame 3 selects the sorted path of list 0.
        h.set_ram8(ram::irq32_phase, 3);
        h.set_ram16(ram::frame_count, 3);
        h.select_banks(0x1000, 0x1400);
        T.r[6] = 0x0F00;
        h.push_args({0x0000});
        T.psw = 0xC0;
    };
    // This word counts the interrupts taken, so it differs from the plain run and is ignored in
    // the comparison.
    o.irq.body = [this] { h.set_ram16(0x0700, u16(h.ram16(0x0700) + 1)); };
    auto sweep = h.sweep(IRQ_32V_GAME, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0700, 0x0701}};
    int taken = 0;
    for (const auto& r : sweep.runs) {
        ASSERT_TRUE(r.run.finished) << r.k;
        taken += r.handler_entries;
        EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state, ignore), std::vector<std::string>{}) << r.k;
    }
    // Without this check the test would also pass if no interrupt had been accepted.
    EXPECT_GT(taken, 0);  // the work runs at priority 0 once the opening has lowered it
}

}  // namespace
