/*
 * Turns fingers and the mouse into a floating stick and seven buttons drawn over the game. Buttons
 * and stick each remember the finger that holds them, so several fingers work at once and a lift
 * releases just what that finger held. Events pass through handle_event into point, which offers a
 * new touch to the interface first, then the buttons, then the stick; apply and take_tap read the
 * resulting state, and draw shows it. layout has to run before events arrive and again when the
 * display changes, because hit tests use its shapes and finger positions are scaled by its display
 * size.
 */
#include "game/touch.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Indexed by Button, so the order has to match the enum.
char const* const LABELS[TouchControls::BUTTON_COUNT] = {"JUMP", "KICK", "COIN", "1P", "2P", "PAUSE", "MENU"};

// A popup is open, or the point lies on an active, visible top-level window that takes mouse
// and navigation input.
bool on_interface(float x, float y) {
    // Without an interface no window can claim the touch, so it goes on to the controls.
    if (!ImGui::GetCurrentContext()) return false;
    // An open popup claims the whole display, so a touch beside it reaches the interface, not a
    // button underneath.
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return true;
    // The window list comes from imgui_internal.h. Child windows are passed over because their
    // top-level window is tested itself.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
        if (w->Flags & (ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoNavInputs)) continue;
        if (w->Rect().Contains(ImVec2(x, y))) return true;
    }
    return false;
}

}  // namespace

TouchControls::TouchControls() {
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        buttons[i].label = LABELS[i];
        // Relies on JUMP and KICK being the first two buttons of the enum.
        buttons[i].round = i <= KICK;
    }
}

void TouchControls::layout(float dw, float dh, Rect safe, Rect game, float k) {
    display[0] = dw;
    display[1] = dh;
    scale = k;
    float sx = safe.x, sy = safe.y, sw = safe.w, sh = safe.h, sr = sx + sw, sb = sy + sh;
    float gx = game.x, gr = game.x + game.w;
    // Each size is a share of the safe height with a floor in scaled units; the radii and S are
    // then capped by a larger share, so the floor cannot swamp a small display. With sh = 720 and
    // k = 1: g = 12, R = 64.8, S = 39.6.
    float g = std::max(0.012f * sh, 12 * k);
    float R = std::min(0.14f * sh, std::max(0.09f * sh, 42 * k));
    float S = std::min(0.09f * sh, std::max(0.055f * sh, 34 * k));
    label_size = S / 2;
    float W = 2.3f * S;
    stick_radius = std::min(0.2f * sh, std::max(0.13f * sh, 64 * k));
    // The narrower of the strips left and right of the picture; negative when the picture reaches
    // past the safe area.
    float side = std::min(sr - gr, gx - sx);

    Shape& jump = buttons[JUMP];
    // A strip wide enough for both round buttons gets the pair roughly centred in it; otherwise
    // JUMP sits in the corner.
    jump.cx = side >= 4.4f * R + 2 * g ? sr - side / 2 + 1.05f * R : sr - g - R;
    jump.cy = sb - g - R;
    jump.hw = jump.hh = R;
    // KICK's left edge would just meet the picture's right edge, within limits. The upper limit of
    // 2.15 R stays below the 2.2 R between the centres, so the root below is of a positive number
    // and the circles keep a gap of 0.2 R.
    float dx = std::clamp(jump.cx - gr - R, 1.25f * R, 2.15f * R);
    float dy = std::sqrt((2.2f * R) * (2.2f * R) - dx * dx);
    Shape& kick = buttons[KICK];
    kick.cx = jump.cx - dx;
    kick.cy = jump.cy - dy;
    kick.hw = kick.hh = R;

    auto small = [&](Button b, float x, float y) {
        buttons[b].cx = x;
        buttons[b].cy = y;
        buttons[b].hw = W / 2;
        buttons[b].hh = S / 2;
    };
    float y0 = sy + g + S / 2;
    // Strips that hold a small button with a gap on both sides get columns; otherwise the buttons
    // form rows along the top. A 960 wide picture centred on 1280 x 720 at scale 1 leaves 160, and
    // 2 g + W is about 115, so columns are used.
    if (side >= 2 * g + W) {
        small(MENU, sx + side / 2, y0);
        small(PAUSE, sx + side / 2, y0 + S + g);
        small(COIN, sr - side / 2, y0);
        small(P1, sr - side / 2, y0 + S + g);
        small(P2, sr - side / 2, y0 + 2 * (S + g));
    } else {
        float pitch = W + g;
        small(MENU, sx + g + W / 2, y0);
        small(PAUSE, sx + g + W / 2 + pitch, y0);
        small(P2, sr - g - W / 2, y0);
        small(P1, sr - g - W / 2 - pitch, y0);
        small(COIN, sr - g - W / 2 - 2 * pitch, y0);
    }
    // The second term keeps the resting ring a gap inside the safe area's left edge, even when
    // side is small or negative.
    stick_home[0] = sx + std::max(std::min(0.2f * sw, side / 2), stick_radius + g);
    stick_home[1] = sy + 0.62f * sh;
}

int TouchControls::hit(float x, float y) const {
    float m = 6 * scale;
    // Where the margins of two buttons overlap, the lower enum value wins.
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        Shape const& b = buttons[i];
        float dx = x - b.cx, dy = y - b.cy;
        if (b.round ? std::sqrt(dx * dx + dy * dy) <= b.hw + m
                    : std::fabs(dx) <= b.hw + m && std::fabs(dy) <= b.hh + m)
            return i;
    }
    return -1;
}

SDL_FRect TouchControls::reach(Button a, Button b) const {
    float m = 6 * scale;
    Shape const &p = buttons[a], &q = buttons[b];
    // Passing the same button twice gives its own box. For a round button the box's corners lie
    // outside the circle that hit accepts.
    float x0 = std::min(p.cx - p.hw, q.cx - q.hw) - m, y0 = std::min(p.cy - p.hh, q.cy - q.hh) - m;
    float x1 = std::max(p.cx + p.hw, q.cx + q.hw) + m, y1 = std::max(p.cy + p.hh, q.cy + q.hh) + m;
    return SDL_FRect{x0, y0, x1 - x0, y1 - y0};
}

SDL_FRect TouchControls::keep_off(SDL_FRect box) const {
    if (!enabled) return box;
    // Each step takes the box below the lowest button it covers and never back up, so a step
    // for each button is enough.
    for (int step = 0; step <= BUTTON_COUNT; ++step) {
        float below = box.y;
        for (int i = 0; i < BUTTON_COUNT; ++i) {
            SDL_FRect r = reach(static_cast<Button>(i), static_cast<Button>(i));
            // Strict comparisons, so a box that merely touches an edge is not covering. A box
            // moved to a button's lower edge therefore counts as clear of it, and the loop can
            // end.
            if (box.x < r.x + r.w && r.x < box.x + box.w && box.y < r.y + r.h && r.y < box.y + box.h)
                below = std::max(below, r.y + r.h);
        }
        if (below == box.y) break;
        box.y = below;
    }
    return box;
}

bool TouchControls::handle_event(SDL_Event const& e) {
    if (!enabled) return false;
    if ((e.type == SDL_EVENT_KEY_DOWN && e.key.scancode != SDL_SCANCODE_AC_BACK) ||
        e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN ||
        (e.type == SDL_EVENT_GAMEPAD_AXIS_MOTION && std::abs(static_cast<int>(e.gaxis.value)) > 16000)) {
        // A key or gamepad press hides the drawing but is not consumed, so it still acts
        // elsewhere. The back key is exempt, and axis values up to 16000 are ignored so that a
        // slightly moved stick does not hide anything.
        shown = false;
        return false;
    }
    // The mouse is one finger, held by its left button. SDL's own touches made from the mouse
    // (SDL_HINT_MOUSE_TOUCH_EVENTS) are not used: on X11, SDL 3.2 drops its mouse touch device
    // when it lists the input devices, at start-up and whenever one comes or goes. The mouse
    // events made from touches and pens are left alone: those come as fingers of their own.
    auto real_mouse = [](SDL_MouseID which) { return which != SDL_TOUCH_MOUSEID && which != SDL_PEN_MOUSEID; };
    if (e.type == SDL_EVENT_MOUSE_MOTION && real_mouse(e.motion.which)) {
        if (!mouse_down) return false;
        return point(SDL_EVENT_FINGER_MOTION, e.motion.x, e.motion.y, MOUSE_FINGER, true);
    }
    if ((e.type == SDL_EVENT_MOUSE_BUTTON_DOWN || e.type == SDL_EVENT_MOUSE_BUTTON_UP) && real_mouse(e.button.which)) {
        // A release whose press was not taken here, or a repeated press, leaves the state as it
        // is.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.down == mouse_down) return false;
        mouse_down = e.button.down;
        return point(mouse_down ? SDL_EVENT_FINGER_DOWN : SDL_EVENT_FINGER_UP, e.button.x, e.button.y, MOUSE_FINGER, true);
    }
    if (e.type != SDL_EVENT_FINGER_DOWN && e.type != SDL_EVENT_FINGER_UP && e.type != SDL_EVENT_FINGER_MOTION &&
        e.type != SDL_EVENT_FINGER_CANCELED)
        return false;
    if (e.tfinger.touchID == SDL_MOUSE_TOUCHID) return true;  // the mouse, taken from its own events
    // Finger positions come as fractions of the window, unlike the mouse's, so they are scaled to
    // display units.
    return point(e.type, e.tfinger.x * display[0], e.tfinger.y * display[1], e.tfinger.fingerID, false);
}

bool TouchControls::point(Uint32 type, float x, float y, SDL_FingerID id, bool from_mouse) {
    bool has_ui = ImGui::GetCurrentContext() != nullptr;
    if (type == SDL_EVENT_FINGER_DOWN) {
        if (on_interface(x, y)) {
            // One finger at a time acts as the interface's mouse; a further one on a window is
            // consumed without effect. The real mouse is not forwarded, or its clicks would arrive
            // twice.
            if (!forwarding && !from_mouse && has_ui) {
                forwarding = true;
                forward_finger = id;
                ImGuiIO& io = ImGui::GetIO();
                io.AddMouseSourceEvent(ImGuiMouseSource_TouchScreen);
                io.AddMousePosEvent(x, y);
                io.AddMouseButtonEvent(0, true);
            }
            return true;
        }
        shown = true;
        int b = hit(x, y);
        if (b >= 0) {
            // A second finger on a held button does not take it over, so the first finger's lift
            // releases it.
            if (!down[b]) {
                down[b] = true;
                finger[b] = id;
                press_ms[b] = std::max<u64>(SDL_GetTicks(), 1);  // 0 means never pressed
                tapped[b] = true;
            }
        } else if (x < display[0] / 2 && !stick_active) {
            // The stick starts centred under the finger, so touching down gives no direction until
            // the finger moves.
            stick_active = true;
            stick_finger = id;
            origin[0] = position[0] = x;
            origin[1] = position[1] = y;
        }
        return true;
    }
    if (type == SDL_EVENT_FINGER_MOTION) {
        if (forwarding && id == forward_finger) {
            if (!from_mouse && has_ui) {
                ImGuiIO& io = ImGui::GetIO();
                io.AddMouseSourceEvent(ImGuiMouseSource_TouchScreen);
                io.AddMousePosEvent(x, y);
            }
            return true;
        }
        if (stick_active && id == stick_finger) {
            position[0] = x;
            position[1] = y;
            float dx = x - origin[0], dy = y - origin[1], d = std::sqrt(dx * dx + dy * dy);
            // Past the radius the origin is dragged along, so turning back takes effect at once.
            // With a radius of 60 and the finger 90 away, pull is 1/3: the origin moves 30 and 60
            // remain.
            if (d > stick_radius) {
                float pull = (d - stick_radius) / d;
                origin[0] += dx * pull;
                origin[1] += dy * pull;
            }
            return true;
        }
        // A finger that slides off its button keeps holding it until it lifts.
        for (int i = 0; i < BUTTON_COUNT; ++i)
            if (down[i] && finger[i] == id) return true;
        return false;
    }
    // Finger up or cancelled.
    bool used = false;
    if (forwarding && id == forward_finger) {
        forwarding = false;
        if (!from_mouse && has_ui) {
            ImGuiIO& io = ImGui::GetIO();
            io.AddMouseSourceEvent(ImGuiMouseSource_TouchScreen);
            io.AddMousePosEvent(x, y);
            io.AddMouseButtonEvent(0, false);
            // Dear ImGui takes this position as no mouse, so nothing stays hovered after the lift.
            // It has to follow the release, which belongs at the finger's last position.
            io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
        }
        used = true;
    }
    if (stick_active && id == stick_finger) {
        stick_active = false;
        used = true;
    }
    for (int i = 0; i < BUTTON_COUNT; ++i)
        if (down[i] && finger[i] == id) {
            down[i] = false;
            used = true;
        }
    return used;
}

bool TouchControls::held_at(Button b, u64 now_ms) const {
    // The extra time lets a tap shorter than a frame still be seen. Pressed at 1000 and lifted at
    // once, a button is held through 1099 and no longer at 1100.
    return down[b] || (press_ms[b] != 0 && now_ms - press_ms[b] <= 99);
}

bool TouchControls::held(Button b) const { return held_at(b, SDL_GetTicks()); }

void TouchControls::apply(InputFrame& f, bool invert) const {
    if (!enabled) return;
    if (stick_active) {
        float dx = position[0] - origin[0], dy = position[1] - origin[1];
        // Within a quarter of the radius the stick gives no aim, so a resting finger does not
        // steer.
        if (std::sqrt(dx * dx + dy * dy) > stick_radius / 4) {
            f.aiming = true;
            // Zero degrees is up and angles grow clockwise, as y grows downward: a pull to the
            // right gives 90, to the left -90.
            f.aim = std::atan2(dx, -dy) * 180.0 / 3.14159265358979323846;
            if (invert) f.aim = -f.aim;
        }
    }
    // Inputs are set and never cleared, so they add to what the frame already holds. PAUSE and
    // MENU are not part of it.
    if (held(JUMP)) f.jump = true;
    if (held(KICK)) f.kick = true;
    if (held(COIN)) f.coin1 = true;
    if (held(P1)) f.start1 = true;
    if (held(P2)) f.start2 = true;
}

bool TouchControls::take_tap(Button b) {
    // Reading clears the tap, so a press is reported once, even after its lift; two presses
    // between reads count as one.
    bool t = tapped[b];
    tapped[b] = false;
    return t;
}

void TouchControls::draw(ImDrawList* dl) const {
    // Hidden controls still work: the next touch outside the interface acts on them and shows them
    // again.
    if (!enabled || !shown || !dl) return;
    float t = std::max(2 * scale, 1.5f);
    ImFont* font = ImGui::GetFont();
    auto label = [&](char const* text, float size, float cx, float cy) {
        ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, text);
        dl->AddText(font, size, ImVec2(cx - ts.x / 2, cy - ts.y / 2), IM_COL32(255, 255, 255, 210), text);
    };
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        Shape const& b = buttons[i];
        // Uses held, so a quick tap stays lit as long as it counts as pressed.
        ImU32 fill = held(static_cast<Button>(i)) ? IM_COL32(255, 255, 255, 110) : IM_COL32(0, 0, 0, 90);
        ImU32 line = IM_COL32(255, 255, 255, 120);
        if (b.round) {
            dl->AddCircleFilled(ImVec2(b.cx, b.cy), b.hw, fill, 48);
            dl->AddCircle(ImVec2(b.cx, b.cy), b.hw, line, 48, t);
            label(b.label, b.hw / 2, b.cx, b.cy);
        } else {
            ImVec2 a(b.cx - b.hw, b.cy - b.hh), c(b.cx + b.hw, b.cy + b.hh);
            dl->AddRectFilled(a, c, fill, b.hh);
            dl->AddRect(a, c, line, b.hh, 0, t);
            label(b.label, label_size, b.cx, b.cy);
        }
    }
    // The resting ring is a hint: a touch elsewhere on the left half starts the stick there.
    if (!stick_active) {
        ImVec2 home(stick_home[0], stick_home[1]);
        dl->AddCircle(home, stick_radius, IM_COL32(255, 255, 255, 50), 32, t);
        dl->AddCircleFilled(home, 0.42f * stick_radius, IM_COL32(255, 255, 255, 40), 32);
        label("STEER", label_size, home.x, home.y + stick_radius + label_size);
    } else {
        ImVec2 o(origin[0], origin[1]);
        dl->AddCircleFilled(o, stick_radius, IM_COL32(0, 0, 0, 90), 32);
        dl->AddCircle(o, stick_radius, IM_COL32(255, 255, 255, 120), 32, t);
        float dx = position[0] - origin[0], dy = position[1] - origin[1], d = std::sqrt(dx * dx + dy * dy);
        // Motion already keeps the finger within the radius, but a new layout may shrink the
        // radius during a hold; the knob then stays on the ring.
        if (d > stick_radius) {
            dx *= stick_radius / d;
            dy *= stick_radius / d;
        }
        dl->AddCircleFilled(ImVec2(o.x + dx, o.y + dy), 0.42f * stick_radius, IM_COL32(255, 255, 255, 110), 32);
    }
}
