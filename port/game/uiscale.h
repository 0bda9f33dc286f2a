// The size of the whole interface: font size, style sizes and the open windows.
#pragma once

// A base factor multiplied into every scale (1 at start).
void set_ui_base_scale(float base);
// Font at round(13 x scale x base) pixels, a fresh dark style scaled by the same factor, and
// every top-level window resized by `ratio` when that is a finite number > 0 other than 1.
// Call between frames.
void apply_ui_scale(float scale, float ratio);
