// The alignment check: where a track shows the same picture at the same place twice while a
// track drawn over it does not look the same both times. Each direction is checked pair of
// tracks by pair of tracks, and only for pairs whose tracks both show a picture somewhere: the
// cels of the lower track that show one are walked together with the cels of the upper track.
// check_alignment does it for one animation whole; AlignmentCheck keeps each track's cels and
// the pairs' findings, and after an edit compares again only the pairs of the tracks it changed.
#include "animator/animexport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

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

// The finding of track k (over track t) that looks `look` at tick_b and `first` at tick_a.
AlignIssue make_issue(Project const& project, Animation const& a, int anim, int d, int t, int k, int tick_a,
                      int tick_b, int cel_a, int cel_b, Look const& first, Look const& look) {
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

    char head[160];
    std::snprintf(head, sizeof head,
                  "direction %d: track \"%s\" shows the same picture at ticks %d and %d, but \"%s\" differs: ", d,
                  a.tracks[size_t(t)].name.c_str(), tick_a, tick_b, a.tracks[size_t(k)].name.c_str());
    std::string text = head;
    std::string const where = position_text(issue.dx, issue.dy);
    std::string const at_a = std::to_string(tick_a), at_b = std::to_string(tick_b);
    if (!first.present)
        text += "at tick " + at_a + " it shows nothing.";
    else if (!look.present)
        text += "at tick " + at_b + " it shows nothing.";
    else if (issue.same_picture)
        text += "at tick " + at_b + " its picture is " + where + " than at tick " + at_a + ".";
    else
        text += image_name(project, first.image) + " at tick " + at_a + ", " + image_name(project, look.image) +
                " at tick " + at_b + " (" + where + ").";
    issue.text = std::move(text);
    return issue;
}

// ---- One direction, pair of tracks by pair of tracks ----

constexpr s64 END = INT64_MAX;

// One track of one direction as the check reads it: its cels, where each starts (then the end),
// and what each shows. The cels all last a tick or more, so they follow each other from tick 0.
struct TrackCels {
    std::vector<Shown> cels;
    std::vector<s64> starts{0};  // cels.size() + 1 entries
    std::vector<Look> looks;     // per cel
    size_t shown = 0;            // cels whose look is present
};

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
// frame it is first seen at and the upper track's cel there, first seen first: the first is the
// one at the place's first frame.
struct Seen {
    Look look;
    s64 tick = 0;
    int cel = -1;
};
using Place = std::vector<Seen>;

// The index of the entry of `entries` whose look (`of`) is `look`, or of the new one that `add`
// appends; a few entries are searched in turn, more through a map made for them.
template <class Entries, class Of, class Add>
size_t find_or_add(Entries& entries, LookMap<size_t>& map, Look const& look, Of of, Add add) {
    constexpr size_t FEW = 16;
    if (entries.size() <= FEW) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (same_look(of(entries[i]), look))
                return i;
        add();
        if (entries.size() > FEW)
            for (size_t i = 0; i < entries.size(); ++i) map.emplace(of(entries[i]), i);
        return entries.size() - 1;
    }
    auto const [it, added] = map.emplace(look, entries.size());
    if (added)
        add();
    return it->second;
}

// The places of track t at which track k (drawn over it) does not look the same throughout, in
// the order of their first frames. `frames` are the direction's frame starts, ascending.
std::vector<Place> compare(TrackCels const& t, TrackCels const& k, std::vector<s64> const& frames) {
    std::vector<Place> places;
    std::vector<Look> place_looks;         // t's look of each place
    LookMap<size_t> place_of;              // the same, once there are many
    std::vector<LookMap<size_t>> seen_of;  // per place, k's looks, once there are many
    auto note = [&](Look const& lt, Look const& lk, s64 tick, int cel) {
        size_t const p = find_or_add(
            place_looks, place_of, lt, [](Look const& l) -> Look const& { return l; },
            [&] {
                place_looks.push_back(lt);
                places.emplace_back();
                seen_of.emplace_back();
            });
        find_or_add(
            places[p], seen_of[p], lk, [](Seen const& e) -> Look const& { return e.look; },
            [&] { places[p].push_back(Seen{lk, tick, cel}); });
    };
    // Frames are met in ascending order: t's cels in turn, and within each the spans of k's cels
    // it overlaps, then what of it lies past k's end. Each of those spans starts at a cel start
    // of t or k, hence at a frame start; past k's end the first frame there is looked up.
    s64 const k_end = k.starts.back();
    size_t m0 = 0;
    for (size_t i = 0; i < t.cels.size(); ++i) {
        Look const& lt = t.looks[i];
        if (!lt.present)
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
                note(lt, Look{}, *f, -1);
        }
    }
    std::erase_if(places, [](Place const& p) { return p.size() < 2; });
    return places;
}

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

// The findings of direction d from the places of its pairs of tracks (t, k) with t < k, in the
// order of track t, place, track k.
struct PairPlaces {
    size_t t, k;
    std::vector<Place> const* places;
};
void add_findings(Project const& project, Animation const& a, int anim, int d, std::vector<PairPlaces> const& pairs,
                  std::vector<AlignIssue>& out) {
    struct Held {
        size_t t, k;
        Place const* place;
    };
    std::vector<Held> held;
    for (PairPlaces const& p : pairs)
        for (Place const& place : *p.places) held.push_back({p.t, p.k, &place});
    std::sort(held.begin(), held.end(), [](Held const& x, Held const& y) {
        return std::tie(x.t, x.place->front().tick, x.k) < std::tie(y.t, y.place->front().tick, y.k);
    });
    for (Held const& h : held) {
        Seen const& first = h.place->front();
        for (size_t i = 1; i < h.place->size(); ++i) {
            Seen const& s = (*h.place)[i];
            out.push_back(make_issue(project, a, anim, d, int(h.t), int(h.k), int(first.tick), int(s.tick), first.cel,
                                     s.cel, first.look, s.look));
        }
    }
}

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

// A track's cels read whole.
TrackCels read_track(std::vector<Cel> const& cels, Infos& infos) {
    TrackCels tr;
    for (Cel const& c : cels) {
        tr.cels.push_back(shown_of(c));
        tr.starts.push_back(tr.starts.back() + c.ticks);
        tr.looks.push_back(infos.look(tr.cels.back()));
        tr.shown += tr.looks.back().present;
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

void check_odd(Project const& project, int anim, Infos& infos, std::vector<AlignIssue>& out) {
    Animation const& a = project.animations[size_t(anim)];
    for (int d = 0; d < static_cast<int>(a.cels.size()) && !a.tracks.empty(); ++d) {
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
                        out.push_back(make_issue(project, a, anim, d, tracks[t].index, over.index, starts[ja], starts[jb],
                                                 over.cels[ja], over.cels[jb], over.looks[ja], over.looks[jb]));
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

}  // namespace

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

std::vector<AlignIssue> check_alignment(Project const& project, int anim, InfoFn const& info, bool* left_out) {
    std::vector<AlignIssue> out;
    if (left_out)
        *left_out = false;
    if (anim < 0 || anim >= static_cast<int>(project.animations.size()))
        return out;
    Animation const& a = project.animations[size_t(anim)];
    Infos infos;
    infos.info = &info;
    if (work_of(project, anim, infos) > ALIGN_CHECK_LIMIT) {
        if (left_out)
            *left_out = true;
        return out;
    }
    if (!regular_shape(a)) {
        check_odd(project, anim, infos, out);
        return out;
    }
    for (int d = 0; d < static_cast<int>(a.cels.size()); ++d) {
        std::vector<TrackCels> tracks;
        for (auto const& list : a.cels[size_t(d)]) tracks.push_back(read_track(list, infos));
        std::vector<s64> const frames = frame_ticks(tracks);
        std::vector<std::vector<Place>> found;
        std::vector<PairPlaces> pairs;
        for (size_t t = 0; t < tracks.size(); ++t) {
            if (tracks[t].shown == 0)
                continue;
            for (size_t k = t + 1; k < tracks.size(); ++k) {
                if (tracks[k].shown == 0)
                    continue;
                std::vector<Place> places = compare(tracks[t], tracks[k], frames);
                if (!places.empty()) {
                    found.push_back(std::move(places));
                    pairs.push_back({t, k, nullptr});
                }
            }
        }
        for (size_t i = 0; i < pairs.size(); ++i) pairs[i].places = &found[i];
        add_findings(project, a, anim, d, pairs, out);
    }
    return out;
}

// ---- The kept check ----
//
// Per direction it keeps a copy of what the check reads of every cel with the look it gives, the
// frame starts, and the places of each pair of tracks that has findings. An edit is found by
// comparing each cel list with its copy from both ends, and a redrawn image by asking the images
// again; every pair of which one track changed is compared again whole, and a pair whose upper
// track ends before the lower one stops showing pictures also when the frame starts past that
// end changed (the first frame there is where the upper track first shows nothing).

struct AlignmentCheck::State {
    struct Dir {
        std::vector<TrackCels> tracks;
        std::vector<s64> ticks;  // frame starts, ascending
        std::unordered_map<u64, std::vector<Place>> pairs;  // by t * T + k, t < k: the pairs with findings
        bool whole = true;  // every pair is to be compared again
        // Since the last update: the tracks that changed, and the ticks through which the frame
        // starts changed ([from, to), from END when none).
        std::vector<char> changed;
        s64 from = END, to = 0;
    };

    int anim = -1;
    size_t T = 0;
    std::vector<Dir> dirs;
    Infos infos;

    // Replaces track `tr`'s copy by `cels` where they differ; the ticks whose frames that
    // changes through [from, to) (to END when the durations in between changed). False for a
    // list the kept check cannot hold (a cel shorter than a tick).
    bool take(TrackCels& tr, std::vector<Cel> const& cels, s64& from, s64& to) {
        size_t const n_old = tr.cels.size(), n_new = cels.size();
        size_t p = 0;
        while (p < n_old && p < n_new && tr.cels[p] == shown_of(cels[p])) ++p;
        if (p == n_old && p == n_new)
            return true;
        size_t s = 0;
        while (s < n_old - p && s < n_new - p && tr.cels[n_old - 1 - s] == shown_of(cels[n_new - 1 - s])) ++s;
        std::vector<Shown> region;
        std::vector<s64> starts;
        std::vector<Look> looks;
        s64 const begin = tr.starts[p];
        s64 at = begin;
        for (size_t i = p; i < n_new - s; ++i) {
            region.push_back(shown_of(cels[i]));
            if (region.back().ticks < 1)
                return false;
            starts.push_back(at);
            looks.push_back(infos.look(region.back()));
            at += region.back().ticks;
        }
        s64 const delta = (at - begin) - (tr.starts[n_old - s] - begin);
        for (size_t i = p; i < n_old - s; ++i) tr.shown -= tr.looks[i].present;
        for (Look const& l : looks) tr.shown += l.present;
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
            if (!take(d.tracks[t], lists[t], from, to))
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
                    Look const now = infos.look(tr.cels[c]);
                    if (same_look(now, tr.looks[c]))
                        continue;
                    tr.shown += size_t(now.present) - size_t(tr.looks[c].present);
                    tr.looks[c] = now;
                    d.changed[t] = 1;
                }
            }
        if (d.from != END)
            remake_ticks(d, d.from, d.to);
        return true;
    }

    // Compares the pairs of direction d that the changes noted by read_dir touch.
    static void compare_dir(Dir& d, size_t T) {
        auto compare_pair = [&](size_t t, size_t k) {
            u64 const key = u64(t) * T + k;
            std::vector<Place> places;
            if (d.tracks[t].shown && d.tracks[k].shown)
                places = compare(d.tracks[t], d.tracks[k], d.ticks);
            if (places.empty())
                d.pairs.erase(key);
            else
                d.pairs[key] = std::move(places);
        };
        std::vector<size_t> shown;
        for (size_t t = 0; t < T; ++t)
            if (d.tracks[t].shown) shown.push_back(t);
        if (d.whole) {
            d.pairs.clear();
            for (size_t i = 0; i < shown.size(); ++i)
                for (size_t j = i + 1; j < shown.size(); ++j) compare_pair(shown[i], shown[j]);
            d.whole = false;
            return;
        }
        // Pairs with a changed track: those that show pictures now, and those that had findings.
        std::vector<u64> had;
        for (auto const& [key, places] : d.pairs)
            if (d.changed[key / T] || d.changed[key % T]) had.push_back(key);
        for (u64 key : had) d.pairs.erase(key);
        for (size_t x = 0; x < T; ++x) {
            if (!d.changed[x] || !d.tracks[x].shown)
                continue;
            for (size_t y : shown)
                if (y != x && !(d.changed[y] && y < x))
                    compare_pair(std::min(x, y), std::max(x, y));
        }
        if (d.from == END)
            return;
        // Pairs whose upper track ends before the lower one's last picture, where frame starts
        // changed past that end.
        for (size_t i = 0; i < shown.size(); ++i) {
            TrackCels const& t = d.tracks[shown[i]];
            s64 last = 0;  // the end of t's last cel that shows a picture
            for (size_t c = t.cels.size(); c-- > 0;)
                if (t.looks[c].present) {
                    last = t.starts[c + 1];
                    break;
                }
            for (size_t j = i + 1; j < shown.size(); ++j) {
                size_t const tt = shown[i], k = shown[j];
                s64 const k_end = d.tracks[k].starts.back();
                if (d.changed[tt] || d.changed[k] || k_end >= last || d.to <= k_end || d.from >= last)
                    continue;
                compare_pair(tt, k);
            }
        }
    }

    // Direction `dir`, or track `track` of it; null out of range.
    Dir const* dir_at(int dir) const { return dir >= 0 && size_t(dir) < dirs.size() ? &dirs[size_t(dir)] : nullptr; }
    TrackCels const* track_at(int dir, int track) const {
        Dir const* d = dir_at(dir);
        return d && track >= 0 && size_t(track) < d->tracks.size() ? &d->tracks[size_t(track)] : nullptr;
    }

    void add(Project const& project, Animation const& a, std::vector<AlignIssue>& out) const {
        for (size_t di = 0; di < dirs.size(); ++di) {
            std::vector<PairPlaces> pairs;
            for (auto const& [key, places] : dirs[di].pairs) pairs.push_back({size_t(key / T), size_t(key % T), &places});
            add_findings(project, a, anim, int(di), pairs, out);
        }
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

AlignmentCheck::AlignmentCheck() = default;
AlignmentCheck::~AlignmentCheck() = default;

void AlignmentCheck::clear() {
    state_.reset();
    issues_.clear();
    left_out_ = false;
}

std::vector<AlignIssue> const& AlignmentCheck::update(Project const& project, int anim, InfoFn const& info) {
    issues_.clear();
    left_out_ = false;
    if (anim < 0 || anim >= static_cast<int>(project.animations.size())) {
        state_.reset();
        return issues_;
    }
    Animation const& a = project.animations[size_t(anim)];
    // Shapes the editor never makes (no track, a direction without a list per track, a cel of
    // no time) are checked whole.
    auto whole = [&]() -> std::vector<AlignIssue> const& {
        state_.reset();
        issues_ = check_alignment(project, anim, info, &left_out_);
        return issues_;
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
        for (State::Dir& d : state_->dirs) {
            d.pairs.clear();
            d.whole = true;
        }
        return issues_;
    }
    for (State::Dir& d : state_->dirs) State::compare_dir(d, state_->T);
    state_->add(project, a, issues_);
    return issues_;
}

}  // namespace anim
