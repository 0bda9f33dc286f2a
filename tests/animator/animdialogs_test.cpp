// Dialog results that load the ROM set, replace an image's file or save before an editable
// copy; the edited PNG files written before the project; the start-up's ROM folder choice.
#include "animator/animator.h"

#include "game/file_dialog.h"

#include "support/files.h"
#include "support/rom_builder.h"
#include "support/stand_in_dialog.h"

#include <SDL3/SDL.h>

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
    // Waits for the answer of a system dialog and acts on it as the frame loop does.
    void process_answer() {
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard<std::mutex> lock(app.dialog_mutex);
                if (!app.dialog_results.empty()) break;
            }
            SDL_Delay(10);
        }
        std::lock_guard<std::mutex> lock(app.dialog_mutex);
        EXPECT_EQ(app.dialog_results.size(), 1u) << "no answer";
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

// Cancel in every dialog, through SDL's zenity dialog (which gives one empty path) and as an
// empty list: nothing is written, not even a hidden ".kyxanim" in the working folder; the
// project keeps its path and changes; no popup, message box or status.
TEST(AnimDialogs, ACancelChangesNothing) {
    testsupport::StandInDialog dialog;
    dialog.answer_at_once();
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    DialogFixture f;
    App& a = f.app;
    a.use_system_dialogs();
    int boxes = 0;
    a.error_box = [&](std::string const&) { ++boxes; };
    a.add_animation();
    ASSERT_TRUE(a.save_project(f.dir.file("walk")));
    a.add_animation();
    a.export_dir = "/exports/";
    a.rom_dir = "/roms";
    a.set_status("before", false);
    testsupport::TempDir work;
    std::filesystem::path const old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    for (int kind = 1; kind <= 9; ++kind) {
        for (bool through_sdl : {true, false}) {
            SCOPED_TRACE(std::to_string(kind) + (through_sdl ? " through SDL" : " empty list"));
            if (through_sdl) {
                a.show_dialog(kind);
                f.process_answer();
                a.process_dialogs();
            } else {
                f.finish(kind, {});
            }
            EXPECT_EQ(a.project_path, f.dir.file("walk.kyxanim"));
            EXPECT_TRUE(a.modified);
            EXPECT_EQ(a.status, "before");
            EXPECT_FALSE(a.drop_popup);
            EXPECT_EQ(a.export_dir, "/exports/");
            EXPECT_EQ(a.rom_dir, "/roms");
            EXPECT_EQ(boxes, 0);
        }
    }
    EXPECT_EQ(dialog.shown().size(), 9u);
    EXPECT_EQ(testsupport::folder_entries(work.path()), std::vector<std::string>{});
    EXPECT_EQ(testsupport::folder_entries(f.dir.path()), (std::vector<std::string>{"animator.cfg", "walk.kyxanim"}));

    // Quit with unsaved changes in a project never saved, "Save", then Cancel in Save as: the
    // editor stays open and writes nothing; a later Save as does not quit.
    a.new_project();
    a.add_animation();
    a.ask_discard = [](std::string const&) { return DiscardAnswer::save; };
    EXPECT_FALSE(a.confirm_discard(AFTER_QUIT, ""));  // what the frame loop asks on a quit
    f.process_answer();
    a.process_dialogs();
    EXPECT_FALSE(a.quit_requested);
    EXPECT_TRUE(a.modified);
    EXPECT_TRUE(a.project_path.empty());
    EXPECT_EQ(a.after_save, AFTER_NOTHING);
    EXPECT_EQ(testsupport::folder_entries(work.path()), std::vector<std::string>{});
    dialog.will_choose({work.file("kept")});
    a.show_dialog(2);
    f.process_answer();
    a.process_dialogs();
    EXPECT_FALSE(a.quit_requested);
    EXPECT_EQ(a.project_path, work.file("kept.kyxanim"));
    std::filesystem::current_path(old_cwd);
    end_file_dialogs();  // as the program does before SDL quits
    SDL_Quit();
}

// The import dialog lets a folder through: it is named as no PNG file, and only the files are
// offered.
TEST(AnimDialogs, ImportOffersNoFolder) {
    DialogFixture f;
    App& a = f.app;
    std::filesystem::create_directory(f.dir.file("art"));
    std::string png = f.png("walk.png");
    f.finish(3, {f.dir.file("art"), png});
    EXPECT_TRUE(a.drop_popup);
    EXPECT_EQ(a.drop_files, std::vector<std::string>{png});
    EXPECT_EQ(a.status, "Not a PNG file but a folder: art");
    EXPECT_TRUE(a.status_error);
    a.drop_popup = false;
    a.drop_files.clear();
    std::filesystem::create_directory(f.dir.file("more.png"));
    f.finish(3, {f.dir.file("art"), f.dir.file("more.png")});
    EXPECT_FALSE(a.drop_popup);
    EXPECT_TRUE(a.drop_files.empty());
    EXPECT_EQ(a.status, "Not PNG files but folders: art, more.png");
}

// Quitting while a file dialog is open ends the dialog with the program (the shutdown the
// frame loop runs last); its late answer reaches nothing.
TEST(AnimDialogs, ShutdownEndsAnOpenDialog) {
    testsupport::StandInDialog dialog;
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    DialogFixture f;
    f.app.use_system_dialogs();
    dialog.will_choose({f.dir.file("late.kyxanim")});
    f.app.show_dialog(1);
    pid_t shown = dialog.wait_shown();
    ASSERT_NE(shown, 0);
    f.app.shutdown();  // back once the dialog's thread has ended
    EXPECT_FALSE(testsupport::process_running(shown)) << "the dialog outlived the program";
    std::lock_guard<std::mutex> lock(f.app.dialog_mutex);
    EXPECT_TRUE(f.app.dialog_results.empty());
    SDL_Quit();
}

}  // namespace
