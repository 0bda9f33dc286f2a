// The audio queue on a recording stand-in stream whose queue the test drains like a device,
// then five seconds on SDL's dummy audio driver; and the run control record.
#include "game/audio_out.h"
#include "game/run_control.h"
#include "sdl_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks how AudioOut fills, drops and paces its output, and how RunControl limits speed and hands
// out single steps. The recorder stands in as the sink: it logs the size of each put and adds it
// to a byte count that nothing drains by itself, so a test sets the queue's level by hand between
// calls to queue. The last audio test uses a real SDL stream instead, paced by the clock.
struct Recorder : AudioSink {
    int queued = 0;  // bytes
    std::vector<int> puts;
    float ratio = 1;
    int queued_bytes() override { return queued; }
    void put(void const*, int bytes) override {
        puts.push_back(bytes);
        queued += bytes;
    }
    void set_frequency_ratio(float r) override { ratio = r; }
    void clear() override { queued = 0; }
    // Whole stereo frames of 4 bytes at 55930 Hz: 149 ms gives 8333 frames, 33332 bytes.
    void set_ms(double ms) { queued = static_cast<int>(ms * 55930 / 1000) * 4; }
};

// 930 stereo pairs, 1860 values or 3720 bytes, last about 16.6 ms.
std::vector<s16> const FRAME(930 * 2, 100);

TEST(AudioQueue, PrimingDryAndDropping) {
    Recorder rec;
    AudioOut a;
    a.sink = &rec;
    a.queue(FRAME.data(), FRAME.size());
    // An empty queue is primed with 3355 frames, about 60 ms, before the samples. This first call
    // is not counted in frames.
    EXPECT_EQ(rec.puts, (std::vector<int>{3355 * 4, 930 * 4}));
    EXPECT_EQ(a.frames, 0u);
    EXPECT_TRUE(a.primed);

    rec.queued = 0;  // ran dry: counted, primed again before the samples
    rec.puts.clear();
    a.queue(FRAME.data(), FRAME.size());
    EXPECT_EQ(a.dry, 1u);
    EXPECT_EQ(a.frames, 1u);
    EXPECT_EQ(rec.puts, (std::vector<int>{3355 * 4, 930 * 4}));

    // Dropping has hysteresis: it starts between 149 and 151 ms and ends only between 75.1 and
    // 74.9 ms, so 120 ms drops here while 100 ms pushes after the recovery. The order of the steps
    // matters.
    struct Step { double ms; bool pushed; bool dropping; } const steps[] = {
        {149, true, false}, {151, false, true}, {120, false, true}, {75.1, false, true}, {74.9, true, false}, {100, true, false},
    };
    for (Step const& s : steps) {
        rec.set_ms(s.ms);
        rec.puts.clear();
        u64 dropped = a.dropped;
        a.queue(FRAME.data(), FRAME.size());
        EXPECT_EQ(!rec.puts.empty(), s.pushed) << s.ms;
        EXPECT_EQ(a.dropping, s.dropping) << s.ms;
        EXPECT_EQ(a.dropped, dropped + (s.pushed ? 0 : 1)) << s.ms;
    }
    // The dry call and the six steps; calls that dropped their samples count too.
    EXPECT_EQ(a.frames, 7u);
    EXPECT_NEAR(a.min_ms, 0, 1e-9);

    a.clear();
    EXPECT_EQ(rec.queued, 0);
    EXPECT_FALSE(a.primed || a.dropping);
    // With neither sink nor stream, queue counts nothing, and the mean of no frames is 0.
    AudioOut none;
    none.queue(FRAME.data(), FRAME.size());
    EXPECT_EQ(none.frames, 0u);
    EXPECT_EQ(none.mean_ms(), 0);
}

TEST(AudioQueue, RateFollowsTheSmoothedLevelWithinLimits) {
    // Above 120 ms the ratio stops at its limit; the lower limit lies below an empty queue.
    struct Case { double ms; float lo, hi; } const cases[] = {
        {149, 1.005f, 1.005f}, {120, 1.0049f, 1.005f}, {60, 0.9999f, 1.0001f}, {10, 0.99582f, 0.99584f}};
    // The ratio moves by 0.005 per 60 ms away from 60 ms: at 10 ms it is 1 - 0.005 * 50 / 60 =
    // 0.99583.
    for (Case const& c : cases) {
        Recorder rec;
        AudioOut a;
        a.sink = &rec;
        for (int i = 0; i < 400; ++i) {
            a.queue(FRAME.data(), FRAME.size());
            // Overwrites what queue just added, so the next call sees exactly this level; 400
            // calls let the smoothed level settle.
            rec.set_ms(c.ms);
        }
        EXPECT_NEAR(a.level_ms, c.ms, 0.5) << c.ms;
        EXPECT_GE(rec.ratio, c.lo - 1e-6f) << c.ms;
        EXPECT_LE(rec.ratio, c.hi + 1e-6f) << c.ms;
    }
}

TEST(AudioQueue, FiveSecondsOnTheDummyDriver) {
    gametest::SdlSession sdl(SDL_INIT_AUDIO);
    ASSERT_TRUE(sdl.ok);
    SDL_AudioSpec spec{SDL_AUDIO_S16, 2, 55930};
    SDL_AudioStream* s = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    // SDL opens the device stream paused; without this nothing would drain.
    SDL_ResumeAudioStreamDevice(s);
    AudioOut a;
    a.stream = s;
    u64 start = SDL_GetTicksNS();
    for (int frame = 0; frame < 300; ++frame) {  // 300 machine frames at 16.64 ms
        a.queue(FRAME.data(), FRAME.size());
        // Due times count from the start, so one late wake-up does not delay the later frames.
        u64 due = start + static_cast<u64>(frame + 1) * 16640000;
        u64 now = SDL_GetTicksNS();
        if (due > now) SDL_DelayNS(due - now);
    }
    EXPECT_EQ(a.frames, 299u);
    EXPECT_LT(a.dropped, 30u);
    EXPECT_GT(a.mean_ms(), 0);
    EXPECT_LT(a.mean_ms(), 160);
    SDL_DestroyAudioStream(s);
}

TEST(RunControlRecord, SpeedClampAndSingleSteps) {
    RunControl rc;
    for (auto [set, used] : {std::pair{20.0f, 8.0f}, {0.01f, 0.05f}, {2.5f, 2.5f}, {NAN, 1.0f}, {-INFINITY, 1.0f}}) {
        rc.speed = set;
        EXPECT_FLOAT_EQ(rc.speed_used(), used) << set;
        // NaN never equals itself, hence the separate test.
        EXPECT_TRUE(rc.speed == set || (std::isnan(set) && std::isnan(rc.speed)));  // the record keeps it
    }
    rc.step_frames = 10;
    EXPECT_FALSE(rc.take_step());  // not paused: the count waits
    EXPECT_EQ(rc.step_frames, 10u);
    rc.paused = true;
    int run = 0;
    while (rc.take_step()) ++run;
    EXPECT_EQ(run, 10);
    rc.step_frames = 0xFFFFFFFF;  // a negative count runs nothing
    EXPECT_FALSE(rc.take_step());
}

}  // namespace
