#pragma once
// Songs written as text, for the bundled show and quick tests. One statement
// per line, '#' starts a comment; positions and lengths are in beats
// (quarter notes, fractions allowed):
//
//   division N                      ticks per beat (default 96)
//   tempo BEAT BPM                  a tempo event
//   program CHANNEL PROGRAM         at beat 0
//   pan CHANNEL VALUE               controller 10 at beat 0
//   notes CHANNEL BEAT VELOCITY TOKEN... [xN]
//       TOKEN is NOTE/LENGTH, NOTE+NOTE.../LENGTH (a chord) or r/LENGTH (a rest);
//       NOTE is a name and octave (C4 = 60, F#3, Bb2) or a MIDI number;
//       xN plays the whole line N times in a row
//   marker BEAT VALUE               a sync marker (controller 13), VALUE 1..127

#include <cstdint>
#include <string>
#include <vector>

// The song as a format 0 MIDI file; false with "LINE: what is wrong", which
// the caller puts after the file's name and a ':' ("FILE:LINE: what").
bool SongFromText(const std::string& text, std::vector<uint8_t>* midi, std::string* error);
