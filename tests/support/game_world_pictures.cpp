#include "support/game_world_pictures.h"

#include "support/board_support.h"
#include "support/level_builder.h"
#include "support/main_image.h"
#include "support/sprite_world.h"

namespace testsupport {
namespace {

constexpr u16 PAGE_B1 = 0x1C00;

enum class Terrain { ground, slope, wall, water, bush, event };

// The board's per-tile tables: event byte at 0x10000 + t, terrain byte at 0x18000 + t.
Terrain terrain_kind(RomSet const& rom, int t) {
    auto at = [&](size_t o) { return o < rom.main_rom.size() ? rom.main_rom[o] : u8(0); };
    u8 event = at(0x10000 + size_t(t)), terrain = at(0x18000 + size_t(t));
    if (event == 18) return Terrain::water;
    if (event == 11) return Terrain::bush;
    if (event) return Terrain::event;
    if ((terrain & 7) == 7) return Terrain::wall;
    return terrain & 7 ? Terrain::slope : Terrain::ground;
}

void place_tiles(RomSet& rom) {
    for (int t = 0; t < GfxSet::TILE_COUNT; ++t) {
        u8 px[64];
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) px[r * 8 + c] = world_tile_pixel(rom, t, r, c);
        put_tile(rom, t, px);
    }
}

void place_tile_colours(RomSet& rom) {
    MainImage image(rom);
    for (int c = 0; c < 8; ++c)
        for (int p = 0; p < 16; ++p) image.window16(PAGE_B1, static_cast<u16>(0x7DAC + 2 * (16 * c + p)), world_tile_colour(c, p));
    for (int s = 0; s < 3; ++s)
        for (int p = 0; p < 16; ++p) image.window16(PAGE_B1, static_cast<u16>(0x7EAC + 2 * (16 * s + p)), world_tile_colour(s, p));
}

// ---- Sprites ------------------------------------------------------------------------------

constexpr u16 FIRST_PICTURE = 0x100;  // pictures of the world's own frames; the sample's are 1-64

class Pictures {
public:
    explicit Pictures(SpriteBuilder& b) : b_(b) {}

    // A one-column frame of `rows` new pictures whose bottom edge lies `lift` pixels above the
    // origin.
    u16 frame(int rows, s8 lift) {
        u16 first = next_;
        for (int k = 0; k < rows; ++k, ++next_) b_.draw_picture(next_, static_cast<u8>(1 + next_ % 13), 4 + next_ / 13 % 8);
        FrameSpec f = simple_frame(first);
        f.shared_y = lift;
        f.columns[0].word = static_cast<u16>(f.columns[0].word | (rows - 1) << 11);
        return b_.frame(f);
    }
    std::vector<u16> frames(int count, int rows, s8 lift) {
        std::vector<u16> out;
        for (int i = 0; i < count; ++i) out.push_back(frame(rows, lift));
        return out;
    }
    // A one-picture frame of body pen `pen` without a bar.
    u16 plain(u8 pen) {
        b_.draw_picture(next_, pen);
        return b_.frame(next_++);
    }
    // A frame of one fully transparent picture.
    u16 blank() {
        fill_object(b_.image.rom(), next_, 15);
        return b_.frame(next_++);
    }

private:
    SpriteBuilder& b_;
    u16 next_ = FIRST_PICTURE;
};

// The skater's figure (two pictures tall, standing on the board) and board (one picture), in
// the tables of the skater's animation routine. Jump and push-off lists run on without a closing
// jump, as the routine counts their steps itself.
void place_skater(SpriteBuilder& b, Pictures& pics) {
    b.words(SKATER_RIDING, pics.frames(16, 2, BOARD_HEIGHT));
    b.words(BOARD_RIDING, pics.frames(16, 1, 0));
    b.words(0x42B0, pics.frames(16, 2, BOARD_HEIGHT));  // hard turns, crouching
    b.words(0x4E1C, pics.frames(16, 1, 0));
    std::vector<u16> pushes, board_jumps;
    for (int d = 0; d < 16; ++d) {
        u16 push = static_cast<u16>(PUSH_LISTS + 2 * PUSH_STEPS * d), jump = static_cast<u16>(BOARD_JUMPS + 2 * JUMP_STEPS * d);
        b.words(push, pics.frames(PUSH_STEPS, 2, BOARD_HEIGHT));
        b.words(jump, pics.frames(JUMP_STEPS, 1, 0));
        pushes.push_back(push);
        board_jumps.push_back(jump);
    }
    b.words(0x4330, pushes);
    b.words(0x4F44, board_jumps);
    // The sample's figure jump lists end at 0x43B4; the last runs on into frames up to the
    // pointers at 0x43C8.
    b.words(0x43B4, pics.frames(10, 2, BOARD_HEIGHT));
    std::vector<u16> tail;
    for (u16 a = 0x43B4; a < 0x43C8; a = static_cast<u16>(a + 2)) tail.push_back(a);
    b.helmet_copy(tail);
    // No helmet, and the ground point after a fall: a blank frame, and the word after it too.
    u16 blank = pics.blank();
    b.words(NO_HELMET - 2, {blank, blank});
}

// Object types 1-5: one piece each, an animation of two frames of body pen t looping; type 4
// (the chaser) in the chaser's range. The picture screens' slots 0-4 hold types 1-5.
void place_types(SpriteBuilder& b, Pictures& pics) {
    MainImage& image = b.image;
    std::vector<u16> anims;
    for (int t = 1; t <= 5; ++t) {
        u16 at = type_anim(t);
        b.list(at, {pics.plain(static_cast<u8>(t)), pics.plain(static_cast<u8>(t))}, 0);
        // Only these fields: the chaser's others are the map objects'.
        image.view(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x5C96 + t), {1});
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x5F7C + 2 * t), at);
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x6046 + 2 * t), at);
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x5BCC + 2 * t), 0x0800);
        anims.push_back(at);
    }
    // Which list the sprite pieces are built in follows the screen y: list 0 takes y from
    // 0x4F80 less the type's word up, list 1 up to 0x5080.
    image.fixed(0xFD7C, {0x02, 0x04, 0x08, 0x10, 0x20, 0x40});
    // Picture screens: screen 0 shows slots 0-1, screen 1 slots 0-2.
    image.fixed(0xFF2A, {1, 2});
    for (int s = 0; s < 5; ++s) {
        image.view(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x7D94 + s), {static_cast<u8>(1 + s)});
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x7D9A + 2 * s), anims[size_t(s)]);
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x7DA4 + 2 * s), static_cast<u16>(0x2000 + 64 * (96 + 128 * (s % 3))));
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x7DAE + 2 * s), static_cast<u16>(0x6000 - 0x0C00 * s));
    }
}

// The map objects' signs: a list of one frame looping; a fixed animation (type flags bit 7)
// without a timer (type flags 2 bit 7); the town list's signs stay when the stage changes (type
// flags bit 0).
void place_signs_of_the_map(SpriteBuilder& b, Pictures& pics) {
    for (int t = FIRST_SIGN; t <= LAST_SIGN; ++t) {
        b.list(sign_anim(t), {pics.plain(sign_pen(t))}, 0);
        u8 const stays = t == TOWN_SIGNS[0] || t == TOWN_SIGNS[1];
        put_type(b.image, t, {.piece_count = 1, .anim_table = sign_anim(t), .start_anim = sign_anim(t),
                              .flags = static_cast<u8>(0x80 | stays), .move_flags = 0x80});
    }
    static_assert(sign_anim(LAST_SIGN) + 4 <= 0x5B80, "the signs end in the sign and gate ranges");
}

// The board after a wobbly landing: list k of WOBBLE_STEPS new board frames, looping, named
// by word k of the two tables (ahead, then back).
void place_wobbles(SpriteBuilder& b, Pictures& pics) {
    std::vector<u16> lists;
    for (int k = 0; k < 16; ++k) {
        u16 at = static_cast<u16>(WOBBLE_LISTS + 2 * (WOBBLE_STEPS + 1) * k);
        b.list(at, pics.frames(WOBBLE_STEPS, 1, 0), 0);
        lists.push_back(at);
    }
    static_assert(WOBBLE_LISTS + 2 * (WOBBLE_STEPS + 1) * 16 == WOBBLE_AHEAD && WOBBLE_AHEAD + 16 == WOBBLE_BACK);
    b.words(WOBBLE_AHEAD, lists);
}

// The figure after a crash: a slide's frame by facing, lying on the ground; a tumble's lists by
// rolling direction, each of TUMBLE_STEPS frames, looping.
void place_crashes(SpriteBuilder& b, Pictures& pics) {
    b.words(SLIDE_FRAMES, pics.frames(16, 1, 0));
    std::vector<u16> lists;
    for (int d = 0; d < 16; ++d) {
        u16 at = static_cast<u16>(TUMBLE_LISTS + 2 * (TUMBLE_STEPS + 1) * d);
        b.list(at, pics.frames(TUMBLE_STEPS, 1, 0), 0);
        lists.push_back(at);
    }
    static_assert(TUMBLE_LISTS + 2 * (TUMBLE_STEPS + 1) * 16 <= 0x461E, "the tumble lists end in the tumbling range");
    b.words(TUMBLE_TABLE, lists);
}

// Slot 4's effects, their bottom edge SIGN_DROP pixels below their origin, so that a landing
// sign (its origin 12 pixels above the skater's) shows below his board, clear of him. No closing
// jumps: the flash runs on until the sign replaces it when the step count reaches 3 (a jump
// would clear the count); the end is shown without stepping; the wall and edge effect steps
// every 5 frames for its 23, which its frames outlast. (A jump here would also close the empty
// screen lists that start above them.)
void place_signs(SpriteBuilder& b, Pictures& pics) {
    static_assert(SIGN_FLASH + 2 * SIGN_FLASH_STEPS == SIGNS && SIGNS + 2 * 10 == SIGN_END && SIGN_END + 4 == WALL_EFFECT);
    constexpr s8 lift = -SIGN_DROP;
    b.words(SIGN_FLASH, pics.frames(SIGN_FLASH_STEPS, 1, lift));
    b.words(SIGNS, pics.frames(10, 1, lift));
    b.words(SIGN_END, {pics.frame(1, lift)});
    b.words(WALL_EFFECT, pics.frames(WALL_EFFECT_STEPS, 1, lift));
    static_assert(WALL_EFFECT + 2 * WALL_EFFECT_STEPS <= 0x5796, "the effect ends in the sparkle range");
}

void place_sprites(RomSet& rom) {
    SpriteBuilder b(rom);
    b.add_full_sample();
    Pictures pics(b);
    // The sample's dancer (type 31) moves its direction table off the per-type words at 0x5BCC
    // that the game reads; the list-mode car (type 30) gets one sprite piece like every type.
    std::vector<u16> dancer;
    for (int d = 0; d < 16; ++d) {
        u16 at = static_cast<u16>(0x5BD0 + 2 * d);
        dancer.push_back(b.image.get16(static_cast<u32>(MainImage::view_offset(LIST_BANK_A, LIST_BANK_B, at))));
        b.image.view16(LIST_BANK_A, LIST_BANK_B, at, 0);
    }
    b.words(DANCER_TABLE, dancer);
    put_type(b.image, 31, {.piece_count = 1, .anim_table = DANCER_TABLE, .step_frames = 4});
    put_type(b.image, 30, {.piece_count = 1, .anim_table = 0x528C, .flags = 0x80, .step_frames = 3});
    place_skater(b, pics);
    place_types(b, pics);
    place_wobbles(b, pics);
    place_crashes(b, pics);
    place_signs(b, pics);
    place_signs_of_the_map(b, pics);
    b.put_play_palettes();
}

}  // namespace

u16 world_tile_colour(int c, int p) {
    if (p == 0) return 0;
    Hue h = WORLD_HUES[c & 7];
    auto code = [&](int full) { return (full * (5 + p) + 10) / 20; };  // 30 % to 100 % of the hue
    return static_cast<u16>(code(h.r) << 12 | code(h.g) << 8 | code(h.b) << 4 | 0xF);
}

u8 world_tile_pixel(RomSet const& rom, int t, int r, int c) {
    if (t == 0) return 0;  // what a cleared playfield shows
    switch (terrain_kind(rom, t)) {
    case Terrain::ground:
        if (r == 0 || c == 0) return WORLD_GROUND_PENS[0];
        if (r == 1 + (t >> 3) % 6 && c == 1 + t % 6) return 1;
        return WORLD_GROUND_PENS[1 + ((r >> 1) + (c >> 1) + t) % 2];
    case Terrain::slope: return static_cast<u8>((r + c + t) % 4 < 2 ? 5 : 2);
    case Terrain::wall: return static_cast<u8>(r % 4 == 3 || (c + (r / 4) * 4) % 8 == 0 ? 1 : 6);
    case Terrain::water: return static_cast<u8>((r + (c / 2 % 2)) % 3 == 0 ? 7 : 5);
    case Terrain::bush: return static_cast<u8>(r % 3 == 1 && c % 3 == 1 ? 7 : 2);
    case Terrain::event: return static_cast<u8>(r == c || r == 7 - c ? 7 : 3);
    }
    return 0;
}

void place_world_pictures(RomSet& rom) {
    place_tiles(rom);
    place_tile_colours(rom);
    place_sprites(rom);
}

}  // namespace testsupport
