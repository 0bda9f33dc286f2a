// The system's file dialogs and message boxes behind the App's seams, and the game's ROM set.
#include "animator/animator.h"

#include "board/romzip.h"
#include "game/term_signal.h"

#include <SDL3/SDL.h>

namespace anim {

namespace {

// Kept at namespace scope because SDL does not copy the filters and may read them until the
// dialog's callback has run.
SDL_DialogFileFilter const PROJECT_FILTERS[2] = {{"Animation projects (*.kyxanim)", "kyxanim"}, {"All files", "*"}};
SDL_DialogFileFilter const PNG_FILTERS[2] = {{"PNG images", "png"}, {"All files", "*"}};

// Picks a starting place and then a dialog for the kind. Kinds outside 1 to 9 leave before
// anything is allocated. Kinds with no case of their own open a single PNG file.
void open_system_dialog(App& app, int kind) {
    if (kind < 1 || kind > 9) return;
    std::string folder = app.project_path.empty() ? "" : path_dir(app.project_path);
    std::string location;
    switch (kind) {
    // Saving starts from the full project path, so the dialog can offer its file name as well as
    // its folder.
    case 2:
    case 9: location = app.project_path; break;
    case 6: location = app.export_dir.empty() ? folder : app.export_dir; break;
    case 7: location = app.rom_dir.empty() ? folder : app.rom_dir; break;
    default: location = folder; break;
    }
    // SDL takes null to mean no preferred place, which is the case for a project not yet saved.
    char const* where = location.empty() ? nullptr : location.c_str();
    // The dialog calls return before the user has answered, so the request must live on the heap.
    // Its pointer reaches dialog_done as the user data, and the app it points to must still exist
    // then.
    auto* request = new DialogRequest{&app, kind};
    switch (kind) {
    case 1: SDL_ShowOpenFileDialog(&App::dialog_done, request, app.window, PROJECT_FILTERS, 2, where, false); break;
    case 2:
    case 9: SDL_ShowSaveFileDialog(&App::dialog_done, request, app.window, PROJECT_FILTERS, 2, where); break;
    // Only this kind passes true for the last argument, which lets several files be chosen at
    // once.
    case 3: SDL_ShowOpenFileDialog(&App::dialog_done, request, app.window, PNG_FILTERS, 2, where, true); break;
    case 6:
    case 7: SDL_ShowOpenFolderDialog(&App::dialog_done, request, app.window, where, false); break;
    default: SDL_ShowOpenFileDialog(&App::dialog_done, request, app.window, PNG_FILTERS, 2, where, false); break;
    }
}

// The button ids are the DiscardAnswer values themselves. Escape chooses Cancel and Return chooses
// Save.
DiscardAnswer ask_unsaved(SDL_Window* window, std::string const& text) {
    SDL_MessageBoxButtonData const buttons[3] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, int(DiscardAnswer::cancel), "Cancel"},
        {0, int(DiscardAnswer::dont_save), "Don't save"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(DiscardAnswer::save), "Save"},
    };
    int const hit = ask_box(window, APP_TITLE, text, buttons, SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT);
    // A negative id means no button was reported, which is kept apart from a cancel so the caller
    // can tell the two. Other unexpected ids count as cancel, which discards nothing.
    if (hit < 0) return DiscardAnswer::unavailable;
    if (hit == int(DiscardAnswer::dont_save)) return DiscardAnswer::dont_save;
    if (hit == int(DiscardAnswer::save)) return DiscardAnswer::save;
    return DiscardAnswer::cancel;
}

}  // namespace

// Fills the App's dialog hooks with SDL versions. The lambdas hold this and read window when they
// are called, so the App must not move or go away while they can still run.
void App::use_system_dialogs() {
    open_dialog = [this](int kind) { open_system_dialog(*this, kind); };
    ask_discard = [this](std::string const& text) { return ask_unsaved(window, text); };
    ask_save = [this](SaveCheck const& check) { return ask_in_box(window, APP_TITLE, check); };
    // A box of the running editor holds off a signal too: its document may have unsaved changes
    // that the quit question would ask about once the box is closed.
    error_box = [this](std::string const& text) {
        TermSignalHold const showing;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, APP_TITLE, text.c_str(), window);
    };
}

void App::show_about() {
    // A message box would wait for a click, so a test run skips it.
    if (test_run) return;
    TermSignalHold const showing;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, APP_TITLE,
                             "animatorkyx: the animation editor of the Kyxride native port.\n\n"
                             "Build animations from PNG files and from the game's sprite frames (read from your "
                             "own ROM set at run time).\n\n"
                             "Dear ImGui (MIT), SDL3 (zlib), stb_image / stb_image_write (public domain / MIT).",
                             window);
}

// Textures are dropped and the change is counted before the load, so both happen even if it fails.
// On failure rom_dir keeps its former value, and rom_error is set even when quiet suppresses the
// status message.
void App::load_roms(std::string const& folder, bool quiet) {
    drop_textures();
    ++change_count;  // the game images now show what this set holds, or nothing
    std::string error;
    if (!lib.load(folder, error)) {
        rom_error = error;
        if (!quiet) set_status("No usable ROM set in " + folder + ": " + error, true);
        return;
    }
    rom_dir = normalise_path(folder);  // kept and saved absolute: the next start may run elsewhere
    rom_error.clear();
    if (!quiet)
        set_status("Loaded the game's sprites from " + folder + ": " + std::to_string(lib.sprites.frames.size()) +
                   " frames, " + std::to_string(lib.entries.size()) + " animations and tables");
}

}  // namespace anim
