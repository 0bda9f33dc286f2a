// What GameWorld shows: playfield tiles with visible patterns and colour sets of their own, so
// the levels' shapes show in the game, the editor's maps and thumbnails; and the sprite frames of
// every object the world uses, in the sprite data layout, so the game draws them and the tools
// decode them. Every value follows a simple rule so that tests can predict the pictures:
//   tile 0 (a cleared playfield) pen 0; tile t (1-8191): pens 0-7 only (a motion object is always in front of them), the pattern
//     by the tile's terrain kind from the board's event and terrain tables (ground: a frame of
//     pen 7 round a checker of pens 3 and 5 with a pen 1 mark whose place follows t; slope:
//     diagonal stripes; wall: bricks; water: waves; bush: dots; other events: a cross)
//   playfield colour set c (0-7): pen 0 black, pens 1-15 of the hue WORLD_HUES[c] rising in
//     brightness with the pen (the playfield colours of bank B1 at 0x7DAC; the block sets 0-2 at
//     0x7EAC take hues 0-2)
//   sprites: SpriteBuilder's full sample (the animation editor's catalogue), then the skater's
//     tables and types 1-5 (the picture screens' objects, type 4 the chaser), every frame of
//     these one column of new pictures from 0x100 up: picture n opaque inside a one-pixel
//     transparent margin with a 4 x 4 block of pen 14 at its top-left, the skater's in pen
//     1 + n % 13 with a bar of pen 13 in column 4 + n / 13 % 8, type t's in pen t; the skater's
//     figure two pictures tall standing on his board (one picture, bottom edge on the object's
//     origin)
//   the board after a wobbly landing: the table at 0x4EAC names, by facing / 2, a list of
//     WOBBLE_STEPS new board frames looping for a turn ahead, the table at 0x4EBC one for a
//     turn back; the 16 lists lie before the table from WOBBLE_LISTS on
//   the figure after a crash: a slide shows the frame of SLIDE_FRAMES by facing; a tumble
//     plays the list TUMBLE_TABLE names by rolling direction, TUMBLE_STEPS new frames looping;
//     the 16 lists from TUMBLE_LISTS on
//   slot 4's effects, one picture each, its bottom edge SIGN_DROP pixels below the origin: a
//     landing sign flashes the SIGN_FLASH_STEPS frames from SIGN_FLASH, then shows the frame of
//     SIGNS by landing result (0-9) and ends on the frame at SIGN_END; the wall and edge effect
//     steps through the WALL_EFFECT_STEPS frames from WALL_EFFECT
//   the map objects' signs, types 92-96 (game_world_map.h): a fixed animation of one frame of
//     one picture of body pen t - 86, looping, at sign_anim(t) (the sign ranges); one sprite
//     piece, no state, no timer, no shape; the town list's (92, 93) stay when the stage changes
//   play palettes (sprite groups 0-3 in play): 15 distinct bright colours
//
//   testsupport::place_world_pictures(rom);   // after the attract and map tables, before the
//                                             // ROM checksums are fixed
#pragma once

#include "board/romzip.h"

namespace testsupport {

// Animation words of the skater's routine (list view) and where the world puts its lists.
inline constexpr u16 SKATER_RIDING = 0x4000, BOARD_RIDING = 0x4F64;  // 16 frames, by facing
inline constexpr u16 PUSH_LISTS = 0x4A80, BOARD_JUMPS = 0x4B40;     // 16 lists, by facing
inline constexpr int PUSH_STEPS = 6, JUMP_STEPS = 8;
inline constexpr u16 NO_HELMET = 0x50FA;   // a blank frame
inline constexpr u16 DANCER_TABLE = 0x5B80;  // the sample's type 31, moved off the per-type words
inline constexpr int BOARD_HEIGHT = 16;    // the figure's bottom edge above the origin
// The board's lists after a wobbly landing: 8 words by facing / 2 at WOBBLE_AHEAD (turn sign
// positive), 8 at WOBBLE_BACK (negative); list k (ahead 0-7, back 8-15) at WOBBLE_LISTS + 6k.
inline constexpr u16 WOBBLE_AHEAD = 0x4EAC, WOBBLE_BACK = 0x4EBC, WOBBLE_LISTS = 0x4E4C;
inline constexpr int WOBBLE_STEPS = 2;
// The figure after a crash: 16 slide frames by facing at SLIDE_FRAMES; 16 words by rolling
// direction at TUMBLE_TABLE, word d naming the tumble list at TUMBLE_LISTS + 2 (TUMBLE_STEPS + 1) d.
inline constexpr u16 SLIDE_FRAMES = 0x4428, TUMBLE_TABLE = 0x4488, TUMBLE_LISTS = 0x45AE;
inline constexpr int TUMBLE_STEPS = 2;
// Object slot 4: the landing sign's flash (frames from SIGN_FLASH on; the sign follows when the
// fourth is reached), its sign by result r at SIGNS + 2r, its end, and the wall and edge effect.
inline constexpr u16 SIGN_FLASH = 0x576A, SIGNS = 0x5772, SIGN_END = 0x5786, WALL_EFFECT = 0x578A;
inline constexpr int SIGN_FLASH_STEPS = 4, WALL_EFFECT_STEPS = 6;
inline constexpr int SIGN_DROP = 32;  // the effects' bottom edge below their origin
// Animation of type t (1-5): two frames looping; the chaser's (4) in the chaser's range.
inline constexpr u16 type_anim(int t) { return t == 4 ? u16(0x5228) : static_cast<u16>(0x5104 + 6 * (t - 1)); }

// The signs of the map objects: types 92-96 and their one-frame animations.
inline constexpr int FIRST_SIGN = 92, LAST_SIGN = 96;
inline constexpr u16 sign_anim(int t) { return static_cast<u16>(0x5B64 + 4 * (t - FIRST_SIGN)); }
inline constexpr u8 sign_pen(int t) { return static_cast<u8>(t - 86); }
inline constexpr int TOWN_SIGNS[2] = {92, 93};  // the town list's, which stay as the stages change

// Hue of playfield colour set c: red, green, blue codes (0-15) at full brightness.
struct Hue {
    int r, g, b;
};
inline constexpr Hue WORLD_HUES[8] = {{3, 11, 4}, {14, 9, 3}, {4, 7, 14}, {11, 4, 13},
                                      {14, 13, 3}, {3, 13, 13}, {14, 4, 4}, {10, 10, 10}};
// The pens of a ground tile: its frame, then the two of its checker.
inline constexpr u8 WORLD_GROUND_PENS[3] = {7, 3, 5};
// The colour word of pen p (0-15) of playfield colour set c.
u16 world_tile_colour(int c, int p);
// Pixel (row, column) of tile t.
u8 world_tile_pixel(RomSet const& rom, int t, int row, int col);

void place_world_pictures(RomSet& rom);

}  // namespace testsupport
