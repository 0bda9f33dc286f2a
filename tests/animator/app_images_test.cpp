// The image side of the editor: the PNG cache with live reload, textures and image views,
// imports in natural order, file URLs, and the paint tools.
#include "support/anim_pictures.h"
#include "animator/animator.h"

#include "support/files.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>

namespace {

using namespace anim;
using animtest::solid;

// The picture png_tool.py writes for `seed`.
Rgba pattern(int seed, int w, int h) {
    // Pixels are stored row by row, packed with red in the low byte and alpha in the high one.
    // With seed 1, pixel (2, 1) has red 2 * 37 + 1 = 75, green 53 + 3 = 56 and blue 1, so it is
    // 0xFF01384B.
    Rgba img;
    img.w = w;
    img.h = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels.push_back(u32((x * 37 + seed) & 255) | u32((y * 53 + seed * 3) & 255) << 8 |
                                 u32(seed & 255) << 16 | 0xFF000000u);
    return img;
}

// Writes `path` with python3 (in place, the modification time set to `mtime_ns`); `damage`
// "half" or "cut" as png_tool.py takes them.
void py_write(std::string const& path, int seed, int w, int h, s64 mtime_ns, char const* damage = nullptr) {
    // The modification time is passed in, so a test can make a change with a chosen time, or
    // repeat a time, without sleeping. The ASSERT below leaves just this helper: after a failed
    // write the calling test still runs on.
    std::vector<std::string> args = {"write", path, std::to_string(seed), std::to_string(w),
                                     std::to_string(h), std::to_string(mtime_ns)};
    if (damage) args.push_back(damage);
    ASSERT_EQ(testsupport::run_python("animator/png_tool.py", args), 0);
}


constexpr s64 SECOND = 1000000000;
// Colours read 0xAABBGGRR, the order Rgba holds them in, so RED has its 255 in the lowest byte.
constexpr u32 GREY = 0xFF808080u;
constexpr u32 RED = 0xFF0000FFu;

// An app with a.png (16 x 16 grey, pivot 0, 0) as image 1, shown by the one cel of "walk" at
// the origin, so animation and image pixels coincide.
struct PaintFixture {
    // Declared before app, so the directory outlives the App that holds paths into it (members are
    // destroyed in reverse order).
    testsupport::TempDir dir;
    App app;

    explicit PaintFixture(Rgba const& picture = solid(16, 16, GREY)) {
        std::string err;
        // EXPECT and not ASSERT: the ASSERT macros return from the enclosing function and cannot
        // be used in a constructor.
        EXPECT_TRUE(save_png(dir.file("a.png"), picture, err)) << err;
        app.test_run = true;
        Project p;
        Image im;
        im.name = "a";
        im.png = normalise_path(dir.file("a.png"));
        p.add_image(im);
        Animation a = make_animation("walk", "");
        Cel c;
        // An image id, not an index: ids start at 1, so image 1 is project.images[0].
        c.image = 1;
        c.ticks = 4;
        // The second index is the track; the cels of a track stand in a row of their own.
        a.cels[0][0].push_back(c);
        p.animations.push_back(a);
        app.reset_document(p, "");
        // Chosen after reset_document, so the selection refers to the document just put in place.
        // The paint tools refuse to work while sel_cel is -1.
        app.sel_cel = 0;
        app.paint = {1, 0, 0, 1};  // RED
    }
    Image& image() { return app.project.images[0]; }
    Cel& cel() { return *app.cur_cel(); }
    // Looks the file up through the image's current path on each call, so after a test changes
    // image().png this gives the entry of the new path, not of a.png.
    PngFile& file() { return app.png_file(image().png, true); }
    // The file pixels that differ from `before`.
    std::set<std::pair<int, int>> changed(Rgba const& before) {
        // Walks the size of the picture as it is now, so `before` must have the same size; use it
        // for edits, not after a reload with other dimensions.
        std::set<std::pair<int, int>> out;
        Rgba const& now = file().pixels;
        for (int y = 0; y < now.h; ++y)
            for (int x = 0; x < now.w; ++x)
                if (now.get(x, y) != before.get(x, y)) out.insert({x, y});
        return out;
    }
};

// ---- Live reload ----

// An app that imported walk.png, pattern(1, w, h), as image 1.
struct Imported {
    testsupport::TempDir dir;
    // Initialised from dir, so dir has to be declared above it.
    std::string const path = normalise_path(dir.file("walk.png"));
    App app;
    PngFile* file = nullptr;

    Imported(int w, int h) {
        std::string err;
        EXPECT_TRUE(save_png(path, pattern(1, w, h), err)) << err;
        EXPECT_EQ(app.import_png(path, true), 1);
        // The pointer is kept for the whole test: a reload is expected to replace the contents of
        // this same cache entry, which is why the tests can read the new pixels through it.
        file = &app.png_file(path, false);
    }
};

// Follows one cache entry through a quiet poll, a complete replacement, a half-written one and its
// completion. The status is set to "-" before a poll so that a message, or the lack of one, can be
// told apart from an older message.
TEST(AnimImagesReload, NewMtimeReloadsAndAHalfWrittenFileWaits) {
    Imported in(5, 3);
    App& app = in.app;
    std::string const& path = in.path;
    PngFile& f = *in.file;
    EXPECT_EQ(f.pixels.pixels, pattern(1, 5, 3).pixels);
    u64 version = f.version, changes = app.change_count;

    app.status = "-";
    app.poll_files();  // nothing changed
    EXPECT_EQ(app.status, "-");

    // The fixture saved the file just now, so a time of 200 seconds is an earlier one: the poll
    // has to react to a different time, not just to a later one.
    py_write(path, 2, 6, 4, 200 * SECOND);
    // No renderer runs in this test to bring the texture up to date, so the flag is cleared by
    // hand; finding it set below then shows that the poll did it.
    f.texture_stale = false;
    app.poll_files();
    EXPECT_EQ(f.pixels.w, 6);
    EXPECT_EQ(f.pixels.pixels, pattern(2, 6, 4).pixels);
    // One reload raises the version by exactly one, and the document's change counter with it, so
    // values cached against either are seen to be out of date.
    EXPECT_EQ(f.version, version + 1);
    EXPECT_EQ(app.change_count, changes + 1);
    EXPECT_TRUE(f.texture_stale);
    EXPECT_EQ(app.status, "Reloaded walk.png (changed on disk)");
    EXPECT_FALSE(app.status_error);

    // Half written: read once and said once, the picture read before stays; once complete (under
    // the same time, with another size) the next poll takes it.
    py_write(path, 3, 6, 4, 300 * SECOND, "half");
    app.status = "-";
    // png_reads counts attempts to read a PNG. Comparing it over two polls shows that the second
    // one did not open the damaged file again.
    u64 const reads = app.png_reads;
    app.poll_files();
    // rfind with position 0 matches at the start of the string or not at all, so this is a "starts
    // with" test; the rest of the message is left free.
    EXPECT_EQ(app.status.rfind("walk.png changed on disk but cannot be read: not a readable PNG image", 0), 0u)
        << app.status;
    EXPECT_TRUE(app.status_error);
    app.status = "-";
    app.poll_files();
    EXPECT_EQ(app.png_reads, reads + 1);
    EXPECT_EQ(f.pixels.pixels, pattern(2, 6, 4).pixels);
    EXPECT_EQ(app.status, "-");
    py_write(path, 3, 6, 4, 300 * SECOND);
    app.poll_files();
    EXPECT_EQ(f.pixels.pixels, pattern(3, 6, 4).pixels);
    app.status = "-";
    app.poll_files();
    EXPECT_EQ(app.status, "-");
}

// A damaged file must cost one read per change on disk and not one per poll, or a large broken
// file would be decoded again and again while the editor runs.
TEST(AnimImagesReload, DamagedFileIsReadOncePerChange) {
    Imported in(64, 48);
    App& app = in.app;
    std::string const& path = in.path;
    PngFile& f = *in.file;
    u64 const version = f.version;

    // Replaced by one whose chunks are complete but whose image data stops short.
    py_write(path, 2, 64, 48, 200 * SECOND, "cut");
    u64 reads = app.png_reads;
    for (int poll = 0; poll < 5; ++poll) app.poll_files();
    EXPECT_EQ(app.png_reads, reads + 1);
    EXPECT_EQ(app.status.rfind("walk.png changed on disk but cannot be read: ", 0), 0u) << app.status;
    EXPECT_NE(app.status.find("; the picture read before stays"), std::string::npos) << app.status;
    EXPECT_TRUE(app.status_error);
    EXPECT_EQ(f.pixels.pixels, pattern(1, 64, 48).pixels);
    // The failed read leaves the version alone, since the pixels are still those of pattern 1 and
    // nothing made from them has to be redone.
    EXPECT_EQ(f.version, version);

    // Damaged again under a new time: one more try.
    py_write(path, 3, 64, 48, 300 * SECOND, "cut");
    app.poll_files();
    app.poll_files();
    // Counted from before the first damage: seven polls in all, but two changes on disk, so two
    // reads.
    EXPECT_EQ(app.png_reads, reads + 2);

    // Importing such a file reads it once, and fails.
    App fresh;
    EXPECT_EQ(fresh.import_png(path, true), 0);
    EXPECT_EQ(fresh.png_reads, 1u);
    EXPECT_EQ(fresh.status.rfind("Cannot import walk.png: not a readable PNG image", 0), 0u) << fresh.status;
}

// Unsaved pixel edits win over changes on disk. The loop changes the file three times under the
// edits, and then the save has to leave memory and disk in agreement without the next poll taking
// the app's own write for a foreign change.
TEST(AnimImagesReload, DirtyFileWarnsOnceAndSavingCausesNoReload) {
    PaintFixture fx;
    App& app = fx.app;
    std::string const path = fx.image().png;
    app.paint_at(3, 2, true);
    ASSERT_TRUE(fx.file().dirty);
    for (int i = 0; i < 3; ++i) {
        // The times 500, 501 and 502 s make three separate changes, so the silence after the first
        // comes from the warning being remembered and not from the poll seeing nothing new.
        py_write(path, 10 + i, 16, 16, (500 + i) * SECOND);
        app.status = "-";
        app.poll_files();
        if (i == 0) {
            EXPECT_EQ(app.status, "a.png changed on disk, but it has unsaved pixel edits here: "
                                  "saving the project overwrites it (the image's Reload discards "
                                  "the edits)");
            EXPECT_TRUE(app.status_error);
        } else {
            EXPECT_EQ(app.status, "-") << "change " << i;
        }
    }
    // The edit and the grey around it are both still there, so none of the patterns written to
    // disk was loaded.
    EXPECT_EQ(fx.file().pixels.get(3, 2), RED);
    EXPECT_EQ(fx.file().pixels.get(0, 0), GREY);

    ASSERT_TRUE(app.save_project(fx.dir.file("p.kyxanim"))) << app.status;
    EXPECT_FALSE(fx.file().dirty);
    // Saving clears the remembered warning along with the dirty flag, so a later conflict can be
    // reported again.
    EXPECT_FALSE(fx.file().warned);
    Rgba saved;
    std::string err;
    ASSERT_TRUE(load_png(path, saved, err)) << err;
    EXPECT_EQ(saved.pixels, fx.file().pixels.pixels);
    // Saving gave the file a new time and size. If the cache entry did not take these over, this
    // poll would reload what the app had just written and raise the version.
    u64 version = fx.file().version;
    app.status = "-";
    app.poll_files();
    EXPECT_EQ(app.status, "-");
    EXPECT_EQ(fx.file().version, version);

    // A failed write keeps the project file unwritten and the edits unsaved.
    app.paint_at(4, 4, true);
    // The width is set to 0 by hand, with the pixel vector left as it is, to get an encoding error
    // without needing a disk that fails.
    fx.file().pixels.w = 0;  // encoding fails: "the image is empty"
    EXPECT_FALSE(app.save_project(fx.dir.file("q.kyxanim")));
    EXPECT_EQ(app.status, "Saving the edited PNG files failed: the image is empty");
    EXPECT_TRUE(fx.file().dirty);
    // SDL_GetPathInfo returns false for a path that does not exist. The PNG files must therefore
    // be written before the project file, so that a failure there leaves no project behind that
    // refers to unsaved pictures.
    EXPECT_FALSE(SDL_GetPathInfo(fx.dir.file("q.kyxanim").c_str(), nullptr));
}

TEST(AnimImagesReload, ReloadOnRequest) {
    PaintFixture fx;
    App& app = fx.app;
    // Makes the file dirty first, so the reload has edits to discard; the poll, by contrast,
    // leaves a dirty file alone.
    app.paint_at(1, 1, true);
    std::string err;
    // The new picture is 3 x 2 where the old one was 16 x 16, so the reload must take over the
    // size as well as the pixels.
    ASSERT_TRUE(save_png(fx.image().png, pattern(7, 3, 2), err)) << err;
    u64 version = fx.file().version;
    app.reload_image_file(1);  // a test run asks nothing
    EXPECT_EQ(fx.file().pixels.pixels, pattern(7, 3, 2).pixels);
    EXPECT_FALSE(fx.file().dirty);
    EXPECT_EQ(fx.file().version, version + 1);
    EXPECT_EQ(app.status, "Reloaded a.png");

    ASSERT_TRUE(testsupport::write_text(fx.image().png, "not a png"));
    app.reload_image_file(1);
    EXPECT_EQ(app.status.rfind("Cannot read " + fx.image().png + ": not a readable PNG image", 0), 0u)
        << app.status;
    // A failed reload keeps the last picture that could be read, as the poll does.
    EXPECT_EQ(fx.file().pixels.pixels, pattern(7, 3, 2).pixels);
}

// ---- Views ----

struct Renderer {
    // The software renderer draws into this surface in memory, so the view tests need no window
    // and can read back what was drawn.
    SDL_Surface* surface = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Renderer() {
        // The renderer goes first, because it draws into the surface.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
    }
};

TEST(AnimImagesView, ViewTable) {
    testsupport::TempDir dir;
    std::string err;
    Rgba sheet = pattern(5, 20, 10);
    ASSERT_TRUE(save_png(dir.file("sheet.png"), sheet, err)) << err;
    // Declared before app, so the renderer still exists while app is destroyed.
    Renderer r;
    ASSERT_NE(r.renderer, nullptr) << SDL_GetError();
    App app;
    app.renderer = r.renderer;
    // Adds one more image per call and returns its id. The table's first row therefore becomes
    // image 1, the whole sheet, which the texture checks after the loop go on using.
    auto add = [&](char const* file, bool has_rect, Rect rect) {
        Image im;
        im.png = normalise_path(dir.file(file));
        im.has_rect = has_rect;
        im.rect = rect;
        im.pivot_x = 3;
        im.pivot_y = 4;
        return app.project.add_image(im);
    };
    // The loader itself is asked for its message, because the text for a file that cannot be
    // opened need not be the same on all platforms.
    std::string const missing_reason = [&] {
        Rgba ignored;
        std::string e;
        load_png(dir.file("missing.png"), ignored, e);
        return "missing.png: " + e;
    }();
    struct Case {
        char const* name;
        char const* file;
        bool has_rect;
        Rect rect;
        bool drawable;
        int w, h;
        float u0, v0, u1, v1;
        std::string reason;
    };
    // Texture coordinates are the rectangle's edges divided by the file's size: {5, 2, 10, 8} on
    // 20 x 10 gives 5/20 = 0.25, 2/10 = 0.2, 15/20 = 0.75 and 10/10 = 1. A view that cannot be
    // drawn keeps 0 to 1 and the rectangle's size, or 16 x 16 if the file is missing and there is
    // no rectangle. In the overflow row 5 + 0x7FFFFFFF does not fit an int, so a plain sum for the
    // right edge would go wrong.
    Case const cases[] = {
        {"whole file", "sheet.png", false, {}, true, 20, 10, 0, 0, 1, 1, ""},
        {"inside rect", "sheet.png", true, {5, 2, 10, 8}, true, 10, 8, 0.25f, 0.2f, 0.75f, 1, ""},
        {"one past the right edge", "sheet.png", true, {11, 0, 10, 10}, false, 10, 10, 0, 0, 1, 1,
         "the rectangle lies outside sheet.png"},
        {"one past the bottom", "sheet.png", true, {0, 1, 4, 10}, false, 4, 10, 0, 0, 1, 1,
         "the rectangle lies outside sheet.png"},
        {"negative x", "sheet.png", true, {-1, 0, 4, 4}, false, 4, 4, 0, 0, 1, 1,
         "the rectangle lies outside sheet.png"},
        {"overflowing width", "sheet.png", true, {5, 0, 0x7FFFFFFF, 4}, false, 0x7FFFFFFF, 4, 0, 0,
         1, 1, "the rectangle lies outside sheet.png"},
        {"missing file", "missing.png", false, {}, false, 16, 16, 0, 0, 1, 1, missing_reason},
        {"missing file, rect", "missing.png", true, {0, 0, 7, 9}, false, 7, 9, 0, 0, 1, 1,
         missing_reason},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ImageView v = app.image_view(add(c.file, c.has_rect, c.rect));
        EXPECT_EQ(v.drawable, c.drawable);
        EXPECT_EQ(v.texture != nullptr, c.drawable);
        EXPECT_EQ(v.w, c.w);
        EXPECT_EQ(v.h, c.h);
        EXPECT_EQ(v.pivot_x, 3);
        EXPECT_EQ(v.pivot_y, 4);
        EXPECT_FLOAT_EQ(v.uv0[0], c.u0);
        EXPECT_FLOAT_EQ(v.uv0[1], c.v0);
        EXPECT_FLOAT_EQ(v.uv1[0], c.u1);
        EXPECT_FLOAT_EQ(v.uv1[1], c.v1);
        EXPECT_EQ(v.reason, c.reason);
    }
    // The loop used up ids 1 to 8, so 99 belongs to no image; the view still comes back, with a
    // reason in place of a texture.
    EXPECT_EQ(app.image_view(99).reason, "no image");
    Image frame;
    frame.kind = 1;
    EXPECT_EQ(app.image_view(app.project.add_image(frame)).reason, "the game's ROMs are not loaded");

    // The texture holds the file's pixels: drawn and read back through the renderer.
    ImageView v = app.image_view(1);
    // The same size as the texture, so no scaling takes place and pixels can be compared one to
    // one. The pattern's alpha is 255, so the black background does not mix in.
    SDL_FRect dst = {0, 0, 20, 10};
    SDL_SetRenderDrawColor(r.renderer, 0, 0, 0, 255);
    SDL_RenderClear(r.renderer);
    ASSERT_TRUE(SDL_RenderTexture(r.renderer, v.texture, nullptr, &dst));
    SDL_Surface* shot = SDL_RenderReadPixels(r.renderer, nullptr);
    ASSERT_NE(shot, nullptr);
    // The surface read back may have another pixel format. In RGBA32 the bytes lie in memory as R,
    // G, B, A on every machine, which the byte-wise read below relies on.
    SDL_Surface* rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(rgba, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // Rows are stepped by pitch and not by width * 4, since SDL may pad them.
            u8 const* p = static_cast<u8 const*>(rgba->pixels) + y * rgba->pitch + x * 4;
            u32 got = u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
            ASSERT_EQ(got, sheet.get(x, y)) << x << "," << y;
        }
    SDL_DestroySurface(rgba);
    SDL_DestroySurface(shot);

    // A stale texture of the same size is updated in place; another size makes a new one.
    PngFile& f = app.png_file(dir.file("sheet.png"), false);
    f.texture_stale = true;
    // Same pointer as before: the new upload went into the existing texture.
    EXPECT_EQ(app.image_view(1).texture, v.texture);
    EXPECT_FALSE(f.texture_stale);

    // A limit below the file's size refuses drawing but keeps the pixels.
    SDL_SetNumberProperty(SDL_GetRendererProperties(r.renderer),
                          SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 16);
    f.texture_stale = true;
    ImageView big = app.image_view(1);
    EXPECT_FALSE(big.drawable);
    EXPECT_EQ(big.texture, nullptr);
    EXPECT_EQ(big.reason, "the image is larger than the graphics card's textures (16 pixels)");
    EXPECT_EQ(f.texture, nullptr);
    Rgba px;
    int pivot_x = 0, pivot_y = 0;
    // The fetcher hands out pixels and pivot by image id from the cache, so it works even where no
    // texture can be made.
    EXPECT_TRUE(app.fetcher()(1, px, pivot_x, pivot_y));
    EXPECT_EQ(px.pixels, sheet.pixels);

    // Dropped textures are made again on the next view.
    SDL_SetNumberProperty(SDL_GetRendererProperties(r.renderer),
                          SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 64);
    f.texture_stale = true;
    EXPECT_NE(app.image_view(1).texture, nullptr);
    app.drop_textures();
    EXPECT_EQ(f.texture, nullptr);
    EXPECT_TRUE(f.texture_stale);
    EXPECT_TRUE(app.image_view(1).drawable);
    // Gives the textures back while the renderer that made them still exists.
    app.drop_textures();
}

TEST(AnimImagesView, PixelsOfARectAreTransparentOutsideTheFile) {
    testsupport::TempDir dir;
    std::string err;
    Rgba sheet = pattern(9, 6, 4);
    ASSERT_TRUE(save_png(dir.file("s.png"), sheet, err)) << err;
    App app;
    Image im;
    im.png = normalise_path(dir.file("s.png"));
    im.has_rect = true;
    // Covers file columns 4 to 7 and rows -1 to 1 of a 6 x 4 file, so just columns 4 and 5 and
    // rows 0 and 1 have pixels. Output (1, 2) is file (5, 1), while output (0, 0) would be row -1
    // and is 0.
    im.rect = {4, -1, 4, 3};
    im.pivot_x = 2;
    im.pivot_y = 3;
    int id = app.project.add_image(im);
    Rgba out;
    int px = 0, py = 0;
    ASSERT_TRUE(app.image_pixels(id, out, px, py));
    EXPECT_EQ(px, 2);
    EXPECT_EQ(py, 3);
    ASSERT_EQ(out.w, 4);
    ASSERT_EQ(out.h, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out.get(x, y), x < 2 && y > 0 ? sheet.get(4 + x, y - 1) : 0u) << x << "," << y;
    // At four bytes a pixel this rectangle would need just over 1 GiB, so it has to fail and not
    // be filled up with transparency.
    app.project.images[0].rect = {0, 0, 16385, 16384};  // past the largest image: unreadable
    EXPECT_FALSE(app.image_pixels(id, out, px, py));
    EXPECT_FALSE(app.image_pixels(id + 1, out, px, py));
}

TEST(AnimImagesView, ImageInfoIsCachedUntilAChange) {
    Rgba picture = solid(8, 6, 0);
    // Row 2, column 3 of a picture 8 wide: the one pixel that is not transparent, so the bounds
    // are {3, 2, 1, 1}.
    picture.pixels[2 * 8 + 3] = GREY;
    PaintFixture fx(picture);
    App& app = fx.app;
    fx.image().pivot_x = 4;
    fx.file();  // cached already (a first read raises the version, and so the stamp)
    ImageInfo info = app.image_info(1);
    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.w, 8);
    EXPECT_EQ(info.h, 6);
    EXPECT_EQ(info.pivot_x, 4);
    EXPECT_EQ(info.bounds, (Rect{3, 2, 1, 1}));
    EXPECT_EQ(info.hash, pixel_hash(picture, Rect{0, 0, 8, 6}));

    // Pixels changed behind the cache's back: still the cached value, also after edits of the
    // document elsewhere; a new version of the file or a change of the image recomputes it.
    fx.file().pixels.pixels[0] = RED;
    // Counts as an edit of the document, but of nothing that image 1 is made from, so its info
    // must not be recomputed.
    app.touched();
    EXPECT_EQ(app.image_info(1).bounds, (Rect{3, 2, 1, 1}));
    ++fx.file().version;
    EXPECT_EQ(app.image_info(1).bounds, (Rect{0, 0, 4, 3}));
    // Put back without raising the version, so it is the changed pivot alone that forces the
    // recompute.
    fx.file().pixels.pixels[0] = 0;
    fx.image().pivot_x = 5;
    EXPECT_EQ(app.image_info(1).bounds, (Rect{3, 2, 1, 1}));
    EXPECT_EQ(app.image_info(1).pivot_x, 5);
    fx.image().pivot_x = 4;

    fx.image().png = normalise_path(fx.dir.file("none.png"));
    info = app.image_info(1);
    EXPECT_FALSE(info.ok);
    EXPECT_EQ(info.w, 0);
    // The pivot belongs to the image and is known even if its file cannot be read; for an id with
    // no image it is 0.
    EXPECT_EQ(info.pivot_x, 4);
    EXPECT_EQ(app.image_info(9).pivot_x, 0);
    app.drop_textures();
    EXPECT_TRUE(app.info_cache.empty());
}

// ---- Import ----

TEST(AnimImagesImport, NaturalOrderTableAndStrictWeakOrder) {
    // `want` is the sign for (a, b). The loop also asks for (b, a) and expects -want, so the
    // function has to return exactly -1, 0 or 1.
    struct Case {
        char const* a;
        char const* b;
        int want;
    };
    // Runs of digits compare as numbers, so 2 comes before 10. Letter case, leading zeros and the
    // folder make no difference: "Walk3.png" equals "walk03.png", and "/x/b1.png" equals
    // "/a/b01.png". In "run 2" and "run-1" the space against the dash decides before the digits
    // are reached.
    Case const cases[] = {
        {"walk1.png", "walk2.png", -1},   {"walk2.png", "walk10.png", -1},
        {"Walk3.png", "walk03.png", 0},   {"walk.png", "walk1.png", -1},
        {"walk", "walk.png", -1},         {"/x/b1.png", "/a/b01.png", 0},
        {"a00", "a0", 0},                 {"a9b", "a10", -1},
        {"a1b", "a1a", 1},                {"run 2", "run-1", -1},
        {"x007y", "x7z", -1},             {"ABC", "abd", -1},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(natural_compare(c.a, c.b), c.want) << c.a << " vs " << c.b;
        EXPECT_EQ(natural_compare(c.b, c.a), -c.want) << c.b << " vs " << c.a;
    }
    // Random names over a small alphabet: irreflexive, antisymmetric, transitive, and equivalence
    // is transitive (what std::sort needs).
    std::mt19937 rng(7);
    // Nine characters, picked by rng() % 9, which leaves out the closing zero byte. The doubled 0
    // and the pair a and A make leading zeros and names that differ only in case frequent, where
    // equal results are most likely to break the order.
    char const alphabet[] = "0012aAb.-";
    auto name = [&] {
        std::string s;
        // The length is drawn once, from 0 to 5, so empty names can occur too.
        for (int i = int(rng() % 6); i-- > 0;) s += alphabet[rng() % 9];
        return s;
    };
    std::vector<std::string> names(60);
    for (auto& n : names) n = name();
    for (auto const& a : names)
        for (auto const& b : names) {
            int ab = natural_compare(a, b);
            // Where a and b are the same name this says ab == -ab, so a name must compare equal to
            // itself.
            ASSERT_EQ(ab, -natural_compare(b, a)) << a << " " << b;
            for (auto const& c : names) {
                int bc = natural_compare(b, c), ac = natural_compare(a, c);
                if (ab <= 0 && bc <= 0) {
                    // a <= b <= c: a < c unless both are equivalences
                    ASSERT_EQ(ac < 0, ab < 0 || bc < 0) << a << " " << b << " " << c;
                    // If both steps are 0, the check above rules out ac < 0 and this one rules out
                    // ac > 0, so ac has to be 0: equivalence carries over.
                    ASSERT_LE(ac, 0) << a << " " << b << " " << c;
                }
            }
        }
}

TEST(AnimImagesImport, SeveralFilesInNaturalOrder) {
    testsupport::TempDir dir;
    std::string err;
    for (char const* n : {"walk10.png", "walk2.png", "walk1.png"})
        ASSERT_TRUE(save_png(dir.file(n), solid(4, 4, GREY), err)) << err;
    ASSERT_TRUE(save_png(dir.file("odd.png"), solid(33, 20, GREY), err)) << err;
    App app;
    app.test_run = true;
    // Passed in the order 10, 2, 1, so walk1 getting id 1 and walk10 id 3 comes from the sort and
    // not from the argument order.
    std::vector<int> ids = app.import_pngs(
        {dir.file("walk10.png"), dir.file("walk2.png"), dir.file("walk1.png")}, true);
    ASSERT_EQ(ids, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(app.project.images.size(), 3u);
    EXPECT_EQ(app.project.images[0].name, "walk1");
    EXPECT_EQ(app.project.images[2].name, "walk10");
    EXPECT_EQ(app.project.images[0].group, path_file(dir.path()));
    ASSERT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.undo.back().label, "Import images");
    // The step holds the project as it was before the call. One snapshot with no images covers all
    // three files, so one undo removes them together.
    EXPECT_TRUE(app.undo.back().snapshot->images.empty());
    EXPECT_EQ(app.left_tab_request, 1);
    EXPECT_EQ(app.sel_image, 1);
    EXPECT_EQ(app.sel_images, (std::set<int>{1, 2, 3}));

    // A plain image of the file exists already: its id, nothing added, no step.
    app.left_tab_request = -1;
    // The "./" has to be normalised away before the path is compared with those of the images, or
    // walk2.png would be added a second time.
    EXPECT_EQ(app.import_pngs({dir.file("./walk2.png")}, true), std::vector<int>{2});
    EXPECT_EQ(app.project.images.size(), 3u);
    EXPECT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.sel_images, std::set<int>{2});

    // Only a sheet part of it exists: a new image.
    app.project.images[0].has_rect = true;
    EXPECT_EQ(app.import_png(dir.file("walk1.png"), false), 4);
    EXPECT_EQ(app.project.images[3].name, "walk1 2");

    int id = app.import_png(dir.file("odd.png"), true);
    Image const* odd = app.project.image(id);
    ASSERT_NE(odd, nullptr);
    // The default pivot is the middle of the bottom edge: for 33 x 20 that is 33 / 2 = 16, rounded
    // down, and 20.
    EXPECT_EQ(odd->pivot_x, 16);
    EXPECT_EQ(odd->pivot_y, 20);
    EXPECT_EQ(app.sel_images, std::set<int>{id});

    // Every file failing: each reports, no ids, selection and both stacks as they were.
    app.undo_redo(false);
    ASSERT_EQ(app.redo.size(), 1u);
    app.sel_images = {1};
    ASSERT_TRUE(testsupport::write_text(dir.file("bad.png"), "no"));
    EXPECT_TRUE(app.import_pngs({dir.file("gone.png"), dir.file("bad.png")}, true).empty());
    // In natural order bad.png comes before gone.png, so the message left standing is that of
    // gone.png, although it was passed first.
    EXPECT_EQ(app.status.rfind("Cannot import gone.png: ", 0), 0u) << app.status;
    EXPECT_TRUE(app.status_error);
    EXPECT_TRUE(app.undo.empty());
    EXPECT_EQ(app.redo.size(), 1u);
    EXPECT_EQ(app.sel_images, std::set<int>{1});
    // A file that appears later imports: import clears the remembered error.
    ASSERT_TRUE(save_png(dir.file("gone.png"), solid(2, 2, GREY), err)) << err;
    EXPECT_NE(app.import_png(dir.file("gone.png"), false), 0);
}

TEST(AnimImagesImport, FileUrlsRoundTripThroughPython) {
    // Chosen for what an encoder gets wrong: a literal %, characters with a meaning in URLs, UTF-8
    // beyond ASCII, a drive letter, and quotes, brackets and a backslash.
    std::vector<std::string> const paths = {"/home/u/a.png", "/tmp/a b/100%#?&+;=,.png",
                                            "/tmp/\xC3\xA9t\xC3\xA9/x~y_z-1.png", "C:/art/a b.png",
                                            "/tmp/q\"'<>\\.png"};
    EXPECT_EQ(file_url("/home/u/a.png"), "file:///home/u/a.png");
    EXPECT_EQ(file_url("C:/art/a.png"), "file:///C:/art/a.png");
    EXPECT_EQ(file_url("/a b"), "file:///a%20b");
    // python3 decodes every URL back to its path (a drive path without the leading slash).
    std::vector<std::string> args = {
        "-c",
        "import sys, urllib.parse as u\n"
        "for s in sys.argv[1:]:\n"
        "    assert s.startswith('file://'), s\n"
        "    p = u.unquote(s[7:], errors='strict')\n"
        "    sys.stdout.buffer.write((p[1:] if p[2:3] == ':' else p).encode() + b'\\n')\n"};
    std::string want;
    for (auto const& p : paths) {
        std::string url = file_url(p);
        for (char c : url.substr(7))
            ASSERT_TRUE(std::isalnum(u8(c)) || std::strchr("-._~/%:", c)) << url;
        args.push_back(url);
        want += p + "\n";
    }
    std::string out;
    ASSERT_EQ(testsupport::run_program("python3", args, &out), 0);
    EXPECT_EQ(out, want);
}

TEST(AnimImagesImport, OpenExternallyRefusesGameImages) {
    App app;
    Image frame;
    frame.kind = 1;
    app.project.add_image(frame);
    app.status = "-";
    // No image has id 2, so nothing is opened and nothing said; the game image with id 1 is
    // refused with a message.
    app.open_externally(2);
    EXPECT_EQ(app.status, "-");
    app.open_externally(1);
    EXPECT_EQ(app.status, "Game images cannot be edited outside: make an editable PNG copy first");
    EXPECT_TRUE(app.status_error);
}

// ---- Paint tools ----

TEST(AnimImagesPaint, TargetRefusals) {
    // The setup breaks one condition of a working fixture. Lambdas without captures convert to
    // this plain function pointer.
    struct Case {
        char const* reason;
        void (*setup)(PaintFixture&);
    };
    Case const cases[] = {
        {"Select a cel to paint on", [](PaintFixture& f) { f.app.sel_cel = -1; }},
        {"The track is locked", [](PaintFixture& f) { f.app.cur_anim()->tracks[0].locked = true; }},
        {"The cel shows no image", [](PaintFixture& f) { f.cel().image = 0; }},
        {"Game images are read-only: make an editable PNG copy first (Image section, or Animation "
         "menu)",
         [](PaintFixture& f) { f.image().kind = 1; }},
        {"The image's PNG file could not be read",
         [](PaintFixture& f) { f.image().png = normalise_path(f.dir.file("none.png")); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.reason);
        // A new fixture for each row, so the damage done by one setup cannot cause the refusal
        // expected in the next.
        PaintFixture fx;
        c.setup(fx);
        PngFile* file = nullptr;
        Rect rect;
        std::string reason;
        EXPECT_FALSE(fx.app.paint_target(file, rect, reason));
        EXPECT_EQ(reason, c.reason);
        // The last argument tells a press (true) from a drag that goes on (false). A refused press
        // reports and starts no stroke; the drag after it stays silent, or the message would come
        // back with every mouse movement.
        fx.app.paint_at(1, 1, true);
        EXPECT_EQ(fx.app.status, c.reason);
        EXPECT_TRUE(fx.app.status_error);
        EXPECT_FALSE(fx.app.stroke_active);
        fx.app.status = "-";
        fx.app.paint_at(2, 2, false);  // held on: nothing more is said
        EXPECT_EQ(fx.app.status, "-");
        fx.app.fill_at(1, 1, false);   // every fill click reports
        EXPECT_EQ(fx.app.status, c.reason);
        EXPECT_TRUE(fx.app.undo.empty());
    }
}

TEST(AnimImagesPaint, BrushSizesAndLine) {
    using Pixels = std::set<std::pair<int, int>>;
    // Both ends are included and serve for both axes: square(4, 6) is the 3 x 3 block from (4, 4)
    // to (6, 6).
    auto square = [](int x0, int x1) {
        Pixels s;
        for (int y = x0; y <= x1; ++y)
            for (int x = x0; x <= x1; ++x) s.insert({x, y});
        return s;
    };
    struct Case {
        int brush;
        Pixels want;
    };
    // A brush of size n at 5 reaches from 5 - (n - 1) / 2 to 5 + n / 2 in whole numbers. Size 4
    // gives 5 - 1 = 4 to 5 + 2 = 7, so an even brush has its extra pixel to the right and below.
    Case const cases[] = {{1, square(5, 5)}, {2, square(5, 6)}, {3, square(4, 6)},
                          {4, square(4, 7)}, {8, square(2, 9)}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.brush);
        PaintFixture fx;
        fx.app.brush = c.brush;
        Rgba before = fx.file().pixels;
        fx.app.paint_at(5, 5, true);
        EXPECT_EQ(fx.changed(before), c.want);
        EXPECT_EQ(fx.file().pixels.get(5, 5), RED);
    }
    PaintFixture fx;
    Rgba before = fx.file().pixels;
    fx.app.paint_at(0, 0, true);
    fx.app.paint_at(4, 2, false);
    // The drag is joined to the last point by a line with one pixel per column, so fast mouse
    // movement leaves no gaps. It rises by one row every two columns, and the halves at x 1 and x
    // 3 go to the higher row.
    EXPECT_EQ(fx.changed(before), (Pixels{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    // The end of this segment is kept, as the next call of the stroke draws on from there.
    EXPECT_EQ(fx.app.stroke_x, 4);
    EXPECT_EQ(fx.app.stroke_y, 2);
}

TEST(AnimImagesPaint, StrokeIsOneStepUndoneExactly) {
    PaintFixture fx;
    App& app = fx.app;
    Rgba const before = fx.file().pixels;
    u64 version = fx.file().version;
    app.paint_at(1, 1, true);
    EXPECT_TRUE(app.stroke_active);
    app.paint_at(6, 1, false);
    app.paint_at(6, 5, false);
    ASSERT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.undo.back().label, "Paint");
    EXPECT_EQ(app.undo.back().merge_key, (u64(1) << 8) ^ 0x70616e74);
    EXPECT_TRUE(fx.file().dirty);
    EXPECT_TRUE(app.modified);
    // Three calls changed pixels, each raising the version once, although they share a single undo
    // step.
    EXPECT_EQ(fx.file().version, version + 3);
    // Six pixels along row 1 from x 1 to 6, then four down column 6 from y 2 to 5; the corner at
    // (6, 1) counts once.
    EXPECT_EQ(fx.changed(before).size(), 10u);
    EXPECT_EQ(app.recent_colours, std::vector<u32>{RED});
    Rgba const painted = fx.file().pixels;

    // A second stroke is a step of its own, even with the merge window open.
    app.paint_at(9, 9, true);
    EXPECT_EQ(app.undo.size(), 2u);
    app.undo_redo(false);
    app.undo_redo(false);
    EXPECT_EQ(fx.file().pixels.pixels, before.pixels);
    // Back at the first state, file and project count as unmodified again, so undoing everything
    // leaves nothing to save.
    EXPECT_FALSE(fx.file().dirty);
    EXPECT_FALSE(app.modified);
    app.undo_redo(true);
    EXPECT_EQ(fx.file().pixels.pixels, painted.pixels);
    EXPECT_TRUE(fx.file().dirty);

    // The paint colour already there: nothing changes and both stacks stay.
    app.paint_at(1, 1, true);
    app.paint_at(6, 1, false);
    EXPECT_EQ(app.undo.size(), 1u);
    // The stroke at (9, 9) can still be redone: a stroke that changes no pixel must not clear the
    // redo stack.
    EXPECT_EQ(app.redo.size(), 1u);
    EXPECT_EQ(fx.file().pixels.pixels, painted.pixels);

    // The eraser writes 0 as "Erase" and leaves the recent colours alone.
    app.tool = Tool::eraser;
    // Puts GREY in front of RED. Had the eraser recorded the paint colour, RED would have moved
    // back to the front and the check below would fail.
    app.push_recent_colour(GREY);
    app.paint_at(1, 1, true);
    EXPECT_EQ(fx.file().pixels.get(1, 1), 0u);
    EXPECT_EQ(app.undo.back().label, "Erase");
    EXPECT_EQ(app.recent_colours, (std::vector<u32>{GREY, RED}));
    EXPECT_TRUE(app.redo.empty());
}

TEST(AnimImagesPaint, FlippedCelAndSheetPart) {
    using Pixels = std::set<std::pair<int, int>>;
    {
        // Flipped horizontally, the cel's left edge on screen is the file's right edge.
        PaintFixture fx;
        fx.cel().flip_h = true;
        Rgba before = fx.file().pixels;
        // Mirrored at the pivot, which is at 0, the cel covers x -16 to -1, and screen x maps to
        // file column -1 - x: -16 becomes 15.
        fx.app.paint_at(-16, 3, true);
        EXPECT_EQ(fx.changed(before), (Pixels{{15, 3}}));
    }
    PaintFixture fx;
    App& app = fx.app;
    fx.image().has_rect = true;
    // Columns 4 to 9 and rows 4 to 8 of the file. With pivot 0, painting at (0, 0) lands on file
    // pixel (4, 4), where brush 8 would also cover 1 to 3; those pixels belong to other parts of
    // the sheet and must stay.
    fx.image().rect = {4, 4, 6, 5};
    Rgba const before = fx.file().pixels;
    app.brush = 8;
    app.paint_at(0, 0, true);
    app.paint_at(12, 12, false);
    Pixels changed = fx.changed(before);
    EXPECT_TRUE(changed.count({4, 4}) && changed.count({9, 8}));
    for (auto [x, y] : changed) ASSERT_TRUE(x >= 4 && x < 10 && y >= 4 && y < 9) << x << "," << y;
    ASSERT_EQ(app.undo.size(), 1u);
    // Undo saves the whole part and not the area of the brush, so later segments of the same
    // stroke need no larger copy.
    EXPECT_EQ(app.undo.back().rect, (Rect{4, 4, 6, 5}));
    app.undo_redo(false);
    EXPECT_EQ(fx.file().pixels.pixels, before.pixels);
    EXPECT_FALSE(fx.file().dirty);
    EXPECT_FALSE(app.modified);
}

// A sheet part reaching past its file paints, fills and saves for undo only the part on the
// file; a part wholly off the file is not paintable.
TEST(AnimImagesPaint, RectangleReachingPastTheFile) {
    using Pixels = std::set<std::pair<int, int>>;
    struct Case {
        Rect rect;
        int x, y;       // the point painted and then filled from
        Pixels paint;   // the file pixels the stroke changes
        Rect on_file;   // what undo saves and the fill may change
    };
    // Points are relative to the rectangle, as the pivot is 0: for {-4, 12, 8, 8} the point (5, 1)
    // is file pixel (-4 + 5, 12 + 1) = (1, 13), and the part on the 16 x 16 file is {0, 12, 4, 4}.
    // In the first row width times height would overflow an int, so the rectangle has to be
    // clipped before any size is worked out from it.
    Case const cases[] = {
        {{0, 0, 100000000, 100000000}, 3, 3, {{3, 3}}, {0, 0, 16, 16}},
        {{8, 8, 16, 16}, 2, 2, {{10, 10}}, {8, 8, 8, 8}},
        {{-4, 12, 8, 8}, 5, 1, {{1, 13}}, {0, 12, 4, 4}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << "," << c.rect.w << "," << c.rect.h);
        PaintFixture fx;
        App& app = fx.app;
        fx.image().has_rect = true;
        fx.image().rect = c.rect;
        Rgba const before = fx.file().pixels;
        app.paint_at(c.x, c.y, true);
        EXPECT_EQ(fx.changed(before), c.paint);
        // Ends at file column 39, 38 or 25 in the three rows, all past the last column, 15.
        app.paint_at(c.x + c.on_file.w + 20, c.y, false);  // on to where the rectangle leaves the file
        ASSERT_EQ(app.undo.size(), 1u);
        EXPECT_EQ(app.undo.back().rect, c.on_file);
        // Just the clipped part is stored: 8 * 8 = 64 pixels in the second row, not the 256 of its
        // rectangle.
        EXPECT_EQ(app.undo.back().pixels.size(), size_t(c.on_file.w) * size_t(c.on_file.h));
        app.undo_redo(false);
        EXPECT_EQ(fx.file().pixels.pixels, before.pixels);

        app.fill_at(c.x, c.y, false);
        Pixels filled = fx.changed(before);
        EXPECT_EQ(filled.size(), size_t(c.on_file.w) * size_t(c.on_file.h));
        for (auto [x, y] : filled)
            ASSERT_TRUE(x >= c.on_file.x && x < c.on_file.x + c.on_file.w && y >= c.on_file.y &&
                        y < c.on_file.y + c.on_file.h) << x << "," << y;
        EXPECT_EQ(app.undo.back().rect, c.on_file);
        // A click inside the rectangle but off the file fills nothing.
        app.fill_at(c.x + c.on_file.w + 20, c.y, false);
        EXPECT_EQ(app.status, "Click inside the selected cel's image to fill");
        EXPECT_EQ(app.undo.size(), 1u);
    }
    // The last two touch the file without overlapping it: {-8, 0, 8, 16} ends at column -1, and
    // the third begins at row 16, one below the last.
    for (Rect r : {Rect{20, 20, 4, 4}, Rect{-8, 0, 8, 16}, Rect{0, 16, 100000000, 100000000}}) {
        PaintFixture fx;
        fx.image().has_rect = true;
        fx.image().rect = r;
        PngFile* file = nullptr;
        Rect rect;
        std::string reason;
        EXPECT_FALSE(fx.app.paint_target(file, rect, reason));
        EXPECT_EQ(reason, "The image's rectangle lies outside its PNG file");
        fx.app.paint_at(1, 1, true);
        EXPECT_EQ(fx.app.status, reason);
        EXPECT_TRUE(fx.app.status_error);
        fx.app.status = "-";
        fx.app.paint_at(2, 2, false);
        EXPECT_EQ(fx.app.status, "-");
        fx.app.fill_at(1, 1, false);
        EXPECT_EQ(fx.app.status, reason);
        EXPECT_TRUE(fx.app.undo.empty());
    }
}

TEST(AnimImagesPaint, Fill) {
    Rgba picture = solid(16, 16, GREY);
    for (int y = 0; y < 16; ++y) picture.pixels[size_t(y * 16 + 8)] = RED;  // a wall at x 8
    PaintFixture fx(picture);
    App& app = fx.app;
    app.paint = {0, 0, 1, 1};
    u32 const blue = 0xFFFF0000u;
    app.fill_at(2, 2, false);
    // The fill spreads over grey pixels joined to (2, 2) and stops at the wall: columns 0 to 7 by
    // 16 rows. The grey on the other side has the same colour but is not connected.
    EXPECT_EQ(fx.changed(picture).size(), 8u * 16u);
    EXPECT_EQ(fx.file().pixels.get(7, 15), blue);
    EXPECT_EQ(fx.file().pixels.get(9, 0), GREY);
    ASSERT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.undo.back().label, "Fill");
    EXPECT_TRUE(fx.file().dirty);
    EXPECT_EQ(app.recent_colours, std::vector<u32>{blue});

    // Filling with the colour already there keeps both stacks (no empty step, redo kept).
    app.undo_redo(false);
    app.undo_redo(true);
    app.undo_redo(false);
    ASSERT_EQ(app.redo.size(), 1u);
    // 0.5 * 255 = 127.5 is rounded up to 128, which is 0x80, so this is exactly GREY.
    app.paint = {0.5f, 0.5f, 0.5f, 1};  // GREY
    u64 version = fx.file().version;
    app.fill_at(2, 2, false);
    EXPECT_TRUE(app.undo.empty());
    EXPECT_EQ(app.redo.size(), 1u);
    EXPECT_EQ(fx.file().version, version);
    EXPECT_FALSE(fx.file().dirty);

    // Clearing with the right button writes transparency and keeps recent colours; clearing
    // transparency again is a no-op.
    app.fill_at(12, 3, true);
    EXPECT_EQ(fx.file().pixels.get(15, 15), 0u);
    EXPECT_EQ(fx.file().pixels.get(2, 2), GREY);
    EXPECT_EQ(app.undo.size(), 1u);
    // Blue stays in the list although its fill was undone: recent colours are not part of the undo
    // history.
    EXPECT_EQ(app.recent_colours, std::vector<u32>{blue});
    app.fill_at(12, 3, true);
    EXPECT_EQ(app.undo.size(), 1u);

    app.status = "-";
    // The picture is 16 wide, so x 16 is the first column outside. This is a hint and not an
    // error.
    app.fill_at(16, 3, false);
    EXPECT_EQ(app.status, "Click inside the selected cel's image to fill");
    EXPECT_FALSE(app.status_error);
    EXPECT_EQ(app.undo.size(), 1u);

    // A sheet part fills inside its rectangle only.
    Rgba const now = fx.file().pixels;
    fx.image().has_rect = true;
    // A click at (0, 0) is file pixel (1, 1). The grey goes on beyond the rectangle, so the result
    // of 3 * 3 = 9 pixels shows that its edges stop the fill.
    fx.image().rect = {1, 1, 3, 3};
    app.paint = {0, 1, 0, 1};
    app.fill_at(0, 0, false);
    EXPECT_EQ(fx.changed(now).size(), 9u);
    EXPECT_EQ(fx.file().pixels.get(1, 1), 0xFF00FF00u);
    EXPECT_EQ(fx.file().pixels.get(0, 0), GREY);
}

TEST(AnimImagesPaint, EyedropperAndRecentColours) {
    Rgba a = solid(16, 16, GREY);
    a.pixels[2 * 16 + 2] = 0;
    PaintFixture fx(a);
    App& app = fx.app;
    u32 const green = 0xFF00FF00u, blue = 0x80FF0000u;
    Rgba b = solid(16, 16, 0);
    b.pixels[2 * 16 + 2] = green;
    b.pixels[3 * 16 + 3] = blue;
    std::string err;
    ASSERT_TRUE(save_png(fx.dir.file("b.png"), b, err)) << err;
    // A copy, taken before add_image can move the vector that fx.image() refers into.
    Image top = fx.image();
    top.png = normalise_path(fx.dir.file("b.png"));
    app.project.add_image(top);
    Animation& anim = *app.cur_anim();
    anim.tracks.push_back(Track{"top", false, false});
    Cel c = fx.cel();
    c.image = 2;
    // A new track needs its own row of cels, so tracks and cels[0] have to grow together.
    anim.cels[0].push_back({c});

    app.pick_at(2, 2);  // the current cel is transparent there; the track above is not
    EXPECT_EQ(app.status, "Picked colour 00FF00 (alpha 255)");
    EXPECT_FLOAT_EQ(app.paint[1], 1.0f);
    EXPECT_FLOAT_EQ(app.paint[0], 0.0f);
    EXPECT_EQ(app.paint_colour(), green);
    // The upper picture is transparent at (5, 5), so the grey of image 1 is found.
    app.pick_at(5, 5);
    EXPECT_EQ(app.status, "Picked colour 808080 (alpha 255)");

    anim.tracks[1].hidden = true;  // a hidden track's cel is skipped ...
    app.pick_at(2, 2);
    EXPECT_EQ(app.status, "No colour there (transparent)");
    app.sel_track = 1;  // ... unless it is the current cel
    app.pick_at(3, 3);
    // The message gives red, green, blue, the reverse of the stored order: 0x80FF0000 reads as
    // 0000FF with alpha 0x80 = 128.
    EXPECT_EQ(app.status, "Picked colour 0000FF (alpha 128)");
    // Newest first. The pick that found no colour added nothing.
    EXPECT_EQ(app.recent_colours, (std::vector<u32>{blue, GREY, green}));
    EXPECT_TRUE(app.undo.empty());

    app.recent_colours.clear();
    app.push_recent_colour(1);
    app.push_recent_colour(2);
    // 1 is in the list already, so it moves to the front and is not added twice.
    app.push_recent_colour(1);
    EXPECT_EQ(app.recent_colours, (std::vector<u32>{1, 2}));
    // Pushes the 17 values 10 to 26. The list holds 16, so 1, 2 and also 10 drop off the end, and
    // 11 is the oldest left.
    for (u32 v = 10; v < 27; ++v) app.push_recent_colour(v);
    ASSERT_EQ(app.recent_colours.size(), 16u);
    EXPECT_EQ(app.recent_colours.front(), 26u);
    EXPECT_EQ(app.recent_colours.back(), 11u);
}

}  // namespace
