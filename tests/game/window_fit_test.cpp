// The Controls window and the debug menu's Physics and Cheats tabs in the game's default
// 1024 x 768 window at 100 %, 150 % and 250 % menu size: every item within the window's width,
// the window inside the display, every binding's name within its button, and at 100 % the
// Controls window showing all of its rows.
#include "game/debugui.h"
#include "game/input_config.h"
#include "game/uiscale.h"
#include "imgui_support.h"
#include "runtime/nativemachine.h"
#include "support/imgui_fit.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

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

// The two tabs drawn in a window of the size the debug menu takes at that menu size (the menu's
// own window counts its row of scrolling tabs as one wide item).
TEST(WindowFit, PhysicsAndCheatsTabs) {
    RomSet rom = testsupport::make_rom_set();
    NativeMachine m(rom);
    for (float scale : SCALES)
        for (int tab : {4, 5}) {
            gametest::HeadlessImGui ui(W, H);
            apply_ui_scale(scale, 1);
            DebugUI d(rom);
            for (int i = 0; i < 3; ++i)
                ui.frame([&] {
                    float k = ImGui::GetFontSize() / 13;
                    ImGui::SetNextWindowPos(ImVec2(10, 10));
                    ImGui::SetNextWindowSize(ImVec2(std::min(470 * k, W - 20), std::min(560 * k, H - 20)));
                    ImGui::Begin("tab");
                    if (tab == 4) d.tab_physics();
                    else d.tab_cheats(m);
                    ImGui::End();
                });
            expect_fits(testsupport::window_fit("tab"), std::to_string(scale) + " tab " + std::to_string(tab));
        }
}

}  // namespace
