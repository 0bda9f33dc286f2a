// The image side of the editor: the PNG cache with live reload and textures, importing files,
// the views of an image id that panels and exports use, and the paint tools that change cached
// pixels.
#include "animator/animator.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_misc.h>
#include <SDL3/SDL_properties.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>

namespace anim {

namespace {

// Keeps the decoded pixels, file stamp and texture of PNG files in png_files, and lets the editor
// draw, import, reload, paint and save through these entries. png_file finds or makes an entry and
// decodes it on demand; code that changes pixels raises `version`, so image_info recomputes, and
// sets texture_stale, so image_view uploads again. The paint tools map an animation point through
// the cel and the image's rectangle to a file pixel, record an undo step, then write the pixel and
// mark the entry dirty. A dirty entry is not reloaded by poll_files until save_dirty_files has
// written it. Images can share an entry, so a painted pixel shows in all images covering it.
constexpr char const* CHANGED_WHILE_DIRTY =
    " changed on disk, but it has unsaved pixel edits here: saving the project overwrites it "
    "(the image's Reload discards the edits)";
// Texture side length assumed when the renderer reports no limit.
constexpr s64 DEFAULT_TEXTURE_LIMIT = 8192;

// Modification time and size of a regular file; 0, 0 for anything else or a missing path.
std::pair<SDL_Time, u64> file_stamp(std::string const& path) {
    SDL_PathInfo info;
    // A time of 0 doubles as "no file here", which poll_files relies on.
    if (!SDL_GetPathInfo(path.c_str(), &info) || info.type != SDL_PATHTYPE_FILE) return {0, 0};
    return {info.modify_time, info.size};
}

// Notes the file's present time and size in its entry.
void note_stamp(PngFile& f) { std::tie(f.mtime, f.size) = file_stamp(f.path); }

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
unsigned char lower_ascii(unsigned char c) { return c >= 'A' && c <= 'Z' ? u8(c + 32) : c; }
u32 alpha_of(u32 pixel) { return pixel >> 24; }

// The rectangle `r` of `src` as an image of r's size, transparent where r leaves `src`. False
// for a rectangle larger than any image the editor decodes.
bool rect_pixels(Rgba const& src, Rect const& r, Rgba& out) {
    // Multiplied in 64 bits, since 50000 x 50000 would already overflow an int. An empty rectangle
    // passes and yields an empty image.
    if (r.w > 0 && r.h > 0 && s64(r.w) * r.h > MAX_IMAGE_PIXELS) return false;
    out = src.crop(r);
    return true;
}

}  // namespace

// Orders file names the way people number them: "walk2.png" comes before "walk10.png". Folders and
// ASCII case are ignored, so two different paths can compare as equal.
int natural_compare(std::string const& path_a, std::string const& path_b) {
    std::string const a = path_file(path_a), b = path_file(path_b);
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = u8(a[i]), cb = u8(b[j]);
        if (is_digit(ca) && is_digit(cb)) {
            // Digit runs are compared without converting them, so their length has no limit. Once
            // leading zeros are skipped the longer run is the larger number, and runs of equal
            // length are decided by their first differing digit. "007" and "7" count as equal and
            // the comparison goes on behind them.
            size_t ie = i, je = j;
            while (ie < a.size() && is_digit(u8(a[ie]))) ++ie;
            while (je < b.size() && is_digit(u8(b[je]))) ++je;
            while (i < ie && a[i] == '0') ++i;
            while (j < je && b[j] == '0') ++j;
            if (ie - i != je - j) return ie - i < je - j ? -1 : 1;
            for (; i < ie; ++i, ++j)
                if (a[i] != b[j]) return u8(a[i]) < u8(b[j]) ? -1 : 1;
            continue;
        }
        ca = lower_ascii(ca);
        cb = lower_ascii(cb);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is used up: the one with characters left sorts after the other.
    size_t left_a = a.size() - i, left_b = b.size() - j;
    return left_a == left_b ? 0 : left_a < left_b ? -1 : 1;
}

std::string file_url(std::string const& path) {
    static char const HEX[] = "0123456789ABCDEF";
    bool drive = path.size() >= 2 && path[1] == ':';
    std::string url = drive ? "file:///" : "file://";
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = u8(path[i]);
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '/' || (drive && i == 1);
        if (keep) {
            url += char(c);
        } else {
            url += '%';
            url += HEX[c >> 4];
            url += HEX[c & 15];
        }
    }
    return url;
}

// ---- The PNG cache ----

PngFile& App::png_file(std::string const& path, bool load) {
    auto it = png_files.find(path);  // image paths are kept normalised
    if (it == png_files.end()) {
        // A miss may only be another spelling of a known path. Looking again under the normalised
        // key keeps one file from getting two entries with separate edits.
        std::string key = normalise_path(path);
        it = png_files.find(key);
        if (it == png_files.end()) {
            it = png_files.emplace(key, PngFile{}).first;
            it->second.path = key;
        }
    }
    PngFile& f = it->second;
    // An entry that failed keeps its error and is not read again on each request; read_png_file
    // clears the error to force another try.
    if (load && !f.loaded && f.error.empty()) {
        // Stamped before the read, so a write that happens during it still looks like a change to
        // the next poll.
        note_stamp(f);
        ReadFailure failure = ReadFailure::none;
        bool const read = read_png(f.path, f.pixels, f.error, &failure);
        f.missing = failure == ReadFailure::missing;
        if (read) {
            f.loaded = true;
            ++f.version;
            f.texture_stale = true;
        }
    }
    return f;
}

bool App::read_png(std::string const& path, Rgba& out, std::string& error, ReadFailure* failure) {
    // The cache, the poll and the manual reload all read through here, which makes png_reads count
    // them together.
    ++png_reads;
    return load_png(path, out, error, failure);
}

// Like png_file with loading, but gives a file that failed before another chance, which an
// explicit import needs.
PngFile& App::read_png_file(std::string const& path) {
    PngFile& f = png_file(path, false);
    if (!f.loaded) {
        f.error.clear();
        png_file(path, true);
    }
    return f;
}

void App::update_file_texture(PngFile& f) {
    // Cleared before any of the exits below, so a failing upload is not repeated on every frame
    // but only after the pixels change again.
    f.texture_stale = false;
    if (!f.loaded || f.pixels.w <= 0 || f.pixels.h <= 0) return;
    s64 limit = SDL_GetNumberProperty(SDL_GetRendererProperties(renderer),
                                      SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER,
                                      DEFAULT_TEXTURE_LIMIT);
    if (f.pixels.w > limit || f.pixels.h > limit) {
        // The entry stays loaded, so its pixels can still be used; image_view shows this error as
        // the reason for drawing nothing.
        f.error = "the image is larger than the graphics card's textures (" +
                  std::to_string(limit) + " pixels)";
        // A texture of the earlier, smaller pixels would show a stale picture.
        SDL_DestroyTexture(f.texture);
        f.texture = nullptr;
        return;
    }
    int const pitch = f.pixels.w * 4;
    if (f.texture) {
        float tw = 0, th = 0;
        // A texture of the right size is refilled in place, the usual case while painting. Another
        // size needs a new texture.
        if (SDL_GetTextureSize(f.texture, &tw, &th) && int(tw) == f.pixels.w &&
            int(th) == f.pixels.h) {
            SDL_UpdateTexture(f.texture, nullptr, f.pixels.pixels.data(), pitch);
            return;
        }
        SDL_DestroyTexture(f.texture);
        f.texture = nullptr;
    }
    // This packed format has alpha in the top byte and red in the lowest, the same layout as
    // Rgba's pixel words, so rows are uploaded without conversion.
    f.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                  f.pixels.w, f.pixels.h);
    if (!f.texture) return;
    // Keeps enlarged pixels sharp instead of blurring them.
    SDL_SetTextureScaleMode(f.texture, SDL_SCALEMODE_NEAREST);
    SDL_SetTextureBlendMode(f.texture, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(f.texture, nullptr, f.pixels.pixels.data(), pitch);
}

void App::poll_files() {
    for (auto& [key, f] : png_files) {
        auto const [t, size] = file_stamp(key);
        // A file that vanished keeps its last picture. One that was missing at first has a stamp
        // of 0, so it is read as soon as it appears. A change of either time or size is enough.
        if (t == 0 || (t == f.mtime && size == f.size)) continue;
        if (f.dirty) {
            // Keeps the stamp, so later polls stay quiet until the project is saved.
            if (!f.warned) {
                set_status(path_file(key) + CHANGED_WHILE_DIRTY, true);
                f.warned = true;
            }
            continue;
        }
        // The stamp is noted before the read: a damaged file (or one still being written) is
        // tried once, and again only when it changes once more.
        f.mtime = t;
        f.size = size;
        // Decoded beside the entry, so a damaged file does not destroy the picture already shown.
        Rgba img;
        std::string err;
        if (!read_png(key, img, err)) {
            // An entry with good pixels gets no error; only one that never loaded keeps the
            // reason.
            if (!f.loaded) f.error = err;
            set_status(path_file(key) + " changed on disk but cannot be read: " + err +
                           (f.loaded ? "; the picture read before stays" : ""),
                       true);
            continue;
        }
        f.pixels = std::move(img);
        f.loaded = true;
        f.error.clear();
        ++f.version;
        f.texture_stale = true;
        ++change_count;
        set_status("Reloaded " + path_file(key) + " (changed on disk)");
    }
}

void App::reload_image_file(int id) {
    Image const* im = project.image(id);
    if (!im || im->kind != 0) return;
    // Asks for the entry without loading it, since the file is read below in any case.
    PngFile& f = png_file(im->png, false);
    std::string const name = path_file(f.path);
    if (f.dirty && !test_run) {
        std::string text = name + " has pixel edits that are not saved. Read the file again and lose them?";
        if (!confirm_box(window, "Reload image", text, "Discard edits")) return;
    }
    Rgba img;
    std::string err;
    // The edits are given up only after this read succeeded; on failure the entry stays as it was,
    // still dirty.
    if (!read_png(f.path, img, err)) {
        set_status("Cannot read " + f.path + ": " + err, true);
        return;
    }
    f.pixels = std::move(img);
    f.loaded = true;
    f.dirty = false;
    f.error.clear();
    note_stamp(f);
    ++f.version;
    f.texture_stale = true;
    ++change_count;
    set_status("Reloaded " + name);
}

// Stops at the first failure. Files written up to then are marked unedited, so the next attempt
// writes just the remaining ones.
bool App::save_dirty_files(std::string& err) {
    for (auto& [key, f] : png_files) {
        if (!f.dirty || !f.loaded) continue;
        if (!save_png(key, f.pixels, err)) return false;
        f.dirty = false;
        f.warned = false;
        note_stamp(f);  // so the next poll does not take this write for an outside one
    }
    return true;
}

// Frees the textures but keeps the decoded pixels. Each file entry is marked stale, so image_view
// uploads it again when it is next drawn.
void App::drop_textures() {
    for (auto& [key, f] : png_files) {
        SDL_DestroyTexture(f.texture);
        f.texture = nullptr;
        f.texture_stale = true;
    }
    info_cache.clear();
    for (auto& [key, t] : rom_textures) SDL_DestroyTexture(t.texture);
    rom_textures.clear();
    if (checker_texture) SDL_DestroyTexture(checker_texture);
    checker_texture = nullptr;
}

void App::forget_png_files() {
    // Comes before the clear because the entries hold raw texture pointers, which would leak.
    // After the clear, a PngFile reference or pointer obtained earlier is no longer valid.
    drop_textures();
    png_files.clear();
}

// ---- Views of an image id ----

bool App::image_pixels(int id, Rgba& out, int& pivot_x, int& pivot_y) {
    Image const* im = project.image(id);
    if (!im) return false;
    // Written before the pixels are fetched, so the pivots may have changed even when the result
    // is false.
    pivot_x = im->pivot_x;
    pivot_y = im->pivot_y;
    if (im->kind != 0) {
        RomTex const& t = rom_render(im->rom, im->palette);
        if (!t.ok) return false;
        out = t.pixels;
        return true;
    }
    PngFile& f = png_file(im->png, true);
    if (!f.loaded) return false;
    if (!im->has_rect) {
        out = f.pixels;
        return true;
    }
    // A rectangle that hangs over the file's edge still succeeds here, with transparent pixels
    // where it leaves the file.
    return rect_pixels(f.pixels, im->rect, out);
}

FetchFn App::fetcher() {
    // The returned function holds `this`, so it must not be used after the App is gone.
    return [this](int id, Rgba& out, int& pivot_x, int& pivot_y) {
        return image_pixels(id, out, pivot_x, pivot_y);
    };
}

// Remembers hash, size and visible bounds per image id, because working them out copies and scans
// all the pixels.
ImageInfo App::image_info(int id) {
    Image const* im = project.image(id);
    if (!im) return ImageInfo{};
    // The version of the image's file entry, when there is one already (0 for game frames).
    auto version = [&]() -> u64 {
        if (im->kind != 0) return 0;
        auto it = png_files.find(im->png);
        if (it == png_files.end()) it = png_files.find(normalise_path(im->png));
        return it == png_files.end() ? 0 : it->second.version;
    };
    InfoCache& cache = info_cache[id];
    // The version catches changed pixels; comparing the Image catches a changed rectangle, pivot
    // or file.
    if (cache.valid && cache.version == version() && cache.image == *im) return cache.info;
    ImageInfo info;
    Rgba pixels;
    info.pivot_x = im->pivot_x;
    info.pivot_y = im->pivot_y;
    if (image_pixels(id, pixels, info.pivot_x, info.pivot_y)) {
        Rect const whole{0, 0, pixels.w, pixels.h};
        info.ok = true;
        info.hash = pixel_hash(pixels, whole);
        info.w = pixels.w;
        info.h = pixels.h;
        info.bounds = opaque_bounds(pixels, whole);
    }
    // The version is asked for again, because image_pixels may have just loaded the file and
    // raised it from 0 to 1; the earlier value would make the next call miss. A failure is cached
    // as well, until the version or the image changes.
    cache = InfoCache{true, *im, version(), info};
    return info;
}

// Gives the texture and texture coordinates for drawing an image, or a reason why it cannot be
// drawn. Width and height are filled in even then for a known image, so a placeholder has a size.
ImageView App::image_view(int id) {
    ImageView v;
    Image const* im = project.image(id);
    if (!im) {
        v.reason = "no image";
        return v;
    }
    v.pivot_x = im->pivot_x;
    v.pivot_y = im->pivot_y;
    if (im->kind != 0) {
        v.w = v.h = 16;
        if (!lib.loaded) {
            v.reason = "the game's ROMs are not loaded";
            return v;
        }
        int w = 0, h = 0;
        v.texture = rom_texture(im->rom, im->palette, &w, &h);
        if (!rom_render(im->rom, im->palette).ok) {
            v.reason = "the ROM set has no frame " + hex4(im->rom);
            return v;
        }
        v.w = w;
        v.h = h;
        v.drawable = true;
        return v;
    }
    PngFile& f = png_file(im->png, true);
    if (!f.loaded) {
        v.reason = path_file(f.path) + ": " + (f.error.empty() ? std::string("not found") : f.error);
        v.w = im->has_rect ? im->rect.w : 16;
        v.h = im->has_rect ? im->rect.h : 16;
        return v;
    }
    // Uploads happen only when an image is actually looked at, so files that are read but not
    // shown cost no texture.
    if (f.texture_stale) update_file_texture(f);
    s64 const W = f.pixels.w, H = f.pixels.h;
    Rect const r = im->has_rect ? im->rect : Rect{0, 0, f.pixels.w, f.pixels.h};
    v.w = r.w;
    v.h = r.h;
    // Summed in 64 bits, so a huge offset cannot wrap round and pass. Texture coordinates beyond
    // the file would show no sensible picture, so such an image is not drawn at all.
    if (r.x < 0 || r.y < 0 || s64(r.x) + r.w > W || s64(r.y) + r.h > H) {
        v.reason = "the rectangle lies outside " + path_file(f.path);
        return v;
    }
    // For the rectangle {32, 0, 32, 32} on a 128 x 64 sheet, uv0 is (0.25, 0) and uv1 is (0.5,
    // 0.5).
    v.uv0 = {float(r.x) / float(W), float(r.y) / float(H)};
    v.uv1 = {float(s64(r.x) + r.w) / float(W), float(s64(r.y) + r.h) / float(H)};
    v.texture = f.texture;
    v.drawable = f.texture != nullptr;
    if (!v.drawable) v.reason = f.error;
    return v;
}

// ---- Importing files ----

int App::import_png(std::string const& path, bool select) {
    std::string const p = normalise_path(path);
    PngFile& f = read_png_file(p);
    if (!f.loaded) {
        set_status("Cannot import " + path_file(p) + ": " + f.error, true);
        return 0;
    }
    // A file that is already imported whole gives back its existing id. Images cut from it by a
    // rectangle do not count.
    for (auto const& im : project.images)
        if (im.kind == 0 && im.png == p && !im.has_rect) {
            if (select) sel_image = im.id;
            return im.id;
        }
    Image im;
    im.name = project.unique_image_name(path_stem(p));
    std::string const dir = path_dir(p);
    // The containing folder's name becomes the group: /art/hero/walk.png goes into "hero". The
    // length test leaves files at the root without a group.
    if (dir.size() > 1) im.group = path_file(dir.substr(0, dir.size() - 1));
    im.kind = 0;
    im.png = p;
    // Bottom centre, where a standing figure touches the ground: a 33 x 48 picture gets (16, 48),
    // one row below its last.
    im.pivot_x = f.pixels.w / 2;
    im.pivot_y = f.pixels.h;
    int const id = project.add_image(std::move(im), clipboard.ids());
    touched();
    if (select) {
        sel_image = id;
        sel_images = {id};
    }
    return id;
}

// Imports in natural order, so numbered frames get their images in sequence. The returned ids can
// repeat, since import_png gives the existing id for a file already in the project.
std::vector<int> App::import_pngs(std::vector<std::string> const& paths, bool undo_step, std::string* failed) {
    std::vector<std::string> sorted = paths;
    std::sort(sorted.begin(), sorted.end(),
              [](std::string const& a, std::string const& b) { return natural_compare(a, b) < 0; });
    // The undo step is recorded only when images were added; it holds the project from before.
    Project before;
    if (undo_step) before = project;
    std::vector<int> ids;
    std::vector<std::string> bad;
    for (auto const& p : sorted) {
        if (int id = import_png(p, false))
            ids.push_back(id);
        else
            bad.push_back(p);
    }
    if (failed) {
        failed->clear();
        if (bad.size() == 1) {
            *failed = path_file(bad[0]) + " could not be imported: " + png_file(normalise_path(bad[0]), false).error;
        } else if (!bad.empty()) {
            *failed = std::to_string(bad.size()) + " files could not be imported: ";
            // With seven failures five names are listed, followed by "and 2 more".
            constexpr size_t NAMED = 5;
            for (size_t i = 0; i < bad.size() && i < NAMED; ++i) *failed += (i ? ", " : "") + path_file(bad[i]);
            if (bad.size() > NAMED) *failed += " and " + std::to_string(bad.size() - NAMED) + " more";
        }
    }
    if (undo_step && project.images.size() != before.images.size()) {
        // edit_doc must see the project as it was, yet whether a step is needed is known only now.
        // So the old project is swapped back in, recorded, and the new one put in place again:
        // with three images before and two imported, the undo step holds three and the project
        // ends with five.
        std::swap(project, before);
        edit_doc(sorted.size() > 1 ? "Import images" : "Import image", 0);
        project = std::move(before);
    }
    if (!ids.empty()) {
        sel_image = ids.front();
        sel_images = std::set<int>(ids.begin(), ids.end());
        left_tab_request = 1;
    }
    return ids;
}

void App::open_externally(int id) {
    Image const* im = project.image(id);
    if (!im) return;
    if (im->kind != 0) {
        set_status("Game images cannot be edited outside: make an editable PNG copy first", true);
        return;
    }
    if (SDL_OpenURL(file_url(im->png).c_str()))
        set_status("Opened " + path_file(im->png) +
                   " in its program: saved changes show up here by themselves");
    else
        set_status(std::string("Could not open the file: ") + SDL_GetError(), true);
}

// ---- Paint tools ----

u32 App::paint_colour() const {
    u32 c = 0;
    // Channel i goes to bits 8i and up, so red ends in the lowest byte: {1, 0.5, 0, 1} gives
    // 0xFF0080FF, as 127.5 rounds to 128.
    for (int i = 0; i < 4; ++i) c |= (u32(std::lround(255.0f * paint[size_t(i)])) & 0xFF) << (8 * i);
    return c;
}

void App::push_recent_colour(u32 colour) {
    // Removing the colour first moves a known one to the front instead of listing it twice.
    std::erase(recent_colours, colour);
    recent_colours.insert(recent_colours.begin(), colour);
    if (recent_colours.size() > RECENT_COLOURS) recent_colours.resize(RECENT_COLOURS);
}

namespace {

// The part of `file` an image shows: its rectangle, or the whole file.
Rect shown_rect(Image const& im, Rgba const& file) {
    return im.has_rect ? im.rect : Rect{0, 0, file.w, file.h};
}

// The file pixel under animation point (x, y) of a cel showing `im`, when it lies in `area`.
bool file_pixel(Cel const& cel, Image const& im, Rect const& shown, Rect const& area, int x, int y, int& fx,
                int& fy) {
    int ix = 0, iy = 0;
    if (!cel_pixel(cel, shown.w, shown.h, im.pivot_x, im.pivot_y, x, y, ix, iy)) return false;
    // Turns the image's own pixel into one of the file: pixel 5 of a rectangle starting at x = 32
    // is file column 37. The area excludes its right and bottom edges, and the outputs stay
    // untouched on false.
    s64 const px = s64(ix) + shown.x, py = s64(iy) + shown.y;
    if (px < area.x || py < area.y || px >= s64(area.x) + area.w || py >= s64(area.y) + area.h) return false;
    fx = int(px);
    fy = int(py);
    return true;
}

}  // namespace

// The common gate of the brush, the eraser and the fill: it finds the file and the area that may
// change, or gives the reason why nothing can be painted. The pointer goes into the PNG cache and
// is good only until that is cleared.
bool App::paint_target(PngFile*& file, Rect& rect, std::string& reason) {
    Cel const* cel = cur_cel();
    if (!cur_anim() || !cel) {
        reason = "Select a cel to paint on";
        return false;
    }
    if (track_locked()) {
        reason = "The track is locked";
        return false;
    }
    Image const* im = project.image(cel->image);
    if (!im) {
        reason = "The cel shows no image";
        return false;
    }
    if (im->kind != 0) {
        reason = "Game images are read-only: make an editable PNG copy first (Image section, or "
                 "Animation menu)";
        return false;
    }
    PngFile& f = png_file(im->png, true);
    if (!f.loaded) {
        reason = "The image's PNG file could not be read";
        return false;
    }
    // Only the part of the image's rectangle that lies on the file can change.
    rect = clip_rect(f.pixels, shown_rect(*im, f.pixels));
    if (rect.w <= 0 || rect.h <= 0) {
        reason = "The image's rectangle lies outside its PNG file";
        return false;
    }
    file = &f;
    return true;
}

// Paints one piece of a stroke, from the point the previous call ended at to (x, y). `start`
// begins a new stroke at (x, y) itself.
void App::paint_at(int x, int y, bool start) {
    PngFile* f = nullptr;
    Rect rect;
    std::string reason;
    if (!paint_target(f, rect, reason)) {
        // Reported on the first call only, so dragging over an unpaintable cel does not repeat the
        // message.
        if (start) set_status(reason, true);
        stroke_active = false;
        return;
    }
    Cel const cel = *cur_cel();
    Image const& im = *project.image(cel.image);
    // The unclipped rectangle places the cel, since its size and pivot refer to the full image;
    // the clipped `rect` only limits which pixels may be written.
    Rect const shown = shown_rect(im, f->pixels);
    bool const erase = tool == Tool::eraser;
    u32 const colour = erase ? 0 : paint_colour();
    if (start) {
        ++stroke_key;
        stroke_active = true;
        stroke_x = x;
        stroke_y = y;
        if (!erase) push_recent_colour(colour);
    }
    // The stroke's undo step is recorded just before its first changed pixel, so a stroke that
    // changes nothing leaves both stacks alone.
    u64 const key = (stroke_key << 8) ^ 0x70616e74;
    bool changed = false;
    int const n = std::clamp(brush, 1, 8);
    // The offsets span exactly n pixels, and even sizes reach further right and down: n = 1 gives
    // 0..0, n = 2 gives 0..1, n = 3 gives -1..1 and n = 4 gives -1..2.
    int const lo = (1 - n) / 2, hi = n / 2;
    auto stamp = [&](int px, int py) {
        for (int oy = lo; oy <= hi; ++oy)
            for (int ox = lo; ox <= hi; ++ox) {
                int fx = 0, fy = 0;
                if (!file_pixel(cel, im, shown, rect, px + ox, py + oy, fx, fy)) continue;
                u32& pixel = f->pixels.pixels[size_t(fy) * size_t(f->pixels.w) + size_t(fx)];
                // Neighbouring stamps overlap, so many pixels already have the colour; they
                // neither count as a change nor cause an undo step.
                if (pixel == colour) continue;
                if (!changed) {
                    // Checked at this call's first changed pixel. If this stroke's step is already
                    // on top, the document is only marked as touched.
                    if (undo.empty() || undo.back().merge_key != key)
                        edit_pixels(f->path, rect, erase ? "Erase" : "Paint", key);
                    else
                        touched();
                }
                pixel = colour;
                changed = true;
            }
    };
    int x0 = stroke_x, y0 = stroke_y;
    int const dx = std::abs(x - x0), dy = std::abs(y - y0);
    int const sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    // Bresenham's line, so a fast drag leaves no gaps. From (0, 0) to (3, 1), err starts at 2 and
    // the stamps fall on (0, 0), (1, 0), (2, 1) and (3, 1). Both steps may happen in one round,
    // which gives the diagonal moves.
    int err = dx - dy;
    for (;;) {
        stamp(x0, y0);
        if (x0 == x && y0 == y) break;
        int const e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    stroke_x = x;
    stroke_y = y;
    if (changed) {
        // Raised once per call, not per pixel, since it only has to tell the caches that something
        // changed.
        ++f->version;
        f->dirty = true;
        f->texture_stale = true;
    }
}

void App::fill_at(int x, int y, bool clear) {
    PngFile* f = nullptr;
    Rect rect;
    std::string reason;
    if (!paint_target(f, rect, reason)) {
        set_status(reason, true);
        return;
    }
    Cel const cel = *cur_cel();
    Image const& im = *project.image(cel.image);
    Rect const shown = shown_rect(im, f->pixels);
    int fx = 0, fy = 0;
    // `rect` is already clipped to the file, so the coordinates found here can index the pixels
    // directly.
    if (!file_pixel(cel, im, shown, rect, x, y, fx, fy)) {
        set_status("Click inside the selected cel's image to fill");
        return;
    }
    u32 const colour = clear ? 0 : paint_colour();
    // Only a fill that changes something is recorded (flood_fill's own no-change cases).
    u32 const seed = f->pixels.pixels[size_t(fy) * size_t(f->pixels.w) + size_t(fx)];
    // Two fully transparent values count as the same colour even if their other channels differ: a
    // seed of 0x00FFFFFF cleared to 0 records nothing.
    if (seed == colour || (alpha_of(seed) == 0 && alpha_of(colour) == 0)) return;
    edit_pixels(f->path, rect, "Fill", 0);
    // Bounded by the image's rectangle, so the fill cannot spill into neighbouring sprites of the
    // same sheet.
    Rect const changed = flood_fill(f->pixels, rect, fx, fy, colour);
    if (changed.w > 0 && changed.h > 0) {
        if (!clear) push_recent_colour(colour);
        f->dirty = true;
        ++f->version;
        f->texture_stale = true;
    }
}

// Takes the colour of the first candidate with a non-transparent pixel under the point. The
// selected cel comes first, even on a hidden track, then the cels at the current tick on the
// visible tracks.
void App::pick_at(int x, int y) {
    Animation* a = cur_anim();
    if (!a) return;
    std::vector<Cel> candidates;
    if (Cel const* c = cur_cel()) candidates.push_back(*c);
    if (sel_dir >= 0 && size_t(sel_dir) < a->cels.size()) {
        auto const& lists = a->cels[size_t(sel_dir)];
        // Counts down from the last track: with three tracks it visits 2, 1 and 0. The smaller of
        // the two sizes keeps both lists within range.
        for (size_t t = std::min(a->tracks.size(), lists.size()); t-- > 0;) {
            if (a->tracks[t].hidden) continue;
            int i = cel_at(lists[t], int(tick), nullptr);
            if (i >= 0) candidates.push_back(lists[t][size_t(i)]);
        }
    }
    for (auto const& c : candidates) {
        Rgba img;
        int px = 0, py = 0, ix = 0, iy = 0;
        // A cel whose image cannot be read, or that does not cover the point, lets the next
        // candidate have its turn.
        if (!image_pixels(c.image, img, px, py)) continue;
        if (!cel_pixel(c, img.w, img.h, px, py, x, y, ix, iy)) continue;
        u32 const v = img.get(ix, iy);
        if (alpha_of(v) == 0) continue;
        // The inverse of paint_colour: a byte of 128 becomes 128 / 255, which rounds back to 128.
        // Alpha is picked up too, so painting goes on with the same transparency.
        for (int i = 0; i < 4; ++i) paint[size_t(i)] = float((v >> (8 * i)) & 0xFF) / 255.0f;
        push_recent_colour(v);
        char text[64];
        std::snprintf(text, sizeof text, "Picked colour %02X%02X%02X (alpha %d)", v & 0xFF,
                      (v >> 8) & 0xFF, (v >> 16) & 0xFF, int(v >> 24));
        set_status(text);
        return;
    }
    set_status("No colour there (transparent)");
}

}  // namespace anim
