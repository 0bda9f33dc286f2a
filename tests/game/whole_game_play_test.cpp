// Moments of a one-player game on GameWorld played by the real program: a jump landed and
// scored, a spin still under way at the touch-down (a crash), and the park ticket that the
// points earn.
#include "whole_game_fixture.h"

#include "support/game_world_play.h"

namespace {

using namespace wholegame;

// Bytes of main RAM these runs read.
constexpr u16 SCORE = 0x023E, TICKETS = 0x025B, SKATER_STATE = 0x031F, SKATER_AIR = 0x01EA, LANDING_FLAG = 0x01F2,
              GETUP_TIMER = 0x02FA, SPEED = 0x01B4;

u32 score(std::vector<u8> const& ram) {
    return static_cast<u32>(ram[SCORE] | ram[SCORE + 1] << 8 | ram[SCORE + 2] << 16 | ram[SCORE + 3] << 24);
}
int word(std::vector<u8> const& ram, u16 a) { return static_cast<s16>(ram[a] | ram[a + 1] << 8); }

// The town from about frame 1800: two kicks get the skater rolling, the jump button at 2060
// crouches him and he is airborne from 2072 to 2074.
std::string rolling() {
    return std::string(TWO_COINS) + "950 start1 1\n960 start1 0\n1960 kick 1\n1965 kick 0\n1980 kick 1\n1985 kick 0\n"
                                    "2060 jump 1\n2070 jump 0\n";
}

// A named moment: the text-layer word at (row, col) and the colour of a pixel inside that cell
// (the world draws character k as a box of pen 1 + k mod 3; 0x87 is the blank of the score field).
struct Moment {
    int frame;
    char const* name;
    int row, col;
    u16 cell;
    u16 pen_word;  // the colour word of the box's pen
};

// The score field's first digit cell (row 4, column 9) shows the score's hundreds.
constexpr int SCORE_ROW = 4, SCORE_COL = 9;

class WholeGamePlay : public WholeGame {
protected:
    static std::string outputs(std::initializer_list<Moment> moments) {
        std::string script;
        for (Moment const& m : moments) {
            std::string f = std::to_string(m.frame);
            script += f + " png m" + f + ".png\n" + f + " text m" + f + ".txt\n";
        }
        return script;
    }
    void expect_moments(std::initializer_list<Moment> moments) const {
        for (Moment const& m : moments) {
            std::string f = std::to_string(m.frame);
            TextLayer t = read_text_layer(out("m" + f + ".txt"));
            ASSERT_EQ(t.size(), 48u) << m.name;
            EXPECT_EQ(t[size_t(m.row)][size_t(m.col)], m.cell) << m.name;
            std::vector<u8> rgb = read_picture(out("m" + f + ".png"));
            ASSERT_FALSE(rgb.empty()) << m.name;
            EXPECT_EQ(pixel(rgb, 8 * m.col + 3, 8 * m.row + 3), Board::raw_rgb(m.pen_word) & 0xFFFFFF) << m.name;
            EXPECT_EQ(pixel(rgb, 500, 380), 0u) << m.name;
        }
    }

    // A RAM dump of the run (all zero when missing, after a failure).
    std::vector<u8> ram(std::string const& name) const {
        std::vector<u8> bytes = testsupport::read_bytes(out(name));
        EXPECT_EQ(bytes.size(), 0x1000u) << name;
        if (bytes.size() != 0x1000u) bytes.assign(0x1000, 0);
        return bytes;
    }
};

// A short jump from flat ground lands clean: result 1, its points on the score, the landing
// marked; a second jump reaches the award threshold and earns a park ticket.
TEST_F(WholeGamePlay, LandedJumpsScoreAndEarnATicket) {
    auto const moments = {
        Moment{2059, "rolling: the score field blank", SCORE_ROW, SCORE_COL, 0x0087, 0xFFFF},
        Moment{2080, "landed: 100 on the score", SCORE_ROW, SCORE_COL, 0x0005, 0x0FFF},
        Moment{2150, "second landing: 200", SCORE_ROW, SCORE_COL, 0x0009, 0xFFFF},
    };
    GameRun r = run(rolling() + outputs(moments) + "2059 ram before.bin\n2080 ram landed.bin\n2120 jump 1\n2130 jump 0\n"
                                "2150 ram second.bin\n2150 quit\n");
    expect_clean(r);
    expect_moments(moments);
    std::vector<u8> before = ram("before.bin"), landed = ram("landed.bin"), second = ram("second.bin");
    EXPECT_GT(word(before, SPEED), 0);  // the kicks got him rolling
    EXPECT_EQ(score(before), 0u);
    EXPECT_EQ(landed[SKATER_STATE], 0);
    EXPECT_EQ(landed[SKATER_AIR], 1);
    EXPECT_EQ(landed[LANDING_FLAG], 1);
    EXPECT_EQ(score(landed), testsupport::PLAY_POINTS[1]);
    EXPECT_EQ(landed[TICKETS], 0);
    EXPECT_EQ(score(second), 2 * testsupport::PLAY_POINTS[1]);
    static_assert(2 * testsupport::PLAY_POINTS[1] >= testsupport::PLAY_TICKET_STEP);
    EXPECT_EQ(second[TICKETS], 1);
}

// The stick spun in the air starts a spin that the short flight cannot finish: the touch-down
// is a crash. The skater slides down with no points, then gets up when the get-up time is over.
TEST_F(WholeGamePlay, SpinUnderWayAtTouchDownCrashes) {
    auto const moments = {Moment{2100, "down after the crash: no points", SCORE_ROW, SCORE_COL, 0x0087, 0xFFFF}};
    GameRun r = run(rolling() + outputs(moments) + "2072 spin 40\n2080 ram down.bin\n2400 ram up.bin\n2400 quit\n");
    expect_clean(r);
    expect_moments(moments);
    std::vector<u8> down = ram("down.bin"), up = ram("up.bin");
    EXPECT_EQ(down[SKATER_STATE], 1);
    EXPECT_EQ(down[SKATER_AIR], 1);
    int timer = word(down, GETUP_TIMER);
    EXPECT_GT(timer, 0);
    EXPECT_LT(timer, testsupport::PLAY_GETUP_FRAMES);
    EXPECT_EQ(score(down), 0u);
    EXPECT_EQ(up[SKATER_STATE], 0);
    EXPECT_EQ(score(up), 0u);
}

}  // namespace
