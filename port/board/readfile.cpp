#include "board/readfile.h"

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
    auto fail = [&](ReadFailure kind, std::string text) {
        failure_ = kind;
        reason = std::move(text);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return false;
    };
    auto system_fail = [&](int error) {
        return fail(error == ENOENT || error == ENOTDIR ? ReadFailure::missing : ReadFailure::error,
                    std::strerror(error));
    };
    // The path is looked at before it is opened, so that a device is never opened at all.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return system_fail(errno);
    ReadFailure kind = ReadFailure::none;
    if (std::string r = refusal(st, max_size, kind); !r.empty()) return fail(kind, r);
    // Without blocking: the path may have been swapped for a FIFO since.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return system_fail(errno);
    if (::fstat(fd_, &st) != 0) return system_fail(errno);
    if (std::string r = refusal(st, max_size, kind); !r.empty()) return fail(kind, r);
    size_ = static_cast<u64>(st.st_size);
    return true;
}

size_t UserFile::read_at(u64 offset, void* data, size_t size) {
    if (fd_ < 0) return 0;
    auto* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd_, p + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

bool UserFile::read_all(std::vector<u8>& out, std::string& reason) {
    out.clear();
    if (fd_ < 0) {
        failure_ = ReadFailure::error;
        reason = std::strerror(EBADF);
        return false;
    }
    // One byte past the limit tells a file that grew since it was opened.
    u64 want = size_ < max_ ? size_ + 1 : max_ + 1;
    out.resize(static_cast<size_t>(want));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            out.clear();
            failure_ = ReadFailure::error;
            reason = std::strerror(error);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        // A file that grew: go on up to the limit.
        if (got == out.size() && out.size() <= max_) out.resize(static_cast<size_t>(std::min<u64>(max_ + 1, out.size() * 2)));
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
                    ReadFailure* failure) {
    UserFile file;
    bool ok = file.open(path, max_size, reason) && file.read_all(out, reason);
    if (!ok) out.clear();
    if (failure) *failure = file.failure();
    return ok;
}

bool read_user_file(std::string const& path, u64 max_size, std::string& out, std::string& reason,
                    ReadFailure* failure) {
    std::vector<u8> bytes;
    bool ok = read_user_file(path, max_size, bytes, reason, failure);
    out.assign(bytes.begin(), bytes.end());
    return ok;
}
