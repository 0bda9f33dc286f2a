// The whole sound program from reset inside a NativeMachine, driven by a scripted main-CPU
// program through the latches for a few hundred frames: its replies, the chip writes of a song
// and a phrase, coins and a game, a high score and the records in the EEPROM.
#include "services_fixture.h"
#include "support/sound_scenario.h"

#include <algorithm>

namespace {

using namespace servicetest;
using testsupport::SoundScenario;
using testsupport::Step;
namespace code = testsupport::code;

constexpr int FRAME = 166400;  // main-CPU cycles per frame

TEST(EndToEnd, AScriptedMainProgramTalksToTheSoundProgramForSevenSeconds) {
    SoundScenario s;
    s.script = {
        {Step::release},
        {Step::reply},
        {Step::queue, SoundScenario::SONG},
        {Step::wait, 0, {}, -1, 20 * FRAME},
        {Step::system, code::game_status},
        {Step::wait, 0, {}, -1, 80 * FRAME},  // a coin comes in meanwhile
        {Step::system, code::game_status},
        {Step::system, code::game_start, {1}},
        {Step::queue, SoundScenario::SPEAK},
        {Step::system, code::high_score, {0x01, 0x23, 0x45, 'A', 'B', 'C'}},
        {Step::wait, 0, {}, -1, 30 * FRAME},
        {Step::system, code::send_scores, {}, 221},
        {Step::system, code::game_over, {0, 0}},
        {Step::system, code::counter_moves, {}, 5},
    };
    testsupport::IoLog io;
    io.attach(s.machine->board);
    for (int f = 0; f < 420; ++f) {
        Inputs& in = s.machine->board.inputs;
        in.coin1 = f >= 150 && f < 152;
        in.rotary_steps = f >= 180 ? 3 : 0;
        s.run_frames(1);
    }
    ASSERT_EQ(s.next_step, s.script.size());
    ASSERT_EQ(s.replies.size(), 8u);
    EXPECT_EQ(s.replies[0], (std::vector<u8>{0xFF}));
    EXPECT_EQ(s.replies[1], (std::vector<u8>{0x00, 0x00, 0x00, 0x00, 0x00, 0x55}));
    EXPECT_EQ(s.replies[2], (std::vector<u8>{0x00, 0x00, 0x04, 0x00, 0x00, 0x55}));  // one credit
    EXPECT_EQ(s.replies[3], (std::vector<u8>{0xAA, 0x81, 0x00, 0x00, 0x00, 0x00, 0x55}));
    EXPECT_EQ(s.replies[4], (std::vector<u8>{0xAA, 0x55}));
    ASSERT_EQ(s.replies[5].size(), 221u);
    EXPECT_EQ(std::vector<u8>(s.replies[5].begin(), s.replies[5].begin() + 6),
              (std::vector<u8>{0x01, 0x23, 0x45, 'A', 'B', 'C'}));
    EXPECT_EQ(s.replies[5].back(), 0x55);
    EXPECT_EQ(s.replies[6], (std::vector<u8>{0xAA, 0x55}));
    EXPECT_EQ(s.replies[7], (std::vector<u8>{0x03, 0x00, 0x00, 0x00, 0x55}));

    // The song: its voice, its two notes keyed on again and again on channel 0.
    int keys_on = 0, note40 = 0, note47 = 0;
    u8 reg = 0;
    for (auto const& w : io.writes) {
        if (w.addr == sound::io::ym_address) reg = w.value;
        if (w.addr != sound::io::ym_data) continue;
        keys_on += reg == 0x08 && w.value == 0x78;
        note40 += reg == 0x28 && w.value == 40;
        note47 += reg == 0x28 && w.value == 47;
    }
    EXPECT_GE(keys_on, 20);
    EXPECT_GE(note40, 10);
    EXPECT_GE(note47, 10);
    // The start-up phrase, then phrase 1 with the music lowered for it.
    std::vector<u8> speech = io.values(sound::io::speech_data);
    std::vector<u8> spoken;
    for (size_t i = 0; i + 1 < speech.size(); ++i)
        if (speech[i] == 0x60) spoken.push_back(speech[i + 1]);
    EXPECT_EQ(spoken, (std::vector<u8>{0x00, 0x11}));
    const std::vector<u8> mixer = io.values(sound::io::mixer);
    EXPECT_NE(std::find(mixer.begin(), mixer.end(), 0xF4), mixer.end());

    // The EEPROM: the new high score, and the records of the game with new sequence numbers.
    const u8* ee = s.machine->board.eeprom;
    EXPECT_EQ(std::vector<u8>(ee + 0x160 + 95, ee + 0x160 + 100),
              (std::vector<u8>{0x01, 0x23, 0x45, 0x00, 0x22}));
    const u8* sr = s.machine->board.sound_ram;
    for (int t : {0, 1, 2}) {
        EXPECT_EQ(sr[ram::record_sequence + t], 1) << t;
        int found = 0;
        for (int slot = 0; slot < 22; ++slot) {
            if (sr[ram::slot_headers + slot] != (t << 4 | 1)) continue;
            ++found;
            std::array<u8, 10> bytes{};
            for (int i = 0; i < 10; ++i) bytes[i] = sr[ram::statistics + 10 * t + i];
            const std::array<u8, 16> w =
                testsupport::encode_record(static_cast<u8>(t << 4 | 1), bytes);
            EXPECT_EQ(std::vector<u8>(ee + 16 * slot, ee + 16 * slot + 16),
                      std::vector<u8>(w.begin(), w.end()))
                << t;
        }
        EXPECT_EQ(found, 1) << t;
    }
    EXPECT_EQ(sr[ram::statistics + 10], 1);  // one game of one player
}

}  // namespace
