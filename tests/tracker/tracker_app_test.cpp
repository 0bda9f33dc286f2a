// The tracker program's back end: command line and batch modes, the register log, the
// self-test, and the App's settings, undo and song actions.
#include "tracker/tracker.h"

#include "game/file_dialog.h"

#include "support/files.h"
#include "support/game_world.h"
#include "support/rom_builder.h"
#include "support/sound_rom_tables.h"
#include "support/stand_in_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <tuple>
#include <cstdio>
#include <csignal>
#include <sys/resource.h>

using namespace tracker;
using namespace trackerkyx;
using testsupport::TempDir;

namespace {

Options parse(std::vector<std::string> args) {
    std::vector<char const*> argv{"trackerkyx"};
    for (auto const& a : args) argv.push_back(a.c_str());
    return parse_options(int(argv.size()), argv.data());
}

std::string read_all(FILE* f) {
    std::string s;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

struct BatchRun {
    int code;
    std::string out, err;
};

BatchRun batch(std::vector<std::string> args) {
    Options o = parse(std::move(args));
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    int code = run_batch(choose_mode(o), o, out, err);
    BatchRun r{code, read_all(out), read_all(err)};
    std::fclose(out);
    std::fclose(err);
    return r;
}

// A ROM folder whose sound program holds a looping four-channel song (command 0x20), a
// one-track effect (command 0x21), audible voices and one speech phrase.
void write_sound_folder(std::string const& dir) {
    testsupport::SoundRom r;
    testsupport::looping_song(r, 0x20);
    testsupport::FmSound fx(0x21, 2, 5, 0x8800);
    fx.tempo = 0;
    fx.channels.emplace_back(0, testsupport::SongNotes{{50, 3}});
    testsupport::place_sound(r, fx);
    r.put8(0x621C, 1);
    r.put16(0xC1CD + 2, 0x9000);
    r.put16(0xC24B + 2, 8);
    r.put(0x9000, {0x10, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x0F});
    RomSet set = testsupport::make_rom_set();
    r.install(set);
    std::string err;
    ASSERT_TRUE(testsupport::write_rom_folder(dir, set, err)) << err;
}

// One long note with vibrato on every row: a register write in every tick.
Song vibrato_song() {
    Song s;
    for (int r = 0; r < 64; ++r) {
        Cell& c = s.patterns[0].at(r, 0);
        c.effect[0] = 'H';
        c.effect_value[0] = 0x46;
    }
    s.patterns[0].at(0, 0).note = 49;
    s.patterns[0].at(0, 0).instrument = 1;
    return s;
}


}  // namespace

TEST(TrackerCommandLine, ValuesAndModes) {
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        long long import_sound;
        std::string open;
    };
    Case const cases[] = {
        {{}, Mode::INTERACTIVE, -1, ""},
        {{"--import", "1a", "o.kyxsong"}, Mode::IMPORT, 0x1A, ""},
        {{"--import", "0x1A", "o.kyxsong"}, Mode::IMPORT, 0x1A, ""},
        {{"--import", "zz", "o.kyxsong"}, Mode::IMPORT, 0, ""},
        // -1 chooses no import; the file is still taken as its value, not as a song to open.
        {{"--import", "-1", "o.kyxsong"}, Mode::INTERACTIVE, -1, ""},
        {{"--selftest", "--import", "20", "o"}, Mode::SELFTEST, 0x20, ""},
        {{"--ym-log", "a", "b", "--export-wav", "c", "d"}, Mode::YM_LOG, -1, ""},
        {{"--respace", "a", "b", "2", "--ym-log", "c", "d"}, Mode::RESPACE, -1, ""},
        // A value is never tested as an option: "--ym-log" is N here, c and d are songs.
        {{"--respace", "a", "b", "--ym-log", "c", "d"}, Mode::RESPACE, -1, "d"},
        {{"song.kyxsong", "--demo"}, Mode::INTERACTIVE, -1, "<demo>"},
        {{"--demo", "song.kyxsong"}, Mode::INTERACTIVE, -1, "song.kyxsong"},
        {{"-x", "", "--roms=dir", "--open", "a"}, Mode::INTERACTIVE, -1, "a"},
        {{"<demo>"}, Mode::INTERACTIVE, -1, "<demo>"},
    };
    for (Case const& c : cases) {
        Options o = parse(c.args);
        std::string where = ::testing::PrintToString(c.args);
        EXPECT_EQ(choose_mode(o), c.mode) << where;
        EXPECT_EQ(o.import_sound, c.import_sound) << where;
        EXPECT_EQ(o.open, c.open) << where;
    }
    Options o = parse({"--spread", "-3", "--respace", "a", "b"});
    EXPECT_EQ(o.spread, 0);
    EXPECT_EQ(o.respace_rows, 0);
    EXPECT_EQ(parse({"--respace", "a", "b", "-5"}).respace_rows, 0);
    EXPECT_EQ(parse({"--seconds"}).seconds, 0.0);  // a missing value reads as 0
    EXPECT_FALSE(parse({"--seconds"}).seconds_bad);
    for (char const* bad : {"nan", "inf", "-1", "-inf"}) EXPECT_TRUE(parse({"--seconds", bad}).seconds_bad) << bad;
}

TEST(TrackerCommandLine, RegisterLogBlocksAndBadSeconds) {
    EXPECT_EQ(log_frames(0), 0u);
    EXPECT_EQ(log_frames(1), 55930u);
    EXPECT_EQ(log_frames(std::nan("")), 0u);
    EXPECT_EQ(log_frames(-2), 0u);

    TempDir dir;
    std::string song = dir.file("v.kyxsong"), e;
    ASSERT_TRUE(vibrato_song().save(song, e)) << e;
    // One second renders whole blocks up to 57344 frames: the last write lies in block 14.
    BatchRun r = batch({"--ym-log", song, dir.file("a.log"), "--seconds", "1", "--cycles"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::string log = testsupport::read_text(dir.file("a.log"));
    ASSERT_FALSE(log.empty());
    unsigned long long tick = 0, cycle = 0;
    unsigned reg = 0, value = 0;
    size_t last = log.rfind('\n', log.size() - 2);
    ASSERT_EQ(std::sscanf(log.c_str() + last + 1, "%llu %X %X %llu", &tick, &reg, &value, &cycle), 4);
    EXPECT_GT(cycle, 13ull * 4096 * 32);
    EXPECT_LE(cycle, 14ull * 4096 * 32);

    // The same song logged twice gives identical files; without --cycles three columns.
    ASSERT_EQ(batch({"--ym-log", song, dir.file("b.log"), "--seconds", "1"}).code, 0);
    ASSERT_EQ(batch({"--ym-log", song, dir.file("c.log"), "--seconds", "1"}).code, 0);
    std::string b = testsupport::read_text(dir.file("b.log"));
    EXPECT_EQ(b, testsupport::read_text(dir.file("c.log")));
    EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), std::count(log.begin(), log.end(), '\n'));
    unsigned long long t2;
    unsigned r2, v2;
    char extra;
    EXPECT_EQ(std::sscanf(b.c_str(), "%llu %2X %2X%c", &t2, &r2, &v2, &extra), 4);
    EXPECT_EQ(extra, '\n');

    // Seconds 0: only the writes that starting playback makes at once.
    ASSERT_EQ(batch({"--ym-log", song, dir.file("z.log"), "--seconds"}).code, 0);
    std::string z = testsupport::read_text(dir.file("z.log"));
    EXPECT_GT(z.size(), 0u);
    EXPECT_LT(z.size(), b.size());

    BatchRun bad = batch({"--ym-log", song, dir.file("n.log"), "--seconds", "nan"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, "bad --seconds value\n");
    EXPECT_TRUE(testsupport::read_text(dir.file("n.log")).empty());

    BatchRun nosong = batch({"--ym-log", dir.file("missing.kyxsong"), dir.file("m.log")});
    EXPECT_EQ(nosong.code, 1);
    EXPECT_EQ(nosong.err, "cannot open " + dir.file("missing.kyxsong") + "\n");
    BatchRun nodir = batch({"--ym-log", song, dir.file("no/such/dir.log")});
    EXPECT_EQ(nodir.code, 1);
    EXPECT_EQ(nodir.err, "cannot write " + dir.file("no/such/dir.log") + ": " + std::strerror(ENOENT) + "\n");
}

// A register log that cannot be written ends at the block whose write failed, not after the whole
// length: each block's lines are written once it is rendered, so under a limit of 4 KiB the
// ten-minute log of the demo song at speed 1 renders up to the block of the line that does not
// fit (the block its cycle lies in, 32 cycles a frame, read from the log written without a
// limit), leaves no file, and says why.
TEST(TrackerCommandLine, ARegisterLogStopsAtTheFirstFailedWrite) {
    TempDir dir;
    std::string const whole = dir.file("whole.log"), cut = dir.file("cut.log");
    Song song = demo_song();
    song.speed = 1;  // more writes a second
    std::string err;
    u64 frames = 0;
    ASSERT_TRUE(write_ym_log(song, whole, 20, true, err)) << err;
    std::string const log = testsupport::read_text(whole);
    ASSERT_GT(log.size(), 4096u);
    size_t const start = log.rfind('\n', 4095) + 1;  // the line that holds the log's byte 4096
    unsigned long long tick = 0, cycle = 0;
    unsigned reg = 0, value = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + start, "%llu %X %X %llu", &tick, &reg, &value, &cycle), 4);
    u64 const block = 4096 * 32, blocks = std::max<u64>(1, (cycle + block - 1) / block);
    {
        testsupport::FileSizeLimit limit(4096);
        EXPECT_FALSE(write_ym_log(song, cut, 600, true, err, &frames));
    }
    EXPECT_EQ(frames, blocks * 4096);
    EXPECT_EQ(err, "write failed: " + cut + ": " + std::strerror(EFBIG));
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"whole.log"});
    // Where not a byte can be written, nothing is rendered.
    frames = 1;
    {
        testsupport::FileSizeLimit limit(0);
        EXPECT_FALSE(write_ym_log(song, cut, 600, false, err, &frames));
    }
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(err, "write failed: " + cut + ": " + std::strerror(EFBIG));
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"whole.log"});
}

TEST(TrackerCommandLine, RecordingsBeyondTheLongestExportAreRefused) {
    TempDir dir;
    Song once = vibrato_song();
    once.restart = -1;  // ends after its pattern, so an accepted length finishes at once
    std::string song = dir.file("once.kyxsong"), e;
    ASSERT_TRUE(once.save(song, e)) << e;
    struct Case {
        char const* seconds;
        bool refused;
    } const cases[] = {{"1e300", true}, {"20000", true}, {"19000", false}};
    for (Case const& c : cases) {
        BatchRun log = batch({"--ym-log", song, dir.file("r.log"), "--seconds", c.seconds});
        BatchRun wav = batch({"--export-wav", song, dir.file("r.wav"), "--seconds", c.seconds});
        EXPECT_EQ(log.code, c.refused ? 1 : 0) << c.seconds;
        EXPECT_EQ(wav.code, c.refused ? 1 : 0) << c.seconds;
        if (!c.refused) continue;
        EXPECT_EQ(log.err, "too long for a register log\n") << c.seconds;
        EXPECT_EQ(wav.err, "too long for a wav file\n") << c.seconds;
        // Nothing written, not even a temporary file.
        EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"once.kyxsong"}) << c.seconds;
    }
}

TEST(TrackerCommandLine, TraceWrapsItsTickField) {
    Song s = vibrato_song();
    s.tick_cycles = 500.0;  // 3580 ticks a second: more than 65535 ticks in 20 seconds
    std::vector<u32> trace = ym_trace(s, 20);
    ASSERT_FALSE(trace.empty());
    bool wrapped = false;
    for (size_t i = 1; i < trace.size(); ++i) wrapped |= (trace[i] >> 16) < (trace[i - 1] >> 16);
    EXPECT_TRUE(wrapped);
}

TEST(TrackerCommandLine, RespaceAndExport) {
    TempDir dir;
    // A speed change by the A effect is refused: the explanation is printed, nothing written.
    Song speedy;
    speedy.patterns[0].at(4, 2).effect[0] = 'A';
    speedy.patterns[0].at(4, 2).effect_value[0] = 3;
    std::string song = dir.file("a.kyxsong"), e;
    ASSERT_TRUE(speedy.save(song, e)) << e;
    BatchRun refused = batch({"--respace", song, dir.file("r.kyxsong"), "2"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out.rfind("The song changes its speed with the A effect", 0), 0u) << refused.out;
    EXPECT_EQ(refused.out.back(), '\n');
    EXPECT_TRUE(testsupport::folder_entries(dir.path()) == std::vector<std::string>{"a.kyxsong"});

    Song plain;
    for (int r = 0; r < 64; r += 8) {
        plain.patterns[0].at(r, 0).note = u8(40 + r / 8);
        plain.patterns[0].at(r, 0).instrument = 1;
    }
    std::string err, p = dir.file("plain.kyxsong");
    ASSERT_TRUE(plain.save(p, err));
    BatchRun ok = batch({"--respace", p, dir.file("out.kyxsong"), "1"});
    EXPECT_EQ(ok.code, 0) << ok.out;
    Song back;
    ASSERT_TRUE(back.load(dir.file("out.kyxsong"), err)) << err;
    EXPECT_EQ(ym_trace(back, 3), ym_trace(plain, 3));

    BatchRun wav = batch({"--export-wav", p, dir.file("x.wav"), "--seconds", "0.5", "--roms",
                          dir.file("none")});
    ASSERT_EQ(wav.code, 0) << wav.err;
    EXPECT_EQ(wav.out, "wrote " + dir.file("x.wav") + "\n");
    std::string info;
    ASSERT_EQ(testsupport::run_python("tracker/wav_probe.py", {"info", dir.file("x.wav")}, &info), 0);
    EXPECT_NE(info.find("2 2 55930"), std::string::npos) << info;
}

// Damaged or extreme songs: whatever respace makes, the file holds it, and it plays as before.
TEST(TrackerCommandLine, RespaceWritesOnlyWhatTheFileHolds) {
    struct Case {
        char const* what;
        int speed, beat, bar;
        char const* rows_per_beat;
    } const cases[] = {
        {"finest grid of a slow song: one row of 76800 units", 1200, 4, 16, "0"},
        {"a bar of 6 x 2147483647 units cut to 32 bits", 6, 1, 2147483647, "2"},
        {"a beat of 65535 x 2000000000 units searched unit by unit", 65535, 2000000000, 16, "4"},
    };
    TempDir dir;
    for (Case const& c : cases) {
        std::string in = dir.file("in.kyxsong"), out = dir.file("out.kyxsong"), e;
        Song written;
        written.speed = c.speed;
        written.highlight_beat = c.beat;
        written.highlight_bar = c.bar;
        ASSERT_TRUE(written.save(in, e)) << e;
        Song song;
        ASSERT_TRUE(song.load(in, e)) << e;
        // The reader bounds the highlights (without, the last case would search for hours).
        EXPECT_LE(song.highlight_bar, 65535) << c.what;
        ASSERT_LE(song.highlight_beat, 65535) << c.what;
        BatchRun r = batch({"--respace", in, out, c.rows_per_beat});
        ASSERT_EQ(r.code, 0) << c.what << ": " << r.out << r.err;
        Song expected = song, back;
        std::string message;
        ASSERT_TRUE(respace(expected, std::atoi(c.rows_per_beat), message));
        ASSERT_TRUE(back.load(out, e)) << e;
        EXPECT_EQ(back.speed, expected.speed) << c.what << ": " << message;
        EXPECT_EQ(std::tuple(back.highlight_beat, back.highlight_bar),
                  std::tuple(expected.highlight_beat, expected.highlight_bar)) << c.what;
        EXPECT_TRUE(back == expected) << c.what;
        EXPECT_EQ(ym_trace(back, 2), ym_trace(song, 2)) << c.what;
    }
}

// An export without the game's phrases goes on, but says that the speech channel is silent, or
// that the ROM folder it was given did not load.
TEST(TrackerCommandLine, ExportWithoutPhrasesSaysSpeechIsSilent) {
    TempDir dir;
    Song speaking;
    speaking.restart = -1;
    speaking.patterns[0].at(0, SPEECH_CHANNEL).note = 49;
    std::string e, song = dir.file("speech.kyxsong"), plain = dir.file("plain.kyxsong");
    ASSERT_TRUE(speaking.save(song, e)) << e;
    Song quiet;
    quiet.restart = -1;
    ASSERT_TRUE(quiet.save(plain, e)) << e;
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } const cases[] = {
        {{"--export-wav", song, dir.file("a.wav")}, "the speech channel stays silent: no ROM folder given (--roms DIR)\n"},
        {{"--export-wav", song, dir.file("b.wav"), "--roms", dir.file("none")},
         "the speech channel stays silent: the ROM folder does not exist: "},
        {{"--export-wav", plain, dir.file("c.wav"), "--roms", dir.file("none")},
         "the ROM files could not be loaded: the ROM folder does not exist: "},
        {{"--export-wav", plain, dir.file("d.wav")}, ""},
    };
    for (Case const& c : cases) {
        BatchRun r = batch(c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(r.err.empty(), c.err.empty()) << r.err;
    }
}

// A batch export that its length ended before the song says so after the file's path, on
// standard error; one whose song ended within the length says nothing.
TEST(TrackerCommandLine, AnExportCutByItsLengthSaysSo) {
    TempDir dir;
    Song once;  // ends after 7.7 seconds
    once.restart = -1;
    std::string e, song = dir.file("once.kyxsong"), wav = dir.file("x.wav");
    ASSERT_TRUE(once.save(song, e)) << e;
    for (auto [seconds, said] : {std::pair{"0.5", "the song has not ended after 0.5 seconds: the file is cut there"},
                                 {"9", ""}}) {
        BatchRun r = batch({"--export-wav", song, wav, "--seconds", seconds});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "wrote " + wav + "\n");
        EXPECT_EQ(r.err, *said ? wav + ": " + said + "\n" : "") << seconds;
    }
}

// The whole-game world as a ROM folder: the self-test finds and imports its game songs, and
// its town tune imported and exported as a WAV file is heard (python's reading of the file).
TEST(TrackerSelftest, OnTheGameWorld) {
    TempDir dir;
    std::string err;
    ASSERT_TRUE(testsupport::GameWorld().write_folder(dir.file("Game"), err)) << err;
    BatchRun r = batch({"--selftest", "--roms", dir.file("Game")});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ok   game songs found\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ok   import song 00 Song 01 "), std::string::npos) << r.out;

    BatchRun song = batch({"--import", "0", dir.file("town.kyxsong"), "--roms", dir.file("Game")});
    ASSERT_EQ(song.code, 0) << song.err;
    BatchRun wav = batch({"--export-wav", dir.file("town.kyxsong"), dir.file("town.wav"), "--seconds", "2"});
    ASSERT_EQ(wav.code, 0) << wav.err;
    std::string level;
    ASSERT_EQ(testsupport::run_python("tracker/wav_probe.py", {"rms", dir.file("town.wav")}, &level), 0);
    EXPECT_GT(std::stod(level), 100.0) << level;
}

TEST(TrackerCommandLine, ImportFromARomFolder) {
    TempDir dir;
    write_sound_folder(dir.path());
    BatchRun r = batch({"--import", "20", dir.file("song.kyxsong"), "--roms", dir.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    Song s;
    std::string err;
    ASSERT_TRUE(s.load(dir.file("song.kyxsong"), err)) << err;
    char head[200];
    std::snprintf(head, sizeof head, "wrote %s: %zu patterns, %zu orders, %zu instruments, speed %d tempo %d, loops\n",
                  dir.file("song.kyxsong").c_str(), s.patterns.size(), s.order.size(),
                  s.instruments.size(), s.speed, s.tempo);
    EXPECT_EQ(r.out.substr(0, std::strlen(head)), head);

    BatchRun effect = batch({"--import", "21", dir.file("fx.kyxsong"), "--roms", dir.path()});
    ASSERT_EQ(effect.code, 0) << effect.err;
    EXPECT_NE(effect.out.find(", ends\n"), std::string::npos) << effect.out;

    BatchRun none = batch({"--import", "zz", dir.file("z.kyxsong"), "--roms", dir.path()});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err, "no such sound\n");
    BatchRun huge = batch({"--import", "100000020", dir.file("z.kyxsong"), "--roms", dir.path()});
    EXPECT_EQ(huge.err, "no such sound\n");  // not wrapped onto command 0x20

    TempDir empty;
    BatchRun missing = batch({"--import", "20", dir.file("z.kyxsong"), "--roms", empty.path()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err.rfind("missing ROM file: ", 0), 0u) << missing.err;
}

TEST(TrackerSelftest, PassesWithAndWithoutRoms) {
    TempDir dir;
    write_sound_folder(dir.path());
    BatchRun r = batch({"--selftest", "--roms", dir.path()});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ok   import song 20 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" instruments, 2 songs, 60 speech phrases\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    channel 1 solo makes sound"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.size() > 16 && r.out.compare(r.out.size() - 16, 16, "selftest passed\n") == 0);
    // The temporary instrument file and its folder are gone.
    for (auto const& name : testsupport::folder_entries(std::filesystem::temp_directory_path()))
        EXPECT_EQ(name.rfind("trackerkyx-", 0), std::string::npos) << name;

    TempDir empty;
    BatchRun bad = batch({"--selftest", "--roms", empty.path()});
    EXPECT_EQ(bad.code, 1);
    size_t fails = 0;
    for (size_t at = bad.out.find("FAIL "); at != std::string::npos; at = bad.out.find("FAIL ", at + 1)) ++fails;
    EXPECT_EQ(fails, 3u) << bad.out;
    EXPECT_NE(bad.out.find("FAIL ROM sounds load: missing ROM file: "), std::string::npos);
    EXPECT_NE(bad.out.find("     0 instruments, 0 songs, 0 speech phrases\n"), std::string::npos);
    EXPECT_NE(bad.out.find("selftest FAILED\n"), std::string::npos);
}

// ---- App ----

namespace {

struct AppFixture : ::testing::Test {
    TempDir dir;
    App app;
    AppFixture() { app.settings_dir = dir.path() + "/"; }
    std::string cfg() { return testsupport::read_text(dir.file("tracker.cfg")); }
    void edit_note(int row, u8 note) {
        app.pattern_undo("enter note");
        app.song.patterns[0].at(row, 0).note = note;
    }
};

}  // namespace

TEST_F(AppFixture, SettingsReadClampedAndWrittenWhole) {
    std::string text =
        "menu_size=400\noctave=-3\nedit_step=40\nfollow=x\nimport_rows=-1\n Octave=5\noctave2=1\n";
    for (int k = 0; k < 12; ++k) text += "recent=/songs/" + std::to_string(k) + "\n";
    ASSERT_TRUE(testsupport::write_text(dir.file("tracker.cfg"), text));
    app.load_settings();
    EXPECT_EQ(app.ui_scale, 2.5f);
    EXPECT_EQ(app.octave, 0);
    EXPECT_EQ(app.edit_step, 16);
    EXPECT_FALSE(app.follow);
    EXPECT_EQ(app.import_rows, 0);
    EXPECT_EQ(app.recent.size(), 10u);
    EXPECT_EQ(app.recent.back(), "/songs/9");

    struct Line {
        char const* line;
        float scale;
        int octave;
        bool follow;
    };
    for (Line const& l : {Line{"menu_size=99", 1.0f, 0, false}, Line{"menu_size=0", 1.0f, 0, false},
                          Line{"octave=12", 1.0f, 7, false}, Line{"octave=3 # low", 1.0f, 3, false},
                          Line{"follow=7", 1.0f, 3, true}, Line{"OCTAVE=1", 1.0f, 3, true}}) {
        settings_line(app, l.line);
        EXPECT_EQ(app.ui_scale, l.scale) << l.line;
        EXPECT_EQ(app.octave, l.octave) << l.line;
        EXPECT_EQ(app.follow, l.follow) << l.line;
    }
    // Numbers that are not finite read as no digits (0, then clamped); 20 digits clamp.
    struct Extreme {
        char const* line;
        float scale;
        int octave, step;
    };
    for (Extreme const& x : {Extreme{"menu_size=nan", 1.0f, 3, 16}, Extreme{"menu_size=inf", 1.0f, 3, 16},
                             Extreme{"menu_size=99999999999999999999", 2.5f, 3, 16},
                             Extreme{"menu_size=-99999999999999999999", 1.0f, 3, 16},
                             Extreme{"octave=99999999999999999999", 1.0f, 7, 16},
                             Extreme{"octave=-inf", 1.0f, 0, 16}, Extreme{"edit_step=nan", 1.0f, 0, 0},
                             Extreme{"edit_step=-99999999999999999999", 1.0f, 0, 0}}) {
        settings_line(app, x.line);
        EXPECT_EQ(std::tuple(app.ui_scale, app.octave, app.edit_step), std::tuple(x.scale, x.octave, x.step)) << x.line;
    }
    app.octave = 3;
    app.edit_step = 16;
    app.ui_scale = 1.234f;
    app.recent = {"/a", "/b\nmenu_size=250"};
    app.save_settings();
    EXPECT_EQ(cfg(), "menu_size=123\noctave=3\nedit_step=16\nfollow=1\nimport_rows=0\nrecent=/a\n");

    App shot;
    shot.settings_dir = dir.path() + "/";
    shot.screenshot = dir.file("x.png");
    shot.octave = 6;
    shot.add_recent("/c");
    shot.save_settings();
    EXPECT_EQ(cfg().find("octave=6"), std::string::npos);  // screenshot runs write nothing
}

TEST_F(AppFixture, RecentFiles) {
    for (char const* f : {"/1", "/2", "/3"}) app.add_recent(f);
    app.add_recent("/1");  // third moves to the front
    EXPECT_EQ(app.recent, (std::vector<std::string>{"/1", "/3", "/2"}));
    for (int k = 4; k <= 11; ++k) app.add_recent("/" + std::to_string(k));
    EXPECT_EQ(app.recent.size(), 10u);
    EXPECT_EQ(app.recent.front(), "/11");
    EXPECT_EQ(app.recent.back(), "/3");  // "/2" dropped
    EXPECT_NE(cfg().find("recent=/11\nrecent=/10\n"), std::string::npos);

    // One file named relatively and absolutely is one entry, stored absolutely; so is a
    // relative entry left by older settings.
    std::filesystem::path old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::string song = (std::filesystem::current_path() / "song.kyxsong").string();
    app.recent = {"song.kyxsong"};
    app.add_recent("./song.kyxsong");
    app.add_recent(song);
    app.add_recent("sub/../song.kyxsong");
    std::filesystem::current_path(old_dir);
    EXPECT_EQ(app.recent, std::vector<std::string>{song});
}

TEST_F(AppFixture, UndoRedoAndTheStepLimit) {
    app.apply_undo(app.undo, app.redo);
    EXPECT_TRUE(app.status.empty());

    edit_note(0, 49);
    app.apply_undo(app.undo, app.redo);
    EXPECT_EQ(app.status, "Undo: enter note");
    EXPECT_EQ(app.song.patterns[0].at(0, 0).note, 0);
    app.apply_undo(app.redo, app.undo);
    EXPECT_EQ(app.status, "Redo: enter note");
    EXPECT_EQ(app.song.patterns[0].at(0, 0).note, 49);

    app.undo.clear();
    for (int k = 0; k < 401; ++k) edit_note(k % 64, u8(1 + k % 90));
    EXPECT_EQ(app.undo.size(), 400u);
    while (!app.undo.empty()) app.apply_undo(app.undo, app.redo);
    // 400 steps back: the first edit (note 1 at row 0) stays, every later one is gone.
    EXPECT_EQ(app.song.patterns[0].at(0, 0).note, 1);
    EXPECT_EQ(app.song.patterns[0].at(1, 0).note, 0);
    edit_note(2, 3);
    EXPECT_TRUE(app.redo.empty());

    // Instrument edits merge while they stay on one instrument.
    app.undo.clear();
    Instrument before = app.song.instruments[0];
    app.cur_instrument = 1;
    app.instrument_undo(before);
    app.instrument_undo(before);
    app.cur_instrument = 2;
    app.instrument_undo(app.song.instruments[1]);
    app.cur_instrument = 1;
    app.instrument_undo(before);
    EXPECT_EQ(app.undo.size(), 3u);

    // A song step that removed patterns brings them back and clamps the cursor.
    app.song.patterns.resize(3);
    app.song.order = {0, 1, 2};
    app.song_undo("delete pattern");
    app.song.patterns.resize(1);
    app.song.order = {0};
    app.cur_order = 0;
    app.modified = false;
    app.apply_undo(app.undo, app.redo);
    EXPECT_EQ(app.song.patterns.size(), 3u);
    EXPECT_TRUE(app.modified);
    app.cur_order = 2;
    app.apply_undo(app.redo, app.undo);
    EXPECT_EQ(app.cur_order, 0);
    EXPECT_EQ(app.player.song, &app.song);

    // A pattern step restores its own pattern wherever the cursor went.
    app.song.patterns.resize(6);
    app.song.order = {0, 5};
    app.cur_order = 1;
    app.pattern_undo("clear");
    app.song.patterns[5].at(3, 1).note = 9;
    app.cur_order = 0;
    app.apply_undo(app.undo, app.redo);
    EXPECT_EQ(app.song.patterns[5].at(3, 1).note, 0);
}

TEST_F(AppFixture, UndoListStaysBoundedBySnapshotBytes) {
    // A song of 1000 full patterns is about 2.3 MB a snapshot: 400 of them would be 900 MB.
    app.song.patterns.assign(1000, Pattern());
    for (Pattern& p : app.song.patterns) p.resize(256);
    for (int k = 0; k < 150; ++k) app.song_undo("song edit");
    EXPECT_LT(app.undo.size(), 150u);
    EXPECT_GE(app.undo.size(), 1u);
}

// A dialog that cannot be shown (no portal, no zenity) says why on the status line, for each
// of the five dialogs; SDL's reason is taken on the thread that calls back.
TEST_F(AppFixture, DialogsThatCannotBeShownSaySo) {
    SDL_SetHint(SDL_HINT_FILE_DIALOG_DRIVER, "none");
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    for (int kind : {DIALOG_OPEN, DIALOG_SAVE, DIALOG_WAV, DIALOG_LOAD_INS, DIALOG_SAVE_INS}) {
        app.status.clear();
        app.open_dialog(kind);
        app.handle_dialog_results();
        EXPECT_EQ(app.status.rfind("The file dialog could not be shown: File dialog driver unsupported", 0), 0u)
            << kind << ": " << app.status;
    }
    SDL_Quit();
    SDL_ResetHint(SDL_HINT_FILE_DIALOG_DRIVER);
    std::thread([&] {
        SDL_SetError("no portal");
        App::dialog_done(new DialogRequest{&app, DIALOG_SAVE}, nullptr, -1);
        SDL_CleanupTLS();  // the error's buffer
    }).join();
    app.handle_dialog_results();
    EXPECT_EQ(app.status, "The file dialog could not be shown: no portal");
}

// Cancel in each of the five dialogs, as SDL's zenity dialog gives it (one empty path) and as
// an empty list, and in the save dialog of the quit question: nothing is queued or written (not
// even a hidden file in the working folder), the song keeps its path, edits and instruments,
// the status stays as it was and the program does not quit.
TEST_F(AppFixture, ACancelledDialogDoesNothing) {
    testsupport::StandInDialog dialog;
    dialog.answer_at_once();
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    TempDir work;
    std::filesystem::path const old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    app.path = dir.file("song.kyxsong");
    edit_note(0, 12);
    size_t const instruments = app.song.instruments.size();
    app.status = "before";
    size_t shown = 0;
    for (int kind : {DIALOG_OPEN, DIALOG_SAVE, DIALOG_WAV, DIALOG_LOAD_INS, DIALOG_SAVE_INS}) {
        app.open_dialog(kind);
        pid_t pid = dialog.wait_shown(shown++);
        ASSERT_NE(pid, 0) << kind;
        ASSERT_TRUE(testsupport::wait_stopped(pid, 5000)) << kind;
        char const* none[] = {nullptr};
        std::thread([&] { App::dialog_done(new DialogRequest{&app, kind}, none, -1); }).join();
    }
    // Quit with the changes unsaved, "Save" for a song without a file, and Cancel in the save
    // dialog that opens: the program stays open.
    std::string const song_path = app.path;
    app.path.clear();
    app.guarded_action(ACTION_QUIT);
    ASSERT_TRUE(app.confirm_open);
    app.answer_unsaved(0);
    app.path = song_path;
    pid_t const asked = dialog.wait_shown(shown++);
    ASSERT_NE(asked, 0);
    ASSERT_TRUE(testsupport::wait_stopped(asked, 5000));
    // A last dialog that fails: by the time its answer is in, the cancels before it are too.
    dialog.will_fail();
    app.open_dialog(DIALOG_OPEN);
    std::vector<std::pair<int, std::string>> queued;
    auto failed = [](std::pair<int, std::string> const& r) { return r.first == DIALOG_FAILED; };
    for (int i = 0; i < 500 && std::none_of(queued.begin(), queued.end(), failed); ++i) {
        SDL_Delay(10);
        std::lock_guard<std::mutex> lock(app.dialog_mutex);
        queued.insert(queued.end(), app.dialog_results.begin(), app.dialog_results.end());
        app.dialog_results.clear();
    }
    ASSERT_EQ(std::count_if(queued.begin(), queued.end(), failed), 1);
    // The rest is handled as the main loop would.
    std::erase_if(queued, failed);
    EXPECT_EQ(queued.size(), 0u) << queued.front().first << " " << queued.front().second;
    app.dialog_results = queued;
    app.handle_dialog_results();
    EXPECT_EQ(app.status, "before");
    EXPECT_EQ(app.path, dir.file("song.kyxsong"));
    EXPECT_TRUE(app.modified);
    EXPECT_FALSE(app.quit);
    EXPECT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.song.instruments.size(), instruments);
    EXPECT_FALSE(app.export_job);
    EXPECT_EQ(testsupport::folder_entries(work.path()), std::vector<std::string>{});
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{});
    std::filesystem::current_path(old_cwd);
    end_file_dialogs();  // as the program does before SDL quits
    SDL_Quit();
}

TEST(TrackerWithExt, Table) {
    struct Case {
        char const *name, *out;
    } const cases[] = {
        {"song", "song.kyxsong"},           {"song.kyxsong", "song.kyxsong"},
        {"song.KYXSONG", "song.KYXSONG.kyxsong"}, {"song.txt", "song.txt.kyxsong"},
        {".kyxsong", ".kyxsong.kyxsong"},   {"/a.b/song", "/a.b/song.kyxsong"},
        {"/dir/.kyxsong", "/dir/.kyxsong.kyxsong"},
    };
    for (Case const& c : cases) EXPECT_EQ(with_ext(c.name, ".kyxsong"), c.out) << c.name;
}

TEST_F(AppFixture, SongFilesAndTheUnsavedQuestion) {
    std::string err, file = dir.file("a.kyxsong");
    Song s;
    s.title = "first";
    s.patterns[0].at(0, 0).delay = 5;
    ASSERT_TRUE(s.save(file, err));

    app.cur_field = 6;
    app.do_action(ACTION_DEMO);
    EXPECT_EQ(app.status, "The demo song: press Space to play it");
    EXPECT_TRUE(app.path.empty() && !app.modified && app.undo.empty());
    EXPECT_EQ(app.cur_field, 0);

    // A dialog result that fails to parse keeps the song and its history.
    ASSERT_TRUE(testsupport::write_text(dir.file("bad.kyxsong"), "kyxSONG 1\nnonsense here\n"));
    edit_note(0, 12);
    app.modified = false;
    app.open_song(dir.file("bad.kyxsong"));
    EXPECT_EQ(app.status.rfind("Could not open " + dir.file("bad.kyxsong") + ": line ", 0), 0u) << app.status;
    EXPECT_EQ(app.undo.size(), 1u);

    // Several chosen files: only the first counts; a cancel queues nothing.
    char const* files[] = {file.c_str(), "/other", nullptr};
    char const* none[] = {nullptr};
    App::dialog_done(new DialogRequest{&app, DIALOG_OPEN}, files, 0);
    App::dialog_done(new DialogRequest{&app, DIALOG_OPEN}, none, 0);
    ASSERT_EQ(app.dialog_results.size(), 1u);
    app.handle_dialog_results();
    EXPECT_EQ(app.song.title, "first");
    EXPECT_EQ(app.path, file);
    EXPECT_TRUE(app.show_delay);
    EXPECT_TRUE(app.undo.empty());
    EXPECT_EQ(app.recent.front(), file);

    // An open result arriving after further edits asks first.
    edit_note(1, 20);
    app.dialog_results.emplace_back(DIALOG_OPEN, file);
    app.handle_dialog_results();
    EXPECT_TRUE(app.confirm_open);
    EXPECT_EQ(app.song.patterns[0].at(1, 0).note, 20);
    app.answer_unsaved(1);  // discard
    EXPECT_EQ(app.song.patterns[0].at(1, 0).note, 0);
    EXPECT_FALSE(app.modified);

    // Save in the question without a file name opens the save dialog and drops the action.
    app.do_action(ACTION_NEW);
    edit_note(0, 30);
    app.guarded_action(ACTION_QUIT);
    EXPECT_TRUE(app.confirm_open && !app.quit);
    app.answer_unsaved(2);  // cancel
    EXPECT_FALSE(app.quit);
    app.answer_unsaved(0);
    EXPECT_FALSE(app.quit);
    // With a file name Save saves, then runs the action.
    app.path = dir.file("b.kyxsong");
    app.answer_unsaved(0);
    EXPECT_TRUE(app.quit);
    EXPECT_EQ(app.status, "Saved " + dir.file("b.kyxsong"));

    // Save dialog results get the extension; instruments load, undo and save.
    app.dialog_results.emplace_back(DIALOG_SAVE, dir.file("c"));
    app.handle_dialog_results();
    EXPECT_EQ(app.path, dir.file("c.kyxsong"));
    ASSERT_TRUE(save_instrument(app.song.instruments[2], dir.file("i.kyxins"), err));
    size_t count = app.song.instruments.size();
    app.dialog_results.emplace_back(DIALOG_LOAD_INS, dir.file("i.kyxins"));
    app.handle_dialog_results();
    EXPECT_EQ(app.song.instruments.size(), count + 1);
    EXPECT_EQ(app.cur_instrument, int(count + 1));
    app.apply_undo(app.undo, app.redo);
    EXPECT_EQ(app.status, "Undo: load instrument");
    EXPECT_EQ(app.song.instruments.size(), count);

    app.song.instruments.clear();
    app.cur_instrument = 1;
    app.dialog_results.emplace_back(DIALOG_SAVE_INS, dir.file("j"));
    app.handle_dialog_results();
    EXPECT_EQ(app.status, "Save failed: no instrument is selected");
    EXPECT_TRUE(testsupport::read_text(dir.file("j.kyxins")).empty());

    // The export runs beside the interface: the pass that starts it returns at once.
    app.dialog_results.emplace_back(DIALOG_WAV, dir.file("x"));
    app.song = Song();
    app.song.restart = -1;
    app.handle_dialog_results();
    EXPECT_EQ(app.status, "Exporting...");
    while (app.export_job) {
        SDL_Delay(5);
        app.poll_export();
    }
    EXPECT_EQ(app.status, "Exported " + dir.file("x.wav"));
    std::string info;
    ASSERT_EQ(testsupport::run_python("tracker/wav_probe.py", {"info", dir.file("x.wav")}, &info), 0);
    EXPECT_NE(info.find("2 2 55930"), std::string::npos) << info;
}

// A song file cut inside a pattern block, inside one of its lines or after a whole block short
// of the patterns its order list names opens with what was read and a word on the status line;
// it is not marked changed, so quitting saves nothing over the file. The batch modes that read
// it say so after its path and go on.
TEST_F(AppFixture, ASongCutShortSaysSo) {
    std::string const text = demo_song().to_text();
    size_t const pattern2 = text.find("\npattern 2 ");
    size_t const line = text.find('\n', text.find('\n', pattern2 + 1) + 1);
    std::string const inside = "the file ends inside pattern 2: it may be cut";
    struct Case {
        size_t end;
        std::string said;
    } const cases[] = {{line + 1, inside},
                       {line + 12, inside},  // inside a cell of the next row line
                       {text.find("\npattern 3 ") + 1, "the file ends after pattern 2: it may be cut"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.end);
        std::string const file = dir.file("cut.kyxsong");
        ASSERT_TRUE(testsupport::write_text(file, text.substr(0, c.end)));
        app.open_song(file);
        EXPECT_EQ(app.status, "Opened " + file + "; " + c.said);
        EXPECT_EQ(app.song.patterns.size(), 3u);
        EXPECT_FALSE(app.modified);
        app.guarded_action(ACTION_QUIT);
        EXPECT_TRUE(app.quit && !app.confirm_open);
        app.quit = false;
        EXPECT_EQ(testsupport::read_text(file), text.substr(0, c.end));

        for (std::vector<std::string> args :
             {std::vector<std::string>{"--respace", file, dir.file("out.kyxsong"), "4"},
              {"--ym-log", file, dir.file("out.log"), "--seconds", "0.1"},
              {"--export-wav", file, dir.file("out.wav"), "--seconds", "0.1"}}) {
            BatchRun r = batch(args);
            EXPECT_EQ(r.code, 0) << args[0];
            EXPECT_EQ(r.err.rfind(file + ": " + c.said + "\n", 0), 0u) << args[0] << ": " << r.err;
        }
    }
}

// The interface's export that its length ended before the song says so with its outcome.
TEST_F(AppFixture, AnExportCutByItsLengthSaysSo) {
    for (bool cut : {true, false}) {
        auto job = std::make_unique<ExportJob>();
        job->path = dir.file("long.wav");
        job->ok = true;
        job->cut = cut;
        job->done = true;
        job->thread = std::thread([] {});
        app.export_job = std::move(job);
        app.poll_export();
        EXPECT_FALSE(app.export_job);
        EXPECT_EQ(app.status, "Exported " + dir.file("long.wav") +
                                  (cut ? "; the song has not ended after 600 seconds: the file is cut there" : ""));
    }
}

// The interface's export of a ten-minute song to a disk that fills after the header and two
// blocks: its thread stops at the block whose write failed, and the status gives the reason.
TEST_F(AppFixture, AnExportStopsAtTheFirstFailedWrite) {
    app.song = demo_song();
    std::string const wav = dir.file("full.wav");
    {
        testsupport::FileSizeLimit limit(44 + 2 * 4096 * 4 + 100);
        app.dialog_results.emplace_back(DIALOG_WAV, dir.file("full"));
        app.handle_dialog_results();
        ASSERT_TRUE(app.export_job);
        while (!app.export_job->done) SDL_Delay(1);
    }
    EXPECT_EQ(app.export_job->wav.frames(), 2u * 4096);
    app.poll_export();
    EXPECT_FALSE(app.export_job);
    EXPECT_EQ(app.status, "Export failed: write failed: " + wav + ": " + std::strerror(EFBIG));
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{});
}

// Every save of the program says why it failed, in the interface and in the batch modes: a
// folder that does not exist, a folder where the file should be, a file-size limit (the tests
// run as root, so no folder is read-only to them).
TEST_F(AppFixture, FailedSavesGiveTheReason) {
    TempDir roms;
    write_sound_folder(roms.path());
    std::string err, song = dir.file("in.kyxsong"), demo = dir.file("demo.kyxsong");
    ASSERT_TRUE(Song().save(song, err)) << err;
    ASSERT_TRUE(demo_song().save(demo, err)) << err;  // a register write in every tick
    enum Kind { MISSING_FOLDER, FOLDER_IN_THE_WAY, SIZE_LIMIT };
    for (Kind kind : {MISSING_FOLDER, FOLDER_IN_THE_WAY, SIZE_LIMIT}) {
        SCOPED_TRACE(kind);
        TempDir out;
        std::string base = kind == MISSING_FOLDER ? out.file("none/x") : out.file("x");
        std::string reason = kind == MISSING_FOLDER      ? std::strerror(ENOENT)
                             : kind == FOLDER_IN_THE_WAY ? std::strerror(EISDIR)
                                                         : std::strerror(EFBIG);
        std::string verb = kind == SIZE_LIMIT ? "write failed: " : "cannot write ";
        if (kind == FOLDER_IN_THE_WAY)
            for (char const* ext : {".kyxsong", ".kyxins", ".wav", ".log"})
                std::filesystem::create_directory(base + ext);
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        if (kind == SIZE_LIMIT) {
            rlimit small = before;
            small.rlim_cur = 128;  // room for the messages, not for the files
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        std::vector<std::pair<std::string, std::string>> said;  // (message, file it names)
        app.cur_instrument = 1;
        for (int dialog : {DIALOG_SAVE, DIALOG_SAVE_INS, DIALOG_WAV}) {
            app.dialog_results.emplace_back(dialog, base);
            app.handle_dialog_results();
            while (app.export_job) {
                SDL_Delay(5);
                app.poll_export();
            }
            char const* ext = dialog == DIALOG_SAVE ? ".kyxsong" : dialog == DIALOG_SAVE_INS ? ".kyxins" : ".wav";
            said.emplace_back(app.status, (dialog == DIALOG_WAV ? "Export failed: " : "Save failed: ") +
                                              verb + base + ext);
        }
        for (auto const& [args, file] : std::vector<std::pair<std::vector<std::string>, std::string>>{
                 {{"--import", "20", base + ".kyxsong", "--roms", roms.path()}, base + ".kyxsong"},
                 {{"--respace", song, base + ".kyxsong", "2"}, base + ".kyxsong"},
                 {{"--ym-log", demo, base + ".log", "--seconds", "0.1"}, base + ".log"},
                 {{"--export-wav", song, base + ".wav", "--seconds", "0.1"}, base + ".wav"}}) {
            BatchRun r = batch(args);
            EXPECT_EQ(r.code, 1) << args[0];
            said.emplace_back(r.err, verb + file + "\n");
        }
        if (kind == SIZE_LIMIT) setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, old_handler);
        for (auto const& [message, start] : said) {
            std::string whole = start.back() == '\n' ? start.substr(0, start.size() - 1) + ": " + reason + "\n"
                                                     : start + ": " + reason;
            EXPECT_EQ(message, whole);
        }
        if (kind != FOLDER_IN_THE_WAY) {
            EXPECT_EQ(testsupport::folder_entries(out.path()), std::vector<std::string>{});
        }
    }
}
