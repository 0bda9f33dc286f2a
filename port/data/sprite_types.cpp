// Object types: the parallel type tables and the walk of every list a type can play.
//
// Type tables (list view; type n = 0-100; byte tables 101 bytes, word tables 202 bytes):
//   0x5C96 + n   piece_count      0x62A4 + 2n  x_offset (signed, 1/64 pixel)
//   0x5F7C + 2n  anim_table       0x636E + 2n  y_offset
//   0x6046 + 2n  start_anim       0x6438 + n   flags: 7 list mode | 6 no pieces | 5-4 palette
//   0x6110 + 2n  word_6110        0x649D + n   move_flags: bit 0 velocity prefix
//   0x623F + n   byte_623f        0x6502 + n   step_frames (0: timed by the game's code)
//                                 0x6567 + n   effect_sound
// Direction offsets: 16 bytes at F:FDBA, the byte offset of direction k's entry in a direction
// table.
#include "data/sprites.h"

#include <algorithm>
#include <set>

namespace sprites {

namespace {

constexpr int TYPE_COUNT = 101;

bool in_area(u16 a) { return a >= ANIM_START && a < ANIM_END; }

struct Walker {
    RomView const& view;
    std::set<u16> const& known_starts;
    std::set<u16>& found;

    void walk(u16 start, int depth) {
        std::set<u16> visited;
        u16 i = start;
        for (int budget = 256; budget > 0; --budget) {
            if (!in_area(i) || !visited.insert(i).second) return;
            u16 v = view.w(i);
            if (v & 0x8000) {
                i = v & 0x7FFF;
                continue;
            }
            if (v <= 0x3FFF) {
                found.insert(v);
            } else if (depth <= 1 && in_area(v)) {
                walk(v, depth + 1);
            }
            i = static_cast<u16>(i + 2);
            if (known_starts.count(i)) return;  // another list begins here
        }
    }
};

}  // namespace

void SpriteSet::decode_types() {
    RomView view = anim_view();
    auto table_byte = [&](u16 table, int n) { return view.b(static_cast<u16>(table + n)); };
    auto table_word = [&](u16 table, int n) { return view.w(static_cast<u16>(table + 2 * n)); };

    std::set<u16> bounds{ANIM_END, 0x6000};
    for (int n = 0; n < TYPE_COUNT; ++n)
        for (u16 table : {0x5F7C, 0x6046, 0x6110}) bounds.insert(table_word(table, n));

    std::set<u16> known(std::begin(CODE_LISTS), std::end(CODE_LISTS));
    for (int n = 0; n < TYPE_COUNT; ++n) {
        if (table_byte(0x6438, n) & 0x80) known.insert(table_word(0x5F7C, n));
        known.insert(table_word(0x6046, n));
    }
    for (u32 p = ANIM_START; p < ANIM_END; p += 2) {
        u16 v = view.w(static_cast<u16>(p));
        if (in_area(v)) known.insert(v);
    }

    types.assign(TYPE_COUNT, ObjectType{});
    for (int n = 0; n < TYPE_COUNT; ++n) {
        ObjectType& t = types[n];
        t.number = n;
        t.piece_count = table_byte(0x5C96, n);
        t.anim_table = table_word(0x5F7C, n);
        t.start_anim = table_word(0x6046, n);
        t.word_6110 = table_word(0x6110, n);
        t.byte_623f = table_byte(0x623F, n);
        t.x_offset = static_cast<s16>(table_word(0x62A4, n));
        t.y_offset = static_cast<s16>(table_word(0x636E, n));
        t.flags = table_byte(0x6438, n);
        t.move_flags = table_byte(0x649D, n);
        t.step_frames = table_byte(0x6502, n);
        t.effect_sound = table_byte(0x6567, n);
        t.palette = (t.flags >> 4) & 3;
        std::fill(std::begin(t.dir_frames), std::end(t.dir_frames), -1);

        std::set<u16> found;
        Walker walker{view, known, found};
        u16 step_word = 0;  // where first_step found its frame
        auto first_step = [&](u16 list) {
            std::vector<u16> words;
            std::vector<u16> f = list_frames(list, 1, &words);
            step_word = words.empty() ? 0 : words[0];
            return f.empty() ? -1 : static_cast<int>(f[0]);
        };
        if (t.flags & 0x80) {
            if (!in_area(t.anim_table)) continue;
            t.frame = first_step(t.anim_table);
            walker.walk(t.anim_table, 0);
        } else if (t.anim_table >= 0x4000 && t.anim_table < 0x6000) {
            t.directional = true;
            int size = *bounds.upper_bound(t.anim_table) - t.anim_table;
            for (int k = 0; k < 16; ++k) {
                int o = view.b(static_cast<u16>(0xFDBA + k));
                if (o > 31 || o >= size) continue;
                u16 d = view.w(static_cast<u16>(t.anim_table + o));
                if (!in_area(d)) continue;
                t.dir_lists[k] = d;
                u16 s = view.w(d);
                if (s <= 0x3FFF) {
                    t.dir_anims[k] = d;
                    t.dir_frames[k] = s;
                    t.dir_frame_words[k] = d;
                } else if (t.step_frames != 0 && in_area(s)) {
                    t.dir_anims[k] = s;  // a list of lists
                    t.dir_frames[k] = first_step(s);
                    t.dir_frame_words[k] = step_word;
                }
                walker.walk(d, 0);
            }
        } else {
            continue;
        }
        if (in_area(t.start_anim)) walker.walk(t.start_anim, 0);
        for (u16 a : found)
            if (frame(a)) t.frames.push_back(a);
    }
}

}  // namespace sprites
