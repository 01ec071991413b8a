/*
 * Turns note, program, pan and bend calls into operations on the sound kit's channels; a voice and
 * its kit channel share one index. AddMidiIns claims a voice and starts its sample, StopMidiIns
 * ends it, holds it for the pedal or starts its envelope, and VoiceUpdates moves the volumes until
 * an envelope runs out and frees the voice. The state lies in midiState, so SynthStartup has to
 * run before any note. Envelope positions are counted in soundState.songTicks.
 */
#include "sound/synth.h"

#include <cmath>

#include "sound/clock.h"

const MidiEventSink synthSink = {
    .noteOn = AddMidiIns,
    .noteOff = StopMidiIns,
    .pedalRelease = PedalRelease,
    .program = SetProgram,
    .pitch = PitchChange,
    .pan = PanChange,
    .update = VoiceUpdates,
    .silenceAll = SilenceVoices,
};

constexpr int LOWEST_TABLE_NOTE = 21;
// Fixed-point 1.0 of the note table: note 69 holds 1024, note 57 holds 512 and note 21 holds 64.
constexpr int32_t NOTE_TABLE_UNIT = 1024;
constexpr int32_t BEND_CENTRE = 8192;
constexpr int64_t BEND_UP_DIVISOR = 66894;    // +2 semitones at 16383
constexpr int64_t BEND_DOWN_DIVISOR = 75086;  // -2 semitones at 0

int32_t NoteTableEntry(int note) {
  if (note < LOWEST_TABLE_NOTE) return 0;
  return int32_t(NOTE_TABLE_UNIT * std::pow(2.0, (note - 69) / 12.0));
}

void SynthStartup() {
  MidiState& m = midiState;
  for (int n = 0; n < MIDI_NOTES; n++) m.noteTable[n] = NoteTableEntry(n);
  for (MidiChannel& channel : m.channels) channel = MidiChannel{0, PAN_CENTRE, 0};
  // Clearing active is enough to free a voice; AddMidiIns sets the note, volume, decay and pedal
  // fields when it claims one.
  for (Voice& voice : m.voices) voice.active = 0;
  for (int p = 0; p < MIDI_PROGRAMS; p++) {
    m.programMap[p] = 0;
    m.drumMap[p] = -1;
  }
  m.playing = 0;
  m.errorText[0] = '\0';
  m.sink = &synthSink;
}

static bool ValidChannel(int channel) { return channel >= 0 && channel < MIDI_CHANNELS; }

// The instrument that serves a channel's current program; null with no bank.
static const Instrument* ChannelInstrument(int channel) {
  // Looked up anew at each call, so after a program change the voices already sounding on the
  // channel are also served by the new instrument.
  const MidiState& m = midiState;
  int32_t index = m.programMap[m.channels[channel].program];
  if (index < 0 || index >= m.instrumentCount) return nullptr;
  return &m.instruments[index];
}

// The product is taken in 64 bits before the division. Note 81 has entry 2048, so a base rate of
// 11025 gives 22050. The note is not checked here and must be a valid table index.
int32_t NoteRate(int32_t baseRate, int note) {
  return int32_t(int64_t(baseRate) * midiState.noteTable[note] / NOTE_TABLE_UNIT);
}

// Each direction has its own divisor because two semitones up and down are different fractions of
// the rate. A rate of 10000 becomes 11224 at bend 16383 and 8909 at bend 0.
int32_t BentRate(int32_t rate, int bend) {
  int64_t r = rate;
  return int32_t(bend >= BEND_CENTRE ? r + r * (bend - BEND_CENTRE) / BEND_UP_DIVISOR
                                     : r - r * (BEND_CENTRE - bend) / BEND_DOWN_DIVISOR);
}

// Callers may pass sums outside 0..63, such as a base volume plus an envelope value; the clamped
// result is both stored and sent to the kit.
static void SetVoiceVolume(int voiceIndex, int32_t volume) {
  if (volume < 0) volume = 0;
  if (volume > 63) volume = 63;
  midiState.voices[voiceIndex].volume = volume;
  SoundKitSetVolume(voiceIndex, volume);
}

void SetProgram(int channel, int program) {
  if (program < 0 || program >= MIDI_PROGRAMS) return MidiError("wrong program in SetProgram!");
  if (!ValidChannel(channel)) return MidiError("wrong chan in SetProgram!");
  midiState.channels[channel].program = program;
}

// The voice already sounding this note (re-struck), else the first free one; -1: none.
static int ChooseVoice(int channel, int note) {
  const Voice* voices = midiState.voices;
  // Reusing the voice keeps a note on a channel to one voice at a time, which the early return for
  // the pedal in StopMidiIns relies on.
  for (int v = 0; v < SYNTH_VOICES; v++)
    if (voices[v].active && voices[v].channel == channel && voices[v].note == note) return v;
  for (int v = 0; v < SYNTH_VOICES; v++)
    if (!voices[v].active) return v;
  return -1;
}

void AddMidiIns(int channel, int note, int volume) {
  if (channel == MIDI_DRUM_CHANNEL) return;
  if (!ValidChannel(channel)) return MidiError("wrong chan in AddMidiIns!");
  if (note < 0 || note >= MIDI_NOTES) return;
  int v = ChooseVoice(channel, note);
  const Instrument* instrument = ChannelInstrument(channel);
  // With every voice busy, or no instrument for the program, the note is dropped without an error.
  if (v < 0 || !instrument) return;
  Voice& voice = midiState.voices[v];
  bool fromNoteOn = instrument->envelopeMode == INS_ENVELOPE_FROM_NOTE_ON;
  voice.state = fromNoteOn ? VOICE_ENVELOPE : VOICE_HELD;
  // An envelope that begins at the note-on counts from the current song tick; otherwise
  // StopMidiIns sets the start later.
  voice.envelopeStart = fromNoteOn ? soundState.songTicks.load() : -1;
  voice.active = 1;
  voice.note = note;
  voice.volume = voice.baseVolume = volume;
  // Ticks between two decay steps: 200 ticks per second and a decay rate of 8 give 25. A period of
  // 0 turns decay off in UpdateVoice.
  int32_t period = instrument->decayRate > 0 ? soundState.ticksPerSecond / instrument->decayRate : 0;
  voice.decayPeriod = voice.decayCounter = period;
  voice.pedalHeld = 0;
  voice.channel = channel;

  if (SoundKitStopSound(v) != 0) return MidiError("error stopsound");
  if (SoundKitSetSample(v, instrument->handle) != 0) return MidiError("error setsample");
  // Envelope values are offsets added to the volume. The first is applied here so that the note
  // does not sound at its plain volume until the next update.
  int32_t first = fromNoteOn && instrument->envelopeLength > 0 ? instrument->envelope[0] : 0;
  SetVoiceVolume(v, volume + first);
  if (SoundKitSetPanning(v, midiState.channels[channel].pan - PAN_CENTRE) != 0)
    return MidiError("error setpanning");
  if (SoundKitPlaySound(v, NoteRate(instrument->record.baseRate, note)) != 0)
    return MidiError("error playsound");
}

void StopMidiIns(int channel, int note) {
  if (!ValidChannel(channel)) return MidiError("wrong chan in StopMidiIns!");
  MidiState& m = midiState;
  for (int v = 0; v < SYNTH_VOICES; v++) {
    Voice& voice = m.voices[v];
    if (!voice.active || voice.channel != channel || voice.note != note) continue;
    // With the pedal down the note-off is only remembered; PedalRelease repeats it later.
    if (m.channels[channel].pedal) {
      voice.pedalHeld = 1;
      return;
    }
    const Instrument* instrument = ChannelInstrument(channel);
    int32_t mode = instrument ? instrument->envelopeMode : INS_ENVELOPE_NONE;
    // This envelope has been running since the note-on, so the note-off changes nothing and
    // UpdateVoice ends the voice.
    if (mode == INS_ENVELOPE_FROM_NOTE_ON) {
      if (voice.state != VOICE_ENVELOPE) return MidiError("impossible case!");
    } else if (mode != INS_ENVELOPE_NONE) {
      voice.state = VOICE_ENVELOPE;
      voice.envelopeStart = soundState.songTicks.load();
    } else {
      if (SoundKitStopSound(v) != 0) return MidiError("error on stopsound in stopmidiins!");
      voice.active = 0;
    }
  }
}

// The channel's pedal must already be cleared when this is called, or StopMidiIns would just mark
// the voices as held again.
void PedalRelease(int channel) {
  if (!ValidChannel(channel)) return MidiError("wrong chan in StopMidiIns!");
  for (const Voice& voice : midiState.voices)
    if (voice.pedalHeld && voice.channel == channel) StopMidiIns(channel, voice.note);
}

// The lowest-numbered active voice of the channel, not the latest note; PitchChange and PanChange
// act on this one voice.
static int FirstActiveVoice(int channel) {
  for (int v = 0; v < SYNTH_VOICES; v++)
    if (midiState.voices[v].active && midiState.voices[v].channel == channel) return v;
  return -1;
}

void PitchChange(int channel, int bend) {
  if (channel == MIDI_DRUM_CHANNEL) return;
  if (!ValidChannel(channel)) return MidiError("wrong chan in PitchChange!");
  int v = FirstActiveVoice(channel);
  const Instrument* instrument = ChannelInstrument(channel);
  if (v < 0 || !instrument) return;
  // Computed from the base rate each time, so successive bends replace each other instead of
  // adding up.
  SoundKitSetRate(v, BentRate(NoteRate(instrument->record.baseRate, midiState.voices[v].note), bend));
}

void PanChange(int channel, int pan) {
  if (channel == MIDI_DRUM_CHANNEL) return;
  if (!ValidChannel(channel)) return MidiError("wrong chan in PanChange!");
  if (pan < 0 || pan > 127) return MidiError("wrong pan in PanChange!");
  // Stored even when no voice sounds, because AddMidiIns takes the pan of the next note from here.
  midiState.channels[channel].pan = pan;
  int v = FirstActiveVoice(channel);
  if (v >= 0) SoundKitSetPanning(v, pan - PAN_CENTRE);
}

// Decay, then the envelope; false when a stop failed (the tick ends there).
static bool UpdateVoice(int v) {
  Voice& voice = midiState.voices[v];
  int32_t divider = soundState.tickDivider;
  if (voice.active && voice.decayPeriod != 0) {
    // The counter falls by tickDivider per update: a period of 20 with a divider of 2 lowers the
    // volume every 10 updates.
    voice.decayCounter -= divider;
    if (voice.decayCounter <= 0) {
      voice.decayCounter = voice.decayPeriod;
      SetVoiceVolume(v, voice.volume - 1);
      voice.baseVolume -= divider;
    }
  }
  if (!voice.active || voice.state != VOICE_ENVELOPE) return true;
  const Instrument* instrument = ChannelInstrument(voice.channel);
  int32_t length = instrument ? instrument->envelopeLength : 0;
  int32_t position = soundState.songTicks.load() - voice.envelopeStart;
  // A length of 10 plays positions 0 to 9. Any other position, or a missing instrument (length 0),
  // falls through to the stop that frees the voice.
  if (position >= 0 && position < length) {
    SetVoiceVolume(v, voice.baseVolume + instrument->envelope[position]);
    return true;
  }
  if (SoundKitStopSound(v) != 0) {
    MidiError("stop failed");
    return false;
  }
  voice.active = 0;
  return true;
}

void VoiceUpdates() {
  for (int v = 0; v < SYNTH_VOICES; v++)
    if (!UpdateVoice(v)) return;
}

bool SilenceVoices() {
  for (int v = 0; v < SYNTH_VOICES; v++) {
    if (!midiState.voices[v].active) continue;
    // A voice is marked inactive only once its channel has stopped, so a later call tries a failed
    // one again.
    if (SoundKitStopSound(v) != 0) return false;
    midiState.voices[v].active = 0;
  }
  return true;
}
