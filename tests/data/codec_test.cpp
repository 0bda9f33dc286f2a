// The map-block codec: exact encodings, round trips through the image, and the block layout.
#include "data/leveldata.h"
#include "support/level_builder.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace testsupport;

namespace {

BlockHalf half_of(HalfTiles const& tiles, u8 zone = 0) {
    BlockHalf h;
    h.zone = zone;
    h.tiles = tiles;
    return h;
}

std::vector<u8> hex(std::initializer_list<int> bytes) {
    std::vector<u8> out;
    for (int b : bytes) out.push_back(static_cast<u8>(b));
    return out;
}

// A set with one level (town) whose block bank is 0x1400; blocks are placed by the tests.
struct CodecFixture : ::testing::Test {
    RomSet rom = make_rom_set(Fill::zero);
    MainImage image{rom};
    LevelSet levels;

    CodecFixture() {
        put_level_banks(image, 0, 0x1400, 0x2400);
        put_level_banks(image, 1, 0x2000, 0x0000);
        levels.rom = &rom;
    }

    LevelBlock decode(int level, u16 pointer, bool alt = false, bool expect_ok = true) {
        LevelBlock block;
        std::string err;
        EXPECT_EQ(levels.decode_block(block, level, pointer, alt, err), expect_ok) << err;
        last_error = err;
        return block;
    }
    std::string last_error;
};

// The search written out in full, over every reached state, as an oracle for the encoder.
std::vector<u8> reference_encode(HalfTiles const& t) {
    struct State {
        int cost = INT_MAX, length = 0, mode = 0, prev = 0;
    };
    std::vector<State> st(129 * 256);
    auto at = [&](int i, int h) -> State& { return st[i * 256 + h]; };
    auto high = [&](int i) { return t[i] >> 8; };
    auto relax = [&](int i, int h, int n, int mode, int th, int cost) {
        if (cost < at(i + n, th).cost) at(i + n, th) = {cost, n, mode, h};
    };
    at(0, 0).cost = 0;
    for (int i = 0; i < 128; ++i) {
        int max = 128 - i >= 64 ? 63 : 128 - i;
        for (int h = 0; h < 256; ++h) {
            int c = at(i, h).cost;
            if (c == INT_MAX) continue;
            for (int n = 1; n <= max; ++n) relax(i, h, n, 2, high(i + n - 1), c + 1 + 2 * n);
            if (high(i) != h) continue;
            for (int n = 1; n <= max && high(i + n - 1) == h; ++n) relax(i, h, n, 0, h, c + 1 + n);
            for (int n = 1; n <= max && t[i + n - 1] == t[i]; ++n) relax(i, h, n, 1, h, c + 2);
            for (int n = 2; i < 127 && n <= max && t[i + n - 1] == static_cast<u16>(t[i] + n - 1); ++n)
                relax(i, h, n, 3, high(i + n - 1), c + 2);
        }
    }
    int best = 0;
    for (int h = 1; h < 256; ++h)
        if (at(128, h).cost < at(128, best).cost) best = h;
    std::vector<State> runs;
    for (int i = 128, h = best; i > 0; i -= runs.back().length, h = runs.back().prev)
        runs.push_back(at(i, h));
    std::vector<u8> out;
    int g = 0;
    for (auto r = runs.rbegin(); r != runs.rend(); g += r->length, ++r) {
        out.push_back(static_cast<u8>(r->length | r->mode << 6));
        for (int k = 0; k < (r->mode == 1 || r->mode == 3 ? 1 : r->length); ++k) {
            out.push_back(static_cast<u8>(t[g + k]));
            if (r->mode == 2) out.push_back(static_cast<u8>(t[g + k] >> 8));
        }
    }
    return out;
}

}  // namespace

TEST(BlockCodec, EncodesKnownHalvesExactly) {
    HalfTiles twos = ramp_half(0x0000, 0x0101);
    struct Case {
        char const* what;
        HalfTiles tiles;
        std::vector<u8> bytes;
    } cases[] = {
        {"repeat of a low-byte word", flat_half(0x0005), hex({0x42, 0x05, 0x7F, 0x05, 0x7F, 0x05})},
        {"repeat after a high byte", flat_half(0x0123),
         hex({0x82, 0x23, 0x01, 0x23, 0x01, 0x7F, 0x23, 0x7F, 0x23})},
        {"increment runs", ramp_half(0x0100),
         hex({0x82, 0x00, 0x01, 0x01, 0x01, 0xFF, 0x02, 0xFF, 0x41})},
    };
    for (Case const& c : cases) EXPECT_EQ(LevelSet::encode_half(half_of(c.tiles)), c.bytes) << c.what;
    // Every word its own high byte: the longest half there is.
    EXPECT_EQ(LevelSet::encode_half(half_of(twos)).size(), 259u);
}

TEST_F(CodecFixture, RandomHalvesRoundTripWithinBounds) {
    std::mt19937 rng(7);
    // Halves of few distinct words and runs look like real maps; fully random ones reach the
    // upper bound.
    for (int trial = 0; trial < 300; ++trial) {
        HalfTiles top, bottom;
        int kind = trial % 3;
        for (HalfTiles* t : {&top, &bottom}) {
            u16 w = static_cast<u16>(rng());
            for (int i = 0; i < 128; ++i) {
                if (kind == 0) w = static_cast<u16>(rng());
                else if (kind == 1 && rng() % 5 == 0) w = static_cast<u16>((w & 0xFF00) | (rng() & 0xFF));
                else if (kind == 2 && rng() % 9 == 0) w = static_cast<u16>(rng() % 4 == 0 ? rng() : w + 1);
                (*t)[i] = w;
            }
        }
        std::vector<u8> te = LevelSet::encode_half(half_of(top));
        std::vector<u8> be = LevelSet::encode_half(half_of(bottom));
        ASSERT_EQ(te, reference_encode(top)) << "trial " << trial;
        ASSERT_EQ(be, reference_encode(bottom)) << "trial " << trial;
        ASSERT_LE(te.size(), 259u);
        ASSERT_LE(be.size(), 259u);
        // Never longer than the plain encoding of the builder.
        ASSERT_LE(te.size(), greedy_half(top).size());
        if (te.size() > 255) continue;  // the length byte cannot hold it
        std::vector<u8> body{0x05, 0x06, static_cast<u8>(te.size())};
        body.insert(body.end(), te.begin(), te.end());
        body.insert(body.end(), be.begin(), be.end());
        image.banked(0x1400, 0x0100, body);
        LevelBlock block = decode(0, 0x0100);
        ASSERT_EQ(block.top.tiles, top) << "trial " << trial;
        ASSERT_EQ(block.bottom.tiles, bottom) << "trial " << trial;
        ASSERT_EQ(block.raw, body);
    }
}

TEST_F(CodecFixture, DecodesRunsWithoutLengthAndStopsAtTheHalf) {
    // Top: a run of 0 words lasts to the end of the half (129 bytes); bottom: a repeat run
    // longer than the half stops at the 128th word.
    std::vector<u8> body{0x00, 0x00, 129, 0x00};
    for (int i = 0; i < 128; ++i) body.push_back(static_cast<u8>(i));
    body.insert(body.end(), {0x81, 0x11, 0x22, 0x7F, 0x33, 0x7F, 0x44, 0x7F, 0x55});
    image.banked(0x1400, 0x0300, body);
    LevelBlock block = decode(0, 0x0300);
    EXPECT_EQ(block.top.tiles, ramp_half(0));
    EXPECT_EQ(block.bottom.tiles[0], 0x2211);
    EXPECT_EQ(block.bottom.tiles[63], 0x2233);
    EXPECT_EQ(block.bottom.tiles[127], 0x2255);
    // The third repeat run is read, its words past 128 are not: raw ends after its byte.
    EXPECT_EQ(block.raw.size(), body.size());
}

TEST_F(CodecFixture, StampsEndAtBitSevenAsFarAsTheWindowsReach) {
    BlockSpec spec;
    spec.top = flat_half(0x0001);
    spec.bottom = flat_half(0x0002);
    std::vector<u8> body = block_body(spec);
    body[0] |= 0x80;

    // The first stamp is taken whatever its value; the next with bit 7 ends the list.
    image.banked(0x1400, 0x0400, body, {0x80, 0x90});
    EXPECT_EQ(decode(0, 0x0400).stamps, std::vector<u8>{0x90});

    image.banked(0x1400, 0x0800, body, {0xFF, 3, 2, 1});
    EXPECT_EQ(decode(0, 0x0800).stamps, (std::vector<u8>{1, 2, 3}));

    // As many as the list holds: 100 stamps, the first 0 and then 1 to 99.
    std::vector<u8> many{0xFF};
    for (int n = 99; n >= 0; --n) many.push_back(static_cast<u8>(n));
    image.banked(0x1400, 0x1000, body, many);
    LevelBlock long_list = decode(0, 0x1000);
    ASSERT_EQ(long_list.stamps.size(), 100u);
    for (int n = 0; n < 100; ++n) EXPECT_EQ(long_list.stamps[size_t(n)], n);
    int below = 0;
    EXPECT_EQ(levels.drawn_block_bytes(0, 0x1000, false, below).size(), 101 + body.size());
    EXPECT_EQ(below, 101);

    // With no byte of bit 7 below it the list runs through the zeros of the block's page and
    // the page below, the two windows the game reads it through, and ends there.
    image.banked(0x1400, 0x4100, body);
    EXPECT_EQ(decode(0, 0x4100).stamps, std::vector<u8>(0x2100, 0));
    EXPECT_EQ(levels.drawn_block_bytes(0, 0x4100, false, below).size(), 0x2100 + body.size());
    EXPECT_EQ(below, 0x2100);

    // Without bit 7 in the header there are no stamps.
    body[0] &= 0x7F;
    image.banked(0x1400, 0x0C00, body, {0xFF, 3, 2, 1});
    EXPECT_TRUE(decode(0, 0x0C00).stamps.empty());
}

TEST_F(CodecFixture, BlocksRunAcrossPagesAndChooseTheirBank) {
    BlockSpec spec;
    spec.top_zone = 0x12;
    spec.bottom_zone = 0x34;
    spec.top = ramp_half(0x0200);
    spec.bottom = flat_half(0x0003);
    spec.stamps = {9};
    // P = 0x3FFE: page 1 of the block bank (bank word 0x1800), byte 0x1FFE; the length byte is
    // the first byte of the page of bank word 0x1C00.
    put_block(image, 0x1400, 0x3FFE, spec);
    EXPECT_EQ(image.get8(LevelSet::rom_bank_offset(0x1C00)), block_body(spec)[2]);
    LevelBlock block = decode(0, 0x3FFE);
    EXPECT_EQ(block.top.zone, 0x12);
    EXPECT_EQ(block.bottom.zone, 0x34);
    EXPECT_EQ(block.top.tiles, spec.top);
    EXPECT_EQ(block.bottom.tiles, spec.bottom);
    EXPECT_EQ(block.stamps, std::vector<u8>{9});
    EXPECT_EQ(block.raw, block_body(spec));
    EXPECT_EQ(block.pointer, 0x3FFE);

    // Stamps before the page start come from the previous page.
    put_block(image, 0x1400, 0x2000, spec);
    EXPECT_EQ(decode(0, 0x2000).stamps, std::vector<u8>{9});

    // Alternate and odd-pointer banks.
    levels.town_alt_bank = 0x6000;
    levels.park_odd_bank = 0xA000;
    put_block(image, 0x6000, 0x0100, spec);
    EXPECT_TRUE(decode(0, 0x0100, true).alt);
    put_block(image, 0xA000, 0x0101, spec);
    EXPECT_EQ(decode(1, 0x0101).top.tiles, spec.top);
    // An odd town pointer stays in the level's own bank.
    put_block(image, 0x1400, 0x0501, spec);
    EXPECT_EQ(decode(0, 0x0501).top.tiles, spec.top);
}

TEST_F(CodecFixture, MalformedBlocksFail) {
    // Zero bytes: a run to the end of the half against a length byte of 0.
    decode(0, 0x1800, false, false);
    EXPECT_EQ(last_error, "top half size mismatch");
    // Beyond the end of the image everything reads as zeros.
    levels.town_alt_bank = 0x0001;
    decode(0, 0x0000, true, false);
    EXPECT_EQ(last_error, "top half size mismatch");
    // A length byte that is one too large.
    std::vector<u8> body = block_body({});
    body[2] += 1;
    image.banked(0x1400, 0x0100, body);
    decode(0, 0x0100, false, false);
}

TEST(LevelBlockEquality, ComparesContentOnly) {
    LevelBlock a;
    a.top = half_of(flat_half(1), 3);
    a.bottom = half_of(flat_half(2), 4);
    a.stamps = {1, 2};
    LevelBlock b = a;
    b.pointer = 0x1234;
    b.alt = true;
    b.edited = true;
    b.raw = {1, 2, 3};
    EXPECT_TRUE(a == b);
    for (auto change : std::initializer_list<void (*)(LevelBlock&)>{
             [](LevelBlock& x) { x.top.zone ^= 1; },
             [](LevelBlock& x) { x.bottom.tiles[127] ^= 1; },
             [](LevelBlock& x) { x.top.tiles[0] ^= 0x100; },
             [](LevelBlock& x) { x.bottom.zone ^= 0x80; },
             [](LevelBlock& x) { x.stamps.push_back(0); },
         }) {
        LevelBlock c = a;
        change(c);
        EXPECT_FALSE(a == c);
    }
}
