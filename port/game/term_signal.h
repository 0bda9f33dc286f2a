// SIGTERM and SIGINT end each of the four programs in its own way, and a program whose loop has
// stopped too. SDL turns either signal into a quit event, which a program sees when its frame
// loop takes its events again; it then quits as its window's close would (asking about unsaved
// changes). end_on_term_signal keeps that, and ends the process itself only when the loop has
// stopped: no pass took its events within `grace_seconds` of the signal, while no save runs
// (board/replacefile) and no question of the program's is up. A loop that takes its events
// after the signal has seen the quit and ends as it chooses; a later signal is watched afresh.
// A message box that only informs stops the loop, so a signal ends the program then.
#pragma once

// Call once, after SDL_Init (whose handlers it passes each signal on to).
void end_on_term_signal(int grace_seconds = 3);

// The frame loop is about to take its events (FramePacer::await calls it in every pass).
void term_signal_poll();

// While one lives a question that the program waits on is up (a message box with a choice):
// a signal does not end the program meanwhile.
class TermSignalHold {
public:
    TermSignalHold();
    ~TermSignalHold();
    TermSignalHold(TermSignalHold const&) = delete;
    TermSignalHold& operator=(TermSignalHold const&) = delete;
};
