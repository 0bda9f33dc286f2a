// Multiply, divide, modulo, 32-bit add and subtract, and the folding of direction differences:
// random tables judged by python3 integers, the listed edge cases, pass costs and what the
// routines leave in registers and condition codes.
#include "logic/ram_map.h"
#include "support/files.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 MUL16 = 0x80D8, MUL32 = 0x80FA, DIVIDE = 0x90A6, MODULO = 0x90B0;
constexpr u16 ADD32 = 0x80C8, SUB32 = 0x80D0, FOLD_DIRECTION = 0x4A0A;

class Arith : public testing::Test {
protected:
    LogicHarness h;

    // Calls an argument routine with the stack words pushed first to last; returns R0.
    u16 call(u16 pc, u16 first, u16 last, testsupport::MainRun* run = nullptr) {
        T.r[6] = 0x0F00;
        h.push_args({first, last});
        auto r = h.call(pc);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(T.r[6], 0x0F00 - 4) << "the caller removes the arguments";
        if (run) *run = r;
        return T.r[0];
    }
    u16 mul16(s16 multiplier, s16 multiplicand) {
        return call(MUL16, u16(multiplicand), u16(multiplier));
    }
    u32 mul32(s16 multiplier, s16 multiplicand) {
        call(MUL32, u16(multiplicand), u16(multiplier));
        return h.ram16(ram::mul32_result) | u32(h.ram16(ram::mul32_result + 2)) << 16;
    }
    s16 divide(s16 dividend, s16 divisor) { return s16(call(DIVIDE, u16(dividend), u16(divisor))); }
    s16 modulo(s16 dividend, s16 divisor) { return s16(call(MODULO, u16(dividend), u16(divisor))); }
};

TEST_F(Arith, RandomTablesAgreeWithPython) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> any(-32768, 32767), mag(-32767, 32767);
    std::ostringstream in, got;
    for (int i = 0; i < 300; ++i) {
        const s16 a = s16(any(rng)), b = s16(any(rng));
        in << "mul16 " << a << ' ' << b << '\n';
        char line[16];
        std::snprintf(line, sizeof line, "%04X\n", mul16(a, b));
        got << line;
        in << "mul32 " << a << ' ' << b << '\n';
        std::snprintf(line, sizeof line, "%08X\n", mul32(a, b));
        got << line;
    }
    for (int i = 0; i < 300; ++i) {
        // The routine's magnitudes are 15-bit; small divisors as often as large ones.
        const s16 a = s16(mag(rng));
        s16 b = s16(i % 2 ? mag(rng) : mag(rng) % 40);
        char line[16];
        in << "divide " << a << ' ' << b << '\n';
        std::snprintf(line, sizeof line, "%04X\n", u16(divide(a, b)));
        got << line;
        in << "modulo " << a << ' ' << b << '\n';
        std::snprintf(line, sizeof line, "%04X\n", u16(modulo(a, b)));
        got << line;
    }
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::write_text(dir.file("cases.txt"), in.str()));
    std::string want;
    ASSERT_EQ(testsupport::run_python("logic/arith_oracle.py", {dir.file("cases.txt")}, &want), 0);
    std::istringstream cases(in.str()), a(got.str()), b(want);
    std::string c, x, y;
    int lines = 0, mismatches = 0;
    while (std::getline(cases, c)) {
        std::getline(a, x);
        std::getline(b, y);
        ++lines;
        if (x != y && ++mismatches <= 20) ADD_FAILURE() << c << ": routine " << x << ", python " << y;
    }
    EXPECT_EQ(lines, 1200);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Arith, MultiplyEdgeCases) {
    EXPECT_EQ(mul16(-1, 1), 0xFFFF);
    EXPECT_EQ(mul16(3, 7), 21);
    EXPECT_EQ(mul32(-32768, -32768), 0x40000000u);
    EXPECT_EQ(h.ram16(ram::mul32_result + 2), 0x4000);
    EXPECT_EQ(mul32(0, 1234), 0u);
    EXPECT_EQ(mul32(1234, 0), 0u);
    EXPECT_EQ(mul32(-1, -1), 1u);
    EXPECT_EQ(mul32(-1, 32767), 0xFFFF8001u);
}

// mul16 costs its frame, three set-up instructions, 78 cycles a pass (90 with an addition; the
// last pass stops at its exit branch) and the move and restore at the end.
TEST_F(Arith, Mul16PassCosts) {
    testsupport::MainRun run;
    // 3 x 7: two passes, both adding, the second ending at the BNE after ASR R0.
    call(MUL16, 7, 3, &run);
    const int entry = 30 + 24 + 24 + 27 + 30, setup = 12 + 27 + 27;
    const int exit = 12 + 21 + 12 + 18 + 18 + 21;
    EXPECT_EQ(run.cycles, entry + setup + 90 + 90 + exit);
    // 2 x 0x4000: pass 1 without an addition (78), pass 2 adds and the multiplicand shifts out:
    // BIT, BEQ, ADD, ASL, BEQ = 66.
    call(MUL16, 0x4000, 2, &run);
    EXPECT_EQ(T.r[0], 0x8000);
    EXPECT_EQ(run.cycles, entry + setup + 78 + 66 + exit);
}

// The runner leaves N and Z of the restored R1 after an argument routine, V clear, C kept.
TEST_F(Arith, ArgumentRoutinesReturnTheFlagsOfR1) {
    for (u16 r1 : {0x0000, 0x8000, 0x1234}) {
        T.r[1] = r1;
        T.r[2] = 0x2222;
        T.r[3] = 0x3333;
        T.r[4] = 0x4444;
        T.r[5] = 0x5555;
        T.psw = 0xE2;  // V set beforehand
        EXPECT_EQ(divide(100, 7), 14);
        EXPECT_EQ(T.r[1], r1);
        EXPECT_EQ(T.r[2], 0x2222);
        EXPECT_EQ(T.r[3], 0x3333);
        EXPECT_EQ(T.r[4], 0x4444);
        EXPECT_EQ(T.r[5], 0x5555);
        EXPECT_EQ(bool(T.psw & t11rt::PSW_Z), r1 == 0);
        EXPECT_EQ(bool(T.psw & t11rt::PSW_N), r1 == 0x8000);
        EXPECT_FALSE(T.psw & t11rt::PSW_V);
        EXPECT_EQ(T.psw & 0xE0, 0xE0);
    }
}

TEST_F(Arith, DivisionEdgeCases) {
    EXPECT_EQ(divide(7, -2), -3);
    EXPECT_EQ(modulo(-7, 2), -1);
    EXPECT_EQ(modulo(7, -2), 1);
    EXPECT_EQ(divide(0x4000, 1), 0x4000);
    EXPECT_EQ(divide(6, 3), 2);       // stops early on a zero remainder
    EXPECT_EQ(divide(32767, 1), 32767);
    EXPECT_EQ(divide(5, 0), 0);
    EXPECT_EQ(modulo(5, 0), 0);
    EXPECT_EQ(divide(0, 9), 0);
    EXPECT_EQ(modulo(0, -9), 0);
    // A dividend of -32768 stays negative after the negation: quotient 0, remainder itself.
    EXPECT_EQ(divide(-32768, 5), 0);
    EXPECT_EQ(modulo(-32768, 5), -32768);
    EXPECT_EQ(divide(-32768, -32768), 1);
    EXPECT_EQ(modulo(-32768, -32768), 0);
}

// A divisor of -32768 would shift to 0 and never stop normalising; the routine returns
// quotient 0 and the dividend as the remainder instead, and leaves the registers as found.
TEST_F(Arith, DivisorMinus32768Ends) {
    for (s16 dividend : {1, 100, 32767, -1, -100, -32767}) {
        T.r[2] = 0x2222;
        T.r[5] = 0x5555;
        testsupport::MainRun run;
        EXPECT_EQ(s16(call(DIVIDE, u16(dividend), 0x8000, &run)), 0) << dividend;
        EXPECT_LT(run.cycles, 2000);
        EXPECT_EQ(modulo(dividend, -32768), dividend);
        EXPECT_EQ(T.r[2], 0x2222);
        EXPECT_EQ(T.r[5], 0x5555);
    }
}

TEST_F(Arith, Add32AndSub32) {
    // R1 the high word's address, R2 the low word's, R3:R4 the operand.
    auto run = [&](u16 pc, u32 value, u32 operand) {
        h.set_ram16(0x0500, u16(value >> 16));
        h.set_ram16(0x0502, u16(value));
        T.r[1] = 0x0500;
        T.r[2] = 0x0502;
        T.r[3] = u16(operand >> 16);
        T.r[4] = u16(operand);
        T.r[6] = 0x0F00;
        T.psw = 0;
        auto r = h.call(pc);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.cycles, 21 * 3 + 21);
        EXPECT_EQ(T.r[1], 0x0500);
        EXPECT_EQ(T.r[2], 0x0502);
        EXPECT_EQ(T.r[3], u16(operand >> 16));
        EXPECT_EQ(T.r[4], u16(operand));
        return u32(h.ram16(0x0500)) << 16 | h.ram16(0x0502);
    };
    EXPECT_EQ(run(ADD32, 0x0000FFFF, 1), 0x00010000u);
    EXPECT_FALSE(T.psw & t11rt::PSW_C);  // the middle carry is not visible
    EXPECT_EQ(run(ADD32, 0xFFFFFFFF, 1), 0u);
    EXPECT_TRUE(T.psw & t11rt::PSW_Z);
    EXPECT_FALSE(T.psw & t11rt::PSW_C);  // the carry came from the ADC, not the last ADD
    EXPECT_EQ(run(ADD32, 0xFFFF0000, 0x00010000), 0u);
    EXPECT_TRUE(T.psw & t11rt::PSW_C);   // the carry out of the high word addition
    EXPECT_EQ(run(SUB32, 0x00010000, 1), 0x0000FFFFu);
    EXPECT_EQ(run(SUB32, 0, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(T.psw & t11rt::PSW_N);
    std::mt19937 rng(99);
    for (int i = 0; i < 50; ++i) {
        const u32 v = rng(), o = rng();
        EXPECT_EQ(run(ADD32, v, o), v + o);
        EXPECT_EQ(run(SUB32, v, o), v - o);
    }
}

TEST_F(Arith, FoldDirection) {
    h.select_banks(0x1800, 0x1C00);  // page A5 in window A
    auto fold = [&](s16 d) {
        T.r[0] = 0x7777;
        T.r[2] = u16(d);
        T.r[6] = 0x0F00;
        auto r = h.call(FOLD_DIRECTION);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(T.r[0], 0x7777);
        return std::make_pair(s16(T.r[2]), s16(T.r[1]));
    };
    EXPECT_EQ(fold(-12), std::make_pair(s16(4), s16(1)));
    EXPECT_EQ(fold(8), std::make_pair(s16(8), s16(1)));
    EXPECT_EQ(fold(-8), std::make_pair(s16(8), s16(-1)));
    EXPECT_EQ(fold(0), std::make_pair(s16(0), s16(0)));
    EXPECT_EQ(fold(20), std::make_pair(s16(-4), s16(-1)));  // not folded further
    // Every difference of two directions: the size and sense of the shortest turn.
    for (int a = 0; a < 16; ++a) {
        for (int b = 0; b < 16; ++b) {
            const int d = b - a;
            int shortest = ((d % 16) + 16) % 16;  // 0-15 counter-clockwise
            if (shortest > 8 || (shortest == 8 && d < 0)) shortest -= 16;
            const auto [size, sense] = fold(s16(d));
            EXPECT_EQ(size, std::abs(shortest)) << d;
            EXPECT_EQ(sense, shortest > 0 ? 1 : shortest < 0 ? -1 : 0) << d;
        }
    }
    // The condition codes: those of CMP R2,#8, or of NEG R1 after a fold.
    fold(3);
    EXPECT_TRUE(T.psw & t11rt::PSW_N);   // 3 - 8 < 0
    fold(12);                            // R1 = +1 negated
    EXPECT_TRUE(T.psw & t11rt::PSW_N);
    EXPECT_TRUE(T.psw & t11rt::PSW_C);
}

}  // namespace
