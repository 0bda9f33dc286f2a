// Video timing, lazy scanline rendering and palette conversion.
//
// Pens of the 256-entry palette: motion objects 0-63, alphanumerics 64-95, playfield 128-255.
//
// Playfield word (128 x 64 cells of 8 x 8; rows 0-31 in half 1, 32-63 in half 2):
//   fedcba9876543210
//   ------xxxxxxxxxx  tile code bits 0-9
//   -----x----------  high tile bits from tile_banks[1] (set) or tile_banks[0] (clear)
//   --xxx-----------  colour
//   xx--------------  priority
//
// Motion-object entry n, mo_ram[4n .. 4n+3] (main 0x3800 + 8n):
//   word 0  -xxxxxxxxx------  vertical position v     -------------xxx  picture bits 11-13
//   word 1  x---------------  hold: X = previous X + 16
//           -x--------------  horizontal flip
//           --xxx-----------  height - 1, in 16-pixel pictures
//           -----xxxxxxxxxxx  picture bits 0-10
//   word 2  xxxxxxxxxx------  horizontal position X
//   word 3  xx--------------  priority   --xx------------  colour
//           -----xxxxxxxx---  link: next entry
//
// Alphanumeric word (64 x 48 characters of 8 x 8):
//   xxx-------------  colour     ------xxxxxxxxxx  character code
//
// Palette word:
//   xxxx------------  red   ----xxxx--------  green   --------xxxx----  blue
//   ------------xxxx  intensity
#include "board/board.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int VBLANK_LINE = 384;
constexpr int MO_ENTRIES = 256;
constexpr u16 MO_NONE = 0xFFFF;
constexpr int PEN_TEXT = 64;
constexpr int PEN_PLAYFIELD = 128;

// Eight pixels at a time; the compiler maps these onto the target's vector unit (SSE2 on
// x86-64) or plain code.
typedef u16 Px8 __attribute__((vector_size(16)));
typedef u8 Bytes8 __attribute__((vector_size(8)));

Px8 splat(u16 v) { return Px8{v, v, v, v, v, v, v, v}; }
Px8 load(u16 const* p) {
    Px8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store(u16* p, Px8 v) { std::memcpy(p, &v, sizeof v); }
Px8 widen(u8 const* p) {
    Bytes8 b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, Px8);
}
Px8 widen(u64 bytes) {
    Bytes8 b;
    std::memcpy(&b, &bytes, sizeof b);
    return __builtin_convertvector(b, Px8);
}
// a where mask is all ones, else b.
Px8 select(Px8 mask, Px8 a, Px8 b) { return (a & mask) | (b & ~mask); }

}  // namespace

void Board::begin_line(int line) {
    current_line = line;
    if (line == 0) {
        rendered_line = -1;
        if (vscroll_latched >= 0) {
            vscroll_offset = vscroll_latched;
            vscroll_latched = -1;
        }
        choose_ground();
    }
    if (line % 64 != 0 || line > VBLANK_LINE) return;
    if (line > 0 && line < VBLANK_LINE) catch_up(line - 1);
    irq_32v = (irq_enable >> 2) & 1;  // 32V at lines 0, 64, ..., 384
    send_irq_lines();
    if (line == VBLANK_LINE) {
        catch_up(HEIGHT - 1);
        std::copy(std::begin(palette_ram), std::end(palette_ram), std::begin(palette_snapshot));
        irq_vblank = (irq_enable >> 3) & 1;
        send_irq_lines();
        frame_number++;
    }
}

void Board::catch_up(int line) {
    line = std::min(line, HEIGHT - 1);
    if (rendered_line >= line) return;
    // Nothing that the lines read can change while they are drawn, so one decode of the chain
    // serves them all.
    decode_mo_chain();
    while (rendered_line < line) render_line(++rendered_line);
}

// The walk of each line, done once: from entry 0 along the links until an entry already
// visited. An entry's X depends on the lines only through a hold before any entry with its own
// X, which continues from the X the previous line's walk ended with (mo_last_x).
void Board::decode_mo_chain() {
    MoChain& c = mo_chain_;
    bool visited[MO_ENTRIES] = {};
    c.count = 0;
    int x = 0;
    bool own_x = false;
    for (int n = 0;;) {
        visited[n] = true;
        u16 const* e = &mo_ram[4 * n];
        MoEntry& d = c.entries[c.count];
        if (!(e[1] & 0x8000)) {
            x = e[2] >> 6;
            own_x = true;
        } else if (own_x) {
            x = (x + 16) & 0x3FF;
        }
        d.lead = !own_x;
        d.x = s16(x);
        d.position = u8(c.count);
        int v = (e[0] >> 6) & 0x1FF;
        int height = ((e[1] >> 11) & 7) + 1;
        int top = (-v - 16 * height) & 0x1FF;
        if (top > 415) top -= 512;
        d.top = s16(top);
        d.bottom = s16(top + 16 * height);
        d.picture = u16(((e[0] & 7) << 11) | (e[1] & 0x7FF));
        d.flip = e[1] & 0x4000;
        d.pen_base = u16((((e[3] >> 12) & 3) * 16) | (((e[3] >> 14) & 3) << 12));
        c.count++;
        int next = (e[3] >> 3) & 0xFF;
        if (visited[next]) break;
        n = next;
    }
    c.all_hold = !own_x;
    c.last_x = x;
    std::fill(std::begin(c.band_count), std::end(c.band_count), 0);
    for (int j = 0; j < c.count; j++) {
        int lo = std::max<int>(c.entries[j].top, 0);
        int hi = std::min<int>(c.entries[j].bottom, HEIGHT) - 1;
        for (int b = lo >> 4; lo <= hi && b <= hi >> 4; b++) c.band[b][c.band_count[b]++] = u8(j);
    }
}

void Board::render_line(int y) {
    if (y < 0 || y >= HEIGHT) return;
    u16* row = &frame_buffer[size_t(y) * WIDTH];
    u8 prio[WIDTH];
    draw_playfield(y, row, prio);
    if (hide_playfield) std::fill(row, row + WIDTH, 0);
    if (draw_objects(y) && !hide_sprites) merge_objects(row, prio);
    if (!hide_text) draw_text(y, row);
}

// Pixel pens and priority codes of the playfield.
void Board::draw_playfield(int y, u16* row, u8* prio) {
    int r = y + vscroll_offset;
    int map_row = (r >> 3) & 63;
    int py = r & 7;
    bool hiding = hide_water || hide_bushes;
    if (!hiding && !record_tile_codes) {
        // Whole cells into a line that starts at the first cell's column 0, then the visible
        // 512 pixels out of it: the same cell, tile row and pixel for every x.
        constexpr int CELLS = WIDTH / 8 + 1;
        u16 cells[CELLS * 8];
        u8 codes[CELLS * 8];
        u16 const* words = &playfield_ram[map_row >> 5][(map_row & 31) * 128];
        u8 const* rows = gfx.tiles.data() + py * 8;
        int const bank_base[2] = {(tile_banks[0] << 10) & 0x1C00, (tile_banks[1] << 10) & 0x1C00};
        int first = hscroll_px >> 3;
        for (int k = 0; k < CELLS; k++) {
            u16 w = words[(first + k) & 127];
            int code = bank_base[(w >> 10) & 1] | (w & 0x3FF);
            Px8 p = widen(rows + size_t(code) * 64);
            store(&cells[8 * k], p + splat(u16(PEN_PLAYFIELD + ((w >> 11) & 7) * 16)));
            u64 pcode = 0x0101010101010101ull * ((w >> 14) ^ 3u);
            std::memcpy(&codes[8 * k], &pcode, 8);
        }
        int skip = hscroll_px & 7;
        std::memcpy(row, &cells[skip], WIDTH * sizeof *row);
        std::memcpy(prio, &codes[skip], WIDTH);
        return;
    }
    // Hiding and recording decide per pixel.
    if (hiding && !ground_filled) fill_ground();
    int last_col = -1;
    u8 const* pixels = nullptr;       // the drawn tile's row
    u8 const* own = nullptr;          // the cell's own tile's row (shore test)
    int base = 0, own_colour = 0, code = 0, shore = -1;
    u8 pcode = 0;
    for (int x = 0; x < WIDTH; x++) {
        int c = hscroll_px + x;
        int col = (c >> 3) & 127;
        if (col != last_col) {
            last_col = col;
            int cell = map_row * 128 + col;
            u16 w = playfield_word(cell);
            pcode = u8((w >> 14) ^ 3);
            int t = tile_code(w);
            u16 draw = w;
            shore = -1;
            if (hiding) {
                if (is_hazard(t))
                    draw = u16(ground_for(cell));
                else
                    shore = shore_fill[cell];
            }
            own_colour = ((w >> 11) & 7) * 16;
            own = &gfx.tiles[size_t(t) * 64 + py * 8];
            code = tile_code(draw);
            pixels = &gfx.tiles[size_t(code) * 64 + py * 8];
            base = PEN_PLAYFIELD + ((draw >> 11) & 7) * 16;
        }
        int px = c & 7;
        int pen = base + pixels[px];
        int drawn = code;
        if (shore >= 0 && hazard_only_pens[own_colour + own[px]]) {
            u16 s = u16(shore);
            drawn = tile_code(s);
            pen = PEN_PLAYFIELD + ((s >> 11) & 7) * 16 + gfx.tiles[size_t(drawn) * 64 + py * 8 + px];
        }
        row[x] = u16(pen);
        prio[x] = pcode;
        if (record_tile_codes) tile_codes[size_t(y) * WIDTH + x] = u16(drawn);
    }
}

// The line's motion objects into mo_line, in chain order (later entries overwrite earlier
// ones); only the entries of the line's band can reach it. True when any entry is in view.
bool Board::draw_objects(int y) {
    MoChain const& c = mo_chain_;
    std::fill(mo_line.begin() + mo_dirty_lo_, mo_line.begin() + mo_dirty_hi_, MO_NONE);
    int start_x = mo_last_x;
    int lo = WIDTH, hi = 0;
    int band = y >> 4;
    for (int i = 0; i < c.band_count[band]; i++) {
        MoEntry const& d = c.entries[c.band[band][i]];
        if (y < d.top || y >= d.bottom) continue;
        int x0 = d.lead ? (start_x + 16 * (d.position + 1)) & 0x3FF : d.x;
        if (x0 > 639) x0 -= 1024;
        if (x0 < -15 || x0 > WIDTH - 1) continue;
        int dy = y - d.top;
        int picture = (d.picture + (dy >> 4)) & 0x1FFF;
        u8 const* src = &gfx.objects[size_t(picture) * 256 + (dy & 15) * 16];
        lo = std::min(lo, std::max(x0, 0));
        hi = std::max(hi, std::min(x0 + 16, WIDTH));
        if (x0 < 0 || x0 > WIDTH - 16) {
            for (int k = 0; k < 16; k++) {
                int p = src[d.flip ? 15 - k : k];
                int xx = x0 + k;
                if (p == 15 || xx < 0 || xx >= WIDTH) continue;
                mo_line[xx] = u16(p + d.pen_base);
            }
            continue;
        }
        // Wholly on the line: the row (reversed when flipped) over mo_line where not 15.
        u64 a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + 8, 8);
        if (d.flip) {
            u64 t = __builtin_bswap64(a);
            a = __builtin_bswap64(b);
            b = t;
        }
        constexpr u64 CLEAR = 0x0F0F0F0F0F0F0F0Full;
        if (a == CLEAR && b == CLEAR) continue;
        Px8 base = splat(d.pen_base), clear = splat(15);
        u16* dst = &mo_line[size_t(x0)];
        Px8 pa = widen(a), pb = widen(b);
        store(dst, select(Px8(pa == clear), load(dst), pa + base));
        store(dst + 8, select(Px8(pb == clear), load(dst + 8), pb + base));
    }
    mo_last_x = c.all_hold ? (start_x + 16 * c.count) & 0x3FF : c.last_x;
    if (lo >= hi) lo = hi = 0;
    mo_dirty_lo_ = lo;
    mo_dirty_hi_ = hi;
    return hi > lo;
}

// mo_line over the playfield. A playfield pixel of value 8-15 stays in front when
// (MO - PF priority) mod 4 is 0 or 3. Columns outside the written range hold MO_NONE.
void Board::merge_objects(u16* row, u8 const* prio) {
    Px8 none = splat(MO_NONE), zero = splat(0);
    for (int x = mo_dirty_lo_ & ~7; x < mo_dirty_hi_; x += 8) {
        Px8 m = load(&mo_line[size_t(x)]), pf = load(row + x), p = widen(prio + x);
        Px8 behind = Px8((((m >> 12) + p) & splat(2)) != zero) & Px8((pf & splat(8)) != zero);
        store(row + x, select(Px8(m == none) | behind, pf, m & splat(0xFFF)));
    }
}

// Alphanumerics cover everything; pixel value 0 is transparent.
void Board::draw_text(int y, u16* row) {
    u16 const* text = &alpha_ram[(y >> 3) * 64];
    u8 const* rows = gfx.chars.data() + (y & 7) * 8;
    Px8 zero = splat(0);
    for (int col = 0; col < WIDTH / 8; col++) {
        u16 w = text[col];
        u64 bits;
        std::memcpy(&bits, rows + size_t(w & 0x3FF) * 64, 8);
        if (!bits) continue;
        Px8 p = widen(bits);
        u16* dst = row + 8 * col;
        store(dst, select(Px8(p == zero), load(dst), p + splat(u16(PEN_TEXT + (w >> 13) * 4))));
    }
}

u32 Board::raw_rgb(u16 word) {
    static constexpr int intensity_table[16] = {0,   124, 132, 141, 152, 161, 169, 178,
                                                193, 202, 210, 219, 230, 239, 247, 256};
    static constexpr int color_table[16] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 15, 15};
    int i = intensity_table[word & 0xF];
    u32 red = u32(i * color_table[word >> 12]) >> 4;
    u32 green = u32(i * color_table[(word >> 8) & 0xF]) >> 4;
    u32 blue = u32(i * color_table[(word >> 4) & 0xF]) >> 4;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

void Board::frame_rgb(u32* out) const {
    u32 table[256];
    for (int i = 0; i < 256; i++) table[i] = raw_rgb(palette_snapshot[i]);
    u16 const* src = frame_buffer.data();
    size_t n = frame_buffer.size();
    for (size_t i = 0; i + 4 <= n; i += 4) {
        out[i] = table[src[i] & 0xFF];
        out[i + 1] = table[src[i + 1] & 0xFF];
        out[i + 2] = table[src[i + 2] & 0xFF];
        out[i + 3] = table[src[i + 3] & 0xFF];
    }
}
