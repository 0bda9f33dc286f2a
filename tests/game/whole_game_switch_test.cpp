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

// What a statistics page (strings of table 0x5BBC) lacks: strings 1 and 2 large and 0 small at
// the top, the 18 row labels 3-20 small, each with its bar on the row below (full cells 0x0096,
// an end cell 0x0097-0x009E, from column 0); the second page also string 24 large.
std::string bar_page_lacks(TextLayer const& t, bool second) {
    using namespace testsupport;
    std::string lacks;
    for (int n : {1, 2, 24})
        if ((n != 24 || second) && !large_text_at(t, screen_string_row(n), screen_string_col(n), screen_string_text(n), ATTR))
            lacks += " string " + std::to_string(n);
    for (int n = 0; n <= 20; n += n == 0 ? 3 : 1) {
        int row = screen_string_row(n);
        if (!small_text_at(t, row, screen_string_col(n), screen_string_text(n), ATTR)) lacks += " string " + std::to_string(n);
        if (n > 0 && (t[size_t(row) + 1][0] < 0x0096 || t[size_t(row) + 1][0] > 0x009E)) lacks += " bar " + std::to_string(n);
    }
    return lacks;
}

// The test screens' titles from table 0x5BBC (large, in any text colour) on `t`.
bool screen_title_at(TextLayer const& t, int n) {
    for (int p = 0; p < 8; ++p)
        if (large_text_at(t, testsupport::screen_string_row(n), testsupport::screen_string_col(n), testsupport::screen_string_text(n),
                          static_cast<u16>(p << 13)))
            return true;
    return false;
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
// The two statistics pages after it and the test screens show their strings of table 0x5BBC.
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
    EXPECT_EQ(bar_page_lacks(read_text_layer(out("k1.txt")), false), "");
    EXPECT_EQ(bar_page_lacks(read_text_layer(out("k2.txt")), true), "");
    // Playfield, charset, scroll, colour bars (two) and sprite screens.
    for (int n : {25, 31, 32, 33, 34, 35}) {
        int shown = 0;
        for (int k = 0; k <= KICKS; ++k) shown += screen_title_at(read_text_layer(out("k" + std::to_string(k) + ".txt")), n);
        EXPECT_GE(shown, 1) << "string " << n;
    }
}

}  // namespace
