#pragma once
// The sample-based synthesizer: MIDI notes on the sound kit's 32 channels
// (its voices), from the instruments of the loaded bank. The note operations
// and the voice updates run on the player thread inside the tick; their
// failures are MIDI errors (midi_state.h). The sequencer reaches it only
// through synthSink.

#include <cstdint>

#include "sound/midi_state.h"

// Start-up values: note table, pans 64, voices inactive, pedals up, program map
// 0 and drum map -1, no song playing, no MIDI error. Called by the sound start-up.
void SynthStartup();

// Hooks SynthStartup into the MIDI start-up and SequencerTick into the sound
// tick (clock.h); the sound start-up calls it first.
void MidiInstall();

// 1024 x 2^((note - 69) / 12) truncated; 0 below note 21.
int32_t NoteTableEntry(int note);
// baseRate x note table[note] / 1024, truncated toward zero.
int32_t NoteRate(int32_t baseRate, int note);
// A rate bent by 0..16383 (8192 = none): two semitones each way, linear in rate.
int32_t BentRate(int32_t rate, int bend);

void SetProgram(int channel, int program);
void AddMidiIns(int channel, int note, int volume);  // volume 0..63
void StopMidiIns(int channel, int note);
void PedalRelease(int channel);
void PitchChange(int channel, int bend);  // 0..16383, 8192 = none
void PanChange(int channel, int pan);     // 0..127

// Decay and envelopes of every voice, once per sound tick.
void VoiceUpdates();

// Stops every active voice's channel and marks it inactive; false when a
// stop fails (the remaining voices are left as they are).
bool SilenceVoices();

// The synthesizer as the sequencer's event sink.
extern const MidiEventSink synthSink;
