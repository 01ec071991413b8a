// The sequencer: song loading, tempo, event decoding, sync markers, the end
// of a song and its note timing against an independent reading of the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "midi_test_util.h"
#include "midiconv/midi_merge.h"
#include "platform/soundkit.h"
#include "sound/clock.h"
#include "sound/sequencer.h"

namespace {

const std::string MIDI_DIR = std::string(VELMORA_TESTDATA_DIR) + "/midi/";

class SequencerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundStateReset();
    SoundKitReset();
    StackHeapReset();
    MidiStateReset();
    MidiInstall();
    midiState.sink = &EventRecorder::sink;
    EventRecorder::events().clear();
    EventRecorder::tick() = 0;
    EventRecorder::updates() = 0;
    EventRecorder::silences() = 0;
  }
  void TearDown() override {
    if (song_.data) KillMidiSong(&song_);
    SoundStateReset();
    SoundKitReset();
  }
  void Load(const std::vector<MidiOutEvent>& events, int division = 96) {
    std::string path = WriteBytes("song.mid", MidiEncodeFormat0(division, events));
    ASSERT_EQ(LoadMidiSong(&song_, path.c_str()), MIDI_LOAD_OK);
  }
  // A song of one raw track, exactly the bytes given (running status kept).
  void LoadTrack(const char* name, const std::vector<uint8_t>& track) {
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                 1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    ASSERT_EQ(LoadMidiSong(&song_, WriteBytes(name, file).c_str()), MIDI_LOAD_OK);
  }
  void Tick(int count = 1) {
    for (int i = 0; i < count; i++) {
      EventRecorder::tick()++;
      RunSoundTick();
    }
  }
  std::vector<RecordedEvent> NoteOns() const {
    std::vector<RecordedEvent> ons;
    for (const RecordedEvent& e : EventRecorder::events())
      if (e.kind == 0) ons.push_back(e);
    return ons;
  }
  InTempDir inTemp_;
  MidiSong song_{};
};

TEST_F(SequencerTest, TempoSetsTicksPerSecondDividerAndIncrement) {
  struct Case {
    int32_t division, microseconds, beatsPerMinute, ticksPerSecond, divider, increment;
  };
  const Case cases[] = {
      {96, 500000, 120, 192, 1, 5461},
      {480, 500000, 120, 960, 8, 8738},  // a 120 Hz tick
      {96, 600000, 100, 160, 1, 6553},
      {960, 600000, 100, 1600, 8, 5242},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.division * 1000000 + c.microseconds);
    midiState.division = c.division;
    SetMidiTempo(c.microseconds);
    EXPECT_EQ(midiState.beatsPerMinute, c.beatsPerMinute);
    EXPECT_EQ(soundState.ticksPerSecond, c.ticksPerSecond);
    EXPECT_EQ(soundState.tickDivider, c.divider);
    EXPECT_EQ(soundState.tickIncrement, c.increment);
    EXPECT_EQ(MidiTicksPerSecond(c.division, c.microseconds), c.ticksPerSecond);
  }
}

TEST_F(SequencerTest, LoadUsesTheDivisionAsTicksPerSecondUntilTheFirstTempo) {
  Load({NoteOn(0, 0, 60), Tempo(96, 500000), NoteOn(96, 0, 62)}, 480);
  EXPECT_EQ(soundState.ticksPerSecond, 480);  // 60 beats per minute
  EXPECT_EQ(soundState.tickDivider, 4);
  StartMidiSong(&song_);
  Tick(24);  // 96 song ticks at 4 per tick
  EXPECT_EQ(soundState.ticksPerSecond, 480);
  Tick(1);
  EXPECT_EQ(soundState.ticksPerSecond, 960);
  EXPECT_EQ(soundState.tickDivider, 8);
  EXPECT_EQ(NoteOns().size(), 2u);
}

TEST_F(SequencerTest, BrokenTempoAndDivisionKeepTheClockGoing) {
  Load({NoteOn(0, 0, 60)});
  midiState.division = 0;  // the loader refuses such a song; the clock still never divides by it
  SetMidiTempo(1000000);
  EXPECT_EQ(soundState.ticksPerSecond, 1);
  EXPECT_EQ(soundState.tickIncrement, 1048576);
  SetMidiTempo(0);  // no such tempo: the current one stays
  EXPECT_EQ(soundState.ticksPerSecond, 1);
  midiState.division = 0xFFFF;
  SetMidiTempo(1);  // 60000000 beats per minute: held at 200 x 1024 ticks per second
  EXPECT_EQ(soundState.ticksPerSecond, 204800);
  EXPECT_EQ(soundState.tickDivider, 1024);
  EXPECT_EQ(soundState.tickIncrement, 5242);
}

TEST_F(SequencerTest, DataByteBeforeAnyStatusIsSkipped) {
  std::vector<uint8_t> track = {0x00, 0x3C, 0x00, 0x90, 60, 100, 0x00, 62, 100, 0x00, 0xFF, 0x2F, 0x00};
  LoadTrack("stray.mid", track);
  StartMidiSong(&song_);
  Tick(5);
  std::vector<int> notes;
  for (const RecordedEvent& e : NoteOns()) notes.push_back(e.a);
  EXPECT_EQ(notes, (std::vector<int>{60, 62}));
  EXPECT_STREQ(MidiErrorText(), "");
}

TEST_F(SequencerTest, LoadResultCodes) {
  std::vector<uint8_t> format0 = MidiEncodeFormat0(96, {NoteOn(0, 0, 60)});
  std::vector<uint8_t> format1 = format0, twoTracks = format0, longHeader = format0, noTrack = format0;
  format1[9] = 1;
  twoTracks[11] = 2;
  longHeader[7] = 7;
  noTrack[14] = 'X';
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int result;
  };
  const Case cases[] = {
      {"ok.mid", format0, MIDI_LOAD_OK},
      {"riff.mid", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, MIDI_LOAD_NOT_MIDI},
      {"format1.mid", format1, MIDI_LOAD_UNSUPPORTED},
      {"tracks.mid", twoTracks, MIDI_LOAD_UNSUPPORTED},
      {"header.mid", longHeader, MIDI_LOAD_UNSUPPORTED},
      {"notrack.mid", noTrack, MIDI_LOAD_UNSUPPORTED},
      {"short.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6}, MIDI_LOAD_UNSUPPORTED},
      {"division0.mid", MidiEncodeFormat0(0, {NoteOn(0, 0, 60)}), MIDI_LOAD_NO_DIVISION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MidiSong song{};
    EXPECT_EQ(LoadMidiSong(&song, WriteBytes(c.name, c.bytes).c_str()), c.result);
    if (song.data) KillMidiSong(&song);
  }
  MidiSong song{};
  EXPECT_EQ(LoadMidiSong(&song, TempFile("missing.mid").c_str()), MIDI_LOAD_MISSING);
}

TEST_F(SequencerTest, FormatOneIsRejectedAndPlaysAfterConversion) {
  std::vector<uint8_t> original = ReadBytes(MIDI_DIR + "MainTheme.mid");
  if (original.empty()) GTEST_SKIP() << "no test data";
  MidiSong song{};
  EXPECT_EQ(LoadMidiSong(&song, WriteBytes("f1.mid", original).c_str()), MIDI_LOAD_UNSUPPORTED);
  std::vector<uint8_t> converted;
  MidiMergeStats stats{};
  std::string error;
  ASSERT_TRUE(MergeToFormat0(original, {}, 0, &converted, &stats, &error)) << error;
  EXPECT_EQ(stats.format, 1);
  EXPECT_EQ(stats.tracks, 5);
  ASSERT_EQ(LoadMidiSong(&song_, WriteBytes("main.mid", converted).c_str()), MIDI_LOAD_OK);
  EXPECT_EQ(midiState.division, 960);
}

TEST_F(SequencerTest, RunningStatusPlaysEveryNote) {
  // Note ons without repeated status bytes, velocity-0 note offs, and a
  // running status that goes on after a text meta event.
  std::vector<uint8_t> track = {0x00, 0x90, 60,   100,  0x10, 60,  0,    0x00, 62,   100, 0x10, 62,
                                0,    0x00, 0xFF, 0x01, 0x02, 'h', 'i',  0x00, 64,   100, 0x10, 64,
                                0,    0x00, 0xC0, 5,    0x00, 7,   0x00, 0xFF, 0x2F, 0x00};
  LoadTrack("running.mid", track);
  StartMidiSong(&song_);
  Tick(200);
  std::vector<int> ons, offs, programs;
  for (const RecordedEvent& e : EventRecorder::events()) {
    if (e.kind == 0) ons.push_back(e.a);
    if (e.kind == 1) offs.push_back(e.a);
    if (e.kind == 3) programs.push_back(e.a);
  }
  EXPECT_EQ(ons, (std::vector<int>{60, 62, 64}));
  EXPECT_EQ(offs, (std::vector<int>{60, 62, 64}));
  EXPECT_EQ(programs, (std::vector<int>{5, 7}));
  EXPECT_EQ(midiState.playing.load(), 0);
  EXPECT_STREQ(MidiErrorText(), "");
}

TEST_F(SequencerTest, RunningStatusAcrossAMetaEventInARealFile) {
  std::string path = MIDI_DIR + "test-running-status-metaevent.mid";
  if (ReadBytes(path).empty()) GTEST_SKIP() << "no test data";
  ASSERT_EQ(LoadMidiSong(&song_, WriteBytes("rs.mid", ReadBytes(path)).c_str()), MIDI_LOAD_OK);
  StartMidiSong(&song_);
  Tick(2000);
  std::vector<int> notes;
  for (const RecordedEvent& e : NoteOns()) notes.push_back(e.a);
  EXPECT_EQ(notes, (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
}

TEST_F(SequencerTest, ChannelEventsReachTheirOperations) {
  Load({Controller(0, 2, 10, 100),
        Controller(0, 2, 64, 127),
        Controller(1, 2, 64, 64),
        {2, {0xE3, 0x00, 0x40}},
        {2, {0xE3, 0x7F, 0x7F}},
        {3, {0xA0, 60, 1}},
        {3, {0xD0, 5}},
        NoteOn(4, 9, 36),
        {4, {0x99, 38, 0}},
        NoteOn(4, 1, 61, 1)});
  StartMidiSong(&song_);
  Tick(10);
  std::vector<std::vector<int>> seen;
  for (const RecordedEvent& e : EventRecorder::events()) seen.push_back({e.kind, e.channel, e.a});
  const std::vector<std::vector<int>> expected = {
      {5, 2, 100},  // pan
      {2, 2, 0},    // pedal up (64 and below) releases the held notes
      {4, 3, 8192}, {4, 3, 16383},
      {1, 9, 38},  // a drum note off with velocity 0 still goes out; its note on does not
      {1, 1, 61},  // velocity 1 halves to 0: a note off
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(midiState.channels[2].pedal, 0);
}

TEST_F(SequencerTest, SyncMarkersQueueInOrderAndTheQueueFills) {
  std::vector<MidiOutEvent> events = {Controller(0, 0, 13, 5), Controller(0, 0, 13, 0),
                                      Controller(1, 3, 13, 7)};
  for (int i = 0; i < 98; i++) events.push_back(Controller(2, 0, 13, 9));
  events.push_back(NoteOn(3, 0, 60));
  Load(events);
  StartMidiSong(&song_);
  Tick(1);
  EXPECT_EQ(PopSyncMarker(), 5);
  EXPECT_EQ(PopSyncMarker(), 0);  // queued, but indistinguishable from an empty queue
  EXPECT_EQ(PopSyncMarker(), 0);
  Tick(1);
  EXPECT_EQ(PopSyncMarker(), 7);
  Tick(1);
  EXPECT_STREQ(MidiErrorText(), "command-mem full!");  // the 101st marker
  EXPECT_EQ(midiState.playing.load(), 0);
  Tick(5);
  EXPECT_TRUE(NoteOns().empty());  // the error stopped the song
  for (int i = 0; i < 97; i++) EXPECT_EQ(PopSyncMarker(), 9);
  EXPECT_EQ(PopSyncMarker(), 0);
}

TEST_F(SequencerTest, FirstMidiErrorIsKept) {
  MidiError("first");
  MidiError("second");
  EXPECT_STREQ(MidiErrorText(), "first");
}

TEST_F(SequencerTest, EndOfTrackStopsTheSongButNotTheClock) {
  Load({NoteOn(0, 0, 60), NoteOff(10, 0, 60), {20, MidiMetaBytes(0x2F, {})}, NoteOn(30, 0, 62)});
  StartMidiSong(&song_);
  Tick(100);
  EXPECT_EQ(NoteOns().size(), 1u);
  EXPECT_EQ(midiState.playing.load(), 0);
  int32_t before = TimerTicks();
  Tick(10);
  EXPECT_EQ(TimerTicks() - before, 10 * soundState.tickIncrement);
}

TEST_F(SequencerTest, VoicesAreUpdatedAndSilencedOnlyThroughTheSink) {
  Load({NoteOn(0, 0, 60), {20, MidiMetaBytes(0x2F, {})}});
  StartMidiSong(&song_);
  Tick(3);
  EXPECT_EQ(EventRecorder::updates(), 3);  // once per tick
  Tick(100);                               // past the end of the track
  EXPECT_EQ(midiState.playing.load(), 0);
  EXPECT_EQ(EventRecorder::updates(), 103);  // the voices still decay after the song
  EXPECT_EQ(EventRecorder::silences(), 0);
  KillMidiSong(&song_);
  EXPECT_EQ(EventRecorder::silences(), 1);
  EXPECT_STREQ(MidiErrorText(), "");

  // A sink whose stop fails makes the kill a MIDI error.
  MidiEventSink failing = EventRecorder::sink;
  failing.silenceAll = [] { return false; };
  midiState.sink = &failing;
  Load({NoteOn(0, 0, 60)});
  KillMidiSong(&song_);
  EXPECT_STREQ(MidiErrorText(), "stop failed (Mute)");
  EXPECT_EQ(song_.data, nullptr);  // the song is released all the same
  midiState.sink = &EventRecorder::sink;
}

TEST_F(SequencerTest, TruncatedTrackEndsLikeEndOfTrack) {
  std::vector<uint8_t> full = MidiEncodeFormat0(96, {NoteOn(0, 0, 60), NoteOn(5, 0, 62), NoteOn(10, 0, 64)});
  // Cut inside the third note on, and a header that claims more than the file holds.
  for (size_t cut : {size_t(5), size_t(8)}) {
    SCOPED_TRACE(cut);
    SetUp();
    std::vector<uint8_t> bytes(full.begin(), full.end() - cut);
    MidiSong song{};
    ASSERT_EQ(LoadMidiSong(&song, WriteBytes("cut.mid", bytes).c_str()), MIDI_LOAD_OK);
    EXPECT_EQ(song.length, int32_t(bytes.size()) - 22);
    StartMidiSong(&song);
    Tick(50);
    EXPECT_EQ(NoteOns().size(), 2u);
    EXPECT_EQ(midiState.playing.load(), 0);
    KillMidiSong(&song);
  }
}

// An independent reading of a standard MIDI file: every note on (channel,
// note, absolute tick) and the tempo map, from the raw bytes.
struct RawSong {
  int division = 0;
  std::map<uint32_t, uint32_t> tempos;  // tick -> microseconds per quarter
  struct On {
    uint32_t tick;
    int channel, note;
  };
  std::vector<On> ons;
};

uint32_t Big(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; i++) v = v << 8 | b[at + i];
  return v;
}

RawSong ReadRaw(const std::vector<uint8_t>& b) {
  RawSong song;
  song.division = int(Big(b, 12, 2));
  size_t at = 8 + Big(b, 4, 4);
  while (at + 8 <= b.size()) {
    size_t end = at + 8 + Big(b, at + 4, 4);
    size_t p = at + 8;
    uint32_t tick = 0;
    uint8_t status = 0;
    auto vlq = [&]() {
      uint32_t v = 0;
      while (b[p] & 0x80) v = v << 7 | (b[p++] & 0x7F);
      return v << 7 | b[p++];
    };
    while (p < end) {
      tick += vlq();
      if (b[p] == 0xFF) {
        uint8_t type = b[p + 1];
        p += 2;
        uint32_t length = vlq();
        if (type == 0x51) song.tempos[tick] = Big(b, p, 3);
        p += length;
        continue;
      }
      if (b[p] >= 0xF0) {
        p++;
        p += vlq();
        continue;
      }
      if (b[p] & 0x80) status = b[p++];
      int kind = status & 0xF0;
      int data1 = b[p++];
      int data2 = (kind == 0xC0 || kind == 0xD0) ? 0 : b[p++];
      if (kind == 0x90 && data2 / 2 > 0 && (status & 15) != 9) song.ons.push_back({tick, status & 15, data1});
    }
    at = end;
  }
  return song;
}

// Seconds at which each tick of `song` sounds, by the integer tempo rule.
double SecondsAt(const RawSong& song, uint32_t tick) {
  double seconds = 0;
  uint32_t from = 0;
  int64_t tps = song.division;  // 60 beats per minute until the first tempo event
  for (const auto& [at, microseconds] : song.tempos) {
    if (at >= tick) break;
    seconds += double(at - from) / tps;
    from = at;
    tps = int64_t(song.division) * (60000000 / microseconds) / 60;
  }
  return seconds + double(tick - from) / tps;
}

void CheckNoteTimes(const std::vector<uint8_t>& file, MidiSong* song, const std::vector<uint8_t>& playable) {
  RawSong raw = ReadRaw(file);
  ASSERT_FALSE(raw.ons.empty());
  ASSERT_EQ(LoadMidiSong(song, WriteBytes("timed.mid", playable).c_str()), MIDI_LOAD_OK);
  StartMidiSong(song);
  // Seconds of audio at the start of each sound tick: the sum of the periods before it.
  std::vector<double> tickStart = {0.0, 0.0};
  double now = 0;
  while (midiState.playing.load() && tickStart.size() < 200000) {
    EventRecorder::tick()++;
    RunSoundTick();
    now += double(soundState.tickDivider) / soundState.ticksPerSecond;
    tickStart.push_back(now);
  }
  std::map<std::pair<int, int>, std::vector<double>> expected, played;
  for (const RawSong::On& on : raw.ons) expected[{on.channel, on.note}].push_back(SecondsAt(raw, on.tick));
  size_t count = 0;
  for (const RecordedEvent& e : EventRecorder::events())
    if (e.kind == 0) {
      played[{e.channel, e.a}].push_back(tickStart[e.tick]);
      count++;
    }
  EXPECT_EQ(count, raw.ons.size());
  double worst = 0;
  for (auto& [key, times] : expected) {
    const std::vector<double>& got = played[key];
    ASSERT_EQ(got.size(), times.size()) << "channel " << key.first << " note " << key.second;
    for (size_t i = 0; i < times.size(); i++) worst = std::max(worst, std::fabs(got[i] - times[i]));
  }
  double tick = double(soundState.tickDivider) / soundState.ticksPerSecond;
  EXPECT_LE(worst, tick + 1e-9) << "worst note-on error " << worst << " s, one tick " << tick << " s";
}

TEST_F(SequencerTest, NoteOnTimesOfARealSongWithinOneTick) {
  std::vector<uint8_t> original = ReadBytes(MIDI_DIR + "MainTheme.mid");
  if (original.empty()) GTEST_SKIP() << "no test data";
  std::vector<uint8_t> converted;
  MidiMergeStats stats{};
  std::string error;
  ASSERT_TRUE(MergeToFormat0(original, {}, 0, &converted, &stats, &error)) << error;
  CheckNoteTimes(original, &song_, converted);
}

// Division 480 at 120 beats per minute plays 8 song ticks a sound tick: notes
// 5 ticks apart must not each wait for a whole sound tick (which made such
// songs 60 % slower than their tempo).
TEST_F(SequencerTest, ShortDeltasKeepTheSongsTempo) {
  std::vector<MidiOutEvent> events = {Tempo(0, 500000)};
  for (uint32_t i = 0; i < 400; ++i) {
    events.push_back(NoteOn(5 * i, 0, 60 + int(i % 12)));
    events.push_back(NoteOff(5 * i + 3, 0, 60 + int(i % 12)));
  }
  const std::vector<uint8_t> file = MidiEncodeFormat0(480, events);
  CheckNoteTimes(file, &song_, file);
  EXPECT_EQ(soundState.tickDivider, 8);
  // The end of track at tick 1998 is read in the sound tick that reaches it.
  EXPECT_GE(soundState.songTicks, 1998);
  EXPECT_LE(soundState.songTicks, 1998 + 2 * 8);
}

TEST_F(SequencerTest, NoteOnTimesOfAFormatZeroSong) {
  std::vector<uint8_t> original = ReadBytes(MIDI_DIR + "test-c-major-scale.mid");
  if (original.empty()) GTEST_SKIP() << "no test data";
  CheckNoteTimes(original, &song_, original);
  EXPECT_EQ(NoteOns().size(), 8u);
}

}  // namespace
