// The main menu bar, the keyboard shortcuts, the status bar and the small layout helpers the
// panels share.
#include "animator/animator.h"
#include "game/number_fields.h"
#include "game/uiscale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace anim {

// ---- Helpers ----

void help_marker(char const* text) {
    // SameLine puts the marker beside the item drawn just before, so this must be called directly
    // after the control it explains.
    ImGui::SameLine();
    ImGui::TextDisabled("(?)");
    if (ImGui::BeginItemTooltip()) {
        // The wrap position is measured in font sizes, so the tooltip grows with the menu size.
        // TextUnformatted shows a percent sign in the text as it stands.
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30);
        ImGui::TextUnformatted(text);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

// The pickers edit the array in place, so the old colour is copied first and serves as the
// fallback value for clamp_finite below. With NoAlpha set, ColorPicker3 writes three floats and
// leaves the alpha alone, yet the loop still passes all four through the 0 to 1 range.
void colour_picker(char const* id, std::array<float, 4>& colour, ImGuiColorEditFlags flags) {
    std::array<float, 4> const before = colour;
    if (flags & ImGuiColorEditFlags_NoAlpha)
        ImGui::ColorPicker3(id, colour.data(), flags);
    else
        ImGui::ColorPicker4(id, colour.data(), flags);
    for (size_t i = 0; i < colour.size(); ++i) colour[i] = clamp_finite(colour[i], 0.0f, 1.0f, before[i]);
}

// The active tool is drawn in the pressed colour. Push and pop test the same by-value flag, so the
// style stack stays balanced even though the caller may switch tools on the returned click. A null
// tooltip shows none.
bool tool_button(char const* label, bool active, char const* tooltip, ImVec2 size) {
    if (active) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    bool clicked = ImGui::Button(label, size);
    if (active) ImGui::PopStyleColor();
    if (tooltip && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort)) ImGui::SetTooltip("%s", tooltip);
    return clicked;
}

// Lays groups out from left to right in at most max_rows rows and moves what is left into a popup
// behind an arrow button. The result is the number of rows the groups would need without a limit,
// so it can be larger than the number drawn. A max_rows of 0 or less means no limit.
int group_rows(App& app, char const* id, std::vector<RowGroup> const& groups, int max_rows) {
    if (groups.empty()) return 0;
    ImGuiStyle const& style = ImGui::GetStyle();
    auto gap = [&](RowGroup const& g) { return g.spacing < 0 ? style.ItemSpacing.x : g.spacing; };
    float const x0 = ImGui::GetCursorScreenPos().x;
    float const right = x0 + ImGui::GetContentRegionAvail().x;
    // First pass: counts rows from the declared widths and draws nothing. With 300 pixels of room,
    // a gap of 8 and three groups of 100, the edges fall at 100, 208 and 316, so the third group
    // wraps and need becomes 2.
    int need = 1;
    float x = x0 + groups[0].width;
    for (size_t i = 1; i < groups.size(); ++i) {
        if (x + gap(groups[i]) + groups[i].width <= right) {
            x += gap(groups[i]) + groups[i].width;
        } else {
            ++need;
            x = x0 + groups[i].width;
        }
    }
    bool const limited = max_rows > 0 && need > max_rows;
    std::string const more = std::string("##more_") + id;
    // The last row keeps room for the button (a square arrow) where groups are left over.
    float const keep = limited ? style.ItemSpacing.x + ImGui::GetFrameHeight() : 0;
    // Second pass: draws, and measures from the real right edge of the last item instead of the
    // declared widths.
    int row = 1;
    bool row_used = false;
    size_t i = 0;
    for (; i < groups.size(); ++i) {
        RowGroup const& g = groups[i];
        // Space for the arrow is held back in the last permitted row alone; keep is 0 when
        // everything fits within the limit.
        float const room = row == max_rows ? keep : 0;
        if (row_used && ImGui::GetItemRectMax().x + gap(g) + g.width + room <= right) {
            ImGui::SameLine(0, gap(g));
        } else if (row_used) {
            // Leaving the loop here keeps i at the first group not drawn, which is where the popup
            // starts.
            if (limited && row == max_rows) break;
            ++row;
            // No SameLine is called on this path, so ImGui has already moved the cursor to the
            // start of a new line.
            row_used = false;
        }
        // A group that opens the last row must also leave space for the arrow. With 300 pixels of
        // room and a keep of 28, a group of 290 goes to the popup, and the arrow then stands alone
        // in that row.
        if (limited && row == max_rows && !row_used && x0 + g.width + keep > right) break;
        g.draw();
        row_used = true;
    }
    if (i == groups.size()) return need;
    // Joins the arrow to the groups before it. In a row with nothing drawn, SameLine would pull it
    // up to the row above.
    if (row_used) ImGui::SameLine(0, style.ItemSpacing.x);
    if (ImGui::ArrowButton(more.c_str(), ImGuiDir_Down)) ImGui::OpenPopup(id);
    app.note_item(std::string(id) + "/more");
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort)) ImGui::SetTooltip("More: the controls that do not fit here");
    // Opens the popup with its top left corner under the arrow. The item rectangle must still be
    // the arrow's, so no other item may be drawn between the button and this call.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y), ImGuiCond_Appearing);
    if (ImGui::BeginPopup(id)) {
        for (size_t k = i; k < groups.size(); ++k) groups[k].draw();  // each group on a line of its own
        ImGui::EndPopup();
    }
    return need;
}

// Takes the right edge in screen coordinates once, so a Flow has to be made at the left end of the
// area, before the first group is drawn.
Flow::Flow() : right_(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x) {}

// Called before a group of width w is drawn. The first call does nothing, as there is no earlier
// item to stand beside; later calls join the row if the group fits, and otherwise let ImGui start
// a new line. A negative spacing takes the style's.
void Flow::group(float w, float spacing) {
    if (first_) {
        first_ = false;
        return;
    }
    if (spacing < 0) spacing = ImGui::GetStyle().ItemSpacing.x;
    if (ImGui::GetItemRectMax().x + spacing + w <= right_) ImGui::SameLine(0, spacing);
}

// The mask keeps the low 16 bits, so -1 gives FFFF and 0x12345 gives 2345. The result therefore
// has exactly four digits and fits the buffer.
std::string hex4s(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", unsigned(n) & 0xFFFFu);
    return buf;
}

// An empty path stays empty; adding a slash to it would turn it into the root directory.
std::string folder_path(std::string s) {
    if (!s.empty() && s.back() != '/' && s.back() != '\\') s += '/';
    return s;
}

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which bytes above 0x7F become where char is signed.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A null or empty needle matches any text, so an empty filter hides nothing.
bool contains_ci(std::string const& text, char const* needle) {
    if (!needle || !*needle) return true;
    return lower(text).find(lower(needle)) != std::string::npos;
}

// ---- Commands shared by the menu and the keys ----

void App::zoom_in() { zoom = zoom < 8 ? zoom + 1 : std::min(zoom + 2, 16); }

// Takes the same steps as zoom_in in the other direction: by 2 from 16 down to 8, then by 1 down
// to 1. Both thus pass through 8, 10, 12, 14 and 16.
void App::zoom_out() { zoom = zoom <= 8 ? std::max(zoom - 1, 1) : zoom - 2; }

// Whole percents are compared, so float rounding in menu_size does not count as a change and
// nothing is saved needlessly.
void App::set_menu_size(int percent) {
    float next = float(percent) / 100.0f;
    if (percent == int(std::lround(menu_size * 100))) return;
    scale_pending = true;
    // The argument is the ratio of the new size to the old, not the new size: going from 150 to
    // 125 percent gives about 0.83. It must be computed before menu_size is overwritten.
    scale_arg = next / menu_size;
    menu_size = next;
    save_settings();
}

namespace {

// Selects the cels of the current track and direction. Where no cel was current, the first becomes
// so.
void select_all_cels(App& a) {
    auto* cels = a.cur_cels();
    if (!cels) return;
    a.sel_cels.clear();
    for (int i = 0; i < int(cels->size()); ++i) a.sel_cels.insert(i);
    if (a.sel_cel == -1 && !cels->empty()) a.sel_cel = 0;
}

void previous_animation(App& a) { a.select_anim(std::max(a.sel_anim - 1, 0)); }

// Stops at the last animation instead of wrapping. The cast comes before the subtraction because
// size() is unsigned; an empty list gives -1.
void next_animation(App& a) { a.select_anim(std::min(a.sel_anim + 1, int(a.project.animations.size()) - 1)); }

// Steps round the circle of directions. The second modulo handles negative steps: with 8
// directions, 0 and a delta of -1 give -1, then 7. The new direction may hold fewer cels, so the
// selection is clamped afterwards.
void step_direction(App& a, int delta) {
    Animation* an = a.cur_anim();
    if (!an || an->cels.empty()) return;
    int n = int(an->cels.size());
    a.sel_dir = ((a.sel_dir + delta) % n + n) % n;
    a.clamp_selection();
}

// Renaming starts through state alone: the animation's index, a copy of its name, a focus request
// and a request for left tab 0. A name longer than the buffer is cut, and the copy is still
// terminated.
void start_rename(App& a) {
    Animation* an = a.cur_anim();
    if (!an) return;
    a.rename_anim = a.sel_anim;
    std::snprintf(a.rename_buf, sizeof a.rename_buf, "%s", an->name.c_str());
    a.rename_focus = true;
    a.left_tab_request = 0;
}

}  // namespace

// ---- Menu bar ----

void App::ui_menu() {
    // Builds the menus anew each frame. The three flags below grey out items that have nothing to
    // act on. The shortcut texts are labels only: handle_shortcuts reads the keys, so a changed
    // key has to be changed in both places.
    if (!ImGui::BeginMainMenuBar()) return;
    bool has_anim = cur_anim() != nullptr;
    bool has_list = cur_cels() != nullptr;
    bool has_sel = !sel_cels.empty();
    if (ImGui::BeginMenu("File")) {
        // The && makes confirm_discard run only on a click. When it returns false the command is
        // not carried out here; its AFTER_ argument names what was wanted.
        if (ImGui::MenuItem("New project", "Ctrl+N") && confirm_discard(AFTER_NEW, "")) new_project();
        if (ImGui::MenuItem("Open...", "Ctrl+O") && confirm_discard(AFTER_OPEN_DIALOG, "")) show_dialog(1);
        if (ImGui::BeginMenu("Open recent", !recent.empty())) {
            std::vector<std::string> list = recent;  // opening reorders the list
            for (auto const& p : list)
                if (ImGui::MenuItem(p.c_str()) && confirm_discard(AFTER_OPEN_PATH, p)) open_project(p);
            ImGui::Separator();
            if (ImGui::MenuItem("Clear the list")) {
                recent.clear();
                save_settings();
            }
            ImGui::EndMenu();
        }
        if (ImGui::MenuItem("Save", "Ctrl+S")) save_or_ask();
        if (ImGui::MenuItem("Save as...", "Ctrl+Shift+S")) show_dialog(2);
        ImGui::Separator();
        if (ImGui::MenuItem("Import PNG images...", "Ctrl+I")) show_dialog(3);
        if (ImGui::MenuItem("Import a sprite sheet...", "Ctrl+Shift+I")) show_dialog(4);
        if (ImGui::MenuItem("Import from the game (ROM browser)...", "Ctrl+R")) show_rom_browser = true;
        if (ImGui::MenuItem("Choose the game's ROM folder...")) show_dialog(7);
        ImGui::Separator();
        // Both export items open the same window; export_request tells which part is wanted, 0 for
        // sheets and 1 for the atlas.
        if (ImGui::MenuItem("Export sprite sheets...", "Ctrl+E")) {
            show_export = true;
            export_request = 0;
        }
        if (ImGui::MenuItem("Export atlas...")) {
            show_export = true;
            export_request = 1;
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Quit", "Ctrl+Q")) quit_requested = true;
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) {
        // The last entry of each stack is the step that would be taken next. The empty test comes
        // first because back() on an empty vector is undefined.
        std::string u = undo.empty() ? "Undo" : "Undo " + undo.back().label;
        std::string r = redo.empty() ? "Redo" : "Redo " + redo.back().label;
        if (ImGui::MenuItem(u.c_str(), "Ctrl+Z", false, !undo.empty())) undo_redo(false);
        if (ImGui::MenuItem(r.c_str(), "Ctrl+Y", false, !redo.empty())) undo_redo(true);
        ImGui::Separator();
        if (ImGui::MenuItem("Cut cels", "Ctrl+X", false, has_sel)) copy_cels(true);
        if (ImGui::MenuItem("Copy cels", "Ctrl+C", false, has_sel)) copy_cels(false);
        if (ImGui::MenuItem("Paste cels", "Ctrl+V", false, !clipboard.empty() && has_list)) paste_cels();
        if (ImGui::MenuItem("Duplicate cels", "Ctrl+D", false, has_sel)) duplicate_cels();
        if (ImGui::MenuItem("Delete cels", "Delete", false, has_sel)) delete_selected_cels();
        if (ImGui::MenuItem("Select all cels of the track", "Ctrl+A", false, has_list)) {
            sel_cels.clear();
            for (int i = 0; i < int(cur_cels()->size()); ++i) sel_cels.insert(i);
        }
        ImGui::Separator();
        // has_list is tested first because cur_cels() is null without a list. Fewer than two cels
        // have no order to reverse.
        if (ImGui::MenuItem("Reverse order", nullptr, false, has_list && cur_cels()->size() >= 2)) reverse_cels();
        if (ImGui::MenuItem("Flip horizontally", nullptr, false, has_sel)) flip_cels(true, false);
        if (ImGui::MenuItem("Flip vertically", nullptr, false, has_sel)) flip_cels(false, true);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Animation")) {
        if (ImGui::MenuItem("New animation")) add_animation();
        if (ImGui::MenuItem("Duplicate", nullptr, false, has_anim)) duplicate_animation(sel_anim);
        if (ImGui::MenuItem("Delete", nullptr, false, has_anim)) delete_animation(sel_anim);
        if (ImGui::MenuItem("Rename", "F2", false, has_anim)) start_rename(*this);
        ImGui::Separator();
        if (ImGui::MenuItem("Previous animation", "Ctrl+Up")) previous_animation(*this);
        if (ImGui::MenuItem("Next animation", "Ctrl+Down")) next_animation(*this);
        // A disabled line that only shows the keys; the stepping itself happens in
        // handle_shortcuts.
        ImGui::MenuItem("Previous / next direction", "[  ]", false, false);
        ImGui::Separator();
        if (ImGui::MenuItem("Make its game images editable (PNG copies)", nullptr, false, has_anim))
            convert_anim_rom_images();
        // The check runs before its window is shown, so the window opens on current results.
        if (ImGui::MenuItem("Check alignment of all animations...")) {
            run_full_check();
            show_check = true;
        }
        ImGui::EndMenu();
    }
    // The result is kept so that note_item runs directly after the menu title, whether the menu is
    // open or closed. The submenus below do the same.
    bool const view = ImGui::BeginMenu("View");
    note_item("menu/view");
    if (view) {
        bool const sizes = ImGui::BeginMenu("Menu size");
        note_item("view/menu_size");
        if (sizes) {
            int current = int(std::lround(menu_size * 100));
            // Offers 100 to 250 percent in steps of 25. A size between these steps gets no tick
            // mark.
            for (int p = 100; p <= 250; p += 25) {
                std::string label = std::to_string(p) + "%";
                bool const chosen = ImGui::MenuItem(label.c_str(), nullptr, p == current);
                note_item("menu_size/" + label);
                if (chosen && p != current) set_menu_size(p);
            }
            ImGui::EndMenu();
        }
        ImGui::Separator();
        // Given a pointer, MenuItem shows the flag as a tick and flips it on a click, so these
        // lines need no code of their own.
        ImGui::MenuItem("Onion skin", "O", &onion);
        ImGui::MenuItem("Pixel grid", nullptr, &grid);
        ImGui::MenuItem("Origin", nullptr, &origin);
        ImGui::MenuItem("Ground line", nullptr, &ground);
        ImGui::MenuItem("Checkerboard background", nullptr, &checker);
        ImGui::MenuItem("Points", nullptr, &points);
        ImGui::MenuItem("Boxes", nullptr, &boxes);
        ImGui::MenuItem("Alignment hints", nullptr, &issues);
        ImGui::MenuItem("Dim the other tracks", nullptr, &dim_others);
        bool const background = ImGui::BeginMenu("Background colour");
        note_item("view/background");
        if (background) {
            colour_picker("##bg", bg, ImGuiColorEditFlags_PickerHueBar | ImGuiColorEditFlags_NoSidePreview |
                                          ImGuiColorEditFlags_NoAlpha);
            note_item("view/bg");
            ImGui::EndMenu();
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Zoom in", "+")) zoom_in();
        if (ImGui::MenuItem("Zoom out", "-")) zoom_out();
        if (ImGui::MenuItem("Fit the animation", "Ctrl+0")) fit_request = true;
        ImGui::Separator();
        // The tick follows the tab that is open now, while a click only leaves a request and does
        // not change left_tab here.
        if (ImGui::MenuItem("Project images", nullptr, left_tab == 1)) left_tab_request = 1;
        if (ImGui::MenuItem("Game frames", nullptr, left_tab == 2)) left_tab_request = 2;
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Help")) {
        auto open_help = [this](int page) {
            show_help = true;
            help_page = page;
        };
        if (ImGui::MenuItem("Keyboard and mouse", "F1")) open_help(0);
        if (ImGui::MenuItem("Getting started")) open_help(1);
        if (ImGui::MenuItem("User guide")) open_help(2);
        ImGui::Separator();
        if (ImGui::MenuItem("About")) show_about();
        ImGui::EndMenu();
    }
    // s is 1 at a font size of 13 and 2 at 26, so the right margin grows with the text.
    float s = ImGui::GetFontSize() / 13.0f;
    std::string name = (project_path.empty() ? std::string("untitled") : path_file(project_path)) + (modified ? " *" : "");
    float w = ImGui::CalcTextSize(name.c_str()).x;
    float x = ImGui::GetWindowWidth() - w - 16 * s;
    // Moves the name to the right edge only if that lies beyond the menus. In a narrow window it
    // follows them instead of being drawn over them.
    if (x > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x);
    ImGui::TextDisabled("%s", name.c_str());
    ImGui::EndMainMenuBar();
}

// ---- Shortcuts ----

void App::handle_shortcuts() {
    ImGuiIO& io = ImGui::GetIO();
    // A question open takes every key, F1 too; a field every key but F1.
    if (!KeyRouting::question_open() && ImGui::IsKeyPressed(ImGuiKey_F1, false)) {
        show_help = !show_help;
        help_page = 0;
    }
    // With the keys taken by the interface, the release of Space would not be seen here. Clearing
    // the flag stops a later release from toggling playback.
    if (KeyRouting::interface_has_keys()) {
        space_down = false;
        return;
    }
    // A chord needs exactly its modifiers, so Ctrl+Shift+S does not also trigger the Ctrl+S line.
    auto chord = [](ImGuiKeyChord c) { return ImGui::IsKeyChordPressed(c); };
    if (chord(ImGuiMod_Ctrl | ImGuiKey_N) && confirm_discard(AFTER_NEW, "")) new_project();
    if (chord(ImGuiMod_Ctrl | ImGuiKey_O) && confirm_discard(AFTER_OPEN_DIALOG, "")) show_dialog(1);
    if (chord(ImGuiMod_Ctrl | ImGuiKey_S)) save_or_ask();
    if (chord(ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_S)) show_dialog(2);
    if (chord(ImGuiMod_Ctrl | ImGuiKey_I)) show_dialog(3);
    if (chord(ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_I)) show_dialog(4);
    // The key toggles the browser, while the menu item only opens it.
    if (chord(ImGuiMod_Ctrl | ImGuiKey_R)) show_rom_browser = !show_rom_browser;
    if (chord(ImGuiMod_Ctrl | ImGuiKey_E)) {
        show_export = true;
        export_request = 0;
    }
    if (chord(ImGuiMod_Ctrl | ImGuiKey_Q)) quit_requested = true;
    if (chord(ImGuiMod_Ctrl | ImGuiKey_Z)) undo_redo(false);
    if (chord(ImGuiMod_Ctrl | ImGuiKey_Y) || chord(ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_Z)) undo_redo(true);
    if (chord(ImGuiMod_Ctrl | ImGuiKey_C)) copy_cels(false);
    if (chord(ImGuiMod_Ctrl | ImGuiKey_X)) copy_cels(true);
    if (chord(ImGuiMod_Ctrl | ImGuiKey_V)) paste_cels();
    if (chord(ImGuiMod_Ctrl | ImGuiKey_D)) duplicate_cels();
    if (chord(ImGuiMod_Ctrl | ImGuiKey_A)) select_all_cels(*this);
    if (chord(ImGuiMod_Ctrl | ImGuiKey_UpArrow)) previous_animation(*this);
    if (chord(ImGuiMod_Ctrl | ImGuiKey_DownArrow)) next_animation(*this);
    if (chord(ImGuiMod_Ctrl | ImGuiKey_0)) fit_request = true;

    // Backspace deletes only without Ctrl, Alt or Super; Delete has no such condition. The target
    // is chosen in order: selected images if their list has the focus, then the selected point or
    // box of the matching tool, then the selected cels.
    bool plain_bs = !io.KeyCtrl && !io.KeyAlt && !io.KeySuper;
    if (ImGui::IsKeyPressed(ImGuiKey_Delete, false) || (plain_bs && ImGui::IsKeyPressed(ImGuiKey_Backspace, false))) {
        Cel* cel = cur_cel();
        if (image_list_focused && !sel_images.empty()) {
            delete_images_request = true;
        } else if (tool == Tool::points && cel && sel_point >= 0 && sel_point < int(cel->points.size())) {
            // edit_anim comes before the change. The cel is fetched again afterwards, so no
            // pointer from before the call is used for the erase.
            edit_anim("Delete point", 0, -1);
            cel = cur_cel();
            cel->points.erase(cel->points.begin() + sel_point);
            // Later points have moved down by one, so the old index would now name another point.
            sel_point = -1;
        } else if (tool == Tool::boxes && cel && sel_box >= 0 && sel_box < int(cel->boxes.size())) {
            edit_anim("Delete box", 0, -1);
            cel = cur_cel();
            cel->boxes.erase(cel->boxes.begin() + sel_box);
            sel_box = -1;
        } else {
            delete_selected_cels();
        }
    }

    // A tap on Space toggles playback on release, but only if space_used is still false, that is,
    // if nothing claimed the held key in the meantime.
    if (ImGui::IsKeyPressed(ImGuiKey_Space, false)) {
        space_down = true;
        space_used = false;
    } else if (ImGui::IsKeyReleased(ImGuiKey_Space) && space_down) {
        space_down = false;
        if (!space_used) playing = !playing;
    }

    // The keys below take no Ctrl, Alt or Super. This test stands after the Space handling so that
    // a release of Space is noticed even with a modifier held.
    if (io.KeyCtrl || io.KeyAlt || io.KeySuper) return;
    auto pressed = [](ImGuiKey k, bool repeat) { return ImGui::IsKeyPressed(k, repeat); };
    if (pressed(ImGuiKey_Comma, true)) {
        // With Shift the step is one whole tick. From tick 5.6, back gives 4 and the period key
        // gives 6, since the fraction is dropped first.
        if (io.KeyShift) {
            playing = false;
            set_tick(std::floor(tick) - 1, true);
        } else {
            step_cel(-1);
        }
    }
    if (pressed(ImGuiKey_Period, true)) {
        if (io.KeyShift) {
            playing = false;
            set_tick(std::floor(tick) + 1, true);
        } else {
            step_cel(1);
        }
    }
    if (pressed(ImGuiKey_Home, false)) {
        playing = false;
        set_tick(0, true);
        scroll_to_tick = true;
    }
    if (pressed(ImGuiKey_End, false)) {
        playing = false;
        // Ticks count from 0, so a length of 24 ends on tick 23.
        set_tick(cur_length() - 1, true);
        scroll_to_tick = true;
    }
    if (pressed(ImGuiKey_L, false)) {
        // The message is chosen before the flag flips, so it describes the state that follows.
        set_status(repeat ? "Playback stops at the end" : "Playback repeats");
        repeat = !repeat;
    }
    if (pressed(ImGuiKey_O, false)) onion = !onion;
    if (pressed(ImGuiKey_LeftBracket, true)) step_direction(*this, -1);
    if (pressed(ImGuiKey_RightBracket, true)) step_direction(*this, 1);
    // Shift moves by 8 pixels instead of 1. Up passes a negative step because y grows downwards.
    int step = io.KeyShift ? 8 : 1;
    if (pressed(ImGuiKey_LeftArrow, true)) nudge(-step, 0);
    if (pressed(ImGuiKey_RightArrow, true)) nudge(step, 0);
    if (pressed(ImGuiKey_UpArrow, true)) nudge(0, -step);
    if (pressed(ImGuiKey_DownArrow, true)) nudge(0, step);
    if (pressed(ImGuiKey_Equal, true) || pressed(ImGuiKey_KeypadAdd, true)) zoom_in();
    if (pressed(ImGuiKey_Minus, true) || pressed(ImGuiKey_KeypadSubtract, true)) zoom_out();
    // The tool keys take no Shift. The test comes after zooming because a plus sign needs Shift on
    // many keyboards.
    if (io.KeyShift) return;
    // The order must match the values of Tool, since the index is cast to it.
    static constexpr ImGuiKey TOOL_KEYS[TOOL_COUNT] = {ImGuiKey_V, ImGuiKey_P, ImGuiKey_X, ImGuiKey_B,
                                                       ImGuiKey_E, ImGuiKey_G, ImGuiKey_I};
    for (int i = 0; i < TOOL_COUNT; ++i)
        if (pressed(TOOL_KEYS[i], false)) tool = Tool(i);
}

// ---- Status bar ----

std::string App::status_right_text() const {
    std::string right;
    char buf[96];
    if (cursor_valid) {
        std::snprintf(buf, sizeof buf, "x %d  y %d", int(cursor_pos.x), int(cursor_pos.y));
        right += buf;
        if (cursor_colour_valid) {
            // The colour holds red in its lowest byte and alpha in its highest: 0xFF0080FF is
            // shown as FF8000 a255.
            std::snprintf(buf, sizeof buf, "   colour %02X%02X%02X a%d", unsigned(cursor_colour & 0xFF),
                          unsigned((cursor_colour >> 8) & 0xFF), unsigned((cursor_colour >> 16) & 0xFF),
                          int(cursor_colour >> 24));
            right += buf;
        }
    }
    return right + "    zoom " + std::to_string(zoom) + "x";
}

void App::ui_status_bar(float height) {
    float s = ImGui::GetFontSize() / 13.0f;
    ImGuiViewport const* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x, vp->Pos.y + vp->Size.y - height));
    ImGui::SetNextWindowSize(ImVec2(vp->Size.x, height));
    // Begin reads the padding, so it is pushed before and popped directly after. Otherwise the
    // tooltip below would take it over too.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8 * s, 3 * s));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
    bool open = ImGui::Begin("##status", nullptr, flags);
    ImGui::PopStyleVar();
    if (open) {
        std::string right = status_right_text();
        // An error keeps its colour however old it is. Other messages are bright for 6 seconds and
        // then fade to the disabled colour.
        ImVec4 colour = status_error ? ImVec4(1.0f, 0.55f, 0.4f, 1.0f)
                        : ImGui::GetTime() - status_time < 6 ? ImVec4(0.95f, 0.95f, 0.85f, 1.0f)
                                                              : ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled);
        float right_w = ImGui::CalcTextSize(right.c_str()).x;
        float right_x = ImGui::GetWindowWidth() - right_w - 10 * s;
        ImVec2 p = ImGui::GetCursorScreenPos();
        ImVec2 wp = ImGui::GetWindowPos();
        // right_x is relative to the window, while clipping uses screen coordinates, so the
        // window's position is added. The 24 scaled pixels keep a gap between a long message and
        // the text on the right.
        float clip_x = wp.x + right_x - 24 * s;
        ImVec2 clip_max(clip_x, wp.y + height);
        ImGui::PushClipRect(p, clip_max, true);
        ImGui::TextColored(colour, "%s", status.c_str());
        ImGui::PopClipRect();
        // The tooltip gives the full message where the bar cuts it. The hover area ends at the
        // clip edge, so the cut part does not react.
        if (!status.empty() && ImGui::IsMouseHoveringRect(p, ImVec2(std::min(ImGui::GetItemRectMax().x, clip_x), clip_max.y)))
            ImGui::SetTooltip("%s", status.c_str());
        ImGui::SameLine();
        ImGui::SetCursorPosX(right_x);
        ImGui::TextDisabled("%s", right.c_str());
    }
    // ImGui requires End even when Begin returned false, unlike the menus and popups, which are
    // ended only when open.
    ImGui::End();
}

}  // namespace anim
