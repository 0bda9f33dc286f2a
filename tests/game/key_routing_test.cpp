// The one key rule of every program (game/key_routing.h), on SDL's events in a window of the
// dummy video driver and the interface library's SDL backend: what reaches the interface and
// what the program, a field's keys, Escape, and input waiting for a field.
#include "game/key_routing.h"

#include "sdl_support.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_internal.h>

#include <functional>
#include <string>

namespace {

// A window with the interface's SDL backend; each frame draws a window "w" through `body`.
struct Ui {
    gametest::SdlSession sdl{SDL_INIT_VIDEO};
    SDL_Window* window = SDL_CreateWindow("keys", 640, 480, 0);
    Ui() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        ImGui_ImplSDL3_InitForOther(window);
    }
    ~Ui() {
        ImGui_ImplSDL3_Shutdown();
        ImGui::DestroyContext();
        SDL_DestroyWindow(window);
    }
    void frame(std::function<void()> const& body) {
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("w");
        body();
        ImGui::End();
        ImGui::Render();
    }
    SDL_Event key(SDL_Keycode k, bool down = true, bool repeat = false, SDL_Keymod mod = SDL_KMOD_NONE) const {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.key = k;
        e.key.scancode = SDL_GetScancodeFromKey(k, nullptr);
        e.key.mod = mod;
        e.key.down = down;
        e.key.repeat = repeat;
        return e;
    }
};

}  // namespace

// Tab kept by the program: the interface gets it only pressed afresh in a field; a repeat never,
// field or not. A field takes every key from the program; a release always reaches both.
TEST(KeyRouting, KeptKeysReachTheInterfaceOnlyPressedAfreshInAField) {
    Ui ui;
    KeyRouting keys{SDLK_TAB};
    char text[16] = "";
    struct Case {
        SDL_Keycode key;
        bool down, repeat, field;
        bool interface, program;
    } const cases[] = {
        {SDLK_TAB, true, false, false, false, true}, {SDLK_TAB, true, true, false, false, true},
        {SDLK_TAB, true, false, true, true, false},  {SDLK_TAB, true, true, true, false, false},
        {SDLK_A, true, true, true, true, false},     {SDLK_A, true, false, false, true, true},
        {SDLK_TAB, false, false, true, true, true},  {SDLK_A, false, false, true, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + (c.down ? " down" : " up") + (c.repeat ? ", repeat" : "") +
                     (c.field ? ", in a field" : ""));
        bool focus = c.field;
        for (int i = 0; i < 3; ++i)
            ui.frame([&] {
                if (focus) ImGui::SetKeyboardFocusHere();
                focus = false;
                ImGui::InputText("name", text, sizeof text);
                if (!c.field && ImGui::IsItemActive()) ImGui::ClearActiveID();
            });
        ASSERT_EQ(KeyRouting::field_has_keyboard(), c.field);
        SDL_Event e = ui.key(c.key, c.down, c.repeat);
        EXPECT_EQ(keys.to_interface(e), c.interface);
        EXPECT_EQ(keys.to_program(e), c.program);
    }
}

// Escape with a menu open is the menu's: the program gets none of it, the menu closes in the next
// frame, and nothing else in that frame sees the key. With a window given the keys, Escape gives
// them back home and goes no further; then it is the program's again.
TEST(KeyRouting, EscapeClosesAMenuOrGivesTheKeysHome) {
    Ui ui;
    KeyRouting keys;
    bool open_menu = true, seen = false;
    auto frame = [&] {
        ui.frame([&] {
            if (open_menu) ImGui::OpenPopup("menu");
            open_menu = false;
            if (ImGui::BeginPopup("menu")) {
                ImGui::TextUnformatted("item");
                ImGui::EndPopup();
            }
            seen |= ImGui::IsKeyPressed(ImGuiKey_Escape, false);
        });
    };
    auto escape = [&] {
        SDL_Event e = ui.key(SDLK_ESCAPE);
        bool program = keys.to_program(e);
        if (keys.to_interface(e)) ImGui_ImplSDL3_ProcessEvent(&e);
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
        ui.frame([&] {
            keys.new_frame();
            seen |= ImGui::IsKeyPressed(ImGuiKey_Escape, false);
        });
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
        frame();
        return program;
    };
    for (int i = 0; i < 2; ++i) frame();
    ASSERT_TRUE(KeyRouting::menu_open());
    EXPECT_FALSE(escape()) << "the program had the Escape that closes the menu";
    EXPECT_FALSE(KeyRouting::menu_open());
    EXPECT_FALSE(seen) << "the Escape that closed the menu was seen by the frame";

    keys.give("w");
    EXPECT_FALSE(keys.home_holds());
    EXPECT_FALSE(escape()) << "the program had the Escape that gave the keys home";
    EXPECT_TRUE(keys.home_holds());
    EXPECT_TRUE(escape());
}

// A modal question takes every key from the program, whatever holds the keys and whether or not
// its field has the keyboard; Escape cancels it, is seen by no other reader, and the question
// learns of it in that frame alone.
TEST(KeyRouting, AQuestionTakesEveryKeyAndEscapeCancelsIt) {
    for (bool field : {false, true}) {
        SCOPED_TRACE(field ? "its field has the keyboard" : "no field");
        Ui ui;
        KeyRouting keys{SDLK_TAB};
        bool ask = true, seen = false, cancelled = false;
        char text[16] = "";
        auto body = [&] {
            keys.new_frame();
            if (ask) ImGui::OpenPopup("question");
            cancelled = keys.cancelled("question");
            if (ImGui::BeginPopupModal("question")) {
                if (ask && field) ImGui::SetKeyboardFocusHere();
                if (field) ImGui::InputText("name", text, sizeof text);
                ImGui::Button("Cancel");
                ImGui::EndPopup();
            }
            ask = false;
            seen |= ImGui::IsKeyPressed(ImGuiKey_Escape, false);
        };
        for (int i = 0; i < 3; ++i) ui.frame(body);
        ASSERT_TRUE(KeyRouting::question_open());
        EXPECT_EQ(KeyRouting::field_has_keyboard(), field);
        keys.give("w");  // a window with keys of its own holds them
        for (SDL_Keycode k : {SDLK_X, SDLK_TAB, SDLK_F5, SDLK_ESCAPE}) {
            SCOPED_TRACE(SDL_GetKeyName(k));
            EXPECT_FALSE(keys.to_program(ui.key(k))) << "the program had a key under the question";
        }
        SDL_Event e = ui.key(SDLK_ESCAPE);
        if (keys.to_interface(e)) ImGui_ImplSDL3_ProcessEvent(&e);
        ui.frame(body);
        EXPECT_TRUE(cancelled) << "the question did not learn of the Escape";
        EXPECT_FALSE(seen) << "the Escape that cancelled the question was seen by the frame";
        e = ui.key(SDLK_ESCAPE, false);
        ImGui_ImplSDL3_ProcessEvent(&e);
        ui.frame(body);
        EXPECT_FALSE(cancelled);
        EXPECT_FALSE(KeyRouting::question_open());
        EXPECT_FALSE(keys.home_holds()) << "the Escape that cancelled the question gave the keys home";
        EXPECT_TRUE(keys.to_program(ui.key(SDLK_X)));
    }
}

// The input typed after the key that opens a field waits for that field, however many frames it
// takes to come (here seven), and then reaches it whole and in order; the keys before that key
// never wait.
TEST(KeyRouting, InputAfterTheOpeningKeyWaitsForTheField) {
    Ui ui;
    KeyRouting keys;
    bool asked = false, active = false;
    int frames_asked = 0;
    char name[16] = "";
    keys.wait_for_field(
        ui.window, [](SDL_Event const& e) { return e.key.key == SDLK_S && (e.key.mod & SDL_KMOD_CTRL); },
        [&] { return asked && !active; });
    auto push_text = [&](char const* t) {
        SDL_Event e = ui.key(SDL_Keycode(t[0]));
        SDL_PushEvent(&e);
        SDL_Event te{};
        te.type = SDL_EVENT_TEXT_INPUT;
        te.text.windowID = SDL_GetWindowID(ui.window);
        te.text.text = t;  // static text: SDL copies what it queues
        SDL_PushEvent(&te);
        e.type = SDL_EVENT_KEY_UP;
        e.key.down = false;
        SDL_PushEvent(&e);
    };
    SDL_Event open = ui.key(SDLK_S, true, false, SDL_KMOD_CTRL);
    SDL_PushEvent(&open);
    for (char const* t : {"a", "b", "c"}) push_text(t);
    for (int pass = 0; pass < 12; ++pass) {
        SCOPED_TRACE(pass);
        keys.before_events();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (!keys.to_interface(e)) continue;
            ImGui_ImplSDL3_ProcessEvent(&e);
            if (e.type == SDL_EVENT_KEY_DOWN && e.key.key == SDLK_S) asked = true;
        }
        if (asked && frames_asked < 7) {
            EXPECT_TRUE(keys.waiting()) << "the input went on before the field came";
        }
        ui.frame([&] {
            if (!asked || ++frames_asked < 7) return;
            if (frames_asked == 7) ImGui::SetKeyboardFocusHere();
            ImGui::InputText("name", name, sizeof name);
            active = ImGui::IsItemActive();
        });
    }
    EXPECT_FALSE(keys.waiting());
    EXPECT_STREQ(name, "abc");
}
