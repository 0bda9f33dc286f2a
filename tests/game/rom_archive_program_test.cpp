// The game program started on a ROM folder that lacks one file and holds an archive of 65,535
// records of that file, all pointing at one 64 KiB entry and each telling of it wrongly: the
// start ends in bounded time, the log has one line per cause, and the message that the set
// could not be loaded gives the archive's reason. A folder that is not there is named as such.
#include "support/bounded_run.h"
#include "support/files.h"
#include "support/rom_builder.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// 64 KiB that deflate as program data do, with codes and back references, and so take their time
// to inflate: the words of a small vocabulary between stray bytes.
std::vector<u8> program_like_bytes() {
    std::mt19937 rng(1);
    std::vector<std::vector<u8>> words(400);
    for (auto& w : words) {
        w.resize(2 + rng() % 11);
        for (u8& b : w) b = static_cast<u8>(rng());
    }
    std::vector<u8> out;
    while (out.size() < 0x10000) {
        if (rng() % 10 < 7) {
            std::vector<u8> const& w = words[rng() % words.size()];
            out.insert(out.end(), w.begin(), w.end());
        } else {
            out.push_back(static_cast<u8>(rng()));
        }
    }
    out.resize(0x10000);
    return out;
}

// The "ROM folder: " lines of the log.
std::vector<std::string> folder_lines(std::string const& out) {
    std::vector<std::string> lines;
    for (size_t at = out.find("ROM folder: "); at != std::string::npos; at = out.find("ROM folder: ", at + 1))
        lines.push_back(out.substr(at, out.find('\n', at) - at));
    return lines;
}

class RomArchiveProgram : public testing::Test {
protected:
    TempDir dir;
    std::string const game = dir.file("Game"), data = dir.file("data");
    std::string const missing = "804213-3128.6fh";  // 64 KiB

    void SetUp() override {
        fs::create_directories(game);
        std::string err;
        ASSERT_TRUE(testsupport::write_rom_folder(game, testsupport::make_rom_set(), err)) << err;
        ASSERT_TRUE(testsupport::write_bytes(dir.file("entry"), program_like_bytes()));
        fs::remove(game + "/" + missing);
    }

    testsupport::BoundedRun start(std::string const& folder) {
        // A start that decodes every record took up to a minute and more.
        return testsupport::run_bounded({testpaths::KYXRIDE, "--roms", folder, "--quit-after", "1"},
                                        {"XDG_DATA_HOME=" + data, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"},
                                        20);
    }
};

TEST_F(RomArchiveProgram, EachKindOfRepeatedRecordsEndsTheStartWithOneLinePerCause) {
    std::string const mismatch = missing + ": checksum mismatch (65535 records)";
    struct Case {
        char const* kind;
        std::vector<std::string> lines;
    } const cases[] = {
        {"wrong", {mismatch}},
        {"crcs", {mismatch}},
        {"sizes", {missing + ": wrong size (65535 records)"}},
        {"stored-crcs", {mismatch}},
        {"stored-sizes", {mismatch}},
        {"methods",
         {missing + ": wrong size",
          missing + ": unsupported compression methods 1, 2, 3, 4, 5 and 65528 more (65533 records)",
          missing + ": checksum mismatch"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(testsupport::make_repeated_zip(game + "/hostile.zip", dir.file("entry"), 65535, c.kind, {missing}));
        testsupport::BoundedRun r = start(game);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1) << r.out;
        std::vector<std::string> want;
        for (std::string const& line : c.lines) want.push_back("ROM folder: " + line);
        EXPECT_EQ(folder_lines(r.out), want) << r.out;
        // The message names the missing file and goes on with the archive's reasons.
        std::string box = "Could not load the Kyxride ROM set from '" + game + "':\nmissing ROM file: " + game + "/" +
                          missing + "\nfrom the folder's archives:";
        for (std::string const& line : c.lines) box += "\n" + line;
        EXPECT_NE(r.out.find(box + "\n"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(game + "/" + missing));
    }
}

TEST_F(RomArchiveProgram, AFolderThatIsNotThereIsNamed) {
    testsupport::BoundedRun r = start(dir.file("nowhere/folder"));
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Could not load the Kyxride ROM set from '" + dir.file("nowhere/folder") +
                         "':\nthe ROM folder does not exist: " + dir.file("nowhere/folder") + "\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
