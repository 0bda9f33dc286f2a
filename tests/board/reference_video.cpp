#include "reference_video.h"

#include <algorithm>

namespace reference {

namespace {

constexpr int WIDTH = Board::WIDTH;
constexpr int MO_ENTRIES = 256;
constexpr int MO_MAX_STEPS = 1024;
constexpr u16 MO_NONE = 0xFFFF;
constexpr int PEN_TEXT = 64;
constexpr int PEN_PLAYFIELD = 128;

bool is_hazard(Board const& b, int code) {
    int e = b.tile_event(code);
    return (e == 18 && b.hide_water) || (e == 11 && b.hide_bushes);
}

}  // namespace

void catch_up(Board& b, int line) {
    line = std::min(line, Board::HEIGHT - 1);
    while (b.rendered_line < line) render_line(b, ++b.rendered_line);
}

void render_line(Board& b, int y) {
    if (y < 0 || y >= Board::HEIGHT) return;
    u16* row = &b.frame_buffer[size_t(y) * WIDTH];
    u8 prio[WIDTH];

    // Playfield.
    int r = y + b.vscroll_offset;
    int map_row = (r >> 3) & 63;
    int py = r & 7;
    bool hiding = b.hide_water || b.hide_bushes;
    if (hiding && !b.ground_filled) b.fill_ground();
    int last_col = -1;
    u8 const* pixels = nullptr;
    u8 const* own = nullptr;
    int base = 0, own_colour = 0, code = 0, shore = -1;
    u8 pcode = 0;
    for (int x = 0; x < WIDTH; x++) {
        int c = b.hscroll_px + x;
        int col = (c >> 3) & 127;
        if (col != last_col) {
            last_col = col;
            int cell = map_row * 128 + col;
            u16 w = b.playfield_word(cell);
            pcode = u8((w >> 14) ^ 3);
            int t = b.tile_code(w);
            u16 draw = w;
            shore = -1;
            if (hiding) {
                if (is_hazard(b, t))
                    draw = u16(b.ground_for(cell));
                else
                    shore = b.shore_fill[cell];
            }
            own_colour = ((w >> 11) & 7) * 16;
            own = &b.gfx.tiles[size_t(t) * 64 + py * 8];
            code = b.tile_code(draw);
            pixels = &b.gfx.tiles[size_t(code) * 64 + py * 8];
            base = PEN_PLAYFIELD + ((draw >> 11) & 7) * 16;
        }
        int px = c & 7;
        int pen = base + pixels[px];
        int drawn = code;
        if (shore >= 0 && b.hazard_only_pens[own_colour + own[px]]) {
            u16 s = u16(shore);
            drawn = b.tile_code(s);
            pen = PEN_PLAYFIELD + ((s >> 11) & 7) * 16 + b.gfx.tiles[size_t(drawn) * 64 + py * 8 + px];
        }
        row[x] = u16(pen);
        prio[x] = pcode;
        if (b.record_tile_codes) b.tile_codes[size_t(y) * WIDTH + x] = u16(drawn);
    }
    if (b.hide_playfield) std::fill(row, row + WIDTH, 0);

    // Motion objects: walk the link chain from entry 0.
    std::fill(b.mo_line.begin(), b.mo_line.end(), MO_NONE);
    bool visited[MO_ENTRIES] = {};
    int n = 0;
    for (int step = 0; step < MO_MAX_STEPS; step++) {
        visited[n] = true;
        u16 const* e = &b.mo_ram[4 * n];
        int x0 = (e[1] & 0x8000) ? (b.mo_last_x + 16) & 0x3FF : e[2] >> 6;
        b.mo_last_x = x0;
        if (x0 > 639) x0 -= 1024;
        int v = (e[0] >> 6) & 0x1FF;
        int height = ((e[1] >> 11) & 7) + 1;
        int top = (-v - 16 * height) & 0x1FF;
        if (top > 415) top -= 512;
        if (y >= top && y < top + 16 * height && x0 >= -15 && x0 <= WIDTH - 1) {
            int k = (y - top) >> 4;
            int picture = ((((e[0] & 7) << 11) | (e[1] & 0x7FF)) + k) & 0x1FFF;
            u8 const* src = &b.gfx.objects[size_t(picture) * 256 + ((y - top) & 15) * 16];
            bool flip = e[1] & 0x4000;
            u16 pen_base = u16((((e[3] >> 12) & 3) * 16) | (((e[3] >> 14) & 3) << 12));
            for (int i = 0; i < 16; i++) {
                int p = src[flip ? 15 - i : i];
                int xx = x0 + i;
                if (p == 15 || xx < 0 || xx >= WIDTH) continue;
                b.mo_line[xx] = u16(p + pen_base);
            }
        }
        int next = (e[3] >> 3) & 0xFF;
        if (visited[next]) break;
        n = next;
    }
    if (!b.hide_sprites) {
        for (int x = 0; x < WIDTH; x++) {
            u16 m = b.mo_line[x];
            if (m == MO_NONE) continue;
            if ((((m >> 12) + prio[x]) & 2) && (row[x] & 8)) continue;
            row[x] = m & 0xFFF;
        }
    }

    // Alphanumerics.
    if (!b.hide_text) {
        u16 const* text = &b.alpha_ram[(y >> 3) * 64];
        int cy = (y & 7) * 8;
        for (int x = 0; x < WIDTH; x++) {
            u16 w = text[x >> 3];
            int p = b.gfx.chars[size_t(w & 0x3FF) * 64 + cy + (x & 7)];
            if (p) row[x] = u16(PEN_TEXT + (w >> 13) * 4 + p);
        }
    }
}

}  // namespace reference
