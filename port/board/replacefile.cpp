#include "board/replacefile.h"

#include "board/readfile.h"
#include "board/romzip.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MAX_LINK_HOPS = 40;
constexpr size_t MAX_NAME_PART = 200;  // of the target's name in the temporary name (NAME_MAX 255)

std::atomic<unsigned> g_temp_counter{0};

// `path` with every symbolic link of its last component followed, also when the final
// destination does not exist yet (a dangling link). Empty with `error` set on failure.
std::string follow_links(std::string path, int& error) {
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> buf(PATH_MAX);
        ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<size_t>(n) >= buf.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        std::string link(buf.data(), static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    error = ELOOP;
    return {};
}

}  // namespace

bool same_file_seen(FileSeen const& a, FileSeen const& b) {
    if (a.size != b.size || !a.crc_known || !b.crc_known || a.crc != b.crc) return false;
    return !a.id_known || !b.id_known || (a.device == b.device && a.inode == b.inode);
}

bool see_file(std::string const& path, FileSeen& seen) {
    seen = FileSeen{};
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    seen.size = u64(st.st_size);
    seen.id_known = true;
    seen.device = u64(st.st_dev);
    seen.inode = u64(st.st_ino);
    UserFile file;
    std::string reason;
    seen.crc_known = false;
    if (!file.open(path, UINT64_MAX, reason)) return file.failure() == ReadFailure::error;
    struct stat opened;
    if (::fstat(file.fd(), &opened) != 0) return true;
    seen.size = u64(opened.st_size);
    seen.device = u64(opened.st_dev);
    seen.inode = u64(opened.st_ino);
    std::vector<u8> buffer(size_t(1) << 20);
    u32 crc = 0;
    u64 at = 0;
    for (;;) {
        size_t got = 0;
        if (!file.read_at(at, buffer.data(), buffer.size(), got, reason)) return true;
        if (got == 0) break;
        crc = rom_crc32(buffer.data(), got, crc);
        at += got;
    }
    // Written to while it was read: only its size is known.
    seen.crc_known = at == seen.size;
    seen.crc = crc;
    return true;
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::fail(Stage stage, int error) {
    if (stage_ != Stage::none) return;
    stage_ = stage;
    errno_ = error ? error : EIO;
}

std::string ReplacingFile::failure_reason() const {
    // open refuses a target that is no regular file with EINVAL
    if (stage_ == Stage::open && errno_ == EINVAL) return "not a regular file";
    if (stage_ == Stage::changed) return "it changed after it was checked";
    if (folder_refused_) return "its folder takes no new files";
    return std::strerror(errno_);
}

std::string ReplacingFile::failure_message() const {
    std::string m = (stage_ == Stage::open ? "cannot write " : "write failed: ") + path_ + ": " + failure_reason();
    if (stage_ == Stage::changed) return m + "; it is kept as it is now";
    // What stands at the target now is what stood there at open, as no step touched it.
    struct stat st;
    if (existed_ && ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) m += "; the old file is kept";
    return m;
}

bool ReplacingFile::open(std::string const& path, std::string& err, Mode mode) {
    discard();
    path_ = path;
    stage_ = Stage::none;
    errno_ = 0;
    existed_ = false;
    folder_refused_ = false;
    mode_ = mode;
    check_ = false;
    written_ = FileSeen{};
    auto refuse = [&](int error) {
        fail(Stage::open, error);
        err = failure_message();
        return false;
    };
    int error = 0;
    target_ = mode == Mode::create ? path : follow_links(path, error);
    if (target_.empty()) return refuse(error ? error : ENOENT);

    // The replacement keeps what the old file allowed; only regular files are replaced.
    struct stat st;
    bool existed = (mode == Mode::create ? ::lstat(target_.c_str(), &st) : ::stat(target_.c_str(), &st)) == 0;
    if (!existed && errno != ENOENT) return refuse(errno);
    if (existed && mode == Mode::create) return refuse(EEXIST);
    if (existed && !S_ISREG(st.st_mode)) return refuse(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    existed_ = existed;

    size_t slash = target_.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    std::string name = target_.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty()) return refuse(EISDIR);
    std::string stem = dir + "." + name.substr(0, MAX_NAME_PART) + "." + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = stem + "-" + std::to_string(g_temp_counter++) + ".tmp";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        int e = errno;
        temp_.clear();
        // A folder that exists but makes no file in it (/proc, /sys) says ENOENT of the temporary
        // file: the reason is the target's, when it may not be written, else the folder's.
        struct stat folder;
        if (e == ENOENT && ::stat(dir.empty() ? "." : dir.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
            if (existed && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return refuse(errno);
            folder_refused_ = true;
        }
        return refuse(e);
    }
    if (existed && ::fchmod(fd_, st.st_mode & 07777) != 0) {
        int e = errno;
        discard();
        return refuse(e);
    }
    return true;
}

void ReplacingFile::only_over(FileSeen const& seen) {
    check_ = true;
    seen_ = seen;
    // What was seen is the regular file at the name itself: a link that open followed there is
    // not it, and its destination is never replaced in its place. Only a file seen with its
    // identity may be reached through a link, as commit then replaces that very file or nothing.
    if (fd_ >= 0 && target_ != path_ && !seen.id_known) {
        fail(Stage::changed, EAGAIN);
        discard();
    }
}

bool ReplacingFile::target_as_seen() const {
    struct stat st;
    if (::lstat(target_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || u64(st.st_size) != seen_.size) return false;
    if (seen_.id_known && (u64(st.st_dev) != seen_.device || u64(st.st_ino) != seen_.inode)) return false;
    if (!seen_.crc_known) return true;
    int fd = ::open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat before, after;
    bool same = ::fstat(fd, &before) == 0 && before.st_ino == st.st_ino && before.st_dev == st.st_dev;
    std::vector<u8> buffer(size_t(1) << 20);
    u32 crc = 0;
    u64 total = 0;
    while (same) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            same = n == 0;
            break;
        }
        crc = rom_crc32(buffer.data(), size_t(n), crc);
        total += u64(n);
    }
    // Written to while it was read: not the file that was seen.
    same = same && ::fstat(fd, &after) == 0 && after.st_size == before.st_size &&
           after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    ::close(fd);
    return same && total == seen_.size && crc == seen_.crc;
}

void ReplacingFile::write(void const* data, size_t size) {
    if (fd_ < 0 || stage_ != Stage::none) return;
    auto const* p = static_cast<char const*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(Stage::write, n < 0 ? errno : EIO);
            return;
        }
        written_.crc = rom_crc32(reinterpret_cast<u8 const*>(p), size_t(n), written_.crc);
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void ReplacingFile::write_at(u64 offset, void const* data, size_t size) {
    if (fd_ < 0 || stage_ != Stage::none) return;
    if (offset > static_cast<u64>(LLONG_MAX) || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        fail(Stage::write, EINVAL);
        return;
    }
    written_.crc_known = false;
    write(data, size);
    if (::lseek(fd_, 0, SEEK_END) < 0) fail(Stage::write, errno);
}

bool ReplacingFile::writable() {
    if (fd_ < 0 || stage_ != Stage::none) return false;
    off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) {
        fail(Stage::write, errno);
        return false;
    }
    char const probe = 0;
    ssize_t n;
    do {
        n = ::pwrite(fd_, &probe, 1, end);
    } while (n < 0 && errno == EINTR);
    if (n != 1) fail(Stage::write, n < 0 ? errno : EIO);
    else if (::ftruncate(fd_, end) != 0) fail(Stage::write, errno);
    return stage_ == Stage::none;
}

bool ReplacingFile::commit(std::string& err) {
    if (fd_ < 0) fail(Stage::open, EBADF);
    if (stage_ == Stage::none && ::fsync(fd_) != 0) fail(Stage::write, errno);
    // The temporary file keeps its identity when it is renamed into place.
    struct stat st;
    if (stage_ == Stage::none && ::fstat(fd_, &st) == 0) {
        written_.size = u64(st.st_size);
        written_.device = u64(st.st_dev);
        written_.inode = u64(st.st_ino);
        written_.id_known = true;
    }
    if (fd_ >= 0) {
        if (::close(fd_) != 0) fail(Stage::write, errno);
        fd_ = -1;
    }
    if (stage_ == Stage::none && check_ && !target_as_seen()) fail(Stage::changed, EAGAIN);
    if (stage_ == Stage::none && !rename_into_place()) fail(Stage::replace, errno);
    if (stage_ != Stage::none) {
        discard();
        err = failure_message();
        return false;
    }
    temp_.clear();
    // The rename itself reaches the disk with the folder; a folder that cannot be synced
    // still holds the new file.
    size_t slash = target_.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return true;
}

bool ReplacingFile::rename_into_place() {
    if (mode_ == Mode::replace) return ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without no-replace renames: the target is taken only when it is absent now.
    struct stat st;
    if (::lstat(target_.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(temp_.c_str(), target_.c_str()) == 0;
}

void ReplacingFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool replace_file(std::string const& path, void const* data, size_t size, std::string& err, FileSeen const* seen,
                  FileSeen* wrote) {
    ReplacingFile file;
    if (!file.open(path, err)) return false;
    if (seen) file.only_over(*seen);
    file.write(data, size);
    if (!file.commit(err)) return false;
    if (wrote) *wrote = file.written();
    return true;
}

void fail_writes_past_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }
