#pragma once
// --watch: the show's files watched while it plays. A save is checked as
// --check checks it, in a child `velmora --check`, so that the running show is
// untouched whatever the check reads or finds; a save that passes ends the
// show, which RunShow builds again from the files and runs up to the music
// time it had reached. Space pauses, Left and Right jump 5 s, Home restarts;
// the window's title shows the music time and the label passed last.

#include <cstdint>

#include "shell/main_loop.h"
#include "shell/options.h"

// Before the first show: the watch of test.scr, and of every file the show
// opens from then on. 1, or 0 after saying why it cannot watch.
int WatchBegin();

// The main loop's hooks of a watched show: its pump notices saves and checks,
// its afterFrame notes the music time (then calls the mode's).
void WatchHooks(MainLoopHooks* hooks);

// The show just reached its start (after its run-up): where it stands.
void WatchShown(int64_t firstStep);

// After the main loop: 1 with the start of the next show when a save or a key
// asked for one; 0 when the show ended.
int WatchNextStart(StartPoint* start);

// The run-up passed the show's end (at endSteps): 1 with where to start
// instead (where a jump came from; the beginning after a save that made the
// show shorter), 0 without --watch.
int WatchPastEnd(int64_t endSteps, StartPoint* start);

// The window's keys (VIDEO_EVENT_KEY_SPACE, _LEFT, _RIGHT, _HOME); nothing without --watch.
void WatchKey(int32_t eventKind);

// Stops a check still running and the watch.
void WatchEnd();
