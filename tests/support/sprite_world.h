// Sprite data in the layouts the game's tables use, written into a ROM set by SpriteBuilder:
// frames, animation lists, pointer runs and object types at addresses of the fixed table of 53
// named ranges (sprites::anim_ranges). SpriteWorld is a zero-filled ROM set with a builder on
// it, for the animation editor's game library; GameWorld builds its sprites with the same
// builder.
//
// Frames made by `frame()` are one-column records (box -8, -16 to 8, 0) numbered from 0x2000
// up in steps of 8 (or from the number given to the builder); numbers below 0x2000 are free
// for `frame_at`. A frame is only decoded when a word of the list area shows it. Zero words
// are frame number 0, which is never a frame. The direction offsets at F:FDBA are 0, 2, ..., 30.
//
// The object graphics are blank (every pen transparent) until draw_pictures() gives pictures
// visible pixels and the palettes visible colours.
//
// add_sample() fills in a small catalogue that later tests can rely on (keys as RomLib makes
// them; all rates 0 unless given):
//   "table 4000"  skater riding: 16 directions, one frame each, with helmet frames
//   "set 43C8"    skater jumping: 16 pointers to lists of 3 frames (direction 4: 5, its second
//                 frame SAMPLE_JUMP_FRAME with helmet SAMPLE_JUMP_HELMET), with helmet frames
//   "anim 4448"   skater landing: 8 frames looping back to index 6, with helmet frames (a
//                 pointer at 0x4020 makes it a list start)
//   "anim 528C"   car: 4 frames looping to 0, rate 3 (list-mode type 30)
//   "type 31"     dancer: animated directional type, rate 4, 16 lists of 2 frames, no loop
#pragma once

#include "support/level_builder.h"
#include "support/rom_builder.h"

#include <string>
#include <vector>

namespace testsupport {

inline constexpr u16 SAMPLE_JUMP_FRAME = 0x0761;
inline constexpr u16 SAMPLE_JUMP_HELMET = 0x1A17;
inline constexpr u16 HELMET_COPY = 0x061E;  // helmet words lie this far after the skater's

// A jump word to `to`.
inline u16 jump(u16 to) { return static_cast<u16>(0x8000 | to); }

class SpriteBuilder {
public:
    MainImage image;

    // Writes the direction offsets; new frames are numbered from `first_frame` up.
    explicit SpriteBuilder(RomSet& rom, u16 first_frame = 0x2000);
    SpriteBuilder(SpriteBuilder const&) = delete;
    SpriteBuilder& operator=(SpriteBuilder const&) = delete;

    // A new frame record; returns its number.
    u16 frame(u16 picture = 1);
    u16 frame(FrameSpec const& spec);
    std::vector<u16> frames(int count);
    // A frame record under a chosen number (below 0x2000).
    u16 frame_at(u16 number, u16 picture = 1);
    // Words of the list area (list view) from `address` on.
    void words(u16 address, std::vector<u16> const& words);
    // `frames` at `address` closed by a jump back to index `loop`; loop < 0: no closing word.
    void list(u16 address, std::vector<u16> const& frames, int loop = -1);
    // New frames at the helmet copy of every skater word address given.
    void helmet_copy(std::vector<u16> const& addresses);
    // Gives pictures first .. first + count - 1 a visible shape, draw_picture(p, 1 + p % 13),
    // and every palette (play, screen, second player) 15 distinct bright colours.
    void draw_pictures(int first = 1, int count = 64);
    // Picture p opaque inside a one-pixel transparent margin: pen `body` with a 4 x 4 block of
    // pen 14 at its top-left, so a flip shows, and (when `bar` >= 0) column `bar` in pen 13.
    void draw_picture(int p, u8 body, int bar = -1);
    // The play palettes (sprite groups 0-3 in play): 15 distinct bright colours, colour 15
    // transparent.
    void put_play_palettes();
    // Start of the named range (the first of that name); 0 when none.
    static u16 range_start(std::string const& name);

    // The sample catalogue described above.
    void add_sample();
    // The sample grown to every kind in numbers, with pictures 1-64 solid (so every frame is
    // the same opaque 16 x 16 square): 103 animations (100 more of one frame, looping, in the
    // skateboard ranges), 7 direction sets (5 more of pointers to those), 21 direction tables
    // (20 more on the slopes) and 24 entries with helmet frames; the jump's rising helmet,
    // SAMPLE_JUMP_HELMET, sits 6 px right and 3 px up of the helmet frames around it.
    void add_full_sample();

private:
    u16 next_frame_;
};

namespace detail {
struct ZeroRom {
    RomSet rom = make_rom_set(Fill::zero);
};
}  // namespace detail

class SpriteWorld : public detail::ZeroRom, public SpriteBuilder {
public:
    SpriteWorld() : SpriteBuilder(rom) {}

    // Writes the 37 ROM files into `dir`.
    bool write_folder(std::string const& dir, std::string& err) const;
};

}  // namespace testsupport
