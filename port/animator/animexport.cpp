/*
 * Turns animations into PNG pictures with a text index beside them, either as sprite sheets with
 * one file per animation or as an atlas of packed images. For a sheet, a direction's timeline is
 * cut at every tick where a cel starts, each slice is composed from its tracks into a cell, and
 * the cells of one sheet share one size and origin. Pixels come through the caller's fetch
 * function, and images that fail to load are reported by name. Both exports settle their file
 * names and pass them to the manifest's check before the first write, then write the pictures and
 * put the index last. A write that fails on the way ends in the manifest's give_up, with an index
 * text that matches what was reached.
 */
#include "animator/animexport.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace anim {

namespace {

// Saturates instead of wrapping, so callers add up in 64 bits first and narrow once at the end.
int clamp_int(s64 v) {
    return static_cast<int>(std::clamp<s64>(v, INT_MIN, INT_MAX));
}

// Pixels a fetch gave that can be drawn: a size above 0 and exactly w x h words.
bool drawable(Rgba const& im) {
    // The sizes are tested above 0 before they are cast, since a negative one would become a huge
    // size_t, and the product is taken in size_t because w * h could pass the int range.
    return im.w > 0 && im.h > 0 && im.pixels.size() == size_t(im.w) * size_t(im.h);
}

// The cel lists of direction `dir` per track, or null when the direction does not exist.
std::vector<std::vector<Cel>> const* direction_lists(Animation const& anim, int dir) {
    // An animation without tracks is treated like a missing direction, so callers need a single
    // null test for both.
    if (dir < 0 || dir >= static_cast<int>(anim.cels.size()) || anim.tracks.empty())
        return nullptr;
    return &anim.cels[size_t(dir)];
}

// The smaller of the two counts, because an animation that was not normalised may have more tracks
// than lists or the reverse; an index below it is valid in both.
int track_count(Animation const& anim, std::vector<std::vector<Cel>> const& lists) {
    return static_cast<int>(std::min(anim.tracks.size(), lists.size()));
}


std::string num(s64 v) { return std::to_string(v); }

// True when `fetch` gives image `id` pixels that can be drawn; an empty picture (0 x 0) counts.
bool fetches(FetchFn const& fetch, int id) {
    Rgba pixels;
    int px = 0, py = 0;
    // A blank picture is no failure to read, so a width or height of 0 passes; a positive size
    // with the wrong number of pixels does not.
    return fetch && fetch(id, pixels, px, py) && (pixels.w <= 0 || pixels.h <= 0 || drawable(pixels));
}

// The images `ids` as the reports name them, each with why it cannot be drawn: "\"hero 1\" (the
// game's ROMs are not loaded)"; three at most, then how many more.
std::string undrawn_text(Project const& project, std::vector<int> const& ids, ReasonFn const& why) {
    // With five ids the text names the first three and ends in " and 2 more".
    constexpr size_t NAMED = 3;
    std::string out;
    for (size_t i = 0; i < ids.size() && i < NAMED; ++i) {
        Image const* im = project.image(ids[i]);
        // `why` may be an empty function or may return an empty text; both fall back to "it cannot
        // be read".
        std::string reason = why ? why(ids[i]) : std::string();
        out += (i ? ", " : "") + (im ? "\"" + im->name + "\"" : "image " + num(ids[i])) + " (" +
               (reason.empty() ? "it cannot be read" : reason) + ")";
    }
    if (ids.size() > NAMED)
        out += " and " + num(s64(ids.size() - NAMED)) + " more";
    return out;
}

// Used to compare file names without regard to case. Bytes outside A-Z stay as they are, so UTF-8
// sequences are not damaged, but accented capitals are not folded either.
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
    // s[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back: with max 251 and a two-byte character at 250 and
    // 251, the cut ends up at 250.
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
        // The lengths are added without a separator because folder and file name are joined
        // directly; `folder` has to bring its own trailing separator.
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
    // The result holds the start of every frame and then the end tick, so n + 1 entries mean n
    // frames. Cels of 6 and 6 ticks on one track and 4 and 8 on another give {0, 4, 6, 12}: three
    // frames. A missing direction gives {0}, which is no frame.
    auto const* lists = direction_lists(anim, dir);
    if (!lists)
        return {0};
    // The set sorts the starts of all tracks and merges equal ones, so tracks that change at the
    // same tick share one frame.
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
    // After the cap, starts at or past the end are dropped. The last entry thus stays greater than
    // all the others, and no frame has a length of 0.
    end = std::min<s64>(end, INT_MAX);
    std::vector<int> out;
    for (s64 s : starts)
        if (s < end)
            out.push_back(static_cast<int>(s));
    out.push_back(static_cast<int>(end));
    return out;
}

// Joins the events of all tracks with commas, in track order. Hidden tracks take part, as there is
// no parameter here to leave them out.
std::string events_at(Animation const& anim, int dir, int tick) {
    std::string out;
    auto const* lists = direction_lists(anim, dir);
    if (!lists)
        return out;
    for (int t = 0; t < track_count(anim, *lists); ++t) {
        auto const& cels = (*lists)[size_t(t)];
        int start = 0;
        // A cel may span several frames when another track changes meanwhile. Comparing its start
        // with `tick` reports the event in the first of them only.
        int i = cel_at(cels, tick, &start);
        if (i < 0 || start != tick || cels[size_t(i)].event.empty())
            continue;
        if (!out.empty())
            out += ',';
        out += cels[size_t(i)].event;
    }
    return out;
}

// Gives the box, in animation coordinates, around the opaque pixels of all cels of a direction.
// Empty means that nothing visible was found, which includes a missing direction.
Rect anim_bounds(Animation const& anim, int dir, FetchFn const& fetch, bool hidden_too) {
    Rect out;
    auto const* lists = direction_lists(anim, dir);
    if (!lists)
        return out;
    struct Known {
        int w = 0, h = 0, px = 0, py = 0;
        Rect bounds;
    };
    // Each image is fetched and measured once per call, however many cels show it. A failed fetch
    // is remembered too, as an entry with empty bounds, so it is not tried again.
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
            // Images that failed to load and images without opaque pixels both end here and do not
            // widen the box.
            if (k.bounds.w <= 0 || k.bounds.h <= 0)
                continue;
            out = rect_union(out, placed_bounds(c, k.w, k.h, k.px, k.py, k.bounds));
        }
    }
    return out;
}

// Draws the animation as it stands at `tick`, with its origin at pixel (ox, oy) of the target. The
// target is drawn over and not cleared, so the caller prepares its background.
void render_frame(Rgba& target, int ox, int oy, Animation const& anim, int dir, int tick,
                  FetchFn const& fetch, bool hidden_too) {
    auto const* lists = direction_lists(anim, dir);
    if (!lists || !fetch || !drawable(target))
        return;
    // Tracks are drawn in order, so a later one covers an earlier one.
    for (int t = 0; t < track_count(anim, *lists); ++t) {
        if (!hidden_too && anim.tracks[size_t(t)].hidden)
            continue;
        auto const& cels = (*lists)[size_t(t)];
        // A track whose cels end before `tick` yields -1 and adds nothing, while longer tracks go
        // on.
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

// Places a part of an image, `bounds` in its own pixels, where the cel puts it in the animation.
// Mirroring moves the part within the image but leaves its size alone.
Rect placed_bounds(Cel const& cel, int w, int h, int px, int py, Rect const& bounds) {
    Rect corner = cel_rect(cel, w, h, px, py);
    // The margin on the far side becomes the near one: in an image 32 wide, a part at x 4 with
    // width 10 lies at 32 - 4 - 10 = 18 once flipped.
    s64 bx = cel.flip_h ? s64(w) - bounds.x - bounds.w : bounds.x;
    s64 by = cel.flip_v ? s64(h) - bounds.y - bounds.h : bounds.y;
    return Rect{clamp_int(corner.x + bx), clamp_int(corner.y + by), bounds.w, bounds.h};
}

// Replaces every ASCII character but letters, digits, '-' and '.' by '_', so "run left/2" becomes
// "run_left_2". Bytes from 0x80 up are kept, which preserves UTF-8 names. Different names can end
// up equal; sheet_name sorts that out.
std::string file_safe(std::string const& name) {
    std::string out = name;
    for (char& ch : out) {
        auto b = static_cast<unsigned char>(ch);
        bool keep = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                    b == '-' || b == '.' || b >= 0x80;
        if (!keep)
            ch = '_';
    }
    // "." and ".." consist of allowed characters but name directories, so they are replaced like
    // an empty name.
    if (out.empty() || out == "." || out == "..")
        out = "unnamed";
    return out;
}

// ---- Sprite-sheet export ----

namespace {

// Limit for the width and for the height of a sheet in pixels. The message in plan_sheet spells
// the number out, so both have to change together.
inline constexpr s64 MAX_SHEET_SIDE = 16384;
inline constexpr char const* NOTHING_TO_EXPORT = "nothing to export (the animations have no cels)";

// The longest track of direction `dir` that frame_starts considers, in ticks, uncapped.
s64 considered_length(Animation const& anim, int dir, bool hidden_too) {
    // Walks the same tracks as frame_starts but does not cap the sum, which lets plan_sheet tell a
    // direction that is too long from one that just fits. A missing direction gives 0.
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
    // Points into the project, which has to stay in place and unchanged while the plan is used.
    Animation const* anim = nullptr;
    std::string skipped;  // the report line of an animation left out; nothing else is set then
    bool no_cels = false;
    std::string undrawn;  // the images the sheet lacks, with why
    std::vector<int> dirs;
    // Parallel to dirs: starts[r] is what frame_starts gave for dirs[r], closing end tick
    // included.
    std::vector<std::vector<int>> starts;
    // 64-bit, so that the products of cells and cell sizes can be compared with the limit before
    // anything is narrowed to int.
    s64 total = 0, columns = 1, rows = 1, cell_w = 0, cell_h = 0, origin_x = 0, origin_y = 0;
    std::string file;
    int index = 0;  // the animation's index in the project
};

// Everything but the file name, which sheet_name gives once every sheet is planned.
SheetPlan plan_sheet(Project const& project, Animation const& a, SheetOptions const& options, FetchFn const& fetch,
                     ReasonFn const& why) {
    SheetPlan plan;
    plan.anim = &a;
    bool hidden = options.hidden_too;
    s64 pad = std::max(options.padding, 0);
    int dir_count = static_cast<int>(a.cels.size());
    std::vector<int>& dirs = plan.dirs;
    if (options.all_dirs) {
        // Directions without cels are left out, so dirs may have gaps such as {0, 2}. Rows follow
        // the position in dirs, while the frame records carry the real direction number.
        for (int d = 0; d < dir_count; ++d)
            if (a.length(d) > 0)
                dirs.push_back(d);
    } else if (dir_count > 0) {
        // A direction out of range becomes the nearest existing one instead of an error.
        int d = std::clamp(options.dir, 0, dir_count - 1);
        if (a.length(d) > 0)
            dirs.push_back(d);
    }

    Rect bounds;
    s64 widest = 0;
    for (int d : dirs) {
        // One box is built over all exported directions. That gives every cell the same size and
        // the same origin, so frames of different directions line up.
        bounds = rect_union(bounds, anim_bounds(a, d, fetch, hidden));
        plan.starts.push_back(frame_starts(a, d, hidden));
        // The last entry is the end tick and starts no frame.
        s64 n = s64(plan.starts.back().size()) - 1;
        plan.total += n;
        widest = std::max(widest, n);
    }
    // The total can be 0 although dirs is not empty: a.length also counts hidden tracks, which
    // frame_starts passes over when they are not wanted.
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
    // The sheet is dropped only if it shows at least one image and all of them failed. When every
    // cel shows image 0, `shown` is empty and a sheet of blank cells is still made, since its
    // timing and events have a use.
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

    // Without any visible pixel the cell would have no size; 1 x 1 keeps the frames, their ticks
    // and events exportable.
    if (bounds.w < 1 || bounds.h < 1)
        bounds = Rect{0, 0, 1, 1};
    plan.cell_w = s64(bounds.w) + 2 * pad;
    plan.cell_h = s64(bounds.h) + 2 * pad;
    // Shifts the box so that its left edge lands just after the padding: with bounds.x -12 and
    // padding 2 the origin is at 14, and the leftmost pixel at 14 - 12 = 2.
    plan.origin_x = pad - bounds.x;
    plan.origin_y = pad - bounds.y;
    // Layout 0 puts all frames in one row, layout 1 gives each direction a row as wide as the
    // longest one needs, and any other value wraps the frames after options.columns.
    if (options.layout == 0) {
        plan.columns = plan.total;
    } else if (options.layout == 1) {
        plan.columns = std::max<s64>(widest, 1);
        plan.rows = static_cast<s64>(dirs.size());
    } else {
        // No more columns than frames, and at least one even for an option of 0 or less. The rows
        // are rounded up: 10 frames in 4 columns need (10 + 3) / 4 = 3 rows.
        plan.columns = std::max<s64>(std::min<s64>(options.columns, plan.total), 1);
        plan.rows = (plan.total + plan.columns - 1) / plan.columns;
    }
    // This test comes before any pixel buffer is allocated, and export_sheets relies on it when it
    // narrows the sheet and cell sizes to int.
    if (plan.columns * plan.cell_w > MAX_SHEET_SIDE || plan.rows * plan.cell_h > MAX_SHEET_SIDE) {
        plan.skipped = a.name + ": the sheet would be larger than 16384 pixels, skipped (use another layout)";
        return plan;
    }

    return plan;
}

// The sheet's file name: the animation's, cut where it would pass the longest file name with its
// number and extension, and the first of it, it + "_2", "_3" ... not in `taken` (the names used
// so far, ASCII lower case), which it joins.
std::string sheet_name(Animation const& a, std::set<std::string>& taken) {
    std::string const base = file_safe(a.name);
    // The 4 bytes taken off are for ".png", which leaves 251 for the stem.
    std::string stem = cut_name(base, MAX_NAME - 4);
    // Each try starts again from the base name, so suffixes do not pile up as "_2_3". The suffix
    // takes its room from the name: for "_2" the base may keep 249 bytes.
    for (int n = 2; taken.count(ascii_lower(stem + ".png")); ++n)
        stem = cut_name(base, MAX_NAME - 4 - (num(n).size() + 1)) + "_" + num(n);
    taken.insert(ascii_lower(stem + ".png"));
    return stem + ".png";
}

}  // namespace

// Runs in three stages: plan every sheet, choose and check all file names, then draw and write. An
// animation that cannot be exported is reported and skipped, and the others go on; an error in
// encoding or writing ends the export.
bool export_sheets(Project const& project, std::vector<int> const& anims, FetchFn const& fetch,
                   SheetOptions const& options, std::string const& folder,
                   std::string const& index_name, std::string& report, std::string& error,
                   ExportNotes* notes, KeepFn const& keep, ReasonFn const& why, ExportRun const& run) {
    std::string const header =
        "kyxSHEETS 1\n"
        "# Sprite sheets exported by the Kyxride animation editor (animatorkyx), see docs/animator.md.\n"
        "# Every frame is a cell of cell_w x cell_h; the animation's origin is at 'origin' inside each cell.\n";
    // Set first so that returns before the manifest exists leave a defined value; done() later
    // replaces it with the manifest's own.
    if (notes)
        notes->unlisted = run.unlisted;
    if (anims.empty()) {
        error = NOTHING_TO_EXPORT;
        return false;
    }
    bool hidden = options.hidden_too;
    std::vector<SheetPlan> plans;
    std::set<std::string> exported;  // the animations this export makes a sheet of
    // Indexes outside the project are ignored without a message.
    for (int ai : anims)
        if (ai >= 0 && ai < static_cast<int>(project.animations.size())) {
            plans.push_back(plan_sheet(project, project.animations[size_t(ai)], options, fetch, why));
            plans.back().index = ai;
            if (plans.back().skipped.empty())
                exported.insert(plans.back().anim->name);
        }

    // The sheets the index keeps of the earlier export hold their names, as the sheets of this one
    // do: every name is one an export of all the animations would give. What the project's other
    // indexes list (an atlas's pages, the sheets of another index) keeps its name as well.
    Manifest manifest(folder, index_name, "kyxSHEETS", run);
    // The index name is reserved before any sheet is named, so an animation called like the index
    // gets a numbered file instead of overwriting it.
    std::set<std::string> taken{ascii_lower(index_name)};
    // An earlier sheet keeps its name only if its animation still exists, is not exported again
    // now, and the manifest still lists the file. A sheet being made again can therefore have its
    // old name back.
    for (Manifest::Record const& r : manifest.earlier_records())
        if (project.find_anim(r.anim) >= 0 && !exported.count(r.anim) && manifest.still_listed(r.file))
            taken.insert(ascii_lower(r.file));
    for (std::string const& file : manifest.listed_elsewhere())
        taken.insert(ascii_lower(file));
    std::vector<std::string> files{index_name};
    for (SheetPlan& p : plans)
        if (p.skipped.empty()) {
            p.file = sheet_name(*p.anim, taken);
            files.push_back(p.file);
        }
    auto done = [&](bool ok) {
        if (notes)
            notes->unlisted = manifest.unlisted();
        return ok;
    };

    // Every file is known before the first is written.
    std::vector<FileMark> ask;
    // A single entry means that there is only the index and no sheet to write. The check is then
    // skipped, and the error comes from the test for an empty `made` further down.
    if (files.size() > 1 && (!names_fit(files, folder, error) ||
                             !manifest.check(files, keep, "index name", "", ask, error))) {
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
    // Built from `made` as it is at the moment of the call, so the same code serves success and
    // failure. After a failure, animations not reached yet still have their earlier records, as
    // they are not in `made`.
    auto index_text = [&] {
        std::vector<Entry> kept;
        for (Manifest::Record const& r : manifest.earlier_records()) {
            int const order = project.find_anim(r.anim);
            bool const again = std::any_of(made.begin(), made.end(), [&](Entry const& e) { return e.anim == r.anim; });
            if (order >= 0 && !again && manifest.still_listed(r.file))
                kept.push_back(Entry{order, r.anim, r.file, r.text});
        }
        // Records of the same animation have equal keys; the stable sort leaves them in the order
        // of the earlier index.
        std::stable_sort(kept.begin(), kept.end(), [](Entry const& a, Entry const& b) { return a.order < b.order; });
        std::string text = header;
        // Merges two lists by project index: kept 0 and 3 with made 1 and 2 come out as 0, 1, 2,
        // 3. `made` is not sorted here and follows `anims`, so project order depends on the caller
        // passing ascending indexes.
        for (size_t m = 0, k = 0; m < made.size() || k < kept.size();) {
            bool const take_kept = k < kept.size() && (m == made.size() || kept[k].order < made[m].order);
            text += "\n" + (take_kept ? kept[k++] : made[m++]).text;
        }
        return manifest.sealed(text);
    };

    std::string refused;  // the first skip for size or length: the error when nothing is written
    for (SheetPlan const& plan : plans) {
        if (!plan.skipped.empty()) {
            report += plan.skipped + "\n";
            if (notes) {
                notes->left_out.push_back(plan.skipped);
                notes->without_cels += plan.no_cels ? 1 : 0;
            }
            // An animation without cels gives no reason worth reporting as the error; the first
            // other skip does.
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
        // Counts on across directions, so in the layouts other than 1 a direction begins right
        // after the previous one's last frame. With 4 columns, frame 5 goes to column 1, row 1. In
        // layout 1 a short direction leaves blank cells at the end of its row.
        s64 counter = 0;
        for (size_t r = 0; r < dirs.size(); ++r) {
            std::vector<int> const& st = plan.starts[r];
            for (size_t i = 0; i + 1 < st.size(); ++i) {
                s64 col = options.layout == 1 ? s64(i) : counter % plan.columns;
                s64 row = options.layout == 1 ? s64(r) : counter / plan.columns;
                ++counter;
                // The buffer is reused, so it is cleared each time; otherwise the previous frame
                // would show through.
                cell.pixels.assign(size_t(cw) * size_t(ch), 0);
                render_frame(cell, clamp_int(plan.origin_x), clamp_int(plan.origin_y), a, dirs[r], st[i],
                             fetch, hidden);
                int x = static_cast<int>(col * plan.cell_w), y = static_cast<int>(row * plan.cell_h);
                sheet.paste(cell, x, y);
                // `index` restarts at 0 for each direction, and the ticks are the distance to the
                // next start: starts {0, 4, 6, 12} give 4, 2 and 6.
                text += "frame dir=" + num(dirs[r]) + " index=" + num(s64(i)) + " x=" + num(x) +
                        " y=" + num(y) + " ticks=" + num(s64(st[i + 1]) - st[i]);
                std::string events = events_at(a, dirs[r], st[i]);
                if (!events.empty())
                    text += " events=" + quote(events);
                text += "\n";
            }
        }

        std::vector<u8> png;
        if (!encode_png(sheet, png, error) || !manifest.put(plan.file, png.data(), png.size(), error)) {
            // The index text here lists the sheets already written. The flag is false for a failed
            // picture and true below, where the index itself could not be written.
            manifest.give_up(index_text(), false, report);
            return done(false);
        }
        // Added only once the file is written, so the index does not name a sheet that failed.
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
    if (!manifest.put(index_name, text, error)) {
        manifest.give_up(text, true, report);
        return done(false);
    }
    report += index_name + ": the index\n";
    return done(true);
}

// ---- Atlas export ----

namespace {

// N when `file` is the page name `name`_N.png, else -1.
int page_number(std::string const& file, std::string const& name) {
    // Accepts exactly what export_atlas builds as page names: for "hero", "hero_12.png" gives 12,
    // while "hero_012.png" and "hero_x.png" give -1.
    std::string const prefix = name + "_";
    if (file.size() <= prefix.size() + 4 || file.compare(0, prefix.size(), prefix) != 0 ||
        file.compare(file.size() - 4, 4, ".png") != 0)
        return -1;
    std::string const digits = file.substr(prefix.size(), file.size() - prefix.size() - 4);
    // Nine digits at most keep the value within int for atoi.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
        (digits.size() > 1 && digits[0] == '0'))
        return -1;
    return std::atoi(digits.c_str());
}

// Files as a report names them: "a", "a, b and c", or "a to z" for more than three.
std::string file_list(std::vector<std::string> const& files) {
    // The short form names only the first and last file, so it reads as a range only if the caller
    // passes the files in order.
    if (files.size() > 3)
        return files.front() + " to " + files.back() + " (" + num(s64(files.size())) + " files)";
    std::string out;
    for (size_t i = 0; i < files.size(); ++i)
        out += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + files[i];
    return out;
}

}  // namespace

// Reads every wanted image, packs them, checks the file names, writes the pages and then the
// index, and removes surplus pages of an earlier export only after that. Images that cannot be
// read stay in the atlas as empty sprites unless all of them fail.
bool export_atlas(Project const& project, FetchFn const& fetch, AtlasOptions const& options,
                  std::string const& folder, std::string const& name, std::string& report,
                  std::string& error, ExportNotes* notes, KeepFn const& keep, ReasonFn const& why,
                  ExportRun const& run) {
    if (notes)
        notes->unlisted = run.unlisted;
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
        // Preset from the project, then handed to fetch by reference, which may replace them.
        e.pivot_x = im.pivot_x;
        e.pivot_y = im.pivot_y;
        if (!fetch || !fetch(im.id, e.pixels, e.pivot_x, e.pivot_y) ||
            (e.pixels.w > 0 && e.pixels.h > 0 && !drawable(e.pixels))) {
            e.pixels = Rgba{};
            lost.push_back(im.id);
        }
        // An image without pixels still gets an entry, with an empty rectangle, so the animation
        // records, which refer to sprites by id, find it in the index.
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
    // items[i] stays parallel to entries[i]; the page and position found by packing are looked up
    // by the same index later.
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
        // The padding after the right and lower edge counts as used space, so the page keeps its
        // margin there too.
        s.first = clamp_int(std::max<s64>(s.first, s64(it.x) + it.w + pad));
        s.second = clamp_int(std::max<s64>(s.second, s64(it.y) + it.h + pad));
    }
    // Doubles from 1 until the side is large enough: 300 gives 512. With max_page 1000, a used
    // side of 600 runs to 1024 and is cut to 1000, so a page of the largest size need not be a
    // power of two.
    auto fit = [&](int used_side) {
        s64 side = 1;
        while (side < used_side && side < options.max_page)
            side *= 2;
        return static_cast<int>(std::min<s64>(side, std::max(options.max_page, 1)));
    };
    for (auto& s : sizes)
        s = {fit(s.first), fit(s.second)};

    // The blank line that ends this header matters: the failure path below cuts the index at the
    // first one to keep the header alone, so none may appear earlier.
    std::string index =
        "kyxATLAS 1\n"
        "# Atlas exported by the Kyxride animation editor (animatorkyx), see docs/animator.md.\n"
        "# sprite: its pixels are the rectangle x, y, w, h of the page; pivot is relative to that rectangle.\n"
        "# The animations below refer to sprites by id (cel image=ID).\n"
        "\n";
    // page_number takes these names apart again, so the two patterns have to change together.
    auto page_file = [&](int p) { return name + "_" + num(p) + ".png"; };
    std::string const index_name = name + ".atlas";
    std::vector<std::string> files{index_name};
    for (int p = 0; p < pages; ++p)
        files.push_back(page_file(p));
    Manifest manifest(folder, index_name, "kyxATLAS", run);
    auto done = [&](bool ok) {
        if (notes)
            notes->unlisted = manifest.unlisted();
        return ok;
    };
    std::vector<FileMark> ask;
    if (!names_fit(files, folder, error) || !manifest.check(files, keep, "name", "name", ask, error)) {
        if (notes)
            notes->ask = ask;
        return false;
    }
    for (int p = 0; p < pages; ++p)
        index += "page index=" + num(p) + " file=" + quote(page_file(p)) +
                 " w=" + num(sizes[size_t(p)].first) + " h=" + num(sizes[size_t(p)].second) + "\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry const& e = entries[i];
        // A sprite that was not placed keeps its negative page number and is written at 0, 0.
        bool placed = items[i].page >= 0;
        // The pivot is shifted by what trimming removed: pivot x 16 with a rectangle starting at 5
        // becomes 11. It may be negative when it lies outside the trimmed part.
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
    // Names of another pattern give -1 and fall out here, as do pages that this export writes
    // again. With 2 pages now, an earlier "_2" or "_3" is past the end.
    for (std::string const& file : manifest.earlier_files())
        if (int const n = page_number(file, name); n >= pages)
            past.emplace_back(n, file);
    // Sorting by number puts page 10 after page 9, which sorting by name would not; file_list
    // needs this order for its "a to z" form.
    std::sort(past.begin(), past.end());
    std::vector<std::string> stale, read, changed, unproved, foreign, odd;
    for (auto const& [n, file] : past) {
        // Only files the manifest calls removable are queued for removal. The other groups are
        // kept for the report, except those already gone, which need no mention.
        switch (manifest.earlier_file(file, keep)) {
        case Manifest::Earlier::gone: break;
        case Manifest::Earlier::not_file: odd.push_back(file); break;
        case Manifest::Earlier::unproved: unproved.push_back(file); break;
        case Manifest::Earlier::foreign: foreign.push_back(file); break;
        case Manifest::Earlier::read: read.push_back(file); break;
        case Manifest::Earlier::changed: changed.push_back(file); break;
        case Manifest::Earlier::removable: stale.push_back(file); break;
        }
    }
    // Captures `stale` by reference, so clearing that list before a call changes what is sealed.
    auto index_text = [&](std::string const& records) { return manifest.sealed(records, stale); };

    // Pages are built one at a time, just before each is written.
    for (int p = 0; p < pages; ++p) {
        Rgba page;
        page.w = sizes[size_t(p)].first;
        page.h = sizes[size_t(p)].second;
        std::vector<u8> png;
        std::string file = page_file(p);
        // Multiplied in 64 bits and tested before the buffer is allocated, so a page over the
        // limit costs no memory.
        bool ok = s64(page.w) * page.h <= MAX_IMAGE_PIXELS;
        if (ok) {
            page.pixels.assign(size_t(page.w) * size_t(page.h), 0);
            for (size_t i = 0; i < entries.size(); ++i)
                if (items[i].page == p)
                    page.paste(entries[i].pixels.crop(entries[i].rect), items[i].x, items[i].y);
            ok = encode_png(page, png, error) && manifest.put(file, png.data(), png.size(), error);
        } else {
            error = "PNG encoding failed";
        }
        if (!ok) {
            // The earlier pages this export did not reach stay proved; none of the records hold.
            stale.clear();
            // Keeps the header up to and including its blank line and replaces all records by one
            // remark. Unlike sheets, the records here depend on every page, so a partial list
            // would point to pages that were not written.
            manifest.give_up(index_text(index.substr(0, index.find("\n\n") + 2) + "# The export failed before it wrote " +
                                        file + ": no page, sprite or animation is listed.\n"),
                             false, report);
            return done(false);
        }
        report += file + ": " + num(page.w) + " x " + num(page.h) + "\n";
        if (notes)
            ++notes->written;
    }

    // The surplus pages are still on disk at this point and are handed to the index as such. They
    // are removed only after it is written, so a failed export does not cost the earlier one its
    // pages.
    std::string const text = index_text(index);
    if (!manifest.put(index_name, text, error)) {
        manifest.give_up(text, true, report);
        return done(false);
    }
    report += index_name + ": " + num(s64(entries.size())) + " sprites, " +
              num(s64(project.animations.size())) + " animations\n";

    std::vector<std::string> others;  // of the pages' naming, listed by no earlier index
    // Follows the page numbers upwards from the first unused one and stops at the first gap. It
    // runs before the removal below on purpose: with surplus page 2 and an unlisted page 3,
    // removing 2 first would end the search before 3 is seen.
    for (int p = pages; p < INT_MAX; ++p) {
        std::string const file = page_file(p);
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as an
        // existing file.
        if (std::filesystem::symlink_status(folder + file, ec).type() == std::filesystem::file_type::not_found)
            break;
        if (std::none_of(past.begin(), past.end(), [&](auto const& e) { return e.second == file; }))
            others.push_back(file);
    }
    // Adds a line to the report and, when notes are wanted, to the list of them chosen by the
    // member pointer.
    auto note = [&](std::vector<std::string> ExportNotes::*list, std::string const& line) {
        report += line + "\n";
        if (notes)
            (notes->*list).push_back(line);
    };
    std::vector<std::string> removed;
    for (std::string const& file : stale) {
        bool now_changed = false;
        std::string reason;
        // The file may have changed since it was classified above; it then joins the changed ones
        // and stays. Any other failure is reported with its reason and does not fail the export,
        // whose files are already complete.
        if (manifest.remove_earlier(file, now_changed, reason))
            removed.push_back(file);
        else if (now_changed)
            changed.push_back(file);
        else
            note(&ExportNotes::left, file + ": a page of an earlier export, could not be removed (" + reason + ")");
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
    // Reaching this point with lost images means that at least one other was readable, so they are
    // a remark and not an error.
    if (!lost.empty()) {
        std::string const line = num(s64(lost.size())) + " image(s) could not be read and are empty in the atlas: " +
                                 undrawn_text(project, lost, why);
        report += line + "\n";
        if (notes)
            notes->undrawn.push_back(line);
    }
    return done(true);
}

}  // namespace anim
