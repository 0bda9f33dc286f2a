// The end of a one-player game on the synthetic world, played by the shipped program: the town
// time runs out, the chaser comes and catches the skater, the continue offer runs out, the game
// is over, the initials of a new high score are entered with the stick and the kick button,
// the sound program stores them in the EEPROM and the machine goes back to attract mode.
#include "whole_game_fixture.h"

#include "support/game_world_over.h"

namespace {

using namespace wholegame;

constexpr u16 OBJ_TYPE7 = 0x0377, CHASER_COUNTDOWN = 0x0EB4, STATE_TIMER = 0x0F22, OFFER_SECONDS = 0x0F1C,
              PLAYER_SCORE = 0x023E, PLAYER_CASH = 0x0256, HIGH_SCORE_RANK = 0x0208, TEXT_TABLE = 0x0184;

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
        {2700, "chaser", 1}, {2800, "caught", 8}, {3000, "offer", 9}, {3400, "offer ending", 9},
        {3600, "game over", 5}, {4000, "entry", 5}, {4400, "attract", 4},
    };
    std::string script = game_over_script();
    for (Stage const& s : STAGES) script += std::to_string(s.frame) + " ram s" + std::to_string(s.frame) + ".bin\n";
    script += "4400 quit\n";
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
    struct Moment {
        int frame;
        char const* name;
        int row, col;
        u16 cell;
        int x, y;            // a pixel inside a box drawn at that moment
        int dark_x, dark_y;  // a pixel that is black then
    };
    Moment const MOMENTS[] = {
        {3000, "continue offer: its box", 30, 20, CORNER, 20 * 8 + 3, 30 * 8 + 3, 500, 380},
        {3500, "game over: its box", 16, 20, CORNER, 20 * 8 + 3, 16 * 8 + 3, 500, 380},
        {3720, "result screen: its box", 10, 20, CORNER, 20 * 8 + 3, 10 * 8 + 3, 500, 380},
        {4000, "high-score entry: the first initial", testsupport::hiscore_row(NEW_RANK),
         testsupport::hiscore_col(NEW_RANK), tw::large_cells('K', 0x4000)[0], testsupport::hiscore_col(NEW_RANK) * 8 + 3,
         testsupport::hiscore_row(NEW_RANK) * 8 + 3, 500, 380},
    };
    std::string script = game_over_script();
    for (Moment const& m : MOMENTS) {
        std::string f = std::to_string(m.frame);
        script += f + " png m" + f + ".png\n" + f + " text m" + f + ".txt\n";
    }
    script += "4400 text attract.txt\n4400 png attract.png\n4400 quit\n";
    GameRun r = run_low(script);
    expect_clean(r);
    for (Moment const& m : MOMENTS) {
        std::string f = std::to_string(m.frame);
        TextLayer t = read_text_layer(out("m" + f + ".txt"));
        ASSERT_EQ(t.size(), 48u) << m.name;
        EXPECT_EQ(t[size_t(m.row)][size_t(m.col)], m.cell) << m.name;
        std::vector<u8> rgb = read_picture(out("m" + f + ".png"));
        ASSERT_FALSE(rgb.empty()) << m.name;
        EXPECT_NE(pixel(rgb, m.x, m.y), 0u) << m.name;
        EXPECT_EQ(pixel(rgb, m.dark_x, m.dark_y), 0u) << m.name;
    }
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

}  // namespace
