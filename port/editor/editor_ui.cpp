// The editor's interface: one frame of fixed panels, the menu and shortcuts, the Save mod
// popup, and the capture's "Preparing" window.
#include "editor/editor.h"
#include "game/frame_pacer.h"
#include "game/key_routing.h"
#include "game/number_fields.h"
#include "game/uiscale.h"
#include "game/window_place.h"

#include <SDL3/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Lays out and draws the editor's windows for one frame and turns clicks, drags and keys into
// edits of the open levels. While a capture runs, frame shows just its progress window and
// returns; otherwise it takes the shortcuts, draws the menu, works out the panel sizes and calls
// the panel methods, then draws the status line and the save popup. The panels share state through
// members of Editor: the library sets the brush, the map and the block editor apply it, and tool
// and selected_block decide what the block editor shows. Strokes push one undo entry at the press
// and then paint until release.
constexpr ImGuiWindowFlags PANEL = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;

// The id is the texture's pointer carried as an integer. ImGui's draw list keeps the id and not
// the pixels, so a texture drawn this frame has to live until the frame is rendered.
ImTextureID tex_id(SDL_Texture* t) { return static_cast<ImTextureID>(reinterpret_cast<intptr_t>(t)); }

// `text` as it fits in `width` pixels: whole, or cut with "..." at its end.
std::string elide(std::string const& text, float width) {
    // Text that fits comes back untouched, so a caller can compare the result with its input to
    // learn whether anything was cut; ui_library and ui_tiles do so to decide on a tooltip.
    if (ImGui::CalcTextSize(text.c_str()).x <= width) return text;
    // Each pass drops one byte and measures again with the dots included. If even the dots are
    // wider than the space, the loop ends on an empty string and the bare dots are returned.
    std::string cut = text;
    while (!cut.empty() && ImGui::CalcTextSize((cut + "...").c_str()).x > width) cut.pop_back();
    return cut + "...";
}

}  // namespace

// The order matters: the shortcuts and the menu run first, so a status text they set is measured
// and drawn in this same frame. quit is only ever raised in this code, by the Quit item, and never
// cleared.
void Editor::frame(bool& quit) {
    ImGuiViewport const* vp = ImGui::GetMainViewport();
    // The early return below keeps the shortcuts, menu and panels out of the frame during a
    // capture, so the user cannot edit the levels while it runs.
    if (capturing) {
        ImVec2 c(vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f);
        // The pivot of one half puts the window's middle, not its corner, on the point, so it
        // stays centred whatever size AlwaysAutoResize gives it.
        ImGui::SetNextWindowPos(c, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::Begin("Preparing", nullptr,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_AlwaysAutoResize);
        ImGui::TextUnformatted("Running the game briefly to capture the level colours.");
        ImGui::TextUnformatted("This happens once; the result is cached.");
        // The capture advances in slices of just under 14 ms a frame, so the window is still
        // redrawn between slices; at 60 frames a second a frame lasts about 16.7 ms. The time is
        // tested before a step, so the last step may run past the limit.
        u64 t0 = SDL_GetTicksNS();
        while (!capture.done && SDL_GetTicksNS() - t0 <= 13999999) capture.step();
        // FRAME_LIMIT is the full length of the bar. If the capture is done before reaching it,
        // the bar jumps straight to 1.
        float progress = capture.done ? 1.0f : capture.frames / float(PaletteCapture::FRAME_LIMIT);
        ImGui::ProgressBar(progress, ImVec2(380, 0));
        ImGui::End();
        // Called after End, so the window is properly closed before the capture's results are
        // taken over.
        if (capture.done) finish_capture();
        return;
    }

    ImGuiIO& io = ImGui::GetIO();
    // Keys go to the document only when the interface has no use for them, so that a Ctrl+Z meant
    // for a text field does not undo a map edit. The false arguments switch off key repeat:
    // holding Ctrl+Z undoes one step.
    if (!KeyRouting::interface_has_keys()) {
        if (io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_Z, false)) undo();
        if (io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_Y, false)) redo();
        // This only raises a flag, as the menu item does; ui_save_popup opens the popup at the end
        // of the frame.
        if (io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_S, false)) save_requested = true;
        if (ImGui::IsKeyPressed(ImGuiKey_F5, false)) play_test();
    }
    ui_menu(quit);

    float x0 = vp->WorkPos.x, y0 = vp->WorkPos.y, W = vp->WorkSize.x, H = vp->WorkSize.y;
    // The status line grows to show a long report whole, wrapped at the window's width, up to
    // a third of the window. The panels' tops are set by its one-line height, so that a longer
    // report never moves what is under the mouse.
    ImGuiStyle const& style = ImGui::GetStyle();
    // Measured with the wrap width the status window will have, its own width less the padding on
    // both sides, so the height matches what PushTextWrapPos produces below.
    float text_h = ImGui::CalcTextSize(status.c_str(), nullptr, false, W - 2 * style.WindowPadding.x).y;
    // The one-line height is kept at or above WindowMinSize.y because ImGui enlarges a smaller
    // window, which would then reach past the bottom of the screen area.
    float B0 = std::max(ImGui::GetFrameHeight() + 8, style.WindowMinSize.y);
    float B = std::max(B0, std::min(text_h + 2 * style.WindowPadding.y, H / 3));
    // L is the height of the Levels panel in the left column and T that of the block editor in the
    // right one; Blocks and Library take what is left below them. With H = 900 and B0 = 32, h is
    // 868, L is min(347.2, 340) = 340 and T is min(434, 604) = 434.
    float h = H - B0, L, T;
    if (h > 200) {
        L = std::min(0.4f * h, 340.0f);
        T = std::min(0.5f * h, 604.0f);
    } else {
        // A very low window stops shrinking the panels and lets them run past its lower edge, so
        // that no height turns negative. The values meet the formulas above at h = 200, where 0.4
        // * 200 = 80 and 0.5 * 200 = 100, so nothing jumps at the limit.
        h = 200;
        L = 80;
        T = 100;
    }
    // The lower panels give up exactly what the status line gained. With h = 868, B0 = 32 and B =
    // 216, bottom is 868 - 184 = 684, and 684 + 216 fills the 900 again. The second term leaves
    // the Library at least ImGui's smallest window height.
    float bottom = std::max(h - (B - B0), T + style.WindowMinSize.y);
    // Columns of 300, the map and 470 while the map keeps the room its widest header item needs;
    // a narrower window gives the map that room (at most a third of the window) and the two side
    // columns share the rest in their proportions, so that no panel covers another.
    float left = 300, right = 470, middle = W - left - right;
    // Zoom and Fit stay on one line in the map's header, which makes them its widest unbreakable
    // item.
    float need = field_width(140, "Zoom") + style.ItemSpacing.x + button_width("Fit") + 2 * style.WindowPadding.x;
    // With W = 1000 the map would get 230. If it needs 250 it gets min(250, 333) = 250, left
    // becomes floor(750 * 300 / 770) = 292 and right 458. With W = 600 the map is held to 200, and
    // the sides get 155 and 245.
    if (middle < need) {
        middle = std::min(need, std::floor(W / 3));
        left = std::floor((W - middle) * 300 / 770);
        // The right column takes the remainder instead of its own rounded share, so the three
        // widths add up to W with no gap.
        right = W - middle - left;
    }
    // The order of the calls carries data within the frame: a level picked in Levels or a block
    // picked in Blocks or on the map is already current when the block editor draws. What the
    // Library changes reaches the panels above it on the next frame.
    ui_levels(x0, y0, left, L);
    ui_blocks(x0, y0 + L, left, bottom - L);
    ui_map(x0 + left, y0, middle, bottom);
    ui_block_editor(x0 + W - right, y0, right, T);
    ui_library(x0 + W - right, y0 + T, right, bottom - T);
    // From here h is the top of the status line, which follows directly under the panels.
    h = bottom;

    ImGui::SetNextWindowPos(ImVec2(x0, y0 + h));
    ImGui::SetNextWindowSize(ImVec2(W, B));
    ImGui::Begin("##status", nullptr,
                 PANEL | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoNav);
    // A wrap position of 0 means the window's right content edge. The text is drawn unformatted
    // because a status can hold file names and error texts, in which a percent sign must not be
    // read as a format.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(status.c_str());
    ImGui::PopTextWrapPos();
    ImGui::End();

    // Runs on each frame that draws the panels, with or without an open popup, because it also
    // resets save_field_active and consumes save_requested.
    ui_save_popup();
}

// The chosen action runs at once, inside its menu's Begin and End pair, and most report through
// status. BeginMenu returns true only while that menu is open, and EndMenu may be called only
// then.
void Editor::ui_menu(bool& quit) {
    if (!ImGui::BeginMainMenuBar()) return;
    std::string err;
    if (ImGui::BeginMenu("File")) {
        if (ImGui::MenuItem("New (original levels)")) {
            // The question is asked only with unsaved edits, since a clean document skips confirm.
            // An empty path asks open_levels for the original levels.
            if (!dirty || confirm(window, "Discard your unsaved edits?", "Discard"))
                status = open_levels("", err) ? "Loaded the original levels" : "Error: " + err;
        }
        if (ImGui::BeginMenu("Open mod")) {
            // The names are asked for again on each frame the submenu is open instead of being
            // kept, so there is no stored list to refresh.
            std::vector<std::string> names = mod_file_names(exe_dir + "mods");
            if (names.empty()) ImGui::TextDisabled("No mods in %smods", exe_dir.c_str());
            for (std::string const& n : names) {
                // MenuItem has to come first in the condition: it draws the row, and its result
                // keeps the question from being asked before a click.
                if (ImGui::MenuItem(n.c_str()) &&
                    (!dirty || confirm(window, "Discard your unsaved edits?", "Discard")))
                    status = open_levels(exe_dir + "mods/" + n, err) ? "Opened " + n
                                                                      : "Could not open " + n + ": " + err;
            }
            ImGui::EndMenu();
        }
        if (ImGui::MenuItem("Save mod...", "Ctrl+S")) save_requested = true;
        if (ImGui::MenuItem("Export map as PNG")) {
            // Three outcomes come back: cancelled, where err is shown as it stands; an empty path,
            // which means failure with the reason in err; and otherwise the path written.
            bool cancelled = false;
            std::string path = export_map_png(err, &cancelled);
            status = cancelled ? err : path.empty() ? "PNG export failed: " + err : "Exported " + path;
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Quit")) quit = true;
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) {
        // The items are greyed while their stack is empty. The shortcuts in frame call undo and
        // redo without this test, so both methods must also cope with an empty stack.
        if (ImGui::MenuItem("Undo", "Ctrl+Z", false, !undo_stack.empty())) undo();
        if (ImGui::MenuItem("Redo", "Ctrl+Y", false, !redo_stack.empty())) redo();
        ImGui::Separator();
        if (ImGui::MenuItem("Revert this level to the original")) revert_level();
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        ImGui::MenuItem("Grid", nullptr, &show_grid);
        ImGui::MenuItem("Zone bytes", nullptr, &show_zone_bytes);
        ImGui::MenuItem("Alternate-bank cells (Vantown)", nullptr, &show_alt_cells);
        ImGui::Separator();
        // frame has already passed its test of capturing for this frame, so the panels are still
        // drawn once more before the progress window can replace them.
        if (ImGui::MenuItem("Recapture level colours")) start_capture();
        ImGui::EndMenu();
    }
    if (ImGui::MenuItem("Play test (F5)")) play_test();
    ImGui::EndMainMenuBar();
}

// Runs the Save mod popup from request to result. save_requested asks for it, save_popup_open and
// save_field_active tell other code its state, and select_mod_name carries the wish to select the
// name across frames.
void Editor::ui_save_popup() {
    // Cleared before any early return, so closing the popup while the field was active cannot
    // leave the flag set.
    save_field_active = false;
    // OpenPopup is called here and not where the request arises because ImGui ties a popup's name
    // to the current ID stack. Opened from inside the File menu, it would get another ID than the
    // BeginPopupModal below looks for.
    if (save_requested) {
        ImGui::OpenPopup("Save mod");
        save_requested = false;
    }
    // When this returns false, EndPopup must not be called, hence the return on the next line.
    save_popup_open = ImGui::BeginPopupModal("Save mod", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    if (!save_popup_open) return;
    keep_inside();
    ImGui::TextUnformatted("Saves every edited level to one mod file in the game's mods folder.");
    ImGui::TextUnformatted("The game loads all mods in that folder when it starts.");
    // The field takes the keys with its whole name selected, so that typing replaces it; ImGui
    // would otherwise keep the cursor where the last edit of the same text left it.
    if (ImGui::IsWindowAppearing()) {
        // Applies to the next widget, which is the name field; nothing may be drawn between them.
        ImGui::SetKeyboardFocusHere();
        select_mod_name = true;
    }
    // Returns true on Enter and not on each typed character, so Enter in the field works like the
    // Save button.
    bool enter = ImGui::InputText("name", mod_name, sizeof mod_name,
                                  ImGuiInputTextFlags_EnterReturnsTrue |
                                      (select_mod_name ? ImGuiInputTextFlags_AutoSelectAll : 0));
    // IsItemActive speaks of the widget drawn last, so it has to follow the field directly. The
    // selection flag stays set until the field really is active, since the focus asked for above
    // may arrive a frame later, and is then dropped so that a later click places the cursor
    // normally.
    save_field_active = ImGui::IsItemActive();
    if (save_field_active) select_mod_name = false;
    // A preview for the user only; the path that is written comes from mod_file_for below.
    ImGui::TextDisabled("%smods/%s.kyxmod", exe_dir.c_str(), mod_name);
    // The button stands first in the condition because the right side is skipped when the left is
    // true: with enter first, the button would not be drawn on the frame Enter is pressed. Cancel
    // is written the same way.
    bool save = ImGui::Button("Save") || enter;
    ImGui::SameLine();
    bool cancel = ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    if (save) {
        std::string path = mod_file_for(mod_name), err;
        // Only a regular file is replaced (a folder or a device of that name is refused at
        // once). The popup adds the extension and asks nothing itself: another mod there, or the
        // document's own file changed since it was opened or saved, is replaced only when the
        // user says so.
        std::error_code ec;
        // The error_code form does not throw. A missing file gives a status for which exists is
        // false, so a new name passes on to check_save. status follows symbolic links, so a link
        // to a regular file counts as one.
        fs::file_status st = fs::status(path, ec);
        if (fs::exists(st) && !fs::is_regular_file(st)) {
            status = "Not saved: cannot write " + path + ": not a regular file";
        } else {
            // check_save compares the target with mod_file, the record of the document's own file,
            // and save_answer turns the result into a decision. save_mod runs only on the answer
            // replace, and gets from the check what it may write over.
            SaveCheck const check = check_save(mod_file, path, true);
            SaveAnswer const answer = save_answer(check);
            FileSeen wrote;
            // Nothing is written on this branch and dirty stays as it was. For save_as the flag
            // raised here is consumed on the next frame, after the popup has closed below, so the
            // popup opens afresh with the name still in mod_name.
            if (answer != SaveAnswer::replace) {
                status = save_cancelled_text(path);
                // Another name: the popup again, with the name to change.
                if (answer == SaveAnswer::save_as) save_requested = true;
            } else if (save_mod(path, err, check.only_over(), &wrote)) {
                // The document counts as saved only after save_mod reported success. remember
                // stores what was written under this path, so the next check_save starts from this
                // save and not from the earlier state of the file.
                dirty = false;
                mod_path = path;
                mod_file.remember(path, wrote);
                // After a successful save err can still hold remarks. Their line breaks become
                // spaces so that they run on in the status line behind the path.
                std::replace(err.begin(), err.end(), '\n', ' ');
                status = "Saved " + path + ".  " + err;
            } else {
                status = "Not saved: " + err;
            }
        }
        // The popup closes whatever the outcome was, a failure included; the reason is then read
        // in the status line.
        ImGui::CloseCurrentPopup();
    } else if (cancel) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// ---- Levels and Blocks -----------------------------------------------------------------------

void Editor::ui_levels(float x, float y, float width, float height) {
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::Begin("Levels", nullptr, PANEL);
    // The list leaves 150 pixels for the text under it but keeps at least 60 for itself. A panel
    // of 340 gives a list of 190; one of 80 would give -70 and gets 60.
    ImGui::BeginChild("list", ImVec2(0, std::max(height - 150, 60.0f)), ImGuiChildFlags_Borders);
    for (size_t i = 0; i < levels.maps.size(); ++i) {
        LevelMap const& m = levels.maps[i];
        // The part after ## is not displayed but belongs to the row's ID, so two maps with the
        // same name still react separately.
        std::string label = m.name + (m.edited ? "  (edited)" : "") + "##map" + std::to_string(i);
        // m must not be used after choose_map in this pass, as the call changes which map is
        // current; the loop reads the list anew for the next row.
        if (ImGui::Selectable(label.c_str(), static_cast<int>(i) == map_index)) choose_map(static_cast<int>(i));
    }
    ImGui::EndChild();
    if (has_map()) {
        LevelMap const& m = current_map();
        ImGui::TextWrapped("%d x %d cells, %zu blocks", m.width, m.height, m.blocks.size());
        if (!m.shared_layouts.empty()) {
            std::string t = "This map is also used as layout";
            // Layouts are stored from 0 and shown from 1.
            for (int l : m.shared_layouts) t += " " + std::to_string(l + 1);
            ImGui::TextWrapped("%s.", t.c_str());
        }
        // Levels 1 to 4 are the parks. The hint about approximate colours appears only when the
        // capture holds no palette for this level.
        if (m.level >= 1 && m.level <= 4) {
            ImGui::TextWrapped("Each park has six layouts; the game moves to later layouts as play progresses.");
            if (!capture.palettes.count(m.level))
                ImGui::TextWrapped("Colours are approximate: the parks use Vantown's palette here.");
        }
    }
    text_disabled_wrapped("Mod: %s",
                          mod_path.empty() ? "(none, original levels)" : fs::path(mod_path).filename().string().c_str());
    ImGui::End();
}

// Shows the selected cell's block with its actions on top and, below, a scrolling grid of the
// map's blocks in which a click chooses the brush.
void Editor::ui_blocks(float x, float y, float width, float height) {
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::Begin("Blocks", nullptr, PANEL);
    if (!has_map()) {
        ImGui::End();
        return;
    }
    LevelMap const& m = current_map();
    int cx = selected_cell[0], cy = selected_cell[1];
    // selected_cell uses -1 for no selection, and it is held against this map's size before it
    // serves as an index.
    if (cx >= 0 && cy >= 0 && cx < m.width && cy < m.height) {
        // Cells are stored row by row: in a map 10 wide, cell 3,2 is entry 2 * 10 + 3 = 23.
        int b = m.cells[static_cast<size_t>(cy) * m.width + cx];
        ImGui::TextWrapped("Cell %d,%d uses block %d (%d cells)", cx, cy, b, cells_using(b));
        // The block editor is drawn later in the same frame and shows the block at once, unless
        // the Objects tool has turned that panel into the object panel.
        if (ImGui::Button("Edit")) selected_block = b;
        same_line_if_fits(button_width("Make unique"));
        if (ImGui::Button("Make unique")) make_unique();
        same_line_if_fits(button_width("Use as brush"));
        if (ImGui::Button("Use as brush")) {
            // Choosing a brush also switches to the Paint tool (1), so the next click on the map
            // paints instead of selecting.
            brush_block = b;
            tool = 1;
        }
    } else {
        text_disabled_wrapped("Click a map cell to select it.");
    }
    if (brush_block < 0) ImGui::Text("Brush: none");
    else ImGui::Text("Brush: block %d", brush_block);
    ImGui::Separator();
    ImGui::Checkbox("In map order", &blocks_in_map_order);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("The blocks in the order the map uses them (left to right, top to bottom), so that\n"
                          "neighbours on the map are neighbours here; unused blocks last.\nUntick for block numbers.");
    ImGui::BeginChild("thumbs");
    ImGuiStyle const& st = ImGui::GetStyle();
    // A thumbnail takes its 52 pixels, the button's padding on both sides and the gap to the next.
    // With a padding of 4 and a gap of 8 that is 68, so a width of 260 gives 3 columns. The
    // minimum of 1 keeps the modulo below from dividing by zero in a very narrow panel.
    int cols = std::max(1, static_cast<int>(ImGui::GetContentRegionAvail().x /
                                            (52 + 2 * st.FramePadding.x + st.ItemSpacing.x)));
    int n = 0;
    for (int b : blocks_in_order()) {
        // All the buttons are named "b"; the block number on the ID stack is what tells them
        // apart.
        ImGui::PushID(b);
        if (n % cols) ImGui::SameLine();
        // Remembered before the button because a click changes brush_block between the push and
        // the pop. Testing the member again at the pop would unbalance ImGui's style stack on that
        // frame.
        bool brush = b == brush_block;
        if (brush) ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(220, 180, 0, 255));
        BlockPicture pic = block_picture(b);
        if (ImGui::ImageButton("b", tex_id(pic.texture), ImVec2(52, 52), ImVec2(pic.u0, pic.v0), ImVec2(pic.u1, pic.v1))) {
            brush_block = b;
            tool = 1;
        }
        if (brush) ImGui::PopStyleColor();
        if (ImGui::IsItemHovered()) {
            LevelBlock const& blk = current_map().blocks[b];
            ImGui::SetTooltip("block %d%s\nused by %d cells\nzones %02X/%02X%s\ndouble-click to edit", b,
                              blk.edited ? " (edited)" : "", cells_using(b), blk.top.zone, blk.bottom.zone,
                              blk.stamps.empty() ? "" : "\nhas object stamps");
            // The presses of a double-click count for the button too, so the block opened for
            // editing also becomes the brush and the Paint tool is chosen.
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) selected_block = b;
        }
        ImGui::PopID();
        ++n;
    }
    ImGui::EndChild();
    ImGui::End();
}

// ---- Map canvas ------------------------------------------------------------------------------

void Editor::ui_map(float x, float y, float width, float height) {
    // Three coordinate systems meet here. A map pixel p is on screen at origin + scroll + p *
    // zoom; a cell is 128 map pixels wide and a tile 8. scroll is in screen pixels, so it moves
    // one to one with the mouse.
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    // NoScrollWithMouse leaves the wheel to the canvas, where it zooms.
    ImGui::Begin("Map", nullptr, PANEL | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (!has_map()) {
        ImGui::End();
        return;
    }
    // The header row wraps where the window is too narrow for it.
    ImGui::RadioButton("Select", &tool, 0);
    same_line_if_fits(check_width("Paint blocks"));
    ImGui::RadioButton("Paint blocks", &tool, 1);
    same_line_if_fits(check_width("Stamp"));
    ImGui::RadioButton("Stamp", &tool, 2);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Put the brush piece or tile (Library panel) on the map, tile by tile.\n"
                          "Blocks other cells share are copied, so only the place you click changes.");
    same_line_if_fits(check_width("Objects"));
    ImGui::RadioButton("Objects", &tool, 3);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Select, move, remove and add the sprite objects the level places\n"
                          "(Vantown by town stage; the attract screens).");
    int level = current_map().level;
    // Level 0 is the town and levels above 4 are the attract screens, the places where sprite
    // objects stand. The stage slider is for the town alone.
    if (sprites_ok && (level == 0 || level > 4)) {
        same_line_if_fits(check_width("Show objects"));
        ImGui::Checkbox("Show objects", &show_objects);
        if (level == 0) {
            same_line_if_fits(field_width(60, "Stage"));
            ImGui::SetNextItemWidth(60);
            slider_int("Stage", &town_stage, 1, 7, "%d");
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Town stage (the cars and people change as the game goes on)");
        }
    }
    same_line_if_fits(check_width("Grid"));
    ImGui::Checkbox("Grid", &show_grid);
    // Zoom and Fit stay together.
    same_line_if_fits(field_width(140, "Zoom") + ImGui::GetStyle().ItemSpacing.x + button_width("Fit"));
    ImGui::SetNextItemWidth(140);
    slider_float("Zoom", &zoom, MIN_ZOOM, MAX_ZOOM, "%.2f", ImGuiSliderFlags_Logarithmic);
    ImGui::SameLine();
    if (ImGui::Button("Fit")) fit_request = true;

    // Where the header ended is where the canvas starts, so this moves when the header wraps. It
    // is also stored in a member for code outside this method that converts positions.
    ImVec2 origin = ImGui::GetCursorScreenPos();
    canvas_origin[0] = origin.x;
    canvas_origin[1] = origin.y;
    ImVec2 avail = ImGui::GetContentRegionAvail();
    // The minimum keeps the invisible button below valid, since ImGui does not accept a size of
    // zero.
    ImVec2 size(std::max(avail.x, 32.0f), std::max(avail.y, 32.0f));
    // The Fit button only raises a flag because fitting needs the canvas size, which is known from
    // here on.
    if (fit_request) fit_view(size.x, size.y);
    // Puts centre_point, in map pixels, in the middle of the canvas. For a canvas 800 wide, a
    // point at 1024 and a zoom of 0.5, scroll is 400 - 512 = -112, and the point lands at -112 +
    // 512 = 400. centre_zoom is both the value and the request, so setting it to 0 ends the
    // request. It comes after the fit and so overrides it.
    if (centre_zoom > 0) {
        zoom = centre_zoom;
        scroll[0] = size.x * 0.5f - centre_point[0] * zoom;
        scroll[1] = size.y * 0.5f - centre_point[1] * zoom;
        centre_zoom = 0;
    }
    // One invisible item covers the whole canvas, so that ImGui tracks hovering and dragging for
    // it. Once a press began on it the item stays active with the mouse outside, so a pan goes on
    // past the panel's edge.
    ImGui::InvisibleButton("map_canvas", size,
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    bool hovered = ImGui::IsItemHovered();
    bool active = ImGui::IsItemActive();
    ImGuiIO& io = ImGui::GetIO();
    if (hovered && io.MouseWheel != 0)
        wheel_zoom(io.MousePos.x - origin.x, io.MousePos.y - origin.y, io.MouseWheel > 0);
    if (active && ImGui::IsMouseDragging(ImGuiMouseButton_Right)) {
        scroll[0] += io.MouseDelta.x;
        scroll[1] += io.MouseDelta.y;
    }

    LevelMap const& m = current_map();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 end(origin.x + size.x, origin.y + size.y);
    dl->PushClipRect(origin, end, true);
    // The side of a cell in screen pixels. zoom and scroll have their final values for this frame
    // by now; anything that changes them belongs above this line, or parts of the picture would
    // not line up.
    float s = 128 * zoom;
    // Only the cells the canvas touches are visited. With s = 64, scroll[0] = -300 and a canvas
    // 800 wide, the columns run from floor(300 / 64) = 4 to floor(1100 / 64) = 17. When the map is
    // entirely out of view the last index falls below the first and the loops do nothing.
    int c0 = std::max(0, static_cast<int>(std::floor(-scroll[0] / s)));
    int c1 = std::min(m.width - 1, static_cast<int>(std::floor((size.x - scroll[0]) / s)));
    int r0 = std::max(0, static_cast<int>(std::floor(-scroll[1] / s)));
    int r1 = std::min(m.height - 1, static_cast<int>(std::floor((size.y - scroll[1]) / s)));
    // The background and the block pictures, page by page so that each page is one draw call,
    // kept in the map picture while nothing in them changes; the cells' marks over them.
    auto cell_corner = [&](int c, int r) { return ImVec2(origin.x + scroll[0] + c * s, origin.y + scroll[1] + r * s); };
    std::vector<BlockPicture> pictures;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) pictures.push_back(block_picture(m.cells[static_cast<size_t>(r) * m.width + c]));
    // pictures holds the visible cells row by row, so entry i belongs to column c0 + i % columns
    // and row r0 + i / columns. When columns is 0 the list is empty too, and the division is not
    // reached.
    int const columns = std::max(0, c1 - c0 + 1);
    std::vector<MapQuad> quads;
    for (SDL_Texture* page : block_pages) {
        for (size_t i = 0; i < pictures.size(); ++i) {
            BlockPicture const& pic = pictures[i];
            // A picture without a texture matches no page and is left out, so the background shows
            // in its place.
            if (!page || pic.texture != page) continue;
            ImVec2 a = cell_corner(c0 + static_cast<int>(i) % columns, r0 + static_cast<int>(i) / columns);
            quads.push_back({page, a.x, a.y, a.x + s, a.y + s, pic.u0, pic.v0, pic.u1, pic.v1});
        }
    }
    ImVec2 clip_min = dl->GetClipRectMin(), clip_max = dl->GetClipRectMax();
    // The colour is the same one the fallback below fills with: hex 14, 14, 18 are 20, 20, 24. A
    // change to one needs the same change to the other, or the background depends on which path
    // was taken.
    if (SDL_Texture* t = map_picture(quads, 0xFF141418, clip_min.x, clip_min.y, clip_max.x, clip_max.y)) {
        // Texel for pixel over the whole pixels the clipping rectangle touches.
        float tw = 0, th = 0;
        SDL_GetTextureSize(t, &tw, &th);
        // ImGui positions count from the main viewport's position, the texture's texels from its
        // own corner, so at is subtracted for the texture and added back for the screen.
        ImVec2 at = ImGui::GetMainViewport()->Pos;
        // Rounded outwards so that partly covered pixels are included. An edge from 300.4 to 729.2
        // becomes 300 to 730, and the same 430 texels are read from the texture, so nothing is
        // scaled or blurred.
        ImVec2 a(std::floor(clip_min.x - at.x), std::floor(clip_min.y - at.y));
        ImVec2 b(std::ceil(clip_max.x - at.x), std::ceil(clip_max.y - at.y));
        dl->AddImage(tex_id(t), ImVec2(at.x + a.x, at.y + a.y), ImVec2(at.x + b.x, at.y + b.y), ImVec2(a.x / tw, a.y / th),
                     ImVec2(b.x / tw, b.y / th));
    } else {
        // Without a map picture the background and the quads go straight into the draw list, in
        // the same page order.
        dl->AddRectFilled(origin, end, IM_COL32(20, 20, 24, 255));
        for (MapQuad const& q : quads)
            dl->AddImage(tex_id(q.texture), ImVec2(q.x0, q.y0), ImVec2(q.x1, q.y1), ImVec2(q.u0, q.v0), ImVec2(q.u1, q.v1));
    }
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            ImVec2 a = cell_corner(c, r);
            ImVec2 b(a.x + s, a.y + s);
            size_t cell = static_cast<size_t>(r) * m.width + c;
            int blk = m.cells[cell];
            // Below 16 pixels a cell the grid is left out, as its lines would cover much of the
            // map.
            if (show_grid && s >= 16) dl->AddRect(a, b, IM_COL32(255, 255, 255, 40));
            // cell_alt is tested for its own size, because it need not have an entry for each
            // cell.
            if (show_alt_cells && m.level == 0 && cell < m.cell_alt.size() && m.cell_alt[cell])
                dl->AddRectFilled(a, b, IM_COL32(255, 128, 0, 60));
            // Outlines all visible cells that use the block open in the editor, which shows where
            // an edit will appear. The test for 0 keeps a negative cell from matching the -1 that
            // means no block is open.
            if (blk == selected_block && blk >= 0) dl->AddRect(a, b, IM_COL32(0, 200, 255, 200), 0, 0, 1.5f);
            // The label's box reaches 44 pixels into the cell, so it is drawn only from a side of
            // 48 on.
            if (show_zone_bytes && s >= 48 && blk >= 0 && blk < static_cast<int>(m.blocks.size())) {
                char z[16];
                std::snprintf(z, sizeof z, "%02X/%02X", m.blocks[blk].top.zone, m.blocks[blk].bottom.zone);
                dl->AddRectFilled(ImVec2(a.x + 2, a.y + 2), ImVec2(a.x + 44, a.y + 17), IM_COL32(0, 0, 0, 160));
                dl->AddText(ImVec2(a.x + 4, a.y + 3), IM_COL32(255, 255, 0, 255), z);
            }
        }
    }
    if (selected_cell[0] >= 0 && selected_cell[0] < m.width && selected_cell[1] >= 0 &&
        selected_cell[1] < m.height && tool != 3) {
        ImVec2 a(origin.x + scroll[0] + selected_cell[0] * s, origin.y + scroll[1] + selected_cell[1] * s);
        dl->AddRect(a, ImVec2(a.x + s, a.y + s), IM_COL32(255, 255, 0, 255), 0, 0, 2);
    }
    float mx = io.MousePos.x, my = io.MousePos.y;
    // Set by the overlay when it shows its own tooltip, so that the cell's tooltip further down
    // does not replace it.
    bool object_tooltip = false;
    if (show_objects && sprites_ok) objects_overlay(origin.x, origin.y, hovered, mx, my, object_tooltip);

    // floor and not a plain cast: half a cell left of the map is -0.5, which a cast would turn
    // into column 0 and floor turns into -1, which valid rejects.
    int hx = static_cast<int>(std::floor((mx - origin.x - scroll[0]) / s));
    int hy = static_cast<int>(std::floor((my - origin.y - scroll[1]) / s));
    bool valid = hovered && hx >= 0 && hy >= 0 && hx < m.width && hy < m.height;
    bool left_down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    bool clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    // A held stroke paints every square of `unit` map pixels (a cell, a tile) on its way from the
    // last frame's sample to this one, so that it misses none however far apart the frames are.
    auto stroke_path = [&](float unit) {
        // k is the size of one square on screen. stroke_at is kept in map pixels, so the earlier
        // point stays right when the view was panned or zoomed in between. In units of 8, a move
        // from map pixel 20 to 60 runs from 2.5 to 7.5 and so covers squares 2 to 7. Without an
        // earlier sample the path is just the square under the mouse.
        float const k = unit * zoom;
        double const x1 = (mx - origin.x - scroll[0]) / k, y1 = (my - origin.y - scroll[1]) / k;
        double const x0 = stroke_sampled ? stroke_at[0] / unit : x1, y0 = stroke_sampled ? stroke_at[1] / unit : y1;
        return squares_on_segment(x0, y0, x1, y1);
    };

    // The stamp works in tiles, not cells, and tx, ty are not limited to the map here, so a piece
    // may hang over an edge or lie outside.
    if (tool == 2 && hovered) {
        int tx = static_cast<int>(std::floor((mx - origin.x - scroll[0]) / (8 * zoom)));
        int ty = static_cast<int>(std::floor((my - origin.y - scroll[1]) / (8 * zoom)));
        // A single tile is treated as a piece too, so the preview below needs one size calculation
        // for both kinds of brush.
        Piece brush = brush_as_piece();
        SDL_Texture* pic = brush_piece >= 0 ? piece_texture(brush_piece) : brush_texture();
        ImVec2 a(origin.x + scroll[0] + tx * 8 * zoom, origin.y + scroll[1] + ty * 8 * zoom);
        ImVec2 b(a.x + brush.width * 8 * zoom, a.y + brush.height * 8 * zoom);
        if (pic) dl->AddImage(tex_id(pic), a, b, ImVec2(0, 0), ImVec2(1, 1), IM_COL32(255, 255, 255, 170));
        dl->AddRect(a, b, IM_COL32(255, 255, 0, 200));
        if (clicked) {
            // The undo entry has to be taken before the first change, and just once for the
            // stroke, so that one undo takes back all of it.
            push_undo("Stamp on " + current_map().name);
            stroke = true;
            stamp_brush(tx, ty);
        } else if (stroke && left_down && brush.width == 1 && brush.height == 1) {
            // Only a brush of one tile goes on painting while held. A larger piece is placed once
            // a click, since dragging it would overlay shifted copies.
            for (auto [x, y] : stroke_path(8)) stamp_brush(x, y);
        }
    }
    // A click selects the cell with any tool, so the Blocks panel describes the cell last clicked.
    if (valid && clicked) {
        selected_cell[0] = hx;
        selected_cell[1] = hy;
    }
    if (tool == 1) {
        // A stroke needs a press on a valid cell with a brush chosen; until then a held button
        // paints nothing. The press is painted in the same frame by the loop below.
        if (valid && clicked && brush_block >= 0) {
            push_undo("Paint blocks on " + current_map().name);
            stroke = true;
        }
        if (stroke && left_down && hovered)
            for (auto [x, y] : stroke_path(128)) paint_cell(x, y);
    }
    // Leaving the canvas drops the sample, so a stroke that comes back in starts at the mouse and
    // does not draw a line across from where it left. This comes after the painting because
    // stroke_path needs the sample of the frame before.
    stroke_sampled = stroke && left_down && hovered;
    if (stroke_sampled) {
        stroke_at[0] = (mx - origin.x - scroll[0]) / zoom;
        stroke_at[1] = (my - origin.y - scroll[1]) / zoom;
    }
    if (valid) {
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Middle)) {
            // A middle click takes the block under the mouse as the brush without changing the
            // tool.
            brush_block = m.cells[static_cast<size_t>(hy) * m.width + hx];
            status = "Brush block " + std::to_string(brush_block);
        }
        if (tool == 0 && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            selected_block = m.cells[static_cast<size_t>(hy) * m.width + hx];
        // The cell tooltip gives way to an object's tooltip and stays away while the view is
        // panned.
        if (!object_tooltip && !ImGui::IsMouseDown(ImGuiMouseButton_Right)) {
            LevelMap const& cm = current_map();
            size_t cell = static_cast<size_t>(hy) * cm.width + hx;
            int blk = cm.cells[cell];
            bool has = blk >= 0 && blk < static_cast<int>(cm.blocks.size());
            ImGui::SetTooltip("cell %d,%d   block %d   zones %02X/%02X%s", hx, hy, blk,
                              has ? cm.blocks[blk].top.zone : 0, has ? cm.blocks[blk].bottom.zone : 0,
                              cm.level == 0 && cell < cm.cell_alt.size() && cm.cell_alt[cell] ? "   (alternate bank)"
                                                                                                : "");
        }
    }
    // Tested outside any hover condition, so releasing the button anywhere ends the stroke.
    if (!left_down) stroke = false;
    dl->PopClipRect();
    ImGui::End();
}

void Editor::objects_overlay(float ox, float oy, bool hovered, float mx, float my, bool& tooltip_shown) {
    // Works in passes over the same list: the sprites are drawn and their screen rectangles noted,
    // then the outlines go over all of them, then the mouse is tested against the rectangles.
    // shown[i] and rects[i] belong together throughout.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    std::vector<Shown> shown = shown_objects();
    std::vector<ImVec4> rects;
    for (Shown const& s : shown) {
        sprites::MapObject const& o = s.object;
        float px = ox + scroll[0] + static_cast<float>(o.x) * zoom;
        float py = oy + scroll[1] + static_cast<float>(o.y) * zoom;
        sprites::Frame const* f = o.frame >= 0 ? sprites.frame(static_cast<u16>(o.frame)) : nullptr;
        ImVec4 r;
        // An object without a drawable frame gets an orange square around its position, 8 map
        // pixels to each side but at least 4 on screen, so that it can still be seen and clicked
        // when zoomed out.
        if (f && f->left < f->right) {
            r = ImVec4(px + f->left * zoom, py + f->top * zoom, px + f->right * zoom, py + f->bottom * zoom);
            if (SDL_Texture* t = frame_texture(f->address)) dl->AddImage(tex_id(t), ImVec2(r.x, r.y), ImVec2(r.z, r.w));
        } else {
            float h = std::max(8 * zoom, 4.0f);
            r = ImVec4(px - h, py - h, px + h, py + h);
            dl->AddRect(ImVec2(r.x, r.y), ImVec2(r.z, r.w), IM_COL32(255, 160, 0, 200));
        }
        // Added even if the frame's texture could not be had, because a skipped entry would shift
        // the rectangles against the objects.
        rects.push_back(r);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        Shown const& s = shown[i];
        ImVec4 r = rects[i];
        // An object from an editable list is known by its list and entry. One without a list (-1)
        // is recognised by its source, list and index instead.
        bool sel = object_selected &&
                   (s.list >= 0 ? s.list == selected_list && s.entry == selected_entry
                                : selected_list < 0 && s.object.source == selected_object.source &&
                                      s.object.list == selected_object.list && s.object.index == selected_object.index);
        if (sel) dl->AddRect(ImVec2(r.x - 1, r.y - 1), ImVec2(r.z + 1, r.w + 1), IM_COL32(255, 255, 0, 255), 0, 0, 2);
        else if (tool == 3)
            dl->AddRect(ImVec2(r.x, r.y), ImVec2(r.z, r.w),
                        s.list < 0 ? IM_COL32(255, 255, 255, 60) : IM_COL32(0, 220, 255, 110));
    }
    // A drag survives leaving the canvas while the button is held and resumes on return; releasing
    // the button outside ends it here.
    if (tool != 3 || !hovered) {
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) dragging = false;
        return;
    }
    double wx = (mx - ox - scroll[0]) / zoom, wy = (my - oy - scroll[1]) / zoom;
    int hit = -1;
    // Searched from the last to the first because later objects are drawn over earlier ones, so
    // the one on top is hit.
    for (int i = static_cast<int>(shown.size()) - 1; i >= 0; --i) {
        ImVec4 r = rects[i];
        if (mx >= r.x && mx < r.z && my >= r.y && my < r.w) {
            hit = i;
            break;
        }
    }
    auto type_name = [&](int t) -> std::string {
        return t >= 0 && t < static_cast<int>(sprites.types.size()) && !sprites.types[t].name.empty()
                   ? sprites.types[t].name
                   : "?";
    };
    bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    // While placing, the return below keeps the click that places an object from also selecting or
    // dragging the one under it.
    if (placing) {
        ImGui::SetTooltip("Click to place a %s here (Esc cancels)", type_name(place_type).c_str());
        tooltip_shown = true;
        if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) placing = false;
        if (clicked) place_object(wx, wy);
        return;
    }
    if (clicked) {
        // A click on empty ground clears the selection.
        object_selected = hit >= 0;
        selected_list = selected_entry = -1;
        if (hit >= 0) {
            selected_object = shown[hit].object;
            selected_list = shown[hit].list;
            selected_entry = shown[hit].entry;
            // Only an object from a list that stands on a defined place can be dragged.
            // grab_offset is the distance from the object's position to the mouse in map pixels:
            // an object at 100 grabbed at 106 gives 6, which lets it keep its place under the
            // mouse instead of jumping. drag_undo_done starts false with each grab.
            if (selected_list >= 0 && selected_object.definition >= 0) {
                grab_offset[0] = wx - selected_object.x;
                grab_offset[1] = wy - selected_object.y;
                dragging = true;
                drag_undo_done = false;
            }
        }
    }
    ImGuiIO& io = ImGui::GetIO();
    // Needs real movement, so a plain click that selects an object does not count as a move.
    if (dragging && ImGui::IsMouseDown(ImGuiMouseButton_Left) && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0))
        drag_selected(wx, wy);
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) dragging = false;
    // Works only with the mouse over the canvas and the Objects tool chosen, as the returns above
    // have handled the other cases. Objects without a list cannot be removed.
    if (!KeyRouting::interface_has_keys() &&
        (ImGui::IsKeyPressed(ImGuiKey_Delete, false) || ImGui::IsKeyPressed(ImGuiKey_Backspace, false)) &&
        object_selected && selected_list >= 0)
        remove_selected_object();
    // shown was built for this call, so hit is still a valid index when the object has just been
    // removed.
    if (hit >= 0 && !dragging) {
        sprites::MapObject const& o = shown[hit].object;
        std::string stage = o.list ? " stage " + std::to_string(o.list) : "";
        ImGui::SetTooltip("%s (type %d)\n%s%s%s\ncell %d,%d  place %d%s", type_name(o.type).c_str(), o.type,
                          sprites::source_name(o.source), stage.c_str(),
                          shown[hit].list < 0 ? "  (fixed by the game)" : "", o.cell_x, o.cell_y, o.definition,
                          o.note.empty() ? "" : ("\n" + o.note).c_str());
        tooltip_shown = true;
    }
}

// ---- Block editor and Object panel -----------------------------------------------------------

void Editor::ui_block_editor(float x, float y, float width, float height) {
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    // ImGui takes the ID from the part after ###, so the panel remains the same window while its
    // title follows the tool.
    ImGui::Begin(tool == 3 ? "Object###blockeditor" : "Block editor###blockeditor", nullptr, PANEL);
    if (tool == 3) {
        ui_objects_panel();
        ImGui::End();
        return;
    }
    // The number can outlive its block, for instance after another map was chosen, so it is
    // checked before use and reset to -1 when out of range.
    if (!has_map() || selected_block < 0 || selected_block >= static_cast<int>(current_map().blocks.size())) {
        selected_block = -1;
        ImGui::TextWrapped("Double-click a map cell or a block to edit it.");
        ImGui::End();
        return;
    }
    LevelBlock& blk = current_map().blocks[selected_block];
    int users = cells_using(selected_block);
    ImGui::TextWrapped("Block %d, used by %d cell%s%s", selected_block, users, users == 1 ? "" : "s",
                       blk.edited ? ", edited" : "");
    ImGui::PushTextWrapPos(0.0f);
    // The blank line takes the place of the warning, so the picture below does not move when the
    // number of users changes between one and two.
    if (users >= 2) ImGui::TextColored(ImVec4(1.0f, 0.7f, 0.2f, 1.0f), "Edits change every cell using this block.");
    else ImGui::TextUnformatted(" ");
    ImGui::PopTextWrapPos();
    // The scale the height allows, and no more than the panel's width holds (a narrow window).
    int s = std::clamp(static_cast<int>(std::floor((height - 150) / 128)), 1, 3);
    s = std::max(1, std::min(s, static_cast<int>(ImGui::GetContentRegionAvail().x / 128)));
    ImVec2 a = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("blk", ImVec2(128.0f * s, 128.0f * s),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 b(a.x + 128.0f * s, a.y + 128.0f * s);
    // Without a texture only the grid is drawn; the tiles can still be edited.
    if (BlockPicture pic = block_picture(selected_block); pic.texture)
        dl->AddImage(tex_id(pic.texture), a, b, ImVec2(pic.u0, pic.v0), ImVec2(pic.u1, pic.v1));
    // A block is 16 by 16 tiles. The brighter line at 8 marks the border between the top and
    // bottom halves, which have their own tiles and zone bytes.
    for (int i = 1; i < 16; ++i) {
        float o = i * 8.0f * s;
        dl->AddLine(ImVec2(a.x + o, a.y), ImVec2(a.x + o, b.y), IM_COL32(255, 255, 255, 30));
        dl->AddLine(ImVec2(a.x, a.y + o), ImVec2(b.x, a.y + o), IM_COL32(255, 255, 255, i == 8 ? 120 : 30));
    }
    ImGuiIO& io = ImGui::GetIO();
    int tx = static_cast<int>(std::floor((io.MousePos.x - a.x) / (8 * s)));
    int ty = static_cast<int>(std::floor((io.MousePos.y - a.y) / (8 * s)));
    bool sampled = false;  // the stroke's sample of this frame was taken
    if (hovered && tx >= 0 && tx < 16 && ty >= 0 && ty < 16) {
        ImVec2 ta(a.x + tx * 8 * s, a.y + ty * 8 * s);
        dl->AddRect(ta, ImVec2(ta.x + 8 * s, ta.y + 8 * s), IM_COL32(255, 255, 0, 255));
        // Each half stores 8 rows of 16 tiles. Tile 5,10 is in the bottom half, row 2, entry 2 *
        // 16 + 5 = 37.
        u16 w = (ty >> 3 ? blk.bottom : blk.top).tiles[(ty & 7) * 16 + tx];
        // The low 10 bits are the index, bit 10 the bank, bits 11 to 13 the palette and bits 14
        // and 15 the priority: 4C23 is index 35, bank 1, palette 1, priority 1. The mask 07F0 is
        // zero exactly for bank 0 with an index below 16.
        ImGui::SetTooltip("tile %d,%d = %04X\nindex %d, bank %d, palette %d, priority %d%s", tx, ty, w, w & 0x3FF,
                          (w >> 10) & 1, (w >> 11) & 7, (w >> 14) & 3,
                          (w & 0x07F0) == 0 ? "\nground placeholder (varied by the game)" : "");
        if (brush_piece >= 0 && brush_piece < static_cast<int>(pieces.size())) {
            Piece const& p = pieces[brush_piece];
            // The preview is clipped to the block because a piece may be larger than the room
            // right of and below the mouse.
            dl->PushClipRect(a, b, true);
            if (SDL_Texture* pt = piece_texture(brush_piece))
                dl->AddImage(tex_id(pt), ta, ImVec2(ta.x + p.width * 8 * s, ta.y + p.height * 8 * s), ImVec2(0, 0),
                             ImVec2(1, 1), IM_COL32(255, 255, 255, 170));
            dl->PopClipRect();
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) block_stamp_piece(tx, ty);
        } else {
            if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
                // Taken at the press and before any tile changes, so the whole stroke is one undo
                // step.
                push_undo("Paint in " + block_label());
                block_stroke = true;
            }
            // Every tile from the last frame's sample to this one, as on the map.
            if (block_stroke && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
                // Works like stroke_path on the map: the earlier sample is kept in unscaled block
                // pixels and divided by 8 to give tiles.
                double const x1 = (io.MousePos.x - a.x) / (8 * s), y1 = (io.MousePos.y - a.y) / (8 * s);
                double const x0 = block_stroke_sampled ? block_stroke_at[0] / 8 : x1;
                double const y0 = block_stroke_sampled ? block_stroke_at[1] / 8 : y1;
                for (auto [x, y] : squares_on_segment(x0, y0, x1, y1)) block_paint_tile(x, y);
                block_stroke_at[0] = (io.MousePos.x - a.x) / s;
                block_stroke_at[1] = (io.MousePos.y - a.y) / s;
                sampled = true;
            }
        }
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) block_pick_tile(tx, ty);
    }
    // False whenever no sample was taken this frame, also when the mouse left the block, so the
    // stroke resumes at the mouse instead of joining up with an old point.
    block_stroke_sampled = sampled;
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) block_stroke = false;

    // Fetched again after the edits above, so the fields below show the block as it is now.
    LevelBlock& cur = current_map().blocks[selected_block];
    ImGui::TextDisabled("Zone bytes (hex), top and bottom half");
    // The fields edit copies; the block itself changes only through set_zone, called when a value
    // was really changed.
    u8 top = cur.top.zone, bottom = cur.bottom.zone;
    u8 const lo = 0, hi = 0xFF;
    ImGui::SetNextItemWidth(110);
    if (input_scalar("top", ImGuiDataType_U8, &top, &lo, &hi, nullptr, nullptr, "%02X", ImGuiInputTextFlags_CharsHexadecimal))
        set_zone(true, top);
    same_line_if_fits(field_width(110, "bottom"));
    ImGui::SetNextItemWidth(110);
    if (input_scalar("bottom", ImGuiDataType_U8, &bottom, &lo, &hi, nullptr, nullptr, "%02X",
                     ImGuiInputTextFlags_CharsHexadecimal))
        set_zone(false, bottom);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Vantown: bits 3+ choose the tile set used for bank-1 tiles once this half\n"
                          "scrolls into view (0 = keep the current set); bits 0-2 choose where in the half the\n"
                          "switch happens. Other levels do not switch tile sets.");
    // The text is filled in only when another block is selected. Refilling it each frame would
    // overwrite what the user is typing before Enter applies it. Stamps 3 and 12 appear as "3,12".
    if (stamp_text_block != selected_block) {
        std::string t;
        for (u8 v : current_map().blocks[selected_block].stamps) t += (t.empty() ? "" : ",") + std::to_string(v);
        std::snprintf(stamp_text, sizeof stamp_text, "%s", t.c_str());
        stamp_text_block = selected_block;
    }
    ImGui::SetNextItemWidth(field_width_for(330, "objects"));
    if (ImGui::InputText("objects", stamp_text, sizeof stamp_text, ImGuiInputTextFlags_EnterReturnsTrue))
        apply_stamp_text(stamp_text);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Object stamp numbers drawn over this block, comma separated (Enter to apply)");
    ImGui::End();
}

void Editor::ui_objects_panel() {
    if (!sprites_ok) {
        ImGui::TextWrapped("%s", "The sprite data could not be decoded.");
        return;
    }
    // With no map open the panel acts as it does for the town.
    int level = has_map() ? current_map().level : 0;
    if (level >= 1 && level <= 4) {
        ImGui::TextWrapped("%s", "The parks place no sprite objects; Vantown and the attract screens do.");
        return;
    }
    auto type_label = [&](int t) {
        char buf[160];
        bool ok = t >= 0 && t < static_cast<int>(sprites.types.size());
        std::snprintf(buf, sizeof buf, "%d %s", t, ok && !sprites.types[t].name.empty() ? sprites.types[t].name.c_str() : "?");
        return std::string(buf);
    };
    // Shared by the two type lists of this panel: one retypes the selected object, the other sets
    // the type of the next one. on_pick also runs when the current entry is clicked again. The
    // width of -1 stretches the box to the panel's right edge.
    auto type_combo = [&](char const* id, int current, auto on_pick) {
        ImGui::SetNextItemWidth(-1);
        if (ImGui::BeginCombo(id, type_label(current).c_str(), ImGuiComboFlags_HeightLarge)) {
            for (size_t t = 0; t < sprites.types.size(); ++t) {
                std::string l = type_label(static_cast<int>(t)) + " (" + sprites::category_name(sprites.types[t].category) + ")";
                if (ImGui::Selectable(l.c_str(), static_cast<int>(t) == current)) on_pick(static_cast<int>(t));
            }
            ImGui::EndCombo();
        }
    };
    if (object_selected) {
        // The indices are kept from frame to frame while the lists can change, so they are checked
        // before each use. When they no longer fit, the object is still described but offers no
        // controls.
        bool listed = selected_list >= 0 && selected_list < static_cast<int>(object_lists.size()) &&
                      selected_entry >= 0 && selected_entry < static_cast<int>(object_lists[selected_list].entries.size());
        if (listed) {
            auto const& l = object_lists[selected_list];
            auto const& e = l.entries[selected_entry];
            // Worked out again from its list entry on each frame, so that a changed type or
            // position shows at once; the copy taken at the click would go stale.
            selected_object = sprites.place(l.source, l.stage, selected_entry, e.first, e.second,
                                            l.source == sprites::ObjectSource::TownList, 0);
            apply_move(selected_object);
        }
        sprites::MapObject const& o = selected_object;
        bool named = o.type >= 0 && o.type < static_cast<int>(sprites.types.size()) && !sprites.types[o.type].name.empty();
        ImGui::TextUnformatted(named ? sprites.types[o.type].name.c_str() : "?");
        std::string stage = o.list ? " stage " + std::to_string(o.list) : "";
        text_disabled_wrapped("%s%s, cell %d,%d, place %d", sprites::source_name(o.source), stage.c_str(), o.cell_x,
                              o.cell_y, o.definition);
        if (sprites::Frame const* f = o.frame >= 0 ? sprites.frame(static_cast<u16>(o.frame)) : nullptr;
            f && f->right > f->left) {
            float w = float(f->right - f->left), h = float(f->bottom - f->top);
            // The longer side gets at most 120 pixels and the scale at most 3: a sprite of 16 by
            // 32 is shown at 48 by 96, one 240 wide at half size.
            float sc = std::min(120 / std::max(w, h), 3.0f);
            if (SDL_Texture* t = frame_texture(f->address)) ImGui::Image(tex_id(t), ImVec2(w * sc, h * sc));
        }
        if (selected_list < 0) {
            ImGui::TextWrapped("Placed by the game itself (not editable here).");
        } else if (listed) {
            type_combo("##seltype", o.type, [&](int t) { retype_selected_object(t); });
            if (ImGui::Button("Remove")) remove_selected_object();
            if (o.definition >= 0) {
                // Counts the objects that share this one's place. From map_objects it takes just
                // the two fixed sources; those in the editable lists are counted from the lists
                // themselves, so edits are included. The selected object counts as well, which is
                // why the warning needs more than 1.
                int n = 0;
                for (sprites::MapObject const& f : sprites.map_objects)
                    n += (f.source == sprites::ObjectSource::TownFixed || f.source == sprites::ObjectSource::StageSkaters) &&
                         f.definition == o.definition;
                for (auto const& l : object_lists)
                    for (size_t k = 0; k < l.entries.size(); ++k)
                        n += sprites.place(l.source, l.stage, static_cast<int>(k), l.entries[k].first, l.entries[k].second,
                                           l.source == sprites::ObjectSource::TownList, 0)
                                 .definition == o.definition;
                if (n > 1) {
                    ImGui::PushTextWrapPos(0.0f);
                    ImGui::TextColored(ImVec4(1.0f, 0.7f, 0.2f, 1.0f),
                                       "%d objects stand on this place: moving it moves them all.", n);
                    ImGui::PopTextWrapPos();
                }
            }
        }
        if (!o.note.empty()) ImGui::TextWrapped("%s", o.note.c_str());
        ImGui::Separator();
    } else {
        ImGui::TextWrapped("%s", "Click an object on the map to select it; drag it to move it.");
    }
    if (level == 0) {
        ImGui::SeparatorText("Add an object");
        type_combo("##newtype", place_type, [&](int t) { place_type = t; });
        ImGui::RadioButton("town list", &place_list, 0);
        std::string st = "stage " + std::to_string(town_stage);
        same_line_if_fits(check_width(st.c_str()));
        ImGui::RadioButton(st.c_str(), &place_list, 1);
        // placing is read by objects_overlay, which shows the hint and handles the next click on
        // the map, or Esc.
        if (ImGui::Button(placing ? "Click on the map..." : "Place on the map")) placing = true;
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextWrapped("Objects stand on the places the town's cells define; a new one takes the nearest place in the "
                           "cell you click, and moving an object moves its place.  The town list holds %d objects.",
                           object_lists.empty() ? 0 : object_lists[0].capacity);
        ImGui::PopStyleColor();
    }
}

// ---- Library ---------------------------------------------------------------------------------

void Editor::ui_library(float x, float y, float w, float h) {
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    ImGui::Begin("Library", nullptr, PANEL);
    // Comes before the tabs because they draw from the pieces and tile lists. The block editor is
    // drawn earlier in the frame, so it checks brush_piece against the size of pieces for itself.
    build_library();
    if (brush_piece >= 0 && brush_piece < static_cast<int>(pieces.size())) {
        // One line whatever the brush, so that the tabs and pictures below never move under the
        // mouse: a line too long for the button beside it is shortened, and shown whole on hover.
        Piece const& p = pieces[brush_piece];
        char line[160];
        if (p.prefab)
            std::snprintf(line, sizeof line, "Brush: prefab %s, %d x %d tiles", prefab_kind_name(p.kind), p.width, p.height);
        else
            std::snprintf(line, sizeof line, "Brush: %s piece, %d x %d", piece_kind_name(p.kind), p.width, p.height);
        char const* back = "Back to single tile";
        // The room for the text is what remains beside the button and the gap before it.
        std::string shown =
            elide(line, ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x - button_width(back));
        ImGui::TextUnformatted(shown.c_str());
        if (shown != line) ImGui::SetItemTooltip("%s", line);
        ImGui::SameLine();
        if (ImGui::SmallButton(back)) brush_piece = -1;
    } else {
        ImGui::Text("Brush: tile %04X", brush_tile);
    }
    if (ImGui::BeginTabBar("libtabs")) {
        // number is the value library_tab uses for a tab and has nothing to do with its position:
        // Parts is second but has number 4. While library_tab holds a tab's number that tab is
        // forced to the front; a value that matches none leaves the choice to the user.
        struct Tab {
            char const* name;
            int number;
            void (Editor::*body)();
        } const tabs[] = {{"Prefabs", 0, &Editor::ui_prefabs}, {"Parts", 4, &Editor::ui_pieces},
                          {"Tiles", 1, &Editor::ui_tiles},     {"All tiles", 2, &Editor::ui_raw_tiles},
                          {"Sprites", 3, &Editor::ui_sprites}};
        for (Tab const& t : tabs) {
            if (ImGui::BeginTabItem(t.name, nullptr, library_tab == t.number ? ImGuiTabItemFlags_SetSelected : 0)) {
                (this->*t.body)();
                ImGui::EndTabItem();
            }
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
}

namespace {

// Places thumbnails left to right, wrapping at the width taken at the start.
struct Flow {
    // place must be called right before each item, as it decides whether that item joins the line.
    // With avail 200, items of 90 and a gap of 8, the first leaves x at 98, the second ends at 188
    // and fits, and the third would end at 286 and wraps. An item wider than avail gets a line to
    // itself.
    float avail, x = 0;
    void place(float w) {
        if (x > 0 && x + w <= avail) ImGui::SameLine();
        else x = 0;
        x += w + ImGui::GetStyle().ItemSpacing.x;
    }
};

}  // namespace

void Editor::ui_pieces() {
    ImGui::Checkbox("Common pieces only", &common_pieces_only);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Pieces the original maps of this level use more than once.\n"
                          "Untick to see every structure, including one-off parts of larger ones.");
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("Click a piece, then click in the block editor or use the map's Stamp tool.");
    ImGui::PopStyleColor();
    ImGui::BeginChild("pieces", ImVec2(0, 0), ImGuiChildFlags_Borders);
    Flow flow{ImGui::GetContentRegionAvail().x};
    for (int k = 0; k < PIECE_KINDS && !pieces.empty(); ++k) {
        std::vector<int> list;
        for (size_t i = 0; i < pieces.size(); ++i) {
            Piece const& p = pieces[i];
            // Prefabs are in the same vector but have their own tab. brush_piece is an index into
            // that shared vector, so the lists collect indices and not copies.
            if (!p.prefab && static_cast<int>(p.kind) == k && (!common_pieces_only || p.uses >= 2))
                list.push_back(static_cast<int>(i));
        }
        if (list.empty()) continue;
        char header[128];
        // The part after ### alone forms the ID, so the header stays open or closed when the count
        // in its title changes.
        std::snprintf(header, sizeof header, "%s (%zu)###kind%d", piece_kind_name(static_cast<PieceKind>(k)), list.size(), k);
        if (!ImGui::CollapsingHeader(header, k == 0 ? ImGuiTreeNodeFlags_DefaultOpen : 0)) continue;
        // After a header the next item starts a new line; without the reset the first thumbnail
        // could be put beside the header.
        flow.x = 0;
        for (int i : list) {
            Piece const& p = pieces[i];
            float m = static_cast<float>(std::max(8 * p.width, 8 * p.height));
            // Large pieces shrink to 96 pixels and those up to 32 are doubled: 4 by 2 tiles are
            // shown at 64 by 32, while a piece 160 pixels wide is scaled by 0.6 to 96.
            float sc = m > 96 ? 96 / m : m <= 32 ? 2 : 1;
            ImVec2 size(8 * p.width * sc, 8 * p.height * sc);
            flow.place(size.x);
            ImGui::PushID(i);
            ImGui::Image(tex_id(piece_texture(i)), size);
            ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            if (ImGui::IsItemClicked()) {
                // The tool stays as it is, unlike a click on a prefab, so the piece can go into
                // the block editor or, once Stamp is chosen, on the map.
                brush_piece = i;
                status = std::string("Brush: ") + piece_kind_name(p.kind) + " piece " + std::to_string(p.width) + "x" +
                         std::to_string(p.height);
            }
            if (i == brush_piece)
                ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x - 1, a.y - 1), ImVec2(b.x + 1, b.y + 1),
                                                    IM_COL32(255, 255, 0, 255), 0, 0, 2);
            else if (ImGui::IsItemHovered())
                ImGui::GetWindowDrawList()->AddRect(a, b, IM_COL32(255, 255, 255, 160));
            if (ImGui::BeginItemTooltip()) {
                ImGui::Text("%d x %d tiles, used %d time%s in the original maps", p.width, p.height, p.uses,
                            p.uses == 1 ? "" : "s");
                float ts = std::min(320 / m, 2.0f);
                ImGui::Image(tex_id(piece_texture(i)), ImVec2(8 * p.width * ts, 8 * p.height * ts));
                ImGui::EndTooltip();
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
}

void Editor::ui_prefabs() {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("Whole objects from this level's original maps: ramps and slopes, pools and pits, platforms, "
                       "walls and markings, as they stand on the map. Click one, then click on the map to place it "
                       "(the Stamp tool) or in the block editor. The number is how often the maps use it.");
    ImGui::PopStyleColor();
    ImGui::BeginChild("prefabs", ImVec2(0, 0), ImGuiChildFlags_Borders);
    float A = ImGui::GetContentRegionAvail().x;
    // Room for three thumbnails and the two gaps between them: a width of 454 with gaps of 8 gives
    // 146. The floor keeps rounding from pushing the third onto the next line. Below 64 the size
    // stops shrinking and fewer fit in a row.
    float C = std::max(std::floor((A - 2 * ImGui::GetStyle().ItemSpacing.x) / 3), 64.0f);
    Flow flow{A};
    bool first = true;
    // Groups 0 to 5 are the kinds; group 6 collects the cut sections of whatever kind. The kinds
    // leave cut pieces out, so no prefab is listed twice.
    for (int c = 0; c <= 6 && !pieces.empty(); ++c) {
        std::vector<int> list;
        for (size_t i = 0; i < pieces.size(); ++i) {
            Piece const& p = pieces[i];
            if (p.prefab && (c < 6 ? !p.cut && static_cast<int>(p.kind) == c : p.cut)) list.push_back(static_cast<int>(i));
        }
        if (list.empty()) continue;
        char header[160];
        std::snprintf(header, sizeof header, "%s (%zu)###pf%d",
                      c < 6 ? piece_kind_name(static_cast<PieceKind>(c)) : "Sections of long structures", list.size(), c);
        // The first group that has any entries starts open, which need not be group 0.
        bool open = ImGui::CollapsingHeader(header, first ? ImGuiTreeNodeFlags_DefaultOpen : 0);
        first = false;
        if (!open) continue;
        if (c == 6) text_disabled_wrapped("Courses and curbs, in sections of 2 x 2 blocks.");
        flow.x = 0;
        for (int i : list) {
            Piece const& p = pieces[i];
            // The tighter side decides, with 3 as the limit. For 16 by 8 tiles and C = 146 the
            // candidates are 1.14 and 2.28, so the picture becomes about 146 by 73.
            float sc = std::min({C / (8 * p.width), C / (8 * p.height), 3.0f});
            ImVec2 size(8 * p.width * sc, 8 * p.height * sc);
            flow.place(size.x);
            ImGui::PushID(i);
            ImGui::Image(tex_id(piece_texture(i)), size);
            ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            ImDrawList* dl = ImGui::GetWindowDrawList();
            if (ImGui::IsItemClicked()) {
                brush_piece = i;
                // Chooses the Stamp tool as well, so the next click on the map places the prefab.
                tool = 2;
                status = std::string("Brush: ") + prefab_kind_name(p.kind) + ", " + std::to_string(p.width) + " x " +
                         std::to_string(p.height) +
                         " tiles. Click on the map to place it (Stamp), or in the block editor.";
            }
            if (p.uses >= 2) {
                char badge[16];
                std::snprintf(badge, sizeof badge, "x%d", p.uses);
                ImVec2 ts = ImGui::CalcTextSize(badge);
                dl->AddRectFilled(ImVec2(b.x - ts.x - 4, b.y - ts.y - 2), b, IM_COL32(0, 0, 0, 170));
                dl->AddText(ImVec2(b.x - ts.x - 2, b.y - ts.y - 1), IM_COL32(255, 255, 255, 255), badge);
            }
            if (i == brush_piece) dl->AddRect(ImVec2(a.x - 1, a.y - 1), ImVec2(b.x + 1, b.y + 1), IM_COL32(255, 255, 0, 255), 0, 0, 2);
            else if (ImGui::IsItemHovered()) dl->AddRect(a, b, IM_COL32(255, 255, 255, 160));
            if (ImGui::BeginItemTooltip()) {
                ImGui::Text("%s, %d x %d tiles (%.1f x %.1f blocks)", prefab_kind_name(p.kind), p.width, p.height,
                            p.width / 16.0, p.height / 16.0);
                ImGui::Text("used %d time%s in the original maps", p.uses, p.uses == 1 ? "" : "s");
                float ts = std::min(360.0f / std::max(8 * p.width, 8 * p.height), 3.0f);
                ImGui::Image(tex_id(piece_texture(i)), ImVec2(8 * p.width * ts, 8 * p.height * ts));
                ImGui::EndTooltip();
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
}

void Editor::ui_tiles() {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("Each kind's tiles where the maps use them: blocks of this level that between them show every "
                       "tile of the kind, the other tiles dimmed. Click a tile to paint with it.");
    ImGui::PopStyleColor();
    ImGui::BeginChild("libtiles", ImVec2(0, 0), ImGuiChildFlags_Borders);
    float sp = ImGui::GetStyle().ItemSpacing.x;
    // Three pictures fit in a row, with 96 as the smallest size. d is the side of one block and t
    // that of one of its 16 tiles: 146 gives 9.125, so tile positions are kept as floats.
    float d = std::floor((ImGui::GetContentRegionAvail().x - 2 * sp) / 3);
    if (d <= 96) d = 96;
    float t = d / 16;
    for (int k = 0; k < PIECE_KINDS; ++k) {
        // cover[k] lists the blocks chosen for kind k, and its numbers index cover_kinds and
        // cover_pieces alike.
        if (k >= static_cast<int>(cover.size()) || cover[k].empty()) continue;
        int count = static_cast<int>(std::count_if(lib_tiles.begin(), lib_tiles.end(), [&](LibTile const& e) { return e.kind == k; }));
        char label[160];
        std::snprintf(label, sizeof label, "%s (%d tiles in %zu blocks)",
                      k == 5 ? "Floor (varied by the game)" : piece_kind_name(static_cast<PieceKind>(k)), count,
                      cover[k].size());
        // A label too long for a narrow panel is cut, and shown whole on hover.
        ImGuiStyle const& st = ImGui::GetStyle();
        // The header's arrow and padding take part of the line, so they are taken off before the
        // label is cut.
        std::string shown = elide(label, ImGui::GetContentRegionAvail().x - ImGui::GetFontSize() - 3 * st.FramePadding.x);
        // The visible text changes with the panel's width, so the ID rests on the part after ###
        // alone; otherwise resizing would forget which headers were open.
        bool open = ImGui::CollapsingHeader((shown + "###tk" + std::to_string(k)).c_str(),
                                            k == 0 ? ImGuiTreeNodeFlags_DefaultOpen : 0);
        if (shown != label) ImGui::SetItemTooltip("%s", label);
        if (!open) continue;
        float x = 0;
        for (size_t n = 0; n < cover[k].size(); ++n) {
            int j = cover[k][n];
            ImGui::PushID(j);
            // Measured before SameLine, while the cursor stands at the start of a new line, so the
            // width read is that of the full line. x is the part already used by the pictures
            // before this one.
            if (n > 0 && ImGui::GetContentRegionAvail().x >= x + d) ImGui::SameLine();
            else x = 0;
            x += d + sp;
            ImGui::Image(tex_id(cover_texture(j)), ImVec2(d, d));
            ImVec2 a = ImGui::GetItemRectMin();
            ImDrawList* dl = ImGui::GetWindowDrawList();
            bool hov = ImGui::IsItemHovered();
            if (hov) dl->AddRect(a, ImVec2(a.x + d, a.y + d), IM_COL32(255, 255, 255, 160));
            // Darkens the tiles of other kinds, so that those of kind k stand out where the maps
            // use them.
            for (int i = 0; i < 256; ++i)
                if (cover_kinds[j][i] != k) {
                    ImVec2 ta(a.x + (i % 16) * t, a.y + (i / 16) * t);
                    dl->AddRectFilled(ta, ImVec2(ta.x + t, ta.y + t), IM_COL32(0, 0, 0, 130));
                }
            if (hov) {
                ImVec2 mp = ImGui::GetIO().MousePos;
                // Clamped because a mouse on the picture's very edge could round to tile 16.
                int cx = std::clamp(static_cast<int>(std::floor((mp.x - a.x) / t)), 0, 15);
                int cy = std::clamp(static_cast<int>(std::floor((mp.y - a.y) / t)), 0, 15);
                ImVec2 ta(a.x + cx * t, a.y + cy * t);
                dl->AddRect(ta, ImVec2(ta.x + t, ta.y + t), IM_COL32(255, 255, 0, 255), 0, 0, 2);
                u16 w = cover_pieces[j].tiles[cy * 16 + cx];
                ImGui::SetTooltip("tile %d, bank %d, palette %d%s", w & 0x3FF, (w >> 10) & 1, (w >> 11) & 7,
                                  (w & 0x07F0) == 0 ? "\n(ground placeholder: varied by the game)" : "");
                if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
                    // Bank and palette are copied to the slider members along with the tile,
                    // because ui_raw_tiles rebuilds brush_tile from them and would otherwise alter
                    // the picked tile.
                    brush_palette = (w >> 11) & 7;
                    brush_bank = (w >> 10) & 1;
                    brush_piece = -1;
                    // The tile keeps its index, bank and palette but takes the priority set on the
                    // slider: 4C23 with priority 2 becomes 0C23 | 8000 = 8C23.
                    brush_tile = static_cast<u16>((w & 0x3FFF) | (brush_priority << 14));
                    status = "Brush: tile " + std::to_string(w & 0x3FF) +
                             " (click in the block editor or use the map's Stamp tool)";
                }
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
}

void Editor::ui_raw_tiles() {
    ImGui::SetNextItemWidth(60);
    slider_int("bank", &brush_bank, 0, 1, "%d");
    same_line_if_fits(field_width(70, "palette"));
    ImGui::SetNextItemWidth(70);
    slider_int("palette", &brush_palette, 0, 7, "%d");
    same_line_if_fits(field_width(60, "priority"));
    ImGui::SetNextItemWidth(60);
    slider_int("priority", &brush_priority, 0, 3, "%d");
    // Rebuilt on each frame this tab is shown; only the index survives from the old value. Index
    // 35 with bank 1, palette 1 and priority 1 gives 0023 + 0400 + 0800 + 4000 = 4C23.
    brush_tile = static_cast<u16>((brush_tile & 0x3FF) | brush_bank << 10 | brush_palette << 11 | brush_priority << 14);
    if (!has_map()) return;
    LevelMap const& m = current_map();
    int page = m.tile_banks[0];
    if (brush_bank) {
        page = m.tile_banks[1];
        // In the town a block's zone bytes can call for another tile set for bank 1, so the picker
        // follows the selected block. The top half's set wins if it is not 0 and differs from the
        // map's own; otherwise the bottom half's is taken if not 0. A top zone of 28 hex gives 40
        // >> 3 = 5.
        if (m.town && selected_block >= 0 && selected_block < static_cast<int>(m.blocks.size())) {
            int e = (m.blocks[selected_block].top.zone >> 3) & 15, g = (m.blocks[selected_block].bottom.zone >> 3) & 15;
            if (e != 0 && e != m.tile_banks[1]) page = e;
            else if (g != 0) page = g;
        }
    }
    // Packs all that the picture depends on into one number, so it is redrawn only when one of
    // them changes. Palettes are below 8 and zone sets below 16, so the parts do not overlap: map
    // 2, page 5 and palette 3 give 256 + 40 + 3 = 299.
    int key = map_index * 128 + page * 8 + brush_palette;
    bool fresh = false;
    if (!all_tiles_texture) {
        // A new texture has no contents yet, so fresh forces the fill even if the key happens to
        // match.
        all_tiles_texture = make_texture(256, 256, nullptr);
        fresh = true;
    }
    if (all_tiles_texture && (fresh || key != all_tiles_key)) {
        std::vector<u32> px(256 * 256);
        for (int i = 0; i < 1024; ++i) {
            // Page and index form one tile number, which wraps at 8192 tiles: page 9 shows the
            // same tiles as page 1.
            size_t tile = static_cast<size_t>(((page << 10) | i) & 0x1FFF);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    size_t src = tile * 64 + y * 8 + x;
                    // The tiles hold one byte a pixel, 64 a tile. Pixels past the end of the data
                    // take colour 0 instead of being read. The palettes used here start at entry
                    // 128 with 16 colours each, so palette 3, colour 5 is entry 181.
                    int q = src < gfx.tiles.size() ? gfx.tiles[src] & 15 : 0;
                    px[static_cast<size_t>((i / 32) * 8 + y) * 256 + (i % 32) * 8 + x] =
                        level_palette_rgb(m.palette[128 + 16 * brush_palette + q]);
                }
        }
        // The pitch is in bytes: 256 pixels of 4 bytes are 1024.
        SDL_UpdateTexture(all_tiles_texture, nullptr, px.data(), 1024);
        all_tiles_key = key;
    }
    // The index gives the place in the grid of 32 by 32 tiles: index 35 is column 3, row 1.
    // Divided by 32 these are the texture coordinates of that single tile.
    int col = brush_tile & 31, row = (brush_tile >> 5) & 31;
    ImGui::Image(tex_id(all_tiles_texture), ImVec2(32, 32), ImVec2(col / 32.0f, row / 32.0f),
                 ImVec2((col + 1) / 32.0f, (row + 1) / 32.0f));
    ImGui::SameLine();
    ImGui::Text("Brush tile %04X\nindex %d%s", brush_tile, brush_tile & 0x3FF,
                (brush_tile & 0x03F0) == 0 ? " (ground placeholder)" : "");
    ImGui::BeginChild("picker", ImVec2(0, 0), ImGuiChildFlags_Borders, ImGuiWindowFlags_HorizontalScrollbar);
    // The texture is shown at double size, so a tile is 16 pixels wide here; the divisions and the
    // frame below depend on that.
    ImGui::Image(tex_id(all_tiles_texture), ImVec2(512, 512));
    ImVec2 a = ImGui::GetItemRectMin();
    if (ImGui::IsItemHovered()) {
        ImVec2 mp = ImGui::GetIO().MousePos;
        int cx = std::clamp(static_cast<int>(std::floor((mp.x - a.x) / 16)), 0, 31);
        int cy = std::clamp(static_cast<int>(std::floor((mp.y - a.y) / 16)), 0, 31);
        int tile = cy * 32 + cx;
        ImGui::SetTooltip("tile %d%s", tile, tile < 16 ? " (ground placeholder)" : "");
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            brush_piece = -1;
            brush_tile = static_cast<u16>(brush_palette << 11 | brush_bank << 10 | brush_priority << 14 | tile);
        }
    }
    // Worked out again because a click above may have changed the tile, so the frame moves in the
    // same frame.
    col = brush_tile & 31;
    row = (brush_tile >> 5) & 31;
    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x + col * 16, a.y + row * 16),
                                        ImVec2(a.x + col * 16 + 16, a.y + row * 16 + 16), IM_COL32(255, 255, 0, 255));
    ImGui::EndChild();
}

void Editor::ui_sprites() {
    if (!sprites_ok) {
        ImGui::TextDisabled("The sprite data could not be decoded.");
        return;
    }
    // Both views share the preview box and the list below it; sprite_view decides which selection
    // feeds the preview.
    ImGui::RadioButton("Frames", &sprite_view, 0);
    same_line_if_fits(check_width("Object types"));
    ImGui::RadioButton("Object types", &sprite_view, 1);
    if (sprite_view == 0) {
        same_line_if_fits(check_width("unused frames"));
        ImGui::Checkbox("unused frames", &show_unused_frames);
    }
    auto size_of = [](sprites::Frame const& f) { return ImVec2(float(f.right - f.left), float(f.bottom - f.top)); };
    ImGui::BeginChild("sprpreview", ImVec2(0, 150), ImGuiChildFlags_Borders);
    // The frame address to preview, or -1 for none. Both views end by setting it, so the drawing
    // below exists once.
    int shown = -1;
    if (sprite_view == 0 && selected_frame >= 0) {
        if (sprites::Frame const* f = sprites.frame(static_cast<u16>(selected_frame))) {
            ImGui::TextUnformatted(f->name.c_str());
            ImGui::TextDisabled("frame %04X, %d x %d, %s", f->address, f->right - f->left, f->bottom - f->top,
                                sprites::category_name(f->category));
            shown = selected_frame;
        }
    } else if (sprite_view == 1 && selected_type >= 0 && selected_type < static_cast<int>(sprites.types.size())) {
        sprites::ObjectType const& T = sprites.types[selected_type];
        ImGui::Text("%d %s", T.number, T.name.empty() ? "?" : T.name.c_str());
        u16 anim = 0;
        int single = -1;
        // A directional type has an animation and a single frame for each of 16 directions; other
        // types have one of each. An animation of 0 means there is none, and the single frame is
        // used if it is not negative.
        if (T.directional) {
            ImGui::SetNextItemWidth(160);
            slider_int("direction", &type_direction, 0, 15, "%d");
            int d = type_direction & 15;
            anim = T.dir_anims[d];
            single = T.dir_frames[d];
        } else {
            anim = T.anim_table;
            single = T.frame;
        }
        std::vector<u16> list;
        // The length is limited to 64 frames, which also bounds the work done on each drawn frame.
        if (anim) list = sprites.list_frames(anim, 64);
        else if (single >= 0) list = {static_cast<u16>(single)};
        if (!list.empty()) {
            // Counts in sixtieths of a second. With 6 a step, 2 seconds are 120 / 6 = 20 steps,
            // and in a list of 8 that is entry 20 % 8 = 4. The default of 6 serves types without a
            // step length and keeps the division from meeting zero.
            int n = T.step_frames ? T.step_frames : 6;
            shown = list[static_cast<size_t>(ImGui::GetTime() * 60 / n) % list.size()];
            if (list.size() > 1) note_motion();
            std::string timing = T.step_frames ? "every " + std::to_string(T.step_frames) + " frames" : "steps set by the game";
            ImGui::TextDisabled("%zu frame%s, %s", list.size(), list.size() == 1 ? "" : "s", timing.c_str());
        }
    }
    // The value FFFF is passed over like -1 and draws nothing.
    if (shown >= 0 && (shown & 0xFFFF) != 0xFFFF) {
        if (sprites::Frame const* f = sprites.frame(static_cast<u16>(shown)); f && f->right > f->left) {
            ImVec2 sz = size_of(*f);
            // The longer side gets at most 90 pixels, which leaves room in the box of 150 for the
            // lines of text above it.
            float sc = std::min(90 / std::max(sz.x, sz.y), 3.0f);
            ImGui::Image(tex_id(frame_texture(f->address)), ImVec2(sz.x * sc, sz.y * sc));
        }
    }
    ImGui::EndChild();
    ImGui::BeginChild("sprlist", ImVec2(0, 0), ImGuiChildFlags_Borders);
    if (sprite_view == 0) {
        for (int c = 0; c <= 12; ++c) {
            // Category 12 is listed only on request, through the "unused frames" box.
            if (c == 12 && !show_unused_frames) continue;
            std::vector<int> list;
            // Frames without any width are left out, as there is nothing to draw or click.
            for (size_t i = 0; i < sprites.frames.size(); ++i)
                if (static_cast<int>(sprites.frames[i].category) == c && sprites.frames[i].left < sprites.frames[i].right)
                    list.push_back(static_cast<int>(i));
            if (list.empty()) continue;
            char header[96];
            std::snprintf(header, sizeof header, "%s (%zu)###scat%d", sprites::category_name(static_cast<sprites::Category>(c)),
                          list.size(), c);
            if (!ImGui::CollapsingHeader(header, c == 0 ? ImGuiTreeNodeFlags_DefaultOpen : 0)) continue;
            Flow flow{ImGui::GetContentRegionAvail().x};
            for (int i : list) {
                sprites::Frame const& f = sprites.frames[i];
                ImVec2 sz = size_of(f);
                float sc = std::min(48 / std::max(sz.x, sz.y), 2.0f);
                ImVec2 s(sz.x * sc, sz.y * sc);
                flow.place(s.x);
                ImGui::PushID(i);
                ImGui::Image(tex_id(frame_texture(f.address)), s);
                ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                // The selection is kept as the frame's address and not as its place in the list,
                // which is also the form sprites.frame takes for the preview.
                if (f.address == selected_frame)
                    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x - 1, a.y - 1), ImVec2(b.x + 1, b.y + 1),
                                                        IM_COL32(255, 255, 0, 255), 0, 0, 2);
                else if (ImGui::IsItemHovered())
                    ImGui::GetWindowDrawList()->AddRect(a, b, IM_COL32(255, 255, 255, 160));
                if (ImGui::IsItemClicked()) selected_frame = f.address;
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s\nframe %04X, %d x %d", f.name.c_str(), f.address, int(sz.x), int(sz.y));
                ImGui::PopID();
            }
        }
    } else {
        for (int c = 0; c <= 12; ++c) {
            std::vector<int> list;
            for (size_t i = 0; i < sprites.types.size(); ++i)
                if (static_cast<int>(sprites.types[i].category) == c) list.push_back(static_cast<int>(i));
            if (list.empty()) continue;
            char header[96];
            // For object types category 12 has its own title, and unlike in the frame view it is
            // listed at all times.
            std::snprintf(header, sizeof header, "%s (%zu)###tcat%d",
                          c == 12 ? "without frames (drawn by code or unused)"
                                  : sprites::category_name(static_cast<sprites::Category>(c)),
                          list.size(), c);
            if (!ImGui::CollapsingHeader(header, c == 0 ? ImGuiTreeNodeFlags_DefaultOpen : 0)) continue;
            for (int i : list) {
                char label[96];
                // The number after ## keeps the rows apart in ImGui, since several types may have
                // no name and show as "?".
                std::snprintf(label, sizeof label, "%3d  %s##t%d", i,
                              sprites.types[i].name.empty() ? "?" : sprites.types[i].name.c_str(), i);
                if (ImGui::Selectable(label, i == selected_type)) {
                    selected_type = i;
                    // A newly chosen type starts at direction 0 instead of inheriting the one set
                    // for the type before.
                    type_direction = 0;
                }
            }
        }
    }
    ImGui::EndChild();
}
