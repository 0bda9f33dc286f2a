// A stand-in for zenity, the program through which SDL shows its file dialogs where no desktop
// portal answers, so that a test gets its answers through SDL's own dialog path. While one
// lives it is first on PATH (this process's and SDL's copy of the environment) and SDL's dialog
// driver is zenity. Each dialog it shows waits until the test lets it answer (answer(), or
// answer_at_once()), at most 30 s, and then does as zenity does: Cancel exits with 1 writing
// nothing, a failure exits with 2, a choice writes the paths one per line.
#pragma once

#include "support/files.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class StandInDialog {
public:
    StandInDialog();
    // Ends the dialogs still waiting and puts PATH and the driver hint back.
    ~StandInDialog();
    StandInDialog(StandInDialog const&) = delete;
    StandInDialog& operator=(StandInDialog const&) = delete;

    // What the next answers are.
    void will_cancel();
    void will_fail();
    void will_choose(std::vector<std::string> const& paths);
    // Lets one waiting dialog answer; from now on every dialog answers as soon as it shows.
    void answer();
    void answer_at_once();

    // The dialogs shown so far, in order.
    std::vector<pid_t> shown() const;
    // Waits up to 10 s for the dialog number `n` (0 the first) to show; its process id, or 0.
    pid_t wait_shown(size_t n = 0) const;
    // The arguments each dialog was started with, one line per dialog.
    std::string arguments() const;

private:
    TempDir dir_;
    std::string old_path_;
};

// True while `pid` runs (a process that ended but was not yet waited for does not run).
bool process_running(pid_t pid);
// Waits up to `ms` milliseconds for `pid` to stop running; true when it did.
bool wait_stopped(pid_t pid, int ms);

}  // namespace testsupport
