// ZIP archives of the ROM folder: the central directory, local headers, stored and deflated
// entries, and extraction of the ROM files the folder lacks.
#include "board/romzip.h"

#include "board/readfile.h"
#include "board/replacefile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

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

// The problem lines of one archive, one per file and cause in the order they first came: a
// line that several records gave says how many, and lists the first few values in which those
// records differed (their compression methods). A line of a file that a later copy gave, in
// this archive or a later one, names the archive and says so:
//   "<file> in <archive>: <cause>[ (N records)], a later copy was used"
struct Lines {
    static constexpr size_t VALUES = 5;
    struct Line {
        std::string file;       // the ROM file it is about; empty for a line of the archive
        std::string one, many;  // the text after the file, before a value, with one value and with several
        std::vector<std::string> values;
        std::set<std::string> seen;
        size_t records = 0;
    };
    std::vector<Line> lines;
    std::map<std::string, size_t> index;  // by the file and the text with one value

    void add(std::string const& file, std::string const& text) { add(file, text, text, ""); }
    void add(std::string const& file, std::string const& one, std::string const& many, std::string const& value) {
        auto [it, added] = index.emplace(file + one, lines.size());
        if (added) lines.push_back({file, one, many, {}, {}, 0});
        Line& l = lines[it->second];
        ++l.records;
        if (!value.empty() && l.seen.insert(value).second && l.values.size() < VALUES) l.values.push_back(value);
    }

    // The lines as they stand once the archive is done: each one's file and the text after it.
    struct Shown {
        std::string file, rest;
    };
    std::vector<Shown> shown() const {
        std::vector<Shown> out;
        for (Line const& l : lines) {
            size_t const n = l.seen.size();
            std::string rest = n > 1 ? l.many : l.one;
            for (size_t i = 0; i < l.values.size(); ++i) rest += (i ? ", " : " ") + l.values[i];
            if (n > l.values.size()) rest += " and " + std::to_string(n - l.values.size()) + " more";
            if (l.records > 1) rest += " (" + std::to_string(l.records) + " records)";
            out.push_back({l.file, std::move(rest)});
        }
        return out;
    }
    // The text of `shown`, the lines of the archive `archive`; `written` holds the files this
    // extraction wrote.
    static std::string text(std::vector<Shown> const& shown, std::string const& archive,
                            std::set<std::string> const& written) {
        std::string out;
        for (Shown const& l : shown) {
            bool const later = !l.file.empty() && written.count(l.file);
            out += later ? l.file + " in " + archive + l.rest + ", a later copy was used\n" : l.file + l.rest + "\n";
        }
        return out;
    }
};

// The largest file of the set: no deflated entry is decoded further.
size_t largest_rom_file() {
    size_t n = 0;
    for (RomFile const& f : ROM_FILES) n = std::max(n, f.size);
    return n;
}

// Where records find their data: its first byte and the method. Records that differ in
// anything else (sizes, CRC) are checked against what the location gave.
using Location = std::pair<u64, u16>;

// Stored data's CRCs are kept every CRC_STEP bytes: a record's CRC continues from the last one
// before its size, over at most CRC_STEP - 1 bytes, and the CRCs take a sixteenth of the data.
constexpr size_t CRC_STEP = 64;

// What a data location gave, decoded once for every record that points at it.
struct Decoded {
    bool ok = false;             // a deflated stream ended well (always true for stored data)
    size_t used = 0;             // the compressed bytes the stream took, to its end or its fault
    std::vector<u8> inflated;    // the output of a stream that ended well, no more capacity than
                                 // bytes; a failed stream's is freed, as no record can use it
    u8 const* stored = nullptr;  // stored data: its bytes in the archive
    size_t len = 0;              // the output's length; for stored data, the bytes up to the
                                 // archive's end, at most the largest ROM file
    std::vector<u32> crcs;       // stored data: the CRC of its first k x CRC_STEP bytes, by k, as
                                 // far as records' sizes have asked; a stream: that of its output

    u8 const* data() const { return stored ? stored : inflated.data(); }
    // The bytes a stream took, gave and holds: what its decode cost. Stored data costs its
    // CRCs (reach).
    u64 cost() const { return stored ? 0 : used + std::max(len, inflated.capacity()); }
    // Whether checking a record of `size` bytes takes more of the stored data's CRCs than were
    // made.
    bool needs_crcs(u32 size) const { return stored && size <= len && size / CRC_STEP >= crcs.size(); }
    // Makes the stored data's CRCs reach `size` bytes (at most `len`); the bytes this took.
    u64 reach(u32 size) {
        size_t const to = std::min<size_t>(size, len) / CRC_STEP;
        u64 took = 0;
        for (size_t k = crcs.size(); k <= to; ++k, took += CRC_STEP)
            crcs.push_back(rom_crc32(stored + (k - 1) * CRC_STEP, CRC_STEP, crcs[k - 1]));
        return took;
    }
    // The CRC of the stored data's first `size` bytes, its CRCs made up to there.
    u32 stored_crc(u32 size) const {
        size_t const k = size / CRC_STEP;
        return rom_crc32(stored + k * CRC_STEP, size - k * CRC_STEP, crcs[k]);
    }
};

// Stored data costs nothing here: its CRCs are made as records ask for them (Decoded::reach).
Decoded decode(u8 const* data, size_t available, u16 method) {
    Decoded d;
    size_t const limit = largest_rom_file();
    if (method == 0) {
        d.ok = true;
        d.stored = data;
        d.len = std::min(available, limit);
        d.crcs.assign(1, 0);
    } else {
        // Everything to the archive's end: the stream stops where it ends, and a record that
        // gives it fewer bytes than it took cannot decode. The output grows from nothing as the
        // stream gives bytes: no declared size, which costs an archive nothing, sizes it.
        d.ok = inflate_raw(data, available, d.inflated, 0, limit, &d.used);
        d.len = d.inflated.size();
        if (d.ok) {
            d.crcs.assign(1, rom_crc32(d.data(), d.len));
            d.inflated.shrink_to_fit();
        } else {
            std::vector<u8>().swap(d.inflated);
        }
    }
    return d;
}

// Why the record `e` does not give its file, by what its data location gave; nullptr when it
// does. A stream that failed after passing the record's size has the wrong size. Stored data's
// CRCs reach the record's size already.
char const* record_problem(ZipEntry const& e, Decoded const& d) {
    if (e.method == 0) {
        if (e.size > d.len) return ": wrong size";
        return d.stored_crc(e.size) == e.crc ? nullptr : ": checksum mismatch";
    }
    if (!d.ok) return d.len > e.size ? ": wrong size" : ": cannot decompress";
    if (d.used > e.compressed_size) return ": cannot decompress";
    if (d.len != e.size) return ": wrong size";
    if (d.crcs[0] != e.crc) return ": checksum mismatch";
    return nullptr;
}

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

// Replaces `out` with the archive's bytes, read through the reader of user files (regular files
// only, opened without blocking, no larger than max_rom_archive_size). False with what the
// archive's line says when it is not read: "is a folder", "not a regular file", the size it
// passed, or that it is no readable zip file.
bool read_archive(fs::path const& path, std::vector<u8>& out, std::string& problem) {
    std::string reason;
    ReadFailure failure = ReadFailure::none;
    if (read_user_file(path.string(), max_rom_archive_size(), out, reason, &failure)) return true;
    problem = failure == ReadFailure::not_file    ? reason
              : failure == ReadFailure::too_large ? "larger than any ROM-set archive (over " +
                                                        std::to_string(max_rom_archive_size()) + " bytes)"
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
    out.reserve(out.size() + total);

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
    std::vector<u8> archive;
    std::map<std::string, bool> standing;  // file, whether something stands at its path
    std::set<std::string> written_files;
    // By archive in order: its name, its lines and the line after them, written out when every
    // archive is done, as a file's line says whether a later copy gave the file.
    struct ArchiveLines {
        std::string archive;
        std::vector<Lines::Shown> lines;
        std::string after;
    };
    std::vector<ArchiveLines> said;
    for (fs::path const& zip : zips_in(dir)) {
        std::string const zip_name = shown_name(zip.filename().string());
        std::vector<ZipEntry> entries;
        std::string problem;
        if (!read_archive(zip, archive, problem)) {
            said.push_back({zip_name, {}, zip_name + ": " + problem + "\n"});
            continue;
        }
        if (!read_zip_directory(archive, entries)) {
            said.push_back({zip_name, {}, zip_name + ": not a readable zip file\n"});
            continue;
        }
        u64 archive_size = archive.size();
        Skipped skipped;
        Lines lines;
        // Looked at once per file: nothing but this extraction adds the set's files.
        auto standing_at = [&](std::string const& file) -> bool& {
            auto [there, fresh] = standing.try_emplace(file, false);
            if (fresh) there->second = present(fs::path(dir) / file);
            return there->second;
        };
        // Each data location is decoded once, every record pointing at it checked against what
        // it gave; a record of a file at another location is tried too, as a later copy. What
        // the decodes of one archive take, give and keep is bounded by the archive: twice its size
        // and twice the sizes of the set's files it names that the folder lacks, enough for a
        // wrong copy and a right one of each. Past the bound a record that needs more decoding
        // is not tried, and one line says so. A file whose write failed is not written again.
        u64 bound = 2 * archive_size, spent = 0;
        // By entry: the row of ROM_FILES its file name has, or NO_ROW.
        constexpr u8 NO_ROW = 0xFF;
        static_assert(ROM_FILE_COUNT < NO_ROW);
        std::vector<u8> rows(entries.size(), NO_ROW);
        bool named[ROM_FILE_COUNT] = {};
        for (size_t i = 0; i < entries.size(); ++i) {
            RomFile const* row = rom_row_named(base_name(entries[i].name));
            if (!row) continue;
            rows[i] = static_cast<u8>(row - ROM_FILES);
            if (!named[rows[i]] && !standing_at(row->name)) bound += 2 * u64{row->size};
            named[rows[i]] = true;
        }
        std::string const past_bound = zip_name + ": not decoded, past the archive's bound of " +
                                       std::to_string(bound) + " decoded bytes";
        std::map<Location, Decoded> decoded_at;
        std::map<std::string, std::string> unwritable;  // file, its line's text after the file
        for (size_t i = 0; i < entries.size(); ++i) {
            ZipEntry const& e = entries[i];
            RomFile const* row = rows[i] == NO_ROW ? nullptr : &ROM_FILES[rows[i]];
            if (!row) {
                if (!e.name.empty() && e.name.back() != '/') skipped.add(e.name);  // not a folder
                continue;
            }
            std::string const file = row->name;
            bool& there = standing_at(file);
            if (there) continue;
            if (auto known = unwritable.find(file); known != unwritable.end()) {
                lines.add(file, known->second);
                continue;
            }

            if (u64{e.offset} + LOCAL_SIZE > archive_size || le32(&archive[e.offset]) != SIG_LOCAL) {
                lines.add(file, ": bad zip entry");
                continue;
            }
            u8 const* local = &archive[e.offset];
            u64 start = u64{e.offset} + LOCAL_SIZE + le16(local + 26) + le16(local + 28);
            if (start + e.compressed_size > archive_size) {
                lines.add(file, ": truncated");
                continue;
            }
            if (e.method != 0 && e.method != 8) {
                lines.add(file, ": unsupported compression method", ": unsupported compression methods",
                          std::to_string(e.method));
                continue;
            }
            // Refused undecoded: no ROM file is larger than its row, and stored data is as long
            // as its content.
            if (e.size > row->size) {
                lines.add(file, ": larger than the ROM set's file (over " + std::to_string(row->size) + " bytes)");
                continue;
            }
            if (e.method == 0 && e.compressed_size != e.size) {
                lines.add(file, ": wrong size");
                continue;
            }
            Location const at{start, e.method};
            auto found = decoded_at.find(at);
            bool const more = found == decoded_at.end() || found->second.needs_crcs(e.size);
            if (more && spent >= bound) {
                lines.add("", past_bound);
                continue;
            }
            if (found == decoded_at.end()) {
                if (decoded) ++*decoded;
                found = decoded_at.emplace(at, decode(archive.data() + start, archive_size - start, e.method)).first;
                spent += found->second.cost();
            }
            Decoded& d = found->second;
            if (e.method == 0) spent += d.reach(e.size);
            if (char const* problem = record_problem(e, d)) {
                lines.add(file, problem);
                continue;
            }
            std::string reason;
            Written w = write_new_file(fs::path(dir) / file, d.data(), e.size, reason);
            if (w == Written::failed) {
                lines.add(file, unwritable.emplace(file, ": cannot write: " + reason).first->second);
            } else {
                there = true;
                if (w == Written::yes) {
                    ++written;
                    written_files.insert(file);
                }
            }
        }
        said.push_back({zip_name, lines.shown(), skipped.line(zip_name)});
    }
    for (ArchiveLines const& a : said) err += Lines::text(a.lines, a.archive, written_files) + a.after;
    return written;
}

// For the present table: 1,802,752 + 37 x 327,751 + 65,557 = 13,995,096 bytes.
u64 max_rom_archive_size() {
    u64 n = END_SIZE + MAX_COMMENT;
    for (RomFile const& f : ROM_FILES) n += f.size + LOCAL_SIZE + CENTRAL_SIZE + 5 * 0xFFFF;
    return n;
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
