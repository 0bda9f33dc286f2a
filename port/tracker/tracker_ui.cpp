// The tracker's interface, rebuilt every frame: main window (menu, toolbar, order list,
// instruments, scope, pattern editor, status line) and its secondary windows.
#include "tracker/tracker.h"
#include "game/enter_fields.h"
#include "game/number_fields.h"
#include "game/uiscale.h"
#include "game/window_place.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace trackerkyx {

using tracker::Cell;
using tracker::CHANNELS;
using tracker::Instrument;
using tracker::Pattern;

namespace {

constexpr ImU32 rgb(u32 hex, u32 alpha = 0xFF) {
    return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

float unit() { return ImGui::GetFontSize() / 13.0f; }


void tooltip(char const* text) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

// A label aligned to the frame of the field that follows on the same line.
void label(char const* text) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::SameLine();
}

// A field `width` wide with its label before it, on the line of the item before while both fit
// there (not for the first item of a line).
void labelled(char const* text, float width, bool first = false) {
    if (!first) same_line_if_fits(ImGui::CalcTextSize(text).x + ImGui::GetStyle().ItemSpacing.x + width);
    label(text);
    ImGui::SetNextItemWidth(width);
}

float room_for(float space) { return std::max(space - 120, 120.0f); }

// First-use size of a window, kept inside the main window seen from where a new window first
// appears (60 pixels in from its top left corner); a height of 0 fits the contents, and then
// no more than that room.
void first_use_size(float w, float h) {
    ImVec2 room = ImGui::GetMainViewport()->WorkSize;
    ImGui::SetNextWindowSize(ImVec2(std::min(w, room_for(room.x)), std::min(h, room_for(room.y))),
                             ImGuiCond_FirstUseEver);
    if (h == 0) ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, room_for(room.y)));
}

char const* const ORDER_LIST_HELP =
    "The song plays these patterns from top to bottom.\nClick to edit that pattern; +/- change its number.";

ImU32 const COL_CURSOR_EDIT = rgb(0x5A2828), COL_CURSOR = rgb(0x46465A), COL_PLAYING = rgb(0x284678),
            COL_BAR = rgb(0x37374B), COL_BEAT = rgb(0x282834), COL_ROWNUM_BEAT = rgb(0xDCDC8C),
            COL_ROWNUM = rgb(0x8C8C8C), COL_SELECTION = rgb(0x3C5A96, 0xA0), COL_NOTE = rgb(0xEBEBEB),
            COL_SPECIAL = rgb(0xF08C8C), COL_EMPTY = rgb(0x55555F), COL_INSTRUMENT = rgb(0x6EBEFA),
            COL_VOLUME = rgb(0x78DC78), COL_DELAY = rgb(0xCD96FA), COL_EFFECT = rgb(0xF0BE5A),
            COL_MUTED = rgb(0x5A5A5A), COL_FRAME = rgb(0xFFFF00), COL_SEPARATOR = rgb(0x3C3C46),
            COL_METER_BG = rgb(0x282828), COL_METER = rgb(0x50C85A), COL_METER_HIGH = rgb(0xDCC846);
// A muted channel's text on the cursor row, where the dim grey would not read on the band.
ImU32 const COL_MUTED_CURSOR = rgb(0xBEBEBE);

struct TransportButton {
    char const* label;
    char const* tip;
};
TransportButton const TRANSPORT[] = {
    {"Play", "Play the song from the current pattern (Space)"},
    {"Pattern", "Play the current pattern, looped (F6)"},
    {"From cursor", "Play the song from the cursor (F7)"},
    {"Stop", "Stop (F8)"},
};

// The width of items `widths` on one line, the style's spacing apart.
float line_width(std::initializer_list<float> widths) {
    float sum = 0;
    for (float w : widths) sum += w;
    return sum + float(widths.size() - 1) * ImGui::GetStyle().ItemSpacing.x;
}

float transport_width() {
    return line_width({button_width(TRANSPORT[0].label), button_width(TRANSPORT[1].label),
                       button_width(TRANSPORT[2].label), button_width(TRANSPORT[3].label)});
}

float labelled_width(char const* text, float width) {
    return ImGui::CalcTextSize(text).x + ImGui::GetStyle().ItemSpacing.x + width;
}

// A pattern channel's width in characters, with or without its delay column.
int channel_chars(bool delay) { return delay ? 22 : 19; }

// Channels a pattern region `width` wide shows (the region's padding inside it), with characters
// `cw` wide.
int fitting_channels(float width, float cw, bool delay) {
    return std::max(1, int(std::floor((width - 4 * cw) / (float(channel_chars(delay)) * cw))));
}

// The BPM field: 64 units, or as wide as its value, whatever the tempo makes of it.
float bpm_width(double bpm) {
    return std::max(64 * unit(), ImGui::CalcTextSize(format("%.1f", bpm).c_str()).x + 2 * ImGui::GetStyle().FramePadding.x);
}

}  // namespace

void App::draw() {
    ImGuiViewport const* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoBringToFrontOnFocus;
    keys.new_frame();
    ImGui::Begin("##main", nullptr, flags);
    pattern_window = orderlist_window = editor_window = nullptr;
    orders_focused = false;
    menu_bottom = ImGui::GetCurrentWindow()->MenuBarRect().Max.y;
    clamp_cursor();
    transport_in_menu = line_width({transport_width(), ImGui::CalcTextSize("|").x, toolbar_fields_width()}) >
                        ImGui::GetContentRegionAvail().x;
    draw_menu();
    draw_toolbar();
    float u = unit();
    ImGuiStyle const& style = ImGui::GetStyle();
    ImVec2 room = ImGui::GetContentRegionAvail();
    float h = room.y - status_height(room.x) - style.ItemSpacing.y;
    // The left column: 270 units, or wider where a whole order-list line needs it, as long as
    // the pattern keeps two thirds of the width beside it. Where it would not, the pattern takes
    // the whole width and the two lists are tabs beside it.
    float list_frame = 2 * style.WindowPadding.x + style.ScrollbarSize;
    float column_w = std::max(270 * u, order_line_width(false) + list_frame);
    order_lines_split = false;
    if (room.x - column_w - style.ItemSpacing.x < room.x * 2 / 3) {
        ImGui::BeginChild("right", ImVec2(0, h));
        if (ImGui::BeginTabBar("views")) {
            // Below the tabs, which keep the lists a click away.
            float below = ImGui::GetCurrentTabBar()->BarRect.Max.y + style.ItemSpacing.y;
            pattern_room[0] = ImVec2(ImGui::GetCursorScreenPos().x, below);
            pattern_room[1] = ImGui::GetCurrentWindow()->Rect().Max;
            if (ImGui::BeginTabItem("Pattern")) {
                draw_pattern();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Order list")) {
                tooltip(ORDER_LIST_HELP);
                ImGui::BeginChild("lists", ImVec2(0, 0), ImGuiChildFlags_Borders);
                draw_orders(0, false);
                ImGui::EndChild();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Instruments")) {
                ImGui::BeginChild("lists", ImVec2(0, 0), ImGuiChildFlags_Borders);
                draw_instruments(0, false);
                ImGui::EndChild();
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        ImGui::EndChild();
        draw_status();
        ImGui::End();
        draw_windows();
        keys.end_frame(pattern_window, {editor_window}, {orderlist_window});
        return;
    }
    // The column takes no channel from the pattern that a column as wide as an order-list line
    // without its rows per beat and loop mark leaves it: where it would, it narrows to keep those
    // channels, and where whole lines then no longer fit, each goes on two.
    float cw = ImGui::CalcTextSize("0").x;
    auto channels_beside = [&](float column) {
        float pattern = room.x - column - style.ItemSpacing.x - 2 * style.WindowPadding.x;
        return std::min(CHANNELS, fitting_channels(pattern, cw, show_delay));
    };
    float split_w = order_line_width(true) + list_frame;
    if (int keep = channels_beside(split_w); channels_beside(column_w) < keep) {
        float widest = room.x - style.ItemSpacing.x - 2 * style.WindowPadding.x -
                       (4 + float(keep * channel_chars(show_delay))) * cw;
        column_w = std::max(split_w, std::floor(widest) - 1);
        order_lines_split = column_w < order_line_width(false) + list_frame;
    }
    ImGui::BeginChild("left", ImVec2(column_w, h));
    // Heights: each list keeps room for a few lines below its title and buttons; the scope
    // takes what is left, up to its own height. Where the two lists do not fit one above the
    // other, they become two tabs and the scope goes.
    float column = ImGui::GetContentRegionAvail().y;
    float line = ImGui::GetTextLineHeightWithSpacing();
    float instruments_min = 2 * style.WindowPadding.y + line + ImGui::GetFrameHeightWithSpacing() + 3 * line;
    float orders_min = instruments_min + ImGui::GetFrameHeightWithSpacing();  // two rows of buttons
    if (column < orders_min + instruments_min + style.ItemSpacing.y) {
        ImGui::BeginChild("lists", ImVec2(0, column), ImGuiChildFlags_Borders);
        if (ImGui::BeginTabBar("lists")) {
            if (ImGui::BeginTabItem("Order list")) {
                tooltip(ORDER_LIST_HELP);
                draw_orders(0, false);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Instruments")) {
                draw_instruments(0, false);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        ImGui::EndChild();
    } else {
        float scope = std::clamp(column - orders_min - instruments_min - 2 * style.ItemSpacing.y, 0.0f, 64 * u);
        float lists = column - scope - (scope > 0 ? 2 : 1) * style.ItemSpacing.y;
        float orders = std::clamp(column * 0.38f, orders_min, lists - instruments_min);
        draw_orders(orders, true);
        draw_instruments(lists - orders - style.ItemSpacing.y, true);
        if (scope > 0) draw_scope(scope);
    }
    ImGui::EndChild();
    ImGui::SameLine();
    pattern_room[0] = ImGui::GetCursorScreenPos();
    ImGui::BeginChild("right", ImVec2(0, h));
    pattern_room[1] = ImGui::GetCurrentWindow()->Rect().Max;
    draw_pattern();
    ImGui::EndChild();
    draw_status();
    ImGui::End();
    draw_windows();
    // A click on anything but a field being typed into, the order list's lines (they keep their
    // plus key) or the instrument editor (it plays its piano) gives the pattern the keys again.
    keys.end_frame(pattern_window, {editor_window}, {orderlist_window});
}

void App::draw_windows() {
    if (show_instrument_editor) draw_instrument_editor();
    if (show_help) draw_help();
    if (show_song) draw_song_properties();
    if (show_import) draw_import();
    if (show_spread) draw_spread();
    if (show_about) draw_about();
    draw_unsaved();
    draw_save_question();
    draw_export_question();
}

// ---- menu and toolbar ----

void App::draw_menu() {
    if (!ImGui::BeginMenuBar()) return;
    if (ImGui::BeginMenu("File")) {
        if (ImGui::MenuItem("New", "Ctrl+N")) guarded_action(ACTION_NEW);
        if (ImGui::MenuItem("Open...", "Ctrl+O")) guarded_action(ACTION_OPEN);
        if (ImGui::BeginMenu("Open recent", !recent.empty())) {
            std::vector<std::string> list = recent;
            for (std::string const& r : list)
                if (ImGui::MenuItem(r.c_str())) {
                    pending_open = r;
                    guarded_action(ACTION_OPEN_FILE);
                }
            ImGui::EndMenu();
        }
        if (ImGui::MenuItem("Open the demo song")) guarded_action(ACTION_DEMO);
        if (ImGui::MenuItem("Save", "Ctrl+S")) save();
        if (ImGui::MenuItem("Save as...", "Ctrl+Shift+S")) open_dialog(DIALOG_SAVE);
        ImGui::Separator();
        if (ImGui::MenuItem("Game songs and instruments...", nullptr, false, game_sounds.ok))
            show_import = true;
        if (!game_sounds.ok && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            ImGui::SetTooltip("Needs the game's ROM files (--roms DIR or the Game folder next to the program)");
        if (ImGui::MenuItem("Export WAV...", nullptr, false, !export_job)) open_dialog(DIALOG_WAV);
        ImGui::Separator();
        if (ImGui::MenuItem("Quit")) guarded_action(ACTION_QUIT);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) {
        if (ImGui::MenuItem("Undo", "Ctrl+Z", false, !undo.empty())) apply_undo(undo, redo);
        if (ImGui::MenuItem("Redo", "Ctrl+Y", false, !redo.empty())) apply_undo(redo, undo);
        ImGui::Separator();
        if (ImGui::MenuItem("Cut", "Ctrl+X")) copy(true);
        if (ImGui::MenuItem("Copy", "Ctrl+C")) copy(false);
        if (ImGui::MenuItem("Paste", "Ctrl+V")) paste(false);
        if (ImGui::MenuItem("Paste mix", "Ctrl+Shift+V")) paste(true);
        ImGui::Separator();
        if (ImGui::MenuItem("Transpose up", "Alt+Q")) transpose(1);
        if (ImGui::MenuItem("Transpose down", "Alt+A")) transpose(-1);
        if (ImGui::MenuItem("Octave up", "Alt+Shift+Q")) transpose(12);
        if (ImGui::MenuItem("Octave down", "Alt+Shift+A")) transpose(-12);
        if (ImGui::MenuItem("Interpolate", "Ctrl+I")) interpolate();
        if (ImGui::MenuItem("Set instrument", "Alt+S")) set_instrument();
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Song")) {
        if (ImGui::MenuItem("Properties...")) show_song = true;
        if (ImGui::MenuItem("Rows per beat...", "Ctrl+R", show_spread)) show_spread = !show_spread;
        tooltip("Lay the song out on fewer rows (it scrolls slower) or more, with the same sound");
        if (ImGui::MenuItem("Instrument editor", "F3", show_instrument_editor))
            show_instrument_editor = !show_instrument_editor;
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        if (ImGui::MenuItem("Follow playback", "Ctrl+F", follow)) {
            follow = !follow;
            save_settings();
        }
        if (ImGui::MenuItem("Delay column", "Ctrl+D", show_delay)) {
            show_delay = !show_delay;
            if (!show_delay && (cur_field == 5 || cur_field == 6)) cur_field = 4;
        }
        if (ImGui::BeginMenu("Menu size")) {
            int now = int(std::lround(100.0 * double(ui_scale)));
            for (int n = MENU_SIZE_MIN; n <= MENU_SIZE_MAX; n += MENU_SIZE_STEP)
                if (ImGui::MenuItem(format("%d%%", n).c_str(), nullptr, n == now)) {
                    ui_scale_before = ui_scale;
                    ui_scale = float(n) / 100.0f;
                    ui_scale_dirty = true;
                    save_settings();
                }
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Help")) {
        if (ImGui::MenuItem("Keyboard and effects reference", "F1", show_help)) show_help = !show_help;
        if (ImGui::MenuItem("About")) show_about = true;
        ImGui::EndMenu();
    }
    // Where the toolbar takes more than a line, the transport buttons stand at the menu bar's
    // right end while they fit there.
    if (transport_in_menu) {
        float free = ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x;
        if (free >= transport_width()) {
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + free - transport_width());
            draw_transport(true);
        } else {
            transport_in_menu = false;
        }
    }
    ImGui::EndMenuBar();
}

double App::toolbar_bpm() const {
    double tick_hz = tracker::CLOCK_HZ / song.tick_cycles;
    return double(song.play_tempo()) * (tick_hz * 60.0) /
           (double(std::max(1, song.highlight_beat)) * double(std::max(1, song.speed)));
}

float App::toolbar_fields_width() const {
    float u = unit();
    float own = 0;
    if (Pattern const& p = song.patterns[size_t(song.order[size_t(cur_order)])]; p.speed > 0 && p.speed != song.speed)
        own = ImGui::CalcTextSize(format("(this pattern: %d)", p.speed).c_str()).x + ImGui::GetStyle().ItemSpacing.x;
    return own + line_width({labelled_width("BPM", bpm_width(toolbar_bpm())), labelled_width("Speed", 86 * u),
                             labelled_width("Octave", 86 * u), labelled_width("Step", 86 * u),
                             labelled_width("Instrument", 86 * u), check_width("Follow"), 90 * u});
}

void App::draw_transport(bool in_menu) {
    for (size_t i = 0; i < std::size(TRANSPORT); ++i) {
        if (i > 0 && !in_menu) same_line_if_fits(button_width(TRANSPORT[i].label));
        if (ImGui::Button(TRANSPORT[i].label)) {
            switch (i) {
            case 0: play_song_from(cur_order, 0); break;
            case 1: player.play_pattern(song.order[size_t(cur_order)], 0, cur_order); break;
            case 2: play_song_from(cur_order, cur_row); break;
            default: player.stop(); break;
            }
        }
        tooltip(TRANSPORT[i].tip);
    }
}

void App::draw_toolbar() {
    float u = unit();
    clamp_cursor();
    // Items go on the line while they fit and wrap onto the next one when they do not.
    if (!transport_in_menu) {
        draw_transport(false);
        same_line_if_fits(ImGui::CalcTextSize("|").x);
        ImGui::TextDisabled("|");
    }

    double tick_hz = tracker::CLOCK_HZ / song.tick_cycles;
    double bpm = toolbar_bpm();
    labelled("BPM", bpm_width(bpm), transport_in_menu);
    if (enter_double("##bpm", &bpm, -DBL_MAX, DBL_MAX, "%.1f")) {
        song_undo("tempo");
        song.set_bpm(bpm);
    }
    leave_field();
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Beats per minute, with %d rows per beat (Song > Properties).\nType a value and "
                          "press Enter. Ticks now run at %.2f Hz.",
                          song.highlight_beat, tick_hz);
    labelled("Speed", 86 * u);
    int speed = song.speed;
    bool speed_changed = input_int("##speed", &speed, 1, tracker::MAX_ROW_LENGTH, 1);
    // Typing a number changes the field with every key: the changes of one edit of the field
    // are one undo step (each click of a step button is an edit of its own).
    bool speed_active = ImGui::IsItemActive();
    leave_field();
    if (speed_changed) {
        if (!speed_step_open) song_undo("speed");
        speed_step_open = speed_active;
        song.speed = speed;
    }
    if (!speed_active) speed_step_open = false;
    tooltip("Ticks per row (units per row with a tempo other than 1): fewer is faster.\nEffect Axx "
            "changes it while playing; a pattern can have its own row length (Song > Properties).");
    Pattern const& p = cur_pattern();
    if (p.speed > 0 && p.speed != song.speed) {
        std::string own = format("(this pattern: %d)", p.speed);
        same_line_if_fits(ImGui::CalcTextSize(own.c_str()).x);
        ImGui::TextDisabled("%s", own.c_str());
        tooltip("This pattern has its own row length (Song > Properties, Song > Rows per beat)");
    }
    labelled("Octave", 86 * u);
    int oct = octave;
    if (input_int("##oct", &oct, 0, 7, 1)) {
        octave = oct;
        save_settings();
    }
    leave_field();
    tooltip("Octave of the lower piano row (F9 / F10)");
    labelled("Step", 86 * u);
    int step = edit_step;
    if (input_int("##step", &step, 0, 16, 1)) {
        edit_step = step;
        save_settings();
    }
    leave_field();
    tooltip("Edit step: rows the cursor moves after an entry (Ctrl+0-9)");
    labelled("Instrument", 86 * u);
    int ins = cur_instrument;
    if (input_int("##ins", &ins, 1, std::max(1, int(song.instruments.size())), 1))
        cur_instrument = ins;
    leave_field();
    tooltip("The instrument new notes get (Numpad - / +)");
    same_line_if_fits(check_width("Follow"));
    ImGui::Checkbox("Follow", &follow);
    same_line_if_fits(90 * u);
    ImGui::SetNextItemWidth(90 * u);
    slider_float("##vol", &player.gain, 0.0f, 2.0f, "Volume %.2f");
    leave_field();
}

void App::leave_field() {
    // Enter and Escape end typing in a field: the notes and moves that follow are the pattern's.
    if (ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGuiKey_Enter, false) ||
                                       ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false) ||
                                       ImGui::IsKeyPressed(ImGuiKey_Escape, false)))
        focus_pattern = true;
}

// ---- order list, instruments, scope ----

void App::draw_orders(float height, bool titled) {
    ImGui::BeginChild("orders", ImVec2(0, height), titled ? ImGuiChildFlags_Borders : ImGuiChildFlags_None);
    if (titled) {
        ImGui::TextUnformatted("Order list");
        ImGui::SameLine();
        ImGui::TextDisabled("(?)");
        tooltip(ORDER_LIST_HELP);
    }
    float w = (ImGui::GetContentRegionAvail().x - 2 * ImGui::GetStyle().ItemSpacing.x) / 3;
    struct Button {
        char const* label;
        char const* tip;
        int op;
    };
    Button const buttons[] = {
        {"New", "Insert a new empty pattern after this position", 0},
        {"Clone", "Insert a copy of this pattern after this position", 1},
        {"Repeat", "Play the same pattern again after this position", 2},
        {"Delete", "Remove this position from the order list (the pattern stays)", 3},
        {"Up", "Move this position up", 4},
        {"Down", "Move this position down", 5},
    };
    for (int i = 0; i < 6; ++i) {
        if (i % 3) ImGui::SameLine();
        if (ImGui::Button(buttons[i].label, ImVec2(w, 0))) {
            switch (buttons[i].op) {
            case 0: order_new(); break;
            case 1: order_clone(); break;
            case 2: order_repeat(); break;
            case 3: order_delete(); break;
            case 4: order_move(-1); break;
            case 5: order_move(1); break;
            }
        }
        tooltip(buttons[i].tip);
    }
    clamp_cursor();
    ImGui::BeginChild("orderlist");
    bool own_speed = any_own_speed();
    bool list_focused = ImGui::IsWindowFocused();
    orderlist_window = ImGui::GetCurrentWindow();
    orders_focused = list_focused;
    int playing_at = player.playing && !player.loop_pattern ? player.order_pos : -1;
    // Only the lines in view are drawn, and the two that act out of view: the playing line
    // scrolls itself into view and the selected one takes the plus key.
    // Lines on two all have two lines' height, as the clipper needs.
    float line_h = order_lines_split ? 2 * ImGui::GetTextLineHeight() : 0;
    ImGuiListClipper clipper;
    clipper.Begin(int(song.order.size()));
    if (playing_at >= 0 && playing_at < int(song.order.size())) clipper.IncludeItemByIndex(playing_at);
    clipper.IncludeItemByIndex(cur_order);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            bool playing = i == playing_at;
            std::string text = order_line(i, playing, own_speed, order_lines_split);
            ImGui::PushID(i);
            if (ImGui::Selectable(text.c_str(), i == cur_order, 0, ImVec2(0, line_h))) {
                cur_order = i;
                clamp_cursor();
            }
            if (ImGui::BeginPopupContextItem()) {
                if (ImGui::MenuItem("Pattern number +1")) order_pattern_step(i, 1, true);
                if (ImGui::MenuItem("Pattern number -1")) order_pattern_step(i, -1, true);
                if (ImGui::MenuItem("Loop the song back here")) order_set_restart(i);
                ImGui::EndPopup();
            }
            // Keypad plus or = raise the selected entry; recorded, so the change is never lost.
            if (i == cur_order && list_focused &&
                (ImGui::IsKeyPressed(ImGuiKey_KeypadAdd) || ImGui::IsKeyPressed(ImGuiKey_Equal)))
                order_pattern_step(i, 1, true);
            if (playing && follow) ImGui::SetScrollHereY(0.5f);
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::EndChild();
}

bool App::any_own_speed() const {
    return std::any_of(song.patterns.begin(), song.patterns.end(),
                       [&](Pattern const& p) { return p.speed > 0 && p.speed != song.speed; });
}

std::string App::order_line(int i, bool playing, bool beat, bool split) const {
    int pi = song.order[size_t(i)];
    Pattern const& p = song.patterns[size_t(pi)];
    std::string head = format("%s%02X  ", playing ? ">" : " ", i);
    std::string line = head + format("pattern %02X  %3d rows", pi, p.rows);
    bool loop = i == song.restart && song.order.size() >= 2;
    if (!split)
        return line + (beat ? format(" %2d/beat", tracker::beat_rows(song, p)) : "") + (loop ? "  (loop)" : "");
    // The second line starts below the pattern number.
    std::string rest = beat ? format("%2d/beat", tracker::beat_rows(song, p)) + (loop ? "  (loop)" : "")
                            : loop ? "(loop)" : "";
    return line + "\n" + (rest.empty() ? "" : std::string(head.size(), ' ') + rest);
}

float App::order_line_width(bool split) const {
    // Lines differ only in their numbers: the widest has the largest of each.
    bool beat = any_own_speed();
    int most = 0;
    for (Pattern const& p : song.patterns) most = std::max(most, beat ? tracker::beat_rows(song, p) : 0);
    std::string head = format(" %02X  ", unsigned(song.order.size() - 1));
    std::string line = head + format("pattern %02X  %3d rows", unsigned(song.patterns.size() - 1), 256);
    std::string beat_text = beat ? format("%2d/beat", most) : "";
    bool loop = song.restart >= 0 && song.order.size() >= 2;
    if (!split)
        return ImGui::CalcTextSize((line + (beat ? " " + beat_text : "") + (loop ? "  (loop)" : "")).c_str()).x;
    std::string rest = head + beat_text + (beat && loop ? "  " : "") + (loop ? "(loop)" : "");
    return std::max(ImGui::CalcTextSize(line.c_str()).x, ImGui::CalcTextSize(rest.c_str()).x);
}

void App::draw_instruments(float height, bool titled) {
    ImGui::BeginChild("instruments", ImVec2(0, height), titled ? ImGuiChildFlags_Borders : ImGuiChildFlags_None);
    if (titled) ImGui::TextUnformatted("Instruments");
    float w = (ImGui::GetContentRegionAvail().x - 3 * ImGui::GetStyle().ItemSpacing.x) / 4;
    if (ImGui::Button("New", ImVec2(w, 0))) new_instrument();
    ImGui::SameLine();
    if (ImGui::Button("Copy", ImVec2(w, 0))) copy_instrument();
    tooltip("Duplicate the selected instrument");
    ImGui::SameLine();
    if (ImGui::Button("Load", ImVec2(w, 0))) open_dialog(DIALOG_LOAD_INS);
    tooltip("Load an instrument file (.kyxins)");
    ImGui::SameLine();
    if (ImGui::Button("Save", ImVec2(w, 0))) open_dialog(DIALOG_SAVE_INS);
    tooltip("Save the selected instrument to a file (.kyxins)");
    ImGui::BeginChild("inslist");
    for (size_t k = 1; k <= song.instruments.size(); ++k) {
        Instrument const& ins = song.instruments[k - 1];
        std::string text = format("%02X %s%s", unsigned(k), ins.kind == 1 ? "[speech] " : "", ins.name.c_str());
        ImGui::PushID(int(k));
        if (ImGui::Selectable(text.c_str(), int(k) == cur_instrument, ImGuiSelectableFlags_AllowDoubleClick)) {
            cur_instrument = int(k);
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) show_instrument_editor = true;
        }
        if (!ins.origin.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ins.origin.c_str());
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::EndChild();
}

void App::draw_scope(float height) {
    ImVec2 size(ImGui::GetContentRegionAvail().x, height);
    ImVec2 p0 = ImGui::GetCursorScreenPos();
    ImGui::Dummy(size);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(p0, ImVec2(p0.x + size.x, p0.y + size.y), rgb(0x101412));
    std::vector<s16> const& s = player.scope;
    // Nothing played yet: the box stays empty.
    if (s.size() < 4 || std::all_of(s.begin(), s.end(), [](s16 v) { return v == 0; })) return;
    size_t frames = std::min<size_t>(s.size() / 2, 1024);
    dl->PushClipRect(p0, ImVec2(p0.x + size.x, p0.y + size.y), true);
    for (int side = 0; side < 2; ++side) {
        ImU32 col = side == 0 ? rgb(0x5AE68C, 0xB4) : rgb(0xE68C5A, 0xB4);
        ImVec2 prev;
        for (size_t i = 0; i < frames; i += 2) {
            float v = float(s[i * 2 + size_t(side)]) / 32768.0f;
            ImVec2 pt(p0.x + float(i) * size.x / float(frames), p0.y + size.y / 2 - v * size.y * 0.9f);
            if (i > 0) dl->AddLine(prev, pt, col, 1.0f);
            prev = pt;
        }
    }
    dl->PopClipRect();
}

// ---- pattern editor ----

void App::draw_pattern() {
    float u = unit();
    float cw = ImGui::CalcTextSize("0").x, lh = ImGui::GetTextLineHeight();
    // The red frame says that notes typed go in: edit mode, and the pattern holds the keys.
    bool entering = entering_notes();
    if (entering) ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.9f, 0.2f, 0.2f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, entering ? 2.0f : 1.0f);
    ImGui::BeginChild("pattern", ImVec2(0, 0), ImGuiChildFlags_Borders,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    if (entering) ImGui::PopStyleColor();
    if (focus_pattern ||
        (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::IsMouseClicked(ImGuiMouseButton_Left)))
        ImGui::SetWindowFocus();
    focus_pattern = false;
    pattern_window = ImGui::GetCurrentWindow();

    clamp_cursor();
    if (player.playing && follow) {
        cur_row = player.row;
        if (!player.loop_pattern && player.order_pos >= 0 && player.order_pos < int(song.order.size()))
            cur_order = player.order_pos;
        clamp_cursor();
        cur_row = std::min(cur_row, cur_pattern().rows - 1);
    }
    clamp_cursor();
    Pattern& p = cur_pattern();
    int layout = show_delay ? 1 : 0;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImVec2 avail = ImGui::GetContentRegionAvail();
    float chw = float(channel_chars(show_delay)) * cw;
    int n = fitting_channels(avail.x, cw, show_delay);
    if (cur_channel < chan_scroll) chan_scroll = cur_channel;
    if (cur_channel >= chan_scroll + n) chan_scroll = cur_channel - n + 1;
    chan_scroll = std::clamp(chan_scroll, 0, std::max(0, CHANNELS - n));
    int ch_end = std::min(chan_scroll + n, CHANNELS);
    chan_view_first = chan_scroll;
    chan_view_count = std::min(n, CHANNELS - chan_scroll);
    float header_h = 10 * u + 2 * lh;
    float row_h = std::floor(lh + 3 * u);
    int visible = std::max(1, int(std::floor((avail.y - header_h) / row_h)));
    // The cursor row stays in the middle, except while a drag selects: then the rows stay where
    // the button went down, so that the row under the mouse is the row drawn there.
    int first_row = sel_dragging ? grid.first_row : cur_row - visible / 2;
    float left = origin.x, rows_top = origin.y + header_h;
    grid = {left, rows_top, row_h, cw, chw, first_row, visible};

    // Header.
    for (int ch = chan_scroll; ch < ch_end; ++ch) {
        float x = left + 4 * cw + float(ch - chan_scroll) * chw;
        ImGui::PushID(ch);
        ImGui::SetCursorScreenPos(ImVec2(x, origin.y));
        if (renaming_channel == ch) {
            ImGui::SetNextItemWidth(chw - 8 * u);
            if (rename_focus) {
                ImGui::SetKeyboardFocusHere();
                rename_focus = false;
            }
            if (ImGui::InputText("##rn", rename_buf, sizeof rename_buf,
                                 ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll)) {
                song_undo("rename channel");
                song.channel_names[size_t(ch)] = rename_buf;
                renaming_channel = -1;
            } else if (ImGui::IsItemDeactivated()) {
                renaming_channel = -1;
            }
        } else {
            ImGui::PushStyleColor(ImGuiCol_Text, player.mute[ch] ? ImVec4(0.5f, 0.5f, 0.5f, 1) : ImVec4(1, 1, 1, 1));
            std::string name = song.channel_names[size_t(ch)] + "##name";
            if (ImGui::Selectable(name.c_str(), ch == cur_channel, ImGuiSelectableFlags_AllowDoubleClick,
                                  ImVec2(chw - 56 * u, 0))) {
                cur_channel = ch;
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                    renaming_channel = ch;
                    rename_focus = true;
                    std::snprintf(rename_buf, sizeof rename_buf, "%s", song.channel_names[size_t(ch)].c_str());
                }
            }
            ImGui::PopStyleColor();
            tooltip("Double-click to rename");
        }
        ImGui::SetCursorScreenPos(ImVec2(x + chw - 52 * u, origin.y));
        if (ImGui::SmallButton(player.mute[ch] ? "m" : "M")) toggle_mute(ch);
        tooltip("Mute (Ctrl+M)");
        ImGui::SameLine();
        if (ImGui::SmallButton("S")) solo(ch);
        tooltip("Solo (Ctrl+L); click again on another to move the solo");
        float my = origin.y + lh + 6 * u, mw = chw - 8 * u;
        dl->AddRectFilled(ImVec2(x, my), ImVec2(x + mw, my + 5 * u), COL_METER_BG);
        if (ch < tracker::FM_CHANNELS) {
            float level = std::clamp(player.meter[ch], 0.0f, 1.0f);
            float green = std::min(level, 0.8f);
            if (green > 0) dl->AddRectFilled(ImVec2(x, my), ImVec2(x + mw * green, my + 5 * u), COL_METER);
            if (level > 0.8f)
                dl->AddRectFilled(ImVec2(x + mw * 0.8f, my), ImVec2(x + mw * level, my + 5 * u), COL_METER_HIGH);
        }
        ImGui::PopID();
    }

    // Rows.
    int beat = std::max(1, tracker::beat_rows(song, p)), bar = std::max(1, tracker::bar_rows(song, p));
    int playing_row = -1;
    if (player.playing) {
        bool here = player.loop_pattern ? player.pattern == song.order[size_t(cur_order)]
                                        : player.order_pos == cur_order;
        if (here) playing_row = player.row;
    }
    Block sel = sel_active ? block() : Block{-1, -2, -1, -2};
    char buf[16];
    for (int i = 0; i < visible; ++i) {
        int r = first_row + i;
        if (r < 0 || r >= p.rows) continue;
        float y = rows_top + float(i) * row_h;
        ImU32 band = 0;
        if (r == cur_row)
            band = entering ? COL_CURSOR_EDIT : COL_CURSOR;
        else if (r == playing_row)
            band = COL_PLAYING;
        else if (r % bar == 0)
            band = COL_BAR;
        else if (r % beat == 0)
            band = COL_BEAT;
        if (band) dl->AddRectFilled(ImVec2(left, y), ImVec2(left + avail.x, y + row_h), band);
        std::snprintf(buf, sizeof buf, "%02X", r);
        dl->AddText(ImVec2(left + 0.5f * cw, y + 1), r % beat == 0 ? COL_ROWNUM_BEAT : COL_ROWNUM, buf);
        for (int ch = chan_scroll; ch < ch_end; ++ch) {
            float x = left + 4 * cw + float(ch - chan_scroll) * chw;
            Cell const& c = p.at(r, ch);
            bool muted = player.mute[ch];
            auto col = [&](ImU32 colour) { return muted ? (r == cur_row ? COL_MUTED_CURSOR : COL_MUTED) : colour; };
            if (r >= sel.row0 && r <= sel.row1 && ch >= sel.ch0 && ch <= sel.ch1)
                dl->AddRectFilled(ImVec2(x - 0.3f * cw, y),
                                  ImVec2(x + float(show_delay ? 20 : 17) * cw + 0.3f * cw, y + row_h), COL_SELECTION);
            float ty = y + 1;
            std::string note = tracker::note_name(c.note);
            dl->AddText(ImVec2(x, ty), col(c.note == 0 ? COL_EMPTY : c.note >= 252 ? COL_SPECIAL : COL_NOTE),
                        c.note == 0 ? "..." : note.c_str());
            if (c.instrument) std::snprintf(buf, sizeof buf, "%02X", c.instrument);
            dl->AddText(ImVec2(x + 4 * cw, ty), col(c.instrument ? COL_INSTRUMENT : COL_EMPTY),
                        c.instrument ? buf : "..");
            if (c.volume != 0xFF) std::snprintf(buf, sizeof buf, "%02X", c.volume);
            dl->AddText(ImVec2(x + 7 * cw, ty), col(c.volume != 0xFF ? COL_VOLUME : COL_EMPTY),
                        c.volume != 0xFF ? buf : "..");
            if (show_delay) {
                if (c.delay) std::snprintf(buf, sizeof buf, "%02X", c.delay);
                dl->AddText(ImVec2(x + 10 * cw, ty), col(c.delay ? COL_DELAY : COL_EMPTY), c.delay ? buf : "..");
            } else if (c.delay) {
                dl->AddTriangleFilled(ImVec2(x + 3 * cw + 1, y + 2), ImVec2(x + 3 * cw + 1, y + row_h - 2),
                                      ImVec2(x + 3.6f * cw, y + row_h / 2), col(COL_DELAY));
            }
            for (int e = 0; e < 2; ++e) {
                float ex = x + float(FIELD_X[layout][e == 0 ? 7 : 10]) * cw;
                if (!c.effect[e] && !c.effect_value[e]) {
                    dl->AddText(ImVec2(ex, ty), col(COL_EMPTY), "...");
                } else {
                    std::snprintf(buf, sizeof buf, "%c%02X", c.effect[e] ? c.effect[e] : '.', c.effect_value[e]);
                    dl->AddText(ImVec2(ex, ty), col(COL_EFFECT), buf);
                }
            }
            if (r == cur_row && ch == cur_channel && FIELD_X[layout][cur_field] >= 0) {
                float fx = x + float(FIELD_X[layout][cur_field]) * cw;
                dl->AddRect(ImVec2(fx - 1, y), ImVec2(fx + float(FIELD_W[cur_field]) * cw + 1, y + row_h),
                            COL_FRAME, 0, 0, 1.5f * u);
            }
        }
    }
    float bottom = origin.y + avail.y;
    for (int ch = chan_scroll; ch <= ch_end; ++ch) {
        float x = left + 4 * cw + float(ch - chan_scroll) * chw - cw;
        dl->AddLine(ImVec2(x, rows_top), ImVec2(x, bottom), COL_SEPARATOR, 1.0f);
    }

    // Mouse.
    ImGuiIO const& io = ImGui::GetIO();
    bool hovered = ImGui::IsWindowHovered();
    auto cell_at = [&](ImVec2 m, int& row, int& channel, int& field) {
        row = first_row + int(std::floor((m.y - rows_top) / row_h));
        float dx = m.x - left - 4 * cw;
        int column = int(std::floor(dx / chw));
        channel = chan_scroll + column;
        float chars = (dx - float(column) * chw) / cw;
        field = 0;
        for (int f = 0; f < 13; ++f)
            if (FIELD_X[layout][f] >= 0 && float(FIELD_X[layout][f]) <= chars) field = f;
        return dx >= 0;
    };
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && io.MousePos.y >= rows_top) {
        int row, channel, field;
        if (cell_at(io.MousePos, row, channel, field) && row >= 0 && row < p.rows && channel <= CHANNELS - 1) {
            cur_row = row;
            cur_channel = channel;
            cur_field = field;
            if (io.KeyShift) {
                select_to(row, channel);
            } else {
                clear_selection();
                sel_anchor_row = row;
                sel_anchor_ch = channel;
                sel_dragging = true;
            }
        }
    }
    if (sel_dragging) {
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            int row = first_row + int(std::floor((io.MousePos.y - rows_top) / row_h));
            int channel = chan_scroll + int(std::floor((io.MousePos.x - left - 4 * cw) / chw));
            // The mouse crosses only the rows and channels in view (a cursor taken out of view
            // would scroll the view under the mouse).
            int lo = std::clamp(first_row, 0, p.rows - 1);
            row = std::clamp(row, lo, std::clamp(first_row + visible - 1, lo, p.rows - 1));
            channel = std::clamp(channel, chan_scroll, ch_end - 1);
            if (row != sel_anchor_row || channel != sel_anchor_ch) {
                select_to(row, channel);
                cur_row = row;
                cur_channel = channel;
            }
        } else {
            sel_dragging = false;
        }
    }
    if (hovered) {
        if (io.MouseWheelH != 0) {
            cur_channel = std::clamp(cur_channel + (io.MouseWheelH < 0 ? -1 : 1), 0, CHANNELS - 1);
        } else if (io.MouseWheel != 0 && io.KeyShift) {
            cur_channel = std::clamp(cur_channel + (io.MouseWheel > 0 ? -1 : 1), 0, CHANNELS - 1);
        } else if (io.MouseWheel != 0 && !(player.playing && follow)) {
            cur_row = std::clamp(cur_row + (io.MouseWheel > 0 ? -4 : 4), 0, p.rows - 1);
        }
    }
    ImGui::EndChild();
}

char const* App::status_message() const { return status.empty() ? "F1: keyboard reference" : status.c_str(); }

std::string App::status_position(bool compact) const {
    std::string channels;
    if (chan_view_count < CHANNELS)
        channels = format(compact ? "channels %d-%d of %d  " : "channels %d-%d of %d (Shift+wheel)   ",
                          chan_view_first + 1, chan_view_first + chan_view_count, CHANNELS);
    // Where the keys go: EDIT while they enter notes, or the instrument editor's piano.
    char const* keys_to = "";
    if (!keys.home_holds())
        keys_to = compact ? "PIANO: INSTRUMENT" : "PIANO: INSTRUMENT EDITOR (Esc: pattern)";
    else if (edit_mode)
        keys_to = "EDIT";
    double t = player.seconds;
    char const* gap = compact ? "  " : "   ";
    return format("%s%s%s%s  %02d:%04.1f%sorder %02X%spattern %02X%srow %02X", channels.c_str(), keys_to,
                  *keys_to ? gap : "", player.playing ? "PLAYING" : "stopped", int(t) / 60,
                  std::fmod(t, 60.0), gap, player.order_pos, gap, player.pattern, gap, player.row);
}

App::StatusLine App::status_line(float width) const {
    float message = ImGui::CalcTextSize(status_message()).x + 16 * unit();
    if (message + ImGui::CalcTextSize(status_position(false).c_str()).x <= width) return {true, false};
    if (message + ImGui::CalcTextSize(status_position(true).c_str()).x <= width) return {true, true};
    return {false, ImGui::CalcTextSize(status_position(false).c_str()).x > width};
}

float App::status_height(float width) const {
    StatusLine line = status_line(width);
    if (line.one_line) return ImGui::GetFrameHeight();
    return ImGui::CalcTextSize(status_message(), nullptr, false, width).y + ImGui::GetStyle().ItemSpacing.y +
           ImGui::CalcTextSize(status_position(line.compact).c_str(), nullptr, false, width).y;
}

void App::draw_status() {
    bool fresh = double(SDL_GetTicks()) / 1000.0 - status_time < 6.0;
    ImVec4 colour = fresh ? ImVec4(1, 1, 1, 1) : ImVec4(0.6f, 0.6f, 0.6f, 1);
    float width = ImGui::GetContentRegionAvail().x;
    StatusLine line = status_line(width);
    std::string pos = status_position(line.compact);
    if (line.one_line) {
        // The message at the left, the position at the right.
        float x = ImGui::GetCursorPosX();
        ImGui::TextColored(colour, "%s", status_message());
        ImGui::SameLine(x + width - ImGui::CalcTextSize(pos.c_str()).x);
        ImGui::TextUnformatted(pos.c_str());
    } else {
        // Too narrow for both: the message wrapped above the position.
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        ImGui::TextWrapped("%s", status_message());
        ImGui::PopStyleColor();
        ImGui::TextWrapped("%s", pos.c_str());
    }
}

// ---- instrument editor ----

namespace {

struct OpRow {
    char const* label;
    char const* tip;
    int max;
    u8 tracker::Operator::*field;
};

OpRow const OP_ROWS[] = {
    {"Attack rate", "AR: how fast it rises (31 = instantly)", 31, &tracker::Operator::ar},
    {"Decay 1 rate", "D1R: the fall after the attack", 31, &tracker::Operator::d1r},
    {"Decay 1 level", "D1L: where the first decay stops (15 = silent)", 15, &tracker::Operator::d1l},
    {"Decay 2 rate", "D2R: the fall while the key is held", 31, &tracker::Operator::d2r},
    {"Release rate", "RR: the fall after the key is released", 15, &tracker::Operator::rr},
    {"Total level", "TL: attenuation, 0 = loudest, 1 step = 0.75 dB", 127, &tracker::Operator::tl},
    {"Key scaling", "KS: faster envelopes for higher notes", 3, &tracker::Operator::ks},
    {"Multiple", "MUL: frequency multiple (0 = 1/2)", 15, &tracker::Operator::mul},
    {"Detune 1", "DT1: small detune (4-7 negative)", 7, &tracker::Operator::dt1},
    {"Detune 2", "DT2: coarse detune (inharmonic)", 3, &tracker::Operator::dt2},
    {"LFO volume", "AMS-EN: the LFO changes this operator's level", 1, &tracker::Operator::am},
};

// Diagram positions of M1, C1, M2, C2 per connection, and links (from box, to box).
struct Diagram {
    float pos[4][2];
    int links[3][2];
    int link_count;
};
Diagram const DIAGRAMS[8] = {
    {{{0, 1}, {1.5f, 1}, {3, 1}, {4.5f, 1}}, {{0, 1}, {1, 2}, {2, 3}}, 3},
    {{{0, 0}, {0, 2}, {1.5f, 1}, {3, 1}}, {{0, 2}, {1, 2}, {2, 3}}, 3},
    {{{1.5f, 0}, {0, 2}, {1.5f, 2}, {3, 1}}, {{0, 3}, {1, 2}, {2, 3}}, 3},
    {{{0, 0}, {1.5f, 0}, {1.5f, 2}, {3, 1}}, {{0, 1}, {1, 3}, {2, 3}}, 3},
    {{{0, 0}, {1.5f, 0}, {0, 2}, {1.5f, 2}}, {{0, 1}, {2, 3}, {0, 0}}, 2},
    {{{0, 1}, {1.5f, 0}, {1.5f, 1}, {1.5f, 2}}, {{0, 1}, {0, 2}, {0, 3}}, 3},
    {{{0, 0}, {1.5f, 0}, {1.5f, 1}, {1.5f, 2}}, {{0, 1}, {0, 0}, {0, 0}}, 1},
    {{{0, 0}, {1.5f, 0}, {3, 0}, {4.5f, 0}}, {{0, 0}, {0, 0}, {0, 0}}, 0},
};
char const* const BOX_NAMES[4] = {"M1", "C1", "M2", "C2"};
int const BOX_OPERATOR[4] = {0, 2, 1, 3};

}  // namespace

void App::algorithm_diagram(int connection) {
    float u = unit();
    ImVec2 o = ImGui::GetCursorScreenPos();
    float W = 300 * u, D = W / 7, E = 16 * u;
    ImGui::Dummy(ImVec2(W, 3.4f * E));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    Diagram const& d = DIAGRAMS[connection & 7];
    int carriers = tracker::carrier_mask(connection);
    auto box = [&](int i) { return ImVec2(o.x + d.pos[i][0] * D, o.y + d.pos[i][1] * 1.2f * E); };
    for (int l = 0; l < d.link_count; ++l) {
        ImVec2 a = box(d.links[l][0]), b = box(d.links[l][1]);
        dl->AddLine(ImVec2(a.x + D, a.y + E / 2), ImVec2(b.x, b.y + E / 2), rgb(0xA0A0A0), 1.5f);
    }
    for (int i = 0; i < 4; ++i) {
        ImVec2 a = box(i);
        bool carrier = carriers & (1 << BOX_OPERATOR[i]);
        dl->AddRectFilled(a, ImVec2(a.x + D, a.y + E), carrier ? rgb(0x3C783C) : rgb(0x3C466E), 3.0f);
        dl->AddText(ImVec2(a.x + 4, a.y + (E - ImGui::GetTextLineHeight()) / 2), IM_COL32_WHITE, BOX_NAMES[i]);
        if (carrier) dl->AddLine(ImVec2(a.x + D, a.y + E / 2), ImVec2(o.x + 6.2f * D, a.y + E / 2), rgb(0x5AA05A), 1.0f);
    }
    dl->AddText(ImVec2(o.x + 6.25f * D, o.y + 1.7f * E - ImGui::GetTextLineHeight() / 2), rgb(0xC8C8C8), "out");
}

void clamp_envelope(tracker::Envelope& env, int length) {
    if (length != int(env.values.size()))
        env.values.resize(size_t(std::clamp(length, 0, tracker::MAX_ENVELOPE_STEPS)), 0);
    env.rate = std::clamp(env.rate, 1, tracker::MAX_ENVELOPE_RATE);
    int last = int(env.values.size()) - 1;
    env.loop = env.loop < 0 ? -1 : std::min(env.loop, last);
    env.release = env.release < 0 ? -1 : std::min(env.release, last);
}

void App::envelope_editor(char const* text, tracker::Envelope& env, int lo, int hi) {
    float u = unit();
    ImGui::PushID(text);
    // The switch with its long label on a line of its own, the fields below with their labels
    // before them, wrapping when the window is narrow.
    ImGui::Checkbox(text, &env.on);
    int length = int(env.values.size());
    int last = length - 1;
    labelled("Length", 90 * u, true);
    input_int("##length", &length, 0, tracker::MAX_ENVELOPE_STEPS, 1, 8);
    labelled("Rate", 80 * u);
    input_int("##rate", &env.rate, 1, tracker::MAX_ENVELOPE_RATE, 1, 1);
    labelled("Loop", 80 * u);
    input_int("##loop", &env.loop, -1, last, 1, 1);
    labelled("Release", 80 * u);
    input_int("##release", &env.release, -1, last, 1, 1);
    clamp_envelope(env, length);

    float W = ImGui::GetContentRegionAvail().x, H = 70 * u;
    ImVec2 o = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("bars", ImVec2(std::max(W, 1.0f), H));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(o, ImVec2(o.x + W, o.y + H), rgb(0x19191E));
    float range = float(hi - lo), zero = o.y + H * float(hi) / range;
    dl->AddLine(ImVec2(o.x, zero), ImVec2(o.x + W, zero), rgb(0x464646), 1.0f);
    float B = W / float(std::max<size_t>(1, env.values.size()));
    for (size_t i = 0; i < env.values.size(); ++i) {
        // A value past the graph's range (a file keeps any) reaches its edge; the tooltip says it.
        float y = std::clamp(o.y + float(hi - env.values[i]) * H / range, o.y, o.y + H);
        ImU32 col = int(i) == env.loop ? rgb(0xF0C850) : int(i) == env.release ? rgb(0xF06E6E) : rgb(0x64AAF0);
        dl->AddRectFilled(ImVec2(o.x + float(i) * B + 1, std::min(zero, y)),
                          ImVec2(o.x + float(i + 1) * B - 1, std::max(zero, y)), col);
    }
    if (ImGui::IsItemActive() && !env.values.empty()) {
        ImVec2 m = ImGui::GetIO().MousePos;
        int index = std::clamp(int((m.x - o.x) / B), 0, int(env.values.size()) - 1);
        int v = std::clamp(int(std::lround(float(hi) - (m.y - o.y) / H * range)), lo, hi);
        if (env.values[size_t(index)] != v) env.values[size_t(index)] = s16(v);
    }
    if (ImGui::IsItemHovered()) {
        std::string step;
        if (!env.values.empty()) {
            int index = std::clamp(int((ImGui::GetIO().MousePos.x - o.x) / B), 0, int(env.values.size()) - 1);
            step = format("\nStep %d: %d", index, env.values[size_t(index)]);
        }
        ImGui::SetTooltip("Draw the values with the mouse. Yellow: loop start, red: release.\n%s%s", text,
                          step.c_str());
    }
    ImGui::PopID();
}

void App::piano() {
    float W = ImGui::GetContentRegionAvail().x, H = 46 * unit();
    ImVec2 o = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("piano", ImVec2(std::max(W, 1.0f), H));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float K = W / 15;
    int const WHITE[7] = {0, 2, 4, 5, 7, 9, 11};
    auto semitone = [&](int i) { return WHITE[i % 7] + 12 * (i / 7); };
    for (int i = 0; i < 15; ++i)
        dl->AddRectFilled(ImVec2(o.x + float(i) * K, o.y), ImVec2(o.x + float(i + 1) * K - 1, o.y + H), rgb(0xE6E6E6));
    for (int i = 0; i < 14; ++i) {
        int s = semitone(i) % 12;
        if (s == 4 || s == 11) continue;
        dl->AddRectFilled(ImVec2(o.x + (float(i) + 0.65f) * K, o.y), ImVec2(o.x + (float(i) + 1.35f) * K, o.y + 0.6f * H),
                          rgb(0x1E1E1E));
    }
    if (ImGui::IsItemActivated()) {
        ImVec2 m = ImGui::GetIO().MousePos;
        int key = -1;
        for (int i = 0; i < 15; ++i)
            if (m.x >= o.x + float(i) * K && m.x < o.x + float(i + 1) * K) key = semitone(i);
        for (int i = 0; i < 14; ++i) {
            int s = semitone(i) % 12;
            if (s == 4 || s == 11) continue;
            if (m.x >= o.x + (float(i) + 0.65f) * K && m.x < o.x + (float(i) + 1.35f) * K && m.y < o.y + 0.6f * H)
                key = semitone(i) + 1;
        }
        if (key >= 0) {
            down_note = std::clamp(key + 12 * octave + 1, 1, 96);
            down_note_channel = cur_channel < tracker::FM_CHANNELS ? cur_channel : 0;
            player.note_on(down_note_channel, u8(down_note), cur_instrument, 0xFF);
        }
    }
    if (ImGui::IsItemDeactivated() && down_note != -1) {
        player.note_off(down_note_channel);
        down_note = -1;
    }
}

void App::draw_instrument_editor() {
    float u = unit();
    // First opened over the pattern, beside the order and instrument lists (or below their tabs),
    // which stay in reach of a click, and above the status line.
    ImVec2 room(pattern_room[1].x - pattern_room[0].x, pattern_room[1].y - pattern_room[0].y);
    ImGui::SetNextWindowPos(pattern_room[0], ImGuiCond_FirstUseEver);
    float lines = 6 * ImGui::GetFrameHeightWithSpacing();  // the least worth opening at
    first_use_size(std::min(640 * u, std::max(room.x, 320 * u)), std::min(640 * u, std::max(room.y, lines)));
    bool open = ImGui::Begin(INSTRUMENT_EDITOR, &show_instrument_editor);
    editor_window = ImGui::GetCurrentWindow();
    keep_inside(menu_bottom);
    if (!open) {
        ImGui::End();
        return;
    }
    if (song.instruments.empty()) {
        ImGui::TextUnformatted("No instruments.");
        ImGui::End();
        return;
    }
    int count = int(song.instruments.size());
    cur_instrument = std::clamp(cur_instrument, 1, count);
    int edited = cur_instrument;
    Instrument& ins = song.instruments[size_t(edited - 1)];
    Instrument before = ins;
    ImGui::SetNextItemWidth(110 * u);
    input_int("##insnum", &cur_instrument, 1, count, 1, 1);
    // Pairs of fields share a line while it is wide enough.
    labelled("Name", 260 * u);
    char name[96];
    std::snprintf(name, sizeof name, "%s", ins.name.c_str());
    if (ImGui::InputText("##name", name, sizeof name)) ins.name = name;
    if (!ins.origin.empty()) {
        std::string origin = "(" + ins.origin + ")";
        same_line_if_fits(ImGui::CalcTextSize(origin.c_str()).x);
        ImGui::TextDisabled("%s", origin.c_str());
    }
    int kind = ins.kind;
    if (ImGui::RadioButton("FM", kind == 0)) ins.kind = 0;
    ImGui::SameLine();
    if (ImGui::RadioButton("Speech", kind == 1)) ins.kind = 1;
    if (ins.kind == 1) {
        ImGui::SetNextItemWidth(120 * u);
        input_int("Phrase", &ins.speech, 0, std::max(0, int(player.phrases.size()) - 1), 1, 1);
        if (player.phrases.empty()) {
            text_disabled_wrapped("Speech phrases come from the game's ROMs, which are not loaded.");
        } else {
            ImGui::SameLine();
            if (ImGui::Button("Say it")) player.say(ins.speech);
            if (size_t(ins.speech) < game_sounds.phrase_names.size()) {
                ImGui::SameLine();
                ImGui::Text("\"%s\"", game_sounds.phrase_names[size_t(ins.speech)].c_str());
            } else if (size_t(ins.speech) >= player.phrases.size()) {
                ImGui::SameLine();
                ImGui::TextDisabled("(not one of the game's %d phrases)", int(player.phrases.size()));
            }
        }
        ImGui::TextWrapped("Use speech instruments in the last channel (Speech): any note says the phrase.");
    } else {
        auto slider = [&](char const* text, u8& v, int lo, int hi, float width, char const* format = "%d") {
            int x = v;
            ImGui::SetNextItemWidth(width * u);
            if (slider_int(text, &x, lo, hi, format)) v = u8(x);
        };
        ImGui::SeparatorText("Voice");
        slider("Connection", ins.con, 0, 7, 150);
        tooltip("The algorithm: how the four operators modulate each other.\nGreen boxes are heard (carriers), "
                "blue ones shape the sound (modulators).");
        same_line_if_fits(field_width(120 * u, "Feedback"));
        slider("Feedback", ins.fb, 0, 7, 120);
        tooltip("M1 modulating itself: 0 pure, 7 noisy");
        algorithm_diagram(ins.con);
        slider("LFO pitch sens.", ins.pms, 0, 7, 100);
        same_line_if_fits(field_width(100 * u, "LFO volume sens."));
        slider("LFO volume sens.", ins.ams, 0, 3, 100);
        slider("Volume", ins.volume, 0, 127, 100, "%02X");
        same_line_if_fits(field_width(100 * u, "Output"));
        char const* outputs[] = {"off", "left", "right", "both"};
        int pan = std::clamp(int(ins.pan), 0, 3);
        ImGui::SetNextItemWidth(100 * u);
        if (ImGui::Combo("Output", &pan, outputs, 4)) ins.pan = u8(pan);
        int tr = ins.transpose, fine = ins.fine;
        ImGui::SetNextItemWidth(100 * u);
        if (slider_int("Transpose", &tr, -48, 48)) ins.transpose = s8(tr);
        same_line_if_fits(field_width(100 * u, "Fine tune"));
        ImGui::SetNextItemWidth(100 * u);
        if (slider_int("Fine tune", &fine, -64, 63)) ins.fine = s8(fine);
        tooltip("Key fraction: 64 = one semitone");
        ImGui::SetNextItemWidth(100 * u);
        slider_int("Release delay", &ins.release, 0, 255);
        tooltip("Ticks between a note off and the key release");

        ImGui::SeparatorText("Operators");
        int carriers = ins.carriers();
        if (ImGui::BeginTable("ops", 5, ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchSame)) {
            ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, 110 * u);
            for (int i = 0; i < 4; ++i) ImGui::TableSetupColumn(format("##op%d", i).c_str());
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextDisabled("operator");
            char const* names[4] = {"M1", "M2", "C1", "C2"};
            for (int i = 0; i < 4; ++i) {
                ImGui::TableNextColumn();
                bool heard = carriers & (1 << i);
                ImGui::TextColored(heard ? ImVec4(0.5f, 0.9f, 0.5f, 1) : ImVec4(0.6f, 0.7f, 1.0f, 1), "%s %s",
                                   names[i], heard ? "(heard)" : "(mod)");
            }
            for (int r = 0; r < int(std::size(OP_ROWS)); ++r) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(OP_ROWS[r].label);
                tooltip(OP_ROWS[r].tip);
                for (int i = 0; i < 4; ++i) {
                    ImGui::TableNextColumn();
                    ImGui::PushID(r + 100 * i);
                    ImGui::SetNextItemWidth(-FLT_MIN);
                    u8& field = ins.ops[size_t(i)].*OP_ROWS[r].field;
                    int v = field;
                    if (slider_int("##p", &v, 0, OP_ROWS[r].max)) field = u8(v);
                    ImGui::PopID();
                }
            }
            ImGui::EndTable();
        }
        ImGui::SeparatorText("Envelopes (per tick)");
        envelope_editor("Volume envelope (attenuation, 0.75 dB steps)", ins.volenv, 0, 127);
        envelope_editor("Pitch envelope (1/64 semitones)", ins.pitchenv, -256, 256);
    }
    ImGui::SeparatorText("Try it");
    text_disabled_wrapped("Click the keys, or play the piano keys of your keyboard while this window has focus.");
    piano();
    // One frame's change is one step, merged into the last while it stays on this instrument.
    if (!(song.instruments[size_t(edited - 1)] == before)) {
        int shown = cur_instrument;
        cur_instrument = edited;
        instrument_undo(before);
        cur_instrument = shown;
    }
    ImGui::End();
}

// ---- help, about, the question ----

void App::draw_help() {
    float u = unit();
    first_use_size(760 * u, 640 * u);
    bool open = ImGui::Begin("Keyboard and effects reference (F1)", &show_help);
    keep_inside(menu_bottom);
    if (!open) {
        ImGui::End();
        return;
    }
    ImVec4 key_col(1, 0.85f, 0.4f, 1);
    auto keys_table = [&](char const* id, KeyHelp const* rows, int n) {
        if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) return;
        // The keys column holds its longest line whole; the descriptions wrap.
        float keys_w = 0;
        for (int i = 0; i < n; ++i) keys_w = std::max(keys_w, ImGui::CalcTextSize(rows[i].keys).x);
        ImGui::TableSetupColumn("Keys", ImGuiTableColumnFlags_WidthFixed, keys_w);
        ImGui::TableSetupColumn("What it does");
        ImGui::TableHeadersRow();
        for (int i = 0; i < n; ++i) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextColored(key_col, "%s", rows[i].keys);
            ImGui::TableNextColumn();
            ImGui::TextWrapped("%s", rows[i].what);
        }
        ImGui::EndTable();
    };
    if (ImGui::BeginTabBar("helptabs")) {
        if (ImGui::BeginTabItem("General")) {
            keys_table("g", KEYS_GENERAL, KEYS_GENERAL_COUNT);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Pattern editor")) {
            keys_table("p", KEYS_PATTERN, KEYS_PATTERN_COUNT);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Effects")) {
            ImGui::TextWrapped("A cell is: note, instrument (hex), volume and two effects (letter + hex value). "
                               "Volume 7F is the instrument's own level, lower is quieter and 80-FE louder (one "
                               "step is 0.75 dB). An effect value of 00 continues the last value for D, E, F, G, "
                               "H, J, Q, R.");
            ImGui::TextWrapped("The delay column (Ctrl+D shows it, after the volume) starts the whole cell later in "
                               "its row: 40 is a quarter of the row, 80 half, C0 three quarters. With it hidden, a "
                               "small mark after the note shows a delay. Song > Rows per beat uses it to keep "
                               "every note's moment on fewer rows.");
            if (ImGui::BeginTable("fx", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
                ImGui::TableSetupColumn("Effect", ImGuiTableColumnFlags_WidthFixed, 60 * u);
                ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthFixed, 50 * u);
                ImGui::TableSetupColumn("What it does");
                ImGui::TableHeadersRow();
                for (tracker::EffectInfo const& e : tracker::EFFECTS) {
                    ImGui::TableNextRow();
                    ImGui::TableNextColumn();
                    ImGui::TextColored(ImVec4(1, 0.75f, 0.35f, 1), "%c", e.letter);
                    ImGui::TableNextColumn();
                    ImGui::TextUnformatted(e.value);
                    ImGui::TableNextColumn();
                    ImGui::TextWrapped("%s", e.help);
                }
                ImGui::EndTable();
            }
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Getting started")) {
            ImGui::TextWrapped(
                "1. Pick an instrument on the left (or import the game's: File > Game songs and instruments).\n"
                "2. Press Esc for edit mode (red border), then play notes on the keyboard: the bottom letter row is "
                "one octave (Z = C), the top row the next. F9 / F10 change the octave.\n"
                "3. Move with the arrows. In the volume and effect fields type hex digits; in an effect's first "
                "character type its letter (see Effects).\n"
                "4. Space plays the song from the current pattern, F6 loops the pattern, F8 stops.\n"
                "5. Add patterns with New / Clone in the order list; the song plays the order list from the top.\n"
                "6. BPM and Speed set the tempo; Song > Properties sets the title and the beat highlight.\n"
                "7. Ctrl+S saves the song (.kyxsong, a text file); File > Export WAV renders it.\n"
                "8. Notes going by too fast to follow? Song > Rows per beat (Ctrl+R) lays the song out on fewer "
                "rows: it scrolls slower and sounds exactly the same.");
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
}

void App::draw_about() {
    bool open = ImGui::Begin("About", &show_about, ImGuiWindowFlags_AlwaysAutoResize);
    keep_inside(menu_bottom);
    if (open) {
        ImGui::TextUnformatted("trackerkyx - music tracker for the Kyxride native port");
        ImGui::TextUnformatted("Plays on the game's sound chips: YM2151 (ymfm, BSD-3-Clause) and TMS5220.");
        ImGui::TextUnformatted("UI: Dear ImGui (MIT), SDL3 (zlib).");
    }
    ImGui::End();
}

namespace {

// A modal question with its answers in a row, opened in the frame `request` is set: the answer
// clicked (its index), or -1. Escape answers as the last one, Cancel, does. `showing`, when
// given, learns whether the question is open.
int question(KeyRouting const& keys, char const* title, bool& request, std::string const& text,
             std::vector<char const*> const& answers, bool* showing = nullptr) {
    if (request) {
        ImGui::OpenPopup(title);
        request = false;
    }
    if (keys.cancelled(title)) return int(answers.size()) - 1;
    int answer = -1;
    bool const open = ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    if (showing) *showing = open;
    if (open) {
        ImGui::TextUnformatted(text.c_str());
        for (size_t i = 0; i < answers.size(); ++i) {
            if (i) ImGui::SameLine();
            if (ImGui::Button(answers[i])) answer = int(i);
        }
        if (answer >= 0) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    return answer;
}

}  // namespace

void App::draw_unsaved() {
    int answer =
        question(keys, "Unsaved changes", confirm_open, "The song has unsaved changes.", {"Save", "Discard", "Cancel"});
    if (answer >= 0) answer_unsaved(answer);
}

void App::draw_save_question() {
    if (pending_save.kind == 0) return;
    std::vector<SaveAnswer> const answers = pending_save.check.answers();
    std::vector<char const*> labels;
    for (SaveAnswer a : answers) labels.push_back(save_answer_label(a));
    bool const changed = pending_save.check.ask == SaveCheck::changed;
    std::string const title = std::string(changed ? "File changed" : "File exists") + "###Save over a file";
    bool showing = false;
    int const answer =
        question(keys, title.c_str(), save_question_open, pending_save.check.question, labels, &showing);
    if (answer >= 0)
        answer_save(answers[size_t(answer)]);
    else if (!showing)
        answer_save(SaveAnswer::cancel);  // closed unanswered
}

void App::draw_export_question() {
    std::string text = export_job ? "The WAV export to " + export_job->path + " is still running."
                                  : std::string("The WAV export has finished.");
    int answer = question(keys, "Export running", export_question_open, text,
                          {"Finish it, then quit", "Stop it and quit", "Cancel"});
    if (answer >= 0) answer_export(answer);
}

// ---- song properties, rows per beat, the game import ----

void App::draw_song_properties() {
    float u = unit();
    first_use_size(480 * u, 0);
    bool open = ImGui::Begin("Song properties", &show_song);
    keep_inside(menu_bottom);
    if (!open) {
        ImGui::End();
        return;
    }
    auto text_field = [&](char const* name, std::string& value) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s", value.c_str());
        if (ImGui::InputText(name, buf, sizeof buf)) {
            value = buf;
            modified = true;
        }
    };
    text_field("Title", song.title);
    text_field("Author", song.author);
    text_field("Comment", song.comment);
    // Pairs of fields share a line while it is wide enough.
    ImGui::SetNextItemWidth(100 * u);
    if (input_int("Rows per beat", &song.highlight_beat, 1, 256, 1, 100)) modified = true;
    tooltip("How many rows (at the song's speed) make a beat: for the highlight and the BPM.\nTo lay the song "
            "out on fewer or more rows with the same sound: Song > Rows per beat (Ctrl+R).");
    same_line_if_fits(field_width(100 * u, "Rows per bar"));
    ImGui::SetNextItemWidth(100 * u);
    if (input_int("Rows per bar", &song.highlight_bar, 1, 1024, 1, 100)) modified = true;
    ImGui::SeparatorText("Timing");
    int speed = song.speed, tempo = song.tempo;
    ImGui::SetNextItemWidth(120 * u);
    if (enter_int("Speed (units per row)", &speed, 1, tracker::MAX_ROW_LENGTH, 1, 16)) {
        song_undo("speed");
        song.speed = speed;
    }
    same_line_if_fits(field_width(120 * u, "Tempo (units per tick)"));
    ImGui::SetNextItemWidth(120 * u);
    if (enter_int("Tempo (units per tick)", &tempo, 1, tracker::MAX_TEMPO, 1, 1)) {
        song_undo("tempo");
        song.tempo = tempo;
    }
    ImGui::TextDisabled("A row lasts speed / tempo ticks (%.2f).", double(song.speed) / double(std::max(1, song.tempo)));
    double hz = tracker::CLOCK_HZ / song.tick_cycles;
    ImGui::SetNextItemWidth(120 * u);
    if (enter_double("Tick rate (Hz)", &hz, -DBL_MAX, DBL_MAX, "%.3f"))
        set_tick_rate(hz);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Ticks per second. The game's sound program runs its music at about %.1f Hz.",
                          240.0124212149658);
    clamp_cursor();
    Pattern& p = cur_pattern();
    int rows = p.rows, row_length = p.speed;
    ImGui::SetNextItemWidth(100 * u);
    if (enter_int("Rows in this pattern", &rows, 1, 256, 1, 16)) {
        pattern_undo("pattern length");
        cur_pattern().resize(rows);
        clamp_cursor();
    }
    same_line_if_fits(field_width(120 * u, "Row length of this pattern"));
    ImGui::SetNextItemWidth(120 * u);
    if (enter_int("Row length of this pattern", &row_length, 0, tracker::MAX_ROW_LENGTH, 1, 16)) {
        pattern_undo("pattern row length");
        cur_pattern().speed = row_length;
    }
    tooltip("Units per row while this pattern plays (it sets the speed when it starts).\n0: the speed goes on as "
            "it is (the song's speed, or the last A effect).");
    if (ImGui::Button("Double length")) double_pattern();
    ImGui::SameLine();
    if (ImGui::Button("Halve length")) halve_pattern();
    bool loops = song.restart >= 0;
    if (ImGui::Checkbox("The song loops", &loops)) {
        song_undo("loop");
        song.restart = loops ? 0 : -1;
    }
    tooltip("Off: playback stops at the end of the order list.\nOn: it goes on at the order position marked "
            "(loop) (right-click an order).");
    same_line_if_fits(check_width("Game mode"));
    if (ImGui::Checkbox("Game mode", &song.game)) modified = true;
    tooltip("Play notes the way the game's sound program does: each note is released two ticks before the\nnext "
            "note or rest (===) in its channel, L ties notes, S10 is staccato; fine tune (K), expression (Z) "
            "and\npanning (P) take effect from the next note; a new instrument stops the sounding note.\nSongs "
            "imported from the game use it.");
    ImGui::SeparatorText("Global LFO and noise at the start");
    auto lfo_slider = [&](char const* name, u8& v, int hi) {
        int x = v;
        if (slider_int(name, &x, 0, hi, "%d")) {
            v = u8(x);
            modified = true;
        }
    };
    lfo_slider("LFO frequency", song.lfo.freq, 255);
    lfo_slider("LFO pitch depth", song.lfo.pmd, 127);
    lfo_slider("LFO volume depth", song.lfo.amd, 127);
    char const* waves[] = {"saw", "square", "triangle", "noise"};
    int wave = std::clamp(int(song.lfo.wave), 0, 3);
    if (ImGui::Combo("LFO waveform", &wave, waves, 4)) {
        song.lfo.wave = u8(wave);
        modified = true;
    }
    ImGui::End();
}

void App::draw_spread() {
    float u = unit();
    // The window fits its contents, the reply included, with its text wrapped at the width it
    // has at first use.
    ImGuiStyle const& style = ImGui::GetStyle();
    float wrap = std::min(520 * u, room_for(ImGui::GetMainViewport()->WorkSize.x)) - 2 * style.WindowPadding.x;
    bool open = ImGui::Begin("Rows per beat", &show_spread, ImGuiWindowFlags_AlwaysAutoResize);
    keep_inside(menu_bottom);
    if (!open) {
        ImGui::End();
        return;
    }
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::TextWrapped("Lay the song out on fewer rows, so it scrolls slower and is easier to follow, or on more, "
                       "for finer notes. It sounds exactly the same: every note keeps its moment. A note that "
                       "falls between rows gets a delay (the delay column, in 256ths of a row), and a pattern with "
                       "a fast run keeps finer rows. Ctrl+Z undoes it.");
    clamp_cursor();
    Pattern const& p = cur_pattern();
    ImGui::Text("This pattern: %d rows per beat, %d rows.", tracker::beat_rows(song, p), p.rows);
    static int const choices[] = {2, 4, 8, 16};
    for (int i = 0; i < 4; ++i) {
        if (i) same_line_if_fits(100 * u);
        if (ImGui::Button(format("%d per beat", choices[i]).c_str(), ImVec2(100 * u, 0))) spread_rows(choices[i]);
    }
    if (ImGui::Button("As fine as the notes need")) spread_rows(0);
    tooltip("One row length for the whole song, without delays: every note on a row\n(the layout of an import "
            "with 'as fine as the notes need')");
    if (!spread_message.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.75f, 0.9f, 1, 1));
        ImGui::TextWrapped("%s", spread_message.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::PopTextWrapPos();
    ImGui::End();
}

void App::draw_import() {
    float u = unit();
    first_use_size(620 * u, 520 * u);
    bool open = ImGui::Begin("Game songs and instruments", &show_import);
    keep_inside(menu_bottom);
    if (!open) {
        ImGui::End();
        return;
    }
    ImGui::TextWrapped("Read from your ROM files. Importing a song replaces the current song (in game mode, with "
                       "the game's voices as its instruments); adding instruments appends them to its instrument "
                       "list.");
    if (!import_notes.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.8f, 0.4f, 1));
        ImGui::TextWrapped("Notes on the last import:\n%s", import_notes.c_str());
        ImGui::PopStyleColor();
    }
    if (ImGui::BeginTabBar("imp")) {
        if (ImGui::BeginTabItem("Songs")) {
            static char const* const names[] = {"4 rows per beat", "8 rows per beat", "16 rows per beat",
                                                "as fine as the notes need"};
            static int const choices[] = {4, 8, 16, 0};
            int current = 0;
            for (int i = 0; i < 4; ++i)
                if (choices[i] == import_rows) current = i;
            label("Rows:");
            ImGui::SetNextItemWidth(220 * u);
            if (ImGui::Combo("##rows", &current, names, 4)) {
                import_rows = choices[current];
                save_settings();
            }
            tooltip("Fewer rows per beat: the song scrolls slower and is easier to follow; it sounds the same.\n"
                    "Notes that fall between rows get a delay (the delay column), and bars with fast runs keep\n"
                    "finer rows. 'As fine as the notes need' puts the whole song on one row length without "
                    "delays\n(many more rows for most songs). Song > Rows per beat changes it later.");
            std::vector<tracker::GameSongInfo> const songs = game_sounds.songs;
            for (size_t i = 0; i < songs.size(); ++i) {
                tracker::GameSongInfo const& s = songs[i];
                ImGui::PushID(int(i));
                float x0 = ImGui::GetCursorPosX();
                ImGui::Text("command %02X  %-22s %d channel%s", s.command, s.name.c_str(), s.tracks,
                            s.tracks == 1 ? "" : "s");
                ImGui::SameLine(x0 + 420 * u);
                if (ImGui::SmallButton("Import")) import_game_song(s);
                ImGui::PopID();
            }
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Instruments")) {
            if (ImGui::Button("Add all to the song")) add_game_voices();
            for (size_t k = 0; k < game_sounds.voices.size(); ++k) {
                Instrument const& v = game_sounds.voices[k];
                ImGui::PushID(int(k));
                if (ImGui::SmallButton("Add")) add_game_voice(k);
                ImGui::SameLine();
                ImGui::SmallButton("Hear");
                // Sounds while held, like the piano.
                if (ImGui::IsItemActivated()) {
                    hear_channel = cur_channel < tracker::FM_CHANNELS ? cur_channel : 0;
                    player.note_on(hear_channel, u8(12 * octave + 1), v, 0xFF);
                }
                if (ImGui::IsItemDeactivated() && hear_channel >= 0) {
                    player.note_off(hear_channel);
                    hear_channel = -1;
                }
                ImGui::SameLine();
                ImGui::Text("%s  (connection %d)", v.name.c_str(), v.con);
                ImGui::PopID();
            }
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Speech")) {
            if (ImGui::Button("Add speech instruments to the song")) add_speech_instruments();
            for (size_t k = 0; k < player.phrases.size(); ++k) {
                ImGui::PushID(int(k));
                if (ImGui::SmallButton("Say")) player.say(int(k));
                ImGui::SameLine();
                ImGui::Text("%2d  %s", int(k), k < game_sounds.phrase_names.size() ? game_sounds.phrase_names[k].c_str() : "");
                ImGui::PopID();
            }
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
}

}  // namespace trackerkyx
