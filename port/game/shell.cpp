/*
 * Runs the emulated machine in an SDL window, from command line to shut-down. run_game builds the
 * window, the ROM set with its level mods, and a GameShell, then calls pass until running turns
 * false. A pass handles events, turns input into button and rotary state, runs the machine frames
 * that are due, and draws the picture with the ImGui windows on top. frame_mutex guards the
 * machine, because the event watch may save the EEPROM from another thread; it is not recursive,
 * so code inside a frame must not call reset or save_eeprom. The EEPROM is loaded after a machine
 * reset and saved before one, on backgrounding and at the end.
 */
#include "game/shell.h"

#include "game/icon.h"

#include "board/replacefile.h"
#include "board/romzip.h"
#include "data/leveldata.h"
#include "game/debugui.h"
#include "game/file_dialog.h"
#include "game/romsetup.h"
#include "game/screenshot.h"
#include "game/settings_file.h"
#include "game/touch.h"
#include "game/uiscale.h"
#include "runtime/nativemachine.h"
#include "runtime/t11rt.h"

#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_internal.h>
#include <imgui_impl_sdlrenderer3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <time.h>

namespace {

// Text without a leading number gives 0, and a number too large for long saturates at its limits.
// Base 0 takes the base from the prefix, so "0x1F" gives 31 and "010" gives 8.
long parse_long(std::string const& s, int base) {
    errno = 0;
    long v = std::strtol(s.c_str(), nullptr, base);
    return v;
}

// The levels a mod replaced of another, under one head line; empty when none.
std::string replaced_text(AppliedMods const& mods) {
    if (mods.replaced.empty()) return "";
    std::string text = "Some level mods change levels that an earlier mod changed; mods apply in name order, the "
                       "mods folder's before --mod files, and the later one's levels win:\n";
    for (std::string const& line : mods.replaced_lines()) text += "  " + line + "\n";
    return text;
}

// Clamped into int so that huge arguments saturate rather than wrap.
int to_int(long v) { return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX)); }

}  // namespace

// Options may come in any order and unknown words are skipped. For an option given twice the later
// value wins, except --mod, which collects its values in order.
Options parse_options(std::vector<std::string> const& args) {
    Options o;
    size_t i = 0;
    // Steps i onto the option's value, so the loop does not read that value as an option of its
    // own. At the end of the list it gives an empty string, which the numeric options read as 0; a
    // last "--scale" thus becomes scale 1 through the clamp.
    auto value = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : (++i, std::string()); };
    for (; i < args.size(); ++i) {
        std::string const& a = args[i];
        if (a == "--roms") o.roms = value();
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--scale") o.scale = std::clamp(to_int(parse_long(value(), 10)), 1, MAX_SCALE);
        else if (a == "--smooth") o.smooth = true;
        else if (a == "--dsw0") o.dsw0 = to_int(parse_long(value(), 0));
        else if (a == "--dsw1") o.dsw1 = to_int(parse_long(value(), 0));
        else if (a == "--invert-rotation") o.invert_rotation = true;
        else if (a == "--mod") o.mods.push_back(value());
        else if (a == "--no-mods") o.no_mods = true;
        else if (a == "--quit-after") o.quit_after = std::strtod(value().c_str(), nullptr);
        else if (a == "--screenshot") o.screenshot = value();
        else if (a == "--debug") o.debug = true;
        else if (a == "--debug-tab") {
            // Naming a tab opens the debug menu too, so --debug is not needed beside it.
            o.debug_tab = to_int(parse_long(value(), 10));
            o.debug = true;
        } else if (a == "--overlays") o.overlays = true;
        else if (a == "--touch") o.touch = true;
        else if (a == "--script") o.script = value();
    }
    // strtod accepts "inf" and "nan"; both become 0, which means no time limit.
    if (!std::isfinite(o.quit_after)) o.quit_after = 0;
    return o;
}

// SDL's folder already ends in a path separator, so the name is simply appended. Without such a
// folder the bare name is used, relative to the working directory. The caller of SDL_GetPrefPath
// owns the string and must free it.
std::string pref_file(std::string const& name) {
    char* p = SDL_GetPrefPath("Orvex", "Kyxride");
    if (!p) return name;
    std::string s = std::string(p) + name;
    SDL_free(p);
    return s;
}

// When the file is not read, the image keeps what the machine's reset left in it. The copy is as
// long as the data, so read_settings_file must not hand back more than the size it is given.
void load_eeprom(Board& b, std::string const& path) {
    std::string data;
    if (read_settings_file(path, sizeof b.eeprom, data) == SettingsRead::read)
        std::memcpy(b.eeprom, data.data(), data.size());
}

bool save_eeprom(u8 const (&eeprom)[512], std::string const& path) { return write_settings_file(path, eeprom, 512); }

// Moves the control by n steps, 144 to a turn, with index kept in 0 to 143. A full turn leaves
// each of the four counted positions once, so whole turns add 4 to center without being walked,
// and only the rest is stepped. From index 0, n = 300 is 2 turns and 12 steps; the walk leaves
// positions 1 and 2, so center grows by 2 * 4 + 2 = 10 and index ends at 12.
void Rotary::move(long long n) {
    if (n == 0) return;
    long long turns = (n < 0 ? -n : n) / 144;
    int rest = static_cast<int>((n < 0 ? -n : n) % 144);
    int counted = 0;
    if (n > 0) {
        for (int k = 0; k < rest; ++k) {
            // The wrap from 143 to 0 uses up a step but is not a counted position.
            if (index == 143) {
                index = 0;
                continue;
            }
            if (index == 1 || index == 2 || index == 140 || index == 141) ++counted;
            ++index;
        }
        // The sum is made in unsigned arithmetic, so long play wraps the counter instead of
        // overflowing a signed int.
        center = static_cast<int>(static_cast<u32>(center) + static_cast<u32>(turns * 4 + counted));
    } else {
        for (int k = 0; k < rest; ++k) {
            if (index == 0) {
                index = 143;
                continue;
            }
            if (index == 3 || index == 4 || index == 142 || index == 143) ++counted;
            --index;
        }
        center = static_cast<int>(static_cast<u32>(center) - static_cast<u32>(turns * 4 + counted));
    }
    // The position is kept unwrapped; frame reduces it to one turn when it aims.
    position += static_cast<double>(n);
    steps = static_cast<int>(static_cast<u32>(steps) + static_cast<u32>(n));
}

// Called once per machine frame, before the machine runs. It turns the pending relative rotation,
// and an aimed direction if there is one, into whole steps, and gives the board the low eight bits
// of both counters.
void Rotary::frame(Inputs& in) {
    double amount = pending;
    if (!std::isnan(aim)) {
        // An aim in degrees becomes a position on the 144-step turn, and d is brought to the
        // shorter way round. With an aim of 90 the target is 36; from position 140 the difference
        // is -104, which becomes +40.
        double target = std::fmod(aim / 360 * 144 + 144, 144);
        double current = std::fmod(144000 + position, 144);
        double d = target - current;
        while (d > 72) d -= 144;
        while (d < -72) d += 144;
        // The aim is approached by at most 6 steps a frame, so a half turn of 72 steps takes 12
        // frames. Relative rotation is added on top and is not limited here.
        amount = std::clamp(d, -6.0, 6.0) + pending;
    }
    // An infinite aim or a bad pending value ends up here as NaN or infinity. It is replaced by 0,
    // which also clears pending below, so that one bad value cannot stick.
    if (!std::isfinite(amount)) amount = 0;
    // Within 1e15 the cast to long long is defined and a double still holds whole numbers exactly.
    amount = std::clamp(amount, -1e15, 1e15);
    // The fraction is carried to the next frame, so slow movement is not lost: 2.75 moves 2 steps
    // and leaves 0.75, and -2.75 moves -2 and leaves -0.75.
    double whole = std::trunc(amount);
    pending = amount - whole;
    move(static_cast<long long>(whole));
    in.rotary_steps = static_cast<u8>(steps);
    in.rotary_center = static_cast<u8>(center);
}

// The machine gets two buttons and no start inputs, so the start keys are folded into the buttons
// by game state. In state 4 button 1 answers to jump, kick or start 1, and button 2 to start 2
// alone; in state 9 either start key acts as button 1. In other states, and in service mode, the
// start keys do nothing here and the buttons stay plain kick and jump.
void cabinet_buttons(InputFrame const& f, bool service, u8 game_state, Inputs& in) {
    in.button1 = f.kick;
    in.button2 = f.jump;
    if (!service && game_state == 4) {
        in.button1 = f.jump || f.kick || f.start1;
        in.button2 = f.start2;
    } else if (!service && game_state == 9) {
        in.button1 = f.kick || f.start1 || f.start2;
        in.button2 = f.jump;
    }
    in.coin1 = f.coin1;
    in.coin2 = f.coin2;
    in.self_test = service;
}

// Builds the text from the report alone and touches no machine state, so it can be called while
// the machine is stopped in mid-frame. Mods are mentioned only when the stopped program is not the
// sound program.
std::string stop_message(StopReport const& r) {
    std::string text = "The game stopped: " + r.reason + ".\n\n";
    bool mods = !r.sound && r.mods && !r.mods->empty();
    if (mods) {
        text += "It started with these level mods, which may have caused the stop:\n";
        bool play_test = false, other_options = false;
        for (std::string const& name : r.mods->folder) text += "  " + name + " (mods folder)\n";
        for (std::string const& path : r.mods->options) {
            // The play test's file arrives as an ordinary --mod path and is told apart by
            // comparing the path text. The two flags choose the advice below, so that each hint
            // appears only when a mod of its kind was applied.
            bool ours = !r.playtest.empty() && path == r.playtest;
            play_test = play_test || ours;
            other_options = other_options || !ours;
            text += "  " + path + (ours ? " (the level editor's play test of your edits)\n" : "\n");
        }
        if (!r.changed_maps.empty()) {
            text += "They change ";
            for (size_t i = 0; i < r.changed_maps.size(); ++i) text += (i ? ", " : "") + r.changed_maps[i];
            text += ".\n";
        }
        text += "\n";
        if (!r.mods->folder.empty()) text += "kyxride --no-mods starts the game without the mods of the mods folder.\n";
        if (other_options) text += "Leaving out --mod starts the game without the mod files it names.\n";
        if (play_test) text += "Change or revert the edited levels in the level editor, then play-test again.\n";
        text += "\n";
    }
    text += std::string(mods ? "Otherwise the" : "The") + " ROM set in '" + r.rom_folder +
            "' may be damaged or of another version than the one this game was made for.\n";
    // An empty path means that no save was attempted, so the text then says nothing of one.
    if (r.eeprom_path.empty()) return text;
    text += "\n";
    if (r.eeprom_error.empty())
        text += "The scores and settings the game keeps were saved to " + r.eeprom_path + ".\n";
    else
        text += "The scores and settings the game keeps could not be saved: " + r.eeprom_error + ".\n";
    return text;
}

std::string level_mods_lines(AppliedMods const& mods) {
    std::string text;
    for (std::string const& name : mods.folder) text += name + " (mods folder)\n";
    for (std::string const& path : mods.options) text += path + "\n";
    return text + replaced_text(mods);
}

// The order matters: the machine's reset comes first, then the saved EEPROM and the DIP switches
// are put into the fresh board, and the debug menu attaches to the result. The EEPROM comes from
// the file, so callers that want to keep the running game's scores must save first.
void GameShell::reset() {
    if (!machine) return;
    std::lock_guard<std::mutex> lock(frame_mutex);
    machine->reset();
    load_eeprom(machine->board, eeprom_path);
    machine->board.inputs.dsw0 = static_cast<u8>(options.dsw0);
    machine->board.inputs.dsw1 = static_cast<u8>(options.dsw1);
    if (debug) debug->attach(*machine);
}

// Returns false without writing when there is no machine or no path. save_mutex keeps two savers,
// such as the main loop and the event watch, from writing the file at once. It is taken before
// frame_mutex, and any new code that needs both must keep that order.
bool GameShell::save_eeprom() {
    if (!machine || eeprom_path.empty()) return false;
    std::lock_guard<std::mutex> save(save_mutex);
    u8 copy[512];
    {
        // The frame lock is held just for the copy, so a slow disk does not hold up the machine's
        // frames.
        std::lock_guard<std::mutex> lock(frame_mutex);
        std::memcpy(copy, machine->board.eeprom, sizeof copy);
    }
    return ::save_eeprom(copy, eeprom_path);
}

// Runs one machine frame and queues its sound. The frame counters advance even without a machine,
// so pacing and scripts, which count frames, still move on.
void GameShell::machine_frame() {
    if (machine) {
        std::lock_guard<std::mutex> lock(frame_mutex);
        Inputs& in = machine->board.inputs;
        rotary.frame(in);
        // The state byte is read before the frame runs, so the button mapping follows the state
        // the previous frame left.
        cabinet_buttons(frame, service, machine->board.main_ram[0x018F], in);
        // The debug menu comes last before the frame, so its inputs can override the player's.
        if (debug) debug->apply_inputs(in);
        machine->run_frame();
        if (debug) debug->after_frame(*machine);
    }
    ++frames_this_pass;
    ++frames_this_second;
    ++frames_total;
    if (!machine) return;
    frame_samples.clear();
    for (;;) {
        // Samples come in stereo pairs: the buffer's size is halved to give its room in pairs, and
        // n pairs are 2 * n values. The loop drains the chips until they have nothing left, so no
        // sound of this frame waits for the next.
        size_t n = machine->board.chips->take_samples(sample_buffer.data(), sample_buffer.size() / 2);
        if (n == 0) break;
        frame_samples.insert(frame_samples.end(), sample_buffer.begin(), sample_buffer.begin() + static_cast<long>(2 * n));
    }
    audio.queue(frame_samples.data(), frame_samples.size());
}

// Decides how many machine frames this pass runs. A frame lasts 16.64 ms at speed 1 and 8.32 ms at
// speed 2, whatever the display's rate; a pass that comes before the deadline runs none.
void GameShell::pace(u64 now) {
    double period = 16640000.0 / static_cast<double>(run.speed_used());
    // More than eight periods behind, as after a stall, the backlog is dropped rather than played
    // back in a rush.
    if (next_frame_ns + static_cast<u64>(period * 8) < now) next_frame_ns = now;
    frames_this_pass = 0;
    // Sound queued before the pause is dropped when the game resumes.
    if (was_paused && !run.paused) audio.clear();
    was_paused = run.paused;
    // While paused, only requested single steps run. The deadline follows the clock, so that
    // resuming does not try to catch up on the time spent paused.
    if (run.paused) {
        while (run.take_step()) machine_frame();
        next_frame_ns = now;
        was_paused = true;
    } else if (now >= next_frame_ns) {
        for (;;) {
            // At most eight frames run in a pass, so a machine slower than real time still returns
            // to events and drawing. With a deadline 50 ms old at speed 1, four frames run: after
            // three it is still 0.08 ms behind, and the fourth puts it ahead.
            if (frames_this_pass > 7) break;
            machine_frame();
            next_frame_ns += static_cast<u64>(period);
            if (now < next_frame_ns) break;
        }
    }
}

// Runs the script's frames unpaced, as many as start within 20 ms and at least one, then returns
// so that the window is still served. The script goes by the total frame number, not the clock, so
// its inputs fall on the same frames at any speed. The frame and service state that pass set up
// are overwritten here.
void GameShell::run_scripted() {
    u64 start = SDL_GetTicksNS();
    do {
        double rotation = 0;
        script.apply(static_cast<long long>(frames_total), machine->board, rotation, stdout);
        // A script's quit takes effect before the frame it is given for, which is then not run.
        if (script.quit) {
            running = false;
            return;
        }
        frame = script.held;
        service = script.test;
        rotary.aim = frame.aiming ? frame.aim : NAN;
        rotary.pending += rotation;
        machine_frame();
    } while (SDL_GetTicksNS() - start < 20000000);
}

void GameShell::release_mouse() {
    if (mouse_captured && window) SDL_SetWindowRelativeMouseMode(window, false);
    mouse_captured = false;
}

void GameShell::toggle_fullscreen() {
    ++fullscreen_toggles;
    if (!window) return;
    SDL_SetWindowFullscreen(window, (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0);
}

// Handles the fixed keys of the program; handle_event calls it for first presses only, not for key
// repeats. Opening the debug menu or the controls window frees the mouse, since both need the
// pointer.
void GameShell::hot_key(SDL_Keycode key, SDL_Keymod mod, bool f_bound) {
    bool debug_open = debug && debug->open;
    auto close_debug = [&] { debug->open = false; };
    switch (key) {
    case SDLK_TAB:
        if (!debug) break;
        debug->open = !debug->open;
        if (debug->open) release_mouse();
        break;
    case SDLK_F1: help_open = !help_open; break;
    case SDLK_F2: service = !service; break;
    case SDLK_F3:
        // reset reads the EEPROM back from its file, so the current scores must be written there
        // first.
        save_eeprom();
        reset();
        break;
    case SDLK_F4:
        run.controls_open = !run.controls_open;
        if (run.controls_open) release_mouse();
        break;
    case SDLK_F11: toggle_fullscreen(); break;
    case SDLK_RETURN:
        if (mod & SDL_KMOD_ALT) toggle_fullscreen();
        break;
    case SDLK_F:
        // F is an ordinary key that the player may bind to an action; it then no longer toggles
        // fullscreen.
        if (!(mod & (SDL_KMOD_ALT | SDL_KMOD_GUI)) && !f_bound) toggle_fullscreen();
        break;
    case SDLK_ESCAPE:
        // One press undoes one thing, in this order: the mouse capture, the controls window, the
        // debug menu, the help. Only with none of them left does Esc quit.
        if (mouse_captured) release_mouse();
        else if (run.controls_open) run.controls_open = false;
        else if (debug_open) close_debug();
        else if (help_open) help_open = false;
        else running = false;
        break;
    case SDLK_AC_BACK:
        // The system's back button closes the same windows as Esc, but then pauses first; a second
        // press while paused quits. The pause notice tells touch players so.
        if (run.controls_open) run.controls_open = false;
        else if (debug_open) close_debug();
        else if (help_open) help_open = false;
        else if (run.paused) running = false;
        else run.paused = true;
        break;
    default: break;
    }
}

// An event passes along a chain: ImGui sees it first if keys allows, then quit is checked, then
// touch and input may take it whole. What is left reaches the hot keys, the pause action and the
// mouse capture. A step moved forward would see events that an earlier one now consumes.
void GameShell::handle_event(SDL_Event const& e) {
    bool imgui = ImGui::GetCurrentContext() != nullptr;
    if (imgui && renderer && keys.to_interface(e)) ImGui_ImplSDL3_ProcessEvent(&e);
    if (e.type == SDL_EVENT_QUIT || e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) {
        running = false;
        return;
    }
    if (touch && touch->handle_event(e)) return;
    if (input && input->handle_event(e)) return;
    bool ours = keys.to_program(e);
    if (e.type == SDL_EVENT_KEY_DOWN) {
        if (e.key.repeat || !ours) return;
        bool f_bound = input && input->key_bound(e.key.scancode);
        hot_key(e.key.key, e.key.mod, f_bound);
    }
    if (ours && input && input->is_action(e, Action::pause)) run.paused = !run.paused;
    if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
        bool wants = imgui && ImGui::GetIO().WantCaptureMouse;
        // A click captures the mouse only when it is meant for the game: not over an ImGui window,
        // not with the debug menu or the controls open, and not with touch controls on.
        if (!mouse_captured && !wants && input && input->config.mouse && !(debug && debug->open) && !run.controls_open &&
            !(touch && touch->enabled)) {
            if (window) SDL_SetWindowRelativeMouseMode(window, true);
            mouse_captured = true;
        }
    } else if (e.type == SDL_EVENT_MOUSE_MOTION && mouse_captured) {
        // Several motion events may arrive in one pass, so their movement is summed; pass clears
        // the sum before it polls.
        mouse_dx += e.motion.xrel;
    }
}

// This is an event watch, which SDL calls as the event is sent and perhaps on another thread. A
// mobile system may suspend the program before the queue is next polled, so the EEPROM is saved
// right here. Pausing and clearing the audio are left to pass through request flags, because the
// main loop owns that state.
bool SDLCALL on_app_event(void* data, SDL_Event* e) {
    GameShell* s = static_cast<GameShell*>(data);
    if (e->type == SDL_EVENT_TERMINATING || e->type == SDL_EVENT_DID_ENTER_BACKGROUND) {
        s->save_eeprom();
        s->pause_request = true;
    } else if (e->type == SDL_EVENT_DID_ENTER_FOREGROUND) {
        s->foreground_request = true;
    }
    return true;
}

// One turn of the main loop. Input is gathered before the machine frames and drawing follows them,
// so a press shows in the same pass if a frame is due.
void GameShell::pass() {
    running = true;
    mouse_dx = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e);
    // exchange takes and clears the flag in one step, so a request set meanwhile by the event
    // watch is not lost.
    if (pause_request.exchange(false)) run.paused = true;
    if (foreground_request.exchange(false)) audio.clear();
    if (touch) {
        if (touch->take_tap(TouchControls::PAUSE)) run.paused = !run.paused;
        if (touch->take_tap(TouchControls::MENU) && debug) debug->open = !debug->open;
    }
    // Served here, between machine frames, because save_eeprom and reset both take the frame lock.
    if (run.reset_request) {
        run.reset_request = false;
        save_eeprom();
        reset();
    }
    // Keys do not steer the game while an ImGui field has the keyboard or the controls window
    // waits for a new binding.
    bool keys_allowed = !KeyRouting::interface_has_keys() && !(input && input->rebind_action >= 0);
    frame = input ? input->poll(keys_allowed, mouse_captured, mouse_dx) : InputFrame{};
    if (touch && input) touch->apply(frame, input->config.invert_rotation);
    rotary.aim = frame.aiming ? frame.aim : NAN;
    // Added to what is pending rather than set, because a pass may run no machine frame; the
    // rotation then waits for the next one.
    if (frame.rotation != 0 && std::isfinite(frame.rotation)) rotary.pending += frame.rotation;
    u64 now = SDL_GetTicksNS();
    if (scripted) {
        run_scripted();
        if (!running) return;
    } else {
        pace(now);
    }
    // The rate is worked out about once a second from the time really passed: 61 frames in 1.01 s
    // give 60.4.
    if (now - fps_window_start_ns > 999999999ull) {
        fps = frames_this_second * 1e9 / static_cast<double>(now - fps_window_start_ns);
        fps_window_start_ns = now;
        frames_this_second = 0;
    }
    draw();
    if (options.quit_after > 0 && static_cast<double>(SDL_GetTicksNS() - start_ns) / 1e9 >= options.quit_after) {
        std::string err;
        // Saved after drawing but before the present, since the contents of the back buffer are
        // not defined once it has been presented.
        if (!options.screenshot.empty() && !save_screenshot(renderer, options.screenshot, err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            screenshot_failed = true;
        }
        SDL_RenderPresent(renderer);
        running = false;
        return;
    }
    SDL_RenderPresent(renderer);
    pacer.end_pass();
}

namespace {

// `text` broken at its blanks into lines of at most `width` characters (a longer word keeps a
// line of its own).
std::vector<std::string> wrap_words(std::string const& text, size_t width) {
    // The loop runs once more when at equals the text's size, and runs of blanks give empty words
    // that are skipped. An empty text still yields one empty line, so callers get at least one
    // row. "Left Shift key" at width 10 becomes "Left Shift" and "key".
    std::vector<std::string> lines;
    std::string line;
    for (size_t at = 0; at <= text.size();) {
        size_t end = std::min(text.find(' ', at), text.size());
        std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// A list of names joined by " / " in lines of at most `width` characters, broken after a "/"
// where it can be, so that each name stays whole; a name too long for a line breaks at its blanks.
std::vector<std::string> wrap_names(std::string const& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t at = 0; at <= text.size();) {
        size_t end = std::min(text.find(" / ", at), text.size());
        // The slash stays with the name before it, so a broken line shows that the list goes on:
        // "Left / Right / Up" at width 14 becomes "Left / Right /" and "Up".
        std::string name = text.substr(at, end - at) + (end < text.size() ? " /" : "");
        if (!line.empty() && line.size() + 1 + name.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + name;
        at = end + 3;
    }
    lines.push_back(line);
    std::vector<std::string> out;
    // Names were kept whole above, so only a line made of one overlong name is still broken here.
    for (std::string const& l : lines)
        for (std::string const& part : wrap_words(l, width)) out.push_back(part);
    return out;
}

}  // namespace

// Lays out the actions in three columns, counted in characters, within room. An empty result means
// that the columns do not fit and the caller must show the bindings another way.
std::vector<std::string> help_rows(std::string const (&keys)[ACTION_COUNT], std::string const (&pads)[ACTION_COUNT],
                                   size_t room) {
    size_t key_width = 0, pad_width = 0;
    for (int a = 0; a < ACTION_COUNT; ++a) {
        key_width = std::max(key_width, keys[a].size());
        pad_width = std::max(pad_width, pads[a].size());
    }
    size_t const name = 17, gap = 2;  // the name column with its blank; the gap before the pads
    // The subtraction is guarded because size_t would wrap to a huge width. Fewer than 12
    // characters for both binding columns counts as no room, so room must be at least 31.
    size_t const rest = room > name + gap ? room - name - gap : 0;
    if (rest < 12) return {};
    if (key_width + pad_width > rest) {  // the keys give way first, down to half of what is left
        // With room 60, rest is 41. Keys 30 wide and pads 20 wide do not fit: the keys get max(20,
        // 41 - 20) = 21 and the pads keep their 20. The inner min keeps the subtraction from going
        // below zero.
        key_width = std::max(rest / 2, rest - std::min(pad_width, rest));
        pad_width = rest - key_width;
    }
    std::vector<std::string> out;
    for (int a = 0; a < ACTION_COUNT; ++a) {
        std::vector<std::string> k = wrap_names(keys[a], key_width), p = wrap_names(pads[a], pad_width);
        // An action takes as many lines as its longer column needs, with its name on the first
        // only. The resize calls pad with blanks so that the columns stay aligned on the later
        // lines.
        for (size_t i = 0; i < std::max(k.size(), p.size()); ++i) {
            std::string line = i == 0 ? ACTION_NAMES[a] : "";
            line.resize(name, ' ');
            if (i < p.size()) {
                line += i < k.size() ? k[i] : "";
                line.resize(name + key_width + gap, ' ');
                line += p[i];
            } else {
                line += k[i];
            }
            out.push_back(line);
        }
    }
    return out;
}

void GameShell::draw_help() {
    // As wide as its longest line where the display has room. Otherwise the window keeps inside
    // the display: the keys and the gamepad inputs keep their columns and break onto more lines,
    // and the key summary flows. The font is monospaced, so columns are counted in characters.
    static char const* const TITLE = "KYXRIDE - native port";
    static char const* const MOUSE = "Mouse: click the game to capture it; move to rotate, buttons jump / kick";
    static char const* const FOOTER[2] = {"Tab debug menu    F4 controls    F2 service mode    F3 reset",
                                          "F / F11 / Alt+Enter fullscreen    Esc release mouse / quit"};
    std::string keys[ACTION_COUNT], pads[ACTION_COUNT];
    ImGuiStyle const& style = ImGui::GetStyle();
    float widest = std::max(ImGui::CalcTextSize(TITLE).x, ImGui::CalcTextSize(MOUSE).x);
    for (char const* line : FOOTER) widest = std::max(widest, ImGui::CalcTextSize(line).x);
    for (int a = 0; a < ACTION_COUNT; ++a) {
        Binding const& b = input ? input->config.bindings[a] : Binding{};
        keys[a] = b.key[0] ? Input::key_name(b.key[0]) : "-";
        if (b.key[1]) keys[a] += " / " + Input::key_name(b.key[1]);
        pads[a] = b.pad[0].kind != PadInput::none ? Input::pad_name(b.pad[0]) : "-";
        if (b.pad[1].kind != PadInput::none) pads[a] += " / " + Input::pad_name(b.pad[1]);
    }
    float const glyph = ImGui::CalcTextSize("M").x;
    // At 4096 columns ordinary rows do not wrap, so this measures the table's natural width; the
    // rows that are shown are laid out again below for the width the window really gets.
    std::vector<std::string> const whole = help_rows(keys, pads, 4096);
    for (std::string const& row : whole) widest = std::max(widest, ImGui::CalcTextSize(row.c_str()).x);
    ImVec2 display = ImGui::GetIO().DisplaySize;
    // At least one unit each way keeps the size limits positive on a tiny display.
    ImVec2 most(std::max(display.x - 20, 1.0f), std::max(display.y - 20, 1.0f));
    ImGuiWindow const* shown = ImGui::FindWindowByName("Help (F1)");
    // A vertical scroll bar takes width from the content, so the window is widened by it to keep
    // the rows from wrapping.
    float bar = shown && shown->ScrollbarY ? style.ScrollbarSize : 0;  // as the last frame drew it
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(std::min(widest + 2 * style.WindowPadding.x + bar, most.x), 0));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), most);
    ImGui::SetNextWindowBgAlpha(1.0f);  // opaque: it opens over the debug menu
    ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoCollapse;
    if (ImGui::Begin("Help (F1)", nullptr, flags)) {
        ImGui::TextUnformatted(TITLE);
        ImGui::Separator();
        float room = ImGui::GetContentRegionAvail().x;
        // The small addition keeps a quotient such as 59.999 from losing a column to rounding.
        std::vector<std::string> rows = help_rows(keys, pads, glyph > 0 ? static_cast<size_t>(room / glyph + 0.01f) : 0);
        // One block of text: its lines a line apart, without the spacing between items, so that
        // the table keeps to the display's height at the largest menu size.
        std::string table;
        for (std::string const& row : rows) table += (table.empty() ? "" : "\n") + row;
        if (!table.empty()) ImGui::TextUnformatted(table.c_str());
        if (rows.empty()) {  // no room for columns: each binding's parts wrap one below the other
            for (int a = 0; a < ACTION_COUNT; ++a) {
                ImGui::TextWrapped("%s", ACTION_NAMES[a]);
                ImGui::Indent(glyph);
                ImGui::TextWrapped("%s", keys[a].c_str());
                ImGui::TextWrapped("%s", pads[a].c_str());
                ImGui::Unindent(glyph);
            }
        }
        ImGui::Separator();
        for (char const* line : FOOTER) flow_text(line, "    ");
        ImGui::TextWrapped("%s", MOUSE);
    }
    // ImGui requires End after Begin, whatever Begin returned.
    ImGui::End();
}

namespace {

char const* pause_text(TouchControls const* touch) {
    return touch && touch->enabled ? "PAUSED - back button again to quit" : "PAUSED";
}

// The width the notice's text wraps at, 0 where it keeps to one line.
float pause_wrap(char const* text) {
    // The font size taken off is the notice's padding, half a font size on each side, so the
    // wrapped plate still fits the display.
    float const room = ImGui::GetIO().DisplaySize.x - ImGui::GetFontSize();
    return ImGui::CalcTextSize(text).x > room && room > 0 ? room : 0;
}

}  // namespace

// Gives the rectangle of the notice in the interface's units. draw reserves it before the windows
// are laid out and draw_pause_notice fills it afterwards, so both must get the same game rectangle
// for the windows to keep clear of the notice.
SDL_FRect pause_notice_plate(SDL_FRect game, TouchControls const* touch) {
    char const* text = pause_text(touch);
    float const size = ImGui::GetFontSize(), pad_x = 0.5f * size, pad_y = 0.25f * size;
    float const display_w = ImGui::GetIO().DisplaySize.x, wrap = pause_wrap(text);
    ImVec2 const text_size = ImGui::CalcTextSize(text, nullptr, false, wrap > 0 ? wrap : -1.0f);
    // Centred on the game, then held inside the display with its padding. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp does not allow.
    float x = std::clamp(game.x + game.w / 2 - text_size.x / 2, pad_x, std::max(pad_x, display_w - pad_x - text_size.x));
    SDL_FRect plate{x - pad_x, game.y + 8 - pad_y, text_size.x + 2 * pad_x, text_size.y + 2 * pad_y};
    return touch && touch->enabled ? touch->keep_off(plate) : plate;
}

void draw_pause_notice(ImDrawList* dl, SDL_FRect game, TouchControls const* touch) {
    char const* text = pause_text(touch);
    float const size = ImGui::GetFontSize(), pad_x = 0.5f * size, pad_y = 0.25f * size;
    SDL_FRect const plate = pause_notice_plate(game, touch);
    dl->AddRectFilled(ImVec2(plate.x, plate.y), ImVec2(plate.x + plate.w, plate.y + plate.h), IM_COL32(0, 0, 0, 180), pad_y);
    dl->AddText(ImGui::GetFont(), size, ImVec2(plate.x + pad_x, plate.y + pad_y), IM_COL32_WHITE, text, nullptr,
                pause_wrap(text));
}

// Needs the machine, the debug menu, the renderer and the window in place, as it uses them
// unchecked. The game picture goes straight to the renderer and the interface is laid over it.
void GameShell::draw() {
    machine->board.frame_rgb(pixels.data());
    // The pitch is in bytes: 512 pixels of 4 bytes each make 2048.
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 2048);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    int w = 0, h = 0;
    SDL_GetCurrentRenderOutputSize(renderer, &w, &h);
    // The smaller ratio fits the whole picture and leaves bars on the other axis. An output of
    // 1920 by 1080 gives 2.8125, so the picture is 1440 by 1080 and starts at x = 240.
    float s = std::min(static_cast<float>(h) / 384, static_cast<float>(w) / 512);
    SDL_FRect game{(static_cast<float>(w) - 512 * s) / 2, (static_cast<float>(h) - 384 * s) / 2, 512 * s, 384 * s};
    SDL_RenderTexture(renderer, texture, nullptr, &game);
    debug->draw_sdl_overlays(*machine, renderer, game);
    // Done before ImGui's new frame, because fonts and style must not change in the middle of one.
    // The ratio of new to previous scale is passed along with the scale itself.
    if (debug->menu_scale_changed) {
        debug->menu_scale_changed = false;
        apply_ui_scale(debug->menu_scale, debug->menu_scale / debug->previous_menu_scale);
    }
    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    keys.new_frame();
    bool touching = touch && touch->enabled;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    // The renderer counts pixels and the interface window units. On a display with two pixels to a
    // unit both factors are 0.5; a zero output size falls back to 1 to avoid the division.
    float kx = w > 0 ? static_cast<float>(ww) / static_cast<float>(w) : 1, ky = h > 0 ? static_cast<float>(wh) / static_cast<float>(h) : 1;
    SDL_FRect shown{game.x * kx, game.y * ky, game.w * kx, game.h * ky};  // in the interface's units
    if (touching) {
        ImVec2 d = ImGui::GetIO().DisplaySize;
        SDL_Rect safe{0, 0, 0, 0};
        // When SDL cannot tell the safe area, the whole display is taken as usable.
        if (!SDL_GetWindowSafeArea(window, &safe)) safe = SDL_Rect{0, 0, static_cast<int>(d.x), static_cast<int>(d.y)};
        touch->layout(d.x, d.y,
                      TouchControls::Rect{static_cast<float>(safe.x), static_cast<float>(safe.y), static_cast<float>(safe.w),
                                          static_cast<float>(safe.h)},
                      TouchControls::Rect{shown.x, shown.y, shown.w, shown.h}, display_scale);
    }
    // The windows keep off the MENU and PAUSE buttons, and off the pause notice, which is drawn
    // over them.
    SDL_FRect clear = touching ? touch->reach(TouchControls::MENU, TouchControls::PAUSE) : SDL_FRect{0, 0, 0, 0};
    if (run.paused) {
        SDL_FRect const plate = pause_notice_plate(shown, touch);
        if (clear.w <= 0 || clear.h <= 0) clear = plate;
        else SDL_GetRectUnionFloat(&clear, &plate, &clear);
    }
    // Must be set before the debug menu and the controls window are drawn, as they place
    // themselves by it in this same frame.
    debug->keep_clear = clear;
    debug->draw(*machine, game, run, audio, fps);
    if (run.controls_open && input) input->draw_window(&run.controls_open, debug->keep_clear);
    if (help_open) draw_help();
    if (touching) touch->draw(ImGui::GetBackgroundDrawList());  // behind every window, as taps go
    if (run.paused) draw_pause_notice(ImGui::GetForegroundDrawList(), shown, touch);
    ImGui::Render();
    ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);
}

namespace {

// Goes in reverse order of creation: the ImGui back ends still need their context and the
// renderer, and the texture belongs to the renderer.
void shut_down_ui(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture) {
    end_file_dialogs();  // no dialog's thread may be inside SDL when it quits
    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// Runs on a detached thread during shut-down. If main returns within 3 s the process ends and this
// thread with it; otherwise the program is ended here without destructors, which could hang too.
void watchdog() {
    struct timespec left{3, 0};
    // A signal cuts the sleep short; nanosleep then leaves the remaining time in left, and the
    // loop sleeps on for just that.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    std::fputs("shut-down hung for 3 s; ending the program\n", stderr);
    std::_Exit(1);
}

// Level mods from the mods folder and the command line; the mods that failed to load and the
// levels a mod replaced of another, for one warning box.
AppliedMods apply_mods(RomSet& rom, Options const& o) {
    std::string errors;
    AppliedMods applied;
    if (!o.no_mods) {
        char const* base = SDL_GetBasePath();
        apply_mod_folder(rom, std::string(base ? base : "") + "mods", errors, applied);
    }
    for (std::string const& path : o.mods) {
        ModPatch p;
        std::string err;
        if (p.load(path, err))
            applied.apply(rom, p, path, false);
        else
            errors += path + ": " + err + "\n";
    }
    for (std::string const& a : applied.folder) SDL_Log("level mod loaded: %s", a.c_str());
    for (std::string const& a : applied.options) SDL_Log("level mod loaded: %s", a.c_str());
    std::string text;
    if (!errors.empty()) text = "Some level mods could not be loaded:\n" + errors;
    if (!applied.replaced.empty()) text += (text.empty() ? "" : "\n") + replaced_text(applied);
    if (!text.empty()) {
        SDL_Log("%s", text.c_str());
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Kyxride", text.c_str(), nullptr);
    }
    return applied;
}

// What a stop of the machine needs to tell the user (t11rt::g_stop_hook), installed for the
// whole run.
struct MachineStop {
    GameShell* shell = nullptr;
    std::string rom_folder, playtest;
    AppliedMods const* mods = nullptr;
};
MachineStop* g_machine_stop = nullptr;

// The machine stopped. This runs on a CPU program's fiber inside a machine frame, which holds
// the frame lock: the EEPROM image is read without it, as the shut-down would save it. The
// frames left on the fiber are never unwound, so the process ends here, without destructors or
// SDL's shut-down (the lifecycle watch may be waiting for the frame lock).
void on_machine_stop(t11rt::StoppedProgram program, char const* reason) {
    // Relies on g_machine_stop being set whenever the hook is; run_game sets it before the hook
    // and clears it after.
    MachineStop const& s = *g_machine_stop;
    StopReport r;
    r.sound = program == t11rt::StoppedProgram::sound;
    r.reason = reason;
    r.rom_folder = s.rom_folder;
    r.mods = s.mods;
    if (!r.sound && s.mods && !s.mods->empty()) r.changed_maps = s.mods->changed_maps();
    r.playtest = s.playtest;
    if (s.shell && s.shell->machine && !s.shell->eeprom_path.empty()) {
        r.eeprom_path = s.shell->eeprom_path;
        // Written directly rather than through GameShell::save_eeprom, which would wait forever
        // for the frame lock that this very thread holds.
        replace_file(r.eeprom_path, s.shell->machine->board.eeprom, sizeof s.shell->machine->board.eeprom,
                     r.eeprom_error);
    }
    std::string text = stop_message(r);
    std::fprintf(stderr, "%s", text.c_str());
    // _Exit does not flush the C streams, so this is done by hand before the message box waits for
    // the user.
    std::fflush(stderr);
    std::fflush(stdout);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kyxride", text.c_str(), s.shell ? s.shell->window : nullptr);
    std::_Exit(1);
}

}  // namespace

// Returns 0 for a normal end or when the user leaves the ROM setup screen, and 1 when start-up, a
// script or the screenshot fails.
int run_game(int argc, char** argv) {
    Options o = parse_options(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 0)));
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMEPAD)) {
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (!SDL_CreateWindowAndRenderer("Kyxride", 512 * o.scale, 384 * o.scale, SDL_WINDOW_RESIZABLE, &window, &renderer)) {
        SDL_Log("window creation failed: %s", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    set_window_icon(window);
    FramePacer pacer;
    pacer.use_vsync(renderer);
    if (o.fullscreen) SDL_SetWindowFullscreen(window, true);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 512, 384);
    if (texture) SDL_SetTextureScaleMode(texture, o.smooth ? SDL_SCALEMODE_LINEAR : SDL_SCALEMODE_NEAREST);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Static, so that the path outlives the ImGui context; ImGui keeps a pointer to its ini file
    // name and makes no copy.
    static std::string const layout = pref_file("debug_layout.ini");
    use_layout_file(layout);
    ImGui::StyleColorsDark();
    ImGui_ImplSDL3_InitForSDLRenderer(window, renderer);
    ImGui_ImplSDLRenderer3_Init(renderer);
    float display_scale = SDL_GetWindowDisplayScale(window);
    // Written as a negation so that NaN falls back to 1 as well as the 0 that SDL returns on
    // failure.
    if (!(display_scale > 0)) display_scale = 1;
    apply_ui_scale(1, 1);

    RomSet rom;
    std::string folder = find_roms(o.roms), err;
    if (!load_rom_set(rom, folder, err)) {
        // A folder named with --roms that does not load is an error and ends the program.
        // Otherwise the setup screen lets the user supply the ROMs, and closing it counts as a
        // normal exit.
        if (!o.roms.empty()) {
            std::string text = "Could not load the Kyxride ROM set from '" + folder + "':\n" + err;
            SDL_Log("%s", text.c_str());
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kyxride", text.c_str(), window);
            shut_down_ui(window, renderer, texture);
            return 1;
        }
        if (!rom_setup_screen(window, renderer, rom, folder, rom_folder_usable(folder) ? err : std::string(), pacer)) {
            shut_down_ui(window, renderer, texture);
            return 0;
        }
    }

    GameShell* shell = new GameShell;
    GameShell& g = *shell;
    g.options = o;
    g.window = window;
    g.renderer = renderer;
    g.texture = texture;
    g.pacer = pacer;
    g.display_scale = display_scale;
    g.eeprom_path = pref_file("kyx.eeprom");
    SDL_AudioSpec spec{SDL_AUDIO_S16LE, 2, 55930};
    SDL_AudioStream* stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    // Without an audio device the game still runs, with a null stream.
    if (stream)
        SDL_ResumeAudioStreamDevice(stream);
    else
        SDL_Log("audio unavailable: %s", SDL_GetError());
    g.audio.stream = stream;
    g.audio.rate = 55930;

    Input* input = new Input;
    input->path = pref_file("controls.cfg");
    if (!input->config.load(input->path)) {
        input->config.set_defaults();
        input->config.save(input->path);
    }
    // Set after the file was loaded or created, so a default file written above does not take on
    // this option.
    if (o.invert_rotation) input->config.invert_rotation = true;
    input->open_gamepads();
    g.input = input;

    // A stop of the machine tells the user what may have caused it and ends with 1.
    AppliedMods mods = apply_mods(rom, o);
    // The stop hook reaches this local and mods through a global pointer, so both must live until
    // the hook is removed at shut-down.
    MachineStop machine_stop{shell, folder, pref_file("playtest.kyxmod"), &mods};
    g_machine_stop = &machine_stop;
    t11rt::g_stop_hook = on_machine_stop;

    NativeMachine* machine = new NativeMachine(rom);
    DebugUI* debug = new DebugUI(rom);
    debug->load_extras(pref_file("extras.cfg"));
    debug->load_ui(pref_file("ui.cfg"));
    debug->level_mods = level_mods_lines(mods);
    apply_ui_scale(debug->menu_scale, 1);
    g.machine = machine;
    g.debug = debug;
    // Needs machine, debug and eeprom_path already set: it loads the scores and switches and
    // attaches the debug menu.
    g.reset();
    debug->open = o.debug;
    debug->requested_tab = o.debug_tab;
    if (o.overlays) debug->show_sprite_boxes = debug->show_terrain = true;
    SDL_AddEventWatch(on_app_event, shell);
    TouchControls* touch = new TouchControls;
    touch->enabled = o.touch;
    // Keeps SDL from also sending touches as mouse events, which would make one tap count twice.
    if (o.touch) SDL_SetHint("SDL_TOUCH_MOUSE_EVENTS", "0");
    g.touch = touch;
    if (!o.script.empty()) {
        std::string script_err;
        if (!g.script.load(o.script, script_err)) {
            SDL_Log("%s", script_err.c_str());
            // The main loop is then not entered, but the shut-down below still runs and the exit
            // status becomes 1.
            g.running = false;
            g.screenshot_failed = true;
        }
        g.scripted = true;
    }
    // The clocks start after all loading, so that the load time counts neither as frames to catch
    // up on nor towards --quit-after.
    g.start_ns = SDL_GetTicksNS();
    g.next_frame_ns = g.fps_window_start_ns = g.start_ns;

    while (g.running) g.pass();

    if (o.quit_after > 0) {
        AudioOut const& a = g.audio;
        std::printf("%llu frames in %.1f s; audio queue ran dry %llu times in %llu frames (min %.1f ms, mean %.1f ms), "
                    "%llu dropped\n",
                    static_cast<unsigned long long>(g.frames_total), static_cast<double>(SDL_GetTicksNS() - g.start_ns) / 1e9,
                    static_cast<unsigned long long>(a.dry), static_cast<unsigned long long>(a.frames),
                    a.frames ? a.min_ms : 0.0, a.mean_ms(), static_cast<unsigned long long>(a.dropped));
    }
    if (stream) SDL_DestroyAudioStream(stream);
    g.audio.stream = nullptr;
    SDL_HideWindow(window);
    // The watch goes before anything it uses is freed, as it holds the shell's address.
    SDL_RemoveEventWatch(on_app_event, shell);
    // Saved while the machine still exists and before the watchdog starts, so a shut-down that
    // hangs cannot cost the scores.
    g.save_eeprom();
    std::fflush(stdout);
    std::thread(watchdog).detach();
    int status = g.screenshot_failed || g.script.failed ? 1 : 0;
    // Taken out before the machine is deleted and before the locals that the hook reads go out of
    // scope.
    t11rt::g_stop_hook = nullptr;
    g_machine_stop = nullptr;
    delete machine;
    g.machine = nullptr;
    input->close_gamepads();
    // Textures must go while the renderer still exists; the debug object itself is freed after the
    // interface has shut down.
    debug->release_textures();
    shut_down_ui(window, renderer, texture);
    delete debug;
    delete touch;
    delete input;
    delete shell;
    return status;
}
