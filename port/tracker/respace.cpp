// Respace: patterns re-laid on another row length with every cell kept at its moment in units.
#include "tracker/song.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

namespace tracker {
namespace {

struct Event {
    int channel;
    s64 pos;  // units from the pattern's start
    Cell cell;
};

struct PatternInfo {
    s64 row_length = 0;
    s64 length = 0;  // rows x row length
    bool held = false;
    std::vector<Event> events;
};

bool holds_row_effect(Cell const& c) {
    for (int i = 0; i < 2; ++i) {
        char e = c.effect[i];
        if (std::strchr("ABCDEFGHJQR", e) && e != 0) return true;
        if (e == 'S' && (c.effect_value[i] >> 4) >= 0xB && (c.effect_value[i] >> 4) <= 0xE)
            return true;
    }
    return false;
}

// The delay (1-255) that puts an event `m` units into a row of `r` units exactly, else 0.
int exact_delay(s64 m, s64 r) {
    s64 d = (m * 256 + r - 1) / r;
    if (d < 1 || d > 255 || r * d / 256 != m) return 0;
    return int(d);
}

// Events that need a delay on rows of r units: no two of one channel may share a row, and each
// between rows needs an exact delay; -1 when they do not fit.
int place_events(PatternInfo const& p, s64 r) {
    std::vector<std::pair<int, s64>> cells;
    cells.reserve(p.events.size());
    int delays = 0;
    for (Event const& e : p.events) {
        cells.push_back({e.channel, e.pos / r});
        s64 m = e.pos % r;
        if (m == 0) continue;
        if (!exact_delay(m, r)) return -1;
        ++delays;
    }
    std::sort(cells.begin(), cells.end());
    return std::adjacent_find(cells.begin(), cells.end()) == cells.end() ? delays : -1;
}

// Events that need a delay on rows of r units, or -1 when the pattern does not fit them or the
// song file cannot hold the row length. `too_long` is set when only the 256-row limit stands in
// the way.
int fit(PatternInfo const& p, s64 r, bool* too_long = nullptr) {
    if (r <= 0 || r > MAX_ROW_LENGTH || p.length % r != 0) return -1;
    int delays = place_events(p, r);
    if (delays >= 0 && p.length / r > 256) {
        if (too_long) *too_long = true;
        return -1;
    }
    return delays;
}

s64 pattern_gcd(PatternInfo const& p) {
    s64 g = p.length;
    for (Event const& e : p.events) g = std::gcd(g, e.pos);
    return g;
}

// Row lengths n of at most `start` units with beat / n a power of two or three times one,
// longest first: taken from the quotients, so the search never walks the beat unit by unit.
std::vector<s64> grid_candidates(s64 beat, s64 start) {
    std::vector<s64> out;
    for (s64 q = 1; q <= beat; q *= 2)
        for (s64 f : {q, 3 * q})
            if (beat % f == 0 && beat / f <= start) out.push_back(beat / f);
    std::sort(out.begin(), out.end(), std::greater<s64>());
    return out;
}

std::string plural(s64 n, char const* one, char const* many) { return n == 1 ? one : many; }

}  // namespace

bool respace(Song& song, int rows_per_beat, std::string& message) {
    message.clear();
    for (Pattern const& p : song.patterns)
        for (Cell const& c : p.cells)
            for (int i = 0; i < 2; ++i)
                if (c.effect[i] == 'A' && c.effect_value[i] != 0) {
                    message = "The song changes its speed with the A effect, so how long a row "
                              "lasts depends on where it plays; the rows stay as they are.";
                    return false;
                }

    size_t const n = song.patterns.size();
    std::vector<s64> row_length(n, 0);
    s64 running = song.speed;
    auto walk = [&](size_t from) {
        for (size_t i = from; i < song.order.size(); ++i) {
            s32 o = song.order[i];
            if (o < 0 || size_t(o) >= n) continue;
            Pattern const& p = song.patterns[size_t(o)];
            if (p.speed > 0) running = p.speed;
            s64 len = running;
            if (row_length[size_t(o)] != 0 && row_length[size_t(o)] != len) return false;
            row_length[size_t(o)] = len;
        }
        return true;
    };
    bool same = walk(0);
    if (same && song.restart >= 0 && size_t(song.restart) < song.order.size())
        same = walk(size_t(song.restart));
    if (!same) {
        message = "A pattern plays with different row lengths in different places of the order "
                  "list; the rows stay as they are.";
        return false;
    }

    Song const before = song;
    std::vector<PatternInfo> info(n);
    for (size_t i = 0; i < n; ++i) {
        Pattern const& p = song.patterns[i];
        PatternInfo& pi = info[i];
        if (row_length[i] == 0) row_length[i] = p.speed > 0 ? p.speed : song.speed;
        pi.row_length = row_length[i];
        pi.length = s64(p.rows) * pi.row_length;
        for (int r = 0; r < p.rows; ++r)
            for (int ch = 0; ch < CHANNELS; ++ch) {
                Cell const& c = p.at(r, ch);
                if (c.empty()) continue;
                if (holds_row_effect(c)) pi.held = true;
                pi.events.push_back({ch, r * pi.row_length + c.delay * pi.row_length / 256, c});
            }
    }

    s64 const beat = s64(song.speed) * std::max(song.highlight_beat, 1);
    s64 const bar = s64(song.speed) * std::max(song.highlight_bar, 1);
    std::vector<s64> candidates;
    if (rows_per_beat > 0) {
        candidates = grid_candidates(beat, std::max<s64>(beat / rows_per_beat, 1));
    } else {
        s64 g = 0;
        for (PatternInfo const& pi : info)
            if (!pi.held) g = std::gcd(g, pattern_gcd(pi));
        if (g > 0) candidates.push_back(g);
    }

    int held = 0, too_long = 0;
    for (size_t i = 0; i < n; ++i) {
        PatternInfo const& pi = info[i];
        Pattern& p = song.patterns[i];
        s64 chosen = pi.row_length;
        // The grid asked for would take the notes but not in 256 rows.
        bool limit = false;
        if (pi.held) {
            ++held;
        } else if (!candidates.empty() && fit(pi, candidates[0], &limit) >= 0) {
            chosen = candidates[0];
        } else {
            s64 best = -1, best_cost = 0;
            for (size_t k = 1; k < candidates.size(); ++k) {
                int delays = fit(pi, candidates[k]);
                if (delays < 0) continue;
                s64 cost = pi.length / candidates[k] + 4 * s64(delays);
                if (best < 0 || cost < best_cost) best = candidates[k], best_cost = cost;
            }
            if (best > 0) {
                chosen = best;
            } else if (rows_per_beat <= 0) {
                s64 g = pattern_gcd(pi);
                if (fit(pi, g) >= 0) chosen = g;
            }
        }
        if (chosen == pi.row_length && limit) ++too_long;
        if (chosen != pi.row_length) {
            // Built directly: the row count is at most 256 here, but the old one need not be.
            p.rows = s32(pi.length / chosen);
            p.cells.assign(size_t(p.rows) * CHANNELS, Cell{});
            for (Event const& e : pi.events) {
                Cell& c = p.at(int(e.pos / chosen), e.channel);
                c = e.cell;
                s64 m = e.pos % chosen;
                c.delay = u8(m ? exact_delay(m, chosen) : 0);
            }
            row_length[i] = chosen;
        }
        p.speed = s32(row_length[i]);
    }

    std::map<s64, int> uses;
    for (s32 o : song.order)
        if (o >= 0 && size_t(o) < n) ++uses[row_length[size_t(o)]];
    if (!uses.empty()) {
        s64 most = 0;
        int count = 0;
        for (auto const& [len, c] : uses)
            if (c >= count) most = len, count = c;  // ascending keys: ties go to the longer
        song.speed = s32(most);
        // A highlight the file cannot hold stays, as one that does not divide does.
        if (beat % most == 0 && beat / most <= MAX_HIGHLIGHT)
            song.highlight_beat = s32(std::max<s64>(beat / most, 1));
        if (bar % most == 0 && bar / most <= MAX_HIGHLIGHT)
            song.highlight_bar = s32(std::max<s64>(bar / most, 1));
    }
    if (std::all_of(row_length.begin(), row_length.end(),
                    [&](s64 len) { return len == song.speed; }))
        for (Pattern& p : song.patterns) p.speed = 0;

    std::string kept;  // why patterns keep their rows
    if (held > 0)
        kept = " " + std::to_string(held) + " pattern" + plural(held, " keeps its", "s keep their") +
               " rows: effects there (slides, vibrato, arpeggio, retrigger, cut, delay, loops, jumps) run "
               "from row to row.";
    if (too_long > 0)
        kept += " " + std::to_string(too_long) + " pattern" +
                plural(too_long, " keeps its rows: the new grid would give it",
                       "s keep their rows: the new grid would give them") +
                " more than 256 rows, the most a pattern holds.";
    if (song == before) {
        message = "The rows stay as they are";
        message += size_t(held + too_long) == n ? "." : ": the notes already sit like that.";
        message += kept;
        return true;
    }
    std::vector<bool> in_order(n, false);
    for (s32 o : song.order)
        if (o >= 0 && size_t(o) < n) in_order[size_t(o)] = true;
    std::map<s64, int, std::greater<s64>> lengths;
    s64 delayed = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!in_order[i]) continue;
        ++lengths[row_length[i]];
        for (Cell const& c : song.patterns[i].cells) delayed += c.delay != 0;
    }
    message = "Now ";
    bool first = true;
    char part[96];
    for (auto const& [len, count] : lengths) {
        if (beat % len == 0)
            std::snprintf(part, sizeof part, "%lld rows per beat in %d pattern%s",
                          (long long)(beat / len), count, count == 1 ? "" : "s");
        else
            std::snprintf(part, sizeof part, "rows of %lld units in %d pattern%s",
                          (long long)len, count, count == 1 ? "" : "s");
        if (!first) message += ", ";
        message += part;
        first = false;
    }
    message += ".";
    if (delayed > 0)
        message += " " + std::to_string(delayed) + " cell" +
                   plural(delayed, " plays", "s play") + " between rows (the delay column).";
    message += kept;
    return true;
}

}  // namespace tracker
