// The trackerkyx program under a virtual X server at 250 % menu size: its screenshots of the
// main window, the instrument editor and the song properties are judged by an outside PNG
// reader.
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace testsupport;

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
                                      TRACKERKYX_PATH, "--demo", "--screenshot", out.file(s.name)};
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

}  // namespace
