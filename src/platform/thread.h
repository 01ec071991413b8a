#pragma once
// Threads, sleeps and the stack as the platform gives them. The desktop runs a
// poll on a thread of its own; a platform without threads (the browser) calls
// the same poll from its audio callback, so callers only start and stop it.

#include <cstdint>

// One poll; false ends the poller (its last call).
using PlatformPollFn = bool (*)();

// Calls `poll` about every `periodMs` ms until it returns false, on a thread
// asking for one step of priority where the system allows it. False when the
// poller cannot be started (or one already runs).
bool PlatformStartPoller(PlatformPollFn poll, int periodMs);
// Waits for the poller to end after its poll has returned false. From inside
// the poll (a process ended by exit() during it) it only lets go of it.
void PlatformJoinPoller();
bool PlatformPollerRunning();

// True where the poller runs on a thread of its own; false where the platform
// calls the poll between the caller's turns (the browser), so a waiter must
// give the platform its turn to see the clock move.
bool PlatformHasThreads();

// Sleeps the calling thread; where the platform has one thread, gives the
// platform its turn (events, audio) for that long.
void PlatformSleepMs(int ms);

// The processors this process may run on (taskset, a container's share), else
// all of them; 1 where the platform has one thread.
int32_t PlatformProcessorCount();

// Bytes of stack left below the caller's frame on this thread (0 when unknown).
int64_t PlatformFreeStackBytes();
