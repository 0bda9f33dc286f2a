// The game RAM map: every named cell of the main program's 4 KB of RAM (0x0000-0x0FFF), with
// its address, type and element count. Routines name cells through it (`ram::vblank_flag`
// converts to its address), and the debug menu and the level editor walk `ram::CELLS`.
//
// Conventions: a word is little-endian at an even address; an array of n elements has element
// k at address + k (bytes) or address + 2k (words); the type gives width and signedness as the
// routines test it (signed where they branch on the sign). BLOCK cells are records or byte
// areas whose parts are listed as cells of their own where they have a name. Some cells alias
// others on purpose: a record and its fields, and the bytes that the score and operator screens
// reuse while no game runs.
//
// Power-on clears 0x0080-0x0FFF; 0x0000-0x007F is never cleared by the program.
#pragma once

#include "board/types.h"

namespace logic::ram {

// The type of one element, from which Cell works out widths and steps. U8 and I8 take one byte,
// U16 and I16 two, U32 four; the sign makes no difference to sizes or addresses and matters only
// to whoever reads the value. BLOCK stands for plain bytes without an element type. The rows of
// the table name these enumerators bare and the expansion puts Type:: in front, so renaming one
// means changing its rows too. A new wider type also needs its own case in element_size, which
// would otherwise count it as one byte.
enum class Type : u8 { U8, I8, U16, I16, U32, BLOCK };

// One named cell. For BLOCK cells `count` is the size in bytes.
struct Cell {
    // Made from the row's identifier by the preprocessor, so the text and the constant's name
    // cannot drift apart. It points to a string literal, which lives as long as the program and is
    // never freed. Two rows cannot share a name, because the second would define the same constant
    // again and fail to compile; unlike the address, the name therefore tells one cell from
    // another.
    const char* name;
    // Address of the first byte. It does not identify a cell: obj_type, high_score_table and
    // stats_reply all start at 0x0370, so a search by address can give several answers and has to
    // choose among them. Some addresses are tied to each other. The waiting player's fields lie
    // 0x3E above the active player's, as player_cash at 0x0256 and other_player_cash at 0x0294
    // show, or park_score at 0x0258 and other_park_score at 0x0296. Nothing here checks such
    // distances, so a change to one side has to be carried over to the other by hand.
    u16 address;
    // Describes one element, not the whole cell: obj_x is I16 although it covers 64 bytes.
    // Overlapping cells may give the same bytes different types. The byte at 0x0302 belongs to the
    // BLOCK probe_tiles and also to the U16 array probe_tile_words, so code that shows or edits
    // memory has to go by the cell it started from, not by the address.
    Type type;
    // Elements, or bytes for a BLOCK; a single variable has 1. The byte length follows from it:
    // irq_vectors has 32 words and so covers 64 bytes, 0x0030-0x006F. The count of a BLOCK is
    // written by hand and not derived from the cells inside it. sprite_lists has 386 bytes,
    // 0x0808-0x0989, which is the sum of its links (64 + 64), its offsets (128 + 128) and its two
    // heads; if one of these parts changed its length, this count would have to follow.
    u16 count;
    // Text for people, a string literal like the name; nothing in this header reads it. Where an
    // array holds unlike things, this is the only place that says which element is which:
    // zone_cursor has three words, and only its text tells that the one at 0x0236 is a counter and
    // not a coordinate. Such an inner address is not tied to the address field, so it has to be
    // corrected by hand when a cell moves.
    const char* meaning;

    // Implicit on purpose, so that a cell can stand wherever an address is expected, as in
    // at(ram::text_cursor). The result is the address and never the value stored there. Arithmetic
    // on a cell goes through this conversion and therefore counts bytes: obj_x + 1 is 0x06F1, in
    // the middle of the first word, while obj_x.at(1) is 0x06F2, the second element. Comparing two
    // cells compares their addresses as well, so obj_type == high_score_table is true although
    // they are different cells. Being constexpr, it also works in constant expressions.
    constexpr operator u16() const { return address; }
    // Bytes of one element.
    constexpr u16 element_size() const {
        // The one place where a type turns into a width; size and at both build on it, so the
        // extent of a cell and the step between its elements cannot disagree. It is constexpr and
        // can be worked out while compiling.
        switch (type) {
        // Both word types share a width, since the sign does not change the step. For obj_x at
        // 0x06F0, at(3) is 0x06F0 + 2 x 3 = 0x06F6, and 32 elements make 64 bytes. The last one,
        // at(31), lies at 0x072E, right before obj_y at 0x0730. The index is not compared with the
        // count: obj_x.at(32) gives 0x0730 and so names the first element of obj_y. A caller has
        // to keep k from 0 to count - 1.
        case Type::U16:
        case Type::I16: return 2;
        // Stored as two words, the low one first: mul32_result has its low word at 0x0204 and its
        // high word at 0x0206. The address is even but need not be a multiple of four.
        // player_score starts at 0x023E and ends at 0x0241, so code that reads such a cell must
        // not count on four-byte alignment.
        case Type::U32: return 4;
        // Takes U8, I8 and BLOCK. With a width of 1 for a BLOCK, its size equals its count and
        // at(k) is simply byte k: player_block covers 62 bytes, and its at(4) is 0x0242, where
        // player_score2 stands. The step says nothing about the fields inside a block; byte 5 of
        // player_block is the high half of that same word. To reach a field with its proper width,
        // use the cell that names it.
        default: return 1;
        }
    }
    // Bytes of the whole cell.
    constexpr u16 size() const { return static_cast<u16>(element_size() * count); }
    // Address of element k.
    constexpr u16 at(int k) const { return static_cast<u16>(address + element_size() * k); }
};

// X(name, address, type, count, meaning), in address order within each area.
#define KYX_GAME_RAM(X)                                                                                     \
    /* Vectors and stack */                                                                                 \
    X(trap_vectors, 0x0004, U16, 4, "bus-error and reserved-instruction vectors (PC, PSW)")                 \
    X(irq_vectors, 0x0030, U16, 32, "interrupt vectors: handler at V, PSW at V+2, V = 0x30-0x6C")           \
    X(stack, 0x0080, U16, 128, "emulated stack; SP 0x017E after power-on, first push at 0x017C")            \
    /* System variables 0x0180-0x01FF */                                                                    \
    X(no_time_limit, 0x0180, U16, 1, "non-zero once the freeze input was seen: the town timer never ends")  \
    X(text_table, 0x0184, U16, 1, "address of the current string table (window A)")                        \
    X(text_cursor, 0x0186, U16, 1, "text-layer address where the next character goes")                     \
    X(text_attr, 0x0188, U16, 1, "attribute bits OR'ed into every character word")                         \
    X(text_attr2, 0x018A, U16, 1, "second attribute word of the large and big characters")                 \
    X(irq_enable_copy, 0x018C, U16, 1, "copy of the interrupt enable 0x1600, written before it")           \
    X(not_playing, 0x018E, U8, 1, "non-zero while no player plays")                                       \
    X(game_state, 0x018F, U8, 1, "game-flow state; 4 = attract mode")                                     \
    X(button_armed, 0x0190, U8, 1, "button edge latch; kick-press latch in self-test")                    \
    X(irq32_phase, 0x0191, U8, 1, "32V interrupts since the last vertical blank; 77 after an installer")  \
    X(vblank_flag, 0x0192, U8, 1, "bumped by every vertical blank; wait_vblank clears it")                \
    X(input_bits, 0x0193, U8, 1, "debounced switches, 1 = active: 7 kick, 6 jump, 2 step, 0 freeze")      \
    X(input_raw_prev, 0x0194, U8, 1, "previous switch reading, inverted")                                 \
    X(vblank_busy, 0x0196, U8, 1, "counter around the gameplay vertical-blank work")                      \
    X(gameplay_irqs, 0x0197, U8, 1, "1 while the gameplay interrupt set is installed")                    \
    X(sound_queue, 0x0198, U8, 8, "ring of queued sound-CPU command bytes")                               \
    X(sound_queue_read, 0x01A0, U8, 1, "ring index of the next command to send")                          \
    X(sound_queue_write, 0x01A1, U8, 1, "ring index of the next free entry")                              \
    X(sound_error, 0x01A2, U8, 1, "sound-board error: 1 status, 2 reply, 3 no 0xAA, 4 no 0x55, 5 latch")  \
    X(sound_status, 0x01A3, U8, 1, "the sound CPU's last status byte")                                    \
    X(sound_query_busy, 0x01A4, U8, 1, "1 while a routine is inside a sound-CPU query")                   \
    X(effect_sounds, 0x01A6, U8, 2, "the two effect-sound slots, 0 = free")                               \
    X(scroll_x, 0x01A8, U16, 1, "playfield x scroll now loaded (64 units a pixel)")                       \
    X(scroll_y, 0x01AA, U16, 1, "playfield y scroll now loaded")                                          \
    X(next_scroll_x, 0x01AC, U16, 1, "x scroll for the next frame")                                       \
    X(next_scroll_y, 0x01AE, U16, 1, "y scroll for the next frame")                                       \
    X(camera_speed_x, 0x01B0, I16, 1, "camera scroll speed x")                                            \
    X(camera_speed_y, 0x01B2, I16, 1, "camera scroll speed y")                                            \
    X(skater_speed, 0x01B4, I16, 1, "the skater's signed speed along his rolling direction")              \
    X(wall_speed, 0x01B6, I16, 1, "speed kept in each frame of a wall contact")                          \
    X(main_loop_count, 0x01C2, U16, 1, "restarts of the main loop's job list")                            \
    X(frame_count, 0x01C4, U16, 1, "frame counter, bumped by every vertical blank")                       \
    X(dial_angle, 0x01C6, U16, 1, "rotary joystick angle 0-143, 36 = up")                                 \
    X(dial_turn_abs, 0x01C8, U16, 1, "size of this frame's stick turn")                                   \
    X(dial_turn, 0x01CA, I16, 1, "signed stick turn of this frame")                                       \
    X(tile_bank_a, 0x01CC, U16, 1, "first playfield tile-bank number")                                    \
    X(tile_bank_b, 0x01CE, U16, 1, "second playfield tile-bank number")                                   \
    X(video_page_copy, 0x01D0, U16, 1, "video page number last selected")                                 \
    X(bank_a_copy, 0x01D2, U16, 1, "copy of the window A bank register 0x1400, written first")            \
    X(bank_b_copy, 0x01D4, U16, 1, "copy of the window B bank register 0x1402, written first")            \
    X(terrain_bank_a, 0x01D6, U16, 1, "terrain-table offset of the first tile bank")                      \
    X(terrain_bank_b, 0x01D8, U16, 1, "terrain-table offset of the second tile bank")                     \
    X(town_tune_mask, 0x01DA, U8, 1, "one bit per random town tune not yet played")                        \
    X(rolling_sound_level, 0x01DC, U16, 1, "last rolling-noise sound level")                              \
    X(trick_saved_vz, 0x01DE, I16, 1, "height velocity of object 1 put aside during a trick")             \
    X(trick_sequence, 0x01E0, U16, 1, "address of the trick's frame sequence, 0 = none")                  \
    X(trick_anim_next, 0x01E2, U16, 2, "frame-list addresses of the next trick segment, slots 1 and 2")   \
    X(music_state, 0x01E6, U8, 2, "town-music state bytes")                                               \
    X(sound_level, 0x01E8, U8, 2, "music level fade: target (0xFF once reached), current level 0-3")      \
    X(skater_air, 0x01EA, U8, 1, "0 in the air, 1 on the ground, 2 after a wobbly landing")               \
    X(skater_phase, 0x01EB, U8, 1, "skater animation phase")                                              \
    X(trick_segment, 0x01EE, U8, 1, "sequence index at which the next trick segment begins")              \
    X(trick_next_phase, 0x01EF, U8, 1, "phase the next trick segment commits; 0 = none")                  \
    X(trick_exit, 0x01F0, U8, 1, "0 while the trick runs, else the surface code of the exit animation")  \
    X(trick_kind, 0x01F1, U8, 1, "trick number")                                                          \
    X(landing_flag, 0x01F2, U8, 1, "landing state byte")                                                  \
    X(switch_settings, 0x01F3, U8, 2, "operator switch settings from the sound CPU")                      \
    X(current_player, 0x01F5, U8, 1, "player whose block is active, 0 or 1")                              \
    X(game_mode_flag, 0x01F6, U8, 1, "game-flow mode byte")                                               \
    X(skater_facing, 0x01F8, U8, 1, "the skater's facing, one of 16 directions")                          \
    X(credits, 0x01F9, U8, 2, "credit count and credit state")                                            \
    X(pause_counter, 0x01FC, I16, 1, "hint pause counter, negative to start a pause")                     \
    X(hint_timer, 0x01FE, U16, 1, "hint display delay")                                                   \
    /* Work areas 0x0200-0x023D */                                                                          \
    X(pause_frame, 0x0200, U16, 1, "frame_count at the start of a hint pause")                            \
    X(mul32_result, 0x0204, U32, 1, "product of mul32: low word 0x0204, high word 0x0206")                \
    X(high_score_rank, 0x0208, U16, 1, "score-table index of the player's new entry, or -1")              \
    X(text_number_args, 0x020A, U16, 2, "text-script words; 0x020C the last command word")                \
    X(camera_aim_x, 0x0210, I16, 1, "camera: the skater's screen x one frame ahead")                      \
    X(probe_cursors, 0x0212, U16, 8, "terrain-probe working words")                                       \
    X(traced_height, 0x0222, I16, 1, "height found by trace_cells (0x7FFF none); layer-event mark")       \
    X(controller_reply, 0x0224, I16, 2, "reply of sound command 0x17: step and centre-mark changes")      \
    X(view_copy, 0x0224, BLOCK, 8, "view window copy of the map-object checks: rows first, last; columns") \
    X(map_object_work, 0x022C, U16, 1, "working word of the map-object update")                           \
    X(shape_rows, 0x0230, I16, 1, "lower box bottom, then the mask rows shapes_touch compares")          \
    X(zone_cursor, 0x0232, U16, 3, "zone edge coordinates; 0x0236 the tile-bank change counter")          \
    X(contact_box, 0x0238, U16, 2, "collision words of object_contact")                                   \
    /* Player blocks 0x023E-0x02B9 */                                                                       \
    X(player_block, 0x023E, BLOCK, 62, "the active player's block")                                       \
    X(player_score, 0x023E, U32, 1, "score of the active player")                                         \
    X(player_score2, 0x0242, U16, 1, "score-related word of the status line")                             \
    X(player_stats, 0x0244, U16, 2, "two words of add_score, the status line and message_box")            \
    X(score_threshold, 0x0248, U32, 1, "the next score threshold")                                        \
    X(player_words_024c, 0x024C, U16, 2, "player block words read by game_over_states")                   \
    X(player_timer, 0x0254, U16, 1, "the town timer")                                                     \
    X(player_cash, 0x0256, U16, 1, "cash, 0-9999")                                                        \
    X(park_score, 0x0258, I16, 1, "park score compared with the medal thresholds")                        \
    X(player_flags, 0x025A, U8, 1, "player byte set at a game start")                                     \
    X(park_tickets, 0x025B, U8, 1, "park tickets held, 0-4")                                              \
    X(equipment, 0x025C, U8, 4, "equipment levels 0-3: board, helmet, pads, shoes")                       \
    X(medal_levels, 0x0261, U8, 18, "medal byte per park level (level x 64 at 0x0262 + park level)")      \
    X(hint_due, 0x0273, U8, 1, "k + 1 for the hint counter that ran out last")                            \
    X(hint_counters, 0x0274, I8, 5, "hint countdown counters 0-4")                                        \
    X(ticket_state_279, 0x0279, U8, 1, "ticket state byte")                                               \
    X(park_number, 0x027A, U8, 1, "the park the player is in or entering, 0-3")                           \
    X(player_byte_027b, 0x027B, U8, 1, "player block byte written at a game start")                       \
    X(other_player_block, 0x027C, BLOCK, 62, "the waiting player's block, fields at active + 0x3E")       \
    X(other_player_score, 0x027C, U32, 1, "the waiting player's score")                                   \
    X(other_player_cash, 0x0294, U16, 1, "the waiting player's cash")                                     \
    X(other_park_score, 0x0296, I16, 1, "the waiting player's park score")                                \
    X(parks_state, 0x02B8, U8, 1, "the waiting player's park-number byte")                                \
    /* Work and skater variables 0x02BA-0x036F */                                                           \
    X(main_job_index, 0x02BA, U8, 1, "index 0-6 of the main loop's next job, 7 when done")                \
    X(sound_48_count, 0x02BB, U8, 1, "+1 for command 0x48 sent, -1 for 0x49")                             \
    X(dial_reference, 0x02BC, U16, 1, "dial angle of the last rotary step")                               \
    X(dial_calibrated, 0x02BE, U8, 1, "non-zero once the stick angle was calibrated")                     \
    X(wipe_busy, 0x02BF, U8, 1, "non-zero while a wipe covers the screen")                                \
    X(random_pool, 0x02C0, U8, 32, "random bytes from the sound CPU")                                     \
    X(random_read, 0x02E0, U8, 1, "read index of the random pool")                                        \
    X(random_fill, 0x02E1, U8, 1, "fill index of the random pool")                                        \
    X(slope_vector, 0x02E2, I16, 3, "direction vector of the skater's surface: dx, dy, dz")               \
    X(parked_speed, 0x02E8, I16, 1, "speed parked at a take-off")                                         \
    X(air_speed_factor, 0x02EA, U16, 1, "take-off speed factor in 1/256")                                 \
    X(air_climb_factor, 0x02EC, I16, 1, "climb factor of the ground point while airborne")                \
    X(vertical_accel, 0x02EE, I16, 1, "vertical acceleration: surface pull or gravity")                   \
    X(takeoff_values, 0x02F2, I16, 3, "take-off words; 0x02F6 = 2 x dial_angle")                          \
    X(slope_turn_ptr, 0x02F8, U16, 1, "address of the next byte of the steep-slope turn sequence")        \
    X(getup_timer, 0x02FA, U16, 1, "crash get-up or rescue lying timer")                                  \
    X(push, 0x02FC, I16, 2, "push speed and kick power")                                                  \
    X(trick_height, 0x0300, I16, 1, "height limit of the current trick")                                  \
    X(probe_tiles, 0x0302, BLOCK, 24, "probe points 1-3: tile, row-offset, column and row words")         \
    X(probe_tile_words, 0x0302, U16, 3, "tile (terrain) word of probe points 1-3")                        \
    X(probe_row_offsets, 0x0308, U16, 3, "row offset of probe points 1-3")                                \
    X(probe_column_words, 0x030E, U16, 3, "column word of probe points 1-3")                              \
    X(probe_row_words, 0x0314, U16, 3, "row word of probe points 1-3 (bit 0x2000 = page 3)")              \
    X(steer_direction, 0x031A, U8, 1, "direction asked for this frame")                                   \
    X(wall_state, 0x031B, U8, 2, "direction after a glancing hit; wall-ignore timer")                     \
    X(skater_direction, 0x031D, U8, 1, "the skater's rolling direction, one of 16")                       \
    X(skater_motion_mode, 0x031E, U8, 1, "0 normal, 1 glancing hit, 2 bounce or layer event")             \
    X(skater_state, 0x031F, U8, 1, "0 normal, 1 crashed, 5 rescue, and others")                           \
    X(skater_flags, 0x0320, U8, 6, "kick latch, physics bytes, air-spin, trick, landing mark")            \
    X(slope_turn_count, 0x0326, I8, 1, "countdown of the steep-slope turn sequence")                      \
    X(terrain_code, 0x0327, U8, 1, "terrain byte under the skater")                                       \
    X(terrain_codes, 0x0328, U8, 2, "the lock (last handled event) and this frame's event code")          \
    X(tile_events, 0x032A, U8, 2, "event byte of the tile under the feet (two copies)")                   \
    X(terrain_flip_count, 0x032C, U8, 1, "set 10 at a terrain flip, else decremented")                    \
    X(previous_terrain, 0x032D, U8, 1, "terrain code before the last change")                             \
    X(edge_mode_state, 0x032E, U8, 2, "priority bits of the probed tiles; the edge mode 0-2")             \
    X(skater_move_flags, 0x0330, U8, 4, "phase step, speed class, phase byte, last kick state")           \
    X(last_contact_slot, 0x0334, U8, 1, "object slot that object_contact handled last")                   \
    X(message_queue, 0x0336, BLOCK, 58, "message and text-list state")                                    \
    X(text_list_last, 0x0336, U8, 1, "index of the last text-list entry, 0xFF = empty")                  \
    X(text_list_expiry, 0x0338, U16, 8, "message_clock value at which listed box i expires")              \
    X(text_list, 0x0348, U16, 8, "script address of listed box i")                                        \
    X(queued_count, 0x0358, U8, 1, "queued messages, 0-3")                                                \
    X(queued_time, 0x035A, U16, 4, "display time of queued message k (1-3)")                              \
    X(queued_script, 0x0362, U16, 4, "script address of queued message k (1-3)")                          \
    X(message_clock, 0x036A, U16, 1, "clock of the listed boxes' expiry")                                 \
    X(box_cover_mask, 0x036C, U8, 1, "bit per drawn box, latest in bit 0: it covers the next-ticket panel") \
    X(queued_flush_bits, 0x036D, U8, 1, "erase-first bit per queued message, newest in bit 0")            \
    X(queued_table_bits, 0x036E, U8, 1, "hint-table bit per queued message, newest in bit 0")             \
    /* Object table 0x0370-0x0807: element s of slot s */                                                   \
    X(obj_type, 0x0370, U8, 32, "object type, 0 = none")                                                  \
    X(high_score_table, 0x0370, BLOCK, 240, "while no game runs: 30 high-score entries of 8 bytes")       \
    X(stats_reply, 0x0370, BLOCK, 90, "while no game runs: the statistics reply of command 0x15")         \
    X(obj_map_slot, 0x0390, U8, 32, "map-object slot the object belongs to")                              \
    X(obj_anim, 0x03B0, U16, 32, "pointer to the object's animation list")                                \
    X(obj_shape, 0x03F0, U16, 32, "pointer to the object's type data")                                    \
    X(obj_info, 0x0430, U16, 32, "per-slot word set from the type at creation")                           \
    X(obj_mode, 0x0470, U8, 32, "per-slot mode byte")                                                     \
    X(obj_flags, 0x0490, U8, 32, "0x02/0x04 linked in list 0/1, 0x20/0x40 piece change, free: no 0x86")   \
    X(obj_flags2, 0x04B0, U8, 32, "0x40 held, 0x10 map object, 0x04 just allocated")                      \
    X(obj_sprite_req, 0x04D0, U8, 32, "the object's piece count")                                         \
    X(obj_vx, 0x04F0, I16, 32, "x velocity")                                                              \
    X(obj_sprite_dx, 0x0530, I16, 32, "x offset of the first sprite piece, four times the frame's")       \
    X(obj_vy, 0x0570, I16, 32, "y velocity")                                                              \
    X(obj_vz, 0x05B0, I16, 32, "height velocity")                                                         \
    X(obj_dy, 0x05F0, I16, 32, "per-slot word; reset_object sets 0x8200")                                 \
    X(obj_screen_x, 0x0630, I16, 32, "screen x = obj_x - scroll_x")                                       \
    X(obj_screen_y, 0x0670, I16, 32, "screen y = obj_y + scroll_y + obj_height")                          \
    X(obj_height, 0x06B0, I16, 32, "height z")                                                            \
    X(obj_x, 0x06F0, I16, 32, "world x")                                                                  \
    X(obj_y, 0x0730, I16, 32, "world y")                                                                  \
    X(obj_frame, 0x0770, U8, 32, "first animation byte")                                                  \
    X(obj_frame2, 0x0790, U8, 32, "second animation byte")                                                \
    X(obj_frame3, 0x07B0, U8, 32, "third animation byte")                                                 \
    X(obj_frame4, 0x07D0, U8, 32, "fourth animation byte")                                                \
    X(obj_fraction, 0x07F0, BLOCK, 24, "fraction bytes of slots 0-3: vx, vy, vz, x, y, height")           \
    X(obj_frac_vx, 0x07F0, U8, 4, "vx fraction of slots 0-3")                                             \
    X(obj_frac_vy, 0x07F4, U8, 4, "vy fraction of slots 0-3")                                             \
    X(obj_frac_vz, 0x07F8, U8, 4, "vz fraction of slots 0-3")                                             \
    X(obj_frac_x, 0x07FC, U8, 4, "x fraction of slots 0-3")                                               \
    X(obj_frac_y, 0x0800, U8, 4, "y fraction of slots 0-3")                                               \
    X(obj_frac_height, 0x0804, U8, 4, "height fraction of slots 0-3")                                     \
    /* Sprite lists 0x0808-0x0993: id s in list 0, s + 32 in list 1 */                                      \
    X(sprite_lists, 0x0808, BLOCK, 386, "both sprite lists: next, previous, first, last, heads")          \
    X(sprite_next, 0x0808, I8, 64, "next id in the list; negative = last")                                \
    X(sprite_prev, 0x0848, I8, 64, "previous id; negative = the head")                                    \
    X(sprite_first, 0x0888, U16, 64, "motion-object offset of the object's first entry")                  \
    X(sprite_last, 0x0908, U16, 64, "motion-object offset of its last entry")                             \
    X(sprite_heads, 0x0988, I8, 2, "head id of list 0 and list 1; negative = empty")                      \
    X(piece_queue, 0x098A, BLOCK, 8, "piece-count requests 1-4: slots, then counts")                      \
    X(piece_queue_slots, 0x098A, U8, 4, "piece-count requests 1-4: object slot, 0 = empty")               \
    X(piece_queue_counts, 0x098E, U8, 4, "the new piece count of requests 1-4")                           \
    X(sprite_req_count, 0x0992, U8, 1, "requests not yet completed")                                      \
    X(sprite_half, 0x0993, U8, 1, "the list being rebuilt: 1 at 32V phase 1, 0 at phase 4")               \
    /* Object chain and view window 0x0994-0x09A9 */                                                        \
    X(object_chain, 0x0994, U8, 1, "head of the depth-ordered chain of active objects")                   \
    X(frozen, 0x0995, U8, 1, "developer freeze active")                                                   \
    X(view_window, 0x0996, U16, 4, "map view window: x extent, y extent")                                 \
    X(scroll_blocks, 0x099E, U16, 5, "scroll-block tracking of the camera")                               \
    X(map_check_index, 0x09A8, U16, 1, "copy of current_map_slot kept by the vertical-blank work")        \
    /* Map-object table 0x09AA-0x0E5D (its meanings belong to the middle fixed program) */                 \
    X(map_slot_ctl, 0x09AA, U16, 7, "current slot, -, highest transient slot, highest slot")              \
    X(current_map_slot, 0x09AA, U16, 1, "the current map-object slot")                                    \
    X(map_scan_slot, 0x09AC, U16, 1, "rotating slot index of the two view checks")                        \
    X(transient_top, 0x09AE, U16, 1, "highest transient slot used; 0xFFFF none")                          \
    X(persistent_top, 0x09B0, U16, 1, "highest persistent slot used; 63 none")                            \
    X(place_ptr, 0x09B2, U16, 1, "address of the place word map_object_state examines")                   \
    X(target_place, 0x09B4, U16, 1, "place index of the word at place_ptr")                               \
    X(slot_place, 0x09B6, U16, 1, "place index of the current slot's place")                              \
    X(map_slot_type, 0x09B8, U8, 256, "object type of map object n, or its sprite slot while shown")      \
    X(map_slot_timer, 0x0AB8, U8, 64, "timer of transient map object n")                                  \
    X(map_slot_desc, 0x0AF8, U16, 256, "descriptor: low 9 bits the map cell, bit 15 shown, 0 free")       \
    X(place_occupied, 0x0CF6, U8, 180, "occupancy bit per place index (mask table F:FC74)")               \
    X(map_object_rest, 0x0CF8, BLOCK, 358, "occupancy bits and the rest of the map-object table")         \
    X(place_alternate, 0x0DAA, U8, 180, "per place: the next departure tries the second route entry")     \
    /* Hold, contact, event and stage variables 0x0E5E-0x0E9B */                                            \
    X(hold_block, 0x0E5E, BLOCK, 13, "an object held back for spawning")                                  \
    X(hold_vx, 0x0E5E, I16, 1, "held object's vx")                                                        \
    X(hold_vy, 0x0E60, I16, 1, "held object's vy")                                                        \
    X(hold_anim, 0x0E62, U16, 1, "held object's animation pointer")                                       \
    X(hold_shape, 0x0E64, U16, 1, "held object's shape pointer")                                          \
    X(hold_info, 0x0E66, U16, 1, "held object's info word")                                               \
    X(hold_timer, 0x0E68, U8, 1, "hold timer: the object spawns when it goes from 1 to 0")                \
    X(hold_frame, 0x0E69, U8, 1, "held object's frame byte")                                              \
    X(hold_slot, 0x0E6A, U8, 1, "held object's slot, 0xFF = none")                                        \
    X(contact_state, 0x0E6B, U8, 2, "type of the last object jumped over; jump-over result 0-9")          \
    X(group_holder, 0x0E6E, U8, 15, "place group g = 1-15 at 0x0E6D + g: holding slot + 1, 0 free")       \
    X(event_counts, 0x0E7D, U8, 23, "per-kind event counters; the total at 0x0E93")                       \
    X(spawn_counted_work, 0x0E92, U8, 1, "running sum of random bytes of spawn_counted_object")           \
    X(event_total, 0x0E93, U8, 1, "total of the event counters")                                          \
    X(setup_stage, 0x0E94, I8, 1, "stage whose objects setup_level_slots added last (read signed)")        \
    X(stage_params, 0x0E95, U8, 7, "stage parameters: limits 0x0E96/7, persistent start, timer, lane")    \
    X(persistent_budget, 0x0E96, U8, 1, "persistent map objects of budgeted types still to show")         \
    X(transient_budget, 0x0E97, U8, 1, "transient map objects of budgeted types still to show")           \
    X(first_persistent_slot, 0x0E98, U8, 1, "first slot of the persistent range (64 or 175)")             \
    X(map_changed, 0x0E99, U8, 1, "1 after an add: the town job runs update_map_slots")                   \
    X(map_clock, 0x0E9A, U8, 1, "map-object clock of the hidden timers")                                  \
    /* Contact, flow and other variables 0x0E9C-0x0FFF */                                                   \
    X(contact_offset, 0x0E9C, I16, 2, "offset of the skater from the contact object")                     \
    X(contact_object, 0x0EA0, U8, 3, "contact slot (negated while armed), flag, fixed-shape countdown")   \
    X(gates_open, 0x0EA4, U8, 1, "bit mask of opened park gates")                                         \
    X(status_flags, 0x0EA6, U8, 1, "status-line state byte")                                              \
    X(fade_level, 0x0EA7, I8, 1, "current palette fade level")                                           \
    X(fade_target, 0x0EA8, I8, 1, "fade target; the fade job writes 0xFF once it is reached")             \
    X(text_flash, 0x0EA9, U8, 1, "text-colour flash counter")                                             \
    X(status_word, 0x0EAA, U16, 1, "status-line word")                                                    \
    X(palette_job_args, 0x0EAC, U16, 2, "data words of the posted palette job")                           \
    X(palette_mailbox, 0x0EB0, U16, 1, "address of a posted palette routine, 0 = none")                   \
    X(chaser_timing, 0x0EB2, BLOCK, 4, "chaser tier byte and the swarm countdown word 0x0EB4")            \
    X(chaser_tier, 0x0EB2, U8, 1, "chaser speed tier, 1 at the release")                                 \
    X(chaser_shape, 0x0EB3, U8, 1, "swarm shape 0-5, advanced at every release")                          \
    X(chaser_countdown, 0x0EB4, U16, 1, "countdown until the chaser swarm is released")                   \
    X(script_base, 0x0EC2, U16, 4, "object-script channel positions: last script byte consumed")          \
    X(script_counters, 0x0ECA, U8, 4, "object-script channel counters: frames left in the entry")          \
    X(course_state, 0x0ED0, BLOCK, 6, "downhill course: mode byte, two position words")                   \
    X(course_mode, 0x0ED0, U8, 1, "downhill-course mode (read as a word with 0x0ED1 by update_push)")     \
    X(course_positions, 0x0ED2, U16, 2, "downhill-course position words")                                 \
    X(ticket_state, 0x0ED6, U8, 1, "mask bits of the gates met")                                          \
    X(equipment_bits, 0x0ED7, U8, 1, "mask bits of the equipment items; 0x10 the shop request")          \
    X(cash_state, 0x0ED8, U8, 1, "mask bits of the shop areas offered since the cash changed")            \
    X(position_trail, 0x0EDA, BLOCK, 56, "8-entry rescue trail")                                          \
    X(trail_x, 0x0EDA, U16, 8, "rescue trail x words")                                                    \
    X(trail_y, 0x0EEA, U16, 8, "rescue trail y words")                                                    \
    X(trail_height, 0x0EFA, U16, 8, "rescue trail height words")                                          \
    X(trail_terrain, 0x0F0A, U8, 8, "rescue trail terrain bytes")                                         \
    X(trail_timer, 0x0F12, U8, 1, "trail timer byte")                                                     \
    X(trail_index, 0x0F13, U8, 2, "position-trail write and read indices")                                \
    X(game_over_timer, 0x0F18, U16, 1, "game-over and attract timer, counted down to 0xFFFF")             \
    X(park_counters, 0x0F1C, U16, 3, "park counters: 0x0F1C parks 2-3, 0x0F20 parks 0-1")                 \
    X(park_countdown, 0x0F1C, I16, 1, "park countdown in seconds")                                        \
    X(countdown_frames, 0x0F1E, U8, 1, "frames to the next countdown step; 0 = stopped")                  \
    X(park_timer, 0x0F20, I16, 1, "time of a park turn on levels 1 and 2")                                \
    X(state_timer, 0x0F22, I16, 1, "timer of the game-flow states")                                       \
    X(attract_cycle, 0x0F24, U8, 1, "attract cycles shown; bits 0-1 picture and demo, 0-2 score screen")  \
    X(attract_step, 0x0F25, U8, 1, "attract step now shown: 0 picture, 1 scores, 2 demo")                 \
    X(game_flow_state, 0x0F25, BLOCK, 20, "game-flow bytes of the game-over states and park mode")        \
    X(flow_restart_timer, 0x0F26, U8, 1, "non-zero makes next_turn restart the timer")                    \
    X(park_state, 0x0F26, U8, 1, "state 0-8 of the park turn machine")                                    \
    X(park_event_9, 0x0F27, U8, 1, "1 after tile event 9: the park turn ends early")                     \
    X(park_event_10, 0x0F28, U8, 1, "1 after tile event 10: the park time ends at once")                 \
    X(flow_park_bits, 0x0F29, U8, 1, "park bits that open_parks counts")                                  \
    X(park_flow_bits, 0x0F2A, U8, 1, "park-flow byte; bit 7 asks for the park start screen")           \
    X(flow_mode, 0x0F2B, U8, 1, "mode byte; 1 counts every other park as open")                           \
    X(turn_phase, 0x0F2B, U8, 1, "turn phase 0-5 of the park turns")                                    \
    X(layout_override, 0x0F2D, I8, 1, "layout override; park_level returns a positive one unchanged")     \
    X(step_override, 0x0F2D, I8, 1, "park step override: positive fixed, negative the next step waiting")   \
    X(stage, 0x0F2E, U8, 1, "the stage")                                                                  \
    X(park_step, 0x0F2E, U8, 1, "the park step: absolute value of layout_override")                       \
    X(first_player_stage, 0x0F2F, U8, 1, "stage the first player reached, kept at the player change")     \
    X(circuit_parks, 0x0F30, U8, 1, "parks entered in the current circuit of four")                   \
    X(park_level, 0x0F31, U8, 1, "the park level")                                                        \
    X(turns_played, 0x0F31, U8, 1, "park turns played: index into medal_levels")                        \
    X(park_mode_words, 0x0F32, U16, 4, "words of park mode")                                              \
    X(park_points, 0x0F34, U16, 1, "points won in a park turn on levels 3 and 4")                         \
    X(flow_table_f3a, 0x0F3A, U8, 2, "byte table of enter_high_score, start_game and park mode")          \
    X(map_draw_state, 0x0F3C, U16, 10, "map-strip drawing cursors")                                       \
    X(strip_scroll_x, 0x0F3C, U16, 1, "scroll x at which the drawn block columns stand")                  \
    X(strip_scroll_y, 0x0F3E, U16, 1, "scroll y at which the drawn half-block rows stand")                \
    X(edge_row_vram, 0x0F40, U16, 1, "video offset of the bottom drawn half-block row")                   \
    X(map_half_addr, 0x0F42, U16, 1, "half-block playfield address: bit 13 half, bit 11 bottom")         \
    X(edge_column, 0x0F44, U8, 1, "column byte of the leftmost drawn block column")                       \
    X(map_column_byte, 0x0F45, U8, 1, "column byte of the block's left edge (twice the cell column)")     \
    X(map_cursor, 0x0F46, U16, 1, "map offset of the bottom drawn row's leftmost cell")                   \
    X(map_block_cursor, 0x0F48, U16, 1, "map-block cursor read by town_alt_cell_bit")                     \
    X(strip_row_step, 0x0F4A, U16, 1, "strip_vram step per half-block: 0 row strip, 0xF800 column strip") \
    X(map_tile_word, 0x0F4C, U16, 1, "decoders' current tile word")                                       \
    X(map_ground_table, 0x0F4E, U16, 1, "address of the level's 16 ground tile words")                    \
    X(map_draw_work, 0x0F50, U8, 6, "working bytes of unpack_map_block and scan_zone_switches")           \
    X(map_video_addr, 0x0F50, U16, 1, "video address of the next decoded tile")                           \
    X(town_cell, 0x0F56, U16, 1, "address of the second-bank bitmap byte of the town map block")          \
    X(town_cell_bit, 0x0F58, U8, 1, "mask of that block's bit in the byte")                               \
    X(level, 0x0F59, U8, 1, "level: 0 town, 1-4 parks, 5-7 the attract screens")                          \
    X(map_draw_bytes, 0x0F5A, U8, 6, "map-drawing bytes")                                                 \
    X(map_stride, 0x0F5A, U8, 1, "bytes per map grid row")                                                \
    X(map_row, 0x0F5B, I8, 1, "map row of map_cursor")                                                    \
    X(strip_column_step, 0x0F5C, I8, 1, "column byte step per half-block: 32 row strip, 0 column strip")  \
    X(strip_left, 0x0F5D, U8, 1, "half-blocks of the pending strip still to draw")                        \
    X(strips_drawn, 0x0F5E, U8, 1, "finished strips, wrapping")                                           \
    X(run_mode, 0x0F5F, U8, 1, "mode 0-3 of the current run of the tile decoders")                        \
    X(zone_table, 0x0F60, U8, 16, "zone bytes of the blocks being drawn")                                 \
    X(map_draw_word, 0x0FA0, U16, 1, "working word of unpack_map_block")                                  \
    X(variant_counter, 0x0FA0, U16, 1, "ground-variant counter, modulo 32 after each ground tile")        \
    X(redraw_flags, 0x0FA2, U8, 1, "status-line redraw: bit 0 score, 2 time, 3 cash")                     \
    X(timer_rates, 0x0FA6, U8, 2, "timer rate bytes")                                                     \
    X(takeoff_snapshot, 0x0FA8, U16, 4, "take-off snapshot: height, speed, frame, direction")             \
    X(saved_frame, 0x0FB0, U16, 1, "frame counter saved at a jump's end")                                 \
    X(hazard_frames, 0x0FB2, U8, 1, "frames in the air over hazard tiles")                                \
    X(stage_scores, 0x0FB4, U8, 36, "landing score freshness counters of the tricks")                     \
    X(medal_thresholds, 0x0FD8, I16, 4, "medal score thresholds at 0x0FD8 + 2L, L = 1-3")                 \
    X(landing_mode, 0x0FE0, U8, 1, "landing mode byte")                                                   \
    X(landing_work, 0x0FE1, U8, 2, "bytes of the landing score")                                          \
    X(freshness_refill, 0x0FE1, U8, 1, "fresh-row landings left before the freshness refill")             \
    X(momentum, 0x0FE2, U8, 1, "landing momentum 0-128")                                                  \
    X(game_options, 0x0FE3, U8, 2, "option bytes set at a game start")                                    \
    X(selftest_state, 0x0FE6, U8, 3, "button flag, hold timer, ROM-fault flag")                           \
    X(step_timers, 0x0FEA, U8, 2, "frame-step timers of the gameplay 32V handler")                        \
    X(step_latch, 0x0FEA, U8, 1, "1 once a step frame ran for the current press of the step input")       \
    X(step_timer, 0x0FEB, U8, 1, "frames to the next step frame while the step input is held")            \
    X(irq32_depth, 0x0FED, U8, 1, "nesting count of the 32V handler's busy section")                      \
    X(piece_work, 0x0FEE, U16, 7, "working words of build_sprite_pieces")                                 \
    X(alloc_slot, 0x0FFC, U8, 1, "object slot being allocated")

// Turns one row into one constant: the credits row becomes a Cell named credits, made from
// "credits", 0x01F9, Type::U8, 2 and its text. The values are matched to the members by position,
// so the order here has to follow the order of the members in Cell. Address and count have the
// same type, and swapping them in only one of the two places would still compile and give wrong
// cells. The braces refuse a value that does not fit, so an address above 0xFFFF stops the build.
// With inline, all sources that include the header share one object per cell.
#define KYX_RAM_CELL(name, address, type, count, meaning) \
    inline constexpr Cell name{#name, address, Type::type, count, meaning};
// The first of two passes over the table. It defines the constants, and the pass below lists them
// in CELLS, so it has to come first; one new row is enough to appear in both. CELLS holds copies,
// which means a pointer into it never equals the address of the named constant: compare names
// instead. Since cells overlap, adding up the sizes in CELLS counts shared bytes more than once.
// The table is a single macro, so each row before the last needs its closing backslash, and notes
// between rows have to be block comments, as a line comment would swallow the rows after it.
KYX_GAME_RAM(KYX_RAM_CELL)
#undef KYX_RAM_CELL

// Every cell of the map, in the order above.
#define KYX_RAM_ENTRY(name, address, type, count, meaning) name,
inline constexpr Cell CELLS[] = {KYX_GAME_RAM(KYX_RAM_ENTRY)};
#undef KYX_RAM_ENTRY

}  // namespace logic::ram
