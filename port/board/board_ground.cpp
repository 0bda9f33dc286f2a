// Water and bush hiding: hazard cells are drawn as the plain ground around them, and the
// pixels of neighbouring cells whose pens occur only in the hidden tiles are redrawn too.
//
// Per-tile tables of the main image, one byte per tile code:
//   0x10000 + t  event byte: 18 water, 11 bush, 0 none
//   0x18000 + t  terrain byte: plain ground when bits 0-2 and 7 are clear and it is below 120
#include "board/board.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t EVENT_TABLE = 0x10000;
constexpr size_t TERRAIN_TABLE = 0x18000;
constexpr int EVENT_WATER = 18;
constexpr int EVENT_BUSH = 11;
constexpr int MAP_COLS = 128;
constexpr int MAP_ROWS = 64;
constexpr int CANDIDATE_REACH = 8;  // candidates lie within a 17 x 17 block of the region
constexpr int NEAR_REACH = 2;       // cells within a 5 x 5 block of a hazard are not candidates

int wrap_cell(int row, int col) { return ((row & (MAP_ROWS - 1)) << 7) | (col & (MAP_COLS - 1)); }

u32 cell_hash(int row, int col) { return ((u32(row) * 19349663u) ^ (u32(col) * 73856093u)) >> 4; }

// Tallies of words in order of first appearance.
class Tally {
public:
    Tally() : slot_(0x4000, -1) {}
    void clear() {
        for (auto& e : entries_) slot_[e.first] = -1;
        entries_.clear();
    }
    void add(int word) {
        int& s = slot_[word];
        if (s < 0) {
            s = int(entries_.size());
            entries_.push_back({word, 0});
        }
        entries_[size_t(s)].second++;
    }
    // The word with the highest tally, the earliest listed on ties; -1 when empty.
    int best() const {
        int word = -1, count = 0;
        for (auto const& e : entries_)
            if (e.second > count) word = e.first, count = e.second;
        return word;
    }
    std::vector<std::pair<int, int>> const& entries() const { return entries_; }

private:
    std::vector<int> slot_;
    std::vector<std::pair<int, int>> entries_;
};

}  // namespace

struct Board::GroundWork {
    u8 haz[MAP_CELLS];
    u8 plain[MAP_CELLS];
    u8 nearhaz[MAP_CELLS];
    int mark[MAP_CELLS] = {};
    int stamp = 0;
    u16 count[0x4000];
    Tally tally;
    std::vector<int> region, candidates, list;
};

void Board::GroundWorkDeleter::operator()(GroundWork* w) const { delete w; }

int Board::tile_event(int code) const {
    size_t o = EVENT_TABLE + size_t(code & 0x1FFF);
    return o < rom->main_rom.size() ? rom->main_rom[o] : 0;
}

int Board::tile_terrain(int code) const {
    size_t o = TERRAIN_TABLE + size_t(code & 0x1FFF);
    return o < rom->main_rom.size() ? rom->main_rom[o] : 0;
}

bool Board::plain_floor(u16 word) const {
    int t = tile_code(word);
    int terrain = tile_terrain(t);
    return tile_event(t) == 0 && (terrain & 0x87) == 0 && terrain < 120;
}

bool Board::is_hazard(int code) const {
    int e = tile_event(code);
    return (e == EVENT_WATER && hide_water) || (e == EVENT_BUSH && hide_bushes);
}

void Board::choose_ground() {
    if (!hide_water && !hide_bushes) {
        ground_tile = -1;
        return;
    }
    std::fill(std::begin(ground_fill), std::end(ground_fill), -1);
    std::fill(std::begin(shore_fill), std::end(shore_fill), -1);
    ground_filled = false;
    GroundWork& g = work();
    std::memset(g.count, 0, sizeof g.count);
    int best = -1, best_count = 0;
    for (int k = 0; k <= 48; k++) {
        int r = vscroll_offset + 8 * k;
        for (int m = 0; m <= 64; m++) {
            int c = hscroll_px + 8 * m;
            u16 w = playfield_word(((r >> 3) & 63) * 128 + ((c >> 3) & 127));
            if (!plain_floor(w)) continue;
            int n = ++g.count[w & 0x3FFF];
            if (n > best_count) best = w & 0x3FFF, best_count = n;
        }
    }
    if (best < 0) return;
    if (ground_tile < 0 || g.count[ground_tile & 0x3FFF] * 5 < best_count * 4) ground_tile = best;
}

void Board::fill_ground() {
    ground_filled = true;
    std::memset(hazard_pens, 0, sizeof hazard_pens);
    std::memset(ground_pens, 0, sizeof ground_pens);
    GroundWork& g = work();
    for (int cell = 0; cell < MAP_CELLS; cell++) {
        u16 w = playfield_word(cell);
        g.haz[cell] = is_hazard(tile_code(w));
        g.plain[cell] = !g.haz[cell] && plain_floor(w);
    }
    std::memset(g.nearhaz, 0, sizeof g.nearhaz);
    for (int cell = 0; cell < MAP_CELLS; cell++) {
        if (!g.haz[cell]) continue;
        int row = cell >> 7, col = cell & 127;
        for (int dr = -NEAR_REACH; dr <= NEAR_REACH; dr++)
            for (int dc = -NEAR_REACH; dc <= NEAR_REACH; dc++) g.nearhaz[wrap_cell(row + dr, col + dc)] = 1;
    }

    for (int j = 0; j < MAP_CELLS; j++) {
        if (!g.haz[j] || ground_fill[j] != -1) continue;

        // The region: hazard cells 8-connected to j, breadth first, taken as they are added.
        g.region.assign(1, j);
        ground_fill[j] = 0;
        for (size_t i = 0; i < g.region.size(); i++) {
            int row = g.region[i] >> 7, col = g.region[i] & 127;
            for (int dr = -1; dr <= 1; dr++)
                for (int dc = -1; dc <= 1; dc++) {
                    int nb = wrap_cell(row + dr, col + dc);
                    if (g.haz[nb] && ground_fill[nb] == -1) {
                        ground_fill[nb] = 0;
                        g.region.push_back(nb);
                    }
                }
        }

        // Candidates: plain cells clear of every hazard, near the region.
        g.stamp++;
        g.candidates.clear();
        for (int cell : g.region) {
            int row = cell >> 7, col = cell & 127;
            for (int dr = -CANDIDATE_REACH; dr <= CANDIDATE_REACH; dr++)
                for (int dc = -CANDIDATE_REACH; dc <= CANDIDATE_REACH; dc++) {
                    int nb = wrap_cell(row + dr, col + dc);
                    if (g.mark[nb] == g.stamp) continue;
                    g.mark[nb] = g.stamp;
                    if (g.plain[nb] && !g.nearhaz[nb]) g.candidates.push_back(nb);
                }
        }

        // The fill list: the main word, then its companions (same bank pick and colour,
        // often next to it).
        g.list.clear();
        if (g.candidates.empty()) {
            g.list.push_back(ground_tile >= 0 ? ground_tile : 0);
        } else {
            g.tally.clear();
            for (int c : g.candidates) g.tally.add(playfield_word(c) & 0x3FFF);
            int o = g.tally.best();
            g.list.push_back(o);
            g.stamp++;
            for (int c : g.candidates) g.mark[c] = g.stamp;
            g.tally.clear();
            for (int c : g.candidates) {
                if ((playfield_word(c) & 0x3FFF) != o) continue;
                int row = c >> 7, col = c & 127;
                for (int dr = -1; dr <= 1; dr++)
                    for (int dc = -1; dc <= 1; dc++) {
                        if (!dr && !dc) continue;
                        int nb = wrap_cell(row + dr, col + dc);
                        if (g.mark[nb] != g.stamp) continue;
                        int w = playfield_word(nb) & 0x3FFF;
                        if (w != o && ((w ^ o) & 0x3C00) == 0) g.tally.add(w);
                    }
            }
            int most = 0;
            for (auto const& e : g.tally.entries()) most = std::max(most, e.second);
            int need = most < 9 ? 2 : most / 3;
            for (auto const& e : g.tally.entries())
                if (e.second >= need) g.list.push_back(e.first);
            g.tally.clear();
        }

        // Assign by a hash of the cell's position, so that the fill does not repeat visibly.
        u32 n = u32(g.list.size());
        for (int cell : g.region) {
            int row = cell >> 7, col = cell & 127;
            ground_fill[cell] = g.list[cell_hash(row, col) % n];
            for (int dr = -1; dr <= 1; dr++)
                for (int dc = -1; dc <= 1; dc++) {
                    if (!dr && !dc) continue;
                    int r2 = (row + dr) & (MAP_ROWS - 1), c2 = (col + dc) & (MAP_COLS - 1);
                    int nb = wrap_cell(r2, c2);
                    if (!g.haz[nb] && shore_fill[nb] == -1) shore_fill[nb] = g.list[cell_hash(r2, c2) % n];
                }
        }
        for (int w : g.list) floor_pens(u16(w), false);
    }

    for (int cell = 0; cell < MAP_CELLS; cell++)
        if (g.haz[cell]) floor_pens(playfield_word(cell), true);
    for (int p = 0; p < 128; p++) hazard_only_pens[p] = hazard_pens[p] && !ground_pens[p];
}

int Board::ground_for(int cell) {
    if (!ground_filled) fill_ground();
    if (cell >= 0 && cell < MAP_CELLS && ground_fill[cell] >= 0) return ground_fill[cell];
    if (ground_tile >= 0) return ground_tile;
    return playfield_ram[0][0] & 0x3FFF;
}

int Board::shore_for(int cell) {
    if (!ground_filled) fill_ground();
    return cell >= 0 && cell < MAP_CELLS ? shore_fill[cell] : -1;
}

void Board::floor_pens(u16 word, bool hazard) {
    u8* pens = hazard ? hazard_pens : ground_pens;
    int colour = ((word >> 11) & 7) * 16;
    u8 const* px = &gfx.tiles[size_t(tile_code(word)) * 64];
    for (int i = 0; i < 64; i++) pens[colour + px[i]] = 1;
}

Board::GroundWork& Board::work() {
    if (!work_) work_.reset(new GroundWork);
    return *work_;
}
