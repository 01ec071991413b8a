#pragma once
// Fault injection for tests only; the program never includes this.

#include "platform/soundkit.h"

// Opening `device` fails while set; SoundKitReset clears it.
void SoundKitSimulateOpenFailure(SoundDeviceId device, bool fail);

// While set, the open `device` reports itself gone (lost) or refuses what is
// written to it (refuse), as an unplugged or seized sound card does.
void SoundKitSimulateDeviceLoss(SoundDeviceId device, bool lost);
void SoundKitSimulateWriteFailure(SoundDeviceId device, bool refuse);
