// The timeline's menus: the cel menu's duration field, whose typed value becomes the selected
// cels' duration when Enter is pressed and not before; and every way to paste cels.
#include "support/anim_pictures.h"
#include "support/animator_harness.h"
#include "support/imgui_typing.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

namespace {

using namespace anim;
using animtest::AnimatorHarness;

// Each case gets its own harness with four cels of 6 ticks, 1 and 2 selected. The edit is made
// once, in cel 2's menu, and must reach both selected cels. The duration is read twice: with the
// text typed but not confirmed, and after the closing key.
TEST(CelMenu, TypedDurationIsSetOnEnter) {
    struct Case {
        char const* typed;
        bool enter;
        int want;  // the ticks of cels 1 and 2 afterwards
    };
    // 2147483648 is one more than a 32-bit int can hold and must end at MAX_TICKS. The long
    // negative number does not fit in 64 bits either and must end at 1 rather than wrap.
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
        // With 6 ticks each, cel i covers ticks 6i to 6i + 6, so tick 15, where the menu is opened
        // below, is the middle of cel 2 (12 to 18).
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
        // Selects the old text, so that the typed characters replace the 6 instead of joining it.
        h.press(ImGuiKey_A, ImGuiMod_Ctrl);
        ImGui::GetIO().AddInputCharactersUTF8(c.typed);
        // Queued characters reach the field only when a frame is drawn; without these frames the
        // check before Enter would pass with nothing typed.
        h.frames(2);
        EXPECT_EQ(a.cur_cels()->at(1).ticks, 6) << "before Enter";
        h.press(c.enter ? ImGuiKey_Enter : ImGuiKey_Escape);
        h.frames(2);
        EXPECT_EQ(a.cur_cels()->at(1).ticks, c.want);
        EXPECT_EQ(a.cur_cels()->at(2).ticks, c.want);
        // Cels 0 and 3 lie outside the selection, one on each side, so an edit that spread too far
        // would show here.
        EXPECT_EQ(a.cur_cels()->at(0).ticks, 6);
        EXPECT_EQ(a.cur_cels()->at(3).ticks, 6);
        if (c.enter) {
            EXPECT_EQ(g.OpenPopupStack.Size, 0) << "Enter closes the menu";
        }
    }
}

// Clicks the item `label` of the innermost open popup; false when there is none.
bool click_menu_item(AnimatorHarness& h, char const* label) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // The stack must not be empty when back() is called on it below.
    if (g.OpenPopupStack.Size == 0) return false;
    ImGuiWindow* menu = g.OpenPopupStack.back().Window;
    ImRect r;
    if (!menu || !testsupport::item_rect(menu, testsupport::item_id(menu, {label}), [&] { h.frames(1); }, r))
        return false;
    h.click(r.GetCenter().x, r.GetCenter().y);
    h.frames(1);
    return true;
}

// Copied cels whose image was deleted since go in by every menu only with their picture:
// the image comes back with them, so no cel refers to an image the project lacks and the
// saved file reopens without a warning.
TEST(CelMenu, EveryPasteShowsTheCopiedPicture) {
    enum Way { KEY, EDIT_MENU, CEL_MENU, ROW_MENU };
    struct Case {
        char const* name;
        Way way;
    };
    Case const cases[] = {
        {"Ctrl+V", KEY}, {"Edit > Paste cels", EDIT_MENU}, {"cel menu: Paste after", CEL_MENU},
        {"row menu: Paste at the end", ROW_MENU},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatorHarness h;
        ASSERT_TRUE(h.ok);
        App& a = h.app;
        std::string error;
        std::string const red = normalise_path(h.dir.file("red.png")), green = normalise_path(h.dir.file("green.png"));
        ASSERT_TRUE(save_png(red, animtest::solid(4, 4, 0xFF0000FFu), error)) << error;
        ASSERT_TRUE(save_png(green, animtest::solid(4, 4, 0xFF00FF00u), error)) << error;
        Project p;
        // The images get ids 1 and 2 in the order they are added, so the cels 1, 2, 1 below are
        // red, green, red.
        p.add_image(animtest::png_image("red", red));
        p.add_image(animtest::png_image("green", green));
        p.animations.push_back(make_animation("walk", ""));
        for (int id : {1, 2, 1}) p.animations[0].cels[0][0].push_back(make_cel(id, 6));
        a.reset_document(p, "");
        a.select_cel(1, false, false);
        a.copy_cels(false);
        // Deleting green after the copy leaves cel 1 in place but blank (image 0), so the track
        // still has three cels and only the copy refers to green.
        a.delete_images(2);
        // Pasting with cel 0 selected puts the copy at index 1, before the blank cel.
        a.select_cel(0, false, false);
        h.frames(2);

        float const row_y = a.tl_origin.y + a.tl_ruler_h + 0.5f * a.tl_row_h;
        if (c.way == KEY) {
            h.press(ImGuiKey_V, ImGuiMod_Ctrl);
        } else if (c.way == EDIT_MENU) {
            ImGuiWindow* bar = testsupport::find_window("##MainMenuBar");
            ASSERT_NE(bar, nullptr);
            ImRect r;
            // Items of a menu bar belong to ImGui's menu layer, not the main one, so the lookup
            // has to name that layer.
            ASSERT_TRUE(testsupport::item_rect(bar, testsupport::item_id(bar, {"##MenuBar", "Edit"}), [&] { h.frames(1); }, r,
                                               ImGuiNavLayer_Menu));
            ImGui::ClearActiveID();
            h.click(r.GetCenter().x, r.GetCenter().y);
            ASSERT_TRUE(click_menu_item(h, "Paste cels"));
        } else if (c.way == CEL_MENU) {
            // Tick 3 is the middle of cel 0, which covers 0 to 6.
            h.click(a.tl_origin.x + a.tl_header_w + 3 * a.px_per_tick, row_y, 1, 1);
            ASSERT_TRUE(click_menu_item(h, "Paste after"));
        } else {
            // The three cels end at tick 18, so tick 22 is on the empty part of the row, where the
            // row's own menu opens instead of a cel's.
            h.click(a.tl_origin.x + a.tl_header_w + 22 * a.px_per_tick, row_y, 1, 1);
            ASSERT_TRUE(click_menu_item(h, "Paste at the end"));
        }
        h.frames(2);

        std::vector<std::string> shown;
        for (Cel const& cel : *a.cur_cels()) {
            Image const* im = a.project.image(cel.image);
            // A blank cel gives an empty string, while an id the project cannot resolve gives a
            // text that matches no expected entry.
            shown.push_back(cel.image == 0 ? "" : im ? path_file(im->png) : "missing image " + std::to_string(cel.image));
        }
        // Only the row menu ignores the selected cel and appends; the other three ways insert
        // after cel 0.
        std::vector<std::string> const want = c.way == ROW_MENU
                                                  ? std::vector<std::string>{"red.png", "", "red.png", "green.png"}
                                                  : std::vector<std::string>{"red.png", "green.png", "", "red.png"};
        EXPECT_EQ(shown, want) << a.status;
        ASSERT_TRUE(a.save_project(h.dir.file("p.kyxanim"))) << a.status;
        Project back;
        std::string warnings;
        ASSERT_TRUE(load_project_file(h.dir.file("p.kyxanim"), back, error, &warnings)) << error;
        EXPECT_EQ(warnings, "");
    }
}

}  // namespace
