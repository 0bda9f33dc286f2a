/*
 * Sets up write failure handling, then returns the game's exit code.
 */
#include "board/replacefile.h"
#include "game/shell.h"

int main(int argc, char** argv) {
    // Must precede run_game, which may write files.
    fail_writes_past_file_size_limit();
    return run_game(argc, argv);
}
