/*
 * Turns keyboard, mouse and gamepad state into the player's input for one pass, and keeps the
 * bindings behind it. InputConfig holds the settings, which load_text reads over the defaults and
 * text writes back in the same key=value form. Input::poll applies them, going through pressed,
 * pad_value and stick to the open gamepads. A click in draw_window sets rebind_action and
 * rebind_slot, handle_event then takes the next fitting event as the new binding, and end_capture
 * stops the capture. The tables are indexed by Action value, so their order must follow the enum.
 */
#include "game/input_config.h"

#include "game/number_fields.h"
#include "game/settings_file.h"
#include "game/uiscale.h"
#include "game/window_place.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

// text writes these and load_text compares them exactly, so after a rename the lines of existing
// files are skipped and those actions get their defaults.
char const* const ACTION_KEYS[ACTION_COUNT] = {
    "aim_up", "aim_down", "aim_left", "aim_right", "rotate_left", "rotate_right", "jump",
    "kick", "coin1", "coin2", "start1", "start2", "pause",
};

char const* const ACTION_NAMES[ACTION_COUNT] = {
    "Point up", "Point down", "Point left", "Point right", "Rotate left", "Rotate right",
    "Jump", "Kick", "Coin (left)", "Coin (right)", "Start 1 player", "Start 2 players", "Pause",
};

namespace {

// Buttons always carry dir 1, as in pad_from_string and handle_event, so that equal bindings also
// compare equal field by field.
constexpr PadInput B(int button) { return {PadInput::button, button, 1}; }

// Default bindings in Action order: two scancodes, two gamepad inputs.
Binding const DEFAULT_BINDINGS[ACTION_COUNT] = {
    {{82, 26}, {B(11), {}}},
    {{81, 22}, {B(12), {}}},
    {{80, 4}, {B(13), {}}},
    {{79, 7}, {B(14), {}}},
    {{20, 0}, {B(9), {}}},
    {{8, 0}, {B(10), {}}},
    {{224, 228}, {B(0), {PadInput::axis, 5, 1}}},
    {{225, 229}, {B(2), B(1)}},
    {{34, 0}, {B(4), {}}},
    {{35, 0}, {{}, {}}},
    {{30, 89}, {{}, {}}},
    {{31, 90}, {{}, {}}},
    {{19, 0}, {B(6), {}}},
};

// Also drops the carriage return that getline leaves on lines ending in CR LF; text of nothing but
// spaces gives an empty string.
std::string trim(std::string const& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The inverse of pad_from_string: a button is its bare SDL name, an axis has + or - in front for
// the half that counts. An unbound input, or one SDL has no name for, becomes empty text, which
// reads back as unbound.
std::string pad_to_string(PadInput const& p) {
    if (p.kind == PadInput::button) {
        char const* n = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(p.index));
        return n ? n : "";
    }
    if (p.kind == PadInput::axis) {
        char const* n = SDL_GetGamepadStringForAxis(static_cast<SDL_GamepadAxis>(p.index));
        return n ? std::string(p.dir >= 1 ? "+" : "-") + n : "";
    }
    return "";
}

PadInput pad_from_string(std::string const& s) {
    PadInput p;
    if (s.empty()) return p;
    // The sign alone tells an axis from a button, so an axis name without one is looked up as a
    // button.
    if (s[0] == '+' || s[0] == '-') {
        SDL_GamepadAxis a = SDL_GetGamepadAxisFromString(s.c_str() + 1);
        if (a != SDL_GAMEPAD_AXIS_INVALID) p = {PadInput::axis, a, s[0] == '+' ? 1 : -1};
        return p;
    }
    SDL_GamepadButton b = SDL_GetGamepadButtonFromString(s.c_str());
    if (b != SDL_GAMEPAD_BUTTON_INVALID) p = {PadInput::button, b, 1};
    return p;
}

// strtod clamped to the file's range, with non-numbers read as 0; text that reads as no finite
// number ("nan", "inf", a number too large for a double) is refused and gives `fallback`.
float read_number(std::string const& s, InputConfig::Range r, float fallback) {
    // strtod stops at the first character that does not fit, so "0.5x" reads as 0.5. For the
    // deadzone, "2" becomes 0.95 and "abc", read as 0, becomes 0.05.
    double const v = std::strtod(s.c_str(), nullptr);
    return static_cast<float>(clamp_finite(v, double(r.file_min), double(r.file_max), double(fallback)));
}

int read_int(std::string const& s) {
    long v = std::strtol(s.c_str(), nullptr, 10);
    // Clamped while still a long, since narrowing first could wrap a huge number into a valid one:
    // with a 64-bit long, 4294967297 would turn into 1.
    return static_cast<int>(std::clamp<long>(v, -1000000, 1000000));
}

}  // namespace

// Replaces every binding and setting; load_text relies on this to leave nothing behind from the
// configuration before it.
void InputConfig::set_defaults() {
    std::copy(std::begin(DEFAULT_BINDINGS), std::end(DEFAULT_BINDINGS), bindings);
    aim_stick = 0;
    rotate_stick = 1;
    deadzone = 0.35f;
    rotate_speed = 3.0f;
    mouse_sensitivity = 0.25f;
    mouse = true;
    invert_rotation = false;
}

char const* InputConfig::action_name(Action a) {
    int i = static_cast<int>(a);
    // The range check keeps a value cast from an arbitrary integer from indexing past the table.
    return i >= 0 && i < ACTION_COUNT ? ACTION_NAMES[i] : "?";
}

std::string InputConfig::text() const {
    std::ostringstream o;
    // Keeps the decimal point a point, whatever the program's global locale is.
    o.imbue(std::locale::classic());
    o << "# Kyxride controls (edit in the game with F4)\n";
    o << "aim_stick=" << aim_stick << "\n";
    o << "rotate_stick=" << rotate_stick << "\n";
    o << "deadzone=" << deadzone << "\n";
    o << "rotate_speed=" << rotate_speed << "\n";
    o << "mouse_sensitivity=" << mouse_sensitivity << "\n";
    o << "mouse=" << (mouse ? 1 : 0) << "\n";
    o << "invert_rotation=" << (invert_rotation ? 1 : 0) << "\n";
    // Each action line has four fields and three bars, empty fields included, because load_text
    // tells the slots apart by position. An action with one key and nothing else is written as its
    // key name followed by "|||".
    for (int i = 0; i < ACTION_COUNT; ++i) {
        Binding const& b = bindings[i];
        o << ACTION_KEYS[i] << "=";
        for (int k = 0; k < 2; ++k) {
            if (b.key[k]) o << SDL_GetScancodeName(static_cast<SDL_Scancode>(b.key[k]));
            o << "|";
        }
        o << pad_to_string(b.pad[0]) << "|" << pad_to_string(b.pad[1]) << "\n";
    }
    return o.str();
}

bool InputConfig::save(std::string const& path) const {
    std::string t = text();
    return write_settings_file(path, t.data(), t.size());
}

bool InputConfig::load(std::string const& path) {
    constexpr size_t MAX_FILE = 1 << 16;  // far more than every binding written out
    std::string text;
    // The file is read before load_text resets anything, so a failure leaves the current settings
    // as they were.
    if (read_settings_file(path, MAX_FILE, text) != SettingsRead::read) return false;
    load_text(text);
    return true;
}

void InputConfig::load_text(std::string const& text) {
    // Settings and actions that the text does not mention therefore end up at their defaults; when
    // a key appears twice, the later line wins.
    set_defaults();
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first equals sign only, so a key whose own name is "=" still survives in
        // the value.
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        // Any number outside -1 to 1 is pulled to the nearer end: "7" selects the right stick and
        // "-5" turns the stick off.
        if (key == "aim_stick") aim_stick = std::clamp(read_int(value), -1, 1);
        else if (key == "rotate_stick") rotate_stick = std::clamp(read_int(value), -1, 1);
        else if (key == "deadzone") deadzone = read_number(value, DEADZONE, deadzone);
        else if (key == "rotate_speed") rotate_speed = read_number(value, ROTATE_SPEED, rotate_speed);
        else if (key == "mouse_sensitivity") mouse_sensitivity = read_number(value, SENSITIVITY, mouse_sensitivity);
        else if (key == "mouse") mouse = std::strtol(value.c_str(), nullptr, 10) != 0;
        else if (key == "invert_rotation") invert_rotation = std::strtol(value.c_str(), nullptr, 10) != 0;
        else {
            for (int i = 0; i < ACTION_COUNT; ++i) {
                if (key != ACTION_KEYS[i]) continue;
                // Fields the line lacks stay empty and so unbind their slots: a line with one key
                // name and no bar clears the second key and both gamepad inputs, defaults
                // included.
                std::string parts[4];
                size_t start = 0;
                for (int p = 0; p < 4; ++p) {
                    size_t bar = value.find('|', start);
                    parts[p] = trim(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                    if (bar == std::string::npos) break;
                    start = bar + 1;
                }
                // Built from scratch, so the line replaces the whole default binding and is not
                // merged with it. A key name SDL does not know gives scancode 0, which is unbound.
                Binding b;
                for (int k = 0; k < 2; ++k)
                    b.key[k] = parts[k].empty() ? 0 : SDL_GetScancodeFromName(parts[k].c_str());
                for (int k = 0; k < 2; ++k) b.pad[k] = pad_from_string(parts[2 + k]);
                bindings[i] = b;
            }
        }
    }
}

// ---- Input ----

void Input::open_gamepads() {
    // Appends without looking for gamepads already in the list. handle_event does check, so an
    // added event for a gamepad opened here does not open it twice.
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    if (!ids) return;
    for (int i = 0; i < count; ++i)
        if (SDL_Gamepad* g = SDL_OpenGamepad(ids[i])) gamepads.push_back(g);
    // SDL_GetGamepads hands over the array, which the caller must free; the opened handles do not
    // depend on it.
    SDL_free(ids);
}

void Input::close_gamepads() {
    for (SDL_Gamepad* g : gamepads) SDL_CloseGamepad(g);
    // The closed handles must leave the list, since pad_value, stick and draw_window pass every
    // entry to SDL.
    gamepads.clear();
}

// An unbound input, or no gamepad at all, gives 0. Multiplying by dir makes the wrong half of an
// axis negative, which the maximum with 0 drops: with dir -1, a raw 16384 counts as 0 and a raw
// -16384 as about 0.5. The cap at 1 is for -32768, which would come out slightly above it.
double Input::pad_value(PadInput const& p) const {
    double best = 0;
    for (SDL_Gamepad* g : gamepads) {
        double v = 0;
        if (p.kind == PadInput::button)
            v = SDL_GetGamepadButton(g, static_cast<SDL_GamepadButton>(p.index)) ? 1 : 0;
        else if (p.kind == PadInput::axis)
            v = std::min(1.0, SDL_GetGamepadAxis(g, static_cast<SDL_GamepadAxis>(p.index)) / 32767.0 * p.dir);
        best = std::max(best, v);
    }
    return best;
}

bool Input::pressed(Action a, bool keys_allowed, bool const* keys) const {
    Binding const& b = config.bindings[static_cast<int>(a)];
    // keys_allowed shuts out the keyboard only; gamepad bindings still count. The range test
    // guards the index into the key array and skips unbound slots, which hold 0.
    if (keys_allowed && keys)
        for (int k : b.key)
            if (k > 0 && k < SDL_SCANCODE_COUNT && keys[k]) return true;
    return pad_value(b.pad[0]) > 0.5 || pad_value(b.pad[1]) > 0.5;
}

void Input::stick(int which, double& x, double& y) const {
    x = y = 0;
    if (which < 0) return;
    SDL_GamepadAxis ax = which == 0 ? SDL_GAMEPAD_AXIS_LEFTX : SDL_GAMEPAD_AXIS_RIGHTX;
    SDL_GamepadAxis ay = which == 0 ? SDL_GAMEPAD_AXIS_LEFTY : SDL_GAMEPAD_AXIS_RIGHTY;
    // Starting below zero lets the first gamepad win even with its stick centred. Comparing
    // squared lengths takes x and y from the same gamepad, never one from each.
    double best = -1;
    for (SDL_Gamepad* g : gamepads) {
        double gx = SDL_GetGamepadAxis(g, ax) / 32767.0, gy = SDL_GetGamepadAxis(g, ay) / 32767.0;
        if (gx * gx + gy * gy > best) {
            best = gx * gx + gy * gy;
            x = gx;
            y = gy;
        }
    }
}

// Reads the state at this moment and keeps nothing between calls, so an action stays on in every
// pass while it is held. is_action answers for the single press instead.
InputFrame Input::poll(bool keys_allowed, bool mouse_captured, double mouse_dx, bool const* keys,
                       SDL_MouseButtonFlags const* mouse_buttons) const {
    constexpr double DEG = 180.0 / 3.14159265358979323846;
    InputFrame f;
    double c = config.invert_rotation ? -1 : 1;
    if (!keys) keys = SDL_GetKeyboardState(nullptr);
    // Gives 1 or 0 so that opposite actions can be subtracted; both held at once cancel out.
    auto on = [&](Action a) { return pressed(a, keys_allowed, keys) ? 1 : 0; };

    int dx = on(Action::aim_right) - on(Action::aim_left);
    int dy = on(Action::aim_up) - on(Action::aim_down);
    // Direction actions take precedence over the stick, which is read only when they are idle or
    // cancel out.
    if (dx || dy) {
        f.aiming = true;
        // Taking x first measures the angle clockwise from up: right alone gives 90, up and right
        // 45, down alone 180. Inverting negates it, which swaps left and right.
        f.aim = std::atan2(dx, dy) * DEG * c;
    } else if (config.aim_stick >= 0 && !gamepads.empty()) {
        double x, y;
        stick(config.aim_stick, x, y);
        double dz = config.deadzone;
        // Compares squares to spare the root; at the default 0.35 the stick must be pushed beyond
        // 35 percent of its travel, in whatever direction.
        if (x * x + y * y > dz * dz) {
            f.aiming = true;
            // SDL's stick Y grows downward, hence the minus sign, which makes up come out as 0
            // here too.
            f.aim = std::atan2(x, -y) * DEG * c;
        }
    }

    // Rotate actions, stick and mouse add up, so they can be used together; the inversion is
    // applied once, to the sum.
    double r = (on(Action::rotate_right) - on(Action::rotate_left)) * config.rotate_speed;
    // One stick cannot do both jobs: when the two settings name the same stick, it only aims.
    if (config.rotate_stick >= 0 && config.rotate_stick != config.aim_stick && !gamepads.empty()) {
        double x, y;
        stick(config.rotate_stick, x, y);
        // Taking off the 0.25 dead band and dividing by the remaining 0.75 makes the speed start
        // from zero at the edge instead of jumping. At rotate speed 3, x = 0.625 adds 2.25 steps
        // and x = 1 adds 4.5.
        if (std::fabs(x) > 0.25)
            r += (x - 0.25 * (x > 0 ? 1 : -1)) / 0.75 * config.rotate_speed * 1.5;
    }
    if (mouse_captured && config.mouse) r += config.mouse_sensitivity * mouse_dx;
    f.rotation = r * c;

    f.jump = on(Action::jump);
    f.kick = on(Action::kick);
    f.coin1 = on(Action::coin1);
    f.coin2 = on(Action::coin2);
    f.start1 = on(Action::start1);
    f.start2 = on(Action::start2);
    // The buttons can only switch jump and kick on, so a key or gamepad input that already did so
    // keeps its effect.
    if (mouse_captured && config.mouse) {
        SDL_MouseButtonFlags buttons = mouse_buttons ? *mouse_buttons : SDL_GetMouseState(nullptr, nullptr);
        if (buttons & SDL_BUTTON_LMASK) f.jump = true;
        if (buttons & SDL_BUTTON_RMASK) f.kick = true;
    }
    return f;
}

bool Input::key_bound(int scancode) const {
    for (Binding const& b : config.bindings)
        for (int k : b.key)
            if (k == scancode) return true;
    return false;
}

// Matches the moment of the press: key repeats are ignored, and so is axis motion, so an action
// bound to a trigger or stick half is seen by pressed but not here.
bool Input::is_action(SDL_Event const& e, Action a) const {
    Binding const& b = config.bindings[static_cast<int>(a)];
    if (e.type == SDL_EVENT_KEY_DOWN && !e.key.repeat) {
        for (int k : b.key)
            if (k != 0 && k == static_cast<int>(e.key.scancode)) return true;
    } else if (e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) {
        for (PadInput const& p : b.pad)
            if (p.kind == PadInput::button && p.index == e.gbutton.button) return true;
    }
    return false;
}

std::string Input::key_name(int scancode) {
    if (scancode == 0) return "-";
    char const* n = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    return n && *n ? n : "?";
}

std::string Input::pad_name(PadInput const& p) {
    // In the order of SDL's gamepad button numbers, because the stored index picks the name
    // directly.
    static char const* const BUTTONS[16] = {
        "A", "B", "X", "Y", "View", "Xbox", "Menu", "LS click", "RS click", "LB", "RB",
        "D-pad up", "D-pad down", "D-pad left", "D-pad right", "Share",
    };
    // The first column is the negative half. For Y axes that is up, so axis 1 with dir -1 reads
    // "Left stick up".
    static char const* const AXES[4][2] = {
        {"Left stick left", "Left stick right"}, {"Left stick up", "Left stick down"},
        {"Right stick left", "Right stick right"}, {"Right stick up", "Right stick down"},
    };
    if (p.kind == PadInput::button)
        return p.index >= 0 && p.index < 16 ? BUTTONS[p.index] : "Button " + std::to_string(p.index);
    if (p.kind == PadInput::axis) {
        if (p.index >= 0 && p.index < 4) return AXES[p.index][p.dir == -1 ? 0 : 1];
        if (p.index == 4) return "LT";
        if (p.index == 5) return "RT";
        return "Axis " + std::to_string(p.index);
    }
    return "-";
}

void Input::save() const {
    if (!path.empty()) config.save(path);
}

void Input::end_capture(bool store) {
    // Clearing the action alone ends the capture; the slot left behind has no effect until a click
    // in draw_window sets both again.
    rebind_action = -1;
    if (store) save();
}

bool Input::handle_event(SDL_Event const& e) {
    // Gamepads coming and going are handled ahead of the capture, so the list stays current
    // whether or not a binding is being captured.
    if (e.type == SDL_EVENT_GAMEPAD_ADDED) {
        bool open = false;
        for (SDL_Gamepad* g : gamepads)
            if (SDL_GetGamepadID(g) == e.gdevice.which) open = true;
        if (!open)
            if (SDL_Gamepad* g = SDL_OpenGamepad(e.gdevice.which)) gamepads.push_back(g);
        return true;
    }
    if (e.type == SDL_EVENT_GAMEPAD_REMOVED) {
        for (size_t i = 0; i < gamepads.size(); ++i)
            if (SDL_GetGamepadID(gamepads[i]) == e.gdevice.which) {
                // Closed before the erase, which drops the only handle kept here. The loop then
                // stops, because the later entries have moved down by one.
                SDL_CloseGamepad(gamepads[i]);
                gamepads.erase(gamepads.begin() + static_cast<long>(i));
                break;
            }
        return true;
    }
    // Lets events pass while no capture runs, and guards the indexes used below: slots 0 and 1 go
    // to key, slots 2 and 3 to pad after subtracting 2.
    if (rebind_action < 0 || rebind_action >= ACTION_COUNT || rebind_slot < 0 || rebind_slot > 3)
        return false;
    Binding& target = config.bindings[rebind_action];
    bool key_slot = rebind_slot < 2;

    if (e.type == SDL_EVENT_KEY_DOWN) {
        // A key still held from before the click sends repeats; swallowing them keeps it from
        // being bound by accident.
        if (e.key.repeat) return true;
        int sc = static_cast<int>(e.key.scancode);
        // Escape, Backspace and Delete steer the capture and so cannot be bound here, though a
        // settings file may name them.
        if (sc == SDL_SCANCODE_ESCAPE) {
            end_capture(false);
        } else if (sc == SDL_SCANCODE_BACKSPACE || sc == SDL_SCANCODE_DELETE) {
            if (key_slot) target.key[rebind_slot] = 0;
            else target.pad[rebind_slot - 2] = PadInput{};
            // Any other key during a gamepad capture is swallowed and the capture goes on.
            end_capture(true);
        } else if (key_slot) {
            // Takes the key away from whatever held it, so one key does not drive two actions.
            // This must come before the assignment, or it would wipe the new binding as well.
            for (Binding& b : config.bindings)
                for (int& k : b.key)
                    if (k == sc) k = 0;
            target.key[rebind_slot] = sc;
            end_capture(true);
        }
        return true;
    }
    if (e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) {
        if (key_slot) return true;
        int button = e.gbutton.button;
        for (Binding& b : config.bindings)
            for (PadInput& p : b.pad)
                if (p.kind == PadInput::button && p.index == button) p = PadInput{};
        target.pad[rebind_slot - 2] = {PadInput::button, button, 1};
        end_capture(true);
        return true;
    }
    if (e.type == SDL_EVENT_GAMEPAD_AXIS_MOTION) {
        int value = e.gaxis.value;
        // Requires about 73 percent of full travel, well above the 0.5 at which pressed reacts, so
        // drift or a light touch is not captured. Weaker motion is reported as not consumed.
        if (key_slot || std::abs(value) < 24001) return false;
        int dir = value < 1 ? -1 : 1, axis = e.gaxis.axis;
        // Only the same half of the axis is released, so the two directions of a stick can serve
        // different actions.
        for (Binding& b : config.bindings)
            for (PadInput& p : b.pad)
                if (p.kind == PadInput::axis && p.index == axis && p.dir == dir) p = PadInput{};
        target.pad[rebind_slot - 2] = {PadInput::axis, axis, dir};
        end_capture(true);
        return true;
    }
    return false;
}

void Input::draw_window(bool* open, SDL_FRect keep_clear) {
    ImGuiStyle const& style = ImGui::GetStyle();
    // Fixed widths below are meant for a 13 pixel font and grow with it: at 26 pixels the 620
    // becomes 1240.
    float font = ImGui::GetFontSize(), k = font / 13.0f;
    ImVec2 display = ImGui::GetIO().DisplaySize;
    auto prompt = [](int action, int slot) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: press a %s (Esc cancels, Backspace clears)", ACTION_NAMES[action],
                      slot < 2 ? "key" : "gamepad button, trigger or stick direction");
        return std::string(text);
    };
    // On first use the window is wide enough for the longest capture prompt where the display
    // allows, and its height follows the contents; it is kept inside the display.
    float longest = ImGui::CalcTextSize(prompt(static_cast<int>(Action::start2), 2).c_str()).x;
    float width = std::max(620 * k, longest + 2 * style.WindowPadding.x + style.ScrollbarSize);
    ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(std::min(width, display.x - 20), 0), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(std::max(display.x - 20, 1.0f), std::max(display.y - 20, 1.0f)));
    bool const shown = ImGui::Begin("Controls", open);
    keep_inside();
    if (!shown) {
        // ImGui wants End for each Begin, even when Begin reports the window collapsed or hidden.
        ImGui::End();
        return;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // While ImGui is still fitting the window to its contents the size is not final, so moving it
    // off the kept area waits.
    bool fitting = window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0;
    if (!fitting) keep_window_off(ImVec2(keep_clear.x, keep_clear.y), ImVec2(keep_clear.x + keep_clear.w, keep_clear.y + keep_clear.h));

    if (rebind_action < 0) {
        text_disabled_wrapped("Click a binding, then press the new key or gamepad input.");
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.2f, 1.0f));
        ImGui::TextWrapped("%s", prompt(rebind_action, rebind_slot).c_str());
        ImGui::PopStyleColor();
    }

    // The four slots side by side when the widest label fits that way, else the two keys and
    // the two gamepad inputs each in one column, one above the other.
    std::string labels[ACTION_COUNT][4];
    float widest = 0, name_width = 110 * k;
    // Labels are built before the table begins, because the widest one decides how many columns it
    // gets.
    for (int a = 0; a < ACTION_COUNT; ++a) {
        name_width = std::max(name_width, ImGui::CalcTextSize(ACTION_NAMES[a]).x);
        Binding const& b = config.bindings[a];
        for (int slot = 0; slot < 4; ++slot) {
            bool capturing = rebind_action == a && rebind_slot == slot;
            labels[a][slot] = capturing ? "..." : slot < 2 ? key_name(b.key[slot]) : pad_name(b.pad[slot - 2]);
            widest = std::max(widest, ImGui::CalcTextSize(labels[a][slot].c_str()).x);
        }
    }
    float cell = 2 * style.CellPadding.x, button = widest + 2 * style.FramePadding.x;
    // With names 110 wide, cell padding 8 in total and buttons 60, the wide layout needs 110 + 8 +
    // 4 * (60 + 8 + 1) = 394.
    bool side = ImGui::GetContentRegionAvail().x >= name_width + cell + 4 * (button + cell + 1);  // 1: a border
    ImGuiTableFlags tf = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchSame;
    // ImGui keeps state for each table by its ID, so the five-column and three-column layouts go
    // by separate names.
    if (ImGui::BeginTable(side ? "bindings" : "bindings_stacked", side ? 5 : 3, tf)) {
        ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthFixed, name_width);
        static char const* const HEADS[4] = {"Key", "Key 2", "Gamepad", "Gamepad 2"};
        for (int slot = 0; slot < 4; ++slot)
            if (side || slot % 2 == 0) ImGui::TableSetupColumn(HEADS[slot]);
        ImGui::TableHeadersRow();
        for (int a = 0; a < ACTION_COUNT; ++a) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(ACTION_NAMES[a]);
            for (int slot = 0; slot < 4; ++slot) {
                // When stacked, slots 1 and 3 stay in the column of the slot before them and land
                // underneath it.
                if (side || slot % 2 == 0) ImGui::TableNextColumn();
                std::string const& label = labels[a][slot];
                // Several buttons can show the same label, such as "-", so the ID comes from the
                // position: 0 for the first slot up to 51 for the last.
                ImGui::PushID(a * 4 + slot);
                // Kept in a variable because the click below changes rebind_action; testing again
                // afterwards could leave the colour push and pop unmatched.
                bool capturing = rebind_action == a && rebind_slot == slot;
                if (capturing) ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(200, 150, 0, 255));
                if (ImGui::Button((label + "##b").c_str(), ImVec2(-FLT_MIN, 0))) {
                    // A click during a running capture moves it to the new slot, and the old
                    // binding stays as it was.
                    rebind_action = a;
                    rebind_slot = slot;
                }
                if (capturing) ImGui::PopStyleColor();
                ImGui::PopID();
            }
        }
        ImGui::EndTable();
    }
    static char const* const STICKS[3] = {"Off", "Left stick", "Right stick"};
    bool changed = false;
    auto combo = [&](char const* label, int& setting) {
        ImGui::SetNextItemWidth(field_width_for(140 * k, label));
        // The list starts at "Off", one above the stored value: -1, 0 and 1 become items 0, 1 and
        // 2.
        int item = setting + 1;
        if (!ImGui::Combo(label, &item, STICKS, 3)) return;
        setting = item - 1;
        changed = true;
    };
    auto slider = [&](char const* label, float& value, InputConfig::Range r, char const* format) {
        ImGui::SetNextItemWidth(field_width_for(220 * k, label));
        // The |= form still draws the slider when changed is already true; a short-circuiting ||
        // would skip it.
        changed |= slider_float(label, &value, r.slider_min, r.slider_max, format);
    };
    combo("Stick that points the skater", config.aim_stick);
    combo("Stick that rotates (X axis)", config.rotate_stick);
    slider("Stick deadzone", config.deadzone, InputConfig::DEADZONE, "%.2f");
    slider("Rotate speed (degrees/frame)", config.rotate_speed, InputConfig::ROTATE_SPEED, "%.1f");
    // The long label wraps beside its box, and a click on it works the box.
    changed |= ImGui::Checkbox("##mouse", &config.mouse);
    ImGui::SameLine(0, style.ItemInnerSpacing.x);
    ImGui::TextWrapped("Mouse: click the game to capture it; moving rotates, left = jump, right = kick");
    if (ImGui::IsItemClicked()) {
        config.mouse = !config.mouse;
        changed = true;
    }
    slider("Mouse sensitivity", config.mouse_sensitivity, InputConfig::SENSITIVITY, "%.2f");
    changed |= ImGui::Checkbox("Invert rotation", &config.invert_rotation);
    if (ImGui::Button("Reset to defaults")) {
        // Resets the bindings as well as the settings drawn above.
        config.set_defaults();
        changed = true;
    }
    std::string connected = "No gamepad connected.";
    if (!gamepads.empty()) {
        std::string names;
        for (SDL_Gamepad* g : gamepads) {
            char const* n = SDL_GetGamepadName(g);
            if (!names.empty()) names += ", ";
            names += n ? n : "gamepad";
        }
        connected = "Connected: " + names;
    }
    same_line_if_fits(ImGui::CalcTextSize(connected.c_str()).x);
    text_disabled_wrapped("%s", connected.c_str());
    // One write covers all changes these controls made in this pass; a newly captured binding is
    // saved by end_capture instead.
    if (changed) save();
    ImGui::End();
}
