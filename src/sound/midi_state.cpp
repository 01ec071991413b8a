/*
 * Owns the single midiState, resets it, keeps its first error and hooks the synthesizer and
 * sequencer into the sound system.
 */
#include "sound/midi_state.h"

#include <cstring>

#include "sound/clock.h"
#include "sound/sequencer.h"
#include "sound/synth.h"

MidiState midiState;

constexpr int32_t DEFAULT_DIVISION = 96;
constexpr int32_t DEFAULT_BEATS_PER_MINUTE = 120;

void MidiStateReset() {
  MidiState& m = midiState;
  m.song = nullptr;
  m.cursor = MidiTrackStart(nullptr, 0);
  m.playing = 0;
  m.deltaCounter = 0;
  m.division = DEFAULT_DIVISION;
  m.beatsPerMinute = DEFAULT_BEATS_PER_MINUTE;
  for (int32_t& marker : m.markers) marker = 0;
  m.markerWrite = 0;
  m.markerRead = 0;
  for (Voice& voice : m.voices) voice = Voice{};
  // Overwrites the pointers without releasing their memory, so a loaded bank must go through
  // FreeIns first.
  for (Instrument& instrument : m.instruments) instrument = Instrument{};
  m.instrumentCount = 0;
  m.uploadFailed = 0;
  SynthStartup();
}

void MidiError(const char* message) {
  MidiState& m = midiState;
  // A non-empty text marks an error already kept.
  if (m.errorText[0] != '\0') return;
  std::strncpy(m.errorText, message, MIDI_ERROR_SIZE - 1);
  // strncpy writes no terminator when the message fills all 99 bytes.
  m.errorText[MIDI_ERROR_SIZE - 1] = '\0';
  m.playing = 0;
}

const char* MidiErrorText() { return midiState.errorText; }

void MidiInstall() {
  SetMidiStartupHook(SynthStartup);
  SetSequencerTick(SequencerTick);
}
