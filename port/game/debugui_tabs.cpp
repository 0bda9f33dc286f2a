// The debug menu's tabs that look at and change the running game.
#include "game/audio_out.h"
#include "game/debugui.h"
#include "game/enter_fields.h"
#include "game/number_fields.h"
#include "game/run_control.h"
#include "game/uiscale.h"
#include "runtime/logic.h"
#include "runtime/nativemachine.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Reads a little-endian word as signed, so the bytes FF FF give -1. Both addresses wrap within the
// 4 KB of RAM, which keeps a read at 0xFFF inside the array.
s16 sword(u8 const* ram, unsigned a) { return static_cast<s16>(ram[a & 0xFFF] | ram[(a + 1) & 0xFFF] << 8); }
// The same read without the sign, for counters such as the score, where FF FF means 65535.
u16 uword(u8 const* ram, unsigned a) { return static_cast<u16>(ram[a & 0xFFF] | ram[(a + 1) & 0xFFF] << 8); }
// Stores the low byte first, matching uword. Unlike the readers it does not wrap the address, so a
// must be at most 0xFFE.
void put_word(u8* ram, unsigned a, unsigned v) {
    ram[a] = static_cast<u8>(v);
    ram[a + 1] = static_cast<u8>(v >> 8);
}

// The format must take exactly one int. Output beyond 15 characters is cut off by snprintf.
std::string num(char const* format, int v) {
    char text[16];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

constexpr float SIZES[7] = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f, 2.5f};

}  // namespace

// The buttons only set fields of run, such as reset_request and step_frames; nothing here steps or
// resets the machine itself. Widths are multiplied by k, the font size relative to 13 pixels, so
// that they grow with the menu.
void DebugUI::tab_game(NativeMachine& m, RunControl& run, AudioOut const& audio, double fps) {
    Board& b = m.board;
    float k = ImGui::GetFontSize() / 13.0f;
    int level = b.main_ram[0x0F59];
    // The level comes straight from game RAM and can hold any byte, so the name table is indexed
    // only up to 7.
    ImGui::TextWrapped("%.1f fps   frame %llu   level %d (%s)", fps, static_cast<unsigned long long>(b.frame_number),
                       level, level <= 7 ? LEVELS[level] : "?");
    ImGui::Checkbox("Pause (P)", &run.paused);
    same_line_if_fits(button_width("Step 1 frame"));
    // Stepping makes sense only from a standstill, so both step buttons are greyed out until the
    // pause box is set.
    ImGui::BeginDisabled(!run.paused);
    if (ImGui::Button("Step 1 frame")) run.step_frames = 1;
    same_line_if_fits(button_width("Step 10"));
    if (ImGui::Button("Step 10")) run.step_frames = 10;
    ImGui::EndDisabled();
    ImGui::SetNextItemWidth(field_width_for(200 * k, "Game speed"));
    // On a logarithmic scale the slow speeds get as much travel as the fast ones: 0.1 to 0.4 takes
    // the same distance as 1 to 4.
    slider_float("Game speed", &run.speed, 0.1f, 4.0f, "%.2fx", ImGuiSliderFlags_Logarithmic);
    same_line_if_fits(button_width("1x"));
    if (ImGui::SmallButton("1x")) run.speed = 1.0f;
    if (ImGui::Button("Reset machine (F3)")) run.reset_request = true;
    same_line_if_fits(button_width("Controls... (F4)"));
    if (ImGui::Button("Controls... (F4)")) run.controls_open = true;
    char preview[16];
    std::snprintf(preview, sizeof preview, "%d%%", static_cast<int>(std::lround(menu_scale * 100)));
    ImGui::SetNextItemWidth(90 * k);
    if (ImGui::BeginCombo("Menu size", preview)) {
        for (float s : SIZES) {
            char label[16];
            std::snprintf(label, sizeof label, "%d%%", static_cast<int>(std::lround(s * 100)));
            // The size in force is matched with a tolerance because it is a float that need not
            // equal a table entry exactly.
            if (ImGui::Selectable(label, std::fabs(s - menu_scale) < 0.01f)) choose_menu_size(s);
        }
        ImGui::EndCombo();
    }
    if (!level_mods.empty()) {
        ImGui::SeparatorText("Level mods");
        ImGui::TextWrapped("%s", level_mods.c_str());
    }
    ImGui::SeparatorText("Layers");
    ImGui::Checkbox("Hide playfield", &b.hide_playfield);
    same_line_if_fits(check_width("Hide sprites"));
    ImGui::Checkbox("Hide sprites", &b.hide_sprites);
    same_line_if_fits(check_width("Hide text"));
    ImGui::Checkbox("Hide text", &b.hide_text);
    ImGui::SeparatorText("Video");
    ImGui::TextWrapped("scroll x %04X  y %04X   tile banks %d / %d", b.hscroll, b.vscroll, b.tile_banks[0],
                       b.tile_banks[1]);
    ImGui::SeparatorText("Audio");
    // The minimum is shown as 0 until a frame has been counted, since min_ms says nothing before
    // then.
    ImGui::TextWrapped("queue: mean %.1f ms, min %.1f ms, ran dry %llu times, dropped %llu", audio.mean_ms(),
                       audio.frames ? audio.min_ms : 0.0, static_cast<unsigned long long>(audio.dry),
                       static_cast<unsigned long long>(audio.dropped));
    ImGui::SeparatorText("Keys");
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    flow_text("Tab debug menu   F4 controls   F1 help   P pause   F3 reset", "   ");
    flow_text("F2 service mode   F11 fullscreen   Esc release mouse / quit", "   ");
    ImGui::PopStyleColor();
}

// Only sets the switches that draw_sdl_overlays, build_terrain_map and the sprite overlay read.
// The map is rebuilt on each draw, so a new opacity or table shows without further work.
void DebugUI::tab_overlays(NativeMachine&) {
    float k = ImGui::GetFontSize() / 13.0f;
    ImGui::Checkbox("Sprite boxes and coordinates", &show_sprite_boxes);
    same_line_if_fits(check_width("labels"));
    ImGui::Checkbox("labels", &show_sprite_labels);
    text_disabled_wrapped("Boxes show each hardware sprite: list index (screen x, y).");
    ImGui::Separator();
    ImGui::Checkbox("Terrain height map", &show_terrain);
    ImGui::SetNextItemWidth(field_width_for(200 * k, "opacity"));
    slider_float("opacity", &terrain_opacity, 0.1f, 1.0f, "%.2f");
    ImGui::Checkbox("Show the secondary terrain table instead", &show_secondary_terrain);
    ImGui::TextWrapped("Every playfield tile has a terrain byte: a height level and a slope type. Hover over the "
                       "game to read the value under the mouse.");
    // These colours repeat what height_color returns for level 0, levels 4, 9 and 14, slope type 1
    // and the flag bit. A change there has to be made here too, or the legend no longer matches
    // the map.
    static struct {
        u8 r, g, b;
        char const* label;
    } const LEGEND[6] = {
        {0x00, 0x3C, 0xFF, "below ground"},   {0x00, 0xFF, 0x00, "raised, low"},
        {0xFF, 0xFF, 0x00, "raised, middle"}, {0xFF, 0x00, 0x00, "raised, high"},
        {0xFF, 0x00, 0xFF, "slopes (one colour per slope type)"}, {0xFF, 0x28, 0x28, "flagged tile (bit 7)"},
    };
    for (auto const& l : LEGEND) {
        ImGui::ColorButton(l.label, ImVec4(l.r / 255.0f, l.g / 255.0f, l.b / 255.0f, 1.0f), ImGuiColorEditFlags_NoTooltip,
                           ImVec2(14 * k, 14 * k));
        ImGui::SameLine();
        ImGui::TextWrapped("%s", l.label);
    }
    text_disabled_wrapped("Ground level is left clear.");
}

// Shows slot 0 of the object arrays that tab_objects lists in full, plus single bytes and words of
// the game state. It reads RAM and changes nothing.
void DebugUI::tab_skater(NativeMachine& m) {
    u8 const* ram = m.board.main_ram;
    Inputs const& in = m.board.inputs;
    // Each line breaks between its figures where the tab is too narrow for it, never between a
    // figure's name and its value.
    auto line = [](std::initializer_list<std::string> parts) { flow_parts(parts, "   "); };
    line({"position  x " + num("%6d", sword(ram, 0x06F0)), "y " + num("%6d", sword(ram, 0x0730)),
          "height " + num("%6d", sword(ram, 0x06B0))});
    line({"velocity  x " + num("%6d", sword(ram, 0x04F0)), "y " + num("%6d", sword(ram, 0x0570)),
          "height " + num("%6d", sword(ram, 0x05B0))});
    // A phase byte above 9 has no name in PHASES and is shown with a question mark.
    int phase = ram[0x01EB];
    line({"speed " + num("%d", sword(ram, 0x01B4)),
          "phase " + num("%d", phase) + " (" + (phase <= 9 ? PHASES[phase] : "?") + ")"});
    // The low three bits are the slope and the next four the height level: 2B is level 5, slope 3.
    // The mask keeps lv within the 16 entries of HEIGHTS.
    int t = ram[0x0327], lv = (t >> 3) & 15;
    line({"terrain underfoot " + num("%02X", t), "height level " + num("%d", lv) + " (" + num("%d", HEIGHTS[lv]) + ")",
          "slope " + num("%d", t & 7)});
    line({"vertical acceleration " + num("%d", sword(ram, 0x02EE)), "equipment level " + num("%d", ram[0x025F])});
    ImGui::Separator();
    line({"score " + num("%d", uword(ram, 0x023E)), "cash $" + num("%d", uword(ram, 0x0256)),
          "timer " + num("%d", uword(ram, 0x0254)), "park tickets " + num("%d", ram[0x025B])});
    line({"joystick: rotate count " + num("%d", in.rotary_steps), "center count " + num("%d", in.rotary_center)});
    line({"buttons: jump " + num("%d", in.button2), "kick " + num("%d", in.button1)});
}

void DebugUI::tab_objects(NativeMachine& m) {
    // Static so that the choice survives from one frame to the next; the tab is built anew on each
    // draw.
    static bool all = false;
    u8 const* ram = m.board.main_ram;
    ImGui::Checkbox("Show inactive objects", &all);
    // Columns as wide as their numbers and headers, scrolled sideways where the tab is narrower.
    ImGuiTableFlags flags = ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg |
                            ImGuiTableFlags_SizingFixedFit;
    // When BeginTable returns false there is no table open, and EndTable must not be called.
    if (!ImGui::BeginTable("objs", 9, flags)) return;
    static char const* const HEAD[9] = {"#", "x", "y", "height", "vx", "vy", "vz", "screen x", "screen y"};
    // Start addresses of parallel arrays with one word for each of the 32 slots, so slot 5 has its
    // x at 0x06F0 + 10 = 0x06FA. The order must follow the headings after the first, because the
    // columns are filled by position.
    static unsigned const BASE[8] = {0x06F0, 0x0730, 0x06B0, 0x04F0, 0x0570, 0x05B0, 0x0630, 0x0670};
    ImGui::TableSetupScrollFreeze(0, 1);
    for (char const* h : HEAD) ImGui::TableSetupColumn(h);
    ImGui::TableHeadersRow();
    for (int slot = 0; slot < 32; ++slot) {
        // The byte at 0x0370 + slot is zero for an object that is not in use; its words may still
        // hold old figures.
        if (!all && ram[0x0370 + slot] == 0) continue;
        ImGui::TableNextRow();
        if (slot == 0) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, IM_COL32(0x3C, 0x3C, 0x14, 0xFF));
        ImGui::TableNextColumn();
        ImGui::Text("%d%s", slot, slot == 0 ? " skater" : "");
        for (unsigned base : BASE) {
            ImGui::TableNextColumn();
            ImGui::Text("%d", sword(ram, base + 2 * slot));
        }
    }
    ImGui::EndTable();
}

// The sliders edit members, and apply_physics runs once at the end if one of them moved. The
// percentages scale the game's values, while gravity and kick start speed are given directly.
void DebugUI::tab_physics() {
    ImGui::TextWrapped("These change the game's own physics values while it runs. They reset when the game is restarted.");
    using R = PhysicsRanges;
    bool changed = false;
    // The |= matters: a short-circuiting || would stop calling the later sliders after a change,
    // and they would vanish for that frame.
    changed |= slider_float("Jump power", &jump_power_percent, R::POWER_MIN, R::JUMP_POWER_MAX, "%.0f%%");
    std::vector<u8> const& img = rom.main_rom;
    size_t o = static_cast<size_t>(physics_offset);
    // The launch speeds are read from the image, not worked out from the slider, so they show what
    // is in force. After a change they follow on the next draw, because apply_physics runs below.
    // The size check keeps the reads inside the image.
    if (img.size() >= o + 0x20)
        text_disabled_wrapped("  launch speed %d / %d / %d / %d by equipment level (max 255)", img[o], img[o + 1],
                              img[o + 2], img[o + 3]);
    changed |= slider_int("Gravity", &gravity, R::GRAVITY_MIN, R::GRAVITY_MAX);
    text_disabled_wrapped("  height speed lost per frame in the air (game: 12); lower = higher, longer jumps");
    changed |= slider_float("Kick power", &kick_power_percent, R::POWER_MIN, R::KICK_POWER_MAX, "%.0f%%");
    changed |= slider_float("Top speed", &top_speed_percent, R::POWER_MIN, R::TOP_SPEED_MAX, "%.0f%%");
    changed |= slider_int("Kick start speed", &kick_start_speed, R::KICK_START_MIN, R::KICK_START_MAX);
    text_disabled_wrapped("  speed after a kick from standstill (game: 384)");
    if (ImGui::Button("Restore the game's values")) {
        jump_power_percent = kick_power_percent = top_speed_percent = 100;
        gravity = 12;
        kick_start_speed = 384;
        changed = true;
    }
    if (changed) apply_physics();
}

// Only records the value to hold; RAM is not written here. A timer under 20 is replaced by 124, so
// freezing at 7 holds 124 while freezing at 80 holds 80. Switching off leaves held_timer as it
// was.
void DebugUI::cheat_freeze_timer(Board& b, bool on) {
    freeze_timer = on;
    if (!on) return;
    u16 t = uword(b.main_ram, 0x0254);
    held_timer = t < 20 ? 124 : t;
}

// Sets the held value along with the RAM, so that the two agree when the timer is frozen.
void DebugUI::cheat_refill_timer(Board& b) {
    put_word(b.main_ram, 0x0254, 124);
    held_timer = 124;
}

// Stops at four tickets; a byte already above that is brought down to 4.
void DebugUI::cheat_add_ticket(Board& b) {
    u8& t = b.main_ram[0x025B];
    t = t < 4 ? static_cast<u8>(t + 1) : 4;
}

// Clamped before it is stored, so a negative amount becomes 0. 9999 is 0x270F and puts 0F at
// 0x0256 and 27 at 0x0257.
void DebugUI::cheat_set_cash(Board& b, int cash) { put_word(b.main_ram, 0x0256, static_cast<unsigned>(std::clamp(cash, 0, 9999))); }

// Clamping keeps the score in its 16 bits: 70000 is stored as 65535, where plain truncation would
// leave 4464.
void DebugUI::cheat_set_score(Board& b, int score) {
    put_word(b.main_ram, 0x023E, static_cast<unsigned>(std::clamp(score, 0, 0xFFFF)));
}

void DebugUI::tab_cheats(NativeMachine& m) {
    static int cash = 500, score = 10000;
    Board& b = m.board;
    u8* ram = b.main_ram;
    // The checkbox works on a copy, so that cheat_freeze_timer sees the change and can take the
    // timer's value at that moment.
    bool freeze = freeze_timer;
    if (ImGui::Checkbox("Freeze timer", &freeze)) cheat_freeze_timer(b, freeze);
    ImGui::SameLine();
    if (ImGui::Button("Refill timer")) cheat_refill_timer(b);
    if (ImGui::Button("Add a park ticket")) cheat_add_ticket(b);
    ImGui::SameLine();
    ImGui::TextDisabled("(%d held)", ram[0x025B]);
    input_int("##cash", &cash, 0, 9999, 1, 100);
    ImGui::SameLine();
    if (ImGui::Button("Set cash")) cheat_set_cash(b, cash);
    input_int("##score", &score, 0, 0xFFFF, 1, 100);
    ImGui::SameLine();
    if (ImGui::Button("Set score")) cheat_set_score(b, score);
    // The slider needs an int, while the game keeps a byte. Writing back only after a change
    // leaves the game's own updates alone.
    int equipment = ram[0x025F];
    if (slider_int("Equipment level", &equipment, 0, 3)) ram[0x025F] = static_cast<u8>(equipment);
    text_disabled_wrapped("Equipment (bought in the shops) selects the jump and speed table entries.");
    // These two switches are globals of the game logic and not members of this menu, so they act
    // without any call from here.
    ImGui::Checkbox("No water", &logic::g_cheat_no_water);
    ImGui::SameLine();
    ImGui::Checkbox("No bushes / thorns", &logic::g_cheat_no_bushes);
    text_disabled_wrapped("Water (SPLASH!) and bushes (OUCH!) become plain ground you can skate over, drawn as the floor "
                          "around them.");
}

void DebugUI::tab_sound(NativeMachine& m) {
    Board& b = m.board;
    float k = ImGui::GetFontSize() / 13.0f;
    ImGui::SeparatorText("Sound test");
    // The field edits exactly one byte, as ImGuiDataType_U8 demands, so the int member goes
    // through a u8 copy and is updated only on a change.
    u8 command = static_cast<u8>(sound_command);
    u8 const one = 1, lo = 0, hi = 0xFF;
    ImGui::SetNextItemWidth(110 * k);
    if (input_scalar("Command (hex)", ImGuiDataType_U8, &command, &lo, &hi, &one, nullptr, "%02X",
                     ImGuiInputTextFlags_CharsHexadecimal))
        sound_command = command;
    same_line_if_fits(button_width("Play"));
    if (ImGui::Button("Play")) b.debug_send_sound(static_cast<u8>(sound_command));
    text_disabled_wrapped("Sends the command to the sound CPU as the game would (%02X).", sound_command);
    if (!command_counts.empty()) {
        ImGui::TextUnformatted("Heard this session (click to play again):");
        int n = 0;
        std::map<int, int> const counts = command_counts;  // a click adds to the map
        for (auto [c, count] : counts) {
            char label[24];
            std::snprintf(label, sizeof label, "%02X x%d", c, count);
            // Starts a new row after six buttons, or earlier when the next one does not fit.
            if (n % 6) same_line_if_fits(button_width(label));
            ++n;
            // The command serves as the ID, because the label contains the count and would change
            // the button's identity whenever the command is heard again.
            ImGui::PushID(c);
            if (ImGui::SmallButton(label)) {
                sound_command = c;
                b.debug_send_sound(static_cast<u8>(c));
            }
            ImGui::PopID();
        }
    }
    ImGui::SeparatorText("Chips");
    static char const* const CHIPS[4] = {"YM2151 (music and effects)", "POKEY 1", "POKEY 2", "TMS5220 (speech)"};
    for (int i = 0; i < 4; ++i) {
        float db = chip_levels[i];
        char text[16];
        if (db > -98)
            std::snprintf(text, sizeof text, "%.0f dB", db);
        else
            std::snprintf(text, sizeof text, "silent");
        // Maps -60 dB to an empty bar and 0 dB to a full one: -15 dB gives 45 / 60 = 0.75. The
        // starting level of -99 falls below the range and is clamped to 0.
        ImGui::ProgressBar(std::clamp((60 + db) / 60, 0.0f, 1.0f), ImVec2(160 * k, 0), text);
        ImGui::SameLine();
        ImGui::TextWrapped("%s", CHIPS[i]);
    }
    ImGui::Checkbox("Mute YM2151", &mute_ym2151);
    same_line_if_fits(check_width("Mute POKEYs"));
    ImGui::Checkbox("Mute POKEYs", &mute_pokeys);
    same_line_if_fits(check_width("Mute speech"));
    ImGui::Checkbox("Mute speech", &mute_speech);
    ImGui::SeparatorText("Recent commands");
    ImGui::BeginChild("log", ImVec2(0, 0), ImGuiChildFlags_Borders);
    // Runs backwards so that the newest command is on top. Command 17 is left out here only; it
    // stays in recent_commands.
    for (auto it = recent_commands.rbegin(); it != recent_commands.rend(); ++it)
        if (it->second != 0x17) ImGui::Text("frame %llu: %02X", static_cast<unsigned long long>(it->first), it->second);
    text_disabled_wrapped("(command 17, sent every few frames, is hidden)");
    ImGui::EndChild();
}

// Shared by the watches and the search so that both see a value the same way: bytes as 0 to 255,
// words as signed. The address wraps into the 4 KB RAM first.
int DebugUI::read_value(Board const& b, u16 address, bool word) const {
    address &= 0xFFF;
    if (!word) return b.main_ram[address];
    if (address == 0x0FFF) return b.main_ram[address];  // no byte above the RAM
    return static_cast<s16>(b.main_ram[address] | b.main_ram[address + 1] << 8);
}

// Starts with 4096 byte addresses or 2048 even word addresses, and copies the RAM so that the
// first filter has something to compare with. No value is tested yet.
void DebugUI::new_search(Board const& b) {
    candidates.clear();
    for (int a = 0; a < 0x1000; a += search_word ? 2 : 1) candidates.push_back(static_cast<u16>(a));
    snapshot.assign(b.main_ram, b.main_ram + 0x1000);
    search_active = true;
}

// Keeps the candidates that pass the test against the last snapshot, then takes a new one.
// "Changed" therefore means changed since the previous filter or new search, not since the start.
void DebugUI::filter_search(Board const& b, SearchTest test) {
    if (!search_active || snapshot.size() != 0x1000) return;
    auto before = [&](u16 a) {
        if (!search_word) return static_cast<int>(snapshot[a]);
        return static_cast<int>(static_cast<s16>(snapshot[a] | snapshot[a + 1] << 8));
    };
    std::vector<u16> kept;
    for (u16 a : candidates) {
        // An odd address such as 0x0FFF gets here when the word box is ticked after a byte search.
        // Without this test before would read one past the snapshot.
        if (search_word && a >= 0x0FFF) continue;  // a word there would reach past the RAM
        int now = read_value(b, a, search_word), old = before(a);
        bool keep = false;
        switch (test) {
        // The only test that ignores the snapshot. In byte mode values run from 0 to 255, so a
        // search for -1 keeps nothing.
        case EQUAL: keep = now == search_value; break;
        case CHANGED: keep = now != old; break;
        case SAME: keep = now == old; break;
        // Words compare as signed, so a step from 7FFF to 8000 counts as down, not up.
        case UP: keep = old < now; break;
        case DOWN: keep = now < old; break;
        }
        if (keep) kept.push_back(a);
    }
    candidates = std::move(kept);
    snapshot.assign(b.main_ram, b.main_ram + 0x1000);
}

// Stores -2 in a word as FE, then FF. At 0x0FFF only the low byte is written, as there is no room
// for the other. The watch's own value is updated too, so a frozen watch takes on the new number.
void DebugUI::write_watch(Board& b, Watch& w, int value) {
    u16 a = w.address & 0xFFF;
    b.main_ram[a] = static_cast<u8>(value);
    if (w.word && a < 0x0FFF) b.main_ram[a + 1] = static_cast<u8>(value >> 8);
    w.value = static_cast<u16>(value);
}

void DebugUI::tab_memory(NativeMachine& m) {
    Board& b = m.board;
    float k = ImGui::GetFontSize() / 13.0f;
    ImGui::SeparatorText("Watches");
    // Four hexadecimal digits in view beside the two step buttons.
    ImGuiStyle const& style = ImGui::GetStyle();
    float digits = ImGui::CalcTextSize("0FFE").x + 2 * style.FramePadding.x;
    ImGui::SetNextItemWidth(std::max(80 * k, digits + 2 * (ImGui::GetFrameHeight() + style.ItemInnerSpacing.x)));
    // The limit of 0x0FFE leaves room for the high byte of a word. These must be ints, since
    // input_scalar reads them as ImGuiDataType_S32.
    int const lowest = 0, highest = 0x0FFE, step = 1, step_fast = 16;
    input_scalar("##addr", ImGuiDataType_S32, &watch_address, &lowest, &highest, &step, &step_fast, "%04X",
                 ImGuiInputTextFlags_CharsHexadecimal);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120 * k);
    ImGui::InputText("name", watch_name, sizeof watch_name);
    bool add_word = ImGui::Button("Add word");
    ImGui::SameLine();
    bool add_byte = ImGui::Button("Add byte");
    // Both buttons are drawn before this test; calling them inside the condition would hide the
    // second whenever the first is pressed.
    if (add_word || add_byte) watches.push_back({static_cast<u16>(watch_address), add_word, false, 0, watch_name});
    for (size_t i = 0; i < watches.size(); ++i) {
        Watch& w = watches[i];
        // The rows reuse the labels "##v", "freeze" and "x", so the index has to tell their
        // widgets apart.
        ImGui::PushID(static_cast<int>(i));
        ImGui::Text("%04X %-10s", w.address, w.name.c_str());
        ImGui::SameLine();
        int v = read_value(b, w.address, w.word);
        ImGui::SetNextItemWidth(110 * k);
        // The limits follow the watch's size and agree with what read_value returns: signed for a
        // word, unsigned for a byte.
        if (enter_int("##v", &v, w.word ? -32768 : 0, w.word ? 32767 : 255))
            write_watch(b, w, v);
        ImGui::SameLine();
        bool freeze = w.freeze;
        if (ImGui::Checkbox("freeze", &freeze)) {
            // Takes the present value before the flag is set; otherwise the watch would hold
            // whatever it last stored, which is 0 for a new one.
            if (freeze) w.value = static_cast<u16>(read_value(b, w.address, w.word));
            w.freeze = freeze;
        }
        ImGui::SameLine();
        bool remove = ImGui::SmallButton("x");
        ImGui::PopID();
        // Erasing waits until PopID has balanced the ID stack. It invalidates w and shifts the
        // later rows, so the loop ends and those rows are missing until the next draw.
        if (remove) {
            watches.erase(watches.begin() + static_cast<long>(i));
            break;
        }
    }
    ImGui::SeparatorText("Search");
    ImGui::SetNextItemWidth(110 * k);
    input_int("value", &search_value, -32768, 32767, 1, 100);
    ImGui::SameLine();
    // Changes how the candidates are read from now on, but does not rebuild the list; that takes a
    // new search.
    ImGui::Checkbox("word", &search_word);
    if (ImGui::Button("New search")) new_search(b);
    ImGui::BeginDisabled(!search_active);
    // The index is cast to SearchTest, so the labels must stay in the order of that enum.
    static char const* const TESTS[5] = {"= value", "changed", "same", "up", "down"};
    for (int t = 0; t < 5; ++t) {
        ImGui::SameLine();
        if (ImGui::Button(TESTS[t])) filter_search(b, static_cast<SearchTest>(t));
    }
    ImGui::EndDisabled();
    if (search_active) {
        ImGui::Text("%zu candidates", candidates.size());
        // Only the first 12 are listed, as an unfiltered search can have 4096 of them.
        for (size_t i = 0; i < candidates.size() && i < 12; ++i) {
            u16 a = candidates[i];
            ImGui::PushID(static_cast<int>(a));
            ImGui::Text("%04X = %d", a, read_value(b, a, search_word));
            ImGui::SameLine();
            // A word watch is made only where a second byte exists; at the last address it becomes
            // a byte watch.
            if (ImGui::SmallButton("watch")) watches.push_back({a, search_word && a < 0x0FFF, false, 0, ""});
            ImGui::PopID();
        }
    }
    ImGui::SeparatorText("Main RAM");
    ImGui::BeginChild("hex", ImVec2(0, 0), ImGuiChildFlags_Borders);
    // As many bytes a row as the region has room for: 16 (in two halves), 8, 4, 2 or 1.
    float cell = std::max(20 * k, ImGui::CalcTextSize("00").x + style.FramePadding.x), gap = 4 * k, half = 10 * k;
    float address = ImGui::CalcTextSize("0000").x, room = ImGui::GetContentRegionAvail().x;
    // Halves the count until a row fits. With an address 28 wide, cells of 20, gaps of 4 and a
    // half gap of 10, 16 bytes need 28 + 384 + 6 = 418; a room of 300 therefore takes 8, which
    // need 220. At 1 it stops even if that is too wide.
    int per_row = 16;
    while (per_row > 1 && address + per_row * (gap + cell) + (per_row == 16 ? half - gap : 0) > room) per_row /= 2;
    u8 const lo = 0, hi = 0xFF;
    ImGuiListClipper clip;
    // The count per row is a power of two, so it divides the 4096 bytes evenly. The clipper then
    // builds only the rows in view.
    clip.Begin(0x1000 / per_row);
    while (clip.Step()) {
        for (int row = clip.DisplayStart; row < clip.DisplayEnd; ++row) {
            ImGui::PushID(row);
            ImGui::AlignTextToFramePadding();
            ImGui::Text("%04X", row * per_row);
            for (int c = 0; c < per_row; ++c) {
                ImGui::SameLine(0, c == 8 ? half : gap);
                ImGui::PushID(c);
                ImGui::SetNextItemWidth(cell);
                // Edits go straight into the machine's RAM, with no copy between. Row and column
                // IDs are needed because the cells share one label.
                input_scalar("##b", ImGuiDataType_U8, &b.main_ram[row * per_row + c], &lo, &hi, nullptr, nullptr, "%02X",
                             ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_AutoSelectAll);
                ImGui::PopID();
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
}
