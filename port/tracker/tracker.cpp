// The tracker's application object: settings and recent files, undo and redo, song files,
// file dialogs and the guarded actions.
#include "tracker/tracker.h"

#include "game/settings_file.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace trackerkyx {

using tracker::Instrument;
using tracker::Pattern;
using tracker::Song;

// SDL_GetPrefPath hands over an allocated string, so it is copied and then released with SDL_free.
// When it returns null, settings_dir keeps its initial value. The player is given the address of
// the member `song`; later songs are assigned into that same object, which keeps the pointer
// valid.
App::App() {
    if (char* dir = SDL_GetPrefPath("Orvex", "Kyxride")) {
        settings_dir = dir;
        SDL_free(dir);
    }
    player.set_song(&song);
}

// Stores the text together with the time it was set, in seconds since SDL started (SDL_GetTicks
// counts milliseconds).
void App::set_status(std::string const& text) {
    status = text;
    status_time = double(SDL_GetTicks()) / 1000.0;
}

void App::play_song_from(int order_pos, int row) {
    player.play_song(order_pos, row);
    set_status("Playing the song");
}

// ---- settings ----

namespace {

// Base-10 integer after a prefix: leading blanks skipped, an optional sign, digits until the
// first non-digit; text without digits reads as 0. Saturates far outside every clamp range.
long read_number(char const* text) { return std::strtol(text, nullptr, 10); }

// Clamps while the value is still a long and narrows afterwards. Where long has 64 bits,
// 4294967297 thus becomes `hi`; narrowed first, it would have turned into 1.
int clamp_int(long v, int lo, int hi) { return int(std::clamp<long>(v, lo, hi)); }

// compare() cuts its range at the end of the line, so a line shorter than the prefix compares
// unequal instead of reading past its end.
bool starts_with(std::string const& line, char const* prefix) {
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

// Applies one "key=value" line; a line with an unknown key changes nothing. Numbers are clamped
// rather than refused: "edit_step=99" gives 16, and "octave=" without digits gives 0.
void settings_line(App& app, std::string const& line) {
    auto value = [&](char const* prefix) {
        return read_number(line.c_str() + std::char_traits<char>::length(prefix));
    };
    // The size is stored as a whole percentage and kept as a factor, so 150 stands for a scale of
    // 1.5, provided it lies between MENU_SIZE_MIN and MENU_SIZE_MAX.
    if (starts_with(line, "menu_size=")) {
        app.ui_scale = float(clamp_int(value("menu_size="), MENU_SIZE_MIN, MENU_SIZE_MAX)) / 100.0f;
    } else if (starts_with(line, "octave=")) {
        app.octave = clamp_int(value("octave="), 0, 7);
    } else if (starts_with(line, "edit_step=")) {
        app.edit_step = clamp_int(value("edit_step="), 0, 16);
    } else if (starts_with(line, "follow=")) {
        app.follow = value("follow=") != 0;
    } else if (starts_with(line, "import_rows=")) {
        app.import_rows = clamp_int(value("import_rows="), 0, 16);
    } else if (starts_with(line, "recent=")) {
        // Entries are appended in file order, which settings_text writes newest first. Once
        // RECENT_LIMIT is reached, further lines are ignored, so the oldest ones are lost.
        if (app.recent.size() < RECENT_LIMIT) app.recent.push_back(line.substr(7));
    }
}

void App::load_settings() {
    std::string text;
    // Unless the file was read, the method returns with the settings untouched. A setting that has
    // no line in the file keeps its current value as well.
    if (read_settings_file(settings_dir + "tracker.cfg", 1 << 16, text) != SettingsRead::read) return;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) settings_line(*this, line);
}

std::string settings_text(App const& app) {
    std::string out;
    // Rounding is needed because the scale is a float: 1.15f is slightly below 1.15, and cutting
    // off 114.99999 would write 114, shrinking the menu by a percent on the next load.
    out += "menu_size=" + std::to_string(int(std::lround(100.0 * double(app.ui_scale)))) + "\n";
    out += "octave=" + std::to_string(app.octave) + "\n";
    out += "edit_step=" + std::to_string(app.edit_step) + "\n";
    out += std::string("follow=") + (app.follow ? "1" : "0") + "\n";
    out += "import_rows=" + std::to_string(app.import_rows) + "\n";
    for (std::string const& r : app.recent) {
        // A path with a line break would read back as two settings lines.
        if (r.find_first_of("\r\n") != std::string::npos) continue;
        out += "recent=" + r + "\n";
    }
    return out;
}

void App::save_settings() {
    // With a screenshot name set, nothing is written, so such a run leaves the user's settings
    // file as it was.
    if (!screenshot.empty()) return;
    std::string text = settings_text(*this);
    write_settings_file(settings_dir + "tracker.cfg", text.data(), text.size());
}

namespace {

// The file's absolute path, with "." and ".." steps taken out (links are not followed).
std::string absolute_path(std::string const& file) {
    // The error_code overload reports failure without throwing; the name is then returned as it
    // was given. Otherwise, with /home/u as the working directory, "songs/../a.kyxsong" becomes
    // "/home/u/a.kyxsong".
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(file, ec);
    return ec ? file : p.lexically_normal().string();
}

}  // namespace

void App::add_recent(std::string const& file) {
    // One entry per file however it was named: relative entries of older settings go too.
    std::string entry = absolute_path(file);
    // Older entries for the same file are removed before the new one goes in front, so reopening a
    // file moves it to the top instead of listing it twice.
    std::erase_if(recent, [&](std::string const& r) { return r == entry || absolute_path(r) == entry; });
    recent.insert(recent.begin(), entry);
    if (recent.size() > RECENT_LIMIT) recent.resize(RECENT_LIMIT);
    save_settings();
}

// ---- undo and redo ----

namespace {

// An estimate for the undo byte limit: it counts cells and envelope steps (two bytes each) but
// leaves out texts, the order list and level tables. A 64-row pattern has 576 cells of 8 bytes,
// which adds 4608 bytes to its own size.
size_t song_bytes(Song const& s) {
    size_t n = sizeof(Song);
    for (Pattern const& p : s.patterns) n += sizeof(Pattern) + p.cells.size() * sizeof(tracker::Cell);
    for (Instrument const& i : s.instruments)
        n += sizeof(Instrument) + (i.volenv.values.size() + i.pitchenv.values.size()) * 2;
    return n;
}

size_t step_bytes(UndoStep const& s) {
    return sizeof(UndoStep) + s.pattern.cells.size() * sizeof(tracker::Cell) +
           (s.song ? song_bytes(*s.song) : 0);
}

// Drops the oldest steps beyond the step limit or the byte limit, keeping the newest step.
void trim_undo(std::deque<UndoStep>& list) {
    // One removal is enough here, because both callers trim right after appending a single step.
    if (list.size() > UNDO_LIMIT) list.pop_front();
    size_t total = 0;
    for (UndoStep const& s : list) total += step_bytes(s);
    // The total is lowered by the same measure that built it up. Stopping at one step means that a
    // single snapshot larger than the whole byte limit can still be undone.
    while (list.size() > 1 && total > UNDO_BYTES_LIMIT) {
        total -= step_bytes(list.front());
        list.pop_front();
    }
}

}  // namespace

// Must be called before the change, since it copies the song or pattern as it stands now.
// Recording a new step clears redo, because the redo steps were taken from a state that the new
// edit leaves behind.
void App::push_undo(UndoStep::Kind kind, int index, std::string const& label) {
    UndoStep step;
    step.kind = kind;
    step.label = label;
    if (kind == UndoStep::SONG) {
        step.index = 0;
        step.song = std::make_shared<Song const>(song);
    } else {
        step.index = index;
        if (index >= 0 && size_t(index) < song.patterns.size()) step.pattern = song.patterns[size_t(index)];
    }
    undo.push_back(std::move(step));
    trim_undo(undo);
    redo.clear();
    modified = true;
}

// Records the pattern under the order cursor: with order {0, 2} and cur_order 1, pattern 2 is
// copied. If the cursor lies outside the order list, pattern 0 is taken.
void App::pattern_undo(std::string const& label) {
    int index = 0;
    if (cur_order >= 0 && size_t(cur_order) < song.order.size()) index = song.order[size_t(cur_order)];
    push_undo(UndoStep::PATTERN, index, label);
}

void App::song_undo(std::string const& label) { push_undo(UndoStep::SONG, 0, label); }

// Takes the instrument as it was before the edit, so it can be called after the song has already
// changed.
void App::instrument_undo(Instrument const& before) {
    int index = cur_instrument - 1;
    // Successive edits of the same instrument share one step, which keeps its first `before`. If a
    // level goes from 10 to 11 to 12, one undo returns it to 10. Any step of another kind or
    // instrument in between starts a new one.
    if (!undo.empty() && undo.back().kind == UndoStep::INSTRUMENT && undo.back().index == index) {
        modified = true;
        return;
    }
    UndoStep step;
    step.kind = UndoStep::INSTRUMENT;
    step.index = index;
    step.instrument = before;
    step.label = "edit instrument";
    undo.push_back(std::move(step));
    // Instrument steps are appended without the step check, but the list stays bounded.
    if (undo.size() > UNDO_LIMIT) undo.pop_front();
    redo.clear();
    modified = true;
}

// Serves undo and redo alike: takes the newest step of `from`, saves the present state of the same
// target as a step on `to`, then restores the old state. Unlike push_undo it leaves the other list
// in place, so the user can step back and forth.
void App::apply_undo(std::deque<UndoStep>& from, std::deque<UndoStep>& to) {
    if (from.empty()) return;
    UndoStep step = std::move(from.back());
    from.pop_back();
    UndoStep back;
    back.kind = step.kind;
    back.index = step.index;
    back.label = step.label;
    if (step.kind == UndoStep::PATTERN) {
        if (step.index >= 0 && size_t(step.index) < song.patterns.size()) {
            Pattern& p = song.patterns[size_t(step.index)];
            // The present pattern has to be copied before its fields are overwritten; this copy is
            // what the opposite command will restore.
            back.pattern = p;
            p.rows = step.pattern.rows;
            p.speed = step.pattern.speed;
            p.cells = std::move(step.pattern.cells);
        }
    } else if (step.kind == UndoStep::INSTRUMENT) {
        if (step.index >= 0 && size_t(step.index) < song.instruments.size()) {
            back.instrument = song.instruments[size_t(step.index)];
            song.instruments[size_t(step.index)] = step.instrument;
        }
    } else {
        back.song = std::make_shared<Song const>(song);
        if (step.song) song = *step.song;  // assigned: the player's pointer stays valid
    }
    // The direction is told by which list was passed in, compared by address; it only selects the
    // wording of the status.
    bool undoing = &from == &undo;
    to.push_back(std::move(back));
    // Each side stays bounded: a step list can never grow past what recording allows.
    trim_undo(to);
    modified = true;
    // The restored state may have fewer patterns, rows, order positions or instruments than the
    // cursor expects: a cursor on row 100 moves to row 63 when a 64-row pattern comes back.
    clamp_cursor();
    set_status((undoing ? "Undo: " : "Redo: ") + step.label);
}

// Brings the song and cursor back into a state that can be indexed. The order of steps matters:
// there must be a pattern before `last` is computed, and the order entries must be in range before
// one of them selects the pattern that bounds cur_row. With three patterns, an order entry of 7
// becomes 2.
void App::clamp_cursor() {
    if (song.patterns.empty()) song.patterns.resize(1);
    if (song.order.empty()) song.order.push_back(0);
    int last = int(song.patterns.size()) - 1;
    for (s32& o : song.order) o = std::clamp(o, 0, last);
    cur_order = std::clamp(cur_order, 0, int(song.order.size()) - 1);
    Pattern const& p = song.patterns[size_t(song.order[size_t(cur_order)])];
    cur_row = std::clamp(cur_row, 0, std::max(0, p.rows - 1));
    cur_channel = std::clamp(cur_channel, 0, tracker::CHANNELS - 1);
    // Instrument numbers start at 1, and the cursor stays at 1 even when the song has none. Code
    // that uses it as an index therefore has to compare it with the list size first, as
    // save_instrument_to does.
    cur_instrument = std::clamp(cur_instrument, 1, std::max(1, int(song.instruments.size())));
}

std::string format(char const* fmt, ...) {
    // Text that does not fit is cut to 1023 characters; vsnprintf keeps the last byte for the
    // terminator.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// ---- song files, dialogs and actions ----

std::string with_ext(std::string const& name, std::string const& ext) {
    // Dots are looked for in the last path component only, so the dot in "my.songs/tune" does not
    // count as an extension.
    size_t slash = name.find_last_of('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = name.find_last_of('.');
    bool has = dot != std::string::npos && dot >= start;
    // A component that starts with its only dot has no extension.
    if (has && dot == start) has = false;
    // Only the exact extension, in the same letter case, counts as present. Any other ending is
    // kept and extended: "tune.v2" becomes "tune.v2.kyxsong".
    if (has && name.compare(dot, std::string::npos, ext) == 0) return name;
    return name + ext;
}

namespace {

// These tables have static lifetime because SDL may still read them after the call that shows the
// dialog has returned.
SDL_DialogFileFilter const SONG_FILTERS[] = {{"Kyxride tracker songs", "kyxsong"}, {"All files", "*"}};
SDL_DialogFileFilter const WAV_FILTERS[] = {{"WAV audio", "wav"}};
SDL_DialogFileFilter const INS_FILTERS[] = {{"Kyxride instruments", "kyxins"}, {"All files", "*"}};

}  // namespace

void App::open_dialog(int kind) {
    // The request has to outlive this call, since the answer comes later. dialog_done takes
    // ownership of it; for an unknown kind no dialog is shown and no callback follows, so the
    // default case deletes it here.
    auto* req = new DialogRequest{this, kind};
    switch (kind) {
    case DIALOG_OPEN:
        SDL_ShowOpenFileDialog(dialog_done, req, window, SONG_FILTERS, 2, nullptr, false);
        break;
    case DIALOG_SAVE:
        SDL_ShowSaveFileDialog(dialog_done, req, window, SONG_FILTERS, 1,
                               path.empty() ? nullptr : path.c_str());
        break;
    case DIALOG_WAV: SDL_ShowSaveFileDialog(dialog_done, req, window, WAV_FILTERS, 1, nullptr); break;
    case DIALOG_LOAD_INS:
        SDL_ShowOpenFileDialog(dialog_done, req, window, INS_FILTERS, 2, nullptr, false);
        break;
    case DIALOG_SAVE_INS: SDL_ShowSaveFileDialog(dialog_done, req, window, INS_FILTERS, 1, nullptr); break;
    default: delete req; break;
    }
}

// SDL may run this callback on another thread, so it does not touch the song or status. It queues
// the answer under dialog_mutex, and handle_dialog_results acts on it later.
void SDLCALL App::dialog_done(void* userdata, char const* const* filelist, int) {
    // Taking ownership first frees the request on every way out, including a cancel.
    std::unique_ptr<DialogRequest> req(static_cast<DialogRequest*>(userdata));
    DialogAnswer answer = read_dialog_answer(filelist);
    if (answer.kind == DialogAnswer::cancelled) return;  // a cancel does nothing at all
    // Only the first chosen file is used; a failure queues SDL's reason in place of a path.
    deliver_dialog_answer(req->round, [&] {
        std::lock_guard<std::mutex> lock(req->app->dialog_mutex);
        if (answer.kind == DialogAnswer::failed)
            req->app->dialog_results.emplace_back(DIALOG_FAILED, answer.error);
        else
            req->app->dialog_results.emplace_back(req->kind, answer.paths.front());
    });
}

void App::handle_dialog_results() {
    // The queue is swapped out under the lock and handled after it is released. A handler may open
    // another dialog, and a callback arriving meanwhile needs the same mutex.
    std::vector<std::pair<int, std::string>> results;
    {
        std::lock_guard<std::mutex> lock(dialog_mutex);
        results.swap(dialog_results);
    }
    for (auto const& [kind, file] : results) handle_dialog_result(kind, file);
}

void App::handle_dialog_result(int kind, std::string const& file) {
    std::string err;
    switch (kind) {
    case DIALOG_FAILED:
        set_status("The file dialog could not be shown" + (file.empty() ? "" : ": " + file));
        break;
    case DIALOG_OPEN: {
        // The dialog is asynchronous: edits made while it was open, after the question, are not
        // dropped unasked.
        bool const agreed = discarded && *discarded == song;
        // The agreement to discard changes holds for one answer of the Open dialog; after that,
        // changes must be confirmed again.
        discarded.reset();
        if (modified && !agreed) {
            // The chosen file is parked in pending_open, because the question is answered later;
            // do_action then opens it through ACTION_OPEN_FILE.
            pending_open = file;
            guarded_action(ACTION_OPEN_FILE);
            return;
        }
        open_song(file);
        break;
    }
    case DIALOG_SAVE: {
        // When the extension had to be added, the target is not the name picked in the dialog.
        // That difference is passed on to the check made before saving.
        std::string const target = with_ext(file, ".kyxsong");
        save_song(target, target != file);
        break;
    }
    case DIALOG_WAV: start_export(file); break;
    case DIALOG_LOAD_INS: {
        Instrument ins;
        tracker::ReadCuts cuts;
        FileSeen seen;
        if (!tracker::load_instrument(ins, file, err, &cuts, &seen)) {
            set_status("Could not load: " + err);
            break;
        }
        remember_instrument_file(file, seen);
        song_undo("load instrument");
        if (song.instruments.size() < size_t(MAX_INSTRUMENTS)) song.instruments.push_back(ins);
        cur_instrument = int(song.instruments.size());
        set_status("Loaded instrument " + ins.name + (cuts.text().empty() ? "" : "; " + cuts.text()));
        break;
    }
    case DIALOG_SAVE_INS: {
        if (cur_instrument < 1 || size_t(cur_instrument) > song.instruments.size()) {
            set_status("Save failed: no instrument is selected");
            break;
        }
        std::string const target = with_ext(file, ".kyxins");
        SaveCheck const check = check_save(instrument_file(target), target, target != file);
        if (check.ask != SaveCheck::none)
            ask_before_saving(DIALOG_SAVE_INS, target, check, 0);
        else
            save_instrument_to(target, check.only_over());
        break;
    }
    default: break;
    }
}

DocumentFile App::instrument_file(std::string const& file) const {
    for (DocumentFile const& d : instrument_files)
        if (d.is(file)) return d;
    return {};
}

void App::remember_instrument_file(std::string const& file, FileSeen const& seen) {
    // Dropping the old record first keeps one entry per file, so instrument_file finds the state
    // seen last.
    std::erase_if(instrument_files, [&](DocumentFile const& d) { return d.is(file); });
    instrument_files.push_back(DocumentFile{file, seen});
}

void App::save_instrument_to(std::string const& file, FileSeen const* over) {
    if (cur_instrument < 1 || size_t(cur_instrument) > song.instruments.size()) {
        set_status("Save failed: no instrument is selected");
        return;
    }
    std::string err;
    FileSeen wrote;
    if (!tracker::save_instrument(song.instruments[size_t(cur_instrument - 1)], file, err, over, &wrote)) {
        set_status("Save failed: " + err);
        return;
    }
    remember_instrument_file(file, wrote);
    set_status("Saved instrument");
}

// Parks the save until answer_save picks it up. There is one slot, and kind 0 marks it empty.
// `then` is the action to run after a song is written, 0 for none.
void App::ask_before_saving(int kind, std::string const& file, SaveCheck const& check, int then) {
    pending_save = PendingSave{kind, file, check, then};
    save_question_open = true;
    keys.question_coming();
}

void App::answer_save(SaveAnswer answer) {
    // The slot is emptied before anything is done, so an answer takes effect once; a second one
    // finds kind 0 and returns.
    PendingSave const p = std::move(pending_save);
    pending_save = PendingSave{};
    if (p.kind == 0) return;
    if (answer == SaveAnswer::save_as) {
        open_dialog(p.kind == DIALOG_SAVE_INS ? DIALOG_SAVE_INS : DIALOG_SAVE);
    } else if (answer != SaveAnswer::replace) {
        set_status(save_cancelled_text(p.file));
    } else if (p.kind == DIALOG_SAVE) {
        write_song(p.file, p.check.only_over(), p.then);
    } else if (p.kind == DIALOG_SAVE_INS) {
        save_instrument_to(p.file, p.check.only_over());
    } else if (p.kind == DIALOG_WAV) {
        export_to(p.file, p.check.only_over());
    }
}

ExportJob::~ExportJob() {
    // The flag must be set before joining, or the wait would last for the rest of the export.
    // Joining is required because the worker uses this object, and destroying a joinable
    // std::thread ends the program.
    cancel = true;
    if (thread.joinable()) thread.join();
}

void App::start_export(std::string const& file) {
    // Two dialogs can be open at once; the second export waits for no one.
    if (export_job) {
        set_status("Export failed: another export is still running");
        return;
    }
    std::string const target = with_ext(file, ".wav");
    SaveCheck const check = check_save(DocumentFile{}, target, target != file);
    if (check.ask != SaveCheck::none)
        ask_before_saving(DIALOG_WAV, target, check, 0);
    else
        export_to(target, check.only_over());
}

void App::export_to(std::string const& file, FileSeen const* over) {
    // Checked again although start_export did so: another export may have begun while the question
    // about replacing the file was open.
    if (export_job) {
        set_status("Export failed: another export is still running");
        return;
    }
    auto job = std::make_unique<ExportJob>();
    job->path = file;
    std::string err;
    if (!job->wav.open(song, job->path, EXPORT_SECONDS, err, &player.phrases, over)) {
        set_status("Export failed: " + err);
        return;
    }
    // The worker keeps a plain pointer, which stays valid when the unique_ptr is moved into
    // export_job, because the job itself does not move.
    ExportJob* j = job.get();
    j->thread = std::thread([j] {
        while (!j->cancel && j->wav.step(16)) j->frames = j->wav.frames();
        // A cancelled export skips finish() and records no result; it goes straight on to `done`.
        if (!j->cancel) {
            j->cut = j->wav.cut();
            j->ok = j->wav.finish(j->error);
        }
        // Must be set last: poll_export reads `ok`, `cut` and `error` once it sees this flag.
        j->done = true;
    });
    export_job = std::move(job);
    set_status("Exporting...");
}

void App::poll_export() {
    if (!export_job) return;
    if (!export_job->done) {
        // Progress is shown as audio time written, not time elapsed: 5,512,500 frames at 44,100
        // per second are 125 seconds, shown as 2:05.
        int s = int(double(export_job->frames) / player.sample_rate());
        set_status(format("Exporting... %d:%02d written%s", s / 60, s % 60,
                          quit_after_export ? "; quitting when it is done" : ""));
        return;
    }
    export_job->thread.join();
    if (export_job->ok)
        set_status("Exported " + export_job->path +
                   (export_job->cut ? "; " + tracker::export_cut_text(EXPORT_SECONDS) : ""));
    else
        set_status("Export failed: " + export_job->error);
    // A failed export keeps the program open, so that its message is seen.
    if (quit_after_export) quit = export_job->ok;
    quit_after_export = false;
    // Frees the slot, which lets the next export start; the thread has been joined above, so the
    // destructor does not wait.
    export_job.reset();
}

// Shows the delay column as soon as one cell of the song uses it. Otherwise it is hidden, and a
// cursor on field 5 or 6 moves back to field 4.
void App::decide_delay_column() {
    show_delay = false;
    for (Pattern const& p : song.patterns)
        for (tracker::Cell const& c : p.cells)
            if (c.delay != 0) {
                show_delay = true;
                return;
            }
    if (cur_field == 5 || cur_field == 6) cur_field = 4;
}

void App::open_song(std::string const& file) {
    // The file is read into a separate song, so a failed load leaves the current song, its path
    // and its undo history alone.
    Song loaded;
    std::string err;
    tracker::ReadCuts cuts;
    FileSeen seen;
    if (!loaded.load(file, err, &cuts, &seen)) {
        // The reader's message names the path too: the status names it once.
        std::string const named = "cannot open " + file;
        if (err == named)
            err = "no such file";
        else if (err.rfind(named + ": ", 0) == 0)
            err.erase(0, named.size() + 2);
        set_status("Could not open " + file + ": " + err);
        return;
    }
    // Playback stops before the song is replaced, since the player reads the very object that is
    // assigned next.
    player.stop();
    song = std::move(loaded);
    path = file;
    song_file.remember(file, seen);
    modified = false;
    // The old steps hold patterns and instruments of the previous song, and applying them by index
    // would write them into this one.
    undo.clear();
    redo.clear();
    cur_order = cur_row = cur_channel = 0;
    cur_instrument = 1;
    player.set_song(&song);
    decide_delay_column();
    add_recent(file);
    set_status("Opened " + file + (cuts.text().empty() ? "" : "; " + cuts.text()));
}

// Returns true only when the file has been written by now. False means either a failed write or a
// question still open; answer_unsaved tells them apart by pending_save.kind.
bool App::save_song(std::string const& file, bool appended, int then) {
    SaveCheck const check = check_save(song_file, file, appended);
    if (check.ask == SaveCheck::none) return write_song(file, check.only_over(), then);
    ask_before_saving(DIALOG_SAVE, file, check, then);
    return false;
}

bool App::write_song(std::string const& file, FileSeen const* over, int then) {
    std::string err;
    FileSeen wrote;
    if (!song.save(file, err, over, &wrote)) {
        set_status("Save failed: " + err);
        return false;
    }
    path = file;
    song_file.remember(file, wrote);
    modified = false;
    add_recent(file);
    set_status("Saved " + file);
    // The follow-up runs only after a successful write. `file` must not be used after it: it can
    // refer to `path` itself, which starting a new song clears.
    if (then) do_action(then);
    return true;
}

void App::save() {
    if (path.empty())
        open_dialog(DIALOG_SAVE);
    else
        save_song(path);
}

void App::do_action(int action) {
    switch (action) {
    // The demo takes the same reset as a new song and then replaces the empty one, so it too
    // starts without a path, undo steps or a modified mark.
    case ACTION_NEW:
    case ACTION_DEMO:
        player.stop();
        song = Song();
        path.clear();
        song_file.forget();
        modified = false;
        undo.clear();
        redo.clear();
        cur_order = cur_row = cur_channel = cur_field = 0;
        cur_instrument = 1;
        player.set_song(&song);
        decide_delay_column();
        set_status("New song");
        if (action == ACTION_DEMO) {
            song = tracker::demo_song();
            player.set_song(&song);
            decide_delay_column();
            set_status("The demo song: press Space to play it");
        }
        break;
    case ACTION_OPEN: open_dialog(DIALOG_OPEN); break;
    case ACTION_QUIT:
        if (export_job) {
            export_question_open = true;
            keys.question_coming();
        } else {
            quit = true;
        }
        break;
    case ACTION_OPEN_FILE: open_song(pending_open); break;
    default: break;
    }
}

// With unsaved changes the action is parked in pending_action and a question is raised;
// answer_unsaved carries on from there. Otherwise it runs at once.
void App::guarded_action(int action) {
    if (modified) {
        confirm_open = true;
        keys.question_coming();
        pending_action = action;
        return;
    }
    do_action(action);
}

// Answer 0 saves first, 1 goes on without saving, and other values do nothing. After a save
// attempt the dialog opens only if the song has no path or the write failed; if a question about
// the file is pending, answer_save continues instead.
void App::answer_unsaved(int answer) {
    switch (answer) {
    case 0:
        // Saved, the action follows; a save that asks first runs it once the answer saves.
        if (path.empty() || (!save_song(path, false, pending_action) && pending_save.kind == 0))
            open_dialog(DIALOG_SAVE);
        break;
    // For Open, a copy of the song is kept. When the dialog answers, handle_dialog_result compares
    // it by value with the current song, so edits made meanwhile bring the question back.
    case 1:
        // The song keeps its mark until another replaces it: a cancelled Open dialog, a file
        // that does not open or a question after it leaves the song as it was, changed.
        if (pending_action == ACTION_OPEN) discarded = std::make_shared<Song const>(song);
        do_action(pending_action);
        break;
    default: break;
    }
}

void App::answer_export(int answer) {
    switch (answer) {
    case 0:
        if (export_job)
            quit_after_export = true;
        else
            quit = true;  // it finished while the question was open
        break;
    case 1:
        // Destroying the job cancels the worker and waits for it, so the thread has ended before
        // `quit` is set.
        export_job.reset();
        quit = true;
        break;
    default: break;
    }
}

}  // namespace trackerkyx
