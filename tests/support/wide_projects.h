// Wide animation projects: one animation of many tracks and few cels, the shapes a fuzz
// campaign found the alignment check spending memory on by the square of the track count, and
// shapes whose check passes the check's bound; and one whose check finds a place for nearly every
// pair of tracks. Header-only, for the tests and the benchmarks.
#pragma once

#include "animator/animdoc.h"
#include "animator/animimage.h"
#include "support/files.h"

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

// A project whose even tracks show one picture throughout and whose odd tracks show a new
// picture each cel: every even track repeats its picture under every odd track above it that
// does not, a finding at both frames of each such pair (31,375 at 500 tracks of 2 cels).
// Cel i of an odd track shows image i + 1 ("dot<i + 1>.png"), every cel lasts one tick.
inline std::string findings_project_text(int tracks, int cels) {
    std::string out = "kyxANIM 1\n";
    for (int i = 1; i <= cels; ++i)
        out += "image id=" + std::to_string(i) + " name=\"dot" + std::to_string(i) + "\" png=\"dot" + std::to_string(i) +
               ".png\" pivot=1,2\n";
    out += "\nanim name=\"findings\" category=\"\" loop=loop speed=1 directions=1\n";
    for (int t = 0; t < tracks; ++t) out += "track name=\"t" + std::to_string(t) + "\"\n";
    out += "dir index=0\n";
    for (int t = 0; t < tracks; ++t) {
        out += "cels track=" + std::to_string(t) + "\n";
        for (int i = 0; i < cels; ++i) out += "cel image=" + std::to_string(t % 2 ? i + 1 : 1) + " ticks=1 x=0 y=0\n";
    }
    return out + "end\n";
}

// Writes that project as `folder`/findings_TRACKSxCELS.kyxanim with its pictures (2 x 2, each
// of its own colour); its path, or empty with `error`.
inline std::string write_findings_project(std::string const& folder, int tracks, int cels, std::string& error) {
    for (int i = 1; i <= cels; ++i) {
        anim::Rgba dot;
        dot.w = dot.h = 2;
        dot.pixels.assign(4, 0xFF000000u | (0x2080E0u + u32(i) * 0x101F3Du));
        if (!anim::save_png(folder + "/dot" + std::to_string(i) + ".png", dot, error)) return "";
    }
    std::string const path = folder + "/findings_" + std::to_string(tracks) + "x" + std::to_string(cels) + ".kyxanim";
    if (!testsupport::write_text(path, findings_project_text(tracks, cels))) {
        error = "cannot write " + path;
        return "";
    }
    return path;
}

}  // namespace animtest
