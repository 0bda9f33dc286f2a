// Saving a user file so that it is never left half written. The new contents go to a
// temporary file created exclusively beside the target under a fresh name; commit syncs it,
// gives it the target's permission bits (a new file keeps 0666 less the umask) and renames it
// over the target. A target that is a symbolic link is replaced at the link's destination, so
// the link stays a link. Any failure removes the temporary file and never touches the target.
//
// A file opened to be created (Mode::create) never replaces anything: its target is taken by its
// own name, links not followed, and the rename fails with EEXIST when anything (a link too)
// stands there by then.
//
// A caller that checked the file it replaces (as an export proves its own files) names what it
// saw with only_over: commit then compares the target with it just before the rename and keeps a
// target that changed since ("it changed after it was checked"). Such a target is the name
// itself, never followed: a link standing there, put in place before open or after, is not the
// file seen, and neither it nor its destination is replaced. A file seen with its identity
// (device and inode, as a document remembers its file) is the exception: it may be reached
// through a link, since only that very file is replaced.
//
// The messages: "cannot write PATH: REASON" when the temporary file cannot be made (or the
// target is no regular file), "write failed: PATH: REASON" for a failure after that (writing,
// syncing, renaming). Either ends in "; the old file is kept" when a regular file stood at the
// target when the save began and still stands there, untouched. A target that changed after it
// was checked gives "write failed: PATH: it changed after it was checked; it is kept as it is
// now". Where the target's folder exists but makes no new file (/proc), the reason is the
// target's own when it may not be written, else "its folder takes no new files".
#pragma once

#include "board/types.h"

#include <cstddef>
#include <string>

// A file as a caller saw it when it checked it.
struct FileSeen {
    u64 size = 0;
    u32 crc = 0;             // CRC-32 of its bytes
    bool crc_known = true;   // false: it could not be read, only its size was seen
    // Which file it was (device and inode), when known: a file put in its place is another,
    // whatever it holds.
    bool id_known = false;
    u64 device = 0, inode = 0;
};

// True when both describe the same file as it was: the same size and CRC-32 (both read), and the
// same device and inode where both know them.
bool same_file_seen(FileSeen const& a, FileSeen const& b);

// What stands at `path` (links followed) now: true when it is a regular file, with `seen` its
// identity, size and CRC-32 (crc_known false when it could not be read whole); false when nothing
// or no regular file stands there.
bool see_file(std::string const& path, FileSeen& seen);

class ReplacingFile {
public:
    // Where a failure happened: creating the temporary file, writing or syncing it, renaming it,
    // or finding the target other than the caller saw it (only_over).
    enum class Stage { none, open, write, replace, changed };
    // Whether commit replaces what stands at the target or only creates the file where nothing does.
    enum class Mode { replace, create };

    ReplacingFile() = default;
    ~ReplacingFile();  // removes the temporary file unless committed
    ReplacingFile(ReplacingFile const&) = delete;
    ReplacingFile& operator=(ReplacingFile const&) = delete;

    // Creates the temporary file for `path`; false with the "cannot write" message when it
    // cannot be created or the target exists and is not a regular file (a folder, a FIFO, a
    // device), or, to create, when anything stands at the target (EEXIST).
    bool open(std::string const& path, std::string& err, Mode mode = Mode::replace);
    // After open: commit replaces the target only while it is the regular file `seen` describes
    // (same size and CRC-32, the size alone when its bytes could not be read then, and the same
    // file where its identity is known) at the name itself, no link unless its identity is known;
    // else the target stays as it is and commit fails at Stage::changed.
    void only_over(FileSeen const& seen);
    // Appends bytes; a failure is remembered and reported by commit.
    void write(void const* data, size_t size);
    // Overwrites bytes at `offset` from the start; later writes go on at the end.
    void write_at(u64 offset, void const* data, size_t size);
    // Writes one byte at the end and takes it back: false, with the failure remembered as for a
    // write, when not even that byte fits (a file-size limit, a full disk). For callers that
    // take a long time to make what they write.
    bool writable();
    // Syncs the file and renames it over the target. False with the message of the first
    // failure since open ("write failed" after open succeeded); the target then keeps its old
    // contents and the temporary is gone.
    bool commit(std::string& err);
    // Removes the temporary file and leaves the target as it is.
    void discard();
    // After a successful commit: the file now at the target as written (its identity, its size,
    // and the CRC-32 of what write gave; crc_known false after a write_at).
    FileSeen const& written() const { return written_; }

    // The stage of the first failure and its errno (Stage::none and 0 while all went well).
    Stage failed_stage() const { return stage_; }
    int failed_errno() const { return errno_; }
    // The reason of the first failure as the messages give it ("No space left on device").
    std::string failure_reason() const;

private:
    void fail(Stage stage, int error);
    bool rename_into_place();  // false with errno set
    bool target_as_seen() const;
    std::string failure_message() const;

    int fd_ = -1;
    std::string path_;    // as the caller named it, for messages
    std::string target_;  // the file that is replaced: `path_` with its links followed
    std::string temp_;
    Stage stage_ = Stage::none;
    int errno_ = 0;
    bool existed_ = false;  // a regular file stood at the target at open
    bool folder_refused_ = false;  // the target's folder exists but made no temporary file
    Mode mode_ = Mode::replace;
    bool check_ = false;  // only_over was called: `seen_` is what the target must be
    FileSeen seen_;
    FileSeen written_;    // size and CRC-32 of the bytes appended so far, then the identity
};

// Writes `size` bytes of `data` to `path` through a ReplacingFile; the same messages. With `seen`,
// only over the file as it was seen (ReplacingFile::only_over); `wrote`, when given, gets the file
// as written (ReplacingFile::written).
bool replace_file(std::string const& path, void const* data, size_t size, std::string& err,
                  FileSeen const* seen = nullptr, FileSeen* wrote = nullptr);

// Makes a write past the process's file-size limit (RLIMIT_FSIZE, as `ulimit -f` sets it) fail
// with EFBIG, which the savers report, instead of raising SIGXFSZ, which would end the program
// with its edits unsaved. Every program calls it first thing in main.
void fail_writes_past_file_size_limit();
