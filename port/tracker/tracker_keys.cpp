// The tracker's keyboard: shortcuts, transport keys, the pattern editor's keys and the two
// piano rows (by key position).
#include "tracker/tracker.h"

#include <algorithm>

namespace trackerkyx {

// Help text only: the keys themselves are bound in key_down and pattern_key, so a changed shortcut
// has to be changed here too. More rows than KEYS_GENERAL_COUNT do not compile, while fewer leave
// empty entries at the end.
KeyHelp const KEYS_GENERAL[KEYS_GENERAL_COUNT] = {
    {"F1", "this keyboard reference"},
    {"Ctrl+N / Ctrl+O / Ctrl+S", "new song / open / save (Ctrl+Shift+S: save as)"},
    {"Ctrl+Z / Ctrl+Y", "undo / redo"},
    {"Space", "play the song from the current pattern / stop (wherever the keyboard focus is)"},
    {"F5", "play the song from the start"},
    {"F6", "play the current pattern (looped)"},
    {"F7", "play the song from the cursor"},
    {"F8", "stop"},
    {"Esc", "edit mode on/off (the pattern border turns red while editing); in the instrument editor: the keys "
            "back to the pattern"},
    {"F3", "instrument editor (while it has the keys, the piano keys play its instrument)"},
    {"F9 / F10, Numpad / *", "octave down / up"},
    {"Numpad - / +, Ctrl+Up / Down", "previous / next instrument"},
    {"Ctrl+0 ... Ctrl+9", "edit step (rows the cursor moves after an entry)"},
    {"Ctrl+F", "follow playback on/off"},
    {"Ctrl+M / Ctrl+L", "mute / solo the current channel"},
    {"Ctrl+R", "rows per beat: lay the song out on fewer rows (it scrolls slower, sounds the same) or more"},
    {"Ctrl+D", "show / hide the delay column"},
};

// Help text for the pattern editor, with the same tie between its rows and KEYS_PATTERN_COUNT; the
// key bindings it describes have to be kept in step by hand.
KeyHelp const KEYS_PATTERN[KEYS_PATTERN_COUNT] = {
    {"Arrows", "move (Left/Right through the fields of a channel)"},
    {"Tab / Shift+Tab", "next / previous channel"},
    {"PgUp / PgDn", "16 rows up / down"},
    {"Home / End", "first / last row (twice: first / last channel)"},
    {"Ctrl+PgUp / Ctrl+PgDn", "previous / next pattern in the order list"},
    {"Z S X D C V G B H N J M , L . ; /", "notes, lower octave (piano layout by key position)"},
    {"Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P [ = ]", "notes, one octave higher"},
    {"1", "note off (===): the note's release starts"},
    {"` (left of 1)", "note cut (^^^): silent at once"},
    {"0-9 A-F", "hex digits in the instrument, volume, delay and effect value fields"},
    {"A-Z", "the effect letter in an effect field"},
    {"Delete", "clear the field at the cursor (note: note + instrument + volume)"},
    {"Shift+Delete", "clear the whole cell"},
    {"Insert / Backspace", "insert a blank row / delete the row above, in this channel (Shift: all channels)"},
    {"Enter", "play the current row"},
    {"Shift+Arrows, mouse drag", "select a block"},
    {"Ctrl+A", "select the channel, again: the whole pattern"},
    {"Alt+U, click", "clear the selection"},
    {"Ctrl+C / Ctrl+X / Ctrl+V", "copy / cut / paste the block (at the cursor)"},
    {"Ctrl+Shift+V", "paste mix: only into empty fields"},
    {"Alt+Q / Alt+A", "transpose the block (or the note at the cursor) a semitone up / down"},
    {"Alt+Shift+Q / Alt+Shift+A", "transpose an octave up / down"},
    {"Ctrl+I", "interpolate the volume / delay / effect value column through the block"},
    {"Alt+S", "set the current instrument on every note of the block"},
    {"Mouse wheel", "scroll the rows; Shift+wheel: the next / previous channel (when not all fit)"},
    {"Click a channel name", "rename it; M / S buttons mute / solo"},
};

// Semitones above the base octave, by physical key position, so the piano shape is the same on
// every keyboard layout. The lower row covers 0-16 and the upper 12-31, so 12-16 can be played on
// both. Keys where a piano has no black key, such as F, K, 4 and 8, give -1.
int piano_semitone(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_Z: return 0;
    case SDL_SCANCODE_S: return 1;
    case SDL_SCANCODE_X: return 2;
    case SDL_SCANCODE_D: return 3;
    case SDL_SCANCODE_C: return 4;
    case SDL_SCANCODE_V: return 5;
    case SDL_SCANCODE_G: return 6;
    case SDL_SCANCODE_B: return 7;
    case SDL_SCANCODE_H: return 8;
    case SDL_SCANCODE_N: return 9;
    case SDL_SCANCODE_J: return 10;
    case SDL_SCANCODE_M: return 11;
    case SDL_SCANCODE_COMMA: return 12;
    case SDL_SCANCODE_L: return 13;
    case SDL_SCANCODE_PERIOD: return 14;
    case SDL_SCANCODE_SEMICOLON: return 15;
    case SDL_SCANCODE_SLASH: return 16;
    case SDL_SCANCODE_Q: return 12;
    case SDL_SCANCODE_2: return 13;
    case SDL_SCANCODE_W: return 14;
    case SDL_SCANCODE_3: return 15;
    case SDL_SCANCODE_E: return 16;
    case SDL_SCANCODE_R: return 17;
    case SDL_SCANCODE_5: return 18;
    case SDL_SCANCODE_T: return 19;
    case SDL_SCANCODE_6: return 20;
    case SDL_SCANCODE_Y: return 21;
    case SDL_SCANCODE_7: return 22;
    case SDL_SCANCODE_U: return 23;
    case SDL_SCANCODE_I: return 24;
    case SDL_SCANCODE_9: return 25;
    case SDL_SCANCODE_O: return 26;
    case SDL_SCANCODE_0: return 27;
    case SDL_SCANCODE_P: return 28;
    case SDL_SCANCODE_LEFTBRACKET: return 29;
    case SDL_SCANCODE_EQUALS: return 30;
    case SDL_SCANCODE_RIGHTBRACKET: return 31;
    default: return -1;
    }
}

namespace {

// A hex digit from the digit row, the keypad or the letters a-f; -1 for any other key.
int hex_digit(SDL_KeyboardEvent const& e) {
    if (e.key >= SDLK_0 && e.key <= SDLK_9) return int(e.key - SDLK_0);
    // The letters follow on from nine: A gives 10 and F gives 15.
    if (e.key >= SDLK_A && e.key <= SDLK_F) return 10 + int(e.key - SDLK_A);
    // Keypad digits have keycodes of their own, so they are matched by scancode. Zero comes after
    // nine in that order and needs its own test below.
    if (e.scancode >= SDL_SCANCODE_KP_1 && e.scancode <= SDL_SCANCODE_KP_9)
        return 1 + int(e.scancode - SDL_SCANCODE_KP_1);
    if (e.scancode == SDL_SCANCODE_KP_0) return 0;
    return -1;
}

// Lets key_down pass keypad keys by its Ctrl shortcuts, so they reach the keys that work
// everywhere even with Ctrl held.
bool is_keypad(SDL_Scancode s) { return s >= SDL_SCANCODE_KP_DIVIDE && s <= SDL_SCANCODE_KP_HEXADECIMAL; }

// Two ranges are needed because the keycodes of F12 and F13 are not adjacent.
bool is_function_key(SDL_Keycode k) {
    return (k >= SDLK_F1 && k <= SDLK_F12) || (k >= SDLK_F13 && k <= SDLK_F24);
}

}  // namespace

// Turns a piano key into a note number, where 1 is the lowest. Z in octave 4 gives 0 + 48 + 1 =
// 49. In the highest octave the upper keys run past the end and all give 96: 31 + 84 + 1 = 116 is
// cut to that.
int App::piano_note(int semitone) const { return std::clamp(semitone + 12 * octave + 1, 1, 96); }

// Picks the channel a played key sounds on, so that a chord spreads over several channels. The
// search starts at the cursor's channel and wraps round the FM channels, skipping those with a key
// held. If all are taken the cursor's channel is used again; the speech channel always keeps its
// own.
int App::preview_channel() const {
    if (cur_channel == tracker::SPEECH_CHANNEL) return tracker::SPEECH_CHANNEL;
    for (int i = 0; i < tracker::FM_CHANNELS; ++i) {
        int ch = (cur_channel + i) % tracker::FM_CHANNELS;
        bool used = false;
        for (auto const& [key, held] : held_keys) used |= held == ch;
        if (!used) return ch;
    }
    return cur_channel;
}

// Tries the key in stages, and a stage that handles it returns. A Ctrl key unknown to the first
// stage goes on, which is how Ctrl+C and the like reach pattern_key, but only while the pattern
// editor holds the keys.
void App::key_down(SDL_KeyboardEvent const& e) {
    bool ctrl = e.mod & SDL_KMOD_CTRL, alt = e.mod & SDL_KMOD_ALT, shift = e.mod & SDL_KMOD_SHIFT;
    SDL_Keycode k = e.key;
    int count = int(song.instruments.size());

    // 1. Ctrl shortcuts.
    if (ctrl && !alt && !is_function_key(k) && !is_keypad(e.scancode)) {
        // Only the digit row sets the edit step, 0 to 9; a step of 0 keeps the cursor in place
        // after an entry.
        if (k >= SDLK_0 && k <= SDLK_9 && !shift) {
            edit_step = int(k - SDLK_0);
            set_status("Edit step " + std::to_string(edit_step));
            save_settings();
            return;
        }
        switch (k) {
        case SDLK_D:
            show_delay = !show_delay;
            // The hidden delay fields have no position on screen, so a cursor standing on one
            // moves to the low volume digit.
            if (!show_delay && (cur_field == 5 || cur_field == 6)) cur_field = 4;
            set_status(show_delay ? "Delay column shown" : "Delay column hidden");
            return;
        case SDLK_F:
            follow = !follow;
            set_status(follow ? "Follow playback on" : "Follow playback off");
            save_settings();
            return;
        case SDLK_N: guarded_action(ACTION_NEW); return;
        case SDLK_O: guarded_action(ACTION_OPEN); return;
        case SDLK_R: show_spread = !show_spread; return;
        case SDLK_S:
            if (shift)
                open_dialog(DIALOG_SAVE);
            else
                save();
            return;
        case SDLK_Z:
            // Undo and redo are the same call with the two lists exchanged; with Shift this key
            // redoes, as Ctrl+Y does.
            if (shift)
                apply_undo(redo, undo);
            else
                apply_undo(undo, redo);
            return;
        case SDLK_Y: apply_undo(redo, undo); return;
        // Instruments count from 1, and the lower bound on count keeps the number at 1 when the
        // song has none.
        case SDLK_UP: cur_instrument = std::min(cur_instrument + 1, std::max(1, count)); return;
        case SDLK_DOWN: cur_instrument = std::max(cur_instrument - 1, 1); return;
        default: break;
        }
    }

    // 2. Space plays or stops.
    if (k == SDLK_SPACE) {
        // Without the repeat test a held Space would start and stop the song over and over. With
        // Ctrl or Alt the key does nothing at all.
        if (e.repeat || ctrl || alt) return;
        if (player.playing) {
            player.stop();
            set_status("Stopped");
        } else {
            // Playback starts at row 0 of the current position; F7 below is the one that starts at
            // the cursor row.
            play_song_from(cur_order, 0);
        }
        return;
    }

    // 3. Keys that work wherever the focus is.
    switch (k) {
    // Modifiers are not looked at in this switch, so F5 with Ctrl does the same as F5 alone.
    case SDLK_F1: show_help = !show_help; return;
    case SDLK_F3:
        // Opened, the editor holds the keys for its piano; closed, they are the pattern's again.
        show_instrument_editor = !show_instrument_editor;
        if (show_instrument_editor)
            keys.give(INSTRUMENT_EDITOR);
        else
            keys.give_home();
        return;
    case SDLK_F5: play_song_from(0, 0); return;
    case SDLK_F6:
        // The order list is indexed directly on the next line, so the cursor has to be brought
        // into range first.
        clamp_cursor();
        player.play_pattern(song.order[size_t(cur_order)], 0, cur_order);
        set_status("Playing the pattern");
        return;
    case SDLK_F7: play_song_from(cur_order, cur_row); return;
    case SDLK_F8: player.stop(); return;
    case SDLK_F9:
    case SDLK_KP_DIVIDE:
        // Octaves run from 0 to 7, which are eight octaves of twelve for the 96 notes.
        octave = std::max(octave - 1, 0);
        save_settings();
        return;
    case SDLK_F10:
    case SDLK_KP_MULTIPLY:
        octave = std::min(octave + 1, 7);
        save_settings();
        return;
    case SDLK_KP_MINUS: cur_instrument = std::max(cur_instrument - 1, 1); return;
    case SDLK_KP_PLUS: cur_instrument = std::min(cur_instrument + 1, std::max(1, count)); return;
    default: break;
    }

    // 4. The pattern editor's keys; a line of the order list keeps its plus key (=).
    if (keys.home_holds()) {
        // The same key is semitone 30 on the piano, so without this test it would also play or
        // enter a note while the order list is in use.
        if (!orders_focused || e.scancode != SDL_SCANCODE_EQUALS) pattern_key(e);
        return;
    }

    // 5. The instrument editor holds the keys: its piano previews the sound.
    if (show_instrument_editor && !e.repeat && !ctrl && !alt) {
        int semitone = piano_semitone(e.scancode);
        if (semitone < 0) return;
        // The preview needs an FM channel, so from the speech channel it plays on channel 0.
        int ch = cur_channel < tracker::FM_CHANNELS ? cur_channel : 0;
        // Remembered by scancode so that key_up can release the right channel.
        held_keys[int(e.scancode)] = ch;
        player.note_on(ch, u8(piano_note(semitone)), cur_instrument, 0xFF);
    }
}

// Takes a key in the pattern editor: first Home and End, then the Alt and Ctrl commands, then
// movement and row keys, and last whatever the cursor's field accepts. The block commands work
// with edit mode off too; typing, Delete, Insert and Backspace need it on.
void App::pattern_key(SDL_KeyboardEvent const& e) {
    bool ctrl = e.mod & SDL_KMOD_CTRL, alt = e.mod & SDL_KMOD_ALT, shift = e.mod & SDL_KMOD_SHIFT;
    SDL_Keycode k = e.key;
    // The second-press memory lasts only while the same key is pressed again; any other key in
    // between resets it.
    if (k != SDLK_HOME) home_again = false;
    if (k != SDLK_END) end_again = false;
    clamp_cursor();
    int rows = cur_pattern().rows;
    bool moved = false;

    if (k == SDLK_HOME || k == SDLK_END) {
        if (ctrl || alt) return;
        // The selection has to begin before the cursor moves, so that its anchor is the old place.
        // Without Shift the move drops the selection.
        if (shift)
            start_selection();
        else
            clear_selection();
        if (k == SDLK_HOME) {
            // Being on the first row already counts as the first press, so one Home is then enough
            // to reach the first channel.
            bool again = home_again || cur_row == 0;
            cur_row = 0;
            if (again) cur_channel = cur_field = 0;
            home_again = true;
        } else {
            bool again = end_again || cur_row == rows - 1;
            cur_row = rows - 1;
            if (again) cur_channel = tracker::CHANNELS - 1;
            end_again = true;
        }
        if (sel_active) select_to(cur_row, cur_channel);
        return;
    }
    if (alt && !ctrl) {
        switch (k) {
        case SDLK_A: transpose(shift ? -12 : -1); break;
        case SDLK_Q: transpose(shift ? 12 : 1); break;
        case SDLK_S: set_instrument(); break;
        case SDLK_U: clear_selection(); break;
        default: break;
        }
        return;
    }
    if (ctrl && !alt) {
        switch (k) {
        case SDLK_A: {
            // True when exactly the current channel is selected over its full length, which makes
            // this press select the whole pattern. A third press goes back to the single channel.
            bool channel = sel_active && sel_ch0 == cur_channel && sel_ch1 == cur_channel &&
                           sel_row0 == 0 && sel_row1 == rows - 1;
            // The anchor goes to the top of the block, so that a later Shift move measures from
            // row 0.
            sel_anchor_row = 0;
            sel_anchor_ch = channel ? 0 : cur_channel;
            sel_row0 = 0;
            sel_row1 = rows - 1;
            sel_ch0 = channel ? 0 : cur_channel;
            sel_ch1 = channel ? tracker::CHANNELS - 1 : cur_channel;
            sel_active = true;
            break;
        }
        case SDLK_C: copy(false); break;
        case SDLK_X: copy(true); break;
        case SDLK_V: paste(shift); break;
        case SDLK_I: interpolate(); break;
        case SDLK_L: solo_toggle(); break;
        case SDLK_M: toggle_mute(cur_channel); break;
        case SDLK_PAGEUP:
            if (cur_order > 0) --cur_order;
            // The neighbouring pattern may be shorter, so the cursor row has to be brought into
            // range again.
            clamp_cursor();
            break;
        case SDLK_PAGEDOWN:
            if (cur_order + 1 < int(song.order.size())) ++cur_order;
            clamp_cursor();
            break;
        default: break;
        }
        return;
    }
    // Ctrl and Alt held together reach this point and do nothing.
    if (ctrl || alt) return;

    // Moves by rows and stops at both ends: 16 down from row 60 of 64 gives 63. With Shift the
    // anchor is set before the move, otherwise the selection goes.
    auto vertical = [&](int delta) {
        if (shift)
            start_selection();
        else
            clear_selection();
        cur_row = std::clamp(cur_row + delta, 0, rows - 1);
        moved = true;
    };
    switch (k) {
    case SDLK_BACKSPACE:
        // The key is used up even with edit mode off, so it does not go on to the field handling
        // below.
        if (edit_mode) delete_row(shift);
        return;
    case SDLK_TAB:
        clear_selection();
        // Adding 8 is one step back when there are nine channels: 0 goes to 8, and 5 to 13 % 9 =
        // 4. The number has to follow CHANNELS.
        cur_channel = (cur_channel + (shift ? 8 : 1)) % tracker::CHANNELS;
        cur_field = 0;
        return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: play_row(); return;
    case SDLK_ESCAPE:
        edit_mode = !edit_mode;
        set_status(edit_mode ? "Edit mode on" : "Edit mode off");
        return;
    case SDLK_DELETE:
        if (edit_mode) clear_field(shift);
        return;
    case SDLK_INSERT:
        if (edit_mode) insert_row(shift);
        return;
    case SDLK_UP: vertical(-1); break;
    case SDLK_DOWN: vertical(1); break;
    case SDLK_PAGEUP: vertical(-16); break;
    case SDLK_PAGEDOWN: vertical(16); break;
    case SDLK_LEFT:
        if (shift) {
            cur_channel = std::max(cur_channel - 1, 0);
        } else {
            clear_selection();
            if (cur_field > 0) {
                --cur_field;
                // Steps over the hidden delay fields: left from 7 comes to 6 and is sent on to 4.
                if (!show_delay && (cur_field == 5 || cur_field == 6)) cur_field = 4;
            } else if (cur_channel > 0) {
                // From a channel's first field the cursor enters the previous channel at its last
                // one, so Left walks through the fields without a jump.
                --cur_channel;
                cur_field = 12;
            }
        }
        moved = true;
        break;
    case SDLK_RIGHT:
        if (shift) {
            cur_channel = std::min(cur_channel + 1, tracker::CHANNELS - 1);
        } else {
            clear_selection();
            if (cur_field < 12) {
                ++cur_field;
                // The same skip to the right: from 4 the step lands on 5 and goes on to 7, the
                // first effect letter.
                if (!show_delay && (cur_field == 5 || cur_field == 6)) cur_field = 7;
            } else if (cur_channel < tracker::CHANNELS - 1) {
                ++cur_channel;
                cur_field = 0;
            }
        }
        moved = true;
        break;
    default: break;
    }
    if (moved) {
        // Stretches the block to the new cursor place; after a plain move the selection is already
        // cleared and this is skipped.
        if (sel_active) select_to(cur_row, cur_channel);
        return;
    }

    if (cur_field == 0) {
        // A held key would otherwise enter its note again and again down the pattern.
        if (e.repeat) return;
        // Note off and note cut sit on keys the piano map leaves free, so they are tested by
        // position before it.
        if (e.scancode == SDL_SCANCODE_1) {
            if (edit_mode) enter_note(tracker::NOTE_OFF);
            return;
        }
        if (e.scancode == SDL_SCANCODE_GRAVE) {
            if (edit_mode) enter_note(tracker::NOTE_CUT);
            return;
        }
        int semitone = piano_semitone(e.scancode);
        if (semitone < 0) return;
        int note = piano_note(semitone);
        // Chosen before this key is stored in held_keys, or the key would count its own channel as
        // taken.
        int ch = preview_channel();
        held_keys[int(e.scancode)] = ch;
        player.note_on(ch, u8(note), cur_instrument, 0xFF);
        // The note sounds in either mode but is written only in edit mode, and to the cursor's
        // channel, even if the preview went to another one.
        if (edit_mode) enter_note(u8(note));
        return;
    }
    if (!edit_mode) return;
    if (cur_field == 7 || cur_field == 10) {
        // effect_letter turns the letter into upper case, so Shift makes no difference here.
        if (k >= SDLK_A && k <= SDLK_Z) effect_letter(char('a' + (k - SDLK_A)));
        return;
    }
    // The remaining fields are hex digits; other keys give -1 and are ignored.
    int digit = hex_digit(e);
    if (digit >= 0) value_digit(digit);
}

// Releases the note on the channel it was started on, even if the cursor, the octave or the key
// focus has changed since. A key that started no note is not in held_keys and is ignored.
void App::key_up(SDL_KeyboardEvent const& e) {
    auto it = held_keys.find(int(e.scancode));
    if (it == held_keys.end()) return;
    player.note_off(it->second);
    held_keys.erase(it);
}

}  // namespace trackerkyx
