// What a test reads of the interface windows after a frame: each window's rectangle, the right
// edge of its widest item, the right edge of the room it gives its items, and the strip between
// that room and the window's clipping edge, where nothing is drawn unless an item runs past the
// room. Header-only: the game probe program reports the same figures from the program it runs.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct WindowFit {
    std::string name;
    float x = 0, y = 0, w = 0, h = 0;
    float widest = 0;  // right edge of the widest item drawn in the last frame (screen x)
    float room = 0;    // right edge of the content region, less padding and scroll bar
    float hidden = 0;  // height of the contents below the window's lower edge (scroll range)
    float tall = 0;    // height of the contents drawn, from the first item's top
    // The strip right of the room up to the clipping edge, below a tab bar and above the resize
    // grip: in a picture of the window it holds only the window's background.
    float strip_x0 = 0, strip_y0 = 0, strip_x1 = 0, strip_y1 = 0;

    // A scrolling tab bar counts its whole row of tabs as an item; windows with one are judged
    // by their strip instead.
    bool fits() const { return widest <= room + 0.5f; }
    bool inside(float display_w, float display_h) const {
        return x >= 0 && y >= 0 && x + w <= display_w + 0.5f && y + h <= display_h + 0.5f;
    }
};

// The windows drawn in the last frame, between frames: the top-level ones and their child
// regions (named "Parent/child_ID" by ImGui).
inline std::vector<WindowFit> window_fits() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    std::vector<WindowFit> out;
    for (ImGuiWindow* w : g.Windows) {
        if (!w->Active) continue;
        WindowFit f;
        f.name = w->Name;
        f.x = w->Pos.x, f.y = w->Pos.y, f.w = w->Size.x, f.h = w->Size.y;
        f.widest = w->DC.CursorMaxPos.x;
        f.room = w->InnerRect.Max.x - w->WindowPadding.x;
        f.hidden = w->ScrollMax.y;
        f.tall = w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y;
        f.strip_x0 = f.room + 1;
        f.strip_x1 = w->InnerClipRect.Max.x - 1;
        f.strip_y0 = w->InnerRect.Min.y + 1;
        for (int i = 0; i < g.TabBars.GetMapSize(); ++i)
            if (ImGuiTabBar* bar = g.TabBars.TryGetMapData(i); bar && bar->CurrFrameVisible == g.FrameCount &&
                                                               w->InnerRect.Contains(bar->BarRect))
                f.strip_y0 = std::max(f.strip_y0, bar->BarRect.Max.y + bar->ItemSpacingY);  // below its line
        float grip = std::trunc(std::max(g.FontSize * 1.35f, w->WindowRounding + 1.0f + g.FontSize * 0.2f));
        f.strip_y1 = w->InnerRect.Max.y - grip - 1;
        out.push_back(f);
    }
    return out;
}

// Whether the ImGui window called `actual` is the window `name`, or the child region that
// `name` = "Parent/child" gives (ImGui calls it "Parent/child_ID").
inline bool names_window(std::string const& actual, std::string const& name) {
    return actual == name || (name.find('/') != std::string::npos && actual.rfind(name + "_", 0) == 0);
}
inline bool is_window(WindowFit const& fit, std::string const& name) { return names_window(fit.name, name); }

inline WindowFit window_fit(std::string const& name) {
    for (WindowFit const& f : window_fits())
        if (is_window(f, name)) return f;
    return {};
}

// One line per window: the numbers in declaration order, then the name; and the reading back.
inline std::string fit_report(std::vector<WindowFit> const& fits) {
    std::string out;
    char line[180];
    for (WindowFit const& f : fits) {
        std::snprintf(line, sizeof line, "%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.0f %.0f %.0f %.0f ", f.x, f.y, f.w, f.h,
                      f.widest, f.room, f.hidden, f.tall, f.strip_x0, f.strip_y0, f.strip_x1, f.strip_y1);
        out += line + f.name + "\n";
    }
    return out;
}

inline std::vector<WindowFit> read_fit_report(std::string const& text) {
    std::vector<WindowFit> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        std::istringstream words(l);
        WindowFit f;
        if (!(words >> f.x >> f.y >> f.w >> f.h >> f.widest >> f.room >> f.hidden >> f.tall >> f.strip_x0 >> f.strip_y0 >>
              f.strip_x1 >> f.strip_y1))
            continue;
        words >> std::ws;
        std::getline(words, f.name);
        out.push_back(f);
    }
    return out;
}

}  // namespace testsupport
