// The PNG reader built with the undefined-behaviour sanitizer, which ends the test program at an
// undefined operation: 16-bit grey and RGB images with a transparent colour key, the fuzz input
// that found the reader indexing the decoder's 9-entry depth table at 16 among them.
#include "animator/animimage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using namespace anim;

void put32(std::vector<u8>& out, u32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(u8(v >> shift));
}

void chunk(std::vector<u8>& out, char const* type, std::vector<u8> const& data) {
    put32(out, u32(data.size()));
    size_t const body = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, u32(crc32(0, out.data() + body, uInt(out.size() - body))));
}

// Signature, IHDR of a w x 1 image and a tRNS key of `key` in every channel.
std::vector<u8> head(u32 w, u8 colour, u16 key) {
    std::vector<u8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<u8> ihdr;
    put32(ihdr, w);
    put32(ihdr, 1);
    ihdr.insert(ihdr.end(), {16, colour, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    std::vector<u8> trns;
    for (int k = 0; k < (colour == 2 ? 3 : 1); ++k) trns.insert(trns.end(), {u8(key >> 8), u8(key)});
    chunk(out, "tRNS", trns);
    return out;
}

TEST(AnimPngChecked, SixteenBitColourKeys) {
    // What a fuzzer found: 48 bytes, the file ending one byte after the key.
    std::vector<u8> cut = head(1, 0, 0x1234);
    cut.push_back(0);
    ASSERT_EQ(cut.size(), 48u);
    Rgba image;
    std::string error;
    EXPECT_FALSE(load_png_memory(cut.data(), cut.size(), image, error));
    EXPECT_EQ(error, "not a readable PNG image (the file ends before IEND)");

    // Whole images of three pixels: the key, the key but for its low byte, and another colour.
    // Only the first is transparent; 8 bits keep each sample's high byte.
    for (u8 colour : {u8(0), u8(2)}) {
        int const channels = colour == 2 ? 3 : 1;
        std::vector<u8> png = head(3, colour, 0x8040);
        std::vector<u8> row = {0};
        for (u16 sample : {u16(0x8040), u16(0x8041), u16(0x2010)})
            for (int k = 0; k < channels; ++k) row.insert(row.end(), {u8(sample >> 8), u8(sample)});
        uLongf size = compressBound(uLong(row.size()));
        std::vector<u8> packed(size);
        ASSERT_EQ(compress(packed.data(), &size, row.data(), uLong(row.size())), Z_OK);
        packed.resize(size);
        chunk(png, "IDAT", packed);
        chunk(png, "IEND", {});
        ASSERT_TRUE(load_png_memory(png.data(), png.size(), image, error)) << error;
        ASSERT_EQ(image.w, 3);
        EXPECT_EQ(image.get(0, 0), 0x00808080u) << int(colour);
        EXPECT_EQ(image.get(1, 0), 0xFF808080u) << int(colour);
        EXPECT_EQ(image.get(2, 0), 0xFF202020u) << int(colour);
    }
}

}  // namespace
