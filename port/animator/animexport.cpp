#include "animator/animexport.h"

#include "board/readfile.h"
#include "board/romzip.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace anim {

namespace {

int clamp_int(s64 v) {
    return static_cast<int>(std::clamp<s64>(v, INT_MIN, INT_MAX));
}

// Pixels a fetch gave that can be drawn: a size above 0 and exactly w x h words.
bool drawable(Rgba const& im) {
    return im.w > 0 && im.h > 0 && im.pixels.size() == size_t(im.w) * size_t(im.h);
}

// The cel lists of direction `dir` per track, or null when the direction does not exist.
std::vector<std::vector<Cel>> const* direction_lists(Animation const& anim, int dir) {
    if (dir < 0 || dir >= static_cast<int>(anim.cels.size()) || anim.tracks.empty())
        return nullptr;
    return &anim.cels[size_t(dir)];
}

int track_count(Animation const& anim, std::vector<std::vector<Cel>> const& lists) {
    return static_cast<int>(std::min(anim.tracks.size(), lists.size()));
}


std::string num(s64 v) { return std::to_string(v); }

// True when `fetch` gives image `id` pixels that can be drawn; an empty picture (0 x 0) counts.
bool fetches(FetchFn const& fetch, int id) {
    Rgba pixels;
    int px = 0, py = 0;
    return fetch && fetch(id, pixels, px, py) && (pixels.w <= 0 || pixels.h <= 0 || drawable(pixels));
}

// The images `ids` as the reports name them, each with why it cannot be drawn: "\"hero 1\" (the
// game's ROMs are not loaded)"; three at most, then how many more.
std::string undrawn_text(Project const& project, std::vector<int> const& ids, ReasonFn const& why) {
    constexpr size_t NAMED = 3;
    std::string out;
    for (size_t i = 0; i < ids.size() && i < NAMED; ++i) {
        Image const* im = project.image(ids[i]);
        std::string reason = why ? why(ids[i]) : std::string();
        out += (i ? ", " : "") + (im ? "\"" + im->name + "\"" : "image " + num(ids[i])) + " (" +
               (reason.empty() ? "it cannot be read" : reason) + ")";
    }
    if (ids.size() > NAMED)
        out += " and " + num(s64(ids.size() - NAMED)) + " more";
    return out;
}

std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The longest file name and path the exports write: what the file systems they run on take.
inline constexpr size_t MAX_NAME = 255;
inline constexpr size_t MAX_PATH = 4095;

// At most `max` bytes of `s`, cut back to the start of a UTF-8 character.
std::string cut_name(std::string const& s, size_t max) {
    if (s.size() <= max)
        return s;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

// False, with the error, when a file of `files` has a name or path (in `folder`) longer than
// the file system takes.
bool names_fit(std::vector<std::string> const& files, std::string const& folder, std::string& error) {
    for (std::string const& f : files) {
        if (f.size() > MAX_NAME) {
            error = "the file name " + f.substr(0, 40) + "... is longer than " + num(MAX_NAME) + " bytes";
            return false;
        }
        if (folder.size() + f.size() > MAX_PATH) {
            error = "the path of " + f + " in " + folder + " is longer than " + num(MAX_PATH) + " bytes";
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- Frame timing and composition ----

std::vector<int> frame_starts(Animation const& anim, int dir, bool hidden_too) {
    auto const* lists = direction_lists(anim, dir);
    if (!lists)
        return {0};
    std::set<s64> starts;
    s64 end = 0;
    for (int t = 0; t < track_count(anim, *lists); ++t) {
        if (!hidden_too && anim.tracks[size_t(t)].hidden)
            continue;
        s64 tick = 0;
        for (Cel const& c : (*lists)[size_t(t)]) {
            starts.insert(tick);
            tick += c.ticks;
        }
        end = std::max(end, tick);
    }
    end = std::min<s64>(end, INT_MAX);
    std::vector<int> out;
    for (s64 s : starts)
        if (s < end)
            out.push_back(static_cast<int>(s));
    out.push_back(static_cast<int>(end));
    return out;
}

std::string events_at(Animation const& anim, int dir, int tick) {
    std::string out;
    auto const* lists = direction_lists(anim, dir);
    if (!lists)
        return out;
    for (int t = 0; t < track_count(anim, *lists); ++t) {
        auto const& cels = (*lists)[size_t(t)];
        int start = 0;
        int i = cel_at(cels, tick, &start);
        if (i < 0 || start != tick || cels[size_t(i)].event.empty())
            continue;
        if (!out.empty())
            out += ',';
        out += cels[size_t(i)].event;
    }
    return out;
}

Rect anim_bounds(Animation const& anim, int dir, FetchFn const& fetch, bool hidden_too) {
    Rect out;
    auto const* lists = direction_lists(anim, dir);
    if (!lists)
        return out;
    struct Known {
        int w = 0, h = 0, px = 0, py = 0;
        Rect bounds;
    };
    std::unordered_map<int, Known> known;
    for (int t = 0; t < track_count(anim, *lists); ++t) {
        if (!hidden_too && anim.tracks[size_t(t)].hidden)
            continue;
        for (Cel const& c : (*lists)[size_t(t)]) {
            if (c.image == 0)
                continue;
            auto it = known.find(c.image);
            if (it == known.end()) {
                Known k;
                Rgba pixels;
                if (fetch && fetch(c.image, pixels, k.px, k.py) && drawable(pixels)) {
                    k.w = pixels.w;
                    k.h = pixels.h;
                    k.bounds = opaque_bounds(pixels, Rect{0, 0, pixels.w, pixels.h});
                }
                it = known.emplace(c.image, k).first;
            }
            Known const& k = it->second;
            if (k.bounds.w <= 0 || k.bounds.h <= 0)
                continue;
            out = rect_union(out, placed_bounds(c, k.w, k.h, k.px, k.py, k.bounds));
        }
    }
    return out;
}

void render_frame(Rgba& target, int ox, int oy, Animation const& anim, int dir, int tick,
                  FetchFn const& fetch, bool hidden_too) {
    auto const* lists = direction_lists(anim, dir);
    if (!lists || !fetch || !drawable(target))
        return;
    for (int t = 0; t < track_count(anim, *lists); ++t) {
        if (!hidden_too && anim.tracks[size_t(t)].hidden)
            continue;
        auto const& cels = (*lists)[size_t(t)];
        int i = cel_at(cels, tick, nullptr);
        if (i < 0 || cels[size_t(i)].image == 0)
            continue;
        Rgba pixels;
        int px = 0, py = 0;
        if (!fetch(cels[size_t(i)].image, pixels, px, py) || !drawable(pixels))
            continue;
        draw_cel(target, ox, oy, pixels, px, py, cels[size_t(i)], 0xFFFFFFFF);
    }
}

Rect placed_bounds(Cel const& cel, int w, int h, int px, int py, Rect const& bounds) {
    Rect corner = cel_rect(cel, w, h, px, py);
    s64 bx = cel.flip_h ? s64(w) - bounds.x - bounds.w : bounds.x;
    s64 by = cel.flip_v ? s64(h) - bounds.y - bounds.h : bounds.y;
    return Rect{clamp_int(corner.x + bx), clamp_int(corner.y + by), bounds.w, bounds.h};
}

std::string file_safe(std::string const& name) {
    std::string out = name;
    for (char& ch : out) {
        auto b = static_cast<unsigned char>(ch);
        bool keep = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                    b == '-' || b == '.' || b >= 0x80;
        if (!keep)
            ch = '_';
    }
    if (out.empty() || out == "." || out == "..")
        out = "unnamed";
    return out;
}

// ---- What earlier exports wrote ----
//
// Every index ends with what its export wrote, in comment lines that readers of the records pass
// over:
//   # What this export wrote, by size in bytes and CRC-32: ...
//   # export project="/p/walk.kyxanim" session="5d0c7f3a9e4b1268"
//   # wrote file="walk.png" size=4711 crc=1c291ca3
//   # check size=2048 crc=0a1b2c3d
// `check` gives the size and CRC-32 of every byte before it, so an index edited since shows.

namespace {

// An index holds a line or two per image, cel or frame, as a project does.
inline constexpr u64 MAX_INDEX = u64(64) << 20;
// Entries of a folder looked at for indexes that name the files a question is about.
inline constexpr int MAX_SCANNED = 4096;
inline constexpr char const* WROTE_NOTE =
    "# What this export wrote, by size in bytes and CRC-32: the next export here replaces or removes a file only "
    "while it is as listed.\n";

std::string hex8(u32 v) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08x", unsigned(v));
    return buf;
}

// The value of the first `key`=value pair of `pairs`, or null.
std::string const* record_value(std::vector<RecordPair> const& pairs, std::string_view key) {
    for (RecordPair const& p : pairs)
        if (!p.key.empty() && p.key == key)
            return &p.value;
    return nullptr;
}

// A whole value of at most `digits` digits of `base` (10 or 16); false otherwise.
bool read_number(std::string const* v, int base, size_t digits, u64& out) {
    if (!v || v->empty() || v->size() > digits)
        return false;
    for (char c : *v)
        if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    out = std::strtoull(v->c_str(), nullptr, base);
    return true;
}

std::filesystem::file_type type_at(std::string const& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type();
}

// The size and CRC-32 of the regular file (never a link) at `path`, named `file`; false when no
// regular file stands there. `read` is false when its bytes could not all be read.
bool mark_file(std::string const& path, std::string const& file, FileMark& out) {
    if (type_at(path) != std::filesystem::file_type::regular)
        return false;
    out = FileMark{file, 0, 0, false};
    UserFile f;
    std::string reason;
    if (!f.open(path, MAX_PNG_FILE, reason)) {
        std::error_code ec;
        u64 const size = std::filesystem::file_size(path, ec);
        out.size = ec ? 0 : size;
        return true;
    }
    out.size = f.size();
    std::vector<u8> buffer(size_t(1) << 20);
    u64 at = 0;
    for (size_t got = 0; at < out.size; at += got) {
        if (!f.read_at(at, buffer.data(), buffer.size(), got, reason) || got == 0)
            return true;
        out.crc = rom_crc32(buffer.data(), got, out.crc);
    }
    out.read = true;
    return true;
}

// True when the file `listed` names stands in `folder` as a regular file of its size and CRC.
bool as_listed(std::string const& folder, FileMark const& listed) {
    std::error_code ec;
    if (type_at(folder + listed.file) != std::filesystem::file_type::regular ||
        std::filesystem::file_size(folder + listed.file, ec) != listed.size || ec)
        return false;
    FileMark now;
    return mark_file(folder + listed.file, listed.file, now) && now == listed;
}

// A sheet record of an index with its frame records, as lines.
struct IndexSheet {
    std::string anim, file, text;
};

// The project an index or one of its files names as the one that wrote it.
struct Owner {
    std::string project, session;
    bool operator==(Owner const&) const = default;
};

// The owner a record's project= and session= pairs name (empty where missing).
Owner owner_of(std::vector<RecordPair> const& pairs) {
    std::string const *project = record_value(pairs, "project"), *session = record_value(pairs, "session");
    return Owner{project ? *project : "", session ? *session : ""};
}

// A file an index lists with its size and CRC, and whose export wrote it: the index's own, or
// another project's whose files an export of this one left where they were.
struct Listed {
    FileMark mark;
    Owner owner;
};

// An index standing at a name, as the export that wrote it left it.
struct IndexFile {
    std::string name;
    bool present = false;   // a regular file stands there
    std::string header;     // the keyword of its first record ("kyxSHEETS", "kyxATLAS", ...)
    bool owned = false;     // it names the project that wrote it
    Owner owner;
    bool intact = false;    // its check holds: every byte before it is as that export wrote it
    std::vector<Listed> wrote;       // what it lists with size and CRC
    std::set<std::string> listed;    // what its sheet and page records name
    std::vector<IndexSheet> sheets;  // its sheet records, in order

    Listed const* wrote_file(std::string const& file) const {
        for (Listed const& m : wrote)
            if (m.mark.file == file)
                return &m;
        return nullptr;
    }
};

// Reads the index at `folder` + `name`; nothing known but `present` when it cannot be read.
IndexFile read_index(std::string const& folder, std::string const& name) {
    IndexFile out;
    out.name = name;
    std::string text, reason;
    if (type_at(folder + name) != std::filesystem::file_type::regular)
        return out;
    out.present = true;
    if (!read_user_file(folder + name, MAX_INDEX, text, reason))
        return out;
    size_t check_at = std::string::npos;  // where the check line starts, while it is the last line
    u64 check_size = 0, check_crc = 0;
    std::string keyword;
    std::vector<RecordPair> pairs;
    std::vector<bool> own_owner;  // per wrote entry: the line names its own project
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        size_t const start = pos;
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        size_t const first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos)
            continue;
        check_at = std::string::npos;
        bool const comment = line[first] == '#';
        bool const whole = split_record(comment ? line.substr(first + 1) : line, keyword, pairs);
        if (comment) {
            if (!whole) {
                continue;
            } else if (keyword == "export") {
                out.owned = true;
                out.owner = owner_of(pairs);
            } else if (keyword == "wrote") {
                Listed m;
                u64 crc = 0;
                if (std::string const* file = record_value(pairs, "file");
                    file && read_number(record_value(pairs, "size"), 10, 19, m.mark.size) &&
                    read_number(record_value(pairs, "crc"), 16, 8, crc)) {
                    m.mark.file = *file;
                    m.mark.crc = u32(crc);
                    m.owner = owner_of(pairs);
                    out.wrote.push_back(m);
                    own_owner.push_back(record_value(pairs, "project") || record_value(pairs, "session"));
                }
            } else if (keyword == "check" && read_number(record_value(pairs, "size"), 10, 19, check_size) &&
                       read_number(record_value(pairs, "crc"), 16, 8, check_crc)) {
                check_at = start;
            }
            continue;
        }
        if (out.header.empty()) {
            out.header = keyword.empty() ? "?" : keyword;
            continue;
        }
        std::string const* file = whole ? record_value(pairs, "file") : nullptr;
        if (keyword == "sheet" && file) {
            std::string const* anim = record_value(pairs, "anim");
            out.sheets.push_back(IndexSheet{anim ? *anim : "", *file, std::string(line) + "\n"});
        } else if (keyword == "frame" && !out.sheets.empty()) {
            out.sheets.back().text += std::string(line) + "\n";
        }
        if ((keyword == "sheet" || keyword == "page") && file)
            out.listed.insert(*file);
    }
    if (!out.owned)
        out.wrote.clear();  // sizes and CRCs of no export that says whose it is prove nothing
    for (size_t i = 0; i < out.wrote.size(); ++i)
        if (!own_owner[i])
            out.wrote[i].owner = out.owner;
    out.intact = check_at != std::string::npos && check_size == check_at &&
                 check_crc == rom_crc32(reinterpret_cast<u8 const*>(text.data()), check_at);
    return out;
}

// True when `owner` is the project `run` exports: the same document in this run, the same
// project file (or one it was saved as before), or, for callers that name no project, an owner
// that names none either.
bool same_project(Owner const& owner, ExportRun const& run) {
    if (!owner.session.empty() && owner.session == run.session)
        return true;
    if (!owner.project.empty() &&
        (owner.project == run.project ||
         std::find(run.earlier.begin(), run.earlier.end(), owner.project) != run.earlier.end()))
        return true;
    return owner.project.empty() && owner.session.empty() && run.project.empty() && run.session.empty();
}

bool same_project(IndexFile const& index, ExportRun const& run) {
    return index.owned && same_project(index.owner, run);
}

// Whose a question names: "another export of this project", "an export of the project P".
std::string whose(Owner const& owner, ExportRun const& run) {
    if (same_project(owner, run))
        return "another export of this project";
    return owner.project.empty() ? "an export of another project, one not saved to a file,"
                                 : "an export of the project " + owner.project;
}

// The comment lines that end an index: who wrote it, what it wrote (a file another project's
// export wrote with that project), and the check of it all.
std::string sealed(std::string text, ExportRun const& run, std::vector<Listed> files) {
    std::sort(files.begin(), files.end(), [](Listed const& a, Listed const& b) { return a.mark.file < b.mark.file; });
    Owner const self{run.project, run.session};
    text += "\n";
    text += WROTE_NOTE;
    text += "# export project=" + quote(self.project) + " session=" + quote(self.session) + "\n";
    for (Listed const& f : files) {
        text += "# wrote file=" + quote(f.mark.file) + " size=" + num(s64(f.mark.size)) + " crc=" + hex8(f.mark.crc);
        if (!(f.owner == self))
            text += " project=" + quote(f.owner.project) + " session=" + quote(f.owner.session);
        text += "\n";
    }
    return text + "# check size=" + num(s64(text.size())) + " crc=" +
           hex8(rom_crc32(reinterpret_cast<u8 const*>(text.data()), text.size())) + "\n";
}

// What a file type is, as a refusal names it.
std::string type_text(std::filesystem::file_type t) {
    switch (t) {
    case std::filesystem::file_type::symlink: return "a link";
    case std::filesystem::file_type::directory: return "a folder";
    default: return "not a regular file";
    }
}

// Files as a question names them: "a, b, c", the first six and how many more.
std::string named_files(std::vector<std::string> const& files) {
    constexpr size_t NAMED = 6;
    std::string out;
    for (size_t i = 0; i < files.size() && i < NAMED; ++i)
        out += (i ? ", " : "") + files[i];
    if (files.size() > NAMED)
        out += " and " + num(s64(files.size() - NAMED)) + " more";
    return out;
}

// The indexes of `folder` besides `planned` (the one at the export's index name): regular files
// that begin with an index's header, the first MAX_SCANNED entries looked at.
std::vector<IndexFile> other_indexes(std::string const& folder, IndexFile const& planned) {
    std::vector<IndexFile> out{planned};
    std::error_code ec;
    int seen = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end && seen < MAX_SCANNED;
         it.increment(ec), ++seen) {
        std::string const name = it->path().filename().string();
        if (name == planned.name || type_at(folder + name) != std::filesystem::file_type::regular)
            continue;
        UserFile f;
        std::string reason;
        char head[8] = {};
        size_t got = 0;
        if (!f.open(folder + name, MAX_INDEX, reason) || !f.read_at(0, head, sizeof head, got, reason))
            continue;
        std::string_view const start(head, got);
        if (start == "kyxATLAS" || start == "kyxSHEET")
            out.push_back(read_index(folder, name));
    }
    return out;
}

// The question about `asked` (regular files at names the export writes that no index proves its
// own): "The export would replace 2 files that no export here wrote: walk.png and spin.png", with
// each file put with what the indexes of the folder say of it.
std::string question(std::vector<FileMark> const& asked, std::string const& folder, IndexFile const& planned,
                     ExportRun const& run) {
    std::vector<IndexFile> const indexes = other_indexes(folder, planned);
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;  // what, of which files
    for (FileMark const& m : asked) {
        // How a file is described: "that " + what + " wrote" (or "wrote it/them").
        std::string what = "no export here";
        if (m.file == planned.name) {
            if (planned.owned)
                what = planned.intact ? whose(planned.owner, run) : "changed since an export here";
        } else {
            bool listed = false;
            for (IndexFile const& x : indexes) {
                Listed const* w = x.wrote_file(m.file);
                if (!w)
                    continue;
                if (w->mark != m) {
                    listed = true;
                    continue;
                }
                what = whose(w->owner, run);
                listed = false;
                break;
            }
            if (listed)
                what = "changed since an export here";
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](auto const& g) { return g.first == what; });
        if (it == groups.end())
            it = groups.insert(groups.end(), {what, {}});
        it->second.push_back(m.file);
    }
    std::string out = "The export would replace ";
    for (size_t i = 0; i < groups.size(); ++i) {
        auto const& [what, files] = groups[i];
        bool const one = files.size() == 1;
        bool const changed = what == "changed since an export here";
        out += (i ? "; " : "") + num(s64(files.size())) + (one ? " file that " : " files that ") + what + " wrote" +
               (changed ? (one ? " it" : " them") : "") + ": " + named_files(files);
    }
    return out;
}

// Checks what stands at the names of `files` in `folder` before anything is written. Nothing:
// the name goes into `fresh`, to be created only where nothing stands by then. Anything but a
// regular file: false, with the refusal in `error`, which names what the user may choose besides
// a folder (`index_rename` for the index, `rename` for the others). A regular file that `earlier`
// (the index at `earlier.name`, of the export's kind when `kind`) does not list as this project's
// with the size and CRC it has, the index unless it is this project's and intact, and that the
// user did not agree to replace as it is: false, with the files in `ask` and the question in `error`.
bool check_folder(std::vector<std::string> const& files, std::string const& folder, IndexFile const& earlier,
                  bool kind, ExportRun const& run, std::string const& index_rename, std::string const& rename,
                  std::set<std::string>& fresh, std::vector<FileMark>& ask, std::string& error) {
    std::vector<FileMark> asked;
    for (std::string const& f : files) {
        auto const type = type_at(folder + f);
        if (type == std::filesystem::file_type::not_found) {
            fresh.insert(f);
            continue;
        }
        if (type != std::filesystem::file_type::regular) {
            std::string const& other = f == earlier.name ? index_rename : rename;
            error = "the export would replace " + folder + f + ", which is " + type_text(type) + "; choose another " +
                    (other.empty() ? "" : other + " or ") + "folder";
            return false;
        }
        Listed const* listed = kind ? earlier.wrote_file(f) : nullptr;
        if (f == earlier.name ? kind && same_project(earlier, run) && earlier.intact
                              : listed && same_project(listed->owner, run) && as_listed(folder, listed->mark))
            continue;
        FileMark m;
        mark_file(folder + f, f, m);
        if (std::find(run.replace.begin(), run.replace.end(), m) == run.replace.end())
            asked.push_back(m);
    }
    if (asked.empty())
        return true;
    ask = asked;
    error = question(asked, folder, earlier, run);
    return false;
}

// Writes the files of one export, remembering what it wrote and which it created.
struct Output {
    std::string folder;
    std::set<std::string> fresh;    // created only where nothing stands by then
    WriteFn write;
    std::vector<FileMark> written;  // in order
    std::set<std::string> created;

    bool put(std::string const& file, void const* data, size_t size, std::string& error) {
        bool const create = fresh.count(file) > 0;
        if (!(write ? write(folder + file, data, size, error, create)
                    : write_user_file(folder + file, data, size, error, create)))
            return false;
        written.push_back(FileMark{file, size, rom_crc32(static_cast<u8 const*>(data), size), true});
        if (create)
            created.insert(file);
        return true;
    }
    bool put(std::string const& file, std::string const& text, std::string& error) {
        return put(file, text.data(), text.size(), error);
    }
    bool wrote(std::string const& file) const {
        return std::any_of(written.begin(), written.end(), [&](FileMark const& m) { return m.file == file; });
    }
    // What the index lists of what was written: every file but the index.
    std::vector<Listed> listed(std::string const& index, ExportRun const& run) const {
        std::vector<Listed> out;
        for (FileMark const& m : written)
            if (m.file != index)
                out.push_back(Listed{m, Owner{run.project, run.session}});
        return out;
    }

    // After a failed write: the index `index_text` (what the earlier index proved and what was
    // written, but no record of what was not) replaces the earlier one, so that a retry finds
    // everything proved; when it cannot be written (or `index_failed`, the index was what failed),
    // the files this export created are removed again. Report lines say which.
    void give_up(std::string const& index, std::string const& index_text, bool index_failed, std::string& report) {
        if (written.empty())
            return;
        std::string e;
        if (!index_failed && put(index, index_text, e)) {
            report += index + ": lists only what was written before the failure\n";
            return;
        }
        std::vector<std::string> removed, replaced;
        for (FileMark const& m : written) {
            std::error_code ec;
            if (!created.count(m.file))
                replaced.push_back(m.file);
            else if (as_listed(folder, m) && std::filesystem::remove(folder + m.file, ec))
                removed.push_back(m.file);
        }
        if (!removed.empty())
            report += "removed " + num(s64(removed.size())) + " file(s) that the export had created: " +
                      named_files(removed) + "\n";
        if (!replaced.empty())
            report += "replaced " + num(s64(replaced.size())) + " file(s) that no index here lists as they are now: " +
                      named_files(replaced) + "\n";
    }
};

// What the earlier index (of the export's kind when `kind`) listed that stays as it listed it and
// that this export neither wrote nor removes (`going`): listed again, with whose it is, so that a
// later export may still replace or remove it.
std::vector<Listed> carried(IndexFile const& earlier, bool kind, Output const& out, std::string const& index,
                            std::vector<std::string> const& going) {
    std::vector<Listed> kept;
    std::set<std::string> seen;
    for (Listed const& m : kind ? earlier.wrote : std::vector<Listed>{})
        if (m.mark.file != index && !out.wrote(m.mark.file) && seen.insert(m.mark.file).second &&
            std::find(going.begin(), going.end(), m.mark.file) == going.end() && as_listed(out.folder, m.mark))
            kept.push_back(m);
    return kept;
}

}  // namespace

// ---- Sprite-sheet export ----

namespace {

inline constexpr s64 MAX_SHEET_SIDE = 16384;
inline constexpr char const* NOTHING_TO_EXPORT = "nothing to export (the animations have no cels)";

// The longest track of direction `dir` that frame_starts considers, in ticks, uncapped.
s64 considered_length(Animation const& anim, int dir, bool hidden_too) {
    auto const* lists = direction_lists(anim, dir);
    s64 end = 0;
    for (int t = 0; lists && t < track_count(anim, *lists); ++t) {
        if (!hidden_too && anim.tracks[size_t(t)].hidden)
            continue;
        s64 tick = 0;
        for (Cel const& c : (*lists)[size_t(t)])
            tick += c.ticks;
        end = std::max(end, tick);
    }
    return end;
}

}  // namespace

namespace {

// One sheet as planned before anything is drawn or written.
struct SheetPlan {
    Animation const* anim = nullptr;
    std::string skipped;  // the report line of an animation left out; nothing else is set then
    bool no_cels = false;
    std::string undrawn;  // the images the sheet lacks, with why
    std::vector<int> dirs;
    std::vector<std::vector<int>> starts;
    s64 total = 0, columns = 1, rows = 1, cell_w = 0, cell_h = 0, origin_x = 0, origin_y = 0;
    std::string file;
    int index = 0;  // the animation's index in the project
};

// `taken`: the file names planned so far, ASCII lower case.
SheetPlan plan_sheet(Project const& project, Animation const& a, SheetOptions const& options, FetchFn const& fetch,
                     ReasonFn const& why, std::set<std::string>& taken) {
    SheetPlan plan;
    plan.anim = &a;
    bool hidden = options.hidden_too;
    s64 pad = std::max(options.padding, 0);
    int dir_count = static_cast<int>(a.cels.size());
    std::vector<int>& dirs = plan.dirs;
    if (options.all_dirs) {
        for (int d = 0; d < dir_count; ++d)
            if (a.length(d) > 0)
                dirs.push_back(d);
    } else if (dir_count > 0) {
        int d = std::clamp(options.dir, 0, dir_count - 1);
        if (a.length(d) > 0)
            dirs.push_back(d);
    }

    Rect bounds;
    s64 widest = 0;
    for (int d : dirs) {
        bounds = rect_union(bounds, anim_bounds(a, d, fetch, hidden));
        plan.starts.push_back(frame_starts(a, d, hidden));
        s64 n = s64(plan.starts.back().size()) - 1;
        plan.total += n;
        widest = std::max(widest, n);
    }
    if (dirs.empty() || plan.total == 0) {
        plan.skipped = a.name + ": no cels, skipped";
        plan.no_cels = true;
        return plan;
    }
    // A sheet in which no picture can be drawn would hold nothing (and replace one that does).
    std::set<int> shown;
    for (int d : dirs)
        for (int t = 0; t < track_count(a, a.cels[size_t(d)]); ++t)
            if (hidden || !a.tracks[size_t(t)].hidden)
                for (Cel const& c : a.cels[size_t(d)][size_t(t)])
                    if (c.image != 0)
                        shown.insert(c.image);
    std::vector<int> lost;
    for (int id : shown)
        if (!fetches(fetch, id))
            lost.push_back(id);
    if (!lost.empty() && lost.size() == shown.size()) {
        plan.skipped = a.name + ": none of its pictures can be drawn, skipped: " + undrawn_text(project, lost, why);
        return plan;
    }
    if (!lost.empty())
        plan.undrawn = a.name + ": not drawn: " + undrawn_text(project, lost, why);
    // Frame starts are ints: a longer animation would lose its later frames.
    if (std::any_of(dirs.begin(), dirs.end(),
                    [&](int d) { return considered_length(a, d, hidden) > INT_MAX; })) {
        plan.skipped = a.name + ": longer than " + num(INT_MAX) + " ticks, skipped";
        return plan;
    }

    if (bounds.w < 1 || bounds.h < 1)
        bounds = Rect{0, 0, 1, 1};
    plan.cell_w = s64(bounds.w) + 2 * pad;
    plan.cell_h = s64(bounds.h) + 2 * pad;
    plan.origin_x = pad - bounds.x;
    plan.origin_y = pad - bounds.y;
    if (options.layout == 0) {
        plan.columns = plan.total;
    } else if (options.layout == 1) {
        plan.columns = std::max<s64>(widest, 1);
        plan.rows = static_cast<s64>(dirs.size());
    } else {
        plan.columns = std::max<s64>(std::min<s64>(options.columns, plan.total), 1);
        plan.rows = (plan.total + plan.columns - 1) / plan.columns;
    }
    if (plan.columns * plan.cell_w > MAX_SHEET_SIDE || plan.rows * plan.cell_h > MAX_SHEET_SIDE) {
        plan.skipped = a.name + ": the sheet would be larger than 16384 pixels, skipped (use another layout)";
        return plan;
    }

    // The name, cut where it would pass the longest file name with its number and extension.
    std::string const base = file_safe(a.name);
    std::string stem = cut_name(base, MAX_NAME - 4);
    for (int n = 2; taken.count(ascii_lower(stem + ".png")); ++n)
        stem = cut_name(base, MAX_NAME - 4 - (num(n).size() + 1)) + "_" + num(n);
    plan.file = stem + ".png";
    taken.insert(ascii_lower(plan.file));
    return plan;
}

// False, with the error naming it, when `keep` holds one of the files (names in `folder`).
bool none_kept(std::vector<std::string> const& files, std::string const& folder, KeepFn const& keep,
               std::string& error) {
    for (std::string const& f : files)
        if (keep && keep(folder + f)) {
            error = "the export would replace " + folder + f + ", which the project reads";
            return false;
        }
    return true;
}

}  // namespace

bool export_sheets(Project const& project, std::vector<int> const& anims, FetchFn const& fetch,
                   SheetOptions const& options, std::string const& folder,
                   std::string const& index_name, std::string& report, std::string& error,
                   ExportNotes* notes, KeepFn const& keep, ReasonFn const& why, ExportRun const& run) {
    std::string const header =
        "kyxSHEETS 1\n"
        "# Sprite sheets exported by the Kyxride animation editor (animatorkyx), see docs/animator.md.\n"
        "# Every frame is a cell of cell_w x cell_h; the animation's origin is at 'origin' inside each cell.\n";
    if (anims.empty()) {
        error = NOTHING_TO_EXPORT;
        return false;
    }
    bool hidden = options.hidden_too;
    std::set<std::string> taken{ascii_lower(index_name)};
    std::vector<SheetPlan> plans;
    for (int ai : anims)
        if (ai >= 0 && ai < static_cast<int>(project.animations.size())) {
            plans.push_back(plan_sheet(project, project.animations[size_t(ai)], options, fetch, why, taken));
            plans.back().index = ai;
        }

    // Every file is known before the first is written: none may be one the project reads, nor
    // stand in the folder unless the earlier index of this project lists it as it is.
    std::vector<std::string> files{index_name};
    for (SheetPlan const& p : plans)
        if (p.skipped.empty())
            files.push_back(p.file);
    IndexFile const earlier = read_index(folder, index_name);
    bool const kind = earlier.header == "kyxSHEETS", ours = kind && same_project(earlier, run);
    Output out{folder, {}, run.write, {}, {}};
    std::vector<FileMark> ask;
    if (files.size() > 1 &&
        (!names_fit(files, folder, error) || !none_kept(files, folder, keep, error) ||
         !check_folder(files, folder, earlier, kind, run, "index name", "", out.fresh, ask, error))) {
        if (notes)
            notes->ask = ask;
        return false;
    }

    // The sheets written, and the index of them and of the earlier sheets of this project that
    // this export did not make again, all in project order.
    struct Entry {
        int order = 0;  // the animation's index in the project
        std::string anim, file, text;
    };
    std::vector<Entry> made;
    auto index_text = [&] {
        std::vector<Listed> listed = out.listed(index_name, run);
        std::set<std::string> still;  // earlier files of this project, as that index listed them
        for (Listed const& m : carried(earlier, kind, out, index_name, {})) {
            listed.push_back(m);
            if (same_project(m.owner, run))
                still.insert(m.mark.file);
        }
        std::vector<Entry> kept;
        for (IndexSheet const& s : ours && earlier.intact ? earlier.sheets : std::vector<IndexSheet>{}) {
            int const order = project.find_anim(s.anim);
            bool const again = std::any_of(made.begin(), made.end(), [&](Entry const& e) { return e.anim == s.anim; });
            if (order >= 0 && !again && still.count(s.file))
                kept.push_back(Entry{order, s.anim, s.file, s.text});
        }
        std::stable_sort(kept.begin(), kept.end(), [](Entry const& a, Entry const& b) { return a.order < b.order; });
        std::string text = header;
        for (size_t m = 0, k = 0; m < made.size() || k < kept.size();) {
            bool const take_kept = k < kept.size() && (m == made.size() || kept[k].order < made[m].order);
            text += "\n" + (take_kept ? kept[k++] : made[m++]).text;
        }
        return sealed(text, run, listed);
    };

    std::string refused;  // the first skip for size or length: the error when nothing is written
    for (SheetPlan const& plan : plans) {
        if (!plan.skipped.empty()) {
            report += plan.skipped + "\n";
            if (notes) {
                notes->left_out.push_back(plan.skipped);
                notes->without_cels += plan.no_cels ? 1 : 0;
            }
            if (!plan.no_cels && refused.empty())
                refused = plan.skipped;
            continue;
        }
        Animation const& a = *plan.anim;
        std::vector<int> const& dirs = plan.dirs;
        int cw = static_cast<int>(plan.cell_w), ch = static_cast<int>(plan.cell_h);
        Rgba sheet;
        sheet.w = static_cast<int>(plan.columns * plan.cell_w);
        sheet.h = static_cast<int>(plan.rows * plan.cell_h);
        sheet.pixels.assign(size_t(sheet.w) * size_t(sheet.h), 0);
        std::string text = "sheet anim=" + quote(a.name) + " file=" + quote(plan.file) + " w=" + num(sheet.w) +
                           " h=" + num(sheet.h) + " cell_w=" + num(cw) + " cell_h=" + num(ch) +
                           " origin=" + num(plan.origin_x) + "," + num(plan.origin_y) +
                           " directions=" + num(s64(dirs.size())) + " frames=" + num(plan.total) +
                           " loop=" + loop_token(a.loop) + " loop_start=" + num(a.loop_start) + "\n";

        Rgba cell;
        cell.w = cw;
        cell.h = ch;
        s64 counter = 0;
        for (size_t r = 0; r < dirs.size(); ++r) {
            std::vector<int> const& st = plan.starts[r];
            for (size_t i = 0; i + 1 < st.size(); ++i) {
                s64 col = options.layout == 1 ? s64(i) : counter % plan.columns;
                s64 row = options.layout == 1 ? s64(r) : counter / plan.columns;
                ++counter;
                cell.pixels.assign(size_t(cw) * size_t(ch), 0);
                render_frame(cell, clamp_int(plan.origin_x), clamp_int(plan.origin_y), a, dirs[r], st[i],
                             fetch, hidden);
                int x = static_cast<int>(col * plan.cell_w), y = static_cast<int>(row * plan.cell_h);
                sheet.paste(cell, x, y);
                text += "frame dir=" + num(dirs[r]) + " index=" + num(s64(i)) + " x=" + num(x) +
                        " y=" + num(y) + " ticks=" + num(s64(st[i + 1]) - st[i]);
                std::string events = events_at(a, dirs[r], st[i]);
                if (!events.empty())
                    text += " events=" + quote(events);
                text += "\n";
            }
        }

        std::vector<u8> png;
        if (!encode_png(sheet, png, error) || !out.put(plan.file, png.data(), png.size(), error)) {
            out.give_up(index_name, index_text(), false, report);
            return false;
        }
        made.push_back(Entry{plan.index, a.name, plan.file, std::move(text)});
        report += plan.file + ": " + num(plan.total) + " frames of " + num(cw) + " x " + num(ch) + "\n";
        if (notes)
            ++notes->written;
        if (!plan.undrawn.empty()) {
            report += plan.undrawn + "\n";
            if (notes)
                notes->undrawn.push_back(plan.undrawn);
        }
    }

    if (made.empty()) {
        error = refused.empty() ? NOTHING_TO_EXPORT : refused;
        return false;
    }
    std::string const text = index_text();
    if (!out.put(index_name, text, error)) {
        out.give_up(index_name, text, true, report);
        return false;
    }
    report += index_name + ": the index\n";
    return true;
}

// ---- Atlas export ----

namespace {

// N when `file` is the page name `name`_N.png, else -1.
int page_number(std::string const& file, std::string const& name) {
    std::string const prefix = name + "_";
    if (file.size() <= prefix.size() + 4 || file.compare(0, prefix.size(), prefix) != 0 ||
        file.compare(file.size() - 4, 4, ".png") != 0)
        return -1;
    std::string const digits = file.substr(prefix.size(), file.size() - prefix.size() - 4);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
        (digits.size() > 1 && digits[0] == '0'))
        return -1;
    return std::atoi(digits.c_str());
}

// Files as a report names them: "a", "a, b and c", or "a to z" for more than three.
std::string file_list(std::vector<std::string> const& files) {
    if (files.size() > 3)
        return files.front() + " to " + files.back() + " (" + num(s64(files.size())) + " files)";
    std::string out;
    for (size_t i = 0; i < files.size(); ++i)
        out += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + files[i];
    return out;
}

}  // namespace

bool export_atlas(Project const& project, FetchFn const& fetch, AtlasOptions const& options,
                  std::string const& folder, std::string const& name, std::string& report,
                  std::string& error, ExportNotes* notes, KeepFn const& keep, ReasonFn const& why,
                  ExportRun const& run) {
    std::set<int> used;
    for (Animation const& a : project.animations)
        for (auto const& dir : a.cels)
            for (auto const& cels : dir)
                for (Cel const& c : cels)
                    used.insert(c.image);

    struct Entry {
        Image const* image = nullptr;
        Rgba pixels;
        Rect rect;  // the part that goes onto the page
        int pivot_x = 0;
        int pivot_y = 0;
    };
    std::vector<Entry> entries;
    std::vector<int> lost;  // images that could not be read
    for (Image const& im : project.images) {
        if (!options.all_images && !used.count(im.id))
            continue;
        Entry e;
        e.image = &im;
        e.pivot_x = im.pivot_x;
        e.pivot_y = im.pivot_y;
        if (!fetch || !fetch(im.id, e.pixels, e.pivot_x, e.pivot_y) ||
            (e.pixels.w > 0 && e.pixels.h > 0 && !drawable(e.pixels))) {
            e.pixels = Rgba{};
            lost.push_back(im.id);
        }
        if (!drawable(e.pixels))
            e.rect = Rect{};
        else if (options.trim)
            e.rect = opaque_bounds(e.pixels, Rect{0, 0, e.pixels.w, e.pixels.h});
        else
            e.rect = Rect{0, 0, e.pixels.w, e.pixels.h};
        entries.push_back(std::move(e));
    }
    if (entries.empty()) {
        error = "the project has no images to pack";
        return false;
    }
    if (lost.size() == entries.size()) {
        error = "no image can be drawn: " + undrawn_text(project, lost, why);
        return false;
    }

    int pad = std::max(options.padding, 0);
    std::vector<PackItem> items(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        items[i].w = entries[i].rect.w;
        items[i].h = entries[i].rect.h;
    }
    int pages = 0;
    if (!pack_rects(items, options.max_page, options.max_page, pad, pages, error))
        return false;

    // Each page is the smallest power of two holding what lies on it, capped at max_page.
    std::vector<std::pair<int, int>> sizes(size_t(std::max(pages, 0)), {1, 1});
    for (PackItem const& it : items) {
        if (it.page < 0 || it.page >= pages)
            continue;
        auto& s = sizes[size_t(it.page)];
        s.first = clamp_int(std::max<s64>(s.first, s64(it.x) + it.w + pad));
        s.second = clamp_int(std::max<s64>(s.second, s64(it.y) + it.h + pad));
    }
    auto fit = [&](int used_side) {
        s64 side = 1;
        while (side < used_side && side < options.max_page)
            side *= 2;
        return static_cast<int>(std::min<s64>(side, std::max(options.max_page, 1)));
    };
    for (auto& s : sizes)
        s = {fit(s.first), fit(s.second)};

    std::string index =
        "kyxATLAS 1\n"
        "# Atlas exported by the Kyxride animation editor (animatorkyx), see docs/animator.md.\n"
        "# sprite: its pixels are the rectangle x, y, w, h of the page; pivot is relative to that rectangle.\n"
        "# The animations below refer to sprites by id (cel image=ID).\n"
        "\n";
    auto page_file = [&](int p) { return name + "_" + num(p) + ".png"; };
    std::string const index_name = name + ".atlas";
    std::vector<std::string> files{index_name};
    for (int p = 0; p < pages; ++p)
        files.push_back(page_file(p));
    IndexFile const earlier = read_index(folder, index_name);
    bool const kind = earlier.header == "kyxATLAS";
    Output out{folder, {}, run.write, {}, {}};
    std::vector<FileMark> ask;
    if (!names_fit(files, folder, error) || !none_kept(files, folder, keep, error) ||
        !check_folder(files, folder, earlier, kind, run, "name", "name", out.fresh, ask, error)) {
        if (notes)
            notes->ask = ask;
        return false;
    }
    for (int p = 0; p < pages; ++p)
        index += "page index=" + num(p) + " file=" + quote(page_file(p)) +
                 " w=" + num(sizes[size_t(p)].first) + " h=" + num(sizes[size_t(p)].second) + "\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry const& e = entries[i];
        bool placed = items[i].page >= 0;
        index += "sprite id=" + num(e.image->id) + " name=" + quote(e.image->name) +
                 " page=" + num(items[i].page) + " x=" + num(placed ? items[i].x : 0) +
                 " y=" + num(placed ? items[i].y : 0) + " w=" + num(e.rect.w) +
                 " h=" + num(e.rect.h) + " pivot=" + num(s64(e.pivot_x) - e.rect.x) + "," +
                 num(s64(e.pivot_y) - e.rect.y) + "\n";
    }
    write_animations(index, project.animations);

    // Pages an earlier export of this project wrote past this one's last go once everything is
    // written, while they are as its index lists them; files of the pages' naming that it does
    // not list that way stay, whatever their names.
    std::vector<std::pair<int, std::string>> past;  // earlier pages past this one's last, by number
    if (kind) {
        std::set<std::string> named(earlier.listed);
        for (Listed const& m : earlier.wrote)
            named.insert(m.mark.file);
        for (std::string const& file : named)
            if (int const n = page_number(file, name); n >= pages)
                past.emplace_back(n, file);
        std::sort(past.begin(), past.end());
    }
    std::vector<std::string> stale, read, changed, unproved, foreign, odd;
    for (auto const& [n, file] : past) {
        auto const type = type_at(folder + file);
        Listed const* listed = earlier.wrote_file(file);
        if (type == std::filesystem::file_type::not_found)
            continue;
        if (type != std::filesystem::file_type::regular)
            odd.push_back(file);
        else if (!listed)
            unproved.push_back(file);
        else if (!same_project(listed->owner, run))
            foreign.push_back(file);
        else if (keep && keep(folder + file))
            read.push_back(file);
        else if (!as_listed(folder, listed->mark))
            changed.push_back(file);
        else
            stale.push_back(file);
    }
    // What the earlier index of this project proved and that stays: listed again, so that a
    // later export may still remove or replace it.
    auto index_text = [&](std::string const& records) {
        std::vector<Listed> listed = out.listed(index_name, run);
        for (Listed const& m : carried(earlier, kind, out, index_name, stale))
            listed.push_back(m);
        return sealed(records, run, listed);
    };

    // Pages are built one at a time, just before each is written.
    for (int p = 0; p < pages; ++p) {
        Rgba page;
        page.w = sizes[size_t(p)].first;
        page.h = sizes[size_t(p)].second;
        std::vector<u8> png;
        std::string file = page_file(p);
        bool ok = s64(page.w) * page.h <= MAX_IMAGE_PIXELS;
        if (ok) {
            page.pixels.assign(size_t(page.w) * size_t(page.h), 0);
            for (size_t i = 0; i < entries.size(); ++i)
                if (items[i].page == p)
                    page.paste(entries[i].pixels.crop(entries[i].rect), items[i].x, items[i].y);
            ok = encode_png(page, png, error) && out.put(file, png.data(), png.size(), error);
        } else {
            error = "PNG encoding failed";
        }
        if (!ok) {
            // The earlier pages this export did not reach stay proved; none of the records hold.
            stale.clear();
            out.give_up(index_name,
                        index_text(index.substr(0, index.find("\n\n") + 2) +
                                   "# The export failed before it wrote " + file + ": no page, sprite or animation "
                                   "is listed.\n"),
                        false, report);
            return false;
        }
        report += file + ": " + num(page.w) + " x " + num(page.h) + "\n";
        if (notes)
            ++notes->written;
    }

    std::string const text = index_text(index);
    if (!out.put(index_name, text, error)) {
        out.give_up(index_name, text, true, report);
        return false;
    }
    report += index_name + ": " + num(s64(entries.size())) + " sprites, " +
              num(s64(project.animations.size())) + " animations\n";

    std::vector<std::string> others;  // of the pages' naming, listed by no earlier index
    for (int p = pages; p < INT_MAX; ++p) {
        std::string const file = page_file(p);
        if (type_at(folder + file) == std::filesystem::file_type::not_found)
            break;
        if (std::none_of(past.begin(), past.end(), [&](auto const& e) { return e.second == file; }))
            others.push_back(file);
    }
    auto note = [&](std::vector<std::string> ExportNotes::*list, std::string const& line) {
        report += line + "\n";
        if (notes)
            (notes->*list).push_back(line);
    };
    std::vector<std::string> removed;
    for (std::string const& file : stale) {
        std::error_code ec;
        Listed const* listed = earlier.wrote_file(file);
        if (!listed || !as_listed(folder, listed->mark))
            changed.push_back(file);
        else if (std::filesystem::remove(folder + file, ec))
            removed.push_back(file);
        else
            note(&ExportNotes::left, file + ": a page of an earlier export, could not be removed (" + ec.message() + ")");
    }
    for (std::string const& file : odd)
        note(&ExportNotes::left, file + ": a page of an earlier export, left because it is not a regular file");
    if (!removed.empty())
        note(&ExportNotes::removed,
             "removed " + num(s64(removed.size())) + " page(s) of an earlier export: " + file_list(removed));
    if (!read.empty())
        note(&ExportNotes::left, "left " + num(s64(read.size())) + " page(s) of an earlier export that the project reads: " +
                                     file_list(read));
    if (!changed.empty())
        note(&ExportNotes::left, "left " + num(s64(changed.size())) + " file(s) that the earlier " + index_name +
                                     " lists but that are no longer the pages it wrote: " + file_list(changed));
    if (!foreign.empty())
        note(&ExportNotes::left, "left " + num(s64(foreign.size())) + " page(s) that an export of another project wrote: " +
                                     file_list(foreign));
    if (!unproved.empty())
        note(&ExportNotes::left, "left " + num(s64(unproved.size())) + " file(s) that the earlier " + index_name +
                                     " lists without the size and CRC that would show them as it wrote them: " +
                                     file_list(unproved));
    if (!others.empty())
        note(&ExportNotes::left, "left " + num(s64(others.size())) + " file(s) named like its pages that no earlier " +
                                     index_name + " lists: " + file_list(others));
    if (!lost.empty()) {
        std::string const line = num(s64(lost.size())) + " image(s) could not be read and are empty in the atlas: " +
                                 undrawn_text(project, lost, why);
        report += line + "\n";
        if (notes)
            notes->undrawn.push_back(line);
    }
    return true;
}

}  // namespace anim
