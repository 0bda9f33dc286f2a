// The level-mod file against an outside reader and writer (tests/data/kyxmod.py), its error
// messages, applying patches, and the mods folder.
#include "data/leveldata.h"
#include "runtime/t11rt.h"
#include "support/files.h"
#include "support/level_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

std::string kyxmod(std::vector<std::string> const& args) {
    std::string out;
    EXPECT_EQ(run_python("data/kyxmod.py", args, &out), 0);
    return out;
}

// Writes a file with python: header fields and chunks "offset:length:hexbytes" as given.
void write_mod(std::string const& path, std::string const& image_size, std::string const& bases,
               std::string const& count, std::vector<std::string> const& chunks,
               std::string const& magic = "kyxMOD01") {
    std::vector<std::string> args{"write", path, magic, image_size, bases, count};
    args.insert(args.end(), chunks.begin(), chunks.end());
    kyxmod(args);
}

// Keeps the two map bank globals as they were around a test.
struct Globals : ::testing::Test {
    u16 town = t11rt::g_patch_town_alt_base, park = t11rt::g_patch_park_odd_base;
    // The banks the game starts with.
    static void defaults() {
        t11rt::g_patch_town_alt_base = 0x6000;
        t11rt::g_patch_park_odd_base = 0xA000;
    }
    void SetUp() override { defaults(); }
    void TearDown() override {
        t11rt::g_patch_town_alt_base = town;
        t11rt::g_patch_park_odd_base = park;
    }
};

RomSet image_of(size_t size, u8 fill = 0) {
    RomSet rom;
    rom.main_rom.assign(size, fill);
    return rom;
}

}  // namespace

TEST(ModFile, SavedFilesReadOutsideAndOutsideFilesLoad) {
    TempDir dir;
    ModPatch p;
    p.image_size = 0x52E000;
    p.town_alt_base = 9;
    p.park_odd_base = 10;
    p.chunks = {{0xFEA2, {0x01, 0x00}}, {0x90000, {}}, {0xA8000, {0xDE, 0xAD, 0xBE, 0xEF}}};
    ASSERT_TRUE(p.save(dir.file("out.kyxmod")));
    EXPECT_EQ(kyxmod({"read", dir.file("out.kyxmod")}),
              "image_size=52e000 town=9 park=a count=3\nfea2 0100\n90000 \na8000 deadbeef\n");

    write_mod(dir.file("in.kyxmod"), "90010", "000a0009", "2", {"90000:2:abcd", "10:1:ff"});
    ModPatch q;
    std::string err;
    ASSERT_TRUE(q.load(dir.file("in.kyxmod"), err)) << err;
    EXPECT_EQ(q.image_size, 0x90010u);
    EXPECT_EQ(q.town_alt_base, 9);
    EXPECT_EQ(q.park_odd_base, 10);
    ASSERT_EQ(q.chunks.size(), 2u);
    EXPECT_EQ(q.chunks[0].offset, 0x90000u);
    EXPECT_EQ(q.chunks[0].bytes, (std::vector<u8>{0xAB, 0xCD}));
    EXPECT_EQ(q.chunks[1].offset, 0x10u);
    EXPECT_EQ(q.chunks[1].bytes, std::vector<u8>{0xFF});

    // A round trip keeps everything but a park base of 0. The empty chunk loads as one (that
    // nothing is copied into its null buffer is checked under the undefined-behaviour sanitizer,
    // by ModFileChecked).
    p.park_odd_base = 0;
    ASSERT_TRUE(p.save(dir.file("zero.kyxmod")));
    ASSERT_TRUE(q.load(dir.file("zero.kyxmod"), err));
    EXPECT_EQ(q.park_odd_base, 0xA000);
    EXPECT_EQ(q.town_alt_base, 9);
    ASSERT_EQ(q.chunks.size(), 3u);
    EXPECT_EQ(q.chunks[1].offset, 0x90000u);
    EXPECT_TRUE(q.chunks[1].bytes.empty());
    EXPECT_EQ(q.chunks[2].bytes, p.chunks[2].bytes);

    EXPECT_FALSE(p.save(dir.file("missing/folder.kyxmod")));
}

TEST(ModFile, BadFilesAreRefusedWithTheirMessage) {
    TempDir dir;
    std::string const far = "mod file grows the image past the largest bank offset";
    struct Case {
        char const* what;
        std::function<void(std::string const&)> make;
        char const* error;  // nullptr: loads
    } cases[] = {
        {"five bytes", [](auto& f) { write_text(f, "kyxMO"); }, "not a Kyxride mod file"},
        {"last magic character", [](auto& f) { write_mod(f, "90000", "0", "0", {}, "kyxMOD02"); },
         "not a Kyxride mod file"},
        {"header cut after the size", [](auto& f) { write_text(f, "kyxMOD01\x01\x02\x03\x04"); },
         "truncated mod file"},
        {"three chunks declared, two given",
         [](auto& f) { write_mod(f, "90000", "0", "3", {"0:1:00", "1:1:00"}); },
         "truncated mod file"},
        {"chunk longer than the file",
         [](auto& f) { write_mod(f, "90000", "0", "1", {"0:ffffffff:0102"}); }, "truncated mod file"},
        {"huge chunk count", [](auto& f) { write_mod(f, "90000", "0", "ffffffff", {"0:1:00"}); },
         "truncated mod file"},
        // Nothing may end past the last page patch building fills (0x52E000).
        {"image size past the built pages", [](auto& f) { write_mod(f, "52e001", "0", "0", {}); },
         far.c_str()},
        {"image size of 512 MiB", [](auto& f) { write_mod(f, "20010000", "0", "0", {}); },
         far.c_str()},
        {"image size at the last built byte", [](auto& f) { write_mod(f, "52e000", "0", "0", {}); },
         nullptr},
        {"chunk end wrapping 32 bits",
         [](auto& f) { write_mod(f, "90000", "0", "1", {"fffffff0:10:" + std::string(32, '0')}); },
         far.c_str()},
        {"chunk ending past the built pages",
         [](auto& f) { write_mod(f, "90000", "0", "1", {"52e000:1:00"}); }, far.c_str()},
        {"chunk ending at the last built byte",
         [](auto& f) { write_mod(f, "90000", "0", "1", {"52dfff:1:00"}); }, nullptr},
        {"header only", [](auto& f) { write_mod(f, "90000", "0", "0", {}); }, nullptr},
    };
    for (Case const& c : cases) {
        std::string path = dir.file("case.kyxmod");
        c.make(path);
        ModPatch p;
        std::string err;
        bool ok = p.load(path, err);
        if (c.error) {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_EQ(err, c.error) << c.what;
        } else {
            EXPECT_TRUE(ok) << c.what << ": " << err;
        }
    }
    ModPatch p;
    std::string err;
    EXPECT_FALSE(p.load(dir.file("nothing.kyxmod"), err));
    EXPECT_EQ(err, "cannot open " + dir.file("nothing.kyxmod"));
}

// A save that fails while writing keeps the previous mod loadable, byte for byte.
TEST(ModFile, FailedSaveKeepsThePreviousFile) {
    TempDir dir;
    std::string path = dir.file("park.kyxmod");
    ModPatch old;
    old.chunks = {{0x100, {1, 2, 3}}};
    ASSERT_TRUE(old.save(path));
    std::vector<u8> before = read_bytes(path);
    ModPatch big;
    big.chunks = {{0x90000, std::vector<u8>(0x4000, 0xEE)}};
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(big.save(path));
    }
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"park.kyxmod"});
    ModPatch back;
    std::string err;
    EXPECT_TRUE(back.load(path, err)) << err;
}

TEST(ModFile, HeaderOnlyFileKeepsBasesAsStored) {
    TempDir dir;
    write_mod(dir.file("h.kyxmod"), "a0000", "00000000", "0", {});
    ModPatch p;
    p.chunks.push_back({1, {1}});
    std::string err;
    ASSERT_TRUE(p.load(dir.file("h.kyxmod"), err));
    EXPECT_TRUE(p.chunks.empty());
    EXPECT_EQ(p.town_alt_base, 0);
    EXPECT_EQ(p.park_odd_base, 0xA000);
    EXPECT_EQ(p.image_size, 0xA0000u);
}

TEST(ModApply, GrowsTheImageAndWritesChunksInOrder) {
    ModPatch p;
    p.image_size = 0x90000;
    p.chunks = {{0x90000, std::vector<u8>(16, 0x11)}, {0x100, {1, 2, 3}}, {0x101, {9}}};
    RomSet rom = image_of(0x90000, 0x55);
    p.apply(rom);
    EXPECT_EQ(rom.main_rom.size(), 0x90010u);
    EXPECT_EQ(rom.main_rom[0x9000F], 0x11);
    EXPECT_EQ(rom.main_rom[0x100], 1);
    EXPECT_EQ(rom.main_rom[0x101], 9);  // the later chunk wins
    EXPECT_EQ(rom.main_rom[0x102], 3);
    EXPECT_EQ(rom.main_rom[0xFF], 0x55);
    RomSet twice = rom;
    p.apply(twice);
    EXPECT_EQ(twice.main_rom, rom.main_rom);

    // The image size only lengthens, with zeros; a longer image is not shortened.
    ModPatch grow;
    grow.image_size = 0xA0000;
    RomSet small = image_of(0x90000, 0x55);
    grow.apply(small);
    EXPECT_EQ(small.main_rom.size(), 0xA0000u);
    EXPECT_EQ(small.main_rom[0x9FFFF], 0);
    RomSet large = image_of(0xB0000);
    grow.apply(large);
    EXPECT_EQ(large.main_rom.size(), 0xB0000u);

    // A patch made in memory past every bank is left out rather than grown to.
    ModPatch far;
    far.image_size = 0xFFFFFFFF;
    far.chunks = {{0xFFFFFFF0, std::vector<u8>(32, 1)}, {0x10, {7}}};
    RomSet r = image_of(0x90000);
    far.apply(r);
    EXPECT_EQ(r.main_rom.size(), 0x90000u);
    EXPECT_EQ(r.main_rom[0x10], 7);
}

TEST_F(Globals, FolderModsApplyInNameOrderAndReportFailures) {
    TempDir dir;
    write_mod(dir.file("a.kyxmod"), "90000", "00000009", "1", {"100:2:aaaa"});
    write_mod(dir.file("b.kyxmod"), "90000", "000c6000", "1", {"101:1:bb"});
    write_mod(dir.file("B.kyxmod"), "90000", "00006000", "1", {"100:2:cccc"});
    write_mod(dir.file("bad.kyxmod"), "90000", "0", "1", {"0:1:00"}, "KYXMOD01");
    for (char const* skipped : {"level.KYXMOD", "level.kyxmod.bak", ".kyxmod"})
        write_mod(dir.file(skipped), "90000", "0", "1", {"200:1:ee"});
    std::filesystem::create_directory(dir.file("sub"));
    write_mod(dir.file("sub/deep.kyxmod"), "90000", "0", "1", {"300:1:ee"});

    RomSet rom = image_of(0x90000);
    std::string errors = "earlier\n";
    std::vector<std::string> applied = apply_mod_folder(rom, dir.path(), errors);
    EXPECT_EQ(applied, (std::vector<std::string>{"B.kyxmod", "a.kyxmod", "b.kyxmod"}));
    EXPECT_EQ(errors, "earlier\nbad.kyxmod: not a Kyxride mod file\n");
    EXPECT_EQ(rom.main_rom[0x100], 0xAA);
    EXPECT_EQ(rom.main_rom[0x101], 0xBB);
    EXPECT_EQ(rom.main_rom[0x200], 0x00);
    EXPECT_EQ(rom.main_rom[0x300], 0x00);
    // B keeps both defaults, a moves the town base, b the park base.
    EXPECT_EQ(t11rt::g_patch_town_alt_base, 9);
    EXPECT_EQ(t11rt::g_patch_park_odd_base, 0x000C);
}

// A FIFO, a folder or a device named *.kyxmod, or a link to none of them, is no mod: it is not
// listed, so the game applies it without a word and without blocking, and the editor's Open
// mod does not offer it. A link to a mod file is one.
TEST_F(Globals, FolderListsRegularFilesOnly) {
    TempDir dir;
    write_mod(dir.file("good.kyxmod"), "90000", "0", "1", {"100:1:aa"});
    write_mod(dir.file("other"), "90000", "0", "1", {"101:1:bb"});
    std::filesystem::create_symlink(dir.file("other"), dir.file("linked.kyxmod"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.kyxmod").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.kyxmod"));
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.kyxmod"));
    std::filesystem::create_symlink(dir.file("folder.kyxmod"), dir.file("to folder.kyxmod"));
    std::filesystem::create_symlink(dir.file("nothing"), dir.file("dangling.kyxmod"));
    std::vector<std::string> const mods{"good.kyxmod", "linked.kyxmod"};
    EXPECT_EQ(mod_file_names(dir.path()), mods);
    RomSet rom = image_of(0x90000);
    std::string errors;
    ::alarm(20);  // a read that blocks ends the test instead of hanging it
    std::vector<std::string> applied = apply_mod_folder(rom, dir.path(), errors);
    ::alarm(0);
    EXPECT_EQ(applied, mods);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(rom.main_rom[0x100], 0xAA);
    EXPECT_EQ(rom.main_rom[0x101], 0xBB);
}

TEST_F(Globals, DefaultBasesNeverResetAnEarlierMod) {
    TempDir dir;
    write_mod(dir.file("1.kyxmod"), "90000", "000a0000", "0", {});
    write_mod(dir.file("2.kyxmod"), "90000", "a0006000", "0", {});
    RomSet rom = image_of(0x90000);
    std::string errors;
    EXPECT_EQ(apply_mod_folder(rom, dir.path(), errors).size(), 2u);
    // A town base of 0 differs from the default and is stored.
    EXPECT_EQ(t11rt::g_patch_town_alt_base, 0);
    EXPECT_EQ(t11rt::g_patch_park_odd_base, 0x000A);
    write_mod(dir.file("3.kyxmod"), "90000", "000b6000", "0", {});
    apply_mod_folder(rom, dir.path(), errors);
    EXPECT_EQ(t11rt::g_patch_park_odd_base, 0x000B);
    EXPECT_EQ(errors, "");

    // A missing folder, or a file in place of one, gives nothing and no error.
    EXPECT_TRUE(apply_mod_folder(rom, dir.file("none"), errors).empty());
    EXPECT_TRUE(apply_mod_folder(rom, dir.file("1.kyxmod"), errors).empty());
    EXPECT_EQ(errors, "");
}

// Mods built as the level editor builds them, on the level world: each edits the first tile of
// the first block of the maps it names, by its own amount. Two mods of the folder that change
// one level: the later file's bytes win, and the earlier mod's level is named as replaced, also
// where the later one rebuilds a level it never edited; a level only one mod changes, or the
// same mod saved twice, is named by none. A mod of no maps (an empty list) changes one tile of
// the town's block C in place, moving no bank. Every case starts as the game does, with the
// default banks in the globals.
TEST_F(Globals, AppliedModsNameTheLevelsALaterModReplaced) {
    testsupport::LevelWorld world;
    auto mod = [&](std::vector<std::string> const& maps, u16 flip) {
        if (maps.empty()) {
            ModPatch p;  // C at 0x0040 of bank 0x6000: its first tile's low byte
            u32 at = static_cast<u32>(LevelSet::rom_bank_offset(0x6000) + 0x0040 + 4);
            p.chunks.push_back({at, {static_cast<u8>(world.image.get8(at) ^ flip)}});
            return p;
        }
        LevelSet levels;
        std::string err, report;
        EXPECT_TRUE(levels.load(world.rom, err)) << err;
        for (LevelMap& m : levels.maps) {
            if (std::find(maps.begin(), maps.end(), m.name) == maps.end()) continue;
            m.blocks[0].top.tiles[0] = static_cast<u16>(m.blocks[0].top.tiles[0] ^ flip);
            m.blocks[0].edited = m.edited = true;
        }
        ModPatch p = levels.build_patch(world.rom, report);
        EXPECT_FALSE(p.chunks.empty()) << report;
        return p;
    };
    using Lines = std::vector<std::string>;
    struct Case {
        char const* what;
        std::vector<std::pair<std::string, std::vector<std::string>>> mods;  // file, maps
        Lines replaced;
    } const cases[] = {
        {"town and park 2, then park 2",
         {{"a.kyxmod", {"Vantown", "Park 2, layout 1"}}, {"b.kyxmod", {"Park 2, layout 1"}}},
         {"b.kyxmod replaces Park 2 of a.kyxmod"}},
        {"a re-edited copy sorts before its original",
         {{"park.kyxmod", {"Park 2, layout 1"}}, {"park (copy).kyxmod", {"Park 2, layout 1", "Park 3, layout 1"}}},
         {"park.kyxmod replaces Park 2 and Park 3 of park (copy).kyxmod"}},
        {"another park rebuilds them all", {{"a.kyxmod", {"Park 2, layout 1"}}, {"b.kyxmod", {"Park 3, layout 1"}}},
         {"b.kyxmod replaces Park 2 of a.kyxmod"}},
        {"town, then park 2", {{"a.kyxmod", {"Vantown"}}, {"b.kyxmod", {"Park 2, layout 1"}}}, {}},
        {"block C in place, then the town", {{"a.kyxmod", {}}, {"b.kyxmod", {"Vantown"}}},
         {"b.kyxmod replaces Vantown of a.kyxmod"}},
    };
    for (Case const& c : cases) {
        defaults();
        TempDir dir;
        u16 flip = 0x0101;
        for (auto const& [file, maps] : c.mods) ASSERT_TRUE(mod(maps, flip++).save(dir.file(file))) << c.what;
        RomSet rom = world.rom;
        std::string errors;
        AppliedMods applied;
        apply_mod_folder(rom, dir.path(), errors, applied);
        EXPECT_EQ(errors, "") << c.what;
        EXPECT_EQ(applied.replaced_lines(), c.replaced) << c.what;
    }
    // The same file twice: the second changes nothing it shows.
    defaults();
    TempDir dir;
    ModPatch same = mod({"Vantown", "Park 2, layout 1"}, 0x0101);
    ASSERT_TRUE(same.save(dir.file("a.kyxmod")));
    ASSERT_TRUE(same.save(dir.file("b.kyxmod")));
    RomSet rom = world.rom;
    std::string errors;
    AppliedMods applied;
    EXPECT_EQ(apply_mod_folder(rom, dir.path(), errors, applied), (Lines{"a.kyxmod", "b.kyxmod"}));
    EXPECT_EQ(applied.folder, (Lines{"a.kyxmod", "b.kyxmod"}));
    EXPECT_TRUE(applied.replaced.empty()) << applied.replaced_lines()[0];
    EXPECT_EQ(applied.changed_maps(), (Lines{"Vantown", "Park 2, layout 1"}));
}
