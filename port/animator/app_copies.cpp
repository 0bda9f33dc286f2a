// Editable PNG copies of game frames.
#include "animator/animator.h"

namespace anim {

void App::convert_to_png(int /*image_id*/) {}

void App::convert_anim_rom_images() {}

}  // namespace anim
