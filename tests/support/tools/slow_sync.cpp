// Preloaded (LD_PRELOAD) into a program by the tests of a save that a signal meets: with
// KYX_SLOW_SYNC_MS=N each fsync of a regular file writes "syncing" to standard error, then takes
// N ms more before it syncs, as on a slow disk. Without it fsync passes straight through.
#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" int fsync(int fd) {
    static auto const own = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    static long const ms = [] {
        char const* v = std::getenv("KYX_SLOW_SYNC_MS");
        return v ? std::atol(v) : 0L;
    }();
    struct stat st;
    if (ms > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char const said[] = "syncing\n";
        [[maybe_unused]] ssize_t const n = ::write(2, said, sizeof said - 1);
        timespec left{ms / 1000, (ms % 1000) * 1000000};
        while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
    return own(fd);
}
