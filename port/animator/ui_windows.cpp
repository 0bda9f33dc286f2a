// The floating tool windows: alignment check, ROM browser, sprite-sheet slicer, export, help
// and the dropped-files popup.
#include "animator/animator.h"
#include "game/docview.h"
#include "game/number_fields.h"
#include "game/uiscale.h"
#include "game/window_place.h"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace anim {

namespace {

// Draws the animator's floating windows with immediate-mode ImGui calls and carries out what their
// buttons ask for. The window functions are meant to run every frame: they submit their widgets
// from the fields of App, and a click changes those fields or calls a helper that edits the
// project, selects the result and sets the status line. The alignment check is spread over many
// frames, while slicing, importing and exporting finish inside the call that starts them. Widths
// written as numbers are multiplied by fs(), the font size over 13, so a 26 pixel font doubles
// them.
float fs() { return ImGui::GetFontSize() / 13.0f; }

// First-use placement shared by the tool windows: centred in the work area.
void centre_next_window(float w, float h) {
    ImGuiViewport const* vp = ImGui::GetMainViewport();
    // The middle of the work area, the part of the viewport that menu and status bars leave free.
    ImVec2 c(vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + vp->WorkSize.y * 0.5f);
    // The pivot (0.5, 0.5) puts the window's middle on c instead of its top left corner.
    // FirstUseEver makes this a default only: once ImGui knows a place for the window, that one
    // stays.
    ImGui::SetNextWindowPos(c, ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
    // The size is capped at 95% of the work area: 700 asked for in an area 600 wide gives 570.
    ImGui::SetNextWindowSize(ImVec2(std::min(w, vp->WorkSize.x * 0.95f), std::min(h, vp->WorkSize.y * 0.95f)),
                             ImGuiCond_FirstUseEver);
}

// Copies text into a fixed field buffer, cutting what does not fit, and always ends it with a
// zero. With size 8, a text of 10 bytes leaves its first 7 and the zero. The size must be at least
// 1, because size - 1 is unsigned and would wrap.
void copy_buf(char* buf, size_t size, std::string const& text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
}

// Only the squares inside the draw list's clip rectangle are drawn: a zoomed sheet can be far
// larger than the window.
void fill_checker(ImDrawList* dl, ImVec2 p0, ImVec2 p1, float sq, ImU32 a, ImU32 b) {
    // The true intersects p0..p1 with the clip rectangle already in force, so c0..c1 below is the
    // part of the area that can really be seen.
    dl->PushClipRect(p0, p1, true);
    ImVec2 const c0 = dl->GetClipRectMin(), c1 = dl->GetClipRectMax();
    // One rectangle lays down colour a for the whole visible part, and the loops then add just the
    // squares of colour b.
    if (c0.x < c1.x && c0.y < c1.y) dl->AddRectFilled(c0, c1, a);
    // Squares under 2 pixels are not drawn and the area stays plain a. This also bounds how many
    // rectangles one call can add.
    if (sq >= 2) {
        // Rows are counted from p0, not from the visible edge. With p0.y 0, squares of 10 and a
        // visible part from 25 to 47, r0 is 2 and r1 is 5, so rows 2, 3 and 4 are drawn.
        int const r0 = std::max(0, int((c0.y - p0.y) / sq)), r1 = int(std::ceil((c1.y - p0.y) / sq));
        int const k0 = std::max(0, int((c0.x - p0.x) / sq) - 1), k1 = int(std::ceil((c1.x - p0.x) / sq));
        for (int row = r0; row < r1; ++row) {
            float const y = p0.y + float(row) * sq;
            // The start is moved up by one when k0 + row is odd, so that k + row is even for every
            // square drawn. With k0 3, row 2 starts at 4 and row 3 at 3. As the parity hangs on
            // p0, the pattern moves with the content when it scrolls.
            for (int k = k0 + ((k0 + row) & 1); k < k1; k += 2) {
                float const x = p0.x + float(k) * sq;
                dl->AddRectFilled(ImVec2(x, y), ImVec2(x + sq, y + sq), b);
            }
        }
    }
    dl->PopClipRect();
}

// A number field of width w with the limits lo and hi. The label serves both as the widget's ImGui
// id and as the name given to note_item(), so it must be unique within its window.
void int_field(App& app, char const* label, int& v, int lo, int hi, float w) {
    ImGui::SetNextItemWidth(w);
    input_int(label, &v, lo, hi);
    app.note_item(label);
}

}  // namespace

// ---- Alignment check ----

void App::run_full_check() {
    // The old findings have to go before the first step: advance_full_check() appends from
    // check_issues.size() onwards, so leftovers would hide the first findings of the new run.
    check_issues.clear();
    check_left_out.clear();
    check_run.clear();
    // The check reads a copy of the project, made a few animations a frame and made again when
    // the document changes meanwhile.
    restart_check_copy();
    check_copying = true;
    // The first share of the work is done right here, so a small project can have its result in
    // the same frame as the click.
    advance_full_check();
    check_started = true;
}

void App::restart_check_copy() {
    // The images are copied in one go, but the animations start empty and are added one by one by
    // advance_full_check(). The stamp records which state of the document the copy belongs to.
    check_copy = Project{};
    check_copy.images = project.images;
    check_copy_stamp = change_count;
}

// Does one frame's share of the check. It first copies animations until the copy is complete, then
// hands the copy to check_run and steps that. Both stages share one time limit, and the status
// line is written only in the call that finishes the run.
void App::advance_full_check() {
    if (!full_check_running()) return;
    using clock = std::chrono::steady_clock;
    // The time the rest of the program took in the last frame: the whole frame less the check's
    // own part. Without the subtraction a long step would lengthen the frame and so earn itself a
    // longer step next time.
    double const rest = double(ImGui::GetIO().DeltaTime) - check_step_time;
    // Half of that time goes to the check, within the two limits. A 20 ms frame of which the check
    // took 4 ms leaves 16, so 8 ms is asked for before clamping.
    double const time = std::clamp(rest / 2, CHECK_FRAME_TIME, CHECK_FRAME_TIME_SLOW);
    auto const start = clock::now();
    auto const until = start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(time));
    auto const enough = [&] { return clock::now() >= until; };
    if (check_copying) {
        // An edit during the copying would leave a copy with some animations from before it and
        // some from after, so copying starts over. Once check_run owns the copy, edits no longer
        // disturb the run.
        if (check_copy_stamp != change_count) restart_check_copy();
        // The time is tested after the body, so at least one animation is copied per call and the
        // copying moves on even when the limit is already used up.
        do {
            // Tested before copying, so a project without animations starts its run at once (0 ==
            // 0) and the index used further down stays in range.
            if (check_copy.animations.size() == project.animations.size()) {
                check_run.start(std::move(check_copy), CHECK_LISTED);
                // A moved-from Project has no state to rely on, so a fresh one takes its place.
                check_copy = Project{};
                check_copying = false;
                break;
            }
            // The number already copied is also the index of the next one: with 3 in the copy,
            // animation 3 is added.
            check_copy.animations.push_back(project.animations[check_copy.animations.size()]);
        } while (!enough());
    }
    // Nothing is stepped while copying goes on, but when the copy was completed just above, the
    // remaining time of this frame is already used for checking.
    bool const done = !check_copying && check_run.step([this](int id) { return image_info(id); }, CHECK_FRAME_MIN_WORK,
                                                       CHECK_FRAME_WORK, enough);
    // Measured over copying and checking together, for the subtraction at the top of the next
    // call.
    check_step_time = std::chrono::duration<double>(clock::now() - start).count();
    std::vector<AlignIssue> const& first = check_run.findings().first();
    // Only the new tail is appended: with 40 findings here and 43 in the run, the last 3 are
    // added. This relies on the run's list only growing and keeping its order.
    check_issues.insert(check_issues.end(), first.begin() + long(check_issues.size()), first.end());
    check_left_out = check_run.left_out();
    if (!done) return;
    // count() covers all the findings, also those past the CHECK_LISTED that first() keeps, so the
    // status gives the true total.
    u64 const found = check_run.findings().count();
    std::string const left_out = check_left_out.empty()
                                     ? ""
                                     : "; " + std::to_string(check_left_out.size()) + " animation(s) left out (" +
                                           alignment_left_out_reason() + ")";
    // "Every animation's tracks match" may be said only when nothing was left out; the second case
    // makes the weaker statement. In the last case the status is flagged only if animations were
    // left out, not for the findings themselves.
    if (found == 0 && check_left_out.empty())
        set_status("Alignment check: every animation's tracks match");
    else if (found == 0)
        set_status("Alignment check: no place where tracks do not match" + left_out, true);
    else
        set_status("Alignment check: " + std::to_string(found) + " place(s) where tracks do not match" + left_out,
                   !left_out.empty());
}

// Lists the indexes of the animations whose estimated work is above ALIGN_CHECK_LIMIT. It
// estimates the live project directly and does not touch a check that is running; an animation
// exactly at the limit is not listed.
std::vector<int> App::align_left_out() {
    std::vector<int> out;
    auto info = [this](int id) { return image_info(id); };
    for (int i = 0; i < int(project.animations.size()); ++i)
        if (alignment_work(project, i, info) > ALIGN_CHECK_LIMIT) out.push_back(i);
    return out;
}

// Shows the state of the check, running or finished. The findings carry indexes from the copy that
// was checked, while the names come from the project as it is now, so an index is tested against
// the current number of animations before it is used.
void App::ui_check() {
    if (!show_check) return;
    centre_next_window(700 * fs(), 480 * fs());
    if (ImGui::Begin("Alignment check###check", &show_check, ImGuiWindowFlags_NoCollapse)) {
        keep_inside();
        ImGui::TextWrapped(
            "Where a track shows the same picture at the same place twice (e.g. the skater's body), the tracks "
            "drawn over it (the helmet) should be the same too. These are the places where they are not.");
        if (ImGui::Button("Check again")) run_full_check();
        bool const running = full_check_running();
        if (running) {
            ImGui::SameLine();
            // While the copy is being made check_run has not started, so the text stands at 1 of
            // the project's count. After that the run supplies both numbers, its zero-based
            // position plus one.
            ImGui::Text("Checking animation %d of %d...", check_copying ? 1 : check_run.animation() + 1,
                        check_copying ? int(project.animations.size()) : check_run.animations());
            note_item("check/running");
        }
        ImGui::Separator();
        ImGui::BeginChild("issues");
        // An animation removed since the check can leave an index past the end, and such an index
        // is passed over.
        for (int i : check_left_out)
            if (i >= 0 && i < int(project.animations.size()))
                ImGui::TextColored(ImVec4(1.0f, 0.65f, 0.25f, 1.0f), "%s: left out, %s.",
                                   project.animations[size_t(i)].name.c_str(), alignment_left_out_reason().c_str());
        // Held back while the check runs, when an empty list means only that nothing has been
        // found yet.
        if (check_issues.empty() && !running)
            ImGui::TextDisabled("%s", check_left_out.empty() ? "No problems found." : "No problems found in the animations checked.");
        // The findings come animation by animation, so those of animations that are still there
        // are the first ones; the check keeps CHECK_LISTED of them and counts the rest.
        int const anims = int(project.animations.size());
        // A binary search for the first finding whose animation is gone, which works because the
        // findings are in order of animation. Findings for animations 0, 0, 2 and 5 in a project
        // that now has 3 give valid = 3.
        size_t const valid = size_t(std::partition_point(check_issues.begin(), check_issues.end(),
                                                         [&](AlignIssue const& f) { return f.anim < anims; }) -
                                    check_issues.begin());
        // All the findings of the animations that are still there: those of the animations
        // checked, and so far those of the one being checked.
        std::vector<u64> const& counts = check_run.counts();
        u64 all = check_run.findings().count(), counted = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            // counts holds one total per animation already finished. The sum goes into counted,
            // and the totals of animations past the end come off all.
            counted += counts[i];
            if (i >= size_t(anims)) all -= counts[i];
        }
        if (counts.size() >= size_t(anims)) all -= check_run.findings().count() - counted;
        int prev = -1;
        for (int i = 0; i < int(std::min(valid, CHECK_LISTED)); ++i) {
            AlignIssue const& f = check_issues[size_t(i)];
            if (f.anim < 0) continue;
            // A heading is drawn whenever the animation changes. One heading per animation is
            // enough because its findings stand together.
            if (f.anim != prev) ImGui::SeparatorText(project.animations[f.anim].name.c_str());
            prev = f.anim;
            // Every row has a button called "Go", so the row number has to make their ids differ.
            ImGui::PushID(i);
            if (ImGui::SmallButton("Go")) {
                // The animation is selected first, since the direction and the track are indexes
                // inside it. clamp_selection() follows because the project may have lost that
                // direction or track since the check.
                select_anim(f.anim);
                sel_dir = f.dir;
                sel_track = f.other_track;
                clamp_selection();
                set_tick(f.tick_a, true);
                // Playback is stopped so that the playhead stays on the tick of the finding.
                playing = false;
                scroll_to_tick = true;
                left_tab_request = 0;
            }
            ImGui::SameLine();
            ImGui::TextWrapped("%s", f.text.c_str());
            ImGui::PopID();
        }
        size_t const listed = std::min(valid, CHECK_LISTED);
        // all counts the findings that still apply and listed the rows shown above, so the
        // difference is what the reader cannot see here.
        if (all > listed) {
            ImGui::Separator();
            ImGui::TextColored(ImVec4(1.0f, 0.65f, 0.25f, 1.0f), "%llu more place(s) not listed.",
                               (unsigned long long)(all - listed));
            note_item("check/not_listed");
        }
        ImGui::EndChild();
    }
    // End() is outside the if because ImGui wants it after every Begin(), also when Begin()
    // returned false for a collapsed window.
    ImGui::End();
}

// ---- ROM browser ----

void rom_list_click(std::set<int>& selection, int& anchor, std::vector<int> const& filtered, int i, bool ctrl,
                    bool shift) {
    // Shift selects the entries between the anchor and the clicked one in the order of the
    // filtered list, whichever comes first. With filtered {2, 5, 9, 12}, anchor 9 and a click on
    // 2, the entries 2, 5 and 9 are added. The anchor stays, so the next Shift+click measures from
    // the same entry. Without an anchor the click counts as a Ctrl or plain one.
    if (shift && anchor >= 0) {
        auto a = std::find(filtered.begin(), filtered.end(), anchor);
        auto b = std::find(filtered.begin(), filtered.end(), i);
        // If the filter hides the anchor there is no range to measure, and the selection is left
        // as it is.
        if (a != filtered.end() && b != filtered.end()) {
            if (a > b) std::swap(a, b);
            selection.insert(a, b + 1);
        }
    } else if (ctrl) {
        // erase() returns how many it removed, so 0 means the entry was not selected and has to be
        // inserted: a toggle in one line.
        if (!selection.erase(i)) selection.insert(i);
        anchor = i;
    } else {
        selection = {i};
        anchor = i;
    }
}

namespace {

// Turns a choice of the palette combo into a kind and an index: 0 to 3 give kind 0, 4 to 7 kind 1,
// and 8 kind 2. Choice 6 becomes kind 1, index 2. The choice -1, "as in the game", yields kind 0,
// index 0, which has no effect by itself because the callers treat negative choices separately.
RomPalette choice_palette(int c) {
    RomPalette p;
    if (c >= 8) {
        p.kind = 2;
        p.index = 0;
    } else if (c >= 4) {
        p.kind = 1;
        p.index = u8(c - 4);
    } else {
        p.kind = 0;
        p.index = u8(std::max(c, 0));
    }
    return p;
}

// Indexed by the choice plus one, as the choices begin at -1: choice 6 is CHOICE_NAME[7], "screen
// 2". The order must stay in step with the ranges in choice_palette().
char const* const CHOICE_NAME[10] = {"as in the game", "play 0",   "play 1",   "play 2",   "play 3",
                                     "screen 0",       "screen 1", "screen 2", "screen 3", "player 2"};

}  // namespace

// Picks the step to show at t seconds, at 60 ticks a second and step ticks per step, starting over
// at the end. At t = 1.5 with step 8 and count 6, 90 / 8 gives 11, and 11 % 6 is 5. An empty list
// gives 0, so callers must still check that there is a step to show.
int rom_preview_index(double t, int step, int count) {
    if (count <= 0) return 0;
    // The division is cut down to a long long before the remainder, so that a clock that has run
    // for long does not overflow an int.
    return int(static_cast<long long>(t * 60.0 / std::max(step, 1)) % count);
}

// Finds the direction under a point in the preview grid, which has four columns and as many rows
// as n needs. With 6 directions in cells of 50 x 40, the point (60, 45) is column 1, row 1 and
// gives 5, while (160, 45) would be 7 and gives -1.
int rom_grid_hit(float mx, float my, float cell_w, float cell_h, int n) {
    int rows = (n + 3) / 4;
    if (rows < 1 || cell_w <= 0 || cell_h <= 0) return -1;
    // The clamps give a point on or just past the outer edge to the nearest cell.
    int col = std::clamp(int(mx / cell_w), 0, 3);
    int row = std::clamp(int(my / cell_h), 0, rows - 1);
    int d = row * 4 + col;
    return d < n ? d : -1;
}

// Draws the selected entry in motion, the direction picker, the helmet mismatches and the table of
// frames. One box B around all the frames decides the centring, so the picture does not shift from
// step to step or from one direction to another.
void App::ui_rom_preview(RomEntry const& e) {
    int n = std::max(e.directions, 1);
    // An entry without a rate of its own is stepped by the game's code, so it is shown at the
    // "ticks per step" set for the import. The value is at least 1, which keeps the division in
    // rom_preview_index() valid.
    int step = std::max(e.rate > 0 ? e.rate : rom_import.ticks_per_step, 1);
    // When `now` is set it takes the place of ImGui's clock, so the time shown can be driven from
    // outside.
    double t = now ? now() : ImGui::GetTime();
    bool helmet = rom_import.helmet && !e.helmet_frames.empty();
    Rect B;
    // Joins the rectangles of all known frames in all directions, measured from the sprite's
    // origin. Frames the library does not know and frames without width are passed over.
    auto add = [&](std::vector<std::vector<u16>> const& lists) {
        for (auto const& l : lists)
            for (u16 f : l)
                if (sprites::Frame const* r = lib.known(f); r && r->right - r->left > 0)
                    B = rect_union(B, Rect{r->left, r->top, r->right - r->left, r->bottom - r->top});
    };
    add(e.frames);
    if (rom_import.helmet) add(e.helmet_frames);
    // If nothing could be measured, a box of 16 x 16 around the origin keeps the zoom and centring
    // below meaningful.
    if (B.w < 1 || B.h < 1) B = Rect{-8, -8, 16, 16};

    ImGui::SetNextItemWidth(110 * fs());
    slider_int("zoom##rz", &rom_zoom, 1, 8, "%dx");
    note_item("zoom##rz");
    if (n > 1) {
        ImGui::SameLine();
        ImGui::Checkbox("all directions", &rom_all_dirs);
    }
    ImVec2 avail = ImGui::GetContentRegionAvail();
    ImVec2 c0 = ImGui::GetCursorScreenPos();
    // The picture takes 55% of the height left, or 160 units if that is more; what remains goes to
    // the text and the frame table.
    ImVec2 csize(avail.x, std::max(0.55f * avail.y, 160 * fs()));
    // The button reserves the canvas area and catches the clicks on it. ImGui does not accept an
    // invisible button of zero width, hence the lower limit of 1.
    ImGui::InvisibleButton("##romcanvas", ImVec2(std::max(csize.x, 1.0f), csize.y));
    bool clicked = ImGui::IsItemClicked(0);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 c1(c0.x + csize.x, c0.y + csize.y);
    fill_checker(dl, c0, c1, 10 * fs(), 0xff473d38, 0xff504540);
    dl->PushClipRect(c0, c1, true);
    bool game_pal = rom_palette < 0;
    // Used only when a fixed palette is chosen. For "as in the game" draw_frame asks the library
    // for each frame's own default palette, so body and helmet can differ.
    RomPalette chosen = choice_palette(rom_palette);
    auto draw_frame = [&](u16 f, float ox, float oy, int z) {
        sprites::Frame const* r = lib.known(f);
        int w = 0, h = 0;
        SDL_Texture* tex = rom_texture(f, game_pal ? lib.default_palette(f) : chosen, &w, &h);
        if (!r || !tex) return;
        // left and top are offsets from the origin, so body and helmet drawn with the same ox, oy
        // fall into the right position to each other.
        ImVec2 a(ox + r->left * z, oy + r->top * z);
        dl->AddImage(ImTextureRef(ImTextureID(tex)), a, ImVec2(a.x + w * z, a.y + h * z));
    };
    int shown = 0;
    // Draws the current step of one direction, centred between p0 and p1. A direction that has no
    // frames leaves its area empty and does not touch `shown`.
    auto draw_dir = [&](int d, ImVec2 p0, ImVec2 p1, int z) {
        if (d >= int(e.frames.size()) || e.frames[d].empty()) return;
        int k = rom_preview_index(t, step, int(e.frames[d].size()));
        // A list with a single frame is a still picture, so motion is noted only for longer lists.
        if (e.frames[d].size() > 1) note_motion();
        // Moves the middle of B to the middle of the area and rounds down to whole pixels. For an
        // area 200 x 160, zoom 4 and B from (-8, -24) of size 16 x 24, the origin lands at x = 100
        // and y = 80 + 48 = 128.
        float ox = std::floor((p0.x + p1.x) / 2 - (B.x + B.w / 2.0f) * z);
        float oy = std::floor((p0.y + p1.y) / 2 - (B.y + B.h / 2.0f) * z);
        draw_frame(e.frames[d][k], ox, oy, z);
        // The helmet uses the step number of the body. Its lists may be shorter, so both indexes
        // are checked before the frame is read.
        if (helmet && d < int(e.helmet_frames.size()) && k < int(e.helmet_frames[d].size()))
            draw_frame(e.helmet_frames[d][k], ox, oy, z);
        // The small cross marks the origin of the sprite.
        dl->AddLine(ImVec2(ox - 4, oy), ImVec2(ox + 5, oy), 0x78ffffff);
        dl->AddLine(ImVec2(ox, oy - 4), ImVec2(ox, oy + 5), 0x78ffffff);
        shown = k;
    };
    // The direction is kept in rom_preview_dir and may be too large for this entry, so it is
    // brought into range on every draw.
    int dir = std::clamp(rom_preview_dir, 0, n - 1);
    bool grid = rom_all_dirs && n > 1;
    if (!grid) {
        draw_dir(dir, c0, c1, rom_zoom);
    } else {
        int rows = (n + 3) / 4;
        float W = csize.x / 4, H = csize.y / rows;
        int z = 1;
        // Looks for the largest zoom from 8 down to 2 at which B fits a cell with 6 pixels spare
        // across and 16 down, else 1 stays. In cells of 100 x 100 a box of 16 x 24 gets zoom 3,
        // since 4 would need 96 of the 84 available.
        for (int k = 8; k >= 2; --k)
            if (W - 6 >= B.w * k && H - 16 >= B.h * k) {
                z = k;
                break;
            }
        for (int i = 0; i < n; ++i) {
            ImVec2 a(c0.x + (i % 4) * W, c0.y + (i / 4) * H), b(a.x + W, a.y + H);
            // The area starts one text line lower, which keeps the picture's centre clear of the
            // direction label.
            draw_dir(i, ImVec2(a.x, a.y + ImGui::GetTextLineHeight()), b, z);
            dl->AddText(ImVec2(a.x + 3, a.y + 1), i == dir ? 0xff3cc8ff : 0xffd2c8c8, direction_label(i, n).c_str());
            dl->AddRect(a, b, 0x3c000000);
        }
        if (clicked) {
            ImVec2 m = ImGui::GetIO().MousePos;
            int d = rom_grid_hit(m.x - c0.x, m.y - c0.y, W, H, n);
            // `dir` was read before this, so the highlighted label moves to the clicked direction
            // in the next frame.
            if (d >= 0) rom_preview_dir = d;
        }
    }
    dl->PopClipRect();
    if (n > 1) {
        int picked = dir;
        ui_direction_picker("##romdir", picked, n, std::floor(52 * fs()));
        // Both are set, so the text and the table below already follow the new direction in this
        // frame.
        if (picked != dir) rom_preview_dir = dir = picked;
        ImGui::SameLine();
        ImGui::BeginGroup();
        ImGui::Text("direction %s", direction_label(dir, n).c_str());
        ImGui::TextDisabled("(the game's direction %d)", dir);
        ImGui::EndGroup();
    }
    // The lookup adds an empty list for a key without findings, which is then treated as no
    // mismatch.
    auto const& found = rom_entry_issues[e.key];
    if (!found.empty()) {
        ImGui::TextColored(ImVec4(1.0f, 0.65f, 0.25f, 1.0f), "The helmet does not match the body in %d place(s):",
                           int(found.size()));
        // The heading gives the full number and at most four of the texts follow, to leave room
        // for the table.
        for (size_t k = 0; k < found.size() && k < 4; ++k) {
            ImGui::Bullet();
            ImGui::TextWrapped("%s", found[k].c_str());
        }
    }
    bool hcol = !e.helmet_frames.empty();
    if (dir < int(e.frames.size()) &&
        ImGui::BeginTable("romframes", hcol ? 4 : 3,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_ScrollY)) {
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("#", ImGuiTableColumnFlags_WidthFixed, 24 * fs());
        ImGui::TableSetupColumn("word", ImGuiTableColumnFlags_WidthFixed, 44 * fs());
        ImGui::TableSetupColumn("frame", ImGuiTableColumnFlags_WidthStretch);
        if (hcol) ImGui::TableSetupColumn("helmet", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableHeadersRow();
        auto const& fl = e.frames[dir];
        for (int k = 0; k < int(fl.size()); ++k) {
            ImGui::TableNextRow();
            // The row being played is tinted only in the single view. In the grid, `shown` holds
            // the step of whichever direction was drawn last, which need not be the one in the
            // table.
            if (!grid && k == shown) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, 0xa0825a46);
            ImGui::TableNextColumn();
            ImGui::Text("%d", k + 1);
            ImGui::TableNextColumn();
            if (dir < int(e.addresses.size()) && k < int(e.addresses[dir].size()))
                ImGui::Text("%04X", unsigned(e.addresses[dir][k]));
            ImGui::TableNextColumn();
            ImGui::Text("%04X %s", unsigned(fl[k]), lib.frame_name(fl[k]).c_str());
            if (hcol) {
                ImGui::TableNextColumn();
                if (dir < int(e.helmet_frames.size()) && k < int(e.helmet_frames[dir].size()) &&
                    k < int(e.helmet_addresses[dir].size()))
                    ImGui::Text("%04X at %04X", unsigned(e.helmet_frames[dir][k]), unsigned(e.helmet_addresses[dir][k]));
            }
        }
        ImGui::EndTable();
    }
}

// Runs the alignment check over every library entry that has a helmet and stores the texts under
// the entry's key. The list uses them to colour rows orange and the preview to explain why. It
// does the whole library in one call, so the browser calls it once per generation and not per
// frame.
void App::build_rom_issues() {
    rom_entry_issues.clear();
    // The flag and the generation are stored together; the browser compares both before it builds
    // again.
    rom_issues_built = true;
    rom_issues_key = lib.generation;
    RomImportOptions o;
    // The helmet is always imported here, whatever the user's checkbox says, because the check
    // compares the helmet track with the body.
    o.helmet = true;
    o.ticks_per_step = 8;
    o.game_palette = true;
    o.direction = -1;
    for (RomEntry const& e : lib.entries) {
        if (e.helmet_frames.empty()) continue;
        // Each entry is imported into a project of its own that is thrown away afterwards, so the
        // user's project and its undo steps stay untouched.
        Project temp;
        int a = import_rom_entry(temp, lib, e, o);
        auto& list = rom_entry_issues[e.key];
        // The image ids are those of the scratch project, so this lookup reads `temp` and not the
        // open project as image_info() would. If the image or its rendering is missing, the
        // ImageInfo goes back as it was created.
        auto info = [this, &temp](int id) {
            ImageInfo r;
            Image const* im = temp.image(id);
            if (!im) return r;
            RomTex& t = rom_render(im->rom, im->palette);
            if (!t.ok) return r;
            r.ok = true;
            r.w = t.pixels.w;
            r.h = t.pixels.h;
            r.pivot_x = im->pivot_x;
            r.pivot_y = im->pivot_y;
            r.bounds = opaque_bounds(t.pixels, Rect{0, 0, t.pixels.w, t.pixels.h});
            r.hash = pixel_hash(t.pixels, Rect{0, 0, t.pixels.w, t.pixels.h});
            return r;
        };
        for (AlignIssue const& f : check_alignment(temp, a, info)) list.push_back(f.text);
    }
}

// Imports the entries with the given indexes; a direction of -1 takes all directions, another
// value just that one. Indexes outside the library are dropped, and if none is left nothing
// happens.
void App::import_rom_list(std::vector<int> const& list, int direction) {
    // The pointers lead into lib.entries, so they are good only as long as that list is not
    // rebuilt, here until the function returns.
    std::vector<RomEntry const*> entries;
    for (int i : list)
        if (i >= 0 && i < int(lib.entries.size())) entries.push_back(&lib.entries[i]);
    if (entries.empty()) return;
    // Works on a copy: the palette and the direction belong to this import and must not end up in
    // the settings the window keeps.
    RomImportOptions o = rom_import;
    o.game_palette = rom_palette < 0;
    o.palette = choice_palette(rom_palette);
    o.direction = direction;
    int first = import_rom(entries, o);
    // On a negative result the function leaves without changing the tab or claiming success in the
    // status.
    if (first < 0) return;
    left_tab_request = 0;
    size_t n = entries.size();
    set_status("Imported " + std::to_string(n) + (n == 1 ? " animation" : " animations") +
               " from the game: their images are in the Images tab under \"ROM ...\"");
}

// Shows the filtered library on the left, the preview of the last clicked entry on the right and
// the import options below. The filtered list is built anew each frame and holds indexes into
// lib.entries, and the selection holds the same indexes, so it survives a change of the filter.
void App::ui_rom_browser() {
    if (!show_rom_browser) return;
    ImGuiViewport const* vp = ImGui::GetMainViewport();
    centre_next_window(std::max(0.78f * vp->WorkSize.x, 980 * fs()), std::max(0.82f * vp->WorkSize.y, 600 * fs()));
    // Each early return in here must call End() first, since Begin() opened the window whatever it
    // returned.
    if (!ImGui::Begin("Import from the game###rombrowser", &show_rom_browser, ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    keep_inside();
    if (!lib.loaded) {
        ImGui::TextColored(ImVec4(1.0f, 0.75f, 0.4f, 1.0f), "The game's ROMs are not loaded, so there is nothing to import.");
        ImGui::TextWrapped(
            "The animations are read from your own copy of the arcade ROMs (ROM set \"kyx\", rev 4: the loose files "
            "or kyx.zip). Choose the folder that holds them, for example the game's Game folder.");
        if (!rom_error.empty()) ImGui::TextDisabled("%s", rom_error.c_str());
        if (ImGui::Button("Choose the ROM folder...")) show_dialog(7);
        ImGui::End();
        return;
    }
    // Every load is a new generation, so a reloaded folder whose pictures changed is checked again.
    if (!rom_issues_built || rom_issues_key != lib.generation) build_rom_issues();

    // The origins of the animations already in the project, which shown_name looks up to add "(in
    // project)".
    std::set<std::string> sources;
    for (Animation const& a : project.animations) sources.insert(a.source);
    std::vector<int> filtered;
    bool has_cat[13] = {};
    for (int i = 0; i < int(lib.entries.size()); ++i) {
        RomEntry const& e = lib.entries[i];
        // Recorded before the filters are applied, so the combo offers every category in the
        // library and not just those the search leaves.
        if (e.category >= 0 && e.category < 13) has_cat[e.category] = true;
        if (rom_kind >= 0 && e.category != rom_kind) continue;
        // The search matches if the name, the key or the kind contains the text, in upper or lower
        // case.
        if (!contains_ci(e.name, rom_filter) && !contains_ci(e.key, rom_filter) && !contains_ci(e.kind_name(), rom_filter))
            continue;
        filtered.push_back(i);
    }
    auto cap = [](int c) {
        std::string s = sprites::category_name(sprites::Category(c));
        if (!s.empty()) s[0] = char(std::toupper(u8(s[0])));
        return s;
    };

    // The option and button rows below the lists, as high as they were drawn last (they wrap
    // in a narrow window).
    float bottom = rom_bottom_h > 0 ? rom_bottom_h : 2 * ImGui::GetFrameHeightWithSpacing() + 14 * fs();
    // Each column of the list as wide as its widest text among all the entries, the names taking
    // the room left over; a list wider than its region scrolls sideways rather than cutting a text.
    auto shown_name = [&](RomEntry const& e) {
        return e.name + (e.helmet_frames.empty() ? "" : "  + helmet") +
               (sources.count(rom_source(e, -1)) ? "  (in project)" : "");
    };
    char const* names[6] = {"Name", "Kind", "Addr", "Dirs", "Frames", "Rate"};
    float widths[6];
    for (int c = 0; c < 6; ++c) widths[c] = ImGui::CalcTextSize(names[c]).x;
    // Addresses are printed as four digits and a missing rate as "code", so these two samples
    // stand for what the columns may show.
    widths[2] = std::max(widths[2], ImGui::CalcTextSize("0000").x);
    widths[5] = std::max(widths[5], ImGui::CalcTextSize("code").x);
    // All entries are measured, not only the filtered ones, so the columns keep their width while
    // the user types a search.
    for (RomEntry const& e : lib.entries) {
        widths[0] = std::max(widths[0], ImGui::CalcTextSize(shown_name(e).c_str()).x);
        widths[1] = std::max(widths[1], ImGui::CalcTextSize(e.kind_name()).x);
        int const figures[3] = {e.directions, e.frame_count(), e.rate};
        for (int c = 3; c < 6; ++c)
            widths[c] = std::max(widths[c], ImGui::CalcTextSize(std::to_string(figures[c - 3]).c_str()).x);
    }
    // Each column costs its text width plus the padding on both sides and 1 pixel more.
    float others = 0, cell = 2 * ImGui::GetStyle().CellPadding.x + 1;
    for (int c = 1; c < 6; ++c) others += widths[c] + cell;
    float avail_w = ImGui::GetContentRegionAvail().x, bar = ImGui::GetStyle().ScrollbarSize;
    // A negative height means "all but this much": the list ends `bottom` pixels above the end of
    // the window, where the option rows go.
    ImGui::BeginChild("romleft", ImVec2(std::floor(0.52f * avail_w), -bottom));
    // Wide enough for its longest choice, so the closed combo never cuts a word.
    float cat_w = ImGui::CalcTextSize("all kinds of objects").x;
    for (int c = 0; c < 13; ++c)
        if (has_cat[c]) cat_w = std::max(cat_w, ImGui::CalcTextSize(cap(c).c_str()).x);
    ImGui::SetNextItemWidth(std::max(150 * fs(), cat_w + ImGui::GetFrameHeight() + 2 * ImGui::GetStyle().FramePadding.x));
    std::string cur_cat = rom_kind < 0 ? "all kinds of objects" : cap(rom_kind);
    if (ImGui::BeginCombo("##romcat", cur_cat.c_str())) {
        if (ImGui::Selectable("all kinds of objects", rom_kind < 0)) rom_kind = -1;
        for (int c = 0; c < 13; ++c)
            if (has_cat[c] && ImGui::Selectable(cap(c).c_str(), rom_kind == c)) rom_kind = c;
        ImGui::EndCombo();
    }
    // The search field on the same line while it has room for its hint, else on a line of its own.
    same_line_if_fits(ImGui::CalcTextSize("Search: name, address, kind").x + 2 * ImGui::GetStyle().FramePadding.x);
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##romfilter", "Search: name, address, kind", rom_filter, sizeof rom_filter);
    // The names get the room left over, but never less than their widest text. With 600 pixels, a
    // scroll bar of 14, others at 260 and cell at 9, that is 317.
    widths[0] = std::max(widths[0], ImGui::GetContentRegionAvail().x - bar - others - cell);
    ImGuiTableFlags tf =
        ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY;
    if (ImGui::BeginTable("romtable", 6, tf)) {
        ImGui::TableSetupScrollFreeze(0, 1);
        for (int c = 0; c < 6; ++c) ImGui::TableSetupColumn(names[c], ImGuiTableColumnFlags_WidthFixed, widths[c]);
        // The widths follow the list as it changes; a table drawn for the first time has none to
        // change yet (its columns take the widths above).
        if (ImGui::GetCurrentTable()->MinColumnWidth > 0)
            for (int c = 0; c < 6; ++c) ImGui::TableSetColumnWidth(c, widths[c]);
        ImGui::TableHeadersRow();
        // The clipper submits only the rows in view, so a long library costs little per frame.
        ImGuiListClipper clip;
        clip.Begin(int(filtered.size()));
        if (rom_scroll) {
            auto it = std::find(filtered.begin(), filtered.end(), rom_anchor2);
            // The row to scroll to may lie outside the view. It has to be submitted all the same,
            // or the SetScrollHereY() further down would never be reached.
            if (it != filtered.end()) clip.IncludeItemByIndex(int(it - filtered.begin()));
        }
        while (clip.Step()) {
            for (int r = clip.DisplayStart; r < clip.DisplayEnd; ++r) {
                int i = filtered[r];
                RomEntry const& e = lib.entries[i];
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                // The rows share the label "##row", so the entry's index makes their ids differ.
                // It is the index and not the row number, which would pass to another entry when
                // the filter changes.
                ImGui::PushID(i);
                bool orange = !rom_entry_issues[e.key].empty();
                if (orange) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.7f, 0.3f, 1.0f));
                // The selectable has no visible text. It covers the whole row for clicks and
                // highlighting, and the name is then written over it on the same line.
                if (ImGui::Selectable("##row", rom_sel.count(i) > 0,
                                      ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
                    ImGuiIO& io = ImGui::GetIO();
                    rom_list_click(rom_sel, rom_anchor, filtered, i, io.KeyCtrl, io.KeyShift);
                    // rom_anchor2 follows every click and decides what is previewed, whereas
                    // rom_anchor stays put during Shift+clicks because ranges are measured from
                    // it.
                    rom_anchor2 = i;
                    rom_preview_dir = 0;
                    // The first click of the pair has already selected the entry. The second one
                    // imports it with all directions, whatever direction the preview was showing.
                    if (ImGui::IsMouseDoubleClicked(0)) {
                        RomImportOptions o = rom_import;
                        o.game_palette = rom_palette < 0;
                        o.palette = choice_palette(rom_palette);
                        o.direction = -1;
                        if (import_rom({&e}, o) >= 0) {
                            left_tab_request = 0;
                            // The name is read back from the project, as the import may have given
                            // the animation a different one from the entry's.
                            set_status("Imported \"" + project.animations.back().name + "\"");
                        }
                    }
                }
                // Asked for here because it refers to the item submitted last. After the texts of
                // the row it would no longer mean the selectable.
                bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal);
                if (rom_scroll && i == rom_anchor2) {
                    // Places the row at 40% of the list's height. The request is cleared at once,
                    // so the user can scroll freely afterwards.
                    ImGui::SetScrollHereY(0.4f);
                    rom_scroll = false;
                }
                ImGui::SameLine(0, 0);
                ImGui::TextUnformatted(shown_name(e).c_str());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(e.kind_name());
                ImGui::TableNextColumn();
                ImGui::Text("%04X", unsigned(e.address));
                ImGui::TableNextColumn();
                ImGui::Text("%d", e.directions);
                ImGui::TableNextColumn();
                ImGui::Text("%d", e.frame_count());
                ImGui::TableNextColumn();
                if (e.rate > 0)
                    ImGui::Text("%d", e.rate);
                else
                    ImGui::TextDisabled("code");
                if (orange) ImGui::PopStyleColor();
                if (hovered)  // in the tooltip's own colours, whatever the row's
                    ImGui::SetTooltip("%s\n%s%s\nClick: preview; Ctrl / Shift + click: select several; double-click: import",
                                      e.key.c_str(),
                                      e.helmet_frames.empty() ? "" : "The skater's helmet comes as a second track.\n",
                                      orange ? "The helmet does not always match the body (see the preview)." : "");
                ImGui::PopID();
            }
        }
        ImGui::EndTable();
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("rompreview", ImVec2(0, -bottom), ImGuiChildFlags_Borders);
    // The preview needs an index that still exists, since a reloaded library may be shorter than
    // the one that was clicked in.
    int cur = rom_anchor2;
    if (cur >= 0 && cur < int(lib.entries.size())) {
        RomEntry const& e = lib.entries[cur];
        int n = e.directions;
        ImGui::TextUnformatted(e.name.c_str());
        std::string rate = e.rate > 0 ? "a step every " + std::to_string(e.rate) + " ticks"
                                      : "stepped by the game's code: shown at " +
                                            std::to_string(rom_import.ticks_per_step) + " ticks per step";
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextWrapped("%s at %04X, %d direction%s, %d frames, %s", e.kind_name(), unsigned(e.address), n,
                           n == 1 ? "" : "s", e.frame_count(), rate.c_str());
        ImGui::PopStyleColor();
        ui_rom_preview(e);
    } else {
        ImGui::TextWrapped(
            "Pick an entry on the left to see it move. The list holds the game's animations (lists it steps "
            "through), direction sets (one list per direction, e.g. the skater's jump), direction tables (one frame "
            "per direction) and frame ranges the game's code picks from.");
        ImGui::Spacing();
        ImGui::TextWrapped(
            "Skater entries bring the helmet along as a second track, so you can see whether it sits on the head. "
            "Entries in orange have places where it does not.");
    }
    ImGui::EndChild();

    // The start of the option rows. Their height is worked out from it at the end of the function.
    float const rows_top = ImGui::GetCursorPosY();
    ImGui::Separator();
    Flow options;
    options.group(check_width("Helmet as a second track"));
    ImGui::Checkbox("Helmet as a second track", &rom_import.helmet);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Skater entries: the game draws the helmet's animation (0x061E bytes further in the data) over the skater");
    options.group(field_width(130 * fs(), "palette"), 16 * fs());
    ImGui::SetNextItemWidth(130 * fs());
    // The clamp keeps the lookup inside CHOICE_NAME's ten texts, whatever value rom_palette holds.
    if (ImGui::BeginCombo("palette##rp", CHOICE_NAME[std::clamp(rom_palette, -1, 8) + 1])) {
        for (int c = -1; c <= 8; ++c)
            if (ImGui::Selectable(CHOICE_NAME[c + 1], rom_palette == c)) rom_palette = c;
        ImGui::EndCombo();
    }
    options.group(field_width(90 * fs(), "ticks per step"), 16 * fs());
    int_field(*this, "ticks per step", rom_import.ticks_per_step, 1, 120, 90 * fs());

    char label[64];
    std::snprintf(label, sizeof label, "Import selected (%d)", int(rom_sel.size()));
    Flow buttons;
    buttons.group(170 * fs());
    ImGui::BeginDisabled(rom_sel.empty());
    // The set hands out its indexes in ascending order, so the animations arrive in library order
    // and not in the order they were clicked.
    if (ImGui::Button(label, ImVec2(170 * fs(), 0))) import_rom_list(std::vector<int>(rom_sel.begin(), rom_sel.end()), -1);
    ImGui::EndDisabled();
    buttons.group(170 * fs());
    std::snprintf(label, sizeof label, "Import all listed (%d)", int(filtered.size()));
    ImGui::BeginDisabled(filtered.empty());
    if (ImGui::Button(label, ImVec2(170 * fs(), 0))) import_rom_list(filtered, -1);
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("Everything the search and the kind filter show, e.g. a whole category");
    // Offered only when the entry has more than one direction. The direction is the one in the
    // preview, clamped in the same way.
    if (cur >= 0 && cur < int(lib.entries.size()) && lib.entries[cur].directions > 1) {
        int d = std::clamp(rom_preview_dir, 0, lib.entries[cur].directions - 1);
        std::snprintf(label, sizeof label, "Import only direction %d", d);
        buttons.group(button_width(label));
        if (ImGui::Button(label)) import_rom_list({cur}, d);
    }
    std::snprintf(label, sizeof label, "%d entries", int(lib.entries.size()));
    buttons.group(ImGui::CalcTextSize(label).x);
    ImGui::TextDisabled("%s", label);
    // Stored for the next frame, where the list and the preview leave exactly this much room. When
    // the rows wrap in a narrower window, the regions above therefore adjust one frame later.
    rom_bottom_h = ImGui::GetCursorPosY() - rows_top + ImGui::GetStyle().ItemSpacing.y;
    ImGui::End();
}

// ---- Sprite-sheet slicer ----

int guess_pitch(std::vector<int> const& counts, int n) {
    // Guesses the cell size along one axis from counts, the number of visible pixels in each
    // column or row. It notes where each run of filled positions starts and takes the commonest
    // distance between starts. Starts at 3, 35, 67 and 101 give the distances 32, 32 and 34, so
    // 32. The result is only a first value for the grid fields.
    if (n <= 0) return n;
    n = std::min(n, int(counts.size()));
    std::vector<int> starts;
    for (int i = 0; i < n; ++i)
        if (counts[i] != 0 && (i == 0 || counts[i - 1] == 0)) starts.push_back(i);
    // With fewer than two runs there is no distance to measure, and the whole length counts as one
    // cell.
    if (starts.size() < 2) return n;
    std::map<int, int> gaps;
    for (size_t k = 1; k < starts.size(); ++k) ++gaps[starts[k] - starts[k - 1]];
    int p = 0, best = 0;
    for (auto [gap, count] : gaps)
        if (count > best) {  // ascending keys: the smaller gap wins a tie
            best = count;
            p = gap;
        }
    // Drawings rarely start at the same place in each cell, so sizes up to 2 away are tried,
    // nearest first, for one that divides the length evenly. For a distance of 31 in a length of
    // 128, 31 fails and 32 fits. If none does, the distance itself is returned.
    for (int c : {p, p + 1, p - 1, p + 2, p - 2})
        if (c > 0 && n % c == 0) return c;
    return p;
}

// Loads a sheet and fills in the settings of the slicer window from it: the grid guessed from the
// pixels, and the names taken from the file. The window is opened before loading, so that a file
// that cannot be read shows its error there with a button to choose another.
void App::open_slicer(std::string const& path) {
    if (slicer_texture) {
        SDL_DestroyTexture(slicer_texture);
        slicer_texture = nullptr;
    }
    slicer_path = normalise_path(path);
    slicer_error.clear();
    // The image is emptied first, so after a failed load its size is 0 and ui_slicer() shows the
    // error instead of the previous sheet.
    slicer_image = Rgba();
    // A new stamp makes refresh_slice_cells() compute the cells again, even if the next sheet ends
    // up with the same grid settings.
    ++slice_sheet_stamp;
    show_slicer = true;
    if (!load_png(slicer_path, slicer_image, slicer_error)) {
        set_status("Cannot read " + path + ": " + slicer_error, true);
        return;
    }
    int w = slicer_image.w, h = slicer_image.h;
    // Without a renderer no texture is made. The pixels are still there, so guessing the grid and
    // slicing work as usual.
    if (renderer && w > 0 && h > 0) {
        slicer_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (slicer_texture) {
            SDL_SetTextureScaleMode(slicer_texture, SDL_SCALEMODE_NEAREST);
            SDL_SetTextureBlendMode(slicer_texture, SDL_BLENDMODE_BLEND);
            SDL_UpdateTexture(slicer_texture, nullptr, slicer_image.pixels.data(), w * 4);
        }
    }
    std::vector<int> cols(size_t(std::max(w, 0)), 0), rows(size_t(std::max(h, 0)), 0);
    // The top byte of a pixel is its alpha, so anything not fully transparent counts for both its
    // column and its row.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (slicer_image.pixels[size_t(y) * size_t(w) + size_t(x)] >> 24) {
                ++cols[x];
                ++rows[y];
            }
    int cw = guess_pitch(cols, w), ch = guess_pitch(rows, h);
    // A strip whose drawings touch or cannot be told apart gives no guess on either axis. If the
    // width is a multiple of the height, square cells are assumed: a sheet of 256 x 32 gets cells
    // of 32 x 32.
    if (cw == w && h > 0 && h < w && ch == h && w % h == 0) cw = h;
    slice.cell_w = std::max(cw, 1);
    slice.cell_h = std::max(ch, 1);
    slice.by_count = false;
    slice.margin_x = slice.margin_y = slice.spacing_x = slice.spacing_y = 0;
    std::string stem = path_stem(path);
    copy_buf(slice_names, sizeof slice_names, stem);
    copy_buf(slice_group, sizeof slice_group, stem);
    copy_buf(slice_anim_name, sizeof slice_anim_name, stem);
    // Zero means "fit the window"; ui_slicer() works out the zoom until the user sets one.
    slice_zoom = 0;
}

// Keeps slice_cells_cache in step with the sheet and the grid options. It is called every frame,
// so it compares first and returns when nothing has changed. A new field in SliceOptions that
// affects the cells has to join this comparison, or changing it would have no effect on the
// preview.
void App::refresh_slice_cells() {
    SliceOptions const& o = slice;
    SliceOptions const& c = slice_cache_options;
    bool same = slice_cache_stamp == slice_sheet_stamp && o.by_count == c.by_count && o.cell_w == c.cell_w &&
                o.cell_h == c.cell_h && o.columns == c.columns && o.rows == c.rows && o.margin_x == c.margin_x &&
                o.margin_y == c.margin_y && o.spacing_x == c.spacing_x && o.spacing_y == c.spacing_y;
    if (same) return;
    slice_cache_stamp = slice_sheet_stamp;
    slice_cache_options = o;
    slice_cells_cache.clear();
    // Set back before the limit is tested, so a grid that is too large leaves no cells and no
    // counts from the previous one.
    slice_columns = slice_rows = 0;
    // Count the grid before making it, so a 1 x 1 cell size on a huge sheet stays cheap.
    long cols = 0, rows = 0;
    int w = slicer_image.w, h = slicer_image.h;
    if (o.by_count) {
        cols = o.columns;
        rows = o.rows;
    } else if (o.cell_w > 0 && o.cell_h > 0) {
        // The distance from one cell to the next: the cell and the spacing after it.
        long sx = long(o.cell_w) + std::max(o.spacing_x, 0), sy = long(o.cell_h) + std::max(o.spacing_y, 0);
        // The last cell needs no spacing after it, so one spacing is added to the room. A width of
        // 100 with margin 4, cells of 16 and spacing 2 gives 98 / 18 = 5 cells, which end at pixel
        // 92.
        long fx = long(w) - o.margin_x + std::max(o.spacing_x, 0), fy = long(h) - o.margin_y + std::max(o.spacing_y, 0);
        cols = fx > 0 ? fx / sx : 0;
        rows = fy > 0 ? fy / sy : 0;
    }
    slice_too_many = cols > 0 && rows > 0 && cols * rows > SLICE_MAX_CELLS;
    // The cache stays empty here, so the window counts 0 kept cells and disables its Create
    // button.
    if (slice_too_many) return;
    slice_cells_cache = slice_cells(slicer_image, o, &slice_columns, &slice_rows);
}

// Makes one project image per kept cell and, if asked, an animation of them in the same order. The
// images refer to rectangles of the one sheet file; no pixels are copied. It uses the cells that
// refresh_slice_cells() left, so that has to have run for the current sheet.
void App::slice_create() {
    edit_doc("Slice sprite sheet", 0);
    PngFile& f = png_file(slicer_path, true);
    // A file that is not loaded has its recorded error cleared and is asked for once more before
    // the images start to refer to it.
    if (!f.loaded) {
        f.error.clear();
        png_file(slicer_path, true);
    }
    std::vector<int> ids;
    int k = 0;
    for (SliceCell const& c : slice_cells_cache) {
        if (slice_skip_empty && c.empty) continue;
        // Counts kept cells only, so image "walk 3" is the cell marked 3 in the preview.
        ++k;
        Image im;
        im.name = project.unique_image_name(std::string(slice_names) + " " + std::to_string(k));
        im.group = slice_group;
        im.kind = 0;
        im.png = slicer_path;
        im.has_rect = true;
        im.rect = c.rect;
        int w = c.rect.w, h = c.rect.h;
        // The cases follow the order of the pivot combo in ui_slicer(). For a cell of 32 x 48 they
        // give (16, 48), (16, 24), (0, 0) and (0, 48); the default takes the two custom fields.
        switch (slice_pivot) {
        case 0: im.pivot_x = w / 2; im.pivot_y = h; break;
        case 1: im.pivot_x = w / 2; im.pivot_y = h / 2; break;
        case 2: im.pivot_x = 0; im.pivot_y = 0; break;
        case 3: im.pivot_x = 0; im.pivot_y = h; break;
        default: im.pivot_x = slice_pivot_x; im.pivot_y = slice_pivot_y; break;
        }
        ids.push_back(project.add_image(im, clipboard.ids()));
    }
    sel_images = std::set<int>(ids.begin(), ids.end());
    sel_image = ids.empty() ? 0 : ids.front();
    if (slice_make_anim) {
        // Points into project.animations, so its category has to be read before
        // add_image_animation() appends to that list.
        Animation const* ca = cur_anim();
        std::string base = slice_anim_name[0] ? slice_anim_name : "animation";
        std::string name = add_image_animation(
            make_animation(project.unique_anim_name(base, -1), ca ? ca->category : ""), ids, slice_ticks);
        set_status("Made " + std::to_string(ids.size()) + " images and the animation \"" + name + "\"");
    } else {
        left_tab_request = 1;
        set_status("Made " + std::to_string(ids.size()) + " images from " + path_file(slicer_path));
    }
    show_slicer = false;
}

namespace {

// Edits two related numbers side by side, with one label and one tooltip after them. Both have the
// lower limit lo and share NUMBER_LIMIT as the upper one.
void pair_editor(App& app, char const* label, int& a, int& b, int lo, char const* tip) {
    // Two fields of 110 units and the label, the fields narrower where the label would be cut.
    ImGuiStyle const& style = ImGui::GetStyle();
    float room = ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(label).x - 2 * style.ItemSpacing.x;
    // Half the room for each field, at most 110 units and at least 40. At the 13 pixel font, room
    // for 180 gives 90 each, and room for 60 still gives 40.
    float w = std::max(std::min(110 * fs(), std::floor(room / 2)), 40 * fs());
    // Text after ## is not shown but counts for the id, so the two fields differ from each other
    // and from the other pairs.
    std::string la = std::string("##a") + label, lb = std::string("##b") + label;
    ImGui::SetNextItemWidth(w);
    input_int(la.c_str(), &a, lo, NUMBER_LIMIT);
    app.note_item(la);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(w);
    input_int(lb.c_str(), &b, lo, NUMBER_LIMIT);
    app.note_item(lb);
    ImGui::SameLine();
    ImGui::TextUnformatted(label);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip);
}

}  // namespace

// Shows the grid settings on the left and the sheet with the resulting cells on the right. While
// no sheet is loaded it offers only the error and a file button.
void App::ui_slicer() {
    if (!show_slicer) return;
    centre_next_window(1000 * fs(), 640 * fs());
    if (ImGui::Begin("Slice a sprite sheet###slicer", &show_slicer, ImGuiWindowFlags_NoCollapse)) {
        keep_inside();
        if (slicer_image.w < 1 || slicer_image.h < 1) {
            ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.4f, 1.0f), "%s",
                               slicer_error.empty() ? "No image." : slicer_error.c_str());
            if (ImGui::Button("Choose a PNG file...")) show_dialog(5);
        } else {
            // Done before the fields are drawn. A value changed below therefore shows in the next
            // frame, and the cells counted, drawn and created in this one are all the same.
            refresh_slice_cells();
            int kept = 0;
            for (SliceCell const& c : slice_cells_cache) kept += !(slice_skip_empty && c.empty);
            // The settings scroll above the two buttons, which stay in sight at any window size.
            float const bh = 1.4f * ImGui::GetFrameHeight();
            ImGui::BeginGroup();
            // The negative height leaves the button row and one spacing free at the bottom.
            ImGui::BeginChild("slset", ImVec2(330 * fs(), -(bh + ImGui::GetStyle().ItemSpacing.y)));
            ImGui::TextWrapped("%s", path_file(slicer_path).c_str());
            ImGui::TextDisabled("%d x %d pixels", slicer_image.w, slicer_image.h);
            if (ImGui::SmallButton("Another file...")) show_dialog(5);
            ImGui::SeparatorText("Grid");
            if (ImGui::RadioButton("cell size", !slice.by_count)) slice.by_count = false;
            ImGui::SameLine();
            if (ImGui::RadioButton("columns and rows", slice.by_count)) slice.by_count = true;
            // Only the pair for the chosen way is shown. The other pair keeps its values for when
            // the user switches back.
            if (slice.by_count)
                pair_editor(*this, "columns, rows", slice.columns, slice.rows, 1, "How many cells across and down");
            else
                pair_editor(*this, "width, height", slice.cell_w, slice.cell_h, 1, "The size of one cell in pixels");
            pair_editor(*this, "margin x, y", slice.margin_x, slice.margin_y, 0, "Pixels before the first cell (left, top)");
            pair_editor(*this, "spacing x, y", slice.spacing_x, slice.spacing_y, 0, "Pixels between the cells");
            ImGui::Checkbox("leave out empty cells", &slice_skip_empty);
            if (slice_too_many)
                ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.4f, 1.0f), "More than %ld cells: make the cells larger.",
                                   SLICE_MAX_CELLS);
            else
                ImGui::TextDisabled("%d x %d cells of %d x %d, %d kept", slice_columns, slice_rows,
                                    slice_cells_cache.empty() ? 0 : slice_cells_cache[0].rect.w,
                                    slice_cells_cache.empty() ? 0 : slice_cells_cache[0].rect.h, kept);
            ImGui::SeparatorText("Images");
            ImGui::SetNextItemWidth(165 * fs());
            // The order of these choices is the order of the cases in slice_create(), and custom
            // has to stay at 4 for the test below.
            ImGui::Combo("pivot", &slice_pivot, "bottom centre\0centre\0top left\0bottom left\0custom\0");
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("The hot spot of every cell: where it is placed relative to the animation's origin");
            // The lower limit is negative because a pivot may lie outside its cell.
            if (slice_pivot == 4) pair_editor(*this, "pivot x, y", slice_pivot_x, slice_pivot_y, -100000, "In the cell's pixels");
            ImGui::SetNextItemWidth(165 * fs());
            ImGui::InputText("names", slice_names, sizeof slice_names);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("The images are called <names> 1, <names> 2, ...");
            ImGui::SetNextItemWidth(165 * fs());
            ImGui::InputText("group", slice_group, sizeof slice_group);
            ImGui::SeparatorText("Animation");
            ImGui::Checkbox("make an animation of the cells, in order", &slice_make_anim);
            ImGui::BeginDisabled(!slice_make_anim);
            ImGui::SetNextItemWidth(165 * fs());
            ImGui::InputText("name", slice_anim_name, sizeof slice_anim_name);
            int_field(*this, "ticks per cel", slice_ticks, 1, 600, 110 * fs());
            ImGui::EndDisabled();
            ImGui::EndChild();
            char label[48];
            // Only what follows ### counts for the id, so the button stays the same widget while
            // the number in its text changes.
            std::snprintf(label, sizeof label, "Create %d image%s###create", kept, kept == 1 ? "" : "s");
            ImGui::BeginDisabled(kept == 0);
            bool create = ImGui::Button(label, ImVec2(160 * fs(), bh));
            note_item("slicer/create");
            ImGui::EndDisabled();
            ImGui::SameLine();
            if (ImGui::Button("Cancel", ImVec2(90 * fs(), bh))) show_slicer = false;
            note_item("slicer/cancel");
            ImGui::EndGroup();
            ImGui::SameLine();

            ImGui::BeginChild("slprev", ImVec2(0, 0), ImGuiChildFlags_Borders, ImGuiWindowFlags_HorizontalScrollbar);
            ImVec2 avail = ImGui::GetContentRegionAvail();
            float z = slice_zoom;
            // Finds the zoom at which the whole sheet fits, in whole steps when enlarging. A sheet
            // of 256 x 128 in 600 x 500 could take 2.34 and gets 2. Below 1 the value is kept as
            // it is, since rounding down would give 0.
            if (z <= 0) {
                z = std::min(avail.y / float(slicer_image.h), avail.x / float(slicer_image.w));
                if (z >= 1) z = std::floor(z);
                z = std::clamp(z, 0.1f, 16.0f);
            }
            if (ImGui::IsWindowHovered() && ImGui::GetIO().KeyCtrl && ImGui::GetIO().MouseWheel != 0) {
                // The first turn of the wheel starts from the fitted zoom, so the picture does not
                // jump: from a fitted 2 it goes to 4 or 1. As z was read above, the new value
                // shows in the next frame.
                float base = slice_zoom > 0 ? slice_zoom : z;
                slice_zoom = std::clamp(base * (ImGui::GetIO().MouseWheel > 0 ? 2.0f : 0.5f), 0.25f, 16.0f);
            }
            ImVec2 p0 = ImGui::GetCursorScreenPos();
            ImVec2 size(slicer_image.w * z, slicer_image.h * z);
            // Reserves the full zoomed size, which is what gives the preview its scroll bars.
            ImGui::Dummy(size);
            ImDrawList* dl = ImGui::GetWindowDrawList();
            ImVec2 p1(p0.x + size.x, p0.y + size.y);
            fill_checker(dl, p0, p1, 8, 0xff423c3a, 0xff524a48);
            if (slicer_texture) {  // the visible part only: a zoomed sheet can be far larger than the window
                ImVec2 const c0 = dl->GetClipRectMin(), c1 = dl->GetClipRectMax();
                ImVec2 const q0(std::max(p0.x, c0.x), std::max(p0.y, c0.y)), q1(std::min(p1.x, c1.x), std::min(p1.y, c1.y));
                // The texture coordinates are the visible corners as fractions of the whole sheet:
                // with a size of 1000 and the view starting 250 pixels in, u begins at 0.25.
                if (q0.x < q1.x && q0.y < q1.y && size.x > 0 && size.y > 0)
                    dl->AddImage(ImTextureRef(ImTextureID(slicer_texture)), q0, q1,
                                 ImVec2((q0.x - p0.x) / size.x, (q0.y - p0.y) / size.y),
                                 ImVec2((q1.x - p0.x) / size.x, (q1.y - p0.y) / size.y));
            }
            int number = 0;
            // Marks outside the preview's clip rectangle are left out; a number can reach past
            // its cell by less than `reach`.
            ImVec2 const v0 = dl->GetClipRectMin(), v1 = dl->GetClipRectMax();
            float const reach = 8 * ImGui::GetFontSize();
            for (SliceCell const& c : slice_cells_cache) {
                ImVec2 a(p0.x + c.rect.x * z, p0.y + c.rect.y * z);
                ImVec2 b(a.x + c.rect.w * z, a.y + c.rect.h * z);
                // One pixel of slack on each side, so that a frame lying right on the edge of the
                // view is still drawn.
                bool const seen = b.x >= v0.x - 1 && a.x <= v1.x + 1 && b.y >= v0.y - 1 && a.y <= v1.y + 1;
                if (slice_skip_empty && c.empty) {
                    if (!seen) continue;
                    dl->AddRectFilled(a, b, 0x5a000000);
                    dl->AddLine(a, b, 0x785050c8);
                    dl->AddLine(ImVec2(a.x, b.y), ImVec2(b.x, a.y), 0x785050c8);
                    continue;
                }
                // Counted before asking whether the cell is in view, so the numbers do not change
                // while scrolling and match the names slice_create() gives.
                ++number;
                if (seen) dl->AddRect(a, b, 0xdc78ff5a);
                // Cells of 14 pixels or less across get no number, as it would cover them. The
                // test also lets through cells up to `reach` left of or above the view, whose
                // number may still show.
                if (c.rect.w * z > 14 && a.x <= v1.x && a.y <= v1.y && a.x + reach >= v0.x && a.y + reach >= v0.y) {
                    char t[16];
                    std::snprintf(t, sizeof t, "%d", number);
                    dl->AddText(ImVec2(a.x + 2, a.y + 1), 0xff8cffff, t);
                }
            }
            ImGui::EndChild();
            // The click was remembered from the button above and is acted on once the preview has
            // been drawn from the same cells.
            if (create) slice_create();
        }
    }
    ImGui::End();
    if (!show_slicer && slicer_texture) {
        SDL_DestroyTexture(slicer_texture);
        slicer_texture = nullptr;
    }
}

// ---- Export ----

std::vector<int> App::export_anims() {
    // Gives the indexes that the export scope stands for: 0 the selected animation, 1 all of them,
    // anything else those in the category of the selected one. Except for scope 1, a selection out
    // of range gives an empty list, which disables the export button.
    std::vector<int> out;
    int n = int(project.animations.size());
    if (sheet_scope == 1) {
        for (int i = 0; i < n; ++i) out.push_back(i);
    } else if (sheet_scope == 0) {
        if (sel_anim >= 0 && sel_anim < n) out.push_back(sel_anim);
    } else if (sel_anim >= 0 && sel_anim < n) {
        for (int i = 0; i < n; ++i)
            if (project.animations[i].category == project.animations[sel_anim].category) out.push_back(i);
    }
    return out;
}

// Tells whether a path is a file the open project depends on: the project file itself or the PNG
// of one of its images. The exports pass this on as `keep` so that they can recognise these files
// among their targets.
bool App::project_reads(std::string const& path) const {
    std::string const target = normalise_path(path);
    auto same = [&](std::string const& file) {
        if (file.empty()) return false;
        if (normalise_path(file) == target) return true;
        std::error_code ec;
        // Catches what the text comparison cannot, such as the same file reached through a link.
        // With an error code nothing is thrown, and a file that does not exist simply counts as
        // different.
        return std::filesystem::equivalent(file, target, ec) && !ec;
    };
    if (same(project_path)) return true;
    // Only images of kind 0 read a PNG; the others are game frames and have no file to compare.
    return std::any_of(project.images.begin(), project.images.end(),
                       [&](Image const& im) { return im.kind == 0 && same(im.png); });
}

namespace {

// Creates `folder` (and the folders above it) when missing; false with the reason when it
// cannot be made or is no folder.
bool make_export_folder(std::string const& folder, std::string& error) {
    // The folder has to end with a separator, because parent_path() removes the last part:
    // "out/export/" becomes "out/export", whereas "out/export" would become "out".
    if (folder.empty()) {
        error = "no export folder is chosen";
        return false;
    }
    std::filesystem::path const p = std::filesystem::path(folder).parent_path();  // without the separator
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    // Asks whether the path really is a folder now, so that a plain file of that name is reported
    // here and not later as a failed write.
    if (!ec && !std::filesystem::is_directory(p, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec) return true;
    error = "cannot create the folder " + folder + ": " + ec.message();
    return false;
}

}  // namespace

// Says why an image cannot be drawn, or returns an empty text if it can. The exports call it to
// explain pictures missing from their output. Missing ROMs are tested before the single frame, as
// that is the reason that would hold for every frame.
std::string App::image_problem(int id) {
    Image const* im = project.image(id);
    if (!im) return "no image " + std::to_string(id);
    if (im->kind != 0) {
        if (!lib.loaded) return "the game's ROMs are not loaded";
        return rom_render(im->rom, im->palette).ok ? "" : "the ROM set has no frame " + hex4s(im->rom);
    }
    PngFile& f = png_file(im->png, true);
    return f.loaded ? "" : path_file(f.path) + ": " + (f.error.empty() ? std::string("not found") : f.error);
}

// Keeps the export folder in line with the document. A project at "/art/skate.kyxanim" gets
// "/art/export/", and a new one without a path the folder stored in export_dir_saved.
void App::follow_export_dir(std::string const& path, std::string const& old_path, bool same_document) {
    if (!same_document) {
        export_dir = path.empty() ? export_dir_saved : path_dir(path) + "export/";
        // An open question concerns files of the previous document, so it is withdrawn before the
        // job moves to the new one.
        cancel_export_question();
        export_job.new_document();
        return;
    }
    if (old_path == path) return;
    export_job.saved_as(old_path);
    // After "save as" the folder moves along only if the project went to another directory and the
    // user has not chosen an export folder.
    if (!export_job.folder_chosen && (old_path.empty() || path_dir(old_path) != path_dir(path)))
        export_dir = path_dir(path) + "export/";
}

void App::cancel_export_question() {
    // cancel() returns false when there was no question. Then the report and the status are left
    // alone, which lets ui_export() call this every frame while its window is closed.
    if (!export_job.cancel()) return;
    export_job.report = "Cancelled: nothing was written.";
    set_status("Export cancelled: nothing was written");
}

namespace {

// After an export into `folder` that returned false: when it asks (its notes hold the files), the
// job keeps the question for the Export window and the status points there; otherwise the
// failure is reported. False.
bool export_failed(App& app, std::string const& folder, ExportNotes const& notes, std::string const& report,
                   std::string const& error, bool atlas) {
    if (!notes.ask.empty()) {
        // The folder and the kind of export are stored with the question, since it is answered in
        // a later frame.
        app.export_job.ask(folder, atlas, error, notes.ask);
        app.export_job.report = report;
        app.set_status(error + " (Replace them or Cancel in the Export window)");
        return false;
    }
    // What was reported before the failure stays in front of the reason.
    app.export_job.report = report + "Failed: " + error;
    app.set_status("Export failed: " + error, true);
    return false;
}

// How many lines of its report the Export window keeps in view below the options; a longer report
// scrolls in its region.
constexpr int REPORT_LINES = 5;

// The height the question (with its buttons) and the report take below the options, within the
// window's content width `width`: the question whole, the report up to REPORT_LINES lines.
float export_below(ExportJob const& job, float width) {
    ImGuiStyle const& st = ImGui::GetStyle();
    float const separator = 1 + st.ItemSpacing.y;
    float below = 0;
    // The question wraps at the window's width, and below it comes one row with its two buttons.
    if (job.asking())
        below += separator + ImGui::CalcTextSize(job.question().c_str(), nullptr, false, width).y + st.ItemSpacing.y +
                 ImGui::GetFrameHeightWithSpacing();
    if (!job.report.empty()) {
        // The report stands in a bordered region of its own, so its text wraps earlier: the
        // padding on both sides and a scroll bar come off the width.
        float const text =
            ImGui::CalcTextSize(job.report.c_str(), nullptr, false, width - 2 * st.WindowPadding.x - st.ScrollbarSize).y;
        // The report's region: its text, its padding and its border.
        below += separator + std::min(text, REPORT_LINES * ImGui::GetTextLineHeightWithSpacing()) +
                 2 * st.WindowPadding.y + 2 * st.ChildBorderSize;
    }
    return below;
}

}  // namespace

// Exports the animations in scope as sprite sheets. `answer` is true when the user has pressed
// Replace in the Export window. The order matters: settle the edits, start the run, make the
// folder, export, then tell the job what was written. Returns false both for a failure and when a
// question is now open.
bool App::export_sheets_now(bool answer) {
    settle_edits();
    std::vector<int> anims = export_anims();
    std::string const folder = folder_path(export_dir);
    // The current direction is passed along for the case that not all directions are exported.
    sheet_options.dir = sel_dir;
    export_job.report.clear();
    ExportRun const run = export_job.run(project_path, folder, answer);
    std::string report, error;
    ExportNotes notes;
    notes.unlisted = run.unlisted;
    auto keep = [this](std::string const& path) { return project_reads(path); };
    auto why = [this](int id) { return image_problem(id); };
    // The index name is a file name inside the folder, never a path.
    bool const ok = make_export_folder(folder, error) &&
                    export_sheets(project, anims, fetcher(), sheet_options, folder, file_safe(sheet_index), report,
                                  error, &notes, keep, why, run);
    // Told before the result is looked at, so the job also learns this after an export that failed
    // or stopped to ask.
    export_job.wrote_unlisted(folder, notes.unlisted);
    if (!ok) return export_failed(*this, folder, notes, report, error, false);
    export_job.report = "Written to " + folder + ":\n" + report;
    // With 5 animations in scope, 3 written and 2 left out, this reads "Exported 3 of 5 sprite
    // sheet(s) to", the folder, and "; left out: 2 animations (see the Export window)". A single
    // case is given in full in place of a number.
    std::string text = "Exported " + std::to_string(notes.written);
    if (!notes.left_out.empty()) text += " of " + std::to_string(anims.size());
    text += " sprite sheet(s) to " + folder;
    size_t const n = notes.left_out.size();
    if (n > 0) text += "; left out: " + (n == 1 ? notes.left_out[0] : std::to_string(n) + " animations (see the Export window)");
    size_t const m = notes.undrawn.size();
    if (m > 0) text += "; " + (m == 1 ? notes.undrawn[0] : "pictures missing from " + std::to_string(m) + " sheets (see the Export window)");
    // An animation without cels has nothing to export: a plain note, not an error.
    set_status(text, n > size_t(notes.without_cels) || m > 0);
    return true;
}

// The same steps as export_sheets_now(), but for the whole project whatever the scope says, and
// with the name from the Atlas tab. A change in how runs, questions or notes are handled has to be
// made in both.
bool App::export_atlas_now(bool answer) {
    settle_edits();
    std::string const folder = folder_path(export_dir);
    export_job.report.clear();
    ExportRun const run = export_job.run(project_path, folder, answer);
    std::string report, error;
    ExportNotes notes;
    notes.unlisted = run.unlisted;
    auto keep = [this](std::string const& path) { return project_reads(path); };
    auto why = [this](int id) { return image_problem(id); };
    bool const ok = make_export_folder(folder, error) &&
                    export_atlas(project, fetcher(), atlas_options, folder, file_safe(atlas_name), report, error,
                                 &notes, keep, why, run);
    export_job.wrote_unlisted(folder, notes.unlisted);
    if (!ok) return export_failed(*this, folder, notes, report, error, true);
    export_job.report = "Written to " + folder + ":\n" + report;
    std::string text = "Exported the atlas to " + folder;
    // What was removed from the folder and what was left there is added to the status line by
    // line; of the pictures that could not be drawn only the first is named.
    for (std::string const& line : notes.removed) text += "; " + line;
    for (std::string const& line : notes.left) text += "; " + line;
    if (!notes.undrawn.empty()) text += "; " + notes.undrawn[0];
    set_status(text, !notes.undrawn.empty());
    return true;
}

void App::ui_export() {
    // Closing the window answers its question as Cancel.
    if (!show_export) {
        cancel_export_question();
        return;
    }
    centre_next_window(640 * fs(), 560 * fs());
    if (ImGui::Begin("Export###export", &show_export, ImGuiWindowFlags_NoCollapse)) {
        keep_inside();
        // A project that has a file but no export folder yet gets "export/" beside that file.
        // Without a file the folder stays empty and the export buttons stay disabled.
        if (export_dir.empty() && !project_path.empty()) export_dir = path_dir(project_path) + "export/";
        // Both tabs show this row and edit the same export_dir.
        auto folder_row = [this] {
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Folder");
            ImGui::SameLine(110 * fs());
            ImGui::TextWrapped("%s", export_dir.empty() ? "(choose one)" : export_dir.c_str());
            ImGui::SameLine();
            if (ImGui::SmallButton("Choose...")) show_dialog(6);
        };
        float bw = 200 * fs(), bh = 1.3f * ImGui::GetFrameHeight();
        // A tab's options take what they need where the window has room and scroll in a region of
        // their own where it has not, so that the button under them, the question and the report
        // stay in view at every menu size.
        float const below = export_below(export_job, ImGui::GetContentRegionAvail().x);
        auto options = [&](char const* id) {
            float const gap = ImGui::GetStyle().ItemSpacing.y;
            // What is left for the options after the gaps, the export button and the height
            // `below`. The limit never falls under two rows, so in a very small window the options
            // can still be scrolled.
            float const room = ImGui::GetContentRegionAvail().y - gap - (bh + gap) - (below > 0 ? below + gap : 0);
            ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0),
                                                ImVec2(FLT_MAX, std::max(room, 2 * ImGui::GetFrameHeightWithSpacing())));
            return ImGui::BeginChild(id, ImVec2(0, 0), ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_NavFlattened);
        };
        if (ImGui::BeginTabBar("exptabs")) {
            if (ImGui::BeginTabItem("Sprite sheets", nullptr,
                                    export_request == 0 ? ImGuiTabItemFlags_SetSelected : 0)) {
                // Worked out before the options as well, because the button below them needs the
                // list even when the options region is not drawn.
                std::vector<int> anims = export_anims();
                if (options("sheet options")) {
                    ImGui::TextWrapped(
                        "Every animation becomes one PNG with its frames in cells of the same size (the origin at the "
                        "same place in each), plus a text index of the frames, their durations and events.");
                    ImGui::Spacing();
                    ImGui::RadioButton("the current animation", &sheet_scope, 0);
                    ImGui::SameLine();
                    ImGui::RadioButton("all animations", &sheet_scope, 1);
                    ImGui::SameLine();
                    ImGui::RadioButton("its category", &sheet_scope, 2);
                    anims = export_anims();  // the scope as its buttons leave it
                    ImGui::TextDisabled("%d animation(s)", int(anims.size()));
                    ImGui::SetNextItemWidth(bw);
                    ImGui::Combo("layout", &sheet_options.layout, "one strip\0a row per direction\0a grid\0");
                    if (sheet_options.layout == 2) int_field(*this, "columns", sheet_options.columns, 1, 256, 120 * fs());
                    ImGui::Checkbox("all directions", &sheet_options.all_dirs);
                    ImGui::SameLine();
                    ImGui::Checkbox("hidden tracks too", &sheet_options.hidden_too);
                    int_field(*this, "padding", sheet_options.padding, 0, 64, 120 * fs());
                    ImGui::SetNextItemWidth(bw);
                    ImGui::InputText("index file", sheet_index, sizeof sheet_index);
                    folder_row();
                }
                // EndChild() belongs after every BeginChild(), whatever options() returned, and so
                // stands outside the if.
                ImGui::EndChild();
                ImGui::BeginDisabled(anims.empty() || export_dir.empty());
                if (ImGui::Button("Export sprite sheets", ImVec2(bw, bh))) export_sheets_now();
                ImGui::EndDisabled();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Atlas", nullptr, export_request == 1 ? ImGuiTabItemFlags_SetSelected : 0)) {
                if (options("atlas options")) {
                    ImGui::TextWrapped(
                        "Packs every image the animations use into as few PNG pages as fit, with a text index of where "
                        "each image is and its pivot, followed by all animations. A game can load this and play the "
                        "animations without anything else (the format is in docs/animator.md).");
                    ImGui::Spacing();
                    ImGui::SetNextItemWidth(120 * fs());
                    char cur[16];
                    std::snprintf(cur, sizeof cur, "%d", atlas_options.max_page);
                    // `cur` may be reused for the entries of the list, since the combo has already
                    // taken its preview text from it.
                    if (ImGui::BeginCombo("largest page", cur)) {
                        for (int v : {256, 512, 1024, 2048, 4096}) {
                            std::snprintf(cur, sizeof cur, "%d", v);
                            if (ImGui::Selectable(cur, atlas_options.max_page == v)) atlas_options.max_page = v;
                        }
                        ImGui::EndCombo();
                    }
                    int_field(*this, "padding##ap", atlas_options.padding, 0, 16, 120 * fs());
                    ImGui::Checkbox("trim transparent borders", &atlas_options.trim);
                    ImGui::SameLine();
                    ImGui::Checkbox("images no cel shows too", &atlas_options.all_images);
                    ImGui::SetNextItemWidth(bw);
                    ImGui::InputText("name", atlas_name, sizeof atlas_name);
                    folder_row();
                }
                ImGui::EndChild();
                ImGui::BeginDisabled(export_dir.empty() || !atlas_name[0]);
                if (ImGui::Button("Export atlas", ImVec2(bw, bh))) export_atlas_now();
                ImGui::EndDisabled();
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        // A request for a tab holds for one frame. The value -2 matches neither tab; if the
        // request stayed, the tab would be selected again each frame and the user could not
        // switch.
        export_request = -2;
        if (export_job.asking()) {
            ImGui::Separator();
            ImGui::TextWrapped("%s", export_job.question().c_str());
            // Only remembered here: the export it starts changes the question, so it runs after
            // both buttons have been drawn.
            bool const replace = ImGui::Button("Replace them");
            ImGui::SameLine();
            if (ImGui::Button("Cancel")) cancel_export_question();
            if (replace) {
                // The job knows which export had asked, so the answer goes there even if the user
                // has changed tabs meanwhile.
                if (export_job.asking_atlas()) export_atlas_now(true);
                else export_sheets_now(true);
            }
        }
        if (!export_job.report.empty()) {
            ImGui::Separator();
            ImGui::BeginChild("report", ImVec2(0, 0), ImGuiChildFlags_Borders);
            ImGui::PushTextWrapPos(0);
            ImGui::TextUnformatted(export_job.report.c_str());
            ImGui::PopTextWrapPos();
            ImGui::EndChild();
        }
    }
    ImGui::End();
}

// ---- Help ----

namespace {

// One row of a key table. It only points to its two texts, which are string literals here and so
// outlive the call.
struct K {
    char const* key;
    char const* what;
};

// Draws one section of the keyboard page. The title is both the heading and the id of the table,
// so no two sections of a page should share it.
void key_table(char const* title, std::initializer_list<K> rows) {
    ImGui::SeparatorText(title);
    // EndTable() may be called only when BeginTable() returned true, which is why this returns
    // straight away.
    if (!ImGui::BeginTable(title, 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    // A fixed width for the first column makes the second one start at the same place in all the
    // sections. The names "k" and "w" are never seen, as no header row is drawn.
    ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed, 190 * fs());
    ImGui::TableSetupColumn("w", ImGuiTableColumnFlags_WidthStretch);
    for (K const& r : rows) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextColored(ImVec4(1.0f, 0.85f, 0.45f, 1.0f), "%s", r.key);
        ImGui::TableNextColumn();
        ImGui::TextWrapped("%s", r.what);
    }
    ImGui::EndTable();
}

// A heading with bullets under it. The bullet and the text are separate calls because the texts
// have to wrap, which BulletText() does not do.
void help_group(char const* heading, std::initializer_list<char const*> bullets) {
    ImGui::TextUnformatted(heading);
    for (char const* b : bullets) {
        ImGui::Bullet();
        ImGui::TextWrapped("%s", b);
    }
    ImGui::Spacing();
}

}  // namespace

// Shows the three help pages as tabs. Other code opens a certain page by setting help_page to 0, 1
// or 2.
void App::ui_help() {
    if (!show_help) return;
    static int forced = -1;
    centre_next_window(760 * fs(), 640 * fs());
    if (ImGui::Begin("Help###help", &show_help, ImGuiWindowFlags_NoCollapse)) {
        keep_inside();
        if (help_page >= 0) {
            // The request is taken over into `forced`, which selects a tab in this frame and is
            // cleared after the tab bar. From then on the user's own clicks decide.
            forced = help_page;
            help_page = -1;
        }
        if (ImGui::BeginTabBar("helptabs")) {
            if (ImGui::BeginTabItem("Keyboard and mouse", nullptr, forced == 0 ? ImGuiTabItemFlags_SetSelected : 0)) {
                ImGui::BeginChild("keys");
                key_table("Files", {{"Ctrl+N", "new project"}, {"Ctrl+O", "open a project"},
                                    {"Ctrl+S", "save (with the painted PNG files)"}, {"Ctrl+Shift+S", "save as"},
                                    {"Ctrl+I", "import PNG images"}, {"Ctrl+Shift+I", "slice a sprite sheet"},
                                    {"Ctrl+R", "import from the game (ROM browser)"},
                                    {"Ctrl+E", "export sprite sheets / atlas"}, {"Ctrl+Q", "quit"},
                                    {"drop files on the window",
                                     "PNG files: add as images or as an animation; a .kyxanim project: open it"}});
                key_table("Editing",
                          {{"Ctrl+Z", "undo"}, {"Ctrl+Y, Ctrl+Shift+Z", "redo"},
                           {"Ctrl+C / Ctrl+X / Ctrl+V", "copy / cut / paste cels (paste goes after the selection)"},
                           {"Ctrl+D", "duplicate the selected cels"},
                           {"Delete, Backspace", "delete the selected cels (Points / Boxes tool: the selected point / box)"},
                           {"Ctrl+A", "select all cels of the track"},
                           {"arrow keys", "move the selected cels by 1 pixel (Points / Boxes tool: the point / box)"},
                           {"Shift+arrow keys", "move by 8 pixels"}, {"F2, double-click", "rename the animation"}});
                key_table("Playback", {{"Space", "play / pause"}, {", and .", "previous / next cel"},
                                       {"Shift+, and Shift+.", "one tick back / on"}, {"Home / End", "first / last tick"},
                                       {"L", "repeat on / off"}, {"[ and ]", "previous / next direction"},
                                       {"Ctrl+Up / Ctrl+Down", "previous / next animation"}});
                key_table("Canvas",
                          {{"mouse wheel", "zoom (1x to 16x, around the mouse)"}, {"+ / -", "zoom in / out"},
                           {"Ctrl+0", "fit the animation"}, {"middle button drag, Space+drag", "pan"},
                           {"O", "onion skin on / off"},
                           {"V", "Move tool: drag a sprite to move its cel (Shift: only across or only up and down)"},
                           {"P", "Points tool: click to add, drag to move"},
                           {"X", "Boxes tool: drag to draw, drag inside to move, corners resize"},
                           {"B", "Pencil (right button erases, Alt+click picks)"}, {"E", "Eraser"},
                           {"G", "Fill (right click: transparent)"}, {"I", "Eyedropper"}});
                key_table("Timeline",
                          {{"click, Ctrl+click, Shift+click", "select a cel, add one, select a range"},
                           {"drag a cel", "move the selected cels"}, {"drag a cel's right edge", "change its duration"},
                           {"drag images onto a cel", "left / right part: insert before / after; middle: replace its image"},
                           {"right-click a cel", "duplicate, delete, durations, flips, reverse, empty cels..."},
                           {"click / drag the ruler", "move the playhead"},
                           {"mouse wheel, Ctrl+wheel", "scroll, zoom the timeline"},
                           {"track name: double-click, right-click", "rename; add, duplicate, move, delete tracks"},
                           {"eye / lock", "hide a track, protect it from changes"}});
                key_table("Help", {{"F1", "this window"}});
                ImGui::EndChild();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Getting started", nullptr, forced == 1 ? ImGuiTabItemFlags_SetSelected : 0)) {
                ImGui::BeginChild("start");
                help_group("The screen",
                           {"Left: the animations (in folders by category), the project's images and the game's frames.",
                            "Middle: the canvas shows the frame at the playhead; below it, the timeline has a row of cels per track.",
                            "Right: the inspector shows and edits whatever is selected."});
                help_group("Making an animation from your own drawings",
                           {"Drop PNG files onto the window (or Ctrl+I) and choose \"as a new animation\": the files become cels in name order.",
                            "A sprite sheet: Ctrl+Shift+I, set the cell size, and it becomes images and an animation.",
                            "Press Space to play. Drag a cel's right edge to make it last longer. Drag cels to reorder them.",
                            "Drag the sprite on the canvas (or use the arrow keys) to line the cels up; switch on the onion skin (O) to see the cels around it.",
                            "Edit the PNG in your paint program (the image's \"Edit in the default program\"): every save shows up here at once."});
                help_group("Using the game's sprites",
                           {"Ctrl+R opens the ROM browser: pick an animation, watch it, and import it. Skater animations bring the helmet as a second track.",
                            "The Game frames tab has every frame: drag frames into the timeline to build your own animations.",
                            "To paint on a game frame, make it an editable PNG copy (Image section of the inspector)."});
                help_group("Directions, layers, game data",
                           {"Directions (inspector): 1, 2, 4, 8 or 16. Draw the right-facing ones and fill the others by mirroring.",
                            "Tracks are layers drawn together (body, helmet, weapon). \"+ Track\" in the timeline adds one.",
                            "Points (P) and boxes (X) mark places and hit areas per cel; events tag a cel for the game (e.g. a sound).",
                            "The alignment check marks cels where a layer does not sit the same way over the same picture.",
                            "File > Export writes sprite sheets or an atlas with a text index that a game can read."});
                ImGui::EndChild();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("User guide", nullptr, forced == 2 ? ImGuiTabItemFlags_SetSelected : 0)) {
                // A guide that is missing or has neither introduction nor sections is replaced by
                // a pointer to the document.
                if (!help_view || (help_view->intro.empty() && help_view->sections.empty()))
                    ImGui::TextDisabled("The user guide is docs/animator.md.");
                else
                    help_view->draw("guide");
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        forced = -1;
    }
    ImGui::End();
}

// ---- Dropped-files popup ----

std::string drop_anim_base(std::vector<std::string> const& paths) {
    // Proposes a name for an animation made from dropped files. Several files take the name of the
    // folder of the first: "/art/walk/01.png" and "/art/walk/02.png" give "walk". A single file
    // gives its own name, "01".
    if (paths.empty()) return "";
    std::string dir = path_dir(paths[0]);
    // The directory comes with its separator at the end, which is cut off before its last part is
    // taken. A directory of one character, such as "/", has no name to offer, so the file's name
    // is used.
    if (paths.size() >= 2 && dir.size() >= 2) return path_file(dir.substr(0, dir.size() - 1));
    return path_stem(paths[0]);
}

// Adds one cel per image to the animation, each lasting `ticks`, appends it to the project and
// selects it. The cels go to the first track of the first direction, which the animation passed in
// must already have. The caller opens the edit; this function does not.
std::string App::add_image_animation(Animation a, std::vector<int> const& ids, int ticks) {
    for (int id : ids) {
        Cel c;
        c.image = id;
        c.ticks = ticks;
        a.cels[0][0].push_back(c);
    }
    // Kept before the move, after which a.name can no longer be relied on.
    std::string name = a.name;
    project.animations.push_back(std::move(a));
    // Cleared first, so that select_anim() starts from no selection at all.
    sel_anim = -1;
    select_anim(int(project.animations.size()) - 1);
    left_tab_request = 0;
    return name;
}

namespace {

// The status after an import: what was done, then the files that did not import.
std::string import_result(std::vector<int> const& ids, std::string const& done, std::string const& failed) {
    // If nothing was imported only the failures are told; "Added 0 image(s)" would say nothing
    // useful.
    if (failed.empty()) return done;
    return ids.empty() ? failed : done + "; " + failed;
}

}  // namespace

void App::drop_add_images() {
    std::string failed;
    // The drop actions without an edit_doc() call of their own pass true here;
    // drop_new_animation(), which has opened an edit, passes false.
    std::vector<int> ids = import_pngs(drop_files, true, &failed);
    set_status(import_result(ids, "Added " + std::to_string(ids.size()) + " image(s): drag them into the timeline",
                             failed),
               !failed.empty());
}

// Imports the dropped files and makes an animation of them, as one named edit that covers both the
// images and the animation. If no file could be read, no animation is made and the status gives
// the reasons.
void App::drop_new_animation() {
    edit_doc("New animation from images", 0);
    std::string failed;
    std::vector<int> ids = import_pngs(drop_files, false, &failed);
    if (ids.empty()) {
        set_status(failed, true);
        return;
    }
    std::string name =
        add_image_animation(make_animation(project.unique_anim_name(drop_anim_base(drop_files), -1), ""), ids, 6);
    set_status(import_result(ids, "Made the animation \"" + name + "\" of " + std::to_string(ids.size()) +
                                      " cel(s): press Space to play",
                             failed),
               !failed.empty());
}

// Imports the dropped files and places them as cels in the selected track. It does nothing without
// a current animation; the popup disables the button in that case too.
void App::drop_add_to_track() {
    if (!cur_anim()) return;
    std::string failed;
    std::vector<int> ids = import_pngs(drop_files, true, &failed);
    add_images_to_track(ids, -1);
    // The text in front of the failures is the status as it stands after add_images_to_track().
    if (!failed.empty()) set_status(import_result(ids, status, failed), true);
}

// Asks what to do with the PNG files in drop_files. The choice is noted while the popup is drawn
// and carried out after it has ended. While the popup is open it blocks the other windows, so the
// files and the selection do not change under it.
void App::ui_drop_popup() {
    // drop_popup is a request for one frame: OpenPopup() is called once, and from then on ImGui
    // itself keeps the popup open.
    if (drop_popup) {
        ImGui::OpenPopup("Import PNG files");
        drop_popup = false;
    }
    // True only in frames where the popup is really drawn and nothing has been chosen, so it also
    // becomes false when the popup closes in another way.
    drop_popup_flag = false;
    ImVec2 c = ImGui::GetMainViewport()->GetCenter();
    ImGui::SetNextWindowPos(c, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal("Import PNG files", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    keep_inside();
    drop_popup_flag = true;
    int n = int(drop_files.size());
    if (!drop_refused.empty()) {
        // The popup sizes itself to its content and so has no width of its own to wrap at; the
        // text of refused files gets a limit of 480 units.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 480 * fs());
        ImGui::TextColored(ImVec4(1.0f, 0.55f, 0.4f, 1.0f), "%s", drop_refused.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::Text("%d PNG file%s:", n, n == 1 ? "" : "s");
    for (int i = 0; i < n && i < 8; ++i) ImGui::BulletText("%s", path_file(drop_files[i]).c_str());
    if (n > 8) ImGui::TextDisabled("and %d more", n - 8);
    ImGui::Spacing();
    char const* labels[4] = {
        n <= 1 ? "Add it to the images" : "Add them to the images",
        n <= 1 ? "Make a new animation of it" : "Make a new animation of them (in name order)",
        n <= 1 ? "Add it to the selected track (after the selected cel)"
               : "Add them to the selected track (after the selected cel)",
        "Cut it up as a sprite sheet..."};
    float w = 0;
    // All the buttons take the width of the longest label, so they line up. The labels change with
    // the number of files, hence the measuring in each frame.
    for (char const* l : labels) w = std::max(w, button_width(l));
    w += 16 * fs();
    int chosen = -1;
    if (ImGui::Button(labels[0], ImVec2(w, 0))) chosen = 0;
    if (ImGui::Button(labels[1], ImVec2(w, 0))) chosen = 1;
    ImGui::BeginDisabled(!cur_anim());
    if (ImGui::Button(labels[2], ImVec2(w, 0))) chosen = 2;
    ImGui::EndDisabled();
    // The slicer works on one sheet, so the button needs exactly one file. This also makes
    // drop_files[0] valid further down.
    ImGui::BeginDisabled(n != 1);
    if (ImGui::Button(labels[3], ImVec2(w, 0))) chosen = 3;
    ImGui::EndDisabled();
    ImGui::Spacing();
    if (ImGui::Button("Cancel", ImVec2(w, 0)) || ImGui::IsKeyPressed(ImGuiKey_Escape, true)) chosen = 4;
    if (chosen >= 0) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    // The popup closes with this choice, so the flag goes down before the action runs.
    if (chosen >= 0) drop_popup_flag = false;
    // The actions come after EndPopup(), outside the popup's own drawing. A choice of 4 (Cancel or
    // Escape) and -1 (nothing yet) both end in the default and change nothing.
    switch (chosen) {
    case 0: drop_add_images(); break;
    case 1: drop_new_animation(); break;
    case 2: drop_add_to_track(); break;
    case 3: open_slicer(drop_files[0]); break;
    default: break;
    }
}

}  // namespace anim
