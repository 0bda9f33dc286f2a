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
constexpr u16 NO_ENVELOPE = 0x8F00;  // zero bytes: an envelope that ends at once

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

// A YM2151 slot between its events: with slot_loops set the slide has no interval; otherwise
// the interval timer, when it runs out, gives a slide step and a refresh only when the step
// changed the volume; the glide decay refreshes the note, but a rest is not refreshed.
TEST_F(Player, PassesBetweenEventsRefreshByTheSlideOrTheGlide) {
    struct Case {
        const char* name;
        u8 loops;
        u16 delta;
        u8 decay, irq, pitch;
        u16 timer;  // the interval timer afterwards
        bool refreshed;
    } const cases[] = {
        {"loops set: no interval", 1, 0x0800, 0, 2, 40, 0x0005, false},
        {"interval out, a step", 0, 0x0800, 0, 2, 40, 0x0100, true},
        {"interval out, no step", 0, 0x0010, 0, 2, 40, 0x0100, false},
        {"glide decay", 1, 0x0800, 1, 8, 40, 0x0005, true},
        {"glide decay on a rest", 1, 0x0800, 1, 8, 0, 0x0005, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        start(SLOT, 0x0D);
        set_word(ram::slot_time, ram::slot_time_hi, 0x1000);
        slot(ram::slot_pitch) = c.pitch;
        slot(ram::slot_loops) = c.loops;
        set_word(ram::slot_slide_time, ram::slot_slide_time_hi, 0x0100);
        set_word(ram::slot_slide_delta, ram::slot_slide_delta_hi, c.delta);
        set_word(ram::slot_envelope, ram::slot_envelope + 0x18, 0x0005);
        slot(ram::slot_slide_decay) = c.decay;
        mem(ram::irq_count) = c.irq;
        mem(ram::half_pitch) = 0;
        pass();
        EXPECT_EQ(word(ram::slot_envelope, ram::slot_envelope + 0x18), c.timer);
        EXPECT_EQ((mem(ram::channel_flags) & 2) != 0, c.refreshed);
        EXPECT_EQ(mem(ram::half_pitch), c.refreshed ? c.pitch : 0);
    }
}

// Slots of a YM2151 list below the one heard: their notes and their end leave the channel to
// the top slot (no note, connection or voice for the chip).
TEST_F(Player, ASlotBelowTheHeardOneKeepsOffTheChannel) {
    Track t(TRACKS);
    t.note(45, 0x05);
    place(t);
    start(SLOT, 0x0D);                     // below ...
    start(7, 0x15, TRACKS + 0x40);         // ... the heard slot
    slot(ram::slot_next, SLOT) = 7 + 1;
    mem(static_cast<u16>(ram::slot_next + HEAD)) = SLOT + 1;
    set_word(ram::slot_time, ram::slot_time_hi, 0x1000, 7);
    slot(ram::slot_connection, SLOT) = 0xC3;
    mem(ram::half_pitch) = 0x55;
    mem(ram::ym_shadow + 0x20) = 0x11;
    pass();
    EXPECT_EQ(slot(ram::slot_pitch), 45);
    EXPECT_EQ(mem(ram::half_pitch), 0x55);
    EXPECT_EQ(mem(ram::ym_shadow + 0x20), 0x11);

    testsupport::IoLog io;
    io.attach(h.board());
    slot(ram::slot_sound) = 0xFF;
    pass();
    EXPECT_EQ(mem(static_cast<u16>(ram::slot_next + HEAD)), 7 + 1);  // the lower slot left the list
    EXPECT_TRUE(io.ym().empty());  // no voice written again
}

// A rest (note 0) on a heard YM2151 slot of half 1: not transposed, no glide, and its channel
// gets neither key code nor key on.
TEST_F(Player, ARestWritesNoKeyCodeOrKeyOn) {
    Track t(TRACKS);
    t.rest(0x05);
    place(t);
    start(SLOT, 0x0D);
    slot(ram::slot_pitch) = 40;
    slot(ram::slot_transpose) = 5;
    testsupport::IoLog io;
    io.attach(h.board());
    S.y = HEAD;
    call(at::ym_channel);
    EXPECT_EQ(slot(ram::slot_pitch), 0);
    EXPECT_EQ(word(ram::slot_glide_offset, ram::slot_glide_offset_hi), 0);
    for (auto const& [reg, value] : io.ym()) {
        EXPECT_NE(reg, 0x28) << "key code";
        EXPECT_FALSE(reg == 0x08 && value == 0x78) << "key on";
    }
    EXPECT_FALSE(io.ym().empty());  // the shadow registers are written
}

// A slot whose priority is gone ends at its pass, like a stopped one.
TEST_F(Player, ASlotWithoutPriorityEnds) {
    start(SLOT, 0x0D);
    slot(ram::slot_priority) = 0;
    pass();
    EXPECT_EQ(mem(ram::slot_next + HEAD), 0);
    EXPECT_EQ(mem(ram::channel_flags), 1);
}

class Pokey : public Player {
protected:
    void SetUp() override {
        Player::SetUp();
        mem(ram::output_kind) = 0;
    }
    // Slot SLOT between its events, envelopes that end at once: base volume 7, no volume bits.
    void between(u8 priority, u16 pitch) {
        start(SLOT, priority);
        set_word(ram::slot_levels, ram::slot_levels + 0x18, NO_ENVELOPE);       // volume
        set_word(ram::slot_levels + 0x30, ram::slot_levels + 0x48, NO_ENVELOPE);  // pitch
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
    EXPECT_EQ(slot(ram::slot_volume), 0);    // no volume envelope: its first entry is zero
    EXPECT_EQ(mem(ram::half_volume), 7);     // the base volume
}

// The volume envelope's sum and the shaped sum saturate at 0x7F and 0x80 on a signed overflow;
// the volume, (shaped sum >> 3) + base volume, is held to 0-15.
TEST_F(Pokey, VolumeEnvelopeSumsSaturateAndTheVolumeIsHeldToFifteen) {
    struct Case {
        const char* name;
        u8 sum, rate, shape, base;
        u8 new_sum, volume;
        u8 position = 0;  // in shape_table; its low four bits at 15 it stays
    } const cases[] = {
        {"sum overflows up", 0x70, 0x20, 0x00, 7, 0x7F, 15},
        {"sum overflows down", 0x90, 0xE0, 0x00, 7, 0x80, 0},
        {"shaped sum overflows up", 0x10, 0x00, 0x7F, 0, 0x10, 15},
        {"shaped sum overflows down", 0xF0, 0x00, 0x80, 15, 0xF0, 0},
        {"in range", 0x10, 0x08, 0x00, 3, 0x18, 6},
        {"at the end of the shape row", 0x10, 0x08, 0x10, 3, 0x18, 8, 0x0F},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        rom.put(ENVELOPE, {5, c.rate});
        rom.put8(static_cast<u16>(sound::rom::shape_table + c.position), c.shape);
        rom.install(h.rom);
        between(0x0C, 12);
        set_word(ram::slot_levels, ram::slot_levels + 0x18, ENVELOPE);
        slot(ram::slot_volume) = 1;      // offset of the current entry's rate
        slot(ram::slot_connection) = 2;  // its steps left
        slot(ram::slot_voice) = c.sum;
        slot(ram::slot_shape) = c.position;
        slot(ram::slot_fraction) = c.base;
        pass();
        EXPECT_EQ(slot(ram::slot_voice), c.new_sum);
        EXPECT_EQ(mem(ram::half_volume), c.volume);
        EXPECT_EQ(slot(ram::slot_shape), c.position == 0x0F ? 0x0F : c.position + 1);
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

// Two POKEY lists of a pair (h + 1 = SECOND_HEAD, h = HEAD) merged by pair_lists: the pair is
// joined when list h's 16-bit half (half 1) is heard at a priority no lower than both half-0
// voices, else split into two 8-bit channels: the high channel plays list h + 1's half-0 note
// and volume, the low channel list h's, with the AUDCTL bits and masks of both.
TEST_F(Pokey, APairIsJoinedOrSplitByItsPriorities) {
    struct Case {
        const char* name;
        u8 second, first, sixteen;  // half-0 priorities of lists h + 1 and h, list h's half 1 (0: none)
        u8 floor;
        bool joined;
        u8 saved;  // the higher half-0 priority kept
    } const cases[] = {
        {"two 8-bit voices", 0x0C, 0x0C, 0, 0, false, 0x0C},
        {"list h + 1's half 0 higher", 0x14, 0x0C, 0, 0, false, 0x14},
        {"half 1 above both half 0s: joined", 0x04, 0x04, 0x09, 0, true, 0x04},
        {"half 1 below a half 0: split", 0x0C, 0x0C, 0x09, 0, false, 0x0C},
        {"list h's half 0 below the floor, half 1 at it: joined", 0x0C, 0x0C, 0x11, 0x10, true, 0x0C},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 40; ++i) mem(static_cast<u16>(ram::slot_next + i)) = 0;
        start(3, c.second, TRACKS, SECOND_HEAD);
        start(SLOT, c.first, TRACKS, HEAD);
        if (c.sixteen) {
            start(7, c.sixteen, TRACKS, HEAD);
            slot(ram::slot_next, SLOT) = 7 + 1;  // after the half-0 slot: list h is 5, 7
            mem(static_cast<u16>(ram::slot_next + HEAD)) = SLOT + 1;
        }
        for (int s : {3, SLOT, 7}) {
            set_word(ram::slot_time, ram::slot_time_hi, 0x1000, s);
            set_word(ram::slot_levels, ram::slot_levels + 0x18, NO_ENVELOPE, s);
            set_word(ram::slot_levels + 0x30, ram::slot_levels + 0x48, NO_ENVELOPE, s);
            slot(ram::slot_volume_bits, s) = 0xA0;
        }
        set_word(ram::slot_pitch, ram::slot_pitch_hi, 30, 3);
        slot(ram::slot_fraction, 3) = 9;
        set_word(ram::slot_aux, ram::slot_aux_hi, 0x20FE, 3);  // AUDCTL bits 0x20, mask 0xFE
        set_word(ram::slot_pitch, ram::slot_pitch_hi, 20, SLOT);
        slot(ram::slot_fraction, SLOT) = 4;
        set_word(ram::slot_aux, ram::slot_aux_hi, 0x01FD, SLOT);
        set_word(ram::slot_pitch, ram::slot_pitch_hi, 0x0150, 7);
        slot(ram::slot_fraction, 7) = 6;
        set_word(ram::slot_aux, ram::slot_aux_hi, 0x04FB, 7);
        mem(ram::audctl_value) = 0x40;
        mem(ram::audctl_mask) = 0x7F;
        mem(ram::priority_floor) = c.floor;
        S.y = HEAD;
        call(at::pair_lists);
        EXPECT_EQ((S.p & s65rt::P_C) != 0, c.joined);
        EXPECT_EQ(mem(ram::pair_saved), c.saved);
        if (c.joined) {
            EXPECT_EQ(S.a, 0x04 | 0x40);
            EXPECT_EQ(mem(ram::half_volume), 0);  // the low channel is silent
            EXPECT_EQ(mem(ram::half_volume + 1), 0xA6);
            EXPECT_EQ(mem(ram::half_pitch + 1) | mem(ram::pitch_high) << 8, 0x0150);
            EXPECT_EQ(mem(ram::audctl_mask), 0x7F & 0xFB);
        } else {
            EXPECT_EQ(S.a, 0x20 | 0x01 | 0x40);
            EXPECT_EQ(mem(ram::pitch_high), 30);
            EXPECT_EQ(mem(ram::half_pitch + 1), 20);
            EXPECT_EQ(mem(ram::half_volume + 1), 0xA9);
            EXPECT_EQ(mem(ram::half_volume), 0xA4);
            EXPECT_EQ(mem(ram::audctl_mask), 0x7F & 0xFE & 0xFD);
        }
    }
}

// A POKEY set whose both pairs split: AUDCTL gets neither join (0x28, 0x50) and each channel
// its own 8-bit voice; an empty set joins both (0x78 with the full clocks).
TEST_F(Pokey, ASetOfSplitPairsWritesAudctlWithoutTheJoins) {
    testsupport::IoLog io;
    io.attach(h.board());
    const u8 heads[] = {32, 33, 34, 35};  // player set 1: POKEY 0's lists
    for (int k = 0; k < 4; ++k) {
        const int s = 10 + k;
        start(s, 0x0C, TRACKS, heads[k]);
        set_word(ram::slot_time, ram::slot_time_hi, 0x1000, s);
        set_word(ram::slot_levels, ram::slot_levels + 0x18, NO_ENVELOPE, s);
        set_word(ram::slot_levels + 0x30, ram::slot_levels + 0x48, NO_ENVELOPE, s);
        set_word(ram::slot_pitch, ram::slot_pitch_hi, static_cast<u16>(40 + k), s);
        slot(ram::slot_fraction, s) = static_cast<u8>(1 + k);
        slot(ram::slot_volume_bits, s) = 0xA0;
        set_word(ram::slot_aux, ram::slot_aux_hi, 0x00FF, s);
    }
    S.x = 1;
    call(at::player);
    u8 regs[9] = {};
    for (auto const& w : io.writes)
        if (w.addr >= sound::io::pokey0 && w.addr < sound::io::pokey0 + 9) regs[w.addr - sound::io::pokey0] = w.value;
    EXPECT_EQ(regs[8], 0x00);
    EXPECT_EQ(std::vector<u8>(regs, regs + 8), (std::vector<u8>{40, 0xA1, 41, 0xA2, 42, 0xA3, 43, 0xA4}));
}

// One step of the volume slide on a POKEY slot (volume_add raises slot_fraction by the step):
// the weight by the note's duration index when slot_loops is set (0xFF: whole steps of the
// rate's high byte, one time unit of the high byte each), the time run out, and a step too
// small to change the volume.
TEST_F(Pokey, SlideStepsByTheirWeight) {
    struct Case {
        const char* name;
        u8 duration;  // its index selects the weight (full_rom: 0 0xFF, 1 0x80, 9 0, 14 0xFF)
        u16 time, delta;
        u8 accumulator;
        u16 new_time;
        u8 y, fraction;
    } const cases[] = {
        {"whole step, time left", 0x0E, 0x0240, 0x0300, 0, 0x0140, 0xFF, 10},
        {"whole step, the last", 0x00, 0x0040, 0xFD00, 0, 0x0000, 0xFF, 4},
        {"the weight runs the time out", 0x01, 0x0040, 0x0400, 0, 0x0000, 0xFF, 9},
        {"a step too small", 0x01, 0x0400, 0x0010, 0, 0x0380, 0x00, 7},
        {"weight 0: eight shifts, the fraction carries", 0x09, 0x0400, 0x7F00, 0xF0, 0x0400, 0xFF, 8},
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
