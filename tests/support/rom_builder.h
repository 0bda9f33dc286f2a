// Synthetic ROM sets for tests. The real ROM set is never used: every file is filled with a
// deterministic pattern (or zeros) so that each image byte can be predicted, and tests place
// the data their subsystem reads on top of that.
#pragma once

#include "board/romzip.h"

#include <string>
#include <vector>

namespace testsupport {

enum class Fill { pattern, zero };

// Byte i of the file in row `row` (0-based index into ROM_FILES) under the pattern fill.
u8 pattern_byte(int row, size_t i);

// The whole content of ROM file `row`, exactly its table size.
std::vector<u8> rom_file_bytes(int row, Fill fill = Fill::pattern);

// The set RomSet::load assembles from the 37 files that rom_file_bytes gives.
RomSet make_rom_set(Fill fill = Fill::pattern);

// Assembles a RomSet from 37 file contents in table order (sizes as they stand).
RomSet assemble_rom_set(std::vector<std::vector<u8>> const& files);

// Splits a set back into its 37 file contents: the inverse of assembling.
std::vector<std::vector<u8>> split_rom_set(RomSet const& set);

// Writes the 37 files of `set` into `dir` (which must exist). False with `err` on failure.
bool write_rom_folder(std::string const& dir, RomSet const& set, std::string& err);

// Row of a file name in ROM_FILES, or -1.
int rom_row(std::string const& name);

}  // namespace testsupport
