/*
 * Decodes a track event by event and hands each one, with its tick and its time in seconds, to the
 * visitor. Time is kept in segments: a tempo event closes one, and later times count from its tick
 * at the new tick rate.
 */
#include "sound/song_walk.h"

#include "sound/sequencer.h"

namespace {

constexpr int32_t DEFAULT_TEMPO = 1000000;  // 60 beats per minute

}  // namespace

int32_t SongTempoOf(const SongStep& step) {
  const MidiEvent& e = step.event;
  // The length test comes before the read, which takes three payload bytes.
  if (e.status != MIDI_META || e.metaType != MIDI_META_TEMPO || e.payloadLength < 3) return 0;
  return int32_t(MidiBigEndian(step.payload, 3));
}

SongEnd WalkSong(const uint8_t* track, int32_t length, int32_t division, SongStepVisitor visit,
                 void* context) {
  MidiTrackCursor cursor = MidiTrackStart(track, length);
  int32_t ticksPerSecond = MidiTicksPerSecond(division, DEFAULT_TEMPO);
  int64_t tick = 0, segmentTick = 0;
  double segmentSeconds = 0;
  SongEnd end{0, 0, false, -1};
  while (cursor.position < cursor.length) {
    SongStep step{};
    step.offset = cursor.position;
    int32_t delta = 0;
    if (!MidiReadVarLen(cursor, &delta)) {
      // The end keeps the tick and time of the last whole event.
      end.cutAt = step.offset;
      break;
    }
    if (!MidiReadEvent(cursor, &step.event)) {
      // The sequencer waits out the delta time before it finds the event cut short.
      end.cutAt = step.offset;
      end.seconds = segmentSeconds + double(tick + delta - segmentTick) / ticksPerSecond;
      break;
    }
    tick += delta;
    // Only the reported tick is clamped; seconds come from the 64-bit sum.
    step.tick = int32_t(tick > INT32_MAX ? INT32_MAX : tick);
    step.seconds = segmentSeconds + double(tick - segmentTick) / ticksPerSecond;
    step.payload = cursor.data + step.event.payloadOffset;
    if (visit) visit(context, step);
    end.tick = step.tick;
    end.seconds = step.seconds;
    // Done after the visit, so the tempo event itself is timed at the old rate: 1000 ticks at 500
    // per second start the next segment at second 2.
    if (const int32_t tempo = SongTempoOf(step); tempo > 0) {
      segmentTick = tick;
      segmentSeconds = step.seconds;
      ticksPerSecond = MidiTicksPerSecond(division, tempo);
    }
    if (step.event.status == MIDI_META && step.event.metaType == MIDI_META_END_OF_TRACK) {
      end.endOfTrack = true;
      break;
    }
  }
  return end;
}
