// The tracker's editing operations: cells, blocks and the clipboard, the order list, pattern
// lengths, rows per beat, instruments and the game import. Every change records its undo step
// before it changes anything.
#include "tracker/tracker.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace trackerkyx {

using tracker::Cell;
using tracker::CHANNELS;
using tracker::Instrument;
using tracker::Pattern;
using tracker::Song;

// Character column of each cursor field inside a channel; the first row is the layout without the
// delay column, where delay fields 5 and 6 have no place and hold -1. Field 0 is the note, 1-2 the
// instrument digits, 3-4 volume, 5-6 delay, 7 and 10 the effect letters, 8-9 and 11-12 their
// values.
int const FIELD_X[2][13] = {{0, 4, 5, 7, 8, -1, -1, 10, 11, 12, 14, 15, 16},
                            {0, 4, 5, 7, 8, 10, 11, 13, 14, 15, 17, 18, 19}};
// Width of each field in characters: the note takes three, each digit or letter one.
int const FIELD_W[13] = {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Clamps the cursor before indexing, so a call may move it. The reference points into
// song.patterns, so adding a pattern or replacing the song can leave it dangling.
Pattern& App::cur_pattern() {
    clamp_cursor();
    return song.patterns[size_t(song.order[size_t(cur_order)])];
}

// Moves by the edit step after an entry and stops at the last row instead of wrapping; a step of 0
// leaves the cursor where it is.
void App::step_down() {
    if (edit_step == 0) return;
    cur_row = std::clamp(cur_row + edit_step, 0, cur_pattern().rows - 1);
}

// The cells a block operation works on: the selection, or the single cell at the cursor when there
// is none. A selection of rows 40-70 gives 40-63 in a 64-row pattern; in a 32-row pattern it
// starts past the end, so it is dropped and the cursor cell is used.
App::Block App::block() {
    Pattern& p = cur_pattern();
    if (sel_active) {
        // A selection made in a longer pattern keeps only the rows this one has.
        if (sel_row0 < p.rows) return {sel_row0, std::min(sel_row1, p.rows - 1), sel_ch0, sel_ch1};
        sel_active = false;
    }
    return {cur_row, cur_row, cur_channel, cur_channel};
}

void App::clear_selection() {
    sel_active = false;
    sel_dragging = false;
}

// Spans the block between the fixed anchor and the given cell, sorted so that row0 <= row1 and ch0
// <= ch1 whichever way the cursor went. With the anchor at row 10, moving to row 4 gives 4-10.
void App::select_to(int row, int channel) {
    sel_row0 = std::min(sel_anchor_row, row);
    sel_row1 = std::max(sel_anchor_row, row);
    sel_ch0 = std::min(sel_anchor_ch, channel);
    sel_ch1 = std::max(sel_anchor_ch, channel);
    sel_active = true;
}

// Call this before the cursor moves, since the anchor is taken from its present place. An active
// selection keeps its anchor, so repeated calls extend it instead of starting anew.
void App::start_selection() {
    if (sel_active) return;
    sel_anchor_row = cur_row;
    sel_anchor_ch = cur_channel;
    select_to(cur_row, cur_channel);
}

void App::enter_note(u8 note) {
    pattern_undo("enter note");
    Cell& c = cur_pattern().at(cur_row, cur_channel);
    c.note = note;
    // Only pitches 1-96 take the current instrument; other note values, such as note off and note
    // cut, leave the cell's instrument as it was.
    if (note >= 1 && note <= 96) c.instrument = u8(cur_instrument);
    modified = true;
    step_down();
}

// Shifts the pitches of the block and leaves empty cells and special notes alone. Results stop at
// 1 and 96, so moving up and down again may not restore a note: 90 up 12 becomes 96, and down 12
// becomes 84.
void App::transpose(int semitones) {
    Block b = block();
    pattern_undo("transpose");
    Pattern& p = cur_pattern();
    for (int r = b.row0; r <= b.row1; ++r)
        for (int ch = b.ch0; ch <= b.ch1; ++ch) {
            Cell& c = p.at(r, ch);
            if (c.note >= 1 && c.note <= 96) c.note = u8(std::clamp(c.note + semitones, 1, 96));
        }
}

// Puts one hex digit into the half of the byte under the cursor. On an old value of 0x35, digit A
// gives 0xA5 in the high field and 0x3A in the low one. The note and the two effect letters take
// no digits.
void App::value_digit(int digit) {
    int f = cur_field;
    if (f < 1 || f > 12 || f == 7 || f == 10) return;
    pattern_undo("edit value");
    Cell& c = cur_pattern().at(cur_row, cur_channel);
    u8* value = f <= 2 ? &c.instrument : f <= 4 ? &c.volume : f <= 6 ? &c.delay
              : f <= 9 ? &c.effect_value[0] : &c.effect_value[1];
    bool high = f == 1 || f == 3 || f == 5 || f == 8 || f == 11;
    int old = *value;
    // An empty volume starts from 0, so that a first digit 4 gives 0x40 and not 0x4F.
    if (value == &c.volume && old == 0xFF) old = 0;
    int v = high ? (digit << 4) | (old & 0x0F) : (old & 0xF0) | digit;
    // 0xFF marks an empty volume, so typing FF is stored as 0xFE to remain a value.
    if (value == &c.volume && v == 0xFF) v = 0xFE;
    *value = u8(v);
    // The high digit leads on to the low one; the low digit goes back to the high field and then
    // steps down, so values can be typed row after row.
    if (high) {
        ++cur_field;
    } else {
        --cur_field;
        step_down();
    }
}

void App::effect_letter(char letter) {
    if (cur_field != 7 && cur_field != 10) return;
    pattern_undo("effect");
    Cell& c = cur_pattern().at(cur_row, cur_channel);
    // The cast matters because toupper is undefined for a negative char.
    c.effect[cur_field == 7 ? 0 : 1] = char(std::toupper(static_cast<unsigned char>(letter)));
    ++cur_field;
}

// Empties the whole cell, or only what the cursor field belongs to, then steps down so that
// repeated presses clear a column. An effect loses its letter and value together, from whichever
// of its three fields.
void App::clear_field(bool whole) {
    pattern_undo("clear");
    Cell& c = cur_pattern().at(cur_row, cur_channel);
    int f = cur_field;
    if (whole) {
        c = Cell{};
    } else if (f == 0) {
        c.note = 0;
        c.instrument = 0;
        c.volume = 0xFF;
        // The delay goes with the note only if the cell has no effect left in either slot;
        // otherwise it stays with the effects.
        bool no_effects = !c.effect[0] && !c.effect_value[0] && !c.effect[1] && !c.effect_value[1];
        if (no_effects) c.delay = 0;
    } else if (f <= 2) {
        c.instrument = 0;
    } else if (f <= 4) {
        c.volume = 0xFF;
    } else if (f <= 6) {
        c.delay = 0;
    } else {
        int i = f <= 9 ? 0 : 1;
        c.effect[i] = 0;
        c.effect_value[i] = 0;
    }
    step_down();
}

// Opens a blank row at the cursor in one channel or in all of them. The pattern keeps its length,
// so the content of the last row is lost.
void App::insert_row(bool all) {
    pattern_undo("insert row");
    Pattern& p = cur_pattern();
    int c0 = all ? 0 : cur_channel, c1 = all ? CHANNELS - 1 : cur_channel;
    for (int ch = c0; ch <= c1; ++ch) {
        // Runs from the bottom up, because going down would copy the cursor row over everything
        // below it.
        for (int r = p.rows - 1; r > cur_row; --r) p.at(r, ch) = p.at(r - 1, ch);
        p.at(cur_row, ch) = Cell{};
    }
}

// Removes the row above the cursor and pulls the rest up, leaving the last row blank. With the
// cursor on row 5, row 4 goes and the cursor ends on row 4; on row 0 there is nothing above to
// remove.
void App::delete_row(bool all) {
    if (cur_row <= 0) return;
    pattern_undo("delete row");
    --cur_row;
    Pattern& p = cur_pattern();
    int c0 = all ? 0 : cur_channel, c1 = all ? CHANNELS - 1 : cur_channel;
    for (int ch = c0; ch <= c1; ++ch) {
        for (int r = cur_row; r < p.rows - 1; ++r) p.at(r, ch) = p.at(r + 1, ch);
        p.at(p.rows - 1, ch) = Cell{};
    }
}

void App::play_row() {
    Pattern& p = cur_pattern();
    player.play_row(p, cur_row);
    // Advances one row whatever the edit step is, and stays on the last row.
    cur_row = std::min(cur_row + 1, p.rows - 1);
}

// Draws a straight line between the top and bottom cells of each selected channel, in the value
// column under the cursor. block() has to run before sel_active is tested, since it drops a
// selection that lies past the pattern's end.
void App::interpolate() {
    Block b = block();
    if (!sel_active || b.row0 >= b.row1) {
        set_status("Interpolate needs a selection of at least two rows");
        return;
    }
    pattern_undo("interpolate");
    Pattern& p = cur_pattern();
    int f = cur_field;
    // Column 1 is volume, 2 delay, 3 and 4 the two effect values; with the cursor on the note or
    // instrument the first effect value is used.
    int column = f == 3 || f == 4 ? 1 : f == 5 || f == 6 ? 2 : f >= 10 ? 4 : 3;
    auto ref = [&](Cell& c) -> u8& {
        return column == 1 ? c.volume : column == 2 ? c.delay
             : column == 3 ? c.effect_value[0] : c.effect_value[1];
    };
    int hi = column == 1 ? 127 : 255;
    for (int ch = b.ch0; ch <= b.ch1; ++ch) {
        Cell& first = p.at(b.row0, ch);
        Cell& last = p.at(b.row1, ch);
        // Both ends are read out first, because the loop below writes to these cells too.
        double s = ref(first), e = ref(last);
        if (column == 1) {
            // An empty volume at either end counts as the full 0x7F, the top of the volume range
            // used here.
            if (first.volume == 0xFF) s = 0x7F;
            if (last.volume == 0xFF) e = 0x7F;
        }
        char letter = 0;
        if (column >= 3) {
            int i = column - 3;
            // The top cell's effect letter is written down the whole block, or the bottom one's if
            // the top has none. With neither, only the values change.
            letter = first.effect[i] ? first.effect[i] : last.effect[i];
        }
        for (int k = b.row0; k <= b.row1; ++k) {
            Cell& c = p.at(k, ch);
            // From 0 on row 0 to 64 on row 4, row 1 gets 1 * 64 / 4 + 0 = 16. The division cannot
            // be by zero, as the block has at least two rows.
            long v = std::lround(double(k - b.row0) * (e - s) / double(b.row1 - b.row0) + s);
            ref(c) = u8(std::clamp<long>(v, 0, hi));
            if (letter) c.effect[column - 3] = letter;
        }
    }
}

void App::set_instrument() {
    Block b = block();
    pattern_undo("set instrument");
    Pattern& p = cur_pattern();
    for (int r = b.row0; r <= b.row1; ++r)
        for (int ch = b.ch0; ch <= b.ch1; ++ch) {
            Cell& c = p.at(r, ch);
            if (c.note >= 1 && c.note <= 96) c.instrument = u8(cur_instrument);
        }
}

void App::toggle_mute(int channel) {
    if (channel >= 0 && channel < CHANNELS) player.mute[channel] = !player.mute[channel];
}

void App::solo(int channel) {
    for (int c = 0; c < CHANNELS; ++c) player.mute[c] = c != channel;
}

// If the cursor's channel is the only one audible, all channels are switched on again; otherwise
// it becomes the only one.
void App::solo_toggle() {
    int audible = 0;
    for (int c = 0; c < CHANNELS; ++c) audible += !player.mute[c];
    if (!player.mute[cur_channel] && audible == 1) {
        for (bool& m : player.mute) m = false;
    } else {
        solo(cur_channel);
    }
}

// ---- clipboard ----

void App::copy(bool cut) {
    Block b = block();
    clip_rows = b.row1 - b.row0 + 1;
    clip_channels = b.ch1 - b.ch0 + 1;
    // Cells lie row by row without gaps. In a block of 4 rows and 2 channels, the last cell is at
    // 3 * 2 + 1 = 7; paste computes the same index.
    clipboard.assign(size_t(clip_rows) * size_t(clip_channels), Cell{});
    if (cut) pattern_undo("cut");
    Pattern& p = cur_pattern();
    for (int r = b.row0; r <= b.row1; ++r)
        for (int ch = b.ch0; ch <= b.ch1; ++ch) {
            Cell& c = p.at(r, ch);
            clipboard[size_t(r - b.row0) * size_t(clip_channels) + size_t(ch - b.ch0)] = c;
            if (cut) c = Cell{};
        }
    set_status(std::string(cut ? "Cut " : "Copied ") + std::to_string(clip_rows) + " rows x " +
               std::to_string(clip_channels) + " channels");
}

// Writes the clipboard with its top left cell at the cursor; rows past the pattern's end and
// channels past the last are left out. A plain paste also copies empty cells, which clear what was
// there.
void App::paste(bool mix) {
    if (clipboard.empty()) return;
    pattern_undo(mix ? "paste mix" : "paste");
    Pattern& p = cur_pattern();
    for (int i = 0; i < clip_rows && cur_row + i < p.rows; ++i)
        for (int j = 0; j < clip_channels && cur_channel + j < CHANNELS; ++j) {
            Cell const& src = clipboard[size_t(i) * size_t(clip_channels) + size_t(j)];
            Cell& dst = p.at(cur_row + i, cur_channel + j);
            if (!mix) {
                dst = src;
                continue;
            }
            // The instrument comes along only where the note was free, so an existing note keeps
            // its sound.
            if (dst.note == 0) {
                dst.note = src.note;
                if (dst.instrument == 0) dst.instrument = src.instrument;
            }
            if (dst.volume == 0xFF) dst.volume = src.volume;
            for (int e = 0; e < 2; ++e)
                if (!dst.effect[e] && !dst.effect_value[e]) {
                    dst.effect[e] = src.effect[e];
                    dst.effect_value[e] = src.effect_value[e];
                }
        }
}

// ---- order list ----

bool App::room_for_pattern() {
    if (!room_in_order()) return false;
    if (song.patterns.size() < tracker::IMPORT_MAX_PATTERNS) return true;
    set_status("A song holds at most 1000 patterns");
    return false;
}

bool App::room_in_order() {
    if (song.order.size() < size_t(tracker::MAX_ORDER)) return true;
    set_status(format("The order list holds at most %d positions", tracker::MAX_ORDER));
    return false;
}

// Adds an empty pattern with the length and speed of the current one, and places it right after
// the current order position.
void App::order_new() {
    if (!room_for_pattern()) return;
    song_undo("new pattern");
    Pattern const& at = cur_pattern();
    Pattern p;
    p.resize(at.rows);
    p.cells.assign(size_t(at.rows) * CHANNELS, Cell{});
    p.speed = at.speed;
    song.patterns.push_back(std::move(p));
    // The new pattern is the last in the list, so with six patterns after the push its number is
    // 5.
    song.order.insert(song.order.begin() + cur_order + 1, s32(song.patterns.size() - 1));
    ++cur_order;
    cur_row = 0;
    clamp_cursor();
}

void App::order_clone() {
    if (!room_for_pattern()) return;
    song_undo("clone pattern");
    // Copied into a local first, since push_back may move the storage that cur_pattern() refers
    // to.
    Pattern copy = cur_pattern();
    song.patterns.push_back(std::move(copy));
    song.order.insert(song.order.begin() + cur_order + 1, s32(song.patterns.size() - 1));
    ++cur_order;
    clamp_cursor();
}

// Inserts the same pattern number again instead of a copy, so an edit shows at both positions and
// only the order list needs room.
void App::order_repeat() {
    if (!room_in_order()) return;
    clamp_cursor();
    song_undo("repeat pattern");
    s32 entry = song.order[size_t(cur_order)];
    song.order.insert(song.order.begin() + cur_order + 1, entry);
    ++cur_order;
    clamp_cursor();
}

// Takes out the order entry only; the pattern stays in the song. The last remaining entry cannot
// be removed, as cur_pattern() needs one to index.
void App::order_delete() {
    if (song.order.size() < 2) return;
    clamp_cursor();
    song_undo("remove order");
    song.order.erase(song.order.begin() + cur_order);
    clamp_cursor();
}

// Swaps the entry with the one delta places away and lets the cursor follow it; a target outside
// the list changes nothing.
void App::order_move(int delta) {
    clamp_cursor();
    int to = cur_order + delta;
    if (to < 0 || to >= int(song.order.size())) return;
    song_undo("move order");
    std::swap(song.order[size_t(cur_order)], song.order[size_t(to)]);
    cur_order = to;
    clamp_cursor();
}

// Changes which pattern a position plays, held within the existing patterns. With undoable false
// no step is recorded here, so the caller has to have one if the change is to be undone.
void App::order_pattern_step(int index, int delta, bool undoable) {
    if (index < 0 || index >= int(song.order.size())) return;
    if (undoable) song_undo("order");
    s32& e = song.order[size_t(index)];
    e = std::clamp(e + delta, 0, int(song.patterns.size()) - 1);
    modified = true;
    clamp_cursor();
}

void App::order_set_restart(int index) {
    song_undo("restart");
    song.restart = index;
}

// ---- song properties and rows per beat ----

void App::double_pattern() {
    Pattern& p = cur_pattern();
    if (p.rows * 2 > 256) return;
    pattern_undo("double pattern");
    Pattern& q = cur_pattern();
    std::vector<Cell> cells(size_t(q.rows) * 2 * CHANNELS);
    for (int r = 0; r < q.rows; ++r)
        for (int ch = 0; ch < CHANNELS; ++ch) cells[size_t(2 * r) * CHANNELS + size_t(ch)] = q.at(r, ch);
    q.rows *= 2;
    // Rows and cells must change together, since the cell index is row * CHANNELS + channel.
    q.cells = std::move(cells);
    q.speed = 0;
}

// Keeps every second row from row 0 and drops the others with their notes. An odd length rounds
// down: 5 rows become 2, taken from rows 0 and 2.
void App::halve_pattern() {
    Pattern& p = cur_pattern();
    if (p.rows <= 1) return;
    pattern_undo("halve pattern");
    Pattern& q = cur_pattern();
    int rows = q.rows / 2;
    std::vector<Cell> cells(size_t(rows) * CHANNELS);
    for (int r = 0; r < rows; ++r)
        for (int ch = 0; ch < CHANNELS; ++ch) cells[size_t(r) * CHANNELS + size_t(ch)] = q.at(2 * r, ch);
    q.rows = rows;
    q.cells = std::move(cells);
    q.speed = 0;
    clamp_cursor();
}

void App::set_tick_rate(double hz) {
    song_undo("tick rate");
    // Stores the clock cycles per tick, kept within 500 to 200000. Rates of 1 or less take the
    // upper limit without dividing, which also covers zero.
    song.tick_cycles = hz > 1 ? std::clamp(tracker::CLOCK_HZ / hz, 500.0, 200000.0) : 200000.0;
}

bool any_delay(Song const& s) {
    for (Pattern const& p : s.patterns)
        for (Cell const& c : p.cells)
            if (c.delay) return true;
    return false;
}

// Looks for a real pitch in any pattern, whether or not the order list uses it; note off and note
// cut do not count.
bool channel_has_note(Song const& s, int channel) {
    for (Pattern const& p : s.patterns)
        for (int r = 0; r < p.rows; ++r) {
            u8 n = p.at(r, channel).note;
            if (n >= 1 && n <= 96) return true;
        }
    return false;
}

// Lays the song out anew on a copy, so a failure or an unchanged result leaves the song and the
// undo list alone. The message is shown in either case.
void App::spread_rows(int rows_per_beat) {
    player.stop();
    Song copy = song;
    std::string message;
    if (tracker::respace(copy, rows_per_beat, message) && !(copy == song)) {
        song_undo(rows_per_beat > 0 ? "rows per beat" : "one row length");
        Pattern const& before = cur_pattern();
        // The cursor's place is kept as a fraction of the pattern, taken before the song is
        // replaced: row 16 of 64 is 0.25, which becomes row 8 of 32.
        double place = before.rows > 0 ? double(cur_row) / double(before.rows) : 0;
        song = std::move(copy);
        player.set_song(&song);
        clear_selection();
        clamp_cursor();
        cur_row = int(double(cur_pattern().rows) * place);
        if (any_delay(song)) show_delay = true;
        clamp_cursor();
    }
    spread_message = message;
    set_status(message);
}

// ---- instruments and the game import ----

void App::new_instrument() {
    if (song.instruments.size() >= size_t(MAX_INSTRUMENTS)) return;
    song_undo("new instrument");
    Instrument ins = tracker::default_instruments().front();
    ins.name = "new instrument";
    ins.origin.clear();
    song.instruments.push_back(ins);
    // Instrument numbers start at 1, so the new size is the number of the one just added.
    cur_instrument = int(song.instruments.size());
    show_instrument_editor = true;
}

void App::copy_instrument() {
    if (cur_instrument < 1 || size_t(cur_instrument) > song.instruments.size()) return;
    if (song.instruments.size() >= size_t(MAX_INSTRUMENTS)) return;
    song_undo("duplicate instrument");
    // A copy by value, because pushing a reference's source could move it; the index is one less
    // than the instrument number.
    Instrument ins = song.instruments[size_t(cur_instrument - 1)];
    ins.name += " copy";
    song.instruments.push_back(ins);
    cur_instrument = int(song.instruments.size());
}

// Imports into a separate song, so a failed import leaves the open one untouched. Replacing
// unsaved changes is recorded as an undo step.
void App::import_game_song(tracker::GameSongInfo const& info) {
    Song imported;
    std::string err, notes;
    bool was_modified = modified;
    if (!tracker::import_song(game_sounds, info.command, imported, err, &notes, import_rows)) {
        set_status("Import failed: " + err);
        return;
    }
    if (was_modified) {
        song_undo("import song");
    } else {
        // Old steps name patterns of the song that is replaced: they go with it.
        undo.clear();
        redo.clear();
    }
    // The player is stopped before the song it plays is replaced, and is given the song again
    // afterwards.
    player.stop();
    song = std::move(imported);
    path.clear();
    song_file.forget();
    cur_order = cur_row = 0;
    cur_instrument = 1;
    player.set_song(&song);
    decide_delay_column();
    modified = true;
    import_notes = notes;
    set_status("Imported " + info.name + (notes.empty() ? "" : " (see the notes in the import window)"));
}

// Adds the voices in order until the instrument list is full, so the status reports how many
// really went in.
void App::add_game_voices() {
    song_undo("add game instruments");
    size_t added = 0;
    for (Instrument const& v : game_sounds.voices) {
        if (song.instruments.size() >= size_t(MAX_INSTRUMENTS)) break;
        song.instruments.push_back(v);
        ++added;
    }
    set_status("Added " + std::to_string(added) + " instruments");
}

void App::add_game_voice(size_t k) {
    if (k >= game_sounds.voices.size()) return;
    song_undo("add game instrument");
    if (song.instruments.size() < size_t(MAX_INSTRUMENTS)) song.instruments.push_back(game_sounds.voices[k]);
    cur_instrument = int(song.instruments.size());
}

void App::add_speech_instruments() {
    song_undo("add speech");
    for (size_t k = 0; k < player.phrases.size(); ++k) {
        if (song.instruments.size() >= size_t(MAX_INSTRUMENTS)) break;
        Instrument ins;
        ins.kind = 1;
        ins.speech = s32(k);
        // There may be fewer names than phrases; the rest are named by number, such as "phrase
        // 12".
        ins.name = k < game_sounds.phrase_names.size() ? game_sounds.phrase_names[k]
                                                       : "phrase " + std::to_string(k);
        ins.origin = "game speech phrase " + std::to_string(k);
        song.instruments.push_back(ins);
    }
}

}  // namespace trackerkyx
