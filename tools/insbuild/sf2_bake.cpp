#include "insbuild/sf2_bake.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double NEVER = std::numeric_limits<double>::infinity();
// The volume envelope's range, as common SoundFont players scale it: its
// value x runs 0..1 and attenuates by 960 cB at 0.
constexpr double PEAK_CENTIBELS = 960;
// A layer counts as ended once its envelope is this far down.
constexpr double QUIET_CENTIBELS = 600;
// Layers other than the looping one fade out over this before the loop.
constexpr double CUT_FADE_SECONDS = 0.01;
// Filters at or above this share of the rate change nothing worth a filter.
constexpr double FILTER_LIMIT = 0.45;
constexpr int64_t FILTER_STEP = 16;

double SustainX(const Sf2VolumeEnvelope& e) { return std::clamp(1 - e.sustainCentibels / 1000, 0.0, 1.0); }

// Both envelopes open alike: silent in the delay, a linear attack, the hold.
// The level there, or -1 with *intoDecay the time since the hold ended.
double Opening(double delay, double attack, double hold, double t, double* intoDecay) {
  if (t < delay) return 0;
  t -= delay;
  if (t < attack) return t / attack;
  *intoDecay = t - attack - hold;
  return *intoDecay < 0 ? 1 : -1;
}

// Linear amplitude of the envelope t seconds after note-on: then a decay
// linear in centibels to the sustain level.
double EnvelopeAt(const Sf2VolumeEnvelope& e, double t) {
  double level = Opening(e.delay, e.attack, e.hold, t, &t);
  if (level >= 0) return level;
  double x = e.decay > 0 ? std::max(SustainX(e), 1 - t / e.decay) : SustainX(e);
  return std::pow(10.0, -PEAK_CENTIBELS * (1 - x) / 200);
}

double SettleTime(const Sf2VolumeEnvelope& e) {
  return e.delay + e.attack + e.hold + e.decay * (1 - SustainX(e));
}

// The modulation envelope t seconds after note-on: linear throughout.
double ModEnvelopeAt(const Sf2ModEnvelope& e, double t) {
  double level = Opening(e.delay, e.attack, e.hold, t, &t);
  if (level >= 0) return level;
  return e.decay > 0 ? std::max(e.sustain, 1 - t / e.decay) : e.sustain;
}

double ModSettleTime(const Sf2ModEnvelope& e) {
  return e.delay + e.attack + e.hold + e.decay * (1 - e.sustain);
}

// The filter's cutoff in Hz t seconds after note-on, within the range players allow.
double CutoffAt(const Sf2Layer& layer, double t) {
  double cents = layer.cutoffCents + layer.filterEnvelopeCents * ModEnvelopeAt(layer.filterEnvelope, t);
  return 8.176 * std::pow(2.0, std::clamp(cents, 1500.0, 13500.0) / 1200);
}

// When the envelope falls below QUIET_CENTIBELS; NEVER when it sustains above.
double QuietTime(const Sf2VolumeEnvelope& e) {
  const double quietX = 1 - QUIET_CENTIBELS / PEAK_CENTIBELS;
  if (SustainX(e) > quietX) return NEVER;
  return e.delay + e.attack + e.hold + e.decay * (1 - quietX);
}

double EndTime(const Sf2Layer& layer) {
  double quiet = QuietTime(layer.envelope);
  return layer.loops ? quiet : std::min(quiet, double(layer.frames.size() - 1) / layer.rate);
}

// How loud the layer holds: its gain at the sustain level times the level of its loop.
double SustainLevel(const Sf2Layer& layer) {
  double sum = 0;
  for (int64_t f = layer.loopStart; f < layer.loopEnd; f++)
    sum += double(layer.frames[size_t(f)]) * layer.frames[size_t(f)];
  double rms = std::sqrt(sum / double(std::max<int64_t>(1, layer.loopEnd - layer.loopStart)));
  return layer.gain * EnvelopeAt(layer.envelope, NEVER) * rms;
}

// A two-pole low-pass filter (the common biquad form), cutoff as a share of the rate.
struct LowPass {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  LowPass(double share, double q) { Set(share, q); }
  void Set(double share, double q) {
    double w = 2 * PI * share, cs = std::cos(w), alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b1 = (1 - cs) / a0;
    b0 = b2 = b1 / 2;
    a1 = -2 * cs / a0;
    a2 = (1 - alpha) / a0;
  }
  double operator()(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The rate a layer plays at once its modulation envelope holds.
double SustainRate(const Sf2Layer& layer) {
  return layer.rate * std::pow(2.0, layer.pitchEnvelopeCents * layer.filterEnvelope.sustain / 1200);
}

// One layer resampled to `rate`, frame after frame: false once a layer
// without a loop has run out.
struct LayerReader {
  const Sf2Layer& layer;
  std::vector<float> frames;  // filtered against aliasing when the layer is played faster than the rate
  double step;
  double position = 0;

  LayerReader(const Sf2Layer& l, double rate) : layer(l), frames(l.frames), step(l.rate / rate) {
    const double fastest = step * std::pow(2.0, std::max(0.0, l.pitchEnvelopeCents) / 1200);
    if (fastest > 1) {
      LowPass filter(FILTER_LIMIT / fastest, std::sqrt(0.5));
      for (float& v : frames) v = float(filter(v));
    }
  }
  // The value at the layer's position, which then moves on by the pitch at t seconds.
  bool Next(double t, double* value) {
    // A loop stepped by more than any number (a rate near the largest double
    // times the pitch envelope's bend) has no position left.
    if (!(position < double(frames.size()))) return false;
    const int64_t i = int64_t(position);
    int64_t next = i + 1;
    if (layer.loops && next >= layer.loopEnd) next = layer.loopStart;
    if (next >= int64_t(frames.size())) return false;
    const double f = position - double(i);
    *value = frames[size_t(i)] + (frames[size_t(next)] - frames[size_t(i)]) * f;
    double bend = 1;
    if (layer.pitchEnvelopeCents != 0)
      bend = std::pow(2.0, layer.pitchEnvelopeCents * ModEnvelopeAt(layer.filterEnvelope, t) / 1200);
    position += step * bend;
    if (layer.loops && position >= double(layer.loopEnd))
      position = double(layer.loopStart) +
                 std::fmod(position - double(layer.loopStart), double(layer.loopEnd - layer.loopStart));
    return true;
  }
};

}  // namespace

bool BakeLayers(const std::vector<Sf2Layer>& layers, double gain, Sf2BakedSample* baked, std::string* error) {
  Sf2BakedSample& out = *baked;
  out = Sf2BakedSample{};
  // The layer heard longest carries the loop (a sustaining loop wins over any end).
  size_t main = 0;
  for (size_t i = 1; i < layers.size(); i++) {
    double a = EndTime(layers[i]), b = EndTime(layers[main]);
    if (a > b || (a == b && a == NEVER && SustainLevel(layers[i]) > SustainLevel(layers[main]))) main = i;
  }
  const Sf2Layer& m = layers[main];
  double fastest = 0;
  bool left = false, right = false;
  for (const Sf2Layer& layer : layers) {
    fastest = std::max(fastest, layer.rate);
    left = left || layer.side == SF2_LEFT;
    right = right || layer.side == SF2_RIGHT;
  }
  out.stereo = left && right;
  double rate = std::min(fastest, SF2_BAKE_MAX_RATE);
  const double mainEnd = EndTime(m);
  out.loops = m.loops && mainEnd > SF2_BAKE_MAX_SECONDS;
  int64_t loopFrames = 0;
  if (out.loops) {
    // The rate is nudged so that the main layer's loop is a whole number of frames.
    const double sourceLoop = double(m.loopEnd - m.loopStart);
    const double framesAtRate = sourceLoop * rate / SustainRate(m);
    if (framesAtRate < 0.5) {
      *error = "loops faster than a sample at the mixer's rate can repeat";
      return false;
    }
    loopFrames = std::max<int64_t>(1, std::llround(framesAtRate));
    rate = SustainRate(m) * double(loopFrames) / sourceLoop;
  }
  out.rate = rate;

  // Layers whose loops repeat in step with the main one's (the two sides of
  // a stereo sample, layers of one sample) loop with it; the others end
  // before the loop.
  std::vector<bool> looping(layers.size(), false);
  int64_t length = 0, loopStart = 0;
  if (out.loops) {
    double others = 0, settle = 0;
    int64_t entered = 0;
    for (size_t i = 0; i < layers.size(); i++) {
      const Sf2Layer& layer = layers[i];
      if (layer.loops) {
        const double periods =
            double(loopFrames) * SustainRate(layer) / rate / double(layer.loopEnd - layer.loopStart);
        looping[i] = i == main || (periods >= 0.5 && std::abs(periods - std::round(periods)) < 1e-3);
      }
      if (looping[i]) {
        settle = std::max({settle, SettleTime(layer.envelope), ModSettleTime(layer.filterEnvelope)});
        const double slowest = std::min(layer.rate, SustainRate(layer));
        entered = std::max(entered, int64_t(std::ceil(double(layer.loopStart) * rate / slowest)));
      } else {
        others = std::max(others, EndTime(layer));
      }
    }
    loopStart = std::max({entered, int64_t(std::ceil(std::min(settle, SF2_BAKE_MAX_SECONDS) * rate)),
                          int64_t(std::ceil(std::min(others, SF2_BAKE_MAX_SECONDS) * rate))});
    length = loopStart + loopFrames;
    if (double(length) > SF2_BAKE_MAX_LENGTH_SECONDS * rate) {
      *error = "has a loop that would end more than " + std::to_string(int(SF2_BAKE_MAX_LENGTH_SECONDS)) +
               " s into its sample";
      return false;
    }
    // The release of every layer still sounding where the loop starts (the
    // loop's level carries theirs too).
    for (size_t i = 0; i < layers.size(); i++)
      if (looping[i] || EndTime(layers[i]) * rate >= double(loopStart))
        out.release = std::max(out.release, layers[i].envelope.release);
  } else {
    double end = 0;
    for (const Sf2Layer& layer : layers) {
      end = std::max(end, EndTime(layer));
      out.release = std::max(out.release, layer.envelope.release);
    }
    length = std::max<int64_t>(2, int64_t(std::ceil(std::min(end, SF2_BAKE_MAX_LENGTH_SECONDS) * rate)) + 1);
  }

  const int channels = out.stereo ? 2 : 1;
  std::vector<double> mix(size_t(length) * channels, 0.0);
  const double fadeFrames = std::max(1.0, CUT_FADE_SECONDS * rate);
  for (size_t i = 0; i < layers.size(); i++) {
    const Sf2Layer& layer = layers[i];
    LayerReader reader(layer, rate);
    LowPass filter(0.25, layer.q);
    double cutoff = -1;  // Hz the filter is set for
    // Players pan with a constant-power law (0.707 a side in the middle); the
    // INS voice pans the whole sample, so levels are taken relative to the
    // middle: a layer panned hard to one side is 1.414 there in a stereo
    // sample, and 0.707 (its power) in a mono one.
    const double angle = (std::clamp(layer.pan, -0.5, 0.5) + 0.5) * PI / 2;
    const double sides[2] = {std::cos(angle) * std::sqrt(2.0), std::sin(angle) * std::sqrt(2.0)};
    const double middle = (sides[0] + sides[1]) / 2;
    for (int64_t n = 0; n < length; n++) {
      // The envelopes move the pitch, cutoff and level until the loop, where
      // they hold; the filter's coefficients follow every FILTER_STEP frames.
      const double t = double(looping[i] ? std::min(n, loopStart) : n) / rate;
      double value = 0;
      if (!reader.Next(t, &value)) break;
      if (n % FILTER_STEP == 0) {
        const double hz = CutoffAt(layer, t);
        if (hz != cutoff && hz < FILTER_LIMIT * rate) filter.Set(hz / rate, layer.q);
        cutoff = hz;
      }
      if (cutoff < FILTER_LIMIT * rate) value = filter(value);
      double level = EnvelopeAt(layer.envelope, t);
      if (out.loops && !looping[i]) level *= std::clamp(double(loopStart - n) / fadeFrames, 0.0, 1.0);
      value *= layer.gain * level * gain;
      if (channels == 1) {
        mix[size_t(n)] += value * middle;
      } else {
        mix[size_t(n) * 2] += value * sides[0];
        mix[size_t(n) * 2 + 1] += value * sides[1];
      }
    }
  }
  out.values.resize(mix.size());
  for (size_t k = 0; k < mix.size(); k++) {
    out.values[k] = int16_t(std::clamp(std::round(mix[k]), -32768.0, 32767.0));
  }
  if (out.loops) {
    out.loopStart = int32_t(loopStart);
    out.loopEnd = int32_t(length);
  }
  return true;
}
