// Palette capture with the real main and sound programs on the synthetic GameWorld, run to its
// end: the town and the three picture screens are recorded with the colours the game loaded,
// the cache file written from them reads back the same, the kyxedit program captures the
// same colours headless (--capture-test) and writes the same cache when it has none, and the
// editor's picture of a town edit shows the colours the game draws it in.
#include "editor/editor.h"
#include "runtime/nativemachine.h"
#include "runtime/t11rt.h"
#include "support/files.h"
#include "support/game_world.h"
#include "support/game_world_pictures.h"

#include "data/leveldata.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <png.h>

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
    std::string save_err;
    ASSERT_TRUE(c.save(path, save_err)) << save_err;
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
    std::string save_err;
    ASSERT_TRUE(capture->save(data.file("Orvex/Kyxride/kyx_palettes.bin"), save_err)) << save_err;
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

// One tile of every playfield colour set painted into the town's block B (pointer 0x0200,
// three copies of its top row on screen in the game's town) and saved as a mod: each painted
// tile in the editor's PNG export matches, pixel for pixel, a whole copy of it in the frame the
// game draws when it plays the mod. The tiles are ones the town draws nowhere else, without the
// two pens whose colours the town's water animation changes.
TEST_F(EdCaptureWorld, EditedTilesOfEveryColourSetShowAsTheGameDrawsThem) {
    Editor ed;
    ed.rom = world->rom;
    std::string err;
    ASSERT_TRUE(ed.load_rom(err)) << err;
    ed.capture.palettes = capture->palettes;
    ed.apply_capture();
    ed.exe_dir = dir.path() + "/";
    ed.choose_map(0);
    LevelMap const& town = ed.current_map();
    ASSERT_EQ(town.level, 0);
    std::set<int> used;
    for (size_t b = 0; b < town.blocks.size(); ++b) {
        if (town.blocks[b].pointer == 0x0200) ed.selected_block = static_cast<int>(b);
        for (BlockHalf const* h : {&town.blocks[b].top, &town.blocks[b].bottom})
            for (u16 w : h->tiles) used.insert(w & 0x3FF);
    }
    ASSERT_GE(ed.selected_block, 0);
    int const bank = town.tile_banks[0];
    std::vector<u16> words;  // word k: colour set k
    for (int t = 0x100; t < 0x400 && words.size() < 8; ++t) {
        bool fits = !used.count(t);
        for (int p = 0; p < 64 && fits; ++p) {
            u8 pen = testsupport::world_tile_pixel(world->rom, bank << 10 | t, p / 8, p % 8);
            fits = pen != 4 && pen != 6;
        }
        if (fits) words.push_back(static_cast<u16>(words.size() << 11 | t));
    }
    ASSERT_EQ(words.size(), 8u);
    ed.push_undo();
    for (size_t k = 0; k < words.size(); ++k) {
        ed.brush_tile = words[k];
        ASSERT_TRUE(ed.block_paint_tile(static_cast<int>(k), 0));
    }
    int cell = -1;  // the first cell of block B: where the export shows the edits
    for (size_t i = 0; i < town.cells.size() && cell < 0; ++i)
        if (town.cells[i] == ed.selected_block) cell = static_cast<int>(i);
    std::string shot = ed.export_map_png(err);
    ASSERT_FALSE(shot.empty()) << err;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, shot.c_str()));
    img.format = PNG_FORMAT_RGB;
    std::vector<u8> exported(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, exported.data(), 0, nullptr));
    ASSERT_TRUE(ed.save_mod(dir.file("mods/edit.kyxmod"), err)) << err;

    RomSet rom = world->rom;
    std::string errors;
    u16 const alt = t11rt::g_patch_town_alt_base, odd = t11rt::g_patch_park_odd_base;
    ASSERT_EQ(apply_mod_folder(rom, dir.file("mods"), errors).size(), 1u) << errors;
    // A one-player game: two coins, the start, and two kicks that roll the skater along the
    // town's row.
    NativeMachine m(rom);
    m.reset();
    m.board.chips->output_enabled = false;
    m.board.record_tile_codes = true;
    for (int f = 0; f < 2200; ++f) {
        auto held = [f](int from, int to) { return f >= from && f < to; };
        m.board.inputs.coin1 = held(700, 712) || held(730, 742);
        m.board.inputs.button1 = held(950, 960) || held(1960, 1965) || held(1980, 1985);
        m.run_frame();
    }
    t11rt::g_patch_town_alt_base = alt;
    t11rt::g_patch_park_odd_base = odd;
    ASSERT_EQ(m.board.main_ram[0x0F59], 0);
    std::vector<u32> frame(m.board.frame_buffer.size());
    m.board.frame_rgb(frame.data());
    std::vector<u16> const& codes = m.board.tile_codes;

    int const W = Board::WIDTH, H = static_cast<int>(codes.size()) / W;
    for (size_t k = 0; k < words.size(); ++k) {
        int const code = m.board.tile_code(words[k]);
        size_t ex = static_cast<size_t>(cell % town.width * 128 + 8 * static_cast<int>(k)), ey = static_cast<size_t>(cell / town.width * 128);
        int best = -1, copies = 0;  // the most matching pixels of a whole copy on screen
        for (int y = 0; y + 8 <= H; ++y)
            for (int x = 0; x + 8 <= W; ++x) {
                auto at = [&](int dx, int dy) { return codes[size_t(y + dy) * W + size_t(x + dx)]; };
                if (at(0, 0) != code || (x > 0 && at(-1, 0) == code) || (y > 0 && at(0, -1) == code)) continue;
                bool whole = true;
                for (int p = 0; p < 64 && whole; ++p) whole = at(p % 8, p / 8) == code;
                if (!whole) continue;
                ++copies;
                int match = 0;
                for (int p = 0; p < 64; ++p) {
                    u8 const* e = &exported[3 * ((ey + size_t(p / 8)) * img.width + ex + size_t(p % 8))];
                    u32 g = frame[size_t(y + p / 8) * W + size_t(x + p % 8)];
                    match += (u32(e[0]) << 16 | u32(e[1]) << 8 | e[2]) == (g & 0xFFFFFF);
                }
                best = std::max(best, match);
            }
        EXPECT_GT(copies, 0) << "colour set " << k;
        EXPECT_EQ(best, 64) << "colour set " << k << ": the best of " << copies << " copies on screen";
    }
}

}  // namespace
