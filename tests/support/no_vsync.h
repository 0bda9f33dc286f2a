// A program run on SDL's dummy drivers with the tests' no-vsync library preloaded
// (tools/no_vsync.cpp): its renderer gets no vertical sync, and its clock moves only by the
// waits it asks for, so that what a pass waits shows in that clock whatever the machine's load.
#pragma once

#include "board/types.h"

#include <string>
#include <vector>

namespace testsupport {

struct UnsyncedRun {
    int status = -1;
    bool timed_out = false;
    std::string out;            // the first 4 KiB of its output
    std::vector<u64> presents;  // the program's clock at each present, in order
    std::vector<u64> waits;     // each wait it asked for, in order
};

// Runs `argv` with `env` on top until it has presented `presents` frames, when a quit event ends
// it. The programs' own paths: nothing else of the program is changed.
UnsyncedRun run_without_vsync(std::vector<std::string> const& argv, std::vector<std::string> const& env,
                              std::string const& log, int presents = 12);

// The gaps between consecutive presents from the `skip`-th on (the first passes start the count).
std::vector<u64> present_gaps(UnsyncedRun const& run, size_t skip = 2);

// Expects the run to have ended well with every gap between its presents `period` ns long.
void expect_frame_period(UnsyncedRun const& run, u64 period);

}  // namespace testsupport
