// Screenshots of a program's window, saved as PNG files through the one PNG writer.
#pragma once

#include <SDL3/SDL.h>

#include <string>

// Saves what `renderer` has drawn since it last presented as a PNG at `path`. False with why in
// `err`: the replace-file helper's message, or "cannot read the window's picture: " and SDL's
// error.
bool save_screenshot(SDL_Renderer* renderer, std::string const& path, std::string& err);
