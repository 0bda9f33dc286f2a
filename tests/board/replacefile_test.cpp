// The replace-file helper every saver uses: permission bits, symbolic links, failures at each
// stage leaving the old file byte for byte and no temporary, and savers running at once.
#include "board/replacefile.h"
#include "board/romzip.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

bool save(std::string const& path, std::string const& text, std::string& err) {
    return replace_file(path, text.data(), text.size(), err);
}

unsigned mode_of(std::string const& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFFFFF;
}

}  // namespace

TEST(ReplaceFile, WritesInPiecesAndKeepsPermissionBits) {
    TempDir dir;
    std::string path = dir.file("notes.txt");
    ASSERT_TRUE(write_text(path, "old"));
    for (unsigned mode : {0600u, 0640u, 0755u, 0444u}) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ReplacingFile f;
        std::string err;
        ASSERT_TRUE(f.open(path, err)) << err;
        f.write("hello ", 6);
        f.write("world", 5);
        f.write_at(0, "J", 1);  // a header filled in last, as the WAV writer does
        f.write("!", 1);
        ASSERT_TRUE(f.commit(err)) << err;
        EXPECT_EQ(read_text(path), "Jello world!");
        EXPECT_EQ(mode_of(path), mode) << std::oct << mode;
        EXPECT_EQ(f.failed_stage(), ReplacingFile::Stage::none);
    }
    EXPECT_EQ(folder_entries(dir.path()), Names{"notes.txt"});

    // A new file gets 0666 less the umask.
    mode_t old_mask = ::umask(027);
    std::string err;
    bool saved = save(dir.file("new.txt"), "x", err);
    ::umask(old_mask);
    ASSERT_TRUE(saved) << err;
    EXPECT_EQ(mode_of(dir.file("new.txt")), 0640u);
}

TEST(ReplaceFile, SymbolicLinksAreReplacedAtTheirDestination) {
    TempDir dir;
    fs::create_directories(dir.file("links"));
    fs::create_directories(dir.file("real"));
    ASSERT_TRUE(write_text(dir.file("real/song.txt"), "old"));
    ::chmod(dir.file("real/song.txt").c_str(), 0600);
    // links/song.txt -> links/hop.txt -> ../real/song.txt (both relative to their own folder)
    fs::create_symlink("../real/song.txt", dir.file("links/hop.txt"));
    fs::create_symlink("hop.txt", dir.file("links/song.txt"));
    fs::create_symlink(dir.file("real/new.txt"), dir.file("links/dangling.txt"));

    std::string err;
    ASSERT_TRUE(save(dir.file("links/song.txt"), "new", err)) << err;
    EXPECT_TRUE(fs::is_symlink(dir.file("links/song.txt")));
    EXPECT_TRUE(fs::is_symlink(dir.file("links/hop.txt")));
    EXPECT_EQ(read_text(dir.file("real/song.txt")), "new");
    EXPECT_EQ(mode_of(dir.file("real/song.txt")), 0600u);

    // A dangling link: the file is created where it points.
    ASSERT_TRUE(save(dir.file("links/dangling.txt"), "made", err)) << err;
    EXPECT_TRUE(fs::is_symlink(dir.file("links/dangling.txt")));
    EXPECT_EQ(read_text(dir.file("real/new.txt")), "made");

    EXPECT_EQ(folder_entries(dir.file("links")), (Names{"dangling.txt", "hop.txt", "song.txt"}));
    EXPECT_EQ(folder_entries(dir.file("real")), (Names{"new.txt", "song.txt"}));

    // A loop of links is refused.
    fs::create_symlink("loop2", dir.file("links/loop1"));
    fs::create_symlink("loop1", dir.file("links/loop2"));
    EXPECT_FALSE(save(dir.file("links/loop1"), "x", err));
    EXPECT_EQ(err, "cannot write " + dir.file("links/loop1") + ": " + std::strerror(ELOOP));
}

// A file opened to be created takes its target only where nothing stands, by the target's own
// name: a file, a link (dangling too) or a folder there at open, or something that appears there
// before the commit, is kept as it is, with EEXIST and no temporary left.
TEST(ReplaceFile, ACreatedFileNeverReplacesWhatStandsAtItsName) {
    TempDir dir;
    ASSERT_TRUE(write_text(dir.file("file"), "old"));
    fs::create_symlink(dir.file("elsewhere"), dir.file("dangling"));
    fs::create_directory(dir.file("folder"));
    struct Case {
        char const* name;
        bool appears;  // a file is put there after open
    } const cases[] = {{"file", false}, {"dangling", false}, {"folder", false}, {"late", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = dir.file(c.name);
        ReplacingFile file;
        std::string err;
        bool opened = file.open(path, err, ReplacingFile::Mode::create);
        EXPECT_EQ(opened, c.appears) << err;
        if (opened) {
            ASSERT_TRUE(write_text(path, "old"));
            file.write("new", 3);
            EXPECT_FALSE(file.commit(err));
            EXPECT_EQ(file.failed_stage(), ReplacingFile::Stage::replace);
        }
        EXPECT_EQ(file.failed_errno(), EEXIST);
        EXPECT_EQ(err, (c.appears ? "write failed: " : "cannot write ") + path + ": " + std::strerror(EEXIST));
    }
    EXPECT_EQ(read_text(dir.file("file")), "old");
    EXPECT_EQ(read_text(dir.file("late")), "old");
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
    EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
    EXPECT_EQ(folder_entries(dir.path()), (Names{"dangling", "file", "folder", "late"}));

    std::string err;
    ReplacingFile file;
    ASSERT_TRUE(file.open(dir.file("new"), err, ReplacingFile::Mode::create)) << err;
    file.write("made", 4);
    ASSERT_TRUE(file.commit(err)) << err;
    EXPECT_EQ(read_text(dir.file("new")), "made");
}

TEST(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporary) {
    TempDir dir;
    std::string path = dir.file("data.bin");
    std::vector<u8> old(1000);
    for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<u8>(i * 7);
    ASSERT_TRUE(write_bytes(path, old));
    std::string big(3000, 'n');
    std::string err;

    // A write that fails in the middle (a full disk, simulated with the file size limit).
    {
        FileSizeLimit limit(4096);
        ReplacingFile f;
        ASSERT_TRUE(f.open(path, err)) << err;
        f.write(big.data(), big.size());
        f.write(big.data(), big.size());
        f.write("more", 4);  // ignored after the failure
        EXPECT_FALSE(f.commit(err));
    }
    EXPECT_EQ(err, "write failed: " + path + ": " + std::strerror(EFBIG) + "; the old file is kept");
    EXPECT_EQ(read_bytes(path), old);
    EXPECT_EQ(folder_entries(dir.path()), Names{"data.bin"});
    // Without an old file the message says nothing of one.
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(save(dir.file("new.bin"), big + big, err));
    }
    EXPECT_EQ(err, "write failed: " + dir.file("new.bin") + ": " + std::strerror(EFBIG));
    EXPECT_EQ(folder_entries(dir.path()), Names{"data.bin"});

    // The class reports where and why.
    {
        FileSizeLimit limit(10);
        ReplacingFile f;
        ASSERT_TRUE(f.open(path, err));
        f.write(big.data(), big.size());
        EXPECT_FALSE(f.commit(err));
        EXPECT_EQ(f.failed_stage(), ReplacingFile::Stage::write);
        EXPECT_EQ(f.failed_errno(), EFBIG);
    }

    // The rename fails: a folder took the target's place after open. It stays, nothing else.
    {
        ReplacingFile f;
        std::string moved = dir.file("moved.txt");
        ASSERT_TRUE(write_text(moved, "keep"));
        ASSERT_TRUE(f.open(moved, err));
        f.write("x", 1);
        fs::remove(moved);
        fs::create_directories(moved + "/inside");
        EXPECT_FALSE(f.commit(err));
        EXPECT_EQ(err, "write failed: " + moved + ": " + std::strerror(EISDIR));
        EXPECT_EQ(f.failed_stage(), ReplacingFile::Stage::replace);
        EXPECT_TRUE(fs::is_directory(moved + "/inside"));
        fs::remove_all(moved);
    }

    // A file dropped before commit removes its temporary and leaves the target.
    {
        ReplacingFile f;
        ASSERT_TRUE(f.open(path, err));
        f.write(big.data(), big.size());
        EXPECT_EQ(folder_entries(dir.path()).size(), 2u);
    }
    EXPECT_EQ(read_bytes(path), old);
    EXPECT_EQ(folder_entries(dir.path()), Names{"data.bin"});

    // Targets that are no regular file, and a missing folder, are refused at open.
    fs::create_directories(dir.file("folder.bin/inside"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.bin").c_str(), 0600), 0);
    struct Refused {
        std::string target, reason;
    };
    for (Refused const& r : {Refused{dir.file("folder.bin"), std::strerror(EISDIR)},
                             Refused{dir.file("pipe.bin"), "not a regular file"},
                             Refused{dir.file("missing/x.bin"), std::strerror(ENOENT)}}) {
        ReplacingFile f;
        EXPECT_FALSE(f.open(r.target, err)) << r.target;
        EXPECT_EQ(err, "cannot write " + r.target + ": " + r.reason);
        EXPECT_EQ(f.failed_stage(), ReplacingFile::Stage::open);
        EXPECT_FALSE(f.commit(err));
        EXPECT_EQ(err, "cannot write " + r.target + ": " + r.reason);
    }
    EXPECT_TRUE(fs::is_directory(dir.file("folder.bin/inside")));
    EXPECT_TRUE(fs::is_fifo(dir.file("pipe.bin")));
    EXPECT_EQ(folder_entries(dir.path()), (Names{"data.bin", "folder.bin", "pipe.bin"}));
    EXPECT_EQ(read_bytes(path), old);
}

// A caller that checked the file it replaces has it replaced only while it is as seen: the file
// changed between the check (and the open) and the commit stays as it is now, whether its size or
// only its bytes changed, and so does anything that took its place. A link is never followed: the
// file seen moved away with a link to it left at its name stays as it is, the link too.
TEST(ReplaceFile, ACheckedFileIsReplacedOnlyWhileItIsAsSeen) {
    static std::string const seen_text = "walk sheet v1";
    FileSeen const seen{seen_text.size(), rom_crc32(reinterpret_cast<u8 const*>(seen_text.data()), seen_text.size())};
    auto moved_behind_a_link = [](std::string const& p) {
        fs::rename(p, p + ".mine");
        fs::create_symlink(p + ".mine", p);
    };
    struct Case {
        char const* what;
        std::function<void(std::string const& path)> change;  // between open and commit
        bool replaced;
        FileSeen seen;
        bool before_open = false;  // the change comes between the check and the open
        bool identity = false;     // seen with its device and inode too
    } const cases[] = {
        {"unchanged", [](std::string const&) {}, true, seen},
        {"the same size, other bytes", [](std::string const& p) { ASSERT_TRUE(write_text(p, "walk sheet v2")); }, false, seen},
        {"another size", [](std::string const& p) { ASSERT_TRUE(write_text(p, "my drawing")); }, false, seen},
        {"removed", [](std::string const& p) { fs::remove(p); }, false, seen},
        {"a link in its place",
         [](std::string const& p) {
             ASSERT_TRUE(write_text(p + ".mine", seen_text));
             fs::remove(p);
             fs::create_symlink(p + ".mine", p);
         },
         false, seen},
        {"seen by its size alone, other bytes", [](std::string const& p) { ASSERT_TRUE(write_text(p, "walk sheet v2")); },
         true, FileSeen{seen.size, 0, false}},
        {"moved away behind a link before the open", moved_behind_a_link, false, seen, true},
        {"moved away behind a link after the open", moved_behind_a_link, false, seen},
        {"seen with its identity, unchanged", [](std::string const&) {}, true, seen, false, true},
        {"the same bytes in a file put in its place",
         [](std::string const& p) {
             ASSERT_TRUE(write_text(p + ".new", seen_text));
             fs::rename(p + ".new", p);
         },
         false, seen, false, true},
        {"seen with its identity, moved away behind a link", moved_behind_a_link, true, seen, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string const path = dir.file("walk.png");
        ASSERT_TRUE(write_text(path, seen_text));
        FileSeen as_seen = c.seen;
        if (c.identity) {
            ASSERT_TRUE(see_file(path, as_seen));
        }
        if (c.before_open) c.change(path);
        ReplacingFile f;
        std::string err;
        ASSERT_TRUE(f.open(path, err)) << err;
        f.only_over(as_seen);
        f.write("new sheet", 9);
        if (!c.before_open) c.change(path);
        std::string const before = fs::exists(path) ? read_text(path) : "(none)";
        bool const is_link = fs::is_symlink(path);
        EXPECT_EQ(f.commit(err), c.replaced) << err;
        std::string const now = fs::exists(path) ? read_text(path) : "(none)";
        if (c.replaced) {
            EXPECT_EQ(now, "new sheet");
            continue;
        }
        EXPECT_EQ(f.failed_stage(), ReplacingFile::Stage::changed);
        EXPECT_EQ(err, "write failed: " + path + ": it changed after it was checked; it is kept as it is now");
        EXPECT_EQ(now, before);
        EXPECT_EQ(fs::is_symlink(path), is_link);
        Names want{"walk.png"};
        if (is_link) want.push_back("walk.png.mine");
        if (!fs::exists(path) && !is_link) want.clear();
        EXPECT_EQ(folder_entries(dir.path()), want);  // no temporary left
    }
    // The one-call form the same way.
    TempDir dir;
    std::string const path = dir.file("walk.png");
    ASSERT_TRUE(write_text(path, "walk sheet v2"));
    std::string err;
    EXPECT_FALSE(replace_file(path, "x", 1, err, &seen));
    EXPECT_EQ(read_text(path), "walk sheet v2");
    ASSERT_TRUE(write_text(path, seen_text));
    EXPECT_TRUE(replace_file(path, "x", 1, err, &seen)) << err;
    EXPECT_EQ(read_text(path), "x");
    ASSERT_TRUE(write_text(path, seen_text));
    moved_behind_a_link(path);
    EXPECT_FALSE(replace_file(path, "x", 1, err, &seen));
    EXPECT_EQ(err, "write failed: " + path + ": it changed after it was checked; it is kept as it is now");
    EXPECT_EQ(read_text(path + ".mine"), seen_text);
    EXPECT_TRUE(fs::is_symlink(path));
}

// A folder that exists but makes no file in it (/proc) is not "No such file or directory", which
// the temporary file's creation gives: the reason is the target's, or the folder's.
TEST(ReplaceFile, AFolderThatMakesNoFilesIsNamedForWhatItIs) {
    std::string const version = "/proc/version", fresh = "/proc/kyx-no-such-file";
    ASSERT_TRUE(fs::is_regular_file(version));
    std::string const own = ::access(version.c_str(), W_OK) == 0 ? "its folder takes no new files" : std::strerror(EACCES);
    struct Refused {
        std::string target, message;
    };
    for (Refused const& r : {Refused{version, "cannot write " + version + ": " + own + "; the old file is kept"},
                             Refused{fresh, "cannot write " + fresh + ": its folder takes no new files"}}) {
        ReplacingFile f;
        std::string err;
        EXPECT_FALSE(f.open(r.target, err));
        EXPECT_EQ(err, r.message);
        EXPECT_EQ(f.failed_stage(), ReplacingFile::Stage::open);
    }
    EXPECT_FALSE(fs::exists(fresh));
}

TEST(ReplaceFile, ConcurrentSaversNeverShareATemporary) {
    TempDir dir;
    std::string path = dir.file("shared.txt");
    std::string err;
    ReplacingFile a, b;
    ASSERT_TRUE(a.open(path, err));
    ASSERT_TRUE(b.open(path, err));
    EXPECT_EQ(folder_entries(dir.path()).size(), 2u);  // two temporaries, no target yet
    a.write("first", 5);
    b.write("second", 6);
    ASSERT_TRUE(a.commit(err)) << err;
    EXPECT_EQ(read_text(path), "first");
    ASSERT_TRUE(b.commit(err)) << err;
    EXPECT_EQ(read_text(path), "second");

    // Threads saving the same file over and over: every save succeeds and the file always
    // holds one saver's whole text.
    std::vector<std::string> texts;
    for (int t = 0; t < 8; ++t) texts.push_back(std::string(5000 + 1000 * t, static_cast<char>('a' + t)));
    std::vector<std::thread> savers;
    std::vector<int> failures(texts.size(), 0);
    for (size_t t = 0; t < texts.size(); ++t)
        savers.emplace_back([&, t] {
            std::string e;
            for (int n = 0; n < 20; ++n)
                if (!save(path, texts[t], e)) ++failures[t];
        });
    for (std::thread& s : savers) s.join();
    for (int f : failures) EXPECT_EQ(f, 0);
    std::set<std::string> possible(texts.begin(), texts.end());
    EXPECT_EQ(possible.count(read_text(path)), 1u);
    EXPECT_EQ(folder_entries(dir.path()), Names{"shared.txt"});
}
