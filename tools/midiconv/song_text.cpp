#include "midiconv/song_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "lib/midi_writer.h"
#include "sound/midi_track.h"

namespace {

struct TimedEvent {
  MidiOutEvent event;
  int order;  // at one tick: tempo and settings, then note offs, then note ons
};

// Ticks a song text may reach: every gap between events then fits one
// variable-length delta of a MIDI track (28 bits).
constexpr double SONG_TEXT_MAX_TICK = 0x0FFFFFFF;
// Notes and rests one text may give (xN included): far more than a show's song
// holds, and few enough that a short line repeated by a large xN converts in a
// few seconds even under the sanitizers (2^20 took up to 45 s there).
constexpr double SONG_TEXT_MAX_TOKENS = 1 << 17;

// A finite decimal number ("inf" and "nan" are not positions or counts).
bool Number(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(*value);
}

// C4 = 60; sharps '#', flats 'b'; or a plain MIDI number.
bool NoteNumber(const std::string& text, int* note) {
  double number = 0;
  if (Number(text, &number)) {
    if (!(number >= 0 && number <= 127 && number == std::floor(number))) return false;
    *note = int(number);
    return true;
  }
  static const int steps[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (text.empty() || text[0] < 'A' || text[0] > 'G') return false;
  int value = steps[text[0] - 'A'];
  size_t at = 1;
  for (; at < text.size() && (text[at] == '#' || text[at] == 'b'); at++) value += text[at] == '#' ? 1 : -1;
  // Octaves -2 .. 10 cover every spelling of notes 0 .. 127 (Cb-1 and B#9 included).
  if (!Number(text.substr(at), &number) || number != std::floor(number) || number < -2 || number > 10)
    return false;
  *note = value + 12 * (int(number) + 1);
  return *note >= 0 && *note <= 127;
}

}  // namespace

bool SongFromText(const std::string& text, std::vector<uint8_t>* midi, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0, division = 96;
  std::vector<TimedEvent> events;
  auto fail = [&](const std::string& what) {
    *error = std::to_string(number) + ": " + what;
    return false;
  };
  auto tick = [&](double beat) { return uint32_t(std::llround(beat * division)); };
  auto beyond = [&](double beat) { return !(std::round(beat * division) <= SONG_TEXT_MAX_TICK); };
  auto tooLate = [&](double beat) {
    char text[64];
    std::snprintf(text, sizeof text, "beat %g lies beyond the last tick a song can hold", beat);
    return fail(text);
  };
  double tokens = 0;
  while (std::getline(in, line)) {
    number++;
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    double a = 0, b = 0, c = 0;
    bool two = w.size() == 3 && Number(w[1], &a) && Number(w[2], &b);
    if (w[0] == "division" && w.size() == 2 && Number(w[1], &a) && a >= 1 && a < 32768 && events.empty()) {
      division = int(a);
    } else if (w[0] == "tempo" && two && a >= 0 && b > 0) {
      if (beyond(a)) return tooLate(a);
      // A tempo event holds 1 .. 2^24 - 1 microseconds per quarter note.
      double rounded = std::round(60000000.0 / b);
      if (rounded < 1 || rounded > 0xFFFFFF)
        return fail("tempo " + w[2] + " does not fit a tempo event (3.6 to 60000000 beats per minute)");
      uint32_t us = uint32_t(rounded);
      events.push_back(
          {{tick(a), MidiMetaBytes(MIDI_META_TEMPO, {uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)})}, 0});
    } else if (w[0] == "program" && two && a >= 0 && a < 16 && b >= 0 && b < 128) {
      events.push_back({{0, {uint8_t(MIDI_PROGRAM | int(a)), uint8_t(b)}}, 1});
    } else if (w[0] == "pan" && two && a >= 0 && a < 16 && b >= 0 && b < 128) {
      events.push_back({{0, MidiControllerBytes(int(a), MIDI_CONTROLLER_PAN, int(b))}, 1});
    } else if (w[0] == "marker" && two && a >= 0 && b >= 1 && b <= 127) {
      if (beyond(a)) return tooLate(a);
      events.push_back({{tick(a), MidiControllerBytes(0, MIDI_CONTROLLER_SYNC, int(b))}, 1});
    } else if (w[0] == "notes" && w.size() >= 5 && Number(w[1], &a) && Number(w[2], &b) && Number(w[3], &c) &&
               a >= 0 && a < 16 && b >= 0 && c >= 1 && c <= 127) {
      int channel = int(a), repeats = 1;
      size_t last = w.size();
      if (w.back()[0] == 'x' && Number(w.back().substr(1), &a) && a >= 1) {
        if (a != std::floor(a)) return fail("'" + w.back() + "' is not a whole number of repeats");
        last--;
      } else {
        a = 1;
      }
      // Each chord note and each rest counts once, every repeat over.
      double weight = 0;
      for (size_t i = 4; i < last; i++) weight += 1 + double(std::count(w[i].begin(), w[i].end(), '+'));
      tokens += a * weight;
      if (tokens > SONG_TEXT_MAX_TOKENS)
        return fail("more than " + std::to_string(int(SONG_TEXT_MAX_TOKENS)) +
                    " notes and rests in the song");
      // A line without notes adds nothing to the count, but its repeats must fit an int too.
      if (a > SONG_TEXT_MAX_TOKENS)
        return fail("'" + w.back() + "' repeats more than " + std::to_string(int(SONG_TEXT_MAX_TOKENS)) +
                    " times");
      repeats = int(a);
      double beat = b;
      for (int r = 0; r < repeats; r++) {
        for (size_t i = 4; i < last; i++) {
          size_t slash = w[i].rfind('/');
          double length = 0;
          if (slash == std::string::npos || !Number(w[i].substr(slash + 1), &length) || length <= 0)
            return fail("'" + w[i] + "' is not NOTE/LENGTH");
          if (beyond(beat + length)) return tooLate(beat + length);
          std::string notes = w[i].substr(0, slash);
          if (notes != "r") {
            std::istringstream chord(notes);
            for (std::string name; std::getline(chord, name, '+');) {
              int note = 0;
              if (!NoteNumber(name, &note)) return fail("'" + name + "' is not a note");
              events.push_back(
                  {{tick(beat), {uint8_t(MIDI_NOTE_ON | channel), uint8_t(note), uint8_t(c)}}, 3});
              events.push_back(
                  {{tick(beat + length), {uint8_t(MIDI_NOTE_OFF | channel), uint8_t(note), 0}}, 2});
            }
          }
          beat += length;
        }
      }
    } else {
      return fail("cannot read '" + line + "'");
    }
  }
  std::stable_sort(events.begin(), events.end(), [](const TimedEvent& x, const TimedEvent& y) {
    return x.event.tick != y.event.tick ? x.event.tick < y.event.tick : x.order < y.order;
  });
  std::vector<MidiOutEvent> ordered;
  for (const TimedEvent& e : events) ordered.push_back(e.event);
  *midi = MidiEncodeFormat0(division, ordered);
  return true;
}
