// The cel menu's duration field: what is typed there becomes the selected cels' duration when
// Enter is pressed, and not before.
#include "support/animator_harness.h"
#include "support/imgui_typing.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

namespace {

using namespace anim;
using animtest::AnimatorHarness;

TEST(CelMenu, TypedDurationIsSetOnEnter) {
    struct Case {
        char const* typed;
        bool enter;
        int want;  // the ticks of cels 1 and 2 afterwards
    };
    Case const cases[] = {
        {"12", true, 12},
        {"2147483648", true, MAX_TICKS},
        {"-99999999999999999999", true, 1},
        {"12", false, 6},  // typed, then Escape
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        AnimatorHarness h;
        ASSERT_TRUE(h.ok);
        App& a = h.app;
        a.project.images.clear();
        Image im;
        im.name = "pic";
        int id = a.project.add_image(im);
        a.add_animation();
        a.add_images_to_track({id, id, id, id}, 0);
        for (Cel& cel : *a.cur_cels()) cel.ticks = 6;
        a.select_cel(1, false, false);
        a.select_cel(2, false, true);
        h.frames(2);
        // The menu of cel 2.
        float const x = a.tl_origin.x + a.tl_header_w + 15 * a.px_per_tick;
        float const y = a.tl_origin.y + a.tl_ruler_h + 0.5f * a.tl_row_h;
        h.click(x, y, 1, 1);
        h.frames(1);
        ImGuiContext& g = *ImGui::GetCurrentContext();
        ASSERT_EQ(g.OpenPopupStack.Size, 1);
        ImGuiWindow* menu = g.OpenPopupStack.back().Window;
        ImRect r;
        ASSERT_TRUE(testsupport::item_rect(menu, testsupport::item_id(menu, {"ticks"}), [&] { h.frames(1); }, r));
        ImGui::ClearActiveID();
        h.click(r.Min.x + 8, r.GetCenter().y);
        h.press(ImGuiKey_A, ImGuiMod_Ctrl);
        ImGui::GetIO().AddInputCharactersUTF8(c.typed);
        h.frames(2);
        EXPECT_EQ(a.cur_cels()->at(1).ticks, 6) << "before Enter";
        h.press(c.enter ? ImGuiKey_Enter : ImGuiKey_Escape);
        h.frames(2);
        EXPECT_EQ(a.cur_cels()->at(1).ticks, c.want);
        EXPECT_EQ(a.cur_cels()->at(2).ticks, c.want);
        EXPECT_EQ(a.cur_cels()->at(0).ticks, 6);
        EXPECT_EQ(a.cur_cels()->at(3).ticks, 6);
        if (c.enter) {
            EXPECT_EQ(g.OpenPopupStack.Size, 0) << "Enter closes the menu";
        }
    }
}

}  // namespace
