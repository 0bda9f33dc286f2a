// The inspector.
#include "animator/animator.h"

namespace anim {

void App::ui_inspector() {}

}  // namespace anim
