// instgen: the show's instruments, synthesised as 16-bit mono WAV samples into
// OUTDIR for insbuild (bank.txt names them):
//   pad.wav    detuned saw choir, slow swell, then a seamless loop
//   bass.wav   round square-ish bass with a short pluck, looped
//   lead.wav   a soft flute-like lead: sine with a little breath, looped
//   bell.wav   FM bell for the broken chords, decaying, plays once
//   kick.wav snare.wav hat.wav   the drum kit, one-shot
// Pitched samples are made at 22000 Hz with a period of exactly 50 frames
// (440 Hz, note 69), so every loop holds whole periods.
//
//   instgen OUTDIR

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/write_bytes.h"

namespace {

constexpr int RATE = 22000;
constexpr double TWO_PI = 6.283185307179586;

std::vector<unsigned char> Wav(const std::vector<float>& samples) {
  std::vector<unsigned char> out;
  const auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  const auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
  };
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  u32(36 + bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16), u16(1), u16(1), u32(RATE), u32(RATE * 2), u16(2), u16(16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  u32(bytes);
  for (float s : samples) {
    const float clamped = s > 1 ? 1 : (s < -1 ? -1 : s);
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32000))));
  }
  return out;
}

// Scales the samples so that the loudest is at peak.
void Normalise(std::vector<float>* samples, float peak) {
  float most = 0;
  for (float s : *samples) most = std::fmax(most, std::fabs(s));
  if (most > 0)
    for (float& s : *samples) s *= peak / most;
}

uint32_t noiseState = 22222;
float NoiseSample() {
  noiseState = noiseState * 1664525u + 1013904223u;
  return static_cast<float>(noiseState >> 8) / 8388608.0f - 1.0f;
}

// cycles: whole cycles of the fundamental in the loop of `loop` frames.
std::vector<float> Pad(int attack, int loop) {
  const int cycles = loop / 50;
  std::vector<float> s(attack + loop);
  for (int k = 1; k <= 10; ++k)
    for (int voice = 0; voice < 3; ++voice) {
      const double f = (static_cast<double>(cycles) * k + (voice - 1)) / loop;  // a cycle apart: slow beating
      const double phase = voice * 1.7 + k;
      for (size_t i = 0; i < s.size(); ++i) s[i] += static_cast<float>(std::sin(TWO_PI * f * i + phase) / k);
    }
  for (int i = 0; i < attack; ++i) s[i] *= static_cast<float>(i) / attack;
  Normalise(&s, 0.8f);
  return s;
}

std::vector<float> Bass(int attack, int loop) {
  std::vector<float> s(attack + loop);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / 50;
    // odd harmonics, softened; the pluck adds brightness that dies before the loop
    const double pluck = i < static_cast<size_t>(attack) ? 1.0 - static_cast<double>(i) / attack : 0.0;
    double v = 0;
    for (int k = 1; k <= 7; k += 2)
      v += std::sin(TWO_PI * k * t) / (k * k) * (k == 1 ? 1.0 : 0.6 + 2.0 * pluck);
    s[i] = static_cast<float>(v);
  }
  Normalise(&s, 0.9f);
  return s;
}

std::vector<float> Lead(int attack, int loop) {
  std::vector<float> s(attack + loop);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / 50;
    s[i] = static_cast<float>(std::sin(TWO_PI * t) + 0.25 * std::sin(2 * TWO_PI * t) +
                              0.08 * std::sin(3 * TWO_PI * t));
    if (i < static_cast<size_t>(attack))
      s[i] = s[i] * static_cast<float>(i) / attack +
             0.15f * NoiseSample() * (1.0f - static_cast<float>(i) / attack);
  }
  Normalise(&s, 0.8f);
  return s;
}

std::vector<float> Bell(int length) {
  std::vector<float> s(length);
  for (int i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / RATE;
    const double env = std::exp(-t * 3.0);
    const double mod = 2.0 * std::exp(-t * 6.0) * std::sin(TWO_PI * 440 * 3.5 * t);
    s[i] = static_cast<float>(env * std::sin(TWO_PI * 440 * t + mod) * (i < 40 ? i / 40.0 : 1.0));
  }
  Normalise(&s, 0.8f);
  return s;
}

std::vector<float> Kick() {
  std::vector<float> s(RATE * 4 / 10);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / RATE;
    phase += TWO_PI * (45 + 120 * std::exp(-t * 30)) / RATE;
    s[i] = static_cast<float>(std::sin(phase) * std::exp(-t * 7) + (i < 60 ? 0.4 * NoiseSample() : 0));
  }
  Normalise(&s, 0.95f);
  return s;
}

std::vector<float> Snare() {
  std::vector<float> s(RATE * 3 / 10);
  float low = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / RATE;
    low += 0.5f * (NoiseSample() - low);
    s[i] = static_cast<float>(low * std::exp(-t * 14) + 0.5 * std::sin(TWO_PI * 185 * t) * std::exp(-t * 25));
  }
  Normalise(&s, 0.9f);
  return s;
}

std::vector<float> Hat() {
  std::vector<float> s(RATE / 10);
  float previous = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / RATE;
    const float n = NoiseSample();
    s[i] = static_cast<float>((n - previous) * std::exp(-t * 45));  // high-passed noise
    previous = n;
  }
  Normalise(&s, 0.7f);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: instgen OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const struct {
    const char* name;
    std::vector<float> samples;
  } files[] = {
      {"pad.wav", Pad(6600, 8800)},
      {"bass.wav", Bass(1100, 2200)},
      {"lead.wav", Lead(1100, 2200)},
      {"bell.wav", Bell(RATE * 3 / 2)},
      {"kick.wav", Kick()},
      {"snare.wav", Snare()},
      {"hat.wav", Hat()},
  };
  for (const auto& file : files) {
    std::string error;
    if (!WriteBytes(dir + "/" + file.name, Wav(file.samples), &error)) {
      std::fprintf(stderr, "instgen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
