#include "runtime/sound.h"

namespace sound {

// Registration table of this file's routines.
const Routine* sound_notes(int& count) {
    static const Routine* const table = nullptr;
    count = 0;
    return table;
}

}  // namespace sound
