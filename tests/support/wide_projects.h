// Wide animation projects: one animation of many tracks and few cels, the shapes a fuzz
// campaign found the alignment check spending memory on by the square of the track count, and
// shapes whose check passes the check's bound; and projects whose check finds a place for nearly
// every pair of tracks. Header-only, for the tests and the benchmarks.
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

// Projects whose check finds a place for nearly every pair of tracks: in each of `animations`
// animations of `tracks` tracks of `cels` cels (each lasting one tick), the tracks that repeat
// show one picture throughout and the others a new picture each cel (cel i image i + 1,
// "dot<i + 1>.png"). Every repeating track repeats its picture under every track above it that
// does not, a finding at both frames of each such pair. The repeating tracks are the even ones
// (31,375 findings at 500 tracks of 2 cels), or with `halves` the first half (1,000,000 findings
// at 2,000 tracks); each track is named by its number, padded to `name_length` bytes.
struct FindingsShape {
    char const* name;
    int tracks;
    int cels;
    int animations;
    bool halves;
    int name_length;
};

inline constexpr FindingsShape FINDINGS_SHAPES[] = {
    {"findings_2000x2", 2000, 2, 1, false, 0},
    {"findings_2000x2_halves", 2000, 2, 1, true, 0},
    {"findings_2000x2_halves_long_names", 2000, 2, 1, true, 100},
    {"findings_2000x2_8_animations", 2000, 2, 8, false, 0},
    {"findings_2000x2_16_animations", 2000, 2, 16, false, 0},
};

inline std::string findings_project_text(FindingsShape const& s) {
    std::string out = "kyxANIM 1\n";
    for (int i = 1; i <= s.cels; ++i)
        out += "image id=" + std::to_string(i) + " name=\"dot" + std::to_string(i) + "\" png=\"dot" + std::to_string(i) +
               ".png\" pivot=1,2\n";
    for (int a = 0; a < s.animations; ++a) {
        out += "\nanim name=\"findings" + (s.animations > 1 ? std::to_string(a) : std::string()) +
               "\" category=\"\" loop=loop speed=1 directions=1\n";
        for (int t = 0; t < s.tracks; ++t) {
            std::string name = "t" + std::to_string(t);
            if (int(name.size()) < s.name_length) name += "_" + std::string(size_t(s.name_length) - name.size() - 1, 'x');
            out += "track name=\"" + name + "\"\n";
        }
        out += "dir index=0\n";
        for (int t = 0; t < s.tracks; ++t) {
            bool const repeats = s.halves ? t < s.tracks / 2 : t % 2 == 0;
            out += "cels track=" + std::to_string(t) + "\n";
            for (int i = 0; i < s.cels; ++i) out += "cel image=" + std::to_string(repeats ? 1 : i + 1) + " ticks=1 x=0 y=0\n";
        }
        out += "end\n";
    }
    return out;
}

inline std::string findings_project_text(int tracks, int cels) {
    return findings_project_text(FindingsShape{"", tracks, cels, 1, false, 0});
}

// Writes the project of shape `s` as `folder`/NAME.kyxanim with its pictures (2 x 2, each of its
// own colour); its path, or empty with `error`.
inline std::string write_findings_project(std::string const& folder, FindingsShape const& s, std::string& error) {
    for (int i = 1; i <= s.cels; ++i) {
        anim::Rgba dot;
        dot.w = dot.h = 2;
        dot.pixels.assign(4, 0xFF000000u | (0x2080E0u + u32(i) * 0x101F3Du));
        if (!anim::save_png(folder + "/dot" + std::to_string(i) + ".png", dot, error)) return "";
    }
    std::string const path = folder + "/" + s.name + ".kyxanim";
    if (!testsupport::write_text(path, findings_project_text(s))) {
        error = "cannot write " + path;
        return "";
    }
    return path;
}

// The even-tracks shape as `folder`/findings_TRACKSxCELS.kyxanim.
inline std::string write_findings_project(std::string const& folder, int tracks, int cels, std::string& error) {
    std::string const name = "findings_" + std::to_string(tracks) + "x" + std::to_string(cels);
    return write_findings_project(folder, FindingsShape{name.c_str(), tracks, cels, 1, false, 0}, error);
}

}  // namespace animtest
