// The one rule of saving a document over a file, for every program that saves documents (level
// mods, animation projects, songs and instruments). A document remembers its file as it was
// opened or last saved (DocumentFile). Before a save, check_save says what to ask first:
// - the document's own file has changed since (another program or another window saved it): say
//   so, and ask whether to replace it, save under another name, or cancel;
// - the program added the extension to the name a file dialog returned, and a file stands under
//   the name so made, which the dialog never asked about: ask whether to replace it.
// The save then writes only over the file as it stood when it was checked (replace_file's
// `seen`), so that a change between the question and the write is caught too, and the document
// remembers the file as written. Each program shows the question in its own way; ask_in_box is
// the message box of those that use one.
#pragma once

#include "board/replacefile.h"

#include <SDL3/SDL_messagebox.h>

#include <span>
#include <string>
#include <vector>

struct SDL_Window;

// A document's file as the program last read or wrote it.
struct DocumentFile {
    std::string path;  // empty: the document has no file (new, or never saved)
    FileSeen seen;

    void forget() { *this = DocumentFile{}; }
    void remember(std::string const& file, FileSeen const& as) {
        path = file;
        seen = as;
    }
    // True when `target` names this file: the same path, or another name of the same file.
    bool is(std::string const& target) const;
};

enum class SaveAnswer { replace, save_as, cancel };

// What a save must ask before it writes, and what it may write over.
struct SaveCheck {
    enum Ask { none, unasked, changed };
    Ask ask = none;
    std::string question;  // names the file
    bool over = false;     // a regular file stood at the target: the save writes only over `seen`
    FileSeen seen;

    FileSeen const* only_over() const { return over ? &seen : nullptr; }
    // The answers to offer, in this order: Replace, Save as... (only for a changed file), Cancel.
    std::vector<SaveAnswer> answers() const;
};

// "Replace", "Save as...", "Cancel".
char const* save_answer_label(SaveAnswer answer);

// Before a document whose file is `own` is saved to `target`: what to ask. `appended`: the
// program added the extension to the name a dialog returned, so the dialog asked nothing about
// `target`.
SaveCheck check_save(DocumentFile const& own, std::string const& target, bool appended);

// The status after a question answered Cancel: "Not saved: TARGET kept".
std::string save_cancelled_text(std::string const& target);

// The question in a warning message box over `window`, titled `title`, with Cancel for both
// Escape and Return; Cancel also when the box cannot be shown.
SaveAnswer ask_in_box(SDL_Window* window, char const* title, SaveCheck const& check);

// A warning message box over `window` (SDL's `flags` added), holding off a termination signal
// while it is up: the id of the button chosen, or -1 when the box cannot be shown.
int ask_box(SDL_Window* window, char const* title, std::string const& text,
            std::span<SDL_MessageBoxButtonData const> buttons, SDL_MessageBoxFlags flags = 0);
// Cancel (Escape) or `button` (Return): whether `button` was chosen.
bool confirm_box(SDL_Window* window, char const* title, std::string const& text, char const* button);
