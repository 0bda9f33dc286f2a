// The sound board's failures: a reply that stops coming while read_sound_bytes collects, the
// fault line drawn for the stored code, and the self-test set's command-taken handler.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 READ_SOUND_BYTES = 0x8F0C, READ_SOUND_RESPONSE = 0x8ED2, EXPECT_55 = 0x8F62;
constexpr u16 FEED_WATCHDOG = 0x917C, SHOW_SOUND_FAULT = 0x8A9E, DRAW_STRING_LARGE = 0x8AB6;
constexpr u16 IRQ_SOUND_ACK = 0x891E;

// The first byte of three is waiting at once, then nothing: 196,608 passes after that byte
// (the time-out starts again with each byte) the code becomes 2; the bytes already stored
// stay, the count word is one down and the closing marker is not read.
TEST(SoundFault, ABytesReplyThatStopsEndsInErrorTwo) {
    LogicHarness h;
    int feeds = 0;
    h.stand_in("F", FEED_WATCHDOG, [&] { ++feeds; });
    h.stand_in("F", READ_SOUND_RESPONSE, [&] {
        T.r[0] = 0x5A;
        h.board().reply_pending = 0;
    });
    h.stand_in("F", EXPECT_55);
    h.board().reply_pending = 1;
    h.set_ram8(0x0E01, 0x77);
    T.r[1] = 0x1111, T.r[2] = 0x2222, T.r[3] = 0x3333;
    T.r[6] = 0x0F00;
    h.push_args({3, 0x0E00});  // count, destination
    ASSERT_TRUE(h.call(READ_SOUND_BYTES).finished);
    EXPECT_EQ(h.ram8(ram::sound_error), 2);
    EXPECT_EQ(feeds, 3 * 65536);
    EXPECT_EQ(h.ram8(0x0E00), 0x5A);
    EXPECT_EQ(h.ram8(0x0E01), 0x77);
    EXPECT_EQ(h.ram16(0x0EFE), 2);
    EXPECT_EQ(h.count(EXPECT_55), 0);
    EXPECT_EQ(T.r[1], 0x1111);
    EXPECT_EQ(T.r[2], 0x2222);
    EXPECT_EQ(T.r[3], 0x3333);
}

// String 25, then string 25 + the code read as an unsigned byte.
TEST(SoundFault, TheFaultLineIsString25AndTheCodesString) {
    for (u8 code : {u8(2), u8(0xFF)}) {
        LogicHarness h;
        std::vector<u16> drawn;
        h.stand_in("F", DRAW_STRING_LARGE, [&] { drawn.push_back(T.r[0]); });
        h.set_ram8(ram::sound_error, code);
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(SHOW_SOUND_FAULT).finished);
        EXPECT_EQ(drawn, (std::vector<u16>{25, u16(25 + code)})) << int(code);
    }
}

// Entered as the interrupt entry leaves it: the line is lowered and the RTI takes the PSW back.
TEST(SoundFault, TheCommandTakenHandlerLowersItsLine) {
    LogicHarness h;
    h.board().irq_command_taken = 1;
    T.r[6] = 0x0F00;
    h.push_args({0x0004});  // the interrupted PSW
    T.psw = 0xA0;
    T.r[0] = 0x1234;
    const auto run = h.call(IRQ_SOUND_ACK);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(h.board().irq_command_taken, 0);
    EXPECT_EQ(T.psw, 0x04);
    EXPECT_EQ(T.r[6], 0x0F00);
    EXPECT_EQ(T.r[0], 0x1234);
    EXPECT_EQ(run.cycles, 27 + 24);  // CLR @#1580, RTI
}

}  // namespace
