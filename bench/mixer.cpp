// Mixer cost: CPU time per voice per second of mixed audio, on the offline
// device (writing to /dev/null) in blocks of one fixed step (882 frames).

#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/soundkit.h"

namespace {

constexpr int32_t SECONDS = 20;
// At 44100 frames per second this is 20 ms, so 20 seconds take exactly 1000 blocks with no
// remainder.
constexpr int32_t BLOCK = 882;

// Counts CPU time of the whole process, so time spent waiting or taken by other programs stays out
// of the figures.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::vector<uint8_t> Sine(int frames, int channels, bool sixteen) {
  std::vector<uint8_t> data;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      // Seven whole periods fit the buffer, so the loop joins without a jump. Channels are one
      // radian apart, which makes left and right differ.
      double v = 0.5 * std::sin(2 * M_PI * 7 * i / frames + c);
      if (sixteen) {
        // Stored low byte first; going through uint16_t keeps the two's complement bits, so -2
        // becomes FE FF.
        auto s = uint16_t(int16_t(std::lround(v * 32767)));
        data.push_back(uint8_t(s));
        data.push_back(uint8_t(s >> 8));
      } else {
        // 8-bit samples are unsigned around 128, so half amplitude spans about 64 to 192.
        data.push_back(uint8_t(128 + std::lround(v * 127)));
      }
    }
  return data;
}

// CPU seconds to mix SECONDS of audio with `voices` looping voices of `type`.
double MixCost(int voices, int32_t type) {
  SoundKitReset();
  if (SoundKitOfflineOpen("/dev/null") != 0 || SoundKitInit() != 0 ||
      SoundKitOpenChannels(SOUNDKIT_CHANNELS) != 0) {
    std::fprintf(stderr, "cannot open the offline device\n");
    return -1;
  }
  bool sixteen = type == SAMPLE_16BIT_MONO || type == SAMPLE_16BIT_STEREO;
  // Relies on the stereo types being numbered from SAMPLE_8BIT_STEREO up and the mono ones below
  // it.
  int channels = type >= SAMPLE_8BIT_STEREO ? 2 : 1;
  std::vector<uint8_t> data = Sine(20000, channels, sixteen);
  SampleHandle h = 0;
  SoundKitAddSample(data.data(), type, 20000, SAMPLE_LOOP, 1000, 20000, &h);
  for (int v = 0; v < voices; ++v) {
    SoundKitSetSample(v, h);
    SoundKitSetVolume(v, 40);
    // Spreads the voices across the stereo field: voice 0 gets -64 and voice 31 gets 60.
    SoundKitSetPanning(v, v * 4 - 64);
    SoundKitPlaySound(v, 11025 + v * 1733);  // rates from a quarter to about 1.5 times the mix rate
  }
  SoundKitSetTick([] {});
  SoundKitSetUpdateRate(20000);
  // The clock starts after the sample and voices are set up, so only mixing is charged.
  double start = CpuSeconds();
  for (int32_t done = 0; done < SECONDS * SOUNDKIT_MIX_RATE; done += BLOCK) SoundKitOfflineMix(BLOCK);
  double cost = CpuSeconds() - start;
  SoundKitReset();
  return cost;
}

}  // namespace

int main() {
  std::printf("mixer bench: %d s of 44.1 HZ stereo per run, %u cores (single-threaded mixer)\n", SECONDS,
              std::thread::hardware_concurrency());
  const struct {
    int32_t type;
    const char* name;
  } types[] = {{SAMPLE_16BIT_MONO, "16-bit mono"}, {SAMPLE_8BIT_STEREO, "8-bit stereo"}};
  // The cost with no voices is the fixed overhead, subtracted from each later run before dividing
  // by its voices.
  double base = MixCost(0, SAMPLE_16BIT_MONO);
  std::printf("no voice (ticks, clipping, WAV output): %.3f ms CPU per second of audio\n",
              base * 1000 / SECONDS);
  for (const auto& t : types)
    for (int voices : {1, 8, 32}) {
      double cost = MixCost(voices, t.type);
      // With cost 0.5 s, base 0.1 s and 8 voices this gives 2.5 ms; out of 1000 ms that is 0.25%,
      // hence the division by 10 when printing.
      double perVoice = (cost - base) * 1000 / SECONDS / voices;
      std::printf(
          "%-12s %2d voices: %7.3f ms CPU per second of audio, %.4f ms per voice per second"
          " (%.2f%% of one core per voice)\n",
          t.name, voices, cost * 1000 / SECONDS, perVoice, perVoice / 10);
    }
  return 0;
}
