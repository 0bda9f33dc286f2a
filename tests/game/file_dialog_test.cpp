// What SDL's file-dialog callback is given, read as chosen paths, a cancel or a failure: the
// lists themselves, then the same answers as SDL's zenity dialog hands them over; and the end
// of the dialogs still open when a program ends, with a dialog that ends while it is looked at
// and a process that takes the number of one that ended.
#include "game/file_dialog.h"

#include "sdl_support.h"
#include "support/stand_in_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <linux/sched.h>

extern char** environ;

// A race put into this test program at the moment it matters: while a ProcRace is armed, the
// reads of one process's /proc file go through `race_read`, which ends that process (and waits
// for it) right before a read, or right after the read that found the file's end; it can also
// start another process with the number the ended one had. It stands in for the C library's
// read, which the C++ library's file streams call too; every other read passes straight to the
// system.
namespace {

enum class RaceAt { before_read, after_end };

struct RaceState {
    std::atomic<bool> armed{false};
    pid_t pid = 0;
    std::string file;  // "/proc/PID/stat" or "/proc/PID/cmdline"
    RaceAt at = RaceAt::before_read;
    bool take_number = false;  // start a process with the number of the one that ended
    pid_t taker = 0;           // that process, when it started
    int taker_error = 0;       // why it did not
} g_race;

ssize_t system_read(int fd, void* buf, size_t count) { return ssize_t(syscall(SYS_read, fd, buf, count)); }

bool race_file(int fd) {
    char link[64], target[256];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 && g_race.file == std::string(target, size_t(n));
}

// Ends the armed process and waits for it, so that its /proc files fail with ESRCH; then, when
// asked, starts a process that waits for a signal, with the same number (clone3 with set_tid,
// which needs CAP_SYS_ADMIN or CAP_CHECKPOINT_RESTORE).
void end_the_process() {
    g_race.armed = false;
    kill(g_race.pid, SIGKILL);
    waitpid(g_race.pid, nullptr, 0);
    if (!g_race.take_number) return;
    pid_t tid = g_race.pid;
    clone_args args{};
    args.exit_signal = SIGCHLD;
    args.set_tid = reinterpret_cast<unsigned long>(&tid);
    args.set_tid_size = 1;
    long r = syscall(SYS_clone3, &args, sizeof args);
    if (r == 0) {
        for (;;) pause();
    }
    if (r > 0)
        g_race.taker = pid_t(r);
    else
        g_race.taker_error = errno;
}

ssize_t race_read(int fd, void* buf, size_t count) {
    if (!g_race.armed || !race_file(fd)) return system_read(fd, buf, count);
    if (g_race.at == RaceAt::before_read) end_the_process();
    ssize_t n = system_read(fd, buf, count);
    if (g_race.armed && g_race.at == RaceAt::after_end && n == 0) end_the_process();
    return n;
}

// Arms the race on the file `file` ("stat" or "cmdline") of `pid`, a child of this process.
struct ProcRace {
    ProcRace(pid_t pid, char const* file, RaceAt at, bool take_number = false) {
        g_race.pid = pid;
        g_race.file = "/proc/" + std::to_string(pid) + "/" + file;
        g_race.at = at;
        g_race.take_number = take_number;
        g_race.taker = 0;
        g_race.taker_error = 0;
        g_race.armed = true;
    }
    ~ProcRace() { g_race.armed = false; }
    bool happened() const { return !g_race.armed; }
};

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t count) { return race_read(fd, buf, count); }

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
            SDL_CleanupTLS();  // the error's buffer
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

// The dialog threads that called back and have ended since the count was last taken: the
// count goes up after the thread's start routine, SDL's, has returned.
std::atomic<int> g_threads_ended{0};
struct ThreadEnd {
    bool armed = false;
    ~ThreadEnd() {
        if (armed) ++g_threads_ended;
    }
};
int threads_ended() { return g_threads_ended.exchange(0); }

void SDLCALL collect(void* userdata, char const* const* filelist, int) {
    std::unique_ptr<Request> req(static_cast<Request*>(userdata));
    DialogAnswer a = read_dialog_answer(filelist);
    deliver_dialog_answer(req->round, [&] {
        std::lock_guard<std::mutex> lock(req->to->mutex);
        req->to->delivered.push_back(std::move(a));
    });
    // Made after the answer was delivered, so that it ends before what that made for the thread.
    thread_local ThreadEnd end;
    end.armed = true;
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
// message. Ending the dialogs, as a program does before SDL quits, waits until the threads of
// the answered dialogs have ended.
TEST(FileDialogAnswer, ThroughSdlsZenityDialog) {
    StandInDialog dialog;
    gametest::SdlSession sdl(SDL_INIT_VIDEO);
    threads_ended();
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
    EXPECT_EQ(end_file_dialogs(), 0);
    EXPECT_EQ(threads_ended(), n);
}

// Ending the dialogs ends the zenity processes of the open ones and nothing else this program
// started, not even a zenity that shows no file dialog; it returns once their threads have
// answered and ended. Their late answers are dropped, and a dialog opened afterwards answers
// again.
TEST(FileDialogEnd, EndsTheOpenDialogsAndDropsTheirAnswers) {
    StandInDialog dialog;
    gametest::SdlSession sdl(SDL_INIT_VIDEO);
    threads_ended();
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
    EXPECT_EQ(threads_ended(), 2);
    EXPECT_FALSE(testsupport::process_running(first));
    EXPECT_FALSE(testsupport::process_running(second));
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
    EXPECT_EQ(threads_ended(), 1);
}

// A zenity file selection that this process starts itself (the stand-in, a script, so that
// its arguments begin with its interpreter's), once it shows and waits for its answer; 0 when
// it did not start.
pid_t start_own_dialog(StandInDialog const& dialog) {
    pid_t pid = 0;
    char const* args[] = {"zenity", "--file-selection", "--title=Open", nullptr};
    if (posix_spawnp(&pid, "zenity", nullptr, nullptr, const_cast<char**>(args), environ) != 0) return 0;
    for (size_t n = 0; pid_t shown = dialog.wait_shown(n); ++n)
        if (shown == pid) return pid;
    return 0;
}

// A dialog process that ends while end_file_dialogs reads its /proc files, between their open
// and a read (the read then fails with ESRCH, which the C++ library's streams threw as
// std::ios_base::failure): it has ended, so it counts as no dialog, nothing is thrown, and the
// dialogs that are still there are ended as before.
TEST(FileDialogEnd, ADialogThatEndsWhileItIsLookedAtHasEnded) {
    StandInDialog dialog;
    for (char const* file : {"stat", "cmdline"}) {
        SCOPED_TRACE(file);
        pid_t const racing = start_own_dialog(dialog), other = start_own_dialog(dialog);
        ASSERT_NE(racing, 0);
        ASSERT_NE(other, 0);
        int ended = -1;
        bool happened = false;
        {
            ProcRace race(racing, file, RaceAt::before_read);
            EXPECT_NO_THROW(ended = end_file_dialogs());
            happened = race.happened();
        }
        EXPECT_TRUE(happened) << "end_file_dialogs did not read /proc/" << racing << "/" << file;
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(testsupport::wait_stopped(other, 5000));
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    }
}

// The signal goes through the process handle taken before the process was looked at: when the
// dialog ends right after it was found to be one (after its cmdline was read to its end) and
// another process takes its number at once, that other process gets no signal, and nothing was
// ended. Where this process may not choose a new process's number, the case cannot be made.
TEST(FileDialogEnd, AProcessThatTookTheNumberOfAnEndedDialogIsNotSignalled) {
    StandInDialog dialog;
    pid_t racing = 0, taker = 0;
    int ended = -1, taker_error = EEXIST;
    // Another process of the machine may take the number first (EEXIST): then again.
    for (int attempt = 0; attempt < 5 && taker == 0 && taker_error == EEXIST; ++attempt) {
        racing = start_own_dialog(dialog);
        ASSERT_NE(racing, 0);
        ProcRace race(racing, "cmdline", RaceAt::after_end, true);
        EXPECT_NO_THROW(ended = end_file_dialogs());
        ASSERT_TRUE(race.happened()) << "end_file_dialogs did not read /proc/" << racing << "/cmdline to its end";
        taker = g_race.taker;
        taker_error = g_race.taker_error;
    }
    if (taker == 0)
        GTEST_SKIP() << "no process could be started with the number " << racing
                     << " of the ended dialog (clone3 with set_tid: " << std::strerror(taker_error) << ")";
    EXPECT_EQ(taker, racing);
    EXPECT_TRUE(testsupport::process_running(taker)) << "the process that took the dialog's number was signalled";
    EXPECT_EQ(ended, 0);
    kill(taker, SIGKILL);
    waitpid(taker, nullptr, 0);
}

}  // namespace
