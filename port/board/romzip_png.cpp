// PNG screenshots without a compressor: the rows go into a zlib stream of stored blocks.
#include "board/romzip.h"
#include "board/replacefile.h"


namespace {

// File layout:
//   signature 89 50 4E 47 0D 0A 1A 0A
//   chunks: u32 BE data length, 4-byte type, data, u32 BE CRC-32 of type + data
//     "IHDR" 13 bytes: u32 BE width, u32 BE height, depth 8, colour type 2 (RGB), 0, 0, 0
//     "IDAT" the whole zlib stream:
//            78 01, stored blocks of at most 0xFFFF bytes (01 for the last, 00 before it;
//            u16 LE LEN; u16 LE LEN ^ 0xFFFF; the bytes), u32 BE Adler-32 of the raw data
//     "IEND" no data
//   raw data: per row, top to bottom, filter byte 0 then R, G, B of each pixel
constexpr size_t MAX_STORED = 0xFFFF;

void put_be32(std::vector<u8>& v, u32 x) {
    v.push_back(static_cast<u8>(x >> 24));
    v.push_back(static_cast<u8>(x >> 16));
    v.push_back(static_cast<u8>(x >> 8));
    v.push_back(static_cast<u8>(x));
}

u32 adler32(std::vector<u8> const& data) {
    u32 a = 1, b = 0;
    for (u8 byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Writes one chunk; false when a write fails.
void put_chunk(std::vector<u8>& out, char const* type, std::vector<u8> const& data) {
    std::vector<u8> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    put_be32(out, static_cast<u32>(data.size()));
    out.insert(out.end(), body.begin(), body.end());
    put_be32(out, rom_crc32(body.data(), body.size()));
}

}  // namespace

bool write_png(std::string const& path, u32 const* pixels, int width, int height) {
    std::string err;
    return write_png(path, pixels, width, height, err);
}

bool write_png(std::string const& path, u32 const* pixels, int width, int height, std::string& err,
               FileSeen const* seen, FileSeen* wrote) {
    std::vector<u8> raw;
    raw.reserve(static_cast<size_t>(height) * (3 * static_cast<size_t>(width) + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            u32 p = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<u8>(p >> 16));
            raw.push_back(static_cast<u8>(p >> 8));
            raw.push_back(static_cast<u8>(p));
        }
    }

    std::vector<u8> zlib{0x78, 0x01};
    size_t pos = 0;
    do {
        size_t len = raw.size() - pos < MAX_STORED ? raw.size() - pos : MAX_STORED;
        bool last = pos + len == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<u8>(len));
        zlib.push_back(static_cast<u8>(len >> 8));
        zlib.push_back(static_cast<u8>(~len));
        zlib.push_back(static_cast<u8>(~len >> 8));
        zlib.insert(zlib.end(), raw.begin() + pos, raw.begin() + pos + len);
        pos += len;
    } while (pos < raw.size());
    put_be32(zlib, adler32(raw));

    std::vector<u8> ihdr;
    put_be32(ihdr, static_cast<u32>(width));
    put_be32(ihdr, static_cast<u32>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});

    std::vector<u8> png{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    put_chunk(png, "IHDR", ihdr);
    put_chunk(png, "IDAT", zlib);
    put_chunk(png, "IEND", {});
    return replace_file(path, png.data(), png.size(), err, seen, wrote);
}
