// Where the game draws a map or world object, as its RAM places it, and whether a screenshot
// shows the object's frame there (sprite_at.py judges the picture).
#pragma once

#include "board/board.h"
#include "data/sprites.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

// Object slot arrays of main RAM (words by slot).
inline constexpr u16 OBJ_ANIM = 0x03B0, OBJ_SCREEN_X = 0x0630, OBJ_SCREEN_Y = 0x0670;

inline u16 ram_word(std::vector<u8> const& ram, u16 a) { return static_cast<u16>(ram[a] | ram[a + 1] << 8); }

// The frame object `slot` of `ram` shows and its top-left corner on the screen.
struct PlacedObject {
    u16 anim = 0, frame_word = 0;
    sprites::Frame const* frame = nullptr;
    int x = 0, top = 0;
};

inline PlacedObject placed_object(sprites::SpriteSet const& set, std::vector<u8> const& ram, int slot) {
    PlacedObject p;
    p.anim = ram_word(ram, static_cast<u16>(OBJ_ANIM + 2 * slot));
    p.frame_word = set.anim_view().w(p.anim);
    p.frame = set.frame(p.frame_word);
    if (!p.frame) return p;
    p.x = (ram_word(ram, static_cast<u16>(OBJ_SCREEN_X + 2 * slot)) >> 6 & 0x3FF) + p.frame->left;
    if (p.x > 639) p.x -= 1024;
    int origin = -(ram_word(ram, static_cast<u16>(OBJ_SCREEN_Y + 2 * slot)) >> 6);
    p.top = (origin + p.frame->top) & 0x1FF;
    if (p.top > 415) p.top -= 512;
    return p;
}

// Whether the screenshot `shot` shows `p`'s frame (decoded with the play palettes) at its place,
// within `slack` pixels: sprite_at.py's "ok ..." or what differs. The frame's picture is written
// beside the screenshot.
inline std::string drawn_where_placed(sprites::SpriteSet const& set, GfxSet const& gfx, PlacedObject const& p,
                                      std::string const& shot, int slack) {
    if (!p.frame) return "no frame at " + std::to_string(p.frame_word) + " (animation word " + std::to_string(p.anim) + ")";
    sprites::Frame const& frame = *p.frame;
    std::vector<u32> px = set.render(gfx, frame, set.play_palettes);
    std::string text = std::to_string(frame.right - frame.left) + " " + std::to_string(frame.bottom - frame.top) + "\n";
    for (u32 c : px) {
        char hex[12];
        std::snprintf(hex, sizeof hex, "%08X\n", c);
        text += hex;
    }
    std::string picture = shot + ".frame.txt";
    EXPECT_TRUE(write_text(picture, text));
    std::string result;
    run_python("game/sprite_at.py", {shot, picture, std::to_string(p.x), std::to_string(p.top), std::to_string(slack)},
               &result);
    return result;
}

}  // namespace testsupport
