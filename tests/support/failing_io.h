// Faults of the file system put into this test process: reads that fail part way, and a path
// swapped for another file right after it was looked at. They work by standing in for the C
// library's pread, stat and fstat in the test program (which then defines them); every call
// passes straight to the system while no fault is armed.
#pragma once

#include "board/types.h"

#include <string>

namespace testsupport {

// While it lives, pread in this process gives `bytes` more bytes in all, then fails with
// `error` (EIO: an unreadable sector).
class FailingReads {
public:
    explicit FailingReads(u64 bytes, int error = 5 /* EIO */);
    ~FailingReads();
    FailingReads(FailingReads const&) = delete;
    FailingReads& operator=(FailingReads const&) = delete;
};

// Once, right after the next stat of `path` (Call::stat) or the next fstat of any descriptor
// (Call::fstat) has returned, `replacement` is renamed over `path`: the path changes between
// a check and what follows it. Disarmed on destruction; `swapped` says whether it happened.
class SwapAfterCheck {
public:
    enum class Call { stat, fstat };
    SwapAfterCheck(Call call, std::string path, std::string replacement);
    ~SwapAfterCheck();
    SwapAfterCheck(SwapAfterCheck const&) = delete;
    SwapAfterCheck& operator=(SwapAfterCheck const&) = delete;
    bool swapped() const;
};

}  // namespace testsupport
