// Small pictures for the animation editor's tests.
#pragma once

#include "animator/animimage.h"

#include <cstdint>

namespace animtest {

// A w x h picture of one colour.
inline anim::Rgba solid(int w, int h, std::uint32_t colour) {
    anim::Rgba img;
    img.w = w;
    img.h = h;
    img.pixels.assign(size_t(w) * size_t(h), colour);
    return img;
}

}  // namespace animtest
