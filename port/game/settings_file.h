// Reading and writing the programs' settings files. Whatever stands at a settings path is read only when it
// is a regular file: it is opened without blocking (a FIFO without a writer would wait in open
// for ever) and checked before a byte is read, and no more than the caller's limit is read. A
// refusal goes to the log with its reason, and the caller starts with its defaults.
#pragma once

#include <cstddef>
#include <string>

enum class SettingsRead { read, missing, refused };

// Reads at most `max` bytes of the settings file `path` into `out` (emptied first). `missing`
// when nothing is there, quietly; `refused` when it is not a regular file (a FIFO, a folder, a
// device) or cannot be read, logged as "PATH: not read (REASON); the defaults are used".
SettingsRead read_settings_file(std::string const& path, size_t max, std::string& out);

// Gives the current interface context the layout file at `path`: the layout is read through
// read_settings_file, and saved through write_settings_file when the library asks for it (some
// seconds after a window moved) and when the context is destroyed; the library writes no file
// itself. A refused path is not given, so that the layout is neither read nor saved this run. A
// later call for the same context replaces the path.
void use_layout_file(std::string const& path);

// Saves `size` bytes of `data` as the settings file `path` through the replace-file helper. A
// failure is logged with the helper's message ("write failed: PATH: File too large; the old
// file is kept"), given in `err` when asked for, and false is returned.
bool write_settings_file(std::string const& path, void const* data, size_t size, std::string* err = nullptr);
