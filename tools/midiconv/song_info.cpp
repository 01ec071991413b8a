/*
 * Walks the single track of a format 0 song and gathers its tempo changes, channel use and sync
 * markers into a SongInfo. DescribeSong checks the file and starts the walk, and Collect receives
 * the steps with their tick and time. The other two functions work from the filled SongInfo alone:
 * one converts ticks to seconds, the other prints the report.
 */
#include "midiconv/song_info.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/counted.h"
#include "sound/midi_track.h"
#include "sound/sequencer.h"
#include "sound/song_walk.h"

namespace {

constexpr size_t TRACK_START = 22;  // header chunk, track id and track length

// The context is the SongInfo that DescribeSong handed to WalkSong.
void Collect(void* context, const SongStep& step) {
  SongInfo& info = *static_cast<SongInfo*>(context);
  const MidiEvent& e = step.event;
  const int kind = e.status & 0xF0, channel = e.status & 15;
  if (const int32_t tempo = SongTempoOf(step); tempo > 0)
    info.tempos.push_back(SongTempo{step.tick, step.seconds, tempo});
  // Tempo had to be handled before this, being a meta event. For system events the low four bits
  // of the status are no channel.
  if (e.status >= MIDI_SYSTEM || e.status == 0) return;
  SongChannel& c = info.channels[channel];
  // The integer halving drops velocities 0 and 1, so a note counts from velocity 2 up.
  if (kind == MIDI_NOTE_ON && e.data2 / 2 > 0) ++c.notes;
  if (kind == MIDI_PROGRAM && std::find(c.programs.begin(), c.programs.end(), e.data1) == c.programs.end())
    c.programs.push_back(e.data1);
  if (kind == MIDI_CONTROLLER && e.data1 == MIDI_CONTROLLER_SYNC)
    info.markers.push_back(SongMarker{e.data2, step.tick, step.seconds});
}

// Declared separately to carry the attribute, which lets the compiler check the arguments against
// the format.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

bool DescribeSong(const std::vector<uint8_t>& song, SongInfo* info, std::string* error) {
  *info = SongInfo{};
  // The size test comes first, so the offsets read after it exist.
  if (song.size() < TRACK_START || !std::equal(MIDI_HEADER_ID, MIDI_HEADER_ID + 4, song.data()) ||
      MidiBigEndian(&song[8], 2) != 0 || !std::equal(MIDI_TRACK_ID, MIDI_TRACK_ID + 4, &song[14])) {
    *error = "not a format 0 MIDI file with one track";
    return false;
  }
  info->division = int32_t(MidiBigEndian(&song[12], 2));
  // A track length larger than the data is cut to the bytes present.
  const size_t length = std::min<size_t>(MidiBigEndian(&song[18], 4), song.size() - TRACK_START);
  const SongEnd end = WalkSong(&song[TRACK_START], int32_t(length), info->division, Collect, info);
  info->endTick = end.tick;
  info->seconds = end.seconds;
  return true;
}

// Starts from the last tempo change before the tick and adds the rest at that tempo's rate; before
// the first change the rate is 60 beats per minute. With a change at tick 96 and 1.0 s to 192
// ticks per second, tick 288 is at 2.0 s.
double SongSecondsAt(const SongInfo& info, int32_t tick) {
  double seconds = 0;
  int32_t from = 0, ticksPerSecond = MidiTicksPerSecond(info.division, 1000000);
  for (const SongTempo& t : info.tempos) {
    if (t.tick >= tick) break;
    seconds = t.seconds;
    from = t.tick;
    ticksPerSecond = MidiTicksPerSecond(info.division, t.microsecondsPerQuarter);
  }
  return seconds + double(tick - from) / ticksPerSecond;
}

std::string SongInfoText(const SongInfo& info) {
  std::string text = Line("division %d; length %.2f s (%d ticks), as the show's sequencer plays it\n",
                          int(info.division), info.seconds, int(info.endTick));
  if (info.tempos.empty()) text += "tempo: 60 beats per minute throughout (no tempo event)\n";
  // Collect keeps tempos above 0, so the division is defined. It rounds down: 700000 us prints as
  // 85 beats per minute.
  for (const SongTempo& t : info.tempos)
    text += Line("tempo at %.2f s (tick %d): %d beats per minute (%d us per quarter)\n", t.seconds,
                 int(t.tick), int(60000000 / t.microsecondsPerQuarter), int(t.microsecondsPerQuarter));
  for (int c = 0; c < 16; ++c) {
    const SongChannel& ch = info.channels[c];
    // A channel with a program but no sounding note is still listed.
    if (ch.notes == 0 && ch.programs.empty()) continue;
    std::string programs;
    for (int p : ch.programs) programs += (programs.empty() ? "" : ", ") + std::to_string(p);
    text += Line("channel %d: %s%s%s%s\n", c, Counted(ch.notes, "note").c_str(),
                 programs.empty()          ? ""
                 : ch.programs.size() == 1 ? ", program "
                                           : ", programs ",
                 programs.c_str(), c == MIDI_DRUM_CHANNEL ? " (drums: the show plays no notes on it)" : "");
  }
  for (const SongMarker& m : info.markers)
    text += Line("marker %d at %.2f s (tick %d)\n", int(m.value), m.seconds, int(m.tick));
  return text;
}
