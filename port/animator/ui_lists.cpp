// The left panel: animations list, image library and game frames tab.
#include "animator/animator.h"

namespace anim {

void App::ui_left_panel() {}

}  // namespace anim
