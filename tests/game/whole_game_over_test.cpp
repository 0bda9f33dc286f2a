// The end of a one-player game on the synthetic world, played by the shipped program: the town
// time runs out, the chaser comes and catches the skater, the continue offer runs out, the game
// is over, the initials of a new high score are entered with the stick and the kick button,
// the sound program stores them in the EEPROM and the machine goes back to attract mode.
#include "whole_game_fixture.h"

#include "support/game_world_over.h"

namespace {

using namespace wholegame;

constexpr u16 OBJ_TYPE7 = 0x0377, CHASER_COUNTDOWN = 0x0EB4, STATE_TIMER = 0x0F22, OFFER_SECONDS = 0x0F1C,
              PLAYER_SCORE = 0x023E, PLAYER_CASH = 0x0256, HIGH_SCORE_RANK = 0x0208, TEXT_TABLE = 0x0184,
              OBJ_X0 = 0x06F0, OBJ_Y0 = 0x0730, OBJ_VX7 = 0x04FE, OBJ_VY7 = 0x057E;

u16 word(std::vector<u8> const& ram, u16 at) { return static_cast<u16>(ram[at] | ram[at + 1u] << 8); }

// A score table of low scores (2050 down to 150 by 100, the default initials), so that the
// cash of a game without points (1000 points) takes entry 11 of the 15 shown.
constexpr int LOW_SCORE_TOP = 2050, LOW_SCORE_STEP = 100, NEW_RANK = 11, GAME_POINTS = 1000;

std::vector<u8> low_score_eeprom(std::vector<u8> image) {
    for (int k = 0; k < 20; ++k) {
        int s = LOW_SCORE_TOP - LOW_SCORE_STEP * k;
        size_t at = 352 + 5 * static_cast<size_t>(k);
        image[at] = static_cast<u8>(s >> 16);
        image[at + 1] = static_cast<u8>(s >> 8);
        image[at + 2] = static_cast<u8>(s);
    }
    return image;
}

// The first table as the outside reader prints it: "1 INDEX VALUE LETTERS".
std::vector<std::string> first_table(std::string const& path) {
    std::string out;
    EXPECT_EQ(testsupport::run_python("sound/eeprom_decode.py", {path, "scores"}, &out), 0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("1 ", 0) == 0) lines.push_back(l);
    return lines;
}

// Two coins, the start button, then nothing until the time runs out and the chaser catches
// the skater; the offer is let run out. At the entry the initials K, Y and X are chosen with
// the stick (one step per turn of 20 counts: back for the next letter, on for the one before,
// the ring going A, space, rub out, Z, Y, X) and each is taken with the kick button.
std::string game_over_script() {
    std::string s = std::string(TWO_COINS) + "950 start1 1\n960 start1 0\n";
    int f = 3900;
    auto turn = [&](int steps, int counts) {
        for (int i = 0; i < steps; ++i, f += 8) s += std::to_string(f) + " spin " + std::to_string(counts) + "\n";
    };
    auto kick = [&] {
        s += std::to_string(f) + " kick 1\n" + std::to_string(f + 6) + " kick 0\n";
        f += 16;
    };
    turn(10, -20);  // K
    kick();
    turn(4, 20);  // Y
    kick();
    turn(5, 20);  // X
    kick();
    return s;
}

class WholeGameOver : public WholeGame {
protected:
    // Runs `script` on a settings folder whose EEPROM file holds the low score table.
    GameRun run_low(std::string const& script) {
        EXPECT_TRUE(testsupport::write_bytes(prefs + "kyx.eeprom", low_score_eeprom(world->rom.eeprom)));
        return run(script, true);
    }
};

// The road from the time-out to attract mode, stage by stage, and the new entry in the EEPROM
// file written at exit: the chaser is out and hunting, catches the skater (play ended, the
// chaser gone), the offer counts down, the game-over sequence turns the cash into points, the
// entry takes its place among the scores, and attract mode runs again.
TEST_F(WholeGameOver, OnePlayerGameRunsOnToAttractModeAgain) {
    struct Stage {
        int frame;
        char const* name;
        u8 state;
    };
    Stage const STAGES[] = {
        {2700, "chaser", 1}, {2830, "caught", 8}, {3000, "offer", 9}, {3400, "offer ending", 9},
        {3600, "game over", 5}, {4000, "entry", 5}, {4400, "attract", 4},
    };
    std::string script = game_over_script();
    for (Stage const& s : STAGES) script += std::to_string(s.frame) + " ram s" + std::to_string(s.frame) + ".bin\n";
    script += "2720 ram hunt.bin\n4400 quit\n";
    GameRun r = run_low(script);
    expect_clean(r);
    std::map<std::string, std::vector<u8>> ram;
    for (Stage const& s : STAGES) {
        ram[s.name] = testsupport::read_bytes(out("s" + std::to_string(s.frame) + ".bin"));
        ASSERT_EQ(ram[s.name].size(), 0x1000u) << s.name;
        EXPECT_EQ(ram[s.name][GAME_STATE], s.state) << s.name;
    }
    EXPECT_EQ(ram["chaser"][OBJ_TYPE7], 4);
    EXPECT_EQ(word(ram["chaser"], PLAYER_TIMER), 0);
    EXPECT_LT(static_cast<s16>(word(ram["chaser"], CHASER_COUNTDOWN)), 32);  // re-aimed every 5 to 31 frames
    // The chaser (slot 7) closes in on the skater (slot 0), moving toward him on both axes.
    std::vector<u8> hunt = testsupport::read_bytes(out("hunt.bin"));
    ASSERT_EQ(hunt.size(), 0x1000u);
    auto offset = [](std::vector<u8> const& m, u16 base) { return static_cast<s16>(word(m, base) - word(m, base + 14)); };
    auto distance = [&](std::vector<u8> const& m) { return std::abs(offset(m, OBJ_X0)) + std::abs(offset(m, OBJ_Y0)); };
    EXPECT_LT(distance(hunt), distance(ram["chaser"]));
    EXPECT_GT(offset(hunt, OBJ_X0) * static_cast<s16>(word(hunt, OBJ_VX7)), 0);
    EXPECT_GT(offset(hunt, OBJ_Y0) * static_cast<s16>(word(hunt, OBJ_VY7)), 0);
    EXPECT_EQ(ram["caught"][OBJ_TYPE7], 0);
    EXPECT_GT(word(ram["caught"], STATE_TIMER), 0);
    u16 early = word(ram["offer"], OFFER_SECONDS), late = word(ram["offer ending"], OFFER_SECONDS);
    EXPECT_LT(early, 10);
    EXPECT_GT(early, late);
    EXPECT_GT(late, 0);
    EXPECT_EQ(ram["offer"][NOT_PLAYING], 0);
    EXPECT_EQ(word(ram["game over"], PLAYER_CASH), 0);
    EXPECT_EQ(word(ram["game over"], PLAYER_SCORE), GAME_POINTS);
    EXPECT_EQ(ram["entry"][NOT_PLAYING], 1);
    EXPECT_EQ(word(ram["entry"], HIGH_SCORE_RANK), NEW_RANK);
    EXPECT_EQ(word(ram["entry"], TEXT_TABLE), 0x5CD2);
    EXPECT_EQ(ram["attract"][NOT_PLAYING], 1);
    EXPECT_EQ(word(ram["attract"], TEXT_TABLE), 0x5AC8);

    // The sound program put the new entry over the lowest one (entry 19) and kept the rest.
    std::vector<std::string> want;
    for (int k = 0; k < 20; ++k) {
        testsupport::DefaultScore d = testsupport::default_score(k);
        std::string letters(d.letters, 3);
        want.push_back("1 " + std::to_string(k) + " " + std::to_string(LOW_SCORE_TOP - LOW_SCORE_STEP * k) + " " + letters);
    }
    want[19] = "1 19 " + std::to_string(GAME_POINTS) + " KYX";
    ASSERT_EQ(r.eeprom.size(), 512u);
    EXPECT_EQ(first_table(prefs + "kyx.eeprom"), want);
}

// Pictures and text layers at the named moments of the end of a game: each moment's text
// cells, a pixel of a box drawn then and a pixel that must stay black.
TEST_F(WholeGameOver, ScreensAtTheEndOfAGame) {
    constexpr u16 CORNER = 0xE110;  // top-left corner of a message box
    std::vector<Moment> const MOMENTS = {
        {3000, "continue offer: its box", 30, 20, CORNER, 20 * 8 + 3, 30 * 8 + 3, 500, 380},
        {3500, "game over: its box", 16, 20, CORNER, 20 * 8 + 3, 16 * 8 + 3, 500, 380},
        {3750, "result screen: its box", 10, 20, CORNER, 20 * 8 + 3, 10 * 8 + 3, 500, 380},
        {4000, "high-score entry: the first initial", testsupport::hiscore_row(NEW_RANK),
         testsupport::hiscore_col(NEW_RANK), tw::large_cells('K', 0x4000)[0], testsupport::hiscore_col(NEW_RANK) * 8 + 3,
         testsupport::hiscore_row(NEW_RANK) * 8 + 3, 500, 380},
    };
    std::string script = game_over_script();
    script += moment_outputs(MOMENTS);
    script += "4400 text attract.txt\n4400 png attract.png\n4400 quit\n";
    GameRun r = run_low(script);
    expect_clean(r);
    expect_moments(MOMENTS);
    TextLayer entry = read_text_layer(out("m4000.txt"));
    EXPECT_TRUE(large_text_at(entry, testsupport::hiscore_row(NEW_RANK), testsupport::hiscore_col(NEW_RANK), "K", 0x4000));
    TextLayer offer = read_text_layer(out("m3000.txt")), over = read_text_layer(out("m3500.txt"));
    EXPECT_EQ(over[30][20], 0u);  // the offer's box is erased at game over
    EXPECT_EQ(offer[16][20], 0u);

    // Attract mode again: its score screen lists the new entry in the small font, initials at
    // column 4 and the score at column 14 of row 4 + 2 x rank, on a picture that is not black.
    TextLayer scores = read_text_layer(out("attract.txt"));
    ASSERT_EQ(scores.size(), 48u);
    std::string const row_text[2] = {"KYX", std::to_string(GAME_POINTS)};
    int const row_col[2] = {4, 14};
    for (int k = 0; k < 2; ++k)
        for (size_t i = 0; i < row_text[k].size(); ++i)
            EXPECT_EQ(scores[4 + 2 * NEW_RANK][size_t(row_col[k]) + i], tw::small_cell(row_text[k][i], 0xE000)) << row_text[k];
    std::vector<u8> attract = read_picture(out("attract.png"));
    ASSERT_FALSE(attract.empty());
    EXPECT_NE(pixel(attract, 500, 380), 0u);
}

// An entry left alone: its countdown (a digit in the big font at row 1, column 56, in the box
// drawn when it reaches 9) runs down a step every 64 frames, and at its end the entry is sent
// with three spaces and attract mode runs again.
TEST_F(WholeGameOver, AnEntryLeftAloneRunsOutWithSpaces) {
    GameRun r = run_low(std::string(TWO_COINS) + "950 start1 1\n960 start1 0\n5200 text counting.txt\n5200 ram counting.bin\n"
                        "5800 text last.txt\n5900 ram after.bin\n5900 quit\n");
    expect_clean(r);
    std::vector<u8> counting = testsupport::read_bytes(out("counting.bin")), after = testsupport::read_bytes(out("after.bin"));
    ASSERT_EQ(counting.size(), 0x1000u);
    ASSERT_EQ(after.size(), 0x1000u);
    EXPECT_EQ(counting[GAME_STATE], 5);
    EXPECT_EQ(after[GAME_STATE], 4);
    TextLayer early = read_text_layer(out("counting.txt")), late = read_text_layer(out("last.txt"));
    ASSERT_EQ(early.size(), 48u);
    ASSERT_EQ(late.size(), 48u);
    constexpr u16 BOX_TOP = 0xE111;  // the top edge of a message box
    EXPECT_EQ(early[2][58], BOX_TOP);
    EXPECT_EQ(late[2][58], BOX_TOP);
    EXPECT_NE(early[1][56], 0u);
    EXPECT_NE(late[1][56], 0u);
    EXPECT_NE(early[1][56], late[1][56]);  // another digit
    std::vector<std::string> table = first_table(prefs + "kyx.eeprom");
    ASSERT_EQ(table.size(), 20u);
    EXPECT_EQ(table[19], "1 19 " + std::to_string(GAME_POINTS) + " ___");
}

// A continue bought during the offer (two more coins, the start button in its second second):
// play goes on with the town timer reloaded, one more continue used and a park ticket given;
// at the next time-out the chaser comes again, and with the one continue a player may take
// spent, play ends straight in the game over, with no offer.
TEST_F(WholeGameOver, AContinueTakenPlaysOnAndTheLimitEndsTheGame) {
    constexpr u16 CONTINUES_USED = 0x027B, PARK_TICKETS = 0x025B;
    std::string script = std::string(TWO_COINS) + "760 coin1 1\n772 coin1 0\n790 coin1 1\n802 coin1 0\n"
                         "950 start1 1\n960 start1 0\n2930 ram offer.bin\n2930 start1 1\n2940 start1 0\n"
                         "2955 ram taken.bin\n";
    for (int f = 3400; f <= 4000; f += 20) script += std::to_string(f) + " ram e" + std::to_string(f) + ".bin\n";
    script += "4000 quit\n";
    GameRun r = run_low(script);
    expect_clean(r);
    std::vector<u8> offer = testsupport::read_bytes(out("offer.bin")), taken = testsupport::read_bytes(out("taken.bin"));
    ASSERT_EQ(offer.size(), 0x1000u);
    ASSERT_EQ(taken.size(), 0x1000u);
    EXPECT_EQ(offer[GAME_STATE], 9);
    EXPECT_EQ(word(offer, OFFER_SECONDS), 9);
    EXPECT_EQ(offer[CONTINUES_USED], 1);
    EXPECT_EQ(taken[GAME_STATE], 0);
    EXPECT_EQ(taken[CONTINUES_USED], 2);
    EXPECT_EQ(taken[PARK_TICKETS], offer[PARK_TICKETS] + 1);
    EXPECT_GT(word(taken, PLAYER_TIMER), 100);
    std::set<int> states;
    bool chaser = false;
    for (int f = 3400; f <= 4000; f += 20) {
        std::vector<u8> ram = testsupport::read_bytes(out("e" + std::to_string(f) + ".bin"));
        ASSERT_EQ(ram.size(), 0x1000u) << f;
        states.insert(ram[GAME_STATE]);
        chaser = chaser || ram[OBJ_TYPE7] == 4;
    }
    EXPECT_TRUE(chaser);
    EXPECT_EQ(states, (std::set<int>{0, 1, 8, 5}));
}

// A two-player game (four coins, the second start button): the first player's time runs out,
// the chaser ends his play and, with no credit left, the offer runs out into his game over;
// the second player is switched in and plays his turn to the same end; then both enter their
// initials, the second player first (the scores being equal, the active player keeps the first
// place), and attract mode runs again.
TEST_F(WholeGameOver, TwoPlayerGameEndsWithBothEntries) {
    constexpr u16 GAME_MODE = 0x01F6, CURRENT_PLAYER = 0x01F5, TURN_PHASE = 0x0F2B, OTHER_SCORE = 0x027C;
    struct Stage {
        int frame;
        char const* name;
        u8 state, player;
    };
    Stage const STAGES[] = {
        {1000, "granted", 7, 0},   {2400, "first time out", 1, 0}, {3000, "first offer", 9, 0},
        {3450, "first over", 5, 0}, {3800, "second turn", 0, 1},   {4400, "second time out", 1, 1},
        {5000, "second offer", 9, 1}, {5450, "second over", 5, 1}, {5820, "first entry", 5, 1},
        {5870, "second entry", 5, 0}, {5970, "attract", 4, 1},
    };
    std::string script = "700 coin1 1\n712 coin1 0\n730 coin1 1\n742 coin1 0\n760 coin1 1\n772 coin1 0\n"
                         "790 coin1 1\n802 coin1 0\n950 start2 1\n960 start2 0\n";
    // The second player's entry: B (one step of the stick), A, A; the first player's: A, A, A.
    script += "5770 spin -20\n";
    for (int f : {5790, 5810, 5830, 5870, 5890, 5910})
        script += std::to_string(f) + " kick 1\n" + std::to_string(f + 6) + " kick 0\n";
    for (Stage const& s : STAGES) script += std::to_string(s.frame) + " ram s" + std::to_string(s.frame) + ".bin\n";
    script += "5970 quit\n";
    GameRun r = run_low(script);
    expect_clean(r);
    std::map<std::string, std::vector<u8>> ram;
    for (Stage const& s : STAGES) {
        ram[s.name] = testsupport::read_bytes(out("s" + std::to_string(s.frame) + ".bin"));
        ASSERT_EQ(ram[s.name].size(), 0x1000u) << s.name;
        EXPECT_EQ(ram[s.name][GAME_STATE], s.state) << s.name;
        EXPECT_EQ(ram[s.name][CURRENT_PLAYER], s.player) << s.name;
        EXPECT_EQ(ram[s.name][GAME_MODE], 1) << s.name;
    }
    EXPECT_EQ(ram["first offer"][CREDITS] >> 2 & 0x1F, 0);  // no credit buys a continue
    EXPECT_EQ(word(ram["first over"], PLAYER_SCORE), GAME_POINTS);
    EXPECT_EQ(ram["first over"][TURN_PHASE], 5);
    EXPECT_EQ(ram["second turn"][TURN_PHASE], 4);
    EXPECT_EQ(word(ram["second turn"], PLAYER_SCORE), 0);
    EXPECT_EQ(word(ram["second turn"], OTHER_SCORE), GAME_POINTS);
    EXPECT_EQ(ram["second turn"][NOT_PLAYING], 0);
    EXPECT_EQ(word(ram["second over"], PLAYER_SCORE), GAME_POINTS);
    EXPECT_EQ(word(ram["first entry"], HIGH_SCORE_RANK), NEW_RANK);
    EXPECT_EQ(word(ram["second entry"], HIGH_SCORE_RANK), NEW_RANK + 1);
    EXPECT_EQ(ram["attract"][NOT_PLAYING], 1);
    EXPECT_EQ(ram["attract"][TURN_PHASE], 0);

    std::vector<std::string> table = first_table(prefs + "kyx.eeprom");
    ASSERT_EQ(table.size(), 20u);
    EXPECT_EQ(table[18], "1 18 " + std::to_string(GAME_POINTS) + " AAA");
    EXPECT_EQ(table[19], "1 19 " + std::to_string(GAME_POINTS) + " BAA");
    EXPECT_EQ(table[17], "1 17 350 ROY");
}

}  // namespace
