#include "animator/animimage.h"

#include "board/replacefile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

// The PNG decoder and encoder of the animator live in this file alone.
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
// 4-byte type, the data and a 4-byte CRC, up to the chunk of type IEND. The walk stops at IEND's
// type: nothing after it is read, its length and CRC included. What it gathers for the decoder's
// image data to be checked before the decoder inflates it.
struct PngChunks {
    bool fit = true;          // no chunk before IEND runs past the end of the file
    bool header = false;      // a 13-byte IHDR was read (the decoder wants it first, or after CgBI)
    bool headerless = false;  // a CgBI chunk: the image data is deflate without zlib's header
    u32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    std::vector<u8> data;     // the IDAT chunks' data, joined
};

u32 be32(u8 const* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }

PngChunks walk_chunks(u8 const* bytes, size_t size) {
    PngChunks c;
    for (size_t at = 8; size - at >= 8;) {
        u32 const length = be32(bytes + at);
        u8 const* type = bytes + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        // The decoder allocates a chunk's declared length before it reads the data.
        if (u64(length) + 12 > size - at) {
            c.fit = false;
            break;
        }
        u8 const* data = bytes + at + 8;
        if (!c.header && std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
            c.header = true;
            c.w = be32(data);
            c.h = be32(data + 4);
            c.depth = data[8];
            c.colour = data[9];
            c.interlace = data[12];
        } else if (std::memcmp(type, "CgBI", 4) == 0) {
            c.headerless = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            c.data.insert(c.data.end(), data, data + length);
        }
        at += size_t(length) + 12;
    }
    return c;
}

// Bytes of filtered rows the header declares: per row a filter byte and the packed samples,
// over the seven passes of an interlaced image. Kinds and depths the decoder refuses count as
// four 16-bit channels, which is never less than it could read.
u64 declared_rows(PngChunks const& c) {
    int const channels[7] = {1, 4, 3, 1, 2, 4, 4};
    u64 const bits = u64(c.colour <= 6 ? channels[c.colour] : 4) * u64(std::min(c.depth, 16));
    auto rows = [&](u64 w, u64 h) { return w && h ? ((w * bits + 7) / 8 + 1) * h : 0; };
    if (c.interlace == 0)
        return rows(c.w, c.h);
    static int const x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static int const dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    u64 total = 0;
    for (int p = 0; p < 7; ++p)
        total += rows((u64(c.w) + dx[p] - 1 - x0[p]) / dx[p], (u64(c.h) + dy[p] - 1 - y0[p]) / dy[p]);
    return total;
}

}  // namespace

bool load_png_memory(void const* data, size_t size, Rgba& out, std::string& error) {
    static u8 const SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto fail = [&](std::string const& reason) {
        error = "not a readable PNG image (" + reason + ")";
        return false;
    };
    if (size > static_cast<size_t>(INT_MAX))
        return fail("file too large");
    auto bytes = static_cast<stbi_uc const*>(data);
    int len = static_cast<int>(size);
    int w = 0, h = 0, comp = 0;
    if (size >= 8 && std::memcmp(bytes, SIGNATURE, 8) == 0) {
        PngChunks chunks = walk_chunks(bytes, size);
        if (!chunks.fit)
            return fail("a chunk runs past the end of the file");
        // The header's size is checked before the decoder allocates anything.
        if (chunks.header && u64(chunks.w) * chunks.h > u64(MAX_IMAGE_PIXELS))
            return fail("image too large");
        // The decoder inflates all the image data before it compares it with the size; its own
        // inflate into a buffer of the declared size stops at the first byte too many.
        u64 const need = chunks.header ? declared_rows(chunks) : 0;
        if (need > u64(INT_MAX))
            return fail("image too large");
        if (need > 0 && !chunks.data.empty()) {
            std::vector<char> rows(need);
            auto in = reinterpret_cast<char const*>(chunks.data.data());
            int const in_len = int(chunks.data.size());
            int const got = chunks.headerless
                                ? stbi_zlib_decode_noheader_buffer(rows.data(), int(need), in, in_len)
                                : stbi_zlib_decode_buffer(rows.data(), int(need), in, in_len);
            char const* reason = got < 0 ? stbi_failure_reason() : nullptr;
            if (reason && std::strcmp(reason, "output buffer limit") == 0)
                return fail("the image data is larger than its size");
        }
    }
    if (stbi_info_from_memory(bytes, len, &w, &h, &comp) && s64(w) * h > MAX_IMAGE_PIXELS)
        return fail("image too large");
    stbi_uc* decoded = stbi_load_from_memory(bytes, len, &w, &h, &comp, 4);
    if (!decoded) {
        char const* reason = stbi_failure_reason();
        return fail(reason ? reason : "unknown");
    }
    out.w = w;
    out.h = h;
    out.pixels.resize(size_t(w) * size_t(h));
    std::memcpy(out.pixels.data(), decoded, out.pixels.size() * 4);
    stbi_image_free(decoded);
    return true;
}

bool load_png(std::string const& path, Rgba& out, std::string& error) {
    auto fail = [&] {
        error = std::string("cannot read the file (") + std::strerror(errno) + ")";
        return false;
    };
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return fail();
    std::vector<u8> bytes;
    u8 chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    bool failed = std::ferror(f);
    int saved = errno;
    std::fclose(f);
    if (failed) {
        errno = saved;
        return fail();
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

bool save_png(std::string const& path, Rgba const& image, std::string& error) {
    if (image.w < 1 || image.h < 1) {
        error = "the image is empty";
        return false;
    }
    std::vector<u8> png;
    if (s64(image.w) * image.h > MAX_IMAGE_PIXELS ||
        image.pixels.size() != size_t(image.w) * size_t(image.h) ||
        !stbi_write_png_to_func(png_write_cb, &png, image.w, image.h, 4, image.pixels.data(),
                                image.w * 4)) {
        error = "PNG encoding failed";
        return false;
    }
    ReplacingFile file;
    std::string ignored;
    if (file.open(path, ignored)) {
        file.write(png.data(), png.size());
        if (file.commit(ignored)) return true;
    }
    error = "cannot write " + path + " (" + std::strerror(file.failed_errno()) + ")";
    return false;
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
