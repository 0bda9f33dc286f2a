// The video test screens of page B6: the colour bars' object grid, selection and stick moves,
// the motion-object picture columns, and the playfield pattern with its ramps and background
// colours (rendered as PNG).
#include "board/romzip.h"
#include "logic/ram_map.h"
#include "support/board_support.h"
#include "support/files.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
using testsupport::MainOptions;
namespace ram = logic::ram;

// Entry points of the three screens, all inside the window where page B6 is mapped, so B6 has to
// be selected before they are called.
constexpr u16 COLOUR_BARS = 0x7388, SPRITES = 0x74E4, PLAYFIELD = 0x713E;
constexpr u16 B6 = 0x2800, BUTTON_FLAG = 0x0FE6;
constexpr u16 ATTRS[4] = {0x0000, 0x1000, 0x2000, 0x3000};

// Drives each screen frame by frame: script builds a callback that presses the button and raises
// the self-test flag at given frames, run starts the screen, and the tests compare the strings
// drawn, the numbers printed and the words left in video memory.
class SelftestVideo : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::string> seen;
    std::vector<u16> printed;
    std::function<void(int)> frame;
    int frames = 0;

    void add(std::string s) { seen.push_back(s); }
    // Takes the guest's byte address and turns it into a word index. Entries are four words long,
    // so entry 39 is at 0x3800 + 8 * 39 = 0x3938, index 156.
    u16 mo(u16 address) { return h.board().mo_ram[(address - 0x3800) / 2]; }
    void SetUp() override {
        // The attribute table is written by the test, so the expected object words depend on ATTRS
        // alone.
        h.image.window_words(B6, 0x7048, {ATTRS[0], ATTRS[1], ATTRS[2], ATTRS[3]});
        // The string drawers leave video page 0 selected.
        h.stand_in("F", 0x8AB6, [this] {
            add("s" + std::to_string(T.r[0]));
            h.board().select_video_page(0);
            h.set_ram16(ram::video_page_copy, 0);
        });
        h.stand_in("F", 0x8D50, [this] {
            ++frames;
            if (frame) frame(frames);
        });
        h.stand_in("F", 0x8D86);
        // Keeps the word at R6 + 10, the fifth above the return address, which in the colour bars
        // is the number of the selected object.
        h.stand_in("F", 0xBA9A, [this] { printed.push_back(h.ram16(u16(T.r[6] + 10))); });
        h.stand_in("B6", 0x7304, [this] { add("pattern"); });
        // Recorded as decimal addresses: 36140 is 0x8D2C, 36072 is 0x8CE8, 36158 is 0x8D3E and
        // 56142 is 0xDB4E.
        for (u16 pc : {0x8D2C, 0x8CE8, 0x8D3E, 0xDB4E}) h.stand_in("F", pc, [this, pc] { add("call " + std::to_string(pc)); });
        h.select_banks(0x3800, B6);
        T.r[6] = 0x0F00;
    }
    void run(u16 pc) {
        frames = 0;
        T.r[6] = 0x0F00;
        auto r = h.call(pc);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        // A screen must take the flag down as it leaves.
        EXPECT_EQ(h.ram8(BUTTON_FLAG), 0);
    }
    // The jump button down in the frames of `down`, the stick at `angle`, the kick in `kick`.
    void script(std::vector<std::pair<int, int>> down, int kick, u16 angle) {
        h.set_ram16(ram::dial_angle, angle);
        // Captured by value, since the parameters are gone by the time the frames run. Both ends
        // of a range count as down, so {3, 3} is a press of one frame.
        frame = [this, down, kick](int n) {
            bool d = false;
            for (auto [from, to] : down) d |= n >= from && n <= to;
            h.set_ram8(ram::input_bits, d ? 0x40 : 0);
            if (n == kick) h.set_ram8(BUTTON_FLAG, 1);
        };
    }
};

TEST_F(SelftestVideo, ColourBarsGridSelectionAndStick) {
    // Frame 1 is the wait before the palette writes, so pass p sees frame p + 1. Short presses
    // in passes 2 and 5 select objects 1 and 2; the hold from pass 8 to 80 moves object 2 up
    // from the pass whose hold timer reaches 0 (pass 68) to pass 81.
    script({{3, 3}, {6, 6}, {9, 81}}, 84, 36);
    run(COLOUR_BARS);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4),
              (std::vector<std::string>{"pattern", "s33", "s31", "s32"}));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "s34"), 83) << "every pass";
    for (int k = 0; k < 39; ++k) {
        const u16 e = u16(0x3800 + 8 * k);
        const int row = k / 8, column = k % 8;
        // Rows go down by 0x0C00. Passes 68 to 81 are 14 moves of 64 for object 2, and its x below
        // stays on the grid because angle 36 is straight up.
        const u16 y = u16(0x6400 - 0x0C00 * row + (k == 2 ? 14 * 64 : 0));
        EXPECT_EQ(mo(e), y) << k;
        EXPECT_EQ(mo(u16(e + 2)), 1) << k;
        EXPECT_EQ(mo(u16(e + 4)), u16(0x1000 + 0x0C00 * column)) << k;
        // The last word joins the low 12 bits of the next entry's address with an attribute that
        // repeats every four objects. For entry 1 that is 0x810 | 0x1000 = 0x1810.
        EXPECT_EQ(mo(u16(e + 6)), u16(((e + 8) & 0x0FFF) | ATTRS[k & 3])) << k;
    }
    EXPECT_EQ(mo(0x3938), 0) << "entry 39 untouched";
    const u16 colours[8][2] = {{0x101C, 0x00BB}, {0x103C, 0x0CCB}, {0x105C, 0xC0CB}, {0x107C, 0xAAAB},
                               {0x1110, 0x0A0A}, {0x1112, 0x0A0A}, {0x1114, 0xA00A}, {0x1116, 0xA00A}};
    for (auto& c : colours) EXPECT_EQ(h.board().palette_ram[(c[0] - 0x1000) / 2], c[1]) << c[0];
    // One number is printed in each pass, so index i is pass i + 1. The size is asserted first
    // because the fixed indexes below rely on it.
    ASSERT_EQ(printed.size(), 83u);
    EXPECT_EQ(printed[1], 0);
    EXPECT_EQ(printed[3], 1) << "selected in the pass after the release";
    EXPECT_EQ(printed.back(), 2) << "the long hold selects nothing";
    EXPECT_EQ(h.ram16(ram::text_table), 0x5BBC);
    EXPECT_EQ(h.ram16(ram::text_attr), 0xE000);
}

TEST_F(SelftestVideo, ColourBarsSelectionWrapsAfter38) {
    std::vector<std::pair<int, int>> presses;
    // One frame down and one up makes each press separate and far too short to count as a hold.
    // The 38th press reaches object 38 and the 39th, in frame 79, returns to 0, with a few passes
    // left before frame 83 to print it.
    for (int k = 0; k < 39; ++k) presses.push_back({3 + 2 * k, 3 + 2 * k});
    script(presses, 83, 36);
    run(COLOUR_BARS);
    u16 highest = 0;
    for (u16 p : printed) highest = std::max(highest, p);
    EXPECT_EQ(highest, 38);
    EXPECT_EQ(printed.back(), 0);
}

TEST_F(SelftestVideo, SpriteColumnsStepAndMove) {
    std::vector<std::vector<u16>> at_frame;  // word 0-3 of entries 0 and 7 seen in each frame
    script({{2, 2}, {5, 70}}, 72, 18);
    // Copied before frame is replaced; calling frame from inside the new callback would call
    // itself without end.
    auto base = frame;
    frame = [&](int n) {
        // Taken before this frame's input is set, so a snapshot holds what the earlier passes
        // wrote. Index n - 1 belongs to frame n, and 0x3838 is entry 7.
        at_frame.push_back({mo(0x3800), mo(0x3802), mo(0x3804), mo(0x3806), mo(0x3838), mo(0x383A),
                            mo(0x383C), mo(0x383E)});
        base(n);
    };
    run(SPRITES);
    EXPECT_EQ(seen, (std::vector<std::string>{"call 36140", "call 36072", "call 36158", "call 56142",
                                              "s35", "s31", "s32", "call 36158"}));
    // Frame 2 shows the first pass: pictures from 0xC0, entry 7 eight pictures on.
    EXPECT_EQ(at_frame[1], (std::vector<u16>{0x4000, 0x00C0, 0x3000, 0x3808, 0x4000,
                                             u16(0x8000 | (0x00C0 + 7 * 0x800)), 0, 0x3840}));
    // The short press in frame 2 steps the pictures by eight in pass 3, written from pass 4 on.
    EXPECT_EQ(at_frame[3][1], 0x00C0);
    EXPECT_EQ(at_frame[4][1], 0x00C8);
    // Held from frame 5: passes 64 to 70 move the columns (angle 18: up and right).
    const auto& last = at_frame.back();
    // Seven passes of 64 on each axis, so y goes from 0x4000 to 0x41C0 and x from 0x3000 to
    // 0x31C0.
    EXPECT_EQ(last[0], u16(0x4000 + 7 * 64));
    EXPECT_EQ(last[2], u16(0x3000 + 7 * 64));
    EXPECT_EQ(last[4], last[0]) << "every column at the same height";
    EXPECT_EQ(h.ram16(ram::text_table), 0x5C04);
}

TEST_F(SelftestVideo, PlayfieldPatternRampsAndBackgroundsRendered) {
    for (int t = 0; t < 16; ++t) {
        u8 px[64];
        // Diagonal stripes that use all 16 pens and start at pen t in tile t, so neighbouring
        // tiles differ. In tile 3 the pixel at column 1, row 1 is pen 5.
        for (int i = 0; i < 64; ++i) px[i] = u8((i % 8 + i / 8 + t) % 16);
        testsupport::put_tile(h.rom, t, px);
    }
    h.board().gfx.decode(h.rom);
    const u16 bases[4] = {0x0F00, 0x00F0, 0x000F, 0x0888};   // colours 7, 5, 3, 1
    h.image.window_words(B6, 0x7040, {bases[0], bases[1], bases[2], bases[3]});
    const u16 backgrounds[5] = {0x0111, 0x0222, 0x0333, 0x0444, 0x0555};
    h.image.window_words(B6, 0x7056, {backgrounds[0], backgrounds[1], backgrounds[2], backgrounds[3], backgrounds[4]});
    h.image.window_words(B6, 0x7060, {40, 41, 42, 43, 44});
    // This one has to clear the memory for real, because the check below expects zero in every
    // cell outside the pattern.
    h.stand_in("F", 0x8CE8, [this] {   // the playfield clear, as it does it
        add("clear playfield");
        for (auto& page : h.board().playfield_ram)
            for (u16& w : page) w = 0;
    });
    // The pattern and its palette are checked inside this wait because the screen clears the
    // playfield right after it; once the call returns there is nothing left to compare.
    h.stand_in("F", 0x8D60, [this, &bases] {
        add("wait");
        for (int row = 0; row < 64; ++row)
            for (int column = 0; column < 128; ++column) {
                u16 want = 0;
                // The left half is colour 1 throughout, with each of the 16 tiles two columns
                // wide.
                if (row < 48 && column < 32) want = u16(0x0800 | column / 2);
                if (row < 48 && column >= 32 && column < 64)
                    want = u16(0x0800 * (2 + row / 8) | (column - 32) / 2);
                // Memory is split into two pages of 32 rows. An assertion leaves the callback at
                // the first wrong cell instead of reporting up to 8192 of them.
                ASSERT_EQ(h.board().playfield_ram[row / 32][(row % 32) * 128 + column], want)
                    << row << " " << column;
            }
        for (int pen = 0; pen < 16; ++pen) {
            auto entry = [&](int colour) { return h.board().palette_ram[128 + 16 * colour + pen]; };
            // Odd colours count up from their base as the pen goes down: pen 15 of colour 7 is
            // 0x0F00 and pen 0 is 0x0F0F. The even colours below keep the low digit at F and step
            // one of the other digits.
            for (int c = 0; c < 4; ++c) EXPECT_EQ(entry(7 - 2 * c), u16(bases[c] + 15 - pen)) << pen;
            EXPECT_EQ(entry(2), u16(0x000F + (15 - pen) * 0x1000)) << pen;
            EXPECT_EQ(entry(4), u16(0x000F + (15 - pen) * 0x0100)) << pen;
            EXPECT_EQ(entry(6), u16(0x000F + (15 - pen) * 0x0010)) << pen;
        }
        testsupport::run_frames(h.board());
        std::vector<u32> rgb(512 * 384);
        h.board().frame_rgb(rgb.data());
        // Both points are on pixel row 10; x = 10 is in the left half and x = 300 in the right.
        EXPECT_NE(rgb[10 * 512 + 300] & 0xFFFFFF, rgb[10 * 512 + 10] & 0xFFFFFF) << "two halves";
        testsupport::TempDir dir;
        EXPECT_TRUE(write_png(dir.file("playfield.png"), rgb.data(), 512, 384));
        if (const char* keep = std::getenv("KYX_KEEP_PNG")) write_png(keep, rgb.data(), 512, 384);
    });
    // The background stage polls without frames: six jump presses, then the kick.
    MainOptions o;
    o.budget = o.refill = 300;
    o.max_yields = 100000;
    int event = 0;
    // With no frame wait to hook, input is fed from the yields, counted only once string 40 is on
    // screen. Odd events up to 11 press and even ones release, which makes six presses; event 14
    // raises the flag.
    o.on_yield = [&](int) {
        if (std::find(seen.begin(), seen.end(), "s40") == seen.end()) return;
        ++event;
        if (event <= 12) h.set_ram8(ram::input_bits, event % 2 ? 0x40 : 0);
        if (event == 14) h.set_ram8(BUTTON_FLAG, 1);
    };
    T.r[6] = 0x0F00;
    ASSERT_TRUE(h.call(PLAYFIELD, o).finished);
    EXPECT_EQ(T.r[6], 0x0F00);
    std::vector<std::string> want = {"call 36158", "call 36140", "clear playfield", "s25", "wait",
                                     "clear playfield", "s40"};
    for (int k = 0; k < 6; ++k) {
        // A step draws the old name's number plus 128 and then the next name, wrapping after five:
        // press 5 gives 172 and 40, press 6 gives 168 and 41. The sixth press therefore ends on
        // background 1.
        want.push_back("s" + std::to_string(128 + 40 + k % 5));
        want.push_back("s" + std::to_string(40 + (k + 1) % 5));
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(h.board().palette_ram[128], backgrounds[1]);
    EXPECT_EQ(h.board().palette_ram[67], 0);
    // The four corners of the 64 by 48 character screen: 0xBC0 is 47 * 64, the start of the last
    // row, and 0xBFF is its end.
    EXPECT_EQ(h.board().alpha_ram[0], 0x130);
    EXPECT_EQ(h.board().alpha_ram[63], 0x131);
    EXPECT_EQ(h.board().alpha_ram[0xBC0], 0x132);
    EXPECT_EQ(h.board().alpha_ram[0xBFF], 0x133);
    EXPECT_EQ(h.ram16(ram::next_scroll_x), 17);
    EXPECT_EQ(h.ram16(ram::next_scroll_y), 0);
    EXPECT_EQ(h.ram8(BUTTON_FLAG), 0);
}

}  // namespace
