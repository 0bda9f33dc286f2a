// The alignment check: where a track shows the same picture at the same place twice while a
// track drawn over it does not look the same both times. check_alignment goes over one
// animation whole; AlignmentCheck keeps what it found per frame and redoes, after an edit, the
// frames the edit touched.
#include "animator/animexport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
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

// The cel of a list whose span holds `tick`, for lists whose cels all last a tick or more:
// one pass over ascending ticks.
struct Sweep {
    std::vector<Cel> const& cels;
    size_t i = 0;
    s64 start = 0;
    int at(s64 tick) {
        while (i < cels.size() && start + cels[i].ticks <= tick)
            start += cels[i++].ticks;
        return i < cels.size() && tick >= start ? int(i) : -1;
    }
};

}  // namespace

std::vector<AlignIssue> check_alignment(Project const& project, int anim, InfoFn const& info) {
    std::vector<AlignIssue> out;
    if (anim < 0 || anim >= static_cast<int>(project.animations.size()))
        return out;
    Animation const& a = project.animations[size_t(anim)];
    std::unordered_map<int, ImageInfo> infos;
    auto info_of = [&](int id) -> ImageInfo const& {
        auto it = infos.find(id);
        if (it == infos.end())
            it = infos.emplace(id, info ? info(id) : ImageInfo{}).first;
        return it->second;
    };

    for (int d = 0; d < static_cast<int>(a.cels.size()) && !a.tracks.empty(); ++d) {
        auto const& lists = a.cels[size_t(d)];
        std::vector<int> const starts = frame_starts(a, d, true);
        int const frames = static_cast<int>(starts.size()) - 1;
        if (frames <= 0)
            continue;
        int const tracks = static_cast<int>(std::min(a.tracks.size(), lists.size()));

        // looks[t][j], cels[t][j]: what track t shows at frame j, and its cel there (-1 none).
        std::vector<std::vector<Look>> looks(static_cast<size_t>(tracks), std::vector<Look>(static_cast<size_t>(frames)));
        std::vector<std::vector<int>> cel_of(static_cast<size_t>(tracks), std::vector<int>(static_cast<size_t>(frames), -1));
        for (int t = 0; t < tracks; ++t) {
            auto const& cels = lists[size_t(t)];
            bool const regular = std::all_of(cels.begin(), cels.end(), [](Cel const& c) { return c.ticks >= 1; });
            Sweep sweep{cels};
            for (int j = 0; j < frames; ++j) {
                int const c = regular ? sweep.at(starts[size_t(j)]) : cel_at(cels, starts[size_t(j)], nullptr);
                cel_of[size_t(t)][size_t(j)] = c;
                if (c >= 0 && cels[size_t(c)].image != 0)
                    looks[size_t(t)][size_t(j)] = look_of(shown_of(cels[size_t(c)]), info_of(cels[size_t(c)].image));
            }
        }

        for (int t = 0; t < tracks; ++t) {
            // The distinct present looks of t with the frames they are seen at, first seen first.
            std::vector<std::pair<Look, std::vector<int>>> places;
            LookMap<size_t> place_of;
            for (int j = 0; j < frames; ++j) {
                Look const& p = looks[size_t(t)][size_t(j)];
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
                for (int k = t + 1; k < tracks; ++k) {
                    std::vector<int> distinct;  // frames of k's distinct looks, first seen first
                    std::unordered_set<Look, LookHash, LookEq> seen;
                    for (int j : place.second)
                        if (seen.insert(looks[size_t(k)][size_t(j)]).second)
                            distinct.push_back(j);
                    for (size_t i = 1; i < distinct.size(); ++i) {
                        size_t const ja = size_t(distinct[0]), jb = size_t(distinct[i]);
                        out.push_back(make_issue(project, a, anim, d, t, k, starts[ja], starts[jb], cel_of[size_t(k)][ja],
                                                 cel_of[size_t(k)][jb], looks[size_t(k)][ja], looks[size_t(k)][jb]));
                    }
                }
            }
        }
    }
    return out;
}

// ---- The kept check ----
//
// Per direction it keeps a copy of what the check reads of every cel, the frame starts with
// every track's look there, and for every pair of tracks t < k the frames grouped by t's look
// and then by k's look. A group of t's look in which k shows two looks or more holds findings:
// the first of k's looks is the one at the group's first frame, every other one is a finding
// at its own first frame. An edit is found by comparing each cel list with its copy from both
// ends; the frames between the first and the last changed tick are taken out of the groups and
// put back as they are now (from the first changed tick to the end when the durations in
// between changed). A changed image redoes the frames of the cels that show it.

struct AlignmentCheck::State {
    struct Track {
        std::vector<Shown> cels;
        std::vector<s64> starts;  // where each cel starts, then the end: cels.size() + 1 entries
    };
    // Track k's looks at the frames where track t shows one look: the frame ticks of each.
    struct Group {
        LookMap<std::set<s64>> looks;
    };
    struct Dir {
        std::vector<Track> tracks;
        std::vector<s64> ticks;   // frame starts, ascending
        std::vector<Look> looks;  // looks[j * T + t]: track t at frame j
        std::vector<LookMap<Group>> groups;                // by pair t * T + k, t < k: by t's look
        std::vector<std::unordered_set<Group*>> findings;  // the groups of a pair where k has 2 looks or more
    };

    int anim = -1;
    size_t T = 0;
    std::vector<Dir> dirs;
    std::unordered_map<int, ImageInfo> infos;
    InfoFn const* info = nullptr;

    static constexpr s64 END = INT64_MAX;

    ImageInfo const& info_of(int id) {
        auto it = infos.find(id);
        if (it == infos.end())
            it = infos.emplace(id, *info ? (*info)(id) : ImageInfo{}).first;
        return it->second;
    }

    Look look_at(Track const& tr, s64 tick) {
        int const c = cel_index(tr, tick);
        return c < 0 || tr.cels[size_t(c)].image == 0 ? Look{}
                                                       : look_of(tr.cels[size_t(c)], info_of(tr.cels[size_t(c)].image));
    }

    // The last cel of the track that starts at or before `tick` (0 when there is none).
    static size_t last_start(Track const& tr, s64 tick) {
        auto const end = tr.starts.begin() + static_cast<long>(tr.cels.size());
        auto it = std::upper_bound(tr.starts.begin(), end, tick);
        return it == tr.starts.begin() ? 0 : size_t(it - tr.starts.begin()) - 1;
    }

    // The cel whose span holds `tick`, or -1.
    static int cel_index(Track const& tr, s64 tick) {
        size_t const c = last_start(tr, tick);
        return c < tr.cels.size() && tr.starts[c] <= tick && tick < tr.starts[c + 1] ? int(c) : -1;
    }

    // Adds (or with `add` false takes out) frame j's looks to the groups of every pair.
    void file(Dir& d, size_t j, bool add) {
        s64 const tick = d.ticks[j];
        for (size_t t = 0; t < T; ++t) {
            Look const& lt = d.looks[j * T + t];
            if (!lt.present)
                continue;
            for (size_t k = t + 1; k < T; ++k) {
                Look const& lk = d.looks[j * T + k];
                auto& groups = d.groups[t * T + k];
                auto& findings = d.findings[t * T + k];
                if (add) {
                    Group& g = groups[lt];
                    std::set<s64>& at = g.looks[lk];
                    at.insert(tick);
                    if (at.size() == 1 && g.looks.size() == 2)
                        findings.insert(&g);
                    continue;
                }
                auto git = groups.find(lt);
                if (git == groups.end())
                    continue;
                Group& g = git->second;
                auto lit = g.looks.find(lk);
                if (lit == g.looks.end())
                    continue;
                lit->second.erase(tick);
                if (!lit->second.empty())
                    continue;
                g.looks.erase(lit);
                if (g.looks.size() < 2)
                    findings.erase(&g);
                if (g.looks.empty())
                    groups.erase(git);
            }
        }
    }

    // Frames [j0, j1): taken out, looks taken again, put back.
    void refresh(Dir& d, size_t j0, size_t j1) {
        for (size_t j = j0; j < j1; ++j) {
            file(d, j, false);
            for (size_t t = 0; t < T; ++t) d.looks[j * T + t] = look_at(d.tracks[t], d.ticks[j]);
            file(d, j, true);
        }
    }

    // The frames starting in [from, to) made again from the cel lists: some may be new, some gone.
    void remake(Dir& d, s64 from, s64 to) {
        size_t const j0 = size_t(std::lower_bound(d.ticks.begin(), d.ticks.end(), from) - d.ticks.begin());
        size_t const j1 = to == END ? d.ticks.size()
                                    : size_t(std::lower_bound(d.ticks.begin(), d.ticks.end(), to) - d.ticks.begin());
        for (size_t j = j0; j < j1; ++j) file(d, j, false);
        std::vector<s64> ticks;
        for (Track const& tr : d.tracks) {
            auto const end = tr.starts.begin() + static_cast<long>(tr.cels.size());
            for (auto it = std::lower_bound(tr.starts.begin(), end, from); it != end && *it < to && *it < INT_MAX; ++it)
                ticks.push_back(*it);
        }
        std::sort(ticks.begin(), ticks.end());
        ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
        std::vector<Look> looks(ticks.size() * T);
        for (size_t t = 0; t < T; ++t) {
            Track const& tr = d.tracks[t];
            size_t c = ticks.empty() ? 0 : last_start(tr, ticks[0]);
            for (size_t j = 0; j < ticks.size(); ++j) {
                while (c < tr.cels.size() && tr.starts[c + 1] <= ticks[j]) ++c;
                if (c < tr.cels.size() && tr.starts[c] <= ticks[j] && tr.cels[c].image != 0)
                    looks[j * T + t] = look_of(tr.cels[c], info_of(tr.cels[c].image));
            }
        }
        d.ticks.erase(d.ticks.begin() + long(j0), d.ticks.begin() + long(j1));
        d.ticks.insert(d.ticks.begin() + long(j0), ticks.begin(), ticks.end());
        d.looks.erase(d.looks.begin() + long(j0 * T), d.looks.begin() + long(j1 * T));
        d.looks.insert(d.looks.begin() + long(j0 * T), looks.begin(), looks.end());
        for (size_t j = j0; j < j0 + ticks.size(); ++j) file(d, j, true);
    }

    // Replaces track `tr`'s copy by `cels` where they differ; the ticks whose frames that
    // changes through [from, to) (to END when the durations in between changed). False for a
    // list the kept check cannot hold (a cel shorter than a tick).
    static bool take(Track& tr, std::vector<Cel> const& cels, s64& from, s64& to) {
        size_t const n_old = tr.cels.size(), n_new = cels.size();
        size_t p = 0;
        while (p < n_old && p < n_new && tr.cels[p] == shown_of(cels[p])) ++p;
        if (p == n_old && p == n_new)
            return true;
        size_t s = 0;
        while (s < n_old - p && s < n_new - p && tr.cels[n_old - 1 - s] == shown_of(cels[n_new - 1 - s])) ++s;
        std::vector<Shown> region;
        std::vector<s64> starts;
        s64 const begin = tr.starts[p];
        s64 at = begin;
        for (size_t i = p; i < n_new - s; ++i) {
            region.push_back(shown_of(cels[i]));
            if (region.back().ticks < 1)
                return false;
            starts.push_back(at);
            at += region.back().ticks;
        }
        s64 const delta = (at - begin) - (tr.starts[n_old - s] - begin);
        tr.cels.erase(tr.cels.begin() + long(p), tr.cels.begin() + long(n_old - s));
        tr.cels.insert(tr.cels.begin() + long(p), region.begin(), region.end());
        tr.starts.erase(tr.starts.begin() + long(p), tr.starts.begin() + long(n_old - s));
        tr.starts.insert(tr.starts.begin() + long(p), starts.begin(), starts.end());
        if (delta != 0)
            for (size_t i = p + region.size(); i < tr.starts.size(); ++i) tr.starts[i] += delta;
        from = std::min(from, begin);
        to = delta != 0 ? END : std::max(to, at);
        return true;
    }

    // Brings direction d up to `lists`, with the images of `changed` drawn anew; false as take.
    bool update_dir(Dir& d, std::vector<std::vector<Cel>> const& lists, std::unordered_set<int> const& changed) {
        s64 from = END, to = 0;
        for (size_t t = 0; t < T; ++t)
            if (!take(d.tracks[t], lists[t], from, to))
                return false;
        if (from != END)
            remake(d, from, to);
        if (changed.empty())
            return true;
        // Frames of cels showing a changed image, outside what was made again.
        std::vector<std::pair<s64, s64>> spans;
        for (Track const& tr : d.tracks)
            for (size_t c = 0; c < tr.cels.size(); ++c)
                if (changed.count(tr.cels[c].image))
                    spans.push_back({tr.starts[c], tr.starts[c + 1]});
        std::sort(spans.begin(), spans.end());
        s64 done = 0;  // frames below it are refreshed already
        for (auto [lo, hi] : spans) {
            lo = std::max(lo, done);
            if (hi <= lo)
                continue;
            auto const first = std::lower_bound(d.ticks.begin(), d.ticks.end(), lo);
            auto const last = std::lower_bound(first, d.ticks.end(), hi);
            for (auto j = first; j != last; ++j) {
                size_t const at = size_t(j - d.ticks.begin());
                if (*j < from || *j >= to) refresh(d, at, at + 1);
            }
            done = hi;
        }
        return true;
    }

    void add_findings(Project const& project, Animation const& a, std::vector<AlignIssue>& out) {
        for (size_t di = 0; di < dirs.size(); ++di) {
            Dir const& d = dirs[di];
            struct Held {
                size_t t, k;
                s64 first;
                Group const* group;
            };
            std::vector<Held> held;
            for (size_t t = 0; t < T; ++t)
                for (size_t k = t + 1; k < T; ++k)
                    for (Group const* g : d.findings[t * T + k]) {
                        s64 first = END;
                        for (auto const& [look, at] : g->looks) first = std::min(first, *at.begin());
                        held.push_back({t, k, first, g});
                    }
            std::sort(held.begin(), held.end(), [](Held const& x, Held const& y) {
                return std::tie(x.t, x.first, x.k) < std::tie(y.t, y.first, y.k);
            });
            for (Held const& h : held) {
                std::vector<s64> firsts;  // k's looks by the tick they are first seen at
                for (auto const& [look, at] : h.group->looks) firsts.push_back(*at.begin());
                std::sort(firsts.begin(), firsts.end());
                Track const& track = d.tracks[h.k];
                auto look_at_tick = [&](s64 tick) -> Look const& {
                    size_t const j = size_t(std::lower_bound(d.ticks.begin(), d.ticks.end(), tick) - d.ticks.begin());
                    return d.looks[j * T + h.k];
                };
                for (size_t i = 1; i < firsts.size(); ++i)
                    out.push_back(make_issue(project, a, anim, int(di), int(h.t), int(h.k), int(firsts[0]), int(firsts[i]),
                                             cel_index(track, firsts[0]), cel_index(track, firsts[i]),
                                             look_at_tick(firsts[0]), look_at_tick(firsts[i])));
            }
        }
    }
};

bool AlignmentCheck::holds(int anim) const { return state_ && state_->anim == anim && anim >= 0; }

int AlignmentCheck::length(int dir) const {
    if (!state_ || dir < 0 || size_t(dir) >= state_->dirs.size())
        return 0;
    s64 end = 0;
    for (State::Track const& tr : state_->dirs[size_t(dir)].tracks) end = std::max(end, tr.starts.back());
    return static_cast<int>(std::min<s64>(end, INT_MAX));
}

int AlignmentCheck::cel_count(int dir, int track) const {
    if (!state_ || dir < 0 || size_t(dir) >= state_->dirs.size() || track < 0 ||
        size_t(track) >= state_->dirs[size_t(dir)].tracks.size())
        return 0;
    return static_cast<int>(state_->dirs[size_t(dir)].tracks[size_t(track)].cels.size());
}

int AlignmentCheck::cel_at(int dir, int track, int tick, int* start) const {
    if (!state_ || dir < 0 || size_t(dir) >= state_->dirs.size() || track < 0 ||
        size_t(track) >= state_->dirs[size_t(dir)].tracks.size())
        return -1;
    State::Track const& tr = state_->dirs[size_t(dir)].tracks[size_t(track)];
    int const c = State::cel_index(tr, tick);
    if (c >= 0 && start)
        *start = static_cast<int>(std::min<s64>(tr.starts[size_t(c)], INT_MAX));
    return c;
}

int AlignmentCheck::cel_start(int dir, int track, int i) const {
    if (!state_ || dir < 0 || size_t(dir) >= state_->dirs.size() || track < 0 ||
        size_t(track) >= state_->dirs[size_t(dir)].tracks.size())
        return 0;
    State::Track const& tr = state_->dirs[size_t(dir)].tracks[size_t(track)];
    size_t const at = std::min(size_t(std::max(i, 0)), tr.cels.size());
    return static_cast<int>(std::min<s64>(tr.starts[at], INT_MAX));
}

int AlignmentCheck::frame_at(int dir, int tick) const {
    if (!state_ || dir < 0 || size_t(dir) >= state_->dirs.size())
        return -1;
    std::vector<s64> const& ticks = state_->dirs[size_t(dir)].ticks;
    auto const it = std::upper_bound(ticks.begin(), ticks.end(), s64(tick));
    return it == ticks.begin() ? -1 : static_cast<int>(*std::prev(it));
}

AlignmentCheck::AlignmentCheck() = default;
AlignmentCheck::~AlignmentCheck() = default;

void AlignmentCheck::clear() {
    state_.reset();
    issues_.clear();
}

std::vector<AlignIssue> const& AlignmentCheck::update(Project const& project, int anim, InfoFn const& info) {
    issues_.clear();
    if (anim < 0 || anim >= static_cast<int>(project.animations.size())) {
        state_.reset();
        return issues_;
    }
    Animation const& a = project.animations[size_t(anim)];
    // Shapes the editor never makes (no track, a direction without a list per track) are
    // checked whole.
    bool const regular = !a.tracks.empty() && std::all_of(a.cels.begin(), a.cels.end(), [&](auto const& lists) {
        return lists.size() == a.tracks.size();
    });
    if (!regular) {
        state_.reset();
        issues_ = check_alignment(project, anim, info);
        return issues_;
    }
    std::unordered_set<int> changed;
    bool const fresh =
        !state_ || state_->anim != anim || state_->T != a.tracks.size() || state_->dirs.size() != a.cels.size();
    if (fresh) {
        state_ = std::make_unique<State>();
        state_->anim = anim;
        state_->T = a.tracks.size();
        state_->dirs.resize(a.cels.size());
        for (State::Dir& d : state_->dirs) {
            d.tracks.assign(state_->T, State::Track{{}, {0}});
            d.groups.resize(state_->T * state_->T);
            d.findings.resize(state_->T * state_->T);
        }
    } else {
        for (auto& [id, known] : state_->infos) {
            ImageInfo now = info ? info(id) : ImageInfo{};
            if (!same_info(now, known)) {
                known = now;
                changed.insert(id);
            }
        }
    }
    state_->info = &info;
    for (size_t d = 0; d < state_->dirs.size(); ++d)
        if (!state_->update_dir(state_->dirs[d], a.cels[d], changed)) {
            state_.reset();
            issues_ = check_alignment(project, anim, info);
            return issues_;
        }
    state_->info = nullptr;
    state_->add_findings(project, a, issues_);
    return issues_;
}

}  // namespace anim
