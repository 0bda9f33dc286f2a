#include "animator/manifest.h"

#include "animator/animdoc.h"
#include "animator/animimage.h"
#include "board/readfile.h"
#include "board/replacefile.h"
#include "board/romzip.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace anim {

namespace {

// An index holds a line or two per image, cel or frame, as a project does.
inline constexpr u64 MAX_INDEX = u64(64) << 20;
// Entries of a folder looked at for indexes that name the files an export would replace.
inline constexpr int MAX_SCANNED = 4096;
inline constexpr char const* WROTE_NOTE =
    "# What this export wrote, by size in bytes and CRC-32: the next export here replaces or removes a file only "
    "while it is as listed.\n";
inline constexpr char const* CHANGED_HERE = "changed since an export here";

std::string num(s64 v) { return std::to_string(v); }

std::string hex8(u32 v) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08x", unsigned(v));
    return buf;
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

// The project an index or one of its files names as the one that wrote it.
struct Owner {
    std::string project, session;
    bool operator==(Owner const&) const = default;
};

// The owner a record's project= and session= pairs name (empty where missing).
Owner owner_of(std::vector<RecordPair> const& pairs) {
    std::string const *project = pair_value(pairs, "project"), *session = pair_value(pairs, "session");
    return Owner{project ? *project : "", session ? *session : ""};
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

// Whose a question names: "another export of this project", "an export of the project P".
std::string whose(Owner const& owner, ExportRun const& run) {
    if (same_project(owner, run))
        return "another export of this project";
    return owner.project.empty() ? "an export of another project, one not saved to a file,"
                                 : "an export of the project " + owner.project;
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

// Indexes as a question names what lists a file: "a", "a and b", "a, b and c", "a, b, c and 2 more".
std::string named_indexes(std::vector<std::string> const& names) {
    constexpr size_t NAMED = 3;
    std::string out;
    for (size_t i = 0; i < names.size() && i < NAMED; ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    if (names.size() > NAMED)
        out += " and " + num(s64(names.size() - NAMED)) + " more";
    return out;
}

}  // namespace

// A file an index lists with its size and CRC, and whose export wrote it: the index's own, or
// another project's whose files an export of this one left where they were.
struct Manifest::Listed {
    FileMark mark;
    Owner owner;
};

// An index standing at a name, as the export that wrote it left it.
struct Manifest::Index {
    std::string name;
    std::string header;     // the keyword of its first record ("kyxSHEETS", "kyxATLAS", ...)
    bool owned = false;     // it names the project that wrote it
    Owner owner;
    bool intact = false;    // its check holds: every byte before it is as that export wrote it
    std::vector<Listed> wrote;       // what it lists with size and CRC
    std::set<std::string> listed;    // what its sheet and page records name
    std::vector<Record> sheets;      // its sheet records, in order

    Listed const* wrote_file(std::string const& file) const {
        for (Listed const& m : wrote)
            if (m.mark.file == file)
                return &m;
        return nullptr;
    }
    bool of(ExportRun const& run) const { return owned && same_project(owner, run); }
};

// Reads the index at `folder` + `name`; nothing known when it is no regular file or cannot be read.
Manifest::Index Manifest::read_index(std::string const& folder, std::string const& name) {
    Index out;
    out.name = name;
    std::string text, reason;
    if (type_at(folder + name) != std::filesystem::file_type::regular)
        return out;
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
                if (std::string const* file = pair_value(pairs, "file");
                    file && read_number(pair_value(pairs, "size"), 10, 19, m.mark.size) &&
                    read_number(pair_value(pairs, "crc"), 16, 8, crc)) {
                    m.mark.file = *file;
                    m.mark.crc = u32(crc);
                    m.owner = owner_of(pairs);
                    out.wrote.push_back(m);
                    own_owner.push_back(pair_value(pairs, "project") || pair_value(pairs, "session"));
                }
            } else if (keyword == "check" && read_number(pair_value(pairs, "size"), 10, 19, check_size) &&
                       read_number(pair_value(pairs, "crc"), 16, 8, check_crc)) {
                check_at = start;
            }
            continue;
        }
        if (out.header.empty()) {
            out.header = keyword.empty() ? "?" : keyword;
            continue;
        }
        std::string const* file = whole ? pair_value(pairs, "file") : nullptr;
        if (keyword == "sheet" && file) {
            std::string const* anim = pair_value(pairs, "anim");
            out.sheets.push_back(Record{anim ? *anim : "", *file, std::string(line) + "\n"});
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

bool write_export_file(std::string const& path, void const* data, size_t size, FileMark const* over,
                       std::string& error) {
    if (!over)
        return write_user_file(path, data, size, error, true);
    return write_user_file(path, data, size, error, FileSeen{over->size, over->crc, over->read});
}

Manifest::Manifest(std::string folder, std::string index_name, std::string const& header, ExportRun const& run)
    : folder_(std::move(folder)), index_(std::move(index_name)), run_(run) {
    earlier_ = std::make_unique<Index>(read_index(folder_, index_));
    kind_ = earlier_->header == header;
    if (kind_)
        known_ = earlier_->wrote;
    // What this document wrote unlisted is newer than what any index says of the file.
    for (FileMark const& m : run_.unlisted) {
        std::erase_if(known_, [&](Listed const& l) { return l.mark.file == m.file; });
        known_.push_back(Listed{m, Owner{run_.project, run_.session}});
    }
    unlisted_ = run_.unlisted;
}

Manifest::~Manifest() = default;

Manifest::Listed const* Manifest::known(std::string const& file) const {
    for (Listed const& m : known_)
        if (m.mark.file == file)
            return &m;
    return nullptr;
}

bool Manifest::wrote(std::string const& file) const {
    return std::any_of(written_.begin(), written_.end(), [&](FileMark const& m) { return m.file == file; });
}

// The indexes of the folder: the one at the export's name, then the regular files that begin with
// an index's header, the first MAX_SCANNED entries looked at.
std::vector<Manifest::Index> const& Manifest::indexes() const {
    if (indexes_read_)
        return indexes_;
    indexes_read_ = true;
    indexes_.push_back(*earlier_);
    std::error_code ec;
    int seen = 0;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end && seen < MAX_SCANNED;
         it.increment(ec), ++seen) {
        std::string const name = it->path().filename().string();
        if (name == index_ || type_at(folder_ + name) != std::filesystem::file_type::regular)
            continue;
        UserFile f;
        std::string reason;
        char head[8] = {};
        size_t got = 0;
        if (!f.open(folder_ + name, MAX_INDEX, reason) || !f.read_at(0, head, sizeof head, got, reason))
            continue;
        std::string_view const start(head, got);
        if (start == "kyxATLAS" || start == "kyxSHEET")
            indexes_.push_back(read_index(folder_, name));
    }
    return indexes_;
}

// True when this document's own record (its earlier index of the export's kind, what it wrote
// unlisted) lists `now` as it is.
bool Manifest::own(FileMark const& now) const {
    Listed const* m = known(now.file);
    return m && same_project(m->owner, run_) && m->mark == now;
}

// True for an index of this project other than the export's own earlier index.
bool Manifest::elsewhere(Index const& x) const {
    return x.of(run_) && !(kind_ && x.name == index_);
}

// The names of the indexes of this project, other than the export's own, that name `file`.
std::vector<std::string> Manifest::listers(std::string const& file) const {
    std::vector<std::string> out;
    for (Index const& x : indexes())
        if (elsewhere(x) && (x.listed.count(file) || x.wrote_file(file)))
            out.push_back(x.name);
    std::sort(out.begin(), out.end());
    return out;
}

// A regular file at a name the export writes (not the index), as it is now (`now`), is proved when
// this document's own record lists it so, or when any index of this project whose check holds
// lists it so while no other index of this project names it: such a file is that index's.
bool Manifest::proved(FileMark const& now) const {
    if (own(now))
        return true;
    if (!listers(now.file).empty())
        return false;
    for (Index const& x : indexes()) {
        Listed const* w = x.intact && x.owned ? x.wrote_file(now.file) : nullptr;
        if (w && same_project(w->owner, run_) && w->mark == now)
            return true;
    }
    return false;
}

// The question about `asked` (regular files at names the export writes that nothing proves):
// "The export would replace 2 files that no export here wrote: walk.png and spin.png", with each
// file put with what the indexes of the folder say of it, and which other indexes of this project
// name it ("1 file that another export of this project wrote and sheets.txt lists: walk_0.png").
std::string Manifest::question(std::vector<FileMark> const& asked) const {
    struct Group {
        std::string what;                // "that " + what + " wrote"
        std::vector<std::string> by;     // the other indexes of this project that name them
        std::vector<std::string> files;
    };
    std::vector<Group> groups;
    for (FileMark const& m : asked) {
        // How a file is described: "that " + what + " wrote" (or "wrote it/them").
        std::string what = "no export here";
        if (m.file == index_) {
            if (earlier_->owned)
                what = earlier_->intact ? whose(earlier_->owner, run_) : CHANGED_HERE;
        } else {
            bool listed = false;
            for (Index const& x : indexes()) {
                Listed const* w = x.wrote_file(m.file);
                if (!w)
                    continue;
                if (w->mark != m) {
                    listed = true;
                    continue;
                }
                what = whose(w->owner, run_);
                listed = false;
                break;
            }
            if (listed)
                what = CHANGED_HERE;
        }
        std::vector<std::string> const by = m.file == index_ ? std::vector<std::string>{} : listers(m.file);
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](Group const& g) { return g.what == what && g.by == by; });
        if (it == groups.end())
            it = groups.insert(groups.end(), Group{what, by, {}});
        it->files.push_back(m.file);
    }
    std::string out = "The export would replace ";
    for (size_t i = 0; i < groups.size(); ++i) {
        Group const& g = groups[i];
        bool const one = g.files.size() == 1;
        bool const changed = g.what == CHANGED_HERE;
        out += (i ? "; " : "") + num(s64(g.files.size())) + (one ? " file that " : " files that ") + g.what + " wrote" +
               (changed ? (one ? " it" : " them") : "");
        if (!g.by.empty())
            out += " and " + named_indexes(g.by) + (g.by.size() == 1 ? " lists" : " list");
        out += ": " + named_files(g.files);
    }
    return out;
}

bool Manifest::check(std::vector<std::string> const& files, KeepFn const& keep, std::string const& index_rename,
                     std::string const& rename, std::vector<FileMark>& ask, std::string& error) {
    for (std::string const& f : files)
        if (keep && keep(folder_ + f)) {
            error = "the export would replace " + folder_ + f + ", which the project reads";
            return false;
        }
    proved_.clear();
    fresh_.clear();
    std::vector<FileMark> unproved;
    bool agreed = true;  // every file not proved is as the user agreed to replace it
    for (std::string const& f : files) {
        auto const type = type_at(folder_ + f);
        if (type == std::filesystem::file_type::not_found) {
            fresh_.insert(f);
            continue;
        }
        if (type != std::filesystem::file_type::regular) {
            std::string const& other = f == index_ ? index_rename : rename;
            error = "the export would replace " + folder_ + f + ", which is " + type_text(type) + "; choose another " +
                    (other.empty() ? "" : other + " or ") + "folder";
            return false;
        }
        FileMark m;
        mark_file(folder_ + f, f, m);
        proved_[f] = m;
        if (f == index_ ? kind_ && earlier_->of(run_) && earlier_->intact : proved(m))
            continue;
        unproved.push_back(m);
        agreed = agreed && std::find(run_.replace.begin(), run_.replace.end(), m) != run_.replace.end();
    }
    if (agreed)
        return true;
    // Asked again, the question names every file, those shown before too: one answer covers them.
    ask = unproved;
    error = question(unproved);
    return false;
}

std::vector<Manifest::Record> const& Manifest::earlier_records() const {
    static std::vector<Record> const none;
    return kind_ && earlier_->of(run_) && earlier_->intact ? earlier_->sheets : none;
}

bool Manifest::still_listed(std::string const& file) const {
    Listed const* m = kind_ ? earlier_->wrote_file(file) : nullptr;
    return m && same_project(m->owner, run_) && !wrote(file) && as_listed(folder_, m->mark);
}

std::set<std::string> Manifest::earlier_files() const {
    std::set<std::string> out = kind_ ? earlier_->listed : std::set<std::string>{};
    for (Listed const& m : known_)
        out.insert(m.mark.file);
    return out;
}

std::set<std::string> Manifest::listed_elsewhere() const {
    std::set<std::string> out;
    for (Index const& x : indexes())
        if (elsewhere(x)) {
            out.insert(x.listed.begin(), x.listed.end());
            for (Listed const& m : x.wrote)
                out.insert(m.mark.file);
        }
    return out;
}

Manifest::Earlier Manifest::earlier_file(std::string const& file, KeepFn const& keep) const {
    auto const type = type_at(folder_ + file);
    Listed const* listed = known(file);
    if (type == std::filesystem::file_type::not_found)
        return Earlier::gone;
    if (type != std::filesystem::file_type::regular)
        return Earlier::not_file;
    if (!listed)
        return Earlier::unproved;
    if (!same_project(listed->owner, run_))
        return Earlier::foreign;
    if (keep && keep(folder_ + file))
        return Earlier::read;
    return as_listed(folder_, listed->mark) ? Earlier::removable : Earlier::changed;
}

bool Manifest::remove_earlier(std::string const& file, bool& changed, std::string& reason) const {
    Listed const* listed = known(file);
    changed = !listed || !as_listed(folder_, listed->mark);
    if (changed)
        return false;
    std::error_code ec;
    if (std::filesystem::remove(folder_ + file, ec))
        return true;
    reason = ec.message();
    return false;
}

bool Manifest::put(std::string const& file, void const* data, size_t size, std::string& error) {
    auto const it = proved_.find(file);
    FileMark const* over = it == proved_.end() ? nullptr : &it->second;
    std::string const path = folder_ + file;
    if (!(run_.write ? run_.write(path, data, size, over, error) : write_export_file(path, data, size, over, error))) {
        FileMark now;
        if (over && !(mark_file(path, file, now) && now == *over))
            error = file + " changed while the export ran and is left as it is (export again to be asked about it)";
        return false;
    }
    written_.push_back(FileMark{file, size, rom_crc32(static_cast<u8 const*>(data), size), true});
    if (!over)
        created_.insert(file);
    if (file == index_)
        unlisted_.clear();  // the index lists what it wrote, and what stays of the rest
    return true;
}

std::string Manifest::sealed(std::string text, std::vector<std::string> const& going) const {
    Owner const self{run_.project, run_.session};
    std::vector<Listed> files;
    for (FileMark const& m : written_)
        if (m.file != index_)
            files.push_back(Listed{m, self});
    // What the earlier record proved and that stays as it was: listed again, with whose it is, so
    // that a later export may still replace or remove it.
    std::set<std::string> seen;
    for (Listed const& m : known_)
        if (m.mark.file != index_ && !wrote(m.mark.file) && seen.insert(m.mark.file).second &&
            std::find(going.begin(), going.end(), m.mark.file) == going.end() && as_listed(folder_, m.mark))
            files.push_back(m);
    std::sort(files.begin(), files.end(), [](Listed const& a, Listed const& b) { return a.mark.file < b.mark.file; });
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

void Manifest::give_up(std::string const& index_text, bool index_failed, std::string& report) {
    if (written_.empty())
        return;
    std::string e;
    if (!index_failed && put(index_, index_text, e)) {
        report += index_ + ": lists only what was written before the failure\n";
        return;
    }
    std::vector<std::string> removed, replaced, changed;
    for (FileMark const& m : written_) {
        if (m.file == index_)
            continue;
        std::error_code ec;
        bool const as_written = as_listed(folder_, m), created = created_.count(m.file) > 0;
        if (created && as_written && std::filesystem::remove(folder_ + m.file, ec)) {
            removed.push_back(m.file);
            continue;
        }
        if (!created)
            replaced.push_back(m.file);
        else if (!as_written)
            changed.push_back(m.file);
        // What it wrote and left as written stays this document's own for its next export here.
        if (as_written) {
            std::erase_if(unlisted_, [&](FileMark const& u) { return u.file == m.file; });
            unlisted_.push_back(m);
        }
    }
    if (!removed.empty())
        report += "removed " + num(s64(removed.size())) + " file(s) that the export had created: " +
                  named_files(removed) + "\n";
    if (!changed.empty())
        report += "left " + num(s64(changed.size())) + " file(s) that changed after the export created them: " +
                  named_files(changed) + "\n";
    if (!replaced.empty())
        report += "replaced " + num(s64(replaced.size())) + " file(s) that no index here lists as they are now: " +
                  named_files(replaced) + "\n";
}

// ---- The editor's export in progress ----

void ExportJob::new_document() {
    session_.clear();
    earlier_.clear();
    unlisted_.clear();
    folder_chosen = false;
    cancel();
}

void ExportJob::saved_as(std::string const& old_path) {
    if (!old_path.empty() && std::find(earlier_.begin(), earlier_.end(), old_path) == earlier_.end())
        earlier_.push_back(old_path);
}

ExportRun ExportJob::run(std::string const& project, std::string const& folder, bool answer) {
    if (session_.empty()) {
        // Unlike any other document's: the clocks and this object's place, mixed (splitmix64).
        u64 x = u64(std::chrono::system_clock::now().time_since_epoch().count()) ^
                u64(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull ^
                u64(reinterpret_cast<std::uintptr_t>(this));
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        char id[20];
        std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(x ^ (x >> 31)));
        session_ = id;
    }
    ExportRun run;
    run.project = project;
    run.earlier = earlier_;
    run.session = session_;
    if (answer && asking() && question_folder_ == folder)
        run.replace = shown_;
    if (auto it = unlisted_.find(folder); it != unlisted_.end())
        run.unlisted = it->second;
    question_.clear();
    shown_.clear();
    return run;
}

void ExportJob::wrote_unlisted(std::string const& folder, std::vector<FileMark> const& files) {
    if (files.empty())
        unlisted_.erase(folder);
    else
        unlisted_[folder] = files;
}

void ExportJob::ask(std::string const& folder, bool atlas, std::string const& question,
                    std::vector<FileMark> const& files) {
    question_ = question;
    question_folder_ = folder;
    shown_ = files;
    atlas_ = atlas;
}

bool ExportJob::cancel() {
    if (!asking())
        return false;
    question_.clear();
    shown_.clear();
    return true;
}

}  // namespace anim
