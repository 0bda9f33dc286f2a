// The tool windows: slicer guesses and cells, ROM browser clicks and imports, the export
// window's writes, the dropped-files popup and the alignment check window.
#include "animator/animator.h"

#include "support/anim_pictures.h"
#include "support/animator_harness.h"
#include "support/files.h"
#include "support/imgui_typing.h"
#include "support/sprite_world.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstring>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace anim {
extern char const* const GUIDE_MD;
}

namespace {

using namespace anim;
using animtest::AnimatorHarness;
using testsupport::TempDir;

// The same sheet as make_sheet.py, written by the editor's own PNG writer where no outside
// judge is wanted (python3 starts slowly).
std::string write_sheet(TempDir const& dir, std::string const& name, int w, int h, int cw, int ch, int gap) {
    Rgba img;
    img.w = w;
    img.h = h;
    img.pixels.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x % cw < cw - gap && y % ch < ch - gap) img.pixels[size_t(y) * size_t(w) + size_t(x)] = 0xff3264c8u;
    std::string path = dir.file(name), err;
    EXPECT_TRUE(save_png(path, img, err)) << err;
    return path;
}

std::string make_sheet(TempDir const& dir, std::string const& name, int w, int h, int cw, int ch, int gap) {
    std::string path = dir.file(name);
    EXPECT_EQ(testsupport::run_python("animator/make_sheet.py",
                                      {path, std::to_string(w), std::to_string(h), std::to_string(cw),
                                       std::to_string(ch), std::to_string(gap)}),
              0);
    return path;
}

TEST(AnimWindows, GuessPitch) {
    struct Case {
        std::vector<int> counts;
        int want;
    } const cases[] = {
        {{0, 5, 5, 0, 0, 5, 5, 0, 0, 5, 5, 0}, 4},
        {{3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0}, 5},  // 13: no near value divides, p stays
        {{}, 0},
        {{0, 1, 1, 1, 0}, 5},                           // one run: the whole length
        {{0, 0, 0}, 3},                                 // nothing opaque
    };
    for (Case const& c : cases) EXPECT_EQ(guess_pitch(c.counts, int(c.counts.size())), c.want);
    // Gaps 4, 6, 6, 4 tie: the smaller, 4, does not divide 25 but 5 does.
    std::vector<int> tie(25, 0);
    for (int s : {0, 4, 10, 16, 20}) tie[s] = 1;
    EXPECT_EQ(guess_pitch(tie, 25), 5);
}

TEST(AnimWindows, RomListClicks) {
    std::vector<int> filtered = {1, 3, 5, 7, 9};
    struct Case {
        std::set<int> sel;
        int anchor;
        int click;
        bool ctrl, shift;
        std::set<int> want;
        int want_anchor;
    } const cases[] = {
        {{1, 3}, 3, 7, false, false, {7}, 7},          // plain
        {{1}, 1, 5, true, false, {1, 5}, 5},           // Ctrl adds
        {{5}, 5, 5, true, false, {}, 5},               // Ctrl on the only one empties
        {{3}, 3, 7, false, true, {3, 5, 7}, 3},        // Shift: the range, anchor stays
        {{}, 9, 3, false, true, {3, 5, 7, 9}, 9},      // the range in either order
        {{2}, -1, 5, false, true, {5}, 5},             // no anchor: a plain click
        {{4}, 4, 5, false, true, {4}, 4},              // anchor filtered out: nothing added
    };
    for (Case const& c : cases) {
        std::set<int> sel = c.sel;
        int anchor = c.anchor;
        rom_list_click(sel, anchor, filtered, c.click, c.ctrl, c.shift);
        EXPECT_EQ(sel, c.want) << c.click;
        EXPECT_EQ(anchor, c.want_anchor) << c.click;
    }
}

TEST(AnimWindows, RomPreviewIndexAndGridHit) {
    // Rate 0 at 8 ticks per step changes frame every 8/60 s; rate 4 every 4/60 s.
    EXPECT_EQ(rom_preview_index(7.9 / 60, 8, 5), 0);
    EXPECT_EQ(rom_preview_index(8.1 / 60, 8, 5), 1);
    EXPECT_EQ(rom_preview_index(4.1 / 60, 4, 5), 1);
    EXPECT_EQ(rom_preview_index(41.0 / 60, 8, 5), 0);  // wraps
    EXPECT_EQ(rom_preview_index(1.0, 0, 3), 0);         // step 0 counts as 1: 60 % 3
    // 16 directions in 4 x 4 cells of 100 x 50: the third cell of the second row is 6.
    EXPECT_EQ(rom_grid_hit(250, 75, 100, 50, 16), 6);
    EXPECT_EQ(rom_grid_hit(999, 999, 100, 50, 16), 15);  // clamped to the grid
    EXPECT_EQ(rom_grid_hit(350, 10, 100, 50, 2), -1);    // past the last direction
}

TEST(AnimWindows, DropAnimationBase) {
    EXPECT_EQ(drop_anim_base({"/art/walk/walk10.png", "/art/walk/walk2.png"}), "walk");
    EXPECT_EQ(drop_anim_base({"/art/sheet.png"}), "sheet");
    EXPECT_EQ(drop_anim_base({"a.png", "b.png"}), "a");  // no folder part
}

TEST(AnimWindows, SlicerGuessesAndCreates) {
    TempDir dir;
    struct Case {
        int w, h, cw, ch, gap;
        int want_w, want_h;
    } const cases[] = {
        {256, 32, 32, 32, 4, 32, 32},   // gaps between the sprites
        {256, 32, 32, 32, 0, 32, 32},   // touching: one run, the strip rule
        {64, 64, 16, 16, 2, 16, 16},
        {40, 30, 40, 30, 0, 40, 30},    // one sprite: the whole sheet
    };
    AnimatorHarness h;
    for (Case const& c : cases) {
        std::string path = write_sheet(dir, "s.png", c.w, c.h, c.cw, c.ch, c.gap);
        h.app.open_slicer(path);
        EXPECT_TRUE(h.app.slicer_error.empty()) << h.app.slicer_error;
        EXPECT_EQ(h.app.slice.cell_w, c.want_w) << c.w << "x" << c.h << " gap " << c.gap;
        EXPECT_EQ(h.app.slice.cell_h, c.want_h) << c.w << "x" << c.h << " gap " << c.gap;
    }

    std::string path = make_sheet(dir, "walk.png", 256, 32, 32, 32, 4);
    h.app.open_slicer(path);
    EXPECT_STREQ(h.app.slice_names, "walk");
    h.frames(2);
    EXPECT_NE(h.app.slicer_texture, nullptr);
    size_t steps = h.app.undo.size();
    h.app.slice_create();
    EXPECT_EQ(h.app.undo.size(), steps + 1);
    ASSERT_EQ(h.app.project.images.size(), 8u);
    Image const& third = h.app.project.images[2];
    EXPECT_EQ(third.name, "walk 3");
    EXPECT_EQ(third.rect, (Rect{64, 0, 32, 32}));
    EXPECT_EQ(third.pivot_x, 16);  // bottom centre
    EXPECT_EQ(third.pivot_y, 32);
    ASSERT_EQ(h.app.project.animations.size(), 1u);
    Animation const& a = h.app.project.animations[0];
    EXPECT_EQ(a.name, "walk");
    ASSERT_EQ(a.cels[0][0].size(), 8u);
    EXPECT_EQ(a.cels[0][0][7].image, h.app.project.images[7].id);
    EXPECT_EQ(h.app.sel_anim, 0);
    EXPECT_FALSE(h.app.show_slicer);
    EXPECT_EQ(h.app.status, "Made 8 images and the animation \"walk\"");
}

TEST(AnimWindows, SlicerRefusesHugeGridsAndBadFiles) {
    TempDir dir;
    AnimatorHarness h;
    h.app.open_slicer(write_sheet(dir, "big.png", 260, 260, 8, 8, 0));
    h.app.slice.cell_w = h.app.slice.cell_h = 1;  // 67,600 cells
    h.frames(1);
    EXPECT_TRUE(h.app.slice_too_many);
    EXPECT_TRUE(h.app.slice_cells_cache.empty());
    h.app.slice.cell_w = 2;  // 130 x 260
    h.frames(1);
    EXPECT_FALSE(h.app.slice_too_many);
    EXPECT_EQ(h.app.slice_cells_cache.size(), 33800u);

    h.app.open_slicer(dir.file("missing.png"));
    EXPECT_TRUE(h.app.show_slicer);
    EXPECT_FALSE(h.app.slicer_error.empty());
    EXPECT_TRUE(h.app.status_error);
    EXPECT_EQ(h.app.status.rfind("Cannot read " + dir.file("missing.png") + ": ", 0), 0u) << h.app.status;
}

// Zoomed past the window, the preview draws only the sheet's visible part, still at its place.
TEST(AnimWindows, SlicerPreviewLargerThanTheWindow) {
    TempDir dir;
    AnimatorHarness h(1600, 1000);
    ASSERT_TRUE(h.ok);
    Rgba img;
    img.w = img.h = 64;
    u32 const RED = 0xFF0000FFu, GREEN = 0xFF00FF00u, BLUE = 0xFFFF0000u;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) img.pixels.push_back(y >= 32 ? BLUE : x >= 32 ? GREEN : RED);
    std::string path = dir.file("quads.png"), err;
    ASSERT_TRUE(save_png(path, img, err)) << err;
    h.app.open_slicer(path);
    h.app.slice_zoom = 12;  // 768 x 768, more than the preview shows
    h.frames(2);
    int w = 0, ht = 0;
    std::vector<u32> px = h.pixels(&w, &ht);
    ASSERT_EQ(px.size(), size_t(w) * size_t(ht));
    // The sheet's top-left: the first red pixel.
    int x0 = w, y0 = ht;
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * size_t(w) + size_t(x)] == RED) x0 = std::min(x0, x), y0 = std::min(y0, y);
    ASSERT_LT(x0, w);
    auto at = [&](int sx, int sy) { return px[size_t(y0 + sy * 12 + 6) * size_t(w) + size_t(x0 + sx * 12 + 6)]; };
    EXPECT_EQ(at(30, 20), RED);
    EXPECT_EQ(at(33, 20), GREEN);
    EXPECT_EQ(at(20, 33), BLUE);
}

TEST(AnimWindows, DropNewAnimationInNameOrder) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("walk"));
    AnimatorHarness h;
    std::vector<std::string> paths;
    for (char const* n : {"walk/walk10.png", "walk/walk2.png"}) {
        paths.push_back(write_sheet(dir, n, 8, 8, 8, 8, 0));
    }
    h.app.drop_files = paths;
    size_t steps = h.app.undo.size();
    h.app.drop_new_animation();
    EXPECT_EQ(h.app.undo.size(), steps + 1);
    ASSERT_EQ(h.app.project.animations.size(), 1u);
    Animation const& a = h.app.project.animations[0];
    EXPECT_EQ(a.name, "walk");
    ASSERT_EQ(a.cels[0][0].size(), 2u);
    EXPECT_EQ(h.app.project.image(a.cels[0][0][0].image)->name.find("walk2"), 0u);
    EXPECT_EQ(a.cels[0][0][0].ticks, 6);
    h.app.drop_new_animation();
    EXPECT_EQ(h.app.project.animations[1].name, "walk 2");
    h.app.undo_redo(false);
    EXPECT_EQ(h.app.project.animations.size(), 1u);
}

TEST(AnimWindows, DropPopupListsAndCuts) {
    TempDir dir;
    AnimatorHarness h;
    std::vector<std::string> paths;
    for (int i = 0; i < 11; ++i) paths.push_back(dir.file("f" + std::to_string(i) + ".png"));
    h.app.drop_files = paths;
    h.app.drop_popup = true;
    h.frames(2);
    EXPECT_TRUE(h.app.drop_popup_flag);
    h.press(ImGuiKey_Escape);
    EXPECT_FALSE(h.app.drop_popup_flag);
    EXPECT_TRUE(h.app.project.images.empty());
    EXPECT_EQ(h.app.drop_files.size(), 11u);  // kept until the next drop
}

TEST(AnimWindows, ExportWritesInsideTheFolder) {
    TempDir dir;
    AnimatorHarness h;
    std::string sheet = write_sheet(dir, "run.png", 64, 16, 16, 16, 2);
    h.app.open_slicer(sheet);
    h.frames(1);
    h.app.slice_create();
    std::string out = dir.path() + "/out/";
    h.app.export_dir = out;
    h.app.sheet_scope = 1;
    std::snprintf(h.app.sheet_index, sizeof h.app.sheet_index, "../escape.txt");
    EXPECT_TRUE(h.app.export_sheets_now()) << h.app.export_job.report;
    EXPECT_FALSE(std::filesystem::exists(dir.file("escape.txt")));
    EXPECT_TRUE(std::filesystem::exists(out + file_safe("../escape.txt")));
    EXPECT_EQ(h.app.export_job.report.rfind("Written to " + out + ":\n", 0), 0u);
    std::string report;
    EXPECT_EQ(testsupport::run_python("animator/read_export.py", {"sheets", out + file_safe("../escape.txt")}, &report),
              0)
        << report;
    EXPECT_NE(report.find("PNG"), std::string::npos) << report;

    std::snprintf(h.app.atlas_name, sizeof h.app.atlas_name, "a/b");
    EXPECT_TRUE(h.app.export_atlas_now()) << h.app.export_job.report;
    EXPECT_TRUE(std::filesystem::exists(out + "a_b.atlas"));
    EXPECT_EQ(testsupport::run_python("animator/read_export.py", {"atlas", out + "a_b.atlas"}, &report), 0) << report;

    h.app.export_dir.clear();
    h.app.project_path = "/p/walk.kyxanim";
    h.app.show_export = true;
    h.frames(1);
    EXPECT_EQ(h.app.export_dir, "/p/export/");
}

// The export folder is the project's own: an export never replaces a file the project reads,
// and one that would is refused before anything is written, with the file in the status line.
TEST(AnimWindows, ExportNeverReplacesAFileTheProjectReads) {
    TempDir dir;
    AnimatorHarness h;
    App& a = h.app;
    std::string const strip = write_sheet(dir, "strip.png", 256, 32, 32, 32, 2);
    std::string const art = write_sheet(dir, "art_0.png", 8, 8, 8, 8, 0);
    a.open_slicer(strip);
    h.frames(1);
    a.slice_create();
    ASSERT_EQ(a.cur_anim() ? a.cur_anim()->name : "", "strip");
    a.import_pngs({art}, true);
    // Images whose files are missing: the project reads them once they are there.
    a.project.add_image(animtest::png_image("gone", normalise_path(dir.file("gone.png"))));
    a.project.add_image(animtest::png_image("gone page", normalise_path(dir.file("gone_0.png"))));
    ASSERT_TRUE(a.save_project(dir.file("proj.kyxanim"))) << a.status;
    std::vector<std::string> const before = testsupport::folder_entries(dir.path());
    std::filesystem::create_directory_symlink(dir.path(), dir.file("link"));
    std::vector<u8> const strip_bytes = testsupport::read_bytes(strip), art_bytes = testsupport::read_bytes(art);
    std::string const project_text = testsupport::read_text(dir.file("proj.kyxanim"));

    struct Case {
        char const* what;
        bool atlas;
        std::string folder, index, refused;  // refused: the file named, empty when the export runs
    };
    std::string const own = dir.path() + "/", linked = dir.file("link") + "/";
    Case const cases[] = {
        {"a sheet named after the source image", false, own, "sheets.txt", own + "strip.png"},
        {"the same folder by another name", false, linked, "sheets.txt", linked + "strip.png"},
        {"the index named after the project file", false, dir.file("out") + "/../", "proj.kyxanim",
         dir.file("out") + "/../proj.kyxanim"},
        {"an atlas page", true, own, "art", own + "art_0.png"},
        {"the index at a missing image's file, by another name of its folder", false, dir.file("out") + "/../",
         "gone.png", dir.file("out") + "/../gone.png"},
        {"an atlas page at a missing image's file, by another name of its folder", true, dir.file("out") + "/../",
         "gone", dir.file("out") + "/../gone_0.png"},
    };
    std::filesystem::create_directory(dir.file("out"));
    for (Case const& c : cases) {
        a.export_dir = c.folder;
        a.sheet_scope = 1;
        std::snprintf(a.sheet_index, sizeof a.sheet_index, "%s", c.index.c_str());
        std::snprintf(a.atlas_name, sizeof a.atlas_name, "%s", c.index.c_str());
        a.export_job.report.clear();
        EXPECT_FALSE(c.atlas ? a.export_atlas_now() : a.export_sheets_now()) << c.what << ": " << a.export_job.report;
        EXPECT_EQ(a.status, "Export failed: the export would replace " + c.refused + ", which the project reads")
            << c.what;
        EXPECT_TRUE(a.status_error) << c.what;
        EXPECT_EQ(testsupport::read_bytes(strip), strip_bytes) << c.what;
        EXPECT_EQ(testsupport::read_bytes(art), art_bytes) << c.what;
        EXPECT_EQ(testsupport::read_text(dir.file("proj.kyxanim")), project_text) << c.what;
        std::vector<std::string> entries = testsupport::folder_entries(dir.path());
        std::erase(entries, "out");
        std::erase(entries, "link");
        EXPECT_EQ(entries, before) << c.what;  // nothing written beside them
    }
    // An export elsewhere is written.
    a.export_dir = dir.file("out") + "/";
    std::snprintf(a.sheet_index, sizeof a.sheet_index, "sheets.txt");
    EXPECT_TRUE(a.export_sheets_now()) << a.export_job.report;
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/strip.png")));
    EXPECT_EQ(testsupport::read_bytes(strip), strip_bytes);
}

// What an export or an import left out is said in the status line, not only in the log.
TEST(AnimWindows, ResultsSayWhatWasLeftOut) {
    TempDir dir;
    AnimatorHarness h;
    App& a = h.app;
    Project p;
    p.add_image(animtest::png_image("dot", write_sheet(dir, "dot.png", 4, 4, 4, 4, 0)));
    Cel c;
    c.image = 1;
    c.ticks = 100000000;
    p.animations = {make_animation("long", ""), make_animation("walk", "")};
    p.animations[0].cels[0][0].assign(40, c);
    c.ticks = 6;
    p.animations[1].cels[0][0] = {c};
    a.reset_document(p, "");
    a.export_dir = dir.path() + "/out/";
    a.sheet_scope = 1;
    EXPECT_TRUE(a.export_sheets_now()) << a.export_job.report;
    EXPECT_EQ(a.status, "Exported 1 of 2 sprite sheet(s) to " + a.export_dir +
                            "; left out: long: longer than 2147483647 ticks, skipped");
    EXPECT_TRUE(a.status_error);
    a.sheet_scope = 0;
    a.select_anim(0);
    EXPECT_FALSE(a.export_sheets_now());
    EXPECT_EQ(a.status, "Export failed: long: longer than 2147483647 ticks, skipped");
    // An animation without cels has nothing to export: said, but not as an error.
    a.project.animations[0].cels[0][0].clear();
    a.project.animations[0].name = "empty";
    a.sheet_scope = 1;
    EXPECT_TRUE(a.export_sheets_now()) << a.export_job.report;
    EXPECT_EQ(a.status, "Exported 1 of 2 sprite sheet(s) to " + a.export_dir + "; left out: empty: no cels, skipped");
    EXPECT_FALSE(a.status_error);

    // Four dropped files of which three are damaged: an empty one, a text, half a PNG.
    ASSERT_TRUE(testsupport::write_text(dir.file("b.png"), ""));
    ASSERT_TRUE(testsupport::write_text(dir.file("c.png"), "not a picture"));
    std::vector<u8> whole = testsupport::read_bytes(dir.file("dot.png"));
    ASSERT_TRUE(testsupport::write_text(dir.file("d.png"), std::string(whole.begin(), whole.begin() + 40)));
    std::string const b = dir.file("b.png"), cc = dir.file("c.png"), d = dir.file("d.png");
    std::string const dot2 = write_sheet(dir, "dot2.png", 4, 4, 4, 4, 0);
    a.drop_files = {d, b, dot2, cc};
    a.drop_add_images();
    EXPECT_EQ(a.status, "Added 1 image(s): drag them into the timeline; 3 files could not be imported: b.png, c.png, "
                        "d.png");
    EXPECT_TRUE(a.status_error);
    a.drop_files = {dot2, b};
    a.drop_new_animation();
    EXPECT_EQ(a.status.rfind("Made the animation \"", 0), 0u) << a.status;
    EXPECT_NE(a.status.find("\" of 1 cel(s): press Space to play; b.png could not be imported: not a readable PNG "
                            "image ("),
              std::string::npos)
        << a.status;
    a.drop_files = {cc};
    a.drop_add_to_track();
    EXPECT_EQ(a.status.rfind("c.png could not be imported: not a readable PNG image (", 0), 0u) << a.status;
    a.drop_files = {dot2};
    a.drop_add_images();
    EXPECT_EQ(a.status, "Added 1 image(s): drag them into the timeline");
    EXPECT_FALSE(a.status_error);
}

// Sets or clears the immutable flag of a folder (which even root cannot write into); false when
// the file system or the process cannot.
bool set_immutable(std::string const& folder, bool on) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

// Every file of an export is planned before the first is written: no two alike, none in the
// wrong place, what could not be drawn named with its reason, and a folder that cannot be made
// refused with the system's reason.
TEST(AnimWindows, ExportsPlanTheirFilesAndSayWhatIsMissing) {
    TempDir dir;
    AnimatorHarness h(1280, 800, "export_dir=" + dir.file("cfgexp") + "\n");
    App& a = h.app;
    Project p;
    p.add_image(animtest::png_image("dot", write_sheet(dir, "dot.png", 4, 4, 4, 4, 0)));
    Image hero;
    hero.name = "hero";
    hero.kind = 1;
    hero.rom = 0x0761;
    p.add_image(hero);
    p.animations = {make_animation("sheets", ""), make_animation("walk", ""), make_animation("jump", "")};
    p.animations[0].cels[0][0] = {make_cel(1, 6)};
    p.animations[1].cels[0][0] = {make_cel(1, 6), make_cel(2, 6)};
    p.animations[2].cels[0][0] = {make_cel(2, 6)};
    a.reset_document(p, "");
    ASSERT_FALSE(a.lib.loaded);
    a.sheet_scope = 1;
    std::snprintf(a.sheet_index, sizeof a.sheet_index, "sheets.png");

    // The folder from animator.cfg, written without its separator, is a folder.
    std::string const out = dir.file("cfgexp") + "/";
    EXPECT_TRUE(a.export_sheets_now()) << a.export_job.report;
    EXPECT_EQ(a.status, "Exported 2 of 3 sprite sheet(s) to " + out +
                            "; left out: jump: none of its pictures can be drawn, skipped: \"hero\" (the game's ROMs "
                            "are not loaded); walk: not drawn: \"hero\" (the game's ROMs are not loaded)");
    EXPECT_TRUE(a.status_error);
    EXPECT_EQ(testsupport::folder_entries(out), (std::vector<std::string>{"sheets.png", "sheets_2.png", "walk.png"}));
    EXPECT_EQ(testsupport::read_text(out + "sheets.png").rfind("kyxSHEETS 1\n", 0), 0u);  // the index
    Rgba sheet;
    std::string err;
    EXPECT_TRUE(load_png(out + "sheets_2.png", sheet, err)) << err;
    EXPECT_NE(testsupport::read_text(out + "sheets.png").find("file=\"sheets_2.png\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("cfgexpsheets_2.png")));

    std::snprintf(a.atlas_name, sizeof a.atlas_name, "atlas");
    EXPECT_TRUE(a.export_atlas_now()) << a.export_job.report;
    EXPECT_EQ(a.status, "Exported the atlas to " + out +
                            "; 1 image(s) could not be read and are empty in the atlas: \"hero\" (the game's ROMs "
                            "are not loaded)");
    EXPECT_TRUE(a.status_error);

    // A folder that cannot be made: the reason is the system's, not a missing file's.
    std::string const locked = dir.file("locked");
    std::filesystem::create_directory(locked);
    if (!set_immutable(locked, true)) GTEST_SKIP() << "no immutable folders here";
    a.export_dir = locked + "/out/";
    a.sheet_scope = 0;
    a.select_anim(0);
    bool const sheets = a.export_sheets_now();
    std::string const sheets_status = a.status;
    bool const atlas = a.export_atlas_now();
    set_immutable(locked, false);
    EXPECT_FALSE(sheets);
    EXPECT_EQ(sheets_status, "Export failed: cannot create the folder " + locked + "/out/: " + std::strerror(EPERM));
    EXPECT_FALSE(atlas);
    EXPECT_EQ(a.status, sheets_status);
}

// The export folder follows the project: a project opened, created or saved as in another folder
// proposes that folder's export/, a folder the user chose stays with the project it was chosen
// for, and the setting (the folder last chosen) serves only a project without a file.
TEST(AnimWindows, TheExportFolderFollowsTheProject) {
    TempDir dir;
    AnimatorHarness h(1280, 800, "export_dir=" + dir.file("saved") + "\n");
    App& a = h.app;
    for (char const* sub : {"p", "q", "r"}) std::filesystem::create_directory(dir.file(sub));
    auto choose = [&](std::string const& folder) {
        a.dialog_results.push_back(DialogResult{6, {folder}, "", false});
        a.process_dialogs();
    };
    a.new_project();
    EXPECT_EQ(a.export_dir, dir.file("saved") + "/");
    a.import_pngs({write_sheet(dir, "dot.png", 4, 4, 4, 4, 0)}, true);
    ASSERT_TRUE(a.save_project(dir.file("p/walk.kyxanim"))) << a.status;
    EXPECT_EQ(a.export_dir, dir.file("p") + "/export/");
    ASSERT_TRUE(a.save_project(dir.file("q/walk.kyxanim"))) << a.status;
    EXPECT_EQ(a.export_dir, dir.file("q") + "/export/");
    ASSERT_TRUE(a.save_project(dir.file("q/run.kyxanim"))) << a.status;
    EXPECT_EQ(a.export_dir, dir.file("q") + "/export/");
    ASSERT_TRUE(a.open_project(dir.file("p/walk.kyxanim"))) << a.status;
    EXPECT_EQ(a.export_dir, dir.file("p") + "/export/");
    choose(dir.file("mine"));
    EXPECT_EQ(a.export_dir, dir.file("mine") + "/");
    ASSERT_TRUE(a.save_project(dir.file("r/walk.kyxanim"))) << a.status;
    EXPECT_EQ(a.export_dir, dir.file("mine") + "/");  // chosen for this project
    ASSERT_TRUE(a.open_project(dir.file("q/run.kyxanim"))) << a.status;
    EXPECT_EQ(a.export_dir, dir.file("q") + "/export/");
    // What the Export window shows, several times over.
    a.show_export = true;
    h.frames(3);
    EXPECT_EQ(a.export_dir, dir.file("q") + "/export/");
    EXPECT_NE(a.settings_text().find("\nexport_dir=" + dir.file("mine") + "/\n"), std::string::npos)
        << a.settings_text();
    a.new_project();
    EXPECT_EQ(a.export_dir, dir.file("mine") + "/");
}

// Clicks the item at `path` of the Export window (or of its region `window`, such as the sheet
// options "Export###export/sheet options"); false when it is not drawn.
bool click_export(AnimatorHarness& h, std::initializer_list<testsupport::IdStep> path,
                  char const* window = "Export###export") {
    ImGuiWindow* w = testsupport::find_window(window);
    ImRect r;
    if (!w || !testsupport::item_rect(w, testsupport::item_id(w, path), [&] { h.frames(1); }, r)) return false;
    ImGui::ClearActiveID();
    h.click(r.GetCenter().x, r.GetCenter().y);
    h.frames(1);
    return true;
}

// Two projects in one folder both propose export/ and the name "atlas": the second one's export
// asks in the Export window, naming the first one's files; Cancel (or closing the window) writes
// nothing, Replace them replaces those two files and removes nothing else. Repeated, its own
// export asks nothing.
TEST(AnimWindows, AnExportAsksInItsWindowBeforeItReplacesAnotherProjectsFiles) {
    TempDir dir;
    AnimatorHarness h;
    App& a = h.app;
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i) pictures.push_back(write_sheet(dir, "a" + std::to_string(i) + ".png", 200, 200, 20, 20, i + 1));
    a.new_project();
    a.add_images_to_track(a.import_pngs(pictures, true), -1);
    a.atlas_options.max_page = 256;  // three pages
    ASSERT_TRUE(a.save_project(dir.file("a.kyxanim"))) << a.status;
    ASSERT_TRUE(a.export_atlas_now()) << a.export_job.report;
    std::string const out = dir.file("export") + "/";
    std::map<std::string, std::vector<u8>> first;
    for (std::string const& f : testsupport::folder_entries(out)) first[f] = testsupport::read_bytes(out + f);
    ASSERT_EQ(first.size(), 4u);

    a.new_project();
    a.add_images_to_track(a.import_pngs({write_sheet(dir, "b.png", 60, 60, 10, 10, 5)}, true), -1);
    ASSERT_TRUE(a.save_project(dir.file("b.kyxanim"))) << a.status;
    ASSERT_EQ(a.export_dir, out);
    a.show_export = true;
    a.export_request = 1;
    h.frames(2);
    std::string const question = "The export would replace 2 files that an export of the project " +
                                 normalise_path(dir.file("a.kyxanim")) + " wrote: atlas.atlas, atlas_0.png";
    auto unchanged = [&] {
        for (auto const& [f, bytes] : first) EXPECT_EQ(testsupport::read_bytes(out + f), bytes) << f;
        EXPECT_EQ(testsupport::folder_entries(out).size(), first.size());
    };
    for (int round = 0; round < 2; ++round) {  // answered by Cancel, then by closing the window
        ASSERT_TRUE(click_export(h, {"exptabs", "Atlas", "Export atlas"}));
        EXPECT_EQ(a.export_job.question(), question);
        EXPECT_EQ(a.status, question + " (Replace them or Cancel in the Export window)");
        EXPECT_FALSE(a.status_error);
        unchanged();
        if (round == 0) {
            ASSERT_TRUE(click_export(h, {"Cancel"}));
        } else {
            a.show_export = false;
            h.frames(2);
            a.show_export = true;
            h.frames(2);
        }
        EXPECT_EQ(a.export_job.question(), "");
        EXPECT_EQ(a.export_job.report, "Cancelled: nothing was written.");
        EXPECT_EQ(a.status, "Export cancelled: nothing was written");
        unchanged();
    }
    ASSERT_TRUE(click_export(h, {"exptabs", "Atlas", "Export atlas"}));
    ASSERT_TRUE(click_export(h, {"Replace them"}));
    EXPECT_EQ(a.export_job.question(), "");
    EXPECT_EQ(a.status, "Exported the atlas to " + out +
                            "; left 2 page(s) that an export of another project wrote: atlas_1.png and atlas_2.png");
    for (char const* page : {"atlas_1.png", "atlas_2.png"}) EXPECT_EQ(testsupport::read_bytes(out + page), first[page]);
    EXPECT_NE(testsupport::read_bytes(out + "atlas_0.png"), first["atlas_0.png"]);
    std::string report;
    EXPECT_EQ(testsupport::run_python("animator/read_export.py", {"atlas", out + "atlas.atlas"}, &report), 0) << report;
    // Its own export now, as often as the user repeats it.
    for (int again = 0; again < 3; ++again) {
        ASSERT_TRUE(click_export(h, {"exptabs", "Atlas", "Export atlas"}));
        EXPECT_EQ(a.export_job.question(), "");
        EXPECT_EQ(a.status.rfind("Exported the atlas to " + out, 0), 0u) << a.status;
    }
}

using Files = std::map<std::string, std::vector<u8>>;

// The bytes of every file of `folder` by name.
Files folder_bytes(std::string const& folder) {
    Files out;
    for (std::string const& f : testsupport::folder_entries(folder)) out[f] = testsupport::read_bytes(folder + "/" + f);
    return out;
}

// The files that differ between `now` and `want`, by name: "walk.png (other bytes)", "spin.png
// (missing)", "mine.png (not wanted)"; empty when both hold the same files byte for byte.
std::string files_differ(Files const& now, Files const& want) {
    std::string out;
    for (auto const& [f, bytes] : want)
        if (!now.count(f)) out += f + " (missing) ";
        else if (now.at(f) != bytes) out += f + " (other bytes) ";
    for (auto const& [f, bytes] : now)
        if (!want.count(f)) out += f + " (not wanted) ";
    return out;
}

// A project of two animations of one cel each, `first` (an 8 x 8 picture) and `second` (12 x 6),
// saved as dir/p.kyxanim: its export folder is dir/export/, which is made.
void two_animations(App& a, TempDir const& dir, char const* first, char const* second) {
    Project p;
    p.add_image(animtest::png_image("one", write_sheet(dir, "one.png", 8, 8, 8, 8, 0)));
    p.add_image(animtest::png_image("two", write_sheet(dir, "two.png", 12, 6, 6, 6, 1)));
    p.animations = {make_animation(first, ""), make_animation(second, "")};
    p.animations[0].cels[0][0] = {make_cel(1, 6)};
    p.animations[1].cels[0][0] = {make_cel(2, 6)};
    a.reset_document(p, "");
    ASSERT_TRUE(a.save_project(dir.file("p.kyxanim"))) << a.status;
    ASSERT_EQ(a.export_dir, dir.file("export") + "/");
    std::filesystem::create_directory(dir.file("export"));
}

// The files of a clean export of `scope` (or of the atlas) by the same document, made in dir/clean/.
Files clean_export(App& a, TempDir const& dir, int scope, bool atlas = false) {
    std::string const was = a.export_dir;
    int const was_scope = a.sheet_scope;
    std::filesystem::remove_all(dir.file("clean"));
    a.export_dir = dir.file("clean") + "/";
    a.sheet_scope = scope;
    EXPECT_TRUE(atlas ? a.export_atlas_now() : a.export_sheets_now()) << a.export_job.report;
    a.export_dir = was;
    a.sheet_scope = was_scope;
    return folder_bytes(dir.file("clean"));
}

// "Replace them" covers what the user was shown, as it was then: when the export's plan now meets
// only files shown, the answer writes at once; when it also meets files not shown (the scope
// widened, a file appeared, a shown one changed), the export asks once more naming all of them
// together, and a second Replace writes. Cancel writes nothing. Every file's bytes are checked.
TEST(AnimWindows, ReplaceCoversWhatTheUserWasShown) {
    std::string const ask = "The export would replace ";
    struct Answer {
        char const* button;
        std::string then_asked;  // the next question, "" when the export is written (or cancelled)
    };
    struct Case {
        char const* what;
        std::vector<char const*> drawn;  // the user's files in export/ before the first click
        int scope;                       // at the first click: 0 walk alone, 1 both
        std::string asked;
        std::function<void(AnimatorHarness&, TempDir const&)> between;
        std::vector<Answer> answers;
        int written_scope;  // -1: nothing written
    };
    auto draw = [](TempDir const& dir, char const* file, int gap) { write_sheet(dir, std::string("export/") + file, 10, 10, 5, 5, gap); };
    auto click_scope = [](char const* label) {
        return [label](AnimatorHarness& h, TempDir const&) {
            ASSERT_TRUE(click_export(h, {label}, "Export###export/sheet options"));
        };
    };
    Case const cases[] = {
        {"answered as asked", {"walk.png", "spin.png"}, 1, ask + "2 files that no export here wrote: walk.png, spin.png",
         nullptr, {{"Replace them", ""}}, 1},
        {"the scope widened", {"walk.png", "spin.png"}, 0, ask + "1 file that no export here wrote: walk.png",
         click_scope("all animations"),
         {{"Replace them", ask + "2 files that no export here wrote: walk.png, spin.png"}, {"Replace them", ""}}, 1},
        {"the scope narrowed", {"walk.png", "spin.png"}, 1, ask + "2 files that no export here wrote: walk.png, spin.png",
         click_scope("the current animation"), {{"Replace them", ""}}, 0},
        {"a file appeared", {"walk.png"}, 1, ask + "1 file that no export here wrote: walk.png",
         [&](AnimatorHarness&, TempDir const& dir) { draw(dir, "spin.png", 3); },
         {{"Replace them", ask + "2 files that no export here wrote: walk.png, spin.png"}, {"Replace them", ""}}, 1},
        {"the file shown changed", {"walk.png"}, 1, ask + "1 file that no export here wrote: walk.png",
         [&](AnimatorHarness&, TempDir const& dir) { draw(dir, "walk.png", 4); },
         {{"Replace them", ask + "1 file that no export here wrote: walk.png"}, {"Replace them", ""}}, 1},
        {"cancelled after the scope widened", {"walk.png", "spin.png"}, 0, ask + "1 file that no export here wrote: walk.png",
         click_scope("all animations"),
         {{"Replace them", ask + "2 files that no export here wrote: walk.png, spin.png"}, {"Cancel", ""}}, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        AnimatorHarness h;
        App& a = h.app;
        two_animations(a, dir, "walk", "spin");
        for (size_t i = 0; i < c.drawn.size(); ++i) draw(dir, c.drawn[i], int(i) + 1);
        a.select_anim(0);
        a.sheet_scope = c.scope;
        a.show_export = true;
        h.frames(2);
        ASSERT_TRUE(click_export(h, {"exptabs", "Sprite sheets", "Export sprite sheets"}));
        EXPECT_EQ(a.export_job.question(), c.asked);
        if (c.between) c.between(h, dir);
        Files const before = folder_bytes(dir.file("export"));
        for (Answer const& answer : c.answers) {
            ASSERT_TRUE(click_export(h, {answer.button}));
            EXPECT_EQ(a.export_job.question(), answer.then_asked) << answer.button;
            if (!answer.then_asked.empty()) {
                EXPECT_EQ(files_differ(folder_bytes(dir.file("export")), before), "");
            }
        }
        Files const now = folder_bytes(dir.file("export"));
        if (c.written_scope < 0) {
            EXPECT_EQ(files_differ(now, before), "");
            EXPECT_EQ(a.export_job.report, "Cancelled: nothing was written.");
            continue;
        }
        EXPECT_EQ(a.status.rfind("Exported ", 0), 0u) << a.status;
        // The files of the plan as a clean export writes them; the user's files outside it as they were.
        Files want = before;
        for (auto const& [f, bytes] : clean_export(a, dir, c.written_scope)) want[f] = bytes;
        EXPECT_EQ(files_differ(now, want), "");
    }
}

// The sheet of an animation called walk_0 stands at the first page's name of the atlas "walk":
// the atlas asks in the Export window, naming the sheet and its index; Cancel leaves the sheet's
// bytes, Replace them writes over it (here the page, while the index does not fit), and the
// export repeated asks nothing, though sheets.txt still names walk_0.png: the page is the atlas's
// own, unlisted after the failure, then listed by walk.atlas.
TEST(AnimWindows, AnAtlasAsksBeforeItReplacesASheetOfTheProject) {
    TempDir dir;
    AnimatorHarness h;
    App& a = h.app;
    two_animations(a, dir, "walk_0", "spin");
    std::snprintf(a.atlas_name, sizeof a.atlas_name, "walk");
    Files const atlas = clean_export(a, dir, 0, true);
    ASSERT_EQ(atlas.size(), 2u);  // walk.atlas, walk_0.png
    a.select_anim(0);
    a.sheet_scope = 0;
    a.show_export = true;
    h.frames(2);
    ASSERT_TRUE(click_export(h, {"exptabs", "Sprite sheets", "Export sprite sheets"}));
    std::string const out = dir.file("export");
    Files const sheets = folder_bytes(out);
    ASSERT_EQ(sheets.size(), 2u);  // sheets.txt, walk_0.png
    a.export_request = 1;
    h.frames(2);
    std::string const question =
        "The export would replace 1 file that another export of this project wrote and sheets.txt lists: walk_0.png";
    ASSERT_TRUE(click_export(h, {"exptabs", "Atlas", "Export atlas"}));
    EXPECT_EQ(a.export_job.question(), question);
    ASSERT_TRUE(click_export(h, {"Cancel"}));
    EXPECT_EQ(a.export_job.report, "Cancelled: nothing was written.");
    EXPECT_EQ(files_differ(folder_bytes(out), sheets), "");
    ASSERT_TRUE(click_export(h, {"exptabs", "Atlas", "Export atlas"}));
    EXPECT_EQ(a.export_job.question(), question);
    {
        testsupport::FileSizeLimit limit(400);  // the page fits, the index does not
        ASSERT_TRUE(click_export(h, {"Replace them"}));
    }
    EXPECT_EQ(a.export_job.question(), "");
    EXPECT_EQ(a.status.rfind("Export failed: cannot write " + out + "/walk.atlas (File too large)", 0), 0u) << a.status;
    Files want = atlas;
    want.erase("walk.atlas");
    want["sheets.txt"] = sheets.at("sheets.txt");
    EXPECT_EQ(files_differ(folder_bytes(out), want), "");
    want["walk.atlas"] = atlas.at("walk.atlas");
    for (int again = 0; again < 2; ++again) {
        ASSERT_TRUE(click_export(h, {"exptabs", "Atlas", "Export atlas"}));
        EXPECT_EQ(a.export_job.question(), "");
        EXPECT_EQ(a.status, "Exported the atlas to " + out + "/");
        EXPECT_EQ(files_differ(folder_bytes(out), want), "");
    }
}

// Exporting one animation at a time names its sheet as an export of all of them does: the sheets
// the index keeps of the other animations count as used names, so "a_b" after "a b" (whose sheet
// is a_b.png) writes a_b_2.png, and the index keeps both.
TEST(AnimWindows, OneAtATimeNamesTheSheetsAsAllAtOnceDoes) {
    TempDir dir;
    AnimatorHarness h;
    App& a = h.app;
    two_animations(a, dir, "a b", "a_b");
    Files const all = clean_export(a, dir, 1);
    ASSERT_EQ(all.size(), 3u);  // a_b.png, a_b_2.png, sheets.txt
    a.show_export = true;
    std::string const out = dir.file("export") + "/";
    for (int round = 0; round < 2; ++round)
        for (int i : {0, 1}) {
            SCOPED_TRACE(a.project.animations[size_t(i)].name);
            a.select_anim(i);
            h.frames(2);
            ASSERT_TRUE(click_export(h, {"exptabs", "Sprite sheets", "Export sprite sheets"}));
            EXPECT_EQ(a.export_job.question(), "");
            EXPECT_EQ(a.status, "Exported 1 sprite sheet(s) to " + out);
        }
    EXPECT_EQ(files_differ(folder_bytes(dir.file("export")), all), "");
    EXPECT_NE(testsupport::read_text(out + "sheets.txt").find("sheet anim=\"a b\" file=\"a_b.png\""), std::string::npos);
    std::string report;
    EXPECT_EQ(testsupport::run_python("animator/read_export.py", {"sheets", out + "sheets.txt"}, &report), 0) << report;
}

// When the index cannot be written after the export wrote over its earlier files (a full disk),
// the editor keeps what it wrote: trying again asks nothing and writes what a clean export
// writes.
TEST(AnimWindows, ARetryAfterAFailedIndexAsksNothing) {
    for (bool atlas : {false, true}) {
        SCOPED_TRACE(atlas ? "atlas" : "sheets");
        TempDir dir;
        AnimatorHarness h;
        App& a = h.app;
        two_animations(a, dir, "walk", "spin");
        a.sheet_scope = 1;
        auto run = [&] { return atlas ? a.export_atlas_now() : a.export_sheets_now(); };
        ASSERT_TRUE(run()) << a.export_job.report;
        a.sheet_options.padding = a.atlas_options.padding = 3;  // every picture file changes
        std::string const out = dir.file("export") + "/";
        Files const before = folder_bytes(out);
        {
            testsupport::FileSizeLimit limit(400);  // the pictures fit, the index does not
            EXPECT_FALSE(run());
        }
        std::string const index = atlas ? "atlas.atlas" : "sheets.txt";
        EXPECT_EQ(a.status.rfind("Export failed: cannot write " + out + index + " (File too large)", 0), 0u) << a.status;
        Files const failed = folder_bytes(out);
        EXPECT_EQ(failed.at(index), before.at(index));
        for (auto const& [f, bytes] : failed) {
            if (f != index) {
                EXPECT_NE(bytes, before.at(f)) << f << " was not written over";
            }
        }
        ASSERT_TRUE(run()) << a.status;
        EXPECT_FALSE(a.export_job.asking()) << a.export_job.question();
        EXPECT_EQ(files_differ(folder_bytes(out), clean_export(a, dir, 1, atlas)), "");
    }
}

// Dropped things named .png that are no files (a folder, a FIFO, a device) are named with what
// they are before the list of PNG files, which holds only the files.
TEST(AnimWindows, DroppedThingsThatAreNoFilesAreNamedBeforeTheList) {
    TempDir dir;
    AnimatorHarness h;
    App& a = h.app;
    std::string const dot = write_sheet(dir, "dot.png", 4, 4, 4, 4, 0);
    std::filesystem::create_directory(dir.file("art.png"));
    ASSERT_EQ(mkfifo(dir.file("pipe.png").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.png"));
    a.dropped = {dir.file("art.png"), dot, dir.file("pipe.png"), dir.file("zero.png")};
    a.handle_drop();
    std::string const named = "Not PNG files: art.png (a folder), pipe.png (a FIFO), zero.png (a device)";
    EXPECT_EQ(a.drop_files, std::vector<std::string>{dot});
    EXPECT_EQ(a.drop_refused, named);
    EXPECT_EQ(a.status, named);
    EXPECT_TRUE(a.status_error);
    h.frames(2);
    EXPECT_TRUE(a.drop_popup_flag);
    h.press(ImGuiKey_Escape);
    EXPECT_FALSE(a.drop_popup_flag);
    a.drop_add_images();
    EXPECT_EQ(a.project.images.size(), 1u);
    EXPECT_EQ(a.status, "Added 1 image(s): drag them into the timeline");
    h.frames(2);
    // Only such things: no list, the status names them.
    a.dropped = {dir.file("pipe.png")};
    a.handle_drop();
    h.frames(2);
    EXPECT_FALSE(a.drop_popup_flag);
    EXPECT_EQ(a.status, "Not a PNG file but a FIFO: pipe.png");

    // A name the import dialog completed that names no file is said to be missing before the list.
    struct Chosen {
        std::vector<std::string> paths;
        std::vector<std::string> listed;
        std::string refused;
    } const chosen[] = {
        {{dot, dir.file("walk2.png")}, {dot}, "Not found: walk2.png"},
        {{dir.file("walk2.png")}, {}, "Not found: walk2.png"},
        {{dir.file("walk2.png"), dir.file("art.png")}, {}, "Not PNG files: walk2.png (not found), art.png (a folder)"},
    };
    for (Chosen const& c : chosen) {
        a.drop_files.clear();
        a.dialog_results.push_back(DialogResult{3, c.paths, "", false});
        a.process_dialogs();
        h.frames(2);
        EXPECT_EQ(a.drop_files, c.listed);
        EXPECT_EQ(a.drop_refused, c.refused);
        EXPECT_EQ(a.status, c.refused);
        EXPECT_EQ(a.drop_popup_flag, !c.listed.empty());
        if (a.drop_popup_flag) h.press(ImGuiKey_Escape);
    }
}

// The guide's account of the exports names the files a default export writes.
TEST(AnimWindows, GuideNamesTheFilesTheExportsWrite) {
    TempDir dir;
    AnimatorHarness h;
    App& a = h.app;
    a.import_pngs({write_sheet(dir, "dot.png", 4, 4, 4, 4, 0)}, true);
    a.add_images_to_track({1}, -1);
    a.cur_anim()->name = "walk";
    set_direction_count(*a.cur_anim(), 2, true);
    a.export_dir = dir.path() + "/out/";
    ASSERT_TRUE(a.export_sheets_now()) << a.export_job.report;
    ASSERT_TRUE(a.export_atlas_now()) << a.export_job.report;
    EXPECT_EQ(testsupport::folder_entries(a.export_dir),
              (std::vector<std::string>{"atlas.atlas", "atlas_0.png", "sheets.txt", "walk.png"}));

    std::string const guide = GUIDE_MD;
    size_t const from = guide.find("## The exports"), to = guide.find("\n## ", from + 1);
    ASSERT_NE(from, std::string::npos);
    std::string const section = guide.substr(from, to - from);
    for (char const* named : {"one PNG per animation:", "all its exported directions in the one sheet", "sheets.txt",
                              "NAME_0.png", "NAME.atlas", "export/"})
        EXPECT_NE(section.find(named), std::string::npos) << named;
}

// The export report wraps inside its window, however long its lines.
TEST(AnimWindows, ExportReportWraps) {
    AnimatorHarness h;
    h.app.show_export = true;
    h.app.export_job.report = "Written to /" + std::string(400, 'x') + "/:\nwalk.png: 8 frames of 34 x 34\n";
    h.frames(3);
    ImGuiWindow* report = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string(w->Name).find("/report") != std::string::npos && w->Active) report = w;
    ASSERT_NE(report, nullptr);
    EXPECT_LE(report->ContentSize.x, report->InnerRect.GetWidth());
    EXPECT_FALSE(report->ScrollbarX);
}

// In a 1280 x 800 window at 100 % and 250 % the Export window, kept inside the main window, shows
// its question with its buttons and then its report whole below the options: the user's walk.png
// is asked about, Cancel says that nothing was written, and Replace them writes the sheets and
// lists them, every click landing on its button.
TEST(AnimWindows, TheExportQuestionAndReportStayInViewAtEveryMenuSize) {
    for (int menu : {100, 250}) {
        SCOPED_TRACE(menu);
        TempDir dir;
        AnimatorHarness h(1280, 800, "menu_size=" + std::to_string(menu) + "\n");
        App& a = h.app;
        two_animations(a, dir, "walk", "spin");
        write_sheet(dir, "export/walk.png", 10, 10, 5, 5, 1);
        a.sheet_scope = 1;
        a.show_export = true;
        a.export_request = 0;
        h.frames(3);
        // The report's region inside the window, the window inside the main window, neither of
        // them scrolling.
        auto report_in_view = [&] {
            h.frames(2);
            ImGuiWindow* w = testsupport::find_window("Export###export");
            ImGuiWindow* r = testsupport::find_window("Export###export/report");
            ASSERT_TRUE(w && r && r->Active);
            EXPECT_GE(w->Pos.y, 0);
            EXPECT_LE(w->Pos.y + w->Size.y, 800);
            EXPECT_EQ(w->ScrollMax.y, 0);
            EXPECT_GE(r->Pos.y, w->InnerClipRect.Min.y);
            EXPECT_LE(r->Pos.y + r->Size.y, w->InnerClipRect.Max.y + 0.5f);
            EXPECT_EQ(r->ScrollMax.y, 0) << "the report's region is " << r->Size.y << " px high";
        };
        std::string const ask = "The export would replace 1 file that no export here wrote: walk.png";
        ASSERT_TRUE(click_export(h, {"exptabs", "Sprite sheets", "Export sprite sheets"}));
        ASSERT_EQ(a.export_job.question(), ask);
        ASSERT_TRUE(click_export(h, {"Cancel"}));
        EXPECT_EQ(a.export_job.question(), "");
        EXPECT_EQ(a.export_job.report, "Cancelled: nothing was written.");
        report_in_view();
        ASSERT_TRUE(click_export(h, {"exptabs", "Sprite sheets", "Export sprite sheets"}));
        ASSERT_EQ(a.export_job.question(), ask);
        ASSERT_TRUE(click_export(h, {"Replace them"}));
        EXPECT_EQ(a.export_job.question(), "");
        std::string const& report = a.export_job.report;
        EXPECT_EQ(report.rfind("Written to " + dir.file("export") + "/:\nwalk.png: ", 0), 0u) << report;
        EXPECT_NE(report.find("\nsheets.txt: the index\n"), std::string::npos) << report;
        report_in_view();
    }
}

TEST(AnimWindows, FullCheckStatus) {
    AnimatorHarness h;
    h.app.run_full_check();
    EXPECT_TRUE(h.app.check_issues.empty());
    EXPECT_EQ(h.app.status, "Alignment check: every animation's tracks match");
    h.app.show_check = true;
    h.app.show_help = true;
    h.app.help_page = 2;
    h.frames(2);
    EXPECT_EQ(h.app.help_page, -1);
}

// Ticks "all directions" in the ROM browser, then clicks the grid's second row, third cell.
std::string grid_script(TempDir const& work) {
    return "wait 3\n"
           "click 834 164\n"
           "wait 3\n"
           "shot " + work.file("grid.png") + "\n"
           "click 955 280\n"
           "wait 3\n"
           "shot " + work.file("grid6.png") + "\n";
}
std::array<int, 4> const CELL0{676, 178, 786, 194}, CELL6{900, 243, 1010, 259};  // label strips of cells 0 and 6

struct RomWindow : ::testing::Test {
    testsupport::SpriteWorld world;
    TempDir dir;
    void load(AnimatorHarness& h) {
        world.add_sample();
        std::string err;
        ASSERT_TRUE(world.write_folder(dir.path(), err)) << err;
        h.app.load_roms(dir.path(), true);
        ASSERT_TRUE(h.app.lib.loaded) << h.app.rom_error;
    }
};

TEST_F(RomWindow, HelmetCacheAndListImport) {
    AnimatorHarness h;
    load(h);
    h.app.show_rom_browser = true;
    h.frames(2);
    EXPECT_TRUE(h.app.rom_issues_built);
    EXPECT_TRUE(h.app.rom_entry_issues.count("table 4000"));
    u64 key = h.app.rom_issues_key;
    h.app.rom_anchor2 = 0;  // preview the first entry, all directions
    h.app.rom_all_dirs = true;
    h.frames(1);
    EXPECT_EQ(h.app.rom_issues_key, key);

    size_t steps = h.app.undo.size();
    h.app.import_rom_list({0, 1, 2}, -1);
    EXPECT_EQ(h.app.project.animations.size(), 3u);
    EXPECT_EQ(h.app.undo.size(), steps + 1);
    EXPECT_EQ(h.app.sel_anim, 0);
    EXPECT_EQ(h.app.left_tab_request, 0);
    h.app.undo_redo(false);
    EXPECT_TRUE(h.app.project.animations.empty());

    int sixteen = -1;
    for (int i = 0; i < int(h.app.lib.entries.size()); ++i)
        if (h.app.lib.entries[i].directions == 16) sixteen = i;
    ASSERT_GE(sixteen, 0);
    h.app.import_rom_list({sixteen}, 3);
    ASSERT_EQ(h.app.project.animations.size(), 1u);
    EXPECT_EQ(h.app.project.animations[0].source, rom_source(h.app.lib.entries[sixteen], 3));

    // Another catalogue (a reload of a changed folder) rebuilds the findings.
    world.list(0x5000, world.frames(2), 0);
    std::string err;
    ASSERT_TRUE(world.write_folder(dir.path(), err)) << err;
    h.app.load_roms(dir.path(), true);
    h.frames(1);
    EXPECT_NE(h.app.rom_issues_key, key);
    // So does a reload of the same folder, whose pictures alone may have changed.
    key = h.app.rom_issues_key;
    h.app.load_roms(dir.path(), true);
    h.frames(1);
    EXPECT_NE(h.app.rom_issues_key, key);
    EXPECT_EQ(h.app.rom_issues_key, h.app.lib.generation);
}

// The preview's direction control is the dial: a click on its top dot shows direction 4 of 16.
TEST_F(RomWindow, DirectionDial) {
    AnimatorHarness h;
    load(h);
    App& a = h.app;
    for (int i = 0; i < int(a.lib.entries.size()); ++i)
        if (a.lib.entries[i].directions == 16) a.rom_anchor2 = i;
    ASSERT_GE(a.rom_anchor2, 0);
    a.show_rom_browser = true;
    h.frames(3);
    ImGuiWindow* win = ImGui::FindWindowByName("Import from the game###rombrowser");
    ASSERT_NE(win, nullptr);
    // The dial's current dot and needle, in (255, 200, 60), point right from its centre.
    int w = 0, hh = 0;
    std::vector<u32> px = h.pixels(&w, &hh);
    int x0 = w, x1 = -1, y0 = hh, y1 = -1;
    for (int y = int(win->Pos.y); y < int(win->Pos.y + win->Size.y) && y < hh; ++y)
        for (int x = int(win->Pos.x); x < int(win->Pos.x + win->Size.x) && x < w; ++x)
            if ((px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF) == 0x3CC8FF) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, 0) << "no dial";
    float const cx = float(x0), cy = (y0 + y1) / 2.0f, r = float(x1 - x0) - 3;
    EXPECT_GT(r, 10);
    h.mouse_move(cx, cy - r);
    h.frames(1);
    h.mouse_button(0, true);
    h.frames(1);
    h.mouse_button(0, false);
    h.frames(1);
    EXPECT_EQ(a.rom_preview_dir, 4);
}

// Hovering the far end of the kind filter's longest label still hovers the combo.
TEST_F(RomWindow, KindFilterFitsItsLongestChoice) {
    AnimatorHarness h;
    load(h);
    h.app.show_rom_browser = true;
    h.frames(3);
    ImGuiWindow* left = nullptr;
    for (ImGuiWindow* cw : ImGui::GetCurrentContext()->Windows) {
        std::string const name = cw->Name;
        if (cw->Active && name.compare(name.rfind('/') + 1, 8, "romleft_") == 0) left = cw;
    }
    ASSERT_NE(left, nullptr);
    ImGuiStyle const& st = ImGui::GetStyle();
    float need = ImGui::CalcTextSize("all kinds of objects").x + 2 * st.FramePadding.x + ImGui::GetFrameHeight();
    ImVec2 at(left->DC.CursorStartPos.x + need - 2, left->DC.CursorStartPos.y + ImGui::GetFrameHeight() / 2);
    h.mouse_move(at.x, at.y);
    h.frames(2);
    EXPECT_EQ(ImGui::GetCurrentContext()->HoveredId, left->GetID("##romcat"));
}

// The list shows every name and kind whole in its column, and the tooltip of an entry listed in
// orange (its helmet does not always match) is in the tooltip's own colours, not orange.
TEST_F(RomWindow, ListTextsWholeAndTooltipsPlain) {
    AnimatorHarness h;
    load(h);
    App& a = h.app;
    a.show_rom_browser = true;
    h.frames(2);
    int const orange = 1;
    a.rom_entry_issues[a.lib.entries[orange].key] = {"the helmet sits beside the head"};
    h.frames(1);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiTable* table = nullptr;
    for (int i = 0; i < g.Tables.GetMapSize(); ++i)
        if (ImGuiTable* t = g.Tables.TryGetMapData(i); t && t->LastFrameActive == g.FrameCount && t->ColumnsCount == 6)
            table = t;
    ASSERT_NE(table, nullptr);
    for (RomEntry const& e : a.lib.entries) {
        std::string name = e.name + (e.helmet_frames.empty() ? "" : "  + helmet");
        EXPECT_LE(ImGui::CalcTextSize(name.c_str()).x, table->Columns[0].WidthGiven + 0.5f) << name;
        EXPECT_LE(ImGui::CalcTextSize(e.kind_name()).x, table->Columns[1].WidthGiven + 0.5f) << e.kind_name();
    }
    float row = ImGui::GetTextLineHeight() + 2 * ImGui::GetStyle().CellPadding.y;
    h.mouse_move(table->OuterRect.Min.x + 20, table->OuterRect.Min.y + row * (orange + 1.5f));
    ImGuiWindow* tip = nullptr;
    for (int i = 0; i < 200 && !(tip && tip->Active); ++i) {
        SDL_Delay(5);
        h.frames(1);
        tip = ImGui::FindWindowByName("##Tooltip_00");
    }
    ASSERT_TRUE(tip && tip->Active) << "no tooltip";
    int w = 0, hh = 0, warm = 0, white = 0;
    std::vector<u32> px = h.pixels(&w, &hh);
    for (int y = int(tip->Pos.y); y < int(tip->Pos.y + tip->Size.y) && y < hh; ++y)
        for (int x = int(tip->Pos.x); x < int(tip->Pos.x + tip->Size.x) && x < w; ++x) {
            u32 p = px[size_t(y) * size_t(w) + size_t(x)];
            int r = p & 0xFF, gr = p >> 8 & 0xFF, b = p >> 16 & 0xFF;
            warm += r > 200 && gr > 140 && gr < 200 && b < 110;
            white += r > 200 && gr > 200 && b > 200;
        }
    EXPECT_GT(white, 50);  // the tooltip's text
    EXPECT_EQ(warm, 0);
}

// The ROM browser under a script run: the 16-direction grid of "set 43C8", and a click on the
// second row's third cell making direction 6 the current one (its label in the highlight colour).
TEST_F(RomWindow, SixteenDirectionGridByScript) {
    using testsupport::run_program;
    if (run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    world.add_sample();
    world.draw_pictures();
    std::string err;
    ASSERT_TRUE(world.write_folder(dir.path(), err)) << err;
    TempDir work, data;
    ASSERT_TRUE(testsupport::write_text(work.file("grid.txt"), grid_script(work)));
    std::string out;
    // Drawn on the virtual X server, not on the dummy driver the suite may run with.
    int rc = run_program("xvfb-run",
                         {"-a", "env", "-u", "SDL_VIDEODRIVER", "XDG_DATA_HOME=" + data.path(), testpaths::ANIMATORKYX,
                          "--script", work.file("grid.txt"), "--size", "1280x800", "--roms", dir.path(), "--show",
                          "rom", "--rom-select", "set 43C8"},
                         &out);
    EXPECT_EQ(rc, 0) << out;
    if (char const* keep = std::getenv("KYX_ANIMATOR_SHOTS"))
        for (char const* f : {"grid.png", "grid6.png"}) run_program("cp", {work.file(f), keep});
    // Pixels of the label colour inside a cell's label strip.
    auto highlight = [&](char const* shot, std::array<int, 4> cell) {
        Rgba img;
        std::string e;
        EXPECT_TRUE(load_png(work.file(shot), img, e)) << e;
        int n = 0;
        for (int y = cell[1]; y < cell[3] && y < img.h; ++y)
            for (int x = cell[0]; x < cell[2] && x < img.w; ++x)
                n += (img.pixels[size_t(y) * size_t(img.w) + size_t(x)] & 0xFFFFFFu) == 0x3CC8FFu;
        return n;
    };
    EXPECT_GT(highlight("grid.png", CELL0), 10);
    EXPECT_EQ(highlight("grid.png", CELL6), 0);
    EXPECT_EQ(highlight("grid6.png", CELL0), 0);
    EXPECT_GT(highlight("grid6.png", CELL6), 10);
}

}  // namespace
