// The canvas with its toolbar and tools.
#include "animator/animator.h"
#include "game/number_fields.h"
#include "game/uiscale.h"

#include <imgui_internal.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace anim {

namespace {

// The pointer passes through an integer first because static_cast cannot turn a pointer into an
// integer handle directly.
ImTextureID tex_id(SDL_Texture* t) { return static_cast<ImTextureID>(reinterpret_cast<intptr_t>(t)); }

// The interface scale: 1 at a 13 pixel font, 2 at 26. Lengths multiplied by it grow with the text.
float unit() { return ImGui::GetFontSize() / 13.0f; }

// The animation pixel of a canvas position, inside the reader's coordinate range.
int canvas_coord(float v) { return v == v ? clamp_coord(s64(std::clamp(v, -2e9f, 2e9f))) : 0; }

ImU32 with_alpha(ImU32 c, int a) { return (c & ~IM_COL32_A_MASK) | (ImU32(std::clamp(a, 0, 255)) << IM_COL32_A_SHIFT); }

int alpha_of_col(ImU32 c) { return int((c >> IM_COL32_A_SHIFT) & 0xFF); }

// Text drawn in black (alpha 200) one pixel around its place, then in its colour.
void outlined(ImDrawList* dl, ImVec2 p, ImU32 col, char const* text) {
    // Eight offset copies make the border; the centre is skipped here, so one label costs nine
    // text draws in all.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) dl->AddText(ImVec2(p.x + float(dx), p.y + float(dy)), IM_COL32(0, 0, 0, 200), text);
    // Drawn last so that the coloured text lies over its black border.
    dl->AddText(p, col, text);
}

// A checkerboard over [a, b) with cells of `cell` pixels.
void checker_fill(ImDrawList* dl, ImVec2 a, ImVec2 b, float cell, ImU32 c1, ImU32 c2) {
    // The whole area gets the first colour, so the loops below draw just the cells whose row and
    // column add up to an odd number.
    dl->AddRectFilled(a, b, c1);
    // With a step of zero the loops below would never end.
    if (cell < 1) cell = 1;
    int row = 0;
    for (float y = a.y; y < b.y; y += cell, ++row) {
        int col = 0;
        for (float x = a.x; x < b.x; x += cell, ++col)
            if ((row + col) & 1) dl->AddRectFilled(ImVec2(x, y), ImVec2(std::min(x + cell, b.x), std::min(y + cell, b.y)), c2);
    }
}

}  // namespace

// Fills the area by repeating one prepared texture, which takes far fewer draw commands than a
// rectangle per cell. The texture is kept in checker_texture between frames, and checker_made
// records what it was built from. Without a texture the same pattern is drawn by checker_fill.
void App::draw_canvas_checker(ImDrawList* dl, ImVec2 a, ImVec2 b, int cell, ImU32 c1, ImU32 c2) {
    // Must stay even: the last cell of a tile then has the other colour than the first cell of the
    // next tile, and the pattern runs on across the seam.
    constexpr int CELLS = 16;
    cell = std::max(cell, 1);
    int const side = CELLS * cell;
    // All that the tile depends on. The side stands for the cell size too, since it is a fixed
    // multiple of it.
    std::array<u32, 3> const made{u32(side), c1, c2};
    // A new cell size (the font scale changed) or a new colour makes the kept tile useless, so it
    // is destroyed here and rebuilt just below.
    if (checker_texture && checker_made != made) {
        SDL_DestroyTexture(checker_texture);
        checker_texture = nullptr;
    }
    // If the creation fails the pointer stays null, so this call falls back to rectangles and the
    // next call tries again.
    if (!checker_texture && renderer) {
        std::vector<u32> tile(size_t(side) * size_t(side));
        // The same odd and even rule as in checker_fill, so the picture does not change when the
        // fallback is used.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) tile[size_t(y) * size_t(side) + size_t(x)] = ((x / cell + y / cell) & 1) ? c2 : c1;
        // This format has red in the lowest byte and alpha in the highest, as ImGui's default
        // packed colours have, so c1 and c2 can be copied in unchanged.
        checker_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, side, side);
        if (checker_texture) {
            SDL_SetTextureScaleMode(checker_texture, SDL_SCALEMODE_NEAREST);
            SDL_SetTextureBlendMode(checker_texture, SDL_BLENDMODE_BLEND);
            // The last argument is the length of a row in bytes: four per pixel.
            SDL_UpdateTexture(checker_texture, nullptr, tile.data(), side * 4);
            // Set after the creation succeeded, so the record describes a texture that exists.
            checker_made = made;
        }
    }
    if (!checker_texture) {
        checker_fill(dl, a, b, float(cell), c1, c2);
        return;
    }
    float const f = float(side);
    for (float y = a.y; y < b.y; y += f)
        for (float x = a.x; x < b.x; x += f) {
            // The last tile of a row or column is cut at b, and the texture coordinates are cut by
            // the same share, so cells are clipped and not squeezed. With a side of 160 and 40
            // pixels left, w is 40 and the right texture edge 0.25: four of the sixteen cells.
            float const w = std::min(f, b.x - x), h = std::min(f, b.y - y);
            dl->AddImage(tex_id(checker_texture), ImVec2(x, y), ImVec2(x + w, y + h), ImVec2(0, 0), ImVec2(w / f, h / f));
        }
}

namespace {

// Dashes of 5 pixels every 10 along a -> b.
void dashed(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 col, float thick) {
    float const dx = b.x - a.x, dy = b.y - a.y;
    float const len = std::sqrt(dx * dx + dy * dy);
    // Also keeps the divisions by len below away from zero.
    if (len < 1) return;
    // Only the stretch inside the clip rectangle is walked, so a side far larger than the
    // canvas costs no more than one across it.
    ImVec2 const lo = dl->GetClipRectMin(), hi = dl->GetClipRectMax();
    // The visible stretch, as distances in pixels from a. Each call of keep can only narrow it.
    float from = 0, to = len;
    // Clips one axis: p is the start coordinate, d the extent along that axis, and min and max the
    // clip edges, widened by the line's thickness so that a line on the very edge is still drawn.
    auto keep = [&](float p, float d, float min, float max) {
        // A line parallel to these edges never crosses them: it is inside on this axis for its
        // whole length or not at all. In the second case to = -1 makes the later test fail, since
        // from is never below 0.
        if (d == 0) {
            if (p < min - thick || p > max + thick) to = -1;
            return;
        }
        // The distances at which the line crosses the two edges. For a line from x = -1000 to
        // 1000, a clip of 0..400 and thickness 1.5 they are 998.5 and 1401.5.
        float s0 = (min - thick - p) / d * len, s1 = (max + thick - p) / d * len;
        // A line running left or up meets the far edge first, so the two come out reversed.
        if (s0 > s1) std::swap(s0, s1);
        from = std::max(from, s0);
        to = std::min(to, s1);
    };
    keep(a.x, dx, lo.x, hi.x);
    keep(a.y, dy, lo.y, hi.y);
    if (!(from < to)) return;
    // Starting at a multiple of 10 ties the dashes to a and not to the clip edge, so they do not
    // crawl along the side while panning. A visible start of 998.5 begins the walk at 990.
    for (float s = std::floor(from / 10) * 10; s < to; s += 10) {
        // The last dash ends at b instead of running past it.
        float const e = std::min(s + 5, len);
        dl->AddLine(ImVec2(a.x + dx * s / len, a.y + dy * s / len), ImVec2(a.x + dx * e / len, a.y + dy * e / len), col, thick);
    }
}

// The base of the key handed to edit_anim during drags. The animation starts at bit 32 and the
// direction at bit 24: animation 1, direction 2 gives 0x102000000. The low 24 bits stay zero, and
// the constants that canvas_tools mixes in for cels, points and boxes differ in their lowest byte,
// so drags of different kinds never share a key.
u64 canvas_key(int sel_anim, int sel_dir) { return (u64(u32(sel_anim)) << 32) ^ (u64(u32(sel_dir)) << 24); }

// The label is both the button's text and, after "tool/", the name under which the button is
// noted, so renaming a button renames that entry as well.
struct ToolDesc {
    char const* label;
    Tool tool;
    char const* tip;
};

// The toolbar takes these by position, the first three as one group and the next four as another,
// so a reordered or inserted entry also needs the calls of tools() in ui_canvas_toolbar changed.
ToolDesc const TOOLS[TOOL_COUNT] = {
    {"Move", Tool::move, "Drag a sprite to move it; the arrow keys nudge the selected cel by 1 pixel, with Shift by 8"},
    {"Points", Tool::points, "Named points of the cel (e.g. head, feet): click to add, drag to move, Delete removes"},
    {"Boxes", Tool::boxes, "Boxes of the cel (hit / hurt / collision): drag to draw, drag inside to move, corners to resize"},
    {"Pencil", Tool::pencil, "Paint pixels on the selected cel's image (right button: erase, Alt+click: pick a colour)"},
    {"Eraser", Tool::eraser, "Make pixels transparent"},
    {"Fill", Tool::fill, "Fill an area of one colour (right click: fill with transparency)"},
    {"Pick", Tool::eyedropper, "Take the colour under the mouse for painting"},
};

}  // namespace

// Looks up the first entry of ZOOMS that is not below the current zoom and moves one entry by the
// sign of step; its size does not matter. At either end the index is clamped, so the same zoom
// comes back and the caller can tell that nothing changed. The table must be ascending with ten
// entries.
int zoom_step(int zoom, int step) {
    int i = 0;
    while (i < 9 && ZOOMS[i] < zoom) ++i;
    return ZOOMS[std::clamp(i + (step > 0 ? 1 : step < 0 ? -1 : 0), 0, 9)];
}

// Chooses the colour from words in the name, so boxes need no stored colour. The tests run in
// order and the first match wins: "body hit" is red because "hit" is tested before "body".
ImU32 box_colour(std::string const& name, int alpha) {
    std::string const n = lower(name);
    auto has = [&](char const* w) { return n.find(w) != std::string::npos; };
    int r, g, b;
    if (has("hit") || has("attack")) {
        r = 255, g = 80, b = 70;
    } else if (has("hurt") || has("body")) {
        r = 80, g = 220, b = 110;
    } else if (has("coll") || has("solid")) {
        r = 90, g = 160, b = 255;
    } else {
        // Other names get a colour from an FNV-1a hash of their characters, so one name has the
        // same colour in each cel and each session.
        u32 h = 0x811C9DC5u;
        for (unsigned char c : n) h = (h ^ c) * 16777619u;
        // Seven bits per channel plus 120 gives 120..247, which keeps these colours light enough
        // to be seen on a dark background.
        r = int(h & 0x7F) + 120, g = int((h >> 8) & 0x7F) + 120, b = int((h >> 16) & 0x7F) + 120;
    }
    return IM_COL32(r, g, b, std::clamp(alpha, 0, 255));
}

// Collects the controls as groups, each with its width and a function that draws it, and hands
// them to group_rows for the layout. The widths are worked out before anything is drawn, so a
// change to a group's widgets needs the same change in its width. Below the groups comes a hint,
// or the reason why painting is refused.
void App::ui_canvas_toolbar() {
    float const u = unit();
    float const fh = ImGui::GetFrameHeight();
    std::vector<RowGroup> groups;
    auto tools = [&](int first, int n) {
        // The gaps between the buttons, one fewer than there are buttons; they must match the
        // SameLine spacing in the function below.
        float w = float(n - 1) * 2 * u;
        for (int i = first; i < first + n; ++i) w += button_width(TOOLS[i].label);
        // Captured by value because first and n are parameters of this lambda and are gone by the
        // time group_rows draws the group.
        groups.push_back({w, 10 * u, [this, first, n, u, fh] {
                              for (int i = first; i < first + n; ++i) {
                                  if (i > first) ImGui::SameLine(0, 2 * u);
                                  char tip[256];
                                  // snprintf cuts a tip that is too long for the buffer instead of
                                  // writing past it.
                                  std::snprintf(tip, sizeof tip, "%s (%s)", TOOLS[i].tip, tool_key(TOOLS[i].tool));
                                  if (tool_button(TOOLS[i].label, tool == TOOLS[i].tool, tip, ImVec2(0, fh)))
                                      tool = TOOLS[i].tool;
                                  note_item(std::string("tool/") + TOOLS[i].label);
                              }
                          }});
    };
    // The tools that work on the placement, points and boxes of a cel; the second group holds the
    // ones that canvas_tools handles as painting.
    tools(0, 3);
    tools(3, 4);

    // Two square buttons, the zoom text at its widest, the Fit button and the three gaps between
    // them.
    groups.push_back({2 * fh + ImGui::CalcTextSize("16x").x + button_width("Fit") + 3 * 2 * u, 14 * u, [this, u, fh] {
                          // Changes the zoom but not the pan, so the animation's origin stays
                          // where it is on the screen. The mouse wheel in ui_canvas instead keeps
                          // the place under the mouse.
                          if (tool_button("-", false, "Zoom out (-, mouse wheel)", ImVec2(fh, fh))) zoom = zoom_step(zoom, -1);
                          note_item("zoom/out");
                          ImGui::SameLine(0, 2 * u);
                          ImGui::AlignTextToFramePadding();
                          ImGui::Text("%2dx", zoom);
                          ImGui::SameLine(0, 2 * u);
                          if (tool_button("+", false, "Zoom in (+, mouse wheel)", ImVec2(fh, fh))) zoom = zoom_step(zoom, 1);
                          note_item("zoom/in");
                          ImGui::SameLine(0, 2 * u);
                          // Just a request: the size of the canvas is not known until ui_canvas
                          // has laid out this toolbar, and it carries the fit out then.
                          if (tool_button("Fit", false,
                                          "Zoom and centre on the animation (Ctrl+0); pan with the middle mouse button or "
                                          "Space + drag"))
                              fit_request = true;
                          note_item("zoom/fit");
                      }});

    groups.push_back({check_width("Onion") + fh + 2 * u, 14 * u, [this, u] {
                          ImGui::Checkbox("Onion", &onion);
                          note_item("onion/switch");
                          if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
                              ImGui::SetTooltip(
                                  "Onion skin: the cels before (red) and after (blue) the current one, see-through (O)");
                          ImGui::SameLine(0, 2 * u);
                          if (ImGui::ArrowButton("##onionopts", ImGuiDir_Down)) ImGui::OpenPopup("onionpop");
                          note_item("onion/open");
                          if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort)) ImGui::SetTooltip("Onion skin settings");
                          // EndPopup belongs inside this block, since ImGui wants it called only
                          // when BeginPopup returned true.
                          if (ImGui::BeginPopup("onionpop")) {
                              ImGui::SetNextItemWidth(120 * u);
                              // The limit of 3 belongs with the fading in ui_canvas, which divides
                              // the opacity in three steps; a cel 4 places away would come out
                              // fully transparent.
                              slider_int("cels before", &onion_prev, 0, 3);
                              note_item("onion/before");
                              ImGui::SetNextItemWidth(120 * u);
                              slider_int("cels after", &onion_next, 0, 3);
                              note_item("onion/after");
                              ImGui::SetNextItemWidth(120 * u);
                              slider_float("opacity", &onion_alpha, 0.05f, 1.0f, "%.2f");
                              note_item("onion/opacity");
                              ImGui::Checkbox("tint (red before, blue after)", &onion_tint);
                              ImGui::Checkbox("only the selected track", &onion_track_only);
                              ImGui::Separator();
                              ImGui::Checkbox("dim the other tracks", &dim_others);
                              ImGui::EndPopup();
                          }
                      }});

    groups.push_back({check_width("Grid") + check_width("Ground") + check_width("Checker") + 2 * 6 * u, 10 * u, [this, u] {
                          // The first box of the group passes false for same because it has no
                          // neighbour on its row to follow.
                          auto check = [&](char const* label, bool* v, char const* tip, bool same) {
                              // A narrow canvas takes them one a row.
                              if (same) same_line_if_fits(check_width(label), 6 * u);
                              ImGui::Checkbox(label, v);
                              note_item(std::string("view/") + label);
                              if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort)) ImGui::SetTooltip("%s", tip);
                          };
                          check("Grid", &grid, "Pixel grid from 6x zoom", false);
                          check("Ground", &ground, "A line through the origin (y = 0), where a character stands", true);
                          check("Checker", &checker, "Checkerboard background; off: the background colour (View menu)",
                                true);
                      }});
    bar_rows_need = group_rows(*this, "toolbar", groups, bar_rows_max);

    // Remembered so that the height of the hint, which varies with the tool and with wrapping, can
    // be measured at the end.
    float const hint_top = ImGui::GetCursorScreenPos().y;
    ImVec4 const dim = ImGui::GetStyle().Colors[ImGuiCol_TextDisabled];
    switch (tool) {
    case Tool::move:
        ImGui::TextColored(dim, "Drag a sprite to move its cel; arrows nudge 1 px (Shift: 8). Wheel zooms, middle button or "
                                "Space+drag pans.");
        break;
    case Tool::points:
        ImGui::TextColored(dim, "Click to add a point to the selected cel, drag a point to move it, Delete removes it.");
        break;
    case Tool::boxes:
        ImGui::TextColored(dim, "Drag on empty space to draw a box, drag inside to move it, drag a corner to resize, Delete "
                                "removes it.");
        break;
    // The painting tools. paint_target either gives the file and the rectangle that would be
    // painted on, or fails and leaves the reason that is shown to the user.
    default: {
        PngFile* file = nullptr;
        Rect r;
        std::string reason;
        if (paint_target(file, r, reason)) {
            Cel const* c = cur_cel();
            Image const* im = c ? project.image(c->image) : nullptr;
            ImGui::TextColored(dim, "Painting on \"%s\" (%d x %d)%s", im ? im->name.c_str() : "?", r.w, r.h,
                               file->dirty ? ", edited: saved with the project (Ctrl+S)" : "");
        } else {
            // The refusal wraps at the panel's edge, the button after it where it fits.
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.75f, 0.4f, 1.0f));
            ImGui::TextWrapped("%s", reason.c_str());
            ImGui::PopStyleColor();
            note_item("canvas/refusal");
            Cel const* c = cur_cel();
            Image const* im = c ? project.image(c->image) : nullptr;
            // Kind 1 is an image rendered from the game's data, with no PNG behind it to paint on,
            // so a copy as PNG is offered.
            if (im && im->kind == 1) {
                same_line_if_fits(button_width("Make an editable copy"));
                if (fitted_button("Make an editable copy", false, true)) convert_to_png(im->id);
            }
        }
    }
    }
    canvas_hint_h = ImGui::GetCursorScreenPos().y - hint_top;
}

// Sets zoom and pan so that the current direction's bounds fill at most 80 percent of a canvas of
// w by h pixels, with their centre in the middle.
void App::fit_view(float w, float h) {
    // Used when there is no animation or its bounds are empty: x from -16 to 16 and y from -32 to
    // 8, mostly above the origin.
    Rect b{-16, -32, 32, 40};
    if (Animation* a = cur_anim()) {
        Rect const ab = anim_bounds(*a, sel_dir, fetcher(), false);
        if (ab.w >= 1 && ab.h >= 1) b = ab;
    }
    // Adds a small square around the origin, so the origin is in view even if the sprites lie far
    // from it.
    b = rect_union(b, Rect{-4, -4, 8, 8});
    zoom = 1;
    // The last zoom that fits stays, which is the largest as the table ascends; if none fits it
    // remains 1. The default box of 32 x 40 in a canvas of 640 x 480 allows up to 384 / 40 = 9.6,
    // so the height decides.
    for (int z : ZOOMS)
        if (float(b.w * z) <= 0.8f * w && float(b.h * z) <= 0.8f * h) zoom = z;
    // The pan is the distance in screen pixels from the canvas centre to the origin. The default
    // box has its centre at (0, -12), so at zoom 4 the origin goes 48 pixels below the middle.
    pan_x = -(float(b.x) + float(b.w) / 2) * float(zoom);
    pan_y = -(float(b.y) + float(b.h) / 2) * float(zoom);
}

// Draws one cel at its place, with colour multiplied into the image; its alpha makes onion skins
// and dimmed tracks see-through. An image that cannot be drawn becomes a crossed pink box of the
// same size.
void App::draw_canvas_cel(Cel const& cel, ImU32 colour) {
    if (cel.image == 0) return;
    ImageView const v = image_view(cel.image);
    Rect const r = cel_rect(cel, v.w, v.h, v.pivot_x, v.pivot_y);
    float const z = float(zoom);
    // canvas_org is the screen position of animation pixel (0, 0), and one animation pixel covers
    // zoom screen pixels each way.
    ImVec2 const a(canvas_org.x + float(r.x) * z, canvas_org.y + float(r.y) * z);
    ImVec2 const b(canvas_org.x + float(r.x + r.w) * z, canvas_org.y + float(r.y + r.h) * z);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (v.drawable) {
        // Drawable but without a texture at the moment: nothing is drawn, and it is not reported
        // as a failure.
        if (!v.texture) return;
        ImVec2 uv0(v.uv0[0], v.uv0[1]), uv1(v.uv1[0], v.uv1[1]);
        // Swapping the texture edges mirrors the picture inside its rectangle; the rectangle
        // itself comes from cel_rect and is not touched.
        if (cel.flip_h) std::swap(uv0.x, uv1.x);
        if (cel.flip_v) std::swap(uv0.y, uv1.y);
        dl->AddImage(tex_id(v.texture), a, b, uv0, uv1, colour);
        return;
    }
    // Keeps the first reason of the frame, which ui_canvas clears before drawing and prints
    // afterwards. The "?" stands in for an empty reason, as an empty string would suppress the
    // note.
    if (canvas_reason.empty()) canvas_reason = v.reason.empty() ? "?" : v.reason;
    // The lines fade with the requested colour, so a failed image in an onion skin is fainter too:
    // alpha 255 gives 229.
    ImU32 const line = IM_COL32(230, 70, 170, int(0.9f * float(alpha_of_col(colour))));
    dl->AddRectFilled(a, b, IM_COL32(230, 70, 170, 40));
    dl->AddRect(a, b, line, 0, 0, 1);
    dl->AddLine(a, b, line, 1);
    dl->AddLine(ImVec2(b.x, a.y), ImVec2(a.x, b.y), line, 1);
}

// Draws the visible tracks as they stand at tick t, from track 0 upwards, so later tracks cover
// earlier ones. The searches for the sprite under the mouse walk the other way for that reason.
void App::draw_tracks_at(int t, ImU32 colour, bool only_selected) {
    Animation* a = cur_anim();
    if (!a || sel_dir < 0 || size_t(sel_dir) >= a->cels.size()) return;
    auto const& lists = a->cels[size_t(sel_dir)];
    for (size_t k = 0; k < std::min(lists.size(), a->tracks.size()); ++k) {
        if (a->tracks[k].hidden) continue;
        if (only_selected && int(k) != sel_track) continue;
        // Negative when the track has no cel at this tick.
        int const i = track_cel_at(int(k), t, nullptr);
        if (i >= 0) draw_canvas_cel(lists[k][size_t(i)], colour);
    }
}

// Takes a frame dropped from the game frames tab. The code packs a palette as kind * 4 + index: 6
// is kind 1, index 2, and the highest, 8, is kind 2, index 0. Other codes are ignored.
void App::drop_rom_frame(int frame, int code) {
    if (code < 0 || code > 8) return;
    RomPalette pal;
    pal.kind = u8(code / 4);
    pal.index = code % 4;
    // As a double-click in the game frames tab: the lock is tested first, and a new image is
    // one undo step together with its cel.
    add_rom_frame(u16(frame & 0xFFFF), pal);
}

// Lays out and draws the canvas for one frame. The order matters: toolbar, size, fit, wheel and
// pan settle where the origin is, then everything is drawn from back to front, then canvas_tools
// handles the mouse, and the notes go on top.
void App::ui_canvas() {
    ui_canvas_toolbar();
    refresh_issues();  // the kept timing the drawing reads follows the last edit
    float const u = unit();
    ImVec2 const p0 = ImGui::GetCursorScreenPos();
    canvas_bar_h = p0.y - ImGui::GetWindowPos().y;
    ImVec2 avail = ImGui::GetContentRegionAvail();
    // A minimum size, since ImGui does not accept an invisible button of zero width or height.
    avail.x = std::max(avail.x, 50.0f);
    avail.y = std::max(avail.y, 50.0f);
    ImVec2 const p1(p0.x + avail.x, p0.y + avail.y);
    // Done before anything is placed, so the new zoom and pan already apply to this frame.
    if (fit_request) {
        fit_view(avail.x, avail.y);
        fit_request = false;
    }

    // Takes all three mouse buttons, so a drag with any of them belongs to the canvas and does not
    // move the window.
    ImGui::InvisibleButton("##canvas", avail,
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    bool const hovered = ImGui::IsItemHovered();
    // Stays true while the button is held, even outside the canvas. The tools start an action on
    // hovered and carry it on with active, so a drag may leave the canvas.
    bool const active = ImGui::IsItemActive();
    note_item("canvas/view");

    // Attaches to the last item submitted, so it has to follow the invisible button before another
    // widget is added.
    if (ImGui::BeginDragDropTarget()) {
        if (ImGui::AcceptDragDropPayload("ANIM_IMAGES")) {
            if (!drag_images.empty()) add_images_to_track(drag_images, -1);
        } else if (ImGuiPayload const* pl = ImGui::AcceptDragDropPayload("ANIM_ROMFRAME")) {
            // The payload is two 32-bit numbers, the frame and the palette code. It is copied out
            // because its bytes need not be aligned for an s32; a shorter one is ignored.
            if (pl->DataSize >= 8) {
                s32 v[2];
                std::memcpy(v, pl->Data, 8);
                drop_rom_frame(v[0], v[1]);
            }
        }
        ImGui::EndDragDropTarget();
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Each way out below needs its own PopClipRect, the early return without an animation
    // included. dashed() also reads this rectangle.
    dl->PushClipRect(p0, p1, true);
    ImGuiIO& io = ImGui::GetIO();
    ImVec2 const c(std::floor((p0.x + p1.x) / 2), std::floor((p0.y + p1.y) / 2));
    // Whole screen pixels keep the sprites' edges sharp. It has to run again after each change to
    // the pan or the zoom, or the drawing would lag behind.
    auto place_origin = [&] { canvas_org = ImVec2(std::floor(c.x + pan_x), std::floor(c.y + pan_y)); };
    place_origin();

    if (hovered && io.MouseWheel != 0) {
        int const nz = zoom_step(zoom, io.MouseWheel > 0 ? 1 : -1);
        if (nz != zoom) {
            ImVec2 const m = io.MousePos;
            // Moves the origin so that the animation pixel under the mouse stays there. If the
            // mouse is 100 pixels right of the origin and the zoom doubles, the origin must end up
            // 200 pixels to its left.
            pan_x = m.x - (m.x - canvas_org.x) / float(zoom) * float(nz) - c.x;
            pan_y = m.y - (m.y - canvas_org.y) / float(zoom) * float(nz) - c.y;
            zoom = nz;
            place_origin();
        }
    }
    // A pan starts over the canvas but lasts until both buttons are up, wherever the mouse goes.
    if (hovered && (ImGui::IsMouseClicked(ImGuiMouseButton_Middle) || (space_down && ImGui::IsMouseClicked(ImGuiMouseButton_Left))))
        panning = true;
    if (panning) {
        pan_x += io.MouseDelta.x;
        pan_y += io.MouseDelta.y;
        if (space_down) space_used = true;
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Middle) && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) panning = false;
        place_origin();
    }

    ImU32 const bgc = ImGui::ColorConvertFloat4ToU32(ImVec4(bg[0], bg[1], bg[2], bg[3]));
    if (checker) {
        // A slightly lighter shade of the background, each channel raised by 0.06 and held at 1.
        ImU32 const bg2 = ImGui::ColorConvertFloat4ToU32(
            ImVec4(std::min(bg[0] + 0.06f, 1.0f), std::min(bg[1] + 0.06f, 1.0f), std::min(bg[2] + 0.06f, 1.0f), 1.0f));
        // The cell size follows the interface scale and not the zoom, so the background looks the
        // same at each zoom.
        draw_canvas_checker(dl, p0, p1, int(std::floor(10 * u)), bgc, bg2);
    } else {
        dl->AddRectFilled(p0, p1, bgc);
    }
    // Taken after the last possible place_origin; everything drawn below relies on this position.
    ImVec2 const o = canvas_org;
    if (ground) dl->AddLine(ImVec2(p0.x, o.y), ImVec2(p1.x, o.y), IM_COL32(110, 200, 120, 130), 1);

    Animation* a = cur_anim();
    if (!a) {
        char const* text = project.animations.empty()
                               ? "No animation yet: make one (+ New), drop PNG files here, or import from the game (Ctrl+R)"
                               : "Select an animation on the left";
        ImVec2 const ts = ImGui::CalcTextSize(text);
        outlined(dl, ImVec2(c.x - ts.x / 2, c.y - ts.y / 2), IM_COL32(230, 230, 230, 255), text);
        dl->PopClipRect();
        return;
    }
    // Both are results of this frame: the drawing below fills them in, and the notes at the end
    // show them.
    canvas_reason.clear();
    marks_left_out = 0;
    int const t = int(tick);
    float const z = float(zoom);
    std::vector<Cel>* cels = cur_cels();
    auto const& lists = a->cels[size_t(sel_dir)];
    int const idx = cels ? track_cel_at(sel_track, t, nullptr) : -1;

    if (onion && idx >= 0 && cels) {
        int const al = int(255 * onion_alpha);
        // Draws the tracks as they were at the start of cel k of the selected track, which lies d
        // places from the current one.
        auto ghost = [&](int k, int d, ImU32 tint) {
            // Fades with the distance. At opacity 0.5 al is 127, giving alpha 127, 84 and 42 for
            // distances 1, 2 and 3.
            int const alpha = ((4 - d) * al) / 3;
            ImU32 const col = with_alpha(onion_tint ? tint : IM_COL32_WHITE, alpha);
            draw_tracks_at(track_cel_start(sel_track, k), col, onion_track_only);
        };
        // The farthest cel is drawn first here and in the loop below, so the nearest lies on top.
        // All of them come before the current frame and therefore lie behind it.
        for (int k = idx - onion_prev; k <= idx - 1; ++k)
            if (k >= 0) ghost(k, idx - k, IM_COL32(255, 120, 110, 255));
        for (int k = idx + onion_next; k >= idx + 1; --k)
            if (k < int(cels->size())) ghost(k, k - idx, IM_COL32(110, 170, 255, 255));
    }

    // The same walk as in draw_tracks_at, repeated here because the colour depends on the track.
    if (dim_others) {
        for (size_t k = 0; k < std::min(lists.size(), a->tracks.size()); ++k) {
            if (a->tracks[k].hidden) continue;
            int const i = track_cel_at(int(k), t, nullptr);
            if (i >= 0) draw_canvas_cel(lists[k][size_t(i)], int(k) == sel_track ? IM_COL32_WHITE : IM_COL32(255, 255, 255, 90));
        }
    } else {
        draw_tracks_at(t, IM_COL32_WHITE, false);
    }

    if (grid && zoom >= 6) {
        ImU32 const gc = IM_COL32(0, 0, 0, zoom >= 10 ? 60 : 40);
        // The first pixel boundary at or right of the canvas edge, counted from the origin. With
        // the origin at 105, zoom 8 and the edge at 50, ceil(-6.875) is -6 and the first line is
        // at 57.
        float x = o.x + std::ceil((p0.x - o.x) / z) * z;
        for (; x < p1.x; x += z) dl->AddLine(ImVec2(x, p0.y), ImVec2(x, p1.y), gc, 1);
        float y = o.y + std::ceil((p0.y - o.y) / z) * z;
        for (; y < p1.y; y += z) dl->AddLine(ImVec2(p0.x, y), ImVec2(p1.x, y), gc, 1);
    }

    auto scr = [&](float x, float y) { return ImVec2(o.x + x * z, o.y + y * z); };
    Cel* cc = cur_cel();
    // True when the selected cel is the one on screen: at the playhead, on a track that is not
    // hidden. The outline, boxes and points depend on it, and canvas_tools refuses new points and
    // boxes without it.
    bool const shown = cc && idx == sel_cel && size_t(sel_track) < a->tracks.size() && !a->tracks[size_t(sel_track)].hidden;
    if (shown && cc->image != 0) {
        ImageView const v = image_view(cc->image);
        Rect const r = cel_rect(*cc, v.w, v.h, v.pivot_x, v.pivot_y);
        dl->AddRect(scr(float(r.x), float(r.y)), scr(float(r.x + r.w), float(r.y + r.h)), IM_COL32(255, 210, 70, 150), 0, 0, 1);
    }

    if (issues) {
        // The start of the frame showing at t (every track, hidden ones too).
        int f = 0;
        if (AlignmentCheck const* kept = kept_timing()) {
            // Never below 0, so f is a valid tick even if no frame is found. The fallback below
            // finds the same thing by taking the latest start that is not after t.
            f = std::max(kept->frame_at(sel_dir, t), 0);
        } else {
            for (int s : frame_starts(*a, sel_dir, true))
                if (s <= t) f = std::max(f, s);
        }
        // The rectangle around the visible pixels of a track's cel at a given tick, in animation
        // pixels. Returns false and leaves out alone when there is no cel, no image or nothing
        // visible.
        auto bounds_at = [&](int track, int at, Rect& out) {
            if (track < 0 || size_t(track) >= lists.size()) return false;
            int const i = track_cel_at(track, at, nullptr);
            if (i < 0) return false;
            Cel const& cel = lists[size_t(track)][size_t(i)];
            if (cel.image == 0) return false;
            ImageInfo const info = image_info(cel.image);
            if (!info.ok || info.bounds.w <= 0 || info.bounds.h <= 0) return false;
            Rect const r = cel_rect(cel, info.w, info.h, info.pivot_x, info.pivot_y);
            int bx = info.bounds.x, by = info.bounds.y;
            // A mirrored image has its margins exchanged: in one 32 wide, bounds at x = 4 with
            // width 10 move to 32 - 4 - 10 = 18.
            if (cel.flip_h) bx = info.w - bx - info.bounds.w;
            if (cel.flip_v) by = info.h - by - info.bounds.h;
            out = Rect{r.x + bx, r.y + by, info.bounds.w, info.bounds.h};
            return true;
        };
        float const lh = ImGui::GetTextLineHeight();
        // The findings at the shown frame, as many as the inspector lists; the rest are counted.
        u64 at_frame = 0;
        // at_frame receives the full number of findings, from which the count of unmarked ones is
        // taken.
        std::span<AlignMark const> const marks = issues_at(sel_dir, f, &at_frame);
        size_t const marked = std::min(marks.size(), size_t(LISTED_ISSUES));
        marks_left_out = int(std::min<u64>(at_frame - marked, INT_MAX));
        for (size_t k = 0; k < marked; ++k) {
            AlignMark const& is = marks[k];
            int const g = is.other_tick;
            std::string const name =
                size_t(is.other_track) < a->tracks.size() ? a->tracks[size_t(is.other_track)].name : std::string();
            char label[200];
            Rect r;
            // Solid red shows where the other track is now; the dashed yellow frame below shows
            // the same track at the tick named by the finding. One label goes above its frame and
            // one below, so they stay apart when the frames nearly coincide.
            if (bounds_at(is.other_track, t, r)) {
                ImVec2 const ba = scr(float(r.x), float(r.y)), bb = scr(float(r.x + r.w), float(r.y + r.h));
                dl->AddRect(ba, bb, IM_COL32(255, 70, 60, 230), 0, 0, 2);
                std::snprintf(label, sizeof label, "%s now: does not match", name.c_str());
                outlined(dl, ImVec2(ba.x, ba.y - lh - 2), IM_COL32(255, 110, 90, 255), label);
            }
            if (bounds_at(is.other_track, g, r)) {
                ImVec2 const ba = scr(float(r.x), float(r.y)), bb = scr(float(r.x + r.w), float(r.y + r.h));
                ImU32 const yc = IM_COL32(255, 200, 40, 255);
                dashed(dl, ba, ImVec2(bb.x, ba.y), yc, 1.5f);
                dashed(dl, ImVec2(bb.x, ba.y), bb, yc, 1.5f);
                dashed(dl, bb, ImVec2(ba.x, bb.y), yc, 1.5f);
                dashed(dl, ImVec2(ba.x, bb.y), ba, yc, 1.5f);
                std::snprintf(label, sizeof label, "%s at tick %d", name.c_str(), g);
                outlined(dl, ImVec2(ba.x, bb.y + 2), yc, label);
            }
        }
    }

    // Half the side of a corner handle. canvas_tools works out the same value for its hit test, so
    // the two must be changed together.
    float const hs = std::max(3.0f, 4 * u);
    if (shown) {
        if (boxes || tool == Tool::boxes) {
            for (size_t i = 0; i < cc->boxes.size(); ++i) {
                Box const& b = cc->boxes[i];
                bool const sel = tool == Tool::boxes && int(i) == sel_box;
                ImVec2 const ba = scr(float(b.x), float(b.y)), bb = scr(float(b.x + b.w), float(b.y + b.h));
                dl->AddRectFilled(ba, bb, box_colour(b.name, sel ? 60 : 30));
                dl->AddRect(ba, bb, box_colour(b.name, 230), 0, 0, sel ? 2.0f : 1.0f);
                outlined(dl, ImVec2(ba.x + 2, ba.y + 1), box_colour(b.name, 255), b.name.c_str());
                if (sel)
                    for (ImVec2 k : {ba, ImVec2(bb.x, ba.y), bb, ImVec2(ba.x, bb.y)})
                        dl->AddRectFilled(ImVec2(k.x - hs, k.y - hs), ImVec2(k.x + hs, k.y + hs), IM_COL32(255, 255, 255, 230));
            }
        }
        if (points || tool == Tool::points) {
            float const lh = ImGui::GetTextLineHeight();
            for (size_t i = 0; i < cc->points.size(); ++i) {
                Point const& pt = cc->points[i];
                bool const sel = tool == Tool::points && int(i) == sel_point;
                ImU32 const col = sel ? IM_COL32(255, 220, 60, 255) : IM_COL32(120, 230, 255, 255);
                float const r = (sel ? 1.6f : 1.2f) * hs;
                // The half pixel puts the mark in the middle of its animation pixel; canvas_tools
                // measures the distance to the same spot.
                ImVec2 const q = scr(float(pt.x) + 0.5f, float(pt.y) + 0.5f);
                dl->AddCircle(q, r, col, 0, 2);
                dl->AddLine(ImVec2(q.x - 1.6f * r, q.y), ImVec2(q.x + 1.6f * r, q.y), col, 1);
                dl->AddLine(ImVec2(q.x, q.y - 1.6f * r), ImVec2(q.x, q.y + 1.6f * r), col, 1);
                outlined(dl, ImVec2(q.x + r + 3, q.y - lh), col, pt.name.c_str());
            }
        }
    }

    if (origin) {
        float const L = 10 * u;
        // A thick black cross first, then a thin white one over it, so that it shows on light and
        // dark sprites alike.
        for (int pass = 0; pass < 2; ++pass) {
            ImU32 const col = pass ? IM_COL32(255, 255, 255, 230) : IM_COL32(0, 0, 0, 200);
            float const th = pass ? 1.0f : 3.0f;
            dl->AddLine(ImVec2(o.x - L, o.y), ImVec2(o.x + L + 1, o.y), col, th);
            dl->AddLine(ImVec2(o.x, o.y - L), ImVec2(o.x, o.y + L + 1), col, th);
        }
    }

    // Floor and not a cast, so positions left of or above the origin round away from it: -0.5 is
    // pixel -1, not 0.
    cursor_pos = ImVec2(std::floor((io.MousePos.x - o.x) / z), std::floor((io.MousePos.y - o.y) / z));
    cursor_valid = hovered;
    cursor_colour_valid = false;
    if (hovered) {
        int const ax = canvas_coord(cursor_pos.x), ay = canvas_coord(cursor_pos.y);
        // From the top track down, ending at the first visible pixel, so the colour found is the
        // one the user sees. The decrement inside the test lets the unsigned counter reach track 0
        // without wrapping.
        for (size_t k = std::min(lists.size(), a->tracks.size()); k-- > 0 && !cursor_colour_valid;) {
            if (a->tracks[k].hidden) continue;
            int const i = track_cel_at(int(k), t, nullptr);
            if (i < 0) continue;
            Cel const& cel = lists[k][size_t(i)];
            Image const* im = cel.image ? project.image(cel.image) : nullptr;
            if (!im) continue;
            Rgba const* pix = nullptr;
            int w = 0, h = 0, offx = 0, offy = 0;
            if (im->kind == 1) {
                RomTex& rt = rom_render(im->rom, im->palette);
                if (!rt.ok) continue;
                pix = &rt.pixels;
                w = rt.pixels.w, h = rt.pixels.h;
            } else {
                PngFile& pf = png_file(im->png, true);
                if (!pf.loaded) continue;
                pix = &pf.pixels;
                // An image can be a part of a larger file: w and h are then those of the part, and
                // the offset leads to its place in the file's pixels.
                if (im->has_rect) {
                    w = im->rect.w, h = im->rect.h, offx = im->rect.x, offy = im->rect.y;
                } else {
                    w = pf.pixels.w, h = pf.pixels.h;
                }
            }
            int ix = 0, iy = 0;
            if (!cel_pixel(cel, w, h, im->pivot_x, im->pivot_y, ax, ay, ix, iy)) continue;
            ix += offx, iy += offy;
            // A stored rectangle can reach past the pixels that were loaded, so the final position
            // is tested against the real size before it is used as an index.
            if (ix < 0 || iy < 0 || ix >= pix->w || iy >= pix->h) continue;
            u32 const v = pix->pixels[size_t(iy) * size_t(pix->w) + size_t(ix)];
            // A fully transparent pixel does not count; the search goes on with the track beneath.
            if ((v >> 24) == 0) continue;
            cursor_colour = v;
            cursor_colour_valid = true;
        }
    }
    // Runs after the frame has been queued for drawing, so the brush outline lies on top of it and
    // an edit to the animation shows from the next frame on.
    canvas_tools(hovered, active, shown);

    if (cels && cels->empty() && a->empty()) {
        char const* text = "Empty animation: drag images from the Images or Game frames tab into the timeline below (or here)";
        ImVec2 const ts = ImGui::CalcTextSize(text);
        outlined(dl, ImVec2(c.x - ts.x / 2, p1.y - 2.5f * ts.y), IM_COL32(235, 235, 235, 255), text);
    }
    float note_y = p0.y + 6 * u;
    if (!canvas_reason.empty()) {
        std::string const text = "Some images cannot be shown: " + canvas_reason;
        outlined(dl, ImVec2(p0.x + 8 * u, note_y), IM_COL32(255, 150, 120, 255), text.c_str());
        // Moves the next note down a line, so the two messages do not cover each other.
        note_y += ImGui::GetTextLineHeightWithSpacing();
    }
    if (marks_left_out > 0) {
        char text[160];
        std::snprintf(text, sizeof text, "%d more place(s) at this frame where the tracks do not match are not marked",
                      marks_left_out);
        outlined(dl, ImVec2(p0.x + 8 * u, note_y), IM_COL32(255, 200, 40, 255), text);
        ImVec2 const ts = ImGui::CalcTextSize(text);
        ui_items["canvas/marks_left_out"] = {p0.x + 8 * u, note_y, p0.x + 8 * u + ts.x, note_y + ts.y};
    }
    // The animation, direction and tick in the longest of these forms that fits the canvas.
    std::string const dir = direction_label(sel_dir, int(a->cels.size()));
    int const length = anim_length(sel_dir);
    char info[3][256];
    // A long animation name is cut at the buffer's end.
    std::snprintf(info[0], sizeof info[0], "%s   direction %s   tick %d / %d", a->name.c_str(), dir.c_str(), t, length);
    std::snprintf(info[1], sizeof info[1], "direction %s   tick %d / %d", dir.c_str(), t, length);
    std::snprintf(info[2], sizeof info[2], "tick %d / %d", t, length);
    // The margin of 8 units on both sides is taken off the width. The shortest form is used even
    // if it does not fit either.
    int k = 0;
    while (k < 2 && ImGui::CalcTextSize(info[k]).x > p1.x - p0.x - 16 * u) ++k;
    ImVec2 const ts = ImGui::CalcTextSize(info[k]);
    ImVec2 const at(p1.x - 8 * u - ts.x, p1.y - 6 * u - ts.y);
    outlined(dl, at, IM_COL32(220, 220, 220, 200), info[k]);
    ui_items["canvas/info"] = {at.x, at.y, at.x + ts.x, at.y + ts.y};
    ui_clips["canvas/info"] = {p0.x, p0.y, p1.x, p1.y};
    dl->PopClipRect();
}

// Turns mouse input into edits for the current tool. drag_mode carries a drag from frame to frame:
// 0 none, 1 cels, 2 a point, 3 a whole box, 4 a box corner, 5 a box not yet begun, 6 a stroke, 7
// an erasing stroke with the right button. A press over the canvas sets it, and releasing the
// button clears it.
void App::canvas_tools(bool hovered, bool active, bool shown) {
    ImGuiIO& io = ImGui::GetIO();
    float const u = unit();
    float const z = float(zoom);
    ImVec2 const o = canvas_org;
    float const hs = std::max(3.0f, 4 * u);
    int const px = canvas_coord(cursor_pos.x), py = canvas_coord(cursor_pos.y);
    int const t = int(tick);
    // With Space held or a pan running, the left button moves the view and must not edit as well.
    bool const lclick = ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !space_down && !panning;
    bool const rclick = ImGui::IsMouseClicked(ImGuiMouseButton_Right) && !space_down;
    bool const ldown = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    bool const rdown = ImGui::IsMouseDown(ImGuiMouseButton_Right);
    Animation* a = cur_anim();
    if (!a) return;
    u64 const key = canvas_key(sel_anim, sel_dir);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    auto scr = [&](float x, float y) { return ImVec2(o.x + x * z, o.y + y * z); };

    bool const painting = tool == Tool::pencil || tool == Tool::eraser || tool == Tool::fill || tool == Tool::eyedropper;
    if (painting) {
        bool acted = false;
        if (hovered) {
            if (tool == Tool::pencil || tool == Tool::eraser) {
                // The brush's top left pixel. Integer division cuts towards zero, so sizes 1 and 2
                // start at the cursor and sizes 3 and 4 one pixel before it; even sizes reach
                // further right and down.
                int const x0 = px + (1 - brush) / 2, y0 = py + (1 - brush) / 2;
                ImVec2 const ba = scr(float(x0), float(y0)), bb = scr(float(x0 + brush), float(y0 + brush));
                dl->AddRect(ba, bb, IM_COL32(255, 255, 255, 200), 0, 0, 1);
                dl->AddRect(ImVec2(ba.x - 1, ba.y - 1), ImVec2(bb.x + 1, bb.y + 1), IM_COL32(0, 0, 0, 160), 0, 0, 1);
            } else {
                dl->AddRect(scr(float(px), float(py)), scr(float(px + 1), float(py + 1)), IM_COL32(255, 255, 255, 220), 0, 0, 1);
            }
            if (tool == Tool::eyedropper || (tool == Tool::pencil && io.KeyAlt)) {
                if (lclick) pick_at(px, py);
                return;
            }
            if (tool == Tool::fill) {
                if (lclick) fill_at(px, py, false);
                if (rclick) fill_at(px, py, true);
                return;
            }
            if (tool == Tool::pencil && (lclick || rclick)) {
                if (rclick) {
                    // The eraser is set as the tool just for this call, so a right press erases
                    // while the pencil stays selected. Mode 7 repeats the exchange for the rest of
                    // the stroke.
                    tool = Tool::eraser;
                    paint_at(px, py, true);
                    tool = Tool::pencil;
                    drag_mode = 7;
                } else {
                    paint_at(px, py, true);
                    drag_mode = 6;
                }
                acted = true;
            } else if (tool == Tool::eraser && lclick) {
                paint_at(px, py, true);
                drag_mode = rclick ? 7 : 6;
                acted = true;
            }
        }
        // The press has already painted, so the same position is not painted a second time as a
        // continued stroke.
        if (acted) return;
        if (tool == Tool::pencil && io.KeyAlt) return;
        if (tool == Tool::pencil || tool == Tool::eraser) {
            // Depends on active and not on hovered, so a stroke goes on when the mouse leaves the
            // canvas and comes back.
            if (stroke_active && active && (ldown || rdown)) {
                Tool const keep = tool;
                if (drag_mode == 7) tool = Tool::eraser;
                paint_at(px, py, false);
                tool = keep;
            } else if (!ldown && !rdown) {
                stroke_active = false;
                // Clears just the two stroke modes and leaves those of the other tools alone.
                if (drag_mode > 5) drag_mode = 0;
            }
        }
        return;
    }

    Cel* cc = cur_cel();
    std::vector<Cel>* cels = cur_cels();
    if (tool == Tool::move) {
        if (hovered && lclick) {
            auto const& lists = a->cels[size_t(sel_dir)];
            int hit_track = -1, hit_cel = -1;
            // The selected cel gets the click first, anywhere in its rectangle, even on a
            // transparent pixel or beneath another track, so it can be dragged without hunting for
            // a visible pixel.
            if (shown && cc && cc->image) {
                ImageView const v = image_view(cc->image);
                Rect const r = cel_rect(*cc, v.w, v.h, v.pivot_x, v.pivot_y);
                if (px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h) hit_track = sel_track, hit_cel = sel_cel;
            }
            if (hit_track < 0) {
                // Otherwise the topmost sprite with a visible pixel under the mouse is taken;
                // hidden and locked tracks are passed over.
                for (size_t k = std::min(lists.size(), a->tracks.size()); k-- > 0 && hit_track < 0;) {
                    if (a->tracks[k].hidden || a->tracks[k].locked) continue;
                    int const i = cel_at(lists[k], t, nullptr);
                    if (i < 0 || lists[k][size_t(i)].image == 0) continue;
                    Cel const& cel = lists[k][size_t(i)];
                    Rgba img;
                    int ppx = 0, ppy = 0, ix = 0, iy = 0;
                    if (!image_pixels(cel.image, img, ppx, ppy)) continue;
                    if (!cel_pixel(cel, img.w, img.h, ppx, ppy, px, py, ix, iy)) continue;
                    if ((img.get(ix, iy) >> 24) == 0) continue;
                    hit_track = int(k), hit_cel = i;
                }
            }
            // A press on a cel that is already part of the selection leaves the selection as it
            // is, so several cels can be dragged together.
            if (hit_track >= 0 && !(hit_track == sel_track && sel_cels.count(hit_cel))) {
                // Restored after select_cel, so that picking a sprite on the canvas does not move
                // the playhead.
                double const keep = tick;
                sel_track = hit_track;
                select_cel(hit_cel, false, false);
                tick = keep;
            }
            cc = cur_cel();
            cels = cur_cels();
            if (cc) {
                if (track_locked()) {
                    set_status("The track is locked (unlock it in the timeline)", true);
                } else if (cels && cel_at(*cels, t, nullptr) == sel_cel) {
                    drag_mode = 1;
                    drag_start_x = px, drag_start_y = py;
                    // The starting offsets, in the order of sel_cels with invalid entries left
                    // out. The loops below skip the same entries and count with n, which keeps
                    // each cel matched to its own origin.
                    drag_origins.clear();
                    for (int i : sel_cels)
                        if (i >= 0 && size_t(i) < cels->size())
                            drag_origins.emplace_back((*cels)[size_t(i)].x, (*cels)[size_t(i)].y);
                }
            }
        }
        if (drag_mode == 1) {
            if (active && ldown) {
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
                int dx = px - drag_start_x, dy = py - drag_start_y;
                // Shift holds the move to the axis with the longer distance; at a tie the vertical
                // one stays.
                if (io.KeyShift) {
                    if (std::abs(dy) < std::abs(dx)) dy = 0;
                    else dx = 0;
                }
                if (cels) {
                    // Looks for a real difference first, so holding the mouse still does not
                    // record an edit in each frame. Targets are counted from the start of the
                    // drag, so a cel stopped at the coordinate limit follows correctly when the
                    // mouse comes back.
                    bool change = false;
                    size_t n = 0;
                    for (int i : sel_cels) {
                        if (i < 0 || size_t(i) >= cels->size() || n >= drag_origins.size()) continue;
                        Cel const& cel = (*cels)[size_t(i)];
                        if (cel.x != clamp_coord(s64(drag_origins[n].first) + dx) ||
                            cel.y != clamp_coord(s64(drag_origins[n].second) + dy))
                            change = true;
                        ++n;
                    }
                    if (change) {
                        // The key is the same throughout a drag of this selection, whereas adding
                        // a point or box passes 0. The list is fetched again afterwards, and the
                        // offsets are written through the new pointer.
                        edit_anim("Move cel", key ^ 0x63616E67, -1);
                        cels = cur_cels();
                        n = 0;
                        for (int i : sel_cels) {
                            if (i < 0 || size_t(i) >= cels->size() || n >= drag_origins.size()) continue;
                            (*cels)[size_t(i)].x = clamp_coord(s64(drag_origins[n].first) + dx);
                            (*cels)[size_t(i)].y = clamp_coord(s64(drag_origins[n].second) + dy);
                            ++n;
                        }
                        if (Cel* c = cur_cel()) set_status("Offset " + std::to_string(c->x) + ", " + std::to_string(c->y));
                    }
                }
            }
            if (!ldown) drag_mode = 0;
        }
        return;
    }

    if (tool == Tool::points) {
        if (hovered && lclick) {
            if (!shown || !cc) {
                set_status("Select a cel (at the playhead) to give it points", true);
            } else if (track_locked()) {
                set_status("The track is locked", true);
            } else {
                int best = -1;
                // The catching radius is in screen pixels, so points are equally easy to grab at
                // each zoom. The nearest one inside it wins.
                float bestd = 8 * u;
                for (size_t i = 0; i < cc->points.size(); ++i) {
                    ImVec2 const q = scr(float(cc->points[i].x) + 0.5f, float(cc->points[i].y) + 0.5f);
                    float const d = std::hypot(io.MousePos.x - q.x, io.MousePos.y - q.y);
                    if (d < bestd) best = int(i), bestd = d;
                }
                if (best < 0) {
                    edit_anim("Add point", 0, -1);
                    cc = cur_cel();
                    // Counts up from the number of points plus one until the name is free: with
                    // "point 1" and "point 3" present, "point 3" is taken and the new one becomes
                    // "point 4".
                    int n = int(cc->points.size()) + 1;
                    auto used = [&](std::string const& nm) {
                        return std::any_of(cc->points.begin(), cc->points.end(), [&](Point const& p) { return p.name == nm; });
                    };
                    while (used("point " + std::to_string(n))) ++n;
                    std::string const name = "point " + std::to_string(n);
                    cc->points.push_back(Point{name, px, py});
                    best = int(cc->points.size()) - 1;
                    set_status("Added \"" + name + "\": rename it in the inspector on the right");
                }
                // A point just added is selected and held like an existing one, so it can be
                // placed exactly in the same movement.
                sel_point = best;
                drag_mode = 2;
                drag_start_x = px, drag_start_y = py;
                drag_origins.assign(1, {cc->points[size_t(best)].x, cc->points[size_t(best)].y});
            }
        }
        if (drag_mode == 2) {
            cc = cur_cel();
            if (active && ldown && cc && sel_point >= 0 && size_t(sel_point) < cc->points.size() && !drag_origins.empty()) {
                // Moves by the distance dragged and does not jump to the mouse: a point at 10
                // grabbed at 12 stands at 13 when the mouse is at 15.
                int const nx = clamp_coord(s64(drag_origins[0].first) + px - drag_start_x);
                int const ny = clamp_coord(s64(drag_origins[0].second) + py - drag_start_y);
                Point const& p = cc->points[size_t(sel_point)];
                if (p.x != nx || p.y != ny) {
                    edit_anim("Move point", key ^ 0x63616E54, -1);
                    // Fetched again after edit_anim, so the new position goes into the current
                    // cel.
                    cc = cur_cel();
                    cc->points[size_t(sel_point)].x = nx;
                    cc->points[size_t(sel_point)].y = ny;
                }
            }
            if (!ldown) drag_mode = 0;
        }
        return;
    }

    if (tool == Tool::boxes) {
        if (hovered && lclick) {
            if (!shown || !cc) {
                set_status("Select a cel (at the playhead) to give it boxes", true);
            } else if (track_locked()) {
                set_status("The track is locked", true);
            } else {
                drag_mode = 0;
                bool const valid = sel_box >= 0 && size_t(sel_box) < cc->boxes.size();
                // The corners of the selected box are tried before any box's inside, so a handle
                // can be grabbed where it overlaps another box. Indices run clockwise from the top
                // left. There is no break, so on a tiny box with overlapping handles the highest
                // index wins.
                if (valid) {
                    Box const& b = cc->boxes[size_t(sel_box)];
                    ImVec2 const ba = scr(float(b.x), float(b.y)), bb = scr(float(b.x + b.w), float(b.y + b.h));
                    ImVec2 const corners[4] = {ba, ImVec2(bb.x, ba.y), bb, ImVec2(ba.x, bb.y)};
                    for (int k = 0; k < 4; ++k)
                        if (std::fabs(io.MousePos.x - corners[k].x) <= hs + 2 && std::fabs(io.MousePos.y - corners[k].y) <= hs + 2) {
                            drag_mode = 4;
                            drag_index = k;
                        }
                }
                if (drag_mode == 0) {
                    // Last box first, because later boxes are drawn over earlier ones.
                    for (size_t i = cc->boxes.size(); i-- > 0;) {
                        Box const& b = cc->boxes[i];
                        if (px >= b.x && px < b.x + b.w && py >= b.y && py < b.y + b.h) {
                            sel_box = int(i);
                            drag_mode = 3;
                            break;
                        }
                    }
                }
                if (drag_mode == 0) {
                    // A press on empty space just waits: the box is created once the mouse has
                    // moved a pixel, so a plain click clears the selection and adds nothing.
                    drag_mode = 5;
                    sel_box = -1;
                }
                drag_start_x = px, drag_start_y = py;
                drag_origins.clear();
                if (sel_box >= 0 && size_t(sel_box) < cc->boxes.size()) {
                    Box const& b = cc->boxes[size_t(sel_box)];
                    // Two pairs: the corner, then the size. The resizing below tests for both
                    // before it reads them.
                    drag_origins = {{b.x, b.y}, {b.w, b.h}};
                }
            }
        }
        if (drag_mode >= 3 && drag_mode <= 5) {
            cc = cur_cel();
            if (active && ldown && cc) {
                int const dx = px - drag_start_x, dy = py - drag_start_y;
                if (drag_mode == 5 && (dx != 0 || dy != 0)) {
                    edit_anim("Add box", 0, -1);
                    cc = cur_cel();
                    // The first box of a cel is named "hit", which box_colour shows in red.
                    std::string const name = cc->boxes.empty() ? "hit" : "box " + std::to_string(cc->boxes.size() + 1);
                    cc->boxes.push_back(Box{name, drag_start_x, drag_start_y, 1, 1});
                    sel_box = int(cc->boxes.size()) - 1;
                    drag_origins = {{drag_start_x, drag_start_y}, {1, 1}};
                    // From here on the new box is resized by its bottom right corner, starting
                    // with the code just below in the same frame. Pressed at x = 10 and dragged to
                    // 15 it becomes 6 wide, so both end pixels are inside.
                    drag_mode = 4;
                    drag_index = 2;
                }
                if ((drag_mode == 3 || drag_mode == 4) && sel_box >= 0 && size_t(sel_box) < cc->boxes.size() &&
                    drag_origins.size() == 2) {
                    s64 const x0 = drag_origins[0].first, y0 = drag_origins[0].second;
                    s64 const w0 = drag_origins[1].first, h0 = drag_origins[1].second;
                    Box nb = cc->boxes[size_t(sel_box)];
                    // Kept inside the reader's ranges: the corner within the coordinates, the
                    // size at most the limit.
                    if (drag_mode == 3) {
                        nb.x = clamp_coord(x0 + dx), nb.y = clamp_coord(y0 + dy), nb.w = int(w0), nb.h = int(h0);
                    } else {
                        // The grabbed corner moves two edges and the opposite two stay. An edge
                        // stops one pixel short of its opposite, so a box cannot turn inside out:
                        // with x = 10 and width 8, dragging the right edge 20 to the left gives
                        // right = 11 and width 1.
                        s64 left = x0, top = y0, right = x0 + w0, bottom = y0 + h0;
                        s64 const r0 = right, b0 = bottom;
                        if (drag_index == 1 || drag_index == 2) right = std::max(x0 + 1, r0 + dx);
                        else left = std::min(r0 - 1, x0 + dx);
                        if (drag_index == 2 || drag_index == 3) bottom = std::max(y0 + 1, b0 + dy);
                        else top = std::min(b0 - 1, y0 + dy);
                        nb.x = clamp_coord(left), nb.y = clamp_coord(top);
                        // Measured from the corner after clamping, so the right edge stays in
                        // place when the left one was held at the limit.
                        nb.w = int(std::clamp<s64>(right - nb.x, 0, NUMBER_LIMIT));
                        nb.h = int(std::clamp<s64>(bottom - nb.y, 0, NUMBER_LIMIT));
                    }
                    // As with cels and points, an edit is made only when the result differs.
                    if (!(nb == cc->boxes[size_t(sel_box)])) {
                        edit_anim(drag_mode == 3 ? "Move box" : "Resize box", key ^ 0x63616E45, -1);
                        cur_cel()->boxes[size_t(sel_box)] = nb;
                    }
                }
            }
            if (!ldown) drag_mode = 0;
        }
    }
}

}  // namespace anim
