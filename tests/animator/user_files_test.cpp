// What the animation editor is given where a project, an image or a script is expected: a FIFO, a
// device, a folder or a file past the limit is refused at once, with what the path is. Each run is
// bounded in time and memory, so that a reader that waits or reads without end fails instead of
// hanging.
#include "animator/animator.h"

#include "support/bounded_run.h"
#include "support/files.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace anim;
using namespace testsupport;

struct Target {
    std::string path;
    std::string reason;
};

class AnimUserFiles : public testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
        ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    }
    // A file one byte past `limit`, without its bytes on the disk.
    std::string huge(std::string const& name, u64 limit) {
        std::string path = dir.file(name);
        EXPECT_TRUE(write_text(path, ""));
        EXPECT_EQ(::truncate(path.c_str(), off_t(limit + 1)), 0);
        return path;
    }
    std::vector<Target> targets(std::string const& huge_name, u64 limit, std::string const& limit_text) {
        return {{dir.file("pipe"), "not a regular file"},
                {"/dev/zero", "not a regular file"},
                {dir.file("folder"), "is a folder"},
                {huge(huge_name, limit), "larger than " + limit_text}};
    }
};

TEST_F(AnimUserFiles, ProjectsAndImagesAreRefusedAtOnce) {
    for (Target const& t : targets("huge.kyxanim", u64(64) << 20, "64 MiB")) {
        BoundedRun run = run_bounded([&] {
            Project project;
            std::string error;
            return load_project_file(t.path, project, error, nullptr) ? std::string("read") : error;
        });
        SCOPED_TRACE(t.path);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "cannot open the file (" + t.reason + ")");
    }
    // An image read for the project, and one dropped on the window and added.
    for (Target const& t : targets("huge.png", u64(2) << 30, "2 GiB")) {
        BoundedRun run = run_bounded([&] {
            Rgba image;
            std::string error;
            std::string said = load_png(t.path, image, error) ? std::string("read") : error;
            App app;
            app.drop_files = {t.path};
            app.drop_add_images();
            return said + "\n" + app.status;
        });
        SCOPED_TRACE(t.path);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.status, 0);
        std::string const why = "cannot read the file (" + t.reason + ")";
        EXPECT_EQ(run.out, why + "\n" + path_file(t.path) + " could not be imported: " + why);
    }
}

// At open, images whose file is not there are told apart from those whose file cannot be read,
// and these are named with what each is.
TEST_F(AnimUserFiles, OpeningAProjectSaysWhatEachImageFileIs) {
    ASSERT_TRUE(write_text(dir.file("damaged.png"), "not a PNG"));
    Project p;
    for (std::string png : {dir.file("missing.png"), dir.file("damaged.png"), dir.file("folder"), dir.file("pipe"),
                            std::string("/dev/zero")}) {
        Image im;
        im.name = path_file(png);
        im.png = png;
        p.add_image(im);
    }
    std::string error;
    ASSERT_TRUE(save_project_file(dir.file("p.kyxanim"), p, error)) << error;
    BoundedRun run = run_bounded([&] {
        App app;
        app.test_run = true;
        app.settings_dir = dir.path() + "/";
        app.open_project(dir.file("p.kyxanim"));
        return app.status;
    });
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Opened p.kyxanim: 0 animations, 5 images; 1 image(s) whose PNG file is missing; 4 image(s) "
                       "whose PNG file cannot be read (damaged.png: not a readable PNG image (no PNG signature); "
                       "folder: cannot read the file (is a folder); pipe: cannot read the file (not a regular "
                       "file); and 1 more files)");
}

// The program's --script and --open, and a script's copy step: each refused at once, the program
// going on to its end where it can.
TEST_F(AnimUserFiles, TheCommandLineRefusesThemAtOnce) {
    std::vector<std::string> const env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                          "XDG_DATA_HOME=" + dir.file("data")};
    for (Target const& t : targets("huge.txt", u64(16) << 20, "16 MiB")) {
        BoundedRun run = run_bounded({testpaths::ANIMATORKYX, "--script", t.path}, env);
        SCOPED_TRACE("--script " + t.path);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "script " + t.path + ": " + t.reason + "\n");
    }
    for (Target const& t : targets("huge.kyxanim", u64(64) << 20, "64 MiB")) {
        // The copy step's limit is an image's: the file past the project limit is no case of it.
        bool const copied = t.reason.rfind("larger", 0) != 0;
        std::string const script = dir.file("check.txt");
        ASSERT_TRUE(write_text(script, "expect status Could not open " + t.path + ": cannot open the file (" +
                                           t.reason + ")\n" +
                                           (copied ? "copy " + t.path + " > " + dir.file("copy") + "\n" : "") +
                                           "quit\n"));
        BoundedRun run = run_bounded({testpaths::ANIMATORKYX, "--script", script, "--open", t.path}, env);
        SCOPED_TRACE("--open " + t.path);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.status, copied ? 1 : 0) << run.out;
        EXPECT_NE(run.out.find("ok    script line 1: expect status"), std::string::npos) << run.out;
        if (copied) {
            EXPECT_NE(run.out.find("FAIL  script line 2: copy: cannot read " + t.path + ": " + t.reason + "\n"),
                      std::string::npos)
                << run.out;
        }
        EXPECT_NE(run.out.find(copied ? "script: 1 checks, 1 failed" : "script: 1 checks, 0 failed"),
                  std::string::npos)
            << run.out;
    }
}

}  // namespace
