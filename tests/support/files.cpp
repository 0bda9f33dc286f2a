/*
 * Gives tests temporary folders, whole-file input and output, a file-size limit and several ways
 * to run work in a child process. The runners share one pattern: make pipes, fork, close the
 * unused ends, read the output to its end, and only then wait for the child. Reading first
 * matters, because a child blocked on a full pipe would never exit. Failures to set up a child
 * come back as a status of -1 or a result left at its defaults, not as exceptions, while the ZIP
 * makers reduce a script's exit status to true or false.
 */
#include "support/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kyx-test-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in this same buffer, so path_ is taken from it
    // afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> folder_entries(std::string const& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and an error on the way ends the list
    // early.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

FileSizeLimit::FileSizeLimit(u64 bytes) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    old_cur_ = old.rlim_cur;
    old_max_ = old.rlim_max;
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &old_action_);
    rlimit small = old;
    // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit again,
    // so the destructor could not undo a change to that one.
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit old{};
    old.rlim_cur = old_cur_;
    old.rlim_max = old_max_;
    // The limit goes back before the signal's action, so that no write meets the small limit with
    // SIGXFSZ deadly again.
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &old_action_, nullptr);
}

namespace {

// Forks a child that sets the limit and the signal's default action, then runs `child` (which
// does not return), and collects what it writes to its standard output and error. After
// `seconds` the child's process group is killed.
LimitedRun run_limited_child(u64 bytes, std::function<void()> const& child, int seconds) {
    LimitedRun r;
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return r;
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return r;
    }
    // Text still buffered in stdio would be copied by the fork, and the child's own flush would
    // then write it into the captured output.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        return r;
    }
    if (pid == 0) {
        // Its own process group, so that what it starts is killed with it.
        setpgid(0, 0);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        // The copies on descriptors 1 and 2 do not inherit O_CLOEXEC and so survive an exec. The
        // originals are closed by hand because a child that runs a function never execs.
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        // 126 means that the setup failed, 127 below that `child` came back, as it does when exec
        // fails.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        std::signal(SIGXFSZ, SIG_DFL);
        child();
        _exit(127);
    }
    // Parent and child both make this call, so the group exists before either goes on, and the
    // kill of -pid below finds it.
    setpgid(pid, pid);
    // While the parent held a writing end, its reads would never see the end of the output.
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Both pipes in one loop, so that neither fills while the other waits.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* texts[2] = {&r.out, &r.err};
    // poll skips entries with a negative descriptor, so a finished pipe is marked -1 and the loop
    // runs on until both are.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timed_out = true;
            kill(-pid, SIGKILL);
            break;
        }
        // A timeout or an interrupted poll goes back to the deadline check above.
        if (poll(fds, 2, int(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report POLLHUP without POLLIN; it must still be read to get the 0
            // that retires it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                texts[i]->append(buf, static_cast<size_t>(n));
            } else {
                fds[i].fd = -1;  // every writer has closed its end
            }
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return r;
    // A child ended by SIGXFSZ, signal 25 on common Linux systems, gives 128 + 25 = 153.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return r;
}

}  // namespace

LimitedRun run_under_size_limit(u64 bytes, std::vector<std::string> const& args, std::string const& cwd,
                                int seconds) {
    return run_limited_child(bytes, [&] {
        // Changed in the child only, so the test keeps its own working folder.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (auto const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!argv.empty() && argv[0]) execvp(argv[0], argv.data());
    }, seconds);
}

LimitedRun call_under_size_limit(u64 bytes, std::function<int()> const& call, int seconds) {
    return run_limited_child(bytes, [&] {
        int code = call();
        // _exit does not flush stdio, so without this what `call` printed could be missing from
        // the result.
        std::fflush(nullptr);
        _exit(code);
    }, seconds);
}

bool returns_despite_fifo(std::string const& fifo, std::function<void()> const& call) {
    std::mutex m;
    std::condition_variable returned;
    bool done = false;
    std::thread reader([&] {
        call();
        std::lock_guard<std::mutex> lock(m);
        done = true;
        returned.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    // The result is fixed here: a call that returns only after being released below still counts
    // as late. The predicate also covers a call that finished before the wait began.
    bool in_time = returned.wait_for(lock, std::chrono::seconds(10), [&] { return done; });
    // Repeated because one opening may not be enough: the call may not be at the FIFO at that
    // moment, when the non-blocking open fails, or may open it again later. The mutex is let go
    // meanwhile so that the thread can set `done`.
    while (!done) {
        lock.unlock();
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lock.lock();
    }
    lock.unlock();
    reader.join();
    return in_time;
}

std::vector<u8> read_bytes(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_bytes(std::string const& path, std::vector<u8> const& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings a late write error into the result; the stream's destructor would drop
    // it.
    return static_cast<bool>(out.flush());
}

std::string read_text(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_text(std::string const& path, std::string const& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

long child_growth_kib(std::function<bool()> const& work, bool& ok) {
    ok = false;
    int link[2];
    if (pipe(link) != 0) return -1;
    pid_t const pid = fork();
    if (pid < 0) {
        close(link[0]);
        close(link[1]);
        return -1;
    }
    if (pid == 0) {
        close(link[0]);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        bool const done = work();
        getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is a high-water mark, in KiB on Linux: a peak of 20000 before and 50000 after
        // reports 30000, and work that stays below the earlier peak reports 0.
        long const report[2] = {done, after.ru_maxrss - before.ru_maxrss};
        _exit(write(link[1], report, sizeof report) == sizeof report ? 0 : 1);
    }
    close(link[1]);
    long report[2] = {0, -1};
    // A child that dies before reporting closes its end of the pipe, so this read comes up short
    // instead of blocking.
    bool const read_all = read(link[0], report, sizeof report) == ssize_t(sizeof report);
    close(link[0]);
    int status = 0;
    bool const ended = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!read_all || !ended) return -1;
    ok = report[0] != 0;
    return report[1];
}

int run_program(std::string const& program, std::vector<std::string> const& args, std::string* out) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Only standard output is captured; errors still appear in the test's own output.
        dup2(pipefd[1], STDOUT_FILENO);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (auto const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    std::string captured;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) captured.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    if (out) *out = captured;
    // A program killed by a signal gives -1 here, not 128 + the signal as in LimitedRun.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_python(std::string const& script, std::vector<std::string> const& args, std::string* out) {
    std::vector<std::string> full{std::string(KYX_TESTS_ROOT) + "/" + script};
    full.insert(full.end(), args.begin(), args.end());
    return run_program("python3", full, out);
}

bool make_zip(std::string const& zip_path, std::vector<std::string> const& files, bool deflate,
              std::string const& prefix) {
    // The script's arguments go by position, so an empty prefix is still passed to keep the files
    // in their places.
    std::vector<std::string> args{zip_path, deflate ? "deflated" : "stored", prefix};
    args.insert(args.end(), files.begin(), files.end());
    return run_python("support/make_zip.py", args) == 0;
}

bool make_repeated_zip(std::string const& zip_path, std::string const& source, int records, std::string const& kind,
                       std::vector<std::string> const& names) {
    std::vector<std::string> args{zip_path, source, std::to_string(records), kind};
    args.insert(args.end(), names.begin(), names.end());
    return run_python("support/repeat_zip.py", args) == 0;
}

}  // namespace testsupport
