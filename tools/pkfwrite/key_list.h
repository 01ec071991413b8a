#pragma once
// The text list pkfwrite turns into a PKF camera path. One statement per
// line, '#' starts a comment:
//
//   format PDK2 | PDKF            PDK2 (the default) carries a roll per target key
//   position X Y Z DURATION       a camera position key
//   target X Y Z DURATION [ROLL]  a look-at target key, roll in radians (PDK2 only)
//
// DURATION is the time from the track's previous key to this one (the
// engine's time units: StartPKF speed 1 advances 10 per second); the first
// key's is not used. Each track needs 1 to 100 keys, and a track of three
// keys or more positive durations after its first key, as the engine's
// reader requires.

#include <string>

#include "lib/pkf_writer.h"

// false with a message naming the file (and the line where there is one).
bool ReadKeyList(const std::string& path, PkfOutFile* file, std::string* error);
