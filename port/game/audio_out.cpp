/*
 * Feeds sound frames to an output while steering how much is waiting there. Each call measures the
 * queue, primes it with silence when it is new or has run dry, decides whether to drop the frame,
 * and adjusts the playback rate. A set sink takes the place of the stream, and with neither
 * nothing happens.
 */
#include "game/audio_out.h"

#include <algorithm>
#include <vector>

namespace {

class StreamSink : public AudioSink {
public:
    explicit StreamSink(SDL_AudioStream* s) : s_(s) {}
    int queued_bytes() override { return SDL_GetAudioStreamQueued(s_); }
    void put(void const* data, int bytes) override { SDL_PutAudioStreamData(s_, data, bytes); }
    void set_frequency_ratio(float r) override { SDL_SetAudioStreamFrequencyRatio(s_, r); }
    void clear() override { SDL_ClearAudioStream(s_); }

private:
    SDL_AudioStream* s_;
};

}  // namespace

void AudioOut::queue(s16 const* samples, size_t count) {
    StreamSink stream_sink(stream);
    AudioSink* out = sink ? sink : stream ? &stream_sink : nullptr;
    if (!out) return;
    // Four bytes make one stereo sample pair: 13420 bytes are 3355 pairs, about 60 ms at 55930 Hz.
    double queued_ms = std::max(0, out->queued_bytes()) * 0.25 * 1000.0 / rate;
    bool prime = !primed;
    if (primed) {
        frames += 1;
        sum_ms += queued_ms;
        min_ms = std::min(queued_ms, min_ms);
        if (queued_ms <= 0) {
            dry += 1;
            prime = true;
        } else if (queued_ms > 150) {
            dropping = true;
        }
    }
    if (prime) {
        size_t n = static_cast<size_t>(rate) * 60 / 1000;
        std::vector<u8> silence(4 * n, 0);
        out->put(silence.data(), static_cast<int>(silence.size()));
        queued_ms += 60;
        primed = true;
        level_ms = 60;
        if (queued_ms > 150) dropping = true;
    }
    bool push = true;
    if (dropping) {
        // Dropping starts above 150 ms but ends below 75, so it does not flicker around one limit.
        if (queued_ms < 75) {
            dropping = false;
        } else {
            dropped += 1;
            push = false;
        }
    }
    size_t whole = count / 2 * 2;
    if (push && whole > 0) out->put(samples, static_cast<int>(whole * sizeof(s16)));
    level_ms += (queued_ms - level_ms) * 0.05;
    // A smoothed level of 90 ms gives 30 / 60 * 0.005, a ratio of 1.0025.
    double r = (level_ms - 60) / 60 * 0.005;
    out->set_frequency_ratio(r < -0.005 ? 0.995f : r > 0.005 ? 1.005f : static_cast<float>(1 + r));
}

void AudioOut::clear() {
    if (sink) sink->clear();
    else if (stream) SDL_ClearAudioStream(stream);
    primed = false;
    dropping = false;
}
