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

namespace {

constexpr int VBLANK_LINE = 384;
constexpr int MO_ENTRIES = 256;
constexpr int MO_MAX_STEPS = 1024;
constexpr u16 MO_NONE = 0xFFFF;
constexpr int PEN_TEXT = 64;
constexpr int PEN_PLAYFIELD = 128;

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
    while (rendered_line < line) render_line(++rendered_line);
}

void Board::render_line(int y) {
    if (y < 0 || y >= HEIGHT) return;
    u16* row = &frame_buffer[size_t(y) * WIDTH];
    u8 prio[WIDTH];

    // Playfield.
    int r = y + vscroll_offset;
    int map_row = (r >> 3) & 63;
    int py = r & 7;
    bool hiding = hide_water || hide_bushes;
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
    if (hide_playfield) std::fill(row, row + WIDTH, 0);

    // Motion objects: walk the link chain from entry 0.
    std::fill(mo_line.begin(), mo_line.end(), MO_NONE);
    bool visited[MO_ENTRIES] = {};
    int n = 0;
    for (int step = 0; step < MO_MAX_STEPS; step++) {
        visited[n] = true;
        u16 const* e = &mo_ram[4 * n];
        int x0 = (e[1] & 0x8000) ? (mo_last_x + 16) & 0x3FF : e[2] >> 6;
        mo_last_x = x0;
        if (x0 > 639) x0 -= 1024;
        int v = (e[0] >> 6) & 0x1FF;
        int height = ((e[1] >> 11) & 7) + 1;
        int top = (-v - 16 * height) & 0x1FF;
        if (top > 415) top -= 512;
        if (y >= top && y < top + 16 * height && x0 >= -15 && x0 <= WIDTH - 1) {
            int k = (y - top) >> 4;
            int picture = ((((e[0] & 7) << 11) | (e[1] & 0x7FF)) + k) & 0x1FFF;
            u8 const* src = &gfx.objects[size_t(picture) * 256 + ((y - top) & 15) * 16];
            bool flip = e[1] & 0x4000;
            u16 pen_base = u16((((e[3] >> 12) & 3) * 16) | (((e[3] >> 14) & 3) << 12));
            for (int i = 0; i < 16; i++) {
                int p = src[flip ? 15 - i : i];
                int xx = x0 + i;
                if (p == 15 || xx < 0 || xx >= WIDTH) continue;
                mo_line[xx] = u16(p + pen_base);
            }
        }
        int next = (e[3] >> 3) & 0xFF;
        if (visited[next]) break;
        n = next;
    }
    if (!hide_sprites) {
        for (int x = 0; x < WIDTH; x++) {
            u16 m = mo_line[x];
            if (m == MO_NONE) continue;
            // A playfield pixel of value 8-15 stays in front when (MO - PF priority) mod 4 is 0 or 3.
            if ((((m >> 12) + prio[x]) & 2) && (row[x] & 8)) continue;
            row[x] = m & 0xFFF;
        }
    }

    // Alphanumerics cover everything; pixel value 0 is transparent.
    if (!hide_text) {
        u16 const* text = &alpha_ram[(y >> 3) * 64];
        int cy = (y & 7) * 8;
        for (int x = 0; x < WIDTH; x++) {
            u16 w = text[x >> 3];
            int p = gfx.chars[size_t(w & 0x3FF) * 64 + cy + (x & 7)];
            if (p) row[x] = u16(PEN_TEXT + (w >> 13) * 4 + p);
        }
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
