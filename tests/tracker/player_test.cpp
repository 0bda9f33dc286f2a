// Player: the register write path and its tap, voices and key codes, the sequencer's timing,
// cells and effects, game-mode write timing, rendering and speech.
#include "tracker/player.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tracker;

namespace {

struct Write {
    u64 cycle, tick;
    u8 reg, value;
    bool operator==(Write const&) const = default;
};

// Records every register write the player's tap reports.
struct Recorder {
    std::vector<Write> writes;
    void attach(Player& p) {
        p.tap = [this](u64 cycle, u64 tick, u8 reg, u8 value) {
            writes.push_back({cycle, tick, reg, value});
        };
    }
    std::vector<Write> of(u8 reg) const {
        std::vector<Write> out;
        for (Write const& w : writes)
            if (w.reg == reg) out.push_back(w);
        return out;
    }
    // Writes of register 0x08 that key channel `ch` on (on = true) or off.
    std::vector<Write> keys(int ch, bool on) const {
        std::vector<Write> out;
        for (Write const& w : of(0x08))
            if ((w.value & 7) == ch && bool(w.value & 0x78) == on) out.push_back(w);
        return out;
    }
};

Cell note_cell(char const* name, u8 instrument = 0, u8 volume = 255) {
    Cell c;
    parse_note(name, c.note);
    c.instrument = instrument;
    c.volume = volume;
    return c;
}

Cell with_effect(Cell c, char letter, u8 value, int slot = 0) {
    c.effect[slot] = letter;
    c.effect_value[slot] = value;
    return c;
}

void render_frames(Player& p, size_t frames) {
    std::vector<s16> buf(2 * 4096);
    while (frames) {
        size_t n = std::min<size_t>(frames, 4096);
        p.render(buf.data(), n);
        frames -= n;
    }
}

// Renders until the clock reaches `cycle` (whole frames).
void render_to(Player& p, u64 cycle) {
    if (cycle > p.clock) render_frames(p, size_t((cycle - p.clock + 31) / 32));
}

// A player that plays `song` from the start, with its tap recording.
struct Playing {
    Player player;
    Recorder rec;
    explicit Playing(Song const& song, int order = 0, int row = 0) {
        player.set_song(&song);
        rec.attach(player);
        player.play_song(order, row);
    }
};

}  // namespace

TEST(WritePath, ResetKeysOffAndSilencesEveryChannelAtClockZero) {
    Player p;
    EXPECT_EQ(p.chips.write_counts[0], 2u * 40);  // construction: 40 writes of two ports
    EXPECT_EQ(p.clock, 0u);
    for (int reg = 0x60; reg < 0x80; ++reg) EXPECT_EQ(p.shadow[reg], 127) << reg;
    EXPECT_EQ(p.shadow[0x08], 7);
    Recorder rec;
    rec.attach(p);
    p.reset_chips();
    ASSERT_EQ(rec.writes.size(), 40u);
    for (int ch = 0; ch < 8; ++ch) {
        Write const* w = &rec.writes[5 * ch];
        EXPECT_EQ(w[0], (Write{0, 0, 0x08, u8(ch)}));
        for (int op = 0; op < 4; ++op)
            EXPECT_EQ(w[1 + op], (Write{0, 0, u8(0x60 + 8 * op + ch), 127}));
    }
    EXPECT_DOUBLE_EQ(p.chips.ym_gain, 1.0);
    EXPECT_DOUBLE_EQ(p.chips.speech_gain, 1.0);
    EXPECT_DOUBLE_EQ(p.sample_rate(), 55930.39453125);
}

TEST(WritePath, RedundantWritesAreDroppedButKeyAndDepthWritesAlwaysPass) {
    Player p;
    Recorder rec;
    rec.attach(p);
    p.ym(0x20, 0xC7);
    p.ym(0x20, 0xC7);
    p.ym(0x20, 0xC7, true);
    p.ym(0x08, 0x01);
    p.ym(0x08, 0x01);
    p.ym(0x19, 0x10);
    p.ym(0x19, 0x10);
    EXPECT_EQ(rec.of(0x20).size(), 2u);
    EXPECT_EQ(rec.of(0x08).size(), 2u);
    EXPECT_EQ(rec.of(0x19).size(), 2u);

    // While chasing nothing reaches the chips; 0x19 keeps its two halves apart.
    u32 before = p.chips.write_counts[0];
    p.chasing = true;
    p.ym(0x30, 9);
    p.ym(0x19, 0x85);
    p.ym(0x19, 0x22);
    p.chasing = false;
    EXPECT_EQ(p.chips.write_counts[0], before);
    EXPECT_EQ(rec.writes.size(), 6u);
    EXPECT_EQ(p.shadow[0x30], 9);
    EXPECT_EQ(p.lfo_pmd, 0x85);
    EXPECT_EQ(p.lfo_amd, 0x22);
}

TEST(WritePath, EveryWriteThatReachesTheChipsIsTapped) {
    Song demo = demo_song();
    Playing run(demo);
    u32 before = run.player.chips.write_counts[0] - u32(2 * run.rec.writes.size());
    render_frames(run.player, 5 * 55930);
    EXPECT_GT(run.rec.writes.size(), 200u);
    EXPECT_EQ(run.player.chips.write_counts[0] - before, 2 * run.rec.writes.size());
    for (size_t i = 1; i < run.rec.writes.size(); ++i)
        ASSERT_LE(run.rec.writes[i - 1].cycle, run.rec.writes[i].cycle);
}

TEST(Voice, LoadVoiceWritesTheRegisterGroups) {
    Song s;
    Player p;
    p.set_song(&s);
    Recorder rec;
    rec.attach(p);
    Instrument ins = default_instruments()[0];
    ins.pms = 5;
    ins.ams = 2;
    ins.ops[1].am = 1;
    p.load_voice(2, ins);
    EXPECT_EQ(p.shadow[0x22], 0xC0 | (6 << 3) | 3);
    EXPECT_EQ(p.shadow[0x3A], 0x52);
    EXPECT_EQ(p.shadow[0x42], 0x01);        // M1 DT1 0 MUL 1
    EXPECT_EQ(p.shadow[0x6A], 40);          // M2 TL
    EXPECT_EQ(p.shadow[0x8A], 0x40 | 31);   // M2 KS 1 AR 31
    EXPECT_EQ(p.shadow[0xAA], 0x80 | 14);   // M2 AM, D1R
    EXPECT_EQ(p.shadow[0xD2], 3);           // C1 DT2 0 D2R 3
    EXPECT_EQ(p.shadow[0xFA], 0x28);        // C2 D1L 2 RR 8
    EXPECT_EQ(p.channels[2].voice_of, &ins);
    EXPECT_EQ(p.channels[2].voice, ins);

    // A second load of the same voice changes nothing outside game mode ...
    size_t n = rec.writes.size();
    p.load_voice(2, ins);
    EXPECT_EQ(rec.writes.size(), n);
    // ... while game mode always writes all 29, key off and the leading registers first.
    s.game = true;
    p.load_voice(2, ins);
    ASSERT_EQ(rec.writes.size(), n + 29);
    u8 const lead[5] = {0x08, 0x22, 0x2A, 0x32, 0x3A};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rec.writes[n + i].reg, lead[i]);
    EXPECT_EQ(rec.writes.back().reg, 0xFA);
}

TEST(Voice, KeyCodeAndFractionFromPitch) {
    struct Case { int pitch, kc, kf; };
    Case const cases[] = {{0, 0, 0},         {63, 0, 0},       {64, 0x00, 0},  {768, 0x0E, 0},
                          {0x0C00, 0x3E, 0}, {3648, 0x4A, 0},  {3680, 0x4A, 0x80},
                          {6207, 0x7E, 0xFC}, {6208, 0x7E, 0xFC}, {9000, 0x7E, 0xFC}};
    Song s;
    for (Case const& c : cases) {
        Player p;
        p.set_song(&s);
        p.note_on(0, 58, 1, 127);
        p.channels[0].pitch = c.pitch;
        p.channels[0].fine = 0;
        p.update_channel(0);
        EXPECT_EQ(p.shadow[0x28], c.kc) << c.pitch;
        EXPECT_EQ(p.shadow[0x30], c.kf) << c.pitch;
    }
}

TEST(Voice, NoteOnSilentAndSoundingChannel) {
    Song s;
    Player p;
    p.set_song(&s);
    render_frames(p, 100);
    Recorder rec;
    rec.attach(p);
    u64 start = p.clock;
    p.note_on(0, 58, 1, 255);
    EXPECT_EQ(p.shadow[0x28], 0x4A);
    EXPECT_EQ(p.shadow[0x30], 0);
    render_frames(p, 10);
    ASSERT_EQ(rec.keys(0, true).size(), 1u);
    EXPECT_EQ(rec.keys(0, true)[0].cycle, start + 1);

    u64 again = p.clock;
    p.note_on(0, 61, 1, 255);  // C-5 on the sounding channel: key off now, key on 64 later
    render_frames(p, 10);
    ASSERT_EQ(rec.keys(0, false).size(), 1u);
    EXPECT_EQ(rec.keys(0, false)[0].cycle, again);
    ASSERT_EQ(rec.keys(0, true).size(), 2u);
    EXPECT_EQ(rec.keys(0, true)[1].cycle, again + 64);
    EXPECT_EQ(p.shadow[0x28], 0x4E);
}

TEST(Voice, TotalLevelsFollowVolumesAndCarriers) {
    Song s;
    Player p;
    p.set_song(&s);
    p.note_on(1, 49, 1, 100);  // Electric bass: connection 3, only C2 is a carrier
    // a = 381 - 127 - 100 - 127 = 27 on the carrier; the modulators keep their own levels.
    EXPECT_EQ(p.shadow[0x79], 0 + 27);
    EXPECT_EQ(p.shadow[0x61], 32);
    EXPECT_EQ(p.shadow[0x69], 40);
    EXPECT_EQ(p.shadow[0x71], 36);
    p.mute[1] = true;
    p.update_channel(1);
    EXPECT_EQ(p.shadow[0x21] & 0xC0, 0);
    p.mute[1] = false;
    p.update_channel(1);
    EXPECT_EQ(p.shadow[0x21] & 0xC0, 0xC0);
}

TEST(Sequencer, TicksFallOnTheirOwnUnit) {
    Song s;
    s.speed = 1;  // one tick per row: every row's note keys the channel off at the tick
    for (int r = 0; r < 4; ++r) s.patterns[0].at(r, 0) = note_cell("C-4", 1);
    Playing run(s);
    render_to(run.player, 3 * 35796 - 100);
    std::vector<Write> offs = run.rec.keys(0, false);
    std::vector<u64> cycles;
    for (Write const& w : offs) cycles.push_back(w.cycle);
    // The first key-off is play_song's own at clock 0; then one per row from the second.
    EXPECT_EQ(cycles, (std::vector<u64>{0, 35796, 71591}));
}

TEST(Sequencer, SpeedAndTempoRowLengths) {
    struct Case { int speed, tempo; std::vector<int> rows_after_tick; };
    Case const cases[] = {
        {6, 1, {0, 0, 0, 0, 0, 0, 1, 1}},
        {6, 4, {0, 1, 1, 2, 3, 3, 4, 5}},
        {2, 5, {2, 4, 7, 9}},
    };
    for (Case const& c : cases) {
        Song s;
        s.speed = c.speed;
        s.tempo = c.tempo;
        s.patterns[0].resize(64);
        for (int r = 0; r < 10; ++r) s.patterns[0].at(r, r % 8) = note_cell("C-4", u8(1 + r % 8));
        Player p;
        p.set_song(&s);
        p.play_song(0, 0);
        std::vector<int> rows;
        for (size_t i = 0; i < c.rows_after_tick.size(); ++i) {
            p.tick();
            rows.push_back(p.row);
        }
        EXPECT_EQ(rows, c.rows_after_tick) << c.speed << "/" << c.tempo;
        if (c.tempo == 5) {  // every row of the first tick was started
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(p.channels[ch].instrument, &s.instruments[ch]) << ch;
        }
    }
}

TEST(Sequencer, DelayColumnPlaysInsideTheRow) {
    struct Case { u8 delay; u64 tick; };
    Case const cases[] = {{0, 1}, {1, 1}, {42, 1}, {43, 2}, {0x80, 4}, {0xFF, 6}};
    for (Case const& c : cases) {
        Song s;
        Cell cell = note_cell("C-4", 1);
        cell.delay = c.delay;
        s.patterns[0].at(1, 2) = cell;
        Playing run(s);
        render_to(run.player, 13 * 35796);
        ASSERT_EQ(run.rec.keys(2, true).size(), 1u) << int(c.delay);
        EXPECT_EQ(run.rec.keys(2, true)[0].tick, 6 + c.tick) << int(c.delay);
    }
    // Two cells due in one tick play by delay value, then by channel: each sets the noise
    // register, so the order of its writes shows the order of the cells.
    Song s;
    for (int ch : {5, 3, 4}) {
        Cell cell = with_effect(note_cell("C-4", 1), 'N', u8(ch));
        cell.delay = ch == 5 ? 10 : 20;
        s.patterns[0].at(0, ch) = cell;
    }
    Playing run(s);
    render_frames(run.player, 100);
    std::vector<int> order;
    for (Write const& w : run.rec.of(0x0F))
        if (w.tick > 0) order.push_back(w.value);
    EXPECT_EQ(order, (std::vector<int>{5, 3, 4}));
}

TEST(Sequencer, StartingInTheMiddleFastForwards) {
    Song s;
    s.patterns[0].at(0, 0) = with_effect(note_cell("C-4", 2), 'V', 0x40);
    s.patterns[0].at(2, 1) = note_cell("E-4", 3);
    s.patterns[0].at(5, 2) = note_cell("G-4", 4);
    Player p;
    p.set_song(&s);
    Recorder rec;
    rec.attach(p);
    p.play_song(0, 5);
    // Nothing was keyed on; the collected registers came at once, the key-offs last.
    for (Write const& w : rec.writes) EXPECT_EQ(w.cycle, 0u);
    ASSERT_GE(rec.writes.size(), 8u);
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(rec.writes[rec.writes.size() - 8 + ch], (Write{0, 0, 0x08, u8(ch)}));
    Instrument const& third = s.instruments[2];
    EXPECT_EQ(p.shadow[0x21], third.pan << 6 | third.fb << 3 | third.con);
    EXPECT_EQ(p.channels[0].channel_volume, 0x40);
    EXPECT_FALSE(p.channels[0].key_on);
    render_frames(p, 10);
    EXPECT_EQ(p.row, 5);
    EXPECT_EQ(rec.keys(2, true).size(), 1u);
    EXPECT_EQ(rec.keys(0, true).size(), 0u);
}

TEST(Sequencer, EndOfTheOrderList) {
    for (int restart : {-1, 0}) {
        Song s;
        s.patterns[0].resize(4);
        s.patterns[0].at(0, 0) = note_cell("C-4", 1);
        s.restart = restart;
        Playing run(s);
        render_to(run.player, 24 * 35796 + 200);
        EXPECT_TRUE(run.player.ended);
        EXPECT_EQ(run.player.playing, restart == 0) << restart;
        if (restart < 0) {
            EXPECT_FALSE(run.player.channels[0].key_on);
            EXPECT_EQ(run.rec.keys(0, false).back().cycle, u64(std::ceil(24 * 35795.4525)));
        } else {
            EXPECT_EQ(run.player.row, 0);
            EXPECT_EQ(run.rec.keys(0, true).size(), 2u);
        }
    }
}

TEST(Sequencer, PlayPatternOutsideTheOrderListLoops) {
    Song s;
    s.patterns.push_back(Pattern{});
    s.patterns[1].resize(2);
    s.patterns[1].speed = 3;
    Player p;
    p.set_song(&s);
    p.play_pattern(1, 1, -1);
    EXPECT_TRUE(p.loop_pattern);
    EXPECT_EQ(p.pattern, 1);
    EXPECT_EQ(p.row, 1);
    EXPECT_EQ(p.speed, 3);
    for (int i = 0; i < 20; ++i) p.tick();
    EXPECT_EQ(p.pattern, 1);
    EXPECT_TRUE(p.playing);
    EXPECT_FALSE(p.ended);
}

TEST(Sequencer, JumpsBreaksLoopsAndPatternDelay) {
    Song s;
    s.speed = 1;
    s.patterns.resize(3);
    s.order = {0, 1, 2};
    s.patterns[0].at(1, 0) = with_effect(Cell{}, 'B', 2);
    s.patterns[2].at(3, 1) = with_effect(Cell{}, 'C', 5);  // break: order 3 is past the end
    s.restart = 1;
    Player p;
    p.set_song(&s);
    p.play_song(0, 0);
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 7; ++i) {
        p.tick();
        seen.emplace_back(p.order_pos, p.row);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                        {0, 0}, {0, 1}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {1, 5}}));
    EXPECT_TRUE(p.ended);

    Song l;
    l.speed = 1;
    l.patterns[0].at(1, 0) = with_effect(Cell{}, 'S', 0xB0);
    l.patterns[0].at(2, 0) = with_effect(Cell{}, 'S', 0xE2);  // row 2 three times in all
    l.patterns[0].at(3, 3) = with_effect(Cell{}, 'S', 0xB2);  // rows 1-3 twice more
    Player q;
    q.set_song(&l);
    q.play_song(0, 0);
    std::vector<int> rows;
    for (int i = 0; i < 16; ++i) {
        q.tick();
        rows.push_back(q.row);
    }
    // The pattern delay acts again on every pass of the loop.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 2, 2, 3, 1, 2, 2, 2, 3, 1, 2, 2, 2, 3}));
    q.tick();
    EXPECT_EQ(q.row, 4);
}

TEST(Effects, VolumeSlides) {
    struct Case { u8 value; std::vector<int> volumes; };
    Case const cases[] = {
        {0x0F, {100, 85, 70}},   // x 0: slide down by 15
        {0xF0, {100, 115, 127}}, // y 0: slide up by 15
        {0x1F, {101, 101, 101}}, // fine up once
        {0xF3, {97, 97, 97}},    // fine down once
    };
    for (Case const& c : cases) {
        Song s;
        s.patterns[0].at(0, 0) = with_effect(note_cell("C-4", 1, 100), 'D', c.value);
        Player p;
        p.set_song(&s);
        p.play_song(0, 0);
        std::vector<int> v;
        for (int i = 0; i < 3; ++i) {
            p.tick();
            v.push_back(p.channels[0].volume);
        }
        EXPECT_EQ(v, c.volumes) << int(c.value);
    }
    // D 00 repeats the last value: two more rows of slide down.
    Song s;
    s.speed = 2;
    s.patterns[0].at(0, 0) = with_effect(note_cell("C-4", 1, 100), 'D', 0x05);
    s.patterns[0].at(1, 0) = with_effect(Cell{}, 'D', 0x00);
    Player p;
    p.set_song(&s);
    p.play_song(0, 0);
    for (int i = 0; i < 4; ++i) p.tick();
    EXPECT_EQ(p.channels[0].volume, 90);
}

TEST(Effects, PitchSlideVibratoAndArpeggio) {
    Song s;
    s.patterns[0].at(0, 0) = with_effect(note_cell("C-4", 1), 'E', 0x20);
    s.patterns[0].at(1, 0) = with_effect(Cell{}, 'E', 0x00);
    s.patterns[0].at(0, 1) = with_effect(note_cell("C-4", 1), 'H', 0x44);
    s.patterns[0].at(0, 2) = with_effect(note_cell("C-4", 1), 'J', 0x47);
    Player p;
    p.set_song(&s);
    p.play_song(0, 0);
    std::vector<int> vibrato;
    std::vector<int> kcs;
    for (int i = 0; i < 8; ++i) {
        p.tick();
        vibrato.push_back(p.channels[1].vibrato_offset);
        kcs.push_back(p.shadow[0x2A]);
    }
    // E 20: two semitones down every tick but a row's first (ticks 2-6 and 8); E 00 continues.
    EXPECT_EQ(p.channels[0].pitch, 48 * 64 - 6 * 128);
    EXPECT_EQ((std::vector<int>(vibrato.begin(), vibrato.begin() + 5)),
              (std::vector<int>{0, 12, 22, 29, 32}));
    EXPECT_EQ(vibrato[6], 0);  // a row without H drops the offset
    // J 47 over C-4: C, E, G by tick in row 0, 1, 2.
    EXPECT_EQ((std::vector<int>(kcs.begin(), kcs.begin() + 6)),
              (std::vector<int>{0x3E, 0x44, 0x48, 0x3E, 0x44, 0x48}));
}

TEST(Effects, RetriggerNoteCutAndRelease) {
    struct Case { u8 value; int volume; };
    for (Case c : {Case{0x83, 100}, Case{0x63, 66}, Case{0xF3, 127}, Case{0x53, 84}}) {
        Song s;
        s.patterns[0].at(0, 0) = with_effect(note_cell("C-4", 1, 100), 'Q', c.value);
        Playing run(s);
        render_to(run.player, 6 * 35796);
        ASSERT_EQ(run.rec.keys(0, false).size(), 2u) << int(c.value);  // play_song's and tick 3's
        EXPECT_EQ(run.rec.keys(0, false)[1].tick, 4u);
        EXPECT_EQ(run.rec.keys(0, true).size(), 2u);
        EXPECT_EQ(run.rec.keys(0, true)[1].cycle, run.rec.keys(0, false)[1].cycle + 64);
        EXPECT_EQ(run.player.channels[0].volume, c.volume) << int(c.value);
    }

    Song s;
    s.patterns[0].at(0, 0) = with_effect(note_cell("C-4", 1), 'S', 0xC2);
    s.patterns[0].at(0, 1) = with_effect(note_cell("C-4", 1), 'Y', 0x03);
    s.patterns[0].at(0, 2) = with_effect(note_cell("C-4", 1), 'S', 0xD3);
    s.patterns[0].at(0, 3) = note_cell("C-4", 1);
    s.patterns[0].at(1, 3) = note_cell("~~~");
    Playing run(s);
    render_to(run.player, 9 * 35796);
    EXPECT_EQ(run.rec.keys(0, false).back().tick, 3u);  // cut on tick 2 of the row
    EXPECT_EQ(run.player.channels[0].volume, 0);
    EXPECT_EQ(run.rec.keys(1, false).back().tick, 4u);  // Y 03: three ticks after the row start
    ASSERT_EQ(run.rec.keys(2, true).size(), 1u);
    EXPECT_EQ(run.rec.keys(2, true)[0].tick, 4u);       // S D3: the note waits three ticks
    EXPECT_EQ(run.rec.keys(3, false).back().tick, 7u);  // note off "~~~" at row 1
}

TEST(Effects, GlideNeedsASoundingNote) {
    Song s;
    s.patterns[0].at(0, 0) = with_effect(note_cell("C-4", 1), 'G', 0x10);
    s.patterns[0].at(1, 0) = with_effect(note_cell("D-4"), 'G', 0x10);
    Playing run(s);
    render_to(run.player, 6 * 35796 + 100);
    EXPECT_EQ(run.rec.keys(0, true).size(), 1u);  // the first note starts, the second glides
    EXPECT_EQ(run.player.channels[0].target_pitch, 50 * 64);
    EXPECT_EQ(run.player.channels[0].pitch, 48 * 64);
    render_to(run.player, 7 * 35796 + 100);
    EXPECT_EQ(run.player.channels[0].pitch, 48 * 64 + 64);  // 64 per tick ...
    render_to(run.player, 12 * 35796);
    EXPECT_EQ(run.player.channels[0].pitch, 50 * 64);  // ... and not past the target
}

TEST(Effects, InstrumentOnlyCellResetsTheVolume) {
    Song s;
    s.patterns[0].at(0, 0) = note_cell("C-4", 1, 0x30);
    s.patterns[0].at(1, 0) = note_cell("...", 2);
    Player p;
    p.set_song(&s);
    p.play_song(0, 0);
    p.tick();
    EXPECT_EQ(p.channels[0].volume, 0x30);
    for (int i = 0; i < 6; ++i) p.tick();
    EXPECT_EQ(p.channels[0].volume, 127);
    EXPECT_EQ(p.channels[0].instrument, &s.instruments[1]);
}

TEST(Effects, TableHasThirtyOneRows) {
    EXPECT_EQ(EFFECTS[0].letter, 'A');
    EXPECT_EQ(EFFECTS[18].letter, 'S');
    EXPECT_STREQ(EFFECTS[18].value, "Cx");
    EXPECT_STREQ(EFFECTS[22].value, "10");
    EXPECT_EQ(EFFECTS[30].letter, 'Z');
}

// Game mode: the game's own spacing of the writes of one tick.
TEST(GameMode, KeyOnDistancesOfTwoChannels) {
    Song s;
    s.game = true;
    s.patterns[0].at(0, 4) = note_cell("A-2", 2);
    s.patterns[0].at(0, 5) = note_cell("A-2", 1);
    s.patterns[0].at(8, 4) = note_cell("A-2");
    s.patterns[0].at(8, 5) = note_cell("A-2");
    Playing run(s);
    render_frames(run.player, 20 * 4096);
    std::vector<Write> ons;
    for (Write const& w : run.rec.of(0x08))
        if (w.value & 0x78) ons.push_back(w);
    ASSERT_GE(ons.size(), 4u);
    EXPECT_EQ(ons[0].value & 7, 5);
    EXPECT_EQ(ons[1].value & 7, 4);
    EXPECT_EQ(ons[1].cycle - ons[0].cycle, 5936u);
    EXPECT_EQ(ons[2].value & 7, 5);
    EXPECT_EQ(ons[3].value & 7, 4);
    EXPECT_EQ(ons[3].cycle - ons[2].cycle, 2255u);
}

TEST(GameMode, VoiceLoadSchedule) {
    Song s;
    s.game = true;
    s.patterns[0].at(0, 3) = note_cell("C-4", 1);
    Playing run(s);
    u64 start = run.player.clock;
    size_t before = run.rec.writes.size();
    render_frames(run.player, 200);
    std::vector<Write> w(run.rec.writes.begin() + std::ptrdiff_t(before), run.rec.writes.end());
    ASSERT_GE(w.size(), 30u);
    EXPECT_EQ(w[0], (Write{start + 318, 1, 0x08, 3}));
    EXPECT_EQ(w[1], (Write{start + 395, 1, 0x23, w[1].value}));
    EXPECT_EQ(w[28].reg, 0xFB);
    EXPECT_EQ(w[28].cycle, start + 2232);
    u64 g = start + 318 + 4071;
    for (size_t i = 29; i < w.size(); ++i) {
        EXPECT_GE(w[i].cycle, g) << i;
        EXPECT_EQ(w[i].tick, 1u);
    }
    std::vector<Write> on = run.rec.keys(3, true);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].cycle, g + 1255);
    EXPECT_EQ(run.rec.of(0x2B).back().cycle, g + 208);
    EXPECT_EQ(run.player.busy_until, g + 1547);
}

TEST(GameMode, IdleVoicesTakeTimeAndTheScheduleCarriesOver) {
    Song s;
    s.game = true;
    s.speed = 1;
    s.patterns[0].at(0, 0) = note_cell("C-4", 1);
    s.patterns[0].at(0, 1) = note_cell("C-4", 1);
    s.patterns[0].at(6, 0) = note_cell("D-4");
    Playing run(s);
    render_to(run.player, 8 * 35796);
    // Row 6's tick: channel 1 idle with its voice (424), then channel 0's key-on.
    std::vector<Write> on = run.rec.keys(0, true);
    ASSERT_EQ(on.size(), 2u);
    u64 s7 = u64(std::ceil(6 * 35795.4525));
    EXPECT_EQ(on[1].cycle, s7 + 424 + 708 + 1255);
    EXPECT_EQ(on[1].tick, 7u);

    // A schedule longer than a tick delays the next tick's writes.
    Song fast = s;
    fast.tick_cycles = 500;
    Playing quick(fast);
    render_frames(quick.player, 2000);
    for (size_t i = 1; i < quick.rec.writes.size(); ++i)
        ASSERT_LE(quick.rec.writes[i - 1].cycle, quick.rec.writes[i].cycle);
    EXPECT_GT(quick.player.busy_until, 0u);
}

TEST(GameMode, AutomaticReleaseBeforeTheNextEntry) {
    for (bool staccato : {false, true}) {
        Song s;
        s.game = true;
        Cell first = note_cell("C-4", 1);
        if (staccato) first = with_effect(first, 'S', 0x10);
        s.patterns[0].at(0, 0) = first;
        s.patterns[0].at(3, 0) = note_cell("D-4");
        s.patterns[0].at(3, 1) = note_cell("C-4", 2);
        Playing run(s);
        render_to(run.player, 30 * 35796);
        std::vector<Write> offs = run.rec.keys(0, false);
        // play_song's key-off, the voice load's, then the automatic release.
        ASSERT_GE(offs.size(), 3u);
        EXPECT_EQ(offs[2].tick, staccato ? 9u : 17u) << staccato;
    }
    // A legato entry keeps the note on.
    Song s;
    s.game = true;
    s.patterns[0].at(0, 0) = note_cell("C-4", 1);
    s.patterns[0].at(3, 0) = with_effect(note_cell("D-4"), 'L', 0);
    Playing run(s);
    render_to(run.player, 19 * 35796);
    EXPECT_EQ(run.rec.keys(0, false).size(), 2u);
}

TEST(Render, FramesGainScopeAndFlush) {
    Song s;
    Player p;
    p.set_song(&s);
    s16 dummy[2];
    EXPECT_EQ(p.render(dummy, 0), 0u);
    EXPECT_EQ(p.clock, 0u);
    p.note_on(0, 58, 1, 127);
    std::vector<s16> a(2 * 3000);
    EXPECT_EQ(p.render(a.data(), 3000), 3000u);
    EXPECT_EQ(p.clock, 3000u * 32);
    EXPECT_EQ(p.scope.size(), 2048u);
    EXPECT_TRUE(std::equal(p.scope.begin(), p.scope.end(), a.end() - 2048));
    int peak = 0;
    for (s16 v : a) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 1000);

    p.render(a.data(), 10);
    EXPECT_EQ(p.scope.size(), 2048u);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 20, p.scope.end() - 20));

    // Seconds count only while playing.
    EXPECT_EQ(p.seconds, 0.0);
    EXPECT_GT(p.tick_count, 0u);

    // Flushing scheduled writes drops their key-ons.
    Recorder rec;
    rec.attach(p);
    p.scheduled = {{p.clock + 500, 7, 0x28, 0x33}, {p.clock + 600, 7, 0x08, 0x78}};
    p.all_notes_off();
    ASSERT_GE(rec.writes.size(), 1u);
    EXPECT_EQ(rec.writes[0], (Write{p.clock, 7, 0x28, 0x33}));
    EXPECT_TRUE(p.scheduled.empty());
    EXPECT_EQ(rec.keys(0, true).size(), 0u);
}

TEST(Render, GainScalesAndClamps) {
    Song s;
    std::vector<s16> plain(2 * 2000), loud(2 * 2000);
    for (float g : {1.0f, 40.0f}) {
        Player p;
        p.set_song(&s);
        p.gain = g;
        p.note_on(0, 58, 1, 127);
        p.render(g == 1.0f ? plain.data() : loud.data(), 2000);
    }
    bool clamped = false;
    for (size_t i = 0; i < plain.size(); ++i) {
        int want = int(std::clamp(float(plain[i]) * 40.0f, -32768.0f, 32767.0f));
        ASSERT_EQ(loud[i], want) << i;
        clamped |= want == 32767 || want == -32768;
    }
    EXPECT_TRUE(clamped);
}

TEST(Speech, PhraseBytesWaitForTheReadyLine) {
    Player p;
    p.phrases = {std::vector<u8>(200, 0x00)};
    p.say(5);  // out of range: nothing
    EXPECT_TRUE(p.speech.empty());
    EXPECT_EQ(p.chips.write_counts[3], 0u);
    p.say(0);
    u32 first = p.chips.write_counts[3];
    EXPECT_GE(first, 1u);
    EXPECT_LE(first, 17u);  // the command and at most a full FIFO
    ASSERT_EQ(p.speech.size(), 218u);
    EXPECT_EQ(p.speech[0], 0x60);
    EXPECT_EQ(p.speech_pos, first);
    // Silent frames drain the chip's FIFO slowly: the bytes follow over the next calls.
    u32 sent = first;
    for (int i = 0; i < 10; ++i) {
        render_frames(p, 1024);
        ASSERT_EQ(p.speech_pos, p.chips.write_counts[3]);
        EXPECT_GE(p.chips.write_counts[3], sent);
        sent = p.chips.write_counts[3];
    }
    EXPECT_GT(sent, first);
    EXPECT_LT(sent, 218u);
}

TEST(Speech, SpeechChannelNotes) {
    Song s;
    s.instruments[0].kind = 1;
    s.instruments[0].speech = 0;
    s.instruments[1].kind = 1;
    s.instruments[1].speech = 3;  // no such phrase
    Player p;
    p.phrases = {std::vector<u8>(40, 0x00)};
    p.set_song(&s);
    p.process_cell(8, note_cell("C-4", 2), false);
    EXPECT_TRUE(p.speech.empty());
    p.process_cell(8, note_cell("C-4", 1), false);
    EXPECT_EQ(p.speech.size(), 58u);
    p.process_cell(8, note_cell("~~~"), false);  // the second note-off value: no effect here
    EXPECT_EQ(p.speech.size(), 58u);
    p.process_cell(8, note_cell("==="), false);
    EXPECT_TRUE(p.speech.empty());
    p.process_cell(8, note_cell("C-4", 1), false);
    p.process_cell(8, note_cell("^^^"), false);
    EXPECT_TRUE(p.speech.empty());
    EXPECT_EQ(p.speech_pos, 0u);
}

// The channel's instrument is looked up again by number after the song's list changed.
TEST(Safety, InstrumentListReplacedWhilePlaying) {
    Song s;
    s.patterns[0].at(0, 0) = note_cell("C-4", 3);
    Player p;
    p.set_song(&s);
    p.play_song(0, 0);
    render_frames(p, 2000);
    s.instruments = default_instruments();  // new storage for every instrument
    s.instruments.push_back(Instrument{});
    render_frames(p, 2000);
    EXPECT_EQ(p.channels[0].instrument, &s.instruments[2]);
    s.instruments.resize(1);
    render_frames(p, 2000);
    EXPECT_EQ(p.channels[0].instrument, nullptr);

    // Envelope points outside the values are held inside them.
    Song e;
    e.instruments[0].volenv = {true, {3, 4}, -7, -9, 1};
    e.patterns[0].at(0, 0) = note_cell("C-4", 1);
    Player q;
    q.set_song(&e);
    q.play_song(0, 0);
    render_frames(q, 20000);
    q.note_off(0);
    render_frames(q, 20000);
}

// Each demo channel played alone, every other one muted, makes sound: the mutes silence only
// their own channel and every channel's voice reaches the chips.
TEST(Render, DemoChannelsSolo) {
    Song demo = demo_song();
    std::vector<s16> block(2 * 4096);
    for (int solo = 0; solo < FM_CHANNELS; ++solo) {
        Player p;
        for (int ch = 0; ch < CHANNELS; ++ch) p.mute[ch] = ch != solo;
        p.set_song(&demo);
        p.play_song(0, 0);
        double energy = 0;
        for (int i = 0; i < 160; ++i) {
            p.render(block.data(), 4096);
            for (s16 v : block) energy += double(v) * v;
        }
        EXPECT_GT(energy, 1e6) << "channel " << solo + 1;
    }
    // All channels muted: silence.
    Player p;
    for (bool& m : p.mute) m = true;
    p.set_song(&demo);
    p.play_song(0, 0);
    double energy = 0;
    for (int i = 0; i < 40; ++i) {
        p.render(block.data(), 4096);
        for (s16 v : block) energy += double(v) * v;
    }
    EXPECT_EQ(energy, 0.0);
}
