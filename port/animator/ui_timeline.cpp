// The transport with playback, the timeline with its track headers and the cel menu.
#include "animator/animator.h"

namespace anim {

void App::advance_playback(float /*dt*/) {}

void App::ui_transport() {}

void App::ui_timeline() {}

}  // namespace anim
