// inflate_raw against zlib's inflate on the same 4 MiB: graphics-like data (runs and repeated
// tiles), text-like data and noise, deflated by zlib at level 9. The "ratio" counter of
// BM_Ratio is inflate_raw's time over zlib's.
#include "board/romzip.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <random>

namespace {

// Builds the data from randomly chosen pieces of four kinds. The seed is fixed, so each run of the
// program measures the same bytes.
std::vector<u8> sample_data() {
    std::mt19937 rng(1);
    std::vector<u8> v;
    v.reserve(4 << 20);
    while (v.size() < (4u << 20)) {
        switch (rng() % 4) {
        case 0: v.insert(v.end(), 64 + rng() % 512, static_cast<u8>(rng() % 4)); break;  // runs
        case 1: {  // a repeat of something recent
            // Capped at what exists so far: on an empty vector n is 0 and nothing is copied.
            size_t n = std::min<size_t>(v.size(), 16 + rng() % 256);
            // The source ends at or before the old end, so the copy reads no byte it has just
            // added. With 10,000 bytes, n = 100 and a random 500, it starts at 9,400. The extra
            // step back is taken only when there is room for it, which keeps `from` from going
            // below zero.
            size_t from = v.size() - n - (v.size() > n + 4096 ? rng() % 4096 : 0);
            for (size_t i = 0; i < n; ++i) v.push_back(v[from + i]);
            break;
        }
        case 2:
            // Picks single letters at random from the 20 in the string, not whole words, so this
            // part compresses through its small alphabet more than through repeats.
            for (int i = 0; i < 200; ++i) v.push_back(static_cast<u8>("kick jump ramp park "[rng() % 20]));
            break;
        default:
            for (int i = 0; i < 64; ++i) v.push_back(static_cast<u8>(rng()));
            break;
        }
    }
    // The last piece can overshoot, so the surplus is cut off.
    v.resize(4 << 20);
    return v;
}

struct Sample {
    std::vector<u8> raw, packed;
    Sample() : raw(sample_data()) {
        z_stream z{};
        // Negative window bits make zlib write a bare deflate stream, without its header and
        // checksum, over a 32 KiB window. The -15 in zlibs() has to match.
        deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // Room for the worst case, so that a single deflate call with Z_FINISH can write the whole
        // stream.
        packed.resize(compressBound(raw.size()));
        z.next_in = raw.data();
        z.avail_in = static_cast<uInt>(raw.size());
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
    }
};

// Built at the first call and then kept, so both decoders work on the same packed bytes.
Sample const& sample() {
    static Sample const s;
    return s;
}

bool ours(std::vector<u8>& out) {
    Sample const& s = sample();
    return inflate_raw(s.packed.data(), s.packed.size(), out, s.raw.size());
}

bool zlibs(std::vector<u8>& out) {
    Sample const& s = sample();
    // The benchmarks keep `out` between iterations, so once it has its full size this allocates
    // nothing.
    out.resize(s.raw.size());
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<u8*>(s.packed.data());
    z.avail_in = static_cast<uInt>(s.packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // Z_STREAM_END means the whole stream was decoded into the space given; any other result
    // counts as a failure.
    return r == Z_STREAM_END;
}

template <bool (*Decode)(std::vector<u8>&)>
void BM_Decode(benchmark::State& state) {
    std::vector<u8> out;
    for (auto _ : state) {
        if (!Decode(out)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts decoded bytes, not packed ones, so the rate is output per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample().raw.size()));
}
BENCHMARK(BM_Decode<ours>)->Name("BM_InflateRaw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<zlibs>)->Name("BM_ZlibInflate")->Unit(benchmark::kMillisecond);

// Both decoders in turn on every iteration; reports the ratio of their total times.
void BM_Ratio(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    std::vector<u8> out;
    // The decoders alternate within an iteration, so a change in the machine's speed during the
    // run affects both totals about equally.
    clock::duration t_ours{}, t_zlib{};
    for (auto _ : state) {
        auto t0 = clock::now();
        ours(out);
        auto t1 = clock::now();
        zlibs(out);
        auto t2 = clock::now();
        t_ours += t1 - t0;
        t_zlib += t2 - t1;
    }
    // Below 1, inflate_raw is the faster; totals of 30 ms against 20 ms give 1.5.
    state.counters["ratio"] = std::chrono::duration<double>(t_ours) / std::chrono::duration<double>(t_zlib);
}
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
