// Writes the tests' synthetic world (GameWorld) as a ROM folder, so the four programs can be
// tried without the arcade ROM set: kyx_world <folder>, then --roms <folder>.
#include "support/game_world.h"

#include <cstdio>

int main(int argc, char** argv) {
    // An empty folder would put the files in "/"; a leading "-" is an option, none of which exist
    // (a folder of that name can be given as ./-name).
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: kyx_world <folder>\n");
        return 2;
    }
    testsupport::GameWorld world;
    std::string err;
    if (!world.write_folder(argv[1], err)) {
        std::fprintf(stderr, "kyx_world: %s\n", err.c_str());
        return 1;
    }
    std::printf("wrote the synthetic ROM set to %s\n", argv[1]);
    return 0;
}
