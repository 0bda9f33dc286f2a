// The frame loop as first written, kept as the oracle of the machine's own: the host switches
// into the main-CPU fiber for every run of a slice and back, and the sound chips run cycle by
// cycle (reference::sync) at every access and at the end of every slice.
#pragma once

#include "runtime/nativemachine.h"

namespace reference {

// Makes every chip access of the machine run the chips cycle by cycle up to its cycle first.
void use_reference_chips(NativeMachine& m);
// The sound part of one slice, at once: the periodic interrupt's phase, the sound CPU's run to
// the slice's end, and the periodic interrupt when due (raised only when `periodic`).
void sound_slice(NativeMachine& m, bool periodic = true);
// One video frame, slice by slice from the host; the machine must have been reset.
void run_frame(NativeMachine& m);

}  // namespace reference
