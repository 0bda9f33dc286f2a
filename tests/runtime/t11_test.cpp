// Main-CPU register file, memory access and condition codes.
#include "support/runtime_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;

// Each test gets a fresh harness, so writes to its RAM, palette or program image do not carry
// over.
class MainMemory : public testing::Test {
protected:
    testsupport::MainHarness h;
};

// Words are stored low byte first, and a word access ignores bit 0 of its address, while a byte
// access uses it to pick the half.
TEST_F(MainMemory, RamBelow0x1000AndTheBoardAbove) {
    h.board().main_ram[0x0FFE] = 0x34;
    h.board().main_ram[0x0FFF] = 0x12;
    EXPECT_EQ(t11rt::rw(0x0FFF), 0x1234);  // the word at the even address
    EXPECT_EQ(t11rt::rb(0x0FFF), 0x12);

    // Palette RAM is kept as 16-bit words, so 0xBEEF reads as 0xEF at the even address and 0xBE at
    // the odd one.
    h.board().palette_ram[0] = 0xBEEF;
    EXPECT_EQ(t11rt::rw(0x1001), 0xBEEF);  // the board at 0x1000
    EXPECT_EQ(t11rt::rb(0x1000), 0xEF);
    EXPECT_EQ(t11rt::rb(0x1001), 0xBE);

    t11rt::wb(0x0FFF, 0x77);
    EXPECT_EQ(h.board().main_ram[0x0FFF], 0x77);
    EXPECT_EQ(h.board().main_ram[0x0FFE], 0x34);

    // The odd address is rounded down, so the low byte lands at 0x0800 and not at 0x0801.
    t11rt::ww(0x0801, 0xA55A);
    EXPECT_EQ(h.board().main_ram[0x0800], 0x5A);
    EXPECT_EQ(h.board().main_ram[0x0801], 0xA5);
}

TEST_F(MainMemory, ByteWritesAboveRamUseTheirLane) {
    std::vector<std::tuple<u16, u16, u16>> writes;
    // The hook receives the word address, the value already moved to its lane, and a mask of the
    // bits written.
    h.board().on_palette_write = [&](u16 a, u16 v, u16 m) { writes.emplace_back(a, v, m); };
    t11rt::wb(0x1001, 0xAB);
    t11rt::wb(0x1002, 0xCD);
    t11rt::ww(0x1005, 0x1234);
    ASSERT_EQ(writes.size(), 3u);
    // A byte written to odd 0x1001 arrives as the word at 0x1000 with the byte in the upper half;
    // the even address below uses the lower half.
    EXPECT_EQ(writes[0], std::make_tuple(u16(0x1000), u16(0xAB00), u16(0xFF00)));
    EXPECT_EQ(writes[1], std::make_tuple(u16(0x1002), u16(0x00CD), u16(0x00FF)));
    EXPECT_EQ(writes[2], std::make_tuple(u16(0x1004), u16(0x1234), u16(0xFFFF)));
}

TEST_F(MainMemory, ProgramImageIsReadOnlyAndReadInPlace) {
    h.rom.main_rom[0x8000] = 0x11;
    h.rom.main_rom[0x8001] = 0x22;
    EXPECT_EQ(t11rt::rw(0x8000), 0x2211);
    // Writes to the program image are dropped without an error, whether word or byte.
    t11rt::ww(0x8000, 0xFFFF);
    t11rt::wb(0x8001, 0xFF);
    EXPECT_EQ(h.rom.main_rom[0x8000], 0x11);
    EXPECT_EQ(h.rom.main_rom[0x8001], 0x22);
    h.rom.main_rom[0xFFFF] = 0x99;  // a patch is seen at once
    EXPECT_EQ(t11rt::rb(0xFFFF), 0x99);
    // The word lies at 0xFFFE: its low byte is 0 and its high byte the patched 0x99.
    EXPECT_EQ(t11rt::rw(0xFFFF), 0x9900);
}

// Condition codes: each row starts from a PSW, applies one function, and expects the result and
// the new PSW (upper bits always kept).
struct FlagCase {
    const char* op;
    u16 a, b;
    u8 psw;
    u16 result;
    u8 want;
};

// These are the four low PSW bits: negative, zero, overflow and carry.
constexpr u8 N = 8, Z = 4, V = 2, C = 1;

// For sub and cmp, C is the borrow of a - b: 0 - 1 gives 0xFFFF with N and C. For ror, the old C
// enters at bit 15, bit 0 becomes the new C, and V is N xor C: 0x0002 with C set gives 0x8001, so
// N and V are set and C is clear.
const FlagCase FLAG_CASES[] = {
    {"add", 0x7FFF, 0x0001, 0x00, 0x8000, N | V},
    {"add", 0xFFFF, 0x0001, 0x00, 0x0000, Z | C},
    {"add", 0x8000, 0x8000, 0xE0, 0x0000, 0xE0 | Z | V | C},
    {"add", 0x1234, 0x0000, 0x1F, 0x1234, 0x10},
    {"sub", 0x0000, 0x0001, 0x00, 0xFFFF, N | C},
    {"sub", 0x8000, 0x0001, 0x00, 0x7FFF, V},
    {"sub", 0x7FFF, 0xFFFF, 0x00, 0x8000, N | V | C},
    {"sub", 0x0005, 0x0005, 0xA0, 0x0000, 0xA0 | Z},
    {"cmp", 0x8000, 0x0001, 0x00, 0, V},
    {"cmp", 0x0001, 0x0002, 0x00, 0, N | C},
    {"cmp", 0x1234, 0x1234, 0x0F, 0, Z},
    {"cmp", 0x0001, 0x8000, 0x00, 0, N | V | C},
    {"cmpb", 0x80, 0x01, 0x00, 0, V},
    {"cmpb", 0x01, 0x80, 0x00, 0, N | V | C},
    {"cmpb", 0xFF, 0xFF, 0x00, 0, Z},
    {"cmpb", 0x00, 0x01, 0x00, 0, N | C},
    {"ror", 0x0001, 0, 0x00, 0x0000, Z | V | C},
    {"ror", 0x0001, 0, C, 0x8000, N | C},
    {"ror", 0x0002, 0, C, 0x8001, N | V},
    {"ror", 0x0000, 0, 0xF0, 0x0000, 0xF0 | Z},
};

TEST(MainFlags, EdgeValues) {
    for (const FlagCase& c : FLAG_CASES) {
        // The PSW must be set before the call because ror takes its carry from it.
        T.psw = c.psw;
        // The compares return nothing, so r stays 0 for them, which is the result their rows
        // expect.
        u16 r = 0;
        std::string op = c.op;
        if (op == "add") r = logic::fl::add(c.a, c.b);
        if (op == "sub") r = logic::fl::sub(c.a, c.b);
        if (op == "cmp") logic::fl::cmp(c.a, c.b);
        if (op == "cmpb") logic::fl::cmpb(static_cast<u8>(c.a), static_cast<u8>(c.b));
        if (op == "ror") r = logic::fl::ror(c.a);
        SCOPED_TRACE(testing::Message() << op << " " << std::hex << c.a << "," << c.b);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(T.psw, c.want);
    }
}

// A move sets N and Z from the value, clears V and leaves C alone. The second move starts from the
// PSW the first one left.
TEST(MainFlags, MoveRuleKeepsCarryAndUpperBits) {
    T.psw = 0xE0 | V | C;
    logic::fl::mov(0x8000);
    EXPECT_EQ(T.psw, 0xE0 | N | C);
    logic::fl::mov(0);
    EXPECT_EQ(T.psw, 0xE0 | Z | C);
}

TEST(MainTick, BudgetLeftChangesOnlyTheBudget) {
    // Clearing everything also clears the request for an interrupt check, which would send tick to
    // a sync point despite the budget.
    T = {};
    T.cycles = 100;
    T.r[7] = 0x1234;
    T.psw = 0x44;
    logic::tick(0x8000, 30);
    EXPECT_EQ(T.cycles, 70);
    EXPECT_EQ(T.r[7], 0x1234);  // no sync point, PC not brought up to date
    EXPECT_EQ(T.psw, 0x44);
}

}  // namespace
