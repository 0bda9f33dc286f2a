#include "runtime/logic.h"

namespace logic {

// Registration table of this file's routines.
const Routine* routines_world(int& count) {
    static const Routine* const table = nullptr;
    count = 0;
    return table;
}

}  // namespace logic
