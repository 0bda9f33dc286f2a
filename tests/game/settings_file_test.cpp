// The settings files of the programs: the shared reader, every file of the game read through it
// on a FIFO (none waits for a writer; each starts with its defaults and logs why), and the game
// program started with a FIFO at each of its five settings files.
#include "game/debugui.h"
#include "game/input_config.h"
#include "game/settings_file.h"
#include "game/shell.h"
#include "imgui_support.h"
#include "runtime/nativemachine.h"
#include "support/failing_io.h"
#include "support/files.h"
#include "support/game_world.h"
#include "support/rom_builder.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// What SDL logs while it lives.
struct LogCapture {
    std::string text;
    SDL_LogOutputFunction old_fn = nullptr;
    void* old_data = nullptr;
    LogCapture() {
        SDL_GetLogOutputFunction(&old_fn, &old_data);
        SDL_SetLogOutputFunction(
            [](void* self, int, SDL_LogPriority, char const* message) {
                static_cast<LogCapture*>(self)->text += std::string(message) + "\n";
            },
            this);
    }
    ~LogCapture() { SDL_SetLogOutputFunction(old_fn, old_data); }
};

TEST(SettingsFile, ReadsRegularFilesOnlyAndUpToTheLimit) {
    TempDir dir;
    ASSERT_TRUE(testsupport::write_text(dir.file("a.cfg"), "menu_size=150\n"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.cfg").c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.cfg"));
    struct Case {
        std::string path;
        size_t max;
        SettingsRead result;
        char const* text;
        std::string log;
    } const cases[] = {
        {dir.file("a.cfg"), 256, SettingsRead::read, "menu_size=150\n", ""},
        {dir.file("a.cfg"), 4, SettingsRead::read, "menu", ""},
        {dir.file("none.cfg"), 256, SettingsRead::missing, "", ""},
        {dir.file("none/a.cfg"), 256, SettingsRead::missing, "", ""},
        {dir.file("fifo.cfg"), 256, SettingsRead::refused, "",
         dir.file("fifo.cfg") + ": not read (not a regular file); the defaults are used\n"},
        {dir.file("folder.cfg"), 256, SettingsRead::refused, "",
         dir.file("folder.cfg") + ": not read (is a folder); the defaults are used\n"},
        {"/dev/zero", 256, SettingsRead::refused, "", "/dev/zero: not read (not a regular file); the defaults are used\n"},
    };
    for (Case const& c : cases) {
        LogCapture log;
        std::string text = "before";
        SettingsRead result = SettingsRead::read;
        EXPECT_TRUE(testsupport::returns_despite_fifo(dir.file("fifo.cfg"),
                                                      [&] { result = read_settings_file(c.path, c.max, text); }))
            << c.path;
        EXPECT_EQ(result, c.result) << c.path;
        EXPECT_EQ(text, c.text) << c.path;
        EXPECT_EQ(log.text, c.log) << c.path;
    }
}

// A read that fails part way refuses the file with the system's reason: the defaults are used,
// not the part that was read.
TEST(SettingsFile, AReadErrorRefusesTheFile) {
    TempDir dir;
    std::string const path = dir.file("a.cfg");
    ASSERT_TRUE(testsupport::write_text(path, "menu_size=150\n"));
    LogCapture log;
    std::string text = "before";
    SettingsRead result = SettingsRead::read;
    {
        testsupport::FailingReads fail(5);
        result = read_settings_file(path, 256, text);
    }
    EXPECT_EQ(result, SettingsRead::refused);
    EXPECT_EQ(text, "");
    EXPECT_EQ(log.text, path + ": not read (" + std::strerror(EIO) + "); the defaults are used\n");
}

// Each settings file of the game as a FIFO: read without waiting for a writer, with the defaults
// in force and the reason logged.
TEST(SettingsFile, EveryFileOfTheGameRefusesAFifo) {
    TempDir dir;
    std::string const fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RomSet rom = testsupport::make_rom_set();
    std::string const logged = fifo + ": not read (not a regular file); the defaults are used\n";
    struct Case {
        char const* file;
        std::function<void()> read;
        std::function<void()> check;
    };
    NativeMachine machine(rom);
    Board& board = machine.board;
    std::vector<u8> image(board.eeprom, board.eeprom + 512);
    InputConfig config;
    config.deadzone = 0.5f;  // a failed load leaves the config to the caller (the shell sets the defaults)
    DebugUI menu(rom);
    gametest::HeadlessImGui ui;
    Case const cases[] = {
        {"kyx.eeprom", [&] { load_eeprom(board, fifo); },
         [&] { EXPECT_EQ(std::vector<u8>(board.eeprom, board.eeprom + 512), image); }},
        {"controls.cfg", [&] { EXPECT_FALSE(config.load(fifo)); }, [&] { EXPECT_EQ(config.deadzone, 0.5f); }},
        {"ui.cfg", [&] { menu.load_ui(fifo); }, [&] { EXPECT_EQ(menu.menu_scale, 1.0f); }},
        {"extras.cfg", [&] { menu.load_extras(fifo); },
         [&] {
             ExtrasSettings want;
             want.fix_helmet = true;
             EXPECT_EQ(menu.extras.settings.save(), want.save());
         }},
        {"debug_layout.ini", [&] { use_layout_file(fifo); }, [&] { EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr); }},
    };
    for (Case const& c : cases) {
        LogCapture log;
        EXPECT_TRUE(testsupport::returns_despite_fifo(fifo, c.read)) << c.file;
        c.check();
        EXPECT_EQ(log.text, logged) << c.file;
    }
}

// A layout file that is a regular file is read, and saved through the replace-file helper when
// a window moved and when the context ends; the library writes no file itself. A save that
// fails under a file-size limit keeps the old layout and is logged with the helper's message.
TEST(SettingsFile, TheLayoutIsReadAndSavedThroughTheHelpers) {
    TempDir dir;
    std::string const layout = dir.file("layout.ini");  // outlives the context
    ASSERT_TRUE(testsupport::write_text(layout, "[Window][Debug (Tab)]\nPos=33,44\nSize=300,200\n"));
    auto window = [](ImVec2 const* move_to) {
        ImGui::Begin("Debug (Tab)");
        if (move_to) ImGui::SetWindowPos(*move_to);
        ImGui::End();
    };
    auto seconds = [&](gametest::HeadlessImGui& ui, int n) {
        for (int i = 0; i < 60 * n; ++i) ui.frame([&] { window(nullptr); });
    };
    std::string const moved = "[Window][Debug (Tab)]\nPos=50,60\nSize=300,200\n";
    {
        gametest::HeadlessImGui ui;
        use_layout_file(layout);
        EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
        ui.frame([&] { window(nullptr); });
        ImGuiWindow* w = ImGui::FindWindowByName("Debug (Tab)");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Pos.x, 33);
        EXPECT_EQ(w->Pos.y, 44);

        ImVec2 const to(50, 60);
        ui.frame([&] { window(&to); });
        seconds(ui, 6);  // the library asks for a save some seconds after a change
        EXPECT_NE(testsupport::read_text(layout).find(moved), std::string::npos) << testsupport::read_text(layout);
        std::string const saved = testsupport::read_text(layout);

        ImVec2 const again(70, 80);
        LogCapture log;
        {
            testsupport::FileSizeLimit limit(16);
            ui.frame([&] { window(&again); });
            seconds(ui, 6);
        }
        EXPECT_EQ(testsupport::read_text(layout), saved);
        EXPECT_EQ(log.text, "write failed: " + layout + ": File too large; the old file is kept\n");
    }
    // The context's end saved the last position.
    EXPECT_NE(testsupport::read_text(layout).find("[Window][Debug (Tab)]\nPos=70,80\n"), std::string::npos)
        << testsupport::read_text(layout);
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"layout.ini"});
}

// The shipped game in bin/ of `dir` with the synthetic world in bin/Game, and its settings
// folder `prefs`, empty.
void make_game_folder(TempDir const& dir, std::string const& prefs) {
    fs::create_directories(prefs);
    fs::create_directories(dir.file("bin"));
    fs::copy_file(testpaths::KYXRIDE, dir.file("bin/kyxride"));
    testsupport::GameWorld world;
    std::string err;
    ASSERT_TRUE(world.write_folder(dir.file("bin/Game"), err)) << err;
}

// The game on the synthetic world with a FIFO at each of its settings files: it starts, runs and
// quits as with no files, naming each in the log.
TEST(SettingsFile, TheGameStartsWithFifosInTheSettingsFolder) {
    TempDir dir;
    std::string const prefs = dir.file("data/Orvex/Kyxride/");
    ASSERT_NO_FATAL_FAILURE(make_game_folder(dir, prefs));
    char const* const files[] = {"kyx.eeprom", "controls.cfg", "ui.cfg", "extras.cfg", "debug_layout.ini"};
    for (char const* f : files) ASSERT_EQ(::mkfifo((prefs + f).c_str(), 0600), 0) << f;
    ASSERT_TRUE(testsupport::write_text(dir.file("script.txt"), "120 quit\n"));
    // Killed after 60 s (status 137) should any open wait for a writer.
    std::string cmd = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + dir.file("data") +
                      "' SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy timeout -s KILL 60 bin/kyxride --script script.txt "
                      "2>stderr.txt";
    EXPECT_EQ(testsupport::run_program("sh", {"-c", cmd}), 0);
    std::string log = testsupport::read_text(dir.file("stderr.txt"));
    for (char const* f : files)
        EXPECT_NE(log.find(prefs + f + ": not read (not a regular file); the defaults are used"), std::string::npos)
            << f << " in:\n"
            << log;
}

// The game under a file-size limit of 0 bytes, with SIGXFSZ left at its default action (which
// ends a process that writes past the limit): it starts on fresh settings beside an old
// EEPROM file, runs and quits with 0; every save fails with the helper's message in the log,
// the old EEPROM file is kept byte for byte and no file or temporary is left.
TEST(SettingsFile, TheGameRunsAndQuitsUnderAFileSizeLimit) {
    TempDir dir;
    std::string const prefs = dir.file("data/Orvex/Kyxride/");
    ASSERT_NO_FATAL_FAILURE(make_game_folder(dir, prefs));
    std::vector<u8> eeprom(512);
    for (size_t i = 0; i < eeprom.size(); ++i) eeprom[i] = static_cast<u8>(i * 13 + 1);
    ASSERT_TRUE(testsupport::write_bytes(prefs + "kyx.eeprom", eeprom));
    ASSERT_TRUE(testsupport::write_text(dir.file("script.txt"), "120 quit\n"));
    testsupport::LimitedRun r = testsupport::run_under_size_limit(
        0, {"env", "XDG_DATA_HOME=" + dir.file("data"), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy", "bin/kyxride",
            "--script", "script.txt"},
        dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string const big = std::strerror(EFBIG);
    for (std::string const& line : {"write failed: " + prefs + "controls.cfg: " + big + "\n",
                                    "write failed: " + prefs + "kyx.eeprom: " + big + "; the old file is kept\n",
                                    "write failed: " + prefs + "debug_layout.ini: " + big + "\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "in:\n" << r.err;
    EXPECT_EQ(testsupport::read_bytes(prefs + "kyx.eeprom"), eeprom);
    EXPECT_EQ(testsupport::folder_entries(prefs), std::vector<std::string>{"kyx.eeprom"});
}

}  // namespace
