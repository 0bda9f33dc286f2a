// The first-run ROM setup screen in an SDL window with ImGui, its file dialog answered by a
// stand-in zenity: cancel, a whole-set archive, loose files, part of a set, only strangers, a
// failing dialog and quitting. The same cases run once more in a real X window under
// xvfb-run, which also saves a screenshot of the screen.
#include "game/romsetup.h"
#include "sdl_support.h"
#include "support/files.h"
#include "support/rom_builder.h"
#include "support/stand_in_dialog.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

class SetupScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sdl.ok);
        // The stand-in dialog: "--version" answers, otherwise it waits until the test lets it
        // answer (answer()), at most 10 s, and does what the mode file says.
        fs::create_directories(tmp.file("bin"));
        std::string bin = tmp.file("bin");
        testsupport::write_text(bin + "/zenity",
                                "#!/bin/sh\n"
                                "[ \"$1\" = --version ] && { echo 3.44.0; exit 0; }\n"
                                "here=$(dirname \"$0\")\n"
                                "echo \"$@\" >> \"$here/args\"\n"
                                "n=0\n"
                                "while [ ! -e \"$here/go\" ] && [ $n -lt 1000 ]; do sleep 0.01; n=$((n + 1)); done\n"
                                "rm -f \"$here/go\"\n"
                                "case $(cat \"$here/mode\") in\n"
                                "  cancel) exit 1 ;;\n"
                                "  fail) echo broken >&2; exit 5 ;;\n"
                                "  *) cat \"$here/paths\" ;;\n"
                                "esac\n");
        fs::permissions(bin + "/zenity", fs::perms::owner_all);
        std::string path = bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
        setenv("PATH", path.c_str(), 1);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "PATH", path.c_str(), true);
        SDL_SetHint(SDL_HINT_FILE_DIALOG_DRIVER, "zenity");

        window = SDL_CreateWindow("setup", 800, 600, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, nullptr);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplSDL3_InitForSDLRenderer(window, renderer);
        ImGui_ImplSDLRenderer3_Init(renderer);
        screen = std::make_unique<RomSetupScreen>(window, renderer, tmp.file("Game"), tmp.file("Game"),
                                                  "first problem");
        run(3);
    }
    void TearDown() override {
        screen.reset();
        if (window) {
            ImGui_ImplSDLRenderer3_Shutdown();
            ImGui_ImplSDL3_Shutdown();
            ImGui::DestroyContext();
            SDL_DestroyRenderer(renderer);
            SDL_DestroyWindow(window);
        }
    }

    RomSetupScreen::Pass run(int passes) {
        RomSetupScreen::Pass p = RomSetupScreen::Pass::go_on;
        for (int i = 0; i < passes && p == RomSetupScreen::Pass::go_on; ++i) {
            p = screen->pass(roms);
            SDL_Delay(2);
        }
        return p;
    }
    void push(SDL_EventType type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_EVENT_MOUSE_MOTION) {
            e.motion.windowID = SDL_GetWindowID(window);
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = SDL_GetWindowID(window);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    RomSetupScreen::Pass click(float const* rect) {
        float x = (rect[0] + rect[2]) / 2, y = (rect[1] + rect[3]) / 2;
        SDL_WarpMouseInWindow(window, x, y);  // a real display's pointer is read as well
        push(SDL_EVENT_MOUSE_MOTION, x, y);
        run(2);
        push(SDL_EVENT_MOUSE_BUTTON_DOWN, x, y);
        run(2);
        push(SDL_EVENT_MOUSE_BUTTON_UP, x, y);
        return run(2);
    }
    // Lets the stand-in dialog answer.
    void answer() { testsupport::write_text(tmp.file("bin/go"), ""); }
    // Picks through the dialog in `mode` and runs until its result is taken.
    RomSetupScreen::Pass pick(std::string const& mode, std::vector<std::string> const& paths = {}) {
        testsupport::write_text(tmp.file("bin/mode"), mode + "\n");
        std::string list;
        for (std::string const& p : paths) list += p + "\n";
        testsupport::write_text(tmp.file("bin/paths"), list);
        fs::remove(tmp.file("bin/go"));
        click(screen->choose_button);
        EXPECT_TRUE(screen->waiting);
        answer();
        RomSetupScreen::Pass p = RomSetupScreen::Pass::go_on;
        for (int i = 0; i < 2000 && screen->waiting && p == RomSetupScreen::Pass::go_on; ++i) p = run(1);
        return p;
    }
    std::vector<std::string> loose_files(int first, int count) {
        std::vector<std::string> out;
        for (int i = first; i < first + count; ++i) {
            std::string f = tmp.file("picked-" + std::to_string(i) + ".dat");
            testsupport::write_bytes(f, testsupport::rom_file_bytes(i));
            out.push_back(f);
        }
        return out;
    }

    gametest::SdlSession sdl{SDL_INIT_VIDEO};
    TempDir tmp;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<RomSetupScreen> screen;
    RomSet roms;
};

// The screen installs with the real table: synthetic loose files are strangers to it, and
// archives are copied whole, so the set arrives in archives here.

TEST_F(SetupScreen, CancelLeavesTheProblemShown) {
    EXPECT_EQ(pick("cancel"), RomSetupScreen::Pass::go_on);
    EXPECT_FALSE(screen->waiting);
    EXPECT_EQ(screen->problem, "first problem");
    EXPECT_NE(testsupport::read_text(tmp.file("bin/args")).find("--file-selection"), std::string::npos);
}

TEST_F(SetupScreen, DialogFailureIsShown) {
    EXPECT_EQ(pick("fail"), RomSetupScreen::Pass::go_on);
    EXPECT_EQ(screen->problem.rfind("The file dialog failed: ", 0), 0u) << screen->problem;
    EXPECT_FALSE(screen->waiting);
}

TEST_F(SetupScreen, WholeSetArchiveLoads) {
    TempDir set;
    std::string err;
    ASSERT_TRUE(testsupport::write_rom_folder(set.path(), testsupport::make_rom_set(), err)) << err;
    std::vector<std::string> files;
    for (int i = 0; i < ROM_FILE_COUNT; ++i) files.push_back(set.file(ROM_FILES[i].name));
    ASSERT_TRUE(testsupport::make_zip(tmp.file("kyx.zip"), files));
    EXPECT_EQ(pick("paths", {tmp.file("kyx.zip")}), RomSetupScreen::Pass::loaded) << screen->problem;
    EXPECT_TRUE(fs::exists(tmp.file("Game/picked1.zip")));
    EXPECT_EQ(roms.main_rom, testsupport::make_rom_set().main_rom);
}

TEST_F(SetupScreen, StrangersAndPartOfASet) {
    // Synthetic loose files are strangers to the real table: nothing is installed.
    EXPECT_EQ(pick("paths", loose_files(0, 2)), RomSetupScreen::Pass::go_on);
    std::string want = "File 1 is not part of the kyx ROM set (rev 4).\n"
                       "File 2 is not part of the kyx ROM set (rev 4).\nmissing ROM file: ";
    EXPECT_EQ(screen->problem.substr(0, want.size()), want) << screen->problem;
    EXPECT_EQ(screen->problem.find("still incomplete"), std::string::npos);

    SDL_Surface* shot = nullptr;
    EXPECT_EQ(screen->pass(roms, &shot), RomSetupScreen::Pass::go_on);
    ASSERT_NE(shot, nullptr) << SDL_GetError();
    SDL_Surface* argb = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(argb, nullptr);
    std::vector<u32> px(static_cast<size_t>(argb->w) * argb->h);
    int lit = 0;
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x) {
            u32 p = static_cast<u32 const*>(argb->pixels)[y * argb->pitch / 4 + x];
            px[static_cast<size_t>(y) * argb->w + x] = p;
            lit += (p & 0xFFFFFF) != 0;
        }
    EXPECT_GT(lit, argb->w * argb->h / 4);  // the window covers the screen
    char const* shot_path = getenv("KYX_SETUP_SHOT");
    EXPECT_TRUE(write_png(shot_path ? shot_path : tmp.file("shot.png"), px.data(), argb->w, argb->h));
    SDL_DestroySurface(argb);
    SDL_DestroySurface(shot);

    // An archive of part of the set is installed; the load names what is still missing.
    TempDir part;
    std::string err;
    ASSERT_TRUE(testsupport::write_rom_folder(part.path(), testsupport::make_rom_set(), err));
    ASSERT_TRUE(testsupport::make_zip(tmp.file("part.zip"), {part.file(ROM_FILES[0].name)}));
    EXPECT_EQ(pick("paths", {tmp.file("part.zip")}), RomSetupScreen::Pass::go_on);
    EXPECT_EQ(screen->problem.rfind("The ROM set is still incomplete:\nmissing ROM file: ", 0), 0u) << screen->problem;
}

// Quitting with the Quit button, and with Escape while the file dialog is open: the screen ends
// the dialog (its process is gone, and no answer of it reaches the record), and a file dialog
// of another program stays open.
TEST_F(SetupScreen, QuitButtonAndEscapeEndTheDialog) {
    EXPECT_EQ(click(screen->quit_button), RomSetupScreen::Pass::quit);

    testsupport::StandInDialog dialog;
    dialog.will_choose({tmp.file("late.zip")});
    // Started by a shell that has ended, so that its parent is not this program.
    ASSERT_EQ(std::system("zenity --file-selection --title other >/dev/null 2>&1 &"), 0);
    pid_t const other = dialog.wait_shown(0);
    ASSERT_NE(other, 0);
    screen = std::make_unique<RomSetupScreen>(window, renderer, tmp.file("Game"), tmp.file("Game"), "");
    run(3);
    {
        std::lock_guard<std::mutex> lock(picked_files().mutex);
        picked_files().ready = false;
    }
    click(screen->choose_button);
    ASSERT_TRUE(screen->waiting);
    pid_t const shown = dialog.wait_shown(1);
    ASSERT_NE(shown, 0);
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = SDLK_ESCAPE;
    e.key.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
    EXPECT_EQ(run(3), RomSetupScreen::Pass::quit);
    EXPECT_TRUE(testsupport::wait_stopped(shown, 5000)) << "the file dialog outlived the screen";
    EXPECT_TRUE(testsupport::process_running(other)) << "another program's dialog was ended";
    dialog.answer();
    bool ready = false;
    for (int i = 0; i < 50 && !ready; ++i) {
        SDL_Delay(10);
        std::lock_guard<std::mutex> lock(picked_files().mutex);
        ready = picked_files().ready;
    }
    EXPECT_FALSE(ready) << "the ended dialog's answer reached the record";
    std::lock_guard<std::mutex> lock(picked_files().mutex);
    picked_files().ready = false;
}

TEST(SetupScreenX11, RealWindowUnderXvfb) {
    if (getenv("SDL_VIDEODRIVER") && std::string(getenv("SDL_VIDEODRIVER")) == "x11") GTEST_SKIP() << "inside";
    if (testsupport::run_program("/bin/sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    TempDir tmp;
    std::string shot = getenv("KYX_SHOT_DIR") ? std::string(getenv("KYX_SHOT_DIR")) + "/setup_screen.png" : tmp.file("setup.png");
    std::string out;
    int status = testsupport::run_program("xvfb-run", {"-a", "env", "SDL_VIDEODRIVER=x11", "KYX_SETUP_SHOT=" + shot,
                                                       self, "--gtest_filter=SetupScreen.*"}, &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 5 tests"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
