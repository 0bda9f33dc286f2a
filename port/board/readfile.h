// Reading a file that a user or another file names. Only a regular file is read: a folder, a
// FIFO or a device is refused without waiting on it and is never read, and a file larger than
// the caller's limit is refused before any of it is read; a read error is reported as such,
// never taken for the end of the file. What the path is gets decided before it is opened, and
// again on a descriptor that only locates it. Where /proc is mounted the file is then opened for
// reading through that descriptor, so nothing but the regular file checked is ever opened for
// reading. Without /proc the path itself is opened again (without blocking, never as a
// controlling terminal): a FIFO or a device swapped in at that moment is then opened, though
// never read, and refused as "changed while it was opened". No open waits, not even on a regular
// file that another program holds a lease on: that one is refused with the system's reason. The
// one place every program reads such files through.
#pragma once

#include "board/types.h"

#include <string>
#include <vector>

struct FileSeen;

// Why a read was refused, for callers that treat some cases apart (a missing settings file).
enum class ReadFailure { none, missing, not_file, too_large, error };

// An open regular file, for readers that take it in pieces (archives). Closed on destruction.
class UserFile {
public:
    UserFile() = default;
    ~UserFile();
    UserFile(UserFile const&) = delete;
    UserFile& operator=(UserFile const&) = delete;

    // Opens `path` for reading. False with `reason` set ("is a folder", "not a regular file",
    // "larger than 16 MiB", "changed while it was opened", or the system's reason such as
    // "No such file or directory").
    bool open(std::string const& path, u64 max_size, std::string& reason);
    // Reads up to `size` bytes at `offset`; `got` says how many (fewer only at the end of the
    // file). False with the system's `reason` when a read fails, `got` then the bytes before it.
    bool read_at(u64 offset, void* data, size_t size, size_t& got, std::string& reason);
    // Reads the whole file; false with `reason` when a read failed or the file grew past the
    // limit since it was opened.
    bool read_all(std::vector<u8>& out, std::string& reason);

    int fd() const { return fd_; }
    u64 size() const { return size_; }
    ReadFailure failure() const { return failure_; }

private:
    int fd_ = -1;
    u64 size_ = 0;
    u64 max_ = 0;
    ReadFailure failure_ = ReadFailure::none;
};

// Reads the regular file `path` whole into `out`, at most `max_size` bytes. False with
// `reason` as UserFile::open gives it; `failure`, when given, says which case it was. `seen`,
// when given, gets the file that was read: its identity, and the size and CRC-32 of what was read.
bool read_user_file(std::string const& path, u64 max_size, std::vector<u8>& out, std::string& reason,
                    ReadFailure* failure = nullptr, FileSeen* seen = nullptr);
bool read_user_file(std::string const& path, u64 max_size, std::string& out, std::string& reason,
                    ReadFailure* failure = nullptr, FileSeen* seen = nullptr);

// A limit as the messages give it: "16 MiB", "64 KiB", "512 bytes".
std::string size_text(u64 bytes);
