// Moments of a one-player game on GameWorld played by the real program: a jump landed and
// scored, the park ticket its points earn, the gate it opens and the park behind it, and a spin
// still under way at the touch-down (a crash).
#include "whole_game_fixture.h"

#include "support/game_world_play.h"

namespace {

using namespace wholegame;

// Bytes of main RAM these runs read.
constexpr u16 SCORE = 0x023E, TICKETS = 0x025B, SKATER_STATE = 0x031F, SKATER_AIR = 0x01EA, LANDING_FLAG = 0x01F2,
              GETUP_TIMER = 0x02FA, SPEED = 0x01B4, OBJ_X = 0x06F0, PARK_NUMBER = 0x027A, GATES_OPEN = 0x0EA4,
              TICKET_STATE = 0x0ED6, PARK_STATE = 0x0F26, SKATER_PHASE = 0x01EB;

u32 score(std::vector<u8> const& ram) {
    return static_cast<u32>(ram[SCORE] | ram[SCORE + 1] << 8 | ram[SCORE + 2] << 16 | ram[SCORE + 3] << 24);
}
unsigned uword(std::vector<u8> const& ram, u16 a) { return static_cast<unsigned>(ram[a] | ram[a + 1] << 8); }
int word(std::vector<u8> const& ram, u16 a) { return static_cast<s16>(uword(ram, a)); }


// The score field's cell (row 4, column 7): the right half of the thousands digit (blank 0x87).
constexpr int SCORE_ROW = 4, SCORE_COL = 7;
// The town's time bar: row 4 from column 24.
constexpr int BAR_ROW = 4;

class WholeGamePlay : public WholeGame {
protected:
    // A moment whose box stands in the cell itself: the world draws character k as a box of pen
    // 1 + k mod 3 (0x87 is the blank of the score field); `pen_word` is that pen's colour word.
    static Moment cell_moment(int frame, char const* name, int row, int col, u16 cell, u16 pen_word) {
        return {frame, name, row, col, cell, 8 * col + 3, 8 * row + 3, 500, 380, static_cast<long>(Board::raw_rgb(pen_word) & 0xFFFFFF)};
    }

    // A RAM dump of the run (all zero when missing, after a failure).
    std::vector<u8> ram(std::string const& name) const {
        std::vector<u8> bytes = testsupport::read_bytes(out(name));
        EXPECT_EQ(bytes.size(), 0x1000u) << name;
        if (bytes.size() != 0x1000u) bytes.assign(0x1000, 0);
        return bytes;
    }
};

// A short jump from flat ground lands clean: result 1, its points on the score and the award
// threshold reached, so a park ticket. At the gate the ticket is spent and the gate opens; at the
// entrance behind it the park is loaded (level 2) and played: the town time stands still and a
// kick moves the skater on the park's ground. When the park's turn is over the game goes back
// to the town.
TEST_F(WholeGamePlay, TicketFromAJumpOpensTheGateIntoThePark) {
    auto const moments = {
        cell_moment(2030, "landed: 5 000 on the score", SCORE_ROW, SCORE_COL, 0x0016, 0xFF0F),
        cell_moment(2100, "town: the time bar", BAR_ROW, 24, 0x4096, 0xFFFF),
        cell_moment(2300, "park: the park's frame in the top corner", 0, 0, 0xE110, 0x0FFF),
        cell_moment(3400, "town again: its time bar", BAR_ROW, 24, 0x4096, 0xFFFF),
    };
    GameRun r = run(rolling_start() + moment_outputs(moments) + "1999 ram before.bin\n2000 jump 1\n2010 jump 0\n2030 ram landed.bin\n"
                                "2100 ram gate.bin\n2300 ram park.bin\n2320 kick 1\n2325 kick 0\n2400 ram played.bin\n"
                                "3400 ram town.bin\n3400 quit\n");
    expect_clean(r);
    expect_moments(moments);
    std::vector<u8> before = ram("before.bin"), landed = ram("landed.bin"), gate = ram("gate.bin");
    std::vector<u8> park = ram("park.bin"), played = ram("played.bin"), town = ram("town.bin");
    EXPECT_GT(word(before, SPEED), 0);  // the kicks got him rolling
    EXPECT_EQ(score(before), 0u);
    EXPECT_EQ(landed[SKATER_STATE], 0);
    EXPECT_EQ(landed[SKATER_AIR], 1);
    EXPECT_EQ(landed[LANDING_FLAG], 1);
    EXPECT_EQ(score(landed), testsupport::PLAY_POINTS[1]);
    EXPECT_EQ(landed[TICKETS], 1);
    EXPECT_EQ(landed[LEVEL], 0);

    EXPECT_EQ(gate[TICKETS], 0);
    EXPECT_EQ(gate[PARK_NUMBER], 1);
    EXPECT_EQ(gate[GATES_OPEN], 1 << 1);
    EXPECT_EQ(gate[LEVEL], 0);

    EXPECT_EQ(park[LEVEL], 2);
    EXPECT_NE(park[PARK_STATE], 0);
    EXPECT_EQ(park[GAME_STATE], 0);
    EXPECT_EQ(word(park, PLAYER_TIMER), word(played, PLAYER_TIMER));
    EXPECT_EQ(played[LEVEL], 2);
    EXPECT_GT(uword(played, OBJ_X), uword(park, OBJ_X));
    EXPECT_EQ(score(played), testsupport::PLAY_POINTS[1]);

    // The park's turn ends and the game goes back to the town, its timer reloaded.
    EXPECT_EQ(town[LEVEL], 0);
    EXPECT_EQ(town[PARK_STATE], 0);
    EXPECT_EQ(town[GAME_STATE], 0);
    EXPECT_GT(word(town, PLAYER_TIMER), word(park, PLAYER_TIMER));
}

// Without a ticket the gate refuses the skater once and stays shut, so the entrance behind it
// leaves him in the town.
TEST_F(WholeGamePlay, GateRefusesASkaterWithoutATicket) {
    GameRun r = run(rolling_start() + "2100 ram gate.bin\n2300 ram past.bin\n2300 quit\n");
    expect_clean(r);
    std::vector<u8> gate = ram("gate.bin"), past = ram("past.bin");
    EXPECT_EQ(gate[TICKETS], 0);
    EXPECT_EQ(gate[GATES_OPEN], 0);
    EXPECT_EQ(gate[TICKET_STATE], 1 << 1);  // dealt with: refused once
    EXPECT_GT(uword(past, OBJ_X), 22000u);  // beyond the gate's tiles
    EXPECT_EQ(past[LEVEL], 0);
    EXPECT_EQ(past[PARK_STATE], 0);
    EXPECT_GT(word(gate, PLAYER_TIMER), word(past, PLAYER_TIMER));
}

// A quarter turn of the stick as the skater leaves the ground spins the board across his travel:
// a wobbly landing, which adds to the jump's sum (result 3 instead of 1).
TEST_F(WholeGamePlay, QuarterSpinLandsWobblyForMorePoints) {
    GameRun r = run(rolling_start() + "2060 jump 1\n2070 jump 0\n2071 spin 36\n2080 ram landed.bin\n2080 quit\n");
    expect_clean(r);
    std::vector<u8> landed = ram("landed.bin");
    EXPECT_EQ(landed[SKATER_STATE], 0);
    EXPECT_EQ(landed[SKATER_AIR], 2);  // the wobble
    EXPECT_EQ(landed[SKATER_PHASE], 10);
    EXPECT_EQ(score(landed), testsupport::PLAY_POINTS[3]);
}

// The jump button at 2060 crouches the skater, airborne from 2072 to 2074; the stick spun then
// starts a spin that the short flight cannot finish: the touch-down is a crash. The skater slides down with no points, then gets up when the get-up time is over.
TEST_F(WholeGamePlay, SpinUnderWayAtTouchDownCrashes) {
    std::vector<Moment> const moments = {cell_moment(2100, "down after the crash: no points", SCORE_ROW, SCORE_COL, 0x0087, 0xFFFF)};
    GameRun r = run(rolling_start() + moment_outputs(moments) + "2060 jump 1\n2070 jump 0\n2072 spin 40\n2080 ram down.bin\n2400 ram up.bin\n2400 quit\n");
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
