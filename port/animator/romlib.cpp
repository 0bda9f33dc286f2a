// The game sprite library and its catalogue, and the import of catalogue entries.
//
// Words of the animation-list window (CPU 0x4000-0x5BCB, list view):
//   0x0000-0x3FFF  a frame number (a frame only when the sprite data knows it)
//   0x4000-0x7FFF  a pointer: the address of a list
//   0x8000-0xFFFF  a jump: the list goes on at word & 0x7FFF
//
// The catalogue, in build order before its final sort by category and address:
//   animations      every decoded animation whose words can be walked back one by one
//   direction sets  runs of exactly 16 pointer words, each list non-empty
//   object types    directional types, one entry per distinct set of direction lists
//   tables          direction tables of the ranges that have them
//   frame ranges    all frames of a range without tables, unless earlier entries cover them
// Entries of the skater rows get the helmet's frames from the copy HELMET_OFFSET further on.
#include "animator/romlib.h"

#include "animator/animator.h"
#include "game/romsetup.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <set>

namespace anim {

namespace {

// These three tests split the 16-bit values without a gap or an overlap, so code that has ruled
// out two of them knows the third holds.
bool is_frame_word(u16 w) { return w <= 0x3FFF; }
bool is_pointer_word(u16 w) { return w >= 0x4000 && w <= 0x7FFF; }
bool is_jump_word(u16 w) { return w & 0x8000; }
// Takes u32 so that an address stepped past the window, or past 0xFFFF, fails the test instead of
// wrapping round. The end is exclusive.
bool in_window(u32 a) { return a >= RomLib::WINDOW_START && a < RomLib::WINDOW_END; }

// Index of the first range holding `a`, or -1.
int range_of(u32 a) {
    // Ranges are half open: an address equal to `end` belongs to a later range or to none. The
    // first match wins, so the table's order decides between ranges that overlap.
    std::vector<sprites::AnimRange> const& ranges = sprites::anim_ranges();
    for (size_t r = 0; r < ranges.size(); ++r)
        if (ranges[r].start <= a && a < ranges[r].end) return static_cast<int>(r);
    return -1;
}

// `frames` and `addresses` run in parallel: addresses[i] is where the word for frames[i] stands.
// `loop` is the step the list goes back to, -1 when it does not repeat.
struct List {
    std::vector<u16> frames;
    std::vector<u16> addresses;
    int loop = -1;
};

// The working state of one catalogue build.
struct Builder {
    RomLib& lib;
    sprites::RomView view;
    // Filled by find_starts; plain_list ends a list where the next one begins, so this must be
    // complete before any list is read.
    std::set<u16> starts;             // list starts
    // Holds addresses of frame words, not of the pointers that led to them. add_ranges reads it to
    // tell whether a range still has something new to show.
    std::set<u16> used;               // addresses covered by entries
    // The indexes hold only while entries are appended. The sort at the end of build_catalogue
    // moves the entries, so the map must not be used after it.
    std::map<u16, size_t> animations; // address -> index of its animation entry

    bool known(u16 w) const { return is_frame_word(w) && lib.sprites.frame(w); }

    int frame_category(u16 frame) const {
        sprites::Frame const* f = lib.sprites.frame(frame);
        return f ? static_cast<int>(f->category) : static_cast<int>(sprites::Category::NotUsed);
    }

    // Category of the range holding `a`, else of `frame`'s record.
    int category_at(u16 a, u16 frame) const {
        int r = range_of(a);
        if (r >= 0) return static_cast<int>(sprites::anim_ranges()[r].category);
        return frame_category(frame);
    }

    // Reads the list at `s`. A decoded animation there is copied with its loop, which is why
    // add_animations must run before the callers. Otherwise words are taken from `s` on until
    // something ends the list, and the loop stays -1. The result is empty when `s` is outside the
    // window or its first word is no known frame.
    List plain_list(u16 s) const {
        List out;
        auto it = animations.find(s);
        if (it != animations.end()) {
            RomEntry const& e = lib.entries[it->second];
            out.frames = e.frames[0];
            out.addresses = e.addresses[0];
            out.loop = e.loop_index;
            return out;
        }
        if (!in_window(s)) return out;
        int range = range_of(s);
        for (u32 a = s; in_window(a) && out.frames.size() < 64; a += 2) {
            // The list's own start is exempt: an address taken from a pointer word is normally in
            // `starts` itself, and without `a != s` such a list would end before its first frame.
            // Leaving the range ends it too, so a list does not run on into unrelated sprites.
            if (a != s && (starts.count(static_cast<u16>(a)) || range_of(a) != range)) break;
            u16 w = view.w(static_cast<u16>(a));
            // Pointer and jump words fail this test as well, so a closing jump ends the list and
            // is not followed.
            if (!known(w)) break;
            out.frames.push_back(w);
            out.addresses.push_back(static_cast<u16>(a));
        }
        return out;
    }

    // Gives the entry helmet lists of the same shape as its own, so [d][i] means the same step in
    // both. It is all or nothing: the lists are built aside and moved in at the end, and one word
    // that is no known frame leaves the entry without a helmet.
    void helmet_step(RomEntry& e) const {
        e.helmet_frames.clear();
        e.helmet_addresses.clear();
        if (e.address < RomLib::WINDOW_START || e.address >= RomLib::SKATER_END) return;
        std::vector<std::vector<u16>> frames(e.addresses.size()), addresses(e.addresses.size());
        for (size_t d = 0; d < e.addresses.size(); ++d) {
            for (u16 a : e.addresses[d]) {
                u16 h = static_cast<u16>(a + RomLib::HELMET_OFFSET);
                u16 w = view.w(h);
                // The entry's address was tested above, but for a direction set that is where its
                // pointers stand, while its lists may lie elsewhere. So each step is tested too.
                if (a < RomLib::WINDOW_START || a >= RomLib::SKATER_END || !known(w)) return;
                frames[d].push_back(w);
                addresses[d].push_back(h);
            }
        }
        e.helmet_frames = std::move(frames);
        e.helmet_addresses = std::move(addresses);
    }

    // Must run before the entry is moved into lib.entries, since the move empties its address
    // lists.
    void use(RomEntry const& e) {
        for (auto const& list : e.addresses) used.insert(list.begin(), list.end());
    }

    // Collects the target of each jump and pointer word in the window. A jump 0xC123 gives the
    // start 0x4123. Targets outside the window do no harm, because plain_list looks up only
    // addresses inside it.
    void find_starts() {
        for (u32 a = RomLib::WINDOW_START; a + 1 < RomLib::WINDOW_END; a += 2) {
            u16 w = view.w(static_cast<u16>(a));
            if (is_jump_word(w)) starts.insert(w & 0x7FFF);
            else if (is_pointer_word(w)) starts.insert(w);
        }
    }

    // A decoded record has its frames but not the address of each word, which the helmet lookup
    // and `used` need. The walk finds the addresses again, and a record whose count does not come
    // out equal gets no entry.
    void add_animations() {
        for (sprites::Animation const& rec : lib.sprites.animations) {
            if (rec.frames.empty()) continue;
            // Walk the words back: a leading jump is followed, a later one ends the walk.
            std::vector<u16> collected;
            u32 cursor = rec.address;
            // Jumps collect nothing, so jumps leading to each other would go round for ever
            // without the step limit. It also means that a record of more than 128 frames is left
            // out.
            for (int steps = 0; steps < 128 && collected.size() < rec.frames.size(); ++steps) {
                if (!in_window(cursor)) break;
                u16 w = view.w(static_cast<u16>(cursor));
                if (is_jump_word(w)) {
                    // For a record of 3 frames over the words 0010, 0011, C100, the walk stops
                    // here with 2 collected, and the size test below skips the record.
                    if (!collected.empty()) break;
                    cursor = w & 0x7FFF;
                } else {
                    collected.push_back(static_cast<u16>(cursor));
                    cursor += 2;
                }
            }
            if (collected.size() != rec.frames.size()) continue;
            RomEntry e;
            e.kind = 0;
            e.address = rec.address;
            // import_rom_entry builds "rom anim XXXX" from an address to find the animation that
            // follows, so this form and rom_source must change together.
            e.key = "anim " + hex4(rec.address);
            e.name = rec.name.empty() ? "animation" : rec.name;
            e.directions = 1;
            e.frames = {rec.frames};
            e.addresses = {collected};
            e.rate = rec.step_frames;
            e.loop_index = rec.loop;
            e.next = rec.next;
            e.category = category_at(rec.address, rec.frames[0]);
            helmet_step(e);
            // The size before the push is the index the entry is about to get. Of two records at
            // one address, the later takes the place in the map.
            animations[rec.address] = lib.entries.size();
            use(e);
            lib.entries.push_back(std::move(e));
        }
    }

    void add_direction_sets() {
        for (u32 a = RomLib::WINDOW_START; in_window(a);) {
            if (!is_pointer_word(view.w(static_cast<u16>(a)))) {
                a += 2;
                continue;
            }
            u32 first = a;
            while (in_window(a) && is_pointer_word(view.w(static_cast<u16>(a)))) a += 2;
            // 16 words of 2 bytes: a run from 0x4200 must end at 0x4220. `a` has passed the whole
            // run, so a longer one is dropped as a whole, not cut into sets of 16.
            if (a - first != 32) continue;
            int range = range_of(first);
            if (range >= 0 && sprites::anim_ranges()[range].category == sprites::Category::Helmet &&
                first > 0x461D)
                continue;
            RomEntry e;
            bool complete = true;
            for (int d = 0; d < 16 && complete; ++d) {
                List l = plain_list(view.w(static_cast<u16>(first + 2 * d)));
                // An entry has one loop index for all its directions, and direction 0 supplies it.
                if (d == 0) e.loop_index = l.loop;
                // The first empty list ends the loop and drops the set. An entry that gets past
                // the test below therefore has a first frame in each direction, which the reads of
                // [0][0] rely on.
                complete = !l.frames.empty();
                e.frames.push_back(std::move(l.frames));
                e.addresses.push_back(std::move(l.addresses));
            }
            if (!complete) continue;
            e.kind = 1;
            e.address = static_cast<u16>(first);
            e.key = "set " + hex4(first);
            e.directions = 16;
            // Category and name come from where the first frame stands, not from the pointers,
            // which may lie in another range.
            u16 at = e.addresses[0][0];
            e.category = category_at(at, e.frames[0][0]);
            int r = range_of(at);
            e.name = std::string(r >= 0 ? sprites::anim_ranges()[r].name : "list") + ", 16 directions";
            helmet_step(e);
            use(e);
            lib.entries.push_back(std::move(e));
        }
    }

    // Types often share their pictures, so `shapes` keeps the first type of each set of direction
    // lists. Only frames are compared: a later type with equal frames is dropped even when its
    // rate, name or category differs.
    void add_object_types() {
        std::set<std::vector<std::vector<u16>>> shapes;
        for (sprites::ObjectType const& t : lib.sprites.types) {
            if (!t.directional) continue;
            RomEntry e;
            bool any = false;
            for (int d = 0; d < 16; ++d) {
                List l;
                // An animated type reads the list of the direction. One without a rate, or without
                // a list for this direction, falls back to its single frame.
                if (t.step_frames != 0 && t.dir_anims[d] != 0) {
                    l = plain_list(t.dir_anims[d]);
                } else if (t.dir_frames[d] >= 0 && t.dir_frame_words[d] != 0) {
                    l.frames = {static_cast<u16>(t.dir_frames[d])};
                    l.addresses = {t.dir_frame_words[d]};
                }
                if (!l.frames.empty()) {
                    any = true;
                    if (e.loop_index < 0) e.loop_index = l.loop;
                    if (e.address == 0 && l.addresses[0] != 0) e.address = l.addresses[0];
                }
                // An empty direction is still stored, so that index d stays direction d. Unlike a
                // direction set, a type may have gaps.
                e.frames.push_back(std::move(l.frames));
                e.addresses.push_back(std::move(l.addresses));
            }
            // `any` is tested first, so a type without frames never enters `shapes`.
            if (!any || !shapes.insert(e.frames).second) continue;
            e.kind = t.step_frames != 0 ? 1 : 2;
            e.rate = t.step_frames;
            e.directions = 16;
            e.category = static_cast<int>(t.category);
            e.key = "type " + std::to_string(t.number);
            e.name = "type " + std::to_string(t.number) + " " + t.name + ", 16 directions";
            use(e);
            lib.entries.push_back(std::move(e));
        }
    }

    void add_tables() {
        for (sprites::AnimRange const& r : sprites::anim_ranges()) {
            int n = r.directions;
            if (n <= 0 || r.category == sprites::Category::Helmet) continue;
            // With 8 directions a table takes 16 bytes, so a range of 64 bytes holds 4 tables and
            // table 1 starts 16 bytes in. A rest too short for a whole table is ignored.
            int tables = (r.end - r.start) / (2 * n);
            for (int k = 0; k < tables; ++k) {
                u32 base = r.start + 2u * n * k;
                RomEntry e;
                bool complete = true;
                for (int j = 0; j < 16 && complete; ++j) {
                    // Smaller tables are repeated to fill 16 directions: with n = 8, direction 9
                    // reads word 1 again.
                    u16 at = static_cast<u16>(base + 2 * (j % n));
                    u16 w = view.w(at);
                    complete = known(w);
                    e.frames.push_back({w});
                    e.addresses.push_back({at});
                }
                if (!complete) continue;
                e.kind = 2;
                e.address = static_cast<u16>(base);
                e.key = "table " + hex4(base);
                e.directions = 16;
                e.category = static_cast<int>(r.category);
                e.name = r.name;
                if (tables > 1) e.name += ", table " + std::to_string(k);
                helmet_step(e);
                use(e);
                lib.entries.push_back(std::move(e));
            }
        }
    }

    // Must run last, when `used` has the addresses of all other entries. One uncovered frame is
    // enough for an entry, which then lists every known frame of the range, covered or not. A
    // range without known frames stays not fresh and gets none.
    void add_ranges() {
        for (sprites::AnimRange const& r : sprites::anim_ranges()) {
            if (r.directions != 0 || r.category == sprites::Category::Blank ||
                r.category == sprites::Category::Helmet)
                continue;
            List l;
            bool fresh = false;
            for (u32 a = r.start; a < r.end; a += 2) {
                u16 w = view.w(static_cast<u16>(a));
                if (!known(w)) continue;
                l.frames.push_back(w);
                l.addresses.push_back(static_cast<u16>(a));
                fresh = fresh || !used.count(static_cast<u16>(a));
            }
            if (!fresh) continue;
            RomEntry e;
            e.kind = 3;
            e.address = r.start;
            e.key = "range " + hex4(r.start);
            e.directions = 1;
            e.category = static_cast<int>(r.category);
            e.name = std::string(r.name) + ", all frames";
            e.frames = {std::move(l.frames)};
            e.addresses = {std::move(l.addresses)};
            helmet_step(e);
            lib.entries.push_back(std::move(e));
        }
    }
};

}  // namespace

// Counts steps, so a frame shown twice counts twice. Helmet frames are left out.
int RomEntry::frame_count() const {
    int n = 0;
    for (auto const& list : frames) n += static_cast<int>(list.size());
    return n;
}

char const* RomEntry::kind_name() const {
    switch (kind) {
    case 1: return "direction set";
    case 2: return "direction table";
    case 3: return "frame range";
    default: return "animation";
    }
}

// Pads to four digits but does not cut: 0x1F gives "001F". Entry keys and sources are compared as
// text, so the format must stay the same.
std::string hex4(unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", value);
    return buf;
}

bool RomLib::load(std::string const& dir, std::string& err) {
    loaded = false;
    entries.clear();
    RomSet fresh;
    // Read into a local set first, so a failed read does not leave `rom` half replaced. `loaded`
    // is already false by then, and known() answers null until a load succeeds.
    if (!load_rom_set(fresh, dir, err)) return false;
    rom = std::move(fresh);
    gfx.decode(rom);
    sprites = sprites::SpriteSet{};
    if (!sprites.load(rom, err)) return false;
    folder = dir;
    loaded = true;
    build_catalogue();
    return true;
}

void RomLib::build_catalogue() {
    static std::atomic<u64> built{0};
    // The counter is shared by all RomLib objects, so no two builds in a run get the same number,
    // even in different libraries.
    generation = ++built;
    entries.clear();
    Builder b{*this, sprites::RomView{&rom, 0x0000, 0x0400}, {}, {}, {}};
    // The order matters: lists need the starts, direction sets and types reuse the animations, and
    // the ranges need what all the others covered.
    b.find_starts();
    b.add_animations();
    b.add_direction_sets();
    b.add_object_types();
    b.add_tables();
    b.add_ranges();
    // Stable, so entries with equal category and address keep their build order, an animation
    // before a table, for instance.
    std::stable_sort(entries.begin(), entries.end(), [](RomEntry const& x, RomEntry const& y) {
        return x.category != y.category ? x.category < y.category : x.address < y.address;
    });
}

// The pointer is into `entries` and is dead once the catalogue is built again.
RomEntry const* RomLib::find(std::string const& key) const {
    for (RomEntry const& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

sprites::Frame const* RomLib::known(u16 frame) const {
    return loaded ? sprites.frame(frame) : nullptr;
}

RomPalette RomLib::default_palette(u16 frame) const {
    sprites::Frame const* f = known(frame);
    if (!f) return {};
    return {sprites::palette_kind(*f), f->palette & 3};
}

bool RomLib::render(u16 frame, RomPalette palette, Rgba& out, int& pivot_x, int& pivot_y) const {
    sprites::Frame const* f = known(frame);
    if (!f) return false;
    // The pivot is the sprite's origin measured from the image's top left corner: left -8 and top
    // -16 give (8, 16).
    pivot_x = -f->left;
    pivot_y = -f->top;
    int w = f->right - f->left, h = f->bottom - f->top;
    out = Rgba{};
    // A frame without area still succeeds, with an empty image. Only an unknown frame returns
    // false, and then the outputs are untouched.
    if (w > 0 && h > 0) {
        out.w = w;
        out.h = h;
        out.pixels = sprites.render(gfx, *f, sprites.palette_words(palette.kind, palette.index));
    }
    return true;
}

std::string RomLib::frame_name(u16 frame) const {
    sprites::Frame const* f = known(frame);
    return f ? f->name : std::string();
}

// ---- Import ----

int rom_image(Project& project, RomLib const& lib, u16 frame, RomPalette palette, std::set<int> const& avoid) {
    // The same frame in the same palette is one image in the project, however many cels or imports
    // use it. `avoid` matters only when a new image is added.
    for (Image const& im : project.images)
        if (im.kind == 1 && im.rom == frame && im.palette == palette) return im.id;
    Image im;
    im.kind = 1;
    im.rom = frame;
    im.palette = palette;
    im.name = hex4(frame);
    sprites::Frame const* f = lib.known(frame);
    if (f && !f->name.empty()) im.name += " " + f->name;
    // The palette is named only when it is not the frame's own, so two images of one frame can be
    // told apart.
    if (!(palette == lib.default_palette(frame))) im.name += " (" + palette_label(palette) + ")";
    im.group = std::string("ROM ") + (f ? sprites::category_name(f->category) : "frames");
    if (f) {
        im.pivot_x = -f->left;
        im.pivot_y = -f->top;
    }
    return project.add_image(std::move(im), avoid);
}

std::string rom_source(RomEntry const& entry, int d) {
    std::string s = "rom " + entry.key;
    if (d >= 0) s += " dir " + std::to_string(d);
    return s;
}

int import_rom_entry(Project& project, RomLib const& lib, RomEntry const& entry,
                     RomImportOptions const& options, std::set<int> const& avoid) {
    Animation a;
    std::string name = entry.name;
    // Cuts the suffix that Builder gives its names, since the import may take a single direction.
    size_t cut = name.find(", 16 directions");
    if (cut != std::string::npos) name.resize(cut);
    name += " " + hex4(entry.address);
    if (options.direction >= 0 && entry.directions > 1)
        name += " dir " + std::to_string(options.direction);
    a.name = project.unique_anim_name(name, -1);
    a.category = sprites::category_name(static_cast<sprites::Category>(entry.category));
    if (!a.category.empty() && a.category[0] >= 'a' && a.category[0] <= 'z')
        a.category[0] = static_cast<char>(a.category[0] - 'a' + 'A');
    a.source = rom_source(entry, options.direction);
    // The entry's own rate wins over the option, and the result is at least 1: rate 0 with an
    // option of 0 gives 1 tick.
    int ticks = std::max(entry.rate >= 1 ? entry.rate : options.ticks_per_step, 1);
    bool helmet = options.helmet && !entry.helmet_frames.empty();
    a.tracks.push_back({entry.category == 0 ? "skater" : "sprite", false, false});
    if (helmet) a.tracks.push_back({"helmet", false, false});

    std::vector<int> dirs;
    // A direction the entry does not have imports all of them, as -1 does.
    if (options.direction >= 0 && options.direction < entry.directions) {
        dirs.push_back(options.direction);
    } else {
        for (int d = 0; d < entry.directions; ++d) dirs.push_back(d);
    }
    auto cels_of = [&](std::vector<std::vector<u16>> const& lists, size_t d) {
        std::vector<Cel> cels;
        if (d >= lists.size()) return cels;
        for (u16 frame : lists[d]) {
            Cel c;
            RomPalette p = options.game_palette ? lib.default_palette(frame) : options.palette;
            c.image = rom_image(project, lib, frame, p, avoid);
            c.ticks = ticks;
            cels.push_back(std::move(c));
        }
        return cels;
    };
    for (int d : dirs) {
        // One list per track, in the order the tracks were added above: the sprite, then the
        // helmet.
        std::vector<std::vector<Cel>> lists;
        lists.push_back(cels_of(entry.frames, static_cast<size_t>(d)));
        if (helmet) lists.push_back(cels_of(entry.helmet_frames, static_cast<size_t>(d)));
        a.cels.push_back(std::move(lists));
    }

    // Steps become ticks, which works because each cel lasts equally long: loop step 2 at 4 ticks
    // starts at tick 8. With no loop step this is negative, hence the tests before each use.
    int loop_start = entry.loop_index * ticks;
    if (entry.kind == 0) {
        a.loop = entry.loop_index < 0 ? Loop::once : Loop::loop;
        if (entry.loop_index >= 0) a.loop_start = loop_start;
        if (entry.next != 0) {
            std::string wanted = "rom anim " + hex4(entry.next);
            // The link is by name and reaches only animations already in the project whose source
            // is the whole entry; a source ending in " dir N" does not match.
            for (Animation const& other : project.animations)
                if (other.source == wanted) a.next = other.name;
        }
    } else if (entry.kind == 1) {
        // A type with a rate but no loop step repeats as well; only a set with neither plays once.
        a.loop = entry.loop_index >= 0 || entry.rate != 0 ? Loop::loop : Loop::once;
        if (entry.loop_index >= 0) a.loop_start = loop_start;
    } else {
        a.loop = Loop::loop;
        if (entry.loop_index >= 0) a.loop_start = loop_start;
    }
    normalise(a);
    project.animations.push_back(std::move(a));
    return static_cast<int>(project.animations.size()) - 1;
}

// ---- Editor operations ----

int App::import_rom(std::vector<RomEntry const*> const& list, RomImportOptions const& options) {
    // Tested before edit_doc, so an empty list or one of nulls leaves the document alone.
    if (std::none_of(list.begin(), list.end(), [](RomEntry const* e) { return e != nullptr; }))
        return -1;
    edit_doc("Import from the game", 0);
    int first = -1;
    for (RomEntry const* e : list) {
        if (!e) continue;
        // The clipboard's ids go in as `avoid`, to keep new images from taking an id it refers to.
        int i = import_rom_entry(project, lib, *e, options, clipboard.ids());
        if (first < 0) first = i;
    }
    sel_anim = -1;
    select_anim(first);
    return first;
}

}  // namespace anim
