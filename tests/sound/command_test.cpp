// Command reception and replies: the NMI's timing and ring, data receive mode, system
// commands answered inside the NMI with 0xAA before their data and 0x55 at the end, the
// queued-command dispatch, the reply ring and send_main.
#include "program_fixture.h"

namespace {

using namespace soundtest;
using testsupport::SoundBench;
using testsupport::SoundRom;

// The NMI entered as the interrupt entry leaves it; the latch holds `code`.
class Nmi : public Routines {
protected:
    int latch_read_at = -1;  // cycles from the handler's first instruction to the latch read
    s64 earlier = 0;         // cycles of the runs before the current one

    void SetUp() override {
        Routines::SetUp();
        mem(ram::receive_mode) = 0xFF;
        h.board().on_sound_io_read = [this](u16 addr, u8) {
            if ((addr & 0x7F) == 0x60) latch_read_at = static_cast<int>(earlier + S.cycles);
        };
    }
    testsupport::SoundRun take(u8 code, testsupport::SoundOptions o = {}) {
        s65rt::push(0xFF);
        s65rt::push(0xF0);
        s65rt::push(0x24);
        S.pc = at::nmi;
        h.board().command_latch = code;
        h.board().command_pending = 1;
        latch_read_at = -1;
        earlier = 0;
        auto user = o.on_yield;
        o.on_yield = [this, user](int k) {
            earlier += S.cycles;
            if (user) user(k);
        };
        install();
        auto r = h.run(o);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(S.pc, 0xFFF0);  // back at the interrupted address
        EXPECT_EQ(S.sp, 0xFF);
        return r;
    }
};

TEST_F(Nmi, CommandModeReadsTheLatchAfterItsCyclesAndQueuesTheCode) {
    struct Case {
        u8 head, tail;   // before
        int read_at;     // cycles to the latch read
        u8 head_after, tail_after;
    };
    const Case cases[] = {
        {0, 0, 67, 0, 1},     // empty ring
        {5, 15, 68, 5, 0},    // the tail wraps
        {5, 4, 80, 6, 5},     // full: the oldest code is dropped
        {15, 14, 81, 0, 15},  // full, and the head wraps
    };
    for (Case c : cases) {
        mem(ram::command_head) = c.head;
        mem(ram::command_tail) = c.tail;
        S.x = 0x44;
        S.y = 0x55;
        S.a = 0x66;
        take(0x21);
        EXPECT_EQ(latch_read_at, c.read_at) << int(c.tail);
        EXPECT_EQ(mem(ram::command_head), c.head_after);
        EXPECT_EQ(mem(ram::command_tail), c.tail_after);
        EXPECT_EQ(mem(ram::command_queue + c.tail_after), 0x21);
        EXPECT_EQ(S.x, 0x44);
        EXPECT_EQ(S.y, 0x55);
        EXPECT_EQ(S.a, 0x66);
        EXPECT_FALSE(h.board().command_pending);
    }
}

TEST_F(Nmi, CodesThatAreNotQueuedLeaveAPlaceholder) {
    rom.command(0x30, 0x14, 0, 0);  // flag 20: a no-op
    rom.command(0x31, 0x7F, 0, 0);
    for (u8 code : {u8(0x30), u8(0x31), u8(0xB9), u8(0xC5), u8(0xFF)}) {
        mem(ram::command_head) = 0;
        mem(ram::command_tail) = 0;
        take(code);
        EXPECT_EQ(mem(ram::command_tail), 1);
        EXPECT_EQ(mem(ram::command_queue + 1), 0xB9) << std::hex << int(code);
    }
}

TEST_F(Nmi, DataModeStoresEveryByteAndMovesThePointerOnBy0x80) {
    mem(ram::receive_mode) = 0x00;
    mem(ram::receive_pointer) = 0x00;
    mem(ram::receive_pointer + 1) = 0x0C;
    mem(ram::receive_index) = 0;
    std::vector<int> read_at;
    for (int i = 0; i <= 0x80; ++i) {
        take(i == 7 ? 0xC5 : static_cast<u8>(i ^ 0x5A));
        read_at.push_back(latch_read_at);
    }
    for (int i = 0; i <= 0x80; ++i)
        ASSERT_EQ(mem(0x0C00 + i), i == 7 ? 0xC5 : (i ^ 0x5A)) << i;
    EXPECT_EQ(mem(ram::receive_index), 1);
    EXPECT_EQ(mem(ram::receive_pointer) | mem(ram::receive_pointer + 1) << 8, 0x0C80);
    EXPECT_EQ(read_at[0], 43);
    EXPECT_EQ(read_at[0x80], 59);  // the pointer's low byte went up: no carry
    EXPECT_EQ(mem(ram::command_tail), 0);  // nothing queued
    // The next wrap carries into the high byte.
    mem(ram::receive_index) = 0x80;
    take(0x01);
    EXPECT_EQ(latch_read_at, 63);
    EXPECT_EQ(mem(ram::receive_pointer) | mem(ram::receive_pointer + 1) << 8, 0x0D00);
    EXPECT_EQ(mem(0x0D00), 0x01);
}

TEST_F(Nmi, DiscardModeDropsTheByte) {
    mem(ram::receive_mode) = 0x01;
    take(0x22);
    EXPECT_EQ(mem(ram::command_tail), 0);
    EXPECT_FALSE(h.board().command_pending);
}

TEST_F(Nmi, AnUnreadReplyHoldsTheCommandBackInNineCyclePolls) {
    h.board().reply_pending = 1;
    testsupport::SoundOptions o;
    o.budget = o.refill = 500;
    o.on_yield = [this](int k) {
        if (k == 2) h.board().reply_pending = 0;
    };
    take(0x21, o);
    ASSERT_GT(latch_read_at, 67);
    EXPECT_EQ((latch_read_at - 67) % 9, 0);
    EXPECT_EQ(mem(ram::command_queue + 1), 0x21);
}

class Dispatch : public Routines {};

TEST_F(Dispatch, DoCommandRunsTheHandlerOfTheCodesKind) {
    rom.queued(0x40, 3, 0x77);
    rom.handler(3, 0x7000);
    rom.queued(0x41, 15, 0x77);
    h.stand_in(0x7000);
    for (u8 code : {u8(0xB9), u8(0xE0), u8(0x41)}) {
        S.y = code;
        call(at::do_command);
    }
    EXPECT_EQ(h.count(0x7000), 0);
    S.y = 0x40;
    call(at::do_command);
    ASSERT_EQ(h.count(0x7000), 1);
    EXPECT_EQ(h.calls.back().regs.a, 0x77);
    EXPECT_EQ(h.calls.back().regs.y, 0x40);
    EXPECT_EQ(h.calls.back().regs.x, 6);
    EXPECT_EQ(S.sp, 0xFF);  // the handler's RTS came back to the caller
    // Kinds 13 and 14 are cmd_none: a bare RTS.
    for (u8 kind : {testsupport::CMD_NONE, u8(14)}) {
        rom.queued(0x42, kind, 0x77);
        install();
        const std::vector<u8> before(std::begin(h.board().sound_ram), std::end(h.board().sound_ram));
        S.y = 0x42;
        call(at::do_command);
        EXPECT_EQ(S.sp, 0xFF);
        for (u16 a = 0x0200; a < 0x1000; ++a) ASSERT_EQ(h.board().sound_ram[a], before[a]) << int(kind) << " " << a;
    }
}

TEST_F(Dispatch, QueueReplyLosesTheByteWhenTheRingIsFull) {
    for (int i = 0; i < 16; ++i) {
        S.a = static_cast<u8>(0x10 + i);
        S.x = 0x3C;
        call(at::queue_reply);
        EXPECT_EQ(S.x, 0x3C);
    }
    EXPECT_EQ(mem(ram::reply_tail), 15);
    EXPECT_EQ(mem(ram::reply_overflow), 0x80);
    EXPECT_EQ(S.a, 0x80);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(mem(ram::reply_queue + i), 0x10 + i);
    // reply_55 queues 0x55 once there is room again.
    mem(ram::reply_head) = 3;
    call(at::reply_55);
    EXPECT_EQ(mem(ram::reply_queue + 15), 0x55);
    EXPECT_EQ(mem(ram::reply_tail), 0);
}

TEST_F(Dispatch, SendMainWaitsInSevenCyclePollsUntilTheByteIsRead) {
    S.a = 0x9A;
    S.x = 1;
    S.y = 2;
    s64 earlier = 0;
    testsupport::SoundOptions o;
    o.budget = o.refill = 100;
    o.on_yield = [&](int k) {
        earlier += S.cycles;
        if (k == 3) {
            EXPECT_TRUE(h.board().reply_pending);
            EXPECT_EQ(h.board().main_read16(0x1C00, 0xFFFF) & 0xFF, 0x9A);
        }
    };
    install();
    auto r = h.call(at::send_main, o);
    ASSERT_TRUE(r.finished);
    // No wait before the write; 40 cycles without any busy poll after it.
    EXPECT_GT(r.cycles, 40);
    EXPECT_EQ((r.cycles - 40) % 7, 0);
    EXPECT_EQ(S.a, 0x9A);
    EXPECT_EQ(S.x, 1);
    EXPECT_EQ(S.y, 2);
    // A byte still unread when it starts: it polls before its write until the main CPU has
    // read that byte, which the write does not overwrite.
    h.board().sound_write(sound::io::reply_latch, 0x11);
    std::vector<u8> read;
    o.on_yield = [&](int k) {
        if (k == 2 || k == 4) read.push_back(static_cast<u8>(h.board().main_read16(0x1C00, 0xFFFF)));
    };
    r = h.call(at::send_main, o);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(read, (std::vector<u8>{0x11, 0x9A}));
    EXPECT_GT(r.cycles, 400);
}

// The whole protocol against the running program.
class Protocol : public testing::Test {
protected:
    SoundRom r;
    std::unique_ptr<SoundBench> b;
    u8& mem(u16 addr) { return b->board().sound_ram[addr & 0xFFF]; }

    void start() {
        r.fix_checksums();
        b = std::make_unique<SoundBench>(r);
        stub_other_files(*b);
    }
    void run_up() {
        b->release();
        u8 first = 0;
        ASSERT_TRUE(b->reply(first, 3000000));
        ASSERT_EQ(first, 0xFF);
        b->run(100000);
    }
};

TEST_F(Protocol, StatusAndB9AreAnsweredInsideTheNmiWithTheClosing55) {
    r.system(0x50, 0);  // nmi_status
    r.system(0x51, 1);  // nmi_b9
    start();
    run_up();
    mem(ram::sound_status) = 0x02;
    ASSERT_TRUE(b->send(0x50));
    u8 v = 0;
    ASSERT_TRUE(b->reply(v));
    EXPECT_EQ(v, 0x02);
    ASSERT_TRUE(b->reply(v));
    EXPECT_EQ(v, 0x55);
    EXPECT_EQ(b->ram(ram::sound_status), 0x07);  // read before the main loop runs again
    const u8 tail = b->ram(ram::command_tail);
    EXPECT_EQ(b->ram(ram::command_queue + tail), 0xB9);
    EXPECT_EQ(b->exchange(0x51), (std::vector<u8>{0xB9, 0x55}));
    b->run(20000);
    EXPECT_EQ(b->ram(ram::command_head), b->ram(ram::command_tail));  // placeholders ignored
}

TEST_F(Protocol, ASystemCommandTakesItsDataAfter0xAA) {
    r.system(0x52, 2);
    start();
    // A system command that takes three data bytes (as receive_data does) and answers their
    // sum.
    b->stand_in(testsupport::SYSTEM_ROUTINES[2], [this] {
        mem(ram::receive_pointer) = 0x00;
        mem(ram::receive_pointer + 1) = 0x0C;
        mem(ram::receive_index) = 0;
        mem(ram::receive_mode) = 0x00;
        S.a = 0xAA;
        sound::jsr(0xF650, at::send_main);
        while (mem(ram::receive_index) != 3) {
            S.cycles += 3;
            sound::step(0xF653);
        }
        S.a = static_cast<u8>(mem(0x0C00) + mem(0x0C01) + mem(0x0C02));
        sound::jsr(0xF656, at::send_main);
        sound::jmp(at::nmi_done);
    });
    run_up();
    const u8 tail = b->ram(ram::command_tail);
    EXPECT_EQ(b->exchange(0x52, {0x10, 0xC5, 0x03}), (std::vector<u8>{0xAA, 0xD8, 0x55}));
    EXPECT_EQ(b->ram(0x0C01), 0xC5);
    b->run(1000);  // nmi_done goes on once the 0x55 is read
    EXPECT_EQ(b->ram(ram::receive_mode), 0xFF);
    EXPECT_EQ(b->ram(ram::command_tail), (tail + 1) & 15);  // only the command's own entry
}

TEST_F(Protocol, SixteenCodesWithoutTheMainLoopKeepTheLastFifteen) {
    r.system(0x53, 3);
    for (u8 c = 1; c <= 16; ++c) r.queued(c, testsupport::CMD_NOOP_KIND, 0);
    start();
    // A system command that never ends holds the main loop off; NMIs still nest.
    b->stand_in(testsupport::SYSTEM_ROUTINES[3], [] {
        for (;;) {
            S.cycles += 3;
            sound::step(0xF703);
        }
    });
    run_up();
    mem(ram::command_head) = 0;
    mem(ram::command_tail) = 0;
    ASSERT_TRUE(b->send(0x53));
    for (u8 c = 1; c <= 16; ++c) ASSERT_TRUE(b->send(c));
    b->run(2000);
    EXPECT_FALSE(b->board().command_pending);
    std::vector<u8> ring;
    for (int i = b->ram(ram::command_head); i != b->ram(ram::command_tail);) {
        i = (i + 1) & 15;
        ring.push_back(b->ram(ram::command_queue + i));
    }
    std::vector<u8> expect;
    for (u8 c = 2; c <= 16; ++c) expect.push_back(c);
    EXPECT_EQ(ring, expect);
}

TEST_F(Protocol, ACommandWaitsForTheUnreadReply) {
    r.queued(0x20, 3, 0x44);
    r.handler(3, 0x7000);
    start();
    b->stand_in(0x7000);
    b->release();
    b->run(3000000);
    ASSERT_TRUE(b->board().reply_pending);  // the first 0xFF, unread
    ASSERT_TRUE(b->send(0x20));
    b->run(30000);
    EXPECT_TRUE(b->board().command_pending);
    EXPECT_EQ(b->count(0x7000), 0);
    u8 v = 0;
    ASSERT_TRUE(b->take_reply(v));
    b->run(30000);
    EXPECT_FALSE(b->board().command_pending);
    ASSERT_EQ(b->count(0x7000), 1);
    for (auto const& c : b->calls) {
        if (c.pc == 0x7000) {
            EXPECT_EQ(c.regs.a, 0x44);
        }
    }
}

}  // namespace
