// Where the ROM set is looked for and installed, the installer of picked files, and the
// first-run screen that asks the user for them. Uses nothing of the game but SDL and the ROM
// set, so the tools compile it too.
#pragma once

#include "board/romzip.h"
#include "game/frame_pacer.h"

#include <SDL3/SDL.h>

#include <mutex>
#include <span>
#include <string>
#include <vector>

// SDL's base path + "Game" ("Game" alone without a base path).
std::string rom_install_folder();
// Candidate folders in search order: B+"Game", B, B+"../Game", B+"../../Game",
// B+"../../../Game" for the base path B, then "Game" and ".".
std::vector<std::string> rom_folders();
// The same list for a given base path (null = none).
std::vector<std::string> rom_folders_from(char const* base);
// `given` when not empty, else the first usable candidate, else the install folder.
std::string find_roms(std::string const& given);
// RomSet::load, then each line the extraction from the folder's archives reported goes to the
// log ("ROM folder: " + line), whether the set loaded or not. When it did not, `err` goes on
// with those lines, the first few, after "from the folder's archives:".
bool load_rom_set(RomSet& rom, std::string const& folder, std::string& err);

// A file of the set as the installer recognises it: exact size and CRC-32.
struct RomChecksum {
    char const* name;
    u32 size;
    u32 crc;
};
inline constexpr int ROM_CHECKSUM_COUNT = 37;
// The 36 ROM files and the EEPROM image, names and sizes as the loader's ROM_FILES.
extern RomChecksum const ROM_CHECKSUMS[ROM_CHECKSUM_COUNT];

// Copies the picked files into `folder`: ZIP archives whole as "picked<N>.zip" (a fresh name,
// never replacing), loose files under the name of the row whose size and CRC-32 they match.
// Returns one line per file not installed; `installed` counts the files written.
std::string install(std::vector<std::string> const& paths, std::string const& folder, int& installed,
                    std::span<RomChecksum const> table = ROM_CHECKSUMS);

// The file dialog's result, handed from SDL's thread to the screen's.
struct Picked {
    std::mutex mutex;
    bool ready = false;
    std::vector<std::string> paths;  // empty: cancelled
    std::string error;               // the dialog failed
};
// The one record the dialog callback fills; never destroyed, so a late callback finds it.
Picked& picked_files();
// SDL_DialogFileCallback for SDL_ShowOpenFileDialog; `round` is the dialog round
// (file_dialog_round) of its opening, and the answer of a dialog ended since is dropped.
void SDLCALL on_picked(void* round, char const* const* filelist, int filter);

// One run of the setup screen, a pass per displayed frame.
class RomSetupScreen {
public:
    enum class Pass { go_on, loaded, quit };
    RomSetupScreen(SDL_Window* window, SDL_Renderer* renderer, std::string install_folder,
                   std::string shown_folder, std::string problem);
    // Events, the dialog's result, one drawn frame. When `shot` is given the frame is read
    // into a new surface before it is presented. A pass that quits ends the file dialog that
    // is still open.
    Pass pass(RomSet& roms, SDL_Surface** shot = nullptr);

    SDL_Window* window;
    SDL_Renderer* renderer;
    std::string install_folder, shown_folder, problem;
    bool waiting = false;
    float choose_button[4] = {}, quit_button[4] = {};  // x0, y0, x1, y1 as last drawn

private:
    Pass end();
};

// The first-run screen: true with `roms` loaded and `folder` = the install folder, false when
// the user quits. ImGui and its two SDL backends must be set up on window and renderer; its
// passes keep the pace of `pacer`.
bool rom_setup_screen(SDL_Window* window, SDL_Renderer* renderer, RomSet& roms, std::string& folder,
                      std::string problem, FramePacer& pacer);
