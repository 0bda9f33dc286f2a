/*
 * Moves and shrinks the current window so that it lies in the room left for it. One routine keeps
 * it inside the main viewport's work area and remembers, in the window's own storage, the font and
 * room it was last drawn with, so that it acts only after a change and otherwise leaves the user's
 * placing alone. The other keeps no state: on each call it tests for overlap with a rectangle and
 * picks the side that leaves the window more area. Both work on the window between Begin and End,
 * and where both are called the later one has the last word on its place.
 */
#include "game/window_place.h"

#include <imgui_internal.h>

#include <algorithm>

void keep_inside(float top, bool now) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    ImGuiViewport const* vp = ImGui::GetMainViewport();
    // A work area of 1280 x 720 at the origin with `top` 20 gives lo (10, 30), hi (1270, 710) and
    // a space of 1260 x 680.
    ImVec2 const lo(vp->WorkPos.x + WINDOW_MARGIN, std::max(vp->WorkPos.y, top) + WINDOW_MARGIN);
    ImVec2 const hi(vp->WorkPos.x + vp->WorkSize.x - WINDOW_MARGIN, vp->WorkPos.y + vp->WorkSize.y - WINDOW_MARGIN);
    ImVec2 const space(std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y));

    // What the window was last drawn with, kept in the window's own storage.
    ImGuiStorage& seen = w->StateStorage;
    // The window's id seeds each hash, which makes the keys its own. A value not yet stored reads
    // as 0 or false, so the font test holds in the window's first frame.
    ImGuiID const FONT = ImHashStr("keep_inside font", 0, w->ID), ROOM_W = ImHashStr("keep_inside w", 0, w->ID),
                  ROOM_H = ImHashStr("keep_inside h", 0, w->ID), FOLDED = ImHashStr("keep_inside folded", 0, w->ID),
                  DUE = ImHashStr("keep_inside due", 0, w->ID);
    float const font = ImGui::GetFontSize();
    // The last test catches unfolding: folded in the previous call and not folded now.
    bool due = now || w->Appearing || seen.GetBool(DUE) || seen.GetFloat(FONT) != font || seen.GetFloat(ROOM_W) != space.x ||
               seen.GetFloat(ROOM_H) != space.y || (seen.GetBool(FOLDED) && !w->Collapsed);
    // Stored before the early return below, so each change is noticed in one frame only; DUE
    // carries it on if the window cannot be placed yet.
    seen.SetFloat(FONT, font);
    seen.SetFloat(ROOM_W, space.x);
    seen.SetFloat(ROOM_H, space.y);
    seen.SetBool(FOLDED, w->Collapsed);
    bool const measuring = w->AutoFitFramesX > 0 || w->AutoFitFramesY > 0;
    // While ImGui still fits the window to its contents its size is provisional, so the request
    // waits and is served in the first frame after measuring ends.
    seen.SetBool(DUE, due && measuring);
    if (!due || measuring) return;

    // A collapsed window occupies only its title bar, so that size decides how far it has to move.
    ImVec2 size = w->Collapsed ? w->Size : w->SizeFull;
    // A window that always fits its contents would undo a new size, so it is only moved.
    if (!w->Collapsed && !(w->Flags & ImGuiWindowFlags_AlwaysAutoResize) && (size.x > space.x || size.y > space.y)) {
        size = ImVec2(std::min(size.x, space.x), std::min(size.y, space.y));
        ImGui::SetWindowSize(size);
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a window larger than the room then sits at the top left. With lo 10, hi 1270 and a
    // width of 400, an x of 1000 becomes 870.
    ImVec2 const to(std::clamp(w->Pos.x, lo.x, std::max(lo.x, hi.x - size.x)),
                    std::clamp(w->Pos.y, lo.y, std::max(lo.y, hi.y - size.y)));
    if (to.x != w->Pos.x || to.y != w->Pos.y) ImGui::SetWindowPos(to);
}

void keep_window_off(ImVec2 min, ImVec2 max) {
    float const margin = WINDOW_MARGIN;
    ImVec2 display = ImGui::GetIO().DisplaySize, size = ImGui::GetWindowSize(), pos = ImGui::GetWindowPos();
    if (max.x <= min.x || max.y <= min.y) return;
    // Edges that merely touch do not count as overlap, so a window already moved off stays where
    // it is.
    if (pos.x >= max.x || pos.x + size.x <= min.x || pos.y >= max.y || pos.y + size.y <= min.y) return;
    if (ImGui::IsWindowCollapsed()) {  // only its title bar: moved below, its size kept for later
        ImGui::SetWindowPos(ImVec2(pos.x, max.y + margin));
        return;
    }
    // The extent across the direction of the move, capped so that a margin is left at both ends of
    // the display.
    float wide = std::min(size.x, display.x - 2 * margin), high = std::min(size.y, display.y - 2 * margin);
    float below = std::min(size.y, display.y - margin - (max.y + margin));  // the height left below
    float right = std::min(size.x, display.x - margin - (max.x + margin));  // the width left beside
    // With room on neither side the window stays over the rectangle.
    if (below <= 0 && right <= 0) return;
    // Compares the areas left, and a tie goes below. On an 800 x 600 display with the rectangle
    // (0, 0)-(200, 300), a 400 x 400 window at (50, 50) keeps 400 x 280 below or 400 x 400 beside,
    // so it moves to x 210 and stays at y 50.
    if (below * wide >= right * high) {
        ImGui::SetWindowSize(ImVec2(wide, below));
        // Across the move the window shifts only as far as the margins demand, and so stays close
        // to where the user had it.
        ImGui::SetWindowPos(ImVec2(std::clamp(pos.x, margin, std::max(margin, display.x - margin - wide)), max.y + margin));
    } else {
        ImGui::SetWindowSize(ImVec2(right, high));
        ImGui::SetWindowPos(ImVec2(max.x + margin, std::clamp(pos.y, margin, std::max(margin, display.y - margin - high))));
    }
}
