// Wide animation projects: one animation of many tracks and few cels, the shapes a fuzz
// campaign found the alignment check spending memory on by the square of the track count, and
// shapes whose check passes the check's bound. Header-only, for the tests and the benchmarks.
#pragma once

#include "animator/animdoc.h"
#include "animator/animimage.h"

#include <string>

namespace animtest {

struct WideShape {
    char const* name;
    int tracks;
    int directions;
    int cels;     // in every direction: on the first track, or `spread` over every track
    bool spread;  // the cels dealt out one by one to the tracks in turn
};

inline constexpr WideShape WIDE_SHAPES[] = {
    {"4000_tracks_1_cel", 4000, 1, 1, false},
    {"2000_tracks_16_directions", 2000, 16, 0, false},
    {"1000_tracks_20000_cels", 1000, 1, 20000, false},
    {"1000_tracks_20000_cels_spread", 1000, 1, 20000, true},
};

// The project text of shape `s`: every cel shows image 1 ("dot.png" beside the project, 2 x 2),
// for one tick, at x 0, 1 or 2.
inline std::string wide_project_text(WideShape const& s) {
    std::string out = "kyxANIM 1\nimage id=1 name=\"dot\" png=\"dot.png\" pivot=1,2\n\n";
    out += "anim name=\"wide\" category=\"\" loop=loop speed=1 directions=" + std::to_string(s.directions) + "\n";
    for (int t = 0; t < s.tracks; ++t) out += "track name=\"t" + std::to_string(t) + "\"\n";
    for (int d = 0; d < s.directions; ++d) {
        out += "dir index=" + std::to_string(d) + "\n";
        int const lists = s.spread ? s.tracks : 1;
        for (int t = 0; t < lists && t < s.cels; ++t) {
            out += "cels track=" + std::to_string(t) + "\n";
            for (int i = t; i < s.cels; i += lists) out += "cel image=1 ticks=1 x=" + std::to_string(i % 3) + " y=0\n";
        }
    }
    return out + "end\n";
}

// Writes the project of shape `s` as `folder`/NAME.kyxanim with its picture; its path, or
// empty with `error`.
inline std::string write_wide_project(std::string const& folder, WideShape const& s, std::string& error) {
    anim::Rgba dot;
    dot.w = dot.h = 2;
    dot.pixels.assign(4, 0xFF2080E0u);
    if (!anim::save_png(folder + "/dot.png", dot, error)) return "";
    std::string const path = folder + "/" + s.name + ".kyxanim";
    anim::Project p;
    std::string warnings;
    if (!anim::parse_project(wide_project_text(s), folder + "/", p, error, &warnings) ||
        !anim::save_project_file(path, p, error))
        return "";
    return path;
}

}  // namespace animtest
