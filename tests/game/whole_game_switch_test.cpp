// The self-test switch turned on while the machine runs: the main loop hands over to the
// operator screens, a kick moves on through them, and the switch turned off restarts the
// program from power-on into attract mode.
#include "whole_game_fixture.h"

#include "support/selftest_world.h"

namespace {

using namespace wholegame;
using testsupport::selftest_string_col;
using testsupport::selftest_string_row;

constexpr u16 ATTR = 0xE000;

// The statistics screen: its title (string 31) and the label of its first count (string 49).
bool statistics_screen(TextLayer const& t) {
    return large_text_at(t, selftest_string_row(31), selftest_string_col(31), "PRESS KICK", ATTR) &&
           large_text_at(t, selftest_string_row(49), selftest_string_col(49), "S", ATTR);
}

TEST_F(WholeGame, SelfTestSwitchDuringAttractAndPlay) {
    struct Case {
        char const* name;
        std::string lead;  // inputs before the switch
        int on;            // the switch turned on
        u8 state, not_playing, level;  // what the RAM shows just before
    };
    Case const CASES[] = {
        {"attract mode", "", 700, 4, 1, 0},
        {"one-player game in the town", std::string(TWO_COINS) + "950 start1 1\n960 start1 0\n", 1800, 0, 0, 0},
    };
    for (Case const& c : CASES) {
        int const on = c.on, screen = on + 200, kick = on + 220, next = on + 280, off = on + 400, back = off + 200;
        auto at = [](int f, std::string const& item) { return std::to_string(f) + " " + item + "\n"; };
        std::string script = c.lead + at(on - 1, "ram before.bin") + at(on, "test 1") + at(screen, "text screen.txt") +
                             at(kick, "kick 1") + at(kick + 10, "kick 0") + at(next, "text next.txt") +
                             at(off, "test 0") + at(back, "ram back.bin") + at(back, "text back.txt") + at(back, "quit");
        GameRun r = run(script);
        expect_clean(r);
        std::vector<u8> before = testsupport::read_bytes(out("before.bin")), after = testsupport::read_bytes(out("back.bin"));
        ASSERT_EQ(before.size(), 0x1000u) << c.name;
        ASSERT_EQ(after.size(), 0x1000u) << c.name;
        EXPECT_EQ(before[GAME_STATE], c.state) << c.name;
        EXPECT_EQ(before[NOT_PLAYING], c.not_playing) << c.name;
        EXPECT_EQ(before[LEVEL], c.level) << c.name;

        TextLayer stats = read_text_layer(out("screen.txt")), moved = read_text_layer(out("next.txt"));
        TextLayer restarted = read_text_layer(out("back.txt"));
        ASSERT_EQ(stats.size(), 48u) << c.name;
        EXPECT_TRUE(statistics_screen(stats)) << c.name;
        EXPECT_FALSE(statistics_screen(moved)) << c.name << ": the kick leaves the statistics screen";
        EXPECT_FALSE(statistics_screen(restarted)) << c.name;

        // Restarted from power-on: attract mode on its first picture screen, as after power-on.
        EXPECT_EQ(after[GAME_STATE], 4) << c.name;
        EXPECT_EQ(after[NOT_PLAYING], 1) << c.name;
        EXPECT_EQ(after[LEVEL], 6) << c.name;
        EXPECT_EQ(after[SOUND_ERROR], 0) << c.name;
    }
}

// Kicks every second through one whole pass of the self-test cycle (the operator screens, then
// the test screens) bring the statistics screen round again, and no screen stops the machine.
TEST_F(WholeGame, SelfTestCycleComesRound) {
    constexpr int ON = 700, FIRST_KICK = 900, KICKS = 20, GAP = 60;
    std::string script = std::to_string(ON) + " test 1\n";
    for (int k = 0; k <= KICKS; ++k) {
        int f = FIRST_KICK + k * GAP;
        script += std::to_string(f - 2) + " text k" + std::to_string(k) + ".txt\n";
        if (k < KICKS) script += std::to_string(f) + " kick 1\n" + std::to_string(f + 8) + " kick 0\n";
    }
    script += std::to_string(FIRST_KICK + KICKS * GAP) + " quit\n";
    GameRun r = run(script);
    expect_clean(r);
    std::set<std::vector<std::vector<u16>>> screens;
    int labelled = 0;  // screens with the switch-settings second page's ten labels
    for (int k = 0; k <= KICKS; ++k) {
        TextLayer t = read_text_layer(out("k" + std::to_string(k) + ".txt"));
        ASSERT_EQ(t.size(), 48u) << k;
        EXPECT_EQ(statistics_screen(t), k == 0 || k == KICKS) << k;
        screens.insert(t);
        bool labels = true;
        for (int n = 92; n <= 101; ++n)
            labels &= large_text_at(t, testsupport::message_string_row(n), testsupport::message_string_col(n),
                                    testsupport::message_text(n), ATTR);
        labelled += labels;
    }
    EXPECT_GT(screens.size(), 10u);  // the kicks moved on through the screens
    EXPECT_EQ(labelled, 1);
}

}  // namespace
