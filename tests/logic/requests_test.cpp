// Sound requests: the ring, the effect slots, the music level fade and the stage-start sounds;
// the stick's angle arithmetic on given replies.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Entry addresses for h.call. Those from 8000 up are in the fixed segment; the ones in 4000-5FFF
// need their window A page selected before the call.
constexpr u16 QUEUE_SOUND = 0x8E78, SEND_QUEUED_SOUND = 0x4314, QUEUE_EFFECT_SOUND = 0x5CC0;
constexpr u16 STEP_SOUND_LEVEL = 0x5D86, START_SEQUENCE = 0x5B18, TOWN_MUSIC = 0x5BD2;
constexpr u16 QUEUE_FOUR_SOUNDS = 0x9182, READ_CONTROLLER = 0x8D86;
// Bank words that put pages A5 and A7 into window A, as select_banks and window8 take them.
constexpr u16 A5 = 0x1800, A7 = 0x3800;

class Requests : public testing::Test {
protected:
    LogicHarness h;
    // The stack starts at 0F00 in each test; StickAngleAndCalibration expects to find it there
    // again after every call.
    void SetUp() override { T.r[6] = 0x0F00; }
    void queue(u16 code) {
        h.push_args({code});
        ASSERT_TRUE(h.call(QUEUE_SOUND).finished);
        // The routine leaves its argument on the stack, so the caller drops the word, as the
        // game's own callers must.
        T.r[6] = static_cast<u16>(T.r[6] + 2);
    }
    // Reads the waiting commands without taking them out: from the read index up to the write
    // index, modulo 8. Equal indexes give an empty result.
    std::vector<u8> ring() const {
        std::vector<u8> out;
        for (u8 i = h.ram8(ram::sound_queue_read); i != h.ram8(ram::sound_queue_write);
             i = u8((i + 1) & 7))
            out.push_back(h.ram8(u16(ram::sound_queue + i)));
        return out;
    }
    // The commands queue_sound received, through a stand-in in its place.
    std::vector<u8> queued;
    void record_queue() {
        h.stand_in_args("F", QUEUE_SOUND, [this](const logic::Args& a) {
            // The word at sp is the return address, so the argument is at sp + 2. Returning R0 as
            // it stands leaves that register unchanged.
            queued.push_back(static_cast<u8>(t11rt::rw(u16(a.sp + 2))));
            return T.r[0];
        });
    }
};

TEST_F(Requests, TheRingHasNoFullTest) {
    T.r[1] = 0x1111;
    for (u16 c = 1; c <= 7; ++c) queue(c);
    // The seventh command went in at index 6, so R0 holds 7.
    EXPECT_EQ(T.r[0], 7) << "old write index + 1";
    EXPECT_EQ(T.r[1], 0x1111);
    EXPECT_EQ(ring(), (std::vector<u8>{1, 2, 3, 4, 5, 6, 7}));
    // The write index goes from 7 to 8, which wraps to 0 and meets the read index.
    queue(8);
    EXPECT_EQ(ring(), std::vector<u8>{}) << "eight look like none";
    queue(9);
    EXPECT_EQ(ring(), std::vector<u8>{9});
    EXPECT_EQ(T.r[0], 1);
}

TEST_F(Requests, SendingWaitsForAFreeLatch) {
    queue(0x48);
    queue(0x22);
    // SEND_QUEUED_SOUND lies in window A on page A7, so the page must be in place before the call.
    h.select_banks(A7, 0x3C00);
    std::vector<u8> sent;
    h.board().on_sound_command = [&](u8 c) { sent.push_back(c); };
    ASSERT_TRUE(h.call(SEND_QUEUED_SOUND).finished);
    // Nothing has emptied the latch since the first call, so 22 stays queued and the read index
    // stays at 1.
    ASSERT_TRUE(h.call(SEND_QUEUED_SOUND).finished);  // latch still full
    EXPECT_EQ(sent, std::vector<u8>{0x48});
    EXPECT_EQ(h.ram8(ram::sound_48_count), 1);
    EXPECT_EQ(h.ram8(ram::sound_queue_read), 1);
}

TEST_F(Requests, EffectSlotsTakeTheFirstFreeSlot) {
    record_queue();
    h.image.window8(0x0400, 0x6567 + 3, 2);  // type 3: effect 2
    h.image.window8(0x0400, 0x6567 + 4, 0);  // type 4: none
    // Each slot has its own command table, indexed by effect number: effect 2 gives 72 in the
    // first slot and 78 in the second.
    h.image.window8(A5, 0x5B0B + 2, 0x70 + 2);
    h.image.window8(A5, 0x5B11 + 2, 0x76 + 2);
    // Window B starts on another page than the one with the type table, so the checks on 0400 show
    // that the routine switches it itself.
    h.select_banks(A5, 0x3C00);
    auto effect = [&](u16 type) {
        h.push_args({type});
        T.r[1] = 0x1111;
        ASSERT_TRUE(h.call(QUEUE_EFFECT_SOUND).finished);
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0400);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x0400));
        T.r[6] = static_cast<u16>(T.r[6] + 2);
    };
    // Type 4 comes while both slots are free, so its silence is due to its zero entry. The first
    // two calls with type 3 fill the slots, and the third finds none and queues nothing.
    effect(4);
    effect(3);
    effect(3);
    effect(3);
    EXPECT_EQ(queued, (std::vector<u8>{0x72, 0x78}));
    EXPECT_EQ(h.ram8(ram::effect_sounds), 2);
    EXPECT_EQ(h.ram8(ram::effect_sounds + 1), 2);
}

TEST_F(Requests, MusicLevelStepsEverySixteenthFrame) {
    record_queue();
    // Commands for levels 0 to 3. From level 0 toward 2, frame 0 queues 51 and frame 16 queues 52.
    h.image.window_bytes(A5, 0x5D82, {0x50, 0x51, 0x52, 0x53});
    h.select_banks(A5, 0x3C00);
    h.set_ram8(ram::sound_level, 2);
    std::vector<int> marked;
    for (u16 frame = 0; frame < 64; ++frame) {
        h.set_ram16(ram::frame_count, frame);
        ASSERT_TRUE(h.call(STEP_SOUND_LEVEL).finished);
        // FF replaces the target once the level has reached it. That happens on frame 17, the
        // first frame at the target that is not a 16th one.
        if (h.ram8(ram::sound_level) == 0xFF) {
            marked.push_back(frame);
            break;
        }
    }
    EXPECT_EQ(queued, (std::vector<u8>{0x51, 0x52}));
    EXPECT_EQ(marked, std::vector<int>{17});
    // At the target on a 16th frame the level steps down, and climbs back 16 frames later.
    h.set_ram8(ram::sound_level, 2);
    // 32 is a multiple of 16 and the current level, in the byte after the target, is still 2, so
    // this call takes it to 1.
    h.set_ram16(ram::frame_count, 32);
    h.call(STEP_SOUND_LEVEL);
    EXPECT_EQ(h.ram8(ram::sound_level + 1), 1);
}

TEST_F(Requests, StageStartAndFourSounds) {
    record_queue();
    h.stand_in("A5", TOWN_MUSIC);
    h.select_banks(A5, 0x3C00);
    // One word write sets both slot bytes to 3, so the zero expected later shows that both were
    // cleared.
    h.set_ram16(ram::effect_sounds, 0x0303);
    h.set_ram16(ram::rolling_sound_level, 9);
    const u16 sp = T.r[6];
    ASSERT_TRUE(h.call(START_SEQUENCE).finished);
    EXPECT_EQ(T.r[6], sp);
    EXPECT_EQ(queued, (std::vector<u8>{5, 0x7C}));
    EXPECT_EQ(h.ram16(ram::effect_sounds), 0);
    EXPECT_EQ(h.ram16(ram::rolling_sound_level), 0);
    EXPECT_EQ(h.ram16(ram::music_state), 0x00FF);
    EXPECT_EQ(h.count(TOWN_MUSIC), 1);
    // Emptied so that the next comparison sees only the four sounds.
    queued.clear();
    ASSERT_TRUE(h.call(QUEUE_FOUR_SOUNDS).finished);
    EXPECT_EQ(queued, (std::vector<u8>{0x53, 0x42, 0x70, 0x76}));
    EXPECT_EQ(T.r[6], sp);
}

// The stick with the exchange skipped (an error is stored): the angle arithmetic works on the
// reply words as they stand.
TEST_F(Requests, StickAngleAndCalibration) {
    struct Case {
        // The turn is this value negated: -3 steps turn the dial by +3.
        s16 steps;      // step-count change in the reply
        u16 centre;     // centre-mark change
        u16 angle;      // dial_angle before
        u8 calibrated;  // dial_calibrated before
        s16 turn;
        u16 angle_after;
    };
    // The angle runs from 0 to 143 and wraps at either end. A centre mark corrects it before the
    // turn is added: in the fourth row 100 is replaced by 36, and 36 + 2 gives 38.
    const Case cases[] = {
        {-3, 0, 140, 1, 3, 143},       // no centre mark
        {-8, 0, 140, 1, 8, 4},         // 148 - 144
        {5, 0, 2, 1, -5, 141},         // -3 + 144
        {-2, 1, 100, 0, 2, 38},        // first centre mark: 36, then the turn
        {-7, 1, 100, 0, 7, 107},       // too fast: ignored
        {0, 1, 50, 1, 0, 49},          // positive change: one count toward 36
        {0, 1, 20, 1, 0, 21},
        {0, 0xFFFF, 37, 1, 0, 37},     // negative change: left alone within 35-37
        {0, 0xFFFF, 40, 1, 0, 39},
    };
    for (const Case& c : cases) {
        h.set_ram8(ram::sound_error, 4);
        h.set_ram16(ram::controller_reply, u16(c.steps));
        // Only the low byte decides whether a centre mark was seen, as the mask in the calibration
        // check below shows.
        h.set_ram16(ram::controller_reply.at(1), c.centre);
        h.set_ram16(ram::dial_angle, c.angle);
        h.set_ram8(ram::dial_calibrated, c.calibrated);
        T.psw = 0;
        ASSERT_TRUE(h.call(READ_CONTROLLER).finished);
        EXPECT_EQ(s16(h.ram16(ram::dial_turn)), c.turn) << c.steps << " " << c.angle;
        EXPECT_EQ(h.ram16(ram::dial_turn_abs), u16(c.turn < 0 ? -c.turn : c.turn));
        EXPECT_EQ(h.ram16(ram::dial_angle), c.angle_after) << c.steps << " " << c.angle;
        // A centre mark calibrates only at a turn of 6 or less either way, so a turn of 7 leaves
        // the flag at 0. Once set, the flag stays set.
        const bool calibrates = (c.centre & 0xFF) && c.turn >= -6 && c.turn <= 6;
        EXPECT_EQ(h.ram8(ram::dial_calibrated), c.calibrated || calibrates ? 1 : 0);
        // Bits 5 to 7 of the status word are the interrupt priority, which must be back at the 0
        // it had before the call.
        EXPECT_EQ(T.psw & 0xE0, 0);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
}

}  // namespace
