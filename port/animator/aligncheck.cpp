// The alignment check: where a track shows the same picture at the same place twice while a
// track drawn over it does not look the same both times. Each direction is checked pair of
// tracks by pair of tracks, and only for pairs whose tracks both show a picture somewhere: the
// cels of the lower track that show one are walked together with the cels of the upper track.
// check_alignment does it for one animation whole; AlignmentRun does it for every animation a
// step at a time; AlignmentCheck keeps each track's cels and the pairs' findings, and after an
// edit compares again only the pairs of the tracks it changed. The findings go to an
// AlignFindings, which counts them all and keeps the first ones whole.
#include "animator/animexport.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace anim {

namespace {

// What one track shows at one frame start. Two looks are the same when both show nothing, or
// the same picture (by hash) at the same place with the same flips; the image id is not
// compared, so two images of equal pixels are the same picture.
struct Look {
    bool present = false;
    u64 hash = 0;
    Rect rect;      // opaque bounds placed in animation coordinates
    int flips = 0;  // bit 0 horizontal, bit 1 vertical
    int image = 0;
};

bool same_look(Look const& a, Look const& b) {
    if (!a.present || !b.present)
        return a.present == b.present;
    return a.hash == b.hash && a.rect == b.rect && a.flips == b.flips;
}

// Hashes what same_look compares.
struct LookHash {
    size_t operator()(Look const& l) const {
        if (!l.present)
            return 0x51ED270Bu;
        u64 h = l.hash;
        for (int v : {l.rect.x, l.rect.y, l.rect.w, l.rect.h, l.flips})
            h = (h ^ u32(v)) * 0x100000001B3ull;
        return size_t(h ^ (h >> 31));
    }
};
struct LookEq {
    bool operator()(Look const& a, Look const& b) const { return same_look(a, b); }
};

template <class V>
using LookMap = std::unordered_map<Look, V, LookHash, LookEq>;

// What the check reads of a cel.
struct Shown {
    int image = 0;
    int ticks = 0;
    int x = 0;
    int y = 0;
    bool flip_h = false;
    bool flip_v = false;
    bool operator==(Shown const&) const = default;
};

Shown shown_of(Cel const& c) { return Shown{c.image, c.ticks, c.x, c.y, c.flip_h, c.flip_v}; }

Look look_of(Shown const& s, ImageInfo const& im) {
    Look l;
    if (s.image == 0 || !im.ok || im.bounds.w <= 0 || im.bounds.h <= 0)
        return l;
    Cel c;
    c.x = s.x;
    c.y = s.y;
    c.flip_h = s.flip_h;
    c.flip_v = s.flip_v;
    l.present = true;
    l.hash = im.hash;
    l.rect = placed_bounds(c, im.w, im.h, im.pivot_x, im.pivot_y, im.bounds);
    l.flips = (s.flip_h ? 1 : 0) | (s.flip_v ? 2 : 0);
    l.image = s.image;
    return l;
}

bool same_info(ImageInfo const& a, ImageInfo const& b) {
    return a.ok == b.ok && a.hash == b.hash && a.w == b.w && a.h == b.h && a.pivot_x == b.pivot_x &&
           a.pivot_y == b.pivot_y && a.bounds == b.bounds;
}

int clamp_int(s64 v) { return static_cast<int>(std::clamp<s64>(v, INT_MIN, INT_MAX)); }

std::string position_text(int dx, int dy) {
    std::string out;
    if (dx != 0)
        out = std::to_string(std::abs(s64(dx))) + " px " + (dx > 0 ? "right" : "left");
    if (dy != 0) {
        if (!out.empty())
            out += " and ";
        out += std::to_string(std::abs(s64(dy))) + " px " + (dy > 0 ? "lower" : "higher");
    }
    return out.empty() ? "at the same place" : out;
}

std::string image_name(Project const& project, int id) {
    Image const* im = project.image(id);
    return im ? "\"" + im->name + "\"" : "nothing";
}

// The fields of the finding of track k (over track t) that looks `first` at tick_a and `look`
// at tick_b; its text is made apart, only for the findings that are kept.
AlignIssue issue_fields(int anim, int d, int t, int k, Look const& first, int tick_a, int cel_a, Look const& look,
                        int tick_b, int cel_b) {
    AlignIssue issue;
    issue.anim = anim;
    issue.dir = d;
    issue.track = t;
    issue.other_track = k;
    issue.tick_a = tick_a;
    issue.tick_b = tick_b;
    issue.cel_a = cel_a;
    issue.cel_b = cel_b;
    if (first.present && look.present) {
        issue.dx = clamp_int(s64(look.rect.x) - first.rect.x);
        issue.dy = clamp_int(s64(look.rect.y) - first.rect.y);
    }
    issue.same_picture = first.present && look.present && first.hash == look.hash;
    return issue;
}

// The message of finding `issue` made by issue_fields from the two looks.
std::string issue_text(Project const& project, Animation const& a, AlignIssue const& issue, Look const& first,
                       Look const& look) {
    char head[160];
    std::snprintf(head, sizeof head,
                  "direction %d: track \"%s\" shows the same picture at ticks %d and %d, but \"%s\" differs: ", issue.dir,
                  a.tracks[size_t(issue.track)].name.c_str(), issue.tick_a, issue.tick_b,
                  a.tracks[size_t(issue.other_track)].name.c_str());
    std::string text = head;
    std::string const where = position_text(issue.dx, issue.dy);
    std::string const at_a = std::to_string(issue.tick_a), at_b = std::to_string(issue.tick_b);
    if (!first.present)
        text += "at tick " + at_a + " it shows nothing.";
    else if (!look.present)
        text += "at tick " + at_b + " it shows nothing.";
    else if (issue.same_picture)
        text += "at tick " + at_b + " its picture is " + where + " than at tick " + at_a + ".";
    else
        text += image_name(project, first.image) + " at tick " + at_a + ", " + image_name(project, look.image) +
                " at tick " + at_b + " (" + where + ").";
    return text;
}

struct TrackCels;
struct LookIds;

// Where the findings of a direction go.
struct Emit {
    Project const* project;
    Animation const* a;
    int anim;
    int dir;
    AlignFindings* into;
    // Counts finding `f`, its text made when it is kept.
    void add(AlignIssue const& f, Look const& first, Look const& look) const {
        if (AlignIssue* kept = into->add(f))
            kept->text = issue_text(*project, *a, *kept, first, look);
    }
    // True while findings are kept whole: until then they go to add, then to into->note.
    bool whole() const { return into->keeps_more(); }
    // The finding of place (t, k) whose cel `cel_b` of track `k` at `tick_b` differs from its
    // first look, cel `cel_a` at `tick_a`: kept whole or noted.
    void pair(TrackCels const& k, LookIds const& ids, int t, int kk, int tick_a, int cel_a, int tick_b,
              int cel_b) const;
};

// ---- One direction, pair of tracks by pair of tracks ----

constexpr s64 END = INT64_MAX;

// The distinct looks of a direction, each with a number: 0 for no picture, from 1 on for the
// looks that show one, so that the pairs are compared by numbers.
struct LookIds {
    std::vector<Look> looks{Look{}};  // by number
    LookMap<u32> ids;

    u32 of(Look const& l) {
        if (!l.present)
            return 0;
        auto const [it, added] = ids.emplace(l, u32(looks.size()));
        if (added)
            looks.push_back(l);
        return it->second;
    }
    size_t size() const { return looks.size(); }
};

// One track of one direction as the check reads it: its cels, where each starts (then the end),
// and the number of what each shows. The cels all last a tick or more, so they follow each other
// from tick 0.
struct TrackCels {
    std::vector<Shown> cels;
    std::vector<s64> starts{0};  // cels.size() + 1 entries
    std::vector<u32> looks;      // per cel, in the direction's LookIds
    size_t shown = 0;            // cels that show a picture
};

// The look of cel `cel` of track `tr` (none for -1), with the image the cel shows: equal looks
// of two images of equal pixels share their number, not their image.
Look look_at(TrackCels const& tr, int cel, LookIds const& ids) {
    if (cel < 0)
        return Look{};
    Look l = ids.looks[tr.looks[size_t(cel)]];
    l.image = tr.cels[size_t(cel)].image;
    return l;
}

void Emit::pair(TrackCels const& k, LookIds const& ids, int t, int kk, int tick_a, int cel_a, int tick_b,
                int cel_b) const {
    if (!whole()) {
        into->note(dir, kk, tick_a, cel_a, tick_b, cel_b);
        return;
    }
    Look const first = look_at(k, cel_a, ids), look = look_at(k, cel_b, ids);
    add(issue_fields(anim, dir, t, kk, first, tick_a, cel_a, look, tick_b, cel_b), first, look);
}

// The cel of the track whose span holds `tick`, or -1.
int cel_index(TrackCels const& tr, s64 tick) {
    auto const end = tr.starts.begin() + static_cast<long>(tr.cels.size());
    auto const it = std::upper_bound(tr.starts.begin(), end, tick);
    if (it == tr.starts.begin())
        return -1;
    size_t const c = size_t(it - tr.starts.begin()) - 1;
    return c < tr.cels.size() && tick < tr.starts[c + 1] ? int(c) : -1;
}

// The upper track's looks over the frames at which the lower one shows one look, each with the
// frame it is first seen at and the upper track's cel there (-1 past its end), first seen first:
// the first is the one at the place's first frame.
struct Seen {
    u32 look = 0;
    s64 tick = 0;
    int cel = -1;
};
using Place = std::vector<Seen>;

// Compares two tracks of a direction; its buffers serve one pair after the other.
class Comparer {
public:
    // The places of track t at which track k (drawn over it) does not look the same throughout
    // are then those of place(0 .. places() - 1) that hold two looks or more, in the order of
    // their first frames. `frames` are the direction's frame starts, ascending; `looks` the
    // number of looks of the direction.
    void run(TrackCels const& t, TrackCels const& k, std::vector<s64> const& frames, size_t looks) {
        used_ = 0;
        if (stamp_.size() < looks) {
            stamp_.resize(looks, 0);
            slot_.resize(looks, 0);
        }
        if (++pass_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0);
            pass_ = 1;
        }
        // Frames are met in ascending order: t's cels in turn, and within each the spans of k's
        // cels it overlaps, then what of it lies past k's end. Each of those spans starts at a cel
        // start of t or k, hence at a frame start; past k's end the first frame there is looked up.
        s64 const k_end = k.starts.back();
        size_t m0 = 0;
        for (size_t i = 0; i < t.cels.size(); ++i) {
            u32 const lt = t.looks[i];
            if (lt == 0)
                continue;
            s64 const a = t.starts[i], b = t.starts[i + 1];
            if (a >= INT_MAX)
                break;  // no frame starts there
            while (m0 < k.cels.size() && k.starts[m0 + 1] <= a) ++m0;
            for (size_t m = m0; m < k.cels.size() && k.starts[m] < b; ++m) {
                s64 const at = std::max(a, k.starts[m]);
                if (at >= INT_MAX)
                    break;
                note(lt, k.looks[m], at, int(m));
            }
            if (k_end < b) {
                auto const f = std::lower_bound(frames.begin(), frames.end(), std::max(a, k_end));
                if (f != frames.end() && *f < b)
                    note(lt, 0, *f, -1);
            }
        }
    }
    size_t places() const { return used_; }
    Place const& place(size_t p) const { return places_[p]; }

private:
    // Track k looks `lk` at `tick` over t's look `lt`: a new look of the place of lt, unless the
    // place has seen it. A few looks of a place are searched in turn, more through a map.
    void note(u32 lt, u32 lk, s64 tick, int cel) {
        if (stamp_[lt] != pass_) {
            stamp_[lt] = pass_;
            slot_[lt] = open();
        }
        u32 const p = slot_[lt];
        Place& place = places_[p];
        constexpr size_t FEW = 16;
        if (place.size() <= FEW) {
            for (Seen const& s : place)
                if (s.look == lk)
                    return;
            place.push_back(Seen{lk, tick, cel});
            if (place.size() > FEW)
                for (u32 i = 0; i < place.size(); ++i) seen_of_[p].emplace(place[i].look, i);
            return;
        }
        if (seen_of_[p].emplace(lk, u32(place.size())).second)
            place.push_back(Seen{lk, tick, cel});
    }
    // A new place, in a slot of an earlier pair when there is one.
    u32 open() {
        if (used_ == places_.size()) {
            places_.emplace_back();
            seen_of_.emplace_back();
        } else {
            places_[used_].clear();
            if (!seen_of_[used_].empty())
                seen_of_[used_].clear();
        }
        return u32(used_++);
    }

    std::vector<Place> places_;  // the first used_ are this pair's
    size_t used_ = 0;
    std::vector<u32> stamp_, slot_;  // per look of t: its place is slot_ when stamp_ is pass_
    u32 pass_ = 0;
    std::vector<std::unordered_map<u32, u32>> seen_of_;  // per place, k's looks, once there are many
};

// The work of comparing every two tracks of a direction that both show a picture: the sum over
// those pairs of their cel counts, added up track by track.
struct Work {
    u64 shown = 0, cels = 0;  // the tracks so far that show a picture, and their cels
    u64 total = 0;
    void add(bool shows, u64 n) {
        if (!shows)
            return;
        total += shown * n + cels;
        ++shown;
        cels += n;
    }
};

u64 pairs_work(std::vector<TrackCels> const& tracks) {
    Work w;
    for (TrackCels const& tr : tracks) w.add(tr.shown > 0, tr.cels.size());
    return w.total;
}

// A place of the pair of tracks (t, k): k's looks over it, the first at its first frame.
struct Held {
    size_t t, k;
    Seen const* begin;
    Seen const* end;
};

// The findings of the places of one direction, in the order of track t, place, track k.
void emit(Emit const& e, std::vector<TrackCels> const& tracks, LookIds const& ids, std::vector<Held>& held) {
    std::sort(held.begin(), held.end(), [](Held const& x, Held const& y) {
        return std::tie(x.t, x.begin->tick, x.k) < std::tie(y.t, y.begin->tick, y.k);
    });
    for (Held const& h : held) {
        Seen const& first = *h.begin;
        for (Seen const* s = h.begin + 1; s < h.end; ++s)
            e.pair(tracks[h.k], ids, int(h.t), int(h.k), int(first.tick), first.cel, int(s->tick), s->cel);
    }
}

// The pairs of tracks of one direction that both show a picture, compared row by row (a lower
// track with each such track over it); a row's findings go out once the row is whole, so what
// is held at a time is one row's places. It can stop after any pair.
struct DirPass {
    std::vector<size_t> shown;  // the tracks that show a picture
    size_t i = 0, j = 1;        // the next pair: shown[i] under shown[j]
    Comparer cmp;
    std::vector<Seen> row_seen;
    std::vector<std::array<size_t, 3>> row_places;  // k, and the place's looks in row_seen
    std::vector<Held> held;

    void start(std::vector<TrackCels> const& tracks) {
        shown.clear();
        for (size_t t = 0; t < tracks.size(); ++t)
            if (tracks[t].shown) shown.push_back(t);
        i = 0;
        j = 1;
        row_seen.clear();
        row_places.clear();
    }
    bool done() const { return i + 1 >= shown.size(); }

    // Compares the next pair and, when that ends its row, hands the row's findings to `e`;
    // `keep` is shown the pair and the comparer holding its places. The work done.
    template <class Keep>
    u64 step(std::vector<TrackCels> const& tracks, std::vector<s64> const& frames, LookIds const& ids, Emit const& e,
             Keep&& keep) {
        size_t const t = shown[i], k = shown[j];
        cmp.run(tracks[t], tracks[k], frames, ids.size());
        for (size_t p = 0; p < cmp.places(); ++p) {
            Place const& place = cmp.place(p);
            if (place.size() < 2)
                continue;
            row_places.push_back({k, row_seen.size(), row_seen.size() + place.size()});
            row_seen.insert(row_seen.end(), place.begin(), place.end());
        }
        keep(t, k, cmp);
        u64 work = tracks[t].cels.size() + tracks[k].cels.size();
        if (++j < shown.size())
            return work;
        held.clear();
        for (auto const& [kk, b, en] : row_places) held.push_back({t, kk, row_seen.data() + b, row_seen.data() + en});
        emit(e, tracks, ids, held);
        work += row_seen.size();
        row_seen.clear();
        row_places.clear();
        ++i;
        j = i + 1;
        return work;
    }
};

// Each direction has a list of cels per track and every cel lasts a tick or more, as the editor
// and the project reader keep them.
bool regular_shape(Animation const& a) {
    if (a.tracks.empty())
        return false;
    for (auto const& lists : a.cels) {
        if (lists.size() != a.tracks.size())
            return false;
        for (auto const& list : lists)
            for (Cel const& c : list)
                if (c.ticks < 1)
                    return false;
    }
    return true;
}

// The image information of one call or of the kept check: each id asked once.
struct Infos {
    std::unordered_map<int, ImageInfo> known;
    InfoFn const* info = nullptr;
    ImageInfo const& of(int id) {
        auto it = known.find(id);
        if (it == known.end())
            it = known.emplace(id, info && *info ? (*info)(id) : ImageInfo{}).first;
        return it->second;
    }
    Look look(Shown const& s) { return s.image == 0 ? Look{} : look_of(s, of(s.image)); }
};

// A track's cels read whole, their looks numbered in `ids`.
TrackCels read_track(std::vector<Cel> const& cels, Infos& infos, LookIds& ids) {
    TrackCels tr;
    for (Cel const& c : cels) {
        tr.cels.push_back(shown_of(c));
        tr.starts.push_back(tr.starts.back() + c.ticks);
        tr.looks.push_back(ids.of(infos.look(tr.cels.back())));
        tr.shown += tr.looks.back() != 0;
    }
    return tr;
}

// The frame starts of a direction: every cel start of every track, below INT_MAX.
std::vector<s64> frame_ticks(std::vector<TrackCels> const& tracks) {
    std::vector<s64> ticks;
    for (TrackCels const& tr : tracks)
        for (size_t c = 0; c < tr.cels.size() && tr.starts[c] < INT_MAX; ++c) ticks.push_back(tr.starts[c]);
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    return ticks;
}

// The number of cels of each track of a direction.
std::vector<size_t> cel_counts(std::vector<std::vector<Cel>> const& lists, size_t tracks) {
    std::vector<size_t> out(tracks, 0);
    for (size_t t = 0; t < tracks && t < lists.size(); ++t) out[t] = lists[t].size();
    return out;
}

// ---- Shapes the editor never makes ----
//
// A track without its list of cels, or a cel of no time or less: the check takes each track's
// look at every frame start with cel_at, for the tracks that show a picture somewhere (the others
// neither repeat a picture nor look different anywhere).

bool shows_a_picture(std::vector<Cel> const& cels, Infos& infos) {
    for (Cel const& c : cels)
        if (infos.look(shown_of(c)).present)
            return true;
    return false;
}

struct OddTrack {
    int index = 0;
    std::vector<Look> looks;  // per frame
    std::vector<int> cels;    // per frame, -1 for none
};

std::vector<OddTrack> odd_tracks(Animation const& a, int d, std::vector<int> const& starts, Infos& infos) {
    auto const& lists = a.cels[size_t(d)];
    int const tracks = static_cast<int>(std::min(a.tracks.size(), lists.size()));
    int const frames = static_cast<int>(starts.size()) - 1;
    std::vector<OddTrack> out;
    for (int t = 0; t < tracks; ++t) {
        auto const& cels = lists[size_t(t)];
        if (!shows_a_picture(cels, infos))
            continue;
        OddTrack tr;
        tr.index = t;
        tr.looks.resize(size_t(frames));
        tr.cels.assign(size_t(frames), -1);
        for (int j = 0; j < frames; ++j) {
            int const c = cel_at(cels, starts[size_t(j)], nullptr);
            tr.cels[size_t(j)] = c;
            if (c >= 0)
                tr.looks[size_t(j)] = infos.look(shown_of(cels[size_t(c)]));
        }
        out.push_back(std::move(tr));
    }
    return out;
}

// As for the pairs, and a look per frame for every track that shows a picture.
u64 odd_work(Animation const& a, Infos& infos) {
    u64 work = 0;
    for (int d = 0; d < static_cast<int>(a.cels.size()) && !a.tracks.empty(); ++d) {
        auto const& lists = a.cels[size_t(d)];
        Work w;
        u64 frames = 0;
        for (size_t t = 0; t < lists.size(); ++t) {
            if (t < a.tracks.size())
                w.add(shows_a_picture(lists[t], infos), lists[t].size());
            frames += lists[t].size();
        }
        work += w.total + w.shown * frames;
    }
    return work;
}

void check_odd(Project const& project, int anim, Infos& infos, AlignFindings& into) {
    Animation const& a = project.animations[size_t(anim)];
    for (int d = 0; d < static_cast<int>(a.cels.size()) && !a.tracks.empty(); ++d) {
        into.begin_dir(d, cel_counts(a.cels[size_t(d)], a.tracks.size()));
        Emit const e{&project, &a, anim, d, &into};
        std::vector<int> const starts = frame_starts(a, d, true);
        int const frames = static_cast<int>(starts.size()) - 1;
        if (frames <= 0)
            continue;
        std::vector<OddTrack> const tracks = odd_tracks(a, d, starts, infos);
        for (size_t t = 0; t < tracks.size(); ++t) {
            // The distinct present looks of t with the frames they are seen at, first seen first.
            std::vector<std::pair<Look, std::vector<int>>> places;
            LookMap<size_t> place_of;
            for (int j = 0; j < frames; ++j) {
                Look const& p = tracks[t].looks[size_t(j)];
                if (!p.present)
                    continue;
                auto [it, added] = place_of.emplace(p, places.size());
                if (added)
                    places.push_back({p, {}});
                places[it->second].second.push_back(j);
            }
            for (auto const& place : places) {
                if (place.second.size() < 2)
                    continue;
                for (size_t k = t + 1; k < tracks.size(); ++k) {
                    OddTrack const& over = tracks[k];
                    std::vector<int> distinct;  // frames of k's distinct looks, first seen first
                    std::unordered_set<Look, LookHash, LookEq> seen;
                    for (int j : place.second)
                        if (seen.insert(over.looks[size_t(j)]).second)
                            distinct.push_back(j);
                    for (size_t i = 1; i < distinct.size(); ++i) {
                        size_t const ja = size_t(distinct[0]), jb = size_t(distinct[i]);
                        e.add(issue_fields(anim, d, tracks[t].index, over.index, over.looks[ja], starts[ja], over.cels[ja],
                                           over.looks[jb], starts[jb], over.cels[jb]),
                              over.looks[ja], over.looks[jb]);
                    }
                }
            }
        }
    }
}

// The work of animation `anim` with the image information of `infos`.
u64 work_of(Project const& project, int anim, Infos& infos) {
    Animation const& a = project.animations[size_t(anim)];
    if (!regular_shape(a))
        return odd_work(a, infos);
    u64 work = 0;
    for (auto const& lists : a.cels) {
        Work w;
        for (auto const& list : lists) w.add(shows_a_picture(list, infos), list.size());
        work += w.total;
    }
    return work;
}

// The number of cels of an animation, the work of reading it.
u64 cels_of(Animation const& a) {
    u64 n = 0;
    for (auto const& lists : a.cels)
        for (auto const& list : lists) n += list.size();
    return n;
}

// The check of one animation a step at a time: its work counted first, then per direction its
// tracks read one by one and its pairs compared one by one.
struct AnimRun {
    enum class Phase { start, read, pairs, done };
    Project const* project = nullptr;
    Animation const* a = nullptr;
    int anim = -1;
    AlignFindings* into = nullptr;
    Phase phase = Phase::done;
    bool left_out = false;
    Infos infos;
    size_t d = 0;
    std::vector<TrackCels> tracks;
    LookIds ids;
    std::vector<s64> frames;
    DirPass pass;

    void begin(Project const& p, int i, AlignFindings& f) {
        project = &p;
        a = nullptr;
        anim = i;
        into = &f;
        phase = Phase::start;
        left_out = false;
        infos.known.clear();
        tracks.clear();
    }
    bool done() const { return phase == Phase::done; }

    // One step, `info` telling of the images; its work (never 0).
    u64 step(InfoFn const& info) {
        infos.info = &info;
        u64 const work = 1 + step_();
        infos.info = nullptr;
        return work;
    }

private:
    u64 step_() {
        if (phase == Phase::start) {
            phase = Phase::done;
            if (anim < 0 || anim >= static_cast<int>(project->animations.size()))
                return 0;
            a = &project->animations[size_t(anim)];
            u64 const work = work_of(*project, anim, infos);
            if (work > ALIGN_CHECK_LIMIT) {
                left_out = true;
                return cels_of(*a);
            }
            if (!regular_shape(*a)) {
                check_odd(*project, anim, infos, *into);
                return cels_of(*a) + work;
            }
            d = 0;
            tracks.clear();
            ids = LookIds{};
            phase = Phase::read;
            return cels_of(*a);
        }
        if (phase == Phase::read) {
            if (d >= a->cels.size()) {
                phase = Phase::done;
                return 0;
            }
            auto const& lists = a->cels[d];
            if (tracks.size() < lists.size()) {
                tracks.push_back(read_track(lists[tracks.size()], infos, ids));
                return tracks.back().cels.size();
            }
            frames = frame_ticks(tracks);
            into->begin_dir(int(d), cel_counts(lists, lists.size()));
            pass.start(tracks);
            phase = Phase::pairs;
            return frames.size();
        }
        if (phase == Phase::pairs) {
            if (pass.done()) {
                ++d;
                tracks.clear();
                ids = LookIds{};
                phase = Phase::read;
                return 0;
            }
            return pass.step(tracks, frames, ids, Emit{project, a, anim, int(d), into},
                             [](size_t, size_t, Comparer const&) {});
        }
        return 0;
    }
};

u64 frame_key(int dir, int tick) { return u64(u32(dir)) << 32 | u32(tick); }

}  // namespace

// ---- Findings ----

AlignFindings::AlignFindings(size_t keep, size_t per_frame) : keep_(keep), per_frame_(per_frame) {}

void AlignFindings::clear() {
    first_.clear();
    count_ = 0;
    at_frame_.clear();
    cached_ = {};
    marked_.clear();
    incomplete_ = 0;
    marks_.clear();
    cels_.clear();
}

void AlignFindings::begin_dir(int dir, std::vector<size_t> const& cels) {
    if (per_frame_ == 0 || dir < 0)
        return;
    if (cels_.size() <= size_t(dir))
        cels_.resize(size_t(dir) + 1);
    Cels& c = cels_[size_t(dir)];
    c.start.assign(1, 0);
    for (size_t n : cels) c.start.push_back(c.start.back() + n);
    c.named.assign(c.start.back(), 0);
}

void AlignFindings::note(int dir, int other_track, int tick_a, int cel_a, int tick_b, int cel_b) {
    ++count_;
    if (per_frame_ == 0)
        return;
    auto mark = [&](int tick, int other) {
        u64& n = at_frame(frame_key(dir, tick));
        if (n++ < per_frame_)
            marks_.push_back(AlignMark{dir, tick, other_track, other});
    };
    mark(tick_a, tick_b);
    if (tick_b != tick_a)
        mark(tick_b, tick_a);
    name_cel(dir, other_track, cel_a);
    name_cel(dir, other_track, cel_b);
}

AlignIssue* AlignFindings::add(AlignIssue const& f) {
    note(f.dir, f.other_track, f.tick_a, f.cel_a, f.tick_b, f.cel_b);
    if (first_.size() >= keep_)
        return nullptr;
    first_.push_back(f);
    return &first_.back();
}

void AlignFindings::set_counts(u64 count, std::unordered_map<u64, u64> const& at_frame) {
    count_ = count;
    cached_ = {};
    marked_.clear();
    incomplete_ = 0;
    if (per_frame_ == 0)
        return;
    at_frame_ = at_frame;
    for (auto const& [key, n] : at_frame_) incomplete_ += n > 0;
}

void AlignFindings::name_cel(int dir, int track, int cel) {
    if (dir < 0 || size_t(dir) >= cels_.size() || track < 0 || cel < 0)
        return;
    Cels& c = cels_[size_t(dir)];
    if (size_t(track) + 1 < c.start.size() && size_t(cel) < c.start[size_t(track) + 1] - c.start[size_t(track)])
        c.named[c.start[size_t(track)] + size_t(cel)] = 1;
}

AlignIssue* AlignFindings::front(AlignIssue const& f) {
    if (per_frame_ > 0) {
        auto mark = [&](int tick, int other) {
            u64 const key = frame_key(f.dir, tick);
            auto const it = at_frame_.find(key);
            u64 const want = std::min<u64>(per_frame_, it == at_frame_.end() ? 0 : it->second);
            u64& n = marked_[key];
            if (n >= want)
                return;
            marks_.push_back(AlignMark{f.dir, tick, f.other_track, other});
            if (++n == want)
                --incomplete_;
        };
        mark(f.tick_a, f.tick_b);
        if (f.tick_b != f.tick_a)
            mark(f.tick_b, f.tick_a);
    }
    if (first_.size() >= keep_)
        return nullptr;
    first_.push_back(f);
    return &first_.back();
}

u64& AlignFindings::at_frame(u64 key) {
    // Findings come in runs at the same two frame starts.
    for (Cached& c : cached_)
        if (c.count && c.key == key) return *c.count;
    u64& n = at_frame_[key];
    cached_[1] = cached_[0];
    cached_[0] = Cached{key, &n};
    return n;
}

void AlignFindings::finish() {
    std::stable_sort(marks_.begin(), marks_.end(), [](AlignMark const& x, AlignMark const& y) {
        return std::tie(x.dir, x.tick) < std::tie(y.dir, y.tick);
    });
}

std::span<AlignMark const> AlignFindings::marks_at(int dir, int tick, u64* all) const {
    if (all) {
        auto const it = at_frame_.find(frame_key(dir, tick));
        *all = it == at_frame_.end() ? 0 : it->second;
    }
    auto const [from, to] = std::equal_range(
        marks_.begin(), marks_.end(), AlignMark{dir, tick, 0, 0},
        [](AlignMark const& x, AlignMark const& y) { return std::tie(x.dir, x.tick) < std::tie(y.dir, y.tick); });
    return {from, to};
}

bool AlignFindings::names_cel(int dir, int track, int cel) const {
    if (dir < 0 || size_t(dir) >= cels_.size() || track < 0 || cel < 0)
        return false;
    Cels const& c = cels_[size_t(dir)];
    if (size_t(track) + 1 >= c.start.size())
        return false;
    size_t const from = c.start[size_t(track)];
    return size_t(cel) < c.start[size_t(track) + 1] - from && c.named[from + size_t(cel)];
}

// ---- The check ----

u64 alignment_work(Project const& project, int anim, InfoFn const& info) {
    if (anim < 0 || anim >= static_cast<int>(project.animations.size()))
        return 0;
    Infos infos;
    infos.info = &info;
    return work_of(project, anim, infos);
}

std::string alignment_left_out_reason() {
    return "more than " + std::to_string(ALIGN_CHECK_LIMIT) + " cels of pairs of tracks to compare";
}

void check_alignment(Project const& project, int anim, InfoFn const& info, AlignFindings& into, bool* left_out) {
    AnimRun run;
    run.begin(project, anim, into);
    while (!run.done()) run.step(info);
    if (left_out)
        *left_out = run.left_out;
    into.finish();
}

std::vector<AlignIssue> check_alignment(Project const& project, int anim, InfoFn const& info, bool* left_out) {
    AlignFindings found;
    check_alignment(project, anim, info, found, left_out);
    return found.take_first();
}

// ---- The check of every animation ----

struct AlignmentRun::State {
    Project project;
    AlignFindings findings;
    std::vector<u64> counts;
    std::vector<int> left_out;
    int anim = 0;        // the animation being checked
    bool begun = false;  // run is its check
    bool done = false;
    u64 before = 0;      // the findings before its own
    AnimRun run;

    State(Project&& p, size_t keep) : project(std::move(p)), findings(keep) {}
};

AlignmentRun::AlignmentRun() = default;
AlignmentRun::~AlignmentRun() = default;

void AlignmentRun::start(Project project, size_t keep) { state_ = std::make_unique<State>(std::move(project), keep); }

void AlignmentRun::clear() { state_.reset(); }

bool AlignmentRun::step(InfoFn const& info, u64 min_work, u64 max_work, std::function<bool()> const& enough) {
    if (!state_ || state_->done)
        return true;
    State& s = *state_;
    u64 work = 0, ask_at = min_work;  // `enough` is asked after every ASK of work
    constexpr u64 ASK = 4096;
    while (true) {
        if (s.anim >= static_cast<int>(s.project.animations.size())) {
            s.findings.finish();
            s.done = true;
            return true;
        }
        if (!s.begun) {
            s.run.begin(s.project, s.anim, s.findings);
            s.begun = true;
            s.before = s.findings.count();
        }
        if (s.run.done()) {
            if (s.run.left_out)
                s.left_out.push_back(s.anim);
            s.counts.push_back(s.findings.count() - s.before);
            s.begun = false;
            ++s.anim;
            continue;
        }
        if (work >= max_work)
            return false;
        if (work >= ask_at && enough) {
            if (enough())
                return false;
            ask_at = work + ASK;
        }
        work += s.run.step(info);
    }
}

bool AlignmentRun::running() const { return state_ && !state_->done; }

int AlignmentRun::animation() const {
    return state_ ? std::min(state_->anim, std::max(animations() - 1, 0)) : 0;
}

int AlignmentRun::animations() const { return state_ ? static_cast<int>(state_->project.animations.size()) : 0; }

AlignFindings const& AlignmentRun::findings() const {
    static AlignFindings const none;
    return state_ ? state_->findings : none;
}

std::vector<u64> const& AlignmentRun::counts() const {
    static std::vector<u64> const none;
    return state_ ? state_->counts : none;
}

std::vector<int> const& AlignmentRun::left_out() const {
    static std::vector<int> const none;
    return state_ ? state_->left_out : none;
}

// ---- The kept check ----
//
// Per direction it keeps a copy of what the check reads of every cel with the number of the look
// it gives, the frame starts, and per lower track the places of its pairs of tracks that have
// findings, in the order they are reported (a row). An edit is found by comparing each cel list
// with its copy from both ends, and a redrawn image by asking the images again; the row of a
// changed track is made again whole and its pair in every row below it again, and a pair whose
// upper track ends before the lower one stops showing pictures also when the frame starts past
// that end changed (the first frame there is where the upper track first shows nothing). A look
// of a place is kept as its tick and the upper track's cel, which give the look again. The rows
// are kept while they hold ALIGN_KEPT_LOOKS places and looks at most; a direction whose rows are
// not kept is compared whole, row by row, at every update.

struct AlignmentCheck::State {
    // A look of a place: the frame start it is first seen at and the upper track's cel there.
    struct SeenRec {
        s32 tick = 0;
        s32 cel = -1;
        bool operator==(SeenRec const&) const = default;
    };
    // A place of the pair (t, k) of row t: k, and its looks in the row's list of them.
    struct PlaceRec {
        u32 k = 0;
        u32 begin = 0;
        u32 size = 0;
    };
    // The places of the pairs of one lower track, by first frame and then by upper track.
    struct Row {
        std::vector<PlaceRec> places;
        std::vector<SeenRec> seen;
        size_t looks() const { return places.size() + seen.size(); }
    };
    struct Dir {
        std::vector<TrackCels> tracks;
        LookIds ids;
        std::vector<s64> ticks;  // frame starts, ascending
        std::vector<Row> rows;   // per lower track while kept, else empty
        size_t looks = 0;        // what the rows hold
        bool whole = true;       // every pair is to be compared again (the rows are not kept)
        // Since the last update: the tracks that changed, and the ticks through which the frame
        // starts changed ([from, to), from END when none).
        std::vector<char> changed;
        s64 from = END, to = 0;
    };

    int anim = -1;
    size_t T = 0;
    std::vector<Dir> dirs;
    Infos infos;
    Comparer cmp;
    DirPass pass;

    static void drop(Dir& d) {
        d.rows.clear();
        d.looks = 0;
        d.whole = true;
    }

    // Appends to `row` the places of pair (t, k) that the comparer holds, unsorted.
    static void append(Row& row, size_t k, Comparer const& c) {
        for (size_t p = 0; p < c.places(); ++p) {
            Place const& place = c.place(p);
            if (place.size() < 2)
                continue;
            row.places.push_back(PlaceRec{u32(k), u32(row.seen.size()), u32(place.size())});
            for (Seen const& s : place) row.seen.push_back(SeenRec{s32(s.tick), s32(s.cel)});
        }
    }
    // `row` with its places in reported order.
    static Row sorted(Row const& row) {
        std::vector<PlaceRec> order = row.places;
        std::sort(order.begin(), order.end(), [&](PlaceRec const& x, PlaceRec const& y) {
            return std::tie(row.seen[x.begin].tick, x.k) < std::tie(row.seen[y.begin].tick, y.k);
        });
        Row out;
        out.places.reserve(order.size());
        out.seen.reserve(row.seen.size());
        for (PlaceRec const& p : order) copy_place(out, row, p);
        return out;
    }
    // Appends place `p` of `from` to `to`.
    static void copy_place(Row& to, Row const& from, PlaceRec const& p) {
        to.places.push_back(PlaceRec{p.k, u32(to.seen.size()), p.size});
        to.seen.insert(to.seen.end(), from.seen.begin() + p.begin, from.seen.begin() + p.begin + p.size);
    }
    // True when the two rows hold the same places.
    static bool same_places(Row const& a, Row const& b) {
        if (a.places.size() != b.places.size())
            return false;
        for (size_t i = 0; i < a.places.size(); ++i) {
            PlaceRec const &x = a.places[i], &y = b.places[i];
            if (x.k != y.k || x.size != y.size ||
                !std::equal(a.seen.begin() + x.begin, a.seen.begin() + x.begin + x.size, b.seen.begin() + y.begin))
                return false;
        }
        return true;
    }

    // Replaces track `tr`'s copy by `cels` where they differ; the ticks whose frames that
    // changes through [from, to) (to END when the durations in between changed). False for a
    // list the kept check cannot hold (a cel shorter than a tick).
    bool take(TrackCels& tr, LookIds& ids, std::vector<Cel> const& cels, s64& from, s64& to) {
        size_t const n_old = tr.cels.size(), n_new = cels.size();
        size_t p = 0;
        while (p < n_old && p < n_new && tr.cels[p] == shown_of(cels[p])) ++p;
        if (p == n_old && p == n_new)
            return true;
        size_t s = 0;
        while (s < n_old - p && s < n_new - p && tr.cels[n_old - 1 - s] == shown_of(cels[n_new - 1 - s])) ++s;
        std::vector<Shown> region;
        std::vector<s64> starts;
        std::vector<u32> looks;
        s64 const begin = tr.starts[p];
        s64 at = begin;
        for (size_t i = p; i < n_new - s; ++i) {
            region.push_back(shown_of(cels[i]));
            if (region.back().ticks < 1)
                return false;
            starts.push_back(at);
            looks.push_back(ids.of(infos.look(region.back())));
            at += region.back().ticks;
        }
        s64 const delta = (at - begin) - (tr.starts[n_old - s] - begin);
        for (size_t i = p; i < n_old - s; ++i) tr.shown -= tr.looks[i] != 0;
        for (u32 l : looks) tr.shown += l != 0;
        auto const cut = [&](auto& v) { v.erase(v.begin() + long(p), v.begin() + long(n_old - s)); };
        cut(tr.cels);
        cut(tr.starts);
        cut(tr.looks);
        tr.cels.insert(tr.cels.begin() + long(p), region.begin(), region.end());
        tr.starts.insert(tr.starts.begin() + long(p), starts.begin(), starts.end());
        tr.looks.insert(tr.looks.begin() + long(p), looks.begin(), looks.end());
        if (delta != 0)
            for (size_t i = p + region.size(); i < tr.starts.size(); ++i) tr.starts[i] += delta;
        from = std::min(from, begin);
        to = delta != 0 ? END : std::max(to, at);
        return true;
    }

    // The frame starts in [from, to) made again from the tracks' cels.
    static void remake_ticks(Dir& d, s64 from, s64 to) {
        size_t const j0 = size_t(std::lower_bound(d.ticks.begin(), d.ticks.end(), from) - d.ticks.begin());
        size_t const j1 = to == END ? d.ticks.size()
                                    : size_t(std::lower_bound(d.ticks.begin(), d.ticks.end(), to) - d.ticks.begin());
        std::vector<s64> ticks;
        for (TrackCels const& tr : d.tracks) {
            auto const end = tr.starts.begin() + static_cast<long>(tr.cels.size());
            for (auto it = std::lower_bound(tr.starts.begin(), end, from); it != end && *it < to && *it < INT_MAX; ++it)
                ticks.push_back(*it);
        }
        std::sort(ticks.begin(), ticks.end());
        ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
        if (std::equal(ticks.begin(), ticks.end(), d.ticks.begin() + long(j0), d.ticks.begin() + long(j1))) {
            d.from = END;  // the frames are as they were
            return;
        }
        d.ticks.erase(d.ticks.begin() + long(j0), d.ticks.begin() + long(j1));
        d.ticks.insert(d.ticks.begin() + long(j0), ticks.begin(), ticks.end());
    }

    // Brings direction d's copy up to `lists`, with the images of `redrawn` looked at anew;
    // notes what changed. False as take.
    bool read_dir(Dir& d, std::vector<std::vector<Cel>> const& lists, std::unordered_set<int> const& redrawn) {
        d.changed.assign(T, 0);
        d.from = END;
        d.to = 0;
        for (size_t t = 0; t < T; ++t) {
            s64 from = END, to = 0;
            if (!take(d.tracks[t], d.ids, lists[t], from, to))
                return false;
            if (from != END) {
                d.changed[t] = 1;
                d.from = std::min(d.from, from);
                d.to = std::max(d.to, to);
            }
        }
        if (!redrawn.empty())
            for (size_t t = 0; t < T; ++t) {
                TrackCels& tr = d.tracks[t];
                for (size_t c = 0; c < tr.cels.size(); ++c) {
                    if (!redrawn.count(tr.cels[c].image))
                        continue;
                    u32 const now = d.ids.of(infos.look(tr.cels[c]));
                    if (now == tr.looks[c])
                        continue;
                    tr.shown += size_t(now != 0) - size_t(tr.looks[c] != 0);
                    tr.looks[c] = now;
                    d.changed[t] = 1;
                }
            }
        if (d.from != END)
            remake_ticks(d, d.from, d.to);
        renumber(d);
        return true;
    }

    // Numbers the looks of direction d again once most of its numbers name looks that are no
    // longer shown (edits and redrawn images add numbers).
    static void renumber(Dir& d) {
        size_t cels = 0;
        for (TrackCels const& tr : d.tracks) cels += tr.cels.size();
        if (d.ids.size() <= 2 * cels + 1024)
            return;
        LookIds ids;
        for (TrackCels& tr : d.tracks)
            for (u32& l : tr.looks) l = ids.of(d.ids.looks[l]);
        d.ids = std::move(ids);
    }

    // Compares again the pairs of direction di, whose rows are kept, that the changes noted by
    // read_dir touch; with `tally` the totals follow (but for the named cels of changed tracks,
    // which are counted again apart).
    void compare_dir(size_t di, bool tally) {
        Dir& d = dirs[di];
        std::vector<size_t> shown;
        for (size_t t = 0; t < T; ++t)
            if (d.tracks[t].shown) shown.push_back(t);
        auto replace = [&](Row& row, Row next) {
            if (tally) {
                apply(di, row, -1, &d.changed);
                apply(di, next, 1, &d.changed);
            }
            d.looks = d.looks - row.looks() + next.looks();
            row = std::move(next);
        };
        // A changed track's row whole.
        std::vector<size_t> changed;
        for (size_t x = 0; x < T; ++x) {
            if (!d.changed[x])
                continue;
            changed.push_back(x);
            Row all;
            if (d.tracks[x].shown)
                for (size_t y : shown)
                    if (y > x) {
                        cmp.run(d.tracks[x], d.tracks[y], d.ticks, d.ids.size());
                        append(all, y, cmp);
                    }
            replace(d.rows[x], sorted(all));
        }
        // In the other rows, the pairs with a changed track, and those whose upper track ends
        // before the lower one's last picture, where frame starts changed past that end.
        std::vector<char> redo(T, 0);
        std::vector<size_t> redone;
        for (size_t i = 0; i < shown.size(); ++i) {
            size_t const t = shown[i];
            if (d.changed[t])
                continue;
            redone.clear();
            for (auto x = std::upper_bound(changed.begin(), changed.end(), t); x != changed.end(); ++x)
                redone.push_back(*x);
            if (d.from != END) {
                TrackCels const& tr = d.tracks[t];
                s64 last = 0;  // the end of t's last cel that shows a picture
                for (size_t c = tr.cels.size(); c-- > 0;)
                    if (tr.looks[c] != 0) {
                        last = tr.starts[c + 1];
                        break;
                    }
                for (size_t j = i + 1; j < shown.size(); ++j) {
                    size_t const k = shown[j];
                    s64 const k_end = d.tracks[k].starts.back();
                    if (!d.changed[k] && k_end < last && d.to > k_end && d.from < last)
                        redone.push_back(k);
                }
            }
            if (redone.empty())
                continue;
            std::sort(redone.begin(), redone.end());
            Row fresh, old;
            for (size_t k : redone) {
                redo[k] = 1;
                if (d.tracks[k].shown) {
                    cmp.run(d.tracks[t], d.tracks[k], d.ticks, d.ids.size());
                    append(fresh, k, cmp);
                }
            }
            Row& row = d.rows[t];
            for (PlaceRec const& p : row.places)
                if (redo[p.k]) copy_place(old, row, p);
            fresh = sorted(fresh);
            if (!same_places(old, fresh)) {
                Row all;
                for (PlaceRec const& p : row.places)
                    if (!redo[p.k]) copy_place(all, row, p);
                for (PlaceRec const& p : fresh.places) copy_place(all, fresh, p);
                d.looks = d.looks - row.looks();
                row = sorted(all);
                d.looks += row.looks();
                if (tally) {
                    apply(di, old, -1, &d.changed);
                    apply(di, fresh, 1, &d.changed);
                }
            }
            for (size_t k : redone) redo[k] = 0;
        }
    }

    // ---- Totals ----
    //
    // While every direction keeps its rows, what they add up to is kept too: the number of
    // findings, the number at each frame start, and per cel the number of findings that name
    // it. An update then changes them by what its rows changed, and the first findings and the
    // marks are taken from the rows' beginning, as far as they reach.
    struct Totals {
        bool valid = false;
        u64 count = 0;
        std::unordered_map<u64, u64> at_frame;             // by frame_key
        std::vector<std::vector<std::vector<u32>>> named;  // [direction][track][cel]
    };
    Totals totals;

    // Adds (sign 1) or takes away (-1) what the places of `row` of direction di give the totals;
    // the named cels of the tracks `skip` marks are left alone.
    void apply(size_t di, Row const& row, int sign, std::vector<char> const* skip) {
        auto add = [&](u64& v, u64 n) { v = sign > 0 ? v + n : v - n; };
        auto frame = [&](s32 tick, u64 n) {
            auto const it = totals.at_frame.try_emplace(frame_key(int(di), tick), 0).first;
            add(it->second, n);
            if (it->second == 0)
                totals.at_frame.erase(it);
        };
        for (PlaceRec const& p : row.places) {
            SeenRec const* s = &row.seen[p.begin];
            u64 const n = p.size - 1;
            add(totals.count, n);
            frame(s[0].tick, n);
            for (u32 i = 1; i < p.size; ++i) frame(s[i].tick, 1);
            if (!skip || !(*skip)[p.k])
                name_place(totals.named[di][p.k], row, p, sign);
        }
    }

    // Adds (sign 1) or takes away (-1) the findings of place `p` of `row` from the cels they name.
    static void name_place(std::vector<u32>& named, Row const& row, PlaceRec const& p, int sign) {
        SeenRec const* s = &row.seen[p.begin];
        auto name = [&](s32 cel, u32 m) {
            if (cel >= 0 && size_t(cel) < named.size())
                named[size_t(cel)] = sign > 0 ? named[size_t(cel)] + m : named[size_t(cel)] - m;
        };
        name(s[0].cel, p.size - 1);
        for (u32 i = 1; i < p.size; ++i) name(s[i].cel, 1);
    }

    // The totals made again from every row.
    void count_all() {
        totals = Totals{};
        totals.named.resize(dirs.size());
        for (size_t di = 0; di < dirs.size(); ++di) {
            totals.named[di].resize(T);
            for (size_t t = 0; t < T; ++t) totals.named[di][t].assign(dirs[di].tracks[t].cels.size(), 0);
            for (Row const& row : dirs[di].rows) apply(di, row, 1, nullptr);
        }
        totals.valid = true;
    }

    // The named cels of the tracks that changed, counted again from every row.
    void count_changed_cels() {
        for (size_t di = 0; di < dirs.size(); ++di) {
            Dir const& d = dirs[di];
            if (std::find(d.changed.begin(), d.changed.end(), 1) == d.changed.end())
                continue;
            for (size_t t = 0; t < T; ++t)
                if (d.changed[t]) totals.named[di][t].assign(d.tracks[t].cels.size(), 0);
            for (Row const& row : d.rows)
                for (PlaceRec const& p : row.places)
                    if (d.changed[p.k]) name_place(totals.named[di][p.k], row, p, 1);
        }
    }

    // The findings from the totals: their numbers, the named cels, and the first findings and
    // marks from the rows' beginning.
    void tell(Project const& project, Animation const& a, int anim, AlignFindings& into) {
        into.clear();
        for (size_t di = 0; di < dirs.size(); ++di) into.begin_dir(int(di), cel_counts(a.cels[di], T));
        into.set_counts(totals.count, totals.at_frame);
        for (size_t di = 0; di < dirs.size(); ++di)
            for (size_t t = 0; t < T; ++t) {
                std::vector<u32> const& named = totals.named[di][t];
                for (size_t c = 0; c < named.size(); ++c)
                    if (named[c]) into.name_cel(int(di), int(t), int(c));
            }
        for (size_t di = 0; di < dirs.size() && into.wants_front(); ++di) {
            Dir const& d = dirs[di];
            for (size_t t = 0; t < d.rows.size() && into.wants_front(); ++t) {
                Row const& row = d.rows[t];
                for (size_t pi = 0; pi < row.places.size() && into.wants_front(); ++pi) {
                    PlaceRec const& p = row.places[pi];
                    TrackCels const& k = d.tracks[p.k];
                    SeenRec const* s = &row.seen[p.begin];
                    Look const first = look_at(k, s[0].cel, d.ids);
                    for (u32 i = 1; i < p.size && into.wants_front(); ++i) {
                        Look const look = look_at(k, s[i].cel, d.ids);
                        AlignIssue const f =
                            issue_fields(anim, int(di), int(t), int(p.k), first, s[0].tick, s[0].cel, look, s[i].tick, s[i].cel);
                        if (AlignIssue* kept = into.front(f))
                            kept->text = issue_text(project, a, *kept, first, look);
                    }
                }
            }
        }
        into.finish();
    }

    // Direction `dir`, or track `track` of it; null out of range.
    Dir const* dir_at(int dir) const { return dir >= 0 && size_t(dir) < dirs.size() ? &dirs[size_t(dir)] : nullptr; }
    TrackCels const* track_at(int dir, int track) const {
        Dir const* d = dir_at(dir);
        return d && track >= 0 && size_t(track) < d->tracks.size() ? &d->tracks[size_t(track)] : nullptr;
    }

    // The findings of direction d, whose rows are kept.
    static void emit_kept(Dir const& d, Emit const& e) {
        for (size_t t = 0; t < d.rows.size(); ++t) {
            Row const& row = d.rows[t];
            for (PlaceRec const& p : row.places) {
                SeenRec const* s = &row.seen[p.begin];
                for (u32 i = 1; i < p.size; ++i)
                    e.pair(d.tracks[p.k], d.ids, int(t), int(p.k), s[0].tick, s[0].cel, s[i].tick, s[i].cel);
            }
        }
    }

    // Compares every pair of direction d and hands over its findings, keeping the rows when they
    // come to `room` places and looks at most.
    void stream_dir(Dir& d, Emit const& e, size_t room) {
        drop(d);
        d.rows.resize(T);
        bool keeping = true;
        Row row;
        size_t row_t = SIZE_MAX;
        auto flush = [&] {
            if (!keeping || row_t == SIZE_MAX)
                return;
            d.rows[row_t] = sorted(row);
            d.looks += d.rows[row_t].looks();
            row = Row{};
        };
        pass.start(d.tracks);
        while (!pass.done())
            pass.step(d.tracks, d.ticks, d.ids, e, [&](size_t t, size_t k, Comparer const& c) {
                if (!keeping)
                    return;
                if (t != row_t) {
                    flush();
                    row_t = t;
                }
                append(row, k, c);
                if (d.looks + row.looks() > room) {
                    keeping = false;
                    row = Row{};
                }
            });
        flush();
        if (keeping)
            d.whole = false;
        else
            drop(d);
    }
};

bool AlignmentCheck::holds(int anim) const { return state_ && state_->anim == anim && anim >= 0; }

int AlignmentCheck::length(int dir) const {
    State::Dir const* d = state_ ? state_->dir_at(dir) : nullptr;
    if (!d)
        return 0;
    s64 end = 0;
    for (TrackCels const& tr : d->tracks) end = std::max(end, tr.starts.back());
    return static_cast<int>(std::min<s64>(end, INT_MAX));
}

int AlignmentCheck::cel_count(int dir, int track) const {
    TrackCels const* tr = state_ ? state_->track_at(dir, track) : nullptr;
    return tr ? static_cast<int>(tr->cels.size()) : 0;
}

int AlignmentCheck::cel_at(int dir, int track, int tick, int* start) const {
    TrackCels const* tr = state_ ? state_->track_at(dir, track) : nullptr;
    if (!tr)
        return -1;
    int const c = cel_index(*tr, tick);
    if (c >= 0 && start)
        *start = static_cast<int>(std::min<s64>(tr->starts[size_t(c)], INT_MAX));
    return c;
}

int AlignmentCheck::cel_start(int dir, int track, int i) const {
    TrackCels const* tr = state_ ? state_->track_at(dir, track) : nullptr;
    if (!tr)
        return 0;
    size_t const at = std::min(size_t(std::max(i, 0)), tr->cels.size());
    return static_cast<int>(std::min<s64>(tr->starts[at], INT_MAX));
}

int AlignmentCheck::frame_at(int dir, int tick) const {
    State::Dir const* d = state_ ? state_->dir_at(dir) : nullptr;
    if (!d)
        return -1;
    auto const it = std::upper_bound(d->ticks.begin(), d->ticks.end(), s64(tick));
    return it == d->ticks.begin() ? -1 : static_cast<int>(*std::prev(it));
}

AlignmentCheck::AlignmentCheck(size_t keep, size_t per_frame, size_t kept_looks)
    : findings_(keep, per_frame), kept_looks_(kept_looks) {}
AlignmentCheck::~AlignmentCheck() = default;

void AlignmentCheck::clear() {
    state_.reset();
    findings_.clear();
    left_out_ = false;
}

bool AlignmentCheck::keeps_places() const {
    if (!state_)
        return false;
    for (State::Dir const& d : state_->dirs)
        if (d.whole) return false;
    return true;
}

std::vector<AlignIssue> const& AlignmentCheck::update(Project const& project, int anim, InfoFn const& info) {
    findings_.clear();
    left_out_ = false;
    if (anim < 0 || anim >= static_cast<int>(project.animations.size())) {
        state_.reset();
        findings_.finish();
        return findings_.first();
    }
    Animation const& a = project.animations[size_t(anim)];
    // Shapes the editor never makes (no track, a direction without a list per track, a cel of
    // no time) are checked whole.
    auto whole = [&]() -> std::vector<AlignIssue> const& {
        state_.reset();
        findings_.clear();
        check_alignment(project, anim, info, findings_, &left_out_);
        return findings_.first();
    };
    if (!regular_shape(a))
        return whole();
    std::unordered_set<int> redrawn;
    bool const fresh =
        !state_ || state_->anim != anim || state_->T != a.tracks.size() || state_->dirs.size() != a.cels.size();
    if (fresh) {
        state_ = std::make_unique<State>();
        state_->anim = anim;
        state_->T = a.tracks.size();
        state_->dirs.resize(a.cels.size());
        for (State::Dir& d : state_->dirs) d.tracks.assign(state_->T, TrackCels{});
    } else {
        for (auto& [id, known] : state_->infos.known) {
            ImageInfo now = info ? info(id) : ImageInfo{};
            if (!same_info(now, known)) {
                known = now;
                redrawn.insert(id);
            }
        }
    }
    state_->infos.info = &info;
    for (size_t d = 0; d < state_->dirs.size(); ++d)
        if (!state_->read_dir(state_->dirs[d], a.cels[d], redrawn))
            return whole();
    state_->infos.info = nullptr;
    u64 work = 0;
    for (State::Dir const& d : state_->dirs) work += pairs_work(d.tracks);
    if (work > ALIGN_CHECK_LIMIT) {
        // The timing stays kept; the pairs are compared whole once the work is within the limit.
        left_out_ = true;
        for (State::Dir& d : state_->dirs) State::drop(d);
        state_->totals.valid = false;
        findings_.finish();
        return findings_.first();
    }
    // With every direction's rows kept, their totals follow the edit; else the findings are
    // counted again, from the rows or from comparing whole.
    bool tally = state_->totals.valid;
    for (State::Dir const& d : state_->dirs) tally = tally && !d.whole;
    size_t looks = 0;
    for (size_t di = 0; di < state_->dirs.size(); ++di)
        if (!state_->dirs[di].whole) {
            state_->compare_dir(di, tally);
            looks += state_->dirs[di].looks;
        }
    if (looks > kept_looks_) {
        for (State::Dir& d : state_->dirs) State::drop(d);
        looks = 0;
        tally = false;
    }
    if (tally) {
        state_->count_changed_cels();
        state_->tell(project, a, anim, findings_);
        return findings_.first();
    }
    state_->totals.valid = false;
    bool kept = true;
    for (size_t di = 0; di < state_->dirs.size(); ++di) {
        State::Dir& d = state_->dirs[di];
        findings_.begin_dir(int(di), cel_counts(a.cels[di], state_->T));
        Emit const e{&project, &a, anim, int(di), &findings_};
        if (d.whole) {
            state_->stream_dir(d, e, kept_looks_ - looks);
            looks += d.looks;
        } else {
            State::emit_kept(d, e);
        }
        kept = kept && !d.whole;
    }
    if (kept)
        state_->count_all();
    findings_.finish();
    return findings_.first();
}

}  // namespace anim
