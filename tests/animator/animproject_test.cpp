// The document life cycle: saving and opening, the unsaved-changes question, dialog results
// arriving from another thread, dropped files.
#include "animator/animator.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace anim;

std::string slurp(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ProjectFixture {
    testsupport::TempDir dir;
    App app;
    std::vector<int> dialogs;
    DiscardAnswer answer = DiscardAnswer::save;
    int asked = 0;
    ProjectFixture() {
        app.settings_dir = dir.path() + "/";
        app.open_dialog = [this](int kind) { dialogs.push_back(kind); };
        app.ask_discard = [this](std::string const&) { ++asked; return answer; };
        app.add_animation();  // modified, never saved
    }
    // Delivers a dialog result the way SDL's callback does, from another thread.
    void finish(int kind, std::vector<std::string> paths, bool fail = false) {
        std::thread t([&] {
            std::vector<char const*> list;
            for (auto& p : paths) list.push_back(p.c_str());
            list.push_back(nullptr);
            App::dialog_done(new DialogRequest{&app, kind}, fail ? nullptr : list.data(), 0);
        });
        t.join();
        app.process_dialogs();
    }
};

TEST(AnimProject, QuitWithUnsavedChanges) {
    ProjectFixture f;
    EXPECT_EQ(f.app.window_title(), "Kyxride - Animation Editor - untitled *");
    // Save, then the Save As cancelled: stays open; a later Save As does not quit.
    EXPECT_FALSE(f.app.confirm_discard(AFTER_QUIT, ""));
    EXPECT_EQ(f.dialogs, std::vector<int>{2});
    f.finish(2, {});
    EXPECT_FALSE(f.app.quit_requested);
    f.finish(2, {f.dir.file("a")});
    EXPECT_FALSE(f.app.quit_requested);
    EXPECT_FALSE(f.app.modified);
    EXPECT_EQ(f.app.project_path, f.dir.file("a.kyxanim"));
    EXPECT_EQ(f.app.window_title(), "Kyxride - Animation Editor - a.kyxanim");

    // A later change asks again; with a path, Save saves in place.
    f.app.add_animation();
    f.asked = 0;
    EXPECT_TRUE(f.app.confirm_discard(AFTER_QUIT, ""));
    EXPECT_EQ(f.asked, 1);
    EXPECT_FALSE(f.app.modified);

    // Save As completed after the question: quits.
    ProjectFixture g;
    EXPECT_FALSE(g.app.confirm_discard(AFTER_QUIT, ""));
    g.finish(2, {g.dir.file("Walk.KYXANIM")});
    EXPECT_TRUE(g.app.quit_requested);
    EXPECT_EQ(path_file(g.app.project_path), "Walk.KYXANIM");

    // Cancel and an unavailable box keep the document; Don't save discards; test runs never ask.
    for (auto a : {DiscardAnswer::cancel, DiscardAnswer::unavailable}) {
        ProjectFixture h;
        h.answer = a;
        EXPECT_FALSE(h.app.confirm_discard(AFTER_NEW, ""));
        EXPECT_TRUE(h.dialogs.empty());
    }
    ProjectFixture d;
    d.answer = DiscardAnswer::dont_save;
    EXPECT_TRUE(d.app.confirm_discard(AFTER_NEW, ""));
    d.app.test_run = true;
    d.asked = 0;
    EXPECT_TRUE(d.app.confirm_discard(AFTER_NEW, ""));
    EXPECT_EQ(d.asked, 0);
}

TEST(AnimProject, FailedSaveKeepsTheOldFileAndAsksAgain) {
    ProjectFixture f;
    ASSERT_TRUE(f.app.save_project(f.dir.file("walk")));
    std::string before = slurp(f.dir.file("walk.kyxanim"));
    f.app.add_animation();
    // A folder in place of the file cannot be replaced.
    ASSERT_EQ(mkdir(f.dir.file("run.kyxanim").c_str(), 0755), 0);
    EXPECT_FALSE(f.app.save_project(f.dir.file("run.kyxanim")));
    EXPECT_TRUE(f.app.modified);
    EXPECT_TRUE(f.app.status_error);
    EXPECT_EQ(f.app.status, "Saving failed: cannot write " + f.dir.file("run.kyxanim") + " (" + std::strerror(EISDIR) + ")");
    // A disk that fills up while the project is written: the reason is said too.
    {
        testsupport::FileSizeLimit limit(16);
        EXPECT_FALSE(f.app.save_project(f.dir.file("walk.kyxanim")));
    }
    EXPECT_EQ(f.app.status,
              "Saving failed: writing " + f.dir.file("walk.kyxanim") + " failed (" + std::strerror(EFBIG) + ")");
    EXPECT_EQ(f.app.project_path, f.dir.file("walk.kyxanim"));
    EXPECT_EQ(slurp(f.dir.file("walk.kyxanim")), before);
    EXPECT_EQ(testsupport::folder_entries(f.dir.path()),
              (std::vector<std::string>{"animator.cfg", "run.kyxanim", "walk.kyxanim"}));
    f.asked = 0;
    f.answer = DiscardAnswer::cancel;
    EXPECT_FALSE(f.app.confirm_discard(AFTER_QUIT, ""));
    EXPECT_EQ(f.asked, 1);
}

TEST(AnimProject, OpenSelectsFirstAnimationAndEmptiesHistory) {
    ProjectFixture f;
    ASSERT_TRUE(f.app.save_project(f.dir.file("one.kyxanim")));
    App other;
    ASSERT_TRUE(other.save_project(f.dir.file("none.kyxanim")));
    f.app.add_animation();
    EXPECT_FALSE(f.app.open_project(f.dir.file("missing.kyxanim")));
    EXPECT_TRUE(f.app.modified);  // the document stays
    ASSERT_TRUE(f.app.open_project(f.dir.file("one.kyxanim")));
    EXPECT_EQ(f.app.sel_anim, 0);
    EXPECT_TRUE(f.app.undo.empty());
    EXPECT_FALSE(f.app.modified);
    EXPECT_EQ(f.app.status, "Opened one.kyxanim: 1 animations, 0 images");
    EXPECT_EQ(f.app.recent.front(), f.dir.file("one.kyxanim"));
    u64 rev = f.app.revision;
    ASSERT_TRUE(f.app.open_project(f.dir.file("none.kyxanim")));
    EXPECT_EQ(f.app.sel_anim, -1);
    EXPECT_GT(f.app.revision, rev);  // ids never repeat
}

// A project file cut short opens with what it holds, the status says it may be cut, and nothing
// is written until the user saves: the file stays as it was, and the project counts as unchanged.
TEST(AnimProject, ACutProjectOpensAndSaysSo) {
    ProjectFixture f;
    App& a = f.app;
    Project p;
    p.animations = {make_animation("walk", ""), make_animation("run", "")};
    p.animations[0].cels[0][0] = {make_cel(0, 4), make_cel(0, 5)};
    p.animations[1].cels[0][0] = {make_cel(0, 6), make_cel(0, 7), make_cel(0, 8)};
    std::string error;
    ASSERT_TRUE(save_project_file(f.dir.file("walk.kyxanim"), p, error)) << error;
    std::string const whole = slurp(f.dir.file("walk.kyxanim"));
    std::string const second = "run";
    struct Case {
        char const* name;
        size_t cut;
        std::string note;  // the end of the status
        size_t cels;       // read of the second animation
    };
    size_t const last_cel = whole.rfind("\ncel ") + 1;  // the second animation's last cel line
    int const line = int(std::count(whole.begin(), whole.begin() + long(last_cel), '\n')) + 1;
    Case const cases[] = {
        {"after a cel line", last_cel,
         "; line " + std::to_string(line - 1) + ": the file ends inside animation \"" + second + "\": it may be cut", 2},
        {"inside a cel line", whole.find(" y=", last_cel) + 2,
         "; line " + std::to_string(line) + ": the file ends inside animation \"" + second + "\": it may be cut", 3},
        {"inside a cel line that does not read", whole.find(" ticks=", last_cel) + 3,
         "; line " + std::to_string(line) + ": the file ends inside animation \"" + second + "\": it may be cut", 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const cut = whole.substr(0, c.cut);
        ASSERT_TRUE(testsupport::write_text(f.dir.file("cut.kyxanim"), cut));
        ASSERT_TRUE(a.open_project(f.dir.file("cut.kyxanim")));
        EXPECT_EQ(a.status, "Opened cut.kyxanim: 2 animations, 0 images" + c.note);
        EXPECT_TRUE(a.status_error);
        ASSERT_EQ(a.project.animations.size(), 2u);
        EXPECT_EQ(a.project.animations[1].cels[0][0].size(), c.cels);
        EXPECT_FALSE(a.modified);
        EXPECT_TRUE(a.confirm_discard(AFTER_QUIT, ""));  // a quit does not save it
        EXPECT_EQ(slurp(f.dir.file("cut.kyxanim")), cut);
    }
    ASSERT_TRUE(a.open_project(f.dir.file("walk.kyxanim")));
    EXPECT_EQ(a.status, "Opened walk.kyxanim: 2 animations, 0 images");
    EXPECT_FALSE(a.status_error);
}

TEST(AnimProject, DialogErrorsAndExportFolder) {
    ProjectFixture f;
    f.app.after_save = AFTER_QUIT;
    f.finish(2, {}, true);
    EXPECT_EQ(f.app.after_save, AFTER_NOTHING);
    EXPECT_EQ(f.app.status.rfind("The file dialog failed: ", 0), 0u);
    f.finish(6, {"/exports"});
    EXPECT_EQ(f.app.export_dir, "/exports/");
    f.finish(6, {"C:\\out\\"});
    EXPECT_EQ(f.app.export_dir, "C:\\out\\");
    std::string const a = f.dir.file("a.png"), b = f.dir.file("b.png");
    ASSERT_TRUE(testsupport::write_text(a, "") && testsupport::write_text(b, ""));
    f.finish(3, {a, b});
    EXPECT_TRUE(f.app.drop_popup);
    EXPECT_EQ(f.app.drop_files, (std::vector<std::string>{a, b}));
}

TEST(AnimProject, DropOrder) {
    ProjectFixture f;
    f.app.dropped = {"/x/a.png", "/x/notes.txt", "/x/b.kyxanim", "/x/c.png"};
    f.app.handle_drop();
    EXPECT_EQ(f.asked, 1);             // the project question comes first
    EXPECT_FALSE(f.app.drop_popup);    // and the PNG is not offered
    EXPECT_TRUE(f.app.dropped.empty());

    f.app.dropped = {"/x/notes.txt"};
    f.app.handle_drop();
    EXPECT_EQ(f.app.status, "Only PNG images and .kyxanim projects can be dropped here");
    EXPECT_TRUE(f.app.status_error);

    f.app.dropped = {"/x/a.png", "/x/B.PNG"};
    f.app.handle_drop();
    EXPECT_TRUE(f.app.drop_popup);
    f.app.drop_popup_flag = true;
    f.app.dropped = {"/x/a.png", "/x/c.png"};
    f.app.handle_drop();
    EXPECT_EQ(f.app.drop_files, (std::vector<std::string>{"/x/a.png", "/x/B.PNG", "/x/c.png"}));
}

}  // namespace
