/*
 * Encodes level, sprite and map-object descriptions and writes them into the main-CPU image. A
 * BlockSpec passes through greedy_half into block_body, is paired with block_stamps and is written
 * by put_block; a FrameSpec goes through frame_record to put_frame. Table writers place an entry
 * at a base address plus the index times the entry size, and leave the index range to the caller.
 * No state is kept here, so where two writes meet the later one stands.
 */
#include "support/level_builder.h"

namespace testsupport {

// ---- Levels -------------------------------------------------------------------------------

std::vector<u8> greedy_half(HalfTiles const& t) {
    std::vector<u8> out;
    // Each half starts from high byte 0, so the bottom half takes nothing over from the top, and a
    // half that begins with high byte 0 needs no full-word run.
    int high = 0;
    for (int i = 0; i < 128;) {
        if ((t[i] >> 8) != high) {
            out.insert(out.end(), {0x81, static_cast<u8>(t[i]), static_cast<u8>(t[i] >> 8)});
            high = t[i] >> 8;
            ++i;
            continue;
        }
        // The word at i has just matched, so n is at least 1 and the loop advances. With the cap
        // of 63, 128 words of high byte 0 become runs of 63, 63 and 2: 131 bytes with their
        // counts.
        int n = 0;
        while (i + n < 128 && n < 63 && (t[i + n] >> 8) == high) ++n;
        out.push_back(static_cast<u8>(n));
        for (int k = 0; k < n; ++k) out.push_back(static_cast<u8>(t[i + k]));
        i += n;
    }
    return out;
}

std::vector<u8> block_body(BlockSpec const& b) {
    std::vector<u8> top = greedy_half(b.top), bottom = greedy_half(b.bottom);
    // Bit 7 of the first byte announces stamps and must agree with block_stamps, which leaves the
    // space below the block alone when there are none. The third byte is the encoded length of the
    // top half (131 is stored as 0x83), so that half has to encode to at most 255 bytes.
    std::vector<u8> out{static_cast<u8>((b.stamps.empty() ? 0 : 0x80) | (b.top_zone & 0x7F)),
                        b.bottom_zone, static_cast<u8>(top.size())};
    out.insert(out.end(), top.begin(), top.end());
    out.insert(out.end(), bottom.begin(), bottom.end());
    return out;
}

std::vector<u8> block_stamps(BlockSpec const& b) {
    if (b.stamps.empty()) return {};
    std::vector<u8> out{0xFF};
    // Reversed so that drawing order runs downwards from the block: {5, 6} becomes FF 06 05, with
    // 5 directly below the header.
    out.insert(out.end(), b.stamps.rbegin(), b.stamps.rend());
    return out;
}

void put_block(MainImage& image, u16 base, u16 pointer, BlockSpec const& block) {
    image.banked(base, pointer, block_body(block), block_stamps(block));
}

HalfTiles flat_half(u16 word) {
    HalfTiles t;
    t.fill(word);
    return t;
}

HalfTiles ramp_half(u16 first, u16 step) {
    HalfTiles t;
    for (int i = 0; i < 128; ++i) t[i] = static_cast<u16>(first + i * step);
    return t;
}

// Word tables step by 2 and byte tables by 1. The bases lie 16 and 8 bytes apart, so levels 0 to 7
// fit and level 8 would land in the next table.
void put_level_banks(MainImage& image, int level, u16 block_bank, u16 map_bank, u8 tile_bank0,
                     u8 tile_bank1) {
    image.fixed16(static_cast<u16>(0xFEA2 + 2 * level), block_bank);
    image.fixed16(static_cast<u16>(0xFEB2 + 2 * level), map_bank);
    image.fixed8(static_cast<u16>(0xFEC2 + level), tile_bank0);
    image.fixed8(static_cast<u16>(0xFECA + level), tile_bank1);
}

void put_ground_tiles(MainImage& image, int level, u16 table, std::array<u16, 16> const& words) {
    image.fixed16(static_cast<u16>(0xFF54 + 2 * level), table);
    for (int i = 0; i < 16; ++i) image.fixed16(static_cast<u16>(table + 2 * i), words[i]);
}

void put_level_map(MainImage& image, int level, u16 map_pointer, u8 row_stride) {
    image.window16(0x3C00, static_cast<u16>(0x7F8C + 2 * level), map_pointer);
    image.window8(0x3C00, static_cast<u16>(0x7F9C + level), row_stride);
}

// Uses the same pointer word as put_level_map, so a level takes one form or the other. The table
// is 18 bytes long: six pointers, then six strides from offset 12.
void put_park_layouts(MainImage& image, int level, u16 table, std::array<u16, 6> const& pointers,
                      std::array<u8, 6> const& strides) {
    image.window16(0x3C00, static_cast<u16>(0x7F8C + 2 * level), table);
    for (int k = 0; k < 6; ++k) {
        image.window16(0x3C00, static_cast<u16>(table + 2 * k), pointers[k]);
        image.window8(0x3C00, static_cast<u16>(table + 12 + k), strides[k]);
    }
}

// The stride counts bytes, not cells. With pointer 0x0180 and stride 8, row 1 column 2 lies at
// 0x0180 + 8 + 4 = 0x018C.
void put_grid(MainImage& image, u16 map_bank, u16 map_pointer, int row_stride,
              std::vector<std::vector<u16>> const& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            image.banked16(map_bank, static_cast<u16>(map_pointer + r * row_stride + 2 * c),
                           rows[r][c]);
}

void set_town_alt_bit(MainImage& image, u16 cell_address) {
    // Cells count in words from 0x0180: 0x018C gives j = 6, which is bit 6 of the first bitmap
    // byte. Reading the byte back keeps the bits of cells marked earlier.
    int j = (cell_address - 0x180) / 2;
    u32 at = 0x15F16 + j / 8;
    image.put8(at, static_cast<u8>(image.get8(at) | 1 << (j % 8)));
}

// ---- Sprites ------------------------------------------------------------------------------

std::vector<u8> frame_record(FrameSpec const& f) {
    std::vector<u8> out{static_cast<u8>(f.x), f.mode};
    bool shared = f.mode & 0x80;
    if (shared) out.push_back(static_cast<u8>(f.shared_y));
    // Bit 15 of the column words is written as given, so the caller has to set it on the last
    // column.
    for (ColumnSpec const& c : f.columns) {
        if (!shared) out.push_back(static_cast<u8>(c.y));
        out.push_back(static_cast<u8>(c.word));
        out.push_back(static_cast<u8>(c.word >> 8));
    }
    return out;
}

void put_frame_bytes(MainImage& image, u16 address, std::vector<u8> const& bytes) {
    image.view(FRAME_BANK_A, FRAME_BANK_B, static_cast<u16>(0x4000 + address), bytes);
}

void put_frame(MainImage& image, u16 address, FrameSpec const& frame) {
    put_frame_bytes(image, address, frame_record(frame));
}

// Picture 0x123 with x = -8 encodes as F8 80 00 23 81.
FrameSpec simple_frame(u16 picture, s8 x) {
    return {x, 0x80, 0, {{0, static_cast<u16>(0x8000 | (picture & 0x7FF))}}};
}

void put_list(MainImage& image, u16 address, std::vector<u16> const& words) {
    image.view_words(LIST_BANK_A, LIST_BANK_B, address, words);
}

// Writes every field, defaults included, so a second call replaces the whole type. From 0x5F7C on,
// the bases leave room for 101 entries per table (0x6046 - 0x5F7C = 202 bytes of words), which
// keeps types 0 to 100 apart.
void put_type(MainImage& image, int n, TypeSpec const& t) {
    auto b = [&](u16 table, u8 v) {
        image.view(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(table + n), {v});
    };
    auto w = [&](u16 table, u16 v) {
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(table + 2 * n), v);
    };
    b(0x5C96, t.piece_count);
    w(0x5F7C, t.anim_table);
    w(0x6046, t.start_anim);
    w(0x6110, t.word_6110);
    b(0x623F, t.byte_623f);
    w(0x62A4, static_cast<u16>(t.x_offset));
    w(0x636E, static_cast<u16>(t.y_offset));
    b(0x6438, t.flags);
    b(0x649D, t.move_flags);
    b(0x6502, t.step_frames);
    b(0x6567, t.effect_sound);
}

void put_direction_offsets(MainImage& image, std::array<u8, 16> const& offsets) {
    image.fixed(0xFDBA, std::vector<u8>(offsets.begin(), offsets.end()));
}

void put_palette(MainImage& image, u16 bank_a, u16 bank_b, u16 address,
                 std::array<u16, 16> const& colours) {
    // Colour 15 lands at the address itself and colour 0 at address + 30.
    for (int k = 0; k < 16; ++k)
        image.view16(bank_a, bank_b, static_cast<u16>(address + 2 * k), colours[15 - k]);
}

void put_object_list(MainImage& image, u16 address, std::vector<ObjectEntry> const& entries,
                     bool terminate) {
    std::vector<u16> words;
    for (ObjectEntry const& e : entries) {
        words.push_back(e.first);
        words.push_back(e.second);
    }
    // Without the end word, a reader runs on into whatever follows. An empty list with it is the
    // single word 0xFFFF.
    if (terminate) words.push_back(0xFFFF);
    image.view_words(LIST_BANK_A, LIST_BANK_B, address, words);
}

void put_town_list(MainImage& image, std::vector<ObjectEntry> const& entries) {
    put_object_list(image, 0x6696, entries);
}

void put_stage_list(MainImage& image, int stage, u16 address,
                    std::vector<ObjectEntry> const& entries) {
    image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x6B9E + 2 * stage), address);
    put_object_list(image, address, entries);
}

// Overwrites all 384 cells, so call it before put_cell_start sets single ones.
void fill_cell_starts(MainImage& image, bool town, u16 start) {
    for (int cell = 0; cell < 384; ++cell) put_cell_start(image, town, cell, start);
}

void put_cell_start(MainImage& image, bool town, int cell, u16 start) {
    // 384 words take 0x300 bytes: the stage table ends where the town table begins, and that one
    // ends at 0x8000. A stage cell of 384 would be town cell 0.
    image.view16(DEF_BANK_A, DEF_BANK_B, static_cast<u16>((town ? 0x7D00 : 0x7A00) + 2 * cell),
                 start);
}

// The three tables adjoin, with 0x560 (1376) entries each: bytes up to 0x4AC0, x words up to
// 0x5580, y words up to the routes at 0x6040.
void put_definition(MainImage& image, int index, u16 x, u16 y, u8 place_byte) {
    image.view16(DEF_BANK_A, DEF_BANK_B, static_cast<u16>(0x4AC0 + 2 * index), x);
    image.view16(DEF_BANK_A, DEF_BANK_B, static_cast<u16>(0x5580 + 2 * index), y);
    image.view(DEF_BANK_A, DEF_BANK_B, static_cast<u16>(0x4560 + index), {place_byte});
}

void put_route(MainImage& image, int index, u16 cell0, u8 dir0, u8 arg0, u16 cell1, u8 dir1,
               u8 arg1) {
    // Records are 8 bytes, so 824 of them fill 0x6040 to 0x79FF, right up to the stage start
    // table.
    u16 at = static_cast<u16>(0x6040 + 8 * index);
    image.view(DEF_BANK_A, DEF_BANK_B, at,
               {static_cast<u8>(cell0), static_cast<u8>(cell0 >> 8), dir0, arg0,
                static_cast<u8>(cell1), static_cast<u8>(cell1 >> 8), dir1, arg1});
}

}  // namespace testsupport
