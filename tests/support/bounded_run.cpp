#include "support/bounded_run.h"

#include "support/sanitized.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

// What is kept of the output: enough for any message, little enough to print when a test fails.
constexpr size_t MAX_OUT = 4096;

// Starts `child` in a fork bounded as run_bounded says, collects what it writes to the pipe
// `out` (also its standard output and error with `capture`) and waits for it.
BoundedRun bounded(std::function<void(int out)> const& child, bool capture, int seconds, u64 memory,
                   SignalAt const* signal = nullptr) {
    BoundedRun r;
    int link[2];
    if (::pipe2(link, O_CLOEXEC) != 0) return r;
    std::fflush(nullptr);
    pid_t const pid = ::fork();
    if (pid < 0) {
        ::close(link[0]);
        ::close(link[1]);
        return r;
    }
    if (pid == 0) {
        // Its own process group, so that what it starts is killed with it.
        ::setpgid(0, 0);
        if (!BUILD_SANITIZER) {
            rlimit as{memory, memory};
            ::setrlimit(RLIMIT_AS, &as);
        }
        ::signal(SIGPIPE, SIG_DFL);
        ::close(link[0]);
        if (capture) {
            ::dup2(link[1], STDOUT_FILENO);
            ::dup2(link[1], STDERR_FILENO);
        }
        child(link[1]);
        _exit(127);
    }
    ::setpgid(pid, pid);
    ::close(link[1]);
    using clock = std::chrono::steady_clock;
    auto const start = clock::now();
    auto const deadline = start + std::chrono::seconds(seconds);
    auto signal_at = !signal ? clock::time_point::max()
                     : signal->at_latest > 0 || signal->after_output.empty() ? start + std::chrono::seconds(signal->at_latest)
                                                                             : clock::time_point::max();
    std::optional<clock::time_point> signalled;
    char buf[4096];
    for (;;) {
        if (signal && !signalled &&
            (clock::now() >= signal_at || (!signal->after_output.empty() && r.out.find(signal->after_output) != std::string::npos))) {
            ::kill(pid, signal->signal);
            signalled = clock::now();
        }
        auto const next = signalled ? deadline : std::min(deadline, signal_at);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - clock::now());
        if (clock::now() >= deadline) {
            r.timed_out = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        pollfd p{link[0], POLLIN, 0};
        int n = ::poll(&p, 1, int(std::max<long>(left.count(), 0)));
        if (n <= 0) continue;
        ssize_t got = ::read(link[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // every writer has closed its end
        r.out.append(buf, std::min(size_t(got), MAX_OUT - std::min(MAX_OUT, r.out.size())));
    }
    ::close(link[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return r;
    if (signalled) r.after_signal = std::chrono::duration<double>(clock::now() - *signalled).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return r;
}

// A sanitized program reserves more address space than any limit would let it, at its start:
// it is bounded by the sanitizer's own limit of its resident memory instead, which ends it
// with a report.
void sanitizer_memory_bound(std::vector<std::string>& vars, u64 memory) {
    std::string const name = std::string(SANITIZER_OPTIONS ? SANITIZER_OPTIONS : "") + "=";
    std::string const bound = "hard_rss_limit_mb=" + std::to_string(memory >> 20);
    for (std::string& v : vars)
        if (v.compare(0, name.size(), name) == 0) {
            v += ":" + bound;
            return;
        }
    vars.push_back(name + bound);
}

}  // namespace

BoundedRun run_bounded(std::vector<std::string> const& argv, std::vector<std::string> const& env, int seconds,
                       u64 memory) {
    return run_bounded(argv, env, seconds, memory, SignalAt{});
}

BoundedRun run_bounded(std::vector<std::string> const& argv, std::vector<std::string> const& env, int seconds,
                       u64 memory, SignalAt const& signal) {
    if (argv.empty()) return {};
    // The environment is made before the fork.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        std::string name = v.substr(0, v.find('=') + 1);
        bool replaced = false;
        for (std::string const& n : env) replaced |= n.compare(0, name.size(), name) == 0;
        if (!replaced) vars.push_back(v);
    }
    vars.insert(vars.end(), env.begin(), env.end());
    if (BUILD_SANITIZER) sanitizer_memory_bound(vars, memory);
    std::vector<char*> args, envp;
    for (std::string const& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string const& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    return bounded([&](int) { ::execvpe(args[0], args.data(), envp.data()); }, true, seconds, memory,
                   signal.signal ? &signal : nullptr);
}

BoundedRun run_bounded(std::function<std::string()> const& work, int seconds, u64 memory) {
    return bounded(
        [&](int out) {
            // The fork never goes back into the test: what it throws ends it as it ends a program.
            std::string text;
            try {
                text = work();
            } catch (...) {
                std::terminate();
            }
            for (size_t at = 0; at < text.size();) {
                ssize_t n = ::write(out, text.data() + at, text.size() - at);
                if (n <= 0) _exit(126);
                at += size_t(n);
            }
            _exit(0);
        },
        false, seconds, memory);
}

u64 address_space_in_use() {
    unsigned long long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return u64(pages) * u64(::sysconf(_SC_PAGESIZE));
}

}  // namespace testsupport
