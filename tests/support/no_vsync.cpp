/*
 * Runs programs under a controlled clock and checks their timing from a log, or ends them with
 * SIGTERM and checks how they stop. The log is replayed into lists of presents, waits, idles and
 * events, and the expect functions compare those lists with the frame period. The SIGTERM helpers
 * do not add the preloaded library, so they pause and measure in ordinary seconds.
 */
#include "support/no_vsync.h"

#include "support/bounded_run.h"
#include "support/files.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sstream>

namespace testsupport {

namespace {

u64 const START_NS = 1000000000;  // the preloaded clock's start

}  // namespace

UnsyncedRun run_without_vsync(std::vector<std::string> const& argv, std::vector<std::string> const& env,
                              std::string const& log, int presents) {
    // A log left by an earlier run would otherwise be read as this run's result if the program
    // failed before writing one.
    std::remove(log.c_str());
    std::vector<std::string> all{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", std::string("LD_PRELOAD=") + testpaths::NO_VSYNC,
                                 "KYX_NO_VSYNC=" + log, "KYX_NO_VSYNC_PRESENTS=" + std::to_string(presents),
                                 // a sanitized program takes a preloaded library after its runtime
                                 "ASAN_OPTIONS=verify_asan_link_order=0"};
    all.insert(all.end(), env.begin(), env.end());
    // The 4 is widened to u64 before the shift, since 4 << 30 does not fit in an int.
    BoundedRun b = run_bounded(argv, all, 60, u64(4) << 30);
    UnsyncedRun r;
    r.status = b.status;
    r.timed_out = b.timed_out;
    r.out = b.out;
    std::istringstream lines(read_text(log));
    std::string what;
    u64 value = 0, clock = START_NS;  // the clock as the waits and presents moved it
    // A present carries the clock itself and sets it; a wait or idle carries a length and adds to
    // it. From 1000000000, a wait of 5000000 and an idle of 10000000 record an idle that ends at
    // 1015000000. Reading stops at the first pair that does not parse.
    while (lines >> what >> value) {
        if (what == "present") {
            r.presents.push_back(clock = value);
        } else if (what == "wait") {
            r.waits.push_back(value);
            clock += value;
        } else if (what == "idle") {
            r.idles.push_back({clock += value, value});
        } else if (what == "event") {
            r.events.push_back(value);
        }
    }
    return r;
}

std::vector<u64> present_gaps(UnsyncedRun const& run, size_t skip) {
    std::vector<u64> gaps;
    // With 12 presents and skip 2, i runs from 3 to 11 and gives 9 gaps. Too few presents give an
    // empty list.
    for (size_t i = skip + 1; i < run.presents.size(); ++i) gaps.push_back(run.presents[i] - run.presents[i - 1]);
    return gaps;
}

void expect_frame_period(UnsyncedRun const& run, u64 period, u64 work) {
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<u64> const gaps = present_gaps(run);
    ASSERT_GE(gaps.size(), 8u) << run.out;
    for (u64 gap : gaps) EXPECT_EQ(gap, period);
    // Without a known work time only the gaps are checked, not the waits.
    if (work == 0) return;
    // A pass presents, then waits; the passes after the last present (the quit) present nothing.
    ASSERT_GE(run.waits.size(), run.presents.size());
    // Wait i belongs to present i, and the first two passes are left out. With a period of
    // 16640000 and work of 5000000, each wait must be 11640000.
    for (size_t i = 2; i < run.presents.size(); ++i) EXPECT_EQ(run.waits[i], period - work) << "wait " << i;
}

UnsyncedRun run_alone_then_input(std::vector<std::string> const& argv, std::vector<std::string> const& env,
                                 std::string const& log) {
    std::string const events = log + ".events";
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(write_text(events, "4000 move 20 20\n"));
    std::vector<std::string> all{"KYX_NO_VSYNC_EVENTS=" + events, "KYX_NO_VSYNC_QUIT_NS=6000000000"};
    all.insert(all.end(), env.begin(), env.end());
    return run_without_vsync(argv, all, log);
}

void expect_idle_until_input(UnsyncedRun const& run) {
    EXPECT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(run.events.size(), 1u) << "the input of the run";
    // The quiet span opens 2 s after the clock's start, at 3000000000, which leaves the startup
    // drawing out of the count.
    u64 const from = START_NS + 2000000000, input = run.events[0];
    int drawn = 0;
    for (u64 p : run.presents) drawn += p >= from && p < input;
    EXPECT_LE(drawn, 1) << "presents while left alone";
    u64 waited = 0;
    // A wait that began before the span counts only for its part inside: one of 500 ms ending 200
    // ms after from adds 200 ms. A wait that ends after the input is not counted.
    for (UnsyncedRun::Idle const& w : run.idles)
        if (w.end > from && w.end <= input) waited += std::min(w.waited, w.end - from);
    EXPECT_GE(waited, (input - from) / 10 * 9) << "of " << input - from << " ns left alone, waited for events";
    std::vector<u64> after;
    for (u64 p : run.presents)
        if (p >= input) after.push_back(p);
    // Ten presents are needed because the loop below reads after[0] to after[9].
    ASSERT_GE(after.size(), 10u) << "presents after the input";
    EXPECT_LE(after[0] - input, FRAME_PERIOD_NS) << "the first present after the input";
    for (size_t i = 1; i < 10; ++i) EXPECT_EQ(after[i] - after[i - 1], FRAME_PERIOD_NS) << "gap " << i;
}

void expect_sigterm_ends_when_idle(std::vector<std::string> const& argv, std::vector<std::string> const& env) {
    std::vector<std::string> all{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    all.insert(all.end(), env.begin(), env.end());
    BoundedRun const r = run_bounded(argv, all, 30, u64(4) << 30, SignalAt{SIGTERM, "", 3});
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    // A negative time would pass the upper limit below, so it is ruled out first.
    EXPECT_GE(r.after_signal, 0);
    EXPECT_LT(r.after_signal, 2) << "seconds from SIGTERM to the end";
}

std::string sigterm_at_message_box(std::string const& program, std::string const& shown,
                                   std::vector<std::string> const& env) {
    TempDir dir;
    std::string const err = dir.file("err.txt");
    // The program runs in the background so that the shell can poll its error file and then signal
    // it; wait collects its status for the echo, 143 if SIGTERM itself ended it. Both program and
    // shown are pasted into the script, so shown must hold no single quote. If the text never
    // appears, the loop runs until the time limit.
    std::string const script = program + " 2>'" + err + "' & p=$!; until grep -qF '" + shown + "' '" + err +
                               "'; do sleep 0.1; done; sleep 1; kill -TERM $p; wait $p; echo ended $?";
    // SDL_VIDEODRIVER is unset so that an inherited dummy driver does not keep the window off the
    // virtual display.
    BoundedRun const r = run_bounded({"xvfb-run", "-a", "env", "-u", "SDL_VIDEODRIVER", "sh", "-c", script}, env, 40,
                                     u64(4) << 30);
    // The last "ended " is taken, as the program's own output may hold the same word earlier.
    size_t const at = r.out.rfind("ended ");
    return r.timed_out || at == std::string::npos ? "not ended: " + r.out : r.out.substr(at, r.out.find('\n', at) - at);
}

}  // namespace testsupport
