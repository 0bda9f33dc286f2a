// The board's renderer against the straightforward one in reference_video.cpp: random scenes
// (chains with holds, flips, edges and loops; priorities; scroll, bank and video RAM changes
// between catch-ups; water and bush hiding; tile-code recording; hidden layers) must give the
// same frame buffer, mo_line, mo_last_x and tile codes, frame after frame.
#include "reference_video.h"

#include "support/board_support.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int WATER = 18, BUSH = 11;

// Tiles 0-63 are used by the scenes: 8-15 water, 16-19 bush, the rest ground of which the even
// ones are plain.
RomSet const& scene_set() {
    static RomSet const set = [] {
        RomSet s = testsupport::make_rom_set(testsupport::Fill::zero);
        for (int bank = 0; bank < 8; bank++)
            for (int t = 0; t < 64; t++) {
                size_t code = size_t(bank) << 10 | size_t(t);
                s.main_rom[0x10000 + code] = u8(t >= 8 && t < 16 ? WATER : t >= 16 && t < 20 ? BUSH : 0);
                s.main_rom[0x18000 + code] = u8(t & 1 ? 0x81 : 0x10);
            }
        return s;
    }();
    return set;
}

// Graphics with whole transparent rows, transparent pixels and playfield values on both sides
// of 8, written into the board's decoded set directly.
void random_graphics(GfxSet& g, std::mt19937& rng) {
    for (u8& p : g.tiles) p = u8(rng() & 15);
    for (size_t row = 0; row < g.objects.size() / 16; row++) {
        int kind = rng() % 4;
        for (int i = 0; i < 16; i++) {
            u8& p = g.objects[row * 16 + size_t(i)];
            p = kind == 0 ? 15 : kind == 1 ? u8(rng() & 15) : (rng() % 3 ? 15 : u8(rng() % 15));
        }
    }
    for (size_t row = 0; row < g.chars.size() / 8; row++) {
        bool blank = rng() % 2;
        for (int i = 0; i < 8; i++) g.chars[row * 8 + size_t(i)] = blank ? 0 : u8(rng() & 3);
    }
}

u16 random_cell(std::mt19937& rng) { return u16((rng() & 0xFC00) | (rng() % 64)); }

// One motion-object entry: X anywhere or near the edges, some holds, heights 1-8, any v.
void random_entry(u16* e, std::mt19937& rng, int link) {
    static constexpr int EDGE_X[] = {0, 1, 496, 497, 511, 512, 600, 639, 640, 1009, 1010, 1020, 1023};
    int x = rng() % 2 ? int(rng() % 1024) : EDGE_X[rng() % std::size(EDGE_X)];
    e[0] = u16(rng() & 0xFFC7);
    e[1] = u16((rng() % 5 == 0 ? 0x8000 : 0) | (rng() & 0x7FFF));
    e[2] = u16(x << 6 | (rng() & 0x3F));
    e[3] = u16((rng() & 0xF807) | (link & 0xFF) << 3);
}

void random_chain(Board& b, std::mt19937& rng) {
    int length = rng() % 3 == 0 ? 256 : int(rng() % 120);
    std::vector<int> order(256);
    for (int i = 0; i < 256; i++) order[size_t(i)] = i;
    std::shuffle(order.begin() + 1, order.end(), rng);
    for (int i = 0; i < 256; i++) {
        // The chain runs through `length` entries and ends on one already visited.
        int n = order[size_t(i)];
        int link = i + 1 < length ? order[size_t(i) + 1] : order[rng() % size_t(i + 1)];
        random_entry(&b.mo_ram[4 * n], rng, link);
    }
}

struct Pair {
    testsupport::RecordingLink link_fast, link_ref;
    Board fast{scene_set(), link_fast};
    Board ref{scene_set(), link_ref};

    // Applies the same change to both boards.
    template <class F>
    void both(F f) {
        f(fast);
        f(ref);
    }
    void catch_up(int line) {
        fast.catch_up(line);
        reference::catch_up(ref, line);
    }
    void expect_same(std::string const& where) {
        ASSERT_EQ(fast.rendered_line, ref.rendered_line) << where;
        for (size_t i = 0; i < fast.frame_buffer.size(); i++)
            ASSERT_EQ(fast.frame_buffer[i], ref.frame_buffer[i])
                << where << " x " << i % Board::WIDTH << " y " << i / Board::WIDTH;
        ASSERT_EQ(fast.mo_line, ref.mo_line) << where;
        ASSERT_EQ(fast.mo_last_x, ref.mo_last_x) << where;
        ASSERT_EQ(fast.tile_codes, ref.tile_codes) << where;
    }
};

TEST(VideoEquivalence, RandomScenesRenderAsTheStraightforwardRenderer) {
    auto p = std::make_unique<Pair>();
    std::mt19937 rng(2024);
    std::mt19937 gfx_rng(7);
    random_graphics(p->fast.gfx, gfx_rng);
    p->ref.gfx = p->fast.gfx;
    for (int scene = 0; scene < 24; scene++) {
        std::mt19937 setup(rng());
        p->both([&](Board& b) {
            std::mt19937 r = setup;
            for (auto& half : b.playfield_ram)
                for (u16& w : half) w = random_cell(r);
            for (u16& w : b.alpha_ram) w = r() % 4 ? 0 : u16(r());
            random_chain(b, r);
            b.hide_water = scene % 4 == 1 || scene % 8 == 3;
            b.hide_bushes = scene % 4 == 2 || scene % 8 == 3;
            b.record_tile_codes = scene % 6 == 5;
            b.hide_playfield = scene % 7 == 6;
            b.hide_sprites = scene % 11 == 10;
            b.hide_text = scene % 5 == 4;
            b.ground_filled = false;
            b.hscroll_px = int(r() % 1024);
            b.vscroll_offset = int(r() % 1024) - 512;
            b.tile_banks[0] = int(r() % 16);
            b.tile_banks[1] = int(r() % 16);
        });
        for (int frame = 0; frame < 3; frame++) {
            p->both([](Board& b) { b.begin_line(0); });
            int line = -1;
            while (line < Board::HEIGHT - 1) {
                line = std::min(Board::HEIGHT - 1, line + 1 + int(rng() % 90));
                p->catch_up(line);
                // Changes between catch-ups: scroll and banks, entries (links too), cells, text.
                std::mt19937 change(rng());
                p->both([&](Board& b) {
                    std::mt19937 r = change;
                    switch (r() % 5) {
                    case 0: b.hscroll_px = int(r() % 1024), b.tile_banks[0] = int(r() % 16); break;
                    case 1: b.vscroll_offset = int(r() % 1024) - 512, b.tile_banks[1] = int(r() % 16); break;
                    case 2:
                        for (int k = 0; k < 8; k++) b.mo_ram[r() % 0x400] = u16(r());
                        break;
                    case 3:
                        if (!b.hide_water && !b.hide_bushes)
                            for (int k = 0; k < 32; k++) b.playfield_ram[r() % 2][r() % 0x1000] = random_cell(r);
                        break;
                    default:
                        for (int k = 0; k < 32; k++) b.alpha_ram[r() % 0xC00] = u16(r());
                        break;
                    }
                });
            }
            p->expect_same("scene " + std::to_string(scene) + " frame " + std::to_string(frame));
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
