#pragma once
// Sound start-up and shutdown of the show.

// Opens the sound kit's output device: detection (or the device asked for
// with SoundKitRequestDevice), with the "Sounddevice in use." retry prompt;
// after Cancel the silent device ("Can't init NoSound!" when even that fails).
// Then the MIDI start-up: 32 channels, the player thread, timerTicks = 0 and
// the 200 Hz tick. 1 on success; 0 means "No sound device found!" (the kit is
// closed again).
int SoundStartup();

// Stops the player thread, then the channels, and closes the device.
void SoundShutdown();

// The MIDI start-up on its own (the kit's device already open): 1 or 0.
int MidiStartup();
