// The command line and start-up of animatorkyx, and the frame loop's run.
#include "animator/animator.h"
#include "animator/script.h"

#include "board/romzip.h"
#include "game/docview.h"
#include "game/romsetup.h"
#include "game/term_signal.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace anim {

// Reads the command line into Options, then brings up settings, ROMs, window and interface in that
// order and repeats loop_pass until it returns false. parse_options only records what was asked;
// App::start applies it once the window and interface exist, opening the project first because the
// later selections act on what is open. A script joins the loop through callbacks that share two
// locals of run_main. The exit code is 2 for a bad command line or a script that won't load, and 1
// for a failed start-up, script check or screenshot.
extern char const* const GUIDE_MD;

// Walks the arguments once, where an option with a value also consumes the argument after it. At
// the first argument it can't place it puts that into bad and returns false, leaving in o whatever
// was read before.
bool parse_options(int argc, char const* const* argv, Options& o, std::string& bad) {
    bool have_project = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument whatever it looks like, and gives an empty string when
        // there is none.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        // Text that isn't a number gives 0, which for --dir, --track and --cel counts as a real
        // choice, since start skips only negative values there.
        auto number = [&] { return int(std::strtol(next().c_str(), nullptr, 10)); };
        if (a == "--roms") o.roms = next();
        else if (a == "--open") {
            o.open = next();
            have_project = true;
        } else if (a == "--selftest") o.selftest = true;
        else if (a == "--screenshot") o.screenshot = next();
        else if (a == "--select-anim") o.select_anim = next();
        else if (a == "--import-rom") o.import_rom = next();
        else if (a == "--show") o.show = next();
        else if (a == "--slice") o.slice = next();
        else if (a == "--tool") o.tool = next();
        else if (a == "--rom-select") o.rom_select = next();
        else if (a == "--onion") o.onion = number();
        else if (a == "--dir") o.dir = number();
        else if (a == "--track") o.track = number();
        else if (a == "--cel") o.cel = number();
        else if (a == "--tick") {
            double const t = std::strtod(next().c_str(), nullptr);
            if (std::isfinite(t)) o.tick = t;  // "nan" or "inf" is no tick
        }
        else if (a == "--zoom") o.zoom = number();
        else if (a == "--left-tab") o.left_tab = number();
        else if (a == "--menu-size") o.menu_size = number();
        else if (a == "--frames") o.frames = number();
        else if (a == "--script") o.script = next();
        else if (a == "--size") {
            int w = 0, h = 0;
            std::string const given = next();
            if (std::sscanf(given.c_str(), "%dx%d", &w, &h) == 2) {
                o.width = std::min(w, MAX_WINDOW_SIDE);
                o.height = std::min(h, MAX_WINDOW_SIDE);
                // Cleared first so that, when --size is given twice, the notice describes the last
                // one only.
                o.size_cut.clear();
                if (o.width != w || o.height != h)
                    o.size_cut = "--size " + given + " is larger than the largest window (" +
                                 std::to_string(MAX_WINDOW_SIDE) + "x" + std::to_string(MAX_WINDOW_SIDE) + "): using " +
                                 std::to_string(o.width) + "x" + std::to_string(o.height);
            } else {
                // A size that doesn't read as two numbers, such as "800", falls back to this one
                // without a notice.
                o.width = 1600;
                o.height = 960;
                o.size_cut.clear();
            }
        } else if (a.empty() || a[0] == '-' || have_project) {
            bad = a;
            return false;
        } else {
            o.open = a;
            have_project = true;
        }
    }
    return true;
}

// A folder given on the command line is returned unchecked, so start can name it in its message if
// it doesn't exist. Otherwise the known rom_dir is used if still usable, and a search comes last.
std::string App::start_rom_folder(std::string const& given) const {
    if (!given.empty()) return given;
    if (!rom_dir.empty() && rom_folder_usable(rom_dir)) return rom_dir;
    return find_roms("");
}

void App::start(Options const& o) {
    help_view = std::make_unique<DocView>();
    help_view->load(GUIDE_MD);
    new_project();
    if (lib.loaded)
        set_status("Ready. The game's sprites are loaded from " + rom_dir + ".");
    else
        set_status("The game's ROMs were not found: importing from the game is off (File > Choose the game's ROM "
                   "folder). PNG images work as usual.",
                   true);
    if (!o.open.empty() && open_project(o.open) && !lib.loaded) {
        // Said once, with what was opened: the project's game frames draw nothing without the ROMs.
        std::error_code ec;
        // Picks the most specific reason: a given folder that isn't there, then no error text at
        // all, then the error text itself. The error_code overload keeps a failed lookup from
        // throwing.
        std::string const why = !o.roms.empty() && !std::filesystem::is_directory(o.roms, ec)
                                    ? "the ROM folder " + o.roms + " does not exist"
                                    : rom_error.empty() ? "no ROM set is loaded" : "no usable ROM set (" + rom_error + ")";
        // Appends to the text already in status, so what was said about the opened project stays
        // readable.
        set_status(status + "; the game's frames are unavailable: " + why, true);
    }
    if (!o.import_rom.empty()) {
        if (RomEntry const* e = lib.find(o.import_rom))
            import_rom({e}, rom_import);
        else
            set_status("--import-rom: no entry \"" + o.import_rom + "\"", true);
    }
    if (!o.select_anim.empty()) {
        auto& list = project.animations;
        auto it = std::find_if(list.begin(), list.end(), [&](Animation const& a) { return a.name == o.select_anim; });
        if (it != list.end())
            select_anim(int(it - list.begin()));
        else
            set_status("--select-anim: no animation \"" + o.select_anim + "\"", true);
    }
    // The raw number is stored first and clamp_selection then deals with one that is out of range.
    // Without a current animation the option is ignored.
    if (o.dir >= 0 && cur_anim()) {
        sel_dir = o.dir;
        clamp_selection();
    }
    if (o.track >= 0 && cur_anim()) {
        sel_track = o.track;
        clamp_selection();
    }
    if (o.cel >= 0) select_cel(o.cel, false, false);
    if (o.tick >= 0) set_tick(o.tick, true);
    if (o.onion >= 0) {
        onion = o.onion > 0;
        // With 0 the onion skin is off but its reach is still set to 1 each way; 2 gives 2 each
        // way, and 5 is cut to 3.
        onion_prev = onion_next = o.onion == 0 ? 1 : std::min(o.onion, 3);
    }
    if (o.zoom > 0) {
        // A pending fit is dropped so that it doesn't replace the zoom asked for; 20 becomes 16.
        fit_request = false;
        pan_x = pan_y = 0;
        zoom = std::min(o.zoom, 16);
    }
    if (o.left_tab >= 0) left_tab_request = o.left_tab;
    if (o.frames > 0) shot_frames = o.frames;
    // Both names go through lower, so "pencil" matches "Pencil". An unknown name leaves the tool
    // as it was.
    if (!o.tool.empty())
        for (int i = 0; i < TOOL_COUNT; ++i)
            if (lower(o.tool) == lower(tool_name(Tool(i)))) tool = Tool(i);
    if (!o.slice.empty()) open_slicer(o.slice);
    std::string const& w = o.show;
    if (w == "rom") show_rom_browser = true;
    else if (w == "help" || w == "start" || w == "guide") {
        show_help = true;
        help_page = w == "start" ? 1 : w == "guide" ? 2 : 0;
    } else if (w == "export" || w == "atlas") {
        show_export = true;
        export_request = w == "atlas" ? 1 : 0;
    } else if (w == "slicer") show_slicer = true;
    else if (w == "check") {
        run_full_check();
        show_check = true;
    }
    // Only the first entry with this key is selected, with both anchors on it; no match changes
    // nothing.
    if (!o.rom_select.empty())
        for (size_t i = 0; i < lib.entries.size(); ++i)
            if (lib.entries[i].key == o.rom_select) {
                rom_sel = {int(i)};
                rom_anchor = rom_anchor2 = int(i);
                rom_scroll = true;
                break;
            }
}

void set_up_process() {}

int run_main(int argc, char** argv) {
    set_up_process();
    Options o;
    std::string bad;
    if (!parse_options(argc, argv, o, bad)) {
        std::fprintf(stderr, "unknown option %s\n", bad.c_str());
        return 2;
    }
    if (o.selftest) return run_selftest(o.roms);
    if (!o.size_cut.empty()) std::fprintf(stderr, "%s\n", o.size_cut.c_str());
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        SDL_Log("SDL_Init failed: %s", SDL_GetError());
        return 1;
    }
    end_on_term_signal();
    // Static objects are destroyed at process exit, after SDL_Quit, so textures, renderer and
    // window must be released explicitly before that.
    static App app;
    static Script script;
    if (!o.script.empty()) {
        std::string reason;
        if (!script.load_file(o.script, reason)) {
            std::fprintf(stderr, "script %s: %s\n", o.script.c_str(), reason.c_str());
            SDL_Quit();
            return 2;
        }
    }
    // Must be set before init_window and init_imgui, which read it to fix the window size and skip
    // the layout file.
    app.test_run = !o.screenshot.empty() || !o.script.empty();
    if (char* pref = SDL_GetPrefPath("Orvex", "Kyxride")) {
        app.settings_dir = pref;
        SDL_free(pref);
    }
    app.load_settings();
    // Percent to factor, after load_settings so that the option wins: 125 gives 1.25, 300 gives
    // 2.5, and 0 means not given.
    if (o.menu_size != 0) app.menu_size = float(std::clamp(o.menu_size, 100, 250)) / 100.0f;
    app.load_roms(app.start_rom_folder(o.roms), true);
    // A folder that came from the settings or the search and loaded nothing is forgotten; one
    // named with --roms is kept.
    if (!app.test_run && o.roms.empty() && !app.lib.loaded) app.rom_dir.clear();
    if (!app.init_window(o.width, o.height, app.test_run)) {
        SDL_Quit();
        return 1;
    }
    if (!app.test_run) SDL_MaximizeWindow(app.window);
    app.init_imgui(!o.script.empty());
    app.use_system_dialogs();
    app.start(o);

    App::FrameLoop loop;
    loop.shot_path = o.screenshot;
    std::string script_shot;
    bool script_quit = false;
    if (!o.script.empty()) {
        loop.before_frame = [&] { script.frame(app, ImGui::GetIO(), script_shot, script_quit); };
        // Handing the path over empties it, so one request makes one picture. While this callback
        // is set, loop_pass doesn't use shot_path.
        loop.script_shot = [&] { return std::exchange(script_shot, std::string()); };
        loop.script_shot_failed = [&](std::string const& why) { script.shot_failed(why); };
        loop.script_done = [&] { return script_quit; };
    }
    while (app.loop_pass(loop)) {
    }
    app.save_settings();
    // Textures go first, while their renderer still exists; close_window then destroys the
    // renderer and the window, and SDL_Quit comes last.
    app.shutdown();
    app.close_window();
    SDL_Quit();
    if (!o.script.empty()) {
        std::printf("script: %d checks, %d failed\n", script.checks, script.failed);
        std::fflush(stdout);
        return script.failed > 0 ? 1 : 0;
    }
    return loop.shot_failed ? 1 : 0;
}

}  // namespace anim
