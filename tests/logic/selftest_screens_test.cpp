// The self-test's picture screens: one colour on the whole text layer, the stick-scrolled town
// view, the message boxes, the character sets and the colour test pattern; their cells against
// a model, and the character-set screen rendered as PNG.
#include "board/romzip.h"
#include "logic/ram_map.h"
#include "support/board_support.h"
#include "support/files.h"
#include "support/logic_harness.h"
#include "support/text_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
using testsupport::MainOptions;
namespace ram = logic::ram;
namespace tw = testsupport::TextWorld;

constexpr u16 COLOUR_SCREEN = 0x72B0, SCROLL_SCREEN = 0xF90E, ITEMS_SCREEN = 0xF98E;
constexpr u16 CHARSET_SCREEN = 0x706A, COLOUR_TEST_PATTERN = 0x7304;
constexpr u16 WAIT_VBLANK = 0x8D50, WAIT_BUTTON_PRESS = 0x8D60, READ_CONTROLLER = 0x8D86;
constexpr u16 DRAW_STRING_LARGE = 0x8AB6, DRAW_LARGE_CHAR = 0x8B52, PUT_SMALL_CHAR = 0x8C12;
constexpr u16 DRAW_BIG_CHAR = 0x8C56, CLEAR_PLAYFIELD = 0x8CE8;
constexpr u16 INIT_MAP_VIEW = 0x4000, MESSAGE_BOX = 0x4D30;
constexpr u16 B6 = 0x2800;
constexpr u16 BUTTON_FLAG = 0x0FE6, HOLD_TIMER = 0x0FE7;

class SelftestScreens : public testing::Test {
protected:
    LogicHarness h;
    // Strings drawn: the table and the number.
    std::vector<std::pair<u16, u16>> strings;

    // R6 is the stack pointer. Several tests expect it back at 0x0F00, which catches a screen that
    // leaves words on the stack.
    void SetUp() override {
        T.r[6] = 0x0F00;
        h.select_banks(0x3800, B6);
    }
    // Byte address to text-layer word: two bytes a cell, 64 cells a row, wrapping after 0xC00
    // words (48 rows). Row 3, column 5 is 0x2000 + 384 + 10 = 0x218A, which gives index 197 = 3 x
    // 64 + 5. The address must be 0x2000 or above, or the index turns negative.
    u16 cell(u16 address) { return h.board().alpha_ram[((address - 0x2000) / 2) % 0xC00]; }
    u16 cell(int row, int column) { return cell(u16(0x2000 + 128 * row + 2 * column)); }
    // The table address is kept with the string number because the same number occurs in different
    // tables, such as 31 in both 0x5BBC and 0x5C04 on the character-set screen.
    void record_strings() {
        h.stand_in("F", DRAW_STRING_LARGE,
                   [this] { strings.push_back({h.ram16(ram::text_table), T.r[0]}); });
    }
    // wait_vblank as a frame: the body runs with the frame's number (1 = the first).
    void frames(std::function<void(int)> body) {
        // The counter lives inside the stored callback, so each call of frames() starts again at
        // 1. The body is copied into it, but whatever the body captures by reference must outlive
        // the run.
        h.stand_in("F", WAIT_VBLANK, [this, body, n = 0]() mutable { body(++n); });
    }
};

TEST_F(SelftestScreens, ColourScreenStepsOnJumpReleasesAndEndsOnKick) {
    const u16 colours[3] = {0x0F00, 0x00F0, 0x000F};
    for (int i = 0; i < 3; ++i) h.image.window16(B6, u16(0x7050 + 2 * i), colours[i]);
    // A value other than zero here, and in text_attr below, so that the zeros expected after the
    // run can only come from the screen.
    h.board().palette_ram[128] = 0x1234;
    h.set_ram16(ram::text_attr, 0x6000);
    // Jump presses at yields 10-19, 30-39 and 50-59 (three: back to colour 0), then at 70 a
    // jump press with a kick press during it: the screen ends after the release at 80.
    std::vector<u16> shown;
    MainOptions o;
    o.budget = 200000;  // the fill, then polling
    o.refill = 100;
    // Runs at each yield of the polling loop. It looks at the colour before it changes the
    // buttons, so a press set at yield n can show at n + 1 at the earliest.
    o.on_yield = [&](int n) {
        // Only changes are kept: a colour that stays for many yields gives one entry, and the list
        // reads as the sequence of steps.
        if (shown.empty() || shown.back() != h.board().palette_ram[67])
            shown.push_back(h.board().palette_ram[67]);
        const bool jump = (n >= 10 && n < 20) || (n >= 30 && n < 40) || (n >= 50 && n < 60) ||
                          (n >= 70 && n < 80);
        h.set_ram8(ram::input_bits, jump ? 0x40 : 0);
        // The kick arrives while jump is still down (70-79). The run must still last at least 80
        // yields, which shows that the screen waits for the release before it ends.
        if (n == 72) h.set_ram8(BUTTON_FLAG, 1);
    };
    auto run = h.call(COLOUR_SCREEN, o);
    ASSERT_TRUE(run.finished);
    EXPECT_GE(run.yields, 80);
    // A step made after the last yield is not seen by the callback, so the palette is read once
    // more. Four presses from colour 0 give 0, 1, 2, 0, 1.
    if (shown.back() != h.board().palette_ram[67]) shown.push_back(h.board().palette_ram[67]);
    EXPECT_EQ(shown, (std::vector<u16>{colours[0], colours[1], colours[2], colours[0], colours[1]}));
    EXPECT_EQ(h.ram8(BUTTON_FLAG), 0);
    EXPECT_EQ(h.board().palette_ram[128], 0);
    EXPECT_EQ(h.ram16(ram::text_attr), 0);
    EXPECT_EQ(h.board().video_page, 0);
    int filled = 0;
    // 3072 is 64 x 48, so every cell of the text layer has to hold the fill word.
    for (u16 w : h.board().alpha_ram) filled += w == 0x0134;
    EXPECT_EQ(filled, 3072);
}

TEST_F(SelftestScreens, ScrollScreenMovesTheViewOnceTheJumpButtonIsHeld) {
    struct Case {
        u16 angle;
        int dx, dy;  // per moving frame
    };
    // Dial positions and the scroll step expected from each: 36 changes y alone, 18 changes both
    // axes, and 72 and 100 move along one axis the other way.
    for (const Case& c : {Case{36, 0, -64}, Case{18, 64, -64}, Case{72, -64, 0}, Case{100, 0, 64}}) {
        SCOPED_TRACE(c.angle);
        // The four cases share one fixture, so machine, stack pointer and recordings are put back
        // each time. Without this the strings of one case would be compared together with those of
        // the case before.
        h.machine->reset();
        T.r[6] = 0x0F00;
        strings.clear();
        h.calls.clear();
        record_strings();
        h.stand_in("F", CLEAR_PLAYFIELD);
        h.stand_in("F", READ_CONTROLLER);
        std::vector<u16> view;
        // Stands for the map set-up: it reads the three arguments above the return address and
        // leaves known scroll positions, from which the movement is measured.
        h.stand_in("A5", INIT_MAP_VIEW, [&] {
            EXPECT_EQ(h.ram8(ram::layout_override), 1);
            view = {h.ram16(u16(T.r[6] + 2)), h.ram16(u16(T.r[6] + 4)), h.ram16(u16(T.r[6] + 6))};
            h.set_ram16(ram::next_scroll_x, 0x1000);
            h.set_ram16(ram::next_scroll_y, 0x2000);
        });
        h.set_ram16(ram::dial_angle, c.angle);
        h.set_ram8(HOLD_TIMER, 60);
        // The jump button is held from frame 1; the hold timer reaches 0 in frame 60, so frames
        // 60-70 move the view; the kick press in frame 70 ends the screen.
        frames([&](int n) {
            h.set_ram8(ram::input_bits, 0x40);
            if (n == 70) h.set_ram8(BUTTON_FLAG, 1);
        });
        auto run = h.call(SCROLL_SCREEN);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(view, (std::vector<u16>{21, 14, 0}));
        EXPECT_EQ(strings, (std::vector<std::pair<u16, u16>>{{0x5BBC, 32}, {0x5C04, 31}}));
        // Frames 60 to 70 are 11 moving frames. For angle 18, x ends at 0x1000 + 11 x 64 = 0x12C0
        // and y at 0x2000 - 704 = 0x1D40; the cast keeps the sum in 16 bits.
        EXPECT_EQ(h.ram16(ram::next_scroll_x), u16(0x1000 + 11 * c.dx));
        EXPECT_EQ(h.ram16(ram::next_scroll_y), u16(0x2000 + 11 * c.dy));
        // One controller read for each of the 70 frames, including the 59 in which the view does
        // not move yet.
        EXPECT_EQ(h.count(READ_CONTROLLER), 70);
        EXPECT_EQ(h.ram8(BUTTON_FLAG), 0);
        EXPECT_EQ(T.r[6], 0x0F00);
        // The bank words are checked twice, as the copies in RAM and as the banks set on the
        // board, because the two must agree.
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
    }
}

TEST_F(SelftestScreens, ItemsScreenDrawsEveryBoxLastEntryFirst) {
    record_strings();
    h.stand_in("F", CLEAR_PLAYFIELD);
    // Entry i sits at row 2 + 2i, column 4 + i; the stand-in marks the 2 x 2 block it covers.
    auto position = [](int i) { return u16(256 * i + 2 * i + 0x0108); };
    for (int i = 0; i < 16; ++i) h.image.window16(B6, u16(0x7798 + 8 * i), position(i));
    std::vector<u16> entries;
    // Plays the message box for one entry. It checks banks and arguments, then checks that the
    // block of the entry before is already empty, and finally marks its own cells.
    h.stand_in("A7", MESSAGE_BOX, [&] {
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(B6));
        EXPECT_EQ(h.ram16(u16(T.r[6] + 2)), 0) << "message word";
        const u16 entry = h.ram16(u16(T.r[6] + 4));
        // Entries are 8 bytes apart from 0x7798, so the address gives the index: 0x7810 is entry
        // 15.
        const int i = (entry - 0x7798) / 8;
        if (!entries.empty()) {
            // The order runs downwards, so the box drawn before entry i belongs to i + 1. The
            // added 0x0082 is one row and one column, which puts the block of entry 0 at row 3,
            // column 5.
            const u16 last = u16(0x2082 + position(i + 1));
            for (u16 k : {0, 2, 128, 130}) EXPECT_EQ(cell(u16(last + k)), 0) << "block cleared";
        }
        entries.push_back(entry);
        const u16 block = u16(0x2082 + position(i));
        // Offsets 0, 2, 128 and 130 are the 2 x 2 block; 4 and 256 lie just outside it, to the
        // right and below. Marking these as well shows whether the screen clears more than the
        // block.
        for (u16 k : {0, 2, 4, 128, 130, 256}) h.board().alpha_ram[(block + k - 0x2000) / 2] = u16(0x100 + i);
        T.r[1] = entry;
    });
    for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x3300 + r);
    h.push_args({});
    ASSERT_TRUE(h.call(ITEMS_SCREEN).finished);
    std::vector<u16> want;
    for (int i = 15; i >= 0; --i) want.push_back(u16(0x7798 + 8 * i));
    EXPECT_EQ(entries, want);
    for (int i = 0; i < 16; ++i) {
        const u16 block = u16(0x2082 + position(i));
        for (u16 k : {0, 2, 128, 130}) EXPECT_EQ(cell(u16(block + k)), 0) << i;
        EXPECT_EQ(cell(u16(block + 4)), 0x100 + i) << "the box outside the block stays";
    }
    EXPECT_EQ(strings, (std::vector<std::pair<u16, u16>>{{0x5C04, 31}}));
    EXPECT_EQ(h.ram16(ram::text_table), 0x5CD2);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x3300 + r)) << r;
    EXPECT_EQ(T.r[6], 0x0F00);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), B6);
}

// The character writers recorded: where each character went, with which palette.
struct Drawn {
    // The routine is part of the record because the same code can go to different writers: '0' is
    // drawn by both the big and the small one.
    u16 routine, cursor, attr, code;
    bool operator==(const Drawn&) const = default;
};

TEST_F(SelftestScreens, CharsetScreenPlacesEachCharacterByTheTable) {
    record_strings();
    std::vector<Drawn> drawn;
    auto writer = [&](u16 routine, u16 cells) {
        h.stand_in("F", routine, [&, routine, cells] {
            const u16 cursor = h.ram16(ram::text_cursor);
            drawn.push_back({routine, cursor, h.ram16(ram::text_attr), T.r[0]});
            h.set_ram16(ram::text_cursor, u16(cursor + 2 * cells));
        });
    };
    writer(DRAW_BIG_CHAR, 2);
    writer(DRAW_LARGE_CHAR, 2);
    writer(PUT_SMALL_CHAR, 1);
    h.stand_in("F", WAIT_BUTTON_PRESS, [&] { h.set_ram8(BUTTON_FLAG, 1); });
    h.board().alpha_ram[100] = 0x7777;
    ASSERT_TRUE(h.call(CHARSET_SCREEN).finished);

    auto at = [](int row, int column) { return u16(0x2000 + 128 * row + 2 * column); };
    std::vector<Drawn> want;
    for (int k = 0; k < 10; ++k) want.push_back({DRAW_BIG_CHAR, at(6, 17 + 3 * k), 0, u16('0' + k)});
    // Three rows of ten, three columns apart, with the palette in the top three bits of the
    // attribute. The last one, k = 29, is '^' at row 15, column 44, with 0x6000.
    for (int k = 0; k < 30; ++k)
        want.push_back({DRAW_LARGE_CHAR, at(9 + 3 * (k / 10), 17 + 3 * (k % 10)), u16(0x2000 * (1 + k / 10)),
                        u16('A' + k)});
    for (int k = 0; k < 10; ++k) want.push_back({PUT_SMALL_CHAR, at(30, 22 + 2 * k), 0x8000, u16('0' + k)});
    // The small set repeats the layout two columns apart with palettes 5 to 7. Its last row leaves
    // 0xE000 in text_attr, as checked below.
    for (int k = 0; k < 30; ++k)
        want.push_back({PUT_SMALL_CHAR, at(33 + 3 * (k / 10), 22 + 2 * (k % 10)), u16(0xA000 + 0x2000 * (k / 10)),
                        u16('A' + k)});
    EXPECT_EQ(drawn, want);
    EXPECT_EQ(strings, (std::vector<std::pair<u16, u16>>{{0x5BBC, 31}, {0x5C04, 31}}));
    EXPECT_EQ(h.ram16(ram::text_table), 0x5C04);
    EXPECT_EQ(h.ram16(ram::text_attr), 0xE000);
    EXPECT_EQ(h.ram8(BUTTON_FLAG), 0);
    EXPECT_EQ(h.board().alpha_ram[100], 0) << "the text layer is cleared at the end";
}

TEST_F(SelftestScreens, ColourTestPatternFillsFourBlocksOfPagesTwo) {
    std::vector<u16> digits;
    // Records cursor and code in turn, then moves on 4 bytes as a character two cells wide does.
    h.stand_in("F", DRAW_BIG_CHAR, [&] {
        const u16 cursor = h.ram16(ram::text_cursor);
        digits.push_back(cursor);
        digits.push_back(T.r[0]);
        h.set_ram16(ram::text_cursor, u16(cursor + 4));
    });
    // The fill makes an untouched word stand out: outside the blocks the test wants 0, so the
    // routine has to clear both pages.
    for (auto& page : h.board().playfield_ram)
        for (u16& w : page) w = 0x5555;
    for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x4400 + r);
    h.push_args({});
    ASSERT_TRUE(h.call(COLOUR_TEST_PATTERN).finished);
    EXPECT_EQ(digits, (std::vector<u16>{0x2411, '0', 0x242D, '1', 0x2449, '2', 0x2465, '3'}));
    // The digits are 28 bytes (14 columns) apart: 4 from the writer and 24 added by the routine,
    // which also adds them after the last digit.
    EXPECT_EQ(h.ram16(ram::text_cursor), 0x2465 + 4 + 24);
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 128; ++column) {
            u16 want = 0;
            // Blocks of 8 x 8 cells start at columns 6, 20, 34 and 48. Division truncates toward
            // zero, so columns 0 to 5 also give g = 0 and need the separate column test. The words
            // are 0x000B, 0x400A, 0x8009 and 0xC008.
            const int g = (column - 6) / 14;
            if (row >= 3 && row <= 10 && column >= 6 && g < 4 && (column - 6) % 14 < 8)
                want = u16(g * 0x4000 + 11 - g);
            const u16 got = h.board().playfield_ram[row / 32][(row % 32) * 128 + column];
            ASSERT_EQ(got, want) << row << " " << column;
        }
    EXPECT_EQ(h.board().video_page, 2);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x4400 + r)) << r;
    EXPECT_EQ(T.r[6], 0x0F00);
}

TEST_F(SelftestScreens, CharsetScreenRendered) {
    tw::install(h.image);
    // Made-up glyphs: an outline whose pixel value depends on the code, with dots inside.
    // Character 0 stays blank, so cleared cells show nothing.
    for (int ch = 0; ch < 1024; ++ch) {
        u8 px[64];
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const bool edge = ch && (r == 0 || c == 0 || r == 7 || c == 7);
                px[r * 8 + c] = edge ? 1 + (ch % 3) : (ch && (r + c + ch) % 4 == 0) ? 3 : 0;
            }
        testsupport::put_char(h.rom, ch, px);
    }
    // Decoding has to follow the loop, since the glyphs must all be in the ROM by then.
    h.board().gfx.decode(h.rom);
    // The 0x0888 keeps a bit set in each of the three low digits, so none of the 32 entries is
    // zero, even where the product loses its top bits.
    for (int e = 0; e < 32; ++e) h.board().palette_ram[64 + e] = u16(0x0888 | (e * 0x0F11));
    // All 32 entries hold the same text, so whichever number the screen asks for, 31 included,
    // finds a string.
    tw::strings(h.image, 0x5BBC, 0x5A00, std::vector<testsupport::TextString>(32, {0x0010, "SELF TEST"}));
    tw::strings(h.image, 0x5C04, 0x5800, std::vector<testsupport::TextString>(32, {0x0190, "CHARACTERS"}));
    h.select_banks(0x2000, B6);
    // The picture is taken inside the wait because the screen is complete at that moment, and the
    // text layer is cleared before the call returns.
    h.stand_in("F", WAIT_BUTTON_PRESS, [&] {
        testsupport::run_frames(h.board());
        std::vector<u32> rgb(512 * 384);
        h.board().frame_rgb(rgb.data());
        // Row 30, column 22 holds the small '0' (palette 4); the left margin is empty.
        EXPECT_NE(rgb[(30 * 8) * 512 + 22 * 8] & 0xFFFFFF, 0u);
        EXPECT_EQ(rgb[(30 * 8) * 512 + 8] & 0xFFFFFF, 0u);
        testsupport::TempDir dir;
        EXPECT_TRUE(write_png(dir.file("charset.png"), rgb.data(), 512, 384));
        // The variable names a file that receives a copy of the picture for viewing.
        if (const char* keep = std::getenv("KYX_KEEP_PNG")) write_png(keep, rgb.data(), 512, 384);
    });
    ASSERT_TRUE(h.call(CHARSET_SCREEN).finished);
    // Without this count the test could pass with none of the picture checks having run.
    EXPECT_EQ(h.count(WAIT_BUTTON_PRESS), 1);
}

}  // namespace
