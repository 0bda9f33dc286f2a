// The --script driver: the script language, its input steps and its checks of the editor state.
#include "animator/script.h"

#include "animator/animator.h"
#include "board/readfile.h"
#include "board/replacefile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace anim {

namespace {

// Plays a text script into the editor as Dear ImGui input events and compares editor state with
// what the script expects. The text is parsed into a list of steps, and each call of `frame`
// either finishes pending input (a button release, held keys, a drag, a wait) or hands one new
// step to `run`. A gesture that needs several GUI frames is spread out by `run` inserting
// follow-up steps right behind the current one, or by setting the pending fields that `frame`
// works off first. Failed steps and failed checks add to the same `failed` counter.
struct NamedKey {
    char const* name;
    ImGuiKey key;
};

// Matched exactly and in lower case by `chord`, which works out letters, digits and function keys
// itself. A name holding "+" could not be found here, since `chord` splits on that character.
constexpr NamedKey NAMED_KEYS[] = {
    {"ctrl", ImGuiMod_Ctrl},          {"shift", ImGuiMod_Shift},        {"alt", ImGuiMod_Alt},
    {"space", ImGuiKey_Space},        {"enter", ImGuiKey_Enter},        {"escape", ImGuiKey_Escape},
    {"delete", ImGuiKey_Delete},      {"backspace", ImGuiKey_Backspace}, {"tab", ImGuiKey_Tab},
    {"left", ImGuiKey_LeftArrow},     {"right", ImGuiKey_RightArrow},   {"up", ImGuiKey_UpArrow},
    {"down", ImGuiKey_DownArrow},     {"home", ImGuiKey_Home},          {"end", ImGuiKey_End},
    {"comma", ImGuiKey_Comma},        {"period", ImGuiKey_Period},      {"[", ImGuiKey_LeftBracket},
    {"]", ImGuiKey_RightBracket},     {"minus", ImGuiKey_Minus},        {"equal", ImGuiKey_Equal},
    {"pageup", ImGuiKey_PageUp},      {"pagedown", ImGuiKey_PageDown},
};

// The commands whose whole rest of line is one argument.
bool whole_rest(std::string const& command) {
    // Inner spaces survive for these: "type a  b" gives the single argument "a  b". Trailing
    // spaces are already cut by `parse`.
    return command == "type" || command == "echo" || command == "drop" || command == "shot";
}

// The argument as a float; 0 when it is missing or reads as no finite float.
float number(std::vector<std::string> const& args, size_t i) {
    float const v = i < args.size() ? float(std::strtod(args[i].c_str(), nullptr)) : 0.0f;
    // Tested after narrowing to float, so a value like 1e39, finite as a double but too large for
    // a float, also gives 0.
    return std::isfinite(v) ? v : 0.0f;
}

// Stops at the first character that is no digit: "12px" gives 12, and text without a leading
// number gives 0.
int integer(std::string const& s) { return int(std::strtol(s.c_str(), nullptr, 10)); }

std::string arg(std::vector<std::string> const& args, size_t i) { return i < args.size() ? args[i] : ""; }

// A script is lines typed by hand or written by a test: far less than this.
constexpr u64 MAX_SCRIPT_FILE = u64(16) << 20;

// FROM copied to TO through a temporary beside TO, so a reader never sees half a copy. The files
// copied are images and projects, so the limit is the larger one, an image's.
bool copy_file(std::string const& from, std::string const& to, std::string& err) {
    // The source is held in memory whole before the target is touched, so a failed read leaves TO
    // as it was.
    std::vector<u8> data;
    std::string reason;
    if (!read_user_file(from, MAX_PNG_FILE, data, reason)) {
        err = "cannot read " + from + ": " + reason;
        return false;
    }
    return replace_file(to, data.data(), data.size(), err);
}

// The checks whose value is a number of the editor state.
struct NumberCheck {
    char const* key;
    // A plain function pointer; the lambdas in the table capture nothing, which is what lets them
    // convert to it.
    int (*value)(App& app);
};

// -1 stands for no list at all, so a script can tell that apart from an empty list, which gives 0.
int size_or(auto const* list) { return list ? int(list->size()) : -1; }

constexpr NumberCheck NUMBER_CHECKS[] = {
    {"anims", [](App& app) { return int(app.project.animations.size()); }},
    {"images", [](App& app) { return int(app.project.images.size()); }},
    {"cels", [](App& app) { return size_or(app.cur_cels()); }},
    {"cel", [](App& app) { return app.sel_cel; }},
    {"modified", [](App& app) { return app.modified ? 1 : 0; }},
    {"playing", [](App& app) { return app.playing ? 1 : 0; }},
    {"points", [](App& app) { return app.cur_cel() ? int(app.cur_cel()->points.size()) : -1; }},
    {"boxes", [](App& app) { return app.cur_cel() ? int(app.cur_cel()->boxes.size()) : -1; }},
    {"tracks", [](App& app) { return app.cur_anim() ? int(app.cur_anim()->tracks.size()) : -1; }},
    {"dir", [](App& app) { return app.sel_dir; }},
    {"tab", [](App& app) { return app.left_tab; }},
    {"dirs", [](App& app) { return app.cur_anim() ? int(app.cur_anim()->cels.size()) : -1; }},
    {"dirty", [](App& app) {
         // Counts the files with unsaved state rather than giving a 0 or 1 flag.
         return int(std::count_if(app.png_files.begin(), app.png_files.end(), [](auto const& f) { return f.second.dirty; }));
     }},
};

// Null tells `expect` that the key is not in the table, and it then tries the checks that need
// arguments or compare text.
NumberCheck const* number_check(std::string const& key) {
    for (NumberCheck const& n : NUMBER_CHECKS)
        if (key == n.key) return &n;
    return nullptr;
}

}  // namespace

// When the read fails, `load` is not called and `reason` comes from the reader.
bool Script::load_file(std::string const& path, std::string& reason) {
    std::string text;
    if (!read_user_file(path, MAX_SCRIPT_FILE, text, reason)) return false;
    load(text);
    return true;
}

// Gives one step per line that is neither blank nor a "#" line. Skipped lines still count, so the
// line number in a message matches the script as an editor shows it, starting at 1.
std::vector<Script::Step> Script::parse(std::string const& text) {
    std::vector<Step> out;
    size_t pos = 0;
    int line = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string s = text.substr(pos, end - pos);
        // After a last line without a newline this lands past the end of the text, which ends the
        // loop.
        pos = end + 1;
        ++line;
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        // Leading spaces are not stripped, so both "#" and a command must stand in the first
        // column.
        if (s.empty() || s[0] == '#') continue;
        Step step;
        step.line = line;
        size_t blank = s.find(' ');
        step.command = s.substr(0, blank);
        if (blank != std::string::npos) {
            std::string rest = s.substr(blank + 1);
            if (whole_rest(step.command)) {
                step.args.push_back(rest);
            } else if (step.command == "copy") {
                // The first " > " separates the paths, so they may contain spaces: "a b.png >
                // c.png" gives "a b.png" and "c.png".
                size_t cut = rest.find(" > ");
                if (cut == std::string::npos) {
                    step.args.push_back(rest);
                } else {
                    step.args.push_back(rest.substr(0, cut));
                    step.args.push_back(rest.substr(cut + 3));
                }
            } else {
                size_t i = 0;
                while (i < rest.size()) {
                    size_t j = rest.find(' ', i);
                    if (j == std::string::npos) j = rest.size();
                    // A run of spaces yields no empty arguments: "10  20" gives two.
                    if (j > i) step.args.push_back(rest.substr(i, j - i));
                    i = j + 1;
                }
            }
        }
        out.push_back(std::move(step));
    }
    return out;
}

// Uses Dear ImGui's button numbers: 0 left, 1 right, 2 middle. A missing or other word means left.
int Script::button(std::vector<std::string> const& args, size_t i) {
    if (i >= args.size()) return 0;
    return args[i] == "right" ? 1 : args[i] == "middle" ? 2 : 0;
}

// Splits at "+" and keeps the order, so "ctrl+shift+z" gives three keys with the modifiers first.
// A part that matches nothing adds no key.
std::vector<ImGuiKey> Script::chord(std::string const& text) {
    std::vector<ImGuiKey> keys;
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = text.find('+', i);
        if (j == std::string::npos) j = text.size();
        std::string part = text.substr(i, j - i);
        i = j + 1;
        if (part.empty()) continue;
        if (part.size() == 1 && part[0] >= 'a' && part[0] <= 'z') {
            keys.push_back(ImGuiKey(ImGuiKey_A + (part[0] - 'a')));
        } else if (part.size() == 1 && part[0] >= '0' && part[0] <= '9') {
            keys.push_back(ImGuiKey(ImGuiKey_0 + (part[0] - '0')));
        } else if (part[0] == 'f' && part.size() <= 3 &&
                   std::all_of(part.begin() + 1, part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // A lone "f" was already taken as a letter above, so at least one digit follows here.
            // "f12" gives F1 + 11; numbers outside 1 to 24 add nothing.
            int n = integer(part.substr(1));
            if (n >= 1 && n <= 24) keys.push_back(ImGuiKey(ImGuiKey_F1 + (n - 1)));
        } else {
            for (NamedKey const& k : NAMED_KEYS)
                if (part == k.name) keys.push_back(k.key);
        }
    }
    return keys;
}

void Script::fail(int line, std::string const& what) {
    std::printf("FAIL  script line %d: %s\n", line, what.c_str());
    std::fflush(stdout);
    ++failed;
}

// The picture is taken after `run` has returned, so the line comes from `shot_line`, kept when the
// step ran.
void Script::shot_failed(std::string const& reason) { fail(shot_line, "shot: " + reason); }

// Puts a step at `insert_at_` and moves that mark on, so several inserts made by one step run in
// the order they were made.
void Script::insert(std::string command, std::vector<std::string> args, int line) {
    Step step{std::move(command), std::move(args), line};
    steps.insert(steps.begin() + std::ptrdiff_t(insert_at_), std::move(step));
    ++insert_at_;
}

// Call once per GUI frame. The order of the tests matters: pending input is completed before
// another step starts, and each stage returns so that Dear ImGui sees its events in separate
// frames.
void Script::frame(App& app, ImGuiIO& io, std::string& shot, bool& quit) {
    io.AddMousePosEvent(mouse_x, mouse_y);
    if (release_button >= 0) {
        io.AddMouseButtonEvent(release_button, false);
        release_button = -1;
        return;
    }
    if (!held_keys.empty()) {
        // Released in reverse order, so in "ctrl+s" the letter goes up while the modifier is still
        // down.
        for (auto it = held_keys.rbegin(); it != held_keys.rend(); ++it) io.AddKeyEvent(*it, false);
        held_keys.clear();
        return;
    }
    if (drag_frames > 0) {
        ++drag_frame;
        // With 12 frames from x 100 to 220, the third frame has t = 0.25 and x = 130.
        float t = std::min(1.0f, float(drag_frame) / float(drag_frames));
        mouse_x = drag_from_x + (drag_to_x - drag_from_x) * t;
        mouse_y = drag_from_y + (drag_to_y - drag_from_y) * t;
        io.AddMousePosEvent(mouse_x, mouse_y);
        // Lets the pointer rest on the target before the release: with 12 frames, frames 13 and 14
        // stay at t = 1, and the button goes up on the next one.
        if (drag_frame > drag_frames + 1) {
            drag_frames = 0;
            release_button = drag_button;
        }
        return;
    }
    if (wait_frames > 0) {
        --wait_frames;
        return;
    }
    // Reached once nothing is pending, so the last step's releases are sent before quitting.
    if (next_step >= steps.size()) {
        quit = true;
        return;
    }
    // A copy, because `insert` may reallocate `steps` while `run` is still reading the step.
    Step step = steps[next_step++];
    insert_at_ = next_step;
    run(step, app, io, shot, quit);
}

void Script::run(Step const& step, App& app, ImGuiIO& io, std::string& shot, bool& quit) {
    std::string const& c = step.command;
    std::vector<std::string> const& a = step.args;
    auto move_to = [&](float x, float y) {
        mouse_x = x;
        mouse_y = y;
        io.AddMousePosEvent(x, y);
    };
    // The button word of argument i, kept for the follow-up step.
    auto button_word = [&](size_t i) { return i < a.size() ? std::vector<std::string>{a[i]} : std::vector<std::string>{}; };

    if (c == "wait") {
        // The frame that runs this step counts as the first: "wait 3" leaves two more idle frames.
        wait_frames = std::max(0, (a.empty() ? 1 : integer(a[0])) - 1);
    } else if (c == "move") {
        move_to(number(a, 0), number(a, 1));
    } else if (c == "click") {
        move_to(number(a, 0), number(a, 1));
        // The press comes one frame after the move, so the editor has the pointer in place, and
        // its hover state with it, before the button goes down.
        insert("press-release", button_word(2), step.line);
    } else if (c == "down") {
        move_to(number(a, 0), number(a, 1));
        insert("press", button_word(2), step.line);
    } else if (c == "press") {
        io.AddMouseButtonEvent(button(a, 0), true);
    } else if (c == "press-release") {
        io.AddMouseButtonEvent(button(a, 0), true);
        release_button = button(a, 0);
    } else if (c == "up") {
        io.AddMouseButtonEvent(button(a, 0), false);
    } else if (c == "dclick") {
        std::vector<std::string> xy{a.size() > 0 ? a[0] : "0", a.size() > 1 ? a[1] : "0"};
        // Each click takes three frames (move, press, release), so the two presses are three
        // frames apart and must fall within Dear ImGui's double-click time. No button word is
        // passed on, so it is the left button.
        insert("click", xy, step.line);
        insert("click", xy, step.line);
    } else if (c == "drag") {
        move_to(number(a, 0), number(a, 1));
        insert("drag-go", a, step.line);
    } else if (c == "drag-go") {
        drag_from_x = number(a, 0);
        drag_from_y = number(a, 1);
        drag_to_x = number(a, 2);
        drag_to_y = number(a, 3);
        // A value above 0 is also what marks a drag as running in `frame`.
        drag_frames = a.size() > 4 ? std::max(2, integer(a[4])) : 12;
        drag_button = button(a, 5);
        drag_frame = 0;
        io.AddMouseButtonEvent(drag_button, true);
    } else if (c == "wheel") {
        io.AddMouseWheelEvent(0.0f, number(a, 0));
    } else if (c == "key" || c == "keydown") {
        for (ImGuiKey k : chord(arg(a, 0))) {
            io.AddKeyEvent(k, true);
            // Keys of "key" go up on the next frame; those of "keydown" stay down until a "keyup".
            if (c == "key") held_keys.push_back(k);
        }
    } else if (c == "keyup") {
        for (ImGuiKey k : chord(arg(a, 0))) io.AddKeyEvent(k, false);
    } else if (c == "type" && !a.empty()) {
        io.AddInputCharactersUTF8(a[0].c_str());
    } else if (c == "drop" && !a.empty()) {
        app.dropped.push_back(a[0]);
    } else if (c == "copy" && a.size() == 2) {
        std::string err;
        if (!copy_file(a[0], a[1], err)) fail(step.line, "copy: " + err);
    } else if (c == "shot" && !a.empty()) {
        shot = a[0];
        shot_line = step.line;
    } else if (c == "echo") {
        std::printf("     %s\n", arg(a, 0).c_str());
        std::fflush(stdout);
    } else if (c == "quit") {
        quit = true;
    } else if (c == "expect") {
        if (!a.empty()) expect(step, app);
    } else {
        // Also reached by type, drop or shot without an argument, and by copy without exactly two
        // paths.
        fail(step.line, "unknown command " + c);
    }
}

void Script::expect(Step const& step, App& app) {
    std::vector<std::string> const& a = step.args;
    std::string const& key = a[0];
    // The last argument is the wanted number: "expect ticks 2 8" wants 8 for cel 2. With the key
    // alone, 0 is wanted.
    std::string want = a.size() > 1 ? a.back() : "0";
    std::string joined;
    // Rebuilds text containing spaces from its words, with one space between them.
    for (size_t i = 1; i < a.size(); ++i) joined += (i > 1 ? " " : "") + a[i];

    bool is_number = true;
    int value = 0;
    std::string got;
    bool pass = false;
    if (NumberCheck const* n = number_check(key)) {
        value = n->value(app);
    } else if (key == "ticks" && a.size() >= 3) {
        std::vector<Cel>* cels = app.cur_cels();
        int i = integer(a[1]);
        // -1 when there is no cel list or the index lies outside it.
        value = cels && i >= 0 && i < int(cels->size()) ? (*cels)[size_t(i)].ticks : -1;
    } else {
        is_number = false;
        if (key == "tool") {
            got = tool_name(app.tool);
            pass = lower(got) == lower(a.back());
        } else if (key == "anim") {
            got = app.cur_anim() ? app.cur_anim()->name : "(none)";
            pass = got == joined;
        } else if (key == "status") {
            got = app.status;
            // A part of the status is enough, unlike the animation name, which must match whole.
            pass = got.find(joined) != std::string::npos;
        } else {
            // `pass` stays false, so a misspelt key counts as a failed check.
            got = "(unknown check)";
        }
    }
    if (is_number) {
        got = std::to_string(value);
        pass = value == integer(want);
    }
    ++checks;
    if (!pass) ++failed;
    std::string shown;
    for (std::string const& s : a) shown += s + " ";
    std::printf("%s  script line %d: expect %s(got %s)\n", pass ? "ok  " : "FAIL", step.line, shown.c_str(),
                got.c_str());
    std::fflush(stdout);
}

}  // namespace anim
