// midiconv: MIDI files of format 0 or 1 to the format 0 single-track files the
// show plays, tracks merged in time order, with sync markers inserted.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/counted.h"
#include "core/escape.h"
#include "lib/read_bytes.h"
#include "lib/write_bytes.h"
#include "midiconv/midi_merge.h"
#include "midiconv/song_info.h"
#include "midiconv/song_text.h"

static const char usage[] =
    "Usage: midiconv [options] INPUT.mid OUTPUT.mid\n"
    "       midiconv --info [--text] INPUT.mid\n"
    "Writes INPUT (a standard MIDI file of format 0 or 1) as a format 0 file with\n"
    "one track: every track merged in time order, tempo events and sync markers\n"
    "(controller 13) kept.\n"
    "  --marker-beat BEAT=VALUE     insert a sync marker at a beat (quarter notes from\n"
    "                               the start, fractions allowed)\n"
    "  --marker-time SECONDS=VALUE  insert a sync marker at a time of played music, as\n"
    "                               the show's sequencer times the song\n"
    "  --channel N                  MIDI channel 0..15 of inserted markers (default 0)\n"
    "  --keep-tempo                 write a song without a tempo event as it is (the show\n"
    "                               plays it at 60 beats per minute); without it midiconv\n"
    "                               writes the standard 500000 us per quarter (120 beats per\n"
    "                               minute) at tick 0, as other players play such songs\n"
    "  --text                       INPUT is a song written as text (see below)\n"
    "  --info                       print the song's length, tempo changes, channels,\n"
    "                               programs and markers as the show plays it; write nothing\n"
    "  --help                       this text\n"
    "VALUE is 1..127: what the script's SyncMidi waits for.\n"
    "A song text holds one statement per line ('#' starts a comment), beats as numbers:\n"
    "  division N | tempo BEAT BPM | program CHANNEL PROGRAM | pan CHANNEL VALUE\n"
    "  marker BEAT VALUE | notes CHANNEL BEAT VELOCITY TOKEN... [xN]\n"
    "  TOKEN: NOTE/LENGTH, NOTE+NOTE/LENGTH (chord) or r/LENGTH (rest); NOTE: C4 = 60, F#3, Bb2\n";

// Reads POSITION=VALUE: strtod takes the position and must stop at '=', strtol takes the value and
// must stop at the end of the text. "4.5=7" gives position 4.5 and value 7, while "=7", "4=" and
// "4=7x" return false and add nothing. The ranges are left to MergeToFormat0, which refuses a
// value outside 1..127 or a negative position.
static bool ParseMarker(const char* text, bool atSeconds, std::vector<SyncMarkerRequest>* markers) {
  char* end = nullptr;
  double position = std::strtod(text, &end);
  if (end == text || *end != '=') return false;
  char* valueEnd = nullptr;
  long value = std::strtol(end + 1, &valueEnd, 10);
  if (valueEnd == end + 1 || *valueEnd != '\0') return false;
  markers->push_back(SyncMarkerRequest{atSeconds, position, int(value)});
  return true;
}

// Runs in a fixed order: options, reading, text to MIDI if asked, merge, description of the merged
// song, then either the report or the output file. Failures up to the write return 1 before the
// output is touched, so bad input leaves an existing output file as it was.
int main(int argc, char** argv) {
  std::vector<SyncMarkerRequest> markers;
  std::vector<const char*> files;
  int channel = 0;
  bool text = false, info = false, keepTempo = false;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    // Both marker options share one branch below; time then doubles as the atSeconds flag of the
    // request.
    bool beat = std::strcmp(arg, "--marker-beat") == 0, time = std::strcmp(arg, "--marker-time") == 0;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    } else if ((beat || time) && i + 1 < argc) {
      // The increment consumes the value, so in the message arg still names the option and argv[i]
      // is the text that failed. A value that begins with '-' is taken as a value here, not as an
      // option.
      if (!ParseMarker(argv[++i], time, &markers)) {
        std::fprintf(stderr, "midiconv: %s: expected POSITION=VALUE, got '%s'\n", arg, argv[i]);
        return 1;
      }
    } else if (std::strcmp(arg, "--text") == 0) {
      text = true;
    } else if (std::strcmp(arg, "--info") == 0) {
      info = true;
    } else if (std::strcmp(arg, "--keep-tempo") == 0) {
      keepTempo = true;
    } else if (std::strcmp(arg, "--channel") == 0 && i + 1 < argc) {
      channel = std::atoi(argv[++i]);
      if (channel < 0 || channel > 15) {
        std::fprintf(stderr, "midiconv: --channel: %s is not 0..15\n", argv[i]);
        return 1;
      }
    } else if (arg[0] == '-' && arg[1] != '\0') {
      // An option that needs a value but stands last on the command line also ends up here. A lone
      // "-" does not: it counts as a file name.
      std::fprintf(stderr, "midiconv: unknown option '%s' (see --help)\n", arg);
      return 1;
    } else {
      files.push_back(arg);
    }
  }
  // With --info there is no output name, so a second file is refused instead of being ignored.
  if (files.size() != (info ? 1u : 2u)) {
    std::fputs(usage, stderr);
    return 1;
  }
  std::vector<uint8_t> input, output;
  if (!ReadBytes(files[0], &input)) {
    std::fprintf(stderr, "midiconv: %s: cannot be read\n", files[0]);
    return 1;
  }
  MidiMergeStats stats{};
  std::string error;
  if (text) {
    std::vector<uint8_t> song;
    // The error text begins with the line number in the song, so the message below reads
    // FILE:LINE: and what is wrong.
    if (!SongFromText(std::string(input.begin(), input.end()), &song, &error)) {
      std::fprintf(stderr, "midiconv: %s:%s\n", files[0], Escaped(error.c_str()).text);
      return 1;
    }
    // From here on a song text is handled like a MIDI file that was read from disk.
    input.swap(song);
  }
  // --info tells what the show plays of the file as it is.
  const MissingTempo missingTempo = info || keepTempo ? MissingTempo::KEEP : MissingTempo::INSERT_STANDARD;
  // The merge runs for --info too, since DescribeSong accepts format 0 alone; the report of a
  // format 1 file is therefore that of its merged track, with markers from the command line
  // included.
  if (!MergeToFormat0(input, markers, channel, &output, &stats, &error, missingTempo)) {
    // Decides whether to add the hint about --text. The size is tested first because the input may
    // hold fewer than four bytes.
    const bool midi = input.size() >= 4 && std::memcmp(input.data(), "MThd", 4) == 0;
    std::fprintf(stderr, "midiconv: %s: %s%s\n", files[0], Escaped(error.c_str()).text,
                 midi || text ? "" : "; a song written as text needs --text");
    return 1;
  }
  SongInfo song;
  // Describes the merged output, not the input, so the inserted markers and an inserted tempo
  // count in the times used below.
  if (!DescribeSong(output, &song, &error)) {
    std::fprintf(stderr, "midiconv: %s: %s\n", files[0], Escaped(error.c_str()).text);
    return 1;
  }
  if (info) {
    std::printf("%s: format %d, %s; ", files[0], stats.format, Counted(stats.tracks, "track").c_str());
    std::fputs(SongInfoText(song).c_str(), stdout);
    // KEEP was chosen for --info, so no tempo was added and an empty list reflects the input
    // itself.
    if (song.tempos.empty())
      std::printf(
          "midiconv writes it with a tempo of %d us per quarter (120 beats per minute) at tick 0, as "
          "other players play it (--keep-tempo: as it is)\n",
          int(MIDI_STANDARD_TEMPO));
    return 0;
  }
  if (stats.tempoInserted)
    std::fprintf(
        stderr,
        "midiconv: %s has no tempo event: wrote %d us per quarter (120 beats per minute) at tick 0, the "
        "tempo other players assume (the show would play it at 60; --keep-tempo leaves it out)\n",
        files[0], int(MIDI_STANDARD_TEMPO));
  // songEndTick was taken before markers were inserted, but its time follows the tempo of the
  // output, as do the marker times it is compared with.
  const double songEnd = SongSecondsAt(song, int32_t(stats.songEndTick));
  // Markers that were already in the input cannot pass this test, because the merge takes the
  // song's end no earlier than its last event. The warning is thus about markers from the command
  // line, and the file is still written.
  for (const SongMarker& m : song.markers)
    if (uint32_t(m.tick) > stats.songEndTick)
      std::fprintf(stderr,
                   "midiconv: warning: marker %d at %.2f s lies after the song's end at %.2f s; the song is "
                   "lengthened with silence to reach it\n",
                   int(m.value), m.seconds, songEnd);
  if (!WriteBytes(files[1], output, &error)) {
    std::fprintf(stderr, "midiconv: %s\n", Escaped(error.c_str()).text);
    return 1;
  }
  // Format, track count and division are those of the input (of the converted song with --text);
  // the event count is that of the output.
  std::printf("%s: format %d, %s, division %d -> %s: format 0, %s\n", files[0], stats.format,
              Counted(stats.tracks, "track").c_str(), stats.division, files[1],
              Counted(static_cast<long long>(stats.events), "event").c_str());
  return 0;
}
