// Starting, stopping and releasing sounds: slot choice and set-up, the channel lists in
// priority order, taking a list's lowest slot, retriggering, the stop and release commands,
// variables, the mixer, and one opcode run on a playing sound by command.
#include "program_fixture.h"

namespace {

using namespace soundtest;

constexpr u16 CMD_START = 0x44E3;
constexpr u16 CMD_STOP_CLASS = 0x4379;
constexpr u16 CMD_RELEASE_CLASS = 0x4410;
constexpr u16 CMD_STOP_SOUND = 0x4392;
constexpr u16 CMD_RELEASE_SOUND = 0x43D9;
constexpr u16 CMD_STOP_CHANNEL = 0x43B4;
constexpr u16 CMD_62DC = 0x4461;
constexpr u16 CMD_SET_18 = 0x4351;
constexpr u16 CMD_ADD_18 = 0x435E;
constexpr u16 CMD_SET_13 = 0x434C;
constexpr u16 CMD_TABLE = 0x436E;
constexpr u16 CMD_MASK = 0x461E;

// The arrays a start clears to 0, in the order it writes them.
constexpr u16 CLEARED[] = {0x0390, 0x06C0, 0x0528, 0x02A0, 0x02B8, 0x0588, 0x0600, 0x05A0, 0x05B8,
                           0x05D0, 0x05E8, 0x02D0, 0x02E8, 0x0300, 0x0618, 0x0630, 0x0690, 0x06A8,
                           0x0558, 0x0540, 0x0480, 0x04F8, 0x0420, 0x0468, 0x0360};

class Sounds : public Routines {
protected:
    void SetUp() override {
        Routines::SetUp();
        call(at::node_list);
    }
    // Slots of channel list `list`, head first.
    std::vector<int> list(int list) {
        std::vector<int> out;
        for (int e = mem(ram::slot_next + ram::LIST_HEADS + list); e && out.size() < 30;
             e = mem(ram::slot_next + e - 1))
            out.push_back(e - 1);
        return out;
    }
    // Runs a handler with A = param; returns the carry.
    bool run(u16 routine, u8 param) {
        S.a = param;
        call(routine);
        return carry();
    }
    // Puts slot `slot` on list `list` at its end, playing `sound` with `priority`.
    void occupy(int slot, int list, u8 sound, u8 priority) {
        u16 e = static_cast<u16>(ram::slot_next + ram::LIST_HEADS + list);
        while (mem(e)) e = static_cast<u16>(ram::slot_next + mem(e) - 1);
        mem(e) = static_cast<u8>(slot + 1);
        mem(ram::slot_next + slot) = 0;
        mem(ram::slot_sound + slot) = sound;
        mem(ram::slot_priority + slot) = priority;
    }
    u16 track_of(int slot) {
        return static_cast<u16>(mem(ram::slot_track + slot) | mem(ram::slot_track_hi + slot) << 8);
    }
};

TEST_F(Sounds, StartTakesTheHighestFreeSlotAndSetsItUp) {
    rom.sound(1, 4);
    rom.track(4, 3, 2, 0x8123);
    for (u16 base : CLEARED) mem(base + 23) = 0xEE;
    S.p = 0x24;
    run(CMD_START, 1);
    EXPECT_TRUE(S.p & s65rt::P_I);  // the flags as they were
    EXPECT_EQ(list(2), (std::vector<int>{23}));
    EXPECT_EQ(mem(ram::slot_sound + 23), 1);
    EXPECT_EQ(mem(ram::slot_priority + 23), 13);
    EXPECT_EQ(track_of(23), 0x8123);
    EXPECT_EQ(mem(ram::slot_fraction + 23), 7);
    EXPECT_EQ(mem(ram::slot_tempo + 23), 0x10);
    EXPECT_EQ(mem(ram::slot_volume_bits + 23), 0xA0);
    EXPECT_EQ(mem(ram::slot_aux + 23), 0xFF);
    EXPECT_EQ(mem(ram::slot_levels + 23), 0xC0);
    EXPECT_EQ(mem(ram::slot_levels + 0x18 + 23), 0x59);
    EXPECT_EQ(mem(ram::slot_levels + 0x30 + 23), 0xC0);
    EXPECT_EQ(mem(ram::slot_levels + 0x48 + 23), 0x59);
    for (u16 base : CLEARED) EXPECT_EQ(mem(base + 23), 0) << std::hex << base;
    EXPECT_EQ(mem(ram::start_sound), 1);
    EXPECT_EQ(mem(ram::start_track), 4);
}

TEST_F(Sounds, EveryTrackOfTheSoundStartsAndTrackStartReadsAllPages) {
    rom.sound(2, 130);
    rom.track(130, 1, 0, 0x9000, 131);
    rom.track(131, 0x45, 5, 0xA0B0);  // priority bits 6-7 are lost
    S.p = 0x20;
    run(CMD_START, 2);
    EXPECT_FALSE(S.p & s65rt::P_I);
    EXPECT_EQ(list(0), (std::vector<int>{23}));
    EXPECT_EQ(list(5), (std::vector<int>{22}));
    EXPECT_EQ(track_of(23), 0x9000);
    EXPECT_EQ(track_of(22), 0xA0B0);
    EXPECT_EQ(mem(ram::slot_priority + 22), 0x15);
}

TEST_F(Sounds, ListsStaySortedAndAnEqualPriorityReplacesItsSlot) {
    rom.track(1, 3, 1, 0x8000);
    rom.track(2, 2, 1, 0x8100);
    rom.track(3, 4, 1, 0x8200);
    for (u8 s = 1; s <= 3; ++s) rom.sound(s, s);
    run(CMD_START, 1);  // slot 23, priority 13
    run(CMD_START, 2);  // slot 22, priority 9
    run(CMD_START, 3);  // slot 21, priority 17
    EXPECT_EQ(list(1), (std::vector<int>{22, 23, 21}));
    // A call node on slot 23, which the replacement gives back.
    mem(ram::slot_call_stack + 23) = 7;
    mem(ram::node_pool + 4 * 6) = 0;
    mem(ram::free_node) = 40;
    run(CMD_START, 1);  // priority 13 again: slot 20 replaces slot 23
    EXPECT_EQ(list(1), (std::vector<int>{22, 20, 21}));
    EXPECT_EQ(mem(ram::slot_priority + 23), 0);
    EXPECT_EQ(mem(ram::slot_call_stack + 23), 0);
    EXPECT_EQ(mem(ram::free_node), 7);
}

TEST_F(Sounds, ASoundThatMayNotRetriggerStartsOnlyOnceUntilReleased) {
    rom.sound(4, 6, false);
    rom.track(6, 2, 3, 0x8000);
    run(CMD_START, 4);
    run(CMD_START, 4);
    EXPECT_EQ(list(3), (std::vector<int>{23}));
    mem(ram::slot_sound + 23) = 0xFE;  // released
    run(CMD_START, 4);
    EXPECT_EQ(list(3).size(), 1u);  // the equal priority replaced the released slot
    EXPECT_EQ(list(3)[0], 22);
    // A free slot that still holds the sound's number does not keep it from starting.
    mem(ram::slot_next + ram::LIST_HEADS + 3) = 0;
    mem(ram::slot_priority + 22) = 0;
    run(CMD_START, 4);
    EXPECT_EQ(list(3), (std::vector<int>{23}));
}

TEST_F(Sounds, WithEverySlotBusyTheListsLowestSlotIsTakenWhenNotHigher) {
    rom.sound(5, 8);
    rom.track(8, 5, 0, 0x8300, 9);
    rom.track(9, 1, 6, 0x8400);
    for (int s = 0; s < 24; ++s) mem(ram::slot_priority + s) = 0x09;
    occupy(4, 0, 0x30, 21);  // priority 5, the list's lowest
    occupy(7, 0, 0x31, 33);
    run(CMD_START, 5);
    EXPECT_EQ(list(0), (std::vector<int>{4, 7}));  // slot 4 taken, set up anew
    EXPECT_EQ(mem(ram::slot_sound + 4), 5);
    EXPECT_EQ(track_of(4), 0x8300);
    // Track 9's list 6 is empty: the start fails there.
    EXPECT_TRUE(carry());
    EXPECT_TRUE(list(6).empty());

    // A higher lowest slot refuses the new track and the rest of the sound.
    mem(ram::slot_priority + 4) = 25;
    mem(ram::slot_sound + 4) = 0x30;
    EXPECT_TRUE(run(CMD_START, 5));
    EXPECT_EQ(mem(ram::slot_sound + 4), 0x30);
    EXPECT_TRUE(list(6).empty());
}

TEST_F(Sounds, StopAndReleaseByClass) {
    mem(ram::slot_priority + 3) = 0x0D;  // class 3
    mem(ram::slot_priority + 9) = 0x0E;  // class 3
    mem(ram::slot_priority + 10) = 0x11; // class 4
    for (int s = 0; s < 24; ++s) mem(ram::slot_sound + s) = 0x20;
    run(CMD_STOP_CLASS, 3);
    EXPECT_EQ(mem(ram::slot_sound + 3), 0xFF);
    EXPECT_EQ(mem(ram::slot_sound + 9), 0xFF);
    EXPECT_EQ(mem(ram::slot_sound + 10), 0x20);
    EXPECT_EQ(mem(ram::slot_sound + 0), 0x20);
    run(CMD_STOP_CLASS, 0);  // free slots are class 0
    EXPECT_EQ(mem(ram::slot_sound + 0), 0xFF);
    EXPECT_EQ(mem(ram::slot_sound + 10), 0x20);
    mem(ram::slot_slide_delta + 10) = 0x33;
    run(CMD_RELEASE_CLASS, 4);
    EXPECT_EQ(mem(ram::slot_sound + 10), 0xFE);
    EXPECT_EQ(mem(ram::slot_slide_time + 10), 0x00);
    EXPECT_EQ(mem(ram::slot_slide_time_hi + 10), 0x02);
    EXPECT_EQ(mem(ram::slot_slide_delta + 10), 0x00);
    EXPECT_EQ(mem(ram::slot_slide_delta_hi + 10), 0xD0);
    EXPECT_EQ(mem(ram::slot_slide_accumulator + 10), 0x00);
    EXPECT_EQ(mem(ram::slot_priority + 10), 0x11);
}

TEST_F(Sounds, StopAndReleaseBySoundOnlyForASoundStartingCode) {
    rom.queued(0x60, testsupport::CMD_START_SOUND, 9);
    rom.queued(0x61, testsupport::CMD_STOP_CLASS, 9);
    for (int s = 0; s < 24; ++s) mem(ram::slot_sound + s) = s % 3 ? 9 : 8;
    run(CMD_STOP_SOUND, 0x61);
    for (int s = 0; s < 24; ++s) ASSERT_NE(mem(ram::slot_sound + s), 0xFF);
    run(CMD_RELEASE_SOUND, 0x61);
    for (int s = 0; s < 24; ++s) ASSERT_NE(mem(ram::slot_sound + s), 0xFE);
    run(CMD_RELEASE_SOUND, 0x60);
    for (int s = 0; s < 24; ++s) EXPECT_EQ(mem(ram::slot_sound + s), s % 3 ? 0xFE : 8) << s;
    for (int s = 0; s < 24; ++s) mem(ram::slot_sound + s) = s % 3 ? 9 : 8;
    run(CMD_STOP_SOUND, 0x60);
    for (int s = 0; s < 24; ++s) EXPECT_EQ(mem(ram::slot_sound + s), s % 3 ? 0xFF : 8) << s;
}

TEST_F(Sounds, StopChannelStopsTheSlotsOfOneListOfAPlayerSet) {
    // Player set 1 has its first list head at 32 (list 8): list 8 + 2.
    occupy(2, 10, 1, 5);
    occupy(5, 10, 1, 9);
    occupy(6, 9, 1, 9);
    run(CMD_STOP_CHANNEL, 0x12);
    EXPECT_EQ(mem(ram::slot_sound + 2), 0xFF);
    EXPECT_EQ(mem(ram::slot_sound + 5), 0xFF);
    EXPECT_EQ(mem(ram::slot_sound + 6), 1);
}

TEST_F(Sounds, VariablesFloorMixerAndTable) {
    rom.variable(3, 0x17, 0x40);  // index & 0x0F = 7
    mem(ram::track_globals + 7) = 0x05;
    run(CMD_SET_18, 3);
    EXPECT_EQ(mem(ram::track_globals + 7), 0x40);
    run(CMD_ADD_18, 3);
    EXPECT_EQ(mem(ram::track_globals + 7), 0x80);
    run(CMD_SET_13, 0x50);
    EXPECT_EQ(mem(ram::priority_floor), 0x40);

    testsupport::IoLog io;
    io.attach(h.board());
    mem(ram::speech_state) = 0;
    run(CMD_MASK, 0xA5);
    EXPECT_EQ(mem(ram::mixer_speech_gain), 0xA0);
    EXPECT_EQ(mem(ram::mixer_music_gain), 0x05);
    mem(ram::speech_state) = 0x04;  // speech holds a bit of the music gain
    run(CMD_MASK, 0x07);
    EXPECT_EQ(io.values(sound::io::mixer), (std::vector<u8>{0x05}));
    EXPECT_EQ(mem(ram::mixer_music_gain), 0x07);

    rom.command_routine(2, 0x7100);
    h.stand_in(0x7100);
    run(CMD_TABLE, 2);
    EXPECT_EQ(h.count(0x7100), 1);
}

TEST_F(Sounds, SlotCommandRunsOneOpcodeOnTheFirstSlotOfTheListPlayingTheSound) {
    rom.queued(0x62, testsupport::CMD_START_SOUND, 3);
    rom.queued(0x63, testsupport::CMD_STOP_CLASS, 3);
    rom.slot_command(8, 0x04, 0x0C, 0x62, 1);   // op84_transpose 0x0C
    rom.slot_command(12, 0x09, 0x0C, 0x62, 1);  // op89: refused
    rom.slot_command(16, 0x04, 0x0C, 0x63, 1);  // not a sound-starting code
    rom.slot_command(20, 0x3B, 0x0C, 0x62, 1);  // beyond the last opcode
    occupy(3, 1, 2, 9);
    occupy(8, 1, 3, 13);
    occupy(12, 1, 3, 17);
    for (u8 offset : {u8(12), u8(16), u8(20)}) {
        run(CMD_62DC, offset);
        EXPECT_EQ(mem(ram::slot_transpose + 8), 0) << int(offset);
    }
    S.p = 0x20;
    run(CMD_62DC, 8);
    EXPECT_EQ(mem(ram::slot_transpose + 8), 0x0C);
    EXPECT_EQ(mem(ram::slot_transpose + 12), 0);
    EXPECT_EQ(mem(ram::slot_transpose + 3), 0);
    EXPECT_EQ(mem(ram::command_sound), 3);
    EXPECT_EQ(mem(ram::command_operand), 0x0C);
    EXPECT_FALSE(S.p & s65rt::P_I);
    // No slot of the sound on the list (record 24 names list 2): nothing changes.
    rom.slot_command(24, 0x04, 0x0D, 0x62, 2);
    occupy(5, 2, 2, 9);
    run(CMD_62DC, 24);
    EXPECT_EQ(mem(ram::slot_transpose + 5), 0);
    EXPECT_EQ(mem(ram::slot_transpose + 8), 0x0C);
}

}  // namespace

namespace {

using namespace soundtest;

// Queued commands through the latch and the main loop, with the rest of the program stubbed.
TEST(QueuedCommands, AnEffectStartsOnAFreeSlotAndIsReleasedThenStopped) {
    testsupport::SoundRom r;
    testsupport::Track t(0x8000);
    t.note(40, 3).end();
    r.place(t);
    r.track(3, 2, 4, 0x8000);
    r.sound(1, 3);
    r.queued(0x10, testsupport::CMD_START_SOUND, 1);
    r.queued(0x11, testsupport::CMD_RELEASE_SOUND, 0x10);
    r.queued(0x12, testsupport::CMD_STOP_CLASS, 2);
    r.fix_checksums();
    testsupport::SoundBench b(r);
    stub_other_files(b);
    b.release();
    u8 first = 0;
    ASSERT_TRUE(b.reply(first, 3000000));
    b.run(100000);
    ASSERT_TRUE(b.send(0x10));
    b.run(20000);
    EXPECT_EQ(b.ram(ram::slot_next + ram::LIST_HEADS + 4), 24);  // slot 23 heads list 4
    EXPECT_EQ(b.ram(ram::slot_sound + 23), 1);
    EXPECT_EQ(b.ram(ram::slot_priority + 23), 9);
    EXPECT_EQ(b.ram16(ram::slot_track + 23) & 0xFF, 0x00);
    EXPECT_EQ(b.ram(ram::slot_track_hi + 23), 0x80);
    ASSERT_TRUE(b.send(0x11));
    b.run(20000);
    EXPECT_EQ(b.ram(ram::slot_sound + 23), 0xFE);
    EXPECT_EQ(b.ram(ram::slot_slide_time_hi + 23), 0x02);
    EXPECT_EQ(b.ram(ram::slot_slide_delta_hi + 23), 0xD0);
    ASSERT_TRUE(b.send(0x12));
    b.run(20000);
    EXPECT_EQ(b.ram(ram::slot_sound + 23), 0xFF);
    EXPECT_FALSE(b.board().reply_pending);  // queued commands are not answered
}

}  // namespace
