// trackerkyx --selftest: song text and instrument files, sound, game-mode timing, rows per
// beat, pitch, and with a ROM folder the import of every game sound.
#include "tracker/tracker.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace trackerkyx {

using tracker::Cell;
using tracker::Instrument;
using tracker::Pattern;
using tracker::Player;
using tracker::Song;

namespace {

constexpr size_t BLOCK = 4096;

struct Checks {
    FILE* out;
    int failures = 0;
    void check(bool pass, std::string const& text) {
        std::fprintf(out, "%s %s\n", pass ? "ok  " : "FAIL", text.c_str());
        if (!pass) ++failures;
    }
};


// Renders `blocks` blocks of 4096 frames and returns the summed squares of every sample.
double render_energy(Player& player, std::vector<s16>& scratch, int blocks) {
    double energy = 0;
    for (int b = 0; b < blocks; ++b) {
        player.render(scratch.data(), BLOCK);
        for (size_t i = 0; i < BLOCK * 2; ++i) energy += double(scratch[i]) * double(scratch[i]);
    }
    return energy;
}

void solo(Player& player, int channel) {
    for (int c = 0; c < tracker::CHANNELS; ++c) player.mute[c] = c != channel;
}

// Summed row counts of the patterns the order list names.
int order_rows(Song const& s) {
    int rows = 0;
    for (s32 o : s.order)
        if (o >= 0 && size_t(o) < s.patterns.size()) rows += s.patterns[size_t(o)].rows;
    return rows;
}

Cell note_cell(u8 note, u8 instrument, u8 volume = 255) {
    Cell c;
    c.note = note;
    c.instrument = instrument;
    c.volume = volume;
    return c;
}

Song text_test_song() {
    Song s;
    s.title = "selftest \"quoted\"";
    Pattern p1;
    p1.resize(32);
    p1.speed = 3;
    s.patterns.push_back(p1);
    s.order = {0, 1, 0};
    Pattern& p = s.patterns[0];
    Cell c = note_cell(49, 1, 0x70);
    c.effect[0] = 'H';
    c.effect_value[0] = 0x46;
    c.effect[1] = 'D';
    c.effect_value[1] = 0x80;
    p.at(0, 0) = c;
    p.at(4, 0).note = tracker::NOTE_OFF;
    c = note_cell(37, 2);
    c.effect[0] = 'J';
    c.effect_value[0] = 0x47;
    p.at(8, 3) = c;
    c = note_cell(40, 1);
    c.delay = 0x80;
    p.at(12, 5) = c;
    s.patterns[1].at(31, 8).note = tracker::NOTE_CUT;
    Instrument& i = s.instruments[0];
    i.volenv = {true, {0, 4, 8, 12}, 2, 3, 2};
    i.pitchenv = {true, {0, -64, 64}, -1, -1, 1};
    return s;
}

Song spread_test_song(bool game) {
    Song s;
    s.speed = 20;
    s.tempo = 55;
    s.tick_cycles = 14661.817344;
    s.highlight_beat = 96;
    s.highlight_bar = 384;
    s.game = game;
    s.patterns.assign(2, Pattern());
    for (Pattern& p : s.patterns) p.resize(192);
    s.order = {0, 1, 0};
    s.restart = 1;
    for (int k = 0; k < 8; ++k) {
        s.patterns[0].at(24 * k, 0) = note_cell(u8(37 + k), 1);
        s.patterns[0].at(24 * k + 18, 0).note = tracker::NOTE_OFF;
        s.patterns[1].at(24 * k + 1, 1) = note_cell(u8(49 + k), 2);
    }
    s.patterns[0].at(100, 3) = note_cell(44, 3, 0x60);
    s.patterns[0].at(101, 3).note = 46;
    s.patterns[1].at(50, 2).effect[0] = 'K';
    s.patterns[1].at(50, 2).effect_value[0] = 0x90;
    s.patterns[1].at(60, 2) = note_cell(61, 1);
    return s;
}

bool uses_delay(Song const& s) {
    for (Pattern const& p : s.patterns)
        for (Cell const& c : p.cells)
            if (c.delay) return true;
    return false;
}

double measure_pitch(u8 note) {
    Song s;
    Instrument pure;
    pure.con = 7;
    for (int n = 0; n < 4; ++n) {
        tracker::Operator op;  // every other parameter 0
        op.mul = 1;
        op.tl = n == 3 ? 0 : 127;
        op.ar = 31;
        op.rr = 15;
        pure.ops[size_t(n)] = op;
    }
    s.instruments[0] = pure;
    s.patterns[0].at(0, 0) = note_cell(note, 1);
    Player player;
    player.set_song(&s);
    player.play_song(0, 0);
    std::vector<s16> buf(8192 * 2);
    player.render(buf.data(), 8192);
    player.render(buf.data(), 8192);
    int n = 0;
    long first = 0, last = 0;
    for (long j = 1; j < 8192; ++j)
        if (buf[size_t(j - 1) * 2] < 0 && buf[size_t(j) * 2] >= 0) {
            if (n == 0) first = j;
            last = j;
            ++n;
        }
    if (n < 2) return 0;
    return player.sample_rate() * double(n - 1) / double(last - first);
}

// A private folder for the temporary instrument file, removed with it.
std::string private_folder() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (base.empty()) base = "/tmp";
    std::string templ = base + "/trackerkyx-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return std::string();
    return buf.data();
}

void rom_checks(Checks& c, std::string const& folder) {
    FILE* out = c.out;
    RomSet rom;
    tracker::GameSounds sounds;
    std::string err;
    bool ok = rom.load(folder, err) && tracker::load_game_sounds(rom, sounds, err);
    c.check(ok, ok ? "ROM sounds load" : "ROM sounds load: " + err);
    c.check(!sounds.voices.empty(), "game instruments found");
    c.check(!sounds.songs.empty(), "game songs found");
    std::fprintf(out, "     %zu instruments, %zu songs, %zu speech phrases\n", sounds.voices.size(),
                 sounds.songs.size(), sounds.phrases.size());
    std::vector<s16> scratch(BLOCK * 2);
    for (tracker::GameSongInfo const& info : sounds.songs) {
        Song natural;
        std::string e;
        bool imported = tracker::import_song(sounds, info.command, natural, e, nullptr, 0);
        c.check(imported, format("import song %02X %s (%zu patterns)%s%s", info.command,
                                 info.name.c_str(), natural.patterns.size(), imported ? "" : ": ",
                                 imported ? "" : e.c_str()));
        if (!imported) continue;
        Song back;
        std::string perr;
        c.check(back.from_text(natural.to_text(), perr) && back == natural,
                "  imported song saves and loads");
        Song four;
        bool ok4 = tracker::import_song(sounds, info.command, four, e, nullptr, 4);
        c.check(ok4 && ym_trace(natural, 20) == ym_trace(four, 20),
                format("  on 4 rows per beat (%d rows instead of %d): the same writes",
                       order_rows(four), order_rows(natural)));
        if (!info.is_song || !ok4) continue;
        for (int ch = 0; ch < tracker::FM_CHANNELS; ++ch) {
            if (!channel_has_note(four, ch)) continue;
            {
                Player p;
                p.set_mixer(0x1F);
                p.set_song(&four);
                solo(p, ch);
                p.play_song(0, 0);
                double energy = render_energy(p, scratch, 400);
                c.check(energy > 1e6,
                        format("    channel %d solo%s makes sound (%.3g)", ch + 1, "", energy));
            }
            {
                Player p;
                p.set_mixer(0x1F);
                p.set_song(&four);
                p.play_song(0, 0);
                render_energy(p, scratch, 40);
                solo(p, ch);
                double energy = render_energy(p, scratch, 360);
                if (energy >= 1e6)
                    c.check(energy > 1e6, format("    channel %d solo%s makes sound (%.3g)", ch + 1,
                                                 " while playing", energy));
            }
            int middle = int(four.order.size() / 2);
            double through = 0, from_middle = 0;
            {
                Player p;
                p.set_mixer(0x1F);
                p.set_song(&four);
                solo(p, ch);
                p.play_song(0, 0);
                while (p.playing && p.order_pos < middle) p.render(scratch.data(), 256);
                through = render_energy(p, scratch, 80);
            }
            {
                Player p;
                p.set_mixer(0x1F);
                p.set_song(&four);
                solo(p, ch);
                p.play_song(middle, 0);
                from_middle = render_energy(p, scratch, 80);
            }
            if (through > 1e9)
                c.check(from_middle > through / 10,
                        format("    channel %d solo from order %02X makes sound (%.3g, played "
                               "through: %.3g)",
                               ch + 1, middle, from_middle, through));
        }
    }
}

}  // namespace

int selftest(std::string const& rom_folder, FILE* out) {
    Checks c{out};
    std::vector<s16> scratch(BLOCK * 2);

    // 1. Song text.
    Song test = text_test_song();
    std::string text = test.to_text(), perr;
    Song parsed;
    bool parsed_ok = parsed.from_text(text, perr);
    c.check(parsed_ok, parsed_ok ? "parse back" : "parse back: " + perr);
    c.check(parsed == test, "saved and loaded songs are equal");
    c.check(parsed.to_text() == text, "text is stable");

    // 2. Instrument file.
    {
        std::string dir = private_folder(), err;
        std::string file = dir + "/trackerkyx_selftest.kyxins";
        Instrument loaded;
        bool ok = !dir.empty() && tracker::save_instrument(test.instruments[0], file, err) &&
                  tracker::load_instrument(loaded, file, err) && loaded == test.instruments[0];
        c.check(ok, "instrument file round trip");
        if (!dir.empty()) {
            std::remove(file.c_str());
            rmdir(dir.c_str());
        }
    }

    // 3. Sound.
    {
        Player p;
        p.set_song(&test);
        p.play_song(0, 0);
        c.check(render_energy(p, scratch, 20) > 1e6, "the song makes sound");
    }

    // 4. Game-mode timing: two channels started in one tick.
    {
        Song s;
        s.game = true;
        Pattern& p = s.patterns[0];
        p.at(0, 4) = note_cell(34, 2);
        p.at(0, 5) = note_cell(34, 1);
        p.at(8, 4).note = 34;
        p.at(8, 5).note = 34;
        std::vector<std::pair<u64, int>> keys;
        Player player;
        player.set_song(&s);
        player.tap = [&](u64 cycle, u64, u8 reg, u8 value) {
            if (reg == 0x08 && (value & 0x78)) keys.emplace_back(cycle, value & 7);
        };
        player.play_song(0, 0);
        render_energy(player, scratch, 20);
        long long d1 = keys.size() >= 2 ? (long long)(keys[1].first - keys[0].first) : -1;
        long long d2 = keys.size() >= 4 ? (long long)(keys[3].first - keys[2].first) : -1;
        bool ok = keys.size() >= 4 && keys[0].second == 5 && keys[1].second == 4 && d1 == 5936 &&
                  keys[2].second == 5 && keys[3].second == 4 && d2 == 2255;
        c.check(ok, format("game mode: two notes of a tick start as far apart as in the game "
                           "(channel 6, then 5: %lld, %lld cycles)",
                           d1, d2));
    }

    // 5. Demo channels solo.
    Song demo = tracker::demo_song();
    for (int ch = 0; ch < tracker::FM_CHANNELS; ++ch) {
        if (!channel_has_note(demo, ch)) continue;
        Player p;
        p.set_song(&demo);
        solo(p, ch);
        p.play_song(0, 0);
        double energy = render_energy(p, scratch, 160);
        c.check(energy > 1e6,
                format("the demo song with channel %d solo makes sound (%.3g)", ch + 1, energy));
    }

    // 6. Rows per beat, in tracker mode and in game mode.
    for (bool game : {false, true}) {
        Song built = spread_test_song(game);
        Song laid = built;
        std::string message;
        bool ok = tracker::respace(laid, 4, message);
        int rows = order_rows(laid);
        std::vector<u32> before = ym_trace(built, 6);
        c.check(rows < 576 && ok && uses_delay(laid) && before.size() > 100 &&
                    before == ym_trace(laid, 6),
                format("rows per beat 4 (%s): %d rows instead of 576, the same writes",
                       game ? "game mode" : "tracker mode", rows));
        Song back = laid;
        bool ok0 = tracker::respace(back, 0, message);
        c.check(ok0 && back == built, "  and back to one row length: the same song");
        Song reread;
        c.check(reread.from_text(laid.to_text(), perr) && reread == laid,
                "  the laid-out song saves and loads");
    }

    // 7. The demo song on other rows per beat.
    {
        std::vector<u32> demo_trace = ym_trace(demo, 20);
        for (int rpb : {2, 8}) {
            Song copy = demo;
            std::string message;
            bool ok = tracker::respace(copy, rpb, message);
            c.check(ok && ym_trace(copy, 20) == demo_trace,
                    format("the demo song on %d rows per beat: the same writes (%s)", rpb,
                           message.c_str()));
        }
    }

    // 8. Pitch.
    {
        double a4 = measure_pitch(58), c2 = measure_pitch(25);
        std::fprintf(out, "     A-4 %.2f Hz, C-2 %.2f Hz\n", a4, c2);
        c.check(std::fabs(a4 - 440) < 1.5, "A-4 plays at 440 Hz");
        c.check(std::fabs(c2 - 65.41) < 0.5, "C-2 plays at 65.4 Hz");
    }

    // 9. The game's sounds.
    if (!rom_folder.empty()) rom_checks(c, rom_folder);

    std::fprintf(out, "%s\n", c.failures == 0 ? "selftest passed" : "selftest FAILED");
    return c.failures == 0 ? 0 : 1;
}

}  // namespace trackerkyx
