// The browser has one thread: the poll runs from the audio callback (and a
// timer, for the silent device), sleeps give the browser its turn through
// ASYNCIFY, and a join runs the poll until it ends.

#include <emscripten.h>
#include <emscripten/stack.h>

#include "platform/thread.h"

namespace {

struct WebPollerState {
  PlatformPollFn poll = nullptr;
  int timer = 0;
};

WebPollerState webPoller;

// clang-format off
EM_JS(int, WebStartTimer, (int periodMs), {
  return setInterval(function() { Module['_WebRunPoller'](); }, periodMs);
});
EM_JS(void, WebStopTimer, (int timer), { clearInterval(timer); });
// clang-format on

void EndPoller() {
  WebStopTimer(webPoller.timer);
  webPoller = WebPollerState{};
}

}  // namespace

// One poll, from the audio callback or the timer.
extern "C" EMSCRIPTEN_KEEPALIVE void WebRunPoller() {
  if (webPoller.poll && !webPoller.poll()) EndPoller();
}

bool PlatformStartPoller(PlatformPollFn poll, int periodMs) {
  if (webPoller.poll) return false;
  webPoller.poll = poll;
  webPoller.timer = WebStartTimer(periodMs > 0 ? periodMs : 1);
  return true;
}

void PlatformJoinPoller() {
  while (webPoller.poll) WebRunPoller();
}

bool PlatformPollerRunning() { return webPoller.poll != nullptr; }

void PlatformSleepMs(int ms) { emscripten_sleep(ms); }

bool PlatformHasThreads() { return false; }

int32_t PlatformProcessorCount() { return 1; }

int64_t PlatformFreeStackBytes() { return int64_t(emscripten_stack_get_free()); }
