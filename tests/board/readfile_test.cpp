// The reader of files a user names: what is not a regular file and what is over the limit are
// refused at once with their reason, and a FIFO or a device is never read, even when swapped in
// after the check (nor opened for reading where /proc is mounted); no open waits, not even on a
// leased file; regular files are read whole, and a read error fails the read.
#include "board/readfile.h"
#include "support/failing_io.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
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

// The opens (IN_OPEN) and the reads (IN_ACCESS: a read that gave bytes) of one file that inotify
// reports, counted from the watch's start: it follows the file when it is renamed. ok() only
// when the watch was set up; a test checks it, and checks that the watch sees a real open
// (control()), before it counts on it.
class OpenWatch {
public:
    explicit OpenWatch(std::string const& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) wd_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0 && wd_ >= 0; }
    int opens() {
        drain();
        return opens_;
    }
    int reads() {
        drain();
        return reads_;
    }

private:
    void drain() {
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = read(fd_, buf, sizeof buf)) > 0)
            for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
                auto const* e = reinterpret_cast<inotify_event*>(p);
                if (e->wd != wd_) continue;
                if (e->mask & IN_OPEN) ++opens_;
                if (e->mask & IN_ACCESS) ++reads_;
            }
    }
    int fd_;
    int wd_ = -1;
    int opens_ = 0, reads_ = 0;
};

// Opens `path` for reading without blocking, as a real open of what is watched there, and reads
// a byte of it when `read_one`: the watch must see the open (and the read) this adds.
void control(OpenWatch& watch, std::string const& path, bool read_one) {
    int const opens = watch.opens(), reads = watch.reads();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    char b;
    if (read_one) {
        EXPECT_EQ(::read(fd, &b, 1), 1);
    }
    close(fd);
    EXPECT_EQ(watch.opens(), opens + 1) << "the watch does not see an open of " << path;
    if (read_one) {
        EXPECT_EQ(watch.reads(), reads + 1) << "the watch does not see a read of " << path;
    }
}

// Why opens cannot be counted here, or empty: no inotify watch can be set, or the kernel reports
// an open that only locates a file (O_PATH) as an open, as kernels before 5.13 do, so that a real
// open could not be told from one. A watch that is set but sees no real open of a FIFO is a
// failure of the watch, not of the machine.
std::string why_opens_cannot_be_counted(std::string const& dir) {
    std::string const fifo = dir + "/probe";
    if (::mkfifo(fifo.c_str(), 0600) != 0) return std::string("mkfifo: ") + std::strerror(errno);
    OpenWatch watch(fifo);
    if (!watch.ok()) return std::string("no inotify watch: ") + std::strerror(errno);
    int fd = ::open(fifo.c_str(), O_PATH | O_CLOEXEC);
    if (fd >= 0) close(fd);
    if (watch.opens() != 0)
        return "this kernel reports an open that only locates a file (O_PATH) as an open (IN_OPEN), so a real open "
               "cannot be told from one";
    control(watch, fifo, false);
    std::filesystem::remove(fifo);
    return "";
}

// Why this process cannot make a device node, or empty: the opens of a device can be watched
// only on a node of its own (a node of /dev is opened by every other program too).
std::string why_no_device_node(std::string const& dir) {
    std::string const node = dir + "/node";
    if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0)
        return std::string("mknod of a node of /dev/zero: ") + std::strerror(errno);
    std::filesystem::remove(node);
    return "";
}

bool proc_mounted() { return ::access("/proc/self/fd", F_OK) == 0; }

// What is renamed over the checked path.
enum class SwappedIn { fifo, device, file };

// The path renamed to a FIFO, a device (a node of /dev/zero) or another regular file right after
// it was checked, all its checks made with what inotify reports of the thing swapped in:
//  - swapped right after the stat (before the file is held): a FIFO or a device is refused and
//    never opened, another regular file is what is read;
//  - swapped right after the first fstat (the file is held): with /proc, the file that was checked
//    is read and what was swapped in is never opened; without /proc (`proc` false) the path is
//    opened again, which opens what was swapped in without blocking, and it is refused, never
//    read, as "changed while it was opened".
void swapped_path_cases(SwappedIn kind, bool proc) {
    using Call = SwapAfterCheck::Call;
    TempDir dir;
    std::string const target = dir.file("settings.cfg"), swap = dir.file("swap"), original = "the checked file\n",
                      other = "another file, swapped in\n";
    for (Call call : {Call::stat, Call::fstat}) {
        SCOPED_TRACE(std::string(call == Call::stat ? "after the stat, " : "after the first fstat, ") +
                     (kind == SwappedIn::fifo ? "a FIFO" : kind == SwappedIn::device ? "a device" : "a regular file") +
                     (proc ? "" : ", without /proc"));
        ASSERT_TRUE(write_text(target, original));
        std::filesystem::remove(swap);
        if (kind == SwappedIn::fifo) {
            ASSERT_EQ(::mkfifo(swap.c_str(), 0600), 0);
        } else if (kind == SwappedIn::device) {
            ASSERT_EQ(::mknod(swap.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0) << std::strerror(errno);
        } else {
            ASSERT_TRUE(write_text(swap, other));
        }
        OpenWatch watch(swap);
        ASSERT_TRUE(watch.ok()) << std::strerror(errno);
        std::string out, reason;
        bool ok = false, swapped = false;
        {
            SwapAfterCheck swap_in(call, target, swap);
            // A FIFO opened for reading with blocking would wait for a writer.
            ASSERT_TRUE(returns_despite_fifo(kind == SwappedIn::fifo ? target : dir.file("none"),
                                             [&] { ok = read_user_file(target, 1 << 20, out, reason); }));
            swapped = swap_in.swapped();
        }
        ASSERT_TRUE(swapped);
        bool const held = call == Call::fstat;
        if (!held && kind != SwappedIn::file) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(reason, "not a regular file");
            EXPECT_EQ(watch.opens(), 0);
        } else if (!held) {
            EXPECT_TRUE(ok) << reason;
            EXPECT_EQ(out, other);
        } else if (proc) {
            EXPECT_TRUE(ok) << reason;
            EXPECT_EQ(out, original);
            EXPECT_EQ(watch.opens(), 0);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(reason, "changed while it was opened");
            EXPECT_EQ(out, "");
            EXPECT_EQ(watch.opens(), 1);
            EXPECT_EQ(watch.reads(), 0);
        }
        if (kind != SwappedIn::file) {
            EXPECT_EQ(watch.reads(), 0);
        }
        control(watch, target, kind != SwappedIn::fifo);  // what was swapped in now stands at the path
        std::filesystem::remove(target);
    }
}

}  // namespace

// A FIFO, or a link to one, is never opened: inotify sees no open of it.
TEST(ReadUserFile, AFifoIsNeverOpened) {
    TempDir dir;
    if (std::string why = why_opens_cannot_be_counted(dir.path()); !why.empty()) GTEST_SKIP() << why;
    std::string const fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pipe", dir.file("link").c_str()), 0);
    for (std::string const& path : {fifo, dir.file("link")}) {
        OpenWatch watch(fifo);
        ASSERT_TRUE(watch.ok()) << std::strerror(errno);
        std::vector<u8> out;
        std::string reason;
        bool ok = true;
        ASSERT_TRUE(returns_despite_fifo(fifo, [&] { ok = read_user_file(path, 1 << 20, out, reason); }));
        EXPECT_FALSE(ok);
        EXPECT_EQ(reason, "not a regular file");
        EXPECT_EQ(watch.opens(), 0) << path;
        control(watch, path, false);
    }
}

// The path swapped for a FIFO, a device or another regular file right after it was checked, with
// /proc mounted (swapped_path_cases): what was swapped in is never opened for reading.
TEST(ReadUserFile, APathSwappedAfterItsCheckIsNeverOpenedForReading) {
    TempDir dir;
    if (!proc_mounted())
        GTEST_SKIP() << "no /proc here: ReadUserFile.WithoutProcWhatIsSwappedInIsOpenedButNeverRead checks this case";
    if (std::string why = why_opens_cannot_be_counted(dir.path()); !why.empty()) GTEST_SKIP() << why;
    swapped_path_cases(SwappedIn::fifo, true);
    swapped_path_cases(SwappedIn::file, true);
    if (std::string why = why_no_device_node(dir.path()); !why.empty())
        GTEST_SKIP() << "the device cases cannot be checked (" << why << "); the FIFO and file cases passed";
    swapped_path_cases(SwappedIn::device, true);
}

// The same cases without /proc, in a child process in a mount namespace of its own where /proc
// is unmounted (which needs the right to make one, as root has): the path itself is opened again,
// so what was swapped in after the file was held is opened, without blocking, but never read, and
// the check of the device and inode refuses it. Skipped where no such namespace can be made.
TEST(ReadUserFile, WithoutProcWhatIsSwappedInIsOpenedButNeverRead) {
    TempDir dir;
    if (std::string why = why_opens_cannot_be_counted(dir.path()); !why.empty()) GTEST_SKIP() << why;
    std::string const no_node = why_no_device_node(dir.path());
    rlimit files{};
    getrlimit(RLIMIT_FSIZE, &files);
    LimitedRun r = call_under_size_limit(files.rlim_cur, [&] {
        auto cases = [&] {
            swapped_path_cases(SwappedIn::fifo, false);
            swapped_path_cases(SwappedIn::file, false);
            if (no_node.empty()) swapped_path_cases(SwappedIn::device, false);
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
        if (!proc_mounted()) return cases();  // the whole suite runs without /proc
        if (::unshare(CLONE_NEWNS) != 0) {
            std::printf("unshare(CLONE_NEWNS): %s", std::strerror(errno));
            return 2;
        }
        // Private first, so that the unmount stays in this namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            std::printf("mount --make-rprivate /: %s", std::strerror(errno));
            return 2;
        }
        if (::umount2("/proc", MNT_DETACH) != 0) {
            std::printf("umount /proc: %s", std::strerror(errno));
            return 2;
        }
        if (proc_mounted()) {
            std::printf("/proc/self/fd is still there after /proc was unmounted");
            return 2;
        }
        return cases();
    }, 120);
    if (r.status == 2) GTEST_SKIP() << "no mount namespace without /proc can be made here: " << r.out;
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << "the checks without /proc, in the child:\n" << r.out << r.err;
    if (!no_node.empty())
        GTEST_SKIP() << "the device cases cannot be checked (" << no_node << "); the FIFO and file cases passed";
}

// A regular file that another program holds a lease on (as file servers take them) is refused at
// once with the system's reason: an open for reading would wait for that program to let go, up to
// the lease-break time (/proc/sys/fs/lease-break-time, 45 s by default). The lease is this
// process's own; the break that the open starts is signalled to it (SIGIO, ignored here).
TEST(ReadUserFile, AFileUnderALeaseIsRefusedWithoutWaiting) {
    TempDir dir;
    std::string const path = dir.file("leased");
    ASSERT_TRUE(write_text(path, "held by another program\n"));
    struct sigaction ignore {}, old{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGIO, &ignore, &old), 0);
    int const holder = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    if (fcntl(holder, F_SETLEASE, F_WRLCK) != 0) {
        int const error = errno;
        close(holder);
        sigaction(SIGIO, &old, nullptr);
        GTEST_SKIP() << "no lease can be taken here (F_SETLEASE: " << std::strerror(error) << ")";
    }
    std::mutex m;
    std::condition_variable returned;
    bool done = false, ok = true;
    std::string out, reason;
    ReadFailure failure = ReadFailure::none;
    std::thread reader([&] {
        ok = read_user_file(path, 1 << 20, out, reason, &failure);
        std::lock_guard<std::mutex> lock(m);
        done = true;
        returned.notify_all();
    });
    bool in_time = false;
    {
        std::unique_lock<std::mutex> lock(m);
        in_time = returned.wait_for(lock, std::chrono::seconds(10), [&] { return done; });
    }
    fcntl(holder, F_SETLEASE, F_UNLCK);  // lets a waiting open go on
    reader.join();
    close(holder);
    sigaction(SIGIO, &old, nullptr);
    EXPECT_TRUE(in_time) << "the read waited for the lease";
    EXPECT_FALSE(ok);
    EXPECT_EQ(reason, std::strerror(EWOULDBLOCK));
    EXPECT_EQ(failure, ReadFailure::error);
    EXPECT_EQ(out, "");
}

TEST(ReadUserFile, SizeText) {
    EXPECT_EQ(size_text(1), "1 byte");
    EXPECT_EQ(size_text(512), "512 bytes");
    EXPECT_EQ(size_text(65536), "64 KiB");
    EXPECT_EQ(size_text(16 << 20), "16 MiB");
    EXPECT_EQ(size_text(u64(2) << 30), "2 GiB");
    EXPECT_EQ(size_text((1 << 20) + 1), "1048577 bytes");
}
