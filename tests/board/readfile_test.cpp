// The reader of files a user names: what is not a regular file and what is over the limit are
// refused at once with their reason, and a FIFO or a device is never opened for reading, even
// when swapped in after the check; regular files are read whole, and a read error fails the read.
#include "board/readfile.h"
#include "support/failing_io.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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
    size_t got = 0;
    EXPECT_TRUE(f.read_at(89998, b, 4, got, reason)) << reason;
    EXPECT_EQ(got, 2u);

    // With no limit at all, the grown file is read whole.
    ASSERT_TRUE(f.open(dir.file("f"), UINT64_MAX, reason)) << reason;
    ASSERT_TRUE(write_text(dir.file("f"), std::string(100000, 'c')));
    EXPECT_TRUE(f.read_all(bytes, reason)) << reason;
    EXPECT_EQ(bytes.size(), 100000u);
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == std::string(100000, 'c'));
}

// A read that fails part way is a failure with the system's reason, never a shorter file.
TEST(ReadUserFile, AReadErrorIsNoEndOfTheFile) {
    TempDir dir;
    ASSERT_TRUE(write_text(dir.file("f"), std::string(70000, 'a')));
    std::string const eio = std::strerror(EIO);
    {
        FailingReads fail(1000);
        std::vector<u8> out;
        std::string reason;
        ReadFailure failure = ReadFailure::none;
        EXPECT_FALSE(read_user_file(dir.file("f"), 1 << 20, out, reason, &failure));
        EXPECT_EQ(reason, eio);
        EXPECT_EQ(failure, ReadFailure::error);
        EXPECT_TRUE(out.empty());
    }
    UserFile f;
    std::string reason;
    ASSERT_TRUE(f.open(dir.file("f"), 1 << 20, reason)) << reason;
    std::vector<u8> b(5000);
    size_t got = 0;
    FailingReads fail(1000);
    EXPECT_FALSE(f.read_at(0, b.data(), b.size(), got, reason));
    EXPECT_EQ(got, 1000u);
    EXPECT_EQ(reason, eio);
    EXPECT_EQ(f.failure(), ReadFailure::error);
}

namespace {

// The opens of one file that inotify reports (IN_OPEN), counted from the watch's start: it
// follows the file when it is renamed.
class OpenWatch {
public:
    explicit OpenWatch(std::string const& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, path.c_str(), IN_OPEN);
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    int opens() {
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = read(fd_, buf, sizeof buf)) > 0)
            for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                if (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ++opens_;
        return opens_;
    }

private:
    int fd_;
    int opens_ = 0;
};

// How many opens inotify reports for an open that only locates a file (O_PATH): none on
// recent kernels, one on older ones.
int path_only_opens(std::string const& fifo) {
    OpenWatch watch(fifo);
    int fd = ::open(fifo.c_str(), O_PATH | O_CLOEXEC);
    if (fd >= 0) close(fd);
    return watch.opens();
}

}  // namespace

// A FIFO, or a link to one, is never opened: inotify sees no open of it.
TEST(ReadUserFile, AFifoIsNeverOpened) {
    TempDir dir;
    std::string const fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pipe", dir.file("link").c_str()), 0);
    for (std::string const& path : {fifo, dir.file("link")}) {
        OpenWatch watch(fifo);
        ASSERT_TRUE(watch.ok());
        std::vector<u8> out;
        std::string reason;
        bool ok = true;
        ASSERT_TRUE(returns_despite_fifo(fifo, [&] { ok = read_user_file(path, 1 << 20, out, reason); }));
        EXPECT_FALSE(ok);
        EXPECT_EQ(reason, "not a regular file");
        EXPECT_EQ(watch.opens(), 0) << path;
    }
}

// The path swapped for a FIFO or a device right after it was checked: swapped before the file is
// held, it is refused and not opened for reading; swapped after, the file that was checked is
// read, and what was swapped in is not touched. The device is a node of /dev/zero made here
// where this process may make one, so that its opens can be watched, else a link to /dev/zero.
TEST(ReadUserFile, APathSwappedAfterItsCheckIsNeverOpenedForReading) {
    using Call = SwapAfterCheck::Call;
    TempDir dir;
    std::string const target = dir.file("settings.cfg"), swap = dir.file("swap"), original = "the checked file\n";
    ASSERT_EQ(::mkfifo(dir.file("probe").c_str(), 0600), 0);
    int const path_only = path_only_opens(dir.file("probe"));
    struct Case {
        Call call;
        bool device;   // a device swapped in, else a FIFO
        bool refused;  // else the checked file is read
    } const cases[] = {
        {Call::stat, false, true},
        {Call::stat, true, true},
        {Call::fstat, false, false},
        {Call::fstat, true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.call == Call::stat ? "after the stat, " : "after the first fstat, ") +
                     (c.device ? "a device" : "a FIFO"));
        ASSERT_TRUE(write_text(target, original));
        std::filesystem::remove(swap);
        bool watched = true;  // the opens of what is swapped in can be counted
        if (!c.device)
            ASSERT_EQ(::mkfifo(swap.c_str(), 0600), 0);
        else if (::mknod(swap.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
            ASSERT_EQ(::symlink("/dev/zero", swap.c_str()), 0);
            watched = false;
        }
        OpenWatch watch(watched ? swap : dir.file("probe"));
        ASSERT_TRUE(watch.ok());
        std::string out, reason;
        bool ok = false, swapped = false;
        {
            SwapAfterCheck swap_in(c.call, target, swap);
            ASSERT_TRUE(returns_despite_fifo(c.device ? dir.file("probe") : target,
                                             [&] { ok = read_user_file(target, 1 << 20, out, reason); }));
            swapped = swap_in.swapped();
        }
        EXPECT_TRUE(swapped);
        if (c.refused) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(reason, "not a regular file");
        } else {
            EXPECT_TRUE(ok) << reason;
            EXPECT_EQ(out, original);
        }
        if (watched) {
            EXPECT_EQ(watch.opens(), c.refused ? path_only : 0);
        }
        std::filesystem::remove(target);
    }
}

TEST(ReadUserFile, SizeText) {
    EXPECT_EQ(size_text(1), "1 byte");
    EXPECT_EQ(size_text(512), "512 bytes");
    EXPECT_EQ(size_text(65536), "64 KiB");
    EXPECT_EQ(size_text(16 << 20), "16 MiB");
    EXPECT_EQ(size_text(u64(2) << 30), "2 GiB");
    EXPECT_EQ(size_text((1 << 20) + 1), "1048577 bytes");
}
