// ZIP extraction into the ROM folder, judged against archives that python3's zipfile writes
// (board/zip_tool.py damages them where a case needs it).
#include "board/romzip.h"
#include "support/bounded_run.h"
#include "support/files.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::read_bytes;
using testsupport::rom_file_bytes;
using testsupport::rom_row;
using testsupport::TempDir;
using testsupport::write_bytes;

namespace {

// `n` bytes that do not compress, the same for the same seed.
std::vector<u8> noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<u8> bytes(n);
    for (u8& b : bytes) b = static_cast<u8>(rng() >> 24);
    return bytes;
}

constexpr char const* TOO_LARGE = ": larger than the ROM set's file (over 32768 bytes)";  // 804213-1121.6a

class ZipExtract : public ::testing::Test {
protected:
    TempDir rom;  // the ROM folder
    TempDir src;  // files packed into archives
    int sources = 0;

    // One archive entry argument for zip_tool.py holding `bytes`.
    std::string entry(std::string const& arcname, std::vector<u8> const& bytes,
                      std::string const& method = "deflated") {
        std::string path = src.file(std::to_string(sources++));
        write_bytes(path, bytes);
        return method + ":" + arcname + "=" + path;
    }
    // The same for a ROM file's synthetic content, named by the file.
    std::string rom_entry(std::string const& name, std::string const& method = "deflated") {
        return entry(name, rom_file_bytes(rom_row(name)), method);
    }
    void zip(std::string const& name, std::vector<std::string> args) {
        args.insert(args.begin(), rom.file(name));
        ASSERT_EQ(testsupport::run_python("board/zip_tool.py", args), 0) << name;
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (auto const& e : fs::directory_iterator(rom.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    int extract(std::string& err) { return extract_rom_zips(rom.path(), err); }
};

TEST_F(ZipExtract, WholeSetInAFolderOfAnUpperCaseArchiveLandsInTheRomFolderOnce) {
    std::vector<std::string> args;
    for (int row = 0; row < ROM_FILE_COUNT; ++row)
        args.push_back(entry(std::string("set/v4/") + ROM_FILES[row].name, rom_file_bytes(row),
                             row % 2 ? "stored" : "deflated"));
    zip("ROMS.ZIP", args);

    std::string err = "kept\n";
    EXPECT_EQ(extract(err), ROM_FILE_COUNT);
    EXPECT_EQ(err, "kept\n");
    for (int row = 0; row < ROM_FILE_COUNT; ++row)
        EXPECT_EQ(read_bytes(rom.file(ROM_FILES[row].name)), rom_file_bytes(row)) << ROM_FILES[row].name;
    EXPECT_EQ(listing().size(), ROM_FILE_COUNT + 1u);  // no temporary files left

    EXPECT_EQ(extract(err), 0);
    EXPECT_EQ(err, "kept\n");
}

// Only the names of the ROM set are written; one line names what else the archive held.
TEST_F(ZipExtract, OnlyTheSetsFilesAreWrittenAndOneLineNamesTheRest) {
    std::vector<u8> bytes{1, 2, 3};
    zip("a.zip", {entry("readme.txt", bytes), entry("804213", bytes), entry("804213-", bytes),
                  entry("x/804213-9999.1a", bytes), entry("kyx-eeprom.bin", std::vector<u8>(0x200, 3)),
                  entry("KYX-EEPROM.BIN", bytes), entry("kyx-eeprom.bin.bak", bytes),
                  entry("set/804213-1121.6a", bytes), entry("804213-1121.6a\nfake line", bytes)});
    zip("b.zip", {entry(std::string(100, 'n'), bytes)});
    std::string err;
    EXPECT_EQ(extract(err), 2);
    EXPECT_EQ(err,
              "a.zip: skipped 7 entries that are not ROM-set files: readme.txt, 804213, 804213-, "
              "x/804213-9999.1a, KYX-EEPROM.BIN and 2 more\n"
              "b.zip: skipped 1 entry that is not a ROM-set file: " + std::string(64, 'n') + "...\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"804213-1121.6a", "a.zip", "b.zip", "kyx-eeprom.bin"}));

    fs::remove(rom.file("a.zip"));
    fs::remove(rom.file("b.zip"));
    zip("a.zip", {entry("804213-1121.6a\nfake line", bytes)});
    err.clear();
    extract(err);
    EXPECT_EQ(err, "a.zip: skipped 1 entry that is not a ROM-set file: 804213-1121.6a?fake line\n");
}

// Names on the skipped line as the entries' own: a C0 or C1 control character, a byte of no
// well-formed UTF-8 character, shown as "?"; a name cut at 64 bytes before a character that
// would cross them. The archive's own name is shown the same way, so a newline in it cannot
// split the line.
TEST_F(ZipExtract, SkippedNamesAndTheArchivesNameStayOnTheirLine) {
    std::vector<u8> bytes{1, 2, 3};
    std::string const wide = std::string(63, 'w') + "\u00e9tude";  // "é" in bytes 63 and 64
    zip("a.zip", {entry("c1\u0085and\u009fend", bytes), entry(wide, bytes), entry("tab\there \u00e9\u20ac", bytes)});
    std::string const name = "two\nlines\u0085\u00e9.zip";
    fs::rename(rom.file("a.zip"), rom.file(name));
    std::string err;
    EXPECT_EQ(extract(err), 0);
    EXPECT_EQ(err, "two?lines?\u00e9.zip: skipped 3 entries that are not ROM-set files: c1?and?end, " + std::string(63, 'w') +
                       "..., tab?here \u00e9\u20ac\n");

    // Bytes of no UTF-8 character, in the archive's name: each shows as "?".
    fs::rename(rom.file(name), rom.file("bad\xC3\x28\xE2\x82.zip"));
    err.clear();
    extract(err);
    EXPECT_EQ(err.substr(0, err.find(':')), "bad?(?.zip") << err;
}

// The archive that stalled every start: 65,535 central records that all name one missing ROM
// file and point at one 64 KiB entry. However the records differ (one wrong CRC or each its
// own, their declared sizes, their methods, the entry stored or deflated), the entry is decoded
// once and each cause comes as one line with the number of records; the same data with the
// other method is another location, tried (decoded once) too, as every later copy of a file is.
// Records naming two files of one entry decode it once and give a line per file; a record whose
// compressed size ends before the stream does cannot decompress. A file that cannot be written
// is tried once too.
TEST_F(ZipExtract, RecordsOfOneEntryDecodeItOnceAndFoldTheirLines) {
    std::string const name = "804213-3128.6fh", other = "804213-4131.6mn";  // 64 KiB each
    std::vector<u8> data(0x10000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>((i * 2654435761u) >> 13);
    std::string const source = src.file("entry");
    write_bytes(source, data);
    std::string const all = name + ": checksum mismatch (65535 records)\n";
    std::string const sized = name + ": wrong size (65535 records)\n";
    struct Case {
        int records;
        std::string kind;
        std::vector<std::string> names;
        u64 limit;  // of the file size, 0 for none
        std::string lines;
        int written;
        u64 decodes = 1;
    } const cases[] = {
        {65535, "wrong", {name}, 0, all, 0},
        {65535, "crcs", {name}, 0, all, 0},
        {65535, "sizes", {name}, 0, sized, 0},
        {65535, "stored-wrong", {name}, 0, all, 0},
        {65535, "stored-crcs", {name}, 0, all, 0},
        // Stored data ends where each record says: one location, each size checked.
        {65535, "stored-sizes", {name}, 0, all, 0},
        // Method 0 of deflated data fails on its sizes, method 8 on its CRC.
        {65535, "methods", {name}, 0,
         name + ": wrong size\n" + name +
             ": unsupported compression methods 1, 2, 3, 4, 5 and 65528 more (65533 records)\n" + name +
             ": checksum mismatch\n",
         0},
        // Method 8 of stored data is another location, tried after method 0 failed there: the
        // stored bytes read as a deflate stream go wrong in their first block.
        {65535, "stored-methods", {name}, 0,
         name + ": checksum mismatch\n" + name +
             ": unsupported compression methods 1, 2, 3, 4, 5 and 65528 more (65533 records)\n" + name +
             ": cannot decompress\n",
         0, 2},
        {1001, "crcs", {name, other}, 0,
         name + ": checksum mismatch (501 records)\n" + other + ": checksum mismatch (500 records)\n", 0},
        {4, "cut", {name, other}, 0, name + ": cannot decompress (2 records)\n", 1},
        {1000, "right", {name}, 0x1000, name + ": cannot write: " + std::strerror(EFBIG) + " (1000 records)\n", 0},
        {1000, "right", {name, other}, 0, "", 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.lines);
        fs::remove_all(rom.path());
        fs::create_directory(rom.path());
        ASSERT_TRUE(testsupport::make_repeated_zip(rom.file("hostile.zip"), source, c.records, c.kind, c.names));
        std::string err;
        u64 decoded = 0;
        int written = 0;
        {
            std::unique_ptr<testsupport::FileSizeLimit> limit(c.limit ? new testsupport::FileSizeLimit(c.limit) : nullptr);
            written = extract_rom_zips(rom.path(), err, &decoded);
        }
        EXPECT_EQ(err.size() > 4096 ? err.substr(0, 4096) + "..." : err, c.lines);
        EXPECT_EQ(decoded, c.decodes);
        EXPECT_EQ(written, c.written);
    }
    EXPECT_EQ(read_bytes(rom.file(other)), data);
}

// A small archive of entries that inflate a thousand to one (zeros), named by the prefix of the
// set's files and by two of its files: a start adds nothing to the folder.
TEST_F(ZipExtract, AHostileArchiveAddsNothingToTheFolderAtAStart) {
    std::string zeros = src.file("zeros");
    write_bytes(zeros, std::vector<u8>(size_t(1) << 20, 0));
    std::vector<std::string> args;
    for (int i = 0; i < 100; ++i) args.push_back("804213-9" + std::to_string(100 + i) + ".x=" + zeros);
    args.push_back("804213-1121.6a=" + zeros);
    args.push_back("kyx-eeprom.bin=" + zeros);
    zip("hostile.zip", args);
    EXPECT_LT(fs::file_size(rom.file("hostile.zip")), 200000u);

    RomSet set;
    std::string err;
    EXPECT_FALSE(set.load(rom.path(), err));
    EXPECT_EQ(err, "missing ROM file: " + rom.file("804213-3126.7lm"));
    u64 added = 0;
    for (auto const& e : fs::directory_iterator(rom.path()))
        if (e.path().filename() != "hostile.zip") added += e.file_size();
    EXPECT_EQ(added, 0u);

    // The load keeps what the extraction said, for the programs' logs.
    std::string const said = std::string("804213-1121.6a") + TOO_LARGE + "\n" +
                             "kyx-eeprom.bin: larger than the ROM set's file (over 512 bytes)\n"
                             "hostile.zip: skipped 100 entries that are not ROM-set files: 804213-9100.x, "
                             "804213-9101.x, 804213-9102.x, 804213-9103.x, 804213-9104.x and 95 more\n";
    EXPECT_EQ(set.extraction_notes, said);
    err.clear();
    EXPECT_EQ(extract(err), 0);
    EXPECT_EQ(err, said);
}

TEST_F(ZipExtract, FirstCopyInByteOrderOfArchivesWinsAndAFailedCopyLetsTheNextOneIn) {
    std::string const name = "804213-1121.6a";
    std::vector<u8> first(0x8000, 0x11), second(0x8000, 0x22);
    // "B.zip" sorts before "a.zip".
    zip("B.zip", {entry(name, first)});
    zip("a.zip", {entry(name, second)});
    std::string err;
    EXPECT_EQ(extract(err), 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_bytes(rom.file(name)), first);

    fs::remove(rom.file(name));
    zip("B.zip", {entry(name, first), "--set", name + ":crc=" + std::to_string(rom_crc32(first.data(), 1))});
    EXPECT_EQ(extract(err), 1);
    EXPECT_EQ(err, name + " in B.zip: checksum mismatch, a later copy was used\n");
    EXPECT_EQ(read_bytes(rom.file(name)), second);
}

// A copy that fails leaves nothing behind, so a later copy of the same name is still tried, in
// the same archive too: two records of one file at two data locations, the first with a wrong
// CRC and the second right, each stored or deflated. Each location is decoded once.
TEST_F(ZipExtract, ARightCopyAfterAWrongOneInTheSameArchiveIsWritten) {
    std::string const name = "804213-1121.6a";
    std::vector<u8> const bytes = rom_file_bytes(rom_row(name));
    for (std::string first : {"deflated", "stored"})
        for (std::string second : {"deflated", "stored"}) {
            SCOPED_TRACE(first + " then " + second);
            fs::remove(rom.file(name));
            fs::remove(rom.file("a.zip"));
            zip("a.zip",
                {entry("old/" + name, bytes, first), entry(name, bytes, second), "--set", "old/" + name + ":crc=1"});
            std::string err;
            u64 decoded = 0;
            EXPECT_EQ(extract_rom_zips(rom.path(), err, &decoded), 1);
            EXPECT_EQ(err, name + " in a.zip: checksum mismatch, a later copy was used\n");
            EXPECT_EQ(decoded, 2u);
            EXPECT_EQ(read_bytes(rom.file(name)), bytes);
        }
}

// The bound on what one archive's decodes may take and give leaves room for a wrong copy and a
// right one of every file: the whole set, each file first with a wrong CRC, is written whole.
// The files are zeros, deflated a thousand to one, so that what their decodes give is nearly
// all of what they cost and the archive's own size adds little to the bound.
TEST_F(ZipExtract, EveryFileOfTheSetAfterAWrongCopyOfItIsWritten) {
    std::vector<std::string> args;
    for (int row = 0; row < ROM_FILE_COUNT; ++row) {
        std::string const bad = std::string("bad/") + ROM_FILES[row].name;
        args.push_back(entry(bad, rom_file_bytes(row, testsupport::Fill::zero)));
        args.insert(args.end(), {"--set", bad + ":crc=1"});
    }
    for (int row = 0; row < ROM_FILE_COUNT; ++row)
        args.push_back(entry(ROM_FILES[row].name, rom_file_bytes(row, testsupport::Fill::zero)));
    zip("set.zip", args);
    std::string err, want;
    for (int row = 0; row < ROM_FILE_COUNT; ++row)
        want += std::string(ROM_FILES[row].name) + " in set.zip: checksum mismatch, a later copy was used\n";
    EXPECT_EQ(extract(err), ROM_FILE_COUNT);
    EXPECT_EQ(err, want);
    for (int row = 0; row < ROM_FILE_COUNT; ++row)
        EXPECT_EQ(read_bytes(rom.file(ROM_FILES[row].name)), rom_file_bytes(row, testsupport::Fill::zero))
            << ROM_FILES[row].name;
}

// Records at as many data locations as there are records, each record's CRC wrong: 2,000 local
// headers whose data is 64 KiB of stored bytes one byte further on each, where every location
// takes 64 KiB of CRC (131 MB in all); and 2,000 local headers each with its own copy of 64 KiB
// of zeros deflated, where every decode takes its compressed bytes and gives 64 KiB. Decoding
// stops at the archive's bound, twice its size and twice the size of the one file it names, and
// one line says how many records were not tried.
TEST_F(ZipExtract, AnArchiveOfManyDataLocationsEndsAtItsBound) {
    std::string const name = "804213-3128.6fh";  // 64 KiB
    int const records = 2000;
    struct Case {
        char const* kind;
        std::vector<u8> bytes;
    } const cases[] = {{"stored-spread", noise(0x10000, 1)}, {"apart", std::vector<u8>(0x10000, 0)}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string const source = src.file("entry");
        write_bytes(source, c.bytes);
        ASSERT_TRUE(testsupport::make_repeated_zip(rom.file("hostile.zip"), source, records, c.kind, {name}));
        std::vector<u8> const archive = read_bytes(rom.file("hostile.zip"));
        ASSERT_GT(archive.size(), 22u);
        u64 const compressed = u64(archive[18]) | u64(archive[19]) << 8 | u64(archive[20]) << 16 | u64(archive[21]) << 24;
        bool const stored = std::string(c.kind).rfind("stored-", 0) == 0;
        u64 const cost = stored ? 0x10000 : compressed + 0x10000;  // of one decode
        u64 const bound = 2 * archive.size() + 2 * 0x10000;
        u64 const decodes = (bound + cost - 1) / cost;
        ASSERT_LT(decodes, u64(records));
        std::string err;
        u64 decoded = 0;
        EXPECT_EQ(extract_rom_zips(rom.path(), err, &decoded), 0);
        EXPECT_EQ(decoded, decodes);
        EXPECT_EQ(err, name + ": checksum mismatch (" + std::to_string(decodes) + " records)\n" +
                           "hostile.zip: not decoded, past the archive's bound of " + std::to_string(bound) +
                           " decoded bytes (" + std::to_string(records - decodes) + " records)\n");
        EXPECT_FALSE(fs::exists(rom.file(name)));
    }
}

// Records at as many data locations as there are records, each its own local header holding an
// empty deflate block and a wrong CRC: each decode takes 2 bytes of the bound, and all of them
// are tried. What they keep stays within a few times the archive's size, which bounds the
// extraction's address space (in a sanitized build only its time is bounded).
TEST_F(ZipExtract, AnArchiveOfManyEmptyStreamsKeepsNoMoreThanItsSize) {
    std::string const name = "804213-1121.6a", empty = src.file("empty");
    write_bytes(empty, {});
    int const records = 10000;
    ASSERT_TRUE(testsupport::make_repeated_zip(rom.file("hostile.zip"), empty, records, "apart", {name}));
    u64 const allowed = 16 * fs::file_size(rom.file("hostile.zip")) + (u64(16) << 20);
    testsupport::BoundedRun r = testsupport::run_bounded(
        [&] {
            std::string err;
            u64 decoded = 0;
            extract_rom_zips(rom.path(), err, &decoded);
            return std::to_string(decoded) + " decoded\n" + err;
        },
        60, testsupport::address_space_in_use() + allowed);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << "the extraction took more than " << allowed << " bytes";
    EXPECT_EQ(r.out, "10000 decoded\n" + name + ": checksum mismatch (10000 records)\n");
    EXPECT_FALSE(fs::exists(rom.file(name)));
}

TEST_F(ZipExtract, AnExistingFileIsNeverReplaced) {
    std::string const name = "804213-1121.6a";
    write_bytes(rom.file(name), {9, 9});
    zip("a.zip", {rom_entry(name)});
    std::string err;
    EXPECT_EQ(extract(err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_bytes(rom.file(name)), (std::vector<u8>{9, 9}));
}

TEST_F(ZipExtract, PlantedSymbolicLinksAreNotWrittenThrough) {
    TempDir outside;
    write_bytes(outside.file("victim"), {7});
    fs::create_symlink(outside.file("victim"), rom.file("804213-1121.6a"));
    fs::create_symlink(outside.file("created"), rom.file("804213-1122.6b"));  // dangling
    zip("a.zip", {rom_entry("804213-1121.6a"), rom_entry("804213-1122.6b"), rom_entry("804213-1123.7a")});

    std::string err;
    EXPECT_EQ(extract(err), 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_bytes(outside.file("victim")), (std::vector<u8>{7}));
    EXPECT_FALSE(fs::exists(outside.file("created")));
    EXPECT_TRUE(fs::is_symlink(rom.file("804213-1121.6a")));
    EXPECT_TRUE(fs::is_symlink(rom.file("804213-1122.6b")));
    EXPECT_EQ(read_bytes(rom.file("804213-1123.7a")), rom_file_bytes(rom_row("804213-1123.7a")));
}

// Each damaged entry gives one message line and leaves nothing in the folder.
TEST_F(ZipExtract, DamagedEntriesReportOneLineEachAndWriteNothing) {
    std::vector<u8> content = rom_file_bytes(rom_row("804213-1121.6a"));
    std::vector<u8> packable(0x8000, 0x41);  // compresses well: its deflated data is short
    struct Case {
        char const* why;
        std::vector<std::string> args;  // after the entry
        std::string method;
        bool compressible;
        std::string message;
    };
    std::vector<Case> cases = {
        {"crc", {"--set", "E:crc=0x12345678"}, "deflated", false, ": checksum mismatch"},
        {"stored sizes differ", {"--set", "E:size=0x7FFF"}, "stored", false, ": wrong size"},
        {"output passes the declared size", {"--set", "E:size=0x4000"}, "deflated", true, ": wrong size"},
        {"declared size past the file's", {"--set", "E:size=0xFFFFFFFF"}, "deflated", true, TOO_LARGE},
        // Refused on the declared size alone: the broken stream is never decoded.
        {"declared size past the file's, stream cut short", {"--set", "E:size=0x8001", "--set", "E:csize=4"},
         "deflated", true, TOO_LARGE},
        {"deflate stream cut short", {"--set", "E:csize=4"}, "deflated", true, ": cannot decompress"},
        {"data past the archive's end", {"--set", "E:csize=0xFFFFFFF0"}, "stored", false, ": truncated"},
        {"local header past the end", {"--set", "E:offset=0xFFFFFFF0"}, "stored", false, ": bad zip entry"},
        {"local header not signed", {"--set", "E:offset=1"}, "stored", false, ": bad zip entry"},
        {"bzip2", {}, "bzip2", false, ": unsupported compression method 12"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        std::string const name = "804213-1121.6a";
        std::vector<std::string> args{entry(name, c.compressible ? packable : content, c.method)};
        for (std::string a : c.args) {
            if (a.rfind("E:", 0) == 0) a = name + a.substr(1);
            args.push_back(a);
        }
        fs::remove(rom.file("a.zip"));
        zip("a.zip", args);
        std::string err;
        EXPECT_EQ(extract(err), 0);
        EXPECT_EQ(err, name + c.message + "\n");
        EXPECT_EQ(listing(), std::vector<std::string>{"a.zip"});
    }
}

// Consistent entries (sizes and CRC agree) are written up to their row's size: a ROM file that is
// too short is left for the load to name. Past the size the entry is refused undecoded and a
// later copy still serves.
TEST_F(ZipExtract, EntriesUpToTheirRowsSizeAreWritten) {
    auto bytes = [](size_t n) { return std::vector<u8>(n, 0x5A); };
    struct Case {
        char const* name;
        size_t size;
        char const* method;
        bool written;
    };
    std::vector<Case> cases = {
        {"804213-1121.6a", 0x8000, "deflated", true},
        {"804213-1122.6b", 0x7FFF, "stored", true},
        {"804213-1123.7a", 0x8001, "stored", false},
        {"kyx-eeprom.bin", 0x201, "deflated", false},
        {"804213-3128.6fh", 0x10001, "deflated", false},
    };
    std::vector<std::string> args;
    for (Case const& c : cases) args.push_back(entry(c.name, bytes(c.size), c.method));
    args.push_back(entry("small/kyx-eeprom.bin", bytes(3)));
    zip("a.zip", args);

    std::string err;
    EXPECT_EQ(extract(err), 3);
    EXPECT_EQ(err,
              "804213-1123.7a: larger than the ROM set's file (over 32768 bytes)\n"
              "kyx-eeprom.bin in a.zip: larger than the ROM set's file (over 512 bytes), a later copy was used\n"
              "804213-3128.6fh: larger than the ROM set's file (over 65536 bytes)\n");
    for (Case const& c : cases) {
        if (c.name == std::string("kyx-eeprom.bin")) continue;
        std::error_code ec;
        EXPECT_EQ(fs::file_size(rom.file(c.name), ec), c.written ? c.size : u64(-1)) << c.name;
    }
    EXPECT_EQ(read_bytes(rom.file("kyx-eeprom.bin")), bytes(3));
}

// A FIFO without a writer and a link to an endless device, both named like archives, are
// passed over at once; the archive behind them still serves.
TEST_F(ZipExtract, ArchivesThatAreNotRegularFilesAreSkippedWithOneLine) {
    ASSERT_EQ(::mkfifo(rom.file("a.zip").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", rom.file("b.zip"));
    zip("c.zip", {rom_entry("804213-3126.7lm")});

    alarm(20);  // a blocking open would otherwise hang the suite
    EXPECT_TRUE(rom_folder_usable(rom.path()));
    std::string err;
    EXPECT_EQ(extract(err), 1);
    alarm(0);
    EXPECT_EQ(err, "a.zip: not a regular file\nb.zip: not a regular file\n");
    EXPECT_TRUE(fs::exists(rom.file("804213-3126.7lm")));
}

// Sparse files: nothing of an archive over the bound is read; one at the bound is.
TEST_F(ZipExtract, ArchivesLargerThanAnyRomSetArchiveAreRefusedUnread) {
    size_t const bound = 13995096;  // the whole set stored with the longest headers ZIP allows
    for (auto [name, size] : {std::pair<char const*, u64>{"a.zip", 3ull << 30}, {"b.zip", bound + 1},
                              {"c.zip", bound}}) {
        write_bytes(rom.file(name), {});
        fs::resize_file(rom.file(name), size);
    }
    std::string err;
    EXPECT_EQ(extract(err), 0);
    std::string const refused = ": larger than any ROM-set archive (over 13995096 bytes)\n";
    EXPECT_EQ(err, "a.zip" + refused + "b.zip" + refused + "c.zip: not a readable zip file\n");
    EXPECT_FALSE(rom_folder_usable(rom.path()));
}

TEST_F(ZipExtract, UnreadableArchivesAreReportedAndTheOthersStillServe) {
    std::string const name = "804213-1121.6a";
    testsupport::write_text(rom.file("notes.zip"), "not an archive at all");
    fs::create_directory(rom.file("folder.zip"));
    zip("c.zip", {rom_entry("804213-1122.6b"), "--eocd", "cd_offset=0x7FFFFFFF"});
    zip("d.zip", {rom_entry("804213-1123.7a"), "--eocd", "total=2"});
    zip("e.zip", {rom_entry(name)});
    std::vector<u8> cut = read_bytes(rom.file("e.zip"));
    cut.resize(cut.size() - 10);
    write_bytes(rom.file("cut.zip"), cut);
    zip("z.zip", {rom_entry("804213-1124.7b")});

    std::string err;
    EXPECT_EQ(extract(err), 2);
    EXPECT_EQ(err,
              "c.zip: not a readable zip file\n"
              "cut.zip: not a readable zip file\n"
              "d.zip: not a readable zip file\n"
              "folder.zip: is a folder\n"
              "notes.zip: not a readable zip file\n");
    EXPECT_TRUE(fs::exists(rom.file(name)));
    EXPECT_TRUE(fs::exists(rom.file("804213-1124.7b")));
}

TEST_F(ZipExtract, EndRecordIsFoundBehindALongestCommentButNoFurther) {
    zip("a.zip", {rom_entry("804213-1121.6a"), "--comment", "65535"});
    zip("b.zip", {rom_entry("804213-1122.6b"), "--comment", "65535", "--trailing", "1"});
    std::string err;
    EXPECT_EQ(extract(err), 1);
    EXPECT_EQ(err, "b.zip: not a readable zip file\n");
    EXPECT_TRUE(fs::exists(rom.file("804213-1121.6a")));
}

TEST_F(ZipExtract, ArchiveExtensionIsCaseInsensitiveButABareDotZipIsNoArchive) {
    zip("Mixed.Zip", {rom_entry("804213-1121.6a")});
    zip(".zip", {rom_entry("804213-1122.6b")});
    std::string err;
    EXPECT_EQ(extract(err), 1);
    EXPECT_EQ(err, "");
    EXPECT_FALSE(fs::exists(rom.file("804213-1122.6b")));
}

TEST_F(ZipExtract, AFailedWriteLeavesNoFileThatWouldBlockTheNextTry) {
    std::string const name = "804213-1121.6a";
    zip("a.zip", {rom_entry(name)});
    std::string err;
    {
        testsupport::FileSizeLimit limit(0x1000);  // below the file's 0x8000 bytes
        EXPECT_EQ(extract(err), 0);
    }
    EXPECT_EQ(err, name + ": cannot write: " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"a.zip"});

    err.clear();
    EXPECT_EQ(extract(err), 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_bytes(rom.file(name)), rom_file_bytes(rom_row(name)));
}

TEST_F(ZipExtract, MissingFolderGivesNothing) {
    std::string err;
    EXPECT_EQ(extract_rom_zips(rom.file("absent"), err), 0);
    EXPECT_EQ(err, "");
    EXPECT_FALSE(rom_folder_usable(rom.file("absent")));
}

TEST_F(ZipExtract, FolderIsUsableWithTheFirstProgramFileLooseOrListed) {
    EXPECT_FALSE(rom_folder_usable(rom.path()));
    testsupport::write_text(rom.file("junk.zip"), "junk");
    zip("other.zip", {rom_entry("804213-3127.7mn")});
    EXPECT_FALSE(rom_folder_usable(rom.path()));

    // Listed inside a folder of the archive, with a bad CRC: still usable, and nothing extracted.
    zip("set.zip", {entry("roms/804213-3126.7lm", rom_file_bytes(0)), "--set", "roms/804213-3126.7lm:crc=1"});
    EXPECT_TRUE(rom_folder_usable(rom.path()));
    EXPECT_FALSE(fs::exists(rom.file("804213-3126.7lm")));

    TempDir loose;
    write_bytes(loose.file("804213-3126.7lm"), {});
    EXPECT_TRUE(rom_folder_usable(loose.path()));
}

}  // namespace
