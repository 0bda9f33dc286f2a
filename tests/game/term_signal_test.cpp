// SIGTERM and SIGINT end a program whose frame runs for ever: the handler that was there before
// (SDL's, which asks for a quit at the next event poll) still hears the signal, and the process
// ends with the signal a few seconds later when it has not ended itself. Each case runs in a
// forked copy of the test, bounded in time.
#include "game/term_signal.h"

#include "board/replacefile.h"
#include "support/bounded_run.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace testsupport;

int g_heard = -1;  // where the earlier handler writes what it heard

void earlier(int sig) {
    char const c = char('0' + sig % 10);
    [[maybe_unused]] ssize_t const n = ::write(g_heard, &c, 1);
}

TEST(TermSignal, AFrameThatNeverEndsIsEndedByTheSignal) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempDir dir;
        std::string const heard = dir.file("heard");
        BoundedRun const r = run_bounded(
            [&] {
                g_heard = ::open(heard.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                std::signal(sig, earlier);
                end_on_term_signal(1);
                ::kill(::getpid(), sig);
                for (;;) ::pause();  // the frame that never ends
                return std::string();
            },
            20);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 128 + sig);
        EXPECT_EQ(read_text(heard), std::string(1, char('0' + sig % 10))) << "the earlier handler heard it";
    }
}

// A program that ends in its own way within the grace is not ended by the watcher.
TEST(TermSignal, AProgramThatQuitsInTimeEndsItsOwnWay) {
    BoundedRun const r = run_bounded(
        [&] {
            end_on_term_signal(2);
            ::kill(::getpid(), SIGTERM);
            ::usleep(200 * 1000);  // the frame loop's next poll
            return std::string("quit");
        },
        20);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "quit");
}

// The watcher ends only a program whose loop has stopped. After the signal (grace 1 s) each
// program here goes on for 2.5 s: taking its events, saving through the replace-file helper,
// or showing a question; each then ends in its own way. A question answered ends the hold, and
// a loop stopped after it is ended once the grace has passed again.
TEST(TermSignal, OnlyALoopThatStoppedIsEnded) {
    auto for_a_while = [](std::function<void()> const& step) {
        for (int i = 0; i < 250; ++i) {
            step();
            ::usleep(10 * 1000);
        }
    };
    struct Case {
        char const* name;
        std::function<std::string(std::string const& file)> after_start;  // sends the signal itself
        int status;
        char const* file_after;  // what the file saved over holds at the end
    } const cases[] = {
        {"taking its events",
         [&](std::string const&) {
             ::kill(::getpid(), SIGTERM);
             for_a_while(term_signal_poll);
             return std::string("quit");
         },
         0, "old"},
        {"saving",
         [&](std::string const& file) {
             ReplacingFile save;
             std::string err;
             if (!save.open(file, err)) return err;
             ::kill(::getpid(), SIGTERM);
             for_a_while([] {});
             save.write("new", 3);
             return save.commit(err) ? std::string("quit") : err;
         },
         0, "new"},
        {"asking",
         [&](std::string const&) {
             TermSignalHold const asking;
             ::kill(::getpid(), SIGTERM);
             for_a_while([] {});
             return std::string("quit");
         },
         0, "old"},
        {"stopped after asking",
         [&](std::string const&) {
             {
                 TermSignalHold const asking;
                 ::kill(::getpid(), SIGTERM);
                 for_a_while([] {});
             }
             for (;;) ::pause();
             return std::string();
         },
         128 + SIGTERM, "old"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string const file = dir.file("saved");
        ASSERT_TRUE(write_text(file, "old"));
        BoundedRun const r = run_bounded(
            [&] {
                end_on_term_signal(1);
                return c.after_start(file);
            },
            20);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, c.status) << r.out;
        if (c.status == 0) {
            EXPECT_EQ(r.out, "quit");
        }
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"saved"}) << "no temporary left";
        EXPECT_EQ(read_text(file), c.file_after);
    }
}

}  // namespace
