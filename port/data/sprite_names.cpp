// Names for frames and object types, and the collection of every animation list.
#include "data/sprites.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace sprites {

namespace {

using C = Category;

// Named stretches of the animation-list area, ascending. The skater rows (0x4000-0x461D) and
// the helmet row (0x461E-0x4C3B) are equally long: the helmet word at P belongs to the skater
// word at P - 0x61E.
constexpr AnimRange RANGES[] = {
    {0x4000, 0x4020, C::Skater, "skater riding", 0, 16, false},
    {0x4030, 0x42B0, C::Skater, "skater riding on slopes", 0, 16, false},
    {0x42B0, 0x42D0, C::Skater, "skater crouching", 0, 16, false},
    {0x42D0, 0x4350, C::Skater, "skater pushing off", 0, 0, false},
    {0x4350, 0x43E8, C::Skater, "skater jumping", 0, 0, false},
    {0x43E8, 0x4428, C::Skater, "skater riding fast", 0, 16, false},
    {0x4428, 0x4448, C::Skater, "skater crouching low", 0, 16, false},
    {0x4448, 0x44A8, C::Skater, "skater landing / falling", 0, 0, false},
    {0x44A8, 0x45AC, C::Skater, "skater aerial tricks", 0, 0, false},
    {0x45AC, 0x45AE, C::Blank, "blank", 0, 0, false},
    {0x45AE, 0x461E, C::Skater, "skater tumbling", 0, 0, false},
    {0x461E, 0x4C3C, C::Helmet, "helmet", 0, 0, false},
    {0x4C3C, 0x4C4C, C::Skateboard, "skateboard", 1, 8, false},
    {0x4C5C, 0x4E1C, C::Skateboard, "skateboard on slopes", 1, 8, false},
    {0x4E1C, 0x4E2C, C::Skateboard, "skateboard in the air", 1, 8, false},
    {0x4E2C, 0x4E3C, C::Skateboard, "skateboard in the air", 1, 16, false},
    {0x4E3C, 0x4ECC, C::Skateboard, "skateboard tricks", 1, 0, false},
    {0x4ECC, 0x4F64, C::Skateboard, "skateboard jumping", 1, 0, false},
    {0x4F64, 0x4F84, C::Skateboard, "skateboard riding", 1, 16, false},
    {0x4F84, 0x5104, C::Skateboard, "skateboard", 1, 0, false},
    {0x5104, 0x5134, C::Chaser, "killer bees", 1, 0, false},
    {0x5134, 0x5190, C::Chaser, "chaser: darts", 1, 0, false},
    {0x5190, 0x5204, C::Chaser, "chaser: scissors", 1, 0, false},
    {0x5204, 0x5228, C::Chaser, "chaser: jaws", 1, 0, false},
    {0x5228, 0x5238, C::Chaser, "chaser: skull / axe", 1, 0, false},
    {0x528C, 0x5334, C::Vehicle, "car", 2, 0, false},
    {0x5334, 0x533E, C::Vehicle, "rider on a mower", 2, 0, false},
    {0x533E, 0x53B4, C::Person, "breakdancer (floor moves)", 2, 0, false},
    {0x53B4, 0x5414, C::Person, "dancer", 2, 0, false},
    {0x5414, 0x547C, C::Person, "bodybuilder", 2, 0, false},
    {0x547C, 0x54EC, C::Person, "unicyclist", 2, 0, false},
    {0x54EC, 0x55C2, C::Person, "roller skater in white", 2, 0, false},
    {0x55C2, 0x5640, C::Vehicle, "kid on a tricycle", 2, 0, false},
    {0x5640, 0x5718, C::Vehicle, "BMX rider", 2, 0, false},
    {0x5718, 0x571A, C::Effect, "cross", 0, 0, false},
    {0x571A, 0x571A + 6, C::Screen, "skateboard wheel", 0, 0, true},
    {0x571A + 6, 0x576A, C::Screen, "kyx logo", 1, 0, true},
    {0x576A, 0x5786, C::Effect, "score", 2, 0, false},
    {0x5786, 0x5796, C::Effect, "sparkle", 2, 0, false},
    {0x5796, 0x57A8, C::Item, "disc", 3, 0, false},
    {0x57A8, 0x57BE, C::Effect, "splash / ouch", 2, 0, false},
    {0x57BE, 0x57CA, C::Effect, "marker", 0, 0, false},
    {0x57CA, 0x58CE, C::Sign, "points sign", 0, 0, false},
    {0x58CE, 0x5910, C::Fixture, "flag", 2, 0, false},
    {0x5910, 0x5916, C::Fixture, "speakers", 3, 0, false},
    {0x5916, 0x5920, C::Fixture, "pennant", 0, 0, false},
    {0x5920, 0x5A24, C::Item, "dollar bill", 2, 0, false},
    {0x5A24, 0x5A64, C::Person, "frisbee thrower", 2, 0, false},
    {0x5A64, 0x5A7C, C::Item, "frisbee", 2, 0, false},
    {0x5A7C, 0x5A9C, C::Screen, "medal", 0, 0, true},
    {0x5A9C, 0x5B64, C::Person, "ticket seller", 1, 0, false},
    {0x5B64, 0x5B74, C::Sign, "shop / park sign", 3, 0, false},
    {0x5B74, 0x5B80, C::Fixture, "park gate", 0, 0, false},
};
constexpr int RANGE_COUNT = sizeof RANGES / sizeof RANGES[0];
// The number has to be changed along with the table, so a row lost or added by mistake stops the
// build.
static_assert(RANGE_COUNT == 53);

// Fixed names for object types; name_frames lets them override the name found through a type's
// frames.
struct TypeName {
    int type;
    char const* name;
};
constexpr TypeName TYPE_NAMES[] = {
    {1, "skateboard / shadow"},
    {2, "skater"},
    {3, "helmet"},
    {4, "chaser (killer bees)"},
    {6, "kyx logo"},
    {10, "convertible"},
    {11, "sports car"},
    {12, "wedge car"},
    {13, "pickup truck"},
    {14, "hot rod"},
    {17, "points flag (animation points at frame 2687; unused)"},
    {21, "closed sign (animation points at frame 26FC; unused)"},
    {22, "closed sign (animation points at frame 2707; unused)"},
    {47, "convertible"},
    {48, "wedge car"},
    {72, "points"}, {73, "points"}, {74, "points"}, {75, "points"}, {76, "points"}, {77, "points"},
    {78, "points"}, {79, "points"}, {80, "points"}, {81, "points"}, {82, "points"},
    {83, "score"},
    {86, "medal"},
    {92, "shop wall"},
    {93, "ticket needed / park closed sign"},
    {94, "park closed sign"},
    {95, "shop closed sign"},
    {96, "shop closed sign"},
    {100, "skateboard wheel"},
};
static_assert(sizeof TYPE_NAMES / sizeof TYPE_NAMES[0] == 34);

// The end is exclusive, and callers also use this test before they index by a - ANIM_START.
bool in_area(u16 a) { return a >= ANIM_START && a < ANIM_END; }

// The first row holding list address `p`, or -1.
int range_of(u32 p) {
    // Ends are exclusive, so 0x42B0 belongs to "skater crouching" and not to the slopes before it.
    // Gaps between rows, such as 0x4020-0x402F, give -1.
    for (int r = 0; r < RANGE_COUNT; ++r)
        if (RANGES[r].start <= p && p < RANGES[r].end) return r;
    return -1;
}

// Formats into a 160-byte buffer, as the names are kept (longer names are cut).
template <typename... Args>
std::string format(char const* fmt, Args... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Name by direction: n bytes into a range of D directions per table.
std::string direction_name(char const* prefix, AnimRange const& r, int n) {
    // A list word takes two bytes, so a table of 16 directions spans 32. For 0x4056 in the row
    // starting at 0x4030, n is 38, which gives table 1, dir 3. The caller must make sure that
    // directions is not 0.
    int d2 = 2 * r.directions;
    // A row that is just one table long, like 0x4000-0x4020, needs no table number.
    if (d2 < r.end - r.start)
        return format("%s%s, table %d dir %d", prefix, r.name, n / d2, n % d2 / 2);
    return format("%s%s, dir %d", prefix, r.name, n % d2 / 2);
}

}  // namespace

// The rows are copied on the first call, and the reference stays good for the rest of the program.
std::vector<AnimRange> const& anim_ranges() {
    static std::vector<AnimRange> const ranges(std::begin(RANGES), std::end(RANGES));
    return ranges;
}

// Names the frames by where the animation lists first use them, and then the types by their
// frames. The second half depends on the first, and collect_animations takes its names from both.
void SpriteSet::name_frames() {
    RomView list = anim_view();
    RomView view{rom, 0x3000, 0x3400};
    auto find = [&](int address) -> Frame* {
        // The binary search needs frames sorted by address. The pointer it yields stays valid
        // because no frame is added here.
        auto it = std::lower_bound(frames.begin(), frames.end(), address,
                                   [](Frame const& f, int a) { return f.address < a; });
        return it != frames.end() && it->address == address ? &*it : nullptr;
    };

    for (ObjectType const& t : types)
        for (u16 a : t.frames)
            if (Frame* f = find(a)) f->types.push_back(t.number);

    int counters[RANGE_COUNT] = {};
    for (u32 p = ANIM_START; p < ANIM_END; p += 2) {
        u16 v = list.w(static_cast<u16>(p));
        Frame* f = v <= 0x3FFF ? find(v) : nullptr;
        // Only the word recorded as a frame's first reference names it, so a frame shared by
        // several lists is named once and counted once.
        if (!f || !f->referenced || f->first_ref != p) continue;
        int r = range_of(p);
        // A frame first used in a gap between the rows gets its address as its name and keeps its
        // category and palette.
        if (r < 0) {
            f->name = format("frame %04X", v);
            continue;
        }
        AnimRange const& R = RANGES[r];
        f->palette = R.palette;
        f->category = R.category;
        f->screen = R.screen;
        if (R.category != C::Helmet && R.directions > 0) {
            f->name = direction_name("", R, static_cast<int>(p - R.start));
        } else if (R.category != C::Helmet) {
            // Numbers start at 1 in each row and follow the order of first use, so they count
            // frames and not list words.
            f->name = format("%s #%d", R.name, ++counters[r]);
        } else {
            // The helmet at 0x464E belongs to the skater word at 0x4030 and becomes "helmet:
            // skater riding on slopes, table 0 dir 0".
            u32 h = p - 0x61E;
            int s = range_of(h);
            if (s >= 0 && RANGES[s].directions > 0)
                f->name = direction_name("helmet: ", RANGES[s], static_cast<int>(h - RANGES[s].start));
            else
                f->name = format("helmet: %s #%d", s >= 0 ? RANGES[s].name : "?", ++counters[r]);
        }
    }

    for (Frame& f : frames) {
        if (!f.referenced) {
            f.category = C::NotUsed;
            f.name = format("unused frame %04X", f.address);
        }
        if (!f.types.empty()) {
            // For types above 3 the type's own palette replaces the row's. The first three keep
            // the palette from the range table.
            if (f.types[0] > 3) f.palette = types[f.types[0]].palette;
            for (int n : f.types) f.has_velocity = f.has_velocity || (types[n].move_flags & 1);
        }
        // The three bytes lie directly before the frame: address 0x0100 reads 0x40FD to 0x40FF. A
        // frame at address 0, 1 or 2 has no room for them above 0x4000.
        if (f.has_velocity && f.address > 2)
            for (int k = 0; k < 3; ++k)
                f.velocity[k] = view.b(static_cast<u16>(0x4000 + f.address - 3 + k));
    }

    for (ObjectType& t : types) {
        t.name = "unused";
        if (!t.frames.empty()) {
            // The type is named after one frame: the first valid direction if it is directional,
            // its own frame if that is set, or else the first in its list.
            int rep = t.frames[0];
            if (t.directional) {
                for (int d : t.dir_frames)
                    if (d >= 0) {
                        rep = d;
                        break;
                    }
            } else if (t.frame >= 0) {
                rep = t.frame;
            }
            if (Frame const* f = find(rep)) {
                t.category = f->category;
                int r = f->first_ref ? range_of(f->first_ref) : -1;
                // The row's name is preferred because a frame's name also carries a number or a
                // direction.
                t.name = r >= 0 ? RANGES[r].name : f->name;
            }
        }
        // This comes after the search so that it wins, and it also names types without frames.
        for (TypeName const& row : TYPE_NAMES)
            if (row.type == t.number) t.name = row.name;
        if (t.flags & 0x40) t.name += " (no sprite)";
    }
}

// Gathers the addresses where a list may start, then walks each one and keeps those that prove to
// be closed animations. name_frames has to run first, since the names are copied from frames and
// types.
void SpriteSet::collect_animations() {
    RomView view = anim_view();
    // The map removes duplicates and puts the animations in address order.
    std::map<u16, int> starts;  // list address -> step timing
    auto enter = [&](u16 a, int timing) {
        auto [it, added] = starts.emplace(a, timing);
        // A timing of 0 means unknown and is replaced by the first real one; after that the timing
        // stays.
        if (!added && it->second == 0) it->second = timing;
    };
    for (ObjectType const& t : types) {
        if (!t.directional && in_area(t.anim_table)) enter(t.anim_table, t.step_frames);
        if (in_area(t.start_anim)) enter(t.start_anim, 8);
        for (u16 d : t.dir_anims)
            if (d != 0 && t.step_frames != 0 && in_area(d)) enter(d, t.step_frames);
    }
    for (u16 a : CODE_LISTS) starts.emplace(a, 0);
    // The area itself shows further starts: a word with bit 15 set is a jump, so 0xC3E8 leads to
    // 0x43E8, and a word of 0x4000 or more is a plain list address. Lower words are frames.
    for (u32 p = ANIM_START; p < ANIM_END; p += 2) {
        u16 v = view.w(static_cast<u16>(p));
        u16 target = (v & 0x8000) ? (v & 0x7FFF) : v;
        if (((v & 0x8000) || v >= 0x4000) && in_area(target)) starts.emplace(target, 0);
    }

    animations.clear();
    for (auto const& [start, timing] : starts) {
        Animation anim;
        anim.address = start;
        anim.step_frames = timing;
        // effective is where the frames really begin. It moves along with jumps that come before
        // the first frame, while anim.address keeps the original start.
        u16 i = start, effective = start;
        bool closed = false, dropped = false;
        std::vector<bool> visited(ANIM_END - ANIM_START);
        // The budget and the visited marks end walks that run in circles or never reach a closing
        // jump; these are dropped below.
        for (int budget = 64; budget > 0 && !closed && !dropped; --budget) {
            if (!in_area(i) || visited[i - ANIM_START]) break;
            visited[i - ANIM_START] = true;
            u16 v = view.w(i);
            if (v <= 0x3FFF) {
                anim.frames.push_back(v);
                i = static_cast<u16>(i + 2);
            } else if ((v & 0x8000) && anim.frames.empty()) {
                i = effective = v & 0x7FFF;
            } else if (v & 0x8000) {
                u16 t = v & 0x7FFF;
                // Frames lie in a row from effective, so a jump back gives the index to loop to:
                // with frames at 0x4350, 0x4352 and 0x4354, a jump to 0x4352 gives loop 1. A jump
                // elsewhere names the list that follows.
                if (t < i && t >= effective && (t - effective) % 2 == 0)
                    anim.loop = (t - effective) / 2;
                else
                    anim.next = t;
                closed = true;
            } else {
                // A word from 0x4000 to 0x7FFF is a list address and not a step, so this start is
                // a table of lists rather than an animation.
                dropped = true;
            }
        }
        if (dropped || anim.frames.empty() || !closed || (anim.loop < 0 && anim.next == 0)) continue;
        if (Frame const* f = frame(anim.frames[0])) {
            anim.name = f->name;
            // Cuts the frame's number off, so "car #3" names the animation "car".
            size_t cut = anim.name.rfind(" #");
            if (anim.name.size() > 1 && cut != std::string::npos) anim.name.resize(cut);
        }
        // A type that plays exactly this list gives a better name than its first frame. If several
        // types share the list, the last one counts.
        for (ObjectType const& t : types)
            if (t.anim_table == start && !t.directional && !t.frames.empty()) anim.name = t.name;
        animations.push_back(std::move(anim));
    }
}

}  // namespace sprites
