#include "game/file_dialog.h"

#include <SDL3/SDL_error.h>

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace {

// Both outlive every callback SDL may still make while the program exits.
std::mutex& g_dialog_mutex = *new std::mutex;
unsigned g_dialog_round = 0;  // under g_dialog_mutex

// True when `pid` is a zenity file selection started by this process: its parent is this
// process, its name is zenity and "--file-selection" is one of its arguments (the first for
// zenity itself, the second when zenity is a script run by its interpreter).
bool is_own_zenity_dialog(char const* pid) {
    std::string const dir = std::string("/proc/") + pid;
    std::ifstream stat_file(dir + "/stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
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
    std::ifstream cmd_file(dir + "/cmdline");
    std::string cmd((std::istreambuf_iterator<char>(cmd_file)), std::istreambuf_iterator<char>());
    for (char const* arg = cmd.c_str(); arg < cmd.c_str() + cmd.size(); arg += std::strlen(arg) + 1)
        if (std::strcmp(arg, "--file-selection") == 0) return true;
    return false;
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
    if (round != g_dialog_round) return false;
    hand_over();
    return true;
}

int end_file_dialogs() {
    {
        std::lock_guard<std::mutex> lock(g_dialog_mutex);
        ++g_dialog_round;
    }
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
