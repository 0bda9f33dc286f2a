#include "game/term_signal.h"

#include "board/replacefile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int const SIGNALS[2] = {SIGTERM, SIGINT};
struct sigaction g_before[2];  // what each signal did before, SDL's handler after SDL_Init
int g_wake[2] = {-1, -1};      // the handler writes the signal's number; the watcher reads it
std::atomic<unsigned> g_polls{0};            // the frame loops' passes that took their events
std::atomic<unsigned> g_polls_at_signal{0};  // g_polls when the last signal came
std::atomic<int> g_holds{0};                 // questions up

void on_signal(int sig) {
    int const saved = errno;
    struct sigaction const& before = g_before[sig == SIGINT ? 1 : 0];
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) before.sa_sigaction(sig, nullptr, nullptr);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
    }
    g_polls_at_signal = g_polls.load();
    unsigned char const c = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t const n = ::write(g_wake[1], &c, 1);
    errno = saved;
}

double seconds_now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

[[noreturn]] void end_process(int sig, int grace_seconds) {
    std::fprintf(stderr, "the program took no events %d s after signal %d; ending it\n", grace_seconds, sig);
    std::fflush(stderr);
    // The signal's own default action, so the parent sees what ended it.
    ::signal(sig, SIG_DFL);
    ::kill(::getpid(), sig);
    timespec wait{1, 0};
    ::nanosleep(&wait, nullptr);
    ::_exit(128 + sig);
}

// After a signal: until the loop takes its events, or the grace has passed with nothing held.
void watch_after(int sig, int grace_seconds) {
    unsigned const polls = g_polls_at_signal.load();
    double deadline = seconds_now() + grace_seconds;
    for (;;) {
        timespec step{0, 20 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
        if (g_polls.load() != polls) return;
        double const now = seconds_now();
        if (g_holds.load() > 0 || saves_under_way() > 0)
            deadline = now + grace_seconds;  // counted from the end of the save or the question
        else if (now >= deadline)
            end_process(sig, grace_seconds);
    }
}

void watch(int grace_seconds) {
    for (;;) {
        unsigned char sig = 0;
        ssize_t const n = ::read(g_wake[0], &sig, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return;
        watch_after(sig, grace_seconds);
    }
}

}  // namespace

void end_on_term_signal(int grace_seconds) {
    if (g_wake[0] >= 0) return;
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // The reading end blocks; the handler's write never does (a full pipe has woken the watcher).
    ::fcntl(g_wake[0], F_SETFL, 0);
    // The watcher takes no signals itself, so that they reach the program's own threads.
    sigset_t block, old;
    sigemptyset(&block);
    for (int s : SIGNALS) sigaddset(&block, s);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    std::thread(watch, grace_seconds).detach();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    for (int i = 0; i < 2; ++i) {
        struct sigaction act {};
        act.sa_handler = on_signal;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESTART;
        sigaction(SIGNALS[i], &act, &g_before[i]);
    }
}

void term_signal_poll() { ++g_polls; }

TermSignalHold::TermSignalHold() { ++g_holds; }
TermSignalHold::~TermSignalHold() { --g_holds; }
