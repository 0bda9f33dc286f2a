// Window-B park loading: the four parks of the level world loaded at their steps, the park
// step decisions, the park start screen by view position, the demo scenes and the game start.
#include "bankb_support.h"
#include "logic/steps.h"
#include "support/level_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using bankbtest::ParkTables;
using testsupport::LogicHarness;
using t11rt::T;
namespace ram = logic::ram;
using Calls = std::vector<std::pair<u16, std::vector<u16>>>;

constexpr u16 BANK_A7 = 0x3800;
constexpr u16 BANK_B3 = 0x3C00;

// Runs routines by address on a harness whose callees are replaced by recorders. SetUp builds the
// ROM contents, a test sets RAM and step, run makes the call, and only or rec.calls() gives the
// logged calls to compare.
class BankBLoad : public testing::Test {
protected:
    LogicHarness h;
    bankbtest::CallLog rec{h};
    u16 step = 0;

    void SetUp() override {
        // The level world's image under the park tables.
        const testsupport::LevelWorld world;
        ASSERT_EQ(world.rom.main_rom.size(), h.rom.main_rom.size());
        std::copy(world.rom.main_rom.begin(), world.rom.main_rom.end(), h.rom.main_rom.begin());
        // The tables go in after the copy, which covers the whole of main_rom and would otherwise
        // overwrite them.
        ParkTables::put(h.image);
        h.image.fixed_bytes(0xFC74, {1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80});
        h.image.window8(0x2400, 0x4649, 9);  // freshness refill of step 0
        // The last number is how many argument words are logged per call and has to agree with the
        // expected lists: 0x8328, recorded with 6, logs six words, and a routine recorded with 0
        // logs an empty list.
        for (u16 pc : {0xD0F4, 0xBA2E, 0xD052, 0x8D50, 0x81AA, 0x8F74, 0xA8FE, 0x820C, 0xDC24,
                       0xE6FE, 0x8AB6, 0xCFD6, 0xD19C})
            rec.record("F", pc, 0);
        for (u16 pc : {0xA9FC, 0xEEE6, 0x8E78}) rec.record("F", pc, 1);
        rec.record("F", 0xEAD4, 2);
        rec.record("F", 0xA974, 3);
        rec.record("F", 0x8328, 6);
        // The result is read at the time of the call, so a test changes the step by assigning the
        // member and need not record the routine again.
        rec.record("F", 0x90BA, 0, [this] { return step; });
        rec.record("A7", 0x4D30, 2);
        rec.record("A7", 0x419A, 0);
        rec.record("A5", 0x4000, 3);
        rec.record("B3", 0x7446, 0);
        rec.record("B3", 0x79D4, 0);
    }
    // Runs a routine that takes no arguments. The stack pointer and the copy of bank A must come
    // back as they were, which catches an unbalanced push or a bank left switched. A failing
    // ASSERT leaves run alone; the calling test goes on.
    void run(u16 pc) {
        h.select_banks(BANK_A7, BANK_B3);
        T.r[6] = 0x0F00;
        const auto r = h.call(pc);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), BANK_A7);
    }
    // Keeps the call order, so a comparison proves the order among the listed routines and that
    // they were not called more often, but says nothing about other calls.
    Calls only(std::initializer_list<u16> pcs) {
        Calls v;
        for (const auto& c : rec.calls())
            if (std::find(pcs.begin(), pcs.end(), c.first) != pcs.end()) v.push_back(c);
        return v;
    }
};

TEST_F(BankBLoad, FourParksLoadTheirLayoutAtTheirStep) {
    const u16 names[4] = {0x7602, 0x760E, 0x761A, 0x7626};
    const u16 intros[4] = {0x7646, 0x7650, 0x7662, 0x7658};
    for (int p = 0; p < 4; ++p) {
        // Step 2 must come before step 7: its run sets the visit bit that keeps the introduction
        // out of the step 7 run.
        for (int s : {2, 7}) {
            SCOPED_TRACE(testing::Message() << "park " << p << " step " << s);
            rec.log.clear();
            step = u16(s);
            h.set_ram8(ram::park_number, u8(p));
            if (s == 2) h.set_ram8(ram::park_mode_words + 5, 0);  // first visit
            h.set_ram8(ram::not_playing, 0);
            h.set_ram16(ram::park_countdown, 0);
            h.set_ram16(ram::view_window.at(2), 0x1234);
            h.set_ram8(ram::landing_flag, 0);
            for (int k = 0; k < 32; ++k) h.set_ram8(u16(ram::stage_scores + k), 7);
            run(0x6A6E);
            const int i = 6 * p + ParkTables::layout(s);
            EXPECT_EQ(only({0x8328}),
                      (Calls{{0x8328, {ParkTables::start_a(i), ParkTables::start_b(i),
                                       ParkTables::start_c(p), u16(p + 1), ParkTables::start_d(i),
                                       ParkTables::start_e(i)}}}));
            const int r = ParkTables::record(p, s);
            // The table holds the thresholds of parks 2 and 3 in units of 64 and 32: a table value
            // of 5 must arrive in RAM as 320 or 160.
            const int mult[4] = {1, 1, 64, 32};
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(h.ram16(u16(ram::medal_thresholds.at(1 + k))),
                          ParkTables::threshold(r, k) * mult[p]);
            // Parks 0 and 1 get their time in park_timer, parks 2 and 3 in park_countdown, and the
            // other word must be 0. The test does not reset park_timer between runs, so a time
            // left by the run before has to be cleared by the routine.
            EXPECT_EQ(h.ram16(ram::park_timer), p < 2 ? ParkTables::park_time(p, s) : 0);
            EXPECT_EQ(h.ram16(ram::park_countdown), p < 2 ? 0 : ParkTables::seconds(p, s));
            // For parks 0 and 1 this word is the layout entry. For parks 2 and 3 it is the fourth
            // threshold, halved in park 3 with the fraction dropped, so 9 would give 4.
            const int target = p < 2 ? i : ParkTables::threshold(r, 3) >> (p == 3 ? 1 : 0);
            EXPECT_EQ(h.ram16(ram::park_mode_words.at(3)), target);
            EXPECT_EQ(h.ram16(ram::park_mode_words.at(0)), 0x1234);
            EXPECT_EQ(h.ram8(ram::stage_scores), p == 2 ? 0 : 3);
            EXPECT_EQ(h.ram8(ram::landing_flag), p == 3 ? 1 : 0);
            EXPECT_EQ(h.ram16(ram::palette_mailbox), 0xDC3C);
            EXPECT_EQ(h.ram16(ram::palette_job_args), 2);
            Calls box;
            if (p >= 2) box = {{0x4D30, {0x7702, 0}}, {0x79D4, {}}};
            EXPECT_EQ(only({0x4D30, 0x79D4}), box);
            // The introduction only on the first visit of the game.
            Calls messages = {{0xA974, {names[p], 240, 0}},
                              {0xA974, {u16(p < 2 ? 0x7632 : 0x763A), 244, 0}}};
            if (s == 2) messages.push_back({0xA974, {intros[p], 300, 0}});
            EXPECT_EQ(only({0xA974}), messages);
            EXPECT_EQ(h.ram16(ram::state_timer), s == 2 ? 600 : 360);
            EXPECT_EQ(h.ram8(ram::park_state), 2);
            EXPECT_EQ(h.ram8(ram::redraw_flags) & 4, 4);
            EXPECT_EQ(h.ram8(ram::park_mode_words + 5), 1 << p);
        }
    }
    // No introduction while no one plays.
    rec.log.clear();
    // Park 3 and step 7 remain from the loop. With the visit byte cleared this counts as a first
    // visit again, so not_playing alone holds the introduction back, and the visit must not be
    // marked.
    h.set_ram8(ram::park_mode_words + 5, 0);
    h.set_ram8(ram::not_playing, 1);
    run(0x6A6E);
    EXPECT_EQ(only({0xA974}).size(), 2u);
    EXPECT_EQ(h.ram8(ram::park_mode_words + 5), 0);
}

// A negative step_override is a waiting step, a positive one a fixed step. A medal in the latest
// turn, of either player in a game of two, turns -2 into 2. A call that finds circuit_parks at 3
// wraps it to 0 and sets the next step waiting, so 5 becomes -6, while 10 becomes -10.
TEST_F(BankBLoad, ParkStepDecisions) {
    struct Case {
        const char* what;
        u8 circuit, medal, other_medal, two;
        s8 override_before;
        u16 level;
        s8 override_after;
        u8 circuit_after;
    };
    const Case cases[] = {
        {"no medal: the waiting step stays", 0, 0, 0, 0, -3, 3, -3, 1},
        {"medal fixes the waiting step", 1, 0x40, 0, 0, -4, 4, 4, 2},
        {"medal at the circuit's end: next step", 3, 0x40, 0, 0, -4, 4, -5, 0},
        {"fixed step stays in the circuit", 0, 0, 0, 0, 5, 5, 5, 1},
        {"fixed step at the circuit's end: next", 3, 0, 0, 0, 5, 5, -6, 0},
        {"step 10 is the last", 3, 0, 0, 0, 10, 10, -10, 0},
        {"step 1 fixes itself", 0, 0, 0, 0, -1, 1, 1, 1},
        {"the other player's medal counts", 1, 0, 0x80, 1, -2, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.set_ram8(ram::circuit_parks, c.circuit);
        h.set_ram8(ram::turns_played, 3);
        // 0x15 fills the bits below the two medal bits, so a routine that tested the whole byte
        // for nonzero would see a medal in the rows without one.
        h.set_ram8(ram::medal_levels + 3, u8(c.medal | 0x15));
        h.set_ram8(ram::other_player_block + (ram::medal_levels - ram::player_block) + 3, c.other_medal);
        h.set_ram8(ram::game_mode_flag, c.two);
        h.set_ram8(ram::step_override, u8(c.override_before));
        h.set_ram8(ram::flow_park_bits, 0x0F);
        h.set_ram8(ram::not_playing, 0);
        step = c.level;
        run(0x7140);
        EXPECT_EQ(s8(h.ram8(ram::step_override)), c.override_after);
        EXPECT_EQ(h.ram8(ram::park_step), std::abs(c.override_after));
        EXPECT_EQ(T.r[0], std::abs(c.override_after));
        EXPECT_EQ(h.ram8(ram::circuit_parks), c.circuit_after);
        EXPECT_EQ(h.ram8(ram::flow_park_bits), c.circuit_after == 0 ? 0 : 0x0F);
        EXPECT_EQ(h.ram8(ram::not_playing), c.circuit_after == 0 ? 1 : 0);
    }
}

// The step block by the view position (difficulty_step), the countdown halved unless the flow
// byte names that block, the open parks' blocks, and the time block.
TEST_F(BankBLoad, ParkStartScreenByViewPosition) {
    // Bit v of the flow byte decides the countdown: 0x90 has bit 4 set and v is 4, so the 9 of
    // step 3 stays, while 0x80 lacks bit 0 for v 0 and the 9 is halved to 4.
    struct Case {
        u16 column, row;
        u8 flow;
        u16 timer;
        int v;
        s16 countdown;
    };
    for (const Case& c : {Case{200, 5, 0x90, 10, 4, 9}, Case{100, 2, 0x80, 0, 0, 4},
                          Case{160, 9, 0x20, 3, 5, 9}, Case{0, 4, 0x00, 3, 1, 4}}) {
        SCOPED_TRACE(c.v);
        rec.log.clear();
        h.set_ram16(ram::view_window.at(0), c.column);
        h.set_ram16(ram::view_window.at(2), c.row);
        h.set_ram8(ram::park_flow_bits, c.flow);
        h.set_ram8(ram::park_step, 3);
        h.set_ram16(ram::player_timer, c.timer);
        h.stand_in_args("F", 0xE6FE, [this](const logic::Args&) {
            rec.log.push_back({0xE6FE, {}});
            return u16(0x0A);  // parks 2 and 4
        });
        run(0x71DA);
        // The blocks lie 8 bytes apart, so v 4 means 0x5E26. The park blocks come from the highest
        // bit down: the 0x0A returned above gives bit 3 at +24 before bit 1 at +8.
        Calls blocks = {{0xEAD4, {u16(0x5E06 + 8 * c.v), 0}}, {0xEAD4, {0x5E36 + 24, 0}},
                        {0xEAD4, {0x5E36 + 8, 0}}, {0xEAD4, {u16(c.timer ? 0x5DEE : 0x5F06), 1}}};
        EXPECT_EQ(only({0xEAD4}), blocks);
        EXPECT_EQ(only({0x8AB6}).size(), c.timer ? 1u : 0u);
        EXPECT_EQ(s16(h.ram16(ram::park_countdown)), c.countdown);
        EXPECT_EQ(h.ram8(ram::park_flow_bits), c.flow & 0x7F);
        EXPECT_EQ(only({0xA9FC, 0xDC24, 0x4D30}),
                  (Calls{{0xDC24, {}}, {0xA9FC, {0x75D6}}, {0x4D30, {0x76FC, 0}}}));
        EXPECT_EQ(h.ram8(ram::countdown_frames), 60);
        EXPECT_EQ(h.ram8(ram::sound_level), 3);
        EXPECT_EQ(h.ram8(ram::redraw_flags) & 0x10, 0x10);
    }
    // Step 10 and a mismatch: 2 halved is 1, raised to 2.
    h.set_ram8(ram::park_step, 10);
    // The view position of the last case remains, so v is still 1, and a flow byte of 0 has bit 1
    // clear.
    h.set_ram8(ram::park_flow_bits, 0);
    run(0x71DA);
    EXPECT_EQ(h.ram16(ram::park_countdown), 2);
}

TEST_F(BankBLoad, DemoScenesAndTheGameStart) {
    h.image.window_bytes(BANK_A7, 0x5666, {1, 2, 3, 4, 5, 6, 7, 8});
    h.select_banks(BANK_A7, BANK_B3);
    T.r[6] = 0x0F00;
    // The argument 1 picks entry 1 from each half of the eight bytes, 2 and 6. The helper run does
    // not fit here, since the routine leaves the argument on the stack and the pointer ends one
    // word lower, at 0x0EFE.
    h.push_args({1});
    ASSERT_TRUE(h.call(0x6A1C).finished);
    EXPECT_EQ(T.r[6], 0x0EFE);
    EXPECT_EQ(rec.calls(), (Calls{{0x4000, {0, 2, 6}}, {0xEEE6, {4}}, {0xBA2E, {}}, {0xCFD6, {}},
                                  {0xD19C, {}}}));
    EXPECT_EQ(rec.log[0].bank_a, 0x1800);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), BANK_A7);

    rec.log.clear();
    h.set_ram8(ram::game_mode_flag, 1);
    run(0x654C);
    EXPECT_EQ(rec.calls(), (Calls{{0x419A, {}}, {0x8D50, {}},
                                  {0x8328, {0x3800, 0x5000, 0, 7, 3, 6}}, {0x81AA, {}},
                                  {0x8F74, {}}, {0x8E78, {0x43}}, {0xA9FC, {0x78AC}},
                                  {0xA9FC, {0x75EA}}, {0x4D30, {0x76FC, 0}}, {0x79D4, {}}}));
    EXPECT_EQ(h.ram16(ram::next_scroll_y), 0xE000);
    EXPECT_EQ(h.ram16(ram::park_countdown), 8);
    EXPECT_EQ(h.ram8(ram::countdown_frames), 60);
    EXPECT_EQ(h.ram16(ram::palette_job_args), 13);
    EXPECT_EQ(h.ram16(ram::palette_job_args + 2), 2);
}

TEST_F(BankBLoad, PreemptionSweepOfTheParkStartScreen) {
    h.stand_in_args("F", 0xE6FE, [](const logic::Args&) { return u16(0x0F); });
    testsupport::SweepOptions o;
    // The routine changes some of its own inputs, for example bit 7 of park_flow_bits, so they are
    // written again here with the banks and the stack. Runs can be compared only from the same
    // start.
    o.setup = [this] {
        h.select_banks(BANK_A7, BANK_B3);
        T.r[6] = 0x0F00;
        h.set_ram16(ram::view_window.at(0), 170);
        h.set_ram16(ram::view_window.at(2), 5);
        h.set_ram8(ram::park_step, 4);
        h.set_ram8(ram::park_flow_bits, 0x80);
        h.set_ram16(ram::player_timer, 1);
    };
    o.irq.body = [this] { h.set_ram8(ram::vblank_flag, u8(h.ram8(ram::vblank_flag) + 1)); };
    const auto sweep = h.sweep(0x71DA, o);
    ASSERT_TRUE(sweep.plain.finished);
    // Without a lower bound the comparison below would also pass with no interrupted runs.
    EXPECT_GT(sweep.runs.size(), 60u);
    testsupport::Ignore ig;
    ig.ram = {{ram::vblank_flag, ram::vblank_flag}};
    testsupport::expect_sweep_unchanged(sweep, ig);
}

}  // namespace
