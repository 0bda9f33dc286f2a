// The game sound reader and the music byte-code interpreter on synthetic sound ROMs.
#include "tracker/romimport.h"

#include "support/sound_rom_builder.h"

#include <gtest/gtest.h>

using namespace tracker;
using testsupport::SoundRom;

namespace {

// Durations of the images built here: index 0 whole note ... 4 sixteenth; 5 and 6 odd sizes.
constexpr std::array<u16, 16> LENGTHS = {7680, 3840, 1920, 960, 480, 96, 5, 7680,
                                         7680, 7680, 7680, 7680, 7680, 7680, 7680, 7680};

// A base image with a one-note track at 0x8000 for the sounds a test lists.
SoundRom base_rom() {
    // The 0x8000 track is one note of length index 2 (1920 units) and a return. Tests of the
    // reader point their sounds' tracks at it, since there the chains and channel bytes matter and
    // not the music.
    SoundRom r;
    r.durations(LENGTHS);
    testsupport::Track t(0x8000);
    t.note(40, 2).ret();
    r.place(t);
    return r;
}

// One import's interpreter over a ROM image; tracks run one after another share its state.
struct Interpreter {
    // The interpreter's ROM points at this member, so the image has to live as long as `in`. A
    // copy of this struct would still point at the image of the one it was copied from.
    std::vector<u8> image;
    Interp in;
    explicit Interpreter(SoundRom const& r) : image(r.image) {
        in.rom.image = &image;
        // Filled in voice order, so the place of an address in the list is the voice's number: an
        // event for the address of voice 7 carries 7.
        for (int i = 0; i < GAME_VOICES; ++i)
            in.voice_addresses.push_back(SoundRom::voice_address(i));
    }
    // Each call fills a fresh Track, but globals, the random seed and the collected notes stay in
    // `in`, so the order of the calls matters.
    Track run(u16 start, int channel = 0) {
        Track t;
        in.run(start, channel, t);
        return t;
    }
};

// Places `code` in a base ROM and interprets it.
Track interpret(testsupport::Track const& code, std::string* notes = nullptr) {
    // The code is placed after the base image is built: code with origin 0x8000 lands over the
    // base's own one-note track.
    SoundRom r = base_rom();
    r.place(code);
    Interpreter i(r);
    Track t = i.run(code.origin());
    if (notes) *notes = i.in.notes;
    return t;
}

// The start times of the events of one kind, in the order the track holds them.
std::vector<s64> times(Track const& t, int kind) {
    std::vector<s64> out;
    for (Event const& e : t.events)
        if (e.kind == kind) out.push_back(e.time);
    return out;
}

}  // namespace

// ---- reader ------------------------------------------------------------------------------

TEST(GameSounds, ListsEachSoundOnceByItsLowestCommand) {
    SoundRom r = base_rom();
    // Tracks: channel bytes 8-15 are FM channels 0-7.
    auto chain = [&](u8 sound, u8 first, std::vector<u8> channels) {
        // Entry k of a chain becomes track first + k and names its successor; the last one gets 0,
        // which ends the chain. The chains use separate number ranges (1, 10, 20, 30, 40) so that
        // none runs into another.
        r.sound(sound, first);
        for (size_t k = 0; k < channels.size(); ++k)
            r.track(u8(first + k), 1, channels[k], 0x8000,
                    k + 1 < channels.size() ? u8(first + k + 1) : 0);
    };
    chain(0, 1, {8, 9});                  // test tune, two channels: an effect
    chain(2, 10, {8, 9, 10, 11});          // four channels: a song
    chain(3, 20, {12, 12, 13, 3, 14});     // channel 12 twice, one POKEY track: 3 channels
    chain(4, 30, {1, 2, 16});              // no FM track: not listed
    chain(5, 40, {8, 9, 10, 11, 12});
    // The arguments are command, kind and sound. Commands 0x30 and 0x12 both start sound 2, which
    // must be listed once, under 0x12.
    r.queued(0x30, 7, 2);
    r.queued(0x12, 7, 2);  // the lower command number wins
    r.queued(0x13, 7, 0);
    r.queued(0x14, 7, 3);
    r.queued(0x15, 7, 4);
    r.queued(0x16, 7, 60);  // beyond sound 50
    r.queued(0x17, 7, 5);
    r.queued(0x18, 6, 5);   // another kind
    RomSet set;
    r.install(set);
    GameSounds gs;
    std::string err;
    ASSERT_TRUE(load_game_sounds(set, gs, err)) << err;
    EXPECT_TRUE(gs.ok);
    struct Want {
        int command, sound;
        char const* name;
        int tracks;
        bool song;
    };
    // Songs come before effects, and each group runs by command number, so 0x17 stands ahead of
    // 0x13. The track count is of distinct FM channels: sound 3 has five tracks but counts 3, as
    // channel byte 12 comes twice and byte 3 is no FM channel. Three still make an effect, four a
    // song.
    std::vector<Want> const want = {{0x12, 2, "Song 02", 4, true},
                                    {0x17, 5, "Song 05", 5, true},
                                    {0x13, 0, "Test tune (sound 00)", 2, false},
                                    {0x14, 3, "Effect 03", 3, false}};
    ASSERT_EQ(gs.songs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        GameSongInfo const& s = gs.songs[i];
        EXPECT_EQ(s.command, want[i].command) << i;
        EXPECT_EQ(s.sound, want[i].sound) << i;
        EXPECT_EQ(s.name, want[i].name) << i;
        EXPECT_EQ(s.tracks, want[i].tracks) << i;
        EXPECT_EQ(s.is_song, want[i].song) << i;
    }
}

TEST(GameSounds, ChainCountsItsFirstSixteenTracks) {
    SoundRom r = base_rom();
    r.sound(1, 1);
    // Tracks 1-15 on channel 0, track 16 on channel 1, track 17 on channels 2: 17 links.
    for (int k = 1; k <= 17; ++k)
        r.track(u8(k), 1, k <= 15 ? 8 : k == 16 ? 9 : 10, 0x8000, k < 17 ? u8(k + 1) : 0);
    r.queued(0x20, 7, 1);
    RomSet set;
    r.install(set);
    GameSounds gs;
    std::string err;
    ASSERT_TRUE(load_game_sounds(set, gs, err));
    ASSERT_EQ(gs.songs.size(), 1u);
    // Tracks 1 to 15 share one channel and track 16 adds the second. A count of 3 would mean that
    // the 17th link was followed, a count of 1 that the walk stopped too early.
    EXPECT_EQ(gs.songs[0].tracks, 2);
}

TEST(GameSounds, VoicesBecomeInstruments) {
    SoundRom r = base_rom();
    testsupport::Voice v{};
    v[0] = 0b10'101'011;  // output 2, feedback 5, connection 3
    // The key fraction sits in the upper six bits: 0x9C >> 2 = 39.
    v[2] = 0x9C;          // key fraction 39
    v[3] = 0x52;          // PMS 5, AMS 2
    // Six bytes an operator, from byte 4 on. Each byte packs its fields with the high bits first:
    // 0x7A is dt1 7 and mul 0xA, 0xDF is ks 3 and ar 0x1F, 0x8E is dt2 2 and d2r 0x0E. Adding k
    // makes the operators differ, so a wrong stride shows: the fourth has mul 0xA + 3 = 0xD.
    u8 const op1[6] = {0x7A, 0xA5, 0xDF, 0x93, 0x8E, 0x6B};
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < 6; ++n) v[size_t(4 + 6 * k + n)] = u8(op1[n] + k);
    // Two bytes an operator from here: the curve flag in bit 7 of the first, then ksl and vs as
    // the high and low half of the second. 0x3C gives ksl 3 and vs 0xC; 0x21 gives 2 and 1.
    v[28] = 0x80;  // operator 1's curve flag is never read
    v[29] = 0x3C;
    v[30] = 0x80;
    v[31] = 0x21;
    v[36] = 0x11, v[37] = 0x92, v[38] = 0x33, v[39] = 0x02;
    r.voice(73, v);
    RomSet set;
    r.install(set);
    GameSounds gs;
    std::string err;
    ASSERT_TRUE(load_game_sounds(set, gs, err));
    // Voices 0 to 73, so the one filled above is the last of the table and checks its far end.
    ASSERT_EQ(gs.voices.size(), 74u);
    EXPECT_EQ(gs.voices[0].name, "Voice 00");
    EXPECT_EQ(gs.voices[0].origin, "the game's voice 0 (sound ROM B4A8)");
    // Voices lie 42 bytes apart: 0xB4A8 + 73 x 42 = 0xB4A8 + 0xBFA = 0xC0A2.
    EXPECT_EQ(gs.voice_addresses[73], 0xC0A2);
    Instrument const& ins = gs.voices[73];
    EXPECT_EQ(ins.origin, "the game's voice 73 (sound ROM C0A2)");
    EXPECT_EQ(ins.kind, 0);
    EXPECT_EQ(ins.volume, 0x7F);
    EXPECT_EQ(std::tuple(ins.con, ins.fb, ins.pan, ins.fine, ins.pms, ins.ams),
              std::tuple(3, 5, 2, 39, 5, 2));
    EXPECT_EQ(ins.lfo, (InstrumentLfo{true, 0x11, 0x92, 0x33, 0x02}));
    Operator const& o = ins.ops[0];
    EXPECT_EQ(std::tuple(o.dt1, o.mul, o.tl, o.ks, o.ar, o.am, o.d1r, o.dt2, o.d2r, o.d1l, o.rr),
              std::tuple(7, 0xA, 0x25, 3, 0x1F, 1, 0x13, 2, 0x0E, 6, 0xB));
    EXPECT_EQ(std::tuple(o.ksl, o.vs, o.curve), std::tuple(3, 0xC, 0));
    EXPECT_EQ(std::tuple(ins.ops[1].ksl, ins.ops[1].vs, ins.ops[1].curve), std::tuple(2, 1, 1));
    EXPECT_EQ(ins.ops[3].mul, 0xD);
}

TEST(GameSounds, PhrasesWithinTheImageOnly) {
    SoundRom r = base_rom();
    struct Case {
        u16 address, length;
        bool kept;
        char const* name;
    };
    // The pair at 0xFFF0 marks the upper limit: 0x10 bytes end exactly at 0x10000 and are kept,
    // 0x11 pass it by one and are dropped. 0x3FF0 is too low an address. The last phrase is
    // dropped although it would end at 0x9000, inside the image.
    std::vector<Case> const cases = {{0x9000, 5, true, "Phrase 00 (5 bytes)"},
                                     {0x9000, 0, false, "Phrase 01 (0 bytes)"},
                                     {0x3FF0, 4, false, "Phrase 02 (4 bytes)"},
                                     {0xFFF0, 0x11, false, "Phrase 03 (17 bytes)"},
                                     {0xFFF0, 0x10, true, "Phrase 04 (16 bytes)"},
                                     {0x5000, 0x4000, false, "Phrase 05 (16384 bytes)"}};
    for (size_t k = 0; k < cases.size(); ++k) {
        // A phrase is found in two steps: the byte at 0x621C + k gives an index, and the index
        // picks a 16-bit word from the address table and one from the length table. Phrase 0 has
        // index 1, so its words lie at 0xC1CF and 0xC24D.
        r.put8(u16(0x621C + k), u8(k + 1));  // phrase index k + 1
        r.put16(u16(0xC1CD + 2 * (k + 1)), cases[k].address);
        r.put16(u16(0xC24B + 2 * (k + 1)), cases[k].length);
    }
    // Six bytes for a phrase of five, so that reading one too many would show.
    r.put(0x9000, {1, 2, 3, 4, 5, 6});
    RomSet set;
    r.install(set);
    GameSounds gs;
    std::string err;
    ASSERT_TRUE(load_game_sounds(set, gs, err));
    ASSERT_EQ(gs.phrases.size(), 60u);
    for (size_t k = 0; k < cases.size(); ++k) {
        // A dropped phrase keeps its slot, empty, so that the numbers of those after it don't
        // shift; its name still gives the length from the table.
        EXPECT_EQ(gs.phrases[k].size(), cases[k].kept ? cases[k].length : 0u) << k;
        EXPECT_EQ(gs.phrase_names[k], cases[k].name);
    }
    EXPECT_EQ(gs.phrases[0], (std::vector<u8>{1, 2, 3, 4, 5}));
    EXPECT_EQ(gs.phrase_names[59], "Phrase 3B (0 bytes)");
}

TEST(GameSounds, ShortImageIsNoSoundRom) {
    GameSounds gs;
    // Results of an earlier load, which a failed one has to clear.
    gs.ok = true;
    gs.phrases.resize(3);
    RomSet set;
    // One byte short of the full 64 KiB.
    set.sound_rom.assign(0xFFFF, 0);
    std::string err;
    EXPECT_FALSE(load_game_sounds(set, gs, err));
    EXPECT_EQ(err, "no sound ROM");
    EXPECT_FALSE(gs.ok);
    EXPECT_TRUE(gs.phrases.empty() && gs.voices.empty() && gs.image.empty());
}

// ---- interpreter -------------------------------------------------------------------------

TEST(Interpreter, CallsReturnAndTracksEnd) {
    testsupport::Track t(0x8000);
    // The return inside "sub" goes back to the caller, so note 30 sounds first and note 40 follows
    // at 960. The return with no call open ends the track at 960 + 1920 = 2880.
    t.call("sub").note(40, 2).ret().label("sub").note(30, 3).ret();
    Track a = interpret(t);
    ASSERT_EQ(a.events.size(), 3u);
    EXPECT_EQ(a.events[0].note, 30);
    EXPECT_EQ(a.events[1].note, 40);
    EXPECT_EQ(a.events[1].time, 960);
    EXPECT_EQ(a.events[2].kind, Event::END);
    EXPECT_EQ(a.events[2].time, 2880);
    EXPECT_EQ(a.end, 2880);

    testsupport::Track u(0x8000);
    u.note(40, 2).rest(1).end(0xBB);
    Track b = interpret(u);
    EXPECT_EQ(times(b, Event::NOTE), std::vector<s64>{0});
    EXPECT_EQ(times(b, Event::REST), std::vector<s64>{1920});
    EXPECT_EQ(times(b, Event::END), std::vector<s64>{1920 + 3840});
    EXPECT_EQ(b.end, 1920 + 3840);
}

TEST(Interpreter, DurationsTiesAndTransposition) {
    testsupport::Track t(0x8000);
    // The low bits of a length byte are the table index, 0x40 dots it and 0x80 ties. Dotting adds
    // half, rounded down: 96 + 48 = 144, 5 + 2 = 7. The tie shows on the event after the note that
    // has the bit, so the fourth note is the tied one.
    t.note(1, 0x45).note(2, 0x46).note(3, 0x80 | 2).transpose(0xF4).note(0x20, 2).rest(2).ret();
    Track a = interpret(t);
    ASSERT_EQ(a.events.size(), 6u);
    EXPECT_EQ(a.events[1].time, 144);      // 96 dotted
    EXPECT_EQ(a.events[2].time, 144 + 7);  // 5 dotted
    EXPECT_EQ(a.events[2].tied, 0);
    EXPECT_EQ(a.events[3].note, 0x14);  // 0xF4 + 0x20 wraps
    EXPECT_EQ(a.events[3].tied, 1);
    EXPECT_EQ(a.events[4].note, 0);     // a rest is not transposed
    EXPECT_EQ(a.events[4].tied, 0);
}

TEST(Interpreter, CountedAndEndlessLoops) {
    testsupport::Track counted(0x8000);
    counted.repeat(3).note(40, 4).repeat_end().ret();
    // A count of 3 means three passes in all, not three repeats after the first.
    EXPECT_EQ(times(interpret(counted), Event::NOTE), (std::vector<s64>{0, 480, 960}));

    // An endless loop whose body changes nothing repeats at its second jump back.
    struct Case {
        u8 step;
        int transpose;
    };
    for (Case c : {Case{0, 0}, Case{12, 12}, Case{0xF4, -12}}) {
        testsupport::Track t(0x8000);
        // The body lasts 960 + 480 = 1440 units and is run twice before the loop is recognised,
        // hence 1 + 2 + 2 = 5 notes. A transposition that moves by the same step each pass still
        // counts as a loop; the step is reported as a signed number, 0xF4 as -12.
        t.note(50, 2).repeat(0).note(40, 3).transpose_add(c.step).note(41, 4).repeat_end();
        Track a = interpret(t);
        EXPECT_EQ(a.end, -1);
        EXPECT_EQ(a.loop_start, 1920 + 1440) << int(c.step);  // the first jump back
        EXPECT_EQ(a.loop_length, 1440) << int(c.step);
        EXPECT_EQ(a.loop_transpose, c.transpose) << int(c.step);
        EXPECT_EQ(times(a, Event::NOTE).size(), 5u);
    }
}

TEST(Interpreter, FadeEndsAfterSixtyFourSteps) {
    // Tempo 16: a step every 16 ticks and at note starts; the fade adds 1.5 per step.
    testsupport::Track t(0x8000);
    // The jump back never ends by itself; the fade has to end the track. 64 steps of 1.5 make the
    // final attenuation of 96.
    t.tempo(64).fade().label("x").note(40, 4).jump("x");
    std::string notes;
    Track a = interpret(t, &notes);
    ASSERT_FALSE(a.events.empty());
    Event const& end = a.events.back();
    EXPECT_EQ(end.kind, Event::END);
    EXPECT_EQ(end.attenuation, 96);
    EXPECT_EQ(a.end, end.time);
    EXPECT_EQ(end.time % 16, 0);
    int last = 0;
    for (Event const& e : a.events)
        if (e.kind == Event::VOLUME) {
            // One step of 1.5 shows as 1 or 2 in whole numbers. A step taken at a note start is
            // not among the VOLUME events, so the gap between two of these can cover more than one
            // step.
            EXPECT_TRUE(e.attenuation - last == 1 || e.attenuation - last == 2 ||
                        e.attenuation - last == 3 || e.attenuation - last == 4)
                << e.time;
            EXPECT_EQ(e.next_tick, e.time + 16);
            EXPECT_EQ(e.pan, 3);
            last = e.attenuation;
        }
    EXPECT_GT(last, 0);

    // Tempo 0: ticks of one unit that never count the slide down; only note starts step it,
    // and the first tick after the 64th step ends the track.
    testsupport::Track z(0x8000);
    z.tempo(0).fade().repeat(100).note(40, 5).repeat_end().ret();
    Track b = interpret(z);
    EXPECT_EQ(times(b, Event::NOTE).size(), 64u);
    EXPECT_TRUE(times(b, Event::VOLUME).empty());
    // The 64th note starts at 63 x 96 = 6048 and takes the last step; the next tick, one unit
    // later, ends the track long before the 100 repeats are through.
    EXPECT_EQ(b.end, 63 * 96 + 1);
    EXPECT_EQ(b.events.back().attenuation, 96);

    // A second fade or a slide during a running fade changes nothing.
    testsupport::Track again(0x8000);
    // Had the second fade started over or the slide taken hold, the end would move away from that
    // of the plain fade above.
    again.tempo(0).fade().note(40, 5).fade().slide(0x20, 0x01).repeat(100).note(40, 5)
        .repeat_end().ret();
    Track c = interpret(again);
    EXPECT_EQ(c.end, b.end);
    EXPECT_EQ(c.events.back().attenuation, 96);
}

TEST(Interpreter, SlideAndItsRestart) {
    // remaining (0x10 >> 3) x 256 = 512, rate 2 x 8 = 16/256 a step, downward.
    testsupport::Track t(0x8000);
    // Eighty notes are more than the 32 steps the slide lasts, so the last note shows where it
    // came to rest.
    t.tempo(0).volume_add(0x80).slide(0x10, 0xFE).note(40, 5).slide(0x08, 0x10)
        .repeat(80).note(40, 5).repeat_end().ret();
    Track a = interpret(t);
    // 0x83 0x80 sets attenuation 128; the restarted slide (256 remaining, rate 128) runs 32
    // note-start steps of half a step each; the first one's 16/256 step leaves no trace.
    std::vector<Event> notes;
    for (Event const& e : a.events)
        if (e.kind == Event::NOTE) notes.push_back(e);
    ASSERT_EQ(notes.size(), 81u);
    EXPECT_EQ(notes[0].attenuation, 128);
    // 32 steps of 128/256 make 16. The rate byte 0x10 is positive and lowers the attenuation, from
    // 128 to 112.
    EXPECT_EQ(notes.back().attenuation, 128 - 16);
}

TEST(Interpreter, VoicesAndEffects) {
    SoundRom r = base_rom();
    testsupport::Voice v{};
    v[0] = 0xC0;
    v[2] = 0x9C;
    v[41] = 0x85;
    r.voice(7, v);
    u16 const va = SoundRom::voice_address(7);
    testsupport::Track t(0x8000);
    // Tempo, LFO and noise collect until the next note, which takes them as effects; the note
    // after it has none. The tempo byte is divided by four, 0x41 giving 16.
    t.volume_add(5).voice(va).tempo(0x41).lfo(va).noise(va).note(40, 2).note(41, 2)
        .voice(0x1234).note(42, 2).ret();
    r.place(t);
    Interpreter i(r);
    Track a = i.run(0x8000, 3);
    EXPECT_EQ(a.channel, 3);
    ASSERT_EQ(a.events.size(), 4u);
    Event const& e = a.events[0];
    // Choosing a voice clears the attenuation, so the 5 added before it is gone. Pan 3 comes from
    // the top two bits of 0xC0.
    EXPECT_EQ(std::tuple(e.voice, e.pan, e.fine, e.attenuation), std::tuple(7, 3, 39, 0));
    EXPECT_EQ(e.effects, (std::vector<std::pair<char, int>>{{'T', 16}, {'I', 7}, {'N', 0x85}}));
    EXPECT_EQ(a.tempos, (std::vector<std::pair<s64, int>>{{0, 16}}));
    // -1 stands for no voice change at this note. The third note has it as well, since 0x1234 is
    // no address in the voice table; that one leaves a notice.
    EXPECT_EQ(a.events[1].voice, -1);
    EXPECT_TRUE(a.events[1].effects.empty());
    EXPECT_EQ(a.events[2].voice, -1);
    EXPECT_EQ(i.in.notes, "a voice outside the voice table\n");
}

TEST(Interpreter, TracksShareGlobalsAndTheRandomSource) {
    SoundRom r = base_rom();
    testsupport::Track first(0x8000);
    first.add(5).store(6).ret();
    testsupport::Track second(0x8100);
    second.load(6).if_nonzero(2, "no").label("yes");
    // Note 50 is reached if the value stored by the first track is still there; with a cleared
    // global the track would fall through to note 60.
    second.if_nonzero(6, "seen").note(60, 2).ret().label("seen").note(50, 2).ret();
    second.label("no").ret();
    r.place(first);
    r.place(second);
    Interpreter i(r);
    i.run(0x8000);
    Track b = i.run(0x8100);
    ASSERT_EQ(b.events.size(), 2u);
    EXPECT_EQ(b.events[0].note, 50);

    // Random draws: the same seed gives the same choice, and the notice comes once.
    testsupport::Track pick(0x8200);
    // The draw is cut to its lowest bit, which picks the table entry: 0 plays note 10, 1 plays
    // note 20.
    pick.load(5).and_(1).jump_table({"a", "b"}).label("a").note(10, 2).ret().label("b")
        .note(20, 2).ret();
    r.place(pick);
    Interpreter j(r);
    j.in.seed = 1;
    Track c1 = j.run(0x8200);
    Track c2 = j.run(0x8200);
    u32 seed = 1;
    int want[2];
    // The expected notes are worked out with the same generator, which relies on 32-bit
    // wrap-around, and bit 16 of the seed is the one that counts. From seed 1 the first draw is
    // 1103527590; its upper half, 16838, is even, so note 10. The second run goes on from the seed
    // the first one left.
    for (int& w : want) seed = seed * 1103515245u + 12345u, w = ((seed >> 16) & 1) ? 20 : 10;
    EXPECT_EQ(c1.events[0].note, want[0]);
    EXPECT_EQ(c2.events[0].note, want[1]);
    EXPECT_EQ(j.in.notes, "the game picks some parts or notes at random as it plays; the "
                          "import took one choice\n");
}

TEST(Interpreter, RunawayTracksStop) {
    struct Case {
        char const* what;
        std::function<void(testsupport::Track&)> code;
        char const* notes;
        s64 end;
    };
    // An end of -1 means that the track was given up without reaching an end; the last case does
    // reach its return, at time 0.
    std::vector<Case> const cases = {
        {"out of the ROM", [](auto& t) { t.note(1, 2).jump(0x1000); },
         "a track runs out of the sound ROM\n", -1},
        {"table beyond 0xFFFF",
         [](auto& t) { t.add(0xFF).raw({0xAE}); },  // target read past the image: 0
         "a track runs out of the sound ROM\n", -1},
        {"step budget",
         [](auto& t) {
             // 255 x 255 x 255 passes in which no time goes by, so a limit on the length of the
             // track could never stop it.
             t.repeat(0xFF).repeat(0xFF).repeat(0xFF).add(0).repeat_end().repeat_end()
                 .repeat_end();
         },
         "a track did not finish\n", -1},
        {"loop pushed every pass",
         [](auto& t) { t.label("x").repeat(2).note(1, 4).jump("x"); },
         "a track did not finish\n", -1},
        {"endless recursion", [](auto& t) { t.label("x").call("x"); },
         "a track did not finish\n", -1},
        {"ten minutes",
         [](auto& t) { t.repeat(0xFF).repeat(0xFF).note(1, 7).repeat_end().repeat_end(); },
         "a track is longer than ten minutes; cut there\n", 611 * 7680},
        {"unconverted", [](auto& t) { t.sync().sync().raw({0xBA, 1}).pitch_envelope(0).ret(); },
         "command 88 is not converted\ncommand BA is not converted\na POKEY envelope command "
         "on the YM2151 (ignored)\n",
         0},
    };
    for (Case const& c : cases) {
        // So close to the top of the image that a jump table index of 0xFF reaches past 0xFFFF.
        testsupport::Track t(0xFF00);
        c.code(t);
        std::string notes;
        Track a = interpret(t, &notes);
        // The notes are compared as a whole, so repeats count too: sync stands twice in the last
        // case, and its notice is expected once.
        EXPECT_EQ(notes, c.notes) << c.what;
        EXPECT_EQ(a.end, c.end) << c.what;
        // A track that was cut off must not pass for one with an endless loop.
        EXPECT_EQ(a.loop_length, 0) << c.what;
    }
}
