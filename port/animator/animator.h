// The animation editor's application object: the open project, the selection and playhead, the
// undo history with its revision ids, and the document operations behind menus and panels.
// Everything here runs on the main thread; windowing and drawing are layered on top.
#pragma once

#include "animator/animdoc.h"
#include "animator/animexport.h"
#include "animator/animimage.h"
#include "animator/romlib.h"
#include "game/document_file.h"
#include "game/file_dialog.h"
#include "game/frame_pacer.h"
#include "game/key_routing.h"

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_stdinc.h>
#include <imgui.h>

#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

class DocView;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace anim {

// Canvas tools, keys V P X B E G I.
enum class Tool : int { move = 0, points = 1, boxes = 2, pencil = 3, eraser = 4, fill = 5, eyedropper = 6 };
inline constexpr int TOOL_COUNT = 7;
// "Move", "Points", ... and the single-key shortcut "V", "P", ...
char const* tool_name(Tool t);
char const* tool_key(Tool t);

// One entry of the undo or redo stack: what an edit is about to change.
struct UndoStep {
    int kind = 0;                              // 0 whole project, 1 one animation, 2 PNG pixels
    std::string label;                         // shown after "Undo: " / "Redo: "
    std::shared_ptr<Project const> snapshot;   // kind 0: the project before the change
    int anim_index = -1;                       // kind 1
    Animation anim;                            // kind 1: the animation before the change
    std::string png_path;                      // kind 2: normalised path of the file
    Rect rect;                                 // kind 2: the covered pixels
    std::vector<u32> pixels;                   // kind 2: rect's pixels, row-major
    bool png_dirty = false;                    // kind 2: the file's unsaved-edits flag then
    int sel_anim = -1;
    int sel_dir = 0;
    int sel_track = 0;
    int sel_cel = -1;
    std::set<int> sel_cels;
    int sel_point = -1;
    int sel_box = -1;
    u64 revision = 0;                          // the revision the step restores
    u64 merge_key = 0;                         // 0 never merges

    // Estimated memory held by the step, in bytes.
    u64 bytes() const;
};

// The undo or the redo stack, oldest step first, with the sum of its steps' estimates kept as
// steps come and go. Steps are read-only once on the stack, so each one's estimate stays what
// it was when it came.
class UndoStack {
public:
    void push_back(UndoStep step);
    // Takes the newest step off the stack.
    UndoStep take_back();
    void pop_back();
    void pop_front();
    void clear();
    UndoStep const& back() const { return steps_.back(); }
    UndoStep const& front() const { return steps_.front(); }
    UndoStep const& operator[](size_t i) const { return steps_[i]; }
    size_t size() const { return steps_.size(); }
    bool empty() const { return steps_.empty(); }
    // The sum of bytes() over the steps.
    u64 bytes() const { return bytes_; }
    std::deque<UndoStep>::const_iterator begin() const { return steps_.begin(); }
    std::deque<UndoStep>::const_iterator end() const { return steps_.end(); }

private:
    std::deque<UndoStep> steps_;
    u64 bytes_ = 0;
};

// A PNG file the project uses: its decoded pixels, edit state and texture. One per normalised
// path in App::png_files.
struct PngFile {
    std::string path;                // normalised; the cache key
    Rgba pixels;                     // always 4 channels
    bool loaded = false;             // pixels hold the file's content
    bool dirty = false;              // painted and not yet saved
    std::string error;               // why the last read failed, or why no texture was made
    bool missing = false;            // png_file's last read found no file at the path
    SDL_Time mtime = 0;              // the file's modification time when last read, tried or written
    u64 size = 0;                    // its size then: a change of either is a change of the file
    u64 version = 1;                 // bumped on every change of the pixels
    SDL_Texture* texture = nullptr;  // owned; freed by App::drop_textures
    bool texture_stale = true;       // the texture must be uploaded again
    bool warned = false;             // the changed-on-disk-while-dirty warning was shown
};

// How a panel draws one image. When not drawable, w x h is a placeholder size and `reason` says
// why.
struct ImageView {
    SDL_Texture* texture = nullptr;  // not owned
    std::array<float, 2> uv0 = {0, 0};
    std::array<float, 2> uv1 = {1, 1};
    int w = 0;
    int h = 0;
    int pivot_x = 0;
    int pivot_y = 0;
    bool drawable = false;
    std::string reason;
};

// Natural order of the file-name parts of two paths: digit runs by value, other bytes ignoring
// ASCII case, a prefix first. Negative, 0 or positive.
int natural_compare(std::string const& a, std::string const& b);
// The file URL of an absolute path: every byte but unreserved ones, '/' and a drive colon is
// percent-encoded.
std::string file_url(std::string const& path);

// A finished system file dialog, handed from SDL's callback to the main thread.
struct DialogResult {
    int kind = 0;
    std::vector<std::string> paths;
    std::string error;
    bool cancelled = false;
};

// What follows a Save As that the unsaved-changes question started.
enum AfterSave : int { AFTER_NOTHING = 0, AFTER_QUIT = 1, AFTER_NEW = 2, AFTER_OPEN_PATH = 3, AFTER_OPEN_DIALOG = 4 };

// What the user answered to the unsaved-changes question.
enum class DiscardAnswer : int { unavailable = -1, cancel = 0, dont_save = 1, save = 2 };

// Panel helpers shared by the editor's windows.
// A disabled "(?)" on the same line whose tooltip shows `text`.
void help_marker(char const* text);
// A button drawn in the active colour when `active`, with an optional tooltip.
bool tool_button(char const* label, bool active, char const* tooltip, ImVec2 size = ImVec2(0, 0));
// ImGui's colour picker (ColorPicker4; ColorPicker3 with ImGuiColorEditFlags_NoAlpha) on
// `colour`, every component kept within 0..1: the picker's number fields take any typed value.
void colour_picker(char const* id, std::array<float, 4>& colour, ImGuiColorEditFlags flags);
// One group of a row of controls: its width, the spacing before it (< 0: the style's) and what
// draws it (its widgets one after another on one line).
struct RowGroup {
    float width;
    float spacing;
    std::function<void()> draw;
};
// Lays the groups out left to right, wrapping as Flow does, on at most `max_rows` rows (0: no
// limit). Where they need more, the groups that would start a row past the last are drawn, each
// on its own line, in a popup behind a "More" arrow button at the end of the last row (its item
// is noted as `id` + "/more"). Returns the rows the groups take without a limit.
class App;
int group_rows(App& app, char const* id, std::vector<RowGroup> const& groups, int max_rows);
// Lays groups of widgets out left to right, wrapping to a new row at the right edge.
class Flow {
public:
    Flow();
    // Before each group of width `w`: stays on the row when it fits after `spacing`.
    void group(float w, float spacing = -1.0f);

private:
    float right_;
    bool first_ = true;
};
// The low 16 bits of n as "%04X".
std::string hex4s(int n);
std::string lower(std::string s);
// A folder's path with a separator at its end ('/' added when it ends in neither '/' nor '\');
// empty stays empty.
std::string folder_path(std::string s);
// At most `max` bytes of `s`, cut back to a UTF-8 character boundary.
std::string cut_utf8(std::string const& s, size_t max);
// True when `needle` is null or empty, or lower(text) contains lower(needle).
bool contains_ci(std::string const& text, char const* needle);

// The command line of animatorkyx.
struct Options {
    std::string roms, open, screenshot, select_anim, import_rom, show, slice, tool, rom_select, script;
    bool selftest = false;
    int onion = -1, dir = -1, track = -1, cel = -1;
    double tick = -1;
    int zoom = 0, left_tab = -1, menu_size = 0, frames = 0;
    int width = 1600, height = 960;
    std::string size_cut;  // why --size was cut to MAX_WINDOW_SIDE, empty when it was not
};
// The largest window side --size gives: a larger window only costs the renderer memory and
// time (seconds per frame, gigabytes, under a software renderer).
inline constexpr int MAX_WINDOW_SIDE = 4096;
// Reads argv[1..]; false with the offending argument in `bad` (exit code 2).
bool parse_options(int argc, char const* const* argv, Options& out, std::string& bad);
// What the program sets for the whole process before anything else; run_main calls it first,
// and so does whatever measures or tests the editor in a window (AnimatorHarness), so that they
// run the editor as the program does. It makes no allocator setting: the undo history hands
// back what its dropped steps held by itself (App::give_back_spare).
void set_up_process();
// The whole program: returns its exit code.
int run_main(int argc, char** argv);
// --selftest: its exit code.
int run_selftest(std::string const& rom_dir);

// ---- Self-test (selftest.cpp; aselftest) ----
// The self-test with its lines written to `out`.
int run_selftest(std::string const& rom_dir, std::FILE* out);
// Creates the folder `name` inside `parent`, or `name`-2, -3, ... while those exist; never one
// that was there before. False with `error` when none could be made.
bool make_fresh_folder(std::string const& parent, std::string const& name, std::string& made,
                       std::string& error);

// Left panel drawing helpers (ui_lists.cpp).
// `view` scaled into min-max (whole multiples when magnified), or a crossed placeholder.
void draw_fitted(ImDrawList* dl, ImageView const& view, ImVec2 min, ImVec2 max, ImU32 tint, bool flip_h,
                 bool flip_v);
void draw_checker(ImDrawList* dl, ImVec2 min, ImVec2 max, float cell, ImU32 colour_a, ImU32 colour_b);
// A size x size thumbnail at the cursor; true on the frame it is clicked.
bool thumb_button(char const* id, ImageView const& view, float size, bool selected, ImU32 badge_colour,
                  char const* badge_text);
// Label of a palette choice -1..8 ("as in the game", "play 0", ...).
char const* palette_choice_name(int choice);
// The palette of choice 0..8 (8 or more: player 2).
RomPalette palette_of_choice(int choice);

class App;

// Repeat distance of the opaque runs in counts[0..n); n for one run or none.
int guess_pitch(std::vector<int> const& counts, int n);
// A click on catalogue entry i of the ROM browser's list (Ctrl toggles, Shift adds the range
// of `filtered` from the anchor to i).
void rom_list_click(std::set<int>& selection, int& anchor, std::vector<int> const& filtered, int i,
                    bool ctrl, bool shift);
// The frame a ROM preview shows of a list of `count` frames stepped every `step` ticks at time t.
int rom_preview_index(double t, int step, int count);
// The direction under (mx, my) of a grid of `n` directions in 4 columns of cell_w x cell_h
// from the canvas corner; -1 for a cell past the last direction.
int rom_grid_hit(float mx, float my, float cell_w, float cell_h, int n);
// The name the dropped-files popup gives a new animation of `paths`.
std::string drop_anim_base(std::vector<std::string> const& paths);
// Saves what the renderer shows as an opaque PNG; logs "screenshot: ..." and returns false
// when it cannot, with the reason in `error` when given.
bool save_window(SDL_Renderer* renderer, std::string const& path, std::string* error = nullptr);

// The user data of one open system dialog: allocated when it opens, freed by App::dialog_done.
struct DialogRequest {
    App* app;
    int kind;
    unsigned round = file_dialog_round();  // answers of dialogs ended with the program are dropped
};

// ---- Canvas (ui_canvas.cpp) ----
// The zoom steps of the canvas.
inline constexpr int ZOOMS[10] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 16};
// The alignment findings the inspector lists, and the canvas marks at one frame, at most.
inline constexpr int LISTED_ISSUES = 50;
// The findings of the project check that its window lists at most (and that it keeps whole).
inline constexpr size_t CHECK_LISTED = 500;
// What a frame gives the project check: CHECK_FRAME_MIN_WORK of its work at least (a small
// project is checked at once), then until CHECK_FRAME_WORK or until its time is up, whichever
// comes first (AlignmentRun::step counts the work). Its time is CHECK_FRAME_TIME; where the rest
// of the last frame took more than twice that (a slow renderer), half of that rest, up to
// CHECK_FRAME_TIME_SLOW.
inline constexpr u64 CHECK_FRAME_MIN_WORK = 20'000;
inline constexpr u64 CHECK_FRAME_WORK = 1'000'000;
inline constexpr double CHECK_FRAME_TIME = 0.006;  // seconds
inline constexpr double CHECK_FRAME_TIME_SLOW = 0.05;
// One step up (step > 0) or down from `zoom` in ZOOMS; a zoom between steps goes to the steps
// around its next one.
int zoom_step(int zoom, int step);
// A box's colour by its name (hit/attack red, hurt/body green, coll/solid blue, else hashed).
ImU32 box_colour(std::string const& name, int alpha);

inline constexpr char const* APP_TITLE = "Kyxride - Animation Editor";
inline constexpr char const* PROJECT_EXT = ".kyxanim";

class App {
public:
    static constexpr size_t UNDO_MAX_STEPS = 400;
    static constexpr u64 UNDO_MAX_BYTES = 536870912;  // 512 MiB by UndoStep::bytes
    static constexpr double MERGE_IDLE_S = 0.7;
    static constexpr u64 KEEP_SPARE_BYTES = u64(32) << 20;

    App();
    ~App();
    App(App const&) = delete;
    App& operator=(App const&) = delete;

    // ---- Document ----
    Project project;
    std::string project_path;

    // ---- Selection and playhead ----
    int sel_anim = -1;
    int sel_dir = 0;
    int sel_track = 0;
    int sel_cel = -1;
    std::set<int> sel_cels;
    int sel_point = -1;
    int sel_box = -1;
    double tick = 0;
    bool playing = false;
    int play_dir = 1;
    bool fit_request = true;
    bool scroll_to_tick = false;
    Tool tool = Tool::move;

    // The selected animation, or null.
    Animation* cur_anim();
    // The cel list of sel_dir and sel_track of the selected animation, or null.
    std::vector<Cel>* cur_cels();
    // The current cel, or null.
    Cel* cur_cel();
    // Length of the selected animation in sel_dir; 0 without one.
    int cur_length() const;
    // Length of direction `dir`, and cel_at and cel_start of track `track` in sel_dir, of the
    // selected animation: through the alignment check's kept timing while it follows the
    // document (change_count as at the last refresh_issues), else over the cels.
    int anim_length(int dir) const;
    int track_cel_at(int track, int tick, int* start) const;
    int track_cel_start(int track, int i) const;
    // The kept timing of the selected animation while it follows the document, else null.
    AlignmentCheck const* kept_timing() const;

    // Moves the playhead, clamped into the direction; with `select` the cel under it becomes
    // current.
    void set_tick(double t, bool select);
    // Brings every selection member back inside the document.
    void clamp_selection();
    // Selects animation i (out of range clears the selection).
    void select_anim(int i);
    // Selects cel i of the current list as a click with those modifiers does.
    void select_cel(int i, bool ctrl, bool shift);
    // Steps `delta` cels from the one under the playhead, wrapping unless played once.
    void step_cel(int delta);

    // ---- Undo ----
    UndoStack undo;
    UndoStack redo;
    u64 revision = 1;
    u64 saved_revision = 1;
    u64 next_revision = 1;
    // The document's revision for everything kept from it (the alignment check with its timing,
    // image use counts): raised by every change of the project or of a PNG file's pixels, so a
    // kept result is current exactly while its stamp equals it.
    u64 change_count = 1;
    bool modified = false;
    bool merge_open = false;
    double merge_time = 0;

    // Clock in seconds used by the merge window; the UI sets it to ImGui's time.
    std::function<double()> now;
    // True while a mouse button is down or a widget is active (keeps the merge window open).
    std::function<bool()> input_busy;

    // Records a whole-project step before a change.
    void edit_doc(char const* label, u64 merge_key);
    // Records a one-animation step (index < 0: the selected one; falls back to edit_doc).
    void edit_anim(char const* label, u64 merge_key, int index);
    // Records a pixel step of `rect` of the PNG file at `path`; nothing when it cannot be loaded.
    void edit_pixels(std::string const& path, Rect const& rect, char const* label, u64 merge_key);
    // Undoes (false) or redoes (true) the newest step of its stack.
    void undo_redo(bool redo);
    // Notes a change that records no step of its own.
    void touched();
    // Ends the merge window after 0.7 s of idleness; run at the end of every frame.
    void close_merge_if_idle();
    // The document now matches its file: saved_revision = revision, and the merge window closes
    // so the next edit is a step of its own.
    void mark_saved();
    // Replaces the document: both stacks emptied, a fresh revision that counts as saved.
    void reset_document(Project p, std::string const& path);
    // Brings the loop start of every animation edited since the last call back onto its last
    // tick when an edit shortened it, as the project reader does; run after every frame and
    // before the document is saved or exported.
    void settle_edits();
    std::set<int> edited_anims;   // animations recorded by edit_anim since settle_edits
    bool edited_all = false;      // edit_doc since settle_edits

    // ---- Window ----
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // every texture of the editor is made on it
    FramePacer pacer;
    u64 paced_change_count = 0;  // change_count as the last pass began: a change keeps the full rate
    KeyRouting keys;             // where the keyboard goes (game/key_routing.h)

    // ---- Image library selection and left panel ----
    int sel_image = 0;             // current image id (0 none); also the last imported image
    std::set<int> sel_images;
    int left_tab_request = -1;     // tab the left panel switches to next frame, -1 none

    // ---- PNG files ----
    std::map<std::string, PngFile> png_files;  // by normalised path; entries stay
    // image_info's cache: valid while the image is as it was (its file, rectangle, frame and
    // pivot) and its file entry has the same version; dropped with the textures.
    struct InfoCache {
        bool valid = false;
        Image image;
        u64 version = 0;
        ImageInfo info;
    };
    std::map<int, InfoCache> info_cache;
    double last_poll = 0;                      // time of the last live-reload poll
    u64 png_reads = 0;                         // PNG files decoded so far (reads of damaged ones too)

    // The cache entry of `path` (normalised), created when missing; with `load` the file is
    // read if it never was and no error is remembered.
    PngFile& png_file(std::string const& path, bool load);
    // Decodes a PNG file for the cache, counting the read in png_reads.
    bool read_png(std::string const& path, Rgba& out, std::string& error, ReadFailure* failure = nullptr);
    // The cache entry of `path` (normalised), read now unless it holds the file already: a
    // failure remembered from an earlier read is tried again, a fresh one is not.
    PngFile& read_png_file(std::string const& path);
    // Uploads the entry's pixels into its texture (refused past the renderer's size limit).
    void update_file_texture(PngFile& file);
    // Live reload: re-reads every cached file whose modification time or size changed. A file
    // that cannot be read is tried once per change and said so; the pixels read before stay.
    void poll_files();
    // Re-reads the file of image `id`, asking first when it has unsaved edits.
    void reload_image_file(int id);
    // Writes every file with unsaved edits; false with `err` at the first failure.
    bool save_dirty_files(std::string& err);
    // Frees every texture of the image caches, and the canvas checkerboard's.
    void drop_textures();
    // Destroys the PNG textures and empties png_files and info_cache (a new project).
    void forget_png_files();
    // Pixels and pivot of image `id`; false when it has none.
    bool image_pixels(int id, Rgba& out, int& pivot_x, int& pivot_y);
    // image_pixels of this App as a function object.
    FetchFn fetcher();
    // What the alignment check needs of image `id`, kept until a change could affect it.
    ImageInfo image_info(int id);
    // How to draw image `id`.
    ImageView image_view(int id);
    // Imports one PNG file as a project image (or finds the plain image of it); 0 on failure.
    int import_png(std::string const& path, bool select);
    // Imports files in natural name order, one undo step when `undo`; the ids of those that
    // imported. `failed`, when given, says which files did not import (empty when all did).
    std::vector<int> import_pngs(std::vector<std::string> const& paths, bool undo, std::string* failed = nullptr);
    // Opens the image's file in the desktop's default program.
    void open_externally(int id);

    // ---- Paint ----
    int brush = 1;                      // square brush size, 1..8
    bool stroke_active = false;
    int stroke_x = 0, stroke_y = 0;     // last point of the stroke, animation coordinates
    u64 stroke_key = 0;                 // strokes so far; each stroke's undo merge key
    std::vector<u32> recent_colours;    // newest first, at most RECENT_COLOURS
    static constexpr size_t RECENT_COLOURS = 16;

    // The file and rectangle the current cel's image lets paint change; false with `reason`.
    bool paint_target(PngFile*& file, Rect& rect, std::string& reason);
    // Pencil or Eraser at animation point (x, y): a new stroke with `start`, else a line on from
    // the last point.
    void paint_at(int x, int y, bool start);
    // Flood fill from (x, y) with the paint colour, or transparency with `clear`.
    void fill_at(int x, int y, bool clear);
    // Eyedropper: the topmost visible colour at (x, y) becomes the paint colour.
    void pick_at(int x, int y);
    // Moves `colour` to the front of recent_colours.
    void push_recent_colour(u32 colour);
    // The paint colour as a pixel word.
    u32 paint_colour() const;

    // ---- Status line ----
    std::string status;
    bool status_error = false;
    double status_time = 0;
    // Shows a message; errors are also logged.
    void set_status(std::string const& text, bool error = false);

    // ---- Settings ("animator.cfg" in settings_dir) ----
    std::string settings_dir;  // with a trailing separator; empty: nothing read or written
    bool test_run = false;     // screenshot and script runs write no settings
    float menu_size = 1.0f;
    float left_w = 300, right_w = 340, timeline_h = 240;
    std::string rom_dir;
    bool checker = true, grid = true, origin = true, ground = true, points = true,
         boxes = true, issues = true, dim_others = false;
    std::array<float, 4> bg = {56 / 255.0f, 61 / 255.0f, 71 / 255.0f, 1.0f};
    int onion_prev = 1, onion_next = 1;
    float onion_alpha = 0.40f;
    bool onion_tint = true;
    float thumb = 48;
    float px_per_tick = 8;
    RomImportOptions rom_import;  // ticks_per_step is the setting step_ticks
    std::string export_dir;        // the Export window's folder for the open document
    std::string export_dir_saved;  // the setting export_dir: proposed to a document without a file
    std::array<float, 4> paint = {1, 1, 1, 1};
    std::vector<std::string> recent;  // newest first, at most RECENT_MAX
    static constexpr size_t RECENT_MAX = 10;

    // Reads the settings file; a missing one leaves the defaults.
    void load_settings();
    // Writes the settings file (never in a test run); failures are ignored.
    void save_settings();
    // Moves `path` to the front of the recent list and saves.
    void add_recent(std::string const& path);
    // The settings text as save_settings writes it.
    std::string settings_text() const;

    // ---- Project files, dialogs and drops ----
    int after_save = AFTER_NOTHING;
    std::string pending_path;
    DocumentFile project_file;  // the project's file as it was opened or last saved
    u64 discard_revision = 0;   // the revision the user last agreed to discard
    bool quit_requested = false;
    std::mutex dialog_mutex;                  // guards dialog_results only
    std::vector<DialogResult> dialog_results;
    std::vector<std::string> dropped;         // paths dropped on the window, not yet handled
    std::vector<std::string> drop_files;      // offered by the drop popup
    std::string drop_refused;                 // the dropped ".png" paths that are no files, and why
    std::vector<std::pair<std::string, int>> drop_not_files;  // those paths, each with its file type
    bool drop_popup = false;
    bool drop_popup_flag = false;             // the drop popup is showing
    // Seams for the windowing layer and tests: opening a system dialog, asking about unsaved
    // changes, showing an error box, asking before a save over a file (game/document_file.h).
    // Unset: no dialog opens, the questions cannot be asked (the caller does not go on) and
    // errors show in the status bar only.
    std::function<void(int kind)> open_dialog;
    std::function<DiscardAnswer(std::string const& text)> ask_discard;
    std::function<void(std::string const& text)> error_box;
    std::function<SaveAnswer(SaveCheck const& check)> ask_save;

    void new_project();
    bool open_project(std::string const& path);
    // Saves the project to `path` (the extension added when it has another), asking first where
    // check_save says so. When the user then chooses another name, the save dialog opens with
    // `after` and `after_path` pending (as confirm_discard leaves them) and false is returned.
    bool save_project(std::string const& path, int after = AFTER_NOTHING, std::string const& after_path = "");
    void save_or_ask();
    bool confirm_discard(int after, std::string const& path);
    // "Kyxride - Animation Editor - name" with " *" while modified.
    std::string window_title() const;
    void show_dialog(int kind);
    // SDL's dialog callback (any thread): `request` is a heap DialogRequest, freed here.
    static void dialog_done(void* request, char const* const* files, int filter);
    void process_dialogs();
    void handle_drop();
    // Splits dropped or chosen ".png" paths into the regular files (or links to them), offered for
    // import, and the others (folders, FIFOs, devices; with `chosen`, paths of the import dialog,
    // also names of nothing, which a file chooser completes inline), which `drop_refused` and the
    // status name with what they are (with those named before when `more`); the files.
    std::vector<std::string> png_files_of(std::vector<std::string> const& paths, bool more, bool chosen = false);
    // The import dialog's choice for the drop popup (dialog kind 3); folders are left out and named.
    void offer_chosen_pngs(std::vector<std::string> const& paths);
    // The current library image shows the whole PNG file at `path` (dialog kind 8).
    void replace_image_file(std::string const& path);

    // ---- Game sprite library ----
    RomLib lib;
    // Imports the entries (null ones skipped) as one undo step "Import from the game" and
    // selects the first new animation; its index, or -1 when nothing was imported.
    int import_rom(std::vector<RomEntry const*> const& entries, RomImportOptions const& options);

    // ---- Game frames as images (app_images_rom.cpp) ----
    // One rendered frame in one palette.
    struct RomTex {
        Rgba pixels;
        int pivot_x = 0;
        int pivot_y = 0;
        bool ok = false;
        SDL_Texture* texture = nullptr;  // owned; freed by drop_textures
    };
    // By frame | kind << 16 | (index & 3) << 20; failed renderings kept too.
    std::map<unsigned, RomTex> rom_textures;

    static unsigned rom_key(u16 frame, RomPalette palette);
    // The cached rendering, made on first use.
    RomTex& rom_render(u16 frame, RomPalette palette);
    // The frame's texture, made once; its size through w and h when given. Null when the
    // frame cannot be drawn (sizes untouched) or is empty.
    SDL_Texture* rom_texture(u16 frame, RomPalette palette, int* w, int* h);

    // ---- Editing operations ----
    // What copy and cut keep: the cels in ascending index order, and each image they show as
    // the project held it then, so that a paste finds that picture (or adds it) in whatever
    // project is open. It survives project changes and is not part of undo.
    struct Clipboard {
        std::vector<Cel> cels;
        std::vector<Image> images;  // one per image id the cels show
        bool empty() const { return cels.empty(); }
        // The image ids the cels show; no new image takes one of them.
        std::set<int> ids() const;
    };
    Clipboard clipboard;
    int rename_anim = -1;
    char rename_buf[128] = {};
    bool rename_focus = false;

    // True when the current track is locked.
    bool track_locked();
    void add_animation();
    void delete_animation(int i);
    void duplicate_animation(int i);
    void insert_cels(int index, std::vector<Cel> const& cels, char const* label);
    // Pastes the clipboard before cel `index` of the current list (< 0: after the selected
    // cels, or at the end). Every cel shows the picture that was copied where it showed it: the
    // project's image of the same picture and pivot, or the copied image added to the project
    // (one step with the cels); refused with the reason when such an image cannot be read.
    void paste_cels(int index = -1);
    void duplicate_cels();
    void add_images_to_track(std::vector<int> const& ids, int index);
    void delete_selected_cels();
    void copy_cels(bool cut);
    void reverse_cels();
    void nudge(int dx, int dy);
    void set_cel_ticks(int ticks);
    void flip_cels(bool h, bool v);

    // ---- Window and frame loop ----
    std::string rom_error;
    std::string layout_path;  // ImGui's layout file; empty: none
    bool imgui_ready = false;

    // Window and renderer titled APP_TITLE, w by h, resizable unless a test run; logs and
    // returns false when SDL cannot make them.
    bool init_window(int w, int h, bool test_run);
    // Dear ImGui on the window: context, layout file (none in a test run), back ends, font and
    // style at menu_size. `script`: every queued input event takes effect in one frame.
    void init_imgui(bool script);
    // One whole frame of the interface, between ImGui's NewFrame and Render.
    void frame();
    // The host window with the four panels, three splitters and the status bar.
    void ui_layout();
    // The file dialogs still open and the textures; close_window then releases the ImGui back
    // ends and context, renderer and window.
    void shutdown();
    void close_window();
    // Sets the window title when window_title() differs from it.
    void apply_title();

    // What the loop hands the script driver and reports back.
    struct FrameLoop {
        std::string shot_path;                    // --screenshot: the picture taken on shot_frames
        int frames = 0;                           // frames made so far
        bool shot_failed = false;
        std::function<void()> before_frame;       // script step, before NewFrame
        std::function<std::string()> script_shot; // a path when the script wants this frame saved
        std::function<bool()> script_done;        // the script has ended
        // ---- ascript: script driver ----
        std::function<void(std::string const&)> script_shot_failed;  // the script's picture failed, why
    };
    // Events, UI scale, one drawn and presented frame, the quit question; false ends the loop.
    bool loop_pass(FrameLoop& loop);
    // Feeds one SDL event to ImGui and the editor; true for a drop-file event.
    bool handle_event(SDL_Event const& e, bool& drop_complete);

    // Start-up after the window and ImGui exist: the built-in guide, a new project, the start
    // status, then the command line's project and view options in their fixed order.
    void start(Options const& o);
    // The ROM folder the start-up loads: --roms, else a usable remembered one, else the search.
    std::string start_rom_folder(std::string const& given) const;

    // ---- Canvas view (read by the status bar and shortcuts) ----
    float speed = 1.0f;
    bool repeat = true;
    int zoom = 4;
    float pan_x = 0, pan_y = 0;
    bool onion = false;
    bool onion_track_only = false;
    bool space_down = false;
    bool space_used = false;
    bool panning = false;
    int drag_mode = 0;
    int drag_index = 0;
    int drag_start_x = 0, drag_start_y = 0;
    std::vector<std::pair<int, int>> drag_origins;
    ImVec2 cursor_pos{0, 0};           // animation pixel under the mouse
    bool cursor_valid = false;
    u32 cursor_colour = 0;             // RGBA, R in the low byte
    bool cursor_colour_valid = false;


    // ---- Canvas (ui_canvas.cpp) ----
    // The first findings of the selected animation (LISTED_ISSUES at most) and the number of all
    // of them, kept by the inspector.
    std::vector<AlignIssue> anim_issues;
    u64 anim_issue_count = 0;
    // What refresh_issues keeps from one edit to the next; its findings mark the canvas and the
    // timeline.
    AlignmentCheck align_check{size_t(LISTED_ISSUES), size_t(LISTED_ISSUES)};
    // The findings at frame start `tick` of direction `dir` that the canvas marks, in list order;
    // `all` is told how many findings are there.
    std::span<AlignMark const> issues_at(int dir, int tick, u64* all) const;
    // True when a finding names cel `cel` of track `track` in direction `dir`.
    bool issue_marks(int dir, int track, int cel) const;
    // The row of tools and switches above the canvas.
    void ui_canvas_toolbar();
    // Zoom and pan so the selected animation fits a w x h canvas.
    void fit_view(float w, float h);
    // One cel at its place on the canvas, tinted (opaque white leaves it unchanged).
    void draw_canvas_cel(Cel const& cel, ImU32 colour);
    // The cel at `t` of every shown track (only sel_track with `only_selected`).
    void draw_tracks_at(int t, ImU32 colour, bool only_selected);
    // What the mouse does with the active tool; run by ui_canvas after drawing.
    void canvas_tools(bool hovered, bool active, bool shown);
    // A game frame dropped on the canvas (palette code kind x 4 + index) becomes a cel.
    void drop_rom_frame(int frame, int code);
    ImVec2 canvas_org{0, 0};           // screen position of the animation origin this frame
    std::string canvas_reason;         // first reason this frame an image could not be drawn
    int marks_left_out = 0;            // findings at the shown frame past LISTED_ISSUES, not marked
    // The checkerboard behind the canvas over [a, b), cells of `cell` pixels from a: tiles of
    // checker_texture at a texel a pixel, so a frame draws a few dozen quads however large the
    // canvas (a rectangle a cell is thousands, which a GL driver bins into fresh memory every
    // frame); rectangles when the texture cannot be made.
    void draw_canvas_checker(ImDrawList* dl, ImVec2 a, ImVec2 b, int cell, ImU32 c1, ImU32 c2);
    SDL_Texture* checker_texture = nullptr;  // 16 x 16 cells; owned, freed by drop_textures
    std::array<u32, 3> checker_made{};       // the cell size and colours it was made with

    // ---- Layout and UI scale ----
    bool scale_pending = false;
    float scale_arg = 1.0f;
    // Pixel sizes of the last layout (for tests and panels).
    float layout_left = 0, layout_right = 0, layout_timeline = 0;
    float canvas_bar_h = 0;    // height of the canvas toolbar in pixels, last drawn
    float canvas_hint_h = 0;   // ... of which the line under its controls takes
    float timeline_need_h = 0;  // height the timeline takes for two track rows in pixels, last drawn
    float timeline_track_h = 0;  // height it takes below the transport for one track row
    // Rows the canvas toolbar and the transport may take (the layout sets them from the room the
    // canvas leaves; 0 no limit) and the rows they would take without a limit, last drawn.
    int bar_rows_max = 0, bar_rows_need = 1;
    int transport_rows_max = 0, transport_rows_need = 1;
    bool left_tabs_wrapped = false;  // the left panel's tabs were drawn as a wrapping row of buttons

    // ---- Left panel and lists ----
    int left_tab = 0;
    char anim_filter[96] = {};
    char image_filter[96] = {};
    char frame_filter[96] = {};
    int frame_palette = -1;
    bool show_unused = false;
    std::vector<int> drag_images;
    bool image_list_focused = false;
    bool delete_images_request = false;
    u16 sel_frame = 0;

    // ---- Timeline ----
    int tl_drag = 0;
    int tl_drag_cel = -1;
    float tl_drag_f = 0;
    int tl_drop_at = -1;

    // ---- Transport and timeline (ui_timeline.cpp) ----
    int cel_dur = 6;               // the cel menu's duration field
    char track_name[64] = {};      // the track being renamed
    int rename_track = -1;
    bool rename_track_open = false;
    // Geometry of the last timeline frame (screen pixels), for hit tests and tests.
    ImVec2 tl_origin{0, 0};
    float tl_header_w = 0, tl_ruler_h = 0, tl_row_h = 0;
    ImVec2 tl_view_min{0, 0}, tl_view_max{0, 0};
    // The direction dial: a size x size item at the cursor.
    void ui_direction_picker(char const* label, int& direction, int count, float size);
    // The right-clicked cel's menu, inside the open popup.
    void ui_cel_menu(int cel);
    // Drops images (or the game frame `rom_frame` in `rom_palette` when `rom_frame` >= 0) on
    // the selected track: before `index`, or onto cel `column` (>= 0) to replace its image.
    void drop_images_at(int index, int column, std::vector<int> ids, int rom_frame, RomPalette rom_palette);
    // Track operations of the header column and its menu.
    void track_add(int at);
    void track_duplicate(int t);
    void track_move(int t, int to);
    void track_delete(int t);
    void track_toggle(int t, bool lock);
    // Starts renaming track t: its name, cut to 63 bytes on a character boundary.
    void track_rename_begin(int t);
    // Renames rename_track to track_name; false when nothing changed.
    bool track_rename_commit();

    // ---- Tool windows ----
    bool show_help = false;
    bool show_rom_browser = false;
    bool show_export = false;
    bool show_check = false;
    int help_page = 0;
    bool show_slicer = false;
    std::string slicer_path;
    Rgba slicer_image;
    std::string slicer_error;
    SDL_Texture* slicer_texture = nullptr;
    SliceOptions slice;
    bool slice_skip_empty = true;
    int slice_pivot = 0;
    int slice_pivot_x = 0, slice_pivot_y = 0;
    char slice_names[64] = {};
    char slice_group[64] = {};
    bool slice_make_anim = true;
    char slice_anim_name[64] = {};
    int slice_ticks = 6;
    float slice_zoom = 0;
    std::unique_ptr<DocView> help_view;
    char rom_filter[96] = {};
    int rom_kind = -1;
    std::set<int> rom_sel;
    int rom_anchor = -1, rom_anchor2 = -1;
    int rom_preview_dir = 0;
    bool rom_all_dirs = false;
    int rom_palette = -1;
    int rom_zoom = 3;
    bool rom_scroll = false;

    // ---- Export ----
    int sheet_scope = 0;
    char atlas_name[64] = "atlas";
    char sheet_index[64] = "sheets.txt";
    int export_request = 0;
    // Who exports (the open document, as every index names it), the question the Export window
    // asks before an export replaces files nothing proves its own, and the last report.
    ExportJob export_job;
    u64 issues_stamp = 0;
    int issues_anim = -1;
    int pending_image = 0;  // image whose editable copy waits for the save-as dialog
    int shot_frames = 6;

    // ---- Menus, shortcuts and status bar (animator_menu.cpp) ----
    void ui_menu();
    void handle_shortcuts();
    void ui_status_bar(float height);
    // The status bar's right-hand text: mouse position, colour under it, zoom.
    std::string status_right_text() const;
    void zoom_in();
    void zoom_out();
    // Chooses a menu size in percent: applied before the next frame, saved at once.
    void set_menu_size(int percent);

    // ---- System dialogs, message boxes and the ROM set (animator_sdl.cpp) ----
    // Points open_dialog, ask_discard, ask_save and error_box at SDL's dialogs and message boxes.
    void use_system_dialogs();
    // Loads the game's ROM set from `folder`; `quiet` sets no status.
    void load_roms(std::string const& folder, bool quiet);
    // Information box of the Help menu's "About".
    void show_about();

    // ---- Panels (each in the file of its own panel) ----
    void ui_left_panel();    // ui_lists.cpp
    void ui_canvas();        // ui_canvas.cpp
    void ui_transport();     // ui_timeline.cpp
    void ui_timeline();      // ui_timeline.cpp
    void advance_playback(float dt);  // ui_timeline.cpp
    void ui_inspector();     // ui_panels.cpp
    void ui_rom_browser();   // ui_windows.cpp
    void ui_slicer();        // ui_panels.cpp
    void ui_export();        // ui_panels.cpp
    void ui_check();         // ui_panels.cpp
    void ui_help();          // ui_panels.cpp
    void ui_drop_popup();    // ui_panels.cpp
    void open_slicer(std::string const& path);  // ui_panels.cpp
    void run_full_check();   // ui_panels.cpp: starts the project check, and takes its first step
    // Takes the running project check a frame's step further (CHECK_FRAME_WORK, CHECK_FRAME_TIME)
    // and, once it is done, says what it found in the status bar.
    void advance_full_check();
    // Begins check_copy afresh from the project as it is now (its images; the animations follow).
    void restart_check_copy();
    // The project check runs until every animation is checked, a step per frame.
    bool full_check_running() const { return check_copying || check_run.running(); }

    // ---- Game frames as images ----
    // Makes the game image `id` an editable PNG copy next to the project, as one undo step.
    void convert_to_png(int image_id);
    // Editable copies of every game image the selected animation shows, as one undo step.
    void convert_anim_rom_images();

    // ---- Left panel lists (ui_lists.cpp) ----
    void ui_anim_list();
    void ui_image_library();
    void ui_rom_frames();
    // Confirms the in-place rename of animation `i` with `text`.
    void rename_animation(int i, std::string const& text);
    // Moves animation `from` just before animation `to`, taking its category.
    void reorder_animation(int from, int to);
    // Deletes the request image, or every selected image when it is selected.
    void delete_images(int request);
    // The images delete_images(request) removes, and how many cels show them.
    std::set<int> images_to_delete(int request, int& uses) const;
    // Project::image_uses, kept until the document changes.
    int image_use_count(int id);
    std::map<int, int> use_counts;
    u64 use_counts_stamp = 0;     // the change_count they were counted at
    // Double-click of a game frame: one cel showing it after the selected cel.
    void add_rom_frame(u16 frame, RomPalette palette);
    // Moves animation `index` to `category` with a "Change category" step; no step and false
    // when it is there already.
    bool set_category(int index, std::string const& category);
    // Puts every image of sel_images into `group` with a "Set image group" step; no step and
    // false when none of them moves.
    bool set_images_group(std::string const& group);
    char new_category[64] = {};
    char image_rename_text[128] = {};
    char image_group_text[128] = {};
    int image_rename_id = 0;

    // ---- Inspector (ui_inspector.cpp) ----
    void ui_paint_settings();
    void insp_animation();
    void insp_directions();
    void insp_track();
    void insp_cel();
    void insp_points_boxes();
    void insp_image();
    int dir_pending = 0;             // a smaller direction count waiting for "Change"; 0 none
    int dir_pending_anim = -1;       // the animation it was chosen for; another selection drops it
    std::array<bool, 16> dir_targets{};  // directions ticked in the copy popup
    // Screen rectangles (x0, y0, x1, y1) of widgets drawn in the last frame, by "section/widget"
    // (the inspector's, and the number fields of the other panels and windows); lets tests and
    // scripts find them. Emptied at the start of every frame.
    std::map<std::string, std::array<float, 4>> ui_items;
    // The clipping rectangle each of them was drawn in (the part of it that can be seen).
    std::map<std::string, std::array<float, 4>> ui_clips;
    // Records the last item's rectangle and its clipping rectangle under `key`.
    void note_item(std::string const& key);

    // ---- Tool windows: check, ROM browser, slicer, export, help, drop popup (ui_windows.cpp) ----
    // Appends `a` with one cel of `ticks` per image of `ids` in its first direction and track,
    // selects it and shows the animations tab; its name.
    std::string add_image_animation(Animation a, std::vector<int> const& ids, int ticks);
    // The last project-wide alignment check: its first findings (CHECK_LISTED at most) and the
    // animations it left out (ALIGN_CHECK_LIMIT), so far while it runs; check_run counts them all.
    std::vector<AlignIssue> check_issues;
    std::vector<int> check_left_out;
    AlignmentRun check_run;
    Project check_copy;          // the project for check_run, while it is being copied
    u64 check_copy_stamp = 0;    // the change_count it is a copy of
    bool check_copying = false;
    bool check_started = false;  // run_full_check took this frame's step
    double check_step_time = 0;  // the time the last step took, in seconds
    SheetOptions sheet_options;
    AtlasOptions atlas_options;
    // Slicer cells, recomputed only when the sheet or the grid changes.
    std::vector<SliceCell> slice_cells_cache;
    int slice_columns = 0, slice_rows = 0;
    u64 slice_sheet_stamp = 0;     // raised by open_slicer
    u64 slice_cache_stamp = 0;     // the sheet stamp the cells were made for
    SliceOptions slice_cache_options;
    bool slice_too_many = false;   // the grid has more than SLICE_MAX_CELLS cells
    static constexpr long SLICE_MAX_CELLS = 65536;
    // Helmet findings of the ROM browser by catalogue key, built once per loaded catalogue.
    std::map<std::string, std::vector<std::string>> rom_entry_issues;
    bool rom_issues_built = false;
    u64 rom_issues_key = 0;        // the library generation they were built from
    float rom_bottom_h = 0;        // height of the ROM browser's option and button rows, last drawn
    void refresh_slice_cells();
    void slice_create();
    void build_rom_issues();
    void import_rom_list(std::vector<int> const& list, int direction);
    void ui_rom_preview(RomEntry const& e);
    // The export folder follows the document: opened or created (`same_document` false), it is
    // the folder of `path` + "export/", or export_dir_saved without a file; saved as `path` from
    // `old_path`, a folder the user did not choose follows it into another folder.
    void follow_export_dir(std::string const& path, std::string const& old_path, bool same_document);
    // Run the exports; `answer`: Replace them was chosen, so the files its question named count as
    // agreed, as they were when shown. An export that asks leaves its question in export_job and
    // writes nothing.
    bool export_sheets_now(bool answer = false);
    bool export_atlas_now(bool answer = false);
    // Cancels the Export window's question: nothing is written.
    void cancel_export_question();
    // Why image `id` cannot be drawn ("the game's ROMs are not loaded", "walk.png: ..."); empty
    // when it can.
    std::string image_problem(int id);
    // True when `path` names a file the open project reads: the project file itself or the PNG
    // file of one of its images (the same path, or the same file reached by another name).
    bool project_reads(std::string const& path) const;
    std::vector<int> export_anims();
    void drop_add_images();
    void drop_new_animation();
    void drop_add_to_track();

    // ---- uinsp2: alignment findings of the selected animation (ui_inspector.cpp) ----
    // Recomputes anim_issues when the document or the selected animation changed since.
    void refresh_issues();
    // The animations whose alignment check is left out (ALIGN_CHECK_LIMIT), in list order.
    std::vector<int> align_left_out();
    // The "Alignment check" section: the findings with jumps to them, and the project check.
    void ui_alignment_section();

private:
    double time_now() const { return now ? now() : 0.0; }
    void fill_selection(UndoStep& step) const;
    void restore_selection(UndoStep const& step);
    bool try_merge(u64 merge_key);
    // Track `track` of sel_dir in the selected animation; null when there is none.
    std::vector<Cel> const* track_cels(int track) const;
    // insert_cels after its checks and its step.
    void place_cels(int index, std::vector<Cel> const& cels);
    void push_step(UndoStep step);
    // Run after undo steps or a document were freed: when the process holds more resident memory
    // beyond its live blocks than it did just after memory was last given back, by over
    // KEEP_SPARE_BYTES and the newest step's estimate, the heap's free pages go back to the
    // system. What the allocator keeps of dropped steps stops costing memory, while the freed
    // blocks that the next edit reuses (a step's worth) stay, so it need not fault them in again.
    void give_back_spare();
    u64 spare_after_give_back = 0;  // spare resident memory just after the last give-back
    void clear_selection();
};

}  // namespace anim
