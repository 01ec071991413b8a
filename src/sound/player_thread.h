#pragma once
// The player thread: polls the sound kit every 1000 / rate / 2 ms, which runs
// the sound ticks due for the audio mixed so far.

// Starts the thread; on failure reports "StartPlayThread: Couldn't create
// player thread!" through the sound kit's error report and returns 0.
int StartPlayThread(int rate);
// Sets the stop request and waits until the thread's last poll has cleared it
// (the platform's poller, platform/thread.h). Nothing happens when no thread runs. Must not be
// called while holding the sound kit's lock (the thread's poll needs it).
void StopPlayThread();
bool PlayThreadRunning();
