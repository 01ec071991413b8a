// midiconv: format 1 merged into one format 0 track in time order, markers
// at beats and at times, bad input named, and the command line.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "../sound/midi_test_util.h"
#include "midiconv/midi_merge.h"
#include "midiconv/song_info.h"
#include "midiconv/song_text.h"
#include "sound/clock.h"
#include "sound/midi_track.h"
#include "sound/sequencer.h"

namespace {

const std::string MIDI_DIR = std::string(VELMORA_TESTDATA_DIR) + "/midi/";

struct Decoded {
  uint32_t tick;
  MidiEvent event;
};

// The events of a format 0 file, through the engine's reader.
std::vector<Decoded> Decode(const std::vector<uint8_t>& file) {
  std::vector<Decoded> events;
  MidiTrackCursor cursor = MidiTrackStart(file.data() + 22, int32_t(file.size() - 22));
  uint32_t tick = 0;
  int32_t delta;
  MidiEvent e;
  while (MidiReadVarLen(cursor, &delta) && MidiReadEvent(cursor, &e)) {
    tick += uint32_t(delta);
    events.push_back({tick, e});
  }
  EXPECT_EQ(cursor.position, cursor.length);
  return events;
}

int Count(const std::vector<Decoded>& events, bool (*match)(const MidiEvent&)) {
  int n = 0;
  for (const Decoded& d : events) n += match(d.event);
  return n;
}

bool IsNoteOn(const MidiEvent& e) { return (e.status & 0xF0) == 0x90 && e.data2 > 0; }
bool IsTempo(const MidiEvent& e) { return e.status == 0xFF && e.metaType == 0x51; }
bool IsMarker(const MidiEvent& e) { return (e.status & 0xF0) == 0xB0 && e.data1 == 13; }

// Plays a format 0 song through the sequencer to its end: each sync marker
// with the seconds of music at the start of the tick that queued it, and the
// song's length in seconds.
std::vector<std::pair<int32_t, double>> PlayForMarkers(const std::vector<uint8_t>& song, double* length) {
  std::vector<std::pair<int32_t, double>> markers;
  SoundStateReset();
  StackHeapReset();
  MidiStateReset();
  MidiInstall();
  midiState.sink = &EventRecorder::sink;
  MidiSong played{};
  EXPECT_EQ(LoadMidiSong(&played, WriteBytes("played.mid", song).c_str()), MIDI_LOAD_OK);
  StartMidiSong(&played);
  double seconds = 0;
  while (midiState.playing.load() && seconds < 600) {  // a guard, well past any song here
    RunSoundTick();
    for (int32_t m; (m = PopSyncMarker()) != 0;) markers.push_back({m, seconds});
    seconds += double(soundState.tickDivider) / soundState.ticksPerSecond;
  }
  EXPECT_STREQ(MidiErrorText(), "");
  KillMidiSong(&played);
  *length = seconds;
  return markers;
}

TEST(MidiConvTest, MergesATypeOneSongInTimeOrder) {
  std::vector<uint8_t> original = ReadBytes(MIDI_DIR + "MainTheme.mid");
  if (original.empty()) GTEST_SKIP() << "no test data";
  std::vector<uint8_t> converted;
  MidiMergeStats stats{};
  std::string error;
  ASSERT_TRUE(MergeToFormat0(original, {}, 0, &converted, &stats, &error)) << error;
  std::vector<Decoded> events = Decode(converted);
  ASSERT_FALSE(events.empty());
  for (size_t i = 1; i < events.size(); i++) ASSERT_LE(events[i - 1].tick, events[i].tick);
  EXPECT_EQ(events.back().event.metaType, MIDI_META_END_OF_TRACK);
  EXPECT_EQ(Count(events, [](const MidiEvent& e) { return e.status == 0xFF && e.metaType == 0x2F; }), 1);

  // The same counts as the tracks of the original, read track by track.
  int notes = 0, tempos = 0;
  size_t at = 14;
  while (at + 8 <= original.size()) {
    uint32_t length = MidiBigEndian(&original[at + 4], 4);
    MidiTrackCursor cursor = MidiTrackStart(&original[at + 8], int32_t(length));
    int32_t delta;
    MidiEvent e;
    while (MidiReadVarLen(cursor, &delta) && MidiReadEvent(cursor, &e)) {
      notes += IsNoteOn(e);
      tempos += IsTempo(e);
    }
    at += 8 + length;
  }
  EXPECT_GT(tempos, 1);
  EXPECT_EQ(Count(events, IsNoteOn), notes);
  EXPECT_EQ(Count(events, IsTempo), tempos);
}

TEST(MidiConvTest, MarkersAtBeatsAndTimes) {
  InTempDir inTemp;
  // Division 96: one beat per second until the tempo event at beat 2, then two a second.
  std::vector<uint8_t> song =
      MidiEncodeFormat0(96, {NoteOn(0, 0, 60), Tempo(192, 500000), NoteOn(960, 0, 62)});
  std::vector<uint8_t> converted;
  MidiMergeStats stats{};
  std::string error;
  ASSERT_TRUE(
      MergeToFormat0(song, {{false, 1.5, 3}, {true, 4.0, 4}, {true, 1.0, 5}}, 2, &converted, &stats, &error))
      << error;
  std::vector<uint32_t> ticks;
  for (const Decoded& d : Decode(converted))
    if (IsMarker(d.event)) {
      ticks.push_back(d.tick);
      EXPECT_EQ(d.event.status & 15, 2);
    }
  // 1 s = tick 96, 1.5 beats = tick 144, 4 s = 2 s at 96 + 2 s at 192 = tick 576.
  EXPECT_EQ(ticks, (std::vector<uint32_t>{96, 144, 576}));

  // Played by the sequencer, the markers arrive at their times, within one tick.
  double length = 0;
  std::vector<std::pair<int32_t, double>> played = PlayForMarkers(converted, &length);
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[0].first, 5);
  EXPECT_NEAR(played[0].second, 1.0, 1.0 / 96 + 1e-9);
  EXPECT_EQ(played[2].first, 4);
  EXPECT_NEAR(played[2].second, 4.0, 1.0 / 192 + 1e-9);
}

// Division 480 at 120 beats per minute with a note every 5 ticks: the sound
// tick covers 8 song ticks, and a marker must still come at its time.
TEST(MidiConvTest, MarkersKeepTheirTimesInADenseSong) {
  InTempDir inTemp;
  std::vector<MidiOutEvent> events = {Tempo(0, 500000)};
  for (uint32_t i = 0; i < 1200; ++i) events.push_back(NoteOn(5 * i, 0, 60 + int(i % 5), i % 2 ? 0 : 90));
  std::vector<uint8_t> converted;
  MidiMergeStats stats{};
  std::string error;
  ASSERT_TRUE(MergeToFormat0(MidiEncodeFormat0(480, events), {{true, 5.5, 9}}, 0, &converted, &stats, &error))
      << error;
  double length = 0;
  std::vector<std::pair<int32_t, double>> played = PlayForMarkers(converted, &length);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_NEAR(played[0].second, 5.5, 8.0 / 960 + 1e-9);
  EXPECT_NEAR(length, 5995.0 / 960, 2 * 8.0 / 960);
}

TEST(MidiConvTest, BadInputIsNamed) {
  std::vector<uint8_t> good = MidiEncodeFormat0(96, {NoteOn(0, 0, 60)});
  std::vector<uint8_t> format2 = good, smpte = good, cut(good.begin(), good.end() - 3),
                       garbage = {'R', 'I', 'F', 'F'};
  format2[9] = 2;
  smpte[12] = 0xE7;
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<SyncMarkerRequest> markers;
    const char* message;
  };
  const Case cases[] = {
      {garbage, {}, "not a MIDI file"},
      {format2, {}, "format 2"},
      {smpte, {}, "time division"},
      {cut, {}, "past the end of the file"},
      {good, {{false, 1, 0}}, "marker value 0"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    MidiMergeStats stats{};
    std::string error;
    EXPECT_FALSE(MergeToFormat0(c.bytes, c.markers, 0, &out, &stats, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(MidiConvTest, SongText) {
  std::vector<uint8_t> midi;
  std::string error;
  ASSERT_TRUE(
      SongFromText("division 4\ntempo 0 120\nprogram 1 33\n"
                   "notes 1 0 90 C4/1 C4+E4/0.5 r/0.5 x2  # a repeated line\nmarker 2 9\n",
                   &midi, &error))
      << error;
  std::vector<std::vector<int>> seen;
  for (const Decoded& d : Decode(midi))
    if (d.event.status < 0xF0) seen.push_back({int(d.tick), d.event.status, d.event.data1});
  const std::vector<std::vector<int>> expected = {
      {0, 0xC1, 33}, {0, 0x91, 60},  {4, 0x81, 60},  {4, 0x91, 60},  {4, 0x91, 64},  {6, 0x81, 60},
      {6, 0x81, 64}, {8, 0xB0, 13},  // the marker comes before the note offs and ons of its tick
      {8, 0x91, 60}, {12, 0x81, 60}, {12, 0x91, 60}, {12, 0x91, 64}, {14, 0x81, 60}, {14, 0x81, 64},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(SongFromText("notes 0 0 90 H4/1\n", &midi, &error));
  EXPECT_EQ(error, "1: 'H4' is not a note");
  EXPECT_FALSE(SongFromText("\nmarker 1 0\n", &midi, &error));
  EXPECT_EQ(error.substr(0, 3), "2: ");
  EXPECT_FALSE(SongFromText("tempo 0 2\n", &midi, &error));  // 30 s a beat: more than a tempo event holds
  EXPECT_EQ(error, "1: tempo 2 does not fit a tempo event (3.6 to 60000000 beats per minute)");
}

// Numbers a song cannot represent are refused with their line, before any
// conversion overflows or the event list grows without end.
TEST(MidiConvTest, SongTextRefusesWhatASongCannotHold) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"notes 0 0 100 1e38/1", "1: '1e38' is not a note"},
      {"notes 0 0 100 C1e38/1", "1: 'C1e38' is not a note"},
      {"notes 0 0 100 C2147483647/1", "1: 'C2147483647' is not a note"},
      {"notes 0 0 100 C4/1 x1e38", "1: more than 131072 notes and rests in the song"},
      {"notes 0 0 100 C4/1 x2000000000", "1: more than 131072 notes and rests in the song"},
      {"notes 0 0 100 r/0.001 x2000000000", "1: more than 131072 notes and rests in the song"},
      {"notes 0 0 100 C4+E4/1 x600000", "1: more than 131072 notes and rests in the song"},
      {"notes 0 0 100 C4/1 x2.5", "1: 'x2.5' is not a whole number of repeats"},
      {"notes 0 0 100 x1e88", "1: 'x1e88' repeats more than 131072 times"},
      {"\nnotes 0 0 100 C4/1e30", "2: beat 1e+30 lies beyond the last tick a song can hold"},
      {"notes 0 3000000 100 C4/1", "1: beat 3e+06 lies beyond the last tick a song can hold"},
      {"marker 1e300 1", "1: beat 1e+300 lies beyond the last tick a song can hold"},
      {"tempo 1e20 120", "1: beat 1e+20 lies beyond the last tick a song can hold"},
      {"notes 0 inf 100 C4/1", "1: cannot read 'notes 0 inf 100 C4/1'"},
      {"notes 0 0 100 C4/nan", "1: 'C4/nan' is not NOTE/LENGTH"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> midi;
    std::string error;
    EXPECT_FALSE(SongFromText(c.text, &midi, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // The edges still play: the lowest and highest notes, a long repeat.
  std::vector<uint8_t> midi;
  std::string error;
  EXPECT_TRUE(SongFromText("notes 0 0 100 C-1/1 G9/1 0/1 127/1 x1000", &midi, &error)) << error;
}

TEST(MidiConvTest, BundledSongHasItsMarkersWhereTheShowWaitsForThem) {
  std::vector<uint8_t> song = ReadBytes(std::string(VELMORA_BINARY_DIR) + "/demo/music.mid");
  ASSERT_FALSE(song.empty()) << "demo/music.mid is built with the project";
  InTempDir inTemp;
  double seconds = 0;
  std::vector<std::pair<int32_t, double>> markers = PlayForMarkers(song, &seconds);
  // 115 beats per minute: a marker at each part and half part, the last one
  // where the closing chord has rung and the song ends.
  const double beats[] = {32, 64, 96, 128, 160, 192, 224, 256, 284, 296};
  ASSERT_EQ(markers.size(), std::size(beats));
  for (size_t i = 0; i < markers.size(); ++i) {
    EXPECT_EQ(markers[i].first, static_cast<int32_t>(i + 1));
    EXPECT_NEAR(markers[i].second, beats[i] * 60 / 115, 1.0 / 160) << "marker " << i + 1;
  }
  EXPECT_NEAR(seconds, 296 * 60.0 / 115, 0.05);
}

// --info reports the song as the show plays it: one beat a second until the
// tempo event at beat 2, then two; programs per channel; drums named.
TEST(MidiConvTest, InfoDescribesTheSongAsTheShowPlaysIt) {
  const std::vector<uint8_t> song = MidiEncodeFormat0(96, {NoteOn(0, 0, 60),
                                                           {0, {0xC0, 5}},
                                                           {10, {0xC1, 33}},
                                                           NoteOn(10, 1, 62),
                                                           NoteOn(20, 9, 36),
                                                           Tempo(192, 500000),
                                                           {200, {0xC0, 7}},
                                                           {200, {0xC0, 5}},
                                                           Controller(384, 0, 13, 4),
                                                           NoteOff(480, 0, 60)});
  SongInfo info;
  std::string error;
  ASSERT_TRUE(DescribeSong(song, &info, &error)) << error;
  EXPECT_EQ(SongInfoText(info),
            "division 96; length 3.50 s (480 ticks), as the show's sequencer plays it\n"
            "tempo at 2.00 s (tick 192): 120 beats per minute (500000 us per quarter)\n"
            "channel 0: 1 note, programs 5, 7\n"
            "channel 1: 1 note, program 33\n"
            "channel 9: 1 note (drums: the show plays no notes on it)\n"
            "marker 4 at 3.00 s (tick 384)\n");
  EXPECT_DOUBLE_EQ(SongSecondsAt(info, 288), 2.5);
  EXPECT_FALSE(DescribeSong(std::vector<uint8_t>{'M', 'T', 'h', 'd'}, &info, &error));
}

// Songs without a tempo event get the standard 500000 us a quarter at tick 0
// (unless kept as they are), and markers at times count with it.
TEST(MidiConvTest, SongsWithoutATempoGetTheStandardOne) {
  const std::vector<uint8_t> plain = MidiEncodeFormat0(96, {NoteOn(0, 0, 60), NoteOff(96, 0, 60)});
  const std::vector<uint8_t> timed = MidiEncodeFormat0(96, {Tempo(0, 600000), NoteOn(0, 0, 60)});
  struct Case {
    const std::vector<uint8_t>& song;
    MissingTempo missing;
    bool inserted;
    uint32_t markerTick;  // of a marker at 1 s
  };
  const Case cases[] = {
      {plain, MissingTempo::INSERT_STANDARD, true, 192},
      {plain, MissingTempo::KEEP, false, 96},
      {timed, MissingTempo::INSERT_STANDARD, false, 96 * 100 / 60},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> converted;
    MidiMergeStats stats{};
    std::string error;
    ASSERT_TRUE(MergeToFormat0(c.song, {{true, 1.0, 3}}, 0, &converted, &stats, &error, c.missing)) << error;
    EXPECT_EQ(stats.tempoInserted, c.inserted);
    std::vector<Decoded> events = Decode(converted);
    EXPECT_EQ(Count(events, IsTempo), &c.song == &plain && !c.inserted ? 0 : 1);
    if (c.inserted) {
      ASSERT_TRUE(IsTempo(events[0].event));
      EXPECT_EQ(events[0].tick, 0u);
      EXPECT_EQ(MidiBigEndian(converted.data() + 22 + 1 + 3, 3), 500000u);  // after delta 0, FF 51 03
    }
    for (const Decoded& d : events) {
      if (IsMarker(d.event)) {
        EXPECT_EQ(d.tick, c.markerTick);
      }
    }
  }
}

TEST(MidiConvTest, CommandLine) {
  InTempDir inTemp;
  const std::string tool = std::string(VELMORA_BINARY_DIR) + "/tools/midiconv/midiconv";
  EXPECT_EQ(std::system((tool + " --help > /dev/null").c_str()), 0);
  std::string in = WriteBytes("in.mid", MidiEncodeFormat0(96, {NoteOn(0, 0, 60)}));
  std::string out = TempFile("out.mid");
  EXPECT_EQ(std::system((tool + " --marker-beat 2=7 " + in + " " + out + " > /dev/null").c_str()), 0);
  EXPECT_EQ(Count(Decode(ReadBytes(out)), IsMarker), 1);
  // Refusals name the file (and the song text's line, as FILE:LINE); a file
  // that is no MIDI file read without --text gets the hint.
  std::string bad = WriteBytes("bad.mid", {'x', 'y'});
  const std::string badNote = "notes 0 0 90 H4/1\n";
  std::string badText = WriteBytes("bad.txt", std::vector<uint8_t>(badNote.begin(), badNote.end()));
  std::string log = TempFile("log.txt");
  const std::pair<std::string, std::string> refusals[] = {
      {bad, "midiconv: " + bad + ": not a MIDI file (no MThd header); a song written as text needs --text\n"},
      {"--text " + badText, "midiconv: " + badText + ":1: 'H4' is not a note\n"},
  };
  std::vector<uint8_t> text;
  for (const auto& [args, message] : refusals) {
    EXPECT_NE(std::system((tool + " " + args + " " + out + " 2> " + log).c_str()), 0);
    text = ReadBytes(log);
    EXPECT_EQ(std::string(text.begin(), text.end()), message);
  }
  // A marker past the song's end is written, with a warning.
  EXPECT_EQ(std::system((tool + " --marker-time 9=2 " + in + " " + out + " > /dev/null 2> " + log).c_str()),
            0);
  text = ReadBytes(log);
  EXPECT_NE(
      std::string(text.begin(), text.end())
          .find("midiconv: warning: marker 2 at 9.00 s lies after the song's end at 0.00 s; the song is "
                "lengthened with silence to reach it"),
      std::string::npos)
      << std::string(text.begin(), text.end());
  EXPECT_EQ(std::system((tool + " --info " + out + " > " + log).c_str()), 0);
  text = ReadBytes(log);
  // The song had no tempo: written with 120 beats a minute, the marker counted with it.
  EXPECT_NE(std::string(text.begin(), text.end()).find("length 9.00 s (1728 ticks)"), std::string::npos)
      << std::string(text.begin(), text.end());
  EXPECT_NE(std::system((tool + " --info " + in + " " + out + " 2> /dev/null").c_str()), 0);  // one file only

  // The inserted tempo is said on standard error; --keep-tempo leaves it out;
  // song texts without a tempo line get it too.
  EXPECT_EQ(std::system((tool + " " + in + " " + out + " > /dev/null 2> " + log).c_str()), 0);
  text = ReadBytes(log);
  EXPECT_EQ(
      std::string(text.begin(), text.end()),
      "midiconv: " + in +
          " has no tempo event: wrote 500000 us per quarter (120 beats per minute) at tick 0, the tempo "
          "other players assume (the show would play it at 60; --keep-tempo leaves it out)\n");
  EXPECT_EQ(Count(Decode(ReadBytes(out)), IsTempo), 1);
  EXPECT_EQ(std::system((tool + " --keep-tempo " + in + " " + out + " > /dev/null 2> " + log).c_str()), 0);
  EXPECT_TRUE(ReadBytes(log).empty());
  EXPECT_EQ(Count(Decode(ReadBytes(out)), IsTempo), 0);
  const std::string noTempoLine = "notes 0 0 90 C4/1\n";
  std::string songText = WriteBytes("song.txt", std::vector<uint8_t>(noTempoLine.begin(), noTempoLine.end()));
  EXPECT_EQ(std::system((tool + " --text " + songText + " " + out + " > /dev/null 2> " + log).c_str()), 0);
  EXPECT_EQ(Count(Decode(ReadBytes(out)), IsTempo), 1);
  EXPECT_EQ(std::system((tool + " --info " + in + " > " + log).c_str()), 0);
  text = ReadBytes(log);
  EXPECT_NE(
      std::string(text.begin(), text.end()).find("tempo: 60 beats per minute throughout (no tempo event)"),
      std::string::npos);
}

}  // namespace
