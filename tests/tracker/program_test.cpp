// The trackerkyx program under a virtual X server: at 250 % menu size its screenshots of the
// main window, the instrument editor and the song properties are judged by an outside PNG
// reader; its file dialogs show on a desktop without a portal.
#include "tracker/tracker.h"

#include "game/file_dialog.h"

#include "support/files.h"
#include "support/no_vsync.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <unistd.h>

namespace {

using namespace testsupport;

// A child of this process running `name` with `word` on its command line: its pid (0 when
// there is none) and command line.
std::pair<pid_t, std::string> child_running(std::string const& name, std::string const& word) {
    for (auto const& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string pid, comm, state;
        pid_t parent = 0;
        if (!(stat >> pid >> comm >> state >> parent) || parent != getpid() || comm != "(" + name + ")")
            continue;
        std::ifstream in(e.path() / "cmdline");
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(word) != std::string::npos) return {pid_t(std::stoi(pid)), line};
    }
    return {0, ""};
}

// Where the display gives no vertical sync, the passes hold themselves to the frame period: in
// the program's clock, which only its own waits move, each present comes one period after the one
// before.
TEST(TrackerProgram, PassesKeepTheFramePeriodWithoutVsync) {
    TempDir data;
    UnsyncedRun r = run_without_vsync({testpaths::TRACKERKYX}, {"XDG_DATA_HOME=" + data.path()}, data.file("pace.txt"));
    expect_frame_period(r, FRAME_PERIOD_NS);
}

// Left alone the tracker waits for events and draws nothing; a mouse move brings the full rate
// back at once; while a song plays, every pass is drawn a period after the one before, and none
// waits for events. SIGTERM ends it in its own way when idle.
TEST(TrackerProgram, IdleUntilInputOrPlaying) {
    TempDir data;
    std::string const home = "XDG_DATA_HOME=" + data.path();
    UnsyncedRun r = run_alone_then_input({testpaths::TRACKERKYX}, {home}, data.file("pace.txt"));
    expect_idle_until_input(r);
    UnsyncedRun playing = run_without_vsync({testpaths::TRACKERKYX, "--demo", "--play"},
                                            {home, "KYX_NO_VSYNC_QUIT_NS=4000000000"}, data.file("pace.txt"));
    EXPECT_GE(playing.presents.size(), 150u);
    expect_frame_period(playing, FRAME_PERIOD_NS);
    EXPECT_TRUE(playing.idles.empty()) << playing.idles.size() << " waits for events while playing";
    expect_sigterm_ends_when_idle({testpaths::TRACKERKYX}, {home});
}

TEST(TrackerProgram, WidestLinesFitAt250Percent) {
    if (run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir data, out;
    std::filesystem::create_directories(data.file("Orvex/Kyxride"));
    ASSERT_TRUE(write_text(data.file("Orvex/Kyxride/tracker.cfg"), "menu_size=250\n"));
    struct Shot {
        char const* name;
        std::vector<std::string> view;
        char const* judge;
    } const shots[] = {{"main.png", {}, "main"},
                       {"instrument.png", {"--view", "instrument"}, "window"},
                       {"song.png", {"--view", "song"}, "window"}};
    for (Shot const& s : shots) {
        // A real window: the suite's dummy video driver is left out of the program's environment.
        std::vector<std::string> args{"-u", "SDL_VIDEODRIVER", "XDG_DATA_HOME=" + data.path(), "xvfb-run", "-a",
                                      testpaths::TRACKERKYX, "--demo", "--screenshot", out.file(s.name)};
        args.insert(args.end(), s.view.begin(), s.view.end());
        ASSERT_EQ(run_program("env", args), 0) << s.name;
        std::string verdict;
        // 20 pixels: the window padding of 8 at 250 %.
        EXPECT_EQ(run_python("tracker/layout_check.py", {out.file(s.name), "20", s.judge}, &verdict), 0)
            << s.name << ": " << verdict;
        // KYX_TRACKER_SHOTS names a folder that keeps the pictures for looking at.
        if (char const* keep = std::getenv("KYX_TRACKER_SHOTS"))
            std::filesystem::copy_file(out.file(s.name), std::filesystem::path(keep) / s.name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

// Run by TrackerProgram.FileDialogsShowOnADesktop under a virtual X server: with no desktop
// portal SDL shows the Open dialog through zenity, which is closed here once it is up.
TEST(TrackerDialogs, OpenShowsOnTheDisplay) {
    if (!std::getenv("KYX_DIALOG_ON_DISPLAY")) GTEST_SKIP() << "run under a display by TrackerProgram";
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    trackerkyx::App app;
    app.open_dialog(trackerkyx::DIALOG_OPEN);
    auto answered = [&] {
        std::lock_guard<std::mutex> lock(app.dialog_mutex);
        return !app.dialog_results.empty();
    };
    std::pair<pid_t, std::string> shown;
    for (int i = 0; i < 3000 && !shown.first && !answered(); ++i) {
        SDL_Delay(10);
        shown = child_running("zenity", "--file-selection");
    }
    // Ended as the program ends it, before SDL quits: zenity blocks SIGTERM.
    if (shown.first)
        EXPECT_EQ(end_file_dialogs(), 1);
    else
        app.handle_dialog_results();
    SDL_Quit();
    EXPECT_NE(shown.first, 0) << "no dialog; status: " << app.status;
}

TEST(TrackerProgram, FileDialogsShowOnADesktop) {
    if (run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::string log;
    EXPECT_EQ(run_program("env", {"KYX_DIALOG_ON_DISPLAY=1", "xvfb-run", "-a", self,
                                  "--gtest_filter=TrackerDialogs.OpenShowsOnTheDisplay"}, &log),
              0)
        << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test."), std::string::npos) << log;  // run, not skipped
}

// The batch saves and the screenshot under a file-size limit, SIGXFSZ left at its default action
// (which ends a process that writes past the limit): each ends with 1 and the helper's message,
// the old file kept byte for byte and no temporary left.
TEST(TrackerProgram, SavesUnderAFileSizeLimitFailWithTheReason) {
    TempDir dir, data;
    std::string err, song = dir.file("in.kyxsong");
    ASSERT_TRUE(tracker::demo_song().save(song, err)) << err;
    std::string const old = "an old file";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } const cases[] = {
        {{"--respace", song, dir.file("out.kyxsong"), "4"}, dir.file("out.kyxsong")},
        {{"--export-wav", song, dir.file("out.wav"), "--seconds", "2"}, dir.file("out.wav")},
        {{"--ym-log", song, dir.file("out.log"), "--seconds", "2"}, dir.file("out.log")},
        {{"--demo", "--screenshot", dir.file("out.png")}, dir.file("out.png")},
    };
    for (Case const& c : cases) {
        ASSERT_TRUE(write_text(c.out, old));
        std::vector<std::string> args{"env", "XDG_DATA_HOME=" + data.path(), testpaths::TRACKERKYX};
        args.insert(args.end(), c.args.begin(), c.args.end());
        LimitedRun r = run_under_size_limit(64, args);
        EXPECT_EQ(r.status, 1) << c.args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "write failed: " + c.out + ": " + std::strerror(EFBIG) + "; the old file is kept\n") << c.args[0];
        EXPECT_EQ(read_text(c.out), old) << c.args[0];
    }
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"in.kyxsong", "out.kyxsong", "out.log", "out.png", "out.wav"}));
}

}  // namespace
