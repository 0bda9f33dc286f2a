// The instruction steps: costs by addressing mode, results and condition codes (judged by an
// outside model), operand side effects, branches and their sync points, MTPS, computed jumps,
// the bank and video-page steps.
#include "logic/steps.h"
#include "support/files.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using namespace logic::op;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Every instruction runs on the host thread with budget to spare: no sync point is due.
class Steps : public testing::Test {
protected:
    LogicHarness h;

    void SetUp() override { reset_state(); }

    void reset_state() {
        // Every RAM word from 0x0300 holds 0x0800, so any pointer read there leads into RAM.
        for (u16 a = 0x0300; a < 0x1000; a += 2) h.set_ram16(a, 0x0800);
        T.r[0] = 0x0400;
        T.r[1] = 0x0410;
        T.r[2] = 0x0420;
        T.r[3] = 0x0430;
        T.r[6] = 0x0F00;
        T.psw = 0;
        T.irq_check = 0;
        T.cycles = 100000;
    }

    int cost(const std::function<void()>& step) {
        reset_state();
        const s32 before = T.cycles;
        step();
        return before - T.cycles;
    }
};

TEST_F(Steps, CostsOfTheListedInstructions) {
    struct Case {
        const char* text;
        std::function<void()> step;
        int cycles;
    };
    const u16 n = 0x1000;  // next address, unused here
    const std::vector<Case> cases = {
        {"MOV R1,R0", [&] { mov(reg(1), reg(0), n); }, 12},
        {"MOVB R0,R1", [&] { movb(reg(0), reg(1), n); }, 12},
        {"COMB R0", [&] { comb(reg(0), n); }, 12},
        {"XOR R2,R1", [&] { xor_(2, reg(1), n); }, 12},
        {"SWAB R0", [&] { swab(reg(0), n); }, 12},
        {"ADD R1,R2", [&] { add(reg(1), reg(2), n); }, 12},
        {"TSTB R3", [&] { tstb(reg(3), n); }, 12},
        {"MOV #4,R0", [&] { mov(imm(4), reg(0), n); }, 18},
        {"BIC #0x3F,R0", [&] { bic(imm(0x3F), reg(0), n); }, 18},
        {"BIT #1,R0", [&] { bit(imm(1), reg(0), n); }, 18},
        {"SUB #2,R1", [&] { sub(imm(2), reg(1), n); }, 18},
        {"CMP R0,#n", [&] { cmp(reg(0), imm(5), n); }, 18},
        {"MOV (SP)+,R1", [&] { mov(post(SP), reg(1), n); }, 18},
        {"TSTB (R1)+", [&] { tstb(post(1), n); }, 18},
        {"CLR (R0)+", [&] { clr(post(0), n); }, 21},
        {"MOV R0,(SP)", [&] { mov(reg(0), ind(SP), n); }, 21},
        {"CLR (SP)", [&] { clr(ind(SP), n); }, 21},
        {"ADC (R1)", [&] { adc(ind(1), n); }, 21},
        {"MOV R1,-(SP)", [&] { mov(reg(1), pre(SP), n); }, 24},
        {"MOV @#0x01A8,R0", [&] { mov(at(0x01A8), reg(0), n); }, 24},
        {"MOVB @#0x1800,R0", [&] { movb(at(0x1800), reg(0), n); }, 24},
        {"TSTB @#0x0192", [&] { tstb(at(0x0192), n); }, 24},
        {"MOVB 0x02C0(R0),R0", [&] { movb(idx(0, 0x02C0), reg(0), n); }, 27},
        {"MOVB R0,@#0x0194", [&] { movb(reg(0), at(0x0194), n); }, 27},
        {"CLRB @#0x0192", [&] { clrb(at(0x0192), n); }, 27},
        {"ASR @#0x01CE", [&] { asr(at(0x01CE), n); }, 27},
        {"INC @#0x0236", [&] { inc(at(0x0236), n); }, 27},
        {"NEG @#0x0224", [&] { neg(at(0x0224), n); }, 27},
        {"ADCB @#0x025A", [&] { adcb(at(0x025A), n); }, 27},
        {"BIS R1,@#0x02E0", [&] { bis(reg(1), at(0x02E0), n); }, 27},
        {"MOV #4,(SP)", [&] { mov(imm(4), ind(SP), n); }, 27},
        {"CMP R1,4(SP)", [&] { cmp(reg(1), idx(SP, 4), n); }, 27},
        {"ADD X(Rn),PC", [&] { add_pc(idx(1, 4), n); }, 27},
        {"CMPB @#0x018F,#4", [&] { cmpb(at(0x018F), imm(4), n); }, 30},
        {"MOV #n,-(SP)", [&] { mov(imm(7), pre(SP), n); }, 30},
        {"CLR X(Rn)", [&] { clr(idx(1, 4), n); }, 30},
        {"BIT #1,X(Rn)", [&] { bit(imm(1), idx(1, 4), n); }, 33},
        {"MOVB @#a,(SP)", [&] { movb(at(0x0300), ind(SP), n); }, 33},
        {"MOV #0xE0,2(R0)", [&] { mov(imm(0xE0), idx(0, 2), n); }, 36},
        {"MOVB X(Rn),(SP)", [&] { movb(idx(1, 4), ind(SP), n); }, 36},
        {"MOV @#0x01AC,@#0x01A8", [&] { mov(at(0x01AC), at(0x01A8), n); }, 39},
        {"CMP @#0x01D8,0xFED2(R1)", [&] { cmp(at(0x01D8), idx(1, 0xFED2), n); }, 39},
        {"SUB @#a,@#b", [&] { sub(at(0x0300), at(0x0302), n); }, 39},
        {"MOV 4(SP),@#0x01CE", [&] { mov(idx(SP, 4), at(0x01CE), n); }, 42},
        {"MOV 0xFED2(R0),@#0x01D6", [&] { mov(idx(0, 0xFED2), at(0x01D6), n); }, 42},
        {"BICB X(R0),@#a", [&] { bicb(idx(0, 4), at(0x0300), n); }, 42},
        {"ADD X(R0),@#a", [&] { add(idx(0, 4), at(0x0300), n); }, 42},
        {"MOV #n,@X(R1)", [&] { mov(imm(7), idx_ind(1, 4), n); }, 42},
        {"MOVB X(SP),X(R0)", [&] { movb(idx(SP, 4), idx(0, 6), n); }, 45},
        {"CMPB @4(SP),@#a", [&] { cmpb(idx_ind(SP, 4), at(0x0300), n); }, 45},
        {"MOVB @4(SP),@#a", [&] { movb(idx_ind(SP, 4), at(0x0300), n); }, 48},
        {"MOVB @12(Rn),@4(Rn)", [&] { movb(idx_ind(2, 12), idx_ind(2, 4), n); }, 57},
        {"branch taken", [&] { bne(0x2000, n); }, 12},
        {"branch not taken", [&] { beq(0x2000, n); }, 12},
        {"BR", [&] { br(0x2000); }, 12},
        {"SOB", [&] { sob(1, 0x2000, n); }, 18},
        {"JMP @#a", [&] { jmp(0x2000); }, 18},
        {"MTPS R0", [&] { mtps(0, n); }, 24},
        // The sequences of the low fixed program's step functions.
        {"clr_b", [&] { clr_b(0x0300, n); }, 27},
        {"clr_w", [&] { clr_w(0x0300, n); }, 27},
        {"set_b", [&] { set_b(0x0300, 5, n); }, 33},
        {"set_w", [&] { set_w(0x0300, 5, n); }, 33},
        {"store_b", [&] { store_b(1, 0x0300, n); }, 30},
        {"copy_b", [&] { copy_b(0x0300, 0x0302, n); }, 39},
        {"copy_w", [&] { copy_w(0x0300, 0x0302, n); }, 39},
        {"push_w", [&] { push_w(0x0300, n); }, 36},
        {"push_sp", [&] { push_sp(4, n); }, 39},
        {"copy_sp 4", [&] { copy_sp(4, 0x0300, n); }, 42},
        {"copy_sp 0", [&] { copy_sp(0, 0x0300, n); }, 33},
        {"drop", [&] { drop(n); }, 18},
        {"drop2", [&] { drop2(n); }, 24},
        {"keep_code", [&] { keep_code(n); }, 39},
        {"select_bank", [&] { select_bank_a(n, 0x1800); }, 18 + 27 + 27},
    };
    for (const Case& c : cases) EXPECT_EQ(cost(c.step), c.cycles) << c.text;
}

// Results and condition codes of a table of edge values, for every instruction form, judged by
// t11_flags.py. Each case: R0 the source, R1 the destination, a starting PSW with the
// priority and trace bits set (they must survive) and the condition codes all clear or all set.
TEST_F(Steps, ResultsAndConditionCodesMatchTheOutsideModel) {
    using Step = void (*)(Operand, Operand, u16);
    using Single = void (*)(Operand, u16);
    const std::map<std::string, Step> doubles = {
        {"mov", mov},   {"movb", movb}, {"add", add},   {"sub", sub},   {"cmp", cmp},
        {"cmpb", cmpb}, {"bit", bit},   {"bitb", bitb}, {"bic", bic},   {"bicb", bicb},
        {"bis", bis},   {"bisb", bisb},
    };
    const std::map<std::string, Single> singles = {
        {"clr", clr},   {"clrb", clrb}, {"com", com},   {"comb", comb}, {"inc", inc},
        {"incb", incb}, {"dec", dec},   {"decb", decb}, {"neg", neg},   {"negb", negb},
        {"adc", adc},   {"adcb", adcb}, {"sbc", sbc},   {"sbcb", sbcb}, {"tst", tst},
        {"tstb", tstb}, {"ror", ror},   {"rorb", rorb}, {"rol", rol},   {"rolb", rolb},
        {"asr", asr},   {"asrb", asrb}, {"asl", asl},   {"aslb", aslb}, {"swab", swab},
        {"sxt", sxt},
    };
    const std::vector<u16> edges = {0x0000, 0x0001, 0x007F, 0x0080, 0x00FF, 0x0100,
                                    0x7FFF, 0x8000, 0x8001, 0xFFFF, 0x12F0};
    const std::vector<u8> psws = {0xF0, 0xFF};

    std::ostringstream in, got;
    auto one = [&](const std::string& op, u16 a, u16 b, u8 psw, const std::function<void()>& f) {
        T.r[0] = a;
        T.r[1] = b;
        T.psw = psw;
        f();
        char line[32];
        std::snprintf(line, sizeof line, "%04X %02X\n", T.r[1], T.psw);
        got << line;
        std::snprintf(line, sizeof line, "%s %04X %04X %02X\n", op.c_str(), a, b, psw);
        in << line;
    };
    for (u8 psw : psws) {
        for (u16 a : edges) {
            for (u16 b : edges) {
                for (const auto& [name, f] : doubles)
                    one(name, a, b, psw, [&, f = f] { f(reg(0), reg(1), 0x1000); });
                one("xor", a, b, psw, [&] { xor_(0, reg(1), 0x1000); });
            }
            for (const auto& [name, f] : singles)
                one(name, 0, a, psw, [&, f = f] { f(reg(1), 0x1000); });
        }
    }
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::write_text(dir.file("cases.txt"), in.str()));
    std::string want;
    ASSERT_EQ(testsupport::run_python("logic/t11_flags.py", {dir.file("cases.txt")}, &want), 0);

    std::istringstream cases(in.str()), a(got.str()), b(want);
    std::string c, x, y;
    int mismatches = 0;
    while (std::getline(cases, c)) {
        std::getline(a, x);
        std::getline(b, y);
        if (x != y && ++mismatches <= 20) ADD_FAILURE() << c << ": steps " << x << ", model " << y;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Steps, RotateThroughCarryOverEightSteps) {
    // ROR then ROL by the same amount restores the value, the carry carrying bit 0 round.
    T.r[1] = 0x8001;
    T.psw = 0;
    ror(reg(1), 0x1000);
    EXPECT_EQ(T.r[1], 0x4000);
    EXPECT_EQ(T.psw & 0xF, t11rt::PSW_C | t11rt::PSW_V);  // N = 0, C = 1: V = 1
    rol(reg(1), 0x1000);
    EXPECT_EQ(T.r[1], 0x8001);
}

TEST_F(Steps, ByteFormsOnRegistersAndAutoincrementSteps) {
    T.r[1] = 0x12FF;
    incb(reg(1), 0x1000);
    EXPECT_EQ(T.r[1], 0x1200);  // only the low byte changes
    EXPECT_TRUE(zero());

    T.r[0] = 0x0080;
    T.r[2] = 0x5555;
    movb(reg(0), reg(2), 0x1000);  // MOVB into a register sign-extends
    EXPECT_EQ(T.r[2], 0xFF80);
    EXPECT_TRUE(negative());

    T.r[3] = 0x0500;
    tstb(post(3), 0x1000);
    EXPECT_EQ(T.r[3], 0x0501);  // a byte step on R0-R5
    T.r[6] = 0x0F00;
    tstb(post(SP), 0x1000);
    EXPECT_EQ(T.r[6], 0x0F02);  // SP always steps by a word
    T.r[3] = 0x0500;
    tst(post(3), 0x1000);
    EXPECT_EQ(T.r[3], 0x0502);
    T.r[3] = 0x0500;
    clrb(pre(3), 0x1000);
    EXPECT_EQ(T.r[3], 0x04FF);
    EXPECT_EQ(h.ram8(0x04FF), 0);

    // The source is read before the destination's side effects: MOV (SP)+,-(SP) rewrites the
    // same word.
    T.r[6] = 0x0F00;
    h.set_ram16(0x0F00, 0xABCD);
    mov(post(SP), pre(SP), 0x1000);
    EXPECT_EQ(T.r[6], 0x0F00);
    EXPECT_EQ(h.ram16(0x0F00), 0xABCD);

    // MOV PC,-(SP) pushes the address after the instruction word.
    mov(pc_reg(0x90B2), pre(SP), 0x1000);
    EXPECT_EQ(h.ram16(0x0EFE), 0x90B2);
}

TEST_F(Steps, DeferredAndIndexedOperandsReachTheirWords) {
    h.set_ram16(0x0600, 0x0700);  // pointer
    T.r[1] = 0x05FC;
    mov(imm(0x1234), idx_ind(1, 4), 0x1000);
    EXPECT_EQ(h.ram16(0x0700), 0x1234);
    T.r[2] = 0x0600;
    mov(post_ind(2), reg(3), 0x1000);
    EXPECT_EQ(T.r[3], 0x1234);
    EXPECT_EQ(T.r[2], 0x0602);
    T.r[2] = 0x0602;
    movb(pre_ind(2), reg(4), 0x1000);  // a pointer is a word even for a byte instruction
    EXPECT_EQ(T.r[2], 0x0600);
    EXPECT_EQ(T.r[4], 0x0034);
    // Index arithmetic wraps at 16 bits: 0xFED2(R0) with R0 = 0x0400 is 0x02D2.
    h.set_ram16(0x02D2, 0x4321);
    T.r[0] = 0x0400;
    mov(idx(0, 0xFED2), reg(5), 0x1000);
    EXPECT_EQ(T.r[5], 0x4321);
    // A PC-relative operand names its address.
    movb(imm(0x5A), rel(0x0310), 0x1000);
    EXPECT_EQ(h.ram8(0x0310), 0x5A);
    // Writes into the program image change nothing.
    h.image.fixed16(0x9000, 0x1111);
    clr(at(0x9000), 0x1000);
    EXPECT_EQ(t11rt::rw(0x9000), 0x1111);
}

TEST_F(Steps, BranchConditions) {
    // Expected sets over the 16 combinations of N Z V C (bit 3 N ... bit 0 C).
    auto set = [](auto pred) {
        u16 m = 0;
        for (int f = 0; f < 16; ++f) {
            const bool n = f & 8, z = f & 4, v = f & 2, c = f & 1;
            if (pred(n, z, v, c)) m |= u16(1 << f);
        }
        return m;
    };
    struct Row {
        const char* name;
        bool (*branch)(u16, u16);
        u16 taken;
    };
    const std::vector<Row> rows = {
        {"bne", bne, set([](bool, bool z, bool, bool) { return !z; })},
        {"beq", beq, set([](bool, bool z, bool, bool) { return z; })},
        {"bpl", bpl, set([](bool n, bool, bool, bool) { return !n; })},
        {"bmi", bmi, set([](bool n, bool, bool, bool) { return n; })},
        {"bvc", bvc, set([](bool, bool, bool v, bool) { return !v; })},
        {"bvs", bvs, set([](bool, bool, bool v, bool) { return v; })},
        {"bcc", bcc, set([](bool, bool, bool, bool c) { return !c; })},
        {"bcs", bcs, set([](bool, bool, bool, bool c) { return c; })},
        {"bge", bge, set([](bool n, bool, bool v, bool) { return n == v; })},
        {"blt", blt, set([](bool n, bool, bool v, bool) { return n != v; })},
        {"bgt", bgt, set([](bool n, bool z, bool v, bool) { return !z && n == v; })},
        {"ble", ble, set([](bool n, bool z, bool v, bool) { return z || n != v; })},
        {"bhi", bhi, set([](bool, bool z, bool, bool c) { return !c && !z; })},
        {"blos", blos, set([](bool, bool z, bool, bool c) { return c || z; })},
    };
    for (const Row& r : rows) {
        for (int f = 0; f < 16; ++f) {
            T.psw = static_cast<u8>(0xE0 | f);
            EXPECT_EQ(r.branch(0x2000, 0x1000), bool(r.taken >> f & 1)) << r.name << " " << f;
            EXPECT_EQ(T.psw, 0xE0 | f) << "a branch changes no flag";
        }
    }
}

// Sync points: with a one-cycle budget every step yields, at the address the program goes on at.
TEST_F(Steps, EachStepSyncsAtItsNextAddress) {
    std::vector<u16> pcs;
    h.stand_in("F", 0x9000, [] {
        T.psw = t11rt::PSW_Z;
        mov(imm(1), reg(0), 0x9004);    // 9000
        bne(0x9010, 0x9006);            // 9004: Z from MOV #1 clear: taken
        beq(0x9020, 0x9012);            // 9010: not taken
        sob(0, 0x9004, 0x9014);         // 9012: R0 1 -> 0, falls through
        jmp(0x9040);                    // 9014
        rts();
    });
    testsupport::MainOptions o;
    o.budget = 1;
    o.refill = 1;
    o.on_yield = [&](int) { pcs.push_back(T.r[7]); };
    T.r[6] = 0x0F00;
    auto run = h.call(0x9000, o);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(pcs, (std::vector<u16>{0x9004, 0x9010, 0x9012, 0x9014, 0x9040, 0xFFF0}));
    EXPECT_EQ(run.cycles, 18 + 12 + 12 + 18 + 18 + 21);
}

TEST_F(Steps, CallAndReturnCost) {
    h.stand_in("F", 0x9100, [] { rts(); });
    h.stand_in("F", 0x9000, [] {
        jsr(0x9004, 0x9100);
        rts();
    });
    T.r[6] = 0x0F00;
    auto run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.cycles, 30 + 21 + 21);
    EXPECT_EQ(T.r[6], 0x0F00);
}

TEST_F(Steps, MtpsKeepsTheTraceBitAndAsksForAnInterruptCheck) {
    T.psw = 0xF0;  // priority 7, trace bit set
    T.r[2] = 0x00EF;
    mtps(2, 0x1000);
    EXPECT_EQ(T.psw, 0xFF);  // trace from the old PSW, the rest from R2
    T.psw = 0x00;
    T.r[2] = 0x001F;
    mtps(2, 0x1000);
    EXPECT_EQ(T.psw, 0x0F);  // MTPS cannot set the trace bit

    // The request makes the very next sync point take a pending interrupt although budget is
    // left.
    h.set_ram16(0x4C, testsupport::SWEEP_HANDLER);
    h.set_ram16(0x4E, 0xE0);
    h.stand_in("F", testsupport::SWEEP_HANDLER, [&] { h.machine->main_set_irq_lines(0); },
               logic::REGISTER | logic::INTERRUPT, 24);
    h.stand_in("F", 0x9000, [] {
        mov(imm(0xE0), reg(0), 0x9004);
        mtps(0, 0x9006);                // priority 7: masked
        clr(reg(0), 0x9008);
        mtps(0, 0x900A);                // priority 0: the pending VBLANK enters here
        rts();
    });
    T.r[6] = 0x0F00;
    T.psw = 0xE0;
    h.machine->main_set_irq_lines(0x8);
    T.irq_check = 0;
    auto run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    ASSERT_EQ(h.count(testsupport::SWEEP_HANDLER), 1);
    for (const auto& c : h.calls) {
        if (c.pc == testsupport::SWEEP_HANDLER) {
            EXPECT_EQ(t11rt::rw(c.regs.r[6]), 0x900A);  // interrupted there
        }
    }
}

TEST_F(Steps, ComputedJumpTargets) {
    // ADD 4(R1),PC with the table word 0x0010: the target is next + 0x10.
    T.r[1] = 0x0500;
    h.set_ram16(0x0504, 0x0010);
    EXPECT_EQ(add_pc(idx(1, 4), 0x9006), 0x9016);
    // A target that is none of the routine's own entries leaves through logic::leave_to.
    h.stand_in("F", 0x9200, [] { rts(); });
    h.stand_in("F", 0x9000, [] {
        const u16 target = add_pc(imm(0x01FC), 0x9004);  // 9000 ADD #1FC,PC
        if (target != 0x9010) logic::leave_to(target);
    });
    T.r[6] = 0x0F00;
    auto run = h.call(0x9000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(h.count(0x9200), 1);  // continued at 0x9004 + 0x01FC
    EXPECT_EQ(run.pc, 0xFFF0);
}

TEST_F(Steps, BankAndVideoPageSelections) {
    select_bank_b(0x9000, 0x2C00);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x2C00);
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x2C00));
    EXPECT_EQ(T.r[0], 0x2C00);

    T.r[0] = 0x6000;
    select_video_page_r0(0x1000);
    EXPECT_EQ(h.board().video_page, 3);
    EXPECT_EQ(h.ram16(ram::video_page_copy), 3);
    T.r[0] = 0x4000;
    select_video_page_r0(0x1000);
    EXPECT_EQ(h.board().video_page, 2);
    select_video_page0(0x1000);
    EXPECT_EQ(h.board().video_page, 0);
    EXPECT_EQ(h.ram16(ram::video_page_copy), 0);
    h.set_ram16(ram::video_page_copy, 2);
    const int c = cost([] { reselect_video_page(0x1000); });
    EXPECT_EQ(h.board().video_page, 2);
    EXPECT_EQ(c, VIDEO_PAGE_CYCLES);
}

}  // namespace
