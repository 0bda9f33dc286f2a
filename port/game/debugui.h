// The game's debug menu: the "Debug (Tab)" window with its ten tabs, the tricks document, the
// overlays over the game picture and the hooks the shell calls around every machine frame.
#pragma once

#include "board/board.h"
#include "data/sprites.h"
#include "game/docview.h"
#include "game/extras.h"

#include <SDL3/SDL.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class NativeMachine;
struct RunControl;
struct AudioOut;

// The embedded document of the Tricks tab (docs/programming-tricks.md).
extern char const* const TRICKS_MD;

// Names of the level byte 0-7 and of the skater phase byte 0-9; heights of the terrain levels.
extern char const* const LEVELS[8];
extern char const* const PHASES[10];
extern int const HEIGHTS[16];

// The Physics tab's ranges; apply_physics holds the values inside them.
struct PhysicsRanges {
    static constexpr float POWER_MIN = 25, JUMP_POWER_MAX = 150, KICK_POWER_MAX = 300, TOP_SPEED_MAX = 300;
    static constexpr int GRAVITY_MIN = 1, GRAVITY_MAX = 40, KICK_START_MIN = 64, KICK_START_MAX = 1536;
};

// One hardware sprite found by the sprite-box walk, in game pixels.
struct SpriteBox {
    int index, x, y, h;
};
// Follows the motion-object links from entry 0 (at most 256 entries, ending at a revisited one)
// and returns the entries that lie on screen.
std::vector<SpriteBox> sprite_boxes(u16 const* mo_ram);
// The terrain map colour of a terrain byte (-1: beyond the image) as 0xAARRGGBB; 0 is clear.
u32 height_color(int terrain, u8 alpha);

class DebugUI {
public:
    struct Watch {
        u16 address = 0;
        bool word = false;
        bool freeze = false;
        u16 value = 0;
        std::string name;
    };
    enum SearchTest { EQUAL, CHANGED, SAME, UP, DOWN };

    bool open = false;
    int requested_tab = -1;
    RomSet& rom;
    u64 frames = 0;
    float menu_scale = 1.0f;
    float previous_menu_scale = 1.0f;
    bool menu_scale_changed = false;
    bool clamp_on_open = true;
    std::string ui_path;
    bool show_sprite_boxes = false;
    bool show_sprite_labels = true;
    bool show_terrain = false;
    bool show_secondary_terrain = false;
    float terrain_opacity = 0.55f;
    SDL_Texture* terrain_texture = nullptr;
    std::vector<u32> terrain_pixels;
    long physics_offset = 0;
    u8 jump_power_base[4] = {};
    u16 kick_power_base[4] = {};
    u16 top_speed_base[4] = {};
    float jump_power_percent = 100, kick_power_percent = 100, top_speed_percent = 100;
    int gravity = 12;
    int kick_start_speed = 384;
    bool freeze_timer = false;
    u16 held_timer = 0;
    int sound_command = 0x17;
    std::map<int, int> command_counts;
    std::deque<std::pair<u64, int>> recent_commands;
    float chip_levels[4] = {-99, -99, -99, -99};
    bool mute_ym2151 = false, mute_pokeys = false, mute_speech = false;
    Extras extras;
    std::string extras_path;
    bool menu_frozen = false;
    int pending_steps = 0;
    std::unique_ptr<GfxSet> gfx;
    std::unique_ptr<sprites::SpriteSet> sprite_set;
    bool sprite_set_failed = false;
    SDL_Texture* digit_textures[16] = {};
    DocView tricks;
    bool tricks_loaded = false;
    bool tricks_window = false;
    std::vector<Watch> watches;
    std::vector<u16> candidates;
    std::vector<u8> snapshot;
    bool search_word = false, search_active = false;
    int search_value = 0;
    char watch_name[32] = {};
    int watch_address = 0x0254;
    std::string level_mods;  // the Game tab's lines on the level mods the start applied
    // The part of the display the menu's windows keep off (in touch mode the MENU and PAUSE
    // buttons, which must stay within reach); none while empty.
    SDL_FRect keep_clear{0, 0, 0, 0};

    explicit DebugUI(RomSet& rom);
    ~DebugUI();
    // Releases the textures made on the renderer; call before the renderer goes.
    void release_textures();
    DebugUI(DebugUI const&) = delete;
    DebugUI& operator=(DebugUI const&) = delete;

    // Settings files: extras.cfg (switches applied to the image at once) and ui.cfg.
    void load_extras(std::string const& path);
    void save_extras();
    void load_ui(std::string const& path);
    void save_ui() const;

    // Hooks around the machine.
    void attach(NativeMachine& m);
    // Drives freeze and frame step; `keys` (scancode-indexed) null reads SDL's keyboard.
    void apply_inputs(Inputs& in, bool const* keys = nullptr);
    void after_frame(NativeMachine& m);
    void apply_physics();

    // Drawing.
    void draw_sdl_overlays(NativeMachine& m, SDL_Renderer* r, SDL_FRect game);
    void draw(NativeMachine& m, SDL_FRect game, RunControl& run, AudioOut const& audio, double fps);

    // The Memory tab's steps.
    int read_value(Board const& b, u16 address, bool word) const;
    void new_search(Board const& b);
    void filter_search(Board const& b, SearchTest test);
    void write_watch(Board& b, Watch& w, int value);
    // The Cheats tab's actions on the game RAM.
    void cheat_freeze_timer(Board& b, bool on);
    void cheat_refill_timer(Board& b);
    static void cheat_add_ticket(Board& b);
    static void cheat_set_cash(Board& b, int cash);
    static void cheat_set_score(Board& b, int score);
    // Terrain byte of a tile code in the primary or secondary table; -1 beyond the image.
    int terrain_byte(int tile, bool secondary) const;
    // Chooses a menu size; false when it is the size in force.
    bool choose_menu_size(float size);

    // Tabs.
    void tab_game(NativeMachine& m, RunControl& run, AudioOut const& audio, double fps);
    void tab_overlays(NativeMachine& m);
    void tab_skater(NativeMachine& m);
    void tab_objects(NativeMachine& m);
    void tab_physics();
    void tab_cheats(NativeMachine& m);
    void tab_sound(NativeMachine& m);
    void tab_memory(NativeMachine& m);
    void tab_extras(NativeMachine& m);
    void tab_tricks();

    // Overlays.
    void draw_sprite_overlay(NativeMachine& m, SDL_FRect game);
    void draw_height_probe(NativeMachine& m, SDL_FRect game);
    void draw_hex_labels(NativeMachine& m, SDL_Renderer* r, SDL_FRect game);
    // Fills terrain_pixels from the board's tile codes.
    void build_terrain_map(Board const& b);
};
