// Documents: saving the working levels as a mod, opening it again, the play test's argument
// vector and its detached start, and the command line.
#include "board/replacefile.h"
#include "editor_fixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using edtest::EdWorld;
using namespace testsupport;

// The editor with one edit of the town saved as mods/NAME.kyxmod beside the program in `dir`:
// the mod's path.
std::string saved_edit(Editor& ed, TempDir const& dir, char const* name) {
    ed.exe_dir = dir.path() + "/";
    ed.brush_tile = 0x0155;
    ed.push_undo();
    EXPECT_TRUE(ed.stamp_brush(5, 5));
    std::string err, mod = ed.mod_file_for(name);
    EXPECT_TRUE(ed.save_mod(mod, err)) << err;
    return mod;
}

TEST_F(EdWorld, SaveReopenGivesTheSameMaps) {
    TempDir dir;
    ed.exe_dir = dir.path() + "/";
    std::string err;
    EXPECT_FALSE(ed.save_mod(ed.mod_file_for("x"), err));
    EXPECT_EQ(err, "no level or object differs from the original");

    ed.brush_tile = 0x0155;
    ed.push_undo();
    ASSERT_TRUE(ed.stamp_brush(5, 5));
    std::vector<LevelMap> edited = ed.levels.maps;
    // Folder "mods" does not exist yet: saving creates it.
    std::string path = ed.mod_file_for("a/b:c");
    EXPECT_EQ(path, dir.path() + "/mods/a_b_c.kyxmod");
    ASSERT_TRUE(ed.save_mod(path, err)) << err;
    EXPECT_EQ(ed.mod_file_for(""), dir.path() + "/mods/my_level.kyxmod");

    std::string out;
    ASSERT_EQ(run_python("data/kyxmod.py", {"read", path}, &out), 0);
    EXPECT_NE(out.find("count="), std::string::npos);
    EXPECT_EQ(out.find("count=0"), std::string::npos);

    std::string two_dots = dir.file("mods/v1.2.kyxmod");
    std::filesystem::copy_file(path, two_dots);
    ASSERT_TRUE(ed.open_levels(two_dots, err)) << err;
    EXPECT_STREQ(ed.mod_name, "v1.2");
    EXPECT_FALSE(ed.dirty);
    EXPECT_TRUE(ed.undo_stack.empty());
    ASSERT_EQ(ed.levels.maps.size(), edited.size());
    for (size_t i = 0; i < edited.size(); ++i) {
        LevelMap const& a = edited[i];
        LevelMap const& b = ed.levels.maps[i];
        ASSERT_EQ(a.cells.size(), b.cells.size()) << a.name;
        for (size_t c = 0; c < a.cells.size(); ++c)
            EXPECT_TRUE(a.blocks[a.cells[c]] == b.blocks[b.cells[c]]) << a.name << " cell " << c;
        EXPECT_EQ(b.edited, i == 0) << a.name;  // only the town differs from the ROM
    }

    // A failed open changes nothing.
    ed.map_index = 2;
    ed.push_undo();
    EXPECT_FALSE(ed.open_levels(dir.file("missing.kyxmod"), err));
    EXPECT_EQ(err, "cannot open " + dir.file("missing.kyxmod"));
    EXPECT_EQ(ed.map_index, 2);
    EXPECT_EQ(ed.undo_stack.size(), 1u);
    EXPECT_TRUE(ed.dirty);
    EXPECT_EQ(ed.mod_path, two_dots);
}

// Town cells of block A made unique, saved and opened again: each is a block of its own, so
// painting one repaints only its cell, and that edit saved and opened again gives the model it
// was saved from. Either both cells 0,0 and 2,0 made unique, or 0,0 made unique and A painted and
// painted back.
TEST_F(EdWorld, CellsMadeUniqueStayApartThroughSaveAndReopen) {
    auto cell_blocks = [](LevelMap const& m) {  // per cell, the first cell that shares its block
        std::vector<size_t> first(m.cells.size());
        for (size_t c = 0; c < m.cells.size(); ++c)
            first[c] = static_cast<size_t>(std::find(m.cells.begin(), m.cells.end(), m.cells[c]) - m.cells.begin());
        return first;
    };
    auto same_model = [&](LevelMap const& a, LevelMap const& b) {
        EXPECT_EQ(cell_blocks(a), cell_blocks(b));
        ASSERT_EQ(a.cells.size(), b.cells.size());
        for (size_t c = 0; c < a.cells.size(); ++c)
            EXPECT_TRUE(a.blocks[size_t(a.cells[c])] == b.blocks[size_t(b.cells[c])]) << "cell " << c;
    };
    for (bool painted_back : {false, true}) {
        SCOPED_TRACE(painted_back ? "0,0 made unique, A painted and painted back" : "0,0 and 2,0 made unique");
        start();
        TempDir dir;
        std::string err, path = dir.file("unique.kyxmod");
        ed.choose_map(0);
        ASSERT_EQ(town().cells[0], town().cells[2]);
        int const a = town().cells[0];
        ed.selected_cell[0] = ed.selected_cell[1] = 0;
        ed.make_unique();
        if (painted_back) {
            ed.selected_block = a;
            u16 const old = town().blocks[size_t(a)].top.tiles[0];
            ed.brush_tile = static_cast<u16>(old ^ 0x0101);
            ASSERT_TRUE(ed.block_paint_tile(0, 0));
            ed.brush_tile = old;
            ASSERT_TRUE(ed.block_paint_tile(0, 0));
        } else {
            ed.selected_cell[0] = 2;
            ed.make_unique();
        }
        LevelMap const saved = town();
        ASSERT_TRUE(ed.save_mod(path, err)) << err;
        ASSERT_TRUE(ed.open_levels(path, err)) << err;
        same_model(saved, town());
        EXPECT_EQ(std::count(town().cells.begin(), town().cells.end(), town().cells[0]), 1);
        // The copies are the map's edit even where they hold the original's bytes: saved again
        // with no further edit, the mod keeps them.
        EXPECT_TRUE(town().edited);
        ASSERT_TRUE(ed.save_mod(path, err)) << err;
        ASSERT_TRUE(ed.open_levels(path, err)) << err;
        same_model(saved, town());

        // Paint the block of cell 0,0: no other cell changes.
        LevelMap const before = town();
        ed.selected_block = town().cells[0];
        ed.brush_tile = 0x0155;
        ed.push_undo();
        ASSERT_TRUE(ed.block_paint_tile(3, 3));
        for (size_t c = 1; c < town().cells.size(); ++c)
            EXPECT_TRUE(town().blocks[size_t(town().cells[c])] == before.blocks[size_t(before.cells[c])]) << "cell " << c;
        LevelMap const painted = town();
        ASSERT_TRUE(ed.save_mod(path, err)) << err;
        ASSERT_TRUE(ed.open_levels(path, err)) << err;
        same_model(painted, town());
    }
}

TEST_F(EdWorld, OpeningTheRomsOwnMapsMarksNothingEdited) {
    TempDir dir;
    ModPatch empty;
    ASSERT_TRUE(empty.save(dir.file("same.kyxmod")));
    std::string err;
    ASSERT_TRUE(ed.open_levels(dir.file("same.kyxmod"), err)) << err;
    for (LevelMap const& m : ed.levels.maps) EXPECT_FALSE(m.edited) << m.name;
}

TEST(EdPlayTest, ArgumentVectorAndDetachedStart) {
    EXPECT_EQ(play_test_args("/g/kyxride", "/r/Game/", false, "/p/playtest.kyxmod"),
              (std::vector<std::string>{"/g/kyxride", "--roms", "/r/Game/", "--no-mods"}));
    EXPECT_EQ(play_test_args("/g/kyxride", "/r/my roms/", true, "/p/play test.kyxmod"),
              (std::vector<std::string>{"/g/kyxride", "--roms", "/r/my roms/", "--no-mods", "--mod",
                                        "/p/play test.kyxmod"}));

    // A stand-in game records its arguments one a line; a blank or a ";" in an argument
    // stays inside it (no shell sees the vector).
    TempDir dir;
    std::string game = dir.file("kyxride");
    std::string log = dir.file("args.txt");
    ASSERT_TRUE(write_text(game, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + log +
                                     ".tmp\"\nmv \"" + log + ".tmp\" \"" + log + "\"\n"));
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
    std::string err;
    ASSERT_TRUE(start_detached({game, "--no-mods", "--mod", "a b; rm -rf x"}, err)) << err;
    for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i) usleep(10000);
    EXPECT_EQ(read_text(log), "--no-mods\n--mod\na b; rm -rf x\n");
    // The game is not the editor's child: nothing is left to reap.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    EXPECT_FALSE(start_detached({dir.file("none")}, err));
    EXPECT_FALSE(err.empty());
}

TEST_F(EdWorld, PlayTestStatusAndMod) {
    TempDir dir, data;
    edtest::DataHome home(data.path());
    ed.exe_dir = dir.path() + "/";
    ed.rom_dir = "/elsewhere/roms/";
    ed.play_test();
    EXPECT_EQ(ed.status, "Play test: " + dir.path() + "/kyxride not found (build the game first)");

    std::string log = dir.file("args.txt");
    ASSERT_TRUE(write_text(dir.file("kyxride"), "#!/bin/sh\necho \"$@\" > \"" + log + ".tmp\"\nmv \"" +
                                                    log + ".tmp\" \"" + log + "\"\n"));
    std::filesystem::permissions(dir.file("kyxride"), std::filesystem::perms::owner_all);
    ed.play_test();
    EXPECT_EQ(ed.status, "Started the game (no edits yet)");
    for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i) usleep(10000);
    EXPECT_EQ(read_text(log), "--roms /elsewhere/roms/ --no-mods\n");
    std::filesystem::remove(log);

    ed.brush_tile = 0x0155;
    ed.push_undo();
    ed.stamp_brush(1, 1);
    ed.dirty = false;
    ed.play_test();
    EXPECT_EQ(ed.status, "Started the game with your edits (other mods are not loaded)");
    std::string mod = pref_file("playtest.kyxmod");
    EXPECT_EQ(mod.rfind(data.path(), 0), 0u) << mod;
    for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i) usleep(10000);
    EXPECT_EQ(read_text(log), "--roms /elsewhere/roms/ --no-mods --mod " + mod + "\n");
    ModPatch patch;
    std::string err;
    EXPECT_TRUE(patch.load(mod, err)) << err;
    EXPECT_FALSE(ed.dirty);
    EXPECT_TRUE(ed.mod_path.empty());
}

TEST(EdOptions, CommandLine) {
    struct Case {
        std::vector<char const*> args;
        bool (*check)(EditorOptions const&);
    } const cases[] = {
        {{"--map", "0x10"}, [](EditorOptions const& o) { return o.map == 0; }},
        {{"--spr-sel", "0x1A2B"}, [](EditorOptions const& o) { return o.spr_sel == 6699; }},
        {{"--spr-sel", "010"}, [](EditorOptions const& o) { return o.spr_sel == 8; }},
        {{"--roms"}, [](EditorOptions const& o) { return o.roms.empty(); }},
        {{"--map", "3", "--map", "5"}, [](EditorOptions const& o) { return o.map == 5; }},
        {{"--select-object", "1"}, [](EditorOptions const& o) { return o.select_list == -1; }},
        {{"--select-object", "1", "99"},
         [](EditorOptions const& o) { return o.select_list == 1 && o.select_entry == 99; }},
        {{"--zoom", "nan", "--center", "1", "2"},
         [](EditorOptions const& o) { return o.zoom == 0 && o.center_x == 1 && o.center_y == 2; }},
        {{"--zoom", "inf"}, [](EditorOptions const& o) { return o.zoom == 0; }},
        {{"--map", "99999999999999"}, [](EditorOptions const& o) { return o.map == 2147483647; }},
        {{"junk", "--capture-test"}, [](EditorOptions const& o) { return o.capture_test; }},
    };
    for (Case const& c : cases) {
        std::vector<char const*> argv{"kyxedit"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_TRUE(c.check(parse_options(static_cast<int>(argv.size()), argv.data()))) << c.args[0];
    }
    EXPECT_EQ(find_rom_dir("/roms"), "/roms/");
    EXPECT_EQ(find_rom_dir("/roms/"), "/roms/");
    EXPECT_EQ(find_rom_dir("C:\\roms\\"), "C:\\roms\\");
}

TEST_F(EdWorld, ViewOptionsIgnoreValuesOutOfRange) {
    EditorOptions o;
    o.map = -3;
    o.block = 500;
    o.tool = 9;
    o.stage = 8;
    o.zoom = 50;
    o.center_x = 10;
    apply_view_options(ed, o);
    EXPECT_EQ(ed.map_index, 0);
    EXPECT_EQ(ed.selected_block, -1);
    EXPECT_EQ(ed.tool, 0);
    EXPECT_EQ(ed.town_stage, 1);
    EXPECT_FLOAT_EQ(ed.centre_zoom, Editor::MAX_ZOOM);
    EXPECT_TRUE(ed.show_zone_bytes);

    o.map = 500;
    o.block = 0;
    o.tool = 2;
    o.stage = 3;
    o.zoom = 0;
    ed.centre_zoom = 0;
    apply_view_options(ed, o);
    EXPECT_EQ(ed.map_index, static_cast<int>(ed.levels.maps.size()) - 1);
    EXPECT_EQ(ed.selected_block, 0);
    EXPECT_EQ(ed.tool, 2);
    EXPECT_EQ(ed.town_stage, 3);
    EXPECT_EQ(ed.centre_zoom, 0);
}

}  // namespace

namespace {

using edtest::EdWorld;
using namespace testsupport;

TEST_F(EdWorld, ExportWritesTheWholeMapAndRefusesHugeOnes) {
    TempDir dir;
    ed.exe_dir = dir.path() + "/";
    std::string err;
    std::string path = ed.export_map_png(err);
    EXPECT_EQ(path, dir.path() + "/exports/Vantown.png");
    std::string out;
    ASSERT_EQ(run_python("editor/png_probe.py", {path}, &out), 0);
    EXPECT_EQ(out.substr(0, out.find(' ', out.find(' ') + 1)), "512 384");  // 4 x 3 cells of 128

    // 200 cells are 25600 pixels: refused before any buffer is made.
    town().width = 200;
    town().cells.resize(200 * 3, 0);
    EXPECT_EQ(ed.export_map_png(err), "");
    EXPECT_EQ(err, "the map is larger than 16384 pixels a side");
}

// The picture's name is the program's, so a file standing there is replaced only when this run
// exported it there and it is still as written; any other is asked about first, by name, and
// Cancel keeps its bytes.
TEST_F(EdWorld, ExportAsksBeforeReplacingAFileItDidNotWrite) {
    TempDir dir;
    ed.exe_dir = dir.path() + "/";
    std::string const png = dir.file("exports/Vantown.png");
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("exports")));
    ASSERT_TRUE(write_text(png, "the user's own drawing"));
    auto bytes = [](std::string const& text) { return std::vector<u8>(text.begin(), text.end()); };
    std::vector<std::string> asked;
    SaveAnswer answer = SaveAnswer::cancel;
    ed.ask_save = [&](SaveCheck const& check) {
        asked.push_back(check.question);
        return answer;
    };
    std::string err;
    bool cancelled = false;
    EXPECT_EQ(ed.export_map_png(err, &cancelled), "");
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(err, "Not saved: " + png + " kept");
    ASSERT_EQ(asked, std::vector<std::string>{png + " already exists. Replace it?"});
    EXPECT_EQ(read_bytes(png), bytes("the user's own drawing"));

    answer = SaveAnswer::replace;
    EXPECT_EQ(ed.export_map_png(err, &cancelled), png) << err;
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(ed.export_map_png(err), png) << err;  // its own picture, as written: no question
    EXPECT_EQ(asked.size(), 2u);

    // Drawn over since: asked about again.
    ASSERT_TRUE(write_text(png, "drawn over"));
    answer = SaveAnswer::cancel;
    EXPECT_EQ(ed.export_map_png(err), "");
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(read_bytes(png), bytes("drawn over"));
}

// A save or export that cannot be written says why, with the system's reason, and leaves the
// file that was there as it was: a full disk (a file size limit), a folder where the file
// should be, a file where its folder should be.
TEST_F(EdWorld, FailedSavesAndExportsSayWhy) {
    TempDir dir;
    std::string err, mod = saved_edit(ed, dir, "kept");
    std::string png = ed.export_map_png(err);
    ASSERT_FALSE(png.empty()) << err;
    std::vector<u8> const old_mod = read_bytes(mod), old_png = read_bytes(png);
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("mods/folder.kyxmod")));
    ASSERT_TRUE(write_text(dir.file("blocker"), "a file"));
    std::string const big = std::strerror(EFBIG), is_dir = std::strerror(EISDIR), not_dir = std::strerror(ENOTDIR);

    struct Case {
        char const* what;
        std::string path;
        u64 limit;  // 0: none
        std::string want;
    } const saves[] = {
        {"full disk", mod, 64, "write failed: " + mod + ": " + big + "; the old file is kept"},
        {"folder in the way", dir.file("mods/folder.kyxmod"), 0, "cannot write " + dir.file("mods/folder.kyxmod") + ": " + is_dir},
        {"file for a folder", dir.file("blocker/x.kyxmod"), 0, "cannot write " + dir.file("blocker/x.kyxmod") + ": " + not_dir},
    };
    for (Case const& c : saves) {
        std::unique_ptr<FileSizeLimit> limit(c.limit ? new FileSizeLimit(c.limit) : nullptr);
        EXPECT_FALSE(ed.save_mod(c.path, err)) << c.what;
        EXPECT_EQ(err, c.want) << c.what;
    }
    EXPECT_EQ(read_bytes(mod), old_mod);

    {
        FileSizeLimit limit(4096);
        EXPECT_EQ(ed.export_map_png(err), "");
        EXPECT_EQ(err, "write failed: " + png + ": " + big + "; the old file is kept");
    }
    EXPECT_EQ(read_bytes(png), old_png);
    ed.exe_dir = dir.file("blocker") + "/";
    EXPECT_EQ(ed.export_map_png(err), "");
    EXPECT_EQ(err, "cannot write " + ed.exe_dir + "exports/Vantown.png: " + not_dir);
}

// The mod save of Ctrl+S and Replace in a child process under a real file-size limit, SIGXFSZ at
// its default action, as the program sets itself up: the child goes on after the failed save
// with the helper's message, the old mod is kept byte for byte and no temporary is left.
TEST_F(EdWorld, AModSaveUnderAFileSizeLimitFailsAndTheEditorGoesOn) {
    TempDir dir;
    std::string mod = saved_edit(ed, dir, "edges");
    std::vector<u8> const old_mod = read_bytes(mod);
    ed.push_undo();
    ASSERT_TRUE(ed.stamp_brush(6, 6));
    LimitedRun r = call_under_size_limit(old_mod.size() / 2, [&] {
        fail_writes_past_file_size_limit();
        std::string e;
        bool saved = ed.save_mod(mod, e);
        std::printf("%s\n", e.c_str());
        return saved ? 0 : 1;
    });
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "write failed: " + mod + ": " + std::strerror(EFBIG) + "; the old file is kept\n");
    EXPECT_EQ(read_bytes(mod), old_mod);
    EXPECT_EQ(folder_entries(dir.file("mods")), std::vector<std::string>{"edges.kyxmod"});
}

}  // namespace
