/*
 * Holds the editor's working state and changes it: which animation, direction, track and cels are
 * selected, the undo and redo history, and the operations on animations and cels. An operation
 * first calls edit_doc, edit_anim or edit_pixels, which stores the state as it is before the
 * change, and only then alters the project. Undoing swaps the stored state with the present one
 * and pushes the latter on the opposite stack. The selection is kept as plain indices, so code
 * that removes or replaces data has to run clamp_selection or select an animation anew.
 * change_count tells when timing worked out earlier has gone stale, while revision tells whether
 * the document differs from the saved one.
 */
#include "animator/animator.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <unistd.h>
#endif

namespace anim {

namespace {

// An estimate from fixed allowances, not a measurement. A name of 4 characters, 2 tracks and 10
// cels in all give 192 + 4 + 96 + 1120 = 1412.
u64 anim_bytes(Animation const& a) {
    u64 n = 192 + a.name.size() + 48 * u64(a.tracks.size());
    for (auto const& dir : a.cels)
        for (auto const& list : dir) n += 112 * u64(list.size());
    return n;
}

// The pixels of `r` read from `image`, row-major, transparent outside the image.
std::vector<u32> read_rect(Rgba const& image, Rect const& r) {
    std::vector<u32> out;
    // An empty rectangle gives an empty list, which write_rect in turn ignores. The check also
    // keeps negative sizes from turning into huge ones in the size_t product below.
    if (r.w <= 0 || r.h <= 0) return out;
    out.reserve(size_t(r.w) * size_t(r.h));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) out.push_back(image.get(r.x + x, r.y + y));
    return out;
}

// Resident memory of the process beyond the blocks the allocator has handed out: code,
// libraries, stacks and the free pages the heap keeps. 0 where it cannot be told.
u64 spare_resident() {
#if defined(__GLIBC__) && defined(__linux__)
    // The first two fields of statm are the total and the resident size, both counted in pages,
    // hence the multiplication by the page size further down.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long pages = 0, resident = 0;
    bool const read = std::fscanf(f, "%llu %llu", &pages, &resident) == 2;
    std::fclose(f);
    long const page = sysconf(_SC_PAGESIZE);
    if (!read || page <= 0) return 0;
    struct mallinfo2 const m = mallinfo2();
    // uordblks counts the bytes in use inside the heap arenas and hblkhd those in separately
    // mapped blocks, so both are needed for the total handed out.
    u64 const held = u64(resident) * u64(page), used = u64(m.uordblks) + u64(m.hblkhd);
    // The two figures are taken at different moments and are unsigned, so a plain subtraction
    // could wrap round to an enormous number.
    return held > used ? held - used : 0;
#else
    return 0;
#endif
}

// Hands the heap's free pages back to the system.
void give_back_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The counterpart of read_rect: pixels must be row-major and exactly fill the rectangle. On any
// mismatch the image is left as it is.
void write_rect(Rgba& image, Rect const& r, std::vector<u32> const& pixels) {
    if (r.w <= 0 || r.h <= 0 || pixels.size() != size_t(r.w) * size_t(r.h)) return;
    Rgba src;
    src.w = r.w;
    src.h = r.h;
    src.pixels = pixels;
    image.paste(src, r.x, r.y);
}

}  // namespace

// The size that UndoStack adds when a step enters and subtracts when it leaves. It is worked out
// afresh both times, so a step must not change size while it is on a stack, or the running total
// drifts and, being unsigned, may wrap.
u64 UndoStep::bytes() const {
    u64 n = 424 + 4 * u64(pixels.size());
    if (snapshot) {
        n += 184 * u64(snapshot->images.size());
        for (auto const& a : snapshot->animations) n += anim_bytes(a);
    }
    // Only a step of kind 1 carries an animation of its own. Pixels and snapshot are counted by
    // what they hold, whatever the kind.
    if (kind == 1) n += anim_bytes(anim);
    return n;
}


void UndoStack::push_back(UndoStep step) {
    // Measured before the move, because the moved-from step no longer owns the data to be counted.
    bytes_ += step.bytes();
    steps_.push_back(std::move(step));
}

// The stack must not be empty, since back() on an empty container is undefined. undo_redo checks
// this before calling.
UndoStep UndoStack::take_back() {
    UndoStep step = std::move(steps_.back());
    steps_.pop_back();
    bytes_ -= step.bytes();
    return step;
}

void UndoStack::pop_back() { take_back(); }

// Drops the oldest step, and needs at least one to be there. push_step calls it only while more
// than one step remains.
void UndoStack::pop_front() {
    bytes_ -= steps_.front().bytes();
    steps_.pop_front();
}

void UndoStack::clear() {
    steps_.clear();
    bytes_ = 0;
}

// ---- Selection ----

Animation* App::cur_anim() {
    // The pointer returned leads into project.animations, so inserting or erasing animations or
    // replacing the project makes it invalid.
    if (sel_anim < 0 || sel_anim >= int(project.animations.size())) return nullptr;
    return &project.animations[size_t(sel_anim)];
}

std::vector<Cel>* App::cur_cels() {
    Animation* a = cur_anim();
    // All three indices are checked here, so a null result covers a missing animation, direction
    // or track. Callers rely on it as their one test, and fetch the list again after an edit call
    // rather than trust an old pointer.
    if (!a || sel_dir < 0 || sel_track < 0 || sel_dir >= int(a->cels.size()) ||
        sel_track >= int(a->tracks.size()) || sel_track >= int(a->cels[size_t(sel_dir)].size()))
        return nullptr;
    return &a->cels[size_t(sel_dir)][size_t(sel_track)];
}

Cel* App::cur_cel() {
    auto* cels = cur_cels();
    if (!cels || sel_cel < 0 || sel_cel >= int(cels->size())) return nullptr;
    return &(*cels)[size_t(sel_cel)];
}

int App::cur_length() const { return anim_length(sel_dir); }

AlignmentCheck const* App::kept_timing() const {
    // Kept timing counts only if it was made at the present change_count and for the selected
    // animation. The edit calls raise the count before the data changes, so reads that follow in
    // the same operation go to the project itself.
    if (issues_stamp != change_count || issues_anim != sel_anim || !align_check.holds(sel_anim)) return nullptr;
    return &align_check;
}

int App::anim_length(int dir) const {
    if (sel_anim < 0 || sel_anim >= int(project.animations.size())) return 0;
    if (AlignmentCheck const* kept = kept_timing()) return kept->length(dir);
    return project.animations[size_t(sel_anim)].length(dir);
}

std::vector<Cel> const* App::track_cels(int track) const {
    if (sel_anim < 0 || sel_anim >= int(project.animations.size())) return nullptr;
    Animation const& a = project.animations[size_t(sel_anim)];
    if (sel_dir < 0 || size_t(sel_dir) >= a.cels.size() || track < 0 || size_t(track) >= a.cels[size_t(sel_dir)].size())
        return nullptr;
    return &a.cels[size_t(sel_dir)][size_t(track)];
}

// Gives the index of the cel that covers the tick, or -1 when the selected direction has no such
// track.
int App::track_cel_at(int track, int tick, int* start) const {
    if (AlignmentCheck const* kept = kept_timing()) return kept->cel_at(sel_dir, track, tick, start);
    std::vector<Cel> const* cels = track_cels(track);
    return cels ? cel_at(*cels, tick, start) : -1;
}

int App::track_cel_start(int track, int i) const {
    if (AlignmentCheck const* kept = kept_timing()) return kept->cel_start(sel_dir, track, i);
    std::vector<Cel> const* cels = track_cels(track);
    return cels ? cel_start(*cels, i) : 0;
}

void App::set_tick(double t, bool select) {
    // The upper bound sits just under the length so that int(tick) still names a real tick: with a
    // length of 12 the tick stops at 11.999999, which truncates to 11 and not to 12.
    double len = double(cur_length()) - 0.000001;
    if (cur_anim() && len > 0)
        tick = std::clamp(t, 0.0, len);
    else
        tick = 0;
    if (!select) return;
    if (!cur_cels()) return;
    int c = track_cel_at(sel_track, int(tick), nullptr);
    // The selection is replaced only when the playhead enters another cel, so a selection of
    // several cels survives while the tick moves within the current one.
    if (c >= 0 && c != sel_cel) {
        sel_cel = c;
        sel_cels = {c};
        sel_point = -1;
        sel_box = -1;
    }
}

void App::clear_selection() {
    sel_anim = -1;
    sel_dir = 0;
    sel_track = 0;
    sel_cel = -1;
    sel_cels.clear();
    sel_point = -1;
    sel_box = -1;
}

// Brings the indices back into range from the outside in: animation, direction, track, cel, then
// point and box. The order matters because each range depends on the index settled before it.
void App::clamp_selection() {
    int count = int(project.animations.size());
    if (sel_anim >= count) sel_anim = count - 1;
    if (sel_anim < 0) {
        clear_selection();
        return;
    }
    Animation& a = project.animations[size_t(sel_anim)];
    // With no directions the minimum is -1, as it is for tracks on the next line. The two checks
    // that follow lift that to 0, and cur_cels then reports that there is no list.
    sel_dir = std::min(int(a.cels.size()) - 1, std::max(sel_dir, 0));
    sel_track = std::min(int(a.tracks.size()) - 1, std::max(sel_track, 0));
    if (sel_dir < 0) sel_dir = 0;
    if (sel_track < 0) sel_track = 0;
    auto* cels = cur_cels();
    int n = cels ? int(cels->size()) : 0;
    if (sel_cel >= n) sel_cel = n - 1;
    // With cels present but none selected, the one under the playhead is taken. The result may
    // still be -1 if no cel covers that tick.
    if (n > 0 && sel_cel < 0) sel_cel = track_cel_at(sel_track, int(tick), nullptr);
    if (sel_cel < 0) sel_cel = -1;
    for (auto it = sel_cels.begin(); it != sel_cels.end();)
        it = (*it >= n || *it < 0) ? sel_cels.erase(it) : std::next(it);
    // Keeps the rule that the current cel is a member of sel_cels, and that the set is empty when
    // there is no current cel.
    if (sel_cel >= 0)
        sel_cels.insert(sel_cel);
    else
        sel_cels.clear();
    Cel* cel = cur_cel();
    if (!cel) {
        sel_point = -1;
        sel_box = -1;
    } else {
        if (sel_point >= int(cel->points.size()) || sel_point < -1) sel_point = -1;
        if (sel_box >= int(cel->boxes.size()) || sel_box < -1) sel_box = -1;
    }
    int len = anim_length(sel_dir);
    // A tick past a shortened animation moves to the start of its last tick: 20 with a length of
    // 12 becomes 11. A length of 0 gives 0.
    if (tick >= len) tick = std::max(len - 1, 0);
}

void App::select_anim(int i) {
    if (i < 0 || i >= int(project.animations.size())) {
        clear_selection();
        return;
    }
    // Choosing the animation already selected keeps the tick, track and view. Callers that have
    // put another animation at the same index set sel_anim to -1 first, to get past this shortcut.
    if (i == sel_anim) {
        clamp_selection();
        return;
    }
    sel_anim = i;
    sel_track = 0;
    tick = 0;
    fit_request = true;
    play_dir = 1;
    sel_dir = std::min(sel_dir, int(project.animations[size_t(i)].cels.size()) - 1);
    sel_point = -1;
    sel_box = -1;
    clamp_selection();
    // Runs after clamp_selection because it needs a valid direction and track to find the cel at
    // tick 0.
    set_tick(0, true);
}

void App::select_cel(int i, bool ctrl, bool shift) {
    auto* cels = cur_cels();
    if (!cels || i < 0 || i >= int(cels->size())) {
        sel_cel = -1;
        sel_cels.clear();
        return;
    }
    // Shift adds the whole span from the current cel to the clicked one: with cel 2 current, a
    // click on 5 adds 2, 3, 4 and 5. What was selected before stays, and cel 5 becomes the start
    // of the next span.
    if (shift && sel_cel >= 0) {
        for (int k = std::min(i, sel_cel); k <= std::max(i, sel_cel); ++k) sel_cels.insert(k);
    } else if (ctrl) {
        // Ctrl takes a selected cel out, but not the last one left. If the current cel is the one
        // removed, the lowest remaining takes its place. The early return leaves the playhead
        // where it is.
        if (sel_cels.count(i) && sel_cels.size() > 1) {
            sel_cels.erase(i);
            if (i == sel_cel) sel_cel = *sel_cels.begin();
            return;
        }
        sel_cels.insert(i);
    } else {
        sel_cels = {i};
    }
    sel_cel = i;
    sel_point = -1;
    sel_box = -1;
    tick = track_cel_start(sel_track, i);
}

void App::step_cel(int delta) {
    playing = false;
    auto* cels = cur_cels();
    if (!cels || cels->empty()) return;
    int n = int(cels->size());
    int c = track_cel_at(sel_track, int(tick), nullptr);
    // With no cel under the playhead the step counts from outside the track: +1 gives index 0 and
    // -1 gives the last cel, n - 1.
    int target = c < 0 ? (delta > 0 ? delta - 1 : n + delta) : c + delta;
    bool once = cur_anim()->loop == Loop::once;
    // Past either end an animation that plays once stays on the end cel, while others go round.
    // With 4 cels, a step of +1 from index 3 gives 4, which becomes 3 or 0.
    if (target >= n) target = once ? n - 1 : 0;
    if (target < 0) target = once ? 0 : n - 1;
    select_cel(target, false, false);
    scroll_to_tick = true;
}

// ---- Undo ----

void App::fill_selection(UndoStep& s) const {
    // Must run before the operation moves the selection, so that undoing brings back what was
    // selected when the edit began.
    s.sel_anim = sel_anim;
    s.sel_dir = sel_dir;
    s.sel_track = sel_track;
    s.sel_cel = sel_cel;
    s.sel_cels = sel_cels;
    s.sel_point = sel_point;
    s.sel_box = sel_box;
}

// Copies the indices back unchecked. undo_redo calls clamp_selection afterwards, once the project
// they refer to is in place.
void App::restore_selection(UndoStep const& s) {
    sel_anim = s.sel_anim;
    sel_dir = s.sel_dir;
    sel_track = s.sel_track;
    sel_cel = s.sel_cel;
    sel_cels = s.sel_cels;
    sel_point = s.sel_point;
    sel_box = s.sel_box;
}

// Lets a run of edits with the same key share one step. The step on top already holds the state
// before the first of them, so nothing more is stored; the idle time starts afresh and
// change_count still rises. A key of 0 never merges.
bool App::try_merge(u64 merge_key) {
    if (merge_key == 0 || !merge_open || undo.empty() || undo.back().merge_key != merge_key)
        return false;
    ++change_count;
    merge_time = time_now();
    modified = revision != saved_revision;
    return true;
}

void App::push_step(UndoStep step) {
    // Read before the step is moved away.
    u64 key = step.merge_key;
    undo.push_back(std::move(step));
    bool freed = !redo.empty();
    // A new edit starts another course from here, so the steps that could have been redone no
    // longer fit the document.
    redo.clear();
    // The numbers only go up and are not handed out twice, so revision can equal saved_revision
    // only in the state that was saved.
    revision = ++next_revision;
    merge_time = time_now();
    merge_open = key != 0;
    // Steps of every kind count; the newest always stays.
    while (undo.size() > 1 && (undo.size() > UNDO_MAX_STEPS || undo.bytes() > UNDO_MAX_BYTES)) {
        undo.pop_front();
        freed = true;
    }
    if (freed) give_back_spare();
    touched();
}

void App::edit_doc(char const* label, u64 merge_key) {
    // Noted even when the edit merges, because settle_edits has to look at the result of merged
    // edits as well.
    edited_all = true;
    if (try_merge(merge_key)) return;
    UndoStep s;
    s.kind = 0;
    s.label = label;
    // Copies the whole project before the caller changes it, so this call must come first.
    // edit_anim is the cheaper choice when only one animation changes.
    s.snapshot = std::make_shared<Project const>(project);
    fill_selection(s);
    // The number of the state being left. push_step then gives the document a new one, and undoing
    // puts this one back.
    s.revision = revision;
    s.merge_key = merge_key;
    push_step(std::move(s));
}

void App::edit_anim(char const* label, u64 merge_key, int index) {
    // A negative index means the selected animation. If that does not exist either, the step falls
    // back to a copy of the whole project.
    if (index < 0) index = sel_anim;
    if (index < 0 || index >= int(project.animations.size())) {
        edit_doc(label, merge_key);
        return;
    }
    edited_anims.insert(index);
    // Kind and index are tested before try_merge because a match there already counts as a change.
    // Without them an edit could merge into a step that holds a different animation, and undoing
    // would not bring this one back.
    if (merge_key != 0 && merge_open && !undo.empty() && undo.back().kind == 1 &&
        undo.back().anim_index == index && try_merge(merge_key))
        return;
    UndoStep s;
    s.kind = 1;
    s.label = label;
    s.anim_index = index;
    s.anim = project.animations[size_t(index)];
    fill_selection(s);
    s.revision = revision;
    s.merge_key = merge_key;
    push_step(std::move(s));
}

void App::edit_pixels(std::string const& path, Rect const& rect, char const* label,
                      u64 merge_key) {
    PngFile& f = png_file(path, true);
    if (!f.loaded) return;
    // A merged call keeps the rectangle of the first one, so calls that share a key must stay
    // inside it for undo to cover them.
    if (try_merge(merge_key)) return;
    UndoStep s;
    s.kind = 2;
    s.label = label;
    s.png_path = f.path;
    s.rect = rect;
    s.pixels = read_rect(f.pixels, rect);
    s.png_dirty = f.dirty;
    fill_selection(s);
    s.revision = revision;
    s.merge_key = merge_key;
    push_step(std::move(s));
}

// Takes a step from one stack, saves the present state as its opposite, then puts the stored state
// in place. Example: the document is saved at revision 5 and an edit makes it 6. Undoing returns
// to 5, so modified becomes false, and the redo step carries 6.
void App::undo_redo(bool do_redo) {
    auto& source = do_redo ? redo : undo;
    auto& target = do_redo ? undo : redo;
    if (source.empty()) return;
    UndoStep s = source.take_back();
    UndoStep o;
    o.kind = s.kind;
    o.label = s.label;
    fill_selection(o);
    o.revision = revision;
    if (s.kind == 1) {
        if (s.anim_index >= 0 && s.anim_index < int(project.animations.size())) {
            o.anim_index = s.anim_index;
            // Moving the animation out spares a copy, and is possible because the next line
            // overwrites the emptied place.
            o.anim = std::move(project.animations[size_t(s.anim_index)]);
            project.animations[size_t(s.anim_index)] = s.anim;
        }
    } else if (s.kind == 2) {
        if (PngFile& f = png_file(s.png_path, true); f.loaded) {
            o.png_path = s.png_path;
            o.rect = s.rect;
            // The present pixels must be read before write_rect replaces them, or redo would have
            // nothing to return to.
            o.pixels = read_rect(f.pixels, s.rect);
            o.png_dirty = f.dirty;
            write_rect(f.pixels, s.rect, s.pixels);
            // The pixels have changed, so the texture made from them is marked out of date and the
            // version goes up. The dirty flag returns to what it was in the restored state.
            f.texture_stale = true;
            ++f.version;
            f.dirty = s.png_dirty;
        }
    } else {
        o.snapshot = std::make_shared<Project const>(std::move(project));
        project = s.snapshot ? *s.snapshot : Project{};
    }
    // Pushed directly and not through push_step, which would clear the redo stack and assign a new
    // revision.
    target.push_back(std::move(o));
    restore_selection(s);
    // Raised before clamp_selection, which reads lengths and cel positions: with the old count it
    // could still use timing kept for the replaced data.
    ++change_count;
    // The next edit must open a step of its own, since the step now on top belongs to a state
    // already stepped through.
    merge_open = false;
    revision = s.revision;
    modified = s.revision != saved_revision;
    clamp_selection();
    set_status((do_redo ? "Redo: " : "Undo: ") + s.label);
}

void App::touched() {
    ++change_count;
    modified = revision != saved_revision;
}

// Ends a run of merging edits once MERGE_IDLE_S has passed since the last of them. While
// input_busy is set and reports true, the run stays open however long it takes.
void App::close_merge_if_idle() {
    if (!merge_open) return;
    if (input_busy && input_busy()) return;
    if (time_now() - merge_time > MERGE_IDLE_S) merge_open = false;
}

void App::give_back_spare() {
    // Trimming waits until spare memory has grown by this margin over what was left after the last
    // trim, so that it does not run at each edit. If 100 MB was left and the margin is 60 MB, it
    // runs above 160 MB. Where spare_resident gives 0, it does not run at all.
    u64 const keep = KEEP_SPARE_BYTES + (undo.empty() ? 0 : undo.back().bytes());
    if (spare_resident() <= spare_after_give_back + keep) return;
    give_back_memory();
    spare_after_give_back = spare_resident();
}

void App::mark_saved() {
    saved_revision = revision;
    modified = false;
    // Without this, a later edit could merge into the step made before saving. A merge leaves
    // revision alone, so the document would still count as saved although it had changed.
    merge_open = false;
}

void App::reset_document(Project p, std::string const& path) {
    project = std::move(p);
    project_path = path;
    undo.clear();
    redo.clear();
    give_back_spare();
    // A fresh number, shared by both fields, makes the new document count as unmodified.
    revision = saved_revision = ++next_revision;
    modified = false;
    merge_open = false;
    ++change_count;
    // Also sets sel_anim to -1, so that select_anim(0) below does a full selection even if index 0
    // was selected in the previous document.
    clear_selection();
    sel_image = 0;
    sel_images.clear();
    tick = 0;
    playing = false;
    fit_request = true;
    if (!project.animations.empty()) select_anim(0);
}

// Pulls loop starts back into range after edits that may have shortened an animation. With a
// longest direction of 12 ticks the limit is 11, so a start of 15 becomes 11. No step is pushed:
// the step of the edit itself holds the earlier value.
void App::settle_edits() {
    auto settle = [this](Animation& a) {
        int top = 0;  // loop_start_limit, through the kept timing where it holds
        if (&a == cur_anim() && kept_timing())
            for (int d = 0; d < int(a.cels.size()); ++d) top = std::max(top, anim_length(d) - 1);
        else
            top = a.loop_start_limit();
        int const start = std::clamp(a.loop_start, 0, top);
        // Leaving early when nothing changes keeps change_count, and with it the kept timing, as
        // it is.
        if (start == a.loop_start) return;
        a.loop_start = start;
        touched();
    };
    if (edited_all)
        for (Animation& a : project.animations) settle(a);
    else
        for (int i : edited_anims)
            if (i >= 0 && i < int(project.animations.size())) settle(project.animations[size_t(i)]);
    edited_all = false;
    edited_anims.clear();
}

// ---- Status ----

void App::set_status(std::string const& text, bool error) {
    status = text;
    status_error = error;
    status_time = time_now();
    // The text goes through "%s" because it may contain percent signs, for instance from a file
    // name, which would otherwise be read as format codes.
    if (error) SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", text.c_str());
}

// ---- Editing operations ----

namespace {

constexpr char const* LOCKED = "The track is locked";

std::string count_cels(size_t n) { return std::to_string(n) + (n == 1 ? " cel" : " cels"); }

}  // namespace

bool App::track_locked() {
    Animation* a = cur_anim();
    return a && sel_track >= 0 && sel_track < int(a->tracks.size()) &&
           a->tracks[size_t(sel_track)].locked;
}

void App::add_animation() {
    edit_doc("New animation", 0);
    std::string name = project.unique_anim_name("animation", -1);
    Animation const* sel = cur_anim();
    // Name, category and position are all taken before the insertion, which may move the
    // animations and leave sel pointing at freed memory.
    Animation a = make_animation(name, sel ? sel->category : std::string());
    int at = sel ? sel_anim + 1 : int(project.animations.size());
    project.animations.insert(project.animations.begin() + at, std::move(a));
    sel_anim = -1;
    select_anim(at);
    rename_anim = at;
    std::snprintf(rename_buf, sizeof rename_buf, "%s", name.c_str());
    rename_focus = true;
    set_status("New animation: type its name, then drag images from the library into the timeline");
}

void App::delete_animation(int i) {
    if (i < 0 || i >= int(project.animations.size())) return;
    edit_doc("Delete animation", 0);
    std::string name = project.animations[size_t(i)].name;
    project.animations.erase(project.animations.begin() + i);
    // The animation after the deleted one now has its index, so select_anim would take it for the
    // one already selected. Setting -1 forces a full selection.
    sel_anim = -1;
    // Deleting the last in the list selects the one before it. Deleting the only one passes -1,
    // which clears the selection.
    select_anim(std::min(i, int(project.animations.size()) - 1));
    set_status("Deleted \"" + name + "\" (Ctrl+Z brings it back)");
}

void App::duplicate_animation(int i) {
    if (i < 0 || i >= int(project.animations.size())) return;
    edit_doc("Duplicate animation", 0);
    // A separate copy rather than a reference, because inserting into the list may move its
    // elements.
    Animation copy = project.animations[size_t(i)];
    copy.name = project.unique_anim_name(copy.name + " copy", -1);
    project.animations.insert(project.animations.begin() + i + 1, std::move(copy));
    sel_anim = -1;
    select_anim(i + 1);
}

void App::insert_cels(int index, std::vector<Cel> const& cels, char const* label) {
    // All refusals come before edit_anim, so a rejected insertion leaves no empty undo step and
    // does not clear the redo stack.
    if (!cur_cels() || cels.empty()) return;
    if (track_locked()) {
        set_status(LOCKED, true);
        return;
    }
    edit_anim(label, 0, -1);
    place_cels(index, cels);
}

// Needs a valid track and an undo step already pushed by the caller. The cels must not be the
// track's own list, as a vector cannot insert a range of itself. The new cels become the
// selection: two placed at 3 select 3 and 4.
void App::place_cels(int index, std::vector<Cel> const& cels) {
    auto& list = *cur_cels();
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, cels.begin(), cels.end());
    sel_cels.clear();
    for (int k = 0; k < int(cels.size()); ++k) sel_cels.insert(index + k);
    sel_cel = index;
    tick = cel_start(list, index);
}

std::set<int> App::Clipboard::ids() const {
    std::set<int> out;
    for (Cel const& c : cels)
        if (c.image != 0) out.insert(c.image);
    return out;
}

// Works in two phases. First each copied image is matched or checked, and any failure returns with
// the project untouched; only then is the undo step pushed and anything added.
void App::paste_cels(int index) {
    if (clipboard.empty()) {
        set_status("Nothing to paste: copy cels first (Ctrl+C)");
        return;
    }
    auto* cels = cur_cels();
    if (!cels) return;
    if (track_locked()) {
        set_status(LOCKED, true);
        return;
    }
    // Every copied image: this project's image of the same picture (the one of the same id
    // first), else the copied image, added under a new id.
    std::map<int, int> to;      // copied id -> id here; 0 for one still to add
    std::vector<Image> adding;  // with their copied ids
    for (int id : clipboard.ids()) {
        auto const copied = std::find_if(clipboard.images.begin(), clipboard.images.end(),
                                         [&](Image const& im) { return im.id == id; });
        if (copied == clipboard.images.end()) {
            set_status("Nothing pasted: the clipboard does not say what image " + std::to_string(id) +
                           " of the copied cels showed (copy them again)",
                       true);
            return;
        }
        // The picture with the pivot it had: an image of the same picture placed otherwise
        // would show it shifted.
        auto fits = [&](Image const& im) {
            return same_picture(im, *copied) && im.pivot_x == copied->pivot_x && im.pivot_y == copied->pivot_y;
        };
        Image const* here = project.image(id);
        if (!here || !fits(*here)) {
            here = nullptr;
            for (Image const& im : project.images)
                if (fits(im)) {
                    here = &im;
                    break;
                }
        }
        if (here) {
            to[id] = here->id;
            continue;
        }
        // An image of kind 0 takes its picture from a PNG, so that file has to be readable before
        // the image can be added.
        if (copied->kind == 0) {
            PngFile const& f = read_png_file(copied->png);
            if (!f.loaded) {
                set_status("Nothing pasted: the copied cels show \"" + copied->name + "\" of " + path_file(copied->png) +
                               ", which this project lacks and which cannot be read: " + f.error,
                           true);
                return;
            }
        }
        to[id] = 0;
        adding.push_back(*copied);
    }
    cels = cur_cels();
    // A negative index means after the highest selected cel, or at the end of the track when
    // nothing is selected.
    int const at = index >= 0 ? index : sel_cels.empty() ? int(cels->size()) : *sel_cels.rbegin() + 1;
    std::string names;
    if (adding.empty()) {
        edit_anim("Paste cels", 0, -1);
    } else {
        // The new images and the cels are one step.
        edit_doc("Paste cels", 0);
        std::set<int> const held = clipboard.ids();
        for (Image im : adding) {
            int const copied_id = im.id;
            im.name = project.unique_image_name(im.name);
            names += (names.empty() ? "\"" : ", \"") + im.name + "\"";
            to[copied_id] = project.add_image(std::move(im), held);
        }
    }
    // The ids are changed in a copy, so the clipboard keeps the originals and can be pasted again.
    // With id 7 mapped to 12, cels showing 7, 7 and 0 become 12, 12 and 0.
    std::vector<Cel> pasted = clipboard.cels;
    for (Cel& c : pasted)
        if (c.image != 0) c.image = to[c.image];
    place_cels(at, pasted);
    if (!adding.empty())
        set_status("Pasted " + count_cels(pasted.size()) + " and added the image" + (adding.size() == 1 ? " " : "s ") +
                   names + " they show, which the project lacked");
}

void App::duplicate_cels() {
    auto* cels = cur_cels();
    if (!cels || sel_cels.empty()) return;
    std::vector<Cel> copies;
    for (int i : sel_cels)
        if (i >= 0 && i < int(cels->size())) copies.push_back((*cels)[size_t(i)]);
    // The copies go in together after the highest selected cel: with 1 and 3 selected, they land
    // at 4 and 5.
    insert_cels(*sel_cels.rbegin() + 1, copies, "Duplicate cels");
}

void App::add_images_to_track(std::vector<int> const& ids, int index) {
    if (ids.empty()) return;
    // New cels last as long as the current one, or 6 ticks when there is none to follow.
    int ticks = 6;
    if (cur_anim()) {
        if (Cel* c = cur_cel()) ticks = c->ticks;
    } else {
        // The new animation is a step of its own, and insert_cels pushes a second one. Undoing
        // once therefore takes away the cels and leaves the animation.
        edit_doc("New animation", 0);
        std::string base;
        if (Image const* im = project.image(ids.front())) base = im->group.empty() ? im->name : im->group;
        project.animations.push_back(make_animation(project.unique_anim_name(base, -1), ""));
        sel_anim = -1;
        select_anim(int(project.animations.size()) - 1);
    }
    std::vector<Cel> cels;
    for (int id : ids) {
        Cel c;
        c.image = id;
        c.ticks = ticks;
        cels.push_back(std::move(c));
    }
    auto* list = cur_cels();
    if (!list) return;
    int at = index >= 0 ? index : sel_cels.empty() ? int(list->size()) : *sel_cels.rbegin() + 1;
    // insert_cels checks this too, but without a return here the message below would replace its
    // error and claim that cels were added.
    if (track_locked()) {
        set_status(LOCKED, true);
        return;
    }
    insert_cels(at, cels, ids.size() == 1 ? "Add cel" : "Add cels");
    set_status("Added " + count_cels(ids.size()) + " to \"" +
               cur_anim()->tracks[size_t(sel_track)].name + "\"");
}

void App::delete_selected_cels() {
    auto* cels = cur_cels();
    if (!cels || sel_cels.empty()) return;
    if (track_locked()) {
        set_status(LOCKED, true);
        return;
    }
    edit_anim(sel_cels.size() == 1 ? "Delete cel" : "Delete cels", 0, -1);
    cels = cur_cels();
    int lowest = *sel_cels.begin();
    // Goes from the highest index down, because erasing a cel shifts those after it. With 1 and 3
    // selected, erasing 1 first would turn 3 into 2.
    for (auto it = sel_cels.rbegin(); it != sel_cels.rend(); ++it)
        if (*it >= 0 && *it < int(cels->size())) cels->erase(cels->begin() + *it);
    sel_cels.clear();
    // Selects the cel that moved into the gap, or the new last one: deleting 3 and 4 of five cels
    // leaves three and selects 2. An emptied track gives -1.
    sel_cel = std::min(lowest, int(cels->size()) - 1);
    if (sel_cel >= 0) sel_cels.insert(sel_cel);
    clamp_selection();
}

void App::copy_cels(bool cut) {
    auto* cels = cur_cels();
    if (!cels || sel_cels.empty()) return;
    clipboard = {};
    for (int i : sel_cels)
        if (i >= 0 && i < int(cels->size())) clipboard.cels.push_back((*cels)[size_t(i)]);
    // Clearing ids the project does not know guarantees that the lookup on the following line
    // finds an image to copy. The images travel with the cels so that paste_cels can match or add
    // them in another project.
    for (Cel& c : clipboard.cels)
        if (c.image != 0 && !project.image(c.image)) c.image = 0;  // it shows nothing
    for (int id : clipboard.ids()) clipboard.images.push_back(*project.image(id));
    set_status(count_cels(clipboard.cels.size()) + (cut ? " cut" : " copied"));
    // Runs after the status is set, so that on a locked track the error replaces the "cut"
    // message. The cels are on the clipboard even then.
    if (cut) delete_selected_cels();
}

void App::reverse_cels() {
    auto* cels = cur_cels();
    if (!cels || cels->size() < 2) return;
    edit_anim("Reverse cels", 0, -1);
    cels = cur_cels();
    std::vector<int> pos;
    for (int i : sel_cels)
        if (i >= 0 && i < int(cels->size())) pos.push_back(i);
    // Two or more selected cels trade places among their own positions and the rest stay put: A B
    // C D E with 0, 2 and 3 selected becomes D B C A E. With fewer selected, the whole track is
    // reversed.
    if (pos.size() > 1) {
        for (size_t a = 0, b = pos.size() - 1; a < b; ++a, --b)
            std::swap((*cels)[size_t(pos[a])], (*cels)[size_t(pos[b])]);
    } else {
        std::reverse(cels->begin(), cels->end());
    }
    set_status("Reversed the order of the cels");
}

namespace {

// The part of a step `d` that keeps every one of `values` inside +-NUMBER_LIMIT, so a group
// moves together and stops as one at the limit.
int step_within(std::vector<int> const& values, int d) {
    s64 lo = s64(d), hi = s64(d);
    for (int v : values) {
        lo = std::max<s64>(lo, s64(-NUMBER_LIMIT) - v);
        hi = std::min<s64>(hi, s64(NUMBER_LIMIT) - v);
    }
    return lo > hi ? 0 : int(d < 0 ? lo : hi);
}

}  // namespace

void App::nudge(int dx, int dy) {
    if (!cur_cels() || !cur_cel()) return;
    if (track_locked()) {
        set_status(LOCKED, true);
        return;
    }
    // Part of the merge key, so that nudges on different tracks or directions do not share a step.
    // Animation 1, direction 2 and track 3 give 0x102030000. The constants mixed in below keep
    // points, boxes and cels apart.
    u64 base = (u64(u32(sel_anim)) << 32) ^ (u64(u32(sel_dir)) << 24) ^ (u64(u32(sel_track)) << 16);
    Cel const* cel = cur_cel();
    // A point or box moves only while its own tool is active and one is selected. In any other
    // case the selected cels move.
    enum { CELS, POINT, BOX } what = CELS;
    if (tool == Tool::points && sel_point >= 0 && sel_point < int(cel->points.size()))
        what = POINT;
    else if (tool == Tool::boxes && sel_box >= 0 && sel_box < int(cel->boxes.size()))
        what = BOX;
    // The (x, y) places that move: the selected point, box or cels.
    auto places = [&] {
        // Collects pointers into the project, so the result is good only until the data changes.
        // It is called once to read the values and again after edit_anim to write them.
        std::vector<std::pair<int*, int*>> out;
        Cel* c = cur_cel();
        if (what == POINT) {
            out.emplace_back(&c->points[size_t(sel_point)].x, &c->points[size_t(sel_point)].y);
        } else if (what == BOX) {
            out.emplace_back(&c->boxes[size_t(sel_box)].x, &c->boxes[size_t(sel_box)].y);
        } else {
            auto& cels = *cur_cels();
            for (int i : sel_cels)
                if (i >= 0 && i < int(cels.size())) out.emplace_back(&cels[size_t(i)].x, &cels[size_t(i)].y);
        }
        return out;
    };
    std::vector<int> xs, ys;
    for (auto [x, y] : places()) {
        xs.push_back(*x);
        ys.push_back(*y);
    }
    dx = step_within(xs, dx);
    dy = step_within(ys, dy);
    if (dx == 0 && dy == 0) {
        set_status("Offsets stay within " + std::to_string(-NUMBER_LIMIT) + " and " + std::to_string(NUMBER_LIMIT),
                   true);
        return;
    }
    if (what == POINT)
        edit_anim("Move point", base ^ 0x6E75646764ull, -1);
    else if (what == BOX)
        edit_anim("Move box", base ^ 0x6E75646767ull, -1);
    else
        edit_anim("Move cel", base ^ 0x6E75646766ull, -1);
    for (auto [x, y] : places()) {
        *x += dx;
        *y += dy;
    }
    Cel const* c = cur_cel();
    if (what == CELS) set_status("Offset " + std::to_string(c->x) + ", " + std::to_string(c->y));
}

void App::set_cel_ticks(int ticks) {
    auto* cels = cur_cels();
    if (!cels || sel_cels.empty()) return;
    // A cel lasts at least one tick. Clamping comes before the comparison, so asking for 0 on cels
    // that already last 1 counts as no change.
    ticks = std::clamp(ticks, 1, MAX_TICKS);
    bool change = false;
    for (int i : sel_cels)
        if (i >= 0 && i < int(cels->size()) && (*cels)[size_t(i)].ticks != ticks) change = true;
    if (!change) return;  // no step, so the redo stack survives a no-op
    edit_anim("Set duration", 0, -1);
    cels = cur_cels();
    for (int i : sel_cels)
        if (i >= 0 && i < int(cels->size())) (*cels)[size_t(i)].ticks = ticks;
}

void App::flip_cels(bool h, bool v) {
    auto* cels = cur_cels();
    if (!cels || sel_cels.empty()) return;
    edit_anim(h ? "Flip horizontally" : "Flip vertically", 0, -1);
    cels = cur_cels();
    for (int i : sel_cels)
        if (i >= 0 && i < int(cels->size())) {
            Cel& c = (*cels)[size_t(i)];
            // Each cel is toggled rather than set, so a mixed selection stays mixed with the
            // states exchanged, and flipping twice restores it.
            if (h) c.flip_h = !c.flip_h;
            if (v) c.flip_v = !c.flip_v;
        }
}

}  // namespace anim
