// Palette jobs, the text-colour flash and the screen wipes, step by step.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
using testsupport::MainOptions;
namespace ram = logic::ram;

// Calls single routines by address on a test machine and compares the board's palette and text
// memory with values worked out from a made-up ROM image. The fixture fills the source pages with
// words that tell their own position, so a wrong source offset shows which word was taken. A test
// then sets the RAM variables the routine looks at, calls it and reads the entries back. The wipes
// need more, since their steps can be seen only between two waits: there the wait routine is
// replaced by a recorder.
constexpr u16 LOAD_PLAYFIELD = 0xDABA, LOAD_TEXT = 0xDA74, FADE_PLAYFIELD = 0xDB00;
constexpr u16 BLINK = 0x7D82, FLASH = 0xDD10, WIPE_IN = 0x8FD0, WIPE_OUT = 0x8F74;
constexpr u16 FLUSH_TEXT_LIST = 0xA8FE, HANDLER = 0x9F00;
constexpr u16 B1 = 0x1C00;

// Window-B words of page B1 at 0x7A96-0x7EEB, word k = 0x1000 + k (a recognisable colour).
u16 b1_word(u16 address) { return static_cast<u16>(0x1000 + (address - 0x7A96) / 2); }

class Palette : public testing::Test {
protected:
    LogicHarness h;
    void SetUp() override {
        // The end 0x7EEC is exclusive: the last word filled is 0x7EEA, with the colour 0x122A.
        for (u16 a = 0x7A96; a < 0x7EEC; a = u16(a + 2)) h.image.window16(B1, a, b1_word(a));
        // These 32 words, 0x2000-0x201F, lie outside the range of page B1's colours, so a load
        // from the wrong page cannot pass.
        for (int k = 0; k < 32; ++k) h.image.window16(0x2000, u16(0x5EC0 + 2 * k), u16(0x2000 + k));
        T.r[6] = 0x0F00;
        h.select_banks(0x3800, 0x3C00);
    }
    u16 entry(int e) const { return h.machine->board.palette_ram[e]; }
    // Checks the RAM copies and the board's own banks, because a routine could put back one and
    // forget the other.
    void banks_as_before() {
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
    }
};

TEST_F(Palette, LoadersAndTheFadeArithmetic) {
    ASSERT_TRUE(h.call(LOAD_PLAYFIELD).finished);
    banks_as_before();
    // Entry 128 takes the word at 0x7DAC (0x118B) and entry 255 the one at 0x7EAA (0x120A).
    for (int e = 128; e < 256; ++e) EXPECT_EQ(entry(e), b1_word(u16(0x7DAC + 2 * (e - 128)))) << e;
    ASSERT_TRUE(h.call(LOAD_TEXT).finished);
    banks_as_before();
    for (int e = 64; e < 96; ++e) EXPECT_EQ(entry(e), 0x2000 + e - 64) << e;
    // Level 0 gives entries 208-255 their loaded colours and entries 0-31 the 32 words after.
    const std::vector<u16> loaded(h.board().palette_ram + 208, h.board().palette_ram + 256);
    h.set_ram8(ram::fade_level, 0);
    ASSERT_TRUE(h.call(FADE_PLAYFIELD).finished);
    banks_as_before();
    EXPECT_EQ(std::vector<u16>(h.board().palette_ram + 208, h.board().palette_ram + 256), loaded);
    // The source runs on without a gap: entry 255 has 0x7EAA, entry 0 has 0x7EAC and entry 31 has
    // 0x7EEA, the last word the fixture fills.
    for (int e = 0; e < 32; ++e) EXPECT_EQ(entry(e), b1_word(u16(0x7EAC + 2 * e))) << e;
    // A plain word subtraction: intensity 2 less 3 borrows from the blue bits; a negative
    // level adds.
    for (s8 level : {s8(3), s8(-2)}) {
        // 0x7E4C is the source of entry 208 (0x7DAC + 2 * 80). Level -2 is stored as 0xFE and must
        // give 0x8884, so the byte has to be sign extended before it is subtracted.
        h.image.window16(B1, 0x7E4C, 0x8882);
        h.set_ram8(ram::fade_level, u8(level));
        h.call(FADE_PLAYFIELD);
        EXPECT_EQ(entry(208), u16(0x8882 - level)) << int(level);
        EXPECT_EQ(entry(209), u16(b1_word(0x7E4E) - level));
    }
    EXPECT_EQ(u16(0x8882 - 3), 0x887F);
}

TEST_F(Palette, ScreenSevenBlinksEveryEightFrames) {
    h.select_banks(0x1800, B1);
    struct Case { u8 level; u8 not_playing; u16 frame; int entry; u16 word; };
    // Bit 3 of the frame picks the colour: frames 0, 7 and 16 give the first word of a pair, 8 and
    // 15 the second. Entry -1 matches no index, so level 6 must leave the whole palette at 0.
    for (Case c : {Case{7, 0, 0, 164, 0x7A96}, Case{7, 0, 8, 164, 0x7A98},
                   Case{7, 1, 7, 166, 0x7A9A}, Case{7, 1, 15, 166, 0x7A9C},
                   Case{7, 1, 16, 166, 0x7A9A}, Case{6, 0, 8, -1, 0}}) {
        std::fill(std::begin(h.board().palette_ram), std::end(h.board().palette_ram), 0);
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::not_playing, c.not_playing);
        h.set_ram16(ram::frame_count, c.frame);
        ASSERT_TRUE(h.call(BLINK).finished);
        for (int e = 0; e < 256; ++e)
            EXPECT_EQ(entry(e), e == c.entry ? b1_word(c.word) : 0) << e << " frame " << c.frame;
    }
}

TEST_F(Palette, FlashRotatesThreeColoursAndPutsThemBack) {
    h.select_banks(0x1800, B1);
    // A marker just below the three flashing entries; it must survive to the end.
    h.board().palette_ram[224] = 0x0EEE;
    h.set_ram8(ram::text_flash, 3);
    std::vector<std::vector<u16>> steps;
    for (u16 frame = 0; frame < 16; ++frame) {
        h.set_ram16(ram::frame_count, frame);
        const u8 before = h.ram8(ram::text_flash);
        ASSERT_TRUE(h.call(FLASH).finished);
        // Only frames 0, 4, 8 and 12 get past this, which gives the four steps checked below.
        if (frame & 3) {
            EXPECT_EQ(h.ram8(ram::text_flash), before) << frame;
            continue;
        }
        steps.push_back({entry(225), entry(226), entry(227)});
    }
    const u16 cycle0 = b1_word(0x7A9A);
    auto c = [&](int k) { return u16(cycle0 + (k & 3)); };
    // n = 2, 1: entries 225-227 show cycle colours n, n + 1, n + 2; then the loaded colours.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0], (std::vector<u16>{c(2), c(3), c(4)}));
    EXPECT_EQ(steps[1], (std::vector<u16>{c(1), c(2), c(3)}));
    // The words LOAD_PLAYFIELD would give entries 225-227 (0x7DAC + 2 * 97 = 0x7E6E). Nothing has
    // loaded them in this test, so the flash must fetch them from the page.
    const std::vector<u16> loaded = {b1_word(0x7E6E), b1_word(0x7E70), b1_word(0x7E72)};
    EXPECT_EQ(steps[2], loaded);
    EXPECT_EQ(steps[3], loaded) << "text_flash 0: nothing written";
    EXPECT_EQ(h.ram8(ram::text_flash), 0);
    EXPECT_EQ(entry(224), 0x0EEE);
}

// The wipes step by step: wait_frames stands in and records, at each step's wait, the waited
// frames and what the previous step left (colour 0x10B6 and an even and an odd row's cell).
TEST_F(Palette, WipesCoverAndUncoverInEightSteps) {
    const std::vector<u16> colours = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606, 0x0707, 0x0808};
    h.image.fixed_words(0xFC9C, colours);
    h.stand_in("F", FLUSH_TEXT_LIST);
    struct Seen { u16 frames, colour, even, odd; };
    std::vector<Seen> seen;
    h.stand_in_args("F", 0x8D74, [&](const logic::Args& a) {
        seen.push_back({t11rt::rw(u16(a.sp + 2)), entry(0x5B), h.board().alpha_ram[64 * 46],
                        h.board().alpha_ram[64 * 47 + 63]});
        return T.r[0];
    }, logic::WAITS);
    auto after = [&] {
        seen.push_back({0, entry(0x5B), h.board().alpha_ram[64 * 46], h.board().alpha_ram[64 * 47 + 63]});
    };
    h.set_ram8(ram::wipe_busy, 1);
    T.r[1] = 0x1111;
    T.r[5] = 0x5555;
    ASSERT_TRUE(h.call(WIPE_IN).finished);
    after();
    EXPECT_EQ(T.r[1], 0x1111);
    EXPECT_EQ(T.r[5], 0x5555);
    EXPECT_EQ(h.count(FLUSH_TEXT_LIST), 1);
    EXPECT_EQ(h.ram8(ram::wipe_busy), 2);
    EXPECT_EQ(h.board().video_page, 0);
    for (u16 w : h.board().alpha_ram) ASSERT_EQ(w, 0xC087);
    // Eight waits and the closing after() make nine records; seen[0] is the state before step 0.
    ASSERT_EQ(seen.size(), 9u);
    for (u16 s = 0; s < 8; ++s) {  // seen[s + 1]: after step s
        const Seen& v = seen[size_t(s) + 1];
        EXPECT_EQ(seen[s].frames, 3);
        EXPECT_EQ(v.colour, colours[s]) << s;
        // The cell counts down from 0xC108 after step 0 to 0xC102 after step 6, then becomes the
        // solid 0xC087.
        EXPECT_EQ(v.even, s == 7 ? 0xC087 : 0xC108 - s) << s;
        EXPECT_EQ(v.odd, s == 7 ? 0xC087 : 0xC10F - s) << s;
    }
    // Only the records are cleared: the second wipe starts from the covered screen and the
    // wipe_busy of 2 that the first one left.
    seen.clear();
    ASSERT_TRUE(h.call(WIPE_OUT).finished);
    after();
    EXPECT_EQ(h.ram8(ram::wipe_busy), 0);
    for (u16 w : h.board().alpha_ram) ASSERT_EQ(w, 0);
    ASSERT_EQ(seen.size(), 9u);
    for (u16 k = 0; k < 8; ++k) {  // steps 7 down to 0
        const u16 s = u16(7 - k);
        const Seen& v = seen[size_t(k) + 1];
        EXPECT_EQ(v.colour, colours[s]) << s;
        EXPECT_EQ(v.even, s == 0 ? 0 : 0xC102 + 7 - s) << s;
        EXPECT_EQ(v.odd, s == 0 ? 0 : 0xC109 + 7 - s) << s;
    }
}

}  // namespace
