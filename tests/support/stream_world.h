// The map view streaming on the level world: LevelWorld's image in a logic harness, with a
// full-size town grid (48 cells a row, 24 rows and the four rows the view reads above them)
// and a larger park layout, the real view set-up, strip streamer and half-block decoder, and
// an independent account of which map cell each drawn half-block must show, decoded by the
// level-data library.
//
// Header only, like the logic harness: it links wherever the runtime does.
//
//   testsupport::StreamWorld w;
//   w.init_view(0, 2, 18);      // the town, block column 2 at the left, map row 19 at the top
//   w.frame(0x180, 0x300);      // the camera moves; the streamer runs until nothing is pending
//   EXPECT_EQ(w.mismatches(), std::vector<std::string>{});
#pragma once

#include "data/leveldata.h"
#include "support/level_builder.h"
#include "support/level_world.h"
#include "support/logic_harness.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class StreamWorld {
public:
    static constexpr u16 INIT_MAP_VIEW = 0x4000, DRAW_MAP_STRIP = 0x41CE;
    static constexpr u16 TOWN_MAP = 0x0180, PARK_MAP = 0x1000;
    static constexpr int TOWN_STRIDE = 96, PARK_STRIDE = 32, PARK_LAYOUT = 3;
    static constexpr u16 ALT_POINTER = 0x0040;  // block C of the alternate town bank

    LevelWorld world;
    LogicHarness h;
    LevelSet set;
    s64 sx = 0, sy = 0;  // the camera's scroll without the 16-bit wrap
    int level = 0;

    StreamWorld() {
        auto& im = world.image;
        im.fixed(0xFC74, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
        for (int k = 0; k < 32; ++k) im.fixed8(u16(0xFEE2 + k), u8((k * 5) % 9 - 4));
        const u16 runs[] = {0, 22, 6, 18};  // the half decoder's run continuations
        for (int m = 0; m < 4; ++m) im.fixed16(u16(0xFF02 + 2 * m), runs[m]);

        // Town blocks T0-T5 without ground codes; grid rows -4 to 27 from 0x0000.
        for (int k = 0; k < 6; ++k) {
            BlockSpec b;
            b.top_zone = u8(0x10 + k);
            b.bottom_zone = u8(0x20 + k);
            b.top = ramp_half(u16(0x0120 + 0x80 * k));
            b.bottom = flat_half(u16(0x0410 + k));
            put_block(im, 0x1400, town_block(k), b);
        }
        put_level_map(im, 0, TOWN_MAP, TOWN_STRIDE);
        std::vector<std::vector<u16>> rows(32, std::vector<u16>(48));
        for (int i = 4; i < 32; ++i)
            for (int j = 0; j < 48; ++j) {
                const int cell = i * 48 + j;
                const bool alt = (cell % 37 == 5 && i < 24) || u16(2 * cell) == 0x018C;
                rows[size_t(i)][size_t(j)] = alt ? ALT_POINTER : town_block((i * 5 + j * 3 + (i * j) % 4) % 6);
            }
        // The four rows above the top hold the bottom four, ten cells to the right, so that the
        // view reads the same cells on either side of the wrap.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 48; ++j) rows[size_t(i)][size_t(j)] = rows[size_t(i + 24)][size_t((j + 38) % 48)];
        put_grid(im, 0x2400, 0, TOWN_STRIDE, rows);
        for (int cell = 0; cell < 32 * 48; ++cell)
            if (rows[size_t(cell / 48)][size_t(cell % 48)] == ALT_POINTER) set_town_alt_bit(im, u16(2 * cell));

        // Park 2's layout 3: 16 x 14 cells of the park blocks.
        put_park_layouts(im, 2, 0x7020, {0x0800, 0x0800, 0x0800, PARK_MAP, 0x0800, 0x0800},
                         {4, 4, 4, u8(PARK_STRIDE), 4, 4});
        im.fixed8(u16(0xFE8F + PARK_LAYOUT), PARK_LAYOUT);
        rows.clear();
        for (int i = 0; i < 14; ++i) {
            rows.emplace_back();
            for (int j = 0; j < 16; ++j) rows.back().push_back(u16(0x0010 + 0x200 * ((i * 3 + j * 5) % 8)));
        }
        put_grid(im, 0x0000, PARK_MAP, PARK_STRIDE, rows);

        std::copy(world.rom.main_rom.begin(), world.rom.main_rom.end(), h.rom.main_rom.begin());
        set.rom = &h.rom;
        h.stand_in("F", 0x9152, [] { t11rt::T.r[0] = 0x2B; });  // next_random
        h.stand_in("F", 0xEC20);                                 // draw_map_object
    }

    static u16 town_block(int k) { return u16(0x0400 + 0x200 * k); }

    // init_map_view for level L with block column c at the left and map row r + 1 at the top.
    MainRun init_view(int L, int c, int r) {
        level = L;
        t11rt::T.r[6] = 0x0F00;
        h.select_banks(0x1800, 0x3C00);
        h.set_ram8(logic::ram::layout_override, PARK_LAYOUT);
        h.push_args({u16(L), u16(r + 4), u16(c)});
        auto run = h.call(INIT_MAP_VIEW);
        t11rt::T.r[6] = 0x0F00;
        sx = s64(c) * 0x2000 + 0x2000;
        sy = s64(r) * 0x2000 + 0x1000;
        return run;
    }

    // The camera moves by (dx, dy); the streamer is called until no strip is pending and no step
    // is due (at most four calls). False when it was not done by then.
    bool frame(int dx, int dy) {
        sx += dx;
        sy += dy;
        h.set_ram16(logic::ram::scroll_x, u16(sx));
        h.set_ram16(logic::ram::scroll_y, u16(sy));
        for (int n = 0; n < 4; ++n) {
            t11rt::T.r[6] = 0x0F00;
            if (!h.call(DRAW_MAP_STRIP).finished) return false;
            if (settled()) return true;
        }
        return false;
    }

    bool settled() const {
        return h.ram8(logic::ram::strip_left) == 0 &&
               h.ram16(logic::ram::strip_scroll_y) == u16((sy + 0x800) & 0xF000) &&
               h.ram16(logic::ram::strip_scroll_x) == u16((sx + 0x1000) & 0xE000);
    }

    static s64 floor_div(s64 a, s64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    static int mod(s64 a, int m) { return int(a - floor_div(a, m) * m); }

    // Every drawn half-block whose tiles or zone byte differ from the decoded block of the cell
    // it must show. The drawn area is 8 half-block rows around the camera's row line and 6
    // block columns around its column line; map row and column follow the camera; the town's
    // rows repeat every 24 rows with the columns moved 10 cells to the right.
    std::vector<std::string> mismatches() {
        std::vector<std::string> out;
        const bool town = level == 0;
        const s64 Y = floor_div(sy + 0x800, 0x1000), X = floor_div(sx + 0x1000, 0x2000);
        const u16 map = town ? TOWN_MAP : PARK_MAP;
        const int stride = town ? TOWN_STRIDE : PARK_STRIDE;
        for (s64 hr = Y - 1; hr <= Y + 6; ++hr) {
            const s64 row = floor_div(hr, 2) + 1;
            const s64 wraps = town ? floor_div(row, 24) : 0;
            for (s64 k = X - 1; k <= X + 4; ++k) {
                const u16 address = u16(map + (row - 24 * wraps) * stride + 2 * (k + 10 * wraps));
                const BlockHalf* half = decoded(address, (hr & 1) != 0, out);
                if (!half) continue;
                const int vr = mod(hr, 8), vc = mod(k, 8);
                const u16* page = h.board().playfield_ram[vr >> 2];
                int bad = 0;
                for (int i = 0; i < 128; ++i)
                    bad += page[((vr * 8) & 31) * 128 + i / 16 * 128 + ((vc * 16 + i % 16) & 127)] != half->tiles[size_t(i)];
                const u8 zone = h.ram8(u16(logic::ram::zone_table + vr * 8 + vc));
                if (bad || zone != half->zone)
                    out.push_back("half-block row " + std::to_string(vr) + " column " + std::to_string(vc) +
                                  ": " + std::to_string(bad) + " tiles and zone " + std::to_string(zone) +
                                  " against cell " + std::to_string(address));
            }
        }
        return out;
    }

private:
    std::map<u32, LevelBlock> blocks_;

    const BlockHalf* decoded(u16 address, bool bottom, std::vector<std::string>& out) {
        const u16 map_bank = u16(h.rom.main_rom[0xFEB2 + 2 * level] | h.rom.main_rom[0xFEB3 + 2 * level] << 8);
        const u16 pointer = set.cell_pointer(map_bank, address);
        const bool alt = level == 0 && set.town_cell_alt(address);
        const u32 key = u32(level) << 24 | u32(alt) << 16 | pointer;
        auto it = blocks_.find(key);
        if (it == blocks_.end()) {
            LevelBlock block;
            std::string err;
            if (!set.decode_block(block, level, pointer, alt, err)) {
                out.push_back("cell " + std::to_string(address) + ": " + err);
                return nullptr;
            }
            it = blocks_.emplace(key, std::move(block)).first;
        }
        return bottom ? &it->second.bottom : &it->second.top;
    }
};

}  // namespace testsupport
