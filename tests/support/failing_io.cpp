#include "support/failing_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The armed faults. One test arms them at a time, on its own thread.
std::atomic<bool> g_reads_fail{false};
u64 g_read_budget = 0;
int g_read_error = 0;

std::atomic<int> g_swap_call{-1};  // SwapAfterCheck::Call, or -1
std::string g_swap_path, g_swap_replacement;
std::atomic<bool> g_swapped{false};

ssize_t real_pread(int fd, void* buf, size_t count, off_t offset) {
    return static_cast<ssize_t>(::syscall(SYS_pread64, fd, buf, count, offset));
}

ssize_t faulty_pread(int fd, void* buf, size_t count, off_t offset) {
    if (!g_reads_fail) return real_pread(fd, buf, count, offset);
    if (g_read_budget == 0) {
        errno = g_read_error;
        return -1;
    }
    // With a budget of 100, a 64-byte read gets its 64, the next is cut to 36 and succeeds short,
    // and the one after fails. Only bytes really delivered are charged, whatever the descriptor or
    // offset.
    if (count > g_read_budget) count = static_cast<size_t>(g_read_budget);
    ssize_t n = real_pread(fd, buf, count, offset);
    if (n > 0) g_read_budget -= static_cast<u64>(n);
    return n;
}

void swap_after(testsupport::SwapAfterCheck::Call call, char const* path) {
    if (g_swap_call != static_cast<int>(call)) return;
    // Paths are compared as text, so another spelling of the same file does not trigger the swap.
    if (call == testsupport::SwapAfterCheck::Call::stat && (!path || g_swap_path != path)) return;
    // Disarmed before the rename, so a failed rename is not tried again and leaves g_swapped
    // false.
    g_swap_call = -1;
    if (::rename(g_swap_replacement.c_str(), g_swap_path.c_str()) == 0) g_swapped = true;
}

}  // namespace

// The stand-ins, found before the C library's by every call in the test program.
extern "C" {

ssize_t pread(int fd, void* buf, size_t count, off_t offset) { return faulty_pread(fd, buf, count, offset); }
ssize_t pread64(int fd, void* buf, size_t count, off_t offset) { return faulty_pread(fd, buf, count, offset); }

int stat(char const* path, struct stat* st) noexcept {
    int r = static_cast<int>(::syscall(SYS_newfstatat, AT_FDCWD, path, st, 0));
    // The rename may change errno; the caller must see the value its own stat left.
    int saved = errno;
    swap_after(testsupport::SwapAfterCheck::Call::stat, path);
    errno = saved;
    return r;
}
int stat64(char const* path, struct stat64* st) noexcept { return stat(path, reinterpret_cast<struct stat*>(st)); }

int fstat(int fd, struct stat* st) noexcept {
    int r = static_cast<int>(::syscall(SYS_fstat, fd, st));
    int saved = errno;
    swap_after(testsupport::SwapAfterCheck::Call::fstat, nullptr);
    errno = saved;
    return r;
}
int fstat64(int fd, struct stat64* st) noexcept { return fstat(fd, reinterpret_cast<struct stat*>(st)); }

}  // extern "C"

namespace testsupport {

FailingReads::FailingReads(u64 bytes, int error) {
    g_read_budget = bytes;
    g_read_error = error;
    g_reads_fail = true;
}

FailingReads::~FailingReads() { g_reads_fail = false; }

SwapAfterCheck::SwapAfterCheck(Call call, std::string path, std::string replacement) {
    g_swap_path = std::move(path);
    g_swap_replacement = std::move(replacement);
    g_swapped = false;
    // Armed last, when both paths are in place.
    g_swap_call = static_cast<int>(call);
}

SwapAfterCheck::~SwapAfterCheck() { g_swap_call = -1; }

bool SwapAfterCheck::swapped() const { return g_swapped; }

}  // namespace testsupport
