#include "runtime/t11rt.h"

namespace t11rt {

u16 g_patch_town_alt_base = 0x6000;
u16 g_patch_park_odd_base = 0xA000;
u16 g_patch_gravity = 12;

}  // namespace t11rt
