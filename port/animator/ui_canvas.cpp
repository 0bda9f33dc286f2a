// The canvas with its toolbar and tools.
#include "animator/animator.h"

namespace anim {

void App::ui_canvas() {}

}  // namespace anim
