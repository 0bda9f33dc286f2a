// Voices and the YM2151 opcodes: a voice record loaded into a channel with its register writes
// in order, the slot fields it sets, the level, volume, pitch-fraction and output opcodes, LFO
// and noise.
#include "program_fixture.h"

namespace {

using namespace soundtest;
using testsupport::IoLog;
using testsupport::SoundRom;
using testsupport::Voice;

// The opcode under test is placed here, so an opcode with two operand bytes must leave the track
// pointer at T0 + 3.
constexpr u16 T0 = 0x8000;
constexpr int SLOT = 6;
constexpr u8 CHANNEL = 3;

class Voices : public Tracks {
protected:
    // SetUp fills the 42 bytes with 0x40, 0x43 and so on up to 0xBB, then overrides five of them.
    // No two bytes are equal, so a byte sent to the wrong register shows up in the comparison.
    Voice v{};
    // Must name the same voice number that SetUp passes to rom.voice.
    u16 record = SoundRom::voice_address(2);
    IoLog io;

    void SetUp() override {
        Tracks::SetUp();
        for (int i = 0; i < 42; ++i) v[i] = static_cast<u8>(0x40 + 3 * i);
        v[0] = 0x04;                         // connection 4: carriers C1 and C2
        v[5] = 0x20;                         // total levels M1, M2, C1, C2
        v[11] = 0x10;
        v[17] = 0x40;
        v[23] = 0x05;
        rom.voice(2, v);
        mem(ram::current_channel) = CHANNEL;
        io.attach(h.board());
    }
    // Runs one opcode event on the slot; returns the carry.
    bool event(std::vector<u8> const& bytes) {
        // The track is rewritten and restarted on each call, so events do not follow on from one
        // another, but RAM fields keep their values between calls. The log is cleared after begin,
        // which leaves only the opcode's own writes in it.
        rom.put(T0, bytes);
        begin(SLOT, T0);
        io.clear();
        return opcode(SLOT);
    }
    // Gives the slot its voice pointer and connection directly, without running opcode 0x9D and
    // its register writes.
    void select_voice() {
        mem(ram::slot_voice + SLOT) = Track::lo(record);
        mem(ram::slot_voice_hi + SLOT) = Track::hi(record);
        mem(ram::slot_connection + SLOT) = v[0];
    }
    // The levels lie in four blocks of 0x18 bytes, one per operator in the order M1, M2, C1, C2,
    // each indexed by slot. C1 of slot 6 is at offset 0x30 + 6 = 0x36.
    u8 level(int k) { return mem(ram::slot_levels + 0x18 * k + SLOT); }
    void set_levels(u8 a, u8 b, u8 c, u8 d) {
        const u8 l[4] = {a, b, c, d};
        for (int k = 0; k < 4; ++k) mem(ram::slot_levels + 0x18 * k + SLOT) = l[k];
    }
    using Track = testsupport::Track;
};

TEST_F(Voices, AVoiceOnTheHeardSlotIsWrittenInRecordOrder) {
    EXPECT_TRUE(event({0x9D, Track::lo(record), Track::hi(record)}));
    // Register 0x08 with no operator bits set is a key-off, so the channel is silenced before its
    // parameters change.
    std::vector<std::pair<u8, u8>> expect = {{0x08, CHANNEL}};
    int b = 0;
    for (u8 reg : {0x20, 0x28, 0x30, 0x38}) expect.emplace_back(reg + CHANNEL, v[b++]);
    // Bytes 4 to 27 are six registers for each of four operators, the operators 8 registers apart.
    // Byte 4 goes to 0x43, byte 5 to 0x63 and byte 10 to 0x4B, so the total levels are bytes 5,
    // 11, 17 and 23.
    for (int op = 0; op < 32; op += 8)
        for (int reg = 0x40; reg <= 0xE0; reg += 0x20) expect.emplace_back(reg + op + CHANNEL, v[b++]);
    EXPECT_EQ(io.ym(), expect);
    for (auto [reg, value] : expect) EXPECT_EQ(mem(ram::ym_shadow + reg), value) << std::hex << int(reg);
    EXPECT_EQ(mem(ram::slot_voice + SLOT) | mem(ram::slot_voice_hi + SLOT) << 8, record);
    // The second pointer is left just past the 28 bytes that were sent to the chip.
    EXPECT_EQ(mem(ram::slot_aux + SLOT) | mem(ram::slot_aux_hi + SLOT) << 8, record + 28);
    EXPECT_EQ(mem(ram::slot_connection + SLOT), v[0]);
    EXPECT_EQ(mem(ram::slot_fraction + SLOT), v[2]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(level(k), v[5 + 6 * k]);
    EXPECT_EQ(track_of(SLOT), T0 + 3);
}

TEST_F(Voices, AVoiceElsewhereOnlySetsTheSlotFields) {
    struct Case {
        u8 top_flag, kind;
        bool carry;
    };
    // The first case has the chip as output but the slot is not heard; the others are heard on
    // another output kind. Among those, kinds 0 and 1 return carry clear and kind 3 carry set, as
    // a compare with 2 would.
    for (Case c : {Case{0xFF, 2, false}, Case{0, 0, false}, Case{0, 1, false}, Case{0, 3, true}}) {
        mem(ram::top_slot_flag) = c.top_flag;
        mem(ram::output_kind) = c.kind;
        // Cleared in each round, so finding byte 3 here afterwards proves that this event filled
        // the shadow although the chip got nothing.
        mem(ram::ym_shadow + 0x38 + CHANNEL) = 0;
        EXPECT_EQ(event({0x9D, Track::lo(record), Track::hi(record)}), c.carry)
            << int(c.top_flag) << " " << int(c.kind);
        EXPECT_TRUE(io.ym().empty());
        EXPECT_EQ(mem(ram::slot_voice + SLOT) | mem(ram::slot_voice_hi + SLOT) << 8, record);
        EXPECT_EQ(mem(ram::slot_fraction + SLOT), v[2]);
        EXPECT_EQ(mem(ram::ym_shadow + 0x38 + CHANNEL), v[3]);
        EXPECT_EQ(level(3), v[23]);
    }
}

TEST_F(Voices, VolumeStartsFromTheVoiceLevelsAndStepsTheNonCarriers) {
    select_voice();
    // 0x70 matches none of the voice's levels. A step taken from the old level would give 112 - 30
    // = 82 for C1 instead of 64 - 30 = 34.
    set_levels(0x70, 0x70, 0x70, 0x70);
    // volume_table entry 15 = 30; carrier mask of connection 4 = 0xC0 keeps M1 and M2.
    EXPECT_TRUE(event({0x82, 0x1F}));
    EXPECT_EQ(level(0), 0x20);
    EXPECT_EQ(level(1), 0x10);
    EXPECT_EQ(level(2), 0x40 - 30);
    EXPECT_EQ(level(3), 0x00);  // 5 - 30 clamps at 0
    EXPECT_TRUE(io.ym().empty());  // the player writes the levels later
}

TEST_F(Voices, LevelStepClampsToTheLevelRange) {
    struct Case {
        u8 step, before, after;
    };
    // The signed step is subtracted from C1 and C2. 0xEC is -20, so 120 becomes 140 and is held at
    // 127; 5 - 10 is held at 0; 0xFF is -1 and takes 126 exactly to the limit.
    for (Case c : {Case{10, 5, 0}, Case{0xEC, 120, 127}, Case{4, 64, 60}, Case{0xFF, 126, 127}}) {
        select_voice();
        set_levels(0x33, 0x44, c.before, c.before);
        EXPECT_TRUE(event({0xA1, c.step}));
        EXPECT_EQ(level(0), 0x33);
        EXPECT_EQ(level(1), 0x44);
        EXPECT_EQ(level(2), c.after) << int(c.step) << " " << int(c.before);
        EXPECT_EQ(level(3), c.after);
    }
    mem(ram::output_kind) = 0;
    EXPECT_FALSE(event({0xA1, 4}));  // other outputs: the compare's carry
    mem(ram::output_kind) = 3;
    EXPECT_TRUE(event({0xA1, 4}));
}

TEST_F(Voices, VolumeOffsetSaturates) {
    struct Case {
        u8 op, volume, v, after;
    };
    // 0xA3 adds the negated operand with signed saturation: 0x7F + 1 stays 0x7F, and 0x10 - 0x20
    // gives 0xF0. Negating 0x80 in a byte gives 0x80 again, so it still counts as -128 and 0x01
    // becomes 0x81. 0xA2 stores the negated operand without regard to the old volume.
    const Case cases[] = {
        {0xA3, 0x7F, 0xFF, 0x7F}, {0xA3, 0x80, 0x01, 0x80}, {0xA3, 0x10, 0x20, 0xF0},
        {0xA3, 0x00, 0x80, 0x80}, {0xA3, 0x01, 0x80, 0x81}, {0xA2, 0x33, 0x05, 0xFB},
        {0xA2, 0x33, 0x80, 0x80},
    };
    for (Case c : cases) {
        mem(ram::slot_volume + SLOT) = c.volume;
        EXPECT_TRUE(event({c.op, c.v}));
        EXPECT_EQ(mem(ram::slot_volume + SLOT), c.after) << std::hex << int(c.op) << " " << int(c.volume)
                                                         << " " << int(c.v);
    }
    mem(ram::output_kind) = 0;
    mem(ram::slot_volume + SLOT) = 0x11;
    EXPECT_TRUE(event({0xA3, 0x01}));
    EXPECT_TRUE(event({0xA2, 0x01}));
    EXPECT_EQ(mem(ram::slot_volume + SLOT), 0x11);
}

TEST_F(Voices, PitchFractionAndBend) {
    struct Case {
        u8 op, v, transpose, fraction, transpose_after, fraction_after;
    };
    // 0xA7 adds four times the signed operand to transpose and fraction taken as one 16-bit
    // number, 64 units to a semitone. For 0x81 that is 0x0500 - 0x01FC = 0x0304. 0xA6 replaces the
    // fraction alone: 0x45 x 4 = 0x114, kept as 0x14.
    const Case cases[] = {
        {0xA7, 0x40, 5, 0x10, 6, 0x10},     // one semitone up
        {0xA7, 0xFF, 5, 0x10, 5, 0x0C},
        {0xA7, 0xFF, 5, 0x02, 4, 0xFE},     // the borrow comes from the transpose
        {0xA7, 0x81, 5, 0x00, 0x03, 0x04},  // -127 x 4 = -508
        {0xA6, 0x45, 5, 0x77, 5, 0x14},     // v << 2, bits 6-7 lost
    };
    for (Case c : cases) {
        mem(ram::slot_transpose + SLOT) = c.transpose;
        mem(ram::slot_fraction + SLOT) = c.fraction;
        EXPECT_TRUE(event({c.op, c.v}));
        EXPECT_EQ(mem(ram::slot_transpose + SLOT), c.transpose_after) << std::hex << int(c.op) << " " << int(c.v);
        EXPECT_EQ(mem(ram::slot_fraction + SLOT), c.fraction_after) << std::hex << int(c.op) << " " << int(c.v);
    }
}

TEST_F(Voices, VolumeAddOnOtherOutputsWrapsTheBaseVolume) {
    // With this output kind the fraction field holds the base volume. 0x83 adds to it modulo 256,
    // 0x0E + 0xF5 = 0x103 giving 0x03, and 0x82 replaces it.
    mem(ram::output_kind) = 0;
    mem(ram::slot_fraction + SLOT) = 0x0E;
    EXPECT_TRUE(event({0x83, 0xF5}));
    EXPECT_EQ(mem(ram::slot_fraction + SLOT), 0x03);
    EXPECT_TRUE(event({0x82, 0x09}));
    EXPECT_EQ(mem(ram::slot_fraction + SLOT), 0x09);
}

TEST_F(Voices, OutputBitsOnlyOnTheHeardYmSlot) {
    struct Case {
        u8 top, kind, v, after;
    };
    // Operand bits 0 and 1 become bits 6 and 7, the chip's left and right enables, above the
    // connection 0x05: operand 1 gives 0x45 and operand 2 gives 0x85.
    for (Case c : {Case{0, 2, 3, 0xC5}, Case{0, 2, 1, 0x45}, Case{0, 2, 2, 0x85}, Case{0xFF, 2, 3, 0x05},
                   Case{0, 0, 3, 0x05}}) {
        mem(ram::top_slot_flag) = c.top;
        mem(ram::output_kind) = c.kind;
        mem(ram::slot_connection + SLOT) = 0x05;
        EXPECT_TRUE(event({0xA0, c.v}));
        EXPECT_EQ(mem(ram::slot_connection + SLOT), c.after) << int(c.top) << " " << int(c.kind) << " " << int(c.v);
    }
}

TEST_F(Voices, LfoAndNoiseRegistersFromTheRecord) {
    EXPECT_TRUE(event({0x9E, Track::lo(record), Track::hi(record)}));
    // Register 0x19 is written twice because its top bit selects which of the two modulation
    // depths a byte sets. The closing 0 in register 0x01 lets the LFO run.
    EXPECT_EQ(io.ym(), (std::vector<std::pair<u8, u8>>{
                           {0x18, v[36]}, {0x19, v[37]}, {0x19, v[38]}, {0x1B, v[39]}, {0x01, 0}}));
    // The shadow differs from the chip here: it holds byte 40 while the chip was sent 0.
    EXPECT_EQ(mem(ram::ym_shadow + 0x01), v[40]);
    EXPECT_EQ(mem(ram::ym_shadow + 0x1B), v[39]);
    EXPECT_EQ(track_of(SLOT), T0 + 3);
    EXPECT_TRUE(event({0x9F, Track::lo(record), Track::hi(record)}));
    EXPECT_EQ(io.ym(), (std::vector<std::pair<u8, u8>>{{0x0F, v[41]}}));

    // A slot that is not heard: register 0x01 is written anyway, and its shadow gets byte 36.
    mem(ram::top_slot_flag) = 0xFF;
    EXPECT_TRUE(event({0x9E, Track::lo(record), Track::hi(record)}));
    EXPECT_EQ(io.ym(), (std::vector<std::pair<u8, u8>>{{0x01, 0}}));
    EXPECT_EQ(mem(ram::ym_shadow + 0x01), v[36]);
    EXPECT_TRUE(event({0x9F, Track::lo(record), Track::hi(record)}));
    EXPECT_TRUE(io.ym().empty());

    // Other outputs: nothing.
    mem(ram::top_slot_flag) = 0;
    mem(ram::output_kind) = 0;
    EXPECT_TRUE(event({0x9E, Track::lo(record), Track::hi(record)}));
    EXPECT_TRUE(event({0x9F, Track::lo(record), Track::hi(record)}));
    EXPECT_TRUE(io.ym().empty());
    // The operands are consumed even when the opcode has no effect, or the track would lose its
    // place.
    EXPECT_EQ(track_of(SLOT), T0 + 3);
}

TEST_F(Voices, WritesGoOnWhenTheChipStaysBusy) {
    // An end time far beyond anything the test reaches, so the chip reports busy throughout.
    h.board().chips->ym->busy_end = ~u64(0) >> 1;
    EXPECT_TRUE(event({0x9D, Track::lo(record), Track::hi(record)}));
    // One key-off, 4 channel registers and 24 operator registers: no write is dropped.
    EXPECT_EQ(io.ym().size(), 29u);
    EXPECT_EQ(mem(ram::ym_dead), 0xFF);  // the first wait timed out, the others returned at once
    EXPECT_EQ(mem(ram::sound_status) & 0x02, 0x02);
}

}  // namespace
