// ZIP archives of the ROM folder: the central directory, local headers, stored and deflated
// entries, and extraction of the ROM files the folder lacks.
#include "board/romzip.h"

#include "board/readfile.h"
#include "board/replacefile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <tuple>

#include <sys/stat.h>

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

// The bytes from `s[i]` that show as one character: a UTF-8 character (`shown` when it is well
// formed, in its shortest form, no surrogate, at most U+10FFFF, and no C0 or C1 control or DEL),
// or a lead byte with the continuation bytes after it, or one stray byte (`shown` false).
size_t next_char(std::string const& s, size_t i, bool& shown) {
    auto byte = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    unsigned c = byte(0);
    shown = false;
    if (c < 0x80) {
        shown = c >= 0x20 && c != 0x7F;
        return 1;
    }
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
    u32 cp = c & (0x7F >> n);
    size_t k = 1;
    for (; k < n && (byte(k) & 0xC0) == 0x80; ++k) cp = cp << 6 | (byte(k) & 0x3F);
    if (k < n) return k;
    bool shortest = n == 2 || (n == 3 && cp >= 0x800) || (n == 4 && cp >= 0x10000);
    shown = n > 1 && shortest && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF && !(cp >= 0x80 && cp <= 0x9F);
    return n;
}

// A name from an archive or of an archive as its line shows it: at most its first 64 bytes,
// whole characters only, followed by "..." when cut; a control character or bytes of no
// well-formed UTF-8 character show as one "?" each, so the name stays on its line.
std::string shown_name(std::string const& name) {
    constexpr size_t NAME_BYTES = 64;
    std::string out;
    size_t i = 0;
    while (i < name.size()) {
        bool shown = false;
        size_t n = next_char(name, i, shown);
        if (i + n > NAME_BYTES) break;
        out += shown ? name.substr(i, n) : "?";
        i += n;
    }
    if (i < name.size()) out += "...";
    return out;
}

// What an archive held besides the ROM set's files, for its one line: how many entries, and
// the first names, each shown on one line and cut short.
struct Skipped {
    static constexpr size_t NAMES = 5;
    size_t count = 0;
    std::string names;

    void add(std::string const& name) {
        if (count++ >= NAMES) return;
        if (!names.empty()) names += ", ";
        names += shown_name(name);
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

// The problem lines of one archive in the order they first came, each once: a line that many
// records gave says how many.
struct Lines {
    std::vector<std::pair<std::string, size_t>> lines;  // without the line end; records
    std::map<std::string, size_t> index;

    void add(std::string const& line) {
        auto [it, added] = index.emplace(line, lines.size());
        if (added)
            lines.emplace_back(line, 1);
        else
            ++lines[it->second].second;
    }
    std::string text() const {
        std::string out;
        for (auto const& [line, records] : lines)
            out += line + (records > 1 ? " (" + std::to_string(records) + " records)" : "") + "\n";
        return out;
    }
};

// What identifies an entry's data: records alike in these fields decode alike.
using EntryKey = std::tuple<u32, u16, u32, u32, u32>;  // offset, method, compressed size, size, CRC
EntryKey key_of(ZipEntry const& e) { return {e.offset, e.method, e.compressed_size, e.size, e.crc}; }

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

// Replaces `out` with the archive's bytes, read through the reader of user files (regular files
// only, opened without blocking, no larger than max_archive_size). False with what the
// archive's line says when it is not read: "is a folder", "not a regular file", the size it
// passed, or that it is no readable zip file.
bool read_archive(fs::path const& path, std::vector<u8>& out, std::string& problem) {
    std::string reason;
    ReadFailure failure = ReadFailure::none;
    if (read_user_file(path.string(), max_archive_size(), out, reason, &failure)) return true;
    problem = failure == ReadFailure::not_file    ? reason
              : failure == ReadFailure::too_large ? "larger than any ROM-set archive (over " +
                                                        std::to_string(max_archive_size()) + " bytes)"
                                                  : "not a readable zip file";
    return false;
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

// Writes `data` as the new file `target` through the replace-file helper, which never replaces
// anything that stands there or appears meanwhile (a link too) and leaves nothing behind on a
// failure. `reason` gets why a write failed.
Written write_new_file(fs::path const& target, u8 const* data, size_t len, std::string& reason) {
    ReplacingFile file;
    std::string err;
    if (file.open(target.string(), err, ReplacingFile::Mode::create)) {
        file.write(data, len);
        if (file.commit(err)) return Written::yes;
    }
    if (file.failed_errno() == EEXIST) return Written::target_present;
    reason = file.failure_reason();
    return Written::failed;
}

}  // namespace

int extract_rom_zips(std::string const& dir, std::string& err, u64* decoded) {
    int written = 0;
    std::vector<u8> archive, content;
    for (fs::path const& zip : zips_in(dir)) {
        std::string const zip_name = shown_name(zip.filename().string());
        std::vector<ZipEntry> entries;
        std::string problem;
        if (!read_archive(zip, archive, problem)) {
            err += zip_name + ": " + problem + "\n";
            continue;
        }
        if (!read_zip_directory(archive, entries)) {
            err += zip_name + ": not a readable zip file\n";
            continue;
        }
        u64 archive_size = archive.size();
        Skipped skipped;
        Lines lines;
        // Entries whose data did not decode to their checksum, with the problem; files whose
        // write failed. Neither is tried again for a later record of the archive.
        std::map<EntryKey, char const*> undecodable;
        std::map<std::string, std::string> unwritable;  // file, its line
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
            if (auto known = unwritable.find(file); known != unwritable.end()) {
                lines.add(known->second);
                continue;
            }

            if (u64{e.offset} + LOCAL_SIZE > archive_size || le32(&archive[e.offset]) != SIG_LOCAL) {
                lines.add(file + ": bad zip entry");
                continue;
            }
            u8 const* local = &archive[e.offset];
            u64 start = u64{e.offset} + LOCAL_SIZE + le16(local + 26) + le16(local + 28);
            if (start + e.compressed_size > archive_size) {
                lines.add(file + ": truncated");
                continue;
            }
            if (e.method != 0 && e.method != 8) {
                lines.add(file + ": unsupported compression method " + std::to_string(e.method));
                continue;
            }
            // Refused undecoded: no ROM file is larger than its row.
            if (e.size > row->size) {
                lines.add(file + ": larger than the ROM set's file (over " + std::to_string(row->size) + " bytes)");
                continue;
            }
            if (auto known = undecodable.find(key_of(e)); known != undecodable.end()) {
                lines.add(file + known->second);
                continue;
            }
            if (decoded) ++*decoded;
            u8 const* data = archive.data() + start;
            size_t len = e.compressed_size;
            char const* problem = nullptr;
            if (e.method == 8) {
                // Decoding stops once the output passes the declared size: such an entry
                // cannot match its checksum.
                if (!inflate_raw(data, len, content, e.size, e.size))
                    problem = content.size() > e.size ? ": checksum mismatch" : ": cannot decompress";
                data = content.data();
                len = content.size();
            }
            if (!problem && (len != e.size || rom_crc32(data, len) != e.crc)) problem = ": checksum mismatch";
            if (problem) {
                undecodable.emplace(key_of(e), problem);
                lines.add(file + problem);
                continue;
            }
            std::string reason;
            Written w = write_new_file(target, data, len, reason);
            if (w == Written::failed) {
                std::string const& line = unwritable.emplace(file, file + ": cannot write: " + reason).first->second;
                lines.add(line);
            }
            if (w == Written::yes) ++written;
        }
        err += lines.text();
        err += skipped.line(zip_name);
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
        std::string problem;
        if (!read_archive(zip, archive, problem) || !read_zip_directory(archive, entries)) continue;
        for (ZipEntry const& e : entries)
            if (base_name(e.name) == first) return true;
    }
    return false;
}
