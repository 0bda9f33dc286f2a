// The self-test's stick and button screens: sector markers, the sectors of the dial for a table
// of angles, centring, and the screen's calibration, stillness and passes.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Guest addresses, which a test either starts through call or replaces through stand_in.
// MARK_SECTOR, ROTATE_SECTORS and CENTER_ROTARY are used both ways, so each level can be tested
// without running the one below it.
constexpr u16 CENTER_ROTARY = 0xFA00, MARK_SECTOR = 0xFA9E, ROTATE_SECTORS = 0xFADE;
constexpr u16 CONTROLS_SCREEN = 0xFB5E;
constexpr u16 WAIT_VBLANK = 0x8D50, READ_CONTROLLER = 0x8D86, WAIT_FRAMES = 0x8D74;
constexpr u16 DRAW_STRING_LARGE = 0x8AB6, ITEMS_SCREEN = 0xF98E;
constexpr u16 B6 = 0x2800, BUTTON_FLAG = 0x0FE6;

// Runs the guest routines with their waits and drawing replaced. Each replacement appends a short
// text to seen, so a test compares the order of strings and delays as one list. Input comes from
// the frame callback, which writes the dial, button and flag words straight into RAM during the
// wait, and the guest code then reads them as that frame's state.
class SelftestStick : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::string> seen;
    std::function<void(int)> frame;   // runs in every wait_vblank with the frame number
    // Raised before frame runs, so the first frame is number 1 and a script can use 0 to mean no
    // frame.
    int frames = 0;

    void add(std::string s) { seen.push_back(s); }
    void SetUp() override {
        // Seventeen sectors share sixteen bits: entry 16 is 1 << 0 again, the same bit as sector
        // 0. A turn is complete when the collected bits fill the word, so marking either end of
        // the dial counts for both.
        for (int s = 0; s <= 16; ++s) h.image.fixed16(u16(0xFC7C + 2 * s), u16(1u << (s % 16)));
        for (int s = 0; s < 17; ++s) h.image.window16(B6, u16(0x7798 + 8 * s), u16(0x0200 + 6 * s));
        h.stand_in("F", WAIT_VBLANK, [this] {
            ++frames;
            if (frame) frame(frames);
        });
        h.stand_in("F", READ_CONTROLLER);
        // When the replacement runs, R6 points at the return address, so the first argument is the
        // word at R6 + 2.
        h.stand_in("F", WAIT_FRAMES, [this] { add("frames" + std::to_string(h.ram16(u16(T.r[6] + 2)))); });
        h.stand_in("F", DRAW_STRING_LARGE, [this] { add("s" + std::to_string(T.r[0])); });
        // Neither bank word is B6, so a routine that needs that page has to select it itself.
        h.select_banks(0x3800, 0x3C00);
        T.r[6] = 0x0F00;
    }
    void call(u16 pc, std::initializer_list<u16> args = {}) {
        // R1 to R5 get recognisable values that the routine must hand back unchanged; R0 is left
        // out of the check. R6 must come back still below the arguments, two bytes for each,
        // because removing them is the caller's job.
        for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x700 + r);
        T.r[6] = 0x0F00;
        h.push_args(args);
        ASSERT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], 0x0F00 - 2 * args.size());
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x700 + r)) << "R" << r;
    }
};

TEST_F(SelftestStick, MarkerIsATwoByTwoBlockInsideTheEntrysCorner) {
    h.set_ram16(ram::text_attr, 0x4012);
    // Starting from page 3 shows that the marker selects page 0 before it writes.
    h.board().select_video_page(3);
    for (u16 sector : {0, 5, 16}) {
        T.r[1] = 0x1111;
        call(MARK_SECTOR, {sector});
        // The table entry is a byte offset, and 0x82 bytes are one row of 64 words plus one word.
        // For sector 5, 0x0200 + 30 + 0x82 is 672, word 336: row 5, column 16, one cell in from
        // the entry's corner at row 4, column 15.
        const u16 at = u16((0x0200 + 6 * sector + 0x82) / 2);
        for (u16 k : {0, 1, 64, 65}) EXPECT_EQ(h.board().alpha_ram[at + k], 0x4097) << sector;
        EXPECT_EQ(h.board().alpha_ram[at + 2], 0) << sector;
        EXPECT_EQ(h.board().video_page, 0);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), B6);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(B6));
    }
}

TEST_F(SelftestStick, SectorOfEachAngle) {
    std::vector<u16> marked;
    h.stand_in("F", MARK_SECTOR, [&] { marked.push_back(h.ram16(u16(T.r[6] + 2))); });
    struct Case {
        u16 angle, sector;
    };
    // The cases sit on both sides of the sector borders and follow (angle + 4) / 9, rounded down:
    // 13 gives 17 / 9 = 1 and 14 gives 18 / 9 = 2. The ends are short, 0 to 4 and 140 to 143, and
    // together make one full sector of nine counts.
    const Case cases[] = {{0, 0},   {4, 0},    {5, 1},    {13, 1},   {14, 2},   {36, 4},
                          {72, 8},  {76, 8},   {77, 9},   {130, 14}, {131, 15}, {139, 15},
                          {140, 16}, {143, 16}};
    for (const Case& c : cases) {
        marked.clear();
        seen.clear();
        frames = 0;
        frame = [&](int) {
            h.set_ram16(ram::dial_angle, c.angle);
            h.set_ram8(BUTTON_FLAG, 1);   // one frame only
        };
        call(ROTATE_SECTORS, {1});
        EXPECT_EQ(marked, std::vector<u16>{c.sector}) << c.angle;
        // The pass only reads the flag. The screen that called it must still find it set in order
        // to leave, and clears it then.
        EXPECT_EQ(h.ram8(BUTTON_FLAG), 1) << "left set";
        EXPECT_EQ(seen, std::vector<std::string>{"s139"});
    }
}

TEST_F(SelftestStick, FullTurnMarksEverySectorOnceAndEnds) {
    std::vector<u16> marked;
    h.stand_in("F", MARK_SECTOR, [&] { marked.push_back(h.ram16(u16(T.r[6] + 2))); });
    // Angles 143 down to 0, two a frame, with the jump button down in frame 3.
    frame = [&](int n) {
        // Two counts a frame cannot jump over a sector, which is at least four counts wide. Frame
        // 65 gives angle 15, still sector 2, and frame 66 gives 13, sector 1.
        h.set_ram16(ram::dial_angle, u16(143 - 2 * (n - 1)));
        h.set_ram8(ram::input_bits, n == 3 ? 0x40 : 0);
    };
    call(ROTATE_SECTORS, {0xFFFF});
    // Sector 16 (bit 0) comes first, so sector 0 is not marked again.
    std::vector<u16> want = {16};
    for (int s = 15; s >= 1; --s) want.push_back(u16(s));
    EXPECT_EQ(marked, want);
    EXPECT_EQ(frames, 66);  // angle 13 (sector 1) is reached in frame 66
    // Each frame adds one string, so index 2 is frame 3: string 11 with the button down, 139 (11 +
    // 128) with it up.
    EXPECT_EQ(seen[2], "s11");
    EXPECT_EQ(seen.back(), "frames120");
    EXPECT_EQ(seen[seen.size() - 2], "s5");
}

TEST_F(SelftestStick, SweepOfTheSectorPass) {
    // Two sectors cover every bit: the pass ends in its third frame.
    for (int s = 0; s <= 16; ++s) h.image.fixed16(u16(0xFC7C + 2 * s), s & 1 ? 0xFF00 : 0x00FF);
    h.stand_in("F", WAIT_VBLANK, [this] {
        // The count is kept in guest RAM, where the recorded state includes it. The first wait
        // gives angle 9, sector 1 and bits 0xFF00; the second gives 18, sector 2 and 0x00FF, which
        // completes the word.
        h.set_ram8(0x0700, u8(h.ram8(0x0700) + 1));
        h.set_ram16(ram::dial_angle, u16(9 * h.ram8(0x0700)));
    });
    h.stand_in("F", MARK_SECTOR);
    testsupport::SweepOptions o;
    o.setup = [this] {
        T.r[6] = 0x0F00;
        h.push_args({1});
    };
    o.irq.body = [this] { h.set_ram8(0x0702, u8(h.ram8(0x0702) + 1)); };
    auto sweep = h.sweep(ROTATE_SECTORS, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_EQ(sweep.plain_state.ram[0x0700], 2);
    testsupport::Ignore ignore;
    // The interrupt body counts its own runs here, a number that may differ between runs of the
    // sweep without meaning a change in the routine.
    ignore.ram = {{0x0702, 0x0702}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

TEST_F(SelftestStick, CentringWaitsForSixStillFramesWithin32To40) {
    // Already centred: back at once.
    h.set_ram16(ram::dial_angle, 36);
    call(CENTER_ROTARY);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(frames, 0);

    struct Case {
        int turn_frame;  // a one-count turn in this frame (0: none)
        int frames;
    };
    // The angle enters the range in frame 4, so six still frames end in frame 9. With a turn in
    // frame 6 the count starts again at frame 7 and ends in frame 12, although the angle itself
    // stays at 36: stillness is judged from dial_turn.
    for (const Case c : {Case{0, 9}, Case{6, 12}}) {
        seen.clear();
        frames = 0;
        h.set_ram16(ram::dial_angle, 41);
        frame = [&](int n) {
            h.set_ram16(ram::dial_angle, n <= 3 ? 41 : 36);
            h.set_ram16(ram::dial_turn, n == c.turn_frame ? 1 : 0);
            h.set_ram8(ram::input_bits, n == 2 ? 0x40 : 0);
        };
        call(CENTER_ROTARY);
        EXPECT_EQ(frames, c.frames);
        std::vector<std::string> want = {"s0", "s7"};
        for (int n = 1; n <= c.frames; ++n) want.push_back(n == 2 ? "s11" : "s139");
        for (auto s : {"s128", "s135", "s1", "frames120", "s129"}) want.push_back(s);
        EXPECT_EQ(seen, want);
    }

    // The self-test button leaves with its flag set.
    seen.clear();
    frames = 0;
    // Angle 50 never comes into range, so only the flag can end the wait, and the closing strings
    // are not drawn.
    h.set_ram16(ram::dial_angle, 50);
    frame = [&](int n) {
        if (n == 4) h.set_ram8(BUTTON_FLAG, 1);
    };
    call(CENTER_ROTARY);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(h.ram8(BUTTON_FLAG), 1);
    EXPECT_EQ(seen.back(), "s139");
}

TEST_F(SelftestStick, ScreenCalibratesSettlesAndAlternatesThePasses) {
    h.stand_in("F", ITEMS_SCREEN, [this] { add("items"); });
    h.stand_in("F", CENTER_ROTARY, [this] { add("centre"); });
    int passes = 0;
    h.stand_in("F", ROTATE_SECTORS, [&] {
        // Read as signed, the argument shows the direction of the pass: 1 and -1 in turn, starting
        // with 1.
        add("turn " + std::to_string(s16(h.ram16(u16(T.r[6] + 2)))));
        if (++passes == 3) h.set_ram8(BUTTON_FLAG, 1);
    });
    h.set_ram8(ram::dial_calibrated, 1);  // cleared on entry: calibrated again
    // Calibrated in frame 3; still from frame 4, but a turn in frame 6 restarts the count, so
    // the stillness ends in frame 12.
    frame = [&](int n) {
        if (n == 3) h.set_ram8(ram::dial_calibrated, 1);
        h.set_ram16(ram::dial_turn, n == 6 ? 0xFFFF : 0);
    };
    call(CONTROLS_SCREEN);
    EXPECT_EQ(frames, 3 + 9);
    const std::vector<std::string> want = {
        "items", "s2", "s3", "s8", "s139", "s139", "s139", "s9", "frames120",
        "items", "centre", "s4", "s10", "turn 1",
        "items", "centre", "s4", "s6", "turn -1",
        "items", "centre", "s4", "s10", "turn 1"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(h.ram8(BUTTON_FLAG), 0);

    // The self-test button during calibration ends the screen there.
    seen.clear();
    frames = 0;
    // The calibrated byte is still 1 from the first run. Since the callback does not set it again,
    // reaching frame 2 also shows that the screen cleared it on entry.
    frame = [&](int n) {
        if (n == 2) h.set_ram8(BUTTON_FLAG, 1);
    };
    call(CONTROLS_SCREEN);
    EXPECT_EQ(seen, (std::vector<std::string>{"items", "s2", "s3", "s8", "s139", "s139"}));
    EXPECT_EQ(h.ram8(BUTTON_FLAG), 0);
}

}  // namespace
