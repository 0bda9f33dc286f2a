// Where this checkout keeps a suite's sources and where its build put the programs the tests
// run. Each test program defines these in one file that the build generates, so that no other
// object holds a path of the checkout and the compiler cache serves them to any clone.
#pragma once

namespace testpaths {

extern char const* const TEST_DIR;          // the suite's own folder of sources
extern char const* const KYXRIDE;           // the built programs
extern char const* const KYXEDIT;
extern char const* const ANIMATORKYX;
extern char const* const TRACKERKYX;
extern char const* const GAME_PROBE;        // the game program with a stand-in main program
extern char const* const ROM_SEARCH_PROBE;  // the ROM-folder search alone
extern char const* const COUNT_HEAP_CALLS;  // counts a command's brk and madvise calls (support/tools)
extern char const* const NO_VSYNC;          // preloaded: no vertical sync, a clock only waits move
extern char const* const SLOW_SYNC;         // preloaded: a slow fsync (KYX_SLOW_SYNC_MS)

}  // namespace testpaths
