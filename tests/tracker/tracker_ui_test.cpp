// The interactive tracker: keys, cell and block edits, the order list, song properties and
// rows per beat, the game import, and real loop passes with pushed SDL events and screenshots.
#include "tracker/tracker.h"

#include "support/files.h"
#include "support/imgui_typing.h"
#include "support/rom_builder.h"
#include "support/sound_rom_tables.h"
#include "support/stand_in_dialog.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <tuple>

#include <unistd.h>

using namespace tracker;
using namespace trackerkyx;
using testsupport::TempDir;

namespace {

SDL_KeyboardEvent key(SDL_Scancode sc, SDL_Keycode k, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
    SDL_KeyboardEvent e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.scancode = sc;
    e.key = k;
    e.mod = mod;
    e.repeat = repeat;
    e.down = true;
    return e;
}

struct TrackerEdit : ::testing::Test {
    TempDir dir;
    App app;
    TrackerEdit() { app.settings_dir = dir.path() + "/"; }
    Pattern& pat() { return app.cur_pattern(); }
    Cell& cell(int r, int c) { return pat().at(r, c); }
    void press(SDL_Scancode sc, SDL_Keycode k, SDL_Keymod mod = SDL_KMOD_NONE) { app.key_down(key(sc, k, mod)); }
    std::string last_label() { return app.undo.empty() ? "" : app.undo.back().label; }
};

}  // namespace

TEST_F(TrackerEdit, PianoKeysTakeFreeChannels) {
    app.cur_channel = 6;
    SDL_Scancode keys[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_B,
                           SDL_SCANCODE_N, SDL_SCANCODE_M, SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD};
    int const expected[] = {6, 7, 0, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 9; ++i) {
        press(keys[i], SDLK_UNKNOWN);
        EXPECT_EQ(app.held_keys[int(keys[i])], expected[i]) << i;
    }
    SDL_KeyboardEvent up = key(SDL_SCANCODE_X, SDLK_X);
    up.type = SDL_EVENT_KEY_UP;
    app.key_up(up);
    EXPECT_EQ(app.held_keys.count(int(SDL_SCANCODE_X)), 0u);
    EXPECT_TRUE(app.undo.empty());  // previews outside edit mode write nothing

    app.held_keys.clear();
    app.cur_channel = 8;
    press(SDL_SCANCODE_Q, SDLK_Q);
    EXPECT_EQ(app.held_keys[int(SDL_SCANCODE_Q)], 8);
}

TEST_F(TrackerEdit, NoteEntryKeys) {
    press(SDL_SCANCODE_1, SDLK_1);
    EXPECT_EQ(cell(0, 0).note, 0);
    press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    EXPECT_TRUE(app.edit_mode);
    EXPECT_EQ(app.status, "Edit mode on");
    press(SDL_SCANCODE_1, SDLK_1);
    EXPECT_EQ(cell(0, 0).note, NOTE_OFF);
    EXPECT_TRUE(app.held_keys.empty());  // note off sounds nothing
    EXPECT_EQ(app.cur_row, 1);
    app.octave = 7;
    app.cur_instrument = 3;
    press(SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET);
    EXPECT_EQ(cell(1, 0).note, 96);
    EXPECT_EQ(cell(1, 0).instrument, 3);
    EXPECT_EQ(last_label(), "enter note");
    app.cur_row = 63;
    press(SDL_SCANCODE_Z, SDLK_Z);
    EXPECT_EQ(app.cur_row, 63);  // the last row keeps the cursor

    // Home: row 0, then channel 0 and field 0.
    app.cur_row = 5;
    app.cur_channel = 4;
    app.cur_field = 3;
    press(SDL_SCANCODE_HOME, SDLK_HOME);
    EXPECT_EQ(std::tuple(app.cur_row, app.cur_channel, app.cur_field), std::tuple(0, 4, 3));
    press(SDL_SCANCODE_HOME, SDLK_HOME);
    EXPECT_EQ(std::tuple(app.cur_row, app.cur_channel, app.cur_field), std::tuple(0, 0, 0));
}

TEST_F(TrackerEdit, ValueDigitsAndFieldMoves) {
    app.edit_mode = true;
    app.edit_step = 2;
    app.cur_field = 3;
    press(SDL_SCANCODE_8, SDLK_8);
    press(SDL_SCANCODE_0, SDLK_0);
    EXPECT_EQ(cell(0, 0).volume, 0x80);
    EXPECT_EQ(app.cur_row, 2);
    EXPECT_EQ(app.cur_field, 3);
    press(SDL_SCANCODE_F, SDLK_F);
    press(SDL_SCANCODE_F, SDLK_F);
    EXPECT_EQ(cell(2, 0).volume, 0xFE);
    EXPECT_EQ(last_label(), "edit value");

    // Delay hidden: the volume's low digit and effect 1's letter are neighbours.
    app.cur_field = 4;
    press(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    EXPECT_EQ(app.cur_field, 7);
    press(SDL_SCANCODE_LEFT, SDLK_LEFT);
    EXPECT_EQ(app.cur_field, 4);
    app.cur_field = 7;
    press(SDL_SCANCODE_J, SDLK_J);
    EXPECT_EQ(app.cur_field, 8);
    EXPECT_EQ(cell(4, 0).effect[0], 'J');
    EXPECT_EQ(last_label(), "effect");
}

TEST_F(TrackerEdit, RowsInterpolateAndBlocks) {
    app.edit_mode = true;
    Pattern& p = pat();
    p.at(0, 0).note = 40;
    p.at(63, 0).note = 41;
    app.delete_row(false);  // row 0: nothing
    EXPECT_TRUE(app.undo.empty());
    app.cur_row = 63;
    app.insert_row(false);
    EXPECT_EQ(p.at(63, 0).note, 0);
    EXPECT_EQ(last_label(), "insert row");

    // Volumes interpolated from an empty first row (0x7F) to 0x00 over rows 0-4.
    app.cur_field = 3;
    app.sel_active = true;
    app.sel_row0 = 0, app.sel_row1 = 4, app.sel_ch0 = app.sel_ch1 = 1;
    p.at(4, 1).volume = 0;
    app.interpolate();
    int const vols[] = {0x7F, 0x5F, 0x40, 0x20, 0x00};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(p.at(r, 1).volume, vols[r]) << r;
    // On the note column effect 1's value is interpolated, with the first row's letter.
    app.cur_field = 0;
    p.at(0, 1).effect[0] = 'D';
    p.at(0, 1).effect_value[0] = 0x10;
    p.at(4, 1).effect_value[0] = 0x50;
    app.interpolate();
    EXPECT_EQ(p.at(2, 1).effect_value[0], 0x30);
    EXPECT_EQ(p.at(3, 1).effect[0], 'D');

    // A selection left from a longer pattern is clipped to this one's rows.
    Pattern small;
    small.resize(4);
    small.cells.assign(4 * CHANNELS, Cell{});
    app.song.patterns.push_back(small);
    app.song.order = {0, 1};
    app.cur_order = 1;
    app.cur_row = 0;
    app.sel_row0 = 2, app.sel_row1 = 60, app.sel_ch0 = 0, app.sel_ch1 = 1;
    app.copy(true);
    EXPECT_EQ(app.status, "Cut 2 rows x 2 channels");
    EXPECT_EQ(app.song.patterns[1].cells.size(), size_t(4 * CHANNELS));

    // Paste clipped at the last row and channel 8; paste mix fills only empty fields.
    app.cur_order = 0;
    Pattern& q = app.song.patterns[0];  // the list grew: the old reference is gone
    app.clip_rows = 4;
    app.clip_channels = 3;
    app.clipboard.assign(12, Cell{});
    for (Cell& c : app.clipboard) c.note = 50, c.instrument = 3, c.volume = 0x40;
    app.cur_row = 62;
    app.cur_channel = 7;
    app.paste(false);
    EXPECT_EQ(q.at(62, 7).note, 50);
    EXPECT_EQ(q.at(63, 8).note, 50);
    EXPECT_EQ(last_label(), "paste");
    Cell target;
    target.note = 49;
    q.at(10, 2) = target;
    q.at(10, 3).effect[0] = 'A';
    app.cur_row = 10;
    app.cur_channel = 2;
    app.clipboard[0].effect[0] = 'B';
    app.clipboard[1].effect[0] = 'C';
    app.paste(true);
    EXPECT_EQ(q.at(10, 2).note, 49);
    EXPECT_EQ(q.at(10, 2).instrument, 0);
    EXPECT_EQ(q.at(10, 2).volume, 0x40);
    EXPECT_EQ(q.at(10, 2).effect[0], 'B');
    EXPECT_EQ(q.at(10, 3).effect[0], 'A');  // a letter with value 00 is not empty
    EXPECT_EQ(last_label(), "paste mix");
}

TEST_F(TrackerEdit, OrderListAndPatternLengths) {
    Pattern& p = pat();
    p.resize(48);
    p.speed = 3;
    app.order_new();
    EXPECT_EQ(app.song.patterns.size(), 2u);
    EXPECT_EQ(app.song.patterns[1].rows, 48);
    EXPECT_EQ(app.song.patterns[1].speed, 3);
    EXPECT_EQ(app.song.order, (std::vector<s32>{0, 1}));
    EXPECT_EQ(app.cur_order, 1);
    EXPECT_EQ(last_label(), "new pattern");
    app.song.order = {0};
    app.cur_order = 0;
    size_t steps = app.undo.size();
    app.order_delete();
    EXPECT_EQ(app.undo.size(), steps);
    app.song.patterns.resize(1000);
    app.order_new();
    EXPECT_EQ(app.song.patterns.size(), 1000u);
    EXPECT_EQ(app.status, "A song holds at most 1000 patterns");
    app.song.patterns.resize(1);

    for (auto [rows, expected] : {std::pair(128, 256), std::pair(129, 129)}) {
        pat().resize(rows);
        pat().at(1, 0).note = 30;
        app.double_pattern();
        EXPECT_EQ(pat().rows, expected) << rows;
        if (expected == 256) {
            EXPECT_EQ(pat().at(2, 0).note, 30);
        }
    }
    Pattern seven;
    seven.resize(7);
    for (int r = 0; r < 7; ++r) seven.at(r, 0).note = u8(10 + r);
    app.song.patterns[0] = seven;
    app.halve_pattern();
    EXPECT_EQ(pat().rows, 3);
    EXPECT_EQ(std::tuple(pat().at(0, 0).note, pat().at(1, 0).note, pat().at(2, 0).note), std::tuple(10, 12, 14));

    app.set_tick_rate(0.5);
    EXPECT_EQ(app.song.tick_cycles, 200000.0);
    app.set_tick_rate(10000);
    EXPECT_EQ(app.song.tick_cycles, 500.0);
    EXPECT_EQ(last_label(), "tick rate");
}

// A song that asks for more than the editor makes opens cut to it, and the status line says
// what was cut; the order list itself stops growing there.
TEST_F(TrackerEdit, SongsOpenCutToWhatTheEditorMakes) {
    std::string values, order;
    for (int i = 0; i < 300; ++i) values += " 1";
    for (int i = 0; i < MAX_ORDER + 1; ++i) order += " 0";
    std::string path = dir.file("big.kyxsong");
    ASSERT_TRUE(testsupport::write_text(
        path, "kyxSONG 1\norder" + order + "\ninstrument 1\n  volenv on :" + values + "\nend\npattern 0\nend\n"));
    app.open_song(path);
    EXPECT_EQ(app.status, "Opened " + path + "; cut to what the editor holds: the order list to 10000 positions, "
                          "1 envelope to 256 steps");
    EXPECT_EQ(app.song.order.size(), size_t(MAX_ORDER));
    EXPECT_EQ(app.song.instruments[0].volenv.values.size(), 256u);
    app.cur_order = 5;
    app.order_repeat();
    app.order_new();
    app.order_clone();
    EXPECT_EQ(app.song.order.size(), size_t(MAX_ORDER));
    EXPECT_EQ(app.song.patterns.size(), 1u);
    EXPECT_EQ(app.status, "The order list holds at most 10000 positions");
    EXPECT_TRUE(app.undo.empty());
    std::string err;  // a song within the limits opens with nothing more said
    app.song.order.resize(3);
    ASSERT_TRUE(app.song.save(path, err)) << err;
    app.open_song(path);
    EXPECT_EQ(app.status, "Opened " + path);
}

TEST_F(TrackerEdit, RowsPerBeatKeepsTheCursorsPlace) {
    Song& s = app.song;
    s.highlight_beat = 4;
    for (int r = 0; r < 64; r += 4) s.patterns[0].at(r, 0).note = u8(30 + r / 4), s.patterns[0].at(r, 0).instrument = 1;
    app.cur_row = 32;
    app.spread_rows(8);
    EXPECT_EQ(app.song.patterns[0].rows, 128);
    EXPECT_EQ(app.cur_row, 64);
    EXPECT_EQ(last_label(), "rows per beat");
    EXPECT_EQ(app.status, app.spread_message);
    size_t steps = app.undo.size();
    app.spread_rows(8);  // no change: no step, the message still shows
    EXPECT_EQ(app.undo.size(), steps);
    EXPECT_FALSE(app.spread_message.empty());
}

TEST(TrackerEnvelope, EditorLimits) {
    Envelope e{true, {1, 2, 3, 4, 5}, 4, 4, 0};
    clamp_envelope(e, 3);
    EXPECT_EQ(e.values, (std::vector<s16>{1, 2, 3}));
    EXPECT_EQ(std::tuple(e.loop, e.release, e.rate), std::tuple(2, 2, 1));
    clamp_envelope(e, 0);
    EXPECT_EQ(std::tuple(e.loop, e.release), std::tuple(-1, -1));
    e.rate = 100;
    e.loop = -7;
    clamp_envelope(e, 300);
    EXPECT_EQ(e.values.size(), 256u);
    EXPECT_EQ(std::tuple(e.loop, e.rate), std::tuple(-1, 64));
}

namespace {

void sound_folder(std::string const& dir) {
    testsupport::SoundRom r;
    testsupport::looping_song(r, 0x20);
    RomSet set = testsupport::make_rom_set();
    r.install(set);
    std::string err;
    ASSERT_TRUE(testsupport::write_rom_folder(dir, set, err)) << err;
}

}  // namespace

TEST_F(TrackerEdit, GameImport) {
    TempDir roms;
    sound_folder(roms.path());
    RomSet set;
    std::string err;
    ASSERT_TRUE(set.load(roms.path(), err)) << err;
    ASSERT_TRUE(load_game_sounds(set, app.game_sounds, err)) << err;
    ASSERT_FALSE(app.game_sounds.songs.empty());

    app.pattern_undo("clear");
    app.modified = false;  // saved since
    app.import_game_song(app.game_sounds.songs[0]);
    EXPECT_TRUE(app.undo.empty() && app.redo.empty());
    EXPECT_TRUE(app.modified && app.song.game);
    EXPECT_EQ(app.status.rfind("Imported Song 01", 0), 0u) << app.status;
    app.song.patterns[0].at(0, 0).note = 1;
    app.modified = true;
    app.import_game_song(app.game_sounds.songs[0]);
    EXPECT_EQ(last_label(), "import song");
    tracker::GameSongInfo missing;
    missing.command = 0x7F;
    app.import_game_song(missing);
    EXPECT_EQ(app.status, "Import failed: no such sound");

    app.song.instruments.resize(250);
    app.add_game_voices();
    EXPECT_EQ(app.song.instruments.size(), 255u);
    EXPECT_EQ(app.status, "Added 5 instruments");
    app.song.instruments.resize(3);
    app.add_speech_instruments();  // no phrases: the step, nothing added
    EXPECT_EQ(last_label(), "add speech");
    EXPECT_EQ(app.song.instruments.size(), 3u);
}

// ---- the real loop ----

namespace {

struct Png {
    int w = 0, h = 0;
    std::vector<u32> px;  // 0xRRGGBB
    u32 at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

Png read_png(std::string const& path) {
    Png out;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
    img.format = PNG_FORMAT_RGB;
    std::vector<u8> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return out;
    out.w = int(img.width), out.h = int(img.height);
    for (size_t i = 0; i + 2 < buf.size(); i += 3) out.px.push_back(u32(buf[i]) << 16 | u32(buf[i + 1]) << 8 | buf[i + 2]);
    return out;
}

size_t count_colour(Png const& p, u32 rgb) { return size_t(std::count(p.px.begin(), p.px.end(), rgb)); }

// Pixels close to yellow (the cursor frame is drawn anti-aliased).
size_t count_yellow(Png const& p) {
    return size_t(std::count_if(p.px.begin(), p.px.end(), [](u32 c) {
        return (c >> 16) > 0x90 && ((c >> 8) & 0xFF) == (c >> 16) && (c & 0xFF) < 0x60;
    }));
}

struct TrackerLoop : ::testing::Test {
    TempDir home;
    std::string old_home;
    TrackerLoop() {
        if (char const* h = std::getenv("HOME")) old_home = h;
        setenv("HOME", home.path().c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    ~TrackerLoop() override { setenv("HOME", old_home.c_str(), 1); }
    Options options(std::vector<std::string> args) {
        std::vector<char const*> argv{"trackerkyx"};
        for (auto const& a : args) argv.push_back(a.c_str());
        return parse_options(int(argv.size()), argv.data());
    }
    std::string settings() { return home.path() + "/.local/share/Orvex/Kyxride/"; }
    // The size the saved layout keeps for the instrument editor, 0 x 0 where it keeps none.
    ImVec2 saved_editor_size() {
        std::string const saved = testsupport::read_text(settings() + "tracker_layout.ini");
        size_t const at = saved.find("[Window][Instrument editor (F3)]"), size = saved.find("Size=", at);
        int w = 0, h = 0;
        if (at == std::string::npos || size == std::string::npos ||
            std::sscanf(saved.c_str() + size, "Size=%d,%d", &w, &h) != 2)
            ADD_FAILURE() << "no size of the instrument editor in the layout:\n" << saved;
        return ImVec2(float(w), float(h));
    }
};

// Frames in a WAV file, as an outside reader finds them.
int wav_frames(std::string const& path) {
    std::string info;
    EXPECT_EQ(testsupport::run_python("tracker/wav_probe.py", {"info", path}, &info), 0);
    return std::atoi(info.substr(info.rfind(' ') + 1).c_str());
}

// A song that plays once and takes a while to render: 64 rows of 6 ticks, 43 seconds.
void slow_song(App& a) {
    a.song.restart = -1;
    a.song.tick_cycles = 200000;
}

// The window's close request, as the desktop sends it.
void push_quit() {
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
}

// A key press or release; the interface library sees it only when it names the window.
void push_key(SDL_Scancode sc, SDL_Keycode k, bool down = true, SDL_Window* window = nullptr,
              SDL_Keymod mod = SDL_KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    if (window) e.key.windowID = SDL_GetWindowID(window);
    e.key.scancode = sc;
    e.key.key = k;
    e.key.mod = mod;
    e.key.down = down;
    SDL_PushEvent(&e);
}

}  // namespace

TEST_F(TrackerLoop, ScreenshotsOfTheDemoSong) {
    TempDir out;
    Options o = options({"--demo", "--screenshot", out.file("a.png")});
    ASSERT_EQ(run_interactive(o), 0);
    o.screenshot = out.file("b.png");
    ASSERT_EQ(run_interactive(o), 0);
    Png a = read_png(out.file("a.png")), b = read_png(out.file("b.png"));
    ASSERT_EQ(a.w, 1400);
    ASSERT_EQ(a.h, 860);
    EXPECT_EQ(a.px, b.px);  // a still view gives the same pixels
    EXPECT_GT(count_yellow(a), 20u);             // the cursor frame
    EXPECT_GT(count_colour(a, 0x46465A), 500u);  // the cursor row band
    EXPECT_EQ(count_colour(a, 0x5A2828), 0u);    // not in edit mode
    // Neither the settings nor the layout were written.
    EXPECT_TRUE(testsupport::folder_entries(settings()).empty());

    // Not following playback, the playing row has its own band (shot in the 4th frame, so the
    // played rows stay in view however slow the passes are).
    {
        Interactive run(options({"--demo", "--screenshot", out.file("p.png")}));
        ASSERT_TRUE(run.start());
        run.app()->follow = false;
        run.app()->cur_row = 8;  // the cursor band elsewhere
        run.app()->play_song_from(0, 0);
        while (run.pass()) {
        }
    }
    Png p = read_png(out.file("p.png"));
    EXPECT_GT(count_colour(p, 0x284678), 0u) << "the playing row band";

    o.screenshot = out.file("no/such/folder.png");
    EXPECT_EQ(run_interactive(o), 1);
}

namespace {

// Luminance contrast of two colours (0xRRGGBB), 1 to 21, as readability is judged.
double contrast(u32 a, u32 b) {
    auto luminance = [](u32 c) {
        auto channel = [](u32 v) {
            double s = double(v & 0xFF) / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
    };
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// The note of a muted channel on the cursor row reads against the cursor band, in and out of
// edit mode: its text stands out from the band by 4.5 to 1.
TEST_F(TrackerLoop, MutedNotesReadOnTheCursorRow) {
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edit mode" : "not editing");
        TempDir out;
        Interactive run(options({"--screenshot", out.file("m.png")}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        a.song.patterns[0].at(0, 1).note = 49;  // on the cursor row, in the channel beside the cursor
        a.player.mute[1] = true;
        a.edit_mode = edit;
        while (run.pass()) {
        }
        Png p = read_png(out.file("m.png"));
        ASSERT_GT(p.w, 0);
        App::GridView const g = a.grid;
        ASSERT_EQ(std::tuple(a.cur_row, a.cur_channel, a.chan_view_first), std::tuple(0, 0, 0));
        u32 const band = edit ? 0x5A2828 : 0x46465A;
        int const x0 = int(std::ceil(g.left + 4 * g.cw + g.chw)), x1 = int(g.left + 4 * g.cw + g.chw + 3 * g.cw);
        int const y0 = int(std::ceil(g.rows_top + float(-g.first_row) * g.row_h));
        int const y1 = int(g.rows_top + float(1 - g.first_row) * g.row_h);
        size_t on_band = 0;
        double text = 1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (p.at(x, y) == band)
                    ++on_band;
                else
                    text = std::max(text, contrast(p.at(x, y), band));
            }
        EXPECT_GT(on_band, size_t((x1 - x0) * (y1 - y0) / 2)) << "the cursor band";
        EXPECT_GE(text, 4.5) << "the muted note against the band";
    }
}

TEST_F(TrackerLoop, EditBorderQuitQuestionAndDrops) {
    TempDir out;
    Interactive run(options({}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    EXPECT_EQ(a.audio != nullptr, true);
    ASSERT_TRUE(run.pass());
    push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    ASSERT_TRUE(run.pass());
    EXPECT_TRUE(a.edit_mode);
    push_key(SDL_SCANCODE_Z, SDLK_Z);
    push_key(SDL_SCANCODE_Z, SDLK_Z, false);
    ASSERT_TRUE(run.pass());
    EXPECT_EQ(a.song.patterns[0].at(0, 0).note, 49);
    EXPECT_TRUE(a.held_keys.empty());
    EXPECT_TRUE(a.modified);

    // A close request with changes asks; Cancel keeps the program running.
    push_quit();
    ASSERT_TRUE(run.pass());
    EXPECT_FALSE(a.quit);
    EXPECT_EQ(a.pending_action, ACTION_QUIT);
    EXPECT_FALSE(a.confirm_open);  // taken by the frame that opened the question
    a.answer_unsaved(2);

    // A drop with changes asks too; Discard then opens the file.
    std::string err, file = out.file("x.kyxsong");
    Song other;
    other.title = "dropped";
    ASSERT_TRUE(other.save(file, err));
    SDL_Event drop{};
    drop.type = SDL_EVENT_DROP_FILE;
    drop.drop.data = file.c_str();  // SDL queues the pointer, which the pass below reads
    SDL_PushEvent(&drop);
    ASSERT_TRUE(run.pass());
    EXPECT_EQ(a.song.title, "untitled");
    a.answer_unsaved(1);
    EXPECT_EQ(a.song.title, "dropped");

    // Audio: the dummy device's queue never holds more than 50 ms plus one pass.
    a.play_song_from(0, 0);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(run.pass());
        EXPECT_LE(SDL_GetAudioStreamQueued(a.audio) / 4, 2796 + 4096);
    }
    // Without a device playback follows the wall clock.
    SDL_DestroyAudioStream(a.audio);
    a.audio = nullptr;
    ASSERT_TRUE(run.pass());
    SDL_Delay(50);
    ASSERT_TRUE(run.pass());
    EXPECT_GT(run.silent_frames(), 2000u);
    EXPECT_LT(run.silent_frames(), 56000u);
    run.shutdown();
    EXPECT_NE(testsupport::read_text(settings() + "tracker.cfg").find("octave=4"), std::string::npos);
}

// What goes wrong at start all reaches the status line, after what opening the song said: a
// song that does not open, a ROM folder that does not load, no audio output.
TEST_F(TrackerLoop, StartProblemsAllReachTheStatusLine) {
    TempDir empty;
    std::string missing = empty.file("missing.kyxsong");
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "SDL_AUDIO_DRIVER", "disk", true);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "SDL_AUDIO_DISK_OUTPUT_FILE", "/nonexistent/out.raw", true);
    Interactive run(options({"--roms", empty.path(), "--open", missing}));
    bool started = run.start();
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "SDL_AUDIO_DRIVER", "dummy", true);
    SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "SDL_AUDIO_DISK_OUTPUT_FILE");
    ASSERT_TRUE(started);
    std::string const& status = run.app()->status;
    EXPECT_EQ(status.rfind("Could not open " + missing + ": no such file; ", 0), 0u) << status;
    EXPECT_NE(status.find("; The ROM files could not be loaded: missing ROM file: " + empty.path()), std::string::npos)
        << status;
    EXPECT_NE(status.find("; No audio output: "), std::string::npos) << status;
    EXPECT_EQ(run.app()->audio, nullptr);
}

// A click selects the cell clicked however long the button is held; a drag selects the rows
// and channels the mouse crossed.
TEST_F(TrackerLoop, ClickAndDragInThePattern) {
    Interactive run(options({"--demo"}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
    App::GridView const view = a.grid;  // as drawn when the button goes down
    auto cell = [&](int row, int channel) {
        return ImVec2(view.left + 4 * view.cw + float(channel) * view.chw + 0.5f * view.cw,
                      view.rows_top + (float(row - view.first_row) + 0.5f) * view.row_h);
    };
    ImGuiIO& io = ImGui::GetIO();
    auto passes = [&](int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(run.pass());
    };
    io.AddMousePosEvent(cell(5, 1).x, cell(5, 1).y);
    passes(1);
    io.AddMouseButtonEvent(0, true);
    passes(8);
    EXPECT_EQ(std::tuple(a.cur_row, a.cur_channel, a.sel_active), std::tuple(5, 1, false));

    io.AddMousePosEvent(cell(9, 2).x, cell(9, 2).y);
    passes(8);
    EXPECT_EQ(std::tuple(a.cur_row, a.cur_channel), std::tuple(9, 2));
    EXPECT_TRUE(a.sel_active);
    EXPECT_EQ(std::tuple(a.sel_row0, a.sel_row1, a.sel_ch0, a.sel_ch1), std::tuple(5, 9, 1, 2));
    // Below the grid the drag stops at the last row in view.
    io.AddMousePosEvent(cell(9, 2).x, view.rows_top + float(view.visible + 5) * view.row_h);
    passes(4);
    EXPECT_EQ(a.cur_row, view.first_row + view.visible - 1);
    io.AddMouseButtonEvent(0, false);
    passes(2);
    EXPECT_FALSE(a.sel_dragging);
    EXPECT_EQ(std::tuple(a.sel_row0, a.sel_row1), std::tuple(5, view.first_row + view.visible - 1));
}

// A WAV export from the interface runs beside the loop: the window goes on drawing (with the
// progress on the status line) until it is done; a quit during an export leaves no file.
TEST_F(TrackerLoop, ExportKeepsTheWindowDrawing) {
    TempDir out;
    Interactive run(options({}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    slow_song(a);
    a.play_song_from(0, 0);
    a.dialog_results.emplace_back(DIALOG_WAV, out.file("take"));
    int passes = 0;
    bool progress = false;
    while (a.status.rfind("Exported ", 0) != 0 && passes < 100000) {
        ASSERT_TRUE(run.pass());
        ++passes;
        progress |= a.status.rfind("Exporting... 0:", 0) == 0;
        EXPECT_EQ(a.status.rfind("Export failed", 0), std::string::npos) << a.status;
    }
    EXPECT_GT(passes, 2);
    EXPECT_TRUE(progress);
    EXPECT_EQ(a.status, "Exported " + out.file("take.wav"));
    EXPECT_GT(wav_frames(out.file("take.wav")), 43 * 55930);
    EXPECT_TRUE(a.player.playing);  // the song played on meanwhile

    a.song.restart = 0;  // loops: 600 seconds
    a.dialog_results.emplace_back(DIALOG_WAV, out.file("long"));
    ASSERT_TRUE(run.pass());
    EXPECT_EQ(a.status.rfind("Exporting...", 0), 0u) << a.status;
    run.shutdown();
    EXPECT_EQ(testsupport::folder_entries(out.path()), std::vector<std::string>{"take.wav"});
}

// Quitting while a file dialog is open (Ctrl+O) ends the dialog with the program: its process is
// gone once the program has shut down, and its late answer reaches nothing. A file dialog of
// another program stays open.
TEST_F(TrackerLoop, QuitEndsAnOpenDialog) {
    testsupport::StandInDialog dialog;
    dialog.will_choose({home.file("late.kyxsong")});
    // Started by a shell that has ended, so that its parent is not this program.
    ASSERT_EQ(std::system("zenity --file-selection --title other >/dev/null 2>&1 &"), 0);
    pid_t const other = dialog.wait_shown(0);
    ASSERT_NE(other, 0);
    std::string const stat = testsupport::read_text("/proc/" + std::to_string(other) + "/stat");
    ASSERT_NE(std::atol(stat.c_str() + stat.rfind(')') + 4), long(getpid())) << stat;
    Interactive run(options({}));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.pass());
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = SDL_SCANCODE_O;
    e.key.key = SDLK_O;
    e.key.mod = SDL_KMOD_LCTRL;
    e.key.down = true;
    SDL_PushEvent(&e);
    ASSERT_TRUE(run.pass());
    pid_t shown = dialog.wait_shown(1);
    ASSERT_NE(shown, 0);
    push_quit();
    while (run.pass()) {
    }
    run.shutdown();
    EXPECT_TRUE(testsupport::wait_stopped(shown, 5000)) << "the dialog outlived the program";
    EXPECT_NE(dialog.arguments().find("--file-selection"), std::string::npos) << dialog.arguments();
    EXPECT_TRUE(testsupport::process_running(other)) << "another program's dialog was ended";
}

// Quitting while an export runs asks first: finishing it quits once the file is written,
// stopping it quits at once and leaves no file, Cancel goes on with both.
TEST_F(TrackerLoop, QuitDuringAnExportAsks) {
    for (int answer : {0, 1, 2}) {
        SCOPED_TRACE(answer);
        TempDir out;
        Interactive run(options({}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        slow_song(a);
        a.dialog_results.emplace_back(DIALOG_WAV, out.file("take"));
        ASSERT_TRUE(run.pass());
        ASSERT_TRUE(a.export_job);
        push_quit();
        ASSERT_TRUE(run.pass());
        EXPECT_FALSE(a.quit);
        ASSERT_TRUE(a.export_job);  // still running
        EXPECT_NE(ImGui::FindWindowByName("Export running"), nullptr);
        a.answer_export(answer);
        int passes = 0;
        while (run.pass() && passes < 100000 && (answer != 2 || a.export_job)) ++passes;
        EXPECT_EQ(a.quit, answer != 2);
        std::vector<std::string> files = testsupport::folder_entries(out.path());
        EXPECT_EQ(files, answer == 1 ? std::vector<std::string>{} : std::vector<std::string>{"take.wav"});
        if (answer != 1) {
            EXPECT_GT(wav_frames(out.file("take.wav")), 43 * 55930);
        }
        run.shutdown();
    }
}

// Typing a number into the toolbar's Speed field changes the song with every key, but the
// whole edit is one undo step.
TEST_F(TrackerLoop, TypingASpeedIsOneUndoStep) {
    Interactive run(options({}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
    ImGui::ActivateItemByID(ImGui::FindWindowByName("##main")->GetID("##speed"));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    for (char c : std::string("120")) {
        ImGui::GetIO().AddInputCharacter(c);
        ASSERT_TRUE(run.pass());
    }
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
    ASSERT_TRUE(run.pass());
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
    ASSERT_TRUE(run.pass());
    EXPECT_EQ(a.song.speed, 120);
    ASSERT_EQ(a.undo.size(), 1u);
    a.apply_undo(a.undo, a.redo);
    EXPECT_EQ(a.status, "Undo: speed");
    EXPECT_EQ(a.song.speed, 6);
}

namespace {

// A click of the left button at `at` in the window, as SDL reports it.
void push_click(SDL_Window* window, ImVec2 at) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.x = at.x;
    e.motion.y = at.y;
    SDL_PushEvent(&e);
    for (bool down : {true, false}) {
        SDL_Event b{};
        b.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
        b.button.windowID = SDL_GetWindowID(window);
        b.button.button = SDL_BUTTON_LEFT;
        b.button.down = down;
        b.button.clicks = 1;
        b.button.x = at.x;
        b.button.y = at.y;
        SDL_PushEvent(&b);
    }
}

}  // namespace

// In edit mode, a toolbar field clicked, typed in and left with Enter or Escape gives the
// keyboard back to the pattern: the next note key enters a note.
TEST_F(TrackerLoop, ToolbarFieldsLeftWithEnterOrEscapeGiveThePatternTheKeys) {
    for (char const* field : {"##bpm", "##speed", "##oct", "##step", "##ins"}) {
        for (SDL_Keycode leave : {SDLK_RETURN, SDLK_ESCAPE}) {
            SCOPED_TRACE(std::string(field) + (leave == SDLK_RETURN ? " Enter" : " Escape"));
            Interactive run(options({}));
            ASSERT_TRUE(run.start());
            App& a = *run.app();
            auto pass = [&] { ASSERT_TRUE(run.pass()); };
            for (int i = 0; i < 2; ++i) pass();
            push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true, a.window);
            push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, a.window);
            pass();
            ASSERT_TRUE(a.edit_mode);
            ImGuiWindow* main = ImGui::FindWindowByName("##main");
            ImRect box;
            ASSERT_TRUE(testsupport::item_rect(main, main->GetID(field), pass, box));
            push_click(a.window, ImVec2(box.Min.x + 4, box.GetCenter().y));
            for (int i = 0; i < 2; ++i) pass();
            ASSERT_TRUE(ImGui::GetIO().WantTextInput);
            ImGui::GetIO().AddInputCharactersUTF8("2");
            pass();
            SDL_Scancode sc = leave == SDLK_RETURN ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE;
            push_key(sc, leave, true, a.window);
            pass();
            push_key(sc, leave, false, a.window);
            for (int i = 0; i < 2; ++i) pass();
            EXPECT_FALSE(ImGui::GetIO().WantTextInput);
            EXPECT_TRUE(a.edit_mode);  // the Escape that left the field was the field's
            push_key(SDL_SCANCODE_Z, SDLK_Z, true, a.window);
            pass();
            push_key(SDL_SCANCODE_Z, SDLK_Z, false, a.window);
            pass();
            EXPECT_NE(a.song.patterns[0].at(0, 0).note, 0) << "the note key went nowhere";
            run.shutdown();
        }
    }
}

// Window sizes in the layout file keep their size in units of the menu size: a layout written at
// 250 % opens its windows at the same share of the window at 100 %, read at start or after a
// change of the menu size; a window saved at 250 % and shown at 100 % the next run is as large
// in units as it was.
TEST_F(TrackerLoop, SavedWindowSizesKeepTheirSizeInUnits) {
    char const* const HELP = "Keyboard and effects reference (F1)";
    std::string const layout = "[Window][Keyboard and effects reference (F1)]\nPos=60,60\nSize=1160,680\n\n"
                               "[TrackerScale][Layout]\nScale=2.50\n\n";
    auto help_size = [&](Interactive& run) {
        run.app()->show_help = true;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(run.pass());
        ImGuiWindow* w = ImGui::FindWindowByName(HELP);
        return w ? w->Size : ImVec2(0, 0);
    };
    std::filesystem::create_directories(settings());
    for (int at : {100, 250}) {  // read at 100 %, or at 250 % and then switched to 100 %
        SCOPED_TRACE(at);
        ASSERT_TRUE(testsupport::write_text(settings() + "tracker_layout.ini", layout));
        ASSERT_TRUE(testsupport::write_text(settings() + "tracker.cfg", "menu_size=" + std::to_string(at) + "\n"));
        Interactive run(options({}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        ASSERT_TRUE(run.pass());
        if (at != 100) {
            a.ui_scale_before = a.ui_scale;
            a.ui_scale = 1.0f;
            a.ui_scale_dirty = true;
            ASSERT_TRUE(run.pass());
        }
        ImVec2 size = help_size(run);
        EXPECT_EQ(size.x, 464);
        EXPECT_EQ(size.y, 272);
        run.shutdown();
    }

    // Saved at 250 %, shown again at 100 %.
    std::filesystem::remove(settings() + "tracker_layout.ini");
    ASSERT_TRUE(testsupport::write_text(settings() + "tracker.cfg", "menu_size=250\n"));
    ImVec2 big;
    {
        Interactive run(options({}));
        ASSERT_TRUE(run.start());
        big = help_size(run);
        run.shutdown();
    }
    ASSERT_TRUE(testsupport::write_text(settings() + "tracker.cfg", "menu_size=100\n"));
    Interactive run(options({}));
    ASSERT_TRUE(run.start());
    ImVec2 small = help_size(run);
    EXPECT_NEAR(small.x, big.x / 2.5f, 1.0f);
    EXPECT_NEAR(small.y, big.y / 2.5f, 1.0f);
}

// The layout file's menu size is read only where it is one the settings hold (1.00 to 2.50):
// another leaves the window sizes as they stand. A window opens inside the main window, also
// one the layout gives a size larger than the screen, and that is the size written back; an
// open window stays inside when the menu size grows, and when it is closed and opened again.
TEST_F(TrackerLoop, WindowsOpenInsideTheMainWindow) {
    char const* const EDITOR = "Instrument editor (F3)";
    auto layout = [](char const* size, char const* scale) {
        return std::string("[Window][Instrument editor (F3)]\nPos=60,60\nSize=") + size +
               "\n\n[TrackerScale][Layout]\nScale=" + scale + "\n\n";
    };
    auto editor = [&] { return ImGui::FindWindowByName(EDITOR); };
    auto inside = [&](char const* when) {
        ImGuiWindow* w = editor();
        ASSERT_NE(w, nullptr) << when;
        ImVec2 screen = ImGui::GetMainViewport()->Size;
        EXPECT_GE(w->Pos.x, 0) << when;
        EXPECT_GE(w->Pos.y, 0) << when;
        EXPECT_LE(w->Pos.x + w->Size.x, screen.x) << when;
        EXPECT_LE(w->Pos.y + w->Size.y, screen.y) << when;
    };
    std::filesystem::create_directories(settings());
    ASSERT_TRUE(testsupport::write_text(settings() + "tracker.cfg", "menu_size=100\n"));
    for (char const* scale : {"1e-30", "0.001", "0.5", "3", "nan", "-2"}) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(testsupport::write_text(settings() + "tracker_layout.ini", layout("640,640", scale)));
        Interactive run(options({"--view", "instrument"}));
        ASSERT_TRUE(run.start());
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->Size.x, 640);
        EXPECT_EQ(editor()->Size.y, 640);
        run.shutdown();
    }

    // A size larger than the screen, as an earlier layout may hold, is not kept.
    ASSERT_TRUE(testsupport::write_text(settings() + "tracker_layout.ini", layout("32767,32767", "1.00")));
    {
        Interactive run(options({"--view", "instrument"}));
        ASSERT_TRUE(run.start());
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
        inside("opened");
        run.shutdown();
    }
    ImVec2 const saved = saved_editor_size();
    EXPECT_LE(saved.x, 1400);
    EXPECT_LE(saved.y, 860);

    // Open while the menu size goes to 250 %, then closed and opened again with F3.
    ASSERT_TRUE(testsupport::write_text(settings() + "tracker_layout.ini", layout("640,640", "1.00")));
    Interactive run(options({"--view", "instrument"}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
    a.ui_scale_before = a.ui_scale;
    a.ui_scale = 2.5f;
    a.ui_scale_dirty = true;
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
    inside("at 250 %");
    for (int round = 0; round < 2; ++round) {
        for (bool down : {true, false}) push_key(SDL_SCANCODE_F3, SDLK_F3, down, a.window);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
    }
    ASSERT_TRUE(a.show_instrument_editor);
    inside("after F3 twice");
}

// At 250 % the instrument editor opened at start (at the size a layout saved at 100 % gives it,
// more than the main window holds) lies inside the main window and stays there when the desktop
// shrinks the main window to 1280 x 800: it moves and shrinks to lie below the menu bar, and that
// is the size the layout file keeps.
TEST_F(TrackerLoop, WindowsStayInsideAShrunkMainWindow) {
    std::filesystem::create_directories(settings());
    ASSERT_TRUE(testsupport::write_text(settings() + "tracker.cfg", "menu_size=250\n"));
    ASSERT_TRUE(testsupport::write_text(settings() + "tracker_layout.ini",
                                        "[Window][Instrument editor (F3)]\nPos=0,60\nSize=640,640\n\n"
                                        "[TrackerScale][Layout]\nScale=1.00\n\n"));
    float bottom = 0;
    {
        Interactive run(options({"--view", "instrument"}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
        ASSERT_TRUE(SDL_SetWindowSize(a.window, 1280, 800)) << SDL_GetError();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
        ASSERT_EQ(ImGui::GetIO().DisplaySize.x, 1280);
        ASSERT_EQ(ImGui::GetIO().DisplaySize.y, 800);
        ImGuiWindow* w = ImGui::FindWindowByName("Instrument editor (F3)");
        ASSERT_NE(w, nullptr);
        bottom = a.menu_bottom;
        EXPECT_GE(w->Pos.x, 0);
        EXPECT_GE(w->Pos.y, bottom);
        EXPECT_LE(w->Pos.x + w->Size.x, 1280);
        EXPECT_LE(w->Pos.y + w->Size.y, 800);
        run.shutdown();
    }
    ImVec2 const saved = saved_editor_size();
    EXPECT_LE(saved.x, 1280);
    EXPECT_LE(saved.y, 800 - bottom);
}

// The number fields that take a typed value on Enter: typing alone changes nothing, Escape drops
// what was typed, Enter takes it (and ImGui's own checks, on in this suite, pass).
TEST_F(TrackerLoop, NumberFieldsTakeTypedValuesOnEnter) {
    struct Case {
        char const* window;
        char const* label;
        char const* typed;
        std::function<double(App&)> value;
        double want;
    };
    Song slower;
    slower.set_bpm(66);
    Case const cases[] = {
        {"##main", "##bpm", "66", [](App& a) { return a.song.tick_cycles; }, slower.tick_cycles},
        {"Song properties", "Speed (units per row)", "12", [](App& a) { return a.song.speed; }, 12},
        {"Song properties", "Tempo (units per tick)", "3", [](App& a) { return a.song.tempo; }, 3},
        {"Song properties", "Tick rate (Hz)", "100", [](App& a) { return a.song.tick_cycles; }, tracker::CLOCK_HZ / 100},
        {"Song properties", "Rows in this pattern", "32", [](App& a) { return a.song.patterns[0].rows; }, 32},
        {"Song properties", "Row length of this pattern", "9", [](App& a) { return a.song.patterns[0].speed; }, 9},
    };
    for (Case const& c : cases) {
        for (ImGuiKey key : {ImGuiKey_Escape, ImGuiKey_Enter}) {
            SCOPED_TRACE(std::string(c.label) + (key == ImGuiKey_Enter ? " Enter" : " Escape"));
            std::filesystem::remove(settings() + "tracker_layout.ini");
            Interactive run(options({}));
            ASSERT_TRUE(run.start());
            App& a = *run.app();
            a.show_song = true;
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
            double const before = c.value(a);
            ImGui::ActivateItemByID(ImGui::FindWindowByName(c.window)->GetID(c.label));
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
            ASSERT_TRUE(ImGui::GetIO().WantTextInput);
            ImGuiIO& io = ImGui::GetIO();
            io.AddKeyEvent(ImGuiMod_Ctrl, true);
            io.AddKeyEvent(ImGuiKey_A, true);
            ASSERT_TRUE(run.pass());
            io.AddKeyEvent(ImGuiKey_A, false);
            io.AddKeyEvent(ImGuiMod_Ctrl, false);
            io.AddInputCharactersUTF8(c.typed);
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
            EXPECT_EQ(c.value(a), before);
            io.AddKeyEvent(key, true);
            ASSERT_TRUE(run.pass());
            io.AddKeyEvent(key, false);
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
            EXPECT_FALSE(ImGui::GetIO().WantTextInput);
            EXPECT_NEAR(c.value(a), key == ImGuiKey_Enter ? c.want : before, 1e-9);
        }
    }
}

// At 100 % (the instrument editor at its first 640 pixels), 150 % and 250 % menu size every
// item of the main window (toolbar, columns, status line) and of the instrument editor lies
// inside its window: the widest line fits.
TEST_F(TrackerLoop, WindowsFitTheirItemsAtEveryMenuSize) {
    for (int size : {100, 150, 250}) {
        std::filesystem::create_directories(settings());
        ASSERT_TRUE(testsupport::write_text(settings() + "tracker.cfg", "menu_size=" + std::to_string(size) + "\n"));
        std::filesystem::remove(settings() + "tracker_layout.ini");  // each window at its first-use size
        Interactive run(options({"--demo", "--view", "instrument"}));
        ASSERT_TRUE(run.start());
        run.app()->set_status("Opened /a/rather/long/folder/name/for/a/song/with/a/long/name/too/tune.kyxsong");
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(run.pass());
        for (char const* name : {"##main", "Instrument editor (F3)"}) {
            ImGuiWindow* w = ImGui::FindWindowByName(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_LE(w->DC.CursorMaxPos.x, w->WorkRect.Max.x + 1) << name << " at " << size << " %";
            // The window itself lies inside the main window.
            EXPECT_LE(w->Pos.x + w->Size.x, ImGui::GetMainViewport()->Size.x + 1) << name << " at " << size << " %";
            EXPECT_LE(w->Pos.y + w->Size.y, ImGui::GetMainViewport()->Size.y + 1) << name << " at " << size << " %";
        }
        ImGuiWindow* main = ImGui::FindWindowByName("##main");
        EXPECT_LE(main->DC.CursorMaxPos.y, main->WorkRect.Max.y + 1) << size;
        run.shutdown();
    }
}

namespace {

// The child region of the main window whose name ends in `list` ("orderlist", "pattern"), as
// drawn in the last frame.
ImGuiWindow* drawn_child(char const* list) {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->Active && std::string(w->Name).find(std::string("/") + list + "_") != std::string::npos) return w;
    return nullptr;
}

// Lines of the list `list` that show, 0 when it is not drawn.
float lines_shown(char const* list) {
    ImGuiWindow* w = drawn_child(list);
    if (!w) return 0.0f;
    // What shows of it: a list in a scrolling region may reach past that region's edge.
    ImRect shown = w->InnerRect;
    for (ImGuiWindow* p = w->ParentWindow; p; p = p->ParentWindow) shown.ClipWithFull(p->InnerClipRect);
    return std::max(0.0f, shown.GetHeight()) / ImGui::GetTextLineHeightWithSpacing();
}

// Chooses the tab `label` of whichever tab bar drawn holds it; false when none does.
bool choose_tab(char const* label, std::function<void()> const& pass) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int i = 0; i < g.TabBars.GetMapSize(); ++i)
        if (ImGuiTabBar* b = g.TabBars.TryGetMapData(i); b && b->PrevFrameVisible >= g.FrameCount - 1)
            if (ImGuiTabItem* tab = ImGui::TabBarFindTabByID(b, ImHashStr(label, 0, b->ID))) {
                ImGui::TabBarQueueFocus(b, tab);
                for (int k = 0; k < 3; ++k) pass();
                return true;
            }
    return false;
}

}  // namespace

// In edit mode, a click on a control that takes no keys of its own (an instrument of the list,
// the Octave and Step buttons, Play, Stop, the order list's New) gives the keyboard back to the
// pattern: a note key enters a note and Escape leaves edit mode, click after click. A line of
// the order list keeps its plus key (=), every other key reaches the pattern; a field being
// typed into keeps every key.
TEST_F(TrackerLoop, ClicksOutsideThePatternLeaveItTheKeys) {
    struct Case {
        char const* name;
        std::function<ImGuiID(ImGuiWindow*)> id;  // the item, in the window `where` names
        char const* where;
    };
    auto in = [](std::initializer_list<testsupport::IdStep> path) {
        return [path = std::vector<testsupport::IdStep>(path)](ImGuiWindow* w) {
            ImGuiID id = w->ID;
            for (testsupport::IdStep const& s : path)
                id = s.text ? ImHashStr(s.text, 0, id) : ImHashData(&s.number, sizeof s.number, id);
            return id;
        };
    };
    Case const cases[] = {
        {"instrument 02", nullptr, "inslist"},
        {"Octave +", in({"##oct", "+"}), "##main"},
        {"Step +", in({"##step", "+"}), "##main"},
        {"Play", in({"Play"}), "##main"},
        {"Stop", in({"Stop"}), "##main"},
        {"order list New", in({"New"}), "orders"},
        {"order list line", in({0, " 00  pattern 00   64 rows  (loop)"}), "orderlist"},
        {"Octave field", in({"##oct"}), "##main"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Interactive run(options({}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        auto pass = [&] { ASSERT_TRUE(run.pass()); };
        auto press = [&](SDL_Scancode sc, SDL_Keycode k) {
            push_key(sc, k, true, a.window);
            pass();
            push_key(sc, k, false, a.window);
            pass();
        };
        for (int i = 0; i < 2; ++i) pass();
        press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        ASSERT_TRUE(a.edit_mode);
        std::string const name = c.name;
        bool const line = name == "order list line", field = name == "Octave field";
        if (line) a.order_new();  // a second pattern for the plus key to reach
        ImGuiWindow* w = std::string(c.where) == "##main" ? ImGui::FindWindowByName("##main") : drawn_child(c.where);
        ASSERT_NE(w, nullptr);
        ImGuiID id = c.id ? c.id(w) : in({2, ("02 " + a.song.instruments[1].name).c_str()})(w);
        ImRect box;
        ASSERT_TRUE(testsupport::item_rect(w, id, pass, box));
        // Step buttons and lines at their middle, a field's text at its left.
        ImVec2 at = field ? ImVec2(box.Min.x + 8, box.GetCenter().y) : box.GetCenter();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            size_t const steps = a.undo.size();
            push_click(a.window, ImVec2(at.x + (round ? 4.0f : -4.0f), at.y));  // two clicks, not a double click
            for (int i = 0; i < 3; ++i) pass();
            if (field) {
                ASSERT_TRUE(ImGui::GetIO().WantTextInput);
                press(SDL_SCANCODE_Z, SDLK_Z);
                EXPECT_EQ(a.undo.size(), steps) << "a key typed into the field reached the pattern";
                press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);  // leaves the field
                EXPECT_TRUE(a.edit_mode);
                continue;
            }
            if (line) {
                int const before = a.song.order[0];
                press(SDL_SCANCODE_EQUALS, SDLK_EQUALS);
                EXPECT_EQ(a.song.order[0], std::min(before + 1, 1)) << "the list's own key";
                EXPECT_EQ(a.undo.size(), steps + 1);
                EXPECT_EQ(a.undo.empty() ? "" : a.undo.back().label, "order");  // no note entered
            }
            size_t const entered = a.undo.size();
            press(SDL_SCANCODE_Z, SDLK_Z);
            EXPECT_EQ(a.undo.size(), entered + 1) << "the note key went nowhere";
            EXPECT_EQ(a.undo.empty() ? "" : a.undo.back().label, "enter note");
            if (name == "instrument 02") {
                EXPECT_EQ(a.cur_instrument, 2);
                EXPECT_EQ(a.cur_pattern().at(a.cur_row - a.edit_step, 0).instrument, 2);
            }
            press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            EXPECT_FALSE(a.edit_mode) << "Escape went nowhere";
            press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            EXPECT_TRUE(a.edit_mode);
        }
        run.shutdown();
    }
}

// At 250 % menu size the default window still edits: two channels of several rows, and the order
// list and the instrument list (tabs, when they cannot stand beside the pattern) each show lines.
TEST_F(TrackerLoop, DefaultWindowAt250PercentShowsThePatternAndTheLists) {
    std::filesystem::create_directories(settings());
    ASSERT_TRUE(testsupport::write_text(settings() + "tracker.cfg", "menu_size=250\n"));
    Interactive run(options({"--demo"}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    a.cur_row = 20;  // rows above and below the cursor
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
    EXPECT_GE(a.chan_view_count, 2);
    EXPECT_GE(a.grid.visible, 8);
    auto pass = [&] { ASSERT_TRUE(run.pass()); };
    for (auto [list, tab] : {std::pair{"orderlist", "Order list"}, {"inslist", "Instruments"}}) {
        if (lines_shown(list) == 0) {
            ASSERT_TRUE(choose_tab(tab, pass)) << tab;
        }
        EXPECT_GE(lines_shown(list), 3) << list;
    }
}

// On a laptop's 1280 x 800 and on 1920 x 1080, at every menu size from 100 % to 250 %, the
// pattern keeps most of the window: at least half of the window's area, and as many channels as
// beside a column as wide as an order-list line without its rows per beat and loop mark. The
// order list shows each line whole, the loop mark and the rows-per-beat suffix included, on one
// line or on two, in the column beside the pattern or in its tab.
TEST_F(TrackerLoop, PatternKeepsMostOfTheWindowAtEverySize) {
    struct Case {
        int w, h, size;
        int channels, rows, status_lines;  // the fewest, with or without the suffix
    } const cases[] = {
        {1280, 800, 100, 7, 41, 1},  {1280, 800, 125, 5, 33, 1},  {1280, 800, 150, 5, 22, 1},
        {1280, 800, 175, 5, 16, 2},  {1280, 800, 200, 4, 13, 2},  {1280, 800, 225, 3, 10, 2},
        {1280, 800, 250, 3, 8, 2},   {1920, 1080, 100, 9, 59, 1}, {1920, 1080, 125, 9, 48, 1},
        {1920, 1080, 150, 7, 36, 1}, {1920, 1080, 175, 6, 30, 1}, {1920, 1080, 200, 5, 24, 1},
        {1920, 1080, 225, 4, 19, 1}, {1920, 1080, 250, 5, 15, 1},
    };
    for (Case const& c : cases) {
        for (bool own_speed : {false, true}) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.size) + " %" +
                         (own_speed ? ", a pattern with its own row length" : ""));
            std::filesystem::create_directories(settings());
            ASSERT_TRUE(testsupport::write_text(settings() + "tracker.cfg", "menu_size=" + std::to_string(c.size) + "\n"));
            Interactive run(options({"--demo"}));
            ASSERT_TRUE(run.start());
            App& a = *run.app();
            a.song.restart = 1;  // "(loop)" on the second line
            if (own_speed) a.song.patterns[3].speed = 3;  // every line says its rows per beat
            SDL_SetWindowSize(a.window, c.w, c.h);
            a.cur_row = 32;  // rows above and below the cursor
            auto pass = [&] { ASSERT_TRUE(run.pass()); };
            for (int i = 0; i < 3; ++i) pass();
            ASSERT_EQ(ImGui::GetMainViewport()->Size.x, float(c.w));
            EXPECT_GE(a.chan_view_count, c.channels);
            EXPECT_GE(a.grid.visible, c.rows);
            ImGuiWindow* pattern = drawn_child("pattern");
            ASSERT_NE(pattern, nullptr);
            EXPECT_GE(pattern->Size.x * pattern->Size.y, 0.5f * float(c.w * c.h));
            ImGuiWindow* main = ImGui::FindWindowByName("##main");
            float status = a.status_height(main->WorkRect.GetWidth());
            EXPECT_LE(status, float(c.status_lines) * ImGui::GetFrameHeightWithSpacing()) << a.status_message();

            if (!drawn_child("orderlist")) {
                ASSERT_TRUE(choose_tab("Order list", pass));
            }
            ImGuiWindow* list = drawn_child("orderlist");
            ASSERT_NE(list, nullptr);
            // The loop line is drawn, on one line or on two; it is the widest line drawn, and the
            // whole of it lies inside the list's room.
            std::string loop = own_speed ? " 01  pattern 01   64 rows  4/beat  (loop)" : " 01  pattern 01   64 rows  (loop)";
            std::string const split = own_speed ? " 01  pattern 01   64 rows\n      4/beat  (loop)"
                                                : " 01  pattern 01   64 rows\n     (loop)";
            ImRect line;
            if (!testsupport::item_rect(list, testsupport::item_id(list, {1, loop.c_str()}), pass, line)) {
                loop = split;
                ASSERT_TRUE(testsupport::item_rect(list, testsupport::item_id(list, {1, loop.c_str()}), pass, line))
                    << "the loop line is drawn in neither form";
            }
            ImVec2 const text = ImGui::CalcTextSize(loop.c_str());
            EXPECT_NEAR(list->DC.CursorMaxPos.x - list->DC.CursorStartPos.x, text.x, 1.0f) << loop;
            EXPECT_LE(line.Min.x + text.x, list->InnerClipRect.Max.x) << loop;
            EXPECT_GE(line.GetHeight(), text.y) << loop;
            run.shutdown();
        }
    }
}

// At 100 % and after a change to 250 %: the menus and the windows over the panels are opaque;
// the Rows per beat window grows to show its reply; the help tables hold every key whole; the
// BPM field holds the largest tempo.
TEST_F(TrackerLoop, WindowsShowWhatTheyHold) {
    Interactive run(options({"--demo"}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    for (float scale : {1.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        if (scale != a.ui_scale) {
            a.ui_scale_before = a.ui_scale;
            a.ui_scale = scale;
            a.ui_scale_dirty = true;
        }
        a.show_song = a.show_spread = a.show_help = true;
        a.spread_message.clear();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
        // The File menu, opened by a click on its name.
        ImGuiWindow* main = ImGui::FindWindowByName("##main");
        ImRect bar = main->MenuBarRect();
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(bar.Min.x + ImGui::GetFontSize(), bar.GetCenter().y);
        ASSERT_TRUE(run.pass());
        io.AddMouseButtonEvent(0, true);
        ASSERT_TRUE(run.pass());
        io.AddMouseButtonEvent(0, false);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
        ImGuiWindow* menu = ImGui::FindWindowByName("###Menu_00");
        ASSERT_TRUE(menu && menu->Active);
        // The first thing a window draws is its background.
        for (ImGuiWindow* w : {menu, ImGui::FindWindowByName("Song properties"), ImGui::FindWindowByName("Rows per beat")}) {
            ASSERT_TRUE(w && !w->DrawList->VtxBuffer.empty());
            EXPECT_EQ(w->DrawList->VtxBuffer[0].col >> IM_COL32_A_SHIFT, 255u) << w->Name;
        }
        io.AddKeyEvent(ImGuiKey_Escape, true);
        ASSERT_TRUE(run.pass());
        io.AddKeyEvent(ImGuiKey_Escape, false);

        a.spread_rows(2);
        ASSERT_FALSE(a.spread_message.empty());
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
        testsupport::WindowFit spread = testsupport::window_fit("Rows per beat");
        EXPECT_EQ(spread.hidden, 0) << "the reply lies below the window's edge";
        EXPECT_TRUE(spread.inside(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y));
        a.apply_undo(a.undo, a.redo);

        // Each help table with keys: its first column reaches no further than the column.
        for (char const* tab : {"General", "Pattern editor"}) {
            ImGuiTabBar* tabs = nullptr;
            ImGuiContext& g = *ImGui::GetCurrentContext();
            for (int i = 0; i < g.TabBars.GetMapSize(); ++i)
                if (ImGuiTabBar* b = g.TabBars.TryGetMapData(i); b && b->Tabs.Size == 4) tabs = b;
            ASSERT_NE(tabs, nullptr);
            ImGui::TabBarQueueFocus(tabs, ImGui::TabBarFindTabByID(tabs, ImHashStr(tab, 0, tabs->ID)));
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
            int tables = 0;
            for (int i = 0; i < g.Tables.GetMapSize(); ++i)
                if (ImGuiTable* t = g.Tables.TryGetMapData(i); t && t->ColumnsCount == 2 && t->LastFrameActive == g.FrameCount) {
                    ++tables;
                    EXPECT_LE(t->Columns[0].ContentMaxXUnfrozen, t->Columns[0].WorkMaxX + 1) << tab;
                }
            EXPECT_EQ(tables, 1) << tab;
        }

        // The fastest tempo the song allows: the BPM field shows its value whole.
        a.show_song = a.show_spread = a.show_help = false;
        a.song.highlight_beat = 1;
        a.song.speed = 1;
        a.song.tick_cycles = 500;
        Cell& first = a.song.patterns[size_t(a.song.order[0])].at(0, 0);
        first.effect[0] = 'T';
        first.effect_value[0] = 0xFF;
        ASSERT_TRUE(run.pass());
        ImRect field;
        ASSERT_TRUE(testsupport::item_rect(main, main->GetID("##bpm"), [&] { ASSERT_TRUE(run.pass()); }, field));
        double bpm = double(a.song.play_tempo()) * tracker::CLOCK_HZ / a.song.tick_cycles * 60.0;
        char text[64];
        std::snprintf(text, sizeof text, "%.1f", bpm);
        EXPECT_LE(ImGui::CalcTextSize(text).x + 2 * ImGui::GetStyle().FramePadding.x, field.GetWidth() + 0.5f) << text;
        a.song = tracker::demo_song();
    }
}

// The order list draws only the lines in view, yet a playing line far down still scrolls itself
// into the middle of the list.
TEST_F(TrackerLoop, LongOrderListFollowsPlayback) {
    Interactive run(options({"--demo"}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    a.song.order.assign(20000, 0);
    a.play_song_from(15000, 0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
    ImGuiWindow* list = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string(w->Name).find("/orderlist_") != std::string::npos) list = w;
    ASSERT_NE(list, nullptr);
    float line = float(a.order_lines_split ? 2 : 1) * ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
    float middle = list->Scroll.y + list->InnerRect.GetHeight() / 2;
    EXPECT_NEAR(middle / line, 15000, 2);
}

TEST_F(TrackerLoop, TextFieldsKeepTheirKeys) {
    Interactive run(options({"--demo"}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    a.renaming_channel = 0;
    a.rename_focus = true;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(run.pass());
    ASSERT_EQ(a.renaming_channel, 0);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    push_key(SDL_SCANCODE_SPACE, SDLK_SPACE);
    ASSERT_TRUE(run.pass());
    EXPECT_FALSE(a.player.playing);
}

namespace {

// The ID of an item drawn at the top level of window `w` under the ID scopes `scopes`.
ImGuiID item_id(ImGuiWindow* w, std::vector<std::string> const& scopes, char const* label) {
    ImGuiID seed = w->ID;
    for (std::string const& s : scopes) seed = ImHashStr(s.c_str(), 0, seed);
    return ImHashStr(label, 0, seed);
}

// An operator slider of the instrument editor: row `row` of the table, operator `op`.
ImGuiID operator_id(ImGuiWindow* w, int row, int op) {
    int scope = row + 100 * op;
    ImGuiID table = ImHashStr("ops", 0, w->ID);
    return ImHashStr("##p", 0, ImHashData(&scope, sizeof scope, table));
}

// Where item `id` of window `w` lies on screen: the item is given the keyboard focus for two
// passes, and ImGui keeps the rectangle of the focused item.
ImVec2 item_centre(Interactive& run, ImGuiWindow* w, ImGuiID id) {
    ImGui::FocusWindow(w);
    run.pass();  // the focused window puts its first item under the keyboard: then this one
    ImGui::SetFocusID(id, w);
    run.pass();
    run.pass();
    return ImGui::WindowRectRelToAbs(w, w->NavRectRel[0]).GetCenter();
}

}  // namespace

// A value typed into a field (Ctrl+click on a slider) stays inside the field's range, and one
// that is no number changes nothing: what the field shows is what plays and what is saved.
TEST_F(TrackerLoop, TypedValuesStayInTheirFieldsRange) {
    using Read = std::function<double(App&)>;
    auto ins = [](App& a) -> Instrument& { return a.song.instruments[0]; };
    struct Case {
        char const* window;
        std::function<ImGuiID(ImGuiWindow*)> field;
        char const* typed;
        Read value;
        double want;
    };
    char const* const INS = "Instrument editor (F3)";
    char const* const SONG = "Song properties";
    char const* const MAIN = "##main";
    char const* const VOLENV = "Volume envelope (attenuation, 0.75 dB steps)";
    auto named = [](char const* label) { return [label](ImGuiWindow* w) { return item_id(w, {}, label); }; };
    auto op = [](int row, int n) { return [row, n](ImGuiWindow* w) { return operator_id(w, row, n); }; };
    auto envelope = [VOLENV](char const* label) {
        return [VOLENV, label](ImGuiWindow* w) { return item_id(w, {VOLENV}, label); };
    };
    Case const cases[] = {
        {INS, named("Connection"), "13", [&](App& a) { return ins(a).con; }, 7},
        {INS, named("Feedback"), "9", [&](App& a) { return ins(a).fb; }, 7},
        {INS, named("LFO pitch sens."), "8", [&](App& a) { return ins(a).pms; }, 7},
        {INS, named("LFO volume sens."), "5", [&](App& a) { return ins(a).ams; }, 3},
        {INS, named("Volume"), "FF", [&](App& a) { return ins(a).volume; }, 127},
        {INS, named("Transpose"), "100", [&](App& a) { return ins(a).transpose; }, 48},
        {INS, named("Transpose"), "2147483648", [&](App& a) { return ins(a).transpose; }, 48},
        {INS, named("Fine tune"), "-100", [&](App& a) { return ins(a).fine; }, -64},
        {INS, named("Release delay"), "1000", [&](App& a) { return ins(a).release; }, 255},
        {INS, op(0, 3), "99", [&](App& a) { return ins(a).ops[3].ar; }, 31},       // Attack rate, C2
        {INS, op(5, 0), "300", [&](App& a) { return ins(a).ops[0].tl; }, 127},     // Total level, M1
        {INS, op(10, 1), "nan", [&](App& a) { return ins(a).ops[1].am; }, 0},      // LFO volume, M2
        {INS, named("##insnum"), "99", [](App& a) { return a.cur_instrument; }, 10},
        {INS, envelope("##length"), "1000", [&](App& a) { return double(ins(a).volenv.values.size()); }, 256},
        {INS, envelope("##rate"), "100", [&](App& a) { return ins(a).volenv.rate; }, 64},
        {SONG, named("LFO pitch depth"), "200", [](App& a) { return a.song.lfo.pmd; }, 127},
        {SONG, named("LFO frequency"), "300", [](App& a) { return a.song.lfo.freq; }, 255},
        {SONG, named("LFO volume depth"), "-5", [](App& a) { return a.song.lfo.amd; }, 0},
        {SONG, named("Tick rate (Hz)"), "nan", [](App& a) { return a.song.tick_cycles; }, 35795.4525},
        {SONG, named("Tempo (units per tick)"), "300", [](App& a) { return a.song.tempo; }, 255},
        {SONG, named("Rows per beat"), "1000", [](App& a) { return a.song.highlight_beat; }, 256},
        {SONG, named("Rows per beat"), "99999999999999999999", [](App& a) { return a.song.highlight_beat; }, 256},
        {MAIN, named("##vol"), "1000", [](App& a) { return a.player.gain; }, 2},
        {MAIN, named("##vol"), "nan", [](App& a) { return a.player.gain; }, 1},
        {MAIN, named("##bpm"), "nan", [](App& a) { return a.song.tick_cycles; }, 35795.4525},
        {MAIN, named("##oct"), "9", [](App& a) { return a.octave; }, 7},
        {MAIN, named("##step"), "20", [](App& a) { return a.edit_step; }, 16},
    };
    for (Case const& c : cases) {
        std::filesystem::remove(settings() + "tracker_layout.ini");
        Interactive run(options({}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        std::string window = c.window;
        a.show_instrument_editor = window == INS;
        a.show_song = window == SONG;
        ASSERT_TRUE(run.pass());
        ImGuiWindow* w = ImGui::FindWindowByName(c.window);
        ASSERT_NE(w, nullptr) << c.window;
        if (window == INS) {  // room for every row, the envelopes included
            ImGui::SetWindowPos(c.window, ImVec2(0, 0));
            ImGui::SetWindowSize(c.window, ImGui::GetMainViewport()->Size);
        }
        ImVec2 centre = item_centre(run, w, c.field(w));
        testsupport::type_into_field(centre, [&] { ASSERT_TRUE(run.pass()); }, c.typed);
        double got = c.value(a);
        EXPECT_TRUE(std::isfinite(got)) << c.window << " typed " << c.typed;
        EXPECT_DOUBLE_EQ(got, c.want) << c.window << " typed " << c.typed;
        if (window == INS && c.typed == std::string("13")) {  // what is shown is what is saved
            EXPECT_NE(instrument_text(ins(a), 1).find("\n  voice con 7 "), std::string::npos);
        }
    }
}

namespace {

// The window's picture as the next pass draws it, through the program's own screenshot.
Png next_picture(Interactive& run, std::string const& path) {
    App& a = *run.app();
    a.screenshot = path;
    a.frames = run.screenshot_frame() - 1;
    EXPECT_TRUE(run.pass());
    a.screenshot.clear();
    a.quit = false;  // the screenshot ends a run; this one goes on
    return read_png(path);
}

// Pixels of the pattern's red frame (drawn while notes go in) and of its red cursor row.
u32 const EDIT_FRAME = 0xE63333, EDIT_CURSOR = 0x5A2828;

// The status line's position text promises note entry.
bool says_edit(std::string const& position) {
    std::istringstream words(position);
    for (std::string w; words >> w;)
        if (w == "EDIT") return true;
    return false;
}

// One key pressed and let go, each in a pass of its own.
void press_key(Interactive& run, SDL_Scancode sc, SDL_Keycode k) {
    push_key(sc, k, true, run.app()->window);
    ASSERT_TRUE(run.pass());
    push_key(sc, k, false, run.app()->window);
    ASSERT_TRUE(run.pass());
}

// A song with values at the ends of its fields' ranges and past them, as a file may hold them:
// two speech instruments whose phrases lie outside the list (there is none without the ROM set),
// an FM instrument at the top of every field and one at the bottom, the beat and bar past the
// fields that show them.
Song edge_song() {
    Song s;
    s.highlight_beat = 300;
    s.highlight_bar = 65535;
    s.speed = tracker::MAX_ROW_LENGTH;
    s.tempo = tracker::MAX_TEMPO;
    s.tick_cycles = 500;
    s.lfo = {255, 127, 127, 3, 255};
    s.patterns[0].resize(256);
    s.patterns[0].speed = tracker::MAX_ROW_LENGTH;
    s.instruments.assign(4, Instrument{});
    s.instruments[0].kind = s.instruments[1].kind = 1;
    s.instruments[0].speech = 2;
    s.instruments[1].speech = -3;
    Instrument& top = s.instruments[2];
    top.con = top.fb = top.pms = 7;
    top.ams = 3;
    for (tracker::Operator& o : top.ops) o = {7, 15, 127, 3, 31, 1, 31, 3, 31, 15, 15, 15, 15, 1};
    top.volume = 127;
    top.pan = 3;
    top.transpose = 96;
    top.fine = 127;
    top.release = 10000;
    top.volenv = {true, std::vector<s16>(256, 32767), 255, 255, tracker::MAX_ENVELOPE_RATE};
    top.pitchenv = {true, std::vector<s16>(256, -32768), 0, 0, tracker::MAX_ENVELOPE_RATE};
    Instrument& bottom = s.instruments[3];
    for (tracker::Operator& o : bottom.ops) o = {};
    bottom.volume = 0;
    bottom.pan = 0;
    bottom.transpose = -96;
    bottom.fine = -128;
    bottom.volenv = {true, {}, -1, -1, 1};
    return s;
}

}  // namespace

// The instrument editor holds the keys once F3 has opened it or a click has gone to it (its FM
// button, its Connection slider): a note key then plays the instrument and enters nothing, and
// the pattern promises no note entry (no red frame or cursor row, no EDIT; the status line
// names the editor's piano). Escape there gives the keys back to the pattern: the next note key
// enters a note under the red frame, and Escape switches edit mode again.
TEST_F(TrackerLoop, TheInstrumentEditorHoldsTheKeysUntilEscape) {
    TempDir shots;
    for (char const* item : {"F3", "FM", "Connection"}) {
        SCOPED_TRACE(item);
        std::filesystem::remove(settings() + "tracker_layout.ini");
        Interactive run(options({}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        auto pass = [&] { ASSERT_TRUE(run.pass()); };
        for (int i = 0; i < 2; ++i) pass();
        press_key(run, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        ASSERT_TRUE(a.edit_mode);
        press_key(run, SDL_SCANCODE_F3, SDLK_F3);
        ASSERT_TRUE(a.show_instrument_editor);
        if (std::string(item) != "F3") {
            // The keys back home with a click on the pattern, then to the editor by the item.
            ImGuiWindow* pattern = drawn_child("pattern");
            ASSERT_NE(pattern, nullptr);
            push_click(a.window, ImVec2(pattern->Rect().Max.x - 20, pattern->Rect().Max.y - 20));
            for (int i = 0; i < 2; ++i) pass();
            ASSERT_TRUE(a.keys.home_holds()) << "a click on the pattern left the keys in the editor";
            a.cur_channel = a.cur_field = 0;  // the cursor on a note, wherever the click put it
            ImGuiWindow* editor = ImGui::FindWindowByName(INSTRUMENT_EDITOR);
            ASSERT_NE(editor, nullptr);
            ImRect box;
            ASSERT_TRUE(testsupport::item_rect(editor, editor->GetID(item), pass, box));
            push_click(a.window, ImVec2(box.Min.x + 6, box.GetCenter().y));
            for (int i = 0; i < 2; ++i) pass();
        }
        size_t const steps = a.undo.size();
        push_key(SDL_SCANCODE_Z, SDLK_Z, true, a.window);
        pass();
        EXPECT_EQ(a.held_keys.count(int(SDL_SCANCODE_Z)), 1u) << "the piano key played nothing";
        push_key(SDL_SCANCODE_Z, SDLK_Z, false, a.window);
        pass();
        EXPECT_EQ(a.undo.size(), steps) << "the note key entered a note while the editor held the keys";
        std::string status = a.status_position();
        EXPECT_FALSE(says_edit(status)) << status;
        EXPECT_NE(status.find("PIANO: INSTRUMENT EDITOR (Esc: pattern)"), std::string::npos) << status;
        Png held = next_picture(run, shots.file("held.png"));
        ASSERT_GT(held.w, 0);
        EXPECT_EQ(count_colour(held, EDIT_FRAME), 0u) << "the red frame promises note entry";
        EXPECT_EQ(count_colour(held, EDIT_CURSOR), 0u) << "the red cursor row promises note entry";

        press_key(run, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        EXPECT_TRUE(a.edit_mode) << "the Escape that gave the keys back switched edit mode";
        EXPECT_TRUE(a.keys.home_holds());
        EXPECT_TRUE(a.show_instrument_editor);
        press_key(run, SDL_SCANCODE_Z, SDLK_Z);
        EXPECT_EQ(a.undo.size(), steps + 1) << "the note key went nowhere";
        EXPECT_EQ(a.undo.empty() ? "" : a.undo.back().label, "enter note");
        status = a.status_position();
        EXPECT_TRUE(says_edit(status)) << status;
        Png home = next_picture(run, shots.file("home.png"));
        EXPECT_GT(count_colour(home, EDIT_FRAME), 400u);
        EXPECT_GT(count_colour(home, EDIT_CURSOR), 400u);
        press_key(run, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        EXPECT_FALSE(a.edit_mode) << "Escape went nowhere";
        run.shutdown();
    }
}

// On a window of 1280 x 800 or larger the instrument editor opens beside the order list and the
// instrument list, so that their lines take clicks while it is open: "Pick an instrument on the
// left", or a pattern of the order list.
TEST_F(TrackerLoop, TheInstrumentEditorOpensBesideTheLists) {
    struct Size {
        int w, h;
    } const sizes[] = {{1280, 800}, {1400, 860}, {1920, 1200}};
    for (Size const& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        std::filesystem::remove(settings() + "tracker_layout.ini");  // the editor at its first-use place
        Interactive run(options({"--demo"}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        auto pass = [&] { ASSERT_TRUE(run.pass()); };
        SDL_SetWindowSize(a.window, size.w, size.h);
        for (int i = 0; i < 2; ++i) pass();
        ASSERT_EQ(ImGui::GetMainViewport()->Size.x, float(size.w));
        press_key(run, SDL_SCANCODE_F3, SDLK_F3);
        pass();
        ImGuiWindow* editor = ImGui::FindWindowByName(INSTRUMENT_EDITOR);
        ImGuiWindow* orders = drawn_child("orders");
        ImGuiWindow* instruments = drawn_child("instruments");
        ASSERT_TRUE(editor && orders && instruments);
        EXPECT_FALSE(editor->Rect().Overlaps(orders->Rect())) << "over the order list";
        EXPECT_FALSE(editor->Rect().Overlaps(instruments->Rect())) << "over the instrument list";
        EXPECT_LE(editor->Rect().Max.x, float(size.w));
        EXPECT_LE(editor->Rect().Max.y, float(size.h));

        ImRect line;
        ImGuiWindow* list = drawn_child("inslist");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(testsupport::item_rect(list, testsupport::item_id(list, {2, ("02 " + a.song.instruments[1].name).c_str()}),
                                           pass, line));
        push_click(a.window, line.GetCenter());
        for (int i = 0; i < 2; ++i) pass();
        EXPECT_EQ(a.cur_instrument, 2) << "the click on the instrument's line went elsewhere";
        list = drawn_child("orderlist");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(testsupport::item_rect(list, testsupport::item_id(list, {1, a.order_line(1, false, false).c_str()}),
                                           pass, line));
        push_click(a.window, line.GetCenter());
        for (int i = 0; i < 2; ++i) pass();
        EXPECT_EQ(a.cur_order, 1) << "the click on the order list's line went elsewhere";
        EXPECT_TRUE(a.show_instrument_editor);
        run.shutdown();
    }
}

// Escape while a menu is open (File in the menu bar, an order list line's own menu) closes that
// menu and does nothing else; the next Escape switches edit mode.
TEST_F(TrackerLoop, EscapeClosesAnOpenMenu) {
    for (bool bar : {true, false}) {
        SCOPED_TRACE(bar ? "File" : "order list line");
        Interactive run(options({"--demo"}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        auto pass = [&] { ASSERT_TRUE(run.pass()); };
        for (int i = 0; i < 2; ++i) pass();
        ImGuiWindow* main = ImGui::FindWindowByName("##main");
        ImVec2 at(main->MenuBarRect().Min.x + ImGui::GetFontSize(), main->MenuBarRect().GetCenter().y);
        if (!bar) {
            ImGuiWindow* list = drawn_child("orderlist");
            ASSERT_NE(list, nullptr);
            ImRect line;
            ASSERT_TRUE(testsupport::item_rect(list, testsupport::item_id(list, {0, a.order_line(0, false, false).c_str()}),
                                               pass, line));
            at = line.GetCenter();
        }
        SDL_Event move{};
        move.type = SDL_EVENT_MOUSE_MOTION;
        move.motion.windowID = SDL_GetWindowID(a.window);
        move.motion.x = at.x, move.motion.y = at.y;
        SDL_PushEvent(&move);
        pass();
        for (bool down : {true, false}) {
            SDL_Event b{};
            b.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
            b.button.windowID = SDL_GetWindowID(a.window);
            b.button.button = bar ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
            b.button.down = down;
            b.button.clicks = 1;
            b.button.x = at.x, b.button.y = at.y;
            SDL_PushEvent(&b);
            pass();
        }
        pass();
        ASSERT_TRUE(KeyRouting::menu_open()) << "no menu opened";
        press_key(run, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        pass();
        EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
            << "Escape left the menu open";
        EXPECT_FALSE(a.edit_mode) << "the Escape that closed the menu switched edit mode";
        press_key(run, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        EXPECT_TRUE(a.edit_mode) << "Escape after the menu went nowhere";
        run.shutdown();
    }
}

namespace {

// The texts the interface draws in each frame while it lives (the last frame's), as the
// interface library's log captures them.
struct DrawnTexts {
    std::string last;
    ImGuiID hooks[2] = {};
    DrawnTexts() {
        ImGuiContextHook begin;
        begin.Type = ImGuiContextHookType_NewFramePost;
        begin.Callback = [](ImGuiContext*, ImGuiContextHook*) { ImGui::LogToBuffer(); };
        hooks[0] = ImGui::AddContextHook(ImGui::GetCurrentContext(), &begin);
        ImGuiContextHook end;
        end.Type = ImGuiContextHookType_EndFramePre;
        end.UserData = this;
        end.Callback = [](ImGuiContext* g, ImGuiContextHook* hook) {
            static_cast<DrawnTexts*>(hook->UserData)->last = g->LogBuffer.c_str();
            g->LogBuffer.clear();  // so that the log's end puts nothing on the clipboard
            ImGui::LogFinish();
        };
        hooks[1] = ImGui::AddContextHook(ImGui::GetCurrentContext(), &end);
    }
    ~DrawnTexts() {
        for (ImGuiID h : hooks) ImGui::RemoveContextHook(ImGui::GetCurrentContext(), h);
    }
};

}  // namespace

// Envelope values past a graph's range, which a file keeps (any 16-bit value), draw their bars to
// the graph's edge and no further: nothing of them lands on the rows around the graphs. Hovering a
// bar shows its value as the file has it.
TEST_F(TrackerLoop, EnvelopeBarsStayInTheirGraphs) {
    TempDir files;
    Song song;
    song.instruments[0].volenv.values.assign(8, 32767);
    song.instruments[0].pitchenv.values = {-32768, 32767, 300, -300};
    std::string const path = files.file("loud.kyxsong");
    std::string err;
    ASSERT_TRUE(song.save(path, err)) << err;
    Interactive run(options({"--open", path, "--view", "instrument"}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    ASSERT_EQ(a.song.instruments[0].volenv.values[0], 32767) << a.status;
    ASSERT_TRUE(run.pass());
    char const* const EDITOR = "Instrument editor (F3)";
    ImGui::SetWindowPos(EDITOR, ImVec2(0, 0));  // room for every row, the envelopes included
    ImGui::SetWindowSize(EDITOR, ImGui::GetMainViewport()->Size);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
    ImGuiWindow* editor = ImGui::FindWindowByName(EDITOR);
    ASSERT_NE(editor, nullptr);
    // The graphs' places: their dark backgrounds (RGB 19 19 1E) in the window's draw list, one
    // rectangle each, volume first.
    std::vector<ImRect> graphs;
    ImDrawList const& dl = *editor->DrawList;
    for (int i = 0; i + 3 < dl.VtxBuffer.Size; ++i)
        if (std::all_of(&dl.VtxBuffer[i], &dl.VtxBuffer[i] + 4,
                        [](ImDrawVert const& v) { return v.col == IM_COL32(0x19, 0x19, 0x1E, 0xFF); })) {
            graphs.emplace_back(dl.VtxBuffer[i].pos, dl.VtxBuffer[i].pos);
            for (int k = 1; k < 4; ++k) graphs.back().Add(dl.VtxBuffer[i + k].pos);
            i += 3;
        }
    ASSERT_EQ(graphs.size(), 2u);
    ASSERT_GT(graphs[1].Min.y, graphs[0].Max.y);

    Png p = next_picture(run, files.file("shot.png"));
    ASSERT_GT(p.w, 0);
    size_t outside = 0, volume = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            u32 c = p.at(x, y);
            if (c != 0x64AAF0 && c != 0xF0C850 && c != 0xF06E6E) continue;  // the bars' colours
            ImVec2 at(float(x) + 0.5f, float(y) + 0.5f);
            if (graphs[0].Contains(at))
                ++volume;
            else if (!graphs[1].Contains(at))
                ++outside;
        }
    EXPECT_EQ(outside, 0u) << "bar pixels outside the graphs";
    // Eight bars the graph's whole height, each 2 pixels narrower than its share of the width.
    EXPECT_GE(double(volume), 0.9 * double(graphs[0].GetHeight()) * double(graphs[0].GetWidth() - 16));

    {
        DrawnTexts texts;
        SDL_Event move{};
        move.type = SDL_EVENT_MOUSE_MOTION;
        move.motion.windowID = SDL_GetWindowID(a.window);
        move.motion.x = graphs[1].Min.x + graphs[1].GetWidth() * 0.6f;  // the third of four steps
        move.motion.y = graphs[1].GetCenter().y;
        SDL_PushEvent(&move);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
        EXPECT_NE(texts.last.find("Step 2: 300"), std::string::npos) << texts.last;
        move.motion.x = graphs[1].Min.x + 2;
        SDL_PushEvent(&move);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
        EXPECT_NE(texts.last.find("Step 0: -32768"), std::string::npos) << texts.last;
    }
    EXPECT_FALSE(a.modified);
    run.shutdown();
}

// A question takes every key: a note, Space, F5, Delete and Tab typed under "Unsaved changes" or
// "Export running" reach neither the pattern nor the player, with the pattern holding the keys or
// the instrument editor. Escape cancels the question as its Cancel does (the song, the export and
// the program go on, edit mode stays) and the next Escape is the pattern's again.
TEST_F(TrackerLoop, AQuestionTakesEveryKeyAndEscapeCancelsIt) {
    for (bool exporting : {false, true})
        for (bool editor : {false, true}) {
            char const* title = exporting ? "Export running" : "Unsaved changes";
            SCOPED_TRACE(std::string(title) + (editor ? ", the instrument editor open" : ""));
            TempDir out;
            Interactive run(options({}));
            ASSERT_TRUE(run.start());
            App& a = *run.app();
            ASSERT_TRUE(run.pass());
            press_key(run, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            press_key(run, SDL_SCANCODE_Z, SDLK_Z);
            ASSERT_TRUE(a.edit_mode && a.modified);
            if (editor) {
                press_key(run, SDL_SCANCODE_F3, SDLK_F3);
                ASSERT_FALSE(a.keys.home_holds());
            }
            if (exporting) {
                a.modified = false;  // saved: quitting asks about the export alone
                slow_song(a);
                a.dialog_results.emplace_back(DIALOG_WAV, out.file("take"));
                ASSERT_TRUE(run.pass());
                ASSERT_TRUE(a.export_job);
            }
            Song const song = a.song;
            if (exporting)
                push_quit();
            else
                push_key(SDL_SCANCODE_N, SDLK_N, true, a.window, SDL_KMOD_LCTRL);
            // Typed in the pass that asks, before the question is on screen: the question's too.
            push_key(SDL_SCANCODE_X, SDLK_X, true, a.window);
            push_key(SDL_SCANCODE_X, SDLK_X, false, a.window);
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
            auto asking = [&] {
                ImGuiWindow* q = ImGui::GetTopMostPopupModal();
                return q && q->Active && std::string(q->Name) == title;
            };
            ASSERT_TRUE(asking()) << "no question";
            EXPECT_TRUE(a.song == song) << "a key typed with the one that asks went into the song";
            bool const modified = a.modified;
            struct Key {
                SDL_Scancode sc;
                SDL_Keycode k;
            } const keys[] = {{SDL_SCANCODE_X, SDLK_X},
                              {SDL_SCANCODE_SPACE, SDLK_SPACE},
                              {SDL_SCANCODE_F5, SDLK_F5},
                              {SDL_SCANCODE_DELETE, SDLK_DELETE},
                              {SDL_SCANCODE_TAB, SDLK_TAB}};
            for (Key const& k : keys) press_key(run, k.sc, k.k);
            EXPECT_TRUE(a.song == song) << "keys typed under the question went into the song";
            EXPECT_EQ(a.cur_channel, 0);
            EXPECT_FALSE(a.player.playing);
            EXPECT_TRUE(asking());

            press_key(run, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            EXPECT_FALSE(ImGui::GetTopMostPopupModal()) << "Escape left the question open";
            EXPECT_TRUE(a.edit_mode) << "the Escape that cancelled the question switched edit mode";
            EXPECT_FALSE(a.quit);
            EXPECT_TRUE(a.song == song);
            EXPECT_EQ(a.modified, modified);
            EXPECT_EQ(bool(a.export_job), exporting);
            EXPECT_EQ(a.keys.home_holds(), !editor);
            if (editor) press_key(run, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);  // the keys back home
            press_key(run, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            EXPECT_FALSE(a.edit_mode) << "Escape after the question went nowhere";
            run.shutdown();
        }
}

// Tab is the pattern's key (the next channel): with the instrument editor holding the keys (opened
// at the start, then clicked) it moves the keyboard into none of its fields (its instrument
// number), and pressed in a field it moves on to the next field, as the interface does.
TEST_F(TrackerLoop, TabMovesOnlyFromFieldToField) {
    Interactive run(options({"--demo", "--view", "instrument"}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    auto pass = [&] { ASSERT_TRUE(run.pass()); };
    for (int i = 0; i < 3; ++i) pass();
    EXPECT_FALSE(a.keys.home_holds()) << "the editor opened at the start did not take the keys";
    ImGuiWindow* editor = ImGui::FindWindowByName(INSTRUMENT_EDITOR);
    ASSERT_NE(editor, nullptr);
    ImRect box;
    ASSERT_TRUE(testsupport::item_rect(editor, editor->GetID("FM"), pass, box));
    push_click(a.window, ImVec2(box.Min.x + 6, box.GetCenter().y));
    for (int i = 0; i < 2; ++i) pass();
    ASSERT_FALSE(a.keys.home_holds()) << "the editor clicked did not take the keys";
    press_key(run, SDL_SCANCODE_TAB, SDLK_TAB);
    pass();
    EXPECT_FALSE(ImGui::GetIO().WantTextInput) << "Tab moved the keyboard into a field";
    press_key(run, SDL_SCANCODE_2, SDLK_2);
    EXPECT_EQ(a.cur_instrument, 1);
    EXPECT_EQ(a.undo.size(), 0u);

    ImGuiWindow* main = ImGui::FindWindowByName("##main");
    ASSERT_TRUE(testsupport::item_rect(main, main->GetID("##bpm"), pass, box));
    push_click(a.window, ImVec2(box.Min.x + 4, box.GetCenter().y));
    for (int i = 0; i < 2; ++i) pass();
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    ImGuiID const bpm = ImGui::GetActiveID();
    int const channel = a.cur_channel;
    press_key(run, SDL_SCANCODE_TAB, SDLK_TAB);
    pass();
    EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "Tab in a field left the fields";
    EXPECT_NE(ImGui::GetActiveID(), bpm) << "Tab in a field stayed in it";
    EXPECT_EQ(a.cur_channel, channel) << "the Tab typed in a field moved the pattern's cursor";
}

// Looking changes no document. A song and an instrument file with values at and past the ends of
// their fields' ranges are drawn in every window for some frames without a key or a click, each
// instrument in the instrument editor: the song stays as it was read, unmarked, with nothing to
// undo, and the next save writes what was read (a phrase beyond the list once came back as 0).
TEST_F(TrackerLoop, LookingChangesNoDocument) {
    TempDir files;
    std::string err;
    std::string const path = files.file("edge.kyxsong"), ins_path = files.file("top.kyxins");
    Song const edge = edge_song();
    ASSERT_TRUE(edge.save(path, err)) << err;
    ASSERT_TRUE(tracker::save_instrument(edge.instruments[2], ins_path, err)) << err;
    Song read;
    ASSERT_TRUE(read.load(path, err)) << err;
    ASSERT_EQ(read.instruments[0].speech, 2) << "the file holds the phrase";
    ASSERT_EQ(read.highlight_beat, 300);

    struct View {
        char const* name;
        int instrument;  // shown in the instrument editor, 0: the editor closed
        bool load_instrument;
    };
    View const views[] = {
        {"speech phrase 2", 1, false}, {"speech phrase -3", 2, false}, {"FM at the top", 3, false},
        {"FM at the bottom", 4, false}, {"the other windows", 0, false}, {"a loaded instrument file", 5, true},
    };
    for (View const& v : views) {
        SCOPED_TRACE(v.name);
        std::filesystem::remove(settings() + "tracker_layout.ini");
        Interactive run(options({"--open", path}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        ASSERT_TRUE(a.player.phrases.empty()) << "no ROM set";
        Song want = read;
        size_t steps = 0;
        if (v.load_instrument) {
            a.handle_dialog_result(DIALOG_LOAD_INS, ins_path);
            ASSERT_EQ(a.song.instruments.size(), 5u) << a.status;
            want = a.song;
            steps = a.undo.size();
            a.modified = false;
        }
        a.cur_instrument = std::max(v.instrument, 1);
        a.show_instrument_editor = v.instrument > 0;
        a.show_song = a.show_spread = a.show_help = a.show_about = v.instrument == 0;
        ASSERT_TRUE(run.pass());
        if (v.instrument > 0) {  // room for every row, the envelopes included
            ImGui::SetWindowPos("Instrument editor (F3)", ImVec2(0, 0));
            ImGui::SetWindowSize("Instrument editor (F3)", ImGui::GetMainViewport()->Size);
        }
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(run.pass());
        EXPECT_TRUE(a.song == want);
        EXPECT_FALSE(a.modified);
        EXPECT_EQ(a.undo.size(), steps);
        EXPECT_STREQ(SDL_GetWindowTitle(a.window), "Kyxride - Tracker - edge.kyxsong");
        std::string const saved = files.file("saved.kyxsong");
        ASSERT_TRUE(a.save_song(saved));
        std::string const text = testsupport::read_text(saved), wanted = want.to_text();
        auto const diff = std::mismatch(text.begin(), text.end(), wanted.begin(), wanted.end());
        EXPECT_TRUE(text == wanted) << "the save differs from what was read at \""
                                    << text.substr(size_t(diff.first - text.begin()), 40) << "\"";
        run.shutdown();
    }

    // The phrase changes when the user types one: into the list, which holds none.
    Interactive run(options({"--open", path, "--view", "instrument"}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    ASSERT_TRUE(run.pass());
    ImGuiWindow* w = ImGui::FindWindowByName("Instrument editor (F3)");
    ASSERT_NE(w, nullptr);
    testsupport::type_into_field(item_centre(run, w, item_id(w, {}, "Phrase")), [&] { ASSERT_TRUE(run.pass()); }, "1");
    EXPECT_EQ(a.song.instruments[0].speech, 0);
    EXPECT_TRUE(a.modified);
    ASSERT_EQ(a.undo.size(), 1u);
    EXPECT_EQ(a.undo.back().label, "edit instrument");
}

namespace {

// A key with Ctrl (and `more`) pressed and let go, each in a pass of its own.
void press_ctrl(Interactive& run, SDL_Scancode sc, SDL_Keycode k, SDL_Keymod more = SDL_KMOD_NONE) {
    for (bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        e.key.windowID = SDL_GetWindowID(run.app()->window);
        e.key.scancode = sc;
        e.key.key = k;
        e.key.mod = SDL_Keymod(SDL_KMOD_LCTRL | more);
        e.key.down = down;
        SDL_PushEvent(&e);
        ASSERT_TRUE(run.pass());
    }
}

// A note typed in edit mode: the song has unsaved changes.
void type_a_note(Interactive& run) {
    press_key(run, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    press_key(run, SDL_SCANCODE_Z, SDLK_Z);
    ASSERT_TRUE(run.app()->modified);
}

// Passes until `ready` (dialogs answer meanwhile), at most about 5 s; false when it never was.
bool pass_until(Interactive& run, std::function<bool()> const& ready) {
    for (int i = 0; i < 500 && !ready(); ++i) {
        if (!run.pass()) return false;
        SDL_Delay(10);
    }
    return ready();
}

// The modal question `popup` as the last pass drew it, or null.
ImGuiWindow* question_shown(char const* popup) {
    ImGuiWindow* w = ImGui::FindWindowByName(popup);
    return w && w->Active ? w : nullptr;
}

// Clicks the answer `label` of the question `popup` as SDL reports the click, then runs passes
// until the loop may have ended.
void click_answer(Interactive& run, char const* popup, char const* label) {
    // A question's first passes give the keyboard focus to its first answer.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.pass());
    ImGuiWindow* w = question_shown(popup);
    ASSERT_NE(w, nullptr) << popup;
    ImRect r;
    ASSERT_TRUE(testsupport::item_rect(w, w->GetID(label), [&] { run.pass(); }, r)) << label;
    push_click(run.app()->window, r.GetCenter());
    bool going = true;
    for (int i = 0; i < 4 && going; ++i) going = run.pass();
    if (going) {
        EXPECT_EQ(question_shown(popup), nullptr) << popup << " stays open after " << label;
    }
}

constexpr char const* SAVE_QUESTION = "###Save over a file";

}  // namespace

// Save as, an instrument saved and a WAV export under a name typed without its extension: the
// dialog asked about the name as typed, so the tracker asks about the file the extension names
// before it replaces it. Cancel keeps it; Replace writes over it.
TEST_F(TrackerLoop, SavesAskBeforeReplacingTheFileTheirExtensionNames) {
    testsupport::StandInDialog dialog;
    dialog.answer_at_once();
    struct Case {
        int kind;
        char const *typed, *file, *written;  // the start of what a save writes
    } const cases[] = {
        {DIALOG_SAVE, "other", "other.kyxsong", "kyxSONG"},
        {DIALOG_SAVE_INS, "voice", "voice.kyxins", "kyxINS"},
        {DIALOG_WAV, "take", "take.wav", "RIFF"},
    };
    for (Case const& c : cases) {
        for (char const* answer : {"Cancel", "Replace"}) {
            SCOPED_TRACE(std::string(c.file) + ", " + answer);
            TempDir out;
            std::string const file = out.file(c.file);
            ASSERT_TRUE(testsupport::write_text(file, "someone else's"));
            Interactive run(options({}));
            ASSERT_TRUE(run.start());
            App& a = *run.app();
            a.song.restart = -1;  // the export ends with the song
            ASSERT_TRUE(run.pass());
            dialog.will_choose({out.file(c.typed)});
            if (c.kind == DIALOG_SAVE)
                press_ctrl(run, SDL_SCANCODE_S, SDLK_S, SDL_KMOD_LSHIFT);
            else
                a.open_dialog(c.kind);
            ASSERT_TRUE(pass_until(run, [] { return question_shown(SAVE_QUESTION) != nullptr; }));
            EXPECT_EQ(a.pending_save.check.question, file + " already exists. Replace it?");
            click_answer(run, SAVE_QUESTION, answer);
            ASSERT_TRUE(pass_until(run, [&] { return !a.export_job; }));
            std::string const now = testsupport::read_text(file);
            if (std::string(answer) == "Cancel") {
                EXPECT_EQ(now, "someone else's");
                EXPECT_EQ(a.status, "Not saved: " + file + " kept");
            } else {
                EXPECT_EQ(now.rfind(c.written, 0), 0u) << a.status;
            }
            EXPECT_EQ(testsupport::folder_entries(out.path()), std::vector<std::string>{c.file});
            run.shutdown();
        }
    }
}

// The open song, saved by another program, then Ctrl+S: the tracker says so and asks. Cancel keeps
// their file, "Save as..." opens the save dialog, Replace writes ours. An instrument file loaded
// and changed since is asked about the same way when the instrument is saved over it.
TEST_F(TrackerLoop, CtrlSOverASongAnotherProgramSavedAsks) {
    testsupport::StandInDialog dialog;
    dialog.will_cancel();
    dialog.answer_at_once();
    for (char const* answer : {"Cancel", "Save as...", "Replace"}) {
        SCOPED_TRACE(answer);
        TempDir out;
        std::string const file = out.file("s.kyxsong");
        Song mine, theirs, now;
        std::string e;
        mine.title = "mine";
        theirs.title = "theirs";
        ASSERT_TRUE(mine.save(file, e)) << e;
        Interactive run(options({"--open", file}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        type_a_note(run);
        ASSERT_TRUE(theirs.save(file, e)) << e;
        size_t const dialogs = dialog.shown().size();
        press_ctrl(run, SDL_SCANCODE_S, SDLK_S);
        ASSERT_TRUE(pass_until(run, [] { return question_shown(SAVE_QUESTION) != nullptr; }));
        EXPECT_EQ(a.pending_save.check.question.rfind(file + " has changed since it was opened or saved here", 0), 0u)
            << a.pending_save.check.question;
        click_answer(run, SAVE_QUESTION, answer);
        ASSERT_TRUE(now.load(file, e)) << e;
        bool const replaced = std::string(answer) == "Replace";
        EXPECT_EQ(now.title, replaced ? "mine" : "theirs");
        EXPECT_EQ(a.modified, !replaced);
        EXPECT_EQ(dialog.shown().size(), dialogs + (std::string(answer) == "Save as..." ? 1 : 0));
        if (std::string(answer) == "Cancel") {
            EXPECT_EQ(a.status, "Not saved: " + file + " kept");
        }
        run.shutdown();
    }

    // The quit question's Save asks the same; Replace saves, and then the program quits.
    {
        TempDir out;
        std::string const file = out.file("s.kyxsong");
        std::string e;
        Song theirs;
        ASSERT_TRUE(Song().save(file, e)) << e;
        Interactive run(options({"--open", file}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        type_a_note(run);
        theirs.title = "theirs";
        ASSERT_TRUE(theirs.save(file, e)) << e;
        push_quit();
        ASSERT_TRUE(pass_until(run, [] { return question_shown("Unsaved changes") != nullptr; }));
        click_answer(run, "Unsaved changes", "Save");
        ASSERT_TRUE(pass_until(run, [] { return question_shown(SAVE_QUESTION) != nullptr; }));
        EXPECT_FALSE(a.quit);
        click_answer(run, SAVE_QUESTION, "Replace");
        EXPECT_TRUE(a.quit);
        Song now;
        ASSERT_TRUE(now.load(file, e)) << e;
        EXPECT_EQ(now.patterns[0].at(0, 0).note, 49);
        run.shutdown();
    }

    TempDir out;
    std::string const ins = out.file("voice.kyxins");
    std::string e;
    Song s;
    ASSERT_TRUE(save_instrument(s.instruments[0], ins, e)) << e;
    Interactive run(options({}));
    ASSERT_TRUE(run.start());
    App& a = *run.app();
    a.dialog_results.emplace_back(DIALOG_LOAD_INS, ins);
    ASSERT_TRUE(run.pass());
    ASSERT_TRUE(testsupport::write_text(ins, "kyxINS 1\n# theirs\n"));
    a.dialog_results.emplace_back(DIALOG_SAVE_INS, ins);
    ASSERT_TRUE(pass_until(run, [] { return question_shown(SAVE_QUESTION) != nullptr; }));
    EXPECT_EQ(a.pending_save.check.question.rfind(ins + " has changed since", 0), 0u) << a.pending_save.check.question;
    click_answer(run, SAVE_QUESTION, "Cancel");
    EXPECT_EQ(testsupport::read_text(ins), "kyxINS 1\n# theirs\n");
    run.shutdown();
}

// "Discard" in the unsaved-changes question, and then no other song comes: the Open dialog
// cancelled, a dropped file that does not open, a quit during an export whose question is
// cancelled. The edited song keeps its mark and its "*", and a close request asks again.
TEST_F(TrackerLoop, DiscardKeepsTheChangeMarkUntilAnotherSongReplacesIt) {
    testsupport::StandInDialog dialog;
    dialog.will_cancel();
    dialog.answer_at_once();
    struct Case {
        char const* what;
        std::function<void(Interactive&, TempDir const&)> ask;   // makes the question come
        std::function<void(Interactive&)> after;                 // once Discard was answered
    } const cases[] = {
        {"Open, then the dialog cancelled", [](Interactive& run, TempDir const&) { press_ctrl(run, SDL_SCANCODE_O, SDLK_O); },
         [&](Interactive& run) {
             pid_t const shown = dialog.wait_shown(0);
             ASSERT_NE(shown, 0);
             ASSERT_TRUE(testsupport::wait_stopped(shown, 5000));
             for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.pass());
         }},
        {"a dropped file that does not open",
         [](Interactive& run, TempDir const& out) {
             std::string const missing = out.file("missing.kyxsong");
             SDL_Event drop{};
             drop.type = SDL_EVENT_DROP_FILE;
             drop.drop.data = missing.c_str();
             SDL_PushEvent(&drop);
             ASSERT_TRUE(run.pass());
         },
         [](Interactive& run) { EXPECT_EQ(run.app()->status.rfind("Could not open ", 0), 0u) << run.app()->status; }},
        {"quit during an export, then Cancel",
         [](Interactive& run, TempDir const& out) {
             slow_song(*run.app());
             run.app()->dialog_results.emplace_back(DIALOG_WAV, out.file("take"));
             ASSERT_TRUE(run.pass());
             push_quit();
             ASSERT_TRUE(run.pass());
         },
         [](Interactive& run) { click_answer(run, "Export running", "Cancel"); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir out;
        Interactive run(options({}));
        ASSERT_TRUE(run.start());
        App& a = *run.app();
        type_a_note(run);
        c.ask(run, out);
        ASSERT_TRUE(pass_until(run, [] { return question_shown("Unsaved changes") != nullptr; }));
        click_answer(run, "Unsaved changes", "Discard");
        c.after(run);
        ASSERT_TRUE(run.pass());
        EXPECT_TRUE(a.modified);
        EXPECT_EQ(a.song.patterns[0].at(0, 0).note, 49);
        EXPECT_STREQ(SDL_GetWindowTitle(a.window), "Kyxride - Tracker - untitled *");
        push_quit();
        ASSERT_TRUE(run.pass());
        EXPECT_FALSE(a.quit);
        EXPECT_NE(question_shown("Unsaved changes"), nullptr);
        run.shutdown();
    }
}
