// The animatorkyx program: exit codes and messages of its command line, and --screenshot
// pictures under a virtual X server read back by an outside PNG reader.
#include "animator/animdoc.h"
#include "board/romzip.h"
#include "support/bounded_run.h"
#include "support/files.h"
#include "support/no_vsync.h"
#include "support/sanitized.h"
#include "support/sprite_world.h"
#include "support/test_paths.h"
#include "support/wide_projects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <sys/stat.h>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Runs the program through sh with `env` settings first; stderr joins stdout.
int run_with(std::string const& env, std::vector<std::string> const& args, std::string* out) {
    std::string cmd = env + " \"$0\"";
    for (size_t i = 0; i < args.size(); ++i) cmd += " \"$" + std::to_string(i + 1) + "\"";
    cmd += " 2>&1";
    std::vector<std::string> argv{"-c", cmd, testpaths::ANIMATORKYX};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program("sh", argv, out);
}

TEST(AnimProgram, CommandLineFailures) {
    TempDir data;
    std::string home = "XDG_DATA_HOME=" + data.path();
    struct Row {
        char const* env;
        std::vector<std::string> args;
        int code;
        char const* message;
    };
    // A video driver that does not exist: a 2 proves the check ran before SDL started.
    Row const rows[] = {
        {"SDL_VIDEODRIVER=nosuch", {"--bogus"}, 2, "unknown option --bogus\n"},
        {"SDL_VIDEODRIVER=nosuch", {"one.kyxanim", "two.kyxanim"}, 2, "unknown option two.kyxanim\n"},
        {"SDL_VIDEODRIVER=nosuch", {"--open", "a", ""}, 2, "unknown option \n"},
        {"SDL_VIDEODRIVER=nosuch", {}, 1, "SDL_Init failed"},
        {"SDL_VIDEODRIVER=dummy", {"--script", "/no/such/script.txt"}, 2, "script /no/such/script.txt: "},
    };
    for (auto const& r : rows) {
        std::string out;
        EXPECT_EQ(run_with(home + " " + r.env, r.args, &out), r.code) << out;
        EXPECT_NE(out.find(r.message), std::string::npos) << out;
    }
}

// Where the display gives no vertical sync, the editor's passes hold themselves to the frame
// period: in the program's clock, which only its own waits move, each present comes one period
// after the one before.
TEST(AnimProgram, PassesKeepTheFramePeriodWithoutVsync) {
    TempDir data;
    UnsyncedRun r = run_without_vsync({testpaths::ANIMATORKYX}, {"XDG_DATA_HOME=" + data.path()}, data.file("pace.txt"));
    expect_frame_period(r, FRAME_PERIOD_NS);
}

// Left alone the editor waits for events and draws nothing; a mouse move brings the full rate
// back at once. SIGTERM then ends it in its own way.
TEST(AnimProgram, IdleUntilInput) {
    TempDir data;
    UnsyncedRun r =
        run_alone_then_input({testpaths::ANIMATORKYX}, {"XDG_DATA_HOME=" + data.path()}, data.file("pace.txt"));
    expect_idle_until_input(r);
    expect_sigterm_ends_when_idle({testpaths::ANIMATORKYX}, {"XDG_DATA_HOME=" + data.path()});
}

// A window larger than any display is cut to the largest window, with a message; the memory
// limit stops a run that would still try the size it was given.
TEST(AnimProgram, OversizedWindowIsCut) {
    SKIP_WHEN_SANITIZED("reserves its shadow memory at start, more than the address-space limit allows");
    TempDir data, dir;
    std::string png = dir.file("big.png"), out;
    EXPECT_EQ(run_with("ulimit -v 3000000; SDL_VIDEODRIVER=dummy XDG_DATA_HOME=" + data.path(),
                       {"--size", "100000x100000", "--screenshot", png, "--frames", "1"}, &out),
              0)
        << out;
    EXPECT_NE(out.find("--size 100000x100000 is larger than the largest window (4096x4096): using 4096x4096\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(run_python("animator/shot_probe.py", {png, "0"}, &out), 0);
    EXPECT_EQ(out.substr(0, out.find('\n')), "4096 4096 255");
}

// Ctrl+S by script under a file-size limit, SIGXFSZ left at its default action (which ends a
// process that writes past the limit): the save fails with the helper's message in the status,
// the script goes on to its end, the old project is kept byte for byte and no temporary is left.
TEST(AnimProgram, ASaveUnderAFileSizeLimitFailsAndTheProgramGoesOn) {
    TempDir data, dir;
    std::string const project = dir.file("walk.kyxanim");
    anim::Project p;
    for (char const* name : {"walk", "run", "jump"}) {
        anim::Animation a;
        a.name = name;
        a.tracks = {anim::Track{"body"}};
        a.cels = {{{anim::make_cel(0, 6), anim::make_cel(0, 4)}}};
        p.animations.push_back(a);
    }
    std::string err;
    ASSERT_TRUE(anim::save_project_file(project, p, err)) << err;
    std::string const old = read_text(project);
    ASSERT_TRUE(write_text(dir.file("save.txt"), "wait 2\nkey ctrl+s\nwait 2\nexpect status Saving failed: writing " +
                                                     project + " failed (" + std::strerror(EFBIG) +
                                                     ")\nquit\n"));
    LimitedRun r = run_under_size_limit(old.size() / 2, {"env", "XDG_DATA_HOME=" + data.path(), "SDL_VIDEODRIVER=dummy",
                                                         testpaths::ANIMATORKYX, "--script", dir.file("save.txt"), project});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("script: 1 checks, 0 failed"), std::string::npos) << r.out;
    EXPECT_EQ(read_text(project), old);
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"save.txt", "walk.kyxanim"}));
}

// SIGTERM while Ctrl+S saves the project, each fsync of the save taking 5 s here (longer than the
// 3 s the watcher of the loop grants): the save completes, the project is replaced, no temporary
// is left, and the program then ends through its own quit.
TEST(AnimProgram, ASaveThatSigtermMeetsCompletes) {
    TempDir data, dir;
    std::string const project = dir.file("walk.kyxanim");
    anim::Project p;
    p.animations = {anim::make_animation("walk", "")};
    std::string err;
    ASSERT_TRUE(anim::save_project_file(project, p, err)) << err;
    struct stat before {};
    ASSERT_EQ(::stat(project.c_str(), &before), 0);
    ASSERT_TRUE(write_text(dir.file("save.txt"), "wait 2\nkey ctrl+s\nwait 1000000\nquit\n"));
    BoundedRun const r = run_bounded({testpaths::ANIMATORKYX, "--script", dir.file("save.txt"), project},
                                     {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + data.path(),
                                      std::string("LD_PRELOAD=") + testpaths::SLOW_SYNC, "KYX_SLOW_SYNC_MS=5000",
                                      "ASAN_OPTIONS=verify_asan_link_order=0"},
                                     60, u64(1) << 30, SignalAt{SIGTERM, "syncing", 30});
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_GE(r.after_signal, 0) << r.out;
    struct stat after {};
    ASSERT_EQ(::stat(project.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the project was not replaced";
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"save.txt", "walk.kyxanim"}));
}

// A project cut inside its last line opens from the command line with what was read before that
// line, and the run says where the file was cut.
TEST(AnimProgram, ACutProjectOpensAndSaysSo) {
    TempDir data, dir;
    anim::Project p;
    anim::Animation a = anim::make_animation("walk", "");
    a.cels[0][0] = {anim::make_cel(0, 6), anim::make_cel(0, 4)};
    p.animations = {a};
    std::string const whole = anim::write_project(p, "");
    size_t const cut = whole.rfind(" ticks=") + 3;  // the last cel line, cut in its duration
    std::string const project = dir.file("cut.kyxanim");
    ASSERT_TRUE(write_text(project, whole.substr(0, cut)));
    int const line = int(std::count(whole.begin(), whole.begin() + long(cut), '\n')) + 1;
    ASSERT_TRUE(write_text(dir.file("check.txt"), "wait 2\nexpect anims 1\nexpect cels 1\nquit\n"));
    std::string out;
    EXPECT_EQ(run_with("SDL_VIDEODRIVER=dummy XDG_DATA_HOME=" + data.path(), {"--script", dir.file("check.txt"), project}, &out),
              0)
        << out;
    EXPECT_NE(out.find("Opened cut.kyxanim: 1 animations, 0 images; line " + std::to_string(line) +
                       ": the file ends inside animation \"walk\": it may be cut\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("script: 2 checks, 0 failed"), std::string::npos) << out;
}

// The wide projects of a fuzz campaign (thousands of tracks and few cels) open and are checked
// within 1 GB of address space, where the alignment check once took 1.2 to 6 GB (and aborted);
// one whose check would pass the check's limit opens with the check left out, and says so.
TEST(AnimProgram, WideProjectsOpenWithinAMemoryLimit) {
    SKIP_WHEN_SANITIZED("reserves its shadow memory at start, more than the address-space limit allows");
    TempDir data, dir;
    ASSERT_TRUE(write_text(dir.file("check.txt"), "wait 2\nexpect anims 1\nquit\n"));
    for (animtest::WideShape const& shape : animtest::WIDE_SHAPES) {
        SCOPED_TRACE(shape.name);
        std::string err;
        std::string const project = animtest::write_wide_project(dir.path(), shape, err);
        ASSERT_FALSE(project.empty()) << err;
        std::string out;
        EXPECT_EQ(run_with("ulimit -v 1000000; SDL_VIDEODRIVER=dummy XDG_DATA_HOME=" + data.path(),
                           {"--script", dir.file("check.txt"), project}, &out),
                  0)
            << out;
        EXPECT_NE(out.find("script: 1 checks, 0 failed"), std::string::npos) << out;
        bool const left_out = out.find("; the alignment check is left out for animation \"wide\" (more than 8000000 cels "
                                       "of pairs of tracks to compare)") != std::string::npos;
        EXPECT_EQ(left_out, shape.spread) << out;
    }
}

// The 44 KB project whose alignment check finds 31,375 places (500 tracks of 2 cels), each at
// both frames: the editor draws its frames, the playhead moves onto the other frame, and SIGTERM
// then ends it through its own quit. Its first frame once drew every place, past ten minutes and
// 2 GB, and SIGTERM did not end it.
TEST(AnimProgram, AProjectOfManyFindingsDrawsAndEndsOnSigterm) {
    TempDir data, dir;
    std::string err;
    std::string const project = animtest::write_findings_project(dir.path(), 500, 2, err);
    ASSERT_FALSE(project.empty()) << err;
    ASSERT_TRUE(write_text(dir.file("play.txt"),
                           "wait 3\nexpect cel 0\nkey period\nwait 3\nexpect cel 1\necho drawing\nwait 1000000\nquit\n"));
    BoundedRun const r = run_bounded({testpaths::ANIMATORKYX, "--script", dir.file("play.txt"), project},
                                     {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + data.path()},
                                     60, u64(1) << 30, SignalAt{SIGTERM, "drawing", 30});
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("script: 2 checks, 0 failed"), std::string::npos) << r.out;
    EXPECT_GE(r.after_signal, 0);
    EXPECT_LT(r.after_signal, 2) << "seconds from SIGTERM to the end";
}

struct AnimShot : ::testing::Test {
    TempDir dir, data;
    void SetUp() override {
        if (run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0)
            GTEST_SKIP() << "xvfb-run is not installed";
        fs::create_directories(data.file("Orvex/Kyxride"));
    }
    int shot(std::vector<std::string> const& options, std::string const& png) {
        std::vector<std::string> args{"-a", "env", "XDG_DATA_HOME=" + data.path(), testpaths::ANIMATORKYX, "--screenshot", png};
        args.insert(args.end(), options.begin(), options.end());
        int status = run_program("xvfb-run", args);
        // KYX_ANIMATOR_SHOTS names a folder that keeps the pictures for looking at.
        if (char const* keep = std::getenv("KYX_ANIMATOR_SHOTS"); keep && fs::exists(png))
            fs::copy_file(png, fs::path(keep) / fs::path(png).filename(), fs::copy_options::overwrite_existing);
        return status;
    }
    // Size and smallest alpha, then the colour edges along `row`.
    void probe(std::string const& png, int row, int& w, int& h, int& alpha, std::vector<int>& edges) {
        std::string out;
        ASSERT_EQ(run_python("animator/shot_probe.py", {png, std::to_string(row)}, &out), 0);
        std::istringstream in(out);
        in >> w >> h >> alpha;
        edges.clear();
        for (int x; in >> x;) edges.push_back(x);
    }
};

TEST_F(AnimShot, ScreenshotSizeAndClampedPanels) {
    write_text(data.file("Orvex/Kyxride/animator.cfg"), "left_w=900\r\nright_w=900\n");
    std::string png = dir.file("small.png");
    ASSERT_EQ(shot({"--size", "960x600"}, png), 0);
    int w = 0, h = 0, alpha = 0;
    std::vector<int> edges;
    probe(png, 300, w, h, alpha, edges);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(alpha, 255);
    // Both side panels clamped to 270: the left one's border and splitter line end by 276, the
    // right splitter starts at 960 - 270 - 6.
    std::erase_if(edges, [](int x) { return x < 8; });  // the window's own left edge
    ASSERT_FALSE(edges.empty());
    EXPECT_GE(edges.front(), 264);
    EXPECT_LE(edges.front(), 276);
    EXPECT_TRUE(std::any_of(edges.begin(), edges.end(), [](int x) { return x >= 684 && x <= 696; }));
    // The settings file is read, never written, in a test run.
    EXPECT_EQ(read_text(data.file("Orvex/Kyxride/animator.cfg")), "left_w=900\r\nright_w=900\n");
    EXPECT_FALSE(fs::exists(data.file("Orvex/Kyxride/animator_layout.ini")));

    std::string big = dir.file("default.png");
    ASSERT_EQ(shot({"--size", "abc", "--frames", "2"}, big), 0);
    probe(big, 10, w, h, alpha, edges);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 960);
}

TEST_F(AnimShot, AnUnwritableScreenshotFails) {
    EXPECT_EQ(shot({"--size", "960x600"}, dir.file("no/such/folder/x.png")), 1);
}

// SIGTERM at unsaved changes (a game animation imported at start) brings up the editor's own
// question, a message box in a real window, and the program waits for its answer: it is still
// there well after the 3 s in which the watcher ends a loop that has stopped.
TEST_F(AnimShot, SigtermWaitsForTheUnsavedChangesQuestion) {
    SpriteWorld world;
    world.add_sample();
    std::string err, roms = dir.file("roms");
    fs::create_directories(roms);
    ASSERT_TRUE(world.write_folder(roms, err)) << err;
    std::string const script = "'" + std::string(testpaths::ANIMATORKYX) + "' --roms '" + roms +
                               "' --import-rom 'set 43C8' & p=$!; sleep 3; kill -TERM $p; sleep 5; "
                               "kill -0 $p && echo asking; kill -KILL $p; wait $p; echo ended $?";
    BoundedRun const r = run_bounded({"xvfb-run", "-a", "env", "-u", "SDL_VIDEODRIVER", "sh", "-c", script},
                                     {"XDG_DATA_HOME=" + data.path()}, 60, u64(4) << 30);
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_NE(r.out.find("asking\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ended 137\n"), std::string::npos) << r.out;
}

// Idle frames of a small project in a real window leave the heap alone: nothing drawn or kept
// per frame makes it shrink and grow again, as it did where the X server draws with GL (the
// canvas checkerboard was a rectangle a cell, binned into fresh memory every frame, and an
// allocator setting made at start gave every freed block back at once), nor does a trim of the
// heap's free pages every frame (which leaves brk alone but costs a madvise call per free stretch
// of pages). The program's brk and madvise calls are counted from outside, after 60 frames and
// after 360. (Page faults would not do: the machine may page out an idle program's memory behind
// its back.)
TEST_F(AnimShot, IdleFramesLeaveTheHeapAlone) {
    SKIP_WHEN_SANITIZED("allocates through its own allocator, without brk calls");
    std::vector<u32> const red(64, 0xFF2828DC), green(64, 0xFF3CC828);
    ASSERT_TRUE(write_png(dir.file("red.png"), red.data(), 8, 8));
    ASSERT_TRUE(write_png(dir.file("green.png"), green.data(), 8, 8));
    std::string const project = dir.file("two.kyxanim");
    ASSERT_TRUE(write_text(project, "kyxANIM 1\n\n"
                                    "image id=1 name=\"red\" png=\"red.png\" pivot=4,8\n"
                                    "image id=2 name=\"green\" png=\"green.png\" pivot=4,8\n\n"
                                    "anim name=\"walk\" category=\"\" loop=loop speed=1 directions=1\n"
                                    "track name=\"body\"\ndir index=0\ncels track=0\n"
                                    "cel image=1 ticks=6 x=0 y=0\ncel image=2 ticks=4 x=0 y=0\nend\n"));
    struct Calls {
        long brk = 0, madvise = 0;
    };
    auto heap_calls = [&](int frames) {
        std::string out;
        EXPECT_EQ(run_program("xvfb-run", {"-a", "env", "-u", "SDL_VIDEODRIVER", "XDG_DATA_HOME=" + data.path(),
                                           testpaths::COUNT_HEAP_CALLS, testpaths::ANIMATORKYX, "--screenshot",
                                           dir.file("idle.png"), "--frames", std::to_string(frames), project},
                              &out),
                  0);
        Calls c;
        std::istringstream(out) >> c.brk >> c.madvise;
        return c;
    };
    Calls const few = heap_calls(60), many = heap_calls(360);
    EXPECT_GT(few.brk, 0);
    EXPECT_LT(many.brk - few.brk, 300) << few.brk << " brk calls after 60 frames, " << many.brk << " after 360";
    EXPECT_LT(many.madvise - few.madvise, 30)
        << few.madvise << " madvise calls after 60 frames, " << many.madvise << " after 360";
}

// The judge of the tool windows' pictures on drawn ones: a window in the dark style (title bar,
// border, 8 pixels of padding) over panels with text, or over a flat fill.
TEST(AnimWindowCheck, FindsWhatShowsThroughTheWindow) {
    constexpr u32 TITLE = 0xFF294A7A, BORDER = 0xFF3E3E47, BG = 0xFF0F0F0F, PANEL = 0xFF18314A;
    constexpr u32 SEE_THROUGH = 0xFF13171B;  // the background at 80 % over PANEL
    struct Row {
        char const* name;
        u32 background;
        int line, stray, bottom;  // a separator's row, a panel's pixel in the padding at this row
        bool ok;
    } const rows[] = {
        {"opaque", BG, 0, 0, 110, true},
        {"a separator", BG, 60, 0, 110, true},
        {"a panel's text in the padding", BG, 0, 70, 110, false},
        {"see-through over a flat panel", SEE_THROUGH, 0, 0, 110, false},
        {"no bottom border", BG, 0, 0, 119, false},
    };
    TempDir dir;
    for (Row const& r : rows) {
        int const w = 200, h = 120;
        std::vector<u32> px(size_t(w * h), PANEL);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                u32& p = px[size_t(y * w + x)];
                if (x % 7 == 3 && y % 5 == 2) p = 0xFFE0E0E0;  // the panels' text
                if (x < 20 || x > 179 || y < 10 || y > r.bottom) continue;
                if (y < 20) p = x == 20 || x == 179 ? BORDER : TITLE;
                else if (x == 20 || x == 179 || y == r.bottom || y == r.line) p = BORDER;
                else p = r.background;
            }
        if (r.stray) px[size_t(r.stray * w + 23)] = 0xFFE0E0E0;
        std::string png = dir.file("window.png"), verdict;
        ASSERT_TRUE(write_png(png, px.data(), w, h));
        EXPECT_EQ(run_python("animator/window_check.py", {png, "8"}, &verdict) == 0, r.ok) << r.name << ": " << verdict;
    }
}

// 250 % in a 1280 x 800 window: each tool window lies inside the picture and hides the panels
// behind it (an outside reader of the screenshot finds nothing of them in its padding).
TEST_F(AnimShot, ToolWindowsAt250PercentHideThePanels) {
    std::string sheet = dir.file("sheet.png");
    ASSERT_EQ(run_python("animator/make_sheet.py", {sheet, "256", "64", "32", "32", "2"}), 0);
    std::string project = dir.file("walk.kyxanim");
    ASSERT_TRUE(write_text(project, "kyxANIM 1\nimage id=1 name=\"a\" png=\"sheet.png\" rect=0,0,32,32 pivot=16,32\n"
                                    "anim name=\"walk\" directions=1\ndir index=0\ncels track=0\n"
                                    "cel image=1 ticks=6\ncel image=1 ticks=4\nend\n"));
    SpriteWorld world;
    world.add_sample();
    std::string err, roms = dir.file("roms");
    fs::create_directories(roms);
    ASSERT_TRUE(world.write_folder(roms, err)) << err;
    struct Row {
        char const* name;
        std::vector<std::string> args;
    } const rows[] = {
        {"export", {"--show", "export"}}, {"atlas", {"--show", "atlas"}}, {"help", {"--show", "help"}},
        {"slicer", {"--slice", sheet}},   {"check", {"--show", "check"}}, {"rom", {"--show", "rom", "--roms", roms}},
    };
    for (Row const& r : rows) {
        std::string png = dir.file(std::string("at250_") + r.name + ".png");
        std::vector<std::string> args{"--menu-size", "250", "--size", "1280x800", project, "--select-anim", "walk"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        ASSERT_EQ(shot(args, png), 0) << r.name;
        std::string verdict;
        // 20 pixels: the window padding of 8 at 250 %.
        EXPECT_EQ(run_python("animator/window_check.py", {png, "20"}, &verdict), 0) << r.name << ": " << verdict;
    }
}

}  // namespace
