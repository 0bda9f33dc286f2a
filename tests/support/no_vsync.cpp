#include "support/no_vsync.h"

#include "support/bounded_run.h"
#include "support/files.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace testsupport {

UnsyncedRun run_without_vsync(std::vector<std::string> const& argv, std::vector<std::string> const& env,
                              std::string const& log, int presents) {
    std::remove(log.c_str());
    std::vector<std::string> all{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", std::string("LD_PRELOAD=") + testpaths::NO_VSYNC,
                                 "KYX_NO_VSYNC=" + log, "KYX_NO_VSYNC_PRESENTS=" + std::to_string(presents),
                                 // a sanitized program takes a preloaded library after its runtime
                                 "ASAN_OPTIONS=verify_asan_link_order=0"};
    all.insert(all.end(), env.begin(), env.end());
    BoundedRun b = run_bounded(argv, all, 60, u64(4) << 30);
    UnsyncedRun r;
    r.status = b.status;
    r.timed_out = b.timed_out;
    r.out = b.out;
    std::istringstream lines(read_text(log));
    std::string what;
    u64 value = 0;
    while (lines >> what >> value) (what == "present" ? r.presents : r.waits).push_back(value);
    return r;
}

std::vector<u64> present_gaps(UnsyncedRun const& run, size_t skip) {
    std::vector<u64> gaps;
    for (size_t i = skip + 1; i < run.presents.size(); ++i) gaps.push_back(run.presents[i] - run.presents[i - 1]);
    return gaps;
}

void expect_frame_period(UnsyncedRun const& run, u64 period) {
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<u64> const gaps = present_gaps(run);
    ASSERT_GE(gaps.size(), 8u) << run.out;
    for (u64 gap : gaps) EXPECT_EQ(gap, period);
}

}  // namespace testsupport
