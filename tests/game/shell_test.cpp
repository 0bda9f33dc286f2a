// The game shell without a window: options, the reset procedure and EEPROM file, the rotary
// joystick and buttons, pacing on a fake clock, hot keys and the mouse capture.
#include "data/leveldata.h"
#include "game/audio_out.h"
#include "game/debugui.h"
#include "game/shell.h"
#include "imgui_support.h"
#include "runtime/nativemachine.h"
#include "support/files.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

namespace {

using testsupport::TempDir;

// Splits a command line at white space, so one string in a table stands for an argument list.
// There is no quoting: an argument can't hold a blank, and an empty string gives an empty list.
std::vector<std::string> words(std::string const& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The Help window's binding lines in rooms of several widths: the three columns as the widest
// keys and gamepad inputs need them, then the keys and then the gamepad inputs breaking after a
// "/" (a name too long for its column at its blanks) onto lines of their own, in their columns;
// too narrow a room gives no lines.
TEST(GameShellHelp, RowsKeepTheirColumns) {
    std::string keys[ACTION_COUNT], pads[ACTION_COUNT];
    Input in;
    for (int a = 0; a < ACTION_COUNT; ++a) {
        Binding const& b = in.config.bindings[a];
        // A key code of 0 means no second key. The " / " put between two names matters to
        // help_rows, which may break a line only after that slash.
        keys[a] = Input::key_name(b.key[0]) + (b.key[1] ? " / " + Input::key_name(b.key[1]) : "");
        pads[a] = b.pad[0].kind ? Input::pad_name(b.pad[0]) : "-";
        if (b.pad[1].kind) pads[a] += " / " + Input::pad_name(b.pad[1]);
    }
    int const kick = static_cast<int>(Action::kick), jump = static_cast<int>(Action::jump);
    // 4096 columns are more than any row needs, so nothing breaks and row i belongs to action i.
    // The narrower rooms below add continuation lines, so there the rows have to be searched for
    // by their text.
    std::vector<std::string> wide = help_rows(keys, pads, 4096);
    ASSERT_EQ(wide.size(), size_t(ACTION_COUNT));
    char line[160];
    // The key column is 24 wide because "Left Shift / Right Shift" has 10 + 3 + 11 characters. The
    // gamepad column therefore starts at 16 + 1 + 24 + 2 = 43, and the 45 characters compared next
    // end just after "D-".
    std::snprintf(line, sizeof line, "%-16s %-24s  %s", "Kick", "Left Shift / Right Shift", "X / B");
    EXPECT_EQ(wide[kick], line);
    EXPECT_EQ(wide[0].substr(0, 45), "Point up         Up / W                    D-");

    std::vector<std::string> narrow = help_rows(keys, pads, 53);  // 2 columns less than the widest line
    // The slash stays at the end of the first line, and the second key starts under the first one,
    // 17 columns in.
    std::vector<std::string> const kick_lines = {"Kick             Left Shift /             X / B",
                                                 "                 Right Shift"};
    auto at = std::find(narrow.begin(), narrow.end(), kick_lines[0]);
    ASSERT_NE(at, narrow.end()) << kick_lines[0];
    EXPECT_EQ(at[1], kick_lines[1]);
    EXPECT_EQ(narrow.size(), size_t(ACTION_COUNT + 1));  // only Kick's keys are too wide

    pads[jump] = "Right stick right / Right stick down";  // gamepad inputs wider than half the room
    // Unbroken, Jump would now need 43 + 36 = 79 columns. In a room of 60 both its keys and its
    // gamepad inputs break, and the two second halves share one continuation line.
    std::vector<std::string> tight = help_rows(keys, pads, 60);
    at = std::find_if(tight.begin(), tight.end(), [](std::string const& l) { return l.rfind("Jump ", 0) == 0; });
    ASSERT_NE(at, tight.end());
    EXPECT_EQ(at[0], "Jump             Left Ctrl /           Right stick right /");
    EXPECT_EQ(at[1], "                 Right Ctrl            Right stick down");
    // Breaking has to keep lines within the room, whichever action they belong to.
    for (std::string const& l : tight) EXPECT_LE(l.size(), 60u) << l;

    EXPECT_TRUE(help_rows(keys, pads, 30).empty());
}

// Parses one command line per row. The scale is held between 1 and MAX_SCALE, a missing value ends
// at the lower bound, and the last of two repeated options wins. Numbers may be hexadecimal or
// octal, so 077 is 7 * 8 + 7 = 63. --dsw0 300 stays 300 here, because the cut to a byte comes only
// at the reset. --debug-tab also turns the debug menu on, and unknown or differently spelled
// options change nothing.
TEST(GameShellOptions, Table) {
    struct Case {
        char const* args;
        int scale, dsw0, dsw1, tab;
        bool debug;
        char const* roms;
    } const cases[] = {
        {"", 2, 0, 0x55, -1, false, ""},
        {"--scale 0", 1, 0, 0x55, -1, false, ""},
        {"--scale -3", 1, 0, 0x55, -1, false, ""},
        {"--scale", 1, 0, 0x55, -1, false, ""},
        {"--scale 3 --scale 5", 5, 0, 0x55, -1, false, ""},
        {"--scale 100000", MAX_SCALE, 0, 0x55, -1, false, ""},
        {"--dsw0 0x12", 2, 18, 0x55, -1, false, ""},
        {"--dsw0 300", 2, 300, 0x55, -1, false, ""},
        {"--dsw1 077", 2, 0, 63, -1, false, ""},
        {"--roms --fullscreen", 2, 0, 0x55, -1, false, "--fullscreen"},
        {"--debug-tab 2", 2, 0, 0x55, 2, true, ""},
        {"--debug", 2, 0, 0x55, -1, true, ""},
        {"--bogus --SCALE 4 -scale 4", 2, 0, 0x55, -1, false, ""},
    };
    for (Case const& c : cases) {
        Options o = parse_options(words(c.args));
        EXPECT_EQ(o.scale, c.scale) << c.args;
        EXPECT_EQ(o.dsw0, c.dsw0) << c.args;
        EXPECT_EQ(o.dsw1, c.dsw1) << c.args;
        EXPECT_EQ(o.debug_tab, c.tab) << c.args;
        EXPECT_EQ(o.debug, c.debug) << c.args;
        EXPECT_EQ(o.roms, c.roms) << c.args;
    }
    // --roms takes the next word as its value even when that word looks like an option, so the
    // fullscreen switch must stay off.
    Options o = parse_options(words("--roms --fullscreen"));
    EXPECT_FALSE(o.fullscreen);
    o = parse_options(words("--mod a --no-mods --mod b --quit-after 2.5 --screenshot s.png --overlays --touch --smooth "
                            "--invert-rotation"));
    // Names given with --mod are gathered in order, and --no-mods between them drops neither.
    EXPECT_EQ(o.mods, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(o.no_mods && o.overlays && o.touch && o.smooth && o.invert_rotation);
    EXPECT_EQ(o.quit_after, 2.5);
    EXPECT_EQ(o.screenshot, "s.png");
    // A NaN compares false with any time, so it must not get through as a limit; the parser gives
    // 0 for it.
    EXPECT_EQ(parse_options(words("--quit-after nan")).quit_after, 0);
}

// The stop's message: for a stop of the main program every applied mod as a possible cause,
// with how to start without it for each way it came in (the play-test file is the level
// editor's edits), then the ROM set; a stop of the sound program names only the ROM set. Both
// end with where the EEPROM was saved, or why it was not.
TEST(GameShellStop, MessageByProgramAndWhereTheModsCameFrom) {
    // These pieces are searched for as exact text with their line ends, so the test also fixes
    // which lines follow each other and where blank lines stand.
    std::string const main = "the main program reached code that is neither rewritten nor translated at PC=FFFF";
    std::string const sound = "the sound program reached 4567, which is not the start of a rewritten routine";
    std::string const playtest = "/prefs/playtest.kyxmod";
    char const* const no_mods = "kyxride --no-mods starts the game without the mods of the mods folder.\n";
    char const* const leave_out = "Leaving out --mod starts the game without the mod files it names.\n";
    char const* const play_again = "Change or revert the edited levels in the level editor, then play-test again.\n";
    char const* const may_have = "may have caused";
    std::string const rom = "ROM set in '/games/kyx' may be damaged or of another version than the one this game was "
                            "made for.\n";
    std::string const saved = "\nThe scores and settings the game keeps were saved to /prefs/kyx.eeprom.\n";
    // One set for each way a mod can arrive: the mods folder alone, the folder together with
    // --mod, the play-test file alone, and no mods.
    AppliedMods folder, options, play, none;
    folder.folder = {"a.kyxmod", "b.kyxmod"};
    options.folder = {"a.kyxmod"};
    options.options = {"x/c.kyxmod"};
    // The play-test file also comes in as an option. What sets it apart is that its path equals
    // the report's playtest path, which x/c.kyxmod does not match.
    play.options = {playtest};
    struct Case {
        std::string reason;
        AppliedMods const* mods;
        std::vector<std::string> levels;
        std::string eeprom_error;
        // Pieces the message must contain and pieces it must not. The second list is what catches
        // advice that doesn't fit, such as --no-mods for a player who only play-tested a level.
        std::vector<std::string> present, absent;
    } const cases[] = {
        {main, &folder, {}, "",
         {"  a.kyxmod (mods folder)\n  b.kyxmod (mods folder)\n\n", no_mods, "\n\nOtherwise the " + rom, saved},
         {leave_out, play_again, "They change"}},
        {main, &options, {"Vantown", "Park 2, layout 3"}, "",
         {"  a.kyxmod (mods folder)\n  x/c.kyxmod\nThey change Vantown, Park 2, layout 3.\n", no_mods, leave_out},
         {play_again}},
        {main, &play, {"Vantown"}, "",
         {"  /prefs/playtest.kyxmod (the level editor's play test of your edits)\nThey change Vantown.\n", play_again},
         {no_mods, leave_out}},
        {main, &none, {}, "cannot write /prefs/kyx.eeprom: Read-only file system",
         {".\n\nThe " + rom + "\nThe scores and settings the game keeps could not be saved: cannot write "
          "/prefs/kyx.eeprom: Read-only file system.\n"},
         {may_have, "Otherwise", "were saved"}},
        {sound, &folder, {"Vantown"}, "", {".\n\nThe " + rom + saved}, {may_have, "a.kyxmod", no_mods, "They change"}},
        {sound, nullptr, {}, "", {".\n\nThe " + rom + saved}, {may_have}},
    };
    for (Case const& c : cases) {
        StopReport r;
        // The flag, not the wording of the reason, tells the message which program stopped, so it
        // is derived from which of the two reasons the row uses.
        r.sound = c.reason == sound;
        r.reason = c.reason;
        r.rom_folder = "/games/kyx";
        // May be null, as in the last row: a report without mod information must still give the
        // ROM set and EEPROM lines.
        r.mods = c.mods;
        r.changed_maps = c.levels;
        r.playtest = playtest;
        r.eeprom_path = "/prefs/kyx.eeprom";
        r.eeprom_error = c.eeprom_error;
        std::string text = stop_message(r);
        // rfind from position 0 is a prefix test: the message has to begin with the reason, not
        // just contain it.
        EXPECT_EQ(text.rfind("The game stopped: " + c.reason + ".\n\n", 0), 0u) << text;
        for (std::string const& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << " in:\n" << text;
        for (std::string const& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << " in:\n" << text;
    }
}

// The debug menu's Game tab lists the mods the start applied and which mod's levels a later one
// replaced, as drawn (the interface library's log of the frame's text).
TEST(GameShellMods, TheGameTabNamesTheModsAndWhichReplacedWhich) {
    AppliedMods mods;
    mods.folder = {"a.kyxmod", "b.kyxmod"};
    mods.options = {"x/c.kyxmod"};
    // Each entry reads earlier mod, later mod, levels taken over. Two levels in one entry come out
    // joined by "and" in the drawn line.
    mods.replaced = {{"a.kyxmod", "b.kyxmod", {"Park 2"}}, {"a.kyxmod", "x/c.kyxmod", {"Vantown", "Park 3"}}};
    RomSet rom = testsupport::make_rom_set();
    NativeMachine m(rom);
    DebugUI d(rom);
    d.level_mods = level_mods_lines(mods);
    d.open = true;
    d.requested_tab = 0;
    RunControl run;
    AudioOut audio;
    gametest::HeadlessImGui ui;
    std::string drawn;
    // An immediate-mode window can need a frame to settle its layout and tab choice. The text is
    // overwritten each time, so only the second frame is checked.
    for (int frame = 0; frame < 2; ++frame)
        ui.frame([&] {
            ImGui::LogToBuffer();
            d.draw(m, SDL_FRect{0, 0, 1024, 768}, run, audio, 60);
            // The copy has to come before LogFinish, which empties the log buffer. The buffer is
            // reached through the library's internal header.
            drawn = ImGui::GetCurrentContext()->LogBuffer.c_str();
            ImGui::LogFinish();
        });
    for (char const* line : {"Level mods", "a.kyxmod (mods folder)", "b.kyxmod (mods folder)", "x/c.kyxmod",
                             "b.kyxmod replaces Park 2 of a.kyxmod", "x/c.kyxmod replaces Vantown and Park 3 of a.kyxmod"})
        EXPECT_NE(drawn.find(line), std::string::npos) << line << " in:\n" << drawn;
    // Without mods the tab has no such part.
    d.level_mods = level_mods_lines(AppliedMods{});
    // One frame is enough here, since the menu and its tab were already set up by the two frames
    // before.
    ui.frame([&] {
        ImGui::LogToBuffer();
        d.draw(m, SDL_FRect{0, 0, 1024, 768}, run, audio, 60);
        drawn = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
    });
    EXPECT_EQ(drawn.find("Level mods"), std::string::npos) << drawn;
}

// A shell on a real machine, with its EEPROM file in a temporary folder. Members are built in the
// order they are declared, so the ROM set has to stand before the machine made from it. The shell
// comes last and is destroyed first, while the machine it points to still exists.
class GameShellMachine : public testing::Test {
protected:
    TempDir dir;
    RomSet rom = testsupport::make_rom_set();
    std::unique_ptr<NativeMachine> m = std::make_unique<NativeMachine>(rom);
    GameShell g;
    void SetUp() override {
        // Only a borrowed pointer; the fixture keeps ownership of the machine.
        g.machine = m.get();
        g.eeprom_path = dir.file("kyx.eeprom");
    }
};

// Checks where a reset takes its bytes from: the DIP switches from the options, the EEPROM first
// from the ROM set's image and then from the file, as far as the file reaches.
TEST_F(GameShellMachine, ResetWritesDipBytesAndLaysTheEepromFileOverTheImage) {
    g.options = parse_options(words("--dsw0 300 --dsw1 077"));
    std::vector<u8> head(100);
    // Inverting each byte makes it differ from the image at the same place, so the border between
    // file and image at byte 100 can't go unnoticed.
    for (size_t i = 0; i < head.size(); ++i) head[i] = static_cast<u8>(~rom.eeprom[i]);
    ASSERT_TRUE(testsupport::write_bytes(g.eeprom_path, head));
    // The second round shows that a reset on a machine already in use gives the same result as the
    // first.
    for (int round = 0; round < 2; ++round) {
        // A filler that neither option yields, so the values below can only come from the reset.
        m->board.inputs.dsw0 = m->board.inputs.dsw1 = 0xEE;
        g.reset();
        // 300 is 0x12C, and the board's byte keeps the low part, 0x2C.
        EXPECT_EQ(m->board.inputs.dsw0, 0x2C);
        EXPECT_EQ(m->board.inputs.dsw1, 63);
        for (size_t i = 0; i < 512; ++i)
            ASSERT_EQ(m->board.eeprom[i], i < 100 ? head[i] : rom.eeprom[i]) << round << " " << i;
    }
    // Saved whole; a missing file leaves the set's image.
    ASSERT_TRUE(g.save_eeprom());
    // The 100-byte file has become a full 512-byte one: saving writes the merged contents, not
    // just the part that was loaded.
    std::vector<u8> saved = testsupport::read_bytes(g.eeprom_path);
    EXPECT_EQ(saved, std::vector<u8>(m->board.eeprom, m->board.eeprom + 512));
    g.eeprom_path = dir.file("none");
    // The board still holds the inverted bytes at this point, so a match with the set's image
    // proves that the reset lays the image down afresh before it looks for a file.
    g.reset();
    EXPECT_TRUE(std::equal(rom.eeprom.begin(), rom.eeprom.end(), m->board.eeprom));
    // A longer file gives only its first 512 bytes.
    ASSERT_TRUE(testsupport::write_bytes(dir.file("long"), std::vector<u8>(600, 7)));
    // Called directly, without a reset. Byte 511 is the last one the file may fill, and the 88
    // bytes after it have to be left out.
    load_eeprom(m->board, dir.file("long"));
    EXPECT_EQ(m->board.eeprom[511], 7);
}

// Calls the event watch by hand, with the shell as its user data. Going to the background must
// save at once, because the system may suspend the program after the call. Pausing and returning
// are only noted as requests in the shell.
TEST_F(GameShellMachine, LifecycleWatchSavesTheEepromAndAsksForAPause) {
    g.reset();
    // Changed after the reset, which would otherwise overwrite it. Finding this byte in the file
    // shows that the board's current contents were saved.
    m->board.eeprom[7] = 0x5A;
    SDL_Event e{};
    e.type = SDL_EVENT_DID_ENTER_BACKGROUND;
    EXPECT_TRUE(on_app_event(&g, &e));
    EXPECT_TRUE(g.pause_request);
    EXPECT_FALSE(g.foreground_request);
    std::vector<u8> saved = testsupport::read_bytes(g.eeprom_path);
    ASSERT_EQ(saved.size(), 512u);
    EXPECT_EQ(saved[7], 0x5A);
    e.type = SDL_EVENT_DID_ENTER_FOREGROUND;
    EXPECT_TRUE(on_app_event(&g, &e));
    EXPECT_TRUE(g.foreground_request);
    // A save into a folder that does not exist fails and leaves nothing behind.
    g.eeprom_path = dir.file("none/kyx.eeprom");
    EXPECT_FALSE(g.save_eeprom());
    // Only the file of the earlier save is there, so the failed one left no partial or temporary
    // file in the folder.
    EXPECT_EQ(testsupport::folder_entries(dir.path()), (std::vector<std::string>{"kyx.eeprom"}));
}

// A turn has 144 steps, so 90 degrees are 90 / 360 * 144 = 36. An aim pulls the position along the
// shorter way by at most six steps a frame, while pending amounts are applied without that limit,
// in whole steps.
TEST(GameShellRotary, PartCases) {
    Inputs in;
    Rotary r;
    r.aim = 90;  // target 36: six steps a frame
    r.frame(in);
    EXPECT_EQ(r.position, 6);
    // Six frames reach 36. The other two show that the position stays on the target and does not
    // overshoot.
    for (int i = 0; i < 7; ++i) r.frame(in);
    EXPECT_EQ(r.position, 36);
    EXPECT_EQ(in.rotary_steps, 36);

    Rotary half;
    half.aim = 180;  // exactly half a turn: forward
    half.frame(in);
    EXPECT_EQ(half.position, 6);
    Rotary back;
    back.aim = -179;  // 72.4 is the long way round: backward
    back.frame(in);
    // The position is not wrapped into 0 to 143, so turning backward from 0 makes it negative.
    EXPECT_EQ(back.position, -6);

    Rotary slow;
    int moved[3];
    for (int i = 0; i < 3; ++i) {
        // Pending grows to 0.4, 0.8 and 1.2. Only the third frame has a whole step to take, and
        // the remaining 0.2 is kept so that slow turning is not lost.
        slow.pending += 0.4;
        slow.frame(in);
        moved[i] = static_cast<int>(slow.position);
    }
    EXPECT_EQ(moved[0], 0);
    EXPECT_EQ(moved[1], 0);
    EXPECT_EQ(moved[2], 1);
    EXPECT_NEAR(slow.pending, 0.2, 1e-9);

    Rotary fast;
    fast.pending = 30;
    fast.frame(in);
    EXPECT_EQ(fast.position, 30);

    Rotary turn;
    // A full turn gives four center counts and brings the index back to 0, while steps keeps
    // counting. The same move backward undoes the counts.
    turn.move(144);
    EXPECT_EQ(turn.steps, 144);
    EXPECT_EQ(turn.center, 4);
    EXPECT_EQ(turn.index, 0);
    turn.move(-144);
    EXPECT_EQ(turn.steps, 0);
    EXPECT_EQ(turn.center, 0);

    Rotary near;
    near.move(1);  // 0 -> 1: no count
    near.move(1);  // 1 -> 2
    EXPECT_EQ(near.center, 1);
    // Forward and backward counts happen at different steps, so trembling between 1 and 2 doesn't
    // add or remove counts over and over.
    near.move(-1);  // 2 -> 1: the backward window starts at 3
    EXPECT_EQ(near.center, 1);

    Rotary wrap;
    // The machine's input holds the step count in a byte, so 256 steps read as 0 there.
    wrap.pending = 256;
    wrap.frame(in);
    EXPECT_EQ(in.rotary_steps, 0);

    // Amounts that are no numbers move nothing and leave nothing pending.
    Rotary odd;
    // Converting infinity to an integer is undefined in C++, and taking steps off it leaves
    // infinity, so the amount must be dropped whole or it would spoil later frames too.
    odd.pending = std::numeric_limits<double>::infinity();
    odd.frame(in);
    EXPECT_EQ(odd.position, 0);
    EXPECT_EQ(odd.pending, 0);
}

// Runs 3000 random frames through one Rotary and through a Python model, then compares them frame
// by frame. The seed is fixed and the raw generator output is used, so a failure repeats with the
// same numbers on any standard library.
TEST(GameShellRotary, RandomRunsAgreeWithTheModel) {
    TempDir dir;
    std::mt19937 rng(27);
    std::string script;
    std::vector<std::pair<double, double>> frames;
    for (int i = 0; i < 3000; ++i) {
        // Kind 0 has neither aim nor rotation, kind 1 only an aim, kinds 2 and 3 both. NAN stands
        // for no aim.
        int kind = static_cast<int>(rng() % 4);
        // Half degrees from -180 to 179.5. The cast to int comes before the subtraction, which in
        // the generator's unsigned type would wrap round instead of going negative.
        double aim = kind == 0 ? NAN : static_cast<double>(static_cast<int>(rng() % 720) - 360) / 2;
        double rot = kind >= 2 ? static_cast<double>(static_cast<int>(rng() % 4001) - 2000) / 100 : 0;
        if (kind == 3 && rng() % 5 == 0) rot *= 40;  // a full turn or more now and then
        frames.emplace_back(aim, rot);
        char line[64];
        // 17 significant digits carry a double through text unchanged. The six decimals of
        // to_string are enough for the aim, a multiple of 0.5.
        std::snprintf(line, sizeof line, "%s %.17g\n", std::isnan(aim) ? "nan" : std::to_string(aim).c_str(), rot);
        script += line;
    }
    ASSERT_TRUE(testsupport::write_text(dir.file("in.txt"), script));
    std::string out;
    ASSERT_EQ(testsupport::run_python("game/shell_models.py", {"rotary", dir.file("in.txt")}, &out), 0);
    std::istringstream expected(out);
    Rotary r;
    Inputs in;
    for (size_t i = 0; i < frames.size(); ++i) {
        r.aim = frames[i].first;
        // Added, not assigned: the fraction left by the frame before is part of the state being
        // compared.
        r.pending += frames[i].second;
        r.frame(in);
        int steps, center, index;
        double position;
        // The state carries over from frame to frame, so one difference would make the following
        // ones meaningless. The checks therefore stop at the first and report its frame.
        ASSERT_TRUE(expected >> steps >> center >> index >> position) << i;
        ASSERT_EQ(in.rotary_steps, steps) << i;
        ASSERT_EQ(in.rotary_center, center) << i;
        ASSERT_EQ(r.index, index) << i;
        ASSERT_EQ(r.position, position) << i;
    }
}

// Which of the two cabinet buttons an action presses depends on the game state. In states 0 and 9
// jump is button 2 and kick button 1; in state 4 jump is button 1, start 1 is button 1 and start 2
// is button 2. In service mode the start keys press nothing, while kick still acts.
TEST(GameShellButtons, ByGameStateAndService) {
    struct Case {
        u8 state;
        bool service, jump, kick, start1, start2;
        u8 button1, button2;
    } const cases[] = {
        {0, false, true, false, false, false, 0, 1},  {0, false, false, true, true, true, 1, 0},
        {4, false, true, false, false, false, 1, 0},  {4, false, false, false, true, false, 1, 0},
        {4, false, false, false, false, true, 0, 1},  {4, true, false, true, true, true, 1, 0},
        {4, true, false, false, true, true, 0, 0},    {9, false, false, false, false, true, 1, 0},
        {9, false, true, false, false, false, 0, 1},  {9, false, false, true, false, false, 1, 0},
        {9, true, false, false, true, false, 0, 0},
    };
    for (Case const& c : cases) {
        InputFrame f;
        // Coin 2 is held in each row to show that coins pass through whatever the state, and coin
        // 1 stays untouched.
        f.jump = c.jump, f.kick = c.kick, f.start1 = c.start1, f.start2 = c.start2, f.coin2 = true;
        Inputs in;
        cabinet_buttons(f, c.service, c.state, in);
        EXPECT_EQ(in.button1, c.button1) << int(c.state) << c.service << c.jump << c.kick << c.start1 << c.start2;
        EXPECT_EQ(in.button2, c.button2) << int(c.state) << c.service << c.jump << c.kick << c.start1 << c.start2;
        EXPECT_EQ(in.coin1, 0);
        EXPECT_EQ(in.coin2, 1);
        EXPECT_EQ(in.self_test, c.service);
    }
}

// A queue stand-in that counts clears.
struct CountingSink : AudioSink {
    // The one thing recorded; samples and frequency changes are dropped.
    int clears = 0;
    int queued_bytes() override { return 0; }
    void put(void const*, int) override {}
    void set_frequency_ratio(float) override {}
    void clear() override { ++clears; }
};

// Nanoseconds in a millisecond, as pace takes its times in nanoseconds.
constexpr u64 MS = 1000000;

// Game frames last 16.64 ms, about 60.096 a second. On a 60 Hz display the surplus of 0.096 a
// second adds up to about ten double passes in 103 seconds. At 144 Hz ten seconds have 1440 passes
// for about 601 frames, which leaves some 839 passes empty.
TEST(GameShellPacing, DisplayRates) {
    struct Case {
        double hz;
        int passes;
        int min_two, max_two;      // passes with two frames
        int min_none, max_none;    // passes without a frame
    } const cases[] = {
        {60, 6200, 9, 11, 0, 0},
        {144, 1440, 0, 0, 820, 900},  // about three passes in five run nothing
    };
    for (Case const& c : cases) {
        GameShell g;
        u64 start = 1000 * MS;
        // The first deadline is the time of the first pass, so that pass already runs a frame.
        g.next_frame_ns = start;
        int two = 0, none = 0;
        for (int p = 0; p < c.passes; ++p) {
            // Worked out from the pass number instead of added up, so rounding to whole
            // nanoseconds doesn't build up into drift.
            g.pace(start + static_cast<u64>(p * 1e9 / c.hz));
            two += g.frames_this_pass == 2;
            none += g.frames_this_pass == 0;
            ASSERT_LE(g.frames_this_pass, 2u);
        }
        EXPECT_GE(two, c.min_two) << c.hz;
        EXPECT_LE(two, c.max_two) << c.hz;
        EXPECT_GE(none, c.min_none) << c.hz;
        EXPECT_LE(none, c.max_none) << c.hz;
        double seconds = c.passes / c.hz;
        EXPECT_NEAR(static_cast<double>(g.frames_total) / seconds, 60.096, 0.1) << c.hz;
    }
}

// The clock is only the number handed to pace, so stalls can be made without waiting.
TEST(GameShellPacing, StallsSpeedsAndSteps) {
    u64 const period = 16640000;
    GameShell g;
    g.next_frame_ns = 1000 * MS;
    g.pace(1000 * MS);
    // A stall shorter than eight periods is caught up, eight frames at most.
    u64 t = 1000 * MS + period * 8 + period / 2;
    // The first call ran one frame and moved the deadline one period on. At 8.5 periods the
    // deadlines 1 to 8 have passed, which makes eight frames.
    g.pace(t);
    EXPECT_EQ(g.frames_this_pass, 8u);
    // A stall of a second is not: one frame, then the deadline lies one period ahead.
    t += 1000 * MS;
    g.pace(t);
    EXPECT_EQ(g.frames_this_pass, 1u);
    // The new deadline counts from now, so the missed second is given up rather than played back
    // fast.
    EXPECT_EQ(g.next_frame_ns, t + period);
    g.pace(t + period / 2);
    EXPECT_EQ(g.frames_this_pass, 0u);

    struct Speed {
        float speed;
        u64 frames_per_second;
    } const speeds[] = {{0.01f, 4}, {0.05f, 4}, {20.0f, 481}, {8.0f, 481}};
    for (Speed const& s : speeds) {
        GameShell h;
        h.run.speed = s.speed;
        h.next_frame_ns = 0;
        // Speeds are held between 0.05 and 8. At 0.05 a period is 332.8 ms, with deadlines at 0,
        // 332.8, 665.6 and 998.4 ms: four frames. At 8 it is 2.08 ms, and deadlines 0 to 480 fit
        // into the second: 481 frames.
        for (u64 p = 0; p <= 60; ++p) h.pace(p * 1000 * MS / 60);
        EXPECT_EQ(h.frames_total, s.frames_per_second) << s.speed;
    }

    // Paused: only single steps, all of them in one pass; leaving the pause clears the queue.
    GameShell p;
    CountingSink sink;
    p.audio.sink = &sink;
    p.run.paused = true;
    p.pace(5 * MS);
    EXPECT_EQ(p.frames_total, 0u);
    // More than the eight frames a stall may catch up, to show that this limit doesn't apply to
    // single steps.
    p.run.step_frames = 10;
    p.pace(6 * MS);
    EXPECT_EQ(p.frames_this_pass, 10u);
    // While paused the deadline moves along with the passes. Otherwise the whole pause would count
    // as a stall when play goes on.
    EXPECT_EQ(p.next_frame_ns, 6 * MS);
    EXPECT_EQ(sink.clears, 0);
    p.run.paused = false;
    p.pace(7 * MS);
    EXPECT_EQ(sink.clears, 1);
    EXPECT_EQ(p.frames_this_pass, 1u);
}

// Hot keys and the two back ladders on a shell with a debug menu and no window.
class GameShellKeys : public testing::Test {
protected:
    // Declared before the debug menu, which is built from it. No machine is attached, so these
    // tests only send events and never reset or pace.
    RomSet rom = testsupport::make_rom_set();
    DebugUI debug{rom};
    Input input;
    GameShell g;
    void SetUp() override {
        g.debug = &debug;
        g.input = &input;
    }
    // Fills in both the key code and the scancode: hot keys are told by the first, while the
    // bindings hold scancodes.
    void key(SDL_Keycode k, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.key = k;
        e.key.mod = mod;
        e.key.repeat = repeat;
        e.key.scancode = SDL_GetScancodeFromKey(k, nullptr);
        g.handle_event(e);
    }
    // Packs the flags into six characters so that one comparison covers them together: mouse
    // captured, controls open, debug menu open, help open, paused, and r for running or q once the
    // shell has quit.
    std::string state() const {
        std::string s;
        s += g.mouse_captured ? 'M' : '-';
        s += g.run.controls_open ? 'C' : '-';
        s += debug.open ? 'D' : '-';
        s += g.help_open ? 'H' : '-';
        s += g.run.paused ? 'P' : '-';
        s += g.running ? 'r' : 'q';
        return s;
    }
};

// Each press undoes one thing. Escape goes through mouse, controls, debug menu and help, then
// quits. Back takes the same windows but leaves the mouse alone, and pauses before it quits.
// Presses after quitting change nothing.
TEST_F(GameShellKeys, EscapeAndBackLadders) {
    struct Case {
        SDL_Keycode key;
        char const* start;
        char const* after[5];
    } const cases[] = {
        {SDLK_ESCAPE, "MCDH-r", {"-CDH-r", "--DH-r", "---H-r", "-----r", "-----q"}},
        {SDLK_ESCAPE, "M-D--r", {"--D--r", "-----r", "-----q", "-----q", "-----q"}},
        {SDLK_AC_BACK, "-CDH-r", {"--DH-r", "---H-r", "-----r", "----Pr", "----Pq"}},
        {SDLK_AC_BACK, "-----r", {"----Pr", "----Pq", "----Pq", "----Pq", "----Pq"}},
        {SDLK_AC_BACK, "M----r", {"M---Pr", "M---Pq", "M---Pq", "M---Pq", "M---Pq"}},
    };
    for (Case const& c : cases) {
        // The start text uses the same places as state(). The flags are set anew for each row,
        // because the row before ends with the shell stopped.
        g.mouse_captured = c.start[0] == 'M';
        g.run.controls_open = c.start[1] == 'C';
        debug.open = c.start[2] == 'D';
        g.help_open = c.start[3] == 'H';
        g.run.paused = c.start[4] == 'P';
        g.running = true;
        for (char const* want : c.after) {
            key(c.key);
            EXPECT_EQ(state(), want) << c.start;
        }
    }
}

TEST_F(GameShellKeys, TogglesAndFullscreen) {
    g.mouse_captured = true;
    key(SDLK_TAB);
    EXPECT_EQ(state(), "--D--r");  // opening the menu releases the mouse
    key(SDLK_TAB);
    key(SDLK_F1);
    key(SDLK_F2);
    // Tab closed the menu again without recapturing the mouse. F2 switches service, which the text
    // doesn't show, so it is checked by itself.
    EXPECT_EQ(state(), "---H-r");
    EXPECT_TRUE(g.service);
    g.mouse_captured = true;
    key(SDLK_F4);
    EXPECT_EQ(state(), "-C-H-r");
    // Help is open here, so a repeat that counted as a press would close it.
    key(SDLK_F1, SDL_KMOD_NONE, true);  // repeats do nothing
    EXPECT_TRUE(g.help_open);

    struct Case {
        SDL_Keycode key;
        SDL_Keymod mod;
        bool bind_f;
        int toggles;
    } const cases[] = {
        {SDLK_F11, SDL_KMOD_NONE, false, 1}, {SDLK_RETURN, SDL_KMOD_LALT, false, 1},
        {SDLK_RETURN, SDL_KMOD_NONE, false, 0}, {SDLK_F, SDL_KMOD_NONE, false, 1},
        {SDLK_F, SDL_KMOD_LCTRL, false, 1}, {SDLK_F, SDL_KMOD_LSHIFT, false, 1},
        {SDLK_F, SDL_KMOD_LALT, false, 0},  {SDLK_F, SDL_KMOD_LGUI, false, 0},
        {SDLK_F, SDL_KMOD_NONE, true, 0},
    };
    for (Case const& c : cases) {
        // The defaults leave F free. In the last row F is bound to jump, and then the game's
        // binding must win over the fullscreen key.
        input.config.set_defaults();
        if (c.bind_f) input.config.bindings[static_cast<int>(Action::jump)].key[0] = SDL_SCANCODE_F;
        // The count runs on through the rows, so each row looks at its own difference.
        int before = g.fullscreen_toggles;
        key(c.key, c.mod);
        EXPECT_EQ(g.fullscreen_toggles - before, c.toggles) << c.key << " " << c.mod << c.bind_f;
    }
}

TEST_F(GameShellKeys, PauseKeyMouseCaptureAndTextInput) {
    input.config.set_defaults();
    // Taken from the default bindings rather than written out, so the test holds whichever key
    // they use. key() turns it back into the scancode.
    SDL_Keycode pause_key = SDL_GetKeyFromScancode(
        static_cast<SDL_Scancode>(input.config.bindings[static_cast<int>(Action::pause)].key[0]), SDL_KMOD_NONE, false);
    key(pause_key);
    EXPECT_TRUE(g.run.paused);
    key(pause_key);
    EXPECT_FALSE(g.run.paused);

    SDL_Event click{};
    click.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    debug.open = true;
    g.handle_event(click);
    EXPECT_FALSE(g.mouse_captured);  // not while the menu is open
    debug.open = false;
    g.handle_event(click);
    EXPECT_TRUE(g.mouse_captured);
    SDL_Event motion{};
    motion.type = SDL_EVENT_MOUSE_MOTION;
    motion.motion.xrel = 3.5f;
    g.handle_event(motion);
    g.handle_event(motion);
    // Motion between two reads adds up: 3.5 + 3.5. Both values are exact in binary, so a plain
    // comparison is enough.
    EXPECT_EQ(g.mouse_dx, 7.0);

    // While a text field has the keyboard no hot key and no pause key acts.
    gametest::HeadlessImGui ui;
    // The flag has to be set after a frame, since starting one makes the library work it out again
    // and would clear it.
    ui.frame([] {});
    ImGui::GetIO().WantTextInput = true;
    // The mouse is captured at this point, so an Escape that got through would show as a lost M.
    std::string before = state();
    for (SDL_Keycode k : {SDLK_TAB, SDLK_F1, SDLK_F4, SDLK_ESCAPE, pause_key}) key(k);
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(g.service);
}

}  // namespace
