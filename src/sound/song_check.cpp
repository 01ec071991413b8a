/*
 * Steps through a song's track without sound to find what it uses and what would go wrong when it
 * plays. ReadSong loads the bytes, and Walk hands the track to WalkSong with VisitStep as the
 * callback and a SongProblems to gather the result. SongUseOf and ReadSongUse do this with no sink
 * and keep only the SongUse. CheckSongFile sets a sink, so the same walk also reports, and then
 * judges how the track ended. The head must have been accepted before Walk, which reads fixed
 * offsets in it.
 */
#include "sound/song_check.h"

#include <cstdio>

#include "core/file.h"
#include "core/stackheap.h"
#include "sound/midi_track.h"
#include "sound/sequencer.h"
#include "sound/song_walk.h"

namespace {

constexpr int32_t TRACK_START = 22;  // header chunk, track id and track length

// State of one walk, passed as the callback's context. It has to start zeroed: a null sink means
// gather only, and channels begin on program 0.
struct SongProblems {
  const ProblemSink* sink;
  int count;
  SongUse use;
  uint8_t channelProgram[16];
  bool tempo;  // a tempo event the sequencer takes
};

// The part of the sequencer's play that decides what sounds.
void Use(SongProblems& p, const SongStep& step) {
  SongUse& use = p.use;
  const MidiEvent& e = step.event;
  const int channel = e.status & 15;
  if (e.status == 0 && use.strayOffset < 0) use.strayOffset = step.offset;
  if ((e.status & 0xF0) == MIDI_PROGRAM && e.status < MIDI_SYSTEM) p.channelProgram[channel] = e.data1 & 127;
  // Velocity is halved as in the sequencer's NoteOnEvent, so velocity 1 gives 0 and acts as a
  // note-off. The program counted is the one the channel has at this moment; a later change does
  // not touch it.
  if ((e.status & 0xF0) == MIDI_NOTE_ON && e.status < MIDI_SYSTEM && e.data2 / 2 > 0 &&
      channel != MIDI_DRUM_CHANNEL) {
    ++use.notes;
    use.programs[p.channelProgram[channel]] = true;
  }
  // The count rises with each marker, but the time is stored only at the 101st, the first that
  // finds no slot.
  if ((e.status & 0xF0) == MIDI_CONTROLLER && e.status < MIDI_SYSTEM && e.data1 == MIDI_CONTROLLER_SYNC &&
      ++use.markers == SYNC_MARKER_SLOTS + 1)
    use.lostMarkerSeconds = step.seconds;
}

void Report(SongProblems& p, const char* text) {
  ReportProblem(*p.sink, "%s", text);
  ++p.count;
}

void VisitStep(void* context, const SongStep& step) {
  SongProblems& p = *static_cast<SongProblems*>(context);
  Use(p, step);
  // Use has already gathered this step; what follows needs a sink to report to.
  if (!p.sink) return;
  char text[160];
  const bool tempo = step.event.status == MIDI_META && step.event.metaType == MIDI_META_TEMPO;
  p.tempo = p.tempo || (tempo && SongTempoOf(step) != 0);
  if (tempo && SongTempoOf(step) == 0) {
    std::snprintf(text, sizeof text, "tempo event of 0 at %.2f s (tick %d): the sequencer ignores it",
                  step.seconds, static_cast<int>(step.tick));
    Report(p, text);
  }
}

// The song's bytes (pfree them), or null when LoadMidi would refuse it.
unsigned char* ReadSong(const char* fileName, int32_t* size) {
  if (MidiFileVerdict(fileName) != MIDI_LOAD_OK) return nullptr;
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return nullptr;
  unsigned char* bytes = FileReadAll(file, size);
  FileClose(file);
  return bytes;
}

// Needs at least 22 bytes, which an accepted head guarantees, so available is not negative. The
// smaller length is walked: with 500 bytes declared and 300 present, 300.
SongEnd Walk(const unsigned char* bytes, int32_t size, SongProblems& p) {
  const int64_t declared = MidiBigEndian(bytes + 18, 4);
  const int32_t available = size - TRACK_START;
  const int32_t length = declared < available ? int32_t(declared) : available;
  // -1 stands for none found, because 0 is a valid offset; Use then keeps the first one it meets.
  p.use.strayOffset = -1;
  return WalkSong(bytes + TRACK_START, length, int32_t(MidiBigEndian(bytes + 12, 2)), VisitStep, &p);
}

}  // namespace

int SongUseOf(const uint8_t* bytes, int32_t size, SongUse* use) {
  if (MidiHeadVerdict(bytes, size) != MIDI_LOAD_OK) return 0;
  SongProblems p{};
  Walk(bytes, size, p);
  *use = p.use;
  return 1;
}

int ReadSongUse(const char* fileName, SongUse* use) {
  int32_t size = 0;
  unsigned char* bytes = ReadSong(fileName, &size);
  if (!bytes) return 0;
  const int read = SongUseOf(bytes, size, use);
  pfree(bytes);
  return read;
}

int CheckSongFile(const char* fileName, const ProblemSink& sink) {
  int32_t size = 0;
  unsigned char* bytes = ReadSong(fileName, &size);
  if (!bytes) return 0;
  SongProblems p{};
  p.sink = &sink;
  char text[200];
  const int32_t division = int32_t(MidiBigEndian(bytes + 12, 2));
  // A division with the top bit set still passes the head's test for zero: 0xE728 would run as
  // 59176 ticks per quarter note.
  if (division & 0x8000) {
    std::snprintf(text, sizeof text,
                  "time division 0x%04X counts SMPTE frames; the show takes it as ticks per quarter note",
                  static_cast<unsigned>(division));
    Report(p, text);
  }
  const int64_t declared = MidiBigEndian(bytes + 18, 4);
  const int32_t available = size - TRACK_START;
  const SongEnd end = Walk(bytes, size, p);
  // At most one of these three is reported. The file's own shortage comes first, since a track cut
  // that way can also end inside an event or lack its end-of-track event.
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
  // One stray byte is enough to report: the rest usually follow from it.
  if (p.use.strayOffset >= 0) {
    std::snprintf(text, sizeof text,
                  p.use.notes == 0
                      ? "plays nothing: the data byte without a status byte at byte %d of the track "
                        "throws every event after it out of step"
                      : "data byte without a status byte at byte %d of the track (skipped)",
                  static_cast<int>(p.use.strayOffset));
    Report(p, text);
  }
  // Exactly 100 markers still fit; above that, Use has set lostMarkerSeconds.
  if (p.use.markers > SYNC_MARKER_SLOTS) {
    std::snprintf(text, sizeof text,
                  "holds %d sync markers (controller 13): the sequencer takes %d, and the music stops at the "
                  "next one at %.2f s (\"command-mem full!\")",
                  static_cast<int>(p.use.markers), SYNC_MARKER_SLOTS, p.use.lostMarkerSeconds);
    Report(p, text);
  }
  // Without notes the default tempo cannot be heard, so such a song is not reported here.
  if (p.use.notes > 0 && !p.tempo)
    Report(p,
           "has no tempo event: it plays at 60 beats per minute, where other players take the standard 120 "
           "(midiconv writes that tempo into the song)");
  pfree(bytes);
  return p.count;
}
