// The extras: nine switches kept in extras.cfg. Five patch the main-program image with
// checked patches that refuse an image whose replaced bytes differ from the expected ones;
// two set logic flags; two are read by the debug menu.
#pragma once

#include "board/romzip.h"

#include <string>
#include <vector>

struct ExtrasSettings {
    bool dev_pause = false, point_flags = false, cut_cast = false, hex_labels = false,
         fix_subpixel = false, fix_roller = false, fix_hazard = false, fix_dir3 = false,
         fix_helmet = false;
    // The text of extras.cfg.
    std::string save() const;
    // Reads "key value" words; a value that is not a number ends the reading.
    void load(std::string const& text);
};

struct ExtrasSetting {
    char const* key;
    bool ExtrasSettings::*flag;
};
inline constexpr int EXTRAS_COUNT = 9;
extern ExtrasSetting const SETTINGS[EXTRAS_COUNT];

class Extras {
public:
    struct Patch {
        s64 offset = 0;
        std::vector<u8> found, patched;
    };
    struct PatchSet {
        std::vector<Patch> patches;
        bool built = false, usable = false, applied = false;
    };
    enum { POINT_FLAGS, CUT_CAST, FIX_ROLLER, FIX_DIR3, FIX_HELMET, PATCH_COUNT };
    static char const* const NAMES[PATCH_COUNT];

    ExtrasSettings settings;
    std::string message;  // one line per refused extra
    PatchSet sets[PATCH_COUNT];

    // Builds one extra's patches from the image as it is now.
    void build(int extra, RomSet const& rom);
    // Brings the image in line with the five patching switches and sets the two logic flags.
    void apply(RomSet& rom);
    // Hidden text of one program chip (even or odd bytes) and as the CPU reads it.
    static std::string rom_message(RomSet const& rom, int chip);
    static std::string cpu_view(RomSet const& rom);
};
