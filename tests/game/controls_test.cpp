// controls.cfg: the file's lines read over the defaults, the text written, and random
// configurations surviving a save and a load; the Controls window's numbers typed into.
#include "game/input_config.h"
#include "imgui_support.h"
#include "support/files.h"
#include "support/imgui_typing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

namespace {

using testsupport::TempDir;

// Checks the control settings from two sides: text read and written through InputConfig, and
// numbers typed into the Controls window drawn headless. The text tests load a few lines into a
// fresh InputConfig and compare the result with expected values, so whatever a text leaves out has
// to equal the default. The round trip saves random settings and loads them into a second object.
// The window tests look at the live config and then at the file on disk. The small builders here
// spell out expected bindings, where key 0 or a default PadInput is an empty slot.
Binding keys(int k1, int k2, PadInput p1 = {}, PadInput p2 = {}) { return {{k1, k2}, {p1, p2}}; }
PadInput button(int b) { return {PadInput::button, b, 1}; }
PadInput axis(int a, int dir) { return {PadInput::axis, a, dir}; }

TEST(ControlsFile, DefaultsWriteTheDocumentedLines) {
    std::string t = InputConfig().text();
    EXPECT_EQ(t.substr(0, t.find('\n')), "# Kyxride controls (edit in the game with F4)");
    // Each piece opens with a newline, so it matches at the start of a line and not inside another
    // one. The first piece also fixes the order of the seven settings and that aim_up follows them
    // directly.
    for (char const* line : {"\naim_stick=0\nrotate_stick=1\ndeadzone=0.35\nrotate_speed=3\n"
                             "mouse_sensitivity=0.25\nmouse=1\ninvert_rotation=0\naim_up=",
                             "\njump=Left Ctrl|Right Ctrl|a|+righttrigger\n", "\ncoin2=6|||\n",
                             "\nkick=Left Shift|Right Shift|x|b\n", "\npause=P||start|\n"})
        EXPECT_NE(t.find(line), std::string::npos) << line;
    // One heading, seven settings and one line per action; a setting added to the file has to be
    // counted here as well.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 1 + 7 + ACTION_COUNT);
}

TEST(ControlsFile, LinesReadOverTheDefaults) {
    InputConfig defaults;
    // A line holds two keys and then two pad inputs, split by bars. The rows show that spaces
    // around a field are dropped, a fifth field is ignored, an unknown name gives an empty slot
    // and a carriage return before the newline does not spoil the last name. Names match by case,
    // so AIM_UP=W leaves aim_up at its default, as do a line without an equals sign and a comment
    // line.
    struct Case {
        char const* text;
        Action action;
        Binding want;
    } const cases[] = {
        {"jump=Space\n", Action::jump, keys(SDL_SCANCODE_SPACE, 0)},
        {"  kick = Left Alt | | -lefty |  \n", Action::kick, keys(SDL_SCANCODE_LALT, 0, axis(1, -1))},
        {"pause=P|Q|start|back|extra\n", Action::pause, keys(SDL_SCANCODE_P, SDL_SCANCODE_Q, button(6), button(4))},
        {"coin1=5|NoSuchKey|+nosuchaxis|nosuchbutton\n", Action::coin1, keys(SDL_SCANCODE_5, 0)},
        {"AIM_UP=W\naim_up\n# aim_up=X\n", Action::aim_up, defaults.bindings[0]},
        {"start1=|2\r\n", Action::start1, keys(0, SDL_SCANCODE_2)},
    };
    for (Case const& c : cases) {
        InputConfig cfg;
        cfg.load_text(c.text);
        for (int a = 0; a < ACTION_COUNT; ++a) {
            // All actions are compared, so a line that also disturbed another action's binding
            // would fail here.
            Binding const& want = a == static_cast<int>(c.action) ? c.want : defaults.bindings[a];
            EXPECT_EQ(cfg.bindings[a], want) << c.text << " action " << ACTION_KEYS[a];
        }
    }
}

TEST(ControlsFile, SettingsClampAndBadNumbersReadAsZero) {
    // Text without a number reads as 0 and is then clamped like other values: deadzone=x becomes 0
    // and is raised to 0.05, while deadzone=2 is lowered to 0.95. For the switches 0 is off and 3
    // is on, so mouse=abc gives false and invert_rotation=3 gives true.
    struct Case {
        char const* text;
        int aim, rotate;
        float dz, speed, sens;
        bool mouse, invert;
    } const cases[] = {
        {"deadzone=2\naim_stick=7\nrotate_stick=-5\nmouse=abc\n", 1, -1, 0.95f, 3, 0.25f, false, false},
        {"deadzone=x\nrotate_speed=\nmouse_sensitivity=junk\ninvert_rotation=3\n", 0, 1, 0.05f, 0.5f, 0.02f, true, true},
        // Text that reads as no finite number is refused: the setting keeps what it held.
        {"deadzone=nan\nrotate_speed=inf\nmouse_sensitivity=-inf\n", 0, 1, 0.35f, 3, 0.25f, true, false},
        {"deadzone=0.5\ndeadzone=inf\n", 0, 1, 0.5f, 3, 0.25f, true, false},
        {"rotate_speed=99\nmouse_sensitivity=0.01\naim_stick=99999999999999999999\n", 1, 1, 0.35f, 12, 0.02f, true, false},
        {"deadzone=0.01\nrotate_speed=0.1\nmouse_sensitivity=5\n", 0, 1, 0.05f, 0.5f, 2, true, false},
        // The file's ranges are wider than the Controls window's sliders: their ends load as they stand.
        {"deadzone=0.95\nrotate_speed=12\nmouse_sensitivity=0.02\n", 0, 1, 0.95f, 12, 0.02f, true, false},
        {"deadzone=0.05\nrotate_speed=11.5\nmouse_sensitivity=2\n", 0, 1, 0.05f, 11.5f, 2, true, false},
        // Numbers too large for a double read as infinities; too large an integer is clamped.
        {"deadzone=1e999\nrotate_speed=-1e999\nmouse_sensitivity=1e400\nrotate_stick=-99999999999999999999\n", 0, -1,
         0.35f, 3, 0.25f, true, false},
    };
    for (Case const& c : cases) {
        // A new object per case keeps one row's settings out of the next; fields the text does not
        // set must show the defaults 0, 1, 0.35, 3, 0.25, true and false.
        InputConfig cfg;
        cfg.load_text(c.text);
        EXPECT_EQ(cfg.aim_stick, c.aim) << c.text;
        EXPECT_EQ(cfg.rotate_stick, c.rotate) << c.text;
        EXPECT_FLOAT_EQ(cfg.deadzone, c.dz) << c.text;
        EXPECT_FLOAT_EQ(cfg.rotate_speed, c.speed) << c.text;
        EXPECT_FLOAT_EQ(cfg.mouse_sensitivity, c.sens) << c.text;
        EXPECT_EQ(cfg.mouse, c.mouse) << c.text;
        EXPECT_EQ(cfg.invert_rotation, c.invert) << c.text;
    }
}

TEST(ControlsFile, MissingFileChangesNothingAndRandomConfigsRoundTrip) {
    TempDir dir;
    InputConfig cfg;
    // The default is 0, so this -1 would be lost if a failed load reset the settings.
    cfg.aim_stick = -1;
    EXPECT_FALSE(cfg.load(dir.file("none.cfg")));
    EXPECT_EQ(cfg.aim_stick, -1);

    // The fixed seed gives the same forty configurations in each run, so a failing round can be
    // reproduced by its number.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 40; ++round) {
        InputConfig a;
        for (Binding& b : a.bindings) {
            // About a third of the slots stay empty; the others take scancodes 4 to 99, since
            // pick(96) gives 0 to 95.
            for (int& k : b.key) k = pick(3) == 0 ? 0 : 4 + pick(96);  // letters .. keypad
            for (PadInput& p : b.pad) {
                int kind = pick(3);
                p = kind == 0 ? PadInput{} : kind == 1 ? button(pick(SDL_GAMEPAD_BUTTON_COUNT)) : axis(pick(6), pick(2) ? 1 : -1);
            }
        }
        a.aim_stick = pick(3) - 1;
        a.rotate_stick = pick(3) - 1;
        // The random values must stay inside the ranges the loader clamps to, or a correct load
        // would differ from what was saved. This one runs from 0.1 to 0.9, within 0.05 to 0.95.
        a.deadzone = 0.1f + 0.8f * static_cast<float>(rng()) / static_cast<float>(rng.max());
        // Steps of a hundredth: the speed ends at 0.5 + 950/100 = 10, and the sensitivity below at
        // 0.05 + 145/100 = 1.5.
        a.rotate_speed = 0.5f + pick(951) / 100.0f;
        a.mouse_sensitivity = 0.05f + pick(146) / 100.0f;
        a.mouse = pick(2);
        a.invert_rotation = pick(2);
        ASSERT_TRUE(a.save(dir.file("controls.cfg")));
        InputConfig b;
        ASSERT_TRUE(b.load(dir.file("controls.cfg")));
        for (int i = 0; i < ACTION_COUNT; ++i) EXPECT_EQ(b.bindings[i], a.bindings[i]) << round << " " << i;
        EXPECT_EQ(b.aim_stick, a.aim_stick);
        EXPECT_EQ(b.rotate_stick, a.rotate_stick);
        // Unlike the speed and the sensitivity, the deadzone is no round hundredth, so a small
        // loss of digits in the text is allowed.
        EXPECT_NEAR(b.deadzone, a.deadzone, 1e-6);
        EXPECT_FLOAT_EQ(b.rotate_speed, a.rotate_speed);
        EXPECT_FLOAT_EQ(b.mouse_sensitivity, a.mouse_sensitivity);
        EXPECT_EQ(b.mouse, a.mouse);
        EXPECT_EQ(b.invert_rotation, a.invert_rotation);
    }
    // Forty saves over the same name leave one file: no temporary or backup file stays behind, and
    // the failed load created none.cfg neither.
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"controls.cfg"});
}

// The three numbers of the Controls window typed into past their ranges and with "nan": what
// the window then holds lies in the range, and the file it saves reads back the same.
TEST(ControlsWindow, TypedNumbersStayInTheirRanges) {
    TempDir dir;
    struct Case {
        char const* label;
        char const* typed;
        // A pointer to member lets one loop check a different setting per row, in the live config
        // and in the reloaded one alike.
        float InputConfig::*value;
        float want;
    } const cases[] = {
        {"Stick deadzone", "nan", &InputConfig::deadzone, 0.35f},
        {"Stick deadzone", "5", &InputConfig::deadzone, 0.9f},
        {"Rotate speed (degrees/frame)", "99", &InputConfig::rotate_speed, 10.0f},
        {"Rotate speed (degrees/frame)", "inf", &InputConfig::rotate_speed, 3.0f},
        {"Mouse sensitivity", "-1", &InputConfig::mouse_sensitivity, 0.05f},
        {"Mouse sensitivity", "nan", &InputConfig::mouse_sensitivity, 0.25f},
    };
    for (Case const& c : cases) {
        gametest::HeadlessImGui ui(1280, 960);
        // ImGui normally spreads queued input events over several frames; with this off, a click
        // and the typed characters are taken as soon as they are queued.
        ImGui::GetIO().ConfigInputTrickleEventQueue = false;
        Input in;
        in.path = dir.file("controls.cfg");
        std::remove(in.path.c_str());  // a refused value saves nothing
        bool open = true;
        auto draw = [&] { ui.frame([&] { in.draw_window(&open); }); };
        draw();
        draw();
        ImGuiWindow* w = ImGui::FindWindowByName("Controls");
        ASSERT_NE(w, nullptr);
        ImRect r;
        ASSERT_TRUE(testsupport::item_rect(w, testsupport::item_id(w, {c.label}), draw, r)) << c.label;
        testsupport::type_into_field(r.GetCenter(), draw, c.typed);
        EXPECT_FLOAT_EQ(in.config.*c.value, c.want) << c.label << " typed " << c.typed;
        InputConfig saved;
        // A load that fails is accepted, because a row such as "nan" leaves no file to read. When
        // there is a file, this case wrote it, and it must hold the clamped value.
        if (saved.load(in.path)) {
            EXPECT_FLOAT_EQ(saved.*c.value, c.want) << c.label << " typed " << c.typed;
        }
    }
}

// Settings the file holds beyond what the sliders offer are shown and kept as they stand: drawing
// the Controls window changes none of them and saves nothing.
TEST(ControlsWindow, FileValuesBeyondTheSlidersStay) {
    TempDir dir;
    gametest::HeadlessImGui ui(1280, 960);
    Input in;
    in.path = dir.file("controls.cfg");
    // Each value is legal in the file but outside its slider: 0.95 is above 0.9, 12 is above 10
    // and 0.02 is below 0.05.
    in.config.load_text("deadzone=0.95\nrotate_speed=12\nmouse_sensitivity=0.02\n");
    bool open = true;
    // Several frames are drawn, so that a clamp applied after the first one would show too.
    for (int i = 0; i < 4; ++i) ui.frame([&] { in.draw_window(&open); });
    EXPECT_FLOAT_EQ(in.config.deadzone, 0.95f);
    EXPECT_FLOAT_EQ(in.config.rotate_speed, 12.0f);
    EXPECT_FLOAT_EQ(in.config.mouse_sensitivity, 0.02f);
    EXPECT_FALSE(std::filesystem::exists(in.path));
}

}  // namespace
