/*
 * Turns a text description into instrument records with their samples, and holds the small parsers
 * that the command line shares with it. BuildFromDescription reads line by line: a soundfont
 * statement imports at once, while the lines from "instrument" to "end" fill one Pending, which is
 * checked as a whole and appended at "end". Statements inside an instrument may come in any order,
 * because whatever depends on two of them, such as the base rate or the loop's end, is settled
 * there. The first error stops the reading, with the path and line number in front of its message.
 */
#include "insbuild/description.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "insbuild/sf2_import.h"
#include "insbuild/wav_reader.h"
#include "lib/read_bytes.h"
#include "sound/song_check.h"

namespace {

// Everything from the first '#' is dropped, even in the middle of a file name; without one, find
// gives npos and the whole line is kept. Words split at white space with no quoting, so a file
// name cannot hold a space.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line.substr(0, line.find('#')));
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// The whole word must be a number: "1.5x" fails because strtod stops at the x. Empty text needs
// its own test, since there the end pointer already stands on the terminator. *value is
// overwritten even on failure.
bool Number(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

// Base 10 is fixed, so "010" is ten and "0x10" is refused. Ranges are left to the caller.
bool Integer(const std::string& text, long* value) {
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0';
}

// Keeps the trailing slash so that Resolve can simply join: "songs/a.txt" gives "songs/", and
// "a.txt" gives an empty folder.
std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Resolve(const std::string& folder, const std::string& name) {
  return !name.empty() && name[0] == '/' ? name : folder + name;
}

// What each statement of an instrument takes, said when a line starts with the
// statement's name but does not have its form.
struct StatementForm {
  const char* name;
  const char* takes;
};
// Serves the error messages only. The statements themselves are recognised by the chain in
// BuildFromDescription, so a new one needs an entry here and a branch there.
constexpr StatementForm STATEMENT_FORMS[] = {
    {.name = "sample", .takes = "one FILE.wav"},
    {.name = "program", .takes = "a MIDI program 0..127 (-1: none)"},
    {.name = "root", .takes = "a MIDI note 0..127"},
    {.name = "rate", .takes = "a playback rate in HZ above 0"},
    {.name = "loop", .takes = "START END in sample frames"},
    {.name = "envelope",
     .takes = "note-on or note-off, five times T0..T4 in seconds and five levels L0..L4 0..1"},
    {.name = "decay", .takes = "SECONDS per volume step, 0 or more"},
    {.name = "end", .takes = "nothing after it"},
};
// Stops the build when an entry is added or removed without changing this count.
static_assert(sizeof STATEMENT_FORMS / sizeof STATEMENT_FORMS[0] == 8);

// Called once no branch accepted the line. A known name then means a wrong word count or value, so
// its form is quoted; for an unknown one the loop has meanwhile gathered the full list of names.
std::string WhatItTakes(const std::string& name) {
  std::string names;
  for (const StatementForm& form : STATEMENT_FORMS) {
    if (name == form.name) return name + " takes " + form.takes;
    names += std::string(names.empty() ? "" : ", ") + form.name;
  }
  return "unknown statement '" + name + "' (an instrument holds " + names + ")";
}

// The instrument being read, with what "end" needs to choose its base rate; root stays -1 until a
// root statement gives one.
struct Pending {
  InsInstrumentData data;
  bool haveSample = false, haveRate = false;
  int32_t sampleRate = 0;
  int root = -1;
};

}  // namespace

// Appends programs up to the first word that is not one and leaves that word's index in *next, so
// the caller can go on with its other options. False means not even the first word fitted.
bool ParsePrograms(const std::vector<std::string>& words, size_t from, std::vector<int>* programs,
                   size_t* next) {
  size_t i = from;
  for (; i < words.size(); i++) {
    int lo = 0, hi = 0;
    char tail = 0;
    // The number of conversions tells the forms apart: "5" gives 1 and becomes the range 5-5,
    // "10-12" gives 2, and "10-12x" gives 3 and ends the list.
    int n = std::sscanf(words[i].c_str(), "%d-%d%c", &lo, &hi, &tail);
    if (n == 1) hi = lo;
    if (n < 1 || n > 2 || lo < 0 || hi > 127 || lo > hi) break;
    for (int p = lo; p <= hi; p++) programs->push_back(p);
  }
  *next = i;
  return i > from;
}

bool ProgramsTheSongUses(const std::string& song, std::vector<int>* programs, std::string* error) {
  std::vector<unsigned char> bytes;
  if (!ReadBytes(song, &bytes)) {
    *error = song + " cannot be read";
    return false;
  }
  SongUse use;
  if (!SongUseOf(bytes.data(), static_cast<int32_t>(bytes.size()), &use)) {
    *error = song + " is no format 0 MIDI song (midiconv converts it)";
    return false;
  }
  // The list may already hold programs from an earlier option, so growth is tested, not emptiness.
  const size_t before = programs->size();
  for (int p = 0; p < 128; ++p)
    if (use.programs[p]) programs->push_back(p);
  if (programs->size() == before) {
    *error = song + " sounds no note outside channel 10";
    return false;
  }
  return true;
}

bool ParseKey(const std::string& text, Sf2ImportOptions* options) {
  int program = -1, key = 0;
  char tail = 0;
  // "38=48" converts exactly two values. "38=48x" converts three and falls to the plain form
  // below, which also refuses it because "=" follows the 38.
  if (std::sscanf(text.c_str(), "%d=%d%c", &program, &key, &tail) == 2) {
    if (program < 0 || program > 127 || key < 0 || key > 127) return false;
    options->keys[program] = key;
    return true;
  }
  if (std::sscanf(text.c_str(), "%d%c", &key, &tail) != 1 || key < 0 || key > 127) return false;
  options->key = key;
  return true;
}

bool BuildFromDescription(const std::string& path, std::vector<InsInstrumentData>* instruments,
                          std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  const std::string folder = Folder(path);
  std::string line;
  int number = 0;
  Pending pending;
  bool open = false;
  // Captures the line number by reference, so each message carries the line being read at that
  // moment. It returns false so that callers can return its result directly.
  auto fail = [&](const std::string& what) {
    *error = path + ":" + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    number++;
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    const std::string& key = w[0];
    double x = 0;
    long n = 0;
    if (key == "soundfont") {
      if (open) return fail("soundfont inside an instrument");
      if (w.size() < 2) return fail("soundfont needs a file name");
      Sf2ImportOptions options;
      // The loop has no step of its own: each accepted option moves i past its words. In
      // "soundfont a.sf2 programs 0 5 key 60", programs moves i from 2 to 5 and key moves it to 7,
      // the end.
      for (size_t i = 2; i < w.size();) {
        if (w[i] == "programs" && i + 1 < w.size() && w[i + 1] == "all-used") {
          if (i + 2 == w.size()) return fail("programs all-used takes the song: programs all-used SONG.mid");
          std::string songError;
          if (!ProgramsTheSongUses(Resolve(folder, w[i + 2]), &options.programs, &songError))
            return fail("programs all-used: " + songError);
          i += 3;
          continue;
        }
        size_t next = 0;
        if (w[i] == "programs" && ParsePrograms(w, i + 1, &options.programs, &next)) {
          i = next;
          continue;
        }
        if (w[i] == "key" && i + 1 < w.size() && ParseKey(w[i + 1], &options)) {
          i += 2;
          continue;
        }
        if (w[i] == "gain" && i + 1 < w.size() && Number(w[i + 1], &x) && std::abs(x) <= 60) {
          options.gainDb = x;
          i += 2;
          continue;
        }
        return fail("unexpected '" + w[i] +
                    "' (programs N|N-M..., programs all-used SONG.mid, key N|PROGRAM=N, gain DB)");
      }
      std::string fontError;
      std::string fontPath = Resolve(folder, w[1]);
      if (!ImportSoundFont(fontPath, options, instruments, &fontError))
        return fail(fontPath + ": " + fontError);
    } else if (key == "instrument") {
      if (open) return fail("instrument inside an instrument (missing end)");
      // A fresh Pending keeps the sample, root and loop of the previous instrument out of this
      // one.
      pending = Pending{};
      pending.data.record = InsDefaultRecord(w.size() > 1 ? w[1].c_str() : "");
      open = true;
    } else if (!open) {
      // Guards all the branches below, which can therefore write to pending without testing open.
      return fail("'" + key + "' outside an instrument");
    } else if (key == "sample" && w.size() == 2) {
      WavSound sound;
      std::string wavError, wavPath = Resolve(folder, w[1]);
      if (!ReadWav(wavPath, &sound, &wavError)) return fail(wavPath + ": " + wavError);
      InsRecord& r = pending.data.record;
      r.bits = uint8_t(sound.bits);
      r.stereo = sound.channels == 2;
      pending.sampleRate = sound.sampleRate;
      pending.data.sample = std::move(sound.data);
      pending.haveSample = true;
    } else if (key == "program" && w.size() == 2 && Integer(w[1], &n) && n >= -1 && n < 128) {
      pending.data.record.program = int32_t(n);
    } else if (key == "root" && w.size() == 2 && Integer(w[1], &n) && n >= 0 && n < 128) {
      pending.root = int(n);
    } else if (key == "rate" && w.size() == 2 && Integer(w[1], &n) && n > 0) {
      pending.data.record.baseRate = int32_t(n);
      pending.haveRate = true;
    } else if (key == "loop" && w.size() == 3) {
      long start = 0, end = 0;
      if (!Integer(w[1], &start) || !Integer(w[2], &end) || start < 0 || end <= start)
        return fail("loop needs START END in frames, START below END");
      // Only the order of the two frames is known to be right here; the end is compared with the
      // sample's length at "end", as the sample may come later.
      pending.data.record.loopMode = 1;
      pending.data.record.loopStart = int32_t(start);
      pending.data.record.loopEnd = int32_t(end);
    } else if (key == "envelope" && w.size() == 12 && (w[1] == "note-on" || w[1] == "note-off")) {
      InsRecord& r = pending.data.record;
      r.envelopeMode = w[1] == "note-on" ? INS_ENVELOPE_FROM_NOTE_ON : INS_ENVELOPE_FROM_NOTE_OFF;
      // Words 2 to 6 are the times and 7 to 11 the levels, so k = 5 reads w[7] into levels[0].
      for (int k = 0; k < 10; k++) {
        if (!Number(w[2 + k], &x) || x < 0 || (k >= 5 && x > 1))
          return fail("envelope values: five times >= 0, five levels 0..1");
        (k < 5 ? r.times[k] : r.levels[k - 5]) = float(x);
      }
      for (int k = 1; k < 5; k++)
        if (r.times[k] < r.times[k - 1]) return fail("envelope times must not decrease");
    } else if (key == "decay" && w.size() == 2 && Number(w[1], &x) && x >= 0) {
      pending.data.record.decayStep = float(x);
    } else if (key == "end" && w.size() == 1) {
      if (!pending.haveSample) return fail("instrument without a sample");
      InsRecord& r = pending.data.record;
      // baseRate is the rate for note 69, so a root is shifted there by semitones: a 22050 Hz
      // sample with root 57 gets 22050 * 2^(12/12) = 44100. A root takes precedence over a rate
      // statement, whichever came first.
      if (pending.root >= 0)
        r.baseRate = int32_t(std::lround(pending.sampleRate * std::pow(2.0, (69 - pending.root) / 12.0)));
      else if (!pending.haveRate)
        r.baseRate = pending.sampleRate;  // the sample is taken to sound as note 69
      // Bytes per frame across all channels: 16-bit stereo is 4, so 400 bytes are 100 frames. A
      // loop may end at 100, one past the last frame, but not at 101.
      int32_t frameBytes = (r.bits == 8 ? 1 : 2) * (r.stereo ? 2 : 1);
      int32_t frames = int32_t(pending.data.sample.size()) / frameBytes;
      if (frames == 0) return fail("the sample has no frames");
      if (r.loopMode && r.loopEnd > frames)
        return fail("loop end beyond the sample's " + std::to_string(frames) + " frames");
      // Leaves pending moved from; clearing open makes sure the next "instrument" resets it before
      // further use.
      instruments->push_back(std::move(pending.data));
      open = false;
    } else {
      return fail(WhatItTakes(key));
    }
  }
  if (open) return fail("the last instrument has no end");
  return true;
}
