// Touch controls: layout on three display shapes, buttons held by their fingers, the floating
// stick, taps, hiding, and touches that belong to an interface window; the pause notice beside
// them. Interface scaling of fonts, style sizes and windows.
#include "game/shell.h"
#include "game/touch.h"
#include "game/uiscale.h"
#include "imgui_support.h"

#include <gtest/gtest.h>
#include <imgui_impl_sdlrenderer3.h>
#include <imgui_internal.h>

#include <cmath>

namespace {

using gametest::HeadlessImGui;
using TC = TouchControls;

SDL_Event finger(SDL_EventType type, TC const& t, float x, float y, SDL_FingerID id, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchID = touch;
    e.tfinger.fingerID = id;
    e.tfinger.x = x / t.display[0];
    e.tfinger.y = y / t.display[1];
    return e;
}

// Lays out a display whose picture keeps the 4:3 shape, centred.
TC laid_out(float w, float h, float k = 1) {
    TC t;
    t.enabled = true;
    float gw = std::min(w, h * 4 / 3), gh = gw * 3 / 4;
    t.layout(w, h, {0, 0, w, h}, {(w - gw) / 2, (h - gh) / 2, gw, gh}, k);
    return t;
}

TEST(TouchLayout, ThreeDisplayShapes) {
    struct Case { float w, h, k; bool one_row; } const cases[] = {
        {1920, 1080, 1, false},  // wide: margins both sides
        {1024, 768, 1, true},    // the picture fills the width
        {2400, 1080, 2, false},  // phone, display scale 2
    };
    for (Case const& c : cases) {
        TC t = laid_out(c.w, c.h, c.k);
        TC::Shape const& jump = t.buttons[TC::JUMP];
        TC::Shape const& kick = t.buttons[TC::KICK];
        EXPECT_NEAR(std::hypot(jump.cx - kick.cx, jump.cy - kick.cy), 2.2f * jump.hw, 1e-3) << c.w;
        EXPECT_LT(kick.cx, jump.cx);
        EXPECT_LT(kick.cy, jump.cy);
        EXPECT_LE(jump.cx + jump.hw, c.w);
        EXPECT_LE(jump.cy + jump.hw, c.h);
        bool row = true;
        for (int b = TC::COIN; b < TC::BUTTON_COUNT; ++b) {
            TC::Shape const& s = t.buttons[b];
            row &= s.cy == t.buttons[TC::MENU].cy;
            EXPECT_GE(s.cx - s.hw, 0);
            EXPECT_LE(s.cx + s.hw, c.w);
            EXPECT_EQ(t.hit(s.cx, s.cy), b) << c.w << " " << s.label;  // no button covers another's centre
        }
        EXPECT_EQ(row, c.one_row) << c.w;
        EXPECT_EQ(t.hit(c.w / 2, c.h / 2), -1);
        EXPECT_LT(t.stick_home[0], c.w / 2);
        EXPECT_FLOAT_EQ(t.label_size, t.buttons[TC::COIN].hh);
    }
}

TEST(TouchInput, FingersButtonsAndTaps) {
    TC t = laid_out(1920, 1080);
    TC::Shape jump = t.buttons[TC::JUMP], kick = t.buttons[TC::KICK];
    EXPECT_TRUE(t.handle_event(finger(SDL_EVENT_FINGER_DOWN, t, jump.cx, jump.cy, 5)));
    EXPECT_TRUE(t.handle_event(finger(SDL_EVENT_FINGER_MOTION, t, kick.cx, kick.cy, 5)));
    EXPECT_TRUE(t.down[TC::JUMP]);
    EXPECT_FALSE(t.down[TC::KICK]);
    InputFrame f;
    t.apply(f, false);
    EXPECT_TRUE(f.jump);
    EXPECT_FALSE(f.kick);
    EXPECT_TRUE(t.handle_event(finger(SDL_EVENT_FINGER_UP, t, kick.cx, kick.cy, 5)));
    EXPECT_FALSE(t.down[TC::JUMP]);
    // A short tap counts for 100 ms from the press.
    EXPECT_TRUE(t.held_at(TC::JUMP, t.press_ms[TC::JUMP] + 99));
    EXPECT_FALSE(t.held_at(TC::JUMP, t.press_ms[TC::JUMP] + 100));
    EXPECT_TRUE(t.take_tap(TC::JUMP));
    EXPECT_FALSE(t.take_tap(TC::JUMP));

    // A key hides the controls without being consumed; the next touch shows them.
    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    key.key.scancode = SDL_SCANCODE_A;
    EXPECT_FALSE(t.handle_event(key));
    EXPECT_FALSE(t.shown);
    TC::Shape pause = t.buttons[TC::PAUSE];
    t.handle_event(finger(SDL_EVENT_FINGER_DOWN, t, pause.cx, pause.cy, 6));
    EXPECT_TRUE(t.shown);
    EXPECT_TRUE(t.take_tap(TC::PAUSE));
    EXPECT_FALSE(t.handle_event(finger(SDL_EVENT_FINGER_MOTION, t, 10, 10, 99)));  // unknown finger

    TC off;
    EXPECT_FALSE(off.handle_event(finger(SDL_EVENT_FINGER_DOWN, off, 0.5f, 0.5f, 1)));
}

TEST(TouchInput, StickFollowsTheFinger) {
    TC t = laid_out(1920, 1080);
    float r = t.stick_radius, x = 300, y = 600;
    t.handle_event(finger(SDL_EVENT_FINGER_DOWN, t, x, y, 1));
    ASSERT_TRUE(t.stick_active);
    t.handle_event(finger(SDL_EVENT_FINGER_MOTION, t, x + r / 5, y, 1));
    InputFrame f;
    t.apply(f, false);
    EXPECT_FALSE(f.aiming);  // less than a quarter of the radius
    t.handle_event(finger(SDL_EVENT_FINGER_MOTION, t, x + 3 * r, y, 1));
    EXPECT_NEAR(t.origin[0], x + 2 * r, 1e-2);
    t.apply(f, false);
    EXPECT_TRUE(f.aiming);
    EXPECT_NEAR(f.aim, 90, 1e-3);
    t.apply(f, true);
    EXPECT_NEAR(f.aim, -90, 1e-3);
    t.handle_event(finger(SDL_EVENT_FINGER_MOTION, t, x + 2 * r, y - r, 1));
    t.apply(f, false);
    EXPECT_NEAR(f.aim, 0, 1e-3);
    t.handle_event(finger(SDL_EVENT_FINGER_UP, t, x + 2 * r, y - r, 1));
    EXPECT_FALSE(t.stick_active);
    t.handle_event(finger(SDL_EVENT_FINGER_DOWN, t, 200, 500, 2));
    EXPECT_FLOAT_EQ(t.origin[0], 200);
    t.handle_event(finger(SDL_EVENT_FINGER_DOWN, t, 1500, 500, 3));  // right half: no stick
    EXPECT_EQ(t.stick_finger, 2u);
}

SDL_Event mouse(SDL_EventType type, float x, float y, Uint8 button = SDL_BUTTON_LEFT, SDL_MouseID which = 1) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_EVENT_MOUSE_MOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.which = which;
        e.button.button = button;
        e.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// The mouse is a finger of its own, held by the left button: it presses buttons, brings hidden
// controls back and drags the stick. The other buttons, motion with no button held, the mouse
// events SDL makes from touches and pens and SDL's own touches made from the mouse do nothing.
TEST(TouchInput, TheMouseIsAFinger) {
    TC t = laid_out(1024, 768);
    TC::Shape coin = t.buttons[TC::COIN], jump = t.buttons[TC::JUMP];
    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    key.key.scancode = SDL_SCANCODE_Q;
    t.handle_event(key);
    ASSERT_FALSE(t.shown);
    EXPECT_FALSE(t.handle_event(mouse(SDL_EVENT_MOUSE_MOTION, coin.cx, coin.cy)));  // no button held
    EXPECT_FALSE(t.handle_event(mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, coin.cx, coin.cy, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(t.handle_event(mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, coin.cx, coin.cy, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(t.handle_event(mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, coin.cx, coin.cy, SDL_BUTTON_LEFT, SDL_PEN_MOUSEID)));
    EXPECT_TRUE(t.handle_event(finger(SDL_EVENT_FINGER_DOWN, t, coin.cx, coin.cy, 1, SDL_MOUSE_TOUCHID)));
    EXPECT_FALSE(t.down[TC::COIN]);
    EXPECT_FALSE(t.shown);

    EXPECT_TRUE(t.handle_event(mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, coin.cx, coin.cy)));
    EXPECT_TRUE(t.shown);
    EXPECT_TRUE(t.down[TC::COIN]);
    InputFrame f;
    t.apply(f, false);
    EXPECT_TRUE(f.coin1);
    EXPECT_TRUE(t.handle_event(mouse(SDL_EVENT_MOUSE_MOTION, jump.cx, jump.cy)));  // held by COIN
    EXPECT_FALSE(t.down[TC::JUMP]);
    EXPECT_TRUE(t.handle_event(mouse(SDL_EVENT_MOUSE_BUTTON_UP, jump.cx, jump.cy)));
    EXPECT_FALSE(t.down[TC::COIN]);
    EXPECT_TRUE(t.take_tap(TC::COIN));

    // A finger and the mouse at once: each holds its own.
    t.handle_event(finger(SDL_EVENT_FINGER_DOWN, t, jump.cx, jump.cy, 1));
    t.handle_event(mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, 200, 500));
    ASSERT_TRUE(t.stick_active);
    t.handle_event(mouse(SDL_EVENT_MOUSE_MOTION, 200 + t.stick_radius, 500));
    f = InputFrame{};
    t.apply(f, false);
    EXPECT_TRUE(f.jump);
    EXPECT_TRUE(f.aiming);
    EXPECT_NEAR(f.aim, 90, 1e-3);
    t.handle_event(mouse(SDL_EVENT_MOUSE_BUTTON_UP, 200 + t.stick_radius, 500));
    EXPECT_FALSE(t.stick_active);
    EXPECT_TRUE(t.down[TC::JUMP]);
    EXPECT_FALSE(t.handle_event(mouse(SDL_EVENT_MOUSE_MOTION, 300, 500)));  // the button is up again
}

TEST(TouchInput, TouchesOnAWindowGoToTheInterface) {
    HeadlessImGui ui(1920, 1080);
    TC t = laid_out(1920, 1080);
    TC::Shape jump = t.buttons[TC::JUMP];
    auto window = [&] {
        ImGui::SetNextWindowPos(ImVec2(jump.cx - 100, jump.cy - 100));
        ImGui::SetNextWindowSize(ImVec2(200, 200));
        ImGui::Begin("menu");
        ImGui::End();
    };
    ui.frame(window);
    EXPECT_TRUE(t.handle_event(finger(SDL_EVENT_FINGER_DOWN, t, jump.cx, jump.cy, 4)));
    EXPECT_FALSE(t.down[TC::JUMP]);
    EXPECT_TRUE(t.forwarding);
    ui.frame(window);
    ui.frame(window);  // the queue hands the press over after the move
    EXPECT_TRUE(ImGui::GetIO().MouseDown[0]);
    EXPECT_TRUE(t.handle_event(finger(SDL_EVENT_FINGER_UP, t, jump.cx, jump.cy, 4)));
    EXPECT_FALSE(t.forwarding);
    ui.frame(window);
    ui.frame(window);
    EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
    // A finger made from the mouse is never passed on.
    EXPECT_TRUE(t.handle_event(finger(SDL_EVENT_FINGER_DOWN, t, jump.cx, jump.cy, 7, static_cast<SDL_TouchID>(-1))));
    EXPECT_FALSE(t.forwarding);
    EXPECT_FALSE(t.down[TC::JUMP]);
    // Drawing fills the background list.
    ui.frame([&] { t.draw(ImGui::GetBackgroundDrawList()); });
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
}

// The pause notice as the interface's renderer draws it (SDL's software renderer) over the
// lightest and the darkest picture, at 100 % and 250 %, on a display the picture fills, a
// landscape phone and a portrait one (where the text is wider than the display): white text
// on a dark plate over both pictures, within the display and off every touch button; where no
// button is in the way it stands centred 8 units below the picture's top.
TEST(PauseNotice, ReadsOnAnyPictureAndKeepsOffTheButtons) {
    struct Case {
        int w, h;
        float scale;
        bool in_place;  // no button in the way
    } const cases[] = {
        {1024, 768, 1, true}, {1024, 768, 2.5f, false}, {800, 480, 2.5f, false}, {480, 800, 2.5f, true},
    };
    for (Case const& c : cases) {
        std::string what = std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.scale);
        TC t = laid_out(static_cast<float>(c.w), static_cast<float>(c.h));
        float gw = std::min<float>(c.w, c.h * 4.0f / 3), gh = gw * 3 / 4;
        SDL_FRect game{(c.w - gw) / 2, (c.h - gh) / 2, gw, gh};
        SDL_Surface* target = SDL_CreateSurface(c.w, c.h, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(r, nullptr) << SDL_GetError();
        HeadlessImGui ui(static_cast<float>(c.w), static_cast<float>(c.h));
        ImGui::GetIO().BackendFlags &= ~ImGuiBackendFlags_RendererHasTextures;  // the backend's own
        ASSERT_TRUE(ImGui_ImplSDLRenderer3_Init(r));
        apply_ui_scale(c.scale, 1);
        for (int light : {0, 1}) {
            u8 const back = light ? 255 : 0;
            SDL_SetRenderDrawColor(r, back, back, back, 255);
            SDL_RenderClear(r);
            ImGui_ImplSDLRenderer3_NewFrame();
            ui.frame([&] { draw_pause_notice(ImGui::GetForegroundDrawList(), game, &t); });
            ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), r);
            SDL_Surface* shot = SDL_RenderReadPixels(r, nullptr);
            ASSERT_NE(shot, nullptr) << SDL_GetError();
            SDL_Surface* px = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_ARGB8888);
            SDL_DestroySurface(shot);
            ASSERT_NE(px, nullptr);
            // The notice is what differs from the picture; of it, the glyphs are light and the
            // plate dark.
            int x0 = c.w, y0 = c.h, x1 = -1, y1 = -1;
            auto at = [&](int x, int y) {
                u32 p = static_cast<u32 const*>(px->pixels)[y * px->pitch / 4 + x];
                return ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3;
            };
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (at(x, y) != back) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    }
            std::string where = what + (light ? " on white" : " on black");
            if (x1 < 0) {
                ADD_FAILURE() << where << ": the notice does not show";
                SDL_DestroySurface(px);
                continue;
            }
            int dark = 0, bright = 0, all = (x1 - x0 + 1) * (y1 - y0 + 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    dark += at(x, y) < 100;
                    bright += at(x, y) > 200;
                }
            SDL_DestroySurface(px);
            EXPECT_GT(bright, all / 50) << where << ": no light text";
            EXPECT_GE(x0, 0);
            EXPECT_LT(x1, c.w);
            for (TC::Shape const& b : t.buttons) {  // as drawn, with the outline
                float ox = b.hw + 2, oy = b.hh + 2;
                bool meets = x0 <= b.cx + ox && b.cx - ox <= x1 && y0 <= b.cy + oy && b.cy - oy <= y1;
                EXPECT_FALSE(meets) << where << ": the notice " << x0 << "," << y0 << " - " << x1 << "," << y1 << " covers "
                                    << b.label;
            }
            if (!light) continue;  // the plate shows on the light picture
            EXPECT_GT(dark, all / 2) << where << ": no dark plate behind the text";
            if (c.in_place) {
                float top = game.y + 8;  // of the text
                EXPECT_LE(y0, top) << where;
                EXPECT_GT(y1, top + ImGui::GetFontSize()) << where;
                EXPECT_NEAR((x0 + x1 + 1) / 2.0f, game.x + game.w / 2, 1.5f) << where;
            }
        }
        ImGui_ImplSDLRenderer3_Shutdown();
        SDL_DestroyRenderer(r);
        SDL_DestroySurface(target);
    }
}

TEST(UiScale, FontStyleAndWindows) {
    HeadlessImGui ui;
    ImGuiStyle defaults;
    apply_ui_scale(1.5f, 1);
    ui.frame([] {});
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 20);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.x, std::trunc(defaults.WindowPadding.x * 1.5f));
    EXPECT_FLOAT_EQ(ImGui::GetStyle().FrameRounding, std::trunc(defaults.FrameRounding * 1.5f));

    apply_ui_scale(1, 1);
    auto windows = [] {
        ImGui::SetNextWindowSize(ImVec2(300, 200), ImGuiCond_FirstUseEver);
        ImGui::Begin("menu");
        ImGui::BeginChild("part", ImVec2(0, 0));
        ImGui::EndChild();
        ImGui::End();
    };
    ui.frame(windows);
    ui.frame(windows);
    ImGuiWindow* menu = ImGui::FindWindowByName("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 13);
    apply_ui_scale(1, 1);  // twice at 1: nothing moves
    ui.frame(windows);
    EXPECT_EQ(menu->Size.x, 300);
    apply_ui_scale(2, 2);
    EXPECT_EQ(menu->SizeFull.x, 600);
    EXPECT_EQ(menu->SizeFull.y, 400);
    ui.frame(windows);
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 26);
    EXPECT_EQ(menu->Size.x, 600);
    for (float bad : {NAN, 0.0f, -1.0f, INFINITY}) {
        apply_ui_scale(2, bad);
        EXPECT_EQ(menu->SizeFull.x, 600) << bad;
    }
}

// Rows laid out with the layout helpers in a window 300 wide: an item that does not fit starts
// the next line, and nothing (not even the line left behind) counts as content past the room.
TEST(UiScale, SameLineIfFitsAndFlowText) {
    HeadlessImGui ui;
    apply_ui_scale(1, 1);
    struct Drawn {
        bool stayed[2];
        float line_x, second_y, first_y, widest, room, two_x, flow_lines;
    } d{};
    ui.frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 400));
        ImGui::Begin("rows");
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        d.room = w->InnerRect.Max.x - w->WindowPadding.x;
        ImGui::Button("first", ImVec2(120, 0));
        d.first_y = ImGui::GetItemRectMin().y;
        d.stayed[0] = same_line_if_fits(140);
        ImGui::Button("second", ImVec2(140, 0));
        d.stayed[1] = same_line_if_fits(100, 30);  // the line ends 8 + 120 + 8 + 140 + 30 = 306, past the room
        ImGui::Button("third", ImVec2(100, 0));
        d.line_x = ImGui::GetItemRectMin().x;
        d.second_y = ImGui::GetItemRectMin().y;
        flow_text("one    two", "    ");
        d.two_x = ImGui::GetItemRectMin().x;
        float y = ImGui::GetCursorPosY();
        flow_text("Tab debug menu    F4 controls    F2 service mode    F3 reset", "    ");
        d.flow_lines = (ImGui::GetCursorPosY() - y) / ImGui::GetTextLineHeightWithSpacing();
        d.widest = w->DC.CursorMaxPos.x;
        ImGui::End();
    });
    EXPECT_TRUE(d.stayed[0]);
    EXPECT_FALSE(d.stayed[1]);
    EXPECT_FLOAT_EQ(d.line_x, ImGui::GetStyle().WindowPadding.x);
    EXPECT_GT(d.second_y, d.first_y);
    EXPECT_LE(d.widest, d.room);
    EXPECT_FLOAT_EQ(d.two_x, ImGui::GetStyle().WindowPadding.x + ImGui::CalcTextSize("one    ").x);  // as it stands
    EXPECT_FLOAT_EQ(d.flow_lines, 2);  // 14 + 4 + 11 characters, then 15 + 4 + 8; 40 of 7 px fit a line
}

}  // namespace
