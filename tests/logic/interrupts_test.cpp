// The interrupt sets: installers and their vectors and priorities, the switch to the static
// screens' 32V handler, the 32V mask, the screens' 32V handler and sprite_link.
#include "logic/ram_map.h"
#include "logic/steps.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
using testsupport::MainOptions;
namespace ram = logic::ram;

// INSTALL_A and INSTALL_B each fill all twelve vectors, while SET_32V_VECTORS rewrites only the
// four for 32V alone. IRQ_32V_PLAY is the 32V handler that INSTALL_B puts in; INSTALL_A uses
// 0xB66E and SET_32V_VECTORS uses 0xB8FC.
constexpr u16 INSTALL_A = 0x81AA, INSTALL_B = 0x820C, SET_32V_VECTORS = 0x8270;
constexpr u16 IRQ_DISABLE_BIT2 = 0x8282, IRQ_32V_PLAY = 0xB9D4, SPRITE_LINK = 0xB1C8;
constexpr u16 CLEAR_OBJECT_DY = 0xBA5E;

// The vector lists of the fixed program: the combinations with VBLANK, then 32V alone.
const std::vector<u16> VBLANK_VECTORS = {0x40, 0x44, 0x48, 0x4C, 0x60, 0x64, 0x68, 0x6C};
// Each vector is two words, the handler's address and then its PSW, hence the spacing of 4 and the
// v + 2 in the checks.
const std::vector<u16> IRQ32_VECTORS = {0x50, 0x54, 0x58, 0x5C};

class Interrupts : public testing::Test {
protected:
    LogicHarness h;

    void SetUp() override {
        // The routines read the vector addresses from these two lists in the program image, so
        // they must be there before an installer runs. The eight words from 0xFC4E end where the
        // second list starts, at 0xFC5E.
        h.image.fixed_words(0xFC4E, VBLANK_VECTORS);
        h.image.fixed_words(0xFC5E, IRQ32_VECTORS);
        h.stand_in("F", CLEAR_OBJECT_DY);
        T.r[6] = 0x0F00;
    }

    void install(u16 pc) {
        T.r[6] = 0x0F00;
        auto run = h.call(pc);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // checks still run.
        ASSERT_TRUE(run.finished);
    }

    // A main-program routine at 0x9000 that spends `steps` instructions of 12 cycles at PSW
    // `psw` and returns, with R0-R5 holding 0x1000 + n.
    void loop_routine(int steps, u8 psw) {
        // The PSW is set inside the routine so that the wanted priority holds while its ticks
        // offer sync points for an interrupt. The distinct values in R0-R5 let a test see whether
        // a handler gave them back.
        h.stand_in("F", 0x9000, [steps, psw] {
            for (int i = 0; i <= 5; ++i) T.r[i] = u16(0x1000 + i);
            T.psw = psw;
            for (int i = 0; i < steps; ++i) logic::tick(0x9000, 12);
            logic::op::rts();
        });
    }
};

TEST_F(Interrupts, InstallersFillTheVectorsAndEnableBothLines) {
    struct Set {
        u16 pc, vblank_handler, irq32_handler;
        u8 gameplay;
        int clears;
    };
    for (const Set& s : {Set{INSTALL_A, 0x84D4, 0xB66E, 1, 0}, Set{INSTALL_B, 0x899C, 0xB9D4, 0, 1}}) {
        // Both sets start from a reset machine and an empty call list, so neither the vectors nor
        // the CLEAR_OBJECT_DY count of the first can satisfy the checks on the second.
        h.machine->reset();
        h.calls.clear();
        // The marker covers 0x30 to 0x6E, so a write below the first listed vector, 0x40, shows up
        // as well as a vector left unfilled.
        for (u16 v = 0x30; v < 0x70; v += 2) h.set_ram16(v, 0xAAAA);
        h.set_ram8(ram::vblank_busy, 5);
        h.set_ram8(ram::gameplay_irqs, 7);
        T.r[1] = 0x1234;
        install(s.pc);
        for (u16 v : VBLANK_VECTORS) {
            EXPECT_EQ(h.ram16(v), s.vblank_handler) << v;
            EXPECT_EQ(h.ram16(v + 2), 0x00E0) << v;
        }
        for (u16 v : IRQ32_VECTORS) {
            EXPECT_EQ(h.ram16(v), s.irq32_handler) << v;
            EXPECT_EQ(h.ram16(v + 2), 0x00C0) << v;
        }
        for (u16 v = 0x30; v < 0x40; v += 2) EXPECT_EQ(h.ram16(v), 0xAAAA) << "line-0 vectors untouched";
        // 12 is 4 + 8: the 32V line and the vertical blank line. The RAM copy and the board's
        // enable must agree.
        EXPECT_EQ(h.ram16(ram::irq_enable_copy), 12);
        EXPECT_EQ(h.board().pending_irq_enable, 12);
        EXPECT_EQ(h.ram8(ram::vblank_busy), 0);
        EXPECT_EQ(h.ram8(ram::irq32_phase), 77);
        EXPECT_EQ(h.ram8(ram::gameplay_irqs), s.gameplay);
        EXPECT_EQ(h.count(CLEAR_OBJECT_DY), s.clears);
        EXPECT_EQ(T.r[1], 0x1234);
        EXPECT_EQ(T.r[6], 0x0F00);
        if (s.pc == INSTALL_A) {
            EXPECT_EQ(T.r[0], IRQ32_VECTORS[0]);  // the vector read last
        }
        EXPECT_EQ(T.psw & 0xE0, 0xE0) << "the installers leave the priority alone";
    }
}

TEST_F(Interrupts, EverythingIsOffWhileTheVectorsAreWritten) {
    // Both lines start enabled, so finding 0 during the writes proves that the installer turned
    // them off.
    h.board().pending_irq_enable = 12;
    int checked = 0;
    MainOptions o;
    o.budget = o.refill = 1;
    o.on_yield = [&](int) {
        // Counts the handler addresses in place, out of 8 + 4. Only 1 to 11 means a half-written
        // set; at 0 the installer may not have disabled the lines yet, and at 12 it may already
        // have enabled them again.
        int written = 0;
        for (u16 v : VBLANK_VECTORS) written += h.ram16(v) == 0x899C;
        for (u16 v : IRQ32_VECTORS) written += h.ram16(v) == 0xB9D4;
        if (written > 0 && written < 12) {
            EXPECT_EQ(h.board().pending_irq_enable, 0);
            EXPECT_EQ(h.ram16(ram::irq_enable_copy), 0);
            ++checked;
        }
    };
    T.r[6] = 0x0F00;
    ASSERT_TRUE(h.call(INSTALL_B, o).finished);
    // Guards against an empty pass: without it the test would succeed even if no sync point fell
    // within the writes.
    EXPECT_GT(checked, 40);
}

TEST_F(Interrupts, HandlersEnterThroughTheirVectorsWithTheirPriorities) {
    install(INSTALL_B);
    h.stand_in("F", 0x899C, [this] { h.machine->main_set_irq_lines(0); },
               logic::REGISTER | logic::INTERRUPT, 24);
    h.stand_in("F", IRQ_32V_PLAY, [this] { h.machine->main_set_irq_lines(0); },
               logic::REGISTER | logic::INTERRUPT, 24);
    struct Case {
        u8 routine_psw, lines;
        u16 handler;  // 0: not taken
        u8 handler_psw;
    };
    const Case cases[] = {
        {0x00, 0x4, IRQ_32V_PLAY, 0xC0},  // 32V alone
        {0x00, 0x8, 0x899C, 0xE0},        // vertical blank alone
        {0x00, 0xC, 0x899C, 0xE0},        // both (the 32V event of line 384)
        {0xA0, 0x4, 0, 0},                // 32V at priority 5: masked
        {0xA0, 0x8, 0x899C, 0xE0},
        {0xC0, 0x8, 0, 0},                // vertical blank at priority 6: masked
        {0xC0, 0xC, 0x899C, 0xE0},        // both get through priority 6
        {0xE0, 0xC, 0, 0},
    };
    for (const Case& c : cases) {
        loop_routine(10, c.routine_psw);
        h.calls.clear();
        MainOptions o;
        o.budget = o.refill = 12;
        o.irq_at_yield = 2;
        o.irq_lines = c.lines;
        T.r[6] = 0x0F00;
        auto run = h.call(0x9000, o);
        // In the masked cases no handler ran to drop the line, so it is dropped here before the
        // next case.
        h.machine->main_set_irq_lines(0);
        EXPECT_TRUE(run.finished);
        std::vector<const testsupport::MainCall*> entries;
        for (const auto& call : h.calls)
            if (call.pc != 0x9000) entries.push_back(&call);
        if (!c.handler) {
            EXPECT_TRUE(entries.empty()) << int(c.routine_psw) << " " << int(c.lines);
            continue;
        }
        ASSERT_EQ(entries.size(), 1u) << int(c.routine_psw) << " " << int(c.lines);
        EXPECT_EQ(entries[0]->pc, c.handler);
        EXPECT_EQ(entries[0]->regs.psw, c.handler_psw);
        // On entry the stack holds the return PC at R6 and the interrupted PSW one word above it.
        EXPECT_EQ(t11rt::rw(entries[0]->regs.r[6] + 2u), c.routine_psw) << "stacked PSW";
        EXPECT_EQ(T.psw & 0xE0, c.routine_psw) << "restored by the RTI";
    }
}

TEST_F(Interrupts, StaticScreensVectorsAndTheMaskOf32V) {
    install(INSTALL_B);
    T.r[6] = 0x0F00;
    auto run = h.call(SET_32V_VECTORS);
    ASSERT_TRUE(run.finished);
    for (u16 v : IRQ32_VECTORS) {
        EXPECT_EQ(h.ram16(v), 0xB8FC);
        EXPECT_EQ(h.ram16(v + 2), 0x00C0);
    }
    for (u16 v : VBLANK_VECTORS) {
        EXPECT_EQ(h.ram16(v), 0x899C);
        EXPECT_EQ(h.ram16(v + 2), 0x00E0);
    }
    // R0 is the byte index into the list and steps down by two through 6, 4, 2 and 0, ending at
    // -2. That is the four passes in the cycle count below.
    EXPECT_EQ(T.r[0], 0xFFFE);
    EXPECT_EQ(h.ram8(ram::irq32_phase), 77);
    EXPECT_EQ(run.cycles, 18 + 4 * (42 + 18 + 12) + 21);

    // Only bit 2 is cleared: 12 becomes 8, 0x0F becomes 0x0B, and 8 stays as it is.
    for (auto [before, after] : {std::pair<u16, u16>{12, 8}, {0x0F, 0x0B}, {8, 8}}) {
        h.set_ram16(ram::irq_enable_copy, before);
        run = h.call(IRQ_DISABLE_BIT2);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(h.ram16(ram::irq_enable_copy), after);
        EXPECT_EQ(h.board().pending_irq_enable, after);
        EXPECT_EQ(run.cycles, 33 + 39 + 21);
    }
}

// The screens' 32V handler entered from a routine at priority 0: phases 1 and 4 switch the
// list with sprite_link (video page 0 selected, sprite_half set), every phase is counted, and
// registers, video page and its copy come back as they were.
TEST_F(Interrupts, ScreensHandlerSwitchesTheListsOnPhasesOneAndFour) {
    h.set_ram16(IRQ32_VECTORS[3], IRQ_32V_PLAY);  // lines 4: vector 0x5C
    h.set_ram16(IRQ32_VECTORS[3] + 2, 0xC0);
    struct Link {
        int page;
        u8 half;
    };
    std::vector<Link> links;
    // Records the page and half as sprite_link would see them, then spoils R0 and R1 so that the
    // register checks fail unless the handler saves them.
    h.stand_in("F", SPRITE_LINK, [&] {
        links.push_back({h.board().video_page, h.ram8(ram::sprite_half)});
        T.r[0] = 0xDEAD;
        T.r[1] = 0xBEEF;
    });
    struct Case {
        u8 phase_before;
        int half;  // -1: no switch
    };
    // The phase is counted first and then compared: 0 becomes 1 and switches with half 1, 3
    // becomes 4 and switches with half 0. Phase 1 becomes 2 and does nothing, and 255 wraps to 0,
    // also without a switch.
    for (const Case& c : {Case{0, 1}, Case{3, 0}, Case{77, -1}, Case{1, -1}, Case{255, -1}}) {
        links.clear();
        h.calls.clear();
        h.set_ram8(ram::irq32_phase, c.phase_before);
        // The marker 9 is neither half, so a handler that left sprite_half unset would show.
        h.set_ram8(ram::sprite_half, 9);
        h.board().select_video_page(2);
        h.set_ram16(ram::video_page_copy, 2);
        h.board().irq_32v = 1;
        loop_routine(20, 0x00);
        MainOptions o;
        o.budget = o.refill = 12;
        o.irq_at_yield = 2;
        o.irq_lines = 0x4;
        T.r[6] = 0x0F00;
        auto run = h.call(0x9000, o);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(h.ram8(ram::irq32_phase), u8(c.phase_before + 1));
        EXPECT_EQ(h.board().irq_32v, 0) << "acknowledged";
        if (c.half < 0) {
            EXPECT_TRUE(links.empty()) << int(c.phase_before);
        } else {
            ASSERT_EQ(links.size(), 1u) << int(c.phase_before);
            EXPECT_EQ(links[0].page, 0);
            EXPECT_EQ(links[0].half, c.half);
        }
        for (int i = 0; i <= 5; ++i) EXPECT_EQ(T.r[i], 0x1000 + i) << "R" << i;
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(h.board().video_page, 2);
        EXPECT_EQ(h.ram16(ram::video_page_copy), 2);
        EXPECT_EQ(T.psw & 0xE0, 0);
    }
}

// After its acknowledge the handler lowers the priority to 0: a vertical blank pending then
// nests inside it, entered at the instruction after the MTPS.
TEST_F(Interrupts, VerticalBlankNestsInsideTheScreensHandler) {
    h.set_ram16(0x5C, IRQ_32V_PLAY);
    h.set_ram16(0x5E, 0xC0);
    h.set_ram16(0x4C, 0x899C);
    h.set_ram16(0x4E, 0xE0);
    h.stand_in("F", 0x899C, [this] { h.machine->main_set_irq_lines(0); },
               logic::REGISTER | logic::INTERRUPT, 24);
    h.set_ram8(ram::irq32_phase, 10);
    loop_routine(20, 0x00);
    MainOptions o;
    // A budget of one stops at every sync point, which lets on_yield see the PC at 0xB9EA.
    o.budget = o.refill = 1;
    o.irq_at_yield = 1;
    o.irq_lines = 0x4;
    bool raised = false;
    o.on_yield = [&](int) {
        if (!raised && T.r[7] == 0xB9EA) {  // inside the handler, before its MTPS
            raised = true;
            // The vector's PSW of 0xC0 still holds the priority at 6, which masks this line, so
            // the blank stays pending until the MTPS lowers it.
            h.machine->main_set_irq_lines(0x8);
        }
    };
    T.r[6] = 0x0F00;
    auto run = h.call(0x9000, o);
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(raised);
    ASSERT_EQ(h.count(0x899C), 1);
    for (const auto& c : h.calls) {
        if (c.pc == 0x899C) {
            // The stacked PC shows where the blank cut in: 0xB9EC, just after the MTPS.
            EXPECT_EQ(t11rt::rw(c.regs.r[6]), 0xB9EC);
        }
    }
    EXPECT_EQ(h.ram8(ram::irq32_phase), 11);
}

TEST_F(Interrupts, SpriteLinkPointsEntryZeroAtTheShownList) {
    h.board().select_video_page(0);
    h.set_ram16(ram::sprite_first.at(2), 0x0120);
    h.set_ram16(ram::sprite_first.at(37), 0x03F0);
    struct Case {
        u8 half, head0, head1;
        u16 link;
    };
    // The half selects the opposite head: half 0 follows head1, 37, to 0x03F0, and half 1 follows
    // head0, 2, to 0x0120. The heads 0xFF and 0x80, both with bit 7 set, give link 0.
    for (const Case& c : {Case{0, 2, 37, 0x03F0}, Case{1, 2, 37, 0x0120}, Case{0, 2, 0xFF, 0},
                          Case{1, 0x80, 37, 0}}) {
        h.set_ram8(ram::sprite_half, c.half);
        h.set_ram8(ram::sprite_heads.at(0), c.head0);
        h.set_ram8(ram::sprite_heads.at(1), c.head1);
        // The marker makes sure a link of 0 is really written and not just left over.
        h.board().mo_ram[3] = 0x5555;
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(SPRITE_LINK).finished);
        EXPECT_EQ(T.r[0], c.link);
        EXPECT_EQ(h.board().mo_ram[3], c.link);
    }
}

}  // namespace
