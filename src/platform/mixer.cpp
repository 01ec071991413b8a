// The mixer: linear interpolation between sample frames, integer arithmetic
// only (the same calls give the same bytes), gain ramps so that no voice
// starts, stops or changes level with a step, and the sound tick run at each
// update boundary inside the mixed block.

#include <algorithm>
#include <cstring>

#include "platform/soundkit_internal.h"

namespace {

// Panning -64..63 to a right weight 0..128 (left = 128 - right); 0 is centre.
int32_t RightWeight(int32_t panning) {
  // The negative side has 64 steps and the positive side 63, so the latter is scaled by 64/63 to
  // reach full right: 63 gives 128, 32 gives 96.
  if (panning <= 0) return panning + 64;
  return 64 + (panning * 64) / 63;
}

void TargetGains(const KitChannel& channel, int32_t& left, int32_t& right) {
  int32_t r = RightWeight(channel.panning);
  // The volume must stay below 256, or its product with a weight of 128 no longer fits in int32_t
  // once shifted.
  left = (channel.volume * (128 - r)) << 16;
  right = (channel.volume * r) << 16;
}

// Ramps from the current gain, not from the old target, so a change in the middle of a ramp causes
// no jump.
void StartRamp(KitVoice& voice, int32_t targetL, int32_t targetR) {
  voice.targetL = targetL;
  voice.targetR = targetR;
  voice.stepL = (targetL - voice.gainL) / MIX_RAMP_FRAMES;
  voice.stepR = (targetR - voice.gainR) / MIX_RAMP_FRAMES;
  voice.rampLeft = MIX_RAMP_FRAMES;
}

void AdvanceRamp(KitVoice& voice) {
  if (voice.rampLeft == 0) return;
  voice.gainL += voice.stepL;
  voice.gainR += voice.stepR;
  // The division in StartRamp drops a remainder, so the last step sets the target exactly.
  if (--voice.rampLeft == 0) {
    voice.gainL = voice.targetL;
    voice.gainR = voice.targetR;
  }
}

// Frames of output until the voice's position reaches `end` (at least 1).
int32_t FramesUntil(const KitVoice& voice, uint64_t end, int32_t limit) {
  if (voice.step == 0) return limit;
  uint64_t frames = (end - voice.position + voice.step - 1) / voice.step;
  return frames < uint64_t(limit) ? std::max<int32_t>(1, int32_t(frames)) : limit;
}

// Mixes n frames of one voice into acc without crossing the sample's end.
template <int CHANNELS>
void MixSpan(KitVoice& voice, const int16_t* data, int32_t* acc, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    uint32_t index = uint32_t(voice.position >> 32);
    // Only the top 15 fraction bits are used: the largest sample difference, 65535, times 32767
    // still fits in int32_t.
    int32_t frac = int32_t((voice.position >> 17) & 0x7FFF);
    const int16_t* p = data + size_t(index) * CHANNELS;
    // Reads the frame after index too, so the sample data must hold one more frame than its
    // length.
    int32_t l = p[0] + (((p[CHANNELS] - p[0]) * frac) >> 15);
    int32_t r = l;
    if (CHANNELS == 2) r = p[1] + (((p[3] - p[1]) * frac) >> 15);
    // Eight of the gain's 16 low bits go before the product and eight after it, leaving
    // MIX_GAIN_SHIFT to scale back volume times weight.
    acc[2 * i] += int32_t((int64_t(l) * (voice.gainL >> 8)) >> (MIX_GAIN_SHIFT + 8));
    acc[2 * i + 1] += int32_t((int64_t(r) * (voice.gainR >> 8)) >> (MIX_GAIN_SHIFT + 8));
    voice.position += voice.step;
    AdvanceRamp(voice);
  }
}

// Mixes up to `frames` frames of a voice; ends it at the sample's end (no
// loop) or when a fade-out has reached silence.
void MixVoice(KitVoice& voice, int32_t* acc, int32_t frames) {
  const KitSample& sample = soundKit.samples[voice.sample];
  int32_t done = 0;
  while (voice.active && done < frames) {
    uint64_t end = uint64_t(sample.length) << 32;
    int32_t n = FramesUntil(voice, end, frames - done);
    if (voice.position < end) {
      if (sample.channels == 2)
        MixSpan<2>(voice, sample.data.data(), acc + 2 * done, n);
      else
        MixSpan<1>(voice, sample.data.data(), acc + 2 * done, n);
    }
    done += n;
    if (voice.position >= end) {
      if (!sample.loop) {
        voice.active = false;
        break;
      }
      uint64_t loopLength = uint64_t(sample.length - sample.loopStart) << 32;
      // The overshoot is kept so that the loop stays in pitch, and the modulo covers a step longer
      // than the loop: with length 100 and loopStart 40, position 170 becomes 50.
      voice.position = (uint64_t(sample.loopStart) << 32) + (voice.position - end) % loopLength;
    }
    if (voice.fadingOut && voice.rampLeft == 0) voice.active = false;
  }
}

void MixAll(int32_t* acc, int32_t frames) {
  std::memset(acc, 0, sizeof(int32_t) * 2 * size_t(frames));
  for (int c = 0; c < soundKit.channelCount; ++c) {
    KitChannel& channel = soundKit.channels[c];
    if (channel.tail.active) MixVoice(channel.tail, acc, frames);
    if (channel.voice.active) MixVoice(channel.voice, acc, frames);
  }
}

int16_t Clip16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

// updateRate counts hundredths of a tick per second: at 5000 the phase fills 50 times in
// SOUNDKIT_MIX_RATE frames. The remainder is carried over, so ticks do not drift.
constexpr int64_t TICK_PERIOD_UNITS = int64_t(SOUNDKIT_MIX_RATE) * 100;

// Frames until the next sound tick is due (at least 1), or `limit` when none.
int32_t FramesToNextTick(int32_t limit) {
  if (soundKit.updateRate <= 0 || !soundKit.tick) return limit;
  int64_t left = TICK_PERIOD_UNITS - soundKit.tickPhase;
  int64_t frames = (left + soundKit.updateRate - 1) / soundKit.updateRate;
  return int32_t(std::clamp<int64_t>(frames, 1, limit));
}

void AdvanceTicks(int32_t frames) {
  if (soundKit.updateRate <= 0 || !soundKit.tick) return;
  soundKit.tickPhase += int64_t(frames) * soundKit.updateRate;
  // The callback may change the rate or remove itself, so both are tested again before each tick.
  while (soundKit.tickPhase >= TICK_PERIOD_UNITS && soundKit.updateRate > 0 && soundKit.tick) {
    soundKit.tickPhase -= TICK_PERIOD_UNITS;
    soundKit.tick();
  }
}

}  // namespace

// Source frames per output frame in 32.32 fixed point: 22050 Hz at a mix rate of 44100 gives
// 0x80000000, a half.
uint64_t MixerStepFor(int32_t rateHz) {
  if (rateHz <= 0) return 0;
  return (uint64_t(uint32_t(rateHz)) << 32) / uint64_t(soundKit.mixRate);
}

void MixerResetChannels() {
  for (KitChannel& channel : soundKit.channels) channel = KitChannel{};
}

// Moves the sounding voice to the tail, where it fades out from its current position and gain
// while a new voice can start in its place.
void MixerStopVoice(KitChannel& channel) {
  if (!channel.voice.active) return;
  channel.tail = channel.voice;
  channel.tail.fadingOut = true;
  StartRamp(channel.tail, 0, 0);
  channel.voice.active = false;
}

void MixerStartVoice(KitChannel& channel) {
  MixerStopVoice(channel);
  KitVoice& voice = channel.voice;
  voice = KitVoice{};
  voice.active = true;
  voice.sample = channel.sample;
  voice.step = MixerStepFor(channel.rate);
  int32_t l, r;
  TargetGains(channel, l, r);
  StartRamp(voice, l, r);
}

void MixerUpdateGains(KitChannel& channel) {
  if (!channel.voice.active) return;
  int32_t l, r;
  TargetGains(channel, l, r);
  // Restarting the ramp for unchanged targets would stretch it on every call.
  if (l != channel.voice.targetL || r != channel.voice.targetR) StartRamp(channel.voice, l, r);
}

// Cuts voices without a fade, because a fading tail would still read the dropped sample.
void MixerDropSample(int32_t handle) {
  for (KitChannel& channel : soundKit.channels) {
    if (channel.voice.sample == handle) channel.voice.active = false;
    if (channel.tail.sample == handle) channel.tail.active = false;
    if (channel.sample == handle) channel.sample = 0;
  }
}

void MixerRender(int16_t* out, int32_t frames) {
  int32_t done = 0;
  while (done < frames) {
    int32_t n = FramesToNextTick(std::min(frames - done, MIX_CHUNK_FRAMES));
    MixAll(soundKit.mixBuffer, n);
    for (int32_t i = 0; i < 2 * n; ++i) out[2 * done + i] = Clip16(soundKit.mixBuffer[i]);
    done += n;
    soundKit.framesMixed += n;
    // Ticks run after their frames are mixed and counted, so a gain changed by a tick is heard
    // from the next frame on.
    AdvanceTicks(n);
  }
}

// Zero or negative counts write nothing and succeed. On a device error the failed block has
// already advanced framesMixed and the ticks.
int MixerRenderToDevice(int64_t frames) {
  while (frames > 0) {
    int32_t n = int32_t(std::min<int64_t>(frames, MIX_CHUNK_FRAMES));
    MixerRender(soundKit.outBuffer, n);
    if (soundKit.device->write(soundKit.outBuffer, n) != 0) return SOUNDKIT_ERR_DEVICE;
    frames -= n;
  }
  return SOUNDKIT_OK;
}
