// Speech chip: the READY handshake, speak-external buffering, frames packed by a python
// script, the pitch of voiced speech measured by python, commands without a speech ROM.
#include "board/soundchips.h"
#include "board/tms5220.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Frames bit-packed by the python script.
std::vector<u8> pack(std::vector<std::string> const& frames) {
    std::vector<std::string> args{"pack"};
    args.insert(args.end(), frames.begin(), frames.end());
    std::string out;
    EXPECT_EQ(testsupport::run_python("board/tms_lpc.py", args, &out), 0);
    std::vector<u8> bytes;
    for (size_t i = 0; i + 1 < out.size() && std::isxdigit(u8(out[i])); i += 2)
        bytes.push_back(u8(std::stoi(out.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Runs the chip at one chip clock per sound-CPU cycle, so that every count below is in chip
// clocks, and keeps its output samples (one per 80 clocks).
class Speech : public ::testing::Test {
protected:
    Tms5220 tms;
    long clocks = 0;
    std::vector<s16> samples;

    Speech() { tms.clock = Tms5220::SOUND_CPU_HZ; }

    void tick(long n = 1) {
        for (long i = 0; i < n; i++) {
            tms.advance(1);
            if (++clocks % 80 == 0) samples.push_back(tms.last_sample());
        }
    }
    // Latches a byte, asserts the strobe and waits for READY (at most `limit` clocks);
    // returns the clocks waited, or -1.
    long send(u8 b, long limit = 100000) {
        tms.data_w(b);
        tms.wsq_w(0);
        long n = 0;
        while (tms.readyq() && n < limit) tick(), n++;
        tms.wsq_w(1);
        return tms.readyq() ? -1 : n;
    }
};

std::string const VOICED = "12,0,20,16,16,8,8,8,8,8,4,4,4";  // pitch index 20: 34 samples
std::string const REPEAT = "12,1,20";

TEST_F(Speech, ReadyAnswersSixteenClocksAfterTheStrobe) {
    EXPECT_FALSE(tms.readyq());
    tms.data_w(0x60);
    tick(100);
    EXPECT_FALSE(tms.readyq()) << "nothing happens before the strobe";
    tms.wsq_w(0);
    EXPECT_TRUE(tms.readyq());
    tick(15);
    EXPECT_TRUE(tms.readyq());
    tick(1);
    EXPECT_FALSE(tms.readyq());
    tms.wsq_w(1);
    EXPECT_FALSE(tms.readyq()) << "releasing the strobe does nothing";
    for (int i = 1; i <= 8; i++) {
        EXPECT_EQ(send(0x00), 16) << "byte " << i;
        EXPECT_FALSE(tms.talk_status()) << "bytes 1-8 are buffered";
    }
    EXPECT_EQ(send(0x00), 16);
    EXPECT_TRUE(tms.talk_status()) << "the ninth byte starts speech";
}

TEST(SpeechClock, ReadyDelayIsInChipClocksAtTheBoardRate) {
    for (double hz : {625000.0, 5000000.0 / 3 * 0.5}) {
        Tms5220 tms;
        tms.clock = hz;
        tms.data_w(0x60);
        tms.wsq_w(0);
        int cycles = 0;
        while (tms.readyq() && cycles < 1000) tms.advance(1), cycles++;
        double want = 16 / (hz / Tms5220::SOUND_CPU_HZ);
        EXPECT_NEAR(cycles, want, 1.0) << hz;
    }
}

TEST_F(Speech, FullFifoHoldsReadyUntilAByteIsConsumed) {
    send(0x60);
    for (int i = 0; i < 16; i++) ASSERT_EQ(send(0xAA), 16) << i;
    long waited = send(0xAA, 200000);
    EXPECT_GT(waited, 1000) << "the seventeenth byte waits for the first frame read";
    EXPECT_GT(waited, 0);
    EXPECT_TRUE(tms.talk_status());
}

TEST_F(Speech, VoicedFramesSpeakAtTheirPitchAndAStopFrameEndsSpeech) {
    struct Case {
        int index, period;  // pitch index and its period in samples
    };
    for (Case c : {Case{20, 34}, Case{45, 80}}) {
        SCOPED_TRACE(c.index);
        tms.reset();
        samples.clear();
        clocks = 0;
        std::string p = std::to_string(c.index);
        std::vector<std::string> frames{"12,0," + p + ",16,16,8,8,8,8,8,4,4,4"};
        for (int i = 0; i < 30; i++) frames.push_back("12,1," + p);
        frames.push_back("15");
        std::vector<u8> bytes = pack(frames);
        ASSERT_GT(bytes.size(), 16u);
        send(0x60);
        for (u8 b : bytes) ASSERT_GE(send(b), 0);
        long limit = clocks + 400000;
        while (tms.talk_status() && clocks < limit) tick();
        EXPECT_FALSE(tms.talk_status()) << "the stop frame ends speech";
        size_t end = samples.size();
        tick(80 * 50);
        for (size_t i = end; i < samples.size(); i++) ASSERT_EQ(samples[i], -1) << "idle output";

        // The speech lies between the idle stretches; its middle must be loud and periodic.
        size_t first = 0;
        while (first < end && samples[first] == -1) first++;
        ASSERT_GT(end - first, 31u * 200 / 2);
        std::vector<s16> middle(samples.begin() + long(first + 1000), samples.begin() + long(first + 4000));
        long peak = 0;
        for (s16 v : middle) peak = std::max<long>(peak, std::abs(v));
        EXPECT_GT(peak, 500);
        testsupport::TempDir dir;
        std::vector<u8> raw(middle.size() * 2);
        std::memcpy(raw.data(), middle.data(), raw.size());
        ASSERT_TRUE(testsupport::write_bytes(dir.file("speech.raw"), raw));
        std::string out;
        ASSERT_EQ(testsupport::run_python("board/tms_lpc.py", {"pitch", dir.file("speech.raw")}, &out), 0);
        EXPECT_EQ(std::stoi(out), c.period);
    }
}

// Three frames fill exactly nine bytes. The FIFO empties as the third frame is read, but only
// the frame boundary looks at it: speech run dry ends where a stop frame read fourth ends it.
TEST_F(Speech, SpeechRunningDryEndsWhereAStopFrameReadFourthEndsIt) {
    auto end_of = [&](std::vector<std::string> frames) {
        tms.reset();
        samples.clear();
        clocks = 0;
        std::vector<u8> bytes = pack(frames);
        send(0x60);
        for (u8 b : bytes) EXPECT_GE(send(b), 0);
        EXPECT_TRUE(tms.talk_status());
        long limit = clocks + 400000;
        while (tms.talk_status() && clocks < limit) tick();
        EXPECT_FALSE(tms.talk_status());
        return clocks;
    };
    ASSERT_EQ(pack({VOICED, REPEAT, REPEAT}).size(), 9u);
    long dry = end_of({VOICED, REPEAT, REPEAT});
    long stop = end_of({VOICED, REPEAT, REPEAT, "15"});
    EXPECT_EQ(dry, stop);
}

TEST_F(Speech, SpeakWithoutASpeechRomIsSilentAndEnds) {
    send(0x50);
    EXPECT_TRUE(tms.talk_status());
    tick(80 * 450);
    EXPECT_FALSE(tms.talk_status());
    for (s16 v : samples) ASSERT_TRUE(v == 0 || v == -1) << v;
}

TEST_F(Speech, CommandWrittenWhileAnotherWaitsHoldsReadyUntilSpeechEnds) {
    send(0x50);
    EXPECT_GE(send(0x10), 0) << "read byte waits for the end of speech, READY does not";
    EXPECT_TRUE(tms.talk_status());
    long waited = send(0x20, 200000);
    EXPECT_FALSE(tms.talk_status());
    EXPECT_GT(waited, 16 * 10) << "READY came back only after speech ended";
    EXPECT_EQ(send(0x00), 16) << "nothing waits any more";
}

TEST_F(Speech, ResetCommandKeepsClockAndLatch) {
    send(0x60);
    for (int i = 0; i < 9; i++) send(0x55);
    EXPECT_TRUE(tms.talk_status());
    send(0x70);  // in speak-external mode this is a FIFO byte, not a command
    EXPECT_TRUE(tms.talk_status());
    tms.reset();
    EXPECT_FALSE(tms.talk_status());
    EXPECT_FALSE(tms.readyq());
    EXPECT_EQ(tms.data, 0x70);
    EXPECT_EQ(tms.clock, Tms5220::SOUND_CPU_HZ);
}

TEST(SpeechInMix, SpeechIsHeardOnBothSides) {
    SoundChips chips;
    chips.reset();
    chips.mixer_w(0xFF);
    std::vector<std::string> frames{VOICED};
    for (int i = 0; i < 10; i++) frames.push_back(REPEAT);
    std::vector<u8> bytes = pack(frames);
    bytes.insert(bytes.begin(), 0x60);
    for (u8 b : bytes) {
        chips.tms_data_w(b);
        chips.tms_wsq_w(0);
        while (chips.tms_readyq()) chips.sync(chips.cycle + 1);
        chips.tms_wsq_w(1);
    }
    chips.sync(chips.cycle + 200000);
    std::vector<s16> pcm(chips.queued_frames() * 2);
    chips.take_samples(pcm.data(), pcm.size() / 2);
    long loud = 0;
    for (size_t i = 0; i < pcm.size(); i += 2) {
        ASSERT_EQ(pcm[i], pcm[i + 1]);
        if (std::abs(pcm[i]) > 100) loud++;
    }
    EXPECT_GT(loud, 1000);
}

}  // namespace
