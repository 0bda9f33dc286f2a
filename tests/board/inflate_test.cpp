// inflate_raw against streams that zlib writes, and hand-built bit streams for the error
// paths; rom_crc32 against zlib's crc32.
#include "board/romzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <random>
#include <string>

namespace {

std::vector<u8> random_bytes(size_t n, u32 seed) {
    std::mt19937 rng(seed);
    std::vector<u8> v(n);
    for (u8& b : v) b = static_cast<u8>(rng());
    return v;
}

// Words from a small vocabulary with runs and long repeats: every kind of match.
std::vector<u8> repetitive_bytes(size_t n) {
    static char const* const words[] = {"kick ", "jump ", "ramp ", "park ", "town ", "\n", "0000000000"};
    std::mt19937 rng(7);
    std::vector<u8> v;
    while (v.size() < n) {
        std::string w = words[rng() % 7];
        if (rng() % 50 == 0) w.assign(300 + rng() % 2000, static_cast<char>('a' + rng() % 3));
        v.insert(v.end(), w.begin(), w.end());
    }
    v.resize(n);
    return v;
}

// Raw deflate with zlib, optionally flushing every `flush_every` bytes (each sync flush adds an
// empty stored block).
std::vector<u8> zlib_deflate(std::vector<u8> const& data, int level, int strategy, int window_bits = 15,
                             size_t flush_every = 0) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -window_bits, 8, strategy), Z_OK);
    std::vector<u8> out(compressBound(data.size()) + data.size() / 100 + 1024);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    size_t pos = 0;
    do {
        size_t chunk = flush_every ? std::min(flush_every, data.size() - pos) : data.size() - pos;
        z.next_in = const_cast<u8*>(data.data() + pos);
        z.avail_in = static_cast<uInt>(chunk);
        pos += chunk;
        int r = deflate(&z, pos == data.size() ? Z_FINISH : Z_SYNC_FLUSH);
        EXPECT_NE(r, Z_STREAM_ERROR);
    } while (pos < data.size());
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(Inflate, DecodesWhatZlibWrites) {
    struct Data {
        char const* name;
        std::vector<u8> bytes;
    };
    std::vector<Data> inputs = {{"random", random_bytes(150000, 1)},
                                {"repetitive", repetitive_bytes(300000)},
                                {"zeros", std::vector<u8>(200000, 0)},
                                {"empty", {}}};
    struct Mode {
        int level, strategy, window_bits;
        size_t flush_every;
    };
    std::vector<Mode> modes;
    for (int level = 0; level <= 9; ++level) modes.push_back({level, Z_DEFAULT_STRATEGY, 15, 0});
    for (int strategy : {Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE, Z_FILTERED}) modes.push_back({6, strategy, 15, 0});
    modes.push_back({9, Z_DEFAULT_STRATEGY, 9, 0});      // small window
    modes.push_back({6, Z_DEFAULT_STRATEGY, 15, 4099});  // many blocks, empty stored ones between

    std::vector<u8> out;
    for (Data const& d : inputs) {
        for (Mode const& m : modes) {
            SCOPED_TRACE(std::string(d.name) + " level " + std::to_string(m.level) + " strategy " +
                         std::to_string(m.strategy) + " window " + std::to_string(m.window_bits) +
                         " flush " + std::to_string(m.flush_every));
            std::vector<u8> z = zlib_deflate(d.bytes, m.level, m.strategy, m.window_bits, m.flush_every);
            ASSERT_TRUE(inflate_raw(z.data(), z.size(), out, d.bytes.size()));
            ASSERT_TRUE(out == d.bytes);
        }
    }
}

TEST(Inflate, CapacityHintDoesNotBoundTheOutput) {
    std::vector<u8> data = repetitive_bytes(100000);
    std::vector<u8> z = zlib_deflate(data, 6, Z_DEFAULT_STRATEGY);
    for (size_t expected : {size_t{0}, size_t{10}, size_t{1000000}}) {
        std::vector<u8> out{1, 2, 3};
        EXPECT_TRUE(inflate_raw(z.data(), z.size(), out, expected));
        EXPECT_TRUE(out == data) << expected;
    }
}

TEST(Inflate, EveryProperPrefixOfAStreamFails) {
    for (int level : {0, 1, 9}) {
        std::vector<u8> data = repetitive_bytes(3000);
        std::vector<u8> z = zlib_deflate(data, level, Z_DEFAULT_STRATEGY);
        std::vector<u8> out;
        for (size_t n = 0; n < z.size(); ++n) ASSERT_FALSE(inflate_raw(z.data(), n, out, 0)) << level << " " << n;
    }
}

TEST(Inflate, OutputLimitStopsDecodingJustPastIt) {
    std::vector<u8> data = repetitive_bytes(5000);
    for (int level : {0, 6}) {
        std::vector<u8> z = zlib_deflate(data, level, Z_DEFAULT_STRATEGY);
        std::vector<u8> out;
        EXPECT_TRUE(inflate_raw(z.data(), z.size(), out, 0, data.size()));
        EXPECT_TRUE(out == data);
        EXPECT_FALSE(inflate_raw(z.data(), z.size(), out, 0, data.size() - 1));
        EXPECT_EQ(out.size(), data.size());
        EXPECT_FALSE(inflate_raw(z.data(), z.size(), out, 0, 100));
        EXPECT_EQ(out.size(), 101u);
    }
}

// Writes a DEFLATE bit stream: fields LSB first, Huffman codes from their top bit down.
struct Bits {
    std::vector<u8> bytes;
    int used = 0;  // bits in the last byte
    Bits& put(u32 value, int n) {
        for (int i = 0; i < n; ++i) {
            if (used % 8 == 0) bytes.push_back(0), used = 0;
            bytes.back() |= static_cast<u8>(((value >> i) & 1) << used++);
        }
        return *this;
    }
    Bits& code(u32 code, int len) {
        for (int i = len - 1; i >= 0; --i) put((code >> i) & 1, 1);
        return *this;
    }
    Bits& align() {
        used = 8;
        return *this;
    }
    Bits& raw(std::vector<u8> const& b) {
        align();
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
};

// The fixed code's literal/length codes and distance codes.
Bits& fixed_sym(Bits& b, int sym) {
    if (sym < 144) return b.code(0x30 + sym, 8);
    if (sym < 256) return b.code(0x190 + sym - 144, 9);
    if (sym < 280) return b.code(sym - 256, 7);
    return b.code(0xC0 + sym - 280, 8);
}
Bits& fixed_dist(Bits& b, int sym) { return b.code(sym, 5); }

// Canonical codes for a list of lengths (RFC 1951 3.2.2).
std::vector<u32> canonical(std::vector<int> const& lengths) {
    int count[16] = {};
    for (int l : lengths) count[l]++;
    count[0] = 0;
    u32 next[16] = {};
    u32 code = 0;
    for (int bits = 1; bits < 16; ++bits) next[bits] = code = (code + count[bits - 1]) << 1;
    std::vector<u32> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s]) codes[s] = next[lengths[s]]++;
    return codes;
}

constexpr int ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A dynamic block header, written field by field so that each can be made wrong.
struct Dynamic {
    int hlit = 257, hdist = 1;
    // Code-length code: 0-15 five bits, 16 two, 17 and 18 three (complete).
    std::vector<int> cl = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 2, 3, 3};
    std::vector<std::pair<int, int>> cl_syms;  // code-length symbols with their extra bits

    // Lists the lengths of the two codes as plain code-length symbols.
    Dynamic& lengths(std::vector<int> const& lit, std::vector<int> const& dist) {
        hlit = static_cast<int>(lit.size());
        hdist = static_cast<int>(dist.size());
        for (int l : lit) cl_syms.push_back({l, 0});
        for (int l : dist) cl_syms.push_back({l, 0});
        return *this;
    }
    void write(Bits& b, bool final) const {
        b.put(final, 1).put(2, 2).put(hlit - 257, 5).put(hdist - 1, 5).put(19 - 4, 4);
        for (int i = 0; i < 19; ++i) b.put(cl[ORDER[i]], 3);
        std::vector<u32> codes = canonical(cl);
        for (auto [sym, extra] : cl_syms) {
            b.code(codes[sym], cl[sym]);
            if (sym == 16) b.put(extra, 2);
            if (sym == 17) b.put(extra, 3);
            if (sym == 18) b.put(extra, 7);
        }
    }
};

// Literal/length lengths: 257 entries or up to the highest symbol given, those given set,
// the rest 0.
std::vector<int> lit_lengths(std::vector<std::pair<int, int>> const& set) {
    std::vector<int> l(257, 0);
    for (auto [sym, len] : set) {
        if (sym >= static_cast<int>(l.size())) l.resize(sym + 1, 0);
        l[sym] = len;
    }
    return l;
}

// A dynamic block with the given codes; `syms` are its literal/length symbols, each with a
// distance symbol or -1; `zero_bits` zero bits follow.
std::vector<u8> dynamic_block(std::vector<int> const& lit, std::vector<int> const& dist,
                              std::vector<std::pair<int, int>> const& syms, int zero_bits = 32) {
    Dynamic d;
    d.lengths(lit, dist);
    Bits b;
    d.write(b, true);
    std::vector<u32> lc = canonical(lit), dc = canonical(dist);
    for (auto [s, ds] : syms) {
        b.code(lc[s], lit[s]);
        if (ds >= 0) b.code(dc[ds], dist[ds]);
    }
    return b.put(0, zero_bits).bytes;
}

struct Stream {
    char const* name;
    std::vector<u8> bytes;
    bool ok;
    std::vector<u8> out;  // expected output (when ok, or what was decoded before the fault)
};

std::vector<Stream> hand_built_streams() {
    std::vector<Stream> v;
    auto bits = [](auto&& fill) {
        Bits b;
        fill(b);
        return b.bytes;
    };

    v.push_back({"no input", {}, false, {}});
    v.push_back({"empty final stored block", bits([](Bits& b) { b.put(1, 3).raw({0, 0, 0xFF, 0xFF}); }), true, {}});
    v.push_back({"stored NLEN equal to LEN", bits([](Bits& b) { b.put(1, 3).raw({0, 0, 0, 0}); }), false, {}});
    v.push_back({"stored header cut short", bits([](Bits& b) { b.put(1, 3).raw({0, 0, 0xFF}); }), false, {}});
    v.push_back({"stored data cut short", bits([](Bits& b) { b.put(1, 3).raw({3, 0, 0xFC, 0xFF, 'a', 'b'}); }), false, {}});
    v.push_back({"stored data then junk", bits([](Bits& b) { b.put(1, 3).raw({2, 0, 0xFD, 0xFF, 'a', 'b', 0xFF}); }),
                 true, {'a', 'b'}});
    v.push_back({"fixed block with only end of block", {0x03, 0x00}, true, {}});
    v.push_back({"block type 3", bits([](Bits& b) { b.put(1, 1).put(3, 2).put(0, 16); }), false, {}});
    v.push_back({"fault after a complete block keeps its output",
                 bits([](Bits& b) { fixed_sym(fixed_sym(fixed_sym(b.put(0, 1).put(1, 2), 'A'), 'B'), 256).put(1, 1).put(3, 2); }),
                 false, {'A', 'B'}});

    // Back references in fixed blocks (distance symbols 0-3 have no extra bits).
    v.push_back({"distance 1 length 258 after one literal",
                 bits([](Bits& b) { fixed_sym(fixed_dist(fixed_sym(fixed_sym(b.put(1, 1).put(1, 2), 'z'), 285), 0), 256); }),
                 true, std::vector<u8>(259, 'z')});
    v.push_back({"overlapping copy of distance 2",
                 bits([](Bits& b) {
                     fixed_sym(fixed_dist(fixed_sym(fixed_sym(fixed_sym(b.put(1, 1).put(1, 2), 'a'), 'b'), 258), 1), 256);
                 }),
                 true, {'a', 'b', 'a', 'b', 'a', 'b'}});
    v.push_back({"distance reaching before the output",
                 bits([](Bits& b) { fixed_dist(fixed_sym(fixed_sym(b.put(1, 1).put(1, 2), 'a'), 257), 1); }), false, {'a'}});
    v.push_back({"distance into an empty output",
                 bits([](Bits& b) { fixed_dist(fixed_sym(b.put(1, 1).put(1, 2), 257), 0); }), false, {}});
    for (int sym : {286, 287})
        v.push_back({"fixed length symbol 286/287",
                     bits([sym](Bits& b) { fixed_dist(fixed_sym(fixed_sym(b.put(1, 1).put(1, 2), 'a'), sym), 0).put(0, 16); }),
                     false, {'a'}});
    for (int dsym : {30, 31})
        v.push_back({"fixed distance symbol 30/31",
                     bits([dsym](Bits& b) { fixed_dist(fixed_sym(fixed_sym(b.put(1, 1).put(1, 2), 'a'), 257), dsym).put(0, 16); }),
                     false, {'a'}});
    v.push_back({"fixed block cut before end of block", bits([](Bits& b) { fixed_sym(b.put(1, 1).put(1, 2), 'a'); }),
                 false, {'a'}});

    // Dynamic block headers.
    // Each fails while reading its header; zero bits follow, so that a fault is one of
    // content, not of input running out.
    auto dynamic = [&](char const* name, Dynamic const& d) {
        Bits b;
        d.write(b, true);
        b.put(0, 32);
        v.push_back({name, b.bytes, false, {}});
    };
    {
        Dynamic d;
        d.hlit = 287;
        dynamic("HLIT 287", d);
        d.hlit = 257;
        d.hdist = 31;
        dynamic("HDIST 31", d);
    }
    {
        Dynamic d;
        d.cl.assign(19, 0);
        d.cl[0] = d.cl[1] = d.cl[2] = 1;
        dynamic("code-length code over-subscribed", d);
        d.cl.assign(19, 0);
        d.cl[0] = 2;
        d.cl[1] = 2;
        dynamic("code-length code incomplete", d);
        d.cl.assign(19, 0);
        dynamic("code-length code all zero", d);
    }
    {
        Dynamic d;
        d.cl_syms = {{16, 0}};
        dynamic("repeat with no previous length", d);
        d.cl_syms = {{18, 127}, {18, 127}};  // 138 + 138 zeros > 258
        dynamic("zero run past the end", d);
        d.cl_syms = {{1, 0}, {18, 127}, {18, 107}, {16, 0}};  // 1 + 138 + 118 = 257, then 3 more
        dynamic("repeat past the end", d);
        d.cl_syms.clear();
        d.lengths(lit_lengths({{'a', 1}, {'b', 1}}), {1});
        dynamic("no end-of-block code", d);
    }
    {
        Dynamic d;
        d.lengths(lit_lengths({{'a', 1}, {'b', 1}, {256, 1}}), {1});
        dynamic("literal/length code over-subscribed", d);
    }
    {
        Dynamic d;
        d.lengths(lit_lengths({{'a', 2}, {256, 2}}), {1});
        dynamic("literal/length code incomplete with two symbols", d);
    }
    {
        Dynamic d;
        d.lengths(lit_lengths({{'a', 1}, {256, 1}}), {1, 1, 1});
        dynamic("distance code over-subscribed", d);
        Dynamic e;
        e.lengths(lit_lengths({{'a', 1}, {256, 1}}), {2, 2});
        dynamic("distance code incomplete with two symbols", e);
    }

    // Dynamic blocks that decode: the block's symbols follow the header.
    auto dynamic_ok = [&](char const* name, std::vector<int> const& lit, std::vector<int> const& dist,
                          std::vector<std::pair<int, int>> const& syms, bool ok, std::vector<u8> out) {
        v.push_back({name, dynamic_block(lit, dist, syms, 0), ok, std::move(out)});
    };
    dynamic_ok("only end of block, length 1", lit_lengths({{256, 1}}), {0}, {{256, -1}}, true, {});
    dynamic_ok("only end of block, length 4", lit_lengths({{256, 4}}), {0}, {{256, -1}}, true, {});
    dynamic_ok("no distance codes, literals only", lit_lengths({{'q', 1}, {256, 1}}), {0},
               {{'q', -1}, {'q', -1}, {256, -1}}, true, {'q', 'q'});
    dynamic_ok("no distance codes, then a length", lit_lengths({{'q', 1}, {257, 2}, {256, 2}}), {0},
               {{'q', -1}, {257, -1}, {256, -1}}, false, {'q'});
    dynamic_ok("single distance code of length 3", lit_lengths({{'q', 1}, {257, 2}, {256, 2}}), {3},
               {{'q', -1}, {257, 0}, {256, -1}}, true, {'q', 'q', 'q', 'q'});
    return v;
}

TEST(Inflate, HandBuiltStreams) {
    for (Stream const& s : hand_built_streams()) {
        SCOPED_TRACE(s.name);
        std::vector<u8> out{9, 9, 9};
        EXPECT_EQ(inflate_raw(s.bytes.data(), s.bytes.size(), out, 0), s.ok);
        EXPECT_EQ(out, s.out);
    }
}


// An all-zero code decodes nothing, whatever tables an earlier stream left behind: each stream
// follows a primer whose code of the same kind would decode its bits.
TEST(Inflate, AllZeroCodeMatchesNothingAfterAnotherStream) {
    struct Case {
        char const* name;
        std::vector<u8> primer, primer_out, stream, out;
    };
    std::vector<Case> cases;

    // Distance code: the primer's two 1-bit codes fill its whole table.
    std::vector<int> ab = lit_lengths({{'a', 2}, {'b', 2}, {256, 2}, {257, 2}});
    cases.push_back({"distance code all zero, after 'a', 'b' a length",
                     dynamic_block(ab, {1, 1}, {{'a', -1}, {'b', -1}, {257, 1}, {256, -1}}),
                     {'a', 'b', 'a', 'b', 'a'}, dynamic_block(ab, {0}, {{'a', -1}, {'b', -1}, {257, -1}}),
                     {'a', 'b'}});

    // Code-length code: the primer's literal/length code holds code-length symbols 0, 1, 17
    // and 18, and the stream's code-length symbols are written in it; read that way they give
    // a literal/length code of symbols 1 and 256, both one bit long, then two literals 1.
    std::vector<int> primer_lit = lit_lengths({{0, 2}, {1, 2}, {17, 2}, {18, 3}, {256, 3}});
    Bits z;
    Dynamic all_zero;
    all_zero.cl.assign(19, 0);
    all_zero.hlit = 257;
    all_zero.write(z, true);
    std::vector<u32> pc = canonical(primer_lit);
    // lengths: 0, 1, 138 + 116 zeros (to symbol 255), 1 for symbol 256, 0 for the distance
    for (auto [sym, extra] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {18, 127}, {18, 105}, {1, 0}, {0, 0}}) {
        z.code(pc[sym], primer_lit[sym]);
        if (sym == 18) z.put(extra, 7);
    }
    z.code(0, 1).code(0, 1).code(1, 1).put(0, 32);
    cases.push_back({"code-length code all zero",
                     dynamic_block(primer_lit, {0}, {{0, -1}, {1, -1}, {17, -1}, {18, -1}, {256, -1}}),
                     {0, 1, 17, 18}, z.bytes, {}});

    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> out;
        ASSERT_TRUE(inflate_raw(c.primer.data(), c.primer.size(), out, 0));
        ASSERT_EQ(out, c.primer_out);
        EXPECT_FALSE(inflate_raw(c.stream.data(), c.stream.size(), out, 0));
        EXPECT_EQ(out, c.out) << out.size() << " bytes";
    }
}

TEST(Crc32, MatchesZlib) {
    EXPECT_EQ(rom_crc32(nullptr, 0), 0u);
    u8 const check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(rom_crc32(check, sizeof check), 0xCBF43926u);
    for (size_t n : {size_t{1}, size_t{3}, size_t{255}, size_t{256}, size_t{65536}, size_t{100003}}) {
        std::vector<u8> data = random_bytes(n, static_cast<u32>(n));
        EXPECT_EQ(rom_crc32(data.data(), n), crc32(0, data.data(), static_cast<uInt>(n))) << n;
    }
}

}  // namespace
