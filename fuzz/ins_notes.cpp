// Fuzzes an instrument bank playing notes: the input is an INS file, loaded
// into a synthesizer on the offline device (its sound dropped), then every
// instrument the bank holds plays notes low and high with bends, panning and
// the pedal, mixed through note-on, note-off and the envelopes' release.
#include "sound/ins_bank.h"
#include "sound/sound.h"
#include "sound_fuzz.h"

namespace {

// Mixes `frames` frames: the sound ticks due in them run the voices.
void Mix(int32_t frames) {
  if (SoundKitOfflineMix(frames) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* file = StartSoundFuzzRun("input.ins", data, size);
  if (SoundKitOfflineOpenSink(OfflineAudioSink{nullptr, nullptr}) != 0 || SoundStartup() != 1) std::abort();
  if (LoadInsBank(file) == 1) {
    const int programs = midiState.instrumentCount < 8 ? midiState.instrumentCount : 8;
    {
      const SoundKitGuard hold;  // as the player thread calls the synthesizer
      for (int channel = 0; channel < programs; channel++) {
        SetProgram(channel, channel);
        PanChange(channel, channel * 18);
        AddMidiIns(channel, 21 + channel * 15, 63 - channel * 7);
        AddMidiIns(channel, 127 - channel, 40);
      }
      PitchChange(0, 0);
      PitchChange(1, 16383);
      midiState.channels[2].pedal = 1;
    }
    Mix(SOUNDKIT_MIX_RATE / 10);
    {
      const SoundKitGuard hold;
      for (int channel = 0; channel < programs; channel++) StopMidiIns(channel, 21 + channel * 15);
      midiState.channels[2].pedal = 0;
      PedalRelease(2);
    }
    Mix(SOUNDKIT_MIX_RATE / 2);
    FreeIns();
  }
  SoundShutdown();
  return 0;
}
