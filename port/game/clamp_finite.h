// Clamping a number that may not be finite, for values read from files and typed in fields.
#pragma once

#include <cmath>

// `v` clamped to [min, max]; a value that is not finite gives `fallback`.
inline float clamp_finite(float v, float min, float max, float fallback) {
    if (!std::isfinite(v)) return fallback;
    return v < min ? min : v > max ? max : v;
}
inline double clamp_finite(double v, double min, double max, double fallback) {
    if (!std::isfinite(v)) return fallback;
    return v < min ? min : v > max ? max : v;
}
