// The tracker's command line, its batch modes and the YM2151 register log.
#include "board/replacefile.h"
#include "game/romsetup.h"
#include "tracker/tracker.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace trackerkyx {

using tracker::Song;

// A value option takes the next argument whatever it looks like, so "--open --play" opens a file
// called "--play" and does not start playback. When an option is repeated, the last one wins.
// Nothing is reported here: unknown options are skipped, and the modes judge the values later.
Options parse_options(int argc, char const* const* argv) {
    Options o;
    int i = 1;
    // The next value, or the empty text when the command line ends first.
    auto value = [&]() -> std::string { return i < argc ? std::string(argv[i++]) : std::string(); };
    while (i < argc) {
        std::string a = argv[i++];
        if (a == "--roms") {
            o.roms = value();
        } else if (a == "--screenshot") {
            o.screenshot = value();
        } else if (a == "--open") {
            o.open = value();
        } else if (a == "--view") {
            o.view = value();
        } else if (a == "--play") {
            o.play = true;
        } else if (a == "--demo") {
            o.open = "<demo>";
        } else if (a == "--selftest") {
            o.selftest = true;
        } else if (a == "--export-wav") {
            o.export_song = value();
            o.export_file = value();
        } else if (a == "--seconds") {
            std::string v = value();
            o.seconds = std::strtod(v.c_str(), nullptr);
            // strtod also accepts "inf" and "nan", and turns an overflowing "1e999" into infinity.
            // These and negative lengths are only flagged here; the export and log modes refuse
            // them after loading the song.
            o.seconds_bad = !std::isfinite(o.seconds) || o.seconds < 0;
        } else if (a == "--import") {
            std::string v = value();
            // The number is hexadecimal: "1F" gives 31. It is kept as long long so that a value
            // too large for int reaches run_import's range check intact.
            o.import_sound = std::strtoll(v.c_str(), nullptr, 16);
            o.import_file = value();
        } else if (a == "--ym-log") {
            o.log_song = value();
            o.log_file = value();
        } else if (a == "--cycles") {
            o.cycles = true;
        } else if (a == "--spread") {
            std::string v = value();
            // The clamp comes before the narrowing to int: "-3" becomes 0, and a number beyond
            // INT_MAX becomes INT_MAX instead of wrapping.
            o.spread = int(std::clamp<long>(std::strtol(v.c_str(), nullptr, 10), 0, INT_MAX));
        } else if (a == "--respace") {
            o.respace_song = value();
            o.respace_file = value();
            std::string v = value();
            o.respace_rows = int(std::clamp<long>(std::strtol(v.c_str(), nullptr, 10), 0, INT_MAX));
        } else if (a.empty() || a[0] == '-') {
            // not an option of ours: ignored
        } else {
            // A bare argument shares this field with --open and --demo, so whichever comes last on
            // the command line is opened.
            o.open = a;
        }
    }
    return o;
}

// Only one mode runs, and the order of the tests decides which: with both --import and
// --export-wav given, only the import is done. Zero is a valid sound number, so -1 marks the
// absence of an import.
Mode choose_mode(Options const& o) {
    if (o.selftest) return Mode::SELFTEST;
    if (o.import_sound >= 0) return Mode::IMPORT;
    if (!o.respace_song.empty()) return Mode::RESPACE;
    if (!o.log_song.empty()) return Mode::YM_LOG;
    if (!o.export_song.empty()) return Mode::EXPORT_WAV;
    return Mode::INTERACTIVE;
}

u64 log_frames(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    double frames = tracker::Player().sample_rate() * seconds;
    // Converting a double beyond the range of u64 is undefined, so huge lengths stop at 9.0e18.
    // The cap also catches a product that overflowed to infinity.
    return frames >= 9.0e18 ? u64(9.0e18) : u64(frames);
}

u64 ym_record(Song const& song, double seconds, tracker::Player::Tap write, std::function<bool()> const& stop) {
    tracker::Player player;
    player.set_song(&song);
    // The tap is set before play_song so that register writes made while starting are reported
    // too.
    player.tap = std::move(write);
    player.play_song(0, 0);
    u64 frames = log_frames(seconds), rendered = 0;
    std::vector<s16> scratch(8192);
    // Whole blocks are rendered, so a limit of 10000 frames gives three blocks and returns 12288.
    // `stop` is asked last, before each block including the first; when the limit or the song's
    // end stops the loop, it is not asked again after the final block.
    while (rendered < frames && player.playing && !(stop && stop())) {
        player.render(scratch.data(), 4096);
        rendered += 4096;
    }
    return rendered;
}

bool write_ym_log(Song const& song, std::string const& path, double seconds, bool cycles, std::string& err,
                  u64* frames) {
    ReplacingFile file;
    if (!file.open(path, err)) return false;
    // The first lines may be a long recording away: a file that takes nothing fails now.
    if (!file.writable()) {
        // Nothing has been rendered at this point, and commit is left to deliver the error text.
        if (frames) *frames = 0;
        return file.commit(err);
    }
    // Each block's lines are written once it is rendered, so that the first write that fails
    // (a file-size limit, a full disk) ends the recording there.
    std::string buf;
    // The buffer is emptied even after a failed write, since the returned true makes ym_record
    // stop before the next block.
    auto flush = [&] {
        file.write(buf.data(), buf.size());
        buf.clear();
        return file.failed_stage() != ReplacingFile::Stage::none;
    };
    u64 rendered = ym_record(
        song, seconds,
        [&](u64 cycle, u64 tick, u8 reg, u8 value) {
            char line[80];
            // The longest line has two 20-digit numbers, two byte pairs, three spaces and the
            // newline: 48 characters. It fits `line`, so `n` is the true length to append.
            int n = cycles ? std::snprintf(line, sizeof line, "%" PRIu64 " %02X %02X %" PRIu64 "\n", tick, reg, value, cycle)
                           : std::snprintf(line, sizeof line, "%" PRIu64 " %02X %02X\n", tick, reg, value);
            buf.append(line, size_t(n));
        },
        flush);
    if (frames) *frames = rendered;
    // ym_record does not ask `flush` after its last block, so that block's lines are still in
    // `buf`. The result can be ignored because commit reports on the file next.
    flush();
    return file.commit(err);
}

std::vector<u32> ym_trace(Song const& song, double seconds) {
    std::vector<u32> trace;
    ym_record(song, seconds, [&](u64, u64 tick, u8 reg, u8 value) {
        // Tick 65537, register 0x20 and value 0xC0 pack to 0x000120C0. Ticks 65536 apart look the
        // same, and the cycle is dropped.
        trace.push_back(u32(tick % 65536) << 16 | u32(reg) << 8 | value);
    });
    return trace;
}

namespace {

// Returns the exit code 1, so that a mode can print its error and leave in one statement.
int fail(FILE* err, std::string const& text) {
    std::fprintf(err, "%s\n", text.c_str());
    return 1;
}

// Reads a batch mode's song. What the reader cut, or a file that ends inside a block, is said
// on `err` after the path; the mode goes on with what was read.
bool load_song(std::string const& path, Song& song, std::string& e, FILE* err) {
    tracker::ReadCuts cuts;
    if (!song.load(path, e, &cuts)) return false;
    if (std::string const text = cuts.text(); !text.empty()) std::fprintf(err, "%s: %s\n", path.c_str(), text.c_str());
    return true;
}

// Each stage needs the one before it, from ROM files to sounds to song, and the first failure ends
// the run. The output file is written only once the import has succeeded.
int run_import(Options const& o, FILE* out, FILE* err) {
    std::string e;
    RomSet rom;
    if (!rom.load(find_roms(o.roms), e)) return fail(err, e);
    tracker::GameSounds sounds;
    if (!tracker::load_game_sounds(rom, sounds, e)) return fail(err, e);
    Song song;
    std::string notes;
    // A command beyond int names no sound (it is not wrapped onto one).
    if (o.import_sound > INT_MAX) return fail(err, "no such sound");
    if (!tracker::import_song(sounds, int(o.import_sound), song, e, &notes, o.spread))
        return fail(err, e);
    if (!song.save(o.import_file, e)) return fail(err, e);
    std::fprintf(out, "wrote %s: %zu patterns, %zu orders, %zu instruments, speed %d tempo %d%s\n%s",
                 o.import_file.c_str(), song.patterns.size(), song.order.size(),
                 song.instruments.size(), song.speed, song.tempo,
                 song.restart >= 0 ? ", loops" : ", ends", notes.c_str());
    return 0;
}

int run_respace(Options const& o, FILE* out, FILE* err) {
    Song song;
    std::string e;
    if (!load_song(o.respace_song, song, e, err)) return fail(err, e);
    std::string message;
    bool ok = tracker::respace(song, o.respace_rows, message);
    // The message is printed for success and refusal alike. A refusal then leaves before the save,
    // so the output file is not touched.
    std::fprintf(out, "%s\n", message.c_str());
    if (!ok) return 1;
    if (!song.save(o.respace_file, e)) return fail(err, e);
    return 0;
}

int run_ym_log(Options const& o, FILE*, FILE* err) {
    Song song;
    std::string e;
    if (!load_song(o.log_song, song, e, err)) return fail(err, e);
    // This test must precede the length limit: log_frames turns a negative or infinite length into
    // 0, which would pass the limit.
    if (o.seconds_bad) return fail(err, "bad --seconds value");
    // A looping song plays for ever: the log is held to the longest export.
    if (log_frames(o.seconds) > tracker::MAX_RECORD_FRAMES) return fail(err, "too long for a register log");
    if (!write_ym_log(song, o.log_file, o.seconds, o.cycles, e)) return fail(err, e);
    return 0;
}

int run_export(Options const& o, FILE* out, FILE* err) {
    Song song;
    std::string e;
    if (!load_song(o.export_song, song, e, err)) return fail(err, e);
    if (o.seconds_bad) return fail(err, "bad --seconds value");
    std::vector<std::vector<u8>> phrases;
    // This reason stands only while no folder was given; a failed load puts its own message in its
    // place.
    std::string why = "no ROM folder given (--roms DIR)";
    if (!o.roms.empty()) {
        RomSet rom;
        tracker::GameSounds sounds;
        if (rom.load(o.roms, why) && tracker::load_game_sounds(rom, sounds, why))
            phrases = sounds.phrases;
    }
    // The export goes on without the phrases, but not without a word (a note in the speech
    // channel needs them).
    if (phrases.empty() && channel_has_note(song, tracker::SPEECH_CHANNEL))
        std::fprintf(err, "the speech channel stays silent: %s\n", why.c_str());
    else if (phrases.empty() && !o.roms.empty())
        std::fprintf(err, "the ROM files could not be loaded: %s\n", why.c_str());
    bool cut = false;
    if (!tracker::export_wav(song, o.export_file, o.seconds, e, &phrases, &cut)) return fail(err, e);
    std::fprintf(out, "wrote %s\n", o.export_file.c_str());
    // A shortened export still counts as a success: the notice goes to `err` and the exit code
    // stays 0.
    if (cut) std::fprintf(err, "%s: %s\n", o.export_file.c_str(), tracker::export_cut_text(o.seconds).c_str());
    return 0;
}

}  // namespace

// Returns the process exit code of the chosen mode. INTERACTIVE is not a batch mode and yields 1;
// run_interactive handles it.
int run_batch(Mode mode, Options const& o, FILE* out, FILE* err) {
    switch (mode) {
    case Mode::SELFTEST: return selftest(o.roms, out);
    case Mode::IMPORT: return run_import(o, out, err);
    case Mode::RESPACE: return run_respace(o, out, err);
    case Mode::YM_LOG: return run_ym_log(o, out, err);
    case Mode::EXPORT_WAV: return run_export(o, out, err);
    case Mode::INTERACTIVE: break;
    }
    return 1;
}

}  // namespace trackerkyx
