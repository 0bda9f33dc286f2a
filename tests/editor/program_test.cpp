// The kyxedit program under a virtual X server: copied into a folder of its own with the
// synthetic ROM set in Game/, a palette cache written by an outside writer, and --screenshot
// with the view options; the pictures are read back by an outside PNG reader.
#include "editor_fixture.h"
#include "game/frame_pacer.h"
#include "support/bounded_run.h"
#include "support/files.h"
#include "support/game_world.h"
#include "support/imgui_fit.h"
#include "support/level_world.h"
#include "support/no_vsync.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <sys/stat.h>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// The ROM set of `folder` as palette_cache.py's --set names it: its images' CRC-32s.
std::string set_of(std::string const& folder) {
    RomSet rom;
    std::string err, out;
    EXPECT_TRUE(rom.load(folder + "/", err)) << err;
    char crc[16];
    for (u32 c : edtest::zlib_identity(rom)) {
        std::snprintf(crc, sizeof crc, "%s%08x", out.empty() ? "" : ",", c);
        out += crc;
    }
    return out;
}

// An Editor on `rom` drawn in this process for three frames, as the program lays out its
// 1600 x 960 window with the town shown, handed to `look` with its screen; what `look` returns
// is returned (an empty one when there is no renderer).
template <class Look>
auto in_process_editor(RomSet const& rom, Look look) {
    Editor ed;
    ed.rom = rom;
    std::string err;
    EXPECT_TRUE(ed.load_rom(err)) << err;
    edtest::SoftwareEditor screen(ed);
    EXPECT_NE(ed.renderer, nullptr) << SDL_GetError();
    if (!ed.renderer) return decltype(look(ed, screen)){};
    screen.frames(3);
    return look(ed, screen);
}

// The Map window as the editor lays it out, so that a strip read from the program's picture
// follows the layout wherever it moves.
testsupport::WindowFit town_map_window(RomSet const& rom) {
    return in_process_editor(rom, [](Editor&, edtest::SoftwareEditor&) { return testsupport::window_fit("Map"); });
}

struct EdProgram : ::testing::Test {
    TempDir dir, data;
    std::string exe;
    RomSet rom;  // the ROM set of the program's Game folder

    void SetUp() override {
        if (run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0)
            GTEST_SKIP() << "xvfb-run is not installed";
        exe = dir.file("kyxedit");
        fs::copy_file(testpaths::KYXEDIT, exe);
        fs::permissions(exe, fs::perms::owner_all);
        fs::create_directory(dir.file("Game"));
        LevelWorld world;
        edtest::add_town_objects(world.image);
        // Tile pictures with something to see: every byte of the playfield ROM patterned.
        for (size_t i = 0; i < world.rom.playfield_rom.size(); ++i)
            world.rom.playfield_rom[i] = static_cast<u8>(i * 7 + (i >> 9) * 13);
        // A mod in mods/ next to the program, saved by the editor itself.
        {
            Editor ed;
            ed.rom = world.rom;
            std::string e;
            ASSERT_TRUE(ed.load_rom(e)) << e;
            ed.exe_dir = dir.path() + "/";
            ed.brush_tile = 0x0155;
            ed.stamp_brush(0, 0);
            ASSERT_TRUE(ed.save_mod(ed.mod_file_for("first"), e)) << e;
        }
        std::string err;
        ASSERT_TRUE(write_rom_folder(dir.file("Game"), world.rom, err)) << err;
        rom = world.rom;
        fs::create_directories(data.file("Orvex/Kyxride"));
        ASSERT_EQ(run_python("editor/palette_cache.py", {cache(), "--set", set_of(dir.file("Game")), "0", "5", "6", "7"}), 0);
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    std::string cache() const { return data.file("Orvex/Kyxride/kyx_palettes.bin"); }

    int shot(std::vector<std::string> const& options, std::string const& png) {
        std::vector<std::string> args{"-a", exe, "--screenshot", png};
        args.insert(args.end(), options.begin(), options.end());
        int status = run_program("xvfb-run", args);
        // KYX_EDITOR_SHOTS names a folder that keeps the pictures for looking at.
        if (char const* keep = std::getenv("KYX_EDITOR_SHOTS"); keep && fs::exists(png))
            fs::copy_file(png, fs::path(keep) / fs::path(png).filename(), fs::copy_options::overwrite_existing);
        return status;
    }
    // "W H COLOURS" and one "R G B" line per point.
    std::vector<std::string> probe(std::string const& png, std::vector<int> const& points = {}) {
        std::vector<std::string> args{png};
        for (int p : points) args.push_back(std::to_string(p));
        std::string out;
        EXPECT_EQ(run_python("editor/png_probe.py", args, &out), 0);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(EdProgram, ScreenshotsOfTheTownAndAPark) {
    std::vector<u8> const cached = read_bytes(cache());
    std::string town = dir.file("town.png");
    ASSERT_EQ(shot({"--map", "0", "--zoom", "1", "--center", "256", "192"}, town), 0);
    auto t = probe(town);
    ASSERT_FALSE(t.empty());
    std::istringstream head(t[0]);
    int w = 0, h = 0, colours = 0;
    head >> w >> h >> colours;
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 960);
    EXPECT_GT(colours, 8);  // panels, text and the cached palette's block colours

    std::string park = dir.file("park.png");
    ASSERT_EQ(shot({"--map", "2", "--tool", "2", "--lib-tab", "2", "--block", "0"}, park), 0);
    EXPECT_NE(read_bytes(town), read_bytes(park));
    // The cache of this set was used as it stands: no capture rewrote it.
    EXPECT_EQ(read_bytes(cache()), cached);
}

TEST_F(EdProgram, ObjectsSpritesAndAnOpenedMod) {
    std::string objects = dir.file("objects.png");
    ASSERT_EQ(shot({"--open", dir.file("mods/first.kyxmod"), "--tool", "3", "--select-object", "0", "0",
                    "--lib-tab", "3", "--spr-view", "1", "--spr-sel", "20", "--zoom", "0.75", "--center",
                    "300", "500"},
                   objects),
              0);
    auto o = probe(objects);
    ASSERT_FALSE(o.empty());
    EXPECT_EQ(o[0].substr(0, 8), "1600 960");
}

// The town's header row shows Show objects and Stage; in the default window every item of it
// stays inside the Map window, so the strip between the Map window's room for items and its
// clipping edge, from below its title bar to above its lower edge, holds only the window's dark
// background. The strip is where this build lays the Map window out.
TEST_F(EdProgram, TownHeaderRowStaysInsideTheMapWindow) {
    testsupport::WindowFit f = town_map_window(rom);
    ASSERT_EQ(f.name, "Map");
    EXPECT_GE(f.strip_x1 - f.strip_x0, 1);
    EXPECT_GE(f.strip_y1 - f.strip_y0, f.h / 2);
    std::string town = dir.file("header.png");
    ASSERT_EQ(shot({"--map", "0"}, town), 0);
    std::string out;
    ASSERT_EQ(run_python("support/png_strip.py",
                         {town, std::to_string(f.strip_x0), std::to_string(f.strip_y0), std::to_string(f.strip_x1),
                          std::to_string(f.strip_y1)},
                         &out),
              0);
    int brightest = -1, x = -1, y = -1;
    std::istringstream(out) >> brightest >> x >> y;
    EXPECT_GE(x, 0) << "the strip " << f.strip_x0 << "," << f.strip_y0 << " - " << f.strip_x1 << "," << f.strip_y1
                    << " holds no pixel of the picture";
    EXPECT_LT(brightest, 80) << "something runs past the room at " << x << "," << y;
}

// The Save mod popup typed into ahead of its first frame, under a real X server: XTest gives the
// keys while the program is stopped, so that its next frame takes them all in one batch, as
// after a slow frame, or while it runs. Each time the keys typed after Ctrl+S reach the name
// field in the order typed, Enter saves the name the field shows, a key typed before Ctrl+S
// stays out of it, and the opened mod is never written over.
TEST_F(EdProgram, KeysTypedAheadOfTheSavePopupNameTheMod) {
    struct Round {
        std::vector<std::string> actions;
        char const* saved;
    } const rounds[] = {
        {{"stop", "key ctrl+s", "key x", "key y", "key z", "key Return", "go"}, "xyz.kyxmod"},
        {{"stop", "key q", "key ctrl+s", "key m", "key n", "key Return", "go"}, "mn.kyxmod"},
        {{"key ctrl+s", "stop", "key a", "key shift+minus", "key shift+b", "key Return", "go"}, "a_B.kyxmod"},
        {{"key ctrl+s", "key k", "key Return"}, "k.kyxmod"},
        {{"stop", "key ctrl+s", "key u", "key v", "key Return", "go"}, "uv.kyxmod"},
    };
    std::string const first = dir.file("mods/first.kyxmod");
    struct stat was{}, now{};
    ASSERT_EQ(::stat(first.c_str(), &was), 0);
    std::string script = "cd '" + dir.path() + "' && ./kyxedit --open '" + first + "' & '" +
                         std::string(testpaths::TEST_DIR) + "/xtest_typing.py' $! '" + dir.file("mods") + "'";
    std::string want;
    for (Round const& r : rounds) {
        for (std::string const& a : r.actions) script += " '" + a + "'";
        script += " saved";
        for (std::string const& a : r.actions) want += a + "\n";
        want += std::string("saved ") + r.saved + "\n";
    }
    std::string said = dir.file("typed.txt");
    script += " >'" + said + "'; wait";
    BoundedRun run = run_bounded({"xvfb-run", "-a", "-s", "-screen 0 1920x1200x24 -br", "sh", "-c", script},
                                 {"XDG_DATA_HOME=" + data.path(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software"},
                                 300, u64(4) << 30);
    ASSERT_FALSE(run.timed_out) << run.out;
    EXPECT_EQ(read_text(said), want) << run.out;
    ASSERT_EQ(::stat(first.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino) << "the opened mod written over";
    EXPECT_EQ(folder_entries(dir.file("mods")),
              (std::vector<std::string>{"a_B.kyxmod", "first.kyxmod", "k.kyxmod", "mn.kyxmod", "uv.kyxmod",
                                        "xyz.kyxmod"}));
}

// F5 under a real X server starts the game next to the editor on the ROM folder the editor was
// given, wherever that is, so that the game plays the edits on the set they were made on. A
// stand-in game writes its arguments one a line.
TEST_F(EdProgram, F5PlaysOnTheEditorsRomFolder) {
    std::string const roms = dir.file("other roms");
    fs::create_directory(roms);
    std::string err;
    ASSERT_TRUE(write_rom_folder(roms, rom, err)) << err;
    std::string const args = dir.file("args.txt");
    ASSERT_TRUE(write_text(dir.file("kyxride"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + args +
                                                    ".tmp'\nmv '" + args + ".tmp' '" + args + "'\n"));
    fs::permissions(dir.file("kyxride"), fs::perms::owner_all);
    std::string said = dir.file("typed.txt");
    std::string script = "cd / && '" + exe + "' --roms '" + roms + "' & '" + std::string(testpaths::TEST_DIR) +
                         "/xtest_typing.py' $! '" + dir.file("mods") + "' 'key F5' 'until " + args + "' >'" + said +
                         "'; wait";
    BoundedRun run = run_bounded({"xvfb-run", "-a", "-s", "-screen 0 1920x1200x24 -br", "sh", "-c", script},
                                 {"XDG_DATA_HOME=" + data.path(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software"},
                                 120, u64(4) << 30);
    ASSERT_FALSE(run.timed_out) << run.out;
    EXPECT_EQ(read_text(said), "key F5\nuntil " + args + "\n") << run.out;
    EXPECT_EQ(read_text(args), "--roms\n" + roms + "/\n--no-mods\n") << run.out;
}

// Where the display gives no vertical sync, the editor's passes hold themselves to the frame
// period: in the program's clock, which only its own waits move, each present comes one period
// after the one before.
TEST_F(EdProgram, PassesKeepTheFramePeriodWithoutVsync) {
    UnsyncedRun r = run_without_vsync({exe}, {}, dir.file("pace.txt"));
    expect_frame_period(r, FramePacer::FRAME_NS);
}

// Where the editor lays out what the slow-frame runs below click, found on an Editor on the
// same ROM set drawn in this process, as the program lays it out in its 1600 x 960 window with the
// town fitted; each place is tried there with a click first.
struct SlowLayout {
    float cell[3][4][2] = {};  // the centre of town cell (column, row) on the screen
    float thumb[3][2] = {};    // the Blocks panel's first three thumbnails: blocks A, B, C
    float grid[2] = {};        // a tile of the Block editor's grid
};

void click_in_process(edtest::SoftwareEditor& screen, float x, float y) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(x, y);
    screen.frames(1);
    for (bool down : {true, false}) {
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, down);
        screen.frames(1);
    }
}

SlowLayout slow_layout(RomSet const& rom) {
    return in_process_editor(rom, [](Editor& ed, edtest::SoftwareEditor& screen) {
        SlowLayout l;
        float const s = 128 * ed.zoom;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                l.cell[r][c][0] = ed.canvas_origin[0] + ed.scroll[0] + (c + 0.5f) * s;
                l.cell[r][c][1] = ed.canvas_origin[1] + ed.scroll[1] + (r + 0.5f) * s;
            }
        testsupport::WindowFit thumbs = testsupport::window_fit("Blocks/thumbs");
        ImGuiStyle const& st = ImGui::GetStyle();
        for (int k = 0; k < 3; ++k) {
            l.thumb[k][0] = thumbs.x + k * (52 + 2 * st.FramePadding.x + st.ItemSpacing.x) + st.FramePadding.x + 26;
            l.thumb[k][1] = thumbs.y + st.FramePadding.y + 26;
            click_in_process(screen, l.thumb[k][0], l.thumb[k][1]);
            EXPECT_EQ(ed.brush_block, k) << "thumbnail " << k;
        }
        testsupport::WindowFit editor = testsupport::window_fit("Block editor###blockeditor");
        l.grid[0] = editor.x + 100;
        l.grid[1] = editor.y + 150;
        ed.selected_block = 1;
        screen.frames(1);
        std::array<u16, 128> const top = ed.current_map().blocks[1].top.tiles;
        click_in_process(screen, l.grid[0], l.grid[1]);
        EXPECT_NE(ed.current_map().blocks[1].top.tiles, top) << "the click missed the Block editor's grid";
        return l;
    });
}

// The town of a mod the editor saved, as the editor opens it.
LevelMap saved_town(RomSet const& rom, std::string const& path) {
    Editor ed;
    ed.rom = rom;
    std::string err;
    EXPECT_TRUE(ed.load_rom(err)) << err;
    EXPECT_TRUE(ed.open_levels(path, err)) << path << ": " << err;
    return ed.levels.maps.empty() ? LevelMap{} : ed.levels.maps[0];
}

// The program at five frames a second: each pass takes 200 ms of its clock, and the input comes
// as events stamped with the times they happened, polled by the pass after them. The script's
// lines are "MS event" (tools/no_vsync.cpp); the edits are saved with Ctrl+S and Enter as
// mods/my_level.kyxmod, and the saved town is returned.
LevelMap run_at_five_frames(EdProgram& t, std::vector<std::string> const& script) {
    std::string text;
    for (std::string const& line : script) text += line + "\n";
    text += "9000 keydown S ctrl\n9030 keyup S ctrl\n9500 keydown Return\n9530 keyup Return\n";
    std::string const events = t.dir.file("events.txt");
    EXPECT_TRUE(write_text(events, text));
    UnsyncedRun r = run_without_vsync({t.exe}, {"KYX_NO_VSYNC_PASS_NS=200000000", "KYX_NO_VSYNC_EVENTS=" + events},
                                      t.dir.file("slow.txt"), 52);
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<u64> gaps = present_gaps(r);
    EXPECT_FALSE(gaps.empty());
    for (u64 gap : gaps) EXPECT_GE(gap, 200000000u);
    return saved_town(t.rom, t.dir.file("mods/my_level.kyxmod"));
}

std::string at(int ms, char const* what, float const* point) {
    return std::to_string(ms) + " " + what + " " + std::to_string(point[0]) + " " + std::to_string(point[1]);
}

// One fast Paint-blocks drag along the town's top row, A B A B, with block C as the brush: the
// mouse crosses the four cells between two frames, and every one of them gets C.
TEST_F(EdProgram, APaintStrokeBetweenSlowFramesPaintsEveryCellItCrosses) {
    SlowLayout l = slow_layout(rom);
    std::vector<std::string> script{at(3000, "move", l.thumb[2]), at(3200, "down 1", l.thumb[2]),
                                    at(3230, "up 1", l.thumb[2]), at(4000, "move", l.cell[0][0]),
                                    at(4200, "down 1", l.cell[0][0])};
    for (int k = 1; k <= 6; ++k) {
        float p[2] = {l.cell[0][0][0] + (l.cell[0][3][0] - l.cell[0][0][0]) * k / 6, l.cell[0][0][1]};
        script.push_back(at(4200 + 10 * k, "move", p));
    }
    script.push_back(at(4500, "up 1", l.cell[0][3]));
    LevelMap town = run_at_five_frames(*this, script);
    ASSERT_EQ(town.width, 4);
    ASSERT_EQ(town.height, 3);
    // Each cell by its block's first top word: A 0x0005, B 0x0820, C 0x2011.
    std::vector<u16> got;
    for (int cell : town.cells) got.push_back(town.blocks[cell].top.tiles[0]);
    EXPECT_EQ(got, (std::vector<u16>{0x2011, 0x2011, 0x2011, 0x2011, 0x0820, 0x0005, 0x2011, 0x0005, 0x0005, 0x0005,
                                     0x0005, 0x0005}));
}

// Double-clicks whose presses come 100 ms apart, two frames apart for the interface: one on the
// town's cell 1,0 (block B) and one on the thumbnail of block C each make that block the one the
// Block editor edits, and a click on its grid then paints the brush tile (0x0010) into it.
TEST_F(EdProgram, DoubleClicksBetweenSlowFramesChooseTheBlockToEdit) {
    SlowLayout l = slow_layout(rom);
    LevelMap town = run_at_five_frames(
        *this, {at(3000, "move", l.cell[0][1]), at(3200, "down 1", l.cell[0][1]), at(3230, "up 1", l.cell[0][1]),
                at(3300, "down 1", l.cell[0][1]), at(3330, "up 1", l.cell[0][1]), at(4000, "move", l.grid),
                at(4200, "down 1", l.grid), at(4230, "up 1", l.grid), at(5000, "move", l.thumb[2]),
                at(5200, "down 1", l.thumb[2]), at(5230, "up 1", l.thumb[2]), at(5300, "down 1", l.thumb[2]),
                at(5330, "up 1", l.thumb[2]), at(6000, "move", l.grid), at(6200, "down 1", l.grid),
                at(6230, "up 1", l.grid)});
    ASSERT_EQ(town.cells.size(), 12u);
    auto painted = [&](int cell) {
        LevelBlock const& b = town.blocks[town.cells[cell]];
        return std::count(b.top.tiles.begin(), b.top.tiles.end(), 0x0010) +
               std::count(b.bottom.tiles.begin(), b.bottom.tiles.end(), 0x0010);
    };
    EXPECT_EQ(painted(1), 1) << "block B, double-clicked on the map";
    EXPECT_EQ(painted(6), 1) << "block C, double-clicked in the Blocks panel";
    EXPECT_EQ(painted(0), 0) << "block A";
}

TEST_F(EdProgram, AnUnwritableScreenshotFails) {
    EXPECT_EQ(shot({}, dir.file("no/such/folder/x.png")), 1);
}

// Without ROMs the load error goes to standard error as well as to the message box, which a
// display-less video driver cannot show; the folder and the file name are joined by one "/"
// however the folder was given, and a folder that is not there is named as such.
TEST(EdProgramStart, LoadErrorOnStandardError) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("empty"));
    struct Case {
        std::string folder, line;
    } const cases[] = {
        {dir.file("empty"), dir.file("empty/") + ": missing ROM file: " + dir.file("empty/804213-3126.7lm")},
        {dir.file("empty/"), dir.file("empty/") + ": missing ROM file: " + dir.file("empty/804213-3126.7lm")},
        {dir.file("nowhere"), dir.file("nowhere/") + ": the ROM folder does not exist: " + dir.file("nowhere/")},
    };
    for (Case const& c : cases) {
        std::string err = dir.file("stderr.txt");
        int status = run_program("sh", {"-c", "SDL_VIDEODRIVER=dummy '" + std::string(testpaths::KYXEDIT) + "' --roms '" +
                                                  c.folder + "' 2>'" + err + "'"});
        EXPECT_EQ(status, 1) << c.folder;
        std::string line = "Could not load the levels from the ROM files in " + c.line + "\n";
        EXPECT_NE(read_text(err).find(line), std::string::npos) << c.folder << ": " << read_text(err);
    }
}

// kyxedit under a file-size limit of 1 KiB (`ulimit -f 1`), with SIGXFSZ left at its default
// action: on settings whose palette cache is no cache, the start captures the colours and the
// screenshot is taken; both saves fail with the helper's message and the program ends with 1,
// the old cache kept byte for byte and no temporary left.
TEST(EdProgramStart, AFileSizeLimitFailsTheSavesWithoutEndingTheProgram) {
    TempDir dir, data;
    testsupport::GameWorld world;
    std::string err;
    ASSERT_TRUE(world.write_folder(dir.file("Game"), err)) << err;
    std::string const prefs = data.file("Orvex/Kyxride/");
    fs::create_directories(prefs);
    ASSERT_TRUE(write_text(prefs + "kyx_palettes.bin", "no cache"));
    std::string const shot = dir.file("shot.png");
    LimitedRun r = run_under_size_limit(1024, {"env", "XDG_DATA_HOME=" + data.path(), "SDL_VIDEODRIVER=dummy",
                                               testpaths::KYXEDIT, "--roms", dir.file("Game"), "--screenshot", shot});
    EXPECT_EQ(r.status, 1) << r.err;
    std::string const big = std::strerror(EFBIG);
    EXPECT_NE(r.err.find("the captured colours are not kept: write failed: " + prefs + "kyx_palettes.bin: " + big +
                         "; the old file is kept\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("write failed: " + shot + ": " + big + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(read_text(prefs + "kyx_palettes.bin"), "no cache");
    EXPECT_EQ(folder_entries(prefs), std::vector<std::string>{"kyx_palettes.bin"});
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"Game"});
}

// A palette cache captured from another ROM set is not used: the program captures this set's
// colours before its screenshot and the cache then names this set (zlib's CRC-32s of its
// images) after the captured records.
TEST(EdProgramStart, ACacheOfAnotherSetIsCapturedAgain) {
    TempDir dir, data;
    testsupport::GameWorld world;
    std::string err;
    ASSERT_TRUE(world.write_folder(dir.file("Game"), err)) << err;
    std::string const here = set_of(dir.file("Game"));
    std::string const prefs = data.file("Orvex/Kyxride/");
    fs::create_directories(prefs);
    std::string other = here;
    other[0] = other[0] == '0' ? '1' : '0';  // another main program
    ASSERT_EQ(run_python("editor/palette_cache.py", {prefs + "kyx_palettes.bin", "--set", other, "0", "5", "6", "7"}), 0);
    std::vector<u8> const theirs = read_bytes(prefs + "kyx_palettes.bin");
    std::string out;
    ASSERT_EQ(run_program("env", {"XDG_DATA_HOME=" + data.path(), "SDL_VIDEODRIVER=dummy", testpaths::KYXEDIT, "--roms",
                                  dir.file("Game"), "--screenshot", dir.file("shot.png")},
                          &out),
              0)
        << out;
    std::vector<u8> const ours = read_bytes(prefs + "kyx_palettes.bin");
    ASSERT_GE(ours.size(), 12u + 24);
    EXPECT_NE(std::vector<u8>(ours.begin(), ours.end() - 24), std::vector<u8>(theirs.begin(), theirs.end() - 24));
    std::string named;
    for (size_t i = ours.size() - 24; i < ours.size(); i += 4) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%s%08x", named.empty() ? "" : ",",
                      ours[i] | ours[i + 1] << 8 | ours[i + 2] << 16 | static_cast<u32>(ours[i + 3]) << 24);
        named += crc;
    }
    EXPECT_EQ(named, here);
}

}  // namespace
