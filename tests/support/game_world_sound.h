// The sounds of GameWorld under the command codes its main program sends. The main program
// queues nothing in attract mode; there it sends only the credit command when the credit count
// goes up, and the sound program speaks its start-up phrase after every start. In play it queues
// the stage-start stop, the start-of-turn fanfare, the town tune (code 0 from both of the
// world's town tune tables) and the effects of kicks, jumps, landings, the park gate and the park
// start.
//
//   code   sound                                     channels (YM2151)
//   0x00   town tune, sound 1: four notes alone on   1-4, looping; not restarted while it plays
//          channel 1 (TOWN_OPENING), then all four
//   0x43   start-of-turn fanfare, sound 2            1-4, ends
//   0x05   stops the music (class 1)
//   0x68   credit jingle, sound 3                    5-6
//   0x52   kick, sound 4; 0x4A jump, sound 5;        7, 8, 8
//   0x47   landing, sound 6
//   0x42   park start, sound 7                       5-7
//   0x62   the park gate: speech phrase 1
//
// The YM2151 plays from channel lists 8-15 (player set 0, as the tracker's import reads them),
// the POKEYs from lists 0-7. Notes are those of the tracker's import: note n is n - 1 semitones
// above C-0, so that note 58 is A-4 (key code 0x4A, 440 Hz).
//
//   testsupport::place_world_sounds(sound_rom);   // before its checksums are fixed
#pragma once

#include "support/sound_rom_builder.h"

#include <array>

namespace testsupport {

inline constexpr u8 TOWN_TUNE_CODE = 0x00, TURN_FANFARE_CODE = 0x43, MUSIC_STOP_CODE = 0x05,
                    CREDIT_JINGLE_CODE = 0x68, KICK_CODE = 0x52, JUMP_CODE = 0x4A, LANDING_CODE = 0x47,
                    PARK_START_CODE = 0x42, GATE_SPEECH_CODE = 0x62;
// The town tune's first notes, channel 1 alone on a sine voice, each of duration index 5
// (768 units: 0.39 s at the tune's tempo of 16 units a pass).
inline constexpr std::array<u8, 4> TOWN_OPENING = {61, 65, 68, 73};  // C-5 E-5 G-5 C-6

void place_world_sounds(SoundRom& r);

}  // namespace testsupport
