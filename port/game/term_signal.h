// SIGTERM and SIGINT end a program in every frame, a frame that runs for ever too. SDL turns
// either signal into a quit event, which a program sees only when its frame loop polls its
// events again; end_on_term_signal keeps that (the program quits in its own way at its next
// poll) and ends the process itself when it has not ended `grace_seconds` after the signal.
#pragma once

// Call once, after SDL_Init (whose handlers it passes each signal on to).
void end_on_term_signal(int grace_seconds = 3);
