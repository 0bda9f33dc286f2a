#include "game/frame_pacer.h"

#include <SDL3/SDL.h>

void FramePacer::use_vsync(SDL_Renderer* renderer) {
    paced_ = !SDL_SetRenderVSync(renderer, 1);
    if (paced_) SDL_Log("no vertical sync (%s): the window paces its frames itself", SDL_GetError());
}

void FramePacer::end_pass() {
    if (paced_) SDL_DelayNS(wait(SDL_GetTicksNS()));
}

u64 FramePacer::wait(u64 now) {
    if (due_ == 0 || now > due_ + 8 * FRAME_NS) due_ = now;
    u64 const left = due_ > now ? due_ - now : 0;
    due_ += FRAME_NS;
    return left;
}
