// Palette capture with the real main and sound programs on the synthetic GameWorld, run to its
// end: the town and the three picture screens are recorded with the colours the game loaded,
// the cache file written from them reads back the same, and the kyxedit program captures the
// same colours headless (--capture-test) and writes the same cache when it has none.
#include "editor/editor.h"
#include "support/files.h"
#include "support/game_world.h"
#include "support/game_world_pictures.h"

#include "data/leveldata.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

struct EdCaptureWorld : ::testing::Test {
    static inline testsupport::GameWorld* world = nullptr;
    static inline PaletteCapture* capture = nullptr;  // one whole capture, shared

    static void SetUpTestSuite() {
        world = new testsupport::GameWorld;
        capture = new PaletteCapture;
        capture->start(world->rom);
        while (!capture->done) capture->step();
    }
    static void TearDownTestSuite() {
        delete capture;
        delete world;
        capture = nullptr;
        world = nullptr;
    }

    TempDir dir;
    std::string game = dir.file("Game"), exe = dir.file("kyxedit");

    void SetUp() override {
        fs::copy_file(testpaths::KYXEDIT, exe);
        fs::permissions(exe, fs::perms::owner_all);
        std::string err;
        ASSERT_TRUE(world->write_folder(game, err)) << err;
    }
};

TEST_F(EdCaptureWorld, EveryLevelIsRecordedAndCached) {
    PaletteCapture const& c = *capture;
    EXPECT_TRUE(c.complete());
    EXPECT_LT(c.frames, PaletteCapture::FRAME_LIMIT);  // ended by its levels, not its limit
    for (int level : {0, 5, 6, 7}) EXPECT_EQ(c.palettes.count(level), 1u) << level;
    // Every screen shows the text colours GameWorld gives pens 64-95.
    for (auto const& [level, info] : c.palettes) {
        EXPECT_EQ(info.palette[65], 0xFFFF) << level;
        EXPECT_EQ(info.palette[66], 0xFF0F) << level;
        EXPECT_EQ(info.palette[67], 0x0FFF) << level;
    }

    std::string path = dir.file("kyx_palettes.bin");
    c.save(path);
    std::map<int, CapturedInfo> read;
    ASSERT_TRUE(PaletteCapture::read_cache(path, read));
    ASSERT_EQ(read.size(), c.palettes.size());
    for (auto const& [level, info] : c.palettes) EXPECT_EQ(read[level].palette, info.palette) << level;
}

// The headless capture test of the program: exit 0 (complete) and one line per level with the
// first four playfield colours of the in-process capture.
TEST_F(EdCaptureWorld, KyxeditCapturesHeadless) {
    std::string out;
    EXPECT_EQ(testsupport::run_program(exe, {"--capture-test", "--roms", game}, &out), 0) << out;
    std::string expected;
    for (auto const& [level, info] : capture->palettes) {
        char line[96];
        std::snprintf(line, sizeof line, "level %d: palette[128..131] %04X %04X %04X %04X\n", level, info.palette[128],
                      info.palette[129], info.palette[130], info.palette[131]);
        expected += line;
    }
    size_t first = out.find('\n');
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(std::to_string(capture->frames) + " frames in "), std::string::npos) << out;
    EXPECT_EQ(out.substr(first + 1), expected);
}

// With no cache in the settings folder the program captures before its screenshot and leaves
// the cache behind: the in-process capture's colours, level by level.
TEST_F(EdCaptureWorld, KyxeditWritesTheCacheItCaptured) {
    if (testsupport::run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir data;
    std::string shot = dir.file("shot.png");
    std::string cmd = "XDG_DATA_HOME='" + data.path() + "' xvfb-run -a '" + exe + "' --roms '" + game +
                      "' --screenshot '" + shot + "'";
    ASSERT_EQ(testsupport::run_program("sh", {"-c", cmd}), 0);
    EXPECT_TRUE(fs::exists(shot));
    std::map<int, CapturedInfo> read;
    ASSERT_TRUE(PaletteCapture::read_cache(data.file("Orvex/Kyxride/kyx_palettes.bin"), read));
    ASSERT_EQ(read.size(), capture->palettes.size());
    for (auto const& [level, info] : capture->palettes) EXPECT_EQ(read[level].palette, info.palette) << level;
}

// No level is recorded black. The town's number stands in RAM from power-on, before the game
// has loaded any colour: its palette is taken once the town is shown in its colours.
TEST_F(EdCaptureWorld, NoLevelIsRecordedBlack) {
    for (int level : {0, 5, 6, 7}) {
        auto it = capture->palettes.find(level);
        ASSERT_NE(it, capture->palettes.end()) << level;
        auto const& p = it->second.palette;
        EXPECT_TRUE(std::any_of(p.begin() + 128, p.end(), [](u16 w) { return w != 0; })) << level;
    }
}

// The maps the program draws after the capture (its cache in the settings folder) show the
// world's tiles in the captured colours: the three pens of the ground tiles' frame and
// checker in every colour set the map uses, counted in the screenshot by python3.
TEST_F(EdCaptureWorld, MapsShowTheWorldsTilesInTheCapturedColours) {
    if (testsupport::run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir data;
    fs::create_directories(data.file("Orvex/Kyxride"));
    capture->save(data.file("Orvex/Kyxride/kyx_palettes.bin"));
    LevelSet levels;
    std::string err;
    ASSERT_TRUE(levels.load(world->rom, err)) << err;
    for (int level : {0, 5}) {
        auto map = std::find_if(levels.maps.begin(), levels.maps.end(), [&](LevelMap const& m) { return m.level == level; });
        ASSERT_NE(map, levels.maps.end()) << level;
        std::set<int> sets;
        for (LevelBlock const& b : map->blocks)
            for (BlockHalf const* h : {&b.top, &b.bottom})
                for (u16 w : h->tiles) sets.insert(w >> 11 & 7);
        std::string shot = dir.file("map" + std::to_string(level) + ".png");
        std::string cmd = "XDG_DATA_HOME='" + data.path() + "' xvfb-run -a '" + exe + "' --roms '" + game + "' --screenshot '" +
                          shot + "' --map " + std::to_string(map - levels.maps.begin()) + " --zoom 1";
        ASSERT_EQ(testsupport::run_program("sh", {"-c", cmd}), 0) << level;
        if (char const* keep = std::getenv("KYX_EDITOR_SHOTS"))
            fs::copy_file(shot, fs::path(keep) / fs::path(shot).filename(), fs::copy_options::overwrite_existing);
        auto const& palette = capture->palettes.at(level).palette;
        std::vector<std::string> args{shot};
        for (int c : sets)
            for (int k : testsupport::WORLD_GROUND_PENS) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%06X", level_palette_rgb(palette[size_t(128 + 16 * c + k)]) & 0xFFFFFF);
                args.push_back(hex);
            }
        std::string out;
        ASSERT_EQ(testsupport::run_python("editor/colours_in.py", args, &out), 0);
        std::istringstream lines(out);
        int found = 0;
        for (std::string colour; lines >> colour;) {
            long count = 0;
            lines >> count;
            EXPECT_GT(count, 0) << "level " << level << ": colour " << colour;
            ++found;
        }
        EXPECT_EQ(found, static_cast<int>(args.size() - 1)) << out;
    }
}

}  // namespace
