#include "board/readfile.h"

#include "board/replacefile.h"
#include "board/romzip.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a stat says of a path that is not a regular file of at most `max` bytes; empty when it is.
std::string refusal(struct stat const& st, u64 max, ReadFailure& failure) {
    if (S_ISDIR(st.st_mode)) {
        failure = ReadFailure::not_file;
        return "is a folder";
    }
    if (!S_ISREG(st.st_mode)) {
        failure = ReadFailure::not_file;
        return "not a regular file";
    }
    if (static_cast<u64>(st.st_size) > max) {
        failure = ReadFailure::too_large;
        return "larger than " + size_text(max);
    }
    return {};
}

}  // namespace

std::string size_text(u64 bytes) {
    constexpr u64 KIB = 1024, MIB = KIB * 1024, GIB = MIB * 1024;
    if (bytes >= GIB && bytes % GIB == 0) return std::to_string(bytes / GIB) + " GiB";
    if (bytes >= MIB && bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
    if (bytes >= KIB && bytes % KIB == 0) return std::to_string(bytes / KIB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

UserFile::~UserFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool UserFile::open(std::string const& path, u64 max_size, std::string& reason) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    max_ = max_size;
    failure_ = ReadFailure::none;
    int path_fd = -1;
    auto fail = [&](ReadFailure kind, std::string text) {
        failure_ = kind;
        reason = std::move(text);
        if (fd_ >= 0) ::close(fd_);
        if (path_fd >= 0) ::close(path_fd);
        fd_ = -1;
        return false;
    };
    auto system_fail = [&](int error) {
        return fail(error == ENOENT || error == ENOTDIR ? ReadFailure::missing : ReadFailure::error,
                    std::strerror(error));
    };
    // What stands at the path is looked at before anything is opened: the path is first opened
    // as a location only (O_PATH, which neither reads nor runs a device's open), that file is
    // looked at again, and only a regular file is then opened for reading, through that
    // descriptor where /proc is mounted, so a path swapped meanwhile cannot change what is
    // opened or read.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return system_fail(errno);
    ReadFailure kind = ReadFailure::none;
    if (std::string r = refusal(st, max_size, kind); !r.empty()) return fail(kind, r);
    path_fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (path_fd < 0) return system_fail(errno);
    if (::fstat(path_fd, &st) != 0) return system_fail(errno);
    if (std::string r = refusal(st, max_size, kind); !r.empty()) return fail(kind, r);
    // Through /proc the open reaches the file held, which was just found regular, so it never
    // waits on a writer as a FIFO's would. O_NONBLOCK still matters: the open of a regular file
    // that another program holds a lease on waits until it lets go, up to the lease-break time
    // (45 s by default); with O_NONBLOCK it fails at once (EWOULDBLOCK), which is reported.
    std::string const held = "/proc/self/fd/" + std::to_string(path_fd);
    fd_ = ::open(held.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Without /proc the path itself is opened again, without blocking and never as a controlling
    // terminal. What was swapped in meanwhile, a FIFO or a device too, is then opened (which
    // runs a device's open), but never read: the check of the device and inode below refuses
    // anything but the file held, as "changed while it was opened".
    if (fd_ < 0 && errno == ENOENT) fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return system_fail(errno);
    struct stat opened;
    if (::fstat(fd_, &opened) != 0) return system_fail(errno);
    if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) return fail(ReadFailure::error, "changed while it was opened");
    ::close(path_fd);
    path_fd = -1;
    if (std::string r = refusal(opened, max_size, kind); !r.empty()) return fail(kind, r);
    size_ = static_cast<u64>(opened.st_size);
    return true;
}

bool UserFile::read_at(u64 offset, void* data, size_t size, size_t& got, std::string& reason) {
    got = 0;
    if (fd_ < 0) {
        failure_ = ReadFailure::error;
        reason = std::strerror(EBADF);
        return false;
    }
    auto* p = static_cast<char*>(data);
    while (got < size) {
        ssize_t n = ::pread(fd_, p + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failure_ = ReadFailure::error;
            reason = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool UserFile::read_all(std::vector<u8>& out, std::string& reason) {
    out.clear();
    // Up to one byte past the limit, which tells a file that grew since it was opened; a
    // limit of the largest size has no byte past it.
    u64 const cap = max_ < UINT64_MAX ? max_ + 1 : max_;
    out.resize(static_cast<size_t>(size_ < max_ ? size_ + 1 : cap));
    size_t got = 0;
    for (;;) {
        size_t n = 0;
        if (!read_at(got, out.data() + got, out.size() - got, n, reason)) {
            out.clear();
            return false;
        }
        got += n;
        if (got < out.size() || out.size() >= cap) break;
        // A file that grew: go on up to the limit.
        out.resize(static_cast<size_t>(std::min<u64>(cap, u64(out.size()) * 2)));
    }
    if (got > max_) {
        out.clear();
        failure_ = ReadFailure::too_large;
        reason = "larger than " + size_text(max_);
        return false;
    }
    out.resize(got);
    return true;
}

bool read_user_file(std::string const& path, u64 max_size, std::vector<u8>& out, std::string& reason,
                    ReadFailure* failure, FileSeen* seen) {
    UserFile file;
    bool ok = file.open(path, max_size, reason) && file.read_all(out, reason);
    if (!ok) out.clear();
    if (failure) *failure = file.failure();
    if (ok && seen) {
        *seen = FileSeen{};
        seen->size = out.size();
        seen->crc = rom_crc32(out.data(), out.size());
        struct stat st;
        if (::fstat(file.fd(), &st) == 0) {
            seen->id_known = true;
            seen->device = u64(st.st_dev);
            seen->inode = u64(st.st_ino);
        }
    }
    return ok;
}

bool read_user_file(std::string const& path, u64 max_size, std::string& out, std::string& reason,
                    ReadFailure* failure, FileSeen* seen) {
    std::vector<u8> bytes;
    bool ok = read_user_file(path, max_size, bytes, reason, failure, seen);
    out.assign(bytes.begin(), bytes.end());
    return ok;
}
