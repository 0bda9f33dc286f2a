// WAV export, judged by python3's wave module, and the pitch of rendered notes.
#include "tracker/player.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

using namespace tracker;

namespace {

struct WavInfo {
    int channels = 0, width = 0, rate = 0;
    long frames = -1;
};

WavInfo wav_info(std::string const& path) {
    std::string out;
    WavInfo w;
    if (testsupport::run_python("tracker/wav_probe.py", {"info", path}, &out) != 0) return w;
    std::istringstream(out) >> w.channels >> w.width >> w.rate >> w.frames;
    return w;
}

u32 le32(std::vector<u8> const& b, size_t at) {
    return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}

// A song whose only sound is one sine tone: connection 7 with three silent operators.
Song pure_tone(char const* note) {
    Song s;
    Instrument tone;
    tone.con = 7;
    for (int i = 0; i < 4; ++i) {
        Operator& o = tone.ops[i];
        o = Operator{};
        o.mul = 1;
        o.tl = i == 3 ? 0 : 127;
        o.ar = 31;
        o.rr = 15;
    }
    s.instruments[0] = tone;
    Cell& c = s.patterns[0].at(0, 0);
    parse_note(note, c.note);
    c.instrument = 1;
    return s;
}

double measured_pitch(char const* note, std::string const& path) {
    std::string err;
    EXPECT_TRUE(export_wav(pure_tone(note), path, 1.0, err)) << err;
    std::string out;
    EXPECT_EQ(testsupport::run_python("tracker/wav_probe.py", {"pitch", path, "8192"}, &out), 0);
    return std::atof(out.c_str());
}

}  // namespace

TEST(Pitch, NotesPlayAtTheirFrequencies) {
    testsupport::TempDir dir;
    EXPECT_NEAR(measured_pitch("A-4", dir.file("a4.wav")), 440.0, 1.5);
    EXPECT_NEAR(measured_pitch("C-2", dir.file("c2.wav")), 65.41, 0.5);
}

TEST(WavExport, HeaderAndLength) {
    testsupport::TempDir dir;
    std::string err;
    std::string one = dir.file("one.wav");
    ASSERT_TRUE(export_wav(demo_song(), one, 1.0, err)) << err;
    WavInfo w = wav_info(one);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.width, 2);
    EXPECT_EQ(w.rate, 55930);
    EXPECT_EQ(w.frames, 57344);  // 14 blocks of 4096, the first multiple at or past 55,930
    std::vector<u8> bytes = testsupport::read_bytes(one);
    ASSERT_EQ(bytes.size(), 44u + 57344 * 4);
    EXPECT_EQ(le32(bytes, 4), 57344u * 4 + 36);
    EXPECT_EQ(le32(bytes, 28), 0x369E8u);
    EXPECT_EQ(le32(bytes, 40), 57344u * 4);

    std::string zero = dir.file("zero.wav");
    ASSERT_TRUE(export_wav(demo_song(), zero, 0.0, err)) << err;
    EXPECT_EQ(wav_info(zero).frames, 0);
    EXPECT_EQ(testsupport::read_bytes(zero).size(), 44u);
    ASSERT_TRUE(export_wav(demo_song(), zero, -3.0, err)) << err;
    EXPECT_EQ(wav_info(zero).frames, 0);
}

// A song that passes the end of its order list after 3 seconds: the blocks up to that point,
// then 26 blocks of fading tail, whether the song restarts or stops.
TEST(WavExport, EndsAfterTheSongWithATail) {
    testsupport::TempDir dir;
    for (int restart : {-1, 0}) {
        Song s;
        s.patterns[0].resize(25);
        s.patterns[0].at(0, 0).note = 49;
        s.patterns[0].at(0, 0).instrument = 1;
        s.restart = restart;
        std::string path = dir.file("end.wav");
        std::string err;
        ASSERT_TRUE(export_wav(s, path, 600.0, err)) << err;
        // Tick 151 (row 25) at ceil(150 x 35795.4525) = 5369318 falls in block 40.
        EXPECT_EQ(wav_info(path).frames, (41 + 26) * 4096) << restart;
    }
}

// The export says when its length ended the file before the song did: a song that never passes
// the end of its order list (its last row jumps back with B) is always cut; one that ends within
// the length is not, even where the length cuts its fading tail.
TEST(WavExport, SaysWhenTheLengthCutTheSong) {
    testsupport::TempDir dir;
    Song ends;  // passes the end of its order list after 3 seconds, in block 40
    ends.patterns[0].resize(25);
    ends.patterns[0].at(0, 0).note = 49;
    ends.patterns[0].at(0, 0).instrument = 1;
    Song loops = ends;
    loops.patterns[0].at(24, 1).effect[0] = 'B';
    struct Case {
        Song const* song;
        double seconds;
        bool cut;
        long frames;
    } const cases[] = {{&ends, 600, false, (41 + 26) * 4096}, {&ends, 4, false, 55 * 4096},
                       {&ends, 1, true, 14 * 4096},          {&loops, 5, true, 69 * 4096},
                       {&ends, 0, true, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.seconds);
        std::string const path = dir.file("cut.wav");
        std::string err;
        bool cut = !c.cut;
        ASSERT_TRUE(export_wav(*c.song, path, c.seconds, err, nullptr, &cut)) << err;
        EXPECT_EQ(cut, c.cut);
        EXPECT_EQ(testsupport::read_bytes(path).size(), 44u + 4u * u64(c.frames));
    }
    EXPECT_EQ(export_cut_text(600), "the song has not ended after 600 seconds: the file is cut there");
    EXPECT_EQ(export_cut_text(0.5), "the song has not ended after 0.5 seconds: the file is cut there");
    EXPECT_EQ(export_cut_text(1), "the song has not ended after 1 second: the file is cut there");
}

TEST(WavExport, RefusesLengthsPastTheSizeFields) {
    testsupport::TempDir dir;
    std::string path = dir.file("long.wav");
    ASSERT_TRUE(testsupport::write_text(path, "previous"));
    std::string err;
    for (double seconds : {19198.0, 1e300, HUGE_VAL}) {
        EXPECT_FALSE(export_wav(demo_song(), path, seconds, err)) << seconds;
        EXPECT_EQ(err, "too long for a wav file");
    }
    EXPECT_EQ(testsupport::read_text(path), "previous");
}

// An export that fails part way (a full disk) keeps the previous file and leaves no temporary.
TEST(WavExport, FailedWriteKeepsThePreviousFile) {
    testsupport::TempDir dir;
    std::string path = dir.file("take.wav");
    ASSERT_TRUE(testsupport::write_text(path, "previous take"));
    std::string err;
    {
        testsupport::FileSizeLimit limit(20000);
        EXPECT_FALSE(export_wav(demo_song(), path, 1.0, err));
    }
    EXPECT_EQ(err, "write failed: " + path + ": File too large; the old file is kept");
    EXPECT_EQ(testsupport::read_text(path), "previous take");
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"take.wav"});
}

// A write that fails ends the export at that block, not at the end of the song: with room for
// the header and three blocks of the ten-minute export, the fourth block's write fails, and
// finish says why.
TEST(WavExport, StopsAtTheFirstFailedWrite) {
    testsupport::TempDir dir;
    std::string path = dir.file("take.wav"), err;
    WavExport wav;
    int blocks = 0;
    bool finished = true;
    {
        testsupport::FileSizeLimit limit(44 + 3 * 4096 * 4 + 100);
        ASSERT_TRUE(wav.open(demo_song(), path, 600.0, err)) << err;
        while (wav.step(1) && blocks < 100000) ++blocks;
        finished = wav.finish(err);
    }
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(wav.frames(), 3u * 4096);
    EXPECT_FALSE(finished);
    EXPECT_EQ(err, "write failed: " + path + ": " + std::strerror(EFBIG));
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{});
}

TEST(WavExport, FileErrors) {
    testsupport::TempDir dir;
    std::string nowhere = dir.file("missing/out.wav");
    std::string err;
    EXPECT_FALSE(export_wav(demo_song(), nowhere, 1.0, err));
    EXPECT_EQ(err, "cannot write " + nowhere + ": " + std::strerror(ENOENT));

    std::string path = dir.file("keep.wav");
    ASSERT_TRUE(testsupport::write_text(path, "old"));
    ASSERT_TRUE(export_wav(demo_song(), path, 0.1, err)) << err;
    EXPECT_EQ(wav_info(path).frames, 2 * 4096);
    int files = 0;
    for (auto const& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, 1);
}
