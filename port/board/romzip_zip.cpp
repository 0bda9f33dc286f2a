// ZIP archives of the ROM folder: the central directory, local headers, stored and deflated
// entries, and extraction of the ROM files the folder lacks.
#include "board/romzip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// ZIP structures as read here (offsets from the structure's first byte, little-endian):
//
//   end of central directory, 22 bytes + comment, signature 50 4B 05 06
//     +10 u16 total number of entries     +16 u32 offset of the central directory
//   central directory header, 46 bytes + name + extra + comment, signature 50 4B 01 02
//     +10 u16 method   +16 u32 CRC-32   +20 u32 compressed size   +24 u32 uncompressed size
//     +28 u16 name length   +30 u16 extra length   +32 u16 comment length
//     +42 u32 local header offset   +46 name
//   local file header, 30 bytes + name + extra, signature 50 4B 03 04
//     +26 u16 name length   +28 u16 extra length   +30 name, extra, then the data
//
// Sizes, CRC and method come from the central directory; the local header only locates the
// data. Multi-disk archives, 64-bit extensions and encryption are not recognised.
constexpr u32 SIG_END = 0x06054b50;
constexpr u32 SIG_CENTRAL = 0x02014b50;
constexpr u32 SIG_LOCAL = 0x04034b50;
constexpr size_t END_SIZE = 22;
constexpr size_t CENTRAL_SIZE = 46;
constexpr size_t LOCAL_SIZE = 30;
constexpr size_t MAX_COMMENT = 0xFFFF;

struct ZipEntry {
    std::string name;  // as stored; may hold folders separated by "/"
    u16 method;        // 0 stored, 8 deflated
    u32 crc;
    u32 compressed_size;
    u32 size;
    u32 offset;        // of the local header
};

u16 le16(u8 const* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 le32(u8 const* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

// The part of an entry name after its last "/".
std::string base_name(std::string const& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The row of ROM_FILES named `file`; nullptr for a name the set does not hold.
RomFile const* rom_row_named(std::string const& file) {
    for (RomFile const& f : ROM_FILES)
        if (file == f.name) return &f;
    return nullptr;
}

// What an archive held besides the ROM set's files, for its one line: how many entries, and
// the first names, each shown on one line and cut short.
struct Skipped {
    static constexpr size_t NAMES = 5;
    static constexpr size_t NAME_BYTES = 64;
    size_t count = 0;
    std::string names;

    void add(std::string const& name) {
        if (count++ >= NAMES) return;
        if (!names.empty()) names += ", ";
        for (size_t i = 0; i < name.size() && i < NAME_BYTES; ++i) {
            unsigned char c = static_cast<unsigned char>(name[i]);
            names += c < 0x20 || c == 0x7F ? '?' : name[i];
        }
        if (name.size() > NAME_BYTES) names += "...";
    }
    // "<archive>: skipped N entries that are not ROM-set files: a, b, ... and M more\n", or
    // nothing when there were none.
    std::string line(std::string const& archive) const {
        if (count == 0) return "";
        std::string more = count > NAMES ? " and " + std::to_string(count - NAMES) + " more" : "";
        char const* what = count == 1 ? " entry that is not a ROM-set file: " : " entries that are not ROM-set files: ";
        return archive + ": skipped " + std::to_string(count) + what + names + more + "\n";
    }
};

// The folder's .zip archives (extension compared case-insensitively), sorted by path.
std::vector<fs::path> zips_in(std::string const& dir) {
    std::vector<fs::path> zips;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return zips;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        for (char& c : ext)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (ext == ".zip") zips.push_back(it->path());
    }
    std::sort(zips.begin(), zips.end());
    return zips;
}

// Largest archive that can hold the ROM set: all 37 files stored, each entry with the longest
// name, extra field and comment its two headers allow, and a longest archive comment. For the
// present table: 1,802,752 + 37 x 327,751 + 65,557 = 13,995,096 bytes.
size_t max_archive_size() {
    size_t n = END_SIZE + MAX_COMMENT;
    for (RomFile const& f : ROM_FILES) n += f.size + LOCAL_SIZE + CENTRAL_SIZE + 5 * 0xFFFF;
    return n;
}

enum class Read { ok, unreadable, not_regular, too_large };

// Replaces `out` with the archive's bytes. Opened without blocking (a FIFO without a writer
// would wait in open); anything but a regular file or a folder is refused unread, and so is a
// file larger than max_archive_size (also when it grows while it is read). A folder reads as
// empty, which no directory parse accepts.
Read read_archive(fs::path const& path, std::vector<u8>& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Read::unreadable;
    struct stat st;
    Read result = Read::ok;
    size_t const limit = max_archive_size();
    if (::fstat(fd, &st) != 0)
        result = Read::unreadable;
    else if (S_ISDIR(st.st_mode))
        result = Read::ok;
    else if (!S_ISREG(st.st_mode))
        result = Read::not_regular;
    else if (st.st_size < 0 || static_cast<u64>(st.st_size) > limit)
        result = Read::too_large;
    if (result != Read::ok || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return result;
    }
    out.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() > limit) break;
            out.resize(std::min(out.size() * 2, limit + 1));
        }
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) result = Read::unreadable;
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    if (got > limit) result = Read::too_large;
    return result;
}

// Appends the archive's central-directory entries to `out`; false when its structure is not
// as required (no end record within reach, a record outside the archive or mis-signed).
bool read_zip_directory(std::vector<u8> const& archive, std::vector<ZipEntry>& out) {
    size_t size = archive.size();
    if (size < END_SIZE) return false;
    u8 const* a = archive.data();

    // The end record is searched backwards over the reach of a maximal comment; the first
    // match from the end wins.
    size_t lowest = size - END_SIZE > MAX_COMMENT ? size - END_SIZE - MAX_COMMENT : 0;
    size_t end = size - END_SIZE;
    while (le32(a + end) != SIG_END) {
        if (end == lowest) return false;
        --end;
    }
    u32 total = le16(a + end + 10);
    size_t pos = le32(a + end + 16);

    for (u32 n = 0; n < total; ++n) {
        if (pos > size || size - pos < CENTRAL_SIZE) return false;
        u8 const* r = a + pos;
        if (le32(r) != SIG_CENTRAL) return false;
        size_t name_len = le16(r + 28);
        if (size - pos - CENTRAL_SIZE < name_len) return false;
        ZipEntry e;
        e.name.assign(reinterpret_cast<char const*>(r + CENTRAL_SIZE), name_len);
        e.method = le16(r + 10);
        e.crc = le32(r + 16);
        e.compressed_size = le32(r + 20);
        e.size = le32(r + 24);
        e.offset = le32(r + 42);
        out.push_back(std::move(e));
        pos += CENTRAL_SIZE + name_len + le16(r + 30) + le16(r + 32);
    }
    return true;
}

// True when something (of any kind, a symbolic link included) is at `path`. A status that
// cannot be determined counts as absent.
bool present(fs::path const& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

enum class Written { yes, target_present, failed };

// Writes `data` as the new file `target`: first under a temporary name in the same folder,
// created exclusively and never through a symbolic link, then moved into place without
// replacing anything that appeared there meanwhile. A failure leaves nothing behind.
Written write_new_file(fs::path const& target, u8 const* data, size_t len) {
    std::string stem = "." + target.filename().string() + ".part-" + std::to_string(::getpid()) + "-";
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = target.parent_path() / (stem + std::to_string(attempt));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Written::failed;
    }
    if (fd < 0) return Written::failed;

    bool ok = true;
    for (size_t done = 0; ok && done < len;) {
        ssize_t n = ::write(fd, data + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    Written result = ok ? Written::yes : Written::failed;
    if (ok && ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            result = Written::target_present;
        else if ((errno == EINVAL || errno == ENOSYS) && !present(target))
            // A file system without no-replace renames: the target was absent a moment ago.
            result = std::rename(tmp.c_str(), target.c_str()) == 0 ? Written::yes : Written::failed;
        else
            result = Written::failed;
    }
    if (result != Written::yes) ::unlink(tmp.c_str());
    return result;
}

}  // namespace

int extract_rom_zips(std::string const& dir, std::string& err) {
    int written = 0;
    std::vector<u8> archive, content;
    for (fs::path const& zip : zips_in(dir)) {
        std::vector<ZipEntry> entries;
        Read r = read_archive(zip, archive);
        if (r == Read::not_regular) {
            err += zip.filename().string() + ": not a regular file\n";
            continue;
        }
        if (r == Read::too_large) {
            err += zip.filename().string() + ": larger than any ROM-set archive (over " +
                   std::to_string(max_archive_size()) + " bytes)\n";
            continue;
        }
        if (r != Read::ok || !read_zip_directory(archive, entries)) {
            err += zip.filename().string() + ": not a readable zip file\n";
            continue;
        }
        u64 archive_size = archive.size();
        Skipped skipped;
        for (ZipEntry const& e : entries) {
            std::string file = base_name(e.name);
            if (file.empty()) continue;  // a folder
            RomFile const* row = rom_row_named(file);
            if (!row) {
                skipped.add(e.name);
                continue;
            }
            fs::path target = fs::path(dir) / file;
            if (present(target)) continue;

            if (u64{e.offset} + LOCAL_SIZE > archive_size || le32(&archive[e.offset]) != SIG_LOCAL) {
                err += file + ": bad zip entry\n";
                continue;
            }
            u8 const* local = &archive[e.offset];
            u64 start = u64{e.offset} + LOCAL_SIZE + le16(local + 26) + le16(local + 28);
            if (start + e.compressed_size > archive_size) {
                err += file + ": truncated\n";
                continue;
            }
            if (e.method != 0 && e.method != 8) {
                err += file + ": unsupported compression method " + std::to_string(e.method) + "\n";
                continue;
            }
            // Refused undecoded: no ROM file is larger than its row.
            if (e.size > row->size) {
                err += file + ": larger than the ROM set's file (over " + std::to_string(row->size) + " bytes)\n";
                continue;
            }
            u8 const* data = archive.data() + start;
            size_t len = e.compressed_size;
            if (e.method == 8) {
                // Decoding stops once the output passes the declared size: such an entry
                // cannot match its checksum.
                if (!inflate_raw(data, len, content, e.size, e.size)) {
                    err += file + (content.size() > e.size ? ": checksum mismatch\n" : ": cannot decompress\n");
                    continue;
                }
                data = content.data();
                len = content.size();
            }
            if (len != e.size || rom_crc32(data, len) != e.crc) {
                err += file + ": checksum mismatch\n";
                continue;
            }
            Written w = write_new_file(target, data, len);
            if (w == Written::failed) err += file + ": cannot write\n";
            if (w == Written::yes) ++written;
        }
        err += skipped.line(zip.filename().string());
    }
    return written;
}

bool rom_folder_usable(std::string const& dir) {
    char const* first = "804213-3126.7lm";
    std::error_code ec;
    if (fs::exists(fs::path(dir) / first, ec)) return true;
    std::vector<u8> archive;
    for (fs::path const& zip : zips_in(dir)) {
        std::vector<ZipEntry> entries;
        if (read_archive(zip, archive) != Read::ok || !read_zip_directory(archive, entries)) continue;
        for (ZipEntry const& e : entries)
            if (base_name(e.name) == first) return true;
    }
    return false;
}
