/*
 * Sets the size of the whole ImGui interface and lays out rows, labels and buttons by measuring
 * them in the style and font then in force. The sizing half stores a base factor, rebuilds the
 * style from its defaults at the product of base and scale, and resizes windows by a relative
 * ratio: live ones directly, the rest through their saved settings. The layout half rests on text
 * measurement: field and button widths feed the test whether an item still fits on its line, and
 * the flowing text and breaking labels use the same measurements. These helpers read the current
 * window, so they belong between its Begin and End.
 */
#include "game/uiscale.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

namespace {
// Only stored by set_ui_base_scale; a new value shows at the next apply_ui_scale.
float g_base = 1.0f;

// The last argument stops measuring at "##", as ImGui does when it draws a label, so "##id"
// measures 0.
float label_width(char const* label) { return ImGui::CalcTextSize(label, nullptr, true).x; }
}  // namespace

void set_ui_base_scale(float base) { g_base = base; }

// `scale` is absolute and may be applied again without adding up, but `ratio` is relative to the
// sizes windows have now: passing 2 twice makes them four times as large.
void apply_ui_scale(float scale, float ratio) {
    float s = scale * g_base;
    ImGuiIO& io = ImGui::GetIO();
    // Fonts are drawn at any size: the default font needs adding only once, and the size is
    // the style's base size, which the next frame takes.
    if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
    // A reference, so the assignment below replaces the live style itself.
    ImGuiStyle& style = ImGui::GetStyle();
    // ScaleAllSizes multiplies the values it finds. Without a return to the defaults, two calls at
    // 2 would leave paddings four times their size.
    style = ImGuiStyle();
    // Writes the whole colour table, so the opaque backgrounds have to be set after it.
    ImGui::StyleColorsDark(&style);
    // Windows and menus float over the picture, the panels and each other: one in front hides
    // what lies behind it (the dark style's backgrounds are slightly see-through).
    style.Colors[ImGuiCol_WindowBg].w = 1.0f;
    style.Colors[ImGuiCol_PopupBg].w = 1.0f;
    // Scales paddings, spacings and roundings but not the font, whose size is set on its own
    // below.
    style.ScaleAllSizes(s);
    // Rounded to whole pixels: a factor of 1.25 gives 16.25, so 16; 1.5 gives 19.5, so 20.
    style.FontSizeBase = std::round(13.0f * s);
    style.FontScaleMain = 1.0f;
    // A ratio of 1 is skipped so that the rounding down below does not trim windows that keep
    // their size.
    if (ratio != 1.0f && std::isfinite(ratio) && ratio > 0) {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (ImGuiWindow* w : g.Windows) {
            // Children are laid out by their parent window, which is itself resized here.
            if (w->Flags & ImGuiWindowFlags_ChildWindow) continue;
            w->SizeFull = ImVec2(std::floor(w->SizeFull.x * ratio), std::floor(w->SizeFull.y * ratio));
            // SizeFull is the unfolded size and Size the current one; both change so that they
            // agree before the next Begin.
            w->Size = w->SizeFull;
        }
        // Covers the windows this loop cannot reach, which exist only as saved settings so far.
        scale_saved_windows(ratio);
    }
}

// Repeats the ratio check because it can be called by itself; the negated comparison also turns
// away NaN.
void scale_saved_windows(float ratio) {
    if (!(ratio > 0) || !std::isfinite(ratio) || ratio == 1.0f) return;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // Saved sizes are shorts, and converting a float outside their range is undefined, so the
    // clamp comes before the cast: 20000 x 2 becomes 32767.
    auto scaled = [ratio](short v) { return static_cast<short>(std::clamp(std::round(v * ratio), 0.0f, 32767.0f)); };
    // The entries vary in length, so next_chunk has to step from one to the next; it returns null
    // after the last. Entries with a live window are passed over, since that window holds the size
    // in use.
    for (ImGuiWindowSettings* s = g.SettingsWindows.begin(); s; s = g.SettingsWindows.next_chunk(s))
        if (!s->IsChild && !ImGui::FindWindowByID(s->ID)) s->Size = ImVec2ih(scaled(s->Size.x), scaled(s->Size.y));
}

// Holds for a small button too, which drops only the vertical padding.
float button_width(char const* label) { return label_width(label) + 2 * ImGui::GetStyle().FramePadding.x; }

// The box is a square with the frame height as its side, so a checkbox measures like a field of
// that width.
float check_width(char const* label) { return field_width(ImGui::GetFrameHeight(), label); }

float field_width(float width, char const* label) {
    float text = label_width(label);
    // Without visible text there is no gap either: a width of 100, spacing 4 and text 30 give 134,
    // but "##x" gives 100.
    return text > 0 ? width + ImGui::GetStyle().ItemInnerSpacing.x + text : width;
}

bool same_line_if_fits(float width, float spacing) {
    // Decided before SameLine(): going there and back would count the end of the line as
    // content, widening the window's content past its room.
    ImGuiWindow const* w = ImGui::GetCurrentWindow();
    // The cursor already stands on the next line here; its x plus the room left is the right edge
    // in screen coordinates, whatever the indent.
    float right = w->DC.CursorPos.x + ImGui::GetContentRegionAvail().x;
    float gap = spacing < 0 ? ImGui::GetStyle().ItemSpacing.x : spacing;
    // CursorPosPrevLine.x is where the last item ended. With that at 200, a gap of 8 and a right
    // edge of 300, a width of 92 still fits and 93 does not.
    if (w->DC.CursorPosPrevLine.x + gap + width > right) return false;
    ImGui::SameLine(0, spacing);
    return true;
}

void flow_parts(std::vector<std::string> const& parts, char const* gap) {
    // The gap becomes spacing instead of drawn blanks, so a part that starts a new line has none
    // before it.
    float spacing = ImGui::CalcTextSize(gap).x;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The first part starts wherever the caller left the cursor. The result is not needed:
        // either way the cursor stands where the part goes.
        if (i > 0) same_line_if_fits(ImGui::CalcTextSize(parts[i].c_str()).x, spacing);
        // Drawn through "%s" so that a percent sign in a part is not read as a format.
        ImGui::TextWrapped("%s", parts[i].c_str());
    }
}

void flow_text(char const* text, char const* gap) {
    std::vector<std::string> parts;
    size_t gap_length = std::strlen(gap);
    for (char const* part = text; part;) {
        // An empty gap would match at once without moving on and the loop would never end, so the
        // text then stays one part.
        char const* next = gap_length ? std::strstr(part, gap) : nullptr;
        // With a gap of two blanks, "A  B" gives "A" and "B"; a text that ends in the gap gives an
        // empty last part.
        parts.push_back(next ? std::string(part, next) : std::string(part));
        part = next ? next + gap_length : nullptr;
    }
    flow_parts(parts, gap);
}

std::string break_lines(std::string const& text, float width) {
    std::string out, line;
    // Runs once more when `at` equals the length, so that a blank at the end yields an empty last
    // word and is kept.
    for (size_t at = 0; at <= text.size();) {
        size_t end = std::min(text.find(' ', at), text.size());
        std::string word = text.substr(at, end - at);
        std::string longer = line.empty() ? word : line + " " + word;
        // A line that is still empty takes the word however wide it is. If seven characters fit,
        // "one two three" puts out "one two" and goes on with "three".
        if (!line.empty() && ImGui::CalcTextSize(longer.c_str()).x > width) {
            out += line + "\n";
            line = word;
        } else {
            line = longer;
        }
        at = end + 1;
    }
    return out + line;
}

bool fitted_button(char const* label, bool full, bool small) {
    ImGuiStyle const& style = ImGui::GetStyle();
    // Room for the text alone, as the button adds its padding on both sides.
    float room = ImGui::GetContentRegionAvail().x - 2 * style.FramePadding.x;
    char const* hidden = std::strstr(label, "##");
    std::string shown = hidden ? std::string(label, hidden) : std::string(label);
    std::string text = label;
    // ImGui takes the id from "###" on, so the id of a broken label depends on the label and not
    // on where its lines break.
    if (ImGui::CalcTextSize(shown.c_str()).x > room) text = break_lines(shown, room) + "###" + label;
    if (small) return ImGui::SmallButton(text.c_str());
    // A tiny negative width stretches the button to the right edge; 0 sizes it to its text. `full`
    // has no effect on a small button.
    return ImGui::Button(text.c_str(), ImVec2(full ? -FLT_MIN : 0, 0));
}

float field_width_for(float wanted, char const* label) {
    float room = ImGui::GetContentRegionAvail().x - (field_width(0, label));
    // With 300 wanted, 250 available and 60 for gap and label, the field gets 190; with 120
    // available only 60 would be left, so it gets the third, 100.
    return std::max(wanted / 3, std::min(wanted, room));
}

void text_disabled_wrapped(char const* format, ...) {
    // Leading blanks indent every line of the text, not only the first.
    size_t blanks = std::strspn(format, " ");
    float indent = blanks ? ImGui::CalcTextSize(format, format + blanks).x : 0;
    // Indent(0) would mean the style's default indent, hence the test; the same test guards
    // Unindent so the two stay paired.
    if (indent > 0) ImGui::Indent(indent);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    va_list args;
    va_start(args, format);
    // The blanks are skipped because the indent stands for them; drawn as well, they would push
    // the first line in twice.
    ImGui::TextWrappedV(format + blanks, args);
    va_end(args);
    ImGui::PopStyleColor();
    if (indent > 0) ImGui::Unindent(indent);
}
