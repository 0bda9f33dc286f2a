// animatorkyx --selftest: the shape of its output, its working folder (gone after a clean run,
// kept after a failure, never one that existed), and the game-data checks on a synthetic
// sprite world and on the whole game world.
#include "animator/animator.h"

#include "support/files.h"
#include "support/game_world.h"
#include "support/sprite_world.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

struct SelftestRun {
    int code = -1;
    std::vector<std::string> lines;
    std::string folder;  // from the first line, with its trailing '/'

    bool has(std::string const& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Runs the program's self-test with the temporary folder `tmp`.
SelftestRun selftest(std::string const& tmp, std::vector<std::string> const& extra = {}) {
    std::vector<std::string> args{"TMPDIR=" + tmp, testpaths::ANIMATORKYX, "--selftest"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out;
    SelftestRun r;
    r.code = run_program("env", args, &out);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    std::string const head = "animatorkyx selftest in ";
    if (!r.lines.empty() && r.lines[0].rfind(head, 0) == 0) r.folder = r.lines[0].substr(head.size());
    return r;
}

bool is_result(std::string const& line) { return line.rfind("ok    ", 0) == 0 || line.rfind("FAIL  ", 0) == 0; }

TEST(AnimSelftest, CleanRunShapeAndFolderGone) {
    TempDir tmp;
    SelftestRun a = selftest(tmp.path());
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(a.lines.size(), 63u);
    EXPECT_EQ(fs::path(a.folder).parent_path().parent_path(), fs::path(tmp.path()));
    EXPECT_EQ(a.folder.rfind(tmp.path() + "/animator-selftest-", 0), 0u) << a.folder;
    for (int i = 1; i <= 14; ++i) EXPECT_EQ(a.lines[i].rfind("ok    ", 0), 0u) << a.lines[i];
    EXPECT_EQ(a.lines[15], "     (no --roms: the checks of the game's animations are skipped)");
    for (int i = 16; i <= 61; ++i) EXPECT_EQ(a.lines[i].rfind("ok    ", 0), 0u) << a.lines[i];
    EXPECT_EQ(a.lines[62], "selftest: 60 checks, 0 failed");
    EXPECT_TRUE(a.has("ok    cel outside a list: line 2: cel outside a cels list"));
    EXPECT_TRUE(folder_entries(tmp.path()).empty());

    SelftestRun b = selftest(tmp.path());
    EXPECT_EQ(b.code, 0);
    EXPECT_NE(b.folder, a.folder);
    EXPECT_TRUE(folder_entries(tmp.path()).empty());
}

// The self-test with --roms on `world` written as a ROM folder: its 74 checks made and passed,
// the game's after the model's and in their order, with the catalogue's count and kinds lines
// `catalogue`.
template <class World>
void expect_game_checks(World const& world, std::vector<std::string> const& catalogue) {
    TempDir tmp, roms;
    std::string err;
    ASSERT_TRUE(world.write_folder(roms.path(), err)) << err;

    SelftestRun r = selftest(tmp.path(), {"--roms", roms.path()});
    EXPECT_EQ(r.code, 0);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), "selftest: 74 checks, 0 failed");
    EXPECT_EQ(std::count_if(r.lines.begin(), r.lines.end(), is_result), 74);
    EXPECT_FALSE(r.has("     (no --roms: the checks of the game's animations are skipped)"));
    auto at = std::find(r.lines.begin(), r.lines.end(), "ok    image uses");
    ASSERT_NE(at, r.lines.end());
    std::vector<std::string> game;
    for (++at; at != r.lines.end() && *at != "ok    save the project"; ++at) game.push_back(*at);
    std::vector<std::string> want = {"ok    load the ROMs from " + roms.path()};
    want.insert(want.end(), catalogue.begin(), catalogue.end());
    for (char const* line : {
             "ok    every kind of entry is there",
             "ok    the skater's jump: 16 directions with a helmet",
             "ok    imported with a helmet track",
             "ok    direction 4: 5 steps of 8 ticks",
             "ok    facing up, the rising step: body 0761, helmet 1A17",
             "     alignment: direction 4: track \"skater\" shows the same picture at ticks 0 and 8, but \"helmet\" "
             "differs: at tick 8 its picture is 6 px right and 3 px higher than at tick 0.",
             "ok    the alignment check finds the helmet beside the head (6 and 3 pixels off, direction 4)",
             "ok    render a frame",
             "ok    a looping animation with its loop start",
             "ok    a direction table: one frame per direction",
             "ok    importing twice reuses the images, not the name",
             "ok    a vehicle animation with its rate",
             "ok    each game frame is one image",
         })
        want.push_back(line);
    EXPECT_EQ(game, want);
    EXPECT_TRUE(folder_entries(tmp.path()).empty());
}

TEST(AnimSelftest, GameChecksOnTheSyntheticSpriteWorld) {
    SpriteWorld world;
    world.add_full_sample();
    expect_game_checks(world, {"ok    catalogue: 131 entries",
                               "     103 animations, 7 direction sets, 21 direction tables, 0 ranges, 24 with a helmet"});
}

// The whole game's world holds the same sample grown by the game's own sprites (the skater's
// tables, the picture screens' types, the chaser, and the board's 16 lists after a wobbly
// landing with the two tables that name them, one set of 16 pointers), the figure's slide table
// and 16 tumble lists with their set of pointers, slot 4's effects (the score and sparkle
// ranges) and the five signs of the map objects. The tumble lists lie in the skater's rows, so
// they and their set have a helmet: the words 0x061E further on are the world's board jump
// frames.
TEST(AnimSelftest, GameChecksOnTheWholeGameWorld) {
    GameWorld world;
    expect_game_checks(world, {"ok    catalogue: 185 entries",
                               "     145 animations, 12 direction sets, 25 direction tables, 3 ranges, 41 with a helmet"});
}

TEST(AnimSelftest, FolderWithoutRomsFailsAndKeepsTheFiles) {
    TempDir tmp, empty;
    SelftestRun r = selftest(tmp.path(), {"--roms", empty.path()});
    EXPECT_EQ(r.code, 1);
    ASSERT_GE(r.lines.size(), 3u);
    std::string const fail = "FAIL  load the ROMs from " + empty.path() + ": ";
    auto at = std::find_if(r.lines.begin(), r.lines.end(), [&](std::string const& l) { return l.rfind(fail, 0) == 0; });
    ASSERT_NE(at, r.lines.end());
    EXPECT_GT(at->size(), fail.size());  // the loader's reason
    ASSERT_NE(at + 1, r.lines.end());
    EXPECT_EQ(*(at + 1), "ok    save the project");
    EXPECT_EQ(r.lines[r.lines.size() - 2], "selftest: 61 checks, 1 failed");
    EXPECT_EQ(r.lines.back(), "the files are kept in " + r.folder);
    EXPECT_TRUE(fs::is_regular_file(r.folder + "test.kyxanim"));
    EXPECT_TRUE(fs::is_regular_file(r.folder + "walker.png"));
}

TEST(AnimSelftest, NoWorkingFolderIsOneFailure) {
    TempDir tmp;
    std::string not_a_folder = tmp.file("plain");
    ASSERT_TRUE(write_text(not_a_folder, "x"));
    SelftestRun r = selftest(not_a_folder);
    EXPECT_EQ(r.code, 1);
    ASSERT_GE(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1].rfind("FAIL  make the working folder ", 0), 0u) << r.lines[1];
    EXPECT_EQ(std::count_if(r.lines.begin(), r.lines.end(), [](std::string const& l) {
                  return l.rfind("FAIL  make the working folder", 0) == 0;
              }),
              1);
    // The checks that write files fail on their own, with the writer's reason.
    EXPECT_TRUE(std::any_of(r.lines.begin(), r.lines.end(), [](std::string const& l) {
        return l.rfind("FAIL  save a PNG: ", 0) == 0 && l.size() > 18;
    }));
    EXPECT_EQ(r.lines.back().rfind("selftest: ", 0), 0u) << "no folder to keep";
    EXPECT_EQ(read_text(not_a_folder), "x");
    EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{"plain"});
}

TEST(AnimSelftest, FreshFolderNeverReusesOne) {
    TempDir tmp;
    fs::create_directory(tmp.file("run"));
    ASSERT_TRUE(write_text(tmp.file("run/keep.txt"), "mine"));
    ASSERT_TRUE(write_text(tmp.file("run-2"), "a file"));
    std::string made, error;
    ASSERT_TRUE(anim::make_fresh_folder(tmp.path(), "run", made, error)) << error;
    EXPECT_EQ(made, tmp.file("run-3"));
    ASSERT_TRUE(anim::make_fresh_folder(tmp.path(), "run", made, error)) << error;
    EXPECT_EQ(made, tmp.file("run-4"));
    EXPECT_EQ(read_text(tmp.file("run/keep.txt")), "mine");
    EXPECT_EQ(read_text(tmp.file("run-2")), "a file");

    EXPECT_FALSE(anim::make_fresh_folder(tmp.file("missing"), "run", made, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(made.empty());
}

}  // namespace
