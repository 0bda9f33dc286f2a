// Where the keyboard goes: one rule for every program that draws an interface (the game, the
// tracker, the level editor, the animator), which each feeds its events and frames through a
// KeyRouting.
//  1. A text field that has the keyboard takes every key; the program acts on none of them.
//  2. Otherwise the keys go to the window that holds them: the program's home (the tracker's
//     pattern) unless the user gave them to a window with keys of its own (the tracker's
//     instrument editor) by opening it or clicking in it. Escape there gives them back home, and
//     so does a click that ends on a control taking no keys, or on home itself.
//  3. Escape while a menu is open closes that menu and does nothing else.
//  4. A key the program keeps for itself (Tab: the game's debug menu, the tracker's next
//     channel) reaches the interface only when it is pressed afresh while a field has the
//     keyboard, never as a repeat: a held key moves the keyboard into no field.
//  5. The input that follows a key opening a field for typing (the level editor's Ctrl+S) waits
//     until that field has the keyboard, or until no such field is coming, and then reaches the
//     interface in the order typed.
//  6. A modal question takes every key: the program acts on none of them, whatever holds the
//     keys, and Escape cancels the question (as its Cancel does) and does nothing else. It does
//     so from the key that asks it: what is typed after that key before the question is drawn
//     reaches the question, not the program.
// What a program draws says where keys go: its home shows note entry and the like only while
// home_holds().
#pragma once

#include <SDL3/SDL.h>
#include <imgui.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct ImGuiWindow;

class KeyRouting {
public:
    // `kept`: the keys of rule 4.
    explicit KeyRouting(std::initializer_list<SDL_Keycode> kept = {});
    ~KeyRouting();
    KeyRouting(KeyRouting const&) = delete;
    KeyRouting& operator=(KeyRouting const&) = delete;

    // Rule 1: a text field of the interface has the keyboard (false without an interface).
    static bool field_has_keyboard();
    // Rule 3: a menu (a popup that is not a modal question) is open.
    static bool menu_open();
    // Rule 6: a modal question is open (drawn in the last frame or in this one).
    static bool question_open();
    // Rules 1 and 6, for a program that reads its keys from the interface: the interface takes
    // every key now.
    static bool interface_has_keys() { return field_has_keyboard() || question_open(); }
    // Rule 6 before the question is drawn: the program asks one in the frame that follows.
    void question_coming() { question_coming_ = true; }

    // ---- events, in the order the loop polls them ----
    // Whether the interface library gets `e` now: not a kept key that rule 4 keeps from it, nor
    // input that waits for a field (rule 5), which before_events hands on later.
    bool to_interface(SDL_Event const& e);
    // Whether the program acts on input event `e` itself: not while a field has the keyboard or
    // a question is open, nor on an Escape that closes a menu or gives the keys back home; a key
    // release always.
    bool to_program(SDL_Event const& e);

    // ---- rule 5 ----
    // `opens`: whether key-down `e` opens a field for typing in the frame that reads it;
    // `coming`: whether that field is still to take the keyboard (asked for and not yet there).
    // Watches the events SDL queues, so that text input starts at that key in `window` and the
    // keys typed after it come with their text, as they do once the field has the keyboard.
    void wait_for_field(SDL_Window* window, std::function<bool(SDL_Event const&)> opens,
                        std::function<bool()> coming);
    // Stops watching the events (before SDL quits); the destructor does it too.
    void end_watch();
    // Before a pass's events: the waiting input goes to the interface once the frames have read
    // the key that opened the field and no field is coming; text input that key started and no
    // field took ends.
    void before_events();
    // Input held for a field that has not taken the keyboard yet.
    bool waiting() const { return waiting_; }

    // ---- frames ----
    // After the interface's NewFrame: an Escape that closes a menu or cancels a question is
    // theirs alone.
    void new_frame();
    // Whether Escape cancelled the question `title` (a modal popup of the current ID scope) in
    // this frame: its window is closed, and what its Cancel does is the program's to do.
    bool cancelled(char const* title) const;
    // Rule 2: the keys to the window titled `window_name` (opened by a key) or back home.
    void give(char const* window_name);
    void give_home();
    // At the end of a frame, with the windows drawn in it (null for one not drawn): `home`; the
    // windows with keys of their own; and those that keep the focus a click gave them while the
    // keys stay home (a list that takes one key of its own).
    void end_frame(ImGuiWindow* home, std::initializer_list<ImGuiWindow*> own,
                   std::initializer_list<ImGuiWindow*> keep_focus = {});
    bool home_holds() const { return holder_ == 0; }
    // The ImGui id of the window that holds the keys, 0 for home.
    ImGuiID holder() const { return holder_; }

private:
    static bool SDLCALL queued(void* self, SDL_Event* e);
    static bool is_input(SDL_Event const& e);
    bool opens_field(SDL_Event const& e) const;

    std::vector<SDL_Keycode> kept_;
    ImGuiID holder_ = 0;
    bool focus_home_ = false;  // Escape gave the keys home; the interface's focus follows
    ImGuiWindow* last_focus_ = nullptr;
    ImGuiID cancelled_ = 0;  // the question Escape closed in this frame
    bool question_coming_ = false;  // asked for, until the end of the frame that draws it

    struct Held {
        SDL_Event event;
        std::string text;  // SDL frees an event's text at the next poll
    };
    SDL_Window* window_ = nullptr;
    std::function<bool(SDL_Event const&)> opens_;
    std::function<bool()> coming_;
    bool waiting_ = false;
    bool started_text_ = false;
    std::vector<Held> held_;
};
