/*
 * Replaces ROM zip extraction with a no-op that returns 0, leaving the error string untouched.
 */
#include "board/romzip.h"
int extract_rom_zips(std::string const&, std::string&) { return 0; }
