// The size of the whole interface: font size, style sizes and the open windows; and the few
// layout helpers that keep rows and texts inside a window at any size.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

// A base factor multiplied into every scale (1 at start).
void set_ui_base_scale(float base);
// Font at round(13 x scale x base) pixels, a fresh dark style with opaque window and popup
// backgrounds scaled by the same factor, and
// every top-level window resized by `ratio` when that is a finite number > 0 other than 1, with
// the sizes the layout file gives windows not drawn yet. Call between frames.
void apply_ui_scale(float scale, float ratio);
// Resizes by `ratio` the sizes the layout file gives windows not drawn in this run yet (a window
// drawn already is sized by apply_ui_scale); nothing unless `ratio` is a finite number > 0 other
// than 1.
void scale_saved_windows(float ratio);

// Widths of a button, a checkbox or radio button, and a field `width` wide followed by its
// label, as the current style draws them (the part of a label after "##" is not shown).
float button_width(char const* label);
float check_width(char const* label);
float field_width(float width, char const* label);
// SameLine() when an item `width` wide still fits before the content region's right edge;
// otherwise the item starts a new line. True when it stays on the line. `spacing` < 0: the
// style's item spacing.
bool same_line_if_fits(float width, float spacing = -1.0f);
// A line of parts `gap` (a run of blanks) apart, drawn as it stands where it has room; otherwise
// a part that does not fit on the line starts the next. A part wider than a whole line wraps.
void flow_text(char const* text, char const* gap);
// The same for parts given one by one (which may hold runs of blanks themselves).
void flow_parts(std::vector<std::string> const& parts, char const* gap);
// `text` with its blanks turned into line breaks where a line would grow wider than `width`
// (a word wider than that stays whole on its line).
std::string break_lines(std::string const& text, float width);
// A button (a small one with `small`) whose label breaks onto more lines where it would be wider
// than the room left on the line; `full` makes it as wide as that room. Its id stays the label's.
bool fitted_button(char const* label, bool full = false, bool small = false);
// The width for a field followed by `label`: `wanted`, narrowed so that the label still fits
// on the line, but not below a third of `wanted`.
float field_width_for(float wanted, char const* label);
// Wrapped text in the disabled colour, formatted as printf does; leading blanks of the format
// indent every line.
void text_disabled_wrapped(char const* format, ...) IM_FMTARGS(1);
