// The animation project: images and animations as plain values, timing and directions, the
// project text format, project files and the path helpers that keep PNG paths relative to the
// project file.
#pragma once

#include "board/replacefile.h"
#include "board/types.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace anim {

// Ranges the editor's fields keep to and the project reader clamps to: every integer of a
// project file (coordinates, pivots, boxes) lies within +-NUMBER_LIMIT; a cel lasts 1 to
// MAX_TICKS ticks; an animation plays at MIN_SPEED to MAX_SPEED.
inline constexpr int NUMBER_LIMIT = 100000000;
inline constexpr int MAX_TICKS = 9999;
inline constexpr float MIN_SPEED = 0.05f;
inline constexpr float MAX_SPEED = 20.0f;

// `v` brought inside what the reader takes for a coordinate: -NUMBER_LIMIT to NUMBER_LIMIT.
inline int clamp_coord(s64 v) { return static_cast<int>(std::clamp<s64>(v, -NUMBER_LIMIT, NUMBER_LIMIT)); }

// A rectangle in pixels; empty when w <= 0 or h <= 0.
struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(Rect const&) const = default;
};

// Palette a game frame is drawn in.
struct RomPalette {
    u8 kind = 0;    // 0 play palette, 1 screen palette, 2 second player's palette
    int index = 0;  // 0-3 for kinds 0 and 1; 0 for kind 2
    bool operator==(RomPalette const&) const = default;
};

// How an animation goes on at its end.
enum class Loop : u8 { loop = 0, once = 1, pingpong = 2 };

// One picture of the project: part of a PNG file, or a frame of the game's sprite data.
struct Image {
    int id = 0;               // 1 or more, unique within the project; cels refer to it
    std::string name;         // shown in the image library
    std::string group;        // the library folder it is listed under; may be empty
    u8 kind = 0;              // 0 part of a PNG file, 1 frame of the game's sprite data
    std::string png;          // kind 0: absolute, normalised path (relative in the file)
    bool has_rect = false;    // rect selects a cell of the file; else the whole file
    Rect rect;
    u16 rom = 0;              // kind 1: game frame number 0-0x3FFF
    RomPalette palette;       // kind 1
    int pivot_x = 0;          // hot spot in the image's pixels, from its top-left corner
    int pivot_y = 0;
};

// True when both images show the same picture: the same part of the same file (by its
// normalised path), or the same game frame in the same palette. Names, groups and pivots are
// not compared.
bool same_picture(Image const& a, Image const& b);

// A layer of an animation.
struct Track {
    std::string name;
    bool hidden = false;
    bool locked = false;
    bool operator==(Track const&) const = default;
};

// A named point of a cel, in animation coordinates.
struct Point {
    std::string name;
    int x = 0;
    int y = 0;
    bool operator==(Point const&) const = default;
};

// A named box of a cel, in animation coordinates; w and h are 0 or more.
struct Box {
    std::string name;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(Box const&) const = default;
};

// One image shown for a number of ticks; image 0 shows nothing.
struct Cel {
    int image = 0;
    int ticks = 6;     // 1/60 s each; 1 or more
    int x = 0;         // where the image's pivot goes, relative to the animation's origin
    int y = 0;
    bool flip_h = false;
    bool flip_v = false;
    std::string event; // reported at the tick where the cel starts
    std::vector<Point> points;
    std::vector<Box> boxes;
};

// A cel of `image` lasting `ticks`, its pivot at (x, y).
inline Cel make_cel(int image, int ticks, int x = 0, int y = 0) {
    Cel c;
    c.image = image;
    c.ticks = ticks;
    c.x = x;
    c.y = y;
    return c;
}

// An animation: tracks drawn first to last, and per direction one cel list per track.
struct Animation {
    std::string name;
    std::string category;
    Loop loop = Loop::loop;
    int loop_start = 0;     // tick a looping animation starts again at
    float speed = 1.0f;     // playing advances speed x 60 ticks per second
    std::string next;       // the animation meant to follow; never looked up here
    std::string source;     // where the animation came from
    std::vector<Track> tracks;
    std::vector<std::vector<std::vector<Cel>>> cels;  // [direction][track]

    // Length of direction `dir` in ticks: the longest of its cel lists; 0 out of range.
    int length(int dir) const;
    // The largest length over all directions; 0 without directions.
    int max_length() const;
    // True when no cel list of any direction holds a cel.
    bool empty() const;
    // The largest loop start the reader keeps: the last tick of the longest direction (0 without
    // cels).
    int loop_start_limit() const;
};

// The document: images in the order they were added, animations in list order.
struct Project {
    std::vector<Image> images;
    std::vector<Animation> animations;

    // The image with that id, or null (ids of 0 or less never match).
    Image* image(int id);
    // The image with that id, or null (ids of 0 or less never match).
    Image const* image(int id) const;
    // The largest image id in use or in `avoid`, plus 1 (1 without either); when that would pass
    // NUMBER_LIMIT, the smallest id neither an image has nor `avoid` holds.
    int next_image_id(std::set<int> const& avoid = {}) const;
    // Appends the image under the id next_image_id(avoid) and returns that id.
    int add_image(Image image, std::set<int> const& avoid = {});
    // Index of the first animation named exactly `name`, or -1.
    int find_anim(std::string const& name) const;
    // Number of cels of all animations, directions and tracks showing image `id`.
    int image_uses(int id) const;
    // The distinct categories of all animations in ascending byte order (empty one included).
    std::vector<std::string> categories() const;
    // `base` ("animation" when empty), or "base N" with the first free N from 2, ignoring the
    // animation at index `except` (-1 for none).
    std::string unique_anim_name(std::string const& base, int except) const;
    // `base` ("image" when empty), or "base N" with the first N from 2 no image is named.
    std::string unique_image_name(std::string const& base) const;
};

// Field-by-field equality; rects only compared when both images have one.
bool operator==(Image const& a, Image const& b);
// Field-by-field equality, points and boxes pairwise.
bool operator==(Cel const& a, Cel const& b);
// Field-by-field equality; speeds equal when less than 0.0001 apart.
bool operator==(Animation const& a, Animation const& b);
// Images pairwise in order, then animations pairwise in order.
bool operator==(Project const& a, Project const& b);

// Brings an animation into shape: a track, a direction, one cel list per track and direction,
// speed above 0, loop_start 0 or more.
void normalise(Animation& a);
// A new looping animation with one track "body" and one direction with an empty cel list.
Animation make_animation(std::string const& name, std::string const& category);
// The smallest rectangle holding both; an empty operand yields the other one.
Rect rect_union(Rect const& a, Rect const& b);

// ---- Timing, directions and mirroring ----

// Start tick of cel `i`: the ticks of the cels before it (all cels when i is past the end).
int cel_start(std::vector<Cel> const& cels, int i);
// Index of the cel whose span holds `tick` (its start through *start when given), or -1.
int cel_at(std::vector<Cel> const& cels, int tick, int* start);
// True for 1, 2, 4, 8 and 16 directions.
bool valid_direction_count(int n);
// Angle of direction d of n, degrees counter-clockwise from right; 0 when n <= 0.
float direction_angle(int d, int n);
// The direction facing the left-right mirror image of direction d of n (0 when n <= 1).
int mirror_direction(int d, int n);
// A box that mirroring cut at -NUMBER_LIMIT: box `box` of cel `cel`, its width before and after.
struct MirrorCut {
    int cel = 0;
    int box = 0;
    int width_before = 0;
    int width_after = 0;
};
// Mirrors a cel list left-right in place: flips, offsets, points and boxes. A box that would
// reach past -NUMBER_LIMIT is cut there; the boxes cut, in cel order.
std::vector<MirrorCut> mirror_cels(std::vector<Cel>& cels);
// The text a direction is shown by: "0 (all)", "3 (up-left)", "1 (22.5 deg)".
std::string direction_label(int d, int n);
// Changes the number of directions to n, keeping the cels of directions at the same angle (or
// of the nearest one when copy_nearest is set); nothing happens for n <= 0 or no change.
void set_direction_count(Animation& a, int n, bool copy_nearest);

// "loop", "once" or "pingpong".
char const* loop_token(Loop loop);
// Reads a loop token exactly; false leaves `out` unchanged.
bool parse_loop(std::string const& s, Loop& out);
// "play0"-"play3", "screen0"-"screen3" or "player2".
std::string palette_token(RomPalette palette);
// Reads a palette token exactly; false leaves `out` unchanged.
bool parse_palette(std::string const& s, RomPalette& out);
// The palette as shown to the user: "play 2", "screen 0", "player 2".
std::string palette_label(RomPalette palette);

// ---- Project text format ----

// `s` between double quotes with \" \\ \n \t escapes; carriage returns are left out.
std::string quote(std::string const& s);
// A key=value pair of a record line (the project's and the export indexes' lines), its value
// unquoted; a bare word has an empty key and the word as its value.
struct RecordPair {
    std::string key;
    std::string value;
};
// Splits a record line into its keyword and pairs. False when it ends inside a quoted value. A
// '=' with no key before it starts a bare word of what follows; stray vertical tabs and form
// feeds between pairs are skipped.
bool split_record(std::string_view s, std::string& keyword, std::vector<RecordPair>& pairs);
// The value of the first pair of `pairs` with exactly `key` (never a bare word's), or null.
std::string const* pair_value(std::vector<RecordPair> const& pairs, std::string_view key);
// Appends the records of the animations (anim, track, dir, cels, cel, point, box, end).
void write_animations(std::string& out, std::vector<Animation> const& animations);
// The whole project text; PNG paths relative to `folder` (as they are when it is empty).
std::string write_project(Project const& project, std::string const& folder);
// Reads a project text; relative PNG paths are resolved against `folder`. False with a
// line-numbered `error` and `project` unchanged; warnings are appended one per line. A text that
// ends inside an animation (no end line after its records) or inside a line (no line feed after
// its last line, the header or a comment included) is read as far as it goes, with the warning
// "line N: the file ends inside animation "NAME": it may be cut" (or "... inside a line: ..."),
// last; `cut` receives it too. Past the header, a last line without a line feed that does not
// read is such a cut: the text is read up to it.
bool parse_project(std::string const& text, std::string const& folder, Project& project,
                   std::string& error, std::string* warnings, std::string* cut = nullptr);

// ---- Project files ----

// Reads and parses a project file; false with `error` and `project` unchanged. `seen` gets the
// file as read.
bool load_project_file(std::string const& path, Project& project, std::string& error,
                       std::string* warnings, std::string* cut = nullptr, FileSeen* seen = nullptr);
// Writes the project through the replace-file helper, so a failure leaves an existing file as
// it was; false with "cannot write PATH (reason)" when the file cannot be made, "writing PATH
// failed (reason)" when writing it fails, "cannot replace PATH: reason" when it cannot take the
// old one's place. With `over`, only over the file as it was seen ("writing PATH failed (it
// changed after it was checked)" otherwise); `wrote` gets the file as written.
bool save_project_file(std::string const& path, Project const& project, std::string& error,
                       FileSeen const* over = nullptr, FileSeen* wrote = nullptr);

// ---- Path helpers: '/' and '\' both separate in the text helpers ----

// Everything up to and including the last separator; empty when there is none.
std::string path_dir(std::string const& path);
// Everything after the last separator; the whole path when there is none.
std::string path_file(std::string const& path);
// The file part's extension from its last '.', ASCII letters lowered; empty without one.
std::string path_ext_lower(std::string const& path);
// The file part without its extension; a leading dot starts no extension.
std::string path_stem(std::string const& path);
// The absolute, lexically normal form with '/' separators; empty stays empty.
std::string normalise_path(std::string const& path);
// The path made absolute against `base` (normalise_path when absolute or base is empty).
std::string absolute_path(std::string const& path, std::string const& base);
// The path relative to `base` where one exists, else its normalised absolute form.
std::string relative_path(std::string const& path, std::string const& base);

}  // namespace anim
