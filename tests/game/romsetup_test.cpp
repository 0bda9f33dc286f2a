// The ROM folder search, run by a probe program from folder layouts of its own, and the
// installer of picked files, with a table of the synthetic set's own checksums.
#include "game/romsetup.h"
#include "support/files.h"
#include "support/rom_builder.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Checks which folder is chosen for the ROM set, how picked files are installed into one, and what
// a failed load reports. The search tests copy a probe program into folder trees of their own,
// because the candidates depend on where the program lies, and then parse the lines it prints. The
// installer tests call install() directly, mostly with a checksum table computed from synthetic
// files, since the real table refuses those. The tests that write files do so in temporary
// folders. The file named here is the one whose presence, loose or listed in an archive, makes a
// folder count for the search.
constexpr char const* FIRST = "804213-3126.7lm";

// Runs the probe copied to `dir`/probe, working in `cwd`; returns what it found.
struct ProbeResult {
    // The candidates in the order the probe printed them; the order is part of what the tests
    // compare.
    std::vector<std::string> folders;
    std::string found, install;
};
ProbeResult run_probe(std::string const& dir, std::string const& cwd, std::string const& given = "") {
    fs::create_directories(dir);
    // The probe is copied rather than run in place, so that its own folder is `dir`. Overwriting
    // lets a test run it twice in the same folder, as the "none" case does.
    fs::copy_file(testpaths::ROM_SEARCH_PROBE, dir + "/probe", fs::copy_options::overwrite_existing);
    std::string out;
    std::vector<std::string> args = {cwd};
    if (!given.empty()) args.push_back(given);
    EXPECT_EQ(testsupport::run_program(dir + "/probe", args, &out), 0);
    ProbeResult r;
    size_t pos = 0;
    while (pos < out.size()) {
        // A last line without a newline is still read: find gives npos, substr then takes the
        // rest, and pos moves to the end, which stops the loop.
        size_t nl = out.find('\n', pos);
        std::string line = out.substr(pos, nl - pos);
        pos = nl == std::string::npos ? out.size() : nl + 1;
        // rfind with position 0 matches at the start of the line and nowhere else, so "folder
        // /x/Game" yields "/x/Game" and a path that merely contains the word is not mistaken for a
        // key.
        if (line.rfind("folder ", 0) == 0) r.folders.push_back(line.substr(7));
        else if (line.rfind("found ", 0) == 0) r.found = line.substr(6);
        else if (line.rfind("install ", 0) == 0) r.install = line.substr(8);
    }
    return r;
}

// The three bytes are no valid ROM data. The search goes by file name, so they are enough for it.
void touch(std::string const& path) {
    fs::create_directories(fs::path(path).parent_path());
    testsupport::write_bytes(path, {1, 2, 3});
}

TEST(RomSearch, CandidatesInOrderFromTheProgramsFolder) {
    TempDir tmp;
    // Results are compared as text, so links in the temporary path are resolved first.
    std::string root = fs::canonical(tmp.path()).string();
    // Each case has a subtree of its own under root, and none puts a file into root/Game, which
    // several cases would otherwise find through "..".
    struct Case {
        char const* program;  // folder of the program under root
        char const* rom;      // where the first ROM file lies, "" none
        char const* cwd;
        char const* found;    // expected, relative to root unless it is "." or "Game"
    } const cases[] = {
        {"own", "own/Game/", "/", "own/Game"},
        {"beside", "beside/", "/", "beside/"},
        {"dev/a/b/c", "dev/Game/", "/", "dev/a/b/c/../../../Game"},
        {"two/a/b", "two/a/Game/", "/", "two/a/b/../Game"},
        {"none", "", "/", "none/Game"},
        {"cwd", "work/", "work", "."},
        {"cwdgame", "work2/Game/", "work2", "Game"},
    };
    for (Case const& c : cases) {
        if (*c.rom) touch(root + "/" + c.rom + FIRST);
        // Working in "/" keeps the two relative candidates, "Game" and ".", away from the test's
        // files, so a hit must come from the program's folder.
        std::string cwd = std::string(c.cwd) == "/" ? "/" : root + "/" + c.cwd;
        ProbeResult r = run_probe(root + "/" + c.program, cwd);
        std::string b = root + "/" + c.program + "/";
        // The ".." parts stay unresolved in the reported paths. For the program in dev/a/b/c the
        // set in dev/Game is the fifth candidate, spelled dev/a/b/c/../../../Game.
        std::vector<std::string> want = {b + "Game", b, b + "../Game", b + "../../Game", b + "../../../Game", "Game", "."};
        EXPECT_EQ(r.folders, want) << c.program;
        std::string f = c.found;
        EXPECT_EQ(r.found, f == "." || f == "Game" ? f : root + "/" + f) << c.program;
        // The install folder is the program's own Game wherever the set was found; in the "none"
        // case it is also what the search falls back to.
        EXPECT_EQ(r.install, b + "Game");
    }
    // A folder given by the caller is returned as it stands, even though it does not exist.
    EXPECT_EQ(run_probe(root + "/none", "/", "/no/such/folder").found, "/no/such/folder");
    // Without a program folder just the two candidates relative to the working folder remain.
    EXPECT_EQ(rom_folders_from(nullptr), (std::vector<std::string>{"Game", "."}));
}

TEST(RomSearch, AnArchiveCountsOnlyWhenItListsTheFirstFile) {
    TempDir tmp;
    std::string root = fs::canonical(tmp.path()).string();
    touch(root + "/src/" + FIRST);
    touch(root + "/src/other.bin");
    fs::create_directories(root + "/zipped/Game");
    fs::create_directories(root + "/wrong/Game");
    ASSERT_TRUE(testsupport::make_zip(root + "/zipped/Game/set.zip", {root + "/src/" + FIRST}));
    // The archive carries the first file's name but lists another file, so a search that went by
    // archive names would accept it.
    ASSERT_TRUE(testsupport::make_zip(root + "/wrong/Game/" + FIRST + ".zip", {root + "/src/other.bin"}));
    EXPECT_EQ(run_probe(root + "/zipped", "/").found, root + "/zipped/Game");
    EXPECT_EQ(run_probe(root + "/wrong", "/").found, root + "/wrong/Game");  // the install folder
    // The path found above cannot tell a match from the fallback, as both are this folder; this
    // check does.
    EXPECT_FALSE(rom_folder_usable(root + "/wrong/Game"));
}

// ---- installer ----

std::vector<RomChecksum> synthetic_table() {
    std::vector<RomChecksum> t;
    for (int i = 0; i < ROM_FILE_COUNT; ++i) {
        std::vector<u8> b = testsupport::rom_file_bytes(i);
        // Size and checksum come from the generated bytes themselves, in the row order of
        // ROM_FILES, so a file built for row i matches row i here.
        t.push_back({ROM_FILES[i].name, static_cast<u32>(b.size()), rom_crc32(b.data(), b.size())});
    }
    return t;
}

TEST(RomInstaller, TheRealTableMatchesTheLoadersFiles) {
    std::set<std::pair<u32, u32>> seen;
    std::set<std::pair<std::string, u32>> installer, loader;
    u64 total = 0;
    for (int i = 0; i < ROM_CHECKSUM_COUNT; ++i) {
        installer.insert({ROM_CHECKSUMS[i].name, ROM_CHECKSUMS[i].size});
        loader.insert({ROM_FILES[i].name, static_cast<u32>(ROM_FILES[i].size)});
        // Files are recognised by content, so two rows with equal size and checksum could not be
        // told apart.
        EXPECT_TRUE(seen.insert({ROM_CHECKSUMS[i].size, ROM_CHECKSUMS[i].crc}).second) << i;
        total += ROM_CHECKSUMS[i].size;
    }
    EXPECT_EQ(installer, loader);
    // The sets ignore row order and swallow duplicates, so 37 here means 37 distinct rows, while
    // the byte total below would also grow with a repeated one.
    EXPECT_EQ(installer.size(), 37u);
    EXPECT_EQ(total, 1802752u);
    EXPECT_EQ(ROM_CHECKSUM_COUNT, ROM_FILE_COUNT);
}

TEST(RomInstaller, LooseFilesByContentArchivesWhole) {
    TempDir src, dst;
    std::vector<RomChecksum> table = synthetic_table();
    std::string folder = dst.file("Game");
    int row = 3, eeprom = ROM_FILE_COUNT - 1;
    std::vector<u8> rom = testsupport::rom_file_bytes(row), eep = testsupport::rom_file_bytes(eeprom);
    testsupport::write_bytes(src.file("renamed.rom"), rom);
    testsupport::write_bytes(src.file("my.eep"), eep);
    std::vector<u8> damaged = rom;
    // One flipped bit keeps the size right, so the checksum alone has to refuse the file.
    damaged[100] ^= 1;
    testsupport::write_bytes(src.file("damaged"), damaged);
    testsupport::write_bytes(src.file("pk4"), {0x50, 0x4B, 0x03, 0x04});
    // One byte short of the archive signature, so this is judged as a loose file and refused.
    testsupport::write_bytes(src.file("pk3"), {0x50, 0x4B, 0x03});
    fs::create_directories(src.file("a folder"));
    ASSERT_EQ(::mkfifo(src.file("pipe").c_str(), 0600), 0);
    // An archive past the largest that can hold the set, without its bytes on the disk.
    testsupport::write_bytes(src.file("huge.zip"), {0x50, 0x4B, 0x03, 0x04});
    // One byte over the limit; the message expected below names the limit itself, 13995096.
    ASSERT_EQ(::truncate(src.file("huge.zip").c_str(), off_t(max_rom_archive_size()) + 1), 0);

    // A single pick is called "The file", several are numbered from 1. In the mixed cases one pick
    // fails, once as the second and once as the first, and the other is still installed.
    struct Case {
        std::vector<std::string> paths;
        std::string messages;  // prefix of every line, checked line by line
        int installed;
    } const cases[] = {
        {{}, "", 0},
        {{src.file("damaged")}, "The file is not part of the kyx ROM set (rev 4).\n", 0},
        {{src.file("renamed.rom"), src.file("nothing here")}, "File 2 could not be read: ", 1},
        {{src.file("pk3"), src.file("my.eep")}, "File 1 is not part of the kyx ROM set (rev 4).\n", 1},
        {{src.file("a folder")}, "The file could not be read: is a folder\n", 0},
        {{src.file("pipe")}, "The file could not be read: not a regular file\n", 0},
        {{"/dev/zero"}, "The file could not be read: not a regular file\n", 0},
        {{src.file("huge.zip")}, "The file could not be read: larger than 13995096 bytes\n", 0},
    };
    for (Case const& c : cases) {
        // Starts at -1 so that a count of 0 must have been written by install().
        int n = -1;
        std::string m;
        // Opening a FIFO for reading can wait for a writer without end; the wrapper turns such a
        // wait into a failed test instead of a hang.
        ASSERT_TRUE(testsupport::returns_despite_fifo(src.file("pipe"), [&] { m = install(c.paths, folder, n, table); }));
        EXPECT_EQ(m.substr(0, c.messages.size()), c.messages);
        EXPECT_EQ(std::count(m.begin(), m.end(), '\n'), c.messages.empty() ? 0 : 1) << m;
        EXPECT_EQ(n, c.installed) << m;
        // Holds from the first case on, where nothing is picked: install() creates the folder even
        // then.
        EXPECT_TRUE(fs::is_directory(folder));
    }
    // The file picked as renamed.rom lies under the set's own name for that row.
    EXPECT_EQ(testsupport::read_bytes(folder + "/" + ROM_FILES[row].name), rom);
    EXPECT_EQ(testsupport::read_bytes(folder + "/kyx-eeprom.bin"), eep);

    // Archives get fresh names after the ones there; a 4-byte signature is an archive.
    testsupport::write_bytes(folder + "/picked1.zip", {9});
    int n = 0;
    // picked1.zip is taken, so the two picks become picked2.zip and picked3.zip; the same source
    // picked twice is copied twice.
    EXPECT_EQ(install({src.file("pk4"), src.file("pk4")}, folder, n, table), "");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(testsupport::read_bytes(folder + "/picked1.zip"), std::vector<u8>{9});
    EXPECT_EQ(testsupport::read_bytes(folder + "/picked3.zip"), testsupport::read_bytes(src.file("pk4")));
    // The real table does not know the synthetic files.
    EXPECT_EQ(install({src.file("renamed.rom")}, folder, n, ROM_CHECKSUMS),
              "The file is not part of the kyx ROM set (rev 4).\n");
}

TEST(RomInstaller, PlantedLinksAreReplacedAndSaveFailuresReported) {
    TempDir src, dst;
    std::vector<RomChecksum> table = synthetic_table();
    std::vector<u8> rom = testsupport::rom_file_bytes(0);
    testsupport::write_bytes(src.file("a"), rom);
    testsupport::write_bytes(src.file("victim"), {7, 7});
    std::string target = dst.file(ROM_FILES[0].name);
    fs::create_symlink(src.file("victim"), target);
    int n = 0;
    EXPECT_EQ(install({src.file("a")}, dst.path(), n, table), "");
    EXPECT_EQ(n, 1);
    // The link itself must be gone. Had install() written through it, the bytes would have landed
    // in the victim file, which is compared below.
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(testsupport::read_bytes(target), rom);
    EXPECT_EQ(testsupport::read_bytes(src.file("victim")), (std::vector<u8>{7, 7}));
    // A dangling link under an archive name is not written through either.
    fs::create_symlink(src.file("gone"), dst.file("picked1.zip"));
    testsupport::write_bytes(src.file("z"), {0x50, 0x4B, 0x03, 0x04, 1});
    EXPECT_EQ(install({src.file("z")}, dst.path(), n, table), "");
    // fs::exists follows links, so this asks whether the link's target was created. The dangling
    // link still occupies its name, which is why the archive arrives as picked2.zip.
    EXPECT_FALSE(fs::exists(src.file("gone")));
    EXPECT_TRUE(fs::exists(dst.file("picked2.zip")));

    if (geteuid() != 0) {  // root writes into read-only folders
        fs::create_directories(dst.file("ro"));
        chmod(dst.file("ro").c_str(), 0500);
        std::string m = install({src.file("a"), src.file("z")}, dst.file("ro"), n, table);
        // n carries over from the installs above, so 0 shows that the count starts afresh with
        // each call.
        EXPECT_EQ(n, 0);
        EXPECT_NE(m.find("File 1 could not be saved: "), std::string::npos) << m;
        EXPECT_NE(m.find("File 2 could not be saved: "), std::string::npos) << m;
        chmod(dst.file("ro").c_str(), 0700);
    }
}

// Picked files that cannot be saved under a file-size limit say why with the path they were
// saved under, and leave no file behind: a ROM file and an archive.
TEST(RomInstaller, SavesPastAFileSizeLimitSayWhyAndLeaveNothing) {
    TempDir src, dst;
    std::vector<RomChecksum> table = synthetic_table();
    testsupport::write_bytes(src.file("a"), testsupport::rom_file_bytes(0));
    std::vector<u8> archive{0x50, 0x4B, 0x03, 0x04};
    // 8192 bytes, twice the limit set below. The four signature bytes stay in front, so the file
    // is still taken for an archive.
    archive.resize(0x2000, 7);
    testsupport::write_bytes(src.file("z"), archive);
    int n = -1;
    std::string m;
    {
        // The limit covers the install alone; the files to pick were written before it.
        testsupport::FileSizeLimit limit(0x1000);
        m = install({src.file("a"), src.file("z")}, dst.path(), n, table);
    }
    std::string const big = std::strerror(EFBIG);
    EXPECT_EQ(m, "File 1 could not be saved: write failed: " + dst.file(ROM_FILES[0].name) + ": " + big + "\n" +
                     "File 2 could not be saved: write failed: " + dst.file("picked1.zip") + ": " + big + "\n");
    EXPECT_EQ(n, 0);
    // Neither a partly written file nor a temporary one may remain.
    EXPECT_EQ(testsupport::folder_entries(dst.path()), std::vector<std::string>{});
}

// A load that fails goes on with what the folder's archives said, its first eight lines; one
// that succeeds leaves the message alone.
TEST(RomSetLoad, AFailedLoadGivesTheArchivesReasons) {
    TempDir src, dir;
    std::vector<std::string> args{dir.file("bad.zip")}, lines;
    // Row 0 is left out, so the load has a missing file to name. The ten rows packed here get a
    // recorded checksum of 0, which their bytes do not match, giving ten complaints: eight are
    // shown and "2 more" counted.
    for (int row = 1; row <= 10; ++row) {
        std::string const name = ROM_FILES[row].name;
        testsupport::write_bytes(src.file(name), testsupport::rom_file_bytes(row));
        args.push_back(name + "=" + src.file(name));
        args.push_back("--set");
        args.push_back(name + ":crc=0");
        lines.push_back(name + ": checksum mismatch");
    }
    ASSERT_EQ(testsupport::run_python("board/zip_tool.py", args), 0);
    RomSet rom;
    std::string err;
    EXPECT_FALSE(load_rom_set(rom, dir.path(), err));
    std::string want = "missing ROM file: " + dir.file(FIRST) + "\nfrom the folder's archives:";
    for (int i = 0; i < 8; ++i) want += "\n" + lines[i];
    EXPECT_EQ(err, want + "\n... and 2 more in the log");

    std::string set_err;
    // The complete loose set joins bad.zip in the same folder, so the load now succeeds although
    // that archive is still damaged, and err must keep its old text.
    ASSERT_TRUE(testsupport::write_rom_folder(dir.path(), testsupport::make_rom_set(), set_err)) << set_err;
    ASSERT_TRUE(testsupport::write_text(dir.file("readme.txt"), "x"));
    ASSERT_TRUE(testsupport::make_zip(dir.file("other.zip"), {dir.file("readme.txt")}));
    err = "kept";
    EXPECT_TRUE(load_rom_set(rom, dir.path(), err));
    EXPECT_EQ(err, "kept");
}

}  // namespace
