#include "sound/midi_state.h"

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
  for (Instrument& instrument : m.instruments) instrument = Instrument{};
  m.instrumentCount = 0;
  m.uploadFailed = 0;
  SynthStartup();
}

void MidiInstall() {
  SetMidiStartupHook(SynthStartup);
  SetSequencerTick(SequencerTick);
}
