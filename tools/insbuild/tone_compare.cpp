/*
 * Renders a song with one note per program and reduces the result to numbers that can be set
 * against a reference. ToneTourSong lays the notes on a fixed grid, and MeasureTones cuts the
 * rendering on that same grid, so tone t belongs to programs[t] as long as the song starts at the
 * first frame. RenderSong drives the sound system and collects its mixed frames in the caller's
 * vector. CompareTone judges one tone of two measurements, and the text functions store a
 * measurement and read it back.
 */
#include "insbuild/tone_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "lib/midi_writer.h"
#include "platform/soundkit.h"
#include "sound/ins_bank.h"
#include "sound/midi_state.h"
#include "sound/sequencer.h"
#include "sound/sound.h"

namespace {

constexpr double JUMP_BIN_SECONDS = 0.005;
constexpr double FULL_SCALE = 32767;

// `count` is in frames of two values each, hence the doubled pointer step; `context` is the vector
// RenderSong hands to the sink.
int AppendFrames(void* context, const int16_t* frames, int32_t count) {
  auto* out = static_cast<std::vector<int16_t>*>(context);
  out->insert(out->end(), frames, frames + 2 * size_t(count));
  return 0;
}

}  // namespace

std::vector<uint8_t> ToneTourSong(const std::vector<int>& programs) {
  const double beatsPerSecond = 1e6 / TONE_TEMPO;
  auto tick = [&](double seconds) {
    // At 120 beats a minute there are 2 beats a second, so 2 s becomes 2 * 2 * 96 = tick 384.
    return uint32_t(std::llround(seconds * beatsPerSecond * TONE_DIVISION));
  };
  std::vector<MidiOutEvent> events;
  events.push_back({0, MidiMetaBytes(MIDI_META_TEMPO, {uint8_t(TONE_TEMPO >> 16), uint8_t(TONE_TEMPO >> 8),
                                                       uint8_t(TONE_TEMPO)})});
  for (size_t i = 0; i < programs.size(); i++) {
    const double at = double(i) * TONE_SPACING_SECONDS;
    events.push_back({tick(at), {MIDI_PROGRAM, uint8_t(programs[i])}});
    events.push_back({tick(at), {MIDI_NOTE_ON, uint8_t(TONE_KEY), uint8_t(TONE_VELOCITY)}});
    events.push_back({tick(at + TONE_HOLD_SECONDS), {MIDI_NOTE_OFF, uint8_t(TONE_KEY), 0}});
  }
  // The end of track lies a full spacing after the last note-on, so the last tone has room for its
  // release like the others.
  events.push_back({tick(double(programs.size()) * TONE_SPACING_SECONDS), MidiMetaBytes(0x2F, {})});
  return MidiEncodeFormat0(TONE_DIVISION, events);
}

bool RenderSong(const SongRender& render, std::vector<int16_t>* stereo, std::string* error) {
  stereo->clear();
  if (SoundKitOfflineOpenSink(OfflineAudioSink{AppendFrames, stereo}) != 0 || !SoundStartup()) {
    *error = "the offline sound device did not start";
    return false;
  }
  MidiSong song{};
  bool ok = false;
  if (LoadMidiSong(&song, render.song) != MIDI_LOAD_OK) {
    *error = std::string(render.song) + ": not loaded";
  } else {
    if (render.tempoAtLoad > 0) SetMidiTempo(render.tempoAtLoad);
    if (!LoadInsBank(render.bank)) {
      *error = std::string(render.bank) + ": not loaded";
    } else {
      StartMidiSong(&song);
      // 882 frames, or 20 ms; only whole blocks are mixed, so the result can run slightly past
      // render.seconds.
      const int32_t block = TONE_RATE / 50;
      ok = true;
      for (double done = 0; done < render.seconds && ok; done += double(block) / TONE_RATE)
        ok = SoundKitOfflineMix(block) == 0;
      if (!ok) *error = "mixing failed";
      StopMidiSong();
      FreeIns();
    }
    KillMidiSong(&song);
  }
  SoundShutdown();
  return ok;
}

ToneLevels MeasureTones(const std::vector<int16_t>& stereo, size_t tones) {
  // Starting at 1 keeps the scale finite for a silent rendering.
  int32_t peak = 1;
  for (int16_t v : stereo) peak = std::max(peak, std::abs(int32_t(v)));
  const double scale = FULL_SCALE / peak;
  const size_t toneFrames = size_t(TONE_SPACING_SECONDS * TONE_RATE);
  const size_t windowFrames = size_t(TONE_WINDOW_SECONDS * TONE_RATE);
  const size_t frames = stereo.size() / 2;
  ToneLevels levels;
  for (size_t t = 0; t < tones; t++) {
    std::vector<double> decibels;
    std::vector<int> jumps;
    for (int w = 0; w < TONE_WINDOWS; w++) {
      double power = 0;
      const size_t from = t * toneFrames + size_t(w) * windowFrames;
      for (size_t f = from; f < from + windowFrames && f < frames; f++)
        for (int c = 0; c < 2; c++) power += double(stereo[2 * f + c]) * stereo[2 * f + c];
      // The divisor is the full window even where the rendering ends early, so missing frames
      // count as silence.
      power *= scale * scale / (2.0 * double(windowFrames));
      // The floor keeps the logarithm finite: a silent window reads about -120.3 dB.
      decibels.push_back(10 * std::log10(std::max(power, 1e-3) / (FULL_SCALE * FULL_SCALE)));
    }
    // Starts at the tone's second frame, so the step across the border from the previous tone is
    // not counted.
    for (size_t f = t * toneFrames + 1; f < (t + 1) * toneFrames && f < frames; f++)
      for (int c = 0; c < 2; c++)
        if (std::abs(stereo[2 * f + c] - stereo[2 * f - 2 + c]) * scale > TONE_JUMP) {
          const int bin = int(double(f - t * toneFrames) / (JUMP_BIN_SECONDS * TONE_RATE));
          // Frames are visited in order, so checking the last entry is enough to keep bins unique
          // and ascending, which the binary search in CompareTone needs.
          if (jumps.empty() || jumps.back() != bin) jumps.push_back(bin);
        }
    levels.decibels.push_back(decibels);
    levels.jumps.push_back(jumps);
  }
  return levels;
}

ToneVerdict CompareTone(const ToneLevels& ours, const ToneLevels& peer, size_t tone) {
  ToneVerdict verdict;
  for (int w = 0; w < TONE_WINDOWS; w++) {
    const double theirs = peer.decibels[tone][size_t(w)];
    if (theirs <= TONE_AUDIBLE_DBFS) continue;
    const double difference = ours.decibels[tone][size_t(w)] - theirs;
    // The sign is kept: ours at -20 against -13 gives -7, which fails the 6 dB bound as too quiet.
    if (std::abs(difference) > std::abs(verdict.worstDecibels)) {
      verdict.worstDecibels = difference;
      verdict.worstSecond = w * TONE_WINDOW_SECONDS;
    }
  }
  verdict.levels = std::abs(verdict.worstDecibels) <= TONE_LEVEL_BOUND_DB;
  const int near = int(std::lround(TONE_JUMP_NEAR_SECONDS / JUMP_BIN_SECONDS));
  const std::vector<int>& theirs = peer.jumps[tone];
  for (int bin : ours.jumps[tone]) {
    // With `near` at 2 bins, our bin 50 is matched by a peer bin from 48 to 52; one peer jump may
    // match several of ours.
    auto it = std::lower_bound(theirs.begin(), theirs.end(), bin - near);
    if (it == theirs.end() || *it > bin + near) verdict.strayJumps++;
  }
  verdict.jumps = verdict.strayJumps == 0;
  return verdict;
}

std::string ToneLevelsText(const std::vector<int>& programs, const ToneLevels& levels) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  // One decimal is kept, so levels read back can differ from the measured ones by up to 0.05 dB.
  out.precision(1);
  for (size_t t = 0; t < programs.size(); t++) {
    out << programs[t];
    for (double db : levels.decibels[t]) out << ' ' << db;
    out << " jumps";
    for (int bin : levels.jumps[t]) out << ' ' << bin;
    out << '\n';
  }
  return out.str();
}

// Results are appended to what the vectors already hold, and lines read before a malformed one
// stay there when this returns false.
bool ParseToneLevels(const std::string& text, std::vector<int>* programs, ToneLevels* levels) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    int program = 0;
    std::vector<double> decibels(TONE_WINDOWS);
    std::string word;
    if (!(words >> program)) return false;
    for (double& db : decibels)
      if (!(words >> db)) return false;
    if (!(words >> word) || word != "jumps") return false;
    std::vector<int> jumps;
    for (int bin; words >> bin;) jumps.push_back(bin);
    programs->push_back(program);
    levels->decibels.push_back(decibels);
    levels->jumps.push_back(jumps);
  }
  return !programs->empty();
}
