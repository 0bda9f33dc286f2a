// The inspector and the floating tool windows.
#include "animator/animator.h"

namespace anim {

void App::ui_rom_browser() {}

void App::ui_slicer() {}

void App::ui_export() {}

void App::ui_check() {}

void App::ui_help() {}

void App::ui_drop_popup() {}

void App::open_slicer(std::string const& /*path*/) {}

void App::run_full_check() {}

}  // namespace anim
