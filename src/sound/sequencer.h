#pragma once
// The MIDI sequencer: one format 0 song, read event by event in the sound
// tick on the player thread. Song commands come from the main thread and take
// the MIDI lock, so they never run in the middle of a tick.

#include <cstdint>

#include "sound/midi_state.h"

// Song load results.
constexpr int MIDI_LOAD_MISSING = 0;
constexpr int MIDI_LOAD_OK = 1;
constexpr int MIDI_LOAD_UNSUPPORTED = 2;
constexpr int MIDI_LOAD_NOT_MIDI = 3;
constexpr int MIDI_LOAD_NO_MEMORY = 4;
constexpr int MIDI_LOAD_NO_DIVISION = 5;  // time division 0: no ticks per quarter note

// Reads the song's one track into song (pmalloc). The tick rate follows the
// song's division at once (60 beats per minute until its first tempo event).
int LoadMidiSong(MidiSong* song, const char* file);
// What LoadMidiSong would say of the file's head, without loading it (MIDI_LOAD_OK,
// _MISSING, _UNSUPPORTED, _NOT_MIDI or _NO_DIVISION).
int MidiFileVerdict(const char* file);
// The same of a file's first bytes (the header chunk and the track's id and length, 22 bytes).
int MidiHeadVerdict(const uint8_t* head, int32_t size);

// From the start of the track; voices are marked inactive without stopping them.
void StartMidiSong(const MidiSong* song);
void StopMidiSong();
// Silences every voice and releases the track data.
void KillMidiSong(MidiSong* song);

// The next sync marker in the order the song gave them, or 0 when none is queued.
int32_t PopSyncMarker();
void PushSyncMarker(int32_t value);

// Song ticks per second at a tempo, as the sequencer plays it: whole beats
// per minute (integer division), then division x beats / 60, at least 1.
int32_t MidiTicksPerSecond(int32_t division, int32_t microsecondsPerQuarter);

// Tempo in microseconds per quarter note: beats per minute, ticks per second,
// divider and the sound kit's update rate.
void SetMidiTempo(int32_t microsecondsPerQuarter);

// The MIDI part of the sound tick: the song's due events, then the voice updates.
void SequencerTick();
