// Saves and opens through the editor's own loop that could lose a file or an edit: Save as under a
// name the extension is added to, Ctrl+S over the project's file after another program saved it,
// and an Open dialog answered after further edits.
#include "support/animator_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using namespace anim;
using animtest::AnimatorHarness;

// The editor in its window, asking and opening dialogs as for the user, through the seams.
struct SaveLoop {
    AnimatorHarness h;
    std::vector<int> dialogs;
    std::vector<std::string> asked;        // save questions
    std::vector<std::string> asked_discard;
    SaveAnswer answer = SaveAnswer::cancel;
    std::vector<DiscardAnswer> discard_answers;
    std::function<void()> while_asked;  // runs while the save question is open

    SaveLoop() {
        h.app.test_run = false;
        h.app.open_dialog = [this](int kind) { dialogs.push_back(kind); };
        h.app.ask_save = [this](SaveCheck const& check) {
            asked.push_back(check.question);
            if (while_asked) while_asked();
            return answer;
        };
        h.app.ask_discard = [this](std::string const& text) {
            asked_discard.push_back(text);
            DiscardAnswer a = discard_answers.empty() ? DiscardAnswer::cancel : discard_answers.front();
            if (!discard_answers.empty()) discard_answers.erase(discard_answers.begin());
            return a;
        };
    }
    void edit() {
        h.app.add_animation();
        h.app.rename_anim = -1;  // the new animation's name field would take the keys
    }
    void ctrl(SDL_Keycode key, SDL_Scancode code) { h.sdl_key(key, code, SDL_KMOD_LCTRL); }
    // A dialog's choice as SDL's callback gives it, from a thread of its own; then a pass of the
    // loop, which acts on it.
    void choose(int kind, std::string const& path) {
        std::thread([&] {
            char const* list[] = {path.c_str(), nullptr};
            App::dialog_done(new DialogRequest{&h.app, kind}, list, 0);
        }).join();
        h.frames(1);
    }
};

// A project of `animations` animations saved at `path` by another window of the editor.
void saved_elsewhere(std::string const& path, int animations) {
    App other;
    for (int i = 0; i < animations; ++i) other.add_animation();
    ASSERT_TRUE(other.save_project(path)) << other.status;
}

size_t animations_in(std::string const& path) {
    Project p;
    std::string error;
    EXPECT_TRUE(load_project_file(path, p, error, nullptr)) << error;
    return p.animations.size();
}

// Ctrl+S of a new project, the name typed without its extension: the dialog asked about "other",
// so the editor asks about other.kyxanim before it replaces it.
TEST(AnimSave, SaveAsAsksBeforeReplacingTheFileItsExtensionNames) {
    for (SaveAnswer answer : {SaveAnswer::cancel, SaveAnswer::replace}) {
        SCOPED_TRACE(save_answer_label(answer));
        SaveLoop s;
        ASSERT_TRUE(s.h.ok);
        std::string const other = s.h.dir.file("other.kyxanim");
        saved_elsewhere(other, 3);
        s.edit();
        s.ctrl(SDLK_S, SDL_SCANCODE_S);
        ASSERT_EQ(s.dialogs, std::vector<int>{2});
        s.answer = answer;
        s.choose(2, s.h.dir.file("other"));
        EXPECT_EQ(s.asked, std::vector<std::string>{other + " already exists. Replace it?"});
        bool const replaced = answer == SaveAnswer::replace;
        EXPECT_EQ(animations_in(other), replaced ? 1u : 3u);
        EXPECT_EQ(s.h.app.modified, !replaced);
        EXPECT_EQ(s.h.app.project_path, replaced ? other : "");
        if (!replaced) {
            EXPECT_EQ(s.h.app.status, "Not saved: " + other + " kept");
        }
    }
}

// Another window saves the open project; Ctrl+S then says so and asks. Cancel keeps their file,
// Save as opens the save dialog, Replace writes ours; a change while the question is open is
// caught by the write, which keeps the newest file.
TEST(AnimSave, CtrlSOverAProjectAnotherProgramSavedAsks) {
    struct Case {
        SaveAnswer answer;
        bool later;
        size_t animations;  // in the file afterwards
        std::vector<int> dialogs;
    } const cases[] = {
        {SaveAnswer::cancel, false, 3, {}},
        {SaveAnswer::save_as, false, 3, {2}},
        {SaveAnswer::replace, false, 2, {}},
        {SaveAnswer::replace, true, 4, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(save_answer_label(c.answer)) + (c.later ? " after a later change" : ""));
        SaveLoop s;
        ASSERT_TRUE(s.h.ok);
        std::string const p = s.h.dir.file("p.kyxanim");
        saved_elsewhere(p, 1);
        ASSERT_TRUE(s.h.app.open_project(p));
        s.edit();
        saved_elsewhere(p, 3);
        s.answer = c.answer;
        if (c.later) s.while_asked = [&] { saved_elsewhere(p, 4); };
        s.ctrl(SDLK_S, SDL_SCANCODE_S);
        ASSERT_EQ(s.asked.size(), 1u);
        EXPECT_EQ(s.asked[0].rfind(p + " has changed since it was opened or saved here", 0), 0u) << s.asked[0];
        EXPECT_EQ(animations_in(p), c.animations);
        EXPECT_EQ(s.dialogs, c.dialogs);
        EXPECT_EQ(s.h.app.modified, c.answer != SaveAnswer::replace || c.later);
        if (c.later) {
            EXPECT_EQ(s.h.app.status, "Saving failed: writing " + p + " failed (it changed after it was checked)");
        } else if (c.answer == SaveAnswer::cancel) {
            EXPECT_EQ(s.h.app.status, "Not saved: " + p + " kept");
        }
        // Saved, the next Ctrl+S asks nothing.
        if (c.answer == SaveAnswer::replace && !c.later) {
            s.edit();
            s.ctrl(SDLK_S, SDL_SCANCODE_S);
            EXPECT_EQ(s.asked.size(), 1u);
            EXPECT_EQ(animations_in(p), 3u);
        }
    }
}

// Ctrl+O answered "Don't save" opens the Open dialog; edits made while it is open are not dropped
// by its answer unasked, and without them the file opens without a second question.
TEST(AnimSave, EditsAfterTheQuestionAreNotDroppedByTheOpenDialog) {
    for (bool edited : {true, false}) {
        SCOPED_TRACE(edited ? "edited while the dialog is open" : "no edit since");
        SaveLoop s;
        ASSERT_TRUE(s.h.ok);
        std::string const p = s.h.dir.file("p.kyxanim");
        saved_elsewhere(p, 3);
        s.edit();
        s.discard_answers = {DiscardAnswer::dont_save, DiscardAnswer::cancel};
        s.ctrl(SDLK_O, SDL_SCANCODE_O);
        ASSERT_EQ(s.dialogs, std::vector<int>{1});
        if (edited) s.edit();
        s.choose(1, p);
        EXPECT_EQ(s.asked_discard.size(), edited ? 2u : 1u);
        EXPECT_EQ(s.h.app.project.animations.size(), edited ? 2u : 3u);
        EXPECT_EQ(s.h.app.modified, edited);
    }
}

}  // namespace
