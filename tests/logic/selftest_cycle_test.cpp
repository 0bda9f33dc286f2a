// The fixed program's self-test: entry from the game, the endless screen cycle, the dead stop,
// the ROM check on a synthetic ROM set and its "BAD " report.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
using testsupport::MainOptions;
namespace ram = logic::ram;

constexpr u16 ENTER_SELFTEST = 0xF372, WAIT_FOREVER = 0xF40A, SELFTEST_LOOP = 0xF43C;
constexpr u16 PRINT_BAD = 0xF482, ROM_CHECKSUMS = 0xF4D2;
constexpr u16 DRAW_STRING_LARGE = 0x8AB6, DRAW_LARGE_CHAR = 0x8B52, PRINT_NUMBER_LARGE = 0xBA9A;
constexpr u16 ROM_FAULT = 0x0FE8;

class SelftestCycle : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::string> seen;

    void SetUp() override { T.r[6] = 0x0F00; }
    void note(const char* segment, u16 pc, std::string what) {
        h.stand_in(segment, pc, [this, what] { seen.push_back(what); });
    }
    // The drawing calls of the ROM report as text: "s<n>" a string, characters as themselves,
    // "n<value>" a number.
    void record_report() {
        h.stand_in("F", DRAW_STRING_LARGE, [this] { seen.push_back("s" + std::to_string(T.r[0])); });
        h.stand_in("F", DRAW_LARGE_CHAR, [this] { seen.push_back(std::string(1, char(T.r[0]))); });
        // Lists the words from the highest address down. The stack grows downwards, so this is the
        // order in which they were pushed: the number at sp + 10 first, the word at sp + 2 last.
        h.stand_in_args("F", PRINT_NUMBER_LARGE, [this](const logic::Args& a) {
            const u16 sp = a.sp;
            std::string s = "n" + std::to_string(h.ram16(u16(sp + 10)));
            for (int k = 3; k >= 0; --k) s += "," + std::to_string(h.ram16(u16(sp + 2 + 2 * k)));
            seen.push_back(s);
            return T.r[0];
        });
    }
};

// Tile banks, interrupt flags and priority all start away from their expected values, so each must
// really be written. The PSW 0xEF carries priority 7 in bits 7-5, and the run has to bring these
// to 0.
TEST_F(SelftestCycle, EntryInstallsTheSetLowersThePriorityAndRunsTheOperatorScreensFirst) {
    note("F", 0xF3A8, "install");
    note("F", 0x8D3E, "clear text");
    note("F", 0x8CE8, "clear playfield");
    note("F", 0xF40C, "operator screens");
    h.stand_in("F", SELFTEST_LOOP, [this] { seen.push_back("loop"); });
    h.set_ram16(ram::tile_bank_a, 5);
    h.set_ram16(ram::tile_bank_b, 6);
    h.board().irq_vblank = h.board().irq_32v = 1;
    T.psw = 0xEF;
    MainOptions o;
    o.max_yields = 3;
    o.budget = o.refill = 2000;
    auto run = h.call(ENTER_SELFTEST, o);
    EXPECT_FALSE(run.finished) << "it never returns";
    EXPECT_EQ(seen, (std::vector<std::string>{"install", "clear text", "clear playfield",
                                              "operator screens", "loop"}));
    EXPECT_EQ(h.ram16(ram::tile_bank_a), 0);
    EXPECT_EQ(h.ram16(ram::tile_bank_b), 0);
    EXPECT_EQ(h.ram16(ram::text_attr2), 1);
    EXPECT_EQ(T.psw & 0xE0, 0);
    EXPECT_EQ(h.board().irq_vblank, 0);
    EXPECT_EQ(h.board().irq_32v, 0);
}

// The table gives the order of one round; after "operator" the list must start again with "sound".
TEST_F(SelftestCycle, LoopRunsEveryScreenInOrderForEverWithoutGrowingTheStack) {
    struct Screen {
        const char* segment;
        u16 pc;
        const char* name;
    };
    const Screen screens[] = {
        {"F", 0xF5D8, "sound"},    {"F", 0xFB5E, "controls"},     {"B6", 0x7388, "colour bars"},
        {"B6", 0x74E4, "sprites"}, {"F", 0x8D2C, "clear"},        {"B6", 0x706A, "charset"},
        {"F", 0xF90E, "scroll"},   {"B6", 0x713E, "playfield"},   {"F", 0xDABA, "palette"},
        {"B6", 0x72B0, "colour"},  {"F", 0xF40C, "operator"},
    };
    std::vector<u16> sp_at_sound;
    for (const Screen& s : screens) {
        const std::string name = s.name;
        h.stand_in(s.segment, s.pc, [this, name, &sp_at_sound] {
            seen.push_back(name);
            if (name == "sound") sp_at_sound.push_back(T.r[6]);
            // Leaves other banks behind, as the real screen does. The playfield and colour screens
            // that follow are in B6, so the loop itself has to select that page again before
            // calling them.
            if (name == "scroll") h.select_banks(0x1800, 0x3C00);  // as the scroll screen leaves them
        });
    }
    h.select_banks(0x3800, 0x3C00);
    MainOptions o;
    o.budget = o.refill = 1000;
    o.max_yields = 200;
    auto run = h.call(SELFTEST_LOOP, o);
    EXPECT_FALSE(run.finished);
    ASSERT_GE(sp_at_sound.size(), 20u);
    // A set of one value means R6 was the same at the start of every round; a single word left
    // behind per round would give a new value each time.
    EXPECT_EQ(std::set<u16>(sp_at_sound.begin(), sp_at_sound.end()).size(), 1u);
    for (size_t i = 0; i + 1 < seen.size(); ++i) ASSERT_EQ(seen[i], screens[i % 11].name) << i;
}

// The vector at 0x4C gets the handler's address and at 0x4E its PSW, 0xE0, which holds off further
// interrupts. The handler drops the request line so that one raise is taken once. Afterwards R7 is
// still at the waiting instruction and R6 is down by the call's return address alone: each
// interrupt frame was popped.
TEST_F(SelftestCycle, WaitForeverTakesInterruptsAndStaysPut) {
    int entries = 0;
    h.set_ram16(0x4C, testsupport::SWEEP_HANDLER);
    h.set_ram16(0x4E, 0xE0);
    h.stand_in("F", testsupport::SWEEP_HANDLER, [&] {
        ++entries;
        h.machine->main_set_irq_lines(0);
    }, logic::REGISTER | logic::INTERRUPT, 24);
    T.psw = 0;
    MainOptions o;
    o.budget = o.refill = 120;
    o.max_yields = 50;
    o.on_yield = [&](int n) {
        if (n % 10 == 0) h.machine->main_set_irq_lines(0x8);
    };
    auto run = h.call(WAIT_FOREVER, o);
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(entries, 4);
    EXPECT_EQ(T.r[7], WAIT_FOREVER);
    EXPECT_EQ(T.r[6], 0x0F00 - 2);
}

// The argument reaches the number routine as the value, followed by its format words, and
// ROM_FAULT is set along the way. The caller removes the argument, so R6 ends at 0x0F00 - 2.
TEST_F(SelftestCycle, PrintBadDrawsTheValueInThreeDigits) {
    record_report();
    T.r[6] = 0x0F00;
    h.push_args({7});
    ASSERT_TRUE(h.call(PRINT_BAD).finished);
    EXPECT_EQ(seen, (std::vector<std::string>{"B", "A", "D", " ", "n7,0,3,3,0"}));
    EXPECT_EQ(h.ram8(ROM_FAULT), 1);
    EXPECT_EQ(T.r[6], 0x0F00 - 2);
}

// A main-program image of pseudo-random bytes whose sums the fixed ROM records correctly: the
// fixed ROM's even and odd bytes each sum to a multiple of 256 (fixed up at F:FF60/FF61), and
// F:FF3C-FF42 hold the low bytes of the six banked chips' sums.
class SelftestRomCheck : public SelftestCycle {
protected:
    // Image offsets of pair n's bytes, as the check pages them in.
    std::vector<u32> pair_offsets(int n) {
        std::vector<u32> out;
        for (int i = 0; i < 8; ++i) {
            // Each step maps 16K: this bank at 0x4000-0x5FFF and the one 0x0400 higher at
            // 0x6000-0x7FFF. Pair 2, step 3 gives 0x5800 and 0x5C00. Eight steps make the 0x20000
            // bytes of a pair.
            const u16 bank = u16(0x4000 * (n - 1) + 0x0800 * i);
            for (u32 a = 0x4000; a < 0x6000; ++a) out.push_back(testsupport::window_image_offset(bank, u16(a)));
            for (u32 a = 0x6000; a < 0x8000; ++a)
                out.push_back(testsupport::window_image_offset(u16(bank + 0x0400), u16(a)));
        }
        return out;
    }
    // Fills the image from 0x8000 up with a fixed pseudo-random sequence, the same in each run.
    // The order after that matters: the banked sums are stored in the fixed ROM, so they must be
    // in place before its own bytes are summed.
    void SetUp() override {
        SelftestCycle::SetUp();
        u32 x = 12345;
        for (u32 i = 0x8000; i < h.rom.main_rom.size(); ++i) {
            x = x * 1103515245u + 12345u;
            h.rom.main_rom[i] = u8(x >> 16);
        }
        // Even and odd bytes belong to different chips and are summed apart. Pair n has its even
        // sum at 0xFF3B + n and its odd sum at 0xFF3F + n.
        for (int n = 1; n <= 3; ++n) {
            u32 even = 0, odd = 0;
            for (u32 off : pair_offsets(n)) (off & 1 ? odd : even) += h.rom.main_rom[off];
            h.image.fixed8(u16(0xFF3B + n), u8(even));
            h.image.fixed8(u16(0xFF3F + n), u8(odd));
        }
        u32 even = 0, odd = 0;
        // Cleared first so that random bytes here do not enter the sums. Each is then replaced by
        // the negative of its half's sum: a low byte of 0x30 stores 0xD0, and together they give 0
        // modulo 256.
        h.image.fixed_bytes(0xFF60, {0, 0});
        for (u32 a = 0x8000; a < 0x10000; ++a) (a & 1 ? odd : even) += h.rom.main_rom[a];
        h.image.fixed_bytes(0xFF60, {u8(-even), u8(-odd)});
        record_report();
        h.select_banks(0x2000, 0x3C00);
    }
    // Runs the check from a clear list and fault flag and returns its cycles. Bank B keeps the
    // word of the last step, 0x8000 + 0x3800 + 0x0400 = 0xBC00, while bank A must be back at
    // 0x3800.
    s64 check() {
        seen.clear();
        h.set_ram8(ROM_FAULT, 0);
        T.r[6] = 0x0F00;
        auto run = h.call(ROM_CHECKSUMS);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0xBC00);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0xBC00));
        return run.cycles;
    }
};

// 0x20000 different offsets between a lowest and highest exactly 0x1FFFF apart leave no gap. Pair
// 2 therefore covers 0x30000-0x4FFFF.
TEST_F(SelftestRomCheck, PairsAreTheBankedImageInOrder) {
    for (int n = 1; n <= 3; ++n) {
        auto offsets = pair_offsets(n);
        std::set<u32> unique(offsets.begin(), offsets.end());
        EXPECT_EQ(unique.size(), 0x20000u);
        EXPECT_EQ(*unique.begin(), 0x10000u + 0x20000u * u32(n - 1));
        EXPECT_EQ(*unique.rbegin(), 0x2FFFFu + 0x20000u * u32(n - 1));
    }
}

TEST_F(SelftestRomCheck, CorrectSetReportsOkForEveryChip) {
    const s64 cycles = check();
    // Comes to about 90 cycles for each of the 0x68000 bytes: 32K fixed and three pairs of 128K.
    EXPECT_GT(cycles, 38000000);  // a byte at a time: some four seconds of machine time
    EXPECT_LT(cycles, 39000000);
    std::vector<std::string> want;
    for (int s : {15, 20, 16, 21, 17, 22, 18, 23}) {
        want.push_back("s" + std::to_string(s));
        want.push_back("O");
        want.push_back("K");
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(h.ram8(ROM_FAULT), 0);
}

// Reports come as even then odd half, first the fixed ROM (15, 20), then pairs 1 to 3, so string
// 17 is the even half of pair 2. The index 0x2468 is even and past the first 0x2000 entries, which
// puts the byte at address 0x6468 of the first step.
TEST_F(SelftestRomCheck, DamagedChipIsNamedWithItsSum) {
    // One byte of the even half of pair 2 raised by 5: the sum's low byte is 5 more than stored.
    const u32 at = pair_offsets(2)[0x1234 * 2];
    ASSERT_EQ(at & 1, 0u);
    h.rom.main_rom[at] = u8(h.rom.main_rom[at] + 5);
    // The report prints the sum found, not the one stored. The stored byte for this half is at
    // 0xFF3D, and the cast keeps the addition within a byte.
    const u8 found = u8(h.rom.main_rom[0xFF3D] + 5);
    check();
    std::vector<std::string> want;
    for (int s : {15, 20, 16, 21, 17, 22, 18, 23}) {
        want.push_back("s" + std::to_string(s));
        if (s == 17) {
            for (auto c : {"B", "A", "D", " "}) want.push_back(c);
            want.push_back("n" + std::to_string(found) + ",0,3,3,0");
        } else {
            want.push_back("O");
            want.push_back("K");
        }
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(h.ram8(ROM_FAULT), 1);
    // A byte of the fixed ROM: both fixed reports stay right only for the half it is in.
    h.rom.main_rom[at] = u8(h.rom.main_rom[at] - 5);
    // An odd address, so only the odd half changes: its sum goes from 0 to 1, which is the number
    // printed after string 20.
    h.rom.main_rom[0x9001] = u8(h.rom.main_rom[0x9001] + 1);
    check();
    EXPECT_EQ((std::vector<std::string>(seen.begin(), seen.begin() + 9)),
              (std::vector<std::string>{"s15", "O", "K", "s20", "B", "A", "D", " ", "n1,0,3,3,0"}));
}

}  // namespace
