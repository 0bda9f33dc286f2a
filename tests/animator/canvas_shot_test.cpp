// The canvas in --screenshot pictures taken under a virtual X server, with fit off at a fixed
// zoom, checked by an outside PNG reader.
#include "support/anim_pictures.h"
#include "animator/animdoc.h"
#include "animator/animimage.h"
#include "support/files.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace anim;
using animtest::solid;
using namespace testsupport;
namespace fs = std::filesystem;

// View aids off but the origin cross and the grid, over a flat grey of 51.
char const SHOT_SETTINGS[] =
    "checker=0\ngrid=1\norigin=1\nground=0\npoints=0\nboxes=0\nissues=0\nbg=51,51,51\n"
    "onion_alpha=1\nonion_tint=0\n";


struct CanvasShot : ::testing::Test {
    TempDir dir, data;
    std::string project;

    void SetUp() override {
        if (run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0)
            GTEST_SKIP() << "xvfb-run is not installed";
        fs::create_directories(data.file("Orvex/Kyxride"));
        write_text(data.file("Orvex/Kyxride/animator.cfg"), SHOT_SETTINGS);

        // Track 0: three white 2 x 2 cels 4 apart, then a 3 x 3 red image with green (1, 0) and
        // blue (1, 1) at (14, -3) from tick 18; track 1 shows a missing PNG at (0, 10) from 18.
        Rgba img = solid(3, 3, 0xFF0000FFu);
        img.pixels[1] = 0xFF00FF00u;
        img.pixels[4] = 0xFFFF0000u;
        std::string err;
        ASSERT_TRUE(save_png(dir.file("sprite.png"), img, err)) << err;
        ASSERT_TRUE(save_png(dir.file("white.png"), solid(2, 2, 0xFFFFFFFFu), err)) << err;
        Project p;
        for (char const* name : {"sprite", "white", "gone"}) {
            Image im;
            im.name = name;
            im.png = dir.file(std::string(name) + ".png");
            p.add_image(im);
        }
        Animation a = make_animation("fixture", "");
        a.tracks.push_back(Track{"gone", false, false});
        normalise(a);
        for (int k = 0; k < 4; ++k) {
            Cel c;
            c.image = k < 3 ? 2 : 1;
            c.x = k < 3 ? 4 * k : 14;
            c.y = k < 3 ? 0 : -3;
            a.cels[0][0].push_back(c);
        }
        Cel blank, gone;
        blank.ticks = 18;
        gone.image = 3;
        gone.y = 10;
        a.cels[0][1] = {blank, gone};
        p.animations.push_back(a);
        project = dir.file("fixture.kyxanim");
        ASSERT_TRUE(save_project_file(project, p, err)) << err;
    }

    // Takes the picture of the fixture at `tick` and zoom, with more options after.
    void shot(std::string const& png, int tick, int zoom, std::vector<std::string> more = {}) {
        // Drawn on the virtual X server, not on the dummy driver the suite may run with, on a
        // screen larger than the window, so the window is never resized after it opened.
        std::vector<std::string> args{"-a", "-s", "-screen 0 1280x1024x24", "env", "-u", "SDL_VIDEODRIVER",
                                      "XDG_DATA_HOME=" + data.path(), testpaths::ANIMATORKYX, "--screenshot", png,
                                      "--size", "960x600", "--open", project, "--select-anim", "fixture", "--track",
                                      "0", "--tick", std::to_string(tick), "--zoom", std::to_string(zoom)};
        args.insert(args.end(), more.begin(), more.end());
        ASSERT_EQ(run_program("xvfb-run", args), 0);
        // KYX_ANIMATOR_SHOTS names a folder that keeps the pictures for looking at.
        if (char const* keep = std::getenv("KYX_ANIMATOR_SHOTS"); keep && fs::exists(png))
            fs::copy_file(png, fs::path(keep) / fs::path(png).filename(), fs::copy_options::overwrite_existing);
    }
    // canvas_shot.py's exit status, its output in `out`.
    int check(std::string const& png, int zoom, std::vector<std::string> const& specs, std::string& out) {
        std::vector<std::string> args{png, std::to_string(zoom)};
        args.insert(args.end(), specs.begin(), specs.end());
        return run_python("animator/canvas_shot.py", args, &out);
    }
};

TEST_F(CanvasShot, PixelsAtZoomFromTheOriginCrossOnionAndPlaceholder) {
    std::string out, png = dir.file("zoom4.png");
    shot(png, 18, 4, {"--onion", "3"});
    // White ghosts at alpha 85, 170 and 255 over grey 51; the current cel's pixels at
    // origin + (x, y) x 4 with grey around them; the placeholder's magenta wash (230, 70, 170
    // at alpha 40) off its diagonals.
    auto over = [](int alpha) {
        char buf[8];
        int const v = 51 + (255 - 51) * alpha / 255;
        std::snprintf(buf, sizeof buf, "%02x%02x%02x", v, v, v);
        return std::string(buf);
    };
    EXPECT_EQ(check(png, 4,
                    {"0,0," + over(85), "5,1," + over(170), "8,0," + over(255), "2,0,333333", "14,-3,ff0000",
                     "15,-3,00ff00", "16,-3,ff0000", "15,-2,0000ff", "16,-1,ff0000", "13,-3,333333", "17,-2,333333",
                     "15,-4,333333", "15,0,333333", "8,15,4f3646", "-3,15,333333"},
                    out),
              0)
        << out;
}

TEST_F(CanvasShot, GridFromZoom6) {
    for (int zoom : {5, 6}) {
        std::string out, png = dir.file("grid" + std::to_string(zoom) + ".png");
        shot(png, 18, zoom);
        ASSERT_EQ(check(png, zoom, {"--grid"}, out), 0) << out;
        int n = -1;
        ASSERT_EQ(std::sscanf(out.substr(out.find("grid ")).c_str(), "grid %d", &n), 1) << out;
        if (zoom == 5) EXPECT_EQ(n, 0) << out;
        else EXPECT_GT(n, 0) << out;
    }
}

}  // namespace
