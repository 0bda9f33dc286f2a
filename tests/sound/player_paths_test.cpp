// The music player's paths one pass at a time: voice_list over a slot whose state a case sets
// (note lengths in both duration forms, ties, returns, the slot's end, the POKEY halves and
// envelopes with their clamps), one step of the volume slide, the glide decay of ym_values,
// two POKEY lists merged into two 8-bit channels, and the level overflow of ym_channel.
#include "services_fixture.h"

#include <functional>
#include <string>

namespace {

using namespace servicetest;
using testsupport::Track;

constexpr int SLOT = 5;
constexpr u8 HEAD = 24;  // list 0
constexpr u8 SECOND_HEAD = 25;
constexpr u16 TRACKS = 0x8000;
constexpr u16 ENVELOPE = 0x8800;

class Player : public Routines {
protected:
    void SetUp() override {
        Routines::SetUp();
        call(at::node_list);
        mem(ram::output_kind) = 2;
        mem(ram::current_channel) = 0;
        mem(ram::irq_count) = 2;  // (irq_count & 6) != 0: no glide decay or halving this pass
    }
    u16 word(u16 lo, u16 hi, int slot = SLOT) {
        return static_cast<u16>(mem(static_cast<u16>(lo + slot)) | mem(static_cast<u16>(hi + slot)) << 8);
    }
    void set_word(u16 lo, u16 hi, u16 v, int slot = SLOT) {
        mem(static_cast<u16>(lo + slot)) = static_cast<u8>(v);
        mem(static_cast<u16>(hi + slot)) = static_cast<u8>(v >> 8);
    }
    u8& slot(u16 array, int s = SLOT) { return mem(static_cast<u16>(array + s)); }
    // Slot `s` on the list at `head` (after `after`, 0: first), playing sound 1 at `track` with
    // tempo 0x10, its event time run out and no key-off pending.
    void start(int s, u8 priority, u16 track = TRACKS, u8 head = HEAD) {
        mem(static_cast<u16>(ram::slot_next + head)) = static_cast<u8>(s + 1);
        slot(ram::slot_next, s) = 0;
        slot(ram::slot_sound, s) = 1;
        slot(ram::slot_priority, s) = priority;
        slot(ram::slot_tempo, s) = 0x10;
        set_word(ram::slot_track, ram::slot_track_hi, track, s);
        set_word(ram::slot_time, ram::slot_time_hi, 0, s);
        set_word(ram::slot_keyoff, ram::slot_keyoff_hi, 0x7F00, s);
    }
    void place(Track const& t) {
        rom.place(t);
        rom.install(h.rom);
    }
    // One pass of the list at `head`.
    void pass(u8 head = HEAD) {
        mem(ram::list_previous) = head;
        S.x = static_cast<u8>(mem(static_cast<u16>(ram::slot_next + head)) - 1);
        call(at::voice_list);
    }
    int free_nodes() {
        int n = 0;
        for (int m = mem(ram::free_node); m && n < 200; m = mem(static_cast<u16>(ram::node_pool + 4 * (m - 1)))) ++n;
        return n;
    }
};

// A note event by the form of its duration byte (durations 24, 48, 96 ... of full_rom, word 5
// = 768; tempo 16 spent first). The table form applies with slot_priority bit 1 or half 1.
TEST_F(Player, NoteLengthsKeyOffPointsAndGlidesByTheDurationByte) {
    struct Case {
        const char* name;
        u8 priority, previous, decay, d;
        u16 time, keyoff, glide;
        bool key_on;
    } const cases[] = {
        {"table form", 0x0D, 0x00, 0, 0x05, 752, 720, 0, true},
        {"dotted: half the word again", 0x0D, 0x00, 0, 0x45, 1136, 1104, 0, true},
        {"staccato: the key-off point halved", 0x0D, 0x00, 0, 0x15, 752, 360, 0, true},
        {"tied: no key-off point", 0x0D, 0x00, 0, 0x85, 752, 0x7F00, 0, true},
        {"after a tie without decay: no key on, no glide", 0x0D, 0x85, 0, 0x05, 752, 720, 0, false},
        {"after a tie with decay: the glide stays", 0x0D, 0x85, 0x10, 0x05, 752, 720, 0x0300, false},
        {"raw form: (d & 0x7F) x 32", 0x0C, 0x00, 0, 0x05, 144, 0x7F00, 0, false},
        {"raw form, bit 7", 0x0C, 0x00, 0, 0x85, 144, 0x7F00, 0, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Track t(TRACKS);
        t.note(40, c.d);
        place(t);
        start(SLOT, c.priority);
        slot(ram::slot_pitch) = 43;
        slot(ram::slot_duration) = c.previous;
        slot(ram::slot_slide_decay) = c.decay;
        slot(ram::slot_shape) = 0x55;
        pass();
        EXPECT_EQ(word(ram::slot_time, ram::slot_time_hi), c.time);
        EXPECT_EQ(word(ram::slot_keyoff, ram::slot_keyoff_hi), c.keyoff);
        EXPECT_EQ(word(ram::slot_glide_offset, ram::slot_glide_offset_hi), c.glide);
        EXPECT_EQ(slot(ram::slot_duration), c.d);
        EXPECT_EQ((mem(ram::channel_flags) & 4) != 0, c.key_on);
        EXPECT_EQ(slot(ram::slot_pitch), 40);
        if (c.priority == 0x0C) {
            EXPECT_EQ(slot(ram::slot_shape), 0);  // the raw form clears it
        }
    }
}

// A return (duration 0): with a call open the track goes on after the call in the same pass and
// the call's node is free again; without one the slot ends. The return's note byte is taken as
// the slot's note first.
TEST_F(Player, AReturnGoesBackAfterTheCallOrEndsTheSlot) {
    Track t(TRACKS);
    t.call("sub").note(50, 0x05).end().label("sub").ret(45);
    place(t);
    start(SLOT, 0x0D);
    const int nodes = free_nodes();
    pass();  // the call
    EXPECT_EQ(slot(ram::slot_pitch), 50);
    EXPECT_EQ(slot(ram::slot_call_stack), 0);
    EXPECT_EQ(free_nodes(), nodes);
    EXPECT_EQ(word(ram::slot_track, ram::slot_track_hi), TRACKS + 5);
    EXPECT_EQ(slot(ram::slot_priority), 0x0D);

    Track lone(TRACKS);
    lone.ret(45);
    place(lone);
    start(SLOT, 0x0D);
    pass();
    EXPECT_EQ(slot(ram::slot_priority), 0);
    EXPECT_EQ(mem(ram::slot_next + HEAD), 0);
    EXPECT_EQ(mem(ram::channel_flags), 1);  // key off
}

// A released slot (0xFE) without a slide ends at its next note; a track whose event crosses a
// page boundary reads on.
TEST_F(Player, AReleasedSlotEndsAtItsNoteAndTracksCrossPages) {
    Track t(0x80FE);
    t.note(40, 0x05).note(41, 0x05);
    place(t);
    start(SLOT, 0x0D, 0x80FE);
    pass();
    EXPECT_EQ(word(ram::slot_track, ram::slot_track_hi), 0x8100);
    EXPECT_EQ(slot(ram::slot_pitch), 40);
    slot(ram::slot_sound) = 0xFE;
    set_word(ram::slot_time, ram::slot_time_hi, 0);
    pass();
    EXPECT_EQ(slot(ram::slot_sound), 0xFF);
    EXPECT_EQ(slot(ram::slot_priority), 0);
    EXPECT_EQ(mem(ram::slot_next + HEAD), 0);
}

class Pokey : public Player {
protected:
    void SetUp() override {
        Player::SetUp();
        mem(ram::output_kind) = 0;
    }
    // Slot SLOT between its events, no envelope: base volume 7, no volume bits.
    void between(u8 priority, u16 pitch) {
        start(SLOT, priority);
        set_word(ram::slot_time, ram::slot_time_hi, 0x1000);
        set_word(ram::slot_pitch, ram::slot_pitch_hi, pitch);
        slot(ram::slot_fraction) = 7;
        slot(ram::slot_volume_bits) = 0;
    }
};

// POKEY passes: the volume a half gets when the key-off point runs out, without a period, and
// when the slot ends; a note on the 8-bit half glides by new minus old.
TEST_F(Pokey, VolumesOfTheHalvesAndTheEightBitGlide) {
    struct Case {
        const char* name;
        u8 priority;
        u16 pitch, keyoff;
        u8 sound;
        int half;
        u8 volume;
    } const cases[] = {
        {"half 1, key-off point reached: volume 0", 0x0D, 0x0120, 0x0005, 1, 1, 0},
        {"half 0, key-off point reached: the volume goes on", 0x0C, 12, 0x0005, 1, 0, 7},
        {"half 1 without a period: volume 0", 0x0D, 0, 0x7F00, 1, 1, 0},
        {"stopped: the slot ends with volume 0", 0x0D, 0x0120, 0x7F00, 0xFF, 1, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        between(c.priority, c.pitch);
        set_word(ram::slot_keyoff, ram::slot_keyoff_hi, c.keyoff);
        slot(ram::slot_sound) = c.sound;
        mem(ram::slot_half) = 1;
        mem(static_cast<u16>(ram::half_volume + c.half)) = 0x55;
        pass();
        EXPECT_EQ(mem(static_cast<u16>(ram::half_volume + c.half)), c.volume);
        if (c.keyoff == 0x0005) {
            EXPECT_EQ(word(ram::slot_keyoff, ram::slot_keyoff_hi) >> 8, 0x7F);
            EXPECT_EQ(mem(ram::channel_flags), 1);
        }
        if (c.sound == 0xFF) {
            EXPECT_EQ(mem(ram::slot_next + HEAD), 0);
        }
    }

    // The table form on half 0 (slot_priority bit 1), tied to the note before, with a decay:
    // the glide offset stays.
    for (u16 old : {10, 14}) {
        SCOPED_TRACE(old);
        Track t(TRACKS);
        t.note(12, 0x05);
        place(t);
        between(0x0E, old);
        set_word(ram::slot_time, ram::slot_time_hi, 0);
        slot(ram::slot_duration) = 0x85;
        slot(ram::slot_slide_decay) = 1;
        pass();
        const u16 glide = old == 10 ? 0x0002 : 0xFFFE;
        EXPECT_EQ(word(ram::slot_glide_offset, ram::slot_glide_offset_hi), glide);
        EXPECT_EQ(word(ram::slot_pitch, ram::slot_pitch_hi), 12);
        EXPECT_EQ(mem(ram::half_pitch), static_cast<u8>(12 + glide));  // the glide is heard
    }
}

// A pitch envelope of three-byte entries (steps, rate low, rate high) started by a note: the
// first entry's steps plus one, each pass its rate x 8 added to the 24-bit sum whose upper 16
// bits raise the period, then the next entry, and the all-zero entry ends it (adding 0 from
// then on).
TEST_F(Pokey, APitchEnvelopeStepsItsRatesIntoThePeriod) {
    rom.put(ENVELOPE, {2, 0x20, 0x00, 1, 0xE0, 0xFF, 0, 0, 0});
    Track t(TRACKS);
    t.pitch_envelope(ENVELOPE).note(12, 0x06);
    place(t);
    between(0x0C, 12);
    set_word(ram::slot_time, ram::slot_time_hi, 0);
    std::vector<int> heard;
    for (int p = 0; p < 5; ++p) {
        pass();
        heard.push_back(mem(ram::half_pitch) - 12);
    }
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 1, 0, 0}));
    EXPECT_EQ(slot(ram::slot_envelope), 0);  // ended
}

// The volume envelope's sum and the shaped sum saturate at 0x7F and 0x80 on a signed overflow;
// the volume, (shaped sum >> 3) + base volume, is held to 0-15.
TEST_F(Pokey, VolumeEnvelopeSumsSaturateAndTheVolumeIsHeldToFifteen) {
    struct Case {
        const char* name;
        u8 sum, rate, shape, base;
        u8 new_sum, volume;
    } const cases[] = {
        {"sum overflows up", 0x70, 0x20, 0x00, 7, 0x7F, 15},
        {"sum overflows down", 0x90, 0xE0, 0x00, 7, 0x80, 0},
        {"shaped sum overflows up", 0x10, 0x00, 0x7F, 0, 0x10, 15},
        {"shaped sum overflows down", 0xF0, 0x00, 0x80, 15, 0xF0, 0},
        {"in range", 0x10, 0x08, 0x00, 3, 0x18, 6},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        rom.put(ENVELOPE, {5, c.rate});
        rom.put8(sound::rom::shape_table, c.shape);
        rom.install(h.rom);
        between(0x0C, 12);
        set_word(ram::slot_levels, ram::slot_levels + 0x18, ENVELOPE);
        slot(ram::slot_volume) = 1;      // offset of the current entry's rate
        slot(ram::slot_connection) = 2;  // its steps left
        slot(ram::slot_voice) = c.sum;
        slot(ram::slot_shape) = 0;
        slot(ram::slot_fraction) = c.base;
        pass();
        EXPECT_EQ(slot(ram::slot_voice), c.new_sum);
        EXPECT_EQ(mem(ram::half_volume), c.volume);
        EXPECT_EQ(slot(ram::slot_shape), 1);
    }
}

// An entry read at offset 0xF9 or more moves the envelope address on by offset - 1 and the
// offset back to 1 (with the carry into the address's high byte).
TEST_F(Pokey, FarEnvelopeOffsetsMoveTheAddressOn) {
    for (u16 base : {0x8800, 0x8880}) {
        SCOPED_TRACE(base);
        rom.put(static_cast<u16>(base + 0xF9), {3, 0x08});
        rom.install(h.rom);
        between(0x0C, 12);
        set_word(ram::slot_levels, ram::slot_levels + 0x18, base);
        slot(ram::slot_volume) = 0xF8;
        slot(ram::slot_connection) = 1;  // the entry ends in this pass
        slot(ram::slot_voice) = 0;
        pass();
        EXPECT_EQ(word(ram::slot_levels, ram::slot_levels + 0x18), base + 0xF9);
        EXPECT_EQ(slot(ram::slot_volume), 1);
        EXPECT_EQ(slot(ram::slot_connection), 3);
        EXPECT_EQ(slot(ram::slot_voice), 0x08);
    }
}

// Two POKEY lists of a pair whose heard slots are both 8-bit (half 0): the pair is not joined;
// the high channel plays list h + 1's note and volume, the low channel list h's, and the AUDCTL
// bits and masks of both halves are merged.
TEST_F(Pokey, TwoEightBitListsMakeTwoChannels) {
    start(3, 0x0C, TRACKS, SECOND_HEAD);
    start(SLOT, 0x0C, TRACKS, HEAD);
    for (int s : {3, SLOT}) {
        set_word(ram::slot_time, ram::slot_time_hi, 0x1000, s);
        slot(ram::slot_volume_bits, s) = 0xA0;
    }
    set_word(ram::slot_pitch, ram::slot_pitch_hi, 30, 3);
    slot(ram::slot_fraction, 3) = 9;
    set_word(ram::slot_aux, ram::slot_aux_hi, 0x20FE, 3);  // AUDCTL bits 0x20, mask 0xFE
    set_word(ram::slot_pitch, ram::slot_pitch_hi, 20, SLOT);
    slot(ram::slot_fraction, SLOT) = 4;
    set_word(ram::slot_aux, ram::slot_aux_hi, 0x01FD, SLOT);
    mem(ram::audctl_value) = 0x40;
    mem(ram::audctl_mask) = 0x7F;
    mem(ram::priority_floor) = 0;
    S.y = HEAD;
    call(at::pair_lists);
    EXPECT_FALSE(S.p & s65rt::P_C);
    EXPECT_EQ(S.a, 0x20 | 0x01 | 0x40);
    EXPECT_EQ(mem(ram::pitch_high), 30);
    EXPECT_EQ(mem(ram::half_pitch + 1), 20);
    EXPECT_EQ(mem(ram::half_volume + 1), 0xA9);
    EXPECT_EQ(mem(ram::half_volume), 0xA4);
    EXPECT_EQ(mem(ram::audctl_mask), 0x7F & 0xFE & 0xFD);
}

// One step of the volume slide on a POKEY slot (volume_add raises slot_fraction by the step):
// the weight by the note's duration index when slot_loops is set (0xFF: whole steps of the
// rate's high byte, one time unit of the high byte each), the time run out, and a step too
// small to change the volume.
TEST_F(Pokey, SlideStepsByTheirWeight) {
    struct Case {
        const char* name;
        u8 duration;  // its index selects the weight (full_rom: 0 0xFF, 1 0x80, 14 0xFF)
        u16 time, delta;
        u8 accumulator;
        u16 new_time;
        u8 y, fraction;
    } const cases[] = {
        {"whole step, time left", 0x0E, 0x0240, 0x0300, 0, 0x0140, 0xFF, 10},
        {"whole step, the last", 0x00, 0x0040, 0xFD00, 0, 0x0000, 0xFF, 4},
        {"the weight runs the time out", 0x01, 0x0040, 0x0400, 0, 0x0000, 0xFF, 9},
        {"a step too small", 0x01, 0x0400, 0x0010, 0, 0x0380, 0x00, 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        between(0x0C, 12);
        slot(ram::slot_loops) = 1;
        set_word(ram::slot_slide_time, ram::slot_slide_time_hi, c.time);
        set_word(ram::slot_slide_delta, ram::slot_slide_delta_hi, c.delta);
        slot(ram::slot_slide_accumulator) = c.accumulator;
        mem(ram::saved_x) = c.duration;
        S.x = SLOT;
        call(at::slide);
        EXPECT_EQ(word(ram::slot_slide_time, ram::slot_slide_time_hi), c.new_time);
        EXPECT_EQ(S.y, c.y);
        EXPECT_EQ(slot(ram::slot_fraction), c.fraction);
        EXPECT_EQ(mem(ram::saved_x), c.duration);
    }
}

// The glide decay of ym_values moves the offset toward 0 by twice slot_slide_decay every fourth
// pass and stops at 0 when it reaches or crosses it.
TEST_F(Player, GlideDecaysTowardZeroAndStopsThere) {
    struct Case {
        u16 offset, after;
    } const cases[] = {
        {0x0100, 0x00E0}, {0x0010, 0x0000}, {0x0020, 0x0000}, {0xFFF0, 0x0000}, {0xFF00, 0xFF20},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.offset);
        slot(ram::slot_slide_decay) = 0x10;
        set_word(ram::slot_glide_offset, ram::slot_glide_offset_hi, c.offset);
        mem(ram::irq_count) = 8;
        mem(ram::top_slot_flag) = 0xFF;
        S.x = SLOT;
        S.a = 0;
        call(at::ym_values);
        EXPECT_EQ(word(ram::slot_glide_offset, ram::slot_glide_offset_hi), c.after);
    }
}

}  // namespace
