// The game program: options, settings files, the EEPROM file, the cabinet inputs of one machine
// frame, the frame loop with its keys and pacing, start-up and shut-down.
#pragma once

#include "board/board.h"
#include "game/audio_out.h"
#include "game/frame_pacer.h"
#include "game/input_config.h"
#include "game/key_routing.h"
#include "game/run_control.h"
#include "game/run_script.h"

#include <SDL3/SDL.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct AppliedMods;
struct ImDrawList;
class NativeMachine;
class DebugUI;
class TouchControls;

struct Options {
    std::string roms;
    bool fullscreen = false;
    int scale = 2;
    bool smooth = false;
    int dsw0 = 0;
    int dsw1 = 0x55;
    bool invert_rotation = false;
    std::vector<std::string> mods;
    bool no_mods = false;
    double quit_after = 0;
    std::string screenshot;
    bool debug = false;
    int debug_tab = -1;
    bool overlays = false;
    bool touch = false;
    std::string script;  // a scripted, unpaced run (game/run_script.h)
};

inline constexpr int MAX_SCALE = 16;

// Options from the arguments after the program name; unknown ones are ignored.
Options parse_options(std::vector<std::string> const& args);

// A file of the settings folder (the bare name when SDL gives no folder).
std::string pref_file(std::string const& name);

// The EEPROM file: up to 512 bytes read over Board::eeprom; all 512 saved through the
// replace-file helper (false when that fails).
void load_eeprom(Board& b, std::string const& path);
bool save_eeprom(u8 const (&eeprom)[512], std::string const& path);

// The rotary joystick: 144 steps a turn, a step counter and a counter that moves only near
// position 0.
struct Rotary {
    double aim = NAN;  // degrees, NaN: none
    double pending = 0;
    double position = 0;
    int index = 0;
    int steps = 0;
    int center = 0;

    // One machine frame: the pull toward the aim plus the pending rotation; writes the counters.
    void frame(Inputs& in);
    // Applies `n` whole steps (either sign).
    void move(long long n);
};

// The buttons, coins and service switch of one frame.
void cabinet_buttons(InputFrame const& f, bool service, u8 game_state, Inputs& in);

// What the user is told when the machine stops.
struct StopReport {
    bool sound = false;                     // the sound program stopped, else the main program
    std::string reason;                     // the runtime's fatal line without "FATAL: "
    std::string rom_folder;                 // where the ROM set was loaded from
    AppliedMods const* mods = nullptr;      // the level mods of the start (null: none)
    std::vector<std::string> changed_maps;  // the maps they change (may be empty)
    std::string playtest;                   // the level editor's play-test file
    std::string eeprom_path;                // where the EEPROM image was saved
    std::string eeprom_error;               // why it could not be saved (empty: it was)
};

// The stop's text: the reason, then for a stop of the main program the level mods as a possible
// cause (each with how to start without it; a `--mod` path equal to `playtest` is named as the
// level editor's play-test edits) and the levels they change, then the ROM set (named by its
// folder) as damaged or of another version, and where the EEPROM was saved. Mods change only the
// main program, so a stop of the sound program does not name them.
std::string stop_message(StopReport const& r);

// The debug menu's lines on the level mods of the start: each applied mod, then which mod's
// levels a later one replaced.
std::string level_mods_lines(AppliedMods const& mods);

// The Help window's lines of the bindings in a room `room` characters wide: the action's name,
// its keys and its gamepad inputs each in a column of its own, the gamepad inputs two blanks
// after the widest keys. Where that is too wide the keys, then the gamepad inputs break at their
// blanks onto more lines within their columns. Empty when the room cannot hold three columns.
std::vector<std::string> help_rows(std::string const (&keys)[ACTION_COUNT], std::string const (&pads)[ACTION_COUNT],
                                   size_t room);

// The pause notice: "PAUSED" ("PAUSED - back button again to quit" with touch controls) in
// white on a dark plate, so that it reads on any picture, centred on the game rectangle 8 units
// below its top edge and moved down below the touch buttons it would cover; wrapped where the
// display is narrower. All in the interface's units, with its current font. The plate is where
// it is drawn; the interface's windows keep off it.
SDL_FRect pause_notice_plate(SDL_FRect game, TouchControls const* touch);
void draw_pause_notice(ImDrawList* dl, SDL_FRect game, TouchControls const* touch);

// The frame loop's state and one machine frame.
class GameShell {
public:
    NativeMachine* machine = nullptr;
    DebugUI* debug = nullptr;
    Input* input = nullptr;
    TouchControls* touch = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    AudioOut audio;
    RunControl run;
    RunScript script;
    bool scripted = false;
    Rotary rotary;
    InputFrame frame;
    Options options;
    std::string eeprom_path;

    // Tab is the debug menu's: the interface has it only when pressed afresh in a field.
    KeyRouting keys{SDLK_TAB};
    bool running = true;
    bool mouse_captured = false;
    double mouse_dx = 0;
    bool service = false;
    bool help_open = false;
    bool was_paused = false;
    u64 next_frame_ns = 0;
    u32 frames_this_pass = 0, frames_this_second = 0;
    u64 frames_total = 0;
    double fps = 0;
    u64 fps_window_start_ns = 0;
    u64 start_ns = 0;
    float display_scale = 1;
    FramePacer pacer;  // the passes' pace; the machine frames keep their own (pace)
    bool screenshot_failed = false;
    int fullscreen_toggles = 0;  // asked for this run

    std::vector<u32> pixels = std::vector<u32>(512 * 384);
    std::vector<s16> sample_buffer = std::vector<s16>(16384);
    std::vector<s16> frame_samples;

    // Lifecycle requests set by the event watch.
    std::atomic<bool> pause_request{false}, foreground_request{false};
    // Held around every machine frame; the EEPROM save copies the image under it.
    std::mutex frame_mutex;
    std::mutex save_mutex;

    // Machine reset, the EEPROM file over the image, the DIP switches, the menu's hooks.
    void reset();
    bool save_eeprom();
    // One machine frame with its inputs, hooks and sound.
    void machine_frame();
    // Runs the machine frames that are due at `now` (ns).
    void pace(u64 now);
    // A scripted run's frames for one pass: as many as fit in about 20 ms, each after the
    // script's items due at it; ends the loop at the script's quit.
    void run_scripted();
    // A key-down that is no repeat and no text input; `f_bound`: F's scancode has an action.
    void hot_key(SDL_Keycode key, SDL_Keymod mod, bool f_bound);
    void release_mouse();
    void toggle_fullscreen();
    void handle_event(SDL_Event const& e);
    // One pass of the loop: events, input, pacing, drawing, presenting.
    void pass();
    void draw();
    void draw_help();
};

// The event watch: saves the EEPROM and asks for a pause when the program goes away.
bool SDLCALL on_app_event(void* shell, SDL_Event* e);

// The whole program; returns the exit status.
int run_game(int argc, char** argv);
