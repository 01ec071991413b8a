/*
 * Turns the chunks of a MIDI file into one list of events with absolute ticks, sorts it and
 * encodes it as a single track. The header is checked first, then each track is appended to the
 * shared list while the latest track end is kept. The order after that matters: sort, insert a
 * missing tempo, place the markers by the tempo now in the list, sort again, and close with one
 * end-of-track event. Failures return false with a message.
 */
#include "midiconv/midi_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib/midi_writer.h"
#include "sound/midi_track.h"
#include "sound/sequencer.h"

namespace {

// Takes long arguments so that int callers match %ld; a format with one placeholder ignores b.
// Text beyond 159 characters is cut.
std::string Format(const char* format, long a, long b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The event as it stands in a track, with its status byte repeated.
std::vector<uint8_t> EventBytes(const MidiTrackCursor& cursor, const MidiEvent& e) {
  // Channel messages carry one or two data bytes. Writing the status in full frees the event from
  // the one before it in its track, which may no longer precede it after the merge.
  if (e.status < MIDI_SYSTEM) {
    std::vector<uint8_t> bytes = {e.status, e.data1};
    if (MidiChannelDataBytes(e.status) == 2) bytes.push_back(e.data2);
    return bytes;
  }
  std::vector<uint8_t> bytes = {e.status};
  if (e.status == MIDI_META) bytes.push_back(e.metaType);
  MidiAppendVarLen(bytes, uint32_t(e.payloadLength));
  // The payload offset counts from the start of the track data, so the cursor must belong to the
  // track the event was read from.
  bytes.insert(bytes.end(), cursor.data + e.payloadOffset, cursor.data + e.payloadOffset + e.payloadLength);
  return bytes;
}

// Every event of one track but its end-of-track; *end gets the track's last tick.
bool ReadTrack(const uint8_t* data, int32_t length, int track, std::vector<MidiOutEvent>* events,
               uint32_t* end, std::string* error) {
  MidiTrackCursor cursor = MidiTrackStart(data, length);
  uint32_t tick = 0;
  while (cursor.position < cursor.length) {
    int32_t delta = 0;
    MidiEvent e;
    // Kept before reading, so an error names the byte where the event's delta begins.
    int32_t at = cursor.position;
    if (!MidiReadVarLen(cursor, &delta) || !MidiReadEvent(cursor, &e)) {
      *error = Format("track %ld: event cut short at byte %ld of the track", track, at);
      return false;
    }
    // Deltas become absolute ticks: 0, 96 and 48 give 0, 96 and 144. This comes before the
    // end-of-track test so that silence before the end counts in the track's length.
    tick += uint32_t(delta);
    if (e.status == 0) {
      *error = Format("track %ld: data byte without a status byte at byte %ld", track, at);
      return false;
    }
    if (e.status == MIDI_META && e.metaType == MIDI_META_END_OF_TRACK) break;
    events->push_back(MidiOutEvent{tick, EventBytes(cursor, e)});
  }
  *end = std::max(*end, tick);
  return true;
}

// Song tick of a position in seconds, following the tempo events as the
// sequencer plays them (60 beats per minute before the first one).
uint32_t TickAtSeconds(const std::vector<MidiOutEvent>& events, int division, double seconds) {
  // Needs events sorted by tick: the loop stops at the first tempo change past the position and
  // subtracts unsigned ticks. At 192 ticks per second from tick 0, 2.5 s gives tick 480.
  double time = 0;
  uint32_t tick = 0;
  int32_t ticksPerSecond = MidiTicksPerSecond(division, 1000000);
  for (const MidiOutEvent& e : events) {
    // A tempo event is six bytes: status, type, length and a three-byte tempo, which starts at
    // index 3.
    if (e.bytes.size() < 6 || e.bytes[0] != MIDI_META || e.bytes[1] != MIDI_META_TEMPO) continue;
    double next = time + double(e.tick - tick) / ticksPerSecond;
    if (next > seconds) break;
    time = next;
    tick = e.tick;
    ticksPerSecond = MidiTicksPerSecond(division, int32_t(MidiBigEndian(&e.bytes[3], 3)));
  }
  return tick + uint32_t(std::llround((seconds - time) * ticksPerSecond));
}

}  // namespace

bool MergeToFormat0(const std::vector<uint8_t>& input, const std::vector<SyncMarkerRequest>& markers,
                    int markerChannel, std::vector<uint8_t>* output, MidiMergeStats* stats,
                    std::string* error, MissingTempo missingTempo) {
  const uint8_t* data = input.data();
  size_t size = input.size();
  // 14 bytes are the chunk head of 8 and the header data of 6, so the fixed offsets read below lie
  // inside the input.
  if (size < 14 || !std::equal(MIDI_HEADER_ID, MIDI_HEADER_ID + 4, data)) {
    *error = "not a MIDI file (no MThd header)";
    return false;
  }
  uint32_t headerLength = MidiBigEndian(data + 4, 4);
  stats->format = int(MidiBigEndian(data + 8, 2));
  stats->tracks = int(MidiBigEndian(data + 10, 2));
  stats->division = int(MidiBigEndian(data + 12, 2));
  // A header longer than 6 bytes is accepted, and its extra bytes are skipped when the first track
  // is located.
  if (headerLength < uint32_t(MIDI_HEADER_LENGTH) || headerLength > size - 8) {
    *error = Format("header length %ld is not 6", long(headerLength));
    return false;
  }
  if (stats->format > 1) {
    *error = Format("format %ld (independent sequences) cannot be merged", stats->format);
    return false;
  }
  // A set top bit means a division in frames of time code, which has no ticks per quarter note.
  if (stats->division & 0x8000 || stats->division == 0) {
    *error = "time division is not in ticks per quarter note";
    return false;
  }
  std::vector<MidiOutEvent> events;
  uint32_t end = 0;
  size_t at = 8 + headerLength;
  int track = 0;
  while (at + MIDI_CHUNK_HEAD <= size && track < stats->tracks) {
    uint32_t length = MidiBigEndian(data + at + 4, 4);
    // The loop condition guarantees room for the chunk head, so this subtraction cannot wrap.
    if (length > size - at - MIDI_CHUNK_HEAD) {
      *error = Format("track %ld: its length runs %ld bytes past the end of the file", track,
                      long(length - (size - at - MIDI_CHUNK_HEAD)));
      return false;
    }
    // Chunks of another kind are stepped over and do not count as tracks.
    if (std::equal(MIDI_TRACK_ID, MIDI_TRACK_ID + 4, data + at)) {
      if (!ReadTrack(data + at + MIDI_CHUNK_HEAD, int32_t(length), track, &events, &end, error)) return false;
      track++;
    }
    at += MIDI_CHUNK_HEAD + length;
  }
  if (track < stats->tracks) {
    *error = Format("the header names %ld tracks, the file holds %ld", stats->tracks, track);
    return false;
  }
  // Stable, so events at one tick stay in track order, and in file order within a track.
  std::stable_sort(events.begin(), events.end(),
                   [](const MidiOutEvent& a, const MidiOutEvent& b) { return a.tick < b.tick; });

  stats->songEndTick = end;
  stats->tempoInserted = false;
  const bool hasTempo = std::any_of(events.begin(), events.end(), [](const MidiOutEvent& e) {
    return e.bytes.size() >= 2 && e.bytes[0] == MIDI_META && e.bytes[1] == MIDI_META_TEMPO;
  });
  if (!hasTempo && missingTempo == MissingTempo::INSERT_STANDARD) {
    constexpr uint32_t us = MIDI_STANDARD_TEMPO;
    // At the front it precedes notes at tick 0 and keeps the list sorted. It must be in place
    // before the markers, whose seconds are converted by it. 500000 is 0x07A120, giving the bytes
    // 07, A1, 20.
    events.insert(
        events.begin(),
        MidiOutEvent{0, MidiMetaBytes(MIDI_META_TEMPO, {uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)})});
    stats->tempoInserted = true;
  }
  std::vector<MidiOutEvent> inserted;
  for (const SyncMarkerRequest& marker : markers) {
    // The negated comparison also refuses a position that is not a number.
    if (marker.value < 1 || marker.value > 127 || !(marker.position >= 0)) {
      *error = Format("marker value %ld is not 1..127 or its position is negative", marker.value);
      return false;
    }
    // Beats need no tempo: beat 2.5 at division 96 is tick 240.
    uint32_t tick = marker.atSeconds ? TickAtSeconds(events, stats->division, marker.position)
                                     : uint32_t(std::llround(marker.position * stats->division));
    inserted.push_back(
        MidiOutEvent{tick, MidiControllerBytes(markerChannel, MIDI_CONTROLLER_SYNC, marker.value)});
    end = std::max(end, tick);
  }
  // Appended before the stable sort, so a marker follows the song's own events at its tick.
  events.insert(events.end(), inserted.begin(), inserted.end());
  std::stable_sort(events.begin(), events.end(),
                   [](const MidiOutEvent& a, const MidiOutEvent& b) { return a.tick < b.tick; });
  // Added after sorting, at a tick no event exceeds, so it stays last.
  events.push_back(MidiOutEvent{end, MidiMetaBytes(MIDI_META_END_OF_TRACK, {})});
  stats->events = events.size();
  *output = MidiEncodeFormat0(stats->division, events);
  return true;
}
