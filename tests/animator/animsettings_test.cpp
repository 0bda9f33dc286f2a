// The editor's settings file: reading with clamps, writing, the recent list.
#include "animator/animator.h"

#include "support/files.h"
#include "support/sprite_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace anim;

// Each test gives an App a temporary settings folder of its own, so a run neither reads nor
// changes the user's settings. Raw text goes into animator.cfg, load_settings parses it, and the
// outcome is checked in the App's fields, in settings_text, or in the file that save_settings
// leaves. The folder has to be set before either call.
struct SettingsFixture {
    testsupport::TempDir dir;
    App app;
    SettingsFixture() { app.settings_dir = dir.path() + "/"; }
    void write(std::string const& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // load_settings runs. Opening truncates, so a second write replaces the whole file; binary
        // mode keeps "\r\n" as given.
        std::ofstream(dir.file("animator.cfg"), std::ios::binary) << text;
    }
    std::string read() {
        std::ifstream in(dir.file("animator.cfg"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST(AnimSettings, ReadingClampsAndIgnoresMalformedLines) {
    struct Case { char const* text; float App::*member; float want; };
    // menu_size is a percentage in the file and a factor in the App: 80 ends at the lower limit
    // 1.0, 300 at the upper limit 2.5.
    Case const cases[] = {
        {"menu_size=80", &App::menu_size, 1.0f},   {"menu_size=300", &App::menu_size, 2.5f},
        {"menu_size=abc", &App::menu_size, 1.0f},  {"left_w=50", &App::left_w, 160},
        {"right_w=5000", &App::right_w, 900},      {"onion_alpha=0", &App::onion_alpha, 0.05f},
        {"left_w = 300\nleft_w=250", &App::left_w, 250},  // a key ending in a space is another key
        {"timeline_h=500\r\n", &App::timeline_h, 500},
        {"px_per_tick=64", &App::px_per_tick, 48},  // the timeline's zoom goes to 48
    };
    for (auto const& c : cases) {
        // A fresh App for each row, so a value left by one row cannot satisfy the next.
        SettingsFixture f;
        f.write(c.text);
        f.app.load_settings();
        EXPECT_NEAR(f.app.*c.member, c.want, 1e-6) << c.text;
    }
    SettingsFixture f;
    f.write("onion_prev=-2\r\nstep_ticks=0\r\npaint=80FF0000\r\nbg=1,2\r\nnonsense\r\n");
    f.app.load_settings();
    EXPECT_EQ(f.app.onion_prev, 0);
    EXPECT_EQ(f.app.rom_import.ticks_per_step, 1);
    // 80FF0000 fills paint from its low byte up: 00 goes to paint[0], FF to paint[2] and the top
    // byte 80 (128) to paint[3].
    EXPECT_FLOAT_EQ(f.app.paint[2], 1.0f);
    EXPECT_FLOAT_EQ(f.app.paint[0], 0.0f);
    EXPECT_FLOAT_EQ(f.app.paint[3], 128 / 255.0f);
    EXPECT_FLOAT_EQ(f.app.bg[0], 56 / 255.0f);  // two numbers: ignored
    f.write("step_ticks=500");
    f.app.load_settings();
    EXPECT_EQ(f.app.rom_import.ticks_per_step, 120);
}

// Numbers no clamp can place read as the default, so they are never written back; colour
// components are kept to 0..255.
TEST(AnimSettings, NumbersThatAreNotFiniteReadAsTheDefault) {
    struct Key { char const* key; float App::*member; char const* written; };
    Key const keys[] = {
        {"left_w", &App::left_w, "left_w=300\n"},          {"right_w", &App::right_w, "right_w=340\n"},
        {"timeline_h", &App::timeline_h, "timeline_h=240\n"}, {"onion_alpha", &App::onion_alpha, "onion_alpha=0.40\n"},
        {"thumb", &App::thumb, "thumb=48\n"},                 {"px_per_tick", &App::px_per_tick, "px_per_tick=8.00\n"},
    };
    App const defaults;
    for (auto const& k : keys)
        for (char const* v : {"nan", "-nan", "NAN(12)", "inf", "-inf", "infinity", "1e999", "-1e999"}) {
            SettingsFixture f;
            // The valid 500 comes first to move the field off its default. A reader that merely
            // skipped the bad second line would leave that value and fail here.
            f.write(std::string(k.key) + "=500\n" + k.key + "=" + v + "\n");
            f.app.load_settings();
            EXPECT_EQ(f.app.*k.member, defaults.*k.member) << k.key << "=" << v;
            EXPECT_NE(f.app.settings_text().find(k.written), std::string::npos) << k.key << "=" << v;
        }
    // Finite but beyond a float: clamped, not turned into an infinity first.
    SettingsFixture big;
    // Both exceed a float's range of about 3.4e38. Narrowed before the clamp they would become
    // infinities and read as the defaults, 300 and 48, instead of the limits 900 and 24.
    big.write("left_w=1e300\nthumb=-1e300\n");
    big.app.load_settings();
    EXPECT_EQ(big.app.left_w, 900);
    EXPECT_EQ(big.app.thumb, 24);

    struct Bg { char const* text; char const* written; };
    // The three numbers count together or not at all: "1,2,x" leaves the whole default 56,61,71,
    // while numbers that do read are clamped one by one, even one too long for an int.
    Bg const bgs[] = {
        {"bg=2147483647,0,0", "bg=255,0,0\n"},
        {"bg=-2147483648,300,99999999999999999999", "bg=0,255,255\n"},
        {"bg=10, 20,30", "bg=10,20,30\n"},   // as "%d" reads: blanks before a number pass
        {"bg=10 ,20,30", "bg=56,61,71\n"},   // but not before a comma
        {"bg=1,2,x", "bg=56,61,71\n"},
    };
    for (auto const& b : bgs) {
        SettingsFixture f;
        f.write(b.text);
        f.app.load_settings();
        EXPECT_NE(f.app.settings_text().find(b.written), std::string::npos) << b.text;
        // A NaN fails this too, since both comparisons are false for it.
        for (float c : f.app.bg) EXPECT_TRUE(c >= 0 && c <= 1) << b.text;
    }
}

// A ROM folder given relative to the working folder (--roms Game, or found as ./Game) is kept
// and saved as an absolute path, which the next start finds from any working folder.
TEST(AnimSettings, TheRomFolderIsSavedAbsolute) {
    SettingsFixture f;
    testsupport::SpriteWorld world;
    world.add_sample();
    std::string const roms = f.dir.file("Game");
    std::filesystem::create_directory(roms);
    std::string err;
    ASSERT_TRUE(world.write_folder(roms, err)) << err;
    std::string const relative = std::filesystem::relative(roms, std::filesystem::current_path()).string();
    // Guards the test itself: with an absolute path the conversion would go untested.
    ASSERT_NE(relative.front(), '/');
    f.app.load_roms(relative, true);
    ASSERT_TRUE(f.app.lib.loaded) << f.app.rom_error;
    EXPECT_EQ(f.app.rom_dir, normalise_path(roms));
    f.app.save_settings();
    // The leading line break ties the match to a whole line, not the tail of another key.
    EXPECT_NE(f.read().find("\nrom_dir=" + normalise_path(roms) + "\n"), std::string::npos) << f.read();
}

TEST(AnimSettings, RoundTripAndRecentList) {
    SettingsFixture f;
    EXPECT_NE(f.app.settings_text().find("bg=56,61,71\n"), std::string::npos);
    f.app.menu_size = 1.75f;
    f.app.left_w = 333;
    f.app.onion_prev = 3;
    f.app.checker = false;
    f.app.dim_others = true;
    f.app.recent = {"C:/one.kyxanim", "/two/b.kyxanim"};
    f.app.rom_dir = "/roms\nrecent=/evil";  // a line break would forge keys: left out
    f.app.save_settings();
    EXPECT_NE(f.read().find("menu_size=175\n"), std::string::npos);
    EXPECT_EQ(f.read().find("evil"), std::string::npos);
    // Saving leaves no temporary file beside the settings.
    EXPECT_EQ(testsupport::folder_entries(f.dir.path()), std::vector<std::string>{"animator.cfg"});

    App back;
    back.settings_dir = f.app.settings_dir;
    back.load_settings();
    EXPECT_NEAR(back.menu_size, 1.75f, 0.01f);
    EXPECT_EQ(back.left_w, 333);
    EXPECT_EQ(back.onion_prev, 3);
    EXPECT_FALSE(back.checker);
    EXPECT_TRUE(back.dim_others);
    EXPECT_EQ(back.recent, f.app.recent);
    EXPECT_EQ(back.rom_dir, "");

    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += "recent=/p" + std::to_string(i) + "\n";
    f.write(twelve);
    // Loading replaces the two entries read earlier and keeps the first ten lines, /p0 to /p9.
    back.load_settings();
    ASSERT_EQ(back.recent.size(), 10u);
    EXPECT_EQ(back.recent.back(), "/p9");
    // /p4 is already listed, so it moves to the front instead of appearing twice; /new then pushes
    // out the last entry, /p9, leaving /p8 at the end.
    back.add_recent("/p4");
    EXPECT_EQ(back.recent.front(), "/p4");
    EXPECT_EQ(back.recent.size(), 10u);
    back.add_recent("/new");
    EXPECT_EQ(back.recent.size(), 10u);
    EXPECT_EQ(back.recent.back(), "/p8");

    SettingsFixture t;
    // A test run must not write settings, so the folder stays empty.
    t.app.test_run = true;
    t.app.save_settings();
    EXPECT_TRUE(testsupport::folder_entries(t.dir.path()).empty());
}

}  // namespace
