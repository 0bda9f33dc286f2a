// What the exports, the alignment check and the canvas derive from an animation: frame start
// ticks, events, covered area and composed frames; the alignment check; sprite-sheet and atlas
// export. Image pixels come only through a fetch function, so nothing here reads files itself.
#pragma once

#include "animator/animdoc.h"
#include "animator/animimage.h"
#include "animator/manifest.h"
#include "board/types.h"

#include <functional>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace anim {

// Gives a project image's pixels and pivot; false when no image has the id or it cannot be
// read. Pixels of width or height 0 count as no picture.
using FetchFn = std::function<bool(int id, Rgba& pixels, int& pivot_x, int& pivot_y)>;

// ---- Frame timing and composition ----

// The ticks where any considered track (every track with hidden_too, else the shown ones)
// starts a cel, ascending and below the end, followed by the end tick (the longest considered
// track). n + 1 entries describe n frames; {0} for no frame or an invalid direction.
std::vector<int> frame_starts(Animation const& anim, int dir, bool hidden_too);
// The events of the cels of every track (hidden ones too) that start exactly at `tick`, in track
// order, joined by ",".
std::string events_at(Animation const& anim, int dir, int tick);
// The union of the visible pixels of every cel of the direction, in animation coordinates;
// {0, 0, 0, 0} when there are none. Each image is fetched once per call.
Rect anim_bounds(Animation const& anim, int dir, FetchFn const& fetch, bool hidden_too);
// Draws the frame showing at `tick` into `target` with the animation's origin at (ox, oy),
// first track at the back; the target is neither cleared nor resized.
void render_frame(Rgba& target, int ox, int oy, Animation const& anim, int dir, int tick,
                  FetchFn const& fetch, bool hidden_too);
// Where the opaque `bounds` of a w x h image with pivot (px, py) lie in animation coordinates
// when `cel` shows it, mirrored with the cel's flips.
Rect placed_bounds(Cel const& cel, int w, int h, int px, int py, Rect const& bounds);
// The name with every byte other than ASCII letters, digits, '-', '.' and bytes of 0x80 and
// above turned into '_'; "unnamed" in place of "", "." and "..".
std::string file_safe(std::string const& name);

// ---- Alignment check ----

// What the check needs of one project image; all zero for an unknown id.
struct ImageInfo {
    bool ok = false;  // the pixels could be obtained
    u64 hash = 0;     // pixel_hash of the whole image
    int w = 0;
    int h = 0;
    int pivot_x = 0;
    int pivot_y = 0;
    Rect bounds;      // opaque_bounds of the whole image
};

// One place where a track repeats its picture while a track drawn over it does not.
struct AlignIssue {
    int anim = 0;
    int dir = 0;
    int track = 0;         // shows the same picture at the same place at both ticks
    int other_track = 0;   // a later track that looks different at tick_b
    int tick_a = 0;
    int tick_b = 0;
    int cel_a = -1;        // other_track's cel at tick_a, -1 for none
    int cel_b = -1;        // other_track's cel at tick_b, -1 for none
    int dx = 0;            // other_track's picture at tick_b against tick_a; 0 unless both show one
    int dy = 0;
    bool same_picture = false;  // both show a picture and the pictures hash equal
    std::string text;
};

// What the check is told of the images.
using InfoFn = std::function<ImageInfo(int id)>;

// A finding as the canvas marks it at one of its two frame starts.
struct AlignMark {
    int dir = 0;
    int tick = 0;          // the frame start it is marked at: the finding's tick_a or tick_b
    int other_track = 0;   // the track that differs
    int other_tick = 0;    // the finding's other tick
};

// The findings of a check, however many it finds: every one counted, the first `keep` kept
// whole (with their texts). With `per_frame` above 0, also the first `per_frame` findings at
// each frame start as marks, with the number of all findings there (the canvas), and every cel
// a finding names (the timeline). Besides the kept findings it holds a few bytes per frame start
// with findings and a bit per cel, however many findings there are.
class AlignFindings {
public:
    explicit AlignFindings(size_t keep = SIZE_MAX, size_t per_frame = 0);

    // The first findings in check order, at most `keep`.
    std::vector<AlignIssue> const& first() const { return first_; }
    // Hands the first findings over, leaving none.
    std::vector<AlignIssue> take_first() { return std::move(first_); }
    u64 count() const { return count_; }
    // The marks at frame start `tick` of direction `dir`, in check order; `all`, when given, is
    // told how many findings are at that frame start.
    std::span<AlignMark const> marks_at(int dir, int tick, u64* all = nullptr) const;
    // True when a finding names cel `cel` of track `track` in direction `dir` (as its cel_a or
    // cel_b of other_track).
    bool names_cel(int dir, int track, int cel) const;

    // How a check fills it: clear; per direction, begin_dir with the number of cels of each of
    // its tracks; add for each finding in check order; finish once all are added.
    void clear();
    void begin_dir(int dir, std::vector<size_t> const& cels);
    // Counts finding `f` (its text is not looked at); the copy kept, for the check to give it its
    // text, or null.
    AlignIssue* add(AlignIssue const& f);
    // True while add keeps the findings it is given.
    bool keeps_more() const { return first_.size() < keep_; }
    // Counts a finding that is not kept, by what the marks need of it.
    void note(int dir, int other_track, int tick_a, int cel_a, int tick_b, int cel_b);
    void finish();
    // Or, for a check that counts its findings itself: after clear and begin_dir, set_counts with
    // their number and their number at each frame start (by direction << 32 | frame start),
    // name_cel for each cel they name, and front for the findings in check order while
    // wants_front (the first findings and the marks are not all there yet); then finish.
    void set_counts(u64 count, std::unordered_map<u64, u64> const& at_frame);
    void name_cel(int dir, int track, int cel);
    bool wants_front() const { return first_.size() < std::min<u64>(keep_, count_) || incomplete_ > 0; }
    AlignIssue* front(AlignIssue const& f);

private:
    u64& at_frame(u64 key);

    size_t keep_, per_frame_;
    std::vector<AlignIssue> first_;
    u64 count_ = 0;
    std::unordered_map<u64, u64> at_frame_;           // findings by direction and frame start
    struct Cached {
        u64 key = 0;
        u64* count = nullptr;
    };
    std::array<Cached, 2> cached_{};                  // the last two of them used
    std::unordered_map<u64, u64> marked_;             // marks by frame start, for front
    u64 incomplete_ = 0;                              // frame starts front has not marked fully
    std::vector<AlignMark> marks_;                    // by direction and frame start once finished
    // Per direction: where each track's cels begin in `named` (then the end), and per cel
    // whether a finding names it.
    struct Cels {
        std::vector<size_t> start;
        std::vector<u8> named;
    };
    std::vector<Cels> cels_;
};

// The check compares, in each direction, every two tracks that both show a picture somewhere:
// the cels of the lower one with those of the one drawn over it. Its work is counted as the sum,
// over those pairs, of the two tracks' cel counts; an animation whose check would pass this many
// is not checked (it would cost memory and time beyond what an editor can give to one check).
inline constexpr u64 ALIGN_CHECK_LIMIT = 8'000'000;
// The work of the check of animation `anim` (0 for an invalid index), as counted above.
u64 alignment_work(Project const& project, int anim, InfoFn const& info);
// Why an animation's check is left out: "more than N cels of pairs of tracks to compare".
std::string alignment_left_out_reason();

// Every finding of animation `anim`, by direction, repeating track, place, later track, look.
// `info` is asked at most once per image id; no findings for an invalid index. No findings
// either for an animation whose work passes ALIGN_CHECK_LIMIT: then `left_out` is set.
std::vector<AlignIssue> check_alignment(Project const& project, int anim, InfoFn const& info,
                                        bool* left_out = nullptr);
// The same findings added to `into` (which is finished, not cleared).
void check_alignment(Project const& project, int anim, InfoFn const& info, AlignFindings& into,
                     bool* left_out = nullptr);

// The check of every animation of a project, done a step at a time so that an editor can spread
// it over its frames. It checks the project it is given at the start (a copy of the document,
// which may change meanwhile); the findings are those of check_alignment of each animation in
// turn, in one AlignFindings, with the number each animation found.
class AlignmentRun {
public:
    AlignmentRun();
    ~AlignmentRun();
    AlignmentRun(AlignmentRun const&) = delete;
    AlignmentRun& operator=(AlignmentRun const&) = delete;

    // Starts the check of `project`, keeping its first `keep` findings whole.
    void start(Project project, size_t keep);
    // Checks on, `info` telling of the images: at least `min_work` of work, then until `max_work`
    // or until `enough` says so (it is asked every few thousand of work), whichever comes first;
    // the work is counted as the check's (cels of pairs of tracks compared) plus the cels read. A
    // pair of tracks is never cut in two. True once every animation is checked (and when nothing
    // runs).
    bool step(InfoFn const& info, u64 min_work, u64 max_work, std::function<bool()> const& enough = {});
    // Forgets the check and what it found.
    void clear();
    bool running() const;
    // The animation being checked, and how many there are (0 when nothing was started).
    int animation() const;
    int animations() const;
    AlignFindings const& findings() const;
    // The number of findings of each animation checked so far, in list order.
    std::vector<u64> const& counts() const;
    // The animations left out (ALIGN_CHECK_LIMIT), in list order.
    std::vector<int> const& left_out() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The alignment check of one animation kept from one edit to the next: update compares the
// animation with the one it saw last and compares again only the pairs of tracks of which one
// changed (its cels, or the images they show), so an edit costs one pass over the cels of the
// edited track and of the tracks it is compared with (plus one comparison pass over the cels)
// and one pass over the places it keeps. A change of a duration also makes again the frame
// starts from that cel on. Its findings are check_alignment's, kept as its AlignFindings keeps
// them (`keep` whole, `per_frame` marks at a frame start). It keeps the places of the pairs of
// tracks with findings, a few bytes each, while there are ALIGN_KEPT_LOOKS places and looks of
// them at most; an animation with more is compared whole at every update.
inline constexpr size_t ALIGN_KEPT_LOOKS = size_t(1) << 22;
class AlignmentCheck {
public:
    // `kept_looks`: the bound of the places and looks kept between updates.
    explicit AlignmentCheck(size_t keep = SIZE_MAX, size_t per_frame = 0, size_t kept_looks = ALIGN_KEPT_LOOKS);
    ~AlignmentCheck();
    AlignmentCheck(AlignmentCheck const&) = delete;
    AlignmentCheck& operator=(AlignmentCheck const&) = delete;

    // The first findings of animation `anim` of `project` as it is now. `info` is asked for
    // every image it has not seen and once more for every image it has (to see what changed).
    std::vector<AlignIssue> const& update(Project const& project, int anim, InfoFn const& info);
    // All that the last update found.
    AlignFindings const& findings() const { return findings_; }
    // Forgets what was kept: the next update checks the animation whole.
    void clear();
    // True when the last update left the check out (ALIGN_CHECK_LIMIT); it found nothing then.
    bool left_out() const { return left_out_; }
    // True when the last update kept the places of the pairs for the next one.
    bool keeps_places() const;

    // The timing the check keeps of the animation of the last update, as that update saw it, so
    // that the panels need not go over the cels: true when it holds that of animation `anim`
    // (not after an update that checked the animation whole).
    bool holds(int anim) const;
    // The answers of Animation::length, the size of a track's cel list, cel_at and cel_start,
    // and the largest frame start (every track, hidden ones too) at or before `tick` (-1 when
    // none), for what holds() holds: a direction or track out of range gives 0, 0, -1, 0, -1.
    int length(int dir) const;
    int cel_count(int dir, int track) const;
    int cel_at(int dir, int track, int tick, int* start) const;
    int cel_start(int dir, int track, int i) const;
    int frame_at(int dir, int tick) const;

private:
    struct State;
    std::unique_ptr<State> state_;
    AlignFindings findings_;
    size_t kept_looks_;
    bool left_out_ = false;
};

// ---- Sprite-sheet export ----

// Why the image with that id cannot be drawn (its fetch failed), as the reports name it.
using ReasonFn = std::function<std::string(int id)>;

// What an export did besides its report text.
struct ExportNotes {
    int written = 0;                    // sheets (or atlas pages) written
    std::vector<std::string> left_out;  // animations not exported, each with the reason
    int without_cels = 0;               // how many of those were left out for having no cels
    std::vector<std::string> undrawn;   // what is missing from a file written, and why
    std::vector<std::string> removed;   // files of an earlier export that this one superseded
    std::vector<std::string> left;      // files of the pages' naming left in place, and why
    // Files that no index here proves this export's own: the export wrote nothing and its error
    // is the question to ask ("The export would replace 2 files that no export here wrote: ...").
    // Run again with them in ExportRun::replace, it replaces them while they are as marked.
    std::vector<FileMark> ask;
    // What no index in the folder lists once the export is over (Manifest::unlisted): for the
    // next export's ExportRun::unlisted.
    std::vector<FileMark> unlisted;
};

struct SheetOptions {
    int layout = 1;          // 0 one strip, 1 a row per direction, 2 a grid (any other value)
    int columns = 8;         // grid columns
    int padding = 1;         // transparent pixels around the picture area of every cell
    bool all_dirs = true;    // every direction with cels; else only `dir`
    int dir = 0;             // clamped to the animation's directions
    bool hidden_too = false; // hidden tracks are timed and drawn too
};

// One PNG per animation of `anims` (invalid indices passed over) and the index `index_name`,
// all written to `folder` + file name; every file is named before the first is written, no two
// alike (a sheet whose name the index, an earlier sheet of this export or a sheet the index
// keeps has, ignoring ASCII case, takes the next free "_N"; a name is cut so that it takes at
// most 255 bytes with its number and ".png"). Report lines are appended; true when at least one
// sheet and the index were written. An animation without cels, too large for a sheet, longer
// than INT_MAX ticks or with no image that can be drawn is skipped with a report line, which
// `notes` also receives; a sheet that lacks some of its images is written with a line naming
// them and why (`why`). What may stand at the names it writes, and what it writes over, is the
// Manifest's (`keep`, `run`): a refusal fails the whole export before anything is written, a
// question is ExportNotes::ask. The index keeps the sheets of the earlier index of this project
// at `index_name` not exported this time while their files are as it lists them and the project
// has their animation, in project order. When a write fails after files were written, the
// index lists what was written; when the index cannot be written, the files the export created
// are removed again.
bool export_sheets(Project const& project, std::vector<int> const& anims, FetchFn const& fetch,
                   SheetOptions const& options, std::string const& folder,
                   std::string const& index_name, std::string& report, std::string& error,
                   ExportNotes* notes = nullptr, KeepFn const& keep = {}, ReasonFn const& why = {},
                   ExportRun const& run = {});

// ---- Atlas export ----

struct AtlasOptions {
    int max_page = 1024;     // largest page width and height
    int padding = 1;         // free pixels between packed images
    bool trim = true;        // cut transparent borders off before packing
    bool all_images = false; // also pack images no cel shows
};

// Packs the images the animations use onto pages `name`_N.png and writes the index
// `name`.atlas with their places and every animation. Report lines are appended; true when
// every page and the index were written. An image that cannot be drawn is an empty sprite,
// named with the reason in the report and `notes`; when no image can be drawn nothing is
// written. `keep`, `why` and `run` as for the sheets, with `name`.atlas as the index. Once all is
// written, the pages past this export's last that the earlier index of this project lists are
// removed while they are as it lists them, except those `keep` holds (the new index lists those
// still); nothing else is removed. The report names what was removed and what was left of the
// pages' naming. When a page cannot be written after others were, the index holds no records
// but lists the files written.
bool export_atlas(Project const& project, FetchFn const& fetch, AtlasOptions const& options,
                  std::string const& folder, std::string const& name, std::string& report,
                  std::string& error, ExportNotes* notes = nullptr, KeepFn const& keep = {},
                  ReasonFn const& why = {}, ExportRun const& run = {});

}  // namespace anim
