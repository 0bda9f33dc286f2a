// The pacing header stays free of the interface library: the frame loop's run state is plain
// data that the shell, its tests and the menu share.
#include "game/run_control.h"

#ifdef IMGUI_VERSION
#error "game/run_control.h pulls in the interface library's headers"
#endif
