/*
 * Paints a 64 x 64 picture at compile time and lends its bytes to a short-lived SDL surface that
 * sets the window icon.
 */
#include "game/icon.h"

#include <SDL3/SDL.h>

#include <cstddef>


namespace {

// A wheel on a deck.
constexpr std::array<u8, 64 * 64 * 4> make_icon() {
    std::array<u8, 64 * 64 * 4> px{};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::size_t i = std::size_t(y * 64 + x) * 4;
            bool deck = y >= 26 && y < 34 && x >= 6 && x < 58;
            // Both wheels have radius 6 and centre row 42, so they start at row 36, below the
            // deck's last row 33.
            int dx1 = x - 18, dx2 = x - 46, dy = y - 42;
            bool wheel = dx1 * dx1 + dy * dy <= 36 || dx2 * dx2 + dy * dy <= 36;
            if (deck) {
                px[i] = 0xF0, px[i + 1] = 0x80, px[i + 2] = 0x20, px[i + 3] = 0xFF;
            } else if (wheel) {
                px[i] = 0xE0, px[i + 1] = 0xE0, px[i + 2] = 0xE0, px[i + 3] = 0xFF;
            }
        }
    return px;
}

}  // namespace

constinit std::array<u8, 64 * 64 * 4> const ICON_RGBA = make_icon();

void set_window_icon(SDL_Window* window) {
    // The pitch 256 is 64 pixels of 4 bytes; the surface borrows the array.
    if (SDL_Surface* s = SDL_CreateSurfaceFrom(64, 64, SDL_PIXELFORMAT_ABGR8888, const_cast<u8*>(ICON_RGBA.data()), 256)) {
        SDL_SetWindowIcon(window, s);
        SDL_DestroySurface(s);
    }
}
