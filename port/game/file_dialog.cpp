#include "game/file_dialog.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_init.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// They outlive every callback SDL may still make while the program exits.
std::mutex& g_dialog_mutex = *new std::mutex;
std::condition_variable& g_dialog_thread_ended = *new std::condition_variable;
// Under g_dialog_mutex: the round, the answers that came on SDL's own threads (a zenity dialog
// answers on a thread that SDL starts for it), and those threads that answered and still run.
unsigned g_dialog_round = 0;
unsigned g_thread_answers = 0;
int g_answered_threads = 0;

// How long the end of the dialogs waits for their threads: a killed dialog's thread answers at
// once, so only a thread that hangs in SDL is waited for this long.
constexpr auto THREAD_WAIT = std::chrono::seconds(3);

// Counts the thread it lives on, from its first answer until the thread ends. It is destroyed
// after the thread's start routine has returned, so SDL's code on the thread is done by then.
struct AnsweredThread {
    bool counted = false;
    void answered() {  // under g_dialog_mutex
        ++g_thread_answers;
        if (!counted) ++g_answered_threads;
        counted = true;
    }
    ~AnsweredThread() {
        if (!counted) return;
        std::lock_guard<std::mutex> lock(g_dialog_mutex);
        --g_answered_threads;
        g_dialog_thread_ended.notify_all();
    }
};

// Reads the whole file `path` of /proc into `out` with plain reads; false when it cannot be
// opened or a read fails, as a read does once the process it tells of has ended and was waited
// for (ESRCH). No exception: the programs' shutdown runs this.
bool read_proc_file(std::string const& path, std::string& out) {
    out.clear();
    int const fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buf, size_t(n));
    }
    close(fd);
    return n == 0;
}

// True when `pid` is a zenity file selection started by this process: its parent is this
// process, its name is zenity and "--file-selection" is one of its arguments (the first for
// zenity itself, the second when zenity is a script run by its interpreter). A process whose
// files cannot be read has ended: it is none.
bool is_own_zenity_dialog(char const* pid) {
    std::string const dir = std::string("/proc/") + pid;
    std::string stat, cmd;
    if (!read_proc_file(dir + "/stat", stat)) return false;
    size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    if (stat.compare(open + 1, close - open - 1, "zenity") != 0) return false;
    // After the name: " STATE PPID ...".
    char const* rest = stat.c_str() + close + 1;
    char* end = nullptr;
    while (*rest == ' ') ++rest;
    if (*rest == '\0' || *rest == 'Z' || *rest == 'X') return false;  // already ended
    long parent = std::strtol(rest + 1, &end, 10);
    if (end == rest + 1 || parent != long(getpid())) return false;
    if (!read_proc_file(dir + "/cmdline", cmd)) return false;
    for (char const* arg = cmd.c_str(); arg < cmd.c_str() + cmd.size(); arg += std::strlen(arg) + 1)
        if (std::strcmp(arg, "--file-selection") == 0) return true;
    return false;
}

// Kills the zenity file selections this process started; the number killed.
int kill_own_dialogs() {
    int ended = 0;
    DIR* procs = opendir("/proc");
    if (!procs) return 0;
    while (dirent* e = readdir(procs)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        // The process is held before it is looked at, so the signal reaches the process that
        // was checked, never another that took its number after it ended. SIGKILL, as the
        // signals that would ask it to close are blocked in it.
        int const held = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
        if (held < 0 && errno != ENOSYS) continue;  // gone already
        if (is_own_zenity_dialog(e->d_name)) {
            bool const sent = held >= 0 ? syscall(SYS_pidfd_send_signal, held, SIGKILL, nullptr, 0) == 0
                                        : kill(pid_t(pid), SIGKILL) == 0;  // a kernel without process handles
            if (sent) ++ended;
        }
        if (held >= 0) close(held);
    }
    closedir(procs);
    return ended;
}

}  // namespace

DialogAnswer read_dialog_answer(char const* const* filelist) {
    DialogAnswer a;
    if (!filelist) {
        char const* e = SDL_GetError();
        a.kind = DialogAnswer::failed;
        a.error = e && *e ? e : "unknown error";  // a failure must not pass as a cancel
        return a;
    }
    for (char const* const* p = filelist; *p; ++p)
        if (**p) a.paths.emplace_back(*p);
    a.kind = a.paths.empty() ? DialogAnswer::cancelled : DialogAnswer::chosen;
    return a;
}

unsigned file_dialog_round() {
    std::lock_guard<std::mutex> lock(g_dialog_mutex);
    return g_dialog_round;
}

bool deliver_dialog_answer(unsigned round, std::function<void()> const& hand_over) {
    std::lock_guard<std::mutex> lock(g_dialog_mutex);
    if (!SDL_IsMainThread()) {
        thread_local AnsweredThread thread;
        thread.answered();
    }
    if (round != g_dialog_round) return false;
    hand_over();
    return true;
}

int end_file_dialogs() {
    unsigned answers_before;
    {
        std::lock_guard<std::mutex> lock(g_dialog_mutex);
        ++g_dialog_round;
        answers_before = g_thread_answers;
    }
    int const ended = kill_own_dialogs();
    // Each ended dialog's thread answers once its zenity is gone, and goes on in SDL after that:
    // SDL must not be shut down under it.
    std::unique_lock<std::mutex> lock(g_dialog_mutex);
    g_dialog_thread_ended.wait_for(lock, THREAD_WAIT, [&] {
        return g_thread_answers - answers_before >= unsigned(ended) && g_answered_threads == 0;
    });
    return ended;
}
