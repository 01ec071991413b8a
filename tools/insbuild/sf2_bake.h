#pragma once
// Bakes the layers of a SoundFont preset that sound at one key into the one
// sample an INS instrument holds: each layer resampled to a common rate with
// its own tuning, attenuation, low-pass filter and volume envelope (delay,
// attack, hold, decay to sustain), summed, and looped where the layer that
// sustains longest loops once every envelope has settled.

#include <cstdint>
#include <string>
#include <vector>

// The volume envelope of one layer, in seconds and centibels of attenuation.
struct Sf2VolumeEnvelope {
  double delay = 0, attack = 0, hold = 0, decay = 0;
  double sustainCentibels = 0;  // 0 = full volume, 1000 and more = silent
  double release = 0;
};

// The modulation envelope as it moves the filter: a share 0..1 of its peak.
struct Sf2ModEnvelope {
  double delay = 0, attack = 0, hold = 0, decay = 0;
  double sustain = 1;
};

enum Sf2Side : int { SF2_MONO = 0, SF2_LEFT = 1, SF2_RIGHT = 2 };

struct Sf2Layer {
  std::vector<float> frames;  // the zone's sample from its start to its end, as 16-bit values
  double rate;                // frames played per second at the baked key (before the pitch envelope)
  bool loops;
  int64_t loopStart, loopEnd;  // frames, relative to frames[0]
  double gain;                 // linear: attenuation and the filter's level
  double cutoffCents;          // low-pass cutoff above 8.176 Hz, before the modulation envelope
  double q;                    // linear filter resonance (0.707: flat)
  Sf2ModEnvelope filterEnvelope;
  double filterEnvelopeCents;  // what the modulation envelope's peak adds to the cutoff
  double pitchEnvelopeCents;   // and to the pitch
  Sf2VolumeEnvelope envelope;
  double pan;  // -0.5 left .. 0.5 right
  Sf2Side side;
};

struct Sf2BakedSample {
  std::vector<int16_t> values;  // interleaved when stereo
  bool stereo = false;
  double rate = 0;  // frames per second at which the sample sounds as the baked key
  bool loops = false;
  int32_t loopStart = 0, loopEnd = 0;  // frames
  double release = 0;                  // seconds, of the layers heard last
};

// Rates of the baked sample are at most this (the mixer's rate: the baked
// key cannot sound anything higher).
constexpr double SF2_BAKE_MAX_RATE = 44100;
// Envelopes are baked for at most this long before the loop starts; a decay
// still going then holds the level it has reached (the INS decay runs from
// note-on, so it cannot take over there).
constexpr double SF2_BAKE_MAX_SECONDS = 2.5;
// A sample without a loop ends after at most this (a layer tuned far down
// would otherwise last for hours at the rate of a fast one).
constexpr double SF2_BAKE_MAX_LENGTH_SECONDS = 30;

// `layers` must not be empty; `gain` scales every value. False, with *error
// saying why, when the layers cannot make a sample an INS record can hold: a
// loop that repeats faster than the baked rate, or one that would end more
// than SF2_BAKE_MAX_LENGTH_SECONDS in.
bool BakeLayers(const std::vector<Sf2Layer>& layers, double gain, Sf2BakedSample* out, std::string* error);
