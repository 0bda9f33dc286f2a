/*
 * Decides what must be asked before a document is written over a file, and puts such questions in
 * SDL message boxes. check_save() compares the target with the remembered file and fills a
 * SaveCheck; ask_in_box() turns that into buttons and maps the button hit back to a SaveAnswer.
 * Both box helpers go through ask_box(), whose -1 they count as a refusal.
 */
#include "game/document_file.h"

#include "game/term_signal.h"

#include <SDL3/SDL_messagebox.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Works on the spelling alone: the file need not exist and links are not followed, so "a/../b.txt"
// and "b.txt" come out equal. On an error the path is returned as given.
std::string normal_absolute(std::string const& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

}  // namespace

bool DocumentFile::is(std::string const& target) const {
    if (path.empty() || target.empty()) return false;
    // Comparing spellings first also matches a file that is gone, for which equivalent() would
    // report an error. equivalent() then catches links; its errors count as no match.
    if (normal_absolute(target) == normal_absolute(path)) return true;
    std::error_code ec;
    return fs::equivalent(target, path, ec) && !ec;
}

std::vector<SaveAnswer> SaveCheck::answers() const {
    if (ask == changed) return {SaveAnswer::replace, SaveAnswer::save_as, SaveAnswer::cancel};
    return {SaveAnswer::replace, SaveAnswer::cancel};
}

char const* save_answer_label(SaveAnswer answer) {
    switch (answer) {
    case SaveAnswer::replace: return "Replace";
    case SaveAnswer::save_as: return "Save as...";
    default: return "Cancel";
    }
}

SaveCheck check_save(DocumentFile const& own, std::string const& target, bool appended) {
    SaveCheck check;
    FileSeen now;
    // Nothing stands there, or no regular file, which the save refuses with its own reason.
    if (!see_file(target, now)) return check;
    // Set before any question is chosen, so only_over() gives the file as seen here even when
    // nothing is asked.
    check.over = true;
    check.seen = now;
    // The document's own file is tested first: if unchanged, it raises no question, even with
    // `appended` set.
    if (own.is(target)) {
        if (!same_file_seen(now, own.seen)) {
            check.ask = SaveCheck::changed;
            check.question = target +
                             " has changed since it was opened or saved here: another program may have saved it.\n\n"
                             "Replace it with this version, or save this version under another name?";
        }
    } else if (appended) {
        check.ask = SaveCheck::unasked;
        check.question = target + " already exists. Replace it?";
    }
    return check;
}

std::string save_cancelled_text(std::string const& target) { return "Not saved: " + target + " kept"; }

SaveAnswer ask_in_box(SDL_Window* window, char const* title, SaveCheck const& check) {
    // Left to right: Cancel, then the others as answers() lists them before it.
    std::vector<SaveAnswer> answers = check.answers();
    std::vector<SDL_MessageBoxButtonData> buttons;
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT,
                       int(SaveAnswer::cancel), save_answer_label(SaveAnswer::cancel)});
    // Walked backwards, so a changed file gives Cancel, Save as..., Replace.
    for (auto it = answers.rbegin(); it != answers.rend(); ++it)
        if (*it != SaveAnswer::cancel) buttons.push_back({0, int(*it), save_answer_label(*it)});
    int const hit = ask_box(window, title, check.question, buttons, SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT);
    if (hit == int(SaveAnswer::replace)) return SaveAnswer::replace;
    if (hit == int(SaveAnswer::save_as)) return SaveAnswer::save_as;
    return SaveAnswer::cancel;
}

int ask_box(SDL_Window* window, char const* title, std::string const& text,
            std::span<SDL_MessageBoxButtonData const> buttons, SDL_MessageBoxFlags flags) {
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING | flags;
    box.window = window;
    box.title = title;
    box.message = text.c_str();
    box.numbuttons = int(buttons.size());
    box.buttons = buttons.data();
    int hit = -1;
    // Lives until the function returns, so it covers the whole time the box is up.
    TermSignalHold const asking;
    return SDL_ShowMessageBox(&box, &hit) ? hit : -1;
}

bool confirm_box(SDL_Window* window, char const* title, std::string const& text, char const* button) {
    SDL_MessageBoxButtonData const buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, button},
    };
    // Cancel's 0 and the failure value -1 both give false.
    return ask_box(window, title, text, buttons) == 1;
}
