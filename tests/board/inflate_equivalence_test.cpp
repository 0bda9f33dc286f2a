// inflate_raw against the bit-at-a-time decoder of reference_inflate.cpp: zlib streams of every
// level and strategy, with sync flushes (stored blocks at odd bit offsets), then the same
// streams damaged (bytes changed, cut short, garbage) and under output limits around their
// sizes: the same verdict and the same bytes out, limit + 1 included.
#include "reference_inflate.h"

#include "board/romzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

// Window bits of -15 ask zlib for raw DEFLATE without header or checksum. flush_every must not be
// 0, or pos would never advance; SIZE_MAX gives one call without flushes.
std::vector<u8> deflate_raw(std::vector<u8> const& data, int level, int strategy, size_t flush_every) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    // The output buffer is never refilled, so the whole stream has to fit; the addition to
    // compressBound leaves room for the blocks that sync flushes insert.
    std::vector<u8> out(compressBound(data.size()) + data.size() / 50 + 4096);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    size_t pos = 0;
    // The body runs at least once, so that empty data still gets its Z_FINISH and yields a
    // complete stream.
    do {
        size_t n = std::min(flush_every, data.size() - pos);
        z.next_in = const_cast<u8*>(data.data() + pos);
        z.avail_in = static_cast<uInt>(n);
        pos += n;
        EXPECT_NE(deflate(&z, pos == data.size() ? Z_FINISH : Z_SYNC_FLUSH), Z_STREAM_ERROR);
    } while (pos < data.size());
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Runs, literals, near repeats (short distances too) and noise.
std::vector<u8> sample(std::mt19937& rng, size_t n) {
    std::vector<u8> v;
    while (v.size() < n) {
        switch (rng() % 4) {
        case 0: v.insert(v.end(), 1 + rng() % 300, u8(rng())); break;
        case 1:
            if (!v.empty()) {
                // Half of the repeats reach back at most 8 bytes. The others may go up to 40000,
                // beyond DEFLATE's 32768-byte window, so some cannot be coded as matches.
                size_t dist = 1 + rng() % std::min<size_t>(v.size(), rng() % 2 ? 8 : 40000);
                // The source moves along as v grows, so a repeat longer than its distance overlaps
                // itself: distance 2 after "ab" gives "ababab".
                for (size_t i = 0, len = 3 + rng() % 300; i < len; i++) v.push_back(v[v.size() - dist]);
            }
            break;
        case 2:
            for (int i = 0; i < 100; i++) v.push_back(u8("ramp kick grind "[rng() % 16]));
            break;
        default:
            for (int i = 0; i < 50; i++) v.push_back(u8(rng()));
            break;
        }
    }
    v.resize(n);
    return v;
}

// Compares the output even when both decoders reject the stream, so the bytes produced before a
// fault must agree too. A failed ASSERT leaves only this function, so callers have to check
// HasFatalFailure.
void expect_same(std::vector<u8> const& stream, size_t expected, size_t limit, std::string const& what) {
    std::vector<u8> got, want;
    bool ok = inflate_raw(stream.data(), stream.size(), got, expected, limit);
    bool want_ok = reference::inflate_raw(stream.data(), stream.size(), want, expected, limit);
    ASSERT_EQ(ok, want_ok) << what;
    ASSERT_EQ(got.size(), want.size()) << what;
    ASSERT_TRUE(got == want) << what;
}

TEST(InflateEquivalence, StreamsDamagedStreamsAndLimitsDecodeAsTheBitAtATimeDecoder) {
    // The fixed seed makes failures repeatable. All draws share this generator, so adding or
    // removing one changes every later case.
    std::mt19937 rng(17);
    struct Mode {
        int level, strategy;
    };
    Mode const modes[] = {{0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY},
                          {9, Z_DEFAULT_STRATEGY}, {6, Z_FIXED},            {6, Z_HUFFMAN_ONLY},
                          {6, Z_RLE},              {9, Z_FILTERED}};
    for (Mode m : modes) {
        for (size_t n : {size_t(0), size_t(1), size_t(700), size_t(150000)}) {
            std::vector<u8> data = sample(rng, n);
            size_t flush = rng() % 2 ? SIZE_MAX : 1 + rng() % 20000;
            std::vector<u8> stream = deflate_raw(data, m.level, m.strategy, flush);
            std::string what = "level " + std::to_string(m.level) + " strategy " + std::to_string(m.strategy) +
                               " size " + std::to_string(n);
            std::vector<u8> out;
            ASSERT_TRUE(inflate_raw(stream.data(), stream.size(), out, n)) << what;
            ASSERT_TRUE(out == data) << what;
            // The min keeps n - 1 from wrapping when n is 0. For n = 700 the limits are 0, 350,
            // 699, 700 and 701.
            for (size_t limit : {size_t(0), n / 2, n - std::min<size_t>(n, 1), n, n + 1})
                expect_same(stream, rng() % 2 ? n : 0, limit, what + " limit " + std::to_string(limit));
            for (int k = 0; k < 12; k++) {
                std::vector<u8> bad = stream;
                if (bad.empty()) break;
                // Each kind of damage comes round three times: one flipped bit, a cut that always
                // removes at least one byte, scattered overwrites from a random start, and
                // complete noise of the same length.
                switch (k % 4) {
                case 0: bad[rng() % bad.size()] ^= u8(1 << (rng() % 8)); break;
                case 1: bad.resize(rng() % bad.size()); break;
                case 2:
                    for (size_t i = rng() % bad.size(); i < bad.size(); i += 1 + rng() % 64) bad[i] = u8(rng());
                    break;
                default:
                    for (u8& b : bad) b = u8(rng());
                    break;
                }
                expect_same(bad, n, SIZE_MAX, what + " damage " + std::to_string(k));
                if (HasFatalFailure()) return;
            }
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
