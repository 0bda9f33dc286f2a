// Dialog results that load the ROM set, replace an image's file or save before an editable
// copy; the edited PNG files written before the project; the start-up's ROM folder choice.
#include "animator/animator.h"

#include "support/files.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using namespace anim;
using testsupport::TempDir;

struct DialogFixture {
    TempDir dir;
    App app;
    DialogFixture() { app.settings_dir = dir.path() + "/"; }
    void finish(int kind, std::vector<std::string> paths) {
        std::thread t([&] {
            std::vector<char const*> list;
            for (auto& p : paths) list.push_back(p.c_str());
            list.push_back(nullptr);
            App::dialog_done(new DialogRequest{&app, kind}, list.data(), 0);
        });
        t.join();
        app.process_dialogs();
    }
    std::string png(std::string const& name) {
        Rgba im;
        im.w = 2;
        im.h = 3;
        im.pixels.assign(6, 0xFF0000FFu);
        std::string path = dir.file(name), err;
        EXPECT_TRUE(save_png(path, im, err)) << err;
        return path;
    }
};

TEST(AnimDialogs, RomFolderChosen) {
    DialogFixture f;
    f.app.rom_dir = "/old/roms";
    f.finish(7, {f.dir.file("nothing here")});
    EXPECT_EQ(f.app.rom_dir, "/old/roms");
    EXPECT_FALSE(f.app.rom_error.empty());
    EXPECT_TRUE(f.app.status_error);
    EXPECT_EQ(f.app.status.rfind("No usable ROM set in " + f.dir.file("nothing here") + ": ", 0), 0u) << f.app.status;
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("animator.cfg")));

    std::string roms = f.dir.file("roms"), err;
    std::filesystem::create_directory(roms);
    ASSERT_TRUE(testsupport::write_rom_folder(roms, testsupport::make_rom_set(), err)) << err;
    f.finish(7, {roms});
    EXPECT_EQ(f.app.rom_dir, roms);
    EXPECT_TRUE(f.app.rom_error.empty());
    EXPECT_EQ(f.app.status.rfind("Loaded the game's sprites from " + roms + ": ", 0), 0u) << f.app.status;
    // A folder that works is remembered at once.
    EXPECT_NE(testsupport::read_text(f.dir.file("animator.cfg")).find("rom_dir=" + roms + "\n"), std::string::npos);

    // Start-up: --roms first, then a usable remembered folder.
    EXPECT_EQ(f.app.start_rom_folder("/given"), "/given");
    EXPECT_EQ(f.app.start_rom_folder(""), roms);
}

TEST(AnimDialogs, ReplaceTheImageFile) {
    DialogFixture f;
    App& a = f.app;
    Image im;
    im.id = 4;
    im.kind = 1;
    im.rom = 0x123;
    a.project.images.push_back(im);
    std::string good = f.png("new.png");

    f.finish(8, {good});  // no current image: nothing
    EXPECT_TRUE(a.undo.empty());

    a.sel_image = 4;
    f.finish(8, {f.dir.file("missing.png")});
    EXPECT_EQ(a.status, "Cannot read " + f.dir.file("missing.png"));
    EXPECT_TRUE(a.status_error);
    EXPECT_TRUE(a.undo.empty());

    f.finish(8, {good});
    Image const& now = a.project.images.front();
    EXPECT_EQ(now.kind, 0);
    EXPECT_EQ(now.png, normalise_path(good));
    EXPECT_FALSE(now.has_rect);
    EXPECT_EQ(a.status, "The image now shows " + good);
    ASSERT_EQ(a.undo.size(), 1u);
    EXPECT_EQ(a.undo.back().label, "Replace image");
    a.undo_redo(false);
    EXPECT_EQ(a.project.images.front().kind, 1);
}

TEST(AnimDialogs, SaveBeforeAnEditableCopy) {
    DialogFixture f;
    f.app.add_animation();
    f.app.pending_image = 3;
    f.finish(9, {f.dir.file("no/such/folder/p")});
    EXPECT_EQ(f.app.pending_image, 0);
    EXPECT_TRUE(f.app.modified);
    f.app.pending_image = 3;
    f.finish(9, {f.dir.file("p")});
    EXPECT_EQ(f.app.pending_image, 0);
    EXPECT_FALSE(f.app.modified);
    EXPECT_TRUE(std::filesystem::exists(f.dir.file("p.kyxanim")));
}

TEST(AnimDialogs, EditedPngFilesAreWrittenFirst) {
    DialogFixture f;
    App& a = f.app;
    std::filesystem::create_directory(f.dir.file("art"));
    std::string path = f.png("art/sheet.png");
    PngFile& file = a.png_file(path, true);
    ASSERT_TRUE(file.loaded);
    file.pixels.pixels[0] = 0xFF00FF00u;
    file.dirty = true;
    a.add_animation();
    ASSERT_TRUE(a.save_project(f.dir.file("p.kyxanim")));
    EXPECT_FALSE(file.dirty);
    Rgba back;
    std::string err;
    ASSERT_TRUE(load_png(path, back, err)) << err;
    EXPECT_EQ(back.pixels[0], 0xFF00FF00u);

    // A PNG that cannot be written (a folder now stands in its place) stops the save before the
    // project file.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    file.dirty = true;
    a.add_animation();
    std::string before = testsupport::read_text(f.dir.file("p.kyxanim"));
    EXPECT_FALSE(a.save_project(f.dir.file("p.kyxanim")));
    EXPECT_EQ(a.status.rfind("Saving the edited PNG files failed: ", 0), 0u) << a.status;
    EXPECT_TRUE(a.modified);
    EXPECT_TRUE(file.dirty);
    EXPECT_EQ(testsupport::read_text(f.dir.file("p.kyxanim")), before);
}

}  // namespace
