// What the self-test and operator screens read from the main program's ROM beyond the fonts
// and the first 40 strings GameWorld gives them: the rest of their string table, and the
// table of the test screens' titles and the statistics pages.
//
// Strings 0-35 of the table at 0x5BBC (page 0x2000; it ends where 0x5C04 begins) read "T" and
// their number with the letters A-J for the digits (string 12: "TBC"). The statistics pages
// draw string 1 (large) at cell row 0, column 2, string 0 (small) at row 2, string 2 (large)
// at row 0, column 40, and strings 3-20 (small) as the row labels at row 4 + 2 (n - 3),
// column 2, each with its count after it and its bar on the row below; string 24 (large) at
// row 42. The test screens' titles (25, 31-33, 35; large) stand at row 44, string 34 (the
// colour-bars screen's selected object, a number after it) at row 46, all at column 2; 21-23
// and 26-30 (drawn by no screen) at row 44 too.
//
// Strings 40-102 of the table at 0x5C04 (page 0x2000) read "S" and their number, drawn at
// cell row 2 + 2 (n mod 16), column 2 + 28 ((n / 16) mod 2).
//
// Strings 1-107 of the message table 0x5CD2 (its string 0 is the attract screens', see
// game_world_sprites.h) read "M" and their number with the letters A-J for the digits 0-9
// (string 92: "MJC"), so the large font draws each as letters. The switch-settings screen's
// second page draws strings 92-101 as its labels, string 92 + i at cell row 4 + 4i, column 2,
// and at column 34 the values it picks: for the second DIP-switch byte's fields strings 80-83
// at row 8, 84-87 at row 12 and 88-91 at row 16, for the option byte's strings 102-105 at row
// 20 and 106-107 at row 24, so that a value covers the others of its field. Strings 1-79 (the
// controls test's prompts, the hints) stand at row 2 + 2 (n mod 20), column 2 + 14 (n / 20).
#pragma once

#include "support/logic_harness.h"
#include "support/text_world.h"

#include <string>
#include <vector>

namespace testsupport {

inline int selftest_string_row(int n) { return 2 + 2 * (n % 16); }
inline int selftest_string_col(int n) { return n < 40 ? 2 + 28 * (n / 16) : 2 + 28 * (n / 16 % 2); }

void place_selftest_tables(ProgramImage& image);

inline constexpr u16 SCREEN_TABLE = 0x5BBC;
inline constexpr int SCREEN_STRING_COUNT = 36;
std::string screen_string_text(int n);
int screen_string_row(int n);
inline int screen_string_col(int n) { return n == 2 ? 40 : 2; }

inline constexpr u16 MESSAGE_TABLE = 0x5CD2;
inline constexpr int MESSAGE_COUNT = 108;  // strings 0-107: the table ends where 0x5DAA begins

std::string message_text(int n);
int message_string_row(int n);
inline int message_string_col(int n) { return n < 80 ? 2 + 14 * (n / 20) : n <= 91 || n >= 102 ? 34 : 2; }
std::vector<TextString> message_strings();  // strings 1-107

}  // namespace testsupport
