// The 6502 instruction helpers.
#include "support/files.h"
#include "support/runtime_harness.h"

#include <gtest/gtest.h>

namespace {

using s65rt::S;
// Status bits in the 6502's own layout. The bare 0x20 in the tests is the unused bit 5, and the
// 0x24 of the arithmetic cases adds I (0x04).
constexpr u8 N = 0x80, V = 0x40, Z = 0x02, C = 0x01, D = 0x08;

class Ops : public testing::Test {
protected:
    testsupport::SoundHarness h;
    void SetUp() override {
        S.target = 1 << 30;  // no sync point is due
        // S is global and outlives a test, so the count starts at zero for the absolute cycle
        // checks.
        S.cycles = 0;
        S.p = 0x20;
    }
};

TEST_F(Ops, CompareShiftsAndTransfers) {
    S.a = 0x7F;
    // 0x7F - 0x80 gives 0xFF with a borrow: N is set and C, which means no borrow, is clear.
    sound::op::cmp(0x80, 0);
    EXPECT_EQ(S.p & (N | Z | C), N);

    S.a = 0x01;
    S.p = 0x20 | C;
    // The old carry enters at bit 7 while bit 0 leaves into C, so 0x01 becomes 0x80 with C still
    // set.
    sound::op::ror_a(0);
    EXPECT_EQ(S.a, 0x80);
    EXPECT_EQ(S.p & (N | Z | C), N | C);
    S.a = 0x01;
    S.p = 0x20;
    sound::op::ror_a(0);
    EXPECT_EQ(S.a, 0x00);
    EXPECT_EQ(S.p & (N | Z | C), Z | C);

    S.a = 0x80;
    S.p = 0x20 | C;
    sound::op::rol_a(0);
    EXPECT_EQ(S.a, 0x01);
    EXPECT_EQ(S.p & (N | Z | C), C);
    // Works on the 0x01 that ROL left in A: the only set bit moves out into C and leaves zero.
    sound::op::lsr_a(0);
    EXPECT_EQ(S.p & (N | Z | C), Z | C);
    S.x = 0;
    sound::op::dex(0);
    EXPECT_EQ(S.x, 0xFF);
    EXPECT_EQ(S.p & (N | Z), N);
    S.cycles = 0;
    sound::op::tax(0);
    sound::op::pha(0);
    sound::op::pla(0);
    EXPECT_EQ(S.cycles, 2 + 3 + 4);
}

TEST_F(Ops, ReadModifyWriteGoesByAddress) {
    h.rom.sound_rom[0x4100] = 0x7F;
    sound::op::inc(0x4100, 0);
    EXPECT_EQ(h.rom.sound_rom[0x4100], 0x7F);  // the image is not written
    EXPECT_EQ(S.p & (N | Z), N);               // flags of 0x80

    s65rt::SR[0x10] = 0xFF;
    sound::op::inc(0x2010, 0);  // RAM through its mirror
    EXPECT_EQ(s65rt::SR[0x10], 0x00);
    EXPECT_EQ(S.p & (N | Z), Z);

    int reads = 0, writes = 0;
    h.board().on_sound_io_read = [&](u16, u8) { ++reads; };
    h.board().on_sound_io_write = [&](u16, u8) { ++writes; };
    // The counters catch a helper that reads the register again for its flags or writes it twice,
    // since each access reaches the board.
    sound::op::asl(0x1870, 0);  // I/O: one read, one write
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(writes, 1);
    h.board().eeprom[3] = 0x81;
    S.p = 0x20;
    // 0x81 shifted left is 0x102: 0x02 is stored at offset 3 and bit 7 goes to C.
    sound::op::asl(0x1003, 0);  // EEPROM
    EXPECT_EQ(h.board().eeprom[3], 0x02);
    EXPECT_EQ(S.p & (N | Z | C), C);
}

TEST_F(Ops, IndexedFetchesChargeThePageCrossing) {
    h.rom.sound_rom[0x4310] = 0x33;
    S.x = 0x20;
    // 0x42F0 + 0x20 is 0x4310, in the next page, so the fetch costs 5 cycles. With X = 0x0F it
    // ends at 0x42FF and costs 4.
    EXPECT_EQ(sound::op::abx(0x42F0), 0x33);
    EXPECT_EQ(S.cycles, 5);
    S.cycles = 0;
    S.x = 0x0F;
    sound::op::abx(0x42F0);
    EXPECT_EQ(S.cycles, 4);

    // (zp),Y with the pointer's high byte wrapping to 0x0000.
    s65rt::SR[0xFF] = 0xF8;
    // The high byte comes from 0x00 and not 0x100, so the pointer is 0x43F8. Y = 0x0A reaches
    // 0x4402 across a page for 6 cycles; Y = 0x02 stays at 0x43FA for 5.
    s65rt::SR[0x00] = 0x43;
    h.rom.sound_rom[0x4402] = 0x77;
    S.y = 0x0A;
    S.cycles = 0;
    EXPECT_EQ(sound::op::iy(0xFF), 0x77);
    EXPECT_EQ(S.cycles, 6);
    S.y = 0x02;
    S.cycles = 0;
    sound::op::iy(0xFF);
    EXPECT_EQ(S.cycles, 5);
}

// One operation with its expected outcome. For SBC a set carry means no borrow, so 0x00 - 0x00
// with carry clear gives 0xFF.
struct ArithCase {
    bool sbc, decimal, carry;
    u8 a, m, result, flags;  // flags: N V Z C
};

const ArithCase ARITH_CASES[] = {
    {false, false, false, 0x50, 0x50, 0xA0, N | V},
    {false, false, true, 0xFF, 0x00, 0x00, Z | C},
    {false, true, true, 0x58, 0x46, 0x05, N | V | C},  // N and V of the uncorrected 0xA5
    {false, true, false, 0x99, 0x01, 0x00, N | C},  // Z from the binary sum 0x9A
    {false, true, false, 0x12, 0x34, 0x46, 0},
    {true, true, true, 0x12, 0x21, 0x91, N},
    {true, true, true, 0x46, 0x12, 0x34, C},
    {true, false, true, 0x50, 0xB0, 0xA0, N | V},
    {true, false, false, 0x00, 0x00, 0xFF, N},
};

TEST_F(Ops, ArithmeticCases) {
    for (const ArithCase& c : ARITH_CASES) {
        S.a = c.a;
        S.p = static_cast<u8>(0x24 | (c.decimal ? D : 0) | (c.carry ? C : 0));
        if (c.sbc)
            s65rt::op_sbc(c.m);
        else
            s65rt::op_adc(c.m);
        SCOPED_TRACE(testing::Message() << (c.sbc ? "SBC " : "ADC ") << std::hex << int(c.a)
                                        << " " << int(c.m));
        EXPECT_EQ(S.a, c.result);
        EXPECT_EQ(S.p & (N | V | Z | C), c.flags);
        EXPECT_EQ(S.p & ~(N | V | Z | C), 0x24 | (c.decimal ? D : 0));
    }
}

// Every input of ADC and SBC in both modes against an independent model of the 6502.
TEST_F(Ops, ArithmeticMatchesTheOutsideModel) {
    std::vector<u8> out;
    out.reserve(2 * 2 * 2 * 65536 * 2);
    // The records carry no index, so the model has to walk the inputs in this same order, with m
    // changing fastest. Each record is A and then P: binary ADC of 1 and 2 without carry starts at
    // byte (256 + 2) * 2 = 516.
    for (int op = 0; op < 2; ++op)
        for (int d = 0; d < 2; ++d)
            for (int c = 0; c < 2; ++c)
                for (int a = 0; a < 256; ++a)
                    for (int m = 0; m < 256; ++m) {
                        S.a = static_cast<u8>(a);
                        S.p = static_cast<u8>(0x20 | (d ? D : 0) | c);
                        if (op)
                            s65rt::op_sbc(static_cast<u8>(m));
                        else
                            s65rt::op_adc(static_cast<u8>(m));
                        out.push_back(S.a);
                        out.push_back(S.p);
                    }
    testsupport::TempDir dir;
    const std::string path = dir.file("arith.bin");
    // An assertion, because without the file the model would have nothing to compare.
    ASSERT_TRUE(testsupport::write_bytes(path, out));
    std::string report;
    EXPECT_EQ(testsupport::run_python("runtime/decimal_model.py", {path}, &report), 0) << report;
}

}  // namespace
