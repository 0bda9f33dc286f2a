// The reader of files a user names: what is not a regular file and what is over the limit are
// refused at once with their reason; regular files are read whole.
#include "board/readfile.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace testsupport;

TEST(ReadUserFile, RefusesWhatIsNotARegularFileAtOnce) {
    TempDir dir;
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(write_text(dir.file("big"), std::string(4097, 'x')));
    struct Case {
        std::string path;
        u64 max;
        ReadFailure failure;
        std::string reason;
    } const cases[] = {
        {fifo, 1 << 20, ReadFailure::not_file, "not a regular file"},
        {"/dev/zero", 1 << 20, ReadFailure::not_file, "not a regular file"},
        {dir.path(), 1 << 20, ReadFailure::not_file, "is a folder"},
        {dir.file("big"), 4096, ReadFailure::too_large, "larger than 4 KiB"},
        {dir.file("big"), 4000, ReadFailure::too_large, "larger than 4000 bytes"},
        {dir.file("none"), 1 << 20, ReadFailure::missing, "No such file or directory"},
        {dir.file("big") + "/x", 1 << 20, ReadFailure::missing, "Not a directory"},
    };
    for (Case const& c : cases) {
        std::string reason;
        std::vector<u8> out{1, 2, 3};
        ReadFailure failure = ReadFailure::none;
        bool ok = true;
        ASSERT_TRUE(returns_despite_fifo(fifo, [&] { ok = read_user_file(c.path, c.max, out, reason, &failure); }))
            << c.path;
        EXPECT_FALSE(ok) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        EXPECT_EQ(failure, c.failure) << c.path;
        EXPECT_TRUE(out.empty()) << c.path;
    }
}

TEST(ReadUserFile, ReadsRegularFilesUpToTheLimitThroughLinks) {
    TempDir dir;
    std::string text(70000, 'a');
    text[69999] = 'z';
    ASSERT_TRUE(write_text(dir.file("f"), text));
    ASSERT_EQ(::symlink("f", dir.file("link").c_str()), 0);
    ASSERT_TRUE(write_text(dir.file("empty"), ""));
    for (std::string name : {"f", "link"}) {
        std::string out, reason;
        EXPECT_TRUE(read_user_file(dir.file(name), text.size(), out, reason)) << reason;
        EXPECT_EQ(out, text);
    }
    std::string out = "old", reason;
    EXPECT_TRUE(read_user_file(dir.file("empty"), 0, out, reason)) << reason;
    EXPECT_EQ(out, "");

    // A file opened at one size and grown past the limit before it is read is refused.
    UserFile f;
    ASSERT_TRUE(f.open(dir.file("f"), 80000, reason)) << reason;
    ASSERT_TRUE(write_text(dir.file("f"), std::string(90000, 'b')));  // same file, rewritten
    std::vector<u8> bytes;
    EXPECT_FALSE(f.read_all(bytes, reason));
    EXPECT_EQ(reason, "larger than 80000 bytes");
    u8 b[4];
    EXPECT_EQ(f.read_at(89998, b, 4), 2u);
}

TEST(ReadUserFile, SizeText) {
    EXPECT_EQ(size_text(1), "1 byte");
    EXPECT_EQ(size_text(512), "512 bytes");
    EXPECT_EQ(size_text(65536), "64 KiB");
    EXPECT_EQ(size_text(16 << 20), "16 MiB");
    EXPECT_EQ(size_text(u64(2) << 30), "2 GiB");
    EXPECT_EQ(size_text((1 << 20) + 1), "1048577 bytes");
}
