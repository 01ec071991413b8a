#pragma once
// The music commands (LoadMidi, LoadIns, KillIns, StartMidi, StopMidi,
// KillMidi) with the music record: one song and one instrument bank.

#include <cstdint>

#include "script/script_state.h"
#include "sound/midi_state.h"

struct MusicRecord {
  MidiSong song;
  int32_t songLoaded;
  int32_t bankLoaded;
  int32_t playing;
  char bankName[SCRIPT_NAME_SIZE];
  char songName[SCRIPT_NAME_SIZE];
};

extern MusicRecord musicRecord;

void MusicRecordReset();
// Installs the command handlers (start-up).
void RegisterMusicCommands();

// Check mode, at a StartMidi where one song and one bank are loaded: what the
// song plays that the bank lacks.
void CheckSongWithBank(const char* song, const char* bank);
