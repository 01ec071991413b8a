// Sound through Web Audio: the mixer's frames wait in a queue here, and a
// ScriptProcessorNode plays them out; each of its callbacks first runs the
// poll, so the sound tick and the music clock follow what is heard, as the
// SDL queue does on the desktop.

#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "platform/soundkit_internal.h"

extern "C" void WebRunPoller();

namespace {

constexpr int64_t QUEUE_TARGET_FRAMES = 3072;
constexpr int32_t QUEUE_CAPACITY = 8192;  // frames; a power of two

struct WebAudioState {
  int16_t queue[QUEUE_CAPACITY * 2];
  uint32_t readIndex = 0, writeIndex = 0;  // frames, wrapping
  int32_t open = 0;
};

WebAudioState webAudio;

// clang-format off
EM_JS(int, WebAudioAvailable, (), {
  return (typeof AudioContext !== 'undefined' || typeof webkitAudioContext !== 'undefined') ? 1 : 0;
});

// The page may have made the context on the START click (a user gesture);
// otherwise one is made here, and plays once the browser allows it.
EM_JS(int, WebAudioStart, (int mixRate), {
  try {
    var Ctx = typeof AudioContext !== 'undefined' ? AudioContext : webkitAudioContext;
    var ctx = Module['audioContext'];
    if (!ctx || ctx.sampleRate !== mixRate) ctx = new Ctx({sampleRate: mixRate});
    Module['audioContext'] = ctx;
    var node = ctx.createScriptProcessor(1024, 0, 2);
    var scratch = Module['_malloc'](1024 * 4);
    node.onaudioprocess = function(e) {
      var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
      var n = left.length;
      Module['_WebAudioPull'](scratch, n);
      var s = HEAP16.subarray(scratch >> 1, (scratch >> 1) + 2 * n);
      for (var i = 0; i < n; i++) { left[i] = s[2 * i] / 32768; right[i] = s[2 * i + 1] / 32768; }
    };
    node.connect(ctx.destination);
    Module['audioNode'] = node;
    if (ctx.state === 'suspended') ctx.resume();
    return 0;
  } catch (err) {
    console.error('velmora: no audio output: ' + err);
    return -1;
  }
});

EM_JS(void, WebAudioStop, (), {
  if (Module['audioNode']) { Module['audioNode'].disconnect(); Module['audioNode'].onaudioprocess = null; }
  Module['audioNode'] = null;
});
// clang-format on

uint32_t Queued() { return webAudio.writeIndex - webAudio.readIndex; }

bool WebAudioDetect() { return WebAudioAvailable() != 0; }

int WebAudioOpen(int32_t mixRate) {
  webAudio.readIndex = webAudio.writeIndex = 0;
  if (WebAudioStart(mixRate) != 0) return -1;
  webAudio.open = 1;
  return 0;
}

void WebAudioClose() {
  if (!webAudio.open) return;
  WebAudioStop();
  webAudio.open = 0;
}

int64_t WebAudioFramesWanted() { return QUEUE_TARGET_FRAMES - int64_t(Queued()); }

int WebAudioWrite(const int16_t* frames, int32_t count) {
  if (count < 0 || Queued() + uint32_t(count) > uint32_t(QUEUE_CAPACITY)) return -1;
  for (int32_t i = 0; i < count; i++) {
    uint32_t slot = (webAudio.writeIndex + uint32_t(i)) & (QUEUE_CAPACITY - 1);
    webAudio.queue[2 * slot] = frames[2 * i];
    webAudio.queue[2 * slot + 1] = frames[2 * i + 1];
  }
  webAudio.writeIndex += uint32_t(count);
  return 0;
}

constexpr SoundDeviceOps WEB_AUDIO_DEVICE = {
    .id = SOUND_DEVICE_OUTPUT,
    .name = "Web Audio",
    .detect = WebAudioDetect,
    .open = WebAudioOpen,
    .close = WebAudioClose,
    .framesWanted = WebAudioFramesWanted,
    .write = WebAudioWrite,
};

}  // namespace

// The audio callback: tops the queue up through the poll, then hands out
// `count` frames (silence where the queue runs short).
extern "C" EMSCRIPTEN_KEEPALIVE void WebAudioPull(int16_t* out, int32_t count) {
  WebRunPoller();
  int32_t have = int32_t(Queued());
  int32_t n = have < count ? have : count;
  for (int32_t i = 0; i < n; i++) {
    uint32_t slot = (webAudio.readIndex + uint32_t(i)) & (QUEUE_CAPACITY - 1);
    out[2 * i] = webAudio.queue[2 * slot];
    out[2 * i + 1] = webAudio.queue[2 * slot + 1];
  }
  webAudio.readIndex += uint32_t(n);
  std::memset(out + 2 * n, 0, size_t(count - n) * 4);
}

const SoundDeviceOps* WebAudioDevice() { return &WEB_AUDIO_DEVICE; }
