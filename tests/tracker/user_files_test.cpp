// What the tracker is given where a song or an instrument file is expected: a FIFO, a device, a
// folder or a file past the limit is refused at once, with what the path is. Each run is bounded in
// time and memory, so that a reader that waits or reads without end fails instead of hanging.
#include "tracker/tracker.h"

#include "support/bounded_run.h"
#include "support/files.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace testsupport;
using namespace trackerkyx;

struct Target {
    std::string path;
    std::string reason;             // as a song
    std::string instrument_reason;  // as an instrument
};

class TrackerUserFiles : public testing::Test {
protected:
    TempDir dir;
    std::vector<Target> targets;

    void SetUp() override {
        ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
        ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
        // Past the song limit, without its bytes on the disk.
        ASSERT_TRUE(write_text(dir.file("huge.kyxsong"), "kyxSONG 1\n"));
        ASSERT_EQ(::truncate(dir.file("huge.kyxsong").c_str(), (off_t(128) << 20) + 1), 0);
        targets = {{dir.file("pipe"), "not a regular file", "not a regular file"},
                   {"/dev/zero", "not a regular file", "not a regular file"},
                   {dir.file("folder"), "is a folder", "is a folder"},
                   {dir.file("huge.kyxsong"), "larger than 128 MiB", "larger than 1 MiB"}};
    }
};

TEST_F(TrackerUserFiles, TheCommandLineRefusesThemAtOnce) {
    for (Target const& t : targets) {
        struct Run {
            std::vector<std::string> args;
            int status;
            bool says;  // the message on standard error; the window shows it on its status line
        } const runs[] = {
            {{"--ym-log", t.path, dir.file("out.log")}, 1, true},
            {{"--export-wav", t.path, dir.file("out.wav")}, 1, true},
            {{"--respace", t.path, dir.file("out.kyxsong"), "4"}, 1, true},
            {{"--open", t.path, "--screenshot", dir.file("shot.png")}, 0, false},
        };
        for (Run const& r : runs) {
            std::vector<std::string> argv{testpaths::TRACKERKYX};
            argv.insert(argv.end(), r.args.begin(), r.args.end());
            BoundedRun run = run_bounded(
                argv, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir.file("data")});
            SCOPED_TRACE(r.args[0] + " " + t.path);
            EXPECT_FALSE(run.timed_out);
            EXPECT_EQ(run.status, r.status) << run.out;
            if (r.says) {
                EXPECT_EQ(run.out, "cannot open " + t.path + ": " + t.reason + "\n");
            }
        }
    }
}

// File > Open recent (also a dropped file and --open) and the instruments' Load button.
TEST_F(TrackerUserFiles, TheWindowRefusesThemAtOnce) {
    for (Target const& t : targets) {
        BoundedRun run = run_bounded([&] {
            App app;
            app.recent = {t.path};
            app.pending_open = t.path;
            app.guarded_action(ACTION_OPEN_FILE);
            std::string said = app.status + "\n";
            app.handle_dialog_result(DIALOG_LOAD_INS, t.path);
            return said + app.status + "\n";
        });
        SCOPED_TRACE(t.path);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.status, 0);
        // The path once: "Could not open X: cannot open X: ..." named it twice.
        EXPECT_EQ(run.out, "Could not open " + t.path + ": " + t.reason + "\nCould not load: cannot open " + t.path +
                               ": " + t.instrument_reason + "\n");
    }
}

}  // namespace
