#pragma once
// Fault injection for tests only; the program never includes this.

#include "platform/soundkit.h"

// Opening `device` fails while set; SoundKitReset clears it.
void SoundKitSimulateOpenFailure(SoundDeviceId device, bool fail);
