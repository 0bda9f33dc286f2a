// Prints what the ROM folder search finds when run from where it lies: the candidate folders,
// one per line after "folder ", then "found " and the chosen folder. An argument names the
// working directory to search from; a second one is passed to find_roms as --roms would be.
#include "game/romsetup.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) return 2;
    for (std::string const& f : rom_folders()) std::printf("folder %s\n", f.c_str());
    std::printf("found %s\n", find_roms(argc > 2 ? argv[2] : "").c_str());
    std::printf("install %s\n", rom_install_folder().c_str());
    return 0;
}
