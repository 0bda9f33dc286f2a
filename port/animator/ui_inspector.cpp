// The inspector: paint settings and the sections of the selected animation, direction, track,
// cel (with its points and boxes) and image. Every change is recorded as an undo step first and
// applied to the object fetched again afterwards.
#include "animator/animator.h"
#include "game/number_fields.h"
#include "game/uiscale.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace anim {

namespace {

// Edit buffers of the text fields, by widget id.
std::map<ImGuiID, std::string> g_bufs;

// Colours of the paint target and what they were counted for.
std::vector<u32> g_paint_cache;
// Path, file version and rectangle together are the key of g_paint_cache: ui_paint_settings counts
// the colours again as soon as one of them differs, and has to update them all along with the
// list.
std::string g_paint_cache_path;
u64 g_paint_cache_version = 0;
Rect g_paint_cache_rect;

// Scale of the panel: 1 at a font size of 13, 2 at 26. Sizes written as a number times s are in
// these units, so they grow with the font.
float fs() { return ImGui::GetFontSize() / 13.0f; }

// Where the fields start: x = 84 from the content edge, beside their labels, where that leaves
// them 130 units; in a narrower panel, at the content edge below their labels.
float field_x() {
    // Both positions are relative to the window, so their difference is the width of the content.
    float s = fs();
    // At scale 1 a content width of 214 leaves 214 - 84 = 130 and gives 84; a width of 213 gives
    // 0. The 0 also tells row() to stack the label and the field.
    return ImGui::GetContentRegionMax().x - ImGui::GetCursorStartPos().x - 84 * s >= 130 * s ? 84 * s : 0;
}

// The label column: the label, then the cursor where the field starts.
void row(char const* label) {
    // Moves the label down by the frame padding, so that its text lines up with the text inside
    // the framed field beside it.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    // Without SameLine the cursor is already on the next line at the content edge, which is where
    // the stacked field belongs.
    if (field_x() == 0) return;
    ImGui::SameLine();
    ImGui::SetCursorPosX(ImGui::GetCursorStartPos().x + field_x());
}

// Width from the field's start to the right edge.
float row_w() { return ImGui::GetContentRegionMax().x - (ImGui::GetCursorStartPos().x + field_x()); }

// A negative width in ImGui counts from the right edge; the smallest possible one reaches that
// edge itself, whereas 0 would mean the default width.
void full_width() { ImGui::SetNextItemWidth(-FLT_MIN); }

// Declared apart from the definition because GCC does not accept the format attribute after the
// head of a function definition. It makes the compiler check the arguments against the format.
void hint(char const* fmt, ...) IM_FMTARGS(1);
void hint(char const* fmt, ...) {
    // vsnprintf cuts longer text at 511 bytes and still ends it with a zero.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // The finished text goes through "%s", so a percent sign that came in with a name or a path is
    // not read as a format again.
    ImGui::TextWrapped("%s", buf);
    ImGui::PopStyleColor();
}

// Refers to the item submitted last, so it is called right behind its widget. ImGui does not
// report a disabled item as hovered unless asked to; disabled_too is for buttons whose tip should
// be readable while they are greyed out.
void tooltip(char const* text, bool disabled_too = false) {
    ImGuiHoveredFlags f = disabled_too ? ImGuiHoveredFlags_AllowWhenDisabled : 0;
    if (ImGui::IsItemHovered(f)) ImGui::SetTooltip("%s", text);
}


// Text field that reports a change when editing ends, not at each key. It returns true with the
// new text in `out` and leaves the stored value alone: the caller records the undo step and then
// writes. The id includes the pushed ids, so equal labels in different sections or list rows have
// separate buffers.
bool commit_text(char const* label, std::string const& value, std::string& out, char const* hint_text) {
    ImGuiID id = ImGui::GetID(label);
    std::string& buf = g_bufs[id];
    // While the field is not being edited the buffer follows the stored value, so an undo or
    // another selection shows at once. During editing the typed text must stay, or it would be
    // overwritten every frame.
    if (ImGui::GetActiveID() != id) buf = value;
    char edit[256];
    // One byte of the 256 is kept back for the closing zero written below.
    std::string cut = cut_utf8(buf, sizeof edit - 1);
    std::memcpy(edit, cut.data(), cut.size());
    edit[cut.size()] = 0;
    bool enter = ImGui::InputTextWithHint(label, hint_text ? hint_text : "", edit, sizeof edit,
                                          ImGuiInputTextFlags_EnterReturnsTrue);
    buf = edit;
    // Editing ends with Enter or by leaving the field after a change, such as with Tab.
    bool done = enter || ImGui::IsItemDeactivatedAfterEdit();
    // Text equal to the stored value is not reported, so pressing Enter in an unchanged field
    // makes no undo step.
    if (done && buf != value) {
        out = buf;
        return true;
    }
    return false;
}

// A round picker of n directions, direction 0 at the right, counter-clockwise.
bool direction_picker(char const* label, int& dir, int n, float size) {
    // The button covers the whole square and takes the hover and the click; the circle and dots
    // are only drawn over its place.
    ImGui::InvisibleButton(label, ImVec2(size, size));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 p0 = ImGui::GetItemRectMin();
    ImVec2 c(p0.x + size / 2, p0.y + size / 2);
    // Keeps 6 pixels free around the circle, enough for the current direction's dot of radius 5.
    float r = size / 2 - 6;
    dl->AddCircle(c, r, IM_COL32(120, 124, 132, 255), 0, 1.5f);
    auto at = [&](int d) {
        float a = float(d) * 6.2831853f / float(n);
        // Screen y grows downwards, so the sine is subtracted to go counter-clockwise: with n = 4,
        // direction 1 is at the top.
        return ImVec2(c.x + std::cos(a) * r, c.y - std::sin(a) * r);
    };
    for (int d = 0; d < n; ++d) {
        bool cur = d == dir;
        if (cur) dl->AddLine(c, at(d), IM_COL32(255, 200, 80, 255), 2);
        dl->AddCircleFilled(at(d), cur ? 5.0f : 3.0f, cur ? IM_COL32(255, 200, 80, 255) : IM_COL32(200, 200, 210, 255));
    }
    bool changed = false;
    if (ImGui::IsItemHovered()) {
        ImVec2 m = ImGui::GetMousePos();
        float a = std::atan2(-(m.y - c.y), m.x - c.x);
        // atan2 gives -pi to pi; the lower half is moved up so that the angle runs from 0 to a
        // full turn, as the direction numbers do.
        if (a < 0) a += 6.2831853f;
        // Rounds to the nearest direction. The remainder wraps the last half step back to 0: with
        // n = 8, 350 degrees is 7.78 steps, rounds to 8 and becomes 0.
        int near = int(std::lround(a * float(n) / 6.2831853f)) % n;
        ImGui::SetTooltip("%s", direction_label(near, n).c_str());
        // A click on the direction already chosen does not count as a change.
        if (ImGui::IsItemClicked() && near != dir) {
            dir = near;
            changed = true;
        }
    }
    return changed;
}

// The two greys of the checkerboard that shows through the transparent parts of the cel and image
// previews.
ImU32 const CHECK_A = IM_COL32(58, 60, 66, 255);
ImU32 const CHECK_B = IM_COL32(70, 72, 80, 255);

// Direction `to` of `a` becomes direction `from` mirrored left to right. The boxes the mirror
// cuts at the limit are counted in `cuts`; `first` describes the first one cut.
void mirror_into(Animation& a, int to, int from, int& cuts, std::string& first) {
    // Copies the cels of all tracks over what `to` held, then mirrors the copy in place, so `from`
    // stays as it was. Callers pass two different directions: with the same one the direction
    // itself would be flipped.
    a.cels[size_t(to)] = a.cels[size_t(from)];
    for (size_t t = 0; t < a.cels[size_t(to)].size(); ++t)
        for (MirrorCut const& c : mirror_cels(a.cels[size_t(to)][t])) {
            // The increment runs for each cut, but only the first one gets past this line to be
            // described.
            if (cuts++ > 0) continue;
            // Falls back to the track's number if there are more cel lists than tracks.
            std::string const track = t < a.tracks.size() ? a.tracks[t].name : std::to_string(t);
            Box const& b = a.cels[size_t(to)][t][size_t(c.cel)].boxes[size_t(c.box)];
            // Cels are counted from 1 in the text, as in the inspector's "Cel %d of %d", while
            // directions keep their numbers from 0.
            first = "box \"" + b.name + "\" of cel " + std::to_string(c.cel + 1) + " in \"" + track + "\", direction " +
                    std::to_string(to) + ": " + std::to_string(c.width_before) + " wide, now " +
                    std::to_string(c.width_after);
        }
}

// What mirror_into reports, for the status line: empty when nothing was cut.
std::string mirror_cut_text(int cuts, std::string const& first) {
    // The result is appended to a status message, so the empty string leaves that message as it
    // is.
    if (cuts == 0) return "";
    // One cut gives "1 box" and its description in the brackets; three give "3 boxes" and "the
    // first: " before the description.
    return "; mirroring cut " + std::to_string(cuts) + (cuts == 1 ? " box" : " boxes") + " at x = " +
           std::to_string(-NUMBER_LIMIT) + " (" + (cuts == 1 ? "" : "the first: ") + first + ")";
}

// Indices of sel_cels inside a list of n cels.
std::vector<int> selected_in(std::set<int> const& sel, size_t n) {
    // The selection may hold indices from a longer list; those are dropped, so the result can
    // index the list of n cels directly. The set hands them over in ascending order.
    std::vector<int> out;
    for (int i : sel)
        if (i >= 0 && size_t(i) < n) out.push_back(i);
    return out;
}

}  // namespace

void App::ui_inspector() {
    // Has to come first: the place of the alignment section below depends on the findings being
    // those of the current animation.
    refresh_issues();
    // A waiting question about fewer directions belongs to the animation it was asked for. Without
    // this, selecting another one would show the dialog there and reduce the wrong animation.
    if (dir_pending != 0 && dir_pending_anim != sel_anim) dir_pending = 0;
    if (tool == Tool::pencil || tool == Tool::eraser || tool == Tool::fill || tool == Tool::eyedropper)
        ui_paint_settings();
    // The alignment section is drawn once per frame: at the top when it has findings or the check
    // was left out, otherwise below the image. The choice is kept in a variable so that both
    // places agree.
    bool const issues_on_top = !anim_issues.empty() || align_check.left_out();
    if (issues_on_top) ui_alignment_section();
    // These four sections use the current animation without testing it for null, so they depend on
    // this check. insp_image stands outside because a library image can be shown without an
    // animation.
    if (cur_anim()) {
        insp_animation();
        insp_directions();
        insp_track();
        insp_cel();
    }
    insp_image();
    if (!issues_on_top) ui_alignment_section();
    if (!cur_anim()) {
        hint("Nothing selected.");
        ImGui::Spacing();
        ImGui::TextWrapped("Press F1 for the keyboard and mouse reference, or see Help > Getting started.");
    }
}

// ---- Alignment findings ----

void App::refresh_issues() {
    // Called every frame, but the check runs again only after a change to the project or the
    // selection of another animation.
    if (issues_stamp == change_count && issues_anim == sel_anim) return;
    issues_stamp = change_count;
    issues_anim = sel_anim;
    anim_issues = align_check.update(project, sel_anim, [this](int id) { return image_info(id); });
    // Kept beside the list because the heading prints the whole count, while the list drawn below
    // it stops at LISTED_ISSUES.
    anim_issue_count = align_check.findings().count();
}

std::span<AlignMark const> App::issues_at(int dir, int tick, u64* all) const {
    // Reads what the last refresh_issues found. The span does not own the marks, so it should not
    // be kept past the next refresh.
    return align_check.findings().marks_at(dir, tick, all);
}

bool App::issue_marks(int dir, int track, int cel) const { return align_check.findings().names_cel(dir, track, cel); }

void App::ui_alignment_section() {
    Animation const* a = cur_anim();
    // The check compares tracks with each other, so with fewer than two the section is not shown.
    if (!a || a->tracks.size() < 2) return;
    // The header's short name where the panel is too narrow for its whole one.
    float whole = ImGui::CalcTextSize("Alignment check").x + ImGui::GetFontSize() + 4 * ImGui::GetStyle().FramePadding.x;
    // ImGui takes the id from "###" onwards, so both titles share one id and the header stays open
    // or closed when a change of width swaps them.
    char const* title = whole <= ImGui::GetContentRegionAvail().x ? "Alignment check###align" : "Alignment###align";
    if (!ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen)) return;
    ImGui::PushID("align");
    note_item("align/header");
    // A check that was left out has found nothing either, so this case must come before the empty
    // list; otherwise the panel would claim that the tracks match.
    if (align_check.left_out()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.65f, 0.25f, 1.0f));
        ImGui::TextWrapped("The alignment check is left out: %s.", alignment_left_out_reason().c_str());
        ImGui::PopStyleColor();
        note_item("align/left_out");
    } else if (anim_issues.empty()) {
        hint("The tracks match: wherever a track shows the same picture twice, the tracks over it do too.");
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.65f, 0.25f, 1.0f));
        ImGui::TextWrapped("%llu place(s) where the tracks do not match:", (unsigned long long)anim_issue_count);
        ImGui::PopStyleColor();
        // A button's jump is made once the list is drawn.
        int go = -1, go_tick = 0;
        // The heading above gives the whole count; only the first LISTED_ISSUES findings get a
        // line with buttons.
        for (int i = 0; i < int(anim_issues.size()) && i < LISTED_ISSUES; ++i) {
            AlignIssue const& f = anim_issues[size_t(i)];
            ImGui::PushID(i);
            ImGui::Bullet();
            ImGui::TextWrapped("%s", f.text.c_str());
            std::string const n = std::to_string(i);
            // Notes the finding and the first of its two ticks; the jump itself waits until the
            // loop is over.
            if (ImGui::SmallButton("show the first")) go = i, go_tick = f.tick_a;
            note_item("align/first" + n);
            same_line_if_fits(button_width("show the second"));
            if (fitted_button("show the second", false, true)) go = i, go_tick = f.tick_b;
            note_item("align/second" + n);
            ImGui::PopID();
        }
        if (go >= 0) {
            // Goes to the track the finding names as other_track, in the finding's direction, and
            // moves the playhead to the tick chosen by the button.
            AlignIssue const& f = anim_issues[size_t(go)];
            sel_dir = f.dir;
            sel_track = f.other_track;
            clamp_selection();
            set_tick(go_tick, true);
            // If playback went on, the playhead would leave the tick that was just asked for.
            playing = false;
            scroll_to_tick = true;
        }
        hint("On the canvas, the dashed box shows where the other picture sits.");
    }
    // Stands outside the three cases above, so the whole project can be checked even when this
    // animation matches or its check was left out.
    if (fitted_button("Check all animations...", false, true)) {
        run_full_check();
        show_check = true;
    }
    note_item("align/all");
    ImGui::PopID();
}

void App::insp_animation() {
    if (!ImGui::CollapsingHeader("Animation", ImGuiTreeNodeFlags_DefaultOpen)) return;
    ImGui::PushID("anim");
    float s = fs();
    Animation* a = cur_anim();
    std::string t;

    row("Name");
    full_width();
    bool renamed = commit_text("##name", a->name, t, "");
    note_item("anim/name");
    // An empty name is ignored, and the field shows the old name again once it is no longer
    // edited.
    if (renamed && !t.empty()) {
        // Copied before the name is replaced, since the loop below needs it to find the links.
        std::string old = a->name;
        // Recorded for the document, not with edit_anim as the other fields here are, because a
        // rename can also change `next` in other animations.
        edit_doc("Rename animation", 0);
        a = cur_anim();
        // The stored name may differ from the typed one, so the links below take `name` and not
        // `t`.
        std::string name = project.unique_anim_name(t, sel_anim);
        a->name = name;
        // `next` refers to an animation by its name, so each link to the old name has to follow or
        // it would point nowhere. The loop includes the renamed animation, which covers a link to
        // itself.
        for (Animation& b : project.animations)
            if (b.next == old) b.next = name;
    }

    row("Category");
    // Leaves room for the square arrow button, which is one frame height wide, and the gap of 2
    // units before it.
    ImGui::SetNextItemWidth(row_w() - ImGui::GetFrameHeight() - 2 * s);
    // Empty text is accepted here, unlike for the name: it takes the animation out of its
    // category, listed as "(no category)" below.
    if (commit_text("##cat", a->category, t, "folder in the list")) {
        set_category(sel_anim, t);
        a = cur_anim();
    }
    ImGui::SameLine(0, 2 * s);
    if (ImGui::ArrowButton("##catpick", ImGuiDir_Down)) ImGui::OpenPopup("catpop");
    if (ImGui::BeginPopup("catpop")) {
        for (std::string const& c : project.categories()) {
            bool cur = c == a->category;
            // Picking the category the animation already has closes the list without a change.
            if (ImGui::Selectable(c.empty() ? "(no category)" : c.c_str(), cur) && !cur) {
                set_category(sel_anim, c);
                a = cur_anim();
            }
        }
        ImGui::EndPopup();
    }

    row("Loop");
    full_width();
    int mode = int(a->loop);
    // The entries stand in the order of the Loop values 0 to 2, because the chosen index is cast
    // straight to Loop.
    if (ImGui::Combo("##loop", &mode, "loop\0play once\0ping-pong\0")) {
        edit_anim("Change loop mode", 0, -1);
        a = cur_anim();
        a->loop = Loop(std::clamp(mode, 0, 2));
    }
    note_item("anim/loop");
    tooltip("loop: starts again at the loop start; play once: stops on the last cel (then \"next\" may "
            "follow); ping-pong: forwards, then backwards");

    // The start matters in this mode alone, so its fields are hidden for "play once" and
    // "ping-pong"; the stored value is kept.
    if (a->loop == Loop::loop) {
        row("Loop start");
        ImGui::SetNextItemWidth(row_w() - 64 * s);
        int v = a->loop_start;
        // One loop start serves all directions, so its limit is the last tick of the longest one:
        // lengths of 30 and 45 ticks give 44. Without cels it stays 0.
        int top = 0;  // Animation::loop_start_limit
        for (int d = 0; d < int(a->cels.size()); ++d) top = std::max(top, anim_length(d) - 1);
        if (drag_int_n("##ls", &v, 1, 0.2f, 0, top, "tick %d")) {
            // A drag changes the value over many frames and passes a key of its own for the undo
            // step; the one-click change by "here" passes 0.
            edit_anim("Loop start", 0x6C73, -1);
            a = cur_anim();
            a->loop_start = std::clamp(v, 0, top);
        }
        note_item("anim/ls");
        tooltip("After the last cel, playing continues here (the green mark on the ruler)");
        ImGui::SameLine(0, 2 * s);
        if (ImGui::Button("here##ls", ImVec2(-FLT_MIN, 0))) {
            // Stays 0 when there is no cel list or no cel at the playhead.
            int start = 0;
            if (std::vector<Cel>* cels = cur_cels()) {
                int st = 0;
                // The playhead can stand between two ticks, so it is cut to a whole one. cel_at
                // writes the start tick of the cel it finds to st, which is what the loop start
                // needs, not the playhead's own tick.
                if (cel_at(*cels, int(tick), &st) >= 0) start = st;
            }
            edit_anim("Loop start", 0, -1);
            a = cur_anim();
            a->loop_start = start;
        }
        note_item("anim/here");
        tooltip("Loop from the start of the cel at the playhead");
    }

    row("Speed");
    full_width();
    float sp = a->speed;
    if (drag_float("##speed", &sp, 0.01f, MIN_SPEED, MAX_SPEED, "%.2fx")) {
        edit_anim("Change speed", 0x7370, -1);
        a = cur_anim();
        a->speed = sp;
    }
    note_item("anim/speed");
    tooltip("Playback rate of the whole animation: 2x plays every cel for half its ticks");

    row("Next");
    full_width();
    if (ImGui::BeginCombo("##next", a->next.empty() ? "(none)" : a->next.c_str(), ImGuiComboFlags_HeightLarge)) {
        // -2 means nothing was picked in this frame, -1 "(none)", and 0 or more is an index into
        // the animations.
        int chosen = -2;
        if (ImGui::Selectable("(none)", a->next.empty())) chosen = -1;
        for (size_t i = 0; i < project.animations.size(); ++i) {
            // The selected animation is not offered as its own successor.
            if (int(i) == sel_anim) continue;
            ImGui::PushID(int(i));
            std::string const& n = project.animations[i].name;
            if (ImGui::Selectable(n.c_str(), n == a->next)) chosen = int(i);
            ImGui::PopID();
        }
        // The change waits until the loop is done, so the list is not altered while its names are
        // being drawn.
        if (chosen != -2) {
            // Copied before the step is recorded, so the name does not depend on a reference into
            // the project's animations.
            std::string next = chosen < 0 ? std::string() : project.animations[size_t(chosen)].name;
            edit_anim("Next animation", 0, -1);
            a = cur_anim();
            a->next = next;
        }
        ImGui::EndCombo();
    }
    note_item("anim/next");
    tooltip("For the game: the animation that follows when this one ends (play once)");

    int cels = 0;
    // Adds up the cels of every track in the selected direction, hidden tracks included.
    if (sel_dir >= 0 && size_t(sel_dir) < a->cels.size())
        for (auto const& list : a->cels[size_t(sel_dir)]) cels += int(list.size());
    int len = anim_length(sel_dir);
    // 60 ticks make a second, so 90 ticks show as 1.50 s. The speed setting is not part of this
    // figure.
    hint("%d ticks (%.2f s), %d cels in this direction", len, len / 60.0, cels);
    if (!a->source.empty()) hint("from %s", a->source.c_str());
    ImGui::PopID();
}

void App::insp_directions() {
    if (!ImGui::CollapsingHeader("Directions", ImGuiTreeNodeFlags_DefaultOpen)) return;
    ImGui::PushID("dirs");
    float s = fs();
    Animation* a = cur_anim();
    int n = int(a->cels.size());

    row("Count");
    full_width();
    char pv[16];
    // Shows the real count, which may be one the list below does not offer.
    std::snprintf(pv, sizeof pv, "%d", n);
    if (ImGui::BeginCombo("##count", pv)) {
        for (int c : {1, 2, 4, 8, 16}) {
            std::snprintf(pv, sizeof pv, "%d", c);
            bool picked = ImGui::Selectable(pv, c == n);
            note_item("dirs/count" + std::to_string(c));
            if (picked && c != n) {
                // More directions, or an animation without cels, lose nothing and are changed at
                // once. Fewer directions would drop cels, so the dialog below asks first.
                if (c > n || a->empty()) {
                    edit_anim("Change directions", 0, -1);
                    set_direction_count(*cur_anim(), c, true);
                    clamp_selection();
                    set_status("The animation has " + std::to_string(c) +
                               " directions; new ones copy the nearest existing one");
                } else {
                    // The dialog lives for many frames, so the wanted count is kept in the app
                    // together with its animation; 0 means that nothing is waiting.
                    dir_pending = c;
                    dir_pending_anim = sel_anim;
                }
            }
        }
        ImGui::EndCombo();
    }
    note_item("dirs/count");
    tooltip("How many directions the animation has (e.g. 8 for a character that can face 8 ways). "
            "Direction 0 faces right, the others follow counter-clockwise.");

    if (dir_pending != 0 && keys.cancelled("Fewer directions")) dir_pending = 0;  // as Cancel
    if (dir_pending != 0) {
        // Opened here and not inside the count list, because ImGui finds a popup by the id stack:
        // OpenPopup and BeginPopupModal have to run at the same level. The test keeps it from
        // being opened again in every frame.
        if (!ImGui::IsPopupOpen("Fewer directions")) ImGui::OpenPopup("Fewer directions");
        if (ImGui::BeginPopupModal("Fewer directions", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::Text("Go from %d to %d directions? The cels of the directions\nin between are dropped "
                        "(Ctrl+Z brings them back).",
                        n, dir_pending);
            if (ImGui::Button("Change", ImVec2(100 * s, 0))) {
                edit_anim("Change directions", 0, -1);
                set_direction_count(*cur_anim(), dir_pending, true);
                clamp_selection();
                // Must be cleared together with closing the popup, or the next frame would open it
                // again.
                dir_pending = 0;
                ImGui::CloseCurrentPopup();
            }
            note_item("dirs/change");
            ImGui::SameLine();
            if (ImGui::Button("Cancel", ImVec2(100 * s, 0))) {
                dir_pending = 0;
                ImGui::CloseCurrentPopup();
            }
            note_item("dirs/cancel");
            ImGui::EndPopup();
        }
        // The change may just have been made, so the animation and the count are read again before
        // the pickers and loops below use them.
        a = cur_anim();
        n = int(a->cels.size());
    }

    // With one direction there is nothing to pick, to mirror from or to copy to.
    if (n >= 2) {
        // The picker works on a copy, so sel_dir changes in one place, followed by clamp_selection
        // for the cels of the new direction.
        int d = sel_dir;
        if (direction_picker("##dirbig", d, n, std::floor(74 * s)) && d != sel_dir) {
            sel_dir = d;
            clamp_selection();
        }
        note_item("dirs/picker");
        // A direction can be its own mirror: of 8, direction 2 points straight up and stays there
        // when flipped left to right.
        int m = mirror_direction(sel_dir, n);
        char lab[64];
        std::snprintf(lab, sizeof lab, "Mirror of direction %d", m);
        same_line_if_fits(button_width(lab));  // beside the picker where the button fits there
        ImGui::BeginGroup();
        ImGui::TextWrapped("Direction %s", direction_label(sel_dir, n).c_str());
        int filled = 0;
        // The comparison counts as 1 or 0, so this counts the directions that have a length.
        for (int i = 0; i < n; ++i) filled += anim_length(i) > 0;
        hint("%d of %d directions have cels", filled, n);
        // Mirroring replaces the selected direction, so it is barred when the source is that same
        // direction or has no cels, which would leave this one empty.
        ImGui::BeginDisabled(m == sel_dir || anim_length(m) == 0);
        if (fitted_button(lab)) {
            edit_anim("Mirror direction", 0, -1);
            a = cur_anim();
            int cuts = 0;
            std::string first;
            mirror_into(*a, sel_dir, m, cuts, first);
            // The replaced cel lists may be shorter than before, so the selected cel may no longer
            // exist.
            clamp_selection();
            set_status("Direction " + std::to_string(sel_dir) + " is now direction " + std::to_string(m) +
                           " flipped left to right" + mirror_cut_text(cuts, first),
                       cuts > 0);
        }
        note_item("dirs/mirror");
        char tip[160];
        std::snprintf(tip, sizeof tip,
                      "Replace this direction with the mirrored cels of direction %d (flipped, offsets, points "
                      "and boxes mirrored)",
                      m);
        // Called while the button may be disabled, hence the second argument: the tip can still be
        // read then.
        tooltip(tip, true);
        ImGui::EndDisabled();
        ImGui::EndGroup();

        bool any_empty = filled < n;
        ImGui::BeginDisabled(!any_empty);
        if (fitted_button("Fill empty directions by mirroring", true)) {
            edit_anim("Mirror directions", 0, -1);
            a = cur_anim();
            int done = 0, cuts = 0;
            std::string first;
            for (int i = 0; i < n; ++i) {
                int mi = mirror_direction(i, n);
                // Skips directions that are their own mirror, that already have cels, or whose
                // mirror is empty too. Of 8 directions with 0, 1, 2, 6 and 7 drawn, 3 is made from
                // 1, 4 from 0 and 5 from 7, so done is 3.
                if (mi == i || anim_length(i) != 0 || anim_length(mi) == 0) continue;
                mirror_into(*a, i, mi, cuts, first);
                ++done;
            }
            // The button is enabled as soon as a direction is empty, but its mirror may be empty
            // as well; then nothing is copied and the second text says so.
            set_status(done ? "Mirrored " + std::to_string(done) + " direction(s)" + mirror_cut_text(cuts, first)
                            : std::string("No empty direction has a mirror with cels"),
                       cuts > 0);
        }
        note_item("dirs/fill");
        tooltip("Every empty direction gets the flipped cels of its left-right mirror (draw the right-facing "
                "ones, get the left-facing ones)",
                true);
        ImGui::EndDisabled();

        if (fitted_button("Copy this direction to...", true)) {
            // The ticks start cleared on each opening, so a choice made earlier, perhaps for
            // another direction, is not copied to by accident.
            dir_targets.fill(false);
            ImGui::OpenPopup("copydir");
        }
        note_item("dirs/copyto");
        if (ImGui::BeginPopup("copydir")) {
            ImGui::TextDisabled("Copy the cels of direction %d (all tracks) to:", sel_dir);
            // dir_targets is used for 16 directions, the largest count offered above, so the list
            // ends there even if an animation has more.
            for (int i = 0; i < n && i < 16; ++i) {
                if (i == sel_dir) continue;
                char cl[48];
                std::snprintf(cl, sizeof cl, "%s%s", direction_label(i, n).c_str(),
                              anim_length(i) == 0 ? "  (empty)" : "");
                ImGui::Checkbox(cl, &dir_targets[size_t(i)]);
                note_item("dirs/target" + std::to_string(i));
            }
            // Sets all 16 entries, so those past the last direction and the source itself come out
            // unticked.
            if (ImGui::Button("All"))
                for (int i = 0; i < 16; ++i) dir_targets[size_t(i)] = i != sel_dir && i < n;
            note_item("dirs/all");
            ImGui::SameLine();
            // Replaces the current choice and does not add to it: a direction ticked by hand that
            // has cels is unticked.
            if (ImGui::Button("Empty ones"))
                for (int i = 0; i < 16; ++i) dir_targets[size_t(i)] = i != sel_dir && i < n && anim_length(i) == 0;
            note_item("dirs/empty");
            ImGui::SameLine();
            if (ImGui::Button("Copy")) {
                edit_anim("Copy direction", 0, -1);
                a = cur_anim();
                int done = 0;
                for (int i = 0; i < n && i < 16; ++i) {
                    if (i == sel_dir || !dir_targets[size_t(i)]) continue;
                    // Replaces the target's cels on every track, whether or not it had some.
                    a->cels[size_t(i)] = a->cels[size_t(sel_dir)];
                    ++done;
                }
                set_status("Copied direction " + std::to_string(sel_dir) + " to " + std::to_string(done) +
                           " direction(s)");
                ImGui::CloseCurrentPopup();
            }
            note_item("dirs/copy");
            ImGui::EndPopup();
        }
    }
    ImGui::PopID();
}

void App::insp_track() {
    Animation* a = cur_anim();
    // Checked before anything is drawn, since the selection may name no track at all.
    if (sel_track < 0 || size_t(sel_track) >= a->tracks.size()) return;
    if (!ImGui::CollapsingHeader("Track")) return;
    ImGui::PushID("track");
    Track& tr = a->tracks[size_t(sel_track)];
    std::string t;
    row("Name");
    full_width();
    // A track's name may not be emptied; empty input is dropped.
    if (commit_text("##tname", tr.name, t, "") && !t.empty()) {
        edit_anim("Rename track", 0, -1);
        // Fetched again and not written through tr, which was taken before the step was recorded.
        cur_anim()->tracks[size_t(sel_track)].name = t;
    }
    note_item("track/name");
    // The checkboxes flip these copies; the track itself changes only once the step is recorded.
    bool hidden = tr.hidden, locked = tr.locked;
    if (ImGui::Checkbox("Hidden", &hidden)) {
        edit_anim("Hide track", 0, -1);
        cur_anim()->tracks[size_t(sel_track)].hidden = hidden;
    }
    note_item("track/hidden");
    ImGui::SameLine();
    if (ImGui::Checkbox("Locked", &locked)) {
        edit_anim("Lock track", 0, -1);
        cur_anim()->tracks[size_t(sel_track)].locked = locked;
    }
    note_item("track/locked");
    hint("Track %d of %d; more in the timeline's track menu (right-click its name)", sel_track + 1,
         int(cur_anim()->tracks.size()));
    ImGui::PopID();
}

void App::insp_cel() {
    if (!ImGui::CollapsingHeader("Cel", ImGuiTreeNodeFlags_DefaultOpen)) return;
    ImGui::PushID("cel");
    float s = fs();
    Cel* c = cur_cel();
    if (!c) {
        hint("No cel selected: click one in the timeline.");
        // This early way out needs its own PopID, or the id stack would stay one level too deep
        // for everything drawn after it.
        ImGui::PopID();
        return;
    }
    std::vector<Cel>* list = cur_cels();
    // The lambda below indexes the cel list with these, so they are limited to the current
    // direction and track.
    std::vector<int> sel = selected_in(sel_cels, list->size());
    ImGui::TextWrapped("Cel %d of %d on \"%s\"", sel_cel + 1, int(list->size()),
                       cur_anim()->tracks[size_t(sel_track)].name.c_str());
    if (sel.size() > 1) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.8f, 1.0f, 1.0f));
        ImGui::TextWrapped("%d cels selected: duration and flips change them all", int(sel.size()));
        ImGui::PopStyleColor();
    }
    // Applies f to every selected cel of the current list after recording `label`.
    auto each = [&](char const* label, u64 key, auto f) {
        // Recorded once before the loop, so one undo takes the change back for the whole
        // selection. The list is fetched after it, and the current cel is changed only if it is
        // among sel.
        edit_anim(label, key, -1);
        std::vector<Cel>* l = cur_cels();
        for (int i : sel) f((*l)[size_t(i)]);
    };

    float th = std::floor(56 * s);
    // Reserves the square in the layout and becomes the last item, so that the drawing below can
    // ask for its corners.
    ImGui::Dummy(ImVec2(th, th));
    note_item("cel/thumb");
    {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ImVec2 p0 = ImGui::GetItemRectMin(), p1 = ImGui::GetItemRectMax();
        draw_checker(dl, p0, p1, 6 * s, CHECK_A, CHECK_B);
        // Image 0 is an empty cel: the checkerboard stays bare.
        if (c->image != 0) draw_fitted(dl, image_view(c->image), p0, p1, IM_COL32_WHITE, c->flip_h, c->flip_v);
    }
    same_line_if_fits(button_width("Use the library's image"));
    ImGui::BeginGroup();
    Image const* im = project.image(c->image);
    ImGui::TextWrapped("%s", im ? im->name.c_str() : "no image (an empty cel: a pause)");
    // Nothing to do when no library image is selected or the cel shows it already.
    ImGui::BeginDisabled(sel_image == 0 || sel_image == c->image);
    if (fitted_button("Use the library's image", false, true)) {
        // The lambda gets a copy of the id and gives the same image to each selected cel.
        int id = sel_image;
        each("Change image", 0, [&](Cel& x) { x.image = id; });
    }
    note_item("cel/use");
    tooltip("Show the image selected in the Images tab (also: drop an image onto the middle of a cel)", true);
    ImGui::EndDisabled();
    // Asks for the cel again, because the button above may have changed it in this same frame.
    if (cur_cel()->image != 0) {
        if (ImGui::SmallButton("Clear")) each("Clear image", 0, [](Cel& x) { x.image = 0; });
        note_item("cel/clear");
    }
    ImGui::EndGroup();
    c = cur_cel();

    row("Duration");
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.3gs", c->ticks / 60.0);
    // The seconds go below the field where beside it they would leave it narrower than 120 units.
    float field = row_w() - 60 * s;
    // At scale 1 a row of 180 leaves exactly 120 and keeps the seconds beside the field; with 179
    // the field takes the whole row.
    ImGui::SetNextItemWidth(field >= 120 * s ? field : row_w());
    int ticks = c->ticks;
    if (input_int("##ticks", &ticks, 1, MAX_TICKS, 1, 6)) {
        int v = ticks;
        // The duration is set to the same value in every selected cel, not changed by the same
        // difference.
        each("Set duration", ImGui::GetItemID(), [&](Cel& x) { x.ticks = v; });
        c = cur_cel();
    }
    note_item("cel/ticks");
    // Formatted after the field, so a new duration shows in the same frame: 90 ticks give "1.5s".
    std::snprintf(seconds, sizeof seconds, "%.3gs", c->ticks / 60.0);
    same_line_if_fits(ImGui::CalcTextSize(seconds).x, 4 * s);
    ImGui::TextDisabled("%s", seconds);

    row("Offset");
    full_width();
    int off[2] = {c->x, c->y};
    if (drag_int_n("##off", off, 2, 0.2f, -NUMBER_LIMIT, NUMBER_LIMIT)) {
        // A drag moves the current cel alone, even with several selected; the button below hands
        // its offset to the others.
        edit_anim("Move cel", ImGui::GetItemID(), -1);
        c = cur_cel();
        c->x = off[0];
        c->y = off[1];
    }
    note_item("cel/off");
    tooltip("Where the image's pivot is, relative to the origin (x right, y down). Arrow keys nudge it.");
    if (sel.size() > 1) {
        if (fitted_button("Give all selected cels this offset", false, true)) {
            // Taken out of the cel first, because c may no longer be valid once each() has
            // recorded the step.
            int x = c->x, y = c->y;
            each("Set offsets", 0, [&](Cel& e) {
                e.x = x;
                e.y = y;
            });
            c = cur_cel();
        }
        note_item("cel/alloff");
    }

    row("Flip");
    bool fh = c->flip_h, fv = c->flip_v;
    if (ImGui::Checkbox("horizontal", &fh)) {
        // Sets the state of the checkbox in each selected cel and does not toggle them, so cels
        // that were flipped differently end up alike.
        each("Flip", 0, [&](Cel& x) { x.flip_h = fh; });
        c = cur_cel();
    }
    note_item("cel/fliph");
    same_line_if_fits(check_width("vertical"));
    if (ImGui::Checkbox("vertical", &fv)) {
        each("Flip", 0, [&](Cel& x) { x.flip_v = fv; });
        c = cur_cel();
    }
    note_item("cel/flipv");

    row("Event");
    ImGui::SetNextItemWidth(row_w() - ImGui::GetFrameHeight() - 2 * s);
    std::string t;
    // Empty text is accepted and removes the event.
    if (commit_text("##event", c->event, t, "e.g. a sound to play")) {
        edit_anim("Event", 0, -1);
        c = cur_cel();
        c->event = t;
    }
    note_item("cel/event");
    tooltip("A tag the game acts on when the cel starts (a sound, a footstep, a hit...)");
    ImGui::SameLine(0, 2 * s);
    if (ImGui::ArrowButton("##evpick", ImGuiDir_Down)) ImGui::OpenPopup("evpop");
    note_item("cel/evpick");
    if (ImGui::BeginPopup("evpop")) {
        // Built from the whole project while the popup is open. The set drops repeated names and
        // sorts them.
        std::set<std::string> events;
        for (Animation const& an : project.animations)
            for (auto const& dir : an.cels)
                for (auto const& l : dir)
                    for (Cel const& e : l)
                        if (!e.event.empty()) events.insert(e.event);
        if (events.empty()) ImGui::TextDisabled("No events in the project yet");
        for (std::string const& e : events)
            if (ImGui::Selectable(e.c_str(), false)) {
                edit_anim("Event", 0, -1);
                // `e` belongs to the set built above, not to the project, so it is still valid
                // after the step is recorded.
                cur_cel()->event = e;
            }
        ImGui::EndPopup();
    }

    // Relies on the early return above: it uses the current cel without testing for null.
    insp_points_boxes();
    ImGui::PopID();
}

void App::insp_points_boxes() {
    float s = fs();
    float fh = ImGui::GetFrameHeight();
    std::string t;
    Cel* c = cur_cel();

    ImGui::SeparatorText("Points");
    if (c->points.empty()) hint("None. Points mark places like the head or the feet.");
    for (size_t i = 0; i < c->points.size(); ++i) {
        ImGui::PushID(int(i));
        std::string k = "cel/point" + std::to_string(i);
        if (ImGui::RadioButton("##psel", int(i) == sel_point)) {
            sel_point = int(i);
            // Selecting a point also switches to the Points tool, so it can be worked on in the
            // canvas right away.
            tool = Tool::points;
        }
        tooltip("Select it (Points tool)");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(90 * s);
        if (commit_text("##pn", c->points[i].name, t, "")) {
            edit_anim("Rename point", 0, -1);
            c = cur_cel();
            c->points[i].name = t;
        }
        note_item(k + "/name");
        same_line_if_fits(120 * s);  // the coordinates go below the name where they would be narrower
        // Keeps room at the right for the square delete button and its gap of 4 units.
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - fh - 4 * s);
        int xy[2] = {c->points[i].x, c->points[i].y};
        if (drag_int_n("##pxy", xy, 2, 0.2f, -NUMBER_LIMIT, NUMBER_LIMIT)) {
            edit_anim("Move point", ImGui::GetItemID(), -1);
            c = cur_cel();
            c->points[i].x = xy[0];
            c->points[i].y = xy[1];
        }
        note_item(k + "/xy");
        ImGui::SameLine(0, 4 * s);
        // The click is only noted here; the point is erased after PopID, so the id stack is
        // balanced when the loop is left.
        bool del = ImGui::Button("x", ImVec2(fh, fh));
        note_item(k + "/x");
        ImGui::PopID();
        if (del) {
            edit_anim("Delete point", 0, -1);
            c = cur_cel();
            c->points.erase(c->points.begin() + long(i));
            // The points behind the deleted one move down by one, so the old index could now name
            // a different point.
            sel_point = -1;
            // The list has just changed under the loop; the remaining points are skipped for this
            // frame and drawn in the next.
            break;
        }
    }
    if (ImGui::SmallButton("+ Point")) {
        edit_anim("Add point", 0, -1);
        c = cur_cel();
        // The count is read before the new point is added: after two points the next is called
        // "point 3". It starts at 0, 0, the origin of the cel's coordinates.
        c->points.push_back(Point{"point " + std::to_string(c->points.size() + 1), 0, 0});
        tool = Tool::points;
        sel_point = int(c->points.size()) - 1;
    }
    note_item("cel/addpoint");
    same_line_if_fits(button_width("Copy to all cels"));
    ImGui::BeginDisabled(c->points.empty());
    if (fitted_button("Copy to all cels##pts", false, true)) {
        // A copy, because the loop below adds to the point lists of the same cels that these come
        // from.
        std::vector<Point> pts = c->points;
        edit_anim("Copy points", 0, -1);
        int added = 0;
        // Covers the cels of this track in this direction. The current cel is visited too, but it
        // has these names already and gains nothing.
        for (Cel& e : *cur_cels())
            for (Point const& p : pts) {
                // Points are matched by name: a cel that has one of that name keeps its own
                // position for it.
                bool has = std::any_of(e.points.begin(), e.points.end(), [&](Point const& q) { return q.name == p.name; });
                if (!has) {
                    e.points.push_back(p);
                    ++added;
                }
            }
        set_status("Added the points to the track's other cels (" + std::to_string(added) + " new)");
        c = cur_cel();
    }
    note_item("cel/copypoints");
    tooltip("Give every cel of this track the points it does not have yet, at the same places", true);
    ImGui::EndDisabled();

    ImGui::SeparatorText("Boxes");
    if (c->boxes.empty()) hint("None. Boxes are hit / hurt / collision areas.");
    for (size_t i = 0; i < c->boxes.size(); ++i) {
        // The points above use the ids from 0; without the offset the "x" buttons of point 0 and
        // box 0 would share one id.
        ImGui::PushID(1000 + int(i));
        std::string k = "cel/box" + std::to_string(i);
        if (ImGui::RadioButton("##bsel", int(i) == sel_box)) {
            sel_box = int(i);
            tool = Tool::boxes;
        }
        ImGui::SameLine();
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - fh - 4 * s);
        if (commit_text("##bn", c->boxes[i].name, t, "")) {
            edit_anim("Rename box", 0, -1);
            c = cur_cel();
            c->boxes[i].name = t;
        }
        note_item(k + "/name");
        ImGui::SameLine(0, 4 * s);
        bool del = ImGui::Button("x", ImVec2(fh, fh));
        note_item(k + "/x");
        if (del) {
            // The loop is left from inside this branch, before the PopID at its end, so the id has
            // to be taken off here.
            ImGui::PopID();
            edit_anim("Delete box", 0, -1);
            c = cur_cel();
            c->boxes.erase(c->boxes.begin() + long(i));
            sel_box = -1;
            break;
        }
        full_width();
        Box const& b = c->boxes[i];
        // Read before the step is recorded; the new values are written through `w`, fetched
        // afterwards.
        int v[4] = {b.x, b.y, b.w, b.h};
        if (drag_int_n("##bxy", v, 4, 0.2f, -NUMBER_LIMIT, NUMBER_LIMIT)) {
            edit_anim("Change box", ImGui::GetItemID(), -1);
            c = cur_cel();
            Box& w = c->boxes[i];
            w.x = v[0];
            w.y = v[1];
            // The four fields share one range that goes below zero, right for x and y; a negative
            // width or height becomes 0.
            w.w = std::max(0, v[2]);
            w.h = std::max(0, v[3]);
        }
        note_item(k + "/xywh");
        tooltip("x, y, width, height");
        ImGui::PopID();
    }
    if (ImGui::SmallButton("+ Box")) {
        // Used when the cel has no image or the image has no width: a 16 x 16 box at the origin.
        Rect r{0, 0, 16, 16};
        if (project.image(c->image)) {
            ImageView v = image_view(c->image);
            // Worked out before the step is recorded, from the cel's offset and flips as they are
            // now and the image's size and pivot.
            if (v.w >= 1) r = cel_rect(*c, v.w, v.h, v.pivot_x, v.pivot_y);
        }
        edit_anim("Add box", 0, -1);
        c = cur_cel();
        // The first box of a cel is called "hit"; the next one, added to one box, is "box 2".
        std::string name = c->boxes.empty() ? std::string("hit") : "box " + std::to_string(c->boxes.size() + 1);
        // Keeps the new box within the range of the number fields, also for a very large image.
        c->boxes.push_back(Box{name, clamp_coord(r.x), clamp_coord(r.y), std::min(r.w, NUMBER_LIMIT),
                               std::min(r.h, NUMBER_LIMIT)});
        tool = Tool::boxes;
        sel_box = int(c->boxes.size()) - 1;
    }
    note_item("cel/addbox");
    tooltip("A box around the cel's image; or draw one with the Boxes tool (X)");
    same_line_if_fits(button_width("Copy to all cels"));
    ImGui::BeginDisabled(c->boxes.empty());
    if (fitted_button("Copy to all cels##bxs", false, true)) {
        std::vector<Box> bxs = c->boxes;
        edit_anim("Copy boxes", 0, -1);
        // As with the points, a cel's own box of the same name is kept, size and place included.
        for (Cel& e : *cur_cels())
            for (Box const& b : bxs)
                if (std::none_of(e.boxes.begin(), e.boxes.end(), [&](Box const& q) { return q.name == b.name; }))
                    e.boxes.push_back(b);
    }
    note_item("cel/copyboxes");
    ImGui::EndDisabled();
}

void App::insp_image() {
    // Without a cel this is the image selected in the library. With one, the cel's image comes
    // first, unless the cel is empty or left_tab is 1; then a selected library image is shown
    // instead.
    int id = sel_image;
    if (Cel* c = cur_cel()) {
        id = c->image;
        if ((id == 0 || left_tab == 1) && sel_image != 0) id = sel_image;
    }
    Image const* found = project.image(id);
    // Id 0 or an id the project does not know gives no section.
    if (!found) return;
    // A copy, so the rest of the section can go on reading it after an edit. Changes are written
    // through project.image(id), and the fields pick them up in the next frame.
    Image img = *found;
    if (!ImGui::CollapsingHeader("Image", ImGuiTreeNodeFlags_DefaultOpen)) return;
    ImGui::PushID("image");
    float s = fs();
    ImageView v = image_view(id);

    float b = std::min(160 * s, ImGui::GetContentRegionAvail().x);
    // Stays 1 for an image without size, which also avoids dividing by zero.
    float sc = 1;
    if (v.w > 0 && v.h > 0) {
        sc = std::min(b / float(v.h), b / float(v.w));
        // Enlarges by whole steps so that all pixels come out equally big: 50 x 40 in a 160 square
        // could be 3.2 times as large and is drawn 3 times. Smaller scales are kept as they are:
        // 320 x 100 is drawn at 0.5.
        if (sc >= 1) sc = std::floor(sc);
    }
    // At least 8 units each way, so that an empty or very thin image still leaves a visible
    // preview.
    ImVec2 size(std::max(8 * s, float(v.w) * sc), std::max(8 * s, float(v.h) * sc));
    ImGui::Dummy(size);
    note_item("image/preview");
    {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ImVec2 p0 = ImGui::GetItemRectMin(), p1 = ImGui::GetItemRectMax();
        draw_checker(dl, p0, p1, 6 * s, CHECK_A, CHECK_B);
        draw_fitted(dl, v, p0, p1, IM_COL32_WHITE, false, false);
        // The pivot is in image pixels, so it takes the scale of the preview. It may lie outside
        // the image, and the cross is then drawn outside the preview.
        ImVec2 c(p0.x + float(img.pivot_x) * sc, p0.y + float(img.pivot_y) * sc);
        ImU32 red = IM_COL32(255, 60, 60, 255);
        dl->AddLine(ImVec2(c.x - 6, c.y), ImVec2(c.x + 7, c.y), red, 2);
        dl->AddLine(ImVec2(c.x, c.y - 6), ImVec2(c.x, c.y + 7), red, 2);
    }
    tooltip("The red cross is the pivot: the point placed at the cel's offset");

    std::string t;
    row("Name");
    full_width();
    if (commit_text("##iname", img.name, t, "") && !t.empty()) {
        edit_doc("Rename image", 0);
        // Cels refer to an image by its id, so unlike the rename of an animation this has no links
        // to update.
        project.image(id)->name = t;
    }
    note_item("image/name");
    row("Group");
    full_width();
    // Empty text is accepted here and takes the image out of its group.
    if (commit_text("##igroup", img.group, t, "folder in the library")) {
        edit_doc("Image group", 0);
        project.image(id)->group = t;
    }
    note_item("image/group");
    hint("%d x %d pixels, used by %d cel(s)", v.w, v.h, image_use_count(id));

    row("Pivot");
    full_width();
    int pv[2] = {img.pivot_x, img.pivot_y};
    if (drag_int_n("##pivot", pv, 2, 0.2f, -NUMBER_LIMIT, NUMBER_LIMIT)) {
        edit_doc("Move pivot", ImGui::GetItemID());
        Image* w = project.image(id);
        w->pivot_x = pv[0];
        w->pivot_y = pv[1];
    }
    note_item("image/pivot");
    tooltip("The image's hot spot, in its own pixels; it moves the image in every cel that shows it");
    ImGui::SetCursorPosX(ImGui::GetCursorStartPos().x + field_x());
    struct Preset {
        char const* label;
        int x, y;
    };
    // Whole-number halves: for 33 x 48 pixels "bottom centre" is 16, 48 and "centre" is 16, 24.
    // The bottom is the height itself, the edge below the last row of pixels.
    Preset const presets[3] = {{"bottom centre", v.w / 2, v.h}, {"centre", v.w / 2, v.h / 2}, {"top left", 0, 0}};
    for (int i = 0; i < 3; ++i) {
        // The first button stands at the field's start; each further one joins its line if it fits
        // there.
        if (i) same_line_if_fits(button_width(presets[i].label));
        if (ImGui::SmallButton(presets[i].label)) {
            edit_doc("Move pivot", 0);
            Image* w = project.image(id);
            w->pivot_x = presets[i].x;
            w->pivot_y = presets[i].y;
        }
        note_item(std::string("image/") + presets[i].label);
    }

    // Kind 1 is a frame of the game, drawn with a palette that can be chosen; the other images
    // come from a PNG file and offer file actions instead.
    if (img.kind == 1) {
        hint("Game frame %s: %s", hex4s(img.rom).c_str(), lib.frame_name(img.rom).c_str());
        row("Palette");
        full_width();
        if (ImGui::BeginCombo("##ipal", palette_label(img.palette).c_str())) {
            for (int i = 0; i < 9; ++i) {
                // Turns the nine entries into pairs: 0 to 3 give group 0 and 4 to 7 group 1, each
                // with numbers 0 to 3; 8 is the single entry of group 2. Entry 6 becomes 1, 2.
                RomPalette p{u8(i < 4 ? 0 : i < 8 ? 1 : 2), i < 8 ? i % 4 : 0};
                if (ImGui::Selectable(palette_label(p).c_str(), p == img.palette) && !(p == img.palette)) {
                    edit_doc("Change palette", 0);
                    project.image(id)->palette = p;
                }
            }
            ImGui::EndCombo();
        }
        note_item("image/palette");
        if (fitted_button("Make an editable PNG copy", true)) convert_to_png(id);
        note_item("image/convert");
        tooltip("Saves the frame as a PNG in an images folder next to the project and uses that instead, so "
                "you can paint on it here or in any paint program");
    } else {
        // Relative to the project's folder once the project has a path; the tooltip below gives
        // the path as it is stored.
        std::string shown = project_path.empty() ? img.png : relative_path(img.png, path_dir(project_path));
        hint("%s", shown.c_str());
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", img.png.c_str());
        if (img.has_rect) hint("part %d, %d, %d x %d of the file", img.rect.x, img.rect.y, img.rect.w, img.rect.h);
        // The empty path is tested first, so that no file is looked up for it.
        if (!img.png.empty() && png_file(img.png, false).dirty)
            ImGui::TextColored(ImVec4(1.0f, 0.7f, 0.3f, 1.0f), "Painted on: saved with the project");
        if (!v.drawable && !v.reason.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.5f, 0.4f, 1.0f));
            ImGui::TextWrapped("%s", v.reason.c_str());
            ImGui::PopStyleColor();
        }
        if (fitted_button("Edit in the default program")) open_externally(id);
        tooltip("Opens the PNG in the program your system uses for it (e.g. Aseprite); saved changes show up "
                "here");
        same_line_if_fits(button_width("Reload"));
        if (ImGui::Button("Reload")) reload_image_file(id);
    }
    ImGui::PopID();
}

namespace {

void swatches(App& app, char const* scope, std::vector<u32> const& colours) {
    // Both colour lists number their swatches from 0 and may hold the same colours; the scope
    // keeps their ids apart.
    ImGui::PushID(scope);
    float sz = std::floor(18 * fs());
    // At least one, or the remainder below would divide by zero in a very narrow panel. With 200
    // pixels, swatches of 18 and a spacing of 8, it is 200 / 26 = 7.
    int per_row = std::max(1, int(ImGui::GetContentRegionAvail().x / (sz + ImGui::GetStyle().ItemSpacing.x)));
    for (size_t i = 0; i < colours.size(); ++i) {
        // Stays on the line except at the start of a row, where ImGui's normal line break is
        // wanted.
        if (i % size_t(per_row) != 0) ImGui::SameLine();
        ImGui::PushID(int(i));
        u32 c = colours[i];
        char lab[48];
        std::snprintf(lab, sizeof lab, "##%08X", c);
        // The lowest byte is red and the highest alpha: 0xFF0000FF is opaque red.
        ImVec4 col(float(c & 0xFF) / 255, float((c >> 8) & 0xFF) / 255, float((c >> 16) & 0xFF) / 255,
                   float((c >> 24) & 0xFF) / 255);
        if (ImGui::ColorButton(lab, col, ImGuiColorEditFlags_AlphaPreviewHalf, ImVec2(sz, sz)))
            app.paint = {col.x, col.y, col.z, col.w};
        app.note_item(std::string(scope) + "/" + std::to_string(i));
        ImGui::PopID();
    }
    ImGui::PopID();
}

}  // namespace

void App::ui_paint_settings() {
    if (!ImGui::CollapsingHeader("Paint", ImGuiTreeNodeFlags_DefaultOpen)) return;
    float s = fs();
    full_width();
    colour_picker("##paint", paint,
                  ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_PickerHueBar | ImGuiColorEditFlags_DisplayHex |
                      ImGuiColorEditFlags_NoSidePreview);
    note_item("paint/colour");
    row("Brush size");
    // At most 120 units wide, and less where the help mark would otherwise not fit beside it.
    ImGui::SetNextItemWidth(std::min(120 * s, row_w() - ImGui::CalcTextSize("(?)").x - ImGui::GetStyle().ItemSpacing.x));
    slider_int("##brush", &brush, 1, 8);
    note_item("paint/brush");
    help_marker("Pencil and eraser paint squares of this many pixels. Pencil: left button paints, right button "
                "erases, Alt+click picks a colour. Fill: left fills, right fills with transparency.");
    PngFile* file = nullptr;
    Rect rect;
    std::string reason;
    // Either gives the file and the part of it that would be painted, or fails with the reason,
    // which is shown in place of the colours.
    if (paint_target(file, rect, reason) && file) {
        // Counting goes through the pixels, so it is not done every frame. The version catches
        // changes to the same file, the rectangle a move to another part of it.
        if (file->path != g_paint_cache_path || file->version != g_paint_cache_version || !(rect == g_paint_cache_rect)) {
            g_paint_cache = colours_used(file->pixels, rect, 64);
            g_paint_cache_path = file->path;
            g_paint_cache_version = file->version;
            g_paint_cache_rect = rect;
        }
        ImGui::TextDisabled("Colours of this image (%d)", int(g_paint_cache.size()));
        swatches(*this, "img", g_paint_cache);
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.75f, 0.4f, 1.0f));
        ImGui::TextWrapped("%s", reason.c_str());  // a refusal can be long: it wraps at the panel's edge
        ImGui::PopStyleColor();
        note_item("paint/refusal");
    }
    if (!recent_colours.empty()) {
        ImGui::TextDisabled("Recently used");
        swatches(*this, "recent", recent_colours);
    }
}

}  // namespace anim
