// The level editor's state and operations: the working levels and object lists with their
// undo history, the level-mod document, the palette capture, the pictures and the Library.
// The program has one Editor; its panels (editor_ui.cpp) work on it.
#pragma once

#include "board/board.h"
#include "board/romzip.h"
#include "data/leveldata.h"
#include "data/sprites.h"
#include "editor/pieces.h"
#include "game/document_file.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
class NativeMachine;

// The path of a settings-folder file (SDL's preference path for the project), or `name` alone
// when SDL gives none.
std::string pref_file(char const* name);
// The program's own folder, ending in a separator ("./" when SDL gives none).
std::string app_dir();
// The ROM folder with a trailing separator: `given`, or the first usable candidate next to the
// program, or the program's folder + "Game/".
std::string find_rom_dir(std::string const& given);
// A two-button warning box ("Cancel", `button`); true when `button` was chosen.
bool confirm(SDL_Window* window, char const* message, char const* button);

// Starts `args[0]` with `args` as its argument vector (no shell), detached: the editor never
// waits for it and no zombie is left behind. False with a message when it could not start.
bool start_detached(std::vector<std::string> const& args, std::string& err);
// The argument vector of a play test: the game on the editor's ROM folder, with the mod `mod`
// when there are edits.
std::vector<std::string> play_test_args(std::string const& exe, std::string const& rom_dir, bool edits,
                                        std::string const& mod);

// Block picture: 128 x 128 opaque 0xAARRGGBB pixels of the block in the map's colours, floor
// placeholders replaced and varied by (13 k + 5) & 31 for tile k of the block.
std::vector<u32> render_block(GfxSet const& gfx, LevelMap const& map,
                              signed char const* variation, LevelBlock const& block);

// The squares of a grid of unit squares that the segment from (x0, y0) to (x1, y1) passes, from
// the first point's square to the last's, each beside the one before (across a corner, the
// square on the x side first). A drag sampled once a frame paints every square between two
// samples, however far the mouse went in between.
std::vector<std::pair<int, int>> squares_on_segment(double x0, double y0, double x1, double y1);

// ---- Palette capture ---------------------------------------------------------------------

// The ROM set a capture ran on: CRC-32s of its main program, sound program, playfield,
// motion-object, character and EEPROM images, in that order.
using RomIdentity = std::array<u32, 6>;
RomIdentity rom_identity(RomSet const& rom);

// A palette cache record: 516 bytes, i32 level then 256 u16 words.
struct CapturedInfo {
    s32 level = 0;
    std::array<u16, 256> palette{};
};

// Inputs of the capture's machine, frame by frame: scripted items, a rotary model and a random
// player.
struct InputScript {
    struct Item {
        int frame = 0;
        std::string key, value;
    };
    std::vector<Item> items;
    size_t next = 0;
    int seed = 0;
    int turn = 0;
    bool rotary = false;
    double aim = NAN, spin = 0, position = 0;
    int index = 0, steps = 0, center = 0;
    u32 rng = 0;
    bool seeded = false;
    int spin_rate = 0, spin_frames = 0, button1_frames = 0, button2_frames = 0;

    // Applies what is due before machine frame `frame` (frames already run).
    void apply(int frame, Inputs& inputs, std::string& png);
};

struct PaletteCapture {
    static constexpr int FRAME_LIMIT = 9000;
    static constexpr int STABLE_FRAMES = 90;

    std::unique_ptr<NativeMachine> machine;
    InputScript script;
    int frames = 0;
    int last_level = -1;
    int stable_frames = -1;
    std::map<int, CapturedInfo> palettes;
    RomIdentity identity{};  // the set the palettes come from (set by start and by a cache read)
    bool done = false;

    PaletteCapture();
    ~PaletteCapture();
    // A fresh capture on a new machine built on `rom` (which must outlive the capture).
    void start(RomSet const& rom);
    // One machine frame and its bookkeeping; nothing once done.
    void step();
    // Whether the town and the three attract screens were recorded.
    bool complete() const;
    // Writes the cache file with `identity`; false with the replace-file helper's message.
    bool save(std::string const& path, std::string& err) const;
    // Reads a cache file into `out`, leaving out records whose palette is all zero; false, with
    // `out` untouched, on any fault or when no record is left. `identity`, when given, gets the
    // set the file names, or nothing when it names none (a file of an older build).
    static bool read_cache(std::string const& path, std::map<int, CapturedInfo>& out,
                           std::optional<RomIdentity>* identity = nullptr);
};

// The headless capture test: loads the ROM set, captures, prints the frame count and one line
// per captured level to `out`; 0 when levels 0, 5, 6 and 7 were captured, 2 when not, 1 when
// the ROM set does not load (the message goes to `err`).
int run_capture_test(std::string const& rom_dir, std::FILE* out, std::FILE* err);

// ---- Command line --------------------------------------------------------------------------

struct EditorOptions {
    std::string roms, screenshot, open;
    bool capture_test = false;
    int map = 0, block = -1, tool = -1, lib_tab = -1, spr_view = -1, stage = -1;
    long spr_sel = -1;
    float zoom = 0, center_x = 0, center_y = 0;
    int select_list = -1, select_entry = -1;
};
EditorOptions parse_options(int argc, char const* const* argv);
class Editor;
// The view options of screenshot mode; values outside what they name are ignored.
void apply_view_options(Editor& ed, EditorOptions const& o);

// ---- The editor ----------------------------------------------------------------------------

// One undo step: one map's cells and blocks with the object data shared by all maps.
struct Snapshot {
    int map_index = 0;
    std::vector<int> cells;
    std::vector<u8> alt_cells;
    std::vector<LevelBlock> blocks;
    bool edited = false;
    std::vector<sprites::ObjectList> object_lists;
    std::map<int, std::pair<u16, u16>> moved_definitions;
    std::string label;  // the edit, as the status line names it after "Undo: " or "Redo: "
};

class Editor {
public:
    static constexpr size_t UNDO_LIMIT = 60;
    static constexpr float MIN_ZOOM = 0.05f, MAX_ZOOM = 2.0f;

    struct LibTile {
        u16 tile = 0;
        u8 bank = 0;
        u8 kind = 0;
        s32 uses = 0;
    };
    // An object drawn over the map: where it came from (list and entry, -1 for fixed ones).
    struct Shown {
        sprites::MapObject object;
        int list = -1, entry = -1;
    };

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    RomSet rom;
    std::unique_ptr<RomSet> mod_rom;
    GfxSet gfx;
    LevelSet rom_levels;
    LevelSet levels;
    signed char floor_variation[32] = {};
    std::string rom_dir, exe_dir;
    std::string mod_path;
    DocumentFile mod_file;  // the mod's file as it was opened or last saved
    std::map<std::string, FileSeen> exported_pngs;  // the map pictures this run wrote, as written
    PaletteCapture capture;
    bool capturing = false;
    int map_index = 0;
    float zoom = 0.25f;
    float scroll[2] = {0, 0};
    bool fit_request = true;
    int tool = 0;  // 0 Select, 1 Paint blocks, 2 Stamp, 3 Objects
    int selected_cell[2] = {-1, -1};
    int brush_block = -1;
    int selected_block = -1;
    u16 brush_tile = 16;
    int brush_bank = 0, brush_palette = 0, brush_priority = 0;
    bool show_grid = true, show_zone_bytes = false, show_alt_cells = false;
    bool stroke = false, block_stroke = false;
    // The last sample of the held stroke: map pixels (block pixels for the block editor's),
    // while the mouse was over its canvas.
    bool stroke_sampled = false, block_stroke_sampled = false;
    double stroke_at[2] = {0, 0}, block_stroke_at[2] = {0, 0};
    float canvas_origin[2] = {0, 0};  // the map canvas's top-left on the screen in the last frame
    bool dirty = false;
    bool save_requested = false;
    std::string status = "Ready";
    char mod_name[128] = "my_level";
    bool select_mod_name = false;  // the Save mod popup's field selects its name when it takes the keys
    bool save_field_active = false;  // the popup's name field had the keyboard in the last frame
    bool save_popup_open = false;    // the popup was drawn in the last frame
    // The popup's name field is still to take the keyboard: the popup asked for or shown, the
    // field not yet typed into, and no capture running (which draws nothing else).
    bool save_field_coming() const { return !capturing && (save_requested || save_popup_open) && !save_field_active; }
    char stamp_text[256] = {};
    int stamp_text_block = -1;
    // The current map's block pictures, in pages of BLOCK_PAGE_SLOTS x BLOCK_PAGE_SLOTS
    // pictures (fewer where the renderer's textures are smaller), so that a map draws in as many
    // draw calls as it has pages.
    static constexpr int BLOCK_PAGE_SLOTS = 15;  // 1950 texels a side: within a 2048 texture
    std::vector<SDL_Texture*> block_pages;
    std::vector<u8> block_stale;
    int library_level = -1;
    std::vector<Piece> pieces;
    std::vector<SDL_Texture*> piece_textures;
    std::vector<LibTile> lib_tiles;
    int brush_piece = -1;
    bool common_pieces_only = true;
    std::vector<Piece> cover_pieces;
    std::vector<std::vector<int>> cover = std::vector<std::vector<int>>(PIECE_KINDS);
    std::vector<std::vector<u8>> cover_kinds;
    std::vector<SDL_Texture*> cover_textures;
    bool blocks_in_map_order = true;
    sprites::SpriteSet sprites, rom_sprites;
    bool sprites_ok = false;
    std::map<u16, SDL_Texture*> frame_textures;
    int sprite_view = 0;
    bool show_unused_frames = false;
    int selected_frame = -1, selected_type = -1, type_direction = 0;
    std::vector<sprites::ObjectList> object_lists;
    std::map<int, std::pair<u16, u16>> moved_definitions;
    int selected_list = -1, selected_entry = -1;
    bool show_objects = true;
    int town_stage = 1;
    bool object_selected = false;
    sprites::MapObject selected_object;
    bool dragging = false, drag_undo_done = false;
    double grab_offset[2] = {0, 0};
    bool placing = false;
    int place_type = 0, place_list = 1;
    int library_tab = -1;
    SDL_Texture* all_tiles_texture = nullptr;
    int all_tiles_key = -1;
    float centre_zoom = 0, centre_point[2] = {0, 0};
    std::vector<Snapshot> undo_stack, redo_stack;
    // Asks the user with a two-button box (Cancel, `button`); true when `button` was chosen.
    // Empty: confirm() on the editor's window.
    std::function<bool(std::string const& message, std::string const& button)> ask;
    // Asks before a save over a file (game/document_file.h). Empty: ask_in_box on the window.
    std::function<SaveAnswer(SaveCheck const& check)> ask_save;
    // The answer to what `check` asks: Replace when it asks nothing, else ask_save's.
    SaveAnswer save_answer(SaveCheck const& check);

    Editor() = default;
    ~Editor();
    Editor(Editor const&) = delete;
    Editor& operator=(Editor const&) = delete;

    // Start-up after the ROM set is in `rom`: levels, graphics, sprites, floor variation and
    // the ROM's own document. False with `err` when the levels do not decode.
    bool load_rom(std::string& err);
    LevelMap& current_map() { return levels.maps[map_index]; }
    bool has_map() const { return map_index >= 0 && map_index < static_cast<int>(levels.maps.size()); }

    // History. `label` names the edit for the status line of its undo and redo; without one it
    // is an edit of the current map.
    void push_undo(std::string label = {});
    void restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    void undo() { restore(undo_stack, redo_stack); }
    void redo() { restore(redo_stack, undo_stack); }

    // Documents (mod files) and the play test.
    bool open_levels(std::string const& path, std::string& err);
    // With `over`, only over the file as it was seen; `wrote` gets the file as written.
    bool save_mod(std::string const& path, std::string& err, FileSeen const* over = nullptr,
                  FileSeen* wrote = nullptr);
    void play_test();
    // The popup's name made into a file path under the program's mods folder.
    std::string mod_file_for(std::string const& name) const;
    // Saves the current map as PNG under exports/; the path written, or empty with the reason
    // in `err`. A file standing at that name is replaced without a question only when it is the
    // one this run exported there, as written; otherwise ask_save is asked first, and an answer
    // other than Replace leaves it (`cancelled` set, `err` the status that says so).
    std::string export_map_png(std::string& err, bool* cancelled = nullptr);
    void revert_level();

    // Palette capture.
    void start_capture();
    // Reads the palette cache; false (and a capture started) when it is not valid or was not
    // captured from `rom`.
    bool load_palette_cache();
    void finish_capture();
    void apply_capture();

    // Pictures.
    // A block's picture: its page and where on it the block lies (texture coordinates).
    struct BlockPicture {
        SDL_Texture* texture = nullptr;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    // The picture of a block of the current map, drawn when stale; no texture for an index
    // outside the map's blocks.
    BlockPicture block_picture(int block);
    // One block picture stretched over a map cell on the screen.
    struct MapQuad {
        SDL_Texture* texture = nullptr;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        bool operator==(MapQuad const&) const = default;
    };
    // The map picture: an opaque texture the size of the interface's display holding the
    // canvas as the interface draws it inside its clipping rectangle (clip_x0, clip_y0)-(clip_x1,
    // clip_y1): the `background` colour (0xAARRGGBB), then `quads`. Drawn again only when one of
    // them or a block picture changed; null when the renderer draws into no texture.
    SDL_Texture* map_picture(std::vector<MapQuad> const& quads, u32 background, float clip_x0, float clip_y0,
                             float clip_x1, float clip_y1);
    SDL_Texture* frame_texture(u16 address);
    SDL_Texture* piece_texture(int index);
    SDL_Texture* cover_texture(int index);
    void invalidate_all();
    void drop_library_textures();
    void drop_frame_textures();
    void mark_stale(int block);

    // Library.
    void build_library();
    void build_tile_cover(std::vector<LevelMap const*> const& maps,
                          std::map<std::pair<u16, u8>, LibTile> const& catalogue);
    Piece brush_as_piece() const;

    // Map editing (the canvas calls these with map coordinates).
    void choose_map(int index);
    // Puts the brush with its top-left at map tile (tx, ty); returns whether any tile changed.
    bool stamp_brush(int tx, int ty);
    // Paint blocks: the cell gets the brush block.
    void paint_cell(int cx, int cy);
    // A copy of the selected cell's block for that cell alone.
    void make_unique();
    int cells_using(int block) const;
    std::vector<int> blocks_in_order() const;
    void fit_view(float canvas_w, float canvas_h);
    void wheel_zoom(float mouse_x, float mouse_y, bool up);

    // Block editor.
    // Stamps the piece brush into the selected block at (tx, ty); no undo step when nothing
    // changes.
    bool block_stamp_piece(int tx, int ty);
    bool block_paint_tile(int tx, int ty);
    void block_pick_tile(int tx, int ty);
    void set_zone(bool top, int value);
    void apply_stamp_text(char const* text);
    static std::vector<u8> parse_stamps(char const* text);

    // Map objects. An edit of the object lists is made only while the mod can hold the lists it
    // gives; a stage list whose objects other stage lists share (the lists store equal lists
    // once) is offered, once, the same edit in each of them when only that fits. A refusal says
    // why, with the room the lists have, on the status line.
    std::vector<Shown> shown_objects() const;
    void apply_move(sprites::MapObject& object) const;
    void remove_selected_object();
    // Gives the selected listed object type `type`.
    void retype_selected_object(int type);
    std::vector<int> referenced_definitions() const;
    bool objects_differ() const;
    // Adds an object of `place_type` at map point (mx, my) in the town.
    void place_object(double mx, double my);
    // Moves the selected object's place so that it stands at (mx, my) less the grab offset.
    void drag_selected(double mx, double my);

    // Interface (editor_ui.cpp).
    void frame(bool& quit);
    void ui_menu(bool& quit);
    void ui_levels(float x, float y, float w, float h);
    void ui_blocks(float x, float y, float w, float h);
    void ui_map(float x, float y, float w, float h);
    void ui_block_editor(float x, float y, float w, float h);
    void ui_objects_panel();
    void ui_library(float x, float y, float w, float h);
    void ui_pieces();
    void ui_prefabs();
    void ui_tiles();
    void ui_raw_tiles();
    void ui_sprites();
    void ui_save_popup();

private:
    // An object-list edit: `change` made to the entries of list `target`, and of the stage
    // lists sharing them when that is offered and taken; the lists changed go to `changed`.
    // False, with the status set, when nothing was changed.
    struct ListEdit {
        char const* refused;  // the status's start: "Not removed"
        char const* offer;    // the question, before the stages: "Remove this object from "
        char const* button;   // the answer, before the stages: "Remove from "
        char const* label;    // the undo step's name: "Remove object"
    };
    bool edit_lists(int target, std::function<void(std::vector<std::pair<u16, u16>>&)> const& change,
                    ListEdit const& edit, std::vector<int>* changed = nullptr);
    SDL_Texture* make_texture(int w, int h, u32 const* pixels, bool abgr = false);
    Snapshot snapshot_of(int map) const;
    // "block N of MAP": the selected block, for the labels of its edits.
    std::string block_label() const;
    LevelMap const* rom_map_like(LevelMap const& map) const;
    void objects_overlay(float ox, float oy, bool hovered, float mx, float my, bool& tooltip_shown);
    SDL_Texture* brush_texture();

    // Slots a side of the block pages, and the rows each page was made with.
    int block_slots_ = BLOCK_PAGE_SLOTS;
    std::vector<int> block_page_rows_;
    // Counts the block pictures drawn; the map picture holds those of its count.
    u64 picture_changes_ = 0;
    // The map picture and what it holds.
    SDL_Texture* map_texture_ = nullptr;
    int map_size_[2] = {0, 0};
    int map_clip_[4] = {0, 0, 0, 0};
    std::vector<MapQuad> map_quads_;
    u32 map_background_ = 0;
    u64 map_changes_ = 0;
    // The single-tile brush's picture, made again when the map or the brush word changes.
    SDL_Texture* brush_tex_ = nullptr;
    int brush_key_ = -1;
};
