// The editor's settings file: one "key=value" line per remembered value.
#include "animator/animator.h"

#include "game/settings_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace anim {

namespace {

// Turns the editor's remembered layout, view switches, colours, folders and recent files into
// lines of text and back. load_settings reads the file line by line straight into App's members,
// forcing numbers into their ranges, so a hand-edited file cannot push them out. settings_text
// writes the same keys in the same units, and save_settings and add_recent bring that text to
// disk. A key has to be handled on both sides to survive a restart.
constexpr char const* SETTINGS_FILE = "animator.cfg";

// Text without digits gives 0 and huge numbers saturate, so the callers' clamps still yield a
// usable value: menu_size=abc ends as 100 percent.
long to_int(std::string const& v) { return std::strtol(v.c_str(), nullptr, 10); }
// A number clamped to lo..hi; `fallback` when the text reads as nan, an infinity or a value
// beyond a double's range, which no clamp can place.
float to_num(std::string const& v, float lo, float hi, float fallback) {
    // Clamped as a double, before narrowing to float. Text that is no number reads as 0 and so
    // lands on `lo`, not on `fallback`: left_w=x gives 160, while left_w=1e999 gives the default.
    double const d = std::strtod(v.c_str(), nullptr);
    return std::isfinite(d) ? float(std::clamp(d, double(lo), double(hi))) : fallback;
}
// `n` base-10 integers separated by commas, as "%d,%d,%d" reads them but without overflow.
bool to_ints(std::string const& v, int n, long* out) {
    char const* p = v.c_str();
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        out[i] = std::strtol(p, &end, 10);
        // Fails when a number is missing or when no comma follows one that is not the last.
        // "10,20" fails at the second number, "10,20,30x" passes because nothing after the last
        // number is checked. `out` may be partly filled on failure.
        if (end == p || (i + 1 < n && *end != ',')) return false;
        p = end + (i + 1 < n ? 1 : 0);
    }
    return true;
}
bool one_line(std::string const& v) { return v.find_first_of("\r\n") == std::string::npos; }
int byte_of(float c) { return int(255 * c); }

std::string fmt(char const* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

}  // namespace

void App::load_settings() {
    // Without a settings folder, or when the read below fails, the members keep the values they
    // have.
    if (settings_dir.empty()) return;
    std::string text;
    if (read_settings_file(settings_dir + SETTINGS_FILE, 1 << 20, text) != SettingsRead::read) return;
    recent.clear();
    // A fresh App supplies the built-in defaults for to_num's fallback, since this object's own
    // members may have changed already.
    auto const defaults = std::make_unique<App const>();
    size_t pos = 0;
    // The last line needs no line break: for "a=1\nb=2" (7 characters) the second round has end =
    // 7 and pos = 8, which ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Accepts files with CR LF line ends; the stray CR would otherwise become part of a path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (line.empty() || eq == std::string::npos) continue;
        // Splits at the first '=' only, so a folder name may contain one: "rom_dir=/a=b" gives the
        // value "/a=b".
        std::string key = line.substr(0, eq), v = line.substr(eq + 1);
        auto flag = [&](bool& b) { b = to_int(v) != 0; };
        // Stored as whole percent: 125 becomes 1.25.
        if (key == "menu_size") menu_size = float(std::clamp(to_int(v), 100L, 250L)) / 100.0f;
        else if (key == "left_w") left_w = to_num(v, 160, 900, defaults->left_w);
        else if (key == "right_w") right_w = to_num(v, 200, 900, defaults->right_w);
        else if (key == "timeline_h") timeline_h = to_num(v, 120, 900, defaults->timeline_h);
        else if (key == "rom_dir") rom_dir = v;
        else if (key == "checker") flag(checker);
        else if (key == "grid") flag(grid);
        else if (key == "origin") flag(origin);
        else if (key == "ground") flag(ground);
        else if (key == "points") flag(points);
        else if (key == "boxes") flag(boxes);
        else if (key == "issues") flag(issues);
        else if (key == "dim_others") flag(dim_others);
        else if (key == "bg") {
            // Parsed into a scratch array, so a malformed line leaves the current background
            // whole.
            long c[3];
            if (to_ints(v, 3, c)) {
                for (int i = 0; i < 3; ++i) bg[size_t(i)] = float(std::clamp(c[i], 0L, 255L)) / 255.0f;
                bg[3] = 1.0f;
            }
        } else if (key == "onion_prev") onion_prev = int(std::clamp(to_int(v), 0L, 3L));
        else if (key == "onion_next") onion_next = int(std::clamp(to_int(v), 0L, 3L));
        else if (key == "onion_alpha") onion_alpha = to_num(v, 0.05f, 1, defaults->onion_alpha);
        else if (key == "onion_tint") flag(onion_tint);
        else if (key == "thumb") thumb = to_num(v, 24, 128, defaults->thumb);
        else if (key == "px_per_tick") px_per_tick = to_num(v, 1, 48, defaults->px_per_tick);
        else if (key == "step_ticks") rom_import.ticks_per_step = int(std::clamp(to_int(v), 1L, 120L));
        else if (key == "export_dir") export_dir = export_dir_saved = folder_path(v);
        else if (key == "paint") {
            unsigned x;
            // Same channel order as a pixel word, with red in the lowest byte and alpha in the
            // highest: FF0000FF is opaque red.
            if (std::sscanf(v.c_str(), "%x", &x) == 1)
                paint = {(x & 0xFF) / 255.0f, ((x >> 8) & 0xFF) / 255.0f,
                         ((x >> 16) & 0xFF) / 255.0f, ((x >> 24) & 0xFF) / 255.0f};
        } else if (key == "recent") {
            // The file lists the newest first and that order is kept; entries past RECENT_MAX are
            // dropped.
            if (recent.size() < RECENT_MAX) recent.push_back(v);
        }
    }
}

// Builds the text only and touches no file. Each key here must match one in load_settings.
std::string App::settings_text() const {
    std::string out;
    auto put = [&](char const* key, std::string const& v) { out += std::string(key) + "=" + v + "\n"; };
    auto flag = [&](char const* key, bool b) { put(key, b ? "1" : "0"); };
    // Rounded, because a float just under a whole percent would lose one if it were truncated.
    put("menu_size", std::to_string(std::lround(menu_size * 100)));
    put("left_w", fmt("%.0f", left_w));
    put("right_w", fmt("%.0f", right_w));
    put("timeline_h", fmt("%.0f", timeline_h));
    // A value holding a line break would read back as other keys: such a line is left out.
    if (!rom_dir.empty() && one_line(rom_dir)) put("rom_dir", rom_dir);
    flag("checker", checker);
    flag("grid", grid);
    flag("origin", origin);
    flag("ground", ground);
    flag("points", points);
    flag("boxes", boxes);
    flag("issues", issues);
    flag("dim_others", dim_others);
    put("bg", std::to_string(byte_of(bg[0])) + "," + std::to_string(byte_of(bg[1])) + "," +
                  std::to_string(byte_of(bg[2])));
    put("onion_prev", std::to_string(onion_prev));
    put("onion_next", std::to_string(onion_next));
    put("onion_alpha", fmt("%.2f", onion_alpha));
    flag("onion_tint", onion_tint);
    put("thumb", fmt("%.0f", thumb));
    put("px_per_tick", fmt("%.2f", px_per_tick));
    put("step_ticks", std::to_string(rom_import.ticks_per_step));
    // The folder last chosen: what a project without a file proposes. Others propose their own.
    if (!export_dir_saved.empty() && one_line(export_dir_saved)) put("export_dir", export_dir_saved);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X",
                  (unsigned(byte_of(paint[3])) << 24) | (unsigned(byte_of(paint[2])) << 16) |
                      (unsigned(byte_of(paint[1])) << 8) | unsigned(byte_of(paint[0])));
    put("paint", hex);
    // Written newest first, the order load_settings expects.
    for (auto const& r : recent)
        if (one_line(r)) put("recent", r);
    return out;
}

void App::save_settings() {
    // Test runs leave the user's settings alone.
    if (test_run || settings_dir.empty()) return;
    std::string text = settings_text();
    write_settings_file(settings_dir + SETTINGS_FILE, text.data(), text.size());
}

// Moves `path` to the front without duplicating it: {A, B, C} with B added becomes {B, A, C}.
// Paths are compared as text, so callers pass normalised ones. `path` must not refer to an element
// of `recent`, because the erase shifts those strings.
void App::add_recent(std::string const& path) {
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > RECENT_MAX) recent.resize(RECENT_MAX);
    save_settings();
}

}  // namespace anim
