// Small hand-drawn maps for the piece and prefab extractors: a tile canvas that becomes a
// LevelMap (each cell its own block) over a ROM image holding only the terrain table.
#pragma once

#include "board/romzip.h"
#include "data/leveldata.h"
#include "editor/pieces.h"

#include <vector>

namespace edtest {

// Tile words whose terrain bytes the fixture sets (bank 0).
inline constexpr u16 LEDGE = 0x100, RAMP = 0x101, WALL = 0x102, PIT = 0x103, MARK = 0x104;

// A main image that ends right after the terrain table's first bank; every tile is flat ground
// except the five above.
inline RomSet terrain_rom() {
    RomSet rom;
    int base = LevelSet::rom_bank_offset(0x0800);
    rom.main_rom.assign(base + 0x2000, 0x18);
    rom.main_rom[base + LEDGE] = 0x20;
    rom.main_rom[base + RAMP] = 0x19;
    rom.main_rom[base + WALL] = 0x80;
    rom.main_rom[base + PIT] = 0x08;
    rom.main_rom[base + MARK] = 0x18;
    return rom;
}

// A map of `cw` x `ch` cells drawn tile by tile; word 0 (a floor placeholder) is the
// background.
struct TileCanvas {
    int cw, ch;
    std::vector<u16> tiles;  // (16 cw) x (16 ch)

    TileCanvas(int cells_wide, int cells_high)
        : cw(cells_wide), ch(cells_high), tiles(static_cast<size_t>(256) * cw * ch, 0) {}
    int w() const { return 16 * cw; }
    void set(int x, int y, u16 word) { tiles[static_cast<size_t>(y) * w() + x] = word; }
    void rect(int x, int y, int width, int height, u16 word) {
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) set(x + i, y + j, word);
    }
    LevelMap map(int level = 1) const {
        LevelMap m;
        m.level = level;
        m.width = cw;
        m.height = ch;
        for (int cy = 0; cy < ch; ++cy) {
            for (int cx = 0; cx < cw; ++cx) {
                LevelBlock b;
                for (int r = 0; r < 16; ++r)
                    for (int c = 0; c < 16; ++c) {
                        BlockHalf& h = r < 8 ? b.top : b.bottom;
                        h.tiles[(r & 7) * 16 + c] = tiles[static_cast<size_t>(16 * cy + r) * w() + 16 * cx + c];
                    }
                m.cells.push_back(static_cast<int>(m.blocks.size()));
                m.blocks.push_back(b);
            }
        }
        return m;
    }
};

}  // namespace edtest
