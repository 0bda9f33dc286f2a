// RomSet::load: assembling the six images from the 37 files, loose or in ZIP archives, and the
// state a failed load leaves.
#include "board/romzip.h"
#include "support/files.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace fs = std::filesystem;
using testsupport::make_rom_set;
using testsupport::read_bytes;
using testsupport::rom_file_bytes;
using testsupport::rom_row;
using testsupport::TempDir;
using testsupport::write_bytes;

namespace {

void expect_same(RomSet const& a, RomSet const& b) {
    EXPECT_TRUE(a.main_rom == b.main_rom);
    EXPECT_TRUE(a.sound_rom == b.sound_rom);
    EXPECT_TRUE(a.playfield_rom == b.playfield_rom);
    EXPECT_TRUE(a.object_rom == b.object_rom);
    EXPECT_TRUE(a.char_rom == b.char_rom);
    EXPECT_TRUE(a.eeprom == b.eeprom);
}

// A set whose images are all distinct markers, to see which images a failed load touched.
RomSet marked_set() {
    RomSet s;
    s.main_rom.assign(10, 0xA1);
    s.sound_rom.assign(11, 0xA2);
    s.playfield_rom.assign(12, 0xA3);
    s.object_rom.assign(13, 0xA4);
    s.char_rom.assign(14, 0xA5);
    s.eeprom.assign(15, 0xA6);
    return s;
}

bool all_zero(std::vector<u8> const& v, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (v[i] != 0) return false;
    return true;
}

class RomLoad : public ::testing::Test {
protected:
    TempDir dir;
    RomSet expected = make_rom_set();
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(testsupport::write_rom_folder(dir.path(), expected, err)) << err;
    }
    std::string path(std::string const& name) const { return dir.path() + "/" + name; }
    std::vector<u8> file(std::string const& name) const { return rom_file_bytes(rom_row(name)); }
};

TEST_F(RomLoad, FolderOfLooseFilesLoadsIntoTheImageLayout) {
    RomSet set;
    std::string err = "untouched";
    ASSERT_TRUE(set.load(dir.path(), err));
    EXPECT_EQ(err, "untouched");
    expect_same(set, expected);

    // A few bytes against the file table directly, independent of the test builder.
    ASSERT_EQ(set.main_rom.size(), 0x90000u);
    EXPECT_EQ(set.main_rom[0x8000], file("804213-3126.7lm")[0]);
    EXPECT_EQ(set.main_rom[0x8001], file("804213-3127.7mn")[0]);
    EXPECT_EQ(set.main_rom[0xFFFF], file("804213-3127.7mn")[0x3FFF]);
    EXPECT_EQ(set.main_rom[0x10001], file("804213-4131.6mn")[0]);
    EXPECT_EQ(set.main_rom[0x6FFFE], file("804213-1130.6k")[0xFFFF]);
    EXPECT_TRUE(all_zero(set.main_rom, 0, 0x8000));
    EXPECT_TRUE(all_zero(set.main_rom, 0x70000, 0x90000));
    EXPECT_TRUE(all_zero(set.sound_rom, 0, 0x4000));
    EXPECT_EQ(set.sound_rom[0xC000], file("804213-2136.2cd")[0]);
    EXPECT_EQ(set.playfield_rom[0x38000], file("804213-1120.7c")[0]);
    EXPECT_EQ(set.object_rom[0x00000], u8(~file("804213-1109.6t")[0x8000]));
    EXPECT_EQ(set.object_rom[0x20000], u8(~file("804213-1109.6t")[0]));
    EXPECT_EQ(set.object_rom[0xFFFFF], u8(~file("804213-1108.5jh")[0x7FFF]));
    EXPECT_TRUE(set.char_rom == file("804213-1125.4t"));
    EXPECT_TRUE(set.eeprom == file("kyx-eeprom.bin"));
}

TEST_F(RomLoad, ReloadReplacesEveryImageWhole) {
    RomSet set = marked_set();
    set.main_rom.assign(0xA0000, 0xEE);  // as a level mod may have grown it
    std::string err;
    ASSERT_TRUE(set.load(dir.path(), err));
    ASSERT_TRUE(set.load(dir.path(), err));
    expect_same(set, expected);
}

TEST_F(RomLoad, FolderHoldingOnlyArchivesExtractsOnFirstLoad) {
    TempDir zips;
    std::vector<std::string> half[2];
    for (int row = 0; row < ROM_FILE_COUNT; ++row) half[row % 2].push_back(path(ROM_FILES[row].name));
    ASSERT_TRUE(testsupport::make_zip(zips.file("Part1.ZIP"), half[0], true, "roms/"));
    ASSERT_TRUE(testsupport::make_zip(zips.file("part2.zip"), half[1], false));

    RomSet set;
    std::string err;
    ASSERT_TRUE(set.load(zips.path(), err)) << err;
    expect_same(set, expected);
    for (int row = 0; row < ROM_FILE_COUNT; ++row) EXPECT_TRUE(fs::is_regular_file(zips.file(ROM_FILES[row].name)));

    RomSet again;
    ASSERT_TRUE(again.load(zips.path(), err));
    expect_same(again, expected);
}

TEST_F(RomLoad, MissingFileStopsTheLoadWithItsPath) {
    fs::remove(path("804213-3127.7mn"));
    RomSet set = marked_set(), before = marked_set();
    std::string err;
    EXPECT_FALSE(set.load(dir.path() + "/", err));
    EXPECT_EQ(err, "missing ROM file: " + dir.path() + "/804213-3127.7mn");  // one separator

    // Only the first file's even bytes are in; the other images are untouched.
    ASSERT_EQ(set.main_rom.size(), 0x90000u);
    std::vector<u8> first = file("804213-3126.7lm");
    for (size_t i = 0; i < set.main_rom.size(); ++i) {
        u8 want = (i >= 0x8000 && i < 0x10000 && i % 2 == 0) ? first[(i - 0x8000) / 2] : 0;
        ASSERT_EQ(set.main_rom[i], want) << std::hex << i;
    }
    EXPECT_TRUE(set.sound_rom == before.sound_rom);
    EXPECT_TRUE(set.playfield_rom == before.playfield_rom);
    EXPECT_TRUE(set.object_rom == before.object_rom);
    EXPECT_TRUE(set.char_rom == before.char_rom);
    EXPECT_TRUE(set.eeprom == before.eeprom);
}

// A folder that is not there, or no folder, is named as such in place of its first file; the
// images are left as a missing first file leaves them.
TEST_F(RomLoad, AMissingFolderIsNamedAsTheFolder) {
    ASSERT_TRUE(testsupport::write_text(dir.file("plain"), "a file"));
    struct Case {
        std::string folder, err;
    } const cases[] = {
        {dir.file("nowhere"), "the ROM folder does not exist: " + dir.file("nowhere")},
        {dir.file("nowhere/deeper/"), "the ROM folder does not exist: " + dir.file("nowhere/deeper/")},
        {dir.file("plain"), "the ROM folder is not a folder: " + dir.file("plain")},
        {dir.file("plain/x"), "the ROM folder does not exist: " + dir.file("plain/x")},
    };
    for (Case const& c : cases) {
        RomSet set = marked_set(), before = marked_set();
        std::string err;
        EXPECT_FALSE(set.load(c.folder, err));
        EXPECT_EQ(err, c.err);
        EXPECT_TRUE(all_zero(set.main_rom, 0, set.main_rom.size()));
        EXPECT_EQ(set.main_rom.size(), 0x90000u);
        EXPECT_TRUE(set.sound_rom == before.sound_rom);
        EXPECT_TRUE(set.eeprom == before.eeprom);
    }
    // A folder that is there but lacks the file still names the file.
    fs::create_directory(dir.file("empty"));
    RomSet set;
    std::string err;
    EXPECT_FALSE(set.load(dir.file("empty"), err));
    EXPECT_EQ(err, "missing ROM file: " + dir.file("empty") + "/804213-3126.7lm");
}

// Only "/" separates: a backslash at the end belongs to the folder's name.
TEST_F(RomLoad, FolderNameEndingInABackslashIsNoSeparator) {
    std::string const game = dir.file("Game\\");
    fs::create_directory(game);
    std::string err;
    ASSERT_TRUE(testsupport::write_rom_folder(game, expected, err)) << err;
    RomSet set;
    ASSERT_TRUE(set.load(game, err)) << err;
    expect_same(set, expected);

    fs::remove(game + "/804213-3127.7mn");
    EXPECT_FALSE(set.load(game, err));
    EXPECT_EQ(err, "missing ROM file: " + dir.path() + "/Game\\/804213-3127.7mn");
}

// The same message whether the file lay loose or came out of an archive; an archive's copy
// longer than the file is not extracted, so the file is missing.
TEST_F(RomLoad, WrongSizeFailsWhateverTheDirection) {
    TempDir packed;
    for (bool zipped : {false, true}) {
        for (int delta : {+1, -1}) {
            for (char const* name : {"804213-2134.2a", "804213-1120.7c", "kyx-eeprom.bin"}) {
                SCOPED_TRACE(std::string(name) + (delta > 0 ? " longer" : " shorter") + (zipped ? ", zipped" : ""));
                std::vector<u8> bytes = file(name);
                bytes.resize(bytes.size() + delta, 0x5A);
                if (zipped) {
                    fs::remove(path(name));
                    write_bytes(packed.file(name), bytes);
                    ASSERT_TRUE(testsupport::make_zip(path("set.zip"), {packed.file(name)}));
                } else {
                    write_bytes(path(name), bytes);
                }
                RomSet set;
                std::string err;
                EXPECT_FALSE(set.load(dir.path(), err));
                EXPECT_EQ(err, (zipped && delta > 0 ? "missing ROM file: " : "unexpected size: ") + path(name));
                fs::remove(path("set.zip"));
                write_bytes(path(name), file(name));
            }
        }
    }
}

TEST_F(RomLoad, ObjectImageIsComplementedOnlyOnceAllSixteenFilesAreIn) {
    fs::remove(path("804213-1113.6m"));  // the fifth object file
    RomSet set = marked_set();
    std::string err;
    EXPECT_FALSE(set.load(dir.path(), err));
    EXPECT_EQ(err, "missing ROM file: " + path("804213-1113.6m"));
    EXPECT_TRUE(set.main_rom == expected.main_rom);
    EXPECT_TRUE(set.sound_rom == expected.sound_rom);
    EXPECT_TRUE(set.playfield_rom == expected.playfield_rom);
    ASSERT_EQ(set.object_rom.size(), 0x100000u);
    std::vector<u8> first = file("804213-1109.6t");
    EXPECT_EQ(set.object_rom[0x20000], first[0]);
    EXPECT_EQ(set.object_rom[0x00000], first[0x8000]);
    EXPECT_EQ(set.object_rom[0x38000 + 0x7FFF], file("804213-1112.6n")[0x7FFF]);
    EXPECT_TRUE(all_zero(set.object_rom, 0x40000, 0x60000));
    EXPECT_TRUE(all_zero(set.object_rom, 0x60000, 0x100000));
    EXPECT_TRUE(set.char_rom == marked_set().char_rom);
}

TEST_F(RomLoad, LastTwoFilesAreReadStraightIntoTheirImages) {
    // Missing characters: their image keeps what it held; the four before are loaded.
    fs::remove(path("804213-1125.4t"));
    RomSet set = marked_set();
    std::string err;
    EXPECT_FALSE(set.load(dir.path(), err));
    EXPECT_EQ(err, "missing ROM file: " + path("804213-1125.4t"));
    EXPECT_TRUE(set.object_rom == expected.object_rom);
    EXPECT_TRUE(set.char_rom == marked_set().char_rom);
    EXPECT_TRUE(set.eeprom == marked_set().eeprom);

    // An EEPROM image of 511 bytes: everything else loaded, and the image holds the 511 bytes.
    write_bytes(path("804213-1125.4t"), file("804213-1125.4t"));
    std::vector<u8> short_eeprom = file("kyx-eeprom.bin");
    short_eeprom.pop_back();
    write_bytes(path("kyx-eeprom.bin"), short_eeprom);
    EXPECT_FALSE(set.load(dir.path(), err));
    EXPECT_EQ(err, "unexpected size: " + path("kyx-eeprom.bin"));
    EXPECT_TRUE(set.char_rom == expected.char_rom);
    EXPECT_TRUE(set.eeprom == short_eeprom);
}

// What lies at a ROM file's name and is no file is refused unread, with what it is.
TEST_F(RomLoad, FifoOrHugeFileAtARomNameNeitherHangsNorFloods) {
    std::string const name = "804213-1121.6a";
    struct Case {
        char const* what;
        std::function<void()> make;
        std::string reason;
    } const cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path(name).c_str(), 0600), 0); }, "not a regular file"},
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", path(name)); }, "not a regular file"},
        {"a folder", [&] { fs::create_directory(path(name)); }, "is a folder"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path(name));
        c.make();
        RomSet set;
        std::string err;
        bool loaded = true;
        ASSERT_TRUE(testsupport::returns_despite_fifo(path(name), [&] { loaded = set.load(dir.path(), err); }));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(err, "cannot read ROM file " + path(name) + ": " + c.reason);
    }
}

}  // namespace
