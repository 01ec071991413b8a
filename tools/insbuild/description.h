#pragma once
// The bank builder's text description. One statement per line, '#' starts a
// comment; names of files are relative to the description's folder.
//
//   soundfont FILE.sf2 [programs N|N-M ... | programs all-used SONG.mid]
//             [key N|PROGRAM=N ...] [gain DB]
//       imports General MIDI programs of bank 0 (all of them without "programs";
//       all-used: those whose notes the song sounds, outside channel 10),
//       each baked at key N (60 unless given, per program with PROGRAM=N),
//       every value scaled by DB decibels (default -8)
//   instrument NAME
//     sample FILE.wav        8- or 16-bit PCM, mono or stereo
//     program N              MIDI program 0..127 served (default: none, -1)
//     root N                 the MIDI note the sample sounds at its own rate, or
//     rate HZ                the playback rate at which it sounds as note 69
//     loop START END         loop in sample frames (default: no loop)
//     envelope note-on|note-off T0 T1 T2 T3 T4 L0 L1 L2 L3 L4
//                            five times in seconds, five levels 0..1
//     decay SECONDS          seconds per volume step while held (0: none)
//   end

#include <string>
#include <vector>

#include "insbuild/sf2_import.h"
#include "lib/ins_writer.h"

// False with "PATH:LINE: what is wrong" (the imported file's own message as the
// what) in *error.
bool BuildFromDescription(const std::string& path, std::vector<InsInstrumentData>* instruments,
                          std::string* error);

// "60" (every program's key) or "38=48" (program 38's); false when neither.
bool ParseKey(const std::string& text, Sf2ImportOptions* options);

// "0 5 10-12" style program lists.
bool ParsePrograms(const std::vector<std::string>& words, size_t from, std::vector<int>* programs,
                   size_t* next);

// The programs whose notes the song sounds (outside channel 10, which the
// synthesizer leaves silent), as the show's sequencer plays it, appended to
// *programs; false with "SONG ..." (why) in *error.
bool ProgramsTheSongUses(const std::string& song, std::vector<int>* programs, std::string* error);
