// Graphics decoding from the arcade bit-plane layouts to one byte per pixel.
//
// Every source byte holds four neighbouring pixels of one row: its high nibble is one bit
// plane (leftmost pixel in bit 7), its low nibble the next plane. Bit offsets count from the
// most significant bit of byte 0.
//
//   playfield tile t, row r:  bytes t*16 + r*2 and +1 (columns 0-3, 4-7), planes 3 and 2;
//                             the same bytes of the second half hold planes 1 and 0
//   object picture p, row r:  bytes p*64 + r*4 .. +3 (columns 0-3 ... 12-15), planes as tiles
//   character k, row r:       bytes k*16 + r*2 and +1, planes 1 and 0 (no second half)
#include "board/board.h"

namespace {

// Byte i of a source image; 0 past its end, so a short image decodes as zeros there.
struct Source {
    std::vector<u8> const& data;
    u8 operator[](size_t i) const { return i < data.size() ? data[i] : 0; }
};

// The four 2-plane pixels of one source byte: hi nibble plane `hi`, lo nibble plane `lo`.
inline void spread(u8 b, int hi, int lo, u8* out) {
    for (int c = 0; c < 4; c++) out[c] |= u8((((b >> (7 - c)) & 1) << hi) | (((b >> (3 - c)) & 1) << lo));
}

// Decodes `count` items of `width` pixels by `height` rows, `row_bytes` source bytes per row.
// With `split`, planes 1 and 0 come from the second half of the image.
void decode_bank(std::vector<u8> const& src, std::vector<u8>& dst, int count, int width, int height,
                 bool split) {
    Source s{src};
    size_t half = split ? src.size() / 2 : 0;
    int row_bytes = width / 4;
    size_t item_bytes = size_t(row_bytes) * height;
    for (int item = 0; item < count; item++) {
        for (int r = 0; r < height; r++) {
            u8* out = &dst[(size_t(item) * height + r) * width];
            size_t base = item * item_bytes + size_t(r) * row_bytes;
            for (int g = 0; g < row_bytes; g++) {
                if (split) {
                    spread(s[base + g], 3, 2, out + 4 * g);
                    spread(s[half + base + g], 1, 0, out + 4 * g);
                } else {
                    spread(s[base + g], 1, 0, out + 4 * g);
                }
            }
        }
    }
}

}  // namespace

void GfxSet::decode(RomSet const& set) {
    tiles.assign(size_t(TILE_COUNT) * 64, 0);
    objects.assign(size_t(OBJECT_COUNT) * 256, 0);
    chars.assign(size_t(CHAR_COUNT) * 64, 0);
    decode_bank(set.playfield_rom, tiles, TILE_COUNT, 8, 8, true);
    decode_bank(set.object_rom, objects, OBJECT_COUNT, 16, 16, true);
    decode_bank(set.char_rom, chars, CHAR_COUNT, 8, 8, false);
}
