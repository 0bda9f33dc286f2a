// Placing data in a synthetic main-CPU image at the addresses the main CPU reads it from: the
// fixed program (CPU 0x8000-0xFFFF, image offset = address), a bank window under a given bank
// word, a banked pointer under a base bank word, or a two-window view. Offsets go through
// LevelSet::rom_bank_offset; the image is lengthened with zeros when a write lies beyond it.
#pragma once

#include "board/romzip.h"

#include <vector>

namespace testsupport {

class MainImage {
public:
    explicit MainImage(RomSet& rom) : rom_(rom) {}
    RomSet& rom() { return rom_; }

    // Image offset of window address `address` (0x4000-0x7FFF) with `bank` in its window.
    static u32 window_offset(u16 bank, u16 address);
    // Image offset a main-CPU read of `address` reaches with banks `bank_a` / `bank_b` in the
    // two windows; -1 below 0x4000.
    static long view_offset(u16 bank_a, u16 bank_b, u16 address);

    // Raw image offsets.
    void put(u32 offset, std::vector<u8> const& bytes);
    void put8(u32 offset, u8 value) { put(offset, {value}); }
    void put16(u32 offset, u16 value);
    u8 get8(u32 offset) const;
    u16 get16(u32 offset) const;

    // Fixed program.
    void fixed(u16 address, std::vector<u8> const& bytes) { put(address, bytes); }
    void fixed8(u16 address, u8 value) { put8(address, value); }
    void fixed16(u16 address, u16 value) { put16(address, value); }

    // A bank window: bytes from `address` on the page of `bank`, running on into the page of
    // bank + 0x400 (and so on) past the end of the window.
    void window(u16 bank, u16 address, std::vector<u8> const& bytes);
    void window8(u16 bank, u16 address, u8 value) { window(bank, address, {value}); }
    void window16(u16 bank, u16 address, u16 value);
    void window_words(u16 bank, u16 address, std::vector<u16> const& words);

    // A banked pointer: page of base + (pointer >> 13) x 0x400, byte pointer & 0x1FFF; bytes
    // run on into the following pages. `before` bytes go just below the pointer (last byte at
    // pointer - 1), running back into the preceding pages.
    void banked(u16 base, u16 pointer, std::vector<u8> const& bytes,
                std::vector<u8> const& before = {});
    void banked16(u16 base, u16 pointer, u16 value);

    // A two-window view: each byte at the offset its own CPU address maps to.
    void view(u16 bank_a, u16 bank_b, u16 address, std::vector<u8> const& bytes);
    void view16(u16 bank_a, u16 bank_b, u16 address, u16 value);
    void view_words(u16 bank_a, u16 bank_b, u16 address, std::vector<u16> const& words);

private:
    RomSet& rom_;
};

// Little-endian bytes of a list of words.
std::vector<u8> word_bytes(std::vector<u16> const& words);

}  // namespace testsupport
