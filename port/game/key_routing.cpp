// The one rule for where the keyboard goes (key_routing.h).
#include "game/key_routing.h"

#include <imgui_impl_sdl3.h>
#include <imgui_internal.h>

#include <algorithm>

namespace {

// The owner of an Escape that closed a menu: no other reader sees it in that frame.
ImGuiID const ESCAPE_OWNER = ImHashStr("##key routing");

bool is_escape(SDL_Event const& e) {
    return e.type == SDL_EVENT_KEY_DOWN && e.key.key == SDLK_ESCAPE && !e.key.repeat;
}

bool listed(std::initializer_list<ImGuiWindow*> windows, ImGuiWindow const* w) {
    return w && std::find(windows.begin(), windows.end(), w) != windows.end();
}

}  // namespace

KeyRouting::KeyRouting(std::initializer_list<SDL_Keycode> kept) : kept_(kept) {}

KeyRouting::~KeyRouting() { end_watch(); }

bool KeyRouting::field_has_keyboard() { return ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput; }

bool KeyRouting::menu_open() {
    ImGuiContext const* g = ImGui::GetCurrentContext();
    if (!g || g->OpenPopupStack.Size == 0) return false;
    ImGuiWindow const* top = g->OpenPopupStack.back().Window;
    return top && !(top->Flags & ImGuiWindowFlags_Modal);
}

bool KeyRouting::question_open() {
    if (!ImGui::GetCurrentContext()) return false;
    // Between frames Active tells of the last one; within a frame WasActive does, until the
    // question is drawn again.
    ImGuiWindow const* modal = ImGui::GetTopMostPopupModal();
    return modal && (modal->Active || modal->WasActive);
}

bool KeyRouting::to_interface(SDL_Event const& e) {
    if (waiting_ && is_input(e)) {
        held_.push_back({e, e.type == SDL_EVENT_TEXT_INPUT && e.text.text ? e.text.text : ""});
        return false;
    }
    if (opens_field(e)) waiting_ = true;  // what comes after it
    if (e.type == SDL_EVENT_KEY_DOWN && std::find(kept_.begin(), kept_.end(), e.key.key) != kept_.end())
        return !e.key.repeat && field_has_keyboard();
    return true;
}

bool KeyRouting::to_program(SDL_Event const& e) {
    if (e.type == SDL_EVENT_KEY_UP) return true;  // a release ends what its press began, wherever that went
    if (field_has_keyboard() || question_open() || question_coming_) return false;
    if (!is_escape(e)) return true;
    if (menu_open()) return false;  // new_frame closes it
    if (holder_ == 0) return true;
    holder_ = 0;
    focus_home_ = true;
    return false;
}

void KeyRouting::wait_for_field(SDL_Window* window, std::function<bool(SDL_Event const&)> opens,
                                std::function<bool()> coming) {
    end_watch();
    window_ = window;
    opens_ = std::move(opens);
    coming_ = std::move(coming);
    if (window_) SDL_AddEventWatch(queued, this);
}

void KeyRouting::end_watch() {
    if (window_) SDL_RemoveEventWatch(queued, this);
    window_ = nullptr;
}

bool SDLCALL KeyRouting::queued(void* self, SDL_Event* e) {
    KeyRouting& k = *static_cast<KeyRouting*>(self);
    if (SDL_IsMainThread() && k.opens_field(*e) && !SDL_TextInputActive(k.window_)) {
        SDL_StartTextInput(k.window_);
        k.started_text_ = true;
    }
    return true;
}

bool KeyRouting::opens_field(SDL_Event const& e) const {
    return window_ && opens_ && e.type == SDL_EVENT_KEY_DOWN && e.key.windowID == SDL_GetWindowID(window_) && opens_(e);
}

bool KeyRouting::is_input(SDL_Event const& e) {
    switch (e.type) {
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP:
    case SDL_EVENT_TEXT_INPUT:
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_MOUSE_WHEEL:
        return true;
    default:
        return false;
    }
}

void KeyRouting::before_events() {
    ImGuiContext const* g = ImGui::GetCurrentContext();
    if (waiting_) {
        // Until a frame has read the key that opens the field, the field cannot be asked for.
        bool read = g && g->InputEventsQueue.Size == 0;
        if (!read || (coming_ && coming_())) return;
        waiting_ = false;
        for (Held& h : held_) {
            if (h.event.type == SDL_EVENT_TEXT_INPUT) h.event.text.text = h.text.c_str();
            ImGui_ImplSDL3_ProcessEvent(&h.event);
        }
        held_.clear();
    }
    // Text input started at that key and not taken by a field ends; a field's is ImGui's.
    if (started_text_ && window_ && !(g && g->WantTextInputNextFrame == 1)) SDL_StopTextInput(window_);
    started_text_ = false;
}

void KeyRouting::new_frame() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    cancelled_ = 0;
    if (!ImGui::IsKeyPressed(ImGuiKey_Escape, false)) return;
    bool question = question_open() && g.OpenPopupStack.back().Window == ImGui::GetTopMostPopupModal();
    if (!menu_open() && !question) return;
    if (question) cancelled_ = g.OpenPopupStack.back().PopupId;
    ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
    ImGui::SetKeyOwner(ImGuiKey_Escape, ESCAPE_OWNER, ImGuiInputFlags_LockThisFrame);
}

bool KeyRouting::cancelled(char const* title) const { return cancelled_ != 0 && ImGui::GetID(title) == cancelled_; }

void KeyRouting::give(char const* window_name) { holder_ = ImHashStr(window_name); }

void KeyRouting::give_home() { holder_ = 0; }

void KeyRouting::end_frame(ImGuiWindow* home, std::initializer_list<ImGuiWindow*> own,
                           std::initializer_list<ImGuiWindow*> keep_focus) {
    question_coming_ = false;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* focus = g.NavWindow;
    ImGuiWindow* root = focus ? focus->RootWindow : nullptr;
    bool in_home = home && focus && (focus == home || ImGui::IsWindowChildOf(focus, home, false));
    bool released = ImGui::IsMouseReleased(ImGuiMouseButton_Left);
    if (listed(own, root) && (root->Appearing || released)) {
        holder_ = root->ID;  // opened, or clicked
    } else if (focus != last_focus_ && in_home) {
        holder_ = 0;  // the interface gave home the focus (a field left with Enter)
    } else if (released && home && g.ActiveId == 0 && g.OpenPopupStack.Size == 0) {
        // A click that ended on a control taking no keys; a menu or question still open has
        // the click, and the one that closes it decides.
        holder_ = 0;
        if (!listed(keep_focus, focus)) ImGui::FocusWindow(home);
    }
    bool drawn = false;
    for (ImGuiWindow* w : own) drawn |= w && w->ID == holder_;
    if (!drawn) holder_ = 0;  // closed
    if (focus_home_ && home) {
        ImGui::FocusWindow(home);
        focus_home_ = false;
    }
    last_focus_ = g.NavWindow;
}
