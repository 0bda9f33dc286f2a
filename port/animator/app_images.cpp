// Image files: live reload, textures and the editable copies of game frames.
#include "animator/animator.h"

namespace anim {

void App::poll_files() {}

void App::drop_textures() {}

void App::convert_to_png(int /*image_id*/) {}

void App::convert_anim_rom_images() {}

}  // namespace anim
