// window_leak [leak]: what the programs do with SDL in a window test, in brief: video, audio and
// gamepads, a window with SDL's default renderer (OpenGL where the display has it, which loads
// the GL driver), text input, the system cursors and two frames drawn with a texture, then quit;
// with "leak" it first drops the only pointer to an allocation of its own. For the test of what
// the address build's window tests report.
#include <SDL3/SDL.h>

#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "leak") == 0) {
        std::vector<int>* volatile dropped = new std::vector<int>(64, 1);
        SDL_Log("dropped %d", dropped->back());
        dropped = nullptr;
    }
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMEPAD)) {
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return 2;
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (!SDL_CreateWindowAndRenderer("window_leak", 320, 240, 0, &window, &renderer)) {
        SDL_Log("window creation failed: %s", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    SDL_Log("renderer %s", SDL_GetRendererName(renderer));
    SDL_StartTextInput(window);
    std::vector<SDL_Cursor*> cursors;
    for (int c = 0; c < SDL_SYSTEM_CURSOR_COUNT; ++c) cursors.push_back(SDL_CreateSystemCursor(SDL_SystemCursor(c)));
    SDL_SetCursor(cursors[1]);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 64, 64);
    std::vector<Uint32> pixels(64 * 64, 0xFF336699u);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 64 * 4);
    for (int i = 0; i < 2; ++i) {
        SDL_SetRenderDrawColor(renderer, 40, 80, 120, 255);
        SDL_RenderClear(renderer);
        SDL_RenderTexture(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    for (SDL_Cursor* c : cursors) SDL_DestroyCursor(c);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
