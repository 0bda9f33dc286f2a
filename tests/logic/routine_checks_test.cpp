// The checks of the test build on every routine that runs: next addresses that must follow from
// the instruction lengths, branch targets within a branch's reach, and the return step of
// argument-form routines.
#include "logic/ram_map.h"
#include "logic/steps.h"
#include "sound/program.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace logic::op;
using testsupport::LogicHarness;

constexpr u16 CALLEE = 0x9100;

// A routine at 9000 with every flow the check follows: lengths of each operand kind, a branch
// taken and one not taken, a loop, a call, a computed jump to one of its own entries.
void well_laid_out() {
    mov(imm(2), reg(0), 0x9004);                        // 9000 MOV #2,R0
    mov(idx(1, 2), at(0x0200), 0x900A);                 // 9004 MOV 2(R1),@#0200
    mov(pc_reg(0x900C), pre(SP), 0x900C);               // 900A MOV PC,-(SP)
    tst(post(SP), 0x900E);                              // 900C TST (SP)+
    movb(idx_ind(1, 4), rel(0x0300), 0x9014);           // 900E MOVB @4(R1),0300
    do {
        dec(reg(0), 0x9016);                            // 9014 DEC R0
    } while (bne(0x9014, 0x9018));                      // 9016 BNE 9014
    if (!beq(0x9020, 0x901A)) {                         // 9018 BEQ 9020
        inc(reg(0), 0x901C);                            // 901A INC R0
        br(0x9020);                                     // 901C BR 9020  (never runs: Z set)
    }
    jsr(0x9024, CALLEE);                                // 9020 JSR PC,@#9100
    const u16 target = add_pc(imm(0x0002), 0x9028);     // 9024 ADD #2,PC
    if (target == 0x902A) {
        clr(reg(1), 0x902C);                            // 902A CLR R1
        mtps(1, 0x902E);                                // 902C MTPS R1
        select_video_page0(0x9032);                     // 902E JSR: video page 0
    }
    rts();                                              // 9032 RTS PC
}

// Mistyped next addresses: each case's routine is well laid out but for one step.
struct Mistyped {
    const char* name;
    void (*fn)();
    const char* line;
};

const Mistyped MISTYPED[] = {
    {"word too few after an immediate",
     [] {
         mov(imm(1), reg(0), 0x9002);  // 9000 MOV #1,R0: next is 9004
         rts();
     },
     "the instruction at 9000 (4 bytes) names next 9002, not 9004"},
    {"index word forgotten",
     [] {
         clr(reg(0), 0x9002);                  // 9000 CLR R0
         inc(idx(SP, 2), 0x9004);              // 9002 INC 2(SP): next is 9006
         rts();
     },
     "the instruction at 9002 (4 bytes) names next 9004, not 9006"},
    {"fall-through of a branch not taken",
     [] {
         clr(reg(0), 0x9002);                  // 9000 CLR R0 (Z set)
         if (bne(0x9010, 0x9006)) return;      // 9002 BNE 9010: next is 9004
         rts();
     },
     "the instruction at 9002 (2 bytes) names next 9006, not 9004"},
    {"step after a taken branch placed at the wrong target",
     [] {
         clr(reg(0), 0x9002);                  // 9000 CLR R0 (Z set)
         if (beq(0x9010, 0x9004))              // 9002 BEQ 9010
             inc(reg(0), 0x9014);              // 9010 INC R0: next is 9012
         rts();
     },
     "the instruction at 9010 (2 bytes) names next 9014, not 9012"},
    {"return address of a call",
     [] {
         jsr(0x9006, CALLEE);                  // 9000 JSR PC,@#9100: returns to 9004
         rts();
     },
     "the instruction at 9000 (4 bytes) names next 9006, not 9004"},
    {"first step after the entry",
     [] {
         clr(reg(0), 0x9004);                  // 9000 CLR R0: next is 9002
         rts();
     },
     "the instruction at 9000 (2 bytes) names next 9004, not 9002"},
};

// Branches to a target beyond their reach: an even offset of -256 .. +254 bytes from the next
// address, SOB 0 .. -126. The check is at the branch, taken or not.
const Mistyped FAR[] = {
    {"forward branch one word too far",
     [] {
         clr(reg(0), 0x9002);                  // 9000 CLR R0 (Z set)
         if (!bne(0x9104, 0x9004)) rts();      // 9002 BNE 9104, not taken
     },
     "the branch at 9002 cannot reach 9104"},
    {"backward BR one word too far",
     [] {
         clr(reg(0), 0x9002);                  // 9000 CLR R0
         br(0x8F02);                           // 9002 BR 8F02
         resume_at(0x9004);
         rts();
     },
     "the branch at 9002 cannot reach 8F02"},
    {"SOB forward",
     [] {
         mov(imm(1), reg(0), 0x9004);          // 9000 MOV #1,R0
         sob(0, 0x9010, 0x9006);               // 9004 SOB R0,9010
         rts();
     },
     "the branch at 9004 cannot reach 9010"},
};

class RoutineChecks : public testing::Test {
protected:
    LogicHarness h;

    void SetUp() override {
        h.stand_in("F", CALLEE, [] { rts(); });
        T.r[1] = 0x0400;
        T.r[6] = 0x0F00;
    }
    void local_routine(void (*fn)(), const char* name = "local") {
        logic::set_stand_in(logic::Routine{"F", 0x9000, name, nullptr, fn, logic::REGISTER, 0});
    }
};

TEST_F(RoutineChecks, WellLaidOutRoutineRunsClean) {
    local_routine(well_laid_out);
    const auto run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(h.count(CALLEE), 1);
    // Interrupts taken inside it and inside its callee leave the check in step.
    testsupport::SweepOptions o;
    o.setup = [] { T.r[1] = 0x0400; T.r[6] = 0x0F00; };
    const auto sweep = h.sweep(0x9000, o);
    EXPECT_GT(sweep.runs.size(), 10u);
}

TEST_F(RoutineChecks, MistypedNextAddressIsReportedWithItsAddress) {
    for (const Mistyped& c : MISTYPED) {
        SCOPED_TRACE(c.name);
        local_routine(c.fn, "mistyped");
        const std::string line = std::string("F:9000 mistyped: ") + c.line;
        EXPECT_NONFATAL_FAILURE(h.call(0x9000), line);
    }
}

TEST_F(RoutineChecks, BranchBeyondItsReachIsReported) {
    for (const Mistyped& c : FAR) {
        SCOPED_TRACE(c.name);
        local_routine(c.fn, "far");
        EXPECT_NONFATAL_FAILURE(h.call(0x9000), std::string("F:9000 far: ") + c.line);
    }
    // At the limits of the reach the routine runs clean.
    local_routine([] {
        clr(reg(0), 0x9002);                   // 9000 CLR R0 (Z set)
        if (bne(0x9102, 0x9004)) return;       // 9002 BNE 9102 (+254), not taken
        br(0x8F06);                            // 9004 BR 8F06 (-256)
        resume_at(0x9006);
        rts();
    });
    EXPECT_TRUE(h.call(0x9000).finished);
}

// An argument-form routine that forgets RTS is a fault; the runner's pop keeps the program
// going as before. With its RTS the routine is clean and pays the 21 cycles.
u16 without_return(const logic::Args&) {
    clr(reg(0), 0x9002);  // 9000 CLR R0
    return T.r[0];        // 9002 RTS PC missing
}
u16 with_return(const logic::Args&) {
    clr(reg(0), 0x9002);  // 9000 CLR R0
    rts();                // 9002 RTS PC
    return T.r[0];
}

TEST_F(RoutineChecks, ArgumentFormWithoutItsReturnStepIsReported) {
    logic::set_stand_in(logic::Routine{"F", 0x9000, "forgets_rts", without_return, nullptr, 0, 0});
    testsupport::MainRun run;
    EXPECT_NONFATAL_FAILURE(run = h.call(0x9000), "F:9000 forgets_rts: ends without its return step");
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.cycles, 12);

    logic::set_stand_in(logic::Routine{"F", 0x9000, "returns", with_return, nullptr, 0, 0});
    T.r[6] = 0x0F00;
    run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.cycles, 12 + 21);
    // The harness's own argument-form stand-ins return as their routine would.
    h.stand_in_args("F", 0x9000, [](const logic::Args&) { return u16{7}; });
    run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(T.r[0], 7);
}

// Routines whose page holds a table right after them (the neighbours' addresses lay it out):
// every address at which the routine can be interrupted lies before the table; the last is
// its RTS, the word before the table unless the routine is shorter. A bound on the yields ends
// a run that walks on (the plain run must finish).
TEST(RoutineExtents, EachRoutineEndsWhereTheTableAfterItStarts) {
    struct Case {
        const char* name;
        u16 bank_a, bank_b, routine, table, last;
        std::function<void(LogicHarness&)> setup;
    };
    const Case cases[] = {
        {"update_map_slots, text_block_cells", 0x1800, 0x1C00, 0x48CC, 0x495C, 0x495A,
         [](LogicHarness& h) { h.set_ram16(logic::ram::map_slot_ctl.at(3), 0xFFFF); }},
        {"fallen_skater, the players' text attributes", 0x3800, 0x3C00, 0x50F8, 0x51DE, 0x51DC,
         [](LogicHarness& h) { h.set_ram8(logic::ram::skater_state, 0); }},
        {"set_ticket_bits (through update_ticket_bits), the parks' countdown seconds", 0x3800,
         0x3C00, 0x5602, 0x561C, 0x560C, [](LogicHarness&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicHarness h;
        std::vector<u16> at;
        testsupport::SweepOptions o;
        o.setup = [&] {
            h.select_banks(c.bank_a, c.bank_b);
            c.setup(h);
            T.r[6] = 0x0F00;
        };
        o.irq.body = [&] {
            const u16 pc = h.ram16(T.r[6]);  // where the interrupt came
            if (pc >= c.routine && pc < 0x6000) at.push_back(pc);
        };
        o.max_yields = 200;
        const auto sweep = h.sweep(c.routine, o);
        ASSERT_TRUE(sweep.plain.finished);
        ASSERT_FALSE(at.empty());
        const u16 last = *std::max_element(at.begin(), at.end());
        EXPECT_LT(last, c.table) << std::hex << c.routine;
        EXPECT_EQ(last, c.last) << std::hex << c.routine;
    }
}

// The sound CPU's forms: lengths 1 (implied), 2 (#n, zero page, (zp),Y), 3 (absolute and
// absolute indexed); branches and JSR are checked at their site.
namespace s6 {
using namespace sound::ins;
using sound::branch;

void well_laid_out() {
    lda_i(0x01, 0x4402);                          // 4400 LDA #1
    sta_a(0x0200, 0x4405);                        // 4402 STA $0200
    sound::op::tax(0x4406);                       // 4405 TAX
    if (branch(0x4406, !flag_z(), 0x440B)) {      // 4406 BNE 440B
        sound::jsr(0x440B, 0x4500);               // 440B JSR 4500
        lda_iy(0x10, 0x4410);                     // 440E LDA ($10),Y
    }
    sound::rts();                                 // 4410 RTS
}
void wrong_length() {
    lda_i(0x01, 0x4402);                          // 4400 LDA #1
    sta_a(0x0200, 0x4404);                        // 4402 STA $0200: next is 4405
    sound::rts();
}
void wrong_site() {
    lda_i(0x01, 0x4402);                          // 4400 LDA #1
    branch(0x4403, true, 0x4410);                 // 4402 BNE 4410, written at 4403
    sound::rts();
}
}  // namespace s6

TEST(SoundRoutineChecks, MistypedAddressesAreReported) {
    testsupport::SoundHarness h;
    h.stand_in(0x4500);
    const struct {
        void (*fn)();
        const char* line;  // nullptr: clean
    } cases[] = {
        {s6::well_laid_out, nullptr},
        {s6::wrong_length, "sound 4400 local: the instruction at 4402 (3 bytes) names next 4404, not 4405"},
        {s6::wrong_site, "sound 4400 local: the instruction at 4402 is written at 4403"},
    };
    for (const auto& c : cases) {
        sound::set_stand_in(sound::Routine{0x4400, "local", c.fn, sound::KIND_SUBROUTINE});
        s65rt::S.sp = 0xFF;
        if (!c.line) {
            EXPECT_TRUE(h.call(0x4400).finished);
            EXPECT_EQ(h.count(0x4500), 1);
        } else {
            EXPECT_NONFATAL_FAILURE(h.call(0x4400), c.line);
        }
    }
}

}  // namespace
