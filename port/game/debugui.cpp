/*
 * Runs the debug menu and carries its choices into the machine. apply_inputs feeds the freeze and
 * step inputs, and after_frame rewrites held memory, mutes the chips and gathers sound levels.
 * Physics percentages are applied to a table in the ROM image from base values read at
 * construction. draw shows overlays, the tabbed window and the separate document window. Menu size
 * and extras are kept in two settings files whose paths are remembered on loading.
 */
#include "game/debugui.h"

#include "data/leveldata.h"
#include "game/audio_out.h"
#include "game/key_routing.h"
#include "game/number_fields.h"
#include "game/run_control.h"
#include "game/settings_file.h"
#include "game/uiscale.h"
#include "game/window_place.h"
#include "runtime/logic.h"
#include "runtime/nativemachine.h"
#include "runtime/t11rt.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

char const* const LEVELS[8] = {"Vantown", "Park 1", "Park 2", "Park 3", "Park 4", "Screen 5", "Screen 6", "Screen 7"};
char const* const PHASES[10] = {"on the ground", "kick", "kick", "kick (pushing)", "jump take-off",
                                "jump take-off", "in the air", "in the air", "in the air", "landing"};
int const HEIGHTS[16] = {-1536, -1024, -512, 0, 512, 1024, 1536, 2048, 2560, 3072, 3584, 4096, 4608, 5120, 6144, 7680};

namespace {

// A null array means that no key is down, which apply_inputs uses to shut the keyboard off.
bool key_down(bool const* keys, SDL_Scancode s) {
    if (!keys) return false;
    return keys[s];
}

}  // namespace

// Keeps the table's values as they are before any scaling, so the object has to be built from an
// image that apply_physics has not changed yet. The table spans 0x20 bytes: four bytes at 0, four
// words at 0x10 and four words at 0x18.
DebugUI::DebugUI(RomSet& set) : rom(set) {
    physics_offset = LevelSet::rom_bank_offset(0x2C00) + 0x1C70;
    std::vector<u8> const& img = rom.main_rom;
    if (img.size() >= static_cast<size_t>(physics_offset) + 0x20) {
        for (int i = 0; i < 4; ++i) {
            size_t o = static_cast<size_t>(physics_offset);
            jump_power_base[i] = img[o + i];
            // Words are stored low byte first: bytes 0x34, 0x12 give 0x1234.
            kick_power_base[i] = static_cast<u16>(img[o + 0x10 + 2 * i] | img[o + 0x11 + 2 * i] << 8);
            top_speed_base[i] = static_cast<u16>(img[o + 0x18 + 2 * i] | img[o + 0x19 + 2 * i] << 8);
        }
    }
}

DebugUI::~DebugUI() { release_textures(); }

void DebugUI::release_textures() {
    // The loop variable refers to the array slot itself, so clearing it makes a second release,
    // such as the one in the destructor, do nothing.
    for (SDL_Texture*& t : digit_textures) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (terrain_texture) SDL_DestroyTexture(terrain_texture);
    terrain_texture = nullptr;
}

void DebugUI::load_ui(std::string const& path) {
    // Remembered before reading, so that a later save has a target even when the file could not be
    // read.
    ui_path = path;
    std::string text;
    if (read_settings_file(path, 256, text) != SettingsRead::read) return;
    static char const KEY[] = "menu_size=";
    if (text.compare(0, sizeof KEY - 1, KEY) != 0) return;
    // strtol saturates a number too long for it, which the clamp then takes to its end.
    char const* start = text.c_str() + sizeof KEY - 1;
    char* end = nullptr;
    long n = std::strtol(start, &end, 10);
    // Without digits the present scale stays. "menu_size=137" gives 1.37 and "menu_size=999" is
    // held at 2.5.
    if (end != start) menu_scale = static_cast<float>(std::clamp(n, 100L, 250L)) / 100.0f;
}

void DebugUI::save_ui() const {
    if (ui_path.empty()) return;
    char text[32];
    // Rounded, not truncated, so a scale stored slightly below a whole percent does not lose one.
    int n = std::snprintf(text, sizeof text, "menu_size=%d\n", static_cast<int>(std::lround(menu_scale * 100.0f)));
    write_settings_file(ui_path, text, static_cast<size_t>(n));
}

void DebugUI::load_extras(std::string const& path) {
    extras_path = path;
    // Set before the file is read, so the helmet fix is on when there are no settings to load. The
    // extras are then applied to the ROM whether or not a file was read.
    extras.settings.fix_helmet = true;
    std::string text;
    if (read_settings_file(path, 4096, text) == SettingsRead::read) extras.settings.load(text);
    extras.apply(rom);
}

void DebugUI::save_extras() {
    // Applied first, so a change takes effect even when there is no path to save to.
    extras.apply(rom);
    if (extras_path.empty()) return;
    std::string text = extras.settings.save();
    write_settings_file(extras_path, text.data(), text.size());
}

bool DebugUI::choose_menu_size(float size) {
    // Sizes less than one percentage point apart count as the same, which avoids comparing floats
    // for equality and writing the file for nothing.
    if (std::fabs(size - menu_scale) < 0.01f) return false;
    previous_menu_scale = menu_scale;
    menu_scale = size;
    menu_scale_changed = true;
    // A new scale changes the window's size, so the next draw passes the request on to
    // keep_inside.
    clamp_on_open = true;
    save_ui();
    return true;
}

void DebugUI::attach(NativeMachine& m) {
    // The callback holds a pointer to this object, which must therefore stay alive and in place
    // for as long as the machine can call it. It keeps a count per command and the latest 200
    // commands with their frame numbers.
    m.board.on_sound_command = [this](u8 command) {
        ++command_counts[command];
        recent_commands.emplace_back(frames, command);
        if (recent_commands.size() > 200) recent_commands.pop_front();
    };
    apply_physics();
}

void DebugUI::apply_inputs(Inputs& in, bool const* keys) {
    if (!keys) keys = SDL_GetKeyboardState(nullptr);
    // While the interface has the keyboard, typing must not freeze or step the game, so F7 and F8
    // read as released.
    if (KeyRouting::interface_has_keys()) keys = nullptr;
    // With the developer inputs off both are forced to 0, while steps left from the menu button
    // still run out.
    if (!extras.settings.dev_pause) {
        in.freeze = 0;
        in.frame_step = 0;
        if (pending_steps > 0) --pending_steps;
        return;
    }
    // The menu's checkbox freezes without regard to F7; the key counts when the box is clear.
    in.freeze = menu_frozen ? 1 : key_down(keys, SDL_SCANCODE_F7);
    // Each call uses up one pending step and holds the input at 1, so the button's 3 steps span
    // three calls. F8 is read again once they are gone.
    if (pending_steps > 0) {
        in.frame_step = 1;
        --pending_steps;
    } else {
        in.frame_step = key_down(keys, SDL_SCANCODE_F8);
    }
}

void DebugUI::after_frame(NativeMachine& m) {
    Board& b = m.board;
    ++frames;
    if (freeze_timer) {
        // Written again after each machine frame, low byte first, to undo whatever the frame did
        // to the held value.
        b.main_ram[0x0254] = static_cast<u8>(held_timer);
        b.main_ram[0x0255] = static_cast<u8>(held_timer >> 8);
    }
    b.hide_water = logic::g_cheat_no_water;
    b.hide_bushes = logic::g_cheat_no_bushes;
    for (Watch const& w : watches) {
        if (!w.freeze) continue;
        // The address is masked to 0x0000-0x0FFF. The high byte of a word is written just when the
        // next address still lies in that range, so a word at 0x0FFF gets its low byte alone.
        b.main_ram[w.address & 0xFFF] = static_cast<u8>(w.value);
        if (w.word && w.address < 0x0FFF) b.main_ram[w.address + 1] = static_cast<u8>(w.value >> 8);
    }
    SoundChips& c = *b.chips;
    c.ym_mute = mute_ym2151 ? 0.0f : 1.0f;
    c.pokey_mute = mute_pokeys ? 0.0f : 1.0f;
    c.speech_mute = mute_speech ? 0.0f : 1.0f;
    if (frames % 15 == 0) {
        // The chips sum their levels before the mutes: a muted chip is heard as silent.
        bool const muted[4] = {mute_ym2151, mute_pokeys, mute_pokeys, mute_speech};
        double n = static_cast<double>(c.level_samples);
        // Turns the mean over the gathered samples into decibels: a mean of 0.01 shows as -20.
        // Silence, a mute or an empty window gives -99, which also keeps zero out of the division
        // and the logarithm.
        for (int i = 0; i < 4; ++i)
            chip_levels[i] = (n > 0 && c.levels[i] > 0 && !muted[i]) ? static_cast<float>(10.0 * std::log10(c.levels[i] / n))
                                                                     : -99.0f;
        // Starts a new measuring window, so each reading covers the last 15 frames and not the
        // whole run.
        for (int i = 0; i < 4; ++i) {
            c.levels[i] = 0;
            c.write_counts[i] = 0;
        }
        c.level_samples = 0;
    }
}

void DebugUI::apply_physics() {
    using R = PhysicsRanges;
    // The fields themselves are corrected, so the menu shows the value in use. A percentage that
    // is not finite becomes 100, meaning unchanged.
    jump_power_percent = clamp_finite(jump_power_percent, R::POWER_MIN, R::JUMP_POWER_MAX, 100.0f);
    kick_power_percent = clamp_finite(kick_power_percent, R::POWER_MIN, R::KICK_POWER_MAX, 100.0f);
    top_speed_percent = clamp_finite(top_speed_percent, R::POWER_MIN, R::TOP_SPEED_MAX, 100.0f);
    gravity = std::clamp(gravity, R::GRAVITY_MIN, R::GRAVITY_MAX);
    kick_start_speed = std::clamp(kick_start_speed, R::KICK_START_MIN, R::KICK_START_MAX);
    std::vector<u8>& img = rom.main_rom;
    if (img.size() < static_cast<size_t>(physics_offset) + 0x20) return;
    // Scales from the saved base, never from the image, so repeated calls do not compound and 100
    // percent writes the base back when it lies within the limits. Clamping happens before the
    // conversion to int: base 200 at 150 percent is 300, stored as 255 for a jump.
    auto scaled = [](int base, float percent, int lo, int hi) {
        double v = static_cast<double>(static_cast<float>(base) * percent) / 100.0;
        return static_cast<int>(std::clamp(std::round(v), static_cast<double>(lo), static_cast<double>(hi)));
    };
    size_t o = static_cast<size_t>(physics_offset);
    for (int i = 0; i < 4; ++i) {
        img[o + i] = static_cast<u8>(scaled(jump_power_base[i], jump_power_percent, 1, 255));
        // The limit of 0x7FFF leaves the top bit clear, so the word stays positive if read as
        // signed.
        int k = scaled(kick_power_base[i], kick_power_percent, 0, 0x7FFF);
        img[o + 0x10 + 2 * i] = static_cast<u8>(k);
        img[o + 0x11 + 2 * i] = static_cast<u8>(k >> 8);
        int t = scaled(top_speed_base[i], top_speed_percent, 0, 0x7FFF);
        img[o + 0x18 + 2 * i] = static_cast<u8>(t);
        img[o + 0x19 + 2 * i] = static_cast<u8>(t >> 8);
    }
    t11rt::g_patch_gravity = static_cast<u16>(gravity);
    t11rt::g_patch_kick_speed = static_cast<u16>(kick_start_speed);
}

void DebugUI::draw(NativeMachine& m, SDL_FRect game, RunControl& run, AudioOut const& audio, double fps) {
    // Overlays are drawn ahead of the test for an open menu, so they stay visible while it is
    // closed.
    if (show_sprite_boxes) draw_sprite_overlay(m, game);
    if (show_terrain) draw_height_probe(m, game);
    if (!open) {
        // Set while the menu is closed, so that the first frame after opening asks keep_inside for
        // the clamp once.
        clamp_on_open = true;
        return;
    }
    float f = ImGui::GetFontSize();
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    // Sizes are given for a 13 pixel font and grow with it: at 26 pixels the first size is 940 x
    // 1120. ImGui applies both settings when it has no earlier state for the window.
    ImGui::SetNextWindowSize(ImVec2(470 * f / 13, 560 * f / 13), ImGuiCond_FirstUseEver);
    bool shown = ImGui::Begin("Debug (Tab)", &open);
    keep_inside(0, clamp_on_open);
    clamp_on_open = false;
    ImVec2 clear_min(keep_clear.x, keep_clear.y), clear_max(keep_clear.x + keep_clear.w, keep_clear.y + keep_clear.h);
    keep_window_off(clear_min, clear_max);
    // ImGui needs End even when Begin returns false, as for a collapsed window.
    if (!shown) {
        ImGui::End();
        return;
    }
    ImVec2 display = ImGui::GetIO().DisplaySize;
    if (ImGui::BeginTabBar("tabs", ImGuiTabBarFlags_FittingPolicyScroll)) {
        static char const* const NAMES[10] = {"Game", "Overlays", "Skater", "Objects", "Physics",
                                              "Cheats", "Sound", "Memory", "Extras", "Tricks"};
        for (int i = 0; i < 10; ++i) {
            // Forces the requested tab for one frame; the request is cleared after the tab bar so
            // that the user can switch away again.
            ImGuiTabItemFlags flags = requested_tab == i ? ImGuiTabItemFlags_SetSelected : 0;
            if (!ImGui::BeginTabItem(NAMES[i], nullptr, flags)) continue;
            switch (i) {
            case 0: tab_game(m, run, audio, fps); break;
            case 1: tab_overlays(m); break;
            case 2: tab_skater(m); break;
            case 3: tab_objects(m); break;
            case 4: tab_physics(); break;
            case 5: tab_cheats(m); break;
            case 6: tab_sound(m); break;
            case 7: tab_memory(m); break;
            case 8: tab_extras(m); break;
            default: tab_tricks(); break;
            }
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    requested_tab = -1;
    ImGui::End();
    // Tested after the tabs, so a click on the button in tab_tricks opens the window in the same
    // frame.
    if (tricks_window) {
        // On a wide display the window starts right of the debug window, which ends at 10 + 470 =
        // 480 with a 13 pixel font. On a narrow one both start at the left edge.
        float x = display.x >= 900 ? 490.0f : 10.0f;
        ImGui::SetNextWindowPos(ImVec2(x, 10), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(std::min(display.x - x - 10, 780 * f / 13), std::min(display.y - 20, 860 * f / 13)),
                                 ImGuiCond_FirstUseEver);
        bool const tricks_shown = ImGui::Begin("Programming tricks of Kyxride", &tricks_window);
        keep_inside();
        keep_window_off(clear_min, clear_max);
        if (tricks_shown) tricks.draw("window");
        ImGui::End();
    }
}

void DebugUI::tab_tricks() {
    // The document is loaded when the tab is first shown, and the flag keeps an empty result from
    // being loaded again each frame.
    if (!tricks_loaded) {
        tricks.load(TRICKS_MD);
        tricks_loaded = true;
    }
    if (tricks.intro.empty() && tricks.sections.empty()) {
        ImGui::TextWrapped("The document was not built into this program (docs/programming-tricks.md).");
        return;
    }
    // The document is drawn in one place at a time: with its window open, the tab offers a button
    // to bring it back.
    if (tricks_window) {
        ImGui::TextUnformatted("The document is open in its own window.");
        if (ImGui::Button("Show it here again")) tricks_window = false;
        return;
    }
    if (ImGui::SmallButton("Open in a larger window")) tricks_window = true;
    tricks.draw("tab");
}

void DebugUI::tab_extras(NativeMachine& m) {
    ImGui::TextWrapped("Things the original game has but never uses, and fixes for its bugs. All off is the original "
                       "game; the helmet fix starts switched on. The settings are saved. See the Tricks tab for the "
                       "background.");
    ExtrasSettings& s = extras.settings;
    bool changed = false;
    auto describe = [](char const* text) {
        ImGui::Indent();
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        // Passed through "%s" so that a percent sign in the text is not taken as a format.
        ImGui::TextWrapped("%s", text);
        ImGui::PopStyleColor();
        ImGui::Unindent();
    };
    auto toggle = [&](char const* label, bool& flag, char const* text) {
        // Gathers the changes of all the toggles; `|=` still evaluates the checkbox when an
        // earlier one has changed, so none is left undrawn.
        changed |= ImGui::Checkbox(label, &flag);
        describe(text);
    };
    ImGui::BeginChild("extras");
    ImGui::SeparatorText("Unused content");
    toggle("Developer freeze and frame step (F7 / F8)", s.dev_pause,
           "Two inputs the cabinet never wired up. Hold F7 to freeze the game; while frozen, tap F8 to step one "
           "frame or hold it for slow motion. The freeze also sets the developers' no-time-limit flag, which "
           "nothing in the game clears again.");
    if (s.dev_pause) {
        ImGui::Indent();
        // Does not set `changed`, so the frozen state is not a reason to save the settings.
        ImGui::Checkbox("Frozen", &menu_frozen);
        same_line_if_fits(button_width("Step one frame"));
        ImGui::BeginDisabled(!menu_frozen);
        // Leaves three steps for apply_inputs to hand out, one per call.
        if (ImGui::Button("Step one frame")) pending_steps = 3;
        ImGui::EndDisabled();
        u8* ram = m.board.main_ram;
        // Either byte being nonzero counts as set, so the box shows the game's own changes to the
        // flag too.
        bool no_limit = (ram[0x0180] | ram[0x0181]) != 0;
        // Memory is written just on a click; otherwise the box follows what the game holds.
        // Switching on writes 1 and 0, switching off clears both bytes.
        if (ImGui::Checkbox("No time limit (no swarm chase)", &no_limit)) {
            ram[0x0180] = no_limit ? 1 : 0;
            ram[0x0181] = 0;
        }
        ImGui::Unindent();
    }
    toggle("Show the hidden points as flags", s.point_flags,
           "The town's hidden points (\"SEARCH FOR HIDDEN POINTS\") are never drawn. With this they show as the "
           "unused blue flags marked 100 to 1000, and the 50s as their unused signs.");
    toggle("Cut pedestrians", s.cut_cast,
           "The unused man in suspenders jogs in place of the unicyclists (and gets knocked flat), the unused "
           "businessman walks in place of the kids on tricycles. They were only drawn facing the viewer, so they "
           "face you whichever way they go.");
    toggle("Object numbers in the hex-digit sprites", s.hex_labels,
           "The unused sprite digits 0-F label every object with its number, a guess at the debug display they "
           "were drawn for.");
    ImGui::TextWrapped("Messages hidden in the program ROMs (at 0x8FD6 of each chip):");
    ImGui::Indent();
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.35f, 1.0f));
    ImGui::TextWrapped("804213-3128.6fh: %s", Extras::rom_message(rom, 0).c_str());
    ImGui::TextWrapped("804213-4131.6mn: %s", Extras::rom_message(rom, 1).c_str());
    ImGui::PopStyleColor();
    ImGui::Unindent();
    text_disabled_wrapped("as the CPU sees them: %s", Extras::cpu_view(rom).c_str());
    ImGui::SeparatorText("Bug fixes");
    toggle("Sub-pixel movement", s.fix_subpixel,
           "The skater's velocity fractions never carry into his position (SWAB clears the carry before the ADC "
           "at A7:40B8). With the fix they do.");
    toggle("The missing roller skater", s.fix_roller,
           "Town stages 2, 5, 6 and 7 list a roller skater on a map cell with no places for objects, so he never "
           "appears. The fix puts him on the nearest place next to the other roller skaters (our guess at the "
           "intended one). Takes effect when the next town stage starts.");
    toggle("Bonus for jumping over hazards", s.fix_hazard,
           "The game's hint says \"JUMPING OVER HAZARDS GIVES YOU MORE POINTS\", and the scoring looks up that "
           "bonus but never adds it. The fix adds it (and keeps big totals at the top result).");
    toggle("Direction 3 movement", s.fix_dir3,
           "One of the 16 movement directions is about half a degree off its mirror images. The fix makes it "
           "symmetric.");
    toggle("Helmet when jumping facing up", s.fix_helmet,
           "Jumping straight up the screen with a helmet, the helmet sits beside the head while the skater "
           "rises: the original's animation data shows a helmet frame 6 pixels too far right. The fix uses the "
           "frame the same pose has while he falls. On by default.");
    if (!extras.message.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.5f, 0.3f, 1.0f));
        ImGui::TextWrapped("%s", extras.message.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::EndChild();
    // Done once after all the toggles are drawn. save_extras also applies the settings to the ROM,
    // so a click takes effect without a separate step.
    if (changed) save_extras();
}
