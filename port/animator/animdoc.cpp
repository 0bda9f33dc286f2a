/*
 * Holds the animation document in memory and turns it into text and back. The writer puts out one
 * record per line; the parser splits lines into records and passes each to a handler of Reader,
 * which remembers the current animation, direction and track, so the records depend on their
 * order. Loading and saving wrap the two with file access, with image paths absolute in memory
 * and, where possible, relative to the project's folder on disk. Timing, direction and mirroring
 * functions work on the same cel lists, indexed by direction and then track, whose shape normalise
 * maintains.
 */
#include "animator/animdoc.h"

#include "board/readfile.h"
#include "board/replacefile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string_view>
#include <system_error>

namespace anim {

namespace fs = std::filesystem;

namespace {

// Sums of ticks are taken in 64 bits and reported saturated, so long lists cannot wrap.
int saturate(s64 v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

s64 list_length(std::vector<Cel> const& cels) {
    s64 total = 0;
    for (Cel const& c : cels)
        total += c.ticks;
    return total;
}

}  // namespace

// ---- Project model ----

int Animation::length(int dir) const {
    // Tracks play side by side, so the longest one counts and not their sum: tracks of 10 and 14
    // ticks give 14. A direction out of range has length 0.
    if (dir < 0 || dir >= static_cast<int>(cels.size()))
        return 0;
    s64 longest = 0;
    for (auto const& list : cels[dir])
        longest = std::max(longest, list_length(list));
    return saturate(longest);
}

int Animation::max_length() const {
    int longest = 0;
    for (int d = 0; d < static_cast<int>(cels.size()); ++d)
        longest = std::max(longest, length(d));
    return longest;
}

// The last tick a loop may start on: 23 for a length of 24, and 0 for an animation without cels.
int Animation::loop_start_limit() const {
    return std::max(0, max_length() - 1);
}

// Tracks and directions do not count; an animation is empty until one of its lists holds a cel.
bool Animation::empty() const {
    for (auto const& dir : cels)
        for (auto const& list : dir)
            if (!list.empty())
                return false;
    return true;
}

Image* Project::image(int id) {
    // Image ids start at 1, and a cel uses 0 for no image. The returned pointer lasts only until
    // the image list changes.
    if (id <= 0)
        return nullptr;
    for (Image& im : images)
        if (im.id == id)
            return &im;
    return nullptr;
}

Image const* Project::image(int id) const {
    return const_cast<Project*>(this)->image(id);
}

// Normally gives one more than the largest id in use or in avoid, so gaps left by deleted images
// are not filled.
int Project::next_image_id(std::set<int> const& avoid) const {
    int largest = avoid.empty() ? 0 : std::max(*avoid.rbegin(), 0);
    for (Image const& im : images)
        largest = std::max(largest, im.id);
    // to_int refuses numbers above NUMBER_LIMIT, so a larger id could not be read back. Once the
    // limit is reached the smallest free id is taken: with 1, 3 and the limit in use, the result
    // is 2.
    if (largest < NUMBER_LIMIT)
        return largest + 1;
    std::set<int> taken = avoid;
    for (Image const& im : images)
        taken.insert(im.id);
    int id = 1;
    while (taken.count(id))
        ++id;
    return id;
}

// An id already set in the image is overwritten. The new id is returned, and the caller must use
// that in its cels.
int Project::add_image(Image image, std::set<int> const& avoid) {
    image.id = next_image_id(avoid);
    images.push_back(std::move(image));
    return images.back().id;
}

int Project::find_anim(std::string const& name) const {
    for (size_t i = 0; i < animations.size(); ++i)
        if (animations[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Counts cels, not animations: an image shown by three cels of one track has three uses. The
// comparison adds 1 or 0.
int Project::image_uses(int id) const {
    int uses = 0;
    for (Animation const& a : animations)
        for (auto const& dir : a.cels)
            for (auto const& list : dir)
                for (Cel const& c : list)
                    uses += c.image == id;
    return uses;
}

// The set removes duplicates and sorts. The empty category is listed too if an animation has it.
std::vector<std::string> Project::categories() const {
    std::set<std::string> seen;
    for (Animation const& a : animations)
        seen.insert(a.category);
    return {seen.begin(), seen.end()};
}

namespace {

// The stem, or the stem + " N" for the first N from 2 that `taken` refuses.
template <class Taken>
std::string first_free_name(std::string const& stem, Taken taken) {
    // With "walk" and "walk 2" taken the result is "walk 3". The loop ends because only finitely
    // many names can be taken.
    if (!taken(stem))
        return stem;
    for (long long n = 2;; ++n) {
        std::string candidate = stem + " " + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
}

}  // namespace

// except is the index of an animation whose own name does not count as taken, so renaming it to
// the same name adds no number.
std::string Project::unique_anim_name(std::string const& base, int except) const {
    return first_free_name(base.empty() ? "animation" : base, [&](std::string const& name) {
        for (size_t i = 0; i < animations.size(); ++i)
            if (static_cast<int>(i) != except && animations[i].name == name)
                return true;
        return false;
    });
}

std::string Project::unique_image_name(std::string const& base) const {
    return first_free_name(base.empty() ? "image" : base, [&](std::string const& name) {
        for (Image const& im : images)
            if (im.name == name)
                return true;
        return false;
    });
}

// The rectangle counts only while has_rect is set, so leftover numbers in an unused one make no
// difference.
bool operator==(Image const& a, Image const& b) {
    return a.id == b.id && a.name == b.name && a.group == b.group && a.kind == b.kind &&
           a.png == b.png && a.has_rect == b.has_rect && (!a.has_rect || a.rect == b.rect) &&
           a.rom == b.rom && a.palette == b.palette && a.pivot_x == b.pivot_x &&
           a.pivot_y == b.pivot_y;
}

// Compares only what is drawn: id, name, group and pivot are left out. For kind 1 that is the ROM
// frame and palette, otherwise the PNG path and its rectangle.
bool same_picture(Image const& a, Image const& b) {
    if (a.kind != b.kind)
        return false;
    if (a.kind == 1)
        return a.rom == b.rom && a.palette == b.palette;
    return a.png == b.png && a.has_rect == b.has_rect && (!a.has_rect || a.rect == b.rect);
}

bool operator==(Cel const& a, Cel const& b) {
    return a.image == b.image && a.ticks == b.ticks && a.x == b.x && a.y == b.y &&
           a.flip_h == b.flip_h && a.flip_v == b.flip_v && a.event == b.event &&
           a.points == b.points && a.boxes == b.boxes;
}

// The text form keeps six significant digits of the speed. With this tolerance 0.333333 read from
// a file equals a third held in memory.
bool operator==(Animation const& a, Animation const& b) {
    return a.name == b.name && a.category == b.category && a.loop == b.loop &&
           a.loop_start == b.loop_start && std::fabs(a.speed - b.speed) < 0.0001f &&
           a.next == b.next && a.source == b.source && a.tracks == b.tracks && a.cels == b.cels;
}

bool operator==(Project const& a, Project const& b) {
    return a.images == b.images && a.animations == b.animations;
}

// Afterwards there is at least one track and one direction, and each direction has exactly one
// list per track. Code that indexes cels by direction and track relies on this. If a direction has
// more lists than there are tracks, the surplus lists and their cels are dropped.
void normalise(Animation& a) {
    if (a.tracks.empty())
        a.tracks.push_back(Track{"track 1", false, false});
    if (a.cels.empty())
        a.cels.resize(1);
    for (auto& dir : a.cels)
        dir.resize(a.tracks.size());
    // Written as a negation so that NaN, for which each comparison is false, also becomes 1.
    if (!(a.speed > 0.0f))
        a.speed = 1.0f;
    if (a.loop_start < 0)
        a.loop_start = 0;
}

// The track is added before normalise, which would otherwise supply one called "track 1".
Animation make_animation(std::string const& name, std::string const& category) {
    Animation a;
    a.name = name;
    a.category = category;
    a.tracks.push_back(Track{"body", false, false});
    normalise(a);
    return a;
}

// A rectangle without area adds nothing, wherever it lies; the other is returned unchanged. The
// edges are computed in 64 bits: x 0 with width 10 joined to x 20 with width 5 gives x 0 and width
// 25.
Rect rect_union(Rect const& a, Rect const& b) {
    if (a.w <= 0 || a.h <= 0)
        return b;
    if (b.w <= 0 || b.h <= 0)
        return a;
    s64 x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    s64 right = std::max(s64(a.x) + a.w, s64(b.x) + b.w);
    s64 bottom = std::max(s64(a.y) + a.h, s64(b.y) + b.h);
    return Rect{int(x), int(y), saturate(right - x), saturate(bottom - y)};
}

// ---- Timing, directions and mirroring ----

int cel_start(std::vector<Cel> const& cels, int i) {
    // Sums the cels before i. With ticks of 6, 4 and 8, cel 2 starts at 10. An index past the end
    // gives the whole length, and a negative one gives 0.
    s64 start = 0;
    for (int k = 0; k < i && k < static_cast<int>(cels.size()); ++k)
        start += cels[k].ticks;
    return saturate(start);
}

// Finds the cel shown at a tick, each covering its start but not its end. With ticks of 6, 4 and
// 8, tick 6 gives cel 1 with start 6, and tick 18 gives -1. On -1 the start is left unwritten.
int cel_at(std::vector<Cel> const& cels, int tick, int* start) {
    if (tick < 0)
        return -1;
    s64 at = 0;
    for (size_t i = 0; i < cels.size(); ++i) {
        s64 ticks = cels[i].ticks;
        // A cel of no ticks covers nothing and is passed over.
        if (ticks > 0 && tick >= at && tick < at + ticks) {
            if (start)
                *start = saturate(at);
            return static_cast<int>(i);
        }
        at += ticks;
    }
    return -1;
}

bool valid_direction_count(int n) {
    return n == 1 || n == 2 || n == 4 || n == 8 || n == 16;
}

// Direction 0 points right and the angles grow anticlockwise: of 8 directions, number 2 lies at 90
// degrees, which is up.
float direction_angle(int d, int n) {
    if (n <= 0)
        return 0.0f;
    return static_cast<float>(d) * 360.0f / static_cast<float>(n);
}

// A left-right mirror turns an angle into 180 degrees minus that angle. With 8 directions 1
// becomes 3, up-right to up-left, and 6 gives -2, which wraps back to 6, so down stays down.
int mirror_direction(int d, int n) {
    if (n <= 1)
        return 0;
    s64 m = (s64(n / 2) - d) % n;
    return static_cast<int>(m < 0 ? m + n : m);
}

// Mirrors the cels in place about x = 0 and returns the boxes whose width had to shrink because an
// edge met the coordinate limit.
std::vector<MirrorCut> mirror_cels(std::vector<Cel>& cels) {
    std::vector<MirrorCut> cuts;
    for (size_t i = 0; i < cels.size(); ++i) {
        Cel& c = cels[i];
        c.flip_h = !c.flip_h;
        // Negated in 64 bits, because the smallest int has no positive counterpart.
        c.x = clamp_coord(-s64(c.x));
        for (Point& p : c.points)
            p.x = clamp_coord(-s64(p.x));
        for (size_t k = 0; k < c.boxes.size(); ++k) {
            Box& b = c.boxes[k];
            // The mirrored right edge is the negated old left edge, so it must be taken before b.x
            // changes. A box from -8 with width 20 reaches 12; mirrored it runs from -12 to 8.
            s64 const right = -s64(b.x);
            int const before = b.w;
            b.x = clamp_coord(-(s64(b.x) + b.w));
            // If clamp_coord moved the left edge, the width shrinks so that the right edge stays
            // in place. The width never grows and never falls below 0.
            b.w = static_cast<int>(std::clamp<s64>(right - b.x, 0, b.w));
            if (b.w != before)
                cuts.push_back(MirrorCut{static_cast<int>(i), static_cast<int>(k), before, b.w});
        }
    }
    return cuts;
}

namespace {

// Indexed in steps of 45 degrees, anticlockwise from the right, as direction_angle counts.
char const* const COMPASS[8] = {"right", "up-right", "up",   "up-left",
                                "left",  "down-left", "down", "down-right"};

}  // namespace

std::string direction_label(int d, int n) {
    if (n <= 0)
        return std::to_string(d) + " (right)";
    if (n == 1)
        return "0 (all)";
    float a = direction_angle(d, n);
    float q = a / 45.0f;
    long k = std::lround(q);
    // Angles on a 45 degree step get a name, others a number: with 16 directions, 2 reads "2
    // (up-right)" and 1 reads "1 (22.5 deg)". The double modulo keeps an index out of range inside
    // the table.
    if (std::fabs(q - static_cast<float>(k)) < 0.001f)
        return std::to_string(d) + " (" + COMPASS[((k % 8) + 8) % 8] + ")";
    char buf[64];
    std::snprintf(buf, sizeof buf, " (%g deg)", static_cast<double>(a));
    return std::to_string(d) + buf;
}

// Rebuilds the direction list by angle and not by index. Going from 4 to 8 directions, the old 0
// to 3 become 0, 2, 4 and 6. The directions between are copies of the nearest if copy_nearest is
// set, and empty otherwise. A count of 0 or less, or the present one, changes nothing.
void set_direction_count(Animation& a, int n, bool copy_nearest) {
    int m = static_cast<int>(a.cels.size());
    if (n <= 0 || n == m)
        return;
    std::vector<std::vector<std::vector<Cel>>> dirs(n);
    for (int i = 0; i < n; ++i) {
        if (m == 0) {
            dirs[i].resize(a.tracks.size());
            continue;
        }
        double b = direction_angle(i, n);
        double best = 1e9;
        int nearest = 0;
        for (int j = 0; j < m; ++j) {
            double dist = std::fabs(static_cast<double>(direction_angle(j, m)) - b);
            // Measured the shorter way round the circle: 337.5 and 0 degrees are 22.5 apart.
            dist = std::min(dist, 360.0 - dist);
            // The margin settles ties in favour of the lower index despite float rounding. A new
            // direction at 45 degrees between old ones at 0 and 90 takes the one at 0.
            if (dist < best - 0.001) {
                best = dist;
                nearest = j;
            }
        }
        if (copy_nearest || best < 0.001)
            dirs[i] = a.cels[nearest];
        else
            dirs[i].resize(a.tracks.size());
    }
    a.cels = std::move(dirs);
    normalise(a);
}

char const* loop_token(Loop loop) {
    switch (loop) {
    case Loop::once: return "once";
    case Loop::pingpong: return "pingpong";
    default: return "loop";
    }
}

// out is written only when the word is known, so a caller's default survives a failure.
bool parse_loop(std::string const& s, Loop& out) {
    if (s == "loop")
        out = Loop::loop;
    else if (s == "once")
        out = Loop::once;
    else if (s == "pingpong")
        out = Loop::pingpong;
    else
        return false;
    return true;
}

// The mask keeps the index within 0 to 3, the range parse_palette tries: an index of 5 is written
// as play1.
std::string palette_token(RomPalette palette) {
    if (palette.kind == 2)
        return "player2";
    return (palette.kind == 1 ? "screen" : "play") + std::to_string(palette.index & 3);
}

bool parse_palette(std::string const& s, RomPalette& out) {
    if (s == "player2") {
        out = RomPalette{2, 0};
        return true;
    }
    // Compares with the tokens the writer produces, so the spelling lives in palette_token alone.
    for (u8 kind = 0; kind < 2; ++kind)
        for (int index = 0; index < 4; ++index)
            if (s == palette_token(RomPalette{kind, index})) {
                out = RomPalette{kind, index};
                return true;
            }
    return false;
}

std::string palette_label(RomPalette palette) {
    if (palette.kind == 2)
        return "player 2";
    return (palette.kind == 1 ? "screen " : "play ") + std::to_string(palette.index & 3);
}

// ---- Project text format ----
//
// One record per line: a keyword, then key=value pairs separated by blanks.
//   kyxANIM 1
//   image id=1 name="walk 1" png="walk.png" rect=0,0,24,32 pivot=12,32
//   image id=2 name="frame" rom=0x01A0 palette=play0 pivot=8,16
//   anim name="walk" category="hero" loop=loop speed=1 directions=4
//   track name="body"
//   dir index=0
//   cels track=0
//   cel image=1 ticks=6 x=0 y=0 flip=h event="step"
//   point name="hand" x=3 y=-10
//   box name="hit" x=-8 y=-32 w=16 h=32
//   end

std::string quote(std::string const& s) {
    // Escaping line feeds keeps a record on one line, which the reader depends on. Carriage
    // returns are dropped, so a text containing them does not come back unchanged.
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

namespace {

std::string format_speed(float speed) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(speed));
    return buf;
}

}  // namespace

// Appends to out and leaves out values that are at their default, which the reader fills in again
// when the key is absent.
void write_animations(std::string& out, std::vector<Animation> const& animations) {
    auto num = [](s64 v) { return std::to_string(v); };
    for (Animation const& a : animations) {
        out += "\nanim name=" + quote(a.name) + " category=" + quote(a.category) +
               " loop=" + loop_token(a.loop);
        if (a.loop_start != 0)
            out += " loop_start=" + num(a.loop_start);
        out += " speed=" + format_speed(a.speed) + " directions=" + num(a.cels.size());
        if (!a.next.empty())
            out += " next=" + quote(a.next);
        if (!a.source.empty())
            out += " source=" + quote(a.source);
        out += '\n';
        for (Track const& t : a.tracks) {
            out += "track name=" + quote(t.name);
            if (t.hidden)
                out += " hidden=1";
            if (t.locked)
                out += " locked=1";
            out += '\n';
        }
        // A dir line is written for each direction, even one without cels, while an empty track
        // list is skipped and comes back as an empty list.
        for (size_t d = 0; d < a.cels.size(); ++d) {
            out += "dir index=" + num(d) + "\n";
            for (size_t t = 0; t < a.cels[d].size(); ++t) {
                if (a.cels[d][t].empty())
                    continue;
                out += "cels track=" + num(t) + "\n";
                for (Cel const& c : a.cels[d][t]) {
                    out += "cel image=" + num(c.image) + " ticks=" + num(c.ticks) +
                           " x=" + num(c.x) + " y=" + num(c.y);
                    if (c.flip_h || c.flip_v)
                        out += std::string(" flip=") + (c.flip_h ? "h" : "") + (c.flip_v ? "v" : "");
                    if (!c.event.empty())
                        out += " event=" + quote(c.event);
                    out += '\n';
                    for (Point const& p : c.points)
                        out += "point name=" + quote(p.name) + " x=" + num(p.x) + " y=" +
                               num(p.y) + "\n";
                    for (Box const& b : c.boxes)
                        out += "box name=" + quote(b.name) + " x=" + num(b.x) + " y=" +
                               num(b.y) + " w=" + num(b.w) + " h=" + num(b.h) + "\n";
                }
            }
        }
        // The end line is needed: without it the reader takes the text as cut short.
        out += "end\n";
    }
}

std::string write_project(Project const& project, std::string const& folder) {
    std::string out =
        "kyxANIM 1\n"
        "# Animation project of the Kyxride animation editor (animatorkyx), see docs/animator.md.\n"
        "# Durations are in ticks of 1/60 s; coordinates in pixels, x right, y down.\n"
        "\n";
    for (Image const& im : project.images) {
        out += "image id=" + std::to_string(im.id) + " name=" + quote(im.name);
        if (!im.group.empty())
            out += " group=" + quote(im.group);
        // The kind decides which fields are written, so a leftover PNG path in a ROM image is lost
        // on saving.
        if (im.kind == 1) {
            char rom[16];
            std::snprintf(rom, sizeof rom, "0x%04X", static_cast<unsigned>(im.rom));
            out += std::string(" rom=") + rom + " palette=" + palette_token(im.palette);
        } else {
            // Relative paths let the project's folder be moved together with its images. Without a
            // folder the path is written as it is.
            out += " png=" + quote(folder.empty() ? im.png : relative_path(im.png, folder));
            if (im.has_rect)
                out += " rect=" + std::to_string(im.rect.x) + "," + std::to_string(im.rect.y) +
                       "," + std::to_string(im.rect.w) + "," + std::to_string(im.rect.h);
        }
        out += " pivot=" + std::to_string(im.pivot_x) + "," + std::to_string(im.pivot_y) + "\n";
    }
    write_animations(out, project.animations);
    return out;
}

namespace {

// Carriage return counts as a blank, so lines ending in CR LF read the same as those ending in LF.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_space(char c) { return is_blank(c) || c == '\n' || c == '\v' || c == '\f'; }

using Pair = RecordPair;

// One tokenised record line and which of its pairs the record's handler looked up.
struct Line {
    int number = 0;
    std::string keyword;
    std::vector<Pair> pairs;
    std::vector<char> used;  // per pair

    // Value of the first pair with exactly this key, or null; every pair with it counts as used.
    std::string const* find(std::string_view key) {
        for (size_t i = 0; i < pairs.size(); ++i)
            if (!pairs[i].key.empty() && pairs[i].key == key)
                used[i] = 1;
        return pair_value(pairs, key);
    }
};

}  // namespace

// The first match wins. The pointer leads into the vector and is valid until that changes. Words
// without a key are stored with an empty one and do not match even an empty search key.
std::string const* pair_value(std::vector<RecordPair> const& pairs, std::string_view key) {
    for (RecordPair const& p : pairs)
        if (!p.key.empty() && p.key == key)
            return &p.value;
    return nullptr;
}

// Splits one line such as: cel image=1 event="a b". It returns false only for a quote left open;
// the keyword and the pairs before that point have been filled in by then.
bool split_record(std::string_view s, std::string& keyword, std::vector<RecordPair>& pairs) {
    pairs.clear();
    size_t i = 0, n = s.size();
    while (i < n && is_blank(s[i]))
        ++i;
    size_t start = i;
    while (i < n && !is_space(s[i]))
        ++i;
    keyword.assign(s.substr(start, i - start));
    for (;;) {
        while (i < n && is_space(s[i]))
            ++i;
        if (i >= n)
            return true;
        start = i;
        while (i < n && s[i] != '=' && !is_space(s[i]))
            ++i;
        std::string key(s.substr(start, i - start));
        // A word without an equals sign is kept as a value with an empty key. The version in the
        // header line and the short form "dir 0" arrive this way.
        if (i >= n || s[i] != '=') {
            pairs.push_back(Pair{"", std::move(key)});
            continue;
        }
        ++i;
        std::string value;
        if (i < n && s[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                // Inside quotes, blanks and equals signs are ordinary characters. After the
                // closing quote the next pair may follow without a blank.
                char c = s[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= n)
                        break;
                    char e = s[i++];
                    // Only n and t have a meaning of their own after a backslash. Other characters
                    // stand for themselves, which undoes the escaping of quotes and backslashes in
                    // quote().
                    value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    value += c;
                }
            }
            if (!closed)
                return false;
        } else {
            start = i;
            while (i < n && !is_space(s[i]))
                ++i;
            value.assign(s.substr(start, i - start));
        }
        pairs.push_back(Pair{std::move(key), std::move(value)});
    }
}

namespace {

// Splits a line into keyword and pairs, none of them used yet; false as split_record.
bool tokenise(std::string_view s, Line& line) {
    // used must be as long as pairs, because Line::find indexes both with the same i.
    bool const whole = split_record(s, line.keyword, line.pairs);
    line.used.assign(line.pairs.size(), 0);
    return whole;
}

// A whole value as one integer: decimal, 0x hexadecimal or 0 octal, within +-100,000,000.
bool to_int(std::string const& v, int& out) {
    if (v.empty())
        return false;
    char const* begin = v.c_str();
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(begin, &end, 0);
    // The end must meet the full size of the string, so "12px" is refused, as is a value with a
    // zero byte inside. The range test comes before the cast to int, which could otherwise change
    // the number.
    if (end == begin || end != begin + v.size() || errno == ERANGE || n < -NUMBER_LIMIT ||
        n > NUMBER_LIMIT)
        return false;
    // Written on success only; the optional keys rely on keeping their default otherwise.
    out = static_cast<int>(n);
    return true;
}

// "x,y" or "x,y,w,h": exactly `count` integers; one trailing comma adds no part.
bool to_ints(std::string const& v, int count, int* out) {
    std::vector<std::string> parts(1);
    for (char c : v) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    if (static_cast<int>(parts.size()) != count)
        return false;
    // On failure the numbers before the bad part are already written, so callers pass a local
    // array and copy from it afterwards.
    for (int i = 0; i < count; ++i)
        if (!to_int(parts[i], out[i]))
            return false;
    return true;
}

// A whole value as one floating-point number in single precision.
bool to_float(std::string const& v, float& out) {
    if (v.empty())
        return false;
    char const* begin = v.c_str();
    char* end = nullptr;
    // strtof also accepts words such as "inf" and "nan", so a caller has to check the range
    // itself, as on_anim does for the speed.
    float f = std::strtof(begin, &end);
    if (end == begin || end != begin + v.size())
        return false;
    out = f;
    return true;
}

// Keeps a missing key apart from an unreadable one: an optional key may be absent and leave its
// default, but a bad number is still an error.
enum class Got { absent, ok, bad };

Got get_int(Line& line, char const* key, int& out) {
    std::string const* v = line.find(key);
    if (!v)
        return Got::absent;
    return to_int(*v, out) ? Got::ok : Got::bad;
}

std::string get_string(Line& line, char const* key) {
    std::string const* v = line.find(key);
    return v ? *v : std::string();
}

// The project text reader: a state machine over the records. Each handler returns the error
// message of the first check that fails, or an empty string.
struct Reader {
    // A reference, so the string must outlive the Reader.
    std::string const& folder;
    std::string* warnings;
    Project project;
    int anim = -1;          // current animation, index into project.animations
    int declared = 1;       // its directions= value
    bool had_dir = false;   // a dir line was read in the current animation
    int dir = -1;           // current direction
    int track = -1;         // current track
    bool has_cel = false;   // the last cel of the current list takes points and boxes
    std::set<int> ids;      // image ids read so far
    std::vector<std::pair<int, int>> undefined;  // (line, image id) of cels ahead of their image

    Reader(std::string const& f, std::string* w) : folder(f), warnings(w) {}

    void warn(int line, std::string const& text) {
        if (warnings)
            *warnings += "line " + std::to_string(line) + ": " + text + "\n";
    }

    // Finishes the animation being read. It is reached from an end line, from the next anim line
    // and from the end of the text, and does nothing if no animation is open.
    void close_anim() {
        if (anim < 0)
            return;
        Animation& a = project.animations[anim];
        if (a.tracks.empty())
            a.tracks.push_back(Track{"track 1", false, false});
        // The directions are added before normalise runs, so that it gives the new ones their
        // track lists too.
        if (static_cast<int>(a.cels.size()) < declared)
            a.cels.resize(declared);
        normalise(a);
        // The loop start lies on a tick of the longest direction, as the editor keeps it.
        a.loop_start = std::clamp(a.loop_start, 0, a.loop_start_limit());
        anim = -1;
        had_dir = false;
        dir = -1;
        track = -1;
        has_cel = false;
    }

    // Valid only while has_cel is set; the point and box handlers test that first, since back() on
    // an empty list is undefined.
    Cel& current_cel() { return project.animations[anim].cels[dir][track].back(); }

    // Required integer keys: E6 when absent, E7 when no integer.
    static std::string required(Line& line, char const* key, int& out) {
        switch (get_int(line, key, out)) {
        case Got::absent: return std::string("missing ") + key;
        case Got::bad: return std::string("bad number for ") + key;
        default: return {};
        }
    }

    // The image is stored only after the last check, so a record that fails leaves neither an
    // image nor an id behind.
    std::string on_image(Line& line) {
        Image im;
        if (std::string e = required(line, "id", im.id); !e.empty())
            return e;
        if (im.id < 1)
            return "image id must be 1 or more";
        if (ids.count(im.id))
            return "image id " + std::to_string(im.id) + " is used twice";
        im.name = get_string(line, "name");
        im.group = get_string(line, "group");
        // A png key takes precedence: rom is then not looked up and is reported as an unknown key.
        if (std::string const* png = line.find("png")) {
            im.kind = 0;
            im.png = absolute_path(*png, folder);
            if (std::string const* r = line.find("rect")) {
                int v[4];
                // A rectangle may start at a negative position but must be at least one pixel in
                // each direction.
                if (!to_ints(*r, 4, v) || v[2] < 1 || v[3] < 1)
                    return "bad rect (expected x,y,w,h)";
                im.has_rect = true;
                im.rect = Rect{v[0], v[1], v[2], v[3]};
            }
        } else if (std::string const* rom = line.find("rom")) {
            im.kind = 1;
            int frame = 0;
            if (!to_int(*rom, frame) || frame < 0 || frame > 0x3FFF)
                return "bad ROM frame id";
            im.rom = static_cast<u16>(frame);
            if (std::string const* pal = line.find("palette"))
                if (!parse_palette(*pal, im.palette))
                    return "unknown palette \"" + *pal + "\"";
        } else {
            return "an image needs png=\"file\" or rom=FRAME";
        }
        if (std::string const* pv = line.find("pivot")) {
            int v[2];
            if (!to_ints(*pv, 2, v))
                return "bad pivot (expected x,y)";
            im.pivot_x = v[0];
            im.pivot_y = v[1];
        }
        ids.insert(im.id);
        project.images.push_back(std::move(im));
        return {};
    }

    // The animation is added before its keys are checked, so a failing record leaves it half read.
    // When parse_project keeps the text before a cut, it removes that last entry again.
    std::string on_anim(Line& line) {
        close_anim();
        project.animations.emplace_back();
        anim = static_cast<int>(project.animations.size()) - 1;
        declared = 1;
        Animation& a = project.animations.back();
        std::string const* name = line.find("name");
        if (!name)
            return "an animation needs a name";
        a.name = *name;
        a.category = get_string(line, "category");
        if (std::string const* v = line.find("loop"))
            if (!parse_loop(*v, a.loop))
                return "unknown loop mode \"" + *v + "\" (loop, once or pingpong)";
        if (get_int(line, "loop_start", a.loop_start) == Got::bad)
            return "bad number for loop_start";
        if (std::string const* v = line.find("speed")) {
            float speed = 0.0f;
            // The negated test also refuses NaN. Speeds up to 100 are accepted and then limited to
            // the editor's own range, while larger ones are an error.
            if (!to_float(*v, speed) || !(speed > 0.0f && speed <= 100.0f))
                return "bad speed";
            a.speed = std::clamp(speed, MIN_SPEED, MAX_SPEED);
        }
        a.next = get_string(line, "next");
        a.source = get_string(line, "source");
        if (std::string const* v = line.find("directions"))
            if (!to_int(*v, declared) || !valid_direction_count(declared))
                return "directions must be 1, 2, 4, 8 or 16";
        return {};
    }

    std::string on_track(Line& line) {
        if (anim < 0)
            return "track outside an animation";
        // on_dir creates one list per track in each direction, so the tracks must all be known by
        // then.
        if (had_dir)
            return "tracks must come before the first dir line";
        Track t;
        t.name = get_string(line, "name");
        int flag = 0;
        // An unreadable flag counts as not set and is no error.
        t.hidden = get_int(line, "hidden", flag) == Got::ok && flag != 0;
        flag = 0;
        t.locked = get_int(line, "locked", flag) == Got::ok && flag != 0;
        project.animations[anim].tracks.push_back(std::move(t));
        return {};
    }

    std::string on_dir(Line& line) {
        if (anim < 0)
            return "dir outside an animation";
        int index = 0;
        switch (get_int(line, "index", index)) {
        case Got::bad: return "bad dir index";
        case Got::absent:
            // Accepts the short form "dir 0", where the number is the first word after the
            // keyword.
            if (line.pairs.empty() || !line.pairs[0].key.empty() ||
                !to_int(line.pairs[0].value, index))
                return "missing dir index";
            break;
        case Got::ok: break;
        }
        if (index < 0 || index >= declared)
            return "dir index " + std::to_string(index) + " is outside directions=" +
                   std::to_string(declared);
        Animation& a = project.animations[anim];
        if (a.tracks.empty())
            a.tracks.push_back(Track{"track 1", false, false});
        // All declared directions get their lists at once, so on_cel can index by direction and
        // track without further checks.
        if (static_cast<int>(a.cels.size()) < declared)
            a.cels.resize(declared);
        for (auto& d : a.cels)
            d.resize(a.tracks.size());
        had_dir = true;
        dir = index;
        // A new direction has no current track, so a cels line must come before its first cel.
        // Naming the same direction again adds to the lists it already has.
        track = -1;
        has_cel = false;
        return {};
    }

    std::string on_cels(Line& line) {
        if (anim < 0 || dir < 0)
            return "cels outside a dir";
        int t = 0;
        if (std::string e = required(line, "track", t); !e.empty())
            return e;
        if (t < 0 || t >= static_cast<int>(project.animations[anim].tracks.size()))
            return "track " + std::to_string(t) + " does not exist";
        track = t;
        // Otherwise a point line right after this one would be accepted although the newly chosen
        // list may have no cel.
        has_cel = false;
        return {};
    }

    std::string on_cel(Line& line) {
        if (anim < 0 || dir < 0 || track < 0)
            return "cel outside a cels list";
        Cel c;
        if (std::string e = required(line, "image", c.image); !e.empty())
            return e;
        if (std::string e = required(line, "ticks", c.ticks); !e.empty())
            return e;
        if (c.ticks < 1)
            return "ticks must be 1 or more";
        // A duration that is too long is shortened instead of refused.
        c.ticks = std::min(c.ticks, MAX_TICKS);
        if (get_int(line, "x", c.x) == Got::bad || get_int(line, "y", c.y) == Got::bad)
            return "bad x / y";
        // The letters may come in either order or be repeated. An empty value sets no flip.
        if (std::string const* f = line.find("flip")) {
            for (char ch : *f) {
                if (ch == 'h')
                    c.flip_h = true;
                else if (ch == 'v')
                    c.flip_v = true;
                else
                    return "flip must be h, v or hv";
            }
        }
        c.event = get_string(line, "event");
        if (c.image != 0 && !ids.count(c.image))
            undefined.emplace_back(line.number, c.image);
        project.animations[anim].cels[dir][track].push_back(std::move(c));
        has_cel = true;
        return {};
    }

    std::string on_point(Line& line) {
        if (anim < 0 || dir < 0 || track < 0 || !has_cel)
            return "point outside a cel";
        Point p;
        p.name = get_string(line, "name");
        if (get_int(line, "x", p.x) == Got::bad || get_int(line, "y", p.y) == Got::bad)
            return "bad point coordinates";
        current_cel().points.push_back(std::move(p));
        return {};
    }

    // Missing coordinates and sizes keep the defaults of Box. A width or height of 0 is allowed.
    std::string on_box(Line& line) {
        if (anim < 0 || dir < 0 || track < 0 || !has_cel)
            return "box outside a cel";
        Box b;
        b.name = get_string(line, "name");
        if (get_int(line, "x", b.x) == Got::bad || get_int(line, "y", b.y) == Got::bad ||
            get_int(line, "w", b.w) == Got::bad || get_int(line, "h", b.h) == Got::bad)
            return "bad box coordinates";
        if (b.w < 0 || b.h < 0)
            return "box width and height must not be negative";
        current_cel().boxes.push_back(std::move(b));
        return {};
    }

    std::string on_end(Line&) {
        if (anim < 0)
            return "end without an animation";
        close_anim();
        return {};
    }
};

using Handler = std::string (Reader::*)(Line&);

struct Record {
    char const* keyword;
    Handler handler;
};

// Keywords are compared whole, so "cel" and "cels" do not clash. A new kind of record needs a
// handler and a row here; without the row its lines are ignored with a warning.
Record const RECORDS[] = {
    {"image", &Reader::on_image}, {"anim", &Reader::on_anim},   {"track", &Reader::on_track},
    {"dir", &Reader::on_dir},     {"cels", &Reader::on_cels},   {"cel", &Reader::on_cel},
    {"point", &Reader::on_point}, {"box", &Reader::on_box},     {"end", &Reader::on_end},
};

}  // namespace

// Reads into a Reader of its own and assigns project only at the end, so a failure leaves the
// caller's project as it was. warnings and cut may be null.
bool parse_project(std::string const& text, std::string const& folder, Project& project,
                   std::string& error, std::string* warnings, std::string* cut) {
    Reader r(folder, warnings);
    bool header = false;
    int last = 0;            // the number of the last record read, or of the line the text ends in
    bool last_open = false;  // the text ends inside that line, with no line feed after it
    auto fail = [&](int number, std::string const& message) {
        error = "line " + std::to_string(number) + ": " + message;
        return false;
    };
    Line line;
    size_t pos = 0;
    // The <= lets an empty text run through once as an empty line. A text ending in a line feed
    // gives one more empty line, which is skipped.
    for (int number = 1; pos <= text.size(); ++number) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view s(text.data() + pos, end - pos);
        pos = end + 1;
        // Drops a UTF-8 byte order mark, which would otherwise become part of the first keyword.
        if (number == 1 && s.size() > 2 && s.substr(0, 3) == "\xEF\xBB\xBF")
            s.remove_prefix(3);
        size_t first = 0;
        while (first < s.size() && is_blank(s[first]))
            ++first;
        // True for the last line if it has content but no line feed. This is settled before
        // comments are skipped, so an unfinished comment also counts as an open line.
        bool const open = end == text.size() && first < s.size();
        if (open) {
            last = number;
            last_open = true;
        }
        if (first == s.size() || s[first] == '#')
            continue;
        line.number = number;
        last = number;
        // Past the header, a last line that does not read is where the text was cut: what came
        // before it is kept.
        bool const cut_here = open && header;
        if (!tokenise(s, line)) {
            if (cut_here)
                break;
            return fail(number, "missing closing quote");
        }
        if (!header) {
            if (line.keyword != "kyxANIM")
                return fail(number,
                            "not an animation project (the first line must be \"kyxANIM 1\")");
            int version = 0;
            if (line.pairs.empty() || !to_int(line.pairs[0].value, version))
                return fail(number, "missing format version after kyxANIM");
            if (version > 1)
                return fail(number,
                            "the file was written by a newer version of the editor (format " +
                                std::to_string(version) + ")");
            header = true;
            continue;
        }
        Handler handler = nullptr;
        for (Record const& rec : RECORDS)
            if (line.keyword == rec.keyword)
                handler = rec.handler;
        // An unknown keyword is passed over with a warning, so one foreign record does not make
        // the whole project unreadable.
        if (!handler) {
            r.warn(number, "unknown line \"" + line.keyword + "\" ignored");
            continue;
        }
        // Counted before the handler runs, to tell whether it added an animation that has to be
        // taken back.
        size_t const animations = r.project.animations.size();
        if (std::string e = (r.*handler)(line); !e.empty()) {
            if (!cut_here)
                return fail(number, e);
            if (r.project.animations.size() > animations) {  // an anim line: the animation is not read
                r.project.animations.pop_back();
                r.anim = -1;
            }
            break;
        }
        // Keys that no handler asked for are named in a warning. Words without a key are not
        // reported.
        for (size_t i = 0; i < line.pairs.size(); ++i)
            if (!line.pairs[i].key.empty() && !line.used[i])
                r.warn(number, "unknown key \"" + line.pairs[i].key + "\" ignored");
    }
    if (!header) {
        error = "the file is empty";
        return false;
    }
    // A written project ends with a line feed, after the end line of its last animation: a text
    // that stops inside an animation or inside a line was most likely cut short.
    std::string cut_note;
    // Must be asked before close_anim below, which resets r.anim. An unfinished animation takes
    // precedence over an unfinished line.
    if (r.anim >= 0)
        cut_note = "the file ends inside animation \"" + r.project.animations[size_t(r.anim)].name + "\": it may be cut";
    else if (last_open)
        cut_note = "the file ends inside a line: it may be cut";
    r.close_anim();
    for (auto const& [number, id] : r.undefined)
        r.warn(number, "cel refers to image " + std::to_string(id) + ", which is not defined");
    if (!cut_note.empty()) {
        cut_note = "line " + std::to_string(last) + ": " + cut_note;
        if (warnings)
            *warnings += cut_note + "\n";
        if (cut)
            *cut = cut_note;
    }
    // Done after the last record, when the set of ids is complete. A cel whose image does not
    // exist keeps its time and place but shows no image.
    for (Animation& a : r.project.animations)
        for (auto& d : a.cels)
            for (auto& list : d)
                for (Cel& c : list)
                    if (c.image != 0 && !r.ids.count(c.image))
                        c.image = 0;
    project = std::move(r.project);
    return true;
}

// ---- Project files ----

namespace {

// Through u8string the bytes are read as UTF-8 on each platform, instead of in the system's own
// character set.
fs::path to_path(std::string const& s) {
    return fs::path(std::u8string(s.begin(), s.end()));
}

std::string from_u8(std::u8string const& s) {
    return std::string(s.begin(), s.end());
}

// The generic form: root directory as one "/", components joined by single '/', a trailing
// separator kept.
std::string from_path(fs::path const& p) {
    std::string out;
    bool sep = false;
    for (fs::path const& part : p) {
        // The root already ends in a separator, so none is added before the next part: "/" and "a"
        // give "/a", not "//a".
        if (part.has_root_directory()) {
            out += '/';
            sep = false;
            continue;
        }
        if (sep)
            out += '/';
        out += from_u8(part.u8string());
        sep = true;
    }
    return out;
}

std::string project_folder(std::string const& path) {
    // Made absolute first, so that a bare file name gives the current directory and not an empty
    // folder.
    return path_dir(normalise_path(path));
}

}  // namespace

// A project is a line or two of text per image and cel: even the game's every animation takes a
// small part of this.
constexpr u64 MAX_PROJECT_FILE = u64(64) << 20;

// Image paths in the text are resolved against the folder of the project file, not the current
// directory. On failure project keeps its contents.
bool load_project_file(std::string const& path, Project& project, std::string& error,
                       std::string* warnings, std::string* cut, FileSeen* seen) {
    std::string text, reason;
    if (!read_user_file(path, MAX_PROJECT_FILE, text, reason, nullptr, seen)) {
        error = "cannot open the file (" + reason + ")";
        return false;
    }
    return parse_project(text, project_folder(path), project, error, warnings, cut);
}

// Builds the whole text in memory before the file is opened, then writes it through ReplacingFile.
// wrote is filled in only on success.
bool save_project_file(std::string const& path, Project const& project, std::string& error, FileSeen const* over,
                       FileSeen* wrote) {
    std::string text = write_project(project, project_folder(path));
    ReplacingFile file;
    std::string message;  // the helper's own wording; the reason alone goes into ours
    if (!file.open(path, message)) {
        error = "cannot write " + path + " (" + file.failure_reason() + ")";
        return false;
    }
    // Has to be set before commit, where the replacement takes place.
    if (over)
        file.only_over(*over);
    // The outcome of the write is not looked at here; commit reports it together with its own.
    file.write(text.data(), text.size());
    if (file.commit(message)) {
        if (wrote)
            *wrote = file.written();
        return true;
    }
    std::string const reason = file.failure_reason();
    // Tells a failed replacement apart from a failed write, since the user can do different things
    // about them.
    error = file.failed_stage() == ReplacingFile::Stage::replace ? "cannot replace " + path + ": " + reason
                                                                  : "writing " + path + " failed (" + reason + ")";
    return false;
}

// ---- Path helpers ----

namespace {

// Both separators count on each platform, so paths written with backslashes are split elsewhere
// too.
size_t last_separator(std::string const& path) {
    return path.find_last_of("/\\");
}

}  // namespace

// The separator stays on: "a/b.png" gives "a/". A bare file name gives an empty string.
std::string path_dir(std::string const& path) {
    size_t at = last_separator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string path_file(std::string const& path) {
    size_t at = last_separator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Takes the part from the last dot: "a.tar.GZ" gives ".gz". Looking at the file name alone keeps a
// dot in a folder name out of it. Only ASCII letters are lowered.
std::string path_ext_lower(std::string const& path) {
    std::string file = path_file(path);
    size_t dot = file.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = file.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::string path_stem(std::string const& path) {
    std::string file = path_file(path);
    size_t dot = file.rfind('.');
    // A leading dot does not start an extension here, so ".png" is its own stem, although
    // path_ext_lower returns ".png" for it.
    if (dot == std::string::npos || dot == 0)
        return file;
    return file.substr(0, dot);
}

// Works on the text of the path: the file need not exist and symbolic links are not resolved. If
// the current directory cannot be had, the path is tidied without being made absolute.
std::string normalise_path(std::string const& path) {
    if (path.empty())
        return {};
    fs::path p = to_path(path);
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec || abs.empty())
        abs = p;
    return from_path(abs.lexically_normal());
}

std::string absolute_path(std::string const& path, std::string const& base) {
    fs::path p = to_path(path);
    // A path with a root directory ignores base.
    if (p.has_root_directory() || base.empty())
        return normalise_path(path);
    std::string joined = base;
    char last = joined.back();
    // Where a backslash is no separator it is an ordinary character of a name, so a base that ends
    // in one still gets its slash.
    if (last != '/' && last != static_cast<char>(fs::path::preferred_separator))
        joined += '/';
    joined += path;
    return from_path(to_path(joined).lexically_normal());
}

// Drops the parts both paths share, then climbs out of what is left of base: "/p/img/a.png" seen
// from "/p/proj/" gives "../img/a.png".
std::string relative_path(std::string const& path, std::string const& base) {
    if (base.empty())
        return from_path(to_path(path));
    std::string full = normalise_path(path);
    fs::path p = to_path(full);
    fs::path b = to_path(normalise_path(base));
    // Different roots, such as two drives, have no relative path between them, so the full path is
    // returned.
    if (p.root_name() != b.root_name())
        return full;
    auto pi = p.begin(), bi = b.begin();
    while (pi != p.end() && bi != b.end() && *pi == *bi) {
        ++pi;
        ++bi;
    }
    if (pi == p.end() && bi == b.end())
        return ".";
    long n = 0;
    // Counts the folders to climb. The empty part that a trailing separator leaves does not count,
    // so "/p/proj" and "/p/proj/" give the same result.
    for (; bi != b.end(); ++bi) {
        if (*bi == "..")
            --n;
        else if (!bi->empty() && *bi != ".")
            ++n;
    }
    if (n < 0)
        return full;
    // The two paths differ at most by a trailing separator.
    if (n == 0 && (pi == p.end() || pi->empty()))
        return ".";
    fs::path rel;
    for (long i = 0; i < n; ++i)
        rel /= "..";
    for (; pi != p.end(); ++pi)
        rel /= *pi;
    return from_path(rel);
}

}  // namespace anim
