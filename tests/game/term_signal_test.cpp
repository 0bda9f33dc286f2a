// SIGTERM and SIGINT end a program whose frame runs for ever: the handler that was there before
// (SDL's, which asks for a quit at the next event poll) still hears the signal, and the process
// ends with the signal a few seconds later when it has not ended itself. Each case runs in a
// forked copy of the test, bounded in time.
#include "game/term_signal.h"
#include "support/bounded_run.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <csignal>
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

}  // namespace
