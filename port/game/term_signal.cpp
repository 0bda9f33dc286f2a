#include "game/term_signal.h"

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

void on_signal(int sig) {
    int const saved = errno;
    struct sigaction const& before = g_before[sig == SIGINT ? 1 : 0];
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) before.sa_sigaction(sig, nullptr, nullptr);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
    }
    unsigned char const c = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t const n = ::write(g_wake[1], &c, 1);
    errno = saved;
}

void watch(int grace_seconds) {
    unsigned char sig = 0;
    for (;;) {
        ssize_t const n = ::read(g_wake[0], &sig, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        return;
    }
    timespec left{grace_seconds, 0};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    std::fprintf(stderr, "still running %d s after signal %d; ending the program\n", grace_seconds, int(sig));
    std::fflush(stderr);
    // The signal's own default action, so the parent sees what ended it.
    ::signal(sig, SIG_DFL);
    ::kill(::getpid(), sig);
    timespec wait{1, 0};
    ::nanosleep(&wait, nullptr);
    ::_exit(128 + sig);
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
