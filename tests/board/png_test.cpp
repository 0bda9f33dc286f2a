// write_png: files decoded by libpng and compared pixel for pixel, and the stored-block layout.
#include "board/romzip.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <random>

using testsupport::read_bytes;
using testsupport::TempDir;

namespace {

// Checks write_png from both ends: libpng decodes its files for comparison with the source pixels,
// and their bytes are also parsed by hand down to the stored deflate blocks. Pixels come from a
// seeded generator, so a size that fails will fail again with the same data. decode serves the
// round trip, while idat and be32 cut out the compressed stream for the block layout test. The
// other tests cover ignored alpha, targets that cannot be written and a write that breaks off over
// an existing picture.
std::vector<u32> random_pixels(int w, int h, u32 seed) {
    std::mt19937 rng(seed);
    std::vector<u32> p(static_cast<size_t>(w) * h);
    for (u32& v : p) v = static_cast<u32>(rng());
    return p;
}

// Decodes `path` with libpng as 8-bit RGB; false when libpng rejects it.
bool decode(std::string const& path, int& w, int& h, std::vector<u8>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the header is read and before the size is taken: PNG_IMAGE_SIZE works from this
    // format, 3 bytes a pixel, so 7 x 5 needs 105 bytes.
    image.format = PNG_FORMAT_RGB;
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    rgb.resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    // png_image_finish_read can succeed and still leave a warning in the image, so a file that
    // only draws a warning counts as rejected too.
    return ok && image.warning_or_error == 0;
}

// PNG stores numbers high byte first. The casts come before the shifts because a plain u8 would be
// promoted to a signed int, which 0x89 << 24 does not fit. The caller must leave four bytes from
// `at`.
u32 be32(std::vector<u8> const& b, size_t at) {
    return (u32(b[at]) << 24) | (u32(b[at + 1]) << 16) | (u32(b[at + 2]) << 8) | b[at + 3];
}

// The IDAT chunk's data of a file that write_png made (IHDR at 8, IDAT after it).
std::vector<u8> idat(std::vector<u8> const& file) {
    // The signature takes 8 bytes and IHDR 12 of framing around 13 of data, so IDAT has its length
    // at 33, its type at 37 and its data at 41.
    size_t at = 8 + 12 + 13;
    EXPECT_EQ(std::string(file.begin() + at + 4, file.begin() + at + 8), "IDAT");
    return std::vector<u8>(file.begin() + at + 8, file.begin() + at + 8 + be32(file, at));
}

TEST(WritePng, LibpngDecodesThePixelsExactly) {
    TempDir dir;
    struct Size {
        int w, h;
    };
    // 1456 x 15 holds exactly one full stored block of raw data; 1 x 16384 one byte more.
    for (Size s : {Size{1, 1}, Size{7, 5}, Size{512, 384}, Size{1456, 15}, Size{1, 16384}, Size{300, 1}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        std::vector<u32> px = random_pixels(s.w, s.h, static_cast<u32>(s.w * 7 + s.h));
        std::string path = dir.file("shot.png");
        ASSERT_TRUE(write_png(path, px.data(), s.w, s.h));
        int w = 0, h = 0;
        std::vector<u8> rgb;
        ASSERT_TRUE(decode(path, w, h, rgb));
        ASSERT_EQ(w, s.w);
        ASSERT_EQ(h, s.h);
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the random top byte is
        // not compared.
        for (size_t i = 0; i < px.size(); ++i) {
            ASSERT_EQ(rgb[3 * i], u8(px[i] >> 16)) << i;
            ASSERT_EQ(rgb[3 * i + 1], u8(px[i] >> 8)) << i;
            ASSERT_EQ(rgb[3 * i + 2], u8(px[i])) << i;
        }
    }
}

TEST(WritePng, OnePixelFileByteForByte) {
    TempDir dir;
    u32 px = 0x00FF8040;
    ASSERT_TRUE(write_png(dir.file("p.png"), &px, 1, 1));
    // Adler-32 of 00 FF 80 40: a = 1 + 0x1BF = 0x1C0, b = 0x01 + 0x100 + 0x180 + 0x1C0 = 0x441.
    std::vector<u8> const want = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,                                      // signature
        0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0, 0x90, 0x77, 0x53, 0xDE,
        0, 0, 0, 15, 'I', 'D', 'A', 'T', 0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0x00, 0xFF, 0x80, 0x40,
        0x04, 0x41, 0x01, 0xC0, 0xBD, 0x77, 0xDE, 0xDA,                                      // Adler, CRC
        0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_EQ(read_bytes(dir.file("p.png")), want);
}

TEST(WritePng, RawDataIsCutIntoStoredBlocksOfAtMost65535Bytes) {
    TempDir dir;
    struct Case {
        int w, h;
        std::vector<size_t> blocks;
    };
    // Raw size is h * (1 + 3 * w), with one filter byte per row: 15 * 4369 = 65535, 16384 * 4 =
    // 65536, and 384 * 1537 = 590208, which is 9 * 65535 + 393.
    for (Case const& c : {Case{1456, 15, {65535}}, Case{1, 16384, {65535, 1}},
                          Case{512, 384, {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 393}}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<u32> px(static_cast<size_t>(c.w) * c.h, 0x123456);
        ASSERT_TRUE(write_png(dir.file("b.png"), px.data(), c.w, c.h));
        std::vector<u8> z = idat(read_bytes(dir.file("b.png")));
        size_t at = 2;
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            ASSERT_LT(at + 5, z.size());
            // Bit 0 marks the last block and the two type bits above it are 0 for stored, so the
            // whole byte is 1 or 0.
            EXPECT_EQ(z[at], i + 1 == c.blocks.size() ? 1 : 0);
            size_t len = z[at + 1] | (z[at + 2] << 8);
            EXPECT_EQ(len, c.blocks[i]);
            EXPECT_EQ(len ^ 0xFFFF, size_t(z[at + 3] | (z[at + 4] << 8)));
            at += 5 + len;
        }
        EXPECT_EQ(at + 4, z.size());  // the Adler-32 ends the stream
    }
    // Each case overwrites b.png, so the last one is measured: 2 + 10 * 5 + 590208 + 4 = 590264 in
    // IDAT, plus 8 for the signature, 25 for IHDR, 12 of IDAT framing and 12 for IEND.
    EXPECT_EQ(std::filesystem::file_size(dir.file("b.png")), 590321u);  // 512 x 384: IDAT of 590,264
}

TEST(WritePng, AlphaDoesNotChangeTheFile) {
    TempDir dir;
    std::vector<u32> px = random_pixels(13, 11, 5), opaque = px;
    for (u32& v : opaque) v |= 0xFF000000;
    for (u32& v : px) v &= 0x00FFFFFF;
    ASSERT_TRUE(write_png(dir.file("a.png"), px.data(), 13, 11));
    ASSERT_TRUE(write_png(dir.file("b.png"), opaque.data(), 13, 11));
    EXPECT_EQ(read_bytes(dir.file("a.png")), read_bytes(dir.file("b.png")));
}

TEST(WritePng, FailsWhenTheFileCannotBeCreatedOrWritten) {
    TempDir dir;
    u32 px = 0;
    EXPECT_FALSE(write_png(dir.file("absent/shot.png"), &px, 1, 1));
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent")));
    std::vector<u32> frame(512 * 384, 0);
    EXPECT_FALSE(write_png("/dev/full", frame.data(), 512, 384));  // opens, then every write fails
    EXPECT_FALSE(write_png("/dev/full", &px, 1, 1));               // fails only at close
}

TEST(WritePng, AFailedWriteKeepsTheOldPictureAndLeavesNoTemporary) {
    TempDir dir;
    std::vector<u32> small = random_pixels(4, 4, 1), frame(512 * 384, 0x00FF00);
    ASSERT_TRUE(write_png(dir.file("shot.png"), small.data(), 4, 4));
    std::vector<u8> old = read_bytes(dir.file("shot.png"));
    {
        // The new picture needs 590,321 bytes and so hits this limit part way; the old one, 120
        // bytes, was written before the limit was set.
        testsupport::FileSizeLimit limit(4096);
        EXPECT_FALSE(write_png(dir.file("shot.png"), frame.data(), 512, 384));
    }
    EXPECT_EQ(read_bytes(dir.file("shot.png")), old);
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"shot.png"});
}

}  // namespace
