// Game frames as project images and their editable PNG copies.
#include "animator/animator.h"

namespace anim {

void App::convert_to_png(int /*image_id*/) {}

void App::convert_anim_rom_images() {}

}  // namespace anim
