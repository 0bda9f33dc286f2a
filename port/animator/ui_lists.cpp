// The left panel: animations list, image library and game frames tab, and the image drawing
// helpers the panels share.
#include "animator/animator.h"

#include "data/sprites.h"
#include "game/number_fields.h"
#include "game/uiscale.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace anim {

namespace {

constexpr char const* LOCKED_TRACK = "The track is locked";
// Payload tag shared by the drag source on the animation rows and the two drop targets, the
// category headers and the rows themselves. ImGui delivers a payload only where the tags match, so
// all three must use this one.
constexpr char const* ANIM_INDEX = "ANIM_INDEX";

// Ratio of the current font to a 13 pixel one, used to scale fixed pixel sizes. With a 26 pixel
// font it is 2.0, so a 160 unit field becomes 320 pixels wide.
float font_scale() { return ImGui::GetFontSize() / 13.0f; }

// Fills a fixed text buffer for an input field. Text that does not fit is cut at a character
// boundary, and the terminator lands at index cap - 1 at the latest. cap must be at least 1, since
// cap - 1 is unsigned and would wrap.
void copy_text(char* buf, size_t cap, std::string const& text) {
    std::string cut = cut_utf8(text, cap - 1);
    std::memcpy(buf, cut.data(), cut.size());
    buf[cut.size()] = 0;
}

// Only 1 takes the bare word: 1 gives "1 image", while 0 gives "0 images".
std::string plural(int n, char const* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// A dragged animation index from a payload, or -1.
int anim_payload(ImGuiPayload const* p, int count) {
    // ImGui returns null while nothing has been dropped on the target. The size test keeps the
    // copy below from reading past a payload of another shape.
    if (!p || p->DataSize != int(sizeof(int))) return -1;
    int i = 0;
    std::memcpy(&i, p->Data, sizeof(int));
    // Callers index project.animations with the result after testing only for a negative value, so
    // the upper bound has to be checked here.
    return i >= 0 && i < count ? i : -1;
}

}  // namespace

// Shortens text to at most max bytes without leaving half a UTF-8 character at the end. For "aé",
// bytes 61 C3 A9, and max 2, the byte at index 2 is a continuation, so n drops to 1. Byte C3 there
// starts a character, so the loop stops and "a" is returned.
std::string cut_utf8(std::string const& text, size_t max) {
    if (text.size() <= max) return text;
    // text[n] is the first byte that would be cut off. It exists because the text is longer than
    // max here. If it starts a character, the cut is already at a boundary.
    size_t n = max;
    // Back off continuation bytes so the cut never splits a character.
    while (n > 0 && (u8(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// Names a palette choice from -1 to 8 by shifting it to a table index from 0 to 9: -1 gives "as in
// the game" and 8 gives "player 2". Values outside that range are clamped to the nearest end. The
// order of the names must match the ranges in palette_of_choice.
char const* palette_choice_name(int choice) {
    static char const* const NAMES[10] = {"as in the game", "play 0",   "play 1",   "play 2",   "play 3",
                                          "screen 0",       "screen 1", "screen 2", "screen 3", "player 2"};
    return NAMES[std::clamp(choice, -1, 8) + 1];
}

// Turns a choice into a palette kind and an index within it: 0 to 3 are kind 0, 4 to 7 are kind 1,
// and 8 is kind 2. Choice 5 gives {1, 1}, the one named "screen 1". A negative choice falls to {0,
// 0}, so ui_rom_frames tests for it first and asks the library for the frame's own palette.
RomPalette palette_of_choice(int choice) {
    if (choice >= 8) return {2, 0};
    if (choice >= 4) return {1, choice - 4};
    return {0, std::max(choice, 0)};
}

// ---- Drawing helpers ----

void draw_fitted(ImDrawList* dl, ImageView const& view, ImVec2 min, ImVec2 max, ImU32 tint, bool flip_h,
                 bool flip_v) {
    // The size tests also guard the divisions below. A view that fails any of these tests gets the
    // crossed box at the end instead of an image.
    if (view.drawable && view.texture && view.w > 0 && view.h > 0) {
        float bw = max.x - min.x, bh = max.y - min.y;
        float s = std::min(bw / float(view.w), bh / float(view.h));
        // Enlarging uses whole factors only, so every source pixel covers the same number of
        // screen pixels. A 16 x 24 image in a 60 x 60 box could grow 2.5 times, but is drawn 2
        // times as 32 x 48. Shrinking keeps the exact fraction, since rounding it down would give
        // 0.
        if (s >= 1.0f) s = std::floor(s);
        float w = float(view.w) * s, h = float(view.h) * s;
        // Centres the image in the box and rounds down to whole pixels, so that it is not sampled
        // at half a pixel. The 32 x 48 image in the 60 x 60 box starts 14 pixels in and 6 down.
        ImVec2 p(std::floor(min.x + (bw - w) / 2), std::floor(min.y + (bh - h) / 2));
        ImVec2 uv0(view.uv0[0], view.uv0[1]), uv1(view.uv1[0], view.uv1[1]);
        // Mirroring swaps texture coordinates only; the rectangle on screen stays where it is.
        if (flip_h) std::swap(uv0.x, uv1.x);
        if (flip_v) std::swap(uv0.y, uv1.y);
        dl->AddImage(ImTextureRef(ImTextureID(view.texture)), p, ImVec2(p.x + w, p.y + h), uv0, uv1, tint);
        return;
    }
    // Placeholder for an image that cannot be drawn: an outline with both diagonals, filling the
    // whole box and ignoring the tint.
    ImU32 c = IM_COL32(220, 80, 160, 200);
    dl->AddRect(min, max, c, 0, 0, 1.0f);
    dl->AddLine(min, max, c, 1.0f);
    dl->AddLine(ImVec2(min.x, max.y), ImVec2(max.x, min.y), c, 1.0f);
}

// Fills the box with colour_a, then lays cells of colour_b over every second square. Cells at the
// right and bottom edges are trimmed to the box.
void draw_checker(ImDrawList* dl, ImVec2 min, ImVec2 max, float cell, ImU32 colour_a, ImU32 colour_b) {
    dl->AddRectFilled(min, max, colour_a);
    // Cells this small would not read as a pattern. The test also protects the loops, which step
    // by cell and would not end with a step of zero.
    if (cell < 2) return;
    int r = 0;
    for (float y = min.y; y < max.y; y += cell, ++r) {
        // Odd rows start one cell further right, and each step skips a cell, which produces the
        // alternating squares.
        for (float x = min.x + ((r & 1) ? cell : 0); x < max.x; x += 2 * cell)
            dl->AddRectFilled(ImVec2(x, y), ImVec2(std::min(x + cell, max.x), std::min(y + cell, max.y)), colour_b);
    }
}

// Draws a square thumbnail and returns whether it was clicked this frame. Everything after the
// invisible button goes straight to the draw list, so that button stays ImGui's last item. Callers
// rely on this when they follow up with hover tests, tooltips, drag sources and context menus.
bool thumb_button(char const* id, ImageView const& view, float size, bool selected, ImU32 badge_colour,
                  char const* badge_text) {
    bool clicked = ImGui::InvisibleButton(id, ImVec2(size, size));
    bool hovered = ImGui::IsItemHovered();
    // The button has already taken its place in the layout, so a clipped thumbnail can skip its
    // drawing without moving its neighbours.
    if (!ImGui::IsItemVisible()) return clicked;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    // The cells are an eighth of the thumbnail but at least 4 pixels: size 64 gives 8, and size 24
    // gives 4.
    draw_checker(dl, a, b, std::max(std::floor(size / 8), 4.0f), IM_COL32(58, 60, 66, 255), IM_COL32(70, 72, 80, 255));
    draw_fitted(dl, view, ImVec2(a.x + 2, a.y + 2), ImVec2(b.x - 2, b.y - 2), IM_COL32_WHITE, false, false);
    if (selected)
        dl->AddRect(a, b, IM_COL32(255, 200, 60, 255), 0, 0, 2.0f);
    else
        dl->AddRect(a, b, hovered ? IM_COL32(200, 200, 210, 255) : IM_COL32(90, 92, 100, 255), 0, 0, 1.0f);
    // A badge needs both a colour and a text. Passing 0 or null leaves it out, as ui_rom_frames
    // does.
    if (badge_colour != 0 && badge_text) {
        ImVec2 t = ImGui::CalcTextSize(badge_text);
        dl->AddRectFilled(ImVec2(b.x - t.x - 4, a.y + 1), ImVec2(b.x - 1, a.y + t.y + 1), badge_colour);
        dl->AddText(ImVec2(b.x - t.x - 2, a.y + 1), IM_COL32_WHITE, badge_text);
    }
    return clicked;
}

// ---- Left panel ----

void App::ui_left_panel() {
    static char const* const LABELS[3] = {"Animations", "Images", "Game frames"};
    static char const* const TIPS[3] = {"The project's animations, in folders by category",
                                        "The project's images: drag them into the timeline",
                                        "Every sprite frame of the game (from your ROMs): drag them into the timeline"};
    // Cleared on each pass and set again only by ui_image_library, so the flag cannot stay on
    // after another tab takes over.
    image_list_focused = false;
    // Draws one tab and records it in left_tab, which keeps that field right in both layouts, also
    // when the tab bar itself changed the tab.
    auto content = [&](int i) {
        left_tab = i;
        if (i == 0) ui_anim_list();
        if (i == 1) ui_image_library();
        if (i == 2) ui_rom_frames();
    };
    // Where the three tabs do not fit in the panel's width whole, they are a row of buttons that
    // wraps, so that each keeps its name and can be reached with one click.
    ImGuiStyle const& style = ImGui::GetStyle();
    // Width the tab bar would need: the three tabs plus the two gaps between them.
    float tabs = 2 * style.ItemInnerSpacing.x;
    for (char const* label : LABELS) tabs += ImGui::TabItemCalcSize(label, false).x;
    bool const wrapped = tabs > ImGui::GetContentRegionAvail().x;
    if (wrapped) {
        // The buttons have no selection state of their own, so a requested tab is simply written
        // to left_tab. The tab bar branch has to pass it on as a flag instead.
        if (left_tab_request >= 0 && left_tab_request < 3) left_tab = left_tab_request;
        // Fixed before the loop so that exactly one button is highlighted. A click inside the loop
        // changes left_tab, and the highlight follows on the next frame.
        int const shown = std::clamp(left_tab, 0, 2);
        for (int i = 0; i < 3; ++i) {
            std::string const id = std::string(LABELS[i]) + "##lefttab";
            if (i > 0) same_line_if_fits(button_width(id.c_str()), style.ItemInnerSpacing.x);
            // The buttons borrow the tab colours so both layouts look alike. The three pushes here
            // must match the count given to PopStyleColor.
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(i == shown ? ImGuiCol_TabSelected : ImGuiCol_Tab));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::GetStyleColorVec4(ImGuiCol_TabHovered));
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::GetStyleColorVec4(ImGuiCol_TabHovered));
            if (ImGui::Button(id.c_str())) left_tab = i;
            ImGui::PopStyleColor(3);
            note_item("left/tab" + std::to_string(i));
            if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ImGui::SetTooltip("%s", TIPS[i]);
        }
        ImGui::Separator();
        // Reads left_tab again rather than using shown, so a click on a button changes the content
        // in the same frame.
        content(std::clamp(left_tab, 0, 2));
    } else if (ImGui::BeginTabBar("lefttabs")) {
        for (int i = 0; i < 3; ++i) {
            // Coming back from the buttons, the bar shows the tab they showed.
            bool const select = left_tab_request == i || (left_tabs_wrapped && left_tab_request < 0 && left_tab == i);
            bool open = ImGui::BeginTabItem(LABELS[i], nullptr, select ? ImGuiTabItemFlags_SetSelected : 0);
            note_item("left/tab" + std::to_string(i));
            if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ImGui::SetTooltip("%s", TIPS[i]);
            if (open) {
                content(i);
                ImGui::EndTabItem();
            }
        }
        ImGui::EndTabBar();
    }
    // Remembered for the next frame, where the tab bar uses it to notice that it has just replaced
    // the buttons.
    left_tabs_wrapped = wrapped;
    // A request lasts one frame. Left in place, it would force its tab again each frame and the
    // user could not switch away.
    left_tab_request = -1;
}

// ---- Animations list ----

void App::rename_animation(int i, std::string const& text) {
    // Cleared before any test, so the field closes even when the text is rejected.
    rename_anim = -1;
    if (i < 0 || i >= int(project.animations.size())) return;
    // A copy, because the name is overwritten below while the old one is still needed to find the
    // links.
    std::string old = project.animations[size_t(i)].name;
    // Leaves before edit_doc, so an empty or unchanged name adds no undo step.
    if (text.empty() || text == old) return;
    edit_doc("Rename animation", 0);
    // The name actually stored can differ from the typed one when that is taken. Links and the
    // status message must therefore use name, not text.
    std::string name = project.unique_anim_name(text, i);
    project.animations[size_t(i)].name = name;
    for (auto& a : project.animations)
        if (a.next == old) a.next = name;
    if (name != text)
        set_status("An animation is already called \"" + text + "\": named it \"" + name + "\"");
}

// Moves an animation to just before the one it was dropped on and gives it that one's category.
// Both are needed because the list shows rows by category first and by project order within it.
void App::reorder_animation(int from, int to) {
    int n = int(project.animations.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    edit_doc("Reorder animations", 0);
    Animation moved = std::move(project.animations[size_t(from)]);
    // Read before the erase, which shifts the entries after from and could make the index to point
    // at another animation.
    moved.category = project.animations[size_t(to)].category;
    project.animations.erase(project.animations.begin() + from);
    // Erasing an earlier entry moves the target down by one. In A B C D, moving 1 to 3 leaves A C
    // D and inserts at 2, giving A C B D. Moving 3 to 1 leaves the target in place and gives A D B
    // C.
    int at = from > to ? to : to - 1;
    project.animations.insert(project.animations.begin() + at, std::move(moved));
    // The old selection index may now mean another animation, so it is dropped before the moved
    // one is selected at its new position.
    sel_anim = -1;
    select_anim(at);
    clamp_selection();
}

void App::ui_anim_list() {
    float f = font_scale();
    bool have = sel_anim >= 0 && sel_anim < int(project.animations.size());
    // The buttons wrap where the panel is too narrow for the three.
    if (tool_button("+ New", false, "Make a new animation (it opens for renaming)")) add_animation();
    note_item("anims/new");
    same_line_if_fits(button_width("Duplicate"));
    ImGui::BeginDisabled(!have);
    if (tool_button("Duplicate", false, "Copy the selected animation")) duplicate_animation(sel_anim);
    note_item("anims/duplicate");
    same_line_if_fits(button_width("Delete"));
    if (tool_button("Delete", false, "Delete the selected animation (Ctrl+Z brings it back)")) delete_animation(sel_anim);
    note_item("anims/delete");
    ImGui::EndDisabled();
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##animfilter", "Search animations", anim_filter, sizeof anim_filter);
    note_item("anims/search");

    // Starts the inline rename of a row. The row turns into a text field when the list next draws
    // it, and rename_focus makes that field take the keyboard once.
    auto open_rename = [&](int i) {
        rename_anim = i;
        copy_text(rename_buf, sizeof rename_buf, project.animations[size_t(i)].name);
        rename_focus = true;
    };
    // Worked out again because the buttons above may have added or deleted animations since the
    // first test.
    have = sel_anim >= 0 && sel_anim < int(project.animations.size());
    // F2 is ignored while the interface has the keys, so pressing it in a text field does not
    // start a rename.
    if (have && !KeyRouting::interface_has_keys() && ImGui::IsKeyPressed(ImGuiKey_F2, false)) open_rename(sel_anim);

    float line = ImGui::GetTextLineHeightWithSpacing();
    // The negative height leaves one text line free below the list for the totals.
    if (ImGui::BeginChild("animlist", ImVec2(0, -line))) {
        int count = int(project.animations.size());
        if (count == 0) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
            ImGui::TextWrapped("No animations yet.");
            ImGui::TextWrapped("Click \"+ New\", drop PNG files onto the window, or import the game's animations "
                               "(File > Import from the game, Ctrl+R).");
            ImGui::PopStyleColor();
            if (ImGui::Button("Import from the game...")) show_rom_browser = true;
            if (ImGui::Button("Import PNG images...")) show_dialog(3);
        }
        bool drawn = false;
        // Set once a row action has changed the order or number of animations. The indices in rows
        // and count are then out of date, so both loops end and the list is drawn afresh next
        // frame.
        bool stop = false;
        for (std::string const& cat : project.categories()) {
            if (stop) break;
            std::vector<int> rows;
            for (int i = 0; i < count; ++i) {
                Animation const& a = project.animations[size_t(i)];
                // The filter also tests the category, so typing a category's name lists everything
                // in it.
                if (a.category == cat && (contains_ci(a.name, anim_filter) || contains_ci(a.category, anim_filter)))
                    rows.push_back(i);
            }
            if (rows.empty()) continue;
            std::string shown = cat.empty() ? "(no category)" : cat;
            // ImGui takes the identity from the part after the three hashes. The count in front
            // can change, from "Walk  (3)" to "Walk  (4)", without the folder losing its open
            // state.
            std::string label = shown + "  (" + std::to_string(rows.size()) + ")###cat_" + cat;
            bool open = ImGui::TreeNodeEx(label.c_str(), ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_SpanAvailWidth);
            if (ImGui::BeginDragDropTarget()) {
                int from = anim_payload(ImGui::AcceptDragDropPayload(ANIM_INDEX), count);
                // set_category changes one field and moves no entries, so the row indices
                // collected above still hold for the rest of this frame. A drop on the animation's
                // own category returns false and shows no message.
                if (from >= 0 && set_category(from, cat)) {
                    set_status("Moved \"" + project.animations[size_t(from)].name + "\" to " + shown);
                }
                ImGui::EndDragDropTarget();
            }
            // A closed node pushed nothing, so it must skip the TreePop at the end of the loop.
            if (!open) continue;
            for (int i : rows) {
                drawn = true;
                ImGui::PushID(i);
                Animation& a = project.animations[size_t(i)];
                if (rename_anim == i) {
                    ImGui::SetNextItemWidth(-1);
                    // Focus is asked for once only. Asking each frame would pull the keyboard back
                    // and the field could not be left.
                    if (rename_focus) {
                        ImGui::SetKeyboardFocusHere();
                        rename_focus = false;
                    }
                    ImGui::InputText("##rename", rename_buf, sizeof rename_buf, ImGuiInputTextFlags_AutoSelectAll);
                    // Tested first because Escape also deactivates the field, and the branch below
                    // would then apply the text instead of dropping it.
                    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
                        rename_anim = -1;
                    } else if (ImGui::IsItemDeactivated()) {
                        rename_animation(i, rename_buf);
                    }
                    ImGui::PopID();
                    continue;
                }
                ImVec2 top = ImGui::GetCursorScreenPos();
                if (ImGui::Selectable(a.name.c_str(), sel_anim == i)) select_anim(i);
                if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) open_rename(i);
                float right = ImGui::GetItemRectMax().x;
                int dirs = int(a.cels.size()), tracks = int(a.tracks.size());
                // Short note for the right edge, listing only what exceeds one: 8 directions and 2
                // tracks give "8 dir 2 tr", while a plain animation gets none.
                std::string shape;
                if (dirs > 1) shape = std::to_string(dirs) + " dir";
                if (tracks > 1) shape += " " + std::to_string(tracks) + " tr";
                if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) {
                    int len = a.max_length();
                    // Ticks are turned into seconds at 60 per second, so 90 ticks show as 1.50 s.
                    ImGui::SetTooltip("%s\n%d direction(s), %d track(s), %d ticks (%.2f s)%s%s\nDouble-click or F2 to "
                                      "rename; drag to reorder.",
                                      a.name.c_str(), dirs, tracks, len, len / 60.0, a.source.empty() ? "" : "\nfrom ",
                                      a.source.c_str());
                }
                if (ImGui::BeginDragDropSource()) {
                    ImGui::SetDragDropPayload(ANIM_INDEX, &i, sizeof i);
                    ImGui::Text("Move \"%s\"", a.name.c_str());
                    ImGui::EndDragDropSource();
                }
                bool reordered = false;
                if (ImGui::BeginDragDropTarget()) {
                    int from = anim_payload(ImGui::AcceptDragDropPayload(ANIM_INDEX), count);
                    // Dropping a row on itself does nothing.
                    if (from >= 0 && from != i) {
                        reorder_animation(from, i);
                        reordered = true;
                    }
                    ImGui::EndDragDropTarget();
                }
                // The reference a and the row indices no longer describe the same animations, so
                // the rest of the row is skipped. The ID is popped by hand because the break
                // bypasses the usual PopID, while TreePop after the loop still runs.
                if (reordered) {
                    ImGui::PopID();
                    stop = true;
                    break;
                }
                if (!shape.empty()) {
                    float tw = ImGui::CalcTextSize(shape.c_str()).x;
                    float nw = ImGui::CalcTextSize(a.name.c_str()).x;
                    // The note is drawn over the row rather than laid out, so it appears only
                    // where it cannot run into the name.
                    if (right > top.x + nw + tw + 16 * f)
                        ImGui::GetWindowDrawList()->AddText(ImVec2(right - tw - 4, top.y),
                                                            ImGui::GetColorU32(ImGuiCol_TextDisabled), shape.c_str());
                }
                if (ImGui::BeginPopupContextItem("animctx")) {
                    select_anim(i);
                    if (ImGui::MenuItem("Rename", "F2")) open_rename(i);
                    if (ImGui::MenuItem("Duplicate")) duplicate_animation(i);
                    // After a deletion, index i is past the end or belongs to the next animation,
                    // so the category menu below must not use it.
                    bool gone = false;
                    if (ImGui::MenuItem("Delete")) {
                        delete_animation(i);
                        gone = true;
                    }
                    if (!gone && ImGui::BeginMenu("Move to category")) {
                        std::string own = project.animations[size_t(i)].category;
                        for (std::string const& c : project.categories()) {
                            if (ImGui::MenuItem(c.empty() ? "(no category)" : c.c_str(), nullptr, c == own))
                                set_category(i, c);
                        }
                        ImGui::Separator();
                        ImGui::SetNextItemWidth(160 * f);
                        // Enter with an empty field does nothing. Otherwise the typed category is
                        // applied and the buffer cleared, so the next use starts blank.
                        if (ImGui::InputTextWithHint("##newcat", "new category, Enter", new_category, sizeof new_category,
                                                     ImGuiInputTextFlags_EnterReturnsTrue) &&
                            new_category[0]) {
                            set_category(i, new_category);
                            new_category[0] = 0;
                            ImGui::CloseCurrentPopup();
                        }
                        ImGui::EndMenu();
                    }
                    ImGui::Separator();
                    if (ImGui::MenuItem("Export sprite sheet...")) {
                        show_export = true;
                        export_request = 0;
                        sheet_scope = 0;
                    }
                    ImGui::EndPopup();
                    // The popup has to be ended before leaving the loop, and the ID popped by
                    // hand, to keep ImGui's stacks balanced.
                    if (gone) {
                        ImGui::PopID();
                        stop = true;
                        break;
                    }
                }
                ImGui::PopID();
            }
            ImGui::TreePop();
        }
        if (anim_filter[0] && count > 0 && !drawn && !stop)
            ImGui::TextDisabled("Nothing matches \"%s\"", anim_filter);
    }
    ImGui::EndChild();
    ImGui::TextDisabled("%s, %s", plural(int(project.animations.size()), "animation").c_str(),
                        plural(int(project.images.size()), "image").c_str());
}

// Returns true only when the category really changed. A bad index or the same category returns
// false before edit_anim, so no undo step is added, and callers can use the result to decide on a
// message.
bool App::set_category(int index, std::string const& category) {
    if (index < 0 || index >= int(project.animations.size()) ||
        project.animations[size_t(index)].category == category)
        return false;
    edit_anim("Change category", 0, index);
    project.animations[size_t(index)].category = category;
    return true;
}

// ---- Image library ----

bool App::set_images_group(std::string const& group) {
    bool change = false;
    for (int id : sel_images)
        if (Image const* im = project.image(id); im && im->group != group) change = true;
    if (!change) return false;
    edit_doc("Set image group", 0);
    for (int id : sel_images)
        if (Image* im = project.image(id)) im->group = group;
    return true;
}

// Counts the cels that show an image, with a cache so that a tooltip held open does not search the
// project each frame. The whole cache is dropped when change_count moves on, so an edit must
// change that counter for the numbers to stay right.
int App::image_use_count(int id) {
    if (use_counts_stamp != change_count) {
        use_counts.clear();
        use_counts_stamp = change_count;
    }
    // emplace stores 0 and reports added only for an id that is not cached yet. The real count is
    // worked out just then, and later calls read the stored one.
    auto [it, added] = use_counts.emplace(id, 0);
    if (added) it->second = project.image_uses(id);
    return it->second;
}

// Decides what a delete request covers. With 3, 5 and 8 selected, a request for 5 means all three,
// while a request for 9 means 9 alone. The number of cels affected comes back through uses.
std::set<int> App::images_to_delete(int request, int& uses) const {
    std::set<int> doomed = sel_images.count(request) ? sel_images : std::set<int>{request};
    // Every cel that loses its image counts, not only those of the clicked one.
    uses = 0;
    for (int id : doomed) uses += project.image_uses(id);
    return doomed;
}

// Deletes the image asked for, or the whole selection if it belongs to it. Cels that showed a
// deleted image stay in their lists and become empty, so they are not removed from the track.
void App::delete_images(int request) {
    // Zero means that nothing was requested. ui_image_library passes it on every frame without a
    // deletion.
    if (request <= 0) return;
    int n = 0;
    std::set<int> doomed = images_to_delete(request, n);
    // Asks only when cels would lose their image, and not in a test run. Declining leaves before
    // edit_doc, so the project and the undo list stay as they were.
    if (n > 0 && !test_run) {
        std::string text = std::to_string(n) + " cel(s) show this image; they become empty. Delete it?";
        if (!confirm_box(window, "Delete image", text, "Delete")) return;
    }
    edit_doc("Delete image", 0);
    // Clears each reference to the deleted ids, through all animations, directions and tracks,
    // before the images go. Image 0 stands for an empty cel.
    for (auto& a : project.animations)
        for (auto& dir : a.cels)
            for (auto& list : dir)
                for (auto& c : list)
                    if (doomed.count(c.image)) c.image = 0;
    std::erase_if(project.images, [&](Image const& im) { return doomed.count(im.id) > 0; });
    // The selection is emptied even when the deleted image was not part of it.
    sel_images.clear();
    sel_image = 0;
    set_status("Deleted " + std::to_string(doomed.size()) + " image(s)");
}

void App::ui_image_library() {
    float fs = ImGui::GetFontSize();
    float f = font_scale();
    if (tool_button("Import PNG...", false, "Add PNG files as images (Ctrl+I); several at once make an animation in name order"))
        show_dialog(3);
    note_item("images/import");
    same_line_if_fits(button_width("Sprite sheet..."));
    if (tool_button("Sprite sheet...", false, "Cut a sprite sheet into images (Ctrl+Shift+I)")) show_dialog(4);
    note_item("images/sheet");
    // Leaves room for the size slider on the same line. The floor of 1 matters in a narrow panel,
    // because ImGui reads a negative width as a distance from the right edge.
    ImGui::SetNextItemWidth(std::max(1.0f, ImGui::GetContentRegionAvail().x - 70 * f));
    ImGui::InputTextWithHint("##imgfilter", "Search images", image_filter, sizeof image_filter);
    note_item("images/search");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    slider_float("##thumb", &thumb, 24, 128, "%.0f px");
    note_item("images/thumb");
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ImGui::SetTooltip("Thumbnail size");

    // Id of the image to delete, or 0. It is only noted while the list is drawn and carried out
    // after EndChild, because the loops hold positions in project.images that a deletion would
    // shift.
    int request = 0;
    if (delete_images_request) {
        delete_images_request = false;
        // Prefers the last clicked image if it is still selected, then the lowest selected id,
        // then none. The test is needed because a Ctrl click can deselect an image and still leave
        // it in sel_image.
        request = sel_images.count(sel_image) ? sel_image : sel_images.empty() ? 0 : *sel_images.begin();
    }
    bool open_rename = false, open_group = false;

    float line = ImGui::GetTextLineHeightWithSpacing();
    if (ImGui::BeginChild("imglist", ImVec2(0, -line))) {
        image_list_focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
        if (project.images.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
            ImGui::TextWrapped("No images yet. Import PNG files or a sprite sheet, drop PNG files onto the window, or "
                               "drag frames from \"Game frames\" into the timeline.");
            ImGui::PopStyleColor();
        }
        // Maps each group to positions in project.images, not ids. The map sorts groups by name,
        // which puts the images without a group first.
        std::map<std::string, std::vector<int>> groups;
        for (int p = 0; p < int(project.images.size()); ++p) {
            Image const& im = project.images[size_t(p)];
            if (contains_ci(im.name, image_filter) || contains_ci(im.group, image_filter)) groups[im.group].push_back(p);
        }
        // All matching images in the order the list shows them, including those in folded groups.
        // Shift selection and dragging follow this order rather than the order of ids.
        std::vector<int> order;
        for (auto const& [g, ps] : groups) order.insert(order.end(), ps.begin(), ps.end());
        auto order_pos = [&](int id) {
            for (size_t k = 0; k < order.size(); ++k)
                if (project.images[size_t(order[k])].id == id) return int(k);
            return -1;
        };
        // The slider value is meant for a 13 pixel font, so thumb 64 becomes 128 pixels at font
        // size 26.
        float t = std::floor(fs * thumb / 13);
        float s = fs * 4 / 13;
        for (auto const& [g, ps] : groups) {
            std::string label = (g.empty() ? std::string("(no group)") : g) + "  (" + std::to_string(ps.size()) +
                                ")###grp_" + g;
            if (!ImGui::CollapsingHeader(label.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
            // n thumbnails need n - 1 gaps, so adding one gap to the width makes the division
            // exact. With width 300, thumbnails of 64 and gaps of 4, 304 / 68 gives 4 columns,
            // which use 268. At least one column is kept, which also keeps the modulo below valid.
            int cols = std::max(1, int((ImGui::GetContentRegionAvail().x + s) / (t + s)));
            for (size_t k = 0; k < ps.size(); ++k) {
                if (k % size_t(cols) != 0) ImGui::SameLine(0, s);
                // A copy, so the rest of the row can read it even after a menu action has altered
                // project.images.
                Image const im = project.images[size_t(ps[k])];
                int id = im.id;
                ImGui::PushID(id);
                // Thumbnails scrolled out of sight are replaced by a blank of the same size.
                // Scrolling stays correct, and their textures and file state are not looked up.
                if (!ImGui::IsRectVisible(ImVec2(t, t))) {
                    ImGui::Dummy(ImVec2(t, t));
                    ImGui::PopID();
                    continue;
                }
                bool selected = sel_images.count(id) > 0;
                // Only images of kind 0 have a PNG file behind them, so only those can carry the
                // "edited" badge.
                bool edited = im.kind == 0 && png_file(im.png, false).dirty;
                ImageView view = image_view(id);
                ImU32 bc = im.kind == 1 ? 0xdca05a3cu : edited ? 0xe61e6eb4u : 0u;
                char const* bt = im.kind == 1 ? "ROM" : edited ? "edited" : nullptr;
                if (thumb_button("##t", view, t, selected, bc, bt)) {
                    ImGuiIO const& io = ImGui::GetIO();
                    // Adds everything between the last clicked image and this one to the
                    // selection, both ends included, and keeps what was selected before.
                    if (io.KeyShift && sel_image != 0) {
                        int a = order_pos(sel_image), b = order_pos(id);
                        // A position is -1 when the search filter hides that image. No range can
                        // be formed then, and only the last clicked image changes.
                        if (a >= 0 && b >= 0)
                            for (int q = std::min(a, b); q <= std::max(a, b); ++q)
                                sel_images.insert(project.images[size_t(order[size_t(q)])].id);
                    } else if (io.KeyCtrl) {
                        // erase returns 0 when the id was not selected, so this one line toggles
                        // it.
                        if (!sel_images.erase(id)) sel_images.insert(id);
                    } else {
                        sel_images = {id};
                    }
                    // Becomes the starting point of the next Shift click, whichever way this one
                    // changed the selection.
                    sel_image = id;
                }
                if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                    add_images_to_track({id}, -1);
                if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip) && ImGui::BeginTooltip()) {
                    ImGui::TextUnformatted(im.name.c_str());
                    ImGui::TextDisabled("%d x %d, pivot %d, %d", view.w, view.h, im.pivot_x, im.pivot_y);
                    if (im.kind == 1) {
                        ImGui::TextDisabled("game frame %s, palette %s", hex4s(im.rom).c_str(),
                                            palette_label(im.palette).c_str());
                    } else {
                        ImGui::TextDisabled("%s", im.png.c_str());
                        if (im.has_rect)
                            ImGui::TextDisabled("part %d, %d, %d x %d", im.rect.x, im.rect.y, im.rect.w, im.rect.h);
                    }
                    if (!view.reason.empty()) ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.4f, 1.0f), "%s", view.reason.c_str());
                    ImGui::TextDisabled("used by %d cel(s). Drag it into the timeline; double-click adds it after the "
                                        "selected cel.",
                                        image_use_count(id));
                    ImGui::EndTooltip();
                }
                if (ImGui::BeginDragDropSource()) {
                    drag_images.clear();
                    // Dragging an unselected image takes that one alone and leaves the selection
                    // as it is.
                    if (!sel_images.count(id)) {
                        drag_images.push_back(id);
                    } else {
                        // Selected images are collected in list order, so they arrive in the order
                        // seen on screen. Those hidden by the filter are not in order and stay
                        // behind.
                        for (int p : order) {
                            int other = project.images[size_t(p)].id;
                            if (sel_images.count(other)) drag_images.push_back(other);
                        }
                    }
                    int n = int(drag_images.size());
                    // The payload holds just the number of images; their ids travel in
                    // drag_images.
                    ImGui::SetDragDropPayload("ANIM_IMAGES", &n, sizeof n);
                    float ps48 = 48 * f;
                    ImVec2 c = ImGui::GetCursorScreenPos();
                    draw_fitted(ImGui::GetWindowDrawList(), view, c, ImVec2(c.x + ps48, c.y + ps48), IM_COL32_WHITE,
                                false, false);
                    ImGui::Dummy(ImVec2(ps48, ps48));
                    ImGui::SameLine();
                    if (n == 1)
                        ImGui::TextUnformatted(im.name.c_str());
                    else
                        ImGui::Text("%d images", n);
                    ImGui::EndDragDropSource();
                }
                if (ImGui::BeginPopupContextItem("imgctx")) {
                    // A right click outside the selection selects that image first. Inside the
                    // selection it keeps the others, so the menu's group, pivot and track commands
                    // act on all of them.
                    if (!sel_images.count(id)) {
                        sel_images = {id};
                        sel_image = id;
                    }
                    if (ImGui::MenuItem("Add to the track"))
                        add_images_to_track(std::vector<int>(sel_images.begin(), sel_images.end()), -1);
                    if (ImGui::MenuItem("Rename...")) {
                        image_rename_id = id;
                        copy_text(image_rename_text, sizeof image_rename_text, im.name);
                        // Only a flag, since a popup's identity depends on the ID stack. Opened
                        // here, under this image's PushID, it would not match the BeginPopup after
                        // the loops.
                        open_rename = true;
                    }
                    if (ImGui::MenuItem("Set group...")) {
                        image_rename_id = id;
                        copy_text(image_group_text, sizeof image_group_text, im.group);
                        open_group = true;
                    }
                    if (ImGui::BeginMenu("Pivot")) {
                        // The chosen preset, or -1. Collecting it first lets the three items share
                        // one loop and one undo step.
                        int preset = -1;
                        if (ImGui::MenuItem("Bottom centre")) preset = 0;
                        if (ImGui::MenuItem("Centre")) preset = 1;
                        if (ImGui::MenuItem("Top left")) preset = 2;
                        if (preset >= 0) {
                            edit_doc("Set pivot", 0);
                            for (int sid : sel_images) {
                                if (!project.image(sid)) continue;
                                ImageView v = image_view(sid);
                                Image* target = project.image(sid);
                                // For a 32 x 48 image, bottom centre gives 16, 48, centre gives
                                // 16, 24 and top left gives 0, 0. Each image uses its own size.
                                target->pivot_x = preset == 2 ? 0 : v.w / 2;
                                target->pivot_y = preset == 0 ? v.h : preset == 1 ? v.h / 2 : 0;
                            }
                        }
                        ImGui::EndMenu();
                    }
                    ImGui::Separator();
                    if (im.kind == 0) {
                        if (ImGui::MenuItem("Edit in the default program")) open_externally(id);
                        if (ImGui::MenuItem("Reload from disk")) reload_image_file(id);
                        if (ImGui::MenuItem("Show a different PNG file...")) {
                            // The dialog is given no id, so the image is made the current one
                            // before it opens.
                            sel_image = id;
                            show_dialog(8);
                        }
                    } else if (ImGui::MenuItem("Make an editable PNG copy")) {
                        convert_to_png(id);
                    }
                    ImGui::Separator();
                    if (ImGui::MenuItem("Delete")) request = id;
                    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
                    ImGui::EndPopup();
                }
                ImGui::PopID();
            }
        }

        // Opened at the same ID level as the BeginPopup calls below, which is what lets ImGui pair
        // them.
        if (open_rename) ImGui::OpenPopup("Rename image");
        if (open_group) ImGui::OpenPopup("Image group");
        if (ImGui::BeginPopup("Rename image")) {
            if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
            ImGui::SetNextItemWidth(220 * f);
            bool ok = ImGui::InputText("##rn", image_rename_text, sizeof image_rename_text,
                                       ImGuiInputTextFlags_EnterReturnsTrue);
            ok |= ImGui::Button("OK");
            if (ok) {
                // Looked up by id each time, because the image may have been deleted while the
                // popup was open. An empty or unchanged name just closes the popup without an undo
                // step.
                Image* im = project.image(image_rename_id);
                if (im && image_rename_text[0] && im->name != image_rename_text) {
                    edit_doc("Rename image", 0);
                    // Looked up again instead of using im, so the write does not depend on that
                    // pointer staying valid across edit_doc.
                    project.image(image_rename_id)->name = image_rename_text;
                }
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
        if (ImGui::BeginPopup("Image group")) {
            ImGui::TextDisabled("Folder of the selected image(s) in this list");
            if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
            ImGui::SetNextItemWidth(220 * f);
            bool ok = ImGui::InputText("##grp", image_group_text, sizeof image_group_text,
                                       ImGuiInputTextFlags_EnterReturnsTrue);
            ok |= ImGui::Button("OK");
            if (ok) {
                // Applies to the whole selection, not only to the image whose menu opened the
                // popup.
                set_images_group(image_group_text);
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }
    ImGui::EndChild();
    // Runs after both loops and the child window are finished, when nothing still holds a position
    // in project.images.
    delete_images(request);
    int game = 0;
    for (auto const& im : project.images) game += im.kind == 1;
    ImGui::TextDisabled("%d images (%d from the game), %d selected", int(project.images.size()), game,
                        int(sel_images.size()));
}

// ---- Game frames ----

void App::add_rom_frame(u16 frame, RomPalette palette) {
    // A locked track takes nothing, not even the new image.
    if (cur_anim() && cur_cels() && track_locked()) {
        set_status(LOCKED_TRACK, true);
        return;
    }
    // A full copy, because it is not known beforehand whether rom_image will find an existing
    // image or add one.
    Project trial = project;
    int id = rom_image(trial, lib, frame, palette, clipboard.ids());
    if (id <= 0) return;
    // An unchanged number of images means the frame was already in the library. The copy is
    // dropped, and adding the cel brings its own undo step.
    if (trial.images.size() == project.images.size()) {
        add_images_to_track({id}, -1);
        return;
    }
    // The new image and its cel are one undo step: the whole-project step taken first covers
    // both, so the one the cel would add is dropped.
    edit_doc("Add cel", 0);
    // Taken after the whole-project step, as the mark for the loop below: steps at the end of the
    // undo list with this revision or a later one are dropped. The loop keeps at least one step.
    u64 after = revision;
    project = std::move(trial);
    add_images_to_track({id}, -1);
    while (undo.size() > 1 && undo.back().revision >= after) undo.pop_back();
}

void App::ui_rom_frames() {
    float fs = ImGui::GetFontSize();
    float f = font_scale();
    // Without the ROMs there are no frames to list, so the tab shows only the explanation, the
    // last error if there is one, and the button for choosing the folder.
    if (!lib.loaded) {
        ImGui::PushTextWrapPos(0);
        ImGui::TextColored(ImVec4(1.0f, 0.75f, 0.4f, 1.0f), "The game's ROMs are not loaded.");
        ImGui::Spacing();
        ImGui::TextWrapped("The game's sprites are drawn from your own copy of the arcade ROMs (ROM set \"kyx\", rev 4: "
                           "the loose files or kyx.zip). Choose the folder that holds them, for example the game's "
                           "Game folder.");
        if (!rom_error.empty()) ImGui::TextDisabled("%s", rom_error.c_str());
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        if (ImGui::Button("Choose the ROM folder...")) show_dialog(7);
        return;
    }
    ImGui::SetNextItemWidth(std::min(130 * f, ImGui::GetContentRegionAvail().x));
    // The list shows all ten palettes where the window has the room.
    if (ImGui::BeginCombo("##rompal", palette_choice_name(frame_palette), ImGuiComboFlags_HeightLargest)) {
        for (int c = -1; c <= 8; ++c) {
            if (ImGui::Selectable(palette_choice_name(c), c == frame_palette)) frame_palette = c;
            // The choice is shifted by one so that the item names run from 0 to 9 instead of
            // starting at -1.
            note_item("frames/palette" + std::to_string(c + 1));
        }
        ImGui::EndCombo();
    }
    note_item("frames/palette");
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ImGui::SetTooltip("The colours frames are shown and imported with");
    same_line_if_fits(check_width("unused"));
    ImGui::Checkbox("unused", &show_unused);
    note_item("frames/unused");
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ImGui::SetTooltip("Also the frames no animation of the game shows");
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##rffilter", "Search: name or hex number", frame_filter, sizeof frame_filter);
    note_item("frames/search");

    auto const& frames = lib.sprites.frames;
    float line = ImGui::GetTextLineHeightWithSpacing();
    if (ImGui::BeginChild("romframes", ImVec2(0, -line))) {
        float t = std::floor(fs * thumb / 13);
        float g = 4 * f;
        bool any = false;
        // Category 12 holds the frames that the "unused" box controls, so the loop simply stops
        // one earlier when it is off.
        int last = show_unused ? 12 : 11;
        for (int c = 0; c <= last; ++c) {
            // Holds pointers into lib.sprites.frames, which is cheap but valid only while that
            // list is unchanged. It is built again on each frame.
            std::vector<sprites::Frame const*> list;
            for (auto const& fr : frames)
                if (int(fr.category) == c && fr.right > fr.left &&
                    (contains_ci(fr.name, frame_filter) || contains_ci(hex4s(fr.address), frame_filter)))
                    list.push_back(&fr);
            if (list.empty()) continue;
            any = true;
            std::string name = sprites::category_name(sprites::Category(c));
            // The empty test protects name[0]. The cast matters because toupper is undefined for
            // negative values, which a plain char can hold.
            if (!name.empty()) name[0] = char(std::toupper(u8(name[0])));
            std::string label = name + "  (" + std::to_string(list.size()) + ")###rfc" + std::to_string(c);
            // Applied only the first time a header appears: the first category starts open, or any
            // category if a search is already typed. After that the user's own folding stands.
            ImGui::SetNextItemOpen(c == 0 || frame_filter[0], ImGuiCond_Once);
            if (!ImGui::CollapsingHeader(label.c_str())) continue;
            int cols = std::max(1, int((ImGui::GetContentRegionAvail().x + g) / (t + g)));
            for (size_t k = 0; k < list.size(); ++k) {
                if (k % size_t(cols) != 0) ImGui::SameLine(0, g);
                sprites::Frame const& fr = *list[k];
                u16 num = fr.address;
                ImGui::PushID(int(num));
                // A negative choice means "as in the game", where each frame brings its own
                // palette. Any other choice applies to all frames alike.
                RomPalette pal = frame_palette < 0 ? lib.default_palette(num) : palette_of_choice(frame_palette);
                // Stays empty for a frame out of sight, so scrolling through the list makes
                // textures only for what is seen. thumb_button still reserves the space and
                // returns before drawing.
                ImageView view;
                if (ImGui::IsRectVisible(ImVec2(t, t))) {
                    int w = 0, h = 0;
                    view.texture = rom_texture(num, pal, &w, &h);
                    view.w = w;
                    view.h = h;
                    view.drawable = view.texture != nullptr;
                }
                if (thumb_button("##rf", view, t, sel_frame == num, 0, nullptr)) sel_frame = num;
                if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                    add_rom_frame(num, pal);
                if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip) && ImGui::BeginTooltip()) {
                    ImGui::Text("%s %s", hex4s(num).c_str(), fr.name.c_str());
                    // The frame's edges are measured from its hot spot, so negating left and top
                    // gives the spot's place inside the picture. Edges -16, -40, 16 and 0 show as
                    // 32 x 40 with the hot spot at 16, 40.
                    ImGui::TextDisabled("%d x %d, hot spot %d, %d, palette %s", fr.right - fr.left, fr.bottom - fr.top,
                                        -fr.left, -fr.top, palette_label(pal).c_str());
                    ImGui::TextDisabled("Drag it into the timeline; double-click adds it after the selected cel.");
                    ImGui::EndTooltip();
                }
                if (ImGui::BeginDragDropSource()) {
                    // Frame number and palette, packed into two ints. kind * 4 + index gives the
                    // same numbers as the palette choices, so {1, 2} becomes 6 and {2, 0} becomes
                    // 8, and palette_of_choice can undo it. This holds while the index is below 4.
                    int data[2] = {int(num), pal.kind * 4 + pal.index};
                    ImGui::SetDragDropPayload("ANIM_ROMFRAME", data, sizeof data);
                    sel_frame = num;
                    // Without a texture the drag shows just the number and name, not the crossed
                    // placeholder.
                    if (view.texture) {
                        float ps = 48 * f;
                        ImVec2 p = ImGui::GetCursorScreenPos();
                        draw_fitted(ImGui::GetWindowDrawList(), view, p, ImVec2(p.x + ps, p.y + ps), IM_COL32_WHITE,
                                    false, false);
                        ImGui::Dummy(ImVec2(ps, ps));
                        ImGui::SameLine();
                    }
                    ImGui::Text("%s %s", hex4s(num).c_str(), fr.name.c_str());
                    ImGui::EndDragDropSource();
                }
                ImGui::PopID();
            }
        }
        if (!any) ImGui::TextDisabled("Nothing matches.");
    }
    ImGui::EndChild();
    // Counts all frames of the game, whatever the search and the "unused" box leave visible.
    ImGui::TextDisabled("%d frames of the game", int(frames.size()));
}

}  // namespace anim
