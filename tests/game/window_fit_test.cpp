// The Controls window, the Help window and the debug menu's tabs in the game's default
// 1024 x 768 window at 100 %, 150 % and 250 % menu size: every item within the window's width,
// the window inside the display, every binding's name within its button, and at 100 % the
// Controls and Help windows showing all of their rows.
#include "game/audio_out.h"
#include "game/debugui.h"
#include "game/input_config.h"
#include "game/run_control.h"
#include "game/shell.h"
#include "game/uiscale.h"
#include "imgui_support.h"
#include "runtime/nativemachine.h"
#include "support/files.h"
#include "support/imgui_fit.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstring>

namespace {

using testsupport::WindowFit;

constexpr float W = 1024, H = 768;
constexpr float SCALES[3] = {1.0f, 1.5f, 2.5f};

void expect_fits(WindowFit const& f, std::string const& what) {
    ASSERT_FALSE(f.name.empty()) << what;
    EXPECT_TRUE(f.fits()) << what << ": widest item ends at " << f.widest << ", the room at " << f.room;
    EXPECT_TRUE(f.inside(W, H)) << what << ": " << f.x << "," << f.y << " " << f.w << " x " << f.h;
}

// The bindings table drawn in the last frame shows slot s of every action in column 1 + s
// (five columns) or 1 + s / 2 (three); each column is as wide as its widest name and padding.
void expect_names_fit(Input const& in, std::string const& what) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* window = ImGui::FindWindowByName("Controls");
    ImGuiTable* table = nullptr;
    for (int i = 0; i < g.Tables.GetMapSize(); ++i)
        if (ImGuiTable* t = g.Tables.TryGetMapData(i); t && t->OuterWindow == window && t->LastFrameActive == g.FrameCount)
            table = t;
    ASSERT_NE(table, nullptr) << what;
    float padding = 2 * ImGui::GetStyle().FramePadding.x;
    for (int a = 0; a < ACTION_COUNT; ++a)
        for (int slot = 0; slot < 4; ++slot) {
            bool capturing = in.rebind_action == a && in.rebind_slot == slot;
            Binding const& b = in.config.bindings[a];
            std::string name = capturing ? "..." : slot < 2 ? Input::key_name(b.key[slot]) : Input::pad_name(b.pad[slot - 2]);
            int column = table->ColumnsCount == 5 ? 1 + slot : 1 + slot / 2;
            EXPECT_GE(table->Columns[column].WidthGiven + 0.5f, ImGui::CalcTextSize(name.c_str()).x + padding)
                << what << ": " << name;
        }
}

TEST(WindowFit, ControlsWindowWithAndWithoutACapture) {
    struct Capture {
        int action, slot;
    } const captures[] = {{-1, -1}, {static_cast<int>(Action::start2), 0}, {static_cast<int>(Action::start2), 3}};
    for (float scale : SCALES) {
        gametest::HeadlessImGui ui(W, H);
        apply_ui_scale(scale, 1);
        Input in;
        bool open = true;
        for (Capture c : captures) {
            in.rebind_action = c.action;
            in.rebind_slot = c.slot;
            for (int i = 0; i < 4; ++i) ui.frame([&] { in.draw_window(&open); });
            std::string what = std::to_string(scale) + " capture " + std::to_string(c.slot);
            WindowFit f = testsupport::window_fit("Controls");
            expect_fits(f, what);
            expect_names_fit(in, what);
            if (scale == 1.0f) {
                EXPECT_EQ(f.hidden, 0.0f) << what;  // Reset and Connected in view
            }
        }
    }
}

// The Controls window as an earlier run at 100 % left it in the layout file, opened after the
// menu size went to 250 % in this run: it opens at 250 % of that size (within the display), and
// its rows fit as in a window opened for the first time.
TEST(WindowFit, ControlsWindowFromTheLayoutFileAfterASizeChange) {
    gametest::HeadlessImGui ui(W, H);
    apply_ui_scale(1, 1);
    char const ini[] = "[Window][Controls]\nPos=150,108\nSize=724,552\n";
    ImGui::LoadIniSettingsFromMemory(ini, sizeof ini - 1);
    ui.frame([] {});
    apply_ui_scale(2.5f, 2.5f);
    Input in;
    bool open = true;
    for (int i = 0; i < 4; ++i) ui.frame([&] { in.draw_window(&open); });
    WindowFit f = testsupport::window_fit("Controls");
    expect_fits(f, "from the layout file");
    expect_names_fit(in, "from the layout file");
    EXPECT_GE(f.w, W - 20 - 0.5f);  // 724 x 2.5, within the display
}

// The tabs drawn in a window of the size the debug menu takes at that menu size (the menu's own
// window counts its row of scrolling tabs as one wide item), with the child regions that hold
// their texts; the Extras tab with the messages of extras this ROM set refuses. At 100 % the
// tabs of figures show every line whole: no taller than in a window wide enough for any line.
TEST(WindowFit, DebugMenuTabs) {
    RomSet rom = testsupport::make_rom_set();
    NativeMachine m(rom);
    testsupport::TempDir dir;
    struct Tab {
        int index;
        char const* child;
        bool lines_whole;  // at 100 %
    } const tabs[] = {{0, nullptr, true}, {1, nullptr, false}, {2, nullptr, true}, {4, nullptr, false},
                      {5, nullptr, false}, {6, "tab/log", false}, {7, "tab/hex", false}, {8, "tab/extras", false}};
    for (float scale : SCALES)
        for (Tab const& t : tabs) {
            gametest::HeadlessImGui ui(W, H);
            apply_ui_scale(scale, 1);
            DebugUI d(rom);
            d.load_extras(dir.file("extras.cfg"));
            ASSERT_FALSE(d.extras.message.empty());
            RunControl run;
            AudioOut audio;
            d.attach(m);
            for (int c : {0x21, 0x21, 0x30, 0x44, 0x45, 0x46, 0x47, 0x48}) m.board.on_sound_command(static_cast<u8>(c));
            auto draw = [&](float width) {
                for (int i = 0; i < 3; ++i)
                    ui.frame([&] {
                        float k = ImGui::GetFontSize() / 13;
                        ImGui::SetNextWindowPos(ImVec2(10, 10));
                        ImGui::SetNextWindowSize(ImVec2(width > 0 ? width : std::min(470 * k, W - 20), std::min(560 * k, H - 20)));
                        ImGui::Begin("tab");
                        switch (t.index) {
                        case 0: d.tab_game(m, run, audio, 60.1); break;
                        case 1: d.tab_overlays(m); break;
                        case 2: d.tab_skater(m); break;
                        case 4: d.tab_physics(); break;
                        case 5: d.tab_cheats(m); break;
                        case 6: d.tab_sound(m); break;
                        case 7: d.tab_memory(m); break;
                        default: d.tab_extras(m); break;
                        }
                        ImGui::End();
                    });
            };
            std::string what = std::to_string(scale) + " tab " + std::to_string(t.index);
            if (scale == 1.0f && t.lines_whole) {
                draw(4000);
                float tall = testsupport::window_fit("tab").tall;
                draw(0);
                EXPECT_EQ(testsupport::window_fit("tab").tall, tall) << what << ": lines broken";
            }
            draw(0);
            expect_fits(testsupport::window_fit("tab"), what);
            if (t.child) {  // a child region may lie below the window's fold
                WindowFit f = testsupport::window_fit(t.child);
                ASSERT_FALSE(f.name.empty()) << what << " " << t.child;
                EXPECT_TRUE(f.fits()) << what << " " << t.child << ": widest item ends at " << f.widest << ", the room at "
                                      << f.room;
            }
        }
}

// The Objects tab with every slot shown and numbers as wide as they come, in the window the debug
// menu takes at each menu size: every column as wide as its header and its numbers (the table
// scrolls sideways where the tab is narrower), the window's items within its room.
TEST(WindowFit, ObjectsTabColumns) {
    RomSet rom = testsupport::make_rom_set();
    NativeMachine m(rom);
    for (int slot = 0; slot < 32; ++slot) m.board.main_ram[0x0370 + slot] = 1;
    for (int a = 0x04F0; a < 0x0770; a += 2) m.board.main_ram[a] = 0xC7, m.board.main_ram[a + 1] = 0xCF;  // -12345
    for (float scale : SCALES) {
        gametest::HeadlessImGui ui(W, H);
        apply_ui_scale(scale, 1);
        DebugUI d(rom);
        for (int i = 0; i < 3; ++i)
            ui.frame([&] {
                float k = ImGui::GetFontSize() / 13;
                ImGui::SetNextWindowPos(ImVec2(10, 10));
                ImGui::SetNextWindowSize(ImVec2(std::min(470 * k, W - 20), std::min(560 * k, H - 20)));
                ImGui::Begin("tab");
                d.tab_objects(m);
                ImGui::End();
            });
        std::string what = std::to_string(scale);
        expect_fits(testsupport::window_fit("tab"), what);
        ImGuiTable* table = ImGui::TableFindByID(ImGui::FindWindowByName("tab")->GetID("objs"));
        ASSERT_NE(table, nullptr) << what;
        static char const* const HEAD[9] = {"#", "x", "y", "height", "vx", "vy", "vz", "screen x", "screen y"};
        for (int c = 0; c < 9; ++c)
            EXPECT_GE(table->Columns[c].WidthGiven + 0.5f,
                      std::max(ImGui::CalcTextSize(HEAD[c]).x, ImGui::CalcTextSize(c ? "-12345" : "0 skater").x))
                << what << ": " << HEAD[c];
    }
}

// The Help window: inside the display at every menu size, no line past its room, and at 100 %
// every line in view.
TEST(WindowFit, HelpWindow) {
    for (float scale : SCALES) {
        gametest::HeadlessImGui ui(W, H);
        apply_ui_scale(scale, 1);
        Input in;
        GameShell g;
        g.input = &in;
        for (int i = 0; i < 4; ++i) ui.frame([&] { g.draw_help(); });
        std::string what = std::to_string(scale);
        WindowFit f = testsupport::window_fit("Help (F1)");
        expect_fits(f, what);
        if (scale == 1.0f) {
            EXPECT_EQ(f.hidden, 0.0f) << what;
        }
    }
}

// The Help window's rows at 100 % and 250 %, with the default bindings and with long ones: each
// action's gamepad inputs start on its own first line, in one column for all, apart from the
// widest keys (the default Kick keys "Left Shift / Right Shift"), however the keys break.
TEST(WindowFit, HelpColumnsStandApart) {
    for (float scale : {1.0f, 2.5f})
        for (bool long_names : {false, true}) {
            gametest::HeadlessImGui ui(W, H);
            apply_ui_scale(scale, 1);
            Input in;
            if (long_names) {
                in.config.bindings[static_cast<int>(Action::jump)].key[1] = SDL_SCANCODE_KP_ENTER;
                in.config.bindings[static_cast<int>(Action::kick)].pad[1] = {PadInput::axis, 3, 1};
            }
            GameShell g;
            g.input = &in;
            std::string drawn;
            for (int i = 0; i < 3; ++i)
                ui.frame([&] {
                    ImGui::LogToBuffer();
                    g.draw_help();
                    drawn = ImGui::GetCurrentContext()->LogBuffer.c_str();
                    ImGui::LogFinish();
                });
            std::string what = std::to_string(scale) + (long_names ? " long names" : "");
            size_t column = std::string::npos;
            for (int a = 0; a < ACTION_COUNT; ++a) {
                Binding const& b = in.config.bindings[a];
                std::string pads = b.pad[0].kind == PadInput::none ? "-" : Input::pad_name(b.pad[0]);
                size_t line = drawn.find(std::string("\n") + ACTION_NAMES[a] + " ");
                ASSERT_NE(line, std::string::npos) << what << ": " << ACTION_NAMES[a] << " in:\n" << drawn;
                ++line;
                size_t p = drawn.find(" " + pads, line);
                ASSERT_LT(p, drawn.find('\n', line)) << what << ": " << pads << " in:\n" << drawn;
                ++p;
                EXPECT_EQ(drawn.substr(p - 2, 2), "  ") << what << ": " << ACTION_NAMES[a] << "'s keys run into " << pads;
                if (column == std::string::npos) column = p - line;
                EXPECT_EQ(p - line, column) << what << ": " << pads << " in:\n" << drawn;
            }
        }
}

}  // namespace
