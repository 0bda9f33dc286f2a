/*
 * Turns CPU-side addresses into image offsets and stores test data there. The window, banked and
 * view writers work out the offset of each byte separately, so one run may cross a page border and
 * land in parts of the image that are not adjacent. Their writes end in put, which is what
 * lengthens the image; the readers leave its size alone.
 */
#include "support/main_image.h"

#include "data/leveldata.h"

namespace testsupport {

namespace {

// Offset of byte `rel` of a stream starting at byte `start` of the page of `bank`.
u32 stream_offset(u16 bank, int start, int rel) {
    // rel may be negative: the signed shift rounds down, so start 0 with rel -1 gives page -1 and
    // byte 0x1FFF, the last byte of the preceding page.
    int t = start + rel;
    u16 b = static_cast<u16>(bank + (t >> 13) * 0x400);
    return static_cast<u32>(LevelSet::rom_bank_offset(b)) + (t & 0x1FFF);
}

}  // namespace

std::vector<u8> word_bytes(std::vector<u16> const& words) {
    std::vector<u8> out;
    for (u16 w : words) {
        out.push_back(static_cast<u8>(w));
        out.push_back(static_cast<u8>(w >> 8));
    }
    return out;
}

u32 MainImage::window_offset(u16 bank, u16 address) {
    return static_cast<u32>(LevelSet::rom_bank_offset(bank)) + (address & 0x1FFF);
}

long MainImage::view_offset(u16 bank_a, u16 bank_b, u16 address) {
    if (address >= 0x8000) return address;
    if (address >= 0x6000) return window_offset(bank_b, address);
    if (address >= 0x4000) return window_offset(bank_a, address);
    return -1;
}

void MainImage::put(u32 offset, std::vector<u8> const& bytes) {
    std::vector<u8>& image = rom_.main_rom;
    // An empty list at an offset past the end still lengthens the image up to that offset.
    if (image.size() < offset + bytes.size()) image.resize(offset + bytes.size(), 0);
    for (size_t i = 0; i < bytes.size(); ++i) image[offset + i] = bytes[i];
}

void MainImage::put16(u32 offset, u16 value) { put(offset, word_bytes({value})); }

u8 MainImage::get8(u32 offset) const {
    return offset < rom_.main_rom.size() ? rom_.main_rom[offset] : 0;
}

// Each byte is bounds-checked by itself, so a word cut by the end of the image reads as its low
// byte alone.
u16 MainImage::get16(u32 offset) const {
    return static_cast<u16>(get8(offset) | get8(offset + 1) << 8);
}

void MainImage::window(u16 bank, u16 address, std::vector<u8> const& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        put8(stream_offset(bank, address & 0x1FFF, static_cast<int>(i)), bytes[i]);
}

void MainImage::window16(u16 bank, u16 address, u16 value) {
    window(bank, address, word_bytes({value}));
}

void MainImage::window_words(u16 bank, u16 address, std::vector<u16> const& words) {
    window(bank, address, word_bytes(words));
}

void MainImage::banked(u16 base, u16 pointer, std::vector<u8> const& bytes,
                       std::vector<u8> const& before) {
    // Pointer 0x2001 gives page base + 0x400, byte 1. Two before bytes then go to byte 0x1FFF of
    // the page of base and to byte 0 of base + 0x400.
    u16 bank = static_cast<u16>(base + (pointer >> 13) * 0x400);
    int start = pointer & 0x1FFF;
    for (size_t i = 0; i < bytes.size(); ++i)
        put8(stream_offset(bank, start, static_cast<int>(i)), bytes[i]);
    for (size_t i = 0; i < before.size(); ++i)
        put8(stream_offset(bank, start, static_cast<int>(i) - static_cast<int>(before.size())),
             before[i]);
}

void MainImage::banked16(u16 base, u16 pointer, u16 value) {
    banked(base, pointer, word_bytes({value}));
}

void MainImage::view(u16 bank_a, u16 bank_b, u16 address, std::vector<u8> const& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The address is mapped anew for each byte: a run over 0x5FFF goes on in bank_b, and one
        // over 0xFFFF wraps to 0x0000, where the -1 drops the byte.
        long o = view_offset(bank_a, bank_b, static_cast<u16>(address + i));
        if (o >= 0) put8(static_cast<u32>(o), bytes[i]);
    }
}

void MainImage::view16(u16 bank_a, u16 bank_b, u16 address, u16 value) {
    view(bank_a, bank_b, address, word_bytes({value}));
}

void MainImage::view_words(u16 bank_a, u16 bank_b, u16 address, std::vector<u16> const& words) {
    view(bank_a, bank_b, address, word_bytes(words));
}

}  // namespace testsupport
