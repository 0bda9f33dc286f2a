/*
 * Reads the renderer's pixels back, converts them to 32-bit ARGB and hands them to the PNG writer
 * as tightly packed rows.
 */
#include "game/screenshot.h"

#include "board/romzip.h"

#include <cstring>
#include <vector>

bool save_screenshot(SDL_Renderer* renderer, std::string const& path, std::string& err) {
    SDL_Surface* raw = SDL_RenderReadPixels(renderer, nullptr);
    SDL_Surface* s = raw ? SDL_ConvertSurface(raw, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    SDL_DestroySurface(raw);
    if (!s) {
        err = std::string("cannot read the window's picture: ") + SDL_GetError();
        return false;
    }
    std::vector<u32> pixels(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    // Rows are copied one at a time because a surface's pitch may be larger than its width times 4
    // bytes.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(s->w)],
                    static_cast<u8 const*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch),
                    static_cast<size_t>(s->w) * 4);
    bool ok = write_png(path, pixels.data(), s->w, s->h, err);
    SDL_DestroySurface(s);
    return ok;
}
