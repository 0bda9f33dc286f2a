// count_heap_calls COMMAND [ARG...]: runs the command, its output dropped, and prints how many brk
// calls (the heap growing or shrinking) and how many madvise calls (pages handed back, as a heap
// trim does for the free memory inside the heap) it and its threads and children made, as
// "BRK MADVISE", then exits with the command's status. Only these two calls stop the command: a
// seccomp filter hands them to this tracer, marked, and lets every other call through untraced.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The marks the filter gives the traced calls.
constexpr unsigned BRK = 1, MADVISE = 2;

// Traces brk and madvise, allows everything else (x86-64 only; another architecture is allowed
// untraced).
bool trace_heap_calls() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_brk, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE | BRK),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_madvise, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE | MADVISE),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: count_heap_calls COMMAND [ARG...]\n");
        return 2;
    }
    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
        raise(SIGSTOP);  // the tracer sets its options while the command waits
        if (!trace_heap_calls()) _exit(126);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return 2;
    long const options = PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK |
                         PTRACE_O_EXITKILL;
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(options)) != 0) return 2;
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    long brk_calls = 0, madvise_calls = 0;
    int result = 2;
    for (;;) {
        pid_t who = waitpid(-1, &status, __WALL);
        if (who < 0) {
            if (errno == EINTR) continue;
            break;  // no traced process left
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (who == child) result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            continue;
        }
        if (!WIFSTOPPED(status)) continue;
        int sig = WSTOPSIG(status), event = status >> 16;
        int pass = 0;
        if (sig == SIGTRAP && event == PTRACE_EVENT_SECCOMP) {
            unsigned long mark = 0;
            ptrace(PTRACE_GETEVENTMSG, who, nullptr, &mark);
            ++(mark == MADVISE ? madvise_calls : brk_calls);
        }
        else if (sig == SIGTRAP && event != 0)
            ;  // a new thread or child: it starts traced, with the filter
        else if (sig == SIGSTOP || (sig == SIGTRAP && event == 0))
            ;  // a new thread's first stop, or the trap of an exec
        else
            pass = sig;  // a signal meant for the command
        ptrace(PTRACE_CONT, who, nullptr, reinterpret_cast<void*>(static_cast<long>(pass)));
    }
    std::printf("%ld %ld\n", brk_calls, madvise_calls);
    return result;
}
