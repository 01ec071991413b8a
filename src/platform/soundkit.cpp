// The sound kit's calls on samples and channels, its lock and error report.

#include <cstdint>
#include <cstring>

#include "platform/soundkit_internal.h"

SoundKitState soundKit;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Handles run from 1 to SOUNDKIT_MAX_SAMPLES, so 0 never names a sample. Call with the lock held,
// as the slot could otherwise be emptied right after the check.
bool ValidHandle(SampleHandle handle) {
  return handle > 0 && handle <= SOUNDKIT_MAX_SAMPLES && soundKit.samples[handle].used;
}

KitChannel* Channel(int channel) {
  if (channel < 0 || channel >= soundKit.channelCount) return nullptr;
  return &soundKit.channels[channel];
}

// Runs op on a channel under the lock, once the channel number and the
// value (within lo..hi) have been checked.
template <typename Op>
int ChannelCall(int channel, int32_t value, int32_t lo, int32_t hi, Op op) {
  // The lock is held until op returns. A bad channel is reported before a bad value, and op runs
  // only when both are good.
  Guard guard(soundKit.lock.mutex);
  KitChannel* c = Channel(channel);
  if (!c) return SOUNDKIT_ERR_CHANNEL;
  if (value < lo || value > hi) return SOUNDKIT_ERR_ARGUMENT;
  return op(*c);
}

// Sample values of each type as signed 16-bit: 8-bit data is unsigned
// (0x80 is silence), 16-bit data is signed little-endian.
int16_t ReadValue(const uint8_t* data, bool sixteen, size_t index) {
  // The index counts single values, not frames: in stereo, frame 3 has values 6 and 7. In 8 bits
  // 0xFF becomes 127 * 256 = 32512 and 0 becomes -32768; in 16 bits the bytes 0x34 0x12 give
  // 0x1234.
  if (!sixteen) return int16_t((int32_t(data[index]) - 128) * 256);
  return int16_t(uint16_t(data[2 * index] | (data[2 * index + 1] << 8)));
}

void StoreSample(KitSample& sample, const uint8_t* data, int32_t type, int32_t length, bool loop,
                 int32_t loopStart, int32_t loopEnd) {
  bool sixteen = type == SAMPLE_16BIT_MONO || type == SAMPLE_16BIT_STEREO;
  int32_t channels = (type == SAMPLE_8BIT_STEREO || type == SAMPLE_16BIT_STEREO) ? 2 : 1;
  // A looped sample ends at its loop end, and data after that is not stored. A one-shot sample
  // grows by the fade. Either way one more frame is allocated: the guard frame of a loop, or a
  // zero frame after the fade.
  int32_t playable = loop ? loopEnd : length + MIX_END_FADE_FRAMES;
  sample = KitSample{};
  sample.used = true;
  sample.channels = channels;
  sample.length = playable;
  sample.loop = loop;
  sample.loopStart = loopStart;
  sample.data.assign(size_t(playable + 1) * size_t(channels), 0);
  int32_t stored = loop ? loopEnd : length;
  for (size_t i = 0; i < size_t(stored) * size_t(channels); ++i) sample.data[i] = ReadValue(data, sixteen, i);
  for (int32_t c = 0; c < channels; ++c) {
    if (loop) {
      // Guard frame: the frame after the loop end is the loop start.
      sample.data[size_t(loopEnd) * channels + c] = sample.data[size_t(loopStart) * channels + c];
    } else {
      // A short fade to silence after the last frame, so the end does not click.
      int32_t last = sample.data[size_t(length - 1) * channels + c];
      // Scales the last value down in equal steps, ending at exactly 0. If the fade were 4 frames
      // long, a last value of 1000 would go on as 750, 500, 250, 0.
      for (int32_t f = 0; f < MIX_END_FADE_FRAMES; ++f)
        sample.data[size_t(length + f) * channels + c] =
            int16_t(last * (MIX_END_FADE_FRAMES - 1 - f) / MIX_END_FADE_FRAMES);
    }
  }
}

}  // namespace

// The mutex is recursive, so a thread may hold this lock across several kit calls that lock again
// themselves. Each lock needs its unlock on the same thread.
void SoundKitLock() { soundKit.lock.mutex.lock(); }
void SoundKitUnlock() { soundKit.lock.mutex.unlock(); }

void SoundKitReportError(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  Guard guard(soundKit.lock.mutex);
  // Keeps the first error until the text is cleared, since later ones are often its consequences;
  // stderr gets them all. Longer text is cut to fit the buffer.
  if (soundKit.lastError[0] == 0) {
    std::strncpy(soundKit.lastError, text, sizeof soundKit.lastError - 1);
  }
}

const char* SoundKitLastError() { return soundKit.lastError; }

int SoundKitOpenChannels(int count) {
  Guard guard(soundKit.lock.mutex);
  if (!soundKit.device) return SOUNDKIT_ERR_NOT_OPEN;
  if (count < 1 || count > SOUNDKIT_CHANNELS) return SOUNDKIT_ERR_ARGUMENT;
  // Resets the channels before the new count makes them reachable through Channel.
  MixerResetChannels();
  soundKit.channelCount = count;
  return SOUNDKIT_OK;
}

int SoundKitSetTick(SoundTick tick) {
  Guard guard(soundKit.lock.mutex);
  soundKit.tick = tick;
  return SOUNDKIT_OK;
}

int SoundKitSetUpdateRate(int32_t hundredthsOfHz) {
  Guard guard(soundKit.lock.mutex);
  if (hundredthsOfHz < 0) return SOUNDKIT_ERR_ARGUMENT;
  soundKit.updateRate = hundredthsOfHz;
  return SOUNDKIT_OK;
}

int64_t SoundKitFramesMixed() {
  Guard guard(soundKit.lock.mutex);
  return soundKit.framesMixed;
}

int SoundKitAddSample(const void* data, int32_t type, int32_t length, int32_t loopMode, int32_t loopStart,
                      int32_t loopEnd, SampleHandle* handle) {
  Guard guard(soundKit.lock.mutex);
  if (!data || !handle || type < SAMPLE_8BIT_MONO || type > SAMPLE_16BIT_STEREO || length < 1)
    return SOUNDKIT_ERR_ARGUMENT;
  if (loopMode != SAMPLE_NO_LOOP && loopMode != SAMPLE_LOOP) return SOUNDKIT_ERR_ARGUMENT;
  bool loop = loopMode == SAMPLE_LOOP;
  // The loop end is exclusive and may equal the length. With length 100, a loop from 40 to 100 is
  // accepted and frame 100 becomes a copy of frame 40; an empty loop is refused.
  if (loop && (loopStart < 0 || loopStart >= loopEnd || loopEnd > length)) return SOUNDKIT_ERR_ARGUMENT;
  // Takes the lowest free slot, so the handle of a removed sample is given out again and old
  // copies of it must not be kept.
  for (SampleHandle h = 1; h <= SOUNDKIT_MAX_SAMPLES; ++h) {
    if (soundKit.samples[h].used) continue;
    StoreSample(soundKit.samples[h], static_cast<const uint8_t*>(data), type, length, loop, loopStart,
                loopEnd);
    *handle = h;
    return SOUNDKIT_OK;
  }
  return SOUNDKIT_ERR_FULL;
}

int SoundKitRemoveSample(SampleHandle handle) {
  Guard guard(soundKit.lock.mutex);
  if (!ValidHandle(handle)) return SOUNDKIT_ERR_HANDLE;
  // The mixer must let go of the sample while its data still exists; the next line frees it.
  MixerDropSample(handle);
  soundKit.samples[handle] = KitSample{};
  return SOUNDKIT_OK;
}

int SoundKitSetSample(int channel, SampleHandle handle) {
  Guard guard(soundKit.lock.mutex);
  KitChannel* c = Channel(channel);
  if (!c) return SOUNDKIT_ERR_CHANNEL;
  if (!ValidHandle(handle)) return SOUNDKIT_ERR_HANDLE;
  // Only notes the sample for the next SoundKitPlaySound and starts nothing.
  c->sample = handle;
  return SOUNDKIT_OK;
}

int SoundKitPlaySound(int channel, int32_t rateHz) {
  return ChannelCall(channel, rateHz, 0, INT32_MAX, [rateHz](KitChannel& c) {
    // Checked again here because the sample may have been removed, or none set, since
    // SoundKitSetSample.
    if (!ValidHandle(c.sample)) return SOUNDKIT_ERR_HANDLE;
    c.rate = rateHz;
    MixerStartVoice(c);
    return SOUNDKIT_OK;
  });
}

int SoundKitSetRate(int channel, int32_t rateHz) {
  return ChannelCall(channel, rateHz, 0, INT32_MAX, [rateHz](KitChannel& c) {
    c.rate = rateHz;
    // A playing voice steps by a value derived from the rate, so it needs a new one at once. A
    // silent channel just keeps the rate, which the next SoundKitPlaySound overwrites with its
    // own.
    if (c.voice.active) c.voice.step = MixerStepFor(rateHz);
    return SOUNDKIT_OK;
  });
}

int SoundKitSetVolume(int channel, int32_t volume) {
  // Values outside 0 to 63 are refused, not clamped, and the old volume stays.
  return ChannelCall(channel, volume, 0, 63, [volume](KitChannel& c) {
    c.volume = volume;
    MixerUpdateGains(c);
    return SOUNDKIT_OK;
  });
}

int SoundKitSetPanning(int channel, int32_t panning) {
  return ChannelCall(channel, panning, -64, 63, [panning](KitChannel& c) {
    c.panning = panning;
    // The gains are worked out anew after a change of panning, as after one of volume; storing the
    // number alone would not update them.
    MixerUpdateGains(c);
    return SOUNDKIT_OK;
  });
}

int SoundKitStopSound(int channel) {
  Guard guard(soundKit.lock.mutex);
  KitChannel* c = Channel(channel);
  if (!c) return SOUNDKIT_ERR_CHANNEL;
  MixerStopVoice(*c);
  return SOUNDKIT_OK;
}
