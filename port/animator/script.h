// The --script driver: plays a text file of input steps into ImGui's event queue, one step per
// frame, checks the editor's state on "expect" lines and counts what failed. The window and the
// App run exactly as in normal use; the driver only adds events before a frame and reads state.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <string>
#include <vector>

namespace anim {

class App;

class Script {
public:
    struct Step {
        std::string command;            // the line's first word
        std::vector<std::string> args;
        int line = 0;                   // counted from 1 over every line of the file
    };

    // The steps of a script file's text (blank and "#" lines skipped).
    static std::vector<Step> parse(std::string const& text);
    void load(std::string const& text) { steps = parse(text); }
    // Loads the script file `path` (at most 16 MiB); false with the reason ("is a folder", "not
    // a regular file", the system's reason) and no steps changed.
    bool load_file(std::string const& path, std::string& reason);

    // One frame: called after the platform back ends began the frame and before ImGui's
    // NewFrame. A path left in `shot` asks for the window to be saved after this frame is
    // drawn; `quit` ends the run after this frame.
    void frame(App& app, ImGuiIO& io, std::string& shot, bool& quit);
    // The picture a "shot" step asked for could not be written: one failure.
    void shot_failed(std::string const& reason);

    // Button named by argument i: 1 "right", 2 "middle", else (or missing) 0, the left one.
    static int button(std::vector<std::string> const& args, size_t i);
    // The keys of a chord such as ctrl+shift+s, in the order written; unknown parts give none.
    static std::vector<ImGuiKey> chord(std::string const& text);

    std::vector<Step> steps;
    size_t next_step = 0;
    int wait_frames = 0;
    int checks = 0;
    int failed = 0;
    float mouse_x = 0, mouse_y = 0;
    int release_button = -1;         // released on the next frame, -1 none
    std::vector<ImGuiKey> held_keys; // released on the next frame, the last one first
    int drag_frame = 0;
    int drag_frames = 0;             // 0 while no drag runs
    int drag_button = 0;
    float drag_from_x = 0, drag_from_y = 0, drag_to_x = 0, drag_to_y = 0;
    int shot_line = 0;               // line of the last "shot" step, for its failure

private:
    void run(Step const& step, App& app, ImGuiIO& io, std::string& shot, bool& quit);
    void expect(Step const& step, App& app);
    void insert(std::string command, std::vector<std::string> args, int line);
    void fail(int line, std::string const& what);

    size_t insert_at_ = 0;           // where the running step's follow-ups go
};

}  // namespace anim
