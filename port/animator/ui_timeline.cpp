// The transport with playback, the timeline with its track headers and the cel menu.
#include "animator/animator.h"
#include "game/enter_fields.h"
#include "game/number_fields.h"
#include "game/uiscale.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace anim {

namespace {

// Moves the playhead with time and draws the transport row, the timeline with its track headers
// and the cel menu, together with the edits they start. ui_timeline lays out cels as invisible
// buttons, draws over them, and turns clicks, drags and drops into changes of the selection or of
// the cel lists. An edit calls edit_anim or edit_doc before it changes data and then fetches the
// animation or cel list again. The selection, the playhead and the tl_drag fields live in App,
// which lets a mouse gesture run over several frames. The tracks and the per-direction cel lists
// run in parallel, so the track methods change both at the same index.
constexpr char const* TRACK_LOCKED = "The track is locked";
// The speed menu compares these with == to highlight the current one. That works because the
// values are exact in binary floating point.
constexpr float SPEEDS[] = {0.25f, 0.5f, 0.75f, 1, 1.5f, 2, 3, 4};
// Ruler spacings in ticks. They must stay in ascending order, because the ruler takes the first
// one that leaves room for its labels.
constexpr int STEPS[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600};
// Durations in ticks of 1/60 second, so 30 stands for half a second. The cel menu passes them on
// unchecked against MAX_TICKS.
constexpr int PRESETS[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 30, 60};

ImU32 rgb(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

// Payload of a game frame dragged from the game frames tab.
struct RomFramePayload {
    int frame;
    int palette;  // kind * 4 + index
};

// Undoes the packing kind * 4 + index: code 5 gives kind 1, index 1. Codes from 8 up all become
// kind 2, index 0, and negative codes count as 0.
RomPalette palette_of(int code) {
    RomPalette p;
    if (code >= 8) {
        p.kind = 2;
        p.index = 0;
    } else {
        p.kind = u8(std::max(code, 0) / 4);
        p.index = std::max(code, 0) % 4;
    }
    return p;
}

// b is the side of the icon's square. Each lid is an arc centred on the opposite side of c, and
// the two meet about 0.92 r to the left and right of it. A slash replaces the pupil when hidden.
void draw_eye(ImDrawList* dl, ImVec2 c, float b, bool hidden, bool hovered) {
    float r = 0.38f * b;
    ImU32 col = hovered ? rgb(255, 255, 255) : rgb(180, 185, 200);
    dl->PathArcTo(ImVec2(c.x, c.y + 0.9f * r), 1.25f * r, -2.4f, -0.74f, 10);
    dl->PathArcTo(ImVec2(c.x, c.y - 0.9f * r), 1.25f * r, 0.74f, 2.4f, 10);
    dl->PathStroke(col, ImDrawFlags_Closed, 1.5f);
    if (hidden)
        dl->AddLine(ImVec2(c.x - r, c.y + 0.8f * r), ImVec2(c.x + r, c.y - 0.8f * r), col, 1.5f);
    else
        dl->AddCircleFilled(c, 0.38f * r, col);
}

// The body is the rectangle from a to z, and the shackle is an arc above it. Screen y grows
// downwards, so angles from pi to 2 pi run over the top.
void draw_lock(ImDrawList* dl, ImVec2 c, float b, bool locked, bool hovered) {
    float s = 0.4f * b;
    ImU32 col = locked ? rgb(255, 190, 80) : hovered ? rgb(255, 255, 255) : rgb(150, 155, 170);
    ImVec2 a(c.x - 0.75f * s, c.y - 0.1f * s), z(c.x + 0.75f * s, c.y + 0.9f * s);
    if (locked)
        dl->AddRectFilled(a, z, col, 1.5f);
    else
        dl->AddRect(a, z, col, 1.5f, 0, 1.5f);
    // A closed lock gets the full half circle. The open one stops at 5.2 radians, short of 2 pi,
    // which leaves a gap on the right.
    dl->PathArcTo(ImVec2(c.x, c.y - 0.1f * s), 0.5f * s, IM_PI, locked ? 2 * IM_PI : 5.2f, 8);
    dl->PathStroke(col, locked ? ImDrawFlags_Closed : ImDrawFlags_None, 1.5f);
}

}  // namespace

// ---- Playback ----

void App::advance_playback(float seconds) {
    // Turns the elapsed time into ticks, moves the playhead by the rules of the loop mode, and
    // hands the result to set_tick. Without repeat, reaching the end clears playing.
    if (!playing) return;
    Animation* a = cur_anim();
    int L = a ? anim_length(sel_dir) : 0;
    // Past this test L is at least 1, which the fmod calls below need as their divisor.
    if (!a || L <= 0) {
        playing = false;
        return;
    }
    // A frame longer than a quarter second counts as 15 ticks, which is 0.25 * 60, so a stall does
    // not throw the playhead far ahead.
    double f = seconds > 0.25f ? 15.0 : double(seconds) * 60.0;
    // The two speeds multiply: one tick of time at speed 2 in an animation of speed 0.5 moves the
    // playhead by one tick.
    double d = f * double(speed) * double(a->speed);
    double t = tick;
    // Just below L, so that cutting to an integer still gives the last tick: for L = 40 it is 39.
    double end = double(L) - 0.000001;
    if (a->loop == Loop::once) {
        t = tick + d;
        if (t >= L) {
            if (repeat) {
                // The remainder keeps the overshoot: L = 40 and t = 41.5 continue at 1.5 instead
                // of 0.
                t = std::fmod(t, double(L));
            } else {
                playing = false;
                t = end;
            }
        }
    } else if (a->loop == Loop::pingpong) {
        // A single tick leaves no distance to swing over.
        if (L == 1) {
            t = 0;
        } else {
            // play_dir is 1 or -1 here and carries the direction from one call to the next.
            double h = tick + play_dir * d;
            double last = double(L - 1);
            // The overshoot is mirrored at the last tick: with L = 10, h = 9.6 becomes 8.4 and the
            // direction turns back.
            if (h > last) {
                play_dir = -1;
                h = last - (h - last);
            }
            // Tested after the upper end, because a large step can be mirrored past the start as
            // well: with L = 3, h = 5 becomes -1 and then 1 with repeat on.
            if (h < 0) {
                if (repeat) {
                    play_dir = 1;
                    h = -h;
                } else {
                    // Without repeat, a swing ends on its return to the start. The direction is
                    // set forwards again for the next time it plays.
                    playing = false;
                    play_dir = 1;
                    h = 0;
                }
            }
            // A step longer than the whole swing can leave h past the end even after both
            // mirrorings, so it is capped.
            t = std::min(h, end);
        }
    } else {
        t = tick + d;
        if (t >= L) {
            if (repeat) {
                // Kept within 0 to L - 1, so the looped part L - s is at least one tick long.
                int s = a->loop_start < 0 ? 0 : std::min(a->loop_start, L - 1);
                // With L = 100, a loop start of 40 and t = 103, the playhead goes to 40 + 3 = 43.
                // The ticks before the loop start are thus played once.
                t = s + std::fmod(t - L, double(L - s));
            } else {
                playing = false;
                t = end;
            }
        }
    }
    set_tick(t, true);
    // ui_timeline reads and clears this flag, and scrolls if the playhead is near or beyond the
    // edge of the view.
    scroll_to_tick = true;
}

// ---- Direction dial ----

void App::ui_direction_picker(char const* label, int& direction, int count, float size) {
    // One square button covers the whole dial. The dot nearest to the mouse is the target, so a
    // click need not hit a dot. The caller's direction changes on a click and is otherwise left
    // alone.
    float u = ImGui::GetFontSize() / 13.0f;
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton(label, ImVec2(size, size));
    bool hovered = ImGui::IsItemHovered();
    bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 c(p.x + size / 2, p.y + size / 2);
    float r = size / 2 - 4 * u;
    dl->AddCircle(c, r, rgb(120, 125, 140), 0, 1.0f);
    auto dot = [&](int i) {
        // Angles are in degrees and run anticlockwise. The minus on the sine is there because
        // screen y grows downwards: 90 lies at the top.
        float a = direction_angle(i, count) * IM_PI / 180.0f;
        return ImVec2(c.x + r * std::cos(a), c.y - r * std::sin(a));
    };
    int hot = -1;
    if (hovered && count > 1) {
        ImVec2 m = ImGui::GetIO().MousePos;
        float best = 0;
        for (int i = 0; i < count; ++i) {
            ImVec2 q = dot(i);
            // Squared distances are enough to find the nearest dot, so no root is taken.
            float dd = (q.x - m.x) * (q.x - m.x) + (q.y - m.y) * (q.y - m.y);
            // The first dot is taken whatever its distance. On a tie the lower index stays.
            if (hot < 0 || dd < best) {
                hot = i;
                best = dd;
            }
        }
        if (clicked) direction = hot;
        ImGui::SetTooltip("Direction %s: click a dot to show another direction ([ and ] step through them)",
                          direction_label(hot, count).c_str());
    }
    // With no directions the bare ring remains, without dots or needle.
    if (count < 1) return;
    for (int i = 0; i < count; ++i) {
        if (i == direction)
            dl->AddCircleFilled(dot(i), 3.5f * u, rgb(255, 200, 60));
        else
            dl->AddCircleFilled(dot(i), 2.2f * u, i == hot ? rgb(230, 230, 240) : rgb(150, 155, 170));
    }
    // direction already holds a choice made by a click above, so the needle turns in the same
    // frame.
    float a = direction_angle(direction, count) * IM_PI / 180.0f;
    dl->AddLine(c, ImVec2(c.x + 0.8f * r * std::cos(a), c.y - 0.8f * r * std::sin(a)), rgb(255, 200, 60), 2.0f);
}

// ---- Transport ----

void App::ui_transport() {
    // Collects the controls as groups, each with its width and a callback that draws it, and
    // passes them to group_rows. The width is given by hand and must be kept in step with what the
    // callback draws.
    float u = ImGui::GetFontSize() / 13.0f;
    float fh = ImGui::GetFrameHeight();
    Animation* a = cur_anim();
    float bw = 1.2f * fh;
    std::vector<RowGroup> groups;
    // Four narrow buttons, the 56 unit play button and four gaps of 2 units: with u = 1 and bw =
    // 24 that is 56 + 96 + 8 = 160.
    groups.push_back({56 * u + 4 * bw + 8 * u, 8 * u, [this, a, u, fh, bw] {
                          ImGui::BeginDisabled(!a);
                          if (tool_button("|<", false, "Go to the start (Home)", ImVec2(bw, fh))) {
                              // Playback stops first, or the next advance_playback would carry the
                              // playhead away from the start.
                              playing = false;
                              set_tick(0, true);
                              scroll_to_tick = true;
                          }
                          note_item("transport/start");
                          ImGui::SameLine(0, 2 * u);
                          if (tool_button("<", false, "Previous cel (comma); Shift+comma: one tick back", ImVec2(bw, fh)))
                              step_cel(-1);
                          note_item("transport/previous");
                          ImGui::SameLine(0, 2 * u);
                          // The part from ### on is the button's ID, so it stays the same button
                          // while its text switches. The fixed width keeps its neighbours in
                          // place.
                          if (tool_button(playing ? "Pause###play" : "Play###play", playing, "Play / pause (Space)",
                                          ImVec2(56 * u, fh))) {
                              // A finished one-shot rests just below its length, so with 40 ticks
                              // int(tick) is 39 and Play starts over. Without the rewind it would
                              // stop again almost at once.
                              if (!playing && a && a->loop == Loop::once && int(tick) >= anim_length(sel_dir) - 1)
                                  set_tick(0, true);
                              playing = !playing;
                          }
                          note_item("transport/play");
                          ImGui::SameLine(0, 2 * u);
                          if (tool_button(">", false, "Next cel (period); Shift+period: one tick on", ImVec2(bw, fh)))
                              step_cel(1);
                          note_item("transport/next");
                          ImGui::SameLine(0, 2 * u);
                          if (tool_button(">|", false, "Go to the end (End)", ImVec2(bw, fh))) {
                              playing = false;
                              set_tick(cur_length() - 1, true);
                              scroll_to_tick = true;
                          }
                          note_item("transport/end");
                          ImGui::EndDisabled();
                      }});
    // The Repeat button, a gap of 8 units and the 64 unit speed box.
    groups.push_back({button_width("Repeat") + 8 * u + 64 * u, 8 * u, [this, a, u, fh] {
                          ImGui::BeginDisabled(!a);
                          if (tool_button("Repeat", repeat, "Keep playing at the end (L); the animation's loop mode decides how",
                                          ImVec2(0, fh)))
                              repeat = !repeat;
                          note_item("transport/repeat");
                          ImGui::SameLine(0, 8 * u);
                          ImGui::SetNextItemWidth(64 * u);
                          char face[32];
                          // %g drops trailing zeros, so the speeds read 0.25x, 1x and 1.5x.
                          std::snprintf(face, sizeof face, "%gx", double(speed));
                          if (ImGui::BeginCombo("##speed", face)) {
                              for (float sp : SPEEDS) {
                                  char item[32];
                                  std::snprintf(item, sizeof item, "%gx", double(sp));
                                  if (ImGui::Selectable(item, sp == speed)) speed = sp;
                              }
                              ImGui::EndCombo();
                          }
                          note_item("transport/speed");
                          if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
                              ImGui::SetTooltip("Playback speed (the animation's own speed applies on top)");
                          ImGui::EndDisabled();
                      }});
    // The tick display, the direction dial and the zoom need an animation. The groups above are
    // drawn greyed without one.
    if (a) {
        int len = anim_length(sel_dir);
        char text[96];
        std::snprintf(text, sizeof text, "tick %3d / %d  (%.2f / %.2f s)", int(tick), len, tick / 60.0, len / 60.0);
        // The callback captures this string by value, so it shows the same text that the width was
        // measured from.
        std::string const shown = text;
        groups.push_back({ImGui::CalcTextSize(text).x, 12 * u, [this, shown] {
                              ImGui::AlignTextToFramePadding();
                              ImGui::TextUnformatted(shown.c_str());
                              note_item("transport/tick");
                              if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
                                  ImGui::SetTooltip("Durations are in ticks of 1/60 second, the game's frame rate");
                          }});

        int n = int(a->cels.size());
        if (n > 1) {
            // The dial is 1.6 times as high as the buttons beside it.
            float D = std::floor(1.6f * fh);
            std::string const dl = "dir " + direction_label(sel_dir, n);
            groups.push_back({2 * fh + D + ImGui::CalcTextSize(dl.c_str()).x + 10 * u, 14 * u, [this, n, D, u, fh] {
                                  if (ImGui::ArrowButton("##dir_prev", ImGuiDir_Left)) {
                                      // Adding n before the modulo keeps the value from going
                                      // negative: with 8 directions, 0 steps back to 7.
                                      sel_dir = (sel_dir + n - 1) % n;
                                      // Each direction has its own cel lists, so the selected cel
                                      // index may not exist in the new one.
                                      clamp_selection();
                                  }
                                  note_item("transport/dir_prev");
                                  if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
                                      ImGui::SetTooltip("Previous direction ([)");
                                  ImGui::SameLine(0, 2 * u);
                                  ImVec2 at = ImGui::GetCursorScreenPos();
                                  // Raises the taller dial by half its extra height to centre it
                                  // on the row: 6 pixels for a dial of 32 beside buttons of 20.
                                  // The height is put back before the next button.
                                  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y - (D - fh) / 2));
                                  // The picker works on a copy, so a change can be noticed and
                                  // followed by clamp_selection.
                                  int d = sel_dir;
                                  ui_direction_picker("##dir_dial", d, n, D);
                                  note_item("transport/dir_dial");
                                  if (d != sel_dir) {
                                      sel_dir = d;
                                      clamp_selection();
                                  }
                                  ImGui::SameLine(0, 2 * u);
                                  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, at.y));
                                  if (ImGui::ArrowButton("##dir_next", ImGuiDir_Right)) {
                                      sel_dir = (sel_dir + 1) % n;
                                      clamp_selection();
                                  }
                                  note_item("transport/dir_next");
                                  if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
                                      ImGui::SetTooltip("Next direction (])");
                                  ImGui::SameLine(0, 4 * u);
                                  ImGui::AlignTextToFramePadding();
                                  // Built anew instead of using the measured label, since the
                                  // controls to its left may just have changed the direction.
                                  ImGui::TextUnformatted(("dir " + direction_label(sel_dir, n)).c_str());
                              }});
        }
        groups.push_back({ImGui::CalcTextSize("zoom").x + 4 * u + 120 * u, 14 * u, [this, u] {
                              ImGui::AlignTextToFramePadding();
                              ImGui::TextDisabled("zoom");
                              ImGui::SameLine(0, 4 * u);
                              ImGui::SetNextItemWidth(120 * u);
                              // The range of 1 to 48 matches the limits of the Ctrl + wheel zoom
                              // in ui_timeline, so change both together.
                              slider_float("##tl_zoom", &px_per_tick, 1, 48, "%.0f px / tick", ImGuiSliderFlags_Logarithmic);
                              note_item("timeline/zoom");
                              if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
                                  ImGui::SetTooltip("Timeline zoom (Ctrl + mouse wheel over the timeline)");
                          }});
    }
    transport_rows_need = group_rows(*this, "transport", groups, transport_rows_max);
}

// ---- Drops ----

void App::drop_images_at(int index, int column, std::vector<int> ids, int rom_frame, RomPalette rom_palette) {
    // column >= 0 asks to replace that cel's image, while a negative one inserts new cels at
    // index. A rom_frame >= 0 stands for a game frame and fills ids itself, whatever was passed
    // in.
    if (rom_frame >= 0) {
        // The lock is tested before a game frame can add an image, and a new image is one step
        // together with its cel.
        if (track_locked()) {
            set_status(TRACK_LOCKED, true);
            return;
        }
        // If the project already holds this frame in this palette, no project step is needed and
        // the drop goes on below like an ordinary image.
        bool known = false;
        for (Image const& im : project.images)
            if (im.kind == 1 && im.rom == u16(rom_frame) && im.palette == rom_palette) known = true;
        // Inserting cels may push steps of its own on top of the project step. Cutting back to one
        // more than this size leaves the whole drop as a single undo.
        size_t before = undo.size();
        // Taken before rom_image is called, so that the step begins ahead of the new image.
        if (!known) edit_doc(column >= 0 ? "Replace image" : "Add cel", 0);
        ids = {rom_image(project, lib, u16(rom_frame), rom_palette, clipboard.ids())};
        if (!known) {
            if (column >= 0) {
                auto* cels = cur_cels();
                if (cels && column < int(cels->size())) {
                    (*cels)[size_t(column)].image = ids[0];
                    select_cel(column, false, false);
                    set_status("Replaced the cel's image");
                }
            } else {
                add_images_to_track(ids, index);
            }
            while (undo.size() > before + 1) undo.pop_back();  // the project step covers the cels
            return;
        }
    }
    if (ids.empty()) return;
    if (track_locked()) {
        set_status(TRACK_LOCKED, true);
        return;
    }
    // Several images cannot share one cel, so they are inserted at index even if the drop was
    // aimed at a cel.
    if (column < 0 || ids.size() != 1) {
        add_images_to_track(ids, index);
        return;
    }
    auto* cels = cur_cels();
    if (!cels || column >= int(cels->size())) return;
    // cels served for the range test. The write below fetches the list again after the step is
    // taken.
    edit_anim("Replace image", 0, -1);
    (*cur_cels())[size_t(column)].image = ids[0];
    select_cel(column, false, false);
    set_status("Replaced the cel's image");
}

// ---- Tracks ----

void App::track_add(int at) {
    // Puts a track at position at, and an empty cel list at the same index in each direction, so
    // that tracks and cel lists stay aligned.
    Animation* a = cur_anim();
    if (!a) return;
    edit_anim("Add track", 0, -1);
    a = cur_anim();
    // The size itself is allowed and appends the track.
    at = std::clamp(at, 0, int(a->tracks.size()));
    Track t;
    // Numbered by count, so the third track is called "track 3". Deleting and adding tracks can
    // repeat a name.
    t.name = "track " + std::to_string(a->tracks.size() + 1);
    a->tracks.insert(a->tracks.begin() + at, t);
    // A direction can hold fewer lists than there are tracks, and the new list then goes to its
    // end.
    for (auto& dir : a->cels) dir.insert(dir.begin() + std::min(at, int(dir.size())), std::vector<Cel>{});
    // The old cel indices belonged to another track, so they are dropped when the selection moves
    // to the new one.
    sel_track = at;
    sel_cel = -1;
    sel_cels.clear();
    clamp_selection();
}

// Copies the track, with its lock and hidden flags, and its cels in each direction. The copy goes
// right after the original, so it is drawn directly over it.
void App::track_duplicate(int t) {
    Animation* a = cur_anim();
    if (!a || t < 0 || t >= int(a->tracks.size())) return;
    edit_anim("Duplicate track", 0, -1);
    a = cur_anim();
    // A separate copy is needed because the insert may move the vector's storage and leave a
    // reference into it dangling.
    Track copy = a->tracks[size_t(t)];
    copy.name += " copy";
    a->tracks.insert(a->tracks.begin() + t + 1, copy);
    for (auto& dir : a->cels) {
        // A direction without a list for this track gets an empty one. The cels are copied out
        // before the insert for the same reason as the track.
        std::vector<Cel> cels = t < int(dir.size()) ? dir[size_t(t)] : std::vector<Cel>{};
        dir.insert(dir.begin() + std::min(t + 1, int(dir.size())), std::move(cels));
    }
    clamp_selection();
}

// Swaps the two tracks and their cel lists in each direction. The menu passes neighbours. With
// tracks farther apart the ones between stay put: A B C D moved from 0 to 3 gives D B C A.
void App::track_move(int t, int to) {
    Animation* a = cur_anim();
    if (!a || t < 0 || to < 0 || t >= int(a->tracks.size()) || to >= int(a->tracks.size()) || t == to) return;
    edit_anim("Move track", 0, -1);
    a = cur_anim();
    std::swap(a->tracks[size_t(t)], a->tracks[size_t(to)]);
    for (auto& dir : a->cels)
        if (t < int(dir.size()) && to < int(dir.size())) std::swap(dir[size_t(t)], dir[size_t(to)]);
    // The selection follows the moved track, and its cels keep their indices.
    sel_track = to;
    clamp_selection();
}

// Refuses to remove the last track, so an animation that has tracks keeps at least one.
void App::track_delete(int t) {
    Animation* a = cur_anim();
    if (!a || a->tracks.size() <= 1 || t < 0 || t >= int(a->tracks.size())) return;
    edit_anim("Delete track", 0, -1);
    a = cur_anim();
    a->tracks.erase(a->tracks.begin() + t);
    for (auto& dir : a->cels)
        if (t < int(dir.size())) dir.erase(dir.begin() + t);
    // The index stays unless it now lies past the end: with three tracks and the last one
    // selected, it goes from 2 to 1.
    sel_track = std::min(sel_track, int(a->tracks.size()) - 1);
    sel_cel = -1;
    sel_cels.clear();
    clamp_selection();
}

// Flips the lock flag if lock is set, else the hidden flag. It does not ask whether the track is
// locked, since it is also the way to unlock one.
void App::track_toggle(int t, bool lock) {
    Animation* a = cur_anim();
    if (!a || t < 0 || t >= int(a->tracks.size())) return;
    // Read before the edit, because both the step's name and the new value follow from the old
    // state.
    bool on = lock ? a->tracks[size_t(t)].locked : a->tracks[size_t(t)].hidden;
    edit_anim(lock ? (on ? "Unlock track" : "Lock track") : (on ? "Show track" : "Hide track"), 0, -1);
    Track& tr = cur_anim()->tracks[size_t(t)];
    (lock ? tr.locked : tr.hidden) = !on;
}

// Loads the name into the edit buffer and raises a flag. The popup itself is opened at the end of
// ui_timeline.
void App::track_rename_begin(int t) {
    Animation* a = cur_anim();
    if (!a || t < 0 || t >= int(a->tracks.size())) return;
    std::string const& name = a->tracks[size_t(t)].name;
    // One byte is kept for the closing zero. If the first byte left out is a continuation byte,
    // the cut moves back to the start of that character.
    size_t n = std::min(name.size(), sizeof track_name - 1);
    // Never cut inside a UTF-8 sequence.
    while (n > 0 && n < name.size() && (u8(name[n]) & 0xC0) == 0x80) --n;
    std::memcpy(track_name, name.data(), n);
    track_name[n] = 0;
    rename_track = t;
    rename_track_open = true;
}

// Returns true if the name was changed. The index is tested again because tracks may have been
// changed since the popup opened.
bool App::track_rename_commit() {
    Animation* a = cur_anim();
    if (!a || rename_track < 0 || rename_track >= int(a->tracks.size())) return false;
    std::string name = track_name;
    // An empty or unchanged name makes no undo step.
    if (name.empty() || name == a->tracks[size_t(rename_track)].name) return false;
    edit_anim("Rename track", 0, -1);
    cur_anim()->tracks[size_t(rename_track)].name = name;
    return true;
}

// ---- Cel menu ----

void App::ui_cel_menu(int cel) {
    // The commands work on the selection, not just on the cel under the mouse. ui_timeline sets
    // sel_track to the cel's row before it calls this.
    auto* cels = cur_cels();
    if (!cels || cel < 0 || cel >= int(cels->size())) return;
    // A right click inside a selection keeps it, and one outside makes the clicked cel the
    // selection.
    if (!sel_cels.count(cel)) select_cel(cel, false, false);
    // A copy, because the commands below can change the list while its duration and image are
    // still needed.
    Cel const c = (*cels)[size_t(cel)];
    // Loaded when the menu appears and not afterwards, or a number being typed would be
    // overwritten in each frame.
    if (ImGui::IsWindowAppearing()) cel_dur = c.ticks;
    float u = ImGui::GetFontSize() / 13.0f;
    int n = int(sel_cels.size());
    ImGui::TextDisabled("%d cel%s selected", n, n == 1 ? "" : "s");
    ImGui::Separator();
    if (ImGui::MenuItem("Duplicate", "Ctrl+D")) duplicate_cels();
    if (ImGui::MenuItem("Delete", "Delete")) delete_selected_cels();
    if (ImGui::MenuItem("Cut", "Ctrl+X")) copy_cels(true);
    if (ImGui::MenuItem("Copy", "Ctrl+C")) copy_cels(false);
    if (ImGui::MenuItem("Paste after", "Ctrl+V", false, !clipboard.empty())) paste_cels();
    ImGui::Separator();
    Cel pause;
    // An inserted pause lasts as long as the clicked cel.
    pause.ticks = c.ticks;
    // The set is in ascending order, so its ends are the outermost selected cels. With 2 and 5
    // selected, the new cel goes in at 2, or at 6 for the item below.
    if (ImGui::MenuItem("Insert an empty cel before") && !sel_cels.empty())
        insert_cels(*sel_cels.begin(), {pause}, "Insert empty cel");
    if (ImGui::MenuItem("Insert an empty cel after") && !sel_cels.empty())
        insert_cels(*sel_cels.rbegin() + 1, {pause}, "Insert empty cel");
    ImGui::Separator();
    ImGui::SetNextItemWidth(110 * u);
    // The menu is closed by hand here and at the button below, since a field and a small button do
    // not close a popup the way a menu item does.
    if (enter_int("ticks", &cel_dur, 1, MAX_TICKS, 1, 6)) {
        set_cel_ticks(cel_dur);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("Set duration")) {
        set_cel_ticks(cel_dur);
        ImGui::CloseCurrentPopup();
    }
    if (ImGui::BeginMenu("Duration preset")) {
        for (int p : PRESETS) {
            char item[48];
            std::snprintf(item, sizeof item, "%d ticks (%.3g s)", p, p / 60.0);
            if (ImGui::MenuItem(item)) set_cel_ticks(p);
        }
        ImGui::EndMenu();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Flip horizontally")) flip_cels(true, false);
    if (ImGui::MenuItem("Flip vertically")) flip_cels(false, true);
    if (ImGui::MenuItem(n > 1 ? "Reverse the selected cels" : "Reverse all cels")) reverse_cels();
    ImGui::Separator();
    // Image number 0 means the cel is a pause, so there is nothing to show.
    if (ImGui::MenuItem("Show its image in the library", nullptr, false, c.image != 0)) {
        sel_image = c.image;
        sel_images = {c.image};
        left_tab_request = 1;
    }
    // The item is not drawn at all unless the image exists and is of kind 1, because the tests run
    // before MenuItem.
    Image const* im = project.image(c.image);
    if (im && im->kind == 1 && ImGui::MenuItem("Make its image an editable PNG copy")) convert_to_png(c.image);
}

// ---- Timeline ----

void App::ui_timeline() {
    // Draws and handles input in one pass: cels first, then the gestures on them, then the ruler,
    // playhead, headers and corner on top. Commands can change the animation halfway through, so a
    // is fetched again at the start of the later steps.
    Animation* a = cur_anim();
    if (!a) {
        ImGui::TextDisabled("Select or make an animation to see its timeline.");
        return;
    }
    refresh_issues();  // the kept timing and findings follow the last edit
    float u = ImGui::GetFontSize() / 13.0f;
    // The header column gives way in a narrow timeline, down to 90 units, so that cels show.
    float row_h = std::floor(50 * u), ruler_h = std::floor(22 * u);
    // With u = 1, a panel 800 wide gives a column of 150, one of 400 gives 140 and one of 200
    // gives 90.
    float head_w = std::floor(std::min(150 * u, std::max(90 * u, 0.35f * ImGui::GetContentRegionAvail().x)));
    // The transport above, the ruler, two rows, the scroll bar and the panel's padding below.
    timeline_track_h = ruler_h + row_h + ImGui::GetStyle().ScrollbarSize + ImGui::GetStyle().WindowPadding.y + 2;
    // The first difference is the height already used above the timeline. timeline_track_h counts
    // one row, and the second is added here.
    timeline_need_h = ImGui::GetCursorScreenPos().y - ImGui::GetWindowPos().y + timeline_track_h + row_h;
    // The wheel is handled below for zoom and scrolling, so the child window must not scroll on
    // its own as well.
    ImGuiWindowFlags wf = ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    // Dear ImGui wants EndChild even when BeginChild returns false.
    if (!ImGui::BeginChild("tl", ImVec2(0, 0), ImGuiChildFlags_Borders, wf)) {
        ImGui::EndChild();
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGuiWindow* win = ImGui::GetCurrentWindow();
    // origin moves as the view scrolls, while vis stays where it is. Cels are placed from origin,
    // and the ruler and headers are pinned to vis on one axis each.
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImRect vis = win->InnerClipRect;
    int ntracks = int(a->tracks.size());
    int len = anim_length(sel_dir);
    // Leaves 40 ticks of free space after the end, as room to drop cels and stretch durations. The
    // extra row in the height makes room for the "+ Track" button.
    float content_w = (len + 40) * px_per_tick + head_w + 40 * u;
    float content_h = (ntracks + 1) * row_h + ruler_h + 4 * u;
    // The part that shows cels: right of the headers and below the ruler.
    ImRect area(ImVec2(vis.Min.x + head_w, vis.Min.y + ruler_h), vis.Max);
    tl_origin = origin;
    tl_header_w = head_w;
    tl_ruler_h = ruler_h;
    tl_row_h = row_h;
    tl_view_min = vis.Min;
    tl_view_max = vis.Max;
    // Gives the screen x of a tick. With origin at 100, a header of 150 and 10 pixels per tick,
    // tick 6 lies at 310. Mouse positions are turned into ticks by the reverse sum.
    auto tick_x = [&](double t) { return origin.x + head_w + float(t) * px_per_tick; };
    float line_h = ImGui::GetTextLineHeight();

    // 1. Wheel.
    if (ImGui::IsWindowHovered() && io.MouseWheel != 0) {
        float w = io.MouseWheel;
        if (io.KeyCtrl) {
            // The tick under the mouse, taken before the zoom changes.
            float m = (io.MousePos.x - origin.x - head_w) / px_per_tick;
            px_per_tick = std::clamp(px_per_tick * std::pow(1.25f, w), 1.0f, 48.0f);
            // Scrolls so that this tick stays under the mouse. With tick 20, a header of 150 and
            // the mouse 350 from the left edge, zooming from 10 to 12.5 pixels per tick scrolls
            // from 0 to 250 + 150 - 350 = 50.
            ImGui::SetScrollX(std::max(0.0f, m * px_per_tick + head_w - (io.MousePos.x - vis.Min.x)));
        } else if (io.KeyShift || vis.GetHeight() >= content_h) {
            ImGui::SetScrollX(ImGui::GetScrollX() - 60 * u * w);
        } else {
            ImGui::SetScrollY(ImGui::GetScrollY() - row_h * w);
        }
    }
    // 2. Follow the playhead.
    if (scroll_to_tick) {
        // The playhead's place within the content, independent of the scrolling.
        float p = head_w + float(tick) * px_per_tick;
        float v = vis.GetWidth() - head_w;
        float sx = ImGui::GetScrollX();
        // Scrolls when the playhead is within 10 pixels of the headers, within 20 of the right
        // edge, or beyond either, and puts it a third into the view. A header of 150, 600 pixels
        // of cels and p = 1150 give a scroll of 800.
        if (p < sx + head_w + 10 || p > sx + head_w + v - 20) ImGui::SetScrollX(std::max(0.0f, p - head_w - v / 3));
        scroll_to_tick = false;
    }
    bool image_drag = false;
    if (ImGuiPayload const* pl = ImGui::GetDragDropPayload())
        image_drag = pl->IsDataType("ANIM_IMAGES") || pl->IsDataType("ANIM_ROMFRAME");
    bool released = ImGui::IsMouseReleased(ImGuiMouseButton_Left);

    // Runs the drop handler when a payload lands on the current item; the insertion marker
    // position or the replaced cel goes to the caller.
    auto accept_drop = [&](int track, int index, int column) -> bool {
        bool hit = false;
        if (ImGui::BeginDragDropTarget()) {
            // drop_images_at acts on the selected track, so the row under the mouse is selected
            // for the call.
            int keep = sel_track;
            sel_track = track;
            ImGuiDragDropFlags f = ImGuiDragDropFlags_AcceptNoDrawDefaultRect;
            if (ImGuiPayload const* p = ImGui::AcceptDragDropPayload("ANIM_IMAGES", f)) {
                hit = true;
                if (p->IsDelivery()) drop_images_at(index, column, drag_images, -1, {});
            } else if (ImGuiPayload const* q = ImGui::AcceptDragDropPayload("ANIM_ROMFRAME", f)) {
                hit = true;
                // The size is tested before the bytes are copied out into a proper struct.
                if (q->IsDelivery() && q->DataSize >= int(sizeof(RomFramePayload))) {
                    RomFramePayload rf;
                    std::memcpy(&rf, q->Data, sizeof rf);
                    // The mask keeps the number at 0 or above, which drop_images_at needs to treat
                    // it as a game frame.
                    drop_images_at(index, column, {}, rf.frame & 0xFFFF, palette_of(rf.palette));
                }
            }
            // On the frame of the release the row stays selected. In other frames the earlier
            // selection comes back.
            if (!released) sel_track = keep;
            ImGui::EndDragDropTarget();
        }
        return hit;
    };

    // Filled in by an accepted drop and drawn after the rows, so that later cels do not cover the
    // marker. Either an index or a cel to replace is set, not both.
    int drop_track = -1, drop_index = -1, drop_replace = -1;
    bool edge_cursor = false;
    // Keeps cels that are partly scrolled out from painting over the headers and the ruler.
    dl->PushClipRect(area.Min, area.Max, true);
    for (int r = 0; r < ntracks; ++r) {
        // A menu or drop in the row before may have changed the animation, so the row and
        // direction are checked again.
        a = cur_anim();
        if (!a || r >= int(a->tracks.size()) || sel_dir >= int(a->cels.size()) ||
            r >= int(a->cels[size_t(sel_dir)].size()))
            break;
        float top = origin.y + ruler_h + r * row_h, bot = top + row_h;
        // Positions follow from r alone, so rows out of view can be skipped.
        if (bot <= area.Min.y || top >= area.Max.y) continue;
        if (r == sel_track) dl->AddRectFilled(ImVec2(area.Min.x, top), ImVec2(area.Max.x, bot), rgb(255, 255, 255, 10));
        dl->AddLine(ImVec2(area.Min.x, bot - 0.5f), ImVec2(area.Max.x, bot - 0.5f), rgb(255, 255, 255, 25));
        bool hidden = a->tracks[size_t(r)].hidden;
        auto const& cels = a->cels[size_t(sel_dir)][size_t(r)];
        int ncel = int(cels.size());
        // From the cel under the view's left edge to the first one past its right edge.
        int first = 0;
        if (double const left = (area.Min.x - tick_x(0)) / px_per_tick; left >= 1) {
            // The cap comes before the cast, as converting a double beyond the int range is
            // undefined. A negative result means the track has no cel there, and ncel makes the
            // loop below skip it.
            first = track_cel_at(r, int(std::min(left, double(INT_MAX))), nullptr);
            if (first < 0) first = ncel;
        }
        float x = tick_x(track_cel_start(r, first));
        for (int i = first; i < ncel && x < area.Max.x; ++i) {
            // The menu or a drop on the previous cel may have shortened the list, so it is fetched
            // and its size tested again for each cel.
            a = cur_anim();
            auto const& cl = a->cels[size_t(sel_dir)][size_t(r)];
            if (i >= int(cl.size())) break;
            Cel const& c = cl[size_t(i)];
            float x0 = x, x1 = x + c.ticks * px_per_tick;
            x = x1;
            // The part of the cel that can be seen. It alone takes the mouse, while the drawing
            // uses the full edges and is clipped.
            ImRect box(ImVec2(std::max(x0, area.Min.x), std::max(top, area.Min.y)),
                       ImVec2(std::min(x1, area.Max.x), std::min(bot, area.Max.y)));
            // An InvisibleButton must not have a zero size. x has already moved on, so a skipped
            // cel does not shift the next one.
            if (box.GetWidth() < 1 || box.GetHeight() < 1) continue;
            // Row 2, cel 5 gives 200005. The empty rest of the row uses 99999 within the same
            // block.
            ImGui::PushID(r * 100000 + i);
            ImGui::SetCursorScreenPos(box.Min);
            ImGui::InvisibleButton("##cel", box.GetSize(), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
            bool hov = ImGui::IsItemHovered();
            // The last 5 units at the right are the handle for the duration. It is off when the
            // cel's end lies outside the view.
            bool edge = hov && x1 <= vis.Max.x && io.MousePos.x >= x1 - 5 * u;
            if (edge) edge_cursor = true;
            // Keeps the resize cursor during the drag, when the mouse may be off the handle.
            if (tl_drag == 2 && tl_drag_cel == i && r == sel_track) edge_cursor = true;
            bool on_sel = r == sel_track;
            bool selected = on_sel && sel_cels.count(i);
            bool current = on_sel && sel_cel == i;
            ImU32 body;
            if (c.image == 0)
                body = current ? rgb(70, 90, 120) : rgb(38, 40, 46);
            else
                body = current ? rgb(70, 110, 170) : selected ? rgb(55, 85, 130) : hov ? rgb(72, 76, 88) : rgb(52, 55, 64);
            ImVec2 b0(x0 + 1, top + 2), b1(x1 - 1, bot - 2);
            dl->AddRectFilled(b0, b1, body, 3);
            if (hidden) dl->AddRectFilled(b0, b1, rgb(0, 0, 0, 90), 3);
            if (c.image != 0 && x1 - x0 > 8) {
                // The picture is a square that fits both above the duration text and within the
                // cel: a row of 50 and text of 13 allow 29, but a cel 20 pixels wide allows 14.
                float sz = std::min(row_h - line_h - 8, x1 - x0 - 6);
                if (sz > 4) {
                    ImageView v = image_view(c.image);
                    draw_fitted(dl, v, ImVec2(x0 + 3, top + 4), ImVec2(x0 + 3 + sz, top + 4 + sz), IM_COL32_WHITE,
                                c.flip_h, c.flip_v);
                }
            }
            if (c.image == 0 && x1 - x0 > 20) dl->AddText(ImVec2(x0 + 4, top + 6), rgb(140, 140, 150), "empty");
            if (x1 - x0 > 12) {
                char t[16];
                std::snprintf(t, sizeof t, "%d", c.ticks);
                dl->AddText(ImVec2(x0 + 4, bot - line_h - 3), rgb(220, 220, 225), t);
            }
            if (!c.event.empty())
                dl->AddTriangleFilled(ImVec2(x1 - 2, top + 3), ImVec2(x1 - 10, top + 3), ImVec2(x1 - 2, top + 11),
                                      rgb(255, 160, 40));
            if (!c.points.empty()) dl->AddCircleFilled(ImVec2(x1 - 6, bot - 8), 2.5f, rgb(120, 230, 255));
            // Sits left of the dot for points, so both marks can be seen at once.
            if (!c.boxes.empty()) dl->AddRectFilled(ImVec2(x1 - 14, bot - 11), ImVec2(x1 - 9, bot - 5), rgb(255, 90, 80));
            // Alignment marks: both cels of the differing track, in this direction.
            bool const marked = issue_marks(sel_dir, r, i);
            if (marked) {
                dl->AddRectFilled(ImVec2(x1 - 16, top + 3), ImVec2(x1 - 3, top + 3 + line_h), rgb(230, 120, 20), 2);
                dl->AddText(ImVec2(x1 - 12, top + 3), rgb(255, 255, 255), "!");
            }
            if (current)
                dl->AddRect(b0, b1, rgb(255, 210, 70), 3, 0, 2);
            else if (selected)
                dl->AddRect(b0, b1, rgb(255, 210, 70, 140), 3, 0, 1);
            // No tooltip while a button is held or an image is dragged, so it does not cover the
            // drop position.
            if (hov && tl_drag == 0 && !image_drag && !ImGui::IsMouseDown(ImGuiMouseButton_Left) &&
                ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort)) {
                ImGui::BeginTooltip();
                Image const* im = project.image(c.image);
                ImGui::Text("Cel %d: %s", i + 1, im ? im->name.c_str() : "empty (a pause)");
                ImGui::TextDisabled("%d ticks (%.3g s), offset %d, %d%s%s", c.ticks, c.ticks / 60.0, c.x, c.y,
                                    c.flip_h ? ", flipped" : "", c.flip_v ? ", upside down" : "");
                if (!c.event.empty()) ImGui::Text("event: %s", c.event.c_str());
                if (!c.points.empty() || !c.boxes.empty())
                    ImGui::TextDisabled("%d point(s), %d box(es)", int(c.points.size()), int(c.boxes.size()));
                if (marked)
                    ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.2f, 1.0f),
                                       "Alignment: does not match the same picture elsewhere (see the inspector)");
                ImGui::TextDisabled("Drag to reorder, drag the right edge to change the duration, right-click for more.");
                ImGui::EndTooltip();
            }
            // 5. Left click.
            if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
                // Otherwise the next advance_playback would move the playhead off the clicked cel.
                playing = false;
                // sel_cels holds indices into the selected track, so they must go before a cel of
                // another track is added.
                if (r != sel_track) {
                    sel_track = r;
                    sel_cel = -1;
                    sel_cels.clear();
                }
                if (edge) {
                    if (!sel_cels.count(i)) select_cel(i, false, false);
                    tl_drag = 2;
                    tl_drag_cel = i;
                    // A duration drag measures from the cel's left edge, unlike a move, which
                    // stores where the mouse was pressed.
                    tl_drag_f = x0;
                } else {
                    bool ctrl = io.KeyCtrl, shift = io.KeyShift;
                    // Pressing on one of several selected cels keeps the group, so that it can be
                    // dragged. If the button is released without a move, step 11 reduces the
                    // selection to this cel.
                    if (sel_cels.size() > 1 && sel_cels.count(i) && !ctrl && !shift) {
                        sel_cel = i;
                        tick = cel_start(*cur_cels(), i);
                    } else {
                        select_cel(i, ctrl, shift);
                    }
                    tl_drag = 1;
                    tl_drag_cel = i;
                    // -1 means that the mouse has not moved far enough to count as a drag.
                    tl_drop_at = -1;
                    tl_drag_f = io.MousePos.x;
                }
            }
            // 6. Right click and the cel menu.
            if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
                // The cel itself is not selected here. ui_cel_menu does that if it lies outside
                // the selection.
                if (r != sel_track) {
                    sel_track = r;
                    sel_cel = -1;
                    sel_cels.clear();
                }
                // Opened under this cel's ID, so the BeginPopup below finds it for this cel and
                // not for the others.
                ImGui::OpenPopup("##celmenu");
            }
            if (ImGui::BeginPopup("##celmenu")) {
                sel_track = r;
                ui_cel_menu(i);
                if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
                ImGui::EndPopup();
            }
            // 7. Drops.
            if (image_drag) {
                // How far across the cel the mouse is, from 0 to 1. The width cannot be zero here,
                // because cels with less than a pixel in view were skipped.
                float rr = (io.MousePos.x - x0) / (x1 - x0);
                ImGuiPayload const* pl = ImGui::GetDragDropPayload();
                bool many = pl && pl->IsDataType("ANIM_IMAGES") && drag_images.size() > 1;
                int index = i, column = -1;
                // Several images go before or after the cel. A single one has a third choice: on
                // cel 4, the left part inserts at 4, the right part at 5, and the middle replaces
                // the image of cel 4.
                if (many) {
                    if (rr >= 0.3f) index = i + 1;
                } else if (rr > 0.7f) {
                    index = i + 1;
                } else if (rr >= 0.3f) {
                    index = i + 1;
                    column = i;
                }
                if (accept_drop(r, index, column)) {
                    drop_track = r;
                    drop_index = column >= 0 ? -1 : index;
                    drop_replace = column;
                }
            }
            ImGui::PopID();
        }
        // 9. The rest of the row.
        a = cur_anim();
        if (!a) break;
        // Counted again, as the menus and drops above may have added or removed cels.
        ncel = int(a->cels[size_t(sel_dir)][size_t(r)].size());
        // The start of the cel after the last one is where the row's cels end.
        x = tick_x(track_cel_start(r, ncel));
        float rx = std::max(x, area.Min.x);
        ImRect rest(ImVec2(rx, std::max(top, area.Min.y)), ImVec2(area.Max.x, std::min(bot, area.Max.y)));
        if (ncel == 0)
            dl->AddText(ImVec2(tick_x(0) + 8 * u, top + (row_h - line_h) / 2), rgb(150, 150, 160), "drag images here");
        // If the cels reach the right edge of the view, there is no free space to click or drop
        // on.
        if (rest.GetWidth() >= 1 && rest.GetHeight() >= 1) {
            ImGui::PushID(r * 100000 + 99999);
            ImGui::SetCursorScreenPos(rest.Min);
            ImGui::InvisibleButton("##rest", rest.GetSize(), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
            if (ImGui::IsItemClicked(ImGuiMouseButton_Left) || ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
                sel_track = r;
                sel_cel = -1;
                sel_cels.clear();
                playing = false;
                double m = (io.MousePos.x - origin.x - head_w) / px_per_tick;
                // This row can be shorter than the animation, so a click in its empty part may
                // still be a valid tick. Past the end the playhead stays.
                if (m < len) set_tick(m, false);
            }
            if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##rowmenu");
            if (ImGui::BeginPopup("##rowmenu")) {
                sel_track = r;
                if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
                if (ImGui::MenuItem("Add an empty cel")) {
                    auto* cl = cur_cels();
                    Cel pause;
                    // Takes the duration of the last cel, or 6 ticks on a track without cels.
                    pause.ticks = cl && !cl->empty() ? cl->back().ticks : 6;
                    if (cl) insert_cels(int(cl->size()), {pause}, "Add empty cel");
                }
                if (ImGui::MenuItem("Paste at the end", "Ctrl+V", false, !clipboard.empty()))
                    if (auto* cl = cur_cels()) paste_cels(int(cl->size()));
                ImGui::EndPopup();
            }
            // Dropping on the empty part appends the images.
            if (image_drag && accept_drop(r, ncel, -1)) {
                drop_track = r;
                drop_index = ncel;
                drop_replace = -1;
            }
            ImGui::PopID();
        }
    }
    if (edge_cursor) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);

    // 10. Drop markers.
    a = cur_anim();
    // The drop itself may have changed the lists, so the indices are tested against their present
    // sizes.
    if (a && drop_track >= 0 && drop_track < int(a->cels[size_t(sel_dir)].size())) {
        auto const& cl = a->cels[size_t(sel_dir)][size_t(drop_track)];
        float top = origin.y + ruler_h + drop_track * row_h, bot = top + row_h;
        if (drop_replace >= 0 && drop_replace < int(cl.size())) {
            float x0 = tick_x(cel_start(cl, drop_replace)), x1 = x0 + cl[size_t(drop_replace)].ticks * px_per_tick;
            dl->AddRect(ImVec2(x0 + 1, top + 1), ImVec2(x1 - 1, bot - 1), rgb(120, 255, 140), 3, 0, 3);
        } else if (drop_index >= 0) {
            float xm = tick_x(cel_start(cl, drop_index));
            dl->AddRectFilled(ImVec2(xm - 2, top + 1), ImVec2(xm + 2, bot - 1), rgb(255, 210, 70));
        }
    }

    // 11. Moving cels.
    if (tl_drag == 1) {
        auto* cl = cur_cels();
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && cl) {
            // A move starts after 5 units of travel. Once it has started, going back to the
            // starting point does not cancel it.
            if (tl_drop_at >= 0 || std::fabs(io.MousePos.x - tl_drag_f) > 5 * u) {
                int k = int(cl->size());
                for (int i = 0; i < int(cl->size()); ++i) {
                    // The drop goes before the first cel whose middle is right of the mouse. With
                    // three cels of 100 pixels and the mouse at 160, the middles are 50, 150 and
                    // 250, so k is 2. Past them all, k stays at the size.
                    float mid = tick_x(cel_start(*cl, i) + (*cl)[size_t(i)].ticks / 2.0);
                    if (mid > io.MousePos.x) {
                        k = i;
                        break;
                    }
                }
                tl_drop_at = k;
                float top = origin.y + ruler_h + sel_track * row_h;
                float xm = tick_x(cel_start(*cl, k));
                dl->AddRectFilled(ImVec2(xm - 2, top), ImVec2(xm + 2, top + row_h), rgb(255, 210, 70));
                int n = int(sel_cels.size());
                ImGui::SetTooltip("Move %d cel%s here", n, n == 1 ? "" : "s");
            }
        } else {
            // Released without a drag, so it was a plain click: a group kept at the press now
            // shrinks to the clicked cel.
            if (tl_drop_at < 0) {
                if (!io.KeyCtrl && !io.KeyShift && sel_cels.size() > 1) select_cel(tl_drag_cel, false, false);
            } else if (track_locked()) {
                set_status(TRACK_LOCKED, true);
            } else if (cl && !sel_cels.empty()) {
                int k = tl_drop_at;
                // k counts positions with the selected cels still in place. Taking away those
                // before it gives the position among the rest: for A B C D E with B and D selected
                // and k = 4, j is 2 and the result is A C B D E.
                int below = 0;
                for (int s : sel_cels)
                    if (s < k) ++below;
                int j = k - below;
                // If the selected cels already stand at j, j + 1 and so on, nothing would change
                // and no undo step is made. This relies on the set's ascending order.
                bool same = true;
                int expect = j;
                for (int s : sel_cels) same = same && s == expect++;
                if (!same) {
                    int count = int(sel_cels.size());
                    edit_anim(count == 1 ? "Move cel" : "Move cels", 0, -1);
                    cl = cur_cels();
                    std::vector<Cel> moved, rest;
                    // Splits the list in two and keeps the order within both parts.
                    for (int i = 0; i < int(cl->size()); ++i)
                        (sel_cels.count(i) ? moved : rest).push_back((*cl)[size_t(i)]);
                    j = std::clamp(j, 0, int(rest.size()));
                    rest.insert(rest.begin() + j, moved.begin(), moved.end());
                    *cl = std::move(rest);
                    // Cleared after the split, which still needed the old indices. The moved cels
                    // now stand side by side from j on.
                    sel_cels.clear();
                    for (int q = 0; q < count; ++q) sel_cels.insert(j + q);
                    sel_cel = j;
                    tick = cel_start(*cl, j);
                }
            }
            // The gesture ends here whether the move was made, refused or unnecessary.
            tl_drag = 0;
            tl_drop_at = -1;
        }
    }
    // 12. Changing a duration.
    if (tl_drag == 2) {
        auto* cl = cur_cels();
        // Ends the drag on release, and also if the cel no longer exists.
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left) || !cl || tl_drag_cel < 0 || tl_drag_cel >= int(cl->size())) {
            tl_drag = 0;
        } else if (!track_locked()) {
            // The distance from the cel's left edge, rounded to whole ticks: 100 pixels at 8 per
            // tick are 12.5 and give 13. The lower limit keeps a cel from vanishing when the mouse
            // passes its left edge.
            int n = int(std::clamp<double>(std::round((io.MousePos.x - tl_drag_f) / px_per_tick), 1, MAX_TICKS));
            if (n != (*cl)[size_t(tl_drag_cel)].ticks) {
                // Made from the cel index, from bit 8 up, and the track, from bit 40 up. It stays
                // the same during the whole drag, while the one-off edits here pass 0.
                u64 key = (u64(tl_drag_cel) * 256) ^ (u64(sel_track) << 40) ^ 0x64757261ull;
                edit_anim("Change duration", key, -1);
                (*cur_cels())[size_t(tl_drag_cel)].ticks = n;
            }
            ImGui::SetTooltip("%d ticks (%.3g s)", n, n / 60.0);
        }
    }
    dl->PopClipRect();

    // 13. Ruler.
    a = cur_anim();
    // The drags and menus above may have changed the length.
    len = a ? anim_length(sel_dir) : 0;
    ImRect ruler(ImVec2(vis.Min.x, vis.Min.y), ImVec2(vis.Max.x, vis.Min.y + ruler_h));
    // Leaves out the corner above the headers. Vertically the ruler is fixed to the view, so it
    // stays when the rows scroll.
    dl->PushClipRect(ImVec2(area.Min.x, ruler.Min.y), ruler.Max, true);
    dl->AddRectFilled(ruler.Min, ruler.Max, rgb(36, 38, 44));
    int spacing = 600;
    // Takes the first spacing with 36 units of room. With u = 1, 10 pixels per tick give a label
    // every 5 ticks, and 1 pixel per tick gives one every 60.
    for (int s : STEPS)
        if (s * px_per_tick >= 36 * u) {
            spacing = s;
            break;
        }
    // One tick more on each side, so that a label partly in view is still drawn.
    int first = std::max(0, int((area.Min.x - origin.x - head_w) / px_per_tick) - 1);
    int last = int((vis.Max.x - origin.x - head_w) / px_per_tick) + 1;
    for (int t = first; t <= last; ++t) {
        float tx = tick_x(t);
        if (t % spacing == 0) {
            dl->AddLine(ImVec2(tx, ruler.Min.y + 0.45f * ruler_h), ImVec2(tx, ruler.Max.y), rgb(150, 150, 160));
            char lb[16];
            // Whole seconds are labelled as such and the rest as ticks, so the row reads 55, 1s,
            // 65.
            if (t != 0 && t % 60 == 0)
                std::snprintf(lb, sizeof lb, "%ds", t / 60);
            else
                std::snprintf(lb, sizeof lb, "%d", t);
            dl->AddText(ImVec2(tx + 2, ruler.Min.y + 1), rgb(200, 200, 210), lb);
        } else if (px_per_tick >= 4) {
            dl->AddLine(ImVec2(tx, ruler.Min.y + 0.75f * ruler_h), ImVec2(tx, ruler.Max.y), rgb(150, 150, 160, 120));
        }
    }
    dl->AddLine(ImVec2(tick_x(len), ruler.Min.y), ImVec2(tick_x(len), ruler.Max.y), rgb(255, 255, 255, 200), 2);
    // Other loop modes do not use loop_start in advance_playback, so they show no mark.
    bool looping = a && a->loop == Loop::loop;
    if (looping && len > 0) {
        float lx = tick_x(std::clamp(a->loop_start, 0, len));
        dl->AddTriangleFilled(ImVec2(lx, ruler.Max.y), ImVec2(lx + 8, ruler.Max.y), ImVec2(lx, ruler.Max.y - 8),
                              rgb(90, 220, 120));
    }
    dl->PopClipRect();
    ImGui::SetCursorScreenPos(ImVec2(area.Min.x, ruler.Min.y));
    if (area.GetWidth() >= 1) {
        ImGui::InvisibleButton("##ruler", ImVec2(area.GetWidth(), ruler_h));
        if (ImGui::IsItemHovered() && !ImGui::IsItemActive())
            ImGui::SetTooltip("Click or drag to move the playhead.%s",
                              looping ? " The green mark is where the loop starts again." : "");
        // The item stays active while the button is held, so the drag goes on even when the mouse
        // leaves the ruler.
        if (ImGui::IsItemActive() && len > 0) {
            playing = false;
            double m = (io.MousePos.x - origin.x - head_w) / px_per_tick;
            // Snaps to whole ticks, and left of the start it gives 0.
            set_tick(m > 0 ? std::floor(m) : 0, true);
        }
    }
    // 14. Playhead.
    if (len > 0) {
        float px = origin.x + head_w + float(std::floor(tick)) * px_per_tick + 0.5f;
        // The clip of the cel area is gone by now, so this test keeps the playhead off the
        // headers.
        if (px >= area.Min.x && px <= vis.Max.x) {
            float bottom = std::min(origin.y + ruler_h + ntracks * row_h, vis.Max.y);
            dl->AddLine(ImVec2(px, ruler.Min.y), ImVec2(px, bottom), rgb(255, 70, 70, 230), 2);
            dl->AddTriangleFilled(ImVec2(px - 6, ruler.Min.y), ImVec2(px + 6, ruler.Min.y), ImVec2(px, ruler.Min.y + 8),
                                  rgb(255, 70, 70));
        }
    }

    // 15. Track headers.
    float b = std::floor(20 * u);
    // Drawn after the cels and fixed to the view's left edge, so the headers stay while the time
    // axis scrolls.
    dl->PushClipRect(ImVec2(vis.Min.x, area.Min.y), ImVec2(area.Min.x, vis.Max.y), true);
    dl->AddRectFilled(ImVec2(vis.Min.x, area.Min.y), ImVec2(area.Min.x, vis.Max.y), rgb(34, 36, 42));
    int menu_track = -1;
    a = cur_anim();
    ntracks = a ? int(a->tracks.size()) : 0;
    for (int r = 0; r < ntracks; ++r) {
        // The menu of the row before may have added, moved or deleted tracks.
        a = cur_anim();
        if (!a || r >= int(a->tracks.size())) break;
        float top = origin.y + ruler_h + r * row_h, bot = top + row_h;
        if (bot <= area.Min.y || top >= vis.Max.y) continue;
        // A copy, since the menu and the two icons can change the track list while its name and
        // flags are still in use.
        Track const tr = a->tracks[size_t(r)];
        int ncel = sel_dir < int(a->cels.size()) && r < int(a->cels[size_t(sel_dir)].size())
                       ? int(a->cels[size_t(sel_dir)][size_t(r)].size())
                       : 0;
        dl->AddRectFilled(ImVec2(vis.Min.x, top + 1), ImVec2(area.Min.x - 1, bot - 1),
                          r == sel_track ? rgb(60, 80, 115) : rgb(44, 47, 55));
        // The texts end where the eye begins.
        dl->PushClipRect(ImVec2(vis.Min.x, area.Min.y), ImVec2(area.Min.x - 2 * b - 10 * u, vis.Max.y), true);
        dl->AddText(ImVec2(vis.Min.x + 6 * u, top + 6 * u), tr.hidden ? rgb(140, 140, 150) : rgb(235, 235, 240),
                    tr.name.c_str());
        char cnt[32];
        std::snprintf(cnt, sizeof cnt, "%d cels", ncel);
        dl->AddText(ImVec2(vis.Min.x + 6 * u, top + 6 * u + line_h + 2), rgb(140, 145, 160), cnt);
        dl->PopClipRect();
        ImGui::PushID(1000000 + r);
        // Cuts the clickable part off at the ruler when the row is scrolled partly under it.
        float ny = std::max(area.Min.y, top);
        if (bot - ny > 1) {
            ImGui::SetCursorScreenPos(ImVec2(vis.Min.x, ny));
            ImGui::InvisibleButton("##name", ImVec2(head_w - 2 * b - 10 * u, bot - ny));
            if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && r != sel_track) {
                sel_track = r;
                sel_cel = -1;
                sel_cels.clear();
                set_tick(tick, true);
            }
            if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                track_rename_begin(r);
            }
            if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal))
                ImGui::SetTooltip("Track \"%s\": click to select, double-click to rename, right-click for more",
                                  tr.name.c_str());
            if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##trackmenu");
            if (ImGui::BeginPopup("##trackmenu")) {
                menu_track = r;
                if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
                // Used to grey out the commands that track_move and track_delete would refuse
                // anyway.
                int n = int(cur_anim()->tracks.size());
                if (ImGui::MenuItem("Rename...")) track_rename_begin(r);
                if (ImGui::MenuItem("Add a track below")) track_add(r + 1);
                if (ImGui::MenuItem("Duplicate the track")) track_duplicate(r);
                if (ImGui::MenuItem("Move up (drawn earlier)", nullptr, false, r > 0)) track_move(r, r - 1);
                if (ImGui::MenuItem("Move down (drawn later)", nullptr, false, r + 1 < n)) track_move(r, r + 1);
                ImGui::Separator();
                if (ImGui::MenuItem("Delete the track", nullptr, false, n > 1)) track_delete(r);
                ImGui::EndPopup();
            }
        }
        float by = top + (row_h - b) / 2;
        // The icons are left out once they would reach into the ruler, where they would take its
        // clicks.
        if (by >= area.Min.y - 1) {
            // The lock follows 4 units after the eye, which leaves another 4 units to the edge of
            // the column.
            float ex = area.Min.x - 2 * b - 8 * u;
            ImGui::SetCursorScreenPos(ImVec2(ex, by));
            if (ImGui::InvisibleButton("##eye", ImVec2(b, b))) track_toggle(r, false);
            bool eh = ImGui::IsItemHovered();
            if (eh && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
                ImGui::SetTooltip(tr.hidden ? "Hidden: click to show the track" : "Shown: click to hide the track");
            draw_eye(dl, ImVec2(ex + b / 2, by + b / 2), b, tr.hidden, eh);
            float lx = ex + b + 4 * u;
            ImGui::SetCursorScreenPos(ImVec2(lx, by));
            if (ImGui::InvisibleButton("##lock", ImVec2(b, b))) track_toggle(r, true);
            bool lh = ImGui::IsItemHovered();
            if (lh && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
                ImGui::SetTooltip(tr.locked ? "Locked: its cels cannot be changed; click to unlock"
                                            : "Click to lock the track against changes");
            draw_lock(dl, ImVec2(lx + b / 2, by + b / 2), b, tr.locked, lh);
        }
        ImGui::PopID();
    }
    (void)menu_track;
    // Popup IDs depend on the ID stack. Opening it here, outside the row's ID and the track menu,
    // gives the same ID that BeginPopup below looks up.
    if (rename_track_open) {
        ImGui::OpenPopup("Rename track");
        rename_track_open = false;
    }
    if (ImGui::BeginPopup("Rename track")) {
        // Lets typing start at once. Done when the popup appears, so it does not hold the focus
        // afterwards.
        if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
        if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
        ImGui::SetNextItemWidth(200 * u);
        bool ok = ImGui::InputText("##track_name", track_name, sizeof track_name, ImGuiInputTextFlags_EnterReturnsTrue);
        ImGui::SameLine();
        // The button comes first in the test, because otherwise pressing Enter would skip drawing
        // it in that frame.
        ok = ImGui::Button("OK") || ok;
        if (ok) {
            track_rename_commit();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    // Counted again, so the button sits below the last row even after a command changed the number
    // of tracks.
    a = cur_anim();
    ntracks = a ? int(a->tracks.size()) : 0;
    ImVec2 plus(vis.Min.x + 6 * u, origin.y + ruler_h + ntracks * row_h + 4 * u);
    if (a && plus.y >= area.Min.y - 1 && plus.y <= vis.Max.y) {
        ImGui::SetCursorScreenPos(plus);
        // Adding at the end puts the track below the others in the list, and so it is drawn last.
        if (ImGui::SmallButton("+ Track")) track_add(ntracks);
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
            ImGui::SetTooltip("Add a track: a layer drawn over the others (e.g. a helmet or a weapon), with its own cels");
    }
    dl->PopClipRect();

    // 16. Corner.
    dl->AddRectFilled(vis.Min, ImVec2(area.Min.x, area.Min.y), rgb(30, 32, 38));
    char corner[64];
    std::snprintf(corner, sizeof corner, "%d ticks  %.2f s", len, len / 60.0);
    dl->PushClipRect(vis.Min, ImVec2(area.Min.x, area.Min.y), true);  // a narrow column cuts it
    dl->AddText(ImVec2(vis.Min.x + 6 * u, vis.Min.y + 3), rgb(200, 200, 210), corner);
    dl->PopClipRect();

    // The items above were placed by hand. One dummy item of the full size, starting at origin,
    // tells the child window how far it can scroll.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(content_w, content_h));
    ImGui::EndChild();
}

}  // namespace anim
