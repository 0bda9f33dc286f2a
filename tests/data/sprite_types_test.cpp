// Object types: table fields, direction tables and the walks that find a type's frames.
#include "sprite_fixture.h"

using namespace testsupport;

namespace {

constexpr u16 F1 = 0x0100, F2 = 0x0110, F3 = 0x0120, F4 = 0x0130, F5 = 0x0140, F6 = 0x0150,
              F7 = 0x0160, F8 = 0x0170;

u16 jump(u16 to) { return static_cast<u16>(0x8000 | to); }

struct Types : SpriteImage {
    Types() {
        for (u16 f : {F1, F2, F3, F4, F5, F6, F7, F8}) put_frame(image, f, simple_frame(f >> 4));
        put_direction_offsets(image, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32});

        put_list(image, 0x4800, {F1, jump(0x4800)});      // L0
        put_list(image, 0x4810, {F2, jump(0x4810)});      // L1
        put_list(image, 0x4820, {0x4810, jump(0x4820)});  // LL: a list of lists
        std::vector<u16> table(16, 0);
        table[0] = 0x4800;
        table[1] = 0x4820;
        table[3] = 0x5BCC;   // outside the list area
        table[14] = 0x4800;  // at offset 28: past the next table bound
        table[15] = 0x4800;  // offset 32: never a direction entry
        put_list(image, 0x5000, table);
        put_type(image, 8, {.anim_table = 0x5000, .step_frames = 4});
        put_type(image, 9, {.anim_table = 0x5000, .word_6110 = 0x501C});

        put_type(image, 5, {.anim_table = 0, .start_anim = 0x4800});
        put_type(image, 6, {.anim_table = 0x5BCC, .flags = 0x80});
        put_list(image, 0x4840, {jump(0x4810)});
        put_type(image, 7, {.anim_table = 0x4840, .flags = 0x80});

        // A list that runs into another one, and one that jumps into it.
        put_list(image, 0x4900, {F3, F4});
        put_list(image, 0x4904, {F5, jump(0x4904)});
        put_type(image, 11, {.start_anim = 0x4904});
        put_type(image, 10, {.anim_table = 0x4900, .flags = 0x80});
        put_list(image, 0x4A00, {F6, jump(0x4904)});
        put_type(image, 12, {.anim_table = 0x4A00, .flags = 0x80});

        // References three lists deep: the third is not walked.
        put_list(image, 0x4B00, {0x4B10, jump(0x4B00)});
        put_list(image, 0x4B10, {0x4B20, jump(0x4B10)});
        put_list(image, 0x4B20, {0x4B30, jump(0x4B20)});
        put_list(image, 0x4B30, {F7, jump(0x4B30)});
        put_type(image, 13, {.anim_table = 0x4B00, .flags = 0x80});
        put_type(image, 16, {.anim_table = 0x4B10, .flags = 0x80});

        // 256 words of F1, then F8: the walk reads 256 words.
        std::vector<u16> longest(256, F1);
        longest.insert(longest.end(), {F8, jump(0x5100)});
        put_list(image, 0x5100, longest);
        put_type(image, 14, {.anim_table = 0x5100, .flags = 0x80});

        // A word that is no decoded frame.
        put_list(image, 0x5400, {0x0500, F1, jump(0x5400)});
        put_type(image, 15, {.piece_count = 3, .anim_table = 0x5400, .start_anim = 0x4810,
                             .word_6110 = 0x1234, .byte_623f = 0x56, .x_offset = -64,
                             .y_offset = 128, .flags = 0xA0, .move_flags = 1, .step_frames = 2,
                             .effect_sound = 9});
        load();
    }
    std::vector<u16> frames_of(int n) { return set.types.at(n).frames; }
};

}  // namespace

TEST_F(Types, TableFieldsAndNumbering) {
    ASSERT_EQ(set.types.size(), 101u);
    for (int n = 0; n < 101; ++n) ASSERT_EQ(set.types[n].number, n);
    sprites::ObjectType const& t = set.types[15];
    EXPECT_EQ(t.piece_count, 3);
    EXPECT_EQ(t.start_anim, 0x4810);
    EXPECT_EQ(t.word_6110, 0x1234);
    EXPECT_EQ(t.byte_623f, 0x56);
    EXPECT_EQ(t.x_offset, -64);
    EXPECT_EQ(t.y_offset, 128);
    EXPECT_EQ(t.flags, 0xA0);
    EXPECT_EQ(t.palette, 2);
    EXPECT_EQ(t.move_flags, 1);
    EXPECT_EQ(t.step_frames, 2);
    EXPECT_EQ(t.effect_sound, 9);
    // The start animation is walked too.
    EXPECT_EQ(frames_of(15), (std::vector<u16>{F1, F2}));
}

TEST_F(Types, DirectionTables) {
    sprites::ObjectType const& t = set.types[8];
    EXPECT_TRUE(t.directional);
    EXPECT_EQ(t.dir_lists[0], 0x4800);
    EXPECT_EQ(t.dir_anims[0], 0x4800);
    EXPECT_EQ(t.dir_frames[0], F1);
    // A list of lists with step timing: the direction plays the inner list.
    EXPECT_EQ(t.dir_lists[1], 0x4820);
    EXPECT_EQ(t.dir_anims[1], 0x4810);
    EXPECT_EQ(t.dir_frames[1], F2);
    // The words holding those frames: the list's own first word, the inner list's.
    EXPECT_EQ(t.dir_frame_words[0], 0x4800);
    EXPECT_EQ(t.dir_frame_words[1], 0x4810);
    // Entry 3 points outside the list area; entry 14 lies past the table bound 0x501C that
    // type 9's word sets for every type; offset 32 is never an entry.
    for (int k : {2, 3, 14, 15}) {
        EXPECT_EQ(t.dir_lists[k], 0) << k;
        EXPECT_EQ(t.dir_frames[k], -1) << k;
        EXPECT_EQ(t.dir_frame_words[k], 0) << k;
    }
    EXPECT_EQ(frames_of(8), (std::vector<u16>{F1, F2}));

    // Without step timing only the list is kept.
    sprites::ObjectType const& u = set.types[9];
    EXPECT_EQ(u.dir_lists[1], 0x4820);
    EXPECT_EQ(u.dir_anims[1], 0);
    EXPECT_EQ(u.dir_frames[1], -1);
    EXPECT_EQ(u.dir_anims[0], 0x4800);
    EXPECT_EQ(frames_of(9), (std::vector<u16>{F1, F2}));
}

TEST_F(Types, TypesWithoutListsAndListModeStarts) {
    EXPECT_FALSE(set.types[5].directional);
    EXPECT_TRUE(frames_of(5).empty());  // no animation table: the start list is not walked
    EXPECT_TRUE(frames_of(6).empty());
    EXPECT_EQ(set.types[6].frame, -1);
    EXPECT_EQ(set.types[7].frame, F2);  // the list begins with a jump
    EXPECT_EQ(frames_of(7), std::vector<u16>{F2});
    EXPECT_EQ(set.types[0].frame, -1);
    EXPECT_EQ(set.types[0].dir_frames[0], -1);
}

TEST_F(Types, WalksStopAtListsAndLimits) {
    EXPECT_EQ(frames_of(10), (std::vector<u16>{F3, F4}));  // stops where another list begins
    EXPECT_EQ(frames_of(12), (std::vector<u16>{F5, F6}));  // a jump into it goes on
    EXPECT_TRUE(frames_of(13).empty());                    // three references deep
    EXPECT_EQ(frames_of(16), std::vector<u16>{F7});        // two references deep
    EXPECT_EQ(frames_of(14), std::vector<u16>{F1});        // 256 words read, F8 not among them
    EXPECT_NE(set.frame(F8), nullptr);
    EXPECT_EQ(frames_of(15).front(), F1);                  // 0x0500 is no frame
}
