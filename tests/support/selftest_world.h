// What the self-test and operator screens read from the main program's ROM beyond the fonts
// and the first 40 strings GameWorld gives them: the rest of their string table.
//
// Strings 40-102 of the table at 0x5C04 (page 0x2000) read "S" and their number, drawn at
// cell row 2 + 2 (n mod 16), column 2 + 28 ((n / 16) mod 2).
#pragma once

#include "support/logic_harness.h"

namespace testsupport {

inline int selftest_string_row(int n) { return 2 + 2 * (n % 16); }
inline int selftest_string_col(int n) { return n < 40 ? 2 + 28 * (n / 16) : 2 + 28 * (n / 16 % 2); }

void place_selftest_tables(ProgramImage& image);

}  // namespace testsupport
