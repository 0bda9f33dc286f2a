// The test support's limits that other tests rely on: a file-size limit gives back the signal
// action it found, and a child run under a file-size limit is killed at its time bound.
#include "support/bounded_run.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using namespace testsupport;

namespace {

void on_xfsz(int) {}

}  // namespace

TEST(SupportLimits, FileSizeLimitGivesBackWhatItFound) {
    struct sigaction mine{}, before{}, during{}, after{};
    mine.sa_handler = on_xfsz;
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(sigaction(SIGXFSZ, &mine, &before), 0);
    rlimit limit_before{}, limit_after{};
    getrlimit(RLIMIT_FSIZE, &limit_before);
    {
        FileSizeLimit limit(4096);
        sigaction(SIGXFSZ, nullptr, &during);
        rlimit now{};
        getrlimit(RLIMIT_FSIZE, &now);
        EXPECT_EQ(now.rlim_cur, 4096u);
    }
    sigaction(SIGXFSZ, nullptr, &after);
    getrlimit(RLIMIT_FSIZE, &limit_after);
    sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
    EXPECT_EQ(after.sa_handler, &on_xfsz);
    EXPECT_EQ(limit_after.rlim_cur, limit_before.rlim_cur);
}

// A call that never returns, and a program whose child keeps the output open after it ended:
// both come back at the bound of one second, killed.
TEST(SupportLimits, AChildUnderAFileSizeLimitIsKilledAtItsTimeBound) {
    BoundedRun r = run_bounded(
        [] {
            LimitedRun call = call_under_size_limit(
                4096,
                [] {
                    for (;;) pause();
                    return 0;
                },
                1);
            LimitedRun program = run_under_size_limit(4096, {"sh", "-c", "sleep 100 & echo started"}, "", 1);
            return std::to_string(call.timed_out) + " " + std::to_string(call.status) + ", " +
                   std::to_string(program.timed_out) + " " + std::to_string(program.status) + " " + program.out;
        },
        30);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, "1 137, 1 0 started\n");
}
