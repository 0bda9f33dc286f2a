// The ROM folder as the shipped program reads it: what its archives held that is not part of
// the set is named in the log at start, and the game runs on.
#include "whole_game_fixture.h"

namespace {

using namespace wholegame;

using WholeGameRoms = WholeGame;

TEST_F(WholeGameRoms, AnArchiveOfOtherFilesIsNamedInTheLog) {
    std::vector<std::string> files;
    for (char const* name : {"readme.txt", "804213-9999.x"}) {
        files.push_back(dir.file(name));
        ASSERT_TRUE(testsupport::write_text(files.back(), "not a ROM file\n"));
    }
    ASSERT_TRUE(testsupport::make_zip(bin + "/Game/extra.zip", files, true, ""));
    GameRun r = run("10 quit\n");
    expect_clean(r);
    EXPECT_NE(r.err.find("ROM folder: extra.zip: skipped 2 entries that are not ROM-set files: readme.txt, "
                         "804213-9999.x"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(bin + "/Game/804213-9999.x"));
}

}  // namespace
