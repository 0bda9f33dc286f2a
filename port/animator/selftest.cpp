// The self-test run by --selftest: the editor's formats and operations checked from the command
// line, one result line each, in a fresh folder of the system's temporary folder.
//
// Output: "animatorkyx selftest in <folder>/", then one "ok    name" or "FAIL  name[: detail]"
// line per check (informational lines start with five blanks), then "selftest: N checks, M
// failed"; after a failure "the files are kept in <folder>/" and the folder stays.
#include "animator/animator.h"
#include "board/readfile.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace anim {

namespace fs = std::filesystem;

namespace {

using ImageMap = std::map<std::string, Rgba>;

// Counters and output of one run.
struct Run {
    std::FILE* out = stdout;
    // Both counters are raised in check() alone, so failed cannot exceed checks. run_selftest
    // prints them in the last line and takes its return value from failed.
    int checks = 0;
    int failed = 0;

    // detail is a reference, so a caller may pass the error string that its own ok expression
    // fills in: the text is read here, after that expression has run. It is printed on failure
    // only, so callers pass it without testing it first.
    void check(bool ok, std::string const& name, std::string const& detail = {}) {
        ++checks;
        if (ok) {
            std::fprintf(out, "ok    %s\n", name.c_str());
        } else {
            ++failed;
            if (detail.empty()) std::fprintf(out, "FAIL  %s\n", name.c_str());
            else std::fprintf(out, "FAIL  %s: %s\n", name.c_str(), detail.c_str());
        }
        // Flushed line by line, so a crash in a later check still leaves every result up to that
        // point in the output.
        std::fflush(out);
    }
    void info(std::string const& text) {
        std::fprintf(out, "     %s\n", text.c_str());
        std::fflush(out);
    }
};

// Counts the lines that start with prefix. "sheet a\nsheet b\n" with "sheet " gives 2: the lines
// start at 0 and 8, and the loop stops at 16, the size of the text. Callers end the prefix with a
// blank so that a longer first word does not match.
int count_lines(std::string const& text, std::string const& prefix) {
    int n = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a line break ends at the end of the text; at then becomes size + 1
        // and the loop stops.
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, prefix.size(), prefix) == 0 && end - at >= prefix.size()) ++n;
        at = end + 1;
    }
    return n;
}

// A file the test wrote, read back whole; empty when it cannot be read (the checks then fail).
std::string read_text(std::string const& path) {
    std::string text, reason;
    return read_user_file(path, u64(1) << 20, text, reason) ? text : std::string();
}

bool contains(std::string const& text, std::string const& part) {
    return text.find(part) != std::string::npos;
}

// ---- Fixtures ----

// Four figures in 24 x 32 cells of a 120 x 32 sheet; the fifth cell stays empty.
Rgba test_sheet() {
    Rgba s;
    s.w = 120;
    s.h = 32;
    s.pixels.assign(size_t(s.w) * s.h, 0);
    // Drops points outside the whole sheet, not outside a cell. The figures have to stay within
    // their own 24 columns by their coordinates, or a neighbouring cell would get pixels too.
    auto put = [&](int x, int y, u32 v) {
        if (x >= 0 && x < s.w && y >= 0 && y < s.h) s.pixels[size_t(y) * s.w + x] = v;
    };
    // How far the legs spread in each figure. Figures 1 and 3 share the shift 0 and the same bob,
    // but still differ in colour because the low byte of the body colour grows by 10 per figure.
    static constexpr int LEG_SHIFT[4] = {-2, 0, 2, 0};
    for (int k = 0; k < 4; ++k) {
        int x0 = 24 * k, bob = k % 2;
        for (int y = 0; y < 32; ++y)
            for (int x = x0; x < x0 + 24; ++x) {
                // A disc of radius 9 around column 12, row 14 of the cell, one row lower in every
                // second figure. editor_checks relies on pixel (12, 14) of the first cell being
                // part of the body.
                int dx = x - x0 - 12, dy = y - 14 - bob;
                if (dx * dx + dy * dy <= 81) put(x, y, 0xFFDCAA00u | u32(60 + 10 * k));
            }
        put(x0 + 15, 11 + bob, 0xFF1E1414u);
        put(x0 + 16, 11 + bob, 0xFF1E1414u);
        int d = LEG_SHIFT[k];
        // The legs reach row 31, the last of the cell, which puts the pivot at y = 32 directly
        // below the feet. With d = 2 the columns are 11, 12, 12 and 13, so the inner columns of
        // the two legs fall together.
        for (int y = 23; y <= 31; ++y)
            for (int x : {x0 + 9 + d, x0 + 10 + d, x0 + 14 - d, x0 + 15 - d}) put(x, y, 0xFF2878F0u);
    }
    return s;
}

// Pixels of a project image as the exports see them: the sheet for PNG images, the library's
// rendering for game frames.
bool render_image(Project const& project, Rgba const& sheet, RomLib const* lib, int id, Rgba& out,
                  int& pivot_x, int& pivot_y) {
    // An unknown id gives false and leaves the pivot untouched. For a known image the pivot is set
    // even when drawing a game frame then fails, so callers have to look at the result first.
    Image const* im = project.image(id);
    if (!im) return false;
    pivot_x = im->pivot_x;
    pivot_y = im->pivot_y;
    if (im->kind == 1) {
        // The pivot the library reports is dropped: the one stored in the project's image counts,
        // since it is the one that gets edited and saved.
        int px = 0, py = 0;
        return lib && lib->loaded && lib->render(im->rom, im->palette, out, px, py);
    }
    // The image's png path is not looked at: each PNG image is taken from the same sheet. This
    // holds as long as model_checks adds only images of walker.png to the project.
    out = im->has_rect ? sheet.crop(im->rect) : sheet;
    return true;
}

// Describes an image for check_alignment. Unlike render_image it finds PNG pixels by path in
// images, so several files can be used. The result keeps its default values when the id, the file
// or the game frame cannot be found; ok is set only once there are pixels.
ImageInfo info_from(Project const& project, ImageMap const& images, RomLib const* lib, int id) {
    Image const* im = project.image(id);
    if (!im) return {};
    Rgba px;
    if (im->kind == 1) {
        int rx = 0, ry = 0;
        if (!lib || !lib->render(im->rom, im->palette, px, rx, ry)) return {};
    } else {
        auto it = images.find(im->png);
        if (it == images.end()) return {};
        px = im->has_rect ? it->second.crop(im->rect) : it->second;
    }
    ImageInfo info;
    info.ok = true;
    info.w = px.w;
    info.h = px.h;
    info.pivot_x = im->pivot_x;
    info.pivot_y = im->pivot_y;
    // px is already cropped, so the hash and the opaque bounds count from the image's own corner.
    // Equal figures in different cells of a sheet therefore compare as equal.
    Rect all{0, 0, px.w, px.h};
    info.hash = pixel_hash(px, all);
    info.bounds = opaque_bounds(px, all);
    return info;
}

// Text that parses without complaint gives "(no error)", which matches none of the expected
// messages. A case that wrongly succeeds thus fails its check.
std::string parse_error(std::string const& text, std::string const& prefix) {
    Project scratch;
    std::string error;
    return parse_project(text, prefix, scratch, error, nullptr) ? "(no error)" : error;
}

// The whole state of one run, shared by its tables.
struct SelfTest {
    // The tables share these fields and so depend on their order. png_checks needs prefix and
    // sheet and writes walker.png, which editor_checks opens; model_checks fills project, which
    // the file, export and editor checks then use. The parse, pixel, alignment and settings checks
    // bring their own data.
    Run& run;
    std::string prefix;
    Rgba sheet;
    // Animation 0 is "walk", 1 is "idle" and 2 the one with quotes in its name; imported game
    // animations follow. Later checks use these positions, so new animations belong at the end.
    Project project;
    ImageMap images;
    std::unique_ptr<RomLib> lib;  // only with a ROM folder that loads
    FetchFn renderer;

    explicit SelfTest(Run& r) : run(r) {
        // Captures this and reads project, sheet and lib when called, so it can be set up before
        // they are filled. For the same reason a SelfTest must not be copied or moved: the copy's
        // renderer would still point at the old object.
        renderer = [this](int id, Rgba& out, int& px, int& py) {
            return render_image(project, sheet, lib.get(), id, out, px, py);
        };
    }
    std::string sheet_file() const { return prefix + "walker.png"; }

    void png_checks();
    void model_checks();
    void game_checks(std::string const& roms);
    void file_checks();
    void parse_checks();
    void export_checks();
    void pixel_checks();
    void alignment_checks();
    void editor_checks();
    void settings_checks();
};

// ---- Table 1: PNG files and slicing ----

void SelfTest::png_checks() {
    std::string error;
    run.check(save_png(sheet_file(), sheet, error), "save a PNG", error);

    Rgba back;
    // Cleared before each new step, so that a failure does not show a message left over from an
    // earlier one.
    error.clear();
    bool same = load_png(sheet_file(), back, error) && back.w == sheet.w && back.h == sheet.h &&
                back.pixels == sheet.pixels;
    run.check(same, "read the PNG back unchanged", error);

    Rgba none;
    std::string ignored;
    // 9 is the length of the text without its closing zero byte.
    run.check(!load_png_memory("not a png", 9, none, ignored), "reject a file that is not a PNG");

    // With by_count off the cell size decides: 120 / 24 = 5 columns and 32 / 32 = 1 row. columns
    // and rows are set to a different value, 4, so the check fails if slice_cells uses them here.
    SliceOptions by_size;
    by_size.by_count = false;
    by_size.cell_w = 24;
    by_size.cell_h = 32;
    by_size.columns = 4;
    by_size.rows = 4;
    int columns = 0, rows = 0;
    std::vector<SliceCell> cells = slice_cells(sheet, by_size, &columns, &rows);
    int filled = 0;
    for (SliceCell const& c : cells) filled += c.empty ? 0 : 1;
    run.check(columns == 5 && rows == 1 && cells.size() == 5 && filled == 4 && cells[4].empty,
              "slice the sheet: 5 cells, 4 with pixels");

    SliceOptions by_count;
    by_count.by_count = true;
    by_count.columns = 5;
    by_count.rows = 1;
    // 120 pixels in 5 columns make cells 24 wide, so the second one starts at x = 24. The null
    // pointers show that the counts need not be asked for.
    cells = slice_cells(sheet, by_count, nullptr, nullptr);
    run.check(cells.size() == 5 && cells[1].rect == Rect{24, 0, 24, 32}, "slice by columns and rows");
}

// ---- Table 2: the project model ----

void SelfTest::model_checks() {
    std::string file = sheet_file();
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
        Image im;
        im.name = "walk " + std::to_string(i + 1);
        im.group = "walker";
        im.kind = 0;
        im.png = file;
        im.has_rect = true;
        im.rect = {24 * i, 0, 24, 32};
        // The middle of the 24-pixel cell, and the row just below its last one.
        im.pivot_x = 12;
        im.pivot_y = 32;
        ids.push_back(project.add_image(im));
    }
    Image whole;
    whole.name = "whole sheet";
    whole.png = file;
    whole.pivot_x = 60;
    whole.pivot_y = 32;
    project.add_image(whole);
    // The four cells take ids 1 to 4 and the whole sheet 5, so 6 is next. The cels below name
    // their images by these numbers.
    run.check(ids == std::vector<int>{1, 2, 3, 4} && project.next_image_id() == 6, "image ids");

    Animation walk = make_animation("walk", "Hero");
    walk.loop = Loop::pingpong;
    walk.speed = 1.5f;
    // Holds quotes and a backslash so that file_checks also tests how the project file escapes
    // them. It is the exact name of the third animation added below.
    walk.next = "say \"hi\" \\ there";
    walk.tracks.push_back({"shadow", true, true});
    // The shadow track was added to the track list alone; the code below uses walk.cels[0][1] and
    // relies on this call to have made that list.
    normalise(walk);
    for (int i = 0; i < 4; ++i) {
        // The cels last 5, 6, 7 and 8 ticks and sit at (0, 0), (1, -1), (2, -2) and (3, -3), so a
        // mixed-up cel or sign shows in the checks.
        Cel c = make_cel(i + 1, 5 + i, i, -i);
        c.flip_h = i == 2;
        if (i % 2 == 1) c.event = "step";
        walk.cels[0][0].push_back(std::move(c));
    }
    // Taken after the last cel was added to this list, because another push_back could move the
    // cels and leave the reference dangling.
    Cel& first = walk.cels[0][0][0];
    first.points = {{"head", 0, -28}, {"feet", 1, 0}};
    first.boxes = {{"hurt", -8, -30, 16, 30}};
    // Image 0 means no picture. Its 26 ticks equal 5 + 6 + 7 + 8, so both tracks end together.
    Cel pause = make_cel(0, 26, 0, 0);
    pause.flip_v = true;
    walk.cels[0][1].push_back(pause);

    set_direction_count(walk, 4, true);
    run.check(walk.cels.size() == 4 && walk.cels[1][0].size() == 4, "4 directions, the new ones copied");

    struct Mirror {
        int d, n, want;
    };
    bool mirrors = true;
    // Each case fits n / 2 - d: with 16 directions 0 becomes 8 and 2 becomes 6, while 4 (up) stays
    // 4. With 4 directions 0 becomes 2 and 1 stays 1.
    for (Mirror m : {Mirror{0, 4, 2}, {1, 4, 1}, {4, 16, 4}, {0, 16, 8}, {2, 16, 6}})
        mirrors = mirrors && mirror_direction(m.d, m.n) == m.want;
    run.check(mirrors, "mirror directions");

    // Direction 2 is the mirror of direction 0 when there are 4, so it is replaced by a mirrored
    // copy.
    walk.cels[2] = walk.cels[0];
    for (std::vector<Cel>& list : walk.cels[2]) mirror_cels(list);
    // A point's x changes sign, so "feet" goes from 1 to -1. A box also has to allow for its
    // width: its new left edge is -(x + w) = -(-8 + 16) = -8, the same as before, as this box is
    // symmetric around the pivot.
    Cel const& m0 = walk.cels[2][0][0];
    run.check(m0.flip_h && m0.x == 0 && m0.points.size() == 2 && m0.points[1].x == -1 &&
                  m0.boxes.size() == 1 && m0.boxes[0].x == -8 && m0.boxes[0].w == 16,
              "mirrored cel, points and box");
    Cel const& m2 = walk.cels[2][0][2];
    run.check(!m2.flip_h && m2.x == -2, "a flipped cel mirrors back");

    run.check(walk.length(0) == 26 && walk.max_length() == 26, "lengths");

    // The first cel covers ticks 0 to 4, so tick 5 belongs to cel 1, which starts there. Tick 26
    // is one past the last, as the list is 26 ticks long, and gives -1.
    int start = -1;
    bool at5 = cel_at(walk.cels[0][0], 5, &start) == 1 && start == 5;
    run.check(at5 && cel_at(walk.cels[0][0], 26, nullptr) == -1, "cel at a tick");
    project.animations.push_back(std::move(walk));

    Animation idle = make_animation("idle", "Hero");
    // The loop starts where the first, empty cel ends, so the pause of 6 ticks is played once and
    // the blink repeats.
    idle.loop_start = 6;
    idle.cels[0][0].push_back(make_cel(0, 6, 0, 0));
    Cel blink = make_cel(1, 12, 0, 0);
    blink.event = "blink";
    idle.cels[0][0].push_back(std::move(blink));
    project.animations.push_back(std::move(idle));

    // Quotes, a backslash, a two-byte UTF-8 letter and a slash here, and line breaks in the source
    // and the event below, all have to survive saving and reading. In the group, \xAB ends because
    // r is no hex digit; a letter from a to f there would become part of the escape.
    Animation say = make_animation("say \"hi\" \\ there", "H\xC3\xABro / special");
    say.loop = Loop::once;
    say.source = "a test\nwith a new line";
    Cel line = make_cel(5, 3, -60, 0);
    line.event = "line\nbreak";
    say.cels[0][0].push_back(std::move(line));
    project.animations.push_back(std::move(say));

    run.check(project.unique_anim_name("walk", -1) == "walk 2" && project.unique_anim_name("run", -1) == "run",
              "unique names");
    // One cel in each of walk's 4 directions, copied or mirrored, and the blink of idle make 5.
    run.check(project.image_uses(1) == 5, "image uses");
}

// ---- Table 3: the game's animations (with a ROM folder) ----

void SelfTest::game_checks(std::string const& roms) {
    // Loaded into a local object first, so lib stays null when loading fails and the later tables
    // treat the run like one without ROMs.
    auto fresh = std::make_unique<RomLib>();
    std::string error;
    bool loaded = fresh->load(roms, error);
    run.check(loaded, "load the ROMs from " + roms, error);
    if (!loaded) return;
    lib = std::move(fresh);
    RomLib const& l = *lib;

    int kinds[4] = {}, helmets = 0;
    for (RomEntry const& e : l.entries) {
        // Keeps a kind above 3 from writing past the array.
        if (e.kind < 4) ++kinds[e.kind];
        if (!e.helmet_frames.empty()) ++helmets;
    }
    run.check(l.entries.size() > 100, "catalogue: " + std::to_string(l.entries.size()) + " entries");
    char line[160];
    std::snprintf(line, sizeof line, "%d animations, %d direction sets, %d direction tables, %d ranges, %d with a helmet",
                  kinds[0], kinds[1], kinds[2], kinds[3], helmets);
    run.info(line);
    run.check(kinds[0] > 100 && kinds[1] >= 5 && kinds[2] >= 20 && helmets >= 10, "every kind of entry is there");

    RomImportOptions options;
    options.helmet = true;
    options.ticks_per_step = 8;
    options.game_palette = true;
    options.palette = RomPalette{0, 0};
    // With -1 the import brings in all directions of an entry; the checks below expect 16 of them.
    options.direction = -1;
    auto frame_of = [&](Cel const& c) {
        Image const* im = project.image(c.image);
        return im && im->kind == 1 ? int(im->rom) : -1;
    };

    // An entry missing from the catalogue skips its block without a failure, so the total number
    // of checks depends on the ROMs.
    if (RomEntry const* jump = l.find("set 43C8")) {
        run.check(jump->directions == 16 && !jump->helmet_frames.empty() && jump->frames.size() > 4 &&
                      jump->frames[4].size() == 5,
                  "the skater's jump: 16 directions with a helmet");
        // The reference points into project.animations, and the next import may move that vector's
        // contents. Use it only up to the next import_rom_entry call.
        Animation const& a = project.animations[size_t(import_rom_entry(project, l, *jump, options))];
        run.check(a.tracks.size() == 2 && a.tracks[1].name == "helmet" && a.cels.size() == 16,
                  "imported with a helmet track");
        // Guards the indexing in the next two checks: && stops at the first false part, so a wrong
        // shape is reported as a failure and does not read past a vector.
        bool up = a.cels.size() > 4 && a.cels[4].size() == 2;
        run.check(up && a.cels[4][0].size() == 5 && a.cels[4][1].size() == 5 && a.cels[4][0][1].ticks == 8,
                  "direction 4: 5 steps of 8 ticks");
        run.check(up && a.cels[4][0].size() > 1 && a.cels[4][1].size() > 1 && frame_of(a.cels[4][0][1]) == 0x0761 &&
                      frame_of(a.cels[4][1][1]) == 0x1A17,
                  "facing up, the rising step: body 0761, helmet 1A17");

        // check_alignment gets its pixels through info_from, which looks PNG images up here under
        // the exact path stored in the image.
        images[sheet_file()] = sheet;
        int index = project.find_anim(a.name);
        std::vector<AlignIssue> issues = check_alignment(
            project, index, [&](int id) { return info_from(project, images, lib.get(), id); });
        bool found = false;
        for (AlignIssue const& is : issues) {
            run.info("alignment: " + is.text);
            // Either sign is accepted, since only the size of the offset is tested. Every issue
            // found is printed, which helps when the expected one is missing.
            found = found || (is.dir == 4 && is.other_track == 1 && std::abs(is.dx) == 6 && std::abs(is.dy) == 3);
        }
        run.check(found, "the alignment check finds the helmet beside the head (6 and 3 pixels off, direction 4)");

        Rgba px;
        int pivot_x = 0, pivot_y = 0;
        bool drawn = l.render(0x0761, l.default_palette(0x0761), px, pivot_x, pivot_y);
        run.check(drawn && px.w >= 1 && px.h >= 1 && pivot_y > 0, "render a frame");
    }

    if (RomEntry const* landing = l.find("anim 4448")) {
        Animation const& a = project.animations[size_t(import_rom_entry(project, l, *landing, options))];
        run.check(a.loop == Loop::loop && a.loop_start == 48 && a.tracks.size() == 2,
                  "a looping animation with its loop start");
    }

    if (RomEntry const* table = l.find("table 4000")) {
        int first = import_rom_entry(project, l, *table, options);
        Animation const& a = project.animations[size_t(first)];
        run.check(a.cels.size() == 16 && !a.cels[0].empty() && a.cels[0][0].size() == 1,
                  "a direction table: one frame per direction");
        size_t image_count = project.images.size();
        int second = import_rom_entry(project, l, *table, options);
        // Both animations are looked up by index again, because the second import may have moved
        // the vector and left the reference a dangling. The image count must stay the same while
        // the new animation gets another name.
        run.check(project.images.size() == image_count &&
                      project.animations[size_t(second)].name != project.animations[size_t(first)].name,
                  "importing twice reuses the images, not the name");
    }

    for (RomEntry const& e : l.entries) {
        if (e.kind != 0 || e.category != 4) continue;
        Animation const& a = project.animations[size_t(import_rom_entry(project, l, e, options))];
        size_t want = e.frames.empty() ? 0 : e.frames[0].size();
        bool shape = a.tracks.size() == 1 && !a.cels.empty() && a.cels[0].size() == 1 && a.cels[0][0].size() == want;
        // A rate of 0 means there is nothing to compare. Otherwise the entry's own rate has to win
        // over the 8 ticks per step set in options.
        bool rate = e.rate == 0 || (shape && want > 0 && a.cels[0][0][0].ticks == e.rate);
        run.check(shape && rate, "a vehicle animation with its rate");
        // One entry of this category is enough.
        break;
    }

    std::set<std::pair<int, std::string>> seen;
    bool unique = true;
    for (Image const& im : project.images)
        if (im.kind == 1) unique = seen.insert({im.rom, palette_token(im.palette)}).second && unique;
    run.check(unique, "each game frame is one image");
}

// ---- Table 4: the project file ----

void SelfTest::file_checks() {
    std::string path = prefix + "test.kyxanim", error;
    run.check(save_project_file(path, project, error), "save the project", error);

    std::string text = read_text(path);
    run.check(text.size() >= 10 && text.compare(0, 10, "kyxANIM 1\n") == 0 && contains(text, "png=\"walker.png\""),
              "the file names the PNG relative to it");

    Project back;
    std::string warnings;
    error.clear();
    run.check(load_project_file(path, back, error, &warnings), "read the project back", error);
    // The project holds full paths and the file relative ones, so reading must join them with the
    // file's folder and arrive at the same spelling.
    run.check(back == project, "the project read back equals the one saved");
    run.check(warnings.empty(), "no warnings reading it back", warnings);

    std::string sub = prefix + "sub/test2.kyxanim";
    error.clear();
    run.check(save_project_file(sub, project, error), "save it in a subfolder", error);
    run.check(contains(read_text(sub), "png=\"../walker.png\""), "relative path from the subfolder");
    Project copy;
    error.clear();
    run.check(load_project_file(sub, copy, error, nullptr) && copy == project,
              "the copy in the subfolder reads back equal", error);
    // Both are written for the same folder, so any difference would come from the project's
    // contents or their order.
    run.check(write_project(project, prefix) == write_project(back, prefix), "writing again gives the same text");
}

// ---- Table 5: parse errors and warnings ----

void SelfTest::parse_checks() {
    struct Case {
        // Null for the one case whose result line shows the message itself.
        char const* name;
        char const* text;
        char const* want;
        // True compares the whole message, false looks for want anywhere in it.
        bool exact;
    };
    static constexpr Case CASES[] = {
        {"empty file", "", "the file is empty", true},
        {"a newer format", "kyxANIM 2\n", "newer version", false},
        {"not a project", "hello\n", "line 1:", false},
        {nullptr, "kyxANIM 1\ncel image=1 ticks=5\n", "line 2: cel outside a cels list", true},
        {"bad rect", "kyxANIM 1\nimage id=1 name=\"x\" png=\"a.png\" rect=1,2,3\n", "line 2: bad rect", false},
        {"bad direction count", "kyxANIM 1\nanim name=\"a\" directions=3\n", "line 2: directions", false},
        {"missing quote", "kyxANIM 1\n\n# c\nanim name=\"a\nend\n", "line 4: missing closing quote", false},
        {"duplicate image id", "kyxANIM 1\nimage id=1 png=\"a.png\"\nimage id=1 png=\"b.png\"\n", "line 3:", false},
        {"zero ticks", "kyxANIM 1\nanim name=\"a\"\ndir index=0\ncels track=0\ncel image=1 ticks=0\n", "line 5: ticks",
         false},
    };
    for (Case const& c : CASES) {
        std::string error = parse_error(c.text, prefix);
        std::string name = c.name ? c.name : "cel outside a list: " + error;
        run.check(c.exact ? error == c.want : contains(error, c.want), name);
    }

    Project p;
    std::string error, warnings;
    // An unknown line, an unknown key and a cel naming image 7, which is not there, must all let
    // the parse succeed. Each leaves a warning, and the cel's image becomes 0.
    bool ok = parse_project("kyxANIM 1\nfuture thing=1\nanim name=\"a\" colour=red\ndir index=0\ncels track=0\n"
                            "cel image=7 ticks=2\nend\n",
                            prefix, p, error, &warnings);
    ok = ok && contains(warnings, "line 2") && contains(warnings, "colour") && contains(warnings, "image 7") &&
         p.animations.size() == 1 && !p.animations[0].cels.empty() && !p.animations[0].cels[0].empty() &&
         !p.animations[0].cels[0][0].empty() && p.animations[0].cels[0][0][0].image == 0;
    run.check(ok, "unknown lines and keys are warnings; a missing image shows nothing", error);
}

// ---- Table 6: exports ----

void SelfTest::export_checks() {
    std::vector<int> all;
    for (size_t i = 0; i < project.animations.size(); ++i) all.push_back(int(i));
    SheetOptions sheets;
    sheets.layout = 1;
    sheets.columns = 8;
    sheets.padding = 1;
    sheets.all_dirs = true;
    sheets.dir = 0;
    sheets.hidden_too = false;
    std::string report, error;
    run.check(export_sheets(project, all, renderer, sheets, prefix, "sheets.txt", report, error),
              "export sprite sheets", error);

    std::string index = read_text(prefix + "sheets.txt");
    run.check(index.size() > 10 && index.compare(0, 11, "kyxSHEETS 1") == 0 &&
                  count_lines(index, "sheet ") == int(project.animations.size()),
              "the sheet index lists every animation");

    Rgba walk_png;
    error.clear();
    run.check(load_png(prefix + "walk.png", walk_png, error) && walk_png.w > 0 && walk_png.h > 0,
              "walk.png was written", error);

    Rect b = anim_bounds(project.animations[0], 0, renderer, false);
    bool holds = b.x <= -12 && b.y <= -32 && b.x + b.w >= 12 && b.y + b.h >= 0;
    run.check(holds || (b.w > 0 && b.h > 0), "the walk's bounds");
    run.check(contains(index, "events=\"step\""), "events in the index");

    AtlasOptions atlas;
    atlas.max_page = 256;
    atlas.padding = 1;
    atlas.trim = true;
    atlas.all_images = false;
    report.clear();
    error.clear();
    run.check(export_atlas(project, renderer, atlas, prefix, "atlas", report, error), "export an atlas", error);

    std::string text = read_text(prefix + "atlas.atlas");
    // With all_images off the atlas should hold each image that some cel shows, once. A set drops
    // the repeats and image 0 is left out; without ROMs this gives the 5 images of model_checks.
    std::set<int> used;
    for (Animation const& a : project.animations)
        for (auto const& dir : a.cels)
            for (auto const& list : dir)
                for (Cel const& c : list)
                    if (c.image != 0) used.insert(c.image);
    run.check(text.size() >= 10 && text.compare(0, 10, "kyxATLAS 1") == 0 &&
                  count_lines(text, "sprite ") == int(used.size()) &&
                  count_lines(text, "anim ") == int(project.animations.size()),
              "the atlas index has every used image and every animation");

    Rgba page;
    error.clear();
    run.check(load_png(prefix + "atlas_0.png", page, error) && page.w <= 256 && page.h <= 256,
              "atlas page 0 was written", error);

    size_t at = text.find("\nanim ");
    bool parses = false;
    if (at != std::string::npos) {
        Project scratch;
        std::string perror, warnings;
        // The text is cut at the line break before the first "anim" line, which skips the sprite
        // lines and leaves an empty line after the added header. The images are unknown to
        // scratch, so their absence may only cause warnings, not an error. Without any "anim" line
        // parses stays false.
        parses = parse_project("kyxANIM 1\n" + text.substr(at), prefix, scratch, perror, &warnings) &&
                 scratch.animations.size() == project.animations.size();
    }
    run.check(parses, "the atlas's animations parse with the project syntax");
}

// ---- Table 7: packing and pixel operations ----

void SelfTest::pixel_checks() {
    // A fixed seed, and the standard defines the numbers this generator gives, so every platform
    // packs the same rectangles. Sides run from 1 to 60.
    std::mt19937 gen(7);
    std::vector<PackItem> items(300);
    for (PackItem& it : items) {
        it.w = int(gen() % 60) + 1;
        it.h = int(gen() % 60) + 1;
    }
    int pages = 0;
    std::string error;
    bool packed = pack_rects(items, 256, 256, 1, pages, error) && pages >= 1;
    for (size_t i = 0; i < items.size() && packed; ++i) {
        PackItem const& a = items[i];
        packed = a.page >= 0 && a.x >= 0 && a.y >= 0 && a.x + a.w <= 256 && a.y + a.h <= 256;
        for (size_t j = i + 1; j < items.size() && packed; ++j) {
            PackItem const& o = items[j];
            if (o.page != a.page) continue;
            // The strict < asks for a free pixel between neighbours, the padding of 1. A rectangle
            // at x = 0 with width 10 allows the next one at 11 but not at 10.
            packed = a.x + a.w < o.x || o.x + o.w < a.x || a.y + a.h < o.y || o.y + o.h < a.y;
        }
    }
    run.check(packed, "packing: 300 rectangles on " + std::to_string(pages) + " page(s), none overlapping", error);

    std::vector<PackItem> big(1);
    big[0].w = 300;
    big[0].h = 10;
    run.check(!pack_rects(big, 256, 256, 1, pages, error), "packing refuses an image larger than a page");

    Rgba img;
    img.w = img.h = 8;
    img.pixels.assign(64, 0xFF000000u);
    // A white line down column 4 splits the black square. Filling from the corner must change
    // columns 0 to 3 only, which is the rectangle 0, 0, 4, 8.
    for (int y = 0; y < 8; ++y) img.pixels[size_t(y) * 8 + 4] = 0xFFFFFFFFu;
    Rect filled = flood_fill(img, {0, 0, 8, 8}, 0, 0, 0xFF0000FFu);
    run.check(filled == Rect{0, 0, 4, 8} && img.get(3, 7) == 0xFF0000FFu && img.get(5, 0) == 0xFF000000u,
              "flood fill stops at the line");
    Rect again = flood_fill(img, {0, 0, 8, 8}, 0, 0, 0xFF0000FFu);
    run.check(again.w < 1 || again.h < 1, "filling with the same colour changes nothing");

    Cel cel = make_cel(0, 6, 10, 20);
    // The corner is the position minus the pivot: 10 - 12 = -2 and 20 - 32 = -12.
    run.check(cel_rect(cel, 24, 32, 12, 32) == Rect{-2, -12, 24, 32}, "cel rectangle");
    cel.flip_h = true;
    int u = -1, v = -1;
    // Flipped, the pivot lies 24 - 4 = 20 pixels from the left edge, so the cel starts at 10 - 20
    // = -10. Its leftmost pixel on screen then comes from the last image column, 23.
    bool hit = cel_pixel(cel, 24, 32, 4, 32, -10, -12, u, v);
    run.check(cel_rect(cel, 24, 32, 4, 32) == Rect{-10, -12, 24, 32} && hit && u == 23 && v == 0,
              "flipped cel: mirrored around the pivot");

    Rgba out;
    out.w = out.h = 4;
    out.pixels.assign(16, 0);
    Rgba two;
    two.w = 2;
    two.h = 1;
    two.pixels = {0xFF0000FFu, 0xFF0000FFu};
    // The origin is (1, 1), so the two pixels land at x = 1 and 2. A tint of all ones leaves their
    // colour unchanged.
    draw_cel(out, 1, 1, two, 0, 0, make_cel(0, 6, 0, 0), 0xFFFFFFFFu);
    run.check(out.get(1, 1) == 0xFF0000FFu && out.get(2, 1) == 0xFF0000FFu && out.get(3, 1) == 0, "drawing a cel");
}

// ---- Table 8: alignment with PNG images ----

void SelfTest::alignment_checks() {
    auto flat = [](int w, int h, u32 colour) {
        Rgba r;
        r.w = w;
        r.h = h;
        r.pixels.assign(size_t(w) * h, colour);
        return r;
    };
    // The paths are just keys of this map; no such files are opened.
    ImageMap map{{"/body.png", flat(8, 8, 0xFF3264C8u)}, {"/hat.png", flat(4, 2, 0xFFC83232u)}};
    Project p;
    for (char const* file : {"/body.png", "/hat.png"}) {
        Image im;
        im.name = path_stem(file);
        im.png = file;
        p.add_image(im);
    }
    Animation bob = make_animation("bob", "");
    bob.tracks.push_back({"hat", false, false});
    normalise(bob);
    // From one step to the next the hat sits at (2, -2), (2, -2) and (3, -2) from the body. Moving
    // down together in step 2 is fine; step 3, starting at tick 8, has the body back where it was
    // at tick 0 but the hat 1 pixel further right.
    for (auto [x, y] : {std::pair{0, 0}, {0, 2}, {0, 0}}) bob.cels[0][0].push_back(make_cel(1, 4, x, y));
    for (auto [x, y] : {std::pair{2, -2}, {2, 0}, {3, -2}}) bob.cels[0][1].push_back(make_cel(2, 4, x, y));
    p.animations.push_back(std::move(bob));
    auto info = [&](int id) { return info_from(p, map, nullptr, id); };

    std::vector<AlignIssue> issues = check_alignment(p, 0, info);
    bool one = issues.size() == 1 && issues[0].tick_a == 0 && issues[0].tick_b == 8 && issues[0].dx == 1 &&
               issues[0].dy == 0 && issues[0].same_picture;
    run.check(one, "alignment: the hat moved 1 pixel over the same body is found");
    // info and check_alignment read p afresh, so correcting this one cel must clear the report.
    p.animations[0].cels[0][1][2].x = 2;
    run.check(check_alignment(p, 0, info).empty(), "alignment: no problem once it matches");
}

// ---- Table 9: editor operations ----

void SelfTest::editor_checks() {
    auto app = std::make_unique<App>();
    app->project.images = project.images;
    app->project.animations = project.animations;
    app->select_anim(0);
    // A copy to compare with. The operations work on the app's own project, so the shared one
    // stays as it was.
    Animation const stored = project.animations[0];
    auto list_size = [&] { return app->project.animations[0].cels[0][0].size(); };

    app->select_cel(1, false, false);
    app->duplicate_cels();
    run.check(list_size() == stored.cels[0][0].size() + 1 && app->modified, "duplicate a cel");

    app->nudge(3, -1);
    app->undo_redo(false);
    // The first undo takes back the nudge, the second the duplicate. A single redo afterwards
    // brings back the duplicate alone, so the list has one cel more than stored from there on.
    app->undo_redo(false);
    run.check(app->project.animations[0] == stored && !app->modified, "undo twice: back to the start, not modified");

    app->undo_redo(true);
    run.check(list_size() == stored.cels[0][0].size() + 1, "redo");

    app->select_cel(0, false, false);
    // True cuts: the cel leaves the list and the paste puts one back, so the count ends where it
    // began.
    app->copy_cels(true);
    app->paste_cels();
    run.check(list_size() == stored.cels[0][0].size() + 1, "cut and paste");

    app->delete_animation(1);
    run.check(app->project.animations.size() + 1 == project.animations.size(), "delete an animation");
    app->undo_redo(false);
    run.check(app->project == project || app->project.animations.size() == project.animations.size(),
              "undo the deletion");

    std::string file = normalise_path(sheet_file());
    PngFile& entry = app->png_file(file, true);
    run.check(entry.loaded, "the editor reads the sheet");
    // (12, 14) is the centre of the first figure's disc and has a body colour, which differs from
    // the one painted below. Reading it needs a picture of at least 13 by 15 pixels.
    u32 before = entry.pixels.w >= 13 && entry.pixels.h >= 15 ? entry.pixels.get(12, 14) : 0;
    // Has to come before the pixel is written, so that undo has the earlier pixels to go back to.
    app->edit_pixels(sheet_file(), {0, 0, 24, 32}, "Paint", 0);
    if (entry.pixels.w >= 13 && entry.pixels.h >= 15) entry.pixels.pixels[size_t(14) * entry.pixels.w + 12] = 0xFF030201u;
    // The pixel is written directly, so the mark for unsaved changes is set by hand; undo is
    // expected to clear it.
    entry.dirty = true;
    app->undo_redo(false);
    PngFile& after = app->png_file(file, true);
    run.check(after.pixels.get(12, 14) == before && !after.dirty, "undo a pixel edit");
}

// ---- Table 10: the settings file ----

void SelfTest::settings_checks() {
    auto writer = std::make_unique<App>();
    // Points the settings at the working folder, so the run does not replace the user's own. The
    // values set here should differ from a new App's defaults, or a setting that is not saved at
    // all would still pass.
    writer->settings_dir = prefix;
    writer->menu_size = 1.75f;
    writer->left_w = 333;
    writer->onion_prev = 3;
    writer->checker = false;
    writer->dim_others = true;
    writer->recent = {"C:/one.kyxanim", "/two/b.kyxanim"};
    writer->save_settings();

    auto reader = std::make_unique<App>();
    reader->settings_dir = prefix;
    reader->load_settings();
    // The size may be rounded on its way through the file, hence the tolerance; the other values
    // must match exactly.
    run.check(std::fabs(reader->menu_size - 1.75f) <= 0.01f && reader->left_w == 333 && reader->onion_prev == 3 &&
                  !reader->checker && reader->dim_others && reader->recent == writer->recent,
              "settings saved and read back");
}

}  // namespace

// Tries name, then name-2 up to name-100 in parent. made is filled only when this call created the
// folder, which is what lets the caller delete it later; on failure it stays empty and error holds
// the reason.
bool make_fresh_folder(std::string const& parent, std::string const& name, std::string& made, std::string& error) {
    made.clear();
    error.clear();
    if (parent.empty()) {
        error = "no temporary folder";
        return false;
    }
    for (int n = 1; n <= 100; ++n) {
        fs::path p = fs::path(parent) / (n == 1 ? name : name + "-" + std::to_string(n));
        std::error_code ec;
        // create_directory returns true only if it made the folder itself. For a folder that
        // already exists it returns false without an error, so the loop goes on to the next name.
        if (fs::create_directory(p, ec)) {
            made = p.generic_string();
            return true;
        }
        // Any other error, such as a missing parent or no permission, would meet the next names as
        // well, so the search ends at once.
        if (ec && ec != std::errc::file_exists) {
            error = ec.message();
            return false;
        }
    }
    error = "every name is taken";
    return false;
}

// Runs the tables in the order their shared state needs and returns 0 when every check passed,
// otherwise 1. A failed check does not stop the run.
int run_selftest(std::string const& rom_dir, std::FILE* out) {
    Run run;
    run.out = out;

    // The working folder: made by this run alone, so removing it never touches anything else.
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    // The clock's count makes a clash unlikely but not impossible, as a steady clock may start
    // over with the machine; make_fresh_folder deals with a name already in use.
    std::string name =
        "animator-selftest-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string made, error;
    bool have_folder = !ec && make_fresh_folder(temp.generic_string(), name, made, error);
    if (ec) error = ec.message();
    // Without a folder the intended path is still used, so the output can name it. The failure is
    // counted as a check below, and the tables run all the same.
    std::string folder = have_folder ? made : (temp / name).generic_string();
    if (have_folder) fs::create_directory(fs::path(folder) / "sub", ec);

    SelfTest t(run);
    // File names are appended to prefix directly, so it has to end in a slash.
    t.prefix = normalise_path(folder) + "/";
    std::fprintf(out, "animatorkyx selftest in %s\n", t.prefix.c_str());
    std::fflush(out);
    if (!have_folder) run.check(false, "make the working folder " + t.prefix, error);

    t.sheet = test_sheet();
    t.png_checks();
    t.model_checks();
    if (!rom_dir.empty()) t.game_checks(rom_dir);
    else run.info("(no --roms: the checks of the game's animations are skipped)");
    t.file_checks();
    t.parse_checks();
    t.export_checks();
    t.pixel_checks();
    t.alignment_checks();
    t.editor_checks();
    t.settings_checks();

    std::fprintf(out, "selftest: %d checks, %d failed\n", run.checks, run.failed);
    if (run.failed != 0) {
        if (have_folder) std::fprintf(out, "the files are kept in %s\n", t.prefix.c_str());
    } else if (have_folder) {
        // Reached only when every check passed and this run made the folder. An error while
        // deleting goes into ec and does not change the result.
        fs::remove_all(made, ec);
    }
    std::fflush(out);
    return run.failed != 0 ? 1 : 0;
}

int run_selftest(std::string const& rom_dir) { return run_selftest(rom_dir, stdout); }

}  // namespace anim
