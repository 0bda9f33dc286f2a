#include "animator/animexport.h"

#include "board/readfile.h"

#include <algorithm>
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

// Writes `text` to `path` through the replace-file helper: "cannot write PATH (reason)".
bool write_text_file(std::string const& path, std::string const& text, std::string& error, bool create_only) {
    return write_user_file(path, text.data(), text.size(), error, create_only);
}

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

namespace {

// An index holds a line or two per image, cel or frame, as a project does.
inline constexpr u64 MAX_INDEX = u64(64) << 20;

// The value of the first `key`=value pair of `pairs`, or null.
std::string const* record_value(std::vector<RecordPair> const& pairs, std::string_view key) {
    for (RecordPair const& p : pairs)
        if (!p.key.empty() && p.key == key)
            return &p.value;
    return nullptr;
}

// A file that an earlier export's index lists: its name and the size the index gives it.
struct ListedFile {
    std::string file;
    s64 w = -1, h = -1;
};

// What stands at the name of an export's index before the export.
struct EarlierIndex {
    bool ours = false;  // a regular file that reads as an index of this kind: an export wrote it
    std::filesystem::file_time_type written;   // its modification time
    std::map<std::string, ListedFile> files;   // what its `record` lines list, by file name
};

// The index at `path` as an earlier export left it: one whose first record is `header`, with the
// files of its `record` lines; not ours when nothing, a link, a folder or another text stands there.
EarlierIndex earlier_index(std::string const& path, std::string_view header, std::string_view record) {
    EarlierIndex out;
    std::error_code ec;
    std::string text, reason;
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::regular)
        return out;
    out.written = std::filesystem::last_write_time(path, ec);
    if (ec || !read_user_file(path, MAX_INDEX, text, reason))
        return out;
    bool header_seen = false;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        size_t const first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        std::string keyword;
        std::vector<RecordPair> pairs;
        bool const whole = split_record(line, keyword, pairs);
        if (!header_seen) {
            if (keyword != header)
                return out;
            header_seen = true;
            continue;
        }
        std::string const* file = whole && keyword == record ? record_value(pairs, "file") : nullptr;
        if (!file)
            continue;
        ListedFile listed;
        listed.file = *file;
        auto digits = [](std::string const* v) {
            return v && !v->empty() && v->size() <= 9 && v->find_first_not_of("0123456789") == std::string::npos;
        };
        std::string const *w = record_value(pairs, "w"), *h = record_value(pairs, "h");
        if (digits(w) && digits(h)) {
            listed.w = std::atoll(w->c_str());
            listed.h = std::atoll(h->c_str());
        }
        out.files[listed.file] = listed;
    }
    out.ours = header_seen;
    if (!out.ours)
        out.files.clear();
    return out;
}

// True when the file at `path` is still the one an earlier export wrote as `page`: a PNG of the
// size its index gives, not changed after that index was written (an export writes its PNG files
// before its index).
bool still_as_written(std::string const& path, ListedFile const& page, std::filesystem::file_time_type written) {
    std::error_code ec;
    auto const changed = std::filesystem::last_write_time(path, ec);
    if (ec || changed > written)
        return false;
    UserFile file;
    std::string reason;
    u8 head[24];
    size_t got = 0;
    if (!file.open(path, MAX_PNG_FILE, reason) || !file.read_at(0, head, sizeof head, got, reason) ||
        got != sizeof head)
        return false;
    static u8 const SIGNATURE[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    auto be32 = [&](int at) { return s64(head[at]) << 24 | s64(head[at + 1]) << 16 | s64(head[at + 2]) << 8 | s64(head[at + 3]); };
    return std::memcmp(head, SIGNATURE, sizeof SIGNATURE) == 0 && be32(16) == page.w && be32(20) == page.h;
}

// True when `file` in `folder` is one that the export whose index is `earlier` wrote and that is
// still as it wrote it: a regular file the index lists, unchanged since.
bool earlier_export_wrote(std::string const& folder, std::string const& file, EarlierIndex const& earlier) {
    auto const it = earlier.files.find(file);
    std::error_code ec;
    return earlier.ours && it != earlier.files.end() &&
           std::filesystem::symlink_status(folder + file, ec).type() == std::filesystem::file_type::regular &&
           still_as_written(folder + file, it->second, earlier.written);
}

// False, with the error, when one of `files` (names in `folder`) stands there and no earlier
// export of this name wrote it: at the index's name `index` anything but an index of this kind,
// elsewhere anything `earlier` does not prove its export's own. `fresh` gets the files where
// nothing stands, to be written only where nothing stands by then. `of` says which export
// ("of walk"); `rename` names what the user may choose besides a folder ("name") when that
// renames every file in the way: the index, or every file when `all_follow`.
bool none_in_the_way(std::vector<std::string> const& files, std::string const& index, std::string const& folder,
                     EarlierIndex const& earlier, std::string const& of, std::string const& rename, bool all_follow,
                     std::set<std::string>& fresh, std::string& error) {
    std::vector<std::string> blocked;
    for (std::string const& f : files) {
        std::error_code ec;
        if (std::filesystem::symlink_status(folder + f, ec).type() == std::filesystem::file_type::not_found)
            fresh.insert(f);
        else if (f == index ? !earlier.ours : !earlier_export_wrote(folder, f, earlier))
            blocked.push_back(f);
    }
    if (blocked.empty())
        return true;
    error = "the export would replace " + folder + blocked[0];
    if (blocked.size() > 1)
        error += " and " + num(s64(blocked.size()) - 1) + " more file(s)";
    bool const renames = all_follow || (blocked.size() == 1 && blocked[0] == index);
    error += ", which no earlier export " + of + " wrote; choose another " + (renames ? rename + " or " : "") + "folder";
    return false;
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
                   ExportNotes* notes, KeepFn const& keep, ReasonFn const& why) {
    std::string index =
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
        if (ai >= 0 && ai < static_cast<int>(project.animations.size()))
            plans.push_back(plan_sheet(project, project.animations[size_t(ai)], options, fetch, why, taken));

    // Every file is known before the first is written: none may be one the project reads.
    std::vector<std::string> files{index_name};
    for (SheetPlan const& p : plans)
        if (p.skipped.empty())
            files.push_back(p.file);
    // Nor one that stands in the folder unless the export with this index wrote it.
    std::set<std::string> fresh;
    if (files.size() > 1 &&
        (!names_fit(files, folder, error) || !none_kept(files, folder, keep, error) ||
         !none_in_the_way(files, index_name, folder, earlier_index(folder + index_name, "kyxSHEETS", "sheet"),
                          "with the index " + index_name, "index name", false, fresh, error)))
        return false;

    int written = 0;
    std::string refused;  // the first skip for size or length: the error when nothing is written
    for (SheetPlan const& plan : plans) {
        if (!plan.skipped.empty()) {
            report += plan.skipped + "\n";
            if (notes)
                notes->left_out.push_back(plan.skipped);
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
        index += "\nsheet anim=" + quote(a.name) + " file=" + quote(plan.file) + " w=" + num(sheet.w) +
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
                index += "frame dir=" + num(dirs[r]) + " index=" + num(s64(i)) + " x=" + num(x) +
                         " y=" + num(y) + " ticks=" + num(s64(st[i + 1]) - st[i]);
                std::string events = events_at(a, dirs[r], st[i]);
                if (!events.empty())
                    index += " events=" + quote(events);
                index += "\n";
            }
        }

        if (!save_png(folder + plan.file, sheet, error, fresh.count(plan.file) > 0))
            return false;
        report += plan.file + ": " + num(plan.total) + " frames of " + num(cw) + " x " + num(ch) + "\n";
        ++written;
        if (notes)
            ++notes->written;
        if (!plan.undrawn.empty()) {
            report += plan.undrawn + "\n";
            if (notes)
                notes->undrawn.push_back(plan.undrawn);
        }
    }

    if (written == 0) {
        error = refused.empty() ? NOTHING_TO_EXPORT : refused;
        return false;
    }
    if (!write_text_file(folder + index_name, index, error, fresh.count(index_name) > 0))
        return false;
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
                  std::string& error, ExportNotes* notes, KeepFn const& keep, ReasonFn const& why) {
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
    std::vector<std::string> files{name + ".atlas"};
    for (int p = 0; p < pages; ++p)
        files.push_back(page_file(p));
    EarlierIndex const earlier = earlier_index(folder + name + ".atlas", "kyxATLAS", "page");
    std::set<std::string> fresh;
    if (!names_fit(files, folder, error) || !none_kept(files, folder, keep, error) ||
        !none_in_the_way(files, name + ".atlas", folder, earlier, "of " + name, "name", true, fresh, error))
        return false;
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

    // Pages are built one at a time, just before each is written.
    for (int p = 0; p < pages; ++p) {
        Rgba page;
        page.w = sizes[size_t(p)].first;
        page.h = sizes[size_t(p)].second;
        if (s64(page.w) * page.h > MAX_IMAGE_PIXELS) {
            error = "PNG encoding failed";
            return false;
        }
        page.pixels.assign(size_t(page.w) * size_t(page.h), 0);
        for (size_t i = 0; i < entries.size(); ++i)
            if (items[i].page == p)
                page.paste(entries[i].pixels.crop(entries[i].rect), items[i].x, items[i].y);
        std::string file = page_file(p);
        if (!save_png(folder + file, page, error, fresh.count(file) > 0))
            return false;
        report += file + ": " + num(page.w) + " x " + num(page.h) + "\n";
        if (notes)
            ++notes->written;
    }

    if (!write_text_file(folder + name + ".atlas", index, error, fresh.count(name + ".atlas") > 0))
        return false;
    report += name + ".atlas: " + num(s64(entries.size())) + " sprites, " +
              num(s64(project.animations.size())) + " animations\n";

    // Pages an earlier export of this name wrote past this one's last: only those its index
    // lists, as it wrote them, and only after everything is written. Files of the pages' naming
    // that no index lists are the user's, whatever their names.
    std::vector<std::pair<int, ListedFile>> past;  // the earlier pages past this one's last, by number
    for (auto const& [file, listed] : earlier.files)
        if (int const n = page_number(file, name); n >= pages)
            past.emplace_back(n, listed);
    std::sort(past.begin(), past.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    auto listed = [&](std::string const& file) { return earlier.files.count(file) > 0; };
    std::vector<std::string> others;
    for (int p = pages; p < INT_MAX; ++p) {
        std::error_code ec;
        std::string const file = page_file(p);
        if (std::filesystem::symlink_status(folder + file, ec).type() == std::filesystem::file_type::not_found)
            break;
        if (!listed(file))
            others.push_back(file);
    }
    auto note = [&](std::vector<std::string> ExportNotes::*list, std::string const& line) {
        report += line + "\n";
        if (notes)
            (notes->*list).push_back(line);
    };
    std::vector<std::string> stale, read, changed;
    for (auto const& entry : past) {
        ListedFile const& page = entry.second;
        std::string const& file = page.file;
        std::error_code ec;
        auto const type = std::filesystem::symlink_status(folder + file, ec).type();
        if (type == std::filesystem::file_type::not_found)
            continue;
        if (type != std::filesystem::file_type::regular)
            note(&ExportNotes::left, file + ": a page of an earlier export, left because it is not a regular file");
        else if (keep && keep(folder + file))
            read.push_back(file);
        else if (!still_as_written(folder + file, page, earlier.written))
            changed.push_back(file);
        else if (std::filesystem::remove(folder + file, ec))
            stale.push_back(file);
        else
            note(&ExportNotes::left, file + ": a page of an earlier export, could not be removed (" + ec.message() + ")");
    }
    if (!stale.empty())
        note(&ExportNotes::removed,
             "removed " + num(s64(stale.size())) + " page(s) of an earlier export: " + file_list(stale));
    if (!read.empty())
        note(&ExportNotes::left, "left " + num(s64(read.size())) + " page(s) of an earlier export that the project reads: " +
                                     file_list(read));
    if (!changed.empty())
        note(&ExportNotes::left, "left " + num(s64(changed.size())) + " file(s) that the earlier " + name +
                                     ".atlas lists but that are no longer the pages it wrote: " + file_list(changed));
    if (!others.empty())
        note(&ExportNotes::left, "left " + num(s64(others.size())) + " file(s) named like its pages that no earlier " +
                                     name + ".atlas lists: " + file_list(others));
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
