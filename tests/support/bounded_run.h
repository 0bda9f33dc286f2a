// Running a built program, or a piece of the test itself, in a child process bounded in time and
// memory: what waits for ever or reads without end fails its test instead of hanging it or
// exhausting the machine. In a sanitized build, whose programs reserve their shadow memory at
// start, a program's memory is bounded by its sanitizer's limit of resident memory, and a piece
// of the test only in time.
#pragma once

#include "board/types.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct BoundedRun {
    int status = -1;         // the exit status; 128 + the signal for a child killed by one
    bool timed_out = false;  // still running at the time limit, and killed then
    std::string out;         // what it wrote to standard output and error, or the text returned;
                             // the first 4 KiB of it
    double after_signal = -1;  // seconds from the SignalAt's signal to the end, -1 when none went
};

// A signal sent to the program (not to what it started) once its output holds `after_output`,
// or `at_latest` seconds after its start (when not 0) when that comes first.
struct SignalAt {
    int signal = 0;
    std::string after_output;
    int at_latest = 0;
};

// Runs `argv` (the program first, found on PATH; no shell) with `env` ("NAME=value") on top of
// this process's environment and its address space limited to `memory` bytes. After `seconds`
// the program and everything it started are killed.
BoundedRun run_bounded(std::vector<std::string> const& argv, std::vector<std::string> const& env = {},
                       int seconds = 10, u64 memory = u64(2) << 30);
// The same, sending `signal` while it runs.
BoundedRun run_bounded(std::vector<std::string> const& argv, std::vector<std::string> const& env, int seconds,
                       u64 memory, SignalAt const& signal);

// Runs `work` in a forked copy of this process, bounded the same way; `out` is the text it
// returns (what it prints goes where this process's output goes), and the status 0 once it has
// returned.
BoundedRun run_bounded(std::function<std::string()> const& work, int seconds = 10, u64 memory = u64(2) << 30);

// The address space this process has mapped now, in bytes: with what a piece of the test may
// add, the `memory` that bounds it.
u64 address_space_in_use();

}  // namespace testsupport
