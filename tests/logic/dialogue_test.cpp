// The sound-CPU dialogue against the real sound program: one NativeMachine with the synthetic
// sound ROM, whose main program calls the rewritten routines by arcade address.
#include "logic/ram_map.h"
#include "runtime/logic.h"
#include "support/sound_rom_tables.h"
#include "support/sound_scenario.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::SoundScenario;
namespace ram = logic::ram;
namespace code = testsupport::code;

constexpr u16 QUEUE_SOUND = 0x8E78, SEND_QUEUED_SOUND = 0x4314, SEND_COMMAND = 0x8EA2;
constexpr u16 READ_RESPONSE = 0x8ED2, READ_BYTES = 0x8F0C, EXPECT_AA = 0x8F50;
constexpr u16 EXPECT_55 = 0x8F62, READ_CONTROLLER = 0x8D86, READ_STATUS = 0x910C;
constexpr u16 FEED_WATCHDOG = 0x917C;

u8 ram8(u16 a) { return t11rt::RAM[a]; }
u16 ram16(u16 a) { return static_cast<u16>(t11rt::RAM[a] | t11rt::RAM[a + 1] << 8); }

// Main-program helpers: a call by arcade address from the scripted program, and a wait of
// whole machine frames at a harmless sync point.
// The scripted program sits at 8004 between its steps; its JSR is at 8004.
void call(u16 target) {
    logic::tick(0x8004, 0);
    logic::steps::jsr(0x8008, target);
}
void call_with(u16 target, std::vector<u16> args) {
    for (u16 a : args) t11rt::push(a);
    call(target);
    T.r[6] = static_cast<u16>(T.r[6] + 2 * args.size());
}
void wait_frames(SoundScenario& s, u64 n) {
    const u64 until = s.machine->board.frame_number + n;
    while (s.machine->board.frame_number < until) logic::tick(0x8004, 24);
}
// Releases the sound CPU and takes its start-up reply (about 64 frames).
constexpr int START_FRAMES = 70;
void start_sound(SoundScenario& s) {
    t11rt::ww(0x15A0, 0);
    logic::tick(0x8004, 24);
    while (!(t11rt::rw(0x1800) & 0x10)) logic::tick(0x8004, 24);
    t11rt::rw(0x1C00);
    wait_frames(s, 2);
}

class Dialogue : public testing::Test {
protected:
    SoundScenario s;
    std::vector<u8> sent;
    bool done = false;

    void SetUp() override {
        s.machine->board.on_sound_command = [this](u8 c) { sent.push_back(c); };
    }
    void run(std::function<void()> body, int frames) {
        s.main_body = [this, body] {
            T.r[6] = 0x017E;
            T.psw = 0;
            body();
            done = true;
        };
        s.run_frames(frames);
        EXPECT_TRUE(done);
    }
};

// Window A on page A7, as the vertical-blank work leaves it for send_queued_sound.
void select_a7() {
    t11rt::ww(ram::bank_a_copy, 0x3800);
    t11rt::ww(0x1400, 0x3800);
}

TEST_F(Dialogue, QueuedSoundsGoOutOnePerFrameAndAreDroppedInAttractMode) {
    std::vector<u64> at_frame;
    s.machine->board.on_sound_command = [&](u8 c) {
        sent.push_back(c);
        at_frame.push_back(s.machine->board.frame_number);
    };
    run([&] {
        start_sound(s);
        sent.clear();
        at_frame.clear();
        for (u16 c : {u16(SoundScenario::SONG), u16(0x48), u16(0x48), u16(0x49)})
            call_with(QUEUE_SOUND, {c});
        t11rt::RAM[ram::game_state] = 4;
        T.r[0] = 0x1234;
        call_with(QUEUE_SOUND, {0x33});
        EXPECT_EQ(T.r[0], 0x1234) << "dropped in attract mode";
        t11rt::RAM[ram::game_state] = 0;
        select_a7();
        for (int frame = 0; frame < 6; ++frame) {
            call(SEND_QUEUED_SOUND);
            // Sending twice in one frame: the latch is still full the second time.
            call(SEND_QUEUED_SOUND);
            wait_frames(s, 1);
        }
    }, START_FRAMES + 12);
    EXPECT_EQ(sent, (std::vector<u8>{SoundScenario::SONG, 0x48, 0x48, 0x49}));
    for (size_t i = 1; i < at_frame.size(); ++i) EXPECT_EQ(at_frame[i], at_frame[i - 1] + 1);
    EXPECT_EQ(ram8(ram::sound_48_count), 1);
    EXPECT_EQ(ram8(ram::sound_queue_read), 4);
    EXPECT_EQ(ram8(ram::sound_error), 0);
}

TEST_F(Dialogue, QueriesAreAnsweredWithTheirBytesAndTheClosingMarker) {
    std::vector<u8> pool;
    u16 first_turn = 0, turn = 0, turn_abs = 0, angle = 0;
    run([&] {
        start_sound(s);
        // Random bytes into pool entries 1 and 2; R2 = 0 and priority 0 after.
        t11rt::RAM[ram::random_fill] = 0;
        T.r[2] = 0x7777;
        call(READ_STATUS);
        pool = {ram8(ram::random_pool + 1), ram8(ram::random_pool + 2), ram8(ram::random_fill)};
        EXPECT_EQ(T.r[2], 0);
        EXPECT_EQ(T.psw & 0xE0, 0);
        // The stick: the first query sets the reference, then 5 steps turn the angle.
        call(READ_CONTROLLER);
        first_turn = ram16(ram::dial_turn);
        t11rt::ww(ram::dial_angle, 140);
        s.machine->board.inputs.rotary_steps = static_cast<u8>(s.machine->board.inputs.rotary_steps + 5);
        wait_frames(s, 4);
        call(READ_CONTROLLER);
        turn = ram16(ram::dial_turn);
        turn_abs = ram16(ram::dial_turn_abs);
        angle = ram16(ram::dial_angle);
    }, START_FRAMES + 10);
    EXPECT_EQ(ram8(ram::sound_error), 0) << "every reply ended in 0x55";
    EXPECT_EQ(pool[2], 2);
    EXPECT_EQ(first_turn, 0);
    // The step count runs against the angle.
    EXPECT_EQ(s16(turn), -5);
    EXPECT_EQ(turn_abs, 5);
    EXPECT_EQ(angle, 135);
    // The four reply bytes: the step change was negated in place to the new angle.
    EXPECT_EQ(ram16(ram::controller_reply), angle);
}

TEST_F(Dialogue, SilenceAndWrongMarkersEndInTheirErrorCodes) {
    u8 after_wrong_marker = 0, after_skipped_aa = 0, after_silence = 0;
    u16 silent_r0 = 0xFFFF;
    run([&] {
        start_sound(s);
        // No 0xAA opens the answer of command 0x17: its first byte is a count change, 0.
        call_with(SEND_COMMAND, {code::counter_moves});
        call(EXPECT_AA);
        after_wrong_marker = ram8(ram::sound_error);
        // Skipped exchanges: the marker checks still store their codes.
        call(EXPECT_55);
        call(EXPECT_AA);
        after_skipped_aa = ram8(ram::sound_error);
        // Let the rest of the answer drain, clear the error, then wait for a reply to a command
        // that has none.
        for (int i = 0; i < 10; ++i) {
            wait_frames(s, 1);
            while (t11rt::rw(0x1800) & 0x10) t11rt::rw(0x1C00);
        }
        t11rt::RAM[ram::sound_error] = 0;
        call_with(SEND_COMMAND, {SoundScenario::SONG});
        T.r[1] = 0x1111;
        call(READ_RESPONSE);
        silent_r0 = T.r[0];
        EXPECT_EQ(T.r[1], 0x1111);
        after_silence = ram8(ram::sound_error);
    }, START_FRAMES + 200);
    EXPECT_EQ(after_wrong_marker, 3);
    EXPECT_EQ(after_skipped_aa, 3);
    EXPECT_EQ(silent_r0, 0);
    EXPECT_EQ(after_silence, 2);
}

TEST_F(Dialogue, ACommandNeverTakenEndsInErrorFive) {
    u8 error = 0;
    run([&] {
        // The sound CPU stays in reset: the first command fills the latch for good.
        call_with(SEND_COMMAND, {0x31});
        call_with(SEND_COMMAND, {0x32});
        error = ram8(ram::sound_error);
        // With the code stored nothing more is sent or read.
        call_with(SEND_COMMAND, {0x33});
        call(READ_RESPONSE);
    }, 80);
    EXPECT_EQ(error, 5);
    EXPECT_EQ(sent, (std::vector<u8>{0x31}));
}

// The start button's request through the real sound program: refused without credit, granted
// (one player, state 6) once a coin is in.
TEST_F(Dialogue, StartButtonAsksForAGameAndMovesTheStateOn) {
    constexpr u16 QUERY_ON_BUTTON_PRESS = 0xE78E;
    u16 refused = 0xFFFF, granted = 0xFFFF;
    u8 state_refused = 0, state_granted = 0, busy = 1;
    std::vector<u8> request;
    // Frames with the watchdog fed.
    auto idle = [&](int frames) {
        for (int f = 0; f < frames; f += 8) {
            wait_frames(s, 8);
            call(FEED_WATCHDOG);
        }
    };
    run([&] {
        start_sound(s);
        t11rt::RAM[ram::game_state] = 4;
        t11rt::RAM[ram::input_bits] = 0x80;
        t11rt::RAM[ram::button_armed] = 0;
        sent.clear();
        call(QUERY_ON_BUTTON_PRESS);
        refused = T.r[0];
        state_refused = ram8(ram::game_state);
        request = sent;
        idle(96);
        s.machine->board.inputs.coin1 = true;
        wait_frames(s, 2);
        s.machine->board.inputs.coin1 = false;
        idle(48);
        call(QUERY_ON_BUTTON_PRESS);
        granted = T.r[0];
        state_granted = ram8(ram::game_state);
        busy = ram8(ram::sound_query_busy);
    }, START_FRAMES + 200);
    EXPECT_EQ(request, (std::vector<u8>{code::game_start, 0x01}));
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(state_refused, 4);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(state_granted, 6);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(ram8(ram::sound_error), 0) << "both replies were framed by 0xAA and 0x55";
}

}  // namespace
