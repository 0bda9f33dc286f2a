// RGBA images and their pixel operations, cel placement and drawing, PNG input and output,
// sprite-sheet slicing and rectangle packing.
#pragma once

#include "animator/animdoc.h"
#include "board/readfile.h"
#include "board/replacefile.h"
#include "board/types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace anim {

// Largest image, in pixels, that is decoded or encoded (a sheet of 16384 x 16384).
inline constexpr s64 MAX_IMAGE_PIXELS = s64(16384) * 16384;

// An image in memory: pixels row-major, top row first. Empty when w or h <= 0; otherwise
// pixels holds exactly w x h values. A pixel word, straight (not premultiplied) alpha:
//   31      24 23      16 15       8 7        0
//   | alpha   | blue     | green    | red      |     in memory: R, G, B, A
// Alpha 0 is transparent; a pixel is visible when its word is above 0x00FFFFFF.
struct Rgba {
    int w = 0;
    int h = 0;
    std::vector<u32> pixels;

    // The pixel at (x, y); 0 (transparent black) outside the image.
    u32 get(int x, int y) const;
    // An image of r's size holding r's pixels, transparent where r leaves this image; empty
    // for an empty r or one of more than MAX_IMAGE_PIXELS pixels.
    Rgba crop(Rect const& r) const;
    // Copies every pixel of `src` to (x + i, y + j), alpha included, skipping what falls outside.
    void paste(Rgba const& src, int x, int y);
};

// The part of `area` that lies on the image; {0, 0, 0, 0} when none does.
Rect clip_rect(Rgba const& image, Rect const& area);
// The smallest rectangle holding every visible pixel of `area` (clipped to the image);
// {0, 0, 0, 0} when there is none.
Rect opaque_bounds(Rgba const& image, Rect const& area);
// 64-bit hash of the area's size and visible pixels; transparent and outside pixels count as 0.
u64 pixel_hash(Rgba const& image, Rect const& area);
// `src` composited over `dst` (straight alpha, integer arithmetic, channels clamped to 255).
u32 blend_over(u32 dst, u32 src);
// The distinct visible pixel values of `area`, most used first, ties by value; at most `max`.
std::vector<u32> colours_used(Rgba const& image, Rect const& area, size_t max);
// Fills the 4-connected region of the seed's colour inside `clip` with `colour` (all fully
// transparent values count as one colour); returns the bounds of what changed, or {0,0,0,0}.
Rect flood_fill(Rgba& image, Rect const& clip, int x, int y, u32 colour);

// ---- Cel placement ----

// Rectangle in animation coordinates covered by a w x h image with pivot (px, py) in the cel.
Rect cel_rect(Cel const& cel, int w, int h, int px, int py);
// The image pixel (ix, iy) under animation point (ax, ay); false (outputs untouched) off it.
bool cel_pixel(Cel const& cel, int w, int h, int px, int py, int ax, int ay, int& ix, int& iy);
// Composites `image` into `out` with the animation origin at (ox, oy), tinted per channel
// (0xFFFFFFFF leaves pixels as they are); transparent pixels are skipped.
void draw_cel(Rgba& out, int ox, int oy, Rgba const& image, int px, int py, Cel const& cel,
              u32 tint);

// ---- PNG input and output ----

// Decodes PNG bytes into 8-bit RGBA; false with `error` and `out` unchanged. The image data is
// inflated once, into memory that grows with it up to the header's size, and is refused as soon
// as it runs past that size, or when it ends short of it.
bool load_png_memory(void const* data, size_t size, Rgba& out, std::string& error);
// The largest PNG file read: the largest image the decoder takes, stored uncompressed, is a
// little over 1 GiB, and the decoder takes no input past 2 GiB.
inline constexpr u64 MAX_PNG_FILE = u64(2) << 30;
// Reads and decodes a PNG file; false with `error` and `out` unchanged. A folder, a FIFO, a
// device or a file over MAX_PNG_FILE is refused unread; `failure`, when given, says whether the
// file could not be read and why (ReadFailure::none when it was read but is no readable PNG).
bool load_png(std::string const& path, Rgba& out, std::string& error, ReadFailure* failure = nullptr);
// The bytes of an 8-bit RGBA PNG of `image`; false with "the image is empty" or "PNG encoding
// failed" in `error`.
bool encode_png(Rgba const& image, std::vector<u8>& out, std::string& error);
// Writes an 8-bit RGBA PNG through write_user_file (`create_only` as there), so a failure leaves
// an existing file as it was; false with its message in `error`.
bool save_png(std::string const& path, Rgba const& image, std::string& error, bool create_only = false);
// Writes `size` bytes to `path` through the replace-file helper (the old file stays whole until
// the new one is in place); false with "cannot write PATH (reason)" in `error`. With
// `create_only` nothing that stands at the path by then is replaced ("File exists").
bool write_user_file(std::string const& path, void const* data, size_t size, std::string& error,
                     bool create_only = false);
// The same over a file the caller checked: it is replaced only while it is as `seen` says
// ("cannot write PATH (it changed after it was checked)" otherwise, and it stays as it is).
bool write_user_file(std::string const& path, void const* data, size_t size, std::string& error,
                     FileSeen const& seen);

// ---- Sprite-sheet slicing ----

// How a sheet is cut into cells.
struct SliceOptions {
    bool by_count = false;  // false: cut by cell size; true: into columns x rows
    int cell_w = 32;
    int cell_h = 32;
    int columns = 4;
    int rows = 4;
    int margin_x = 0;       // pixels before the first column
    int margin_y = 0;       // pixels above the first row
    int spacing_x = 0;      // pixels between two columns
    int spacing_y = 0;      // pixels between two rows
    bool skip_empty = true; // read by the caller: leave out empty cells
};

// One cell of a sliced sheet.
struct SliceCell {
    Rect rect;
    int column = 0;
    int row = 0;
    bool empty = false;  // no visible pixel
};

// The whole cells of the grid, row by row; the grid's size through the pointers when given.
// Unusable options give no cells and 0 x 0.
std::vector<SliceCell> slice_cells(Rgba const& sheet, SliceOptions const& options,
                                   int* columns_out, int* rows_out);

// ---- Rectangle packing ----

// One rectangle to place; w or h <= 0 means nothing to place.
struct PackItem {
    int w = 0;
    int h = 0;
    int x = 0;      // out: left edge on its page
    int y = 0;      // out: top edge on its page
    int page = -1;  // out: page index, -1 when not placed
};

// Skyline bottom-left packing onto pages of page_w x page_h with `padding` right of and below
// every rectangle, tallest first. False (pages_out 0) when a rectangle can never fit.
bool pack_rects(std::vector<PackItem>& items, int page_w, int page_h, int padding,
                int& pages_out, std::string& error);

}  // namespace anim
