// File-system and process helpers for tests: temporary folders, whole-file reads and writes,
// and running python3 scripts as outside judges.
#pragma once

#include "board/types.h"

#include <functional>
#include <string>
#include <vector>

#include <signal.h>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it on
// destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    std::string const& path() const { return path_; }
    std::string file(std::string const& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The names in `dir` (not its subfolders), sorted: shows what a failed save left behind.
std::vector<std::string> folder_entries(std::string const& dir);

// Limits the size of files this process writes to `bytes` while it lives (RLIMIT_FSIZE, with
// SIGXFSZ ignored), so a write past the limit fails with EFBIG as on a full disk. The signal is
// ignored here by the test itself; run_under_size_limit leaves it to the program. The limit and
// the signal's action found are restored at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(u64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(FileSizeLimit const&) = delete;
    FileSizeLimit& operator=(FileSizeLimit const&) = delete;

private:
    u64 old_cur_, old_max_;
    struct sigaction old_action_;
};

// How a child process under a file-size limit ended, and what it wrote to its standard output
// and error (pipes, which no file-size limit applies to).
struct LimitedRun {
    int status = -1;         // the exit status, or 128 + the signal that ended it, as a shell gives it
    bool timed_out = false;  // still running at the time limit, and killed then
    std::string out, err;
};

// Runs `args` (a program and its arguments, no shell) in a child process, in the folder `cwd`
// when given, whose files may grow to at most `bytes` (RLIMIT_FSIZE, as `ulimit -f` sets it)
// with SIGXFSZ at its default action: a write past the limit ends the program (status 153)
// unless the program itself made such writes fail. After `seconds` the child and what it
// started are killed.
LimitedRun run_under_size_limit(u64 bytes, std::vector<std::string> const& args, std::string const& cwd = "",
                                int seconds = 120);
// The same for `call` run in a forked child of this process; its return is the exit status.
LimitedRun call_under_size_limit(u64 bytes, std::function<int()> const& call, int seconds = 120);

std::vector<u8> read_bytes(std::string const& path);
bool write_bytes(std::string const& path, std::vector<u8> const& bytes);
std::string read_text(std::string const& path);
bool write_text(std::string const& path, std::string const& text);

// Runs `call`, which reads the FIFO at `fifo`: true when it returns by itself within 10 s. A call
// still waiting then (a reader blocked in open) is released by opening and closing the FIFO's
// writing end, so that the test fails instead of hanging.
bool returns_despite_fifo(std::string const& fifo, std::function<void()> const& call);

// Runs `work` in a child process: how far the child's peak resident memory grew while it ran,
// in KiB, and in `ok` whether `work` returned true. -1 when the child could not be run or
// report (`ok` false then).
long child_growth_kib(std::function<bool()> const& work, bool& ok);

// Runs `program` with `args` (no shell), capturing standard output into `out` when given.
// Returns the exit status, or -1 when the program could not be run.
int run_program(std::string const& program, std::vector<std::string> const& args,
                std::string* out = nullptr);

// Runs tests/<script> with python3; the same return as run_program.
int run_python(std::string const& script, std::vector<std::string> const& args,
               std::string* out = nullptr);

// Packs `files` (paths) into the ZIP archive `zip_path` with python3's zipfile module. Each
// entry is named `prefix` + the file's base name; `deflate` chooses deflated or stored entries.
bool make_zip(std::string const& zip_path, std::vector<std::string> const& files,
              bool deflate = true, std::string const& prefix = "");

// Writes the ZIP archive `zip_path` holding the file `source` once, as one deflated entry (stored
// with a `kind` of "stored-..."), and `records` central-directory records (at most 65,535) that
// all point at that entry, record i named names[i % names.size()]. `kind` says how the records
// differ from the entry (support/repeat_zip.py): "right", "wrong" (one wrong CRC), "crcs" (each
// another wrong CRC), "sizes" (each another declared size), "methods" (record i with method i),
// "cut" (every other record's compressed size one byte short), "spread" (stored, at most 2,000
// records: record i with a local header of its own whose data begins i bytes into the entry's),
// "apart" (record i with a local header and a copy of the entry's data of its own).
bool make_repeated_zip(std::string const& zip_path, std::string const& source, int records, std::string const& kind,
                       std::vector<std::string> const& names);

}  // namespace testsupport
