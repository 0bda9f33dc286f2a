#include "animator/animimage.h"

#include "board/readfile.h"
#include "board/replacefile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

// The PNG decoder and encoder of the animator live in this file alone. Reading drives the
// decoder's own steps (chunk rules, inflate, filters, interlace, conversions) one by one, so
// that the image data is inflated once, into a buffer whose growth is capped by the header.
namespace {

// While the image data is inflated the decoder may grow its buffer up to `bytes`; a larger
// request fails and sets `hit`.
struct RowsCap {
    size_t bytes = SIZE_MAX;
    bool hit = false;
};
thread_local RowsCap rows_cap;

void* png_realloc(void* p, size_t size) {
    if (size > rows_cap.bytes) {
        rows_cap.hit = true;
        return nullptr;
    }
    return std::realloc(p, size);
}

}  // namespace

#define STBI_MALLOC(size) std::malloc(size)
#define STBI_REALLOC(p, size) png_realloc(p, size)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image.h>
#include <stb_image_write.h>

namespace anim {

namespace {

u32 alpha(u32 p) { return p >> 24; }
bool visible(u32 p) { return p > 0x00FFFFFF; }

int clamp_int(s64 v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// `area` clipped to the image, as half-open bounds; empty when x0 >= x1 or y0 >= y1.
struct Span {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Span clip_to(Rgba const& image, Rect const& area) {
    s64 x0 = std::max<s64>(area.x, 0), y0 = std::max<s64>(area.y, 0);
    s64 x1 = std::min<s64>(s64(area.x) + std::max(area.w, 0), std::max(image.w, 0));
    s64 y1 = std::min<s64>(s64(area.y) + std::max(area.h, 0), std::max(image.h, 0));
    if (x1 <= x0 || y1 <= y0)
        return Span{0, 0, 0, 0};
    return Span{int(x0), int(y0), int(x1), int(y1)};
}

}  // namespace

// ---- Pixels ----

u32 Rgba::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    return pixels[size_t(y) * size_t(w) + size_t(x)];
}

Rect clip_rect(Rgba const& image, Rect const& area) {
    Span s = clip_to(image, area);
    return Rect{s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0};
}

Rgba Rgba::crop(Rect const& r) const {
    Rgba out;
    if (r.w <= 0 || r.h <= 0 || s64(r.w) * r.h > MAX_IMAGE_PIXELS)
        return out;
    out.w = r.w;
    out.h = r.h;
    out.pixels.assign(size_t(r.w) * size_t(r.h), 0);
    Span s = clip_to(*this, r);
    for (int y = s.y0; y < s.y1; ++y)
        std::copy_n(&pixels[size_t(y) * size_t(w) + size_t(s.x0)], s.x1 - s.x0,
                    &out.pixels[size_t(s64(y) - r.y) * size_t(r.w) + size_t(s64(s.x0) - r.x)]);
    return out;
}

void Rgba::paste(Rgba const& src, int x, int y) {
    Span s = clip_to(*this, Rect{x, y, src.w, src.h});
    for (int dy = s.y0; dy < s.y1; ++dy)
        for (int dx = s.x0; dx < s.x1; ++dx)
            pixels[size_t(dy) * size_t(w) + size_t(dx)] =
                src.pixels[size_t(dy - y) * size_t(src.w) + size_t(dx - x)];
}

Rect opaque_bounds(Rgba const& image, Rect const& area) {
    Span s = clip_to(image, area);
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x)
            if (visible(image.pixels[size_t(y) * size_t(image.w) + size_t(x)])) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < x0)
        return Rect{};
    return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

u64 pixel_hash(Rgba const& image, Rect const& area) {
    u64 state = 0x14650FB0739D0383ULL;
    auto fold32 = [&](u32 v) {
        for (int i = 0; i < 4; ++i)
            state = (state ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3ULL;
    };
    fold32(static_cast<u32>(area.w));
    fold32(static_cast<u32>(area.h));
    for (s64 y = area.y; y < s64(area.y) + area.h; ++y)
        for (s64 x = area.x; x < s64(area.x) + area.w; ++x) {
            u32 p = 0;
            if (x >= 0 && y >= 0 && x < image.w && y < image.h)
                p = image.pixels[size_t(y) * size_t(image.w) + size_t(x)];
            fold32(visible(p) ? p : 0);
        }
    return state;
}

u32 blend_over(u32 dst, u32 src) {
    u32 sa = alpha(src);
    if (sa == 255)
        return src;
    if (sa == 0)
        return dst;
    u32 da = alpha(dst);
    u32 inv = 255 - sa;
    u32 oa = sa + inv * da / 255;
    u32 out = oa << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        u32 sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        // Nearly transparent results can give quotients above 255; keep each in its byte.
        u32 c = (sc * sa + dc * da * inv / 255) / oa;
        out |= std::min<u32>(c, 255) << shift;
    }
    return out;
}

std::vector<u32> colours_used(Rgba const& image, Rect const& area, size_t max) {
    Span s = clip_to(image, area);
    std::map<u32, u64> counts;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            u32 p = image.pixels[size_t(y) * size_t(image.w) + size_t(x)];
            if (visible(p))
                ++counts[p];
        }
    std::vector<std::pair<u64, u32>> order;
    order.reserve(counts.size());
    for (auto const& [value, count] : counts)
        order.emplace_back(count, value);
    std::sort(order.begin(), order.end(), [](auto const& a, auto const& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<u32> out;
    for (size_t i = 0; i < order.size() && i < max; ++i)
        out.push_back(order[i].second);
    return out;
}

Rect flood_fill(Rgba& image, Rect const& clip, int x, int y, u32 colour) {
    Span s = clip_to(image, clip);
    if (x < s.x0 || x >= s.x1 || y < s.y0 || y >= s.y1)
        return Rect{};
    u32 target = image.pixels[size_t(y) * size_t(image.w) + size_t(x)];
    if (target == colour || (alpha(target) == 0 && alpha(colour) == 0))
        return Rect{};
    auto belongs = [&](u32 p) { return p == target || (alpha(p) == 0 && alpha(target) == 0); };
    auto at = [&](int px, int py) -> u32& {
        return image.pixels[size_t(py) * size_t(image.w) + size_t(px)];
    };
    Rect changed{};
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        if (!belongs(at(sx, sy)))
            continue;
        int left = sx, right = sx;
        while (left > s.x0 && belongs(at(left - 1, sy)))
            --left;
        while (right + 1 < s.x1 && belongs(at(right + 1, sy)))
            ++right;
        for (int i = left; i <= right; ++i)
            at(i, sy) = colour;
        changed = rect_union(changed, Rect{left, sy, right - left + 1, 1});
        // Push the first position of every run of the region directly above and below.
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < s.y0 || ny >= s.y1)
                continue;
            for (int i = left; i <= right; ++i)
                if (belongs(at(i, ny)) && (i == left || !belongs(at(i - 1, ny))))
                    stack.emplace_back(i, ny);
        }
    }
    return changed;
}

// ---- Cel placement ----
//
// The pivot (px, py) is the top-left corner of image pixel (px, py) and lands on the cel's
// offset. A horizontal flip mirrors the image about the vertical line through the pivot:
// column i then lands at cel.x + px - 1 - i. Vertical flips do the same with rows.

Rect cel_rect(Cel const& cel, int w, int h, int px, int py) {
    s64 x = cel.flip_h ? s64(cel.x) - (s64(w) - px) : s64(cel.x) - px;
    s64 y = cel.flip_v ? s64(cel.y) - (s64(h) - py) : s64(cel.y) - py;
    return Rect{clamp_int(x), clamp_int(y), w, h};
}

bool cel_pixel(Cel const& cel, int w, int h, int px, int py, int ax, int ay, int& ix, int& iy) {
    Rect r = cel_rect(cel, w, h, px, py);
    if (ax < r.x || ay < r.y || s64(ax) >= s64(r.x) + w || s64(ay) >= s64(r.y) + h)
        return false;
    int cx = ax - r.x, cy = ay - r.y;
    ix = cel.flip_h ? w - 1 - cx : cx;
    iy = cel.flip_v ? h - 1 - cy : cy;
    return true;
}

void draw_cel(Rgba& out, int ox, int oy, Rgba const& image, int px, int py, Cel const& cel,
              u32 tint) {
    if (image.w <= 0 || image.h <= 0)
        return;
    Rect r = cel_rect(cel, image.w, image.h, px, py);
    s64 left = s64(ox) + r.x, top = s64(oy) + r.y;
    s64 c0 = std::max<s64>(0, -left), c1 = std::min<s64>(image.w, s64(out.w) - left);
    s64 r0 = std::max<s64>(0, -top), r1 = std::min<s64>(image.h, s64(out.h) - top);
    for (s64 row = r0; row < r1; ++row) {
        s64 sr = cel.flip_v ? image.h - 1 - row : row;
        u32* dst = &out.pixels[size_t(top + row) * size_t(out.w)];
        for (s64 col = c0; col < c1; ++col) {
            s64 sc = cel.flip_h ? image.w - 1 - col : col;
            u32 p = image.pixels[size_t(sr) * size_t(image.w) + size_t(sc)];
            if (alpha(p) == 0)
                continue;
            if (tint != 0xFFFFFFFF) {
                u32 tinted = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    tinted |= (((p >> shift) & 0xFF) * ((tint >> shift) & 0xFF) / 255) << shift;
                p = tinted;
            }
            u32& d = dst[left + col];
            d = blend_over(d, p);
        }
    }
}

// ---- PNG input and output ----

namespace {

// After the 8-byte signature a PNG is a run of chunks: a 4-byte big-endian data length, a
// 4-byte type, the data and a 4-byte CRC (not checked), up to the chunk of type IEND; reading
// stops at IEND's type, its length and CRC included. The rules, and their messages, are the
// decoder's own; on top of them, no chunk before IEND may run past the end of the file.
struct PngFile {
    u32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    int channels = 0;          // samples per pixel of the image data (1 for a palette)
    int palette_channels = 0;  // a palette image: 3, or 4 once a tRNS chunk gave alphas
    u32 palette_len = 0;
    u8 palette[256 * 4] = {};  // RGBA; an index past palette_len reads as transparent black
    bool trans = false;        // a tRNS chunk gave the transparent colour of a grey or RGB image
    u8 trans8[3] = {};         // that colour, scaled to 8 bits
    u16 trans16[3] = {};       // the same for 16-bit samples
    bool headerless = false;   // a CgBI chunk: the image data is deflate without zlib's header
    std::vector<u8> data;      // the IDAT chunks' data, joined
};

u32 be32(u8 const* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }
int be16(u8 const* p) { return p[0] << 8 | p[1]; }

// Reads the chunks up to IEND into `png`; false with the reason.
bool read_chunks(u8 const* bytes, size_t size, PngFile& png, std::string& reason) {
    static u8 const SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto fail = [&](char const* why) {
        reason = why;
        return false;
    };
    if (size < 8 || std::memcmp(bytes, SIGNATURE, 8) != 0)
        return fail("no PNG signature");
    bool first = true;  // no IHDR yet
    for (size_t at = 8;; at += size_t(be32(bytes + at)) + 12) {
        if (size - at < 8)
            return fail("the file ends before IEND");
        u32 const length = be32(bytes + at);
        u8 const* type = bytes + at + 4;
        auto is = [&](char const* name) { return std::memcmp(type, name, 4) == 0; };
        if (is("IEND"))
            break;
        // The decoder would allocate a chunk's declared length before reading it.
        if (u64(length) + 12 > size - at)
            return fail("a chunk runs past the end of the file");
        u8 const* d = bytes + at + 8;
        if (is("CgBI")) {
            png.headerless = true;
            continue;
        }
        if (!is("IHDR") && first)
            return fail("first not IHDR");
        if (is("IHDR")) {
            if (!first) return fail("multiple IHDR");
            first = false;
            if (length != 13) return fail("bad IHDR len");
            png.w = be32(d);
            png.h = be32(d + 4);
            // Checked before anything of that size is allocated.
            if (u64(png.w) * png.h > u64(MAX_IMAGE_PIXELS)) return fail("image too large");
            if (png.w > STBI_MAX_DIMENSIONS || png.h > STBI_MAX_DIMENSIONS) return fail("too large");
            png.depth = d[8];
            if (png.depth != 1 && png.depth != 2 && png.depth != 4 && png.depth != 8 && png.depth != 16)
                return fail("1/2/4/8/16-bit only");
            png.colour = d[9];
            if (png.colour > 6 || (png.colour == 3 && png.depth == 16)) return fail("bad ctype");
            if (png.colour == 3)
                png.palette_channels = 3;
            else if (png.colour & 1)
                return fail("bad ctype");
            if (d[10]) return fail("bad comp method");
            if (d[11]) return fail("bad filter method");
            png.interlace = d[12];
            if (png.interlace > 1) return fail("bad interlace method");
            if (!png.w || !png.h) return fail("0-pixel image");
            png.channels = png.palette_channels ? 1 : (png.colour & 2 ? 3 : 1) + (png.colour & 4 ? 1 : 0);
            u32 const out_channels = png.palette_channels ? 4 : u32(png.channels);
            if ((u32(1) << 30) / png.w / out_channels < png.h) return fail("too large");
        } else if (is("PLTE")) {
            if (length > 256 * 3 || length % 3) return fail("invalid PLTE");
            png.palette_len = length / 3;
            for (u32 i = 0; i < png.palette_len; ++i) {
                std::memcpy(&png.palette[i * 4], d + i * 3, 3);
                png.palette[i * 4 + 3] = 255;
            }
        } else if (is("tRNS")) {
            if (!png.data.empty()) return fail("tRNS after IDAT");
            if (png.palette_channels) {
                if (png.palette_len == 0) return fail("tRNS before PLTE");
                if (length > png.palette_len) return fail("bad tRNS len");
                png.palette_channels = 4;
                for (u32 i = 0; i < length; ++i) png.palette[i * 4 + 3] = d[i];
            } else {
                if (!(png.channels & 1)) return fail("tRNS with alpha");
                if (length != u32(png.channels) * 2) return fail("bad tRNS len");
                png.trans = true;
                // A 16-bit key is compared as it stands; a shorter one is scaled to 8 bits by
                // the decoder's table, which has entries for depths up to 8.
                for (int k = 0; k < png.channels; ++k) {
                    if (png.depth == 16)
                        png.trans16[k] = u16(be16(d + 2 * k));
                    else
                        png.trans8[k] = u8((be16(d + 2 * k) & 255) * stbi__depth_scale_table[png.depth]);
                }
            }
        } else if (is("IDAT")) {
            if (png.palette_channels && !png.palette_len) return fail("no PLTE");
            png.data.insert(png.data.end(), d, d + length);
        } else if (!(type[0] & 0x20)) {  // a critical chunk
            return fail("unknown critical chunk");
        }
    }
    if (first) return fail("first not IHDR");
    if (png.data.empty()) return fail("no IDAT");
    return true;
}

// Bytes of filtered rows the header declares: per row a filter byte and the packed samples,
// over the seven passes of an interlaced image.
u64 declared_rows(PngFile const& png) {
    u64 const bits = u64(png.channels) * u64(png.depth);
    auto rows = [&](u64 w, u64 h) { return w && h ? ((w * bits + 7) / 8 + 1) * h : 0; };
    if (png.interlace == 0)
        return rows(png.w, png.h);
    static int const x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static int const dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    u64 total = 0;
    for (int p = 0; p < 7; ++p)
        total += rows((u64(png.w) + dx[p] - 1 - x0[p]) / dx[p], (u64(png.h) + dy[p] - 1 - y0[p]) / dy[p]);
    return total;
}

struct FreeBytes {
    void operator()(void* p) const { std::free(p); }
};
using Bytes = std::unique_ptr<stbi_uc, FreeBytes>;

// Inflates the image data into exactly `need` bytes of rows. The buffer starts at most 64 KiB
// and doubles as the output grows, up to the least such size not below `need`: data that runs
// over is refused once it passes that, data that ends short once the stream ends.
Bytes inflate_rows(PngFile const& png, size_t need, std::string& reason) {
    int shift = 0;
    while (((need + (size_t(1) << shift) - 1) >> shift) > (size_t(1) << 16)) ++shift;
    size_t const start = (need + (size_t(1) << shift) - 1) >> shift;
    stbi__zbuf z{};
    z.zbuffer = const_cast<stbi_uc*>(png.data.data());
    z.zbuffer_end = z.zbuffer + png.data.size();
    auto* buffer = static_cast<char*>(std::malloc(start));
    if (!buffer) {
        reason = "outofmem";
        return nullptr;
    }
    stbi__g_failure_reason = nullptr;
    rows_cap = RowsCap{start << shift, false};
    bool const inflated = stbi__do_zlib(&z, buffer, int(start), 1, !png.headerless);
    bool const over = rows_cap.hit;
    rows_cap = RowsCap{};
    Bytes rows(reinterpret_cast<stbi_uc*>(z.zout_start));
    size_t const got = size_t(z.zout - z.zout_start);
    if (over || (inflated && got > need))
        reason = "the image data is larger than its size";
    else if (!inflated)
        reason = stbi__g_failure_reason ? stbi__g_failure_reason : "bad zlib stream";
    else if (got < need)
        reason = "the image data is shorter than its size";
    else
        return rows;
    return nullptr;
}

// Unfilters `rows` into 8-bit RGBA as the decoder would with 4 channels asked for; false with
// the reason.
bool decode_rows(PngFile& png, Bytes rows, u32 rows_len, Rgba& out, std::string& reason) {
    stbi__context s{};
    s.img_x = png.w;
    s.img_y = png.h;
    s.img_n = png.channels;
    stbi__png p{};
    p.s = &s;
    p.depth = png.depth;
    s.img_out_n = png.trans || (png.channels == 3 && !png.palette_channels) ? png.channels + 1 : png.channels;
    bool ok = stbi__create_png_image(&p, rows.get(), rows_len, s.img_out_n, png.depth, png.colour, png.interlace);
    rows.reset();
    Bytes image(p.out);
    if (ok && png.trans)
        ok = png.depth == 16 ? stbi__compute_transparency16(&p, png.trans16, s.img_out_n)
                             : stbi__compute_transparency(&p, png.trans8, s.img_out_n);
    if (ok && png.headerless && stbi__de_iphone_flag && s.img_out_n > 2)
        stbi__de_iphone(&p);
    if (ok && png.palette_channels) {
        s.img_n = png.palette_channels;
        s.img_out_n = 4;
        image.release();
        ok = stbi__expand_png_palette(&p, png.palette, int(png.palette_len), 4);
        image.reset(p.out);
    }
    void* pixels = ok ? image.release() : nullptr;
    if (pixels && s.img_out_n != 4)
        pixels = png.depth == 16 ? static_cast<void*>(stbi__convert_format16(static_cast<stbi__uint16*>(pixels),
                                                                             s.img_out_n, 4, png.w, png.h))
                                 : stbi__convert_format(static_cast<stbi_uc*>(pixels), s.img_out_n, 4, png.w, png.h);
    if (pixels && png.depth == 16)
        pixels = stbi__convert_16_to_8(static_cast<stbi__uint16*>(pixels), int(png.w), int(png.h), 4);
    if (!pixels) {
        reason = stbi__g_failure_reason ? stbi__g_failure_reason : "unknown";
        return false;
    }
    out.w = int(png.w);
    out.h = int(png.h);
    out.pixels.resize(size_t(png.w) * png.h);
    std::memcpy(out.pixels.data(), pixels, out.pixels.size() * 4);
    std::free(pixels);
    return true;
}

}  // namespace

bool load_png_memory(void const* data, size_t size, Rgba& out, std::string& error) {
    std::string reason;
    auto fail = [&] {
        error = "not a readable PNG image (" + reason + ")";
        return false;
    };
    if (size > static_cast<size_t>(INT_MAX)) {
        reason = "file too large";
        return fail();
    }
    PngFile png;
    if (!read_chunks(static_cast<u8 const*>(data), size, png, reason))
        return fail();
    u64 const need = declared_rows(png);
    if (need > u64(INT_MAX)) {
        reason = "image too large";
        return fail();
    }
    Bytes rows = inflate_rows(png, size_t(need), reason);
    if (!rows || !decode_rows(png, std::move(rows), u32(need), out, reason))
        return fail();
    return true;
}

bool load_png(std::string const& path, Rgba& out, std::string& error, ReadFailure* failure) {
    std::vector<u8> bytes;
    std::string reason;
    if (!read_user_file(path, MAX_PNG_FILE, bytes, reason, failure)) {
        error = "cannot read the file (" + reason + ")";
        return false;
    }
    return load_png_memory(bytes.data(), bytes.size(), out, error);
}

namespace {

void png_write_cb(void* context, void* data, int size) {
    auto* buffer = static_cast<std::vector<u8>*>(context);
    auto* bytes = static_cast<u8 const*>(data);
    buffer->insert(buffer->end(), bytes, bytes + size);
}

}  // namespace

bool encode_png(Rgba const& image, std::vector<u8>& out, std::string& error) {
    out.clear();
    if (image.w < 1 || image.h < 1) {
        error = "the image is empty";
        return false;
    }
    if (s64(image.w) * image.h > MAX_IMAGE_PIXELS ||
        image.pixels.size() != size_t(image.w) * size_t(image.h) ||
        !stbi_write_png_to_func(png_write_cb, &out, image.w, image.h, 4, image.pixels.data(),
                                image.w * 4)) {
        error = "PNG encoding failed";
        return false;
    }
    return true;
}

bool save_png(std::string const& path, Rgba const& image, std::string& error, bool create_only) {
    std::vector<u8> png;
    return encode_png(image, png, error) && write_user_file(path, png.data(), png.size(), error, create_only);
}

namespace {

bool write_through(std::string const& path, void const* data, size_t size, std::string& error, bool create_only,
                   FileSeen const* seen) {
    ReplacingFile file;
    std::string message;  // the helper's own wording; the reason alone goes into ours
    if (file.open(path, message, create_only ? ReplacingFile::Mode::create : ReplacingFile::Mode::replace)) {
        if (seen)
            file.only_over(*seen);
        file.write(data, size);
        if (file.commit(message))
            return true;
    }
    error = "cannot write " + path + " (" + file.failure_reason() + ")";
    return false;
}

}  // namespace

bool write_user_file(std::string const& path, void const* data, size_t size, std::string& error,
                     bool create_only) {
    return write_through(path, data, size, error, create_only, nullptr);
}

bool write_user_file(std::string const& path, void const* data, size_t size, std::string& error,
                     FileSeen const& seen) {
    return write_through(path, data, size, error, false, &seen);
}

// ---- Sprite-sheet slicing ----

std::vector<SliceCell> slice_cells(Rgba const& sheet, SliceOptions const& options,
                                   int* columns_out, int* rows_out) {
    s64 mx = std::max(options.margin_x, 0), my = std::max(options.margin_y, 0);
    s64 sx = std::max(options.spacing_x, 0), sy = std::max(options.spacing_y, 0);
    s64 cols = std::max(options.columns, 1), rws = std::max(options.rows, 1);
    s64 cw = options.cell_w, ch = options.cell_h;
    if (options.by_count) {
        cw = (s64(sheet.w) - mx - (cols - 1) * sx) / cols;
        ch = (s64(sheet.h) - my - (rws - 1) * sy) / rws;
    }
    s64 n_cols = 0, n_rows = 0;
    if (cw >= 1 && ch >= 1) {
        n_cols = std::max<s64>((s64(sheet.w) + sx - mx) / (cw + sx), 0);
        n_rows = std::max<s64>((s64(sheet.h) + sy - my) / (ch + sy), 0);
        if (options.by_count) {
            n_cols = std::min(n_cols, cols);
            n_rows = std::min(n_rows, rws);
        }
    }
    std::vector<SliceCell> cells;
    cells.reserve(size_t(n_cols * n_rows));
    for (s64 r = 0; r < n_rows; ++r)
        for (s64 c = 0; c < n_cols; ++c) {
            SliceCell cell;
            cell.rect = Rect{int(mx + c * (cw + sx)), int(my + r * (ch + sy)), int(cw), int(ch)};
            cell.column = int(c);
            cell.row = int(r);
            cell.empty = opaque_bounds(sheet, cell.rect).w <= 0;
            cells.push_back(cell);
        }
    if (columns_out)
        *columns_out = int(n_cols);
    if (rows_out)
        *rows_out = int(n_rows);
    return cells;
}

// ---- Rectangle packing ----
//
// Each page is a skyline: segments ordered by x that cover the page's width once. A segment
// {x, y, w} says columns x to x + w - 1 are taken from the top down to row y - 1.

namespace {

struct Seg {
    s64 x, y, w;
};

// The lowest, then leftmost, position on the skyline for a W x H rectangle; false if none.
bool find_place(std::vector<Seg> const& segs, s64 W, s64 H, s64 page_w, s64 page_h, s64& at_x,
                s64& at_y) {
    bool found = false;
    for (size_t i = 0; i < segs.size(); ++i) {
        if (segs[i].x + W > page_w)
            break;
        s64 width = 0, y = 0;
        for (size_t j = i; j < segs.size() && width < W; ++j) {
            y = std::max(y, segs[j].y);
            width += segs[j].w;
        }
        if (width < W || y + H > page_h)
            continue;
        if (!found || y < at_y) {
            found = true;
            at_x = segs[i].x;
            at_y = y;
        }
    }
    return found;
}

void raise_skyline(std::vector<Seg>& segs, s64 x, s64 y, s64 W, s64 H) {
    std::vector<Seg> next;
    next.reserve(segs.size() + 2);
    for (Seg const& s : segs) {
        s64 end = s.x + s.w;
        if (end <= x || s.x >= x + W) {
            next.push_back(s);
            continue;
        }
        if (s.x < x)
            next.push_back(Seg{s.x, s.y, x - s.x});
        if (end > x + W)
            next.push_back(Seg{x + W, s.y, end - (x + W)});
    }
    next.push_back(Seg{x, y + H, W});
    std::sort(next.begin(), next.end(), [](Seg const& a, Seg const& b) { return a.x < b.x; });
    segs.clear();
    for (Seg const& s : next) {
        if (!segs.empty() && segs.back().y == s.y && segs.back().x + segs.back().w == s.x)
            segs.back().w += s.w;
        else
            segs.push_back(s);
    }
}

}  // namespace

bool pack_rects(std::vector<PackItem>& items, int page_w, int page_h, int padding,
                int& pages_out, std::string& error) {
    pages_out = 0;
    s64 pad = std::max(padding, 0);
    std::vector<size_t> order;
    for (size_t i = 0; i < items.size(); ++i) {
        PackItem& it = items[i];
        it.page = -1;
        if (it.w <= 0 || it.h <= 0)
            continue;
        if (it.w + pad > page_w || it.h + pad > page_h) {
            error = "an image of " + std::to_string(it.w) + " x " + std::to_string(it.h) +
                    " pixels does not fit on a page of " + std::to_string(page_w) + " x " +
                    std::to_string(page_h);
            return false;
        }
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (items[a].h != items[b].h)
            return items[a].h > items[b].h;
        return items[a].w > items[b].w;
    });
    std::vector<std::vector<Seg>> pages;
    for (size_t i : order) {
        PackItem& it = items[i];
        s64 W = it.w + pad, H = it.h + pad;
        s64 x = 0, y = 0;
        size_t page = 0;
        while (page < pages.size() && !find_place(pages[page], W, H, page_w, page_h, x, y))
            ++page;
        if (page == pages.size()) {
            pages.push_back({Seg{0, 0, page_w}});
            x = 0;
            y = 0;
        }
        raise_skyline(pages[page], x, y, W, H);
        it.x = int(x);
        it.y = int(y);
        it.page = int(page);
    }
    pages_out = int(pages.size());
    return true;
}

}  // namespace anim
