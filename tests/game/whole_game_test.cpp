// The whole game from power-on: the shipped program, headless, on the synthetic world of
// GameWorld, driven by a script of inputs and outputs by frame number (--script).
#include "whole_game_fixture.h"

namespace {

using namespace wholegame;

// Power-on with the switch off: RAM cleared, the sound CPU reset and answering, attract mode
// set up, then its first screen (the picture step, level 6) shown and kept running.
TEST_F(WholeGame, PowerOnEntersAttractMode) {
    GameRun r = run("5 ram early.bin\n74 ram attract.bin\n250 ram screen.bin\n250 png screen.png\n250 quit\n");
    expect_clean(r);
    std::vector<u8> early = testsupport::read_bytes(out("early.bin")), ram = testsupport::read_bytes(out("attract.bin"));
    std::vector<u8> screen = testsupport::read_bytes(out("screen.bin"));
    ASSERT_EQ(ram.size(), 0x1000u);
    ASSERT_EQ(early.size(), 0x1000u);
    ASSERT_EQ(screen.size(), 0x1000u);
    EXPECT_NE(early[GAME_STATE], 4);  // still waiting for the sound CPU's answer
    EXPECT_EQ(ram[GAME_STATE], 4);
    EXPECT_EQ(ram[NOT_PLAYING], 1);
    EXPECT_EQ(ram[SOUND_ERROR], 0);
    EXPECT_EQ(screen[GAME_STATE], 4);
    EXPECT_EQ(screen[LEVEL], 6);
    EXPECT_EQ(screen[SOUND_ERROR], 0);
    EXPECT_FALSE(read_picture(out("screen.png")).empty());
}

// A coin in the left slot: the sound CPU counts it and the attract cycle reads one credit (the
// count in bits 2-6 of `credits`) at its next screen.
TEST_F(WholeGame, CoinRaisesTheCredits) {
    GameRun r = run("690 ram before.bin\n700 coin1 1\n712 coin1 0\n900 ram after.bin\n900 quit\n");
    expect_clean(r);
    std::vector<u8> before = testsupport::read_bytes(out("before.bin")), after = testsupport::read_bytes(out("after.bin"));
    ASSERT_EQ(before.size(), 0x1000u);
    ASSERT_EQ(after.size(), 0x1000u);
    EXPECT_EQ(before[CREDITS] >> 2 & 0x1F, 0);
    EXPECT_EQ(after[CREDITS] >> 2 & 0x1F, 1);
    EXPECT_EQ(after[GAME_STATE], 4);
}

// Two coins pay for a one-player game at the default price; the first button starts it. The
// skater rolls in the town (level 0) while the timer runs down, and when it has run out the
// game moves on to its time-out state (1).
TEST_F(WholeGame, OnePlayerGameStartsAndItsTimeRunsOut) {
    GameRun r = run(std::string(TWO_COINS) + "950 start1 1\n960 start1 0\n1000 ram granted.bin\n2000 ram town.bin\n"
                    "2200 ram later.bin\n2600 ram out.bin\n2600 quit\n");
    expect_clean(r);
    std::vector<u8> granted = testsupport::read_bytes(out("granted.bin")), town = testsupport::read_bytes(out("town.bin"));
    std::vector<u8> later = testsupport::read_bytes(out("later.bin")), end = testsupport::read_bytes(out("out.bin"));
    for (auto const* ram : {&granted, &town, &later, &end}) ASSERT_EQ(ram->size(), 0x1000u);
    EXPECT_EQ(granted[GAME_STATE], 6);  // a one-player start granted
    EXPECT_EQ(town[GAME_STATE], 0);
    EXPECT_EQ(town[NOT_PLAYING], 0);
    EXPECT_EQ(town[LEVEL], 0);
    auto timer = [](std::vector<u8> const& ram) { return ram[PLAYER_TIMER] | ram[PLAYER_TIMER + 1] << 8; };
    EXPECT_GT(timer(town), timer(later));
    EXPECT_GT(timer(later), 0);
    EXPECT_EQ(timer(end), 0);
    EXPECT_EQ(end[GAME_STATE], 1);
}

// Pictures and text layers at named moments of a one-player game (the world draws every
// character as a box in one of three text colours): each moment's text cell, a pixel of a
// box drawn then, and a pixel that must stay black.
TEST_F(WholeGame, ScreensAtNamedMoments) {
    std::vector<Moment> const MOMENTS = {
        {900, "attract after the coin: box A framed", 20, 8, 0xE110, 67, 163, 500, 380},
        {2000, "town play: the score line", 4, 2, 0x0087, 19, 35, 300, 3},
        {2600, "time out: the time bar across the top", 0, 2, 0x40D9, 300, 3, 500, 380},
    };
    std::string script = std::string(TWO_COINS) + "950 start1 1\n960 start1 0\n";
    script += moment_outputs(MOMENTS);
    script += "2600 quit\n";
    GameRun r = run(script);
    expect_clean(r);
    expect_moments(MOMENTS);
}

// One hour of machine time (216,000 frames) of attract mode with a one-player game every 100
// seconds (two coins and the start button held through the attract screens' waits; the game
// runs out of time, the chaser ends it, the offer runs out, attract mode comes back), run only
// with KYX_SOAK=1 (some minutes of wall time): a clean exit, the game under way and attract
// mode again in every cycle, and the memory of the process no larger after the hour than after
// the first cycle, give or take 16 MB.
TEST_F(WholeGame, SoakOneHourOfAttractModeAndPlay) {
    if (!std::getenv("KYX_SOAK")) GTEST_SKIP() << "KYX_SOAK=1 runs the one-hour soak";
    constexpr int CYCLE = 6000, CYCLES = 36, PLAYING = 2000;
    auto peak_kb = [&](int cycles) {
        std::string script;
        auto at = [&](int f, std::string const& item) { script += std::to_string(f) + " " + item + "\n"; };
        for (int c = 0; c < cycles; ++c) {
            int b = c * CYCLE;
            at(b + 700, "coin1 1"), at(b + 712, "coin1 0"), at(b + 730, "coin1 1"), at(b + 742, "coin1 0");
            at(b + 950, "start1 1"), at(b + 1250, "start1 0");
            at(b + PLAYING, "ram p" + std::to_string(c) + ".bin");
            at(b + CYCLE - 1, "ram a" + std::to_string(c) + ".bin");
        }
        at(cycles * CYCLE, "quit");
        EXPECT_TRUE(testsupport::write_text(dir.file("soak.txt"), script));
        std::string cmd = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + data +
                          "' SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy /usr/bin/time -f 'peak %M' '" + bin +
                          "/kyxride' --script soak.txt 2>soak_err.txt";
        EXPECT_EQ(testsupport::run_program("sh", {"-c", cmd}), 0);
        std::string err = testsupport::read_text(dir.file("soak_err.txt"));
        EXPECT_EQ(err.find("FATAL"), std::string::npos) << err;
        EXPECT_EQ(err.find("was left at"), std::string::npos) << err;
        size_t peak = err.rfind("peak ");
        EXPECT_NE(peak, std::string::npos) << err;
        return peak == std::string::npos ? 0L : std::stol(err.substr(peak + 5));
    };
    long first = peak_kb(1), hour = peak_kb(CYCLES);
    std::printf("peak memory: %ld kB after one cycle, %ld kB after the hour\n", first, hour);
    EXPECT_GT(first, 0);
    EXPECT_LE(hour, first + 16 * 1024);
    for (int c = 0; c < CYCLES; ++c) {
        std::vector<u8> play = testsupport::read_bytes(out("p" + std::to_string(c) + ".bin"));
        std::vector<u8> after = testsupport::read_bytes(out("a" + std::to_string(c) + ".bin"));
        ASSERT_EQ(play.size(), 0x1000u) << c;
        ASSERT_EQ(after.size(), 0x1000u) << c;
        EXPECT_EQ(play[GAME_STATE], 0) << c;
        EXPECT_EQ(play[NOT_PLAYING], 0) << c;
        EXPECT_EQ(after[GAME_STATE], 4) << c;
        EXPECT_EQ(after[NOT_PLAYING], 1) << c;
    }
}

// Power-on with the switch on: the RAM test, the interrupt timing test and the ROM check pass
// on the world's checksums ("OK" after every chip, no "BAD "), the prompt waits for a kick, and
// the kick moves on to the first test screen (the sound screen, string 33).
TEST_F(WholeGame, SelfTestAtPowerOnPassesItsChecks) {
    GameRun r = run("0 test 1\n400 text checks.txt\n400 png checks.png\n420 kick 1\n430 kick 0\n"
                    "480 text sound.txt\n480 quit\n");
    expect_clean(r);
    TextLayer t = read_text_layer(out("checks.txt"));
    ASSERT_EQ(t.size(), 48u);
    constexpr u16 ATTR = 0xE000;
    EXPECT_TRUE(large_text_at(t, string_row(14), string_col(14), "RAM OK", ATTR));
    struct Chip {
        int string;
        char const* name;
    };
    Chip const CHIPS[] = {{15, "FIXED EVEN "}, {20, "FIXED ODD "}, {16, "BANK 1 EVEN "}, {17, "BANK 2 EVEN "},
                          {18, "BANK 3 EVEN "}, {21, "BANK 1 ODD "}, {22, "BANK 2 ODD "}, {23, "BANK 3 ODD "}};
    for (Chip const& c : CHIPS) {
        std::string name = c.name;
        // Digits are drawn from the digit cells, not the glyph table: the letters before them.
        size_t digit = name.find_first_of("0123456789");
        int row = string_row(c.string), col = string_col(c.string);
        if (digit != std::string::npos) {
            EXPECT_TRUE(large_text_at(t, row, col, name.substr(0, digit), ATTR)) << c.name;
            EXPECT_TRUE(large_text_at(t, row, col + 2 * static_cast<int>(digit + 1), name.substr(digit + 1), ATTR)) << c.name;
        } else {
            EXPECT_TRUE(large_text_at(t, row, col, name, ATTR)) << c.name;
        }
        EXPECT_TRUE(large_text_at(t, row, col + 2 * static_cast<int>(name.size()), "OK", ATTR)) << c.name;
    }
    EXPECT_TRUE(large_text_at(t, string_row(31), string_col(31), "PRESS KICK", ATTR));

    // The picture: the box of the "R" of "RAM OK" in a text colour, the empty corner black.
    std::vector<u8> rgb = read_picture(out("checks.png"));
    ASSERT_FALSE(rgb.empty());
    u32 box = pixel(rgb, string_col(14) * 8 + 3, string_row(14) * 8 + 3);
    auto rgb_of = [](u16 word) { return Board::raw_rgb(word) & 0xFFFFFF; };
    EXPECT_TRUE(box == rgb_of(0xFFFF) || box == rgb_of(0xFF0F) || box == rgb_of(0x0FFF)) << std::hex << box;
    EXPECT_EQ(pixel(rgb, 500, 380), 0u);

    TextLayer sound = read_text_layer(out("sound.txt"));
    EXPECT_TRUE(large_text_at(sound, string_row(33), string_col(33), "S", ATTR));
    EXPECT_FALSE(large_text_at(sound, string_row(14), string_col(14), "RAM OK", ATTR));
}

// Two runs of one script give the same pictures frame by frame (`hashes` of them, the pictures
// changing as the run goes on) and the same EEPROM file.
void expect_deterministic(WholeGame& t, std::string const& script, size_t hashes) {
    GameRun a = t.run(script), b = t.run(script);
    WholeGame::expect_clean(a);
    WholeGame::expect_clean(b);
    EXPECT_EQ(a.hashes.size(), hashes);
    EXPECT_EQ(a.hashes, b.hashes);
    std::set<std::string> distinct;
    for (auto const& [frame, h] : a.hashes) distinct.insert(h);
    EXPECT_GT(distinct.size(), 3u);
    ASSERT_EQ(a.eeprom.size(), 512u);
    EXPECT_EQ(a.eeprom, b.eeprom);
}

// Self-test, a kick, the switch off, the restart and attract mode.
TEST_F(WholeGame, RunsAreDeterministic) {
    std::string script = "0 test 1\n";
    for (int f = 50; f <= 1000; f += 50) script += std::to_string(f) + " hash\n";
    script += "420 kick 1\n430 kick 0\n500 test 0\n1000 quit\n";
    expect_deterministic(*this, script, 20);
}

// A one-player game: two coins, a start, the town, a kick and a spin.
TEST_F(WholeGame, PlayIsDeterministic) {
    std::string script = std::string(TWO_COINS) + "950 start1 1\n960 start1 0\n1500 kick 1\n1510 kick 0\n1600 spin 20\n";
    for (int f = 1000; f <= 1800; f += 50) script += std::to_string(f) + " hash\n";
    script += "1800 quit\n";
    expect_deterministic(*this, script, 17);
}

// The EEPROM file written at exit holds the sound program's records in their codewords: every
// slot reads back "ok" or "erased" through the outside record reader.
TEST_F(WholeGame, EepromFileAtExitDecodes) {
    GameRun r = run("60 quit\n");
    expect_clean(r);
    ASSERT_EQ(r.eeprom.size(), 512u);
    std::string positions;
    for (u8 p : testsupport::RECORD_POSITIONS) positions += (positions.empty() ? "" : ",") + std::to_string(p);
    std::string decoded;
    ASSERT_EQ(testsupport::run_python("sound/eeprom_decode.py", {prefs + "kyx.eeprom", positions}, &decoded), 0);
    std::istringstream lines(decoded);
    int slots = 0, ok = 0;
    for (std::string l; std::getline(lines, l); ++slots) {
        EXPECT_EQ(l.find("bad"), std::string::npos) << l;
        ok += l.find(" ok ") != std::string::npos;
    }
    EXPECT_EQ(slots, 22);
    EXPECT_GE(ok, 11);
}

// A script line that does not parse ends the program with 1 before the machine runs.
TEST_F(WholeGame, BadScriptFails) {
    for (auto [line, message] : {std::pair{"10 coin3 1\n", "script.txt:1: not an item"},
                                 {"10 spin inf\n20 quit\n", "script.txt:1: not a finite number of degrees"},
                                 {"5 quit\n10 aim nan\n", "script.txt:2: not a finite number of degrees"}}) {
        GameRun r = run(line);
        EXPECT_EQ(r.status, 1) << line;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

}  // namespace
