// The editor's settings file: reading with clamps, writing, the recent list.
#include "animator/animator.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace anim;

struct SettingsFixture {
    testsupport::TempDir dir;
    App app;
    SettingsFixture() { app.settings_dir = dir.path() + "/"; }
    void write(std::string const& text) {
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
    Case const cases[] = {
        {"menu_size=80", &App::menu_size, 1.0f},   {"menu_size=300", &App::menu_size, 2.5f},
        {"menu_size=abc", &App::menu_size, 1.0f},  {"left_w=50", &App::left_w, 160},
        {"right_w=5000", &App::right_w, 900},      {"onion_alpha=0", &App::onion_alpha, 0.05f},
        {"left_w = 300\nleft_w=250", &App::left_w, 250},  // a key ending in a space is another key
        {"timeline_h=500\r\n", &App::timeline_h, 500},
    };
    for (auto const& c : cases) {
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
    EXPECT_FLOAT_EQ(f.app.paint[2], 1.0f);
    EXPECT_FLOAT_EQ(f.app.paint[0], 0.0f);
    EXPECT_FLOAT_EQ(f.app.paint[3], 128 / 255.0f);
    EXPECT_FLOAT_EQ(f.app.bg[0], 56 / 255.0f);  // two numbers: ignored
    f.write("step_ticks=500");
    f.app.load_settings();
    EXPECT_EQ(f.app.rom_import.ticks_per_step, 120);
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
    back.load_settings();
    ASSERT_EQ(back.recent.size(), 10u);
    EXPECT_EQ(back.recent.back(), "/p9");
    back.add_recent("/p4");
    EXPECT_EQ(back.recent.front(), "/p4");
    EXPECT_EQ(back.recent.size(), 10u);
    back.add_recent("/new");
    EXPECT_EQ(back.recent.size(), 10u);
    EXPECT_EQ(back.recent.back(), "/p8");

    SettingsFixture t;
    t.app.test_run = true;
    t.app.save_settings();
    EXPECT_TRUE(testsupport::folder_entries(t.dir.path()).empty());
}

}  // namespace
