// The game program run whole: the probe (the shell with a stand-in main program) copied beside a
// synthetic Game folder, its settings folder in a temporary XDG_DATA_HOME.
#include "support/bounded_run.h"
#include "support/files.h"
#include "support/no_vsync.h"
#include "support/rom_builder.h"
#include "support/sound_rom_builder.h"

#include "data/leveldata.h"
#include "game/audio_out.h"
#include "game/debugui.h"
#include "game/run_control.h"
#include "game/touch.h"
#include "game/uiscale.h"
#include "imgui_support.h"
#include "runtime/nativemachine.h"
#include "support/imgui_fit.h"
#include "support/imgui_typing.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Where an item of the debug menu lies in the program's 1024 x 768 window at 100 %, the menu
// opened on tab `tab` (-1: as it opens), and its id; false when the menu does not draw it.
bool debug_menu_item(int tab, std::initializer_list<testsupport::IdStep> path, ImRect& r, ImGuiID& id) {
    gametest::HeadlessImGui ui(1024, 768);
    apply_ui_scale(1, 1);
    RomSet rom = testsupport::make_rom_set();
    NativeMachine m(rom);
    DebugUI d(rom);
    d.open = true;
    d.requested_tab = tab;
    RunControl run;
    AudioOut audio;
    auto draw = [&] { ui.frame([&] { d.draw(m, SDL_FRect{0, 0, 1024, 768}, run, audio, 60); }); };
    draw();
    draw();
    ImGuiWindow* w = ImGui::FindWindowByName("Debug (Tab)");
    if (!w) return false;
    id = testsupport::item_id(w, path);
    return testsupport::item_rect(w, id, draw, r);
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

class GameProgram : public testing::Test {
protected:
    TempDir dir;
    std::string bin = dir.path() + "/bin";
    std::string data = dir.path() + "/data";
    std::string prefs = data + "/Orvex/Kyxride/";

    void SetUp() override {
        fs::create_directories(bin + "/Game");
        fs::create_directories(bin + "/mods");
        fs::create_directories(prefs);
        fs::copy_file(testpaths::GAME_PROBE, bin + "/kyxride");
        fs::permissions(bin + "/kyxride", fs::perms::owner_all);
        RomSet set = testsupport::make_rom_set();
        set.sound_rom = testsupport::SoundRom().image;
        std::string err;
        ASSERT_TRUE(testsupport::write_rom_folder(bin + "/Game", set, err)) << err;
    }

    // KYX_KEEP_GAME=<folder> keeps the program and its Game folder for runs by hand.
    void TearDown() override {
        if (char const* keep = std::getenv("KYX_KEEP_GAME"))
            fs::copy(bin, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // Runs the program with `args` on SDL's dummy drivers.
    ProgramRun run(std::vector<std::string> const& args) {
        std::string cmd = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + data + "' SDL_AUDIODRIVER=dummy ";
        cmd += "SDL_VIDEODRIVER=dummy ";
        cmd += "'" + bin + "/kyxride'";
        for (std::string const& a : args) cmd += " '" + a + "'";
        cmd += " 2>'" + dir.file("stderr.txt") + "'";
        ProgramRun r;
        r.status = testsupport::run_program("sh", {"-c", cmd}, &r.out);
        r.err = testsupport::read_text(dir.file("stderr.txt"));
        return r;
    }
};

// Frames, seconds and the queue figures of the statistics line.
struct Stats {
    unsigned long long frames = 0, dry = 0, measured = 0, dropped = 0;
    double seconds = 0, min_ms = 0, mean_ms = 0;
    bool parsed = false;
};
Stats parse_stats(std::string const& out) {
    Stats s;
    std::smatch m;
    std::regex re(R"((\d+) frames in ([\d.]+) s; audio queue ran dry (\d+) times in (\d+) frames \(min ([\d.]+) ms, mean ([\d.]+) ms\), (\d+) dropped)");
    if (!std::regex_search(out, m, re)) return s;
    s.frames = std::stoull(m[1]);
    s.seconds = std::stod(m[2]);
    s.dry = std::stoull(m[3]);
    s.measured = std::stoull(m[4]);
    s.min_ms = std::stod(m[5]);
    s.mean_ms = std::stod(m[6]);
    s.dropped = std::stoull(m[7]);
    s.parsed = true;
    return s;
}

// Width and height of a PNG read with libpng; 0 when unreadable.
std::pair<int, int> png_size(std::string const& path, std::vector<u8>* rgb = nullptr) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return {0, 0};
    img.format = PNG_FORMAT_RGB;
    std::vector<u8> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return {0, 0};
    if (rgb) *rgb = std::move(buf);
    return {static_cast<int>(img.width), static_cast<int>(img.height)};
}

// The pacing itself is tested on a fake clock; on the wall clock a busy machine can only make
// the run slower, so this run checks that it never runs ahead of the machine's 60.096 frames a
// second. The dummy audio driver consumes samples on no real clock, so the queue figures are held
// only to the queue's own limits (no drying up, below the 150 ms at which frames are dropped).
TEST_F(GameProgram, TimedRunPrintsStatisticsKeepsPaceAndSavesTheEeprom) {
    ProgramRun r = run({"--quit-after", "5", "--scale", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    Stats s = parse_stats(r.out);
    ASSERT_TRUE(s.parsed) << r.out;
    double rate = static_cast<double>(s.frames) / s.seconds;
    EXPECT_GT(s.frames, 0u);
    EXPECT_LE(rate, 60.096 * 1.01);
    EXPECT_GT(s.mean_ms, 0.0);
    EXPECT_LT(s.mean_ms, 150.0);
    EXPECT_LE(s.dry, 2u);
    std::vector<u8> eeprom = testsupport::read_bytes(prefs + "kyx.eeprom");
    EXPECT_EQ(eeprom.size(), 512u);
    // The controls file was missing, so a fresh one was written.
    EXPECT_TRUE(fs::exists(prefs + "controls.cfg"));
}

TEST_F(GameProgram, EepromFileOverlaysTheImageAndIsSavedBack) {
    std::vector<u8> head(100, 0xA5);
    ASSERT_TRUE(testsupport::write_bytes(prefs + "kyx.eeprom", head));
    ProgramRun r = run({"--quit-after", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<u8> saved = testsupport::read_bytes(prefs + "kyx.eeprom");
    ASSERT_EQ(saved.size(), 512u);
    RomSet set = testsupport::make_rom_set();
    for (size_t i = 0; i < 100; ++i) EXPECT_EQ(saved[i], 0xA5) << i;
    // The sound program keeps its statistics in the EEPROM; the bytes past the file's 100 come
    // from the ROM set's image unless the program wrote them.
    size_t same = 0;
    for (size_t i = 100; i < 512; ++i) same += saved[i] == set.eeprom[i];
    EXPECT_GT(same, 300u);
}

TEST_F(GameProgram, FailingModIsReportedAndTheOthersApply) {
    // mods/ holds one good mod; --no-mods leaves it out, --mod adds a good and a bad one.
    ModPatch p;
    p.chunks.push_back({0x8F000, {1, 2, 3}});
    ASSERT_TRUE(p.save(bin + "/mods/folder.kyxmod"));
    ASSERT_TRUE(p.save(dir.file("a.kyxmod")));
    ASSERT_TRUE(testsupport::write_text(dir.file("b.kyxmod"), "nonsense"));
    ProgramRun r = run({"--no-mods", "--mod", "a.kyxmod", "--mod", "b.kyxmod", "--quit-after", "0.2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("level mod loaded: a.kyxmod"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("folder.kyxmod"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Some level mods could not be loaded:\nb.kyxmod: "), std::string::npos) << r.err;
    ProgramRun all = run({"--quit-after", "0.2"});
    EXPECT_NE(all.err.find("level mod loaded: "), std::string::npos) << all.err;
    EXPECT_NE(all.err.find("folder.kyxmod"), std::string::npos) << all.err;
}

TEST_F(GameProgram, MissingRomsGivenOnTheCommandLineExitWithOne) {
    ProgramRun r = run({"--roms", dir.file("nowhere"), "--quit-after", "0.2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Could not load the Kyxride ROM set from '"), std::string::npos) << r.err;
}

// The box that says so only informs: while it is up in a real window, SIGTERM ends the game once
// the watcher's 3 s have passed, by the signal's own action.
TEST_F(GameProgram, SigtermEndsItAtTheMissingRomsBox) {
    if (testsupport::run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(testsupport::sigterm_at_message_box("'" + bin + "/kyxride' --roms '" + dir.file("nowhere") + "'",
                                                  "Could not load the Kyxride ROM set", {"XDG_DATA_HOME=" + data}),
              "ended 143");
}

// A --script that is no script file is refused at once with what the path is: the game stops
// with 1 instead of waiting on a FIFO or reading a device without end.
TEST_F(GameProgram, AScriptThatIsNoFileIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    fs::create_directories(dir.file("folder"));
    ASSERT_TRUE(testsupport::write_text(dir.file("huge.txt"), "0 quit\n"));
    ASSERT_EQ(::truncate(dir.file("huge.txt").c_str(), (off_t(16) << 20) + 1), 0);
    struct Case {
        std::string path, reason;
    } const cases[] = {{dir.file("pipe"), "not a regular file"},
                       {"/dev/zero", "not a regular file"},
                       {dir.file("folder"), "is a folder"},
                       {dir.file("huge.txt"), "larger than 16 MiB"}};
    for (Case const& c : cases) {
        testsupport::BoundedRun r = testsupport::run_bounded(
            {bin + "/kyxride", "--script", c.path},
            {"XDG_DATA_HOME=" + data, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"});
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("cannot read " + c.path + ": " + c.reason + "\n"), std::string::npos) << r.out;
    }
}

// Where the display gives no vertical sync, the passes hold themselves to the frame period, in
// the game and in the ROM setup screen that a start without a ROM set shows: in the program's
// clock, which only its own waits move, each present comes one period after the one before, a
// pass's work (here 5 ms a present) counted against its wait.
TEST_F(GameProgram, PassesKeepTheFramePeriodWithoutVsync) {
    std::string const alone = dir.file("a/b/c/alone");  // no ROM folder anywhere the game looks
    fs::create_directories(alone);
    fs::copy_file(bin + "/kyxride", alone + "/kyxride");
    struct Case {
        char const* name;
        std::string folder;
    } const cases[] = {{"game", bin}, {"setup screen", alone}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::UnsyncedRun r = testsupport::run_without_vsync(
            {"sh", "-c", "cd '" + c.folder + "' && exec ./kyxride"}, {"XDG_DATA_HOME=" + data, "KYX_NO_VSYNC_PASS_NS=5000000"},
            dir.file("pace.txt"));
        testsupport::expect_frame_period(r, testsupport::FRAME_PERIOD_NS, 5000000);
    }
}

// SIGTERM ends the game in its own way (its EEPROM saved, status 0).
TEST_F(GameProgram, SigtermEndsIt) {
    testsupport::expect_sigterm_ends_when_idle({bin + "/kyxride"}, {"XDG_DATA_HOME=" + data});
}

TEST_F(GameProgram, TouchModeWithTheMenuOpenRuns) {
    ProgramRun r = run({"--touch", "--debug", "--quit-after", "0.3", "--screenshot", dir.file("touch.png")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(png_size(dir.file("touch.png")), std::make_pair(1024, 768));
}

// The program under a real X server, its steps reported to a file (KYX_PROBE_TOUCH), while
// xtest_pointer.py drives the X server's pointer and keys: what each step showed, and at which
// step each action was done. An action list is built with names for some of its actions.
struct Step {
    int coin = 0, buttons = 0, rotary = 0, menu = 0, drawn = 0, captured = 0, field = 0;
    unsigned active = 0;  // the ImGui id of the item in use
};
class XTestRun {
public:
    void act(std::vector<std::string> const& list, std::string const& mark = "") {
        actions.insert(actions.end(), list.begin(), list.end());
        if (!mark.empty()) marks[mark] = actions.size() - 1;
    }
    // Runs `program` with `args` and does the actions; false (with the reason) when the run failed.
    // `dir` holds the reports, `data` is the settings' XDG_DATA_HOME.
    testing::AssertionResult run(std::string const& dir, std::string const& data, std::string const& program,
                                 std::string const& args) {
        std::string report = dir + "/steps.txt", clicks = dir + "/clicks.txt";
        std::string script = "'" + program + "' " + args + " & '" + std::string(testpaths::TEST_DIR) + "/xtest_pointer.py' '" +
                             report + "'";
        for (std::string const& a : actions) script += " '" + a + "'";
        script += " >'" + clicks + "'; wait";
        testsupport::BoundedRun r = testsupport::run_bounded(
            {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", script},
            {"XDG_DATA_HOME=" + data, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
             "KYX_PROBE_TOUCH=" + report},
            150, u64(4) << 30);
        if (r.timed_out) return testing::AssertionFailure() << "timed out: " << r.out;
        if (r.status != 0) return testing::AssertionFailure() << "status " << r.status << ": " << r.out;
        std::istringstream lines(testsupport::read_text(report));
        for (std::string l; std::getline(lines, l);) {
            int n = 0, x = 0, y = 0;
            Step s;
            if (std::sscanf(l.c_str(), "step %d x %d y %d coin %d buttons %d rotary %d menu %d drawn %d captured %d field %d active %x",
                            &n, &x, &y, &s.coin, &s.buttons, &s.rotary, &s.menu, &s.drawn, &s.captured, &s.field,
                            &s.active) == 11)
                steps[n] = s;
        }
        std::istringstream said(testsupport::read_text(clicks));
        for (std::string l; std::getline(said, l);) done.push_back(std::stoi(l.substr(l.rfind(' ') + 1)));
        if (done.size() != actions.size()) return testing::AssertionFailure() << testsupport::read_text(clicks) << r.out;
        return testing::AssertionSuccess();
    }
    // The step at which the named action was done (the last of the list given with the name).
    int step(std::string const& mark) const { return done[marks.at(mark)]; }
    // Whether a step from the one mark up to the other showed the field on.
    bool seen(std::string const& from, std::string const& to, int Step::*field) const {
        bool any = false;
        for (auto it = steps.lower_bound(step(from)); it != steps.end() && it->first <= step(to); ++it)
            any |= it->second.*field != 0;
        return any;
    }
    // The first step from the mark on.
    Step at(std::string const& mark) const {
        auto it = steps.lower_bound(step(mark));
        return it == steps.end() ? Step{-1, -1, -1, -1, -1, -1, -1, 0} : it->second;
    }

private:
    std::vector<std::string> actions;
    std::map<std::string, size_t> marks;
    std::map<int, Step> steps;
    std::vector<int> done;
};

// Touch mode played with a mouse under a real X server: clicks, a drag and a key given through
// XTest reach the program as SDL's own mouse and key events. COIN and JUMP held by the left
// button put their cabinet inputs on, a drag in the left half steers the rotary joystick, a key
// hides the controls and the next click shows them again (and presses what it lands on), PAUSE
// stops the machine frames and starts them again, MENU opens the debug menu, and with its window
// open PAUSE and MENU still work; the mouse is never taken into relative mode.
TEST_F(GameProgram, TouchModeTakesTheMouseUnderXvfb) {
    if (testsupport::run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "no xvfb-run";
    TouchControls t;  // as the program lays out its 1024 x 768 window, the picture filling it
    t.layout(1024, 768, {0, 0, 1024, 768}, {0, 0, 1024, 768}, 1);
    auto at = [&](TouchControls::Button b) {
        return std::to_string(std::lround(t.buttons[b].cx)) + " " + std::to_string(std::lround(t.buttons[b].cy));
    };
    ASSERT_EQ(t.hit(200, 500), -1);
    XTestRun x;
    // A tap on PAUSE, then two idle spans: the second shows no step while the game is paused.
    auto pause_and_go_on = [&](std::string const& name) {
        x.act({"press " + at(TouchControls::PAUSE), "release", "idle 0.5"}, name + " paused");
        x.act({"idle 2"}, name + " still paused");
        x.act({"press " + at(TouchControls::PAUSE), "release", "wait 4"}, name + " going on");
    };
    x.act({"wait 5"}, "start");
    x.act({"press " + at(TouchControls::COIN)}, "coin down");
    x.act({"wait 4", "release", "wait 4"}, "coin up");
    x.act({"press " + at(TouchControls::JUMP)}, "jump down");
    x.act({"wait 4", "release", "wait 4"}, "jump up");
    x.act({"press 200 500"}, "stick down");
    x.act({"wait 2", "move 260 500", "move 320 500", "wait 6"}, "stick dragged");
    x.act({"release", "wait 3"}, "stick up");
    x.act({"key z"}, "key");
    x.act({"wait 4"}, "hidden");
    x.act({"press " + at(TouchControls::COIN)}, "click on hidden");
    x.act({"wait 4"}, "shown again");
    x.act({"release", "wait 4"}, "click up");
    pause_and_go_on("alone");
    x.act({"press " + at(TouchControls::MENU), "wait 3", "release", "wait 6"}, "menu opened");
    pause_and_go_on("menu");
    x.act({"press " + at(TouchControls::MENU), "wait 3", "release", "wait 6"}, "menu closed");
    ASSERT_TRUE(x.run(dir.path(), data, bin + "/kyxride", "--touch --quit-after 120"));

    EXPECT_FALSE(x.seen("start", "coin down", &Step::coin));
    EXPECT_TRUE(x.seen("coin down", "coin up", &Step::coin)) << "COIN held by the mouse";
    EXPECT_FALSE(x.seen("start", "jump down", &Step::buttons));
    EXPECT_TRUE(x.seen("jump down", "jump up", &Step::buttons)) << "JUMP held by the mouse";
    EXPECT_EQ(x.at("stick down").rotary, 0);
    EXPECT_NE(x.at("stick up").rotary, 0) << "the stick dragged to the right";
    EXPECT_TRUE(x.at("key").drawn) << "the controls before the key";
    EXPECT_FALSE(x.at("hidden").drawn) << "the controls hidden by the key";
    EXPECT_FALSE(x.seen("key", "hidden", &Step::coin));
    EXPECT_TRUE(x.at("shown again").drawn) << "the controls shown again by a click";
    EXPECT_TRUE(x.seen("click on hidden", "click up", &Step::coin)) << "the click that showed the controls held COIN";
    for (std::string name : {"alone", "menu"}) {
        EXPECT_EQ(x.step(name + " paused"), x.step(name + " still paused")) << name << ": machine frames ran after PAUSE was clicked";
        EXPECT_GT(x.step(name + " going on"), x.step(name + " still paused")) << name;
    }
    EXPECT_FALSE(x.seen("start", "alone going on", &Step::menu));
    EXPECT_TRUE(x.at("menu opened").menu) << "MENU opened the debug menu";
    EXPECT_TRUE(x.at("menu going on").menu);
    EXPECT_FALSE(x.at("menu closed").menu) << "MENU, clicked with the menu open, closed it";
    EXPECT_FALSE(x.seen("start", "menu closed", &Step::captured)) << "the mouse was taken into relative mode";
}

// Tab held past the X server's key repeat opens the debug menu and nothing more: the repeats
// move the keyboard into no field, so the game's keys still reach the game and Tab closes the
// menu. A field the user opens for typing (Ctrl+click on "Game speed") takes the keys instead of
// the game, Tab there moves on to the next field, and once Escape has left it Tab closes the menu.
TEST_F(GameProgram, HeldTabOpensTheMenuAndLeavesTheKeysToTheGameUnderXvfb) {
    if (testsupport::run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "no xvfb-run";
    ImRect r;  // the "Game speed" slider as the program draws it
    ImGuiID id = 0;
    ASSERT_TRUE(debug_menu_item(-1, {"tabs", "Game", "Game speed"}, r, id));
    ImVec2 const speed = r.GetCenter();
    std::string const coin = "5";  // the default key of coin 1
    XTestRun x;
    x.act({"wait 5"}, "start");
    x.act({"hold Tab 1.5", "wait 4"}, "held");
    x.act({"down " + coin, "wait 3", "up " + coin, "wait 2"}, "coin");  // down for some frames, however slow
    x.act({"key Tab", "wait 4"}, "closed");
    x.act({"key Tab", "wait 4"}, "opened");
    x.act({"down Control_L", "press " + std::to_string(std::lround(speed.x)) + " " + std::to_string(std::lround(speed.y)),
           "release", "up Control_L", "wait 4"},
          "clicked");
    x.act({"down " + coin, "wait 3", "up " + coin, "wait 2"}, "typed");
    x.act({"key Tab", "wait 4"}, "next field");
    x.act({"key Escape", "wait 4"}, "left");
    x.act({"key Tab", "wait 4"}, "closed again");
    ASSERT_TRUE(x.run(dir.path(), data, bin + "/kyxride", "--quit-after 120"));

    EXPECT_TRUE(x.at("held").menu) << "Tab opened the menu";
    EXPECT_FALSE(x.seen("start", "coin", &Step::field)) << "the held Tab moved the keyboard into a field";
    EXPECT_TRUE(x.seen("held", "coin", &Step::coin)) << "the coin key did not reach the game";
    EXPECT_FALSE(x.at("closed").menu) << "Tab did not close the menu";
    EXPECT_TRUE(x.at("opened").menu);
    EXPECT_FALSE(x.at("opened").field);
    EXPECT_TRUE(x.at("clicked").field) << "Ctrl+click opened no field for typing";
    EXPECT_TRUE(x.at("typed").field);
    EXPECT_FALSE(x.seen("clicked", "typed", &Step::coin)) << "a key typed into the field reached the game";
    EXPECT_TRUE(x.at("next field").field) << "Tab in a field moves on to the next field";
    EXPECT_TRUE(x.at("next field").menu);
    EXPECT_FALSE(x.at("left").field);
    EXPECT_TRUE(x.at("left").menu);
    EXPECT_FALSE(x.at("closed again").menu);
}

// Tab pressed with no field open (it opens the menu), and still held once a click has opened one
// (the Memory tab's "name"): the server's repeats of it reach no field, so the field clicked keeps
// the keyboard until Tab is let go, and Tab pressed afresh there moves on to the next item.
TEST_F(GameProgram, TabHeldIntoAFieldLeavesTheFieldTheKeyboardUnderXvfb) {
    if (testsupport::run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "no xvfb-run";
    ImRect r;  // the field as the program draws it
    ImGuiID name = 0;
    ASSERT_TRUE(debug_menu_item(7, {"tabs", "Memory", "name"}, r, name));
    ImVec2 const at(r.Min.x + 6, r.GetCenter().y);
    XTestRun x;
    x.act({"wait 5"}, "start");
    x.act({"key Tab", "wait 4"}, "closed");  // opened at the start on the Memory tab
    x.act({"down Tab", "wait 4"}, "opened");
    x.act({"press " + std::to_string(std::lround(at.x)) + " " + std::to_string(std::lround(at.y)), "release", "wait 3"},
          "clicked");
    x.act({"idle 1.5", "wait 2"}, "repeated");  // past the server's repeat delay, Tab still down
    x.act({"up Tab", "wait 4"}, "let go");
    x.act({"key Tab", "wait 4"}, "pressed again");
    ASSERT_TRUE(x.run(dir.path(), data, bin + "/kyxride", "--debug-tab 7 --quit-after 120"));

    EXPECT_FALSE(x.at("closed").menu);
    EXPECT_TRUE(x.at("opened").menu) << "Tab opened the menu";
    EXPECT_FALSE(x.at("opened").field);
    EXPECT_TRUE(x.at("clicked").field) << "the click opened no field";
    EXPECT_EQ(x.at("clicked").active, name);
    for (char const* when : {"repeated", "let go"}) {
        EXPECT_TRUE(x.at(when).field) << when;
        EXPECT_EQ(x.at(when).active, name) << when << ": the held Tab moved the keyboard on";
    }
    EXPECT_TRUE(x.at("pressed again").menu);
    EXPECT_NE(x.at("pressed again").active, name) << "Tab pressed in the field stayed in it";
}

// The debug menu and the Controls window, open while the desktop shrinks the game's window, are
// pulled back inside it, 10 pixels from its edges, at 100 % and at 250 %.
TEST_F(GameProgram, WindowsStayInsideAShrunkWindow) {
    struct Case {
        int size, w, h;
    } const cases[] = {{100, 480, 360}, {250, 800, 600}};
    for (Case const& c : cases) {
        std::string n = std::to_string(c.size), home = dir.file("data-" + n);
        SCOPED_TRACE(n);
        fs::create_directories(home + "/Orvex/Kyxride");
        ASSERT_TRUE(testsupport::write_text(home + "/Orvex/Kyxride/ui.cfg", "menu_size=" + n + "\n"));
        std::string report = dir.file("shrunk" + n + ".txt");
        std::string cmd = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + home + "' KYX_PROBE_UI='" + report +
                          "' KYX_PROBE_CONTROLS=open KYX_PROBE_RESIZE=" + std::to_string(c.w) + "x" + std::to_string(c.h) +
                          " SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '" + bin + "/kyxride' --debug --quit-after 300 >/dev/null 2>&1";
        ASSERT_EQ(testsupport::run_program("sh", {"-c", cmd}), 0);
        std::vector<testsupport::WindowFit> const fits = testsupport::read_fit_report(testsupport::read_text(report));
        for (char const* name : {"Debug (Tab)", "Controls"}) {
            auto f = std::find_if(fits.begin(), fits.end(), [&](testsupport::WindowFit const& w) { return w.name == name; });
            ASSERT_NE(f, fits.end()) << name;
            EXPECT_GE(f->x, 10) << name;
            EXPECT_GE(f->y, 10) << name;
            EXPECT_LE(f->x + f->w, c.w - 10) << name;
            EXPECT_LE(f->y + f->h, c.h - 10) << name;
        }
    }
}

// The Help window shows all its lines, none of them below its lower edge, inside the game's
// window: at 100 % in the default window and at 250 % in one the desktop resized to 1280 x 800
// (in a smaller window at 250 % it scrolls).
TEST_F(GameProgram, HelpShowsEveryLine) {
    struct Case {
        int size, w, h;
    } const cases[] = {{100, 1024, 768}, {250, 1280, 800}};
    for (Case const& c : cases) {
        std::string n = std::to_string(c.size) + "-" + std::to_string(c.w), home = dir.file("data-" + n);
        SCOPED_TRACE(n);
        fs::create_directories(home + "/Orvex/Kyxride");
        ASSERT_TRUE(testsupport::write_text(home + "/Orvex/Kyxride/ui.cfg", "menu_size=" + std::to_string(c.size) + "\n"));
        std::string report = dir.file("help" + n + ".txt");
        std::string cmd = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + home + "' KYX_PROBE_UI='" + report +
                          "' KYX_PROBE_HELP=1 KYX_PROBE_RESIZE=" + std::to_string(c.w) + "x" + std::to_string(c.h) +
                          " SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '" + bin + "/kyxride' --quit-after 300 >/dev/null 2>&1";
        ASSERT_EQ(testsupport::run_program("sh", {"-c", cmd}), 0);
        testsupport::WindowFit help;
        for (testsupport::WindowFit const& w : testsupport::read_fit_report(testsupport::read_text(report)))
            if (w.name == "Help (F1)") help = w;
        ASSERT_EQ(help.name, "Help (F1)");
        EXPECT_TRUE(help.inside(float(c.w), float(c.h))) << help.x << "," << help.y << " " << help.w << " x " << help.h;
        EXPECT_EQ(help.hidden, 0) << "lines below the window's lower edge";
        EXPECT_TRUE(help.fits()) << "widest item ends at " << help.widest << ", the room at " << help.room;
    }
}

// The pause notice, with the debug menu open, lies on none of the interface's windows: where it
// would, the windows make room for it, so that the menu's title bar and close box still show.
// Paused by a tap on PAUSE in touch mode (at 100 % and 250 %) and by the P key (at 250 %).
TEST_F(GameProgram, PauseNoticeLiesOnNoWindow) {
    TouchControls t;  // as the program lays out its 1024 x 768 window, the picture filling it
    t.layout(1024, 768, {0, 0, 1024, 768}, {0, 0, 1024, 768}, 1);
    std::string const tap = std::to_string(t.buttons[TouchControls::PAUSE].cx) + " " +
                            std::to_string(t.buttons[TouchControls::PAUSE].cy);
    struct Case {
        int size;
        bool touch;
    } const cases[] = {{100, true}, {250, true}, {250, false}};
    for (Case const& c : cases) {
        std::string n = std::to_string(c.size) + (c.touch ? "-touch" : "-keys"), home = dir.file("data-" + n);
        SCOPED_TRACE(n);
        fs::create_directories(home + "/Orvex/Kyxride");
        ASSERT_TRUE(testsupport::write_text(home + "/Orvex/Kyxride/ui.cfg", "menu_size=" + std::to_string(c.size) + "\n"));
        std::string report = dir.file("notice" + n + ".txt");
        std::string cmd = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + home + "' KYX_PROBE_NOTICE='" + report +
                          "' KYX_PROBE_PAUSE='" + (c.touch ? tap : "key") +
                          "' SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '" + bin + "/kyxride' --debug " +
                          (c.touch ? "--touch " : "") + "--quit-after 300 >/dev/null 2>&1";
        ASSERT_EQ(testsupport::run_program("sh", {"-c", cmd}), 0);
        std::vector<testsupport::WindowFit> const fits = testsupport::read_fit_report(testsupport::read_text(report));
        ASSERT_FALSE(fits.empty()) << "the notice was not drawn";
        testsupport::WindowFit const notice = fits.back();
        ASSERT_EQ(notice.name, "notice");
        // The plate's smoothed edge reaches a pixel past it.
        EXPECT_TRUE(notice.x >= -1 && notice.y >= -1 && notice.x + notice.w <= 1025 && notice.y + notice.h <= 769)
            << notice.x << "," << notice.y << " " << notice.w << " x " << notice.h;
        bool menu = false;
        for (testsupport::WindowFit const& w : fits) {
            if (&w == &fits.back() || w.name.find('/') != std::string::npos) continue;  // the notice, child regions
            menu |= w.name == "Debug (Tab)";
            bool meets = notice.x < w.x + w.w && w.x < notice.x + notice.w && notice.y < w.y + w.h && w.y < notice.y + notice.h;
            EXPECT_FALSE(meets) << "the notice " << notice.x << "," << notice.y << " " << notice.w << " x " << notice.h
                                << " lies on " << w.name << " at " << w.x << "," << w.y << " " << w.w << " x " << w.h;
        }
        EXPECT_TRUE(menu);
    }
}

// The touch controls lie behind the interface's windows, as the touches on a window go to the
// window: where the debug menu's window lies over STEER (at 100 %) and over KICK (at 250 %) the
// picture of the program's frame shows the window and no outline of the control; JUMP at 100 %
// lies beside the window and shows its outline.
TEST_F(GameProgram, TouchControlsLieBehindTheWindows) {
    TouchControls t;  // as the program lays out its 1024 x 768 window, the picture filling it
    t.layout(1024, 768, {0, 0, 1024, 768}, {0, 0, 1024, 768}, 1);
    struct Ring {
        char const* name;
        float cx, cy, r;
    } const rings[] = {
        {"STEER", t.stick_home[0], t.stick_home[1], t.stick_radius},
        {"KICK", t.buttons[TouchControls::KICK].cx, t.buttons[TouchControls::KICK].cy, t.buttons[TouchControls::KICK].hw},
        {"JUMP", t.buttons[TouchControls::JUMP].cx, t.buttons[TouchControls::JUMP].cy, t.buttons[TouchControls::JUMP].hw},
    };
    struct Case {
        int size;
        char const* under;  // a control that lies under the window
        char const* beside;  // one that lies beside it, or null
    } const cases[] = {{100, "STEER", "JUMP"}, {250, "KICK", nullptr}};
    for (Case const& c : cases) {
        std::string n = std::to_string(c.size), home = dir.file("data-" + n);
        fs::create_directories(home + "/Orvex/Kyxride");
        ASSERT_TRUE(testsupport::write_text(home + "/Orvex/Kyxride/ui.cfg", "menu_size=" + n + "\n"));
        std::string report = dir.file(n + ".txt"), shot = dir.file(n + ".png");
        std::string cmd = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + home + "' KYX_PROBE_UI='" + report +
                          "' KYX_PROBE_SHOT='" + shot + "' SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '" + bin +
                          "/kyxride' --touch --debug --quit-after 300 >/dev/null 2>&1";
        ASSERT_EQ(testsupport::run_program("sh", {"-c", cmd}), 0) << n;
        if (char const* keep = std::getenv("KYX_KEEP_SHOTS"))
            fs::copy_file(shot, std::string(keep) + "/touch-behind-" + n + ".png", fs::copy_options::overwrite_existing);
        testsupport::WindowFit menu;
        for (testsupport::WindowFit const& w : testsupport::read_fit_report(testsupport::read_text(report)))
            if (w.name == "Debug (Tab)") menu = w;
        ASSERT_EQ(menu.name, "Debug (Tab)") << n;
        std::vector<u8> rgb;
        ASSERT_EQ(png_size(shot, &rgb), std::make_pair(1024, 768)) << n;
        auto light = [&](long x, long y) {
            size_t i = 3 * (static_cast<size_t>(y) * 1024 + static_cast<size_t>(x));
            return (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3;
        };
        auto in_menu = [&](long x, long y) {
            return x >= menu.x + 3 && x <= menu.x + menu.w - 4 && y >= menu.y + 3 && y <= menu.y + menu.h - 4;
        };
        // Of the points on a control's outline whose neighbours 5 pixels in and out lie all in the
        // window (or all outside it), the number and those where the outline stands out of its
        // neighbours; and how much lighter the outline is on average than the lighter neighbours
        // (over a busy picture single points may not stand out).
        auto outline = [&](Ring const& ring, bool inside) {
            int points = 0, shown = 0;
            double sum[3] = {};
            for (int k = 0; k < 360; ++k) {
                double a = k * 3.14159265358979 / 180;
                long px[3], py[3];
                bool all = true;
                for (int j = 0; j < 3; ++j) {
                    double r = ring.r + (j - 1) * 5;
                    px[j] = std::lround(ring.cx + r * std::cos(a)), py[j] = std::lround(ring.cy + r * std::sin(a));
                    all &= px[j] >= 0 && px[j] < 1024 && py[j] >= 0 && py[j] < 768 && in_menu(px[j], py[j]) == inside;
                }
                if (!all) continue;
                ++points;
                shown += light(px[1], py[1]) - std::max(light(px[0], py[0]), light(px[2], py[2])) >= 20;
                for (int j = 0; j < 3; ++j) sum[j] += light(px[j], py[j]);
            }
            double lighter = points ? (sum[1] - std::max(sum[0], sum[2])) / points : 0;
            return std::make_tuple(points, shown, lighter);
        };
        for (Ring const& ring : rings) {
            if (ring.name == std::string(c.under)) {
                auto [points, shown, lighter] = outline(ring, true);
                ASSERT_GE(points, 90) << n << ": " << ring.name << " does not lie under the window";
                EXPECT_LT(shown, points / 10) << n << ": " << ring.name << " drawn over the window at " << shown << " of "
                                              << points << " points";
            }
            if (c.beside && ring.name == std::string(c.beside)) {
                auto [points, shown, lighter] = outline(ring, false);
                ASSERT_GE(points, 90) << n << ": " << ring.name << " does not lie beside the window";
                EXPECT_GT(lighter, 12) << n << ": " << ring.name << " shows no outline";
            }
        }
    }
}

// The screenshot and a --script's write steps that fail say why, under a file-size limit (with
// SIGXFSZ at its default action) and into a folder that does not exist: the game ends with 1 and
// the replace-file helper's message for each, an old file kept and no temporary left.
TEST_F(GameProgram, FailedScreenshotsAndScriptOutputsSayWhy) {
    std::string const out = dir.file("out/"), old = out + "old.png", gone = dir.file("none/");
    fs::create_directories(out);
    ASSERT_TRUE(testsupport::write_text(old, "old"));
    ASSERT_TRUE(testsupport::write_text(dir.file("script.txt"), "2 png " + out + "a.png\n2 text " + out + "b.txt\n2 ram " +
                                                                    out + "c.bin\n2 png " + gone + "d.png\n3 quit\n"));
    std::string const big = std::strerror(EFBIG), absent = std::strerror(ENOENT);
    struct Case {
        u64 limit;
        std::vector<std::string> args, lines;
    } const cases[] = {
        {0, {"--quit-after", "0.2", "--screenshot", old}, {"write failed: " + old + ": " + big + "; the old file is kept"}},
        {UINT64_MAX, {"--quit-after", "0.2", "--screenshot", gone + "shot.png"}, {"cannot write " + gone + "shot.png: " + absent}},
        {0,
         {"--script", dir.file("script.txt")},
         {"write failed: " + out + "a.png: " + big, "write failed: " + out + "b.txt: " + big,
          "write failed: " + out + "c.bin: " + big, "cannot write " + gone + "d.png: " + absent}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args{"env", "XDG_DATA_HOME=" + data, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy",
                                      bin + "/kyxride"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        testsupport::LimitedRun r = testsupport::run_under_size_limit(c.limit, args, dir.path());
        EXPECT_EQ(r.status, 1) << r.err;
        for (std::string const& line : c.lines) EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << line << " in:\n" << r.err;
        EXPECT_EQ(testsupport::read_text(old), "old");
        EXPECT_EQ(testsupport::folder_entries(out), std::vector<std::string>{"old.png"});
    }
}

// Under a real X server (drawn by SDL's software renderer, which a busy machine slows far less
// than a software OpenGL): one screenshot per tab and one with the overlays (the eleven runs side
// by side, three at a time), each a PNG of the whole window that is not a single colour.
TEST_F(GameProgram, ScreenshotsOfEveryTabUnderXvfb) {
    if (testsupport::run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "no xvfb-run";
    std::string script;
    for (int tab = -1; tab < 10; ++tab) {
        std::string n = std::to_string(tab + 1);
        std::string which = tab < 0 ? "--overlays" : "--debug-tab " + std::to_string(tab);
        script += "(cd '" + dir.path() + "' && XDG_DATA_HOME='" + data + "' SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 " +
                  "SDL_RENDER_DRIVER=software " +
                  "xvfb-run -a -s '-screen 0 1280x1024x24' '" + bin + "/kyxride' --quit-after 3 --screenshot '" +
                  dir.file("shot" + n + ".png") + "' " + which + " >'" + dir.file("out" + n + ".txt") + "' 2>&1; echo $? >'" +
                  dir.file("status" + n + ".txt") + "') &\n";
        if (tab % 3 == 1) script += "wait\n";  // three at a time
    }
    script += "wait\n";
    ASSERT_EQ(testsupport::run_program("sh", {"-c", script}), 0);
    char const* keep = std::getenv("KYX_KEEP_SHOTS");
    for (int tab = -1; tab < 10; ++tab) {
        std::string n = std::to_string(tab + 1), shot = dir.file("shot" + n + ".png");
        std::string out = testsupport::read_text(dir.file("out" + n + ".txt"));
        EXPECT_EQ(testsupport::read_text(dir.file("status" + n + ".txt")), "0\n") << tab << out;
        Stats s = parse_stats(out);
        EXPECT_TRUE(s.parsed) << out;
        EXPECT_GT(s.frames, 0u) << out;  // a wall-clock run: a loaded machine makes few frames
        std::vector<u8> rgb;
        auto [w, h] = png_size(shot, &rgb);
        EXPECT_EQ(w, 1024) << tab;
        EXPECT_EQ(h, 768) << tab;
        size_t differing = 0;
        for (size_t i = 3; i < rgb.size(); i += 3) differing += rgb[i] != rgb[0];
        EXPECT_GT(differing, rgb.size() / 30) << tab;
        if (keep && fs::exists(shot)) fs::copy_file(shot, std::string(keep) + "/shot" + n + ".png", fs::copy_options::overwrite_existing);
    }
}

// Under a real X server at the largest menu size in the default window: the debug menu's tabs
// with texts (Extras scrolled to its end), the Controls window capturing a gamepad input (opened
// and clicked by the probe), alone and over the debug menu, and the Help window over the debug
// menu. The probe reports each window's place and fit with the picture of the same frame, and
// then ends the run, however long a loaded machine takes to draw its frames; the picture must
// show nothing but the window's background in the strip between the room for items and the
// window's clipping edge (nothing of the game's picture or of a window behind either), and a
// child region's items end within its room.
TEST_F(GameProgram, WindowsAtTheLargestMenuSizeUnderXvfb) {
    if (testsupport::run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "no xvfb-run";
    struct Run {
        char const* name;
        char const* options;
        char const* probe;  // the probe's variable that opens or scrolls a window
        char const* window;
        char const* child;  // a child region of the window that holds texts
    } const runs[] = {
        {"game", "--debug-tab 0", nullptr, "Debug (Tab)", nullptr},
        {"overlays", "--debug-tab 1", nullptr, "Debug (Tab)", nullptr},
        {"skater", "--debug-tab 2", nullptr, "Debug (Tab)", nullptr},
        {"physics", "--debug-tab 4", nullptr, "Debug (Tab)", nullptr},
        {"cheats", "--debug-tab 5", nullptr, "Debug (Tab)", nullptr},
        {"sound", "--debug-tab 6", nullptr, "Debug (Tab)", "Debug (Tab)/log"},
        {"memory", "--debug-tab 7", nullptr, "Debug (Tab)", "Debug (Tab)/hex"},
        {"extras", "--debug-tab 8", "KYX_PROBE_SCROLL=end", "Debug (Tab)", "Debug (Tab)/extras"},  // to the refusals
        {"controls", "", "KYX_PROBE_CONTROLS=pad", "Controls", nullptr},
        {"controls-over-menu", "--debug-tab 6", "KYX_PROBE_CONTROLS=pad", "Controls", nullptr},
        {"help", "--debug-tab 0", "KYX_PROBE_HELP=1", "Help (F1)", nullptr},  // over the debug menu
    };
    std::string script;
    for (Run const& r : runs) {
        std::string home = dir.file(std::string("data-") + r.name), n = r.name;
        fs::create_directories(home + "/Orvex/Kyxride");
        ASSERT_TRUE(testsupport::write_text(home + "/Orvex/Kyxride/ui.cfg", "menu_size=250\n"));
        script += "(cd '" + dir.path() + "' && XDG_DATA_HOME='" + home + "' KYX_PROBE_UI='" + dir.file(n + ".txt") +
                  "' KYX_PROBE_SHOT='" + dir.file(n + ".png") + "' " + (r.probe ? std::string(r.probe) + " " : std::string()) +
                  "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software "
                  "xvfb-run -a -s '-screen 0 1280x1024x24' '" + bin + "/kyxride' --quit-after 300 " + r.options +
                  " >/dev/null 2>&1; echo $? >'" + dir.file(n + ".status") + "') &\n";
    }
    script += "wait\n";
    ASSERT_EQ(testsupport::run_program("sh", {"-c", script}), 0);
    char const* keep = std::getenv("KYX_KEEP_SHOTS");
    for (Run const& r : runs) {
        std::string n = r.name, shot = dir.file(n + ".png");
        if (keep && fs::exists(shot)) fs::copy_file(shot, std::string(keep) + "/" + n + ".png", fs::copy_options::overwrite_existing);
        EXPECT_EQ(testsupport::read_text(dir.file(n + ".status")), "0\n") << n;
        testsupport::WindowFit f, child;
        std::string report = testsupport::read_text(dir.file(n + ".txt"));
        for (testsupport::WindowFit const& w : testsupport::read_fit_report(report)) {
            if (w.name == r.window) f = w;
            if (r.child && testsupport::is_window(w, r.child)) child = w;
        }
        ASSERT_EQ(f.name, r.window) << n << ": the probe saw no such window in\n" << report;
        EXPECT_TRUE(f.inside(1024, 768)) << n << ": " << f.x << "," << f.y << " " << f.w << " x " << f.h;
        if (std::string(r.window) != "Debug (Tab)") {  // no row of scrolling tabs
            EXPECT_TRUE(f.fits()) << n << ": widest item ends at " << f.widest << ", the room at " << f.room;
        }
        if (r.child) {
            ASSERT_FALSE(child.name.empty()) << n << ": the probe saw no " << r.child;
            EXPECT_TRUE(child.fits()) << n << ": widest item ends at " << child.widest << ", the room at " << child.room;
        }
        std::string out;
        ASSERT_EQ(testsupport::run_python("support/png_strip.py",
                                          {shot, std::to_string(f.strip_x0), std::to_string(f.strip_y0),
                                           std::to_string(f.strip_x1), std::to_string(f.strip_y1)},
                                          &out),
                  0);
        int brightest = -1, x = -1, y = -1, uneven = -1;
        std::istringstream(out) >> brightest >> x >> y >> uneven;
        // The strip runs down at least half the window and lies in the picture, or it judges nothing.
        EXPECT_GE(f.strip_x1 - f.strip_x0, 1) << n;
        EXPECT_GE(f.strip_y1 - f.strip_y0, f.h / 2) << n;
        EXPECT_GE(x, 0) << n << ": the strip " << f.strip_x0 << "," << f.strip_y0 << " - " << f.strip_x1 << ","
                        << f.strip_y1 << " holds no pixel of the picture";
        EXPECT_LT(brightest, 80) << n << ": something runs past the room at " << x << "," << y;
        EXPECT_EQ(uneven, 0) << n << ": what lies behind shows through in " << uneven << " rows";
    }
}

}  // namespace
