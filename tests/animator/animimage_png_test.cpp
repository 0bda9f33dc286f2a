// PNG input of every colour type (made by a python3 script), PNG output read back by libpng,
// and the failures that must leave the caller's image and files alone.
#include "animator/animimage.h"
#include "board/romzip.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace anim;
namespace fs = std::filesystem;

TEST(AnimPng, EveryColourTypeDecodesToRgba) {
    testsupport::TempDir dir;
    std::string listing;
    ASSERT_EQ(testsupport::run_python("animator/make_pngs.py", {dir.path()}, &listing), 0);
    std::istringstream lines(listing);
    std::string name;
    int w = 0, h = 0, count = 0;
    while (lines >> name >> w >> h) {
        ++count;
        Rgba image;
        std::string error;
        ASSERT_TRUE(load_png(dir.file(name + ".png"), image, error)) << name << ": " << error;
        ASSERT_EQ(image.w, w) << name;
        ASSERT_EQ(image.h, h) << name;
        std::vector<u8> want = testsupport::read_bytes(dir.file(name + ".rgba"));
        ASSERT_EQ(want.size(), size_t(w) * h * 4) << name;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                u8 const* p = &want[(size_t(y) * w + x) * 4];
                u32 expect = p[0] | p[1] << 8 | p[2] << 16 | u32(p[3]) << 24;
                EXPECT_EQ(image.get(x, y), expect) << name << " at " << x << "," << y;
            }
    }
    EXPECT_EQ(count, 25);
}

// A 4 x 4 picture with every kind of alpha, transparent pixels with colour bits included.
Rgba mixed() {
    Rgba im;
    im.w = im.h = 4;
    for (u32 i = 0; i < 16; ++i)
        im.pixels.push_back((i * 0x11u) << 24 | (i * 0x0B0A09u + 0x102030u));
    im.pixels[5] = 0x00FFFFFF;
    im.pixels[6] = 0xFF000000;
    return im;
}

TEST(AnimPng, SavedFilesAreEightBitRgbaThatLibpngReads) {
    testsupport::TempDir dir;
    std::string path = dir.file("out.png");
    Rgba im = mixed();
    std::string error;
    ASSERT_TRUE(save_png(path, im, error)) << error;
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    std::vector<u8> file = testsupport::read_bytes(path);
    ASSERT_GT(file.size(), 33u);
    EXPECT_EQ(std::memcmp(&file[12], "IHDR", 4), 0);
    EXPECT_EQ(file[24], 8);  // bit depth
    EXPECT_EQ(file[25], 6);  // colour type RGBA

    png_image judge;
    std::memset(&judge, 0, sizeof judge);
    judge.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&judge, path.c_str())) << judge.message;
    judge.format = PNG_FORMAT_RGBA;
    ASSERT_EQ(judge.width, 4u);
    ASSERT_EQ(judge.height, 4u);
    std::vector<u8> bytes(PNG_IMAGE_SIZE(judge));
    ASSERT_TRUE(png_image_finish_read(&judge, nullptr, bytes.data(), 0, nullptr)) << judge.message;
    ASSERT_EQ(bytes.size(), im.pixels.size() * 4);
    EXPECT_EQ(std::memcmp(bytes.data(), im.pixels.data(), bytes.size()), 0);

    Rgba back;
    ASSERT_TRUE(load_png(path, back, error)) << error;
    EXPECT_EQ(back.w, 4);
    EXPECT_EQ(back.h, 4);
    EXPECT_EQ(back.pixels, im.pixels);
}

TEST(AnimPng, SaveReplacesAnExistingFile) {
    testsupport::TempDir dir;
    std::string path = dir.file("art.png");
    ASSERT_TRUE(testsupport::write_text(path, "an older drawing"));
    std::string error;
    ASSERT_TRUE(save_png(path, mixed(), error)) << error;
    Rgba back;
    ASSERT_TRUE(load_png(path, back, error)) << error;
    EXPECT_EQ(back.pixels, mixed().pixels);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(AnimPng, FailedSavesLeaveTheDrawingAlone) {
    testsupport::TempDir dir;
    std::string path = dir.file("drawing.png");
    std::string error;
    ASSERT_TRUE(save_png(path, mixed(), error)) << error;
    std::vector<u8> before = testsupport::read_bytes(path);

    Rgba empty = mixed();
    empty.w = 0;
    EXPECT_FALSE(save_png(path, empty, error));
    EXPECT_EQ(error, "the image is empty");
    EXPECT_FALSE(save_png(dir.file("new.png"), Rgba{}, error));
    EXPECT_FALSE(fs::exists(dir.file("new.png")));
    EXPECT_FALSE(fs::exists(dir.file("new.png.tmp")));

    // A write that fails in the middle keeps the old picture and leaves no temporary file.
    Rgba other = mixed();
    other.pixels[0] = 0xFF00FF00;
    {
        testsupport::FileSizeLimit limit(16);
        EXPECT_FALSE(save_png(path, other, error));
    }
    EXPECT_EQ(error, "cannot write " + path + " (" + std::strerror(EFBIG) + ")");
    EXPECT_EQ(testsupport::read_bytes(path), before);
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"drawing.png"});

    // The user's own files beside the picture are not temporaries of the save.
    ASSERT_TRUE(testsupport::write_text(path + ".tmp", "mine"));
    ASSERT_TRUE(save_png(path, other, error)) << error;
    EXPECT_EQ(testsupport::read_text(path + ".tmp"), "mine");

    std::string nowhere = dir.file("missing/drawing.png");
    EXPECT_FALSE(save_png(nowhere, other, error));
    EXPECT_EQ(error, "cannot write " + nowhere + " (" + std::strerror(ENOENT) + ")");
    EXPECT_FALSE(fs::exists(dir.file("missing")));

    // A folder where the PNG should go: the temporary file is cleaned up again.
    std::string folder = dir.file("folder.png");
    fs::create_directories(folder + "/inside");
    EXPECT_FALSE(save_png(folder, other, error));
    EXPECT_EQ(error, "cannot write " + folder + " (" + std::strerror(EISDIR) + ")");
    EXPECT_FALSE(fs::exists(folder + ".tmp"));
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
}

void append_chunk(std::vector<u8>& out, char const* kind, std::vector<u8> const& data) {
    auto be32 = [&](u32 v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(u8(v >> s));
    };
    be32(u32(data.size()));
    std::vector<u8> body(kind, kind + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(rom_crc32(body.data(), body.size()));
}

TEST(AnimPng, UnreadableDataLeavesTheImageAlone) {
    Rgba keep = mixed(), out = mixed();
    std::string error = "old";
    EXPECT_FALSE(load_png_memory("not a png", 9, out, error));
    EXPECT_EQ(error.rfind("not a readable PNG image (", 0), 0u) << error;
    EXPECT_EQ(error.back(), ')');
    EXPECT_EQ(out.pixels, keep.pixels);

    // A grey header that claims 20000 x 20000 pixels (1.6 GB as RGBA) is refused before
    // anything is allocated.
    std::vector<u8> huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    append_chunk(huge, "IHDR", {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 8, 0, 0, 0, 0});
    append_chunk(huge, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    append_chunk(huge, "IEND", {});
    EXPECT_FALSE(load_png_memory(huge.data(), huge.size(), out, error));
    EXPECT_EQ(error, "not a readable PNG image (image too large)");
    EXPECT_EQ(out.w, 4);

    // A chunk that declares more bytes than the file holds is refused before the decoder
    // allocates them (an IDAT of 2 GiB in a 146-byte file); whole chunks, and bytes after IEND,
    // are read as before.
    std::vector<u8> raw = {0, 0x10, 0x20, 0x30, 0xFF};  // one RGBA pixel behind its filter byte
    std::vector<u8> packed(64);
    uLongf packed_size = packed.size();
    ASSERT_EQ(compress(packed.data(), &packed_size, raw.data(), raw.size()), Z_OK);
    packed.resize(packed_size);
    auto png = [&](std::vector<u8> const& before_data, u32 idat_length, bool cut) {
        std::vector<u8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        append_chunk(out, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
        out.insert(out.end(), before_data.begin(), before_data.end());
        size_t at = out.size();
        append_chunk(out, "IDAT", packed);
        if (idat_length)
            for (int k = 0; k < 4; ++k) out[at + size_t(k)] = u8(idat_length >> (24 - 8 * k));
        append_chunk(out, "IEND", {});
        if (cut) out.resize(at + 10);
        return out;
    };
    std::vector<u8> text;
    append_chunk(text, "tEXt", {'k', 0, 'v'});
    std::vector<u8> text_too_long = text;
    text_too_long[0] = text_too_long[1] = text_too_long[2] = text_too_long[3] = 0xFF;
    std::vector<u8> idat_2g = png({}, 0x7FFFFFFF, false);
    std::vector<u8> after_end = png(text, 0, false);
    after_end.insert(after_end.end(), 100, 0xAB);
    idat_2g.resize(146, 0);
    // The walk ends at IEND's type: what follows it is not read.
    std::vector<u8> iend_cut = png({}, 0, false);
    iend_cut.resize(iend_cut.size() - 4);
    std::vector<u8> iend_5 = png({}, 0, false), iend_4g = iend_5;
    iend_5[iend_5.size() - 9] = 5;
    for (size_t k = 12; k > 8; --k) iend_4g[iend_4g.size() - k] = 0xFF;
    struct Case {
        char const* what;
        std::vector<u8> bytes;
        bool ok;
    };
    Case const cases[] = {
        {"plain", png({}, 0, false), true},
        {"text chunk and bytes after IEND", after_end, true},
        {"IDAT of 2 GiB", idat_2g, false},
        {"text chunk of 4 GiB", png(text_too_long, 0, false), false},
        {"cut inside IDAT", png({}, 0, true), false},
        {"IEND without its CRC", iend_cut, true},
        {"IEND with a length of 5", iend_5, true},
        {"IEND with a length of 4 GiB", iend_4g, true},
    };
    for (auto const& c : cases) {
        Rgba got = mixed();
        error.clear();
        EXPECT_EQ(load_png_memory(c.bytes.data(), c.bytes.size(), got, error), c.ok) << c.what << ": " << error;
        if (c.ok) {
            EXPECT_EQ(got.pixels, std::vector<u32>{0xFF302010u}) << c.what;
        } else {
            EXPECT_EQ(error, "not a readable PNG image (a chunk runs past the end of the file)") << c.what;
            EXPECT_EQ(got.pixels, keep.pixels) << c.what;
        }
    }

    testsupport::TempDir dir;
    EXPECT_FALSE(load_png(dir.file("absent.png"), out, error));
    EXPECT_EQ(error.rfind("cannot read the file (", 0), 0u) << error;
    EXPECT_FALSE(load_png(dir.path(), out, error));
    EXPECT_EQ(error.rfind("cannot read the file (", 0), 0u) << error;
    ASSERT_TRUE(testsupport::write_text(dir.file("empty.png"), ""));
    EXPECT_FALSE(load_png(dir.file("empty.png"), out, error));
    EXPECT_EQ(error.rfind("not a readable PNG image (", 0), 0u) << error;
    EXPECT_EQ(out.pixels, keep.pixels);
}

// A w x h RGBA picture whose image data inflates to `rows`, as one zlib stream; with
// `headerless` a CgBI chunk comes first and the stream is raw deflate.
std::vector<u8> rgba_picture(u32 w, u32 h, std::vector<u8> const& rows, bool headerless) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, headerless ? -15 : 15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<u8> packed(deflateBound(&z, uLong(rows.size())));
    z.next_in = const_cast<u8*>(rows.data());
    z.avail_in = uInt(rows.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    // The decoder looks 16 bits ahead of every code: raw deflate is followed by four bytes, as
    // zlib's checksum follows its stream.
    if (headerless) packed.resize(packed.size() + 4, 0);
    std::vector<u8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (headerless) append_chunk(out, "CgBI", {0x50, 0, 0x20, 0x06});
    append_chunk(out, "IHDR", {u8(w >> 24), u8(w >> 16), u8(w >> 8), u8(w), u8(h >> 24), u8(h >> 16), u8(h >> 8), u8(h),
                               8, 6, 0, 0, 0});
    append_chunk(out, "IDAT", packed);
    append_chunk(out, "IEND", {});
    return out;
}

// A one-pixel RGBA picture whose image data inflates to `rows` (a filter byte and the pixel,
// then whatever follows).
std::vector<u8> one_pixel(std::vector<u8> const& rows, bool headerless = false) {
    return rgba_picture(1, 1, rows, headerless);
}

// A 1 x 1 picture needs 5 bytes of image data; a small file may inflate to far more (zeros
// compress about a thousand to one). The decoder is never handed more or less than the size
// needs, and inflating stops once the data passes it.
TEST(AnimPng, ImageDataOfAnyOtherSizeThanTheHeadersIsRefused) {
    std::vector<u8> const pixel = {0, 0x10, 0x20, 0x30, 0xFF};
    auto with_extra = [&](size_t extra) {
        std::vector<u8> rows = pixel;
        rows.resize(rows.size() + extra, 0);
        return rows;
    };
    std::string const larger = "not a readable PNG image (the image data is larger than its size)";
    std::string const shorter = "not a readable PNG image (the image data is shorter than its size)";
    struct Case {
        char const* what;
        std::vector<u8> bytes;
        std::string error;  // empty: read
    };
    Case const cases[] = {
        {"exactly the pixel", one_pixel(pixel), ""},
        {"one byte more", one_pixel(with_extra(1)), larger},
        {"64 MiB more, in a file of about 64 KiB", one_pixel(with_extra(size_t(64) << 20)), larger},
        {"one byte less", one_pixel({0, 0x10, 0x20, 0x30}), shorter},
        {"raw deflate after CgBI", one_pixel(pixel, true), ""},
        {"raw deflate after CgBI, one byte more", one_pixel(with_extra(1), true), larger},
    };
    for (auto const& c : cases) {
        Rgba got = mixed();
        std::string error;
        EXPECT_EQ(load_png_memory(c.bytes.data(), c.bytes.size(), got, error), c.error.empty())
            << c.what << " (" << c.bytes.size() << " bytes): " << error;
        if (c.error.empty()) {
            EXPECT_EQ(got.pixels, std::vector<u32>{0xFF302010u}) << c.what;
        } else {
            EXPECT_EQ(error, c.error) << c.what;
            EXPECT_EQ(got.pixels, mixed().pixels) << c.what;
        }
    }
}

// How far reading `file` grows a child's peak memory, in KiB; `refused` says whether the file was
// refused for `why`.
long refusal_growth_kib(std::vector<u8> const& file, std::string const& why, bool& refused) {
    return testsupport::child_growth_kib(
        [&] {
            Rgba out;
            std::string error;
            bool const read = load_png_memory(file.data(), file.size(), out, error);
            return !read && error == "not a readable PNG image (" + why + ")";
        },
        refused);
}

// A 69-byte file whose header declares 16384 x 16384 RGBA (1 GiB of rows) but whose image data
// inflates to 4 bytes costs what its data holds: refused without memory of the declared size.
// The time it takes is measured by bench_animimage.
TEST(AnimPng, AHeaderThatClaimsAGigabyteCostsWhatItsDataHolds) {
    std::vector<u8> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    append_chunk(file, "IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0});
    append_chunk(file, "IDAT", {0x78, 0x01, 0x63, 0x60, 0x60, 0x60, 0, 0, 0, 0x04, 0, 0x01});  // 4 zero bytes
    append_chunk(file, "IEND", {});
    ASSERT_EQ(file.size(), 69u);
    bool refused = false;
    long const grown = refusal_growth_kib(file, "the image data is shorter than its size", refused);
    EXPECT_TRUE(refused);
    EXPECT_GE(grown, 0);
    EXPECT_LT(grown, 16 * 1024) << "KiB";
}

// The other way round: a header that declares 512 x 512 RGBA (1 MiB of rows) over image data that
// inflates to 64 MiB is refused once the data passes the declared size, its buffer never grown
// past that size.
TEST(AnimPng, ImageDataPastItsHeadersSizeCostsNoMoreThanTheSize) {
    std::vector<u8> file = rgba_picture(512, 512, std::vector<u8>(size_t(64) << 20, 0), false);
    ASSERT_LT(file.size(), 100000u);
    bool refused = false;
    long const grown = refusal_growth_kib(file, "the image data is larger than its size", refused);
    EXPECT_TRUE(refused);
    EXPECT_LT(grown, 4 * 1024) << "KiB";
}

}  // namespace
