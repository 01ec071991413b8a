#include "sound/song_check.h"

#include <cstdio>

#include "core/file.h"
#include "core/stackheap.h"
#include "sound/midi_track.h"
#include "sound/sequencer.h"
#include "sound/song_walk.h"

namespace {

constexpr int32_t TRACK_START = 22;  // header chunk, track id and track length

struct SongProblems {
  const ProblemSink* sink;
  int count;
  bool strayReported;
};

void Report(SongProblems& p, const char* text) {
  ReportProblem(*p.sink, "%s", text);
  ++p.count;
}

void VisitStep(void* context, const SongStep& step) {
  SongProblems& p = *static_cast<SongProblems*>(context);
  char text[160];
  if (step.event.status == 0 && !p.strayReported) {
    std::snprintf(text, sizeof text, "data byte without a status byte at byte %d of the track (skipped)",
                  static_cast<int>(step.offset));
    Report(p, text);
    p.strayReported = true;  // one is enough: the rest usually follow from it
  }
  if (step.event.status == MIDI_META && step.event.metaType == MIDI_META_TEMPO && SongTempoOf(step) == 0) {
    std::snprintf(text, sizeof text, "tempo event of 0 at %.2f s (tick %d): the sequencer ignores it",
                  step.seconds, static_cast<int>(step.tick));
    Report(p, text);
  }
}

}  // namespace

int CheckSongFile(const char* fileName, const ProblemSink& sink) {
  if (MidiFileVerdict(fileName) != MIDI_LOAD_OK) return 0;
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return 0;
  int32_t size = 0;
  unsigned char* bytes = FileReadAll(file, &size);
  FileClose(file);
  if (!bytes) return 0;
  SongProblems p{&sink, 0, false};
  char text[160];
  const int32_t division = int32_t(MidiBigEndian(bytes + 12, 2));
  if (division == 0) Report(p, "division 0: the song would play at one tick a second");
  if (division & 0x8000) {
    std::snprintf(text, sizeof text,
                  "time division 0x%04X counts SMPTE frames; the show takes it as ticks per quarter note",
                  static_cast<unsigned>(division));
    Report(p, text);
  }
  const int64_t declared = MidiBigEndian(bytes + 18, 4);
  const int32_t available = size - TRACK_START;
  const int32_t length = declared < available ? int32_t(declared) : available;
  const SongEnd end = WalkSong(bytes + TRACK_START, length, division, VisitStep, &p);
  if (declared > available) {
    std::snprintf(text, sizeof text,
                  "truncated: the track should hold %lld bytes, the file has %d (the song stops at %.2f s)",
                  static_cast<long long>(declared), static_cast<int>(available), end.seconds);
    Report(p, text);
  } else if (end.cutAt >= 0) {
    std::snprintf(text, sizeof text,
                  "truncated: the event at byte %d of the track is cut short (the song stops at %.2f s)",
                  static_cast<int>(end.cutAt), end.seconds);
    Report(p, text);
  } else if (!end.endOfTrack) {
    Report(p, "no end-of-track event: the track may be cut short");
  }
  pfree(bytes);
  return p.count;
}
