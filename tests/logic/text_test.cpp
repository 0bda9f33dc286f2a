// Characters, strings and the video clears: the cells each writer puts in the text layer,
// predicted from the synthetic font tables, and one rendered frame written as PNG.
#include "board/romzip.h"
#include "logic/ram_map.h"
#include "support/board_support.h"
#include "support/files.h"
#include "support/text_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
using testsupport::TextString;
namespace ram = logic::ram;
namespace tw = testsupport::TextWorld;

// Entry addresses handed to h.call; the character writers take their code in r0 and the string
// writers take a string number there.
constexpr u16 PUT_SMALL_CHAR = 0x8C12, DRAW_LARGE_CHAR = 0x8B52, DRAW_BIG_CHAR = 0x8C56;
constexpr u16 DRAW_STRING_LARGE = 0x8AB6, DRAW_STRING_SMALL = 0x8B04;
constexpr u16 CLEAR_TEXT_RAM = 0x8D3E, CLEAR_PLAYFIELD_RAM = 0x8D2C, CLEAR_PLAYFIELD = 0x8CE8;
constexpr u16 TABLE = 0x5AC8, ATTR = 0xA000;

class Text : public testing::Test {
protected:
    LogicHarness h;

    void SetUp() override {
        tw::install(h.image);
        h.board().video_page = 0;
        h.set_ram16(ram::text_attr, ATTR);
        h.set_ram16(ram::text_attr2, 0x0200);
        h.set_ram16(ram::text_table, TABLE);
        h.select_banks(0x2000, 0x3C00);
        T.r[6] = 0x0F00;
    }
    // The text-layer cell at byte offset `pos` from 0x2000.
    u16 cell(u16 pos) const { return h.machine->board.alpha_ram[pos / 2]; }
    // The cursor in RAM is an address from 0x2000 up, while the tests count bytes from the start
    // of the layer; cursor() takes the same base off again.
    void at(u16 pos) { h.set_ram16(ram::text_cursor, static_cast<u16>(0x2000 + pos)); }
    u16 cursor() const { return static_cast<u16>(h.ram16(ram::text_cursor) - 0x2000); }
    void put(u16 routine, u16 code) {
        T.r[0] = code;
        // A failed ASSERT only leaves this helper, so the calling test goes on to its own checks.
        ASSERT_TRUE(h.call(routine).finished);
    }
};

// The cursor moves on by one cell, two bytes, for each code, including 0, which writes nothing.
TEST_F(Text, SmallCharactersTakeOneCell) {
    struct Case { u16 code; bool written; };
    for (Case c : {Case{'A', true}, Case{'z', true}, Case{' ', true}, Case{'!', true},
                   Case{'@', true}, Case{0x80, true}, Case{0xC1, true}, Case{0, false}}) {
        // Word 0x10 is the cell at byte 0x20. The marker shows whether code 0 left the cell alone.
        h.board().alpha_ram[0x10] = 0x7777;
        at(0x20);
        T.r[1] = 0x1111;
        put(PUT_SMALL_CHAR, c.code);
        EXPECT_EQ(cursor(), 0x22) << c.code;
        EXPECT_EQ(T.r[1], 0x1111);
        const u16 want = c.written ? tw::small_cell(c.code, ATTR) : 0x7777;
        EXPECT_EQ(cell(0x20), want) << c.code;
        // The written cell value is also left in r0; for code 0 nothing is required of r0.
        if (c.written) {
            EXPECT_EQ(T.r[0], want);
        }
    }
    EXPECT_EQ(tw::small_cell('A', 0), 218);
    EXPECT_EQ(tw::small_cell(0x80, ATTR), 0) << "bit 7 alone: no attribute";
}

TEST_F(Text, LargeAndDigitCharactersTakeTwoByTwoCells) {
    // Reads a 2 x 2 block as top left, top right, bottom left, bottom right. A row is 64 cells, so
    // the row below is 128 bytes on.
    auto four = [&](u16 pos) {
        return std::array<u16, 4>{cell(pos), cell(u16(pos + 2)), cell(u16(pos + 128)),
                                  cell(u16(pos + 130))};
    };
    for (u16 code : {u16('A'), u16('Z'), u16('-'), u16('='), u16(31), u16(' '), u16('?'),
                     u16(0x80 + 'A')}) {
        at(0x104);
        T.r[1] = 0x1111;
        T.r[2] = 0x2222;
        T.r[3] = 0x3333;
        put(DRAW_LARGE_CHAR, code);
        EXPECT_EQ(four(0x104), tw::large_cells(code, ATTR)) << code;
        EXPECT_EQ(cursor(), 0x108) << code;
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[2], 0x2222);
        EXPECT_EQ(T.r[3], 0x3333);
    }
    // The comma: one cell wide, two high.
    at(0x200);
    put(DRAW_LARGE_CHAR, ',');
    EXPECT_EQ(cursor(), 0x202);
    EXPECT_EQ(cell(0x200), 135 | ATTR);
    EXPECT_EQ(cell(0x280), 125 | ATTR);
    // Code 0 skips two cells.
    put(DRAW_LARGE_CHAR, 0);
    // The comma left the cursor at 0x202, and two skipped cells add four bytes.
    EXPECT_EQ(cursor(), 0x206);
    // Digits: the same cells through either writer; the digit writer does not mask.
    const std::array<u16, 4> seven = {u16(ATTR | (0x0200 + 28)), u16(ATTR | (0x0200 + 29)),
                                      u16(ATTR | (0x0200 + 30)), u16(ATTR | (0x0200 + 31))};
    at(0x300);
    put(DRAW_LARGE_CHAR, '7');
    EXPECT_EQ(four(0x300), seven);
    EXPECT_EQ(cursor(), 0x304);
    at(0x400);
    T.r[2] = 0x2222;
    put(DRAW_BIG_CHAR, '7');
    EXPECT_EQ(four(0x400), seven);
    EXPECT_EQ(T.r[2], 0x2222);
    at(0x500);
    // Bit 7 stays in the digit number: 0x81 * 4 + 0x0200 = 0x0404, before the attribute is added.
    put(DRAW_BIG_CHAR, 0x80 + '1');
    EXPECT_EQ(cell(0x500), u16(ATTR | (0x0200 + 4 * (0x80 + 1)))) << "no mask";
}

TEST_F(Text, StringsAreDrawnAtTheirPositionsAndBlankedByBitSeven) {
    tw::strings(h.image, TABLE, 0x5B00,
                {{0x0104, "HI"}, {0x0280, "A-B"}, {0x0302, "Q"}, {0x0410, "OK"}});
    // A window A setting other than the one from SetUp, so the check that it is put back means
    // something.
    h.select_banks(0x3800, 0x3C00);
    // The writers must select page 0 to reach the text layer, and they leave it selected.
    h.board().video_page = 3;
    struct Case { u16 routine; u16 number; u16 pos; std::string text; bool blank; };
    // Bit 7 of the number asks for blanking and the rest picks the string, so 0x83 is string 3 and
    // 0x81 is string 1.
    for (const Case& c : {Case{DRAW_STRING_LARGE, 0, 0x0104, "HI", false},
                          Case{DRAW_STRING_LARGE, 1, 0x0280, "A-B", false},
                          Case{DRAW_STRING_SMALL, 2, 0x0302, "Q", false},
                          Case{DRAW_STRING_SMALL, 0x83, 0x0410, "OK", true},
                          Case{DRAW_STRING_LARGE, 0x81, 0x0280, "A-B", true}}) {
        std::fill(std::begin(h.board().alpha_ram), std::end(h.board().alpha_ram), 0);
        T.r[0] = c.number;
        T.r[1] = 0x1111;
        T.r[4] = 0x4444;
        T.r[5] = 0x5555;
        ASSERT_TRUE(h.call(c.routine).finished);
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[4], 0x4444);
        EXPECT_EQ(T.r[5], 0x5555);
        EXPECT_EQ(h.board().video_page, 0);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800) << "window A put back";
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
        // The model: each character at the cursor, large ones two cells wide.
        u16 pos = c.pos;
        // The model covers all 0xC00 words of the layer, so a stray write anywhere in it fails the
        // comparison.
        std::vector<u16> want(0xC00, 0);
        for (char ch : c.text) {
            // Blanking draws code 35 in place of each character, so the cursor still moves by the
            // full length of the string.
            const int code = c.blank ? 35 : ch;
            if (c.routine == DRAW_STRING_SMALL) {
                want[pos / 2] = tw::small_cell(code, ATTR);
                pos = u16(pos + 2);
            } else {
                const auto cells = tw::large_cells(code, ATTR);
                want[pos / 2] = cells[0];
                want[pos / 2 + 1] = cells[1];
                // One row down, as 64 words are 128 bytes.
                want[pos / 2 + 64] = cells[2];
                want[pos / 2 + 65] = cells[3];
                pos = u16(pos + 4);
            }
        }
        EXPECT_EQ(std::vector<u16>(h.board().alpha_ram, h.board().alpha_ram + 0xC00), want)
            << c.number;
        EXPECT_EQ(cursor(), pos) << c.number;
    }
    // Numbers 0 and 128 share the entry; 128 blanks it.
    T.r[0] = 0x80;
    ASSERT_TRUE(h.call(DRAW_STRING_LARGE).finished);
    EXPECT_EQ(cell(0x0104), tw::large_cells(35, ATTR)[0]);
}

// Each memory is filled with its own value first, so both the clearing and the sparing can be
// seen. Going by the checks, CLEAR_TEXT_RAM clears mo_ram, and CLEAR_PLAYFIELD_RAM clears
// alpha_ram.
TEST_F(Text, ClearsTouchOnlyTheirMemory) {
    std::fill(std::begin(h.board().alpha_ram), std::end(h.board().alpha_ram), 0x1111);
    std::fill(std::begin(h.board().mo_ram), std::end(h.board().mo_ram), 0x2222);
    h.board().video_page = 3;
    auto run = h.call(CLEAR_TEXT_RAM);
    // r0 ends just past the cleared range: 0x400 words are 0x800 bytes, so the clear began at
    // 0x3800.
    EXPECT_EQ(T.r[0], 0x4000);
    // The loop costs 51 cycles a word and the rest is fixed: 1024 * 51 + 144 = 52368.
    EXPECT_EQ(run.cycles, 105 + 18 + 0x400 * 51 + 21);
    EXPECT_EQ(h.board().alpha_ram[0], 0x1111);
    EXPECT_EQ(h.board().mo_ram[0x3FF], 0);
    h.board().video_page = 3;
    h.call(CLEAR_PLAYFIELD_RAM);
    // The 0xC00 words from 0x2000 end here, which is where the previous clear began.
    EXPECT_EQ(T.r[0], 0x3800);
    EXPECT_EQ(h.board().alpha_ram[0xBFF], 0);
    EXPECT_EQ(h.board().mo_ram[0], 0) << "cleared before";
    // mo_ram is filled again because it was cleared above; the playfield clear must leave it
    // alone.
    std::fill(std::begin(h.board().mo_ram), std::end(h.board().mo_ram), 0x2222);
    for (auto& half : h.board().playfield_ram) std::fill(std::begin(half), std::end(half), 0x3333);
    run = h.call(CLEAR_PLAYFIELD);
    EXPECT_EQ(T.r[0], 0x4000);
    EXPECT_EQ(h.board().video_page, 3);
    EXPECT_EQ(h.ram16(ram::video_page_copy), 3);
    EXPECT_EQ(h.board().playfield_ram[0][0], 0);
    EXPECT_EQ(h.board().playfield_ram[1][0xFFF], 0);
    EXPECT_EQ(h.board().mo_ram[0], 0x2222);
    // Two passes of 4096 words, one for each playfield half, each with its own set-up cost; the
    // total is 418149.
    EXPECT_EQ(run.cycles, 2 * (18 + 27 + 105 + 18) + 8192 * 51 + 21);
}

// A screen of text in both fonts, rendered and written as PNG for a look.
TEST_F(Text, RenderedTextLayer) {
    // Character graphics: a frame around a pattern of the character number's bits.
    for (int ch = 0; ch < 1024; ++ch) {
        u8 px[64];
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                // Character 0 stays all pen 0, so cells that hold no text come out empty.
                const bool edge = ch && (r == 0 || c == 0 || r == 7 || c == 7);
                // This is negative along the top edge, but the shift is never reached there: a
                // nonzero character takes the edge branch, and character 0 stops at the ch test.
                // Inside, 36 pixels repeat the ten bits of the number.
                const int bit = (r - 1) * 6 + (c - 1);
                px[r * 8 + c] = edge ? 1 : (ch && (ch >> (bit % 10) & 1)) ? 3 : 0;
            }
        testsupport::put_char(h.rom, ch, px);
    }
    // Decoding has to follow the loop, since it works from the character data just put in the ROM.
    h.board().gfx.decode(h.rom);
    for (int e = 0; e < 32; ++e) h.board().palette_ram[64 + e] = u16(0x0F0F | (e * 0x0800));
    tw::strings(h.image, TABLE, 0x5B00, {{0x0104, "LARGE-TEXT"}, {0x0400, "SMALL TEXT 0123"}});
    T.r[0] = 0;
    h.call(DRAW_STRING_LARGE);
    // Changed between the two strings, so the small text gets a different attribute from the large
    // text.
    h.set_ram16(ram::text_attr, 0x4000);
    T.r[0] = 1;
    h.call(DRAW_STRING_SMALL);
    testsupport::run_frames(h.board());
    std::vector<u32> rgb(512 * 384);
    h.board().frame_rgb(rgb.data());
    // Row 2, column 2 holds the first large cell (its frame pixel is pen 1); row 0 is empty.
    EXPECT_NE(rgb[16 * 512 + 16] & 0xFFFFFF, 0u);
    // Pixel (4, 4) lies in the first cell of row 0, where no string was drawn.
    EXPECT_EQ(rgb[4 * 512 + 4] & 0xFFFFFF, 0u);
    testsupport::TempDir dir;
    ASSERT_TRUE(write_png(dir.file("text.png"), rgb.data(), 512, 384));
    // If the environment variable is set, it names a path for a second copy; the result of that
    // write is not checked.
    if (const char* keep = std::getenv("KYX_KEEP_PNG")) write_png(keep, rgb.data(), 512, 384);
}

}  // namespace
