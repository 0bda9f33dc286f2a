/*
 * Puts a shell script named zenity first on PATH and has SDL use it for file dialogs. Test and
 * script talk through files in one directory: `mode` and `paths` hold the answer, `go` and
 * `at-once` release it, `shown` and `args` record the launches. The destructor kills dialogs still
 * running and undoes the PATH and hint changes.
 */
#include "support/stand_in_dialog.h"

#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// `mode` is read only after the release, so the answer can still change while the script waits. It
// deletes `go`, which thus serves one dialog, but leaves `at-once` for later ones. After 3000
// sleeps, about 30 seconds, it goes on unreleased.
char const SCRIPT[] =
    "#!/bin/sh\n"
    "[ \"$1\" = --version ] && { echo 3.44.0; exit 0; }\n"
    "trap '' HUP INT QUIT TERM\n"  // as zenity, which SDL starts with these signals blocked
    "here=$(dirname \"$0\")\n"
    "echo $$ >> \"$here/shown\"\n"
    "echo \"$@\" >> \"$here/args\"\n"
    "n=0\n"
    "while [ ! -e \"$here/go\" ] && [ ! -e \"$here/at-once\" ] && [ $n -lt 3000 ]; do\n"
    "  sleep 0.01; n=$((n + 1))\n"
    "done\n"
    "rm -f \"$here/go\"\n"
    "case $(cat \"$here/mode\") in\n"
    "  cancel) exit 1 ;;\n"
    "  fail) echo broken >&2; exit 2 ;;\n"
    "  *) cat \"$here/paths\" ;;\n"
    "esac\n";

// SDL keeps its own copy of the environment, which setenv does not reach.
void set_path(std::string const& path) {
    setenv("PATH", path.c_str(), 1);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "PATH", path.c_str(), true);
}

}  // namespace

StandInDialog::StandInDialog() {
    std::string const script = dir_.file("zenity");
    write_text(script, SCRIPT);
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    will_cancel();
    char const* path = std::getenv("PATH");
    old_path_ = path ? path : "/usr/bin:/bin";
    set_path(dir_.path() + ":" + old_path_);
    SDL_SetHint(SDL_HINT_FILE_DIALOG_DRIVER, "zenity");
}

StandInDialog::~StandInDialog() {
    // SIGKILL, because the script ignores TERM and the other signals it traps.
    for (pid_t pid : shown())
        if (process_running(pid)) kill(pid, SIGKILL);
    set_path(old_path_);
    SDL_ResetHint(SDL_HINT_FILE_DIALOG_DRIVER);
}

void StandInDialog::will_cancel() { write_text(dir_.file("mode"), "cancel\n"); }
void StandInDialog::will_fail() { write_text(dir_.file("mode"), "fail\n"); }

void StandInDialog::will_choose(std::vector<std::string> const& paths) {
    std::string lines;
    for (auto const& p : paths) lines += p + "\n";
    // The paths go first, so a script that reads `choose` finds them in place.
    write_text(dir_.file("paths"), lines);
    write_text(dir_.file("mode"), "choose\n");
}

void StandInDialog::answer() { write_text(dir_.file("go"), ""); }
void StandInDialog::answer_at_once() { write_text(dir_.file("at-once"), ""); }

std::vector<pid_t> StandInDialog::shown() const {
    std::vector<pid_t> out;
    std::istringstream in(read_text(dir_.file("shown")));
    for (long pid; in >> pid;) out.push_back(pid_t(pid));
    return out;
}

// Waits about 10 seconds at most; 0 means that dialog n, counted from 0, did not appear.
pid_t StandInDialog::wait_shown(size_t n) const {
    for (int i = 0; i < 1000; ++i) {
        std::vector<pid_t> s = shown();
        if (s.size() > n) return s[n];
        SDL_Delay(10);
    }
    return 0;
}

std::string StandInDialog::arguments() const { return read_text(dir_.file("args")); }

bool process_running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state letter follows the parenthesised process name, which may itself contain a `)`, so
    // the last one is taken. A zombie (Z) or dead (X) process counts as stopped.
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' &&
           line[close + 2] != 'X';
}

bool wait_stopped(pid_t pid, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (!process_running(pid)) return true;
        SDL_Delay(10);
    }
    return !process_running(pid);
}

}  // namespace testsupport
