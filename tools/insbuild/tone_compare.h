#pragma once
// Single notes of each program, as a listener compares a bank with the
// SoundFont it came from: a song that plays one held note on every program in
// turn, our rendering of it through a bank, and the comparison of two
// renderings' levels (every 100 ms) and sample-to-sample jumps.

#include <cstdint>
#include <string>
#include <vector>

constexpr int TONE_KEY = 60;
constexpr int TONE_VELOCITY = 100;
constexpr int32_t TONE_TEMPO = 500000;  // microseconds a quarter: 120 beats a minute
constexpr int TONE_DIVISION = 96;
constexpr double TONE_HOLD_SECONDS = 2;     // note-on to note-off
constexpr double TONE_SPACING_SECONDS = 4;  // note-on to the next program's note-on
constexpr double TONE_WINDOW_SECONDS = 0.1;
constexpr int TONE_WINDOWS = 40;                 // windows of one tone
constexpr double TONE_LEVEL_BOUND_DB = 6;        // how far our level may be from the peer's
constexpr double TONE_AUDIBLE_DBFS = -40;        // windows where the peer is louder are compared
constexpr int32_t TONE_JUMP = 8000;              // a step between two frames this big is a click
constexpr double TONE_JUMP_NEAR_SECONDS = 0.01;  // unless the peer has one this near
constexpr int32_t TONE_RATE = 44100;

// A format 0 song: a tempo of TONE_TEMPO, then per program on channel 0 a
// program change and TONE_KEY at TONE_VELOCITY held TONE_HOLD_SECONDS, one
// every TONE_SPACING_SECONDS.
std::vector<uint8_t> ToneTourSong(const std::vector<int>& programs);

// A song played by our sequencer and synthesizer through a bank on the
// offline device: `seconds` of stereo frames at TONE_RATE. With a tempo at
// load, the tempo is set between loading the song and the bank, so the
// bank's envelopes are sized for that tick rate. Names are relative to the
// working folder (the file layer takes short names); the StackHeap must be
// set up.
struct SongRender {
  const char* song;
  const char* bank;
  double seconds;
  int32_t tempoAtLoad;  // microseconds a quarter, or 0
};
bool RenderSong(const SongRender& render, std::vector<int16_t>* stereo, std::string* error);

// Per tone: the level of each window in dB below the rendering's peak (both
// renderings are scaled to the same peak), and the 5 ms bins of the tone
// where a frame steps by more than TONE_JUMP after that scaling.
struct ToneLevels {
  std::vector<std::vector<double>> decibels;
  std::vector<std::vector<int>> jumps;
};
ToneLevels MeasureTones(const std::vector<int16_t>& stereo, size_t tones);

struct ToneVerdict {
  bool levels = true;        // every audible window within TONE_LEVEL_BOUND_DB
  bool jumps = true;         // no jump the peer has not within TONE_JUMP_NEAR_SECONDS
  double worstDecibels = 0;  // ours minus the peer's where the difference is largest
  double worstSecond = 0;    // where in the tone
  int strayJumps = 0;
};
ToneVerdict CompareTone(const ToneLevels& ours, const ToneLevels& peer, size_t tone);

// Levels as text, one line per tone: "PROGRAM L0 .. L39 jumps B ..." (a
// reference written once from the peer's rendering), and back.
std::string ToneLevelsText(const std::vector<int>& programs, const ToneLevels& levels);
bool ParseToneLevels(const std::string& text, std::vector<int>* programs, ToneLevels* levels);
