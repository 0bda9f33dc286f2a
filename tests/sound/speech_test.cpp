// Speech: phrases fed byte by byte to the speech chip with the music level lowered around
// them, the queue of waiting phrases, the byte count rule and the busy time-out's reply.
#include "services_fixture.h"

#include <algorithm>

namespace {

using namespace servicetest;
using testsupport::SoundRom;

constexpr u8 SPEAK = 0x20;  // queued codes 0x20 + k speak phrase k

// A ROM whose phrases k = 1-8 start at 0x9000 + 0x40 k with bytes 0x10 k + 1, 0x10 k + 2, ...
SoundRom speech_rom(u16 count, u8 flags = 0x00) {
    SoundRom r = full_rom();
    for (u8 k = 1; k <= 8; ++k) {
        r.queued(static_cast<u8>(SPEAK + k), testsupport::CMD_SPEAK, k);
        const u16 start = static_cast<u16>(0x9000 + 0x40 * k);
        testsupport::phrase(r, k, static_cast<u8>(10 + k), flags, start, count);
        for (int i = 0; i < 0x40; ++i)
            r.put8(static_cast<u16>(start + i), static_cast<u8>(0x10 * k + 1 + i));
    }
    return r;
}

// The bytes written to the speech chip's data port from the first speak-external command on
// (an idle feeder sends 0xFF before it), with the strobe after each.
std::vector<u8> fed(testsupport::IoLog const& io) {
    std::vector<u8> bytes;
    for (size_t i = 0; i + 1 < io.writes.size(); ++i)
        if (io.writes[i].addr == sound::io::speech_data &&
            (!bytes.empty() || io.writes[i].value == 0x60)) {
            EXPECT_EQ(io.writes[i + 1].addr, sound::io::strobe_assert);
            bytes.push_back(io.writes[i].value);
        }
    return bytes;
}

TEST(Speech, PhraseFedAfterSpeakExternalWithTheMusicLoweredUntil25TicksAfterIt) {
    Started s(speech_rom(4, 0x86));
    ASSERT_TRUE(s.b().send(SPEAK + 1));
    s.ticks(60);
    const std::vector<u8> bytes = fed(s.io);
    ASSERT_GE(bytes.size(), 23u);
    const std::vector<u8> want = {0x60, 0x11, 0x12, 0x13, 0x14, 0, 0, 0, 0, 0, 0,   0,
                                  0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0xFF};
    EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 23), want);
    EXPECT_TRUE(std::all_of(bytes.begin() + 22, bytes.end(), [](u8 b) { return b == 0xFF; }));
    // Level 6 lowers the YM2151 gain by 3 and the POKEY gain by 1; the speech gain is ORed in.
    EXPECT_EQ(s.io.values(sound::io::mixer), (std::vector<u8>{0xF4, 0x1F}));
    int ticks = 0;
    bool after_last = false;
    for (auto const& w : s.io.writes) {
        if (w.addr == sound::io::speech_data && w.value == 0x14) after_last = true;
        if (after_last && w.addr == sound::io::irq_ack) ++ticks;
        if (w.addr == sound::io::mixer && w.value == 0x1F) break;
    }
    EXPECT_EQ(ticks, 25);
    EXPECT_EQ(s.b().ram(ram::switch_copy) & 0x04, 0);  // bit 2 written, never kept
    EXPECT_EQ(s.io.values(sound::io::switches).back(), 0x04);
}

// The mixer while a phrase plays: the YM2151 gain (bits 0-2) lowered by level / 2 and the POKEY
// gain (bits 3-4) by level / 4, each no lower than 0, and the speech gain ORed in.
class SpeechSetUp : public Routines {};

TEST_F(SpeechSetUp, TheMixerForAPhraseByItsLevel) {
    struct Case {
        u8 flags, music, mixer;
    } const cases[] = {{0x86, 0x1F, 0xF4}, {0x04, 0x1F, 0xF5}, {0x0F, 0x09, 0xE0}, {0x00, 0x0A, 0xEA}};
    for (Case const& c : cases) {
        testsupport::phrase(rom, 1, 1, c.flags, 0x9000, 4);
        rom.install(h.rom);
        testsupport::IoLog io;
        io.attach(h.board());
        mem(ram::speech_state) = 0;
        mem(ram::mixer_music_gain) = c.music;
        mem(ram::mixer_speech_gain) = 0xE0;
        S.a = 1;
        call(at::cmd_speak);
        EXPECT_EQ(io.values(sound::io::mixer), std::vector<u8>{c.mixer}) << std::hex << int(c.flags) << " " << int(c.music);
    }
}

TEST(Speech, RequestsWhileAPhrasePlaysAreSpokenInOrder) {
    Started s(speech_rom(2));
    for (u8 k = 1; k <= 8; ++k) ASSERT_TRUE(s.b().send(static_cast<u8>(SPEAK + k)));
    s.ticks(400);
    std::vector<u8> firsts;  // the first byte of each phrase spoken
    const std::vector<u8> bytes = fed(s.io);
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0x60) firsts.push_back(bytes[i + 1]);
    // Phrase 1 starts at once; 2-8 fill the seven places of the queue.
    EXPECT_EQ(firsts, (std::vector<u8>{0x11, 0x21, 0x31, 0x41, 0x51, 0x61, 0x71, 0x81}));
}

TEST(Speech, AFullQueueDropsTheNewPhrase) {
    Started s(speech_rom(2));
    // A phrase set up on a chip that takes nothing: the queue is never taken from.
    s.speech_hz = 0;
    s.b().board().chips->tms->clock = 0;
    s.mem(ram::speech_state) = 0x80;
    for (u8 k = 1; k <= 8; ++k) ASSERT_TRUE(s.b().send(static_cast<u8>(SPEAK + k)));
    s.b().run(20 * TICK);
    EXPECT_EQ(s.b().ram(ram::speech_tail), 7);
    for (u8 k = 1; k <= 7; ++k) EXPECT_EQ(s.b().ram(static_cast<u16>(ram::speech_queue + k)), k);
}

TEST(Speech, ByteCountsOfPhrases) {
    struct Case {
        u16 count;
        size_t bytes;
    };
    for (Case c : {Case{0x0001, 1}, Case{0x00FF, 255}, Case{0x0100, 512}}) {
        SoundRom r = full_rom();
        r.queued(SPEAK + 1, testsupport::CMD_SPEAK, 1);
        testsupport::phrase(r, 1, 0, 0x00, 0x8000, c.count);
        for (int i = 0; i < 0x400; ++i)
            r.put8(static_cast<u16>(0x8000 + i), static_cast<u8>(1 + i % 0x7F));
        Started s(r);
        ASSERT_TRUE(s.b().send(SPEAK + 1));
        s.ticks(static_cast<int>(c.bytes / 3 + 40));
        const std::vector<u8> bytes = fed(s.io);
        ASSERT_GT(bytes.size(), c.bytes + 18) << c.count;
        size_t n = 0;
        while (1 + n < bytes.size() && bytes[1 + n] != 0) ++n;
        EXPECT_EQ(n, c.bytes) << c.count;
        EXPECT_EQ(bytes[1 + n + 17], 0xFF) << c.count;  // 17 trailing zeros
    }
}

TEST(Speech, AChipThatStaysBusyGetsTheTimeOutReplyAfter32To34Ticks) {
    Started s(speech_rom(4));
    ASSERT_TRUE(s.b().send(SPEAK + 1));
    for (int i = 0; i < 400 && s.b().ram(ram::speech_state) != 0x80; ++i) s.b().run(20);
    s.b().board().chips->tms->clock = 0;  // the chip never takes the byte: READY stays high
    int busy_tick = -1;
    std::vector<int> reply_ticks;
    for (int t = 0; t < 60; ++t) {
        s.b().run(TICK);
        if (busy_tick < 0 && !fed(s.io).empty()) busy_tick = s.acks();
        u8 b = 0;
        while (s.b().reply(b, 200)) {
            EXPECT_EQ(b, 0x55);
            reply_ticks.push_back(s.acks());
        }
    }
    EXPECT_EQ(fed(s.io), (std::vector<u8>{0x60}));
    ASSERT_EQ(reply_ticks.size(),
              8u);  // every feeder call of the two ticks whose half count matches
    EXPECT_GE(reply_ticks.front() - busy_tick, 31);
    EXPECT_LE(reply_ticks.back() - busy_tick, 36);
}

}  // namespace
