// Landing score: random landings over random score tables, judged by a python model of the
// scoring rules; the hazard fix changes results but never the cycle count.
#include "logic/ram_map.h"
#include "support/files.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

namespace {

using testsupport::LogicHarness;
namespace ram = logic::ram;
using t11rt::T;

// Checks the landing routine at 0x7ADA against a Python model, and those at 0x7E44 and 0x7E98
// against worked cases. Random tables go into the ROM image and, as hex, into the first line of a
// case file; the lines after it hold one case's inputs each. The machine runs a case twice, with
// g_fix_hazard_bonus as the case asks and then inverted: the first outcome is compared with the
// model, the second serves the cycle check. Hooks on 0xF064 and 0xEF24 catch the result shown and
// the points paid.
constexpr u16 BANK_SCORE = 0x2400;

std::string hex(const std::vector<u8>& b) {
    std::string s;
    char x[3];
    for (u8 v : b) {
        std::snprintf(x, sizeof x, "%02x", v);
        s += x;
    }
    return s;
}

TEST(LandingScore, RandomLandingsMatchThePythonModel) {
    LogicHarness h;
    // The model reads the drawn values from the file and does not depend on the generator. Adding
    // or moving a pick call changes the draws that follow it.
    std::mt19937 rng(24);
    auto pick = [&](int lo, int hi) { return int(std::uniform_int_distribution<int>(lo, hi)(rng)); };

    // Holds 0x4500 to 0x46FF, so an index is the address less 0x4500: 0x45D1 is entry 0xD1.
    std::vector<u8> tables(0x200);
    for (u8& b : tables) b = u8(pick(0, 6));  // small terms keep sums inside the rows' reach
    // pick includes both ends, so pick(0, 2) is nonzero two times in three; the remaining third of
    // these bytes is 1.
    for (int k = 0; k < 11; ++k) tables[0x4570 - 0x4500 + k] = u8(pick(0, 2) ? pick(0, 255) : 1);
    // The even entries of the hazard table give no bonus, which lets enough cases reach the cycle
    // check below.
    for (int k = 0; k < 16; k += 2) tables[0x45B1 - 0x4500 + k] = 0;
    for (int k = 0; k < 11; ++k) tables[0x4649 - 0x4500 + k] = u8(pick(1, 4));
    for (int r = 0; r < 120; ++r)  // result rows: mostly 0-12, some negative
        tables[0x45D1 - 0x4500 + r] = u8(pick(0, 9) == 0 ? -1 : pick(0, 12));
    for (int r = 0; r < 21; ++r) tables[0x4584 - 0x4500 + r] = u8(pick(0, 9) ? pick(0, 12) : -1);
    for (int k = 0; k < 0x200; ++k) h.image.window8(BANK_SCORE, u16(0x4500 + k), tables[size_t(k)]);
    std::vector<u16> points;
    for (int r = 0; r < 10; ++r) points.push_back(u16(pick(1, 5000)));
    h.image.fixed_words(0xFCFC, points);

    // -1000 marks a hook that was not called, so that a call with 0 or -1 can be told from no
    // call.
    int step = 0, shown_arg = -1000, score_arg = -1000;
    h.stand_in_args("F", 0x90BA, [&](const logic::Args&) { return u16(step); });
    // The argument lies above the return address, at sp + 2. It is recorded before the limit: 12
    // is kept as 12 but returned as 9.
    h.stand_in_args("F", 0xF064, [&](const logic::Args& a) {
        const s16 r = s16(t11rt::rw(a.sp + 2));
        shown_arg = r;
        return u16(h.ram8(ram::level) == 7 || r < 0 ? -1 : r > 9 ? 9 : r);
    });
    h.stand_in_args("F", 0xEF24, [&](const logic::Args& a) {
        score_arg = t11rt::rw(a.sp + 2);
        return u16(0x1234);
    });

    std::ostringstream in, got;
    in << "T " << hex(tables);
    for (u16 p : points) {
        char w[8];
        std::snprintf(w, sizeof w, " %04x", p);
        in << w;
    }
    in << '\n';
    int same_outcome = 0;
    // Repeated entries raise their share: level 4 comes up in two of seven draws, tile 0 in three
    // of eight. Level 3 is not drawn; the next test covers it.
    const int levels[] = {0, 1, 2, 4, 4, 5, 7};
    const int tiles[] = {0, 0, 0, 18, 11, 19, 15, 15};
    constexpr int CASES = 408;
    for (int i = 0; i < CASES; ++i) {
        std::ostringstream c;
        const int level = levels[pick(0, 6)];
        const int lf = pick(0, 3) == 0, lm = pick(0, 1) ? 0 : pick(0, 255), pstep = pick(0, 10);
        step = pick(0, 10);
        // The takeoff frame may wrap: frame 10 with air time 50 stores 65496, and the 16-bit
        // difference is 50 again.
        const int rot = pick(-1300, 1300), frame = pick(0, 65535),
                  air_time = i < 400 ? pick(0, 80) : 124 + 10 * (i - 400);  // the last: past 15 air units
        const int theight = pick(0, 0x7FFF), oheight = pick(0, 0x7FFF);
        const int speed = pick(-5, 5), tspeed = pick(-5, 5), sstate = pick(0, 12) == 0;
        const int tile = tiles[pick(0, 7)], terrain = pick(0, 2) ? 0 : 24, air = pick(1, 2);
        // Three draws in four stay within 0 to 4, around the step from entry 0 to entry 1 of the
        // hazard table.
        const int hz = pick(0, 3) ? pick(0, 4) : pick(0, 200), mom = pick(0, 128);
        const int refill = pick(1, 3), facing = pick(0, 15), tdir = pick(0, 15), tf = pick(0, 5);
        const int pp = pick(0, 30000), fix = pick(0, 1);
        std::vector<u8> cnt;
        for (int k = 0; k < 32; ++k) cnt.push_back(u8(pick(0, 4)));
        // Signed values are written as 16-bit words, the form in which RAM holds them.
        c << "level=" << level << " lf=" << lf << " lm=" << lm << " step=" << step
          << " pstep=" << pstep << " rot=" << u16(rot) << " frame=" << frame
          << " tframe=" << u16(frame - air_time) << " theight=" << theight
          << " oheight=" << oheight << " speed=" << u16(speed) << " tspeed=" << u16(tspeed)
          << " sstate=" << sstate << " tile=" << tile << " terrain=" << terrain << " air=" << air
          << " hz=" << hz << " mom=" << mom << " refill=" << refill << " facing=" << facing
          << " tdir=" << tdir << " tf=" << tf << " pp=" << pp << " fix=" << fix
          << " cnt=" << hex(cnt);
        in << c.str() << '\n';

        s64 cycles[2] = {0, 0};
        std::string line[2];
        for (int pass = 0; pass < 2; ++pass) {
            const bool flag = pass == 0 ? fix : !fix;
            h.machine->reset();
            h.select_banks(0x3800, 0x3C00);
            h.set_ram8(ram::level, u8(level));
            h.set_ram8(ram::landing_flag, u8(lf));
            h.set_ram8(ram::landing_mode, u8(lm));
            h.set_ram8(ram::park_step, u8(pstep));
            h.set_ram16(ram::takeoff_values.at(1), u16(rot));
            h.set_ram16(ram::frame_count, u16(frame));
            h.set_ram16(ram::takeoff_snapshot.at(2), u16(frame - air_time));
            h.set_ram16(ram::takeoff_snapshot.at(0), u16(theight));
            h.set_ram16(ram::obj_height, u16(oheight));
            h.set_ram16(ram::skater_speed, u16(speed));
            h.set_ram16(ram::takeoff_snapshot.at(1), u16(tspeed));
            h.set_ram8(ram::skater_state, u8(sstate));
            h.set_ram8(ram::tile_events, u8(tile));
            h.set_ram8(ram::terrain_code, u8(terrain));
            h.set_ram8(ram::skater_air, u8(air));
            h.set_ram16(ram::hazard_frames, u16(hz));
            h.set_ram8(ram::momentum, u8(mom));
            h.set_ram8(ram::freshness_refill, u8(refill));
            h.set_ram8(ram::skater_facing, u8(facing));
            h.set_ram16(ram::takeoff_snapshot.at(3), u16(tdir));
            h.set_ram8(ram::text_flash, u8(tf));
            h.set_ram16(ram::park_points, u16(pp));
            // The routine can change the counters, so they are written again for each pass;
            // otherwise the two runs would not start alike.
            for (int k = 0; k < 32; ++k) h.set_ram8(ram::stage_scores + k, cnt[size_t(k)]);
            logic::g_fix_hazard_bonus = flag;
            // Without this a run that shows nothing would report the previous value.
            shown_arg = score_arg = -1000;
            T.r[6] = 0x0F00;
            const auto run = h.call(0x7ADA);
            // Cleared before the ASSERT, which leaves the test when it fails and would otherwise
            // leave the global flag set for later tests.
            logic::g_fix_hazard_bonus = false;
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(T.r[6], 0x0F00);
            EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
            EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
            cycles[pass] = run.cycles;
            std::ostringstream o;
            std::vector<u8> now;
            for (int k = 0; k < 32; ++k) now.push_back(h.ram8(ram::stage_scores + k));
            // The lines are compared as text, so fields and order must match the model's output.
            // Only bit 2 of redraw_flags is reported.
            o << "obj=" << (shown_arg == -1000 ? std::string("none") : std::to_string(shown_arg))
                << " score=" << (score_arg == -1000 ? std::string("none") : std::to_string(score_arg))
                << " pp=" << h.ram16(ram::park_points) << " rf=" << (h.ram8(ram::redraw_flags) & 4)
                << " mom=" << int(h.ram8(ram::momentum))
                << " refill=" << int(h.ram8(ram::freshness_refill))
                << " lm=" << int(h.ram8(ram::landing_mode))
                << " lf=" << int(h.ram8(ram::landing_flag))
                << " tf=" << int(h.ram8(ram::text_flash)) << " cnt=" << hex(now);
            line[pass] = o.str();
        }
        // Only the first pass ran with the flag value that the file gives the model.
        got << line[0] << '\n';
        // The fix costs nothing: where it leaves the outcome alone the cycles are the same.
        // The fix costs nothing: with no hazard bonus and the same outcome (the limit of 39 can
        // change a result) both runs take the same cycles.
        if (tables[size_t(0x45B1 - 0x4500 + std::min((hz + 4) >> 3, 15))] == 0 &&
            line[0] == line[1]) {
            // The table index is the hazard frames over 8, rounded and held to 15: 3 gives entry
            // 0, 4 gives 1, 12 gives 2, and 200 gives 25, so 15.
            EXPECT_EQ(cycles[0], cycles[1]) << c.str();
            ++same_outcome;
        }
    }
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::write_text(dir.file("cases.txt"), in.str()));
    std::string want;
    ASSERT_EQ(testsupport::run_python("logic/landing_oracle.py", {dir.file("cases.txt")}, &want), 0);
    std::istringstream cases(in.str()), a(got.str()), b(want);
    std::string c, x, y;
    // Skips the table line, which has no counterpart in the results; after it the three streams
    // run in step.
    std::getline(cases, c);
    int mismatches = 0, lines = 0;
    while (std::getline(cases, c)) {
        std::getline(a, x);
        // If the model prints too few lines, y comes back empty and the case counts as a mismatch.
        std::getline(b, y);
        ++lines;
        // Mismatches are all counted, but only the first five are printed.
        if (x != y && ++mismatches <= 5) ADD_FAILURE() << c << "\n got  " << x << "\n want " << y;
    }
    EXPECT_EQ(lines, CASES);
    EXPECT_EQ(mismatches, 0);
    // The cycle check applies only to cases that qualify; with too few of them it would prove
    // little.
    EXPECT_GT(same_outcome, 60);
}

// The two smaller landing routines on a small table of cases.
TEST(LandingScore, FrameDeltaBonusAndLevelThree) {
    LogicHarness h;
    std::vector<u16> points;
    // Row r pays 100 * (r + 1), so a payment names its row: 1000 is row 9.
    for (int r = 0; r < 10; ++r) points.push_back(u16(100 * (r + 1)));
    h.image.fixed_words(0xFCFC, points);
    // Lists let the comparison catch a missing call as well as a repeated one.
    std::vector<int> shown, scored;
    h.stand_in_args("F", 0xF064, [&](const logic::Args& a) {
        const s16 r = s16(t11rt::rw(a.sp + 2));
        shown.push_back(r);
        return u16(h.ram8(ram::level) == 7 || r < 0 ? -1 : r > 9 ? 9 : r);
    });
    h.stand_in_args("F", 0xEF24, [&](const logic::Args& a) {
        scored.push_back(t11rt::rw(a.sp + 2));
        return u16(0x1234);
    });
    struct Case {
        u8 level;
        u16 frames;
        std::vector<int> shown, scored;
        u16 park_points;
    };
    // The results fit (frames - 30) >> 3: 29 gives -1, 37 gives 0, 102 gives 9 and 200 gives 21.
    // Levels 1 and 2 pay through 0xEF24, while level 3 adds its 300 to park_points.
    const Case cases[] = {
        {0, 29, {-1}, {}, 0},        // under 30 frames: nothing
        {1, 37, {0}, {100}, 0},
        {2, 102, {9}, {1000}, 0},
        {1, 200, {21}, {1000}, 0},   // shown and paid as 9
        {3, 46, {2}, {}, 300},
        {4, 90, {}, {}, 0},          // level 4: not even shown
        {7, 90, {7}, {}, 0},         // level 7: nothing shown or paid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        shown.clear();
        scored.clear();
        h.set_ram8(ram::level, c.level);
        h.set_ram16(ram::saved_frame, 1000);
        h.set_ram16(ram::frame_count, u16(1000 + c.frames));
        h.set_ram16(ram::park_points, 0);
        h.select_banks(0x3800, 0x3C00);
        T.r[1] = 0x4321;
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(0x7E44).finished);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(scored, c.scored);
        EXPECT_EQ(h.ram16(ram::park_points), c.park_points);
        EXPECT_EQ(T.r[1], 0x4321);
        EXPECT_EQ(T.r[6], 0x0F00);
    }

    // Level 3: first-landing bonus 5 for trick kind 6, landing flag 1, air 40 frames (2 units)
    // and a turn of 300 (2 half turns): 5 + 1 + 7 = 13, result 7.
    h.image.window8(0x2000, 0x5F40 + 6, 5);
    // The entry is 8 * air units + half turns, here 8 * 2 + 2 = 18.
    h.image.window8(0x2000, 0x5F00 + 8 * 2 + 2, 7);
    h.set_ram8(ram::level, 3);
    h.set_ram8(ram::skater_state, 0);
    h.set_ram8(ram::trick_kind, 6);
    // The bonus needs a count of 0. The call raises it to 1, so the next landing gets none.
    h.set_ram8(ram::stage_scores + 6, 0);
    h.set_ram8(ram::landing_flag, 1);
    h.set_ram8(ram::skater_flags + 4, 0x40);
    h.set_ram16(ram::frame_count, 540);
    h.set_ram16(ram::takeoff_snapshot.at(2), 500);
    // The sign is dropped: -300 counts as 2 half turns just as 300 does.
    h.set_ram16(ram::takeoff_values.at(1), u16(-300));
    h.set_ram16(ram::park_points, 5);
    // Window A starts on another bank, so the checks after the call show that the routine itself
    // selects 0x3800.
    h.select_banks(0x1800, 0x3C00);
    shown.clear();
    T.r[6] = 0x0F00;
    ASSERT_TRUE(h.call(0x7E98).finished);
    // The sum is halved and rounded up, (13 + 1) >> 1 = 7, and row 7 adds 800 to the 5 points
    // already there.
    EXPECT_EQ(shown, std::vector<int>{7});
    EXPECT_EQ(h.ram16(ram::park_points), 5 + 800);
    EXPECT_EQ(h.ram8(ram::stage_scores + 6), 1);
    EXPECT_EQ(h.ram8(ram::redraw_flags) & 4, 4);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
    EXPECT_EQ(T.r[6], 0x0F00);
    // A second landing of the kind: no bonus; (0 + 1 + 7 + 1) >> 1 = 4.
    shown.clear();
    // Only the log and the stack pointer are set again; the RAM left by the first landing is what
    // this call tests.
    T.r[6] = 0x0F00;
    ASSERT_TRUE(h.call(0x7E98).finished);
    EXPECT_EQ(shown, std::vector<int>{4});
    // Air units and half turns stop at 7: 200 frames (12 units) and a turn of 1500 (10 half
    // turns) read entry 8 x 7 + 7; (0 + 1 + 9 + 1) >> 1 = 5.
    h.image.window8(0x2000, 0x5F00 + 8 * 7 + 7, 9);
    // 700 - 500 = 200 frames. Without the limits the entry would be 8 * 12 + 10 = 106 instead of
    // 63.
    h.set_ram16(ram::frame_count, 700);
    h.set_ram16(ram::takeoff_values.at(1), 1500);
    h.select_banks(0x1800, 0x3C00);
    shown.clear();
    T.r[6] = 0x0F00;
    ASSERT_TRUE(h.call(0x7E98).finished);
    EXPECT_EQ(shown, std::vector<int>{5});
    // A crash scores nothing, and window A still ends on 0x3800.
    h.set_ram8(ram::skater_state, 1);
    h.select_banks(0x1800, 0x3C00);
    shown.clear();
    T.r[6] = 0x0F00;
    ASSERT_TRUE(h.call(0x7E98).finished);
    // The hook is not called at all, unlike the 29-frame case above, which passes it -1.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
}

}  // namespace
