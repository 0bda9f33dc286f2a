// What SDL's file-dialog callback is given, read as chosen paths, a cancel or a failure: the
// lists themselves, then the same answers as SDL's zenity dialog hands them over; and the end
// of the dialogs still open when a program ends.
#include "game/file_dialog.h"

#include "sdl_support.h"
#include "support/stand_in_dialog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

using testsupport::StandInDialog;

TEST(FileDialogAnswer, ReadsWhatTheCallbackIsGiven) {
    char const* none[] = {nullptr};
    char const* empty_path[] = {"", nullptr};  // zenity's Cancel
    char const* two[] = {"/home/a/walk 1.png", "/home/a/walk2.png", nullptr};
    char const* with_empty[] = {"", "/home/a/b.png", nullptr};
    struct Case {
        char const* name;
        char const* const* list;
        char const* error;  // SDL's error when the callback runs
        DialogAnswer::Kind kind;
        std::vector<std::string> paths;
        std::string message;
    } const cases[] = {
        {"null list", nullptr, "no portal", DialogAnswer::failed, {}, "no portal"},
        {"null list, no error", nullptr, "", DialogAnswer::failed, {}, "unknown error"},
        {"empty list", none, "", DialogAnswer::cancelled, {}, ""},
        {"one empty path", empty_path, "", DialogAnswer::cancelled, {}, ""},
        {"two paths", two, "stale error", DialogAnswer::chosen, {two[0], two[1]}, ""},
        {"an empty path among others", with_empty, "", DialogAnswer::chosen, {with_empty[1]}, ""},
    };
    for (Case const& c : cases) {
        // SDL's error is the calling thread's; callbacks come on SDL's threads.
        DialogAnswer a;
        std::thread([&] {
            SDL_SetError("%s", c.error);
            a = read_dialog_answer(c.list);
        }).join();
        EXPECT_EQ(a.kind, c.kind) << c.name;
        EXPECT_EQ(a.paths, c.paths) << c.name;
        EXPECT_EQ(a.error, c.message) << c.name;
    }
}

// What one dialog's callback was given, collected as the programs do it.
struct Collector {
    std::mutex mutex;
    int called = 0;
    std::vector<DialogAnswer> delivered;
    size_t wait_called(int n) {
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (called >= n) return delivered.size();
            }
            SDL_Delay(10);
        }
        ADD_FAILURE() << "no answer";
        return delivered.size();
    }
};
struct Request {
    Collector* to;
    unsigned round = file_dialog_round();
};

void SDLCALL collect(void* userdata, char const* const* filelist, int) {
    std::unique_ptr<Request> req(static_cast<Request*>(userdata));
    DialogAnswer a = read_dialog_answer(filelist);
    deliver_dialog_answer(req->round, [&] {
        std::lock_guard<std::mutex> lock(req->to->mutex);
        req->to->delivered.push_back(std::move(a));
    });
    std::lock_guard<std::mutex> lock(req->to->mutex);
    ++req->to->called;
}

enum Dialog { OPEN, OPEN_MANY, SAVE, FOLDER };
void show(Dialog d, Collector& to) {
    SDL_DialogFileFilter const filters[] = {{"PNG images", "png"}};
    switch (d) {
    case OPEN: SDL_ShowOpenFileDialog(collect, new Request{&to}, nullptr, filters, 1, nullptr, false); break;
    case OPEN_MANY: SDL_ShowOpenFileDialog(collect, new Request{&to}, nullptr, filters, 1, nullptr, true); break;
    case SAVE: SDL_ShowSaveFileDialog(collect, new Request{&to}, nullptr, filters, 1, nullptr); break;
    case FOLDER: SDL_ShowOpenFolderDialog(collect, new Request{&to}, nullptr, nullptr, false); break;
    }
}

// Through SDL's own zenity dialog: Cancel reaches the callback as one empty path and reads as a
// cancel in every kind of dialog; a choice of two files, and a dialog that fails, with SDL's
// message.
TEST(FileDialogAnswer, ThroughSdlsZenityDialog) {
    StandInDialog dialog;
    gametest::SdlSession sdl(SDL_INIT_VIDEO);
    dialog.answer_at_once();
    Collector c;
    int n = 0;
    auto answer_of = [&](Dialog d) {
        show(d, c);
        ++n;
        EXPECT_EQ(c.wait_called(n), size_t(n)) << d;
        return c.delivered.empty() ? DialogAnswer{} : c.delivered.back();
    };
    for (Dialog d : {OPEN, OPEN_MANY, SAVE, FOLDER}) {
        dialog.will_cancel();
        DialogAnswer a = answer_of(d);
        EXPECT_EQ(a.kind, DialogAnswer::cancelled) << d;
        EXPECT_TRUE(a.paths.empty()) << d;
    }
    dialog.will_choose({"/tmp/a b.png", "/tmp/c.png"});
    DialogAnswer a = answer_of(OPEN_MANY);
    EXPECT_EQ(a.kind, DialogAnswer::chosen);
    EXPECT_EQ(a.paths, (std::vector<std::string>{"/tmp/a b.png", "/tmp/c.png"}));
    dialog.will_fail();
    a = answer_of(SAVE);
    EXPECT_EQ(a.kind, DialogAnswer::failed);
    EXPECT_EQ(a.error, "Could not run zenity: exit code 2");
}

// Ending the dialogs ends the zenity processes of the open ones and nothing else this program
// started, not even a zenity that shows no file dialog; their late answers are dropped, and a
// dialog opened afterwards answers again.
TEST(FileDialogEnd, EndsTheOpenDialogsAndDropsTheirAnswers) {
    StandInDialog dialog;
    gametest::SdlSession sdl(SDL_INIT_VIDEO);
    dialog.will_choose({"/tmp/late.png"});
    Collector c;
    show(OPEN, c);
    show(SAVE, c);
    pid_t first = dialog.wait_shown(0), second = dialog.wait_shown(1);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    // Two other children: a zenity asked for no file dialog, and a sleep.
    pid_t info = 0, other = 0;
    char const* info_args[] = {"zenity", "--info", nullptr};
    char const* other_args[] = {"sleep", "30", nullptr};
    ASSERT_EQ(posix_spawnp(&info, "zenity", nullptr, nullptr, const_cast<char**>(info_args), environ), 0);
    ASSERT_EQ(posix_spawnp(&other, "sleep", nullptr, nullptr, const_cast<char**>(other_args), environ), 0);
    SDL_Delay(50);

    EXPECT_EQ(end_file_dialogs(), 2);
    EXPECT_TRUE(testsupport::wait_stopped(first, 5000));
    EXPECT_TRUE(testsupport::wait_stopped(second, 5000));
    EXPECT_EQ(c.wait_called(2), 0u);  // both called back, neither answer was handed over
    EXPECT_TRUE(testsupport::process_running(info));
    EXPECT_TRUE(testsupport::process_running(other));
    kill(info, SIGKILL);
    kill(other, SIGKILL);
    waitpid(info, nullptr, 0);
    waitpid(other, nullptr, 0);

    dialog.answer_at_once();
    show(OPEN, c);
    ASSERT_EQ(c.wait_called(3), 1u);
    EXPECT_EQ(c.delivered[0].paths, std::vector<std::string>{"/tmp/late.png"});
    EXPECT_EQ(end_file_dialogs(), 0);
}

}  // namespace
