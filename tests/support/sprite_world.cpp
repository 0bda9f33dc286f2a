/*
 * Writes frame records, animation lists, pointer tables, pictures and palettes into a ROM image.
 * frame() hands out the next free frame number, and words() and list() store such numbers in the
 * list area; helmet_copy() adds a parallel word at a fixed distance. add_sample() builds its
 * catalogue from these calls, whose order decides the frame numbers. Pixels and colours come
 * separately, from draw_pictures().
 */
#include "support/sprite_world.h"

#include "support/board_support.h"

#include "data/sprites.h"

#include <algorithm>
#include <array>

namespace testsupport {

SpriteBuilder::SpriteBuilder(RomSet& rom, u16 first_frame) : image(rom), next_frame_(first_frame) {
    std::array<u8, 16> offsets{};
    for (int k = 0; k < 16; ++k) offsets[k] = static_cast<u8>(2 * k);
    put_direction_offsets(image, offsets);
}

u16 SpriteBuilder::frame(u16 picture) { return frame(simple_frame(picture)); }

u16 SpriteBuilder::frame(FrameSpec const& spec) {
    u16 n = next_frame_;
    std::vector<u8> record = frame_record(spec);
    put_frame_bytes(image, n, record);
    // Numbers advance by the record's size rounded up to even, and by at least 8, so that records
    // do not overlap: 6 bytes move on by 8, 11 bytes by 12.
    next_frame_ = static_cast<u16>(next_frame_ + std::max<size_t>(8, (record.size() + 1) & ~size_t(1)));
    return n;
}

std::vector<u16> SpriteBuilder::frames(int count) {
    std::vector<u16> out;
    for (int i = 0; i < count; ++i) out.push_back(frame(static_cast<u16>(1 + i % 64)));
    return out;
}

u16 SpriteBuilder::frame_at(u16 number, u16 picture) {
    put_frame(image, number, simple_frame(picture));
    return number;
}

void SpriteBuilder::words(u16 address, std::vector<u16> const& w) { put_list(image, address, w); }

void SpriteBuilder::list(u16 address, std::vector<u16> const& frames, int loop) {
    std::vector<u16> w = frames;
    // With address 0x4448 and loop 6 the target is 0x4454, and the word written is 0xC454.
    if (loop >= 0) w.push_back(jump(static_cast<u16>(address + 2 * loop)));
    put_list(image, address, w);
}

void SpriteBuilder::helmet_copy(std::vector<u16> const& addresses) {
    for (u16 a : addresses) words(static_cast<u16>(a + HELMET_COPY), {frame()});
}

namespace {

// Red, green, blue nibbles from bit 12 down, intensity in bits 0-3.
std::array<u16, 16> bright_colours() {
    std::array<u16, 16> colours{};
    for (int k = 0; k < 16; ++k) {
        // The factors 5, 11 and 7 are odd, so each component takes all 16 values as k runs and no
        // two colours match; k = 1 gives 5, 15, 0, the word 0x5F0F.
        int r = (k * 5) % 16, g = (k * 11 + 4) % 16, b = (k * 7 + 9) % 16;
        colours[size_t(k)] = static_cast<u16>(r << 12 | g << 8 | b << 4 | 0xF);
    }
    return colours;
}

}  // namespace

void SpriteBuilder::draw_picture(int p, u8 body, int bar) {
    u8 pens[256];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool margin = x == 0 || y == 0 || x == 15 || y == 15;
            bool mark = x >= 1 && x <= 4 && y >= 1 && y <= 4;
            // The first match wins: margin, then mark, then bar. A bar in columns 1-4 therefore
            // shows only in rows 5-14, and one in column 0 or 15 not at all.
            pens[16 * y + x] = margin ? 15 : mark ? 14 : x == bar ? 13 : body;
        }
    put_object(image.rom(), p, pens);
}

void SpriteBuilder::put_play_palettes() {
    for (int p = 0; p < 4; ++p)
        put_palette(image, LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x7F2C + 32 * p), bright_colours());
}

void SpriteBuilder::draw_pictures(int first, int count) {
    // The remainder keeps the body pen within 1-13, clear of the mark's pen 14 and the transparent
    // 15: picture 12 gets pen 13, picture 13 gets pen 1.
    for (int p = first; p < first + count; ++p) draw_picture(p, static_cast<u8>(1 + p % 13));
    put_play_palettes();
    for (u16 at : {u16(0x7F0C), u16(0x7F2C), u16(0x7F4C)})
        put_palette(image, SCREEN_BANK_A, SCREEN_BANK_B, at, bright_colours());
}

u16 SpriteBuilder::range_start(std::string const& name) {
    for (sprites::AnimRange const& r : sprites::anim_ranges())
        if (name == r.name) return r.start;
    return 0;
}

void SpriteBuilder::add_sample() {
    auto span = [](u16 start, int count) {
        std::vector<u16> out;
        for (int i = 0; i < count; ++i) out.push_back(static_cast<u16>(start + 2 * i));
        return out;
    };

    // Skater riding: one direction table.
    words(0x4000, frames(16));
    helmet_copy(span(0x4000, 16));

    // Skater jumping: 16 lists one after another, then the 16 pointers to them at 0x43C8.
    frame_at(SAMPLE_JUMP_FRAME, 2);
    frame_at(SAMPLE_JUMP_HELMET, 3);
    std::vector<u16> pointers;
    // The lists take 15 x 3 + 5 = 50 words, so they end at 0x43B4, below the pointers at 0x43C8.
    u16 at = 0x4350;
    for (int d = 0; d < 16; ++d) {
        std::vector<u16> f = frames(d == 4 ? 5 : 3);
        if (d == 4) f[1] = SAMPLE_JUMP_FRAME;
        words(at, f);
        helmet_copy(span(at, static_cast<int>(f.size())));
        // Has to follow helmet_copy(), which has just put a new frame number in this same word.
        if (d == 4) words(static_cast<u16>(at + 2 + HELMET_COPY), {SAMPLE_JUMP_HELMET});
        pointers.push_back(at);
        at = static_cast<u16>(at + 2 * f.size());
    }
    words(0x43C8, pointers);

    // Skater landing: eight frames looping back to the seventh.
    list(0x4448, frames(8), 6);
    words(0x4020, {0x4448});  // a lone pointer makes it a list start
    helmet_copy(span(0x4448, 8));

    // A car played by a list-mode type at 3 ticks a step.
    list(0x528C, frames(4), 0);
    put_type(image, 30, {.anim_table = 0x528C, .flags = 0x80, .step_frames = 3});

    // A dancer type with 16 two-frame lists (each closed by a zero word), 4 ticks a step; its
    // direction table lies outside the list area.
    std::vector<u16> table;
    for (int d = 0; d < 16; ++d) {
        // Six bytes hold two frame words and the closing zero, which is not written here, so the
        // image must already hold zero there.
        u16 list_at = static_cast<u16>(0x53B4 + 6 * d);
        words(list_at, frames(2));
        table.push_back(list_at);
    }
    words(0x5BD0, table);
    put_type(image, 31, {.anim_table = 0x5BD0, .step_frames = 4});
}

bool SpriteWorld::write_folder(std::string const& dir, std::string& err) const {
    return write_rom_folder(dir, rom, err);
}

}  // namespace testsupport
