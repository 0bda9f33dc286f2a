// The town's music and the rolling noise against the real sound program: one NativeMachine
// with the synthetic sound ROM, whose scripted main program calls the bank A routines and the
// sender of the sound queue by arcade address.
#include "logic/ram_map.h"
#include "runtime/logic.h"
#include "sound/program.h"
#include "support/logic_harness.h"
#include "support/sound_scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using t11rt::T;
using testsupport::SoundScenario;
namespace ram = logic::ram;

constexpr u16 TOWN_MUSIC = 0x5BD2, ROLLING_SOUND = 0x5B46, SEND_QUEUED_SOUND = 0x4314;
constexpr u16 PAGE_A5 = 0x1800, PAGE_A7 = 0x3800;
constexpr u8 MUSIC_QUERY = 0x0D, ROLL_START = 0x46, ROLL_RISE = 0x48, ROLL_STOP = 0x53;

void page(u16 bank) {
    t11rt::ww(ram::bank_a_copy, bank);
    t11rt::ww(0x1400, bank);
}

TEST(BankASoundProgram, TownMusicAndRollingSoundsReachTheSoundProgram) {
    // The query answers the sound RAM byte 0x26; the rolling noise starts sound 2 (channel 1,
    // note 60 again and again).
    SoundScenario s([](testsupport::SoundRom& r) {
        r.system(MUSIC_QUERY, 8);
        testsupport::Track t(0x8400);
        t.voice(testsupport::SoundRom::voice_address(1)).tempo(0x40).label("again").note(60, 0x04).jump("again");
        r.place(t);
        r.track(2, 4, 1, t.origin());
        r.sound(2, 2);
        r.queued(ROLL_START, testsupport::CMD_START_SOUND, 2);
    });
    testsupport::ProgramImage image(s.rom);
    image.window8(PAGE_A5, 0x5AF6 + 3, SoundScenario::SONG);  // the tune of music area 3
    for (int k = 0; k < 8; ++k) {
        image.window8(PAGE_A5, u16(0x5B04 + k), SoundScenario::SPEAK);
        image.fixed16(u16(0xFC7C + 2 * k), u16(1 << k));
    }
    testsupport::IoLog io;
    io.attach(s.machine->board);
    std::vector<u8> sent;
    std::vector<u64> sent_at;
    s.machine->board.on_sound_command = [&](u8 c) {
        sent.push_back(c);
        sent_at.push_back(s.machine->board.frame_number);
    };
    bool done = false;
    auto send = [&s] {
        page(PAGE_A7);
        SoundScenario::call(SEND_QUEUED_SOUND);
        s.wait_frames(20);
        page(PAGE_A5);
    };
    s.main_body = [&] {
        T.r[6] = 0x017E;
        T.psw = 0;
        s.start_sound();
        sent.clear();
        page(PAGE_A5);
        auto& ram8 = t11rt::RAM;
        ram8[ram::level] = 0;
        t11rt::ww(ram::view_window, 144 + 3 * 16);  // area 3
        t11rt::ww(ram::view_window + 4, 5);
        ram8[ram::music_state] = 0;
        ram8[ram::music_state + 1] = 1;
        ram8[ram::frame_count] = 1;
        SoundScenario::call(TOWN_MUSIC);  // a new area: its tune
        send();
        ram8[ram::frame_count] = 0;
        s.machine->board.sound_ram[0x26] = 1;
        SoundScenario::call(TOWN_MUSIC);  // music plays: nothing more
        send();
        s.machine->board.sound_ram[0x26] = 0;
        SoundScenario::call(TOWN_MUSIC);  // silence: a random tune
        send();
        for (u16 speed : {u16(100), u16(200)}) {
            t11rt::ww(ram::skater_speed, speed);
            SoundScenario::call(ROLLING_SOUND);
            send();
        }
        t11rt::ww(ram::skater_speed, 0);
        SoundScenario::call(ROLLING_SOUND);
        send();
        done = true;
    };
    s.run_frames(SoundScenario::START_FRAMES + 8 * 21 + 10);
    ASSERT_TRUE(done);
    EXPECT_EQ(sent, (std::vector<u8>{SoundScenario::SONG, MUSIC_QUERY, MUSIC_QUERY, SoundScenario::SPEAK,
                                     ROLL_START, ROLL_RISE, ROLL_STOP}));
    EXPECT_EQ(t11rt::RAM[ram::sound_error], 0) << "both queries answered and closed";
    EXPECT_EQ(t11rt::RAM[ram::music_state], 3);
    EXPECT_EQ(__builtin_popcount(t11rt::RAM[ram::town_tune_mask]), 7) << "one tune played";
    EXPECT_EQ(t11rt::rw(ram::rolling_sound_level), 0);

    // What the sound program made of them: the song on channel 0, phrase 1 and sound 2 on
    // channel 1.
    int song_keys = 0, roll_keys = 0, roll_notes = 0;
    u8 reg = 0;
    for (const auto& w : io.writes) {
        if (w.addr == sound::io::ym_address) reg = w.value;
        if (w.addr != sound::io::ym_data) continue;
        song_keys += reg == 0x08 && w.value == 0x78;
        roll_keys += reg == 0x08 && w.value == 0x79;
        roll_notes += reg == 0x29 && w.value == 60;
    }
    EXPECT_GE(song_keys, 10);
    EXPECT_GE(roll_keys, 3);
    EXPECT_GE(roll_notes, 5);
    std::vector<u8> speech = io.values(sound::io::speech_data), spoken;
    for (size_t i = 0; i + 1 < speech.size(); ++i)
        if (speech[i] == 0x60) spoken.push_back(speech[i + 1]);
    EXPECT_NE(std::find(spoken.begin(), spoken.end(), 0x11), spoken.end());
}

}  // namespace
