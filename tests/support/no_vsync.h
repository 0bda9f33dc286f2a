// A program run on SDL's dummy drivers with the tests' no-vsync library preloaded
// (tools/no_vsync.cpp): its renderer gets no vertical sync, and its clock moves only by the
// waits it asks for, so that what a pass waits shows in that clock whatever the machine's load.
#pragma once

#include "board/types.h"

#include <string>
#include <vector>

namespace testsupport {

// The game's frame period, which the passes of every program keep at the most.
constexpr u64 FRAME_PERIOD_NS = 16640000;

struct UnsyncedRun {
    int status = -1;
    bool timed_out = false;
    std::string out;            // the first 4 KiB of its output
    std::vector<u64> presents;  // the program's clock at each present, in order
    std::vector<u64> waits;     // each delay it asked for, in order
    struct Idle {
        u64 end, waited;  // the clock at the end of a wait for events, and how long it waited
    };
    std::vector<Idle> idles;
    std::vector<u64> events;  // the clock of each input event (KYX_NO_VSYNC_EVENTS) as it was pushed
};

// Runs `argv` with `env` on top until it has presented `presents` frames, when a quit event ends
// it (or as `env` sets, tools/no_vsync.cpp). The programs' own paths: nothing else of the program
// is changed.
UnsyncedRun run_without_vsync(std::vector<std::string> const& argv, std::vector<std::string> const& env,
                              std::string const& log, int presents = 12);

// The gaps between consecutive presents from the `skip`-th on (the first passes start the count).
std::vector<u64> present_gaps(UnsyncedRun const& run, size_t skip = 2);

// Expects the run to have ended well with every gap between its presents `period` ns long; with
// `work`, the time each pass took after its present (KYX_NO_VSYNC_PASS_NS), each pass's wait the
// rest of it.
void expect_frame_period(UnsyncedRun const& run, u64 period, u64 work = 0);

// Runs `argv` with `env` left alone until its clock reaches 4 s, when the mouse moves over its
// window, and ends it at 6 s; the tool's log goes to `log`.
UnsyncedRun run_alone_then_input(std::vector<std::string> const& argv, std::vector<std::string> const& env,
                                 std::string const& log);

// Expects such a run to show a program that, from 2 s after its start to the input, draws at
// most once and spends its time waiting for events; within one frame period of the input it
// draws again, and then a frame every period.
void expect_idle_until_input(UnsyncedRun const& run);

// SIGTERM at `argv` (on SDL's dummy drivers, with `env`) once it has run alone for 3 s ends it in
// its own way (status 0) within 2 s, before the watcher of its loop would.
void expect_sigterm_ends_when_idle(std::vector<std::string> const& argv, std::vector<std::string> const& env);

// Runs the shell command `program` in a real window under xvfb-run and sends it SIGTERM a second
// after its standard error holds `shown` (what it says as it shows a message box); how it ended:
// "ended STATUS" (128 + the signal for one that ended it), or the run's output when it did not.
std::string sigterm_at_message_box(std::string const& program, std::string const& shown,
                                   std::vector<std::string> const& env);

}  // namespace testsupport
