// Writes the tests' level world with a town as busy as the game's: 96 x 24 cells of 160
// different blocks in random order, so that next to no two neighbours share a picture, for
// timing the level editor's map view on a whole town (kyx_busy_town <folder>, then kyxedit
// --roms <folder>). The blocks fill the eight pages a block pointer reaches.
#include "support/game_world.h"
#include "support/level_world.h"

#include <cstdio>
#include <random>

using namespace testsupport;

namespace {

constexpr int WIDTH = 96, HEIGHT = 24, BLOCKS = 160;
constexpr u16 BLOCK_BANK = 0x8000, MAP_BANK = 0xA400, MAP_POINTER = 0x0180;
constexpr u16 END = 0x1F00;  // a cell whose block reads as zeros ends the map

// Blobs of terrain tiles over floor placeholders, each half short enough for its length byte.
BlockSpec busy_block(std::mt19937& rng) {
    BlockSpec b;
    do {
        b = BlockSpec();
        for (int k = 0; k < 6; ++k) {
            u16 word = static_cast<u16>(0x100 + rng() % 64 + ((rng() % 4) << 11));
            int x0 = rng() % 12, y0 = rng() % 12, w = 1 + rng() % 6, h = 1 + rng() % 6;
            for (int y = y0; y < std::min(16, y0 + h); ++y)
                for (int x = x0; x < std::min(16, x0 + w); ++x) (y < 8 ? b.top : b.bottom)[(y & 7) * 16 + x] = word;
        }
    } while (greedy_half(b.top).size() > 255 || greedy_half(b.bottom).size() > 255);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: kyx_busy_town <folder>\n");
        return 2;
    }
    GameWorld game;  // the game's program too, so that the editor's colour capture runs on it
    LevelWorld& world = game.levels;
    std::mt19937 rng(87);
    std::vector<u16> pointers;
    u16 at = 0x0010;
    for (int i = 0; i < BLOCKS; ++i) {
        BlockSpec b = busy_block(rng);
        size_t size = block_body(b).size();
        // Within one 8 KB page, and clear of the end cell's block.
        if ((at & 0x1FFF) + size > 0x1F00) at = static_cast<u16>((at & 0xE000) + 0x2010);
        put_block(world.image, BLOCK_BANK, at, b);
        if (!pointers.empty() && at < pointers.back()) {
            std::fprintf(stderr, "kyx_busy_town: the blocks do not fit in their bank\n");
            return 1;
        }
        pointers.push_back(at);
        at = static_cast<u16>((at + size + 2) & ~1);  // even: odd pointers mean another bank
    }
    put_level_banks(world.image, 0, BLOCK_BANK, MAP_BANK, 3, 7);
    put_level_map(world.image, 0, MAP_POINTER, 2 * WIDTH);
    std::vector<std::vector<u16>> rows(HEIGHT + 1, std::vector<u16>(WIDTH, END));
    for (int r = 0; r < HEIGHT; ++r)
        for (int c = 0; c < WIDTH; ++c) rows[r][c] = pointers[rng() % BLOCKS];
    put_grid(world.image, MAP_BANK, MAP_POINTER, 2 * WIDTH, rows);
    // No cell of this town takes its block from the alternate bank: one bit a cell.
    for (u32 i = 0; i < WIDTH * HEIGHT / 8; ++i) world.image.put8(0x15F16 + i, 0);
    // Tile pictures with something to see: every byte of the playfield ROM patterned.
    for (size_t i = 0; i < world.rom.playfield_rom.size(); ++i)
        world.rom.playfield_rom[i] = static_cast<u8>(i * 7 + (i >> 9) * 13);
    std::string err;
    if (!game.write_folder(argv[1], err)) {
        std::fprintf(stderr, "kyx_busy_town: %s\n", err.c_str());
        return 1;
    }
    std::printf("wrote a %d x %d town of %d blocks to %s\n", WIDTH, HEIGHT, BLOCKS, argv[1]);
    return 0;
}
