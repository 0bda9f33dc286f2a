#include "support/board_support.h"

namespace testsupport {

namespace {

// Sets bit offset `bit` (counted from the most significant bit of byte 0) of `image`.
void put_bit(std::vector<u8>& image, size_t bit, int value) {
    u8& b = image[bit >> 3];
    u8 m = u8(0x80 >> (bit & 7));
    b = value ? u8(b | m) : u8(b & ~m);
}

constexpr int X8[8] = {0, 1, 2, 3, 8, 9, 10, 11};
constexpr int X16[16] = {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27};

// Writes a w x w picture of 4-bit pens in the two-plane-pair layout of the tile and object
// images: pen bits 3 and 2 in the first half of the image, bits 1 and 0 in the second.
template <int W>
void put_planar(std::vector<u8>& img, size_t first_bit, u8 const* pixels, int const (&xs)[W]) {
    size_t h = img.size() / 2 * 8;
    for (int r = 0; r < W; r++)
        for (int c = 0; c < W; c++) {
            int p = pixels[r * W + c];
            size_t s = first_bit + size_t(r) * 2 * W + xs[c];
            put_bit(img, s, p & 8);
            put_bit(img, s + 4, p & 4);
            put_bit(img, h + s, p & 2);
            put_bit(img, h + s + 4, p & 1);
        }
}

}  // namespace

void put_tile(RomSet& set, int tile, u8 const (&pixels)[64]) {
    put_planar(set.playfield_rom, size_t(tile) * 128, pixels, X8);
}

void put_object(RomSet& set, int picture, u8 const (&pixels)[256]) {
    put_planar(set.object_rom, size_t(picture) * 512, pixels, X16);
}

void put_char(RomSet& set, int character, u8 const (&pixels)[64]) {
    std::vector<u8>& img = set.char_rom;
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) {
            int p = pixels[r * 8 + c];
            size_t s = size_t(character) * 128 + r * 16 + X8[c];
            put_bit(img, s, p & 2);
            put_bit(img, s + 4, p & 1);
        }
}

void fill_tile(RomSet& set, int tile, u8 value) {
    u8 px[64];
    for (u8& p : px) p = value;
    put_tile(set, tile, px);
}

void fill_object(RomSet& set, int picture, u8 value) {
    u8 px[256];
    for (u8& p : px) p = value;
    put_object(set, picture, px);
}

void fill_char(RomSet& set, int character, u8 value) {
    u8 px[64];
    for (u8& p : px) p = value;
    put_char(set, character, px);
}

void RecordingLink::main_set_irq_lines(u8 l) {
    lines = l;
    line_changes.push_back({board ? board->current_line : -1, l});
}

void RecordingLink::sound_set_nmi(bool level) {
    if (level && !nmi) nmi_rises++;
    nmi = level;
}

void RecordingLink::sound_set_reset(bool held) {
    reset_held = held;
    reset_calls++;
}

void run_frames(Board& board, int frames) {
    for (int f = 0; f < frames; f++)
        for (int line = 0; line < Board::LINES_PER_FRAME; line++) board.begin_line(line);
}

}  // namespace testsupport
