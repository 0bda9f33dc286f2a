// The audio queue: machine sound pushed into an SDL audio stream from the main thread, held
// near 60 ms by priming with silence, dropping whole frames when it grows past 150 ms and
// nudging the playback rate by at most 0.5 %; with the statistics the debug menu shows.
#pragma once

#include "board/types.h"

#include <SDL3/SDL.h>

#include <cstddef>

// Where queued samples go: the SDL stream, or a stand-in.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual int queued_bytes() = 0;
    virtual void put(void const* data, int bytes) = 0;
    virtual void set_frequency_ratio(float ratio) = 0;
    virtual void clear() = 0;
};

struct AudioOut {
    u64 frames = 0;   // machine frames whose queue was measured
    u64 dry = 0;      // measurements that found the queue empty
    u64 dropped = 0;  // machine frames whose samples were thrown away
    double sum_ms = 0;
    double min_ms = 1e9;
    SDL_AudioStream* stream = nullptr;  // opened by the game, or none
    AudioSink* sink = nullptr;          // used in place of the stream when set
    int rate = 55930;
    bool primed = false;
    bool dropping = false;
    double level_ms = 60;

    // Queues one machine frame of interleaved stereo samples (`count` values).
    void queue(s16 const* samples, size_t count);
    // Empties the stream; the next queue step primes again.
    void clear();
    double mean_ms() const { return frames ? sum_ms / static_cast<double>(frames) : 0; }
};
