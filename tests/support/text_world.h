// What the main program's text routines read, placed at its arcade addresses: string tables
// and strings in data page 0x2000 (window A), the small-font word table F:8CA6, the large-font
// offset table F:8C86 and its glyph bytes at A:4000 of page 0x2000, and character graphics a
// rendered frame shows. Every value follows a simple rule, so a test can predict each cell.
//
//   testsupport::TextWorld::install(h.image);
//   testsupport::TextWorld::strings(h.image, 0x5AC8, {{0x0104, "HI"}, {0x0200, "A-B"}});
//   u16 w = testsupport::TextWorld::small_cell('A', attr);   // the cell put_small_char writes
#pragma once

#include "support/logic_harness.h"

#include <array>
#include <string>
#include <vector>

namespace testsupport {

struct TextString {
    u16 position;      // byte offset of the first cell from 0x2000
    std::string text;  // character codes; bit 7 is set on the last one when placed
};

namespace TextWorld {

inline constexpr u16 STRING_PAGE = 0x2000;  // window A bank value of the string data
inline constexpr u16 SMALL_FONT = 0x8CA6, GLYPH_OFFSETS = 0x8C86;

// Small-font word of codes 32-64: 0x0300 + code, stored negated for odd codes.
inline u16 small_font_word(int code) {
    const u16 w = static_cast<u16>(0x0300 + code);
    return code & 1 ? static_cast<u16>(-w) : w;
}
// Large-font glyph offset of codes 32-63 in the table: 4 x (code - 32) + 128, below 256.
inline u8 glyph_offset_entry(int code) { return static_cast<u8>(4 * (code - 32) + 128); }
// Glyph byte k of the glyph at offset o: its character number.
inline u8 glyph_byte(int o, int k) { return static_cast<u8>((o + k) ^ 0x55); }

// The small-font table, the glyph offsets and the glyph bytes.
inline void install(ProgramImage& image) {
    for (int c = 32; c <= 64; ++c)
        image.fixed16(static_cast<u16>(SMALL_FONT + 2 * (c - 32)), small_font_word(c));
    for (int c = 32; c <= 63; ++c)
        image.fixed8(static_cast<u16>(GLYPH_OFFSETS + c - 32), glyph_offset_entry(c));
    for (int o = 0; o < 256 + 4; ++o)
        image.window8(STRING_PAGE, static_cast<u16>(0x4000 + o), glyph_byte(o, 0));
}

// A string table at window-A address `table` of page 0x2000, entry n = strings[n], the
// strings placed from `data` on, each at an even address (its position word is read as a word).
inline void strings(ProgramImage& image, u16 table, u16 data, std::vector<TextString> const& list) {
    u16 at = data;
    for (size_t n = 0; n < list.size(); ++n) {
        at = static_cast<u16>((at + 1) & ~1);
        image.window16(STRING_PAGE, static_cast<u16>(table + 2 * n), at);
        image.window16(STRING_PAGE, at, list[n].position);
        at = static_cast<u16>(at + 2);
        const std::string& t = list[n].text;
        for (size_t i = 0; i < t.size(); ++i) {
            u8 b = static_cast<u8>(t[i]) & 0x7F;
            if (i + 1 == t.size()) b |= 0x80;
            image.window8(STRING_PAGE, at, b);
            at = static_cast<u16>(at + 1);
        }
    }
}

// The cell put_small_char writes for a code (after its masking), with attribute word attr.
inline u16 small_cell(int code, u16 attr) {
    code &= 0x7F;
    if (code == 0) return 0;
    if (code > 64) return static_cast<u16>((code + 153) | attr);
    u16 w = small_font_word(code);  // codes below 32 are not placed by install()
    if (w & 0x8000) w = static_cast<u16>(-w);
    return static_cast<u16>(w | attr);
}

// The four cells draw_large_char writes for a non-digit code other than ',' (top left, top
// right, bottom left, bottom right).
inline std::array<u16, 4> large_cells(int code, u16 attr) {
    code &= 0x7F;
    int o;
    u16 a = attr;
    if (code == 31) o = 116;
    else if (code == '-') o = 132, a |= 0x0100;
    else {
        if (code == '=') a |= 0x0100;
        o = code > 64 ? (code - 65) * 4 : glyph_offset_entry(code);
    }
    std::array<u16, 4> cells;
    for (int k = 0; k < 4; ++k) cells[size_t(k)] = static_cast<u16>(glyph_byte(o, k) | a);
    return cells;
}

}  // namespace TextWorld
}  // namespace testsupport
