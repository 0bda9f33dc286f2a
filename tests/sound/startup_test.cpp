// Start-up, main loop and periodic interrupt: the power-on tests and their results, the first
// reply, the reply ring drained behind the main CPU, the tick's work and the chip reset.
#include "program_fixture.h"

#include <functional>

namespace {

using namespace soundtest;
using testsupport::IoLog;
using testsupport::SoundBench;
using testsupport::SoundRom;

constexpr double START_UP = 3000000;  // sound cycles, more than the power-on tests take

SoundRom good_rom() {
    SoundRom r;
    r.fix_checksums();
    return r;
}

TEST(StartUp, FirstReplyAfterTheTestsWithEveryResultClear) {
    SoundBench b(good_rom());
    stub_other_files(b);
    int irq_count_at_restart = -1;
    b.stand_in(at::speech_init, [&] {
        irq_count_at_restart = b.ram(ram::irq_count);
        sound::rts();
    });
    std::fill(std::begin(b.board().sound_ram), std::end(b.board().sound_ram), 0x5A);
    b.release();
    u8 first = 0;
    ASSERT_TRUE(b.reply(first, START_UP));
    EXPECT_EQ(first, 0xFF);
    b.run(100000);  // on into the main loop
    EXPECT_EQ(irq_count_at_restart, 1);
    EXPECT_EQ(b.ram(ram::sound_status) & 0xFC, 0);
    EXPECT_EQ(b.ram(ram::receive_mode), 0xFF);
    // The RAM test leaves every byte 0; the start-up writes only the low pages.
    for (u16 a = 0x0B01; a < 0x1000; ++a) ASSERT_EQ(b.ram(a), 0) << std::hex << a;
    EXPECT_EQ(b.count(at::system_init), 1);
    EXPECT_EQ(b.count(at::speech_init), 1);
    // restart: the mixer gains and the node pool of sound_reset.
    EXPECT_EQ(b.ram(ram::mixer_speech_gain), 0xE0);
    EXPECT_EQ(b.ram(ram::mixer_music_gain), 0x1F);
    EXPECT_EQ(b.ram(ram::free_node), 1);
}

TEST(StartUp, EachWrongRomPieceSetsItsBitAndTheStartGoesOn) {
    struct Case {
        u16 addr;
        u8 bit;
    };
    for (Case c : {Case{0x5000, 0x80}, Case{0x9000, 0x40}, Case{0xD000, 0x20}}) {
        SoundRom r = good_rom();
        r.put8(c.addr, static_cast<u8>(r.byte(c.addr) - 1));  // the piece sums to 0xFE
        SoundBench b(r);
        stub_other_files(b);
        b.release();
        u8 first = 0;
        ASSERT_TRUE(b.reply(first, START_UP));
        EXPECT_EQ(first, 0xFF);
        EXPECT_EQ(b.ram(ram::sound_status) & 0xF8, c.bit) << std::hex << c.addr;
    }
}

TEST(StartUp, WithoutPeriodicInterruptTheWaitEndsAndTheFirstTickClearsTheBit) {
    SoundBench b(good_rom());
    stub_other_files(b);
    b.periodic = false;
    // The wait from the acknowledge before it to system_init after it: 65,536 passes of 19
    // cycles (16 + 10 when the low byte of the counter wraps), and the instructions around.
    auto now = [&] { return b.machine->sound_base + static_cast<u64>(S.cycles); };
    u64 acked = 0, init = 0;
    b.board().on_sound_io_write = [&](u16 addr, u8) {
        if (addr == sound::io::irq_ack) acked = now();
    };
    b.stand_in(at::system_init, [&] {
        init = now();
        sound::rts();
    });
    b.release();
    u8 first = 0;
    ASSERT_TRUE(b.reply(first, START_UP + 1500000));
    const u64 loop = 65536 * 16 + (65536 - 256) * 3 + 255 * 10 + 9;
    EXPECT_EQ(init - acked, 6 + 13 + loop + 8 + 7 + 6);
    EXPECT_EQ(first, 0xFF);
    EXPECT_EQ(b.ram(ram::sound_status) & 0x04, 0x04);
    EXPECT_EQ(b.ram(ram::irq_count), 0);
    b.periodic = true;
    b.run(40000);
    EXPECT_EQ(b.ram(ram::sound_status) & 0x04, 0);
    EXPECT_GE(b.ram(ram::irq_count), 1);
}

// After start-up with the stand-ins, the main loop runs; the bench's main CPU has not read
// the first reply yet.
class Running : public testing::Test {
protected:
    SoundBench b{good_rom()};
    void SetUp() override {
        stub_other_files(b);
        b.release();
        b.run(START_UP);
        ASSERT_TRUE(b.board().reply_pending);
    }
    u8& mem(u16 addr) { return b.board().sound_ram[addr & 0xFFF]; }
};

TEST_F(Running, QueuedRepliesWaitForTheMainCpuAndLeaveOneAtATime) {
    mem(ram::reply_queue + 0) = 0x11;
    mem(ram::reply_queue + 1) = 0x22;
    mem(ram::reply_queue + 2) = 0x33;
    mem(ram::reply_tail) = 3;
    b.run(20000);
    EXPECT_EQ(b.ram(ram::reply_head), 0);  // the 0xFF is still unread
    std::vector<u8> got;
    for (u8 v = 0; b.reply(v, 20000);) got.push_back(v);
    EXPECT_EQ(got, (std::vector<u8>{0xFF, 0x11, 0x22, 0x33}));
    EXPECT_EQ(b.ram(ram::reply_head), 3);
}

TEST_F(Running, TheReplyRingWrapsAfterItsLastEntry) {
    mem(ram::reply_queue + 15) = 0x11;
    mem(ram::reply_queue + 0) = 0x22;
    mem(ram::reply_head) = 15;
    mem(ram::reply_tail) = 1;
    std::vector<u8> got;
    for (u8 v = 0; b.reply(v, 20000);) got.push_back(v);
    EXPECT_EQ(got, (std::vector<u8>{0xFF, 0x11, 0x22}));
    EXPECT_EQ(b.ram(ram::reply_head), 1);
}

TEST_F(Running, TicksFeedSpeechFourTimesAndRunThePlayerSetsByParity) {
    u8 v = 0;
    ASSERT_TRUE(b.take_reply(v));
    std::vector<std::pair<bool, u8>> players;  // (irq_count odd, X)
    b.stand_in(at::player, [&] {
        players.emplace_back(b.ram(ram::irq_count) & 1, S.x);
        sound::rts();
    });
    b.calls.clear();
    b.run(NativeMachine::SOUND_IRQ_PERIOD * 6);
    for (auto [odd, x] : players) EXPECT_EQ(odd, x == 1);
    // Between two irq_system calls lies one whole tick of irq_work.
    std::vector<size_t> ends;
    for (size_t i = 0; i < b.calls.size(); ++i)
        if (b.calls[i].pc == at::irq_system) ends.push_back(i);
    ASSERT_GE(ends.size(), 4u);
    for (size_t k = 0; k + 1 < ends.size(); ++k) {
        std::vector<std::pair<u16, u8>> tick;  // (routine, X)
        for (size_t i = ends[k] + 1; i < ends[k + 1]; ++i)
            tick.emplace_back(b.calls[i].pc, b.calls[i].regs.x);
        const bool odd = tick.size() == 5;
        std::vector<std::pair<u16, u8>> expect = {{at::speech, 0}, {at::speech, 0}, {at::speech, 0}};
        if (odd) {
            expect.push_back({at::player, 1});
        } else {
            expect.push_back({at::player, 0});
            expect.push_back({at::player, 2});
        }
        expect.push_back({at::speech, 0});
        ASSERT_EQ(tick.size(), expect.size());
        for (size_t i = 0; i < tick.size(); ++i) {
            EXPECT_EQ(tick[i].first, expect[i].first) << k << " " << i;
            if (expect[i].first == at::player) {
                EXPECT_EQ(tick[i].second, expect[i].second);
            }
        }
    }
}

TEST_F(Running, MixerRestoreTimerWritesTheMusicGainWhenItRunsOut) {
    IoLog io;
    io.attach(b.board());
    mem(ram::mixer_music_gain) = 0x0B;
    mem(ram::mixer_restore_timer) = 2;
    b.run(NativeMachine::SOUND_IRQ_PERIOD * 3);
    EXPECT_EQ(io.values(sound::io::mixer), (std::vector<u8>{0x0B}));
    EXPECT_EQ(b.ram(ram::mixer_restore_timer), 0);
}

TEST(StartUp, SoundResetSetsUpEachPlayerSetsChipInTurn) {
    SoundRom r = good_rom();
    SoundBench b(r);
    stub_other_files(b);
    IoLog io;
    b.release();
    b.stand_in(at::speech_init, [&] {
        io.attach(b.board());  // from restart on
        sound::rts();
    });
    b.run(START_UP);
    // Sets 2, 1, 0: set 2 has kind 3, which takes the YM2151 path; set 1 is the POKEY at
    // 0x1800; set 0 the YM2151.
    std::vector<IoLog::Write> ym_part = {{0x1850, 0x08}, {0x1850, 0x08}};
    for (u8 ch = 8; ch-- > 0;) ym_part.push_back({0x1851, ch});
    std::vector<IoLog::Write> expect = {{sound::io::mixer, 0x1F}};
    expect.insert(expect.end(), ym_part.begin(), ym_part.end());
    for (auto w : std::vector<IoLog::Write>{{0x1808, 0}, {0x180F, 0}, {0x180F, 3}, {0x1808, 0}})
        expect.push_back(w);
    for (u16 reg = 8; reg-- > 0;) expect.push_back({static_cast<u16>(0x1800 + reg), 0});
    expect.insert(expect.end(), ym_part.begin(), ym_part.end());
    ASSERT_GE(io.writes.size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(io.writes[i].addr, expect[i].addr) << i;
        EXPECT_EQ(io.writes[i].value, expect[i].value) << i;
    }
}

// The reset routine one instruction at a time from the reset vector, with `at_yield` run at
// every instruction boundary (S.pc: the next instruction).
class Reset : public Routines {
protected:
    testsupport::SoundRun run(int instructions, std::function<void()> const& at_yield) {
        install();
        std::fill(std::begin(h.board().sound_ram), std::end(h.board().sound_ram), 0x5A);
        S.sp = 0xFF;
        S.pc = at::reset;
        testsupport::SoundOptions o;
        o.budget = o.refill = 1;
        o.max_yields = instructions;
        o.on_yield = [&](int) { at_yield(); };
        return h.run(o);
    }
};

// The speech chip busy at the status test (here its write strobe pulled just before it): no
// RAM test, only the zero page cleared, and on to the start (0x40B2) with sound_status 0.
TEST_F(Reset, WithTheSpeechChipBusyOnlyTheZeroPageIsCleared) {
    std::vector<u8> at_start;
    run(1200, [&] {
        if (S.pc == 0x4013) h.board().chips->tms_wsq_w(0);
        if (S.pc == 0x40B2 && at_start.empty())
            at_start.assign(std::begin(h.board().sound_ram), std::end(h.board().sound_ram));
    });
    ASSERT_EQ(at_start.size(), 0x1000u) << "the start was not reached";
    for (int a = 0; a < 0x100; ++a) ASSERT_EQ(at_start[size_t(a)], 0) << a;
    for (int a = 0x200; a < 0x1000; ++a) ASSERT_EQ(at_start[size_t(a)], 0x5A) << a;  // above the stack
}

// A RAM cell that does not keep what is written (its byte flipped before the test reads it
// back, at either of the two read-backs of each bit): in the zero page the program stops with
// the reply 0x10; in pages 1-15 bad_ram_page records it and the test goes on.
TEST_F(Reset, ABadRamCellStopsOrIsRecordedByItsPage) {
    struct Case {
        u16 compare;  // the read-back (CMP) it fails
        u16 cell;
        bool stops;
        u8 status;  // sound_status when the page test ends
    } const cases[] = {
        {0x402B, 0x0042, true, 0}, {0x4035, 0x0042, true, 0},
        {0x4058, 0x0342, false, 0x10}, {0x4063, 0x0A42, false, 0x08},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.compare);
        int status = -1;
        bool flipped = false;
        testsupport::SoundRun r = run(c.stops ? 20000 : 400000, [&] {
            const u16 cell = c.cell < 0x100 ? S.y : static_cast<u16>(mem(ram::work_pointer + 1) << 8 | S.y);
            if (S.pc == c.compare && cell == c.cell && !flipped) {
                mem(c.cell) ^= 0x01;
                flipped = true;
            }
            if (S.pc == 0x4079 && status < 0) status = mem(ram::sound_status);  // past the page test
        });
        EXPECT_TRUE(flipped);
        if (c.stops) {
            EXPECT_EQ(r.pc, 0x415C);  // the jump to itself
            EXPECT_EQ(h.board().reply_latch, 0x10);
        } else {
            EXPECT_EQ(status, c.status);
        }
    }
}

// bad_ram_page on its own: page 1 stops the program with the reply 0x10; other pages record
// their half of RAM in sound_status. A, X and Y are kept.
TEST_F(Routines, BadRamPageRecordsTheHalfOfRam) {
    struct Case {
        u8 page, status_before, status_after;
    };
    for (Case c : {Case{3, 0x00, 0x10}, Case{7, 0x10, 0x10}, Case{8, 0x10, 0x18}, Case{15, 0x00, 0x08}}) {
        mem(ram::sound_status) = c.status_before;
        S.x = c.page;
        S.a = 0x40;
        S.y = 0x77;
        call(0x4142);
        EXPECT_EQ(mem(ram::sound_status), c.status_after) << int(c.page);
        EXPECT_EQ(S.a, 0x40);
        EXPECT_EQ(S.x, c.page);
        EXPECT_EQ(S.y, 0x77);
    }
    S.x = 1;
    install();
    testsupport::SoundOptions o;
    o.budget = o.refill = 5000;
    o.max_yields = 3;
    auto r = h.call(0x4142, o);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.pc, 0x415C);  // the jump to itself
    EXPECT_TRUE(h.board().reply_pending);
    EXPECT_EQ(h.board().reply_latch, 0x10);
}

}  // namespace
