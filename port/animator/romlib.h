// The game's sprite library: the user's ROM set with its graphics and sprite data, game frames
// drawn in any of the game's palettes, a catalogue of everything in the animation-list area
// that can become an editor animation, and the import of catalogue entries into a project.
#pragma once

#include "animator/animdoc.h"
#include "animator/animimage.h"
#include "board/board.h"
#include "board/romzip.h"
#include "data/sprites.h"

#include <set>
#include <string>
#include <vector>

namespace anim {

// One catalogue entry: frame lists per direction with the addresses of the words holding them.
struct RomEntry {
    u8 kind = 0;          // 0 animation, 1 direction set, 2 direction table, 3 frame range
    std::string key;      // "anim 4448", "set 43C8", "table 4000", "range 4350", "type 12"
    std::string name;
    int category = 12;    // sprites::Category
    u16 address = 0;      // list, table or range start; object types: their first frame word
    int rate = 0;         // ticks per step the game gives it; 0 unknown
    int loop_index = -1;  // frame index the list loops back to; -1 none
    u16 next = 0;         // animations: the list the closing jump leads to; 0 none
    int directions = 1;   // 1 or 16
    std::vector<std::vector<u16>> frames;     // [direction] frame numbers
    std::vector<std::vector<u16>> addresses;  // [direction] CPU address of each frame's word
    std::vector<std::vector<u16>> helmet_frames;     // empty, or shaped like frames
    std::vector<std::vector<u16>> helmet_addresses;  // each frame address + HELMET_OFFSET

    int frame_count() const;
    // "animation", "direction set", "direction table" or "frame range".
    char const* kind_name() const;
};

class RomLib {
public:
    // The animation-list window the catalogue reads (CPU 0x4000-0x5BCB, bank 0x0000 / 0x0400).
    static constexpr u16 WINDOW_START = 0x4000;
    static constexpr u16 WINDOW_END = 0x5BCC;
    // The helmet's copy of the skater lists (0x4000-0x461D) lies this far on.
    static constexpr u16 HELMET_OFFSET = 0x061E;
    static constexpr u16 SKATER_END = 0x461E;

    RomSet rom;
    GfxSet gfx;
    sprites::SpriteSet sprites;  // points at `rom`: a copied library must be loaded again
    std::vector<RomEntry> entries;
    bool loaded = false;
    std::string folder;
    // Changes with every catalogue built, in any library of the process; 0 before the first.
    u64 generation = 0;

    // Loads the ROM set of `folder`, decodes it and builds the catalogue; false with `err`.
    // A set that cannot be read leaves rom, gfx and sprites as they were.
    bool load(std::string const& folder, std::string& err);
    // Rebuilds `entries` from rom and sprites and takes a new generation.
    void build_catalogue();
    // The first entry whose key is exactly `key`; null when none.
    RomEntry const* find(std::string const& key) const;
    // The palette the frame's record chooses; play 0 when unknown or not loaded.
    RomPalette default_palette(u16 frame) const;
    // Draws a frame in a palette; its origin at (pivot_x, pivot_y). False, outputs untouched,
    // when not loaded or the frame is unknown; an empty box gives an empty image.
    bool render(u16 frame, RomPalette palette, Rgba& out, int& pivot_x, int& pivot_y) const;
    // The frame's name in the sprite data; empty when unknown or not loaded.
    std::string frame_name(u16 frame) const;
    // The frame's record while loaded; null otherwise.
    sprites::Frame const* known(u16 frame) const;
};

// What the import of game animations is told.
struct RomImportOptions {
    bool helmet = true;          // a "helmet" track for entries with helmet lists
    int ticks_per_step = 8;      // ticks of each cel when the entry has no rate
    bool game_palette = true;    // each frame in the palette its record chooses
    RomPalette palette;          // every frame's palette otherwise
    int direction = -1;          // only this direction; outside 0..directions-1: all
};

// "%04X".
std::string hex4(unsigned value);
// The id of the project image showing `frame` in `palette`, added when there is none (under
// an id that `avoid` does not hold).
int rom_image(Project& project, RomLib const& lib, u16 frame, RomPalette palette, std::set<int> const& avoid = {});
// "rom " + key, then " dir " + d when d >= 0.
std::string rom_source(RomEntry const& entry, int d);
// Appends one animation made from the entry and returns its index; images it adds take ids
// that `avoid` does not hold.
int import_rom_entry(Project& project, RomLib const& lib, RomEntry const& entry,
                     RomImportOptions const& options, std::set<int> const& avoid = {});

}  // namespace anim
