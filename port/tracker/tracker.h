// The tracker program: its application object (song, player, cursor, settings, undo and file
// actions), the command line with its batch modes, the YM2151 register log and the self-test.
// The interface draws from `App` every frame; everything here runs on the main thread except
// dialog_done, which only queues its result under dialog_mutex.
#pragma once
#include "board/romzip.h"
#include "game/document_file.h"
#include "game/file_dialog.h"
#include "game/frame_pacer.h"
#include "game/key_routing.h"
#include "tracker/player.h"
#include "tracker/romimport.h"
#include "tracker/song.h"

#include <SDL3/SDL.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ImGuiWindow;

// The program's own names stay out of the global namespace: every program's library is linked
// into the benchmarks together.
namespace trackerkyx {

// One undo or redo entry: one pattern, one instrument or the whole song as it was.
struct UndoStep {
    enum Kind : s32 { PATTERN = 0, INSTRUMENT = 1, SONG = 2 };
    Kind kind = PATTERN;
    int index = 0;
    tracker::Pattern pattern;
    tracker::Instrument instrument;
    std::shared_ptr<tracker::Song const> song;
    std::string label;
};

// Dialog kinds and do_action actions. A dialog that could not be shown queues DIALOG_FAILED
// with SDL's reason in place of a path.
enum {
    DIALOG_FAILED = 0, DIALOG_OPEN = 1, DIALOG_SAVE = 2, DIALOG_WAV = 3, DIALOG_LOAD_INS = 4, DIALOG_SAVE_INS = 5
};
enum { ACTION_NEW = 1, ACTION_OPEN = 2, ACTION_QUIT = 3, ACTION_DEMO = 4 };
// Opens pending_open: an open dialog's result that arrived after further edits asks first.
enum { ACTION_OPEN_FILE = 5 };

class App;
// The user data of one file dialog; dialog_done frees it.
struct DialogRequest {
    App* app;
    int kind;
    unsigned round = file_dialog_round();  // answers of dialogs ended with the program are dropped
};

// A WAV export of the interface, run on a thread of its own so that the window goes on drawing
// and playing meanwhile; it renders its own copy of the song. Destroying it stops the export,
// which then leaves no file.
struct ExportJob {
    tracker::WavExport wav;
    std::string path;
    std::atomic<u64> frames{0};
    std::atomic<bool> cancel{false}, done{false};
    bool ok = false;  // with `error` and `cut`, valid once `done` is set
    std::string error;
    bool cut = false;  // the length ended the file before the song ended
    std::thread thread;
    ~ExportJob();
};

// The length of the interface's WAV export.
inline constexpr double EXPORT_SECONDS = 600;
inline constexpr size_t UNDO_LIMIT = 400;
// Snapshot bytes the undo list may hold before its oldest steps go.
inline constexpr size_t UNDO_BYTES_LIMIT = size_t(256) << 20;
inline constexpr size_t RECENT_LIMIT = 10;
inline constexpr int MAX_INSTRUMENTS = 255;
// The instrument editor's window title (also its name in the layout file).
inline constexpr char const* INSTRUMENT_EDITOR = "Instrument editor (F3)";
// The menu sizes the settings hold, in percent (View > Menu size offers them in steps of 25).
inline constexpr int MENU_SIZE_MIN = 100, MENU_SIZE_MAX = 250, MENU_SIZE_STEP = 25;

class App {
public:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_AudioStream* audio = nullptr;
    tracker::Song song;
    tracker::Player player;
    std::string path;
    bool modified = false;
    bool quit = false;
    std::string status;
    double status_time = 0;
    std::string settings_dir;
    float ui_scale = 1.0f;
    bool ui_scale_dirty = false;
    float ui_scale_before = 1.0f;
    std::vector<std::string> recent;
    std::unique_ptr<RomSet> roms;
    tracker::GameSounds game_sounds;
    int cur_order = 0, cur_row = 0, cur_channel = 0, cur_field = 0;
    int octave = 4;
    int edit_step = 1;
    int cur_instrument = 1;
    bool edit_mode = false;
    bool follow = true;
    bool show_delay = false;
    int chan_scroll = 0, chan_view_first = 0, chan_view_count = 9;
    // Where keys go: the pattern (home) or the instrument editor; Tab is the pattern's.
    KeyRouting keys{SDLK_TAB};
    bool orders_focused = false;  // the order list's lines had the keyboard focus in the last frame
    bool home_again = false, end_again = false;
    bool sel_active = false;
    int sel_row0 = 0, sel_row1 = 0, sel_ch0 = 0, sel_ch1 = 0;
    int sel_anchor_row = 0, sel_anchor_ch = 0;
    bool sel_dragging = false;
    int clip_channels = 0, clip_rows = 0;
    std::vector<tracker::Cell> clipboard;
    std::deque<UndoStep> undo, redo;
    std::map<int, int> held_keys;
    bool show_help = false, show_instrument_editor = false, show_song = false;
    bool show_import = false, show_about = false, show_spread = false;
    std::string spread_message;
    int import_rows = 4;
    int renaming_channel = -1;
    std::string import_notes;
    char rename_buf[64] = {};
    std::mutex dialog_mutex;
    std::vector<std::pair<int, std::string>> dialog_results;
    bool confirm_open = false;
    int pending_action = 0;
    // Quitting while an export runs asks first (the "Export running" question); the program
    // may then quit once the export has finished.
    bool export_question_open = false, quit_after_export = false;
    std::string pending_open;
    // The song as the user agreed to discard it for an Open dialog: its answer opens the file
    // without asking again only while the song is still so.
    std::shared_ptr<tracker::Song const> discarded;
    // Files as they were opened or last saved: the song's, and the instrument files loaded or
    // saved in this run.
    DocumentFile song_file;
    std::vector<DocumentFile> instrument_files;
    // A save waiting on its question (the "File exists" or "File changed" popup): what it writes
    // (DIALOG_SAVE the song, DIALOG_SAVE_INS the current instrument, DIALOG_WAV an export), where,
    // what check_save said, and the action to run once the song is saved.
    struct PendingSave {
        int kind = 0;
        std::string file;
        SaveCheck check;
        int then = 0;
    };
    PendingSave pending_save;
    bool save_question_open = false;  // open the question in the next frame
    std::string screenshot;
    int frames = 0;
    std::unique_ptr<ExportJob> export_job;

    // Defaults; settings_dir is SDL's preference folder (empty when SDL gives none).
    App();
    App(App const&) = delete;
    App& operator=(App const&) = delete;

    void set_status(std::string const& text);
    void play_song_from(int order_pos, int row);

    // tracker.cfg in settings_dir.
    void load_settings();
    void save_settings();
    void add_recent(std::string const& file);

    // Undo and redo.
    void push_undo(UndoStep::Kind kind, int index, std::string const& label);
    void pattern_undo(std::string const& label);
    void song_undo(std::string const& label);
    // Called once a frame in which the current instrument changed; `before` as it was.
    void instrument_undo(tracker::Instrument const& before);
    void apply_undo(std::deque<UndoStep>& from, std::deque<UndoStep>& to);

    // Keeps the cursor, the order list and cur_instrument valid for the song.
    void clamp_cursor();

    // Song files, dialogs and actions.
    void open_dialog(int kind);
    static void SDLCALL dialog_done(void* userdata, char const* const* filelist, int filter);
    // Takes the finished dialogs queued by dialog_done and handles them in order.
    void handle_dialog_results();
    void handle_dialog_result(int kind, std::string const& file);
    // Starts the WAV export of the song (EXPORT_SECONDS at most) on its own thread, to `file`
    // with the extension added when it has another, asking first where check_save says so.
    void start_export(std::string const& file);
    // The writes behind the checks: over a file only while it is as `over` says.
    bool write_song(std::string const& file, FileSeen const* over, int then);
    void save_instrument_to(std::string const& file, FileSeen const* over);
    void export_to(std::string const& file, FileSeen const* over);
    // Asks the question of `check` before the save of `kind` to `file` goes on.
    void ask_before_saving(int kind, std::string const& file, SaveCheck const& check, int then);
    // Once a pass: shows the export's progress, and its outcome when it has finished.
    void poll_export();
    void open_song(std::string const& file);
    // Saves the song to `file` (`appended`: the extension was added to a dialog's name), asking
    // first where check_save says so; once saved, runs `then` (a do_action action, 0 none). True
    // when it was saved at once; false when it failed or waits on the question.
    bool save_song(std::string const& file, bool appended = false, int then = 0);
    // Save: to the song's file, or the save dialog when it has none.
    void save();
    // The answer to the question of pending_save.
    void answer_save(SaveAnswer answer);
    // The instrument file `file` names as it was last loaded or saved here; an empty one when none.
    DocumentFile instrument_file(std::string const& file) const;
    void remember_instrument_file(std::string const& file, FileSeen const& seen);
    void do_action(int action);
    // Menus, keys and the close request: asks first while the song has unsaved changes.
    void guarded_action(int action);
    // The "Unsaved changes" answers: 0 save, 1 discard, 2 cancel.
    void answer_unsaved(int answer);
    // The "Export running" answers: 0 finish the export, then quit; 1 stop it (no file) and
    // quit; 2 cancel.
    void answer_export(int answer);
    void decide_delay_column();

    // ---- editing (the pattern at the cursor's order position) ----
    struct Block {
        int row0, row1, ch0, ch1;
    };
    tracker::Pattern& cur_pattern();
    // The selection clipped to the pattern, or the cursor cell.
    Block block();
    void clear_selection();
    void start_selection();
    void select_to(int row, int channel);
    void step_down();
    void enter_note(u8 note);
    void transpose(int semitones);
    void value_digit(int digit);
    void effect_letter(char letter);
    void clear_field(bool whole);
    void insert_row(bool all);
    void delete_row(bool all);
    void play_row();
    void interpolate();
    void set_instrument();
    void toggle_mute(int channel);
    void solo(int channel);
    void solo_toggle();
    void copy(bool cut);
    void paste(bool mix);
    // Order list. The room checks say on the status line when the song is full.
    bool room_for_pattern();  // a new pattern and its order position
    bool room_in_order();
    void order_new();
    void order_clone();
    void order_repeat();
    void order_delete();
    void order_move(int delta);
    void order_pattern_step(int index, int delta, bool undoable);
    void order_set_restart(int index);
    // Song properties and rows per beat.
    void double_pattern();
    void halve_pattern();
    void set_tick_rate(double hz);
    void spread_rows(int rows_per_beat);
    // Instruments and the game import.
    void new_instrument();
    void copy_instrument();
    void import_game_song(tracker::GameSongInfo const& info);
    void add_game_voices();
    void add_game_voice(size_t k);
    void add_speech_instruments();

    // ---- keys ----
    int piano_note(int semitone) const;
    int preview_channel() const;
    void key_down(SDL_KeyboardEvent const& e);
    void pattern_key(SDL_KeyboardEvent const& e);
    void key_up(SDL_KeyboardEvent const& e);

    // ---- interface ----
    void draw();
    // The windows over the main window, drawn after it.
    void draw_windows();
    void draw_menu();
    void draw_toolbar();
    // The Play, Pattern, From cursor and Stop buttons, in the toolbar or in the menu bar.
    void draw_transport(bool in_menu);
    // The toolbar's tempo, and the width its fields take on one line.
    double toolbar_bpm() const;
    float toolbar_fields_width() const;
    // After a toolbar field: when Enter or Escape has just left it, the pattern takes the
    // keyboard again.
    void leave_field();
    // Notes typed now go into the pattern: edit mode, and the pattern holds the keys.
    bool entering_notes() const { return edit_mode && keys.home_holds(); }
    // A list with its buttons, `height` high (0: the room left); `titled`: framed, with its
    // title line.
    void draw_orders(float height, bool titled);
    // The order list's line of position `i` (with the beat suffix when `beat`; with `split`, on
    // two lines: the pattern, then the beat suffix and the loop mark), whether any pattern has a
    // row length of its own (then every line has that suffix), and the width of the widest line
    // the list can hold now, on one line or split.
    std::string order_line(int i, bool playing, bool beat, bool split = false) const;
    bool any_own_speed() const;
    float order_line_width(bool split) const;
    void draw_instruments(float height, bool titled);
    void draw_scope(float height);
    void draw_pattern();
    void draw_status();
    // The status line: its message (the F1 hint while there is none) and the playing position,
    // in full or `compact` (no wheel hint, narrower gaps). In `width` pixels both share one line
    // when they fit, the compact position first giving way; else the message stands above the
    // position, which is compact where the full one is wider than the line.
    struct StatusLine {
        bool one_line, compact;
    };
    char const* status_message() const;
    std::string status_position(bool compact = false) const;
    StatusLine status_line(float width) const;
    float status_height(float width) const;
    void draw_instrument_editor();
    void envelope_editor(char const* label, tracker::Envelope& envelope, int lo, int hi);
    void piano();
    void algorithm_diagram(int connection);
    void draw_help();
    void draw_about();
    void draw_song_properties();
    void draw_spread();
    void draw_import();
    void draw_unsaved();
    void draw_save_question();
    void draw_export_question();
    // The pattern grid as last drawn: its left edge and the top of its first row in screen
    // pixels, the row height, the widths of a character and a channel, the first row drawn and
    // how many rows fit. A drag selection keeps this first row.
    struct GridView {
        float left = 0, rows_top = 0, row_h = 1, cw = 1, chw = 1;
        int first_row = 0, visible = 1;
    };
    GridView grid;
    int down_note = -1;
    int down_note_channel = 0;
    int hear_channel = -1;  // a "Hear" note held in the import window
    bool rename_focus = false;
    bool focus_pattern = true;  // the grid takes the keyboard in its first frame
    // The windows drawn in this frame that the keyboard's way depends on; null when not drawn.
    ImGuiWindow* pattern_window = nullptr;
    ImGuiWindow* orderlist_window = nullptr;
    ImGuiWindow* editor_window = nullptr;
    // This frame's room of the pattern, between the lists (or below their tabs) and the status
    // line: top left and bottom right corners.
    ImVec2 pattern_room[2];
    float menu_bottom = 0;  // the lower edge of the main window's menu bar
    bool speed_step_open = false;  // the toolbar's Speed edit in progress has its undo step
    bool transport_in_menu = false;  // this frame's transport buttons stand in the menu bar
    bool order_lines_split = false;  // this frame's order list puts each line on two
};

// Cell field positions in character widths ([delay shown][field], -1 hidden) and widths.
extern int const FIELD_X[2][13];
extern int const FIELD_W[13];

bool any_delay(tracker::Song const& song);
// True when a pattern holds a note (not a note-off or cut) in `channel`.
bool channel_has_note(tracker::Song const& song, int channel);
// printf-style formatting into a string (texts up to 1023 characters).
std::string format(char const* fmt, ...) __attribute__((format(printf, 1, 2)));
// The envelope editor's limits: `length` values (0-256, new ones 0), rate 1-64, loop and
// release -1 or a step that exists.
void clamp_envelope(tracker::Envelope& envelope, int length);

// One row of a key reference table.
struct KeyHelp {
    char const* keys;
    char const* what;
};
inline constexpr int KEYS_GENERAL_COUNT = 17;
inline constexpr int KEYS_PATTERN_COUNT = 26;
extern KeyHelp const KEYS_GENERAL[KEYS_GENERAL_COUNT];
extern KeyHelp const KEYS_PATTERN[KEYS_PATTERN_COUNT];
// Semitone above the lower octave's C of a piano key (by position), -1 for other keys.
int piano_semitone(SDL_Scancode key);



// `name` unchanged when its extension is exactly `ext` (with the dot), else name + ext.
std::string with_ext(std::string const& name, std::string const& ext);

// The settings text App::save_settings writes.
std::string settings_text(App const& app);
// Applies one tracker.cfg line.
void settings_line(App& app, std::string const& line);

// The parsed command line.
struct Options {
    std::string roms, screenshot, open, view;
    bool play = false, selftest = false;
    std::string export_song, export_file;
    double seconds = 600;
    bool seconds_bad = false;  // --seconds not a finite number of 0 or more
    long long import_sound = -1;
    std::string import_file;
    std::string log_song, log_file;
    bool cycles = false;
    int spread = 0;
    std::string respace_song, respace_file;
    int respace_rows = 0;
};
Options parse_options(int argc, char const* const* argv);

enum class Mode { SELFTEST, IMPORT, RESPACE, YM_LOG, EXPORT_WAV, INTERACTIVE };
Mode choose_mode(Options const& options);

// Runs a batch mode and returns its exit code; lines go to `out` and `err`.
int run_batch(Mode mode, Options const& options, FILE* out, FILE* err);

// Frames a recording of `seconds` renders before its last whole block (4096 frames each);
// 0 for a value that is not a finite number of 0 or more.
u64 log_frames(double seconds);
// Plays `song` for at most `seconds`, reporting every register write to `write`, and ends
// early once `stop` (asked after each block) says so. Returns the frames rendered.
u64 ym_record(tracker::Song const& song, double seconds, tracker::Player::Tap write,
              std::function<bool()> const& stop = {});
// Writes the register log of `song` for at most `seconds` to `path` through the replace-file
// helper: a line "TICK RR VV" per write, "TICK RR VV CYCLE" with `cycles`. The recording ends
// at the block whose write failed; false with the helper's message. `frames` gets the frames
// rendered.
bool write_ym_log(tracker::Song const& song, std::string const& path, double seconds, bool cycles, std::string& err,
                  u64* frames = nullptr);
// The register trace: (tick mod 65536) << 16 | register << 8 | value per write.
std::vector<u32> ym_trace(tracker::Song const& song, double seconds);

// The self-test; the ROM checks run only with a folder. 0 when every check passed.
int selftest(std::string const& rom_folder, FILE* out);

// The interactive tracker: start-up, one pass of the main loop, shutdown.
class Interactive {
public:
    explicit Interactive(Options const& options) : options_(options) {}
    ~Interactive();
    Interactive(Interactive const&) = delete;
    Interactive& operator=(Interactive const&) = delete;
    // Steps 1-14 of the start; false with the exit code 1 when SDL or the window fails.
    bool start();
    // One pass; false once the loop ends (quit was set at its top).
    bool pass();
    // Saves the settings and releases everything.
    void shutdown();
    App* app() { return app_.get(); }
    int screenshot_frame() const { return screenshot_frame_; }
    // Frames rendered without a device in the last pass.
    u64 silent_frames() const { return silent_frames_; }
    bool screenshot_failed() const { return screenshot_failed_; }
    // The renderer's vertical sync could not be switched on: the passes pace themselves.
    bool paced() const { return pacer_.paced(); }

private:
    void handle_event(SDL_Event const& e);
    void audio_pass();
    void take_screenshot();

    Options options_;
    std::unique_ptr<App> app_;
    std::vector<s16> buffer_;
    int screenshot_frame_ = 4;
    u64 no_device_ns_ = 0;
    u64 silent_frames_ = 0;
    bool imgui_ = false;
    bool sdl_ = false;
    bool screenshot_failed_ = false;
    FramePacer pacer_;
    std::string layout_path_;
};

// The interactive tracker's whole run: 0 after a normal shutdown, 1 when SDL or the window
// cannot be made or a screenshot run wrote no picture.
int run_interactive(Options const& options);

}  // namespace trackerkyx
