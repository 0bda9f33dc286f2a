// An imported song's notes end where the game's own sound program ends them: the sound
// program runs on a synthetic sound ROM, and the key-offs it writes are compared with those
// of the tracker playing the same sound, imported from that ROM.
#include "tracker/player.h"
#include "tracker/romimport.h"

#include "support/game_world_sound.h"
#include "support/sound_rom_builder.h"
#include "support/sound_rom_tables.h"
#include "support/sound_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

using namespace tracker;
using testsupport::SoundRom;

namespace {

constexpr double TICK = 14661.817344;  // sound-CPU cycles between two passes of the music
constexpr double CLOCK = 1789772.625;

// The key-on and key-off writes of register 0x08, per channel: when each note starts and when
// the first key-off after it ends it.
struct Notes {
    std::map<int, std::vector<s64>> on, off;
    bool sounding[8] = {};
    void write(s64 at, u8 reg, u8 value) {
        if (reg != 0x08) return;
        int const ch = value & 7;
        if (value & 0x78) {
            on[ch].push_back(at);
            sounding[ch] = true;
        } else if (sounding[ch]) {
            off[ch].push_back(at);
            sounding[ch] = false;
        }
    }
    // Note starts and ends relative to the second note of channel 0. The game's first pass
    // loads every voice and outlasts its tick, so the game skips one pass there and the
    // tracker does not; from the second note on the two keep the same time.
    void rebase() {
        s64 const origin = on[0].at(1);
        for (auto* m : {&on, &off})
            for (auto& [ch, times] : *m)
                for (s64& t : times) t -= origin;
    }
};

// Where the world's start-of-turn fanfare and the sound of `extra` (under code 0x20) come.
void world_and(SoundRom& r, std::vector<testsupport::SongChannel> const& extra) {
    testsupport::place_world_sounds(r);
    testsupport::FmSound s(0x20, 8, 20, 0xA000);
    s.channels = extra;
    testsupport::place_sound(r, s);
}

// The game's sound program from reset, sent `code` by a scripted main program for `seconds`.
Notes game_notes(std::function<void(SoundRom&)> const& rom, u8 code, double seconds, RomSet& set) {
    using testsupport::Step;
    testsupport::SoundScenario game(rom);
    game.script = {{Step::release}, {Step::reply}, {Step::queue, code}};
    Notes n;
    u8 reg = 0;
    NativeMachine& m = *game.machine;
    m.board.on_sound_io_write = [&](u16 addr, u8 value) {
        if ((addr & 0x7F) == 0x50) reg = value;
        if ((addr & 0x7F) == 0x51) n.write(s64(m.sound_done), reg, value);
    };
    game.run_frames(testsupport::SoundScenario::START_FRAMES + int(seconds * 60));
    set = game.rom;
    n.rebase();
    return n;
}

// The tracker playing sound `code` imported from the ROM set.
Notes tracker_notes(RomSet const& set, u8 code, double seconds) {
    GameSounds sounds;
    std::string err;
    EXPECT_TRUE(load_game_sounds(set, sounds, err)) << err;
    Song s;
    EXPECT_TRUE(import_song(sounds, code, s, err, nullptr, 0)) << err;
    Player p;
    Notes n;
    p.tap = [&](u64 cycle, u64, u8 reg, u8 value) { n.write(s64(cycle), reg, value); };
    p.set_song(&s);
    p.play_song(0, 0);
    std::vector<s16> buf(2 * 4096);
    for (double t = 0; t < seconds; t += 4096 / p.sample_rate()) p.render(buf.data(), 4096);
    n.rebase();
    return n;
}

}  // namespace

TEST(ImportNoteEnds, KeyOffsComeWhenTheSoundProgramWritesThem) {
    using testsupport::Track;
    // Staccato (key-off at half the note) and tied (no key-off before the end) last notes, ended
    // by an end code and by a return, beside a longer part.
    std::vector<testsupport::SongChannel> extra = {
        {0, {{61, 4}, {65, Track::duration(4, false, true)}}},
        {1, {{49, 4}, {52, Track::duration(4, false, false, true)}}},
        {2, {{56, 3}, {59, 5}}},
    };
    auto rom = [&](SoundRom& r) { world_and(r, extra); };
    struct Case {
        char const* name;
        u8 code;
        double seconds;
        int late_channel;  // -1 none
    };
    // A tied last note ended by an end code: the game keys it off on its first pass after the
    // end, the tracker with the note cut at the end, one tick before.
    for (Case c : {Case{"fanfare", testsupport::TURN_FANFARE_CODE, 2.5, -1},
                   Case{"edges", 0x20, 1.5, 1}}) {
        SCOPED_TRACE(c.name);
        RomSet set;
        Notes game = game_notes(rom, c.code, c.seconds, set);
        Notes ours = tracker_notes(set, c.code, c.seconds);
        for (auto const& [ch, ends] : game.off) {
            ASSERT_EQ(ours.off[ch].size(), ends.size()) << "channel " << ch;
            for (size_t i = 0; i < ends.size(); ++i) {
                double const late = ch == c.late_channel && i + 1 == ends.size() ? TICK : 0;
                EXPECT_LT(std::abs(double(ours.off[ch][i] - ends[i]) + late), TICK / 8)
                    << "channel " << ch << " note " << i << ": the game ends it at "
                    << ends[i] / CLOCK << " s, the tracker at " << ours.off[ch][i] / CLOCK << " s";
            }
        }
        for (auto const& [ch, starts] : game.on)
            EXPECT_EQ(ours.on[ch].size(), starts.size()) << "channel " << ch;
    }
}
