// SDL's file dialogs as the four programs read them. SDL calls a dialog's callback once,
// possibly on a thread of its own, with a list of paths: null when the dialog failed (SDL's
// error on that thread says why), else a null-terminated list. A cancel is an empty list, or,
// from the zenity dialog, a list of one empty path (zenity exits with 1 and writes nothing).
//
// SDL 3.2 has no call that closes a dialog, and its zenity dialog outlives the program: the
// zenity process is started by a detached thread of SDL's, which keeps its handle to itself,
// and it runs with that thread's signal mask, which blocks SIGTERM, SIGHUP and SIGINT.
// end_file_dialogs kills those processes at the program's end, and answers that arrive later
// are dropped, so that no callback reaches a program that is being torn down; it returns once
// the threads of the ended dialogs are done, so that SDL can be shut down after it.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct DialogAnswer {
    enum Kind { chosen, cancelled, failed };
    Kind kind = cancelled;
    std::vector<std::string> paths;  // chosen: one or more, none empty, in the order SDL gives
    std::string error;               // failed: SDL's message, never empty
};

// What the callback was given: null is a failure with SDL's current error ("unknown error" when
// SDL has none); empty paths are no choice, so a list without any other path is a cancel.
DialogAnswer read_dialog_answer(char const* const* filelist);

// The dialogs opened since the last end_file_dialogs. A dialog's request records the round when
// the dialog opens and hands it to deliver_dialog_answer when it answers.
unsigned file_dialog_round();

// Runs `hand_over` (which passes the answer to the program) unless end_file_dialogs came after
// the dialog of `round` opened; false when the answer is dropped. Callbacks that hand over at
// the same time run one after another.
bool deliver_dialog_answer(unsigned round, std::function<void()> const& hand_over);

// Ends the file dialogs this program still shows: answers of dialogs opened before the call are
// dropped from now on (one being handed over is waited for), and the zenity processes that SDL
// started for this program are killed. Then waits, up to 3 s, until each killed dialog has
// answered and every thread of SDL's that answered a dialog has ended. Call it before SDL_Quit.
// Returns the number of processes ended.
int end_file_dialogs();
