// The document life cycle: new, open and save, the unsaved-changes question, file dialogs
// answered from any thread, and files dropped on the window.
#include "animator/animator.h"

#include <algorithm>
#include <filesystem>

namespace anim {

// Carries the open document through its life: replacing it, loading and saving it, and asking
// before unsaved edits are lost. A question that needs a file dialog does not block: the follow-up
// action is parked in after_save and pending_path, dialog_done queues the answer under
// dialog_mutex, and process_dialogs later empties the queue and resumes the action. Opening and
// saving both end by storing the file's FileSeen in project_file, which the next save hands to
// check_save. Dropped and chosen PNG paths go through png_files_of, which sorts out what is no
// file before the import popup is offered the rest.
void App::new_project() {
    Project empty;
    reset_document(std::move(empty), "");
    project_file.forget();
    follow_export_dir("", "", false);
    // Empties the PNG cache, unsaved pixel edits included, so no pixels of the old document linger
    // in the new one.
    forget_png_files();
    set_status("New project. Import PNG files (Ctrl+I) or the game's animations (Ctrl+R) to begin.");
}

// Loads into a local Project, so a failed load leaves the current document, its path and its PNG
// cache untouched. It does not ask about unsaved changes itself: handle_drop and process_dialogs
// do that before calling it.
bool App::open_project(std::string const& path) {
    Project loaded;
    std::string error, warnings, cut;
    FileSeen seen;
    if (!load_project_file(path, loaded, error, &warnings, &cut, &seen)) {
        set_status("Could not open " + path + ": " + error, true);
        if (!test_run && error_box) error_box("Could not open\n" + path + "\n\n" + error);
        return false;
    }
    // From here on the old document is given up. The cache is emptied first, so the loop below
    // reads each PNG from disk again.
    forget_png_files();
    reset_document(std::move(loaded), normalise_path(path));
    project_file.remember(project_path, seen);
    follow_export_dir(project_path, "", false);
    // Also rewrites the settings file, so the recent list survives a crash later on.
    add_recent(project_path);
    // Images whose file is not there are counted apart from those whose file cannot be read (a
    // damaged PNG, a folder, a FIFO); the first few such files are named with the reason.
    int missing = 0, unreadable = 0;
    std::vector<std::string> reasons;
    for (auto const& im : project.images) {
        // Game frames have no PNG file that could be missing.
        if (im.kind != 0) continue;
        // Images that share a file share one cache entry, so the file is read once, even when that
        // read fails. The counters count images, not files: three images cut from one damaged
        // sheet give unreadable = 3 but a single reason.
        PngFile const& f = png_file(im.png, true);
        if (f.loaded) continue;
        ++(f.missing ? missing : unreadable);
        std::string const reason = path_file(f.path) + ": " + f.error;
        if (!f.missing && std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) reasons.push_back(reason);
    }
    std::string msg = "Opened " + path_file(path) + ": " + std::to_string(project.animations.size()) +
                      " animations, " + std::to_string(project.images.size()) + " images";
    // A file cut short is said first: saving over it would keep only what was read.
    if (!cut.empty()) msg += "; " + cut;
    std::vector<int> const left_out = align_left_out();
    if (!left_out.empty())
        msg += "; the alignment check is left out for " +
               (left_out.size() == 1 ? "animation \"" + project.animations[size_t(left_out[0])].name + "\""
                                     : std::to_string(left_out.size()) + " animations") +
               " (" + alignment_left_out_reason() + ")";
    if (missing) msg += "; " + std::to_string(missing) + " image(s) whose PNG file is missing";
    if (unreadable) {
        msg += "; " + std::to_string(unreadable) + " image(s) whose PNG file cannot be read (";
        constexpr size_t NAMED = 3;
        for (size_t i = 0; i < reasons.size() && i < NAMED; ++i) msg += (i ? "; " : "") + reasons[i];
        // With five distinct reasons the first three are spelled out and "and 2 more files"
        // follows.
        if (reasons.size() > NAMED) msg += "; and " + std::to_string(reasons.size() - NAMED) + " more files";
        msg += ")";
    }
    // Only the first warning line fits the status. When the sole warning is the cut-short message,
    // it is already in msg and is not repeated.
    if (!warnings.empty() && warnings != cut + "\n") msg += "; warnings: " + warnings.substr(0, warnings.find('\n'));
    set_status(msg, missing > 0 || unreadable > 0 || !warnings.empty() || !left_out.empty());
    return true;
}

// Returns true only once the project file is written. False can also mean that a save dialog was
// opened instead, with `after` and `after_path` parked for process_dialogs, so a caller must not
// carry out the follow-up action itself after a false.
bool App::save_project(std::string const& path_in, int after, std::string const& after_path) {
    std::string path = path_in;
    // The extension test ignores case. When the extension is added, the final path is no longer
    // the one the caller passed, and check_save is told so.
    bool const appended = path_ext_lower(path) != PROJECT_EXT;
    if (appended) path += PROJECT_EXT;
    settle_edits();
    SaveCheck const check = check_save(project_file, path, appended);
    if (check.ask != SaveCheck::none) {
        // A test run, or an editor without the ask_save hook, counts as a cancel, so nothing is
        // replaced unasked.
        SaveAnswer const answer = !test_run && ask_save ? ask_save(check) : SaveAnswer::cancel;
        if (answer == SaveAnswer::save_as) {
            // Parked for the dialog's answer: case 2 of process_dialogs saves under the chosen
            // name and then runs this action.
            after_save = after;
            pending_path = after_path;
            show_dialog(2);
            return false;
        }
        if (answer != SaveAnswer::replace) {
            set_status(save_cancelled_text(path), true);
            return false;
        }
    }
    std::string error;
    // The PNG files go first, and a failure here keeps the project file from being written. Files
    // saved before the failing one stay written and are no longer dirty, so a second attempt
    // continues with the rest.
    if (!save_dirty_files(error)) {
        set_status("Saving the edited PNG files failed: " + error, true);
        return false;
    }
    FileSeen wrote;
    // `wrote` receives what the file looks like after this save. Remembering it below lets the
    // next save recognise its own file.
    if (!save_project_file(path, project, error, check.only_over(), &wrote)) {
        set_status("Saving failed: " + error, true);
        if (!test_run && error_box) error_box("Saving failed:\n" + error);
        return false;
    }
    // Kept because follow_export_dir needs both the old and the new place. project_path itself
    // changes only after the write succeeded, so a failed save under a new name leaves the
    // document tied to its old file.
    std::string const old_path = project_path;
    project_path = normalise_path(path);
    project_file.remember(project_path, wrote);
    follow_export_dir(project_path, old_path, true);
    mark_saved();
    add_recent(project_path);
    set_status("Saved " + project_path);
    return true;
}

// A document without a file goes through dialog 2, whose answer comes back to save_project by way
// of process_dialogs.
void App::save_or_ask() {
    if (project_path.empty())
        show_dialog(2);
    else
        save_project(project_path);
}

// True means the caller may go on at once. False means either that the user backed out or that a
// save dialog now holds `after` and `path`, so the caller drops the action in both cases. For an
// untitled project answered with "save", dialog 2 opens, false is returned, and process_dialogs
// performs the action after the file is saved.
bool App::confirm_discard(int after, std::string const& path) {
    if (!modified || test_run) return true;
    std::string name = project_path.empty() ? "(not saved yet)" : path_file(project_path);
    // Without a hook the answer is `unavailable`, which ends like a cancel: the edits are kept.
    DiscardAnswer a = ask_discard ? ask_discard("The project " + name + " has unsaved changes. Save them first?")
                                  : DiscardAnswer::unavailable;
    if (a == DiscardAnswer::dont_save) {
        // Notes which state of the document the user agreed to lose. process_dialogs compares it
        // with the current revision and asks again if they differ.
        discard_revision = revision;
        return true;
    }
    if (a != DiscardAnswer::save) return false;
    if (!project_path.empty()) return save_project(project_path, after, path);
    after_save = after;
    pending_path = path;
    show_dialog(2);
    return false;
}

std::string App::window_title() const {
    return std::string(APP_TITLE) + " - " + (project_path.empty() ? "untitled" : path_file(project_path)) +
           (modified ? " *" : "");
}

void App::show_dialog(int kind) {
    // Kinds 1 to 9 match the cases of process_dialogs; a new kind needs this range and that switch
    // extended together.
    if (test_run || kind < 1 || kind > 9) return;
    if (open_dialog) open_dialog(kind);
}

// Can run on a thread other than the editor's, so it changes no document state: it only turns the
// answer into a DialogResult and queues it.
void App::dialog_done(void* request, char const* const* files, int /*filter*/) {
    // Takes ownership of the request, which is freed on every way out.
    std::unique_ptr<DialogRequest> req(static_cast<DialogRequest*>(request));
    DialogAnswer answer = read_dialog_answer(files);
    DialogResult r;
    r.kind = req->kind;
    r.paths = std::move(answer.paths);
    r.error = std::move(answer.error);
    r.cancelled = answer.kind == DialogAnswer::cancelled;
    // The callback captures `req` and `r` by reference, so it has to run before this function
    // returns.
    deliver_dialog_answer(req->round, [&] {
        std::lock_guard<std::mutex> lock(req->app->dialog_mutex);
        req->app->dialog_results.push_back(std::move(r));
    });
}

void App::process_dialogs() {
    std::vector<DialogResult> results;
    {
        std::lock_guard<std::mutex> lock(dialog_mutex);
        // Swapping keeps the lock short. The handlers below run without it, because they may open
        // another dialog whose answer needs the same non-recursive mutex.
        results.swap(dialog_results);
    }
    for (auto& r : results) {
        if (!r.error.empty()) {
            set_status("The file dialog failed: " + r.error, true);
            // A failed or cancelled dialog must drop the parked action; otherwise a later,
            // ordinary save would suddenly quit or open another project.
            after_save = AFTER_NOTHING;
            continue;
        }
        if (r.cancelled || r.paths.empty()) {
            after_save = AFTER_NOTHING;
            continue;
        }
        // Only case 3 uses the whole list; the other kinds take the first path.
        std::string const& path = r.paths.front();
        switch (r.kind) {
        case 1:
            // The dialog does not hold the editor: edits made after the question are not dropped
            // unasked.
            if (revision != discard_revision && !confirm_discard(AFTER_OPEN_PATH, path)) break;
            open_project(path);
            break;
        case 2: {
            int after = after_save;
            // Cleared before the save, not after it: save_project may park the same action again
            // when the user picks another name, and a later reset would wipe that.
            after_save = AFTER_NOTHING;
            if (!save_project(path, after, pending_path)) break;
            // The document has just been saved, so the follow-up runs without a further question.
            if (after == AFTER_QUIT) quit_requested = true;
            else if (after == AFTER_NEW) new_project();
            else if (after == AFTER_OPEN_PATH) open_project(pending_path);
            else if (after == AFTER_OPEN_DIALOG) show_dialog(1);
            break;
        }
        case 9:
            after_save = AFTER_NOTHING;
            // The waiting image is converted only if the project got its file. pending_image is
            // cleared either way, so a later save does not convert it unexpectedly.
            if (save_project(path) && pending_image != 0) convert_to_png(pending_image);
            pending_image = 0;
            break;
        case 3: offer_chosen_pngs(r.paths); break;
        case 4:
        case 5: open_slicer(path); break;
        case 6:
            // Both are set because settings_text writes export_dir_saved only; a choice kept in
            // export_dir alone would be forgotten at the next start.
            export_dir = export_dir_saved = folder_path(path);
            export_job.folder_chosen = true;
            break;
        case 7:
            load_roms(path, false);
            if (lib.loaded) save_settings();
            break;
        case 8: replace_image_file(path); break;
        default: break;
        }
    }
}

// Returns the paths worth importing and leaves the others in drop_not_files, with a sentence about
// them in drop_refused and the status line. `more` keeps the refusals of earlier drops, `chosen`
// also refuses names that do not exist. Choosing a.png, a folder b and a missing c.png returns
// a.png and reports "Not PNG files: b (a folder), c.png (not found)".
std::vector<std::string> App::png_files_of(std::vector<std::string> const& paths, bool more, bool chosen) {
    // What a path names, when it is no file an import can read: one word, and several of it.
    struct Kind {
        std::filesystem::file_type type;
        char const* one;
        char const* many;
    };
    // Regular files and paths whose status cannot be determined are not listed here, which is what
    // lets them through as importable.
    static Kind const KINDS[] = {
        {std::filesystem::file_type::not_found, "not found", "not found"},
        {std::filesystem::file_type::directory, "a folder", "folders"},
        {std::filesystem::file_type::fifo, "a FIFO", "FIFOs"},
        {std::filesystem::file_type::character, "a device", "devices"},
        {std::filesystem::file_type::block, "a device", "devices"},
        {std::filesystem::file_type::socket, "a socket", "sockets"},
    };
    auto kind_of = [](std::filesystem::file_type type) {
        return std::find_if(std::begin(KINDS), std::end(KINDS), [&](Kind const& k) { return k.type == type; });
    };
    std::vector<std::string> files;
    if (!more) drop_not_files.clear();
    for (auto const& p : paths) {
        std::error_code ec;
        // The error_code overload reports trouble through the type instead of throwing.
        auto const type = std::filesystem::status(p, ec).type();  // a link counts as what it names
        // A file that cannot be read is offered: its import says why. So is a dropped path that
        // names nothing (a drop names what stood there).
        if (kind_of(type) == std::end(KINDS) || (type == std::filesystem::file_type::not_found && !chosen))
            files.push_back(p);
        else if (std::find(drop_not_files.begin(), drop_not_files.end(), std::pair{p, int(type)}) == drop_not_files.end())
            drop_not_files.emplace_back(p, int(type));
    }
    drop_refused.clear();
    if (drop_not_files.empty()) return files;
    // The lookup always finds an entry, because a path gets into drop_not_files only when its type
    // is in KINDS.
    Kind const& first = *kind_of(std::filesystem::file_type(drop_not_files[0].second));
    // Compares the words, not the types, so a character and a block device count as one kind,
    // "devices".
    bool const one_kind = std::all_of(drop_not_files.begin(), drop_not_files.end(), [&](auto const& o) {
        return std::string(kind_of(std::filesystem::file_type(o.second))->one) == first.one;
    });
    std::string names;
    for (auto const& [path, type] : drop_not_files)
        names += (names.empty() ? "" : ", ") + path_file(path) +
                 (one_kind ? "" : std::string(" (") + kind_of(std::filesystem::file_type(type))->one + ")");
    // A name the file chooser completed that names nothing is said to be missing before the list.
    if (one_kind && first.type == std::filesystem::file_type::not_found) drop_refused = "Not found: ";
    else if (one_kind && drop_not_files.size() == 1) drop_refused = std::string("Not a PNG file but ") + first.one + ": ";
    else if (one_kind) drop_refused = std::string("Not PNG files but ") + first.many + ": ";
    else drop_refused = "Not PNG files: ";
    drop_refused += names;
    set_status(drop_refused, true);
    return files;
}

void App::offer_chosen_pngs(std::vector<std::string> const& paths) {
    // The dialog lets a folder through as a choice; it is no image to offer.
    std::vector<std::string> files = png_files_of(paths, false, true);
    // Nothing to offer: the status line set by png_files_of already says why, and the popup stays
    // closed.
    if (files.empty()) return;
    drop_files = std::move(files);
    drop_popup = true;
}

void App::replace_image_file(std::string const& path) {
    auto it = std::find_if(project.images.begin(), project.images.end(), [&](Image const& im) { return im.id == sel_image; });
    if (sel_image == 0 || it == project.images.end()) return;
    std::string full = normalise_path(path);
    // The new file is read before anything changes, so an unreadable one leaves neither an undo
    // step nor a broken image.
    if (!png_file(full, true).loaded) {
        set_status("Cannot read " + path, true);
        return;
    }
    // The image is found again by id after edit_doc, not through `it`, which a change to the image
    // list could invalidate.
    int id = sel_image;
    edit_doc("Replace image", 0);
    for (auto& im : project.images)
        if (im.id == id) {
            // A game frame becomes a PNG image here too. The old rectangle was measured on the old
            // picture, so the image now shows the whole new file; its pivot stays.
            im.kind = 0;
            im.png = full;
            im.has_rect = false;
            im.rect = Rect{};
        }
    set_status("The image now shows " + path);
}

void App::handle_drop() {
    std::vector<std::string> paths;
    // Empties the shared list, so each drop is handled once.
    paths.swap(dropped);
    std::vector<std::string> pngs_found;
    for (auto const& p : paths) {
        std::string ext = path_ext_lower(p);
        if (ext == PROJECT_EXT) {
            // The first project file ends the handling: other paths of the same drop are ignored,
            // even PNGs listed before it. When confirm_discard opens a save dialog, the project is
            // opened later from pending_path.
            if (confirm_discard(AFTER_OPEN_PATH, p)) open_project(p);
            return;
        }
        if (ext == ".png") pngs_found.push_back(p);
    }
    if (pngs_found.empty()) {
        set_status(std::string("Only PNG images and ") + PROJECT_EXT + " projects can be dropped here", true);
        return;
    }
    // While the popup shows, what was dropped before stays named with what comes now.
    pngs_found = png_files_of(pngs_found, drop_popup_flag);
    if (pngs_found.empty()) return;
    // An open popup gets the new files added without duplicates; otherwise a fresh list is started
    // and the popup requested.
    if (drop_popup_flag) {
        for (auto const& p : pngs_found)
            if (std::find(drop_files.begin(), drop_files.end(), p) == drop_files.end()) drop_files.push_back(p);
    } else {
        drop_files = pngs_found;
        drop_popup = true;
    }
}

}  // namespace anim
