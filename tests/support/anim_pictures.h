// Small pictures for the animation editor's tests.
#pragma once

#include "animator/animimage.h"

#include <cstdint>
#include <string>

namespace animtest {

// A w x h picture of one colour.
inline anim::Rgba solid(int w, int h, std::uint32_t colour) {
    anim::Rgba img;
    img.w = w;
    img.h = h;
    img.pixels.assign(size_t(w) * size_t(h), colour);
    return img;
}

// A project image named `name` that shows the whole PNG file at `path`.
inline anim::Image png_image(std::string const& name, std::string const& path) {
    anim::Image im;
    im.name = name;
    im.png = anim::normalise_path(path);
    return im;
}

}  // namespace animtest
