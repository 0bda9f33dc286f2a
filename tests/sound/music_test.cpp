// The music tick: a one-note song's YM2151 writes pass by pass in the order of the player, the
// POKEY register pairs, an envelope loop, the slot that is heard on a list and the one below it,
// the priority floor, the glide of tied notes, and the total-level arithmetic.
#include "services_fixture.h"

#include <utility>

namespace {

using namespace servicetest;
using testsupport::SoundRom;
using testsupport::Track;
using Writes = std::vector<std::pair<u8, u8>>;

constexpr u8 PLAY = 0x30;  // queued codes 0x30 + k start sound k

// A voice whose 42 bytes are 0x40 + i, with the total levels (bytes 5, 11, 17, 23) as given.
testsupport::Voice voice(u8 tl_m1, u8 tl_m2, u8 tl_c1, u8 tl_c2, u8 connection = 0xC0) {
    testsupport::Voice v{};
    for (int i = 0; i < 42; ++i) v[i] = static_cast<u8>(0x40 + i);
    v[0] = connection;
    v[5] = tl_m1;
    v[11] = tl_m2;
    v[17] = tl_c1;
    v[23] = tl_c2;
    return v;
}

// The writes of voice record v into channel c, as ym_voice makes them.
Writes voice_writes(testsupport::Voice const& v, u8 c) {
    Writes w = {{0x08, c}};
    const u8 first[4] = {0x20, 0x28, 0x30, 0x38};
    int i = 0;
    for (u8 r : first) w.push_back({static_cast<u8>(r + c), v[i++]});
    for (int o = 0; o < 32; o += 8)
        for (u8 r : {0x40, 0x60, 0x80, 0xA0, 0xC0, 0xE0})
            w.push_back({static_cast<u8>(r + o + c), v[i++]});
    return w;
}

// The YM2151 register writes of each tick of the log (ticks without any are left out).
std::vector<Writes> ym_by_tick(testsupport::IoLog const& io) {
    std::vector<Writes> ticks(1);
    u8 reg = 0;
    for (auto const& w : io.writes) {
        if (w.addr == sound::io::irq_ack && !ticks.back().empty()) ticks.emplace_back();
        if (w.addr == sound::io::ym_address) reg = w.value;
        if (w.addr == sound::io::ym_data) ticks.back().push_back({reg, w.value});
    }
    if (ticks.back().empty()) ticks.pop_back();
    return ticks;
}

// Sound k of one track at `origin` on list `list` with priority `priority`.
void song(SoundRom& r, u8 k, Track const& t, u8 list, u8 priority = 5) {
    r.place(t);
    r.track(k, priority, list, t.origin());
    r.sound(k, k);
    r.queued(static_cast<u8>(PLAY + k), testsupport::CMD_START_SOUND, k);
}

TEST(Music, OneNoteSongPassByPass) {
    SoundRom r = full_rom();
    const testsupport::Voice v = voice(0x11, 0x12, 0x13, 0x14);
    r.voice(1, v);
    Track t(0x8000);
    t.voice(SoundRom::voice_address(1)).note(40, 0x02).end();  // length index 2: 96 units, 6 passes
    song(r, 1, t, 0);
    Started s(r);
    ASSERT_TRUE(s.b().send(PLAY + 1));
    s.b().run(40 * TICK);
    const std::vector<Writes> passes = ym_by_tick(s.io);
    ASSERT_EQ(passes.size(), 8u);
    const u8 kf = v[2] & 0xFC, pms = v[3];
    const Writes shadow = {{0x20, v[0]}, {0x30, kf}, {0x38, pms}};
    Writes first = voice_writes(v, 0);
    first.insert(first.end(), shadow.begin(), shadow.end());
    // Key code of note 40, total levels C2 C1 M2 M1, key on.
    first.insert(
        first.end(),
        {{0x28, 40}, {0x78, 0x14}, {0x70, 0x13}, {0x68, 0x12}, {0x60, 0x11}, {0x08, 0x78}});
    EXPECT_EQ(passes[0], first);
    Writes off = shadow;
    off.push_back({0x08, 0x00});
    for (int p : {1, 2, 3, 5, 6}) EXPECT_EQ(passes[p], shadow) << "pass " << p + 1;
    EXPECT_EQ(passes[4], off);  // key-off two passes before the note's end
    EXPECT_EQ(passes[7], off);  // the end code was read in pass 7; the slot ends here
    EXPECT_EQ(s.b().ram(ram::slot_next + ram::LIST_HEADS), 0);
}

TEST(Music, BelowThePriorityFloorAListKeysOffButSoundsNothing) {
    SoundRom r = full_rom();
    r.voice(1, voice(0x11, 0x12, 0x13, 0x14));
    Track t(0x8000);
    t.voice(SoundRom::voice_address(1)).note(40, 0x02).end();
    song(r, 1, t, 0, 2);  // slot priority 9, class 2
    Started s(r);
    s.mem(ram::priority_floor) = 0x0C;
    ASSERT_TRUE(s.b().send(PLAY + 1));
    s.b().run(40 * TICK);
    int writes = 0;
    for (Writes const& p : ym_by_tick(s.io))
        for (auto const& w : p) {
            if (++writes <= 29) continue;  // the voice record loaded by the track
            const bool sounds = w.first == 0x28 || (w.first >= 0x60 && w.first < 0x80) ||
                                (w.first == 0x08 && w.second == 0x78);
            EXPECT_FALSE(sounds) << std::hex << int(w.first) << " = " << int(w.second);
        }
    EXPECT_GT(writes, 29 + 3 * 7);  // the voice, the shadow registers, the key-offs
}

TEST(Music, TheHighestSlotIsHeardAndTheOneBelowGetsItsVoiceBackWhenItEnds) {
    SoundRom r = full_rom();
    const testsupport::Voice low = voice(0x21, 0x22, 0x23, 0x24),
                             high = voice(0x31, 0x32, 0x33, 0x34);
    r.voice(1, low);
    r.voice(2, high);
    Track a(0x8000), b(0x8100);
    a.voice(SoundRom::voice_address(1)).note(30, 0x05).end();  // long
    b.voice(SoundRom::voice_address(2)).note(50, 0x01).end();  // 48 units, 3 passes
    song(r, 1, a, 0, 3);
    song(r, 2, b, 0, 6);
    Started s(r);
    ASSERT_TRUE(s.b().send(PLAY + 1));
    ASSERT_TRUE(s.b().send(PLAY + 2));
    s.b().run(30 * TICK);
    const std::vector<Writes> passes = ym_by_tick(s.io);
    // Both slots keep time; only the high one writes: its voice, key code 50 and its levels.
    int codes_50 = 0, codes_30 = 0, low_voices = 0;
    for (Writes const& p : passes) {
        for (auto const& w : p) {
            codes_50 += w == std::make_pair<u8, u8>(0x28, 50);
            codes_30 += w == std::make_pair<u8, u8>(0x28, 30);
        }
        const Writes lv = voice_writes(low, 0);
        for (size_t i = 0; i + lv.size() <= p.size(); ++i)
            low_voices += std::equal(lv.begin(), lv.end(), p.begin() + static_cast<long>(i));
    }
    EXPECT_GE(codes_50, 1);
    EXPECT_EQ(codes_30, 0);    // the low slot's note was never heard
    EXPECT_EQ(low_voices, 1);  // written again in the pass where the high slot ended
    EXPECT_EQ(s.b().ram(ram::slot_next + ram::LIST_HEADS) - 1,
              23);  // the low slot (started first: slot 23) remains
}

TEST(Music, PokeyPairsJoinedAndAVolumeEnvelopeLoopPlaysThreeTimes) {
    SoundRom r = full_rom();
    // Volume envelope: one step of +8, then a loop marker (2 more times, 5 bytes back), end.
    r.put(0x8800, {0x01, 0x08, 0xFF, 0x02, 0x05, 0x00, 0x00});
    Track t(0x8000);
    t.volume_envelope(0x8800).note(10, 0x05).end();
    song(r, 1, t, 8);  // list 8: POKEY 0's channels 1 and 2, the 16-bit voice
    Started s(r);
    ASSERT_TRUE(s.b().send(PLAY + 1));
    s.b().run(20 * TICK);
    // Each pass of POKEY 0: AUDF3 AUDF4 AUDC3 AUDC4, AUDCTL, AUDF1 AUDF2 AUDC1 AUDC2.
    std::vector<u8> regs;
    for (auto const& w : s.io.writes)
        if (w.addr >= sound::io::pokey0 && w.addr < sound::io::pokey0 + 9) {
            regs.push_back(static_cast<u8>(w.addr - sound::io::pokey0));
            if (regs.size() == 9) {
                EXPECT_EQ(regs, (std::vector<u8>{4, 6, 5, 7, 8, 0, 2, 1, 3}));
                regs.clear();
            }
        }
    std::vector<u8> audc2, audctl;
    u8 last[16] = {};
    size_t n = 0;
    for (auto const& w : s.io.writes)
        if (w.addr >= sound::io::pokey0 && w.addr < sound::io::pokey0 + 9) {
            last[w.addr - sound::io::pokey0] = w.value;
            if (++n % 9 == 0) {
                audc2.push_back(last[3]);
                audctl.push_back(last[8]);
                EXPECT_EQ(last[1], 0);  // joined: the low channel is silent
                if (last[3]) {
                    EXPECT_EQ(last[0] | last[2] << 8, 0x0100 + 8 * 10);  // period of note 10
                }
            }
        }
    // Passes without the slot write volume 0; the slot's passes: base volume 7 | 0xA0, plus
    // the envelope's sum >> 3 (8, 16, 24), then the end of the envelope.
    std::vector<u8> heard;
    for (u8 v : audc2)
        if (v) heard.push_back(v);
    ASSERT_GE(heard.size(), 5u);
    EXPECT_EQ(std::vector<u8>(heard.begin(), heard.begin() + 5),
              (std::vector<u8>{0xA8, 0xA9, 0xAA, 0xA7, 0xA7}));
    for (u8 a : audctl) EXPECT_EQ(a, 0x78);  // both pairs joined, channels 1 and 3 at full clock
}

TEST(Music, AnEmptyPokeySetStillWritesItsNineRegistersEveryPass) {
    Started s(full_rom());
    s.b().run(10 * TICK);
    std::vector<u8> values;
    int writes = 0;
    for (auto const& w : s.io.writes)
        if (w.addr >= sound::io::pokey1 && w.addr < sound::io::pokey1 + 9) {
            ++writes;
            const int reg = w.addr - sound::io::pokey1;
            if (reg == 8) {
                EXPECT_EQ(w.value, 0x78);
            }
            if (reg == 1 || reg == 3 || reg == 5 || reg == 7) {
                EXPECT_EQ(w.value, 0);
            }
        }
    EXPECT_EQ(writes % 9, 0);
    EXPECT_GE(writes, 9 * 4);  // set 2 runs on every other tick
}

TEST(Music, TiedNotesGlideFromTheOldNoteToTheNew) {
    SoundRom r = full_rom();
    r.voice(1, voice(0x11, 0x12, 0x13, 0x14));
    Track t(0x8000);
    t.voice(SoundRom::voice_address(1)).slide_decay(0x10).note(40, 0x82).note(43, 0x05).end();
    song(r, 1, t, 0);
    Started s(r);
    ASSERT_TRUE(s.b().send(PLAY + 1));
    const u16 slot = 23;
    std::vector<u16> offsets;
    int key_ons = 0;
    for (int i = 0; i < 60; ++i) {
        s.b().run(TICK);
        offsets.push_back(
            static_cast<u16>(s.b().ram(static_cast<u16>(ram::slot_glide_offset + slot)) |
                             s.b().ram(static_cast<u16>(ram::slot_glide_offset_hi + slot)) << 8));
    }
    for (Writes const& p : ym_by_tick(s.io))
        for (auto const& w : p) key_ons += w == std::make_pair<u8, u8>(0x08, 0x78);
    EXPECT_EQ(key_ons, 1);  // the second note is tied to the first: no new key on
    // From 40 to 43: the offset starts at -3 semitones and moves up by 2 x 0x10 every fourth
    // pass.
    std::vector<u16> changes;
    for (u16 o : offsets)
        if (changes.empty() || changes.back() != o) changes.push_back(o);
    ASSERT_GE(changes.size(), 4u);
    const size_t at =
        static_cast<size_t>(std::find(changes.begin(), changes.end(), 0xFD00) - changes.begin());
    ASSERT_LT(at + 3, changes.size());
    EXPECT_EQ(changes[at + 1], 0xFD20);
    EXPECT_EQ(changes[at + 2], 0xFD40);
    EXPECT_EQ(changes[at + 3], 0xFD60);
}

TEST(Music, AFadeRaisesTheLevelsStepByStepAndEndsTheSlot) {
    SoundRom r = full_rom();
    r.voice(1, voice(0x11, 0x12, 0x13, 0x14));
    Track t(0x8000);
    t.voice(SoundRom::voice_address(1)).fade().note(40, 0x06).note(40, 0x86).end();
    song(r, 1, t, 0);
    Started s(r);
    ASSERT_TRUE(s.b().send(PLAY + 1));
    s.b().run(300 * TICK);  // 150 passes: the notes would last 192
    // The slide's interval (0x0100 time units, 16 passes) with weight 0x40: 0x0200 / 0x40 = 8
    // steps of the rate -48 >> 2, each 12 quieter on the operators the carrier mask lets change.
    std::vector<u8> c2;
    int key_offs = 0;
    for (Writes const& p : ym_by_tick(s.io))
        for (auto const& w : p) {
            if (w.first == 0x78 && (c2.empty() || c2.back() != w.second)) c2.push_back(w.second);
            key_offs += w == std::make_pair<u8, u8>(0x08, 0x00);
        }
    std::vector<u8> want;
    for (int k = 0; k <= 8; ++k) want.push_back(static_cast<u8>(0x14 + 12 * k));
    EXPECT_EQ(c2, want);
    EXPECT_EQ(key_offs, 3);  // the voice load, the first note's key-off point, the slot's end
    EXPECT_EQ(s.b().ram(ram::slot_next + ram::LIST_HEADS), 0);
    EXPECT_EQ(s.b().ram(ram::slot_priority + 23), 0);
}

// Total levels of one pass computed from the level tables: a slot refreshed on channel 0.
class Levels : public Routines {
protected:
    void SetUp() override {
        Routines::SetUp();
        for (int i = 0; i < 256; ++i)
            rom.put8(static_cast<u16>(sound::rom::level_table + i),
                     static_cast<u8>((i >> 4) + (i & 0x0F)));
        rom.put8(static_cast<u16>(sound::rom::flag_levels + 1), 1);
        rom.put8(static_cast<u16>(sound::rom::flag_levels + 2), 0xFF);
        rom.install(h.rom);
        // Slot 0 alone on list 24, heard, refreshed by its glide decay this pass.
        mem(ram::slot_next + 24) = 1;
        mem(ram::slot_priority) = 0x15;
        mem(ram::slot_sound) = 1;
        mem(ram::slot_tempo) = 0x10;
        mem(ram::slot_time_hi) = 0x10;
        mem(ram::slot_keyoff_hi) = 0x7F;
        mem(ram::slot_slide_decay) = 1;
        mem(ram::slot_pitch) = 40;
        mem(ram::slot_aux) = 0x00;  // operator bytes at 0x8F00
        mem(ram::slot_aux_hi) = 0x8F;
        mem(ram::output_kind) = 2;
        mem(ram::current_channel) = 0;
        mem(ram::ym_shadow + 0x20) = 0xC0;  // connection 0: C2 is the only carrier
    }
    // The four total-level writes (C2, C1, M2, M1) for levels, volume, operator byte a and the
    // duration byte whose bits 4-5 pick the level step (flag_levels 0, 1, -1, 0).
    std::vector<u8> totals(std::array<u8, 4> const& levels, u8 volume, u8 a, u8 duration = 0) {
        for (int k = 0; k < 4; ++k) mem(static_cast<u16>(ram::slot_levels + 0x18 * k)) = levels[k];
        mem(ram::slot_volume) = volume;
        mem(ram::slot_duration) = duration;
        for (int i = 1; i < 8; ++i) rom.put8(static_cast<u16>(0x8F00 + i), a);
        rom.install(h.rom);
        testsupport::IoLog io;
        io.attach(h.board());
        S.y = 24;
        call(at::ym_channel);
        std::vector<u8> out;
        u8 reg = 0;
        for (auto const& w : io.writes) {
            if (w.addr == sound::io::ym_address) reg = w.value;
            if (w.addr == sound::io::ym_data && reg >= 0x60 && reg < 0x80) out.push_back(w.value);
        }
        return out;
    }
};

TEST_F(Levels, VolumeRowsCarriersKeyScalingAndClamps) {
    // Volume 16: level row 2, level 2 + (a & 15); doubled on the three non-carriers.
    EXPECT_EQ(totals({0x10, 0x10, 0x10, 0x10}, 0x10, 0x00),
              (std::vector<u8>{0x12, 0x14, 0x14, 0x14}));
    // A negative volume makes the operators louder, down to 0.
    EXPECT_EQ(totals({0x10, 0x10, 0x10, 0x01}, 0xF0, 0x03),
              (std::vector<u8>{0x00, 0x06, 0x06, 0x06}));
    // Key scaling: a >> 4 in row 0; level + scaling of 0x80 or more is 0x7F, and so is a sum
    // above 0x7F.
    EXPECT_EQ(totals({0x7C, 0x7C, 0x10, 0x7E}, 0x00, 0x21),
              (std::vector<u8>{0x7F, 0x14, 0x7F, 0x7F}));
    // Volume -128 less the step 1 overflows to a positive byte: the level is -128, its
    // magnitude taken as 0x7F (row 15): the operators get louder by 15, doubled on the three
    // that are not carriers.
    EXPECT_EQ(totals({0x40, 0x40, 0x40, 0x40}, 0x80, 0x00, 0x10),
              (std::vector<u8>{0x31, 0x22, 0x22, 0x22}));
    // Volume 127 less the step -1 overflows to a negative byte, which stays: the same level.
    EXPECT_EQ(totals({0x40, 0x40, 0x40, 0x40}, 0x7F, 0x00, 0x20),
              (std::vector<u8>{0x31, 0x22, 0x22, 0x22}));
    // A key scaling that carries the total level past 0xFF: 0x7F.
    rom.put8(static_cast<u16>(sound::rom::level_table + 7), 0xF0);
    EXPECT_EQ(totals({0x40, 0x40, 0x40, 0x08}, 0x00, 0x70),
              (std::vector<u8>{0x7F, 0x7F, 0x7F, 0x7F}));
}

}  // namespace
