// The sound chips stepped one cycle at a time, as straightforwardly as they are described: the
// oracles that the span runners of Pokey, Tms5220 and SoundChips are compared with.
#pragma once

#include "board/soundchips.h"

namespace reference {

// One POKEY clock.
void pokey_step(Pokey& p);
// The speech chip's chip-clock accumulator over one cycle: acc += ratio, a clock per whole 1.
int tms_cycle(double ratio, double& acc);
// The chips run to `target` one cycle at a time (POKEYs by pokey_step, the speech chip by
// step_cycle), sampling every 32 cycles through mix_sample.
void sync(SoundChips& c, u64 target);

}  // namespace reference
