// Sound start-up and shutdown.

#include "platform/messagebox.h"
#include "platform/soundkit.h"
#include "sound/clock.h"
#include "sound/player_thread.h"
#include "sound/sound.h"
#include "sound/synth.h"

namespace {

constexpr const char* DEVICE_IN_USE =
    "Sounddevice in use.\nClick OK to retry or CANCEL to start\nwithout sound.";
constexpr const char* NO_SOUND_FAILED = "Can't init NoSound!";

// Detection with the retry prompt, then the silent device: 0 on success.
int OpenDevice() {
  while (SoundKitInit() != 0) {
    if (ShowMessageBox(DEVICE_IN_USE, "Error", MESSAGE_BOX_OK_CANCEL) == MESSAGE_BOX_RESULT_OK) continue;
    SoundKitSelectDevice(SOUND_DEVICE_SILENT);
    if (SoundKitInit() == 0) return 0;
    ShowMessageBox(NO_SOUND_FAILED, "Error", MESSAGE_BOX_OK);
    return 1;
  }
  return 0;
}

}  // namespace

int MidiStartup() {
  SoundState& s = soundState;
  s.songTicks = 0;
  if (s.midiStartup) s.midiStartup();
  if (SoundKitOpenChannels(SOUNDKIT_CHANNELS) != 0) return 0;
  SoundKitSetTick(RunSoundTick);
  // Without the player thread the music clock would never move and the show
  // would wait forever: the start-up fails instead.
  if (!StartPlayThread(PLAYER_THREAD_RATE)) return 0;
  {
    // The first tick must see the cleared clock and the 200 Hz increment.
    SoundKitGuard hold;
    SetTimerTicks(0);
    ApplyRate();
  }
  s.midiStarted = true;
  return 1;
}

int SoundStartup() {
  MidiInstall();
  SoundKitSetDefaults();
  if (OpenDevice() != 0) return 0;
  if (MidiStartup()) return 1;
  StopPlayThread();
  SoundKitClose();
  return 0;
}

void SoundShutdown() {
  StopPlayThread();
  SoundKitClose();
  soundState.midiStarted = false;
}
