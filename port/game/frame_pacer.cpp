/*
 * Spaces out a loop's passes and tells which need drawing. A pass calls await first, draw_needed
 * once its interface is rendered, and end_pass last. await decides whether the pass is idle,
 * draw_needed relies on that, and both await and wait move the due time that end_pass sleeps
 * towards.
 */
#include "game/frame_pacer.h"

#include "game/term_signal.h"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <atomic>
#include <cstring>

namespace {

// await clears this as it reads it, so something that keeps moving must call note_motion every
// frame.
std::atomic<bool> g_motion{false};

// A 64-bit digest of bytes, eight at a time; only for telling one picture from the next.
struct Digest {
    u64 h = 0x9E3779B97F4A7C15ull;

    void word(u64 w) {
        h ^= w * 0xC2B2AE3D27D4EB4Full;
        h = ((h << 31) | (h >> 33)) * 0x9E3779B185EBCA87ull;
    }
    // 20 bytes give two words and a last one with four bytes and the count 4 in its top byte, so
    // runs differing only in trailing zeros stay distinct.
    void bytes(void const* data, size_t size) {
        auto const* p = static_cast<unsigned char const*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            u64 w;
            std::memcpy(&w, p, 8);
            word(w);
        }
        u64 tail = size;
        std::memcpy(&tail, p, size);  // the count stays in what the tail does not cover
        word(tail ^ (u64(size) << 56));
    }
    // Hashes raw memory: use it only for types without padding, whose stray bytes could make equal
    // pictures differ.
    template <class T>
    void value(T const& v) {
        bytes(&v, sizeof v);
    }
};

u64 digest(ImDrawData const& d) {
    Digest g;
    g.value(d.DisplayPos);
    g.value(d.DisplaySize);
    g.value(d.FramebufferScale);
    for (ImDrawList const* list : d.CmdLists) {
        g.bytes(list->VtxBuffer.Data, size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        g.bytes(list->IdxBuffer.Data, size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (ImDrawCmd const& c : list->CmdBuffer) {
            g.value(c.ClipRect);
            g.value(c.TexRef._TexData);
            g.value(c.TexRef._TexID);
            g.value(c.VtxOffset);
            g.value(c.IdxOffset);
            g.value(c.ElemCount);
            g.value(c.UserCallback);
            g.value(c.UserCallbackData);
        }
    }
    return g.h;
}

// The digest covers which texture is used, not its pixels, so pending texture work is asked for
// separately.
bool textures_waiting(ImDrawData const& d) {
    if (d.Textures)
        for (ImTextureData const* t : *d.Textures)
            if (t->Status != ImTextureStatus_OK) return true;
    return false;
}

}  // namespace

// 144 Hz gives 6944444 ns; 60 Hz would give 16666666, so FRAME_NS is kept. The negated test also
// catches NaN.
u64 FramePacer::period_for(float refresh_hz) {
    if (!(refresh_hz > 0)) return FRAME_NS;
    double const refresh_ns = 1e9 / double(refresh_hz);
    return refresh_ns < double(FRAME_NS) ? u64(refresh_ns) : FRAME_NS;
}

void FramePacer::use_vsync(SDL_Renderer* renderer) {
    if (!SDL_SetRenderVSync(renderer, 1))
        SDL_Log("no vertical sync (%s): the window paces its frames itself", SDL_GetError());
    SDL_Window* window = SDL_GetRenderWindow(renderer);
    SDL_DisplayMode const* mode = window ? SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(window)) : nullptr;
    period_ = period_for(mode ? mode->refresh_rate : 0);
}

void FramePacer::await(bool busy) {
    u64 now = SDL_GetTicksNS();
    if (g_motion.exchange(false)) busy = true;
    if (busy || settle_until_ == 0) settle_until_ = now + SETTLE_NS;
    idle_ = false;
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST)) {
        settle_until_ = now + SETTLE_NS;
    } else if (now >= settle_until_) {
        // With a null event SDL leaves the event queued for the loop to take.
        idle_ = !SDL_WaitEventTimeout(nullptr, int(IDLE_NS / 1000000));
        // The time waited was no pass: the count starts afresh with this one.
        u64 const start = SDL_GetTicksNS();
        // Otherwise a 100 ms wait, about six periods, would be made up with passes that do not
        // wait.
        due_ = start + period_;
        if (!idle_) settle_until_ = start + SETTLE_NS;
    }
    term_signal_poll();
}

bool FramePacer::draw_needed(ImDrawData const* draw) {
    if (!idle_ || !draw) {
        // This picture is not hashed, so the next idle pass has nothing to compare with and draws.
        drawn_known_ = false;
        return true;
    }
    u64 const now = digest(*draw);
    if (drawn_known_ && now == drawn_ && !textures_waiting(*draw)) return false;
    drawn_ = now;
    drawn_known_ = true;
    return true;
}

void FramePacer::end_pass() { SDL_DelayNS(wait(SDL_GetTicksNS())); }

// Due at 100 ms but ended at 110: no wait, next due at 116.64. A pass ending at 112 then waits
// 4.64 ms.
u64 FramePacer::wait(u64 now) {
    if (due_ == 0 || now > due_ + 8 * period_) due_ = now;
    u64 const left = due_ > now ? due_ - now : 0;
    due_ += period_;
    return left;
}

void note_motion() { g_motion = true; }

bool interface_busy() {
    if (!ImGui::GetCurrentContext()) return false;
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b)
        if (ImGui::IsMouseDown(b)) return true;
    return ImGui::GetTopMostPopupModal() != nullptr;
}
