// Sound-CPU upkeep (page A7): the reset with its retries and the restart, the status poll and
// the switch and credit read; with scripted exchange steps, with no sound CPU at all, and
// against the real sound program.
#include "banka_support.h"

#include "support/sound_scenario.h"

#include <deque>

namespace banka {
namespace {

constexpr u16 RESET_SOUND_CPU = 0x4B00, POLL_SOUND_STATUS = 0x4B3E, READ_SWITCH_SETTINGS = 0x435A;
constexpr u16 SEND_COMMAND = 0x8EA2, READ_RESPONSE = 0x8ED2, EXPECT_55 = 0x8F62;

class BankAUpkeep : public BankA {
protected:
    std::deque<u8> replies;  // what read_sound_response returns, in order (then 0)
    std::vector<u8> sent;
    // Counts calls of both reply routines, though only READ_RESPONSE takes a value from the queue.
    // An EXPECT_55 call during the reset would therefore raise the count above the number of
    // tries.
    int reads = 0;

    void SetUp() override {
        BankA::SetUp();
        page(PAGE_A7);
        h.stand_in("F", READ_RESPONSE, [this] {
            ++reads;
            T.r[0] = replies.empty() ? 0 : replies.front();
            if (!replies.empty()) replies.pop_front();
        });
        // The command is the first stack argument, one word above the return address; only its low
        // byte is kept.
        h.stand_in("F", SEND_COMMAND, [this] { sent.push_back(u8(t11rt::rw(u16(T.r[6] + 2)))); });
        h.stand_in("F", EXPECT_55, [this] { ++reads; });
    }
};

TEST_F(BankAUpkeep, ResetTriesFiveTimesThenRestarts) {
    h.image.fixed8(0xFF00, 0x10);  // the byte the reply word addresses
    struct Case {
        std::vector<u8> answers;
        int tries;
        bool restart;
    };
    // Any reply but 0xFF costs a try. The last case queues 0xFF as its sixth answer, which is
    // never read because the restart comes after the fifth.
    const Case cases[] = {{{0xFF}, 1, false}, {{0x12, 0x00, 0xFF}, 3, false}, {{0x12, 1, 2, 3, 4, 0xFF}, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tries);
        replies.assign(c.answers.begin(), c.answers.end());
        reads = 0;
        // Both bytes start nonzero so that the clearing shows. The error is cleared on either way
        // out, but the status only when the reset succeeds: after a restart it must still be 0x33.
        h.set_ram8(ram::sound_error, 4);
        h.set_ram8(ram::sound_status, 0x33);
        T.r[1] = 0x1111;
        const u16 sp = T.r[6];
        h.push_args({});
        auto r = h.call(RESET_SOUND_CPU);
        EXPECT_EQ(reads, c.tries);
        // With 0x10 in the addressed byte the count is 16 + 201 = 217.
        EXPECT_EQ(T.r[2], 0x10 + 201) << "the delay loop's count over the addressed byte";
        EXPECT_EQ(h.ram8(ram::sound_error), 0);
        if (c.restart) {
            EXPECT_TRUE(r.restarted);
            EXPECT_EQ(t11rt::rw(T.r[6]), 0x4B3C) << "the power-on entry called with its return address";
            EXPECT_EQ(h.ram8(ram::sound_status), 0x33);
        } else {
            EXPECT_TRUE(r.finished);
            EXPECT_EQ(T.r[0], 0xFF);
            EXPECT_EQ(T.r[1], 0x1111);
            EXPECT_EQ(h.ram8(ram::sound_status), 0);
            EXPECT_EQ(T.r[6], sp);
        }
        // The restart leaves a call unfinished on the stack, so the machine starts afresh. The
        // page and the byte at 0xFF00 are then put back, as the next case relies on both.
        h.machine->reset();
        page(PAGE_A7);
        h.image.fixed8(0xFF00, 0x10);
    }
}

TEST(BankAUpkeepSilent, ASilentSoundCpuEndsInTheRestart) {
    testsupport::LogicHarness h;
    T.r[6] = STACK_TOP;
    h.select_banks(PAGE_A7, 0x3C00);
    testsupport::MainOptions o;
    o.max_yields = 1000000;
    auto r = h.call(RESET_SOUND_CPU, o);
    EXPECT_TRUE(r.restarted);
    EXPECT_EQ(h.ram8(ram::sound_error), 2) << "the first try timed out; it stays";
    EXPECT_EQ(t11rt::rw(T.r[6]), 0x4B3C) << "the power-on entry called with its return address";
}

TEST_F(BankAUpkeep, StatusFaultsCountWhenTheyPersist) {
    struct Case {
        u16 frame;
        u8 before, answer;
        u8 error, after;
        bool polled;
    };
    // A poll happens when the low seven bits of the frame count are 0, so 0x0140 is skipped. A
    // fault counts when its bit is set both before and now: 0x04 and 0x0C share 0x04. Bit 3 alone,
    // as in 0x08 twice, is no fault.
    const Case cases[] = {
        {0x0140, 0x05, 0x05, 0, 0x05, false},
        {0x0180, 0x00, 0x05, 0, 0x05, true},
        {0x0180, 0x05, 0x05, 1, 0x05, true},
        {0x0200, 0x08, 0x08, 0, 0x08, true},
        {0x0280, 0x04, 0x0C, 1, 0x0C, true},
        {0x0300, 0x02, 0x00, 0, 0x00, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << int(c.before) << " " << int(c.answer));
        sent.clear();
        replies = {c.answer};
        h.set_ram16(ram::frame_count, c.frame);
        h.set_ram8(ram::sound_status, c.before);
        h.set_ram8(ram::sound_error, 0);
        T.r[1] = 0x2222;
        T.r[0] = 0x7777;
        run(POLL_SOUND_STATUS);
        EXPECT_EQ(sent, c.polled ? std::vector<u8>{0x09} : std::vector<u8>{});
        EXPECT_EQ(h.ram8(ram::sound_error), c.error);
        EXPECT_EQ(h.ram8(ram::sound_status), c.after);
        // r0 holds the bits common to both readings, including ones that raise no error: 0x08
        // twice leaves 8 with the error at 0. When the poll is skipped, r0 keeps its old value.
        EXPECT_EQ(T.r[0], c.polled ? (c.before & c.answer) : 0x7777);
        EXPECT_EQ(T.r[1], 0x2222);
        EXPECT_EQ(h.ram8(ram::sound_query_busy), 0);
    }
}

TEST_F(BankAUpkeep, SwitchesAndCreditsWithTheCountsRise) {
    struct Case {
        u8 third;
        bool rise;
    };
    // The old count is 0x04 and the comparison masks with 0x7C, dropping the low two bits and bit
    // 7. 0x09 gives 8, a rise that sends 0x68; 0x07 and 0x84 both give 4, so nothing more is sent.
    for (const Case c : {Case{0x09, true}, Case{0x07, false}, Case{0x84, false}}) {
        SCOPED_TRACE(int(c.third));
        sent.clear();
        // The first reply is thrown away. The second goes to credits + 1 and the third to credits,
        // unmasked, so the two arrive in the reverse of their memory order.
        replies = {0xEE, 0x21, c.third, 0x43, 0x65};
        h.set_ram8(ram::credits, 0x04);
        run(READ_SWITCH_SETTINGS);
        EXPECT_EQ(sent, c.rise ? std::vector<u8>({0x0B, 0x68}) : std::vector<u8>({0x0B}));
        EXPECT_EQ(h.ram8(ram::credits), c.third);
        EXPECT_EQ(h.ram8(ram::credits + 1), 0x21);
        EXPECT_EQ(h.ram8(ram::switch_settings), 0x43);
        EXPECT_EQ(h.ram8(ram::switch_settings + 1), 0x65);
        EXPECT_EQ(T.r[0], c.third & 0x7C);
    }
}

TEST(BankAUpkeepPreemption, TheResetPulseKeepsItsStateAcrossInterrupts) {
    testsupport::LogicHarness h;
    // A reply of 0xFF ends the reset on its first try, so the plain run returns instead of
    // reaching the restart.
    h.stand_in("F", READ_RESPONSE, [] { T.r[0] = 0xFF; });
    testsupport::SweepOptions o;
    o.setup = [&h] {
        T.r[6] = STACK_TOP;
        h.select_banks(PAGE_A7, 0x3C00);
    };
    o.irq.body = [&h] { h.set_ram16(0x0C10, u16(h.ram16(0x0C10) + 1)); };
    const auto sweep = h.sweep(RESET_SOUND_CPU, o);
    ASSERT_TRUE(sweep.plain.finished);
    ASSERT_GT(sweep.runs.size(), 200u);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0C10, 0x0C11}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

TEST(BankAUpkeepSoundProgram, TheRealSoundProgramAnswersTheUpkeep) {
    testsupport::SoundScenario s([](testsupport::SoundRom& r) { r.system(0x09, 0); });
    std::vector<u8> sent;
    s.machine->board.on_sound_command = [&](u8 c) { sent.push_back(c); };
    u16 reset_r0 = 0;
    // The 9s are values no check expects, so a result that was never stored cannot pass as 0.
    u8 error_after_reset = 9, error_after_poll = 9, error_after_read = 9;
    bool done = false;
    s.main_body = [&] {
        T.r[6] = 0x017E;
        T.psw = 0;
        t11rt::ww(ram::bank_a_copy, PAGE_A7);
        t11rt::ww(0x1400, PAGE_A7);
        t11rt::RAM[ram::sound_error] = 4;  // a failed dialogue before
        testsupport::SoundScenario::call(RESET_SOUND_CPU);
        reset_r0 = T.r[0];
        error_after_reset = t11rt::RAM[ram::sound_error];
        s.wait_frames(2);
        // A multiple of 0x80, without which the poll would return before sending 0x09.
        t11rt::ww(ram::frame_count, 0x0080);
        testsupport::SoundScenario::call(POLL_SOUND_STATUS);
        error_after_poll = t11rt::RAM[ram::sound_error];
        s.wait_frames(1);
        testsupport::SoundScenario::call(READ_SWITCH_SETTINGS);
        error_after_read = t11rt::RAM[ram::sound_error];
        done = true;
    };
    s.run_frames(testsupport::SoundScenario::START_FRAMES + 20);
    // The body runs inside the frame loop and may not get to its end in the frames allowed. The
    // results mean something only once it has.
    ASSERT_TRUE(done);
    EXPECT_EQ(reset_r0, 0xFF);
    EXPECT_EQ(error_after_reset, 0);
    EXPECT_EQ(error_after_poll, 0);
    EXPECT_EQ(error_after_read, 0);
    // The reset itself sends no command, and the missing 0x68 shows that the credit read saw no
    // rise.
    EXPECT_EQ(sent, (std::vector<u8>{0x09, 0x0B}));
}

}  // namespace
}  // namespace banka
