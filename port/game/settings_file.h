// Reading the programs' settings files. Whatever stands at a settings path is read only when it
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

// Gives the interface library the layout file at `path` (which must live as long as the
// context): the layout is read through read_settings_file, and the library saves it there. A
// refused path is not given, so that the layout is neither read nor saved this run.
void use_layout_file(std::string const& path);
