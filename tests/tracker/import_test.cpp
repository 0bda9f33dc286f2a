// Song import from synthetic sound ROMs: length and loops, the row grid, cells and effects,
// patterns and order, notes and failures; each import saves, loads back equal and sounds.
#include "tracker/player.h"
#include "tracker/romimport.h"

#include "support/sound_rom_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tracker;
using testsupport::SoundRom;

namespace {

// Duration indexes: 1 half (3840), 2 quarter (1920), 4 sixteenth (480), 6 five units, 7 whole.
constexpr std::array<u16, 16> LENGTHS = {7680, 3840, 1920, 960, 480, 96, 5, 7680,
                                         7680, 7680, 7680, 7680, 7680, 7680, 7680, 7680};

// A sound ROM whose sound 1 (command 0x20) plays the given tracks on channels 0, 1, ...
struct SoundImage {
    // Kept as a member because the constructor's ROM set is local: a test that adds to the image
    // afterwards has to install it again and reload the sounds.
    SoundRom r;
    GameSounds sounds;
    // The checks here and in import are EXPECT, since ASSERT returns without a value and so cannot
    // stand in a constructor or in a function that returns a Song. A failed load or import is
    // reported, and the test then goes on with whatever came back.
    explicit SoundImage(std::vector<testsupport::Track> const& tracks) {
        r.durations(LENGTHS);
        r.sound(1, 1);
        for (size_t k = 0; k < tracks.size(); ++k) {
            // Tracks are placed at the origins they were built with, so a test with several must
            // space them apart, as with 0x8000 and 0x8100.
            r.place(tracks[k]);
            // Track records count from 1 and each names the next, with 0 after the last. Two
            // tracks give record 1 followed by 2, and record 2 followed by 0.
            r.track(u8(1 + k), 1, u8(8 + k), tracks[k].origin(),
                    k + 1 < tracks.size() ? u8(2 + k) : 0);
        }
        r.queued(0x20, 7, 1);
        RomSet set;
        r.install(set);
        std::string err;
        EXPECT_TRUE(load_game_sounds(set, sounds, err)) << err;
    }
    Song import(std::string* notes = nullptr, int rows_per_beat = 0) {
        Song s;
        std::string err;
        EXPECT_TRUE(import_song(sounds, 0x20, s, err, notes, rows_per_beat)) << err;
        return s;
    }
};

testsupport::Track at(u16 origin) { return testsupport::Track(origin); }

// The song survives its file and, with `audible`, makes sound.
void check_round_trip_and_sound(Song const& s, bool audible = true) {
    Song back;
    std::string err;
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_TRUE(back.from_text(s.to_text(), err)) << err;
    EXPECT_EQ(back, s);
    if (!audible) return;
    Player p;
    p.set_song(&s);
    p.play_song(0, 0);
    // Room for 8192 stereo frames, two samples each, which is why render is given half the
    // buffer's size.
    std::vector<s16> buf(2 * 8192);
    // The sum can pass 32 bits: 8 buffers of 16384 samples at up to 32768 each come to
    // 4,294,967,296.
    long long energy = 0;
    for (int i = 0; i < 8; ++i) {
        p.render(buf.data(), 8192);
        for (s16 v : buf) energy += std::abs(int(v));
    }
    EXPECT_GT(energy, 0);
}

}  // namespace

TEST(Import, EndingTracksMakeAOnceThroughSong) {
    // The tracks refer to the voice by its address, so they can be built before the voice's bytes
    // are placed.
    u16 const va = SoundRom::voice_address(3);
    std::vector<testsupport::Track> tracks;
    for (int k = 0; k < 4; ++k) {
        testsupport::Track t = at(u16(0x8000 + 0x100 * k));
        t.voice(va).note(u8(40 + k), 2).note(50, 2).ret();
        tracks.push_back(t);
    }
    SoundImage img(tracks);
    // Zeroed first, so the bytes not set below, total level among them, stay 0.
    testsupport::Voice v{};
    v[0] = 0xC7;
    // Each operator's bytes lie 6 apart: the first is set at 4, 6 and 9, the last at 22, 24 and
    // 27.
    for (size_t o = 0; o < 4; ++o) {  // MUL 1, TL 0, AR 31, D1L 0 / RR 15
        v[4 + 6 * o] = 1;
        v[6 + 6 * o] = 31;
        v[9 + 6 * o] = 0x0F;
    }
    img.r.voice(3, v);
    // The constructor loaded the sounds before voice 3 was written, so the image is installed in a
    // new set and img.sounds is replaced before the import.
    RomSet set;
    img.r.install(set);
    std::string err;
    ASSERT_TRUE(load_game_sounds(set, img.sounds, err));
    ASSERT_EQ(img.sounds.songs.size(), 1u);
    Song s = img.import();
    EXPECT_EQ(s.title, "Song 01");
    EXPECT_EQ(s.author, "Orvex Games (from the ROMs)");
    EXPECT_EQ(s.comment, "Converted from sound 01 (command 20) of the game's sound program");
    EXPECT_TRUE(s.game);
    EXPECT_EQ(s.speed, 1920);
    EXPECT_EQ(s.tempo, 16);
    EXPECT_EQ(s.tick_cycles, 14661.817344);
    // A row is 1920 units, a quarter note, so a beat is one row and a bar four.
    EXPECT_EQ(std::pair(s.highlight_beat, s.highlight_bar), std::pair(1, 4));
    EXPECT_EQ(s.levels.mul.size(), 256u);
    EXPECT_EQ(s.restart, -1);
    ASSERT_EQ(s.patterns.size(), 1u);
    // Each track lasts two quarter notes, 3840 units, which is two rows of 1920.
    EXPECT_EQ(s.patterns[0].rows, 2);
    ASSERT_EQ(s.instruments.size(), 1u);
    // Only voices in use become instruments: ROM voice 3 is the first entry here, and cells call
    // it 1 because they count instruments from 1.
    EXPECT_EQ(s.instruments[0], img.sounds.voices[3]);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(s.patterns[0].at(0, ch).note, 40 + ch);
        EXPECT_EQ(s.patterns[0].at(0, ch).instrument, 1);
        EXPECT_EQ(s.patterns[0].at(1, ch).note, 50);
    }
    check_round_trip_and_sound(s);
}

TEST(Import, LoopsOfDifferentLengthsMeetAtTheirCommonMultiple) {
    testsupport::Track a = at(0x8000), b = at(0x8100);
    a.repeat(0).note(40, 7).repeat_end();                              // from 7680, 7680 long
    b.repeat(0).note(41, 1).note(42, 1).note(43, 1).repeat_end();      // from 11520, 11520 long
    SoundImage img({a, b});
    Song s = img.import();
    // Length 11520 + 23040 = 34560 on 3840-unit rows; the loop row 3 starts a pattern.
    EXPECT_EQ(s.speed, 3840);
    // 34560 units are nine rows: three before the later loop starts at 11520, then six for 23040,
    // the least common multiple of 7680 and 11520.
    ASSERT_EQ(s.patterns.size(), 2u);
    EXPECT_EQ(s.patterns[0].rows, 3);
    EXPECT_EQ(s.patterns[1].rows, 6);
    EXPECT_EQ(s.order, (std::vector<s32>{0, 1}));
    EXPECT_EQ(s.restart, 1);
    // The first track strikes every 7680 units, on song rows 0, 2, 4, 6 and 8. The second pattern
    // starts at row 3, so the last three become its rows 1, 3 and 5.
    for (int r : {0, 2}) EXPECT_EQ(s.patterns[0].at(r, 0).note, 40) << r;
    for (int r : {1, 3, 5}) EXPECT_EQ(s.patterns[1].at(r, 0).note, 40) << r;
    EXPECT_EQ(s.patterns[1].at(5, 1).note, 43);
    check_round_trip_and_sound(s, false);  // no voice: nothing to hear
}

TEST(Import, LoopTranspositionGoesIntoTheLastRow) {
    // +2 per pass from 7680; the other track loops from 15360 for 15360: passes 3, S 0x26.
    testsupport::Track a = at(0x8000), b = at(0x8100);
    a.repeat(0).note(40, 7).transpose_add(2).repeat_end();
    b.repeat(0).note(41, 7).note(42, 7).repeat_end();
    SoundImage img({a, b});
    std::string notes;
    Song s = img.import(&notes);
    // Found through the order list, because the last row played belongs to the last order entry,
    // not necessarily to the last pattern stored.
    Pattern const& last = s.patterns[size_t(s.order.back())];
    Cell const& c = last.at(last.rows - 1, 0);
    EXPECT_EQ(c.effect[0], 'S');
    EXPECT_EQ(c.effect_value[0], 0x26);
    // The unrolled copies rise by 2 a pass.
    EXPECT_EQ(s.patterns[size_t(s.order[0])].at(0, 0).note, 40);
}

TEST(Import, ShortNotesUseTheFinestGridAndLongPatternsSplit) {
    testsupport::Track t = at(0x8000);
    t.note(1, 6).note(2, 6).note(3, 7).ret();  // notes at 0, 5, 10; the end at 7690
    SoundImage img({t});
    std::string notes;
    Song s = img.import(&notes);
    EXPECT_EQ(notes, "very short notes: rows are quantized to 1/384 note\n");
    // 7680 / 384 = 20 units a row. The end at 7690 falls inside row 384, counted from 0, which
    // makes 385 rows.
    EXPECT_EQ(s.speed, 20);
    // 385 rows: a 384-row pattern cut into two of 192, then the last row.
    ASSERT_EQ(s.order.size(), 3u);
    EXPECT_EQ(s.patterns[size_t(s.order[0])].rows, 192);
    EXPECT_EQ(s.patterns[size_t(s.order[1])].rows, 192);
    EXPECT_EQ(s.patterns[size_t(s.order[2])].rows, 1);
    // The notes at 0, 5 and 10 all land in row 0, where a cell holds one note, so the last one
    // stays.
    EXPECT_EQ(s.patterns[size_t(s.order[0])].at(0, 0).note, 3);
    EXPECT_EQ(s.instruments, default_instruments());  // no voice used
    Song back;
    std::string err;
    ASSERT_TRUE(back.from_text(s.to_text(), err)) << err;
    EXPECT_EQ(back, s);
}

TEST(Import, NotesAreMergedAndCounted) {
    testsupport::Track t = at(0x8000);
    // The transposition of 112 turns the notes into 128, 129 and 130, all above 96, the highest
    // the tracker takes.
    t.transpose(0x70).note(0x10, 2).note(0x11, 2).note(0x12, 2).sync().ret();
    SoundImage img({t});
    std::string notes;
    Song s = img.import(&notes);
    // The whole text is compared, so the order of the lines counts too; the three lowered notes
    // share one line with their number.
    EXPECT_EQ(notes, "command 88 is not converted\na note above B-7 was lowered (3 times)\n");
    EXPECT_EQ(s.patterns[0].at(0, 0).note, 96);
}

TEST(Import, SongsStopAtTenMinutes) {
    testsupport::Track t = at(0x8000);
    // Both repeats have a count, unlike the endless repeat(0) of the loop tests, so the song has
    // no loop to go back to and restart stays -1.
    t.repeat(0xFF).repeat(3).note(1, 7).repeat_end().repeat_end().ret();
    SoundImage img({t});
    std::string notes;
    Song s = img.import(&notes);
    EXPECT_EQ(notes, "a track is longer than ten minutes; cut there\n"
                     "the song is longer than ten minutes; cut there\n");
    EXPECT_EQ(s.restart, -1);
    s64 units = 0;
    // Summed over the order list, so a pattern counts as often as it is played; the cut must land
    // exactly on the limit.
    for (s32 o : s.order) units += s64(s.patterns[size_t(o)].rows) * s.speed;
    EXPECT_EQ(units, IMPORT_MAX_UNITS);
    EXPECT_LE(s.patterns.size(), IMPORT_MAX_PATTERNS);
}

TEST(Import, FailuresLeaveTheSongAlone) {
    testsupport::Track t = at(0x8000);
    t.note(40, 2).ret();
    SoundImage img({t});
    // The damaged cases work on copies, so img.sounds stays whole for the unknown command 0x21;
    // SoundImage only sets up 0x20.
    GameSounds silent = img.sounds;
    silent.image[0x8001] = 0;  // the track returns at once: nothing plays
    GameSounds no_fm = img.sounds;
    no_fm.image[0x5FEC + 1] = 3;
    struct Case {
        GameSounds const* sounds;
        int command;
        char const* err;
    };
    for (Case c : {Case{&img.sounds, 0x21, "no such sound"},
                   Case{&no_fm, 0x20, "the sound has no YM2151 tracks"},
                   Case{&silent, 0x20, "the sound is empty"}}) {
        // Song and notes start with contents of their own, so a failed import that cleared or half
        // filled either would show.
        Song s = demo_song();
        std::string err, notes = "kept";
        EXPECT_FALSE(import_song(*c.sounds, c.command, s, err, &notes, 0));
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(s, demo_song());
        EXPECT_EQ(notes, "kept");
    }
}
